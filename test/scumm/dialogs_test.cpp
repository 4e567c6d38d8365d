// The in-game dialogs driven through the GUI's event path: message texts of each version,
// the boxes' answers, the value bar, the main menu's layout and commands, the options.
#include "common/config-manager.h"
#include "gui/about.h"
#include "gui/ListWidget.h"
#include "gui/newgui.h"
#include "gui/widget.h"
#include "scumm/dialogs.h"
#include "scumm/resource.h"
#include "sound/mixer.h"

#include "dialog_driver.h"
#include "scumm_fixture.h"
#include "support/scumm/image.h"

#include <cstring>
#include <string>

namespace ScummTest {
namespace dialogs_test {

using namespace ScummTestData;

// The boxes' text widget, the newest widget of a message box.
std::string infoText(Scumm::InfoDialog &d) {
	// The cast is unchecked, so the head of the widget list has to be a static text. The label is
	// copied into a std::string, which stays valid after the box is gone.
	return static_cast<GUI::StaticTextWidget *>(d._firstWidget)->labelText().c_str();
}

// Shared ground for the dialog tests: start() builds a one-room game and keeps its engine in e,
// which putString() and the tests then use, so start() has to run first.
class ScummDialogs : public ScummFixture {
protected:
	Scumm::ScummEngine *start(int version, const char *gameid) {
		Game game(version);
		game.addRoom(1, 1, minimalRoom(version, 320, 200));
		if (version == 8)
			game.addResource(kRoomScriptResource, 1, 1, block("RMSC", ""));
		e = startBuilt(game, gameid);
		withoutConsole(e);
		// The handheld's overlay.
		_system->initSize(320, 240, 1);
		return e;
	}
	// String resource n holding the bytes, with the array header of version 6 and later.
	void putString(int n, const std::string &text) {
		// The header is six zero bytes, so "Halt" in version 6 takes 6 + 4 + 1 = 11 bytes. The
		// version is read at the time of the call, so a test that overrides _version must do so
		// before putting its strings.
		std::string data = e->_version >= 6 ? std::string(6, '\0') + text : text;
		data += '\0';
		e->res.nukeResource(Scumm::rtString, n);
		byte *p = e->res.createResource(Scumm::rtString, n, (uint32)data.size());
		// Copied by size, since a C string copy would stop at the first zero of the header.
		memcpy(p, data.data(), data.size());
	}
	Scumm::ScummEngine *e = nullptr;
};

TEST_F(ScummDialogs, MessageTextsComeFromTheGameWhereItHasThem) {
	struct Case {
		int version;
		const char *gameid;
		int var;           // the variable naming the string, -1 none
		int stringNo;      // where the text is put, -1 none
		std::string text;  // as the game holds it
		int id;
		const char *expected;
	};
	// An empty text with a string number creates a resource holding no characters, while string
	// number -1 creates none; for the pause message both end in the built-in text. The escape row
	// is joined from two literals because a "d" straight after \x02 would be read as one more hex
	// digit.
	const Case cases[] = {
	    // Versions 1 to 4 have no strings of their own for it.
	    {3, "monkey2", -1, 4, "Pause!", 10, "Game paused"},
	    {5, "monkey2", -1, 4, "Spiel angehalten", 10, "Spiel angehalten"},
	    {5, "monkey2", -1, -1, "", 10, "Game paused"},
	    {5, "monkey2", -1, 4, "", 10, "Game paused"},
	    // The markup is removed: "@" fillers and four-byte escapes.
	    {5, "monkey2", -1, 4, std::string("Pa@@use\xFF\x0A\x01\x02") + "d", 10, "Paused"},
	    {6, "tentacle", 93, 7, "Halt", 10, "Halt"},
	    {6, "tentacle", 93, -1, "", 10, "Game paused"},
	    {6, "tentacle", 210, 9, "Version 1.0", 11, "Version 1.0"},
	    {7, "dig", 85, 3, "Pausa", 10, "Pausa"},
	    {7, "dig", 96, 5, "v2.1", 11, "v2.1"},
	    // Version 5 has no version box text; id 0 is empty.
	    {5, "monkey2", -1, -1, "", 11, ""},
	    {6, "tentacle", -1, -1, "", 0, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.gameid) + " " + c.text);
		// The version 3 row runs on a version 5 game whose _version is lowered afterwards, so the
		// lookup takes the path of the old versions although string 4 is there with a text of its
		// own.
		start(c.version == 3 ? 5 : c.version, c.gameid);
		e->_version = (uint8)c.version;
		if (c.stringNo >= 0)
			putString(c.stringNo, c.text);
		// Rows with a variable but no string store -1 in it, which has to lead to the built-in
		// text.
		if (c.var >= 0)
			e->_globalVars[c.var] = c.stringNo;
		Scumm::ScummDialog d(e, 0, 0, 10, 10);
		EXPECT_EQ(std::string(d.queryResString(c.id).c_str()), c.expected);
	}
}

TEST_F(ScummDialogs, AStringNumberPastTheTableGivesTheBuiltInText) {
	start(6, "tentacle");
	e->_globalVars[93] = 30000;
	Scumm::ScummDialog d(e, 0, 0, 10, 10);
	EXPECT_STREQ(d.queryResString(10).c_str(), "Game paused");
	// The same dialog is asked again: the variable is read at each query, not when the dialog is
	// built. A negative number has to be refused just like one past the end.
	e->_globalVars[93] = -1;
	EXPECT_STREQ(d.queryResString(10).c_str(), "Game paused");
}

TEST_F(ScummDialogs, TheInfoBoxIsCentredOnItsText) {
	start(5, "monkey2");
	Scumm::InfoDialog d(e, Common::String("Insert disk 2"));
	// The box is the text plus 16 pixels across and 8 down. A text 60 pixels wide would give a box
	// of 76 at x (320 - 76) / 2 = 122.
	const int width = g_gui.getStringWidth("Insert disk 2") + 16;
	const int height = g_gui.getFontHeight() + 8;
	EXPECT_EQ(d._w, width);
	EXPECT_EQ(d._h, height);
	EXPECT_EQ(d._x, (320 - width) / 2);
	EXPECT_EQ(d._y, (240 - height) / 2);
	EXPECT_EQ(infoText(d), "Insert disk 2");

	// The pause box takes the text of its message id.
	Scumm::PauseDialog pause(e, 10);
	EXPECT_EQ(infoText(pause), "Game paused");
}

// What each box answers to a key or a click: the result, or "open" when it stays open.
TEST_F(ScummDialogs, BoxesAnswerKeysAndClicks) {
	start(5, "monkey2");
	enum Kind { kInfo, kPause, kConfirm };
	struct Case {
		Kind kind;
		int keycode;   // 0: a click
		uint16 ascii;
		int expected;  // -2: stays open
	};
	// The info box hands back the key's character, so 'a' gives 97, and a click gives 0. Pause
	// leaves on a space, Escape or a click, but not on Return or 'p'. Confirm gives 1 for yes and
	// 0 for no or a click. Since -1 is a real result, that of Escape, staying open needs the
	// separate mark -2.
	const Case cases[] = {
	    {kInfo, 'a', 'a', 'a'},       {kInfo, 13, 13, 13},       {kInfo, 0, 0, 0},
	    {kPause, ' ', ' ', 0},        {kPause, 13, 13, -2},      {kPause, 'p', 'p', -2},
	    {kPause, 27, 27, -1},         {kPause, 0, 0, 0},         {kConfirm, 'y', 'y', 1},
	    {kConfirm, 'Y', 'Y', 1},      {kConfirm, 'n', 'n', 0},   {kConfirm, 'N', 'N', 0},
	    {kConfirm, 27, 27, -1},       {kConfirm, 0, 0, 0},       {kConfirm, 'x', 'x', -2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.kind) + " key " + std::to_string(c.keycode));
		Scumm::InfoDialog *d;
		if (c.kind == kInfo)
			d = new Scumm::InfoDialog(e, Common::String("Hello"));
		else if (c.kind == kPause)
			d = new Scumm::PauseDialog(e, 10);
		else
			d = new Scumm::ConfirmDialog(e, "Quit (y/n)?");
		// Input is queued before runModal(), which doesn't return until the box closes. Callbacks
		// given to atNextFrame() run inside that loop, so the locals they capture by reference are
		// still alive.
		DialogDriver driver(*_system);
		if (c.keycode)
			driver.key(c.keycode, c.ascii);
		else
			driver.click(d->_x + 2, d->_y + 2);
		bool stillOpen = false;
		if (c.expected == -2) {
			// Still open once the input is taken: close it with a click.
			driver.atNextFrame([&]() {
				stillOpen = d->isVisible();
				driver.click(d->_x + 1, d->_y + 1);
			});
		}
		const int result = d->runModal();
		// For a box that stayed open, the result belongs to the extra click that closed it and
		// says nothing about the key, so it isn't compared.
		if (c.expected == -2)
			EXPECT_TRUE(stillOpen);
		else
			EXPECT_EQ(result, c.expected);
		delete d;
	}
}

