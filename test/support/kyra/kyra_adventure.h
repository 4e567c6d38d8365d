// A small Kyrandia adventure in the folder layout of the English CD release: Brandon starts
// in a hall, takes the key lying on its floor, opens the locked door with it and walks east
// into a glade, where the game's script plays the closing movie and says the end.
#ifndef TEST_SUPPORT_KYRA_KYRA_ADVENTURE_H
#define TEST_SUPPORT_KYRA_KYRA_ADVENTURE_H

#include "support/kyra/kyra_builder.h"

#include <string>
#include <utility>
#include <vector>

namespace KyraTest {

// Where things are, for a player who looks at the screen.
struct AdventureLayout {
	int hallRoom = 7, gladeRoom = 24;
	int startX = 100, startY = 110; // Brandon's foot point in the hall
	int keyItem = 0, keyX = 160, keyY = 110, keyHeight = 16;
	// The closed door (colour doorColour) and the open one drawn over it.
	int doorX = 240, doorY = 60, doorW = 24, doorH = 40;
	uint8_t doorColour = 100, openDoorColour = 101, openDoorInside = 102;
	uint8_t keyColour = 200;
	int exitX = 310, exitY = 100; // a click on the hall's east edge
	// The hall's west entry point, where a game loaded there puts Brandon (he faces east).
	int westEntryX = 24, westEntryY = 110;
	int gladeEntryX = 16;         // where Brandon stands after walking into the glade
	// The closing movie and its frame colours (frame k inside 151 + k, border 150).
	int movieX = 112, movieY = 40, movieW = 96, movieH = 64, movieFrames = 3;
	uint8_t movieBorder = 150;
	int doorFlag = 100, endFlag = 101;
	std::string keyName = "Key", doorText = "The door opens.", lockedText = "It is locked.", endText = "The end.",
	            endSentence = "THE END";
	int doorVoice = 1, lockedVoice = 2, endVoice = 3;
	// The notes of the start-up music (KYRA1A.XMI) and of the glade's theme (KYRA1B.XMI).
	int hallNote = 60, gladeNote = 72, introNote = 48;
	// A room picture's colour at a point of the room area.
	static uint8_t hallColour(int x, int y) { return (uint8_t)(16 + (y / 8 + x / 64) % 16); }
	static uint8_t gladeColour(int x, int y) { return (uint8_t)(48 + (x / 20 + y / 32) % 16); }
};

const AdventureLayout &adventureLayout();

// A file of the game's folder: an archive of its members, or a plain file.
struct AdventureFile {
	std::string name;
	Bytes data;
	std::vector<std::pair<std::string, Bytes>> members;
	Bytes bytes() const;
};
std::vector<AdventureFile> adventureFiles();
// A member of one of the game's archives ("FOYER.EMC"), empty when there is none.
Bytes adventureMember(const std::string &name);

// Writes the game into dir (which must exist): the check archive GEMCUT.PAK, STARTUP.PAK,
// the rooms' archives FOYER.PAK and GLADE.PAK with their speech in FOYER.VRM and GLADE.VRM,
// XMI.PAK, FINALE.PAK, INTRO.VRM and the table file.
bool writeAdventure(const std::string &dir);

// An XMIDI file of the songs (a directory form and one form per song), each song its notes
// one after another on channel 0, gap ticks apart.
Bytes xmiFile(const std::vector<std::vector<int>> &songs, int gap = 16);

} // End of namespace KyraTest

#endif
