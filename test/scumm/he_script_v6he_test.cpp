// Humongous 6.0: the opcode table, the changed handlers and the packed screen rectangles.
#include "he_fixture.h"

#include "scumm/actor.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/sound.h"

#include <cstring>
#include <vector>

namespace ScummTest {
namespace he_script_v6he_test {

using namespace ScummTestData;

class HE60Script_ : public HEFixture {
protected:
	Scumm::ScummEngine_v60he *start61() { return startHE("puttputt", 61); }
	// Packs the row twice, once into a buffer and once with a null destination, and expects the
	// same count, so the measuring call must agree with the writing one.
	static std::vector<int> packed(const std::vector<int> &row) {
		std::vector<byte> src(row.begin(), row.end());
		// A lone byte packs into two, so twice the row is room enough. The 0xEE fill shows up in
		// the result if the packer counts a byte it did not write.
		std::vector<byte> dst(2 * src.size() + 4, 0xEE);
		const int n = Scumm::ScummEngine_v60he::virtScreenSavePack(dst.data(), src.data(), (int)src.size(), 0);
		EXPECT_EQ(n, Scumm::ScummEngine_v60he::virtScreenSavePack(nullptr, src.data(), (int)src.size(), 0));
		return std::vector<int>(dst.begin(), dst.begin() + n);
	}
};

TEST_F(HE60Script_, TheTableTakesTheHE60Rows) {
	Scumm::ScummEngine_v60he *e = start61();
	ASSERT_NE(e, nullptr);
	struct Case {
		byte opcode;
		const char *name;
	};
	const Case cases[] = {
		{0x00, "o6_pushByte"},      {0x63, "o6_invalid"},        {0x64, "o6_invalid"},
		{0x70, "o60_setState"},     {0x9A, "o6_invalid"},        {0x9C, "o60_roomOps"},
		{0x9D, "o60_actorOps"},     {0xA9, "o60_wait"},          {0xAC, "o6_invalid"},
		{0xBD, "o6_stopObjectCode"}, {0xC8, "o60_kernelGetFunctions"}, {0xD9, "o60_closeFile"},
		{0xDA, "o60_openFile"},     {0xDD, "o6_findAllObjects"}, {0xE0, "o60_soundOps"},
		{0xE2, "o60_localizeArrayToScript"}, {0xE3, "o6_pickVarRandom"}, {0xE9, "o60_seekFilePos"},
		{0xEA, "o60_redimArray"},   {0xEB, "o60_readFilePos"},   {0xEC, "o6_invalid"},
		{0xED, "o6_invalid"},       {0xFF, "o6_invalid"},
	};
	// The opcode is printed as an int because a byte would go into the message as a character.
	for (const Case &c : cases)
		EXPECT_STREQ(e->getOpcodeDesc(c.opcode), c.name) << (int)c.opcode;
}

TEST_F(HE60Script_, RowsPackIntoRunsAndLiterals) {
	struct Case {
		std::vector<int> row, expected;
	};
	// 200 nines pass the limit of 128 bytes a packet: 2 * 128 - 1 = 255 heads the first run and 2
	// * 72 - 1 = 143 the second.
	std::vector<int> run200(200, 9), distinct130;
	for (int i = 0; i < 130; i++)
		distinct130.push_back(i);
	// 130 differing bytes split the same way: 2 * 128 - 2 = 254 heads 128 literals, then 2 * 2 - 2
	// = 2 heads the last two.
	std::vector<int> literals = {254};
	literals.insert(literals.end(), distinct130.begin(), distinct130.begin() + 128);
	literals.insert(literals.end(), {2, 128, 129});
	// An odd head is a run and one value follows it; an even head is a literal and its bytes
	// follow. A pair opening a packet becomes a run ({7, 7}), but after a literal byte it stays
	// literal ({1, 2, 2}) and only a triple breaks out ({1, 2, 2, 2}).
	const Case cases[] = {
		{run200, {255, 9, 143, 9}},
		{{1, 2, 3}, {4, 1, 2, 3}},
		{{7, 7}, {3, 7}},
		{{1, 2, 2}, {4, 1, 2, 2}},
		{{1, 2, 2, 2}, {0, 1, 5, 2}},
		{{5}, {0, 5}},
		{{4, 4, 4, 1}, {5, 4, 0, 1}},
		{distinct130, literals},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.row.size());
		EXPECT_EQ(packed(c.row), c.expected);
	}
}

// The packer step by step: a buffer of the packet being built, the start of the last run of
// equal bytes in it, and a literal or run mode.
std::vector<int> stepwisePack(const std::vector<int> &row) {
	std::vector<int> out;
	if (row.empty())
		return out;
	// iend counts the bytes in buf and rstart is where the latest run of equal bytes begins. A run
	// can start at 125 at the latest and grows to 129 bytes before it is flushed, so iend reaches
	// 254 at most and 256 entries suffice.
	int buf[256], iend = 1, rstart = 0;
	bool run = false;
	int prev = buf[0] = row[0];
	auto literal = [&](int n) {
		out.push_back(2 * n - 2);
		out.insert(out.end(), buf, buf + n);
	};
	// The run's value comes from prev, so this must be called before prev takes the new byte.
	auto repeat = [&](int n) {
		out.push_back((2 * n - 2) | 1);
		out.push_back(prev);
	};
	for (size_t i = 1; i < row.size(); i++) {
		const int b = row[i];
		buf[iend++] = b;
		if (!run) {
			// The 129th byte does not fit: the 128 before it go out and it opens the next packet.
			// The run state starts afresh, so equal bytes across this border are not joined.
			if (iend > 128) {
				literal(iend - 1);
				buf[0] = prev = b;
				iend = 1;
				rstart = 0;
				continue;
			}
			if (b != prev) {
				rstart = iend - 1;
			} else if (iend - rstart > 2) {
				// The bytes before the run go out first. They stay in buf, which is why later
				// lengths are taken from rstart and not from 0.
				if (rstart > 0)
					literal(rstart);
				run = true;
			} else if (rstart == 0) {
				// A pair at the very start of a packet costs two bytes as a run and three as a
				// literal, so it need not wait for a third byte.
				run = true;
			}
		}
		// The new byte is already in buf, hence the - 1. For {4, 4, 4, 1} iend is 4 at the 1: a
		// run of three goes out as 5, 4, and the 1 is left to open a new packet.
		if (run && (b != prev || iend - rstart > 128)) {
			repeat(iend - rstart - 1);
			buf[0] = b;
			iend = 1;
			rstart = 0;
			run = false;
		}
		prev = b;
	}
	// Here no foreign byte follows the run in buf, so its whole length counts.
	if (run)
		repeat(iend - rstart);
	else
		literal(iend);
	return out;
}

TEST_F(HE60Script_, RowsOfEveryShapePackAsTheStepwisePacker) {
	// Rows of few values make runs of every length, pairs and triples at every place.
	uint32 seed = 12345;
	// A fixed seed gives the same rows on each run, so a failing round can be repeated. The upper
	// bits are used because the low bits of such a generator repeat after short periods.
	auto next = [&] {
		seed = seed * 1103515245 + 12345;
		return (int)((seed >> 16) & 0x7FFF);
	};
	for (int round = 0; round < 800; round++) {
		// Lengths from 1 to 700 take rows past the 128-byte packet limit several times.
		std::vector<int> row(1 + next() % 700);
		const int values = 1 + next() % 4;
		for (size_t i = 0; i < row.size(); i++) {
			switch (round % 4) {
			case 0: // long runs, seldom broken
				row[i] = next() % 200 == 0 ? next() % 256 : 7;
				break;
			case 1: // changing bytes with a few triples planted
				row[i] = next() % 256;
				if (i >= 2 && next() % 150 == 0)
					row[i] = row[i - 1] = row[i - 2];
				break;
			// Two rounds in four come here: about four bytes in five are drawn from one to four
			// values, which mixes short runs with literals.
			default:
				row[i] = next() % 5 == 0 ? next() % 256 : next() % values;
			}
		}
		ASSERT_EQ(packed(row), stepwisePack(row)) << "round " << round;
	}
}

TEST_F(HE60Script_, ASavedRectangleRestoresTheBackgroundExactly) {
	Scumm::ScummEngine_v60he *e = start61();
	ASSERT_NE(e, nullptr);
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	ASSERT_NE(vs.backPixels, nullptr);
	// Takes a screen row and subtracts the band's top line, as the buffer counts its rows from
	// there. It returns a reference, so it writes as well as reads.
	auto back = [&](int x, int y) -> byte & { return *vs.getBackPixels(x, y - vs.topLine); };
	// Rows mixing runs and literals.
	for (int y = vs.topLine; y < vs.topLine + vs.h; y++)
		for (int x = 0; x < vs.w; x++)
			back(x, y) = (byte)((x / 5) % 3 == 0 ? y : x * 7 + y);

	struct Case {
		int x1, y1, x2, y2;
	};
	// Screen rows: the room's band begins at its top line. The last two reach past it: only
	// their part on it is kept.
	const int top = vs.topLine;
	// Corners are inclusive, so the second case is a single pixel. The fourth ends one row above
	// the band and holds no pixel of it, yet must still give an id.
	const Case cases[] = {{10, top + 4, 90, top + 60}, {0, top, 0, top}, {200, top + 100, 1000, 5000}, {0, 0, 50, top - 1}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.x1);
		std::vector<byte> saved;
		for (int y = vs.topLine; y < vs.topLine + vs.h; y++)
			for (int x = 0; x < vs.w; x++)
				saved.push_back(back(x, y));
		// The function number comes first, then its arguments, then on top how many values that
		// makes: 5 here and 6 for the restoring call.
		pushAll(e, {1, c.x1, c.y1, c.x2, c.y2, 5});
		e->o60_kernelGetFunctions();
		const int id = e->pop();
		ASSERT_GT(id, 0);
		// The wipe makes sure that whatever is found afterwards was put there by the restoring
		// call.
		for (int y = vs.topLine; y < vs.topLine + vs.h; y++)
			for (int x = 0; x < vs.w; x++)
				back(x, y) = 0;
		pushAll(e, {1, id, c.x1, c.y1, c.x2, c.y2, 6});
		e->o60_kernelSetFunctions();
		int i = 0;
		for (int y = vs.topLine; y < vs.topLine + vs.h; y++)
			for (int x = 0; x < vs.w; x++, i++) {
				const bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
				ASSERT_EQ(back(x, y), inside ? saved[i] : 0) << x << "," << y;
				// Restoring must fill the visible pixels too. They are compared only inside, since
				// the test never set those outside.
				if (inside)
					ASSERT_EQ(*vs.getPixels(x, y - vs.topLine), saved[i]);
				// Puts the picture back as it was, so the next case starts from the same
				// background.
				back(x, y) = saved[i];
			}
	}

