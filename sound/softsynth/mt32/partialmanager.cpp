// The pool of 32 MT-32 partials: the reserve table, allocation and stealing.
#include "sound/softsynth/mt32/partialmanager.h"

#include "sound/softsynth/mt32/partial.h"

#include <cstring>

namespace MT32Emu {

// Keeps a pool of 32 partials that live as long as the allocator and only switch between active
// and inactive. setReserve assigns partial numbers to parts; allocPartial prefers a free partial
// reserved for the asking part and otherwise lends out another free one, so a partial's owner can
// differ from its reserve entry. freePartials relies on that difference to take back loans before
// it silences the part's own notes. Ages, zeroed on allocation and advanced by ageAll, decide
// which partial goes first.
PartialAllocator::PartialAllocator(Synthesizer *synth) : _synth(synth) {
	for (int i = 0; i < kPartialCount; i++)
		_partials[i] = new Partial(synth, i);
	memset(_reserveTable, 0, sizeof(_reserveTable));
	memset(_partialPart, 0, sizeof(_partialPart));
}

PartialAllocator::~PartialAllocator() {
	for (int i = 0; i < kPartialCount; i++)
		delete _partials[i];
}

int PartialAllocator::setReserve(const uint8 *counts) {
	int pr = 0;
	for (int p = 0; p < kPartCount; p++) {
		// Numbers are handed out in part order: counts of 3, 10 and 6 put partials 0-2 under part
		// 0, 3-12 under part 1 and 13-18 under part 2. The pr test keeps larger totals from
		// writing past the table.
		for (int j = 0; j < counts[p] && pr < kPartialCount; j++)
			_reserveTable[pr++] = (uint8)p;
	}
	return pr;
}

Partial *PartialAllocator::allocPartial(int part) {
	Partial *chosen = nullptr;
	for (int i = 0; i < kPartialCount; i++) {
		if (!_partials[i]->isActive() && _reserveTable[i] == part) {
			chosen = _partials[i];
			break;
		}
	}
	if (!chosen) {
		// Nothing reserved for this part is free, so the highest free partial is borrowed.
		for (int i = kPartialCount - 1; i >= 0; i--) {
			if (!_partials[i]->isActive()) {
				chosen = _partials[i];
				break;
			}
		}
	}
	if (chosen) {
		chosen->activate(part);
		chosen->age = 0;
	}
	return chosen;
}

uint32 PartialAllocator::getFreePartialCount() {
	uint32 free = 0;
	memset(_partialPart, 0, sizeof(_partialPart));
	for (int i = 0; i < kPartialCount; i++) {
		int owner = _partials[i]->ownerPart();
		if (owner < 0)
			free++;
		else if (owner < kPartCount)
			_partialPart[owner]++;
	}
	return free;
}

void PartialAllocator::getPerPartPartialUsage(int usage[kPartCount]) const {
	for (int p = 0; p < kPartCount; p++)
		usage[p] = 0;
	for (int i = 0; i < kPartialCount; i++) {
		int owner = _partials[i]->ownerPart();
		if (owner >= 0 && owner < kPartCount)
			usage[owner]++;
	}
}

// The oldest active partial that part has lent out (borrowed) or owns; ties go to the
// highest number. -1 when there is none.
int PartialAllocator::oldestActive(int part, bool borrowed) const {
	int best = -1;
	uint32 bestAge = 0;
	for (int i = 0; i < kPartialCount; i++) {
		const Partial *p = _partials[i];
		if (!p->isActive())
			continue;
		if (borrowed) {
			if (_reserveTable[i] != part || p->ownerPart() == part)
				continue;
		} else if (p->ownerPart() != part) {
			continue;
		}
		if (best == -1 || p->age >= bestAge) {
			best = i;
			bestAge = p->age;
		}
	}
	return best;
}

bool PartialAllocator::freePartials(uint32 needed, int part) {
	if (needed == 0)
		return true;
	uint32 freed = 0;
	while (freed < needed) {
		int i = oldestActive(part, true);
		if (i < 0)
			break;
		// Deactivation has to make isActive() false, or oldestActive would return the same partial
		// again and it would be counted twice.
		_partials[i]->deactivate();
		freed++;
	}
	if (freed >= needed)
		return true;
	while (freed < needed) {
		int i = oldestActive(part, false);
		if (i < 0)
			break;
		_partials[i]->deactivate();
		freed++;
	}
	// False can follow a partial success; what was freed by then stays freed.
	return freed >= needed;
}

void PartialAllocator::deactivateAll() {
	for (int i = 0; i < kPartialCount; i++)
		_partials[i]->deactivate();
}

void PartialAllocator::ageAll() {
	for (int i = 0; i < kPartialCount; i++)
		_partials[i]->age++;
}

void PartialAllocator::clearAlreadyOutputed() {
	for (int i = 0; i < kPartialCount; i++)
		_partials[i]->alreadyOutputed = false;
}

bool PartialAllocator::shouldReverb(int i) const {
	return i >= 0 && i < kPartialCount && _partials[i]->shouldReverb();
}

bool PartialAllocator::produceOutput(int i, int16 *buffer, uint32 length) {
	return i >= 0 && i < kPartialCount && _partials[i]->produceOutput(buffer, length);
}

} // End of namespace MT32Emu
