// iMUSE Digital's script interface and music tables: commands, The Dig's states, rooms,
// sequences and hooks on a built game with a music bundle, Full Throttle's audio names and
// cue points, The Curse of Monkey Island's rules, positions and lip sync, and saving.
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/music_stream.h"

#include "scumm/serializer.h"
#include "support/memory_saves.h"
#include "support/scumm/sounds.h"

#include "digi_fixture.h"

#include <memory>

using namespace Scumm;
using namespace ScummTestData;

namespace music_test {

// 16-bit mono at 22050 Hz: regions of the given lengths; entering region 1 with hook 2
// jumps to region 2.
std::string hookedSong(const std::vector<uint32_t> &lengths) {
	DigiSound s;
	s.bits = 16;
	s.freq = 22050;
	uint32_t at = 0;
	for (uint32_t len : lengths) {
		s.regions.push_back({at, len});
		at += len;
	}
	if (lengths.size() > 2)
		s.jumps = {{lengths[0], lengths[0] + lengths[1], 2, 0}};
	s.syncs = {lipSync({{0, 1, 2}, {10, 3, 4}, {20, 5, 6}})};
	s.samples = std::string(at, '\x11');
	return imusSound(s);
}

class MusicTest : public ScummTest::DigiFixture {
protected:
	ScummEngine *dig(bool demo = false) {
		const std::string bundle = plainBundle({
		    {"ASTERO~4.IMU", hookedSong({44100, 44100, 441000}), {1}},
		    {"ASTERO~1.IMU", hookedSong({88200}), {1}},
		    {"SEQ(AS~1.IMU", hookedSong({8820}), {1}},
		    {"SEQ(AR~1.IMU", hookedSong({88200}), {1}},
		    {"SEQ(AS~2.IMU", hookedSong({88200}), {1}},
		});
		ScummEngine *e = startDigi("dig", {{1, ScummTest::sizedImus(hookedSong({88200}))}, {2, ScummTest::sizedImus(hookedSong({88200}))}},
		                           {{"digmusic.bun", bundle}});
		if (demo)
			e->_gameFeatures |= GF_DEMO_VERSION;
		_imuse = e->_imuseDigitalPlayer;
		return e;
	}
	IMuseDigital::Track *music() {
		for (int l = 7; l >= 0; l--) {
			IMuseDigital::Track *t = _imuse->_tracks[l];
			if (t->used && !t->stopRequested && t->volGroupId == IMuseDigital::kVolGroupMusic)
				return t;
		}
		return nullptr;
	}
	int fadeCopies() const {
		int n = 0;
		for (int l = 8; l < 16; l++)
			n += _imuse->_tracks[l]->used;
		return n;
	}
	void cmd(int c, int b, int x = 0) { _imuse->parseScriptCmds(c, b, x, 0, 0, 0, 0, 0); }
	// Mixing steps and flushes, as the timer and the main loop run them.
	void run(int steps) {
		for (int k = 0; k < steps; k++) {
			_imuse->callback();
			for (int l = 0; l < 16; l++) {
				IMuseDigital::Track *t = _imuse->_tracks[l];
				if (t->feedStream) {
					int16 sink[8192];
					while (t->feedStream->readBuffer(sink, 8192) > 0) {
					}
				}
			}
			_imuse->flushTracks();
		}
	}

	IMuseDigital *_imuse = nullptr;
};

} // End of namespace music_test

using namespace music_test;

