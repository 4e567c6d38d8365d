// Broken Sword 2: save games: a 212-byte header (checksum, description, where the player is,
// the music and the player's records) and the whole global-variable resource, written per
// slot through the save-file manager, checked whole before anything of the game is replaced.
#include "sword2/sword2.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/savefile.h"
#include "common/util.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/mouse.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "sword2/sound.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Sword2 {

namespace {

// Byte offsets into the save buffer, shared by saveGame, saveIsUsable and restoreFromBuffer, so
// moving one makes existing saves unreadable. The checksum sits at 0 and the globals follow the
// header, so kOffGlobals must equal kHeaderSize. The kMega values count from the start of the mega
// record: the megaset is at 156 + 48 = 204.
enum {
	kHeaderSize = 212,
	kOffDescription = 4,
	kOffVarLength = 68,
	kOffScreen = 72,
	kOffRunList = 76,
	kOffFeetX = 80,
	kOffFeetY = 84,
	kOffMusic = 88,
	kOffPlayerHub = 92,
	kOffLogic = 136,
	kOffGraphic = 144,
	kOffMega = 156,
	kOffGlobals = 212,
	kMegaFeetX = 32,
	kMegaFeetY = 36,
	kMegaMegaset = 48
};

// Message lines of resource 3258.
enum {
	kLineRestoreOpen = 382,
	kLineRestoreIncompatible = 383,
	kLineRestoreOther = 385,
	kLineSaveOpen = 386,
	kLineSaveOther = 388
};

Common::String saveName(const Common::String &target, uint16 slot) {
	char name[160];
	// The slot is padded to three digits, so slot 7 of target "abc" becomes "abc.007".
	snprintf(name, sizeof(name), "%s.%.3d", target.c_str(), slot);
	return name;
}

// The player's script after a restore by its megaset.
uint32 megasetScript(uint32 megaset) {
	switch (megaset) {
	case 36:
		return 9;
	case 1366:
		return 11;
	case 1437:
		return 12;
	case 1575:
		return 10;
	case 2003:
		return 13;
	// A megaset not listed gives script 0, which restoreFromBuffer still passes to
	// runResourceScript.
	default:
		return 0;
	}
}

} // End of anonymous namespace

// Plain byte sum that wraps at 32 bits: bytes 1, 2 and 255 give 258. Callers pass buffer + 4,
// because the stored sum cannot cover itself.
uint32 Sword2Engine::calcChecksum(const byte *data, uint32 size) {
	uint32 sum = 0;
	for (uint32 i = 0; i < size; i++)
		sum += data[i];
	return sum;
}

// The size follows the globals resource of the running game: 1000 bytes of globals make a save of
// 1212.
uint32 Sword2Engine::saveBufferSize() {
	return _resman->fetchLen(kGlobalsRes) + kHeaderSize;
}

void Sword2Engine::showSaveMessage(uint32 line) {
	if (!_resman->resourceExists(kMessagesText))
		return;
	byte *text = _resman->openResource(kMessagesText);
	byte *msg = fetchTextLine(text, line) + 2;
	// The message points into the text resource, so it is displayed before the resource is closed.
	_screen->displayMsg(msg, 0);
	_resman->closeResource(kMessagesText);
}

