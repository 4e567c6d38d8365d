// Message boxes: a wrapped text with up to two buttons, or none and a timeout.
#ifndef GUI_MESSAGE_H
#define GUI_MESSAGE_H

#include "common/str.h"
#include "gui/dialog.h"

namespace GUI {

enum {
	kMessageOK = 1,
	kMessageCancel = 0
};

enum : uint32 {
	kOkCmd = fourCC("OK  "),
	kCancelCmd = fourCC("CNCL")
};

// Centred on the overlay and sized to the text; a text too long for the screen loses
// the lines that do not fit. runModal(): kMessageOK after the default button,
// kMessageCancel after the other one, -1 after Escape.
class MessageDialog : public Dialog {
public:
	// Either label may be null: no such button.
	MessageDialog(const Common::String &message, const char *defaultButton = "OK", const char *altButton = nullptr);

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	// Return and the keypad's Enter press the default button.
	void handleKeyDown(uint16 ascii, int keycode, int modifiers) override;
};

// A message without buttons that closes by itself once duration milliseconds have
// passed since it was built; runModal() then gives 0.
class TimedMessageDialog : public MessageDialog {
public:
	TimedMessageDialog(const Common::String &message, uint32 duration);

	void handleIdleTick() override;

protected:
	uint32 _timer;
};

// The platform's on-screen message: a timed message box run at once.
void showTimedMessage(const char *message, uint32 duration);

} // End of namespace GUI

#endif
