// Simon test data: a whole small adventure in the file layout of the DOS CD releases of
// Simon the Sorcerer 1 and 2: a hall with a key and a locked door, a garden behind it.
#include "support/simon/simon_data.h"

#include <cstdio>
#include <cstdlib>

namespace SimonData {

namespace {

// An animation script with labels: JUMP_REL takes a label, resolved once the sizes of all
// instructions are known.
class VgaProgram {
public:
	// The game is fixed here because it decides how instructions are encoded, and so how far each
	// jump reaches.
	explicit VgaProgram(ZoneGame g) : _game(g) {}
	VgaProgram &op(const std::string &name, const std::vector<int> &args = {}) {
		const int n = vgaOpcodeNumber(name);
		if (n < 0)
			builderMisuse("unknown VGA opcode " + name);
		return op(n, args);
	}
	VgaProgram &op(int opcode, const std::vector<int> &args = {}) {
		_code.push_back({opcode, args, ""});
		return *this;
	}
	// The operand 0 only holds the place, so that build() can measure the instruction before the
	// distance is known.
	VgaProgram &jump(const std::string &label) {
		_code.push_back({vgaOpcodeNumber("JUMP_REL"), {0}, label});
		return *this;
	}
	// A label names the instruction added next, so it may come before or after the jumps to it. A
	// name given twice keeps its last place.
	VgaProgram &label(const std::string &name) {
		_labels[name] = _code.size();
		return *this;
	}
	// Works in two passes: the first measures each instruction by encoding it alone, the second
	// encodes them all with the jump distances filled in.
	std::string build() const {
		// One entry more than there are instructions, so the end of the last one, and a label
		// placed there, have an offset too.
		std::vector<int> at(_code.size() + 1, 0);
		for (size_t i = 0; i < _code.size(); i++)
			at[i + 1] = at[i] + (int)VgaScript(_game).op(_code[i].opcode, _code[i].args).size();
		VgaScript out(_game);
		for (size_t i = 0; i < _code.size(); i++) {
			std::vector<int> args = _code[i].args;
			if (!_code[i].target.empty()) {
				const auto l = _labels.find(_code[i].target);
				if (l == _labels.end())
					builderMisuse("no label " + _code[i].target);
				// Distances count from the end of the jump. With instructions at 0 and 4 and the
				// second ending at 10, a jump from the second to the first is 0 - 10 = -10.
				args[0] = at[l->second] - at[i + 1];
			}
			out.op(_code[i].opcode, args);
		}
		return out.end().bytes();
	}

private:
	// An empty target marks an instruction whose operands are final; otherwise the first operand
	// is replaced in build().
	struct Instruction {
		int opcode;
		std::vector<int> args;
		std::string target;
	};
	ZoneGame _game;
	std::vector<Instruction> _code;
	std::map<std::string, size_t> _labels;
};

// Variables of the game's scripts.
enum {
	kClickX = 1,      // set by the engine at each click
	kClickY = 2,
	kDirection = 41,  // 1 right, 2 left
	kTarget = 44,     // the column the walk ends at
	kPathList = 45,
	kPathPoint = 46
};

// Flags and idents of the game's scripts.
enum {
	kTalkingFlag = 50, // set while the player speaks
	kWalkDone = 150    // the player's script wakes it at the end of a walk
};

// Verb numbers.
enum { kVerbWalk = 1, kVerbLook = 2, kVerbPickUp = 6, kVerbUse = 8, kVerbSave = 20, kVerbLoad = 21, kVerbQuit = 22 };

// Nouns of the items, and the local strings.
enum { kNounHall = 20, kNounGarden = 21, kNounKey = 30, kNounDoor = 40 };
// Numbers run from 0x8000 in the order of kTexts, so kTextEnd, 0x8002, is kTexts[2]. kTextsEnd is
// one past the last and must move when a text is added.
enum { kTextTake = 0x8000, kTextDoor = 0x8001, kTextEnd = 0x8002, kTextQuit = 0x8003, kTextLook = 0x8004, kTextsEnd = 0x8005 };

// Zones.
enum { kZoneActor = 1, kZoneCharset = 2, kZoneInterface = 3, kZoneHall = 4, kZoneGarden = 5 };

// Sets the fields that depend on the edition, and the zones; others used below, such as floorY,
// keep the values the struct gives them.
AdventureLayout makeLayout(Edition e) {
	AdventureLayout l;
	const bool s2 = e == kSimon2Talkie;
	l.game = s2 ? kZoneSimon2 : kZoneSimon1;
	// Simon 2's icons are 20 pixels and stand 110 pixels right of the window's text; its
	// sprite ids are the zone's own, Simon 1's carry the zone in their hundreds.
	l.inventory = s2 ? ScreenRect{112, 150, 104, 48} : ScreenRect{112, 150, 160, 48};
	l.firstIcon = s2 ? ScreenRect{110, 150, 20, 20} : ScreenRect{112, 150, 24, 24};
	l.actorId = s2 ? 10 : 101;
	l.keyId = s2 ? 10 : 410;
	l.doorId = s2 ? 20 : 420;
	l.doorOpeningId = s2 ? 21 : 421;
	l.doorOpenId = s2 ? 22 : 422;
	l.actorZone = kZoneActor;
	l.objectZone = kZoneHall;
	return l;
}

const char *const kTexts[5] = {"You take the key.", "The door creaks open.", "You are free! The End.", "Quit? Press Y or N.",
                               "A small brass key."};

// ---- pictures ----

std::vector<uint8_t> picture(int w, int h, int (*pixel)(int, int)) {
	std::vector<uint8_t> p((size_t)(w * h));
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			p[(size_t)(y * w + x)] = (uint8_t)pixel(x, y);
	return p;
}

// picture() takes a plain function pointer, which cannot carry a room number, so each room has its
// own function.
int hallPixel(int x, int y) {
	return adventureRoomPixel(1, x, y);
}

int gardenPixel(int x, int y) {
	return adventureRoomPixel(2, x, y);
}

int keyPixel(int x, int y) {
	const bool ring = y >= 2 && y <= 9 && x >= 1 && x <= 6 && (y == 2 || y == 9 || x == 1 || x == 6);
	const bool shaft = (y == 5 || y == 6) && x >= 7 && x <= 14;
	const bool teeth = y >= 7 && y <= 9 && (x == 12 || x == 14);
	return ring || shaft || teeth ? 14 : 0;
}

// The door narrows as it opens: image 3 fills all 16 columns, image 4 the left 8, and any other
// number the left 2.
int doorPixel(int image, int x, int y) {
	if (image == 3)
		return (y >= 22 && y <= 25 && x >= 11 && x <= 12) ? 7 : 6;
	if (image == 4)
		return x < 8 ? 6 : 0;
	return x < 2 ? 6 : 0;
}

// Pixels must stay within 0 to 15, since the form has four bits for each.
ImageDef image4(int w, int h, const std::vector<uint8_t> &pixels) {
	ImageDef d;
	d.form = kImage4Bit;
	d.width = w;
	d.height = h;
	d.pixels = pixels;
	return d;
}

// Gives 96 bytes, three for each of the 32 colours, from the same formula that
// adventureRoomColour() offers to callers.
std::string palette32(int room) {
	std::string p;
	for (int c = 0; c < 32; c++)
		for (int k = 0; k < 3; k++)
			p += (char)adventureRoomColour(room, c, k);
	return p;
}

// 16 colours of 6-bit components from a formula, padded to a whole palette.
std::string palette16(int base) {
	std::string p;
	for (int c = 0; c < 16; c++) {
		p += (char)((base + c * 3) % 64);
		p += (char)((base * 2 + c * 2) % 64);
		p += (char)((base + 40 + c) % 64);
	}
	return p;
}

// The interface palettes: 208-223 (the panel's dark background first), 224-239 (white
// last: the window text), 192-207 (white last: the subtitles).
std::string interfacePalette(int n) {
	std::string p = palette16(n * 20 + 5);
	// The length is given because the literal starts with zero bytes, which would otherwise end
	// the string at once. Position 45 below is colour 15, as 15 * 3 = 45.
	if (n == 0)
		p.replace(0, 3, std::string("\x00\x00\x20", 3));
	else
		p.replace(45, 3, std::string("\x3F\x3F\x3F", 3));
	return p;
}

std::map<int, GlyphDef> subtitleFont() {
	std::map<int, GlyphDef> font;
	// Covers the printable characters after the space, which itself gets no glyph. The pattern
	// depends on the code modulo 4, so 33 and 37 look alike.
	for (int code = 33; code < 127; code++) {
		GlyphDef g;
		g.width = 5;
		g.height = 7;
		for (int y = 0; y < 7; y++)
			for (int x = 0; x < 5; x++)
				g.pixels.push_back((code * 7 + x * 3 + y * 5) % 4 ? 15 : 0);
		font[code] = g;
	}
	return font;
}

// The icon is always stored 24 pixels wide and high; size only limits the drawing. With 20 the
// shaft ends at column 17 and the last four rows and columns stay 0.
IconDef keyIcon(int size) {
	IconDef icon;
	icon.width = icon.height = 24;
	icon.pixels.assign(24 * 24, 0);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			const bool ring = y >= 3 && y <= 10 && x >= 2 && x <= 9 && (y == 3 || y == 10 || x == 2 || x == 9);
			const bool shaft = (y == 6 || y == 7) && x >= 10 && x <= size - 3;
			if (ring || shaft)
				icon.pixels[(size_t)(y * 24 + x)] = 5;
		}
	return icon;
}

// ---- scripts ----

class AdventureScripts {
public:
	// The layout is kept by reference, which holds because adventureLayout() returns objects that
	// live until the program ends.
	explicit AdventureScripts(Edition e) : _s2(e == kSimon2Talkie), _v(variantOf(e)), _l(adventureLayout(e)) {}

