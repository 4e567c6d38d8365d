// Save games: file names, the panels' list of saves, the state written and read back, old
// versions, and damaged or foreign files refused before anything changes.
#include "actor_fixture.h"

#include "common/savefile.h"
#include "saga/interface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

using namespace SagaTest;

namespace saveload_test {

uint32_t le32(const std::string &s, size_t at) {
	return (uint8_t)s[at] | ((uint8_t)s[at + 1] << 8) | ((uint8_t)s[at + 2] << 16) | ((uint32_t)(uint8_t)s[at + 3] << 24);
}

void putLe32(std::string &s, size_t at, uint32_t v) {
	for (int i = 0; i < 4; i++)
		s[at + i] = (char)((v >> (8 * i)) & 0xFF);
}

class SagaSaveTest : public SagaActorSceneTest {
protected:
	void SetUp() override {
		enter(ActorScene());
		harness->steps(1);
	}
	std::string path(const std::string &name) { return folder->dir.path() + "/" + name; }
	// The save's bytes as the manager gives them back (unpacked).
	std::string read(const std::string &name) {
		Common::InSaveFile *in = vm()->getSaveFileManager()->openForLoading(name.c_str());
		std::string bytes;
		if (!in)
			return bytes;
		char chunk[4096];
		uint32 n;
		while ((n = in->read(chunk, sizeof(chunk))) > 0)
			bytes.append(chunk, n);
		delete in;
		return bytes;
	}
	// A plain file in the save folder (the manager reads plain files too).
	void write(const std::string &name, const std::string &bytes) {
		std::ofstream(path(name), std::ios::binary) << bytes;
	}
	std::string slot(int n) { return vm()->calcSaveFileName((uint)n).c_str(); }
	// The state the tests change between saving and loading.
	struct State {
		int scene;
		std::vector<uint16> inventory;
		std::string common;
		Saga::Location rif;
		int ropeScene;
		bool operator==(const State &o) const {
			return scene == o.scene && inventory == o.inventory && common == o.common && rif == o.rif &&
			       ropeScene == o.ropeScene;
		}
	};
	State state() {
		State s;
		s.scene = vm()->_scene->currentSceneNumber();
		for (int i = 0; i < vm()->_interface->inventoryCount(); i++)
			s.inventory.push_back(vm()->_interface->inventoryItem(i));
		s.common.assign((const char *)script()->commonBuffer(), Saga::kScriptCommonBufferSize);
		s.rif = rif()->_location;
		s.ropeScene = actor()->getObj(0x4000)->_sceneNumber;
		return s;
	}
	void change(int scene, uint16 item, byte common, int x) {
		if (vm()->_scene->currentSceneNumber() != scene)
			vm()->_scene->changeScene((int16)scene, 0, Saga::kSceneCut);
		vm()->_interface->inventoryClear();
		vm()->_interface->inventoryAdd(item);
		vm()->_interface->inventoryAdd(0x4001);
		script()->commonBuffer()[10] = common;
		rif()->_location = at(x, 100);
		actor()->getObj(0x4000)->_sceneNumber = scene == 2 ? -1 : 7;
	}
};

TEST_F(SagaSaveTest, NamesAndTheListOfSaves) {
	const std::string target = vm()->getTargetName().c_str();
	EXPECT_EQ(target + ".s07", slot(7));
	EXPECT_EQ(target + ".s95", slot(95));
	for (int n : { 0, 4, 9 })
		ASSERT_TRUE(vm()->save(slot(n).c_str(), ("save " + std::to_string(n)).c_str()));
	write(slot(5), "NOT A SAVE GAME AT ALL, BUT NAMED LIKE ONE.");
	std::string err;
	{
		testing::internal::CaptureStderr();
		vm()->fillSaveList();
		err = testing::internal::GetCapturedStderr();
	}
	EXPECT_NE(std::string::npos, err.find("is not a save game")) << "the foreign file is left out";
	EXPECT_EQ(3u, vm()->saveFilesCount());
	EXPECT_EQ(96u, vm()->saveFilesMaxCount());
	EXPECT_STREQ("[New Save Game]", vm()->getSaveFileName(0));
	EXPECT_STREQ("save 9", vm()->getSaveFileName(1));
	EXPECT_STREQ("save 4", vm()->getSaveFileName(2));
	EXPECT_STREQ("save 0", vm()->getSaveFileName(3));
	EXPECT_EQ(1u, vm()->getNewSaveSlotNumber());
	uint line = 0;
	ASSERT_TRUE(vm()->findSaveSlot("save 4", line));
	EXPECT_EQ(2u, line);
	EXPECT_FALSE(vm()->findSaveSlot("save 5", line));
	EXPECT_EXIT(vm()->getSaveFileName(96), ::testing::ExitedWithCode(1), "getSaveFileName wrong idx");

	// A name of 28 characters or more: 28 in the file, no terminator, 28 shown.
	const std::string longName(40, 'n');
	ASSERT_TRUE(vm()->save(slot(1).c_str(), longName.c_str()));
	const std::string bytes = read(slot(1));
	EXPECT_EQ(std::string(28, 'n'), bytes.substr(12, 28));
	vm()->fillSaveList();
	EXPECT_EQ(std::string(28, 'n'), vm()->getSaveFileName(3)) << "slots 9, 4, 1, 0";
}

TEST_F(SagaSaveTest, TheFileSectionByHeaderAndSize) {
	ASSERT_TRUE(vm()->save(slot(3).c_str(), "layout"));
	const std::string bytes = read(slot(3));
	EXPECT_EQ("SAGA", bytes.substr(0, 4));
	EXPECT_EQ(0u, le32(bytes, 4));
	EXPECT_EQ(5u, le32(bytes, 8));
	EXPECT_EQ(std::string("layout\0\0", 8), bytes.substr(12, 8));
	EXPECT_EQ(2u, le32(bytes, 40 + 80 + 4)) << "the scene number after the title";
	// Header, title, two scenes, the inventory, the protagonist state, the actors (no
	// paths kept: capacities 0), the objects, the script variables and the map marker.
	size_t actors = 0;
	for (int i = 0; i < actor()->actorsCount(); i++) {
		const Saga::ActorData *a = actor()->actorAt(i);
		actors += 38 + 2 + 16 + 2 + 4 + 3 + 6 + 3 + 4 + 4 + a->_tileDirections.size() + 4 +
		          4 * a->_walkStepsPoints.size() + 8 + 24 + 4;
	}
	const size_t expected = 40 + 80 + 8 + 2 + 2 * vm()->_interface->inventoryCount() + 2 + actors +
	                        38 * actor()->objsCount() + 2 + Saga::kScriptCommonBufferSize + 4;
	EXPECT_EQ(expected, bytes.size());
}

TEST_F(SagaSaveTest, LoadingPutsTheGameExactlyBack) {
	change(2, 0x4000, 33, 120);
	ASSERT_TRUE(vm()->save(slot(2).c_str(), "here"));
	const State saved = state();
	change(3, 0x4001, 44, 200);
	ASSERT_FALSE(state() == saved);
	ASSERT_TRUE(vm()->load(slot(2).c_str()));
	EXPECT_TRUE(state() == saved);
	EXPECT_EQ(2, vm()->_scene->currentSceneNumber());
	EXPECT_EQ(5u, vm()->saveHeaderVersion());
}

// A walk asked for where the actor already stands ends with no steps and the step index
// past them; the save of such a game loads back.
TEST_F(SagaSaveTest, AWalkToWhereTheActorStandsLoadsBack) {
	EXPECT_FALSE(actor()->startWalk(1, rif()->_location));
	ASSERT_TRUE(vm()->save(slot(1).c_str(), "still"));
	const State saved = state();
	change(3, 0x4001, 44, 200);
	ASSERT_TRUE(vm()->load(slot(1).c_str()));
	EXPECT_TRUE(state() == saved);
}

// Older versions: the v5 file with its title cut and, per actor, the fields the version
// lacks (fall: 6 bytes after the cycle fields, dragon: 3 bytes after those).
std::string olderVersion(const std::string &v5, int version, Saga::Actor *actor, int inventory) {
	std::string out = v5.substr(0, 40);
	putLe32(out, 8, (uint32_t)version);
	if (version >= 5)
		out += v5.substr(40, 80);
	size_t at = 40 + 80;
	const size_t head = 8 + 2 + 2 * inventory + 2;
	out += v5.substr(at, head);
	at += head;
	for (int i = 0; i < actor->actorsCount(); i++) {
		const size_t fixed = 38 + 2 + 16 + 2 + 4 + 3;
		out += v5.substr(at, fixed);
		at += fixed;
		if (version > 1)
			out += v5.substr(at, 6);
		at += 6;
		if (version > 2)
			out += v5.substr(at, 3);
		at += 3;
		out += v5.substr(at, 4);
		at += 4;
		const uint32_t dirs = le32(v5, at);
		out += v5.substr(at, 4 + dirs);
		at += 4 + dirs;
		const uint32_t steps = le32(v5, at);
		out += v5.substr(at, 4 + 4 * steps + 8 + 24 + 4);
		at += 4 + 4 * steps + 8 + 24 + 4;
	}
	out += v5.substr(at);
	return out;
}

TEST_F(SagaSaveTest, VersionsOneToFiveAndTheOtherByteOrder) {
	change(2, 0x4000, 33, 120);
	rif()->_fallVelocity = 9;
	rif()->_dragonMoveType = 2;
	ASSERT_TRUE(vm()->save(slot(2).c_str(), "v5"));
	const std::string v5 = read(slot(2));
	const State saved = state();
	struct Case {
		int version;
		int fall, dragon;
		bool warns;
	} cases[] = { { 1, 0, 0, true }, { 2, 9, 0, true }, { 3, 9, 2, true }, { 4, 9, 2, false }, { 5, 9, 2, false } };
	for (const Case &c : cases) {
		write(slot(20), olderVersion(v5, c.version, actor(), 2));
		change(3, 0x4001, 44, 200);
		testing::internal::CaptureStderr();
		ASSERT_TRUE(vm()->load(slot(20).c_str())) << c.version;
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_EQ(c.warns, err.find("not endian-safe") != std::string::npos) << c.version;
		EXPECT_TRUE(state() == saved) << c.version;
		EXPECT_EQ(c.fall, rif()->_fallVelocity) << c.version;
		EXPECT_EQ(c.dragon, rif()->_dragonMoveType) << c.version;
		EXPECT_EQ((uint32)c.version, vm()->saveHeaderVersion());
	}
	// A header written in the other byte order: its version reads 0x05000000.
	std::string swapped = v5;
	putLe32(swapped, 8, 0x05000000);
	write(slot(21), swapped);
	change(3, 0x4001, 44, 200);
	ASSERT_TRUE(vm()->load(slot(21).c_str()));
	EXPECT_TRUE(state() == saved);
}

TEST_F(SagaSaveTest, BadFilesChangeNothing) {
	change(2, 0x4000, 33, 120);
	ASSERT_TRUE(vm()->save(slot(2).c_str(), "good"));
	const std::string good = read(slot(2));
	std::string wrongType = good, future = good, noScene = good, badWalk = good, badIndex = good;
	wrongType[0] = 'X';
	putLe32(future, 8, 6);
	putLe32(noScene, 40 + 80 + 4, 999);
	// Rif's walk step count past his (empty) step table.
	const size_t rifWalk = 40 + 80 + 8 + 2 + 4 + 2 + 38 + 2 + 16 + 2 + 4 + 3 + 6 + 3 + 4;
	const uint32_t dirs = le32(good, rifWalk);
	const uint32_t steps = le32(good, rifWalk + 4 + dirs);
	putLe32(badWalk, rifWalk + 4 + dirs + 4 + 4 * steps, steps + 1);
	putLe32(badIndex, rifWalk + 4 + dirs + 4 + 4 * steps + 4, 0xFFFFFFFF);
	struct Case {
		const char *what;
		std::string bytes;
	} cases[] = {
		{ "empty", "" },
		{ "the header cut", good.substr(0, 30) },
		{ "the actors cut", good.substr(0, 400) },
		{ "the variables cut", good.substr(0, good.size() - 100) },
		{ "the marker cut", good.substr(0, good.size() - 1) },
		{ "not SAGA", wrongType },
		{ "a later version", future },
		{ "a scene the game lacks", noScene },
		{ "a walk past its steps", badWalk },
		{ "a step index below 0", badIndex },
		{ "random bytes", std::string(3000, '\x5A') },
	};
	change(3, 0x4001, 44, 200);
	const State before = state();
	for (const Case &c : cases) {
		write(slot(30), c.bytes);
		testing::internal::CaptureStderr();
		EXPECT_FALSE(vm()->load(slot(30).c_str())) << c.what;
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_NE(std::string::npos, err.find("is not loaded")) << c.what;
		EXPECT_TRUE(state() == before) << c.what;
	}
	EXPECT_FALSE(vm()->load(slot(31).c_str())) << "no such file";
	EXPECT_TRUE(state() == before);
	// A save that cannot be created is reported, the old one kept.
	testing::internal::CaptureStderr();
	EXPECT_FALSE(vm()->save("no/such/folder.s01", "x"));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("cannot be created"));
}

