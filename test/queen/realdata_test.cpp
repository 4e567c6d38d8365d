// The engine over the real game data (skipped when the data is not installed).
#include "base/plugins.h"
#include "common/fs.h"
#include "queen/bankman.h"
#include "queen/command.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/logic.h"
#include "queen/resource.h"
#include "queen/speaktable.h"

#include "queen_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace QueenTest;

namespace {

using TestSupport::be32;

#define REQUIRE_REAL_DATA(dir)                                                                       \
	const std::string dir = realDataDir();                                                           \
	if (dir.empty())                                                                                 \
	GTEST_SKIP() << "queen.1c not found (PELLMAR_GAMES or ~/.cache/pellmar-games/queen)"

std::string readPrefix(const std::string &path, size_t n) {
	std::ifstream f(path, std::ios::binary);
	std::string s(n, '\0');
	f.read(&s[0], (std::streamsize)n);
	s.resize((size_t)f.gcount());
	return s;
}

// The named entries of the real data file.
std::map<std::string, std::string> realEntries(const std::string &dir, const std::vector<std::string> &names) {
	const std::string path = dir + "/queen.1c";
	const std::string head = readPrefix(path, 15 + 7671 * 21);
	const int count = ((uint8_t)head[13] << 8) | (uint8_t)head[14];
	std::map<std::string, std::string> out;
	std::ifstream f(path, std::ios::binary);
	for (int i = 0; i < count; ++i) {
		const size_t p = 15 + (size_t)i * 21;
		const std::string name(head.c_str() + p);
		for (const std::string &n : names) {
			if (n == name) {
				std::string data(be32(head, p + 17), '\0');
				f.seekg(be32(head, p + 13));
				f.read(&data[0], (std::streamsize)data.size());
				out[name] = data;
			}
		}
	}
	return out;
}

// Every entry but the sound samples.
std::map<std::string, std::string> nonSoundEntries(const std::string &dir) {
	const std::string head = readPrefix(dir + "/queen.1c", 15 + 7671 * 21);
	std::vector<std::string> names;
	for (int i = 0; i < 7671; ++i) {
		const std::string name(head.c_str() + 15 + (size_t)i * 21);
		if (name.size() < 3 || name.compare(name.size() - 3, 3, ".SB") != 0)
			names.push_back(name);
	}
	return realEntries(dir, names);
}

class QueenRealData : public ::testing::Test {
protected:
	void TearDown() override { harness.reset(); }
	Queen::QueenEngine *vm() { return harness->engine; }
	std::unique_ptr<EngineHarness> harness;
};

bool anyNonZero(const uint8 *p, size_t n) {
	for (size_t i = 0; i < n; ++i)
		if (p[i])
			return true;
	return false;
}

} // End of anonymous namespace

TEST_F(QueenRealData, VersionAndEntries) {
	REQUIRE_REAL_DATA(dir);
	harness.reset(new EngineHarness(dir));
	Queen::Resource *res = vm()->resource();
	EXPECT_STREQ("CEM10", res->versionString());
	EXPECT_EQ('E', res->getLanguage());
	EXPECT_EQ(Queen::Resource::COMPRESSION_MP3, res->compression());
	EXPECT_EQ(7671u, res->entryCount());
	EXPECT_FALSE(res->isDemo());
	EXPECT_FALSE(res->isInterview());
	ASSERT_NE(nullptr, res->resourceEntry("QUEEN.JAS"));
	EXPECT_EQ(79642u, res->resourceEntry("QUEEN.JAS")->size);
	EXPECT_EQ(35840u, res->resourceEntry("QUEEN2.JAS")->size);
}

