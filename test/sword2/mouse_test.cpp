// The mouse: the cursor of pointer and luggage, the rippling menu bars and the inventory,
// hot zones and clicks, the mouse modes and the conversation chooser.
#include "common/endian.h"
#include "sword2/logic.h"
#include "sword2/maketext.h"
#include "sword2/mouse.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "support/sword2/graphics.h"

#include "sword2_fixture.h"

#include <functional>

namespace Sword2Test {
namespace MouseCases {

using namespace Sword2Data;
using Sword2::Mouse;

const uint32 kHolder = 500, kItemIcon = 2500, kLuggage = 2600, kLabels = 2700;
const int kItems = 20;
const uint32 kOwned = 1300; // globals 1300 + i: the player owns item i

class Sword2MouseTest : public Sword2Fixture {
protected:
	void SetUp() override {
		Sword2Fixture::SetUp();
		Game g = smallGame();
		g.add(18, kMouse, "pointer 18", shapePayload(plainShape(12, 12, 8)));
		g.add(787, kMouse, "pointer 787", shapePayload(plainShape(12, 12, 8)));
		for (int i = 0; i < kItems; i++) {
			g.add(kItemIcon + i, kIcon, "item", iconPayload((uint8_t)(50 + i), (uint8_t)(100 + i)));
			g.add(kLuggage + i, kMouse, "luggage", shapePayload(plainShape(10, 10, 1)));
		}
		g.add(kLabels, kText, "labels", textPayload({{0, "a door"}, {1, "a window"}}));
		// The inventory object lists item i while global 1300 + i is set.
		ScriptObject inventory;
		for (int i = 0; i < kItems; i++) {
			const int16 rec = inventory.addRecord(8);
			inventory.setVar(rec, (int32)(kItemIcon + i));
			inventory.setVar(rec + 4, (int32)(kLuggage + i));
		}
		inventory.beginScript();
		for (int i = 0; i < kItems; i++) {
			const int skip = inventory.code.label();
			inventory.code.pushGlobal((int16)(kOwned + i)).skipOnFalse(skip).pushLocalAddr((int16)(8 * i)).call("fnAddMenuObject", 1);
			inventory.code.bind(skip);
		}
		inventory.code.end();
		g.addObject(44, "inventory", inventory);
		ScriptObject holder;
		holder.vars.resize(400);
		holder.beginScript();
		holder.code.end();
		g.addObject(kHolder, "holder", holder);
		start(g);
		_vars = _engine->_resman->openResource(kHolder) + 44 + 44 + 4;
		mouse()->setObjectLabels(true);
	}
	void TearDown() override {
		if (_engine && _vars)
			_engine->_resman->closeResource(kHolder);
		_vars = nullptr;
		Sword2Fixture::TearDown();
	}
	Mouse *mouse() { return _engine->_mouse; }
	Sword2::Logic *logic() { return _engine->_logic; }
	int32 var(uint32 n) { return logic()->readVar(n); }
	// A hot zone of object id, registered as that object does.
	void zone(int slot, int32 id, int32 x1, int32 y1, int32 x2, int32 y2, int32 priority, int32 pointer, int32 label = 0) {
		byte *rec = _vars + 24 * slot;
		Sword2::MouseRecord(rec).write(x1, y1, x2, y2, priority, pointer);
		logic()->writeVar(Sword2::kVarId, id);
		if (label)
			mouse()->registerPointerText(label);
		mouse()->registerMouse(rec, nullptr);
	}
	void press(uint16 buttons) {
		_engine->_mouseEvent.pending = true;
		_engine->_mouseEvent.buttons = buttons;
	}
	// One cycle of the mouse engine with the hot zones fn registers.
	void cycle(const std::function<void()> &zones = nullptr) {
		mouse()->clearMouseList();
		if (zones)
			zones();
		mouse()->runMouseCycle();
	}
	byte *_vars = nullptr;
};

// ---- the cursor ----

Bytes shape(uint8 w, uint8 h, int frames, int8 hx = 0, int8 hy = 0) {
	return shapePayload(plainShape(w, h, frames, hx, hy));
}

TEST_F(Sword2MouseTest, APointerFlashesOnceThenLoopsFromFrame6) {
	const Bytes ten = shape(8, 8, 10);
	mouse()->setPointerAnim(ten.data(), (int32)ten.size(), 1);
	std::vector<int> frames = {mouse()->getPointerFrame()};
	for (int i = 0; i < 12; i++) {
		mouse()->advancePointerFrame();
		frames.push_back(mouse()->getPointerFrame());
	}
	EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 6, 7, 8, 9}));
	// The platform's cursor shows the frame: colour 184 + frame.
	EXPECT_EQ(_system.cursor[0], 184 + 9);

	// Without the flash a 7-frame pointer shows frame 6 and stays there.
	const Bytes seven = shape(8, 8, 7);
	mouse()->setPointerAnim(seven.data(), (int32)seven.size(), 0);
	EXPECT_EQ(mouse()->getPointerFrame(), 6);
	mouse()->advancePointerFrame();
	EXPECT_EQ(mouse()->getPointerFrame(), 6);
	// Fewer than seven frames: the count is never met from 6, so it wraps to 0.
	const Bytes three = shape(8, 8, 3);
	mouse()->setPointerAnim(three.data(), (int32)three.size(), 0);
	for (int i = 0; i < 5; i++) {
		mouse()->advancePointerFrame();
		EXPECT_LT(mouse()->getPointerFrame(), 3);
	}
}

