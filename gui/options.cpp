// The options dialog base and the global options.
#include "gui/options.h"

#include "common/build-variant.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/util.h"
#include "gui/PopUpWidget.h"
#include "gui/TabWidget.h"
#include "gui/browser.h"
#include "gui/newgui.h"
#include "gui/widget.h"
#include "sound/mididrv.h"

#include <cstring>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace GUI {

using Common::ConfigManager;

namespace {

// Builds controls for graphics, audio, MIDI and volume settings, fills them from one configuration
// domain and writes them back when the dialog closes with OK. The add methods create a group's
// widgets and switch its enabled flag on, so they must run before open() and before the state
// setters. The base open() and close() skip a group whose widgets were not built. Commands from
// sliders, path buttons and OK arrive in handleCommand, and OK sets the result that close() tests.
// The global dialog spreads the groups over tabs and keeps chosen paths as label texts until
// close().
void setWidgetEnabled(Widget *w, bool enabled) {
	if (!w)
		return;
	if (enabled)
		w->_flags |= kWidgetEnabled;
	else
		w->_flags &= ~kWidgetEnabled;
}

bool isBig(int ws) {
	return ws == kBigWidgetSize;
}

// The working folder, or the empty text when it cannot be read.
Common::String currentFolder() {
	std::vector<char> buf(4096);
	// getcwd gives null when the path with its closing zero does not fit into the 4096 bytes or
	// the folder cannot be determined; the buffer must not be read then.
	if (!getcwd(buf.data(), buf.size()))
		return Common::String();
	return Common::String(buf.data());
}

} // End of anonymous namespace

void OptionsDialog::removeKeyIfPresent(const char *key, const Common::String &domain) {
	ConfigManager &cm = ConfigManager::instance();
	if (cm.hasKey(key, domain))
		cm.removeKey(key, domain);
}

// ---- OptionsDialog ----

OptionsDialog::OptionsDialog(const Common::String &domain, int x, int y, int w, int h)
	: Dialog((int16)x, (int16)y, (uint16)w, (uint16)h), _domain(domain), _soundFontButton(nullptr), _soundFont(nullptr),
	  _enableGraphicSettings(false), _gfxPopUp(nullptr), _fullscreenCheckbox(nullptr), _aspectCheckbox(nullptr),
	  _renderModePopUp(nullptr), _enableAudioSettings(false), _midiPopUp(nullptr), _subCheckbox(nullptr),
	  _enableMIDISettings(false), _multiMidiCheckbox(nullptr), _mt32Checkbox(nullptr), _enableGSCheckbox(nullptr),
	  _enableVolumeSettings(false), _masterVolumeSlider(nullptr), _masterVolumeLabel(nullptr), _musicVolumeSlider(nullptr), _musicVolumeLabel(nullptr), _sfxVolumeSlider(nullptr),
	  _sfxVolumeLabel(nullptr), _speechVolumeSlider(nullptr), _speechVolumeLabel(nullptr) {
}

