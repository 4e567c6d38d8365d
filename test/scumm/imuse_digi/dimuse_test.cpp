// iMUSE Digital engine: slot allocation, the mixing step (regions, 12-bit carry, jumps with
// their hooks and fade-out copies, fades, release), the mixer's output on a ticking platform,
// and saving and loading tracks.
#include "scumm/imuse_digi/dimuse.h"

#include "common/build-variant.h"
#include "common/timer.h"
#include "scumm/actor.h"
#include "scumm/music_stream.h"
#include "scumm/serializer.h"
#include "sound/audiostream.h"
#include "sound/mixer.h"
#include "support/memory_saves.h"
#include "support/scumm/sounds.h"
#include "support/ticking_system.h"

#include "digi_fixture.h"

#include <memory>
#include <vector>

using namespace Scumm;
using namespace ScummTestData;

namespace dimuse_test {

// 8-bit unsigned mono: loud square in region 0, silence in region 1; entering the empty
// region 2 jumps back to region 0 (hook 0: every time).
DigiSound loudQuiet(int rate) {
	DigiSound s;
	s.bits = 8;
	s.freq = rate;
	s.channels = 1;
	const int n0 = rate * 3 / 10, n1 = rate * 3 / 10;
	for (int i = 0; i < n0; i++)
		s.samples += (char)((i / 10) % 2 ? 0xE0 : 0x20);
	s.samples += std::string(n1, (char)0x80);
	s.regions = {{0, (uint32_t)n0}, {(uint32_t)n0, (uint32_t)n1}, {(uint32_t)(n0 + n1), 0}};
	s.jumps = {{(uint32_t)(n0 + n1), 0, 0, 0}};
	return s;
}

// 16-bit mono regions of the given lengths, samples counting up.
DigiSound regions16(const std::vector<uint32_t> &lengths, int rate = 22050) {
	DigiSound s;
	s.bits = 16;
	s.freq = rate;
	uint32_t at = 0;
	for (uint32_t len : lengths) {
		s.regions.push_back({at, len});
		at += len;
	}
	std::vector<int16_t> v(at / 2);
	for (size_t i = 0; i < v.size(); i++)
		v[i] = (int16_t)(i * 3);
	s.samples = be16Samples(v);
	return s;
}

class DimuseTest : public ScummTest::DigiFixture {
protected:
	void SetUp() override {
		DigiFixture::SetUp();
		// The engine's timer runs on the ticking platform's clock.
		_timer.reset();
		_timer.reset(new Common::Timer(&_ticking));
	}
	void TearDown() override {
		_ticking.afterTick = nullptr;
		DigiFixture::TearDown();
	}
	ScummEngine *start(const char *gameid, const std::map<int, std::string> &sounds, const ScummTestData::Files &files = {},
	                   const std::vector<std::string> &names = {}) {
		ScummEngine *e = startDigi(gameid, sounds, files, &_ticking, names);
		_imuse = e->_imuseDigitalPlayer;
		return e;
	}
	// Every 10 ms of the ticking clock mixes 10 ms of output, kept for the test.
	void pump() {
		_ticking.afterTick = [this] {
			const int frames = _system->outputRate / 100;
			std::vector<int16_t> buf(frames * 2);
			if (_system->mix((byte *)buf.data(), frames * 4))
				_output.insert(_output.end(), buf.begin(), buf.end());
		};
	}
	// The loudest value of each 100 ms window of the output.
	std::vector<int> peaks() const {
		std::vector<int> out;
		const size_t window = _system->outputRate / 10 * 2;
		for (size_t at = 0; at + window <= _output.size(); at += window) {
			int peak = 0;
			for (size_t i = at; i < at + window; i++)
				peak = std::max(peak, std::abs((int)_output[i]));
			out.push_back(peak);
		}
		return out;
	}
	// Samples the track's feed stream holds now, as the mixer would read them.
	static std::vector<int16_t> drain(IMuseDigital::Track *t) {
		std::vector<int16_t> out(1 << 16);
		const int n = t->feedStream->readBuffer(out.data(), (int)out.size());
		out.resize(n);
		return out;
	}
	IMuseDigital::Track *track(int i) { return _imuse->_tracks[i]; }

	TestSupport::TickingSystem _ticking;
	IMuseDigital *_imuse = nullptr;
	std::vector<int16_t> _output;
};

} // End of namespace dimuse_test

