// The compact database: loading "sky.cpt", ids, links, element numbers, reset data; a
// synthetic file, damaged copies and the real release.
#include "sky/compact.h"

#include "common/endian.h"
#include "common/file.h"
#include "sky/disk.h"
#include "sky/skydefs.h"
#include "support/temp_dir.h"

#include "cpt_builder.h"
#include "sky_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <map>
#include <numeric>
#include <set>

namespace {

using Sky::Compact;
using Sky::SkyCompact;
using SkyTest::CptBuilder;

// Every word holds the seed plus its own index, so a value read back tells which word it came
// from: with seed 1000, word 6 is 1006.
std::vector<uint16> fullRecord(uint16 seed) {
	std::vector<uint16> w(Sky::kCompactWords);
	for (size_t i = 0; i < w.size(); i++)
		w[i] = (uint16)(seed + i);
	return w;
}

// The default directories are shared by the whole process, so they are reset on both sides of a
// test to keep one test's "sky.cpt" out of the next.
class CompactTest : public testing::Test {
protected:
	void SetUp() override { Common::File::resetDefaultDirectories(); }
	void TearDown() override { Common::File::resetDefaultDirectories(); }

	// Lists of 4 and 3 entries: 1 a full record, 2 a turn table, 3 a short compact, 4096 a
	// list; 0 and 4097 empty; 4098 links to 3, 5 links to nothing.
	CptBuilder standard() {
		// An id is the list number in the top four bits and the index in the low twelve. Six and
		// three entries give the ids 0 to 5 and 4096 to 4098.
		CptBuilder b({6, 3});
		std::vector<uint16> rec = fullRecord(1000);
		// The size sets start at word 55 and are 14 words each, so they begin at 55, 69, 83 and
		// 97. The last word of a set, at 13, is the id of its turn table.
		rec[54] = 0;        // megaSet
		rec[55 + 13] = 2;   // size set 0's turn table
		rec[69 + 13] = 2;   // size set 1's
		rec[83 + 13] = 0;   // size set 2 has none
		b.set(1, rec, "foster");
		std::vector<uint16> turns(25);
		// 25 words make five rows of five, and the values 500 to 524 show which one was read.
		std::iota(turns.begin(), turns.end(), 500);
		b.set(2, turns, "foster_turns", 6);
		b.set(3, {7, 8, 9}, "short_one", 4);
		b.set(4096, {1, 2, 0}, "a_list", 7);
		b.link(4098, 3, "alias_of_short");
		b.link(5, 0, "named_nothing");
		b.saveId(1);
		b.saveId(3);
		// Four base words, then for each version pairs of a word index and its new value. Version
		// 372 thus gets 10, 21, 30, 41.
		b.resetData({10, 20, 30, 40}, {{288, {{0, 99}}}, {372, {{1, 21}, {3, 41}}}});
		return b;
	}

	SkyCompact *load(const std::string &file, uint32 version = 372) {
		_dir.reset(new TestSupport::TempDir());
		_dir->writeFile("sky.cpt", file);
		// The directory of an earlier load in the same test must leave the search path, or the old
		// file could be found. The caller owns the object returned.
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory((_dir->path() + "/").c_str());
		return new SkyCompact(version);
	}

