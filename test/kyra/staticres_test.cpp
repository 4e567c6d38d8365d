// The table file: refusals of a file for another edition or version, the language rules,
// absent entries, the entry formats and their bounds.
#include "kyra/staticres.h"

#include "common/file.h"
#include "kyra_fixture.h"

#include <gtest/gtest.h>

namespace {

using KyraTest::Bytes;
using KyraTest::KyraDatWriter;

// Writes table files into a temporary directory, loads them through StaticResources and checks the
// resulting arrays and sizes, or the message with which the process ends. Each test describes its
// file with a KyraDatWriter; load() writes it out and reads it back by bare name, which works
// because SetUp() registers the directory. The same _tables object serves all loads of a test, so
// later loads also show what happens to tables already held.
class KyraDatTest : public testing::Test {
protected:
	void SetUp() override {
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory((_dir.path() + "/").c_str());
	}
	void TearDown() override { Common::File::resetDefaultDirectories(); }
	// Type 0 asks for every group, and features carries the edition and language bits of the
	// running game. A failed write only leaves this helper, not the test that called it.
	void load(const KyraDatWriter &dat, uint32_t features, int type = 0, uint8_t game = 0) {
		ASSERT_TRUE(dat.write(_dir.file("KYRA.DAT")));
		_tables.loadTables("KYRA.DAT", type, features, game);
	}
	TestSupport::TempDir _dir;
	Kyra::StaticResources _tables;
};

TEST_F(KyraDatTest, AFullEditionLoadsEveryTable) {
	// The edition bit changes while 0x10, English, stays, so the same English texts are expected
	// each time.
	for (uint32_t features : {0x11u, 0x12u, 0x18u}) {
		KyraDatWriter dat;
		dat.fullEdition(features);
		load(dat, features);
		EXPECT_EQ(_tables._roomTableSize, KyraTest::kBuiltRooms) << features;
		ASSERT_NE(_tables._roomTable, nullptr);
		EXPECT_EQ(_tables._roomTable[1].nameIndex, 1);
		EXPECT_EQ(_tables._roomTable[1].eastExit, 2);
		EXPECT_EQ(_tables._roomTable[1].westExit, 0);
		EXPECT_EQ(_tables._roomTable[1].northExit, 0xFFFF);
		EXPECT_EQ(_tables._roomTable[1].itemsTable[0], 0) << "the item slots start cleared";
		EXPECT_EQ(_tables._roomFilenameTableSize, 2);
		EXPECT_STREQ(_tables._roomFilenameTable[1], "FOREST");
		ASSERT_EQ(_tables._defaultShapeTableSize, 115);
		const Kyra::ShapeTableEntry &e = _tables._defaultShapeTable[0];
		EXPECT_EQ(e.w, 3);
		EXPECT_EQ(e.h, 48);
		// The offsets are signed; read as unsigned bytes, -12 and -46 would come out as 244 and
		// 210.
		EXPECT_EQ(e.xOffset, -12);
		EXPECT_EQ(e.yOffset, -46);
		EXPECT_EQ(_tables._defaultShapeTable[9].imageIndex, 0xFF);
		EXPECT_EQ(_tables._defaultShapeTable[14].x, 3);
		EXPECT_EQ(_tables._defaultShapeTable[14].y, 48);
		ASSERT_EQ(_tables._itemListSize, 2);
		EXPECT_STREQ(_tables._itemList[0], "Garnet ENG");
		EXPECT_STREQ(_tables._introStrings[0], "Once upon a time ENG");
		EXPECT_EQ(_tables._seqForestSize, 1u);
		EXPECT_EQ(_tables._noDropListSize, 2);
		// Drops all groups, so the next edition's checks cannot pass on tables left over from this
		// one.
		_tables.unloadTables(0);
	}
}

TEST_F(KyraDatTest, GroupsLoadAndUnloadApart) {
	KyraDatWriter dat;
	dat.fullEdition(0x11);
	load(dat, 0x11, Kyra::StaticResources::kGroupIntro);
	EXPECT_NE(_tables._introCpsNames, nullptr);
	EXPECT_EQ(_tables._roomTable, nullptr);
	load(dat, 0x11, Kyra::StaticResources::kGroupGame);
	EXPECT_NE(_tables._roomTable, nullptr);
	// Group 1 is the intro: its tables go while the room table loaded for the game stays.
	_tables.unloadTables(1);
	EXPECT_EQ(_tables._introCpsNames, nullptr);
	EXPECT_EQ(_tables._seqDemo4, nullptr);
	EXPECT_NE(_tables._roomTable, nullptr);
	_tables.unloadTables(0);
	// Unloading twice must be harmless, which requires pointers and sizes to be reset when the
	// tables are released.
	_tables.unloadTables(0);
	EXPECT_EQ(_tables._roomTable, nullptr);
	EXPECT_EQ(_tables._itemListSize, 0);
}

TEST_F(KyraDatTest, Refusals) {
	struct Case {
		const char *what;
		uint32_t version, game, flags;
		const char *indexName;
		uint32_t features;
		// Matched as a regular expression against the error output, which is why the parentheses
		// in the cases are escaped.
		const char *message;
	};
	const Case cases[] = {
		{"old version", 3, 0, 0x11, "INDEX", 0x11, "invalid KYRA.DAT file version \\(3, required 4\\)"},
		{"other game", 4, 7, 0x11, "INDEX", 0x11, "invalid game id \\(7\\)"},
		{"CD file, floppy game", 4, 0, 0x12, "INDEX", 0x11, "your data file has a different game flags"},
		{"CD file without plain INDEX", 4, 0, 0x12, "INDEX.CD", 0x11, "no matching INDEX file found"},
	};
	for (const Case &c : cases) {
		KyraDatWriter dat;
		// The entry name and the flags inside it are separate hurdles: a plain INDEX is found and
		// then refused for its flags, while INDEX.CD is not even considered for a floppy game.
		dat.index(c.indexName, c.version, c.game, c.flags);
		ASSERT_TRUE(dat.write(_dir.file("KYRA.DAT")));
		EXPECT_EXIT(_tables.loadTables("KYRA.DAT", 0, c.features, 0), testing::ExitedWithCode(1), c.message) << c.what;
	}
	EXPECT_EXIT(_tables.loadTables("NONE.DAT", 0, 0x11, 0), testing::ExitedWithCode(1), "couldn't open Kyrandia resource file");
	KyraDatWriter newer;
	// Only versions below 4 are refused, so 9 must load without ending the process.
	newer.index("INDEX", 9, 0, 0x11);
	load(newer, 0x11);
}

// Counts and sizes that pass their entry's end are refused, naming the entry.
TEST_F(KyraDatTest, EntriesPastTheirEnd) {
	struct Case {
		const char *name;
		Bytes entry;
		const char *message;
	};
	Bytes manyStrings;
	// Every string needs at least its closing zero, so the two bytes that follow cannot hold 1000
	// of them.
	KyraTest::putBE32(manyStrings, 1000);
	manyStrings.push_back('a');
	manyStrings.push_back(0);
	Bytes openString;
	KyraTest::putBE32(openString, 1);
	// The closing zero is left out, so a reader looking for it would run on into whatever follows
	// the entry.
	openString.push_back('a');
	Bytes manyRooms;
	KyraTest::putBE32(manyRooms, 3);
	// Room for the count and two records of 9 bytes, one fewer than the count claims.
	manyRooms.resize(4 + 9 * 2);
	Bytes manyShapes;
	// The count is 2 to the power of 30. Multiplied in 32 bits by a record size divisible by 4 it
	// wraps to 0, so a bounds check must not rely on such a product.
	KyraTest::putBE32(manyShapes, 0x40000000);
	Bytes shortIndex;
	// The version is the accepted 4, so only the missing game id and flags can cause the refusal.
	KyraTest::putBE32(shortIndex, 4);
	const Case cases[] = {
		{"ROOM-FILENAMES.TXT", manyStrings, "entry 'ROOM-FILENAMES.TXT' lists 1000 strings"},
		{"CHAR-IMAGE.TXT", openString, "string 0 of entry 'CHAR-IMAGE.TXT' runs past its end"},
		{"ROOM-TABLE.ROOM", manyRooms, "entry 'ROOM-TABLE.ROOM' lists 3 rooms"},
		{"SHAPES-DEFAULT.SHP", manyShapes, "entry 'SHAPES-DEFAULT.SHP' lists 1073741824 shapes"},
		{"INDEX", shortIndex, "entry 'INDEX' holds 4 bytes"},
	};
	for (const Case &c : cases) {
		KyraDatWriter dat;
		// The INDEX case supplies its own damaged entry; a good one beside it would give the file
		// two of that name.
		if (std::string(c.name) != "INDEX")
			dat.index("INDEX", 4, 0, 0x11);
		dat.raw(c.name, c.entry);
		ASSERT_TRUE(dat.write(_dir.file("KYRA.DAT")));
		EXPECT_EXIT(_tables.loadTables("KYRA.DAT", 0, 0x11, 0), testing::ExitedWithCode(1), c.message) << c.name;
	}
}

TEST_F(KyraDatTest, LanguageRules) {
	// A French game and a file with English and German: a warning, the English lists.
	KyraDatWriter dat;
	// Floppy with English (0x10) and German (0x40), while the game below asks for French (0x20).
	dat.fullEdition(0x01 | 0x10 | 0x40);
	testing::internal::CaptureStderr();
	load(dat, 0x21);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("your data file has support for: English German but not your language (French)"), std::string::npos) << err;
	ASSERT_EQ(_tables._itemListSize, 2);
	EXPECT_STREQ(_tables._itemList[0], "Garnet ENG");