using namespace dimuse_test;

TEST_F(DimuseTest, SlotsGoByPriority) {
	start("dig", {});
	struct Case {
		const char *what;
		std::vector<int> priorities; // of tracks 0..7; -1 an outside stream, -2 stopping
		int newPriority;
		int expected;
	};
	const Case cases[] = {
	    {"equal priority replaces", {50, 50, 50, 50, 50, 50, 50, 50}, 50, 0},
	    {"lower is refused", {50, 60, 70, 80, 90, 100, 110, 120}, 49, -1},
	    {"the lowest is evicted, lowest index first", {90, 30, 30, 60, 60, 60, 60, 60}, 40, 1},
	    {"speech and stopping tracks stay", {-1, -2, 10, -1, -1, -1, -1, -1}, 10, 2},
	    {"priority 127 is never evicted", {127, 127, 127, 127, 127, 127, 127, 127}, 127, -1},
	};
	for (const Case &c : cases) {
		for (int l = 0; l < 8; l++) {
			IMuseDigital::Track *t = track(l);
			t->used = true;
			t->priority = std::max(c.priorities[l], 0);
			t->outsideStream = c.priorities[l] == -1;
			t->stopRequested = c.priorities[l] == -2;
		}
		EXPECT_EQ(_imuse->allocSlot(c.newPriority), c.expected) << c.what;
		if (c.expected >= 0)
			EXPECT_TRUE(track(c.expected)->stopRequested) << c.what;
	}
	for (int l = 0; l < 8; l++)
		track(l)->used = false;
	EXPECT_EQ(_imuse->allocSlot(0), 0);
}

TEST_F(DimuseTest, EvictedTrackIsReusedOnceReleased) {
	ScummEngine *e = start("dig", {{1, ScummTest::sizedImus(imusSound(regions16({88200})))}});
	for (int i = 0; i < 8; i++)
		_imuse->startSfx(1, 30 + i);
	for (int i = 0; i < 8; i++)
		ASSERT_TRUE(track(i)->used);
	// The lowest (track 0) is stopped; the mixing step and a flush release it for the new one.
	_imuse->startSfx(1, 90);
	EXPECT_TRUE(track(0)->used);
	EXPECT_EQ(track(0)->priority, 90);
	EXPECT_FALSE(track(0)->stopRequested);
	(void)e;
}

TEST_F(DimuseTest, MixerShowsTheRegionTheJumpAndTheFade) {
	pump();
	start("dig", {{3, ScummTest::sizedImus(imusSound(loudQuiet(11025)))}});
	_imuse->startMusicResource(3, 127);
	ASSERT_TRUE(track(0)->used);
	_ticking.delayMillis(1500);
	std::vector<int> p = peaks();
	ASSERT_GE(p.size(), 12u);
	// Loud, then quiet (region 1), then loud again: the jump back to region 0.
	size_t i = 0;
	while (i < p.size() && p[i] < 2000)
		i++;
	ASSERT_LT(i, p.size()) << "region 0 never sounded";
	while (i < p.size() && p[i] >= 200)
		i++;
	ASSERT_LT(i, p.size()) << "region 1 never came";
	while (i < p.size() && p[i] < 2000)
		i++;
	EXPECT_LT(i, p.size()) << "no jump back to region 0";
	const int full = *std::max_element(p.begin(), p.end());

	// A fade to 0 over one second: quieter step by step, then the track stops and is freed.
	_output.clear();
	_imuse->setFade(3, 0, 60);
	EXPECT_EQ(track(0)->fadeStep, -127000 * 6 / 60);
	for (int k = 0; k < 30 && track(0)->used; k++) {
		_ticking.delayMillis(100);
		_imuse->flushTracks();
	}
	EXPECT_FALSE(track(0)->used);
	p = peaks();
	ASSERT_GE(p.size(), 10u);
	int loudLate = 0;
	for (size_t k = 5; k < 10; k++)
		loudLate = std::max(loudLate, p[k]);
	EXPECT_LT(loudLate, full * 6 / 10);
	EXPECT_LT(p.back(), 100);
	EXPECT_EQ(_imuse->getSoundStatus(3), 0);
}