TEST_F(MusicTest, DigStateMusicPlaysFromItsHookASequenceReturnsAndALoadResumes) {
	dig();
	// stateAstCore (index 5, hook 2): its visit counter at attribute 16.
	cmd(0x1003, 16, 2);
	cmd(0x1000, 1150);
	EXPECT_EQ(_imuse->_curMusicState, 5);
	IMuseDigital::Track *t = music();
	ASSERT_NE(t, nullptr);
	EXPECT_EQ(t->soundId, 1150);
	EXPECT_STREQ(t->soundName, "ASTERO~4.IMU");
	EXPECT_EQ(t->curHookId, 2);
	// From its hook: region 0, then the hooked jump skips region 1.
	std::vector<int> regions;
	for (int k = 0; k < 25; k++) {
		run(1);
		if (regions.empty() || regions.back() != t->curRegion)
			regions.push_back(t->curRegion);
	}
	EXPECT_EQ(regions, (std::vector<int>{0, 2}));

	// A sequence fades the state music out and plays; when it ends the state music returns.
	cmd(0x1001, 2030);
	EXPECT_EQ(_imuse->getCurMusicSoundId(), 2030);
	EXPECT_EQ(_imuse->_attributes[76 + 4], 1);
	EXPECT_GE(fadeCopies(), 1);
	for (int k = 0; k < 10 && music(); k++)
		run(1);
	EXPECT_EQ(music(), nullptr);
	_imuse->refreshScripts();
	EXPECT_EQ(_imuse->_curMusicSequence, 0);
	ASSERT_NE(music(), nullptr);
	EXPECT_EQ(_imuse->getCurMusicSoundId(), 1150);
	run(3);
	const int region = music()->curRegion;
	const int32 pos = music()->regionPos;

	TestSupport::MemorySaves saves;
	std::unique_ptr<Common::OutSaveFile> out(saves.openForSaving("s"));
	{
		Serializer ser(nullptr, out.get(), kSavegameVersion);
		_imuse->saveOrLoad(&ser);
	}
	ASSERT_TRUE(out->finalize());
	_imuse->stopAllSounds();
	_imuse->resetState();
	std::unique_ptr<Common::InSaveFile> in(saves.openForLoading("s"));
	Serializer ser(in.get(), nullptr, kSavegameVersion);
	_imuse->saveOrLoad(&ser);
	EXPECT_EQ(_imuse->_curMusicState, 5);
	ASSERT_NE(music(), nullptr);
	EXPECT_EQ(music()->soundId, 1150);
	EXPECT_EQ(music()->curRegion, region);
	EXPECT_EQ(music()->regionPos, pos);
}

TEST_F(MusicTest, DigRoomsMapToStates) {
	dig();
	struct Case {
		const char *what;
		int room;
		std::vector<std::pair<int, int>> attributes;
		int state;
	};
	const Case cases[] = {
	    {"room 44, attribute 117 set: the second state", 44, {{117, 2}}, 45},
	    {"room 44, attribute 114 set: the third state", 44, {{114, 1}}, 46},
	    {"room 44, neither: the first", 44, {}, 45},
	    {"room 23 adds attribute 7", 23, {{7, 2}}, 12},
	    {"a room not in the map: stateNoChange", 250, {}, 1},
	    {"an attribute past the states is ignored", 23, {{7, 100}}, -1},
	};
	for (const Case &c : cases) {
		_imuse->resetState();
		_imuse->_curMusicState = 63;
		for (const auto &a : c.attributes)
			_imuse->_attributes[a.first] = a.second;
		cmd(0x1000, c.room);
		EXPECT_EQ(_imuse->_curMusicState, c.state == -1 ? 63 : c.state) << c.what;
	}
}

TEST_F(MusicTest, DigHookCountersAdvance) {
	dig();
	// stateAstCore has hook 2: its music starts with hook 0, then 1, then 2 from then on.
	std::vector<int> hooks;
	for (int visit = 0; visit < 4; visit++) {
		cmd(0x1000, 1100);
		run(3);
		cmd(0x1000, 1150);
		ASSERT_NE(music(), nullptr);
		hooks.push_back(music()->curHookId);
		run(3);
	}
	EXPECT_EQ(hooks, (std::vector<int>{0, 1, 2, 2}));
}

TEST_F(MusicTest, DigStatesAndSequences) {
	dig();
	cmd(0x1000, 1100);
	ASSERT_NE(music(), nullptr);
	const int copies = fadeCopies();
	// The same state again changes nothing.
	cmd(0x1000, 1100);
	EXPECT_EQ(fadeCopies(), copies);
	// seqArgBegin (type 4) cannot be interrupted: the next sequence waits.
	cmd(0x1001, 2045);
	EXPECT_EQ(_imuse->getCurMusicSoundId(), 2045);
	cmd(0x1001, 2032);
	EXPECT_EQ(_imuse->getCurMusicSoundId(), 2045);
	EXPECT_EQ(_imuse->_pendingSequence, 6);
	// A state set while the sequence plays is remembered, not heard.
	cmd(0x1000, 1150);
	EXPECT_EQ(_imuse->_curMusicState, 5);
	EXPECT_EQ(_imuse->getCurMusicSoundId(), 2045);
	// Ending the sequence starts the pending one.
	cmd(0x1001, 0);
	EXPECT_EQ(_imuse->getCurMusicSoundId(), 2032);
	EXPECT_EQ(_imuse->_curMusicSequence, 6);
	EXPECT_EQ(_imuse->_pendingSequence, 0);
	// Unknown sequence ids do nothing; attributes past the table are ignored.
	cmd(0x1001, 1234);
	EXPECT_EQ(_imuse->_curMusicSequence, 6);
	cmd(0x1003, 188, 5);
	cmd(0x1003, -1, 5);
}

