// Broken Sword 2: the mouse engine: hot zones, the pointer and its label, clicks, the mouse
// modes, the two menu bars and their icons, the conversation chooser, and the pointer and
// luggage shapes composed into one cursor.
#ifndef SWORD2_MOUSE_H
#define SWORD2_MOUSE_H

#include "common/rect.h"
#include "common/types.h"

#include <vector>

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

// The two menu bars and their states.
enum {
	kMenuTop = 0,
	kMenuBottom = 1
};

enum {
	kMenuHidden = 0,
	kMenuShown = 1,
	kMenuOpening = 2,
	kMenuClosing = 3,
	kMenuClosed = 4
};

// Result codes of the menu operations.
enum {
	kErrInvalidMenu = 0x60000,
	kErrInvalidPocket = 0x60001,
	kErrMenuState = 0x60002
};

struct MouseListEntry {
	Common::Rect rect; // world coordinates, bottom and right exclusive
	int32 priority = 0; // 0 tested first
	int32 pointer = 0;
	int32 id = 0;
	int32 pointerText = 0; // text resource << 16 | line; 0 = no label
};

struct MenuItem {
	int32 iconRes;
	int32 luggageRes;
};

struct SubjectEntry {
	uint32 res;
	uint32 ref;
};

// A pointer or luggage shape: the six header bytes and a copy of the frame table and frames.
struct CursorAnim {
	uint8 kind;
	uint8 frameCount;
	int8 hotX;
	int8 hotY;
	uint8 width;
	uint8 height;
	byte *data;
	uint32 dataSize;
};

class Mouse {
public:
	enum {
		kMaxMouseEvents = 50,
		kMaxSubjects = 30,
		kTotalPockets = 15,
		kMaxInventory = 15 + 10,
		kIconSize = 35 * 30,
		kCursorMax = 80
	};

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

	// ---- hot zones and the mouse engine ----
	void clearMouseList() { _curMouse = 0; }
	void registerMouse(byte *ob_mouse, BuildUnit *build_unit);
	void registerPointerText(int32 text_id);
	void runMouseCycle();
	uint32 mouseListCount() const { return _curMouse; }
	const MouseListEntry *mouseList() const { return _mouseList; }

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

	// ---- the menu bars ----
	int32 showMenu(uint8 menu);
	int32 hideMenu(uint8 menu);
	int32 setPocketIcon(uint8 menu, uint8 pocket, const byte *icon);
	void closeMenusAtOnce();
	void animateMenus();
	// The time animateMenus next has a step to take (it keeps its pace even while no bar moves).
	uint32 nextMenuStep() const;
	void addMenuObject(byte *ptr);
	void buildInventoryMenu();
	void buildSystemMenu();
	uint8 getMenuStatus(uint8 menu) const { return _menuState[menu]; }
	uint8 pocketZoom(uint8 menu, uint8 pocket) const { return _pocketZoom[menu][pocket]; }
	const byte *pocketIcon(uint8 menu, uint8 pocket) const { return _pocketIcons[menu][pocket]; }
	uint32 inventoryCount() const { return _inventoryCount; }
	const MenuItem *inventory() const { return _inventoryList; }

	// ---- the pointer and luggage cursor ----
	void setPointer(uint32 res);
	void setLuggage(uint32 res);
	int32 setPointerAnim(const byte *data, int32 size, int32 flash);
	int32 setLuggageAnim(const byte *data, int32 size);
	// One step of the pointer's animation; 1 when there is no pointer shape.
	int32 advancePointerFrame();
	void drawMouse();
	uint32 getPointerRes() const { return _pointerRes; }
	uint32 getLuggageRes() const { return _luggageRes; }
	uint8 getPointerFrame() const { return _pointerFrame; }

	bool getObjectLabels() const { return _objectLabels; }
	void setObjectLabels(bool b) { _objectLabels = b; }
	uint32 getMouseMode() const { return _mode; }
	void setMouseMode(uint32 mode) { _mode = mode; }
	bool isChoosing() const { return _chooserOpen; }
	bool isPointerOff() const { return _pointerOff; }
	uint32 getTouching() const { return _touching; }
	void setTouching(uint32 id) { _touching = id; }
	uint32 idleCycles() const { return _idleCycles; }

private:
	int32 findObjectUnderPointer();
	void showPointerText(int32 text_id, int32 pointer);
	void trackTouchedObject();
	int pocketAtPointer(int count) const;
	void countIdleCycles();
	void clearTouching();
	void normalMouse();
	void menuMouse();
	void dragMouse();
	void systemMenuMouse();
	void mouseOnOff();
	void holdingMouse();
	// The name of a resource for a log line; opened only when the line is shown.
	const char *objectName(uint32 res, char *buf);
	int32 setShape(CursorAnim &anim, const byte *data, int32 size);
	void decodeCursorFrame(byte *dst, const CursorAnim &anim, int frame, int dstPitch, int xOff, int yOff);
	// The grey or coloured image of an icon resource, copied into a pocket.
	void setPocketFromIcon(uint8 menu, uint8 pocket, uint32 iconRes, bool coloured);

	Sword2Engine *_vm;
	Common::Point _pos;
	MouseListEntry _mouseList[kMaxMouseEvents];
	uint32 _curMouse;
	MenuItem _tempList[kMaxInventory];
	uint32 _totalTemp;
	MenuItem _inventoryList[kMaxInventory];
	uint32 _inventoryCount;
	SubjectEntry _subjectList[kMaxSubjects];
	uint32 _defaultReply;
	bool _chooserOpen;
	uint8 _menuState[2];
	byte *_pocketIcons[2][kTotalPockets];
	uint8 _pocketZoom[2][kTotalPockets];
	uint8 _iconCount;
	uint32 _pointerRes;
	CursorAnim _pointerAnim;
	CursorAnim _luggageAnim;
	// The cursors made from the two shapes, by pointer frame, while the shapes stay: the
	// pointer's animation shows them over and over.
	std::vector<std::vector<byte>> _cursors;
	uint8 _pointerFrame;
	uint32 _mode;
	bool _pointerOff;
	bool _modeLocked;
	uint32 _luggageRes;
	uint32 _heldLuggage;
	int32 _lastButton;
	int32 _thisButton;
	uint32 _pointerTextBloc;
	uint32 _idleCycles;
	bool _examining;
	uint32 _touching;
	uint32 _lastTouching;
	bool _objectLabels;
	uint32 _dragPocket;
	bool _pointerFlicked;
	uint32 _lastMenuTime;
};

} // End of namespace Sword2

#endif