TEST_F(Sword2MouseTest, TheLuggageLiesUnderThePointerWithItsHotSpotOnThePointers) {
	const Bytes pointer = shape(40, 40, 8, 20, 20), luggage = shape(30, 30, 1, 0, 0);
	mouse()->setPointerAnim(pointer.data(), (int32)pointer.size(), 0);
	mouse()->setLuggageAnim(luggage.data(), (int32)luggage.size());
	EXPECT_EQ(_system.cursorW, 60u);
	EXPECT_EQ(_system.cursorH, 60u);
	EXPECT_EQ(_system.cursorHotspotX, 20);
	EXPECT_EQ(_system.cursorHotspotY, 20);
	EXPECT_EQ(_system.cursor[45 * 60 + 45], 184); // the luggage beyond the pointer
	EXPECT_EQ(_system.cursor[49 * 60 + 49], 184);
	EXPECT_EQ(_system.cursor[55 * 60 + 55], 0);
	EXPECT_NE(_system.cursor[10 * 60 + 10], 0); // the pointer
	EXPECT_EQ(_system.cursor[50 * 60 + 5], 0);
	// The pointer gone: the luggage alone at its own hot spot; both gone: no cursor.
	mouse()->setPointerAnim(nullptr, 0, 0);
	EXPECT_EQ(_system.cursorW, 30u);
	EXPECT_EQ(_system.cursorHotspotX, 0);
	EXPECT_TRUE(_system.mouseVisible);
	mouse()->setLuggageAnim(nullptr, 0);
	EXPECT_FALSE(_system.mouseVisible);
}