TEST_F(DimuseTest, TwelveBitSoundsCarryTheRestIntoTheNextStep) {
	std::vector<int16_t> v(22050);
	for (size_t i = 0; i < v.size(); i++)
		v[i] = (int16_t)(i * 16 - 20000);
	DigiSound s;
	s.bits = 12;
	s.freq = 22050;
	s.samples = pack12(v);
	s.regions = {{0, (uint32_t)s.samples.size()}};
	std::vector<std::string> decoded;
	start("dig", {}, {{"digmusic.bun", plainBundle({{"tw.imx", imusSound(s), {1, 2}}})}});
	_imuse->startMusicBundle("tw.imx", 2000, 0, 127);
	IMuseDigital::Track *t = track(0);
	ASSERT_TRUE(t->used);
	std::vector<int16_t> got;
	for (int step = 0; step < 6; step++) {
		_imuse->callback();
		const std::vector<int16_t> part = drain(t);
		got.insert(got.end(), part.begin(), part.end());
		EXPECT_GE(t->carryBytes, 0);
		EXPECT_LT(t->carryBytes, 4);
	}
	ASSERT_GT(got.size(), 10000u);
	for (size_t i = 0; i < got.size(); i++)
		ASSERT_EQ(got[i], (int16_t)(v[i] & ~0xF)) << "sample " << i;
}

TEST_F(DimuseTest, HookedJumpsFireOnceAndFadingJumpsCopyTheTrack) {
	// Four regions of a second. Entering region 1 with hook 4 jumps back to region 0;
	// entering region 3 always jumps to region 1 with a fade of 500 ms.
	DigiSound s = regions16({44100, 44100, 44100, 44100});
	s.jumps = {{44100, 0, 4, 0}, {3 * 44100, 44100, 0, 500}};
	for (int hook : {0, 4}) {
		start("dig", {{1, ScummTest::sizedImus(imusSound(s))}});
		_imuse->startMusicResource(1, 100);
		IMuseDigital::Track *t = track(0);
		_imuse->setHookId(1, hook);
		int inRegion0 = 0;
		IMuseDigital::Track *copy = nullptr;
		for (int k = 0; k < 60 && !copy; k++) {
			_imuse->callback();
			inRegion0 += t->curRegion == 0;
			if (track(8)->used)
				copy = track(8);
		}
		// A hooked jump fires once, and only for its hook; then the hook is cleared.
		EXPECT_EQ(t->curHookId, 0);
		if (hook)
			EXPECT_GE(inRegion0, 18) << "region 0 twice";
		else
			EXPECT_LE(inRegion0, 11) << "region 0 once";
		// The fading jump left a copy that plays region 3 out, fading over 30 ticks.
		ASSERT_NE(copy, nullptr) << hook;
		EXPECT_EQ(t->curRegion, 1);
		EXPECT_EQ(copy->curRegion, 3);
		EXPECT_EQ(copy->fadeDelay, 30);
		EXPECT_EQ(copy->fadeStep, -100000 / 5);
		for (int k = 0; k < 6; k++)
			_imuse->callback();
		EXPECT_TRUE(copy->stopRequested);
		EXPECT_EQ(copy->volume, 0);
	}
}

TEST_F(DimuseTest, PlainJumpsRepeatAndTheLastRegionEndsTheTrack) {
	DigiSound looped = regions16({2000, 2000});
	looped.jumps = {{2000, 0, 0, 0}}; // region 1 -> region 0 every time
	DigiSound once = regions16({2000, 2000});
	start("dig", {{1, ScummTest::sizedImus(imusSound(looped))}, {2, ScummTest::sizedImus(imusSound(once))}});
	_imuse->startMusicResource(1, 127);
	_imuse->startSfx(2, 64);
	for (int k = 0; k < 10; k++)
		_imuse->callback();
	EXPECT_TRUE(track(0)->used);
	EXPECT_FALSE(track(0)->stopRequested);
	EXPECT_TRUE(track(1)->readyToRelease);
	// The finished track stays until its buffered samples have played (or the mixer pauses).
	_imuse->flushTracks();
	EXPECT_TRUE(track(1)->used);
	drain(track(1));
	_imuse->flushTracks();
	EXPECT_FALSE(track(1)->used);
}

