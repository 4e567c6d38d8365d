// The options dialogs: loading the groups from a domain, writing them on OK only,
// disabled groups, the volume labels, the paths of the global dialog and its layout.
#include "gui/options.h"

#include "gui/PopUpWidget.h"
#include "gui/TabWidget.h"
#include "gui_fixture.h"
#include "launcher_support.h"

namespace {

using LauncherTest::ConfigFixture;
using LauncherTest::Scripted;

// The global dialog with its controls in reach.
class Options : public Scripted<GUI::GlobalOptionsDialog> {
public:
	GUI::PopUpWidget *gfx() const { return _gfxPopUp; }
	GUI::PopUpWidget *render() const { return _renderModePopUp; }
	GUI::PopUpWidget *driver() const { return _midiPopUp; }
	GUI::CheckboxWidget *fullscreen() const { return _fullscreenCheckbox; }
	GUI::CheckboxWidget *subtitles() const { return _subCheckbox; }
	GUI::CheckboxWidget *mt32() const { return _mt32Checkbox; }
	GUI::SliderWidget *music() const { return _musicVolumeSlider; }
	GUI::StaticTextWidget *musicLabel() const { return _musicVolumeLabel; }
	GUI::StaticTextWidget *savePath() const { return _savePath; }
	GUI::StaticTextWidget *extraPath() const { return _extraPath; }
	GUI::StaticTextWidget *soundFont() const { return _soundFont; }
	// Calls the handler directly with a null sender, so a test can raise the command of a button
	// or slider without any mouse event.
	void command(uint32 cmd, uint32 data = 0) { handleCommand(nullptr, cmd, data); }

