// Fuzz target: pellmar-zoth's Korean subtitle file.
// Links with: pellmar_older-build
#include "fuzz_support.h"
#include "older-build/text-lines.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file is named relative to the current folder: work in the scratch folder, and keep
// the loader's line count off the output.
bool enterScratchFolder() {
	if (chdir(FuzzSupport::scratchDir().c_str()) != 0)
		return false;
	mkdir("sub", 0755);
	return freopen("/dev/null", "w", stdout) != nullptr;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const bool ready = enterScratchFolder();
	if (!ready)
		return 0;
	FILE *f = fopen("sub/kor_fuzz.dat", "wb");
	if (!f)
		return 0;
	fwrite(data, 1, size, f);
	fclose(f);
	OlderBuild::KoreanSubtitles table;
	table.load("fuzz");
	for (int i = 0; i < table.count(); i++) {
		if (strlen(table.line(i)) > 1023)
			__builtin_trap();
	}
	return 0;
}
