// The launcher: its layout, the game list from the configuration, adding games through
// the folder browser and the detectors, editing, removing, starting and quitting, bad
// configurations, and the whole path from start-up's launcher call to the file.
#include "gui/launcher.h"

#include "base/startup.h"
#include "gui/ListWidget.h"
#include "gui/ScrollBarWidget.h"
#include "gui/browser.h"
#include "gui_fixture.h"
#include "launcher_support.h"

#include <sys/stat.h>

// This test program's engine list: start-up reloads it after a game.
void PluginManager::loadPlugins() {
	LauncherTest::registerTestEngine();
}

namespace {

using LauncherTest::ConfigFixture;
using LauncherTest::Scripted;
using LauncherTest::click;
using LauncherTest::clickWidget;
typedef Common::ConfigManager::DomainMap::const_iterator DomainIterator;

// Gives the tests access to the dialog's own widgets and lists, and drives its modal loop through
// the tick hook. Steps can read or change the dialog between updates without handling events
// themselves.
class Launcher : public Scripted<GUI::LauncherDialog> {
public:
	explicit Launcher(GameDetector &detector) : Scripted<GUI::LauncherDialog>(detector) {}

	GUI::ButtonWidget *button(const char *label) const {
		// Walks the dialog's linked widget list and compares the type before the cast, since only
		// a button has labelText(). The first match wins, and an unknown label gives null.
		for (GUI::Widget *w = _firstWidget; w; w = w->_next)
			if (w->_type == GUI::kButtonWidget && ((GUI::ButtonWidget *)w)->labelText() == label)
				return (GUI::ButtonWidget *)w;
		return nullptr;
	}
	std::vector<std::string> shown() const {
		std::vector<std::string> names;
		for (int i = 0; i < _gameList->getList().size(); i++)
			names.push_back(_gameList->getList()[i].c_str());
		return names;
	}
	// Entry i is the configuration domain behind row i of shown(), so the two vectors must be
	// compared in the same order. A row's description can differ from its domain name.
	std::vector<std::string> targets() const {
		std::vector<std::string> names;
		for (int i = 0; i < _targetNames.size(); i++)
			names.push_back(_targetNames[i].c_str());
		return names;
	}
	int selected() const { return _gameList->getSelected(); }
	// This and buttonsDisabled() are not opposites: if only one or two of the buttons are enabled,
	// both return false. Each therefore also checks that the three buttons change together.
	bool buttonsEnabled() const {
		return _startGameButton->isEnabled() && _editGameButton->isEnabled() && _removeGameButton->isEnabled();
	}
	bool buttonsDisabled() const {
		return !_startGameButton->isEnabled() && !_editGameButton->isEnabled() && !_removeGameButton->isEnabled();
	}
	// Sends a command straight to the handler with no sender widget, bypassing mouse, keys and the
	// enabled state of the buttons.
	void command(uint32 cmd, uint32 data = 0) { handleCommand(nullptr, cmd, data); }

	// steps[i] runs at tick i + 1; the launcher is then quit if still open.
	int run(const std::vector<std::function<void()>> &steps) {
		// The vector is captured by value because callers pass temporaries. With two steps, ticks
		// 1 and 2 run them, and from tick 6 on the quit command is sent. The ticks between let the
		// last step's queued events take effect first.
		onTick = [this, steps](int tick) {
			if (tick >= 1 && tick <= (int)steps.size())
				steps[tick - 1]();
			else if (tick > (int)steps.size() + 3 && isVisible())
				command(GUI::kQuitCmd);
		};
		// The result tells how the launcher ended: the tests get 0 when a game was chosen and -1
		// when it was quit.
		return runModal();
	}
};

// Queues clicks at positions worked out from the overlay size, because the dialogs the launcher
// opens are created inside it and the tests hold no pointer to them. The sums below repeat those
// dialogs' layouts, so a layout change must be made here as well.
class LauncherTestBase : public ConfigFixture {
protected:
	void SetUp() override {
		ConfigFixture::SetUp();
		LauncherTest::registerTestEngine();
	}
	void TearDown() override {
		// Drops a launcher that a test registered with installLauncher(), so that the next test
		// does not inherit it.
		setLauncherDialog(nullptr);
		ConfigFixture::TearDown();
	}

	int fontHeight() const { return g_gui.getFontHeight(); }
	// Height of a list row: the font height plus two pixels, so 12 with the 10-pixel font.
	int lh() const { return fontHeight() + 2; }
	// Both dimensions must reach their limit for the large layout. A 320 x 240 overlay uses 72 x
	// 16 buttons, while 640 x 480 uses 108 x 24.
	bool big() const { return sys->getOverlayWidth() >= 400 && sys->getOverlayHeight() >= 300; }
	int bw() const { return big() ? 108 : 72; }
	int bh() const { return big() ? 24 : 16; }

