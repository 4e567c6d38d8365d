// The SCUMM in-game dialogs: messages, pause box, questions, value bars, the main menu with
// its options, help and the save and load choosers.
#ifndef SCUMM_DIALOGS_H
#define SCUMM_DIALOGS_H

#include "common/str.h"
#include "gui/chooser.h"
#include "gui/dialog.h"
#include "gui/options.h"

namespace GUI {
class AboutDialog;
class ButtonWidget;
class CheckboxWidget;
class GraphicsWidget;
class ListWidget;
class StaticTextWidget;
} // End of namespace GUI

namespace Scumm {

class ScummEngine;
struct SaveInfo;

// The big layout of overlays at least 400 x 300 pixels, else the normal one, and its
// widget size.
bool bigDialogLayout();
int dialogWidgetSize();

// GUI commands of the main menu and the help pages.
enum : uint32 {
	kPlayCmd = GUI::fourCC("PLAY"),
	kLoadCmd = GUI::fourCC("LOAD"),
	kSaveCmd = GUI::fourCC("SAVE"),
	kOptionsCmd = GUI::fourCC("OPTN"),
	kHelpCmd = GUI::fourCC("HELP"),
	kAboutCmd = GUI::fourCC("ABOU"),
	kQuitCmd = GUI::fourCC("QUIT"),
	kNextCmd = GUI::fourCC("NEXT"),
	kPrevCmd = GUI::fourCC("PREV")
};

// A dialog of the engine; it turns message ids into the game's own texts.
class ScummDialog : public GUI::Dialog {
public:
	ScummDialog(ScummEngine *scumm, int x, int y, int w, int h);

	// The text of message id 10 (pause) or 11 (version box), from the game's strings where
	// it has them, with their markup removed; the built-in text otherwise; id 0 is empty.
	Common::String queryResString(int id);

	ScummEngine *_vm;
};

// A one-line message centred on the overlay. A click closes it with result 0, a key with
// the key's character as result.
class InfoDialog : public ScummDialog {
public:
	InfoDialog(ScummEngine *scumm, int res);
	InfoDialog(ScummEngine *scumm, const Common::String &message);

	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleKeyDown(uint16 ascii, int keycode, int modifiers) override;

protected:
	void setInfoText(const Common::String &message);
};

// The pause box: Space or a click closes it (result 0), Escape with -1; other keys do not.
class PauseDialog : public InfoDialog {
public:
	PauseDialog(ScummEngine *scumm, int res);

	void handleKeyDown(uint16 ascii, int keycode, int modifiers) override;
};

// A yes or no question: result 1 for "y", 0 for "n" or a click, -1 after Escape.
class ConfirmDialog : public InfoDialog {
public:
	ConfirmDialog(ScummEngine *scumm, const Common::String &message);

	void handleKeyDown(uint16 ascii, int keycode, int modifiers) override;
};

// A bar that shows a value from minVal to maxVal; incKey and decKey (characters) move it by
// one. It closes by itself 1.5 seconds after opening or after the last change, or at any
// other key or a click. Its result is the final value.
class ValueDisplayDialog : public GUI::Dialog {
public:
	ValueDisplayDialog(const Common::String &label, int minVal, int maxVal, int val, uint16 incKey, uint16 decKey);

	void open() override;
	void drawDialog() override;
	void handleIdleTick() override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleKeyDown(uint16 ascii, int keycode, int modifiers) override;

	enum { kDisplayDelay = 1500 };

	Common::String _label;
	int _min, _max;
	uint16 _incKey, _decKey;
	int _barWidth;
	int _value;
	uint32 _closeTime; // GUI milliseconds
};

// What the main menu needs of a save or load chooser.
class BaseSaveLoadChooser {
public:
	virtual ~BaseSaveLoadChooser() {}

	// The selected row's text; only asked after a row was chosen.
	virtual const Common::String &getResultString() const = 0;
	// Selection and scrolling start anew.
	virtual void setList(const Common::StringList &list) = 0;
	// The chosen row, -1 for none.
	virtual int runModal() = 0;
};

// The descriptions of save slots 1 to 80 (saveMode) or 0 to 80, empty for a free slot.
Common::StringList generateSavegameList(ScummEngine *scumm, bool saveMode);

// The plain chooser of small screens: a list with numbered rows. In save mode rows are
// editable and numbered from 1; in load mode read-only, numbered from 0, and free slots
// cannot be chosen.
class SaveLoadChooser : public GUI::ChooserDialog, public BaseSaveLoadChooser {
public:
	SaveLoadChooser(const Common::String &title, const Common::String &buttonLabel, bool saveMode);

	const Common::String &getResultString() const override;
	void setList(const Common::StringList &list) override;
	int runModal() override;
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;

	GUI::ListWidget *list() const { return _list; }
	GUI::ButtonWidget *chooseButton() const { return _chooseButton; }

	bool _saveMode;
};

// The chooser of wide screens: the list on the left, the selected save's thumbnail, date,
// time and play time on the right.
class SaveLoadChooserEx : public GUI::Dialog, public BaseSaveLoadChooser {
public:
	SaveLoadChooserEx(const Common::String &title, const Common::String &buttonLabel, bool saveMode,
	                  ScummEngine *engine);

	const Common::String &getResultString() const override;
	void setList(const Common::StringList &list) override;
	int runModal() override;
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;

	bool _saveMode;
	GUI::ListWidget *_list;
	GUI::ButtonWidget *_chooseButton;
	GUI::GraphicsWidget *_gfxWidget;
	GUI::StaticTextWidget *_dateLabel;
	GUI::StaticTextWidget *_timeLabel;
	GUI::StaticTextWidget *_playtimeLabel;
	ScummEngine *_vm;

private:
	void updateInfos(int slot);
};

// The three label texts of a save's information block, each at most 31 characters; null
// info gives the "No ... saved" texts.
void formatSaveInfo(const SaveInfo *info, char date[32], char time[32], char playtime[32]);

// Paged keyboard help of the running game.
class HelpDialog : public ScummDialog {
public:
	enum { kRows = 15 };

	explicit HelpDialog(ScummEngine *scumm);

	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;

	GUI::ButtonWidget *_prevButton;
	GUI::ButtonWidget *_nextButton;
	GUI::StaticTextWidget *_title;
	GUI::StaticTextWidget *_key[kRows];
	GUI::StaticTextWidget *_dsc[kRows];
	int _page; // from 1
	int _numPages;

private:
	void displayKeyBindings();
};

// Subtitles, speech and the three volumes of the running game.
class ConfigDialog : public GUI::OptionsDialog {
public:
	explicit ConfigDialog(ScummEngine *scumm);

	void open() override;
	void close() override;
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;

	ScummEngine *_vm;
	GUI::CheckboxWidget *_subtitlesCheckbox;
	GUI::CheckboxWidget *_speechCheckbox;
};

// The in-game main menu: resume, load, save, options, help, about, quit. Its sub-dialogs
// are made once, with the menu.
class MainMenuDialog : public ScummDialog {
public:
	explicit MainMenuDialog(ScummEngine *scumm);
	~MainMenuDialog() override;

	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;

	GUI::AboutDialog *_aboutDialog;
	ConfigDialog *_optionsDialog;
	HelpDialog *_helpDialog;
	BaseSaveLoadChooser *_saveDialog;
	BaseSaveLoadChooser *_loadDialog;

private:
	void save();
	void load();
};

} // End of namespace Scumm

#endif
