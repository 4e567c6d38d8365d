// Broken Sword 1: the message box the engine shows the player before it stops or goes on.
#include "sword1/message.h"

#include "gui/message.h"

namespace Sword1 {

std::function<void(const char *text)> messageBoxHook;

void showMessageBox(const char *text) {
	if (messageBoxHook) {
		messageBoxHook(text);
		return;
	}
	GUI::MessageDialog dialog(text, "OK");
	dialog.runModal();
}

} // End of namespace Sword1
