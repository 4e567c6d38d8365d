// The in-game dialogs: message, pause and question boxes, the value bar, the main menu and
// the options dialog.
#include "scumm/dialogs.h"

#include "common/config-manager.h"
#include "common/system.h"
#include "gui/about.h"
#include "gui/newgui.h"
#include "gui/widget.h"
#include "scumm/scumm.h"

#include <cassert>
#include <cstdio>
#include <cstring>

// An engine variable of _vm; fatal when the game does not map it.
#define VM_VAR(x) (*_vm->varAddress(_vm->x, "_vm->" #x, __FILE__, __LINE__))

namespace Scumm {

namespace {

// Where the game keeps the text of a message id: the variable naming the string resource
// (versions 6 to 8) or the resource itself (version 5); -1 for none.
struct MessageSource {
	int id;
	int varV7;
	int varV6;
	int stringV5;
	const char *builtIn;
};

// For id 10, version 7 and later read variable 85, version 6 reads variable 93, and version 5
// takes string 4 directly. Id 11 has no version 5 string, so the -1 there leads to its built-in
// text, as it does for both ids in versions below 5.
const MessageSource kMessageSources[] = {
	{10, 85, 93, 4, "Game paused"},
	{11, 96, 210, -1, ""},
};

// The bytes of string resource n from text up to its end or terminator.
Common::String boundedString(ScummEngine *vm, int n, const byte *text) {
	Common::String out;
	if (!text)
		return out;
	// The text may begin anywhere inside the resource, so the length left is counted from the
	// resource's base, not from text. A pointer outside the resource gives an empty string, which
	// the caller answers with the built-in text.
	const byte *base = vm->getResourceAddress(rtString, n);
	const uint32 size = vm->getResourceSize(rtString, n);
	if (!base || text < base || text >= base + size)
		return out;
	// The size limit matters for a resource without a terminator: the loop then ends at its last
	// byte instead of running on.
	for (const byte *p = text; p < base + size && *p; p++)
		out += (char)*p;
	return out;
}

} // End of anonymous namespace

bool bigDialogLayout() {
	// Both sides must be large enough: an overlay of 640 x 200 still gets the normal layout. The
	// dialogs ask when they are constructed and keep the positions worked out then.
	OSystem *sys = OSystem::instance();
	return sys->getOverlayWidth() >= 400 && sys->getOverlayHeight() >= 300;
}

int dialogWidgetSize() {
	return bigDialogLayout() ? GUI::kBigWidgetSize : GUI::kNormalWidgetSize;
}

// ---- the base ----

ScummDialog::ScummDialog(ScummEngine *scumm, int x, int y, int w, int h)
	: GUI::Dialog((int16)x, (int16)y, (uint16)w, (uint16)h), _vm(scumm) {
}

// Works in four steps: find the table entry, turn it into a string number for the game's version,
// fetch and translate that string, then strip its markup. An id missing from the table gives an
// empty string, just like id 0.
Common::String ScummDialog::queryResString(int id) {
	if (id == 0)
		return Common::String();

	const MessageSource *source = nullptr;
	for (const MessageSource &m : kMessageSources) {
		if (m.id == id)
			source = &m;
	}
	if (!source)
		return Common::String();

	// -1 means "no string" and stays in place when no branch below finds one, which leads to the
	// built-in text.
	int stringNo = -1;
	if (_vm->_version >= 6) {
		const int var = _vm->_version >= 7 ? source->varV7 : source->varV6;
		// A game with fewer variables has no such text.
		if (var < _vm->_numVariables)
			stringNo = _vm->readVar((uint)var);
	} else if (_vm->_version == 5) {
		stringNo = source->stringV5;
	}

	Common::String text;
	// The number may come from a game variable and so can hold anything. It is checked against the
	// count of string resources before it is used as an index.
	if (stringNo >= 0 && stringNo < _vm->res.num[rtString])
		text = boundedString(_vm, stringNo, _vm->getStringAddress(stringNo));

	// A leading '/' marks text that has to go through the engine's translation first. The result
	// is limited to the 512 bytes of the buffer.
	if (!text.isEmpty() && text[0] == '/') {
		byte translated[512];
		_vm->translateText((const byte *)text.c_str(), translated, sizeof(translated));
		text = (const char *)translated;
	}

	// Tested after the translation, so that an empty translation also falls back. The built-in
	// text returns here without passing the markup loop. A game text made only of "@" does pass it
	// and comes out empty.
	if (text.isEmpty())
		return source->builtIn;

	// The game's markup: "@" fillers and 0xFF escapes of three bytes each.
	Common::String out;
	for (int i = 0; i < text.size(); i++) {
		const byte c = (byte)text[i];
		if (c == '@')
			continue;
		if (c == 0xFF) {
			// Together with the loop's own i++ this passes the 0xFF and the three bytes after it:
			// with the 0xFF at 5, the next byte looked at is 9. An escape cut off by the end of
			// the text just ends the loop.
			i += 3;
			continue;
		}
		out += (char)c;
	}
	return out;
}

// ---- message, pause and question boxes ----

InfoDialog::InfoDialog(ScummEngine *scumm, int res) : ScummDialog(scumm, 0, 80, 0, 16) {
	setInfoText(queryResString(res));
}

InfoDialog::InfoDialog(ScummEngine *scumm, const Common::String &message) : ScummDialog(scumm, 0, 80, 0, 16) {
	setInfoText(message);
}

// Adds a new text widget on each call, so it is meant to run once per dialog, from the
// constructor. It also replaces the placeholder position and size given to the base class.
void InfoDialog::setInfoText(const Common::String &message) {
	GUI::NewGui &gui = g_gui;
	OSystem *sys = OSystem::instance();
	// The 16 extra pixels leave room at both sides. A text 100 pixels wide gives a box of 116,
	// which starts at x = 102 on an overlay 320 wide.
	const int width = gui.getStringWidth(message) + 16;
	const int height = gui.getFontHeight() + 8;
	_w = (uint16)width;
	_h = (uint16)height;
	_x = (int16)((sys->getOverlayWidth() - width) / 2);
	_y = (int16)((sys->getOverlayHeight() - height) / 2);
	new GUI::StaticTextWidget(this, 4, 4, width - 8, height, message, Graphics::kTextAlignCenter, dialogWidgetSize());
}

void InfoDialog::handleMouseDown(int x, int y, int button, int clickCount) {
	(void)x;
	(void)y;
	(void)button;
	(void)clickCount;
	setResult(0);
	close();
}

void InfoDialog::handleKeyDown(uint16 ascii, int keycode, int modifiers) {
	(void)keycode;
	(void)modifiers;
	setResult(ascii);
	close();
}

PauseDialog::PauseDialog(ScummEngine *scumm, int res) : InfoDialog(scumm, res) {
}

// Other keys go to the ScummDialog handler, past InfoDialog's own, which would close the box at
// any key.
void PauseDialog::handleKeyDown(uint16 ascii, int keycode, int modifiers) {
	if (ascii == ' ')
		close();
	else
		ScummDialog::handleKeyDown(ascii, keycode, modifiers);
}

ConfirmDialog::ConfirmDialog(ScummEngine *scumm, const Common::String &message) : InfoDialog(scumm, message) {
}

void ConfirmDialog::handleKeyDown(uint16 ascii, int keycode, int modifiers) {
	if (ascii == 'y' || ascii == 'Y') {
		setResult(1);
		close();
	} else if (ascii == 'n' || ascii == 'N') {
		setResult(0);
		close();
	} else {
		// InfoDialog's handler is skipped on purpose: it would close the question at any key and
		// return that key's character as the answer.
		ScummDialog::handleKeyDown(ascii, keycode, modifiers);
	}
}

// ---- the value bar ----

ValueDisplayDialog::ValueDisplayDialog(const Common::String &label, int minVal, int maxVal, int val, uint16 incKey,
                                       uint16 decKey)
	: GUI::Dialog(0, 80, 0, 16), _label(label), _min(minVal), _max(maxVal), _incKey(incKey), _decKey(decKey),
	  _barWidth(bigDialogLayout() ? 75 : 50), _value(val), _closeTime(0) {
	// Every later step keeps the value inside the range, so the starting value must lie in it too.
	// drawDialog relies on this to keep the filled part within the bar.
	assert(_min <= _value && _value <= _max);
	GUI::NewGui &gui = g_gui;
	OSystem *sys = OSystem::instance();
	const int width = gui.getStringWidth(label) + _barWidth + 16;
	const int height = gui.getFontHeight() + 8;
	_w = (uint16)width;
	_h = (uint16)height;
	_x = (int16)((sys->getOverlayWidth() - width) / 2);
	_y = (int16)((sys->getOverlayHeight() - height) / 2);
}

void ValueDisplayDialog::open() {
	GUI::Dialog::open();
	// The timeout, a click and a foreign key close the dialog without setting a result, so the
	// result must already be the current value. It is set here and again after each step.
	setResult(_value);
	_closeTime = GUI::getMillis() + kDisplayDelay;
}

void ValueDisplayDialog::handleIdleTick() {
	if (GUI::getMillis() > _closeTime)
		close();
}

void ValueDisplayDialog::handleMouseDown(int x, int y, int button, int clickCount) {
	(void)x;
	(void)y;
	(void)button;
	(void)clickCount;
	close();
}

void ValueDisplayDialog::handleKeyDown(uint16 ascii, int keycode, int modifiers) {
	(void)keycode;
	(void)modifiers;
	// At the end of the range the key changes nothing, yet it still counts as use and restarts the
	// display time.
	if (ascii == _incKey || ascii == _decKey) {
		if (ascii == _incKey && _value < _max)
			_value++;
		else if (ascii == _decKey && _value > _min)
			_value--;
		setResult(_value);
		_closeTime = GUI::getMillis() + kDisplayDelay;
		draw();
	} else {
		close();
	}
}

void ValueDisplayDialog::drawDialog() {
	GUI::NewGui &gui = g_gui;
	// The width is the text plus the bar plus 16. With a text of 60 and a bar of 50 it is 126,
	// labelWidth is 68, and the bar runs from 72 to 122, four pixels short of the right edge.
	const int labelWidth = _w - _barWidth - 8;
	gui.blendRect(_x, _y, _w, _h, gui._bgcolor, 3);
	gui.box(_x, _y, _w, _h, gui._color, gui._shadowcolor);
	gui.drawString(_label, _x + 4, _y + 4, labelWidth, gui._textcolor, Graphics::kTextAlignLeft, 0, true);
	// A bar without a range is full.
	const int filled = _max > _min ? _barWidth * (_value - _min) / (_max - _min) : _barWidth;
	// Multiplying before dividing keeps the precision: value 3 in 0 to 9 fills 50 * 3 / 9 = 16 of
	// 50 pixels. The frame is drawn afterwards so that it stays visible over the filled part.
	gui.fillRect(_x + labelWidth + 4, _y + 4, filled, _h - 8, gui._textcolorhi);
	gui.frameRect(_x + labelWidth + 4, _y + 4, _barWidth, _h - 8, gui._textcolor);
	gui.addDirtyRect(_x, _y, _w, _h);
}

// ---- the main menu ----

MainMenuDialog::MainMenuDialog(ScummEngine *scumm) : ScummDialog(scumm, 0, 0, 0, 0) {
	const bool big = bigDialogLayout();
	const int ws = dialogWidgetSize();
	const int buttonWidth = big ? 160 : 90;
	const int buttonHeight = big ? 28 : 16;
	const int x = big ? 12 : 8;
	const int groupGap = big ? 7 : 5;
	const int gap = big ? 3 : 2;

	struct Entry {
		const char *label;
		uint32 cmd;
		char hotkey;
		// True for the last button of a group, which gets a wider gap after it.
		bool groupEnd;
	};
	static const Entry kEntries[] = {
	    {"Resume", kPlayCmd, 'P', true}, {"Load", kLoadCmd, 'L', false},   {"Save", kSaveCmd, 'S', true},
	    {"Options", kOptionsCmd, 'O', false}, {"Help", kHelpCmd, 'H', false}, {"About", kAboutCmd, 'A', true},
	    {"Quit", kQuitCmd, 'Q', false},
	};

	// y collects the height as the buttons are added. In the normal layout it starts at 7, gains
	// 18 for each of seven buttons and 5 after each of three groups, and ends at 148, so the menu
	// is 153 high.
	int y = groupGap + gap;
	for (const Entry &e : kEntries) {
		new GUI::ButtonWidget(this, x, y, buttonWidth, buttonHeight, e.label, e.cmd, (uint8)e.hotkey, ws);
		y += buttonHeight + gap;
		if (e.groupEnd)
			y += groupGap;
	}

	OSystem *sys = OSystem::instance();
	_w = (uint16)(buttonWidth + 2 * x);
	_h = (uint16)(y + groupGap);
	_x = (int16)((sys->getOverlayWidth() - _w) / 2);
	_y = (int16)((sys->getOverlayHeight() - _h) / 2);

	_aboutDialog = new GUI::AboutDialog();
	_optionsDialog = new ConfigDialog(scumm);
	_helpDialog = new HelpDialog(scumm);
	// The chooser with thumbnails gives 200 pixels of its width to the preview side, which would
	// leave too little for the list on an overlay this narrow.
	if (sys->getOverlayWidth() <= 320) {
		_saveDialog = new SaveLoadChooser("Save game:", "Save", true);
		_loadDialog = new SaveLoadChooser("Load game:", "Load", false);
	} else {
		_saveDialog = new SaveLoadChooserEx("Save game:", "Save", true, scumm);
		_loadDialog = new SaveLoadChooserEx("Load game:", "Load", false, scumm);
	}
}

MainMenuDialog::~MainMenuDialog() {
	delete _aboutDialog;
	delete _optionsDialog;
	delete _helpDialog;
	delete _saveDialog;
	delete _loadDialog;
}

// Options, help and about run on top of the menu, which stays open when they end. Resume and quit
// close it, and so do a save or a load once a row has been chosen.
void MainMenuDialog::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
	case kPlayCmd:
		close();
		break;
	case kQuitCmd:
		// Only sets a flag; the engine has to act on it after the menu has closed.
		_vm->_quitRequested = true;
		close();
		break;
	case kOptionsCmd:
		_optionsDialog->runModal();
		break;
	case kHelpCmd:
		_helpDialog->runModal();
		break;
	case kAboutCmd:
		_aboutDialog->runModal();
		break;
	case kSaveCmd:
		save();
		break;
	case kLoadCmd:
		load();
		break;
	default:
		ScummDialog::handleCommand(sender, cmd, data);
		break;
	}
}

