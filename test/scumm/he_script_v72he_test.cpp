// Humongous 7.2: the opcode table's own rows and their handlers: 32-bit pushes, script
// starts, timers, object search with polygons and classes, Wiz images, the room, actor,
// verb, print, talk and system operations, and a built game running them.
#include "he_fixture.h"

#include "common/endian.h"
#include "scumm/actor.h"
#include "scumm/gfx.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/verbs.h"
#include "scumm/wiz_he.h"
#include "support/scumm/he72_script.h"
#include "support/scumm/speech.h"
#include "support/scumm/wiz.h"

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

namespace ScummTest {
namespace he_script_v72he_test {

using namespace ScummTestData;
using Scumm::ScummEngine_v72he;

// The tests here mostly call a handler directly: operands go on the engine's stack in script
// order, the last one on top, feed() supplies the bytes the handler fetches from the code, and the
// result is popped and compared. A stack depth of 0 afterwards shows that the handler took exactly
// its operands.
class HE72Ops : public HEFixture {
protected:
	// puttzoo (HE 72) in room 1 with the scripts; more resources from extra.
	ScummEngine_v72he *start(const std::map<int, std::string> &scripts = {},
	                         const std::function<void(Game &)> &extra = nullptr) {
		return startHE<ScummEngine_v72he>("puttzoo", 72, scripts, "", [&](Game &g) {
			// Set before extra runs, so a test can still change the size as well as add resources.
			g.sizes.images = 20;
			if (extra)
				extra(g);
		});
	}
	// A room object entry by hand: its number, box and classes.
	static void placeObject(ScummEngine_v72he *e, int slot, int number, int x, int y, int w, int h) {
		// Only these fields are written. The entry count, the object's state and its classes stay
		// as they were, so a test that needs a class calls putClass itself. Positions are pixels
		// and are cut to 16 bits.
		Scumm::ObjectData &od = e->_objs[slot];
		od.number = (uint16)number;
		od.x = (int16)x;
		od.y = (int16)y;
		od.width = (uint16)w;
		od.height = (uint16)h;
	}
	// Code holding the text, for the handlers that pop a string.
	void feedString(ScummEngine_v72he *e, const std::string &s, const std::string &after = "") {
		// The text goes through the real string opcode first, which moves it from the code to the
		// string stack. Only then is the code replaced by what the handler under test will fetch.
		feed(e, s + std::string(1, '\0') + after);
		e->o72_getScriptString();
		// Eight zero bytes follow the wanted code, so a handler that fetches past it still reads
		// inside the buffer.
		_rest = after + std::string(8, '\0');
		e->_scriptOrgPointer = e->_scriptPointer = (const byte *)_rest.data();
		e->_scriptCodeEnd = e->_scriptOrgPointer + _rest.size();
		// The -1 stands on the value stack where the handler expects its string operand and sends
		// it to the string stack. Values that belong below the string must therefore be pushed
		// before feedString is called.
		e->push(-1);
	}
	// Sub-operation 197 selects the actor that later actorOps calls work on. The selection lasts
	// between calls, so the tests select once and then run many sub-operations on the returned
	// actor.
	Scumm::Actor *currentActor(ScummEngine_v72he *e, int n) {
		e->push(n);
		feed(e, std::string(1, (char)197));
		e->o72_actorOps();
		return e->derefActor(n);
	}
	// The engine holds raw pointers into this buffer after feedString returns, so it has to be a
	// member and not a local. The next feedString replaces it.
	std::string _rest;
};

TEST_F(HE72Ops, TheTableTakesTheHE72Rows) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	struct Case {
		byte opcode;
		const char *name;
	};
	const Case cases[] = {
		{0x02, "o72_pushDWord"},        {0x04, "o72_getScriptString"},    {0x06, "o6_invalid"},
		{0x0A, "o6_invalid"},           {0x1B, "o72_isAnyOf"},            {0x42, "o6_invalid"},
		{0x4E, "o6_invalid"},           {0x50, "o72_resetCutscene"},      {0x52, "o72_findObjectWithClassOf"},
		{0x54, "o72_getObjectImageX"},  {0x55, "o72_getObjectImageY"},    {0x56, "o72_captureWizImage"},
		{0x58, "o72_getTimer"},         {0x59, "o72_setTimer"},           {0x5A, "o72_getSoundPosition"},
		{0x5E, "o72_startScript"},      {0x60, "o72_startObject"},        {0x61, "o72_drawObject"},
		{0x62, "o72_printWizImage"},    {0x9C, "o72_roomOps"},            {0x9D, "o72_actorOps"},
		{0x9E, "o72_verbOps"},          {0xA0, "o72_findObject"},         {0xAE, "o72_systemOps"},
		{0xBA, "o72_talkActor"},        {0xBB, "o72_talkEgo"},            {0xC1, "o72_traceStatus"},
		{0xC8, "o72_kernelGetFunctions"}, {0xCE, "o72_drawWizImage"},     {0xCF, "o72_debugInput"},
		{0xD5, "o72_jumpToScript"},     {0xDD, "o72_findAllObjects"},     {0xE1, "o72_getPixel"},
		{0xF8, "o72_getResourceSize"},  {0xFA, "o72_setWindowCaption"},   {0xFB, "o70_polygonOps"},
	};
	// The rows named o6_invalid matter as much as the others: they pin opcodes that must not reach
	// a handler in this version.
	for (const Case &c : cases)
		EXPECT_STREQ(e->getOpcodeDesc(c.opcode), c.name) << (int)c.opcode;
}

TEST_F(HE72Ops, PushDWordTakesSignedLittleEndianValues) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	struct Case {
		const char *bytes;
		int value;
	};
	// The lowest byte comes first: 01 00 01 00 is 1 + 1 * 65536 = 65537, and a top byte of 80
	// makes the value negative.
	const Case cases[] = {{"\xFF\xFF\xFF\x7F", INT_MAX}, {"\x00\x00\x00\x80", INT_MIN}, {"\x01\x00\x01\x00", 65537},
	                      {"\xFE\xFF\xFF\xFF", -2}};
	for (const Case &c : cases) {
		// The length is given because the values contain zero bytes; built without it, the string
		// would end at the first one.
		feed(e, std::string(c.bytes, 4));
		e->o72_pushDWord();
		EXPECT_EQ(e->pop(), c.value);
		// Exactly four bytes are consumed. One more or less would make the next opcode start in
		// the wrong place.
		EXPECT_EQ(e->_scriptPointer - e->_scriptOrgPointer, 4);
	}
}

