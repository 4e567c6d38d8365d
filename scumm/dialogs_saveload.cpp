// The save and load choosers of the main menu, and the list of save slots they show.
#include "scumm/dialogs.h"
#include "scumm/saveload.h"

#include "common/system.h"
#include "graphics/surface.h"
#include "gui/ListWidget.h"
#include "gui/newgui.h"
#include "gui/widget.h"
#include "scumm/scumm.h"

#include <cassert>
#include <cstdio>

namespace Scumm {

namespace {

// Slots 0 (the autosave) to 80.
const int kSaveSlots = 81;

// Whether the selected row may be chosen: any row when saving, a used one when loading.
bool rowUsable(const GUI::ListWidget *list, bool saveMode) {
	const int sel = list->getSelected();
	// Without a selection there is no text to ask for, so this test has to come before
	// getSelectedString().
	if (sel < 0)
		return false;
	return saveMode || !list->getSelectedString().isEmpty();
}

// The edit ends and the chooser closes with the row, unless ending the edit, which
// activates the row, has closed it already.
void chooseRow(GUI::Dialog &chooser, GUI::ListWidget *list, int sel) {
	// Ending an edit can send the activation command back into handleCommand, which calls this
	// function again for the same row. That inner call sets the result and closes the chooser, so
	// the outer one finds it hidden and stops. The row is passed in as sel, read before any of
	// this happens.
	list->endEditMode();
	if (!chooser.isVisible())
		return;
	chooser.setResult(sel);
	chooser.close();
}

const Common::String &selectedRowText(const GUI::ListWidget *list) {
	const int sel = list->getSelected();
	// Holds because the menu asks for the text only after runModal() has returned a row of 0 or
	// more.
	assert(sel >= 0);
	return list->getList()[sel];
}

void enableChooseButton(GUI::ButtonWidget *button, bool enabled) {
	if (enabled)
		button->_flags |= GUI::kWidgetEnabled;
	else
		button->_flags &= ~GUI::kWidgetEnabled;
	// Changing the flag does not repaint anything, so the button is drawn at once to show its new
	// state.
	button->draw();
}

} // End of anonymous namespace

// The position in the list stands for the slot, so free slots keep an empty row instead of being
// left out. Save mode gives 80 rows with row 0 for slot 1; load mode gives 81 with row 0 for slot
// 0. MainMenuDialog::save() and updateInfos() add the 1 back, so a change here must reach them
// too.
Common::StringList generateSavegameList(ScummEngine *scumm, bool saveMode) {
	bool marks[kSaveSlots];
	for (bool &m : marks)
		m = false;
	scumm->listSavegames(marks, kSaveSlots);

	Common::StringList list;
	for (int slot = saveMode ? 1 : 0; slot < kSaveSlots; slot++) {
		// Starts out zeroed so that a free slot yields an empty name, which rowUsable() takes as
		// "cannot be loaded".
		char name[32] = {0};
		if (marks[slot])
			scumm->getSavegameName(slot, name);
		// Ends the name after at most 31 characters, whatever was written into the buffer.
		name[31] = 0;
		list.push_back(name);
	}
	return list;
}

void formatSaveInfo(const SaveInfo *info, char date[32], char time[32], char playtime[32]) {
	if (!info) {
		snprintf(date, 32, "No date saved");
		snprintf(time, 32, "No time saved");
		snprintf(playtime, 32, "No playtime saved");
		return;
	}
	// The date packs two one-byte fields above a 16-bit one: 0x1F0C07D4 reads "31.12.2004". The
	// time has its first field in the second-lowest byte, so 0x0E05 reads "14:05".
	snprintf(date, 32, "Date: %.2d.%.2d.%.4d", (int)((info->date >> 24) & 0xFF), (int)((info->date >> 16) & 0xFF),
	         (int)(info->date & 0xFFFF));
	snprintf(time, 32, "Time: %.2d:%.2d", (int)((info->time >> 8) & 0xFF), (int)(info->time & 0xFF));
	// The play time counts seconds, and the rest below a minute is dropped: 3725 seconds are 62
	// minutes, shown as 01:02.
	const uint32 minutes = info->playtime / 60;
	snprintf(playtime, 32, "Playtime: %.2d:%.2d", (int)(byte)(minutes / 60), (int)(byte)(minutes % 60));
}

// ---- the plain chooser ----

SaveLoadChooser::SaveLoadChooser(const Common::String &title, const Common::String &buttonLabel, bool saveMode)
	: GUI::ChooserDialog(title, buttonLabel, 182), _saveMode(saveMode) {
	_list->setEditable(saveMode);
	// The numbers shown match the slots: the first row is 1 when saving and 0 when loading, as
	// generateSavegameList() builds them.
	_list->setNumberingMode(saveMode ? GUI::kListNumberingOne : GUI::kListNumberingZero);
}

const Common::String &SaveLoadChooser::getResultString() const {
	return selectedRowText(_list);
}

void SaveLoadChooser::setList(const Common::StringList &list) {
	GUI::ChooserDialog::setList(list);
}

// Both base classes declare this method. The single override lets the menu, which knows only
// BaseSaveLoadChooser, reach the one of the GUI chooser; setList() does the same.
int SaveLoadChooser::runModal() {
	return GUI::ChooserDialog::runModal();
}

void SaveLoadChooser::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	const int sel = _list->getSelected();
	switch (cmd) {
	case GUI::kListItemActivatedCmd:
	case GUI::kListItemDoubleClickedCmd:
		// An edit that the choose button ends activates the row too: close only once.
		if (rowUsable(_list, _saveMode) && isVisible())
			chooseRow(*this, _list, sel);
		break;
	case GUI::kChooseCmd:
		chooseRow(*this, _list, sel);
		break;
	case GUI::kListSelectionChangedCmd:
		// When saving, a selected row goes straight into editing so that its description can be
		// typed.
		if (_saveMode)
			_list->startEditMode();
		enableChooseButton(_chooseButton, rowUsable(_list, _saveMode));
		break;
	default:
		GUI::ChooserDialog::handleCommand(sender, cmd, data);
		break;
	}
}

