// Built Gobliiins scenes played through the main loop, every picture the platform is shown
// (screen and palette, with the time it came) pinned by its digest: the bands with a bar that
// moves over them of the main-loop benchmark, and a scene that draws with every primitive on the front surface and on
// the back one, loads palettes now and then and moves an animated pointer. A change that is
// only to be faster must leave each of them as it was. The input comes either after each new
// picture, or on the game's clock as a held joystick moves the pointer; an update that shows
// nothing new drives nothing, so updates left out change no digest.
#include "gob_fixture.h"

#include "support/gob/gob_scenes.h"
#include "support/play_digest.h"

#include <ostream>

namespace play_digests_test {

using namespace GobTest;

struct SceneCase {
	const char *name;
	std::function<StkWriter()> game;
	int frames; // new pictures before the quit
	// The pointer moves every new picture, in steps of this many pixels to the right and down.
	int pointerStep;
	uint64_t pictures;
	int32_t loops; // variable 30 when the game stops
};

void PrintTo(const SceneCase &c, std::ostream *os) { *os << c.name; }

Bytes pattern(int w, int h, int colours, int shift) {
	Bytes p((size_t)(w * h));
	for (int i = 0; i < w * h; i++)
		p[i] = (uint8_t)((i / 3 + i / w + shift) % colours);
	return p;
}

// Each loop draws on the back surface (21), each drawing with its dirty rectangle, and shows
// it; then draws on the front surface (20) with every primitive, some crossing the edges,
// copies parts of one surface to the other, every 16 loops loads a palette, either at once
// or with the picture drawn again under it, and animates the pointer over all of it.
StkWriter primitivesScene(bool readPointer) {
	TotFile intro;
	intro.resourceTable = true;
	ResourceItem pal, dark, rle, raw, lzss, cursor;
	pal.data = testPalette6();
	dark.data = testPalette6();
	for (size_t i = 0; i < dark.data.size(); i++)
		dark.data[i] = (uint8_t)(dark.data[i] / 2);
	rle.data = rle4Sprite(pattern(24, 16, 16, 0));
	rle.width = 24;
	rle.height = 16;
	raw.data = rawSprite(pattern(20, 12, 200, 5));
	raw.width = 20;
	raw.height = 12;
	lzss.data = lzssSprite(pattern(30, 10, 180, 9));
	lzss.width = 30;
	lzss.height = 10;
	Bytes arrow(32 * 16, 0);
	for (int y = 0; y < 16; y++)
		for (int x = 0; x < y && x < 16; x++) {
			arrow[y * 32 + x] = (uint8_t)(15 - (x & 1));
			arrow[y * 32 + 16 + x] = (uint8_t)(200 + y);
		}
	cursor.data = rawSprite(arrow);
	cursor.width = 32;
	cursor.height = 16;
	intro.resources = {pal, dark, rle, raw, lzss, cursor};
	ScriptAssembler &s = intro.script;
	const Expr i = var(30);
	auto mod = [&](int m, int mul = 1, int add = 0) { return Expr{num(add), op("+"), {i, op("*"), num(mul)}, op("%"), num(m)}; };
	s.block([&] {
		s.cmd("palLoad").b(53).w(0);
		s.cmd("drawOperations").b(7).r(var(40)).r(var(41)).w(16).w(16).w(2);
		s.cmd("loadSpriteContent").w(5).w(23).w(0);
		s.cmd("fillRect").w(21).v(num(0)).v(num(0)).v(num(320)).v(num(200)).v(num(3));
		s.cmd("loadSpriteToPos").w(3).v(num(150)).v(num(90)).b(0).b(0);
		s.whileDo({i, op("<"), num(30000)}, [&] {
			s.assign(i, {i, op("+"), num(1)});
			// On the back, each followed by its dirty rectangle.
			s.cmd("fillRect").w(21).v(mod(300, 5)).v(num(120)).v(num(25)).v(num(15)).v(mod(100, 1, 100));
			s.cmd("loadSpriteToPos").w(2).v(num(60)).v(mod(200, 2, -8)).b(1).b(0);
			s.cmd("putPixel").w(21).v(num(5)).v(mod(200)).v(num(250));
			s.cmd("drawLine").w(21).v(num(300)).v(num(110)).v(mod(320, 7)).v(num(140)).v(num(251));
			s.cmd("copySprite").w(20).w(21).v(num(0)).v(num(0)).v(num(32)).v(num(24)).v(mod(288, 3)).v(num(170)).w(1);
			s.cmd("printString").v(mod(280, 2)).v(num(8)).v(mod(16)).v(num(15)).v(num(0));
			s.bytes(toBytes("frame ")).bytes(i.code).b(0).b(200);
			s.cmd("keyFunc").w(20);
			// Straight on the front, where no dirty rectangle knows of it.
			s.cmd("fillRect").w(20).v(mod(300, 7)).v(num(20)).v(num(12)).v(num(9)).v(mod(256, 3));
			s.cmd("putPixel").w(20).v(mod(320, 11)).v(num(150)).v(mod(256, 5, 1));
			s.cmd("drawLine").w(20).v(mod(320, 13)).v(num(100)).v(mod(320, 17)).v(num(199)).v(mod(200, 1, 30));
			s.cmd("drawLine").w(20).v(num(0)).v(mod(200, 3)).v(num(319)).v(mod(200, 3)).v(num(9));
			s.cmd("loadSpriteToPos").w(2).v(mod(330, 9, -10)).v(num(40)).b(43).b(0);
			s.cmd("loadSpriteToPos").w(3).v(num(200)).v(mod(210, 5, -10)).b(42).b(0);
			s.cmd("loadSpriteToPos").w(4).v(mod(340, 3, -20)).v(num(190)).b(42).b(0);
			s.cmd("copySprite").w(21).w(20).v(mod(280)).v(num(90)).v(num(40)).v(num(30)).v(num(10)).v(num(160)).w(0);
			s.ifThen({mod(16), op("=="), num(0)}, [&] {
				s.ifThen({mod(32), op("=="), num(0)}, [&] { s.cmd("palLoad").b(0x80 | 53).w(1); },
				         [&] { s.cmd("palLoad").b(53).w(0); });
			});
			if (readPointer)
				s.cmd("keyFunc").w(1);
			s.cmd("animateCursor");
			s.cmd("keyFunc").w(30);
		});
	});
	StkWriter stk;
	stk.add("intro.tot", intro.build()).add("jeulet1.let", letFont(8, 8, 32, 127, 0x5A));
	return stk;
}

StkWriter everyPrimitive() { return primitivesScene(false); }
// The same, reading the keys and the pointer before it animates the pointer, so the pointer
// is drawn where it went.
StkWriter pointerScene() { return primitivesScene(true); }

const SceneCase kCases[] = {
    {"bands", bandsGame, 120, 0, 0x98b4321ccdb44b75ull, 120},
    {"every_primitive", everyPrimitive, 160, 3, 0x3d61116ced0ececcull, 63},
};

class GobPlayDigests : public EngineFixture, public testing::WithParamInterface<SceneCase> {};

TEST_P(GobPlayDigests, EveryPictureIsAsPinned) {
	const SceneCase &c = GetParam();
	writeIntro(c.game());
	Gob::GobEngine *vm = makeEngine();
	vm->_rnd.setSeed(1234);
	TestSupport::PlayDigest digest;
	int frames = 0;
	int32_t loops = -1;
	_system.onUpdateScreen = [&] {
		const uint64_t before = digest.last;
		digest.shown(_system);
		if (digest.last == before)
			return;
		frames++;
		loops = (int32_t)Gob::VAR(30);
		if (c.pointerStep) {
			OSystem::Event e;
			e.type = OSystem::kEventMouseMove;
			e.mouse = Common::Point((int16)(frames * c.pointerStep % 340 - 10), (int16)(frames * c.pointerStep % 215 - 10));
			_system.pushEvent(e);
		}
		if (frames == c.frames) {
			OSystem::Event quit;
			quit.type = OSystem::kEventQuit;
			_system.pushEvent(quit);
		}
	};
	EXPECT_EQ(vm->run(), 0);
	_system.onUpdateScreen = nullptr;
	EXPECT_GE(frames, c.frames);
	EXPECT_EQ(loops, c.loops);
	EXPECT_EQ(digest.pictures, c.pictures) << std::hex << "0x" << digest.pictures;
}

INSTANTIATE_TEST_SUITE_P(BuiltScenes, GobPlayDigests, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SceneCase> &info) { return std::string(info.param.name); });

