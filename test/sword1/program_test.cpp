// The real pellmar program runs a built Broken Sword 1 folder on the dummy drivers and ends on
// SIGTERM; on the disk audio driver it writes the music.
#include "support/sword1/sword1_data.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <string>
#include <vector>

#ifndef PELLMAR_PROGRAM
#error "PELLMAR_PROGRAM names the program under test (set in test/CMakeLists.txt)"
#endif

namespace {

// Runs the program on a built folder for the given time, then ends it with SIGTERM.
TestSupport::ProgramRun runProgram(const Sword1Data::GameFolder &game, const TestSupport::TempDir &work, const char *audioDriver,
                                   int milliseconds) {
	TestSupport::TempDir home, data;
	game.write(data.path(), Sword1Data::kFullGame);
	// Tune 1, for a game that plays it.
	std::vector<int16_t> tune(22050 * 8);
	for (size_t i = 0; i < tune.size(); i++)
		tune[i] = (int16_t)(i % 100 < 50 ? 6000 : -6000);
	Sword1Data::writeFile(data.path() + "/1m2.wav", Sword1Data::wavFile(tune, 22050, 1));

	TestSupport::ProgramOptions o;
	o.args = {"-c", work.file("sword1.ini"), "-p", data.path() + "/", "sword1"};
	o.workDir = work.path();
	o.home = home.path();
	o.env = {std::string("SDL_AUDIODRIVER=") + audioDriver, "SDL_DISKAUDIOFILE=" + work.file("audio.raw"),
	         "SDL_DISKAUDIODELAY=20"};
	return TestSupport::runProgram(PELLMAR_PROGRAM, o, milliseconds);
}

TEST(Sword1ProgramTest, TheProgramPlaysABuiltFolderUntilTerminated) {
	TestSupport::TempDir work;
	// Two seconds of play: the game must still be running then.
	const TestSupport::ProgramRun run = runProgram(Sword1Data::standardGame(), work, "dummy", 2000);
	EXPECT_TRUE(run.stillRunning) << "the program ended early:\n"
	                              << run.err;
	EXPECT_TRUE(run.exitedWell) << run.err;
	// Warnings only (the built folder has no speech), no stop.
	EXPECT_EQ(run.err.find("not in the resource description"), std::string::npos) << run.err;
	EXPECT_NE(run.err.find("Unable to find the speech files"), std::string::npos) << run.err;
}

TEST(Sword1ProgramTest, TheMusicReachesTheAudioDevice) {
	Sword1Data::GameFolder game = Sword1Data::standardGame();
	game.player = Sword1Data::ScriptModule();
	game.player.script(0).call("fnAddHuman").call("fnPlayMusic", {1, 1}).label("w").call("fnQuit").skip("w");
	TestSupport::TempDir work;
	const TestSupport::ProgramRun run = runProgram(game, work, "disk", 4000);
	EXPECT_TRUE(run.stillRunning) << run.err;
	EXPECT_TRUE(run.exitedWell) << run.err;
	const std::string audio = work.readFile("audio.raw");
	ASSERT_GT(audio.size(), 44100u) << "the disk driver wrote the sound";
	// 16-bit samples: once the tune has faded in they are loud.
	int16_t peak = 0;
	for (size_t i = audio.size() / 2; i + 1 < audio.size(); i += 2) {
		const int16_t s = (int16_t)((uint8_t)audio[i] | (uint8_t)audio[i + 1] << 8);
		peak = std::max<int16_t>(peak, (int16_t)std::abs(s));
	}
	EXPECT_GT(peak, 1000) << run.err;
}

// The small game in the layout of the PC CD release: the program finds its data in CLUSTERS/,
// SPEECH/ and MUSIC/ without a warning, starts the game and plays room 1's tune, which holds
// its level once it has faded in.
TEST(Sword1ProgramTest, TheProgramStartsTheSmallGameFromTheReleaseLayout) {
	TestSupport::TempDir home, data, work;
	Sword1Data::SmallGame::write(data.path());
	TestSupport::ProgramOptions o;
	o.args = {"-c", work.file("sword1.ini"), "-p", data.path() + "/", "sword1"};
	o.workDir = work.path();
	o.home = home.path();
	o.env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + work.file("audio.raw"), "SDL_DISKAUDIODELAY=20"};
	const TestSupport::ProgramRun run = TestSupport::runProgram(PELLMAR_PROGRAM, o, 5000);
	EXPECT_TRUE(run.stillRunning) << run.err;
	EXPECT_TRUE(run.exitedWell) << run.err;
	for (const char *complaint : {"missing", "speech file", "Can't open SPEECH", "Can't find music file", "CD2 data"})
		EXPECT_EQ(run.err.find(complaint), std::string::npos) << run.err;
	const std::string audio = work.readFile("audio.raw");
	ASSERT_GT(audio.size(), 4u * 44100) << "the disk driver wrote the sound";
	// The last second: tune 1 at its level, with room 1's ambience swinging about it.
	long sum = 0;
	const size_t from = audio.size() - 4 * 22050;
	for (size_t i = from & ~(size_t)1; i + 1 < audio.size(); i += 2)
		sum += (int16_t)((uint8_t)audio[i] | (uint8_t)audio[i + 1] << 8);
	EXPECT_GT(sum / (long)((audio.size() - from) / 2), 500) << run.err;
}

} // End of anonymous namespace