// Each change of the pointer or the luggage, and each frame of the animation, shows in the
// cursor: shapes of the same size and frame count in other colours are not taken for the
// ones before them.
TEST_F(Sword2MouseTest, TheCursorShowsTheShapesAsTheyAreNow) {
	auto filled = [](uint8_t w, uint8_t h, int frames, int colour) {
		Shape s = plainShape(w, h, frames);
		for (int i = 0; i < frames; i++)
			s.frames[(size_t)i] = Picture(w, h, (uint8_t)(colour + i));
		return shapePayload(s);
	};
	const Bytes first = shape(8, 8, 10), second = filled(8, 8, 10, 220);
	const Bytes luggage = filled(12, 12, 1, 250), other = filled(12, 12, 1, 240);
	const struct {
		const char *what;
		std::function<void()> change;
		unsigned width;
		int pointer, luggage; // the colours at (0, 0) and (11, 11); 0 clear
	} steps[] = {
	    {"a pointer", [&] { mouse()->setPointerAnim(first.data(), (int32)first.size(), 1); }, 8, 185, -1},
	    {"two frames on", [&] { mouse()->advancePointerFrame(), mouse()->advancePointerFrame(); }, 8, 187, -1},
	    {"another pointer", [&] { mouse()->setPointerAnim(second.data(), (int32)second.size(), 1); }, 8, 221, -1},
	    // New luggage moves the pointer a frame on.
	    {"luggage under it", [&] { mouse()->setLuggageAnim(luggage.data(), (int32)luggage.size()); }, 12, 222, 250},
	    {"a frame on", [&] { mouse()->advancePointerFrame(); }, 12, 223, 250},
	    {"other luggage", [&] { mouse()->setLuggageAnim(other.data(), (int32)other.size()); }, 12, 224, 240},
	    {"the luggage gone", [&] { mouse()->setLuggageAnim(nullptr, 0); }, 8, 224, -1},
	    {"the first pointer again", [&] { mouse()->setPointerAnim(first.data(), (int32)first.size(), 1); }, 8, 185, -1},
	};
	for (const auto &step : steps) {
		step.change();
		ASSERT_EQ(step.width, _system.cursorW) << step.what;
		EXPECT_EQ(step.pointer, _system.cursor[0]) << step.what;
		if (step.luggage >= 0) {
			EXPECT_EQ(step.luggage, _system.cursor[11 * 12 + 11]) << step.what;
		}
	}
}

TEST_F(Sword2MouseTest, OddShapesStayInsideTheCursor) {
	// A luggage hot spot past the pointer's, and shapes wider than the 80 x 80 cursor.
	const Bytes pointer = shape(100, 90, 8, 2, 2), luggage = shape(70, 70, 1, 50, 50);
	mouse()->setPointerAnim(pointer.data(), (int32)pointer.size(), 0);
	mouse()->setLuggageAnim(luggage.data(), (int32)luggage.size());
	EXPECT_LE(_system.cursorW, 80u);
	EXPECT_LE(_system.cursorH, 80u);
	// A frame table pointing past the data draws nothing but does not read past it.
	Bytes bad = shape(8, 8, 8);
	set32(bad, 6, 100000);
	mouse()->setPointerAnim(bad.data(), (int32)bad.size(), 1);
	Bytes cut = shape(8, 8, 8);
	cut.resize(20);
	mouse()->setPointerAnim(cut.data(), (int32)cut.size(), 0);
}

TEST_F(Sword2MouseTest, PointersAndLuggageComeFromTheirResources) {
	mouse()->setPointer(17);
	EXPECT_EQ(mouse()->getPointerRes(), 17u);
	// The normal pointer does not flash.
	EXPECT_EQ(mouse()->getPointerFrame(), 7);
	mouse()->setPointer(18);
	EXPECT_EQ(mouse()->getPointerFrame(), 1);
	mouse()->setLuggage(kLuggage);
	EXPECT_EQ(mouse()->getLuggageRes(), kLuggage);
	EXPECT_EQ(mouse()->getPointerFrame(), 2);
	EXPECT_DEATH(mouse()->setPointer(1999), "Pointer 1999 does not exist");
}

// ---- the menu bars ----

TEST_F(Sword2MouseTest, ABarRipplesOpenPocketByPocket) {
	byte icon[Mouse::kIconSize];
	memset(icon, 7, sizeof(icon));
	for (uint8 p = 0; p < 15; p++)
		mouse()->setPocketIcon(Sword2::kMenuBottom, p, icon);
	EXPECT_EQ(mouse()->showMenu(Sword2::kMenuBottom), 0);
	EXPECT_EQ(mouse()->showMenu(Sword2::kMenuBottom), Sword2::kErrMenuState);
	int steps = 0;
	while (mouse()->getMenuStatus(Sword2::kMenuBottom) != Sword2::kMenuShown) {
		// Frames 300 ms apart make one step each.
		_system.millis += 300;
		mouse()->animateMenus();
		steps++;
		for (uint8 p = 0; p < 15; p++)
			ASSERT_EQ(mouse()->pocketZoom(Sword2::kMenuBottom, p), std::max(0, std::min(8, steps - p)));
		ASSERT_LT(steps, 40);
	}
	EXPECT_EQ(steps, 22);
	// Wholly open, the icon sits in its pocket.
	EXPECT_EQ(_engine->_screen->getScreen()[445 * 640 + 24], 7);
	EXPECT_EQ(mouse()->hideMenu(Sword2::kMenuBottom), 0);
	while (mouse()->getMenuStatus(Sword2::kMenuBottom) != Sword2::kMenuHidden) {
		_system.millis += 300;
		mouse()->animateMenus();
		ASSERT_LT(++steps, 80);
	}
	EXPECT_EQ(_engine->_screen->getScreen()[445 * 640 + 24], 0);
	EXPECT_EQ(mouse()->hideMenu(Sword2::kMenuBottom), Sword2::kErrMenuState);
	EXPECT_EQ(mouse()->showMenu(2), Sword2::kErrInvalidMenu);
	EXPECT_EQ(mouse()->setPocketIcon(0, 15, icon), Sword2::kErrInvalidPocket);
}

