// The journal: its slot pages, the save and load questions, text entry, the options and
// the information box, run through its own event loop on queued events.
#include "queen/journal.h"

#include "common/savefile.h"
#include "queen/display.h"
#include "queen/logic.h"
#include "queen/music.h"
#include "queen/queen.h"
#include "queen/sound.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QueenTest;
using Queen::Journal;

namespace {

std::map<std::string, std::string> journalEntries(const char *version) {
	std::map<std::string, std::string> e = smallWorldEntries(smallWorld(), version);
	std::vector<uint8_t> page(320 * 200, 30);
	e["JOURNAL.PCX"] = makePcx(320, 200, page, rampPalette(9));
	e["JOURNAL.BBK"] = sameFrames(20, 8, 8, 60);
	return e;
}

class QueenJournal : public ::testing::Test {
protected:
	void make(const char *version = "CEM10") {
		harness.reset();
		folder.reset(new GameFolder(journalEntries(version), version));
		harness.reset(new EngineHarness(folder->dir.path()));
		vm()->logic()->start();
		vm()->mainLoopStep(); // room 1 shows
	}
	void SetUp() override { make(); }
	void TearDown() override { harness.reset(); }

	Queen::QueenEngine *vm() { return harness->engine; }
	Journal *journal() { return vm()->logic()->journal(); }
	TestSupport::RecordingSystem &sys() { return harness->system; }

	// The journal's steps, as its loop runs them for each event; the first opens it.
	void ensureOpen() {
		if (!_open) {
			journal()->openJournal();
			_open = true;
		}
	}
	void click(int x, int y) {
		ensureOpen();
		if (journal()->closeRequest() == Journal::CR_RUNNING)
			journal()->onClick((int16)x, (int16)y);
	}
	void wheel(int delta, int times) {
		ensureOpen();
		for (int i = 0; i < times; ++i)
			journal()->onWheel(delta);
	}
	void key(int keycode, int ascii) {
		ensureOpen();
		if (journal()->closeRequest() == Journal::CR_RUNNING)
			journal()->onKey((uint16)ascii, keycode);
	}
	void type(const std::string &text) {
		for (char c : text)
			key((uint8_t)c, (uint8_t)c);
	}
	void escape() { key(27, 27); }
	// Closes the journal: Escapes until it closes (if nothing closed it), then what show()
	// does after its loop.
	void show() {
		ensureOpen();
		for (int i = 0; i < 3 && journal()->closeRequest() == Journal::CR_RUNNING; ++i)
			escape();
		ASSERT_NE(Journal::CR_RUNNING, journal()->closeRequest());
		journal()->closeJournal();
		_open = false;
	}
	bool _open = false;

