// Whole built games played headless: clicks build a sentence whose script prints into a
// window, moves an item into the inventory and speaks; quick saves and loads restore the
// world; the in-game panel saves and loads by clicks.
#include "simon_fixture.h"

#include "common/savefile.h"
#include "simon/sound.h"

#include <cstring>

using namespace SimonTest;
using namespace SimonData;

namespace {

// Where the world's hit areas lie on the screen.
const int kVerbX = 10, kVerbY = 145;    // area 101, "Look"
const int kAppleX = 110, kAppleY = 60;  // area 50, the apple
const int kSaveX = 60, kSaveY = 145;    // area 102, the verb whose sentence opens the save panel
const int kLoadX = 110, kLoadY = 145;   // area 103, the load panel
const int kLineX = 100, kLineY = 52;    // area 208, the panel's first line
const int kExitX = 100, kExitY = 92;    // area 205

// A glyph of the subtitle font: a filled box.
GlyphDef box(int w, int h, uint8_t v) {
	GlyphDef g;
	g.width = w;
	g.height = h;
	g.pixels.assign(w * h, v);
	return g;
}

struct PlayWorld {
	Edition edition;
	int row;
};

const PlayWorld kPlayWorlds[] = {
	{kSimon1DosFloppy, kRowDosFloppy},
	{kSimon1DosCd, kRowDosCd},
	{kSimon2Talkie, kRowSimon2Talkie},
	{kFeeble, kRowFeeble},
};

class PlayTest : public EngineFixture {
protected:
	// A room (2) with an apple (3) that has an icon, the player, verbs 101 to 103, windows
	// for the name line (1), the inventory (2), messages (3) and the panel (5).
	static GameScript playScript(Edition e) {
		const Variant v = variantOf(e);
		const bool talkie = v == kScriptSimon1Talkie || v == kScriptSimon2Talkie || v == kScriptFeeble;
		GameScript script = miniScript(e);
		script.strings = {"", "apple", "garden", "You take the apple.", "Ab"};
		ObjectDef apple;
		apple.properties = 0x11;
		apple.values[0] = 1;
		apple.values[4] = 1;
		apple.stringId = 1;
		script.item(3).objects = {apple};

		SubroutineDef startup;
		startup.id = 101;
		LineDef windows;
		Line w(v);
		// The first message, before any window is current, makes the default window slot
		// 0's, where output goes nowhere.
		w.op("UNK_103")
		    .op("SET_PARENT", {-5, 2})
		    .op("LOAD_VGA", {2})
		    .op("UNK_101", {1, 1, 136, 38, 1, 0, 0})
		    .op("UNK_102", {1})
		    .op("UNK_160", {15})
		    .op("UNK_101", {2, 2, 150, 36, 6, 0, 0})
		    .op("UNK_101", {5, 10, 50, 16, 6, 0x10, 0})
		    .op("UNK_101", {3, 1, 100, 38, 3, 0, 0})
		    .op("UNK_102", {3})
		    .op("UNK_160", {15})
		    .op("ADD_ITEM_HITAREA", {1101, kVerbX - 10, 140, 40, 10, -7, 1})
		    .op("ADD_ITEM_HITAREA", {1102, kSaveX - 10, 140, 40, 10, -7, 2})
		    .op("ADD_ITEM_HITAREA", {1103, kLoadX - 10, 140, 40, 10, -7, 3})
		    .op("ADD_ITEM_HITAREA", {4050, kAppleX - 10, kAppleY - 10, 30, 30, 3, 0})
		    .op("ADD_TIMEOUT", {600, 300});
		w.op("SETUP_TEXT", {1, 100, 20, 120}).op("MOUSE_ON");
		windows.code = w.file();
		startup.lines.push_back(windows);

		SubroutineDef sentence;
		sentence.id = 0;
		LineDef take;
		take.verb = 1;
		take.noun1 = 30;
		take.noun2 = -2;
		Line t(v);
		t.op("UNK_102", {3}).op("SHOW_STRING_NL", {3}).op("SET_PARENT", {3, -5}).op("UNK_114", {-5, 2});
		if (talkie)
			t.op("PRINT_STR", {1, 2, 4, 1});
		else
			t.op("PRINT_STR", {1, 2, 4});
		t.op("SET", {20, 1}).op("SET_BIT", {40});
		take.code = t.file();
		// The panel's areas and the panel itself.
		auto panelLine = [&](int verb, const char *opcode) {
			LineDef d;
			d.verb = (int16_t)verb;
			d.noun1 = -1;
			d.noun2 = -1;
			Line p(v);
			p.op("ADD_ITEM_HITAREA", {205, kExitX - 20, kExitY - 2, 40, 6, -7, 0});
			for (int i = 0; i < 6; i++)
				p.op("ADD_ITEM_HITAREA", {208 + i, 80, 50 + 8 * i, 128, 8, -7, 0});
			p.op(opcode);
			d.code = p.file();
			return d;
		};
		sentence.lines = {take, panelLine(2, "SAVE_GAME"), panelLine(3, "LOAD_GAME")};
		script.subroutines = {script.subroutines[0], startup, sentence};
		return script;
	}

