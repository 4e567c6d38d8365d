// The sprite banks (".BBK" files) and the 256 frame slots that the bobs draw from.
#ifndef QUEEN_BANKMAN_H
#define QUEEN_BANKMAN_H

#include "queen/defs.h"

namespace Queen {

class Resource;

// One frame slot: a private copy of a bank frame; data is null while the slot is empty.
struct BobFrame {
	uint16 width, height;
	uint16 xhotspot, yhotspot;
	uint8 *data;

	void reset() {
		width = height = xhotspot = yhotspot = 0;
		data = nullptr;
	}
};

class BankManager {
public:
	explicit BankManager(Resource *res);
	~BankManager();

	// Loads the bank file into the slot (0..17); the same name (any case) already there
	// is kept as it is.
	void load(const char *bankname, uint32 bankslot);
	// Copies frame srcframe (1..count) of the bank into frame slot dstframe.
	void unpack(uint32 srcframe, uint32 dstframe, uint32 bankslot);
	// As unpack, but a slot at least as large keeps its size and hot spot.
	void overpack(uint32 srcframe, uint32 dstframe, uint32 bankslot);
	// Frees the bank; frames unpacked from it stay.
	void close(uint32 bankslot);
	// The slot; it must hold a frame.
	BobFrame *fetchFrame(uint32 index);
	void eraseFrame(uint32 index);
	// All 256 slots, or slots 38..255 (slots 0..37 survive room changes).
	void eraseFrames(bool all);

	// Number of frames of an open bank (0 when closed); for checks and tests.
	uint16 bankFrameCount(uint32 bankslot) const;
	// The frame slot's record, empty or not.
	const BobFrame &frameSlot(uint32 index) const;

private:
	BankManager(const BankManager &);
	BankManager &operator=(const BankManager &);

	struct PackedBank {
		uint32 indexes[MAX_BANK_SIZE]; // offset of frame i's record, i = 1..count
		uint8 *data;                   // the whole file; null while closed
		uint32 size;
		uint16 count;
	};

	void checkBankSlot(uint32 bankslot, const char *caller) const;
	void checkFrameSlot(uint32 frameslot, const char *caller) const;
	const uint8 *frameRecord(uint32 bankslot, uint32 srcframe, const char *caller) const;

	BobFrame _frames[MAX_FRAMES_NUMBER];
	BobFrame _emptyFrame; // what a frame slot that holds nothing reads as
	PackedBank _banks[MAX_BANKS_NUMBER];
	char _loadedBanks[MAX_BANKS_NUMBER][20];
	Resource *_res;
};

} // End of namespace Queen

#endif