TEST_F(DimuseTest, NoDataBeforeTheRegionEndStopsTheTrack) {
	// The region claims far more than the bundle entry holds: reads come back empty.
	DigiSound s = regions16({2000});
	const std::string imus = imusSound(s);
	DigiSound claim = s;
	claim.regions = {{0, 10000000}};
	std::string bad = imusSound(claim).substr(0, imus.size() - s.samples.size()) + s.samples;
	start("dig", {}, {{"digmusic.bun", plainBundle({{"bad.imx", bad, {1}}})}});
	_imuse->startMusicBundle("bad.imx", 2000, 0, 127);
	for (int k = 0; k < 5; k++)
		_imuse->callback();
	EXPECT_TRUE(track(0)->stopRequested);
}

TEST_F(DimuseTest, TheOlderBuildsGroupVolumesScaleTheirTracksUnderTheMasterVolume) {
	// pellmar-zoth: master 255, music 64 (group 32), effects 254 (group 127).
	struct OlderBuild {
		OlderBuild() { Common::setOlderBuild(true); }
		~OlderBuild() { Common::setOlderBuild(false); }
	} older;
	set("master_volume", "255");
	set("music_volume", "64");
	set("sfx_volume", "254");
	pump();
	const std::string sound = ScummTest::sizedImus(imusSound(loudQuiet(11025)));
	ScummEngine *e = start("dig", {{3, sound}, {4, sound}});
	EXPECT_EQ(_imuse->getGroupVolume(IMuseDigital::kVolGroupMusic), 32);
	EXPECT_EQ(_imuse->getGroupVolume(IMuseDigital::kVolGroupSfx), 127);
	for (Audio::Mixer::SoundType t :
	     {Audio::Mixer::kSoundTypeMusic, Audio::Mixer::kSoundTypeEffects, Audio::Mixer::kSoundTypeSpeech})
		EXPECT_EQ(e->_mixer->getVolumeForSoundType(t), 255) << "the master volume over every channel";
	// The same sound as music, then as an effect: the music a quarter as loud.
	int peak[2] = {0, 0};
	for (int i = 0; i < 2; i++) {
		_output.clear();
		if (i == 0)
			_imuse->startMusicResource(3, 127);
		else
			_imuse->startSfx(4, 64);
		_ticking.delayMillis(200);
		for (int p : peaks())
			peak[i] = std::max(peak[i], p);
		_imuse->stopAllSounds();
	}
	ASSERT_GT(peak[1], 2000);
	EXPECT_NEAR((double)peak[0] / peak[1], 32.0 / 127, 0.03);
}

TEST_F(DimuseTest, SettersAndFadesByTable) {
	start("dig", {{1, ScummTest::sizedImus(imusSound(regions16({44100})))}});
	_imuse->startMusicResource(1, 100);
	IMuseDigital::Track *t = track(0);
	struct Case {
		const char *what;
		int cmd, c, d, e;
		int volume, pan, target; // after; -1: unchanged check skipped
		bool stopping;
	};
	const Case cases[] = {
	    {"volume at once", 14, 0x600, 90, 0, 90000, 64, -1, false},
	    {"fade out over one second", 14, 0x600, 0, 60, 90000, 64, 0, false},
	    {"pan clamps to 127", 12, 0x700, 184, 0, 90000, 127, -1, false},
	    {"pan clamps to 0", 12, 0x700, -5, 0, 90000, 0, -1, false},
	    {"volume 0 fade 0 stops", 14, 0x600, 0, 0, 90000, 0, -1, true},
	};
	for (const Case &c : cases) {
		_imuse->parseScriptCmds(c.cmd, 1, c.c, c.d, c.e, 0, 0, 0);
		EXPECT_EQ(t->volume, c.volume) << c.what;
		EXPECT_EQ(t->pan, c.pan) << c.what;
		if (c.target >= 0) {
			EXPECT_TRUE(t->fadeActive) << c.what;
			EXPECT_EQ(t->fadeTarget, c.target) << c.what;
			EXPECT_EQ(t->fadeStep, -90000 * 6 / 60) << c.what;
		}
		EXPECT_EQ(t->stopRequested, c.stopping) << c.what;
	}
}

