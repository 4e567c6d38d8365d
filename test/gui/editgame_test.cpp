// The edit-game dialog: layout, the fields it loads and stores, the id check, the id
// field's characters, the override boxes and the paths.
#include "gui/editgame.h"

#include "gui/PopUpWidget.h"
#include "gui/TabWidget.h"
#include "gui_fixture.h"
#include "launcher_support.h"

namespace {

using LauncherTest::ConfigFixture;
using LauncherTest::Scripted;

// The id and description equal those of the test engine's first row, so the dialog and the
// registered plugin speak of the same game.
const GameSettings kQuest = {"testquest", "Test Quest", 0};

// Gives the tests access to the dialog's own widgets and commands. The getters return the dialog's
// pointers, so they are usable only while the dialog object lives.
class EditGame : public Scripted<GUI::EditGameDialog> {
public:
	EditGame(const char *domain, GameSettings game = kQuest) : Scripted<GUI::EditGameDialog>(domain, game) {}

	GUI::EditTextWidget *name() const { return _nameField; }
	GUI::DomainEditTextWidget *id() const { return _idField; }
	GUI::PopUpWidget *language() const { return _languageMenu; }
	GUI::PopUpWidget *platform() const { return _platformMenu; }
	GUI::CheckboxWidget *korean() const { return _koreanModeCheckbox; }
	// Groups are numbered 0 graphics, 1 audio, 2 MIDI, 3 volume. The index is not checked, so
	// callers must stay within 0 to 3.
	GUI::CheckboxWidget *override(int group) const {
		GUI::CheckboxWidget *const boxes[4] = {_graphicsOverride, _audioOverride, _midiOverride, _volumeOverride};
		return boxes[group];
	}
	// Gives one control to stand for each group, in the same order as override(). The MIDI popup
	// belongs to group 1, audio; group 2 is represented by the MT-32 checkbox.
	GUI::Widget *groupControl(int group) const {
		GUI::Widget *const controls[4] = {_gfxPopUp, _midiPopUp, _mt32Checkbox, _musicVolumeSlider};
		return controls[group];
	}
	// 0 is the game path, 1 the extra path, 2 the save path.
	std::string label(int which) const {
		GUI::StaticTextWidget *const labels[3] = {_gamePathLabel, _extraPathLabel, _savePathLabel};
		return labels[which]->labelText().c_str();
	}
	void setIdText(const char *text) { _idField->setEditString(text); }
	// Calls the handler directly with no sender, so whatever the command does, nested dialogs
	// included, has happened when this returns.
	void command(uint32 cmd, uint32 data = 0) { handleCommand(nullptr, cmd, data); }
	void ok() { command(GUI::kOptionsOkCmd); }