// ---- the chooser with thumbnails ----

SaveLoadChooserEx::SaveLoadChooserEx(const Common::String &title, const Common::String &buttonLabel, bool saveMode,
                                     ScummEngine *engine)
	: GUI::Dialog(8, 8, 0, 0), _saveMode(saveMode), _vm(engine) {
	GUI::NewGui &gui = g_gui;
	OSystem *sys = OSystem::instance();
	_w = (uint16)(sys->getOverlayWidth() - 16);
	_h = (uint16)(sys->getOverlayHeight() - 16);
	// On an overlay 640 x 480 these are 624 and 464. The list then covers x 10 to 434 and y 18 to
	// 426, the preview side covers x 442 to 610, and the buttons start at y 432.
	const int w = _w, h = _h;
	const int f = gui.getFontHeight();

	new GUI::StaticTextWidget(this, 10, 6, w - 20, f + 2, title, Graphics::kTextAlignCenter, GUI::kBigWidgetSize);

	_list = new GUI::ListWidget(this, 10, 18, w - 200, h - 56, GUI::kBigWidgetSize);
	_list->setEditable(saveMode);
	_list->setNumberingMode(saveMode ? GUI::kListNumberingOne : GUI::kListNumberingZero);

	// Games of 200 or 400 lines, and the 350-line Hercules screen, have 4:3 thumbnails
	// of fewer lines.
	const int screenHeight = sys->getHeight();
	const bool shortThumbnail = screenHeight % 200 == 0 || screenHeight == 350;
	const int thumbHeight = shortThumbnail ? 108 : 128;
	_gfxWidget = new GUI::GraphicsWidget(this, w - 182, 18, 168, thumbHeight);
	_gfxWidget->_flags |= GUI::kWidgetBorder;

	// The labels start right below the picture, which begins at 18: 18 + 108 = 126 or 18 + 128 =
	// 146. A change of the picture's height has to be repeated here.
	int y = shortThumbnail ? 126 : 146;
	_dateLabel = new GUI::StaticTextWidget(this, w - 182, y, 168, f + 2, "No date saved", Graphics::kTextAlignCenter,
	                                       GUI::kBigWidgetSize);
	y += f + 2;
	_timeLabel = new GUI::StaticTextWidget(this, w - 182, y, 168, f + 2, "No time saved", Graphics::kTextAlignCenter,
	                                       GUI::kBigWidgetSize);
	y += f + 2;
	_playtimeLabel = new GUI::StaticTextWidget(this, w - 182, y, 168, f + 2, "No playtime saved",
	                                           Graphics::kTextAlignCenter, GUI::kBigWidgetSize);
	// updateInfos() redraws the labels on their own, over the text of the row selected before.
	_dateLabel->_flags |= GUI::kWidgetClearBg;
	_timeLabel->_flags |= GUI::kWidgetClearBg;
	_playtimeLabel->_flags |= GUI::kWidgetClearBg;

	addButton(this, w - 236, h - 32, "Cancel", GUI::kCloseCmd, 0, GUI::kBigWidgetSize);
	_chooseButton = addButton(this, w - 118, h - 32, buttonLabel, GUI::kChooseCmd, 0, GUI::kBigWidgetSize);
	_chooseButton->_flags &= ~GUI::kWidgetEnabled;
}