	// Runs the dialog: prepare() at tick 1, then finish() at tick 2, which ends it.
	int run(const std::function<void()> &prepare, const std::function<void()> &finish) {
		// Captured by copy, so the hook holds its own copies of both functions. What those
		// functions refer to in the test must still outlive the run.
		onTick = [=](int tick) {
			// An empty prepare is skipped. finish is called unchecked, so it must hold a function.
			if (tick == 1 && prepare)
				prepare();
			if (tick == 2)
				finish();
			// Backstop: if finish left the dialog open, it is closed here so that runModal() can
			// return instead of looping on.
			if (tick == 40 && isVisible())
				close();
		};
		return runModal();
	}
};

// A plain options dialog with all four groups on itself, for a game domain.
class GroupOptions : public Scripted<GUI::OptionsDialog> {
public:
	// The groups are stacked: each call returns the y at which the next group starts, so their
	// order here is the order on screen.
	explicit GroupOptions(const char *domain) : Scripted<GUI::OptionsDialog>(domain, 0, 0, 320, 240) {
		int y = addGraphicControls(this, 5, GUI::kNormalWidgetSize);
		y = addAudioControls(this, y, GUI::kNormalWidgetSize);
		y = addMIDIControls(this, y, GUI::kNormalWidgetSize);
		addVolumeControls(this, y, GUI::kNormalWidgetSize);
	}
	void enableAll(bool on) {
		setGraphicSettingsState(on);
		setAudioSettingsState(on);
		setMIDISettingsState(on);
		setVolumeSettingsState(on);
	}
	// True only when all four groups are enabled at once.
	bool flags() const { return _enableGraphicSettings && _enableAudioSettings && _enableMIDISettings && _enableVolumeSettings; }
	GUI::Widget *gfx() const { return _gfxPopUp; }
	GUI::Widget *soundFontButton() const { return _soundFontButton; }
	GUI::Widget *speechLabel() const { return _speechVolumeLabel; }
	void ok() { handleCommand(nullptr, GUI::kOptionsOkCmd, 0); }
};

class OptionsTest : public ConfigFixture {
protected:
	void cancel(Options &d) { d.command(GUI::kCloseCmd); }
	// Goes through the key handler instead of a command, which gives a different modal result: -1,
	// where cancel() gives 0.
	void escape(Options &d) { d.handleKeyDown(27, 27, 0); }
	void ok(Options &d) { d.command(GUI::kOptionsOkCmd); }
};

TEST_F(OptionsTest, OpeningLoadsEachGroupFromTheDomain) {
	// The spellings are deliberately loose: "1X" must find the entry "1x", and "yes" must count as
	// true, just like "true".
	loadConfig("[pellmar]\ngfx_mode=1X\nrender_mode=ega\nfullscreen=true\nmusic_driver=mt32\nsubtitles=yes\n"
	           "native_mt32=true\nmusic_volume=100\n");
	Options d;
	std::string gfx, render, driver, label;
	// Each starting value differs from the expected one, so the checks fail if the tick 1 function
	// never runs.
	bool full = false, subs = false, mt32 = false;
	int volume = -1;
	d.run(
		[&] {
			gfx = d.gfx()->getSelectedString().c_str();
			render = d.render()->getSelectedString().c_str();
			driver = d.driver()->getSelectedString().c_str();
			full = d.fullscreen()->getState();
			subs = d.subtitles()->getState();
			mt32 = d.mt32()->getState();
			volume = d.music()->getValue();
			label = d.musicLabel()->labelText().c_str();
		},
		[&] { d.close(); });
	EXPECT_EQ(gfx, "1x");
	EXPECT_EQ(render, "EGA");
	EXPECT_EQ(driver, "MT-32");
	EXPECT_TRUE(full);
	EXPECT_TRUE(subs);
	EXPECT_TRUE(mt32);
	EXPECT_EQ(volume, 100);
	EXPECT_EQ(label, "100");
}

TEST_F(OptionsTest, DefaultsSelectTheDefaultEntries) {
	loadConfig("[pellmar]\nmusic_driver=bogus\n");
	Options d;
	std::string gfx, render, driver;
	d.run(
		[&] {
			gfx = d.gfx()->getSelectedString().c_str();
			render = d.render()->getSelectedString().c_str();
			driver = d.driver()->getSelectedString().c_str();
		},
		[&] { ok(d); });
	EXPECT_EQ(gfx, "<default>");
	EXPECT_EQ(render, "<default>");
	EXPECT_EQ(driver, "Default");
	// OK: no graphics mode is written, the default render mode is the empty text, and
	// the unknown driver becomes "auto".
	EXPECT_FALSE(has("gfx_mode", "pellmar"));
	// This key must exist after OK, while gfx_mode above must not: the two default entries are
	// stored differently.
	EXPECT_TRUE(has("render_mode", "pellmar"));
	EXPECT_EQ(get("render_mode", "pellmar"), "");
	EXPECT_EQ(get("music_driver", "pellmar"), "auto");
	EXPECT_EQ(get("fullscreen", "pellmar"), "false");
	// The fallback has to reach the configuration text too, not just the value that get() returns.
	EXPECT_NE(configText().find("music_driver=auto"), std::string::npos);
}

TEST_F(OptionsTest, OkWritesTheChangedValuesToTheFile) {
	Options d;
	d.run(
		[&] {
			// Chosen by its index, counted from 0, so this depends on the order of the list. The
			// two pop-ups set by tag below do not.
			d.gfx()->setSelected(4); // "2x"
			d.render()->setSelectedTag(Common::kRenderModeAmiga);
			d.fullscreen()->setState(true);
			d.driver()->setSelectedTag(10);
			d.music()->setValue(256);
			// Sent by hand after setValue(), with the same value. The label must then read 256.
			d.command(GUI::kMusicVolumeChanged, 256);
		},
		[&] { ok(d); });
	// The dialog has closed, but its widgets live as long as d, so the label can still be read.
	EXPECT_EQ(d.musicLabel()->labelText(), "256");
	const std::string text = configText();
	for (const char *line : {"gfx_mode=2x", "render_mode=amiga", "fullscreen=true", "music_driver=adlib",
	                         "music_volume=256"})
		EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

TEST_F(OptionsTest, CancelAndEscapeChangeNothing) {
	loadConfig("[pellmar]\nsavepath=/old/saves\nfullscreen=false\nmusic_volume=50\n");
	// Comparing the whole text also catches keys that a cancelled dialog might add, beyond the
	// three values checked one by one.
	const std::string before = configText();
	// Round 0 cancels and round 1 presses Escape. Each builds a new dialog, so the second starts
	// from the configuration and not from edited widgets.
	for (int way = 0; way < 2; way++) {
		Options d;
		const int result = d.run(
			[&] {
				d.savePath()->setLabel("/new/saves");
				d.fullscreen()->setState(true);
				d.music()->setValue(200);
			},
			[&] {
				if (way == 0)
					cancel(d);
				else
					escape(d);
			});
		EXPECT_EQ(result, way == 0 ? 0 : -1);
		EXPECT_EQ(get("savepath", "pellmar"), "/old/saves") << way;
		EXPECT_EQ(get("fullscreen", "pellmar"), "false") << way;
		EXPECT_EQ(get("music_volume", "pellmar"), "50") << way;
		EXPECT_EQ(configText(), before) << way;
	}
}

TEST_F(OptionsTest, TheSavePathShowsTheWorkingFolderWhenUnsetAndOkStoresIt) {
	cm().registerDefault("savepath", "");
	Options d;
	std::string shown, extra, font;
	d.run(
		[&] {
			shown = d.savePath()->labelText().c_str();
			extra = d.extraPath()->labelText().c_str();
			font = d.soundFont()->labelText().c_str();
		},
		[&] { ok(d); });
	char cwd[4096];
	// Stops the test on failure, since cwd would then hold nothing fit to compare.
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	EXPECT_EQ(shown, cwd);
	EXPECT_EQ(extra, "None");
	EXPECT_EQ(font, "None");
	// OK turns the folder that was merely shown as a fallback into a stored value.
	EXPECT_EQ(get("savepath", "pellmar"), cwd);
	// "None" is never written.
	EXPECT_FALSE(has("extrapath", "pellmar"));
	EXPECT_FALSE(has("soundfont", "pellmar"));
}

TEST_F(OptionsTest, PathsChosenWithTheBrowserAreStoredOnOk) {
	loadConfig("[pellmar]\nextrapath=/extra\nsoundfont=/fonts/a.sf2\n");
	dir.writeFile("fonts/b.sf2", "x");
	Options d;
	std::string extraBefore, fontBefore;
	d.run(
		[&] {
			extraBefore = d.extraPath()->labelText().c_str();
			fontBefore = d.soundFont()->labelText().c_str();
			// The browser opens in the working folder; "Choose" with nothing selected
			// takes it.
			LauncherTest::click(*sys, 250, 210);
			// The click is queued before this call because the browser runs inside it and needs
			// the event to close.
			d.command(GUI::kChooseSaveDirCmd);
		},
		[&] { ok(d); });
	EXPECT_EQ(extraBefore, "/extra");
	EXPECT_EQ(fontBefore, "/fonts/a.sf2");
	// The browser's result ends in a slash, unlike the working folder stored in the test before.
	EXPECT_EQ(get("savepath", "pellmar"), dir.path() + "/");
	// Choosing one path must leave the others as they were loaded.
	EXPECT_EQ(get("extrapath", "pellmar"), "/extra");
}

TEST_F(OptionsTest, ADisabledGroupHasItsKeysRemovedOnOk) {
	// Holds keys from all four groups, plus description, which belongs to none of them and so must
	// survive.
	loadConfig("[pellmar]\n[game]\ngfx_mode=2x\nrender_mode=cga\nfullscreen=true\naspect_ratio=true\n"
	           "music_driver=adlib\nsubtitles=true\nmulti_midi=true\nnative_mt32=true\nenable_gs=true\n"
	           "music_volume=1\nsfx_volume=2\nspeech_volume=3\ndescription=Kept\n");
	GroupOptions d("game");
	d.onTick = [&](int tick) {
		if (tick == 1) {
			d.enableAll(false);
			// One widget each from the graphics, MIDI and volume groups shows that the state
			// reaches pop-ups, buttons and labels.
			EXPECT_FALSE(d.gfx()->isEnabled());
			EXPECT_FALSE(d.soundFontButton()->isEnabled());
			EXPECT_FALSE(d.speechLabel()->isEnabled());
			d.ok();
		}
	};
	EXPECT_EQ(d.runModal(), 1);
	for (const char *key : {"gfx_mode", "render_mode", "fullscreen", "aspect_ratio", "music_driver", "subtitles",
	                        "multi_midi", "native_mt32", "enable_gs", "music_volume", "sfx_volume", "speech_volume"})
		EXPECT_FALSE(has(key, "game")) << key;
	EXPECT_EQ(get("description", "game"), "Kept");
	// Searches the whole text, so the key must not have moved to another section either.
	EXPECT_EQ(configText().find("gfx_mode"), std::string::npos);
}

TEST_F(OptionsTest, EnabledGroupsWriteIntoTheirOwnDomain) {
	loadConfig("[pellmar]\nmusic_volume=10\n[game]\ndescription=Kept\n");
	GroupOptions d("game");
	// The groups start enabled without any call to enableAll().
	EXPECT_TRUE(d.flags());
	d.onTick = [&](int tick) {
		if (tick == 1)
			d.ok();
	};
	d.runModal();
	EXPECT_EQ(get("music_volume", "game"), "10"); // loaded through the global value
	// Set in neither section, yet an enabled group still writes its unticked checkbox as an
	// explicit "false".
	EXPECT_EQ(get("multi_midi", "game"), "false");
	EXPECT_EQ(get("music_volume", "pellmar"), "10");
	// The write must stay in [game]. The global section supplies values but gains no keys.
	EXPECT_FALSE(has("multi_midi", "pellmar"));
}

TEST_F(OptionsTest, TheGlobalDialogHasFourTabsAndItsButtons) {
	Options d;
	// The small layout on 320 x 240: 10 pixels free on each side (320 - 2 x 10 = 300), and 20 +
	// 220 = 240 reaches the bottom edge.
	EXPECT_EQ(d._x, 10);
	EXPECT_EQ(d._y, 20);
	EXPECT_EQ(d._w, 300);
	EXPECT_EQ(d._h, 220);
	GUI::TabWidget *tab = nullptr;
	std::vector<std::string> buttons;
	for (GUI::Widget *w = d._firstWidget; w; w = w->_next) {
		// The casts here and below are valid only because _type is checked first.
		if (w->_type == GUI::kTabWidget)
			tab = (GUI::TabWidget *)w;
		// Inserting at the front reverses the widget list, so the expected order below is the
		// opposite of the list's own.
		if (w->_type == GUI::kButtonWidget)
			buttons.insert(buttons.begin(), ((GUI::ButtonWidget *)w)->labelText().c_str());
	}
	// The pointer is used right below, so a missing tab widget has to end the test here.
	ASSERT_NE(tab, nullptr);
	EXPECT_EQ(tab->getTabCount(), 4);
	EXPECT_EQ(tab->getActiveTab(), 0);
	EXPECT_EQ(tab->_h, 220 - 16 - 18);
	EXPECT_EQ(buttons, (std::vector<std::string>{"Cancel", "OK"}));

	sys->initSize(320, 240, 2); // a 640 x 480 overlay: the big layout
	// The size is worked out during construction, so a second dialog is built after the resize.
	// Its height leaves 40 lines above and below: 40 + 400 + 40 = 480.
	Options big;
	EXPECT_EQ(big._y, 40);
	EXPECT_EQ(big._h, 480 - 80);
	EXPECT_EQ(big._w, 620);
	// Puts the scale back to 1 before the test ends.
	sys->initSize(320, 240, 1);
}

} // End of anonymous namespace