TEST_F(DimuseTest, FadeDetails) {
	start("dig", {{1, ScummTest::sizedImus(imusSound(regions16({441000})))}});
	_imuse->startMusicResource(1, 20);
	IMuseDigital::Track *t = track(0);
	// Upward: stops exactly at the target.
	_imuse->setFade(1, 127, 15); // 42800 a step: the third step would pass 127
	for (int k = 0; k < 5; k++)
		_imuse->callback();
	EXPECT_EQ(t->volume, 127000);
	EXPECT_FALSE(t->fadeActive);
	// A delay of 0 sets the volume at once (no division by zero).
	_imuse->setFade(1, 40, 0);
	EXPECT_EQ(t->volume, 40000);
	EXPECT_FALSE(t->fadeActive);
	EXPECT_DEATH(_imuse->parseScriptCmds(99, 0, 0, 0, 0, 0, 0, 0), "IMuseDigital::doCommand DEFAULT command 99");
	EXPECT_DEATH(_imuse->startSound(1), "Should be never called");
}

TEST_F(DimuseTest, SpeechStreamsTakeNoPositionAndAreNotEvicted) {
	start("dig", {});
	std::vector<int16_t> silence(22050, 0);
	_imuse->startVoiceStream(IMuseDigital::kTalkSoundId, makeAppendableAudioStream(22050, 2, 1000));
	IMuseDigital::Track *t = track(0);
	ASSERT_TRUE(t->used);
	EXPECT_TRUE(t->outsideStream);
	EXPECT_EQ(_imuse->getPosInMs(IMuseDigital::kTalkSoundId), 0);
	_imuse->callback();
	EXPECT_TRUE(t->channelStarted);
	EXPECT_EQ(_imuse->getSoundStatus(IMuseDigital::kTalkSoundId), 1);
	_imuse->stopSound(IMuseDigital::kTalkSoundId);
	_imuse->callback();
	_imuse->flushTracks();
	EXPECT_FALSE(t->used);
}

TEST_F(DimuseTest, StopAllSoundsReturnsWithEveryTrackFreeEvenWhilePaused) {
	start("dig", {{1, ScummTest::sizedImus(imusSound(regions16({441000})))}});
	for (int i = 0; i < 4; i++)
		_imuse->startSfx(1, 50);
	_imuse->callback();
	_imuse->pause(true);
	_imuse->stopAllSounds();
	for (int l = 0; l < 16; l++)
		EXPECT_FALSE(track(l)->used) << l;
	_imuse->pause(false);
}

TEST_F(DimuseTest, StoppedChannelIsReleased) {
	ScummEngine *e = start("dig", {{1, ScummTest::sizedImus(imusSound(regions16({441000})))}});
	_imuse->startSfx(1, 50);
	_imuse->callback();
	// The mixer stops every channel: the track's feed never drains, yet it is released.
	e->_mixer->stopAll(true);
	_imuse->stopSound(1);
	_imuse->callback();
	_imuse->flushTracks();
	EXPECT_FALSE(track(0)->used);
}

TEST_F(DimuseTest, SaveAndLoadResumeTracksInTheirRegion) {
	DigiSound s = regions16({44100, 44100, 44100});
	start("dig", {{1, ScummTest::sizedImus(imusSound(s))}, {2, ScummTest::sizedImus(imusSound(regions16({88200})))}});
	_imuse->startMusicResource(1, 110);
	_imuse->startSfx(2, 64);
	_imuse->startVoiceStream(IMuseDigital::kTalkSoundId, makeAppendableAudioStream(22050, 2, 1000));
	for (int k = 0; k < 14; k++) // 1.5 s into the sound: region 1
		_imuse->callback();
	_imuse->stopSound(2);
	_imuse->setPan(1, 30);
	_imuse->_curMusicState = 5;
	_imuse->_attributes[100] = 7;
	IMuseDigital::Track saved = *track(0);
	ASSERT_EQ(saved.curRegion, 1);

	TestSupport::MemorySaves saves;
	std::unique_ptr<Common::OutSaveFile> out(saves.openForSaving("s"));
	{
		Serializer ser(nullptr, out.get(), kSavegameVersion);
		_imuse->saveOrLoad(&ser);
	}
	out->finalize();
	_imuse->stopAllSounds();
	_imuse->resetState();

	std::unique_ptr<Common::InSaveFile> in(saves.openForLoading("s"));
	Serializer ser(in.get(), nullptr, kSavegameVersion);
	_imuse->saveOrLoad(&ser);
	EXPECT_FALSE(ser.failed());
	EXPECT_EQ(_imuse->_curMusicState, 5);
	EXPECT_EQ(_imuse->_attributes[100], 7);
	IMuseDigital::Track *t = track(0);
	ASSERT_TRUE(t->used);
	EXPECT_EQ(t->soundId, 1);
	EXPECT_EQ(t->curRegion, 1);
	EXPECT_EQ(t->regionPos, saved.regionPos);
	EXPECT_EQ(t->pan, 30);
	EXPECT_EQ(t->volume, 110000);
	EXPECT_NE(t->feedStream, nullptr);
	// The stopping effect and the speech stream are not resumed.
	EXPECT_FALSE(track(1)->used);
	EXPECT_FALSE(track(2)->used);
	// It plays on from there.
	_imuse->callback();
	EXPECT_GT(t->regionPos, saved.regionPos);
}