// A byte changed in a field the running game takes as a number of one of its things: the save
// is refused with the field named, and the game goes on as it was.
TEST_F(SagaSaveTest, ABytePastWhatTheGameHasIsRefused) {
	change(2, 0x4000, 33, 120);
	ASSERT_TRUE(vm()->save(slot(2).c_str(), "good"));
	const std::string good = read(slot(2));
	// The inventory's first item, and Rif's record (actor 0) after the two items and the state.
	const size_t inventory = 40 + 80 + 8 + 2, rif0 = inventory + 4 + 2;
	const size_t objects = good.size() - 4 - Saga::kScriptCommonBufferSize - 2 - 38 * actor()->objsCount();
	struct Case {
		const char *what;
		size_t at;
		uint32_t value;
		const char *reason;
	} cases[] = {
		{ "Rif facing the ninth direction", rif0 + 44, 9, "actor 0 faces none of the 8 directions" },
		{ "Rif's name past the names", rif0 + 2, 0x7FFF, "actor 0 has a name the game does not have" },
		{ "Rif's sprites past the resources", rif0 + 10, 0x00FF0000, "actor 0 has sprites the game does not have" },
		{ "an object's name past the names", objects + 2, 0x7FFF, "object 0 has a name the game does not have" },
		{ "an inventory item that is no object", inventory, 0x2005, "the inventory holds something" },
	};
	change(3, 0x4001, 44, 200);
	const State before = state();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		std::string bad = good;
		if (c.at == inventory) {
			bad[c.at] = (char)(c.value & 0xFF);
			bad[c.at + 1] = (char)(c.value >> 8);
		} else {
			putLe32(bad, c.at, c.value);
		}
		write(slot(30), bad);
		testing::internal::CaptureStderr();
		EXPECT_FALSE(vm()->load(slot(30).c_str()));
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_NE(std::string::npos, err.find(c.reason)) << err;
		EXPECT_TRUE(state() == before);
	}
	// Sprites the game does not have are what the running game stops on, at the next scene.
	EXPECT_DEATH(
	    {
		    rif()->_spriteListResourceId = 0x00FF0000;
		    vm()->_scene->changeScene(2, 0, Saga::kSceneCut);
		    harness->steps(5);
	    },
	    "wrong resourceId");
	// The game goes on, and the good save still loads.
	harness->steps(5);
	EXPECT_TRUE(state() == before);
	ASSERT_TRUE(vm()->load(slot(2).c_str()));
	EXPECT_EQ(2, vm()->_scene->currentSceneNumber());
}

} // End of namespace saveload_test
