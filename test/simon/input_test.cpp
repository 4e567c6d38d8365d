// The player's input: sentences from clicks, the idle work, the pointer of each frame,
// icon arrays with their arrows, the "#" key's stars and the speech-and-text print.
#include "simon_fixture.h"

#include "simon/sound.h"

#include <cstring>

using namespace SimonTest;
using namespace SimonData;

namespace {

class InputTest : public EngineFixture {
protected:
	// The small game with extra items 4 to 4 + extra - 1 (objects with icons, children of
	// the player) and the subroutines given.
	Simon::SimonEngine *world(int row, int extra = 0, const std::vector<SubroutineDef> &subs = {}) {
		const Edition e = editionOf(row);
		GameScript script = miniScript(e);
		for (int i = 0; i < extra; i++) {
			ItemDef item;
			ObjectDef object;
			object.properties = 0x11;
			object.values[0] = 1;
			object.values[4] = 1;
			object.stringId = 1;
			item.objects.push_back(object);
			item.noun = (int16_t)(40 + i);
			item.classFlags = (uint16_t)(i % 2 ? 4 : 2);
			script.items.push_back(item);
		}
		for (const SubroutineDef &s : subs)
			script.subroutines.push_back(s);
		// Zone 1 holds Simon 1's arrows, zone 2 the charset and the speakers.
		const ZoneGame g = zoneGameOfRow(row);
		const std::string wait = VgaScript(g).op("DELAY", {100}).end().bytes();
		ZoneDef arrows, charset;
		arrows.script.sprites = {{128, wait}};
		arrows.images = {ImageDef()};
		arrows.images[0].pixels.assign(16, 1);
		charset.script.sprites = {{1, wait}, {3, wait}, {200, wait}, {202, wait}};
		charset.imageBytes = charsetImageFile(g, {{'a', GlyphDef{2, 2, {1, 1, 1, 1}}}}).bytes;
		writeGame(zonedGameFiles(row, {{1, arrows}, {2, charset}}, &script));
		Simon::SimonEngine *vm = loadEngine(row);
		vm->openGameArchive();
		for (int i = 0; i < extra; i++)
			vm->setItemParent(vm->derefItem(4 + i), vm->getPlayerItem());
		vm->_mouseHideCount = 0;
		return vm;
	}
	// Runs waitForSentence with these clicks, one every 300 ms from 300 on; false when it
	// did not end before the clicks ran out.
	bool sentence(Simon::SimonEngine *vm, std::vector<std::pair<int, int>> clicks) {
		const uint32 start = _system.millis;
		size_t next = 0;
		bool quit = false;
		_system.afterTick = [&]() {
			const uint32 t = _system.millis - start;
			if (t % 300 == 0 && next < clicks.size()) {
				_system.pushMouse(OSystem::kEventMouseMove, clicks[next].first, clicks[next].second);
				_system.pushMouse(OSystem::kEventLButtonDown, clicks[next].first, clicks[next].second);
				next++;
			} else if (next == clicks.size() && !quit && t % 300 == 150) {
				OSystem::Event e;
				e.type = OSystem::kEventQuit;
				_system.pushEvent(e);
				quit = true;
			}
		};
		vm->waitForSentence();
		_system.afterTick = nullptr;
		return !vm->quitRequested();
	}
	static SubroutineDef sub(uint16_t id, Variant, const Line &l) {
		SubroutineDef s;
		s.id = id;
		LineDef d;
		d.code = l.file();
		s.lines.push_back(d);
		return s;
	}
};

TEST_F(InputTest, SentencesOfClicks) {
	Simon::SimonEngine *vm = world(kRowDosCd);
	Simon::Item *apple = vm->derefItem(3), *garden = vm->derefItem(2);
	vm->addNewHitArea(101, 0, 140, 40, 10, 0x08, 5, nullptr);  // a verb
	vm->addNewHitArea(50, 100, 50, 20, 20, 0x80, 0, apple);    // takes its item
	vm->addNewHitArea(51, 200, 50, 20, 20, 0x00, 0x4000 | 7, garden); // verb and object at once
	vm->addNewHitArea(52, 150, 50, 20, 20, 0x00, 9, apple);    // without 0x80: its own verb

	// A verb, then an object.
	ASSERT_TRUE(sentence(vm, {{10, 145}, {110, 60}}));
	EXPECT_EQ(5, vm->_verbHitArea);
	EXPECT_EQ(apple, vm->_chosenSubjectItem);
	EXPECT_EQ(-1, vm->_variableArray[60]);
	// With no verb chosen, a verb with bit 0x4000 chooses both.
	vm->delete_hitarea(101);
	ASSERT_TRUE(sentence(vm, {{210, 60}}));
	EXPECT_EQ(7, vm->_verbHitArea);
	EXPECT_EQ(garden, vm->_chosenSubjectItem);
	// A click outside every area starts again; an area without 0x80 gives its verb, and
	// an object ends the sentence.
	ASSERT_TRUE(sentence(vm, {{5, 5}, {160, 60}, {110, 60}}));
	EXPECT_EQ(9, vm->_verbHitArea);
	EXPECT_EQ(apple, vm->_chosenSubjectItem);
}

TEST_F(InputTest, WithoutAVerbTheSameObjectTwiceTakesItsOwnVerb) {
	Simon::SimonEngine *vm = world(kRowDosCd);
	Simon::Item *apple = vm->derefItem(3);
	vm->addNewHitArea(50, 100, 50, 20, 20, 0x80 | 0x01 | (4 << 8), 12, apple);
	ASSERT_TRUE(sentence(vm, {{110, 60}, {110, 60}}));
	EXPECT_EQ(12, vm->_verbHitArea);
	EXPECT_EQ(apple, vm->_chosenSubjectItem);
	EXPECT_EQ(4, vm->_variableArray[60]);
}

TEST_F(InputTest, TheSentenceRunsSubroutinesZeroAndOneHundred) {
	const Variant v = kScriptSimon1Talkie;
	Simon::SimonEngine *vm = world(kRowDosCd, 0, {sub(100, v, Line(v).op("ADD", {9, 1}))});
	vm->printFormatted("%s", "");
	vm->openWindowSlot(3, 0, 100, 38, 3, 0, 0, 15);
	vm->changeWindow(3);
	// No line of subroutine 0 takes verb 2.
	vm->_verbHitArea = 2;
	vm->_chosenSubjectItem = vm->derefItem(3);
	vm->executeSentence();
	EXPECT_EQ(1, vm->_variableArray[9]);
	EXPECT_EQ(30, vm->_sentenceNoun1);
	EXPECT_EQ(-1, vm->_sentenceNoun2);
	EXPECT_EQ(strlen("I don't understand"), vm->_windowArray[3]->textLength);
	// Verb 1 on the apple matches the line that adds to variable 8.
	vm->_verbHitArea = 1;
	vm->executeSentence();
	EXPECT_EQ(1, vm->_variableArray[8]);
	EXPECT_EQ(2, vm->_variableArray[9]);
	// The dummies stand for the player and the player's room.
	vm->_chosenSubjectItem = vm->_dummyItem2;
	vm->_chosenObjectItem = vm->_dummyItem3;
	vm->executeSentence();
	EXPECT_EQ(vm->getPlayerItem(), vm->_subjectItem);
	EXPECT_EQ(vm->derefItem(vm->getPlayerItem()->parent), vm->_objectItem);
}

TEST_F(InputTest, PendingSubroutinesRunInOrder) {
	const Variant v = kScriptSimon2Talkie;
	Simon::SimonEngine *vm = world(kRowSimon2Talkie, 0,
	                               {sub(301, v, Line(v).op("SET", {10, 301}).op("SET", {11, 1})),
	                                sub(302, v, Line(v).op("SET", {10, 302}).op("ADD", {11, 1}))});
	vm->_variableArray[249] = 301;
	vm->_variableArray[254] = 302;
	vm->idleStep();
	EXPECT_EQ(302, vm->_variableArray[10]);
	EXPECT_EQ(2, vm->_variableArray[11]);
	EXPECT_EQ(0, vm->_variableArray[249]);
	EXPECT_EQ(0, vm->_variableArray[254]);
	// Both are cleared when their subroutines do not exist.
	vm->_variableArray[249] = 999;
	vm->_variableArray[254] = 998;
	vm->idleStep();
	EXPECT_EQ(0, vm->_variableArray[249]);
	EXPECT_EQ(0, vm->_variableArray[254]);
}

TEST_F(InputTest, IconArraysAndTheirArrows) {
	// Simon 1: a window 9 columns wide and 3 rows high holds one row of 3 icons.
	Simon::SimonEngine *vm = world(kRowDosCd, 5);
	vm->openWindowSlot(2, 1, 150, 9, 3, 0, 0, 0);
	vm->layoutItemIcons(2, vm->getPlayerItem(), 0, 0);
	Simon::IconArray *icons = vm->_windowArray[2]->iconArray;
	ASSERT_NE(nullptr, icons);
	int shown = 0;
	while (icons->entries[shown].item)
		shown++;
	EXPECT_EQ(3, shown);
	// Children go first: the newest first.
	EXPECT_EQ(vm->derefItem(8), icons->entries[0].item);
	ASSERT_GE(icons->upArrow, 0);
	ASSERT_GE(icons->downArrow, 0);
	EXPECT_EQ(0x7FFB, vm->_hitAreas[icons->upArrow].id);
	EXPECT_EQ(0x7FFC, vm->_hitAreas[icons->downArrow].id);
	EXPECT_EQ(vm->_windowArray[2], vm->_hitAreas[icons->downArrow].window);
	EXPECT_EQ(308, vm->_hitAreas[icons->downArrow].x);
	// Down a row: the other two; up again: the first three.
	vm->scrollIconsDown(vm->_windowArray[2]);
	icons = vm->_windowArray[2]->iconArray;
	EXPECT_EQ(1, icons->line);
	EXPECT_EQ(vm->derefItem(5), icons->entries[0].item);
	EXPECT_EQ(vm->derefItem(4), icons->entries[1].item);
	EXPECT_EQ(nullptr, icons->entries[2].item);
	vm->scrollIconsUp(vm->_windowArray[2]);
	EXPECT_EQ(0, vm->_windowArray[2]->iconArray->line);
	// A line past the last child starts again at line 0.
	vm->layoutItemIcons(2, vm->getPlayerItem(), 7, 0);
	EXPECT_EQ(0, vm->_windowArray[2]->iconArray->line);
	// Class flags filter: items 5 and 7 have class bit 2.
	vm->layoutItemIcons(2, vm->getPlayerItem(), 0, 4);
	icons = vm->_windowArray[2]->iconArray;
	EXPECT_EQ(vm->derefItem(7), icons->entries[0].item);
	EXPECT_EQ(vm->derefItem(5), icons->entries[1].item);
	EXPECT_EQ(nullptr, icons->entries[2].item);
	EXPECT_EQ(-1, icons->upArrow);
	// Removing the array removes every hit area it added.
	int before = 0;
	for (const Simon::HitArea &h : vm->_hitAreas)
		before += h.flags != 0;
	vm->dropItemIcons(2);
	int after = 0;
	for (const Simon::HitArea &h : vm->_hitAreas)
		after += h.flags != 0;
	EXPECT_EQ(before - 2, after);
	EXPECT_EQ(nullptr, vm->_windowArray[2]->iconArray);
}

TEST_F(InputTest, MovingAnItemRedrawsItsParentsIcons) {
	Simon::SimonEngine *vm = world(kRowSimon2Talkie, 2);
	vm->openWindowSlot(2, 1, 150, 30, 6, 0, 0, 0);
	vm->layoutItemIcons(2, vm->getPlayerItem(), 0, 0);
	vm->setItemParent(vm->derefItem(3), vm->getPlayerItem());
	Simon::IconArray *icons = vm->_windowArray[2]->iconArray;
	int shown = 0;
	while (icons->entries[shown].item)
		shown++;
	EXPECT_EQ(2, shown) << "the apple has no icon";
	// While the window is frozen by text, moves only mark it.
	vm->_iconArrayFrozen[2] = 2;
	vm->setItemParent(vm->derefItem(4), vm->derefItem(2));
	EXPECT_EQ(1, vm->_iconArrayPending[2]);
	EXPECT_EQ(icons, vm->_windowArray[2]->iconArray);
	// Suppressed, not even that.
	vm->_iconArrayPending[2] = 0;
	vm->_suppressIconRefresh = 1;
	vm->setItemParent(vm->derefItem(4), vm->getPlayerItem());
	EXPECT_EQ(0, vm->_iconArrayPending[2]);
}

TEST_F(InputTest, ThePointerOfEachFrame) {
	Simon::SimonEngine *vm = world(kRowSimon2Talkie);
	vm->_eventMouseX = -5;
	vm->_eventMouseY = 500;
	vm->handleMouseMoved();
	EXPECT_EQ(0, vm->_mouseX);
	EXPECT_EQ(199, vm->_mouseY);
	// Simon 2's edge scrolling, armed once the pointer was in the middle.
	vm->setGameFlag(79, true);
	vm->_scrollColumnMax = 20;
	vm->_eventMouseX = 318;
	vm->_eventMouseY = 50;
	vm->handleMouseMoved();
	EXPECT_EQ(0, vm->_scrollDirection);
	vm->_eventMouseX = 100;
	vm->handleMouseMoved();
	vm->_eventMouseX = 318;
	vm->handleMouseMoved();
	EXPECT_EQ(1, vm->_scrollDirection);
	// Hidden: nothing is looked up, the click waits.
	vm->_mouseHideCount = 1;
	vm->_leftButtonDown = 1;
	vm->handleMouseMoved();
	EXPECT_EQ(1, vm->_leftButtonDown);
	EXPECT_EQ(nullptr, vm->_clickResultArea);
	vm->_mouseHideCount = 0;
	vm->handleMouseMoved();
	EXPECT_EQ(0, vm->_leftButtonDown);
	EXPECT_EQ(&vm->_noHitArea, vm->_clickResultArea);

	// The Feeble Files: leaving the area sets the pending subroutine.
	_engine.reset();
	_data.reset(new TestSupport::TempDir());
	Simon::SimonEngine *ff = world(kRowFeeble);
	ff->setGameFlag(99, true);
	ff->_eventMouseX = 100;
	ff->_eventMouseY = 100;
	ff->handleMouseMoved();
	EXPECT_TRUE(ff->getGameFlag(98));
	ff->_eventMouseX = 600;
	ff->handleMouseMoved();
	EXPECT_EQ(63, ff->_variableArray[254]);
}

TEST_F(InputTest, TheStarsOfEveryHitArea) {
	Simon::SimonEngine *vm = world(kRowDosCd);
	vm->addNewHitArea(60, 100, 50, 20, 20, 0x00, 0, vm->derefItem(3));
	vm->addNewHitArea(61, 100, 50, 20, 20, 0x00, 0, vm->derefItem(3));  // a repeat: one star
	vm->addNewHitArea(62, 200, 150, 20, 20, 0x00, 0, vm->derefItem(2)); // below the picture
	int starred = 0, extra = 0;
	_system.afterTick = [&]() {
		// The star's centre of area 60: (106, 56).
		if (_system.screen[56 * 320 + 110] == 225)
			starred++;
		if (_system.screen[156 * 320 + 210] == 225)
			extra++;
	};
	vm->_keyPressed = '#';
	vm->showHitAreas();
	_system.afterTick = nullptr;
	EXPECT_GT(starred, 0);
	EXPECT_EQ(0, extra);
	// The last redraw leaves no star behind.
	EXPECT_NE(225, _system.screen[56 * 320 + 110]);
}

TEST_F(InputTest, SpeechAndTheSubtitle) {
	const Variant v = kScriptSimon2Talkie;
	Simon::SimonEngine *vm = world(kRowSimon2Talkie, 0,
	                               {sub(300, v, Line(v).op("PRINT_STR", {1, 2, 1, 5})),
	                                sub(301, v, Line(v).op("PRINT_STR", {1, 2, 1, 0}))});
	vm->loadZoneLocked(2);
	vm->setupOpcodes();
	vm->getTextLocation(1).width = 120;
	// Speech on, subtitles off: the speaker talks, nothing is printed.
	vm->_speech = 1;
	vm->_subtitles = 0;
	vm->_variableArray[85] = -1;
	vm->startSubroutine(vm->getSubroutineByID(300));
	EXPECT_TRUE(vm->isSpriteRunning(3, 2));
	EXPECT_FALSE(vm->isSpriteRunning(1, 2));
	EXPECT_EQ(-1, vm->_variableArray[85]);
	// No speech number: the speaker stops and the text is shown.
	vm->startSubroutine(vm->getSubroutineByID(301));
	EXPECT_FALSE(vm->isSpriteRunning(3, 2));
	EXPECT_TRUE(vm->isSpriteRunning(1, 2));
	EXPECT_NE(-1, vm->_variableArray[85]);
}

} // End of anonymous namespace
