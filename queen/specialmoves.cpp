// The special moves of the three versions and the rolling of the credits.
#include "queen/logic.h"

#include "common/debug.h"
#include "common/util.h"
#include "queen/bankman.h"
#include "queen/credits.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/queen.h"
#include "queen/sceneanim.h"
#include "queen/sound.h"

namespace Queen {

// ---- credits ----

void Logic::startCredits(const char *filename) {
	// Frees credits that are still rolling, so that the pointer isn't overwritten while it owns an
	// object.
	stopCredits();
	_credits = new Credits(_vm, filename);
}

void Logic::stopCredits() {
	if (_credits) {
		// Wipes the text lines the credits may have left on the screen. Setting the pointer to
		// null afterwards makes a second call harmless.
		_vm->display()->clearTexts(0, 199);
		delete _credits;
		_credits = nullptr;
	}
}

// ---- the demo and the interview ----

bool LogicDemo::handleSpecialMove(uint16 sm) {
	switch (sm) {
	case 4:
		joeUseCostumeU();
		break;
	case 5:
		_vm->display()->palSetJoeCostumeD();
		break;
	case 14:
		debug(0, "Flight of the Amazon Queen, released January 95.");
		_vm->quitGame();
		break;
	default:
		return false;
	}
	return true;
}

bool LogicInterview::handleSpecialMove(uint16 sm) {
	Graphics *graphics = _vm->graphics();
	Input *input = _vm->input();
	// Ends each wait early, but not the move itself: the later position, scale and camera steps
	// still run after a skip.
	auto skipped = [this, input]() { return input->cutawayQuit() || _vm->quitRequested(); };
	switch (sm) {
	case 1: {
		// the plane comes from the distance, turns and lands
		BobSlot *bob = graphics->bob(5);
		graphics->cameraBob(5);
		bob->curPos(-30, 40);
		bob->move(700, 10, 3);
		int z = 450;
		while (bob->moving && !skipped()) {
			// Scale is 25600 / z, a percentage that reaches 100 at z = 256. It starts at 25600 /
			// 450 = 56, and z stops at 256, so the plane never grows past full size.
			bob->scale = (uint16)(25600 / z);
			if (z > 256)
				--z;
			_vm->update();
		}
		bob->scale = 90;
		bob->xflip = true;
		static const struct {
			int16 x, y, speed;
		} kLanding[] = { { 560, 25, 4 }, { 545, 65, 2 }, { 540, 75, 2 } };
		// move() only sets the target and speed; the updates in the inner loop carry it out. Each
		// leg must finish before the next call replaces its target.
		for (int i = 0; i < ARRAYSIZE(kLanding); ++i) {
			bob->move(kLanding[i].x, kLanding[i].y, kLanding[i].speed);
			while (bob->moving && !skipped())
				_vm->update();
		}
		graphics->cameraBob(0);
		break;
	}
	case 2:
		debug(0, "The interview ends here: thank you for watching.");
		_vm->quitGame();
		break;
	default:
		return false;
	}
	return true;
}

// ---- the full game ----

const LogicGame::SpecialMoveProc LogicGame::_specialMoves[SPECIAL_MOVE_COUNT] = {
	nullptr,                               // 0
	nullptr,                               // 1
	&LogicGame::smCostumeD,                // 2
	&LogicGame::smCostumeNormal,           // 3
	&LogicGame::smCostumeU,                // 4
	&LogicGame::smPalCostumeD,             // 5
	&LogicGame::smPalNormal,               // 6
	&LogicGame::smStartLoopingScene,       // 7
	&LogicGame::smStopLoopingScene,        // 8
	&LogicGame::smStartShakingScene,       // 9
	&LogicGame::smStopShakingScene,        // 10
	&LogicGame::smPersonGrows,             // 11
	&LogicGame::smPersonGrowsAgain,        // 12
	&LogicGame::smBobShrinks,              // 13
	&LogicGame::smEndGame,                 // 14
	&LogicGame::smPanRightFollowBob1,      // 15
	&LogicGame::smCameraOnJoe,             // 16
	&LogicGame::smPanRightSlowly,          // 17
	&LogicGame::smPanLeft,                 // 18
	&LogicGame::smSetGameState167,         // 19
	&LogicGame::smPanRight,                // 20
	&LogicGame::smLightsOff,               // 21
	&LogicGame::smLightsOn,                // 22
	&LogicGame::smAreaOn,                  // 23
	&LogicGame::smPanToJoe,                // 24
	&LogicGame::smSetGameState85,          // 25
	&LogicGame::smPanLeftTo144,            // 26
	&LogicGame::smPanRightPushingBobs,     // 27
	&LogicGame::smFlyIn,                   // 28
	&LogicGame::smFlyAway,                 // 29
	&LogicGame::smGrowAndFade,             // 30
	&LogicGame::smWaitSceneIndex60,        // 31
	&LogicGame::smShake,                   // 32
	&LogicGame::smPuzzleAttempt,           // 33
	&LogicGame::smRise,                    // 34
	nullptr,                               // 35
	&LogicGame::smParallaxPan,             // 36
	&LogicGame::smFlash,                   // 37
	&LogicGame::smPanRightThreeBobs,       // 38
	&LogicGame::smPanLeftPushingBob21      // 39
};

// Returns false for a number past the table or with a null entry, which tells the caller that no
// move ran. The range test must come before the lookup.
bool LogicGame::handleSpecialMove(uint16 sm) {
	if (sm >= SPECIAL_MOVE_COUNT)
		return false;
	const SpecialMoveProc proc = _specialMoves[sm];
	if (proc == nullptr)
		return false;
	(this->*proc)();
	return true;
}

// The moves block until they are finished, so each step of their loops has to call this to keep
// the game running. The loops also test quitRequested(), otherwise a quit would wait for the whole
// animation.
void LogicGame::frame() {
	_vm->update(false);
}

namespace {

// The object exists in the game data (the moves name fixed objects of the full game).
bool objectExists(const Logic *logic, int obj) {
	return obj >= 1 && obj <= logic->numObjects();
}

void showObject(Logic *logic, int obj, bool show) {
	if (!objectExists(logic, obj))
		return;
	ObjectData *od = logic->objectData(obj);
	// The sign of the name holds the visibility: positive is shown, negative hidden. Going through
	// ABS makes repeated calls harmless: 12 hidden twice stays -12, and showing it gives 12 again.
	od->name = show ? (int16)ABS(od->name) : (int16)-ABS(od->name);
}

} // End of anonymous namespace

// Pans in either direction, one step a frame, and stops exactly on the target: from 312 with step
// 16, MIN gives 320 and not 328. The camera is detached first and stays so on return, so a caller
// that wants it to follow a bob again must call cameraBob() afterwards.
void LogicGame::scrollTo(int target, int step) {
	Display *display = _vm->display();
	_vm->graphics()->cameraBob(-1);
	int scroll = display->horizontalScroll();
	if (scroll < target) {
		while (scroll < target && !_vm->quitRequested()) {
			scroll = MIN(scroll + step, target);
			display->setHorizontalScroll((uint16)scroll);
			frame();
		}
	} else {
		while (scroll > target && !_vm->quitRequested()) {
			scroll = MAX(scroll - step, target);
			display->setHorizontalScroll((uint16)scroll);
			frame();
		}
	}
}

void LogicGame::smCostumeD() {
	joeUseCostumeD(false);
}

void LogicGame::smCostumeNormal() {
	joeUseCostumeNormal(false);
}

void LogicGame::smCostumeU() {
	joeUseCostumeU();
}

void LogicGame::smPalCostumeD() {
	_vm->display()->palSetJoeCostumeD();
}

void LogicGame::smPalNormal() {
	_vm->display()->palSetJoeNormal();
}

void LogicGame::smStartLoopingScene() {
	_vm->sceneAnimation()->state(1);
	// Rewinds the scene to row 0 and activates its bobs, but leaves the state alone, so the state
	// set above stands.
	_vm->sceneAnimation()->prepareAnimation();
}

// State 0 stops the scene at once. The bobs hold their last picture until they are made inactive:
// bob 7 directly, the other through object 594 if the game data has it.
void LogicGame::smStopLoopingScene() {
	_vm->sceneAnimation()->state(0);
	if (objectExists(this, 594))
		_vm->graphics()->bob(findBob(594))->active = false;
	_vm->graphics()->bob(7)->active = false;
}

void LogicGame::smStartShakingScene() {
	_vm->sceneAnimation()->state(1);
	_vm->sceneAnimation()->prepareAnimation();
	gameState(148, 1);
}

void LogicGame::smStopShakingScene() {
	SceneAnimation *scene = _vm->sceneAnimation();
	scene->state(2);
	// the scene only runs, and so only stops by itself, in its room
	if (currentRoom() != 69)
		scene->state(0);
	while (scene->state() != 0 && !_vm->quitRequested())
		frame();
}

namespace {

// Bob 5 grows from the distance, frame 1 of the room bank in slot 38.
void growBob5(QueenEngine *vm) {
	// The picture must be in slot 38 before the bob refers to it.
	vm->bankMan()->unpack(1, 38, BANK_ROOM);
	BobSlot *bob = vm->graphics()->bob(5);
	bob->curPos(160, 200);
	bob->frameNum = 38;
	// Grows from 10 to 98 percent in steps of 4, which takes 23 frames; the loop below then holds
	// the result for 21 more.
	for (int scale = 10; scale <= 98 && !vm->quitRequested(); scale += 4) {
		bob->scale = (uint16)scale;
		vm->update(false);
	}
	for (int i = 0; i < 21 && !vm->quitRequested(); ++i)
		vm->update(false);
}

} // End of anonymous namespace

void LogicGame::smPersonGrows() {
	growBob5(_vm);
	// The objects change only after the growth, so the room's state matches the picture just
	// shown. These changes are made even if a quit cut the animation short.
	showObject(this, 521, true);
	showObject(this, 526, true);
	showObject(this, 522, false);
	showObject(this, 525, false);
	showObject(this, 523, false);
	gameState(157, 1);
}

void LogicGame::smPersonGrowsAgain() {
	growBob5(_vm);
	showObject(this, 524, false);
	// Hides the object that smPersonGrows() showed.
	showObject(this, 526, false);
}

void LogicGame::smBobShrinks() {
	BobSlot *bob = _vm->graphics()->bob(6);
	// Runs 14 frames, from 100 down to 35 percent, and leaves the bob at the last size.
	for (int scale = 100; scale >= 35 && !_vm->quitRequested(); scale -= 5) {
		bob->scale = (uint16)scale;
		frame();
	}
}

void LogicGame::smEndGame() {
	for (int i = 0; i < 40 && !_vm->quitRequested(); ++i)
		frame();
	debug(0, "Game completed.");
	_vm->quitGame();
}

void LogicGame::smPanRightFollowBob1() {
	scrollTo(320, 16);
	// scrollTo() leaves the camera detached, so following bob 1 has to be set after the pan.
	_vm->graphics()->cameraBob(1);
}

void LogicGame::smCameraOnJoe() {
	_vm->graphics()->cameraBob(0);
}

void LogicGame::smPanRightSlowly() {
	Display *display = _vm->display();
	Input *input = _vm->input();
	_vm->graphics()->cameraBob(-1);
	// Fast mode is switched on only for the pan. The loop has no return inside it, so the matching
	// call below runs after a skip or a quit too.
	input->fastMode(true);
	frame();
	int scroll = display->horizontalScroll();
	while (scroll < 285 && !input->cutawayQuit() && !_vm->quitRequested()) {
		scroll = MIN(scroll + 1, 285);
		display->setHorizontalScroll((uint16)scroll);
		frame();
	}
	input->fastMode(false);
}

void LogicGame::smPanLeft() {
	Display *display = _vm->display();
	Input *input = _vm->input();
	_vm->graphics()->cameraBob(-1);
	input->fastMode(true);
	int scroll = display->horizontalScroll();
	// Unlike scrollTo(), this pan can be skipped by the player, and it then stays where it was.
	// MAX keeps the last step from passing 0: from 2 it goes to 0, not -2, which would wrap as
	// uint16.
	while (scroll > 0 && !input->cutawayQuit() && !_vm->quitRequested()) {
		scroll = MAX(scroll - 4, 0);
		display->setHorizontalScroll((uint16)scroll);
		frame();
	}
	input->fastMode(false);
}

void LogicGame::smSetGameState167() {
	gameState(167, 1);
}

void LogicGame::smPanRight() {
	scrollTo(320, 16);
}

void LogicGame::smLightsOff() {
	_vm->display()->palCustomLightsOff(currentRoom());
}

void LogicGame::smLightsOn() {
	_vm->display()->palCustomLightsOn(currentRoom());
}

void LogicGame::smAreaOn() {
	// Room 103 is fixed in the code, so it is checked against the game data before its area is
	// fetched.
	if (numRooms() < 103)
		return;
	Area *area = _vm->grid()->area(103, 7);
	// The sign switches the area, as it does with object names: ABS makes it positive and keeps
	// the neighbour bits, and an area that is already on doesn't change.
	area->mapNeighbours = (int16)ABS(area->mapNeighbours);
}

void LogicGame::smPanToJoe() {
	const int x = _vm->graphics()->bob(0)->x;
	// Puts Joe in the middle of a 320 pixel wide view, within the scroll range 0 to 320. At x =
	// 300 the target is 140; below 160 it is 0, from 480 on it is 320.
	const int target = (x < 160) ? 0 : (x < 480 ? x - 160 : 320);
	// Must be read before scrollTo() changes the scroll; a pan to the right gets one extra frame
	// before the camera follows Joe.
	const bool right = _vm->display()->horizontalScroll() < target;
	scrollTo(target, 16);
	if (right)
		frame();
	_vm->graphics()->cameraBob(0);
}

void LogicGame::smSetGameState85() {
	gameState(85, 1);
}

void LogicGame::smPanLeftTo144() {
	_vm->graphics()->cameraBob(-1);
	// The test keeps this a pan to the left only, since scrollTo() would move right from a smaller
	// scroll. The camera is detached in both cases.
	if (_vm->display()->horizontalScroll() > 144)
		scrollTo(144, 8);
}

void LogicGame::smPanRightPushingBobs() {
	Display *display = _vm->display();
	Graphics *graphics = _vm->graphics();
	graphics->cameraBob(-1);
	BobSlot *bob5 = graphics->bob(5);
	BobSlot *bob6 = graphics->bob(6);
	int scroll = display->horizontalScroll();
	while (scroll < 320 && !_vm->quitRequested()) {
		scroll = MIN(scroll + 8, 320);
		display->setHorizontalScroll((uint16)scroll);
		// While the bobs are more than 128 apart, the gap closes by 4 a frame: 140, 136, 132, 128.
		// After that both move 8, the same as a full scroll step, so they stand still on the
		// screen.
		if (bob6->x - bob5->x > 128) {
			bob5->x += 10;
			bob6->x += 6;
		} else {
			bob5->x += 8;
			bob6->x += 8;
		}
		frame();
	}
}

void LogicGame::smFlyIn() {
	Display *display = _vm->display();
	Graphics *graphics = _vm->graphics();
	BankManager *bankMan = _vm->bankMan();
	graphics->cameraBob(-1);

	BobSlot *bob5 = graphics->bob(5);
	bob5->y = 135;
	bob5->scale = 20;
	int wobble = 0;
	int wobbleStep = 1;
	// Takes 83 frames. The height swings between 125 and 145, as wobble turns round at 10 and -10,
	// and the scale rises by 1 a frame, reaching 100 after 80.
	for (int x = 660; x >= 168 && !_vm->quitRequested(); x -= 6) {
		bob5->x = (int16)x;
		bob5->y = (int16)(135 + wobble);
		wobble += wobbleStep;
		if (wobble == 10 || wobble == -10)
			wobbleStep = -wobbleStep;
		if (bob5->scale < 100)
			++bob5->scale;
		// The scroll stays at 320 until x drops below 483, then follows and holds the bob at
		// screen position 163. The last x is 168, so the value ends at 5 and can't go negative.
		display->setHorizontalScroll((uint16)MIN(x - 163, 320));
		frame();
	}

	// Sets the end values outright, because a quit may have left the loop early and the scroll
	// normally ends at 5.
	bob5->scale = 100;
	display->setHorizontalScroll(0);
	bob5->x += 8;
	bob5->y += 6;

	BobSlot *bob20 = graphics->bob(20);
	bob20->curPos(160, 0);
	_vm->sound()->playSfx(roomSfx(currentRoom()), false);
	// Unpacking into the slot a bob already uses changes its picture without touching frameNum.
	bankMan->unpack(18, bob20->frameNum, BANK_ROOM);
	bankMan->unpack(4, bob5->frameNum, BANK_ROOM);

	BobSlot *bob6 = graphics->bob(6);
	bob6->curPos(bob5->x, (int16)(bob5->y + 10));
	bankMan->unpack(19, bob6->frameNum, BANK_ROOM);
	frame();

	int counter = 20;
	int frame5 = 1;
	// Makes 20 passes, matching pictures 20 to 39 for bob 6, while bob 5 cycles through 1, 2 and
	// 3. Both sink 4 a frame, so bob 6 stays 10 below bob 5.
	for (int x = 163; x >= -27 && !_vm->quitRequested(); x -= 10) {
		bob5->x = bob6->x = (int16)x;
		bob5->y += 4;
		bob6->y += 4;
		if (counter <= 39) {
			bankMan->unpack((uint32)frame5, bob5->frameNum, BANK_ROOM);
			frame5 = frame5 % 3 + 1;
			bankMan->unpack((uint32)counter, bob6->frameNum, BANK_ROOM);
			++counter;
		}
		frame();
	}
	graphics->cameraBob(0);
}

void LogicGame::smFlyAway() {
	BobSlot *bob = _vm->graphics()->bob(7);
	if (bob->x <= 150)
		return;
	// The start values are kept because the loop overwrites the bob's position each frame; working
	// from the changed values would apply the perspective twice.
	const int startX = bob->x;
	const int y0 = bob->y;
	for (int z = 256; !_vm->input()->cutawayQuit() && !_vm->quitRequested(); ++z) {
		// into the distance towards (150, 112)
		const int x0 = startX - (z - 256) / 6;
		// The start values count as distances from the vanishing point and shrink by 256 / z. With
		// startX = 200 and z = 512, x0 is 200 - 42 = 158, so x is 79 + 150 = 229 at scale 50. As
		// x0 keeps falling, x reaches 150 and the loop ends.
		bob->x = (int16)(x0 * 256 / z + 150);
		bob->y = (int16)(y0 * 256 / z + 112);
		bob->scale = (uint16)(25600 / z);
		frame();
		if (bob->x <= 150)
			break;
	}
}

void LogicGame::smGrowAndFade() {
	Graphics *graphics = _vm->graphics();
	graphics->bob(7)->active = false;
	BobSlot *bob = graphics->bob(20);
	bob->curPos(160, 100);
	// Grows in 20 frames, then stays at full size for 50 before the palette fades.
	for (int scale = 5; scale <= 100 && !_vm->quitRequested(); scale += 5) {
		bob->scale = (uint16)scale;
		frame();
	}
	for (int i = 0; i < 50 && !_vm->quitRequested(); ++i)
		frame();
	_vm->display()->palFadeOut(currentRoom());
}

void LogicGame::smWaitSceneIndex60() {
	SceneAnimation *scene = _vm->sceneAnimation();
	// the scene runs, and so counts, in its room only
	while (scene->index() != 60 && scene->state() != 0 && currentRoom() == 74 && !_vm->quitRequested())
		frame();
}

void LogicGame::smShake() {
	// A frame follows each call, so that both settings reach the screen; the move lasts two
	// frames.
	_vm->display()->shake(false);
	frame();
	_vm->display()->shake(true);
	frame();
}

void LogicGame::smPuzzleAttempt() {
	// Counting from 0, three calls only raise the counter; the fourth finds 3, makes Joe speak and
	// starts over. The counter is reset even when the description doesn't exist.
	if (puzzleAttemptCount() == 3) {
		if (numDescriptions() >= 226)
			joeSpeak(226, true);
		puzzleAttemptCount(0);
	} else {
		puzzleAttemptCount((uint8)(puzzleAttemptCount() + 1));
	}
}

void LogicGame::smRise() {
	BobSlot *bob = _vm->graphics()->bob(5);
	// Stops the bob's own animation so that it keeps one picture while it rises. Over 20 frames y
	// goes from 200 to 120 as the scale reaches 100.
	bob->animating = false;
	bob->curPos(161, 200);
	for (int scale = 5; scale <= 100 && !_vm->quitRequested(); scale += 5) {
		bob->scale = (uint16)scale;
		bob->y -= 4;
		frame();
	}
}

void LogicGame::smParallaxPan() {
	Display *display = _vm->display();
	Graphics *graphics = _vm->graphics();
	Input *input = _vm->input();
	graphics->cameraBob(-1);
	input->fastMode(true);
	frame();

	static const int kMiddle[] = { 21, 22 };
	static const int kFar[] = { 1, 23, 24 };
	static const int kFront[] = { 25, 26 };
	// The bobs are moved right before the pan by amounts that suit their different speeds. Over
	// the full 20 frames bobs 21 and 22 lose 320, the kFar ones 480 and the kFront ones 640, so
	// each of these groups ends 160 left of its starting place.
	graphics->bob(20)->x += 115;
	for (int b : kMiddle)
		graphics->bob(b)->x += 160;
	for (int b : kFar)
		graphics->bob(b)->x += 320;
	for (int b : kFront)
		graphics->bob(b)->x += 480;

	int scroll = 0;
	while (!input->cutawayQuit() && !_vm->quitRequested()) {
		scroll = MIN(scroll + 8, 160);
		display->setHorizontalScroll((uint16)scroll);
		for (int b = 20; b <= 22; ++b)
			graphics->bob(b)->x -= 16;
		for (int b : kFar)
			graphics->bob(b)->x -= 24;
		for (int b : kFront)
			graphics->bob(b)->x -= 32;
		frame();
		// Tested after the frame, so the final position is shown. A skip leaves the bobs part of
		// the way.
		if (scroll == 160)
			break;
	}
	input->fastMode(false);
}

void LogicGame::smFlash() {
	_vm->display()->palFlash();
}

void LogicGame::smPanRightThreeBobs() {
	Display *display = _vm->display();
	Graphics *graphics = _vm->graphics();
	Input *input = _vm->input();
	graphics->cameraBob(-1);
	input->fastMode(true);
	frame();
	// These offsets are made up for during the pan. From scroll 0 it lasts 290 frames, so bob 20
	// ends at 560 - 580 = -20 from its start, bob 21 at -260 and bob 22 at -330. Bobs 23 and 24
	// get no offset and move 580 left.
	graphics->bob(20)->x += 560;
	graphics->bob(21)->x += 30;
	graphics->bob(22)->x += 540;
	int scroll = display->horizontalScroll();
	while (scroll <= 289 && !input->cutawayQuit() && !_vm->quitRequested()) {
		scroll = MIN(scroll + 1, 290);
		display->setHorizontalScroll((uint16)scroll);
		graphics->bob(20)->x -= 2;
		graphics->bob(23)->x -= 2;
		graphics->bob(24)->x -= 2;
		graphics->bob(21)->x -= 1;
		graphics->bob(22)->x -= 3;
		frame();
	}
	input->fastMode(false);
}

void LogicGame::smPanLeftPushingBob21() {
	Display *display = _vm->display();
	Graphics *graphics = _vm->graphics();
	Input *input = _vm->input();
	graphics->cameraBob(-1);
	input->fastMode(true);
	BobSlot *bob21 = graphics->bob(21);
	BobSlot *bob22 = graphics->bob(22);
	int scroll = display->horizontalScroll();
	// Goes on until the scroll is 0 and bob 21 has passed 135, whichever comes last. From 320, bob
	// 21 first moves in the tenth frame, at scroll 270, and covers 110 pixels by the time the
	// scroll reaches 0. Bob 22 moves in every frame, also after the scroll has stopped.
	while ((scroll > 0 || bob21->x <= 135) && !input->cutawayQuit() && !_vm->quitRequested()) {
		scroll = MAX(scroll - 5, 0);
		display->setHorizontalScroll((uint16)scroll);
		if (scroll < 272 && bob21->x < 136)
			bob21->x += 2;
		bob22->x += 5;
		frame();
	}
	input->fastMode(false);
}

} // End of namespace Queen
