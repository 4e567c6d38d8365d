// The Beneath a Steel Sky compacts compiled into pellmar-zoth: the store's section lists,
// item slots and lookup, its 72-byte records and the one assembled at start, the version-288
// adjustment, the engine's fresh copies (the same objects as the fetched "sky.cpt"), the
// demos' section lists, bad ids, no data, and the first room from them alone.
#include "common/debug.h"
#include "older-build/sky-store.h"
#include "sky/compact.h"
#include "sky/engine_fixture.h"
#include "sky/logic.h"
#include "sky/screen.h"
#include "sky/sky.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <unistd.h>

namespace sky_compacts_test {

using Sky::SkyCompact;
using Sky::SkyEngine;

// Compares three views of the same game objects: the compiled store's records, the engine's copies
// built from them, and the copies built from a fetched "sky.cpt". SkyCompact::useSource() and
// useFile() choose where the next SkyCompact gets its objects, so a test must choose before
// constructing one, and TearDown goes back to the file. Static SkyEngine lookups read the store's
// records, while fetchCpt() on a SkyCompact gives the engine's copy, with different field offsets.
// Tests that need the objects skip when the store was built without them.
#define SKIP_WITHOUT_COMPILED_COMPACTS()                                                          \
	if (Sky::StoreData::objectCount == 0)                                                        \
	GTEST_SKIP() << "built without the Beneath a Steel Sky data (tools/fetch-games.sh, then build)"

// Copying the bytes avoids a misaligned or wrongly typed read, since the offset may fall anywhere
// in an untyped record.
uint16 wordAt(const void *object, int byteOffset) {
	uint16 w;
	memcpy(&w, (const byte *)object + byteOffset, 2);
	return w;
}

// References count from 1: value n stands for StoreData::objects[n - 1]. Callers therefore check
// for at least 1 before subtracting.
uint32 referenceAt(const void *record, int byteOffset) {
	uint32 r;
	memcpy(&r, (const byte *)record + byteOffset, 4);
	return r;
}

class CompiledCompactsTest : public testing::Test {
protected:
	void SetUp() override { SkyCompact::useSource(&OlderBuild::skyStore()); }
	void TearDown() override {
		// The engine's copy goes before the source is switched, and the switch itself is static,
		// so leaving it out would affect later tests.
		_store.reset();
		SkyCompact::useFile();
	}
	// The engine's copy as a game of that version starts on it.
	SkyCompact *start(uint32 version) {
		// A lone reset(new ...) would construct the new object while the old one still exists.
		// Emptying the pointer first means that two never overlap.
		_store.reset();
		_store.reset(new SkyCompact(version));
		return _store.get();
	}
	std::unique_ptr<SkyCompact> _store;
};

TEST_F(CompiledCompactsTest, SevenSectionListsInTheItemSlots) {
	SKIP_WITHOUT_COMPILED_COMPACTS();
	start(372);
	// Entries per section for version 372; they add up to the 2569 counted below.
	const uint16 sizes[] = {180, 272, 353, 412, 487, 608, 257};
	int entries = 0, empty = 0;
	std::set<const void *> objects;
	for (uint16 section = 0; section < 7; section++) {
		EXPECT_EQ(Sky::kSectionEntries[section], sizes[section]);
		ASSERT_NE(SkyEngine::fetchItem(119 + section), nullptr) << section;
		// An item is a list of four-byte entries, so section 0 has 4 * 180 = 720 bytes.
		EXPECT_EQ(SkyEngine::fetchItemSize(119 + section), 4u * sizes[section]) << section;
		for (uint16 index = 0; index < sizes[section]; index++) {
			// An id holds the section in its top four bits and the index in the low twelve:
			// section 3, index 1 is 0x3001.
			const void *object = SkyEngine::fetchCompactRecord((uint16)(section << 12 | index));
			entries++;
			empty += object == nullptr;
			if (object)
				objects.insert(object);
		}
	}
	EXPECT_EQ(entries, 2569);
	EXPECT_EQ(empty, 151);
	// 2569 entries less 151 empty ones leave 2418, so 22 of them repeat an object already in the
	// set.
	EXPECT_EQ(objects.size(), 2396u) << "a few objects have two indexes of their section";
	EXPECT_EQ(SkyEngine::fetchCompactRecord(0), nullptr) << "entry 0 of section 0 is empty";
	EXPECT_EQ(SkyEngine::fetchCompactRecord(0x15), SkyEngine::fetchCompactRecord(0x16)) << "a copied variable";
	// Slots 118 and 126 lie just outside the seven section slots, 119 to 125.
	EXPECT_EQ(SkyEngine::fetchItem(118), nullptr);
	EXPECT_EQ(SkyEngine::fetchItem(126), nullptr);

	// The lookup's debug line names the entries of section 0.
	const int level = gDebugLevel;
	// The old level is put back before the checks, so a failing check can't leave debug output
	// switched on.
	gDebugLevel = 8;
	testing::internal::CaptureStdout();
	SkyEngine::fetchCompactRecord(121);
	SkyEngine::fetchCompactRecord(0x3001);
	const std::string lines = testing::internal::GetCapturedStdout();
	gDebugLevel = level;
	EXPECT_NE(lines.find("Loading Compact 121 (full_screen) from section 0"), std::string::npos) << lines;
	EXPECT_NE(lines.find("Loading Compact 1 from section 3"), std::string::npos) << lines;
}

TEST_F(CompiledCompactsTest, RecordsOfSeventyTwoBytesAndTheOneAssembledAtStart) {
	SKIP_WITHOUT_COMPILED_COMPACTS();
	SkyCompact *engine = start(372);
	// The record of 0x3001 (55 words in the engine's form): its fields, and its extended part.
	const void *record = SkyEngine::fetchCompactRecord(0x3001);
	ASSERT_NE(record, nullptr);
	const Sky::Compact *copy = engine->fetchCpt(0x3001);
	// The store's byte offsets are not those of the engine's struct, so each field is compared by
	// value through its own layout.
	EXPECT_EQ(wordAt(record, 16), copy->xCoord);
	EXPECT_EQ(wordAt(record, 28), copy->mouseClick);
	EXPECT_EQ(wordAt(record, 38), copy->actionScript);
	EXPECT_EQ(wordAt(record, 64), copy->baseSub);
	// The reference takes the last four of the record's 72 bytes, 68 to 71.
	const uint32 ext = referenceAt(record, 68);
	ASSERT_GE(ext, 1u);
	EXPECT_EQ(Sky::StoreData::objects[ext - 1].kind, Sky::StoreData::kExtended);
	// Of the 55 words, 29 are not in the extended object, which leaves 26 words or 52 bytes.
	EXPECT_EQ(Sky::StoreData::objects[ext - 1].bytes, 2 * (55 - 29));
	// Section 1, 219: its get-to table (bytes 12 to 15) is the object of a variable of the
	// program, which an entry of section 0 past its 180 names as well.
	const void *exit = SkyEngine::fetchCompactRecord(0x10DB);
	const uint32 table = referenceAt(exit, 12);
	ASSERT_GE(table, 1u);
	EXPECT_EQ(Sky::StoreData::objects[table - 1].data, SkyEngine::fetchCompactRecord(0x10F3));
	// 0x027D is section 0, index 637: past the store's 180 entries but inside the engine's longer
	// list of 1046. The ids may differ, so the objects they lead to are compared.
	EXPECT_EQ(engine->fetchCpt(engine->fetchCpt(0x10DB)->getToTable), engine->fetchCpt(0x027D));
}

TEST_F(CompiledCompactsTest, TheSameObjectsAsTheFetchedFile) {
	SKIP_WITHOUT_COMPILED_COMPACTS();
	const std::string data = SkyTest::skyDataDir();
	if (data.empty())
		GTEST_SKIP() << "no fetched sky.cpt to compare with";
	// Built while the store is still the source; useFile() below changes it for the second object.
	SkyCompact *compiled = start(372);

	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	// The file is looked for in the current folder, so the constructor has to run there. The old
	// folder is restored straight afterwards.
	ASSERT_EQ(chdir(data.c_str()), 0);
	SkyCompact::useFile();
	std::unique_ptr<SkyCompact> file(new SkyCompact(372));
	ASSERT_EQ(chdir(cwd), 0);

	ASSERT_EQ(compiled->numDataLists(), 7) << "the lists past section 6 are not looked up by id";
	// Section 0 is longer here than in the store, 1046 entries against 180; the other six lengths
	// agree.
	const uint16 lengths[] = {1046, 272, 353, 412, 487, 608, 257};
	int objects = 0;
	for (uint16 list = 0; list < 7; list++) {
		ASSERT_EQ(compiled->dataListLength(list), lengths[list]) << list;
		ASSERT_EQ(compiled->dataListLength(list), file->dataListLength(list));
		for (uint16 index = 0; index < compiled->dataListLength(list); index++) {
			const uint16 id = (uint16)(list << 12 | index);
			uint16 sizeA = 0, sizeB = 0, typeA = 0, typeB = 0;
			char nameA[256], nameB[256];
			const Sky::Compact *a = compiled->fetchCptInfo(id, &sizeA, &typeA, nameA);
			const Sky::Compact *b = file->fetchCptInfo(id, &sizeB, &typeB, nameB);
			// An id must be empty in both or in neither; the sizes, types and names are compared
			// even for empty ones.
			ASSERT_EQ(a == nullptr, b == nullptr) << id;
			EXPECT_EQ(sizeA, sizeB) << id;
			EXPECT_EQ(typeA, typeB) << id;
			EXPECT_STREQ(nameA, nameB) << id;
			if (!a)
				continue;
			objects++;
			// The assembled record names its table by the table's own id.
			if (id == 0x10DB) {
				// Both table ids are resolved in the compiled copy, so two different numbers pass
				// if they lead to one object.
				EXPECT_EQ(compiled->fetchCpt(a->getToTable), compiled->fetchCpt(b->getToTable));
				// The comparison starts at xCoord and is six words shorter than the record, which
				// keeps the differing getToTable out of it.
				EXPECT_EQ(memcmp(&a->xCoord, &b->xCoord, (sizeA - 6) * 2), 0) << id;
				continue;
			}
			// Sizes count 16-bit words, so the byte count is twice that.
			EXPECT_EQ(memcmp(a, b, sizeA * 2), 0) << id;
		}
	}
	// Guards against a loop that passes only because nearly every entry was null on both sides.
	EXPECT_GT(objects, 2000);
	EXPECT_EQ(compiled->numSaveIds(), file->numSaveIds());
	EXPECT_EQ(memcmp(compiled->saveIds(), file->saveIds(), 2 * file->numSaveIds()), 0);
	uint32 sizeA = 0, sizeB = 0;
	byte *resetA = compiled->buildResetImage(372, &sizeA);
	byte *resetB = file->buildResetImage(372, &sizeB);
	// Must stop the test on a mismatch, because the memcmp below reads sizeA bytes from both
	// images.
	ASSERT_EQ(sizeA, sizeB);
	EXPECT_EQ(memcmp(resetA, resetB, sizeA), 0);
	// The caller owns each reset image and releases it with free().
	free(resetA);
	free(resetB);
}

TEST_F(CompiledCompactsTest, Version288AdjustsTheStoreAndTheNextGameGetsFreshCopies) {
	SKIP_WITHOUT_COMPILED_COMPACTS();
	uint32 blockBytes = 0;
	for (uint32 b = 0; b < Sky::StoreData::blockCount; b++)
		blockBytes += Sky::StoreData::blocks[b].bytes;
	EXPECT_EQ(Sky::StoreData::blockCount, 16u);
	EXPECT_EQ(blockBytes, 772u);
	// The fields as the store's records number them, and their words in the engine's copy.
	const struct {
		uint16 id;
		// One field has two positions. In 0x3001, store byte 64 is word 27 of the engine's copy,
		// which is byte 54. For the table 0x300E both agree: byte 22 is word 11.
		int storeByte, word;
		uint16 value;
	} rows[] = {
		{0x0079, 64, 27, 0x50}, // section 0, 121
		{0x007A, 28, 12, 0x51}, // section 0, 122
		{0x3001, 38, 17, 0x3032},
		{0x3001, 64, 27, 0x3034},
		{0x300E, 22, 11, 0x312F}, // a table
	};
	SkyCompact *engine = start(288);
	for (const auto &r : rows) {
		EXPECT_EQ(wordAt(SkyEngine::fetchCompactRecord(r.id), r.storeByte), r.value) << std::hex << r.id;
		EXPECT_EQ(wordAt(engine->fetchCpt(r.id), 2 * r.word), r.value) << std::hex << r.id;
	}
	// The game changes its own copy.
	engine->fetchCpt(0x3001)->xCoord = 4321;

	// A later game of another version starts from the released objects; the store itself
	// stays adjusted.
	engine = start(372);
	bool unpatched = false;
	for (const auto &r : rows) {
		// One differing row is enough, since a released value might happen to equal the adjusted
		// one.
		unpatched |= wordAt(engine->fetchCpt(r.id), 2 * r.word) != r.value;
		EXPECT_EQ(wordAt(SkyEngine::fetchCompactRecord(r.id), r.storeByte), r.value) << std::hex << r.id;
	}
	EXPECT_TRUE(unpatched) << "the other versions are not patched";
	EXPECT_NE(engine->fetchCpt(0x3001)->xCoord, 4321);
	engine = start(288);
	// The adjustment is applied again to the fresh copies, while the game's own change to xCoord
	// does not come back.
	EXPECT_EQ(engine->fetchCpt(0x3001)->actionScript, 0x3032);
	EXPECT_NE(engine->fetchCpt(0x3001)->xCoord, 4321);
}

TEST_F(CompiledCompactsTest, DemosFindTheLaterSectionsInSectionZero) {
	SKIP_WITHOUT_COMPILED_COMPACTS();
	SkyCompact *engine = start(365);
	// Slots 121 to 125 belong to sections 2 to 6. Slot 120, section 1, is checked apart because it
	// isn't redirected.
	for (uint32 slot = 121; slot <= 125; slot++)
		EXPECT_EQ(SkyEngine::fetchItem(slot), SkyEngine::fetchItem(119)) << slot;
	EXPECT_NE(SkyEngine::fetchItem(120), SkyEngine::fetchItem(119));
	EXPECT_EQ(SkyEngine::fetchCompactRecord(0x4001), SkyEngine::fetchCompactRecord(0x0001));
	EXPECT_EQ(engine->fetchCpt(0x4001), engine->fetchCpt(0x0001));
	EXPECT_EQ(engine->fetchCpt(0x2005), engine->fetchCpt(0x0005));
	EXPECT_NE(engine->fetchCpt(0x1001), engine->fetchCpt(0x0001)) << "section 1 keeps its own list";
	// Starting the full version must undo the demo's redirection, in the item slots as well as in
	// the engine's lists.
	engine = start(372);
	EXPECT_NE(engine->fetchCpt(0x4001), engine->fetchCpt(0x0001));
	EXPECT_NE(SkyEngine::fetchItem(123), SkyEngine::fetchItem(119));
}

TEST_F(CompiledCompactsTest, EmptyEntriesAndBadIds) {
	SKIP_WITHOUT_COMPILED_COMPACTS();
	SkyCompact *engine = start(372);
	EXPECT_EQ(engine->fetchCpt(0), nullptr) << "entry 0 of section 0 is empty";
	// Accepted as "no object", although its top bits would otherwise select section 15.
	EXPECT_EQ(engine->fetchCpt(0xFFFF), nullptr);
	// Section 1 has indexes 0 to 271, so 272 is the first bad one. The death checks run in a child
	// process, and this engine stays usable.
	EXPECT_DEATH(engine->fetchCpt(0x1000 | 272), "_dataListLen");
	EXPECT_DEATH(engine->fetchCpt(0x7000), "_numDataLists") << "no section past 6, though the file has more lists";
	// A demo's later sections end with section 0's list: their ids past it name nothing.
	engine = start(365);
	// Index 180 is just past section 0's last entry, 179, yet gives null. The fatal limit is still
	// section 4's full length, 487.
	EXPECT_EQ(engine->fetchCpt(0x4000 | 180), nullptr);
	EXPECT_DEATH(engine->fetchCpt(0x4000 | 487), "_dataListLen");
}

// A source without objects: what the store answers when the program was built without them.
class EmptySource : public Sky::CompactSource {
public:
	// The returned text is the reason with which start() dies in the test below.
	const char *prepare(uint32) override { return "pellmar-zoth has no Beneath a Steel Sky data: it was built without \"sky.cpt\""; }
	uint16 numLists() const override { return 0; }
	uint16 listLength(uint16) const override { return 0; }
	const void *object(uint16, std::vector<uint16> &, uint16 &) override { return nullptr; }
	const char *name(uint16) const override { return ""; }
	const std::vector<uint16> &saveIds() const override { return _none; }
	const byte *resetData(uint32 *size) const override {
		*size = 0;
		return nullptr;
	}
	// saveIds() returns a reference, so the empty list has to outlive the call.
	std::vector<uint16> _none;
};

TEST_F(CompiledCompactsTest, WithoutTheDataTheGameCannotStart) {
	EmptySource empty;
	// The source is a local object; no SkyCompact is kept on it here, as start() runs only in the
	// child process, and TearDown selects the file again.
	SkyCompact::useSource(&empty);
	EXPECT_DEATH(start(372), "pellmar-zoth has no Beneath a Steel Sky data");
	if (Sky::StoreData::objectCount == 0) {
		EXPECT_STREQ(Sky::StoreData::missingReason, empty.prepare(0));
	}
}

// The first room from the compiled-in compacts, in a folder without "sky.cpt".
class CompiledSkyEngineTest : public SkyTest::EngineFixture {
protected:
	void SetUp() override {
		SkyTest::EngineFixture::SetUp();
		SkyCompact::useSource(&OlderBuild::skyStore());
	}
	void TearDown() override {
		SkyTest::EngineFixture::TearDown();
		SkyCompact::useFile();
	}
	std::string linkDiskOnly() {
		// Held in a member so that the folder and its links last as long as the engine that uses
		// them.
		_linked.reset(new TestSupport::TempDir());
		for (const char *name : {"sky.dnr", "sky.dsk"})
			EXPECT_EQ(symlink((_data + name).c_str(), _linked->file(name).c_str()), 0);
		return _linked->path() + "/";
	}
};

TEST_F(CompiledSkyEngineTest, TheFirstRoomRunsFromTheCompiledCompacts) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	SKIP_WITHOUT_COMPILED_COMPACTS();
	Sky::SkyEngine *engine = start(linkDiskOnly());
	// A fixed seed makes the 300 frames repeatable.
	engine->logic()->random().setSeed(1);
	engine->startGame();
	Sky::SkyCompact *cpt = engine->compact();
	std::set<uint16> fanFrames;
	for (int frame = 0; frame < 300; frame++) {
		engine->runFrame();
		// 4102 is 0x1006: section 1, index 6. Two different frame numbers are enough to show that
		// it is being animated.
		fanFrames.insert(cpt->fetchCpt(4102)->frame);
		ASSERT_FALSE(Sky::SkyEngine::_systemVars.quitGame);
	}
	const uint32 *vars = Sky::Logic::_scriptVariables;
	EXPECT_EQ(vars[Sky::kVarMouseStatus], 6u) << "the player has control";
	EXPECT_EQ(vars[Sky::kVarScreen], 0u);
	EXPECT_GE(fanFrames.size(), 2u);
	// Counts the distinct colour indexes in the top 192 rows of 320 pixels; a blank picture would
	// give just one.
	std::set<byte> colours(_system.screen.begin(), _system.screen.begin() + 320 * 192);
	EXPECT_GT(colours.size(), 64u) << "the room shows";
}

} // namespace sky_compacts_test
