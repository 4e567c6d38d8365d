// SCUMM index files of versions 1 to 4 and the charset files of versions 3 and 4.
#include "scumm/resource.h"
#include "scumm/scumm_v2.h"
#include "scumm/scumm_v5.h"

#include "scumm_fixture.h"
#include "support/scumm/index_old.h"

#include <cstring>

namespace ScummTest {
namespace index_old_test {

using namespace ScummTestData;

// count entries, entry i in room (i % 7) at offset 100 + i, the last one absent.
std::vector<OldEntry> entries(int count) {
	// The rooms repeat every seven entries while the offsets stay distinct, so a swapped entry
	// shows. Absence is told by the offset alone: entries(10) ends with entry 9 in room 2 at
	// 0xFFFF, after entry 8 in room 1 at 108.
	std::vector<OldEntry> out(count);
	for (int i = 0; i < count; i++)
		out[i] = OldEntry{(uint8_t)(i % 7), (uint16_t)(i + 1 == count ? 0xFFFF : 100 + i)};
	return out;
}

// Object i gets i % 16, then (i / 16) % 16, so both stay within four bits, and a class mask that
// repeats i in three bytes: object 37 (0x25) gets 5, 2 and 0x252525. From 256 on the product
// passes 24 bits and is cut: object 300 gets 0x2D2D2C.
OldIndex tables(int objects, int rooms, int costumes, int scripts, int sounds) {
	OldIndex index;
	index.objects.resize(objects);
	for (int i = 0; i < objects; i++)
		index.objects[i] = OldIndex::Object{(uint8_t)(i % 16), (uint8_t)((i / 16) % 16), (uint32_t)(i * 0x10101) & 0xFFFFFF};
	index.rooms = entries(rooms);
	index.costumes = entries(costumes);
	index.scripts = entries(scripts);
	index.sounds = entries(sounds);
	return index;
}

class ScummOldIndex : public ScummFixture {
protected:
	// The game's engine over the index file, its index read.
	Scumm::ScummEngine *openIndex(const char *gameid, const char *name, const std::string &contents,
	                              const char *platform = nullptr) {
		// The file and the platform setting must be in place before create(), and the index is
		// read by a direct call, with the actor count set by hand first. The result is null when
		// create() fails, so tests that go on with the engine check it.
		_game->writeFile(name, contents);
		if (platform)
			set("platform", platform);
		Scumm::ScummEngine *e = create(gameid);
		if (e) {
			withoutConsole(e);
			e->_numActors = 13;
			e->readIndexFile();
		}
		return e;
	}

	// Every directory entry as the tables gave it; rooms are numbered by themselves.
	static void expectDirectories(Scumm::ScummEngine *e, const OldIndex &index) {
		const std::pair<int, const std::vector<OldEntry> *> kinds[] = {
		    {Scumm::rtRoom, &index.rooms}, {Scumm::rtCostume, &index.costumes},
		    {Scumm::rtScript, &index.scripts}, {Scumm::rtSound, &index.sounds}};
		for (const auto &k : kinds) {
			// The count is asserted, not just expected, because the loop below indexes the
			// engine's arrays by the table's size. A fatal failure leaves only this helper; the
			// calling test runs on.
			ASSERT_EQ(e->res.num[k.first], (int)k.second->size());
			for (size_t i = 0; i < k.second->size(); i++) {
				const OldEntry &want = (*k.second)[i];
				// A room must give its own number, not the room byte of its entry: room 8 gives 8,
				// though entries() wrote 8 % 7 = 1 for it.
				EXPECT_EQ(e->res.roomno[k.first][i], k.first == Scumm::rtRoom ? i : want.room) << k.first << " " << i;
				// Closing the index file forgets the room offsets: each room has a file of its own.
				const uint32_t offset = k.first == Scumm::rtRoom ? 0 : want.offset;
				// The 16-bit mark 0xFFFF must widen to 32 bits of ones, for rooms as well. Of six
				// rooms, 0 to 4 give offset 0 and room 5 gives 0xFFFFFFFF.
				EXPECT_EQ(e->res.roomoffs[k.first][i], want.offset == 0xFFFF ? 0xFFFFFFFFu : offset)
				    << k.first << " " << i;
			}
		}
	}

