// The game played on the real release, headless: texts decode, a click walks Foster round the
// walls of the first room, and games save, restore, restart and autosave exactly.
#include "sky/sky.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "common/savefile.h"
#include "common/timer.h"
#include "sky/compact.h"
#include "sky/control.h"
#include "sky/disk.h"
#include "sky/grid.h"
#include "sky/logic.h"
#include "sky/mouse.h"
#include "sky/text.h"
#include "support/temp_dir.h"

#include "engine_fixture.h"
#include "sky_data.h"
#include "sky_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Common::ConfigManager;
using Sky::Compact;
using Sky::SkyEngine;

class PlayTest : public SkyTest::EngineFixture {
protected:
	// Starts the game in a folder of links to the data, where the saves land too.
	SkyEngine *startGame() {
		set("path", linkData());
		set("savepath", _linked->path());
		_engine.reset(new SkyEngine(_detector.get(), &_system));
		EXPECT_EQ(_engine->init(*_detector), 0);
		_engine->control()->messageHook = [this](const char *m) { _messages.push_back(m); };
		_engine->logic()->random().setSeed(1);
		// Escape cuts an intro short.
		_system.pushKey(27, 27);
		_engine->startGame();
		return _engine.get();
	}
	void frames(int n) {
		for (int i = 0; i < n && !SkyEngine::_systemVars.quitGame; i++)
			_engine->runFrame();
	}
	Compact *cpt(uint16 id) { return _engine->compact()->fetchCpt(id); }

	// Everything a save game holds, to compare two states.
	std::vector<uint16> snapshot() {
		std::vector<uint16> s(Sky::Logic::_scriptVariables, Sky::Logic::_scriptVariables + Sky::kNumScriptVars);
		Sky::SkyCompact *c = _engine->compact();
		for (uint16 i = 0; i < c->numSaveIds(); i++) {
			uint16 elems = 0;
			const uint16 *w = (const uint16 *)c->fetchCptInfo(c->saveIds()[i], &elems);
			if (w)
				s.insert(s.end(), w, w + elems);
		}
		return s;
	}
};

#define SKIP_WITHOUT_DATA() \
	if (_data.empty())      \
	GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)"

bool blockedIn(const byte *grid, int col, int row) {
	const uint32 f = (uint32)(row * 40 + col) ^ 31;
	return grid[f >> 3] & (1 << (f & 7));
}

TEST_F(PlayTest, RealDataTextsDecodeToEnglish) {
	SKIP_WITHOUT_DATA();
	startGame();
	Sky::Text *text = nullptr;
	// The engine keeps its text part to itself; a second one over the same disk decodes alike.
	std::unique_ptr<Sky::Text> own(new Sky::Text(_engine->disk(), _engine->compact()));
	text = own.get();
	ASSERT_TRUE(text->canDecode());
	struct Case {
		uint16 num;
		const char *text;
	} cases[] = {{2, "Hobbins"},
	             {5, "Metal bar"},
	             {221, "Got any use for this metal bar?"},
	             {28721, "Cancel"},
	             {28723, "Restore Game"},
	             {28751, "Save game"},
	             {28728, "Please insert Disk 1"},
	             {28736, "Please insert Disk 9"}};
	for (const Case &c : cases) {
		text->decodeText(c.num);
		EXPECT_STREQ(text->textBuffer(), c.text) << c.num;
	}

	// Every text of the eight English sections decodes to printable characters and ends
	// before its data does.
	int texts = 0;
	for (uint16 section = 0; section < 8; section++) {
		const byte *data = (const byte *)SkyEngine::fetchItem(Sky::Text::kFirstSectionSlot + section);
		if (!data) {
			text->decodeText((uint16)(section << 12));
			data = (const byte *)SkyEngine::fetchItem(Sky::Text::kFirstSectionSlot + section);
		}
		ASSERT_NE(data, nullptr) << section;
		const uint32 count = READ_LE_UINT16(data + 2) - READ_LE_UINT16(data);
		for (uint32 i = 0; i < count; i++) {
			text->decodeText((uint16)((section << 12) | i));
			for (const char *p = text->textBuffer(); *p; p++)
				ASSERT_GE((uint8)*p, 32) << section << " " << i;
			texts++;
		}
	}
	EXPECT_GT(texts, 5000);

	// A decoded text lays out and renders: pixels in the text colour and the outline.
	Sky::RenderedText r = text->renderText(221, nullptr, true, 128, 241);
	ASSERT_NE(r.textData, nullptr);
	const uint32 w = READ_LE_UINT16(r.textData + 6), h = READ_LE_UINT16(r.textData + 8);
	EXPECT_EQ(w, 128u);
	EXPECT_EQ(h, 24u) << "two lines";
	int ink = 0, outline = 0;
	for (uint32 i = 0; i < w * h; i++) {
		ink += r.textData[22 + i] == 241;
		outline += r.textData[22 + i] == 240;
	}
	EXPECT_GT(ink, 100);
	EXPECT_GT(outline, 100);
	free(r.textData);
}

