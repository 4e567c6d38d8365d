// Speech in a built game: each speech-file layout plays its line, the talking actor's mouth
// follows the mouth-sync times, the talk ends with the speech; damaged files play nothing.
#include "scumm/actor.h"
#include "scumm/file.h"
#include "scumm/sound.h"
#include "sound/mixer.h"
#include "sound/sound_fixtures.h"
#include "support/scumm/sounds.h"
#include "support/scumm/speech.h"

#include "script_fixture.h"

#include <cstdlib>
#include <vector>

namespace ScummTest {
namespace speech_test {

using namespace ScummTestData;

// About a second and a half of loud speech at 11025 Hz.
std::string loudLine() {
	// 16538 samples at 11025 Hz last 1.5 s, so a sync time of 60 (one second) falls inside the
	// speech and half a second is left before its end.
	return vocFile(squareWave(16538));
}

// Drives speech without the game's main loop. start() builds and boots a game with the speech
// files in place and an actor already talking, a test makes its request, and playFrames() moves
// the clock, the engine's sound work and the mixer forward together. What the mouth did is read
// back from global 150.
class Speech : public ScriptFixture {
protected:
	// A version 5 game whose folder holds the files; actor 1 stands in room 1 and its talk
	// script (3) appends each frame it is given to global 150 as a decimal digit.
	Scumm::ScummEngine *start(const Files &files) {
		// The speech files must be there before the engine boots, since the file it picked is
		// already known when start() returns (see the _sfxFileCompression checks).
		writeFiles(files);
		Game game(5);
		game.addRoom(1, 1, minimalRoom(5, 320, 200));
		game.addResource(kScriptResource, 1, 1, scriptBlock(""));
		V5Script talk;
		// global 150 = global 150 * 10 + local 1, so frames 5, 4, 5 give 5, then 54, then 545.
		talk.ins("o5_multiply", {result(150), wordOp(lit(10))})
		    .ins("o5_add", {result(150), wordOp(var(localVar(1)))})
		    .ins("o5_stopObjectCode", {});
		game.addResource(kScriptResource, 3, 1, scriptBlock(talk.code()));
		for (int i = 1; i <= 4; i++)
			game.addResource(kSoundResource, i, 1, bigSound("MIDI", "x"));
		game.sizes.globalObjects = 100;
		set("subtitles", "false");
		Scumm::ScummEngine *e = startBuilt(game, "monkey2");
		if (!e)
			return nullptr;
		withoutConsole(e);
		e->startScene(1);
		Scumm::Actor *a = e->derefActor(1);
		a->putActor(100, 100, 1);
		a->_talkScript = 3;
		// No script prints a line here, so the talk is set up by hand. Tests read the talking
		// actor afterwards: still 1 means the line goes on, anything else means the speech ended
		// it.
		e->setTalkingActor(1);
		e->_talkDelay = 1000;
		return e;
	}

	// start() in a new game folder.
	Scumm::ScummEngine *startFresh(const Files &files) {
		// With a folder per case, no speech file of an earlier case can be picked in place of the
		// one under test.
		_game.reset(new TestSupport::TempDir());
		return start(files);
	}