	GameScript gameScript() const;
	std::vector<SubroutineDef> tables() const;
	std::map<int, std::string> zoneFiles(int zone, std::string &images) const;

private:
	Line line() const { return Line(_v); }
	// Takes the zone for both games but writes it only for Simon 2. Returns the line it was given,
	// so calls can be chained.
	Line &startSprite(Line &l, int zone, int id, int window, int x, int y, int palette) const {
		if (_s2)
			return l.op("START_VGA", {zone, id, window, x, y, palette});
		return l.op("START_VGA", {id, window, x, y, palette});
	}
	Line &killSprite(Line &l, int zone, int id) const {
		if (_s2)
			return l.op("KILL_SPRITE", {zone, id});
		return l.op("KILL_SPRITE", {id});
	}
	Line &speak(Line &l, int text, int speech) const {
		// Simon 1's English speech has no subtitles: its text goes to the message window.
		if (_s2)
			return l.op("PRINT_STR", {1, 5, text, speech});
		return l.op("PRINT_STR", {1, 5, -1, speech});
	}
	Line &message(Line &l, int text) const { return l.op("UNK_102", {3}).op("UNK_103").op("SHOW_STRING_NL", {text}); }
	// The id is what DEL_HITAREA later names, as with 50, 60 and 205; thousands added to it, as in
	// 1101 or 2010, give the area's kind.
	Line &addArea(Line &l, int idAndKind, const ScreenRect &r, int item, int verb) const {
		return l.op("ADD_ITEM_HITAREA", {idAndKind, r.x, r.y, r.w, r.h, item, verb});
	}
	// Adds the exit and six rows of 8 pixels, numbered 208 to 213 from the top of the panel down.
	Line &panelAreas(Line &l, const ScreenRect &exit) const {
		addArea(l, 205, exit, -7, 0);
		for (int i = 0; i < 6; i++)
			addArea(l, 208 + i, {_l.panel.x, _l.panel.y + 8 * i, _l.panel.w, 8}, -7, 0);
		return l;
	}
	std::string actorScript() const;