	// Zones: the four buttons, a slot line, a page tab.
	void clickLoad() { click(50, 20); }
	void clickSave() { click(50, 70); }
	void clickYes() { click(50, 70); }
	void clickNo() { click(50, 120); }
	void clickQuit() { click(50, 170); }
	void clickSlotLine(int row) { click(200, 7 + 13 * row + 5); }
	void clickPage(int page) { click(310, 4 + 15 * page + 5); }

	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

} // End of anonymous namespace

TEST_F(QueenJournal, WheelWalksTheSlotsAcrossPages) {
	wheel(1, 10);
	show();
	EXPECT_EQ(1, journal()->page());
	EXPECT_EQ(0, journal()->slot());

	wheel(-1, 3); // stops at slot 0
	wheel(1, 150); // and at slot 99
	show();
	EXPECT_EQ(9, journal()->page());
	EXPECT_EQ(9, journal()->slot());

	// back in the room it was opened in, not full screen
	EXPECT_FALSE(vm()->display()->fullscreen());
	EXPECT_EQ(1, vm()->logic()->currentRoom());
}

TEST_F(QueenJournal, SaveWithTypedDescription) {
	clickPage(2);
	clickSlotLine(4);
	clickSave();
	type("Joe at the door");
	key(13, 13);
	show();
	Queen::GameStateHeader header;
	std::unique_ptr<Common::InSaveFile> f(vm()->readGameStateHeader(24, &header));
	ASSERT_TRUE(f);
	EXPECT_STREQ("Joe at the door", header.description);
	EXPECT_FALSE(journal()->textEntryActive());
	EXPECT_FALSE(sys().features[OSystem::kFeatureTextInput]);

	// the next time the slot shows its description, and saving over it with yes keeps it
	clickPage(2);
	clickSlotLine(4);
	clickSave();
	clickYes();
	show();
	EXPECT_STREQ("Joe at the door", journal()->description(24));
}

TEST_F(QueenJournal, TypingStopsAtItsLimits) {
	// narrow letters: 31 of them at most
	clickSave();
	type(std::string(40, 'i'));
	show(); // Escape ends the question and the text entry
	EXPECT_EQ(31u, strlen(journal()->textEntry()));
	EXPECT_FALSE(journal()->textEntryActive());
	EXPECT_EQ(Journal::M_NORMAL, journal()->mode());

	// wide letters: until the text is 146 pixels wide
	clickSave();
	type(std::string(40, 'W'));
	show();
	const std::string text = journal()->textEntry();
	const uint16 width = vm()->display()->textWidth(text.c_str());
	EXPECT_LT(text.size(), 31u);
	EXPECT_GE(width, 146);
	EXPECT_LT(vm()->display()->textWidth(text.substr(0, text.size() - 1).c_str()), 146);

	// backspace removes, and an empty text saves nothing
	clickSave();
	type("ab");
	key(8, 8);
	key(8, 8);
	key(8, 8);
	key(13, 13);
	clickYes();
	show();
	EXPECT_STREQ("", journal()->textEntry());
	char name[20];
	vm()->makeGameStateName(0, name);
	Queen::GameStateHeader header;
	std::unique_ptr<Common::InSaveFile> f(vm()->readGameStateHeader(0, &header));
	EXPECT_FALSE(f);
}

TEST_F(QueenJournal, LoadThroughTheJournal) {
	vm()->logic()->gameState(8, 1);
	vm()->saveGameState(3, "Slot four");
	vm()->logic()->gameState(8, 2);

	// an empty slot loads nothing; the question goes away
	clickSlotLine(5);
	clickLoad();
	clickYes();
	EXPECT_NO_FATAL_FAILURE(show());
	EXPECT_EQ(2, vm()->logic()->gameState(8));

	clickSlotLine(3);
	clickLoad();
	clickYes();
	show();
	EXPECT_EQ(1, vm()->logic()->gameState(8));
	EXPECT_EQ(1, vm()->logic()->newRoom()) << "the loaded game shows its room next";
	vm()->mainLoopStep();
	EXPECT_EQ(1, vm()->logic()->currentRoom());
}

TEST_F(QueenJournal, ADamagedSaveLeavesTheGameRunning) {
	vm()->saveGameState(2, "Damaged");
	// keep the header, spoil the room word of the data
	Common::DefaultSaveFileManager manager;
	std::string bytes;
	{
		std::unique_ptr<Common::InSaveFile> in(manager.openForLoading("queen.s02"));
		char buf[4096];
		uint32 n;
		while ((n = in->read(buf, sizeof(buf))) > 0)
			bytes.append(buf, n);
	}
	bytes.resize(bytes.size() - 1);
	folder->dir.writeFile("queen.s02", bytes);
	vm()->logic()->gameState(8, 5);

	testing::internal::CaptureStderr();
	clickSlotLine(2);
	clickLoad();
	clickYes();
	show();
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(std::string::npos, err.find("Error reading savegame file")) << err;
	EXPECT_EQ(5, vm()->logic()->gameState(8));
	EXPECT_EQ(1, vm()->logic()->currentRoom());
	EXPECT_EQ(0, vm()->logic()->newRoom());
	EXPECT_FALSE(vm()->display()->fullscreen()) << "the room shows again";
}

TEST_F(QueenJournal, OptionsAreWrittenOnClosing) {
	vm()->talkSpeed(50);
	click(136, 172); // the text-speed slider at its left end
	click(200, 160); // sound effects off
	click(150, 160); // speech off: subtitles must stay on
	click(120, 172); // subtitles off: refused without speech
	click(140, 185); // music volume near the left end
	show();
	EXPECT_EQ(Queen::QueenEngine::MIN_TEXT_SPEED, vm()->talkSpeed());
	EXPECT_FALSE(vm()->sound()->sfxOn());
	EXPECT_FALSE(vm()->sound()->speechOn());
	EXPECT_TRUE(vm()->subtitles());
	EXPECT_EQ((140 * 255 - 34680) / 130, vm()->music()->volume());
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	EXPECT_EQ(4, cm.getInt("talkspeed"));
	EXPECT_TRUE(cm.getBool("sfx_mute"));
	EXPECT_TRUE(cm.getBool("speech_mute"));
	cm.set("sfx_mute", "false", cm.getActiveDomain());
	cm.set("speech_mute", "false", cm.getActiveDomain());
	cm.set("talkspeed", "21", cm.getActiveDomain());
}

TEST_F(QueenJournal, QuitAndNo) {
	clickQuit();
	clickNo();
	show();
	EXPECT_FALSE(vm()->quitRequested());
	clickQuit();
	clickYes();
	show();
	EXPECT_TRUE(vm()->quitRequested());
}

TEST_F(QueenJournal, InformationBox) {
	// the box shows the platform, language and version; the next click closes it
	click(280, 160);
	EXPECT_EQ(Journal::M_INFO_BOX, journal()->mode());
	EXPECT_STREQ("PC CD-ROM", vm()->display()->lineText(132));
	EXPECT_STREQ("English", vm()->display()->lineText(144));
	EXPECT_STREQ("Version M.10", vm()->display()->lineText(156));
	escape(); // keys do nothing while the box shows
	EXPECT_EQ(Journal::M_INFO_BOX, journal()->mode());
	click(0, 0);
	EXPECT_EQ(Journal::M_NORMAL, journal()->mode());
	EXPECT_STREQ("", vm()->display()->lineText(132));
	show();
}

TEST_F(QueenJournal, PanelTitlesOnTwoLines) {
	vm()->display()->clearTexts(0, 199);
	journal()->drawPanelText(20, "Two words");
	EXPECT_STREQ("Two", vm()->display()->lineText(15));
	EXPECT_STREQ("words", vm()->display()->lineText(25));

	make("CHM10");
	vm()->display()->clearTexts(0, 199);
	journal()->drawPanelText(20, "Two words");
	EXPECT_STREQ("words", vm()->display()->lineText(15));
	EXPECT_STREQ("Two", vm()->display()->lineText(25));
}
