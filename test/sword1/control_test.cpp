// Sword1 control panel and save games: the panels' buttons and keys, confirmation, volume knobs,
// key repeat, the slot list, saving and restoring, damaged and failed files, the CD request.
#include "engine_fixture.h"

#include "support/memory_saves.h"
#include "sword1/control.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace Sword1Data;

namespace {

using Sword1::Control;
using Sword1::SwordEngine;

// The panel on a platform of its own that hands it one frame of input at a time.
struct PanelWorld {
	// Both lambdas hold this, so the object must stay where it was built; its unique_ptr members
	// already rule out a copy. The language is set before Control is made, so it is in place from
	// Control's first step.
	explicit PanelWorld(uint8_t language = 0) {
		world.reset(new Sword1Test::World(standardGame()));
		SwordEngine::_systemVars.language = language;
		world->objMan->megaEntering(1);
		panel.initSize(640, 480, 1);
		panel.onFrame = [this](int) { feed(); };
		Sword1::messageBoxHook = [this](const char *text) { boxes.push_back(text); };
		control.reset(new Control(&saves, world->resMan.get(), world->objMan.get(), &panel, world->mouse.get(),
		                          world->sound.get(), world->music.get()));
	}
	// Control is given plain pointers to the saves, the panel and parts of the world. Dropping it
	// in the destructor body means that all the members still exist while it goes, also frames,
	// screens and boxes, which the hooks use and which would otherwise be destroyed before it.
	~PanelWorld() { control.reset(); }

	// Called after each screen update. The picture is stored before the next input is queued, so
	// screens[n] shows the panel as it was before it saw the input pushed in the same call; the
	// effect of a press is found in a later picture.
	void feed() {
		screens.push_back(panel.screen);
		// Events still waiting hold the next frame back. Without this a press and its release,
		// queued as two frames, could reach the panel together and the held state would not be
		// drawn.
		if (!panel.events.empty())
			return;
		if (frames.empty()) {
			// Nothing more to do: the player walks away, so no test waits for ever.
			if (++idle == 200) {
				// The count is compared for equality, so one quit event is sent, on the 200th call
				// that finds nothing left to feed.
				OSystem::Event quit;
				quit.type = OSystem::kEventQuit;
				panel.pushEvent(quit);
			}
			return;
		}
		for (const OSystem::Event &e : frames.front())
			panel.pushEvent(e);
		frames.pop_front();
	}
	static OSystem::Event mouse(int type, int x, int y) {
		OSystem::Event e;
		e.type = type;
		e.mouse.x = (int16)x;
		e.mouse.y = (int16)y;
		return e;
	}
	// The code goes into both keycode and ascii, so the same helper serves control keys such as 13
	// and 27 and letters typed into a name.
	static OSystem::Event key(int type, int code) {
		OSystem::Event e;
		e.type = type;
		e.kbd.keycode = code;
		e.kbd.ascii = (uint16)code;
		return e;
	}
	// Press and release travel in one frame, with no picture between them. Where the held state
	// matters, press() and release() are used with a wait() between.
	PanelWorld &click(int x, int y) {
		frames.push_back({mouse(OSystem::kEventLButtonDown, x, y), mouse(OSystem::kEventLButtonUp, x, y)});
		return *this;
	}
	PanelWorld &press(int x, int y) {
		frames.push_back({mouse(OSystem::kEventLButtonDown, x, y)});
		return *this;
	}
	PanelWorld &release(int x, int y) {
		frames.push_back({mouse(OSystem::kEventLButtonUp, x, y)});
		return *this;
	}
	// Down and up take a frame each, so a word of three letters needs six updates. The key up ends
	// each letter before the next begins, which keeps key repeat out of typed text.
	PanelWorld &type(int code) {
		frames.push_back({key(OSystem::kEventKeyDown, code)});
		frames.push_back({key(OSystem::kEventKeyUp, code)});
		return *this;
	}
	// An empty frame queues nothing but still uses up one update, so the panel runs n frames
	// without input.
	PanelWorld &wait(int n) {
		for (int i = 0; i < n; i++)
			frames.push_back({});
		return *this;
	}
	PanelWorld &typeText(const std::string &text) {
		// The cast keeps a character above 127 from becoming a negative key code where char is
		// signed.
		for (char c : text)
			type((uint8_t)c);
		return *this;
	}
	// Runs the panel; quitting by the idle rule counts as not closed.
	uint8_t run() {
		const uint8_t result = control->showPanel();
		closedByItself = idle < 200;
		return result;
	}
	int32_t &var(int v) { return Sword1::Logic::_scriptVars[v]; }