TEST_F(Sword2MouseTest, TheInventoryKeepsItsOrderAndShowsFifteen) {
	for (int i : {3, 1, 2})
		logic()->writeVar(kOwned + i, 1);
	mouse()->buildInventoryMenu();
	ASSERT_EQ(mouse()->inventoryCount(), 3u);
	// The script lists them in its own order (1, 2, 3) the first time.
	EXPECT_EQ(mouse()->inventory()[0].iconRes, (int32)kItemIcon + 1);
	// Item 2 goes, item 0 and 5 come: the kept ones keep their order, new ones follow.
	logic()->writeVar(kOwned + 2, 0);
	logic()->writeVar(kOwned + 5, 1);
	logic()->writeVar(kOwned + 0, 1);
	mouse()->buildInventoryMenu();
	std::vector<int32> order;
	for (uint32 i = 0; i < mouse()->inventoryCount(); i++)
		order.push_back(mouse()->inventory()[i].iconRes - (int32)kItemIcon);
	EXPECT_EQ(order, (std::vector<int32>{1, 3, 0, 5}));
	// Coloured images, but the held one grey.
	logic()->writeVar(Sword2::kVarObjectHeld, kItemIcon + 3);
	mouse()->buildInventoryMenu();
	EXPECT_EQ(mouse()->pocketIcon(Sword2::kMenuBottom, 0)[0], 101);
	EXPECT_EQ(mouse()->pocketIcon(Sword2::kMenuBottom, 1)[0], 53);
	// With twenty owned only fifteen are shown; all take part in the order.
	for (int i = 0; i < kItems; i++)
		logic()->writeVar(kOwned + i, 1);
	logic()->writeVar(Sword2::kVarObjectHeld, 0);
	mouse()->buildInventoryMenu();
	EXPECT_EQ(mouse()->inventoryCount(), 20u);
	EXPECT_NE(mouse()->pocketIcon(Sword2::kMenuBottom, 14), nullptr);
}

// ---- hot zones, clicks and modes ----

TEST_F(Sword2MouseTest, TheLowestPriorityZoneUnderThePointerWins) {
	_engine->_mouse->setPos(100, 100);
	auto zones = [this]() {
		zone(0, 201, 0, 0, 200, 200, 5, 18);
		zone(1, 202, 50, 50, 150, 150, 2, 787, kLabels << 16 | 1);
		zone(2, 203, 0, 0, 639, 399, 2, 18);
	};
	cycle(zones);
	EXPECT_EQ(mouse()->getTouching(), 202u);
	EXPECT_EQ(mouse()->getPointerRes(), 787u);
	// The label sits left of the pointer below it (pointer 787: offsets 15, -10).
	bool label = false;
	for (int i = 0; i < Sword2::FontRenderer::kMaxTextBlocks; i++)
		label |= _engine->_fontRenderer->blocs()[i].textMem != nullptr;
	EXPECT_TRUE(label);
	// Onto the next object straight away: no pointer for a cycle, then the new one.
	_engine->_mouse->setPos(170, 170);
	cycle(zones);
	EXPECT_EQ(mouse()->getPointerRes(), 0u);
	cycle(zones);
	EXPECT_EQ(mouse()->getTouching(), 203u);
	EXPECT_EQ(mouse()->getPointerRes(), 18u);
}

