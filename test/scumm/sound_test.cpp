// The sound front end and the sound starter in a built game: queues, status, stopping,
// pausing, CD cues and the music timer, every sampled format, the HE music file.
#include "scumm/music.h"
#include "scumm/sound.h"
#include "sound/audiocd.h"
#include "sound/mixer.h"
#include "support/memory_saves.h"
#include "support/scumm/sounds.h"
#include "support/scumm/speech.h"

#include "script_fixture.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace ScummTest {
namespace sound_test {

using namespace ScummTestData;

// A music engine that records what it is asked.
class SpyMusic : public Scumm::MusicEngine {
public:
	void setMusicVolume(int) override {}
	void startSound(int sound) override { started.push_back(sound); }
	void stopSound(int sound) override { stopped.push_back(sound); }
	void stopAllSounds() override { stoppedAll++; }
	int getSoundStatus(int sound) const override { return sound == busy ? 1 : 0; }
	std::vector<int> started, stopped;
	int stoppedAll = 0;
	int busy = -1;
};

class SoundFrontEnd : public ScriptFixture {
protected:
	void TearDown() override {
		if (_engine && _spy) {
			_engine->_musicPlayer = _oldMusic;
			_engine->_imusePlayer = _oldImuse;
		}
		delete _spy;
		ScriptFixture::TearDown();
	}

	// A version 5 game with 40 sound slots, in room 1.
	Scumm::ScummEngine *start() {
		Game game(5);
		game.addRoom(1, 1, minimalRoom(5, 320, 200));
		game.addResource(kScriptResource, 1, 1, scriptBlock(""));
		game.addResource(kScriptResource, 2, 1, scriptBlock(""));
		for (int i = 1; i <= 40; i++)
			game.addResource(kSoundResource, i, 1, bigSound("MIDI", "x"));
		Scumm::ScummEngine *e = startBuilt(game, "monkey2");
		if (!e)
			return nullptr;
		withoutConsole(e);
		e->startScene(1);
		return e;
	}

	// start() in a new folder, as another game (-1: the game's own) on another platform.
	Scumm::ScummEngine *startAs(int gameId, int platform) {
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = start();
		if (e && gameId >= 0)
			e->_gameId = (uint8)gameId;
		if (e && platform >= 0)
			e->_gamePlatform = platform;
		return e;
	}

	void spyOnMusic(Scumm::ScummEngine *e) {
		_spy = new SpyMusic();
		_oldMusic = e->_musicPlayer;
		_oldImuse = e->_imusePlayer;
		e->_musicPlayer = _spy;
		e->_imusePlayer = nullptr;
	}

	// Makes sound id's resource these bytes.
	static void put(Scumm::ScummEngine *e, int id, const std::string &data) {
		e->res.nukeResource(Scumm::rtSound, id);
		byte *p = e->res.createResource(Scumm::rtSound, id, (uint32)data.size());
		memcpy(p, data.data(), data.size());
	}

	// Loud values in frames of the platform's audio.
	uint64_t listen(int frames = 4096) {
		std::vector<int16_t> buffer(2 * frames);
		if (!_system->mix((byte *)buffer.data(), (int)buffer.size() * 2))
			return 0;
		uint64_t loud = 0;
		for (int16_t v : buffer)
			loud += std::abs(v) > 256;
		return loud;
	}

