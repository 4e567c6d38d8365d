// Broken Sword 1: the least of the parts that are not built yet (the control panel), so
// that the game runs without them.
#include "sword1/control.h"
#include "sword1/logic.h"
#include "sword1/objectman.h"
#include "sword1/sword1.h"

namespace Sword1 {

// ---- control panel: closes at once, no saved games ----

Control::Control(Common::SaveFileManager *saveFileMan, ResMan *resMan, ObjectMan *objMan, OSystem *system, Mouse *mouse,
                 Sound *sound, Music *music)
    : _saveFileMan(saveFileMan), _resMan(resMan), _objMan(objMan), _system(system), _mouse(mouse), _sound(sound),
      _music(music) {
}

Control::~Control() {
}

uint8 Control::showPanel() {
	SwordEngine::_systemVars.panelMode = kPanelNormal;
	return 0;
}

void Control::requestCd() {
}

bool Control::haveSavedGames() {
	return false;
}

void Control::applyRestore() {
}

} // End of namespace Sword1