	// Places on the overlay of the dialogs the launcher opens, from their layouts.
	void clickBrowserChoose() {
		// The browser is centred and takes 7/8 of the width and 9/10 of the height. On 320 x 240
		// that is 280 x 216 at (20, 12), and the click lands on the button's centre at (254, 212).
		const int w = sys->getOverlayWidth() * 7 / 8, h = sys->getOverlayHeight() * 9 / 10;
		const int x = (sys->getOverlayWidth() - w) / 2, y = (sys->getOverlayHeight() - h) / 2;
		click(*sys, x + w - bw() / 2 - 10, y + h - bh() / 2 - 8);
	}
	void clickBrowserCancel() {
		const int w = sys->getOverlayWidth() * 7 / 8, h = sys->getOverlayHeight() * 9 / 10;
		const int x = (sys->getOverlayWidth() - w) / 2, y = (sys->getOverlayHeight() - h) / 2;
		// One button width and a 10-pixel gap to the left of Choose: on 320 x 240 the click is at
		// (172, 212).
		click(*sys, x + w - bw() - 20 - bw() / 2, y + h - bh() / 2 - 8);
	}
	void doubleClickBrowserRow(int row) {
		const int w = sys->getOverlayWidth() * 7 / 8, h = sys->getOverlayHeight() * 9 / 10;
		const int x = (sys->getOverlayWidth() - w) / 2, y = (sys->getOverlayHeight() - h) / 2;
		// Both clicks hit the same point with no time between them, so they count as a double
		// click. On 320 x 200, row 1 is at y = 10 + 36 + 1 + 12 + 4 = 63. The row counts from the
		// top of the visible part of the list.
		const int f = fontHeight();
		for (int i = 0; i < 2; i++)
			click(*sys, x + 10 + 20, y + 3 * f + 6 + 1 + row * lh() + 4);
	}
	void clickEditGameButton(bool ok) {
		// This dialog sits at (10, 40), not centred. On 320 x 240 it is 300 x 180, which puts OK
		// at (264, 204) and Cancel at (182, 204).
		const int w = sys->getOverlayWidth() - 20;
		const int h = big() ? sys->getOverlayHeight() - 80 : sys->getOverlayHeight() - 60;
		const int x = ok ? w - bw() - 10 : w - 2 * bw() - 20;
		click(*sys, 10 + x + bw() / 2, 40 + h - bh() - 8 + bh() / 2);
	}
	void clickChooserRowAndChoose(int row) {
		// The height scales from 140 on a 200-line screen, so 240 lines give 168. The dialog is
		// then 304 x 168 at (8, 36), and row 1 is clicked at y = 36 + 10 + 10 + 1 + 12 + 4 = 73.
		const int h = 140 * sys->getOverlayHeight() / 200, w = sys->getOverlayWidth() - 16;
		const int x = (sys->getOverlayWidth() - w) / 2, y = (sys->getOverlayHeight() - h) / 2;
		click(*sys, x + 30, y + fontHeight() + 10 + 1 + row * lh() + 4);
		// The row is clicked first, since Choose acts on the selected row.
		click(*sys, x + w - bw() / 2 - 10, y + h - bh() / 2 - 8);
	}
	void clickChooserCancel() {
		const int h = 140 * sys->getOverlayHeight() / 200, w = sys->getOverlayWidth() - 16;
		const int x = (sys->getOverlayWidth() - w) / 2, y = (sys->getOverlayHeight() - h) / 2;
		click(*sys, x + w - 2 * bw() - 20 + bw() / 2, y + h - bh() / 2 - 8);
	}
	// Both keys answer the message box that is open when they are read. In the question asked
	// before a removal, this one confirms and messageAlternative() declines.
	void messageDefault() { sys->pushKey(10, 10); }
	void messageAlternative() { sys->pushKey(23, 23); }