struct ClockCase {
	const char *name;
	std::function<StkWriter()> game;
	uint32_t quitAt; // game milliseconds
	int pointerStep; // pixels moved every 10 ms, 0 for none
	uint64_t pictures;
	int32_t loops;
	// The pointer moves as a held joystick moves it from this game millisecond on: a step at
	// a read at least 25 ms after the one before, so it goes as far as the engine reads often.
	bool joystick = false;
	uint32_t holdFrom = 0;
};

void PrintTo(const ClockCase &c, std::ostream *os) { *os << c.name; }

// With no input in the last 50 ms a wait reads the input every 50 ms, where it read it every
// 25 ms before: a quit that came within the 25 ms after one of the reads left out is seen
// 25 ms later, after one more picture. The quit at 6030 ms is such a one: what it shows is what the quit at 6060 ms
// showed before (the old digest for 6030 was 0x4d263e821079bbb6, 81 loops, that of 6020).
const ClockCase kClockCases[] = {
    {"bands", bandsGame, 3030, 0, 0x0e56c00e7ed29b7bull, 62},
    {"every_primitive", everyPrimitive, 6020, 1, 0x4d263e821079bbb6ull, 81},
    {"every_primitive_quit_after_a_read_left_out", everyPrimitive, 6030, 0, 0xc26a7109f92d19edull, 82},
    {"every_primitive_late_quit", everyPrimitive, 6060, 0, 0xc26a7109f92d19edull, 82},
    // While the joystick is held the waits read the input every 25 ms as before, so the
    // pointer goes as far and is drawn where it was; but its first step, before any input,
    // waits for a read every 50 ms: held from 1010 ms it is read 10 ms later, and the pictures
    // are those of a hold from 1020 ms before (the old digest for 1010 was 0xaf096914d1c7316c).
    {"pointer_joystick", pointerScene, 6020, 3, 0x0a525c046028f935ull, 81, true, 1000},
    {"pointer_joystick_first_step_after_a_read_left_out", pointerScene, 6020, 3, 0x47383ea6a241f75dull, 81, true, 1010},
    {"pointer_joystick_later", pointerScene, 6020, 3, 0x47383ea6a241f75dull, 81, true, 1020},
    {"pointer_still", pointerScene, 6020, 0, 0x230716a45eb464caull, 81},
    {"pointer_on_the_clock", pointerScene, 6020, 1, 0x9cb90dfe7c0d7503ull, 81},
};

