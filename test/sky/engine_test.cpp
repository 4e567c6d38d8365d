// The engine on the real release, headless: plugin and detection, start-up, the first room
// and a few hundred logic cycles.
#include "sky/sky.h"

#include "base/gameDetector.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/timer.h"
#include "sky/adlibmusic.h"
#include "sky/compact.h"
#include "sky/control.h"
#include "sky/debugger.h"
#include "sky/disk.h"
#include "sky/gmmusic.h"
#include "sky/logic.h"
#include "sky/mt32music.h"
#include "sky/screen.h"
#include "support/temp_dir.h"

#include "engine_fixture.h"
#include "sky_data.h"
#include "sky_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <unistd.h>
#include <vector>

namespace {

using Common::ConfigManager;
using Sky::SkyEngine;

using SkyTest::EngineFixture;

// The registration array must end in a null pointer, since no count is passed with it. The plugin
// is then found by its display name rather than by its position. The manager is a singleton that
// outlives this test, so the plugins are unloaded at the end.
TEST(SkyPluginTest, ListsTheGameAndDetectsItsFolder) {
	const PluginManager::RegisterFunc registrations[] = {Engine_SKY_registerPlugin, nullptr};
	PluginManager &pm = PluginManager::instance();
	pm.loadPlugins(registrations);
	const Plugin *sky = nullptr;
	for (const Plugin *p : pm.getPlugins())
		if (!strcmp(p->getName(), "Beneath a Steel Sky"))
			sky = p;
	ASSERT_NE(sky, nullptr);
	GameList games = sky->getSupportedGames();
	ASSERT_EQ(games.size(), 1u);
	EXPECT_STREQ(games[0].gameid, "sky");
	EXPECT_STREQ(games[0].description, "Beneath a Steel Sky");
	EXPECT_EQ(games[0].features, 0u);

	// Detection goes by name alone: a file holding the single byte "x" is accepted, in upper or
	// lower case. A folder called sky.dsk is not a match, and neither is sky.dnr on its own.
	struct Case {
		const char *file;
		bool asFolder;
		bool detected;
	} cases[] = {{"sky.dsk", false, true}, {"SKY.DSK", false, true}, {"sky.dsk", true, false}, {"sky.dnr", false, false}};
	for (const Case &c : cases) {
		TestSupport::TempDir dir;
		if (c.asFolder)
			dir.makeDir(c.file);
		else
			dir.writeFile(c.file, "x");
		// The list has to include folders, or the third case would pass without the plugin ever
		// seeing an entry named sky.dsk.
		FSList files = FilesystemNode(dir.path().c_str()).listDir(AbstractFilesystemNode::kListAll);
		DetectedGameList found = sky->detectGames(files);
		ASSERT_EQ(found.size(), c.detected ? 1u : 0u) << c.file;
		if (c.detected) {
			EXPECT_STREQ(found[0].gameid, "sky");
			EXPECT_EQ(found[0].language, Common::kLanguageEnglishGB);
			EXPECT_EQ(found[0].platform, -1);
		}
	}
	pm.unloadAllPlugins();
}

// The expanded palette of 6-bit palette data, as the platform receives it.
std::vector<byte> expandPalette(const byte *data) {
	// The result is packed as three bytes a colour for 240 colours, so data must hold at least 720
	// bytes.
	std::vector<byte> out;
	// The top two of the six bits are repeated at the bottom, so the full range is reached: 63
	// becomes 252 + 3 = 255, 16 becomes 64 + 1 = 65, and 0 stays 0.
	for (int i = 0; i < 240 * 3; i++)
		out.push_back((byte)(((data[i] & 63) << 2) + ((data[i] & 63) >> 4)));
	return out;
}

// This is a macro because GTEST_SKIP returns from the function it stands in, so it has to expand
// inside the test body. It comes first in each test, before linkData or start needs the release's
// files.
#define SKIP_WITHOUT_DATA() \
	if (_data.empty())      \
	GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)"

