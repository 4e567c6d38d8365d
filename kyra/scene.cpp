// Kyrandia rooms: entering a room (walk-off, leave function, files, edge bands, room
// script, the player's entry, the object list, the transition) and changing a room's files.
#include "kyra/kyra.h"

#include "common/debug.h"
#include "kyra/resource.h"
#include "kyra/screen.h"
#include "kyra/sprites.h"

#include <cstring>

namespace Kyra {

namespace {

// Moves the player from one room to another and builds the new room on screen. enterNewScene walks
// him off, runs the old script's leave function and swaps the room's files; startSceneScript,
// initSceneData and initSceneObjectList then load the script, place the player and fill the draw
// queue. The steps share _currentRoom and one script state, so their order matters: the room's
// script runs function 5 on leaving, 0 after loading, 2 once the picture is shown and 3 at the
// end. transcendScenes uses the same path to show a room under another set of files.
struct ThemeChange {
	int from, to, theme;
};
// Rows match one direction only: going from 7 to 24 selects theme 2, and the way back from 24 to 7
// has its own row with theme 1.
const ThemeChange kThemeChanges[] = {{7, 24, 2}, {25, 109, 3}, {120, 37, 4}, {52, 199, 5}, {37, 120, 3}, {109, 25, 2}, {24, 7, 1}};

struct WalkOut {
	int from, to, facing, x, y; // -1: the player's own coordinate
};
// Fixed walks for exits that the general rule by facing does not suit. The first row sends the
// player from room 1 to room 0 facing 0, keeping his x and walking to y 84.
const WalkOut kWalkOuts[] = {{1, 0, 0, -1, 84}, {3, 2, 6, 155, -1}, {26, 27, 6, 155, -1}, {44, 45, 2, 192, -1}};

struct WalkIn {
	int room, facing, x, y;
};
// Consulted only when both special entry coordinates are set; gives the facing and the point to
// walk to in that room.
const WalkIn kWalkIns[] = {{1, 4, 192, 104}, {3, 2, 204, 94}, {26, 4, 192, 128}, {37, 2, 148, 114}, {44, 6, 156, 96}};

} // End of anonymous namespace

// Also serves as the test for whether a room exists: null for a number outside the table, a
// missing table or a name index past the name list. Scene file names are built from the result, so
// it must be checked before it goes into a string.
const char *KyraEngine::roomBaseName(int room) const {
	if (room < 0 || room >= _roomTableSize || !_roomTable)
		return nullptr;
	const int nameIndex = _roomTable[room].nameIndex;
	if (nameIndex >= _roomFilenameTableSize)
		return nullptr;
	return _roomFilenameTable[nameIndex];
}

void KyraEngine::enterNewScene(int sceneId, int facing, int walkOut, int walkIn, int restoring) {
	debug(9, "enterNewScene(%d, %d, %d, %d, %d)", sceneId, facing, walkOut, walkIn, restoring);
	// Refused before anything changes, so a bad number leaves the current room running and the
	// mouse visible.
	if (!roomBaseName(sceneId)) {
		warning("enterNewScene: no room %d", sceneId);
		return;
	}
	_screen->hideMouse();
	_walkInterruptible = 0;
	Character *player = _currentCharacter;

	// These tables compare with the room being left, so both loops must run before player->sceneId
	// is overwritten below.
	for (const ThemeChange &t : kThemeChanges) {
		if (player->sceneId == t.from && sceneId == t.to) {
			_newMusicTheme = t.theme;
			if (_newMusicTheme != _curMusicTheme)
				snd_playTheme(_newMusicTheme, 0);
			break;
		}
	}

	bool special = false;
	for (const WalkOut &w : kWalkOuts) {
		if (player->sceneId == w.from && sceneId == w.to) {
			moveCharacterToPos(0, w.facing, w.x < 0 ? player->x1 : w.x, w.y < 0 ? player->y1 : w.y);
			special = true;
			break;
		}
	}
	if (!special && walkOut) {
		// Walks towards the edge he faces: 2 goes to x 336 and 6 to x -16, both outside the
		// 320-pixel width, 4 goes down to y 143 and 0 just 6 pixels up. Diagonal facings do not
		// walk.
		switch (player->facing) {
		case 0:
			moveCharacterToPos(0, facing, player->x1, player->y1 - 6);
			break;
		case 2:
			moveCharacterToPos(0, facing, 336, player->y1);
			break;
		case 4:
			moveCharacterToPos(0, facing, player->x1, 143);
			break;
		case 6:
			moveCharacterToPos(0, facing, -16, player->y1);
			break;
		default:
			break;
		}
	}

	// The slots are cleared as well as closed, so none keeps pointing at a movie of the old room.
	for (int i = 0; i < kNumWsaObjects; ++i) {
		wsa_close(_wsaObjects[i]);
		_wsaObjects[i] = nullptr;
	}

	// Function 5 belongs to the room being left. It is skipped on a restore, where the loaded
	// script is still that of the game played before, and when no script is loaded yet.
	if (!restoring && _scriptClickData->data) {
		_scriptInterpreter->initScript(_scriptClick, _scriptClickData);
		if (_scriptInterpreter->startScript(_scriptClick, 5))
			_scriptInterpreter->runScriptToEnd(_scriptClick);
	}

	for (int i = 0; i < 5; ++i)
		_entranceMouseCursorTrack[i] = 0xFFFF;

	player->sceneId = (uint16)sceneId;
	// Needs the old _currentRoom, so it comes before the assignment below; 0xFFFF means that no
	// room was entered yet.
	if ((_features & kKyraCD) && _currentRoom != 0xFFFF) {
		const char *old = roomBaseName(_currentRoom);
		if (old)
			_res->unloadPakFile(Common::String(old) + ".VRM");
	}
	// loadSceneMSC and startSceneScript take the room from here, not from a parameter, so it must
	// be set before they are called.
	_currentRoom = (uint16)sceneId;
	const Common::String base = roomBaseName(sceneId);
	_sprites->loadDAT((base + ".DAT").c_str(), _sceneExits);
	_sprites->setupSceneAnims();
	_scriptInterpreter->unloadScript(_scriptClickData);
	loadSceneMSC();
	if (_features & kKyraCD)
		_res->loadPakFile(base + ".VRM");

	const Room &room = _roomTable[sceneId];
	_sceneExitNorth = room.northExit;
	_sceneExitEast = room.eastExit;
	_sceneExitSouth = room.southExit;
	_sceneExitWest = room.westExit;
	// A side without an exit gets a blocked band along its edge: the east band covers x 312 to
	// 319, the west x 0 to 7 and the south y 135 to 142. The north band reaches 3 rows below
	// _northBoundary.
	if (_sceneExitNorth == 0xFFFF)
		blockOutRegion(0, 0, 320, _northBoundary + 3);
	if (_sceneExitEast == 0xFFFF)
		blockOutRegion(312, 0, 8, 139);
	if (_sceneExitSouth == 0xFFFF)
		blockOutRegion(0, 135, 320, 8);
	if (_sceneExitWest == 0xFFFF)
		blockOutRegion(0, 0, 8, 139);

	startSceneScript(restoring);
	setupSceneItems();
	initSceneData(facing, walkIn, restoring);
	_screen->showMouse();
	updateMousePointer(true);
}

// Gives a room another base name and enters it again, with the player kept where he stands.
void KyraEngine::transcendScenes(int roomIndex, int roomName) {
	debug(9, "transcendScenes(%d, %d)", roomIndex, roomName);
	if (roomIndex < 0 || roomIndex >= _roomTableSize || roomName < 0 || roomName >= _roomFilenameTableSize) {
		warning("transcendScenes: no room %d or name %d", roomIndex, roomName);
		return;
	}
	// Must precede the change of name: enterNewScene builds the archive name from the table, so
	// afterwards it would ask for the new name and leave the old archive open.
	if (_features & kKyraCD) {
		const char *old = roomBaseName(roomIndex);
		if (old)
			_res->unloadPakFile(Common::String(old) + ".VRM");
	}
	_roomTable[roomIndex].nameIndex = (uint8)roomName;
	// Makes showSceneAndRunEnterScript reveal the room with a shuffle. enterNewScene shows the
	// room before it returns, so the mode can be reset right after it.
	_sceneShuffleMode = 1;
	_sceneShuffleTicks = 1;
	_specialEnterX = _currentCharacter->x1;
	_specialEnterY = _currentCharacter->y1;
	enterNewScene(roomIndex, _currentCharacter->facing, 0, 0, 0);
	_sceneShuffleMode = 0;
	_sceneShuffleTicks = 0;
}

void KyraEngine::loadSceneMSC() {
	const char *base = roomBaseName(_currentRoom);
	if (!base)
		return;
	_screen->fillRect(0, 0, 319, 199, 0, 5);
	copyBitmap((Common::String(base) + ".MSC").c_str(), 3, 5, nullptr);
}

// Sets or clears bit 7 in a rectangle of the first shape page and leaves the other seven bits
// alone. Set means blocked. Does nothing while that page is absent.
static void setMaskBit(Screen *screen, int x, int y, int width, int height, bool set) {
	if (!screen->_shapePages[0])
		return;
	screen->notePageWrite(screen->_shapePages[0]);
	// The right and bottom edges come from the unclipped corner, so a rectangle that sticks out is
	// cut, not shifted: x -4 with width 10 covers columns 0 to 5.
	const int x1 = MAX(x, 0), y1 = MAX(y, 0);
	const int x2 = MIN(x + width, (int)Screen::SCREEN_W), y2 = MIN(y + height, (int)Screen::SCREEN_H);
	for (int row = y1; row < y2; ++row) {
		uint8 *p = screen->_shapePages[0] + row * Screen::SCREEN_W;
		for (int col = x1; col < x2; ++col)
			p[col] = set ? (uint8)(p[col] | 0x80) : (uint8)(p[col] & 0x7F);
	}
}

void KyraEngine::blockInRegion(int x, int y, int width, int height) {
	debug(9, "blockInRegion(%d, %d, %d, %d)", x, y, width, height);
	setMaskBit(_screen, x, y, width, height, false);
}

void KyraEngine::blockOutRegion(int x, int y, int width, int height) {
	debug(9, "blockOutRegion(%d, %d, %d, %d)", x, y, width, height);
	setMaskBit(_screen, x, y, width, height, true);
}

// Loads the room's picture, shapes and script, then runs function 0. The exit list, scale table
// and no-drop rectangles are reset first, so what function 0 sets up is not wiped.
void KyraEngine::startSceneScript(int restoring) {
	debug(9, "startSceneScript(%d)", restoring);
	const Common::String base = roomBaseName(_currentRoom);
	copyBitmap((base + ".CPS").c_str(), 3, 3, nullptr);
	_sprites->loadSceneShapes();
	_exitList = nullptr;
	_screen->setScreenPalette(_screen->_workPalette);
	_scaleMode = 1;
	for (int i = 0; i < 145; ++i)
		_scaleTable[i] = 256;
	clearNoDropRects();
	_scriptInterpreter->initScript(_scriptClick, _scriptClickData);
	_scriptInterpreter->unloadScript(_scriptClickData);
	_scriptInterpreter->loadScript((base + ".EMC").c_str(), _scriptClickData, _opcodeTable, _opcodeTableSize);
	_scriptInterpreter->initScript(_scriptClick, _scriptClickData);
	_scriptInterpreter->startScript(_scriptClick, 0);
	// Variables are the script's arguments: 0 holds the room and 7 tells whether a save is being
	// restored. They are set after initScript and startScript and before the run.
	_scriptClick->variables[0] = (int16)_currentRoom;
	_scriptClick->variables[7] = (int16)restoring;
	_scriptInterpreter->runScriptToEnd(_scriptClick);
}

// Works with two points: xpos and ypos are where the player is put, xpos2 and ypos2 where he then
// walks. They stay equal unless he walks in.
void KyraEngine::initSceneData(int facing, int walkIn, int restoring) {
	debug(9, "initSceneData(%d, %d, %d)", facing, walkIn, restoring);
	int16 xpos2 = 0, ypos2 = 0;
	// Without a special entry he comes in on the side opposite to his facing: facing 0 uses the
	// south exit, 2 the west exit.
	if (_specialEnterX == -1 && _specialEnterY == -1) {
		switch (facing) {
		case 0:
		case 1:
		case 7:
			xpos2 = _sceneExits.southXPos;
			ypos2 = _sceneExits.southYPos;
			break;
		case 2:
			xpos2 = _sceneExits.westXPos;
			ypos2 = _sceneExits.westYPos;
			break;
		case 3:
		case 4:
		case 5:
			xpos2 = _sceneExits.northXPos;
			ypos2 = _sceneExits.northYPos;
			break;
		case 6:
			xpos2 = _sceneExits.eastXPos;
			ypos2 = _sceneExits.eastYPos;
			break;
		case -1:
			xpos2 = ypos2 = -1;
			break;
		default:
			break;
		}
		// Pulls the entry point inside the room: an x of 320 becomes 304 and an x of 0 becomes 16.
		// Special coordinates are applied afterwards and are not limited.
		if (ypos2 < _northBoundary)
			ypos2 = _northBoundary;
		if (xpos2 > 307)
			xpos2 = 304;
		if (ypos2 >= _southBoundary - 2)
			ypos2 = (int16)(_southBoundary - 4);
		if (xpos2 <= 12)
			xpos2 = 16;
	}
	if (_specialEnterX >= 0)
		xpos2 = (int16)_specialEnterX;
	if (_specialEnterY >= 0)
		ypos2 = (int16)_specialEnterY;

	// Copied before the table below changes the target, so in a listed room he starts at the
	// special point and walks to the one in the row.
	int16 xpos = xpos2, ypos = ypos2;
	bool special = false;
	if (_specialEnterX >= 0 && _specialEnterY >= 0) {
		for (const WalkIn &w : kWalkIns) {
			if (_currentCharacter->sceneId == w.room) {
				facing = w.facing;
				xpos2 = (int16)w.x;
				ypos2 = (int16)w.y;
				walkIn = 1;
				special = true;
				break;
			}
		}
	}
	// Special coordinates count for one entry only; left set, they would override the exits of the
	// next room.
	_specialEnterX = _specialEnterY = -1;

	// Moves only the starting point out to the edge, for example to x -16 for facing 2, and keeps
	// the entry point as the target of the walk.
	if (walkIn && !special) {
		switch (facing) {
		case 0:
			ypos = 142;
			break;
		case 2:
			xpos = -16;
			break;
		case 4:
			ypos = (int16)(_northBoundary - 4);
			break;
		case 6:
			xpos = 336;
			break;
		default:
			break;
		}
	}
	// Rounds x down to a multiple of 4 and y to a multiple of 2: 307 becomes 304, 95 becomes 94
	// and -16 stays. Start and target are rounded alike, so they lie whole steps of 4 and 2 apart.
	xpos2 &= ~3;
	xpos &= ~3;
	ypos2 &= ~1;
	ypos &= ~1;
	_currentCharacter->facing = (uint8)facing;
	_currentCharacter->x1 = _currentCharacter->x2 = xpos;
	_currentCharacter->y1 = _currentCharacter->y2 = ypos;

	// The player must be placed first, since this also draws and shows the room; the walk below
	// then happens in view.
	initSceneObjectList(restoring);

	if (walkIn && !restoring)
		moveCharacterToPos(0, facing, xpos2, ypos2);

	_scriptInterpreter->initScript(_scriptClick, _scriptClickData);
	// Function 3 is optional, unlike function 2; variable 4 passes it the item in hand.
	if (_scriptInterpreter->startScript(_scriptClick, 3)) {
		_scriptClick->variables[4] = _itemInHand;
		_scriptClick->variables[7] = (int16)restoring;
		_scriptInterpreter->runScriptToEnd(_scriptClick);
	}
}

// Rebuilds the draw queue for the room. In _animStates, entry 0 is the player, 1 to 4 are other
// characters, the sprites start at 5 and the room's items at 16.
void KyraEngine::initSceneObjectList(int restoring) {
	debug(9, "initSceneObjectList(%d)", restoring);
	for (int i = 0; i < kNumAnimObjects; ++i) {
		_animStates[i].active = 0;
		_animStates[i].nextAnimObject = nullptr;
	}
	_drawQueue = nullptr;

	// The characters were drawn nowhere in this room yet: nothing is restored where they
	// stood in the last one.
	AnimObject *player = &_animStates[0];
	player->active = 1;
	_drawQueue = nullptr;
	animRefreshNPC(0);
	player->x2 = player->x1;
	player->y2 = player->y1;

	// Stops at the first match, so at most one of these four characters is made active in a room.
	for (int i = 1; i < 5; ++i) {
		if (_characterList[i].sceneId != _currentRoom)
			continue;
		_animStates[i].active = 1;
		animRefreshNPC(i);
		_animStates[i].x2 = _animStates[i].x1;
		_animStates[i].y2 = _animStates[i].y1;
		break;
	}

	for (int i = 0; i < Sprites::kNumSlots; ++i) {
		const Sprite &slot = _sprites->_anims[i];
		AnimObject *obj = &_animStates[5 + i];
		obj->active = slot.play;
		obj->width = (uint16)(slot.width + 1);
		obj->height = slot.height;
		obj->width2 = slot.width2;
		obj->height2 = slot.height2;
		obj->drawY = slot.drawY;
		obj->x1 = obj->x2 = slot.x;
		obj->y1 = obj->y2 = slot.y;
		obj->background = slot.background;
		// The width is in columns of 8 pixels, with room for width2 pixels more: a slot width of 5
		// and a width2 of 16 give 6 + 3 = 9 columns.
		obj->rectSize = (uint16)Screen::getRectSize(obj->width + (slot.width2 ? slot.width2 / 8 + 1 : 0), slot.height + slot.height2);
		obj->shape = slot.sprite < Sprites::kNumSceneShapes ? _sprites->_sceneShapes[slot.sprite] : nullptr;
		obj->animFrameNumber = -1;
		obj->flags = slot.layered ? 0x800 : 0;
		if (slot.flipX)
			obj->flags |= 1;
		// A slot without a script has its fields filled in but is not queued, so the passes over
		// the queue below do not reach it.
		if (slot.script)
			_drawQueue = objectQueue(_drawQueue, obj);
	}

	const Room &room = _roomTable[_currentRoom];
	for (int i = 0; i < 12; ++i) {
		// No background is restored here: none was saved yet in this room.
		if (room.itemsTable[i] != 0xFF)
			queueGameItem(i, _currentRoom);
		else
			_animStates[16 + i].active = 0;
	}

	// Every object's background comes from this room before anything is put back.
	preserveAllBackgrounds();
	// Marks the active objects as changed, so the first drawing includes them even though nothing
	// has moved yet.
	for (AnimObject *cur = _drawQueue; cur; cur = cur->nextAnimObject) {
		if (cur->active) {
			cur->refreshFlag = 1;
			cur->bkgdChangeFlag = 1;
		}
	}
	restoreAllObjectBackground();
	preserveAnyChangedBackgrounds();
	prepDrawAllObjects();
	showSceneAndRunEnterScript(restoring);
	copyChangedObjectsForward(0);
}

// Brings the finished 304 by 128 picture from page 2 to page 0, by shuffle or by plain copy, and
// only then runs function 2, so that function works on a visible room.
void KyraEngine::showSceneAndRunEnterScript(int restoring) {
	if (_sceneShuffleMode == 1)
		_screen->shuffleScreen(8, 8, 304, 128, 2, 0, _sceneShuffleTicks, false);
	else
		_screen->copyRegion(8, 8, 8, 8, 304, 128, 2, 0, 0);
	_screen->updateScreen();
	_scriptInterpreter->initScript(_scriptClick, _scriptClickData);
	// Every room script must have function 2; a missing one is treated as an error, not skipped.
	if (!_scriptInterpreter->startScript(_scriptClick, 2))
		error("Could not start script function 2 of scene script");
	_scriptClick->variables[7] = (int16)restoring;
	_scriptInterpreter->runScriptToEnd(_scriptClick);
	setTextFadeTimerCountdown(-1);
}

} // End of namespace Kyra