const Common::String &SaveLoadChooserEx::getResultString() const {
	return selectedRowText(_list);
}

void SaveLoadChooserEx::setList(const Common::StringList &list) {
	// Nothing is selected now, so nothing can be chosen until a row is.
	_list->setList(list);
	_chooseButton->_flags &= ~GUI::kWidgetEnabled;
}

int SaveLoadChooserEx::runModal() {
	// The same chooser is opened again and again, so the picture from its last run is dropped
	// first.
	_gfxWidget->setGfx(nullptr);
	return GUI::Dialog::runModal();
}

// A slot of -1 stands for no selection: it clears the picture and shows the "No ... saved" texts,
// as a slot without an information block does.
void SaveLoadChooserEx::updateInfos(int slot) {
	Graphics::Surface *thumb = slot >= 0 ? _vm->getSlotThumbnail(slot) : nullptr;
	_gfxWidget->setGfx(thumb);
	if (thumb) {
		// The surface belongs to this method: free() releases its pixels and delete the object
		// itself.
		thumb->free();
		delete thumb;
	}
	_gfxWidget->draw();

	SaveInfo info;
	const bool found = slot >= 0 && _vm->getSlotInfo(slot, &info);
	char date[32], time[32], playtime[32];
	// info is filled only when the block was found; in the other case null is passed and its
	// contents stay unread.
	formatSaveInfo(found ? &info : nullptr, date, time, playtime);
	_dateLabel->setLabel(date);
	_dateLabel->draw();
	_timeLabel->setLabel(time);
	_timeLabel->draw();
	_playtimeLabel->setLabel(playtime);
	_playtimeLabel->draw();
}

void SaveLoadChooserEx::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	const int sel = _list->getSelected();
	switch (cmd) {
	case GUI::kListItemActivatedCmd:
	case GUI::kListItemDoubleClickedCmd:
		if (rowUsable(_list, _saveMode) && isVisible())
			chooseRow(*this, _list, sel);
		break;
	case GUI::kChooseCmd:
		// Needs no rowUsable() test, because the button is disabled until a selection passes that
		// test below.
		chooseRow(*this, _list, sel);
		break;
	case GUI::kListSelectionChangedCmd:
		// Row 4 is slot 5 when saving and slot 4 when loading. The negative case must be sorted
		// out first, or -1 + 1 would show the autosave's data with no row selected.
		updateInfos(sel < 0 ? -1 : _saveMode ? sel + 1 : sel);
		if (_saveMode)
			_list->startEditMode();
		enableChooseButton(_chooseButton, rowUsable(_list, _saveMode));
		break;
	case GUI::kCloseCmd:
		// Set before the base class handles the command, so that the menu sees a cancelled choice
		// and not an older row.
		setResult(-1);
		GUI::Dialog::handleCommand(sender, cmd, data);
		break;
	default:
		GUI::Dialog::handleCommand(sender, cmd, data);
		break;
	}
}

} // End of namespace Scumm
