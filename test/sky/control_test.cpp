// The control panel and save games over a synthetic game: the panel's buttons and sliders, the
// slot list, the names file, and save blocks that are written, refused and restored.
#include "sky/control.h"

#include "common/endian.h"
#include "common/savefile.h"

#include "support/memory_saves.h"
#include "world.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Sky::Control;
using Sky::SkyEngine;
using SkyTest::World;

using TestSupport::MemorySaves;

// Events released by the virtual clock, so a test can play a sequence into a panel loop.
class TimedEvents {
public:
	explicit TimedEvents(SkyTest::TickingSystem &s) : sys(s) {}
	void at(uint32 ms, int type, int x, int y, uint16 ascii = 0) {
		OSystem::Event e = OSystem::Event();
		e.type = (OSystem::EventCode)type;
		e.mouse.x = (int16)x;
		e.mouse.y = (int16)y;
		e.kbd.ascii = ascii;
		e.kbd.keycode = ascii;
		pending.push_back({sys.millis + ms, e});
	}
	// Hands the events that fall due to the platform.
	void release() {
		while (!pending.empty() && pending.front().first <= sys.millis) {
			sys.pushEvent(pending.front().second);
			pending.erase(pending.begin());
		}
	}
	SkyTest::TickingSystem &sys;
	std::vector<std::pair<uint32, OSystem::Event>> pending;
};

// Delays release the timed events as they fall due.
class ScriptedSystem : public SkyTest::TickingSystem {
public:
	void delayMillis(uint msecs) override {
		TickingSystem::delayMillis(msecs);
		if (timed)
			timed->release();
	}
	TimedEvents *timed = nullptr;
};

class ControlTest : public testing::Test {
protected:
	void build() {
		for (uint16 id : {101, 102, 103})
			world.cpt.saveId(id);
		// Panel sprites: buttons of three frames, arrows, knobs and the two panels.
		world.disk.add(60500, World::sprite(153, 166, {{}}));
		world.disk.add(60501, World::sprite(23, 14, {{}, std::vector<byte>(23 * 14, 5), {}}));
		world.disk.add(60502, World::sprite(13, 10, {{}}));
		world.disk.add(60503, World::sprite(241, 149, {{}}));
		world.disk.add(60504, World::sprite(155, 70, {{}}));
		world.disk.add(60507, World::sprite(33, 71, {{}}));
		world.disk.add(60508, World::sprite(22, 9, {std::vector<byte>(22 * 9, 7)}));
		world.disk.add(60509, World::sprite(37, 18, {{}, {}}));
		world.disk.add(60510, std::vector<byte>(768, 1));
		std::vector<byte> font(128 + 125 * 48, 0);
		for (int i = 0; i < 128; i++)
			font[i] = 5;
		world.disk.add(60150, font);
		world.build(372);
		SkyEngine::_systemVars.currentPalette = 190;
		control.reset(new Control(&saves, world.screen.get(), world.skyDisk.get(), world.mouse.get(), world.text.get(),
		                          world.music.get(), world.logic.get(), world.sound.get(), world.compact.get(), &sys));
		control->messageHook = [this](const char *m) { messages.push_back(m); };
		sys.timed = &timed;
	}
	void TearDown() override { control.reset(); }
	std::vector<byte> block() {
		std::vector<byte> b(Control::kMaxSaveBlock);
		b.resize(control->buildSaveBlock(b.data()));
		return b;
	}

	World world;
	MemorySaves saves;
	ScriptedSystem sys;
	TimedEvents timed{sys};
	std::unique_ptr<Control> control;
	std::vector<std::string> messages;
};