TEST_F(Sword2MouseTest, AClickGoesIntoTheGlobalsAndThePlayersEvent) {
	_engine->_mouse->setPos(100, 100);
	auto zones = [this]() { zone(0, 201, 0, 0, 200, 200, 5, 18); };
	cycle(zones);
	press(Sword2::kButtonLeftDown);
	cycle(zones);
	EXPECT_EQ(var(Sword2::kVarLeftButton), 1);
	EXPECT_EQ(var(Sword2::kVarClickX), 100);
	EXPECT_EQ(var(Sword2::kVarClickedId), 201);
	EXPECT_EQ(logic()->events()[0].id, 8);
	EXPECT_EQ(logic()->events()[0].interaction, 201 * 65536 + 2);
	// The same click again is ignored...
	logic()->clearEventsFor(8);
	press(Sword2::kButtonLeftDown);
	cycle(zones);
	EXPECT_EQ(logic()->eventCount(), 0u);
	// ...but not with the other button.
	press(Sword2::kButtonRightDown);
	cycle(zones);
	EXPECT_EQ(logic()->eventCount(), 1u);
	EXPECT_EQ(var(Sword2::kVarRightButton), 1);
	// An exit named in global 710 fades out on a left click.
	logic()->clearEventsFor(8);
	logic()->writeVar(Sword2::kVarExitClickId, 201);
	press(Sword2::kButtonLeftDown);
	cycle(zones);
	EXPECT_EQ(var(Sword2::kVarAbandonWalk), 1);
	EXPECT_EQ(logic()->eventCount(), 0u);
	EXPECT_TRUE(mouse()->isPointerOff());
	EXPECT_EQ(_engine->_screen->getFadeStatus(), Sword2::kFadeDown);
}

TEST_F(Sword2MouseTest, TheBottomStripOpensTheInventoryAndItemsCombine) {
	logic()->writeVar(kOwned + 0, 1);
	logic()->writeVar(kOwned + 1, 1);
	mouse()->setPos(30, 420);
	cycle();
	EXPECT_EQ(mouse()->getMouseMode(), (uint32)Sword2::kMouseMenu);
	EXPECT_NE(mouse()->getMenuStatus(Sword2::kMenuBottom), Sword2::kMenuHidden);
	// Pick up item 0 (pocket 0), use it on item 1 (pocket 1).
	press(Sword2::kButtonLeftDown);
	cycle();
	EXPECT_EQ(mouse()->getMouseMode(), (uint32)Sword2::kMouseDrag);
	EXPECT_EQ(var(Sword2::kVarObjectHeld), (int32)kItemIcon);
	EXPECT_EQ(mouse()->getLuggageRes(), kLuggage);
	mouse()->setPos(70, 420);
	press(Sword2::kButtonLeftDown);
	cycle();
	EXPECT_EQ(var(Sword2::kVarCombineBase), (int32)kItemIcon + 1);
	EXPECT_EQ(logic()->events()[0].id, 8);
	EXPECT_EQ(logic()->events()[0].interaction, 44 * 65536 + 2);
	EXPECT_TRUE(mouse()->isPointerOff());
	// Back on: the item leaves the hand.
	mouse()->addHuman();
	EXPECT_EQ(var(Sword2::kVarObjectHeld), 0);
	EXPECT_EQ(var(Sword2::kVarCombineBase), 0);
	// Picked up and put back where it came from: no event.
	logic()->clearEventsFor(8);
	mouse()->setMouseMode(Sword2::kMouseMenu);
	mouse()->setPos(30, 420);
	press(Sword2::kButtonLeftDown);
	cycle();
	press(Sword2::kButtonLeftDown);
	cycle();
	EXPECT_EQ(var(Sword2::kVarObjectHeld), 0);
	EXPECT_EQ(logic()->eventCount(), 0u);
	// Leaving the bar closes it.
	mouse()->setPos(30, 300);
	cycle();
	EXPECT_EQ(mouse()->getMouseMode(), (uint32)Sword2::kMouseNormal);
	EXPECT_EQ(mouse()->getMenuStatus(Sword2::kMenuBottom), Sword2::kMenuClosing);
}