TEST_F(MusicTest, DigDemoStates) {
	dig(true);
	cmd(0x1000, 3);
	ASSERT_NE(music(), nullptr);
	EXPECT_EQ(music()->soundId, 2);
	const int copies = fadeCopies();
	// Sound 2 still plays: state 3 again does nothing.
	cmd(0x1000, 3);
	EXPECT_EQ(fadeCopies(), copies);
	EXPECT_EQ(music()->soundId, 2);
	cmd(0x1000, 1);
	EXPECT_EQ(music()->soundId, 1);
}

TEST_F(MusicTest, ScriptCommandsOnTheCurrentMusic) {
	dig();
	cmd(0x1000, 1100);
	IMuseDigital::Track *t = music();
	ASSERT_NE(t, nullptr);
	_imuse->parseScriptCmds(12, 1100, 0x500, 99, 0, 0, 0, 0);
	EXPECT_EQ(t->priority, 99);
	_imuse->parseScriptCmds(12, 1100, 0x400, 4, 0, 0, 0, 0);
	EXPECT_EQ(t->volGroupId, IMuseDigital::kVolGroupMusic);
	_imuse->parseScriptCmds(12, 1100, 0x400, 2, 0, 0, 0, 0);
	EXPECT_EQ(t->volGroupId, IMuseDigital::kVolGroupSfx);
	_imuse->parseScriptCmds(12, 1100, 0x999, 2, 0, 0, 0, 0); // warning only
	_imuse->parseScriptCmds(14, 1100, 0x100, 2, 0, 0, 0, 0);  // warning only
	for (int c : {0, 25, 26, 0x2000, 0x2001, 0x2002})
		_imuse->parseScriptCmds(c, 1, 2, 3, 4, 5, 6, 7);
	_imuse->parseScriptCmds(10, 0, 0, 0, 0, 0, 0, 0);
	for (int l = 0; l < 16; l++)
		EXPECT_FALSE(_imuse->_tracks[l]->used);
}

TEST_F(MusicTest, PositionAndLipSync) {
	dig();
	cmd(0x1000, 1100);
	IMuseDigital::Track *t = music();
	ASSERT_NE(t, nullptr);
	// 44100 bytes a second: 1000 ms in.
	t->dataOffset = 0;
	t->regionPos = 44100;
	EXPECT_EQ(_imuse->getCurMusicPosInMs(), 1002);
	struct Case {
		int32 ms;
		int width, height;
	};
	// Entries at 0, 160 and 320 ms.
	const Case cases[] = {{160, 3, 4}, {240, 3, 4}, {5000, 5, 6}, {0, 1, 2}, {2000000, 0, 0}};
	for (const Case &c : cases) {
		int32 w = 0, h = 0;
		_imuse->getLipSync(1100, 0, c.ms, w, h);
		EXPECT_EQ(w, c.width) << c.ms;
		EXPECT_EQ(h, c.height) << c.ms;
	}
	int32 w = 0, h = 0;
	_imuse->getLipSync(1100, 1, 100, w, h);
	EXPECT_EQ(w, 0);
	// 1000 ms + 50: between the second and the third entry.
	t->regionPos = 44100 * 16 / 100;
	EXPECT_EQ(_imuse->getCurMusicLipSyncWidth(0), 3);
	EXPECT_EQ(_imuse->getCurMusicLipSyncHeight(0), 4);
	EXPECT_EQ(_imuse->getCurVoiceLipSyncWidth(), 0);
}

