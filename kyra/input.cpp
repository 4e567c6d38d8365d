// Kyrandia clicks and the mouse pointer: items taken and dropped, the room's click script,
// the NPC script, walks and exits, and the pointer's edge arrows and item.
#include "kyra/kyra.h"

#include "common/debug.h"
#include "kyra/screen.h"

namespace Kyra {

void KyraEngine::processInput(int xpos, int ypos) {
	// A click that stops a walk is handled here once the walk has returned, so clicks
	// during walks never nest.
	for (;;) {
		// Cleared before the click is handled, so a value seen afterwards was set during this
		// pass. The repeat then takes the newest pointer position instead of the old arguments.
		_clickPending = 0;
		processClick(xpos, ypos);
		if (!_clickPending || _quitFlag)
			break;
		xpos = _mouseX;
		ypos = _mouseY;
	}
	_clickPending = 0;
}

// The first taker wins: an item under the point, the room's click script, an exit strip, a
// character, and last a drop or a walk. Points with y above 158 get no further than the script.
void KyraEngine::processClick(int xpos, int ypos) {
	debug(9, "processInput(%d, %d)", xpos, ypos);
	_walkInterruptible = 0;
	if (processInputHelper(xpos, ypos))
		return;
	if (findItemAtPos(xpos, ypos) == 0xFF && clickEventHandler(xpos, ypos))
		return;
	if (ypos > 158)
		return;
	// The flag is up just while the walk runs, which is when pollGameEvents may turn a click into
	// _walkInterrupted.
	auto walk = [&]() {
		_walkInterruptible = 1;
		handleSceneChange(xpos, ypos, 1);
		_walkInterruptible = 0;
	};
	uint16 exit = 0xFFFF;
	// A strip without an exit ends the test with 0xFFFF. At (5, 140) in a room with no west exit,
	// the south exit isn't tried and the click goes on to the characters.
	if (xpos <= 11)
		exit = _sceneExitWest;
	else if (xpos >= 308)
		exit = _sceneExitEast;
	else if (ypos > 135)
		exit = _sceneExitSouth;
	else if (ypos <= 11)
		exit = _sceneExitNorth;
	if (exit != 0xFFFF) {
		walk();
		return;
	}
	const int npc = checkForNPCScriptRun(xpos, ypos);
	if (npc >= 0) {
		runNpcScript(npc);
		return;
	}
	if (_itemInHand != -1) {
		if (ypos > 154)
			return;
		if (hasClickedOnExit(xpos, ypos))
			walk();
		else
			dropItem(0, _itemInHand, xpos, ypos, 1);
	} else {
		if (ypos > 155)
			return;
		walk();
	}
}

// Returns 1 when the click hit an item and is used up. The script in clickEventHandler2 runs last,
// so that it sees the new _itemInHand and the emptied slot.
int KyraEngine::processInputHelper(int xpos, int ypos) {
	const uint8 slot = findItemAtPos(xpos, ypos);
	if (slot == 0xFF)
		return 0;
	const uint16 sceneId = _currentCharacter->sceneId;
	if (_itemInHand != -1) {
		exchangeItemWithMouseItem(sceneId, slot);
		return 1;
	}
	Room &room = roomOf(sceneId, "_currentCharacter->sceneId < _roomTableSize");
	_screen->hideMouse();
	animRemoveGameItem(slot);
	const uint8 item = room.itemsTable[slot];
	room.itemsTable[slot] = 0xFF;
	setMouseItem(item);
	itemSentence(item, _takenList, _takenListSize, 0, "_itemList && _takenList");
	_itemInHand = item;
	_screen->showMouse();
	clickEventHandler2();
	return 1;
}

// Function 1 of the room's script gets the point in variables 1 and 2 and the held item in 4.
// Variable 3 is cleared first because it carries the answer back: nonzero means the click is dealt
// with.
int KyraEngine::clickEventHandler(int xpos, int ypos) {
	_scriptInterpreter->initScript(_scriptClick, _scriptClickData);
	_scriptClick->variables[1] = (int16)xpos;
	_scriptClick->variables[2] = (int16)ypos;
	_scriptClick->variables[3] = 0;
	_scriptClick->variables[4] = _itemInHand;
	if (!_scriptInterpreter->startScript(_scriptClick, 1))
		return 0;
	_scriptInterpreter->runScriptToEnd(_scriptClick);
	return _scriptClick->variables[3];
}

void KyraEngine::clickEventHandler2() {
	_scriptInterpreter->initScript(_scriptClick, _scriptClickData);
	_scriptClick->variables[0] = (int16)_currentCharacter->sceneId;
	_scriptClick->variables[1] = (int16)_mouseX;
	_scriptClick->variables[2] = (int16)_mouseY;
	_scriptClick->variables[4] = _itemInHand;
	if (_scriptInterpreter->startScript(_scriptClick, 6))
		_scriptInterpreter->runScriptToEnd(_scriptClick);
}

// The character's number is also the number of the script function, in the data that startup loads
// from _NPC.EMC.
void KyraEngine::runNpcScript(int charNum) {
	_scriptInterpreter->initScript(_npcScript, _npcScriptData);
	if (!_scriptInterpreter->startScript(_npcScript, charNum))
		return;
	_npcScript->variables[0] = (int16)_currentCharacter->sceneId;
	_npcScript->variables[4] = _itemInHand;
	_npcScript->variables[5] = (int16)charNum;
	_scriptInterpreter->runScriptToEnd(_npcScript);
}

// Returns 0 for the player, 1 to 4 for another character and -1 for nobody. The player's box
// follows the scale: at 256, s is 768, which gives 12 to either side and 48 up; at 128 it is 6 and
// 24.
int KyraEngine::checkForNPCScriptRun(int xpos, int ypos) {
	const Character *player = _currentCharacter;
	const int s = 3 * scaleAt(player->y1);
	if (player->x1 - (s >> 6) <= xpos && xpos <= player->x1 + (s >> 6) && player->y1 - (s >> 4) <= ypos && ypos <= player->y1)
		return 0;
	if (xpos < 16 || xpos > 304)
		return -1;
	int hit = -1, hitY = -1;
	for (int i = 1; i <= 4; ++i) {
		const Character &ch = _characterList[i];
		if (ch.sceneId != player->sceneId)
			continue;
		// Where boxes overlap, the character standing lower on the screen wins; with equal y1 it
		// is the higher number.
		if (ch.x1 - 12 <= xpos && xpos <= ch.x1 + 11 && ch.y1 - 48 <= ypos && ypos <= ch.y1 && ch.y1 >= hitY) {
			hit = i;
			hitY = ch.y1;
		}
	}
	return hit;
}

// The side margins are wider than processClick's strips, so with an item in hand a click at x = 14
// walks instead of dropping the item there.
bool KyraEngine::hasClickedOnExit(int xpos, int ypos) {
	return xpos < 16 || xpos >= 304 || ypos <= 7 || (ypos >= 136 && ypos <= 155);
}

// _mouseState holds either an edge pointer, -6 to -2, or the item in hand, with -1 for none, so
// one comparison tells whether the cursor has to be set again.
void KyraEngine::updateMousePointer(bool forceUpdate) {
	if (!_screen || !_currentCharacter)
		return;
	int state = 0;
	if (_mouseY <= 158) {
		if (_mouseX <= 11)
			state = _sceneExitWest != 0xFFFF ? -3 : -2;
		else if (_mouseX >= 308)
			state = _sceneExitEast != 0xFFFF ? -5 : -2;
		else if (_mouseY > 135)
			state = _sceneExitSouth != 0xFFFF ? -4 : -2;
		else if (_mouseY <= 11)
			state = _sceneExitNorth != 0xFFFF ? -6 : -2;
	}
	const uint16 *track = _entranceMouseCursorTrack;
	// The track is a rectangle (left, top, right, bottom) and a direction that overrides the edge
	// test. Filled with 0xFFFF by init, it contains no screen point.
	if (track[0] <= _mouseX && _mouseX <= track[2] && track[1] <= _mouseY && _mouseY <= track[3]) {
		switch (track[4]) {
		case 0: state = -6; break;
		case 2: state = -5; break;
		case 4: state = -4; break;
		case 6: state = -3; break;
		default: break;
		}
	}
	if (state) {
		if (state != _mouseState || forceUpdate) {
			static const struct {
				int shape, x, y;
			} kEdgePointers[5] = {{2, 5, 1}, {3, 7, 5}, {4, 5, 7}, {5, 1, 5}, {6, 4, 4}};
			const auto &p = kEdgePointers[state + 6];
			_mouseState = state;
			_screen->hideMouse();
			_screen->setMouseCursor(p.x, p.y, shapeByNumber(p.shape));
			_screen->showMouse();
		}
		return;
	}
	if (_mouseState == _itemInHand && !forceUpdate)
		return;
	if (_mouseY > 158 || (_mouseX >= 12 && _mouseX <= 307 && _mouseY >= 12 && _mouseY <= 135) || forceUpdate) {
		_mouseState = _itemInHand;
		_screen->hideMouse();
		if (_itemInHand == -1)
			_screen->setMouseCursor(1, 1, shapeByNumber(0));
		else if (itemShape(_itemInHand))
			_screen->setMouseCursor(8, 15, itemShape(_itemInHand));
		_screen->showMouse();
	}
}

} // End of namespace Kyra
