// The real pellmar program, headless, on built Inherit the Earth and I Have No Mouth
// folders: each starts at its start_scene and shows the scene.
#include "support/program_run.h"
#include "support/saga/saga_builder.h"
#include "support/saga/small_game.h"
#include "support/temp_dir.h"

#include "saga_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Starts the compiled program as a child process on game folders built in temporary directories,
// then judges it by its exit status and printed log or by the sound it writes. Most tests build a
// game, write its folder, write a pellmar.ini that points at it, and call runUntil, which polls
// the child's stdout file for a text and ends it with SIGTERM. The sound test goes through
// TestSupport::runProgram instead, because runUntil forces the dummy audio driver. Game folder and
// ini must both be on disk before the child starts.
extern char **environ;

#ifndef PELLMAR_PROGRAM
#error "PELLMAR_PROGRAM names the program under test (set in test/CMakeLists.txt)"
#endif

namespace {

// SDL's event loop, once it runs, turns SIGTERM into a quit event.
bool catchesTermSignal(pid_t pid) {
	// SigCgt is a hexadecimal mask in which signal n has bit n - 1. SIGTERM is 15 on Linux, so a
	// mask of 4000 shifted right by 14 gives 1. A status file that can't be opened ends the loop
	// at once and counts as not caught.
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line))
		if (line.compare(0, 7, "SigCgt:") == 0)
			return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
	return false;
}

struct ProgramRun {
	// Stays -1 when the fork fails or a signal ends the child, so a test that expects 0 fails in
	// both cases.
	int status = -1;
	std::string out, err;
};

// Runs the program in work until its stdout holds want (a minute at most), then asks it
// to quit as closing the window would.
ProgramRun runUntil(const TestSupport::TempDir &work, const std::vector<std::string> &args, const std::string &want) {
	// HOME points here, so settings in the home of whoever runs the tests stay out of the run.
	TestSupport::TempDir home;
	std::vector<std::string> env;
	for (char **e = environ; *e; ++e) {
		const std::string entry(*e);
		const std::string name = entry.substr(0, entry.find('='));
		// HOME is dropped because a new one is added below, and two entries of one name would
		// leave the choice to the child's lookup. Removing each SDL_ variable keeps the caller's
		// drivers from overriding the dummy ones.
		if (name != "HOME" && name.compare(0, 4, "SDL_") != 0 && name != "PELLMAR_SAVEPATH")
			env.push_back(entry);
	}
	env.push_back("HOME=" + home.path());
	env.push_back("SDL_VIDEODRIVER=dummy");
	env.push_back("SDL_AUDIODRIVER=dummy");
	std::vector<std::string> argStrings{ PELLMAR_PROGRAM };
	argStrings.insert(argStrings.end(), args.begin(), args.end());
	// These arrays point into argStrings and env, so neither vector may change from here until
	// execve. Both need a closing null pointer, which is how execve finds their end.
	std::vector<char *> argv, envp;
	for (std::string &a : argStrings)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);
	for (std::string &e : env)
		envp.push_back(&e[0]);
	envp.push_back(nullptr);

	// Files rather than pipes: the child can't block on a full pipe, and the parent can read the
	// whole output again on each pass.
	const std::string out = work.file("stdout.txt"), err = work.file("stderr.txt");
	ProgramRun run;
	const pid_t pid = fork();
	if (pid < 0) {
		ADD_FAILURE() << strerror(errno);
		return run;
	}
	if (pid == 0) {
		// The child leaves with _exit, so it neither flushes stdio buffers copied from the test
		// process nor runs its exit handlers. Status 126 means that the directory or the
		// redirection failed, 127 that execve did.
		if (chdir(work.path().c_str()) != 0 || !freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
			_exit(126);
		// Returns only on failure. There is no PATH search, and the chdir has already happened, so
		// a relative program path would be looked up in work.
		execve(argv[0], argv.data(), envp.data());
		_exit(127);
	}
	int status = 0;
	pid_t done = 0;
	bool asked = false;
	// At most 6000 passes with a 10 ms sleep each. Only the sleeps are counted, so time spent
	// reading the files comes on top. waitpid gives 0 while the child runs; a program that ends by
	// itself leaves the loop without being signalled.
	for (int waited = 0; waited < 60000 && done == 0; waited += 10) {
		done = waitpid(pid, &status, WNOHANG);
		// The text alone isn't enough: until a handler is installed, SIGTERM would kill the child
		// outright and leave run.status at -1. The asked flag keeps the signal to a single one.
		if (done == 0 && !asked && work.readFile("stdout.txt").find(want) != std::string::npos && catchesTermSignal(pid)) {
			kill(pid, SIGTERM);
			asked = true;
		}
		if (done == 0)
			usleep(10000);
	}
	if (done == 0) {
		// SIGKILL can't be caught, so the blocking waitpid that follows returns and no zombie
		// process stays behind.
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
		ADD_FAILURE() << "the program did not end within a minute";
	}
	if (WIFEXITED(status))
		run.status = WEXITSTATUS(status);
	// Read only after the child has ended, so lines printed while it shuts down are included.
	run.out = work.readFile("stdout.txt");
	run.err = work.readFile("stderr.txt");
	return run;
}