// Loads each group that has been built. One pointer stands for the whole group, because its add
// method sets all of the group's pointers together.
void OptionsDialog::open() {
	Dialog::open();

	ConfigManager &cm = ConfigManager::instance();
	OSystem *sys = OSystem::instance();

	if (_gfxPopUp) {
		_gfxPopUp->setSelected(0);
		if (cm.hasKey("gfx_mode", _domain)) {
			const Common::String gfxMode = cm.get("gfx_mode", _domain);
			// Entries 0 and 1 are "<default>" and the blank line from addGraphicControls, so the
			// first supported mode is entry 2 and the third is entry 4. Both loops must walk the
			// same list in the same order, or the wrong entry gets selected. A stored name that
			// matches no mode leaves entry 0 selected.
			int item = 2;
			for (const OSystem::GraphicsMode *gm = sys->getSupportedGraphicsModes(); gm && gm->name; ++gm, ++item) {
				if (!strcasecmp(gm->name, gfxMode.c_str())) {
					_gfxPopUp->setSelected(item);
					break;
				}
			}
		}

		_renderModePopUp->setSelected(0);
		if (cm.hasKey("render_mode", _domain)) {
			// The domain holds the mode as a text code; it is parsed to the enum value that
			// addGraphicControls used as the entry's tag.
			const Common::RenderMode mode = Common::parseRenderMode(cm.get("render_mode", _domain));
			_renderModePopUp->setSelectedTag((uint32)mode);
		}

		_fullscreenCheckbox->setState(cm.getBool("fullscreen", _domain));
		_aspectCheckbox->setState(cm.getBool("aspect_ratio", _domain));
	}

	if (_midiPopUp) {
		int id = 0;
		if (cm.hasKey("music_driver", _domain))
			id = MidiDriver::parseMusicDriver(cm.get("music_driver", _domain));
		// Entry 0 is selected first as a starting point, then the entry is looked up by the driver
		// id, which is the tag addAudioControls gave it. Without a stored driver the id is 0.
		_midiPopUp->setSelected(0);
		_midiPopUp->setSelectedTag((uint32)id);
		_subCheckbox->setState(cm.getBool("subtitles", _domain));
	}

	if (_multiMidiCheckbox) {
		_multiMidiCheckbox->setState(cm.getBool("multi_midi", _domain));
		_mt32Checkbox->setState(cm.getBool("native_mt32", _domain));
		_enableGSCheckbox->setState(cm.getBool("enable_gs", _domain));
	}

	// Tested apart from the other volumes because only addOlderVolumeControls creates the master
	// row.
	if (_masterVolumeSlider) {
		const int vol = cm.getInt("master_volume", _domain);
		// The slider's setValue sends no command, so the number beside it has to be set here as
		// well.
		_masterVolumeSlider->setValue(vol);
		_masterVolumeLabel->setValue(vol);
	}
	if (_musicVolumeSlider) {
		int vol = cm.getInt("music_volume", _domain);
		_musicVolumeSlider->setValue(vol);
		_musicVolumeLabel->setValue(vol);
		vol = cm.getInt("sfx_volume", _domain);
		_sfxVolumeSlider->setValue(vol);
		_sfxVolumeLabel->setValue(vol);
		vol = cm.getInt("speech_volume", _domain);
		_speechVolumeSlider->setValue(vol);
		_speechVolumeLabel->setValue(vol);
	}
}