TEST_F(ScummDialogs, TheValueBarMovesWithinItsRangeAndClosesByItself) {
	start(5, "monkey2");
	{
		// Full at 9 of 9; raising keeps it full and restarts the wait.
		Scumm::ValueDisplayDialog d("Text speed: ", 0, 9, 9, '+', '-');
		EXPECT_EQ(d._barWidth, 50);
		EXPECT_EQ(d._w, g_gui.getStringWidth("Text speed: ") + 50 + 16);
		DialogDriver driver(*_system);
		uint32 openedAt = 0, raisedAt = 0, closeAfterRaise = 0;
		OverlayColor barEnd = 0, background = 0;
		driver.atNextFrame([&]() {
			openedAt = _system->millis;
			// With a label S pixels wide the box is S + 66 wide and labelWidth is S + 8. The
			// sampled pixel then lies S + 60 from the left edge, close to the bar's right end, in
			// the middle row of the 320-pixel overlay.
			const int labelWidth = d._w - d._barWidth - 8;
			barEnd = _system->overlay[(d._y + d._h / 2) * 320 + d._x + labelWidth + 4 + 48];
			// Despite its name, this holds the highlight text colour, which the filled part of the
			// bar is expected to show.
			background = g_gui._textcolorhi;
			// A second passes before the key so that a restarted wait can be told from the first
			// one. Opened at 0, the bar would close at about 1500; raised at 1000, it has to last
			// until about 2500.
			_system->advanceMillis(1000);
			driver.key('+', '+');
			driver.atNextFrame([&]() {
				raisedAt = _system->millis;
				closeAfterRaise = d._closeTime;
			});
		});
		EXPECT_EQ(d.runModal(), 9);
		EXPECT_EQ(barEnd, background) << "the bar is filled to its end";
		EXPECT_GE(raisedAt, openedAt + 1000);
		// raisedAt is read a frame after the key was queued, so the new closing time may have been
		// set slightly earlier; the 20 ms allow for that. The 40 ms below allow for the loop
		// noticing the deadline late.
		EXPECT_GE(closeAfterRaise, raisedAt + 1500 - 20);
		EXPECT_GT(_system->millis, closeAfterRaise);
		EXPECT_LE(_system->millis, closeAfterRaise + 40);
	}
	{
		// Two steps down and another key: the value so far, at once.
		Scumm::ValueDisplayDialog d("Music volume: ", 0, 16, 1, ']', '[');
		DialogDriver driver(*_system);
		// From 1 the first step reaches 0 and the second meets the lower limit, so a result of 0
		// also shows that the value doesn't drop to -1.
		driver.key('[', '[');
		driver.key('[', '[');
		driver.key('x', 'x');
		const uint32 before = _system->millis;
		EXPECT_EQ(d.runModal(), 0);
		EXPECT_LT(_system->millis, before + 1500);
	}
	{
		Scumm::ValueDisplayDialog d("Music volume: ", 0, 16, 16, ']', '[');
		DialogDriver driver(*_system);
		// Raising at 16 of 16 changes nothing, and the click that closes the bar returns its
		// value, unlike the 0 that a click gives in the other boxes.
		driver.key(']', ']');
		driver.click(d._x + 1, d._y + 1);
		EXPECT_EQ(d.runModal(), 16);
	}
}

