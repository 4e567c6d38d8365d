// The VGA interpreter: zones in the ring, sprites on the tick clock, delays, waits, video
// modes, the opcode set, and what the script side asks of it.
#include "simon_fixture.h"

#include "simon/sound.h"

#include <cstdlib>
#include <cstring>

using namespace SimonTest;
using namespace SimonData;

namespace {


// A 16 x 2 image of nibbles 1 to 15 and back.
ImageDef stripe(ImageForm form = kImage4Bit) {
	// Row 0 holds the nibbles 0 to 15 and row 1 holds 15 down to 0, so column 0 is 0 in the first
	// row and 15 in the second. The drawing tests rely on that difference.
	ImageDef img;
	img.form = form;
	img.width = 16;
	img.height = 2;
	for (int i = 0; i < 32; i++)
		img.pixels.push_back((uint8_t)(i < 16 ? i : 31 - i));
	return img;
}

// Builds a small game around zones a test writes itself. world() loads it, runSequence() also runs
// one sequence, and ticks() drives the sprites, so a test sees exact counts and not real time.
class VgaTest : public EngineFixture {
protected:
	typedef ZoneDef Zone;

	// The small game of row's edition with these zones, loaded and its archive open.
	Simon::SimonEngine *world(int row, std::map<int, Zone> zones, std::map<std::string, std::string> extra = {}) {
		std::map<std::string, std::string> files = zonedGameFiles(row, zones);
		// An extra file replaces a zoned file of the same name.
		for (auto &f : extra)
			files[f.first] = f.second;
		writeGame(files);
		Simon::SimonEngine *vm = loadEngine(row);
		vm->openGameArchive();
		return vm;
	}
	// The timer callback is called straight from the test, so n ticks are done when this returns.
	void ticks(Simon::SimonEngine *vm, int n) {
		for (int i = 0; i < n; i++)
			vm->vgaTimerCallback();
	}
	// A sequence run as a video mode.
	Simon::SimonEngine *runSequence(int row, const VgaScript &script, std::vector<ImageDef> images = {stripe()}) {
		// The script becomes sequence 100 of zone 1. Tests read its effects right after the call,
		// without a tick, as a video mode runs its sequence at once.
		Zone z;
		z.script.sequences = {{100, script.bytes()}};
		z.images = images;
		Simon::SimonEngine *vm = world(row, {{1, z}});
		vm->o_set_video_mode_ex(1, 100);
		return vm;
	}
	// The buffer is read as rows of the engine's own screen width, which may differ between
	// editions.
	int pixel(Simon::SimonEngine *vm, const byte *buf, int x, int y) { return buf[y * vm->_screenWidth + x]; }
};

TEST_F(VgaTest, SpritesRunFiveDelayStepsEveryTwoTicks) {
	for (int row : {(int)kRowDosFloppy, (int)kRowSimon2Talkie, (int)kRowFeeble}) {
		SCOPED_TRACE(row);
		// The engine of the last round goes first, since world() left it with an archive open from
		// the directory that is replaced next.
		_engine.reset();
		_data.reset(new TestSupport::TempDir());
		const ZoneGame g = zoneGameOfRow(row);
		VgaScript s(g);
		s.op("ADD_VAR", {30, 1}).op("DELAY", {1});
		// JUMP_REL counts from the end of its own instruction: the script so far, the opcode (two
		// bytes in Simon 1, one otherwise) and a two-byte operand. In Simon 1 a jump alone in its
		// script would need -4 to reach itself.
		const int back = -(int)(s.size() + (g == kZoneSimon1 ? 4 : 3));
		s.op("JUMP_REL", {back}).end();
		Zone z;
		z.script.sprites = {{100, s.bytes()}};
		z.images = {stripe()};
		Simon::SimonEngine *vm = world(row, {{1, z}});
		// The arguments after the window are the zone, the sprite id, x, y and the palette slot.
		vm->loadSprite(0, 1, 100, 0, 0, 0);
		EXPECT_TRUE(vm->isSpriteRunning(100, 1));
		EXPECT_NE(nullptr, vm->_vgaBufferPointers[1].scriptFile);
		// In Simon 2 and The Feeble Files a DELAY unit is the base factor of ticks.
		ticks(vm, 2);
		// Variable 30 counts passes of the loop, and DELAY 1 ends each pass, so its value is the
		// number of delay steps run.
		EXPECT_EQ(5, vm->_variableArray[30]);
		ticks(vm, 4);
		// Six ticks in all are three pairs of five steps.
		EXPECT_EQ(15, vm->_variableArray[30]);
	}
}

TEST_F(VgaTest, SpritesAreDrawnAndReachThePlatformOnce) {
	VgaScript s(kZoneSimon1);
	// The zero offsets leave the sprite where loadSprite puts it. The long delay keeps it standing
	// still, so the later frames have nothing new to show.
	s.op("SET_SPRITE_PALETTE", {0, 0}).op("SET_SPRITE_XY", {1, 0, 0, 0}).op("DELAY", {1000}).end();
	Zone z;
	z.script.sprites = {{100, s.bytes()}};
	// 32 colours of three bytes each, so byte 3 is the red of colour 1.
	std::string palette(96, '\0');
	palette[3] = 10; // colour 1: red 10 x 4
	z.script.palettes = {palette};
	z.images = {stripe()};
	Simon::SimonEngine *vm = world(kRowDosFloppy, {{1, z}});
	vm->loadSprite(0, 1, 100, 2, 3, 1);
	const int frames = _system.updateCount;
	ticks(vm, 2);
	// Palette slot 1 gives colours 16 onward; x counts 8-pixel columns.
	EXPECT_EQ(16 + 1, _system.screen[3 * 320 + 16 + 1]);
	EXPECT_EQ(16 + 15, _system.screen[3 * 320 + 16 + 15]);
	// The second row of the image runs backwards, so its first pixel is nibble 15.
	EXPECT_EQ(16 + 15, _system.screen[4 * 320 + 16]);
	EXPECT_EQ(0, _system.screen[3 * 320 + 16]); // nibble 0 is transparent
	// The platform keeps four bytes a colour, so index 4 is the red of colour 1, scaled from 10 to
	// 40.
	EXPECT_EQ(40, _system.palette[1 * 4]);
	// Two ticks make one frame, and a frame is handed to the platform in a single update.
	EXPECT_EQ(frames + 1, _system.updateCount);
	// The next frame starts from the background again.
	EXPECT_EQ(0, pixel(vm, vm->_screenBuf, 17, 3));
	// Emptying the log leaves only what the second frame does.
	_system.log.clear();
	ticks(vm, 2);
	for (const std::string &l : _system.log)
		EXPECT_EQ(std::string::npos, l.find("setPalette")) << "the palette did not change";
}

TEST_F(VgaTest, VideoModesStartTheirSequence) {
	VgaScript s(kZoneSimon1);
	// SET_VAR behind the DRAW shows that the sequence was read on past the drawing with its
	// operands counted right.
	s.op("DRAW", {1, 2, 0, 0, 2}).op("SET_VAR", {40, 7}).end();
	Simon::SimonEngine *vm = runSequence(kRowDosCd, s);
	EXPECT_EQ(7, vm->_variableArray[40]);
	EXPECT_EQ(1, vm->_vgaActiveZone);
	// Drawn opaque into the screen buffer, then copied into the background.
	EXPECT_EQ(32, pixel(vm, vm->_backBuf, 0, 0));
	// Palette slot 2 turns nibble 1 into 2 x 16 + 1 = 33. Nibble 0 beside it came out as 32, where
	// a sprite would have left a hole.
	EXPECT_EQ(33, pixel(vm, vm->_frontBuf, 1, 0));
	// The lock bit 0x20 must not stay set once the mode has started.
	EXPECT_EQ(0, vm->_lockWord & 0x20);
	// Bit 0x10 makes starting a video mode a fatal error.
	vm->_lockWord |= 0x10;
	EXPECT_DEATH(vm->o_set_video_mode_ex(1, 100), "o_set_video_mode_ex: _lockWord & 0x10");
}

TEST_F(VgaTest, OpcodeEffects) {
	// A skip passes over the one instruction behind it when its condition holds. Variable 43 is 0,
	// not 1, so 44 stays 0 while the script goes on. The dummy must be skipped with its three
	// operands, or SET_VAR 47 would be read from the middle of it. 0xFFFF is at least 1 only when
	// compared unsigned; as -1 it would let variable 51 become 1. COPY_VAR names the source first,
	// ADD_VAR_F the target: 42 gets 5, then 5 more.
	struct Case {
		const char *what;
		int row;
		std::function<void(VgaScript &)> script;
		int var;
		int expected;
	} cases[] = {
		{"copy and add", kRowDosCd, [](VgaScript &s) { s.op("SET_VAR", {41, 5}).op("COPY_VAR", {41, 42}).op("ADD_VAR_F", {42, 41}); }, 42, 10},
		{"skip if not equal", kRowDosCd, [](VgaScript &s) { s.op("SKIP_IF_NEQ", {43, 1}).op("SET_VAR", {44, 1}).op("SET_VAR", {45, 2}); }, 44, 0},
		{"skip over a long dummy", kRowDosCd, [](VgaScript &s) { s.op("SKIP_IF_VAR_ZERO", {46}).op("DUMMY_53", {1, 2, 3}).op("SET_VAR", {47, 3}); }, 47, 3},
		{"skip if less or equal", kRowSimon2Talkie, [](VgaScript &s) { s.op("SET_VAR", {48, 2}).op("SET_VAR", {49, 2}).op("SKIP_IF_LE", {48, 49}).op("SET_VAR", {50, 1}); }, 50, 0},
		{"skip if greater or equal, unsigned", kRowSimon2Talkie, [](VgaScript &s) { s.op("SET_VAR", {48, 0xFFFF}).op("SET_VAR", {49, 1}).op("SKIP_IF_GE", {48, 49}).op("SET_VAR", {51, 1}); }, 51, 0},
		{"random with no range", kRowFeeble, [](VgaScript &s) { s.op("SET_VAR", {52, 9}).op("SETRANDOM", {52, 0}); }, 52, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// A fresh engine for each case, because several cases count on variables they have not set
		// being zero.
		_engine.reset();
		_data.reset(new TestSupport::TempDir());
		VgaScript s(zoneGameOfRow(c.row));
		c.script(s);
		s.end();
		Simon::SimonEngine *vm = runSequence(c.row, s);
		EXPECT_EQ(c.expected, vm->_variableArray[c.var]);
	}
}

TEST_F(VgaTest, CodeWordLoopsRunTheirBodyOnceMore) {
	for (int row : {(int)kRowDosCd, (int)kRowSimon2Talkie}) {
		_engine.reset();
		_data.reset(new TestSupport::TempDir());
		const ZoneGame g = zoneGameOfRow(row);
		// The opcode itself is a word in Simon 1 and a byte in Simon 2, which changes how far the
		// loop has to jump back.
		const int opSize = g == kZoneSimon1 ? 2 : 1;
		VgaScript s(g);
		// SET_CODE_WORD's counter is the two bytes behind it.
		s.op("SET_CODE_WORD", {3}).raw(std::string(2, '\0')).op("ADD_VAR", {60, 1});
		// Back to the SET_CODE_WORD opcode, whose counter follows it.
		const int back = -(int)(s.size() + opSize + 2);
		s.op("JUMP_IF_CODE_WORD", {back}).end();
		Simon::SimonEngine *vm = runSequence(row, s);
		// A count of 3 gives four passes: the first falls through from above, and the jump is
		// taken three times more.
		EXPECT_EQ(4, vm->_variableArray[60]) << row;
	}
}

TEST_F(VgaTest, BadScriptsStopWithAMessage) {
	// The message is a regular expression that has to match what the dying process prints.
	// JUMP_REL -4 lands on its own opcode, two bytes of opcode and two of operand, and so loops
	// without a delay.
	struct Case {
		const char *what;
		std::function<void(VgaScript &)> script;
		const char *message;
	} cases[] = {
		{"jump out of the file", [](VgaScript &s) { s.op("JUMP_REL", {-2000}); }, "JUMP_REL: zone 1, .* jumps -2000 bytes outside"},
		{"chain", [](VgaScript &s) { s.op("CHAIN_TO"); }, "vc19_chain_to_script: not implemented"},
		{"opcode past the count", [](VgaScript &s) { s.word(64); }, "Invalid VGA opcode '64' encountered"},
		{"operand past the file", [](VgaScript &s) { s.word(39).word(1); }, "reads past its file"},
		{"flag past 256", [](VgaScript &s) { s.op("SET_BIT", {300}); }, "Flag 300 past the 256 flags"},
		{"variable 255 read", [](VgaScript &s) { s.op("SKIP_IF_VAR_ZERO", {255}); }, "var < 255"},
		{"mark 16", [](VgaScript &s) { s.op("SET_WINDOW", {40, 0, 0, 1, 1}).op("CALL", {10000}); }, "Sequence 10000 is not in zone 100"},
		{"loop without a wait", [](VgaScript &s) { s.op("JUMP_REL", {-4}); }, "runs 1000000 instructions without waiting"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		_engine.reset();
		_data.reset(new TestSupport::TempDir());
		VgaScript s(kZoneSimon1);
		// No end is added here, unlike in OpcodeEffects: its bytes could serve as the missing
		// operand of the script that is cut short.
		c.script(s);
		Zone z;
		z.script.sequences = {{100, s.bytes()}};
		z.images = {stripe()};
		// CALL 10000 looks in zone 10000 / 100 = 100. That zone exists but holds only sequence
		// 10001, so the error is about the sequence and not about a missing zone.
		Zone other;
		other.script.sequences = {{10001, VgaScript(kZoneSimon1).end().bytes()}};
		Simon::SimonEngine *vm = world(kRowDosCd, {{1, z}, {100, other}});
		// A death test runs its statement in a child process, so the engine here is left as it
		// was.
		EXPECT_DEATH(vm->o_set_video_mode_ex(1, 100), c.message);
	}
}

TEST_F(VgaTest, ResetKeepsSprite128InSimon1) {
	for (int row : {(int)kRowDosCd, (int)kRowSimon2Talkie}) {
		_engine.reset();
		_data.reset(new TestSupport::TempDir());
		const ZoneGame g = zoneGameOfRow(row);
		Zone z;
		z.script.sprites = {{128, VgaScript(g).op("DELAY", {50}).end().bytes()},
		                    {129, VgaScript(g).op("DELAY", {50}).end().bytes()}};
		z.images = {stripe()};
		Simon::SimonEngine *vm = world(row, {{1, z}});
		vm->loadSprite(0, 1, 128, 0, 0, 0);
		vm->loadSprite(0, 1, 129, 0, 0, 0);
		// A value other than zero, so that the zero below can only come from the reset.
		vm->_variableArray[254] = 5;
		vm->resetVgaLocked();
		// In Simon 1 sprite 128 keeps its list entry and, below, its pending delay, without which
		// its script would not go on. In Simon 2 both lists end up empty.
		EXPECT_EQ(row == kRowDosCd ? 128 : 0, vm->_spriteList[0].id);
		EXPECT_EQ(0, vm->_spriteList[1].id);
		EXPECT_EQ(row == kRowDosCd ? 128 : 0, vm->_delayList[0].spriteId);
		EXPECT_EQ(0, vm->_delayList[1].delay);
		EXPECT_EQ(0, vm->_variableArray[254]);
	}
}

TEST_F(VgaTest, PrioritiesOrderTheSprites) {
	Zone z;
	VgaScript idle(kZoneSimon2);
	idle.op("DELAY", {200}).end();
	z.script.sprites = {{1, idle.bytes()}, {2, idle.bytes()}, {3, idle.bytes()}};
	z.images = {stripe()};
	Simon::SimonEngine *vm = world(kRowSimon2Talkie, {{1, z}});
	for (uint id : {1u, 2u, 3u})
		vm->loadSprite(0, 1, id, 0, 0, 0);
	// Sprite 1 keeps priority 0, so the list starts as 1, 2, 3 with priorities 0, 5, 9.
	vm->_spriteList[1].priority = 5;
	vm->_spriteList[2].priority = 9;
	auto order = [&]() {
		std::vector<int> ids;
		for (int i = 0; i < 3; i++)
			ids.push_back(vm->_spriteList[i].id);
		return ids;
	};
	// The priority of the sprite after it: moved behind it.
	vm->_vgaSpriteId = 1;
	// setSpritePriority takes no sprite: it works on the one named by the current id and zone.
	vm->_vgaSpriteZone = 1;
	vm->setSpritePriority(5);
	EXPECT_EQ((std::vector<int>{2, 1, 3}), order());
	// Moving a sprite also sets bit 0x8000 of its window number.
	EXPECT_TRUE(vm->_spriteList[1].windowNum & 0x8000);
	// The priority of the sprite before it: left in place.
	vm->_vgaSpriteId = 3;
	vm->setSpritePriority(5);
	EXPECT_EQ((std::vector<int>{2, 1, 3}), order());
	// Priority 0 is below the two fives, so sprite 3 goes in front of both, and 2 and 1 keep their
	// order.
	vm->setSpritePriority(0);
	EXPECT_EQ((std::vector<int>{3, 2, 1}), order());
}

TEST_F(VgaTest, WaitsForIdents) {
	Zone z;
	// The sprite sleeps three delay units and then wakes ident 77, so the wait can only end if
	// sprites go on running during it.
	z.script.sprites = {{100, VgaScript(kZoneSimon1).op("DELAY", {3}).op("IDENT_WAKEUP", {77}).end().bytes()}};
	z.images = {stripe()};
	Simon::SimonEngine *vm = world(kRowDosCd, {{1, z}});
	vm->loadSprite(0, 1, 100, 0, 0, 0);
	const uint32 start = _system.millis;
	vm->waitForVgaIdent(77);
	// The ident being waited for is cleared by the wake-up, which is how the wait knows it is
	// over.
	EXPECT_EQ(0, vm->_vgaWaitIdent);
	EXPECT_LT(_system.millis - start, 500u);
	// An ident nobody wakes: the wait ends after 500 frame ticks.
	testing::internal::CaptureStderr();
	// Running out of time is a warning and not fatal: the call returns and the script side carries
	// on.
	vm->waitForVgaIdent(78);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("wait timed out"));
	EXPECT_GE(vm->_vgaWaitTicks, 500);
	// Nothing is checked after it: the point is that a wait for ident 0 comes back.
	vm->waitForVgaIdent(0);
}

TEST_F(VgaTest, TheScriptSideKillsAndWakesSprites) {
	Zone z;
	VgaScript sleeper(kZoneSimon2);
	// Variable 70 is set only behind the sleep, so it tells whether a sleeper was woken.
	sleeper.op("IDENT_SLEEP", {5}).op("SET_VAR", {70, 1}).op("DELAY", {200}).end();
	z.script.sprites = {{1, sleeper.bytes()}, {2, sleeper.bytes()}, {3, VgaScript(kZoneSimon2).op("DELAY", {200}).end().bytes()}};
	z.images = {stripe()};
	Simon::SimonEngine *vm = world(kRowSimon2Talkie, {{1, z}});
	for (uint id : {1u, 2u, 3u})
		vm->loadSprite(0, 1, id, 0, 0, 0);
	// One tick lets the scripts run up to their sleep. Sprites 1 and 2 then hold wait entries 0
	// and 1.
	ticks(vm, 1);
	EXPECT_EQ(5, vm->_waitList[1].ident);
	// killSprite takes the zone first and the sprite second, while isSpriteRunning takes them the
	// other way round.
	vm->killSprite(1, 2);
	EXPECT_FALSE(vm->isSpriteRunning(2, 1));
	// Killing a sleeper must also drop its wait entry, or a later wake-up would start the script
	// of a sprite that is gone.
	EXPECT_EQ(0, vm->_waitList[1].ident);
	vm->wakeVgaIdent(5);
	// The wake-up only makes the sleeper ready; its script goes on at the next tick.
	ticks(vm, 1);
	EXPECT_EQ(1, vm->_variableArray[70]);
	// A range the wrong way round kills nothing.
	byte block[6] = {0, 1, 0, 3, 0, 1};
	// The opcode handler reads its operands from this block as big-endian words: zone 1, from
	// sprite 3, to sprite 1.
	vm->setVgaScript(block, block, block + 6);
	vm->vc59_speechOrKillMulti();
	EXPECT_TRUE(vm->isSpriteRunning(3, 1));
}

TEST_F(VgaTest, Simon2ScrollsOnVariable15) {
	Zone z;
	z.script.sprites = {{1, VgaScript(kZoneSimon2).op("DELAY", {200}).end().bytes()}};
	z.images = {stripe()};
	Simon::SimonEngine *vm = world(kRowSimon2Talkie, {{1, z}});
	vm->_scrollColumnMax = 25;
	// Variable 15 and the value 40, as the big-endian operand words the handler reads.
	byte add[4] = {0, 15, 0, 40};
	vm->setVgaScript(add, add, add + 4);
	vm->vc40_addVar();
	// 40 columns is past the 29 that start a scroll; 25 columns are left to scroll.
	EXPECT_EQ(40, vm->_variableArray[15]);
	// A scroll takes 20 steps at most, and fewer when fewer columns are left: 20 of 25 here, and
	// 10 of 10 below.
	EXPECT_EQ(20, vm->_scrollStepsLeft);
	EXPECT_EQ(0, vm->_delayList[0].script == nullptr ? 0 : 1);
	// No sprite was started, so entry 0 is the one the scroll queued for itself: six units and no
	// script.
	EXPECT_EQ(6, vm->_delayList[0].delay);
	// Back to the state before a scroll, so that the same 40 columns start a second one.
	vm->_scrollStepsLeft = 0;
	vm->_scrollColumnMax = 10;
	vm->_variableArray[15] = 0;
	vm->setVgaScript(add, add, add + 4);
	vm->vc40_addVar();
	EXPECT_EQ(10, vm->_scrollStepsLeft);
}

TEST_F(VgaTest, TheRingForgetsOldZonesAndKeepsUsedOnes) {
	// Zones 3, 4, 6 and 7 (zone 2's images would get 6400 bytes more), 32 KB each.
	std::map<int, Zone> zones;
	for (int zone : {3, 4, 6, 7}) {
		Zone z;
		z.script.sprites = {{(uint16_t)(zone * 100), VgaScript(kZoneSimon1).op("DELAY", {200}).end().bytes()}};
		ImageDef big;
		big.width = 320;
		big.height = 200;
		// Each image is filled with its zone number, so its bytes show whose they are.
		big.pixels.assign(320 * 200, (uint8_t)zone);
		z.images = {big};
		zones[zone] = z;
	}
	Simon::SimonEngine *vm = world(kRowDosFloppy, zones);
	// The size has to be set before allocVgaMemory, which makes the new buffer. 320 x 200 nibbles
	// are 32000 bytes, so three zones fit in 100000 and a fourth does not.
	free(vm->_vgaBufferBase);
	vm->_vgaBufferSize = 100000;
	vm->allocVgaMemory();
	auto loaded = [&](int zone) { return vm->_vgaBufferPointers[zone].scriptFile != nullptr; };
	// No two loaded zones share a byte.
	auto disjoint = [&]() {
		// Ranges run up to but not including their end, so files that touch do not count as
		// overlapping.
		std::vector<std::pair<const byte *, const byte *>> files;
		for (int z = 0; z < Simon::kVgaZoneCount; z++) {
			const Simon::VgaZoneEntry &e = vm->_vgaBufferPointers[z];
			if (e.scriptFile)
				files.push_back({e.scriptFile, e.scriptFile + e.scriptSize});
			if (e.imageFile)
				files.push_back({e.imageFile, e.imageFile + e.imageSize});
		}
		for (size_t i = 0; i < files.size(); i++)
			for (size_t j = i + 1; j < files.size(); j++)
				if (files[i].first < files[j].second && files[j].first < files[i].second)
					return false;
		return true;
	};
	// Zone 3 runs a sprite; zones 4 and 6 fill the ring; zone 7 goes over one of them.
	vm->loadSprite(0, 3, 300, 0, 0, 0);
	vm->loadZone(4);
	vm->loadZone(6);
	EXPECT_TRUE(loaded(3) && loaded(4) && loaded(6));
	vm->loadZone(7);
	// Zone 3 has a running sprite that still reads its script and images, so the ring has to step
	// over it.
	EXPECT_TRUE(loaded(3));
	EXPECT_TRUE(loaded(7));
	EXPECT_FALSE(loaded(4) && loaded(6));
	EXPECT_TRUE(disjoint());
	// Two pixels of value 3 packed into one byte.
	EXPECT_EQ(0x33, vm->_vgaBufferPointers[3].imageFile[16]); // its pixels, untouched

	EXPECT_DEATH(vm->allocVgaBuffer(200000), "allocVgaBuffer: a block of 200000 bytes does not fit the VGA memory of 100000");
	// Every place is held by a zone in use: one pass round the ring, then a clear error.
	vm->loadSprite(0, 7, 700, 0, 0, 0);
	// Zones 3 and 7 are now both in use and take about 64000 of the 100000 bytes, so 60000 cannot
	// be found. Where the search starts decides which of the two errors comes first.
	EXPECT_DEATH(vm->allocVgaBuffer(60000), "allocVgaBuffer: no room for 60000 bytes|vga_buf_unk_proc3");
	// With a zone protected, a third overlap within one block is fatal.
	vm->_protectedZone = 3;
	EXPECT_DEATH(vm->allocVgaBuffer(60000), "vga_buf_unk_proc3: _videoVar4 == 2");
}

TEST_F(VgaTest, ListsThatAreFullStopClearly) {
	Zone z;
	z.script.sprites = {{100, VgaScript(kZoneSimon1).op("DELAY", {200}).end().bytes()}};
	z.images = {stripe()};
	Simon::SimonEngine *vm = world(kRowDosCd, {{1, z}});
	// The list is filled to its last entry; the next call, in the child process, is the one too
	// many.
	for (int i = 0; i < Simon::kDelayCount; i++)
		vm->queueVgaDelay(5, nullptr, 1, 1);
	EXPECT_DEATH(vm->queueVgaDelay(5, nullptr, 1, 1), "queueVgaDelay: the delay list of 95 entries is full");
	// The ids are written by hand, as only a nonzero id marks an entry as taken.
	for (int i = 0; i < Simon::kSpriteCount; i++)
		vm->_spriteList[i].id = (uint16)(1000 + i);
	EXPECT_DEATH(vm->loadSprite(0, 1, 100, 0, 0, 0), "the sprite list of 180 entries is full");
	// With no end entry, the current sprite of a full list is a blank stand-in.
	vm->_vgaSpriteId = 7;
	EXPECT_EQ(0, vm->findCurrentSprite()->id);
}

TEST_F(VgaTest, SoundsAndTunesFromScripts) {
	// One sound in the archive, which the script plays as number 1.
	std::map<std::string, std::string> extra = {{"EFFECTS.VOC", soundArchive({voc8(tone8(3000), 11025)})}};
	Zone z;
	z.script.sequences = {{100, VgaScript(kZoneSimon1).op("PLAY_SOUND", {1}).end().bytes()}};
	z.images = {stripe()};
	Simon::SimonEngine *vm = world(kRowDosCd, {{1, z}}, extra);
	vm->o_set_video_mode_ex(1, 100);
	EXPECT_TRUE(vm->_mixer->isSoundHandleActive(vm->_sound->effectsHandle()));

	// The Feeble Files play from the zone's sound file.
	_engine.reset();
	_data.reset(new TestSupport::TempDir());
	Zone f;
	f.script.sequences = {{100, VgaScript(kZoneFeeble).op("PLAY_SOUND", {0, 0, 0}).end().bytes()}};
	f.images = {stripe(kImageFeeble)};
	// The sound belongs to the zone here, so no archive is written for it.
	f.sound = soundBlock({wav8(tone8(3000), 22050)});
	vm = world(kRowFeeble, {{1, f}});
	vm->o_set_video_mode_ex(1, 100);
	EXPECT_TRUE(vm->_mixer->isSoundHandleActive(vm->_sound->effectsHandle()));

	// Simon 2 starts a loaded tune.
	_engine.reset();
	_data.reset(new TestSupport::TempDir());
	Zone t;
	t.script.sequences = {{100, VgaScript(kZoneSimon2).op("PLAY_TRACK", {1, 1}).end().bytes()}};
	t.images = {stripe()};
	vm = world(kRowSimon2Talkie, {{1, t}});
	Common::MemoryReadStream tune((const byte *)"", 0);
	const std::string songs = multipleSmf({smf(0, 60, 50), smf(1, 62, 50)});
	Common::MemoryReadStream in((const byte *)songs.data(), (uint32)songs.size());
	// The tunes are handed over before the mode starts, because the script only picks one of those
	// already loaded.
	vm->midi().playMultipleSMF(&in);
	vm->o_set_video_mode_ex(1, 100);
	// The two operands of PLAY_TRACK come back as the song number and the loop flag.
	EXPECT_EQ(1, vm->midi().getCurrentSong());
	EXPECT_TRUE(vm->midi().getLoopSong());
}

} // End of anonymous namespace