// Writes each built group into the domain, or removes its keys when the group's flag is off, then
// saves the file once. A derived dialog must store its own keys before calling this, as the flush
// and the base close happen here.
void OptionsDialog::close() {
	// Only OK (a positive result) stores; Cancel and Escape leave everything as it was.
	if (getResult() > 0) {
		ConfigManager &cm = ConfigManager::instance();
		OSystem *sys = OSystem::instance();

		if (_fullscreenCheckbox) {
			if (_enableGraphicSettings) {
				cm.setBool("fullscreen", _fullscreenCheckbox->getState(), _domain);
				cm.setBool("aspect_ratio", _aspectCheckbox->getState(), _domain);

				// The tag was stored as (uint32)-1 for the default and blank entries; the cast
				// back to int makes it negative, which keeps those two out of the lookup below.
				const int gfxTag = (int)_gfxPopUp->getSelectedTag();
				if (gfxTag >= 0) {
					for (const OSystem::GraphicsMode *gm = sys->getSupportedGraphicsModes(); gm && gm->name; ++gm) {
						// The tag is the mode's id, but the name is what gets stored, since open()
						// finds the entry by name.
						if (gm->id == gfxTag) {
							cm.set("gfx_mode", gm->name, _domain);
							break;
						}
					}
				}

				const int renderTag = (int)_renderModePopUp->getSelectedTag();
				if (renderTag >= 0) {
					// A mode without a code yields null, which is stored as an empty text.
					const char *code = Common::getRenderModeCode((Common::RenderMode)renderTag);
					cm.set("render_mode", code ? code : "", _domain);
				}
			} else {
				// A disabled group must leave no values of its own in the domain, so all four keys
				// go, whatever the controls show.
				removeKeyIfPresent("fullscreen", _domain);
				removeKeyIfPresent("aspect_ratio", _domain);
				removeKeyIfPresent("gfx_mode", _domain);
				removeKeyIfPresent("render_mode", _domain);
			}
		}

		if (_masterVolumeSlider) {
			// The master row and the other three share this one flag, though they are tested and
			// stored separately.
			if (_enableVolumeSettings)
				cm.setInt("master_volume", _masterVolumeSlider->getValue(), _domain);
			else
				removeKeyIfPresent("master_volume", _domain);
		}
		if (_musicVolumeSlider) {
			if (_enableVolumeSettings) {
				cm.setInt("music_volume", _musicVolumeSlider->getValue(), _domain);
				cm.setInt("sfx_volume", _sfxVolumeSlider->getValue(), _domain);
				cm.setInt("speech_volume", _speechVolumeSlider->getValue(), _domain);
			} else {
				removeKeyIfPresent("music_volume", _domain);
				removeKeyIfPresent("sfx_volume", _domain);
				removeKeyIfPresent("speech_volume", _domain);
			}
		}

		if (_subCheckbox) {
			if (_enableAudioSettings) {
				cm.setBool("subtitles", _subCheckbox->getState(), _domain);
				const int driverTag = (int)_midiPopUp->getSelectedTag();
				const MidiDriverDescription *md = MidiDriver::getAvailableMidiDrivers();
				// The driver table ends with an entry whose name is null. The name is tested
				// before the id, so the end entry can never count as a match; reaching it removes
				// the key instead of storing a driver.
				while (md->name && md->id != driverTag)
					md++;
				if (md->name)
					cm.set("music_driver", md->name, _domain);
				else
					removeKeyIfPresent("music_driver", _domain);
			} else {
				removeKeyIfPresent("music_driver", _domain);
				removeKeyIfPresent("subtitles", _domain);
			}
		}

		if (_multiMidiCheckbox) {
			if (_enableMIDISettings) {
				cm.setBool("multi_midi", _multiMidiCheckbox->getState(), _domain);
				cm.setBool("native_mt32", _mt32Checkbox->getState(), _domain);
				cm.setBool("enable_gs", _enableGSCheckbox->getState(), _domain);
			} else {
				removeKeyIfPresent("multi_midi", _domain);
				removeKeyIfPresent("native_mt32", _domain);
				removeKeyIfPresent("enable_gs", _domain);
			}
		}

		// Comes after all groups, so that one write to disk covers every change, including those a
		// derived close() made beforehand.
		cm.flushToDisk();
	}
	Dialog::close();
}

// Keeps the number beside each slider in step while it is dragged and turns OK into a stored
// result. Everything else goes to the base dialog.
void OptionsDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
	case kMasterVolumeChanged:
		// The newer layout has no master row, so this label can be null.
		if (_masterVolumeLabel) {
			_masterVolumeLabel->setValue((int)data);
			_masterVolumeLabel->draw();
		}
		break;
	case kMusicVolumeChanged:
		// The slider that sends this command is created in the same loop pass as its label.
		// Setting the value does not redraw, hence the draw() after it.
		_musicVolumeLabel->setValue((int)data);
		_musicVolumeLabel->draw();
		break;
	case kSfxVolumeChanged:
		_sfxVolumeLabel->setValue((int)data);
		_sfxVolumeLabel->draw();
		break;
	case kSpeechVolumeChanged:
		_speechVolumeLabel->setValue((int)data);
		_speechVolumeLabel->draw();
		break;
	case kOptionsOkCmd:
		// The result must be set before close(), which stores only when it is positive. close() is
		// virtual, so a derived dialog gets to store its own settings first.
		setResult(1);
		close();
		break;
	default:
		Dialog::handleCommand(sender, cmd, data);
		break;
	}
}

// The flag decides whether close() stores or removes the group's keys; the widget bits only affect
// input and colour. Call this after addGraphicControls, which sets the flag back to true, while
// widgets not yet built are passed over.
void OptionsDialog::setGraphicSettingsState(bool enabled) {
	_enableGraphicSettings = enabled;
	setWidgetEnabled(_gfxPopUp, enabled);
	setWidgetEnabled(_renderModePopUp, enabled);
	setWidgetEnabled(_fullscreenCheckbox, enabled);
	setWidgetEnabled(_aspectCheckbox, enabled);
}

