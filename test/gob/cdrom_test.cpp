// CD audio: the track list, ranges started on the platform's CD, their position and end,
// and music chosen by the running TOT.
#include "gob_fixture.h"

#include "gob/cdrom.h"
#include "gob/global.h"
#include "support/test_util.h"

namespace cdrom_test {

using namespace GobTest;

// Plays named tracks from a list of four and reads back what the recording platform was asked to
// do, so no real drive is involved. start() packs the list into an archive, builds the engine and
// loads the list; the tests then call the cd_ functions and compare start frame and length. Time
// is the virtual clock in _system.millis, which the tests move by hand. Cases that end the process
// run in a child, so the parent's state survives them.
class GobCdTest : public EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		_cd = static_cast<TestSupport::RecordingSystem *>(OSystem::instance());
	}
	void start(const Bytes &lic) {
		StkWriter stk;
		stk.add("gob.lic", lic);
		writeIntro(stk, 0x11);
		makeEngine();
		Gob::data_dataFileOpen("intro.stk");
		Gob::cd_testCD(1, "GOB");
		Gob::cd_readLIC("gob.lic");
	}
	std::vector<LicTrack> tracks() {
		return {{"zombie", 100, 849}, {"ang1", 150, 899}, {"all1", 2000, 2074}, {"statue", 5000, 5100}};
	}

	// Back to no engine, so the next start makes a new one.
	void engineReset() {
		_engine.reset();
		_cd->cdPlaying = false;
	}

	TestSupport::RecordingSystem *_cd = nullptr;
};

TEST_F(GobCdTest, RangesPlayOnThePlatformsCd) {
	// A track is listed by its first and last frame, so ang1 lasts 899 - 150 + 1 = 750 frames. The
	// two blocks before the list, one longer than a byte can count, have to be passed over to
	// reach it.
	start(licFile({toBytes("skip me"), Bytes(300, 1)}, tracks()));
	EXPECT_EQ(Gob::cd_numTracks, 4);
	_system.millis = 1000;
	Gob::cd_startTrack("ANG1");
	EXPECT_TRUE(_cd->cdPlaying);
	EXPECT_EQ(_cd->cdTrack, 1);
	EXPECT_EQ(_cd->cdStart, 150);
	EXPECT_EQ(_cd->cdDuration, 750);
	EXPECT_STREQ(Gob::cd_curTrack, "ANG1");
	EXPECT_EQ(Gob::cd_trackStop, Gob::cd_startTime + 12000) << "10 seconds and 151 frames";
	// A CD plays 75 frames a second and the position counts from the track's own start, so 1000 ms
	// give 75 and not 225.
	_system.millis = Gob::cd_startTime + 1000;
	EXPECT_EQ(Gob::cd_getTrackPos(), 75);
	_system.millis = Gob::cd_startTime + 12000;
	EXPECT_EQ(Gob::cd_getTrackPos(), -1) << "the range is over";

	_system.millis = Gob::cd_startTime + 100;
	_system.log.clear();
	Gob::cd_startTrack("zombie");
	EXPECT_EQ(_cd->cdStart, 100) << "the old range stopped, the new one plays";
	EXPECT_LT(_system.millis, Gob::cd_startTime + 100) << "no wait once the old one stopped";
	Gob::cd_stopPlaying();
	EXPECT_FALSE(_cd->cdPlaying);
	EXPECT_EQ(Gob::cd_getTrackPos(), -1);
	EXPECT_EXIT(Gob::cd_startTrack("nothere"), testing::ExitedWithCode(1), "Track nothere not found");
}

TEST_F(GobCdTest, MusicFollowsTheRunningTot) {
	start(licFile({}, tracks()));
	strcpy(Gob::game_curTotFile, "AVT005.TOT");
	Gob::gameLanguage = Gob::kLanguageGerman;
	Gob::cd_playMultMusic();
	EXPECT_EQ(_cd->cdStart, 2000) << "the German narration of avt005";
	EXPECT_EQ(Gob::cd_playMultFlag, 1);
	strcpy(Gob::game_curTotFile, "avt016.tot");
	Gob::cd_playBgMusic();
	EXPECT_EQ(_cd->cdStart, 5000);
	strcpy(Gob::game_curTotFile, "avt013.tot");
	// A marker no track starts at, so a start by either call below would show.
	_cd->cdStart = -1;
	Gob::cd_playBgMusic();
	Gob::cd_playMultMusic();
	EXPECT_EQ(_cd->cdStart, -1) << "TOTs without music start nothing";
}

TEST_F(GobCdTest, TrackListsAreChecked) {
	start(licFile({}, tracks(), 3, 0, 9));
	EXPECT_EQ(Gob::cd_LICbuffer, nullptr) << "nine records do not fit";
	// The name is a known one, yet neither playback nor the exit for an unknown track follows
	// while the buffer is null.
	Gob::cd_startTrack("ang1");
	EXPECT_FALSE(_cd->cdPlaying) << "without a list starts are ignored";

	Gob::cd_readLIC("missing.lic");
	EXPECT_EQ(Gob::cd_LICbuffer, nullptr);
	engineReset();
	start(licFile({toBytes("abc")}, tracks(), 3, 4));
	EXPECT_EQ(Gob::cd_LICbuffer, nullptr) << "skip blocks past the end";
	engineReset();
	// The child inherits the parent's state, hence the reset just before.
	EXPECT_EXIT(start(licFile({}, tracks(), 2)), testing::ExitedWithCode(1), "Wrong file gob.lic \\(2\\)");
	EXPECT_EXIT(Gob::cd_testCD(0, "GOB"), testing::ExitedWithCode(1), "CDROM track substitution is not supported");
}

TEST_F(GobCdTest, ANarratedTotStartsItsRange) {
	TotFile intro;
	intro.script.block([&] { intro.script.loadTot("avt005"); });
	TotFile avt;
	avt.textTable = true;
	avt.texts = {{0, 0}};
	avt.script.block([&] {
		avt.script.cmd("printText").w(5); // past the table: only the narration starts
		avt.script.writeData(str("pos.dat"), var(0), 4, 0);
	});
	StkWriter stk;
	// Nothing here calls cd_readLIC, so the run itself has to load gob.lic. pos.dat appears only
	// if the script goes on past the print command.
	stk.add("intro.tot", intro.build()).add("avt005.tot", avt.build()).add("gob.lic", licFile({}, tracks()));
	writeIntro(stk, 0x11);
	Gob::GobEngine *vm = makeEngine();
	TestSupport::captureStderr([&] { vm->run(); });
	EXPECT_EQ(_cd->cdStart, 150) << "the English narration of avt005";
	EXPECT_EQ(_cd->cdDuration, 750);
	EXPECT_TRUE(_game.exists("pos.dat"));
}

} // End of namespace cdrom_test