	SpyMusic *_spy = nullptr;
	Scumm::MusicEngine *_oldMusic = nullptr;
	Scumm::IMuse *_oldImuse = nullptr;
};

TEST_F(SoundFrontEnd, QueuedSoundsStartNewestFirstAndStopsCancelThem) {
	Scumm::ScummEngine *e = start();
	ASSERT_NE(e, nullptr);
	spyOnMusic(e);
	Scumm::Sound *s = e->_soundFrontEnd;
	for (int id : {3, 4, 5, 6})
		put(e, id, "MUSC" + std::string(16, '\0'));

	s->addSoundToQueue(3);
	s->addSoundToQueue(4);
	s->addSoundToQueue(5);
	s->addSoundToQueue(6);
	EXPECT_EQ(e->_globalVars[e->VAR_LAST_SOUND], 6);
	EXPECT_EQ(s->isSoundRunning(5), 1) << "a queued sound counts as running";
	s->stopSound(5);
	EXPECT_EQ(s->isSoundRunning(5), 0);
	s->processSound();
	EXPECT_EQ(_spy->started, (std::vector<int>{6, 4, 3}));

	// Non-HE games start a sound queued twice twice; HE games once.
	_spy->started.clear();
	s->addSoundToQueue(3);
	s->addSoundToQueue(3);
	s->processSound();
	EXPECT_EQ(_spy->started.size(), 2u);
	_spy->started.clear();
	e->_heversion = 72;
	s->addSoundToQueue2(3);
	s->addSoundToQueue2(3);
	s->processSound();
	e->_heversion = 0;
	EXPECT_EQ(_spy->started.size(), 1u);

	// An eleventh sound in one frame is dropped, not written past the queue.
	_spy->started.clear();
	for (int i = 0; i < 12; i++)
		s->addSoundToQueue(3);
	EXPECT_EQ(s->_soundQue2Pos, 10);
	s->processSound();
	EXPECT_EQ(_spy->started.size(), 10u);

	// Stopping everything empties the start queue and the music engine.
	s->addSoundToQueue(4);
	s->stopAllSounds();
	s->processSound();
	EXPECT_EQ(_spy->stoppedAll, 1);
	EXPECT_EQ(_spy->started.size(), 10u);
}

// The sound directory's last entry is one below its count. An id at the count is no
// resource: queuing it loads nothing, and starting it stops the game with the resource
// manager's message (its room was read from one past the directory's room table first).
TEST_F(SoundFrontEnd, AnIdAtTheSoundCountIsNoResource) {
	Scumm::ScummEngine *e = start();
	ASSERT_NE(e, nullptr);
	spyOnMusic(e);
	Scumm::Sound *s = e->_soundFrontEnd;
	const int count = e->_numSounds;
	ASSERT_EQ(count, e->res.num[Scumm::rtSound]);
	put(e, count - 1, "MUSC" + std::string(16, '\0'));
	s->addSoundToQueue(count - 1);
	s->processSound();
	EXPECT_EQ(_spy->started, (std::vector<int>{count - 1}));
	s->addSoundToQueue(count);
	EXPECT_EQ(e->_globalVars[e->VAR_LAST_SOUND], count);
	EXPECT_DEATH(s->processSound(), "getResourceAddress Illegal Glob type Sound \\(4\\) num " + std::to_string(count));
}

TEST_F(SoundFrontEnd, CommandListsQueueRunAtOnceOrAreDropped) {
	Scumm::ScummEngine *e = start();
	ASSERT_NE(e, nullptr);
	ASSERT_NE(e->_imusePlayer, nullptr);
	Scumm::Sound *s = e->_soundFrontEnd;
	put(e, 7, "MUSC" + std::string(16, '\0'));

	// An iMUSE start command in the list counts the sound as queued.
	int start7[3] = {0x10F, 8, 7};
	s->soundKludge(start7, 3);
	EXPECT_TRUE(s->isSoundQueued(7));
	EXPECT_FALSE(s->isSoundQueued(8));
	int now[1] = {-1};
	s->soundKludge(now, 1);
	EXPECT_EQ(s->_soundQuePos, 0) << "-1 ran the queues at once";

	// Lists that do not fit the 256 words are dropped whole.
	std::vector<int> big(100, 0);
	s->soundKludge(big.data(), 100);
	s->soundKludge(big.data(), 100);
	s->soundKludge(big.data(), 100);
	EXPECT_EQ(s->_soundQuePos, 202);
	// A list longer than the 16 words a command takes runs its first 16 (without iMUSE
	// here: these lists are no commands it knows).
	spyOnMusic(e);
	s->processSound();
	EXPECT_EQ(s->_soundQuePos, 0);
}

TEST_F(SoundFrontEnd, EachSampledFormatPlaysThroughTheMixer) {
	const std::string loud = squareWave(8000);
	struct Case {
		const char *name;
		int id;
		std::string data;
		int gameId;   // -1: the game's own
		int platform; // -1: the game's own
	};
	std::string adpcmCodes(3000, '\0');
	for (size_t i = 0; i < adpcmCodes.size(); i++)
		adpcmCodes[i] = (char)((i & 1) ? 0x77 : 0xFF); // big steps up and down
	const Case cases[] = {
		{"Mac1", 2, mac1Sound(loud, 11025), -1, -1},
		{"sound 39", 39, std::string("\x46\x0E\x20\x0D", 4) + be32((uint32_t)loud.size()) + std::string(30, '\0') + loud,
		 -1, -1},
		{"WAV PCM", 2, wavPcm8(loud, 11025), -1, -1},
		{"WAV IMA ADPCM", 2, wavImaAdpcm(adpcmCodes, 11025, 256), -1, -1},
		{"DIGI", 2, heDigital("DIGI", loud, 11025), -1, -1},
		{"TALK with SBNG", 2, heDigital("TALK", loud, 11025, true), -1, -1},
		{"HSHD", 2, heDigitalBody(loud, 11025), -1, -1},
		{"MRAW", 2, mrawSound(squareWave(8000)), -1, -1},
		{"SBL", 2, sblSound(loud, 0xA5), -1, -1},
		{"SBL of the Sega CD", 2, sblSound(loud, 0xA5, 0x5A), Scumm::GID_MONKEY_SEGA, -1},
		{"FM-TOWNS effect", 2, townsEffect({TownsWave{std::string(8000, '\x10')}}), -1, -1},
		{"FM-TOWNS looping effect", 2,
		 townsEffect({TownsWave{std::string(8000, '\x10'), 100, 4000}}), -1, -1},
		{"Indiana Jones Macintosh", 2, indy3MacSample(std::string(8000, '\x70'), 325, 60), Scumm::GID_INDY3,
		 Common::kPlatformMacintosh},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Scumm::ScummEngine *e = startAs(c.gameId, c.platform);
		ASSERT_NE(e, nullptr);
		spyOnMusic(e);
		put(e, c.id, c.data);
		e->_soundFrontEnd->playSound(c.id);
		EXPECT_TRUE(e->_mixer->isSoundIDActive(c.id));
		EXPECT_GT(listen(), 500u);
		EXPECT_TRUE(_spy->started.empty()) << "samples never reach the music engine";
		e->_musicPlayer = _oldMusic;
		e->_imusePlayer = _oldImuse;
		delete _spy;
		_spy = nullptr;
	}
}

// A Sound Blaster sound is kept as the "SOU " block holds it, whose sub-block sizes leave
// their 8-byte headers out: its samples play to the last one.
TEST_F(SoundFrontEnd, ASoundBlasterSoundOfASoundBlockPlaysToItsEnd) {
	Scumm::ScummEngine *e = start();
	ASSERT_NE(e, nullptr);
	// Silence, then a loud end.
	const std::string samples = std::string(2000, '\x80') + squareWave(8, 2);
	const uint32_t length = (uint32_t)samples.size() + 2; // the rate and packing bytes too
	const std::string voice = u8(1) + u8(length & 0xFF) + u8((length >> 8) & 0xFF) + u8(length >> 16) + u8(0xA5) +
	                          u8(0) + samples;
	const std::string body = block("AUhd", std::string("\0\0\x80", 3)) + block("AUdt", voice);
	put(e, 2, souPart("SBL ", body));
	e->_soundFrontEnd->playSound(2);
	EXPECT_TRUE(e->_mixer->isSoundIDActive(2));
	EXPECT_GT(listen(8192), 0u) << "the loud end is heard";
}

TEST_F(SoundFrontEnd, DamagedSamplesGetTheirOwnWarningAndPlayNothing) {
	const std::string loud = squareWave(400);
	std::string shortHe = heDigital("DIGI", loud, 11025);
	shortHe.resize(30); // the SDAT block is gone
	std::string noSdat = mrawSound(loud);
	noSdat.replace(noSdat.find("SDAT"), 4, "XXXX");
	struct Case {
		const char *name;
		std::string data;
		int gameId;
		int platform;
	};
	const Case cases[] = {
		{"Mac1 cut before its samples", mac1Sound("", 11025).substr(0, 100), -1, -1},
		{"Mac1 at 0 Hz", mac1Sound(loud, 0), -1, -1},
		{"HE sound without its sample block", shortHe, -1, -1},
		{"HE sound at 0 Hz", heDigital("TALK", loud, 0), -1, -1},
		{"MRAW without SDAT", noSdat, -1, -1},
		{"SBL cut short", sblSound(loud, 0xA5).substr(0, 30), -1, -1},
		{"SBL of another block type", sblSound(loud, 0xA5).replace(27, 1, "\x02"), -1, -1},
		{"Indiana Jones Macintosh rate field 0", indy3MacSample(loud, 0, 60), Scumm::GID_INDY3, Common::kPlatformMacintosh},
		{"Indiana Jones Macintosh offset past its end",
		 indy3MacSample(loud, 325, 60).replace(8, 2, std::string("\xFF\xF0", 2)), Scumm::GID_INDY3, Common::kPlatformMacintosh},
		{"FM-TOWNS effect cut in its descriptor", townsEffect({TownsWave{loud}}).substr(0, 40), -1, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Scumm::ScummEngine *e = startAs(c.gameId, c.platform);
		ASSERT_NE(e, nullptr);
		put(e, 2, c.data);
		e->_soundFrontEnd->playSound(2);
		EXPECT_FALSE(e->_mixer->isSoundIDActive(2));
	}

	// Sizes that claim more than the resource holds play what is there.
	Scumm::ScummEngine *e = start();
	// A WAV file too short for its header is not one (found by fuzzing).
	put(e, 6, "RIFF\x01");
	EXPECT_DEATH(e->_soundFrontEnd->playSound(6), "playSound: Not a valid WAV file");
	put(e, 2, mac1Sound(loud, 11025, 0x7FFFFFFF));
	e->_soundFrontEnd->playSound(2);
	EXPECT_TRUE(e->_mixer->isSoundIDActive(2));
	put(e, 3, townsEffect({TownsWave{loud, 0, 0, 11025 * 98 / 1000, 0x10000000}}));
	e->_soundFrontEnd->playSound(3);
	EXPECT_TRUE(e->_mixer->isSoundIDActive(3));
	// Loop points outside the wave: it plays once.
	put(e, 4, townsEffect({TownsWave{loud, 1000, 9000}}));
	e->_soundFrontEnd->playSound(4);
	EXPECT_TRUE(e->_mixer->isSoundIDActive(4));
	// HE channels are 0..7: another plays without one.
	put(e, 5, heDigital("TALK", loud, 11025));
	e->_soundFrontEnd->playSound(5, 0, 9);
	EXPECT_TRUE(e->_mixer->isSoundIDActive(5));
	e->_heversion = 72;
	EXPECT_EQ(e->_soundFrontEnd->isSoundRunning(10009), 0);
	EXPECT_EQ(e->_soundFrontEnd->getSoundElapsedTime(10012), 0u);
	e->_soundFrontEnd->stopSound(10008);
	e->_heversion = 0;
}

TEST_F(SoundFrontEnd, HESoundsStartAtTheirOffsetOnTheirChannelAtTheOverrideRate) {
	Scumm::ScummEngine *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::Sound *s = e->_soundFrontEnd;
	// 100 silent samples, then loud ones.
	const std::string samples = std::string(100, '\x80') + squareWave(4000);
	put(e, 2, heDigital("TALK", samples, 11025));

	struct Case {
		int offset;
		bool loudAtOnce;
	};
	const Case cases[] = {{100, true}, {0, false}, {5000, false}, {-3, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.offset);
		s->playSound(2, c.offset, 3);
		EXPECT_EQ(e->_mixer->getSoundID(s->_heChannelHandles[3]), 2);
		EXPECT_EQ(listen(64) > 16, c.loudAtOnce);
		e->_mixer->stopAll();
	}

	// How long the sound lasts tells its rate: 4100 samples at 22050 Hz, then at 11025 Hz.
	e->_heversion = 72;
	auto lasts = [&]() {
		int frames = 0;
		while (e->_mixer->isSoundIDActive(2) && frames < 100000) {
			listen(512);
			frames += 512;
		}
		return frames;
	};
	s->setOverrideFreq(22050);
	s->playSound(2, 0, 1);
	const int fast = lasts();
	s->playSound(2, 0, 1);
	const int slow = lasts();
	EXPECT_EQ(s->isSoundRunning(10001), 0);
	EXPECT_GT(slow, fast * 3 / 2);
	EXPECT_LT(slow, fast * 5 / 2);
	e->_heversion = 0;
}

TEST_F(SoundFrontEnd, FmTownsCdCuesPlayOnceAndCountAsRunningWhileTheCdPlays) {
	Scumm::ScummEngine *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::Sound *s = e->_soundFrontEnd;
	put(e, 8, townsCdCue(4, 2, 0, 2, 0, 0, 1, 0)); // ends before it starts
	s->playSound(8);
	EXPECT_TRUE(_system->cdPlaying);
	EXPECT_EQ(_system->cdTrack, 4);
	EXPECT_EQ(_system->cdLoops, 2);
	EXPECT_EQ(_system->cdStart, 150);
	EXPECT_EQ(_system->cdDuration, 0) << "to the end";
	EXPECT_EQ(s->_cdSoundId, 8);
	EXPECT_EQ(s->isSoundRunning(8), 1);

	// The same cue again while the track plays does not restart it.
	_system->cdStart = -7;
	s->playSound(8);
	EXPECT_EQ(_system->cdStart, -7);

	// Saved and loaded with the game, so it still counts as running.
	TestSupport::MemorySaves saves;
	{
		Common::OutSaveFile *out = saves.openForSaving("cd");
		Scumm::Serializer ser(nullptr, out, Scumm::kSavegameVersion);
		s->saveLoadWithSerializer(&ser);
		EXPECT_TRUE(out->finalize());
		delete out;
	}
	s->_cdSoundId = 0;
	EXPECT_EQ(s->isSoundRunning(8), 0);
	{
		Common::InSaveFile *in = saves.openForLoading("cd");
		ASSERT_NE(in, nullptr);
		Scumm::Serializer ser(in, nullptr, Scumm::kSavegameVersion);
		s->saveLoadWithSerializer(&ser);
		delete in;
	}
	EXPECT_EQ(s->_cdSoundId, 8);
	EXPECT_EQ(s->isSoundRunning(8), 1);
	_system->cdPlaying = false;
	EXPECT_EQ(s->isSoundRunning(8), 0) << "follows the CD";

	s->stopSound(8);
	EXPECT_EQ(s->_cdSoundId, 0);

	// Monkey Island 1 on the Amiga plays CD tracks for its music.
	_game.reset(new TestSupport::TempDir());
	e = start();
	ASSERT_NE(e, nullptr);
	e->_gameId = Scumm::GID_MONKEY_VGA;
	e->_gamePlatform = Common::kPlatformAmiga;
	s = e->_soundFrontEnd;
	put(e, 9, std::string(6, '\0') + std::string("\x7F\x00\x80\x24", 4) + std::string(8, '\0'));
	s->playSound(9);
	EXPECT_EQ(_system->cdTrack, 14);
	EXPECT_EQ(_system->cdLoops, -1);
	EXPECT_EQ(s->_cdSoundId, 9);
	put(e, 10, std::string(20, '\0'));
	s->playSound(10);
	EXPECT_EQ(_system->cdTrack, 14) << "other sounds play nothing";
}

TEST_F(SoundFrontEnd, LoomCdSpeaksItsLinesFromTheCd) {
	struct Case {
		int offset, delay;
		bool playing;
		int start, duration;
	};
	const Case cases[] = {
		{4000, 300, true, 7350, 2255},
		{1000, 10, true, 0, 80}, // before the track's start: from its start
		{0, 0, false, 0, 0},     // stops the CD
	};
	Scumm::ScummEngine *e = start();
	ASSERT_NE(e, nullptr);
	e->_gameId = Scumm::GID_LOOM_CD;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.offset);
		V5Script s;
		s.ins("o5_print", {byteOp(lit(255))}).raw(u8(8) + le16(c.offset) + le16(c.delay) + u8(0xFF))
		    .ins("o5_stopObjectCode", {});
		e->res.nukeResource(Scumm::rtScript, 2);
		const std::string block = scriptBlock(s.code());
		byte *p = e->res.createResource(Scumm::rtScript, 2, (uint32)block.size());
		memcpy(p, block.data(), block.size());
		_system->cdPlaying = false;
		e->_globalVars[e->VAR_MUSIC_TIMER] = 9;
		if (!c.playing) {
			e->_soundFrontEnd->startCdTrack(1, 1, 100, 100);
			EXPECT_TRUE(_system->cdPlaying);
		}
		e->runScript(2, false, false, nullptr);
		EXPECT_EQ(_system->cdPlaying, c.playing);
		EXPECT_EQ(e->_globalVars[e->VAR_MUSIC_TIMER], 0);
		if (c.playing) {
			EXPECT_EQ(_system->cdTrack, 1);
			EXPECT_EQ(_system->cdStart, c.start);
			EXPECT_EQ(_system->cdDuration, c.duration);
		}
	}
}