uint32 Sword2Engine::saveGame(uint16 slot, const char *description) {
	const uint32 size = saveBufferSize();
	byte *buffer = (byte *)calloc(size, 1);
	if (!buffer)
		return kSaveErrWriteFail;
	char desc[64];
	memset(desc, 0, sizeof(desc));
	// At most 63 characters are copied into the zeroed array, so the last byte stays 0 and a null
	// description is saved as an empty one.
	strncpy(desc, description ? description : "", 63);

	byte *globals = _resman->openResource(kGlobalsRes);
	byte *player = _resman->openResource(kPlayerRes);
	// Script 7 runs before the hub and the _save records are copied into the buffer, so whatever
	// it changes in them is saved.
	_logic->runResourceScript(kPlayerRes, 7);

	memcpy(buffer + kOffDescription, desc, 64);
	const uint32 varLength = size - kHeaderSize;
	WRITE_LE_UINT32(buffer + kOffVarLength, varLength);
	LocationState *info = _screen->getScreenInfo();
	WRITE_LE_UINT32(buffer + kOffScreen, info->backgroundLayerId);
	WRITE_LE_UINT32(buffer + kOffRunList, _logic->currentRunList());
	// Widening through int32 keeps the sign: -5 is stored as 0xFFFFFFFB and comes back as -5 when
	// restoring narrows it to int16.
	WRITE_LE_UINT32(buffer + kOffFeetX, (uint32)(int32)info->feetX);
	WRITE_LE_UINT32(buffer + kOffFeetY, (uint32)(int32)info->feetY);
	WRITE_LE_UINT32(buffer + kOffMusic, _sound->_loopingMusicId);
	memcpy(buffer + kOffPlayerHub, player + kResourceHeaderSize, ObjectHub::kSize);
	memcpy(buffer + kOffLogic, _logic->_saveLogic, sizeof(_logic->_saveLogic));
	memcpy(buffer + kOffGraphic, _logic->_saveGraphic, sizeof(_logic->_saveGraphic));
	memcpy(buffer + kOffMega, _logic->_saveMega, sizeof(_logic->_saveMega));
	memcpy(buffer + kOffGlobals, globals, varLength);
	// Must stay the last write to the buffer, since the sum covers every byte from offset 4 on.
	WRITE_LE_UINT32(buffer, calcChecksum(buffer + 4, size - 4));

	_resman->closeResource(kPlayerRes);
	_resman->closeResource(kGlobalsRes);

	const uint32 code = saveData(slot, buffer, size);
	free(buffer);
	if (code != kSaveOk)
		showSaveMessage(code == kSaveErrFileOpen ? kLineSaveOpen : kLineSaveOther);
	return code;
}

uint32 Sword2Engine::saveData(uint16 slot, const byte *buffer, uint32 size) {
	Common::OutSaveFile *out = _saves->openForSaving(saveName(_targetName, slot).c_str());
	if (!out)
		return kSaveErrFileOpen;
	// Only a finished file replaces the slot's old one: a failed write keeps the old save.
	bool ok = out->write(buffer, size) == size;
	// Flushing first lets an error in writing out buffered data show up in hasIoError.
	out->flush();
	ok = ok && !out->hasIoError();
	// finalize stands on the left of the && so that it is called even after a failed write.
	ok = out->finalize() && ok;
	delete out;
	return ok ? kSaveOk : kSaveErrWriteFail;
}

uint32 Sword2Engine::restoreData(uint16 slot, byte *buffer, uint32 size) {
	Common::InSaveFile *in = _saves->openForLoading(saveName(_targetName, slot).c_str());
	if (!in)
		return kSaveErrFileOpen;
	const uint32 got = in->read(buffer, size);
	const bool whole = !in->hasIoError();
	delete in;
	// A short file is refused here. A longer one passes, and the length check in saveIsUsable has
	// to catch a save made with larger globals.
	return got == size && whole ? kSaveOk : kSaveErrIncompatible;
}

uint32 Sword2Engine::restoreGame(uint16 slot) {
	const uint32 size = saveBufferSize();
	byte *buffer = (byte *)malloc(size);
	uint32 code = buffer ? restoreData(slot, buffer, size) : (uint32)kSaveErrIncompatible;
	if (code == kSaveOk) {
		// restoreFromBuffer takes over the buffer and frees it on success and on failure, so only
		// the other branch frees it here.
		code = restoreFromBuffer(buffer, size);
	} else {
		free(buffer);
	}

	if (code == kSaveOk) {
		// The render and mouse lists of the old screen are emptied before one logic cycle runs in
		// the restored session.
		_screen->resetRenderLists();
		_mouse->clearMouseList();
		if (_logic->processSession())
			error("restore 1st cycle failed??");
	} else {
		showSaveMessage(code == kSaveErrFileOpen       ? kLineRestoreOpen
		                : code == kSaveErrIncompatible ? kLineRestoreIncompatible
		                                               : kLineRestoreOther);
	}
	// Done whether or not the restore worked.
	_mouse->setTouching(1);
	return code;
}