TEST_F(PlayTest, RealDataAClickWalksFosterRoundTheWalls) {
	SKIP_WITHOUT_DATA();
	startGame();
	frames(40);
	uint32 *vars = Sky::Logic::_scriptVariables;
	ASSERT_EQ(vars[Sky::kVarMouseStatus], 6u) << "the player has control";
	Compact *foster = cpt(Sky::kCptFoster);
	const uint32 screen = vars[Sky::kVarScreen];
	ASSERT_EQ(foster->screen, screen);

	// The grid as the data holds it: what no walk may enter.
	const int gridNr = Sky::Grid::gridForScreen(screen);
	ASSERT_GE(gridNr, 0);
	byte *fileGrid = _engine->disk()->loadFile((uint16)(60000 + gridNr));
	ASSERT_NE(fileGrid, nullptr);

	// The floor of the room: the mouse list item the pointer walks Foster on.
	const uint16 *list = (const uint16 *)cpt((uint16)vars[Sky::kVarMouseListNo]);
	ASSERT_NE(list, nullptr);
	std::vector<uint16> floors;
	for (uint32 i = 0; list[i] && list[i] != 0xFFFF; i++) {
		char name[256];
		_engine->compact()->fetchCptInfo(list[i], nullptr, nullptr, name);
		if (strstr(name, "floor"))
			floors.push_back(list[i]);
	}
	ASSERT_FALSE(floors.empty());

	// Points of the floor whose cells are free, far from Foster: click there and watch.
	bool walked = false;
	for (uint16 floorId : floors) {
		Compact *floor = cpt(floorId);
		for (int tries = 0; tries < 12 && !walked; tries++) {
			const int gx = floor->xCoord + floor->mouseRelX + (floor->mouseSizeX * (tries + 1)) / 13;
			const int gy = floor->yCoord + floor->mouseRelY + floor->mouseSizeY / 2;
			const int col = (gx - 128) / 8, row = (gy - 136) / 8;
			if (col < 0 || col >= 40 || row < 0 || row >= 24 || blockedIn(fileGrid, col, row))
				continue;
			if (ABS(gx - foster->xCoord) < 48)
				continue;
			const uint16 startX = foster->xCoord, startY = foster->yCoord;
			_system.pushMouse(OSystem::kEventMouseMove, gx - 128, gy - 136);
			frames(2);
			_system.pushMouse(OSystem::kEventLButtonDown, gx - 128, gy - 136);
			_system.pushMouse(OSystem::kEventLButtonUp, gx - 128, gy - 136);
			bool routed = false;
			std::set<std::pair<int, int>> cells;
			for (int f = 0; f < 200; f++) {
				frames(1);
				if (foster->logic == 3 || foster->logic == 4)
					routed = true;
				if ((foster->xCoord & 7) == 0 && (foster->yCoord & 7) == 0)
					cells.insert({(foster->xCoord - 128) / 8, (foster->yCoord - 136) / 8});
			}
			if (!routed || (foster->xCoord == startX && foster->yCoord == startY))
				continue;
			walked = true;
			EXPECT_EQ(foster->downFlag, 0) << "the route finder found the route";
			for (const auto &c : cells) {
				ASSERT_TRUE(c.first >= 0 && c.first < 40 && c.second >= 0 && c.second < 24);
				EXPECT_FALSE(blockedIn(fileGrid, c.first, c.second)) << c.first << "," << c.second;
			}
			EXPECT_GT(cells.size(), 3u);
		}
		if (walked)
			break;
	}
	free(fileGrid);
	EXPECT_TRUE(walked) << "no click on the floor walked Foster";
}

