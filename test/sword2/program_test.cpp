// The real pellmar program runs a built Broken Sword 2 folder whose first screen starts a
// piece of music; on the disk audio driver it writes the music.
#include "support/sword2/audio.h"
#include "support/sword2/builder.h"
#include "support/sword2/game.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef PELLMAR_PROGRAM
#error "PELLMAR_PROGRAM names the program under test (set in test/CMakeLists.txt)"
#endif

namespace Sword2Test {
namespace program_test {

using namespace Sword2Data;

// The small game whose start screen plays music 1 in a loop before it starts the session.
Game musicalGame() {
	Game g = smallGame();
	ScriptObject sm;
	sm.beginScript();
	sm.code.pushInt(1).pushString("Start").call("fnRegisterStartPoint", 2).end();
	sm.beginScript();
	sm.code.pushInt(1).pushInt(1).call("fnPlayMusic", 2);
	sm.code.pushInt(949).popGlobal(kVarScreenManager).pushInt(kFirstRunList).call("fnSetSession", 1).end();
	for (Game::Entry &e : g.entries)
		if (e.number == 949)
			e.bytes = resource(kScreenManager, "sm_start", sm.payload());
	g.files["music1.clu"] = sampleCluster({{{}, 0}, {cluEncode(squareWave(22050 * 4, 7000, 100)), 0}}, true);
	return g;
}

TEST(Sword2ProgramTest, TheMusicReachesTheDiskAudioDevice) {
	TestSupport::TempDir home, data, work;
	musicalGame().write(data.path());

	TestSupport::ProgramOptions o;
	o.args = {"-c", work.file("sword2.ini"), "-p", data.path() + "/", "sword2"};
	o.workDir = work.path();
	o.home = home.path();
	o.env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + work.file("audio.raw"), "SDL_DISKAUDIODELAY=20"};
	const TestSupport::ProgramRun run = TestSupport::runProgram(PELLMAR_PROGRAM, o, 4000);
	const std::string &log = run.err;
	EXPECT_TRUE(run.stillRunning) << "the program ended early:\n"
	                              << log;
	EXPECT_TRUE(run.exitedWell) << log;

	const std::string audio = work.readFile("audio.raw");
	ASSERT_GT(audio.size(), 44100u) << "the disk driver wrote the sound";
	int peak = 0;
	for (size_t i = audio.size() / 2; i + 1 < audio.size(); i += 2) {
		const int16_t s = (int16_t)((uint8_t)audio[i] | (uint8_t)audio[i + 1] << 8);
		peak = std::max(peak, std::abs((int)s));
	}
	EXPECT_GT(peak, 2000) << log;
}

} // namespace program_test
} // End of namespace Sword2Test
