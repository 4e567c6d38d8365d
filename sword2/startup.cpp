// Broken Sword 2: the start menu: the screen managers listed in "startup.inf" register
// the points the game can start from, and the debugger starts it from any of them.
#include "common/debug.h"
#include "common/file.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/maketext.h"
#include "sword2/resman.h"
#include "sword2/router.h"
#include "sword2/sound.h"
#include "sword2/sword2.h"

#include <cstring>

namespace Sword2 {

// Builds the list of start points and starts the game from one of them. initStartMenu reads
// resource numbers, then runs script 0 of those that exist, with _startRes holding the current
// number so that registerStartPoint can store it with the key and name. runStart clears away
// sound, resources, routes and speech text before it runs the chosen script on the player object.
bool Sword2Engine::initStartMenu() {
	_totalStartups = 0;
	_totalScreenManagers = 0;

	Common::File fp;
	if (!fp.open("startup.inf")) {
		warning("Cannot open startup.inf - the debugger won't have a start menu");
		return false;
	}

	// Each line's digits make one screen manager's number; other bytes are ignored.
	uint32 screenManagerList[kMaxStartups];
	const uint32 size = fp.size();
	uint32 entry = 0;
	for (uint32 pos = 0; pos < size; pos++) {
		const byte b = fp.readByte();
		if (fp.hasIoError())
			break;
		if (b >= '0' && b <= '9') {
			// The digits 1 and 9 give 1, then 1 * 10 + 9 = 19, which is stored when the line feed
			// (10) arrives.
			entry = entry * 10 + (b - '0');
		} else if (b == 10) {
			screenManagerList[_totalScreenManagers++] = entry;
			entry = 0;
			// Checked right after storing, so the index cannot pass the end of the list.
			if (_totalScreenManagers == kMaxStartups) {
				warning("MAX_starts exceeded");
				break;
			}
		}
	}
	fp.close();

	debug(1, "%d screen manager objects", (int)_totalScreenManagers);

	for (uint32 i = 0; i < _totalScreenManagers; i++) {
		// Has to be set before the script runs, because registerStartPoint reads it.
		_startRes = screenManagerList[i];
		debug(2, "Querying screen manager %d", (int)_startRes);
		if (_resman->resourceExists(_startRes))
			_logic->runResourceScript(_startRes, 0);
		else
			warning("Start menu resource %d invalid", (int)_startRes);
	}
	return true;
}

void Sword2Engine::registerStartPoint(int32 key, const char *name) {
	if (_totalStartups >= kMaxStartups) {
		warning("Screen manager %u registers more than %d start points; \"%s\" is dropped", _startRes, kMaxStartups, name);
		return;
	}
	StartUp &start = _startList[_totalStartups++];
	start.res = _startRes;
	start.key = (uint32)key;
	// strncpy adds no terminator to a name that fills its limit, hence the explicit zero below; 99
	// characters fit.
	strncpy(start.description, name, sizeof(start.description) - 1);
	start.description[sizeof(start.description) - 1] = 0;
}

void Sword2Engine::runStart(int32 index) {
	_sound->stopAllFx();
	_logic->fnStopMusic(nullptr);
	_sound->resumeSpeech();
	_sound->stopSpeech();

	// The globals have to be opened again after the discard, before the start script runs.
	_resman->discardAll();
	openPersistentResources();

	_logic->_router->freeAllRouteSlots();
	if (_logic->_speechTextBlocNo) {
		_fontRenderer->killTextBloc(_logic->_speechTextBlocNo);
		_logic->_speechTextBlocNo = 0;
	}

	// index has to be below _totalStartups.
	const StartUp &start = _startList[index];
	_logic->runResourceScriptOn(start.res, kPlayerRes, start.key);
	_logic->fnAddHuman(nullptr);
}

} // End of namespace Sword2
