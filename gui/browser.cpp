// The folder and file chooser.
#include "gui/browser.h"

#include "common/system.h"
#include "gui/ListWidget.h"
#include "gui/chooser.h"
#include "gui/newgui.h"
#include "gui/widget.h"

namespace GUI {

// Lets the user walk through folders and pick a folder or a file. Each move sets _node and calls
// updateListing(), which refills _nodeContent and the list widget in the same order, so that a
// list index can be used directly on _nodeContent. A pick ends in choose(), which stores the node,
// sets the result to 1 and closes.
BrowserDialog::BrowserDialog(const char *title, bool dirBrowser)
	: Dialog(20, 10, 320 - 2 * 20, 200 - 2 * 10), _fileList(nullptr), _currentPath(nullptr), _node(), _nodeContent(),
	  _choice(), _isDirBrowser(dirBrowser) {
	NewGui &gui = g_gui;
	OSystem *sys = OSystem::instance();
	const int screenW = sys->getOverlayWidth();
	const int screenH = sys->getOverlayHeight();
	const bool big = screenW >= 400 && screenH >= 300;
	const int ws = big ? kBigWidgetSize : kNormalWidgetSize;
	const int buttonWidth = big ? 108 : 72;
	const int buttonHeight = big ? 24 : 16;
	const int f = gui.getFontHeight();

	_w = (uint16)(screenW * 7 / 8);
	_h = (uint16)(screenH * 9 / 10);
	_x = (int16)((screenW - _w) / 2);
	_y = (int16)((screenH - _h) / 2);

	new StaticTextWidget(this, 10, f + 2, _w - 20, f + 2, title ? title : "", Graphics::kTextAlignCenter, ws);
	// The text is a placeholder; updateListing() puts the path in before the dialog opens.
	_currentPath = new StaticTextWidget(this, 10, 2 * f + 4, _w - 20, f + 2, "DUMMY", Graphics::kTextAlignLeft, ws);

	_fileList = new ListWidget(this, 10, 3 * f + 6, _w - 20, _h - 3 * f - buttonHeight - 20, ws);
	_fileList->setNumberingMode(kListNumberingOff);
	_fileList->setEditable(false);

	const int buttonY = _h - buttonHeight - 8;
	addButton(this, 10, buttonY, "Go up", kGoUpCmd, 0, ws);
	addButton(this, _w - 2 * buttonWidth - 20, buttonY, "Cancel", kCloseCmd, 0, ws);
	addButton(this, _w - buttonWidth - 10, buttonY, "Choose", kChooseCmd, 0, ws);
}

// Keeps the folder of the last run if it still exists, else falls back to a default-built node.
// The listing is read again each time, so changes on disk show up.
void BrowserDialog::open() {
	if (!_node.isValid() || !_node.isDirectory())
		_node = FilesystemNode();
	updateListing();
	Dialog::open();
}

void BrowserDialog::updateListing() {
	_currentPath->setLabel(_node.path());

	// A working folder that has gone away leaves nothing to list.
	if (_node.isDirectory())
		_nodeContent = _node.listDir(_isDirBrowser ? AbstractFilesystemNode::kListDirectoriesOnly
		                                           : AbstractFilesystemNode::kListAll);
	else
		_nodeContent.clear();
	// Must come before the names are collected, or the rows would no longer match _nodeContent.
	_nodeContent.sort();

	Common::StringList list;
	for (int i = 0; i < _nodeContent.size(); i++) {
		Common::String name = _nodeContent[i].displayName();
		// The slash tells folders from files; in folder mode each entry is a folder, so it is left
		// out.
		if (!_isDirBrowser && _nodeContent[i].isDirectory())
			name += "/";
		list.push_back(name);
	}
	_fileList->setList(list);
	_fileList->scrollTo(0);

	draw();
}

void BrowserDialog::choose(const FilesystemNode &node) {
	_choice = node;
	setResult(1);
	close();
}

void BrowserDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
	case kChooseCmd: {
		const int selection = _fileList->getSelected();
		if (_isDirBrowser) {
			// With nothing selected the folder on show is the choice.
			choose(selection >= 0 ? _nodeContent[selection] : _node);
		} else if (selection >= 0) {
			// A copy, because updateListing() replaces the contents of _nodeContent.
			const FilesystemNode node = _nodeContent[selection];
			if (node.isDirectory()) {
				_node = node;
				updateListing();
			} else {
				choose(node);
			}
		}
		break;
	}
	case kGoUpCmd:
		_node = _node.getParent();
		updateListing();
		break;
	case kListItemActivatedCmd:
	case kListItemDoubleClickedCmd: {
		const int item = (int)data;
		// The index comes from the sender, so it is checked against the present listing before
		// use.
		if (item < 0 || item >= _nodeContent.size())
			break;
		const FilesystemNode node = _nodeContent[item];
		if (node.isDirectory()) {
			_node = node;
			updateListing();
		} else if (!_isDirBrowser) {
			// In folder mode a double click or activation just enters folders; the pick itself
			// needs the choose button.
			choose(node);
		}
		break;
	}
	default:
		Dialog::handleCommand(sender, cmd, data);
		break;
	}
}

} // End of namespace GUI