TEST_F(QueenRealData, GameDataTables) {
	REQUIRE_REAL_DATA(dir);
	harness.reset(new EngineHarness(dir));
	Queen::Logic *l = vm()->logic();
	EXPECT_EQ(126, l->numRooms());
	EXPECT_EQ(325, l->numNames());
	EXPECT_EQ(792, l->numObjects());
	EXPECT_EQ(724, l->numDescriptions());
	EXPECT_EQ(100, l->itemDataCount());
	EXPECT_EQ(679, l->numGraphics());
	EXPECT_EQ(149, l->walkOffCount());
	EXPECT_EQ(4, l->objectDescriptionCount());
	EXPECT_EQ(203, l->furnitureCount());
	EXPECT_EQ(140, l->actorCount());
	EXPECT_EQ(220, l->graphicAnimCount());
	EXPECT_EQ(866, vm()->command()->numCmdList());
	EXPECT_EQ(34, vm()->command()->numCmdArea());
	EXPECT_EQ(338, vm()->command()->numCmdObject());
	EXPECT_EQ(249, vm()->command()->numCmdInventory());
	EXPECT_EQ(1356, vm()->command()->numCmdGameState());
	EXPECT_EQ(792, l->roomData(127));
	EXPECT_EQ(95, l->currentRoom());
	// "QUEEN2.JAS": 1,427 lines over the eight lists
	EXPECT_EQ(1427, l->numDescriptions() + l->numNames() + l->numRooms() + 12 + 40 + l->numAAnim() + l->numAName() +
	                    l->numAFile());
	EXPECT_STREQ("COPY", l->roomName(95));
	EXPECT_STREQ("D4", l->roomName(73));
	EXPECT_STREQ("SPARKY", l->actorName(1));
	EXPECT_STREQ("sparky.act", l->actorFile(1));
	EXPECT_STREQ("I don't see anything special*24", l->objectTextualDescription(1));
	EXPECT_STRNE("", l->verbName(Queen::VERB_OPEN));
	for (int r = 1; r <= l->numRooms(); ++r)
		EXPECT_LE(vm()->grid()->areaMax(r), 10) << r;
}

TEST(QueenRealDetection, FullGameFromItsFolder) {
	REQUIRE_REAL_DATA(dir);
	const PluginManager::RegisterFunc regs[] = { Engine_QUEEN_registerPlugin, nullptr };
	PluginManager::instance().loadPlugins(regs);
	FSList files = FilesystemNode(Common::String(dir.c_str())).listDir(AbstractFilesystemNode::kListAll);
	DetectedGameList games = PluginManager::instance().detectGames(files);
	ASSERT_EQ(1, (int)games.size());
	EXPECT_STREQ("queen", games[0].gameid);
	EXPECT_STREQ("Flight of the Amazon Queen", games[0].description);
	EXPECT_EQ(-1, games[0].language);
	EXPECT_EQ(-1, games[0].platform);
}

TEST_F(QueenRealData, FirstRoomShowsHeadless) {
	REQUIRE_REAL_DATA(dir);
	harness.reset(new EngineHarness(dir));
	Queen::Logic *l = vm()->logic();
	l->start();
	EXPECT_EQ(95, l->newRoom());
	// The intro ends with "c70d.cut", shown from room 73; that scene names room 70 (the
	// hotel room) as its final room, so the game starts there.
	vm()->mainLoopStep();
	EXPECT_EQ(70, l->currentRoom());
	EXPECT_EQ(0, l->newRoom());
	EXPECT_EQ(1, l->gameState(117));
	// frames of the room (the intro's last cut-scene would also clear the pending room)
	for (int i = 0; i < 5; ++i)
		vm()->update(true);

	TestSupport::RecordingSystem &sys = harness->system;
	// palette set
	EXPECT_TRUE(anyNonZero(sys.palette, 224 * 4));
	// the picture is not black
	EXPECT_TRUE(anyNonZero(sys.screen.data(), 320 * 150));
	// the panel is drawn
	EXPECT_FALSE(vm()->display()->fullscreen());
	EXPECT_EQ(0, memcmp(sys.screen.data() + 150 * 320, vm()->display()->panel(), 320 * 50));
	EXPECT_TRUE(anyNonZero(sys.screen.data() + 160 * 320, 320 * 40));
	// Joe is a bob; Anderson (object 548) left during the scene, so his bob is off
	EXPECT_TRUE(vm()->graphics()->bob(0)->active);
	EXPECT_GT(0, l->objectData(548)->name);
	EXPECT_FALSE(vm()->graphics()->bob(1)->active);
	EXPECT_EQ(1, harness->system.cursorHotspotX);
}

TEST_F(QueenRealData, RoomsByNumber) {
	REQUIRE_REAL_DATA(dir);
	harness.reset(new EngineHarness(dir));
	Queen::Logic *l = vm()->logic();
	l->start();
	l->gameState(117, 1); // past the intro
	for (uint16 room = 1; room <= l->numRooms(); ++room) {
		if (room == 7 || room == 95)
			continue; // the map waits for a click; the intro room plays the intro
		l->joePos(0, 0);
		l->entryObj((int16)(l->roomData(room) + 1));
		l->newRoom(room);
		vm()->mainLoopStep();
		ASSERT_EQ(room, l->currentRoom());
		EXPECT_EQ(0, l->newRoom()) << room;
		vm()->mainLoopStep(); // one frame in the room
		EXPECT_GT(vm()->display()->bdWidth(), 0) << room;
	}
}

