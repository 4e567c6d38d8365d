// Commands between GUI objects, and the base of dialogs and widgets.
#ifndef GUI_OBJECT_H
#define GUI_OBJECT_H

#include "common/types.h"

namespace GUI {

class Widget;
class CommandSender;

// A command code or type tag: four characters, the first in the most significant byte.
constexpr uint32 fourCC(const char (&s)[5]) {
	return ((uint32)(uint8)s[0] << 24) | ((uint32)(uint8)s[1] << 16) | ((uint32)(uint8)s[2] << 8) | (uint32)(uint8)s[3];
}

enum : uint32 {
	kCloseCmd = fourCC("clos") // close the dialog
};

// Receives the commands of widgets and other senders.
class CommandReceiver {
public:
	virtual ~CommandReceiver() {}
	// Does nothing by default.
	virtual void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
		(void)sender;
		(void)cmd;
		(void)data;
	}
};

// Sends a command code with a 32-bit datum to its target.
class CommandSender {
public:
	explicit CommandSender(CommandReceiver *target) : _target(target) {}
	virtual ~CommandSender() {}

	void setTarget(CommandReceiver *target) { _target = target; }
	CommandReceiver *getTarget() const { return _target; }

	// Passed on to the target's handleCommand unless the target is null or cmd is 0.
	virtual void sendCommand(uint32 cmd, uint32 data) {
		if (_target && cmd)
			_target->handleCommand(this, cmd, data);
	}

	CommandReceiver *_target; // may be null
};

// Base of dialogs and widgets: a rectangle and the head of a chain of child widgets.
// A dialog's position is in overlay pixels; a widget's is relative to its boss.
class GuiObject : public CommandReceiver {
public:
	int16 _x, _y;
	uint16 _w, _h;
	Widget *_firstWidget; // newest child first; each widget deletes the ones after it

	GuiObject(int x, int y, int w, int h) : _x((int16)x), _y((int16)y), _w((uint16)w), _h((uint16)h), _firstWidget(nullptr) {}

	// Position on the overlay.
	virtual int16 getAbsX() const = 0;
	virtual int16 getAbsY() const = 0;
	// The origin the children's positions are relative to.
	virtual int16 getChildX() const { return getAbsX(); }
	virtual int16 getChildY() const { return getAbsY(); }
	virtual uint16 getWidth() const { return _w; }
	virtual uint16 getHeight() const { return _h; }
	virtual bool isVisible() const = 0;
	virtual void draw() = 0;
	virtual void releaseFocus() = 0;
};

} // End of namespace GUI

#endif
