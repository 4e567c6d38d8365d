// Humongous 10.0: the renumbered engine operations (actors, resources, rooms, sound, cursor,
// system, waiting, files, lines, objects) and the text-slot operation, called directly and
// run by a built game's scripts.
#include "he_fixture.h"

#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/gfx.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/sound.h"
#include "support/scumm/charset.h"
#include "support/scumm/he100_script.h"
#include "support/scumm/wiz.h"

#include <cstring>
#include <fstream>
#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

namespace ScummTest {
namespace he_script_v100he_test {

using namespace ScummTestData;
using Engine = Scumm::ScummEngine_v100he;

// Drives each operation through the engine's own value stack and script pointer. A test pushes the
// operands, run() sets the sub-operation byte as the script, and the handler reads both. Operands
// left over would shift those of a later call, so many tests end by expecting _scummStackPos to be
// 0.
class HE100Ops : public HEFixture {
protected:
	// Backyard Basketball, HE 10.0, with the scripts given and the extra resources of the test.
	Engine *start(const std::map<int, std::string> &scripts = {}) {
		// Each call gets a directory of its own, so tests that call start() inside a loop see no
		// files of the case before. fileText() reads from the latest one.
		_game.reset(new TestSupport::TempDir());
		Game game(6, 100);
		addHERoom(game, 1, 320, 200);
		addHERoom(game, 2, 320, 200);
		// Script 1 does nothing but stop. The tests put their own scripts at other numbers (2, 3
		// and 5), which keeps this one free for the engine's start.
		game.addResource(kScriptResource, 1, 1, scriptBlock(stopCode(6)));
		for (const auto &s : scripts)
			game.addResource(kScriptResource, s.first, 1, scriptBlock(s.second));
		// Three charsets with the same single glyph. The colour tests make 2 or 3 current, so a
		// result in that charset's row shows the current number was used.
		for (int c = 1; c <= 3; c++)
			game.addResource(kCharsetResource, c, 1, charBlock(1, 8, 128, {{'a', solidGlyph(4, 8, 1)}}));
		// A 6 x 4 cursor image.
		WizState cursor;
		// Width and height differ, so the cursor test would notice them swapped. The pixels run
		// from 40 at the top left to 48 at the bottom right.
		cursor.picture = wizPicture(6, 4, [](int x, int y) { return 40 + x + y; });
		game.addResource(kImageResource, 5, 1, awizImage(cursor));
		// A costume of 1000 bytes and a talkie line.
		game.addResource(kCostumeResource, 7, 1, heBlock("AKOS", std::string(992, '\x11')));
		game.addResource(kTalkieResource, 2, 1, heBlock("TLKE", heBlock("TEXT", std::string("Nice shot!\0", 11))));
		// Numbers count from 0, so a table needs one entry more than its highest number: 6 images
		// for image 5, 3 talkies for talkie 2. The object numbers the tests use, 30 to 41, must
		// stay below globalObjects.
		game.sizes.globalObjects = 100;
		game.sizes.talkies = 3;
		game.sizes.palettes = 4;
		game.sizes.images = 6;
		Scumm::ScummEngine *e = startBuilt(game, "basketball");
		// Null is handed back because a fatal ASSERT works only in a function that returns void.
		// The tests make that check themselves with ASSERT_NE.
		if (!e)
			return nullptr;
		withoutConsole(e);
		e->startScene(1);
		// A static cast is not checked at run time. It relies on the game above being built with 6
		// and 100, so changing those values means changing this too.
		return static_cast<Engine *>(e);
	}
	// The engine with actor 1 current.
	Engine *withActor() {
		Engine *e = start();
		if (e) {
			// Sub-operation 0x81 (129) takes the actor number from the stack and the engine
			// remembers it, so later o100_actorOps calls need no actor operand.
			e->push(1);
			run(e, &Engine::o100_actorOps, "\x81");
		}
		return e;
	}
	// Calls one handler directly, without the interpreter's loop. feed() puts the script pointer
	// at the start of code, so the handler's first fetched byte is the sub-operation, and the
	// pointer's distance from _code.data() afterwards is the number of bytes it read.
	void run(Engine *e, void (Engine::*handler)(), const std::string &code) {
		feed(e, code);
		(e->*handler)();
	}
	// The text is read from script bytes as a game would supply it, and the -1 then stands for it
	// on the value stack. This uses feed() itself, so it must come before the feed() or run() of
	// the operation that takes the string, and after any operand that lies below the string.
	void pushString(Engine *e, const std::string &s) {
		feed(e, s + std::string(1, '\0'));
		e->o72_getScriptString();
		e->push(-1);
	}
	// A room object of the current room in a local slot of its own.
	int placeObject(Engine *e, int number, int x, int y) {
		// The slot is fixed, so a second call replaces the first object. A test that needs two
		// objects copies this entry to another slot by hand.
		const int slot = 1;
		memset(&e->_objs[slot], 0, sizeof(e->_objs[slot]));
		e->_objs[slot].number = (uint16)number;
		e->_objs[slot].x = (int16)x;
		e->_objs[slot].y = (int16)y;
		e->_objs[slot].width = 16;
		e->_objs[slot].height = 16;
		return slot;
	}
	static std::string rectText(const Common::Rect &r) {
		return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
		       std::to_string(r.bottom);
	}
	// Returns a reference, so tests can set a variable as well as read it. Pass the engine's VAR_
	// members as the number rather than literals.
	static int32 &var(Engine *e, byte number) { return *e->varAddress(number, "test", __FILE__, __LINE__); }
	// Binary mode keeps the bytes as written, without line-end conversion. A file that cannot be
	// opened gives an empty string, which then fails the caller's comparison.
	std::string fileText(const std::string &name) {
		std::ifstream in(_game->file(name), std::ios::binary);
		std::stringstream ss;
		ss << in.rdbuf();
		return ss.str();
	}
};

// ---- actors ----

TEST_F(HE100Ops, ActorOperationsSetTheCurrentActor) {
	// The operands are pushed from left to right, so the last one is on top of the stack and is
	// taken first. check gets the engine too, because one operation stores its rectangle there and
	// not in the actor.
	struct Case {
		const char *what;
		int sub;
		std::vector<int> pushes;
		std::function<void(Engine &, const Scumm::Actor &)> check;
	};
	// Where an operation takes several values, they differ from each other, so a wrong order
	// shows. The animation variable is pushed as 0x102 and looked up as 2, which shows that only
	// its low byte counts.
	const Case cases[] = {
	    {"animation speed", 4, {6},
	     [](Engine &, const Scumm::Actor &a) {
		     EXPECT_EQ(a._animSpeed, 6);
		     EXPECT_EQ(a._animProgress, 0);
	     }},
	    {"talk charset", 14, {3}, [](Engine &, const Scumm::Actor &a) { EXPECT_EQ(a._charset, 3); }},
	    {"own clip rectangle", 18, {10, 20, 300, 150},
	     [](Engine &, const Scumm::Actor &a) {
		     EXPECT_EQ(rectText(a._clipOverride), "10 20 300 150");
	     }},
	    {"user conditions", 22, {0x80 | 3, 0x80 | 5, 3, 3},
	     [](Engine &, const Scumm::Actor &a) {
		     // The last 3 pushed is the count, and the list before it is 0x83, 0x85, 3. The high
		     // bit sets a condition and its absence clears it: 3 is set, 5 is set, then 3 is
		     // cleared again. Handling the list from its other end would leave 3 set.
		     EXPECT_TRUE(a.isUserConditionSet(5));
		     EXPECT_FALSE(a.isUserConditionSet(3));
	     }},
	    {"layer stored negated", 59, {4},
	     [](Engine &, const Scumm::Actor &a) {
		     // A pushed 4 is kept as -4, so code that reads _layer has to expect the opposite sign
		     // of the script's value.
		     EXPECT_EQ(a._layer, -4);
		     EXPECT_TRUE(a._needRedraw);
	     }},
	    {"palette number", 63, {9},
	     [](Engine &, const Scumm::Actor &a) {
		     EXPECT_EQ(a._hePaletteNum, 9);
		     EXPECT_TRUE(a._needRedraw);
	     }},
	    {"scale", 65, {128},
	     [](Engine &, const Scumm::Actor &a) {
		     EXPECT_EQ(a._scalex, 128);
		     EXPECT_EQ(a._scaley, 128);
	     }},
	    {"scale -1 keeps it and redraws", 65, {-1},
	     [](Engine &, const Scumm::Actor &a) {
		     // 255 is the scale the actor already had. The -1 must not be stored as a scale; it
		     // only asks for a redraw.
		     EXPECT_EQ(a._scalex, 255);
		     EXPECT_TRUE(a._needRedraw);
	     }},
	    {"shadow map", 70, {12},
	     [](Engine &, const Scumm::Actor &a) {
		     EXPECT_EQ(a._heXmapNum, 12);
		     EXPECT_TRUE(a._needRedraw);
	     }},
	    {"walk speed x then y", 74, {5, 3},
	     [](Engine &, const Scumm::Actor &a) {
		     EXPECT_EQ(a._speedx, 5u);
		     EXPECT_EQ(a._speedy, 3);
	     }},
	    {"animation variable", 83, {0x102, 77}, [](Engine &, const Scumm::Actor &a) { EXPECT_EQ(a.getAnimVar(2), 77); }},
	    {"always clip", 87, {40}, [](Engine &, const Scumm::Actor &a) { EXPECT_EQ(a._forceClip, 40); }},
	    {"engine clip rectangle", 128, {1, 2, 3, 4},
	     [](Engine &e, const Scumm::Actor &) { EXPECT_EQ(rectText(e._heActorClip), "1 2 3 4"); }},
	    {"sound list of 32", 130, {},
	     [](Engine &, const Scumm::Actor &a) {
		     // The 20 sounds are pushed by the loop below, since a list is followed by its length.
		     // Entry 0 must be the first one pushed, so the order of the list survives being
		     // popped from its end.
		     for (int i = 0; i < 20; i++)
			     EXPECT_EQ(a._sound[i], 100 + i) << i;
	     }},
	    {"width", 131, {40}, [](Engine &, const Scumm::Actor &a) { EXPECT_EQ(a._width, 40u); }},
	    {"default frames", 132, {},
	     [](Engine &, const Scumm::Actor &a) {
		     EXPECT_EQ(a._initFrame, 1);
		     EXPECT_EQ(a._walkFrame, 2);
		     EXPECT_EQ(a._standFrame, 3);
		     EXPECT_EQ(a._talkStartFrame, 4);
		     EXPECT_EQ(a._talkStopFrame, 5);
	     }},
	    {"drawing offset", 133, {7},
	     [](Engine &, const Scumm::Actor &a) {
		     // The offset was 0, so 7 is a change and asks for a redraw. The next case pushes 0,
		     // which changes nothing and must leave the flag clear.
		     EXPECT_EQ(a._elevation, 7);
		     EXPECT_TRUE(a._needRedraw);
	     }},
	    {"drawing offset unchanged: no redraw", 133, {0},
	     [](Engine &, const Scumm::Actor &a) { EXPECT_FALSE(a._needRedraw); }},
	    {"ignore boxes", 135, {},
	     [](Engine &, const Scumm::Actor &a) {
		     EXPECT_TRUE(a._ignoreBoxes);
		     EXPECT_EQ(a._forceClip, 0);
	     }},
	    {"ignore turns", 137, {}, [](Engine &, const Scumm::Actor &a) { EXPECT_TRUE(a._ignoreTurns); }},
	    {"init frame", 138, {11}, [](Engine &, const Scumm::Actor &a) { EXPECT_EQ(a._initFrame, 11); }},
	    {"stand frame", 139, {12}, [](Engine &, const Scumm::Actor &a) { EXPECT_EQ(a._standFrame, 12); }},
	    {"talk frames: start then stop", 140, {21, 22},
	     [](Engine &, const Scumm::Actor &a) {
		     // The stop frame lies on top and is taken first, so 21, 22 gives start 21 and stop
		     // 22.
		     EXPECT_EQ(a._talkStartFrame, 21);
		     EXPECT_EQ(a._talkStopFrame, 22);
	     }},
	    {"talk colour", 141, {14}, [](Engine &, const Scumm::Actor &a) { EXPECT_EQ(a._talkColor, 14); }},
	    {"talk condition kept for the next drawing", 142, {3},
	     [](Engine &, const Scumm::Actor &a) {
		     EXPECT_TRUE(a.isTalkConditionSet(3));
		     EXPECT_TRUE(a._heNoTalkAnimation);
	     }},
	    {"talk position", 143, {-30, 60},
	     [](Engine &, const Scumm::Actor &a) {
		     EXPECT_EQ(a._talkPosX, -30);
		     EXPECT_EQ(a._talkPosY, 60);
	     }},
	    {"walk frame", 144, {13}, [](Engine &, const Scumm::Actor &a) { EXPECT_EQ(a._walkFrame, 13); }},
	};
	// A new engine for each case, so a scale, frame or rectangle left by one operation cannot
	// satisfy the check of another.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Engine *e = withActor();
		ASSERT_NE(e, nullptr);
		Scumm::Actor *a = e->derefActor(1, "test");
		// Cleared after the setup, as several cases check whether the operation itself asks for a
		// redraw, and one checks that it does not.
		a->_needRedraw = false;
		if (c.sub == 130) {
			for (int i = 0; i < 20; i++)
				e->push(100 + i);
			e->push(20);
		}
		for (int v : c.pushes)
			e->push(v);
		// Sub-operations above 127 become negative where char is signed, but the stored byte is
		// the same, and that byte is what the handler fetches.
		run(e, &Engine::o100_actorOps, std::string(1, (char)c.sub));
		EXPECT_EQ(e->_scummStackPos, 0);
		c.check(*e, *a);
	}
}

TEST_F(HE100Ops, AMissingCurrentActorLeavesTheOperands) {
	Engine *e = start();
	// Actor 1 is not selected here: start() is used instead of withActor(), and 250 then names an
	// actor that does not exist.
	ASSERT_NE(e, nullptr);
	e->push(250);
	run(e, &Engine::o100_actorOps, "\x81");
	pushAll(e, {5, 6});
	run(e, &Engine::o100_actorOps, "\x06");
	EXPECT_EQ(e->_scummStackPos, 2);
	// The sub-operation byte has been read although the operation was skipped, so the script
	// pointer stands at 1, while both operands are still on the stack.
	EXPECT_EQ(e->_scriptPointer - (const byte *)_code.data(), 1);
}

TEST_F(HE100Ops, TalkQueueEntriesTakeSlots0To15AndCutTheirText) {
	Engine *e = withActor();
	ASSERT_NE(e, nullptr);
	Scumm::Actor *a = e->derefActor(1, "test");
	// The entry is expected to copy these three values from the actor when the text is queued, so
	// they must be set before the operation runs.
	a->_talkPosX = 40;
	a->_talkPosY = -20;
	a->_talkColor = 9;
	const std::string longText(200, 'k');
	struct Case {
		int slot;
		std::string text, stored;
	};
	// The queue has slots 0 to 15. Text of 200 characters is kept to its first 129. For slots 16
	// and -1 the operands are still taken but nothing is stored, which an empty stored text marks.
	const Case cases[] = {
	    {3, "Swish!", "Swish!"},
	    {15, longText, longText.substr(0, 129)},
	    {16, "lost", ""},
	    {-1, "lost", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.slot);
		e->push(c.slot);
		pushString(e, c.text);
		run(e, &Engine::o100_actorOps, "\x4E");
		EXPECT_EQ(e->_scummStackPos, 0);
		// Slots 16 and -1 must not be used as an index below, as they lie outside _heTalkQueue.
		if (c.stored.empty())
			continue;
		const Scumm::TalkQueueEntry &q = a->_heTalkQueue[c.slot];
		EXPECT_EQ(std::string((const char *)q.sentence), c.stored);
		EXPECT_EQ(q.posX, 40);
		EXPECT_EQ(q.posY, -20);
		EXPECT_EQ(q.color, 9);
	}
	// Looks through the whole queue, so a text for a bad slot would also be found if it had been
	// put into some other, valid slot.
	for (const Scumm::TalkQueueEntry &q : a->_heTalkQueue)
		EXPECT_EQ(strstr((const char *)q.sentence, "lost"), nullptr);
}

TEST_F(HE100Ops, AnActorsNameComesFromTheStringStack) {
	Engine *e = withActor();
	ASSERT_NE(e, nullptr);
	pushString(e, "Pablo");
	run(e, &Engine::o100_actorOps, "\x34");
	EXPECT_STREQ((const char *)e->derefActor(1, "test")->getActorName(), "Pablo");
}

// ---- resources ----

TEST_F(HE100Ops, ResourcesAreSelectedThenLoadedLockedAndNuked) {
	Engine *e = start({{3, stopCode(6)}});
	ASSERT_NE(e, nullptr);
	// Select script 3, load, lock, unlock, nuke.
	e->push(3);
	// The selection of type and number stays in the engine. The load, lock, unlock and nuke
	// operations that follow push no operand and act on this selection, so their order matters: a
	// script has to be loaded before its lock can be checked.
	run(e, &Engine::o100_resourceRoutines, "\x42");
	run(e, &Engine::o100_resourceRoutines, "\x2F");
	EXPECT_TRUE(e->res.isResourceLoaded(Scumm::rtScript, 3));
	run(e, &Engine::o100_resourceRoutines, "\x84");
	EXPECT_TRUE(e->res.isLocked(Scumm::rtScript, 3));
	run(e, &Engine::o100_resourceRoutines, "\x89");
	EXPECT_FALSE(e->res.isLocked(Scumm::rtScript, 3));
	run(e, &Engine::o100_resourceRoutines, "\x85");
	EXPECT_FALSE(e->res.isResourceLoaded(Scumm::rtScript, 3));

	// A script number past the global scripts is not locked.
	e->push(e->_numGlobalScripts);
	run(e, &Engine::o100_resourceRoutines, "\x42");
	run(e, &Engine::o100_resourceRoutines, "\x84");
	// Costume 7 loads; the operations that do nothing take nothing from the stack.
	e->push(7);
	run(e, &Engine::o100_resourceRoutines, "\x19");
	run(e, &Engine::o100_resourceRoutines, "\x2F");
	EXPECT_TRUE(e->res.isResourceLoaded(Scumm::rtCostume, 7));
	for (const char *op : {"\x80", "\x86", "\x87", "\x88"})
		run(e, &Engine::o100_resourceRoutines, op);
	EXPECT_EQ(e->_scummStackPos, 0);
}

TEST_F(HE100Ops, AFloatingObjectLocksThroughItsObject) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	const int slot = placeObject(e, 30, 0, 0);
	// Ties object 30 to floating object resource 2. The script names the object, but the lock must
	// land on the resource with this index, so the two numbers are kept different.
	e->_objs[slot].flObjectIndex = 2;
	byte *p = e->res.createResource(Scumm::rtFlObject, 2, 16);
	ASSERT_NE(p, nullptr);
	e->push(30);
	run(e, &Engine::o100_resourceRoutines, "\x22");
	run(e, &Engine::o100_resourceRoutines, "\x84");
	EXPECT_TRUE(e->res.isLocked(Scumm::rtFlObject, 2));
	// An object not in the room locks nothing.
	e->push(31);
	run(e, &Engine::o100_resourceRoutines, "\x22");
	// The unlock comes after a selection that finds no object. Resource 2 staying locked shows
	// that the earlier selection of object 30 is not used in its place.
	run(e, &Engine::o100_resourceRoutines, "\x89");
	EXPECT_TRUE(e->res.isLocked(Scumm::rtFlObject, 2));
}