TEST_F(EngineFixture, RealDataStartsInTheFirstRoom) {
	SKIP_WITHOUT_DATA();
	SkyEngine *engine = start(linkData());
	EXPECT_EQ(SkyEngine::_systemVars.gameVersion, 372u);
	EXPECT_TRUE(SkyEngine::isCdVersion());
	EXPECT_FALSE(SkyEngine::isDemoVersion());
	EXPECT_EQ(SkyEngine::_systemVars.frameMillis, 50);
	EXPECT_TRUE(SkyEngine::_systemVars.flags & Sky::kFlagAllowSpeech);
	// The resident files.
	for (uint32 nr : {49u, 50u, 73u, 262u, 36u, 263u, 272u})
		EXPECT_NE(SkyEngine::fetchItem(nr), nullptr) << nr;

	// The seed is fixed before startGame, so that random numbers drawn by the first scripts are
	// the same on every run.
	engine->logic()->random().setSeed(1);
	engine->startGame();
	const uint32 *vars = Sky::Logic::_scriptVariables;
	EXPECT_EQ(SkyEngine::_systemVars.pastIntro, 1);
	EXPECT_EQ(vars[Sky::kVarScreen], 0u);
	EXPECT_EQ(vars[Sky::kVarLogicListNo], 4182u);
	EXPECT_EQ(vars[Sky::kVarCurSection], 0u);
	EXPECT_EQ(engine->logic()->currentSection(), 0u);

	// The room's palette, from its compact, reached the platform.
	const uint32 palette = SkyEngine::_systemVars.currentPalette;
	// The variable holds the number of a compact, not the colours. Fetching that compact gives the
	// 6-bit data that expandPalette turns into the expected bytes.
	EXPECT_EQ(palette, 4316u);
	const std::vector<byte> expected = expandPalette((const byte *)engine->compact()->fetchCpt((uint16)palette));
	// Two counts over the 720 colour components. The difference must be zero, and more than 300
	// must be non-zero, because two black palettes would also agree with each other.
	int differ = 0, lit = 0;
	for (int c = 0; c < 240; c++)
		for (int k = 0; k < 3; k++) {
			// The platform keeps four bytes a colour and the expected list three, so colour 10
			// starts at byte 40 in one and at byte 30 in the other. The fourth byte is not
			// compared.
			differ += _system.palette[c * 4 + k] != expected[c * 3 + k];
			lit += _system.palette[c * 4 + k] != 0;
		}
	EXPECT_EQ(differ, 0);
	EXPECT_GT(lit, 300);
}

// Each case starts a whole engine with its own settings and looks at the class of the music object
// it made. The native_mt32 setting decides between the two MIDI classes under the "null" driver,
// but does not move "adlib" away from Adlib.
TEST_F(EngineFixture, RealDataMusicDriverSetting) {
	SKIP_WITHOUT_DATA();
	enum Kind { kAdlib,
		        kGm,
		        kMt32 };
	struct Case {
		const char *driver;
		const char *nativeMt32;
		Kind kind;
		uint32 flag;
	} cases[] = {{"", "false", kAdlib, Sky::kFlagAdlibMusic},
	             {"auto", "false", kAdlib, Sky::kFlagAdlibMusic},
	             {"adlib", "true", kAdlib, Sky::kFlagAdlibMusic},
	             {"null", "false", kGm, Sky::kFlagMidiMusic},
	             {"null", "true", kMt32, Sky::kFlagMidiMusic}};
	const std::string data = linkData();
	for (const Case &c : cases) {
		set("music_driver", c.driver);
		set("native_mt32", c.nativeMt32);
		start(data);
		Sky::MusicBase *music = _engine->music();
		// All three casts are made and compared, so a case fails both when the wanted class is
		// missing and when the object also passes for another.
		const bool adlib = dynamic_cast<Sky::AdlibMusic *>(music) != nullptr;
		const bool gm = dynamic_cast<Sky::GmMusic *>(music) != nullptr;
		const bool mt32 = dynamic_cast<Sky::MT32Music *>(music) != nullptr;
		EXPECT_EQ(adlib, c.kind == kAdlib) << c.driver << " " << c.nativeMt32;
		EXPECT_EQ(gm, c.kind == kGm) << c.driver << " " << c.nativeMt32;
		EXPECT_EQ(mt32, c.kind == kMt32) << c.driver << " " << c.nativeMt32;
		// Both music bits are kept by the mask, so a start that set the two together would fail,
		// as well as one that set the wrong bit.
		const uint32 musicFlags = SkyEngine::_systemVars.flags & (Sky::kFlagAdlibMusic | Sky::kFlagMidiMusic);
		EXPECT_EQ(musicFlags, c.flag) << c.driver;
		EXPECT_EQ(music->musicVolume(), 96) << "half the music_volume setting";
		// The old engine is destroyed before the next settings are applied, and events still
		// queued are dropped so that the next engine does not receive them.
		_engine.reset();
		_system.events.clear();
	}
}

