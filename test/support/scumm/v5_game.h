// SCUMM test data: a small version 5 game in the files of the DOS release of Indiana Jones
// and the Fate of Atlantis, and what its screens show where.
#ifndef TEST_SUPPORT_SCUMM_V5_GAME_H
#define TEST_SUPPORT_SCUMM_V5_GAME_H

#include "support/scumm/blocks.h"
#include "support/scumm/boxes.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

// The game: Indy stands in a hall with a key on the floor and a locked door. The verb panel
// below the room has a sentence line, four verbs and two inventory places that the
// inventory script fills with the icons of what Indy holds. Picking the key up, using it on
// the door and walking through leads to a second hall with an idol; picking that up ends
// the game. Music plays from the start, other music in the second hall, and the door sounds
// as it opens. Everything is run by the game's own scripts in version 5 byte code.
namespace V5Game {

// The release's file names and scrambling key.
extern const char *const kTarget;  // "atlantis"
const uint8_t kKey = 0x69;

// The game's files: "atlantis.000" (index) and "atlantis.001" (rooms), both scrambled.
Files files();

// Rooms: the two halls, and the room that holds the inventory icons (never entered). The
// inner hall is wider than the screen: the camera follows Indy through it.
enum { kHall = 1, kInnerHall = 2, kIconRoom = 10 };
const int kRoomHeight = 144;
int roomWidth(int room);

// Objects.
enum { kKeyObject = 60, kDoorObject = 61, kIdolObject = 62, kArchObject = 63 };
// The game's own class for a locked door.
const int kLockedClass = 5;

// Verbs and where their text starts on the screen (the main screen covers lines 0 to 143,
// the verb panel the lines below).
enum { kWalkTo = 1, kPickUp = 2, kUse = 3, kOpen = 4, kSentenceLine = 100, kFirstInventoryVerb = 200 };
struct Place {
	int x, y;
};
Place verbPlace(int verb);            // left and top of a verb's text or icon
const char *verbName(int verb);       // "Walk to" ...
const char *objectName(int object);   // "key" ...
const int kIconWidth = 32, kIconHeight = 24;

// Screen colours (palette indices).
const uint8_t kVerbColour = 240, kVerbHighlight = 241, kSentenceColour = 242, kTalkColour = 243;
const uint8_t kEgoStandColour = 40, kEgoWalkColours[2] = {41, 42}, kEgoTalkColour = 43;
const uint8_t kKeyIconColour = 50, kIdolIconColour = 51;
// The palette: three bytes a colour.
std::string palette();

// Where things are in a room (pixels).
struct Area {
	int x, y, width, height;
	bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};
// A thing of a room: its object, where it is, where the actor walks to use it and its name
// (left out by a game that names its things elsewhere).
struct Thing {
	int object;
	Area area;
	Place walk;
	const char *name;
};
// The table's thing of that object; for any other, a thing of no size, place or name.
const Thing &thingOf(const Thing *things, size_t count, int object);
template <size_t N> const Thing &thingOf(const Thing (&things)[N], int object) {
	return thingOf(things, N, object);
}
Area objectArea(int object);
// A pillar of the hall stands in front of the left part of its floor: Indy walks behind it.
extern const Area kPillar;
Place walkPlace(int object);   // where Indy walks to use it
const Place kEgoStart = {220, 130};
const int kEgoWidth = 12, kEgoHeight = 24; // feet at the bottom centre
// Where Indy walks to when he comes in through the arch of the inner hall.
const Place kInnerHallWalk = {160, 124};

// The pictures: the rooms' backgrounds and the objects' images of state 1 (the door open,
// the floor where the key and the idol lay).
Picture roomPicture(int room);
Picture objectPicture(int object);

// Texts the game prints or speaks.
extern const char *const kKeyTaken;     // Indy, picking up the key
extern const char *const kLocked;       // Indy, opening the locked door
extern const char *const kDoorOpens;    // Indy, using the key on the door
extern const char *const kCannot;       // Indy, for a verb an object has no code for
extern const char *const kArrived;      // Indy, in the inner hall
extern const char *const kIdolTaken;    // Indy, picking up the idol
extern const char *const kTheEnd;       // the last screen

// The game's font: a glyph's ink pixels and width; a text's ink and width on one line.
int glyphInk(unsigned char c);
int glyphWidth(unsigned char c);
int textInk(const std::string &text);
int textWidth(const std::string &text);
const int kFontHeight = 8;

// Sounds: the door's sampled sound (Sound Blaster), the two songs (iMUSE, with AdLib,
// Roland and General MIDI renditions).
enum { kDoorSound = 1, kHallMusic = 2, kInnerHallMusic = 3 };
const int kDoorSoundRate = 11111; // the Creative Voice rate its time constant gives
const int kDoorSoundLength = 2000;
// The note each song holds, on its first channel.
const int kHallNote = 60, kInnerHallNote = 67;

// ---- what the version 6 game shares with this one: all but the scripts' byte code ----

// Engine variables the scripts set (the same numbers in versions 5 and 6).
enum {
	kVarEgo = 1,
	kVarHaveMsg = 3,
	kVarTimerNext = 19,
	kVarVirtMouseX = 20,
	kVarVirtMouseY = 21,
	kVarCutsceneExitKey = 24,
	kVarVerbScript = 32,
	kVarSentenceScript = 33,
	kVarInventoryScript = 34,
	kVarPauseKey = 43,
	kVarMainMenuKey = 50,
	kVarTalkStopKey = 57
};

// The game's own globals.
enum {
	kVarVerb = 100,      // the verb chosen in the panel
	kVarHeld = 101,      // the held object a Use waits to use on something, or 0
	kVarUnder = 102,     // the object the sentence line names
	kVarRefresh = 103,   // the sentence line must be rebuilt
	kVarLineVerb = 104,  // the sentence line's verb, object and second object
	kVarLineObject = 105,
	kVarLineObject2 = 106
};

// Global scripts; local scripts are numbered from 200.
enum { kBootScript = 1, kInputScript = 2, kSentenceScript = 3, kInventoryScript = 4, kLineScript = 5 };
enum { kArrivalScript = 200, kEndScript = 201 };

// The owner of what lies in a room.
const int kRoomOwner = 15;
const int kPanelTop = 144;
const int kPanelHeight = 56;

// The game's code in one version's byte code: the global scripts, the objects' verbs, the
// inner hall's entry and local scripts.
struct Scripts {
	std::string stop; // code that only ends, for the empty entry and exit code
	std::string boot, input, sentence, inventory, line;
	std::string keyPickUp, keyUse, doorOpen, doorWalk, idolPickUp;
	std::string innerHallEntry, arrival, end;
	int arrivalNumber = kArrivalScript, endNumber = kEndScript; // the local scripts' numbers
};
// The game's files in version 5 or 6 around that code (scrambled with kKey).
Files gameFiles(int version, const std::string &target, const Scripts &code);
// The costume and sounds in the formats of a version, and the index's audio names (version 7).
struct Media {
	std::string costume, doorSound, hallMusic, innerHallMusic;
	std::vector<std::string> audioNames;
};
// The game's files in version 5, 6 or 7 around that code and media (version 7 unscrambled).
Files gameFiles(int version, const std::string &target, const Scripts &code, const Media &media);

// ---- the pieces of the files, for the Humongous game of the same rooms ----

// An object's VERB payload: the table of {verb, offset from the block's start}, 0, then the
// code of each verb.
std::string verbBlock(const std::vector<std::pair<int, std::string>> &verbs);
// The font's glyphs are patterns of their own per character, drawn from c * multiplier + offset.
struct GlyphSeed {
	uint32_t multiplier, offset;
};
const GlyphSeed kGlyphSeed = {2654435761u, 7};
// A glyph's pixels row by row: blank, or the pattern of that state with its last column empty
// so that the next glyph's outline never covers its ink.
std::vector<uint8_t> glyphPattern(int width, int height, uint32_t state, bool blank);
// The font of glyphs of this game's widths and the seed, as a CHAR block.
std::string charset(GlyphSeed seed = kGlyphSeed);
// A text's ink on one line in that font.
int textInk(const std::string &text, GlyphSeed seed);
// A glyph's ink pixels; the sum of a measure of each glyph over a text.
int inkOf(const std::vector<uint8_t> &pixels);
int textSum(const std::string &text, int (*glyph)(unsigned char));
// Walk boxes (BOXD and BOXM) of rectangles (box 0 added before them) with their neighbours.
std::string walkBoxes(const std::vector<BoxSpec> &boxes, const std::vector<std::vector<int>> &neighbours);
// An object's place, size, walk-to point and name; the images and verbs are the caller's.
ObjectSpec objectSpec(int object);
// An object image in the strip codec, with one open z-plane.
std::string objectImageOf(const Picture &p, int code);
// A room's palette (PALS from version 6 on, else CLUT) and scale slots; its RMIM block in
// the version's room height.
std::string roomColours(int version);
std::string roomImageBlock(int version, int room, int code);
// An inventory icon of the colour, framed.
Picture icon(uint8_t colour);

} // namespace V5Game

} // End of namespace ScummTestData

#endif
