// The Beneath a Steel Sky compacts compiled into pellmar-zoth: the same objects as the
// fetched "sky.cpt", the version-288 patches, a fresh copy at every start, the demos'
// section lists, bad ids, no data, and the first room from them alone.
#include "older-build/sky-compacts.h"
#include "sky/compact.h"
#include "sky/engine_fixture.h"
#include "sky/logic.h"
#include "sky/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <unistd.h>

namespace sky_compacts_test {

using Sky::SkyCompact;

#define SKIP_WITHOUT_COMPILED_COMPACTS()                                                          \
	if (!OlderBuild::skyCompactImage())                                                          \
	GTEST_SKIP() << "built without the Beneath a Steel Sky data (tools/fetch-games.sh, then build)"

uint16 wordAt(const Sky::Compact *cpt, int byteOffset) {
	uint16 w;
	memcpy(&w, (const byte *)cpt + byteOffset, 2);
	return w;
}

class CompiledCompactsTest : public testing::Test {
protected:
	void SetUp() override { SkyCompact::useCompiledImage(OlderBuild::skyCompactImage(), OlderBuild::skyCompactImageSize()); }
	void TearDown() override { SkyCompact::useFile(); }
	// The store as a game of that version starts on it.
	SkyCompact *start(uint32 version) {
		_store.reset(new SkyCompact(version));
		return _store.get();
	}
	std::unique_ptr<SkyCompact> _store;
};

TEST_F(CompiledCompactsTest, TheSameObjectsAsTheFetchedFile) {
	SKIP_WITHOUT_COMPILED_COMPACTS();
	const std::string data = SkyTest::skyDataDir();
	if (data.empty())
		GTEST_SKIP() << "no fetched sky.cpt to compare with";
	SkyCompact *compiled = start(372);

	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	ASSERT_EQ(chdir(data.c_str()), 0);
	SkyCompact::useFile();
	std::unique_ptr<SkyCompact> file(new SkyCompact(372));
	ASSERT_EQ(chdir(cwd), 0);

	ASSERT_EQ(compiled->numDataLists(), file->numDataLists());
	const uint16 lengths[] = {1046, 272, 353, 412, 487, 608, 257};
	ASSERT_GE(compiled->numDataLists(), 7);
	for (uint16 list = 0; list < 7; list++)
		EXPECT_EQ(compiled->dataListLength(list), lengths[list]) << list;
	int objects = 0;
	// Sections 0 to 6: the ones the game's ids may name here.
	for (uint16 list = 0; list < 7; list++) {
		ASSERT_EQ(compiled->dataListLength(list), file->dataListLength(list));
		for (uint16 index = 0; index < compiled->dataListLength(list); index++) {
			const uint16 id = (uint16)(list << 12 | index);
			uint16 sizeA = 0, sizeB = 0, typeA = 0, typeB = 0;
			char nameA[256], nameB[256];
			const Sky::Compact *a = compiled->fetchCptInfo(id, &sizeA, &typeA, nameA);
			const Sky::Compact *b = file->fetchCptInfo(id, &sizeB, &typeB, nameB);
			ASSERT_EQ(a == nullptr, b == nullptr) << id;
			EXPECT_EQ(sizeA, sizeB) << id;
			EXPECT_EQ(typeA, typeB) << id;
			EXPECT_STREQ(nameA, nameB) << id;
			if (a) {
				objects++;
				EXPECT_EQ(memcmp(a, b, sizeA * 2), 0) << id;
			}
		}
	}
	EXPECT_GT(objects, 2000);
	uint32 sizeA = 0, sizeB = 0;
	byte *resetA = compiled->buildResetImage(372, &sizeA);
	byte *resetB = file->buildResetImage(372, &sizeB);
	ASSERT_EQ(sizeA, sizeB);
	EXPECT_EQ(memcmp(resetA, resetB, sizeA), 0);
	free(resetA);
	free(resetB);
}

TEST_F(CompiledCompactsTest, Version288GetsItsPatchesAndTheNextGameAFreshCopy) {
	SKIP_WITHOUT_COMPILED_COMPACTS();
	// The fields as the older 72-byte records number them, and their words here.
	const struct {
		uint16 id;
		int olderByte, word;
		uint16 value;
	} rows[] = {
		{0x0079, 64, 27, 0x50}, // section 0, 121
		{0x007A, 28, 12, 0x51}, // section 0, 122
		{0x3001, 38, 17, 0x3032},
		{0x3001, 64, 27, 0x3034},
		{0x300E, 22, 11, 0x312F},
	};
	SkyCompact *store = start(288);
	for (const auto &r : rows)
		EXPECT_EQ(wordAt(store->fetchCpt(r.id), 2 * r.word), r.value) << std::hex << r.id << " @" << std::dec << r.olderByte;
	// The game changes its objects in place.
	store->fetchCpt(0x3001)->xCoord = 4321;

	// A game started later in the run starts from the data, not from the last game's objects.
	bool unpatched = false;
	store = start(372);
	for (const auto &r : rows)
		unpatched |= wordAt(store->fetchCpt(r.id), 2 * r.word) != r.value;
	EXPECT_TRUE(unpatched) << "the other versions are not patched";
	EXPECT_NE(store->fetchCpt(0x3001)->xCoord, 4321);
}

TEST_F(CompiledCompactsTest, DemosFindTheLaterSectionsInSectionZero) {
	SKIP_WITHOUT_COMPILED_COMPACTS();
	SkyCompact *store = start(365);
	EXPECT_EQ(store->fetchCpt(0x4001), store->fetchCpt(0x0001));
	EXPECT_EQ(store->fetchCpt(0x2005), store->fetchCpt(0x0005));
	EXPECT_NE(store->fetchCpt(0x1001), store->fetchCpt(0x0001)) << "section 1 keeps its own list";
	store = start(372);
	EXPECT_NE(store->fetchCpt(0x4001), store->fetchCpt(0x0001));
}

TEST_F(CompiledCompactsTest, EmptyEntriesAndBadIds) {
	SKIP_WITHOUT_COMPILED_COMPACTS();
	SkyCompact *store = start(372);
	EXPECT_EQ(store->fetchCpt(0), nullptr) << "entry 0 of section 0 is empty";
	EXPECT_EQ(store->fetchCpt(0xFFFF), nullptr);
	EXPECT_DEATH(store->fetchCpt(0x1000 | 272), "_dataListLen");
	EXPECT_DEATH(store->fetchCpt(0x7000), "_numDataLists") << "no section past 6, though the file has more lists";
	// A demo's id past section 0's list is as bad.
	store = start(365);
	EXPECT_DEATH(store->fetchCpt(0x4000 | 1046), "_dataListLen");
}

TEST_F(CompiledCompactsTest, WithoutTheDataTheGameCannotStart) {
	SkyCompact::useCompiledImage(nullptr, 0);
	EXPECT_DEATH(start(372), "pellmar-zoth has no Beneath a Steel Sky data");
}

// The first room from the compiled-in compacts, in a folder without "sky.cpt".
class CompiledSkyEngineTest : public SkyTest::EngineFixture {
protected:
	void SetUp() override {
		SkyTest::EngineFixture::SetUp();
		SkyCompact::useCompiledImage(OlderBuild::skyCompactImage(), OlderBuild::skyCompactImageSize());
	}
	void TearDown() override {
		SkyTest::EngineFixture::TearDown();
		SkyCompact::useFile();
	}
	std::string linkDiskOnly() {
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
	engine->logic()->random().setSeed(1);
	engine->startGame();
	Sky::SkyCompact *cpt = engine->compact();
	std::set<uint16> fanFrames;
	for (int frame = 0; frame < 300; frame++) {
		engine->runFrame();
		fanFrames.insert(cpt->fetchCpt(4102)->frame);
		ASSERT_FALSE(Sky::SkyEngine::_systemVars.quitGame);
	}
	const uint32 *vars = Sky::Logic::_scriptVariables;
	EXPECT_EQ(vars[Sky::kVarMouseStatus], 6u) << "the player has control";
	EXPECT_EQ(vars[Sky::kVarScreen], 0u);
	EXPECT_GE(fanFrames.size(), 2u);
	std::set<byte> colours(_system.screen.begin(), _system.screen.begin() + 320 * 192);
	EXPECT_GT(colours.size(), 64u) << "the room shows";
}

} // namespace sky_compacts_test