TEST(SagaProgram, StartsBuiltGamesAtTheirStartScene) {
	struct Case {
		int row;
		const char *target;
		int width, height;
	} cases[] = { { SagaTest::kRowIteDosCD, "ite", 320, 137 }, { SagaTest::kRowIhnm, "ihnm", 640, 304 } };
	// The width serves as both picture and screen width, but the heights differ: a 320x137 picture
	// goes with "Init screen 320x200", a 640x304 one with "Init screen 640x480".
	for (const Case &c : cases) {
		SagaData::GameBuilder game(c.row);
		SagaData::SceneSpec scene;
		scene.resources.push_back({ SagaTest::kTypeBackground, SagaTest::scenePicture(game, c.width, c.height, 4) });
		game.addScene(3, scene);
		TestSupport::TempDir data, work;
		game.writeTo(data.path());
		work.writeFile("pellmar.ini", std::string("[") + c.target + "]\ngameid=" + c.target + "\npath=" + data.path() +
		                                  "\nstart_scene=3\n");
		const ProgramRun run = runUntil(work, { "-c", work.file("pellmar.ini"), "-d5", c.target }, "Scene started");
		EXPECT_EQ(0, run.status) << c.target << "\n" << run.err;
		EXPECT_NE(std::string::npos, run.out.find("Init screen " + std::to_string(c.width) + "x" +
		                                          std::to_string(c.row == SagaTest::kRowIhnm ? 480 : 200)))
		    << run.out;
		EXPECT_NE(std::string::npos, run.out.find("Scene::changeScene(3, 0, 0, -2)")) << run.out;
		EXPECT_NE(std::string::npos, run.out.find("Loading scene number 3:")) << run.out;
		EXPECT_NE(std::string::npos, run.out.find("Loading background resource.")) << run.out;
		EXPECT_NE(std::string::npos, run.out.find("Scene started")) << run.out;
		// The wait was for "Scene started", so this line shows that the program left its scene in
		// order after being asked to quit.
		EXPECT_NE(std::string::npos, run.out.find("Ending scene...")) << run.out;
	}
}

} // End of anonymous namespace

namespace {

TEST(SagaProgram, ListsBothGames) {
	TestSupport::TempDir work;
	const ProgramRun run = runUntil(work, { "--list-games" }, "ihnm");
	EXPECT_EQ(0, run.status);
	// Both titles begin in the same column, so ihnm, one letter longer, is followed by one space
	// fewer. The newline in the text means nothing may follow the title.
	EXPECT_NE(std::string::npos, run.out.find("ite                  Inherit the Earth\n")) << run.out;
	EXPECT_NE(std::string::npos, run.out.find("ihnm                 I Have No Mouth and I Must Scream\n")) << run.out;
}

} // End of anonymous namespace

namespace {

TEST(SagaProgram, NewGamePlaysTheIntro) {
	SagaData::GameBuilder game(SagaTest::kRowIteDosCD);
	game.addIntro();
	TestSupport::TempDir data, work;
	game.writeTo(data.path());
	// No start_scene here, unlike in the other ini files, so the game begins with its intro.
	work.writeFile("pellmar.ini", "[ite]\ngameid=ite\npath=" + data.path() + "\n");
	// The opening animations hand over to the first narration scene.
	const ProgramRun run = runUntil(work, { "-c", work.file("pellmar.ini"), "-d5", "ite" }, "Loading scene resource 1542");
	EXPECT_EQ(0, run.status) << run.err;
	EXPECT_NE(std::string::npos, run.out.find("Loading scene resource 1538")) << run.out;
	EXPECT_NE(std::string::npos, run.out.find("Intro animation procedure started.")) << run.out;
	EXPECT_NE(std::string::npos, run.out.find("Animation ended going to 5")) << run.out;
	EXPECT_NE(std::string::npos, run.out.find("Loading scene resource 1542")) << run.out;
}

} // End of anonymous namespace

