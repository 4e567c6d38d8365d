// The dialogs that edit the graphics, audio, MIDI and volume settings of a domain.
#ifndef GUI_OPTIONS_H
#define GUI_OPTIONS_H

#include "common/str.h"
#include "gui/dialog.h"

namespace GUI {

class ButtonWidget;
class CheckboxWidget;
class PopUpWidget;
class SliderWidget;
class StaticTextWidget;

// The label of a path setting that names nothing.
const char *const kNoPathLabel = "None";

enum : uint32 {
	kOptionsOkCmd = fourCC("ok  "),
	kMasterVolumeChanged = fourCC("mavc"), // the older build's first volume row
	kMusicVolumeChanged = fourCC("muvc"),
	kSfxVolumeChanged = fourCC("sfvc"),
	kSpeechVolumeChanged = fourCC("vcvc"),
	kChooseSoundFontCmd = fourCC("chsf"),
	kChooseSaveDirCmd = fourCC("chos"),
	kChooseExtraDirCmd = fourCC("chex")
};

// Builds groups of controls on request, loads them from the domain when it opens, and
// writes them back, followed by the configuration file, only when it closes with OK.
// Cancel and Escape change nothing. A group whose enabled flag is off has its keys
// removed from the domain on OK.
class OptionsDialog : public Dialog {
public:
	OptionsDialog(const Common::String &domain, int x, int y, int w, int h);

	void open() override;
	void close() override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;

	const Common::String &getDomain() const { return _domain; }

protected:
	Common::String _domain;

	ButtonWidget *_soundFontButton;
	StaticTextWidget *_soundFont;

	bool _enableGraphicSettings;
	PopUpWidget *_gfxPopUp;
	CheckboxWidget *_fullscreenCheckbox;
	CheckboxWidget *_aspectCheckbox;
	PopUpWidget *_renderModePopUp;

	bool _enableAudioSettings;
	PopUpWidget *_midiPopUp;
	CheckboxWidget *_subCheckbox;

	bool _enableMIDISettings;
	CheckboxWidget *_multiMidiCheckbox;
	CheckboxWidget *_mt32Checkbox;
	CheckboxWidget *_enableGSCheckbox;

	bool _enableVolumeSettings;
	SliderWidget *_masterVolumeSlider; // the older build only
	StaticTextWidget *_masterVolumeLabel;
	SliderWidget *_musicVolumeSlider;
	StaticTextWidget *_musicVolumeLabel;
	SliderWidget *_sfxVolumeSlider;
	StaticTextWidget *_sfxVolumeLabel;
	SliderWidget *_speechVolumeSlider;
	StaticTextWidget *_speechVolumeLabel;

	// Each puts its group into boss (this dialog or a tab widget) from y down and
	// returns the y below it.
	int addGraphicControls(GuiObject *boss, int yoffset, int ws);
	int addAudioControls(GuiObject *boss, int yoffset, int ws);
	int addMIDIControls(GuiObject *boss, int yoffset, int ws);
	int addVolumeControls(GuiObject *boss, int yoffset, int ws);
	// The older build's four rows of 16 pixels, master volume first, each 0 to 255.
	int addOlderVolumeControls(GuiObject *boss, int yoffset);

	// Removing a key the domain does not hold is no error here.
	static void removeKeyIfPresent(const char *key, const Common::String &domain);

	// Enable or disable a group's controls without redrawing.
	void setGraphicSettingsState(bool enabled);
	void setAudioSettingsState(bool enabled);
	void setMIDISettingsState(bool enabled);
	void setVolumeSettingsState(bool enabled);
};

// The options of the application domain on four tabs, with the save and extra paths.
class GlobalOptionsDialog : public OptionsDialog {
public:
	GlobalOptionsDialog();
	~GlobalOptionsDialog() override;

	void open() override;
	void close() override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;

protected:
	StaticTextWidget *_savePath;
	StaticTextWidget *_extraPath;
};

} // End of namespace GUI

#endif