	// The tests of versions 1 and 2 pass false for classes and leave that column of tables()
	// unchecked; those of versions 3 and 4 pass true.
	static void expectObjects(Scumm::ScummEngine *e, const OldIndex &index, bool classes) {
		ASSERT_EQ(e->_numGlobalObjects, (int)index.objects.size());
		for (size_t i = 0; i < index.objects.size(); i++) {
			EXPECT_EQ(e->_objectOwners[i], index.objects[i].owner) << i;
			EXPECT_EQ(e->_objectStates[i], index.objects[i].state) << i;
			if (classes) {
				EXPECT_EQ(e->_objectClasses[i], index.objects[i].classes) << i;
			}
		}
	}

	// The fixed table sizes every class of versions 1 to 4 sets.
	static void expectFixedSizes(Scumm::ScummEngine *e) {
		// These do not follow the counts given to tables(): the version 4 test builds 15 scripts
		// and still wants 200 for _numGlobalScripts.
		EXPECT_EQ(e->_numVariables, 800);
		EXPECT_EQ(e->_numBitVariables, 4096);
		EXPECT_EQ(e->_numLocalObjects, 200);
		EXPECT_EQ(e->_numArray, 50);
		EXPECT_EQ(e->_numVerbs, 100);
		EXPECT_EQ(e->_newNameCount, 50);
		EXPECT_EQ(e->_numCharsets, 9);
		EXPECT_EQ(e->_numInventory, 80);
		EXPECT_EQ(e->_numGlobalScripts, 200);
		EXPECT_EQ(e->_numFlObject, 50);
		EXPECT_EQ(e->_shadowPaletteSize, 256);
		EXPECT_EQ(e->_objectRooms, nullptr);
	}
};

TEST_F(ScummOldIndex, EnhancedVersion2IndexKeepsVersion2) {
	OldIndex index = tables(40, 6, 5, 9, 3);
	// The detection message goes to stdout, so the capture spans openIndex(). It is fetched before
	// the null check: a failed ASSERT_NE returns from the test at once and would leave the capture
	// running.
	testing::internal::CaptureStdout();
	Scumm::ScummEngine *e = openIndex("maniac", "00.LFL", scramble(enhancedV2Index(index), kOldDataKey));
	std::string out = testing::internal::GetCapturedStdout();
	ASSERT_NE(e, nullptr);
	EXPECT_NE(out.find("Enhanced V2 game detected"), std::string::npos);
	EXPECT_EQ(e->_version, 2);
	expectFixedSizes(e);
	expectObjects(e, index, false);
	expectDirectories(e, index);
}

TEST_F(ScummOldIndex, ClassicVersion1CountsBelongToGameAndPlatform) {
	// Each row holds the counts the engine must arrive at for one game on one platform. The magic
	// number alone does not settle them: 0x0132 stands in both c64 rows, yet maniac has 256
	// objects there and zak 775.
	struct Case {
		const char *gameid;
		const char *platform;
		uint16_t magic;
		const char *message;
		int objects, rooms, costumes, scripts, sounds;
	};
	const Case cases[] = {
	    {"maniac", "pc", 0x0A31, "Classic V1 game detected", 800, 55, 35, 200, 100},
	    {"maniac", "nes", 0x4643, "NES V1 game detected", 775, 55, 80, 200, 100},
	    {"maniac", "c64", 0x0132, "C64 V1 game detected", 256, 55, 25, 160, 70},
	    {"zak", "pc", 0x0A31, "Classic V1 game detected", 775, 61, 37, 155, 120},
	    {"zak", "c64", 0x0132, "C64 V1 game detected", 775, 59, 38, 155, 127},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.gameid) + " " + c.platform);
		OldIndex index = tables(c.objects, c.rooms, c.costumes, c.scripts, c.sounds);
		testing::internal::CaptureStdout();
		Scumm::ScummEngine *e =
		    openIndex(c.gameid, "00.LFL", scramble(classicV1Index(index, c.magic), kOldDataKey), c.platform);
		std::string out = testing::internal::GetCapturedStdout();
		ASSERT_NE(e, nullptr);
		EXPECT_NE(out.find(c.message), std::string::npos);
		EXPECT_EQ(e->_version, 1);
		expectFixedSizes(e);
		expectObjects(e, index, false);
		expectDirectories(e, index);
		// Of the five rows only maniac on c64 may run on ScummEngine_c64. Zak on c64 shares its
		// magic number and message but must get another class.
		EXPECT_EQ(dynamic_cast<Scumm::ScummEngine_c64 *>(e) != nullptr,
		          !strcmp(c.platform, "c64") && !strcmp(c.gameid, "maniac"));
	}
}

