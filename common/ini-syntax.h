// The line syntax shared by the general ini files and the configuration file.
#ifndef COMMON_INI_SYNTAX_H
#define COMMON_INI_SYNTAX_H

#include "common/str.h"

namespace Common {

// ASCII letters, digits, '-' and '_', whatever the locale.
bool isIniNameChar(char c);
// A value holding a line break would come back as a second, malformed line.
bool holdsLineBreak(const String &s);
// The text with control bytes written as \xNN, so that a message never sends a file's
// raw bytes to the terminal.
String escapeControlBytes(const char *text, size_t len);

// One line of an ini file, classified and split.
struct IniLine {
	enum Type {
		kBlank,    // nothing but white space: skipped
		kComment,  // name: the whole line, as read
		kHeader,   // name: the section's name, possibly empty ("[]")
		kKeyValue  // name: the key, without blanks; value: without leading blanks
	};
	Type type;
	String name;
	String value;
};

// Reads one line. commentStarts lists the first bytes that make a comment line;
// headerWord names a header in the messages ("section" or "domain"); inSection says
// whether a header came before, so that a key line may stand here. A malformed line
// is the fatal "Config file buggy" error with its 1-based number.
IniLine parseIniLine(const String &line, int lineno, const char *commentStarts, const char *headerWord, bool inSection);

} // End of namespace Common

#endif