	// French supported, but no French item names: they stay empty, no other language.
	KyraDatWriter french;
	// 0x31 adds the French bit, so the file counts as supporting the game's language and the
	// fallback to English no longer applies, although an English item list is present.
	french.index("INDEX", 4, 0, 0x31);
	french.stringList("ITEMLIST.ENG", {"English"});
	french.stringList("TAKEN.FRE", {"pris"});
	load(french, 0x21);
	// The first load left two item names here, so 0 also shows that loading again clears a list
	// the new file lacks.
	EXPECT_EQ(_tables._itemListSize, 0);
	EXPECT_EQ(_tables._itemList, nullptr);
	ASSERT_EQ(_tables._takenListSize, 1);
	EXPECT_STREQ(_tables._takenList[0], "pris");
}

TEST_F(KyraDatTest, EmptyAndZeroCountEntries) {
	KyraDatWriter dat;
	dat.index("INDEX", 4, 0, 0x11);
	dat.raw("ROOM-TABLE.ROOM", Bytes());
	// A list without strings still stores its count, so the entry is not empty like the one above.
	// Code using the tables can therefore tell a missing list (null) from one with nothing in it.
	dat.stringList("CHAR-IMAGE.TXT", {});
	load(dat, 0x11);
	EXPECT_EQ(_tables._roomTable, nullptr) << "a size-0 entry is absent";
	EXPECT_EQ(_tables._characterImageTableSize, 0);
	EXPECT_NE(_tables._characterImageTable, nullptr) << "count 0 is an empty array";
}

} // End of anonymous namespace
