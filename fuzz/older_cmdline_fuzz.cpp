// Fuzz target: pellmar-zoth's command line, the input split into arguments at NUL bytes.
// Links with: pellmar_older-build
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "fuzz_support.h"
#include "older-build/command-line.h"

#include <string>
#include <vector>

namespace {

void noDefaults() {}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static GameDetector detector(noDefaults);
	std::vector<std::string> words(1, "pellmar-zoth");
	words.push_back(std::string());
	for (size_t i = 0; i < size && words.size() < 64; i++) {
		if (data[i] == 0)
			words.push_back(std::string());
		else
			words.back() += (char)data[i];
	}
	std::vector<char *> argv;
	for (std::string &w : words)
		argv.push_back(&w[0]);
	argv.push_back(nullptr);
	FuzzSupport::guarded([&] { OlderBuild::parseArguments(detector, (int)words.size(), argv.data()); });
	return 0;
}