TEST_F(PlayTest, RealDataSaveChangeRestore) {
	SKIP_WITHOUT_DATA();
	SkyEngine *engine = startGame();
	frames(30);
	Sky::Control *control = engine->control();
	const std::vector<uint16> before = snapshot();
	const uint32 screenBefore = Sky::Logic::_scriptVariables[Sky::kVarScreen];

	control->setSelectedSlot(4);
	ASSERT_EQ(control->writeSlot(), Sky::Control::kGameSaved);
	EXPECT_TRUE(SkyTest::fileExists(_linked->file("SKY-QX.004")));

	// Walk on: logic cycles and a few changes of our own.
	frames(60);
	cpt(Sky::kCptFoster)->xCoord = 300;
	Sky::Logic::_scriptVariables[700] = 1234;
	ASSERT_NE(snapshot(), before);

	ASSERT_EQ(control->readSaveFile(false), Sky::Control::kGameRestored);
	EXPECT_EQ(snapshot(), before);
	EXPECT_EQ(Sky::Logic::_scriptVariables[Sky::kVarScreen], screenBefore);
	frames(20);

	// A damaged copy of the save leaves the game as it is, with the message.
	struct Damage {
		const char *what;
		int cut;      // bytes cut from the end of the block
		int revision; // 0: as it is
		int version;
		const char *message;
	} damages[] = {{"truncated", 100, 0, 0, "Can't read from file"},
	               {"revision 7", 0, 7, 0, "Unknown save file revision (7)"},
	               {"revision 4", 0, 4, 0, "This savegame version is unsupported."},
	               {"floppy version", 0, 0, 288, "This savegame was created by"},
	               {"a version after the last CD release", 0, 0, 373, "This savegame was created by"},
	               {"version 0xFFFFFFFF", 0, 0, -1, "This savegame was created by"}};
	std::vector<byte> block(Sky::Control::kMaxSaveBlock);
	const uint32 size = control->buildSaveBlock(block.data());
	block.resize(size);
	// Writes a block through the save files, as the game writes its saves.
	auto saveBlock = [&](const char *name, const std::vector<byte> &b) {
		Common::OutSaveFile *out = engine->getSaveFileManager()->openForSaving(name);
		ASSERT_NE(out, nullptr);
		out->write(b.data(), (uint32)b.size());
		ASSERT_TRUE(out->finalize());
		delete out;
	};
	// The restore from the slot fails with a message starting with the given text and leaves
	// the game as it was.
	auto expectRefused = [&](uint16 slot, const std::string &what, const char *message) {
		cpt(Sky::kCptFoster)->xCoord = 200;
		const std::vector<uint16> now = snapshot();
		_messages.clear();
		control->setSelectedSlot(slot);
		EXPECT_EQ(control->readSaveFile(false), Sky::Control::kRestoreFailed) << what;
		EXPECT_EQ(snapshot(), now) << what;
		ASSERT_FALSE(_messages.empty()) << what;
		EXPECT_EQ(_messages.back().rfind(message, 0), 0u) << what << ": " << _messages.back();
	};
	for (const Damage &d : damages) {
		std::vector<byte> b = block;
		if (d.revision)
			WRITE_LE_UINT32(b.data() + 4, (uint32)d.revision);
		if (d.version)
			WRITE_LE_UINT32(b.data() + 8, (uint32)d.version);
		if (d.cut)
			b.resize(b.size() - d.cut);
		saveBlock("SKY-QX.007", b);
		expectRefused(7, d.what, d.message);
	}

	// The saves of the other CD releases load.
	for (uint32 version : {365u, 368u}) {
		std::vector<byte> b = block;
		WRITE_LE_UINT32(b.data() + 8, version);
		saveBlock("SKY-QX.007", b);
		control->setSelectedSlot(7);
		EXPECT_EQ(control->readSaveFile(false), Sky::Control::kGameRestored) << version;
	}

	// The file's own damage behind the block: a wrong check sum or a trailer cut by 1 to 9
	// bytes refuses the restore although the block itself reads whole.
	const std::vector<unsigned char> good = SkyTest::readWholeFile(_linked->file("SKY-QX.004"));
	ASSERT_GT(good.size(), 20u);
	std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
	std::vector<unsigned char> badSum = good;
	badSum[good.size() - 8] ^= 0x5A;
	files.push_back({"check sum", badSum});
	for (size_t cut : {1, 4, 9})
		files.push_back({"cut by " + std::to_string(cut),
		                 std::vector<unsigned char>(good.begin(), good.end() - (long)cut)});
	for (const auto &f : files) {
		SkyTest::writeWholeFile(_linked->file("SKY-QX.008"), f.second);
		expectRefused(8, f.first, "Can't read from file 'SKY-QX.008'");
	}

	// A block that is whole but names a state the game cannot run: refused before anything
	// is restored, so the running game stays as it was.
	Sky::SkyCompact *sc = engine->compact();
	// Where a saved compact's words begin in the block.
	auto savedAt = [&](uint16 id) {
		size_t at = Sky::Control::kSaveHeaderSize;
		for (uint16 i = 0; i < sc->numSaveIds() && sc->saveIds()[i] != id; i++) {
			uint16 elems = 0;
			if (sc->fetchCptInfo(sc->saveIds()[i], &elems))
				at += 2 * elems;
		}
		return at;
	};
	const size_t fosterAt = savedAt(Sky::kCptFoster);
	const uint16 routeId = cpt(Sky::kCptFoster)->routeData;
	const size_t routeAt = savedAt(routeId);
	const std::string routeMessage = "Restore failed! Compact " + std::to_string(routeId) + ": route direction 7";
	struct Field {
		const char *what;
		size_t at;
		uint32 value;
		bool wide;
		const char *message;
	} fields[] = {
		{"logic mode 32768", fosterAt, 32768, false, "Restore failed! Compact 3: unknown logic mode 32768"},
		{"logic mode 65534", fosterAt, 65534, false, "Restore failed! Compact 3: unknown logic mode 65534"},
		{"mega set 100", fosterAt + 2 * 54, 100, false, "Restore failed! Compact 3: invalid mega set 100"},
		{"mega set 576", fosterAt + 2 * 54, 576, false, "Restore failed! Compact 3: invalid mega set 576"},
		{"missing background", 32 + 4 * Sky::kVarLayer0Id, 299, true, "Restore failed! The savegame's background (item 299)"},
		{"draw list out of the tables", 32 + 4 * Sky::kVarDrawListNo, 0xEFFF, true, "Restore failed! Draw list 0 names no compact"},
		{"draw list past a word", 32 + 4 * Sky::kVarDrawListNo, 0x10000, true, "Restore failed! Draw list 0 names no compact"},
		// The fields the game fetches compacts, scripts and tables through once it runs on.
		{"a walk animation of size set 1 (one byte changed)", fosterAt + 2 * (55 + 14 + 7), 0xF0E3, false,
		 "Restore failed! Compact 3: animation of a size set 61667 names nothing the game has"},
		{"place", fosterAt + 2 * 4, 0xEFFF, false, "Restore failed! Compact 3: place 61439"},
		{"graphics program", fosterAt + 2 * 23, 0x9000, false, "Restore failed! Compact 3: graphics program 36864"},
		{"direction", fosterAt + 2 * 35, 9, false, "Restore failed! Compact 3: direction 9"},
		{"script level", fosterAt + 2 * 26, 6, false, "Restore failed! Compact 3: invalid script level 6"},
		{"base script in no module", fosterAt + 2 * 27, 0xF001, false, "Restore failed! Compact 3: script 61441"},
		{"route direction", routeAt, 0x70001, true, routeMessage.c_str()},
		{"logic list", 32 + 4 * Sky::kVarLogicListNo, 0xEFFF, true, "Restore failed! The savegame's logic list names no compact"},
		{"mouse list", 32 + 4 * Sky::kVarMouseListNo, 0x10000, true, "Restore failed! The savegame's mouse list names no compact"},
		{"item under the pointer", 32 + 4 * Sky::kVarSpecialItem, 0xE001, true, "Restore failed! The item under the pointer"},
		{"leave script", 32 + 4 * Sky::kVarGetOff, 0xF002, true, "Restore failed! The pointer's leave script"},
	};
	ASSERT_NE(routeId, 0);
	for (const Field &f : fields) {
		std::vector<byte> b = block;
		if (f.wide)
			WRITE_LE_UINT32(b.data() + f.at, f.value);
		else
			WRITE_LE_UINT16(b.data() + f.at, (uint16)f.value);
		saveBlock("SKY-QX.009", b);
		expectRefused(9, f.what, f.message);
	}
	frames(20);
	EXPECT_FALSE(SkyEngine::_systemVars.quitGame);
}