TEST_F(HE100Ops, ResourceSizesAreTheirBlocksLessTheHeader) {
	// Script 5 is never run, so its content is only filler. What counts is the length, 40 bytes
	// plus what scriptBlock() puts around them.
	Engine *e = start({{5, std::string(40, '\x2B')}});
	ASSERT_NE(e, nullptr);
	struct Case {
		int type, id, size;
	};
	// Costume 7 was built as 992 bytes behind an 8-byte block header, 1000 in all, so its size is
	// 992. The numbers -3 and 60000 lie outside the costume table and must give 0 instead of an
	// error.
	const Case cases[] = {
	    {25, 7, 992},
	    {66, 5, (int)scriptBlock(std::string(40, '\x2B')).size() - 8},
	    // What cannot be loaded has no size.
	    {25, 8, 0},
	    {25, -3, 0},
	    {25, 60000, 0},
	    {40, 1, 0},
	    {72, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.type << " " << c.id);
		e->push(c.id);
		run(e, &Engine::o100_getResourceSize, std::string(1, (char)c.type));
		EXPECT_EQ(e->pop(), c.size);
		e->push(c.id);
		run(e, &Engine::o100_isResourceLoaded, std::string(1, (char)c.type));
		// The answer is 100 for each case, including those whose size was 0. So 100 does not tell
		// a script that the resource exists.
		EXPECT_EQ(e->pop(), 100);
	}
	EXPECT_EQ(e->_scummStackPos, 0);
}

