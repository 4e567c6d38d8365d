// Broken Sword 2: the mouse engine: hot zones, the pointer and its label, clicks, the
// mouse modes, the menu bars and the conversation chooser.
#ifndef SWORD2_MOUSE_H
#define SWORD2_MOUSE_H

#include "common/rect.h"
#include "common/types.h"

namespace Sword2 {

class Sword2Engine;
struct BuildUnit;

// Mouse modes.
enum {
	kMouseNormal = 0,
	kMouseMenu = 1,
	kMouseDrag = 2,
	kMouseSystemMenu = 3,
	kMouseHolding = 4
};

// The two menu bars.
enum {
	kMenuTop = 0,
	kMenuBottom = 1
};

class Mouse {
public:
	explicit Mouse(Sword2Engine *vm);
	~Mouse();

	void getPos(int &x, int &y) const {
		x = _pos.x;
		y = _pos.y;
	}
	void setPos(int16 x, int16 y) {
		_pos.x = x;
		_pos.y = y;
	}

	void clearMouseList() { _curMouse = 0; }
	void registerMouse(byte *ob_mouse, BuildUnit *build_unit);
	void registerPointerText(int32 text_id);
	void runMouseCycle();

	void setPointer(uint32 res);
	// One step of the pointer's animation; 1 when there is no pointer shape.
	int32 advancePointerFrame();
	void setLuggage(uint32 res);
	void setObjectHeld(uint32 res);
	void hidePointer();
	void noHuman();
	void addHuman();
	void refreshInventory();
	void startConversation();
	void endConversation();
	void addSubject(int32 res, int32 ref);
	// The chosen reference, or -1 while no choice is made.
	int32 runChooser();
	void checkPlayerActivity(uint32 seconds);
	void resetPlayerActivityDelay() { _idleCycles = 0; }
	void pauseMouse();
	void unpauseMouse();
	void removePointerText();

	// Menu bars.
	int32 hideMenu(uint8 menu);
	void closeMenusAtOnce();
	void addMenuObject(byte *ptr);
	void buildSystemMenu();
	void animateMenus();

	bool getObjectLabels() const { return _objectLabels; }
	void setObjectLabels(bool b) { _objectLabels = b; }
	uint32 getMouseMode() const { return _mode; }
	bool isChoosing() const { return _chooserOpen; }
	bool isPointerOff() const { return _pointerOff; }
	uint32 getTouching() const { return _touching; }
	void setTouching(uint32 id) { _touching = id; }

private:
	Sword2Engine *_vm;
	Common::Point _pos;
	uint32 _curMouse;
	bool _chooserOpen;
	uint32 _mode;
	bool _pointerOff;
	uint32 _idleCycles;
	uint32 _touching;
	bool _objectLabels;
};

} // End of namespace Sword2

#endif