TEST_F(PlayTest, RealDataRestartReturnsTheStartOfGameImage) {
	SKIP_WITHOUT_DATA();
	SkyEngine *engine = startGame();
	frames(5);
	// The image the game starts from, as a save block.
	uint32 resetSize = 0;
	byte *reset = engine->compact()->buildResetImage(372, &resetSize);
	ASSERT_NE(reset, nullptr);
	frames(80);
	cpt(Sky::kCptFoster)->xCoord = 333;
	Sky::Logic::_scriptVariables[700] = 99;

	engine->control()->restartFromBeginning();
	EXPECT_EQ(SkyEngine::_systemVars.pastIntro, 1);
	// Variables and compacts hold the image again.
	for (uint32 i = 0; i < Sky::kNumScriptVars; i++) {
		if (i == Sky::kVarCurSection)
			continue;
		ASSERT_EQ(Sky::Logic::_scriptVariables[i], READ_LE_UINT32(reset + 32 + 4 * i)) << i;
	}
	const byte *p = reset + Sky::Control::kSaveHeaderSize;
	Sky::SkyCompact *c = engine->compact();
	for (uint16 i = 0; i < c->numSaveIds(); i++) {
		uint16 elems = 0;
		const uint16 *w = (const uint16 *)c->fetchCptInfo(c->saveIds()[i], &elems);
		if (!w)
			continue;
		for (uint16 k = 0; k < elems; k++, p += 2)
			ASSERT_EQ(w[k], READ_LE_UINT16(p)) << c->saveIds()[i] << " word " << k;
	}
	free(reset);
	frames(20);
	EXPECT_FALSE(SkyEngine::_systemVars.quitGame);
}

