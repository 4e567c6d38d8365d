// A whole small I Have No Mouth game in the DOS CD layout: the intro, the chapter choice,
// and Gorrister's chapter: a hall with a key and a locked door, the yard behind it, and
// the game's end there.
#ifndef TEST_SUPPORT_SAGA_IHNM_GAME_H
#define TEST_SUPPORT_SAGA_IHNM_GAME_H

#include "support/saga/saga_builder.h"

#include <string>
#include <vector>

namespace SagaData {

// Where things are, for the player who looks at the screen. Points are screen pixels.
struct IhnmGameLayout {
	int row = 17; // the English DOS CD release: scream.res, scripts.res, sfx.res, musicgm.res...
	int selection = 3, hall = 4, yard = 5; // scene numbers
	int chapter = 1;                         // Gorrister's

	// The chapter choice: one portrait to click, 60 x 80, its bottom centre at (portraitX, portraitY).
	int selectionColor = 90, portraitColor = 46;
	int portraitX = 320, portraitY = 220, portraitWidth = 60, portraitHeight = 80;

	// The hall: wall above the horizon, floor, the door; the yard: sky and ground.
	int wallColor = 70, floorColor = 72, doorColor = 74;
	int skyColor = 80, groundColor = 82;
	int horizon = 120;
	int doorLeft = 440, doorRight = 480, doorTop = 60; // picture and zone, down to the floor's end
	int maskDoorLeft = 450, maskDoorRight = 470;      // the band the door closes (mask type 1)
	int exitLeft = 600;                                // the way out, right of the door

	// Gorrister enters the hall and the yard here; his frames are 16 x 48 in 120 + frame.
	int entryX = 100, entryY = 250;
	int yardEntryX = 80, yardEntryY = 250;
	int frameColor = 120, actorWidth = 16, actorHeight = 48;
	int speechColor = 230;

	// The chapter's objects: 0 (the photograph, carried from the start) and 1 (the key on
	// the floor). Image n is sprite n of the chapter's main and inventory lists.
	int photo = 0x4000, key = 0x4001;
	int photoImage = 1, keyImage = 2;
	int photoColor = 42, keyColor = 40;
	int keyX = 240, keyY = 250, keyWidth = 20, keyHeight = 20; // bottom centre on the floor

	// Effects (numbers of the chapter's effect table; sfx.res resources) and songs (the
	// chapter's song table; musicgm.res and musicfm.res resources).
	int takeEffect = 0, doorEffect = 1;
	int takeSound = 5, doorSound = 6;
	int takeSamples = 22050, doorSamples = 33075;
	int hallSong = 0, yardSong = 1;
	int hallMusic = 2, yardMusic = 3;
	int hallNote = 62, yardNote = 69;

	// What is said.
	std::string greeting = "I have been here before.";
	std::string found = "A key.";
	std::string looked = "It is cold.";
	std::string locked = "The door will not move.";
	std::string opened = "The lock gives.";
	std::string farewell = "It is over.";
};

const IhnmGameLayout &ihnmGameLayout();
// The game's folder contents; its scripts are the game's own byte code.
GameBuilder ihnmGame();
// Its scenes: the chapter choice, the hall and the yard.
std::vector<SceneSpec> ihnmGameScenes();
// Its modules: 0 (the objects'), 1 (the hall), 2 (the yard), 3 (the chapter choice).
std::vector<ModuleSpec> ihnmGameModules();

} // End of namespace SagaData

#endif