TEST_F(QueenRealData, TruncatedAndCorruptedCopies) {
	REQUIRE_REAL_DATA(dir);
	const std::string path = dir + "/queen.1c";
	struct Case {
		const char *what;
		std::string data;
		const char *message;
	} cases[] = {
		{ "header only", readPrefix(path, 12), "Invalid table header" },
		{ "half the table", readPrefix(path, 80000), "entry table of 'queen.1c' is truncated" },
		{ "table, no entries", readPrefix(path, 1 << 20), "runs past the end of the data file" },
	};
	for (const Case &c : cases) {
		GameFolder folder(c.data);
		EXPECT_EXIT({ EngineHarness h(folder.dir.path()); }, ::testing::ExitedWithCode(1), c.message) << c.what;
	}

	// the two game data entries alone, with counts past the file's size
	std::map<std::string, std::string> e = realEntries(dir, { "QUEEN.JAS", "QUEEN2.JAS" });
	ASSERT_EQ(2u, e.size());
	struct Patch {
		size_t offset; // of a count word, from the start of the entry
		const char *message;
	} patches[] = {
		{ 24, "is too short for the tables it announces" }, // object count
		{ 20, "is too short for the tables it announces" }, // room count
	};
	for (const Patch &p : patches) {
		std::map<std::string, std::string> bad = e;
		bad["QUEEN.JAS"][p.offset] = (char)0xFF;
		bad["QUEEN.JAS"][p.offset + 1] = (char)0xF0;
		GameFolder folder(bad);
		EXPECT_EXIT({ EngineHarness h(folder.dir.path()); }, ::testing::ExitedWithCode(1), p.message);
	}
}

// Random damage to the game data entries: every copy either loads and shows a few rooms
// or stops with an error message or one of the stated assertions (a missing entry, an
// unloaded bank), never with a sanitizer report or a crash.
TEST_F(QueenRealData, RandomlyDamagedGameData) {
	REQUIRE_REAL_DATA(dir);
	const std::map<std::string, std::string> e = nonSoundEntries(dir);
	srand(1234);
	for (int round = 0; round < 24; ++round) {
		std::map<std::string, std::string> bad = e;
		std::string &jas = bad["QUEEN.JAS"];
		for (int k = 0; k < 4; ++k) {
			// within the tables (the version texts are left alone)
			const size_t pos = 20 + (size_t)rand() % (74864 - 20);
			jas[pos] = (char)(rand() & 0xFF);
		}
		if (round % 4 == 0) {
			std::string &text = bad["QUEEN2.JAS"];
			text.resize((size_t)rand() % text.size());
		}
		GameFolder folder(bad);

		int pipefd[2];
		ASSERT_EQ(0, pipe(pipefd));
		fflush(stdout);
		fflush(stderr);
		const pid_t pid = fork();
		if (pid == 0) {
			dup2(pipefd[1], 2);
			close(pipefd[0]);
			{
				EngineHarness h(folder.dir.path());
				Queen::Logic *l = h.engine->logic();
				l->start();
				const uint16 rooms[] = { 1, 2, 73 };
				for (uint16 r : rooms) {
					if (r > l->numRooms())
						break;
					l->joePos(0, 0);
					l->entryObj((int16)(l->roomData(r) + 1));
					l->newRoom(r);
					h.engine->mainLoopStep();
					h.engine->mainLoopStep();
				}
			}
			_exit(0);
		}
		close(pipefd[1]);
		std::string err;
		char buf[512];
		ssize_t n;
		while ((n = read(pipefd[0], buf, sizeof(buf))) > 0)
			err.append(buf, (size_t)n);
		close(pipefd[0]);
		int status = 0;
		waitpid(pid, &status, 0);
		EXPECT_EQ(std::string::npos, err.find("Sanitizer")) << round << ": " << err;
		EXPECT_EQ(std::string::npos, err.find("runtime error")) << round << ": " << err;
		const bool exited = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
		const bool asserted = WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT &&
		                      err.find("Assertion") != std::string::npos;
		EXPECT_TRUE(exited || asserted) << round << ": status " << status << " " << err;
	}
}

namespace {

// Of a head frame laid over the top left of a body (as the speaking code lays it), the
// share of its drawn pixels that repeat the body's own: a person's neutral head repeats
// most of its body, another person's head almost none.
int headMatchPercent(const Queen::BobFrame &head, const Queen::BobFrame &body) {
	if (head.width > body.width || head.height > body.height)
		return 0;
	int drawn = 0, same = 0;
	for (int y = 0; y < head.height; ++y) {
		for (int x = 0; x < head.width; ++x) {
			const uint8 p = head.data[y * head.width + x];
			if (p == 0)
				continue;
			++drawn;
			if (body.data[y * body.width + x] == p)
				++same;
		}
	}
	return drawn ? same * 100 / drawn : 0;
}

} // End of anonymous namespace