TEST_F(ScummDialogs, AValueOutsideTheBarEndsTheProgram) {
	start(5, "monkey2");
	// The statement runs in a child process, so the test itself survives. The pattern is the start
	// of the assertion's text, which is printed whole, although here it is the upper limit that 10
	// breaks.
	EXPECT_DEATH(Scumm::ValueDisplayDialog("Text speed: ", 0, 9, 10, '+', '-'), "_min <= _value");
}

TEST_F(ScummDialogs, TheMainMenuOnTheHandheld) {
	start(6, "tentacle");
	Scumm::MainMenuDialog menu(e);
	EXPECT_EQ(menu._x, 107);
	EXPECT_EQ(menu._y, 43);
	EXPECT_EQ(menu._w, 106);
	EXPECT_EQ(menu._h, 153);

	struct Row {
		const char *label;
		int y;
		char hotkey;
	};
	// Rows within a group are 18 apart, the 16 of a button plus 2; a new group starts 23 further
	// down, as from 7 to 30. The last button ends at 130 + 16 = 146, and 7 more give the height of
	// 153.
	const Row rows[] = {{"Resume", 7, 'P'}, {"Load", 30, 'L'},  {"Save", 48, 'S'}, {"Options", 71, 'O'},
	                    {"Help", 89, 'H'},  {"About", 107, 'A'}, {"Quit", 130, 'Q'}};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.label);
		GUI::ButtonWidget *b = findButton(&menu, r.label);
		ASSERT_NE(b, nullptr);
		EXPECT_EQ(b->_x, 8);
		EXPECT_EQ(b->_y, r.y);
		EXPECT_EQ(b->_w, 90);
		EXPECT_EQ(b->_h, 16);
		EXPECT_EQ(b->getHotkey(), r.hotkey);
	}
	// The handheld gets the plain choosers.
	EXPECT_NE(dynamic_cast<Scumm::SaveLoadChooser *>(menu._saveDialog), nullptr);
	EXPECT_NE(dynamic_cast<Scumm::SaveLoadChooser *>(menu._loadDialog), nullptr);
}

