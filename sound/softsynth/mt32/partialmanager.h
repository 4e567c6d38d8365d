// The pool of 32 MT-32 partials: the reserve table, allocation and stealing.
#ifndef MT32EMU_PARTIALMANAGER_H
#define MT32EMU_PARTIALMANAGER_H

#include "common/types.h"
#include "sound/softsynth/mt32/structures.h"

namespace MT32Emu {

class Partial;
class Synthesizer;

class PartialAllocator {
public:
	explicit PartialAllocator(Synthesizer *synth);
	~PartialAllocator();

	// counts[0..8]: partials reserved for parts 1-8 and the rhythm part, given out in
	// partial order; entries past the 32nd are dropped. Returns the entries filled.
	int setReserve(const uint8 *counts);
	// The part (0-8) partial k is reserved for.
	uint8 reserve(int k) const { return _reserveTable[k & 31]; }

	// A free partial for the part, activated with age 0; none when all 32 are active.
	Partial *allocPartial(int part);
	// Counts the active partials per part and returns the number of free ones.
	uint32 getFreePartialCount();
	// Frees needed partials for the part, borrowed ones first, then its own oldest.
	bool freePartials(uint32 needed, int part);
	// usage[p] = active partials owned by part p.
	void getPerPartPartialUsage(int usage[kPartCount]) const;

	void deactivateAll();
	void ageAll();
	void clearAlreadyOutputed();
	bool shouldReverb(int i) const;
	bool produceOutput(int i, int16 *buffer, uint32 length);
	Partial *partial(int i) { return (i >= 0 && i < kPartialCount) ? _partials[i] : nullptr; }

private:
	int oldestActive(int part, bool borrowed) const;

	[[maybe_unused]] Synthesizer *_synth;
	Partial *_partials[kPartialCount];
	uint8 _reserveTable[kPartialCount];
	int _partialPart[kPartCount];
};

} // End of namespace MT32Emu

#endif