bool Sword2Engine::saveIsUsable(const byte *buffer, uint32 size) {
	// The size test comes first, so that the fixed header offsets can be read and size - 4 cannot
	// wrap.
	if (size < kHeaderSize || READ_LE_UINT32(buffer) != calcChecksum(buffer + 4, size - 4))
		return false;
	// The stored length must match both the current globals resource and the bytes after the
	// header, because restoreFromBuffer copies that many bytes over the globals.
	if (READ_LE_UINT32(buffer + kOffVarLength) != _resman->fetchLen(kGlobalsRes) ||
	    READ_LE_UINT32(buffer + kOffVarLength) != size - kHeaderSize)
		return false;
	// The saved globals must be a globals resource.
	if (buffer[kOffGlobals] != GLOBAL_VAR_FILE)
		return false;
	// Existence is tested before the type is fetched. Callers that accept a single type pass it
	// twice.
	auto isOfType = [&](uint32 res, uint8 type1, uint8 type2) {
		if (!_resman->resourceExists(res))
			return false;
		const uint8 t = _resman->fetchType(res);
		return t == type1 || t == type2;
	};
	if (!isOfType(READ_LE_UINT32(buffer + kOffScreen), SCREEN_FILE, SCREEN_FILE))
		return false;
	if (!isOfType(READ_LE_UINT32(buffer + kOffRunList), RUN_LIST, RUN_LIST))
		return false;
	const uint32 megaset = READ_LE_UINT32(buffer + kOffMega + kMegaMegaset);
	// A megaset of 0 is accepted as none set.
	if (megaset && !isOfType(megaset, ANIMATION_FILE, ANIMATION_FILE))
		return false;
	// The player's graphic: the running game draws its frame of the animation.
	GraphicRecord graphic(const_cast<byte *>(buffer) + kOffGraphic);
	const uint32 anim = graphic.getAnimResource();
	if (anim) {
		if (!isOfType(anim, ANIMATION_FILE, ANIMATION_FILE))
			return false;
		AnimationHeader head;
		head.read(fetchAnimHeader(_resman->openResource(anim)));
		_resman->closeResource(anim);
		// Frames count from 0: with 10 frames, 9 is accepted and 10 is refused.
		if (graphic.getAnimPc() < 0 || graphic.getAnimPc() >= head.noAnimFrames)
			return false;
	}
	// The player's hub: a level the logic runs, and each level's script in an object or a
	// screen manager.
	ObjectHub hub(const_cast<byte *>(buffer) + kOffPlayerHub);
	if (hub.getLogicLevel() > 2)
		return false;
	// The current level is included, so level 2 checks three scripts. The upper 16 bits of a
	// script id are its resource: 0x00050007 belongs to resource 5.
	for (uint32 level = 0; level <= hub.getLogicLevel(); level++)
		if (!isOfType(hub.getScriptId((int)level) >> 16, GAME_OBJECT, SCREEN_MANAGER))
			return false;
	return true;
}