// ---- rooms ----

TEST_F(HE100Ops, CameraLimitsStayHalfAScreenInsideTheRoom) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	const int half = e->_screenWidth / 2;
	struct Case {
		int roomWidth, min, max, wantMin, wantMax;
	};
	// With a screen 640 wide, half is 320. Limits of 0 and 5000 in a room of 2000 become 320 and
	// 1680, while 500 and 900 already lie inside and are kept. In a room of 320 both become 320 -
	// 320 = 0, so the camera cannot move.
	const Case cases[] = {
	    {2000, 0, 5000, half, 2000 - half},
	    {2000, 500, 900, 500, 900},
	    // A room narrower than the screen: both at the room width less half a screen.
	    {320, 0, 900, 320 - half, 320 - half},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.roomWidth);
		// The width is set directly, so no room of that size has to be built. The limits must be
		// worked out from this field for the case to mean anything.
		e->_roomWidth = c.roomWidth;
		pushAll(e, {c.min, c.max});
		run(e, &Engine::o100_roomOps, "\x8B");
		EXPECT_EQ(var(e, e->VAR_CAMERA_MIN_X), c.wantMin);
		EXPECT_EQ(var(e, e->VAR_CAMERA_MAX_X), c.wantMax);
	}
}

TEST_F(HE100Ops, RoomOperationsAskForSavesAndChangeTheScreen) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	pushAll(e, {2, 4});
	run(e, &Engine::o100_roomOps, "\x88");
	// The operation only notes the request, with the action pushed first and the slot second.
	// Nothing is saved or loaded within the call.
	EXPECT_EQ(e->_pendingSaveLoad, 2);
	EXPECT_EQ(e->_pendingSlot, 4);
	EXPECT_TRUE(e->_pendingIsTemporary);

	// Cleared so that the request checked next can only come from the operation with a file name.
	e->_pendingSaveLoad = 0;
	e->push(1);
	pushString(e, "c:\\basket\\game.sav");
	run(e, &Engine::o100_roomOps, "\x89");
	EXPECT_EQ(e->_pendingSaveLoad, 1);
	EXPECT_EQ(e->_pendingSlot, 1);

	// The band from line 40 to the screen's bottom; the second value is not used.
	pushAll(e, {40, 10});
	run(e, &Engine::o100_roomOps, "\x8A");
	EXPECT_EQ(e->_mainTop, 40);
	EXPECT_EQ(e->_mainBottom, e->_screenHeight);

	e->push(7);
	run(e, &Engine::o100_roomOps, "\x83");
	EXPECT_EQ(e->_scummStackPos, 0);
}

