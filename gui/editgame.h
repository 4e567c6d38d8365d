// The editor of one game domain: id, name, language, platform, folders and overrides.
#ifndef GUI_EDITGAME_H
#define GUI_EDITGAME_H

#include "base/plugins.h"
#include "gui/EditTextWidget.h"
#include "gui/options.h"

namespace GUI {

class CheckboxWidget;
class PopUpWidget;
class StaticTextWidget;

enum : uint32 {
	kCmdGameBrowser = fourCC("PGME"),
	kCmdExtraBrowser = fourCC("PEXT"),
	kCmdSaveBrowser = fourCC("PSAV"),
	kCmdGlobalGraphicsOverride = fourCC("OGFX"),
	kCmdGlobalAudioOverride = fourCC("OSFX"),
	kCmdGlobalMIDIOverride = fourCC("OMID"),
	kCmdGlobalVolumeOverride = fourCC("OVOL"),
	kCmdKoreanMode = 75
};

// A text field that takes only the characters of a domain name: ASCII letters and
// digits, '_' and '-'.
class DomainEditTextWidget : public EditTextWidget {
public:
	DomainEditTextWidget(GuiObject *boss, int x, int y, int w, int h, const Common::String &text,
	                     int ws = kNormalWidgetSize)
		: EditTextWidget(boss, x, y, w, h, text, ws) {}
	~DomainEditTextWidget() override;

	bool tryInsertChar(char c, int pos) override;
};

// runModal(): 1 after OK, 0 after Cancel, -1 after Escape; only OK stores anything.
// On OK a changed id renames the domain first (refused with a message when the new id
// is empty or taken).
class EditGameDialog : public OptionsDialog {
public:
	// game: the engine's row for the game, possibly empty; its description serves when
	// the domain has none.
	EditGameDialog(const Common::String &domain, GameSettings game);

	void open() override;
	void close() override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;

protected:
	EditTextWidget *_nameField;
	DomainEditTextWidget *_idField;
	StaticTextWidget *_gamePathLabel;
	StaticTextWidget *_extraPathLabel;
	StaticTextWidget *_savePathLabel;
	CheckboxWidget *_koreanModeCheckbox;
	PopUpWidget *_languageMenu;
	PopUpWidget *_platformMenu;
	CheckboxWidget *_graphicsOverride;
	CheckboxWidget *_audioOverride;
	CheckboxWidget *_midiOverride;
	CheckboxWidget *_volumeOverride;

	// Runs a browser and shows its choice in label.
	void browseInto(const char *title, bool folders, StaticTextWidget *label);
};

} // End of namespace GUI

#endif
