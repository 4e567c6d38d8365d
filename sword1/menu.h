// Broken Sword 1: the object bar at the top and the subject bar at the bottom.
#ifndef SWORD1_MENU_H
#define SWORD1_MENU_H

#include "common/types.h"

namespace Sword1 {

struct Object;
class Mouse;
class Screen;

enum {
	kMenuTop = 0, // the object bar
	kMenuBot = 1  // the subject bar
};

enum {
	kMenuClosed = 0,
	kMenuClosing = 1,
	kMenuOpening = 2,
	kMenuOpen = 3
};

// One 40 x 40 icon of a bar.
class MenuIcon {
public:
	MenuIcon(uint8 bar, uint8 position, uint32 resourceId, uint32 frame, Screen *screen);
	bool wasClicked(uint16 x, uint16 y) const;
	void setSelect(bool selected) { _selected = selected; }
	void draw(const uint8 *fadeMask = nullptr, int8 fadeLevel = 0);

private:
	uint8 _bar, _position;
	uint32 _resourceId, _frame;
	bool _selected;
	Screen *_screen;
};

class Menu {
public:
	static const int kBarIcons = 16;
	static const int kPocketObjectCount = 52;
	static const uint32 kFirstSubject = 256;
	static const uint32 kLastSubject = 375;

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
	// Draws the open bars whole again (also after the control panel covered them).
	void redrawOpenBars();

	uint8 objectBarState() const { return _objectBarStatus; }
	uint8 subjectBarState() const { return _subjectBarStatus; }
	int8 objectBarLevel() const { return _fadeObject; }
	uint32 objectCount() const { return _objectCount; }

	// Icon, luggage and text of a pocket object (1-52); 0 for any other number.
	static uint32 objectIcon(int32 object);
	static uint32 objectLuggage(int32 object);
	static uint32 objectText(int32 object);
	// The icon of a subject (256-375); 0 for any other number or a subject without one.
	static uint32 subjectIcon(int32 subject);

	static const uint8 kObjectBarFade[64];
	static const uint8 kSubjectBarFade[64];

private:
	void buildObjectIcons();
	void buildSubjectIcons();
	void deleteObjectIcons();
	void deleteSubjectIcons();
	void drawBar(uint8 bar, const uint8 *mask, int8 level);
	// The choice (position + 1) a release makes in a bar, else 0.
	uint8 checkClick(uint8 bar);
	int subjectCount() const;

	uint8 _subjectBarStatus, _objectBarStatus;
	int8 _fadeSubject, _fadeObject;
	MenuIcon *_subjects[kBarIcons];
	uint32 _subjectList[kBarIcons];
	MenuIcon *_objects[kPocketObjectCount];
	uint32 _objectList[kPocketObjectCount];
	uint32 _objectCount;
	Screen *_screen;
	Mouse *_mouse;
};

} // End of namespace Sword1

#endif