TEST_F(HE100Ops, PaletteAndObjectOperandsComeInTheirOrder) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	const byte *pal = e->getHEPaletteIndex(1);
	ASSERT_NE(pal, nullptr);
	// Red, green and blue come first and the colour number last. Each colour takes three bytes, so
	// colour 5 starts at 5 * 3 = 15 and colour 7, used below, at 21.
	pushAll(e, {10, 20, 30, 5});
	run(e, &Engine::o100_roomOps, "\x3F");
	EXPECT_EQ(pal[15], 10);
	EXPECT_EQ(pal[16], 20);
	EXPECT_EQ(pal[17], 30);
	// Colour 5 copied into colour 7: the destination is pushed last.
	pushAll(e, {5, 7});
	run(e, &Engine::o100_roomOps, "\x82");
	EXPECT_EQ(pal[21], 10);
	EXPECT_EQ(pal[23], 30);

	// Objects swap table slots when the first named sits in the later slot.
	placeObject(e, 40, 0, 0);
	// placeObject() always fills slot 1, so the second object is made as a copy and given its own
	// number. Naming 41 before 40 then has to bring 41 forward to slot 1.
	e->_objs[2] = e->_objs[1];
	e->_objs[2].number = 41;
	pushAll(e, {41, 40});
	run(e, &Engine::o100_roomOps, "\x81");
	EXPECT_EQ(e->_objs[1].number, 41);
	EXPECT_EQ(e->_objs[2].number, 40);
	EXPECT_EQ(e->_scummStackPos, 0);
}

// ---- sound ----

TEST_F(HE100Ops, SoundValuesAreCollectedThenQueuedOnce) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	ASSERT_NE(e->_soundFrontEnd, nullptr);
	// None of the operations below names a channel, so the 3 found in the queue entry can only
	// come from this variable.
	var(e, e->VAR_MUSIC_CHANNEL) = 3;
	e->push(900);
	run(e, &Engine::o100_startSound, "\x84");
	run(e, &Engine::o100_startSound, "\x80");
	run(e, &Engine::o100_startSound, "\x37");
	e->push(1500);
	run(e, &Engine::o100_startSound, "\x06");
	EXPECT_EQ(e->_heSndFrequency, 11025);
	// Until 0x5C the calls only collect values in the _heSnd fields. This one turns them into a
	// single queue entry.
	run(e, &Engine::o100_startSound, "\x5C");
	Scumm::Sound &s = *e->_soundFrontEnd;
	ASSERT_EQ(s._soundQue2Pos, 1);
	EXPECT_EQ(s._soundQue2[0].sound, 900);
	EXPECT_EQ(s._soundQue2[0].offset, 1500);
	EXPECT_EQ(s._soundQue2[0].channel, 3);
	EXPECT_EQ(s._soundQue2[0].flags, 0x10 | 8 | 2);

	// The flags stay collected for the next sound, unlike HE 7.0's; its id, offset and channel
	// are its own.
	e->push(901);
	// Choosing a new sound starts its offset at 0 again instead of keeping 1500. The flags are not
	// reset, so 0x83 adds its 4 to the 0x1A already there and gives 0x1E.
	run(e, &Engine::o100_startSound, "\x86");
	e->push(6);
	run(e, &Engine::o100_startSound, "\x81");
	run(e, &Engine::o100_startSound, "\x83");
	run(e, &Engine::o100_startSound, "\x5C");
	ASSERT_EQ(s._soundQue2Pos, 2);
	EXPECT_EQ(s._soundQue2[1].sound, 901);
	EXPECT_EQ(s._soundQue2[1].channel, 6);
	EXPECT_EQ(s._soundQue2[1].offset, 0);
	EXPECT_EQ(s._soundQue2[1].flags, 0x10 | 8 | 2 | 4);

	struct Case {
		int sub, pops, flags;
	};
	const Case cases[] = {{130, 1, 0x28}, {131, 0, 4}, {133, 1, 0x50}, {135, 0, 4}, {136, 1, 0x14}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.sub);
		// Flags add up from call to call, so without this each case would also show the bits of
		// the ones before it.
		e->_heSndFlags = 0;
		for (int i = 0; i < c.pops; i++)
			e->push(1);
		run(e, &Engine::o100_startSound, std::string(1, (char)c.sub));
		EXPECT_EQ(e->_heSndFlags, c.flags);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
	pushAll(e, {44, 2, 5});
	run(e, &Engine::o100_startSound, "\x53");
	EXPECT_EQ(e->_heSndSoundId, 44);
	e->push(45);
	pushString(e, "music.wav");
	// The sound number lies below the file name on the stack and is the value kept. The name is
	// taken as well, as the empty stack at the end shows.
	run(e, &Engine::o100_startSound, "\x2F");
	EXPECT_EQ(e->_heSndSoundId, 45);
	EXPECT_EQ(e->_scummStackPos, 0);
}

TEST_F(HE100Ops, TheSoundBankValueIsKept) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	e->push(321);
	// Built with a length, since a plain literal holding only a zero byte would turn into an empty
	// string and the handler would have no sub-operation of its own to read.
	run(e, &Engine::o100_loadSBNG, std::string(1, '\0'));
	EXPECT_EQ(e->_heSndResId, 321);
	e->push(1);
	run(e, &Engine::o100_loadSBNG, "\x80");
	run(e, &Engine::o100_loadSBNG, "\x35");
	run(e, &Engine::o100_loadSBNG, "\x5C");
	EXPECT_EQ(e->_heSndResId, 321);
	EXPECT_EQ(e->_scummStackPos, 0);
}

// ---- cursor and system ----

TEST_F(HE100Ops, CursorAndInputCountersReachTheirVariables) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	struct Case {
		int sub, cursor, input;
	};
	// All steps run on one engine, so each row gives the totals after it. For the cursor, 134 and
	// 135 set 1 and 0, 137 subtracts one and 136 adds one: 0, 1, 0, -1, 0. The input steps do the
	// same with 139, 142 and 141, and the counters may go below zero.
	const Case steps[] = {{135, 0, 0}, {134, 1, 0}, {137, 0, 0}, {137, -1, 0}, {136, 0, 0},
	                      {139, 0, 1}, {142, 0, 0}, {142, 0, -1}, {141, 0, 0}, {140, 0, 0}};
	for (const Case &c : steps) {
		SCOPED_TRACE(c.sub);
		run(e, &Engine::o100_cursorCommand, std::string(1, (char)c.sub));
		EXPECT_EQ(e->_cursorState, c.cursor);
		EXPECT_EQ(e->_userPut, c.input);
		EXPECT_EQ(var(e, e->VAR_CURSORSTATE), c.cursor);
		EXPECT_EQ(var(e, e->VAR_USERPUT), c.input);
	}
}

