// Program-wide logging: fatal errors, warnings and debug lines.
#ifndef COMMON_DEBUG_H
#define COMMON_DEBUG_H

#include <cstddef>

#if defined(__GNUC__)
#define PELLMAR_PRINTF(f, a) __attribute__((format(printf, f, a)))
#define PELLMAR_NORETURN __attribute__((noreturn))
#else
#define PELLMAR_PRINTF(f, a)
#define PELLMAR_NORETURN
#endif

// debug(level, ...) prints when level <= gDebugLevel; -1 at start, so level 0 is silent.
extern int gDebugLevel;

// Fatal error: prints the message (at most 1023 bytes, the running engine may rewrite
// it) with "!" and a newline on stderr, then leaves through the platform's quit.
PELLMAR_NORETURN void error(const char *fmt, ...) PELLMAR_PRINTF(1, 2);
// Prints "WARNING: <message>!" on stderr and returns.
void warning(const char *fmt, ...) PELLMAR_PRINTF(1, 2);
// Prints the line on stdout when level <= gDebugLevel.
void debug(int level, const char *fmt, ...) PELLMAR_PRINTF(2, 3);
// Prints the line on stdout, always.
void debug(const char *fmt, ...) PELLMAR_PRINTF(1, 2);
// Writes text and a newline to stdout and flushes it.
void debugPrintLine(const char *text);

namespace Common {

// Rewrites a fatal message with the running engine's state; out holds outSize bytes.
typedef void (*ErrorFormatter)(const char *message, char *out, size_t outSize);
// Leaves the program through the platform; when it returns, error() exits with 1.
typedef void (*ErrorQuit)();

// The engine base installs its formatter while an engine exists (null removes it).
void setErrorFormatter(ErrorFormatter formatter);
// The platform layer installs its quit while it exists (null removes it).
void setErrorQuit(ErrorQuit quit);
// True while error() is leaving the program: a platform quit that would end the process
// normally returns instead, so that error() ends it with status 1.
bool inFatalError();

} // End of namespace Common

#endif
