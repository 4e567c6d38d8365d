// The real pellmar program on the real release, its sound written to a file by SDL's disk
// audio driver: the intro's music comes out of the program.
#include "support/program_run.h"
#include "support/temp_dir.h"

#include "sky_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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

	TestSupport::ProgramOptions o;
	o.args = {"-c", work.file("sky.ini"), "-p", data, "sky"};
	o.workDir = work.path();
	o.home = home.path();
	o.env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio};
	// The intro until its music has come out (eight seconds at most), then the quit that
	// closing the window would give.
	const TestSupport::ProgramRun run = TestSupport::runProgram(PELLMAR_PROGRAM, o, 8000, [&] {
		const std::vector<unsigned char> sofar = SkyTest::readWholeFile(audio);
		return sofar.size() > 8u * 22050 && loudSamples(sofar) > sofar.size() / 2 / 5;
	});
	ASSERT_TRUE(run.ended) << "the program did not end after SIGTERM";
	EXPECT_TRUE(run.exitedWell) << run.err;

	// Signed 16-bit stereo samples: a few seconds of them, and not silent.
	const std::vector<unsigned char> bytes = SkyTest::readWholeFile(audio);
	ASSERT_GT(bytes.size(), 4u * 22050) << run.err;
	const size_t loud = loudSamples(bytes);
	EXPECT_GT(loud, bytes.size() / 2 / 10) << "music in the written sound";
}

} // End of anonymous namespace
