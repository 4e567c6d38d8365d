// Versions 3 to 5: the opcodes of sounds and music, saving and loading from the game's own
// menus, the variable files, and restart, pause and quit.
#include "common/debug.h"
#include "common/savefile.h"
#include "common/util.h"
#include "scumm/scumm_v5.h"
#include "scumm/sound.h"

namespace Scumm {

namespace {

const int kSaveSlots = 100;

} // End of anonymous namespace

// ---- sound and music ----

void ScummEngine_v5::o5_startSound() {
	const byte *oldaddr = _scriptPointer - 1;
	const int sound = getVarOrDirectByte(PARAM_1);

	// Monkey Island 2 starts the Woodtick music over Largo's theme; it waits for the theme.
	if (_gameId == GID_MONKEY2 && sound == 110 && _soundFrontEnd && _soundFrontEnd->isSoundRunning(151)) {
		debug(1, "Delaying Woodtick music until Largo's theme has finished\n");
		_scriptPointer = oldaddr;
		o5_breakHere();
		return;
	}
	if (VAR_MUSIC_TIMER != 0xFF)
		VAR(VAR_MUSIC_TIMER) = 0;
	if (_soundFrontEnd)
		_soundFrontEnd->addSoundToQueue(sound);
}

void ScummEngine_v5::o5_startMusic() {
	if (_gamePlatform == Common::kPlatformFMTowns && _version == 3) {
		// This release asks the CD here.
		getResultPos();
		const int b = getVarOrDirectByte(PARAM_1);
		int result = 0;
		if (b == 0)
			result = (_soundFrontEnd && _soundFrontEnd->pollCD()) ? 0 : 1;
		else if (b == 254)
			result = _soundFrontEnd ? _soundFrontEnd->_cdSoundId : 0;
		debug(1, "o5_startMusic(%d)", b);
		setResult(result);
		return;
	}
	const int sound = getVarOrDirectByte(PARAM_1);
	if (_soundFrontEnd)
		_soundFrontEnd->addSoundToQueue(sound);
}

void ScummEngine_v5::o5_stopMusic() {
	if (_soundFrontEnd)
		_soundFrontEnd->stopAllSounds();
}

void ScummEngine_v5::o5_stopSound() {
	const int sound = getVarOrDirectByte(PARAM_1);
	if (_soundFrontEnd)
		_soundFrontEnd->stopSound(sound);
}

void ScummEngine_v5::o5_isSoundRunning() {
	getResultPos();
	const int sound = getVarOrDirectByte(PARAM_1);
	if (sound == 0 || !_soundFrontEnd)
		setResult(0);
	else
		setResult(_soundFrontEnd->isSoundRunning(sound) ? 1 : 0);
}

// ---- saving and loading ----

void ScummEngine_v5::o5_saveLoadGame() {
	getResultPos();
	int a = getVarOrDirectByte(PARAM_1);
	int slot = (a & 0x1F) + 1;
	int op = a & 0xE0;

	if (_gameId == GID_MANIAC && _version == 1) {
		slot = 1;
		if (a == 1)
			op = 0x40;
		else if (a == 2 || _gamePlatform == Common::kPlatformNES)
			op = 0x80;
		else
			op = _opcode;
	}

	int result;
	switch (op) {
	case 0x00:
		result = kSaveSlots;
		break;
	case 0x20:
		result = _gameId == GID_INDY3 ? 0 : 1;
		break;
	case 0x40:
		// Loading frees this script's code and may bring back another position: the script
		// goes on from the state's own, found again in its new code.
		saveScriptPosition();
		result = loadState(slot, _pendingIsTemporary) ? 3 : 5;
		getScriptBaseAddress();
		restoreScriptPosition();
		break;
	case 0x80:
		// The save resumes after this opcode, where its script learns from the result that
		// it was loaded.
		saveScriptPosition();
		result = saveState(slot, _pendingIsTemporary) ? 0 : 2;
		break;
	case 0xC0: {
		bool marks[kSaveSlots];
		listSavegames(marks, kSaveSlots);
		result = 7;
		if (slot < kSaveSlots && marks[slot]) {
			char name[256];
			makeSavegameName(name, slot, false);
			Common::InSaveFile *file = getSaveFileManager()->openForLoading(name);
			if (file) {
				result = 6;
				delete file;
			}
		}
		break;
	}
	default:
		error("o5_saveLoadGame: unknown subopcode %d", op);
	}
	setResult(result);
}

void ScummEngine_v5::o5_saveLoadVars() {
	if (fetchScriptByte() == 1)
		saveVars();
	else
		loadVars();
}

namespace {

// The operands of the variable-file opcodes, named at debug level 0; what names the
// direction: "saveVars" or "loadVars", with "->" and "to"/"from".
void skipVarFileOps(ScummEngine_v5 &e, bool saving) {
	const char *what = saving ? "saveVars" : "loadVars";
	for (;;) {
		e._opcode = e.fetchScriptByte();
		if (e._opcode == 0)
			return;
		switch (e._opcode & 0x1F) {
		case 1: {
			e.getResultPos();
			const int a = e._resultVarNumber;
			e.getResultPos();
			debug(0, "stub %s: vars %d -> %d", what, a, e._resultVarNumber);
			break;
		}
		case 2: {
			const int a = e.getVarOrDirectByte(ScummEngine_v5::PARAM_1);
			const int b = e.getVarOrDirectByte(ScummEngine_v5::PARAM_2);
			debug(0, "stub %s: strings %d -> %d", what, a, b);
			break;
		}
		case 3: {
			char name[256];
			int len = 0;
			byte c;
			while ((c = e.fetchScriptByte()) != 0) {
				if (len < (int)sizeof(name) - 1)
					name[len++] = (char)c;
			}
			name[len] = 0;
			debug(0, saving ? "stub saveVars to %s" : "stub loadVars from %s", name);
			break;
		}
		case 4:
			return;
		case 0x1F:
			debug(0, "stub %s close file", what);
			return;
		default:
			break;
		}
	}
}

} // End of anonymous namespace

void ScummEngine_v5::saveVars() {
	skipVarFileOps(*this, true);
}

void ScummEngine_v5::loadVars() {
	skipVarFileOps(*this, false);
}

// ---- restart, pause, quit ----

void ScummEngine_v5::o5_systemOps() {
	const int subOp = fetchScriptByte();
	switch (subOp) {
	case 1:
		restart();
		break;
	case 2:
		pauseGame();
		break;
	case 3:
		shutDown();
		break;
	default:
		error("o5_systemOps: unknown subopcode %d", subOp);
	}
}

} // End of namespace Scumm