	bool _s2;
	Variant _v;
	const AdventureLayout &_l;
};

LineDef codeLine(const Line &l) {
	LineDef d;
	d.code = l.file();
	return d;
}

// The noun and verb numbers decide which sentence the line answers; negative ones are special
// values and not nouns of items.
LineDef sentenceLine(int verb, int noun1, int noun2, const Line &l) {
	LineDef d = codeLine(l);
	d.verb = (int16_t)verb;
	d.noun1 = (int16_t)noun1;
	d.noun2 = (int16_t)noun2;
	return d;
}

SubroutineDef subroutine(uint16_t id, const std::vector<LineDef> &lines) {
	SubroutineDef s;
	s.id = id;
	s.lines = lines;
	return s;
}

// Makes the items, the start-up code and the sentences. The room subroutines and the walk are not
// here: they come from tables() and are reached by number.
GameScript AdventureScripts::gameScript() const {
	GameScript script;
	script.strings = {"", "key", "door", "hall", "garden"};
	script.items.resize(4);
	RoomDef hall, garden;
	// The numbers must match the subroutines in tables(), which START_ITEM_SUB starts when the
	// player's room is entered.
	hall.subroutine = 1001;
	garden.subroutine = 1002;
	script.item(_l.hallItem).rooms = {hall};
	script.item(_l.hallItem).noun = kNounHall;
	script.item(_l.gardenItem).rooms = {garden};
	script.item(_l.gardenItem).noun = kNounGarden;
	ObjectDef key, door;
	// The key's description (property 0: a string), its icon (property 4: number 1 of the
	// icon file) and the speech that describes it (property 9).
	key.properties = 0x211;
	key.values[0] = kTextLook;
	key.values[4] = 1;
	key.values[9] = 3;
	key.stringId = 1;
	door.stringId = 2;
	script.item(_l.keyItem).objects = {key};
	script.item(_l.keyItem).noun = kNounKey;
	script.item(_l.doorItem).objects = {door};
	script.item(_l.doorItem).noun = kNounDoor;
	// Key and door are children of the hall, so IS_SIBLING_WITH_A holds for the key only while it
	// lies in the room the player is in.
	linkItems(script, _l.doorItem, _l.hallItem);
	linkItems(script, _l.keyItem, _l.hallItem);
	script.reserve = 10;

	// 101, at the start: the interface, its windows, the verbs and buttons.
	Line startup = line();
	// The charset's zone stays loaded: subtitles are drawn into its images.
	startup.op("UNK_103").op("LOAD_VGA", {kZoneCharset}).op("UNK_96", {kZoneInterface * 100, 3});
	startup.op("UNK_101", {1, 0, 136, 40, 1, 0, _l.interfaceColour}).op("UNK_102", {1}).op("UNK_160", {_l.textColour});
	// Windows are placed and sized across in units of 8 pixels: x 112 becomes 14, and a width of
	// 160 becomes 20. The layout's values must divide by 8.
	startup.op("UNK_101", {2, _l.inventory.x / 8, _l.inventory.y, _l.inventory.w / 8, 6, 0, _l.interfaceColour});
	startup.op("UNK_101", {3, 1, 2, 38, 2, 0x10, 0}).op("UNK_102", {3}).op("UNK_160", {_l.textColour});
	startup.op("UNK_101", {5, _l.panel.x / 8, _l.panel.y, _l.panel.w / 8, 6, 0, _l.panelColour}).op("UNK_102", {5}).op("UNK_160", {_l.textColour});
	startup.op("UNK_102", {3}).op("SETUP_TEXT", {1, 48, 40, 224});
	// Verb areas have the id 100 plus the verb's number, under the kind 1000: picking up, verb 6,
	// is 1106.
	addArea(startup, 1101, _l.walkVerb, -7, kVerbWalk);
	addArea(startup, 1102, _l.lookVerb, -7, kVerbLook);
	addArea(startup, 1106, _l.pickUpVerb, -7, kVerbPickUp);
	addArea(startup, 1108, _l.useVerb, -7, kVerbUse);
	addArea(startup, 200, _l.nameLine, -7, 0).op("SET_HITAREA_0x40", {200});
	// Buttons: no name, and a verb of their own that needs no object.
	auto button = [&](int id, const ScreenRect &r, int verb) {
		// The 1000 added to x is a mark and not a position, as the screen is 320 pixels wide. A
		// copy is changed so that the layout stays as it is.
		ScreenRect shifted = r;
		shifted.x += 1000;
		addArea(startup, 2000 + id, shifted, -7, verb);
	};
	button(20, _l.saveButton, kVerbSave);
	button(21, _l.loadButton, kVerbLoad);
	button(22, _l.quitButton, kVerbQuit);
	startup.op("MOUSE_ON");

	// 1, the first second: the player enters the hall.
	Line enter = line();
	// The column has to be set first, as the hall's subroutine reads it to place the player, and
	// the parent decides which room's subroutine runs.
	enter.op("SET", {_l.columnVariable, _l.actorStartColumn}).op("SET_A_PARENT", {_l.hallItem}).op("START_ITEM_SUB", {-9});

	// 0, the sentences.
	Line exitLine = line();
	// Applies only when the door's state is 1, open. The click is moved to the door's middle, so
	// subroutine 300 walks there before the garden is entered at column 2.
	exitLine.op("ITEM_UNK3_IS", {_l.doorItem, 1}).op("SET", {kClickX, _l.door.midX()}).op("SET", {kClickY, _l.floorY});
	exitLine.op("START_SUB", {300}).op("SET", {_l.columnVariable, 2}).op("SET_A_PARENT", {_l.gardenItem}).op("START_ITEM_SUB", {-9}).op("RET1");
	Line walk = line();
	walk.op("START_SUB", {300});
	Line take = line();
	// The player walks to the key before it changes owner. Its sprite and its area 50 then go, and
	// the inventory in window 2 is brought up to date.
	take.op("IS_SIBLING_WITH_A", {_l.keyItem}).op("SET", {kClickX, _l.key.midX()}).op("SET", {kClickY, _l.floorY}).op("START_SUB", {300});
	take.op("SET_PARENT", {_l.keyItem, -5});
	killSprite(take, _l.objectZone, _l.keyId).op("DEL_HITAREA", {50}).op("UNK_114", {-5, 2});
	// Simon 1 needs the text shown separately, since speak() passes it -1 in place of the text.
	if (!_s2)
		message(take, kTextTake);
	speak(take, kTextTake, 1);
	Line use = line();
	// All conditions come before the first action, so nothing changes unless the key is carried,
	// the door is the second object and its state is still 0.
	use.op("PARENT_IS_1", {_l.keyItem}).op("UNK_164").op("IS_ITEM_EQ", {-3, _l.doorItem}).op("ITEM_UNK3_IS", {_l.doorItem, 0});
	use.op("SET", {kClickX, _l.door.midX()}).op("SET", {kClickY, _l.floorY}).op("START_SUB", {300}).op("SET_UNK3", {_l.doorItem, 1});
	// The closed door's sprite is replaced by the opening one at the same place. The state set
	// just before makes later visits draw the open door.
	killSprite(use, _l.objectZone, _l.doorId);
	startSprite(use, _l.objectZone, _l.doorOpeningId, 4, _l.door.x / 8, _l.door.y, 1);
	message(use, kTextDoor);
	Line look = line();
	look.op("INVENTORY_DESCRIPTION", {1, 5, -1});
	Line save = line();
	// The panel's exit lies over the button while it is open.
	panelAreas(save, _l.saveButton).op("SAVE_GAME").op("DEL_HITAREA", {205});
	Line load = line();
	// The room's subroutine runs again after loading, because sprites and areas have to be rebuilt
	// for the loaded state.
	panelAreas(load, _l.loadButton).op("LOAD_GAME").op("DEL_HITAREA", {205}).op("START_ITEM_SUB", {-9});
	Line quit = line();
	message(quit, kTextQuit).op("QUIT_IF_USER_PRESSES_Y").op("UNK_103");

	// Order matters for walking: the line for the door comes before the one for any noun. With the
	// door closed its condition fails and the general walk is used; when it succeeds, RET1 ends
	// the sentence there.
	script.subroutines = {
		subroutine(0, {sentenceLine(kVerbWalk, kNounDoor, -2, exitLine), sentenceLine(kVerbWalk, -1, -2, walk),
		               sentenceLine(kVerbPickUp, kNounKey, -2, take), sentenceLine(kVerbUse, kNounKey, -2, use),
		               sentenceLine(kVerbLook, kNounKey, -2, look),
		               sentenceLine(kVerbSave, -2, -2, save), sentenceLine(kVerbLoad, -2, -2, load),
		               sentenceLine(kVerbQuit, -2, -2, quit)}),
		subroutine(1, {codeLine(enter)}),
		subroutine(101, {codeLine(startup)}),
	};
	return script;
}

// The numbers must stay within 200 to 1999, the range that adventureGame() lists for this table
// file.
std::vector<SubroutineDef> AdventureScripts::tables() const {
	// An operand of 30000 + n stands for the value of variable n. Where an opcode works on the
	// variable itself, as MOVE and SUBF do, the bare number is used.
	const int column = 30000 + _l.columnVariable, steps = _l.stepsVariable, at = _l.columnVariable;
	// 300: walk to the floor point nearest to the click; the player's script walks.
	Line find = line();
	// Path points are 16 pixels apart and columns 8, hence the doubling. Point 3 is at x 56 and
	// gives column 6, where the 16-pixel player covers 48 to 63, centred on 56.
	find.op("PATHFIND", {30000 + kClickX, 30000 + kClickY, kPathList, kPathPoint}).op("MOVE", {kPathPoint, kTarget}).op("MUL", {kTarget, 2});
	Line right = line();
	// Steps are the target less the current column: from 4 to 10 makes 6. The line for the left
	// subtracts the other way round, so the count is never negative.
	right.op("IS_GEF", {kTarget, at}).op("SET", {kDirection, 1}).op("MOVE", {kTarget, steps}).op("SUBF", {steps, at});
	Line left = line();
	left.op("IS_LEF", {kTarget, at}).op("SET", {kDirection, 2}).op("MOVE", {at, steps}).op("SUBF", {steps, kTarget});
	Line wait = line();
	// With no steps the line is skipped, since the player's script wakes the ident only after a
	// walk and the wait would not end. The column changes only now, as the lines above needed its
	// old value.
	wait.op("ISNOT_ZERO", {steps}).op("MOVE", {kTarget, at}).op("WAIT_VGA", {kWalkDone});

	// 1001, the hall: its picture and music, the player, the door, the key while it lies
	// there, the inventory.
	Line hall = line();
	// Everything on screen is set up afresh from here on, so the same subroutine serves the first
	// entry and a loaded game.
	hall.op("VGA_RESET");
	// Simon 2 names its tune before the picture, because the picture's script plays it with
	// PLAY_TRACK. Simon 1 starts its music after the picture.
	if (_s2)
		hall.op("PLAY_MUSIC_RESOURCE", {1, 0, 1});
	hall.op("UNK_96", {kZoneHall * 100, 4});
	if (!_s2)
		hall.op("PLAY_MUSIC_RESOURCE", {1, 0});
	startSprite(hall, _l.actorZone, _l.actorId, 4, column, _l.actorTop, 2);
	// Areas 50 and 60 may be left from an earlier run, so they are removed before being added
	// again.
	hall.op("DEL_HITAREA", {50}).op("DEL_HITAREA", {60});
	// Area 10 covers the whole room picture, which makes a click on bare floor count as a click on
	// the room's item.
	addArea(hall, 2010, {0, 0, 320, 134}, -9, 0);
	addArea(hall, 60, _l.door, _l.doorItem, 0).op("UNK_114", {-5, 2});
	Line keyThere = line();
	// A failed condition skips just its own line, so the key and the two door states each have a
	// line to themselves.
	keyThere.op("IS_SIBLING_WITH_A", {_l.keyItem});
	startSprite(keyThere, _l.objectZone, _l.keyId, 4, _l.key.x / 8, _l.key.y, 1);
	addArea(keyThere, 50, _l.key, _l.keyItem, 0);
	Line closed = line();
	closed.op("ITEM_UNK3_IS", {_l.doorItem, 0});
	startSprite(closed, _l.objectZone, _l.doorId, 4, _l.door.x / 8, _l.door.y, 1);
	Line open = line();
	open.op("ITEM_UNK3_IS", {_l.doorItem, 1});
	startSprite(open, _l.objectZone, _l.doorOpenId, 4, _l.door.x / 8, _l.door.y, 1);

	// 1002, the garden: the end, spoken, and after three seconds 400.
	Line garden = line();
	garden.op("VGA_RESET").op("UNK_96", {kZoneGarden * 100, 4});
	startSprite(garden, _l.actorZone, _l.actorId, 4, column, _l.actorTop, 2);
	// Takes away the hall's key and door areas, which would otherwise still answer clicks in the
	// garden.
	garden.op("DEL_HITAREA", {50}).op("DEL_HITAREA", {60});
	addArea(garden, 2010, {0, 0, 320, 134}, -9, 0);
	message(garden, kTextEnd);
	speak(garden, kTextEnd, 2).op("ADD_TIMEOUT", {3, 400});
	Line end = line();
	if (!_s2)
		end.op("FADE_TO_BLACK");
	end.op("HALT", {-1}); // its string operand is read and not used

	return {
		subroutine(300, {codeLine(find), codeLine(right), codeLine(left), codeLine(wait)}),
		subroutine(400, {codeLine(end)}),
		subroutine(1001, {codeLine(hall), codeLine(keyThere), codeLine(closed), codeLine(open)}),
		subroutine(1002, {codeLine(garden)}),
	};
}

// The player: stands (or talks while flag 50 is set) until variable 40 holds steps to
// walk, then walks them one column a step, right or left as variable 41 says, with the
// two walking frames in turn, and wakes ident 150.
std::string AdventureScripts::actorScript() const {
	VgaProgram p(_l.game);
	const int steps = _l.stepsVariable;
	p.op("SET_SPRITE_PALETTE", {2, 0}).op("SET_SPRITE_PRIORITY", {10});
	p.label("idle").op("SET_SPRITE_XY", {_l.standFrame, 0, 0, 0});
	// A skip opcode passes over just the next instruction: with the flag clear, the talking frame
	// is not set and the standing one remains.
	p.op("SKIP_IF_BIT_CLEAR", {kTalkingFlag}).op("SET_SPRITE_XY", {_l.talkFrame, 0, 0, 0});
	// With steps at zero the jump to walk is skipped and the loop goes on. Otherwise the walk
	// begins, at most one delay after subroutine 300 has set the count.
	p.op("DELAY", {1}).op("SKIP_IF_VAR_ZERO", {steps}).jump("walk").jump("idle");
	// Any direction but 2 skips the jump and falls through into "right", so that side must be
	// built first in the loop below.
	p.label("walk").op("SKIP_IF_NEQ", {kDirection, 2}).jump("left");
	for (int side = 0; side < 2; side++) {
		const std::string name = side ? "left" : "right";
		const int dx = side ? -1 : 1, flags = side ? 1 : 0;
		// The sprite moves by dx and the count drops by one with each frame. Both frames test the
		// count, so odd walks end properly: three steps show A, B, A.
		p.label(name).op("SET_SPRITE_XY", {_l.walkFrameA, dx, 0, flags}).op("SUB_VAR", {steps, 1}).op("DELAY", {2});
		p.op("SKIP_IF_VAR_ZERO", {steps}).jump(name + "B").jump("done");
		p.label(name + "B").op("SET_SPRITE_XY", {_l.walkFrameB, dx, 0, flags}).op("SUB_VAR", {steps, 1}).op("DELAY", {2});
		p.op("SKIP_IF_VAR_ZERO", {steps}).jump(name).jump("done");
	}
	// Wakes the WAIT_VGA in subroutine 300, which has held up the rest of the sentence until the
	// player arrived.
	p.label("done").op("IDENT_WAKEUP", {kWalkDone}).jump("idle");
	return p.build();
}

// Returns the zone's script file under its archive number, zone * 2, and hands the image file back
// through images. Pictures are numbered from 1 in the order they are added, and the scripts refer
// to those numbers.
std::map<int, std::string> AdventureScripts::zoneFiles(int zone, std::string &images) const {
	const ZoneGame g = _l.game;
	ZoneScriptFile f;
	f.game = g;
	std::vector<ImageDef> pictures;
	switch (zone) {
	case kZoneActor: {
		f.sprites = {{(uint16_t)_l.actorId, actorScript()}};
		std::string actor;
		for (int c = 0; c < 16; c++) {
			actor += (char)((10 + c * 3) % 64);
			actor += (char)((20 + c * 2) % 64);
			actor += (char)((30 + c) % 64);
		}
		f.palettes = {actor};
		// Frames are added in order, so a frame's number is also its image number.
		for (int frame = 1; frame <= 4; frame++) {
			std::vector<uint8_t> px;
			for (int y = 0; y < 32; y++)
				for (int x = 0; x < 16; x++)
					px.push_back((uint8_t)adventureActorPixel(frame, x, y));
			pictures.push_back(image4(16, 32, px));
		}
		break;
	}
	case kZoneCharset: {
		VgaProgram p(g);
		if (_s2) {
			// The subtitle of text location 1 shows while its talk time (variable 85) runs.
			p.op("SET_SPRITE_XY", {1, 0, 0, 0}).op("SET_BIT", {kTalkingFlag}).op("SLEEP_EX", {-85});
			p.op("CLEAR_BIT", {kTalkingFlag}).op("HALT_SPRITE");
			f.sprites = {{(uint16_t)_l.subtitleId, p.build()}};
		} else {
			// The speech of text location 1: the player talks until the voice ends.
			// Simon 1's opcode 59 skips the next instruction once the speech has ended.
			p.op("SET_BIT", {kTalkingFlag}).label("loop").op("DELAY", {1}).op(59).jump("loop");
			p.op("CLEAR_BIT", {kTalkingFlag}).op("HALT_SPRITE");
			// Simon 1's id holds the zone in its hundreds: 202 belongs to zone 2.
			f.sprites = {{202, p.build()}};
		}
		// This zone returns at once, as its images come from the font and not from the pictures
		// gathered for the others.
		images = charsetImageFile(g, subtitleFont()).bytes;
		return {{zone * 2, f.build()}};
	}
	case kZoneInterface: {
		VgaProgram p(g);
		// The first operand counts blocks of 16 colours: 13 begins at 208, 14 at 224 and 12 at
		// 192. The second is the index in f.palettes, so the two orders must agree.
		p.op("SET_SPRITE_PALETTE", {13, 0}).op("SET_SPRITE_PALETTE", {14, 1}).op("SET_SPRITE_PALETTE", {12, 2});
		p.op("DRAW", {1, 0, 0, 134, 2});
		f.sequences = {{(uint16_t)(zone * 100), p.build()}};
		f.palettes = {interfacePalette(0), interfacePalette(1), interfacePalette(2)};
		ImageDef d;
		d.form = kImage8Bit;
		d.width = 320;
		d.height = 66;
		// Runs over screen rows 134 to 199, because the layout's rectangles are in screen
		// coordinates. These 66 rows lie directly below the room's 134.
		for (int y = 134; y < 200; y++)
			for (int x = 0; x < 320; x++)
				d.pixels.push_back((uint8_t)adventureInterfacePixel(_l, x, y));
		pictures.push_back(d);
		break;
	}
	case kZoneHall:
	case kZoneGarden: {
		const int room = zone == kZoneHall ? 1 : 2;
		VgaProgram p(g);
		// The picture and its colours change between the fade out and the fade in, so the exchange
		// is not seen.
		p.op("FASTFADEOUT").op("SET_SPRITE_PALETTE", {0, 0}).op("DRAW", {1, 0, 0, 0, 2});
		// List 1, then x and y of 20 points from 8 to 312 along the floor, closed by 999. The
		// spacing of 16 is what the doubling in subroutine 300 relies on.
		std::vector<int> path = {1};
		for (int i = 0; i < 20; i++) {
			path.push_back(16 * i + 8);
			path.push_back(_l.floorY);
		}
		path.push_back(999);
		p.op("SET_PATHFIND_ITEM", path).op("FASTFADEIN");
		if (_s2)
			p.op("PLAY_TRACK", {0, 1});
		f.sequences = {{(uint16_t)(zone * 100), p.build()}};
		f.palettes = {palette32(room)};
		ImageDef d;
		d.form = kImage8BitPacked;
		d.width = 320;
		d.height = 134;
		d.pixels = picture(320, 134, room == 1 ? hallPixel : gardenPixel);
		pictures.push_back(d);
		// Only the hall has objects. After the room as image 1 come the key as 2 and the door as 3
		// to 5, the numbers the sprites below use.
		if (room == 1) {
			pictures.push_back(image4(16, 12, picture(16, 12, keyPixel)));
			for (int i = 3; i <= 5; i++) {
				std::vector<uint8_t> px;
				for (int y = 0; y < 48; y++)
					for (int x = 0; x < 16; x++)
						px.push_back((uint8_t)doorPixel(i, x, y));
				pictures.push_back(image4(16, 48, px));
			}
			auto still = [&](int image) { return VgaProgram(g).op("SET_SPRITE_XY", {image, 0, 0, 0}).build(); };
			VgaProgram opening(g);
			// Shows the half-open door, plays sound 1, and after the delay ends on the same image
			// as the open door's own sprite, so re-entering the hall shows no difference.
			opening.op("SET_SPRITE_XY", {4, 0, 0, 0}).op("PLAY_SOUND", {1}).op("DELAY", {4}).op("SET_SPRITE_XY", {_l.doorOpenImage, 0, 0, 0});
			f.sprites = {{(uint16_t)_l.keyId, still(2)},
			             {(uint16_t)_l.doorId, still(_l.doorClosedImage)},
			             {(uint16_t)_l.doorOpeningId, opening.build()},
			             {(uint16_t)_l.doorOpenId, still(_l.doorOpenImage)}};
		}
		break;
	}
	default:
		builderMisuse("no zone " + std::to_string(zone));
	}
	images = imageFile(g, pictures);
	return {{zone * 2, f.build()}};
}

} // End of anonymous namespace