TEST_F(DimuseTest, LoadedRowsThatDoNotFitAreDropped) {
	start("dig", {{1, ScummTest::sizedImus(imusSound(regions16({44100, 44100})))}});
	struct Case {
		const char *what;
		void (*damage)(IMuseDigital::Track &);
	};
	const Case cases[] = {
	    {"region past the sound", [](IMuseDigital::Track &t) { t.curRegion = 9; }},
	    {"no volume group", [](IMuseDigital::Track &t) { t.volGroupId = 77; }},
	    {"a sound type of nothing", [](IMuseDigital::Track &t) { t.soundType = 9; }},
	    {"a name without its end", [](IMuseDigital::Track &t) { memset(t.soundName, 'x', 15); }},
	    {"a negative pan", [](IMuseDigital::Track &t) { t.pan = -3; }},
	};
	for (const Case &c : cases) {
		_imuse->stopAllSounds();
		_imuse->startMusicResource(1, 100);
		_imuse->callback();
		c.damage(*track(0));
		TestSupport::MemorySaves saves;
		std::unique_ptr<Common::OutSaveFile> out(saves.openForSaving("s"));
		{
			Serializer ser(nullptr, out.get(), kSavegameVersion);
			_imuse->saveOrLoad(&ser);
		}
		out->finalize();
		std::unique_ptr<Common::InSaveFile> in(saves.openForLoading("s"));
		Serializer ser(in.get(), nullptr, kSavegameVersion);
		_imuse->saveOrLoad(&ser);
		EXPECT_FALSE(track(0)->used) << c.what;
	}
}

TEST_F(DimuseTest, BundleSpeechTakesTheTalkingActorsRatePanAndVolume) {
	DigiSound line = regions16({22050}, 11025);
	ScummEngine *e = start("dig", {}, {{"digmusic.bun", plainBundle({{"x.imx", imusSound(line), {1}}})},
	                                   {"digvoice.bun", plainBundle({{"line.wav", imusSound(line), {1}}})}});
	struct Case {
		int actor;
		int rate, pan, volume;
		int32 bytesPerSecond, trackPan, trackVolume;
	};
	const Case cases[] = {
	    {0, 512, 20, 90, 11025 * 2, 64, 127000},      // nobody talks: the sound as it is
	    {2, 512, 20, 90, 22050 * 2, 20, 90000},       // twice the rate, the actor's pan and volume
	    {2, 128, 200, 200, 5512 * 2, 127, 127000},    // out-of-range settings are kept in range
	};
	for (const Case &c : cases) {
		e->_actorToPrintStrFor = (byte)c.actor;
		Actor *a = e->derefActor(2, "test");
		a->_talkFrequency = c.rate;
		a->_talkPan = (byte)c.pan;
		a->_talkVolume = (byte)c.volume;
		_imuse->startVoiceBundle("line.wav", IMuseDigital::kTalkSoundId);
		IMuseDigital::Track *t = track(0);
		ASSERT_TRUE(t->used) << c.actor;
		EXPECT_EQ(t->volGroupId, IMuseDigital::kVolGroupVoice);
		EXPECT_EQ(t->bytesPerSecond, c.bytesPerSecond) << c.rate;
		EXPECT_EQ(t->pan, c.trackPan) << c.pan;
		EXPECT_EQ(t->volume, c.trackVolume) << c.volume;
		_imuse->stopAllSounds();
	}
}