TEST_F(HE100Ops, ImagesBecomeTheCursor) {
	struct Case {
		const char *sub;
		std::vector<int> pushes;
	};
	const Case cases[] = {{"\x80", {5}}, {"\x81", {5}}, {"\x82", {5, 99}}};
	for (const Case &c : cases) {
		SCOPED_TRACE((int)(byte)c.sub[0]);
		// A new engine for each sub-operation, so the size checked below cannot be left from the
		// cursor set by the case before.
		Engine *e = start();
		ASSERT_NE(e, nullptr);
		for (int v : c.pushes)
			e->push(v);
		run(e, &Engine::o100_cursorCommand, c.sub);
		EXPECT_EQ(e->_scummStackPos, 0);
		EXPECT_EQ(e->_cursor.width, 6);
		EXPECT_EQ(e->_cursor.height, 4);
	}
}

TEST_F(HE100Ops, CharsetColoursGoToTheCurrentCharset) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	e->_charset->setCurID(2);
	std::vector<int> colours;
	for (int i = 0; i < 16; i++) {
		colours.push_back(200 + i);
		e->push(200 + i);
	}
	// The list's length goes on top of its 16 values and tells the operation how many to take.
	e->push(16);
	run(e, &Engine::o100_cursorCommand, "\x0F");
	for (int i = 0; i < 16; i++) {
		// The colours must reach both the map in use and the stored row of charset 2. With only
		// the first, they would be lost when that charset is chosen again.
		EXPECT_EQ(e->_charsetColorMap[i], 200 + i) << i;
		EXPECT_EQ(e->_charsetData[2][i], 200 + i) << i;
	}
	EXPECT_EQ(e->_scummStackPos, 0);
}

TEST_F(HE100Ops, SystemOperations) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	e->_objectDrawQueueCount = 3;
	run(e, &Engine::o100_systemOps, "\x80");
	EXPECT_EQ(e->_objectDrawQueueCount, 0);

	// The whole screen from the background.
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	ASSERT_NE(vs.backPixels, nullptr);
	memset(vs.backPixels, 77, vs.pitch * vs.h);
	// The front buffer is filled with something other than the 77 in the back buffer, so the two
	// opposite corners can only hold 77 if the whole area was copied.
	memset(vs.pixels, 1, vs.pitch * vs.h);
	run(e, &Engine::o100_systemOps, "\x88");
	EXPECT_EQ(*vs.getPixels(0, 0), 77);
	EXPECT_EQ(*vs.getPixels(e->_screenWidth - 1, vs.h - 1), 77);

	// Both operations take a program name from the string stack. They must do nothing more than
	// that, so no quit is requested here.
	for (const char *op : {"\x86", "\x87"}) {
		pushString(e, "basketball.exe");
		run(e, &Engine::o100_systemOps, op);
	}
	EXPECT_EQ(e->_scummStackPos, 0);
	EXPECT_FALSE(e->_quitRequested);
	// The call returns normally. Quitting is only a flag that has been raised, so the engine can
	// still be examined.
	run(e, &Engine::o100_systemOps, "\x84");
	EXPECT_TRUE(e->_quitRequested);
}

// ---- waiting ----

TEST_F(HE100Ops, WaitingYieldsAndComesBackToTheOpcode) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::Actor *a = e->derefActor(1, "test");
	struct Case {
		const char *what;
		std::string code;
		std::function<void()> setUp;
		int pointer; // where the script goes on; -1 back over the opcode
	};
	// Offsets are signed words, low byte first: F0 FF is -16 and counts from behind the three
	// bytes read, giving 3 - 16. Codes that contain a zero byte state their length, as the literal
	// would otherwise end there. A camera at 163 with its target at 160 counts as having arrived.
	const Case cases[] = {
	    {"actor standing: on", std::string("\x80\x10\x00", 3), [&] { a->_moving = 0; e->push(1); }, 3},
	    {"actor moving: the jump", std::string("\x80\xF0\xFF", 3), [&] { a->_moving = Scumm::MF_IN_LEG; e->push(1); }, 3 - 16},
	    {"camera at its target", "\x81", [&] { e->camera._cur.x = 163; e->camera._target.x = 160; }, 1},
	    {"camera moving", "\x81", [&] { e->camera._cur.x = 100; e->camera._target.x = 160; }, -1},
	    {"message showing", "\x82", [&] { var(e, e->VAR_HAVE_MSG) = 1; }, -1},
	    {"no message", "\x82", [&] { var(e, e->VAR_HAVE_MSG) = 0; }, 1},
	    {"sentence queued", "\x83", [&] { e->_sentenceNum = 1; e->_sentence[0].freezeCount = 0; }, -1},
	    {"sentence frozen, its script idle", "\x83", [&] {
		     // _sentenceNum is still 1 from the case before, so this case depends on its place in
		     // the table. A queued sentence is passed over when it is frozen, and script 50 is not
		     // running.
		     e->_sentence[0].freezeCount = 1;
		     var(e, e->VAR_SENTENCE_SCRIPT) = 50;
	     }, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		c.setUp();
		// The opcode byte before the sub-operation, as in a script.
		feed(e, "\x8D" + c.code);
		// Steps over the opcode as the interpreter does before it calls a handler. o100_wait needs
		// a real byte there, because to wait it moves the pointer back onto the opcode so that the
		// next frame runs it again.
		e->_scriptPointer++;
		e->o100_wait();
		// Expected pointers are counted from the sub-operation, and the 1 adds the opcode in
		// front. A case that waits has -1 + 1 = 0, the opcode itself.
		EXPECT_EQ(e->_scriptPointer - (const byte *)_code.data(), c.pointer + 1);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

// ---- files ----

TEST_F(HE100Ops, FilesTakeWordsDoublewordsBytesAndArrays) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	pushString(e, "stats.dat");
	e->push(2);
	e->o72_openFile();
	const int out = e->pop();
	ASSERT_GE(out, 1);
	pushAll(e, {out, -1});
	run(e, &Engine::o100_writeFile, "\x2A");
	pushAll(e, {out, 0x12345678});
	run(e, &Engine::o100_writeFile, "\x2B");
	pushAll(e, {out, 0x1C3});
	run(e, &Engine::o100_writeFile, "\x2D");
	// An array of text.
	e->writeVar(0, 0);
	// The array's number is left in variable 0, which is why that variable is cleared first and
	// read right after.
	e->setupStringArray(3);
	const int array = e->readVar(0);
	for (int i = 0; i < 3; i++)
		e->writeArray(0, 0, i, "MVP"[i]);
	pushAll(e, {out, array});
	run(e, &Engine::o100_writeFile, "\x05\x00");
	// Closed before reading, so that all the bytes have reached the file on disk.
	e->_heFileSlots[out].close();
	// Values are stored low byte first: -1 as FF FF, the doubleword as 78 56 34 12, and 0x1C3 cut
	// to its low byte C3. With the three letters that makes 2 + 4 + 1 + 3 = 10 bytes, and only
	// these are compared.
	EXPECT_EQ(fileText("stats.dat").substr(0, 10), std::string("\xFF\xFF\x78\x56\x34\x12\xC3MVP", 10));

	pushString(e, "stats.dat");
	e->push(1);
	e->o72_openFile();
	const int in = e->pop();
	ASSERT_GE(in, 1);
	struct Case {
		int sub, value;
	};
	// Each read goes on where the last one ended, so the order has to match that of the writes.
	// The word written as -1 comes back as 65535, since it is not sign-extended.
	const Case reads[] = {{42, 65535}, {43, 0x12345678}, {45, 0xC3}};
	for (const Case &c : reads) {
		SCOPED_TRACE(c.sub);
		e->push(in);
		run(e, &Engine::o100_readFile, std::string(1, (char)c.sub));
		EXPECT_EQ(e->pop(), c.value);
	}
	pushAll(e, {in, 3});
	run(e, &Engine::o100_readFile, "\x05\x00");
	// The read leaves the number of a new array on the stack. It goes into a variable because
	// arrayText() looks the array up through one.
	e->writeVar(100, e->pop());
	EXPECT_EQ(arrayText(e, 100), "MVP");
	// A slot with no file reads 0 and writes nothing.
	e->push(9);
	run(e, &Engine::o100_readFile, "\x2A");
	EXPECT_EQ(e->pop(), 0);
	pushAll(e, {9, 5});
	run(e, &Engine::o100_writeFile, "\x2D");
	EXPECT_EQ(e->_scummStackPos, 0);
}

// ---- lines and objects ----

TEST_F(HE100Ops, LinesOfPixelsEndWhereTheyAreAsked) {
	struct Case {
		int x1, y1, x2, y2, step;
		std::vector<std::pair<int, int>> points;
	};
	// One point per x, y stepping where the error passes the length; every third moved point.
	const std::vector<std::pair<int, int>> everyX = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2},
	                                                 {6, 2}, {7, 3}, {8, 3}, {9, 3}, {10, 4}};
	// The start is always drawn. Of the points moved to, the first and then every third follow: x
	// 1, 4, 7 and 10. A step of -3 must give the same points as 3.
	const std::vector<std::pair<int, int>> everyThird = {{0, 0}, {1, 0}, {4, 1}, {7, 3}, {10, 4}};
	// How y moves with 4 rows over 10 columns: the sum is 8 at x 1, then 12 at x 2, which passes
	// 10, so y becomes 1 and 2 remains. At x 4 the sum is exactly 10, which does not pass it, and
	// at x 5 it is 14, so y becomes 2. The last case has no length and a step of 0, and must draw
	// its one point without dividing by zero.
	const Case cases[] = {
	    {0, 0, 10, 4, 1, everyX},
	    {0, 0, 10, 4, 3, everyThird},
	    {0, 0, 10, 4, -3, everyThird},
	    {5, 5, 5, 5, 0, {{5, 5}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.step);
		Engine *e = start();
		ASSERT_NE(e, nullptr);
		Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
		memset(vs.pixels, 0, vs.pitch * vs.h);
		// The order is both end points, then the colour, with the step on top.
		pushAll(e, {c.x1, c.y1, c.x2, c.y2, 12, c.step});
		run(e, &Engine::o100_drawLine, "\x14");
		EXPECT_EQ(e->_scummStackPos, 0);
		std::vector<std::pair<int, int>> drawn;
		for (int y = 0; y < 20; y++)
			for (int x = 0; x < 20; x++)
				if (*vs.getPixels(x, y) == 12)
					drawn.push_back({x, y});
		// The pixels were gathered row by row, but the expected lists are ordered by x, so both
		// must be in the same order before comparing.
		std::sort(drawn.begin(), drawn.end());
		EXPECT_EQ(drawn, c.points);
	}
}

