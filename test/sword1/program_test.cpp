// The real pellmar program runs a built Broken Sword 1 folder on the dummy drivers and ends on
// SIGTERM; on the disk audio driver it writes the music.
#include "support/sword1/sword1_data.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

#ifndef PELLMAR_PROGRAM
#error "PELLMAR_PROGRAM names the program under test (set in test/CMakeLists.txt)"
#endif

namespace {

// Runs the program on a built folder for the given time, then ends it with SIGTERM; its
// standard error stream, and whether it ended well.
struct ProgramRun {
	std::string err;
	bool ranUntilTerminated = false, exitedWell = false;
};

ProgramRun runProgram(const Sword1Data::GameFolder &game, const TestSupport::TempDir &work, const char *audioDriver,
                      int milliseconds) {
	TestSupport::TempDir home, data;
	game.write(data.path(), Sword1Data::kFullGame);
	// Tune 1, for a game that plays it.
	std::vector<int16_t> tune(22050 * 8);
	for (size_t i = 0; i < tune.size(); i++)
		tune[i] = (int16_t)(i % 100 < 50 ? 6000 : -6000);
	Sword1Data::writeFile(data.path() + "/1m2.wav", Sword1Data::wavFile(tune, 22050, 1));

	std::vector<std::string> env;
	for (char **e = environ; *e; ++e) {
		const std::string entry(*e);
		const std::string name = entry.substr(0, entry.find('='));
		if (name != "HOME" && name.compare(0, 4, "SDL_") != 0 && name != "PELLMAR_SAVEPATH")
			env.push_back(entry);
	}
	env.push_back("HOME=" + home.path());
	env.push_back("SDL_VIDEODRIVER=dummy");
	env.push_back(std::string("SDL_AUDIODRIVER=") + audioDriver);
	env.push_back("SDL_DISKAUDIOFILE=" + work.file("audio.raw"));
	env.push_back("SDL_DISKAUDIODELAY=20");
	std::vector<std::string> args = {PELLMAR_PROGRAM, "-c", work.file("sword1.ini"), "-p", data.path() + "/", "sword1"};
	std::vector<char *> argv, envp;
	for (std::string &a : args)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);
	for (std::string &e : env)
		envp.push_back(&e[0]);
	envp.push_back(nullptr);

	const std::string out = work.file("stdout.txt"), err = work.file("stderr.txt");
	ProgramRun run;
	const pid_t pid = fork();
	if (pid < 0)
		return run;
	if (pid == 0) {
		if (chdir(work.path().c_str()) != 0 || !freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
			_exit(126);
		execve(argv[0], argv.data(), envp.data());
		_exit(127);
	}
	usleep(milliseconds * 1000);
	int status = 0;
	run.ranUntilTerminated = waitpid(pid, &status, WNOHANG) == 0;
	kill(pid, SIGTERM);
	pid_t done = 0;
	for (int waited = 0; waited < 30000 && done == 0; waited += 10) {
		done = waitpid(pid, &status, WNOHANG);
		if (done == 0)
			usleep(10000);
	}
	if (done == 0) {
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
	}
	run.exitedWell = done != 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
	run.err = work.readFile("stderr.txt");
	return run;
}

TEST(Sword1ProgramTest, TheProgramPlaysABuiltFolderUntilTerminated) {
	TestSupport::TempDir work;
	// Two seconds of play: the game must still be running then.
	const ProgramRun run = runProgram(Sword1Data::standardGame(), work, "dummy", 2000);
	EXPECT_TRUE(run.ranUntilTerminated) << "the program ended early:\n" << run.err;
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
	const ProgramRun run = runProgram(game, work, "disk", 4000);
	EXPECT_TRUE(run.ranUntilTerminated) << run.err;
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

} // End of anonymous namespace