	// The world's folder: the script, the charset zone 2 and a voice.
	std::map<std::string, std::string> playFiles(const PlayWorld &w) {
		const ZoneGame g = zoneGameOfRow(w.row);
		const GameScript script = playScript(w.edition);
		ZoneDef charset;
		VgaScript wait(g);
		wait.op("DELAY", {100}).end();
		charset.script.sprites = {{g == kZoneSimon1 ? 200 : 1, wait.bytes()}, {g == kZoneSimon1 ? 202 : 3, wait.bytes()}};
		charset.imageBytes = charsetImageFile(g, {{'A', box(5, 7, 1)}, {'b', box(4, 7, 15)}}).bytes;
		std::map<std::string, std::string> files = zonedGameFiles(w.row, {{2, charset}}, &script);
		// Icon 1: a diagonal of nibble 5.
		IconDef icon;
		const int size = g == kZoneSimon2 ? 20 : 24;
		icon.width = icon.height = size;
		icon.pixels.assign(size * size, 0);
		for (int i = 0; i < size; i++)
			icon.pixels[i * size + i] = 5;
		const std::pair<std::string, std::string> icons = iconFileOf(w.edition, {icon, icon});
		if (!icons.first.empty())
			files[icons.first] = icons.second;
		const std::string voice = soundArchive({wav8(tone8(4000), 11025)});
		switch (w.edition) {
		case kSimon1DosCd:
			files["SIMON.WAV"] = voice;
			break;
		case kSimon2Talkie:
			files["SIMON2.WAV"] = voice;
			break;
		case kFeeble:
			files["VOICES.WAV"] = voice;
			break;
		default:
			break;
		}
		return files;
	}

	std::function<void()> click(int x, int y) {
		return [this, x, y]() {
			_system.pushMouse(OSystem::kEventMouseMove, x, y);
			_system.pushMouse(OSystem::kEventLButtonDown, x, y);
			_system.pushMouse(OSystem::kEventLButtonUp, x, y);
		};
	}
	std::function<void()> key(int k, byte flags = 0) {
		return [this, k, flags]() { _system.pushKey(k, (uint16)k, flags); };
	}
	Simon::SimonEngine *start(const PlayWorld &w) {
		_engine.reset();
		_data.reset(new TestSupport::TempDir());
		set("language", "en");
		set("subtitles", "true");
		writeGame(playFiles(w));
		return makeEngine(w.row);
	}
	// Whether any pixel of the back buffer's rectangle has the colour.
	static bool anyPixel(Simon::SimonEngine *vm, int x0, int y0, int x1, int y1, int colour) {
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++)
				if (vm->_backBuf[y * vm->_screenWidth + x] == colour)
					return true;
		return false;
	}
};

TEST_F(PlayTest, ASentenceOfClicksRunsItsScript) {
	for (const PlayWorld &w : kPlayWorlds) {
		SCOPED_TRACE(w.row);
		Simon::SimonEngine *vm = start(w);
		bool spoke = false;
		runGame(vm, 3000, {{1000, click(kVerbX, kVerbY)},
		                {1500, click(kAppleX, kAppleY)},
		                {2200, [&]() { spoke = vm->sound()->isSpeechPlaying(); }}});
		Simon::Item *apple = vm->derefItem(3);
		EXPECT_EQ(1, vm->_variableArray[20]);
		EXPECT_TRUE(vm->getGameFlag(40));
		// Into the inventory, shown as an icon in window 2 with its hit area.
		EXPECT_EQ(1, apple->parent);
		Simon::TextWindowRecord *inventory = vm->_windowArray[2];
		ASSERT_NE(nullptr, inventory);
		ASSERT_NE(nullptr, inventory->iconArray);
		EXPECT_EQ(apple, inventory->iconArray->entries[0].item);
		const int area = inventory->iconArray->entries[0].hitArea;
		ASSERT_GE(area, 0);
		EXPECT_EQ(0x7FFD, vm->_hitAreas[area].id);
		if (w.edition != kFeeble) {
			// The icon's diagonal of nibble 5 in the icon colours.
			const Simon::HitArea &h = vm->_hitAreas[area];
			EXPECT_EQ(5 | 224, vm->_backBuf[(h.y + 1) * vm->_screenWidth + h.x + 1]);
		}
		// The message in window 3 (rows 100 to 124) in its text colour.
		EXPECT_TRUE(anyPixel(vm, 8, 100, 312, 124, 15));
		// The name line shows the apple's name while the pointer is over it.
		EXPECT_TRUE(anyPixel(vm, 8, 136, 312, 144, 15));
		const bool talkie = (vm->getFeatures() & Simon::kFeatureTalkie) != 0;
		EXPECT_EQ(talkie, spoke);
		// Subtitles: rendered into the charset's first text image and shown as a sprite.
		const uint subtitleSprite = vm->getGameType() == Simon::GType_SIMON1 ? 200 : 1;
		if (vm->_subtitles) {
			EXPECT_TRUE(vm->isSpriteRunning(subtitleSprite, 2));
			const Simon::VgaZoneEntry &z = vm->_vgaBufferPointers[2];
			ASSERT_NE(nullptr, z.imageFile);
			const CharsetFile charset = charsetImageFile(zoneGameOfRow(w.row), {{'A', box(5, 7, 1)}, {'b', box(4, 7, 15)}});
			int inked = 0;
			for (uint32 i = 0; i < 4000; i++)
				inked += z.imageFile[charset.image1 + i] != 0;
			EXPECT_EQ(5 * 7 + 4 * 7 - 7, inked) << "two glyphs one pixel over each other";
		}
	}
}