TEST_F(EngineFixture, RealDataRunsAFewHundredCycles) {
	SKIP_WITHOUT_DATA();
	SkyEngine *engine = start(linkData());
	engine->logic()->random().setSeed(1);
	engine->startGame();
	// Taken after startGame, so the time spent starting up is not counted against the 300 frames.
	const uint32 clockAtStart = _system.millis;
	Sky::SkyCompact *cpt = engine->compact();
	// Sets keep each frame number once, so their size tells how many different pictures an object
	// went through. An animation that stands still ends with a size of 1.
	std::set<uint16> fanFrames, guardFrames;
	for (int frame = 0; frame < 300; frame++) {
		engine->runFrame();
		fanFrames.insert(cpt->fetchCpt(4102)->frame);
		guardFrames.insert(cpt->fetchCpt(4100)->frame);
		ASSERT_FALSE(SkyEngine::_systemVars.quitGame);
	}
	// 300 frames of 50 ms on the virtual clock.
	EXPECT_GE(_system.millis - clockAtStart, 300u * 50);
	// The upper bound leaves one second of slack over the 15,000 ms, so frames that regularly
	// waited too long would show up here.
	EXPECT_LT(_system.millis - clockAtStart, 300u * 50 + 1000);

	const uint32 *vars = Sky::Logic::_scriptVariables;
	// The opening scripts handed control to the player (fn_add_human), and the room's
	// animations run: the fan's program of mode 6 and the guard's frames.
	EXPECT_EQ(vars[Sky::kVarMouseStatus], 6u);
	EXPECT_EQ(vars[Sky::kVarScreen], 0u);
	EXPECT_GE(fanFrames.size(), 2u);
	EXPECT_GE(guardFrames.size(), 3u);
	// The bounds are the visible room in compact coordinates, whose top left corner is (128, 136):
	// 448 - 128 = 320 pixels across and 328 - 136 = 192 down.
	Sky::Compact *foster = cpt->fetchCpt(Sky::kCptFoster);
	EXPECT_EQ(foster->screen, 0);
	EXPECT_GE(foster->xCoord, 128);
	EXPECT_LT(foster->xCoord, 448);
	EXPECT_GE(foster->yCoord, 136);
	EXPECT_LT(foster->yCoord, 328);

	// What the platform shows is the engine's picture, and it is not black.
	const byte *picture = engine->screen()->giveCurrent();
	EXPECT_EQ(memcmp(_system.screen.data(), picture, 320 * 192), 0);
	// The two buffers could agree and still be blank, so the distinct colour numbers in the
	// picture are counted as well.
	std::set<byte> colours(_system.screen.begin(), _system.screen.begin() + 320 * 192);
	EXPECT_GT(colours.size(), 64u);

	// Most 16x8 blocks show the room's background exactly: a wrong unpacker or block
	// order would leave few of them.
	const byte *background = (const byte *)SkyEngine::fetchItem(vars[Sky::kVarLayer0Id]);
	ASSERT_NE(background, nullptr);
	int same = 0;
	// The 320x192 picture is 20 blocks across and 24 down, 480 in all. The background stores them
	// one after another, 128 bytes each, while the picture is stored by lines. Block 21 is at x
	// 16, y 8 of the picture and at byte 2688 of the background.
	for (int block = 0; block < 480; block++) {
		const int bx = (block % 20) * 16, by = (block / 20) * 8;
		bool equal = true;
		for (int line = 0; line < 8 && equal; line++)
			equal = !memcmp(picture + (by + line) * 320 + bx, background + block * 128 + line * 16, 16);
		same += equal;
	}
	// Not all 480 can be asked for, because a block that a sprite touches no longer equals the
	// background.
	EXPECT_GT(same, 300);

	// Foster's frame is drawn where his compact and his sprite header put it.
	const byte *sprite = (const byte *)SkyEngine::fetchItem(foster->frame >> 6);
	ASSERT_NE(sprite, nullptr);
	// The upper bits of the frame number select the sprite file and the low six the picture in it.
	// The header fields are little-endian 16-bit values: width, height and the byte size of one
	// picture.
	const int w = READ_LE_UINT16(sprite + 6), h = READ_LE_UINT16(sprite + 8), size = READ_LE_UINT16(sprite + 10);
	// The offsets are signed, hence the cast: 0xFFF0 must move the sprite 16 pixels left, not
	// 65,520 right. Subtracting 128 and 136 turns compact coordinates into picture coordinates.
	const int x0 = foster->xCoord + (int16)READ_LE_UINT16(sprite + 16) - 128;
	const int y0 = foster->yCoord + (int16)READ_LE_UINT16(sprite + 18) - 136;
	// Pictures follow the 22-byte header without gaps. For frame 4162 the file is 4162 >> 6 = 65
	// and the picture is 4162 & 63 = 2, so its pixels start at 22 + 2 * size.
	const byte *pixels = sprite + 22 + (foster->frame & 63) * size;
	int opaque = 0, shown = 0;
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++) {
			const int sx = x0 + x, sy = y0 + y;
			// Colour 0 is transparent and shows what lies behind it, so it proves nothing. Pixels
			// outside the picture are left out too, and so is its last column, 319.
			if (!pixels[y * w + x] || sx < 0 || sx >= 319 || sy < 0 || sy >= 192)
				continue;
			opaque++;
			shown += picture[sy * 320 + sx] == pixels[y * w + x];
		}
	EXPECT_GT(opaque, 200);
	// A fifth of the pixels may differ, which leaves room for something drawn in front of him. The
	// count above makes sure that the share is taken from a real number of pixels.
	EXPECT_GT(shown, opaque * 8 / 10);
}