	std::unique_ptr<Sword1Test::World> world;
	Sword1Test::FrameSystem panel;
	TestSupport::MemorySaves saves;
	std::unique_ptr<Control> control;
	std::deque<std::vector<OSystem::Event>> frames;
	std::vector<std::vector<byte>> screens;
	std::vector<std::string> boxes;
	int idle = 0;
	bool closedByItself = false;
};

// Button positions (their top left corners).
const int kSaveX = 145, kSaveY = 228, kRestoreY = 264, kRestartY = 300, kQuitY = 336;
// Volume, Subtitles and Done share the column kVolumeX. Volume lies in the row of Save, so a click
// on it combines kVolumeX with kSaveY.
const int kVolumeX = 475, kSubtitlesY = 264, kDoneY = 372;
const int kOkX = 125, kOkY = 378, kSlotX = 114;

// Gives a click position in row k of the visible list, not in slot k: row 0 is at 77 and row 7 at
// 329. The 5 pixels that callers add to button corners are already in it.
int slotY(int k) {
	return 72 + 36 * k + 5;
}

TEST(Sword1ControlTest, KeysAndButtonsOfTheMainPanel) {
	struct Case {
		const char *what;
		std::function<void(PanelWorld &)> input;
		// Mode 0 is the panel during play, 1 the one after a death and 3 the one at start-up. A
		// result of 2 means restart; quitting also returns 0 and is told apart by quitRequested
		// alone.
		uint8_t panelMode, result;
		bool quit;
	};
	// The points (265, 240) and (265, 300) are the two answers of the confirmation: the first
	// carries out the restart or quit, the second goes back to the panel. After going back the
	// panel is still open, so those cases end with an Enter (13) to close it.
	const Case cases[] = {
		{"Enter closes", [](PanelWorld &p) { p.type(13); }, 0, 0, false},
		{"Esc asks, Esc keeps", [](PanelWorld &p) { p.type(27).wait(2).type(27).wait(2).type(13); }, 0, 0, false},
		{"Esc asks, Enter quits", [](PanelWorld &p) { p.type(27).wait(2).type(13); }, 0, 0, true},
		{"Done", [](PanelWorld &p) { p.click(kVolumeX + 5, kDoneY + 5); }, 0, 0, false},
		{"restart asks first", [](PanelWorld &p) { p.click(kSaveX + 5, kRestartY + 5).wait(2).click(265, 240); }, 0, 2,
		 false},
		{"restart cancelled", [](PanelWorld &p) { p.click(kSaveX + 5, kRestartY + 5).wait(2).click(265, 300).wait(2).type(13); },
		 0, 0, false},
		{"death: restart at once", [](PanelWorld &p) { p.click(255, 305); }, 1, 2, false},
		{"death: Enter restarts", [](PanelWorld &p) { p.type(13); }, 1, 2, false},
		{"start-up: Esc quits after asking", [](PanelWorld &p) { p.type(27).wait(2).click(265, 240); }, 3, 0, true},
	};
	for (const Case &c : cases) {
		PanelWorld p;
		SwordEngine::_systemVars.panelMode = c.panelMode;
		c.input(p);
		EXPECT_EQ(p.run(), c.result) << c.what;
		EXPECT_TRUE(p.closedByItself) << c.what;
		EXPECT_EQ(SwordEngine::_systemVars.quitRequested != 0, c.quit) << c.what;
		// The state is static and outlives the PanelWorld, so a quit left set would carry over
		// into the next case.
		SwordEngine::_systemVars.quitRequested = 0;
	}
}

TEST(Sword1ControlTest, ButtonsActOnAReleaseOverThemOnly) {
	PanelWorld p;
	SwordEngine::_systemVars.subtitlesOn = 0;
	// A picture is one byte per pixel in rows of 640, so the byte of (x, y) is at 640 * y + x.
	auto at = [&p](size_t frame, int x, int y) { return p.screens[frame][640 * y + x]; };
	p.press(kSaveX + 5, kSaveY + 5).wait(1).release(10, 10).wait(1);
	// An odd number of clicks is needed: from 0 the setting goes 1, 0, 1, while two clicks would
	// end where they began and prove nothing.
	p.click(kVolumeX + 5, kSubtitlesY + 5).wait(1).click(kVolumeX + 5, kSubtitlesY + 5).wait(1).click(kVolumeX + 5, kSubtitlesY + 5);
	p.wait(1).type(13);
	EXPECT_EQ(p.run(), 0);
	EXPECT_EQ(SwordEngine::_systemVars.subtitlesOn, 1) << "toggled three times";
	// The pressed Save button showed its second frame, and its first again after the release
	// elsewhere; the panel stayed open.
	bool pressedShown = false, restored = false;
	// The order counts: value 30, the unpressed button, is accepted only after 31 has been seen.
	// Otherwise the pictures from before the press would already pass as the restored button.
	for (size_t f = 0; f < p.screens.size(); f++) {
		if (at(f, kSaveX + 95, kSaveY + 25) == 31)
			pressedShown = true;
		else if (pressedShown && at(f, kSaveX + 95, kSaveY + 25) == 30)
			restored = true;
	}
	EXPECT_TRUE(pressedShown);
	EXPECT_TRUE(restored);
	EXPECT_TRUE(p.closedByItself);
}

TEST(Sword1ControlTest, VolumeKnobsTurnWithinTheirRing) {
	PanelWorld p;
	p.world->music->setVolume(192, 192);
	p.world->sound->speechVolLeft = p.world->sound->speechVolRight = 100;
	// The knob centres come out at (186, 183) for music and (321, 183) for speech; the presses
	// below are offsets from these.
	const int musicX = 138 + 48, speechX = 273 + 48, knobY = 135 + 48;
	p.click(kVolumeX + 5, kSaveY + 5).wait(1);
	// Up, 20 pixels from the centre: both sides rise 8 a frame while held.
	p.press(musicX, knobY - 20).wait(4).release(musicX, knobY - 20).wait(1);
	// Outside the ring nothing turns.
	p.press(musicX, knobY - 46).wait(3).release(musicX, knobY - 46).wait(1);
	// Down-left on speech lowers its left side only, to 0 at the least.
	p.press(speechX - 20, knobY + 20).wait(20).release(speechX - 20, knobY + 20).wait(1);
	// The click leaves the volume panel for the main one, which Enter then closes.
	p.click(478 + 5, 378 + 5).wait(1).type(13);
	EXPECT_EQ(p.run(), 0);
	EXPECT_TRUE(p.closedByItself);
	uint8_t l = 0, r = 0;
	p.world->music->giveVolume(&l, &r);
	// Five steps of 8 make 232: the frame that brings the press and the four waited ones, until
	// the release arrives.
	EXPECT_EQ(l, 192 + 8 * 5);
	EXPECT_EQ(r, 192 + 8 * 5);
	// Steps of 8 bring 100 to 4 after twelve frames and would pass 0 on the thirteenth. The knob
	// is held for 21, so the value has to rest on its floor.
	EXPECT_EQ(p.world->sound->speechVolLeft, 0);
	EXPECT_EQ(p.world->sound->speechVolRight, 100);
	// The music lights showed volume 232: frame (232 + 15) / 16 = 15.
	bool lit = false;
	// The light is looked for at (163, 256) in all the pictures, because the volume passes through
	// lower levels first and the last pictures show the main panel again.
	for (const auto &s : p.screens)
		lit |= s[640 * (251 + 5) + 138 + 20 + 5] == 80 + 15;
	EXPECT_TRUE(lit);
}

TEST(Sword1ControlTest, VolumesStopAtTheirLimits) {
	PanelWorld p;
	// Both sides need 32 steps of 8 to reach their ends and the knob is held for 41 frames. Step
	// 32 would take the left from 2 to -6 and the right from 253 to 261; in a uint8_t without a
	// limit these would wrap to 250 and 5.
	p.world->music->setVolume(250, 5);
	const int musicX = 138 + 48, knobY = 135 + 48;
	p.click(kVolumeX + 5, kSaveY + 5).wait(1);
	// Right: the right side rises, the left falls.
	p.press(musicX + 20, knobY).wait(40).release(musicX + 20, knobY).wait(1).type(13).wait(1).type(13);
	p.run();
	uint8_t l = 0, r = 0;
	p.world->music->giveVolume(&l, &r);
	EXPECT_EQ(l, 0);
	EXPECT_EQ(r, 255);
}

TEST(Sword1ControlTest, AHeldKeyRepeatsAfter400MsThenEvery100) {
	PanelWorld p;
	p.click(kSaveX + 5, kSaveY + 5).wait(1).click(kSlotX + 5, slotY(0)).wait(1);
	// Only the key down is queued here; the key up follows 18 empty frames later, and the frames
	// between are where the repeats must come from.
	p.frames.push_back({PanelWorld::key(OSystem::kEventKeyDown, 'a')});
	std::vector<size_t> lengths;
	// 18 frames of holding it, then it is let go.
	for (int i = 0; i < 18; i++)
		p.frames.push_back({});
	p.frames.push_back({PanelWorld::key(OSystem::kEventKeyUp, 'a')});
	p.wait(6);
	// Replaces the fixture's hook, so it has to call feed() itself or no input would arrive. The
	// length is noted once per update, which makes an index into lengths a frame number.
	p.panel.onFrame = [&](int) {
		p.feed();
		lengths.push_back(strlen(p.control->slotName(0)));
	};
	p.frames.push_back({PanelWorld::key(OSystem::kEventKeyDown, 27)});
	p.wait(2).type(13);
	p.run();
	// The queued input alone is 35 frames, so a shorter list means that the panel closed early and
	// the indices below would mean nothing.
	ASSERT_GT(lengths.size(), 30u);
	// Find the frame the first 'a' showed: four frames later (some 330 ms) no second yet.
	size_t first = 0;
	while (first < lengths.size() && lengths[first] == 0)
		first++;
	ASSERT_LT(first + 4, lengths.size());
	EXPECT_EQ(lengths[first + 3], 1u);
	// The longest length counts the first letter and its repeats. It is checked as a range because
	// repeats fall due by the clock but show up frame by frame.
	const size_t held = *std::max_element(lengths.begin(), lengths.end());
	EXPECT_GE(held, 5u);
	EXPECT_LE(held, 10u);
	EXPECT_EQ(lengths.back(), held) << "no repeats once let go";
}

// The slot list of "SAVEGAME.INF": names of slots 0-3.
std::string fourNames() {
	// Names are separated by a line feed and the last is followed by the end byte 0xFF. The
	// position of a name is its slot number, so an empty slot in the middle still needs its line
	// feed.
	return std::string("first\nsecond\nthird\nfourth\xFF");
}

TEST(Sword1ControlTest, SavingIntoSlotTenWritesTheGameAndTheNames) {
	PanelWorld p;
	p.saves.files["SAVEGAME.INF"] = fourNames();
	p.var(600) = 1234;
	Sword1::Object *player = p.world->object(Sword1::kPlayerId);
	player->set(Sword1::kObjXcoord, 321);
	player->set(Sword1::kObjDir, 6);
	player->set(Sword1::kObjPlace, 0x10000);
	p.click(kSaveX + 5, kSaveY + 5).wait(1);
	// Each click scrolls the list down by one slot. After three the top row is slot 3, so row 7
	// below is slot 3 + 7 = 10.
	for (int i = 0; i < 3; i++)
		p.click(516 + 5, 329 + 5).wait(1);
	p.click(kSlotX + 5, slotY(7)).wait(1).typeText("Ten").wait(1).click(kOkX + 5, kOkY + 5);
	EXPECT_EQ(p.run(), 0);
	EXPECT_TRUE(p.closedByItself) << "the panel closes once saved";
	// Slots 4 to 9 have no name, which gives seven line feeds in a row between "fourth" and "Ten".
	EXPECT_EQ(p.saves.files["SAVEGAME.INF"], std::string("first\nsecond\nthird\nfourth\n\n\n\n\n\n\nTen\xFF"));
	const std::string game = p.saves.files["SAVEGAME.010"];
	// The file is three blocks: 150 live counts of 2 bytes (300), the script variables of 4 bytes
	// each up to 5016, and the player's record of 340 bytes. The offsets below follow from this.
	ASSERT_EQ(game.size(), 5356u);
	auto word = [&game](size_t at) { return get32(Bytes(game.begin(), game.end()), at); };
	EXPECT_EQ(word(300 + 4 * 600), 1234u);
	EXPECT_EQ(word(300 + 4 * Sword1::START_X), 321u) << "the start position comes from the player";
	EXPECT_EQ(word(300 + 4 * Sword1::START_DIR), 6u);
	EXPECT_EQ(word(300 + 4 * Sword1::START_PLACE), 0x10000u);
	EXPECT_EQ(word(5016 + 4 * Sword1::kObjXcoord), 321u);
	EXPECT_EQ((uint8_t)game[2 * 1], 1) << "section 1 is live";
}

TEST(Sword1ControlTest, RestoringBringsTheGameBack) {
	PanelWorld p;
	p.saves.files["SAVEGAME.INF"] = fourNames();
	p.var(600) = 77;
	p.world->object(Sword1::kPlayerId)->set(Sword1::kObjXcoord, 400);
	p.control->readSlotNames();
	// 15 is the button of the first visible row, so 15 + 2 picks slot 2 while the list is not
	// scrolled. The second argument is true for saving and false for restoring.
	p.control->selectSlot(15 + 2, true);
	ASSERT_TRUE(p.control->saveSelectedSlot());
	// What was saved is now changed, a live section included, so that the checks at the end can
	// pass only if the restore really wrote the values back.
	p.var(600) = 5;
	p.world->object(Sword1::kPlayerId)->set(Sword1::kObjXcoord, 900);
	p.world->objMan->megaEntering(2);

	p.click(kSaveX + 5, kRestoreY + 5).wait(1).click(kSlotX + 5, slotY(2)).wait(1).click(kOkX + 5, kOkY + 5);
	ASSERT_EQ(p.run(), Sword1::kControlRestore);
	EXPECT_TRUE(p.control->restorePending());
	EXPECT_EQ(p.var(600), 5) << "nothing changes before the main loop applies it";
	// Restoring has two halves: the panel reads and checks the file and keeps it pending, and this
	// call copies it into the variables, the live counts and the player.
	p.control->applyRestore();
	EXPECT_FALSE(p.control->restorePending());
	EXPECT_EQ(p.var(600), 77);
	EXPECT_EQ(p.world->object(Sword1::kPlayerId)->get(Sword1::kObjXcoord), 400);
	EXPECT_EQ(p.var(Sword1::START_X), 400);
	EXPECT_FALSE(p.world->objMan->sectionAlive(2)) << "the live counts came back";
	EXPECT_TRUE(p.world->objMan->sectionAlive(1));
	EXPECT_EQ(SwordEngine::_systemVars.justRestored, 1u);
}

TEST(Sword1ControlTest, TheSlotListChoosesEditsAndScrolls) {
	PanelWorld p;
	// No names file: nothing to restore, any slot to save.
	p.control->readSlotNames();
	EXPECT_EQ(p.control->saveFiles(), 0);
	p.control->selectSlot(15 + 2, false);
	// 255 stands for no selection. Without a names file there are no slots to restore, so the
	// restore list refuses the click that the save list accepts below.
	EXPECT_EQ(p.control->selectedSlot(), 255);
	EXPECT_FALSE(p.control->loadSelectedSlot());
	p.control->selectSlot(15 + 2, true);
	EXPECT_EQ(p.control->selectedSlot(), 2);
	// Selecting slot 2 for saving stretches the list to reach it, so the count becomes 2 + 1 = 3
	// although no name has been typed.
	EXPECT_EQ(p.control->saveFiles(), 3);
	EXPECT_FALSE(p.control->saveSelectedSlot()) << "an empty name saves nothing";
	EXPECT_TRUE(p.saves.files.empty());

	// 31 characters and no more; Backspace on an empty name does nothing.
	for (int i = 0; i < 40; i++)
		p.control->editSlotName('x');
	EXPECT_EQ(strlen(p.control->slotName(2)), 31u);
	for (int i = 0; i < 40; i++)
		p.control->editSlotName(8);
	EXPECT_EQ(strlen(p.control->slotName(2)), 0u);
	// The list holds char values; the conversion to uint8_t turns \xE9 into 233 even where char is
	// signed.
	for (uint8_t c : {'A', '\xE9', '?', '#', '\t', '9'})
		p.control->editSlotName(c);
	// '#' and the tab are dropped. In such a literal the character after \xE9 must not be a hex
	// digit, or the compiler takes it into the escape.
	EXPECT_STREQ(p.control->slotName(2), "A\xE9?9") << "only the name characters";

	// Another slot gives the edited one its old name back; scrolling drops the selection but
	// keeps the edited text.
	p.control->selectSlot(15 + 1, true);
	EXPECT_STREQ(p.control->slotName(2), "");
	p.control->editSlotName('q');
	p.control->scrollSlots(13, true);
	EXPECT_EQ(p.control->selectedSlot(), 255);
	EXPECT_EQ(p.control->scrollPos(), 1);
	EXPECT_STREQ(p.control->slotName(1), "q");
	struct Scroll {
		uint8_t button;
		int from, to;
	};
	// Buttons 11 and 14 move by a page of 8 up and down, 12 and 13 by one. The top row stays
	// within 0 to 56, which is 64 slots less one page: from 50 a page down gives 56 and not 58,
	// and from 5 a page up gives 0.
	for (const Scroll s : {Scroll{14, 0, 8}, Scroll{14, 50, 56}, Scroll{11, 5, 0}, Scroll{11, 20, 12}, Scroll{12, 0, 0},
	                       Scroll{13, 56, 56}}) {
		// At most one of the two loops runs; it walks in single steps to the starting row, so the
		// cases do not depend on where the one before ended.
		while (p.control->scrollPos() > s.from)
			p.control->scrollSlots(12, true);
		while (p.control->scrollPos() < s.from)
			p.control->scrollSlots(13, true);
		p.control->scrollSlots(s.button, true);
		EXPECT_EQ(p.control->scrollPos(), s.to) << (int)s.button << " from " << s.from;
	}
}

TEST(Sword1ControlTest, FailedWritesAreReportedAndChangeNothing) {
	struct Case {
		bool failCreate, failFinalize;
		const char *message;
	};
	const Case cases[] = {
		{true, false, "Unable to create file 'SAVEGAME.001' in directory '/saves'"},
		{false, true, "Couldn't write to file 'SAVEGAME.001' in directory '/saves'. Device full?"},
	};
	for (const Case &c : cases) {
		PanelWorld p;
		p.saves.files["SAVEGAME.INF"] = fourNames();
		p.saves.files["SAVEGAME.001"] = "old";
		p.saves.failCreate = c.failCreate;
		p.saves.failFinalize = c.failFinalize;
		// Through the panel: OK leaves it open.
		p.click(kSaveX + 5, kSaveY + 5).wait(1).click(kSlotX + 5, slotY(1)).wait(1).type('z').wait(1).click(kOkX + 5, kOkY + 5);
		// A failed save leaves the list open, so the input has to leave it with a click and then
		// close the main panel with Enter.
		p.wait(3).click(462 + 5, 378 + 5).wait(1).type(13);
		EXPECT_EQ(p.run(), 0);
		EXPECT_TRUE(p.closedByItself);
		ASSERT_EQ(p.boxes.size(), 1u) << c.message;
		EXPECT_EQ(p.boxes[0], c.message);
		// The old game survives even when the failure comes at the end of writing, so new contents
		// must not replace the file before they are complete.
		EXPECT_EQ(p.saves.files["SAVEGAME.001"], "old");
		EXPECT_EQ(p.saves.files["SAVEGAME.INF"], fourNames()) << "the names are written after the game only";
	}
	PanelWorld p;
	p.control->readSlotNames();
	p.control->selectSlot(15, true);
	p.control->editSlotName('n');
	p.saves.failFinalize = false;
	p.saves.failCreate = false;
	ASSERT_TRUE(p.control->saveSelectedSlot());
	p.saves.failCreate = true;
	// With either failure switched on, the panel stops at the game file and does not get to the
	// names. Calling the writer directly is what reaches its own two messages.
	p.control->writeSlotNames();
	EXPECT_EQ(p.boxes.back(), "Can't create SAVEGAME.INF in directory '/saves'");
	p.saves.failCreate = false;
	p.saves.failFinalize = true;
	p.control->writeSlotNames();
	EXPECT_EQ(p.boxes.back(), "Can't write to SAVEGAME.INF in directory '/saves'. Device full?");
}

TEST(Sword1ControlTest, DamagedSavesAreRefusedBeforeAnythingChanges) {
	PanelWorld p;
	// The player's record follows the live counts and the script variables.
	const size_t kPlayer = 300 + 4 * Sword1::kNumScriptVars;
	p.saves.files["SAVEGAME.INF"] = fourNames();
	p.control->readSlotNames();
	p.control->selectSlot(15, true);
	ASSERT_TRUE(p.control->saveSelectedSlot());
	const std::string good = p.saves.files["SAVEGAME.000"];
	// Returns a copy of the good file with the low bytes of value written at one place, lowest
	// first: with(2, 500, 2) puts F4 01 into section 1's count. Everything else stays valid, so a
	// refusal can only come from that one change.
	auto with = [&good](size_t at, uint32_t value, int bytes) {
		std::string s = good;
		for (int k = 0; k < bytes; k++)
			s[at + k] = (char)(value >> (8 * k));
		return s;
	};
	struct Case {
		std::string file;
		const char *message;
	};
	// The first two have the wrong length, by one byte either way, and fail as unreadable. The
	// others have the right length and one bad value in the live counts, the screens or the
	// player's record.
	const Case cases[] = {
		{good.substr(0, 5355), "Can't read from file 'SAVEGAME.000' in directory '/saves'"},
		{good + "x", "Can't read from file 'SAVEGAME.000' in directory '/saves'"},
		{with(2 * 1, 500, 2), "holds no game that can be restored"},
		{with(2 * 0, 1, 2), "holds no game that can be restored"},
		{with(2 * 128, 0, 2), "holds no game that can be restored"},
		{with(300 + 4 * Sword1::PLAYER_SCREEN, 100, 4), "holds no game that can be restored"},
		{with(300 + 4 * Sword1::SHOWN_SCREEN, (uint32_t)-1, 4), "holds no game that can be restored"},
		// The player's record: what the running game takes up at once.
		{with(kPlayer + 4 * Sword1::kObjLogic, 3, 1), "the player runs no logic the game has"},
		{with(kPlayer + 4 * Sword1::kObjTreeLevel, 9, 1), "the player's script level is outside 0-4"},
		{with(kPlayer + 4 * (Sword1::kObjTreeScriptIds + 0) + 2, 0xFF, 1), "a script of the player is not where"},
		{with(kPlayer + 4 * (Sword1::kObjTreePcs + 0), 0xFFF0, 2), "a script of the player is not where"},
		{with(kPlayer + 4 * Sword1::kObjResource + 3, 0x7F, 1), "the player's frame is not in its resource"},
		{with(kPlayer + 4 * Sword1::kObjMegaResource + 3, 0x7F, 1), "a resource of the player is not in the game"},
	};
	// All cases use the same world. Each must fail with one message and nothing pending, so there
	// is nothing that applyRestore could take over.
	for (const Case &c : cases) {
		p.saves.files["SAVEGAME.000"] = c.file;
		p.boxes.clear();
		p.control->selectSlot(15, false);
		EXPECT_FALSE(p.control->loadSelectedSlot());
		EXPECT_FALSE(p.control->restorePending());
		ASSERT_EQ(p.boxes.size(), 1u);
		EXPECT_NE(p.boxes[0].find(c.message), std::string::npos) << p.boxes[0];
	}
	p.saves.files.erase("SAVEGAME.000");
	p.boxes.clear();
	EXPECT_FALSE(p.control->loadSelectedSlot());
	EXPECT_EQ(p.boxes.at(0), "Can't open file 'SAVEGAME.000' in directory '/saves'");

	// Such a player is one the running game stops on.
	Sword1::Object *player = p.world->object(Sword1::kPlayerId);
	player->set(Sword1::kObjStatus, player->get(Sword1::kObjStatus) | Sword1::kStatusLogic);
	// A death test runs its statement in a child process, so the player changed there is unchanged
	// here and the second block starts from the same record. The values are those of the refused
	// saves above, logic 3 and position 0xFFF0.
	EXPECT_DEATH({ player->set(Sword1::kObjLogic, 3); p.world->logic->engine(); }, "logic == 3");
	EXPECT_DEATH(
	    {
		    player->set(Sword1::kObjLogic, Sword1::kLogicScript);
		    player->set(Sword1::kObjTreePcs, 0xFFF0);
		    p.world->logic->engine();
	    },
	    "Script number out of bounds");
}

TEST(Sword1ControlTest, TheNamesFileIsReadWithinItsLimits) {
	PanelWorld p;
	std::string names;
	for (int i = 0; i < 70; i++)
		names += std::string(40, (char)('a' + i % 26)) + "\n";
	p.saves.files["SAVEGAME.INF"] = names;
	p.control->readSlotNames();
	EXPECT_EQ(p.control->saveFiles(), 64);
	// Slot 63 is the last one kept of the 70; its letter is 'l', as 63 % 26 = 11. The 40 letters
	// are cut to 31, and the rest of a long line must not spill into the next name.
	EXPECT_EQ(std::string(p.control->slotName(63)), std::string(31, (char)('a' + 63 % 26)));
	// Without its end byte the last name still counts; an empty file has none.
	p.saves.files["SAVEGAME.INF"] = "one\ntwo";
	p.control->readSlotNames();
	EXPECT_EQ(p.control->saveFiles(), 2);
	EXPECT_STREQ(p.control->slotName(1), "two");
	p.saves.files["SAVEGAME.INF"] = "";
	p.control->readSlotNames();
	EXPECT_EQ(p.control->saveFiles(), 0);
	// The answer goes by the names file being there, not by what it holds: the empty file counts,
	// and it takes removing the file to get false.
	EXPECT_TRUE(p.control->haveSavedGames());
	p.saves.files.clear();
	EXPECT_FALSE(p.control->haveSavedGames());
}

TEST(Sword1ControlTest, TheCdRequestWaitsForTheRightDisc) {
	PanelWorld p;
	SwordEngine::_systemVars.currentCd = 2;
	bool wrongShown = false;
	int frame = 0;
	// This takes the place of the fixture's hook, so the queued frames and the idle rule are out
	// of play. If the request did not accept the disc, the loop would not end.
	p.panel.onFrame = [&](int) {
		frame++;
		// "INCORRECT CD" is one line in the middle, the request two.
		if (p.panel.screen[640 * 235 + 320] == 240 && p.panel.screen[640 * 222 + 320] != 240)
			wrongShown = true;
		// The key at frame 3 comes before the disc file exists and must bring up the wrong disc
		// message. The file appears at frame 10, so the key at frame 12 is the first that can
		// succeed.
		if (frame == 3 || frame == 12)
			p.panel.pushKey(32, 32);
		if (frame == 10)
			writeFile(p.world->dir.file("cd2.id"), Bytes(1, 2));
	};
	p.control->requestCd();
	EXPECT_TRUE(wrongShown);
	EXPECT_GE(frame, 12) << "it waited for the right disc";
	EXPECT_EQ(SwordEngine::_systemVars.quitRequested, 0);
	// Quitting ends it too.
	std::remove(p.world->dir.file("cd2.id").c_str());
	p.panel.onFrame = [&](int) {
		OSystem::Event quit;
		quit.type = OSystem::kEventQuit;
		p.panel.pushEvent(quit);
	};
	p.control->requestCd();
	EXPECT_EQ(SwordEngine::_systemVars.quitRequested, 1);
	SwordEngine::_systemVars.quitRequested = 0;
}

TEST(Sword1ControlTest, CzechUsesItsOwnFonts) {
	for (uint8_t language : {0, 5}) {
		PanelWorld p(language);
		p.type(13);
		p.run();
		bool czech = false, other = false;
		// Each font leaves its own colour value in the picture, 242 for Czech and 240 for the
		// others. All pictures are searched for both, so a screen that mixed the two fonts would
		// fail as well.
		for (const auto &s : p.screens)
			for (byte b : s) {
				czech |= b == 242;
				other |= b == 240;
			}
		EXPECT_EQ(czech, language == 5);
		EXPECT_EQ(other, language != 5);
		SwordEngine::_systemVars.language = 0;
	}
}

} // End of anonymous namespace