TEST_F(PlayTest, QuickSaveAndLoadRestoreTheWorld) {
	for (const PlayWorld &w : kPlayWorlds) {
		SCOPED_TRACE(w.row);
		Simon::SimonEngine *vm = start(w);
		uint32 eventTime = 0;
		uint16 flagWord = 0;
		runGame(vm, 6000,
		     {{1000, click(kAppleX, kAppleY)},
		      {2500, [&]() {
			       ASSERT_NE(nullptr, vm->_timeEventList);
			       eventTime = vm->_timeEventList->time;
			       flagWord = vm->_gameFlags[2];
			       vm->_variableArray[77] = -12;
		       }},
		      {2600, key('1', OSystem::kKeyFlagAlt)},
		      {3500, [&]() {
			       // A change of everything a save keeps.
			       vm->_variableArray[20] = 9;
			       vm->_variableArray[77] = 0;
			       vm->setGameFlag(40, false);
			       vm->setItemParent(vm->derefItem(3), vm->derefItem(2));
			       vm->derefItem(3)->state = 55;
			       vm->clearTimeEvents();
			       vm->addTimeEvent(5, 301);
		       }},
		      {4000, key('1', OSystem::kKeyFlagCtrl)}});
		EXPECT_EQ(1, vm->_variableArray[20]);
		EXPECT_EQ(-12, vm->_variableArray[77]);
		EXPECT_TRUE(vm->getGameFlag(40));
		EXPECT_EQ(flagWord, vm->_gameFlags[2]);
		EXPECT_EQ(1, vm->derefItem(3)->parent);
		EXPECT_EQ(0, vm->derefItem(3)->state);
		ASSERT_NE(nullptr, vm->_timeEventList);
		EXPECT_EQ(300, vm->_timeEventList->subroutineId);
		EXPECT_EQ(nullptr, vm->_timeEventList->next);
		// It fires when it was due: 600 s after the start, whatever the clock did meanwhile.
		EXPECT_EQ(eventTime, vm->_timeEventList->time);
		// The quick load lays the inventory out again and runs subroutine 100's flag.
		EXPECT_TRUE(vm->getGameFlag(97));
		ASSERT_NE(nullptr, vm->_windowArray[2]->iconArray);
		EXPECT_EQ(vm->derefItem(3), vm->_windowArray[2]->iconArray->entries[0].item);
		Common::InSaveFile *file = vm->getSaveFileManager()->openForLoading(vm->saveFileName(1));
		ASSERT_NE(nullptr, file);
		char name[19] = {};
		file->read(name, 18);
		delete file;
		EXPECT_STREQ("Quicksave 1", name);
	}
}

TEST_F(PlayTest, ThePanelSavesAndLoadsByClicks) {
	const PlayWorld w = kPlayWorlds[0];
	Simon::SimonEngine *vm = start(w);
	runGame(vm, 9000,
	     {{1000, click(kAppleX, kAppleY)},
	      // The save panel: the first line, a name, Enter.
	      {2000, click(kSaveX, kSaveY)},
	      {2500, click(kAppleX, kAppleY)},
	      {3000, click(kLineX, kLineY)},
	      {3300, key('H')},
	      {3400, key('i')},
	      {3500, key(13)},
	      {4000, [&]() { vm->_variableArray[20] = 4; }},
	      // The load panel: the first line.
	      {5000, click(kLoadX, kLoadY)},
	      {5500, click(kAppleX, kAppleY)},
	      {6000, click(kLineX, kLineY)}});
	Common::InSaveFile *file = vm->getSaveFileManager()->openForLoading("simon1.001");
	ASSERT_NE(nullptr, file);
	char name[19] = {};
	file->read(name, 18);
	delete file;
	EXPECT_STREQ("Hi", name);
	EXPECT_EQ(1, vm->_variableArray[20]);
	EXPECT_EQ(0, vm->_regionCopyRequest);
	for (int id = 208; id <= 213; id++)
		EXPECT_FALSE(vm->isHitAreaEnabled(id)) << id;
}

} // End of anonymous namespace