TEST_F(HE72Ops, IsAnyOfComparesWholeValues) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	struct Case {
		int value;
		std::vector<int> list;
		int found;
	};
	// 70000 - 65536 is 4464, which shares its low 16 bits with 70000, so a comparison cut to 16
	// bits would report a match.
	const Case cases[] = {
		{70000, {1, 70000, 3}, 1},
		{70000 - 65536, {70000}, 0}, // equal in 16 bits only
		{5, {}, 0},
		{-1, {4, -1}, 1},
	};
	for (const Case &c : cases) {
		e->push(c.value);
		for (int v : c.list)
			e->push(v);
		// The count goes on top of the list and the value sought lies below it. An empty list is
		// just the count 0.
		e->push((int)c.list.size());
		e->o72_isAnyOf();
		EXPECT_EQ(e->pop(), c.found) << c.value;
		// The whole list has to be popped even when the match comes early, as with 70000 in the
		// middle of three values.
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(HE72Ops, TimersCountMillisecondsFromTheirSetting) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	// Moves the clock to at least 5000, so a handler that pushed the clock itself instead of the
	// time since the setting would not give 300, 200 or 100.
	_system->advanceMillis(5000);
	for (int t = 1; t <= 3; t++) {
		e->push(t);
		// 61 and 158 both set a timer. Timer 1 is set by the first, timers 2 and 3 by the second.
		feed(e, std::string(1, (char)(t == 1 ? 61 : 158)));
		e->o72_setTimer();
		_system->advanceMillis(100);
	}
	struct Case {
		int timer, sub, pushed;
	};
	// Each setting is followed by 100 ms, so by now timer 1 has run 300, timer 2 200 and timer 3
	// 100. Sub-operations 50 and 10 both read the time. With another byte the answer is 0 and the
	// timer number is not checked, which is why 4 and 9 pass here while 4 with 50 dies below.
	const Case cases[] = {{1, 50, 300}, {2, 10, 200}, {3, 50, 100}, {4, 0, 0}, {9, 7, 0}};
	for (const Case &c : cases) {
		e->push(c.timer);
		feed(e, std::string(1, (char)c.sub));
		e->o72_getTimer();
		EXPECT_EQ(e->pop(), c.pushed) << c.timer;
	}
	e->push(4);
	feed(e, std::string(1, (char)50));
	// A death test runs its statement in a child process, so the parent's engine lives on
	// unchanged. The operands pushed for it stay on the parent's stack, and no depth check may
	// follow without allowing for them.
	EXPECT_DEATH(e->o72_getTimer(), "o72_getTimer: Timer 4 out of range\\(4\\)");
	e->push(0);
	feed(e, std::string(1, (char)61));
	EXPECT_DEATH(e->o72_setTimer(), "o72_setTimer: Timer 0 out of range");
	e->push(1);
	feed(e, std::string(1, (char)60));
	EXPECT_DEATH(e->o72_setTimer(), "TIMER command 60\\?");
}

TEST_F(HE72Ops, ScriptStartsReadTheirFlagsFromTheCode) {
	// Script 3 keeps its slot across a break and records its first argument.
	HE72Script waiter;
	// Without the break the script would end inside the start call, and its slot could no longer
	// be inspected for the two flags.
	waiter.pushVar(v6Local(0)).setVar(100).ins("o6_breakHere").ins("o6_stopObjectCode");
	ScummEngine_v72he *e = start({{1, stopCode(6)}, {3, waiter.code()}});
	ASSERT_NE(e, nullptr);
	struct Case {
		int flags;
		bool freezeResistant, recursive;
	};
	// The byte in the code decides both flags: 195 gives recursive, 199 freeze resistant, 200 both
	// and 1 neither.
	const Case cases[] = {{195, false, true}, {199, true, false}, {200, true, true}, {1, false, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.flags);
		e->push(3);
		// The argument differs in each case, for example 1195 for flags 195, so variable 100
		// cannot pass on a value left by the case before.
		pushAll(e, {c.flags + 1000, 1});
		feed(e, std::string(1, (char)c.flags));
		e->o72_startScript();
		EXPECT_EQ(e->readVar(100), c.flags + 1000);
		int slot = -1;
		// The slot is sought by number and status together, since a finished script may leave its
		// number behind in a dead slot.
		for (int i = 1; i < Scumm::NUM_SCRIPT_SLOT; i++)
			if (e->vm.slot[i].number == 3 && e->vm.slot[i].status != 0)
				slot = i;
		ASSERT_NE(slot, -1);
		EXPECT_EQ(e->vm.slot[slot].freezeResistant, c.freezeResistant);
		EXPECT_EQ(e->vm.slot[slot].recursive, c.recursive);
		// Ends the waiting script, so the next case finds one live slot for script 3 and not an
		// older one with other flags.
		e->stopScript(3);
	}
}

TEST_F(HE72Ops, JumpToScriptEndsTheScriptThatJumps) {
	HE72Script jumper, target;
	// The code after the jump would store 9 in variable 101. That variable staying 0 shows the
	// jumper never resumed once the target had run.
	jumper.push(3).pushList({42}).ins("o72_jumpToScript", 1).push(9).setVar(101).ins("o6_stopObjectCode");
	target.pushVar(v6Local(0)).setVar(100).ins("o6_stopObjectCode");
	ScummEngine_v72he *e = start({{1, stopCode(6)}, {2, jumper.code()}, {3, target.code()}});
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(e->readVar(100), 42);
	EXPECT_EQ(e->readVar(101), 0);
	EXPECT_FALSE(e->isScriptRunning(2));
}

TEST_F(HE72Ops, ResetCutsceneDropsTheLevelAndItsOverride) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	int args[Scumm::NUM_SCRIPT_ARGS] = {};
	e->beginCutscene(args);
	// A second level is opened because a reset that dropped just one level would leave 1, which a
	// single cutscene could not tell from a full reset.
	e->beginCutscene(args);
	const int level = e->vm.cutSceneStackPointer;
	ASSERT_EQ(level, 2);
	// The override's place and script are planted by hand at the current level, so their clearing
	// can be seen below.
	e->vm.cutScenePtr[level] = 77;
	e->vm.cutSceneScript[level] = 4;
	e->_globalVars[e->VAR_OVERRIDE] = 1;
	e->o72_resetCutscene();
	EXPECT_EQ(e->vm.cutSceneStackPointer, 0);
	EXPECT_EQ(e->vm.cutScenePtr[level], 0u);
	EXPECT_EQ(e->vm.cutSceneScript[level], 0);
	EXPECT_EQ(e->_globalVars[e->VAR_OVERRIDE], 0);
}