void OptionsDialog::setAudioSettingsState(bool enabled) {
	_enableAudioSettings = enabled;
	setWidgetEnabled(_midiPopUp, enabled);
	setWidgetEnabled(_subCheckbox, enabled);
}

// Disabling the SoundFont button also stops its command, since a button sends nothing while
// disabled.
void OptionsDialog::setMIDISettingsState(bool enabled) {
	_enableMIDISettings = enabled;
	setWidgetEnabled(_soundFontButton, enabled);
	setWidgetEnabled(_soundFont, enabled);
	setWidgetEnabled(_multiMidiCheckbox, enabled);
	setWidgetEnabled(_mt32Checkbox, enabled);
	setWidgetEnabled(_enableGSCheckbox, enabled);
}

// Covers both volume layouts: the master widgets are null in the newer one and are skipped.
void OptionsDialog::setVolumeSettingsState(bool enabled) {
	_enableVolumeSettings = enabled;
	setWidgetEnabled(_masterVolumeSlider, enabled);
	setWidgetEnabled(_masterVolumeLabel, enabled);
	setWidgetEnabled(_musicVolumeSlider, enabled);
	setWidgetEnabled(_musicVolumeLabel, enabled);
	setWidgetEnabled(_sfxVolumeSlider, enabled);
	setWidgetEnabled(_sfxVolumeLabel, enabled);
	setWidgetEnabled(_speechVolumeSlider, enabled);
	setWidgetEnabled(_speechVolumeLabel, enabled);
}

// Places each control below the last by adding the height of the widget just made. Popup widths
// come from _w, so the dialog must have its final width before this runs.
int OptionsDialog::addGraphicControls(GuiObject *boss, int yoffset, int ws) {
	OSystem *sys = OSystem::instance();
	const int labelWidth = isBig(ws) ? 150 : 100;

	_gfxPopUp = addPopUp(boss, 5, yoffset, _w - 15, "Graphics mode: ", labelWidth, ws);
	yoffset += _gfxPopUp->_h + 4;
	// These two entries take positions 0 and 1, which open() counts on when it starts the
	// supported modes at 2. Their tag of -1 tells close() that no mode is chosen.
	_gfxPopUp->appendEntry("<default>", (uint32)-1);
	_gfxPopUp->appendEntry("", (uint32)-1);
	for (const OSystem::GraphicsMode *gm = sys->getSupportedGraphicsModes(); gm && gm->name; ++gm)
		_gfxPopUp->appendEntry(gm->name, (uint32)gm->id);

	_renderModePopUp = addPopUp(boss, 5, yoffset, _w - 15, "Render mode: ", labelWidth, ws);
	yoffset += _renderModePopUp->_h + 4;
	// Unlike the graphics popup, the default here carries a real render mode as its tag; only the
	// blank line has -1.
	_renderModePopUp->appendEntry("<default>", (uint32)Common::kRenderModeDefault);
	_renderModePopUp->appendEntry("", (uint32)-1);
	for (const Common::RenderModeDescription *rm = Common::g_renderModes; rm->code; ++rm)
		_renderModePopUp->appendEntry(rm->description, (uint32)rm->id);

	_fullscreenCheckbox = addCheckbox(boss, 10, yoffset, "Fullscreen mode", 0, 0, ws);
	yoffset += _fullscreenCheckbox->_h;
	_aspectCheckbox = addCheckbox(boss, 10, yoffset, "Aspect ratio correction", 0, 0, ws);
	yoffset += _aspectCheckbox->_h;

	_enableGraphicSettings = true;
	return yoffset;
}

// The entries carry the driver id as tag, which open() selects by and close() turns back into a
// driver name.
int OptionsDialog::addAudioControls(GuiObject *boss, int yoffset, int ws) {
	const int labelWidth = isBig(ws) ? 150 : 100;

	_midiPopUp = addPopUp(boss, 5, yoffset, _w - 15, "Music driver: ", labelWidth, ws);
	for (const MidiDriverDescription *md = MidiDriver::getAvailableMidiDrivers(); md->name; ++md)
		_midiPopUp->appendEntry(md->description, (uint32)md->id);

	_subCheckbox = addCheckbox(boss, 10, yoffset + _midiPopUp->_h + 4, "Display subtitles", 0, 0, ws);

	_enableAudioSettings = true;
	// The extra 18 pixels separate this group from the next one; the global dialog puts the volume
	// rows directly below it.
	return _subCheckbox->_y + _subCheckbox->_h + 18;
}

