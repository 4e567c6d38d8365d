// Every room of the real game, entered as the debugger's room command does: the picture,
// Joe and the room's objects shown, random play, the journal, and a save restored.
#include "common/config-manager.h"
#include "queen/bankman.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/input.h"
#include "queen/logic.h"
#include "queen/queen.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace QueenTest;

namespace {

enum {
	kRoomFrames = 2000,
	kRoomFrameMs = 100,
	kRoomSaveSlot = 1,
	kRoomViewHeight = 150
};

// What a room shows of one object: the bob that stands for it.
struct ShownObject {
	uint16 obj;
	uint16 bob;
};

class QueenEveryRoom : public ::testing::TestWithParam<int> {
protected:
	void SetUp() override {
		data = realDataDir();
		if (data.empty())
			return;
		// saves land in the game folder: a copy of it by link; the journal writes its
		// options to a configuration file of its own
		ASSERT_EQ(0, symlink((data + "/queen.1c").c_str(), folder.file("queen.1c").c_str()));
		Common::ConfigManager::instance().loadConfigFile(folder.file("pellmar.ini").c_str());
	}
	void TearDown() override {
		platform.onIdle = nullptr;
		harness.reset();
	}

	Queen::QueenEngine *vm() { return harness->engine; }
	Queen::Logic *logic() { return vm()->logic(); }

	void newGame() {
		platform.onIdle = nullptr;
		harness.reset();
		harness.reset(new EngineHarness(folder.path(), false, &platform));
	}
	// A new game past its intro, then the room as the debugger's room command enters it.
	void enterRoom(uint16 room) {
		logic()->start();
		logic()->gameState(117, 1);
		logic()->joePos(0, 0);
		logic()->newRoom(room);
		logic()->entryObj((int16)(logic()->roomData(room) + 1));
		// A room that waits for the player (the map) gets random input after a minute.
		const uint32 quietUntil = platform.millis + 600 * kRoomFrameMs;
		platform.onIdle = [this, quietUntil]() {
			if (platform.millis > quietUntil) {
				if (!waited)
					expectPictureDrawn("room " + std::to_string(logic()->currentRoom()) + " waiting for the player");
				waited = true;
				monkey();
			}
		};
		waited = false;
		vm()->mainLoopStep();
		platform.onIdle = nullptr;
		platform.events.clear();
	}

	// Random pointer moves, clicks and keys, one event whenever the game looks for one.
	void monkey() {
		const int r = (int)rnd.getRandomNumber(99);
		const int x = (int)rnd.getRandomNumber(319), y = (int)rnd.getRandomNumber(199);
		if (r < 35)
			platform.pushMouse(OSystem::kEventMouseMove, x, y);
		else if (r < 60)
			platform.pushMouse(OSystem::kEventLButtonDown, x, (r & 1) ? 150 + (int)rnd.getRandomNumber(49) : y);
		else if (r < 66)
			platform.pushMouse(OSystem::kEventRButtonDown, x, y);
		else if (r < 80) {
			// no journal (played on its own below) and no quick load (another room's save)
			static const int keys[] = { 27, 27, 27, '1', '2', '3', '4', 'o', 'c', 'm', 'g', 'l', 'p',
			                            't', 'u', 13, 32, 32, ',', '.', 292 };
			const int k = keys[rnd.getRandomNumber(ARRAYSIZE(keys) - 1)];
			platform.pushKey(k, (uint16)(k < 256 ? k : 0));
		}
	}

	// Frames of game time, with random input; false when the game ended.
	bool playRandomly(uint32 frames) {
		const uint32 end = platform.millis + frames * kRoomFrameMs;
		bool stuck = false;
		platform.onIdle = [this, &stuck]() {
			// a loop that never lets go: a hundred times the frames asked for
			if (!stuck && platform.millis > stuckAt) {
				ADD_FAILURE() << "stuck in room " << logic()->currentRoom();
				stuck = true;
				vm()->quitGame();
			}
			if (!stuck)
				monkey();
		};
		// until the time is up and no command is pending (it may wait for the player)
		while ((platform.millis < end || logic()->joeWalk() == Queen::JWM_EXECUTE) && !vm()->quitRequested()) {
			stuckAt = platform.millis + 100 * frames * kRoomFrameMs;
			vm()->mainLoopStep();
		}
		platform.onIdle = nullptr;
		// the player lets go
		platform.events.clear();
		vm()->input()->clearMouseButton();
		vm()->input()->clearKeyVerb();
		return !vm()->quitRequested();
	}

	// The room's picture is there: many colours, and not a black palette.
	void expectPictureDrawn(const std::string &when) {
		const int h = vm()->display()->fullscreen() ? 200 : kRoomViewHeight;
		std::set<byte> colours;
		int lit = 0;
		for (int i = 0; i < 320 * h; ++i) {
			const byte c = platform.screen[(size_t)i];
			colours.insert(c);
			if (platform.palette[c * 4] + platform.palette[c * 4 + 1] + platform.palette[c * 4 + 2] > 24)
				++lit;
		}
		EXPECT_GE(colours.size(), 8u) << when;
		EXPECT_GT(lit, 320 * h / 10) << when << ": the palette leaves the picture dark";
	}