class GobPlayOnTheClock : public EngineFixture, public testing::WithParamInterface<ClockCase> {};

TEST_P(GobPlayOnTheClock, EveryPictureIsAsPinned) {
	const ClockCase &c = GetParam();
	writeIntro(c.game());
	Gob::GobEngine *vm = makeEngine();
	vm->_rnd.setSeed(1234);
	TestSupport::PlayDigest digest;
	int32_t loops = -1;
	_system.onUpdateScreen = [&] {
		digest.shown(_system);
		loops = (int32_t)Gob::VAR(30);
	};
	bool quitSent = false;
	const uint32_t start = _system.millis;
	int steps = 0;
	uint32_t lastStep = 0;
	_system.afterTick = [&] {
		const uint32_t t = _system.millis - start;
		bool move = c.pointerStep != 0;
		if (c.joystick) {
			// The step before has been read (the queue is empty) and its delay is over.
			move = t >= c.holdFrom && _system.events.empty() && t - lastStep >= 25;
			if (move) {
				steps++;
				lastStep = t;
			}
		}
		if (move) {
			const int step = (c.joystick ? steps : (int)(t / 10)) * c.pointerStep;
			OSystem::Event e;
			e.type = OSystem::kEventMouseMove;
			e.mouse = Common::Point((int16)(step % 340 - 10), (int16)(step % 215 - 10));
			_system.pushEvent(e);
		}
		if (!quitSent && t >= c.quitAt) {
			quitSent = true;
			OSystem::Event quit;
			quit.type = OSystem::kEventQuit;
			_system.pushEvent(quit);
		}
	};
	EXPECT_EQ(vm->run(), 0);
	_system.onUpdateScreen = nullptr;
	_system.afterTick = nullptr;
	EXPECT_TRUE(quitSent);
	EXPECT_EQ(loops, c.loops);
	EXPECT_EQ(digest.pictures, c.pictures) << std::hex << "0x" << digest.pictures;
}

INSTANTIATE_TEST_SUITE_P(BuiltScenes, GobPlayOnTheClock, testing::ValuesIn(kClockCases),
                         [](const testing::TestParamInfo<ClockCase> &info) { return std::string(info.param.name); });

} // namespace play_digests_test