// Each layout is built once, on the first call, and then shared, so the references handed out stay
// valid.
const AdventureLayout &adventureLayout(Edition e) {
	static const AdventureLayout simon1 = makeLayout(kSimon1DosCd);
	static const AdventureLayout simon2 = makeLayout(kSimon2Talkie);
	if (e == kSimon1DosCd)
		return simon1;
	if (e == kSimon2Talkie)
		return simon2;
	builderMisuse("the adventure is made for the DOS CD releases only");
}

// The upper 96 rows and the floor below use separate colours: 2 to 5 and 8 to 10 in room 1, 11 to
// 13 and 6 to 7 in room 2. All are below 32, the size of the room's palette.
int adventureRoomPixel(int room, int x, int y) {
	if (room == 1)
		return y < 96 ? 2 + (x / 40 + y / 32) % 4 : 8 + (x / 16 + y / 8) % 3;
	return y < 96 ? 11 + (x / 64 + y / 16) % 3 : 6 + (x / 32) % 2;
}

// Results are 6-bit, 0 to 63. Colour 31 of room 1 is 62, (40 + 31) % 64 = 7 and 217 % 64 = 25.
int adventureRoomColour(int room, int colour, int component) {
	if (room == 1) {
		const int c[3] = {colour * 2 % 64, (40 + colour) % 64, colour * 7 % 64};
		return c[component];
	}
	const int c[3] = {(50 - colour + 64) % 64, colour * 3 % 64, (20 + colour * 5) % 64};
	return c[component];
}