TEST_F(EngineFixture, RealDataKeysAndFrameTiming) {
	SKIP_WITHOUT_DATA();
	SkyEngine *engine = start(linkData());
	engine->startGame();
	engine->runFrame();

	// Measures one frame on the virtual clock, so the results do not depend on the speed of the
	// machine running the test.
	auto frameTime = [&]() {
		const uint32 before = _system.millis;
		engine->runFrame();
		return _system.millis - before;
	};
	EXPECT_GE(frameTime(), 45u);

	_system.pushKey('f', 'f', OSystem::kKeyFlagCtrl);
	engine->runFrame(); // the key arrives in this frame's wait
	engine->runFrame(); // and acts here
	// Ctrl+F toggles bit 0 of the mode and Ctrl+G bit 1, so both together read 3. Each key needs
	// two frames before its effect can be measured, which is why every push here is followed by
	// two calls.
	EXPECT_EQ(engine->fastMode(), 1u);
	EXPECT_EQ(frameTime(), 10u);
	_system.pushKey('g', 'g', OSystem::kKeyFlagCtrl);
	engine->runFrame();
	engine->runFrame();
	EXPECT_EQ(engine->fastMode(), 3u);
	EXPECT_EQ(frameTime(), 0u) << "no wait wins while both are set";
	_system.pushKey('g', 'g', OSystem::kKeyFlagCtrl);
	engine->runFrame();
	engine->runFrame();
	// The second Ctrl+G clears only its own bit. Ctrl+F is still on, so the frame is back to its
	// 10 ms and not to the normal length.
	EXPECT_EQ(frameTime(), 10u);
	_system.pushKey('f', 'f', OSystem::kKeyFlagCtrl);
	engine->runFrame();
	engine->runFrame();
	EXPECT_EQ(engine->fastMode(), 0u);

	// A frame that took 300 ms: the clock is reset, no burst of short frames follows.
	engine->runFrame();
	// The jump is made between frames, so the next one finds itself already late and does not
	// wait. The one after must have its normal length again.
	_system.advanceMillis(300);
	EXPECT_EQ(frameTime(), 0u);
	EXPECT_GE(frameTime(), 45u);

	// P pauses at half brightness; any key, even Escape, only resumes.
	const byte litColour = _system.palette[4 * 100];
	_system.pushKey('p', 'p');
	engine->runFrame();
	// Escape is queued before the frame in which P takes effect, so that the pause finds a key to
	// end it. The palette is compared with the colour read before, to see that full brightness
	// came back.
	_system.pushKey(27, 27);
	engine->runFrame();
	EXPECT_EQ(SkyEngine::_systemVars.paused, 0);
	EXPECT_EQ(_system.palette[4 * 100], litColour);

	// F10's key value is 291, whose low byte is '#': it does not open the debugger.
	_system.pushKey(291, 291);
	engine->runFrame();
	engine->runFrame();
	EXPECT_FALSE(engine->debugger()->isAttached());

	// Quit ends the loop; run's end waits 1.5 s and a quit then changes nothing.
	_system.pushMouse(OSystem::kEventQuit, 0, 0);
	engine->runFrame();
	EXPECT_EQ(SkyEngine::_systemVars.quitGame, 1);
	const uint32 before = _system.millis;
	_system.pushMouse(OSystem::kEventQuit, 0, 0);
	engine->endGame();
	EXPECT_GE(_system.millis - before, 1500u);
}

