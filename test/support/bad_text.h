// Hostile text files for the readers of ini-style files: noise, NUL bytes, huge lines.
#ifndef TEST_SUPPORT_BAD_TEXT_H
#define TEST_SUPPORT_BAD_TEXT_H

#include <string>
#include <vector>

namespace TestSupport {

struct BadText {
	std::string name;
	std::string data;
	// Headers, keys and comments only, however odd their bytes: a reader must take
	// it without an error. Otherwise it may also stop with its own error.
	bool wellFormed;
};

// The same inputs on every run (fixed seeds): random bytes, random lines of the
// kinds ini readers know (some damaged), NUL bytes, 1 MB lines, no line ends at all,
// and long runs of comment or empty lines.
std::vector<BadText> badTextInputs();

} // End of namespace TestSupport

#endif