TEST_F(HE100Ops, PixelFlagsChooseTheBuffers) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	struct Case {
		int flags, front, back;
	};
	// The front pixel starts as 1 and the back pixel as 2. A plain colour goes to the front only,
	// and 0x8000 or 0x1000000 writes both. With 0x4000 the back takes the front's 1, and with
	// 0x2000 the front takes the back's 2; the colour 12 is then ignored.
	const Case cases[] = {
	    {12, 12, 2},
	    {0x8000 | 12, 12, 12},
	    {0x1000000 | 13, 13, 13},
	    {0x4000 | 12, 1, 1},
	    {0x2000 | 12, 2, 2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.flags);
		*vs.getPixels(3, 3) = 1;
		*vs.getBackPixels(3, 3) = 2;
		e->drawPixel(3, 3, c.flags);
		EXPECT_EQ(*vs.getPixels(3, 3), c.front);
		EXPECT_EQ(*vs.getBackPixels(3, 3), c.back);
	}
	// Off the screen: nothing.
	for (auto p : {std::make_pair(-1, 3), std::make_pair(640, 3), std::make_pair(3, -1), std::make_pair(3, 5000)})
		e->drawPixel(p.first, p.second, 12);
}

TEST_F(HE100Ops, ALongLineIsNotDrawn) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	memset(vs.pixels, 0, vs.pitch * vs.h);
	// A script's wild coordinates must not stall the frame.
	e->drawLine(-2000000000, 0, 2000000000, 0, 1, 1, 12);
	// Both ends lie on row 0, so this is the only row where a pixel could appear. The distance of
	// 4,000,000,000 is more than a 32-bit int can hold.
	for (int x = 0; x < 640; x++)
		ASSERT_EQ(*vs.getPixels(x, 0), 0) << x;
}

