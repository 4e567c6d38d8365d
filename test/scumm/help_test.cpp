// The keyboard help: every page of every game id, and the dialog's paging.
#include "gui/widget.h"
#include "scumm/dialogs.h"
#include "scumm/help.h"

#include "dialog_driver.h"
#include "scumm_fixture.h"
#include "support/scumm/image.h"

#include <map>
#include <string>
#include <vector>

namespace ScummTest {
namespace help_test {

using namespace ScummTestData;
using Scumm::GameId;

// A page as "title" then "key=description" per row, empty rows left out at the end.
typedef std::vector<std::string> Page;

// Gets one page from updateStrings and flattens it into strings that tests can compare whole. The
// title starts as a marker, so a page number for which updateStrings sets no title comes back as
// "(unchanged)". Fifteen rows are read for each page, so both arrays must hold at least 15 strings
// on return, even for a page number out of range.
Page shownPage(int gameId, int version, int page) {
	Common::String title = "(unchanged)";
	Common::String *key = nullptr, *dsc = nullptr;
	Scumm::ScummHelp::updateStrings((byte)gameId, (byte)version, page, title, key, dsc);
	Page out{title.c_str()};
	for (int i = 0; i < 15; i++)
		out.push_back(std::string(key[i].c_str()) + "=" + dsc[i].c_str());
	// updateStrings hands both arrays over to its caller, so each call has to release them here.
	delete[] key;
	delete[] dsc;
	// Trailing blank rows go, blank rows between others stay. The size check keeps the title, so a
	// page without rows ends up as a vector of one element.
	while (out.size() > 1 && out.back() == "=")
		out.pop_back();
	return out;
}

// Element 0 is the title, so dialog row n, counted from 0, is element n + 1. The version 4 test
// depends on the skip key for a line of text being element 2.
const Page kCommonV5 = {"Common keyboard commands:",
                        "F5=Save / Load dialog",
                        ".=Skip line of text",
                        "Esc=Skip cutscene",
                        "Space=Pause game",
                        "Ctrl 0-9=Load game state 1-10",
                        "Alt 0-9=Save game state 1-10",
                        "Ctrl q=Quit",
                        "Alt Enter=Toggle fullscreen",
                        "], [=Music volume up / down",
                        "-, +=Text speed slower / faster",
                        "Enter=Simulate left mouse button",
                        "Tab=Simulate right mouse button"};

// This page fills all 15 rows: nine keys, two blank rows and a note of four lines. The note has an
// empty key column, which is why its rows begin with "=".
const Page kSpecial = {"Special keyboard commands:",
                       "~, #=Show / Hide console",
                       "Ctrl d=Start the debugger",
                       "Ctrl s=Show memory consumption",
                       "Ctrl f=Run in fast mode (*)",
                       "Ctrl g=Run in really fast mode (*)",
                       "Ctrl m=Toggle mouse capture",
                       "Ctrl Alt 1-8=Switch between graphics filters",
                       "Ctrl Alt +, -=Increase / Decrease scale factor",
                       "Ctrl Alt a=Toggle aspect-ratio correction",
                       "=",
                       "=",
                       "=* Note that using ctrl-f and",
                       "=  ctrl-g are not recommended",
                       "=  since they may cause crashes",
                       "=  or incorrect game behaviour."};

const Page kVerbsTentacle = {"Main game controls:", "g=Give", "o=Open", "c=Close", "p=Pick up", "l=Look at",
                             "t=Talk to", "u=Use", "s=puSh", "y=pull (Yank)"};

// The page is taken by value, so the shared constants stay as they are while the copy grows.
Page withRows(Page page, const std::vector<std::string> &rows) {
	page.insert(page.end(), rows.begin(), rows.end());
	return page;
}

// Maniac Mansion's page is made from this one by replacing elements 10, 11 and 15, so the order of
// the rows matters beyond this constant.
const Page kZakPage3 = {"Main game controls:", "q=Push", "a=Pull", "z=Give", "w=Open", "s=Close", "x=Read",
                        "e=Walk to", "d=Pick up", "c=What is", "r=Put on", "f=Take off", "v=Use", "t=Turn on",
                        "g=Turn off", "b=Switch"};

// These are rows to append, not a page: there is no title, and the first entry is the blank row
// that separates them from the inventory keys.
const Page kZakCharacters = {"=", "=Switching characters:", "F1=Zak", "F2=Annie", "F3=Melissa", "F4=Leslie"};

// Nine rows follow the title. With the six character rows appended for the FM-TOWNS Zak they come
// to 15, just as many as shownPage reads.
const Page kTownsInventory = {"Other game controls:", "=Inventory:", "y=Upper left item", "h=Middle left item",
                              "n=Lower left item", "u=Upper right item", "j=Middle right item", "m=Lower right item",
                              "o=Scroll list up", "l=Scroll list down"};

// Both games share the seven inventory rows and differ in the characters below them: five more
// rows make 12 for Maniac Mansion, six more make 13 for Zak.
Page maniacZakPage4(bool maniac) {
	Page p = {"Other game controls:", "=Inventory: (not yet implemented)", "u=Scroll list up", "j=Scroll list down",
	          "i=Upper left item", "k=Lower left item", "o=Upper right item", "l=Lower right item"};
	if (maniac)
		return withRows(p, {"=", "=Switching characters:", "F1=Dave", "F2=Second kid", "F3=Third kid"});
	return withRows(p, kZakCharacters);
}

// Pages 3 and later of each game id; the HE ids past GID_MONKEY_SEGA have two pages only.
std::map<int, std::vector<Page>> gamePages() {
	// Element 0 of each vector is page 3, because pages 1 and 2 are the same for all ids. An id
	// without an entry is expected to have those two pages and no more.
	std::map<int, std::vector<Page>> pages;
	const Page monkey = {"Main game controls:", "o=Open", "c=Close", "s=puSh", "y=pull (Yank)", "w=Walk to",
	                     "p=Pick up", "t=Talk to", "g=Give", "u=Use", "l=Look at", "n=turn oN", "f=turn oFf"};
	const Page loom = {"Spinning drafts on the keyboard:", "q, c=play C minor on distaff", "w, d=play D on distaff",
	                   "e, e=play E on distaff", "r, f=play F on distaff", "t, g=play G on distaff",
	                   "y, a=play A on distaff", "u, b=play B on distaff", "i, C=play C major on distaff"};
	for (int id : {Scumm::GID_TENTACLE, Scumm::GID_MONKEY2, Scumm::GID_ATLANTIS, Scumm::GID_MONKEY_CD})
		pages[id] = {kVerbsTentacle};
	pages[Scumm::GID_MONKEY_SEGA] = {withRows(kVerbsTentacle, {"6=Highlight prev dialogue", "7=Highlight next dialogue"})};
	pages[Scumm::GID_SAMNMAX] = {{"Main game controls:", "w=Walk", "t=Talk", "u=Use", "i=Inventory", "o=Object",
	                              "p=Pick up", "l=Look", "b=Black and White / Color"}};
	pages[Scumm::GID_MONKEY_EGA] = {monkey};
	pages[Scumm::GID_MONKEY_VGA] = {monkey};
	pages[Scumm::GID_LOOM] = {loom};
	pages[Scumm::GID_LOOM_CD] = {loom};
	pages[Scumm::GID_FT] = {{"Main game controls:", "e=Eyes", "t=Tongue", "i=Inventory", "p=Punch", "k=Kick"}};
	pages[Scumm::GID_DIG] = {{"Main game controls:", "e=Examine", "t=Regular cursor", "i=Inventory", "c=Comm"}};
	pages[Scumm::GID_COMI] = {{"Main game controls:", "F1=Save / Load / Options", "e=Examine", "t=Talk to",
	                           "i=Inventory", "u=Use"}};
	// With the title as element 0, elements 10, 11 and 15 are the rows of the keys r, f and b, the
	// three verbs in which Maniac Mansion differs from Zak.
	Page maniac3 = kZakPage3;
	maniac3[10] = "r=Unlock";
	maniac3[11] = "f=New kid";
	maniac3[15] = "b=Fix";
	pages[Scumm::GID_MANIAC] = {maniac3, maniacZakPage4(true)};
	pages[Scumm::GID_ZAK] = {kZakPage3, maniacZakPage4(false)};
	pages[Scumm::GID_ZAK_TOWNS] = {kZakPage3, withRows(kTownsInventory, kZakCharacters)};
	// Four pages of its own give this game six in all, the largest count here. The paging test
	// uses it for that reason.
	pages[Scumm::GID_INDY3] = {
	    {"Main game controls:", "q=Push", "a=Pull", "z=Give", "w=Open", "s=Close", "x=Look", "e=Walk to",
	     "d=Pick up", "c=What is", "r=Use", "f=Turn on", "v=Turn off", "t=Talk", "g=Travel", "b=To Henry / To Indy"},
	    kTownsInventory,
	    {"Fighting controls (numpad):", "7=Step back", "4=Step back", "1=Step back", "8=Block high",
	     "5=Block middle", "2=Block low", "9=Punch high", "6=Punch middle", "3=Punch low", "=", "=",
	     "=These are for Indy on left.", "=When Indy is on the right,", "=7, 4, and 1 are switched with",
	     "=9, 6, and 3, respectively."},
	    {"Biplane controls (numpad):", "7=Fly to upper left", "4=Fly to left", "1=Fly to lower left", "8=Fly upwards",
	     "5=Fly straight", "2=Fly down", "9=Fly to upper right", "6=Fly to right", "3=Fly to lower right"}};
	return pages;
}

class ScummHelpPages : public ScummFixture {};

// The loop steps through the ids as plain numbers, so an id between the two ends that gamePages
// leaves out is still checked and must report two pages.
TEST_F(ScummHelpPages, EveryPageOfEveryGame) {
	const std::map<int, std::vector<Page>> pages = gamePages();
	for (int id = Scumm::GID_TENTACLE; id <= Scumm::GID_FOOTBALL; id++) {
		SCOPED_TRACE("game id " + std::to_string(id));
		auto it = pages.find(id);
		// Maniac Mansion has two entries in the map and so four pages; Indy3 has four entries and
		// six pages.
		const int count = it == pages.end() ? 2 : 2 + (int)it->second.size();
		EXPECT_EQ(Scumm::ScummHelp::numPages((byte)id), count);
		EXPECT_EQ(shownPage(id, 6, 1), kCommonV5);
		EXPECT_EQ(shownPage(id, 6, 2), kSpecial);
		// For an id that is not in the map, count is 2 and this loop does not run, so the end
		// iterator is not dereferenced.
		for (int page = 3; page <= count; page++) {
			SCOPED_TRACE("page " + std::to_string(page));
			EXPECT_EQ(shownPage(id, 6, page), it->second[page - 3]);
		}
	}
}

// The version argument decides about the row, not the game id: two different ids lose it at
// version 4, and an HE id has it at version 6.
TEST_F(ScummHelpPages, PageOneListsTheSkipKeyFromVersionFive) {
	Page v4 = kCommonV5;
	v4.erase(v4.begin() + 2);
	EXPECT_EQ(shownPage(Scumm::GID_LOOM, 4, 1), v4);
	EXPECT_EQ(shownPage(Scumm::GID_PASS, 4, 1), v4);
	EXPECT_EQ(shownPage(Scumm::GID_HE, 6, 1), kCommonV5);
}

// These pages still get a title although the game has no rows for them. shownPage strips the 15
// blank rows, which leaves the title alone.
TEST_F(ScummHelpPages, PagesNoGameReachesAreEmpty) {
	// Pages 5 and 6 of other games, and pages 3 and 4 of those with fewer.
	EXPECT_EQ(shownPage(Scumm::GID_DIG, 5, 5), Page{"Fighting controls (numpad):"});
	EXPECT_EQ(shownPage(Scumm::GID_DIG, 5, 6), Page{"Biplane controls (numpad):"});
	EXPECT_EQ(shownPage(Scumm::GID_LOOM, 5, 4), Page{"Other game controls:"});
	EXPECT_EQ(shownPage(Scumm::GID_PASS, 5, 3), Page{"Main game controls:"});
	// Outside 1 to 6 the title stays as it was.
	EXPECT_EQ(shownPage(Scumm::GID_DIG, 5, 0), Page{"(unchanged)"});
	// Both arrays must be filled in here as well, because shownPage reads 15 rows before it looks
	// at anything else.
	EXPECT_EQ(shownPage(Scumm::GID_INDY3, 5, 7), Page{"(unchanged)"});
}

// updateStrings takes no platform argument, so the choice of the NES keys has to come from the
// engine that is running. The engine is started as another game and its platform overwritten; the
// game id still comes from the argument.
TEST_F(ScummHelpPages, TheNesVerbKeysFollowTheRunningGame) {
	Game game(5);
	game.addRoom(1, 1, minimalRoom(5, 320, 200));
	Scumm::ScummEngine *e = startBuilt(game, "monkey2");
	// The platform set next has an effect on the help only if this engine is the one the global
	// points to.
	ASSERT_EQ(Scumm::g_currentScummEngine, e);
	e->_gamePlatform = Common::kPlatformNES;
	const Page nes = shownPage(Scumm::GID_MANIAC, 1, 3);
	EXPECT_EQ(nes, (Page{"Main game controls:", "q=Push", "a=Pull", "z=Give", "w=Open", "s=Close", "x=Go to",
	                     "e=Get", "d=Use", "c=Read", "r=New kid", "f=Turn on", "v=Turn off"}));
	// Element 6 is the row of the x key, which tells the two layouts apart: "Go to" on the NES,
	// "Read" for Zak and Maniac Mansion elsewhere.
	EXPECT_EQ(shownPage(Scumm::GID_ZAK, 1, 3)[6], "x=Go to");
	// Other games on the NES keep their own keys.
	EXPECT_EQ(shownPage(Scumm::GID_INDY3, 3, 3)[6], "x=Look");
	// Changing the platform of the same engine must show at once, so the rows have to be chosen
	// anew at each call.
	e->_gamePlatform = Common::kPlatformC64;
	EXPECT_EQ(shownPage(Scumm::GID_MANIAC, 1, 3)[6], "x=Read");
}

class ScummHelpDialog : public ScummFixture {
protected:
	// Starts a minimal version 5 game and then overwrites its id, so that the help of any game can
	// be shown without that game's data. This must happen before a HelpDialog is built, because
	// its page count is settled by the time the constructor returns.
	Scumm::ScummEngine *start(const char *gameid, int gameId) {
		Game game(5);
		game.addRoom(1, 1, minimalRoom(5, 320, 200));
		Scumm::ScummEngine *e = startBuilt(game, gameid);
		e->_gameId = (uint8)gameId;
		// The layout test relies on this size: 310 is the width of 320 less 5 pixels on either
		// side, and the dialog is centred in 240 lines.
		_system->initSize(320, 240, 1);
		return e;
	}
};

TEST_F(ScummHelpDialog, LayoutOnTheHandheld) {
	Scumm::ScummEngine *e = start("monkey2", Scumm::GID_MONKEY2);
	Scumm::HelpDialog d(e);
	const int f = g_gui.getFontHeight();
	EXPECT_EQ(d._x, 5);
	EXPECT_EQ(d._w, 310);
	// With a font 10 pixels high this would be 16 + 170 + 12 = 198, and the dialog would start at
	// line (240 - 198) / 2 = 21.
	EXPECT_EQ(d._h, 16 + 17 * f + 12);
	EXPECT_EQ(d._y, (240 - d._h) / 2);
	EXPECT_EQ(d._key[3]->_y, f * 5 + 5);
	EXPECT_EQ(d._dsc[3]->_x, 90);
	EXPECT_EQ(d._dsc[3]->_w, 210);
	EXPECT_EQ(findButton(&d, "Next")->_x, 90);
	// This is x = 230, which leaves 80 pixels up to the right edge of the dialog.
	EXPECT_EQ(findButton(&d, "Close")->_x, 310 - 72 - 8);
	EXPECT_EQ(findButton(&d, "Previous")->_y, 17 * f + 7);
	EXPECT_STREQ(d._title->labelText().c_str(), "Common keyboard commands:");
	EXPECT_STREQ(d._dsc[1]->labelText().c_str(), "Skip line of text");
}

TEST_F(ScummHelpDialog, NextAndPreviousPageThroughAndStopAtTheEnds) {
	Scumm::ScummEngine *e = start("monkey2", Scumm::GID_INDY3);
	Scumm::HelpDialog d(e);
	ASSERT_EQ(d._numPages, 6);
	EXPECT_FALSE(d._prevButton->isEnabled());
	DialogDriver driver(*_system);
	std::vector<std::string> titles;
	// Both start as the opposite of what is expected, so the test fails if the callbacks do not
	// run.
	bool nextAtEnd = true, prevAtEnd = false;
	for (int i = 0; i < 6; i++) // the sixth press finds the button disabled
		driver.key('n', 'n');
	// The title and buttons have to be read while the dialog is open. The second read is nested
	// one frame deeper, so that the p key is handled before it.
	driver.atNextFrame([&]() {
		titles.push_back(d._title->labelText().c_str());
		nextAtEnd = d._nextButton->isEnabled();
		driver.key('p', 'p');
		driver.atNextFrame([&]() {
			titles.push_back(d._title->labelText().c_str());
			prevAtEnd = d._prevButton->isEnabled();
			driver.click(findButton(&d, "Close"));
		});
	});
	d.runModal();
	EXPECT_EQ(titles, (std::vector<std::string>{"Biplane controls (numpad):", "Fighting controls (numpad):"}));
	EXPECT_FALSE(nextAtEnd);
	EXPECT_TRUE(prevAtEnd);
	// The dialog was closed on page 5 of 6, so there is a next page again.
	EXPECT_TRUE(d._nextButton->isEnabled());

	// Back to the first page: Previous is disabled again; the dialog keeps its page.
	driver.key('p', 'p');
	driver.key('p', 'p');
	driver.key('p', 'p');
	driver.key('p', 'p');
	// Four presses lead from page 5 to page 1, and this fifth one finds Previous disabled.
	driver.key('p', 'p');
	driver.key('c', 'c');
	// The same object is run a second time and goes on from page 5, where it was closed.
	d.runModal();
	EXPECT_EQ(d._page, 1);
	EXPECT_FALSE(d._prevButton->isEnabled());
}

TEST_F(ScummHelpDialog, TwoPageGamesStopAtTheSecond) {
	Scumm::ScummEngine *e = start("monkey2", Scumm::GID_PASS);
	Scumm::HelpDialog d(e);
	DialogDriver driver(*_system);
	driver.key('n', 'n');
	// The first press reached page 2, the last for this id, so this one must change nothing.
	driver.key('n', 'n');
	driver.key('c', 'c');
	d.runModal();
	EXPECT_EQ(d._page, 2);
	EXPECT_FALSE(d._nextButton->isEnabled());
}

} // End of namespace help_test
} // End of namespace ScummTest