void MainMenuDialog::save() {
	// The list is built anew each time, since the chooser lives as long as the menu and the slots
	// may have changed.
	_saveDialog->setList(generateSavegameList(_vm, true));
	// Rows begin at slot 1 here, so row 2 is slot 3; left without a description, it is stored as
	// "Save 3". A negative row means the chooser was cancelled, and the menu stays open.
	const int row = _saveDialog->runModal();
	if (row < 0)
		return;
	Common::String description = _saveDialog->getResultString();
	if (description.isEmpty()) {
		char buf[32];
		snprintf(buf, sizeof(buf), "Save %d", row + 1);
		description = buf;
	}
	_vm->requestSave(row + 1, description.c_str(), false);
	close();
}

void MainMenuDialog::load() {
	_loadDialog->setList(generateSavegameList(_vm, false));
	const int row = _loadDialog->runModal();
	if (row < 0)
		return;
	// The load list begins with slot 0, so the row is the slot number and nothing is added, unlike
	// in save().
	_vm->requestLoad(row);
	close();
}

// ---- the options dialog ----

ConfigDialog::ConfigDialog(ScummEngine *scumm)
	: GUI::OptionsDialog("", 40, 30, 240, 124), _vm(scumm), _subtitlesCheckbox(nullptr), _speechCheckbox(nullptr) {
	OSystem *sys = OSystem::instance();
	const bool big = bigDialogLayout();
	const int ws = dialogWidgetSize();
	const int buttonWidth = big ? 108 : 72;
	const int buttonHeight = big ? 24 : 16;
	// This width is in force only while the volume controls and the boxes are made. The final one,
	// set below, has to be known before the buttons, which are placed from the right edge.
	_w = (uint16)(sys->getOverlayWidth() - 80);

	int y = addVolumeControls(this, 8, ws);
	_subtitlesCheckbox = addCheckbox(this, 15, y + 4, "Show subtitles", 0, 'S', ws);
	_speechCheckbox = addCheckbox(this, 15, y + 4 + _subtitlesCheckbox->_h, "Enable speech", 0, 'E', ws);

	_w = (uint16)(3 * buttonWidth + 20);
	y += _subtitlesCheckbox->_h + _speechCheckbox->_h + 8;

	// In the normal layout the dialog is 236 wide: OK starts at 156 and Cancel at 80, with 4
	// pixels between them.
	addButton(this, _w - buttonWidth - 8, y, "OK", GUI::kOptionsOkCmd, 'O', ws);
	addButton(this, _w - 2 * buttonWidth - 12, y, "Cancel", GUI::kCloseCmd, 'C', ws);

	_h = (uint16)(y + buttonHeight + 8);
	_x = (int16)((sys->getOverlayWidth() - _w) / 2);
	_y = (int16)((sys->getOverlayHeight() - _h) / 2);
}