	// Frames of 1/60 s: the audio of each, then the engine's sound work, until the speech
	// ends. The loud values heard.
	uint64_t playFrames(Scumm::ScummEngine *e, int maxFrames = 300) {
		// Two 16-bit values per frame of audio: at 44100 Hz a step is 735 frames, 1470 values and
		// 2940 bytes, hence the doubled size given to mix().
		const int frames = _system->outputRate / 60;
		std::vector<int16_t> buffer(2 * frames);
		uint64_t loud = 0;
		// The mixer's clock runs on the platform's.
		if (_system->millis == 0)
			_system->millis = 1000;
		// The limit ends the loop even if the speech never does; 300 steps are 5 s.
		for (int f = 0; f < maxFrames; f++) {
			// Steps of 17, 17 and 16 ms make 50 ms for three frames, exactly 1/60 s on average, so
			// whole milliseconds do not drift from the audio.
			_system->advanceMillis(f % 3 == 2 ? 16 : 17);
			// This starts a pending request as well as following a running one, so it comes before
			// the check: a request that starts no speech leaves at the first step with 0 loud
			// values.
			e->_soundFrontEnd->processSound();
			if (!(e->_soundFrontEnd->_talkActive & 2))
				break;
			_system->mix((byte *)buffer.data(), (int)buffer.size() * 2);
			// Counts values rather than frames, so a frame loud on both sides adds 2; 256 and
			// below counts as silence.
			for (int16_t v : buffer)
				loud += std::abs(v) > 256;
		}
		return loud;
	}
};

TEST_F(Speech, TheMouthFollowsTheSyncTimesAndTheTalkEndsWithTheSpeech) {
	std::vector<uint32_t> offsets, sizes;
	const std::string sou = souFile({{{30, 60}, loudLine()}, {{}, vocFile(squareWave(100))}}, offsets, sizes);
	Scumm::ScummEngine *e = start({{"monster.sou", sou}});
	ASSERT_NE(e, nullptr);
	Scumm::Sound *s = e->_soundFrontEnd;
	EXPECT_TRUE(e->_soundFrontEnd->_sfxFileCompression == 0);
	s->talkSound(offsets[0], sizes[0], 2);
	EXPECT_GT(playFrames(e), 10000u);
	EXPECT_EQ(s->_mouthSyncTimes[0], 30);
	EXPECT_EQ(s->_mouthSyncTimes[1], 60);
	// 0xFFFF marks the end of the times.
	EXPECT_EQ(s->_mouthSyncTimes[2], 0xFFFF);
	// Closed after 1/2 s (stop frame 5), open after 1 s (start frame 4), closed at the end.
	const std::string frames = std::to_string(global(e, 150));
	// Only the first three digits count, so frames given to the talk script later do not matter.
	EXPECT_EQ(frames.substr(0, 3), "545");
	EXPECT_NE(e->getTalkingActor(), 1) << "the talk ended with the speech";

	// A request of size 8 has no times.
	s->talkSound(offsets[1], 8, 2);
	s->processSound();
	// A request's size is 8 plus 2 bytes per time, so 8 means none: the end mark lands in slot 0,
	// over the 30 of the line before.
	EXPECT_EQ(s->_mouthSyncTimes[0], 0xFFFF);
}

TEST_F(Speech, MoreThan62SyncTimesKeepTheFirst62) {
	std::vector<uint16_t> times;
	// Slot i holds i + 1, so the value in a slot tells which of the file's times was kept there.
	for (int i = 0; i < 80; i++)
		times.push_back((uint16_t)(i + 1));
	std::vector<uint32_t> offsets, sizes;
	const std::string sou = souFile({{times, loudLine()}}, offsets, sizes);
	Scumm::ScummEngine *e = start({{"monster.sou", sou}});
	ASSERT_NE(e, nullptr);
	Scumm::Sound *s = e->_soundFrontEnd;
	s->talkSound(offsets[0], sizes[0], 2);
	s->processSound();
	EXPECT_EQ(s->_mouthSyncTimes[61], 62);
	EXPECT_EQ(s->_mouthSyncTimes[62], 0xFFFF);
	// The 18 times not kept still take 36 bytes in the file; unless they are skipped, the voice
	// file would be looked for in the middle of them.
	EXPECT_TRUE(e->_mixer->isSoundHandleActive(s->_speechHandle)) << "the sample behind all 80 times plays";
	EXPECT_GT(playFrames(e), 10000u);
}

TEST_F(Speech, RequestsOfAFrameAndTheMuteSetting) {
	std::vector<uint32_t> offsets, sizes;
	// The first line is all 0x80, silence in unsigned 8-bit samples, so anything loud must come
	// from the second.
	const std::string sou =
	    souFile({{{}, vocFile(std::string(16000, '\x80'))}, {{}, loudLine()}}, offsets, sizes);
	Scumm::ScummEngine *e = start({{"monster.sou", sou}});
	ASSERT_NE(e, nullptr);
	Scumm::Sound *s = e->_soundFrontEnd;
	// The second request of a frame replaces the first: the loud line plays.
	s->talkSound(offsets[0], sizes[0], 2);
	s->talkSound(offsets[1], sizes[1], 2);
	// 20 steps are a third of a second, so the speech is still running when stopTalkSound() is
	// tested.
	EXPECT_GT(playFrames(e, 20), 1000u);
	s->stopTalkSound();
	EXPECT_FALSE(e->_mixer->isSoundHandleActive(s->_speechHandle));

	struct Case {
		int version;
		bool plays;
	};
	const Case cases[] = {{5, true}, {6, false}};
	set("speech_mute", "true");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.version);
		// The version is changed only around talkSound(), which shows that muting is decided when
		// the request is made and not when processSound() starts it.
		e->_version = (uint8)c.version;
		s->talkSound(offsets[1], sizes[1], 2);
		e->_version = 5;
		s->processSound();
		EXPECT_EQ(e->_mixer->isSoundHandleActive(s->_speechHandle), c.plays);
		s->stopTalkSound();
	}
}