TEST_F(SoundFrontEnd, TheCdMusicTimerAdvancesSixPerTickOnTheMainThread) {
	struct Case {
		int gameId;
		int after1000ms;
	};
	const Case cases[] = {{Scumm::GID_LOOM_CD, 60}, {Scumm::GID_MONKEY2, 54}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameId);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = start();
		ASSERT_NE(e, nullptr);
		e->_gameId = (uint8)c.gameId;
		Scumm::Sound *s = e->_soundFrontEnd;
		s->startCdTrack(3, 1, 0, 0);
		s->_cdSoundId = 5;
		EXPECT_EQ(e->_globalVars[e->VAR_MUSIC_TIMER], 0);
		for (int ms = 0; ms < 1000; ms += 10) {
			_system->advanceMillis(10);
			_system->fireTimer();
		}
		EXPECT_EQ(e->_globalVars[e->VAR_MUSIC_TIMER], 0) << "not written from the timer";
		s->processSound();
		EXPECT_EQ(e->_globalVars[e->VAR_MUSIC_TIMER], c.after1000ms);
		s->stopAllSounds();
		for (int ms = 0; ms < 500; ms += 10) {
			_system->advanceMillis(10);
			_system->fireTimer();
		}
		s->processSound();
		EXPECT_EQ(e->_globalVars[e->VAR_MUSIC_TIMER], c.after1000ms) << "stopped with the CD";
	}
}

