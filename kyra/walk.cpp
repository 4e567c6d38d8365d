// Kyrandia walking: one character step with its walk frame, straight walks, the path
// finder over the room's walk mask, walking a move table and leaving by the edges.
#include "kyra/kyra.h"

#include "common/debug.h"
#include "common/system.h"
#include "kyra/screen.h"
#include "kyra/sprites.h"

#include <cstdlib>

namespace Kyra {

namespace {

// Character facings: 0 north, clockwise.
const int8 kCharStepX[8] = {0, 4, 4, 4, 0, -4, -4, -4};
// Steps are 4 across and 2 up or down, so a position on multiples of 4 and 2 stays on them.
const int8 kCharStepY[8] = {-2, -2, 0, 2, 2, 2, 0, -2};
// Path facings: 0 east, anticlockwise.
const int8 kPathStepX[8] = {4, 4, 0, -4, -4, -4, 0, 4};
// The same eight steps in another numbering; getOppositeFacingDirection converts between the two.
const int8 kPathStepY[8] = {0, -2, -2, -2, 0, 2, 2, 2};

// Walk frame ranges of characters 0-2; the others have none (all 0).
struct WalkFrames {
	// Both ends of a range belong to it.
	int16 sideFirst, sideLast, downFirst, downLast, upFirst, upLast;
};
const WalkFrames kWalkFrames[3] = {{8, 15, 29, 34, 35, 40}, {42, 49, 65, 70, 71, 76}, {78, 85, 101, 106, 107, 112}};

// Entries in each of findWay's two detour tables.
const int kPathTableSize = 2000;
// A probe crosses the whole page in at most 100 steps (4 pixels across, 2 down); one of
// 256 steps reaches targets far off the page too.
const int kMaxProbeSteps = 256;
// A straight walk of a script never takes more steps than cross the screen.
const int kMaxStraightSteps = 256;

// First index is the direction of the detour: 0 turns clockwise, 1 anticlockwise, in path facings.
const int8 kSubPathTurn[2][8] = {{7, 0, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7, 0}};
// The straight move that replaces a last diagonal one; only odd moves are looked up.
const int8 kSubPathStraight[2][8] = {{-1, 0, -1, 2, -1, 4, -1, 6}, {-1, 2, -1, 4, -1, 6, -1, 0}};
// Where the next search starts after a move. In direction 0 a move of 0 gives 2, so the moves
// tried are 1, 0, 7 and so on, with 2 last. This keeps the path along the obstacle.
const int8 kSubPathNextProbe[2][8] = {{2, 4, 4, 6, 6, 0, 0, 2}, {6, 6, 0, 0, 2, 2, 4, 4}};
// With kSubPathShortY, the way from the end of a diagonal move to the point its straight
// replacement reaches. In direction 0 move 1 goes (4, -2); adding (0, 2) gives (4, 0), which is
// move 0.
const int8 kSubPathShortX[2][8] = {{-1, 0, -1, 4, -1, 0, -1, -4}, {-1, -4, -1, 0, -1, 4, -1, 0}};
const int8 kSubPathShortY[2][8] = {{-1, 2, -1, 0, -1, -2, -1, 0}, {-1, 0, -1, 2, -1, 0, -1, -2}};

const int8 kMoveOpposite[8] = {4, 5, 6, 7, 0, 1, 2, 3};
// The one move equal to two in a row, or -1 where there is none: 0 and 2 add up to (4, -2), which
// is move 1.
const int8 kMoveMerge[8][8] = {
	{-1, -1, 1, 2, -1, 6, 7, -1}, {-1, -1, -1, -1, 2, -1, 0, -1}, {1, -1, -1, -1, 3, 4, -1, 0},
	{2, -1, -1, -1, -1, -1, 4, -1}, {-1, 2, 3, -1, -1, -1, 5, 6}, {6, -1, 4, -1, -1, -1, -1, -1},
	{7, 0, -1, 4, 5, -1, -1, -1}, {-1, -1, 0, -1, 6, -1, -1, -1}};

// Keeps the end mark 8 and the deleted mark 9 from being used as table indexes.
inline bool isMove(int32 v) {
	return v >= 0 && v <= 7;
}

} // End of anonymous namespace

// Converts a path facing to a character facing: path 0, east, becomes 2. The mapping is its own
// inverse, and a value out of range gives 0.
int KyraEngine::getOppositeFacingDirection(int dir) {
	debug(9, "getOppositeFacingDirection(%d)", dir);
	static const int8 kOpposite[8] = {2, 1, 0, 7, 6, 5, 4, 3};
	return (dir >= 0 && dir <= 7) ? kOpposite[dir] : 0;
}

// Walks straight on in one of the facings 0, 2, 4 or 6 until the coordinate along it reaches the
// target; the other coordinate and the walk mask are not consulted. Another facing ends the walk
// at once.
void KyraEngine::moveCharacterToPos(int character, int facing, int xpos, int ypos) {
	debug(9, "moveCharacterToPos(%d, %d, %d, %d)", character, facing, xpos, ypos);
	if (!characterInRange(character, "moveCharacterToPos"))
		return;
	Character *ch = &_characterList[character];
	ch->facing = (uint8)facing;
	_screen->hideMouse();
	xpos &= ~3;
	ypos &= ~1;
	// These three stay off for the whole walk, so that no special animation or amulet drawing
	// starts between steps.
	disableTimer(19);
	disableTimer(14);
	disableTimer(18);
	for (int steps = 0; steps < kMaxStraightSteps && !_quitFlag; ++steps) {
		if (facing == 0) {
			if (ch->y1 <= ypos)
				break;
		} else if (facing == 2) {
			if (ch->x1 >= xpos)
				break;
		} else if (facing == 4) {
			if (ch->y1 >= ypos)
				break;
		} else if (facing == 6) {
			if (ch->x1 <= xpos)
				break;
		} else {
			break;
		}
		// The deadline is taken before the step is drawn, so the drawing counts towards the step's
		// time.
		const uint32 end = _system->getMillis() + (uint32)(getTimerDelay((uint8)(character + 5)) * _tickLength);
		setCharacterPositionWithUpdate(character);
		while (!_quitFlag) {
			const uint32 now = _system->getMillis();
			if ((int32)(end - now) <= 0)
				break;
			updateGameTimers();
			// Nothing but the timers runs here: sleep to the step at which the next with a
			// function is due, and set the others as the steps slept through would have.
			const uint32 next = nextFunctionTimerRun(), rest = end - now;
			// An overdue timer gives 1, which keeps the wait moving.
			const uint32 toTimers = next > now ? MIN(next - now, rest) : 1;
			// Rounded up to whole steps of 10 ms, so 23 becomes 30, but not past the end of the
			// wait.
			_system->delayMillis(MIN(rest, (toTimers + 9) / 10 * 10));
			replayGameTimers(now, _system->getMillis());
		}
	}
	enableTimer(19);
	enableTimer(14);
	enableTimer(18);
	_screen->showMouse();
}

void KyraEngine::setCharacterPositionWithUpdate(int character) {
	debug(9, "setCharacterPositionWithUpdate(%d)", character);
	setCharacterPosition(character, nullptr);
	_sprites->updateSceneAnims();
	updateGameTimers();
	updateAllObjectShapes();
	updateTextFade();
}

// Moves the character one step. The result is 1 for the player alone, which tells
// processSceneChange to go on in its table. Others move in any scene, but get a new frame only in
// the player's scene.
int KyraEngine::setCharacterPosition(int character, int32 *facingTable) {
	debug(9, "setCharacterPosition(%d, 0x%X)", character, (unsigned)(uintptr_t)facingTable);
	if (!characterInRange(character, "setCharacterPosition"))
		return 0;
	Character *ch = &_characterList[character];
	if (ch->facing < 8) {
		ch->x1 = (int16)(ch->x1 + kCharStepX[ch->facing]);
		ch->y1 = (int16)(ch->y1 + kCharStepY[ch->facing]);
	}
	if (character == 0) {
		setCharacterPositionHelper(0, facingTable);
		return 1;
	}
	if (ch->sceneId == _currentCharacter->sceneId)
		setCharacterPositionHelper(character, nullptr);
	return 0;
}

// Chooses the frame for a step already made; the position is not changed here. Short deviations in
// the path are hidden so that the figure does not flicker between views.
void KyraEngine::setCharacterPositionHelper(int character, int32 *facingTable) {
	debug(9, "setCharacterPositionHelper(%d, 0x%X)", character, (unsigned)(uintptr_t)facingTable);
	Character *ch = &_characterList[character];
	++ch->currentAnimFrame;
	int facing = ch->facing;
	if (facingTable) {
		// Reads both neighbours, so the pointer must not be at the first entry.
		const int32 prev = facingTable[-1], cur = facingTable[0], next = facingTable[1];
		// A single odd move between two equal ones is shown in their facing: in 0, 1, 0 the middle
		// step looks east. The entry is rewritten too, so the next step compares with the smoothed
		// move.
		if (prev != cur && prev == next) {
			facing = getOppositeFacingDirection(prev);
			facingTable[0] = prev;
		}
	}
	const int given = facing;
	if (facing == 0) {
		++_straightUpSteps[character];
	} else if (facing == 4) {
		++_straightDownSteps[character];
	} else if (facing == 1 || facing == 7) {
		// After three steps north, a first step north-east still shows the upward view. The counts
		// are then cleared, and a second one shows the side view.
		if (_straightUpSteps[character] > 2)
			facing = 0;
	} else if (facing == 3 || facing == 5) {
		if (_straightDownSteps[character] > 2)
			facing = 4;
	}
	// Tests the facing before the replacement above, or a diagonal step shown as straight would
	// not clear the counts.
	if (given & 1)
		_straightUpSteps[character] = _straightDownSteps[character] = 0;

	static const WalkFrames kNoFrames = {0, 0, 0, 0, 0, 0};
	const WalkFrames &r = character < 3 ? kWalkFrames[character] : kNoFrames;
	int frame = ch->currentAnimFrame;
	if (facing == 0) {
		if (frame < r.upFirst || frame > r.upLast)
			frame = r.upFirst;
	} else if (facing == 4) {
		if (frame < r.downFirst || frame > r.downLast)
			frame = r.downFirst;
	} else {
		// Frames of the other views end at sideFirst + 2: for character 0, frame 36 becomes 40 and
		// then 10. Coming from 14, the count reaches 15 and restarts at 8, so the last side frame
		// marks the wrap.
		if (frame > r.downFirst)
			frame = r.upLast;
		if (frame == r.sideLast)
			frame = r.sideFirst;
		if (frame > r.sideLast)
			frame = r.sideFirst + 2;
	}
	ch->currentAnimFrame = (uint16)frame;
	if (character == 0 && (_brandonStatusBit & 0x10))
		ch->currentAnimFrame = 88;
	// Only characters 0-4 have anim objects.
	if (character < 5)
		animRefreshNPC(character);
}

// Builds a table index from four comparisons: target below, target left, mostly vertical, and
// nearly straight. For 40 right and 10 up, 10 is less than 20, so the index is 1 and the facing 0,
// east. With 30 up it is 0 and the facing 1, north-east.
int KyraEngine::getFacingFromPointToPoint(int x, int y, int toX, int toY) {
	static const int8 kFacingTable[16] = {1, 0, 1, 2, 3, 4, 3, 2, 7, 0, 7, 6, 5, 4, 5, 6};
	const int dx = ABS(toX - x), dy = ABS(y - toY);
	const int smaller = MIN(dx, dy), larger = MAX(dx, dy);
	int index = 0;
	if (y < toY)
		index |= 8;
	if (toX < x)
		index |= 4;
	if (dx < dy)
		index |= 2;
	if (smaller < ((larger + 1) >> 1))
		index |= 1;
	return kFacingTable[index];
}

void KyraEngine::changePosTowardsFacing(int &x, int &y, int facing) {
	if (facing < 0 || facing > 7)
		return;
	x += kPathStepX[facing];
	y += kPathStepY[facing];
}

// Tests a short row of mask pixels around x at the feet. Room edges and special cases are decided
// first, before the mask is read.
bool KyraEngine::lineIsPassable(int x, int y) {
	if (queryGameFlag(239) && _currentCharacter->sceneId == 5)
		return true;
	// These bits close the right, bottom and left edges during a search. handleSceneChange leaves
	// out the bit of the side it heads for: 13 lacks 2, 11 lacks 4 and 7 lacks 8.
	if ((_walkBlockFlags & 2) && x >= 312)
		return false;
	if ((_walkBlockFlags & 4) && y > 135)
		return false;
	if ((_walkBlockFlags & 8) && x <= 7)
		return false;
	if (_walkOffScreen) {
		if (x < 9 || x > 311)
			return true;
		if (y > 135 || y < _northBoundary)
			return true;
	}
	if (y > 137)
		return false;
	if (y < 0)
		y = 0;
	int width = 8;
	if (_scaleMode)
		width = MIN(scaleAt(y) / 32 + 1, 8);
	const int left = MAX(x - width / 2, 0);
	const int right = MIN(left + width - 1, 319);
	// The column at right is not tested: for x 100 and width 8 the columns are 96 to 102.
	for (int col = left; col < right; ++col)
		if (!_screen->getShapeFlag1(col, y))
			return false;
	return true;
}

// Heads straight for the target and goes round obstacles with findSubPath. Returns the number of
// moves after folding, 0 for none, or 32000 for no way. The table needs room for moveTableSize
// moves and the closing 8; after 32000 it has no valid end mark.
int KyraEngine::findWay(int x, int y, int toX, int toY, int32 *moveTable, int moveTableSize) {
	debug(9, "findWay(%d, %d, %d, %d, 0x%X, %d)", x, y, toX, toY, (unsigned)(uintptr_t)moveTable, moveTableSize);
	// Start and target must lie on the step grid, as arrival is tested by equality.
	x = (int16)(x & ~3);
	toX = (int16)(toX & ~3);
	y = (int16)(y & ~1);
	toY = (int16)(toY & ~1);
	if (x == toX && y == toY) {
		moveTable[0] = 8;
		return 0;
	}
	// Both are freed after the loop, so failures inside it set failed and break instead of
	// returning.
	int32 *pathTable1 = new int32[kPathTableSize];
	int32 *pathTable2 = new int32[kPathTableSize];
	int count = 0;
	int curX = x, curY = y;
	bool failed = false;
	for (;;) {
		int facing = getFacingFromPointToPoint(x, y, toX, toY);
		changePosTowardsFacing(curX, curY, facing);
		if (curX == toX && curY == toY) {
			// A blocked target is not entered: the way ends one step before it.
			if (lineIsPassable(curX, curY)) {
				if (count == moveTableSize)
					failed = true;
				else
					moveTable[count++] = facing;
			}
			break;
		}
		if (lineIsPassable(curX, curY)) {
			if (count == moveTableSize) {
				failed = true;
				break;
			}
			moveTable[count++] = facing;
			x = curX;
			y = curY;
			continue;
		}
		// An obstacle: step on to its far side, then go round it both ways.
		int len1 = 0, len2 = 0;
		for (int steps = 0;; ++steps) {
			if (steps >= kMaxProbeSteps) {
				failed = true;
				break;
			}
			while (!(curX == toX && curY == toY) && !lineIsPassable(curX, curY) && steps < kMaxProbeSteps) {
				changePosTowardsFacing(curX, curY, getFacingFromPointToPoint(curX, curY, toX, toY));
				++steps;
			}
			// The target lies inside the obstacle. With length 0 nothing is added, and the way
			// ends in front of it.
			if (curX == toX && curY == toY && !lineIsPassable(curX, curY)) {
				len1 = len2 = 0;
				break;
			}
			// A detour longer than the move table can still take is no way: the search
			// stops there instead of following a ragged mask's edges for 2000 moves.
			const int room = MIN(kPathTableSize, moveTableSize - count + 1);
			len1 = findSubPath(x, y, curX, curY, pathTable1, 1, room);
			len2 = findSubPath(x, y, curX, curY, pathTable2, 0, room);
			if (len1 != 32000 || len2 != 32000)
				break;
			if (curX == toX && curY == toY) {
				failed = true;
				break;
			}
			// Neither side leads to this point, so one further towards the target is tried.
			changePosTowardsFacing(curX, curY, getFacingFromPointToPoint(curX, curY, toX, toY));
		}
		if (failed)
			break;
		// With equal lengths the clockwise detour is taken.
		const int32 *detour = len1 < len2 ? pathTable1 : pathTable2;
		const int len = len1 < len2 ? len1 : len2;
		if (count + len > moveTableSize) {
			failed = true;
			break;
		}
		for (int i = 0; i < len; ++i)
			moveTable[count++] = detour[i];
		x = curX;
		y = curY;
		if (curX == toX && curY == toY)
			break;
	}
	delete[] pathTable1;
	delete[] pathTable2;
	if (failed)
		return 32000;
	moveTable[count] = 8;
	return getMoveTableSize(moveTable);
}

// Follows the obstacle's edge from one point to the other, turning in one direction. Returns the
// number of moves, or 32000 when it is shut in, comes back to its start or needs more than
// maxMoves. No end mark is written.
int KyraEngine::findSubPath(int x, int y, int toX, int toY, int32 *moveTable, int direction, int maxMoves) {
	debug(9, "findSubPath(%d, %d, %d, %d, 0x%X, %d, %d)", x, y, toX, toY, (unsigned)(uintptr_t)moveTable, direction, maxMoves);
	direction &= 1;
	const int startX = x, startY = y;
	int lastX = x, lastY = y;
	int facing = getFacingFromPointToPoint(x, y, toX, toY);
	int count = 0;
	for (;;) {
		if (count >= maxMoves)
			return 32000;
		int move = kSubPathTurn[direction][facing];
		int curX = lastX, curY = lastY;
		changePosTowardsFacing(curX, curY, move);
		while (!lineIsPassable(curX, curY)) {
			// The starting facing is tried last, so all eight neighbours are blocked.
			if (move == facing)
				return 32000;
			move = kSubPathTurn[direction][move];
			curX = lastX;
			curY = lastY;
			changePosTowardsFacing(curX, curY, move);
		}
		// The target lies right beside the end of this diagonal move and one straight move reaches
		// it, which saves a step.
		if ((move & 1) && curX + kSubPathShortX[direction][move] == toX && curY + kSubPathShortY[direction][move] == toY) {
			moveTable[count] = kSubPathStraight[direction][move];
			return count + 1;
		}
		moveTable[count++] = move;
		lastX = curX;
		lastY = curY;
		if (curX == toX && curY == toY)
			return count;
		if (curX == startX && curY == startY)
			return 32000;
		facing = kSubPathNextProbe[direction][move];
	}
}

// Shortens the path in place and returns the number of moves left; deleted entries become 9 and
// the closing 8 stays where it was. 2, 0, 6 becomes 1, 9, 6 and then 0, 9, 9: a single step east.
int KyraEngine::getMoveTableSize(int32 *moveTable) {
	if (moveTable[0] == 8)
		return 0;
	if (moveTable[1] == 8)
		return 1;
	auto nextMove = [&](int i) {
		++i;
		while (moveTable[i] == 9)
			++i;
		return i;
	};
	int old = 0, first = 0, second = 1;
	while (moveTable[second] != 8) {
		const int32 a = moveTable[first], b = moveTable[second];
		if (isMove(a) && isMove(b) && kMoveOpposite[a] == b) {
			moveTable[first] = moveTable[second] = 9;
			// The pair is gone, so the search goes back to an earlier move, which may now fold
			// with what follows.
			while (old > 0 && moveTable[old] == 9)
				--old;
			while (moveTable[old] == 9)
				++old;
			if (moveTable[old] == 8)
				break;
			first = old;
			second = nextMove(first);
		} else if (isMove(a) && isMove(b) && kMoveMerge[a][b] != -1) {
			moveTable[first] = kMoveMerge[a][b];
			moveTable[second] = 9;
			if (old == first) {
				second = nextMove(second);
			} else {
				// A merged move may fold with the one before it, so that pair is looked at next.
				second = first;
				first = old;
				if (old > 0) {
					--old;
					while (old > 0 && moveTable[old] == 9)
						--old;
				}
			}
		} else {
			old = first;
			first = second;
			second = nextMove(second);
		}
	}
	// The moves left after folding.
	int moves = 0;
	for (int i = 0; moveTable[i] != 8; ++i)
		if (moveTable[i] != 9)
			++moves;
	return moves;
}

// Walks the player to a clicked point. A click near an edge that has an exit is replaced by the
// exit's own position. Returns non-zero when the walk led to another room.
int KyraEngine::handleSceneChange(int xpos, int ypos, int frameReset) {
	debug(9, "handleSceneChange(%d, %d, %d)", xpos, ypos, frameReset);
	_walkBlockFlags = 0;
	Character *player = _currentCharacter;
	if (player->sceneId < _roomTableSize) {
		const Room &room = _roomTable[player->sceneId];
		if (xpos <= 11) {
			if (room.westExit != 0xFFFF) {
				xpos = 12;
				ypos = _sceneExits.westYPos;
				_walkBlockFlags = 7;
			}
		} else if (xpos > 307) {
			if (room.eastExit != 0xFFFF) {
				xpos = 307;
				ypos = _sceneExits.eastYPos;
				_walkBlockFlags = 13;
			}
		}
		// Uses the ypos a side exit may have set above; a top or bottom exit found here replaces
		// the side one.
		if (ypos <= _northBoundary + 2) {
			if (room.northExit != 0xFFFF) {
				xpos = _sceneExits.northXPos;
				ypos = _northBoundary;
				_walkBlockFlags = 14;
			}
		} else if (ypos > 135) {
			if (room.southExit != 0xFFFF) {
				xpos = _sceneExits.southXPos;
				ypos = 136;
				_walkBlockFlags = 11;
			}
		}
	}
	// Less than a step away on both axes: there is nothing to walk.
	if (ABS(xpos - player->x1) <= 3 && ABS(ypos - player->y1) <= 1)
		return 0;
	const int result = findWay(player->x1 & ~3, player->y1 & ~1, xpos & ~3, ypos & ~1, _movFacingTable, kMoveTableSize);
	// The closed edges apply to the search alone; changeScene calls lineIsPassable during the walk
	// as well.
	_walkBlockFlags = 0;
	if (result == 0 || result == 32000)
		return 0;
	return processSceneChange(_movFacingTable, frameReset);
}

// Keeps the room running for the length of a step. The body runs at least once, even for 0
// milliseconds.
void KyraEngine::waitWalkStep(uint32 millis) {
	const uint32 end = _system->getMillis() + millis;
	do {
		_sprites->updateSceneAnims();
		updateMousePointer(false);
		updateGameTimers();
		updateAllObjectShapes();
		updateTextFade();
		const uint32 now = _system->getMillis();
		if ((int32)(end - now) <= 0 || _quitFlag)
			break;
		// A step of delay, sleeping on while neither a timer with a function nor the text
		// fade (a shade a call) is due; the other timers are set as the steps slept through
		// would have set them.
		uint32 due = MIN(nextFunctionTimerRun(), end);
		if (_fadeText)
			due = now;
		delayStep(MIN<uint32>(end - now, 10), due, end - now);
		replayGameTimers(now, _system->getMillis());
	} while (!_quitFlag && (int32)(end - _system->getMillis()) > 0);
}

// Walks the table's moves, testing for an exit before each step. The walk ends at the closing 8,
// on entering a room, on an interruption or on quitting. The result is non-zero only for a new
// room.
int KyraEngine::processSceneChange(int32 *moveTable, int frameReset) {
	debug(9, "processSceneChange(0x%X, %d)", (unsigned)(uintptr_t)moveTable, frameReset);
	Character *player = _currentCharacter;
	_walkInterrupted = 0;
	int changed = 0;
	int32 *cur = moveTable;
	for (bool running = true; running && !_quitFlag;) {
		if (_walkInterrupted) {
			*cur = 8;
			player->currentAnimFrame = 7;
			animRefreshNPC(0);
			updateAllObjectShapes();
			// The click that stopped the walk is handled by processInput's loop.
			_clickPending = 1;
			return 0;
		}
		const int32 entry = *cur;
		bool skip = false;
		if (entry < 0 || entry > 8)
			skip = true;
		else if (entry == 8)
			running = false;
		else
			player->facing = (uint8)getOppositeFacingDirection(entry);
		// Also called for the closing 8, so an exit is still noticed where the walk ends.
		changed = changeScene(player->facing);
		if (changed)
			break;
		if (skip) {
			++cur;
			continue;
		}
		if (!running)
			break;
		// The first entry has no predecessor and the last has no following move, so neither is
		// smoothed.
		int32 *table = (cur == moveTable || cur[1] == 8) ? nullptr : cur;
		if (setCharacterPosition(0, table))
			++cur;
		waitWalkStep((uint32)(getTimerDelay(5) * _tickLength));
	}
	// Status bit 4 keeps the walk frame; otherwise a walk with frameReset ends on frame 7.
	if (frameReset && !(_brandonStatusBit & 4))
		player->currentAnimFrame = 7;
	animRefreshNPC(0);
	updateAllObjectShapes();
	return changed;
}

// Looks one step ahead of the player and enters the neighbouring room when an exit is reached. The
// room's special exit is tried before its four edges.
int KyraEngine::changeScene(int facing) {
	debug(9, "changeScene(%d)", facing);
	Character *player = _currentCharacter;
	if (queryGameFlag(239) && player->sceneId == 5)
		return 0;
	int xpos = player->x1, ypos = player->y1;
	if (facing >= 0 && facing < 8) {
		xpos += kCharStepX[facing];
		ypos += kCharStepY[facing];
	}
	// A blocked step inside the room cannot reach an exit; near the side edges the mask is not
	// asked.
	if (xpos >= 12 && xpos <= 308 && !lineIsPassable(xpos, ypos))
		return 0;
	if (player->sceneId >= _roomTableSize) {
		warning("changeScene: the player is in no room (%d)", player->sceneId);
		return 0;
	}
	const Room &room = _roomTable[player->sceneId];
	auto exitOf = [&](int dir) -> uint16 {
		switch (dir) {
		case 0: return room.northExit;
		case 2: return room.eastExit;
		case 4: return room.southExit;
		case 6: return room.westExit;
		default: return 0xFFFF;
		}
	};

	if (_exitList && _exitList[0] != -1) {
		const int16 *e = _exitList;
		// Entries 0 to 3 are the area's left, top, right and bottom, borders included. Entry 4 is
		// the facing and 5 the room, with 0xFFFF for the room's own exit in that facing. Entries 6
		// and 7 go to the special enter position.
		if (e[0] <= player->x1 && player->x1 <= e[2] && e[1] <= player->y1 && player->y1 <= e[3]) {
			_specialEnterX = e[6];
			_specialEnterY = e[7];
			uint16 scene = (uint16)e[5];
			const int newFacing = e[4];
			if (scene == 0xFFFF)
				scene = exitOf(newFacing);
			player->facing = (uint8)newFacing;
			animRefreshNPC(0);
			updateAllObjectShapes();
			enterNewScene(scene, newFacing, e[8], e[9], 0);
			resetGameFlag(238);
			return 1;
		}
	}

	// Later tests replace earlier ones, so in a corner west wins over south, south over east and
	// east over north.
	int direction = -1;
	if (ypos <= _northBoundary + 2 || player->y1 <= _northBoundary + 2)
		direction = 0;
	if (xpos > 307 || player->x1 + 4 > 307)
		direction = 2;
	if (ypos > _southBoundary - 2 || player->y1 > _southBoundary - 2)
		direction = 4;
	if (xpos <= 12 || player->x1 <= 12)
		direction = 6;
	if (direction == -1)
		return 0;
	const uint16 exit = exitOf(direction);
	// An edge without an exit leaves the player in the room.
	if (exit == 0xFFFF)
		return 0;
	enterNewScene(exit, direction, 1, 1, 0);
	return 1;
}

} // End of namespace Kyra