TEST_F(ControlTest, SaveBlocksRoundTripAndBadOnesChangeNothing) {
	build();
	world.c(101)->xCoord = 321;
	world.var(700) = 77;
	const std::vector<byte> good = block();
	ASSERT_EQ(good.size(), (size_t)Control::kSaveHeaderSize + 3 * 2 * Sky::kCompactWords);
	EXPECT_EQ(READ_LE_UINT32(good.data()), good.size());
	EXPECT_EQ(READ_LE_UINT32(good.data() + 4), 6u);

	world.c(101)->xCoord = 1;
	world.var(700) = 1;
	ASSERT_EQ(control->parseSaveData(good.data(), (uint32)good.size()), Control::kGameRestored);
	EXPECT_EQ(world.c(101)->xCoord, 321);
	EXPECT_EQ(world.var(700), 77u);

	// Blocks that do not add up, or name a palette or font that is not there.
	struct Case {
		const char *what;
		uint32 offset, value;
		int resize;
		const char *message;
	} cases[] = {{"short", 0, 0, -2, "Restore failed! Savegame data = "},
	             {"long", 0, 0, 2, "Restore failed! Savegame data = "},
	             {"size field", 0, 100, 0, "Restore failed! Savegame data = "},
	             {"palette", 28, 0xFFFF, 0, "The savegame names no palette"},
	             {"font", 20, 9, 0, "The savegame names no font"},
	             {"revision", 4, 9, 0, "Unknown save file revision (9)"}};
	for (const Case &c : cases) {
		std::vector<byte> b = good;
		if (c.resize)
			b.resize(b.size() + c.resize);
		if (c.value)
			WRITE_LE_UINT32(b.data() + c.offset, c.value);
		world.c(101)->xCoord = 5;
		world.var(700) = 5;
		messages.clear();
		EXPECT_EQ(control->parseSaveData(b.data(), (uint32)b.size()), Control::kRestoreFailed) << c.what;
		EXPECT_EQ(world.c(101)->xCoord, 5) << c.what;
		EXPECT_EQ(world.var(700), 5u) << c.what;
		ASSERT_EQ(messages.size(), 1u) << c.what;
		EXPECT_EQ(messages[0].rfind(c.message, 0), 0u) << c.what << ": " << messages[0];
	}

	// Random damage is refused or restored, never a crash.
	uint32 seed = 7;
	for (int i = 0; i < 200; i++) {
		std::vector<byte> b = good;
		for (int k = 0; k < 4; k++) {
			seed = seed * 1103515245 + 12345;
			b[(seed >> 8) % 40] = (byte)(seed >> 24);
		}
		control->parseSaveData(b.data(), (uint32)b.size());
	}
}

TEST_F(ControlTest, Revision5CompactsAreConverted) {
	build();
	// The three save compacts, the last two taken as compact 191 and 194 words.
	std::vector<byte> b(Control::kSaveHeaderSize, 0);
	WRITE_LE_UINT32(b.data() + 4, 5);
	WRITE_LE_UINT32(b.data() + 8, 372);
	WRITE_LE_UINT32(b.data() + 28, 190);
	auto put = [&](uint16 v) {
		b.push_back((byte)v);
		b.push_back((byte)(v >> 8));
	};
	world.c(101)->getToTable = 4444;
	world.c(101)->routeData = 5555;
	// Flags: bit 0 (the full record), bit 5 (graphics program of type 2) and bit 1 (size set 0).
	put(0x23);
	put(2);
	put(600);
	put(3);
	for (uint16 w = 0; w < 49; w++)
		put((uint16)(1000 + w));
	for (uint16 w = 0; w < 4; w++)
		put((uint16)(2000 + w));
	for (int w = 0; w < 16; w++)
		put(9);
	WRITE_LE_UINT32(b.data(), (uint32)b.size());
	ASSERT_EQ(control->parseSaveData(b.data(), (uint32)b.size()), Control::kGameRestored) << messages.back();
	const uint16 *c = world.w(101);
	EXPECT_EQ(c[0], 1000);
	EXPECT_EQ(c[5], 4444) << "getToTable kept";
	EXPECT_EQ(c[6], 1005);
	EXPECT_EQ(c[22], 1021);
	EXPECT_EQ(c[23], 600) << "graphics program id";
	EXPECT_EQ(c[24], 3);
	EXPECT_EQ(c[25], 1022);
	EXPECT_EQ(c[47], 1044);
	EXPECT_EQ(c[50], 1045);
	EXPECT_EQ(c[53], 5555) << "routeData kept";
	EXPECT_EQ(c[54], 1048);
	EXPECT_EQ(c[55], 2000);
	EXPECT_EQ(c[58], 2003);
	EXPECT_EQ(world.w(191)[0], 9);

	// An illegal graphics program type is refused before anything changes.
	b[Control::kSaveHeaderSize + 2] = 7;
	world.w(101)[0] = 1;
	EXPECT_EQ(control->parseSaveData(b.data(), (uint32)b.size()), Control::kRestoreFailed);
	EXPECT_EQ(world.w(101)[0], 1);
	EXPECT_EQ(messages.back(), "Illegal GrafixProg type encountered for compact cpt101");
}

