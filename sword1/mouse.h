// Broken Sword 1: the pointer, the objects under it and their mouse scripts.
#ifndef SWORD1_MOUSE_H
#define SWORD1_MOUSE_H

#include "common/types.h"

class OSystem;

namespace Sword1 {

struct Object;
class Logic;
class Menu;
class ObjectMan;
class ResMan;

class Mouse {
public:
	Mouse(OSystem *system, ResMan *resMan, ObjectMan *objMan);
	~Mouse();

	void useLogicAndMenu(Logic *logic, Menu *menu);
	// At start-up and after every restore or restart.
	void initialize();
	// An object of the shown room under the pointer's reach this cycle.
	void addToList(uint32 id, Object *compact);
	// Once a frame: pointer position (screen pixels) and the frame's button events.
	void engine(uint16 x, uint16 y, uint16 buttons);
	void animate();
	void setPointer(uint32 resourceId);
	void setLuggage(uint32 resourceId);
	void controlPanel(bool on);
	// This frame's button events (2 left down, 4 left up, 8 right down, 16 right up).
	uint16 buttonEvents() const;
	void giveCoords(int16 *x, int16 *y) const;

	void fnNoHuman();
	void fnAddHuman();
	void fnBlankMouse();
	void fnNormalMouse();
	void fnLockMouse();
	void fnUnlockMouse();

	static const int kMaxHitObjects = 30;
	static const uint32 kNormalPointer = 0x04010000;
	static const int kPointerCount = 17;

	// The built image: frame count, width, height, hot spot, then the frames.
	const byte *image() const { return _image; }
	uint16 hitCount() const { return _numObjs; }

private:
	struct HitEntry {
		uint32 id;
		Object *compact;
	};
	// Builds the image of a pointer with its luggage; 0 for either means none.
	void createPointer(uint32 pointerId, uint32 luggageId);
	void runScript(Object *compact, int32 script);

	OSystem *_system;
	Logic *_logic;
	Menu *_menu;
	HitEntry _objList[kMaxHitObjects];
	ResMan *_resMan;
	[[maybe_unused]] ObjectMan *_objMan;
	uint16 _mouseX, _mouseY;
	uint32 _currentPtrId, _currentLuggageId, _frame;
	byte *_image;
	uint16 _numObjs;
	uint16 _pending, _state;
	int32 _getOff;
	uint8 _inTopMenu, _inPanel;
	// The pointer the panel replaced, for the whole engine.
	static uint32 _savedPtrId;
};

} // End of namespace Sword1

#endif
