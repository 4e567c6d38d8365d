// The line syntax shared by the general ini files and the configuration file.
#include "common/ini-syntax.h"

#include "common/debug.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Common {

namespace {

// A fixed list, so the result doesn't depend on the locale and bytes from 0x80 up are never
// blanks.
bool isIniBlank(char c) {
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // End of anonymous namespace

bool isIniNameChar(char c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool holdsLineBreak(const String &s) {
	return strpbrk(s.c_str(), "\r\n") != nullptr;
}

String escapeControlBytes(const char *text, size_t len) {
	std::string out;
	for (size_t i = 0; i < len; i++) {
		// Where char is signed, bytes from 0x80 up would be negative and pass the < 0x20 test; as
		// byte they are copied unchanged.
		const byte c = (byte)text[i];
		if (c < 0x20 || c == 0x7F) {
			// Four characters and the NUL: byte 0x1B becomes \x1B.
			char hex[5];
			snprintf(hex, sizeof(hex), "\\x%02X", c);
			out += hex;
		} else {
			out += (char)c;
		}
	}
	return String(out.data(), (int)out.size());
}

IniLine parseIniLine(const String &line, int lineno, const char *commentStarts, const char *headerWord, bool inSection) {
	IniLine result;
	result.type = IniLine::kBlank;
	const char *text = line.c_str();

	// strchr also finds the terminating NUL, so without the first test an empty line would count
	// as a comment.
	if (text[0] && strchr(commentStarts, text[0])) {
		result.type = IniLine::kComment;
		result.name = line;
		return result;
	}

	// Only a '[' in the first column starts a header. Text after the ']' is ignored: "[main] x"
	// gives "main".
	if (text[0] == '[') {
		const char *p = text + 1;
		while (isIniNameChar(*p))
			p++;
		if (*p == 0)
			error("Config file buggy: missing ] in line %d", lineno);
		if (*p != ']') {
			if ((byte)*p < 0x20 || *p == 0x7F)
				error("Config file buggy: Invalid character '\\x%02X' occured in %s name in line %d", (byte)*p, headerWord, lineno);
			error("Config file buggy: Invalid character '%c' occured in %s name in line %d", *p, headerWord, lineno);
		}
		result.type = IniLine::kHeader;
		result.name = String(text + 1, (int)(p - text - 1));
		return result;
	}

	const char *start = text;
	const char *end = text + line.size();
	while (start < end && isIniBlank(*start))
		start++;
	while (end > start && isIniBlank(end[-1]))
		end--;
	if (start == end)
		return result;

	// Checked after the blank test, so blank lines may stand before the first header.
	if (!inSection)
		error("Config file buggy: Key/value pair found outside a %s in line %d", headerWord, lineno);
	// The first '=' splits the line: "a = b=c" gives key "a" and value "b=c".
	const char *eq = (const char *)memchr(start, '=', end - start);
	if (!eq)
		error("Config file buggy: Junk found in line line %d: '%s'", lineno, escapeControlBytes(start, end - start).c_str());

	const char *keyEnd = eq;
	while (keyEnd > start && isIniBlank(keyEnd[-1]))
		keyEnd--;
	const char *value = eq + 1;
	// end already excludes trailing blanks, so "key=" stops at once with an empty value.
	while (value < end && isIniBlank(*value))
		value++;

	result.type = IniLine::kKeyValue;
	result.name = String(start, (int)(keyEnd - start));
	result.value = String(value, (int)(end - value));
	return result;
}

} // End of namespace Common
