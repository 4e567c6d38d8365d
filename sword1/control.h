// Broken Sword 1: the control panel.
#ifndef SWORD1_CONTROL_H
#define SWORD1_CONTROL_H

#include "common/types.h"

class OSystem;

namespace Common {
class SaveFileManager;
}

namespace Sword1 {

class Mouse;
class Music;
class ObjectMan;
class ResMan;
class Sound;

enum {
	kControlRestore = 1,
	kControlRestart = 2
};

class Control {
public:
	Control(Common::SaveFileManager *saveFileMan, ResMan *resMan, ObjectMan *objMan, OSystem *system, Mouse *mouse,
	        Sound *sound, Music *music);
	~Control();

	// Runs the panel: 0 back to the game, bit 0 restore the chosen game, bit 1 restart.
	uint8 showPanel();
	void requestCd();
	bool haveSavedGames();
	void applyRestore();

private:
	Common::SaveFileManager *_saveFileMan;
	ResMan *_resMan;
	ObjectMan *_objMan;
	OSystem *_system;
	Mouse *_mouse;
	Sound *_sound;
	Music *_music;
};

} // End of namespace Sword1

#endif