TEST_F(PlayTest, RealDataAutosaveAndSlotFiles) {
	SKIP_WITHOUT_DATA();
	SkyEngine *engine = startGame();
	frames(10);
	Sky::Control *control = engine->control();
	EXPECT_FALSE(control->hasAutosaveFile());
	control->writeAutosave();
	EXPECT_TRUE(control->hasAutosaveFile());
	EXPECT_TRUE(SkyTest::fileExists(_linked->file("SKY-QX-CD.ASD")));
	EXPECT_TRUE(_messages.empty());

	// Slot 0 is "SKY-QX.000".
	control->setSelectedSlot(0);
	ASSERT_EQ(control->writeSlot(), Sky::Control::kGameSaved);
	EXPECT_TRUE(SkyTest::fileExists(_linked->file("SKY-QX.000")));
}

// Seeded random play: pointer moves, clicks and keys reach the game, its control panel and
// its modal waits alike, with saves and restores in between. Nothing may end the program,
// and the game runs on (a quit through the panel starts a new one).
TEST_F(PlayTest, RealDataRandomPlaySurvives) {
	SKIP_WITHOUT_DATA();
	std::mt19937 rng(20261215);
	auto rnd = [&](int n) { return (int)(rng() % (unsigned)n); };
	// Input arrives on the virtual clock, so the panel and every wait of the game get some.
	_system.afterTick = [&]() {
		if (_system.events.size() > 2 || rnd(3))
			return;
		const int x = rnd(320), y = rnd(200), kind = rnd(100);
		const int keys[] = {27, 13, 8, ' ', '0' + rnd(10), 'a' + rnd(26)};
		if (kind < 65)
			_system.pushMouse(OSystem::kEventMouseMove, x, y);
		if (kind >= 45 && kind < 65) {
			_system.pushMouse(OSystem::kEventLButtonDown, x, y);
			_system.pushMouse(OSystem::kEventLButtonUp, x, y);
		} else if (kind >= 65 && kind < 75) {
			_system.pushMouse(OSystem::kEventRButtonDown, x, y);
			_system.pushMouse(OSystem::kEventRButtonUp, x, y);
		} else if (kind >= 75 && kind < 77) {
			_system.pushKey(286, 319); // F5: the control panel
		} else if (kind >= 77) {
			const int k = keys[rnd(ARRAYSIZE(keys))];
			_system.pushKey(k, (uint16)k);
		}
	};
	startGame();
	int saved = 0, restored = 0, games = 1, lastSlot = -1;
	for (int frame = 0; frame < 3000; frame++) {
		if (SkyEngine::_systemVars.quitGame) {
			// A new game starts in a new folder, without the saves of the last.
			_engine.reset();
			startGame();
			games++;
			lastSlot = -1;
		}
		_engine->runFrame();
		const int act = rnd(1000);
		Sky::Control *control = _engine->control();
		if (act < 4 && control->mayOpenSlots()) {
			lastSlot = rnd(3);
			control->setSelectedSlot((uint16)lastSlot);
			saved += control->writeSlot() == Sky::Control::kGameSaved;
		} else if (act < 6 && lastSlot >= 0) {
			control->setSelectedSlot((uint16)lastSlot);
			restored += control->readSaveFile(false) == Sky::Control::kGameRestored;
		}
	}
	_system.afterTick = nullptr;
	EXPECT_GT(saved, 0);
	EXPECT_GT(restored, 0);
	EXPECT_GT(games, 1) << "the panel's quit was reached";
	// Still playing: the next frames run and the logic moves on.
	const uint32 before = _system.getMillis();
	frames(20);
	EXPECT_FALSE(SkyEngine::_systemVars.quitGame);
	EXPECT_GT(_system.getMillis(), before);
}

} // End of anonymous namespace
