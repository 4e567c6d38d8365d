// The control panel's game-state side: restarting from the start-of-game image, restoring a
// game at start-up, the autosave, and the save block they all read and write.
#include "sky/control.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/savefile.h"
#include "common/system.h"
#include "sky/compact.h"
#include "sky/disk.h"
#include "sky/logic.h"
#include "sky/mouse.h"
#include "sky/musicbase.h"
#include "sky/screen.h"
#include "sky/sky.h"
#include "sky/sound.h"
#include "sky/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Sky {

namespace {

const uint16 kPanelPaletteOld = 60509; // game versions up to 330
const uint16 kPanelPalette = 60510;
// A save file is read only when its block is no larger than this.
const uint32 kMaxReadBlock = 4 * Control::kMaxSaveBlock;

void putLE16(byte *&p, uint16 v) {
	p[0] = (byte)v;
	p[1] = (byte)(v >> 8);
	p += 2;
}

void putLE32(byte *&p, uint32 v) {
	putLE16(p, (uint16)v);
	putLE16(p, (uint16)(v >> 16));
}

} // End of anonymous namespace

Control::Control(Common::SaveFileManager *saveFileMan, Screen *screen, Disk *disk, Mouse *mouse, Text *text,
                 MusicBase *music, Logic *logic, Sound *sound, SkyCompact *compact, OSystem *system)
    : _selectedGame(0), _saveFileMan(saveFileMan), _skyCompact(compact), _skyScreen(screen), _skyDisk(disk),
      _skyMouse(mouse), _skyText(text), _skyMusic(music), _skyLogic(logic), _skySound(sound), _system(system),
      _savedCharSet(0), _savedMouse(Mouse::kMouseNormal) {
}

Control::~Control() {
}

void Control::openControlPanel() {
	if (SkyEngine::isDemoVersion())
		return;
	debug(1, "Control::openControlPanel: the panel is not available yet");
}

void Control::openRestoreList() {
	if (SkyEngine::isDemoVersion())
		return;
	debug(1, "Control::openRestoreList: the restore list is not available yet");
}

void Control::showGameOver() {
	// The demo's closing lines come with the text engine; the picture dims as it ends.
	_skyText->selectFont(0);
	if (_skyScreen->sequenceRunning())
		_skyScreen->abortSequence();
	_skyScreen->dimPalette();
	_skyScreen->showScreenData(_skyScreen->giveCurrent());
}

bool Control::mayOpenSlots() {
	if (SkyEngine::_systemVars.flags & kFlagChoosing)
		return false;
	const uint32 screen = Logic::_scriptVariables[kVarScreen];
	return screen <= 100 && (screen == 85 || screen < 82 || screen > 89);
}

void Control::autosaveName(char *name, size_t size) const {
	if (SkyEngine::isCdVersion())
		snprintf(name, size, "SKY-QX-CD.ASD");
	else
		snprintf(name, size, "SKY-QX%03d.ASD", (int)SkyEngine::_systemVars.gameVersion);
}

uint32 Control::buildSaveBlock(byte *dest) {
	byte *p = dest + 4;
	putLE32(p, kSaveRevision);
	putLE32(p, SkyEngine::_systemVars.gameVersion);
	putLE16(p, _skySound->_savedSounds[0]);
	putLE16(p, _skySound->_savedSounds[1]);
	putLE32(p, SkyEngine::_systemVars.currentMusic);
	putLE32(p, _skyText->currentFont());
	putLE32(p, _skyMouse->currentCursor());
	putLE32(p, SkyEngine::_systemVars.currentPalette);
	for (uint32 i = 0; i < kNumScriptVars; i++)
		putLE32(p, Logic::_scriptVariables[i]);
	const uint32 *files = _skyDisk->loadedFilesList();
	for (uint32 i = 0; i < Disk::kMaxCachedFiles; i++)
		putLE32(p, files[i]);
	for (uint16 s = 0; s < _skyCompact->numSaveIds(); s++) {
		uint16 elems = 0;
		const uint16 *words = (const uint16 *)_skyCompact->fetchCptInfo(_skyCompact->saveIds()[s], &elems);
		if (!words)
			elems = 0;
		if ((uint32)(p - dest) + elems * 2u > (uint32)kMaxSaveBlock) {
			warning("Save block larger than %d bytes", kMaxSaveBlock);
			return 0;
		}
		for (uint16 w = 0; w < elems; w++)
			putLE16(p, words[w]);
	}
	const uint32 size = (uint32)(p - dest);
	byte *start = dest;
	putLE32(start, size);
	return size;
}

