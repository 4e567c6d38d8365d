// The keyboard help pages and the dialog that shows them.
#include "scumm/help.h"

#include "common/system.h"
#include "common/util.h"
#include "gui/newgui.h"
#include "gui/widget.h"
#include "scumm/dialogs.h"
#include "scumm/scumm.h"

namespace Scumm {

namespace ScummHelp {

namespace {

// Fills a page row by row.
class PageWriter {
public:
	// The writer keeps just the two pointers and owns nothing: both arrays must have kRowsPerPage
	// elements and outlive it. Rows are handed out from 0 upwards, in the order of the calls.
	PageWriter(Common::String *key, Common::String *dsc) : _key(key), _dsc(dsc), _row(0) {}

	void add(const char *key, const char *dsc) {
		// An entry past the 15th row is dropped without notice, so the arrays are never overrun.
		// Several pages fill the 15 rows exactly; a row added to one of those pushes its last line
		// out.
		if (_row >= kRowsPerPage)
			return;
		_key[_row] = key;
		_dsc[_row] = dsc;
		_row++;
	}
	// A blank line is an entry with two empty texts and uses up one of the 15 rows.
	void skip() { add("", ""); }

private:
	Common::String *_key;
	Common::String *_dsc;
	int _row;
};

void commonCommands(byte version, PageWriter &w) {
	w.add("F5", "Save / Load dialog");
	// Below version 5 this row is not added and the later ones move up: 11 rows in place of 12.
	if (version >= 5)
		w.add(".", "Skip line of text");
	w.add("Esc", "Skip cutscene");
	w.add("Space", "Pause game");
	w.add("Ctrl 0-9", "Load game state 1-10");
	w.add("Alt 0-9", "Save game state 1-10");
	// Ctrl q is the platform's quit key.
	w.add("Ctrl q", "Quit");
	w.add("Alt Enter", "Toggle fullscreen");
	w.add("], [", "Music volume up / down");
	w.add("-, +", "Text speed slower / faster");
	w.add("Enter", "Simulate left mouse button");
	w.add("Tab", "Simulate right mouse button");
}

// Nine commands, two blank rows and four lines of note come to 15, a full page.
void specialCommands(PageWriter &w) {
	w.add("~, #", "Show / Hide console");
	w.add("Ctrl d", "Start the debugger");
	w.add("Ctrl s", "Show memory consumption");
	w.add("Ctrl f", "Run in fast mode (*)");
	w.add("Ctrl g", "Run in really fast mode (*)");
	w.add("Ctrl m", "Toggle mouse capture");
	w.add("Ctrl Alt 1-8", "Switch between graphics filters");
	w.add("Ctrl Alt +, -", "Increase / Decrease scale factor");
	w.add("Ctrl Alt a", "Toggle aspect-ratio correction");
	w.skip();
	w.skip();
	// An empty key leaves the left column blank, so the text stands as a note in the description
	// column.
	w.add("", "* Note that using ctrl-f and");
	w.add("", "  ctrl-g are not recommended");
	w.add("", "  since they may cause crashes");
	w.add("", "  or incorrect game behaviour.");
}

// The page functions get the game id but no platform, so it is read from the running engine. With
// no engine the answer is false and the other key list is shown.
bool runsOnNES() {
	return g_currentScummEngine && g_currentScummEngine->_gamePlatform == Common::kPlatformNES;
}

// The ids with a case here are the ones to which numPages gives three pages or more. A new case
// needs its id there too, or the dialog never reaches the page.
void gameControls(byte gameId, PageWriter &w) {
	switch (gameId) {
	case GID_TENTACLE:
	case GID_MONKEY2:
	case GID_ATLANTIS:
	case GID_MONKEY_CD:
	case GID_MONKEY_SEGA:
		w.add("g", "Give");
		w.add("o", "Open");
		w.add("c", "Close");
		w.add("p", "Pick up");
		w.add("l", "Look at");
		w.add("t", "Talk to");
		w.add("u", "Use");
		w.add("s", "puSh");
		w.add("y", "pull (Yank)");
		// Two more rows for this id, behind the nine that the five ids share.
		if (gameId == GID_MONKEY_SEGA) {
			w.add("6", "Highlight prev dialogue");
			w.add("7", "Highlight next dialogue");
		}
		break;
	case GID_SAMNMAX:
		w.add("w", "Walk");
		w.add("t", "Talk");
		w.add("u", "Use");
		w.add("i", "Inventory");
		w.add("o", "Object");
		w.add("p", "Pick up");
		w.add("l", "Look");
		w.add("b", "Black and White / Color");
		break;
	case GID_MONKEY_EGA:
	case GID_MONKEY_VGA:
		w.add("o", "Open");
		w.add("c", "Close");
		w.add("s", "puSh");
		w.add("y", "pull (Yank)");
		w.add("w", "Walk to");
		w.add("p", "Pick up");
		w.add("t", "Talk to");
		w.add("g", "Give");
		w.add("u", "Use");
		w.add("l", "Look at");
		w.add("n", "turn oN");
		w.add("f", "turn oFf");
		break;
	case GID_LOOM_CD:
	case GID_LOOM:
		w.add("q, c", "play C minor on distaff");
		w.add("w, d", "play D on distaff");
		w.add("e, e", "play E on distaff");
		w.add("r, f", "play F on distaff");
		w.add("t, g", "play G on distaff");
		w.add("y, a", "play A on distaff");
		w.add("u, b", "play B on distaff");
		w.add("i, C", "play C major on distaff");
		break;
	case GID_ZAK_TOWNS:
	case GID_MANIAC:
	case GID_ZAK:
		// This check covers all three ids of the group. Its list is complete in itself, and the
		// break inside it leaves the switch before the general list is added.
		if (runsOnNES()) {
			w.add("q", "Push");
			w.add("a", "Pull");
			w.add("z", "Give");
			w.add("w", "Open");
			w.add("s", "Close");
			w.add("x", "Go to");
			w.add("e", "Get");
			w.add("d", "Use");
			w.add("c", "Read");
			w.add("r", "New kid");
			w.add("f", "Turn on");
			w.add("v", "Turn off");
			break;
		}
		w.add("q", "Push");
		w.add("a", "Pull");
		w.add("z", "Give");
		w.add("w", "Open");
		w.add("s", "Close");
		w.add("x", "Read");
		w.add("e", "Walk to");
		w.add("d", "Pick up");
		w.add("c", "What is");
		// Both branches add two rows, for the same keys r and f, so the page has 15 rows either
		// way.
		if (gameId == GID_MANIAC) {
			w.add("r", "Unlock");
			w.add("f", "New kid");
		} else {
			w.add("r", "Put on");
			w.add("f", "Take off");
		}
		w.add("v", "Use");
		w.add("t", "Turn on");
		w.add("g", "Turn off");
		w.add("b", gameId == GID_MANIAC ? "Fix" : "Switch");
		break;
	case GID_INDY3:
		w.add("q", "Push");
		w.add("a", "Pull");
		w.add("z", "Give");
		w.add("w", "Open");
		w.add("s", "Close");
		w.add("x", "Look");
		w.add("e", "Walk to");
		w.add("d", "Pick up");
		w.add("c", "What is");
		w.add("r", "Use");
		w.add("f", "Turn on");
		w.add("v", "Turn off");
		w.add("t", "Talk");
		w.add("g", "Travel");
		w.add("b", "To Henry / To Indy");
		break;
	case GID_FT:
		w.add("e", "Eyes");
		w.add("t", "Tongue");
		w.add("i", "Inventory");
		w.add("p", "Punch");
		w.add("k", "Kick");
		break;
	case GID_DIG:
		w.add("e", "Examine");
		w.add("t", "Regular cursor");
		w.add("i", "Inventory");
		w.add("c", "Comm");
		break;
	case GID_COMI:
		w.add("F1", "Save / Load / Options");
		w.add("e", "Examine");
		w.add("t", "Talk to");
		w.add("i", "Inventory");
		w.add("u", "Use");
		break;
	default:
		break;
	}
}

// Shared by both Zak ids in otherControls, which write their own heading above it.
void zakCharacters(PageWriter &w) {
	w.add("F1", "Zak");
	w.add("F2", "Annie");
	w.add("F3", "Melissa");
	w.add("F4", "Leslie");
}

// Page 4 exists for the four ids handled here; numPages must give them at least 4. The fullest
// case is GID_ZAK_TOWNS: nine inventory rows, a blank one, a heading and four characters make 15.
void otherControls(byte gameId, PageWriter &w) {
	switch (gameId) {
	case GID_MANIAC:
	case GID_ZAK:
		w.add("", "Inventory: (not yet implemented)");
		w.add("u", "Scroll list up");
		w.add("j", "Scroll list down");
		w.add("i", "Upper left item");
		w.add("k", "Lower left item");
		w.add("o", "Upper right item");
		w.add("l", "Lower right item");
		w.skip();
		w.add("", "Switching characters:");
		if (gameId == GID_MANIAC) {
			w.add("F1", "Dave");
			w.add("F2", "Second kid");
			w.add("F3", "Third kid");
		} else {
			zakCharacters(w);
		}
		break;
	case GID_ZAK_TOWNS:
	case GID_INDY3:
		w.add("", "Inventory:");
		w.add("y", "Upper left item");
		w.add("h", "Middle left item");
		w.add("n", "Lower left item");
		w.add("u", "Upper right item");
		w.add("j", "Middle right item");
		w.add("m", "Lower right item");
		w.add("o", "Scroll list up");
		w.add("l", "Scroll list down");
		if (gameId == GID_ZAK_TOWNS) {
			w.skip();
			w.add("", "Switching characters:");
			zakCharacters(w);
		}
		break;
	default:
		break;
	}
}

// The keys go column by column over the numeric pad: 7, 4, 1, then 8, 5, 2, then 9, 6, 3. With two
// blank rows and the four-line note the page is full.
void fightingControls(PageWriter &w) {
	w.add("7", "Step back");
	w.add("4", "Step back");
	w.add("1", "Step back");
	w.add("8", "Block high");
	w.add("5", "Block middle");
	w.add("2", "Block low");
	w.add("9", "Punch high");
	w.add("6", "Punch middle");
	w.add("3", "Punch low");
	w.skip();
	w.skip();
	w.add("", "These are for Indy on left.");
	w.add("", "When Indy is on the right,");
	w.add("", "7, 4, and 1 are switched with");
	w.add("", "9, 6, and 3, respectively.");
}

void biplaneControls(PageWriter &w) {
	w.add("7", "Fly to upper left");
	w.add("4", "Fly to left");
	w.add("1", "Fly to lower left");
	w.add("8", "Fly upwards");
	w.add("5", "Fly straight");
	w.add("2", "Fly down");
	w.add("9", "Fly to upper right");
	w.add("6", "Fly to right");
	w.add("3", "Fly to lower right");
}

} // End of anonymous namespace

// Pages 1 and 2 are the same for any id, so 2 is the least. The third is the list of gameControls,
// the fourth that of otherControls, and the fifth and sixth are the numpad pages of GID_INDY3.
int numPages(byte gameId) {
	switch (gameId) {
	case GID_INDY3:
		return 6;
	case GID_ZAK_TOWNS:
	case GID_MANIAC:
	case GID_ZAK:
		return 4;
	case GID_TENTACLE:
	case GID_MONKEY2:
	case GID_ATLANTIS:
	case GID_MONKEY_CD:
	case GID_SAMNMAX:
	case GID_MONKEY_EGA:
	case GID_LOOM_CD:
	case GID_LOOM:
	case GID_FT:
	case GID_DIG:
	case GID_MONKEY_VGA:
	case GID_COMI:
	case GID_MONKEY_SEGA:
		return 3;
	default:
		return 2;
	}
}

void updateStrings(byte gameId, byte version, int page, Common::String &title, Common::String *&key,
                   Common::String *&dsc) {
	// The arrays are made before the page is looked at, so the caller has two to delete even for
	// an unknown page. What key and dsc pointed to before is not freed.
	key = new Common::String[kRowsPerPage];
	dsc = new Common::String[kRowsPerPage];
	PageWriter w(key, dsc);

	switch (page) {
	case 1:
		title = "Common keyboard commands:";
		commonCommands(version, w);
		break;
	case 2:
		title = "Special keyboard commands:";
		specialCommands(w);
		break;
	case 3:
		title = (gameId == GID_LOOM_CD || gameId == GID_LOOM) ? "Spinning drafts on the keyboard:"
		                                                      : "Main game controls:";
		gameControls(gameId, w);
		break;
	case 4:
		title = "Other game controls:";
		otherControls(gameId, w);
		break;
	case 5:
		title = "Fighting controls (numpad):";
		// Another id gets the title with empty rows.
		if (gameId == GID_INDY3)
			fightingControls(w);
		break;
	case 6:
		title = "Biplane controls (numpad):";
		if (gameId == GID_INDY3)
			biplaneControls(w);
		break;
	default:
		break;
	}
}

} // End of namespace ScummHelp

// ---- the dialog ----

HelpDialog::HelpDialog(ScummEngine *scumm) : ScummDialog(scumm, 5, 5, 310, 190) {
	GUI::NewGui &gui = g_gui;
	OSystem *sys = OSystem::instance();
	const bool big = bigDialogLayout();
	const int ws = dialogWidgetSize();
	const int buttonWidth = big ? 108 : 72;
	const int buttonHeight = big ? 24 : 16;
	const int f = gui.getFontHeight();

	// The big layout has a fixed width and is centred; the small one leaves 5 pixels at either
	// side, so an overlay 320 wide gives a dialog 310 wide.
	if (big) {
		_w = 370;
		_x = (int16)((sys->getOverlayWidth() - 370) / 2);
	} else {
		_x = 5;
		_w = (uint16)(sys->getOverlayWidth() - 10);
	}
	// The 17 font lines are the title, a gap and 15 rows. With a font of 8 and the small layout
	// the last row ends at 141, the buttons reach from 143 to 159, and the height is 16 + 136 + 12
	// = 164.
	_h = (uint16)(buttonHeight + 17 * f + 12);
	// Centring needs the final height, so it comes after _h is set.
	_y = (int16)((sys->getOverlayHeight() - _h) / 2);

	// The labels start empty; displayKeyBindings fills them at the end of the constructor.
	_title = new GUI::StaticTextWidget(this, 10, 5, _w, f, "", Graphics::kTextAlignCenter, ws);
	for (int i = 0; i < kRows; i++) {
		const int y = f * (i + 2) + 5;
		_key[i] = new GUI::StaticTextWidget(this, 10, y, 80, f, "", Graphics::kTextAlignLeft, ws);
		_dsc[i] = new GUI::StaticTextWidget(this, 90, y, _w - 100, f, "", Graphics::kTextAlignLeft, ws);
	}

	_page = 1;
	_numPages = ScummHelp::numPages(scumm->_gameId);

	const int buttonY = 17 * f + 7;
	_prevButton = addButton(this, 10, buttonY, "Previous", kPrevCmd, 'P', ws);
	// Page 1 has none before it. Next can stay enabled, as numPages gives at least 2.
	_prevButton->_flags &= ~GUI::kWidgetEnabled;
	_nextButton = addButton(this, buttonWidth + 18, buttonY, "Next", kNextCmd, 'N', ws);
	addButton(this, _w - buttonWidth - 8, buttonY, "Close", GUI::kCloseCmd, 'C', ws);

	// This writes into the title and row widgets, so they must all exist by now.
	displayKeyBindings();
}

// Puts the texts of _page into the widgets but does not redraw; handleCommand calls draw
// afterwards.
void HelpDialog::displayKeyBindings() {
	Common::String title;
	Common::String *key = nullptr;
	Common::String *dsc = nullptr;
	ScummHelp::updateStrings(_vm->_gameId, _vm->_version, _page, title, key, dsc);
	_title->setLabel(title);
	// The arrays hold kRowsPerPage texts, so kRows must not be larger than that.
	for (int i = 0; i < kRows; i++) {
		_key[i]->setLabel(key[i]);
		_dsc[i]->setLabel(dsc[i]);
	}
	delete[] key;
	delete[] dsc;
}

// Steps through the pages and keeps the two buttons in line with _page, which stays within 1 to
// _numPages. Other commands go to the base class.
void HelpDialog::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
	case kNextCmd:
		// A page past the last is never shown, whatever sends the command.
		if (_page >= _numPages)
			break;
		_page++;
		// With three pages, going from 2 to 3 turns Next off here.
		if (_page >= _numPages)
			_nextButton->_flags &= ~GUI::kWidgetEnabled;
		if (_page > 1)
			_prevButton->_flags |= GUI::kWidgetEnabled;
		// New labels and button flags are set first, so that one draw shows them together.
		displayKeyBindings();
		draw();
		break;
	case kPrevCmd:
		if (_page <= 1)
			break;
		_page--;
		// After a step back there is a later page again, so Next is enabled without a test.
		_nextButton->_flags |= GUI::kWidgetEnabled;
		if (_page < 2)
			_prevButton->_flags &= ~GUI::kWidgetEnabled;
		displayKeyBindings();
		draw();
		break;
	default:
		ScummDialog::handleCommand(sender, cmd, data);
		break;
	}
}

} // End of namespace Scumm
