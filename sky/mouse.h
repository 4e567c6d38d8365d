// The pointer: finding the object under it and running its enter, leave and click scripts,
// its shapes (system and carried-object cursors), and handing control to and from the player.
#ifndef SKY_MOUSE_H
#define SKY_MOUSE_H

#include "common/types.h"

class OSystem;

namespace Sky {

class Disk;
class Logic;
class SkyCompact;

class Mouse {
public:
	// System cursor frames.
	enum {
		kMouseObject = 0,
		kMouseNormal = 1,
		kMouseDisk = 2,
		kMouseDown = 3,
		kMouseRight = 4,
		kMouseLeft = 5,
		kMouseBlank = 6,
		kMouseCross = 7,
		kMouseUp = 8
	};

	// Loads the system cursors (60300) and the object cursors (60301).
	Mouse(OSystem *system, Disk *disk, SkyCompact *compact);
	~Mouse();

	void useLogicInstance(Logic *logic) { _skyLogic = logic; }

	// Once a frame, with the pointer position in screen pixels: the item under the pointer
	// and its scripts, then the click.
	void update(uint16 x, uint16 y);
	// From the event pump: 2 left, 1 right. A left press also marks the left button held.
	void setButton(uint8 button) {
		_button = button;
		if (button == 2)
			_leftHeld = true;
	}
	// From every event pump that takes a left-button-up event.
	void leftButtonUp() { _leftHeld = false; }
	bool leftButtonHeld() const { return _leftHeld; }
	// Whether a button went down (or '.' was pressed) since the last call; clears it.
	bool takeClick();
	void setClickPending() { _clickPending = 1; }

	// Shows system cursor frame with its hot spot (frame 6 hides the pointer).
	void setCursor(uint16 frame, uint8 hotX, uint8 hotY);
	void resetCursor() { setCursor(_currentCursor, 0, 0); }
	// The held object's open or closed hand (the normal pointer when nothing is held).
	void setHandCursor(bool open);
	uint16 currentCursor() const { return _currentCursor; }

	// Gives the player control: pointer and buttons on, the item under the pointer found
	// anew. Returns 1.
	bool addHuman();
	// The pointer in game coordinates into safex and safey.
	void saveCoords();
	void lockPointer();
	void unlockPointer();
	// Until the left button is up (or a quit arrives): at once when a pump already took its
	// release.
	void waitForRelease();
	// Object cursors of a section (60301, or 60302 in section 5).
	void loadObjectCursors(uint16 fileNr);

	uint16 x() const { return _x; }
	uint16 y() const { return _y; }

private:
	Mouse(const Mouse &);
	Mouse &operator=(const Mouse &);

	// Finds the item at game coordinates (x, y) and runs its enter and leave scripts.
	void pointerEngine(uint16 xPos, uint16 yPos);
	// Hands a pending click to the script variable and the item's click script.
	void buttonEngine();

	uint8 _clickPending;
	uint16 _button;
	bool _leftHeld; // a left press was taken and its release not yet
	uint16 _x, _y;
	uint16 _currentCursor;
	byte *_cursorData;
	uint32 _cursorSize;
	byte *_objectCursorData;
	uint32 _objectCursorSize;
	OSystem *_system;
	Disk *_skyDisk;
	Logic *_skyLogic;
	SkyCompact *_skyCompact;
};

} // End of namespace Sky

#endif
