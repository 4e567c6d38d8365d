// Fuzz target: pellmar-zoth's text-line reader over a random file; the first byte picks
// the buffer length.
// Links with: pellmar_older-build
#include "common/file.h"
#include "fuzz_support.h"
#include "older-build/text-lines.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const uint32 length = data[0];
	const std::string path = FuzzSupport::writeScratchFile("lines.txt", data + 1, size - 1);
	Common::File file;
	if (!file.open(path.c_str()))
		return 0;
	std::vector<char> buffer(length + 1, 'x');
	// Length 1 reads nothing, so the loop has a bound of its own.
	for (size_t calls = 0; calls <= size; calls++) {
		char *line = file.gets(buffer.data(), length);
		if (!line)
			break;
		if (strlen(line) >= length || buffer[length] != 'x')
			__builtin_trap();
	}
	return 0;
}
