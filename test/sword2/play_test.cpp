// A built game played through the mouse: a click on the floor walks the player round a bar
// to the spot, an item of the inventory used on another raises the inventory's event, and a
// speaking mega's subtitle sits over its head.
#include "common/endian.h"
#include "sword2/logic.h"
#include "sword2/maketext.h"
#include "sword2/memory.h"
#include "sword2/mouse.h"
#include "sword2/resman.h"
#include "sword2/router.h"
#include "sword2/screen.h"
#include "support/sword2/graphics.h"
#include "support/sword2/walk.h"

#include "sword2_fixture.h"

namespace Sword2Test {
namespace {

using namespace Sword2Data;

const uint32 kRoom = 2000, kGrid = 2200, kMegaset = 2300, kFloor = 900, kItemIcon = 2500, kLuggage = 2600;
const uint32 kSpeech = 2800, kRoomList = 110;
const int16 kLogic = 0, kGraph = 8, kMega = 20, kWalk = 76, kSpeechRec = 76 + 916;

Game walkingGame() {
	Game g = smallGame();
	Location l;
	l.background = Picture(640, 400, 0x49);
	g.add(kRoom, kScreen, "room", screenPayload(l));
	g.add(kGrid, kWalkGrid, "grid", walkGridPayload({{300, 200, 300, 400}}, {{300, 180}, {300, 420}}));
	WalkRecord w;
	w.slowOutFrames = 6;
	g.add(kMegaset, kAnimation, "megaset", megasetPayload(w));
	g.add(kSpeech, kText, "speech", textPayload({{0, "Hello"}}));
	for (int i = 0; i < 2; i++) {
		g.add(kItemIcon + i, kIcon, "item", iconPayload((uint8_t)(50 + i), (uint8_t)(100 + i)));
		g.add(kLuggage + i, kMouse, "luggage", shapePayload(plainShape(10, 10, 1)));
	}

	// The start: the room, its walk grid, the session.
	ScriptObject sm;
	sm.beginScript();
	sm.code.end();
	sm.beginScript();
	sm.code.pushInt(kRoom).pushInt(1).call("fnInitBackground", 2).pushInt(kRoomList).call("fnSetSession", 1).end();
	g.addScreenManager(949, "sm_room", sm);

	// The player: his records, shown every cycle, taking his events.
	ScriptObject player;
	player.vars.resize(kSpeechRec + kSpeechSize);
	const Bytes record = walkDataRecord(w);
	std::copy(record.begin(), record.end(), player.vars.begin() + kWalk);
	player.setVar(kGraph, 8);
	player.setVar(kGraph + 4, kMegaset);
	player.setVar(kGraph + 8, 96 + 2);
	player.setVar(kMega + 28, 65536);
	player.setVar(kMega + 32, 100);
	player.setVar(kMega + 36, 300);
	player.setVar(kMega + 40, 2);
	player.setVar(kMega + 48, kMegaset);
	player.runsOwnScript(8, 1);
	player.beginScript();
	player.code.end();
	player.beginScript();
	{
		const int loop = player.code.label();
		player.code.pushInt(kGrid).call("fnAddWalkGrid", 1);
		player.code.bind(loop).pushInt(0).pushLocalAddr(kGraph).pushLocalAddr(kMega).call("fnRegisterFrame", 3);
		player.code.pushLocalAddr(kMega).call("fnUpdatePlayerStats", 1).call("fnCheckForEvent", 0).quit().skipAlways(loop);
	}
	g.addObject(8, "george", player);

	// The floor: its mouse area every cycle; a click walks the player there (script 2 runs on
	// the player's records).
	ScriptObject floor;
	const int16 mouse = floor.addRecord(kMouseSize);
	floor.runsOwnScript(kFloor, 1);
	floor.beginScript();
	floor.code.end();
	floor.beginScript();
	{
		const int loop = floor.code.label();
		floor.code.pushLocalAddr(mouse).call("fnInitFloorMouse", 1);
		floor.code.bind(loop).pushLocalAddr(mouse).call("fnRegisterMouse", 1).quit().skipAlways(loop);
	}
	floor.beginScript();
	floor.code.saveMcodeStart().pushStruct(kLogic).pushStruct(kGraph).pushStruct(kMega).pushStruct(kWalk);
	floor.code.pushGlobal(4).pushGlobal(5).pushInt(6).call("fnWalk", 7).end();
	g.addObject(kFloor, "floor", floor);

	// The inventory: both items.
	ScriptObject inventory;
	for (int i = 0; i < 2; i++) {
		const int16 rec = inventory.addRecord(8);
		inventory.setVar(rec, (int32)(kItemIcon + i));
		inventory.setVar(rec + 4, (int32)(kLuggage + i));
	}
	inventory.beginScript();
	inventory.code.pushLocalAddr(0).call("fnAddMenuObject", 1).pushLocalAddr(8).call("fnAddMenuObject", 1).end();
	inventory.beginScript();
	inventory.code.end();
	inventory.beginScript(); // 2: an item used on another
	inventory.code.pushGlobal(7).popGlobal(1190).pushGlobal(14).popGlobal(1191).end();
	g.addObject(44, "inventory", inventory);

	g.add(kRoomList, kRunList, "room", runListPayload({8, kFloor}));
	return g;
}

class Sword2PlayTest : public Sword2Fixture {
protected:
	void pass() { _engine->runMainLoopPass(); }
	void press(int x, int y) {
		_system.pushMouse(OSystem::kEventMouseMove, x, y);
		_system.pushMouse(OSystem::kEventLButtonDown, x, y);
	}
	int32 var(uint32 n) { return _engine->_logic->readVar(n); }
	byte *player() {
		byte *p = _engine->_resman->openResource(8) + 44 + 44 + 4;
		_engine->_resman->closeResource(8);
		return p;
	}
};

TEST_F(Sword2PlayTest, AClickOnTheFloorWalksThePlayerRoundTheBar) {
	start(walkingGame());
	for (int i = 0; i < 12; i++)
		pass();
	// Onto the floor beyond the bar.
	press(500, 40 + 300);
	std::vector<std::pair<int, int>> feet;
	std::vector<uint32> frames;
	for (int i = 0; i < 300; i++) {
		pass();
		const Sword2::MegaRecord mega(player() + kMega);
		const Sword2::GraphicRecord graph(player() + kGraph);
		feet.push_back({mega.getFeetX(), mega.getFeetY()});
		frames.push_back((uint32)graph.getAnimPc());
		if (i > 5 && !mega.getIsWalking())
			break;
	}
	const Sword2::MegaRecord mega(player() + kMega);
	EXPECT_EQ(mega.getIsWalking(), 0);
	EXPECT_EQ(mega.getFeetX(), 500);
	EXPECT_EQ(mega.getFeetY(), 300);
	EXPECT_EQ(mega.getCurDir(), 6);
	EXPECT_EQ(frames.back(), 8u * 8 + 6);
	// One frame a cycle, round the bar's ends.
	for (size_t i = 1; i < feet.size(); i++) {
		EXPECT_LE(abs(feet[i].first - feet[i - 1].first), 8);
		if ((feet[i - 1].first < 300) != (feet[i].first < 300)) {
			EXPECT_TRUE(feet[i].second < 200 || feet[i].second > 400);
		}
	}
	// Slowing out: frames of the slow-out block before the standing frames.
	bool slowOut = false;
	for (uint32 f : frames)
		slowOut |= f >= 8 * 8 + 8 && f < 8 * 8 + 8 + 8 * 2 * 6;
	EXPECT_TRUE(slowOut);
	// The player on screen where his feet are.
	EXPECT_EQ(_system.pixel(500, 40 + 290), 1 + frames.back() % 200);
}

TEST_F(Sword2PlayTest, AnItemUsedOnAnotherRaisesTheInventorysEvent) {
	start(walkingGame());
	for (int i = 0; i < 3; i++)
		pass();
	// Into the bottom strip: the inventory opens.
	// (Input is read while a frame is drawn; the mouse engine sees it the next cycle.)
	_system.pushMouse(OSystem::kEventMouseMove, 30, 460);
	pass();
	pass();
	EXPECT_EQ(_engine->_mouse->getMouseMode(), (uint32)Sword2::kMouseMenu);
	for (int i = 0; i < 30; i++)
		pass();
	EXPECT_EQ(_engine->_mouse->getMenuStatus(Sword2::kMenuBottom), Sword2::kMenuShown);
	EXPECT_EQ(_system.pixel(30, 450), 100);
	// Pick up the first, click the second.
	press(30, 460);
	pass();
	pass();
	EXPECT_EQ(var(Sword2::kVarObjectHeld), (int32)kItemIcon);
	press(70, 460);
	pass();
	pass();
	// The player's event on the inventory object runs its script 2 at his level 1.
	for (int i = 0; i < 3; i++)
		pass();
	EXPECT_EQ(var(1190), (int32)kItemIcon + 1);
	EXPECT_EQ(var(1191), (int32)kItemIcon);
}

TEST_F(Sword2PlayTest, ASpeakersSubtitleSitsOverItsHead) {
	start(walkingGame());
	pass();
	Sword2::Logic *l = _engine->_logic;
	byte *p = _engine->_resman->openResource(8) + 44 + 44 + 4;
	Sword2::MegaRecord mega(p + kMega);
	mega.setFeetX(320);
	mega.setFeetY(300);
	WRITE_LE_UINT32(p + kSpeechRec, 187); // pen
	int32 params[8] = {};
	params[1] = _engine->_memory->encodePtr(p + kSpeechRec);
	params[3] = _engine->_memory->encodePtr(p + kMega);
	params[4] = (int32)(kSpeech << 16);
	l->_speechAnimId = kMegaset;
	l->locateTalker(params);
	l->formText(params);
	_engine->_resman->closeResource(8);
	ASSERT_NE(l->_speechTextBlocNo, 0u);
	const Sword2::TextBloc &b = _engine->_fontRenderer->blocs()[l->_speechTextBlocNo - 1];
	Sword2::FrameHeader frame;
	frame.read(b.textMem);
	// The megaset's frames stand 30 rows above the feet; the text ends 20 rows over that.
	EXPECT_EQ(b.y + frame.height, 300 - 30 - 20);
	EXPECT_EQ(b.x + frame.width / 2, 320);
	EXPECT_EQ(l->_speechTime, 5 + 30);
	// Without a talking animation: centred at the bottom of the game area.
	l->_speechAnimId = 0;
	l->locateTalker(params);
	EXPECT_EQ(l->_textX, 320);
	EXPECT_EQ(l->_textY, 400);
	EXPECT_FALSE(l->wantSpeechForLine(528));
	EXPECT_TRUE(l->wantSpeechForLine(529));
}

} // End of anonymous namespace
} // End of namespace Sword2Test
