// The chooser dialog.
#include "gui/chooser.h"

#include "common/system.h"
#include "gui/ListWidget.h"
#include "gui/newgui.h"
#include "gui/widget.h"

namespace GUI {

// Presents a list of texts and returns the index of the one picked. The list widget reports to
// handleCommand(), which keeps the choose button enabled only while something is selected and
// turns a button press or a double click into the dialog's result. Call setList() to fill it
// before running the dialog.
ChooserDialog::ChooserDialog(const Common::String &title, const Common::String &buttonLabel, int height)
	: Dialog(8, (int16)((200 - height) / 2), 304, (uint16)height) {
	NewGui &gui = g_gui;
	OSystem *sys = OSystem::instance();
	const int screenW = sys->getOverlayWidth();
	const int screenH = sys->getOverlayHeight();
	const bool big = screenW >= 400 && screenH >= 300;
	const int ws = big ? kBigWidgetSize : kNormalWidgetSize;
	const int buttonWidth = big ? 108 : 72;
	const int buttonHeight = big ? 24 : 16;
	const int fontHeight = gui.getFontHeight();

	// A height of 140 becomes 336 on a 480-line overlay.
	_h = (uint16)(height * screenH / 200);
	_w = (uint16)(screenW - 16);
	_x = (int16)((screenW - _w) / 2);
	_y = (int16)((screenH - _h) / 2);

	new StaticTextWidget(this, 10, 6, _w - 20, fontHeight + 2, title, Graphics::kTextAlignCenter, ws);

	_list = new ListWidget(this, 10, fontHeight + 10, _w - 20, _h - (fontHeight + 10) - buttonHeight - 12, ws);
	_list->setNumberingMode(kListNumberingOff);

	const int buttonY = _h - buttonHeight - 8;
	addButton(this, _w - 2 * buttonWidth - 20, buttonY, "Cancel", kCloseCmd, 0, ws);
	_chooseButton = addButton(this, _w - buttonWidth - 10, buttonY, buttonLabel, kChooseCmd, 0, ws);
	_chooseButton->_flags &= ~kWidgetEnabled;
}

void ChooserDialog::setList(const Common::StringList &list) {
	_list->setList(list);
	_chooseButton->_flags &= ~kWidgetEnabled;
}

void ChooserDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	// Read before the switch, so the index is fixed before endEditMode() touches the list.
	const int item = _list->getSelected();
	switch (cmd) {
	case kChooseCmd:
	case kListItemDoubleClickedCmd:
		_list->endEditMode();
		setResult(item);
		close();
		break;
	case kListSelectionChangedCmd:
		if (item >= 0)
			_chooseButton->_flags |= kWidgetEnabled;
		else
			_chooseButton->_flags &= ~kWidgetEnabled;
		// Changing the flag alone leaves the old look on the screen.
		_chooseButton->draw();
		break;
	case kCloseCmd:
		// Cancel must differ from index 0, which is a valid choice.
		setResult(-1);
		Dialog::handleCommand(sender, cmd, data);
		break;
	default:
		Dialog::handleCommand(sender, cmd, data);
		break;
	}
}

} // End of namespace GUI