	// A folder holding the given files, made under the test folder.
	std::string gameFolder(const std::string &name, std::initializer_list<const char *> files) {
		// The returned path has no trailing slash, whereas the launcher stores the path with one.
		// That is why the tests compare against folder + "/".
		dir.makeDir(name);
		for (const char *f : files)
			dir.writeFile(name + "/" + f, "data");
		return dir.path() + "/" + name;
	}
	// Builds the launcher with the browser starting in folder (its "Choose" with
	// nothing selected adds that folder).
	std::unique_ptr<Launcher> launcherIn(GameDetector &detector, const std::string &folder) {
		// The working directory is switched only while the launcher is constructed and is restored
		// before its loop runs. The checks are EXPECT and not ASSERT because an ASSERT returns
		// without a value, which a function returning a pointer cannot do.
		char cwd[4096];
		EXPECT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		EXPECT_EQ(chdir(folder.c_str()), 0);
		std::unique_ptr<Launcher> l(new Launcher(detector));
		EXPECT_EQ(chdir(cwd), 0);
		return l;
	}
	// Clicks "Add Game..." and takes the browser's folder; what follows is queued after.
	void addGameSteps(Launcher &l) {
		clickWidget(*sys, l.button("Add Game..."));
		clickBrowserChoose();
	}
};

class LauncherLayoutTest : public LauncherTestBase {};

TEST_F(LauncherLayoutTest, On320x240TheButtonsAndListHaveTheirPlaces) {
	// The coordinates below hold for this font only, so a different one stops the test here
	// instead of failing at each position.
	ASSERT_EQ(fontHeight(), 10);
	GameDetector detector;
	Launcher l(detector);
	EXPECT_EQ(l._w, 320);
	EXPECT_EQ(l._h, 240);
	struct Case {
		const char *label;
		int x, y, w;
		uint8 hotkey;
	};
	// Bottom row: (320 - 20 - 3 * 8) / 4 = 69 pixels per button, 8 apart. The row above: (320 -
	// 40) / 3 = 93, 10 apart. That row ends at 309 and not 310 because the division drops a third
	// of a pixel per button. The rows are 32 pixels apart.
	const Case cases[] = {
		{"Quit", 10, 216, 69, 'Q'},          {"About", 87, 216, 69, 'B'},         {"Options", 164, 216, 69, 'O'},
		{"Start", 241, 216, 69, 'S'},        {"Add Game...", 10, 184, 93, 'A'},   {"Edit Game...", 113, 184, 93, 'E'},
		{"Remove Game", 216, 184, 93, 'R'},
	};
	for (const Case &c : cases) {
		GUI::ButtonWidget *b = l.button(c.label);
		ASSERT_NE(b, nullptr) << c.label;
		EXPECT_EQ(b->_x, c.x) << c.label;
		EXPECT_EQ(b->_y, c.y) << c.label;
		EXPECT_EQ(b->_w, c.w) << c.label;
		EXPECT_EQ(b->_h, 16) << c.label;
		EXPECT_EQ(b->getHotkey(), c.hotkey) << c.label;
	}
	GUI::ListWidget *list = l.gameList();
	EXPECT_EQ(list->_y, 28);
	// The list ends four pixels above the upper button row at 184.
	EXPECT_EQ(list->_y + list->getScrollBar()->_h, 180);
	EXPECT_EQ(list->_x, 10);
	// The list's own width leaves out its scroll bar; only the two together fill the 300 pixels
	// between the margins.
	EXPECT_EQ(list->_w + list->getScrollBar()->_w, 300);
}

class LauncherListTest : public LauncherTestBase {};

TEST_F(LauncherListTest, AnEmptyConfigurationShowsNoGamesAndDisablesTheGameButtons) {
	GameDetector detector;
	Launcher l(detector);
	EXPECT_TRUE(l.shown().empty());
	EXPECT_TRUE(l.buttonsDisabled());
	// A disabled Start cannot start anything.
	int result = l.run({[&] { clickWidget(*sys, l.button("Start")); }});
	// The click has no effect, so this -1 comes from the quit command that run() sends at tick 5.
	EXPECT_EQ(result, -1);
	EXPECT_TRUE(detector._targetName.isEmpty());
}

TEST_F(LauncherListTest, EntriesAreSortedIgnoringCaseAndFallBackToTheEnginesDescription) {
	// Covers each source of a row's text. [testquest] has no gameid, so its own name is the game
	// id, and [aliased] reaches its engine through gameid. [unknowngame] has neither a description
	// nor a known engine and is left out, as is the application's own section. With case counted,
	// "monkey" would come last.
	loadConfig("[pellmar]\n"
	           "[first]\ngameid=testquest\ndescription=monkey\n"
	           "[second]\ngameid=testquest\ndescription=Loom\n"
	           "[same1]\ngameid=testquest\ndescription=Twin\n"
	           "[same2]\ngameid=testquest\ndescription=Twin\n"
	           "[testquest]\npath=/q\n"
	           "[aliased]\ngameid=testsaga\n"
	           "[unknowngame]\npath=/u\n");
	GameDetector detector;
	Launcher l(detector);
	EXPECT_EQ(l.shown(), (std::vector<std::string>{"Loom", "monkey", "Test Quest", "Test Saga", "Twin", "Twin"}));
	// Equal descriptions: the domain visited later comes first.
	EXPECT_EQ(l.targets(), (std::vector<std::string>{"second", "first", "testquest", "aliased", "same2", "same1"}));
}

TEST_F(LauncherListTest, SelectingAnEntryEnablesTheGameButtons) {
	loadConfig("[pellmar]\n[a]\ndescription=A\ngameid=testquest\n[b]\ndescription=B\ngameid=testquest\n");
	GameDetector detector;
	Launcher l(detector);
	ASSERT_TRUE(l.buttonsDisabled());
	// No tick passes between a selection and its check, so the buttons have to change within
	// setSelected() itself.
	l.gameList()->setSelected(0);
	EXPECT_TRUE(l.buttonsEnabled());
	l.gameList()->setSelected(1);
	EXPECT_TRUE(l.buttonsEnabled());
	l.gameList()->setSelected(-1);
	EXPECT_TRUE(l.buttonsDisabled());
}

TEST_F(LauncherListTest, TheLastSelectedGameIsSelectedAgainOnlyByItsExactName) {
	struct Case {
		const char *last;
		int selected;
	};
	// Beta is row 1 after sorting. A name in another case, the name of a domain that does not
	// exist and an empty name each leave nothing selected, and the game buttons then stay
	// disabled.
	const Case cases[] = {{"beta", 1}, {"BETA", -1}, {"gone", -1}, {"", -1}};
	for (const Case &c : cases) {
		loadConfig(std::string("[pellmar]\nlastselectedgame=") + c.last +
		           "\n[alpha]\ndescription=Alpha\n[beta]\ndescription=Beta\n");
		GameDetector detector;
		Launcher l(detector);
		EXPECT_EQ(l.selected(), c.selected) << c.last;
		EXPECT_EQ(l.buttonsEnabled(), c.selected >= 0);
	}
}

TEST_F(LauncherListTest, QuittingStoresTheSelectionOrRemovesIt) {
	loadConfig("[pellmar]\nlastselectedgame=alpha\n[alpha]\ndescription=Alpha\n[beta]\ndescription=Beta\n");
	{
		// The two launchers share one configuration: the first stores beta over alpha, and the
		// second starts from that value and has to remove it.
		GameDetector detector;
		Launcher l(detector);
		EXPECT_EQ(l.run({[&] { l.gameList()->setSelected(1); }, [&] { clickWidget(*sys, l.button("Quit")); }}), -1);
		EXPECT_NE(configText().find("lastselectedgame=beta"), std::string::npos) << configText();
	}
	{
		GameDetector detector;
		Launcher l(detector);
		// With nothing selected, the key has to go from memory and from the file. If it stayed,
		// the next start would select beta again.
		EXPECT_EQ(l.run({[&] { l.gameList()->setSelected(-1); }, [&] { sys->pushKey(27, 27); }}), -1);
		EXPECT_FALSE(has("lastselectedgame", "pellmar"));
		EXPECT_EQ(configText().find("lastselectedgame"), std::string::npos) << configText();
	}
}

TEST_F(LauncherListTest, StartAndActivationChooseTheSelectedTarget) {
	loadConfig("[pellmar]\n[alpha]\ndescription=Alpha\n[beta]\ndescription=Beta\n");
	// Each of these commands must lead to the same start. The list sends the row number as data
	// with the last two, hence the 1.
	for (uint32 cmd : std::vector<uint32>{GUI::kStartCmd, GUI::kListItemActivatedCmd, GUI::kListItemDoubleClickedCmd}) {
		GameDetector detector;
		Launcher l(detector);
		const int result = l.run({[&] {
			l.gameList()->setSelected(1);
			l.command(cmd, 1);
		}});
		EXPECT_EQ(result, 0);
		EXPECT_EQ(detector._targetName, "beta");
		// Starting a game stores the selection too, just as quitting does.
		EXPECT_EQ(get("lastselectedgame", "pellmar"), "beta");
	}
	// The Start button itself, and a double click in the list.
	{
		GameDetector detector;
		Launcher l(detector);
		EXPECT_EQ(l.run({[&] { l.gameList()->setSelected(0); }, [&] { clickWidget(*sys, l.button("Start")); }}), 0);
		EXPECT_EQ(detector._targetName, "alpha");
	}
	{
		GameDetector detector;
		Launcher l(detector);
		GUI::ListWidget *list = l.gameList();
		// A point in the second row: one pixel of border, one row height, then four pixels into
		// the row.
		const int x = list->getAbsX() + 20, y = list->getAbsY() + 1 + lh() + 4;
		EXPECT_EQ(l.run({[&] {
			          click(*sys, x, y);
			          click(*sys, x, y);
		          }}),
		          0);
		EXPECT_EQ(detector._targetName, "beta");
	}
}

// A target the main loop could not start (no engine knows its game): the launcher that
// comes back says why, in a message over it, once.
TEST_F(LauncherListTest, ATargetThatCouldNotStartIsExplainedWhenTheLauncherComesBack) {
	// The section has no gameid, so its name is taken as the game id, and no registered engine has
	// that id.
	loadConfig("[pellmar]\n[Queenedited]\ndescription=Flight of the Amazon Queen\n");
	GameDetector detector;
	detector.setTarget("Queenedited");
	testing::internal::CaptureStderr();
	// The failed start leaves its explanation in _startProblem, which is what the next launcher
	// built on this detector shows. Standard error is captured around the call so that the warning
	// can be checked.
	EXPECT_FALSE(detector.detectMain());
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(std::string::npos, err.find("Queenedited is an invalid target")) << err;
	EXPECT_EQ("Cannot start Queenedited: no engine knows the game id 'Queenedited'. Correct it with Edit Game, "
	          "or add the game again.",
	          std::string(detector._startProblem.c_str()));

	// Text in the middle of the screen at the first update: only the message draws there.
	auto textInTheMiddle = [&]() {
		// Counts the pixels that have exactly the text colour in a 280 x 60 area of the 320 x 240
		// overlay, clear of the title and the button rows.
		int text = 0;
		for (int y = 90; y < 150; y++)
			for (int x = 20; x < 300; x++)
				text += sys->overlay[y * sys->getOverlayWidth() + x] == g_gui._textcolor;
		return text;
	};
	// The pass with the problem comes first and its launcher must empty the text. The second pass
	// gives the count without a message for comparison.
	for (bool withProblem : {true, false}) {
		if (!withProblem)
			detector._startProblem.clear();
		// Removes the game from the list, since the text of its row could otherwise be counted as
		// part of the message.
		loadConfig("[pellmar]\n");
		// -1 means nothing has been measured yet. Later updates are ignored, because by then the
		// message may already be closed.
		int firstUpdateText = -1;
		sys->onUpdateScreen = [&] {
			if (firstUpdateText < 0)
				firstUpdateText = textInTheMiddle();
		};
		// In the second pass no message takes the key, so it quits the launcher itself. In the
		// first, run() quits it at tick 4.
		sys->pushKey(27, 27); // Escape closes the message, when there is one
		Launcher l(detector);
		l.run({});
		// The callback refers to variables of this loop pass, so it must be removed before they go
		// out of scope.
		sys->onUpdateScreen = nullptr;
		if (withProblem)
			EXPECT_GT(firstUpdateText, 20);
		else
			EXPECT_EQ(0, firstUpdateText);
		EXPECT_TRUE(detector._startProblem.isEmpty());
	}
}

TEST_F(LauncherListTest, RemovingAsksFirstAndKeepsTheIndexSelected) {
	loadConfig("[pellmar]\n[a]\ndescription=A\n[b]\ndescription=B\n[c]\ndescription=C\n");
	GameDetector detector;
	Launcher l(detector);
	std::vector<std::string> afterNo, afterYes, afterLast;
	// -2 is no possible selection, so a step that never ran cannot be mistaken for an empty
	// selection.
	int selAfterYes = -2, selAfterLast = -2;
	l.run({
		[&] {
			// The click and the key that answers the question are queued in one step. The message
			// box has used both by the time the next step looks at the list.
			l.gameList()->setSelected(1);
			clickWidget(*sys, l.button("Remove Game"));
			messageAlternative();
		},
		[&] {
			afterNo = l.shown();
			clickWidget(*sys, l.button("Remove Game"));
			messageDefault();
		},
		[&] {
			afterYes = l.shown();
			selAfterYes = l.selected();
			// Row 1 is now C, the last entry. After its removal index 1 is past the end of the
			// one-entry list, so nothing stays selected.
			l.gameList()->setSelected(1);
			clickWidget(*sys, l.button("Remove Game"));
			messageDefault();
		},
		[&] {
			afterLast = l.shown();
			selAfterLast = l.selected();
		},
	});
	EXPECT_EQ(afterNo, (std::vector<std::string>{"A", "B", "C"}));
	EXPECT_EQ(afterYes, (std::vector<std::string>{"A", "C"}));
	EXPECT_EQ(selAfterYes, 1); // now the entry that followed
	EXPECT_EQ(afterLast, (std::vector<std::string>{"A"}));
	EXPECT_EQ(selAfterLast, -1);
	// The removal has to reach both the configuration in memory and the file.
	EXPECT_FALSE(cm().hasGameDomain("b"));
	EXPECT_EQ(configText().find("[b]"), std::string::npos);
	EXPECT_EQ(configText().find("[c]"), std::string::npos);
}

TEST_F(LauncherListTest, EditingRebuildsTheListOnOkOnly) {
	loadConfig("[pellmar]\n[a]\ndescription=A\ngameid=testquest\n[b]\ndescription=B\n");
	GameDetector detector;
	Launcher l(detector);
	std::vector<std::string> afterCancel;
	l.run({
		[&] {
			l.gameList()->setSelected(0);
			clickWidget(*sys, l.button("Edit Game..."));
			clickEditGameButton(false);
		},
		[&] {
			afterCancel = l.shown();
			// The row is not selected again: a cancelled edit leaves row 0 selected, so the button
			// is still enabled.
			clickWidget(*sys, l.button("Edit Game..."));
			clickEditGameButton(true);
		},
	});
	EXPECT_EQ(afterCancel, (std::vector<std::string>{"A", "B"}));
	// The OK rebuilds the list, which by itself clears the selection, so the launcher has to
	// select the edited game again.
	EXPECT_EQ(l.selected(), 0);
	// The loaded configuration lacks this key, so finding it shows that the OK click reached the
	// dialog and its settings were stored.
	EXPECT_EQ(get("v1_korean_mode", "a"), "false"); // stored by the OK
}

TEST_F(LauncherListTest, TheOptionsAndAboutButtonsOpenTheirDialogs) {
	loadConfig("[pellmar]\nfullscreen=false\n[a]\ndescription=A\n");
	GameDetector detector;
	Launcher l(detector);
	const int result = l.run({
		[&] {
			// With a game selected, Start is enabled. If the About box did not take the last
			// click, the launcher would return 0 with a target instead of staying open.
			l.gameList()->setSelected(0);
			// The options dialog takes the Escape (a launcher would quit on it)...
			clickWidget(*sys, l.button("Options"));
			sys->pushKey(27, 27);
			// ...and the about box the click (a launcher would start the game on it).
			clickWidget(*sys, l.button("About"));
			clickWidget(*sys, l.button("Start"));
		},
		[&] { EXPECT_TRUE(l.isVisible()); },
	});
	EXPECT_EQ(result, -1);
	EXPECT_TRUE(detector._targetName.isEmpty());
	// Escape closed the options dialog without storing anything.
	EXPECT_EQ(get("fullscreen", "pellmar"), "false");
}

class LauncherAddTest : public LauncherTestBase {};

TEST_F(LauncherAddTest, AFolderWithOneGameBecomesADomainAfterOk) {
	const std::string folder = gameFolder("quest", {"quest.dat"});
	GameDetector detector;
	auto l = launcherIn(detector, folder);
	l->run({[&] {
		addGameSteps(*l);
		clickEditGameButton(true);
	}});
	ASSERT_TRUE(cm().hasGameDomain("testquest"));
	// The stored path ends in a slash, although the folder was given without one.
	EXPECT_EQ(get("path", "testquest"), folder + "/");
	EXPECT_EQ(l->shown(), std::vector<std::string>{"Test Quest"});
	// A newly added game becomes the selected one.
	EXPECT_EQ(l->selected(), 0);
	const std::string text = configText();
	EXPECT_NE(text.find("[testquest]"), std::string::npos) << text;
	EXPECT_NE(text.find("path=" + folder + "/"), std::string::npos) << text;
}

TEST_F(LauncherAddTest, AddingTheSameFolderThreeTimesGivesLetteredIds) {
	const std::string folder = gameFolder("quest", {"quest.dat"});
	GameDetector detector;
	auto l = launcherIn(detector, folder);
	std::vector<std::function<void()>> steps;
	// The steps do not use i, so capturing by reference is fine after the loop ends; what they
	// refer to outlives the run.
	for (int i = 0; i < 3; i++)
		steps.push_back([&] {
			addGameSteps(*l);
			clickEditGameButton(true);
		});
	l->run(steps);
	EXPECT_TRUE(cm().hasGameDomain("testquest"));
	EXPECT_TRUE(cm().hasGameDomain("testquesta"));
	EXPECT_TRUE(cm().hasGameDomain("testquestb"));
	// The first domain is named after the game, so it needs no gameid. The lettered ones do, as
	// "testquesta" is not an id any engine knows. The third addition finds the plain name and the
	// letter a taken and moves on to b.
	EXPECT_FALSE(has("gameid", "testquest"));
	for (const char *domain : {"testquesta", "testquestb"}) {
		EXPECT_EQ(get("gameid", domain), "testquest") << domain;
		EXPECT_EQ(get("description", domain), "Test Quest") << domain;
	}
	EXPECT_EQ(l->shown().size(), 3u);
}

TEST_F(LauncherAddTest, LanguageAndPlatformGoIntoTheDescription) {
	struct Case {
		const char *folder;
		std::initializer_list<const char *> files;
		const char *description;
		// A null language or platform means that the key is not checked for that case.
		const char *language;
		const char *platform;
	};
	const Case cases[] = {
		{"de", {"quest.dat", "german.txt"}, "Test Quest (German)", "de", nullptr},
		{"deami", {"quest.dat", "german.txt", "amiga.txt"}, "Test Quest (German/Amiga)", "de", "amiga"},
		{"ami", {"quest.dat", "amiga.txt"}, "Test Quest (Amiga)", nullptr, "amiga"},
	};
	for (const Case &c : cases) {
		// Each case adds the same game. Without a fresh configuration the second would be stored
		// as testquesta, and the checks would read the first case's entry.
		loadConfig("[pellmar]\n");
		// Each case has its own folder, because marker files left from an earlier one would change
		// what is detected.
		const std::string folder = gameFolder(c.folder, c.files);
		GameDetector detector;
		auto l = launcherIn(detector, folder);
		l->run({[&] {
			addGameSteps(*l);
			clickEditGameButton(true);
		}});
		EXPECT_EQ(get("description", "testquest"), c.description);
		if (c.language) {
			EXPECT_EQ(get("language", "testquest"), c.language);
		}
		if (c.platform) {
			EXPECT_EQ(get("platform", "testquest"), c.platform);
		}
	}
}

TEST_F(LauncherAddTest, CancellingAnyStepLeavesNoNewDomain) {
	// Two games are needed here: with a single one the chooser would not appear and there would be
	// no second step to cancel.
	const std::string folder = gameFolder("both", {"quest.dat", "saga.dat"});
	loadConfig("[pellmar]\n[keep]\ndescription=Keep\n");
	// Step 0 cancels the browser, step 1 the chooser and step 2 the edit dialog. By the last, the
	// new domain could already exist, so cancelling there has to take it back.
	for (int step = 0; step < 3; step++) {
		GameDetector detector;
		auto l = launcherIn(detector, folder);
		l->run({[&] {
			clickWidget(*sys, l->button("Add Game..."));
			if (step == 0) {
				clickBrowserCancel();
				return;
			}
			clickBrowserChoose();
			if (step == 1) {
				clickChooserCancel();
				return;
			}
			clickChooserRowAndChoose(1);
			clickEditGameButton(false);
		}});
		EXPECT_FALSE(cm().hasGameDomain("testquest")) << step;
		EXPECT_FALSE(cm().hasGameDomain("testsaga")) << step;
		EXPECT_EQ(l->shown(), std::vector<std::string>{"Keep"});
	}
	// Quitting wrote the file, which still has nothing of the new games.
	EXPECT_EQ(configText().find("test"), std::string::npos) << configText();
}

TEST_F(LauncherAddTest, SeveralGamesInAFolderArePickedWithTheChooser) {
	const std::string folder = gameFolder("both", {"quest.dat", "saga.dat"});
	GameDetector detector;
	auto l = launcherIn(detector, folder);
	l->run({[&] {
		addGameSteps(*l);
		// Row 1 is the saga; choosing it rather than row 0 shows that the chooser's selection is
		// used and not simply the first match.
		clickChooserRowAndChoose(1);
		clickEditGameButton(true);
	}});
	EXPECT_FALSE(cm().hasGameDomain("testquest"));
	ASSERT_TRUE(cm().hasGameDomain("testsaga"));
	EXPECT_EQ(get("path", "testsaga"), folder + "/");
}

// In these two a game is selected: a line feed that reached the launcher instead of
// the message box would start it.
TEST_F(LauncherAddTest, AFolderWithoutGamesGivesAMessageAndChangesNothing) {
	loadConfig("[pellmar]\n[keep]\ndescription=Keep\n");
	const std::string folder = gameFolder("nothing", {"readme.txt"});
	GameDetector detector;
	auto l = launcherIn(detector, folder);
	const int result = l->run({[&] {
		l->gameList()->setSelected(0);
		addGameSteps(*l);
		messageDefault();
	}});
	EXPECT_EQ(result, -1);
	EXPECT_TRUE(detector._targetName.isEmpty());
	EXPECT_EQ(l->shown(), std::vector<std::string>{"Keep"});
	// The folder's name would appear in the file if its path had been stored.
	EXPECT_EQ(configText().find("nothing"), std::string::npos);
}

TEST_F(LauncherAddTest, AGameWhoseIdsAreAllTakenIsRefused) {
	std::string ini = "[pellmar]\n[testquest]\ndescription=Q\n";
	// Together with the plain name this takes all 27 ids that an addition can try: testquest, then
	// testquesta to testquestz.
	for (char c = 'a'; c <= 'z'; c++)
		ini += std::string("[testquest") + c + "]\ndescription=Q" + c + "\n";
	loadConfig(ini);
	const std::string folder = gameFolder("quest", {"quest.dat"});
	GameDetector detector;
	auto l = launcherIn(detector, folder);
	ASSERT_EQ(l->shown().size(), 27u);
	const int result = l->run({[&] {
		l->gameList()->setSelected(0);
		addGameSteps(*l);
		messageDefault();
	}});
	EXPECT_EQ(result, -1);
	EXPECT_EQ(l->shown().size(), 27u);
	// None of the loaded sections has a path, so finding one would mean that the refused game had
	// been written over an existing entry.
	for (DomainIterator it = cm().getGameDomains().begin(); it != cm().getGameDomains().end(); ++it)
		EXPECT_FALSE(it->_value.contains("path")) << it->_key.c_str();
}

TEST_F(LauncherAddTest, TheEditDialogMayRenameTheNewGameBeforeItIsStored) {
	const std::string folder = gameFolder("quest", {"quest.dat"});
	GameDetector detector;
	auto l = launcherIn(detector, folder);
	l->run({[&] {
		addGameSteps(*l);
		// In the edit dialog: the id field is the first field of the first page.
		const int idX = 10 + 60 + 5 + 5, idY = 40 + 5 + 16 + 5 + 3;
		click(*sys, idX + 150, idY);
		// Twelve backspaces are more than the nine letters of "testquest", and the extra ones find
		// the field empty.
		for (int i = 0; i < 12; i++)
			sys->pushKey(8, 8);
		LauncherTest::typeText(*sys, "mine");
		clickEditGameButton(true);
	}});
	EXPECT_FALSE(cm().hasGameDomain("testquest"));
	ASSERT_TRUE(cm().hasGameDomain("mine"));
	EXPECT_EQ(get("path", "mine"), folder + "/");
	EXPECT_EQ(l->targets(), std::vector<std::string>{"mine"});
	// The selection follows the new name, not the id that was first proposed.
	EXPECT_EQ(l->selected(), 0);
}

class LauncherBadInputTest : public LauncherTestBase {};

TEST_F(LauncherBadInputTest, GamesInGoneOrOddFoldersAreListedAndCanBeStarted) {
	// The folder holds a file name that is not valid UTF-8, one of 240 characters and a symbolic
	// link whose target does not exist. Its description in the configuration contains control and
	// non-ASCII characters as well.
	const std::string odd = gameFolder("odd", {"quest.dat"});
	dir.writeFile("odd/\xFF\xFE\x01 name", "x");
	dir.writeFile("odd/" + std::string(240, 'n'), "x");
	ASSERT_EQ(symlink("/nonexistent", (odd + "/loop").c_str()), 0);
	dir.writeFile("plainfile", "x");
	loadConfig("[pellmar]\n"
	           "[gone]\ngameid=testquest\ndescription=Gone\npath=/nonexistent/folder\n"
	           "[file]\ngameid=testquest\ndescription=File\npath=" + dir.path() + "/plainfile\n"
	           "[odd]\ngameid=testsaga\ndescription=\x01Odd \xB0\xA1 " + std::string(300, 'x') + "\npath=" + odd + "\n"
	           "[nopath]\ngameid=testquest\ndescription=No path\n");
	GameDetector detector;
	Launcher l(detector);
	// The list is built from the configuration alone, so a missing or unusable folder does not
	// hide a game.
	EXPECT_EQ(l.shown().size(), 4u);
	for (const char *target : {"gone", "file", "odd", "nopath"}) {
		GameDetector chosen;
		Launcher each(chosen);
		// The rows are sorted by description, not by section, so the row is looked up by its
		// target name. The check after the loop stops the test before a missing target is used as
		// a selection.
		int index = -1;
		for (size_t i = 0; i < each.targets().size(); i++)
			if (each.targets()[i] == target)
				index = (int)i;
		ASSERT_GE(index, 0);
		// Its editor opens and is cancelled; then it is started.
		const int result = each.run({
			[&] {
				each.gameList()->setSelected(index);
				clickWidget(*sys, each.button("Edit Game..."));
				clickEditGameButton(false);
			},
			[&] { clickWidget(*sys, each.button("Start")); },
		});
		EXPECT_EQ(result, 0) << target;
		EXPECT_EQ(chosen._targetName, target);
		// The start-up then finds the game and hands its folder on to the engine, which
		// reports what it cannot open.
		EXPECT_TRUE(chosen.detectMain()) << target;
	}
}

class LauncherStartupTest : public LauncherTestBase {};

TEST_F(LauncherStartupTest, InstallingRegistersTheLauncherAndTheOnScreenMessage) {
	GUI::installLauncher();
	GameDetector detector;
	detector._force1xOverlay = true;
	// Escape at once: the launcher was shown and quit.
	sys->pushKey(27, 27);
	// False means that the launcher was left without choosing a game.
	EXPECT_FALSE(runLauncher(detector, sys));
	sys->events.clear(); // the Escape's release
	// Measured on the test platform's own clock: showing the message has to let at least 1500 ms
	// pass before it returns.
	const uint32 start = sys->millis;
	sys->showOnScreenMessage("Hello");
	EXPECT_GE(sys->millis - start, 1500u);
	// The function is registered for the whole program, so it is taken out again here; TearDown()
	// removes only the launcher.
	OSystem::setOnScreenMessageFunc(nullptr);
}

// The whole way: start-up's main loop shows the real launcher on the recording
// platform, the user adds a game folder through the browser (going into it from the
// working folder) and quits; the configuration file then holds the game's domain.
TEST_F(LauncherStartupTest, AddingAGameFromTheMainLoopWritesItsDomainToTheFile) {
	dir.makeDir("games");
	const std::string folder = gameFolder("games/quest", {"quest.dat", "QUEST.EXE"});
	gameFolder("games/another", {"readme.txt"});
	// The browser starts in the working directory, and here it must be the parent folder, so that
	// the user has to go into "quest".
	ASSERT_EQ(chdir((dir.path() + "/games").c_str()), 0);
	GUI::installLauncher();

	GameDetector detector;
	detector._force1xOverlay = true;
	ASSERT_TRUE(detector._targetName.isEmpty());

	// runLauncher sets the launcher's screen: 320 x 200, overlay scale 1.
	sys->initSize(320, 200, 1);
	const int w = 320, h = 200;
	// "Add Game..." (second row, first button).
	click(*sys, 10 + (w - 40) / 3 / 2, h - 16 - 8 - 32 + 8);
	// The browser lists "another" and "quest": go into "quest", then Choose.
	doubleClickBrowserRow(1);
	clickBrowserChoose();
	// The edit dialog: OK.
	clickEditGameButton(true);
	// Back in the launcher: Quit.
	click(*sys, 10 + 5, h - 16 - 8 + 8);

	runMainLoop(detector, sys);
	// Each dialog took exactly the events meant for it. Anything left over would mean that one did
	// not open or closed early.
	EXPECT_TRUE(sys->events.empty());

	// Reads the file again, so the checks below see what was written and not what is still in
	// memory.
	Common::ConfigManager::instance().loadConfigFile(dir.file("pellmar.ini").c_str());
	ASSERT_TRUE(cm().hasGameDomain("testquest")) << configText();
	EXPECT_EQ(get("path", "testquest"), folder + "/");
	EXPECT_EQ(get("lastselectedgame", "pellmar"), "testquest");
	const std::string text = configText();
	EXPECT_NE(text.find("[testquest]"), std::string::npos) << text;
	EXPECT_NE(text.find("path=" + folder + "/"), std::string::npos) << text;
	// Leaves the games folder, so the process does not stay in it when the test ends.
	EXPECT_EQ(chdir(dir.path().c_str()), 0);
}

} // End of anonymous namespace