// Every speaking-animation row of a person with a bank of his own: the body shown while
// speaking is a whole figure of that person, and the heads laid over it are his.
TEST_F(QueenRealData, SpeakersShowTheirOwnBodiesAndHeads) {
	REQUIRE_REAL_DATA(dir);
	harness.reset(new EngineHarness(dir));
	Queen::Logic *l = vm()->logic();
	Queen::BankManager *bm = vm()->bankMan();
	const uint32 kBank = 16, kBody = 200, kStand = 201, kHead = 202;
	int checked = 0;
	for (int a = 1; a <= l->actorCount(); ++a) {
		const Queen::ActorData *actor = l->actorData(a);
		if (actor->file == 0)
			continue;
		const std::string file = l->actorFile(actor->file);
		// the cut-scenes' own banks (".SAM") hold scenes, not a person's frames
		if (file.size() < 4 || strcasecmp(file.c_str() + file.size() - 4, ".act") != 0)
			continue;
		const char *name = l->actorName(actor->name);
		bm->load(file.c_str(), kBank);
		const int count = bm->bankFrameCount(kBank);
		ASSERT_LE(actor->bobFrameStanding, count) << name << " in " << file;
		bm->unpack(actor->bobFrameStanding, kStand, kBank);
		const Queen::BobFrame &stand = bm->frameSlot(kStand);
		std::map<int, int> bestHead; // body frame -> best match of the heads of its rows
		for (const Queen::SpeakAnimation *row = Queen::kSpeakAnimations; row->name[0] != '*'; ++row) {
			if (strcasecmp(row->name, name) != 0 || row->body == 0)
				continue; // body 0: the person keeps the frame he stands in
			ASSERT_LE(row->body, count) << name << " state " << (int)row->state << " in " << file;
			bm->unpack(row->body, kBody, kBank);
			const Queen::BobFrame &body = bm->frameSlot(kBody);
			EXPECT_GE(body.height * 4, stand.height * 3)
			    << name << " state " << (int)row->state << ": body frame " << (int)row->body << " of " << file
			    << " is " << body.height << " pixels high, the standing frame " << stand.height;
			++checked;
			if (row->talkFrame <= 0)
				continue;
			const int last = row->talkFrame + MAX(row->frameRange, (int8)0) + row->altOffset;
			int &best = bestHead[row->body];
			for (int t = row->talkFrame; t <= last && t <= count; ++t) {
				bm->unpack((uint32)t, kHead, kBank);
				best = MAX(best, headMatchPercent(bm->frameSlot(kHead), body));
			}
		}
		for (const auto &b : bestHead)
			EXPECT_GE(b.second, 40) << name << ": no head of its rows fits body frame " << b.first << " of " << file;
		bm->close(kBank);
	}
	EXPECT_GT(checked, 0);
}

namespace {

int16 cutS16(const std::string &b, size_t o) {
	return (int16)(((uint8_t)b[o] << 8) | (uint8_t)b[o + 1]);
}

// Where the object records of a cut-scene body (the 20-byte header gone) end: each record
// is 17 numbers and a person list, an animation record is followed by its block, and a
// person record with its execute flag set by a block too when personBlocks. Persons are Joe
// and the objects whose image is -3 or -4; a record copying another object is never one.
// Past the body: npos.
size_t recordsEnd(const std::string &b, Queen::Logic *logic, bool personBlocks) {
	const size_t blockEntry = 2 + 18;
	size_t o = 12;
	const int count = std::abs(cutS16(b, 2));
	for (int r = 0; r < count; ++r) {
		if (o + 36 > b.size())
			return std::string::npos;
		int16 f[17];
		for (int i = 0; i < 17; ++i)
			f[i] = cutS16(b, o + 2 * i);
		o += 34;
		o += 2 + 2 * (size_t)std::max<int16>(cutS16(b, o), 0);
		int16 obj = f[0] == -1 ? 0 : f[0];
		const bool animList = f[4] != 0, execute = f[5] != 0, copies = f[12] > 0;
		if (obj <= -2 && obj >= -4)
			continue; // a text
		if (copies || !execute)
			continue;
		const bool person = !animList && (obj == 0 || (obj > 0 && obj <= logic->numObjects() &&
		                                                (logic->objectData(obj)->image == -3 ||
		                                                 logic->objectData(obj)->image == -4)));
		if (person && !personBlocks)
			continue;
		for (;;) {
			if (o + 2 > b.size())
				return std::string::npos;
			const int16 header = cutS16(b, o);
			o += 2;
			if (header == -2)
				break;
			o += blockEntry - 2;
		}
	}
	return o;
}

} // End of anonymous namespace

