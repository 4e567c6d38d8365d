// Small helpers that many test files share: captured output, whole files, debug level.
#ifndef TEST_SUPPORT_TEST_UTIL_H
#define TEST_SUPPORT_TEST_UTIL_H

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace TestSupport {

// What f printed on the standard error stream.
std::string captureStderr(const std::function<void()> &f);
// The whole file; empty when it cannot be read.
std::string readWholeFile(const std::string &path);
// Entries of a folder, without "." and "..".
int countFiles(const std::string &dir);
// A death test's child ended through exit with status 0 or 1, not by a signal.
bool endedCleanly(int status);

// The big-endian 32-bit number at offset o of s.
inline uint32_t be32(const std::string &s, size_t o) {
	return ((uint32_t)(uint8_t)s[o] << 24) | ((uint32_t)(uint8_t)s[o + 1] << 16) |
	       ((uint32_t)(uint8_t)s[o + 2] << 8) | (uint32_t)(uint8_t)s[o + 3];
}

// A 64-bit FNV-1a digest of bytes fed to it in turn (pictures and samples pinned by a test).
struct Fnv1a {
	uint64_t value = 1469598103934665603ull;
	void add(const void *p, size_t n) {
		const uint8_t *b = (const uint8_t *)p;
		for (size_t i = 0; i < n; i++)
			value = (value ^ b[i]) * 1099511628211ull;
	}
};

// An argument vector with the program name in front; copies stay usable.
class Args {
public:
	Args() : _strings{"pellmar"} {}
	Args(std::initializer_list<const char *> args) : _strings{"pellmar"} {
		for (const char *a : args)
			_strings.push_back(a);
	}
	int argc() const { return (int)_strings.size(); }
	char **argv() {
		_pointers.clear();
		for (std::string &s : _strings)
			_pointers.push_back(&s[0]);
		_pointers.push_back(nullptr);
		return _pointers.data();
	}
	std::string line() const {
		std::string text;
		for (size_t i = 1; i < _strings.size(); i++)
			text += " " + _strings[i];
		return text;
	}

private:
	std::vector<std::string> _strings;
	std::vector<char *> _pointers;
};

// Puts the debug level back at the end of a scope.
struct DebugLevelGuard {
	DebugLevelGuard();
	~DebugLevelGuard();
	int saved;
};

} // End of namespace TestSupport

#endif