void ConfigDialog::open() {
	GUI::OptionsDialog::open();
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	_subtitlesCheckbox->setState(cm.getBool("subtitles", _domain));
	// The box says "enable" while the setting says "mute", so the state is turned round here and
	// turned back in close().
	_speechCheckbox->setState(!cm.getBool("speech_mute", _domain));
}

void ConfigDialog::close() {
	// OK and Escape (result -1 through the dialog base) store the boxes; Cancel does not.
	if (getResult() != 0) {
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.setBool("subtitles", _subtitlesCheckbox->getState(), _domain);
		cm.setBool("speech_mute", !_speechCheckbox->getState(), _domain);

		// Muted speech gives mode 2 whatever the subtitles box says. Otherwise the mode is 1 with
		// subtitles and 0 without. The boxes must be stored first, because the mode is worked out
		// from the settings.
		if (cm.getBool("speech_mute"))
			_vm->_speechTextMode = 2;
		else
			_vm->_speechTextMode = cm.getBool("subtitles") ? 1 : 0;
		if (_vm->_version >= 7)
			VM_VAR(VAR_VOICE_MODE) = _vm->_speechTextMode;
	}
	GUI::OptionsDialog::close();
	// Runs after Cancel as well, and only once the base class has finished closing.
	_vm->applyVolumeSettings();
}

void ConfigDialog::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	GUI::OptionsDialog::handleCommand(sender, cmd, data);
}

} // End of namespace Scumm

#undef VM_VAR