// A person record whose execute flag is set carries an animation block the engine steps
// over. Read that way every cut-scene of the game reaches its closing section (one number
// before it); read without it some fall out of step.
TEST_F(QueenRealData, EveryCutSceneStaysInStepWithPersonBlocksSkipped) {
	REQUIRE_REAL_DATA(dir);
	harness.reset(new EngineHarness(dir));
	Queen::Resource *res = vm()->resource();
	const std::string head = readPrefix(dir + "/queen.1c", 15 + 7671 * 21);
	int cuts = 0;
	std::vector<std::string> outOfStepWithout;
	for (int i = 0; i < 7671; ++i) {
		const std::string name(head.c_str() + 15 + (size_t)i * 21);
		if (name.size() < 4 || name.compare(name.size() - 4, 4, ".CUT") != 0)
			continue;
		++cuts;
		uint32 size = 0;
		std::unique_ptr<uint8[]> data(res->loadFile(name.c_str(), 20, &size));
		const std::string body((const char *)data.get(), size);
		ASSERT_GE(body.size(), 12u) << name;
		const size_t closing = (uint16)cutS16(body, 6);
		EXPECT_EQ(closing, recordsEnd(body, vm()->logic(), true) + 2) << name;
		if (recordsEnd(body, vm()->logic(), false) + 2 != closing)
			outOfStepWithout.push_back(name);
	}
	EXPECT_EQ(301, cuts);
	EXPECT_FALSE(outOfStepWithout.empty());
}

// Move 23 opens area 7 of room 103 (it starts switched off in the game data).
TEST_F(QueenRealData, SpecialMoveSwitchesOnAnAreaOfRoom103) {
	REQUIRE_REAL_DATA(dir);
	harness.reset(new EngineHarness(dir));
	Queen::Area *area = vm()->grid()->area(103, 7);
	ASSERT_GT(0, area->mapNeighbours);
	const int16 off = area->mapNeighbours;
	vm()->logic()->executeSpecialMove(23);
	EXPECT_EQ(-off, area->mapNeighbours);
}

namespace {

uint64_t fnv1a(uint64_t h, const uint8 *p, size_t n) {
	for (size_t i = 0; i < n; ++i)
		h = (h ^ p[i]) * 1099511628211ULL;
	return h;
}

} // End of anonymous namespace

// Every picture the intro and a walk through the rooms send to the screen folded into one
// digest (the colour cycling's palette draws on the clock's seed, so it is left out): the drawing may get faster, never different. Between frames the
// composed frame must equal the room picture and panel it is composed from.
TEST_F(QueenRealData, IntroAndRoomsShowTheSamePictures) {
	REQUIRE_REAL_DATA(dir);
	harness.reset(new EngineHarness(dir));
	TestSupport::RecordingSystem &sys = harness->system;
	uint64_t digest = 14695981039346656037ULL;
	int updates = 0;
	sys.onUpdateScreen = [&]() {
		digest = fnv1a(digest, sys.screen.data(), sys.screen.size());
		++updates;
	};
	vm()->randomizer().setSeed(90);
	Queen::Logic *l = vm()->logic();
	l->start();
	vm()->mainLoopStep(); // the intro, into the hotel room
	ASSERT_EQ(70, l->currentRoom());
	const uint16 rooms[] = { 70, 125, 20, 4, 41, 60, 111 };
	int whole = 0, frames = 0;
	for (uint16 room : rooms) {
		l->joePos(0, 0);
		l->entryObj((int16)(l->roomData(room) + 1));
		l->newRoom(room);
		vm()->mainLoopStep();
		ASSERT_EQ(room, l->currentRoom());
		Queen::BobSlot *joe = vm()->graphics()->bob(0);
		for (int i = 0; i < 30; ++i) {
			if (!joe->moving)
				joe->move(joe->x < 160 ? 220 : 100, 140, 4);
			vm()->update(true);
			vm()->display()->composeFrame();
			whole += composedFrameIsWhole(*vm()->display());
			++frames;
		}
	}
	sys.onUpdateScreen = nullptr;
	EXPECT_EQ(frames, whole);
	EXPECT_GT(updates, 300);
	EXPECT_EQ(0x823d3747b431aa1eULL, digest) << std::hex << digest << std::dec << " after " << updates << " updates";
}
