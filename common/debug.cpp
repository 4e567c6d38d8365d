// Logging and the one fatal path of the program.
#include "common/debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int gDebugLevel = -1;

namespace {

// Bounds each formatted message to 1023 characters plus the NUL; vsnprintf cuts off the rest.
const size_t kMessageSize = 1024;

Common::ErrorFormatter s_formatter = nullptr;
Common::ErrorQuit s_quit = nullptr;
volatile bool s_inFatalError = false;

} // End of anonymous namespace

namespace Common {

void setErrorFormatter(ErrorFormatter formatter) {
	s_formatter = formatter;
}

void setErrorQuit(ErrorQuit quit) {
	s_quit = quit;
}

bool inFatalError() {
	return s_inFatalError;
}

} // End of namespace Common

void error(const char *fmt, ...) {
	char message[kMessageSize];
	char out[kMessageSize];
	va_list va;
	va_start(va, fmt);
	vsnprintf(message, sizeof(message), fmt, va);
	va_end(va);

	if (s_formatter) {
		// An empty string stands if the formatter writes nothing, and the NUL forced into the last
		// byte afterwards ends a text that filled the buffer.
		out[0] = 0;
		s_formatter(message, out, sizeof(out));
		out[sizeof(out) - 1] = 0;
	} else {
		// Both arrays have the same size, so the copy takes the terminator along.
		memcpy(out, message, sizeof(out));
	}

	fprintf(stderr, "%s!\n", out);
	fflush(stderr);
	// Has to be set before s_quit runs, because a quit that asks inFatalError() must already see
	// true and return to the exit below.
	s_inFatalError = true;
	if (s_quit)
		s_quit();
	exit(1);
}

void warning(const char *fmt, ...) {
	char message[kMessageSize];
	va_list va;
	va_start(va, fmt);
	vsnprintf(message, sizeof(message), fmt, va);
	va_end(va);
	fprintf(stderr, "WARNING: %s!\n", message);
	fflush(stderr);
}

void debugPrintLine(const char *text) {
	fputs(text, stdout);
	fputc('\n', stdout);
	fflush(stdout);
}

void debug(int level, const char *fmt, ...) {
	// With gDebugLevel at 2, level 2 prints and level 3 returns before any formatting is done.
	if (level > gDebugLevel)
		return;
	char message[kMessageSize];
	va_list va;
	va_start(va, fmt);
	vsnprintf(message, sizeof(message), fmt, va);
	va_end(va);
	debugPrintLine(message);
}

void debug(const char *fmt, ...) {
	char message[kMessageSize];
	va_list va;
	va_start(va, fmt);
	vsnprintf(message, sizeof(message), fmt, va);
	va_end(va);
	debugPrintLine(message);
}