TEST_F(HE72Ops, FindObjectTriesPolygonsThenBoxesThenTheFirstClass) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	// 40: a box at 10..29 with a triangle-ish polygon inside; 41: a box over the same place
	// later in the table; 42: untouchable.
	placeObject(e, 1, 42, 0, 0, 100, 100);
	placeObject(e, 2, 40, 10, 10, 20, 20);
	placeObject(e, 3, 41, 0, 0, 50, 50);
	// Class 32 is what makes an object untouchable for the search.
	e->putClass(42, 32, true);
	e->putClass(40, 5, true);
	e->putClass(40, 3, true);
	// The polygon is a square from 60,60 to 80,80, apart from the box of 40, so a point can hit
	// one without the other.
	e->_wiz->polygonStore(40, true, 60, 60, 80, 60, 80, 80, 60, 80);

	struct Case {
		int x, y;
		std::vector<int> classes;
		bool polygonsOnly;
		int found;
	};
	// In a class operand the bit 0x80 asks for the class and its absence asks for an object
	// without it: 0x85 wants class 5, plain 5 refuses it. The plain 3 after 0x85 would reject 40,
	// which has class 3, so finding 40 shows that the second entry is ignored. With polygons only,
	// 41 still answers by its box because it has no polygon.
	const Case cases[] = {
		{70, 70, {}, false, 40},        // by the polygon, outside the box
		{15, 15, {}, false, 40},        // polygon missed, box hit
		{15, 15, {}, true, 41},         // polygons only: 40 is passed over
		{45, 45, {}, false, 41},
		{15, 15, {0x85, 3}, false, 40}, // has class 5; class 3 is not tested
		{15, 15, {0x86}, false, 0},     // neither has class 6
		{15, 15, {5}, false, 41},       // 40 must not have class 5
		{99, 99, {}, false, 0},         // only the untouchable one is there
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.x * 1000 + c.y);
		e->_globalVars[e->VAR_POLYGONS_ONLY] = c.polygonsOnly ? 1 : 0;
		pushAll(e, {c.x, c.y});
		if (c.classes.empty()) {
			e->o72_findObject();
		} else {
			for (int v : c.classes)
				e->push(v);
			e->push((int)c.classes.size());
			e->o72_findObjectWithClassOf();
		}
		EXPECT_EQ(e->pop(), c.found);
	}
}

TEST_F(HE72Ops, ObjectImagePositionsAndDrawing) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	// The image position is pushed in units of eight pixels: 80 / 8 = 10 across and 48 / 8 = 6
	// down.
	placeObject(e, 1, 40, 80, 48, 16, 16);
	e->push(40);
	e->o72_getObjectImageX();
	EXPECT_EQ(e->pop(), 10);
	e->push(40);
	e->o72_getObjectImageY();
	EXPECT_EQ(e->pop(), 6);
	// An object that is not in the room gives 0 and no error.
	e->push(55);
	e->o72_getObjectImageX();
	EXPECT_EQ(e->pop(), 0);

	struct Case {
		int sub;
		std::vector<int> operands; // after the object
		int state, x, y;           // afterwards
		bool queued;
	};
	// 62 takes x, y and a state, 63 just a state, 65 just x and y, which draws state 1.
	// Coordinates count eight pixels, so 3, 4 becomes 24, 32. INT_MAX * 8 wraps to -8 in 32 bits,
	// and the 16-bit field keeps that -8.
	const Case cases[] = {
		{62, {3, 4, 2}, 2, 24, 32, true},
		{63, {0}, 1, 80, 48, true},    // state 0 draws state 1 where the object stands
		{63, {-1}, 9, 80, 48, false},  // -1 neither draws nor changes the state
		{65, {5, 6}, 1, 40, 48, true},
		{62, {-100, 7, 3}, 3, 80, 48, true}, // one coordinate -100 keeps the place
		{62, {INT_MAX, 1, 2}, 2, -8, 8, true}, // wraps as the 16-bit field does
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.sub);
		// Place, state and queue go back to the same start for each case. State 9 is a mark that
		// no case draws, so finding it afterwards means the state was not touched.
		e->_objs[1].x = 80;
		e->_objs[1].y = 48;
		e->putState(40, 9);
		e->clearDrawObjectQueue();
		e->push(40);
		for (int v : c.operands)
			e->push(v);
		feed(e, std::string(1, (char)c.sub));
		e->o72_drawObject();
		EXPECT_EQ(e->getState(40), c.state);
		EXPECT_EQ(e->_objs[1].x, c.x);
		EXPECT_EQ(e->_objs[1].y, c.y);
		EXPECT_EQ(e->_objectDrawQueueCount, c.queued ? 1 : 0);
	}
	// An object that is not in the room: the operands go, nothing else happens.
	pushAll(e, {55, 2});
	feed(e, std::string(1, (char)63));
	e->o72_drawObject();
	EXPECT_EQ(e->_scummStackPos, 0);
	e->push(40);
	feed(e, std::string(1, (char)64));
	EXPECT_DEATH(e->o72_drawObject(), "o72_drawObject: default case 64");
}

TEST_F(HE72Ops, FindAllObjectsListsTheRoomsEntries) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	placeObject(e, 1, 40, 0, 0, 8, 8);
	placeObject(e, 2, 41, 0, 0, 8, 8);
	// The operand has to be the room the engine is in; the death test at the end passes another
	// one.
	e->push(e->_currentRoom);
	e->o72_findAllObjects();
	const int id = e->pop();
	EXPECT_EQ(id, e->readVar(0));
	// placeObject does not change this count, so the array covers each entry of the room,
	// including those whose number is still 0.
	const int n = e->_numLocalObjects;
	ScummEngine_v72he::ArrayHeader *ah = e->lookupHEArray(0);
	ASSERT_NE(ah, nullptr);
	EXPECT_EQ(ah->type(), ScummEngine_v72he::kArrayTypeDword);
	// The highest index is n, since cell 0 holds the count and the objects follow from cell 1 in
	// table order.
	EXPECT_EQ(ah->dim1end(), n);
	EXPECT_EQ(e->readArray(0, 0, 0), n);
	EXPECT_EQ(e->readArray(0, 0, 1), 40);
	EXPECT_EQ(e->readArray(0, 0, 2), 41);
	EXPECT_EQ(e->readArray(0, 0, 3), 0);
	e->push(2);
	EXPECT_DEATH(e->o72_findAllObjects(), "o72_findAllObjects: current room is not 2");
}