uint32 Sword2Engine::restoreFromBuffer(byte *buffer, uint32 size) {
	// Everything is checked before anything of the running game is replaced.
	if (!saveIsUsable(buffer, size)) {
		free(buffer);
		return kSaveErrIncompatible;
	}
	const uint32 varLength = READ_LE_UINT32(buffer + kOffVarLength);

	byte *globals = _resman->openResource(kGlobalsRes);
	byte *player = _resman->openResource(kPlayerRes);
	// These values are copied out because they are used after the buffer has been freed.
	const uint32 screenId = READ_LE_UINT32(buffer + kOffScreen);
	const uint32 runList = READ_LE_UINT32(buffer + kOffRunList);
	const int32 feetX = (int32)READ_LE_UINT32(buffer + kOffFeetX);
	const int32 feetY = (int32)READ_LE_UINT32(buffer + kOffFeetY);
	const uint32 music = READ_LE_UINT32(buffer + kOffMusic);

	// Globals and player were opened before this and stay open across it, as both pointers are
	// written through further down.
	_resman->discardAllButPersistent(false);
	_logic->clearKillList();

	memcpy(player + kResourceHeaderSize, buffer + kOffPlayerHub, ObjectHub::kSize);
	memcpy(_logic->_saveLogic, buffer + kOffLogic, sizeof(_logic->_saveLogic));
	memcpy(_logic->_saveGraphic, buffer + kOffGraphic, sizeof(_logic->_saveGraphic));
	memcpy(_logic->_saveMega, buffer + kOffMega, sizeof(_logic->_saveMega));

	// The scripts run after the hub and the _save records have been filled from the buffer, so
	// they work on the saved state.
	_logic->runResourceScript(kPlayerRes, 8);
	_logic->runResourceScript(kPlayerRes, 14);
	_logic->runResourceScript(kPlayerRes, megasetScript(READ_LE_UINT32(buffer + kOffMega + kMegaMegaset)));

	// Copied after the three scripts, so the saved values replace anything those scripts wrote to
	// the globals, and before the background and session are set up.
	memcpy(globals, buffer + kOffGlobals, varLength);
	_resman->closeResource(kPlayerRes);
	_resman->closeResource(kGlobalsRes);
	free(buffer);

	int32 params[2] = {(int32)screenId, 1};
	_logic->fnInitBackground(params);
	LocationState *info = _screen->getScreenInfo();
	info->newPalette = 99;
	// The feet positions are set after fnInitBackground, so the saved values replace any it leaves
	// there.
	info->feetX = (int16)feetX;
	info->feetY = (int16)feetY;
	_logic->changeSession(runList);
	info->playerFeetX = (int16)READ_LE_UINT32(_logic->_saveMega + kMegaFeetX);
	info->playerFeetY = (int16)READ_LE_UINT32(_logic->_saveMega + kMegaFeetY);
	if (info->scrollFlag)
		_screen->setScrolling();

	// A saved id of 0 means no looping music, so whatever is playing is stopped.
	if (music) {
		int32 p[2] = {(int32)music, 1};
		_logic->fnPlayMusic(p);
	} else {
		_logic->fnStopMusic(nullptr);
	}
	return kSaveOk;
}

uint32 Sword2Engine::getSaveDescription(uint16 slot, char *description) {
	// Cleared first, so the caller gets an empty string when the slot cannot be opened. The
	// caller's array must hold 64 bytes.
	description[0] = 0;
	Common::InSaveFile *in = _saves->openForLoading(saveName(_targetName, slot).c_str());
	if (!in)
		return kSaveErrFileOpen;
	byte head[4];
	// Steps over the checksum, which is not verified here; the description follows it directly.
	in->read(head, 4);
	const uint32 got = in->read(description, 64);
	delete in;
	// The field need not end with a NUL, and a short file holds less.
	description[MIN<uint32>(got, 63)] = 0;
	return kSaveOk;
}

bool Sword2Engine::saveExists(uint16 slot) {
	Common::InSaveFile *in = _saves->openForLoading(saveName(_targetName, slot).c_str());
	// Deleting a null pointer does nothing, and afterwards the pointer is only compared, not
	// followed.
	delete in;
	return in != nullptr;
}

bool Sword2Engine::anySaveExists() {
	// Looks at slots 0 to 99 and stops at the first that opens.
	for (uint16 slot = 0; slot < 100; slot++)
		if (saveExists(slot))
			return true;
	return false;
}

} // End of namespace Sword2