	// The bob's frame on the screen: x, y, width and height, with the scale applied.
	bool bobRect(const Queen::BobSlot *b, int &x0, int &y0, int &w, int &h) {
		if (!b->active)
			return false;
		const Queen::BobFrame *f = vm()->bankMan()->fetchFrame(b->frameNum);
		if (!f || !f->data)
			return false;
		const int scale = b->scale ? b->scale : 100;
		const int xh = (b->xflip ? f->width - f->xhotspot : f->xhotspot) * scale / 100;
		const int yh = f->yhotspot * scale / 100;
		w = f->width * scale / 100;
		h = f->height * scale / 100;
		x0 = b->x - xh - vm()->display()->horizontalScroll();
		y0 = b->y - yh;
		return true;
	}

	// How much of the bob the screen shows, where no other bob or text may cover it:
	// unscaled, the pixels of its frame found in their places; scaled, the pixels that
	// differ from the room's picture. -1 when none of its pixels is in view.
	int bobPixels(uint16 bobNum) {
		const Queen::BobSlot *b = vm()->graphics()->bob(bobNum);
		int x0, y0, w, h;
		if (!bobRect(b, x0, y0, w, h))
			return 0;
		const Queen::BobFrame *f = vm()->bankMan()->fetchFrame(b->frameNum);
		const int scale = b->scale ? b->scale : 100;
		const int bottom = vm()->display()->fullscreen() ? 200 : kRoomViewHeight;
		std::vector<bool> covered(320 * 200, false);
		for (int i = 0; i < 64; ++i) {
			int ox, oy, ow, oh;
			if (i == bobNum || !bobRect(vm()->graphics()->bob(i), ox, oy, ow, oh))
				continue;
			for (int y = MAX(0, oy); y < MIN(200, oy + oh); ++y)
				for (int x = MAX(0, ox); x < MIN(320, ox + ow); ++x)
					covered[(size_t)(y * 320 + x)] = true;
		}
		for (int y = 0; y < 200; ++y)
			if (vm()->display()->lineText((uint16)y)[0])
				for (int yy = MAX(0, y - 2); yy < MIN(200, y + 10); ++yy)
					for (int x = 0; x < 320; ++x)
						covered[(size_t)(yy * 320 + x)] = true;
		const int scroll = vm()->display()->horizontalScroll();
		const byte *backdrop = vm()->display()->backdrop();
		int visible = 0, found = 0;
		for (int y = MAX(0, y0); y < MIN(bottom, y0 + h); ++y) {
			for (int x = MAX(0, x0); x < MIN(320, x0 + w); ++x) {
				if (covered[(size_t)(y * 320 + x)])
					continue;
				const byte shown = platform.screen[(size_t)(y * 320 + x)];
				if (scale != 100) {
					// the frame pixel nearest to this one decides whether it shows
					int fx = (x - x0) * 100 / scale, fy = (y - y0) * 100 / scale;
					fx = MIN(fx, f->width - 1);
					fy = MIN(fy, f->height - 1);
					if (b->xflip)
						fx = f->width - 1 - fx;
					if (f->data[fy * f->width + fx] != 0) {
						++visible;
						found += shown != backdrop[y * Queen::Display::BACKDROP_W + x + scroll];
					}
				} else {
					const int fx = b->xflip ? w - 1 - (x - x0) : x - x0;
					const byte p = f->data[(y - y0) * f->width + fx];
					visible += p != 0;
					found += p != 0 && p == shown;
				}
			}
		}
		return visible ? found : -1;
	}

	// The bobs the room's visible objects and persons must have.
	std::vector<ShownObject> shownObjects() {
		std::vector<ShownObject> out;
		const uint16 room = logic()->currentRoom();
		for (uint16 obj = (uint16)(logic()->roomData(room) + 1); obj <= logic()->roomData(room + 1); ++obj) {
			const Queen::ObjectData *od = logic()->objectData(obj);
			if (od->name <= 0)
				continue;
			if (od->image == -3 || od->image == -4) {
				Queen::Person p;
				if (logic()->initPerson((uint16)(obj - logic()->roomData(room)), "", false, p))
					out.push_back({ obj, (uint16)p.actor->bobNum });
			} else if (od->image > 0 && od->image < 5000) {
				const uint16 bob = logic()->findBob(obj);
				if (bob != 0)
					out.push_back({ obj, bob });
			}
		}
		return out;
	}

	// Joe and the room's objects are on the screen, from the next frame on (it sends the
	// colours of a room that does not fade in).
	void expectRoomShown(const std::string &when) {
		vm()->update(false);
		expectPictureDrawn(when);
		const Queen::BobSlot *joe = vm()->graphics()->bob(0);
		EXPECT_TRUE(joe->active) << when << ": Joe";
		const int joePixels = bobPixels(0);
		EXPECT_NE(0, joePixels) << when << ": Joe at " << joe->x << "," << joe->y << " is not drawn";
		for (const ShownObject &s : shownObjects()) {
			const Queen::BobSlot *b = vm()->graphics()->bob(s.bob);
			EXPECT_TRUE(b->active) << when << ": object " << s.obj << " ("
			                       << logic()->objectName((uint16)logic()->objectData(s.obj)->name) << "), bob "
			                       << s.bob;
			if (b->active) {
				EXPECT_NE(0, bobPixels(s.bob)) << when << ": object " << s.obj << " (bob " << s.bob << " at " << b->x
				                               << "," << b->y << ") is not drawn";
			}
		}
	}