TEST_F(Speech, ScrambledTalkFilesAreReadWithTheKeyTheirSamplesGive) {
	std::vector<uint32_t> offsets, sizes;
	const std::string sou = souFile({{{20}, loudLine()}}, offsets, sizes);
	// Every byte of the file is scrambled, headers and times included, and the test hands the
	// engine no key.
	Scumm::ScummEngine *e = start({{"monkey2.tlk", xorBytes(sou, 0x69)}});
	ASSERT_NE(e, nullptr);
	Scumm::Sound *s = e->_soundFrontEnd;
	s->talkSound(offsets[0], sizes[0], 2);
	EXPECT_GT(playFrames(e), 10000u);
	// Left scrambled, the time 20 (0x0014) would read as 0x697D.
	EXPECT_EQ(s->_mouthSyncTimes[0], 20);
}

TEST_F(Speech, CompressedSpeechPlaysFromItsOffsetTable) {
	TestSupport::TempDir work;
	const std::vector<int16> signal = SoundTest::makeSignal(22050, 1, 1.0, 0.8);
	ASSERT_TRUE(SoundTest::encodeOgg(work.file("line.ogg"), signal, 22050, 1));
	ASSERT_TRUE(SoundTest::encodeMp3(work.file("line.mp3"), signal, 22050, 1, 64));
	const std::string ogg = SoundTest::readBytes(work.file("line.ogg"));
	const std::string mp3 = SoundTest::readBytes(work.file("line.mp3"));
	// Requests name a line by these keys, which the table maps to the data; they are not positions
	// in the compressed file.
	const std::vector<uint32_t> keys = {1000, 5000};

	struct Case {
		const char *name;
		Files files;
		int compression;
	};
	const Case cases[] = {
		{"so3", {{"monster.so3", compressedSpeechFile({{{10}, mp3}, {{7, 9}, mp3}}, keys)}}, 1},
		{"sog", {{"monster.sog", compressedSpeechFile({{{10}, ogg}, {{7, 9}, ogg}}, keys)}}, 2},
		{"sog before so3",
		 {{"monster.so3", compressedSpeechFile({{{10}, mp3}, {{7, 9}, mp3}}, keys)},
		  {"monster.sog", compressedSpeechFile({{{10}, ogg}, {{7, 9}, ogg}}, keys)}},
		 2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Scumm::ScummEngine *e = startFresh(c.files);
		ASSERT_NE(e, nullptr);
		Scumm::Sound *s = e->_soundFrontEnd;
		EXPECT_EQ(s->_sfxFileCompression, c.compression);
		EXPECT_EQ(s->_speechOffsetCount, 2);
		// The request's size says one time; the table's two win.
		s->talkSound(5000, 10, 2);
		EXPECT_GT(playFrames(e), 5000u);
		EXPECT_EQ(s->_mouthSyncTimes[0], 7);
		// A request of size 10 allows (10 - 8) / 2 = 1 time, so a 9 in the second slot can only
		// come from the table.
		EXPECT_EQ(s->_mouthSyncTimes[1], 9);
		EXPECT_EQ(s->_mouthSyncTimes[2], 0xFFFF);
		// An offset the table lacks plays nothing.
		s->talkSound(3000, 10, 2);
		s->processSound();
		EXPECT_FALSE(s->_talkActive & 2);
	}
}

TEST_F(Speech, HESpeechBecomesSoundOneAndPlaysAtTheNextFrame) {
	std::vector<uint32_t> offsets;
	const std::string he2 = he2File({squareWave(300), squareWave(11025)}, 11025, offsets);
	struct Case {
		const char *name;
		int he;
		std::string file;
	};
	const Case cases[] = {{"HE 72, scrambled", 72, xorBytes(he2, 0x69)}, {"HE 80, plain", 80, he2}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = start({{"talkie.he2", c.file}});
		ASSERT_NE(e, nullptr);
		e->_heversion = (uint8)c.he;
		e->_fileBaseName = "talkie";
		Scumm::Sound *s = e->_soundFrontEnd;
		// The HE version and base name are set after the boot, so the speech file has to be opened
		// with them now.
		s->setupSound();
		ASSERT_TRUE(s->_sfxFile && s->_sfxFile->isOpen());
		s->startHETalkSound(offsets[1]);
		// The second speech is the file's last, so its block runs from its offset to the end of
		// the file; the resource is that less the 8-byte header.
		EXPECT_EQ(e->getResourceSize(Scumm::rtSound, 1), (uint32)(he2.size() - offsets[1] - 8));
		EXPECT_EQ(s->isSoundRunning(1), 1) << "queued";
		s->processSound();
		EXPECT_TRUE(e->_mixer->isSoundIDActive(1));
		EXPECT_GT(playFrames(e, 10), 1000u);
		s->stopTalkSound();
		EXPECT_FALSE(e->_mixer->isSoundIDActive(1));
		e->_heversion = 0;
	}
}

TEST_F(Speech, DamagedSpeechFilesAndOffsetsPastTheirEndsPlayNothing) {
	std::vector<uint32_t> offsets, sizes;
	const std::string sou = souFile({{{30}, loudLine()}}, offsets, sizes);
	std::string notVoc = sou;
	// The voice file starts 10 bytes into the entry: 8 of header and 2 for the single time.
	notVoc.replace(offsets[0] + 10, 8, "Garbage!");
	const std::string table = compressedSpeechFile({{{10}, std::string(400, 'x')}}, {1000});
	std::string rowPastEnd = table;
	// The row follows the table's 4-byte length, and its size field is 12 bytes into the row.
	// 0x00FFFFFF claims about 16 MB where 400 bytes are stored.
	rowPastEnd.replace(4 + 12, 4, be32(0x00FFFFFF)); // compressed size
	std::string tablePastEnd = table;
	// The leading length is huge but still positive as a signed 32-bit number, so a test for
	// negative values would not catch it.
	tablePastEnd.replace(0, 4, be32(0x7FFFFFF0));

	struct Case {
		const char *name;
		Files files;
		uint32_t offset, size;
	};
	// Each case breaks one thing. The size 0x7FFFFFF0, for instance, claims (size - 8) / 2 =
	// 0x3FFFFFF4 times, far more than the file holds.
	const Case cases[] = {
		{"offset past the end", {{"monster.sou", sou}}, (uint32_t)sou.size() + 100, 10},
		{"times past the end", {{"monster.sou", sou}}, offsets[0], 0x7FFFFFF0},
		{"a talk file sample that is no voice file", {{"monkey2.tlk", xorBytes(notVoc, 0x69)}}, offsets[0],
		 sizes[0]},
		{"a table row past the end", {{"monster.sog", rowPastEnd}}, 1000, 10},
		{"a table past the end", {{"monster.sog", tablePastEnd}}, 1000, 10},
		{"a table of another offset", {{"monster.so3", table}}, 1001, 10},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Scumm::ScummEngine *e = startFresh(c.files);
		ASSERT_NE(e, nullptr);
		Scumm::Sound *s = e->_soundFrontEnd;
		s->talkSound(c.offset, c.size, 2);
		s->processSound();
		EXPECT_FALSE(s->_talkActive & 2);
		EXPECT_FALSE(e->_mixer->isSoundHandleActive(s->_speechHandle));
		EXPECT_EQ(e->getTalkingActor(), 1) << "the line goes on as text";
	}

	// HE speech blocks whose sizes the file cannot hold.
	std::vector<uint32_t> heOffsets;
	const std::string he2 = he2File({squareWave(300)}, 11025, heOffsets);
	struct HECase {
		const char *name;
		uint32_t blockSize;
		uint32_t offset;
	};
	// A size of 4 is less than the 8-byte header, and 4 - 8 wraps to 0xFFFFFFFC when unsigned. The
	// last case keeps a plausible size of 40, so that only its offset is wrong.
	const HECase heCases[] = {
		{"size below its header", 4, heOffsets[0]},
		{"size past the file", 0x7FFFFFFF, heOffsets[0]},
		{"offset past the file", 40, (uint32_t)he2.size() + 4},
	};
	for (const HECase &c : heCases) {
		SCOPED_TRACE(c.name);
		std::string file = he2;
		// The block's size is big-endian and sits 4 bytes into its header.
		file.replace(heOffsets[0] + 4, 4, be32(c.blockSize));
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = start({{"talkie.he2", file}});
		ASSERT_NE(e, nullptr);
		e->_heversion = 80;
		e->_fileBaseName = "talkie";
		Scumm::Sound *s = e->_soundFrontEnd;
		s->setupSound();
		s->startHETalkSound(c.offset);
		// A refused speech must not leave a partly read sound 1 behind for processSound() to
		// start.
		EXPECT_FALSE(e->res.isResourceLoaded(Scumm::rtSound, 1));
		s->processSound();
		EXPECT_FALSE(e->_mixer->isSoundIDActive(1));
		e->_heversion = 0;
	}
}

TEST_F(Speech, TheDigDemoSpeaksFromVoiceFilesPerRoom) {
	Scumm::ScummEngine *e = start({{"18.5.voc", loudLine()}});
	ASSERT_NE(e, nullptr);
	e->_gameId = Scumm::GID_DIG;
	e->_gameFeatures |= Scumm::GF_DEMO_VERSION;
	Scumm::Sound *s = e->_soundFrontEnd;
	// In this demo the two numbers select a file by name, 18 and 5 giving 18.5.voc, instead of an
	// offset and a size in one large speech file.
	s->talkSound(18, 5, 2);
	s->processSound();
	EXPECT_TRUE(e->_mixer->isSoundHandleActive(s->_speechHandle));
	s->stopTalkSound();
	s->talkSound(21, 5, 2);
	s->processSound();
	EXPECT_FALSE(e->_mixer->isSoundHandleActive(s->_speechHandle)) << "an unknown room";
}

} // End of namespace speech_test
} // End of namespace ScummTest
