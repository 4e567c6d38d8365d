// Palette cycling of ITE scenes: groups of palette entries stepped through lists of colours.
#ifndef SAGA_PALANIM_H
#define SAGA_PALANIM_H

#include "common/types.h"

#include <cstddef>

namespace Saga {

class SagaEngine;

enum {
	kPalAnimStepMillis = 100
};

struct PalanimEntry {
	uint16 pal_count;   // indexes
	uint16 color_count; // colours
	uint16 cycle;       // position, 0 .. color_count - 1
	byte *pal_index;    // owned
	byte *colors;       // owned, red green blue each
};

class PalAnim {
public:
	explicit PalAnim(SagaEngine *vm);
	~PalAnim();

	// 0; -1 without a resource or when it is truncated (warning), -2 when memory runs out.
	int loadPalAnim(const byte *resdata, size_t resdata_len);
	// The same for either game, in the byte order given.
	int loadEntries(const byte *resdata, size_t resdata_len, bool bigEndian);
	// Queues the first step; -1 when nothing is loaded.
	int startCycle();
	// One step; lateness is the due event's time (0 or negative). -1 when nothing is loaded.
	int cycleStep(int vectortime);
	int freePalAnim();

	bool isLoaded() const { return _loaded; }
	uint16 entryCount() const { return _entryCount; }
	const PalanimEntry &entry(int i) const { return _entries[i]; }

private:
	PalAnim(const PalAnim &);
	PalAnim &operator=(const PalAnim &);

	SagaEngine *_vm;
	bool _loaded;
	uint16 _entryCount;
	PalanimEntry *_entries;
};

} // End of namespace Saga

#endif