TEST_F(SoundFrontEnd, PausingBeforeARoomPausesOnlyTheMusic) {
	Scumm::ScummEngine *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::Sound *s = e->_soundFrontEnd;
	const int room = e->_roomResource;
	e->_roomResource = 0;
	s->pauseSounds(true);
	EXPECT_FALSE(s->_paused);
	EXPECT_FALSE(e->_mixer->isPaused());
	s->pauseSounds(false);
	e->_roomResource = room;
	s->pauseSounds(true);
	EXPECT_TRUE(s->_paused);
	EXPECT_TRUE(e->_mixer->isPaused());
	s->pauseSounds(false);
	EXPECT_FALSE(e->_mixer->isPaused());
}

TEST_F(SoundFrontEnd, AChipPlayerKeepsItsSoundInUse) {
	Scumm::ScummEngine *e = start();
	ASSERT_NE(e, nullptr);
	spyOnMusic(e);
	put(e, 12, "MUSC" + std::string(16, '\0'));
	EXPECT_FALSE(e->_soundFrontEnd->isSoundInUse(12));
	_spy->busy = 12;
	EXPECT_TRUE(e->_soundFrontEnd->isSoundInUse(12));
	EXPECT_EQ(e->_soundFrontEnd->isSoundRunning(12), 1);
}

