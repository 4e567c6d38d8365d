// Builds ".dog" conversations and ".cut" cut-scenes for the tests, in the layout the
// engine reads (big-endian, offsets from the end of a 20-byte header), and captures
// what the engine says through its trace output.
#ifndef TEST_QUEEN_SCRIPT_FIXTURE_H
#define TEST_QUEEN_SCRIPT_FIXTURE_H

#include "common/debug.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace QueenTest {

// A string as the engine reads it: a length byte, the characters, then padding to align
// (counted from the start of the data) unless the string is empty.
inline void putString(std::string &s, const std::string &text, size_t align) {
	s += (char)text.size();
	s += text;
	if (!text.empty())
		while (s.size() % align)
			s += '\0';
}

// The 20-byte header the engine skips.
inline std::string withHeader(const std::string &body) {
	return std::string(20, '\0') + body;
}

inline void setBE16(std::string &s, size_t at, int v) {
	s[at] = (char)((v >> 8) & 0xFF);
	s[at + 1] = (char)(v & 0xFF);
}

struct DogNode {
	int lineId, replyId, stateSlot, stateValue;
};

struct DogLine {
	int id;
	std::string text;
};

struct Dog {
	int dialogueKey = 1;
	int voiceKey = 7;
	int items[2][3] = { { 0, 0, 0 }, { 0, 0, 0 } }; // slot, value, item
	std::vector<std::array<DogNode, 6>> levels;     // levels 1..n
	std::vector<DogLine> joeLines;                  // an id-0 first line is Joe's opening line
	std::vector<DogLine> personLines;
	std::string returnPerson, returnJoe;
	int endSlot = 0, endValue = 1;
	std::string endCut;
};

// The body of a ".dog" file (without its 20-byte header).
inline std::string makeDogBody(const Dog &d) {
	std::string s(32, '\0');
	setBE16(s, 0, (int)d.levels.size());
	setBE16(s, 2, d.dialogueKey);
	setBE16(s, 4, d.voiceKey);
	setBE16(s, 6, (int)d.joeLines.size());
	setBE16(s, 8, (int)d.personLines.size());
	for (int i = 0; i < 2; ++i)
		for (int j = 0; j < 3; ++j)
			setBE16(s, 10 + 6 * i + 2 * j, d.items[i][j]);
	for (const auto &level : d.levels) {
		for (const DogNode &n : level) {
			const int fields[] = { n.lineId, n.replyId, n.stateSlot, n.stateValue };
			for (int f : fields) {
				putBE16(s, 0);
				putBE16(s, f);
			}
		}
	}
	auto lines = [&s](const std::vector<DogLine> &list) {
		for (const DogLine &l : list) {
			putBE16(s, 0);
			putBE16(s, l.id);
			putString(s, l.text, 4);
		}
	};
	lines(d.joeLines);
	// a Joe list without an opening line still reads a word there
	if (d.joeLines.empty())
		putWords(s, { 0, -1 });
	while (s.size() % 4)
		s += '\0';
	setBE16(s, 22, (int)s.size());
	lines(d.personLines);
	while (s.size() % 2)
		s += '\0';
	setBE16(s, 26, (int)s.size());
	putString(s, d.returnPerson, 2);
	putString(s, d.returnJoe, 2);
	setBE16(s, 24, (int)s.size());
	putBE16(s, d.endSlot);
	putBE16(s, d.endValue);
	putString(s, d.endCut, 2);
	return s;
}

inline std::string makeDog(const Dog &d) {
	return withHeader(makeDogBody(d));
}

// One object record of a cut-scene with its person list, text and animation block.
struct CutRecord {
	// objectNumber, moveToX, moveToY, bank, animList, execute, limitBobX1, limitBobY1,
	// limitBobX2, limitBobY2, specialMove, animType, fromObject, bobStartX, bobStartY,
	// room, scale
	std::array<int, 17> f{};
	std::vector<int> persons;
	std::string text = "*";
	bool block = false;                   // an animation block follows (ended by -2)
	std::vector<std::array<int, 10>> anims; // header, then unpackFrame, speed, bank, mx, my, cx, cy, scale, song
	CutRecord &set(int field, int v) {
		f[(size_t)field] = v;
		return *this;
	}
};

