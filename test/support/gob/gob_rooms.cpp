// The goblin rooms of the small adventures: the sheet, animation, pictures, map objects
// and the script pieces every room runs.
#include "support/gob/gob_rooms.h"

#include <cstdio>

namespace GobTest {

namespace Rooms {

namespace {

// Builds the shared data and script code of small goblin rooms in memory. Drawing helpers make a
// sprite sheet and its piece table, which roomTot packs with an animation and a static into a
// TOT's resources, while roomMap gives the matching pass map, goblins and objects. The script
// functions append commands to the assembler they are given, so callbacks run once during assembly
// and not while the script plays. A room's script needs roomStart before the frame loop, since the
// loop reads variables set there. Layer, resource and item numbers link the data to the script and
// must change together.
typedef RoomLayout L;

// Pieces of the sheet that the rooms draw from.
enum { kGoblinA, kGoblinB, kGoblinAct, kKeyPiece, kDoorClosed, kDoorOpen, kWindow };
// The sheet size also goes into the resource entry and both script descriptions. Drawing and piece
// rectangles must stay within columns 0-95 and rows 0-39.
const int kSheetW = 96, kSheetH = 40, kWalkFrames = 7, kActFrames = 12;

// Fills a rectangle with both corners included, so 52,0 to 75,35 covers 24 x 36 pixels. w is the
// row length of px; nothing is clipped.
void box(Bytes &px, int w, int x0, int y0, int x1, int y1, uint8_t c) {
	for (int y = y0; y <= y1; y++)
		for (int x = x0; x <= x1; x++)
			px[y * w + x] = c;
}

Bytes sheetPixels() {
	Bytes px(kSheetW * kSheetH, 0);
	// Goblin, two walking poses and the acting one: head, body, legs.
	for (int p = 0; p < 3; p++) {
		const int x = 12 * p;
		box(px, kSheetW, x + 3, 0, x + 8, 3, 14);
		box(px, kSheetW, x + 2, 4, x + 9, 15, p == 2 ? 12 : 4);
		if (p == 1) {
			box(px, kSheetW, x + 1, 16, x + 3, 19, 4);
			box(px, kSheetW, x + 8, 16, x + 10, 19, 4);
		} else {
			box(px, kSheetW, x + 3, 16, x + 4, 19, 4);
			box(px, kSheetW, x + 7, 16, x + 8, 19, 4);
		}
		if (p == 2)
			box(px, kSheetW, x + 0, 6, x + 11, 7, 12);
	}
	// Key: a ring and a shaft with a bit.
	box(px, kSheetW, 40, 0, 47, 7, 14);
	// Colour 0 punches the hole in the ring, so this must follow the fill above.
	box(px, kSheetW, 42, 2, 45, 5, 0);
	box(px, kSheetW, 43, 8, 44, 15, 14);
	box(px, kSheetW, 45, 12, 47, 13, 14);
	// Door closed: a frame round a panel; open: the door's edge.
	box(px, kSheetW, 52, 0, 75, 35, 7);
	box(px, kSheetW, 54, 2, 73, 35, 13);
	box(px, kSheetW, 76, 0, 79, 35, 5);
	// A window for the wall.
	box(px, kSheetW, 0, 24, 19, 35, 11);
	box(px, kSheetW, 9, 24, 10, 35, 15);
	return px;
}

// Rectangles are {left, right, top, bottom} with inclusive edges, listed in the order of the piece
// enum, because that order gives each piece its number.
Bytes sheetPieces() {
	return pieceTable({{0, 11, 0, 19},
	                   {12, 23, 0, 19},
	                   {24, 35, 0, 19},
	                   {36, 51, 0, 15},
	                   {52, 75, 0, 35},
	                   {76, 79, 0, 35},
	                   {0, 19, 24, 35}});
}

Bytes roomAnimation() {
	AnimLayer walk, still, act, key, door, open;
	// Poses alternate by frame number; with 7 frames the walk starts and ends on kGoblinA.
	for (int i = 0; i < kWalkFrames; i++)
		walk.frames.push_back({{1, (uint8_t)(i % 2 ? kGoblinB : kGoblinA), 0, 0}});
	still.frames = {{{1, kGoblinA, 0, 0}}};
	for (int i = 0; i < kActFrames; i++)
		act.frames.push_back({{1, kGoblinAct, 0, 0}});
	key.frames = {{{1, kKeyPiece, 0, 0}}};
	door.frames = {{{1, kDoorClosed, 0, 0}}};
	open.frames = {{{1, kDoorOpen, 0, 0}}};
	for (AnimLayer *l : {&walk, &still, &act, &key, &door, &open})
		l->transp = 1;
	// Must come after the loop, which sets 1 on this layer too.
	open.transp = 0;
	// Entering the open state puts the door at its layer's start.
	open.posX = L::kDoorX;
	open.posY = L::kDoorY;
	// The position in this list is the layer number that the state records refer to.
	return animResource({walk, still, act, key, door, open});
}

MapObject goblinRecord() {
	MapObject g;
	g.state = 18;
	for (int s = 0; s < 40; s++) {
		MapState m;
		// States 0-9 walk, 10 and 11 act, and the other 28 stand still, including the starting
		// state 18.
		m.layer = s < 10 ? kWalkLayer : (s == 10 || s == 11) ? kActLayer : kStillLayer;
		g.states[{s, 0}] = m;
	}
	return g;
}

// Numbers the states by the order of layers: the door's {kDoorLayer, kOpenLayer} makes state 0
// closed and state 1 open. The object starts in state 0.
MapObject objectRecord(int16_t x, int16_t y, std::initializer_list<int16_t> layers) {
	MapObject o;
	o.x = x;
	o.y = y;
	int s = 0;
	for (int16_t layer : layers) {
		MapState m;
		m.layer = layer;
		o.states[{s++, 0}] = m;
	}
	return o;
}

Expr between(int16_t v, int lo, int hi) {
	return {op("("), var(v), op(">="), num(lo), op(")"), op("&&"), op("("), var(v), op("<="), num(hi), op(")")};
}

} // End of anonymous namespace

// Sky fills rows 0-59, wall 60-119 and floor 120-199. Colours must be 0-15, as the run-length form
// keeps four bits for each.
Bytes roomPicture(uint8_t sky, uint8_t wall, uint8_t floor) {
	Bytes px(320 * 200, sky);
	box(px, 320, 0, 60, 319, 119, wall);
	box(px, 320, 0, 120, 319, 199, floor);
	return rle4Sprite(px);
}

MapObjectsFile roomMap(bool first) {
	MapObjectsFile m;
	// Rows 20-27 are set to 1. In the first room columns 24 and 25 stay 0, and openDoorWithKey
	// later names four of those cells when the door opens.
	for (int y = 20; y < 28; y++)
		for (int x = 0; x < (first ? 24 : 26); x++)
			m.pass[y][x] = 1;
	for (int i = 0; i < 40; i++) {
		m.wayPoints[i][0] = 5;
		m.wayPoints[i][1] = 24;
	}
	m.goblins = {goblinRecord(), goblinRecord(), goblinRecord()};
	if (first) {
		m.objects = {objectRecord(L::kKeyX, L::kKeyY, {kKeyLayer}),
		             objectRecord(L::kDoorX, L::kDoorY, {kDoorLayer, kOpenLayer})};
		m.itemTable = true;
		// Entry 1 leads to object 0, the key, and entry 2 to object 1, the door; placeKeyAndDoor
		// passes the same 1 and 2.
		m.itemObjects = {100, 0, 1};
	}
	return m;
}

TotFile roomTot() {
	TotFile tot;
	tot.resourceTable = true;
	ResourceItem stat, anim, sheet, pieces;
	stat.data = staticResource({{-1, {{1, kWindow, 0, 40, 40, 0}}}});
	anim.data = roomAnimation();
	sheet.data = rle4Sprite(sheetPixels());
	sheet.width = kSheetW;
	sheet.height = kSheetH;
	pieces.data = sheetPieces();
	// Scripts name resources by their place in this list, so additions belong at the end, as the
	// sound overload does.
	tot.resources = {stat, anim, sheet, pieces};
	return tot;
}

TotFile roomTot(const Bytes &sound) {
	TotFile tot = roomTot();
	ResourceItem item;
	item.data = sound;
	tot.resources.push_back(item);
	return tot;
}

// The picture is item 0 and must be 320 x 200; more follows from item 1. The common data are
// dropped on return, so no item in more may be marked inCommon.
Bytes extOf(const Bytes &picture, const std::vector<ResourceItem> &more) {
	std::vector<ResourceItem> items(1);
	items[0].data = picture;
	items[0].width = 320;
	items[0].height = 200;
	items[0].packed = true;
	items.insert(items.end(), more.begin(), more.end());
	Bytes common;
	return extFile(items, common);
}

// Emits operands only; the caller must write the command and its operation byte first.
void staticDescription(ScriptAssembler &s) {
	// Slot 0; one layer on the EXT picture; the sheet as picture 1.
	s.e(num(0)).w(1).w(30000).w(1).w(kStaticRes).w(kPiecesRes).w(kSheetW).w(kSheetH).w(kSheetRes);
}

void animDescription(ScriptAssembler &s) { s.e(num(0)).w(1).w(kAnimRes).w(kPiecesRes).w(kSheetW).w(kSheetH).w(kSheetRes); }

// A square wave: with period 8, four samples of 0xD0 then four of 0x30. An odd period gives the
// extra sample to the low half, and period must not be 0.
Bytes sweep(int n, int period) {
	Bytes b((size_t)n);
	for (int i = 0; i < n; i++)
		b[(size_t)i] = (uint8_t)(i % period < period / 2 ? 0xD0 : 0x30);
	return b;
}

// Returns the archive as "intro.stk" and each member's unpacked bytes as "intro.stk/" plus its
// name. Members starting with packedPrefix are packed, unless their name contains ".ext".
std::map<std::string, Bytes> introStk(const std::map<std::string, Bytes> &members, const std::string &packedPrefix) {
	StkWriter stk;
	std::map<std::string, Bytes> files;
	for (const auto &m : members) {
		const bool packed = m.first.compare(0, packedPrefix.size(), packedPrefix) == 0 &&
		                    m.first.find(".ext") == std::string::npos;
		stk.add(m.first, m.second, packed);
		files["intro.stk/" + m.first] = m.second;
	}
	files["intro.stk"] = stk.build();
	return files;
}

// A name absent from files makes at() throw. On a false return, files written earlier stay on
// disk.
bool writeFiles(const std::string &folder, const std::map<std::string, Bytes> &files,
                std::initializer_list<const char *> names) {
	for (const char *name : names) {
		const Bytes &data = files.at(name);
		FILE *f = fopen((folder + "/" + name).c_str(), "wb");
		if (!f)
			return false;
		const bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
		// fclose comes first in the test so that the file is closed even after a short write.
		if (fclose(f) != 0 || !ok)
			return false;
	}
	return true;
}

// The parameter count is taken from the list. Some commands get plain numbers, others variable
// indices, such as kMapName for 1000.
ScriptAssembler &goblin(ScriptAssembler &s, int cmd, std::initializer_list<int> params) {
	s.cmd("goblin").w(cmd).w((int)params.size());
	for (int p : params)
		s.w(p);
	return s;
}

// All four edges count as inside; variable 2 is tested against x and variable 3 against y.
Expr inRect(int x0, int y0, int x1, int y1) {
	return {op("("), between(2, x0, x1), op(")"), op("&&"), op("("), between(3, y0, y1), op(")")};
}

void roomStart(ScriptAssembler &s, const std::string &map) {
	s.cmd("setFrameRate").v(num(10));
	// The static: its one layer's background from the EXT file, the sheet as picture 1.
	s.cmd("drawOperations").b(26);
	staticDescription(s);
	s.cmd("drawOperations").b(28).e(num(0)).e(num(0));
	s.cmd("drawOperations").b(29).e(num(0)).e(num(0));
	s.cmd("drawOperations").b(16);
	animDescription(s);
	s.cmd("drawOperations").b(20).w(0).w(0).w(320).w(200).w(1).r(var(240)).r(var(241)).r(var(242));
	// The name must be stored before command 1000, which is given only the variable's index.
	s.assign(strVar(kMapName), str(map));
	goblin(s, 1000, {kMapName});
	goblin(s, 250, {0, L::kGoblinCellX, L::kGoblinCellY});
	goblin(s, 250, {1, L::kSecondCellX, L::kSecondCellY});
	goblin(s, 250, {2, L::kThirdCellX, L::kThirdCellY});
	for (int g = 0; g < 3; g++)
		goblin(s, 93, {g, 18});
	goblin(s, 1004, {});
	// Drawn once before the first frame animates them: an object of one frame stops
	// there, and only a drawing gives it its bounds.
	goblin(s, 1003, {});
	s.assign(var(kAction), num(0));
	s.assign(var(kZero), num(0));
	s.assign(var(kDone), num(0));
	// A query the last room left answered would hold every move back.
	s.assign(var(kQuery), num(0));
}

void placeKeyAndDoor(ScriptAssembler &s) {
	goblin(s, 40, {9, 22, 1});
	goblin(s, 40, {23, 19, 2});
	goblin(s, 204, {2, 21, 21, 4});
	goblin(s, 10, {0, 1});
	goblin(s, 201, {-1});
	goblin(s, 200, {0});
}

void roomFrame(ScriptAssembler &s, const std::function<void()> &chooseAction) {
	s.cmd("frameStep");
	s.ifThen({var(4), op("=="), num(1)},
	         [&] {
		         // Cleared first, so that the action stays 0 when none of the tests from
		         // chooseAction match.
		         s.assign(var(kAction), num(0));
		         chooseAction();
		         goblin(s, 1005, {kAction, kZero});
	         },
	         [&] { goblin(s, 1010, {}); });
	goblin(s, 1009, {kAction, kItemResult, kZero});
	goblin(s, 1002, {});
	goblin(s, 1003, {});
}

} // End of namespace Rooms

namespace {

void openDoorWithKey(ScriptAssembler &s) {
	using namespace Rooms;
	s.ifThen({var(kItemResult), op("=="), num(-1)}, [&] {
		goblin(s, 202, {});
		s.ifThen({var(kQuery), op("=="), num(1)}, [&] {
			goblin(s, 200, {0});
			goblin(s, 201, {-1});
			goblin(s, 8, {10, 1});
			goblin(s, 252, {1, 1});
			// The loops run during assembly and emit four commands, for cells 24,22, 25,22, 24,23
			// and 25,23.
			for (int y : {22, 23})
				for (int x : {24, 25})
					goblin(s, 44, {x, y, 1});
			s.cmd("playSound").v(num(0)).v(num(1)).v(num(0));
			s.assign(var(kDoorOpened), num(1));
		});
		// Outside the inner test, so the query is cleared whether or not its answer was 1.
		s.assign(var(kQuery), num(0));
	});
}

} // End of anonymous namespace

namespace Rooms {

// roomStart does not clear kDoorOpened, so it is done here. The loop runs while kDone is 0, which
// more may change; more may also be empty.
void roomOneLoop(ScriptAssembler &s, const std::string &nextTot, const std::function<void()> &more) {
	s.assign(var(kDoorOpened), num(0));
	s.whileDo({var(kDone), op("=="), num(0)}, [&] {
		roomFrame(s, [&] {
			// The areas match the piece sizes, 16 x 16 for the key and 24 x 36 for the door. If
			// they overlapped, the door's action 3 would win, being assigned last.
			s.ifThen(inRect(L::kKeyX, L::kKeyY, L::kKeyX + 15, L::kKeyY + 15), [&] { s.assign(var(kAction), num(4)); });
			s.ifThen(inRect(L::kDoorX, L::kDoorY, L::kDoorX + 23, L::kDoorY + 35), [&] { s.assign(var(kAction), num(3)); });
		});
		if (more)
			more();
		// The goblin acts on the door: with the key it opens.
		openDoorWithKey(s);
		// kDoorOpened stays 1, so the exit cell is checked on every later pass, beginning with the
		// one that opens the door.
		s.ifThen({var(kDoorOpened), op("=="), num(1)}, [&] {
			goblin(s, 502, {0});
			s.ifThen({var(kQuery), op("=="), num(L::kExitCellX)}, [&] { s.loadTot(nextTot); });
			s.assign(var(kQuery), num(0));
		});
	});
}

} // End of namespace Rooms

} // End of namespace GobTest
