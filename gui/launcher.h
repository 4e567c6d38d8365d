// The launcher: the first screen when no game is named on the command line.
#ifndef GUI_LAUNCHER_H
#define GUI_LAUNCHER_H

#include "common/str.h"
#include "gui/dialog.h"

class GameDetector;

namespace GUI {

class BrowserDialog;
class ButtonWidget;
class ListWidget;

enum : uint32 {
	kQuitCmd = fourCC("QUIT"),
	kAboutCmd = fourCC("ABOU"),
	kOptionsCmd = fourCC("OPTN"),
	kStartCmd = fourCC("STRT"),
	kAddGameCmd = fourCC("ADDG"),
	kEditGameCmd = fourCC("EDTG"),
	kRemoveGameCmd = fourCC("REMG")
};

// Lists the game domains of the configuration by description, and lets the user start,
// add, edit and remove games, open the options and the about box, or quit. runModal()
// gives -1 after Quit or Escape and 0 after a start, the chosen domain then being the
// detector's target. Every way out stores "lastselectedgame" and writes the file.
class LauncherDialog : public Dialog {
public:
	explicit LauncherDialog(GameDetector &detector);
	~LauncherDialog() override;

	// Shows why the game last asked for could not start, if it could not.
	void open() override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void close() override;

	// Asks for a folder, detects its games and adds the one chosen as a new domain.
	virtual void addGame();
	void removeGame(int item);
	void editGame(int item);

	void rebuildGameList();
	// Start, Edit and Remove are enabled exactly while an entry is selected.
	void refreshButtonStates();
	// Selects the entry of that domain name (exact); no change for none.
	void selectTargetEntry(const Common::String &target);

	const Common::StringList &targetNames() const { return _targetNames; }
	ListWidget *gameList() const { return _gameList; }

protected:
	ListWidget *_gameList;
	ButtonWidget *_startGameButton;
	ButtonWidget *_editGameButton;
	ButtonWidget *_removeGameButton;
	Common::StringList _targetNames; // the domain behind each entry of the list
	GameDetector &_gameDetector;
	BrowserDialog *_folderBrowser;
};

// Builds, runs and destroys a launcher over detector; its result.
int runLauncherDialog(GameDetector &detector);

// Makes the launcher the start-up's launcher dialog and the timed message box the
// platform's on-screen message.
void installLauncher();

} // End of namespace GUI

#endif
