// Broken Sword 1: the message box the engine shows the player before it stops or goes on.
#ifndef SWORD1_MESSAGE_H
#define SWORD1_MESSAGE_H

#include <functional>

namespace Sword1 {

// Shows text in a modal box with the one button "OK".
void showMessageBox(const char *text);

// When set, takes the text in place of the box (the tests read it there).
extern std::function<void(const char *text)> messageBoxHook;

} // End of namespace Sword1

#endif
