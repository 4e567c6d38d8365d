// The engine's modal moments: dialogs with sound paused, the boxes and questions, restart,
// quit, and the decoration of fatal error texts.
#include "common/system.h"
#include "gui/dialog.h"
#include "gui/message.h"
#include "scumm/debugger.h"
#include "scumm/dialogs.h"
#include "scumm/imuse.h"
#include "scumm/scumm.h"
#include "scumm/sound.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Scumm {

namespace {

// Message ids of the boxes' texts.
const int kPausedMessage = 10;
const int kVersionMessage = 11;
const size_t kErrorMessageSize = 1024;

} // End of anonymous namespace

int ScummEngine::runDialog(GUI::Dialog &dialog) {
	_dialogOpenedAt = _system->getMillis() / 1000;

	bool wasPaused = _soundFrontEnd && _soundFrontEnd->_paused;
	if (_soundFrontEnd)
		_soundFrontEnd->pauseSounds(true);
	bool wasActive = _dialogActive;
	_dialogActive = true;

	int result = dialog.runModal();

	updateCursor();

	if (_soundFrontEnd)
		_soundFrontEnd->pauseSounds(wasPaused);
	_dialogActive = wasActive;

	_playTimeOrigin += _system->getMillis() / 1000 - _dialogOpenedAt;
	_dialogOpenedAt = 0;
	return result;
}

void ScummEngine::pauseGame() {
	runPauseBox();
}

void ScummEngine::runPauseBox() {
	if (!_pauseBox)
		_pauseBox = new PauseDialog(this, kPausedMessage);
	runDialog(*_pauseBox);
}

void ScummEngine::runVersionBox() {
	if (!_versionBox)
		_versionBox = new PauseDialog(this, kVersionMessage);
	runDialog(*_versionBox);
}

void ScummEngine::runMainMenu() {
	if (!_mainMenu)
		_mainMenu = new MainMenuDialog(this);
	runDialog(*_mainMenu);
}

void ScummEngine::confirmExitDialog() {
	// Escape counts as yes: the handheld has no "y" key and Escape is one of its buttons.
	ConfirmDialog dialog(this, "Do you really want to quit (y/n)?");
	if (runDialog(dialog))
		_quitRequested = true;
}

void ScummEngine::askRestart() {
	ConfirmDialog dialog(this, "Do you really want to restart (y/n)?");
	if (runDialog(dialog))
		restart();
}

int ScummEngine::showMessageBox(const char *altButton, const char *format, ...) {
	char buf[kErrorMessageSize];
	va_list va;
	va_start(va, format);
	vsnprintf(buf, sizeof(buf), format, va);
	va_end(va);

	GUI::MessageDialog dialog(buf, "OK", altButton);
	return (byte)runDialog(dialog);
}

void ScummEngine::shutDown() {
	_quitRequested = true;
}

void ScummEngine::restart() {
	// The boot script runs inside the restart: one that restarts again would recurse.
	if (_scriptRestarting)
		error("restart: the game restarted again while restarting");
	_scriptRestarting = true;
	_currentRoom = 0;
	_runningScriptSlot = 0xFF;
	killAllScriptsExceptCurrent();
	setShake(0);
	if (_soundFrontEnd)
		_soundFrontEnd->stopAllSounds();

	if (_globalVars)
		memset(_globalVars, 0, sizeof(int32) * _numVariables);
	for (int i = 0; i < _numGlobalObjects; i++)
		removeObjectFromOwner(i);

	allocateArrays();
	readIndexFile();
	scummInit();
	initEngineVariables();

	if (_imusePlayer)
		_imusePlayer->setBase(res.address[rtSound]);
	if (_soundFrontEnd)
		_soundFrontEnd->setupSound();

	runBootscript();
	_scriptRestarting = false;
}

void ScummEngine::formatErrorMessage(const char *in, char *out) {
	if (_runningScriptSlot == 0xFF || !_scriptPointer || !_scriptOrgPointer)
		snprintf(out, kErrorMessageSize, "%s", in);
	else
		snprintf(out, kErrorMessageSize, "(%d:%d:0x%X): %s", _roomResource, vm.slot[_runningScriptSlot].number,
		         (uint)(_scriptPointer - _scriptOrgPointer), in);

	if (_debugConsole && !_debugConsole->isConsoleActive() && !_videoFrameStepActive) {
		printf("%s\n", out);
		fflush(stdout);
		_debugConsole->attach(out);
		_debugConsole->onFrame();
	}
}

} // End of namespace Scumm