TEST_F(SoundFrontEnd, TheHEMusicFileNamesTracksPastTheSoundCount) {
	struct Case {
		int he;
		int id;
		bool plays;
	};
	const Case cases[] = {{70, 4001, true}, {72, 4002, true}, {72, 4003, false}, {80, 4002, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.he * 10000 + c.id);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = start();
		ASSERT_NE(e, nullptr);
		e->_heversion = (uint8)c.he;
		e->_fileBaseName = "tune";
		_game->writeFile("tune.he4", he4File({{4001, squareWave(3000)}, {4002, heDigital("DIGI", squareWave(3000), 11025)}},
		                                     c.he));
		Scumm::Sound *s = e->_soundFrontEnd;
		s->readHEMusicTable();
		EXPECT_EQ(s->_heMusicCount, 2);
		s->_musicSoundId = 77;
		s->playSound(c.id, 0, 2);
		EXPECT_EQ(e->_mixer->isSoundIDActive(c.id), c.plays);
		EXPECT_EQ(s->_musicSoundId, c.plays ? c.id : 77);
		e->_heversion = 0;
	}

	// A table longer than the file keeps the rows the file holds; rows pointing past the
	// file play nothing.
	_game.reset(new TestSupport::TempDir());
	Scumm::ScummEngine *e = start();
	e->_heversion = 72;
	e->_fileBaseName = "tune";
	std::string he4 = he4File({{4001, squareWave(100)}, {4002, squareWave(100)}}, 72);
	he4.replace(16, 4, le32(5000));
	he4.replace(20 + 25 + 4, 4, le32(0x7FFFFF00));
	_game->writeFile("tune.he4", he4);
	Scumm::Sound *s = e->_soundFrontEnd;
	s->readHEMusicTable();
	EXPECT_LE(s->_heMusicCount, 10);
	s->playSound(4002, 0, 2);
	EXPECT_FALSE(e->_mixer->isSoundIDActive(4002));
	e->_heversion = 0;
}