TEST_F(ControlTest, SlotsAndNamesThroughTheSaveFileManager) {
	build();
	control->setSelectedSlot(0);
	ASSERT_EQ(control->writeSlot(), Control::kGameSaved);
	ASSERT_TRUE(saves.files.count("SKY-QX.000"));
	const std::string first = saves.files["SKY-QX.000"];

	// A write that fails keeps the slot's previous save.
	world.c(101)->xCoord = 99;
	saves.failWrites = true;
	EXPECT_EQ(control->writeSlot(), Control::kSaveFailed);
	EXPECT_EQ(saves.files["SKY-QX.000"], first);
	control->writeAutosave();
	ASSERT_FALSE(messages.empty());
	EXPECT_EQ(messages.back(), "Unable to write autosave file 'SKY-QX-CD.ASD' in directory '/saves'. Disk full?");
	saves.failWrites = false;
	control->writeAutosave();
	EXPECT_TRUE(control->hasAutosaveFile());

	// Reading back: a short file gives the message and changes nothing.
	saves.files["SKY-QX.003"] = first.substr(0, 100);
	control->setSelectedSlot(3);
	EXPECT_EQ(control->readSaveFile(false), Control::kRestoreFailed);
	EXPECT_EQ(messages.back(), "Can't read from file 'SKY-QX.003'");
	EXPECT_EQ(world.c(101)->xCoord, 99);
	control->setSelectedSlot(0);
	EXPECT_EQ(control->readSaveFile(false), Control::kGameRestored);
	EXPECT_NE(world.c(101)->xCoord, 99);

	// Names: without a file every slot has its prefix; '_' is left out when stored.
	std::vector<char> names(Control::kMaxSaveGames * Control::kMaxTextLen);
	control->loadNames(names.data());
	EXPECT_STREQ(names.data(), "  1: ");
	EXPECT_STREQ(names.data() + 998 * Control::kMaxTextLen, "999: ");
	strcpy(names.data() + 5, "A_B");
	strcpy(names.data() + Control::kMaxTextLen + 5, "Second");
	control->saveNames(names.data());
	const std::string stored = saves.files["SKY-QX.SAV"];
	EXPECT_EQ(stored.substr(0, 10), std::string("AB\0Second\0", 10));
	EXPECT_EQ(stored.size(), 2u + 1 + 6 + 1 + 997);

	// A save from the save list writes the slot and its name together: both files are
	// written in full before either takes its place.
	strcpy(names.data() + 2 * Control::kMaxTextLen + 5, "Third");
	control->setSelectedSlot(2);
	saves.journal.clear();
	ASSERT_EQ(control->writeSlot(names.data()), Control::kGameSaved);
	EXPECT_TRUE(saves.files.count("SKY-QX.002"));
	EXPECT_EQ(saves.files["SKY-QX.SAV"].substr(0, 16), std::string("AB\0Second\0Third\0", 16));
	ASSERT_GE(saves.journal.size(), 4u);
	EXPECT_EQ(saves.journal[saves.journal.size() - 2], "finalize SKY-QX.002");
	EXPECT_EQ(saves.journal.back(), "finalize SKY-QX.SAV");
	EXPECT_EQ(saves.journal[saves.journal.size() - 3].rfind("write ", 0), 0u) << "no write between the renames";
	// When the names cannot be written the slot keeps its previous save.
	const std::string third = saves.files["SKY-QX.002"];
	world.c(101)->xCoord = 77;
	saves.failFinalize = true;
	EXPECT_EQ(control->writeSlot(names.data()), Control::kSaveFailed);
	saves.failFinalize = false;
	EXPECT_EQ(saves.files["SKY-QX.002"], third);

	// A file of two names leaves the rest with their prefixes.
	saves.files["SKY-QX.SAV"] = std::string("one\0two\0", 8);
	control->loadNames(names.data());
	EXPECT_STREQ(names.data(), "  1: one");
	EXPECT_STREQ(names.data() + Control::kMaxTextLen, "  2: two");
	EXPECT_STREQ(names.data() + 2 * Control::kMaxTextLen, "  3: ");

	// A damaged names file: over-long and unprintable names are cut, never overflow.
	std::string junk;
	for (int i = 0; i < 100000; i++)
		junk.push_back((char)(i * 37 % 251 + 1));
	saves.files["SKY-QX.SAV"] = junk;
	control->loadNames(names.data());
	for (int i = 0; i < Control::kMaxSaveGames; i++) {
		const char *n = names.data() + i * Control::kMaxTextLen;
		ASSERT_LT(strlen(n), (size_t)Control::kMaxTextLen);
		for (const char *p = n; *p; p++)
			ASSERT_GE((uint8)*p, 32);
	}
}

TEST_F(ControlTest, SavingIsAllowedOnlyOnSomeScreens) {
	build();
	struct Case {
		uint32 screen;
		bool allowed;
	} cases[] = {{81, true}, {82, false}, {84, false}, {85, true}, {89, false}, {90, true}, {101, false}};
	for (const Case &c : cases) {
		world.var(Sky::kVarScreen) = c.screen;
		EXPECT_EQ(control->mayOpenSlots(), c.allowed) << c.screen;
	}
}

