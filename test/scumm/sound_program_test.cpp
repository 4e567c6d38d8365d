// The real pellmar program plays a built game's sound: its boot script starts a sampled
// sound, and the disk audio driver's file holds it.
#include "support/program_run.h"
#include "support/scumm/game.h"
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

#ifndef PELLMAR_PROGRAM
#error "PELLMAR_PROGRAM names the program under test (set in test/CMakeLists.txt)"
#endif

namespace ScummTest {
namespace sound_program_test {

using namespace ScummTestData;

TEST(ScummSoundProgram, TheProgramWritesTheSoundItsScriptStarts) {
	TestSupport::TempDir work, home, data;
	Game game(5);
	game.addRoom(1, 1, minimalRoom(5, 320, 200));
	V5Script boot;
	boot.ins("o5_startSound", {byteOp(lit(2))}).label("again").ins("o5_breakHere", {}).ins("o5_jumpRelative", {jump("again")});
	game.addResource(kScriptResource, 1, 1, scriptBlock(boot.code()));
	game.addResource(kSoundResource, 2, 1, bigSound("Mac1", mac1Sound(squareWave(60000), 11025).substr(8)));
	for (const auto &f : game.files("monkey2", 0x69))
		data.writeFile(f.first, f.second);

	TestSupport::ProgramOptions o;
	o.args = {"-c", work.file("pellmar.ini"), "-p", data.path(), "monkey2"};
	o.workDir = work.path();
	o.home = home.path();
	o.env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + work.file("audio.raw"), "SDL_DISKAUDIODELAY=0"};
	const TestSupport::ProgramRun run = TestSupport::runProgram(PELLMAR_PROGRAM, o, 2500);
	ASSERT_TRUE(run.stillRunning) << "ended early: " << run.err;
	EXPECT_TRUE(run.exitedWell) << run.err;

	std::ifstream in(work.file("audio.raw"), std::ios::binary);
	const std::string audio((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	ASSERT_GT(audio.size(), 4000u) << run.err;
	size_t loud = 0;
	for (size_t i = 0; i + 1 < audio.size(); i += 2) {
		const int16_t v = (int16_t)((uint8_t)audio[i] | ((uint8_t)audio[i + 1] << 8));
		loud += std::abs(v) > 1000;
	}
	EXPECT_GT(loud, 1000u) << "the square wave is in the output";
}

} // End of namespace sound_program_test
} // End of namespace ScummTest