int OptionsDialog::addMIDIControls(GuiObject *boss, int yoffset, int ws) {
	const int buttonWidth = isBig(ws) ? 108 : 72;
	const int buttonHeight = isBig(ws) ? 24 : 16;
	const int spacing = isBig(ws) ? 2 : 1;

	_soundFontButton = new ButtonWidget(boss, 10, yoffset, buttonWidth, buttonHeight, "SoundFont:",
	                                    kChooseSoundFontCmd, 0, ws);
	// The text starts 20 pixels right of the button and ends 10 before the dialog's edge. With a
	// big layout and _w of 620, it starts at 138 and is 472 wide, ending at 610.
	_soundFont = new StaticTextWidget(boss, buttonWidth + 30, yoffset + 3, _w - buttonWidth - 40,
	                                  g_gui.getFontHeight() + 2, kNoPathLabel, Graphics::kTextAlignLeft, ws);
	// Moves down by 24 + 4 = 28 pixels in the big layout and 16 + 2 = 18 in the normal one.
	yoffset += buttonHeight + 2 * spacing;

	_multiMidiCheckbox = addCheckbox(boss, 10, yoffset, "Mixed Adlib/MIDI mode", 0, 0, ws);
	yoffset += _multiMidiCheckbox->_h + spacing;
	_mt32Checkbox = addCheckbox(boss, 10, yoffset, "True Roland MT-32 (disable GM emulation)", 0, 0, ws);
	yoffset += _mt32Checkbox->_h + spacing;
	_enableGSCheckbox = addCheckbox(boss, 10, yoffset, "Enable Roland GS Mode", 0, 0, ws);
	yoffset += _enableGSCheckbox->_h + spacing;

	_enableMIDISettings = true;
	return yoffset;
}

int OptionsDialog::addOlderVolumeControls(GuiObject *boss, int yoffset) {
	NewGui &gui = g_gui;
	const char *const captions[4] = {"Master volume: ", "Music volume: ", "SFX volume: ", "Speech volume: "};
	const uint32 commands[4] = {kMasterVolumeChanged, kMusicVolumeChanged, kSfxVolumeChanged, kSpeechVolumeChanged};
	// The four arrays run in parallel: index i picks the caption, command and member pointers of
	// one row, so their order must stay the same.
	SliderWidget **sliders[4] = {&_masterVolumeSlider, &_musicVolumeSlider, &_sfxVolumeSlider, &_speechVolumeSlider};
	StaticTextWidget **values[4] = {&_masterVolumeLabel, &_musicVolumeLabel, &_sfxVolumeLabel, &_speechVolumeLabel};
	// A row is 185 pixels from x 5: the caption in its first 100, the bar in the rest.
	const int captionWidth = 100;
	for (int i = 0; i < 4; i++) {
		// The pointer need not be kept, because the Widget constructor links the caption into the
		// boss's chain.
		new StaticTextWidget(boss, 5, yoffset + 2, captionWidth, gui.getFontHeight() + 2, captions[i],
		                     Graphics::kTextAlignLeft);
		// The bar starts at x 105 and is 85 wide, so it ends at 190, ten pixels before the number.
		SliderWidget *slider = new SliderWidget(boss, 5 + captionWidth, yoffset, 185 - captionWidth, 12, commands[i]);
		slider->setMinValue(0);
		slider->setMaxValue(255);
		// The text is only a filler until open() puts the stored number there.
		StaticTextWidget *value = new StaticTextWidget(boss, 200, yoffset + 2, 24, gui.getFontHeight() + 2, "100%",
		                                               Graphics::kTextAlignLeft);
		// Without a cleared background, a new number would be drawn over the old one during a
		// drag.
		value->_flags |= kWidgetClearBg;
		*sliders[i] = slider;
		*values[i] = value;
		yoffset += 16;
	}
	_enableVolumeSettings = true;
	return yoffset;
}

