// The real pellmar program on the real release, its sound written to a file by SDL's disk
// audio driver: the intro's music comes out of the program.
#include "support/temp_dir.h"

#include "sky_data.h"

#include <gtest/gtest.h>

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

// Signed 16-bit samples well above the noise floor.
size_t loudSamples(const std::vector<unsigned char> &bytes) {
	size_t loud = 0;
	for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
		const int16_t v = (int16_t)(bytes[i] | bytes[i + 1] << 8);
		if (v > 256 || v < -256)
			loud++;
	}
	return loud;
}

TEST(SkyProgramTest, TheProgramWritesTheIntroMusic) {
	SKIP_WITHOUT_SKY_DATA(data);
	TestSupport::TempDir work, home;
	// The floppy intro asks for its music at once (the CD intro speaks only after 20 s).
	work.writeFile("sky.ini", "[pellmar]\nalt_intro=true\n");
	const std::string audio = work.file("audio.raw");

	std::vector<std::string> env;
	for (char **e = environ; *e; ++e) {
		const std::string entry(*e);
		const std::string name = entry.substr(0, entry.find('='));
		if (name != "HOME" && name.compare(0, 4, "SDL_") != 0 && name != "PELLMAR_SAVEPATH")
			env.push_back(entry);
	}
	env.push_back("HOME=" + home.path());
	env.push_back("SDL_VIDEODRIVER=dummy");
	env.push_back("SDL_AUDIODRIVER=disk");
	env.push_back("SDL_DISKAUDIOFILE=" + audio);
	std::vector<std::string> args = {PELLMAR_PROGRAM, "-c", work.file("sky.ini"), "-p", data, "sky"};

	std::vector<char *> argv, envp;
	for (std::string &a : args)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);
	for (std::string &e : env)
		envp.push_back(&e[0]);
	envp.push_back(nullptr);

	const std::string out = work.file("stdout.txt"), err = work.file("stderr.txt");
	const pid_t pid = fork();
	ASSERT_GE(pid, 0) << strerror(errno);
	if (pid == 0) {
		if (chdir(work.path().c_str()) != 0 || !freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
			_exit(126);
		execve(argv[0], argv.data(), envp.data());
		_exit(127);
	}
	// The intro until its music has come out (eight seconds at most), then the quit that
	// closing the window would give.
	for (int waited = 0; waited < 8000; waited += 100) {
		usleep(100 * 1000);
		const std::vector<unsigned char> sofar = SkyTest::readWholeFile(audio);
		if (sofar.size() > 8u * 22050 && loudSamples(sofar) > sofar.size() / 2 / 5)
			break;
	}
	kill(pid, SIGTERM);
	int status = 0;
	pid_t done = 0;
	for (int waited = 0; waited < 30000 && done == 0; waited += 10) {
		done = waitpid(pid, &status, WNOHANG);
		if (done == 0)
			usleep(10000);
	}
	if (done == 0) {
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
		FAIL() << "the program did not end after SIGTERM";
	}
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << work.readFile("stderr.txt");

	// Signed 16-bit stereo samples: a few seconds of them, and not silent.
	const std::vector<unsigned char> bytes = SkyTest::readWholeFile(audio);
	ASSERT_GT(bytes.size(), 4u * 22050) << work.readFile("stderr.txt");
	const size_t loud = loudSamples(bytes);
	EXPECT_GT(loud, bytes.size() / 2 / 10) << "music in the written sound";
}

} // End of anonymous namespace
