// Message boxes and the timed message.
#include "gui/message.h"

#include "common/system.h"
#include "gui/newgui.h"
#include "gui/widget.h"

namespace GUI {

namespace {

const char kDefaultButtonHotkey = 10; // a line feed
const int kReturnKey = 13;
const int kKeypadEnterKey = 271;

} // End of anonymous namespace

MessageDialog::MessageDialog(const Common::String &message, const char *defaultButton, const char *altButton)
	: Dialog(30, 20, 260, 124) {
	NewGui &gui = g_gui;
	OSystem *sys = OSystem::instance();
	const int screenW = sys->getOverlayWidth();
	const int screenH = sys->getOverlayHeight();
	const bool big = screenW >= 400 && screenH >= 300;
	const int ws = big ? kBigWidgetSize : kNormalWidgetSize;
	const int buttonWidth = big ? 108 : 72;
	const int buttonHeight = big ? 24 : 16;

	Common::StringList lines;
	const int maxlineWidth = gui.getFont()->wordWrapText(message, screenW - 40, lines);

	// Never narrower than its buttons, so that an empty or short text still shows them
	// inside the box.
	int width = maxlineWidth + 20;
	int minWidth = 0;
	if (defaultButton && altButton)
		minWidth = 2 * buttonWidth + 30;
	else if (defaultButton || altButton)
		minWidth = buttonWidth + 20;
	if (width < minWidth)
		width = minWidth;

	int height = 16;
	if (defaultButton || altButton)
		height += buttonHeight + 8;

	const int lineHeight = gui.getFontHeight() + 2;
	int lineCount = lines.size();
	const int maxLines = (screenH - 20 - height) / lineHeight;
	if (lineCount > maxLines)
		lineCount = maxLines > 0 ? maxLines : 0;
	height += lineCount * lineHeight;

	_w = (uint16)width;
	_h = (uint16)height;
	_x = (int16)((screenW - width) / 2);
	_y = (int16)((screenH - height) / 2);

	for (int i = 0; i < lineCount; i++) {
		new StaticTextWidget(this, 10, 10 + i * lineHeight, width - 20, lineHeight, lines[i],
		                     Graphics::kTextAlignCenter, ws);
	}

	int okButtonPos, cancelButtonPos;
	if (defaultButton && altButton) {
		okButtonPos = (width - 2 * buttonWidth) / 2;
		cancelButtonPos = buttonWidth + okButtonPos + 10;
	} else {
		okButtonPos = cancelButtonPos = (width - buttonWidth) / 2;
	}

	const int buttonY = height - buttonHeight - 8;
	if (defaultButton)
		addButton(this, okButtonPos, buttonY, defaultButton, kOkCmd, kDefaultButtonHotkey, ws);
	if (altButton)
		addButton(this, cancelButtonPos, buttonY, altButton, kCancelCmd, (char)23, ws);
}

void MessageDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == kOkCmd) {
		setResult(kMessageOK);
		close();
	} else if (cmd == kCancelCmd) {
		setResult(kMessageCancel);
		close();
	} else {
		Dialog::handleCommand(sender, cmd, data);
	}
}

void MessageDialog::handleKeyDown(uint16 ascii, int keycode, int modifiers) {
	// The default button's hot key is a line feed, which no key gives alone: Return and
	// Enter stand for it, through the button, so that they do what clicking it does.
	if (keycode == kReturnKey || keycode == kKeypadEnterKey)
		ascii = kDefaultButtonHotkey;
	Dialog::handleKeyDown(ascii, keycode, modifiers);
}

TimedMessageDialog::TimedMessageDialog(const Common::String &message, uint32 duration)
	: MessageDialog(message, nullptr, nullptr) {
	_timer = getMillis() + duration;
}

void TimedMessageDialog::handleIdleTick() {
	MessageDialog::handleIdleTick();
	if (getMillis() > _timer)
		close();
}

void showTimedMessage(const char *message, uint32 duration) {
	TimedMessageDialog dialog(message ? message : "", duration);
	dialog.runModal();
}

} // End of namespace GUI
