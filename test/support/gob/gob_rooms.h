// The goblin rooms both small Gobliiins adventures are made of: one sheet of goblin, key,
// door and window pieces, the rooms' animation, pictures and map objects, and the script
// pieces that start a room and run one of its frames.
#ifndef TEST_SUPPORT_GOB_GOB_ROOMS_H
#define TEST_SUPPORT_GOB_GOB_ROOMS_H

#include "support/gob/gob_builder.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace GobTest {

// Where the rooms put things, for the tests that play them.
struct RoomLayout {
	// The key lies at this top-left pixel (16 x 16); the door (24 x 36) stands at its
	// top-left pixel; the doorway's cell opens when the key is used.
	static constexpr int kKeyX = 114, kKeyY = 122;
	static constexpr int kDoorX = 280, kDoorY = 96;
	static constexpr int kExitCellX = 25, kExitCellY = 22;
	static constexpr int kGoblinCellX = 4, kGoblinCellY = 22;
	// Room two: the goblin reaches the chest's cell and the end text shows.
	static constexpr int kChestCellX = 18, kChestCellY = 22;
	// The cells of the two goblins the player does not steer at first.
	static constexpr int kSecondCellX = 1, kSecondCellY = 26;
	static constexpr int kThirdCellX = 2, kThirdCellY = 27;
};

namespace Rooms {

// Cells of the room scripts' variables.
enum {
	kMapName = 200, // string: the map-object file
	kAction = 210,  // 0 walk, 3 use, 4 take
	kZero = 211,
	kItemResult = 212,
	kDoorOpened = 220,
	kDone = 221,
	kQuery = 59 // the goblin queries' result
};
// Resources of a room TOT made by roomTot.
enum { kStaticRes, kAnimRes, kSheetRes, kPiecesRes, kFirstFreeRes };
// Layers of the rooms' animation.
enum { kWalkLayer, kStillLayer, kActLayer, kKeyLayer, kDoorLayer, kOpenLayer };
// The descriptions of the room's static and animation, as the commands that load them
// (and a MULT that names them) read them.
void staticDescription(ScriptAssembler &s);
void animDescription(ScriptAssembler &s);

// A room picture: sky, the wall on rows 60 to 119, the floor below; RLE-packed.
Bytes roomPicture(uint8_t sky, uint8_t wall, uint8_t floor);
// A room's map objects: a floor on rows 20 to 27 up to column 23 (all 26 in room two),
// three goblins, and in room one the key and the door.
MapObjectsFile roomMap(bool first);
// A TOT holding the room's static, animation, sheet and pieces (script still empty).
TotFile roomTot();
// The same with one sound resource after those (kFirstFreeRes).
TotFile roomTot(const Bytes &sound);
// An EXT file holding the picture, packed, as its first item (30000), then more.
Bytes extOf(const Bytes &picture, const std::vector<ResourceItem> &more = {});
// A square-ish wave of n unsigned samples.
Bytes sweep(int n, int period);

// The members in an intro.stk, those whose names start with packedPrefix (but for EXT
// files, which are read piece by piece) stored packed: the archive under "intro.stk" and
// each member under "intro.stk/" + name.
std::map<std::string, Bytes> introStk(const std::map<std::string, Bytes> &members, const std::string &packedPrefix);
// Writes the named files of files into folder; false when one cannot be written.
bool writeFiles(const std::string &folder, const std::map<std::string, Bytes> &files,
                std::initializer_list<const char *> names);

// One goblin command with its parameters.
ScriptAssembler &goblin(ScriptAssembler &s, int cmd, std::initializer_list<int> params);
// Whether the last click (variables 2 and 3) lies in the rectangle, edges included.
Expr inRect(int x0, int y0, int x1, int y1);
// The start of a room: its picture with the window, the animation, the saved background
// for the objects, the map objects and the goblins on their cells.
void roomStart(ScriptAssembler &s, const std::string &map);
// Room one's key on the floor and door in the doorway, the pocket empty.
void placeKeyAndDoor(ScriptAssembler &s);
// One frame of a room: the frame step (screen, input into variables 0 to 4), a move from
// the click (chooseAction sets the action) or a step of the walk, the item step,
// animating and drawing.
void roomFrame(ScriptAssembler &s, const std::function<void()> &chooseAction);
// Room one's loop: a click on the key takes it, one on the door uses what is carried;
// with the key the door opens (sound slot 0 plays) and the doorway leads to nextTot.
// more adds the room's other handling to each frame.
void roomOneLoop(ScriptAssembler &s, const std::string &nextTot, const std::function<void()> &more);

} // End of namespace Rooms

} // End of namespace GobTest

#endif
