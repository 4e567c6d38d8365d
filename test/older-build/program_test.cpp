// The real pellmar-zoth, run headless: its version, game and target lists, its own
// configuration file, the launcher, and Beneath a Steel Sky until SIGTERM.
#include "sky/sky_data.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef PELLMAR_ZOTH_PROGRAM
#error "PELLMAR_ZOTH_PROGRAM names the program under test (set in test/CMakeLists.txt)"
#endif

namespace program_test {

using TestSupport::ProgramRun;
using TestSupport::TempDir;

// Runs the pellmar-zoth binary as a child process and judges it by exit status, output text and
// the files it leaves. Each fixture test gets two fresh temporary folders, one as home and one as
// working folder, so no configuration carries over. run() hands these to the runner with the
// arguments and, for modes that don't end by themselves, a delay before termination. The last test
// starts nothing: it searches the binary's bytes for library names.
bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

class ZothProgramTest : public testing::Test {
protected:
	// Without terminate the wait passed on is -1 and waitBeforeTermMs is ignored; with it, the
	// default 0 asks for termination with no extra delay.
	ProgramRun run(const std::vector<std::string> &args, bool terminate = false, int waitBeforeTermMs = 0) {
		TestSupport::ProgramOptions o;
		o.args = args;
		o.workDir = _work.path();
		o.home = _home.path();
		return TestSupport::runProgram(PELLMAR_ZOTH_PROGRAM, o, terminate ? waitBeforeTermMs : -1);
	}
	TempDir _home;
	TempDir _work;
};

TEST_F(ZothProgramTest, VersionAndUsage) {
	ProgramRun version = run({"-v"});
	EXPECT_EQ(version.status, 0) << version.err;
	// The 21 characters run up to and including the opening bracket, so what stands inside the
	// brackets is left free.
	EXPECT_EQ(version.out.compare(0, 21, "Pellmar Qel. 0.4.1Z ("), 0) << version.out;
	EXPECT_TRUE(contains(version.out, ")\nFeatures compiled in: MP3 zLib \n")) << version.out;

	for (const char *bad : {"--render-mode=ega", "--soundfont=x", "-m"}) {
		ProgramRun r = run({bad});
		EXPECT_EQ(r.status, 1) << bad;
		EXPECT_TRUE(contains(r.out, "  -o, --master-volume=NUM")) << bad << ": " << r.out;
	}
}

TEST_F(ZothProgramTest, ListsOnlyItsSixEnginesGames) {
	ProgramRun r = run({"-z"});
	EXPECT_EQ(r.status, 0) << r.err;
	// The newline ties an id to the start of a line, and a trailing space stops a longer id from
	// matching. Ids without that space also accept a longer variant.
	for (const char *id : {"\nsky ", "\nqueen ", "\nmonkey ", "\nsimon1", "\nsword1", "\nsword2"})
		EXPECT_TRUE(contains(r.out, id)) << id;
	for (const char *id : {"\nkyra1 ", "\ngob1 ", "\nite "})
		EXPECT_FALSE(contains(r.out, id)) << id;
}

TEST_F(ZothProgramTest, ReadsItsOwnConfigurationFile) {
	_work.writeFile("pellmar-zoth.ini", "[pellmar]\n[older]\ngameid=sky\ndescription=Older Sky\n");
	// Both files lie in the working folder, so a program reading the wrong one, or both, would
	// list "newer".
	_work.writeFile("pellmar.ini", "[pellmar]\n[newer]\ndescription=Newer\n");
	ProgramRun r = run({"-t"});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_TRUE(contains(r.out, "\nolder                Older Sky\n")) << r.out;
	EXPECT_FALSE(contains(r.out, "newer")) << r.out;
}

TEST_F(ZothProgramTest, TheLauncherOpensAndQuits) {
	ProgramRun r = run({}, true);
	EXPECT_EQ(r.status, 0) << r.err;
	struct stat st;
	EXPECT_EQ(stat(_home.file(".pellmar").c_str(), &st), 0);
}

TEST_F(ZothProgramTest, RunsBeneathASteelSkyUntilTerminated) {
	SKIP_WITHOUT_SKY_DATA(data);
	// The game folder without "sky.cpt": the program has the compacts compiled in.
	TempDir game;
	for (const char *name : {"sky.dnr", "sky.dsk"})
		ASSERT_EQ(symlink((data + name).c_str(), game.file(name).c_str()), 0);
	// Two seconds give the game time to fail. Status 0 alone would also fit a program that quit
	// early, hence the separate stillRunning check.
	ProgramRun r = run({"-p", game.path(), "sky"}, true, 2000);
	EXPECT_TRUE(r.stillRunning) << r.out << r.err;
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_TRUE(contains(r.out, "Trying to start game 'Beneath a Steel Sky'")) << r.out;
	EXPECT_FALSE(contains(r.err, "sky.cpt")) << r.err;
}

} // End of namespace program_test

namespace program_test {

// The older build has no Ogg Vorbis: the program does not even load the decoder's library.
TEST(ZothProgramLink, NoOggVorbisDecoder) {
	std::ifstream in(PELLMAR_ZOTH_PROGRAM, std::ios::binary);
	ASSERT_TRUE(in.good());
	const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// An empty read would let the check for the missing library pass without proving anything.
	EXPECT_GT(bytes.size(), 0u);
	EXPECT_FALSE(contains(bytes, "libvorbisidec")) << "pellmar-zoth needs the Ogg Vorbis decoder's library";
	// Finding this name also shows that library names can be found in the bytes by plain search.
	EXPECT_TRUE(contains(bytes, "libmad")) << "and the MP3 decoder's it has";
}

} // End of namespace program_test
