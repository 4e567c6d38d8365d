// The older build's volume rows: the master volume first, 0 to 255, loaded, shown, stored
// and removed with the other three, and the game dialog's override box following it.
#include "common/build-variant.h"
#include "gui/editgame.h"
#include "gui/options.h"
#include "gui/widget.h"

#include "gui_fixture.h"
#include "launcher_support.h"

namespace master_volume_test {

using LauncherTest::ConfigFixture;
using LauncherTest::Scripted;

// A dialog with only the volume rows, for a domain.
class VolumeRows : public Scripted<GUI::OptionsDialog> {
public:
	// Rows start at y 10, and addVolumeControls returns the y just below the last one. It is kept
	// in bottom so a test can check the total height: four rows of 16 pixels end at 74.
	explicit VolumeRows(const char *domain) : Scripted<GUI::OptionsDialog>(domain, 0, 0, 320, 240) {
		bottom = addVolumeControls(this, 10, GUI::kNormalWidgetSize);
	}
	// Rows count from the top: 0 master, 1 music, 2 sfx, 3 speech. The index is not checked, so
	// callers must stay within 0 to 3; value() uses the same order.
	GUI::SliderWidget *slider(int row) const {
		GUI::SliderWidget *const s[4] = {_masterVolumeSlider, _musicVolumeSlider, _sfxVolumeSlider, _speechVolumeSlider};
		return s[row];
	}
	GUI::StaticTextWidget *value(int row) const {
		GUI::StaticTextWidget *const v[4] = {_masterVolumeLabel, _musicVolumeLabel, _sfxVolumeLabel, _speechVolumeLabel};
		return v[row];
	}
	std::string text(int row) const { return value(row)->labelText().c_str(); }
	void enable(bool on) { setVolumeSettingsState(on); }
	// Goes straight to the dialog's handler with a null sender, so a test can send a command
	// without clicking a widget.
	void command(uint32 cmd, uint32 data) { handleCommand(nullptr, cmd, data); }
	void ok() { command(GUI::kOptionsOkCmd, 0); }
	int bottom;
};

class EditGame : public Scripted<GUI::EditGameDialog> {
public:
	explicit EditGame(const char *domain) : Scripted<GUI::EditGameDialog>(domain, GameSettings{"testquest", "Test Quest", 0}) {}
	bool overridden() const { return _volumeOverride->getState(); }
	// A null slider reads as not enabled, so this can also be asked of a dialog that has no master
	// row.
	bool masterEnabled() const { return _masterVolumeSlider && _masterVolumeSlider->isEnabled(); }
};

class OlderVolumeTest : public ConfigFixture {
protected:
	void SetUp() override {
		ConfigFixture::SetUp();
		// Must be set before a test constructs its dialog, because the rows are added in the
		// constructor.
		Common::setOlderBuild(true);
		// The older build's own default.
		cm().registerDefault("master_volume", 192);
	}
	void TearDown() override {
		// The switch outlives the fixture object, so it is put back for the tests that run
		// afterwards.
		Common::setOlderBuild(false);
		ConfigFixture::TearDown();
	}
};

TEST_F(OlderVolumeTest, FourRowsOfSixteenPixelsMasterFirst) {
	VolumeRows d("pellmar");
	EXPECT_EQ(d.bottom, 10 + 64);
	const uint32 commands[4] = {GUI::kMasterVolumeChanged, GUI::kMusicVolumeChanged, GUI::kSfxVolumeChanged,
	                            GUI::kSpeechVolumeChanged};
	EXPECT_EQ(commands[0], 0x6D617663u);
	for (int row = 0; row < 4; row++) {
		SCOPED_TRACE(row);
		ASSERT_NE(d.slider(row), nullptr);
		EXPECT_EQ(d.slider(row)->_y, 10 + 16 * row);
		// The bars end at x 190, 10 pixels before the value labels at 200. Row 3, for example, has
		// its bar at y 58 and its label at y 60.
		EXPECT_EQ(d.slider(row)->_x + d.slider(row)->_w, 5 + 185);
		EXPECT_EQ(d.slider(row)->_h, 12);
		EXPECT_EQ(d.value(row)->_x, 200);
		EXPECT_EQ(d.value(row)->_y, 10 + 16 * row + 2);
		// This dialog is never run, so these are the labels as constructed; the next test reads
		// the number shown once the dialog is open.
		EXPECT_EQ(d.text(row), "100%");
		EXPECT_TRUE(d.value(row)->_flags & GUI::kWidgetClearBg);
	}
	// The captions, each in the 100 pixels left of its bar.
	std::vector<std::string> captions;
	// The widget list runs from newest to oldest, so inserting at the front restores creation
	// order. The x of 5 keeps out the value labels, which are static texts too.
	for (GUI::Widget *w = d._firstWidget; w; w = w->_next)
		if (w->_type == GUI::kStaticTextWidget && w->_x == 5)
			captions.insert(captions.begin(), ((GUI::StaticTextWidget *)w)->labelText().c_str());
	EXPECT_EQ(captions, (std::vector<std::string>{"Master volume: ", "Music volume: ", "SFX volume: ", "Speech volume: "}));
}

TEST_F(OlderVolumeTest, AFreshConfigurationOpensAt192AndTheBarsEndAt255) {
	VolumeRows d("pellmar");
	std::string opened, moved;
	int top = -1;
	d.onTick = [&](int tick) {
		if (tick == 1) {
			opened = d.text(0);
			// Pressing 20 pixels past the right edge asks for more than the maximum, so the value
			// has to stop at 255. The opening text is read before this press changes it.
			d.slider(0)->handleMouseDown(d.slider(0)->_w + 20, 5, 1, 1);
			top = d.slider(0)->getValue();
			d.slider(0)->handleMouseUp(0, 0, 1, 1);
			moved = d.text(0);
			d.close();
		}
	};
	d.runModal();
	EXPECT_EQ(opened, "192");
	EXPECT_EQ(top, 255);
	EXPECT_EQ(moved, "255") << "the plain number, no percent sign";
}

TEST_F(OlderVolumeTest, OkStoresTheFourVolumesAndADisabledSectionRemovesThem) {
	// The first domain starts empty, to show values being added; the second holds all four keys,
	// to show them being removed.
	loadConfig("[pellmar]\n[game]\nmaster_volume=9\nmusic_volume=1\nsfx_volume=2\nspeech_volume=3\n");
	{
		VolumeRows d("pellmar");
		d.onTick = [&](int tick) {
			if (tick == 1) {
				d.slider(0)->setValue(0);
				d.ok();
			}
		};
		d.runModal();
	}
	EXPECT_EQ(get("master_volume", "pellmar"), "0");
	// The music slider was not touched, yet its opening value of 192 is stored: OK writes the rows
	// of an enabled section whether or not they moved. The master's 0 is likewise stored as a
	// value, not taken as unset.
	EXPECT_EQ(get("music_volume", "pellmar"), "192");
	// The other domain has master_volume=9, so this match can come only from the value just
	// stored.
	EXPECT_NE(configText().find("master_volume=0"), std::string::npos);

	VolumeRows d("game");
	d.onTick = [&](int tick) {
		if (tick == 1) {
			// With the section off, OK takes the keys out of the domain instead of writing the
			// sliders' values.
			d.enable(false);
			EXPECT_FALSE(d.slider(0)->isEnabled());
			EXPECT_FALSE(d.value(0)->isEnabled());
			d.ok();
		}
	};
	d.runModal();
	for (const char *key : {"master_volume", "music_volume", "sfx_volume", "speech_volume"})
		EXPECT_FALSE(has(key, "game")) << key;
}

TEST_F(OlderVolumeTest, TheGameDialogsOverrideFollowsTheMasterVolumeToo) {
	LauncherTest::registerTestEngine();
	const struct {
		bool older;
		bool overridden;
	} cases[] = {{true, true}, {false, false}};
	for (const auto &c : cases) {
		Common::setOlderBuild(c.older);
		// The master volume is the sole volume key here, so nothing else in the domain can tick
		// the override box.
		loadConfig("[pellmar]\n[testquest]\nmaster_volume=40\n");
		EditGame d("testquest");
		// Starts as the opposite of the expected state, so the check below fails if the tick never
		// runs.
		bool on = !c.overridden, enabled = false;
		d.onTick = [&](int tick) {
			if (tick == 1) {
				on = d.overridden();
				enabled = d.masterEnabled();
				d.close();
			}
		};
		d.runModal();
		EXPECT_EQ(on, c.overridden) << "older build " << c.older;
		EXPECT_EQ(enabled, c.older) << "older build " << c.older;
	}
}

} // namespace master_volume_test