TEST_F(HE72Ops, WizOpcodesCaptureAndDrawImages) {
	// Each pixel gets its own colour, from 20 to 55, so a shifted, mirrored or transposed copy
	// fails the comparison.
	const WizPicture pic = wizPicture(6, 4, [](int x, int y) { return 20 + x + 10 * y; });
	WizState st;
	st.picture = pic;
	ScummEngine_v72he *e = start({}, [&](Game &g) { g.addResource(kImageResource, 3, 1, awizImage(st)); });
	ASSERT_NE(e, nullptr);
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	auto front = [&](int x, int y) { return *vs.getPixels(x, y); };
	// The room has been entered: draws go to the screen at once.
	e->_fullRedraw = false;

	// Flags 0x20 from a script would leave a memory copy nobody frees; it draws on screen.
	pushAll(e, {3, 40, 30, 0x20});
	e->o72_drawWizImage();
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 6; x++)
			ASSERT_EQ(front(40 + x, 30 + y), pic.at(x, y)) << x << "," << y;

	// Captured (edges inclusive) into image 4 and drawn again elsewhere.
	pushAll(e, {4, 40, 30, 45, 33});
	// With both edges counted the size is 45 - 40 + 1 = 6 by 33 - 30 + 1 = 4, the whole picture
	// drawn above and nothing around it.
	e->o72_captureWizImage();
	int32 w = 0, h = 0;
	e->_wiz->getWizImageDim(4, 0, w, h);
	EXPECT_EQ(w, 6);
	EXPECT_EQ(h, 4);
	EXPECT_EQ(e->_wiz->getWizImageData(4, 0, 0), 1);
	pushAll(e, {4, 100, 50, 0});
	e->o72_drawWizImage();
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 6; x++)
			ASSERT_EQ(front(100 + x, 50 + y), pic.at(x, y)) << x << "," << y;

	// While a room is entered the requests wait in the queue.
	e->_fullRedraw = true;
	// Starts the queue empty, so the two requests land at index 0 and 1 in the order they were
	// made.
	e->_wiz->_imagesNum = 0;
	e->push(3);
	e->o72_printWizImage();
	pushAll(e, {3, 7, 8, Scumm::kWIFFlipX});
	e->o72_drawWizImage();
	ASSERT_EQ(e->_wiz->_imagesNum, 2);
	EXPECT_EQ(e->_wiz->_images[0].resNum, 3);
	// Printing takes just the image number from the stack; the handler itself supplies the print
	// flag and the position 0.
	EXPECT_EQ(e->_wiz->_images[0].flags, Scumm::kWIFPrintImage);
	EXPECT_EQ(e->_wiz->_images[0].x1, 0);
	EXPECT_EQ(e->_wiz->_images[1].x1, 7);
	EXPECT_EQ(e->_wiz->_images[1].y1, 8);
	EXPECT_EQ(e->_wiz->_images[1].flags, Scumm::kWIFFlipX);
	EXPECT_EQ(e->_wiz->_images[1].state, 0);
	e->_fullRedraw = false;
	e->_wiz->_imagesNum = 0;

	// An inverted rectangle captures nothing and leaves the image as it was.
	pushAll(e, {4, 50, 50, 10, 10});
	// The left edge 50 lies beyond the right edge 10. The width of 6 read afterwards is that of
	// the earlier capture.
	e->o72_captureWizImage();
	e->_wiz->getWizImageDim(4, 0, w, h);
	EXPECT_EQ(w, 6);
}

TEST_F(HE72Ops, RoomOpsDifferFromHE60) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	pushAll(e, {16, 150});
	feed(e, std::string(1, (char)174));
	e->o72_roomOps();
	EXPECT_EQ(e->_mainTop, 16);
	// The second operand, 150, is popped but does not become the bottom, which is the full screen
	// height.
	EXPECT_EQ(e->_mainBottom, e->_screenHeight);

	// 221: the file name is popped from the string stack, then the flag.
	e->push(2);
	feedString(e, "zoo.sav", std::string(1, (char)221));
	e->o72_roomOps();
	// The flag 2 becomes the pending request itself. It is only recorded here, with slot 1 and
	// marked temporary; the handler does not save or load at once.
	EXPECT_EQ(e->_pendingSaveLoad, 2);
	EXPECT_EQ(e->_pendingSlot, 1);
	EXPECT_TRUE(e->_pendingIsTemporary);
	EXPECT_EQ(e->_stringStackLength, 1);
	EXPECT_EQ(e->_scummStackPos, 0);
	e->_pendingSaveLoad = 0;

	// What HE 6.0 does is still done: 181 only pops, 220 copies a colour.
	e->push(3);
	feed(e, std::string(1, (char)181));
	e->o72_roomOps();
	EXPECT_EQ(e->_scummStackPos, 0);
	// The palette holds three bytes for each colour, so colour 9 starts at byte 27 and its copy,
	// colour 10, at byte 30.
	e->_currentPalette[3 * 9] = 0x11;
	pushAll(e, {9, 10});
	feed(e, std::string(1, (char)220));
	e->o72_roomOps();
	EXPECT_EQ(e->_currentPalette[3 * 10], 0x11);

	for (int sub : {176, 177, 183, 186, 187}) {
		feed(e, std::string(1, (char)sub));
		EXPECT_DEATH(e->o72_roomOps(), "o72_roomOps: default case " + std::to_string(sub));
	}
}

