// Broken Sword 1: the object bar at the top and the subject bar at the bottom.
#ifndef SWORD1_MENU_H
#define SWORD1_MENU_H

#include "common/types.h"

namespace Sword1 {

struct Object;
class Mouse;
class Screen;

enum {
	kMenuTop = 0,  // the object bar
	kMenuBot = 1   // the subject bar
};

class Menu {
public:
	Menu(Screen *screen, Mouse *mouse);
	~Menu();

	// One fade step of a bar (kMenuTop or kMenuBot), once a frame.
	void refresh(uint8 bar);
	void openObjectBar();
	void closeObjectBar();
	void releaseObjectBar();
	void openChooser(Object *compact);
	void closeChooser();
	void addSubject(uint32 subject);
	void checkObjectBar();
	// The chooser mode's step: true when a choice was made (it is in HELD_OBJECT).
	bool chooserLogic(Object *compact);

private:
	Screen *_screen;
	Mouse *_mouse;
};

} // End of namespace Sword1

#endif