	// Packed data shorter than the rectangle end where the data end.
	back(3, top) = 0x55;
	back(2, top) = 0x44;
	e->writeVar(0, 0);
	Scumm::ScummEngine_v6::ArrayHeader *ah = e->Scumm::ScummEngine_v6::defineArray(0, 3, 0, 1);
	ah->data()[0] = 3; // a run of two, its byte 0
	// The rectangle asks for 320 x 200 pixels but the data give two: columns 0 and 1 become 0, and
	// the marks in columns 2 and 3 must stay.
	pushAll(e, {1, e->readVar(0), 0, 0, 319, 199, 6});
	e->o60_kernelSetFunctions();
	EXPECT_EQ(back(1, top), 0);
	EXPECT_EQ(back(2, top), 0x44);
	EXPECT_EQ(back(3, top), 0x55);
	pushAll(e, {2, 1});
	EXPECT_DEATH(e->o60_kernelSetFunctions(), "o60_kernelSetFunctions: default case 2 \\(param count 1\\)");
}

TEST_F(HE60Script_, AnArrayAScriptOwnsGoesWhenTheScriptEnds) {
	HE60Script owner;
	owner.push(9).ins("o6_dimArray", 202).word(100).pushVar(100).he("o60_localizeArrayToScript")
	    .ins("o6_stopObjectCode");
	// The keeper makes the same array without handing it to the script, to show that ending alone
	// does not free an array.
	HE60Script keeper;
	keeper.push(9).ins("o6_dimArray", 202).word(101).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v60he *e = startHE("puttputt", 61, {{1, stopCode(6)}, {2, owner.code()}, {3, keeper.code()}});
	ASSERT_NE(e, nullptr);
	e->runScript(3, false, false, nullptr);
	e->runScript(2, false, false, nullptr);
	// The variable still holds its number after the array is freed, so the slot can be looked up
	// and found empty.
	const int owned = e->readVar(100), kept = e->readVar(101);
	ASSERT_GT(owned, 0);
	EXPECT_EQ(e->res.address[Scumm::rtString][owned], nullptr);
	EXPECT_NE(e->res.address[Scumm::rtString][kept], nullptr);
	EXPECT_DEATH(e->setArrayOwner(50, 1), "o60_localizeArrayToScript\\(50\\): array slot out of range");
}

