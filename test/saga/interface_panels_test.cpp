// The option panel, its save list and slider, the quit and save boxes and the name editor,
// and a game saved and loaded back through them by clicks and keys.
#include "actor_fixture.h"

#include "common/config-manager.h"
#include "saga/interface.h"

#include <gtest/gtest.h>

#include <string>

using namespace SagaTest;

namespace interface_panels_test {

// Button centres on the screen (the option panel is at 8, 8; the save box at 74, 44).
const Common::Point kSaveButton(8 + 241 + 28, 8 + 98 + 8);
// Each sum is panel corner, offset in the panel and half the button's size; this one gives (200,
// 114).
const Common::Point kLoadButton(8 + 164 + 28, 8 + 98 + 8);
const Common::Point kMusicButton(8 + 113 + 22, 8 + 37 + 8);
const Common::Point kQuitGameButton(8 + 13 + 67, 8 + 79 + 8);
const Common::Point kBoxSave(74 + 11 + 30, 44 + 37 + 8);
// The quit box has its own corner at (64, 54), which puts this button at (215, 79).
const Common::Point kQuitCancel(64 + 121 + 30, 54 + 17 + 8);

class SagaPanelsTest : public SagaActorSceneTest {
protected:
	void SetUp() override {
		enter(ActorScene());
		harness->steps(1);
	}
	// The panels write their settings into the active domain: take them away again.
	void TearDown() override {
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		// Without an active game the settings go to the application domain, so the same choice is
		// made here to find them.
		const Common::String domain =
		    cm.getActiveDomain().isEmpty() ? Common::ConfigManager::kApplicationDomain : cm.getActiveDomain();
		for (const char *key : { "music_volume", "sfx_volume", "talkspeed", "subtitles" })
			if (cm.hasKey(key, domain))
				cm.removeKey(key, domain);
		SagaActorSceneTest::TearDown();
	}
	Saga::Interface *ui() { return vm()->_interface; }
	void move(const Common::Point &p) {
		harness->system.pushMouse(OSystem::kEventMouseMove, p.x, p.y);
		harness->steps(2);
	}
	// Kept apart from release so that a test can move the pointer while the button is held.
	void press(const Common::Point &p) {
		move(p);
		harness->system.pushMouse(OSystem::kEventLButtonDown, p.x, p.y);
		harness->steps(1);
	}
	void release(const Common::Point &p) {
		harness->system.pushMouse(OSystem::kEventLButtonUp, p.x, p.y);
		harness->steps(1);
	}
	void click(const Common::Point &p) {
		press(p);
		release(p);
	}
	void type(const std::string &text) {
		for (char c : text)
			harness->system.pushKey(c, (uint16)c);
		// All keys are queued before the first step, so the steps have to outnumber them: "abc"
		// gets 2 * 3 + 2 = 8.
		for (size_t i = 0; i < 2 * text.size() + 2; i++)
			harness->steps(1);
	}
	// Numbers start at 0 on each call, so a later call writes over the earlier files: 3 saves
	// followed by 20 make 20, not 23.
	void makeSaves(int n) {
		for (int i = 0; i < n; i++)
			vm()->save(vm()->calcSaveFileName((uint)i).c_str(), ("s" + std::to_string(i)).c_str());
	}
};

TEST_F(SagaPanelsTest, TheSliderFitsTheList) {
	struct Case {
		int saves, top;
		// The list has one line more than there are saves, and 8 are shown. Three saves fit, so
		// the thumb fills the track of 75. Twenty make 21 lines: 75 * 8 / 21 = 28. At the last
		// top, 13, the thumb ends at the bottom, so it starts 75 - 28 = 47 below 27.
		int thumbTop, thumbHeight;
	} cases[] = { { 3, 0, 27, 75 }, { 20, 0, 27, 28 }, { 20, 13, 27 + 47, 28 } };
	for (const Case &c : cases) {
		makeSaves(c.saves);
		// The panel is opened after the saves are written and closed at the end of each row, so
		// its list is made for the new number of files.
		ui()->setMode(Saga::kModeOptions);
		for (int i = 0; i < c.top; i++)
			ui()->pointerEvent(Common::Point(100, 100), Saga::kUpdateWheelDown);
		EXPECT_EQ(c.top, ui()->saveListTop()) << c.saves;
		EXPECT_EQ(c.thumbTop, ui()->sliderThumb().top) << c.saves << " " << c.top;
		EXPECT_EQ(c.thumbHeight, ui()->sliderThumb().height()) << c.saves;
		ui()->setMode(Saga::kModeMain);
	}
	// Thirteen is the last top of 21 lines with 8 shown.
	ui()->setMode(Saga::kModeOptions);
	// The top line outlives closing the panel: a list that began at 0 again would be at 1 after
	// this one wheel step.
	ui()->pointerEvent(Common::Point(100, 100), Saga::kUpdateWheelDown);
	EXPECT_EQ(13, ui()->saveListTop());
}

TEST_F(SagaPanelsTest, AButtonActsWhenReleasedOverIt) {
	ui()->setMode(Saga::kModeOptions);
	press(kQuitGameButton);
	move(Common::Point(150, 30));
	release(Common::Point(150, 30));
	EXPECT_EQ(Saga::kModeOptions, ui()->getMode()) << "released elsewhere";
	press(kQuitGameButton);
	// Leaving the button with the mouse held does not cancel the press; where the release happens
	// decides.
	move(Common::Point(150, 30));
	move(kQuitGameButton);
	release(kQuitGameButton);
	EXPECT_EQ(Saga::kModeQuit, ui()->getMode()) << "moved back on before the release";
	click(kQuitCancel);
	EXPECT_EQ(Saga::kModeOptions, ui()->getMode());
	EXPECT_FALSE(vm()->quitRequested());
	harness->system.pushKey(27, 27);
	harness->steps(1);
	EXPECT_EQ(Saga::kModeMain, ui()->getMode()) << "Esc continues playing";
}

TEST_F(SagaPanelsTest, SettingsCycleAndAreKept) {
	ui()->setMode(Saga::kModeOptions);
	// A known start makes the sequence exact: ten clicks climb to 10 and the eleventh wraps to 0.
	vm()->_musicVolume = 0;
	std::vector<int> seen;
	for (int i = 0; i < 11; i++) {
		click(kMusicButton);
		seen.push_back(vm()->_musicVolume);
		if (vm()->_musicVolume == 10) {
			// The setting is stored on a scale of 25 for each step: 10 * 25 = 250.
			EXPECT_EQ(250, Common::ConfigManager::instance().getInt("music_volume"));
		}
	}
	EXPECT_EQ(std::vector<int>({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0 }), seen);
	const bool subtitles = vm()->_subtitlesEnabled;
	ui()->keyPress('r');
	EXPECT_NE(subtitles, vm()->_subtitlesEnabled) << "the CD release toggles subtitles";
}

TEST_F(SagaPanelsTest, TheNameEditor) {
	ui()->setMode(Saga::kModeOptions);
	click(kSaveButton);
	ASSERT_EQ(Saga::kModeSave, ui()->getMode());
	ASSERT_TRUE(ui()->textInputActive());
	type("abc");
	EXPECT_STREQ("abc", ui()->editText());
	ui()->keyPress(276); // left: the cursor on the 'c'
	ui()->keyPress('x');
	EXPECT_STREQ("abxc", ui()->editText()) << "typed before the cursor's character";
	// Backspace takes the 'x' before the cursor, which stays on the 'c'.
	ui()->keyPress(8);
	EXPECT_STREQ("abc", ui()->editText());
	ui()->keyPress('#');
	EXPECT_STREQ("abc", ui()->editText()) << "only letters, digits and spaces";
	// Three characters are there already, so at most 24 of these 40 can be accepted.
	for (int i = 0; i < 40; i++)
		ui()->keyPress('i');
	EXPECT_LE(strlen(ui()->editText()), 27u) << "never past 27 characters";
	// Esc first takes the focus, then cancels.
	ui()->keyPress(27);
	EXPECT_EQ(Saga::kModeSave, ui()->getMode());
	EXPECT_FALSE(ui()->textInputActive());
	ui()->keyPress(27);
	EXPECT_EQ(Saga::kModeOptions, ui()->getMode());
}

// The scene's start script counts in common word 30 every tick; a second entry asks for a
// number on the status line first.
class SagaPanelsScriptTest : public SagaPanelsTest {
protected:
	// Empty on purpose: each test enters a layout of its own, which needs the start script's
	// number first.
	void SetUp() override {}
	void enterCounting(int startScript) {
		ActorScene layout;
		layout.startScript = startScript;
		SagaData::ScriptAssembler a(false, SagaData::moduleCodeBase(3));
		a.enter(0).op("opReturnV");
		const int counting = a.here();
		a.enter(0).label("loop").var("opIncV", Saga::kAddressCommon, 30);
		// The wait spaces the counts out in time, so a higher count shows that the script had
		// further turns.
		a.constint(1).ccall("sfWait", 1, false).jump("opJmp", "loop");
		const int asking = a.here();
		// The answer is dropped to leave the stack as the loop expects it, then the jump goes into
		// the code of the counting entry.
		a.enter(0).ccall("sfGetNumber", 0, true).op("opDrop").jump("opJmp", "loop");
		layout.module.code =
		    SagaData::makeModule({ SagaData::moduleCodeBase(3), counting, asking }, 4, a.code(), false);
		layout.module.strings = { "zero" };
		enter(layout);
		harness->steps(2);
	}
	int16 counted() {
		const byte *c = vm()->_script->commonBuffer();
		// Common words are stored low byte first.
		return (int16)(c[30] | (c[31] << 8));
	}
};

TEST_F(SagaPanelsScriptTest, ScriptsGoOnWhileASaveNameIsTyped) {
	enterCounting(1);
	ui()->setMode(Saga::kModeOptions);
	click(kSaveButton);
	ASSERT_TRUE(ui()->nameEditActive());
	// Taken with the editor already open, so any rise comes from the time spent typing.
	const int before = counted();
	type("abc");
	EXPECT_STREQ("abc", ui()->editText());
	EXPECT_GT(counted(), before) << "the name editor holds no script";
}

TEST_F(SagaPanelsScriptTest, TheStatusLineInputHoldsTheScripts) {
	enterCounting(2);
	ASSERT_TRUE(ui()->statusInputOpen());
	harness->steps(10);
	// The asking script has not reached the loop yet: it is still waiting for its number.
	EXPECT_EQ(0, counted());
	type("12");
	harness->system.pushKey(13, 13);
	harness->steps(10);
	EXPECT_FALSE(ui()->statusInputOpen());
	EXPECT_GT(counted(), 0);
}

TEST_F(SagaPanelsTest, SavedAndLoadedThroughThePanels) {
	Saga::Interface *panel = ui();
	panel->inventoryAdd(0x4000);
	script()->commonBuffer()[20] = 77;
	rif()->_location = at(120, 100);
	panel->setMode(Saga::kModeOptions);
	EXPECT_STREQ("[New Save Game]", vm()->getSaveFileName(0));
	click(kSaveButton);
	type("first");
	harness->system.pushKey(13, 13);
	harness->steps(2);
	EXPECT_EQ(Saga::kModeOptions, panel->getMode());
	ASSERT_EQ(1u, vm()->saveFilesCount());
	EXPECT_STREQ("first", vm()->saveFile(0).name);

	// Play on, then load it back from line 1.
	panel->setMode(Saga::kModeMain);
	// All three values are changed after saving, so each check after the load can pass only by
	// restoring it.
	panel->inventoryClear();
	script()->commonBuffer()[20] = 1;
	rif()->_location = at(200, 100);
	panel->setMode(Saga::kModeOptions);
	click(kLoadButton);
	// Locations hold four units to a screen pixel; 200 is the place set after the save, so nothing
	// was loaded.
	EXPECT_EQ(200, rif()->_location.x / 4) << "line 0 selected: Load does nothing";
	panel->setSaveListSelected(1);
	click(kLoadButton);
	EXPECT_EQ(Saga::kModeMain, panel->getMode());
	EXPECT_EQ(1, panel->inventoryCount());
	EXPECT_EQ(77, script()->commonBuffer()[20]);
	EXPECT_EQ(at(120, 100), rif()->_location);
}

} // End of namespace interface_panels_test