// Rows 0 to 7 are the head, 8 to 21 the body and the rest the legs. Frame 2 has the legs apart,
// frame 3 together; frame 4 stands like frame 1 but with a patch of colour 4 in the face.
int adventureActorPixel(int frame, int x, int y) {
	if (y < 8)
		return (frame == 4 && y == 5 && x >= 6 && x <= 9) ? 4 : (x >= 5 && x <= 10 ? 1 : 0);
	if (y < 22)
		return x >= 4 && x <= 11 ? 2 : 0;
	switch (frame) {
	case 2:
		return (x == 3 || x == 4 || x == 11 || x == 12) ? 3 : 0;
	case 3:
		return (x == 7 || x == 8) ? 3 : 0;
	default:
		return (x == 5 || x == 6 || x == 9 || x == 10) ? 3 : 0;
	}
}

int adventureInterfacePixel(const AdventureLayout &l, int x, int y) {
	// Right and bottom edges are outside, so neighbouring rectangles share no pixel.
	auto inside = [x, y](const ScreenRect &r) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; };
	for (const ScreenRect *verb : {&l.walkVerb, &l.lookVerb, &l.pickUpVerb, &l.useVerb})
		if (inside(*verb))
			return (y - verb->y >= 5 && y - verb->y <= 8 && x - verb->x >= 6 && x - verb->x < verb->w - 6) ? l.verbColour + 1 : l.verbColour;
	// 230 to 232 lie in the second interface palette, which covers 224 to 239.
	if (inside(l.saveButton))
		return 230;
	if (inside(l.loadButton))
		return 231;
	if (inside(l.quitButton))
		return 232;
	return l.interfaceColour;
}