// Builds three rows, or hands over to the four-row layout in an older build, which takes no widget
// size.
int OptionsDialog::addVolumeControls(GuiObject *boss, int yoffset, int ws) {
	if (Common::isOlderBuild())
		return addOlderVolumeControls(boss, yoffset);
	NewGui &gui = g_gui;
	const char *const labels[3] = {"Music volume:", "SFX volume:", "Speech volume:"};
	const uint32 commands[3] = {kMusicVolumeChanged, kSfxVolumeChanged, kSpeechVolumeChanged};
	SliderWidget **sliders[3] = {&_musicVolumeSlider, &_sfxVolumeSlider, &_speechVolumeSlider};
	StaticTextWidget **values[3] = {&_musicVolumeLabel, &_sfxVolumeLabel, &_speechVolumeLabel};

	// The widest caption sets the column width. Captions are right-aligned in it, so they all end
	// at labelWidth + 10, five pixels before the sliders.
	int labelWidth = 0;
	for (const char *label : labels) {
		const int width = gui.getStringWidth(label);
		if (width > labelWidth)
			labelWidth = width;
	}

	for (int i = 0; i < 3; i++) {
		new StaticTextWidget(boss, 10, yoffset + 2, labelWidth, gui.getFontHeight() + 2, labels[i],
		                     Graphics::kTextAlignRight, ws);
		SliderWidget *slider = addSlider(boss, labelWidth + 15, yoffset, commands[i], ws);
		slider->setMinValue(0);
		// The range here is 0 to 256, one step more than in the older rows.
		slider->setMaxValue(256);
		StaticTextWidget *value = new StaticTextWidget(boss, labelWidth + 15 + slider->_w + 10, yoffset + 2, 24,
		                                               gui.getFontHeight() + 2, "100%", Graphics::kTextAlignLeft, ws);
		value->_flags |= kWidgetClearBg;
		*sliders[i] = slider;
		*values[i] = value;
		yoffset += slider->_h + 4;
	}

	_enableVolumeSettings = true;
	return yoffset;
}

// ---- GlobalOptionsDialog ----

GlobalOptionsDialog::GlobalOptionsDialog()
	: OptionsDialog(ConfigManager::kApplicationDomain, 10, 20, 300, 140), _savePath(nullptr), _extraPath(nullptr) {
	OSystem *sys = OSystem::instance();
	const int screenW = sys->getOverlayWidth();
	const int screenH = sys->getOverlayHeight();
	// Both sides must reach the limit: 640x480 gets the big layout, while 640x200 gets the normal
	// one.
	const bool big = screenW >= 400 && screenH >= 300;
	const int ws = big ? kBigWidgetSize : kNormalWidgetSize;
	const int buttonWidth = big ? 108 : 72;
	const int buttonHeight = big ? 24 : 16;

	// Replaces the placeholder size given to the base constructor, and must come before any
	// control is built. A 640x480 overlay gives 620x400 at (10, 40); a 320x200 one gives 300x180
	// at (10, 20), which reaches the bottom edge.
	_w = (uint16)(screenW - 20);
	if (big) {
		_h = (uint16)(screenH - 80);
		_x = 10;
		_y = 40;
	} else {
		_h = (uint16)(screenH - 20);
		_x = 10;
		_y = 20;
	}

	// Leaves room for the button row: with _h of 400 and 24-pixel buttons, the tabs are 358 high
	// and end at 363, and the buttons start at 368.
	TabWidget *tab = new TabWidget(this, 0, 5, _w, _h - buttonHeight - 18, ws);

	// Every page has the same boss, so a page's controls must be added after its own addTab and
	// before the next one.
	tab->addTab("Graphics");
	addGraphicControls(tab, 5, ws);

	tab->addTab("Audio");
	// The inner call runs first, and the y it returns is where the volume rows begin.
	addVolumeControls(tab, addAudioControls(tab, 5, ws), ws);

	tab->addTab("MIDI");
	addMIDIControls(tab, 5, ws);

	tab->addTab("Paths");
	const int labelHeight = g_gui.getFontHeight() + 2;
	new ButtonWidget(tab, 5, 5, buttonWidth + 5, buttonHeight, "Save Path: ", kChooseSaveDirCmd, 0, ws);
	// Filler text; open() replaces it with the stored path or the working folder.
	_savePath = new StaticTextWidget(tab, buttonWidth + 25, 8, _w - buttonWidth - 35, labelHeight, "/foo/bar",
	                                 Graphics::kTextAlignLeft, ws);
	new ButtonWidget(tab, 5, buttonHeight + 9, buttonWidth + 5, buttonHeight, "Extra Path:", kChooseExtraDirCmd, 0,
	                 ws);
	_extraPath = new StaticTextWidget(tab, buttonWidth + 25, buttonHeight + 12, _w - buttonWidth - 35, labelHeight,
	                                  kNoPathLabel, Graphics::kTextAlignLeft, ws);

	tab->setActiveTab(0);

	// Counted from the right edge: at a width of 620 with 108-pixel buttons, Cancel starts at 384
	// and OK at 502, with 10 pixels between them.
	addButton(this, _w - 2 * buttonWidth - 20, _h - buttonHeight - 8, "Cancel", kCloseCmd, 0, ws);
	addButton(this, _w - buttonWidth - 10, _h - buttonHeight - 8, "OK", kOptionsOkCmd, 0, ws);
}