TEST_F(HE100Ops, ObjectsAreQueuedInTheirStateAndPlace) {
	struct Case {
		const char *what;
		int sub;
		std::vector<int> pushes; // after the object
		int x, y, state;
	};
	// Places are given in units of 8 pixels, so 3, 4 becomes 24, 32. The object starts at 80, 96,
	// which is what remains when no place is given or both values are -100. A state of 0 is stored
	// as 1.
	const Case cases[] = {
	    {"place, state 1", 6, {3, 4}, 24, 32, 1},
	    {"place and state", 7, {3, 4, 2}, 24, 32, 2},
	    {"state 0 is 1, place kept", 40, {0}, 80, 96, 1},
	    {"state", 40, {5}, 80, 96, 5},
	    {"-100 keeps the place", 7, {-100, -100, 2}, 80, 96, 2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Engine *e = start();
		ASSERT_NE(e, nullptr);
		const int slot = placeObject(e, 40, 80, 96);
		e->push(40);
		for (int v : c.pushes)
			e->push(v);
		run(e, &Engine::o100_drawObject, std::string(1, (char)c.sub));
		EXPECT_EQ(e->_scummStackPos, 0);
		EXPECT_EQ(e->_objs[slot].x, c.x);
		EXPECT_EQ(e->_objs[slot].y, c.y);
		EXPECT_EQ(e->getState(40), c.state);
		// The entry is read next, so the count has to be certain first. The queue holds the slot
		// in _objs, not the object's number 40.
		ASSERT_EQ(e->_objectDrawQueueCount, 1);
		EXPECT_EQ(e->_objectDrawQueue[0], slot);
	}
	// Not in the room: the operands are taken, nothing else happens.
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	pushAll(e, {41, 1, 1, 2});
	run(e, &Engine::o100_drawObject, "\x07");
	EXPECT_EQ(e->_scummStackPos, 0);
	EXPECT_EQ(e->_objectDrawQueueCount, 0);
	EXPECT_EQ(e->getState(41), 0);
}

// ---- text ----

TEST_F(HE100Ops, TextSlotOperations) {
	struct Case {
		const char *what;
		std::string code;
		std::vector<int> pushes;
		std::function<void(const Scumm::StringTab &)> check;
	};
	const Case cases[] = {
	    {"position", "\x06", {30, 40},
	     [](const Scumm::StringTab &st) {
		     EXPECT_EQ(st.xpos, 30);
		     EXPECT_EQ(st.ypos, 40);
		     EXPECT_FALSE(st.overhead);
	     }},
	    {"centred", "\x0C", {},
	     [](const Scumm::StringTab &st) {
		     EXPECT_TRUE(st.center);
		     EXPECT_FALSE(st.overhead);
	     }},
	    {"right edge", "\x12", {500}, [](const Scumm::StringTab &st) { EXPECT_EQ(st.right, 500); }},
	    {"colour", "\x14", {9}, [](const Scumm::StringTab &st) { EXPECT_EQ(st.color, 9); }},
	    {"one colour", "\x15", {7, 1}, [](const Scumm::StringTab &st) { EXPECT_EQ(st.color, 7); }},
	    {"left-aligned", "\x2E", {},
	     [](const Scumm::StringTab &st) {
		     EXPECT_FALSE(st.center);
		     EXPECT_FALSE(st.overhead);
	     }},
	    {"no talk animation", "\x33", {}, [](const Scumm::StringTab &st) { EXPECT_TRUE(st.no_talk_anim); }},
	    {"overhead", "\x38", {},
	     [](const Scumm::StringTab &st) {
		     EXPECT_TRUE(st.overhead);
		     EXPECT_FALSE(st.no_talk_anim);
	     }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Engine *e = start();
		ASSERT_NE(e, nullptr);
		Scumm::StringTab &st = e->_string[1];
		// Each flag starts as the opposite of what its own case expects, so a check cannot pass on
		// a value that was there before. Centring, for example, starts switched off only for the
		// operation that switches it on.
		st.center = !(c.code == "\x0C");
		st.overhead = !(c.code == "\x38");
		st.no_talk_anim = !(c.code == "\x33");
		for (int v : c.pushes)
			e->push(v);
		feed(e, c.code);
		// The first argument is the text slot. The second is 0 for plain text; with 1 the begin
		// operation also takes an actor from the stack.
		e->decodeParseString(1, 0);
		EXPECT_EQ(e->_scummStackPos, 0);
		c.check(st);
	}
}

TEST_F(HE100Ops, AColourListFillsTheCurrentCharsetsMap) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	e->_charset->setCurID(3);
	for (int i = 0; i < 16; i++)
		e->push(50 + i);
	e->push(16);
	feed(e, "\x15");
	e->decodeParseString(1, 0);
	EXPECT_EQ(e->_scummStackPos, 0);
	// The text slot has room for one colour and takes the first of the list, while the charset
	// gets all 16.
	EXPECT_EQ(e->_string[1].color, 50);
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(e->_charsetColorMap[i], 50 + i) << i;
		EXPECT_EQ(e->_charsetData[3][i], 50 + i) << i;
	}
}

TEST_F(HE100Ops, DefaultsAreSavedAndTakenBack) {
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	Scumm::StringTab &st = e->_string[0];
	st.xpos = 11;
	st.color = 4;
	// 0x5C stores the slot's present values as its defaults and 0x5B brings them back, so 11 and 4
	// have to return over the 99 and 8 written in between.
	feed(e, "\x5C");
	e->decodeParseString(0, 0);
	st.xpos = 99;
	st.color = 8;
	feed(e, "\x5B");
	e->decodeParseString(0, 0);
	EXPECT_EQ(st.xpos, 11);
	EXPECT_EQ(st.color, 4);

	// Actor speech: the actor to print for, in its talk colour; 0xFF leaves the colour.
	e->derefActor(2, "test")->_talkColor = 13;
	e->push(2);
	feed(e, "\x5B");
	e->decodeParseString(0, 1);
	EXPECT_EQ(e->_actorToPrintStrFor, 2);
	EXPECT_EQ(st.color, 13);
	// Starting the text has already brought the default colour 4 back. No actor belongs to 0xFF,
	// so nothing replaces it, and the 13 of actor 2 must not remain.
	e->push(0xFF);
	feed(e, "\x5B");
	e->decodeParseString(0, 1);
	EXPECT_EQ(e->_actorToPrintStrFor, 0xFF);
	EXPECT_EQ(st.color, 4);
	EXPECT_EQ(e->_scummStackPos, 0);
}

