// Fuzz target: a Korean subtitle file and the overlay fonts made of the input, loaded as a
// game start does, then lines looked up and set as the talk text does.
// Links with: pellmar_scumm
#include "fuzz_support.h"
#include "scumm/korean.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static bool ready = false;
	if (!ready) {
		if (chdir(FuzzSupport::scratchDir().c_str()) != 0)
			return 0;
		mkdir("sub", 0700);
		mkdir("font", 0700);
		ready = true;
	}
	if (size < 1 || size > 1 << 16)
		return 0;
	// Byte 0 picks how much of the rest is a font; the remainder is the subtitle file.
	const size_t fontBytes = (size - 1) * data[0] / 255;
	FuzzSupport::writeScratchFile("font/korean.fnt", data + 1, fontBytes);
	FuzzSupport::writeScratchFile("font/english.fnt", data + 1, fontBytes);
	FuzzSupport::writeScratchFile("sub/fuzz.dat", data + 1 + fontBytes, size - 1 - fontBytes);
	Scumm::initKoreanText("fuzz");
	const std::string probe((const char *)data + 1, (size - 1) % 64);
	for (int mode = 0; mode < 4; mode++) {
		v1KoreanOnly = mode & 1;
		const char *found = Scumm::findKoreanSubtitle(probe.c_str(), mode & 2);
		Scumm::setKoreanTalkLine(found, 0, 0, 10, 1);
		Scumm::queueKoreanText(found, 0, 0, 1);
	}
	Scumm::unloadKoreanSubtitles();
	return 0;
}