TEST_F(Sword2MouseTest, TheSystemBarStaysWhileThePlayerIsDead) {
	mouse()->setPos(30, -10);
	cycle();
	EXPECT_EQ(mouse()->getMouseMode(), (uint32)Sword2::kMouseSystemMenu);
	mouse()->setPos(30, 0);
	cycle();
	EXPECT_EQ(mouse()->getMouseMode(), (uint32)Sword2::kMouseSystemMenu);
	mouse()->setPos(30, 1);
	cycle();
	EXPECT_EQ(mouse()->getMouseMode(), (uint32)Sword2::kMouseNormal);
	logic()->writeVar(Sword2::kVarPlayerDead, 1);
	mouse()->setPos(30, 300);
	cycle();
	EXPECT_EQ(mouse()->getMouseMode(), (uint32)Sword2::kMouseSystemMenu);
	// The save icon is grey for the dead.
	EXPECT_EQ(mouse()->pocketIcon(Sword2::kMenuTop, 2)[0], 12);
	EXPECT_EQ(mouse()->pocketIcon(Sword2::kMenuTop, 1)[0], 21);
	cycle();
	EXPECT_EQ(mouse()->getMouseMode(), (uint32)Sword2::kMouseSystemMenu);
}

TEST_F(Sword2MouseTest, IdleCyclesCountOnlyWithoutMouseEvents) {
	for (int i = 0; i < 59; i++)
		cycle();
	mouse()->checkPlayerActivity(5);
	EXPECT_EQ(var(Sword2::kVarResult), 0);
	cycle();
	mouse()->checkPlayerActivity(5);
	EXPECT_EQ(var(Sword2::kVarResult), 1);
	// Pointer movement alone is no mouse event.
	for (int i = 0; i < 60; i++) {
		mouse()->setPos((int16)i, 100);
		cycle();
	}
	mouse()->checkPlayerActivity(5);
	EXPECT_EQ(var(Sword2::kVarResult), 1);
}

TEST_F(Sword2MouseTest, TheChooserOffersTheSubjectsAndReturnsTheChoice) {
	// One subject of icon 65 outside a conversation is chosen by itself.
	mouse()->addSubject(65, 7);
	EXPECT_EQ(mouse()->runChooser(), 7);
	EXPECT_EQ(var(Sword2::kVarAutoSelected), 1);
	EXPECT_EQ(var(Sword2::kVarSubjectCount), 0);
	// Two subjects: the bar shows them and the choice comes with a click.
	mouse()->addSubject(kItemIcon + 4, 40);
	mouse()->addSubject(kItemIcon + 5, 50);
	EXPECT_EQ(mouse()->runChooser(), -1);
	EXPECT_TRUE(mouse()->isChoosing());
	mouse()->setPos(70, 420);
	EXPECT_EQ(mouse()->runChooser(), -1);
	press(Sword2::kButtonLeftDown);
	EXPECT_EQ(mouse()->runChooser(), 50);
	EXPECT_EQ(var(Sword2::kVarResult), (int32)kItemIcon + 5);
	EXPECT_FALSE(mouse()->isChoosing());
	// An item used on the partner: its subject's reply or the default one.
	mouse()->addSubject(kItemIcon + 6, 60);
	mouse()->addSubject(-1, 99);
	logic()->writeVar(Sword2::kVarObjectHeld, kItemIcon + 8);
	EXPECT_EQ(mouse()->runChooser(), 99);
	// A 31st subject does not fit.
	for (int i = 0; i < 30; i++)
		mouse()->addSubject(kItemIcon + i % kItems, i);
	testing::internal::CaptureStderr();
	mouse()->addSubject(kItemIcon, 30);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("does not fit"), std::string::npos);
	EXPECT_EQ(var(Sword2::kVarSubjectCount), 30);
	logic()->writeVar(Sword2::kVarSubjectCount, 0);
	EXPECT_DEATH(mouse()->runChooser(), "fnChoose with no subjects");
}

} // End of namespace MouseCases
} // End of namespace Sword2Test