TEST_F(HE72Ops, ActorOpsOfHE72) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::Actor *a = currentActor(e, 2);
	a->_room = (byte)e->_currentRoom;

	struct Case {
		int sub;
		std::vector<int> operands;
		std::function<void(const Scumm::Actor &)> check;
	};
	// The operands are in push order. For 21 the last one, 3, counts the list; an entry with 0x80
	// sets its condition and one without clears it. 43 stores the negated value, and INT_MIN must
	// stay INT_MIN, as its negation does not fit in an int. 68 is checked only for popping its
	// operand.
	const Case cases[] = {
		{21, {0x81, 0x02, 0x83, 3}, [](const Scumm::Actor &x) {
			 EXPECT_TRUE(x.isUserConditionSet(1));
			 EXPECT_FALSE(x.isUserConditionSet(2));
			 EXPECT_TRUE(x.isUserConditionSet(3));
		 }},
		{24, {4}, [](const Scumm::Actor &x) { EXPECT_TRUE(x.isTalkConditionSet(4)); }},
		{43, {7}, [](const Scumm::Actor &x) { EXPECT_EQ(x._layer, -7); }},
		{43, {INT_MIN}, [](const Scumm::Actor &x) { EXPECT_EQ(x._layer, INT_MIN); }},
		{65, {120, 90}, [](const Scumm::Actor &x) {
			 EXPECT_EQ(x._pos.x, 120);
			 EXPECT_EQ(x._pos.y, 90);
		 }},
		{67, {1, 2, 300, 180}, [](const Scumm::Actor &x) {
			 EXPECT_EQ(x._clipOverride.left, 1);
			 EXPECT_EQ(x._clipOverride.top, 2);
			 EXPECT_EQ(x._clipOverride.right, 300);
			 EXPECT_EQ(x._clipOverride.bottom, 180);
		 }},
		{68, {5}, [](const Scumm::Actor &) {}},
		{98, {6}, [](const Scumm::Actor &x) { EXPECT_EQ(x._heXmapNum, 6); }},
		{175, {3}, [](const Scumm::Actor &x) { EXPECT_EQ(x._hePaletteNum, 3); }},
		{87, {12}, [](const Scumm::Actor &x) { EXPECT_EQ(x._talkColor, 12); }}, // a version 6 one
		{156, {2}, [](const Scumm::Actor &x) { EXPECT_EQ(x._charset, 2); }},    // an HE 6.0 one
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.sub);
		a->_needRedraw = false;
		for (int v : c.operands)
			e->push(v);
		feed(e, std::string(1, (char)c.sub));
		e->o72_actorOps();
		c.check(*a);
		EXPECT_EQ(e->_scummStackPos, 0);
	}

	// 64 sets the clip every actor takes when it is set up.
	pushAll(e, {4, 5, 200, 150});
	feed(e, std::string(1, (char)64));
	e->o72_actorOps();
	EXPECT_EQ(e->_heActorClip.left, 4);
	EXPECT_EQ(e->_heActorClip.bottom, 150);
	// The default clip reaches an actor through initActor, which copies it into the actor's own
	// clip.
	e->derefActor(3)->initActor(0);
	EXPECT_EQ(e->derefActor(3)->_clipOverride.right, 200);

	// 78 takes up to 32 talk sounds.
	std::vector<int> sounds;
	// The list keeps its push order: 100 goes to the first sound and 131 to the last, with the
	// count 32 on top.
	for (int i = 0; i < 32; i++)
		e->push(100 + i);
	e->push(32);
	feed(e, std::string(1, (char)78));
	e->o72_actorOps();
	EXPECT_EQ(a->_sound[0], 100);
	EXPECT_EQ(a->_sound[31], 131);

	// 88 names the actor from the string stack.
	feedString(e, "Zoo keeper", std::string(1, (char)88));
	e->o72_actorOps();
	EXPECT_STREQ((const char *)e->getResourceAddress(Scumm::rtActorName, 2), "Zoo keeper");

	for (int sub : {30, 227, 235, 250}) {
		feed(e, std::string(1, (char)sub));
		pushAll(e, {0, 0, 0, 0});
		EXPECT_DEATH(e->o72_actorOps(), "o72_actorOps: default case " + std::to_string(sub));
	}
}

// Sub-operation 225 stores a line in a slot of the selected actor's queue, together with the talk
// position and colour the actor has at that moment.
TEST_F(HE72Ops, TalkQueueTextsAreCopiedAsTheyStandAndClipped) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::Actor *a = currentActor(e, 1);
	a->_talkPosX = 12;
	a->_talkPosY = -40;
	a->_talkColor = 9;
	struct Case {
		int slot;
		std::string text;
		bool stored;
	};
	// Slots 0 to 15 exist, so 15 is the last that stores. 16 and -1 are refused, but their
	// operands must still be popped.
	const Case cases[] = {
		{3, "a \xFF\x03 escape stays", true},
		{15, std::string(200, 'w'), true},
		{16, "past", false},
		{-1, "before", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.slot);
		e->push(c.slot);
		feedString(e, c.text, std::string(1, (char)225));
		e->o72_actorOps();
		EXPECT_EQ(e->_scummStackPos, 0);
		if (!c.stored)
			continue;
		const Scumm::TalkQueueEntry &q = a->_heTalkQueue[c.slot];
		// At most 129 characters are kept: of the 200 letters w the first 129 remain. The escape
		// bytes FF 03 are stored as they are and not expanded.
		EXPECT_EQ(std::string((const char *)q.sentence), c.text.substr(0, 129));
		EXPECT_EQ(q.posX, 12);
		EXPECT_EQ(q.posY, -40);
		EXPECT_EQ(q.color, 9);
	}
}

TEST_F(HE72Ops, VerbNamesComeFromTheStringStack) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	e->push(7);
	// 196 takes the verb number 7, and 132 then acts on that verb without an operand. The later
	// calls rely on the current slot these two leave behind.
	feed(e, std::string(1, (char)196));
	e->o72_verbOps();
	feed(e, std::string(1, (char)132));
	e->o72_verbOps();
	const int slot = e->_curVerbSlot;
	ASSERT_GT(slot, 0);
	// Set by hand so that the change back to type 0 can be seen: giving a verb a name also turns
	// it into a text verb.
	e->_verbs[slot].type = 1; // an image
	feedString(e, "Feed", std::string(1, (char)125));
	e->o72_verbOps();
	EXPECT_STREQ((const char *)e->getResourceAddress(Scumm::rtVerb, slot), "Feed");
	EXPECT_EQ(e->_verbs[slot].type, 0); // text
	// Only the sub-operation byte is read from the code, because the name was already on the
	// string stack.
	EXPECT_EQ(e->_scriptPointer - e->_scriptOrgPointer, 1);
	feed(e, std::string(1, (char)200));
	EXPECT_DEATH(e->o72_verbOps(), "o72_verbops: default case 200");
}

TEST_F(HE72Ops, GetPixelReadsTheBufferTheSubOperationNames) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	ASSERT_NE(vs.backPixels, nullptr);
	// The opcode takes a y of the screen, while getPixels and getBackPixels count rows from the
	// top of the virtual screen, hence the added topLine.
	const int y = vs.topLine + 10;
	*vs.getPixels(5, 10) = 0x21;
	*vs.getBackPixels(5, 10) = 0x42;
	struct Case {
		int x, y, sub, pushed;
	};
	// 8 and 219 read the front buffer, 9 and 218 the back one. A point outside gives -1 and no
	// error; the screen width itself is the first x that is outside.
	const Case cases[] = {
		{5, y, 8, 0x21}, {5, y, 219, 0x21}, {5, y, 9, 0x42}, {5, y, 218, 0x42},
		{-1, y, 8, -1},  {e->_screenWidth, y, 9, -1}, {5, 5000, 8, -1},
	};
	for (const Case &c : cases) {
		pushAll(e, {c.x, c.y});
		feed(e, std::string(1, (char)c.sub));
		e->o72_getPixel();
		EXPECT_EQ(e->pop(), c.pushed) << c.x << " " << c.sub;
	}
	pushAll(e, {5, y});
	feed(e, std::string(1, (char)7));
	EXPECT_DEATH(e->o72_getPixel(), "o72_getPixel: default case 7");
}