	std::unique_ptr<TestSupport::TempDir> _dir;
};

TEST_F(CompactTest, FetchesByIdWithSizesTypesAndNames) {
	std::unique_ptr<SkyCompact> c(load(standard().build()));
	EXPECT_EQ(c->numDataLists(), 2);
	EXPECT_EQ(c->dataListLength(0), 6);
	EXPECT_EQ(c->dataListLength(1), 3);
	// A list number past the end has length 0 and is not an error.
	EXPECT_EQ(c->dataListLength(2), 0);

	Compact *foster = c->fetchCpt(1);
	ASSERT_NE(foster, nullptr);
	EXPECT_EQ(foster->logic, 1000);
	EXPECT_EQ(foster->xCoord, 1006);
	// walkUp is word 4 of a size set, and set 1 starts at word 69, so the value is 1073.
	EXPECT_EQ(foster->megaSet1.walkUp, 1000 + 69 + 4);
	EXPECT_EQ(c->fetchCpt(0), nullptr);
	EXPECT_EQ(c->fetchCpt(4097), nullptr);
	// fetchCpt takes 0xFFFF as "no compact" although it is out of range. fetchCptInfo does not:
	// there the same id is fatal.
	EXPECT_EQ(c->fetchCpt(0xFFFF), nullptr);

	uint16 size = 0, type = 0;
	char name[256];
	EXPECT_EQ(c->fetchCptInfo(3, &size, &type, name), c->fetchCpt(3));
	EXPECT_EQ(size, 3);
	EXPECT_EQ(type, 4);
	EXPECT_STREQ(name, "short_one");
	// An empty id still writes its outputs, so the 3 and the name of the call before do not
	// linger.
	c->fetchCptInfo(4097, &size, &type, name);
	EXPECT_EQ(size, 0);
	EXPECT_STREQ(name, "");

	// The name is stored in lower case: the lookup ignores case.
	EXPECT_EQ(c->findIdByName("FOSTER"), 1);
	EXPECT_EQ(c->findIdByName("nobody"), 0);
	EXPECT_EQ(c->findIdByPointer(c->fetchCpt(4096)), 4096);
	// 0 stands for "not found", which is unambiguous because id 0 is empty.
	EXPECT_EQ(c->findIdByPointer(&size), 0);
	EXPECT_EQ(c->numSaveIds(), 2);
	EXPECT_EQ(c->saveIds()[1], 3);
}

TEST_F(CompactTest, LinksAliasTheirTarget) {
	std::unique_ptr<SkyCompact> c(load(standard().build()));
	Compact *alias = c->fetchCpt(4098);
	ASSERT_EQ(alias, c->fetchCpt(3));
	// A write through the alias must be seen through the target, as both are one record and not
	// two copies.
	alias->status = 77;
	EXPECT_EQ(c->fetchCpt(3)->status, 77);
	EXPECT_TRUE(c->idMatches(alias, 3));
	EXPECT_STREQ(c->cptName(4098), "alias_of_short");
	// A link to the empty slot 0 names an id that stays empty.
	EXPECT_EQ(c->fetchCpt(5), nullptr);
	// The name is kept although there is no data behind it.
	EXPECT_EQ(c->findIdByName("named_nothing"), 5);
}

TEST_F(CompactTest, IdsOutOfRangeAreFatal) {
	std::unique_ptr<SkyCompact> c(load(standard().build()));
	const char *assertion = "\\(\\(cptId >> 12\\) < _numDataLists\\) && \\(\\(cptId & 0xFFF\\) < _dataListLen\\[cptId >> 12\\]\\)";
	// One past the end in three ways: index 6 of a list of six, index 3 of a list of three, and
	// list 2 where only 0 and 1 exist.
	EXPECT_DEATH(c->fetchCpt(6), assertion);
	EXPECT_DEATH(c->fetchCpt(4099), assertion);
	EXPECT_DEATH(c->fetchCpt(8192), assertion);
	EXPECT_DEATH(c->fetchCptInfo(0xFFFF), assertion);
}

TEST_F(CompactTest, ElementNumbers) {
	std::unique_ptr<SkyCompact> c(load(standard().build()));
	Compact *cpt = c->fetchCpt(1);
	uint16 *w = (uint16 *)cpt;
	const uint16 *turns = (uint16 *)c->fetchCpt(2);
	// Element numbers are not plain offsets. Up to 10 an element is twice its word index, but some
	// numbers name no field and shift those behind them: 12 yields word 0, and 14 is word 6. Such
	// gaps and odd numbers all yield word 0. Size sets start at 114 and lie 144 apart, so 258 is
	// set 1. Inside a set five words are 2 apart and eight are 4 apart. From offset 44 on, the
	// number leads into the turn table compact, 4 for each word: 254 is (254 - 158) / 4 = entry
	// 24.
	struct Case {
		uint16 element;
		const uint16 *word;
	} cases[] = {
		{0, w + 0}, {2, w + 1}, {10, w + 5}, {12, w + 0}, {13, w + 0}, {14, w + 6}, {48, w + 23},
		{50, w + 0}, {52, w + 25}, {98, w + 48}, {100, w + 0}, {102, w + 50}, {108, w + 53},
		{110, w + 0}, {112, w + 54}, {113, w + 0},
		{114, w + 55}, {116, w + 56}, {122, w + 59}, {124, w + 0}, {126, w + 60}, {138, w + 63},
		{154, w + 67}, {156, w + 0}, {158, turns + 0}, {162, turns + 1}, {159, w + 0}, {254, turns + 24},
		{266, w + 69 + 4}, {302, turns + 0}, {546, w + 97},
	};
	for (const Case &k : cases)
		EXPECT_EQ(c->elementPointer(cpt, k.element), k.word) << "element " << k.element;
	// Size set 2 names no turn table.
	EXPECT_DEATH(c->elementPointer(cpt, 402 + 44), "has no turn table");
	// 690 is 114 + 4 x 144, the first number behind the fourth size set.
	EXPECT_DEATH(c->elementPointer(cpt, 690), "Offset 2B2 out of bounds of compact");
}

// Element numbers the game's scripts push and pop, with the field each one names.
struct ScriptElement {
	// The expected place is a member pointer, so a changed struct layout is checked against the
	// element numbers and not against copied offsets.
	uint16 element;
	const char *field;
	uint16 Compact::*member;
};
// Used twice: to check the mapping here, and as the full set of elements that the release's
// scripts may touch. A number added here is accepted in both places.
const ScriptElement kScriptElements[] = {
	{2, "status", &Compact::status},           {4, "sync", &Compact::sync},
	{6, "screen", &Compact::screen},           {8, "place", &Compact::place},
	{10, "getToTable", &Compact::getToTable},  {14, "xCoord", &Compact::xCoord},
	{16, "yCoord", &Compact::yCoord},          {18, "frame", &Compact::frame},
	{20, "cursorText", &Compact::cursorText},  {22, "mouseOn", &Compact::mouseOn},
	{24, "mouseOff", &Compact::mouseOff},      {26, "mouseClick", &Compact::mouseClick},
	{32, "mouseSizeX", &Compact::mouseSizeX},  {34, "mouseSizeY", &Compact::mouseSizeY},
	{36, "actionScript", &Compact::actionScript}, {38, "upFlag", &Compact::upFlag},
	{40, "downFlag", &Compact::downFlag},      {42, "getToFlag", &Compact::getToFlag},
	{44, "flag", &Compact::flag},              {46, "mood", &Compact::mood},
	{52, "frameOffset", &Compact::frameOffset}, {54, "mode", &Compact::mode},
	{72, "dir", &Compact::dir},                {78, "leaving", &Compact::leaving},
	{80, "atWatch", &Compact::atWatch},        {82, "atWas", &Compact::atWas},
	{84, "alt", &Compact::alt},                {86, "request", &Compact::request},
	{90, "speechColour", &Compact::speechColour}, {112, "megaSet", &Compact::megaSet},
};
// The two signed words of the hit box.
const struct {
	// These need a table of their own because a pointer to an int16 member does not fit the type
	// used above.
	uint16 element;
	const char *field;
	int16 Compact::*member;
} kSignedScriptElements[] = {{28, "mouseRelX", &Compact::mouseRelX}, {30, "mouseRelY", &Compact::mouseRelY}};

TEST_F(CompactTest, ScriptElementsNameTheirFields) {
	std::unique_ptr<SkyCompact> c(load(standard().build()));
	Compact *cpt = c->fetchCpt(1);
	for (const ScriptElement &e : kScriptElements)
		EXPECT_EQ(c->elementPointer(cpt, e.element), &(cpt->*e.member)) << e.element << " " << e.field;
	// The two sides have different pointer types, so only the addresses are compared.
	for (const auto &e : kSignedScriptElements)
		EXPECT_EQ((void *)c->elementPointer(cpt, e.element), (void *)&(cpt->*e.member)) << e.element << " " << e.field;
}

TEST_F(CompactTest, ScriptSlotsSizeSetsAndTurnTables) {
	std::unique_ptr<SkyCompact> c(load(standard().build()));
	Compact *cpt = c->fetchCpt(1);
	EXPECT_EQ(c->scriptSlot(cpt, 0), &cpt->baseSub);
	EXPECT_EQ(c->scriptSlot(cpt, 2), &cpt->baseSubOffset);
	EXPECT_EQ(c->scriptSlot(cpt, 4), &cpt->actionSub);
	// The offsets count bytes, two to a slot, so 14 is the last of eight slots: four pairs of a
	// script and its position.
	EXPECT_EQ(c->scriptSlot(cpt, 14), &cpt->extraSubOffset);
	EXPECT_DEATH(c->scriptSlot(cpt, 3), "Invalid Mode \\(3\\)");
	EXPECT_DEATH(c->scriptSlot(cpt, 16), "Invalid Mode \\(16\\)");
	// -4 as a 16-bit value: it must be caught as too large and not be taken as an index in front
	// of the record.
	EXPECT_DEATH(c->scriptSlot(cpt, 0xFFFC), "Invalid Mode \\(65532\\)");

	EXPECT_EQ(c->activeMegaSet(cpt), &cpt->megaSet0);
	// megaSet holds a distance in element numbers and not an index: 288 / 144 = 2. A value that is
	// no multiple of 144 in range, such as 5, is fatal.
	cpt->megaSet = 288;
	EXPECT_EQ(c->activeMegaSet(cpt), &cpt->megaSet2);
	cpt->megaSet = 5;
	EXPECT_DEATH(c->activeMegaSet(cpt), "Invalid MegaSet \\(5\\)");
	cpt->megaSet = 144;
	// Set 1 names compact 2 as its turn table, and row 3 starts at word 3 x 5 = 15. Row 5 would
	// start behind the last of the 25 words.
	EXPECT_EQ(c->turnTableRow(cpt, 3), (uint16 *)c->fetchCpt(2) + 15);
	EXPECT_DEATH(c->turnTableRow(cpt, 5), "No TurnTable \\(5\\) in MegaSet \\(144\\)");
}

TEST_F(CompactTest, BoundedWordsAndGraphicsPositions) {
	std::unique_ptr<SkyCompact> c(load(standard().build()));
	Compact *list = c->fetchCpt(4096);
	// The list compact is the last data: past it only the padding follows, then nothing.
	const uint32 avail = c->wordsFrom(list);
	// The three words of the list and the padding, counted from the pointer to the end of the
	// loaded data.
	EXPECT_EQ(avail, 3u + SkyCompact::kRawPadding);
	EXPECT_EQ(c->word(list, 0), 1);
	EXPECT_EQ(c->word(list, avail - 1), 0);
	// A read beyond the data gives 0, the same as the padding, so a walk along a list with no end
	// mark still comes to a zero.
	EXPECT_EQ(c->word(list, avail + 1000), 0);
	// A pointer to something outside the loaded data has no words at all.
	EXPECT_EQ(c->wordsFrom(&avail), 0u);

	Compact *cpt = c->fetchCpt(1);
	cpt->grafixProgId = 0;
	EXPECT_EQ(c->grafixPosition(cpt), nullptr);
	cpt->grafixProgId = 2;
	cpt->grafixProgPos = 4;
	// The position counts words inside the compact that grafixProgId names.
	EXPECT_EQ(c->grafixPosition(cpt), (uint16 *)c->fetchCpt(2) + 4);
	cpt->grafixProgPos = 60000;
	// A position beyond the data gives null, the same answer as having no graphics program, so
	// callers have one case to check.
	EXPECT_EQ(c->grafixPosition(cpt), nullptr);
}

TEST_F(CompactTest, Version288PatchesApplyOnlyThere) {
	CptBuilder b = standard();
	// Two words from word 1 on: 7, 8, 9 becomes 7, 111, 112 in version 288 alone.
	b.patch(3, 1, {111, 112});
	for (uint32 version : {288u, 372u}) {
		std::unique_ptr<SkyCompact> c(load(b.build(), version));
		const uint16 *w = (uint16 *)c->fetchCpt(3);
		EXPECT_EQ(w[1], version == 288 ? 111 : 8);
		EXPECT_EQ(w[2], version == 288 ? 112 : 9);
		// The block is read either way: what follows it is still right.
		EXPECT_EQ(c->numSaveIds(), 2);
	}
	CptBuilder longBlock = standard();
	longBlock.patch(3, 0, {1});
	// The announced size is one more than the patches fill, so the reader does not end where the
	// block does.
	longBlock.patchSizeDelta = 1;
	EXPECT_DEATH(load(longBlock.build(), 288), "diffPos == \\(diffBuf \\+ diffSize\\)");
	CptBuilder outside = standard();
	// The compact has the words 0 to 2, so the second value would land in word 3, behind it.
	outside.patch(3, 2, {1, 2});
	EXPECT_DEATH(load(outside.build(), 288), "patch 0 writes words 2-3 of compact 3");
}

TEST_F(CompactTest, ResetImages) {
	std::unique_ptr<SkyCompact> c(load(standard().build()));
	uint32 size = 0;
	// The image is the caller's to release, with free.
	byte *image = c->buildResetImage(372, &size);
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(size, 8u);
	// Low byte first, with words 1 and 3 patched and the other two from the base.
	const byte expected[] = {10, 0, 21, 0, 30, 0, 41, 0};
	EXPECT_EQ(memcmp(image, expected, 8), 0);
	free(image);
	image = c->buildResetImage(288, &size);
	// The 288 patch sets only word 0, so 10 becomes 99.
	EXPECT_EQ(image[0], 99);
	free(image);
	// Asked twice, the image comes out the same.
	image = c->buildResetImage(372, &size);
	// The patches must go into a copy. Had the 288 image changed the base, byte 0 would still be
	// 99 here.
	EXPECT_EQ(memcmp(image, expected, 8), 0);
	free(image);
	EXPECT_DEATH(c->buildResetImage(368, &size), "Unable to find reset data for Beneath a Steel Sky Version 0.0368");

	CptBuilder bad = standard();
	// A base of two words has the indices 0 and 1. The file still loads, as this patch is only
	// checked when the image is built.
	bad.resetData({1, 2}, {{372, {{2, 5}}}});
	std::unique_ptr<SkyCompact> c2(load(bad.build()));
	EXPECT_DEATH(c2->buildResetImage(372, &size), "reset patch 0 of version 372 writes word 2 of 2");
}

TEST_F(CompactTest, BrokenFilesAreFatal) {
	_dir.reset(new TestSupport::TempDir());
	Common::File::addDefaultDirectory((_dir->path() + "/").c_str());
	// The directory is there but still empty.
	EXPECT_DEATH(SkyCompact c(372), "Unable to find \"sky.cpt\" file");

	CptBuilder wrongVersion = standard();
	wrongVersion.version = 1;
	EXPECT_DEATH(load(wrongVersion.build()), "unknown \"sky.cpt\" version");

	CptBuilder onPresent = standard();
	// Id 1 already holds a record, and a link must not replace it.
	onPresent.link(1, 3, "clash");
	EXPECT_DEATH(load(onPresent.build()), "_compacts\\[dlincId >> 12\\]\\[dlincId & 0xFFF\\] == __null");
	CptBuilder outOfRange = standard();
	outOfRange.link(4099, 3, "far");
	EXPECT_DEATH(load(outOfRange.build()), "\\(dlincId >> 12\\) < _numDataLists");
	CptBuilder onNamed = standard();
	// Id 5 has no data, but an earlier link has named it, so the check on names is what stops the
	// second one.
	onNamed.link(5, 3, "twice");
	EXPECT_DEATH(load(onNamed.build()), "_cptNames\\[dlincId >> 12\\]\\[dlincId & 0xFFF\\] == __null");
	CptBuilder badTarget = standard();
	// Id 4097 is a free place for a link; it is the target that is out of range.
	badTarget.link(4097, 4099, "bad target");
	EXPECT_DEATH(load(badTarget.build()), "cptId >> 12");

	// A short file announcing 200 full lists is refused before any table is made for them.
	std::string huge("\0\0\xc8\0", 4);
	// 200 lists of 65535 entries each are the 13107000 in the message.
	for (int l = 0; l < 200; l++)
		huge += std::string("\xff\xff", 2);
	huge += std::string("\0\0\0\0\x10\0\0\0", 8) + std::string(32, '\0');
	EXPECT_DEATH(load(huge), "sky.cpt: 13107000 list entries announced");

	// Cut anywhere before the reset data: a fatal error, never a read past the data.
	const std::string file = standard().build();
	// The reset data is the tail of the file: 8 bytes for the four base words, 8 for version 288
	// with its one patch, 12 for version 372 with two, and two counts of 2 bytes, 32 in all.
	const size_t resetStart = file.size() - (2 + 8 + 2 + 8 + 12);
	for (size_t cut = 0; cut < resetStart; cut += 3)
		EXPECT_DEATH(load(file.substr(0, cut)), "sky.cpt|version") << "cut at " << cut;
	// Cut inside the reset data: loading works, the image does not.
	std::unique_ptr<SkyCompact> c(load(file.substr(0, resetStart + 4)));
	uint32 size;
	EXPECT_DEATH(c->buildResetImage(372, &size), "sky.cpt: reset data truncated");
}

// ---- the real release ----

class RealCompactTest : public CompactTest {};

TEST_F(RealCompactTest, LayoutOfTheRealFile) {
	SKIP_WITHOUT_SKY_DATA(data);
	Common::File::addDefaultDirectory(data.c_str());
	SkyCompact c(372);
	EXPECT_EQ(c.numDataLists(), 9);
	EXPECT_EQ(c.findIdByName("joey"), Sky::kCptJoey);
	EXPECT_EQ(c.findIdByName("foster"), Sky::kCptFoster);
	EXPECT_STREQ(c.cptName(Sky::kCptTalkTable), "data_7");
	EXPECT_EQ(c.fetchCpt(0), nullptr);

	// Every id in range fetches; links alias their target.
	int present = 0;
	// Each id is put together from list and index, so an id that fails its range check would end
	// the test here.
	for (uint16 l = 0; l < c.numDataLists(); l++)
		for (uint16 i = 0; i < c.dataListLength(l); i++)
			if (c.fetchCpt((uint16)(l << 12 | i)))
				present++;
	// 3281 ids lead to a compact; the rest of the slots are empty.
	EXPECT_EQ(present, 3258 + 76 - 53);

	// The start-of-game image is a save block of revision 6 whose compact part is exactly
	// the save list's compacts: a wrong record or list layout changes the sum.
	uint32 size = 0;
	byte *image = c.buildResetImage(372, &size);
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(size, 56730u);
	// The image starts with its own size, low byte first.
	EXPECT_EQ(image[0] | image[1] << 8 | image[2] << 16, 56730);
	EXPECT_EQ(image[4], 6);
	uint32 words = 0;
	// The sizes come from the file's own records, so the sum ties the record sizes to the save
	// list: 3624 + 2 x 26553 = 56730.
	for (uint16 s = 0; s < c.numSaveIds(); s++) {
		uint16 elems = 0;
		ASSERT_NE(c.fetchCptInfo(c.saveIds()[s], &elems), nullptr);
		words += elems;
	}
	EXPECT_EQ(3624 + 2 * words, size);
	free(image);

	// Foster is a full walking record: his size sets name walk and turn compacts.
	Compact *foster = c.fetchCpt(Sky::kCptFoster);
	uint16 elems;
	c.fetchCptInfo(Sky::kCptFoster, &elems);
	EXPECT_GE(elems, Sky::kCompactWords);
	EXPECT_NE(c.fetchCpt(foster->megaSet0.walkUp), nullptr);
	EXPECT_NE(c.fetchCpt(foster->megaSet0.turnTable), nullptr);
	// 122 is 8 into the first size set, and with 2 to a word that is word 4, walkUp.
	EXPECT_EQ(c.elementPointer(foster, 122), &foster->megaSet0.walkUp);
}

// Every element number that a script of the release pushes or pops is one the table above
// names: a field the scripts reach is never read from a place no test looked at.
TEST_F(RealCompactTest, ScriptsReachOnlyKnownFields) {
	SKIP_WITHOUT_SKY_DATA(data);
	Common::File::addDefaultDirectory(data.c_str());
	std::set<uint16> known;
	for (const ScriptElement &e : kScriptElements)
		known.insert(e.element);
	for (const auto &e : kSignedScriptElements)
		known.insert(e.element);
	// Operand words of the script commands 0-20 (14, the switch, has its own length).
	const int kOperands[21] = {1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, -1, 1, 1, 0, 1, 0, 0};
	// The -1 for command 14 is not used as a length, since the loop below handles that command
	// before it looks in the table.
	Sky::Disk disk(Common::String(data.c_str()));
	std::map<uint16, int> reached;
	int undecoded = 0, scripts = 0;
	// A module may be absent from the release; its number is then passed over.
	for (uint16 module = 0; module < 16; module++) {
		if (!disk.hasFile((uint16)(60400 + module)))
			continue;
		byte *raw = disk.loadFile((uint16)(60400 + module));
		ASSERT_NE(raw, nullptr);
		const uint32 words = disk.lastLoadSize() / 2;
		std::vector<uint16> w(words);
		for (uint32 i = 0; i < words; i++)
			w[i] = READ_LE_UINT16(raw + 2 * i);
		free(raw);
		ASSERT_GT(words, 0u);
		// Scripts lie back to back from the start words of the module's table.
		std::set<uint32> starts;
		// Word 0 serves both as the length of the table and as its first entry. Zero entries hold
		// no script, and the set sorts the rest and drops repeats.
		for (uint32 i = 0; i < w[0] && i < words; i++)
			if (w[i])
				starts.insert(w[i]);
		for (auto it = starts.begin(); it != starts.end(); ++it) {
			// Nothing marks the end of a script, so it is taken to reach to the next start, or to
			// the end of the file for the last.
			const uint32 end = std::next(it) == starts.end() ? words : *std::next(it);
			scripts++;
			for (uint32 pc = *it; pc < end;) {
				const uint16 command = w[pc];
				// Without a known command its length is unknown too, so the rest of this stretch
				// is given up and counted.
				if (command > 20) {
					undecoded++; // data between scripts, not code
					break;
				}
				if (command == 14) {
					ASSERT_LT(pc + 1, words);
					// The command, a count, two words for each case and one more word: a switch
					// with two cases is 7 words long.
					pc += 3 + 2 * w[pc + 1];
					continue;
				}
				// The operand of commands 15 and 16 is the element number that is pushed or
				// popped.
				if ((command == 15 || command == 16) && pc + 1 < words)
					reached[w[pc + 1]]++;
				pc += 1 + kOperands[command];
			}
		}
	}
	EXPECT_GT(reached.size(), 15u);
	// At most one stretch in fifty may fail to decode. A wrong operand count would throw the
	// decoding out of step and push this up, making the element numbers found worthless.
	EXPECT_LT(undecoded * 50, scripts) << "the scripts decode in step";
	for (const auto &r : reached)
		EXPECT_TRUE(known.count(r.first)) << "scripts reach element " << r.first << " (" << r.second << " times)";
	// The direction a script turns to after fn_face_id is element 42 (getToFlag).
	EXPECT_GT(reached[42], 50);
	EXPECT_GT(reached[72], 20);
}

TEST_F(RealCompactTest, EveryVersionHasResetData) {
	SKIP_WITHOUT_SKY_DATA(data);
	Common::File::addDefaultDirectory(data.c_str());
	for (uint32 version : {288u, 303u, 331u, 348u, 365u, 368u, 372u}) {
		SkyCompact c(version);
		uint32 size = 0;
		byte *image = c.buildResetImage((uint16)version, &size);
		ASSERT_NE(image, nullptr);
		// The size in the first three bytes is compared with the size returned, so patches of
		// another version or length would show.
		EXPECT_EQ(image[0] | image[1] << 8 | image[2] << 16, (int)size) << version;
		free(image);
	}
}

TEST_F(RealCompactTest, TruncatedCopiesAreFatal) {
	SKIP_WITHOUT_SKY_DATA(data);
	std::vector<unsigned char> file = SkyTest::readWholeFile(data + "sky.cpt");
	// load() writes the shortened copy to its own directory and clears the search path first, so
	// the complete file is not found in its place.
	for (size_t cut : {1, 10, 5000, 150000, 311022, 320000, 353420, 355000, 356500}) {
		std::string part((const char *)file.data(), cut);
		EXPECT_DEATH(load(part), "sky.cpt") << "cut at " << cut;
	}
}

} // End of anonymous namespace