TEST_F(HE100Ops, TextIsPrintedInlineFormattedOrFromATalkie) {
	struct Case {
		const char *what;
		std::string code;
		std::vector<int> pushes;
		std::string printed;
		int pointer; // script bytes used
	};
	// The formatted text takes its values in pushed order, and the 1 on top is one less than their
	// number, so 21 and 17 are both used. The used bytes include the sub-operation and the closing
	// zero: 1 + 5 + 1 = 7 for the inline text. A talkie's text is in its resource, so only 1 byte
	// is read.
	const Case cases[] = {
	    {"inline", std::string("\x4FHoop!\0", 7), {}, "Hoop!", 7},
	    {"formatted", std::string("\x23Score %d to %d\0", 16), {21, 17, 1}, "Score 21 to 17", 16},
	    {"talkie", "\x4E", {2}, "Nice shot!", 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Engine *e = start();
		ASSERT_NE(e, nullptr);
		e->_actorToPrintStrFor = 0xFF;
		for (int v : c.pushes)
			e->push(v);
		feed(e, c.code);
		e->decodeParseString(0, 0);
		EXPECT_EQ(e->_scummStackPos, 0);
		EXPECT_STREQ((const char *)e->_charsetBuffer, c.printed.c_str());
		EXPECT_EQ(e->_scriptPointer - (const byte *)_code.data(), c.pointer);
	}
	// A talkie that is not there prints nothing.
	Engine *e = start();
	ASSERT_NE(e, nullptr);
	// Emptied first, so that any text found afterwards would have to come from the missing talkie.
	e->_charsetBuffer[0] = 0;
	e->push(9);
	feed(e, "\x4E");
	e->decodeParseString(0, 0);
	EXPECT_EQ(e->_charsetBuffer[0], 0);
}

// ---- what the scripts cannot do ----

TEST_F(HE100Ops, UnknownSubOperationsStopTheGame) {
	struct Case {
		void (Engine::*handler)();
		int sub;
		const char *message;
	};
	const Case cases[] = {
	    {&Engine::o100_actorOps, 5, "o100_actorOps: default case 5"},
	    {&Engine::o100_resourceRoutines, 1, "o100_resourceRoutines: default case 1"},
	    {&Engine::o100_roomOps, 1, "o100_roomOps: default case 1"},
	    {&Engine::o100_startSound, 1, "o100_startSound invalid case 1"},
	    {&Engine::o100_cursorCommand, 0x90, "o100_cursorCommand: default case 90"},
	    {&Engine::o100_systemOps, 62, "o100_systemOps invalid case 1"},
	    {&Engine::o100_wait, 0x84, "o100_wait: default case 0x84"},
	    {&Engine::o100_readFile, 4, "o100_readFile: default case 4"},
	    {&Engine::o100_writeFile, 4, "o100_writeFile: default case 4"},
	    {&Engine::o100_isResourceLoaded, 14, "o100_isResourceLoaded: default case 14"},
	    {&Engine::o100_getResourceSize, 14, "o100_getResourceSize: default type 14"},
	    {&Engine::o100_loadSBNG, 1, "o100_loadSBNG: default case 1"},
	    {&Engine::o100_drawLine, 2, "o100_drawLine: default case 2"},
	    {&Engine::o100_drawObject, 5, "o100_drawObject: default case 5"},
	};
	Engine *e = withActor();
	ASSERT_NE(e, nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		// Gives the operation enough operands, so that it stops at the unknown sub-operation and
		// not at an empty stack. EXPECT_DEATH runs its statement in a child process, so this
		// engine goes on unharmed to the next case.
		for (int i = 0; i < 8; i++)
			e->push(1);
		EXPECT_DEATH(run(e, c.handler, std::string(1, (char)c.sub)), c.message);
	}
	// This message prints the number in decimal, 73 for 0x49, unlike o100_cursorCommand above,
	// which prints 0x90 as 90.
	EXPECT_DEATH(
	    {
		    feed(e, "\x49");
		    e->decodeParseString(1, 0);
	    },
	    "decodeParseString: default case 73");
	// A second cursor state above 1, and a palette slot past 255.
	EXPECT_DEATH(
	    {
		    run(e, &Engine::o100_cursorCommand, "\x88");
		    run(e, &Engine::o100_cursorCommand, "\x88");
	    },
	    "Cursor state greater than 1 in script");
	EXPECT_DEATH(
	    {
		    pushAll(e, {256, 3});
		    run(e, &Engine::o100_actorOps, "\x39");
	    },
	    "o100_actorOps: Illegal palette slot 256");
}

// ---- a game's scripts ----

TEST_F(HE100Ops, AGameScriptSetsUpAPlayKeepsItsStatsAndWaitsForTheWalk) {
	// Variables of the script. The first holds the file slot, for writing and later for reading,
	// the second the word read back, and the third counts how often the wait loop has started.
	const int stats = 100, readBack = 101, moving = 102;
	HE100Script boot;
	boot.push(1).ins("o100_actorOps", 129)
	    .push(11).ins("o100_actorOps", 141)
	    .push(-30).push(70).ins("o100_actorOps", 143)
	    .push(0).pushString("Go team!").ins("o100_actorOps", 78)
	    .ins("o100_cursorCommand", 134).ins("o100_cursorCommand", 139)
	    .push(0).push(900).ins("o100_roomOps", 139)
	    .push(12).ins("o100_startSound", 132).ins("o100_startSound", 55).ins("o100_startSound", 92)
	    .pushString("stats.dat").push(2).ins("o72_openFile").setVar(stats)
	    .pushVar(stats).push(-2).ins("o100_writeFile", 42)
	    .pushVar(stats).ins("o60_closeFile")
	    .pushString("stats.dat").push(1).ins("o72_openFile").setVar(stats)
	    .pushVar(stats).ins("o100_readFile", 42).setVar(readBack)
	    .pushVar(stats).ins("o60_closeFile")
	    .push(10).push(20).ins("o6_printText", 6).ins("o6_printText", 79).text("Half time")
	    // Wait for actor 1 to stop walking, counting the frames.
	    .label("wait")
	    .pushVar(moving).push(1).ins("o6_add").setVar(moving)
	    .push(1).ins("o100_wait", 128).offsetTo("wait")
	    .ins("o6_stopObjectCode");
	Engine *e = start({{2, boot.code()}});
	ASSERT_NE(e, nullptr);
	Scumm::Actor *a = e->derefActor(1, "test");
	// Set before the script runs, as its first wait would otherwise find the actor standing and
	// the script would end at once.
	a->_moving = Scumm::MF_IN_LEG;
	e->runScript(2, false, false, nullptr);

	EXPECT_TRUE(e->isScriptRunning(2));
	// The wait jumps back to its label, which lies before the addition, so the counter grows by
	// one each time the script runs.
	EXPECT_EQ(e->readVar(moving), 1);
	EXPECT_EQ(a->_talkColor, 11);
	EXPECT_EQ(std::string((const char *)a->_heTalkQueue[0].sentence), "Go team!");
	EXPECT_EQ(a->_heTalkQueue[0].color, 11);
	EXPECT_EQ(a->_heTalkQueue[0].posX, -30);
	EXPECT_EQ(var(e, e->VAR_CURSORSTATE), 1);
	EXPECT_EQ(var(e, e->VAR_USERPUT), 1);
	// Room 1 is 320 wide, narrower than the screen, so the limits 0 and 900 are both pulled to the
	// same place.
	EXPECT_EQ(var(e, e->VAR_CAMERA_MIN_X), var(e, e->VAR_CAMERA_MAX_X));
	ASSERT_GE(e->_soundFrontEnd->_soundQue2Pos, 1);
	EXPECT_EQ(e->_soundFrontEnd->_soundQue2[e->_soundFrontEnd->_soundQue2Pos - 1].sound, 12);
	EXPECT_EQ(e->_soundFrontEnd->_soundQue2[e->_soundFrontEnd->_soundQue2Pos - 1].flags, 8);
	// The script wrote -2 as a word, the bytes FE FF, and reads it back without a sign as 65536 -
	// 2.
	EXPECT_EQ(e->readVar(readBack), 65534);
	EXPECT_EQ(e->_string[1].xpos, 10);
	EXPECT_EQ(e->_string[1].ypos, 20);

	// Still walking the next frame: the wait runs again; then the actor stops.
	e->runAllScripts();
	EXPECT_EQ(e->readVar(moving), 2);
	a->_moving = 0;
	e->runAllScripts();
	// The script resumes at the label, so it adds once more before it finds the actor standing and
	// goes on to its end.
	EXPECT_EQ(e->readVar(moving), 3);
	EXPECT_FALSE(e->isScriptRunning(2));
}

TEST_F(HE100Ops, AGameScriptLoadsItsCourtAndDrawsIt) {
	const int size = 100, loaded = 101;
	HE100Script court;
	// Selecting, loading and locking costume 7 are separate steps that share the selection, so
	// only the first of them has an operand.
	court.push(7).ins("o100_resourceRoutines", 25).ins("o100_resourceRoutines", 47)
	    .ins("o100_resourceRoutines", 132)
	    .push(7).ins("o100_getResourceSize", 25).setVar(size)
	    .push(7).ins("o100_isResourceLoaded", 25).setVar(loaded)
	    .push(40).push(2).push(3).ins("o100_drawObject", 6)
	    .push(0).push(0).push(10).push(4).push(12).push(1).ins("o100_drawLine", 20)
	    .push(77).ins("o100_loadSBNG", 0)
	    .ins("o6_stopObjectCode");
	Engine *e = start({{2, court.code()}});
	ASSERT_NE(e, nullptr);
	// Placed after start(), which enters the room, and before the script runs, since an object
	// that is not in the room would be ignored by the draw operation.
	const int slot = placeObject(e, 40, 0, 0);
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	memset(vs.pixels, 0, vs.pitch * vs.h);
	e->runScript(2, false, false, nullptr);
	// There is no wait in this script, so a single call runs it to its end and the results can be
	// checked at once.
	EXPECT_FALSE(e->isScriptRunning(2));
	EXPECT_TRUE(e->res.isLocked(Scumm::rtCostume, 7));
	EXPECT_EQ(e->readVar(size), 992);
	EXPECT_EQ(e->readVar(loaded), 100);
	// The script asked for place 2, 3, which is 2 * 8 = 16 and 3 * 8 = 24 in pixels.
	EXPECT_EQ(e->_objs[slot].x, 16);
	EXPECT_EQ(e->_objs[slot].y, 24);
	EXPECT_EQ(e->getState(40), 1);
	EXPECT_EQ(*vs.getPixels(10, 4), 12);
	EXPECT_EQ(e->_heSndResId, 77);
	EXPECT_EQ(e->_scummStackPos, 0);
}

} // namespace he_script_v100he_test
} // End of namespace ScummTest