TEST_F(HE72Ops, TalkSetsTheColourOfTheSpeaker) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::Actor *a = e->derefActor(3);
	a->_talkColor = 14;
	a->_room = (byte)e->_currentRoom;
	e->_string[0]._default.color = 1;
	struct Case {
		int actor;
		int colour, printFor;
	};
	e->derefActor(5)->_room = (byte)e->_currentRoom;
	// 225 is not treated as an actor: it becomes the colour and the speaker stays 5. Actor 3
	// brings its own colour 14. 0xFF has no actor behind it, so the default colour 1 stands.
	const Case cases[] = {{225, 225, 5}, {3, 14, 3}, {0xFF, 1, 0xFF}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.actor);
		// Put back for each case, so the 5 expected after 225 shows that the speaker was left
		// alone.
		e->_actorToPrintStrFor = 5;
		e->push(c.actor);
		feed(e, std::string("Hello\0", 6));
		e->o72_talkActor();
		EXPECT_EQ(e->_string[0].color, c.colour);
		EXPECT_EQ(e->_actorToPrintStrFor, c.printFor);
		// The text lies in the code, and the pointer has to pass its five letters and the closing
		// zero.
		EXPECT_EQ(e->_scriptPointer - e->_scriptOrgPointer, 6);
		EXPECT_STREQ((const char *)e->_charsetBuffer, "Hello");
	}
	e->_globalVars[e->VAR_EGO] = 3;
	feed(e, std::string("Me\0", 3));
	e->o72_talkEgo();
	EXPECT_EQ(e->_actorToPrintStrFor, 3);
	EXPECT_EQ(e->_scummStackPos, 0);
}

TEST_F(HE72Ops, PrintSubOperationsOfHE72) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	e->_actorToPrintStrFor = 0xFF;

	// 0xC2: the inline format with its arguments.
	pushAll(e, {17, 0});
	// The literal is split after C2 because the letters C and a are hex digits and would be taken
	// into the escape. The nine bytes are the sub-operation, seven characters and the closing
	// zero.
	feed(e, std::string("\xC2" "Cage %d\0", 9));
	e->decodeParseString(0, 0);
	EXPECT_STREQ((const char *)e->_charsetBuffer, "Cage 17");

	// 0xE1: a talkie's TEXT; a long one is cut at 1023 bytes.
	e->allocResTypeData(Scumm::rtTalkie, Scumm::makeTag('T', 'L', 'K', 'E'), 10, "talkie", Scumm::kDynamicResTypeMode);
	auto talkie = [&](int n, const std::string &block) {
		byte *p = e->res.createResource(Scumm::rtTalkie, n, (uint32)block.size());
		memcpy(p, block.data(), block.size());
	};
	// The TEXT block stands behind another one, so the reader has to step over the first block to
	// find it.
	talkie(1, heBlock("TALK", heBlock("HSHD", std::string(4, '\0')) + heBlock("TEXT", std::string("Roar\0", 5))));
	talkie(2, heBlock("TALK", heBlock("TEXT", std::string(3000, 'r'))));
	// A block claiming more than was loaded.
	std::string bad = heBlock("TALK", heBlock("TEXT", "x"));
	// Byte 4 is where the size of the outer block starts, after its four-letter tag. The text
	// inside is intact, so it is the outer size that gets the talkie refused.
	WRITE_BE_UINT32(&bad[4], 5000);
	talkie(3, bad);
	struct Case {
		int talkie;
		std::string text;
	};
	const Case cases[] = {{1, "Roar"}, {3, "unchanged"}, {4, "unchanged"}, {99, "unchanged"}, {-5, "unchanged"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.talkie);
		// The mark shows whether the buffer was written. Without it a failed lookup would show the
		// text of the previous case.
		strcpy((char *)e->_charsetBuffer, "unchanged");
		e->push(c.talkie);
		feed(e, std::string(1, (char)0xE1));
		e->decodeParseString(0, 0);
		EXPECT_EQ(std::string((const char *)e->_charsetBuffer), c.text);
		EXPECT_EQ(e->_scummStackPos, 0);
	}

	byte text[1024];
	// A buffer of 1024 bytes holds 1023 characters and the closing zero.
	ASSERT_TRUE(e->heTalkieText(2, text, sizeof(text)));
	EXPECT_EQ(std::string((const char *)text), std::string(1023, 'r'));

	// 0xFE with an actor: slot 0 takes the actor's talk colour.
	e->derefActor(4)->_talkColor = 33;
	e->push(4);
	feed(e, std::string(1, (char)0xFE));
	e->decodeParseString(0, 1);
	EXPECT_EQ(e->_actorToPrintStrFor, 4);
	EXPECT_EQ(e->_string[0].color, 33);

	// The HE 6.0 sub-operations remain.
	pushAll(e, {5, 1});
	// The colour comes as a counted list: the value 5 with the count 1 above it.
	feed(e, std::string(1, (char)0xF9));
	e->decodeParseString(1, 0);
	EXPECT_EQ(e->_string[1].color, 5);
	pushAll(e, {30, 40});
	feed(e, std::string(1, (char)65));
	e->decodeParseString(1, 0);
	EXPECT_EQ(e->_string[1].xpos, 30);
	EXPECT_EQ(e->_string[1].ypos, 40);

	feed(e, std::string(1, (char)73));
	EXPECT_DEATH(e->decodeParseString(0, 0), "decodeParseString: case 73");
	feed(e, std::string(1, (char)0x20));
	EXPECT_DEATH(e->decodeParseString(0, 0), "decodeParseString: default case 0x20");
}