TEST_F(EngineFixture, RealDataAutosaveRestoresAtStart) {
	SKIP_WITHOUT_DATA();
	// Both the saving and the restoring engine are started on this one folder, because the
	// autosave is written next to the game files.
	const std::string dir = linkData();
	{
		SkyEngine *engine = start(dir);
		engine->startGame();
		for (int i = 0; i < 20; i++)
			engine->runFrame();
		// Two values the game would not arrive at by itself, one script variable and one compact
		// field, set by hand just before saving. Finding them again shows that the save was
		// loaded.
		Sky::Logic::_scriptVariables[700] = 4242;
		engine->compact()->fetchCpt(Sky::kCptFoster)->xCoord = 300;
		engine->control()->writeAutosave();
		_engine.reset();
	}
	EXPECT_TRUE(SkyTest::fileExists(dir + "SKY-QX-CD.ASD"));
	set("save_slot", "0");
	SkyEngine *engine = start(dir);
	engine->startGame();
	EXPECT_EQ(Sky::Logic::_scriptVariables[700], 4242u);
	EXPECT_EQ(engine->compact()->fetchCpt(Sky::kCptFoster)->xCoord, 300);
	EXPECT_EQ(SkyEngine::_systemVars.pastIntro, 1);
	// A restored state also has to run, not just hold the right values.
	for (int i = 0; i < 20; i++)
		engine->runFrame();

	// A slot that does not exist falls through to a normal start.
	_engine.reset();
	set("save_slot", "5");
	engine = start(dir);
	engine->startGame();
	// The script variables are static and outlast the engine, so 4242 would still be here if a
	// normal start did not clear them. That also means the 4242 found earlier came from the
	// autosave.
	EXPECT_EQ(Sky::Logic::_scriptVariables[700], 0u);
}

TEST_F(EngineFixture, RealDataSaveBlocks) {
	SKIP_WITHOUT_DATA();
	SkyEngine *engine = start(linkData());
	engine->startGame();
	engine->runFrame();
	Sky::Control *control = engine->control();

	std::vector<byte> block(Sky::Control::kMaxSaveBlock);
	const uint32 size = control->buildSaveBlock(block.data());
	EXPECT_EQ(size, 56730u) << "the same layout as the start-of-game image";
	// The block opens with three little-endian 32-bit values: its own size, the save revision and
	// the game version. The cases below patch the last two in place, at offsets 4 and 8.
	EXPECT_EQ(READ_LE_UINT32(block.data()), size);
	EXPECT_EQ(READ_LE_UINT32(block.data() + 4), 6u);
	EXPECT_EQ(READ_LE_UINT32(block.data() + 8), 372u);
	block.resize(size);

	// A round trip brings variables and compacts back.
	Sky::Logic::_scriptVariables[700] = 0;
	// Row 1 lies far above the room, so the value cannot be mistaken for a position from the save.
	engine->compact()->fetchCpt(Sky::kCptFoster)->yCoord = 1;
	EXPECT_EQ(control->parseSaveData(block.data(), size), Sky::Control::kGameRestored);
	EXPECT_NE(engine->compact()->fetchCpt(Sky::kCptFoster)->yCoord, 1);

	// Refused before anything changes: revisions and versions it cannot read.
	struct Case {
		uint32 revision, version;
		uint16 result;
	} cases[] = {{7, 372, 107}, {4, 372, 107}, {5, 372, 107}, {6, 288, 107}, {6, 364, 107}, {6, 365, 106}, {6, 368, 106}};
	for (const Case &c : cases) {
		// Each case patches a fresh copy, so one case's revision or version does not leak into the
		// next.
		std::vector<byte> b = block;
		WRITE_LE_UINT32(b.data() + 4, c.revision);
		WRITE_LE_UINT32(b.data() + 8, c.version);
		// 77 is a marker that loading the block's variables would overwrite. It is checked only
		// where the result is 107, as no claim is made about the variables after 106.
		Sky::Logic::_scriptVariables[700] = 77;
		EXPECT_EQ(control->parseSaveData(b.data(), size), c.result) << c.revision << " " << c.version;
		if (c.result == 107) {
			EXPECT_EQ(Sky::Logic::_scriptVariables[700], 77u);
		}
	}
	// A block shorter than its compacts is refused before anything changes.
	Sky::Logic::_scriptVariables[700] = 77;
	// Only the size argument is reduced; the buffer and the size in its header stay whole, so the
	// parser has to go by the length it is given.
	EXPECT_EQ(control->parseSaveData(block.data(), size - 100), Sky::Control::kRestoreFailed);
	EXPECT_EQ(Sky::Logic::_scriptVariables[700], 77u);
	ASSERT_FALSE(_messages.empty());
	// Searching backwards from position 0 can match only at the start, so this tests that the
	// message begins with the text, whatever number follows.
	EXPECT_EQ(_messages.back().rfind("Restore failed! Savegame data = ", 0), 0u) << _messages.back();
	EXPECT_EQ(control->parseSaveData(block.data(), 8), Sky::Control::kRestoreFailed);
}