TEST_F(ControlTest, EscapeAndTheExitButtonLeaveThePanel) {
	build();
	timed.at(0, OSystem::kEventKeyDown, 0, 0, 27);
	const uint32 start = sys.millis;
	control->openControlPanel();
	EXPECT_LT(sys.millis - start, 500u);
	EXPECT_FALSE(SkyEngine::_systemVars.quitGame);

	timed.at(0, OSystem::kEventMouseMove, 80, 140);
	timed.at(100, OSystem::kEventLButtonDown, 80, 140);
	timed.at(110, OSystem::kEventLButtonUp, 80, 140);
	control->openControlPanel();
	EXPECT_LT(sys.millis - start, 2000u);
	EXPECT_EQ(world.mouse->currentCursor(), Sky::Mouse::kMouseBlank) << "the cursor the game had";
}

// A name typed at an ordinary pace keeps every letter, though several keys fall into one
// 50 ms poll of the panel; a function key is no letter.
TEST_F(ControlTest, EveryTypedKeyReachesTheSaveName) {
	build();
	timed.at(0, OSystem::kEventMouseMove, 125, 55); // the "Save game" button
	timed.at(100, OSystem::kEventLButtonDown, 125, 55);
	timed.at(110, OSystem::kEventLButtonUp, 125, 55);
	const std::string typed = "Ledge after door";
	uint32 when = 600;
	for (char ch : typed) {
		timed.at(when, OSystem::kEventKeyDown, 0, 0, (uint16)ch);
		when += 20; // three or four keys in each poll
	}
	timed.at(when, OSystem::kEventKeyDown, 0, 0, 291); // F10
	timed.at(when + 100, OSystem::kEventKeyDown, 0, 0, 13);
	timed.at(when + 1500, OSystem::kEventKeyDown, 0, 0, 27);
	control->openControlPanel();
	ASSERT_TRUE(saves.files.count("SKY-QX.000"));
	ASSERT_TRUE(saves.files.count("SKY-QX.SAV"));
	EXPECT_EQ(saves.files["SKY-QX.SAV"].substr(0, typed.size() + 1), typed + std::string(1, '\0'));
}

TEST_F(ControlTest, SwitchesAndSliders) {
	build();
	SkyEngine::_systemVars.flags |= Sky::kFlagAllowText;
	SkyEngine::_systemVars.frameMillis = 50;
	// The effects switch, then the text and speech button, then the speed knob dragged down
	// to the bottom, then Escape.
	timed.at(0, OSystem::kEventMouseMove, 120, 112);
	timed.at(100, OSystem::kEventLButtonDown, 120, 112);
	timed.at(110, OSystem::kEventLButtonUp, 120, 112);
	timed.at(400, OSystem::kEventMouseMove, 120, 132);
	timed.at(500, OSystem::kEventLButtonDown, 120, 132);
	timed.at(510, OSystem::kEventLButtonUp, 120, 132);
	timed.at(1000, OSystem::kEventMouseMove, 85, 109);
	timed.at(1100, OSystem::kEventLButtonDown, 85, 109);
	timed.at(1300, OSystem::kEventMouseMove, 85, 140);
	timed.at(1500, OSystem::kEventLButtonUp, 85, 140);
	timed.at(2000, OSystem::kEventKeyDown, 0, 0, 27);
	control->openControlPanel();
	EXPECT_TRUE(SkyEngine::_systemVars.flags & Sky::kFlagFxOff);
	EXPECT_EQ(SkyEngine::_systemVars.flags & (Sky::kFlagAllowText | Sky::kFlagAllowSpeech), Sky::kFlagAllowSpeech)
	    << "text only became speech only";
	EXPECT_EQ(SkyEngine::_systemVars.frameMillis, 90) << "the knob at the bottom";
}

TEST_F(ControlTest, TheSlotListScrollsAndStopsAtItsEnds) {
	build();
	// Nine clicks on "down nine", which runs into the end at 990, then Escape.
	uint32 t = 0;
	for (int i = 0; i < 112; i++, t += 300) {
		timed.at(t, OSystem::kEventMouseMove, 236, 137);
		timed.at(t + 100, OSystem::kEventLButtonDown, 236, 137);
		timed.at(t + 110, OSystem::kEventLButtonUp, 236, 137);
	}
	timed.at(t + 300, OSystem::kEventKeyDown, 0, 0, 27);
	control->openRestoreList();
	EXPECT_EQ(control->saveListTop(), 990);
	EXPECT_EQ(control->selectedSlot(), 990);
}

} // End of anonymous namespace