	// prepare() at tick 1, finish() at tick 2; closes by itself later if still open.
	int run(const std::function<void()> &prepare, const std::function<void()> &finish) {
		// The lambda keeps its own copies of both scripts. The tick counter starts at 0 and is not
		// reset, so an object serves for one run() only: a second would already be past ticks 1
		// and 2.
		onTick = [=](int tick) {
			if (tick == 1 && prepare)
				prepare();
			if (tick == 2 && finish)
				finish();
			// Reached only if finish() did not close the dialog, which is how a test sees that OK
			// was refused.
			if (tick == 30 && isVisible()) {
				stillOpen = true;
				close();
			}
		};
		// In the tests below the result is 1 after OK, 0 after Cancel and -1 after Escape.
		return runModal();
	}
	bool stillOpen = false;
};

class EditGameTest : public ConfigFixture {
protected:
	void SetUp() override {
		ConfigFixture::SetUp();
		// Needed before each test, because the base TearDown() unloads all plugins.
		LauncherTest::registerTestEngine();
	}
};

TEST_F(EditGameTest, LayoutOnTheHandheldScreen) {
	loadConfig("[pellmar]\n[testquest]\npath=/games/quest\n");
	EditGame d("testquest");
	// On the 320x240 overlay this leaves 10 pixels free at either side, 40 above and 20 below (40
	// + 180 = 220).
	EXPECT_EQ(d._x, 10);
	EXPECT_EQ(d._y, 40);
	EXPECT_EQ(d._w, 300);
	EXPECT_EQ(d._h, 180);
	std::vector<std::pair<std::string, int>> buttons;
	GUI::TabWidget *tab = nullptr;
	for (GUI::Widget *w = d._firstWidget; w; w = w->_next) {
		if (w->_type == GUI::kButtonWidget) {
			// Inserting at the front reverses the walk, so the expected list starts with Cancel
			// although the walk meets OK first.
			buttons.insert(buttons.begin(), {((GUI::ButtonWidget *)w)->labelText().c_str(), w->_x});
			EXPECT_EQ(w->_y, 156);
		}
		// The type field is what makes the cast below valid, so it has to be tested first.
		if (w->_type == GUI::kTabWidget)
			tab = (GUI::TabWidget *)w;
	}
	EXPECT_EQ(buttons, (std::vector<std::pair<std::string, int>>{{"Cancel", 136}, {"OK", 218}}));
	ASSERT_NE(tab, nullptr);
	EXPECT_EQ(tab->_w, 300);
	EXPECT_EQ(tab->_h, 146);
	EXPECT_EQ(tab->getTabCount(), 6);
	EXPECT_EQ(tab->getActiveTab(), 0);
	// 17 languages and 10 platforms after "<default>" and a separator.
	EXPECT_EQ(d.language()->numEntries(), 19);
	EXPECT_EQ(d.platform()->numEntries(), 12);
	EXPECT_EQ(d.label(0), "/games/quest");
	// Neither extrapath nor savepath is in the domain, and each label has its own text for that.
	EXPECT_EQ(d.label(1), "None");
	EXPECT_EQ(d.label(2), "Default");
}

TEST_F(EditGameTest, AnEmptyDescriptionShowsTheEnginesAndOkStoresIt) {
	loadConfig("[pellmar]\n[testquest]\npath=/q\n");
	EditGame d("testquest");
	std::string shown;
	// The name is copied at tick 1, before OK, so it shows what the dialog loaded: the domain has
	// no description and the text comes from kQuest.
	EXPECT_EQ(d.run([&] { shown = d.name()->getEditString().c_str(); }, [&] { d.ok(); }), 1);
	EXPECT_EQ(shown, "Test Quest");
	EXPECT_EQ(get("description", "testquest"), "Test Quest");
	// Looks in the file itself, since get() only proves the value in memory.
	EXPECT_NE(configText().find("description=Test Quest"), std::string::npos);
}

TEST_F(EditGameTest, AClearedNameIsStoredEmpty) {
	loadConfig("[pellmar]\n[testquest]\ndescription=Mine\n");
	EditGame d("testquest");
	d.run([&] { d.name()->setEditString(""); }, [&] { d.ok(); });
	// Presence is checked apart from the value, so that a removed key cannot pass for an empty
	// one.
	EXPECT_TRUE(has("description", "testquest"));
	EXPECT_EQ(get("description", "testquest"), "");
}

TEST_F(EditGameTest, TheIdFieldTakesOnlyDomainNameCharacters) {
	loadConfig("[pellmar]\n[testquest]\n");
	EditGame d("testquest");
	// Opened without a modal loop: the keys go straight to the field, and the test must close the
	// dialog itself.
	d.open();
	GUI::DomainEditTextWidget *id = d.id();
	struct Case {
		uint16 ascii;
		bool taken;
	};
	const Case cases[] = {{' ', false}, {'.', false}, {0xB0, false}, {0xA1, false}, {'/', false},
	                      {'_', true},  {'-', true},  {'Z', true},   {'7', true}};
	for (const Case &c : cases) {
		// Each case starts again from five characters, so a taken key gives 6 and a refused one
		// leaves 5.
		id->setEditString("quest");
		EXPECT_EQ(id->handleKeyDown(c.ascii, c.ascii, 0), c.taken) << c.ascii;
		EXPECT_EQ(id->getEditString().size(), c.taken ? 6 : 5) << c.ascii;
	}
	d.close();
}

TEST_F(EditGameTest, AnUnchangedIdNeedsNoCheck) {
	loadConfig("[pellmar]\n[testquest]\ndescription=Q\n");
	EditGame d("testquest");
	// The domain "testquest" exists, so a check for taken ids would refuse it here; the result 1
	// shows that keeping the id passes. A null prepare is skipped by run().
	EXPECT_EQ(d.run(nullptr, [&] { d.ok(); }), 1);
	EXPECT_TRUE(cm().hasGameDomain("testquest"));
	EXPECT_EQ(d.getDomain(), "testquest");
}

TEST_F(EditGameTest, ATakenOrEmptyIdIsRefusedWithAMessage) {
	// "TESTQUEST" differs from the dialog's own id only in case and is still refused: only the
	// exact old spelling counts as unchanged, and taken ids are compared without regard to case.
	const char *const refused[] = {"other", "TESTQUEST", "OTHER", ""};
	for (const char *newId : refused) {
		loadConfig("[pellmar]\n[testquest]\ndescription=Q\n[other]\ndescription=O\n");
		const std::string before = configText();
		EditGame d("testquest");
		d.run(
			[&] { d.setIdText(newId); },
			[&] {
				// The message box opens; its OK key (a line feed) closes it.
				sys->pushKey(10, 10);
				d.ok();
			});
		// The refusal must leave the dialog open for another try, so it is still there at tick 30.
		EXPECT_TRUE(d.stillOpen) << newId;
		EXPECT_EQ(d.getDomain(), "testquest");
		EXPECT_EQ(get("description", "testquest"), "Q");
		EXPECT_EQ(get("description", "other"), "O");
		EXPECT_EQ(configText(), before);
	}
}

TEST_F(EditGameTest, AFreeIdMovesTheDomainWithAllItsKeys) {
	loadConfig("[pellmar]\n[testquest]\ndescription=Q\npath=/q\ntalkspeed=5\n");
	EditGame d("testquest");
	// The new id uses a hyphen, an underscore and a digit, all of which the id field accepts when
	// typed.
	EXPECT_EQ(d.run([&] { d.setIdText("my-quest_2"); }, [&] { d.ok(); }), 1);
	EXPECT_FALSE(cm().hasGameDomain("testquest"));
	ASSERT_TRUE(cm().hasGameDomain("my-quest_2"));
	// The dialog itself must follow the move, or a caller asking for the domain would get a name
	// that no longer exists.
	EXPECT_EQ(d.getDomain(), "my-quest_2");
	EXPECT_EQ(get("talkspeed", "my-quest_2"), "5");
	EXPECT_EQ(get("path", "my-quest_2"), "/q");
	// This key was not in the file: OK stores the state of the Korean box even when nobody touched
	// it.
	EXPECT_EQ(get("v1_korean_mode", "my-quest_2"), "false");
	EXPECT_NE(configText().find("[my-quest_2]"), std::string::npos);
	EXPECT_EQ(configText().find("[testquest]"), std::string::npos);
	// The domain was known by its name alone: it keeps its game under "gameid", and so
	// stays startable (a second renaming keeps that id).
	EXPECT_EQ(get("gameid", "my-quest_2"), "testquest");
	// An empty string means that nothing prevents the start.
	EXPECT_TRUE(GameDetector::startProblem("my-quest_2").isEmpty());
	EditGame again("my-quest_2");
	// Now the domain has a gameid of its own, which must survive; writing the previous domain name
	// there would give "my-quest_2", which is no game of the test engine.
	EXPECT_EQ(again.run([&] { again.setIdText("third"); }, [&] { again.ok(); }), 1);
	EXPECT_EQ(get("gameid", "third"), "testquest");
}

TEST_F(EditGameTest, OverrideBoxesFollowTheKeysOfTheirGroup) {
	// The keys are lines for the game's section, and on[] is indexed by group as in override().
	struct Case {
		const char *keys;
		bool on[4];
	};
	const Case cases[] = {
		{"", {false, false, false, false}},
		{"subtitles=true\n", {false, true, false, false}},
		{"render_mode=cga\n", {true, false, false, false}}, // not only fullscreen and aspect_ratio
		{"gfx_mode=2x\n", {true, false, false, false}},
		{"aspect_ratio=true\nenable_gs=true\nspeech_volume=9\n", {true, false, true, true}},
	};
	for (const Case &c : cases) {
		// The global section sets subtitles in every case, yet the first row expects the audio box
		// off: only keys in the game's own section tick a box. In the last row aspect_ratio ticks
		// group 0, enable_gs 2 and speech_volume 3, leaving 1 off.
		loadConfig(std::string("[pellmar]\nsubtitles=true\n[testquest]\n") + c.keys);
		EditGame d("testquest");
		d.run(
			[&] {
				for (int g = 0; g < 4; g++) {
					EXPECT_EQ(d.override(g)->getState(), c.on[g]) << c.keys << " group " << g;
					// The group's control must be enabled exactly when its box is ticked.
					EXPECT_EQ(d.groupControl(g)->isEnabled(), c.on[g]) << c.keys << " group " << g;
				}
			},
			[&] { d.close(); });
	}
}

TEST_F(EditGameTest, AGraphicsModeOrRenderModeAloneSurvivesOk) {
	// Each key is the only one of the graphics group. If it failed to tick the box, OK would treat
	// the group as not overridden and remove the line.
	const char *const alone[] = {"render_mode=cga", "gfx_mode=2x"};
	for (const char *line : alone) {
		loadConfig(std::string("[pellmar]\n[testquest]\n") + line + "\n");
		EditGame d("testquest");
		d.run(nullptr, [&] { d.ok(); });
		EXPECT_NE(configText().find(line), std::string::npos) << line << " in\n" << configText();
	}
}

TEST_F(EditGameTest, TickingAnOverrideStoresTheGroupAndUntickingRemovesIt) {
	loadConfig("[pellmar]\n[testquest]\nmusic_volume=20\n");
	EditGame d("testquest");
	d.run(
		[&] {
			// music_volume in the file has ticked this box on loading, so the change here is a
			// real one.
			d.override(3)->setState(false);
			d.override(1)->setState(true);
		},
		[&] { d.ok(); });
	EXPECT_FALSE(has("music_volume", "testquest"));
	// Neither audio key was in the file: ticking the box stores the group's current values, not
	// just changed ones.
	EXPECT_TRUE(has("subtitles", "testquest"));
	EXPECT_TRUE(has("music_driver", "testquest"));
}

TEST_F(EditGameTest, LanguageAndPlatformMenusLoadAndStore) {
	loadConfig("[pellmar]\n[testquest]\nlanguage=de\nplatform=amiga\n");
	EditGame d("testquest");
	std::string language, platform;
	d.run(
		[&] {
			language = d.language()->getSelectedString().c_str();
			platform = d.platform()->getSelectedString().c_str();
			// Choosing the default removes the key on OK instead of storing a value for it.
			d.language()->setSelected(0); // <default>
			d.platform()->setSelectedTag(Common::kPlatformMacintosh);
		},
		[&] { d.ok(); });
	EXPECT_EQ(language, "German");
	EXPECT_EQ(platform, "Amiga");
	EXPECT_FALSE(has("language", "testquest"));
	EXPECT_EQ(get("platform", "testquest"), "macintosh");

	// An unknown code selects "<default>".
	loadConfig("[pellmar]\n[testquest]\nlanguage=xx\nplatform=zz\n");
	// Only the selection is looked at here, and the dialog is closed without storing.
	EditGame unknown("testquest");
	unknown.run(
		[&] {
			EXPECT_EQ(unknown.language()->getSelected(), 0);
			EXPECT_EQ(unknown.platform()->getSelected(), 0);
		},
		[&] { unknown.close(); });
}

TEST_F(EditGameTest, TheKoreanModeBoxWritesBothKeys) {
	for (bool on : {true, false}) {
		// The file starts with the opposite of the wanted state, so both passes make a real
		// change.
		loadConfig(std::string("[pellmar]\n[testquest]\nv1_korean_mode=") + (on ? "false" : "true") + "\n");
		EditGame d("testquest");
		// Starts with the value the check below rejects, so the test fails if the script never
		// runs.
		bool loaded = on;
		d.run(
			[&] {
				loaded = d.korean()->getState();
				d.korean()->setState(on);
			},
			[&] { d.ok(); });
		EXPECT_EQ(loaded, !on);
		EXPECT_EQ(get("v1_korean_mode", "testquest"), on ? "true" : "false");
		EXPECT_EQ(get("v1_korean_only", "testquest"), on ? "true" : "false");
	}
}

TEST_F(EditGameTest, ExtraAndSavePathsStayAbsentUntilChosen) {
	loadConfig("[pellmar]\nextrapath=/global/extra\n[testquest]\npath=/q\n");
	{
		// The three blocks share one configuration without reloading it, so each dialog starts
		// from what the previous one stored.
		EditGame d("testquest");
		std::string extra;
		d.run([&] { extra = d.label(1); }, [&] { d.ok(); });
		EXPECT_EQ(extra, "None"); // the global value is not the game's
		EXPECT_FALSE(has("extrapath", "testquest"));
		EXPECT_FALSE(has("savepath", "testquest"));
		EXPECT_EQ(get("path", "testquest"), "/q");
	}
	{
		// The browser opens in the working folder; its "Choose" takes it.
		EditGame d("testquest");
		d.run(
			[&] {
				// The click must be queued first, because the browser runs inside the command and
				// takes its events from the queue. The second click is queued only after the first
				// browser has closed.
				LauncherTest::click(*sys, 250, 210);
				d.command(GUI::kCmdExtraBrowser);
				LauncherTest::click(*sys, 250, 210);
				d.command(GUI::kCmdSaveBrowser);
			},
			[&] { d.ok(); });
		// The fixture made the temporary folder the working folder; the stored path ends in a
		// slash.
		EXPECT_EQ(get("extrapath", "testquest"), dir.path() + "/");
		EXPECT_EQ(get("savepath", "testquest"), dir.path() + "/");
	}
	{
		// A browser left with Cancel changes nothing.
		EditGame d("testquest");
		d.run(
			[&] {
				// 27 is the Escape key, queued before the command for the same reason as the
				// clicks above.
				sys->pushKey(27, 27);
				d.command(GUI::kCmdGameBrowser);
			},
			[&] { d.ok(); });
		EXPECT_EQ(get("path", "testquest"), "/q");
	}
}

TEST_F(EditGameTest, CancelAndEscapeLeaveTheDomainAndFileAsTheyWere) {
	loadConfig("[pellmar]\n[testquest]\ndescription=Q\nlanguage=de\n");
	// Writes the file once before the snapshot, so the comparison is with text in the manager's
	// own layout.
	cm().flushToDisk();
	const std::string before = configText();
	for (int way = 0; way < 2; way++) {
		EditGame d("testquest");
		const int result = d.run(
			[&] {
				// Changes a text, the id, a checkbox and an override group, so that anything
				// stored too early shows up in one of the checks below.
				d.name()->setEditString("Changed");
				d.setIdText("renamed");
				d.korean()->setState(true);
				d.override(0)->setState(true);
			},
			[&] {
				if (way == 0)
					d.command(GUI::kCloseCmd);
				else
					d.handleKeyDown(27, 27, 0);
			});
		// The two ways out discard the same edits but are told apart by their result.
		EXPECT_EQ(result, way == 0 ? 0 : -1);
		EXPECT_EQ(get("description", "testquest"), "Q");
		EXPECT_FALSE(has("v1_korean_mode", "testquest"));
		// fullscreen belongs to the graphics group, whose box was ticked above.
		EXPECT_FALSE(has("fullscreen", "testquest"));
		EXPECT_FALSE(cm().hasGameDomain("renamed"));
		EXPECT_EQ(configText(), before);
	}
}

} // End of anonymous namespace