// Gathers the whole game as file names and contents. Loose files come first, then the archive with
// zones, texts and tables, and last the sounds and music, whose place depends on the edition.
std::map<std::string, std::string> adventureGame(Edition e) {
	const AdventureLayout &l = adventureLayout(e);
	const bool s2 = e == kSimon2Talkie;
	const int simon = s2 ? 2 : 1;
	AdventureScripts scripts(e);
	std::map<std::string, std::string> files;
	files[gameScriptName(e)] = scripts.gameScript().build();
	// Subroutines 200 to 1999 are declared to be in this table file, which covers the 300, 400,
	// 1001 and 1002 that tables() makes.
	files["TBLLIST"] = tblList({{"TABLES01", {{200, 1999}}}});
	files["STRIPPED.TXT"] = strippedTxt({{"TEXT01", kTextsEnd}});
	const IconDef blank = [] {
		IconDef b;
		b.pixels.assign(24 * 24, 0);
		return b;
	}();
	// Icon 0 is blank and the key is icon 1, the number its property 4 holds. The first call is
	// used only for the file's name.
	files[iconFileOf(e, {blank}).first] = iconFileOf(e, {blank, keyIcon(s2 ? 20 : 24)}).second;

	Archive archive;
	for (int zone = kZoneActor; zone <= kZoneGarden; zone++) {
		std::string images;
		for (const auto &f : scripts.zoneFiles(zone, images))
			archive.set(f.first, f.second);
		// Images follow their script in the archive: zone 4 has entries 8 and 9.
		archive.set(zone * 2 + 1, images);
	}
	archive.set(textEntry(simon, 1), textFile(std::vector<std::string>(kTexts, kTexts + 5)));
	archive.set(tablesEntry(simon, 1), subroutineBlock(scripts.tables()));
	const std::string effects = soundArchive({voc8(tone8(l.effectSamples, 20), 11025)});
	// Speech is numbered from 1 in this order: taking the key, the end, and the key's description,
	// which its property 9 names as 3.
	const std::string speech = soundArchive({voc8(tone8(l.speechSamples[0], 30), 11025), voc8(tone8(l.speechSamples[1], 50), 11025),
	                                         voc8(tone8(l.speechSamples[2], 40), 11025)});
	// Simon 2 keeps its effects inside the main archive, while Simon 1 has them in a file of their
	// own.
	if (s2) {
		archive.set(simon2TuneEntry(1, false), xmidi(0, l.tuneNote, 96));
		archive.set(simon2EffectsEntry(1), effects);
		files["SIMON2.GME"] = archive.build();
		files["SIMON2.VOC"] = speech;
	} else {
		archive.set(simon1TuneEntry(1), gmf(0, l.tuneNote, 96, true, l.tuneProgram));
		files["SIMON.GME"] = archive.build();
		files["SIMON.VOC"] = speech;
		files["EFFECTS.VOC"] = effects;
	}
	return files;
}

} // End of namespace SimonData