enum CutField {
	kObject = 0, kMoveX, kMoveY, kBank, kAnimList, kExecute, kLimitX1, kLimitY1, kLimitX2, kLimitY2,
	kSpecial, kAnimType, kFrom, kStartX, kStartY, kRoom, kScale
};

struct Cut {
	int comPanel = 1;
	int objectCountSign = 1; // -1: the scene cannot be skipped
	int flags1 = 0;
	std::vector<std::string> banks;
	std::string talkFile = "*";
	int talkTo = 0;
	std::string entry;
	std::vector<CutRecord> records;
	std::vector<std::array<int, 6>> gameStates; // index, value, object, area room, area, from object
	int joeRoom = 0, joeX = 0, joeY = 0;
	std::vector<std::array<int, 7>> finalObjects; // object, from, x, y, room, frame, bank
	int specialMove = 0;
	int song = 0;
	bool demo = false; // animation entries without the song word
};

inline std::string makeCutBody(const Cut &c) {
	std::string s(12, '\0');
	setBE16(s, 0, c.comPanel);
	setBE16(s, 2, c.objectCountSign * (int)c.records.size());
	setBE16(s, 4, c.flags1);
	for (const CutRecord &r : c.records) {
		putWords(s, std::vector<int>(r.f.begin(), r.f.end()));
		putBE16(s, (int)r.persons.size());
		putWords(s, r.persons);
		if (r.block) {
			for (const auto &a : r.anims) {
				putWords(s, std::vector<int>(a.begin(), a.end() - (c.demo ? 1 : 0)));
			}
			putBE16(s, -2);
		}
	}
	setBE16(s, 6, (int)s.size());
	putBE16(s, (int)c.gameStates.size());
	for (const auto &g : c.gameStates)
		putWords(s, std::vector<int>(g.begin(), g.end()));
	putWords(s, { c.joeRoom, c.joeX, c.joeY });
	putBE16(s, (int)c.finalObjects.size());
	for (const auto &o : c.finalObjects)
		putWords(s, std::vector<int>(o.begin(), o.end()));
	putWords(s, { c.specialMove, c.song });
	setBE16(s, 8, (int)s.size());
	putString(s, c.entry, 2);
	for (const CutRecord &r : c.records)
		putString(s, r.text, 2);
	setBE16(s, 10, (int)s.size());
	putBE16(s, (int)c.banks.size());
	for (const std::string &b : c.banks)
		putString(s, b, 2);
	putString(s, c.talkFile, 2);
	putBE16(s, c.talkTo);
	return s;
}

inline std::string makeCut(const Cut &c) {
	return withHeader(makeCutBody(c));
}

// Collects the engine's trace lines of one stretch (debug level 6) from the standard output.
class TraceCapture {
public:
	explicit TraceCapture(int level = 6) : _old(gDebugLevel) {
		fflush(stdout);
		::testing::internal::CaptureStdout();
		gDebugLevel = level;
	}
	~TraceCapture() {
		if (!_done)
			text();
	}
	const std::string &text() {
		if (!_done) {
			fflush(stdout);
			gDebugLevel = _old;
			_text = ::testing::internal::GetCapturedStdout();
			_done = true;
		}
		return _text;
	}
	bool has(const std::string &needle) { return text().find(needle) != std::string::npos; }
	// The sentences said, in order.
	std::vector<std::string> sentences() {
		std::vector<std::string> out;
		const std::string key = "Sentence '";
		size_t p = 0;
		while ((p = text().find(key, p)) != std::string::npos) {
			p += key.size();
			const size_t e = text().find("' is said by person '", p);
			if (e == std::string::npos)
				break;
			out.push_back(text().substr(p, e - p));
			p = e;
		}
		return out;
	}

private:
	int _old;
	bool _done = false;
	std::string _text;
};

} // End of namespace QueenTest

#endif
