// The engine's modal moments: dialogs with sound paused, message boxes.
#include "common/system.h"
#include "gui/dialog.h"
#include "gui/message.h"
#include "scumm/scumm.h"
#include "scumm/sound.h"

#include <cstdarg>
#include <cstdio>

namespace Scumm {

int ScummEngine::runDialog(GUI::Dialog &dialog) {
	_dialogOpenedAt = _system->getMillis() / 1000;

	bool wasPaused = _soundFrontEnd && _soundFrontEnd->_soundsPaused;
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

int ScummEngine::showMessageBox(const char *altButton, const char *format, ...) {
	char buf[1024];
	va_list va;
	va_start(va, format);
	vsnprintf(buf, sizeof(buf), format, va);
	va_end(va);

	GUI::MessageDialog dialog(buf, "OK", altButton);
	return (byte)runDialog(dialog);
}

} // End of namespace Scumm