namespace {

// The scene's music and an effect its start script plays, through the real program: the
// disk audio driver's file holds what the scene names.
TEST(SagaProgram, SceneMusicAndEffectsReachTheAudioOutput) {
	const int kRowCdWithMusicFile = 9;
	// At 22050 samples a second this is four seconds of sound. The sign changes every 25 samples,
	// a period of 50, which makes a tone of 441 Hz.
	std::vector<int16_t> square(22050 * 4);
	for (size_t i = 0; i < square.size(); i++)
		square[i] = (i / 25) % 2 ? 12000 : -12000;
	struct Case {
		const char *what;
		bool music, effect;
	} cases[] = { { "the digital track of the scene", true, false }, { "effect 0 from the start script", false, true } };
	// Each case switches on a single source, so loud samples can't come from the other one.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		SagaData::GameBuilder game(kRowCdWithMusicFile);
		SagaData::SceneSpec scene;
		scene.resources.push_back({ SagaTest::kTypeBackground, SagaTest::scenePicture(game, 320, 137, 4) });
		if (c.music) {
			scene.music = 10; // track 1 of the music file
			game.putIn("music.rsc", 1, SagaData::pcmBytes(square, false));
		}
		if (c.effect) {
			// Entry 1 plays effect 0: sample 14 of the effects file, 0 in the CD numbering.
			SagaData::ScriptAssembler a(false, SagaData::moduleCodeBase(2));
			a.enter(0).op("opReturnV");
			a.label("entry1").enter(0).constint(0).ccall("sfPlaySound", 1, false).op("opReturnV");
			SagaData::ModuleSpec m;
			m.code = SagaData::makeModule({ SagaData::moduleCodeBase(2), a.address("entry1") }, 8, a.code(), false);
			m.strings = { "x" };
			game.addModule(0, m);
			scene.module = 0;
			scene.startScript = 1;
			// The same two-second wave, 44100 samples, lies under both ids, so the effect sounds
			// whichever numbering is used.
			for (int id : { 0, 14 })
				game.put(SagaData::kSound, id, SagaData::makeWav(std::vector<int16_t>(square.begin(), square.begin() + 44100), 22050, 1));
		}
		game.addScene(3, scene);

		TestSupport::TempDir data, work, home;
		game.writeTo(data.path());
		work.writeFile("pellmar.ini", "[ite]\ngameid=ite\npath=" + data.path() + "\nstart_scene=3\nmusic_volume=255\nsfx_volume=255\n");
		TestSupport::ProgramOptions o;
		o.args = { "-c", work.file("pellmar.ini"), "ite" };
		o.workDir = work.path();
		o.home = home.path();
		// SDL's disk driver writes the mixed output to the named file instead of a device. With a
		// delay of 0 it doesn't pause between buffers.
		o.env = { "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + work.file("audio.raw"), "SDL_DISKAUDIODELAY=0" };
		const TestSupport::ProgramRun run = TestSupport::runProgram(PELLMAR_PROGRAM, o, 3000);
		// The game has no reason to end by itself, so an early end is a failure, and the sound
		// file would prove nothing.
		ASSERT_TRUE(run.stillRunning) << "ended early: " << run.err;
		EXPECT_TRUE(run.exitedWell) << run.err;

		const std::string audio = work.readFile("audio.raw");
		ASSERT_GT(audio.size(), 8000u) << run.err;
		size_t loud = 0;
		// Joins two bytes, low one first, into a signed sample: E0 2E becomes 0x2EE0, or 12000,
		// which counts as loud. The uint8_t casts stop a negative low byte from spreading into the
		// high one, and i + 1 skips an odd last byte.
		for (size_t i = 0; i + 1 < audio.size(); i += 2)
			loud += std::abs((int16_t)((uint8_t)audio[i] | ((uint8_t)audio[i + 1] << 8))) > 2000;
		EXPECT_GT(loud, 4000u) << run.err;
	}
}

} // End of anonymous namespace

namespace {

// The small game's folder through the real program: the release is recognised by its
// files, the cellar's start script puts the key on the floor and its scene script greets.
TEST(SagaProgram, TheSmallGameStartsInItsCellar) {
	TestSupport::TempDir data, work;
	SagaData::smallGame().writeTo(data.path());
	work.writeFile("pellmar.ini", "[ite]\ngameid=ite\npath=" + data.path() + "\nstart_scene=" +
	                                  std::to_string(SagaData::smallGameLayout().cellar) + "\n");
	const ProgramRun run = runUntil(work, { "-c", work.file("pellmar.ini"), "-d3", "ite" }, "Calling #3 sfIsCarried");
	EXPECT_EQ(0, run.status) << run.err;
	// The order of these lines isn't checked, as each search starts at the beginning. The scene
	// number 32 is fixed here while the ini takes it from the layout, so moving the cellar means
	// changing this too; the 32 before sfDropObject is a function number.
	for (const char *line : { "Loading scene number 32:", "Calling #3 sfIsCarried argCount=1",
	                          "Calling #32 sfDropObject argCount=4", "Scene started" })
		EXPECT_NE(std::string::npos, run.out.find(line)) << line << "\n" << run.out;
}

} // End of anonymous namespace