TEST_F(HE72Ops, SystemOpsOfHE72) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	*vs.getBackPixels(30, 20) = 0x66;
	*vs.getPixels(30, 20) = 0x11;
	feed(e, std::string(1, (char)26));
	e->o72_systemOps();
	// 26 copies the back buffer over the front one, so 0x11 gives way to 0x66.
	EXPECT_EQ(*vs.getPixels(30, 20), 0x66);

	e->_objectDrawQueueCount = 0;
	e->queueObjectForDrawing(1);
	feed(e, std::string(1, (char)22));
	e->o72_systemOps();
	EXPECT_EQ(e->_objectDrawQueueCount, 0);

	// Both sub-operations take the file name and do nothing else that is checked here; in
	// particular they must not ask to quit, as the test after the loop shows.
	for (int sub : {251, 252}) {
		feedString(e, "zoo.exe", std::string(1, (char)sub));
		e->o72_systemOps();
		EXPECT_EQ(e->_stringStackLength, 1);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
	EXPECT_FALSE(e->_quitRequested);
	feed(e, std::string(1, (char)244));
	e->o72_systemOps();
	EXPECT_TRUE(e->_quitRequested);
	feed(e, std::string(1, (char)159));
	EXPECT_DEATH(e->o72_systemOps(), "o72_systemOps invalid case 159");
}

TEST_F(HE72Ops, RestartRunsTheBootScriptOnceInsideIt) {
	HE72Script boot, restarter, looping;
	// Script 1 is the boot script. It adds 1 to variable 100 at each run, so the variable counts
	// the boots since the variables were last cleared.
	boot.pushVar(100).push(1).ins("o6_add").setVar(100).ins("o6_stopObjectCode");
	// The 7 in variable 101 is stored before the restart, so reading 0 later shows that the
	// variables were cleared.
	restarter.push(7).setVar(101).ins("o72_systemOps", 158).ins("o6_stopObjectCode");
	ScummEngine_v72he *e = start({{1, boot.code()}, {2, restarter.code()}});
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	// The variables start again; the boot script counted once.
	EXPECT_EQ(e->readVar(100), 1);
	EXPECT_EQ(e->readVar(101), 0);
	// A second restart has to work as well: the guard against a restart within a restart must be
	// lifted when the first one is done.
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(e->readVar(100), 1);

	// A boot script that restarts would recurse without end.
	looping.ins("o72_systemOps", 158).ins("o6_stopObjectCode");
	e = start({{1, looping.code()}});
	ASSERT_NE(e, nullptr);
	// Script 1 is started inside the death test, so the nested restart ends the child process and
	// not the test program.
	EXPECT_DEATH(e->runBootscript(), "restart: the game restarted again while restarting");
}

TEST_F(HE72Ops, StringTakingOpcodesLeaveNothingBehind) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	// traceStatus: a string and a value.
	e->push(5);
	feedString(e, "trace");
	e->o72_traceStatus();
	EXPECT_EQ(e->_scummStackPos, 0);
	EXPECT_EQ(e->_stringStackLength, 1);

	// setWindowCaption: a string, then a byte of code.
	feedString(e, "Zoo", std::string(1, (char)3));
	e->o72_setWindowCaption();
	EXPECT_EQ(e->_scriptPointer - e->_scriptOrgPointer, 1);
	EXPECT_EQ(e->_scummStackPos, 0);

	// debugInput answers with its own prompt in a new string array.
	feedString(e, "Name?");
	e->o72_debugInput();
	const int id = e->pop();
	EXPECT_EQ(id, e->readVar(0));
	EXPECT_EQ(arrayText(e, 0), "Name?");
	EXPECT_EQ(e->lookupHEArray(0)->type(), ScummEngine_v72he::kArrayTypeString);
}

TEST_F(HE72Ops, KernelGetFunctionsPacksTheBackgroundIntoAByteArray) {
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	// Row 2 becomes 7 7 7 7 4 5 6 7: a run and then four different pixels, so both kinds of packed
	// group occur.
	for (int x = 0; x < 8; x++)
		*vs.getBackPixels(x, 2) = (byte)(x < 4 ? 7 : x);
	// Without a destination the call only measures, which gives the length to compare the array
	// with.
	const int size = e->packVirtScreenRect(nullptr, 0, vs.topLine + 2, 7, vs.topLine + 2);
	// The top value 5 counts the list below it: the function number 1 and then left, top, right
	// and bottom, with the edges included.
	pushAll(e, {1, 0, vs.topLine + 2, 7, vs.topLine + 2, 5});
	e->o72_kernelGetFunctions();
	EXPECT_EQ(e->pop(), e->readVar(0));
	ScummEngine_v72he::ArrayHeader *ah = e->lookupHEArray(0);
	ASSERT_NE(ah, nullptr);
	EXPECT_EQ(ah->type(), ScummEngine_v72he::kArrayTypeByte);
	// A run of four 7s, then the literal 4, 5, 6, 7.
	const std::vector<int> expected = {7, 7, 6, 4, 5, 6, 7};
	ASSERT_EQ(size, (int)expected.size());
	for (int i = 0; i < size; i++)
		EXPECT_EQ(e->readArray(0, 0, i), expected[i]) << i;
	pushAll(e, {2, 1});
	EXPECT_DEATH(e->o72_kernelGetFunctions(), "o72_kernelGetFunctions: default case 2");
}

TEST_F(HE72Ops, ResourceSizesByVersionAndType) {
	ScummEngine_v72he *e = start({}, [](Game &g) {
		g.addResource(kCostumeResource, 2, 1, heBlock("AKOS", std::string(992, '\0')));
		g.addResource(kSoundResource, 1, 1, heDigital("DIGI", std::string(300, '\x80'), 11025));
		g.addResource(kImageResource, 5, 1, heBlock("AWIZ", std::string(40, '\0')));
	});
	ASSERT_NE(e, nullptr);
	// HE 72 reads no sub-operation: a sound.
	e->push(1);
	feed(e, std::string(1, (char)16));
	e->o72_getResourceSize();
	// The byte 16 was supplied but must stay unread in this version; it would otherwise ask for a
	// costume.
	EXPECT_EQ(e->_scriptPointer - e->_scriptOrgPointer, 0);
	const int soundSize = e->pop();
	EXPECT_EQ(soundSize, 300);

	// From here the same engine acts as a later version, whose handler fetches a byte naming the
	// resource type.
	e->_heversion = 73;
	struct Case {
		int id, sub, pushed;
	};
	// Sizes count the contents without the block header: 992 bytes for the costume and 40 for the
	// image. A number that is missing or outside the table gives 0.
	const Case cases[] = {
		{2, 16, 992}, {5, 15, 40}, {1, 13, soundSize},
		{3, 16, 0},   // a costume the game does not have
		{500, 16, 0}, {-1, 15, 0}, {-1, 13, 0},
		{1, 17, (int)stopCode(6).size()},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.id * 100 + c.sub);
		e->push(c.id);
		feed(e, std::string(1, (char)c.sub));
		e->o72_getResourceSize();
		EXPECT_EQ(e->pop(), c.pushed);
	}
	e->push(1);
	feed(e, std::string(1, (char)12));
	EXPECT_DEATH(e->o72_getResourceSize(), "o80_getResourceSize: default type 12");
}