void Control::writeAutosave() {
	char name[32];
	autosaveName(name, sizeof(name));
	const char *path = _saveFileMan->getSavePath();
	Common::OutSaveFile *out = _saveFileMan->openForSaving(name);
	if (!out) {
		warning("Unable to create autosave file '%s' in directory '%s'", name, path);
		return;
	}
	std::vector<byte> block(kMaxSaveBlock);
	const uint32 size = buildSaveBlock(block.data());
	bool ok = size != 0 && out->write(block.data(), size) == size;
	out->flush();
	ok = ok && !out->hasIoError();
	ok = out->finalize() && ok;
	delete out;
	if (!ok)
		warning("Unable to write autosave file '%s' in directory '%s'. Disk full?", name, path);
}

bool Control::hasAutosaveFile() {
	char name[32];
	autosaveName(name, sizeof(name));
	Common::InSaveFile *in = _saveFileMan->openForLoading(name);
	delete in;
	return in != nullptr;
}

uint16 Control::readSaveFile(bool autoSave) {
	char name[32];
	if (autoSave)
		autosaveName(name, sizeof(name));
	else
		snprintf(name, sizeof(name), "SKY-QX.%03d", _selectedGame);
	Common::InSaveFile *in = _saveFileMan->openForLoading(name);
	if (!in)
		return kRestoreFailed;
	byte sizeBytes[4];
	uint32 size = 0;
	std::vector<byte> block;
	bool ok = in->read(sizeBytes, 4) == 4;
	if (ok) {
		size = READ_LE_UINT32(sizeBytes);
		ok = size >= 4 && size <= kMaxReadBlock;
	}
	if (ok) {
		block.resize(size);
		memcpy(block.data(), sizeBytes, 4);
		ok = in->read(block.data() + 4, size - 4) == size - 4;
	}
	delete in;
	if (!ok) {
		warning("Can't read from file '%s'", name);
		return kRestoreFailed;
	}
	const uint16 result = parseSaveData(block.data(), size);
	SkyEngine::_systemVars.pastIntro = 1;
	return result;
}

