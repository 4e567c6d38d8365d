// The real pellmar program runs a built Broken Sword 2 folder whose first screen starts a
// piece of music; on the disk audio driver it writes the music.
#include "support/sword2/audio.h"
#include "support/sword2/builder.h"
#include "support/sword2/game.h"
#include "support/temp_dir.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Builds a small game on disk, runs the real program on it in a child process and checks the sound
// that comes out. The parent prepares the arguments and a private environment, forks, lets the
// child run for four seconds, then asks it to stop with SIGTERM. What the child leaves in the work
// folder, its stderr log and the raw audio, is read only after the wait for it is over.
extern char **environ;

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
	// Entry 0 is empty so that the wave sits at index 1, the number given to fnPlayMusic.
	g.files["music1.clu"] = sampleCluster({{{}, 0}, {cluEncode(squareWave(22050 * 4, 7000, 100)), 0}}, true);
	return g;
}

TEST(Sword2ProgramTest, TheMusicReachesTheDiskAudioDevice) {
	TestSupport::TempDir home, data, work;
	musicalGame().write(data.path());

	std::vector<std::string> env;
	for (char **e = environ; *e; ++e) {
		const std::string entry(*e);
		const std::string name = entry.substr(0, entry.find('='));
		// Inherited values are dropped, since a second entry of the same name could hide the one
		// added below.
		if (name != "HOME" && name.compare(0, 4, "SDL_") != 0 && name != "PELLMAR_SAVEPATH")
			env.push_back(entry);
	}
	env.push_back("HOME=" + home.path());
	env.push_back("SDL_VIDEODRIVER=dummy");
	env.push_back("SDL_AUDIODRIVER=disk");
	env.push_back("SDL_DISKAUDIOFILE=" + work.file("audio.raw"));
	env.push_back("SDL_DISKAUDIODELAY=20");
	std::vector<std::string> args = {PELLMAR_PROGRAM, "-c", work.file("sword2.ini"), "-p", data.path() + "/", "sword2"};
	std::vector<char *> argv, envp;
	// The pointers lead into the strings of args, which must stay unchanged until execve.
	for (std::string &a : args)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);
	for (std::string &e : env)
		envp.push_back(&e[0]);
	envp.push_back(nullptr);

	const std::string out = work.file("stdout.txt"), err = work.file("stderr.txt");
	const pid_t pid = fork();
	ASSERT_GE(pid, 0);
	if (pid == 0) {
		// The child leaves through _exit, so it never runs on into the parent's test code or exit
		// handlers.
		if (chdir(work.path().c_str()) != 0 || !freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
			_exit(126);
		execve(argv[0], argv.data(), envp.data());
		_exit(127);
	}
	usleep(4000 * 1000);
	int status = 0;
	const bool running = waitpid(pid, &status, WNOHANG) == 0;
	kill(pid, SIGTERM);
	pid_t done = 0;
	for (int waited = 0; waited < 30000 && done == 0; waited += 10) {
		done = waitpid(pid, &status, WNOHANG);
		if (done == 0)
			usleep(10000);
	}
	// done stays 0 here, so the check below fails even though the child is reaped.
	if (done == 0) {
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
	}
	const std::string log = work.readFile("stderr.txt");
	EXPECT_TRUE(running) << "the program ended early:\n" << log;
	// Death by the signal itself fails WIFEXITED; the program must catch SIGTERM and exit with 0.
	EXPECT_TRUE(done != 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;

	const std::string audio = work.readFile("audio.raw");
	ASSERT_GT(audio.size(), 44100u) << "the disk driver wrote the sound";
	int peak = 0;
	for (size_t i = audio.size() / 2; i + 1 < audio.size(); i += 2) {
		// Low byte first, unsigned to avoid sign extension: 0x58, 0x1B gives 7000.
		const int16_t s = (int16_t)((uint8_t)audio[i] | (uint8_t)audio[i + 1] << 8);
		peak = std::max(peak, std::abs((int)s));
	}
	EXPECT_GT(peak, 2000) << log;
}

} // namespace program_test
} // End of namespace Sword2Test