TEST_F(HE72Ops, DistancesBetweenFarPointsSaturate) {
	// 32-bit pushes reach points whose distance, scaled, leaves the integer range.
	ScummEngine_v72he *e = start();
	ASSERT_NE(e, nullptr);
	struct Case {
		int x1, y1, x2, y2, distance;
	};
	// The distance is the larger of the two differences, so 30 and 40 give 40. INT_MIN to INT_MAX
	// differs by more than an int holds and is held at INT_MAX. 361562112 * 255 is about 92
	// billion, far over the 32-bit range, yet the distance itself must come back exact.
	const Case cases[] = {
		{0, 0, 30, -40, 40},
		{INT_MIN, 0, INT_MAX, 0, INT_MAX},
		{0, 361562112, 0, 0, 361562112}, // scaled by 255 on the way
		{5, INT_MIN, 5, INT_MIN, 0},
	};
	for (const Case &c : cases) {
		pushAll(e, {c.x1, c.y1, c.x2, c.y2});
		e->o6_distPtPt();
		EXPECT_EQ(e->pop(), c.distance) << c.x1 << "," << c.y1;
	}
}

// ---- a built game ----

TEST_F(HE72Ops, AGameScriptRunsTheHE72Opcodes) {
	// A room script as the games write them: it times itself, asks where the keeper stands,
	// finds the cage under a point through its polygon, draws a picture and reads a pixel of
	// it back, and hands a counted list to another script started with flag bytes.
	WizState st;
	st.picture = wizPicture(4, 4, [](int, int) { return 77; });
	HE72Script boot;
	// Each result goes to a variable of its own, 100 to 106, so a failing step can be told apart.
	// The pixel is read at 201,101, inside the 4 by 4 picture drawn at 200,100, and 70000 needs
	// more than 16 bits to reach the second script.
	boot.push(1).ins("o72_setTimer", 158)
	    .pushDWord(123456789).setVar(100)
	    .push(40).ins("o72_getObjectImageX").setVar(101)
	    .push(65).push(65).pushList({0x85}).ins("o72_findObjectWithClassOf").setVar(102)
	    .push(3).push(200).push(100).push(0).ins("o72_drawWizImage")
	    .push(201).push(101).ins("o72_getPixel", 8).setVar(103)
	    .push(7).pushList({7, 8, 9}).ins("o72_isAnyOf").setVar(104)
	    .push(2).pushList({70000}).ins("o72_startScript", 200)
	    .push(1).ins("o72_getTimer", 50).setVar(106)
	    .ins("o6_stopObjectCode");
	HE72Script second;
	second.pushVar(v6Local(0)).setVar(105).ins("o6_stopObjectCode");
	// The script built as boot runs as number 3; number 1 holds only the stop code.
	ScummEngine_v72he *e = start({{1, stopCode(6)}, {2, second.code()}, {3, boot.code()}},
	                             [&](Game &g) { g.addResource(kImageResource, 3, 1, awizImage(st)); });
	ASSERT_NE(e, nullptr);
	// The image position is 160 / 8 = 20. The box lies far from the point 65,65, so the object can
	// only be found there through its polygon.
	placeObject(e, 1, 40, 160, 80, 8, 8);
	e->putClass(40, 5, true);
	e->_wiz->polygonStore(40, true, 60, 60, 70, 60, 70, 70, 60, 70);
	// With this flag set the picture would only be queued, and the script would read the pixel
	// before it was drawn.
	e->_fullRedraw = false;
	e->runScript(3, false, false, nullptr);
	EXPECT_EQ(e->readVar(100), 123456789);
	EXPECT_EQ(e->readVar(101), 20);
	EXPECT_EQ(e->readVar(102), 40);
	EXPECT_EQ(e->readVar(103), 77);
	EXPECT_EQ(e->readVar(104), 1);
	EXPECT_EQ(e->readVar(105), 70000);
	// The clock does not move while the script runs, so the time since the timer was set is 0.
	EXPECT_EQ(e->readVar(106), 0);
	EXPECT_EQ(e->_scummStackPos, 0);
}

TEST_F(HE72Ops, EachVerbCheckClearsTheClickedKeyAndStoresTheNewOne) {
	// The input script keeps what the clicked-key variable holds when it runs.
	HE72Script input;
	// Variable 200 changes only when this script runs, so it keeps the last input seen.
	input.pushVar(75).setVar(200).ins("o6_stopObjectCode");
	ScummEngine_v72he *e = start({{1, stopCode(6)}, {20, input.code()}});
	ASSERT_NE(e, nullptr);
	// The script above names variable 75 by number, so the test is only valid while the engine
	// uses that number.
	ASSERT_EQ(e->VAR_CLICKED_KEY, 75);
	e->writeVar(e->VAR_VERB_SCRIPT, 20);
	struct Step {
		const char *what;
		std::function<void(TestSupport::RecordingSystem &)> input;
		int seen;    // by the input script
		int after;   // left in the variable
	};
	// In the idle steps the variable falls to 0 while the seen value stays that of the step
	// before, because the input script is not called. Releasing the button counts as idle too.
	const Step steps[] = {
		{"a left click", [](TestSupport::RecordingSystem &s) { s.pushMouse(OSystem::kEventLButtonDown, 100, 50); },
		 0x8000, 0x8000},
		{"nothing", [](TestSupport::RecordingSystem &s) { s.pushMouse(OSystem::kEventLButtonUp, 100, 50); }, 0x8000, 0},
		{"a key", [](TestSupport::RecordingSystem &s) { s.pushKey('a', 'a'); }, 'a', 'a'},
		{"nothing again", [](TestSupport::RecordingSystem &) {}, 'a', 0},
	};
	for (const Step &st : steps) {
		SCOPED_TRACE(st.what);
		e->_userPut = 1;
		st.input(*_system);
		// The events have to be taken in before the loop, which then checks for input and calls
		// the input script.
		e->pollInputEvents();
		e->scummLoop(1);
		EXPECT_EQ(e->readVar(200), st.seen);
		EXPECT_EQ(e->readVar(75), st.after);
	}
}

} // End of namespace he_script_v72he_test
} // End of namespace ScummTest
