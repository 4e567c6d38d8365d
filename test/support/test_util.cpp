// Small helpers that many test files share: captured output, whole files, debug level.
#include "test_util.h"

#include "common/debug.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace TestSupport {

// Gathers standard error, reads files, counts folder entries, judges exit statuses and restores
// the debug level.
std::string captureStderr(const std::function<void()> &f) {
	testing::internal::CaptureStderr();
	f();
	return testing::internal::GetCapturedStderr();
}

std::string readWholeFile(const std::string &path) {
	std::string text;
	FILE *f = fopen(path.c_str(), "rb");
	if (!f)
		return text;
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
		text.append(buf, n);
	fclose(f);
	return text;
}

int countFiles(const std::string &dir) {
	int n = 0;
	// Does not go into subfolders, each of which counts as one; a missing folder throws.
	for (const auto &entry : std::filesystem::directory_iterator(dir)) {
		(void)entry;
		n++;
	}
	return n;
}

bool endedCleanly(int status) {
	// WEXITSTATUS has a meaning only when WIFEXITED holds, so that is tested first.
	return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
}

// Only saves the level; the test sets its own afterwards.
DebugLevelGuard::DebugLevelGuard() : saved(gDebugLevel) {
}

DebugLevelGuard::~DebugLevelGuard() {
	gDebugLevel = saved;
}

} // End of namespace TestSupport
