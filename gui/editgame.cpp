// The edit-game dialog and its id field.
#include "gui/editgame.h"

#include "common/build-variant.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/util.h"
#include "gui/PopUpWidget.h"
#include "gui/TabWidget.h"
#include "gui/browser.h"
#include "gui/message.h"
#include "gui/newgui.h"
#include "gui/widget.h"

#include <cctype>

namespace GUI {

using Common::ConfigManager;

namespace {

// Edits one game's config domain in a tabbed dialog. The constructor builds the pages and fills
// the text fields from the domain, and open() then sets the override boxes, the menus and the
// Korean mode box. Until OK, choices live in the widgets; close() writes them when the result is
// positive. An id change is handled earlier, in handleCommand(), which renames the domain and
// updates _domain so that the later writes reach the new name.
const char *const kDefault = "Default";

// The override box of a group is on when the game domain itself holds any of these.
const char *const kGraphicsKeys[] = {"gfx_mode", "render_mode", "fullscreen", "aspect_ratio", nullptr};
const char *const kAudioKeys[] = {"music_driver", "subtitles", nullptr};
const char *const kMIDIKeys[] = {"multi_midi", "native_mt32", "enable_gs", nullptr};
const char *const kVolumeKeys[] = {"music_volume", "sfx_volume", "speech_volume", nullptr};
// Used by open() in place of kVolumeKeys when isOlderBuild() is true; there a stored master_volume
// alone is enough to switch the volume override on.
const char *const kOlderVolumeKeys[] = {"master_volume", "music_volume", "sfx_volume", "speech_volume", nullptr};

// Walks the keys until the terminating null pointer, so a new key has to go before the nullptr in
// its table. One key found is enough.
bool domainHoldsAny(const Common::String &domain, const char *const *keys) {
	ConfigManager &cm = ConfigManager::instance();
	for (; *keys; ++keys) {
		if (cm.hasKey(*keys, domain))
			return true;
	}
	return false;
}

} // End of anonymous namespace

// ---- DomainEditTextWidget ----

DomainEditTextWidget::~DomainEditTextWidget() {
}

// Replaces the printable-character test of the base class; handleKeyDown() calls it and moves the
// caret on only when it returns true. The test against 0x80 comes before isalnum(), whose answer
// for higher bytes depends on the locale: 0xE9 is refused even where it counts as a letter.
bool DomainEditTextWidget::tryInsertChar(char c, int pos) {
	const byte b = (byte)c;
	if ((b < 0x80 && isalnum(b)) || c == '-' || c == '_') {
		_editString.insertChar(c, pos);
		return true;
	}
	return false;
}

// ---- EditGameDialog ----

EditGameDialog::EditGameDialog(const Common::String &domain, GameSettings game)
	: OptionsDialog(domain, 10, 40, 320 - 2 * 10, 140), _nameField(nullptr), _idField(nullptr),
	  _gamePathLabel(nullptr), _extraPathLabel(nullptr), _savePathLabel(nullptr), _koreanModeCheckbox(nullptr),
	  _languageMenu(nullptr), _platformMenu(nullptr), _graphicsOverride(nullptr), _audioOverride(nullptr),
	  _midiOverride(nullptr), _volumeOverride(nullptr) {
	ConfigManager &cm = ConfigManager::instance();
	NewGui &gui = g_gui;
	OSystem *sys = OSystem::instance();
	const int screenW = sys->getOverlayWidth();
	const int screenH = sys->getOverlayHeight();
	// Both dimensions must be large enough: a 640x200 overlay still gets the normal widgets.
	const bool big = screenW >= 400 && screenH >= 300;
	const int ws = big ? kBigWidgetSize : kNormalWidgetSize;
	const int buttonHeight = big ? 24 : 16;
	const int buttonWidth = big ? 108 : 72;
	const int labelWidth = big ? 90 : 60;

	// The size given to the base constructor is replaced here, before any widget is laid out from
	// it. A 320x200 overlay gives 300x140, and 640x480 gives 620x400. The position stays at 10,
	// 40.
	_w = (uint16)(screenW - 2 * 10);
	_h = (uint16)(big ? screenH - 80 : screenH - 60);

	const int lineHeight = gui.getFontHeight() + 2;
	const int w = _w;

	const Common::String path(cm.get("path", _domain));
	const Common::String extraPath(cm.get("extrapath", _domain));
	const Common::String savePath(cm.get("savepath", _domain));
	Common::String description(cm.get("description", _domain));
	// The stored description wins. The engine's text is a fallback, and it may be null when the
	// row passed in is empty.
	if (description.isEmpty() && game.description)
		description = game.description;

	// The height leaves room for the button row. At 320x200 the tabs span y 5 to 111 and the
	// buttons start at 140 - 16 - 8 = 116.
	TabWidget *tab = new TabWidget(this, 0, 5, w, _h - buttonHeight - 18, ws);

	// Game.
	tab->addTab("Game");
	int yoffset = 5;

	new StaticTextWidget(tab, 5, yoffset + 2, labelWidth, lineHeight, "ID: ", Graphics::kTextAlignRight, ws);
	_idField = new DomainEditTextWidget(tab, labelWidth + 5, yoffset, w - labelWidth - 15, lineHeight, _domain, ws);
	yoffset += _idField->_h + 3;

	new StaticTextWidget(tab, 5, yoffset + 2, labelWidth, lineHeight, "Name: ", Graphics::kTextAlignRight, ws);
	_nameField = new EditTextWidget(tab, labelWidth + 5, yoffset, w - labelWidth - 15, lineHeight, description, ws);
	yoffset += _nameField->_h + 3;

	_languageMenu = addPopUp(tab, 5, yoffset, w - 15, "Language: ", labelWidth, ws);
	yoffset += _languageMenu->_h + 4;
	// Two entries with tag -1 come before the real languages, so g_languages[0] is entry 2. open()
	// adds this 2 when it selects an entry, and close() reads the negative tag as no explicit
	// choice. Changing the number of leading entries means changing open() too.
	_languageMenu->appendEntry("<default>", (uint32)-1);
	_languageMenu->appendEntry("", (uint32)-1);
	for (const Common::LanguageDescription *l = Common::g_languages; l->code; ++l)
		_languageMenu->appendEntry(l->description, (uint32)l->id);

	_platformMenu = addPopUp(tab, 5, yoffset, w - 15, "Platform: ", labelWidth, ws);
	yoffset += _platformMenu->_h + 4;
	// Same layout as the language menu: two leading entries with tag -1, then the table, with the
	// same offset of 2 in open().
	_platformMenu->appendEntry("<default>", (uint32)-1);
	_platformMenu->appendEntry("", (uint32)-1);
	for (const Common::PlatformDescription *p = Common::g_platforms; p->code; ++p)
		_platformMenu->appendEntry(p->description, (uint32)p->id);

	_koreanModeCheckbox = addCheckbox(tab, 5, yoffset, "Use V1 Korean Mode", kCmdKoreanMode, 0, ws);

	// Paths.
	tab->addTab("Paths");
	yoffset = 5;

	new ButtonWidget(tab, 5, yoffset, buttonWidth + 5, buttonHeight, "Game Path: ", kCmdGameBrowser, 0, ws);
	_gamePathLabel = new StaticTextWidget(tab, buttonWidth + 25, yoffset + 3, w - buttonWidth - 35, lineHeight, path,
	                                      Graphics::kTextAlignLeft, ws);
	yoffset += buttonHeight + 4;

	new ButtonWidget(tab, 5, yoffset, buttonWidth + 5, buttonHeight, "Extra Path:", kCmdExtraBrowser, 0, ws);
	_extraPathLabel = new StaticTextWidget(tab, buttonWidth + 25, yoffset + 3, w - buttonWidth - 35, lineHeight,
	                                       extraPath, Graphics::kTextAlignLeft, ws);
	// A value that the domain does not hold itself is replaced by the placeholder. close()
	// recognises that text and does not write it back as the domain's own path.
	if (extraPath.isEmpty() || !cm.hasKey("extrapath", _domain))
		_extraPathLabel->setLabel(kNoPathLabel);
	yoffset += buttonHeight + 4;

	new ButtonWidget(tab, 5, yoffset, buttonWidth + 5, buttonHeight, "Save Path: ", kCmdSaveBrowser, 0, ws);
	_savePathLabel = new StaticTextWidget(tab, buttonWidth + 25, yoffset + 3, w - buttonWidth - 35, lineHeight,
	                                      savePath, Graphics::kTextAlignLeft, ws);
	// The save path follows the same rule with its own placeholder, kDefault, which close()
	// compares against as well.
	if (savePath.isEmpty() || !cm.hasKey("savepath", _domain))
		_savePathLabel->setLabel(kDefault);

	// The four override pages.
	tab->addTab("Gfx");
	_graphicsOverride = addCheckbox(tab, 5, 5, "Override global graphic settings", kCmdGlobalGraphicsOverride, 0, ws);
	addGraphicControls(tab, 5 + _graphicsOverride->_h, ws);

	tab->addTab("Audio");
	_audioOverride = addCheckbox(tab, 5, 5, "Override global audio settings", kCmdGlobalAudioOverride, 0, ws);
	addAudioControls(tab, 5 + _audioOverride->_h, ws);

	tab->addTab("MIDI");
	_midiOverride = addCheckbox(tab, 5, 5, "Override global MIDI settings", kCmdGlobalMIDIOverride, 0, ws);
	addMIDIControls(tab, 5 + _midiOverride->_h, ws);

	tab->addTab("Volume");
	_volumeOverride = addCheckbox(tab, 5, 5, "Override global volume settings", kCmdGlobalVolumeOverride, 0, ws);
	addVolumeControls(tab, 5 + _volumeOverride->_h, ws);

	tab->setActiveTab(0);

	// Cancel sends the plain close command, which leaves the result at 0, so close() stores
	// nothing. With w 300 and 72-pixel buttons, Cancel starts at 136 and OK at 218, 10 pixels
	// apart.
	addButton(this, w - 2 * buttonWidth - 20, _h - buttonHeight - 8, "Cancel", kCloseCmd, 0, ws);
	addButton(this, w - buttonWidth - 10, _h - buttonHeight - 8, "OK", kOptionsOkCmd, 0, ws);
}

void EditGameDialog::open() {
	// The base goes first, since Dialog::open() resets the result to 0, which close() later tests,
	// and makes the dialog visible.
	OptionsDialog::open();

	ConfigManager &cm = ConfigManager::instance();

	// Each box sends its command, which enables or disables its group.
	_graphicsOverride->setState(domainHoldsAny(_domain, kGraphicsKeys));
	_audioOverride->setState(domainHoldsAny(_domain, kAudioKeys));
	_midiOverride->setState(domainHoldsAny(_domain, kMIDIKeys));
	_volumeOverride->setState(domainHoldsAny(_domain, Common::isOlderBuild() ? kOlderVolumeKeys : kVolumeKeys));

	const Common::Language lang = Common::parseLanguage(cm.get("language", _domain));
	// Entry 0, "<default>", stays selected when no table row matches the parsed language.
	int item = 0;
	for (int i = 0; Common::g_languages[i].code; i++) {
		if (Common::g_languages[i].id == lang) {
			// Skips the two leading menu entries: a match at table index 3 selects entry 5.
			item = i + 2;
			break;
		}
	}
	_languageMenu->setSelected(item);

	const Common::Platform platform = Common::parsePlatform(cm.get("platform", _domain));
	item = 0;
	for (int i = 0; Common::g_platforms[i].code; i++) {
		if (Common::g_platforms[i].id == platform) {
			item = i + 2;
			break;
		}
	}
	_platformMenu->setSelected(item);

	// Without the key in the domain the box keeps the state it was created with.
	if (cm.hasKey("v1_korean_mode", _domain))
		_koreanModeCheckbox->setState(cm.getBool("v1_korean_mode", _domain));
}

void EditGameDialog::close() {
	// Cancel and Escape arrive here with 0 and -1, and so skip every write below.
	if (getResult() > 0) {
		ConfigManager &cm = ConfigManager::instance();

		cm.set("description", _nameField->getEditString(), _domain);

		// The tag (uint32)-1 becomes -1 as an int. A negative value removes the key, so the domain
		// no longer fixes a language; other tags are language ids and are stored as their code.
		const int lang = (int)_languageMenu->getSelectedTag();
		if (lang < 0)
			removeKeyIfPresent("language", _domain);
		else
			cm.set("language", Common::getLanguageCode((Common::Language)lang), _domain);

		const Common::String &gamePath = _gamePathLabel->labelText();
		// An empty label leaves the stored path as it is instead of overwriting it with nothing.
		if (!gamePath.isEmpty())
			cm.set("path", gamePath, _domain);

		const Common::String &extraPath = _extraPathLabel->labelText();
		// The placeholder is display text, not a folder. Storing it would turn it into a real path
		// on the next start.
		if (!extraPath.isEmpty() && extraPath != kNoPathLabel)
			cm.set("extrapath", extraPath, _domain);

		const Common::String &savePath = _savePathLabel->labelText();
		if (!savePath.isEmpty() && savePath != kDefault)
			cm.set("savepath", savePath, _domain);

		const int platform = (int)_platformMenu->getSelectedTag();
		if (platform < 0)
			removeKeyIfPresent("platform", _domain);
		else
			cm.set("platform", Common::getPlatformCode((Common::Platform)platform), _domain);

		// One box feeds both keys. They are written on every OK, even when the box was not
		// touched, so an unticked box is stored as false and open() finds the key next time.
		cm.setBool("v1_korean_mode", _koreanModeCheckbox->getState(), _domain);
		cm.setBool("v1_korean_only", _koreanModeCheckbox->getState(), _domain);
	}
	OptionsDialog::close();
}

// Puts the chosen path into the label and leaves the config alone. For the three folder labels
// close() reads the text back after OK, so a later Cancel drops the choice. When the browser is
// cancelled the label keeps its old text.
void EditGameDialog::browseInto(const char *title, bool folders, StaticTextWidget *label) {
	BrowserDialog browser(title, folders);
	if (browser.runModal() > 0) {
		label->setLabel(browser.getResult().path());
		draw();
	}
	draw();
}

// The override boxes pass their state in data, nonzero for ticked, and the matching group of
// controls is enabled or disabled to suit. Commands not listed here go to the base class.
void EditGameDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	ConfigManager &cm = ConfigManager::instance();