TEST_F(ScummDialogs, TheBigMainMenuAndItsChoosers) {
	start(6, "tentacle");
	// Must follow start(), which sets a scale of 1, and precede the menu, whose layout and
	// choosers are settled when it is built.
	_system->initSize(320, 240, 2);
	Scumm::MainMenuDialog menu(e);
	// Buttons 160 x 28 from y 10, 12 from the left.
	EXPECT_EQ(menu._w, 184);
	// Seven buttons at a pitch of 31, three group gaps of 7 and a bottom margin of 7 give 10 + 217
	// + 21 + 7 = 255.
	EXPECT_EQ(menu._h, 10 + 7 * 31 + 3 * 7 + 7);
	EXPECT_EQ(findButton(&menu, "Load")->_y, 10 + 31 + 7);
	EXPECT_NE(dynamic_cast<Scumm::SaveLoadChooserEx *>(menu._saveDialog), nullptr);
}

TEST_F(ScummDialogs, ResumeAndQuitCloseTheMenu) {
	start(6, "tentacle");
	Scumm::MainMenuDialog menu(e);
	{
		DialogDriver driver(*_system);
		driver.click(findButton(&menu, "Resume"));
		menu.runModal();
		EXPECT_FALSE(menu.isVisible());
		EXPECT_FALSE(e->_quitRequested);
	}
	{
		DialogDriver driver(*_system);
		// The hotkey is listed as 'Q', so the lower-case key also shows that case doesn't matter.
		// The same menu object is run a second time here.
		driver.key('q', 'q');
		menu.runModal();
		EXPECT_TRUE(e->_quitRequested);
	}
}

