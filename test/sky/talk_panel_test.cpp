// The control panel opened with F5 while Foster chooses what to say: saving and restoring
// wait for the talk to end, the lines stay offered, and saving comes back once it ended.
#include "sky/sky.h"

#include "sky/compact.h"
#include "sky/control.h"
#include "sky/logic.h"

#include "story_play.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace SkyTest {

namespace {

// One step of a player at the open panel: after ms from its opening, an event at a point.
struct PanelStep {
	uint32 ms;
	int type; // an OSystem event, or kEventKeyDown with key
	int x, y;
	uint16 key;
};

} // End of anonymous namespace

class TalkPanel : public StoryPlay {
protected:
	// The numbers of the lines Foster may choose among now.
	std::vector<uint32> linesOffered() {
		std::vector<uint32> lines;
		for (uint16 id = Sky::kCptText1; id <= Sky::kCptText11; id++)
			if (cpt(Sky::kCptFoster)->logic == kLogicChoose && (cpt(id)->status & 0x10))
				lines.push_back(cpt(id)->getToFlag);
		return lines;
	}
	// F5, then the steps at the panel once it is open; false when it never opened.
	bool atThePanel(const std::vector<PanelStep> &steps) {
		std::function<void()> before = _system.afterTick;
		bool opened = false;
		uint32 openedAt = 0;
		size_t next = 0;
		_system.afterTick = [&]() {
			before();
			if (!_engine->control()->panelBuffer())
				return;
			if (!opened) {
				opened = true;
				openedAt = _system.millis;
			}
			for (; next < steps.size() && _system.millis >= openedAt + steps[next].ms; next++) {
				const PanelStep &s = steps[next];
				if (s.type == OSystem::kEventKeyDown)
					_system.pushKey(s.key, s.key);
				else
					_system.pushMouse(s.type, s.x, s.y);
			}
		};
		_system.pushKey(286, 319);
		for (int i = 0; i < 20 && (!opened || _engine->control()->panelBuffer()); i++)
			frame();
		_system.afterTick = before;
		return opened && !_engine->control()->panelBuffer();
	}
	// The doorman of the club at ground level, asked about its membership.
	::testing::AssertionResult talkWithHenri() {
		const ::testing::AssertionResult entered = enterSection(3);
		if (!entered)
			return entered;
		if (var(Sky::kVarScreen) != 30) {
			const ::testing::AssertionResult through = goThrough("sc31_exit_30");
			if (!through)
				return through;
		}
		return talkTo("sc30_henri");
	}
	// The game runs on for a while of its own time.
	void runFor(uint32 seconds) {
		const uint32 until = _system.millis + seconds * 1000;
		while (_system.millis < until && !Sky::SkyEngine::_systemVars.quitGame)
			frame();
	}
	enum { kAutosaveSeconds = 20 };
	bool saved() { return fileExists(_linked->file("SKY-QX.000")); }
};

namespace {

// A click at a point of the panel, at ms after it opened.
std::vector<PanelStep> panelClickAt(uint32 ms, int x, int y) {
	return {{ms, OSystem::kEventMouseMove, x, y, 0},
	        {ms + 100, OSystem::kEventLButtonDown, x, y, 0},
	        {ms + 110, OSystem::kEventLButtonUp, x, y, 0}};
}
// The player clicks a button of the main panel; were a save or restore list opened, Enter
// would save or restore its first slot. Then Escape.
std::vector<PanelStep> buttonThenEnter(int x, int y) {
	std::vector<PanelStep> steps = panelClickAt(0, x, y);
	steps.push_back({900, OSystem::kEventKeyDown, 0, 0, 13});
	steps.push_back({2500, OSystem::kEventKeyDown, 0, 0, 27});
	steps.push_back({3500, OSystem::kEventKeyDown, 0, 0, 27});
	return steps;
}

} // End of anonymous namespace

TEST_F(TalkPanel, RealDataSavingWaitsForTheChoiceOfALine) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	set("autosave_period", std::to_string(kAutosaveSeconds));
	ASSERT_TRUE(talkWithHenri());
	const std::vector<uint32> offered = linesOffered();
	ASSERT_FALSE(offered.empty());

	// The save and the restore button of the panel both refuse while the lines are offered.
	struct Case {
		const char *button;
		int x, y;
	} cases[] = {{"save", 125, 55}, {"restore", 125, 35}};
	for (const Case &c : cases) {
		ASSERT_TRUE(atThePanel(buttonThenEnter(c.x, c.y))) << c.button << ": F5 opens the panel during the talk";
		EXPECT_FALSE(saved()) << c.button;
		EXPECT_EQ(linesOffered(), offered) << c.button << ": the same lines are offered again";
		EXPECT_TRUE(Sky::SkyEngine::_systemVars.flags & Sky::kFlagChoosing) << c.button;
	}
	// Nor does the engine's autosave, however long the player waits to choose.
	unlink(_linked->file("SKY-QX-CD.ASD").c_str());
	runFor(3 * kAutosaveSeconds);
	EXPECT_FALSE(_engine->control()->hasAutosaveFile());
	EXPECT_EQ(linesOffered(), offered);

	// The talk goes on from the lines offered, to its end; then the panel saves.
	ASSERT_TRUE(endTalk());
	EXPECT_FALSE(Sky::SkyEngine::_systemVars.flags & Sky::kFlagChoosing);
	runFor(kAutosaveSeconds + 30);
	EXPECT_TRUE(_engine->control()->hasAutosaveFile()) << "the autosave comes once the talk ended";
	ASSERT_TRUE(atThePanel(buttonThenEnter(125, 55)));
	ASSERT_TRUE(saved()) << "the save list saves once the talk ended";

	// That save restores into a game the player plays on: Henri talks again.
	_engine->control()->setSelectedSlot(0);
	ASSERT_EQ(_engine->control()->readSaveFile(false), Sky::Control::kGameRestored);
	ASSERT_TRUE(settle());
	ASSERT_TRUE(talkTo("sc30_henri"));
	EXPECT_FALSE(linesOffered().empty());
	EXPECT_TRUE(endTalk());
}

// A restart from the panel during the talk leaves no choice behind: the new game saves.
TEST_F(TalkPanel, RealDataARestartDuringTheChoiceSavesAgain) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	ASSERT_TRUE(talkWithHenri());
	std::vector<PanelStep> steps = panelClickAt(0, 125, 95); // restart
	const std::vector<PanelStep> yes = panelClickAt(700, 95, 95);
	steps.insert(steps.end(), yes.begin(), yes.end());
	ASSERT_TRUE(atThePanel(steps));
	ASSERT_TRUE(settle());
	EXPECT_EQ(var(Sky::kVarCurSection), 0u) << "the game started again";
	EXPECT_NE(cpt(Sky::kCptFoster)->logic, (uint16)kLogicChoose);
	EXPECT_FALSE(Sky::SkyEngine::_systemVars.flags & Sky::kFlagChoosing);
	EXPECT_TRUE(_engine->control()->mayOpenSlots()) << "screen " << var(Sky::kVarScreen);
	ASSERT_TRUE(atThePanel(buttonThenEnter(125, 55)));
	EXPECT_TRUE(saved());
}

} // End of namespace SkyTest