TEST_F(HE60Script_, SetStateWithTheHighBitOnlyChangesTheState) {
	Scumm::ScummEngine_v60he *e = start61();
	ASSERT_NE(e, nullptr);
	// 0x8001 is the high bit plus state 1, and the bit must not reach the stored state. Without
	// it, below, 3 is stored as it stands.
	pushAll(e, {40, 0x8001});
	e->o60_setState();
	EXPECT_EQ(e->getState(40), 1);
	pushAll(e, {40, 3});
	e->o60_setState();
	EXPECT_EQ(e->getState(40), 3);
}

TEST_F(HE60Script_, RoomOps174TakesTheScreenHeightFromHE71On) {
	struct Case {
		const char *gameid;
		int he, bottom;
	};
	// A bottom of -1 stands for the screen height. Both engines get 16 and 150 from the stack, but
	// in HE 7.1 the 150 has no effect.
	const Case cases[] = {{"puttputt", 61, 150}, {"freddi", 71, -1}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.he);
		Scumm::ScummEngine_v60he *e = startHE(c.gameid, c.he);
		ASSERT_NE(e, nullptr);
		pushAll(e, {16, 150});
		feed(e, std::string(1, (char)174));
		e->o60_roomOps();
		EXPECT_EQ(e->_mainTop, 16);
		EXPECT_EQ(e->_mainBottom, c.bottom == -1 ? e->_screenHeight : c.bottom);
		feed(e, std::string(1, (char)184));
		EXPECT_DEATH(e->o60_roomOps(), "o60_roomOps: default case 184");
	}
}

