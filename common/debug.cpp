// Logging and the one fatal path of the program.
#include "common/debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int gDebugLevel = -1;

namespace {

const size_t kMessageSize = 1024;

Common::ErrorFormatter s_formatter = nullptr;
Common::ErrorQuit s_quit = nullptr;
volatile bool s_inFatalError = false;
int s_quitStatus = 0;
// The line of the fatal error being reported, and whether it is out.
char s_fatalLine[kMessageSize];
bool s_fatalLinePrinted = false;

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

void setQuitStatus(int status) {
	s_quitStatus = status;
}

int quitStatus() {
	return s_quitStatus;
}

void printFatalLine() {
	if (!s_inFatalError || s_fatalLinePrinted)
		return;
	s_fatalLinePrinted = true;
	fprintf(stderr, "%s!\n", s_fatalLine);
	fflush(stderr);
}

} // End of namespace Common

void error(const char *fmt, ...) {
	char message[kMessageSize];
	va_list va;
	va_start(va, fmt);
	vsnprintf(message, sizeof(message), fmt, va);
	va_end(va);

	// Set before the engine's formatter runs: it may open a console, and a quit from there
	// ends the program as this error does, with its line (what the formatter wrote by then).
	s_inFatalError = true;
	s_fatalLinePrinted = false;
	memcpy(s_fatalLine, message, sizeof(s_fatalLine));
	if (s_formatter) {
		s_formatter(message, s_fatalLine, sizeof(s_fatalLine));
		s_fatalLine[sizeof(s_fatalLine) - 1] = 0;
	}

	Common::printFatalLine();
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
