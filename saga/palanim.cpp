// Palette cycling: loading the cycling groups and stepping them every 100 ms.
#include "saga/palanim.h"

#include "common/debug.h"
#include "saga/events.h"
#include "saga/gfx.h"
#include "saga/rscfile.h"
#include "saga/saga.h"

#include <cstdlib>
#include <cstring>

namespace Saga {

// Steps groups of palette entries through their own lists of colours. loadPalAnim checks and
// copies the groups, startCycle queues the first event, and cycleStep rewrites the screen palette
// and queues the next event itself. The chain ends when a step finds nothing loaded. Loading,
// stepping and freeing share _entries, _entryCount and _loaded, and a new load first frees what
// was there before.
PalAnim::PalAnim(SagaEngine *vm) : _vm(vm), _loaded(false), _entryCount(0), _entries(nullptr) {}

PalAnim::~PalAnim() {
	// The scene frees the cycling when it ends; what a truncated load left goes here.
	if (_entries)
		freePalAnim();
}

int PalAnim::loadPalAnim(const byte *resdata, size_t resdata_len) {
	if (_loaded || _entries)
		freePalAnim();
	if (!resdata)
		return -1;
	// IHNM succeeds with nothing loaded, so startCycle then returns -1 and queues nothing.
	if (_vm->isIHNM())
		return 0;
	return loadEntries(resdata, resdata_len, _vm->isBigEndian());
}

int PalAnim::loadEntries(const byte *resdata, size_t resdata_len, bool bigEndian) {
	if (_loaded || _entries)
		freePalAnim();
	MemoryReadStreamEndian stream(resdata, (uint32)resdata_len, bigEndian);
	_entryCount = stream.readUint16();
	// An entry has at least its two 16-bit counts, 4 bytes, so 10 bytes left can hold no more than
	// 2 entries.
	if (stream.failed() || _entryCount > stream.remaining() / 4) {
		warning("PalAnim::loadPalAnim(): %d entries in a resource of %d bytes", _entryCount, (int)resdata_len);
		_entryCount = 0;
		return -1;
	}
	debug(3, "PalAnim::loadPalAnim(): Loading %d PALANIM entries.", _entryCount);
	// Zeroed, so after a failure partway freePalAnim meets only null pointers in the entries not
	// reached, and each cycle starts at 0.
	_entries = (PalanimEntry *)calloc(_entryCount ? _entryCount : 1, sizeof(PalanimEntry));
	if (!_entries) {
		warning("PalAnim::loadPalAnim(): Allocation failure");
		_entryCount = 0;
		return -2;
	}

	for (int i = 0; i < _entryCount; i++) {
		PalanimEntry &entry = _entries[i];
		const int colorCount = stream.readUint16();
		const int palCount = stream.readUint16();
		// One byte for each index and three for each colour: 4 indices and 8 colours need 28
		// bytes.
		if (stream.failed() || (uint32)palCount + (uint32)colorCount * 3 > stream.remaining()) {
			warning("PalAnim::loadPalAnim(): entry %d passes the end of the resource", i);
			freePalAnim();
			return -1;
		}
		entry.pal_count = (uint16)palCount;
		entry.color_count = (uint16)colorCount;
		debug(2, "PalAnim::loadPalAnim(): Entry %d: Loading %d palette indices.\n", i, palCount);
		entry.pal_index = (byte *)malloc(palCount ? palCount : 1);
		debug(2, "PalAnim::loadPalAnim(): Entry %d: Loading %d SAGA_COLOR structures.", i, colorCount);
		entry.colors = (byte *)malloc(colorCount ? colorCount * 3 : 1);
		if (!entry.pal_index || !entry.colors) {
			warning("PalAnim::loadPalAnim(): Allocation failure");
			freePalAnim();
			return -2;
		}
		stream.read(entry.pal_index, palCount);
		stream.read(entry.colors, colorCount * 3);
	}
	_loaded = true;
	return 0;
}

int PalAnim::startCycle() {
	if (!_loaded)
		return -1;
	Event event(kEventOneShot, kEventPalAnim, kEventCycleStep);
	event.time = kPalAnimStepMillis;
	_vm->_events->queue(event);
	return 0;
}

int PalAnim::cycleStep(int vectortime) {
	static byte pal[256 * 3];
	if (!_loaded)
		return -1;
	_vm->_screen->currentPalette(pal);
	for (int i = 0; i < _entryCount; i++) {
		PalanimEntry &entry = _entries[i];
		if (entry.color_count == 0)
			continue;
		for (int j = 0; j < entry.pal_count; j++) {
			// The list wraps round: with 4 colours and cycle at 3, the group's index 2 takes
			// colour (3 + 2) % 4 = 1. The next step moves each index on by one colour.
			const int color = (entry.cycle + j) % entry.color_count;
			const int index = entry.pal_index[j];
			memcpy(&pal[index * 3], &entry.colors[color * 3], 3);
		}
		entry.cycle++;
		if (entry.cycle == entry.color_count)
			entry.cycle = 0;
	}
	_vm->_screen->setPalette(pal);
	Event event(kEventOneShot, kEventPalAnim, kEventCycleStep);
	event.time = kPalAnimStepMillis + vectortime;
	_vm->_events->queue(event);
	return 0;
}

int PalAnim::freePalAnim() {
	// _entries is tested too, because a load that failed partway has entries but is not marked
	// loaded.
	if (!_loaded && !_entries)
		return -1;
	for (int i = 0; i < _entryCount; i++) {
		debug(2, "PalAnim::freePalAnim(): Entry %d: Freeing colors.", i);
		free(_entries[i].colors);
		debug(2, "PalAnim::freePalAnim(): Entry %d: Freeing indices.", i);
		free(_entries[i].pal_index);
	}
	debug(3, "PalAnim::freePalAnim(): Freeing entries.");
	free(_entries);
	_entries = nullptr;
	_entryCount = 0;
	_loaded = false;
	return 0;
}

} // End of namespace Saga