TEST_F(EngineFixture, RealDataWhenSavingIsAllowed) {
	SKIP_WITHOUT_DATA();
	SkyEngine *engine = start(linkData());
	engine->startGame();
	Sky::Control *control = engine->control();
	// The values sit on both sides of each change: 81 and 82, 84 and 85, 85 and 86, 89 and 90, 100
	// and 101. Screen 85 is allowed although its neighbours are not.
	struct Case {
		uint32 screen;
		bool allowed;
	} cases[] = {{0, true}, {81, true}, {82, false}, {84, false}, {85, true}, {86, false}, {89, false}, {90, true}, {100, true}, {101, false}};
	for (const Case &c : cases) {
		Sky::Logic::_scriptVariables[Sky::kVarScreen] = c.screen;
		EXPECT_EQ(control->mayOpenSlots(), c.allowed) << c.screen;
	}
	// Back to a screen that is allowed, so that the refusal below can come only from the flag.
	Sky::Logic::_scriptVariables[Sky::kVarScreen] = 0;
	SkyEngine::_systemVars.flags |= Sky::kFlagChoosing;
	EXPECT_FALSE(control->mayOpenSlots());
}

TEST_F(EngineFixture, RealDataMissingLanguageFallsBack) {
	SKIP_WITHOUT_DATA();
	// A dinner table without file 60600 (British English): "gb" falls back to 60624 (3).
	const std::string dir = linkData();
	std::vector<unsigned char> dnr = SkyTest::readWholeFile(_data + "sky.dnr");
	int renamed = 0;
	// After four bytes the table has entries of eight bytes, each beginning with its file number,
	// low byte first. The loop condition leaves out an incomplete entry at the end.
	for (size_t e = 4; e + 8 <= dnr.size(); e += 8)
		if ((dnr[e] | dnr[e + 1] << 8) == 60600) {
			// Only the number is changed, to 65000 (0xFDE8, stored as E8 FD). The rest of the
			// entry and the length of the table stay as they were, so the other files are still
			// found.
			dnr[e] = (byte)(65000 & 0xFF);
			dnr[e + 1] = (byte)(65000 >> 8);
			renamed++;
		}
	ASSERT_EQ(renamed, 1);
	// The old entry is removed first, because writing through a link would change the release's
	// own file.
	unlink((dir + "sky.dnr").c_str());
	SkyTest::writeWholeFile(dir + "sky.dnr", dnr);
	set("language", "gb");
	start(dir);
	EXPECT_EQ(SkyEngine::_systemVars.language, 3);
}

TEST_F(EngineFixture, RealDataLanguageSetting) {
	SKIP_WITHOUT_DATA();
	struct Case {
		const char *code;
		uint16 wanted;
	} cases[] = {{"en", 3}, {"gb", 0}, {"de", 1}, {"se", 4}, {"zz", 0}};
	for (const Case &c : cases) {
		set("language", c.code);
		SkyEngine *engine = start(linkData());
		// Language n has its text in file 60600 + 8 * n, so German (1) needs 60608. Not every
		// release holds all of them: a language that is missing only has to fall back to one whose
		// file exists.
		const bool present = engine->disk()->hasFile((uint16)(60600 + 8 * c.wanted));
		if (present) {
			EXPECT_EQ(SkyEngine::_systemVars.language, c.wanted) << c.code;
		} else {
			EXPECT_TRUE(engine->disk()->hasFile((uint16)(60600 + 8 * SkyEngine::_systemVars.language))) << c.code;
		}
		_engine.reset();
	}
}

} // End of anonymous namespace
