// The launcher: the game list, adding, editing and removing games, and starting one.
#include "gui/launcher.h"

#include "base/gameDetector.h"
#include "base/plugins.h"
#include "base/startup.h"
#include "common/version.h"
#include "common/config-manager.h"
#include "common/fs.h"
#include "common/system.h"
#include "common/util.h"
#include "gui/ListWidget.h"
#include "gui/about.h"
#include "gui/browser.h"
#include "gui/chooser.h"
#include "gui/editgame.h"
#include "gui/message.h"
#include "gui/newgui.h"
#include "gui/options.h"
#include "gui/widget.h"

#include <strings.h>

namespace GUI {

using Common::ConfigManager;

// Shows the configured games in a sorted list and runs the actions on them. rebuildGameList()
// fills the list widget and _targetNames in step, so a row number is also the index of its domain
// name, and the other methods rely on that. Commands arrive in handleCommand(), which passes the
// selected row on to the edit and remove methods. Starting a game hands its name to the detector
// and closes the dialog, while quitting closes it with result -1. The selection is saved by
// close() and restored here.
LauncherDialog::LauncherDialog(GameDetector &detector)
	: Dialog(0, 0, 320, 200), _gameList(nullptr), _startGameButton(nullptr), _editGameButton(nullptr),
	  _removeGameButton(nullptr), _gameDetector(detector), _folderBrowser(nullptr) {
	NewGui &gui = g_gui;
	OSystem *sys = OSystem::instance();
	const int w = (int16)sys->getOverlayWidth();
	const int h = (int16)sys->getOverlayHeight();
	const bool big = w >= 400 && h >= 300;
	const int ws = big ? kBigWidgetSize : kNormalWidgetSize;
	const int buttonHeight = big ? 24 : 16;
	const int fontHeight = gui.getFontHeight();

	_w = (uint16)w;
	_h = (uint16)h;

	new StaticTextWidget(this, 10, 8, w - 20, fontHeight + 2, gFullVersionText, Graphics::kTextAlignCenter, ws);

	// Bottom row.
	const int y1 = h - buttonHeight - 8;
	const int width1 = (w - 44) / 4;
	int x = 10;
	new ButtonWidget(this, x, y1, width1, buttonHeight, "Quit", kQuitCmd, 'Q', ws);
	x += width1 + 8;
	new ButtonWidget(this, x, y1, width1, buttonHeight, "About", kAboutCmd, 'B', ws);
	x += width1 + 8;
	new ButtonWidget(this, x, y1, width1, buttonHeight, "Options", kOptionsCmd, 'O', ws);
	x += width1 + 8;
	_startGameButton = new ButtonWidget(this, x, y1, width1, buttonHeight, "Start", kStartCmd, 'S', ws);

	// Row above it.
	const int y2 = y1 - 2 * buttonHeight;
	const int width2 = (w - 40) / 3;
	x = 10;
	new ButtonWidget(this, x, y2, width2, buttonHeight, "Add Game...", kAddGameCmd, 'A', ws);
	x += width2 + 10;
	_editGameButton = new ButtonWidget(this, x, y2, width2, buttonHeight, "Edit Game...", kEditGameCmd, 'E', ws);
	x += width2 + 10;
	_removeGameButton = new ButtonWidget(this, x, y2, width2, buttonHeight, "Remove Game", kRemoveGameCmd, 'R', ws);

	_gameList = new ListWidget(this, 10, fontHeight + 18, w - 20, y2 - fontHeight - 22, ws);
	_gameList->setEditable(false);
	_gameList->setNumberingMode(kListNumberingOff);

	rebuildGameList();
	selectTargetEntry(ConfigManager::instance().get("lastselectedgame", ConfigManager::kApplicationDomain));
	refreshButtonStates();

	_folderBrowser = new BrowserDialog("Select directory with game data", true);
}

LauncherDialog::~LauncherDialog() {
	delete _folderBrowser;
}

// Looks up the row by domain name, since rows move when the list is sorted again. An empty or
// unknown name leaves the selection as it is.
void LauncherDialog::selectTargetEntry(const Common::String &target) {
	if (target.isEmpty())
		return;
	for (int i = 0; i < _targetNames.size(); i++) {
		if (_targetNames[i] == target) {
			_gameList->setSelected(i);
			return;
		}
	}
}

void LauncherDialog::open() {
	// Opening first puts the launcher on the GUI stack, so the message appears on top of it.
	Dialog::open();
	if (_gameDetector._startProblem.isEmpty())
		return;
	// The text is copied because the original is cleared before the message runs; clearing it
	// means that the next open() does not show the same problem again.
	const Common::String problem = _gameDetector._startProblem;
	_gameDetector._startProblem.clear();
	MessageDialog alert(problem, "OK", nullptr);
	alert.runModal();
}

// Runs for both starting and quitting, so either way the selected game is remembered. With no
// selection the old entry is removed, and the constructor then has nothing to restore.
void LauncherDialog::close() {
	ConfigManager &cm = ConfigManager::instance();
	const int item = _gameList->getSelected();
	if (item >= 0)
		cm.set("lastselectedgame", _targetNames[item], ConfigManager::kApplicationDomain);
	else if (cm.hasKey("lastselectedgame", ConfigManager::kApplicationDomain))
		cm.removeKey("lastselectedgame", ConfigManager::kApplicationDomain);
	cm.flushToDisk();
	Dialog::close();
}

// Builds both lists from scratch, so row numbers taken before the call may name another game
// afterwards. It also needs the list widget and the three buttons to exist, because it ends by
// refreshing the buttons.
void LauncherDialog::rebuildGameList() {
	ConfigManager &cm = ConfigManager::instance();
	Common::StringList descriptions;
	_targetNames.clear();

	const ConfigManager::DomainMap &domains = cm.getGameDomains();
	for (ConfigManager::DomainMap::const_iterator iter = domains.begin(); iter != domains.end(); ++iter) {
		const Common::String &name = iter->_key;
		Common::String gameid(iter->_value.get("gameid"));
		Common::String description(iter->_value.get("description"));

		// A domain without a gameid is named after its game, so the name itself is the id.
		if (gameid.isEmpty())
			gameid = name;
		if (description.isEmpty()) {
			const GameSettings game = GameDetector::findGame(gameid);
			if (game.description)
				description = game.description;
		}
		// A game without a description, either stored or known to the detector, gets no row. Its
		// domain stays in the config.
		if (gameid.isEmpty() || description.isEmpty())
			continue;

		// Sorted ignoring case; an equal description goes before the one already there.
		int pos = 0;
		// With "Alpha" and "Gamma" in the list, "beta" passes the first, stops at the second and
		// goes in at position 1.
		while (pos < descriptions.size() && strcasecmp(description.c_str(), descriptions[pos].c_str()) > 0)
			pos++;
		descriptions.insert_at(pos, description);
		// The same position keeps the name on the row of its description.
		_targetNames.insert_at(pos, name);
	}

	const int oldSel = _gameList->getSelected();
	_gameList->setList(descriptions);
	// The selection is kept by row, not by name. If the last of five rows was removed, old row 4
	// is out of range for the four left and is not set again.
	if (oldSel < descriptions.size())
		_gameList->setSelected(oldSel);

	refreshButtonStates();
}

// Start, Edit and Remove need a selected game. Only buttons whose state differs are changed and
// redrawn, so repeated calls cost little.
void LauncherDialog::refreshButtonStates() {
	const bool enable = _gameList->getSelected() >= 0;
	ButtonWidget *const buttons[3] = {_startGameButton, _editGameButton, _removeGameButton};
	for (ButtonWidget *button : buttons) {
		if (button->isEnabled() != enable) {
			if (enable)
				button->_flags |= kWidgetEnabled;
			else
				button->_flags &= ~kWidgetEnabled;
			button->draw();
		}
	}
}

// Takes a folder through detection, choice, naming and editing. The new domain is filled in before
// the edit dialog opens because that dialog reads its fields from the domain; cancelling it
// therefore has to remove the domain again.
void LauncherDialog::addGame() {
	if (_folderBrowser->runModal() <= 0)
		return;

	ConfigManager &cm = ConfigManager::instance();
	const FilesystemNode dir = _folderBrowser->getResult();
	// The chosen node is a folder, or the working folder that was shown; anything else
	// has nothing to list.
	FSList files;
	if (dir.isDirectory())
		files = dir.listDir(AbstractFilesystemNode::kListAll);

	const DetectedGameList candidates = PluginManager::instance().detectGames(files);

	int idx;
	if (candidates.isEmpty()) {
		MessageDialog alert("Pellmar could not find any game in the specified directory!", "OK", nullptr);
		alert.runModal();
		return;
	} else if (candidates.size() == 1) {
		idx = 0;
	} else {
		Common::StringList list;
		// Each candidate gets a row, even one without a description, so that the chosen row can
		// index candidates directly.
		for (int i = 0; i < candidates.size(); i++)
			list.push_back(candidates[i].description ? candidates[i].description : "");
		ChooserDialog dialog("Pick the game:", "Choose", 140);
		dialog.setList(list);
		idx = dialog.runModal();
	}
	// A cancelled chooser gives a negative index; nothing has been written to the config at this
	// point.
	if (idx < 0 || idx >= candidates.size())
		return;

	const DetectedGame result = candidates[idx];
	const Common::String gameid(result.gameid ? result.gameid : "");
	const Common::String gameDescription(result.description ? result.description : "");

	// A taken id gets the first free letter from a to z appended.
	Common::String domain(gameid);
	// If "foo" and "fooa" exist, the new domain becomes "foob".
	if (cm.hasGameDomain(domain)) {
		char suffix = 'a';
		domain += suffix;
		while (cm.hasGameDomain(domain)) {
			// Checked before the letter advances, so the suffix never goes past 'z'. Giving up
			// here leaves the config unchanged.
			if (suffix == 'z') {
				MessageDialog alert("Pellmar could not add this game: every id for it is taken already. "
				                    "Remove one of its configurations first.",
				                    "OK", nullptr);
				alert.runModal();
				return;
			}
			// The old letter is taken off first; otherwise the suffixes would pile up as "fooab".
			domain.deleteLastChar();
			suffix++;
			domain += suffix;
		}
		// The suffixed name no longer equals the game id, so the id has to be stored for the game
		// to be found.
		cm.set("gameid", gameid, domain);
		cm.set("description", gameDescription, domain);
	}

	cm.set("path", dir.path(), domain);

	// A value of -1 gives a null code, and a null code leaves its key unset.
	const char *languageCode = result.language != -1 ? Common::getLanguageCode((Common::Language)result.language) : 0;
	const char *platformCode = result.platform != -1 ? Common::getPlatformCode((Common::Platform)result.platform) : 0;
	if (languageCode)
		cm.set("language", languageCode, domain);
	if (platformCode)
		cm.set("platform", platformCode, domain);

	// Names the detected variant, for example "Foo (English/DOS)", or "Foo (English)" when the
	// platform is unknown. This replaces a description set above for a suffixed domain.
	if (languageCode || platformCode) {
		Common::String description(gameDescription);
		description += " (";
		if (languageCode)
			description += Common::getLanguageDescription((Common::Language)result.language);
		if (languageCode && platformCode)
			description += "/";
		if (platformCode)
			description += Common::getPlatformDescription((Common::Platform)result.platform);
		description += ")";
		cm.set("description", description, domain);
	}

	EditGameDialog editDialog(domain, result);
	if (editDialog.runModal() > 0) {
		cm.flushToDisk();
		rebuildGameList();
		// OK may have given the domain another id.
		selectTargetEntry(editDialog.getDomain());
		draw();
	} else {
		// Nothing of the new game stays behind.
		cm.removeGameDomain(domain);
	}
}

void LauncherDialog::removeGame(int item) {
	MessageDialog alert("Do you really want to remove this game configuration?", "Yes", "No");
	if (alert.runModal() != kMessageOK)
		return;
	// The row may be -1 when nothing is selected, so it is checked before it is used as an index.
	if (item < 0 || item >= _targetNames.size())
		return;

	ConfigManager &cm = ConfigManager::instance();
	// The name is read before rebuildGameList() clears _targetNames. Saving at once makes the
	// removal last even if the program ends without close().
	cm.removeGameDomain(_targetNames[item]);
	cm.flushToDisk();
	rebuildGameList();
	draw();
}

void LauncherDialog::editGame(int item) {
	if (item < 0 || item >= _targetNames.size())
		return;

	ConfigManager &cm = ConfigManager::instance();
	// A copy, because the rebuild below empties the list the name comes from.
	const Common::String domain(_targetNames[item]);
	Common::String gameid(cm.get("gameid", domain));
	if (gameid.isEmpty())
		gameid = domain;

	EditGameDialog editDialog(domain, GameDetector::findGame(gameid));
	// After Cancel the domain is unchanged, so there is nothing to save or list again.
	if (editDialog.runModal() > 0) {
		cm.flushToDisk();
		rebuildGameList();
		draw();
	}
}

void LauncherDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	const int item = _gameList->getSelected();