TEST_F(ScummDialogs, SavingFromTheMenuNamesAnEmptyDescription) {
	start(6, "tentacle");
	Scumm::MainMenuDialog menu(e);
	auto *chooser = dynamic_cast<Scumm::SaveLoadChooser *>(menu._saveDialog);
	ASSERT_NE(chooser, nullptr);
	DialogDriver driver(*_system);
	// The click opens the chooser from within the menu's own loop, so the next-frame callback
	// already finds the chooser running on top of the menu.
	driver.click(findButton(&menu, "Save"));
	driver.atNextFrame([&]() {
		// The third row (slot 3), chosen without typing a name.
		chooser->list()->setSelected(2);
		driver.click(chooser->chooseButton());
	});
	menu.runModal();
	EXPECT_FALSE(menu.isVisible()) << "the menu closes after the choice";
	// 1 asks for a save, 2 for a load, and 0 means nothing is asked for. The save list starts at
	// slot 1, so row 2 means slot 3, whose number also makes up the missing name.
	EXPECT_EQ(e->_pendingSaveLoad, 1);
	EXPECT_EQ(e->_pendingSlot, 3);
	EXPECT_FALSE(e->_pendingIsTemporary);
	EXPECT_STREQ(e->_pendingSaveName, "Save 3");
}

TEST_F(ScummDialogs, LoadingFromTheMenuAsksForTheRowsSlot) {
	start(6, "tentacle");
	// A save in slot 0, the autosave, which only the load list shows.
	writeSaveHeader(e->getSaveFileManager(), "tentacle.s00", "Autosave");

	Scumm::MainMenuDialog menu(e);
	auto *chooser = dynamic_cast<Scumm::SaveLoadChooser *>(menu._loadDialog);
	DialogDriver driver(*_system);
	driver.click(findButton(&menu, "Load"));
	driver.atNextFrame([&]() {
		// The load list has slots 0 to 80, one row more than the save list, so here a row's number
		// is its slot without the shift by one.
		EXPECT_EQ(chooser->list()->getList().size(), 81);
		EXPECT_STREQ(chooser->list()->getList()[0].c_str(), "Autosave");
		chooser->list()->setSelected(0);
		driver.click(chooser->chooseButton());
	});
	menu.runModal();
	EXPECT_EQ(e->_pendingSaveLoad, 2);
	EXPECT_EQ(e->_pendingSlot, 0);
}

TEST_F(ScummDialogs, CancellingAChooserKeepsTheMenuOpen) {
	start(6, "tentacle");
	Scumm::MainMenuDialog menu(e);
	auto *chooser = dynamic_cast<Scumm::SaveLoadChooser *>(menu._loadDialog);
	DialogDriver driver(*_system);
	bool menuOpen = false;
	driver.click(findButton(&menu, "Load"));
	driver.atNextFrame([&]() {
		driver.click(findButton(chooser, "Cancel"));
		driver.atNextFrame([&]() {
			menuOpen = menu.isVisible() && !chooser->isVisible();
			// Escape closes the menu itself; without it runModal() would not return.
			driver.key(27, 27);
		});
	});
	menu.runModal();
	EXPECT_TRUE(menuOpen);
	EXPECT_EQ(e->_pendingSaveLoad, 0);
}

TEST_F(ScummDialogs, AboutHelpAndOptionsRunInsideTheMenu) {
	start(6, "tentacle");
	Scumm::MainMenuDialog menu(e);
	DialogDriver driver(*_system);
	bool aboutShown = false, helpShown = false, optionsShown = false;
	driver.click(findButton(&menu, "About"));
	driver.atNextFrame([&]() {
		aboutShown = menu._aboutDialog->isVisible();
		// The key closes the about box before the queued click is handled, so the click reaches
		// the menu beneath. Each later step closes its dialog in the same way before using the
		// menu again.
		driver.key('x', 'x');
		driver.click(findButton(&menu, "Help"));
		driver.atNextFrame([&]() {
			helpShown = menu._helpDialog->isVisible();
			driver.click(findButton(menu._helpDialog, "Close"));
			driver.click(findButton(&menu, "Options"));
			driver.atNextFrame([&]() {
				optionsShown = menu._optionsDialog->isVisible();
				driver.click(findButton(menu._optionsDialog, "Cancel"));
				driver.click(findButton(&menu, "Resume"));
			});
		});
	});
	menu.runModal();
	EXPECT_TRUE(aboutShown);
	EXPECT_TRUE(helpShown);
	EXPECT_TRUE(optionsShown);
	EXPECT_FALSE(menu.isVisible());
}

