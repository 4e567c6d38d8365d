// Resources from the clusters: the index files, counting, the cache and its limit, the CD
// prompt, and damaged index files and clusters.
#include "sword2/memory.h"
#include "sword2/resman.h"

#include "sword2_fixture.h"

#include <functional>
#include <fstream>

namespace Sword2Test {
namespace {

using namespace Sword2Data;

// Writes small games to disk, sometimes damages their files, and checks how the resource manager
// loads, counts, caches and drops resources. The tests open and close resources by number through
// res and read the effect in the manager's own records, which hold the data pointer, the count and
// the cache links. Files are changed either before init, to test the checks made at startup, or
// after start, to show whether a later call still needs them.
Bytes readBytes(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	// A file that cannot be opened reads as empty, because the iterator meets its end at once.
	return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The members are public because the damage functions reach them through a plain reference to this
// class, which protected access would not allow from a test body.
class Sword2ResmanTest : public Sword2Fixture {
public:
	Sword2::ResourceManager *res() { return _engine->_resman; }
	// This is a reference to the live record, so a test can keep its address and watch the count,
	// pointer and links change.
	const Sword2::Resource &record(uint32 n) { return res()->resList()[n]; }
	std::string path(const std::string &name) { return dir() + "/" + name; }
	// A cluster of the small game, for damaging.
	Bytes cluster() { return readBytes(path("players.clu")); }
};

// The damage function runs after the game is written and before the engine reads it. The message
// is a regular expression looked for in the output of the dying process.
struct DamageCase {
	const char *what;
	std::function<void(Sword2ResmanTest &)> damage;
	const char *message;
};

TEST_F(Sword2ResmanTest, DamagedIndexFilesAndClustersAreRefusedByName) {
	const std::vector<DamageCase> cases = {
	    {"no resource.inf", [](Sword2ResmanTest &t) { remove(t.path("resource.inf").c_str()); }, "Cannot open resource.inf"},
	    {"no resource.tab", [](Sword2ResmanTest &t) { remove(t.path("resource.tab").c_str()); }, "Cannot open resource.tab"},
	    {"no cd.inf", [](Sword2ResmanTest &t) { remove(t.path("cd.inf").c_str()); }, "Cannot open cd.inf"},
	    {"short cd.inf", [](Sword2ResmanTest &t) { writeFile(t.path("cd.inf"), std::string("players.clu")); },
	     "Cannot read cd.inf"},
	    {"cluster not in cd.inf",
	     [](Sword2ResmanTest &t) {
		     // This row is complete, unlike the 11 bytes of the case before, so reading succeeds
		     // and the search for players.clu is what fails.
		     Bytes row(21, 0);
		     memcpy(&row[0], "other.clu", 9);
		     writeFile(t.path("cd.inf"), row);
	     },
	     "players.clu is not in cd.inf"},
	    {"long cluster name",
	     [](Sword2ResmanTest &t) { writeFile(t.path("resource.inf"), std::string("abcdefghijklmnopqrst\r\n")); },
	     "at most 19 fit"},
	    {"21 clusters",
	     [](Sword2ResmanTest &t) {
		     // The names c0.clu to c20.clu are short enough to fit, so only their number, one
		     // above 20, is wrong.
		     std::string inf;
		     for (int i = 0; i < 21; i++)
			     inf += "c" + std::to_string(i) + ".clu\r\n";
		     writeFile(t.path("resource.inf"), inf);
	     },
	     "more than 20 cluster files"},
	    {"cluster number past the clusters",
	     [](Sword2ResmanTest &t) {
		     Bytes tab = readBytes(t.path("resource.tab"));
		     // Resource 1 has the second four-byte record of resource.tab: its cluster number
		     // starts at byte 4 and its entry number at byte 6.
		     tab[4] = 7;
		     writeFile(t.path("resource.tab"), tab);
	     },
	     "puts resource 1 into cluster 7"},
	    {"index offset past the file",
	     [](Sword2ResmanTest &t) {
		     Bytes c = t.cluster();
		     // The first four bytes of a cluster give the offset of its index table; 0xFFFFFFF0 is
		     // 4294967280.
		     set32(c, 0, 0xFFFFFFF0);
		     writeFile(t.path("players.clu"), c);
	     },
	     "index table offset 4294967280 lies outside the file"},
	    {"index of no whole entries",
	     [](Sword2ResmanTest &t) {
		     Bytes c = t.cluster();
		     // The index runs to the end of the file, so one extra byte leaves a remainder when
		     // its size is divided by 8.
		     c.push_back(0);
		     writeFile(t.path("players.clu"), c);
	     },
	     "no whole number of 8-byte entries"},
	    {"entry past the index",
	     [](Sword2ResmanTest &t) {
		     Bytes tab = readBytes(t.path("resource.tab"));
		     tab[6] = 0xFF;
		     writeFile(t.path("resource.tab"), tab);
	     },
	     "Resource 1 is entry 255 of players.clu, whose index has"},
	    {"entry past the file",
	     [](Sword2ResmanTest &t) {
		     Bytes c = t.cluster();
		     const uint32 table = get32(c, 0);
		     // The length of the first entry is four bytes into the index, after its offset.
		     set32(c, table + 4, 0x7FFFFFFF);
		     writeFile(t.path("players.clu"), c);
	     },
	     "lies past the end of the file"},
	    {"entry shorter than its header",
	     [](Sword2ResmanTest &t) {
		     Bytes c = t.cluster();
		     const uint32 table = get32(c, 0);
		     // One byte less than the 44 of a resource header.
		     set32(c, table + 4, 43);
		     writeFile(t.path("players.clu"), c);
	     },
	     "has 43 bytes, less than its header"},
	    {"cluster on the hard disk missing", [](Sword2ResmanTest &t) { remove(t.path("players.clu").c_str()); },
	     "Could not find 'players.clu'"},
	};
	for (const DamageCase &c : cases) {
		SCOPED_TRACE(c.what);
		// Each case gets freshly written files, so damage from the one before does not carry over.
		make(smallGame());
		c.damage(*this);
		// The fatal error ends a child process; the engine here is never initialised and is
		// dropped before the next case.
		EXPECT_DEATH(_engine->init(*_detector), c.message);
		_engine.reset();
	}
}

TEST_F(Sword2ResmanTest, OpensAreCountedAndReleasedOnesCachedNewestFirst) {
	start(smallGame());
	res()->openResource(200);
	const Sword2::Resource *r200 = &record(200);
	ASSERT_NE(r200->ptr, nullptr);
	res()->openResource(200);
	res()->closeResource(200);
	// Two opens and one close leave a count of 1, and a resource still in use is not in the cache
	// list.
	EXPECT_EQ(r200->refCount, 1);
	EXPECT_NE(res()->cacheNewest(), r200);
	res()->closeResource(200);
	EXPECT_EQ(r200->refCount, 0);
	EXPECT_EQ(res()->cacheNewest(), r200);
	res()->openResource(201);
	res()->closeResource(201);
	EXPECT_EQ(res()->cacheNewest(), &record(201));
	// The next link leads from a newer released resource to an older one.
	EXPECT_EQ(record(201).next, r200);
	// Opened again, it leaves the cache without the file being read.
	remove(path("players.clu").c_str());
	byte *again = res()->openResource(200);
	EXPECT_EQ(again, r200->ptr);
	EXPECT_EQ(res()->cacheNewest(), &record(201));
	EXPECT_NE(record(201).next, r200);
	// Leaving the cache list clears both links, so the record no longer points at its old
	// neighbours.
	EXPECT_EQ(r200->next, nullptr);
	EXPECT_EQ(r200->prev, nullptr);
	// Closing a resource that is not loaded does nothing.
	res()->closeResource(204);
}

TEST_F(Sword2ResmanTest, TheCacheDropsTheOldestReleasedOnesPast8MiB) {
	Game g = smallGame();
	const uint32 big = 3 * 1024 * 1024;
	for (uint32 n = 300; n < 304; n++)
		g.add(n, kAnimation, "big", Bytes(big, (uint8_t)n));
	start(g);
	// Starting the game already loads some resources, so the sums below are measured from here.
	const uint32 base = res()->memoryInUse();
	for (uint32 n = 300; n < 302; n++) {
		res()->openResource(n);
		res()->closeResource(n);
	}
	// Two released resources of 3 MiB and their 44-byte headers stay below the limit, so both are
	// kept.
	EXPECT_EQ(res()->memoryInUse(), base + 2 * (big + 44));
	// The third pushes past 8 MiB: the oldest goes, the one just loaded stays.
	res()->openResource(302);
	EXPECT_EQ(record(300).ptr, nullptr);
	EXPECT_NE(record(301).ptr, nullptr);
	EXPECT_NE(record(302).ptr, nullptr);
	EXPECT_LE(res()->memoryInUse(), (uint32)Sword2::ResourceManager::kCacheLimit);
	// With only open resources left the total may stay above, with a warning per load.
	res()->openResource(301);
	// 301 and 302 are both open now, so loading 303 brings the three to over 9 MiB with none of
	// them free to go.
	testing::internal::CaptureStderr();
	res()->openResource(303);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("cache list is empty"), std::string::npos) << err;
	EXPECT_GT(res()->memoryInUse(), (uint32)Sword2::ResourceManager::kCacheLimit);
	EXPECT_NE(record(303).ptr, nullptr);
}

TEST_F(Sword2ResmanTest, TheCurrentCdFollowsClustersOfCd1Or2Only) {
	Game g = smallGame();
	const int cd2 = g.addCluster("cd2.clu", 2);
	const int hd1 = g.addCluster("hd1.clu", 9);
	g.add(400, kText, "on cd 2", textPayload({{0, "x"}}), cd2);
	g.add(401, kText, "on the disk", textPayload({{0, "x"}}), hd1);
	start(g);
	EXPECT_EQ(res()->currentCD(), 1u);
	res()->openResource(400);
	EXPECT_EQ(res()->currentCD(), 2u);
	// The cluster given CD 9 is loaded without a change of disc, so the current CD remains 2.
	res()->openResource(401);
	EXPECT_EQ(res()->currentCD(), 2u);
}

TEST_F(Sword2ResmanTest, FetchLenReadsTheIndexButNotTheResource) {
	Game g = smallGame();
	// A cluster of its own, whose index nothing has read before fetchLen asks for it.
	const int other = g.addCluster("other.clu", 1);
	g.add(410, kText, "elsewhere", textPayload({{0, "hello"}}), other);
	start(g);
	testing::internal::CaptureStderr();
	const uint32 len = res()->fetchLen(410);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("fetchLen: Resource 410 is not loaded"), std::string::npos);
	// Header 44, line count 4, one offset 4, line number 2, and "hello" with its NUL 6, which
	// makes 60.
	EXPECT_EQ(len, 44u + 4 + 4 + 2 + 6);
	EXPECT_EQ(record(410).ptr, nullptr);
	EXPECT_EQ(res()->clusters()[other].entryCount, 1);
	// The index stays; the file is not needed for it again.
	remove(path("other.clu").c_str());
	testing::internal::CaptureStderr();
	EXPECT_EQ(res()->fetchLen(410), len);
	testing::internal::GetCapturedStderr();
}

TEST_F(Sword2ResmanTest, DiscardingKeepsTheGlobalsAndThePlayer) {
	start(smallGame());
	res()->openResource(200);
	res()->closeResource(200);
	res()->discardAllButPersistent(false);
	EXPECT_EQ(record(200).ptr, nullptr);
	EXPECT_NE(record(1).ptr, nullptr);
	EXPECT_NE(record(8).ptr, nullptr);
	// The globals survive with their count unchanged, so whoever opened them can still close them.
	EXPECT_EQ(record(1).refCount, 1);
	// An open resource discarded by number goes whatever its count.
	res()->openResource(201);
	res()->discardResource(201);
	EXPECT_EQ(record(201).ptr, nullptr);
	EXPECT_EQ(record(201).refCount, 0);
	// discardObjects leaves other types alone.
	res()->openResource(kFirstRunList);
	res()->closeResource(kFirstRunList);
	// Both resources are released in the same way, so only their type can decide which one is
	// dropped.
	res()->openResource(202);
	res()->closeResource(202);
	res()->discardObjects(false);
	EXPECT_EQ(record(202).ptr, nullptr);
	EXPECT_NE(record(kFirstRunList).ptr, nullptr);
}

TEST_F(Sword2ResmanTest, AMissingCdClusterPromptsUntilItIsThere) {
	Game g = smallGame();
	const int cd2 = g.addCluster("cd2.clu", 2);
	g.add(400, kText, "on cd 2", textPayload({{0, "x"}}), cd2);
	start(g);
	const std::string saved = path("cd2.clu") + ".away";
	// Moved away after the start, so that the first open of resource 400 is what misses the
	// cluster.
	rename(path("cd2.clu").c_str(), saved.c_str());
	int ticks = 0;
	_system.afterTick = [&]() {
		// A second into the prompt the disc goes in and the player clicks.
		if (++ticks == 100) {
			// The file must be back before the click, since the click makes the prompt look for it
			// again.
			rename(saved.c_str(), path("cd2.clu").c_str());
			_system.pushMouse(OSystem::kEventLButtonDown, 0, 0);
		}
	};
	byte *p = res()->openResource(400);
	// The callback refers to local variables of this test, so it must not outlive them.
	_system.afterTick = nullptr;
	EXPECT_NE(p, nullptr);
	EXPECT_GE(ticks, 100);
	EXPECT_EQ(res()->currentCD(), 2u);
}

TEST_F(Sword2ResmanTest, AQuitDuringTheCdPromptEndsIt) {
	Game g = smallGame();
	const int cd2 = g.addCluster("cd2.clu", 2);
	g.add(400, kText, "on cd 2", textPayload({{0, "x"}}), cd2);
	start(g);
	remove(path("cd2.clu").c_str());
	OSystem::Event quit;
	quit.type = OSystem::kEventQuit;
	// The quit is queued before the open, so the prompt finds it waiting and gives up with the
	// fatal message.
	_system.pushEvent(quit);
	EXPECT_DEATH(res()->openResource(400), "Could not find 'cd2.clu'");
}

TEST_F(Sword2ResmanTest, TheDemoNeverPrompts) {
	Game g = smallGame(kDemoRelease);
	const int cd2 = g.addCluster("cd2.clu", 2);
	g.add(400, kText, "on cd 2", textPayload({{0, "x"}}), cd2);
	start(g, true);
	remove(path("cd2.clu").c_str());
	// No quit or click is queued here, so the error has to come without a prompt.
	EXPECT_DEATH(res()->openResource(400), "Could not find 'cd2.clu'");
}

} // End of anonymous namespace
} // End of namespace Sword2Test