TEST_F(MusicTest, FullThrottlePlaysStateMusicByAudioName) {
	const std::string song = ScummTest::sizedImus(hookedSong({88200}));
	ScummEngine *e = startDigi("ft", {{1, song}, {2, song}, {3, song}, {4, song}}, {},
	                           nullptr, {"melcut", "kinside", "murder", "murder2"});
	_imuse = e->_imuseDigitalPlayer;
	EXPECT_EQ(_imuse->getSoundIdByName("kinside"), 1);
	EXPECT_EQ(_imuse->getSoundIdByName("KINSIDE"), -1);
	EXPECT_EQ(_imuse->getSoundIdByName(""), -1);
	cmd(0x1000, 2); // stateKstandInside: kinside 2/127
	ASSERT_NE(music(), nullptr);
	EXPECT_EQ(music()->soundId, 1);
	EXPECT_EQ(music()->volume, 127000);
	// Cue points need a sequence.
	cmd(0x1002, 2);
	EXPECT_EQ(_imuse->_curCuePoint, 0);
	cmd(0x1001, 20); // seqMurder: barwarn (none here), then murder, murder2
	EXPECT_EQ(music(), nullptr);
	cmd(0x1002, 2);
	ASSERT_NE(music(), nullptr);
	EXPECT_EQ(music()->soundId, 3);
	EXPECT_EQ(music()->volume, 127000);
	// Ids out of the tables are ignored.
	for (int id : {-1, 53, 1000})
		cmd(0x1001, id);
	cmd(0x1000, -5);
	cmd(0x1000, 49);
	cmd(0x1002, 4);
	EXPECT_EQ(_imuse->_curMusicSequence, 20);
	EXPECT_EQ(_imuse->_curCuePoint, 2);
	cmd(0x1001, 52); // the last sequence has no name
	EXPECT_EQ(_imuse->_curMusicSequence, 52);
	// Back to the state's music.
	cmd(0x1001, 0);
	ASSERT_NE(music(), nullptr);
	EXPECT_EQ(music()->soundId, 1);
}

TEST_F(MusicTest, CurseStatesAndDemo) {
	const std::string bundle = compressedBundle({{"x", "y", {}}});
	ScummEngine *e = startDigi("comi", {}, {{"musdisk1.bun", plainBundle({{"1100-H~1.IMX", hookedSong({88200}), {1}}})},
	                                        {"music.bun", plainBundle({{"in1.imx", hookedSong({88200}), {1}}})}});
	_imuse = e->_imuseDigitalPlayer;
	var(e, e->VAR_CURRENTDISK) = 1;
	cmd(0x1000, 1100); // stateHold1
	ASSERT_NE(music(), nullptr);
	EXPECT_STREQ(music()->soundName, "1100-H~1.IMX");
	const int state = _imuse->_curMusicState;
	cmd(0x1000, 4); // never changes anything
	cmd(0x1000, 4444);
	cmd(0x1001, 4444);
	EXPECT_EQ(_imuse->_curMusicState, state);
	_imuse->stopAllSounds();
	e->_gameFeatures |= GF_DEMO_VERSION;
	cmd(0x1000, 2);
	ASSERT_NE(music(), nullptr);
	EXPECT_EQ(music()->soundId, 1100);
	EXPECT_STREQ(music()->soundName, "in1.imx");
	cmd(0x1000, 3); // unknown in the demo: warning only
	(void)bundle;
}

TEST_F(MusicTest, LoadedMusicIndexesOutOfTheTablesAreCleared) {
	dig();
	_imuse->_curMusicState = 500;
	_imuse->_curMusicSequence = -3;
	TestSupport::MemorySaves saves;
	std::unique_ptr<Common::OutSaveFile> out(saves.openForSaving("s"));
	{
		Serializer ser(nullptr, out.get(), kSavegameVersion);
		_imuse->saveOrLoad(&ser);
	}
	ASSERT_TRUE(out->finalize());
	std::unique_ptr<Common::InSaveFile> in(saves.openForLoading("s"));
	Serializer ser(in.get(), nullptr, kSavegameVersion);
	_imuse->saveOrLoad(&ser);
	EXPECT_EQ(_imuse->_curMusicState, 0);
	EXPECT_EQ(_imuse->_curMusicSequence, 0);
	cmd(0x1001, 2030);
	_imuse->refreshScripts();
}
