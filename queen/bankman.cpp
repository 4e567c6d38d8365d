// The sprite banks (".BBK" files) and the 256 frame slots that the bobs draw from.
#include "queen/bankman.h"

#include "common/debug.h"
#include "common/endian.h"
#include "queen/resource.h"

#include <cassert>
#include <cstring>
#include <strings.h>

namespace Queen {

BankManager::BankManager(Resource *res) : _res(res) {
	for (int i = 0; i < MAX_FRAMES_NUMBER; ++i)
		_frames[i].reset();
	memset(_banks, 0, sizeof(_banks));
	memset(_loadedBanks, 0, sizeof(_loadedBanks));
}

BankManager::~BankManager() {
	for (uint32 i = 0; i < MAX_BANKS_NUMBER; ++i)
		close(i);
	eraseFrames(true);
}

void BankManager::load(const char *bankname, uint32 bankslot) {
	debug(9, "BankManager::load(%s, %d)", bankname, (int)bankslot);
	checkBankSlot(bankslot, "load");
	// Person records of the data file may name no file: nothing to load.
	if (!bankname || !*bankname) {
		warning("BankManager::load(): no file name for bank %d", (int)bankslot);
		return;
	}

	if (!strcasecmp(_loadedBanks[bankslot], bankname)) {
		debug(9, "BankManager::load() bank '%s' already loaded", bankname);
		return;
	}

	close(bankslot);
	PackedBank &bank = _banks[bankslot];
	uint32 size = 0;
	bank.data = _res->loadFile(bankname, 0, &size);
	bank.size = size;

	// Record layout (little-endian): uint16 count; per frame uint16 width, height,
	// x hot spot, y hot spot, then width x height pixels.
	if (size < 2)
		error("BankManager::load(): bank '%s' is too short for its frame count", bankname);
	const uint16 entries = READ_LE_UINT16(bank.data);
	if (entries >= MAX_BANK_SIZE)
		error("BankManager::load(): bank '%s' holds %d frames (entries < MAX_BANK_SIZE)", bankname, entries);
	debug(9, "BankManager::load() entries = %d", entries);

	uint32 offset = 2;
	for (uint16 i = 1; i <= entries; ++i) {
		if (size - offset < 8)
			error("BankManager::load(): bank '%s' ends inside the header of frame %d", bankname, i);
		bank.indexes[i] = offset;
		const uint32 w = READ_LE_UINT16(bank.data + offset + 0);
		const uint32 h = READ_LE_UINT16(bank.data + offset + 2);
		offset += 8;
		if (w * h > size - offset)
			error("BankManager::load(): frame %d of bank '%s' (%ux%u) runs past the bank's %u bytes", i, bankname,
			      (uint)w, (uint)h, (uint)size);
		offset += w * h;
	}
	bank.count = entries;

	strncpy(_loadedBanks[bankslot], bankname, sizeof(_loadedBanks[bankslot]) - 1);
	_loadedBanks[bankslot][sizeof(_loadedBanks[bankslot]) - 1] = 0;
}

// Bank slots come from the person records and cut-scenes of the data file.
void BankManager::checkBankSlot(uint32 bankslot, const char *caller) const {
	if (bankslot >= MAX_BANKS_NUMBER)
		error("BankManager::%s(): no bank slot %d (0..%d)", caller, (int)bankslot, MAX_BANKS_NUMBER - 1);
}

// Frame slots are counted up from the person and cut-scene records, so a damaged file can
// run them past the table.
void BankManager::checkFrameSlot(uint32 frameslot, const char *caller) const {
	if (frameslot >= MAX_FRAMES_NUMBER)
		error("BankManager::%s(): no frame slot %d (0..%d)", caller, (int)frameslot, MAX_FRAMES_NUMBER - 1);
}

// A slot that holds no bank has no frames, so asking it for one is the same error.
const uint8 *BankManager::frameRecord(uint32 bankslot, uint32 srcframe, const char *caller) const {
	const PackedBank &bank = _banks[bankslot];
	// Frame numbers come from the game data; a number the bank lacks is its fault.
	if (srcframe == 0 || srcframe > bank.count)
		error("BankManager::%s(): bank %d ('%s') has no frame %d (it has %d)", caller, (int)bankslot,
		      _loadedBanks[bankslot], (int)srcframe, bank.count);
	return bank.data + bank.indexes[srcframe];
}

void BankManager::unpack(uint32 srcframe, uint32 dstframe, uint32 bankslot) {
	debug(9, "BankManager::unpack(%d, %d, %d)", (int)srcframe, (int)dstframe, (int)bankslot);
	checkBankSlot(bankslot, "unpack");
	checkFrameSlot(dstframe, "unpack");

	const uint8 *p = frameRecord(bankslot, srcframe, "unpack");
	BobFrame *bf = &_frames[dstframe];
	delete[] bf->data;
	bf->width = READ_LE_UINT16(p + 0);
	bf->height = READ_LE_UINT16(p + 2);
	bf->xhotspot = READ_LE_UINT16(p + 4);
	bf->yhotspot = READ_LE_UINT16(p + 6);
	const uint32 size = (uint32)bf->width * bf->height;
	bf->data = new uint8[size ? size : 1];
	if (size)
		memcpy(bf->data, p + 8, size);
}

void BankManager::overpack(uint32 srcframe, uint32 dstframe, uint32 bankslot) {
	debug(9, "BankManager::overpack(%d, %d, %d)", (int)srcframe, (int)dstframe, (int)bankslot);
	checkBankSlot(bankslot, "overpack");
	checkFrameSlot(dstframe, "overpack");

	const uint8 *p = frameRecord(bankslot, srcframe, "overpack");
	const uint16 srcw = READ_LE_UINT16(p + 0);
	const uint16 srch = READ_LE_UINT16(p + 2);
	BobFrame *bf = &_frames[dstframe];
	if (bf->data && bf->width >= srcw && bf->height >= srch) {
		const uint32 size = (uint32)srcw * srch;
		if (size)
			memcpy(bf->data, p + 8, size);
	} else {
		unpack(srcframe, dstframe, bankslot);
	}
}

void BankManager::close(uint32 bankslot) {
	debug(9, "BankManager::close(%d)", (int)bankslot);
	assert(bankslot < MAX_BANKS_NUMBER);
	PackedBank &bank = _banks[bankslot];
	delete[] bank.data;
	memset(&bank, 0, sizeof(bank));
	_loadedBanks[bankslot][0] = 0;
}

BobFrame *BankManager::fetchFrame(uint32 index) {
	debug(9, "BankManager::fetchFrame(%d)", (int)index);
	// A damaged table can name a frame slot that holds nothing: it draws as nothing.
	if (index >= MAX_FRAMES_NUMBER || !_frames[index].data) {
		warning("BankManager: frame %d is not loaded", (int)index);
		_emptyFrame.reset();
		return &_emptyFrame;
	}
	return &_frames[index];
}

void BankManager::eraseFrame(uint32 index) {
	debug(9, "BankManager::eraseFrame(%d)", (int)index);
	assert(index < MAX_FRAMES_NUMBER);
	BobFrame *pbf = &_frames[index];
	delete[] pbf->data;
	pbf->reset();
}

void BankManager::eraseFrames(bool all) {
	for (uint32 i = all ? 0 : 38; i < MAX_FRAMES_NUMBER; ++i)
		eraseFrame(i);
}

uint16 BankManager::bankFrameCount(uint32 bankslot) const {
	assert(bankslot < MAX_BANKS_NUMBER);
	return _banks[bankslot].count;
}

const BobFrame &BankManager::frameSlot(uint32 index) const {
	assert(index < MAX_FRAMES_NUMBER);
	return _frames[index];
}

} // End of namespace Queen