uint16 Control::parseSaveData(const byte *block, uint32 blockSize) {
	Common::ByteReader r(block, blockSize);
	const uint32 size = r.u32le();
	const uint32 revision = r.u32le();
	const uint32 version = r.u32le();
	if (r.failed()) {
		warning("Save block of %d bytes is too short", (int)blockSize);
		return kRestoreFailed;
	}
	if (revision >= 7) {
		warning("Unknown save file revision (%d)", (int)revision);
		return kRestoreFailed;
	}
	// Revision 5 blocks (an older compact layout) come with the save-game code.
	if (revision <= 5) {
		warning("This savegame version is unsupported.");
		return kRestoreFailed;
	}
	if (version != SkyEngine::_systemVars.gameVersion && !(SkyEngine::isCdVersion() && version > 364)) {
		warning("This savegame was created by\nBeneath a Steel Sky v0.0%03d\nIt cannot be loaded by this version (v0.0%3d)",
		        (int)version, (int)SkyEngine::_systemVars.gameVersion);
		return kRestoreFailed;
	}

	SkyEngine::_systemVars.flags |= kFlagGameRestored;
	_skySound->_savedSounds[0] = r.u16le();
	_skySound->_savedSounds[1] = r.u16le();
	_skySound->requeueSavedSounds();

	const uint16 music = (uint16)r.u32le();
	const uint32 charSet = r.u32le();
	const uint16 mouseType = (uint16)r.u32le();
	const uint32 palette = r.u32le();

	Common::ByteReader vars = r.take(kNumScriptVars * 4);
	if (r.failed())
		error("Restore failed! Savegame data = %d bytes. Expected size: %d", (int)blockSize, (int)kSaveHeaderSize);
	_skyLogic->restoreScriptVariables(vars.data());

	uint32 files[Disk::kMaxCachedFiles];
	for (uint32 i = 0; i < Disk::kMaxCachedFiles; i++)
		files[i] = r.u32le();

	for (uint16 s = 0; s < _skyCompact->numSaveIds(); s++) {
		uint16 elems = 0;
		uint16 *words = (uint16 *)_skyCompact->fetchCptInfo(_skyCompact->saveIds()[s], &elems);
		if (!words)
			elems = 0;
		for (uint16 w = 0; w < elems; w++)
			words[w] = r.u16le();
	}
	for (uint16 id = kCptText1; id <= kCptText11; id++) {
		Compact *text = _skyCompact->fetchCpt(id);
		if (text)
			text->status = 0;
	}
	if (r.failed() || r.offset() != size || size != blockSize)
		error("Restore failed! Savegame data = %d bytes. Expected size: %d", (int)r.offset(), (int)size);

	_skyDisk->reloadFileList(files);
	SkyEngine::_systemVars.currentMusic = music;
	if (!(SkyEngine::_systemVars.flags & kFlagMusicOff))
		_skyMusic->startMusic(music & 15);
	_savedCharSet = charSet;
	_savedMouse = mouseType;
	SkyEngine::_systemVars.currentPalette = palette;
	return kGameRestored;
}

void Control::clearWholeScreen() {
	std::vector<byte> blank(kGameScreenWidth * kFullScreenHeight, 0);
	_system->copyRectToScreen(blank.data(), kGameScreenWidth, 0, 0, kGameScreenWidth, kFullScreenHeight);
	_system->updateScreen();
}

uint16 Control::restoreFromStart(uint16 slot) {
	const uint32 oldFont = _skyText->currentFont();
	const uint16 oldCursor = _skyMouse->currentCursor();
	_skyText->selectFont(0);
	clearWholeScreen();
	_skyScreen->setPalette(SkyEngine::_systemVars.gameVersion <= 330 ? kPanelPaletteOld : kPanelPalette);
	_skyMouse->setCursor(Mouse::kMouseNormal, 0, 0);

	uint16 result;
	if (slot == 0) {
		result = readSaveFile(true);
	} else {
		_selectedGame = (uint16)(slot - 1);
		result = readSaveFile(false);
	}

	if (result == kGameRestored) {
		_skyScreen->clearScreen();
		_skyScreen->forceRefresh();
		_skyScreen->setPaletteData(_skyLogic->paletteData(SkyEngine::_systemVars.currentPalette));
		_skyText->selectFont(_savedCharSet < Text::kNumFonts ? _savedCharSet : 0);
		_skyMouse->setCursor(_savedMouse, 0, 0);
	} else {
		clearWholeScreen();
		_skyScreen->showScreenData(_skyScreen->giveCurrent());
		_skyScreen->setPalette(kFileStartupPalette);
		_skyText->selectFont(oldFont);
		_skyMouse->setCursor(oldCursor, 0, 0);
	}
	return result;
}

void Control::restartFromBeginning() {
	if (SkyEngine::_systemVars.gameVersion < 268)
		return;
	uint32 size = 0;
	byte *image = _skyCompact->buildResetImage((uint16)SkyEngine::_systemVars.gameVersion, &size);
	const uint16 result = parseSaveData(image, size);
	free(image);
	if (result != kGameRestored)
		error("Unable to start the game from its reset data");
	_skyScreen->forceRefresh();
	_skyScreen->clearScreen();
	_skyScreen->setPaletteData(_skyLogic->paletteData(SkyEngine::_systemVars.currentPalette));
	_skyMouse->setCursor(_savedMouse, 0, 0);
	SkyEngine::_systemVars.pastIntro = 1;
}

} // End of namespace Sky
