// Sword1 menus: the bars' fades, holding and looking at objects, choosers and their subjects.
#include "world.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

using namespace Sword1Data;

namespace {

using Sword1::Menu;

// Sets up a world where single screen pixels are enough to judge the menus: each icon added here
// is one solid colour per frame, and objects 1 and 2 are already carried. Tests open a bar, call
// refresh nine times to bring it fully up, then read pixels, states and script variables. The
// mouse hands a button on one engine call after it came in, so a test that clicks makes a further
// engine call before it asks the menu.
struct MenuWorld {
	MenuWorld() : game(standardGame()) {
		game.res.add(0x04030002, frameResource({solidFrame(30, 30, 71), solidFrame(30, 30, 72)})); // object 1
		game.res.add(0x04030003, frameResource({solidFrame(30, 30, 81), solidFrame(30, 30, 82)})); // object 2
		game.res.add(0x04040006, frameResource({solidFrame(30, 30, 91), solidFrame(30, 30, 92)})); // subject 257
		game.res.add(0x0404000E, frameResource({solidFrame(30, 30, 93), solidFrame(30, 30, 94)})); // subject 258
		game.res.add(0x04020000, pointerResource(1, 6, 6, 0, 0, 50));                              // luggage of 1
		world.reset(new Sword1Test::World(game));
		menu = world->menu.get();
		// Object n has its pocket variable at POCKET_1 + n - 1, so these two lines carry objects 1
		// and 2.
		world->var(Sword1::POCKET_1) = 1;
		world->var(Sword1::POCKET_1 + 1) = 1;
	}
	// One frame of input delivered to the menu (a frame late, as the mouse passes it on).
	void press(uint16_t x, uint16_t y, uint16_t buttons) {
		world->mouse->engine(x, y, buttons);
		world->mouse->engine(x, y, 0);
	}
	byte screenAt(int x, int y) { return world->system.screen[640 * y + x]; }
	// Declared before world, so it is built first and destroyed last.
	GameFolder game;
	std::unique_ptr<Sword1Test::World> world;
	Menu *menu;
};

TEST(Sword1MenuTest, TheObjectBarFadesInOverNineFrames) {
	MenuWorld w;
	// Every picture of the bar on the way, in and out.
	TestSupport::Fnv1a bar;
	auto shown = [&] { bar.add(w.world->system.screen.data(), 640 * 40); };
	w.menu->openObjectBar();
	EXPECT_EQ(w.menu->objectCount(), 2u);
	// The state is read before each refresh: it is still opening ahead of the ninth call and open
	// only after it.
	for (int frame = 0; frame < 9; frame++) {
		EXPECT_EQ(w.menu->objectBarState(), Sword1::kMenuOpening) << frame;
		w.menu->refresh(Sword1::kMenuTop);
		shown();
		if (frame == 0) {
			EXPECT_EQ(w.screenAt(5, 5), 0) << "level 0 is all black";
		}
	}
	EXPECT_EQ(w.menu->objectBarState(), Sword1::kMenuOpen);
	// Places in the bar are 40 pixels wide, so x 5, 45 and 85 fall in the first, second and third.
	EXPECT_EQ(w.screenAt(5, 6), 72) << "object 1, selected: its second frame";
	EXPECT_EQ(w.screenAt(45, 6), 82);
	EXPECT_EQ(w.screenAt(85, 6), 199) << "an empty position is the bare box";
	w.menu->closeObjectBar();
	for (int frame = 0; frame < 9; frame++) {
		w.menu->refresh(Sword1::kMenuTop);
		shown();
	}
	EXPECT_EQ(w.menu->objectBarState(), Sword1::kMenuClosed);
	// The hash runs over 18 pictures of 640 x 40 bytes, nine fading in and nine fading out, so
	// their order counts as well as their pixels. A wanted change to the fade or the icons needs
	// the new value, which a failure prints.
	EXPECT_EQ(bar.value, 0xd909f81a4cf54edbull) << std::hex << "bar 0x" << bar.value;
}

TEST(Sword1MenuTest, ClicksHoldLookAndCombine) {
	MenuWorld w;
	w.menu->openObjectBar();
	for (int frame = 0; frame < 9; frame++)
		w.menu->refresh(Sword1::kMenuTop);
	struct Step {
		uint16_t x, buttons;
		int32_t held, second, look;
	};
	// The steps build on each other and cannot be reordered. Dropping object 1 leaves the second
	// object at 2, and the right press then makes object 2 the held one without clearing it.
	const Step steps[] = {
		{10, Sword1::kBsLeftDown, 1, 0, 0},  // hold object 1, its luggage on the pointer
		{50, Sword1::kBsLeftDown, 1, 2, 0},  // another object while one is held: the second
		{10, Sword1::kBsLeftDown, 0, 2, 0},  // the held one again: dropped
		{50, Sword1::kBsRightDown, 2, 2, 1}, // a right press looks at it
	};
	for (const Step &s : steps) {
		w.world->mouse->engine(s.x, 10, s.buttons);
		w.world->mouse->engine(s.x, 10, 0);
		w.menu->checkObjectBar();
		EXPECT_EQ(w.world->var(Sword1::HELD_OBJECT), s.held) << s.x;
		EXPECT_EQ(w.world->var(Sword1::SECOND_OBJECT), s.second) << s.x;
		EXPECT_EQ(w.world->var(Sword1::MENU_LOOK), s.look) << s.x;
	}
	EXPECT_EQ(w.world->var(Sword1::OBJECT_TEXT), 2) << "object 2's text";
}

TEST(Sword1MenuTest, AChooserEndsOnAReleaseOverASubject) {
	MenuWorld w;
	w.menu->addSubject(257);
	w.menu->addSubject(258);
	Sword1::Object *talker = w.world->object(Sword1::kPlayerId);
	w.menu->openChooser(talker);
	// Opening the chooser changes the talker's logic, and the release further down changes it back
	// to running its script.
	EXPECT_EQ(talker->get(Sword1::kObjLogic), Sword1::kLogicChoose);
	for (int frame = 0; frame < 9; frame++)
		w.menu->refresh(Sword1::kMenuBot);
	ASSERT_EQ(w.menu->subjectBarState(), Sword1::kMenuOpen);
	EXPECT_EQ(w.screenAt(5, 446), 92);
	// After these two calls the menu has been given only the press, as the release is still one
	// call behind. The call with no buttons below brings the release.
	w.world->mouse->engine(10, 450, Sword1::kBsLeftDown);
	w.world->mouse->engine(10, 450, Sword1::kBsLeftUp);
	EXPECT_FALSE(w.menu->chooserLogic(talker)) << "the press holds the subject";
	EXPECT_EQ(w.world->var(Sword1::HELD_OBJECT), 257);
	w.world->mouse->engine(10, 450, 0);
	EXPECT_TRUE(w.menu->chooserLogic(talker)) << "the release chooses it";
	EXPECT_EQ(talker->get(Sword1::kObjLogic), Sword1::kLogicScript);
	w.menu->closeChooser();
	EXPECT_EQ(w.world->var(Sword1::HELD_OBJECT), 0);
	// Closing only starts the fade; the bar would need more refreshes to reach closed.
	EXPECT_EQ(w.menu->subjectBarState(), Sword1::kMenuClosing);
}

TEST(Sword1MenuTest, SubjectsAndNumbersStayInsideTheirTables) {
	MenuWorld w;
	testing::internal::CaptureStderr();
	// The same subject is added each time, and repeats are not merged: sixteen take a place and
	// the seventeenth is refused with a warning.
	for (uint32_t s = 0; s < 17; s++)
		w.menu->addSubject(257);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("no room for subject 257 after 16"), std::string::npos);
	EXPECT_EQ(w.world->var(Sword1::SUBJECT_COUNT), 16);
	// A script that sets the count itself gets at most the 16 icons.
	w.world->var(Sword1::SUBJECT_COUNT) = 500;
	// Nothing is expected of these frames beyond getting through both fades with a count of 500.
	w.menu->openChooser(w.world->object(Sword1::kPlayerId));
	for (int frame = 0; frame < 9; frame++)
		w.menu->refresh(Sword1::kMenuBot);
	w.menu->closeChooser();
	for (int frame = 0; frame < 9; frame++)
		w.menu->refresh(Sword1::kMenuBot);
	// Numbers outside a table give 0 instead of a resource id.
	EXPECT_EQ(Menu::subjectIcon(255), 0u);
	EXPECT_EQ(Menu::subjectIcon(376), 0u);
	EXPECT_EQ(Menu::subjectIcon(257), 0x04040006u);
	EXPECT_EQ(Menu::objectLuggage(53), 0u);
	EXPECT_EQ(Menu::objectIcon(43), 0x04030011u);
	EXPECT_EQ(Menu::objectLuggage(44), 0x0402002Au);
}

} // End of anonymous namespace