	switch (cmd) {
	case kCmdGlobalGraphicsOverride:
		setGraphicSettingsState(data != 0);
		draw();
		break;
	case kCmdGlobalAudioOverride:
		setAudioSettingsState(data != 0);
		draw();
		break;
	case kCmdGlobalMIDIOverride:
		setMIDISettingsState(data != 0);
		draw();
		break;
	case kCmdGlobalVolumeOverride:
		setVolumeSettingsState(data != 0);
		draw();
		break;
	case kCmdGameBrowser:
		browseInto("Select directory with game data", true, _gamePathLabel);
		break;
	case kCmdExtraBrowser:
		browseInto("Select additional game directory", true, _extraPathLabel);
		break;
	case kCmdSaveBrowser:
		browseInto("Select directory for saved games", true, _savePathLabel);
		break;
	case kChooseSoundFontCmd:
		browseInto("Select SoundFont", false, _soundFont);
		break;
	case kOptionsOkCmd: {
		const Common::String newDomain(_idField->getEditString());
		// An unchanged id must skip the checks, because the domain being edited exists and would
		// count as taken.
		if (newDomain != _domain) {
			if (newDomain.isEmpty() || !ConfigManager::isValidDomainName(newDomain) || cm.hasGameDomain(newDomain)) {
				MessageDialog alert("This game ID is already taken. Please choose another one.", "OK", nullptr);
				alert.runModal();
				// Returns before the base class sees the command, so the dialog stays open with
				// all its fields intact for another try.
				return;
			}
			// A domain named after its game knows the game by its name alone: under its
			// new name it must keep the game id.
			if (!cm.hasKey("gameid", _domain))
				cm.set("gameid", _domain, _domain);
			// The game id was set under the old name so that it moves along: renaming "foo" to
			// "bar" leaves "bar" with gameid "foo".
			cm.renameGameDomain(_domain, newDomain);
			// Must follow the rename before OK is passed on: close() writes to _domain, and the
			// launcher asks getDomain() which entry to select.
			_domain = newDomain;
		}
		OptionsDialog::handleCommand(sender, cmd, data);
		break;
	}
	default:
		OptionsDialog::handleCommand(sender, cmd, data);
		break;
	}
}

} // End of namespace GUI