class ScummConfigDialog : public ScummDialogs {
protected:
	// The configuration is one object for the whole program, so values set in one case last into
	// the next unless they are set again.
	Common::ConfigManager &cm = Common::ConfigManager::instance();
};

TEST_F(ScummConfigDialog, LayoutOnTheHandheld) {
	start(6, "tentacle");
	Scumm::ConfigDialog d(e);
	EXPECT_EQ(d._w, 236);
	EXPECT_EQ(d._x, (320 - 236) / 2);
	EXPECT_EQ(d._subtitlesCheckbox->_x, 15);
	EXPECT_EQ(d._speechCheckbox->_y, d._subtitlesCheckbox->_y + d._subtitlesCheckbox->_h);
	GUI::ButtonWidget *ok = findButton(&d, "OK");
	GUI::ButtonWidget *cancel = findButton(&d, "Cancel");
	EXPECT_EQ(ok->_x, 236 - 72 - 8);
	// OK ends 8 pixels from the right edge. With buttons 72 wide, Cancel spans 80 to 152 and OK
	// starts at 156, leaving 4 between them.
	EXPECT_EQ(cancel->_x, 236 - 144 - 12);
	EXPECT_EQ(d._h, ok->_y + 16 + 8);
	EXPECT_EQ(d._y, (240 - d._h) / 2);
}

TEST_F(ScummConfigDialog, OkAndEscapeStoreSubtitlesAndSpeechCancelDoesNot) {
	struct Case {
		int version;
		const char *gameid;
		const char *button; // null: Escape
		bool subtitles, speech;
		int expectedMode;   // -1: unchanged
	};
	// Speech with subtitles is mode 1, speech alone is 0, and muted speech is 2 whatever the
	// subtitles say. Escape stores the choice just as OK does.
	const Case cases[] = {
	    {6, "tentacle", "OK", true, true, 1},  {6, "tentacle", "OK", false, true, 0},
	    {6, "tentacle", "OK", true, false, 2}, {7, "dig", "OK", false, false, 2},
	    {6, "tentacle", "Cancel", false, false, -1}, {6, "tentacle", nullptr, false, false, 2},
	    {7, "dig", nullptr, false, true, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.gameid) + " " + (c.button ? c.button : "Escape"));
		start(c.version, c.gameid);
		cm.setBool("subtitles", true);
		cm.setBool("speech_mute", false);
		cm.setInt("music_volume", 100);
		// 7 here and 9 below lie outside the modes 0 to 2, so a value left alone can't be mistaken
		// for a stored one.
		e->_speechTextMode = 7;
		if (c.version >= 7)
			e->_globalVars[e->VAR_VOICE_MODE] = 9;
		Scumm::ConfigDialog d(e);
		DialogDriver driver(*_system);
		driver.atNextFrame([&]() {
			EXPECT_TRUE(d._subtitlesCheckbox->getState());
			EXPECT_TRUE(d._speechCheckbox->getState());
			// Both boxes start ticked, so a click is needed just for those that should end up off.
			if (!c.subtitles)
				driver.click(d._subtitlesCheckbox);
			if (!c.speech)
				driver.click(d._speechCheckbox);
			if (c.button)
				driver.click(findButton(&d, c.button));
			else
				driver.key(27, 27);
		});
		// Changed after the dialog is built but before it runs, so the 40 expected in the mixer
		// can't come from a value read by the constructor.
		cm.setInt("music_volume", 40);
		d.runModal();
		if (c.expectedMode < 0) {
			EXPECT_TRUE(cm.getBool("subtitles"));
			EXPECT_FALSE(cm.getBool("speech_mute"));
			EXPECT_EQ(e->_speechTextMode, 7);
		} else {
			EXPECT_EQ(cm.getBool("subtitles"), c.subtitles);
			EXPECT_EQ(cm.getBool("speech_mute"), !c.speech);
			EXPECT_EQ(e->_speechTextMode, c.expectedMode);
			if (c.version >= 7) {
				EXPECT_EQ(e->_globalVars[e->VAR_VOICE_MODE], c.expectedMode);
			}
		}
		// The volumes reach the mixer whichever way it closes.
		EXPECT_EQ(e->_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeMusic), 40);
	}
}

} // End of namespace dialogs_test
} // End of namespace ScummTest