TEST_F(HE60Script_, WaitForAnActorThatStandsGoesOn) {
	HE60Script s;
	// 0xFFFE is -2 as a signed word. The 5 reaches variable 100 only if the script goes on past
	// the wait within the single runScript call.
	s.push(1).he("o60_wait", 168).word(0xFFFE).push(5).setVar(100).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v60he *e = startHE("puttputt", 61, {{1, stopCode(6)}, {2, s.code()}});
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(e->readVar(100), 5);
	feed(e, std::string(1, (char)172));
	EXPECT_DEATH(e->o60_wait(), "o60_wait: default case 0xac");
}

TEST_F(HE60Script_, TalkQueueTextsStayInTheirSixteenEntries) {
	Scumm::ScummEngine_v60he *e = start61();
	ASSERT_NE(e, nullptr);
	// Sub-operation 197 makes actor 1 the one that the later calls of o60_actorOps work on.
	e->push(1);
	feed(e, std::string(1, (char)197));
	e->o60_actorOps();
	Scumm::Actor *a = e->derefActor(1);
	a->_talkPosX = 12;
	a->_talkColor = 9;
	struct Case {
		int slot;
		std::string text;
		bool stored;
	};
	// Slots 0 to 15 exist. A text for slot 16 or -1 is not stored, but its number and its bytes
	// must still be taken.
	const Case cases[] = {{3, "hello", true}, {15, std::string(200, 'w'), true}, {16, "past", false}, {-1, "before", false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.slot);
		e->push(c.slot);
		feed(e, std::string(1, (char)225) + c.text + std::string(1, '\0'));
		e->o60_actorOps();
		if (!c.stored)
			continue;
		const Scumm::TalkQueueEntry &q = a->_heTalkQueue[c.slot];
		// An entry keeps 129 characters at most, so the 200 letters are cut and "hello" stays
		// whole.
		EXPECT_EQ(std::string((const char *)q.sentence), c.text.substr(0, 129));
		EXPECT_EQ(q.posX, 12);
		EXPECT_EQ(q.color, 9);
	}
	// An empty stack shows that the refused slot numbers were popped as well.
	EXPECT_EQ(e->_scummStackPos, 0);
	feed(e, std::string(1, (char)227));
	EXPECT_DEATH(e->o60_actorOps(), "o60_actorOps: default case 227");
}

TEST_F(HE60Script_, SoundOpsWithoutAMusicEngineDoNothing) {
	Scumm::ScummEngine_v60he *e = start61();
	ASSERT_NE(e, nullptr);
	Scumm::MusicEngine *music = e->_musicPlayer;
	// The player is taken away for one call only, which passes if it returns. The saved pointer is
	// put back right after it.
	e->_musicPlayer = nullptr;
	e->push(100);
	feed(e, std::string(1, (char)222));
	e->o60_soundOps();
	e->_musicPlayer = music;
	e->push(22050);
	feed(e, std::string(1, (char)224));
	e->o60_soundOps();
	EXPECT_EQ(e->_soundFrontEnd->_overrideFreq, 22050);
	e->push(0);
	feed(e, std::string(1, (char)225));
	EXPECT_DEATH(e->o60_soundOps(), "o60_soundOps: default case 0xe1");
}

TEST_F(HE60Script_, TextColourListsSetTheCharsetColours) {
	Scumm::ScummEngine_v60he *e = start61();
	ASSERT_NE(e, nullptr);
	std::vector<int> colours;
	for (int i = 0; i < 16; i++)
		colours.push_back(100 + i);
	for (int c : colours)
		e->push(c);
	// The length of the list lies on top of it. The colour pushed first, 100, must end up in entry
	// 0, and it also becomes the colour of the text slot.
	e->push(16);
	feed(e, std::string(1, (char)0xF9));
	e->decodeParseString(1, 0);
	EXPECT_EQ(e->_charsetColorMap[0], 100);
	EXPECT_EQ(e->_charsetColorMap[15], 115);
	EXPECT_EQ(e->_string[1].color, 100);
	pushAll(e, {33, 1});
	feed(e, std::string(1, (char)0xF9));
	e->decodeParseString(1, 0);
	EXPECT_EQ(e->_string[1].color, 33);
	feed(e, std::string(1, (char)73));
	EXPECT_DEATH(e->decodeParseString(1, 0), "decodeParseString: default case 0x49");
}

} // End of namespace he_script_v6he_test
} // End of namespace ScummTest
