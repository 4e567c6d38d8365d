// A whole small Inherit the Earth game in the DOS CD layout: a cellar with a key and a
// locked door, the garden behind it, and the game's end there.
#ifndef TEST_SUPPORT_SAGA_SMALL_GAME_H
#define TEST_SUPPORT_SAGA_SMALL_GAME_H

#include "support/saga/saga_builder.h"

#include <string>
#include <vector>

namespace SagaData {

// Where things are, for the player who looks at the screen. Points are screen pixels.
struct SmallGameLayout {
	int row = 11; // the DOS CD release: ite.rsc, scripts.rsc, sounds.rsc, voices.rsc
	int cellar = 32, garden = 33; // scene numbers; the cellar is the game's start scene

	// The pictures: the cellar's wall above y 60, its floor and the door; the garden's.
	int wallColor = 70, floorColor = 72, doorColor = 74;
	int gardenSkyColor = 80, gardenGrassColor = 82;
	int horizon = 60;
	int doorLeft = 216, doorRight = 236, doorTop = 30; // door picture and zone, to the floor's end
	int maskDoorLeft = 220, maskDoorRight = 230;       // the band the door closes (mask type 1)
	int exitLeft = 300;                                 // the way out, right of the door

	// The protagonist enters the cellar here and the garden at gardenEntry.
	int entryX = 60, entryY = 110;
	int gardenEntryX = 40, gardenEntryY = 110;

	// The key lies at (keyX, keyY): its sprite's bottom centre, 10 x 10 in colour keyColor
	// but for its first column, which is transparent.
	int key = 0x4001, keyImage = 1, keyColor = 40;
	int keyX = 120, keyY = 110;
	int keyWidth = 10, keyHeight = 10, keyAnchorX = -5, keyAnchorY = -10;

	// Effects (sounds.rsc numbers in the CD numbering) and songs (ite.rsc).
	int takeEffect = 0, doorEffect = 1;
	int cellarSong = 10, gardenSong = 11;
	int cellarNote = 60, gardenNote = 67;
	int takeSamples = 22050, doorSamples = 33075; // a second and a second and a half

	// What is said.
	std::string greeting = "Where is the way out?";
	std::string found = "A key!";
	std::string looked = "A small brass key.";
	std::string locked = "It is locked.";
	std::string opened = "The door opens.";
	std::string farewell = "Free at last!";
};

const SmallGameLayout &smallGameLayout();
// The game's folder contents; its scripts are the game's own byte code.
GameBuilder smallGame();
// Its parts: the cellar and the garden; modules 0 (the key's), 1 (the cellar's), 2.
std::vector<SceneSpec> smallGameScenes();
std::vector<ModuleSpec> smallGameModules();

} // End of namespace SagaData

#endif