GlobalOptionsDialog::~GlobalOptionsDialog() {
}

void GlobalOptionsDialog::open() {
	OptionsDialog::open();

	ConfigManager &cm = ConfigManager::instance();

	const Common::String savePath = cm.get("savepath", _domain);
	// Without a stored path the working folder is shown, and close() with OK then stores it as the
	// save path.
	_savePath->setLabel(!savePath.isEmpty() ? savePath : currentFolder());

	const Common::String extraPath = cm.get("extrapath", _domain);
	// The path is shown only when it is not empty and the domain has the key; otherwise the label
	// names no path.
	_extraPath->setLabel(!extraPath.isEmpty() && cm.hasKey("extrapath", _domain) ? extraPath : Common::String(kNoPathLabel));

	const Common::String soundFont = cm.get("soundfont", _domain);
	_soundFont->setLabel(!soundFont.isEmpty() && cm.hasKey("soundfont", _domain) ? soundFont : Common::String(kNoPathLabel));
}

// Reads the paths back from the labels. This must precede the base close(), which writes the file.
void GlobalOptionsDialog::close() {
	if (getResult() > 0) {
		ConfigManager &cm = ConfigManager::instance();
		cm.set("savepath", _savePath->labelText(), _domain);

		const Common::String &extraPath = _extraPath->labelText();
		// "None" is display text and must not be stored as a path.
		if (!extraPath.isEmpty() && extraPath != kNoPathLabel)
			cm.set("extrapath", extraPath, _domain);

		const Common::String &soundFont = _soundFont->labelText();
		if (!soundFont.isEmpty() && soundFont != kNoPathLabel)
			cm.set("soundfont", soundFont, _domain);
	}
	OptionsDialog::close();
}

// The three path commands only choose a title, a target label and what to browse for, then share
// one browser run. Any other command returns early through the base class.
void GlobalOptionsDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	const char *title = nullptr;
	StaticTextWidget *label = nullptr;
	bool folders = true;
	switch (cmd) {
	case kChooseSaveDirCmd:
		title = "Select directory for savegames";
		label = _savePath;
		break;
	case kChooseExtraDirCmd:
		title = "Select directory for extra files";
		label = _extraPath;
		break;
	case kChooseSoundFontCmd:
		title = "Select SoundFont";
		label = _soundFont;
		// A SoundFont is a file, so the browser is not asked for a folder.
		folders = false;
		break;
	default:
		OptionsDialog::handleCommand(sender, cmd, data);
		return;
	}

	BrowserDialog browser(title, folders);
	if (browser.runModal() > 0) {
		// Only the label changes here; the domain is untouched until OK, so Cancel drops the
		// choice.
		label->setLabel(browser.getResult().path());
		// The label does not clear its own background, so the whole dialog is redrawn rather than
		// the label alone.
		draw();
	}
}

} // End of namespace GUI