	// Escape as soon as the journal shows its first button.
	void openAndCloseJournal(const std::string &when) {
		const std::string title = logic()->joeResponse(33);
		const std::string firstWord = title.substr(0, title.find(' '));
		bool shown = false;
		int polls = 0, shownAt = 0;
		platform.onIdle = [&]() {
			if (++polls == 100000) {
				ADD_FAILURE() << when << ": the journal never opened or never closed";
				vm()->quitGame();
			}
			if (polls >= 100000)
				return;
			if (!shown) {
				for (int y = 10; y <= 30 && !shown; ++y)
					shown = firstWord == vm()->display()->lineText((uint16)y);
				shownAt = polls;
			} else if (polls == shownAt + 20) {
				// faded in by now
				expectPictureDrawn(when + ", the journal");
				platform.pushKey(27, 27);
			}
		};
		const uint16 room = logic()->currentRoom();
		platform.pushKey(282, 0); // F1
		vm()->mainLoopStep();
		platform.onIdle = nullptr;
		EXPECT_TRUE(shown) << when << ": no journal";
		EXPECT_EQ(room, logic()->currentRoom()) << when;
		EXPECT_FALSE(vm()->display()->fullscreen() && vm()->display()->bdHeight() < 200) << when;
	}

	struct Snapshot {
		uint16 room;
		std::vector<Queen::ObjectData> objects;
		std::vector<int16> inventory;
	};
	Snapshot snapshot() {
		Snapshot s;
		s.room = logic()->currentRoom();
		for (int i = 1; i <= logic()->numObjects(); ++i)
			s.objects.push_back(*logic()->objectData(i));
		for (int i = 0; i < 4; ++i)
			s.inventory.push_back((int16)logic()->findInventoryItem(i));
		return s;
	}

	// One room, whole; the warnings printed are the test's to judge.
	void playRoom(uint16 room) {
		std::ostringstream name;
		name << "room " << room << " (" << logic()->roomName(room) << ")";
		const std::string where = name.str();
		rnd.setSeed(room);
		// from here on every warning counts (the one of the silent mixer came before)
		::testing::internal::CaptureStderr();
		enterRoom(room);
		if (waited) {
			// the map: the place chosen follows
			for (int i = 0; i < 5 && logic()->newRoom() != 0; ++i)
				vm()->mainLoopStep();
		}
		if (logic()->newRoom() == 0 && (waited || logic()->currentRoom() == room))
			expectRoomShown(where);
		else
			ADD_FAILURE() << where << ": the room change ended in room " << logic()->currentRoom() << ", next "
			              << logic()->newRoom();

		vm()->saveGameState(kRoomSaveSlot, "every room");
		const Snapshot saved = snapshot();

		const bool going = playRandomly(kRoomFrames);
		if (going) {
			const uint16 at = logic()->currentRoom();
			openAndCloseJournal(where + ", random play ended in room " + std::to_string(at));
		}

		const bool loaded = vm()->loadGameState(kRoomSaveSlot);
		EXPECT_TRUE(loaded) << where;
		if (loaded) {
			vm()->mainLoopStep();
			EXPECT_EQ(saved.room, logic()->currentRoom()) << where << ": restored";
			EXPECT_EQ(0, logic()->newRoom()) << where;
			const Snapshot restored = snapshot();
			for (size_t i = 0; i < saved.objects.size(); ++i)
				EXPECT_EQ(0, memcmp(&saved.objects[i], &restored.objects[i], sizeof(Queen::ObjectData)))
				    << where << ": object " << i + 1 << " restored differently";
			EXPECT_EQ(saved.inventory, restored.inventory) << where;
			expectRoomShown(where + ", restored");
		}

		const std::string err = ::testing::internal::GetCapturedStderr();
		std::istringstream lines(err);
		std::string line;
		while (std::getline(lines, line))
			if (line.find("WARNING") != std::string::npos || line.find("rror") != std::string::npos)
				ADD_FAILURE() << where << ": " << line;
	}

	TestSupport::TempDir folder;
	std::string data;
	HookedSystem platform;
	std::unique_ptr<EngineHarness> harness;
	Common::RandomSource rnd;
	uint32 stuckAt = 0;
	bool waited = false;
};

} // End of anonymous namespace

// The rooms of the released data: 126.
TEST_P(QueenEveryRoom, ShowsPlaysSavesAndRestores) {
	if (data.empty())
		GTEST_SKIP() << "queen.1c not found (PELLMAR_GAMES or ~/.cache/pellmar-games/queen)";
	newGame();
	ASSERT_EQ(126, logic()->numRooms());
	playRoom((uint16)GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rooms, QueenEveryRoom, ::testing::Range(1, 127));
