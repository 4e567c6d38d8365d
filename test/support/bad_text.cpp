// Hostile text files for the readers of ini-style files: noise, NUL bytes, huge lines.
#include "bad_text.h"

#include <random>

namespace TestSupport {

namespace {

const size_t kNoiseSize = 16 * 1024;
const size_t kHuge = 1024 * 1024;

std::string randomBytes(std::mt19937 &gen, size_t n) {
	std::string s(n, 0);
	for (char &c : s)
		c = (char)(gen() & 0xFF);
	return s;
}

// Bytes that may stand inside a line: everything but the line ends LF, CR and NUL.
std::string lineBytes(std::mt19937 &gen, size_t n, const std::string &alphabet) {
	std::string s;
	while (s.size() < n) {
		char c = alphabet[gen() % alphabet.size()];
		if (c != '\n' && c != '\r' && c != 0)
			s += c;
	}
	return s;
}

// Random header, key, comment and blank lines after a first header. With damage,
// some lines are raw random bytes (line ends and NUL bytes among them).
std::string randomLines(unsigned seed, bool damage) {
	static const char kOdd[] = "[]=#( \t\v\fab_-Z9.\xE9\x80\xFF";
	const std::string odd(kOdd, sizeof(kOdd) - 1);
	const std::string name("abcXYZ019-_");
	std::mt19937 gen(seed);
	std::string text = "[start]\n";
	while (text.size() < kNoiseSize) {
		unsigned kind = gen() % 100;
		if (kind < 35) {
			std::string key = lineBytes(gen, gen() % 12, odd);
			// A blank first keeps it a key line; the key itself then starts with the byte.
			if (!key.empty() && (key[0] == '[' || key[0] == '#' || key[0] == '('))
				key = " " + key;
			text += key + "=" + lineBytes(gen, gen() % 20, odd);
		} else if (kind < 50) {
			text += "[" + lineBytes(gen, 1 + gen() % 8, name) + "]" + lineBytes(gen, gen() % 6, odd);
		} else if (kind < 70) {
			// '(' starts a comment for ini files only; the configuration reads a key line.
			text += ((damage && gen() % 2) ? "(" : "#") + lineBytes(gen, gen() % 30, odd);
		} else if (kind < 80) {
			text += lineBytes(gen, gen() % 4, " \t");
		} else if (kind < 85 && damage) {
			text += randomBytes(gen, gen() % 16);
		} else {
			text += lineBytes(gen, gen() % 8, name) + " = " + lineBytes(gen, gen() % 8, name);
		}
		static const char *const kEnds[] = {"\n", "\r\n", "\r"};
		text += kEnds[gen() % 3];
	}
	return text;
}

} // End of anonymous namespace

std::vector<BadText> badTextInputs() {
	std::vector<BadText> inputs;
	inputs.push_back({"empty", "", true});
	for (unsigned seed = 1; seed <= 3; seed++) {
		std::mt19937 gen(seed);
		inputs.push_back({"random bytes " + std::to_string(seed), randomBytes(gen, kNoiseSize), false});
		inputs.push_back({"random lines " + std::to_string(seed), randomLines(seed, false), true});
		inputs.push_back({"damaged random lines " + std::to_string(seed), randomLines(seed + 100, true), false});
	}
	inputs.push_back({"huge line, no line end", std::string(kHuge, 'x'), false});
	inputs.push_back({"huge header, no bracket", "[" + std::string(kHuge, 'a'), false});
	inputs.push_back({"huge value, no line end", "[s]\nkey=" + std::string(kHuge, 'v'), true});
	inputs.push_back({"huge key line", "[s]\n" + std::string(kHuge, 'k') + "=1\n", true});
	inputs.push_back({"only NUL bytes", std::string(64 * 1024, '\0'), true});
	static const char kNulLines[] = "[s]\0k=v\0\0\0[t]\0a=b\0";
	inputs.push_back({"NUL bytes as line ends", std::string(kNulLines, sizeof(kNulLines) - 1) + std::string(1000, '\0'), true});
	inputs.push_back({"only CR", std::string(kHuge, '\r'), true});
	inputs.push_back({"only LF", std::string(kHuge, '\n'), true});
	std::string comments;
	while (comments.size() < kHuge)
		comments += "#c\n";
	inputs.push_back({"many comment lines", comments + "[s]\nk=v\n", true});
	return inputs;
}

} // End of namespace TestSupport
