// The real pellmar program plays a built game's sound: its boot script starts a sampled
// sound, or a version 2 game's PC-speaker tune, and the disk audio driver's file holds it.
#include "support/program_run.h"
#include "support/scumm/assembler.h"
#include "support/scumm/blocks.h"
#include "support/scumm/chip_sounds.h"
#include "support/scumm/game.h"
#include "support/scumm/image_old.h"
#include "support/scumm/index_old.h"
#include "support/scumm/script_v5.h"
#include "support/scumm/sounds.h"
#include "support/scumm/speech.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef PELLMAR_PROGRAM
#error "PELLMAR_PROGRAM names the program under test (set in test/CMakeLists.txt)"
#endif

namespace ScummTest {
namespace sound_program_test {

using namespace ScummTestData;

// Runs the program on the game in data for a while; the audio it wrote.
std::string playedAudio(const TestSupport::TempDir &data, const std::string &gameid,
                        const std::vector<std::string> &options = {}) {
	// The settings file and the audio go to one fresh folder and the home to another, so runs
	// share no state. Both are removed on return, after the audio has been read into the result.
	TestSupport::TempDir work, home;
	TestSupport::ProgramOptions o;
	o.args = {"-c", work.file("pellmar.ini"), "-p", data.path()};
	o.args.insert(o.args.end(), options.begin(), options.end());
	o.args.push_back(gameid);
	o.workDir = work.path();
	o.home = home.path();
	// SDL's disk driver writes the mixed samples to a file instead of a device; a delay of 0 keeps
	// it from waiting between writes.
	o.env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + work.file("audio.raw"), "SDL_DISKAUDIODELAY=0"};
	// The boot scripts loop for good, so a program that has already ended by itself counts as a
	// failure.
	const TestSupport::ProgramRun run = TestSupport::runProgram(PELLMAR_PROGRAM, o, 2500);
	EXPECT_TRUE(run.stillRunning) << "ended early: " << run.err;
	EXPECT_TRUE(run.exitedWell) << run.err;
	std::ifstream in(work.file("audio.raw"), std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Samples of 16-bit little-endian audio louder than the threshold.
size_t loudSamples(const std::string &audio, int threshold) {
	size_t loud = 0;
	for (size_t i = 0; i + 1 < audio.size(); i += 2) {
		// The low byte comes first, and both go through uint8_t so that a byte above 0x7F does not
		// spread its sign. Bytes E8 03 give 1000, which a threshold of 1000 does not count.
		const int16_t v = (int16_t)((uint8_t)audio[i] | ((uint8_t)audio[i + 1] << 8));
		loud += std::abs(v) > threshold;
	}
	return loud;
}

TEST(ScummSoundProgram, TheProgramWritesTheSoundItsScriptStarts) {
	TestSupport::TempDir data;
	Game game(5);
	game.addRoom(1, 1, minimalRoom(5, 320, 200));
	V5Script boot;
	// The loop gives up its turn on each pass, so the script stays alive while the sound plays.
	boot.ins("o5_startSound", {byteOp(lit(2))}).label("again").ins("o5_breakHere", {}).ins("o5_jumpRelative", {jump("again")});
	game.addResource(kScriptResource, 1, 1, scriptBlock(boot.code()));
	// The first eight bytes, the block's own tag and size, are cut off because bigSound writes
	// them again.
	game.addResource(kSoundResource, 2, 1, bigSound("Mac1", mac1Sound(squareWave(60000), 11025).substr(8)));
	for (const auto &f : game.files("monkey2", 0x69))
		data.writeFile(f.first, f.second);

	const std::string audio = playedAudio(data, "monkey2");
	ASSERT_GT(audio.size(), 4000u);
	EXPECT_GT(loudSamples(audio, 1000), 1000u) << "the square wave is in the output";
}

TEST(ScummSoundProgram, AVersion2GamePlaysItsTuneOnTheChosenDevice) {
	// Zak McKracken's files: the boot script starts sound 1 and waits in room 1. The sound's
	// speaker channel and its PCjr channel each hold a tune of repeated notes.
	OldScript boot;
	boot.ins("o5_startSound", {vb(1)}).ins("o5_loadRoom", {vb(1)}).label("again").ins("o5_breakHere", {}).ins("o5_jumpRelative", {oldJump("again")});
	std::string notes;
	for (int i = 0; i < 8; i++)
		notes += v2Note(0, 20, 48 + i);
	// Eight notes, 48 to 55, follow the settings.
	const std::string tune = v2Set(14, 2) + v2Hull(12) + notes + v2Set(0, 0);

	std::vector<std::vector<uint8_t>> mask(40, std::vector<uint8_t>(128, 0));
	const std::string room = v2Room(320, 128, v2Image(Picture(320, 128), mask), {});
	// The default device plays the PCjr channel and -epcspk the speaker channel. A sound that
	// fills just the other channel must stay silent, which shows that the option picks the
	// channel.
	struct Case {
		const char *what;
		bool speaker, pcjr;
		std::vector<std::string> options;
		bool heard;
	} cases[] = {
	    {"the default device, a PCjr tune", false, true, {}, true},
	    {"the default device, a speaker-only sound", true, false, {}, false},
	    {"the PC speaker", true, false, {"-epcspk"}, true},
	    {"the PC speaker, a PCjr-only sound", false, true, {"-epcspk"}, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V2Scripts scripts;
		if (c.speaker)
			scripts.speaker[0] = tune;
		if (c.pcjr)
			scripts.pcjr[0] = tune;
		// Room, script and sound share one file. Each offset is taken from the file's size before
		// its block is appended, so the order of these lines matters, and offsets must fit 16
		// bits.
		std::string file = room;
		OldIndex index;
		index.objects.resize(100);
		index.rooms.resize(3);
		index.rooms[1] = OldEntry{1, 0};
		index.costumes.resize(3);
		index.scripts.resize(10);
		index.scripts[1] = OldEntry{1, (uint16_t)file.size()};
		file += oldBlock(0x4353, boot.code());
		index.sounds.resize(3);
		index.sounds[1] = OldEntry{1, (uint16_t)file.size()};
		file += v2Sound(4, 10, false, scripts);

		TestSupport::TempDir data;
		data.writeFile("00.LFL", scramble(enhancedV2Index(index), kOldDataKey));
		data.writeFile("01.LFL", scramble(file, kOldDataKey));
		const std::string audio = playedAudio(data, "zak", c.options);
		// Checked before the silent cases, since an empty file would also hold no loud samples.
		ASSERT_GT(audio.size(), 4000u);
		if (c.heard)
			EXPECT_GT(loudSamples(audio, 500), 2000u) << "the tune is in the output";
		else
			EXPECT_EQ(loudSamples(audio, 500), 0u) << "the other device's channel stays silent";
	}
}

} // End of namespace sound_program_test
} // End of namespace ScummTest
