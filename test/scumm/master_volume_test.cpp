// The older build's master volume over SCUMM's music engine and mixer: the products, the
// clamping of unchecked settings, and iMUSE Digital's halved groups.
#include "common/build-variant.h"
#include "gui/widget.h"
#include "scumm/dialogs.h"
#include "scumm/master_volume.h"
#include "sound/mixer.h"

#include "dialog_driver.h"
#include "scumm_fixture.h"
#include "support/scumm/image.h"

namespace ScummTest {
namespace master_volume_test {

// Each row feeds raw settings through masterVolumeLevels and checks all seven results. Without
// iMUSE Digital, the master scales the music engine and the effects but not the music channels:
// 192 * 128 / 255 gives 96, rounded down. Speech takes the effects' level, so its own 50 has no
// influence, and the groups stay at 127. With iMUSE Digital the three mixer levels equal the
// master, and each group is half its setting, so 3 becomes 1.
TEST(ScummMasterVolumeTest, TheMasterVolumeScalesTheLevels) {
	const struct {
		const char *what;
		int master, music, sfx, speech;
		bool digital;
		// music engine, music, effects, speech; iMUSE Digital's music, effects, speech
		Scumm::MasterVolumeLevels want;
	} cases[] = {
		{"full master leaves music as set", 255, 192, 192, 192, false, {192, 192, 192, 192, 127, 127, 127}},
		{"half master halves the effects", 128, 192, 192, 50, false, {96, 192, 96, 96, 127, 127, 127}},
		{"master 0 silences all but music channels", 0, 192, 192, 192, false, {0, 192, 0, 0, 127, 127, 127}},
		{"settings past the range are clamped first", 1000, 300, -5, 999, false, {255, 255, 0, 0, 127, 127, 127}},
		{"a negative master is 0", -40, 200, 200, 200, false, {0, 200, 0, 0, 127, 127, 127}},
		{"digital: the master over all, halved groups", 255, 192, 100, 255, true, {192, 255, 255, 255, 96, 50, 127}},
		{"digital: master 0 is silence", 0, 255, 255, 255, true, {0, 0, 0, 0, 127, 127, 127}},
		{"digital: half master", 128, 255, 255, 255, true, {128, 128, 128, 128, 127, 127, 127}},
		{"digital: odd settings round down", 255, 1, 3, 0, true, {1, 255, 255, 255, 0, 1, 0}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const Scumm::MasterVolumeLevels got = Scumm::masterVolumeLevels(c.master, c.music, c.sfx, c.speech, c.digital);
		EXPECT_EQ(got.musicEngine, c.want.musicEngine);
		EXPECT_EQ(got.music, c.want.music);
		EXPECT_EQ(got.effects, c.want.effects);
		EXPECT_EQ(got.speech, c.want.speech);
		EXPECT_EQ(got.groupMusic, c.want.groupMusic);
		EXPECT_EQ(got.groupEffects, c.want.groupEffects);
		EXPECT_EQ(got.groupSpeech, c.want.groupSpeech);
	}
}

class ScummMasterVolume : public ScummFixture {
protected:
	// The older-build switch is not part of the engine or the fixture, so it is put back here;
	// otherwise it would stay on for the tests that run afterwards.
	void TearDown() override {
		Common::setOlderBuild(false);
		ScummFixture::TearDown();
	}
	// Reads the level back from the engine's mixer, so the tests below check what was really
	// applied and not just the computed numbers.
	int volume(Scumm::ScummEngine *e, Audio::Mixer::SoundType type) { return e->_mixer->getVolumeForSoundType(type); }
};

TEST_F(ScummMasterVolume, TheOlderBuildAppliesTheMasterVolumeAtStart) {
	// The switch and the settings must be in place before startBuilt, because the first checks
	// rely on the volumes applied during the start.
	Common::setOlderBuild(true);
	set("master_volume", "128");
	set("music_volume", "200");
	set("sfx_volume", "192");
	set("speech_volume", "10");
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(volume(e, Audio::Mixer::kSoundTypeMusic), 200);
	EXPECT_EQ(volume(e, Audio::Mixer::kSoundTypeEffects), 96);
	// Scaled by itself, the speech setting of 10 would give 10 * 128 / 255 = 5.
	EXPECT_EQ(volume(e, Audio::Mixer::kSoundTypeSpeech), 96) << "speech follows the effects";

	// pellmar ignores the key.
	Common::setOlderBuild(false);
	// The same engine and settings are applied again with the switch off: effects return to the
	// unscaled 192 and speech to its own 10.
	e->applyVolumeSettings();
	EXPECT_EQ(volume(e, Audio::Mixer::kSoundTypeEffects), 192);
	EXPECT_EQ(volume(e, Audio::Mixer::kSoundTypeSpeech), 10);
}

TEST_F(ScummMasterVolume, IMuseDigitalPlaysThroughTheMasterVolume) {
	_game->writeFile("dig.la0", "x");
	Scumm::ScummEngine *e = create("dig");
	ASSERT_NE(e, nullptr);
	// The music engine is chosen by hand here, and the check after it makes sure that iMUSE
	// Digital is in use before any volume is applied.
	e->chooseMusicEngine(e->_allowedMusicDrivers);
	ASSERT_NE(e->_imuseDigitalPlayer, nullptr);
	Common::setOlderBuild(true);
	set("master_volume", "0");
	e->applyVolumeSettings();
	// Music falls silent too, whereas without iMUSE Digital its mixer level would keep the music
	// setting.
	EXPECT_EQ(volume(e, Audio::Mixer::kSoundTypeMusic), 0);
	EXPECT_EQ(volume(e, Audio::Mixer::kSoundTypeEffects), 0);
	EXPECT_EQ(volume(e, Audio::Mixer::kSoundTypeSpeech), 0);
	set("master_volume", "255");
	set("speech_volume", "255");
	e->applyVolumeSettings();
	EXPECT_EQ(volume(e, Audio::Mixer::kSoundTypeSpeech), 255);
}

// The in-game options with the master row in reach.
class OlderConfigDialog : public Scumm::ConfigDialog {
public:
	explicit OlderConfigDialog(Scumm::ScummEngine *e) : Scumm::ConfigDialog(e) {}
	GUI::SliderWidget *master() const { return _masterVolumeSlider; }
};

TEST_F(ScummMasterVolume, TheInGameOptionsHaveTheMasterRowAndApplyIt) {
	ScummTestData::Game game(6);
	game.addRoom(1, 1, ScummTestData::minimalRoom(6, 320, 200));
	Scumm::ScummEngine *e = startBuilt(game, "tentacle");
	ASSERT_NE(e, nullptr);
	withoutConsole(e);
	_system->initSize(320, 240, 1);
	// Both the switch and the setting precede the dialog's construction, since its slider is
	// expected to open at 192.
	Common::setOlderBuild(true);
	Common::ConfigManager::instance().setInt("master_volume", 192);
	set("sfx_volume", "192");
	OlderConfigDialog d(e);
	ASSERT_NE(d.master(), nullptr);
	DialogDriver driver(*_system);
	int opened = -1;
	// Queued before runModal, which does not return until the dialog closes. The value is read
	// before the click changes it.
	driver.atNextFrame([&]() {
		opened = d.master()->getValue();
		// The far left end of the bar.
		driver.click(d.master()->getAbsX(), d.master()->getAbsY() + 6);
		// OK is pressed a frame later, so that the slider's click is handled before the dialog
		// closes.
		driver.atNextFrame([&]() {
			// The button is found by its label in the dialog's widget list.
			for (GUI::Widget *w = d._firstWidget; w; w = w->_next)
				if (w->_type == GUI::kButtonWidget && ((GUI::ButtonWidget *)w)->labelText() == "OK")
					driver.click(w);
		});
	});
	d.runModal();
	// A value still at -1 would mean that the queued step never ran.
	EXPECT_EQ(opened, 192);
	EXPECT_EQ(Common::ConfigManager::instance().getInt("master_volume"), 0);
	EXPECT_EQ(volume(e, Audio::Mixer::kSoundTypeEffects), 0) << "applied as the dialog closes";
}

} // namespace master_volume_test
} // End of namespace ScummTest