	switch (cmd) {
	case kAddGameCmd:
		addGame();
		break;
	case kRemoveGameCmd:
		removeGame(item);
		break;
	case kEditGameCmd:
		editGame(item);
		break;
	case kOptionsCmd: {
		GlobalOptionsDialog options;
		options.runModal();
		break;
	}
	case kAboutCmd: {
		AboutDialog about;
		about.runModal();
		break;
	}
	case kStartCmd:
	case kListItemActivatedCmd:
	case kListItemDoubleClickedCmd:
		// The buttons are disabled and the list sends nothing without a selection.
		if (item < 0 || item >= _targetNames.size())
			break;
		// The target has to be set before the dialog closes, since the caller carries on from
		// there. The result stays at the 0 set by open(), which tells a start from a quit.
		_gameDetector.setTarget(_targetNames[item]);
		close();
		break;
	case kListSelectionChangedCmd:
		refreshButtonStates();
		break;
	case kQuitCmd:
		// Set before closing so that runModal() returns -1 to the caller.
		setResult(-1);
		close();
		break;
	default:
		Dialog::handleCommand(sender, cmd, data);
		break;
	}
}

int runLauncherDialog(GameDetector &detector) {
	LauncherDialog dialog(detector);
	return dialog.runModal();
}

// Registers the launcher as a function to be called later, so no detector or dialog is needed yet,
// and routes the system's on-screen messages to the GUI's timed message.
void installLauncher() {
	setLauncherDialog(runLauncherDialog);
	OSystem::setOnScreenMessageFunc(showTimedMessage);
}

} // End of namespace GUI