TEST_F(SoundFrontEnd, AV5ScriptStartsStopsAndPausesASound) {
	Game game(5);
	game.addRoom(1, 1, minimalRoom(5, 320, 200));
	V5Script boot;
	boot.ins("o5_startSound", {byteOp(lit(2))}).ins("o5_stopObjectCode", {});
	V5Script stop;
	stop.ins("o5_isSoundRunning", {result(100), byteOp(lit(2))})
	    .ins("o5_stopSound", {byteOp(lit(2))})
	    .ins("o5_isSoundRunning", {result(101), byteOp(lit(2))})
	    .ins("o5_stopObjectCode", {});
	game.addResource(kScriptResource, 1, 1, scriptBlock(boot.code()));
	game.addResource(kScriptResource, 2, 1, scriptBlock(stop.code()));
	game.addResource(kSoundResource, 2, 1, bigSound("Mac1", mac1Sound(squareWave(20000), 11025).substr(8)));
	Scumm::ScummEngine *e = startBuilt(game, "monkey2");
	ASSERT_NE(e, nullptr);
	withoutConsole(e);
	e->startScene(1);
	e->runScript(1, false, false, nullptr);
	EXPECT_EQ(listen(), 0u) << "queued until the next frame";
	EXPECT_EQ(e->_soundFrontEnd->isSoundRunning(2), 1);
	e->_soundFrontEnd->processSound();
	EXPECT_GT(listen(), 1000u);

	e->_soundFrontEnd->pauseSounds(true);
	EXPECT_EQ(listen(), 0u);
	e->_soundFrontEnd->pauseSounds(false);
	EXPECT_GT(listen(), 1000u);

	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 1);
	EXPECT_EQ(global(e, 101), 0);
	EXPECT_EQ(listen(), 0u);
}

} // End of namespace sound_test
} // End of namespace ScummTest