TEST_F(ScummOldIndex, Version1And2BadIndexesAreFatal) {
	struct Case {
		std::string contents;
		const char *message;
	};
	OldIndex index = tables(800, 55, 35, 200, 100);
	const Case cases[] = {
	    {classicV1Index(index, 0x4643), "Use maniac target"},
	    {classicV1Index(index, 0x1234), "Unknown magic id \\(0x1234\\) - this version is unsupported"},
	    // Cut inside the sound offsets.
	    {classicV1Index(index).substr(0, 1500), "ends inside its tables"},
	    // An enhanced index whose directory has 255 entries, in a file that could hold them.
	    {le16(0x0100) + le16(0) + u8(255) + std::string(255 * 3, '\0'), "Too many rooms"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		// The message is a regular expression, hence the escaped parentheses in the cases. The
		// statement runs in a child process: its engine never reaches this one, but the file it
		// writes stays on disk until the next case overwrites it.
		EXPECT_DEATH(openIndex("maniac", "00.LFL", scramble(c.contents, kOldDataKey)), c.message);
	}
}

TEST_F(ScummOldIndex, OldBundleVersion3IndexHasClassBytes) {
	OldIndex index = tables(30, 8, 4, 12, 6);
	Scumm::ScummEngine *e = openIndex("indy3", "00.LFL", scramble(oldBundleV3Index(index), kOldDataKey));
	ASSERT_NE(e, nullptr);
	ASSERT_NE(dynamic_cast<Scumm::ScummEngine_v3old *>(e), nullptr);
	expectFixedSizes(e);
	expectObjects(e, index, true);
	expectDirectories(e, index);

	std::string bad = oldBundleV3Index(index);
	// The byte is changed before scrambling, so the engine meets it after unscrambling. Only the
	// low byte of the little-endian number changes, which is why the message reads 0x131: the high
	// byte is still 0x01.
	bad[0] = 0x31;
	EXPECT_DEATH(openIndex("indy3", "00.LFL", scramble(bad, kOldDataKey)), "The magic id doesn't match \\(0x131\\)");
}

TEST_F(ScummOldIndex, Version4SmallBlocksGiveCountsAndTables) {
	OldIndex index = tables(25, 10, 7, 15, 4);
	index.roomNames = {{1, "beach"}, {3, "dock"}};
	testing::internal::CaptureStdout();
	Scumm::ScummEngine *e = openIndex("monkey", "000.LFL", smallBlockV4Index(index));
	testing::internal::GetCapturedStdout();
	ASSERT_NE(e, nullptr);
	expectFixedSizes(e);
	expectObjects(e, index, true);
	ASSERT_EQ(e->res.num[Scumm::rtRoom], 10);
	// Script 3 comes from entries() as room 3 % 7 = 3 and offset 100 + 3; costume 6 is the last of
	// seven and so absent.
	EXPECT_EQ(e->res.roomno[Scumm::rtScript][3], 3);
	EXPECT_EQ(e->res.roomoffs[Scumm::rtScript][3], 103u);
	EXPECT_EQ(e->res.roomoffs[Scumm::rtCostume][6], 0xFFFFFFFFu);
	EXPECT_EQ(e->res.num[Scumm::rtSound], 4);
}

TEST_F(ScummOldIndex, Version4BadBlocksAreFatal) {
	OldIndex index = tables(3, 2, 2, 2, 2);
	const std::string good = smallBlockV4Index(index);
	struct Case {
		std::string contents;
		const char *message;
	};
	// The tag bytes 01 and 1B are control characters, and the message gives them as the
	// little-endian number 0x1B01. In the last case the block claims two entries of five bytes
	// each but carries one, so reading the second runs past its end.
	const Case cases[] = {
	    // Counted in the first pass, refused in the second.
	    {good + smallBlock("XY", "abc"), "Bad ID XY found in directory!"},
	    {good + smallBlock(std::string("\x01\x1B", 2), "abc"), "Bad ID 0x1B01 found in directory!"},
	    // A size below its own header would hold the scan in place for ever.
	    {good + le32(2) + "0S", "claims 2 bytes"},
	    // A directory block too short for its count.
	    {smallBlock("0R", "") + good, "too short for its count"},
	    // A directory that says more entries than its block holds.
	    {good + smallBlock("0S", le16(2) + u8(0) + le32(5)), "contents pass its"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		EXPECT_DEATH(openIndex("monkey", "000.LFL", c.contents), c.message);
	}
}

TEST_F(ScummOldIndex, Version4UnknownBlockEndsQuietlyForTownsIndy3) {
	// A game table row for the FM Towns Indiana Jones with small blocks.
	const Scumm::ScummGameEntry variants[] = {
	    {"towns-indy3", "Indy 3 (FM Towns)", Scumm::GID_INDY3, 3, 0, 0, 0x220, Common::kPlatformFMTowns},
	    {nullptr, nullptr, 0, 0, 0, 0, 0, 0}};
	// The copy keeps the other built-in tables and swaps only the variants. Both it and the
	// setting below must be in place before openIndex() creates the engine.
	Scumm::DetectionTables t = Scumm::builtinDetectionTables();
	t.md5Variants = variants;
	Scumm::setDetectionTables(&t);
	set("target_md5", "towns-indy3");
	OldIndex index = tables(3, 2, 2, 2, 2);
	// The same trailing XY block is fatal to monkey in the test before. Here it ends the scan, and
	// since it stands last, the counts and objects read ahead of it must remain.
	Scumm::ScummEngine *e = openIndex("indy3", "00.LFL", smallBlockV4Index(index) + smallBlock("XY", "abc"));
	ASSERT_NE(e, nullptr);
	ASSERT_EQ(dynamic_cast<Scumm::ScummEngine_v3old *>(e), nullptr);
	EXPECT_EQ(e->res.num[Scumm::rtScript], 2);
	expectObjects(e, index, true);
}

TEST_F(ScummOldIndex, CharsetFilesByVersion) {
	const std::string charset = "CHARSET-DATA-0123456789";
	OldIndex index = tables(3, 2, 2, 2, 2);

	// Version 3: charset 1 lives in file 98, unscrambled.
	_game->writeFile(charsetV3Name(1), charsetV3File(charset));
	EXPECT_EQ(charsetV3Name(1), "98.LFL");
	Scumm::ScummEngine *e = openIndex("indy3", "00.LFL", scramble(oldBundleV3Index(index), kOldDataKey));
	ASSERT_NE(e, nullptr);
	// A non-zero marker, so that the 0 expected after loadCharset(1) can only come from the load.
	e->_charsetData[3][4] = 9;
	e->loadCharset(1);
	EXPECT_EQ(e->_charsetData[3][4], 0);
	ASSERT_NE(e->getResourceAddress(Scumm::rtCharset, 1), nullptr);
	EXPECT_EQ(Scumm::ResourceManager::blockSize(e->getResourceAddress(Scumm::rtCharset, 1)), charset.size());
	EXPECT_EQ(0, memcmp(e->getResourceAddress(Scumm::rtCharset, 1), charset.data(), charset.size()));
	// File numbers count down from 99, so charset 0 is 99.LFL, which was not written. Number 0 is
	// accepted and fails on the missing file; 3 is refused as a number.
	EXPECT_DEATH(e->loadCharset(0), "loadCharset\\(0\\): Missing file charset: 99.LFL");
	EXPECT_DEATH(e->loadCharset(3), "Loading illegal charset 3");
	_game->writeFile(charsetV3Name(2), le16(500) + "short");
	EXPECT_DEATH(e->loadCharset(2), "97.LFL holds 5 bytes, its size says 500");

	// Version 4: file 902, the resource 11 bytes longer than the stored value.
	_game->writeFile(charsetV4Name(2), charsetV4File(charset));
	EXPECT_EQ(charsetV4Name(2), "902.LFL");
	e = openIndex("monkey", "000.LFL", smallBlockV4Index(index));
	ASSERT_NE(e, nullptr);
	e->loadCharset(2);
	EXPECT_EQ(Scumm::ResourceManager::blockSize(e->getResourceAddress(Scumm::rtCharset, 2)), charset.size());
	EXPECT_EQ(0, memcmp(e->getResourceAddress(Scumm::rtCharset, 2), charset.data(), charset.size()));
	EXPECT_DEATH(e->loadCharset(5), "Loading illegal charset 5");
	// Adding 11 to 0xFFFFFFF0 gives 0xFFFFFFFB, still far beyond the one byte that follows the
	// four-byte field, so the load must stop.
	_game->writeFile(charsetV4Name(4), le32(0xFFFFFFF0u) + "x");
	EXPECT_DEATH(e->loadCharset(4), "904.LFL holds 1 bytes");
}

} // End of namespace index_old_test
} // End of namespace ScummTest
