// SCUMM test data: a small version 5 game in the files of the DOS release of Indiana Jones
// and the Fate of Atlantis.
#include "support/scumm/v5_game.h"

#include "support/scumm/boxes.h"
#include "support/scumm/charset.h"
#include "support/scumm/costume.h"
#include "support/scumm/digital.h"
#include "support/scumm/game.h"
#include "support/scumm/objects.h"
#include "support/scumm/script_v5.h"
#include "support/scumm/sounds.h"

#include <map>
#include <vector>

namespace ScummTestData {
namespace V5Game {

const char *const kTarget = "atlantis";

const char *const kKeyTaken = "A key. Might be useful.";
const char *const kLocked = "It's locked.";
const char *const kDoorOpens = "The key fits!";
const char *const kCannot = "I can't do that.";
const char *const kArrived = "What a hall.";
const char *const kIdolTaken = "The idol is mine!";
const char *const kTheEnd = "THE END";

namespace {

unsigned l(unsigned n) {
	return localVar(n);
}

// Sub-opcode lists of o5_verbOps, o5_actorOps and o5_print, byte by byte.
struct Subs {
	std::string bytes;
	Subs &op(unsigned b) {
		bytes += u8(b);
		return *this;
	}
	Subs &byte(unsigned b) {
		bytes += u8(b);
		return *this;
	}
	Subs &word(unsigned w) {
		bytes += le16(w & 0xFFFF);
		return *this;
	}
	Subs &text(const std::string &t) {
		bytes += t + std::string(1, '\0');
		return *this;
	}
	std::string end() const { return bytes + u8(0xFF); }
};

} // End of anonymous namespace

std::string verbBlock(const std::vector<std::pair<int, std::string>> &verbs) {
	const size_t tableLength = verbs.size() * 3 + 1;
	std::string table, code;
	for (const auto &v : verbs) {
		table += u8((unsigned)v.first) + le16((unsigned)(8 + tableLength + code.size()));
		code += v.second;
	}
	return table + u8(0) + code;
}

namespace {

// Indy says a line and the script waits until it is gone.
void say(V5Script &s, const std::string &line) {
	s.ins("o5_printEgo", {}).raw(Subs().op(15).text(line).bytes);
	s.ins("o5_wait", {}).raw(u8(2));
}

// ---- scripts ----

std::string verbDefinition(int verb, const char *name, uint8_t colour, uint8_t highlight) {
	const Place p = verbPlace(verb);
	V5Script s;
	s.ins("o5_verbOps", {byteOp(lit(verb))})
	    .raw(Subs().op(9).op(2).text(name).op(5).word(p.x).word(p.y).op(3).byte(colour).op(4).byte(highlight).op(6).end());
	return s.code();
}

std::string bootScript() {
	V5Script s;
	s.ins("o5_move", {result(kVarVerbScript), wordOp(lit(kInputScript))})
	    .ins("o5_move", {result(kVarSentenceScript), wordOp(lit(kSentenceScript))})
	    .ins("o5_move", {result(kVarInventoryScript), wordOp(lit(kInventoryScript))})
	    .ins("o5_move", {result(kVarEgo), wordOp(lit(1))})
	    .ins("o5_move", {result(kVarTimerNext), wordOp(lit(4))})
	    .ins("o5_move", {result(kVarMainMenuKey), wordOp(lit(319))}) // F5
	    .ins("o5_move", {result(kVarCutsceneExitKey), wordOp(lit(27))})
	    .ins("o5_move", {result(kVarPauseKey), wordOp(lit(32))})
	    .ins("o5_move", {result(kVarTalkStopKey), wordOp(lit('.'))})
	    .ins("o5_move", {result(kVarVerb), wordOp(lit(kWalkTo))})
	    .ins("o5_move", {result(kVarRefresh), wordOp(lit(1))});
	// The room above, the verb panel below it.
	s.ins("o5_roomOps", {}).raw(u8(3) + le16(0) + le16(kPanelTop));
	s.ins("o5_cursorCommand", {rawByte(13), byteOp(lit(1))});
	s.ins("o5_actorOps", {byteOp(lit(1))})
	    .raw(Subs().op(8).op(1).byte(1).op(2).byte(8).byte(4).op(12).byte(kTalkColour).op(13).text("Indy").end());
	for (int verb : {kWalkTo, kPickUp, kUse, kOpen})
		s.raw(verbDefinition(verb, verbName(verb), kVerbColour, kVerbHighlight));
	// The sentence line: a verb that is never highlighted, its text set by the line script.
	s.raw(verbDefinition(kSentenceLine, "", kSentenceColour, 0));
	s.ins("o5_startScript", {byteOp(lit(kLineScript)), list({})})
	    .ins("o5_startSound", {byteOp(lit(kHallMusic))})
	    .ins("o5_putActorInRoom", {byteOp(lit(1)), byteOp(lit(kHall))})
	    .ins("o5_putActor", {byteOp(lit(1)), wordOp(lit(kEgoStart.x)), wordOp(lit(kEgoStart.y))})
	    .ins("o5_loadRoom", {byteOp(lit(kHall))})
	    .ins("o5_cursorCommand", {rawByte(1)})
	    .ins("o5_cursorCommand", {rawByte(3)})
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

// The input script: argument 0 the click area (1 verb, 2 room), 1 the verb, 2 the button.
std::string inputScript() {
	V5Script s;
	s.ins("o5_isEqual", {varRead(l(0)), wordOp(lit(1)), jump("room")})
	    // An inventory place stands for the object it shows.
	    .ins("o5_lessOrEqual", {varRead(l(1)), wordOp(lit(kFirstInventoryVerb)), jump("verb")})
	    .ins("o5_move", {result(l(3)), wordOp(var(l(1)))})
	    .ins("o5_subtract", {result(l(3)), wordOp(lit(kFirstInventoryVerb - 1))})
	    .ins("o5_findInventory", {result(l(1)), byteOp(var(kVarEgo)), byteOp(var(l(3)))})
	    .ins("o5_notEqualZero", {varRead(l(1)), jump("end")})
	    .ins("o5_jumpRelative", {jump("object")})
	    .label("verb")
	    .ins("o5_isNotEqual", {varRead(l(1)), wordOp(lit(kSentenceLine)), jump("end")})
	    .ins("o5_move", {result(kVarVerb), wordOp(var(l(1)))})
	    .ins("o5_move", {result(kVarHeld), wordOp(lit(0))})
	    .ins("o5_move", {result(kVarRefresh), wordOp(lit(1))})
	    .ins("o5_stopObjectCode", {})
	    .label("room")
	    .ins("o5_isEqual", {varRead(l(0)), wordOp(lit(2)), jump("end")})
	    .ins("o5_findObject", {result(l(1)), byteOp(var(kVarVirtMouseX)), byteOp(var(kVarVirtMouseY))})
	    .ins("o5_notEqualZero", {varRead(l(1)), jump("walk")})
	    .label("object")
	    .ins("o5_isEqual", {varRead(kVarVerb), wordOp(lit(kUse)), jump("single")})
	    .ins("o5_notEqualZero", {varRead(kVarHeld), jump("first")})
	    .ins("o5_doSentence", {byteOp(lit(kUse)), wordOp(var(kVarHeld)), wordOp(var(l(1)))})
	    .ins("o5_jumpRelative", {jump("reset")})
	    .label("first")
	    // Use of a held object waits for what to use it on.
	    .ins("o5_getObjectOwner", {result(l(5)), wordOp(var(l(1)))})
	    .ins("o5_isEqual", {varRead(l(5)), wordOp(var(kVarEgo)), jump("single")})
	    .ins("o5_move", {result(kVarHeld), wordOp(var(l(1)))})
	    .ins("o5_move", {result(kVarRefresh), wordOp(lit(1))})
	    .ins("o5_stopObjectCode", {})
	    .label("single")
	    .ins("o5_doSentence", {byteOp(var(kVarVerb)), wordOp(var(l(1))), wordOp(lit(0))})
	    .ins("o5_jumpRelative", {jump("reset")})
	    .label("walk")
	    .ins("o5_walkActorTo", {byteOp(var(kVarEgo)), wordOp(var(kVarVirtMouseX)), wordOp(var(kVarVirtMouseY))})
	    .label("reset")
	    .ins("o5_move", {result(kVarVerb), wordOp(lit(kWalkTo))})
	    .ins("o5_move", {result(kVarHeld), wordOp(lit(0))})
	    .ins("o5_move", {result(kVarRefresh), wordOp(lit(1))})
	    .label("end")
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

// The sentence script: arguments verb, object, second object. Indy walks to the object in
// the room (the second one when there is one), then the object's code for the verb runs,
// with the second object as its argument; without such code Indy says he cannot.
std::string sentenceScript() {
	V5Script s;
	s.ins("o5_move", {result(l(3)), wordOp(var(l(1)))})
	    .ins("o5_notEqualZero", {varRead(l(2)), jump("target")})
	    .ins("o5_move", {result(l(3)), wordOp(var(l(2)))})
	    .label("target")
	    .ins("o5_getObjectOwner", {result(l(4)), wordOp(var(l(3)))})
	    .ins("o5_isEqual", {varRead(l(4)), wordOp(lit(kRoomOwner)), jump("code")})
	    .ins("o5_walkActorToObject", {byteOp(var(kVarEgo)), wordOp(var(l(3)))})
	    .ins("o5_wait", {})
	    .raw(u8(0x81) + le16(kVarEgo))
	    .label("code")
	    .ins("o5_getVerbEntrypoint", {result(l(5)), wordOp(var(l(1))), wordOp(var(l(0)))})
	    .ins("o5_equalZero", {varRead(l(5)), jump("run")})
	    .ins("o5_isEqual", {varRead(l(0)), wordOp(lit(kWalkTo)), jump("cannot")})
	    .ins("o5_stopObjectCode", {})
	    .label("cannot");
	say(s, kCannot);
	s.ins("o5_stopObjectCode", {})
	    .label("run")
	    .ins("o5_startObject", {wordOp(var(l(1))), byteOp(var(l(0))), list({var(l(2))})})
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

// The inventory script: the inventory places show the icons of what Indy holds, taken from
// the icon room.
std::string inventoryScript() {
	V5Script s;
	s.ins("o5_resourceRoutines", {rawByte(4), byteOp(lit(kIconRoom))})
	    .ins("o5_resourceRoutines", {rawByte(12), byteOp(lit(kIconRoom))})
	    .ins("o5_move", {result(l(0)), wordOp(lit(1))})
	    .label("place")
	    .ins("o5_findInventory", {result(l(1)), byteOp(var(kVarEgo)), byteOp(var(l(0)))})
	    .ins("o5_move", {result(l(2)), wordOp(var(l(0)))})
	    .ins("o5_add", {result(l(2)), wordOp(lit(kFirstInventoryVerb - 1))})
	    .ins("o5_move", {result(l(3)), wordOp(var(l(0)))})
	    .ins("o5_multiply", {result(l(3)), wordOp(lit(kIconWidth + 8))})
	    .ins("o5_add", {result(l(3)), wordOp(lit(verbPlace(kFirstInventoryVerb).x - kIconWidth - 8))})
	    .ins("o5_equalZero", {varRead(l(1)), jump("show")})
	    .ins("o5_verbOps", {byteOp(var(l(2)))})
	    .raw(Subs().op(8).end())
	    .ins("o5_jumpRelative", {jump("next")})
	    .label("show")
	    .ins("o5_verbOps", {byteOp(var(l(2)))})
	    .raw(Subs()
	             .op(9)
	             .op(22 | 0x80)
	             .word(l(1))
	             .byte(kIconRoom)
	             .op(5 | 0x80)
	             .word(l(3))
	             .word(verbPlace(kFirstInventoryVerb).y)
	             .op(6)
	             .end())
	    .label("next")
	    .ins("o5_increment", {result(l(0))})
	    .ins("o5_isGreater", {varRead(l(0)), wordOp(lit(3)), jump("done")})
	    .ins("o5_jumpRelative", {jump("place")})
	    .label("done")
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

// The sentence line: each frame, the verb and the object under the pointer (or the held
// object of a Use and the one under the pointer); its text is set anew when they change.
std::string lineScript() {
	const std::string verb = escape(5, kVarLineVerb), object = escape(6, kVarLineObject);
	V5Script s;
	s.label("loop")
	    .ins("o5_findObject", {result(l(0)), byteOp(var(kVarVirtMouseX)), byteOp(var(kVarVirtMouseY))})
	    .ins("o5_isEqual", {varRead(l(0)), wordOp(var(kVarUnder)), jump("changed")})
	    .ins("o5_notEqualZero", {varRead(kVarRefresh), jump("wait")})
	    .ins("o5_jumpRelative", {jump("redraw")})
	    .label("changed")
	    .ins("o5_move", {result(kVarUnder), wordOp(var(l(0)))})
	    .label("redraw")
	    .ins("o5_move", {result(kVarRefresh), wordOp(lit(0))})
	    .ins("o5_move", {result(kVarLineVerb), wordOp(var(kVarVerb))})
	    .ins("o5_equalZero", {varRead(kVarHeld), jump("with")})
	    .ins("o5_move", {result(kVarLineObject), wordOp(var(kVarUnder))})
	    .ins("o5_verbOps", {byteOp(lit(kSentenceLine))})
	    .raw(Subs().op(2).text(verb + " " + object).end())
	    .ins("o5_jumpRelative", {jump("wait")})
	    .label("with")
	    .ins("o5_move", {result(kVarLineObject), wordOp(var(kVarHeld))})
	    .ins("o5_move", {result(kVarLineObject2), wordOp(var(kVarUnder))})
	    .ins("o5_verbOps", {byteOp(lit(kSentenceLine))})
	    .raw(Subs().op(2).text(verb + " " + object + " with " + escape(6, kVarLineObject2)).end())
	    .label("wait")
	    .ins("o5_breakHere", {})
	    .ins("o5_jumpRelative", {jump("loop")});
	return s.code();
}

// ---- object code ----

std::string keyPickUp() {
	V5Script s;
	s.ins("o5_pickupObject", {wordOp(lit(kKeyObject)), byteOp(lit(0))});
	say(s, kKeyTaken);
	s.ins("o5_stopObjectCode", {});
	return s.code();
}

// Use of the key, with what it is used on as argument 0: the locked door opens.
std::string keyUse() {
	V5Script s;
	s.ins("o5_isEqual", {varRead(l(0)), wordOp(lit(kDoorObject)), jump("no")})
	    .ins("o5_ifClassOfIs", {wordOp(lit(kDoorObject)), list({lit(0x80 | kLockedClass)}), jump("no")})
	    .ins("o5_setClass", {wordOp(lit(kDoorObject)), list({lit(kLockedClass)})})
	    .ins("o5_setState", {wordOp(lit(kDoorObject)), byteOp(lit(1))})
	    .ins("o5_startSound", {byteOp(lit(kDoorSound))});
	say(s, kDoorOpens);
	s.ins("o5_stopObjectCode", {}).label("no");
	say(s, kCannot);
	s.ins("o5_stopObjectCode", {});
	return s.code();
}

std::string doorOpen() {
	V5Script s;
	s.ins("o5_ifClassOfIs", {wordOp(lit(kDoorObject)), list({lit(0x80 | kLockedClass)}), jump("open")});
	say(s, kLocked);
	s.ins("o5_stopObjectCode", {})
	    .label("open")
	    .ins("o5_loadRoomWithEgo", {wordOp(lit(kArchObject)), byteOp(lit(kInnerHall))})
	    .raw(le16(kInnerHallWalk.x) + le16(kInnerHallWalk.y))
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

// Walking to the open door goes through it.
std::string doorWalk() {
	V5Script s;
	s.ins("o5_getObjectState", {result(l(1)), wordOp(lit(kDoorObject))})
	    .ins("o5_isEqual", {varRead(l(1)), wordOp(lit(1)), jump("closed")})
	    .ins("o5_loadRoomWithEgo", {wordOp(lit(kArchObject)), byteOp(lit(kInnerHall))})
	    .raw(le16(kInnerHallWalk.x) + le16(kInnerHallWalk.y))
	    .label("closed")
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

std::string idolPickUp() {
	V5Script s;
	s.ins("o5_pickupObject", {wordOp(lit(kIdolObject)), byteOp(lit(0))})
	    .ins("o5_startScript", {byteOp(lit(kEndScript)), list({})})
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

// The end: Indy's last line, the closing words in the middle of the room, the game quits.
std::string endScript() {
	V5Script s;
	s.ins("o5_cutscene", {list({})});
	say(s, kIdolTaken);
	s.ins("o5_stopSound", {byteOp(lit(kInnerHallMusic))});
	s.ins("o5_print", {byteOp(lit(255))})
	    .raw(Subs().op(1).byte(kTalkColour).op(0).word(160).word(60).op(4).op(15).text(kTheEnd).bytes);
	s.ins("o5_wait", {})
	    .raw(u8(2))
	    .ins("o5_endCutscene", {})
	    .ins("o5_systemOps", {rawByte(3)})
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

// The inner hall's entry: the camera follows Indy, its own music plays, and Indy looks round
// once he stands there.
std::string innerHallEntry() {
	V5Script s;
	s.ins("o5_actorFollowCamera", {byteOp(var(kVarEgo))})
	    .ins("o5_stopSound", {byteOp(lit(kHallMusic))})
	    .ins("o5_startSound", {byteOp(lit(kInnerHallMusic))})
	    .ins("o5_startScript", {byteOp(lit(kArrivalScript)), list({})})
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

std::string arrivalScript() {
	V5Script s;
	s.ins("o5_breakHere", {}).ins("o5_wait", {}).raw(u8(0x81) + le16(kVarEgo));
	say(s, kArrived);
	s.ins("o5_stopObjectCode", {});
	return s.code();
}

} // End of anonymous namespace

// ---- pictures, font, costume, sounds ----

namespace {

// A z-plane that hides nothing, for a picture of that size.
std::vector<std::string> openPlane(int width, int height) {
	return std::vector<std::string>(width / 8, encodeMask(std::vector<uint8_t>(height, 0)));
}

} // End of anonymous namespace

std::string objectImageOf(const Picture &p, int code) {
	return imageBlock(kBigImage, encodePicture(p, code), {openPlane(p.width, p.height)});
}

ObjectSpec objectSpec(int object) {
	ObjectSpec o;
	o.number = object;
	const Area a = objectArea(object);
	o.x = a.x;
	o.y = a.y;
	o.width = a.width;
	o.height = a.height;
	const Place w = walkPlace(object);
	o.walkX = w.x;
	o.walkY = w.y;
	// Version 6 takes the walk-to point from the image's hot spot.
	o.hotspots = {{w.x - a.x, w.y - a.y}};
	o.name = objectName(object);
	return o;
}

std::vector<uint8_t> glyphPattern(int width, int height, uint32_t state, bool blank) {
	std::vector<uint8_t> px((size_t)width * height, 0);
	if (blank)
		return px;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width - 1; x++) {
			state = state * 1103515245u + 12345u;
			px[(size_t)y * width + x] = ((state >> 16) & 3) != 0;
		}
	return px;
}

namespace {

std::vector<uint8_t> glyphPixels(unsigned char c, GlyphSeed seed = kGlyphSeed) {
	return glyphPattern(glyphWidth(c), 7, c * seed.multiplier + seed.offset, c == ' ');
}

} // End of anonymous namespace

std::string charset(GlyphSeed seed) {
	std::map<int, CharGlyph> glyphs;
	for (int c = 32; c < 127; c++) {
		CharGlyph g;
		g.width = glyphWidth((unsigned char)c);
		g.height = 7;
		g.pixels = glyphPixels((unsigned char)c, seed);
		glyphs[c] = g;
	}
	return charBlock(1, kFontHeight, 128, glyphs);
}

int inkOf(const std::vector<uint8_t> &pixels) {
	int n = 0;
	for (uint8_t v : pixels)
		n += v;
	return n;
}

int textSum(const std::string &text, int (*glyph)(unsigned char)) {
	int n = 0;
	for (unsigned char c : text)
		n += glyph(c);
	return n;
}

int textInk(const std::string &text, GlyphSeed seed) {
	int n = 0;
	for (unsigned char c : text)
		n += inkOf(glyphPixels(c, seed));
	return n;
}

namespace {

// Indy: standing in one colour, walking in two frames of two others, talking in a fourth,
// the same in every direction.
std::string egoCostume(int version) {
	CostumeSpec spec;
	spec.version = version;
	spec.palette = {0, kEgoStandColour, kEgoWalkColours[0], kEgoWalkColours[1], kEgoTalkColour};
	spec.palette.resize(16, 0);
	spec.commands = {0, 1, 2, 3};
	std::vector<CostumePicture> pictures;
	for (int i = 0; i < 4; i++) {
		CostumePicture p;
		p.width = kEgoWidth;
		p.height = kEgoHeight;
		p.relX = -kEgoWidth / 2;
		p.relY = -kEgoHeight;
		p.pixels.assign((size_t)kEgoWidth * kEgoHeight, (uint8_t)(i + 1));
		pictures.push_back(p);
	}
	spec.limbs = {pictures};
	for (int dir = 0; dir < 4; dir++) {
		spec.anims[1 * 4 + dir] = {{0, 0, 0, false}}; // init
		spec.anims[2 * 4 + dir] = {{0, 1, 1, false}}; // walk: commands 1 and 2 in turn
		spec.anims[3 * 4 + dir] = {{0, 0, 0, false}}; // stand
		spec.anims[4 * 4 + dir] = {{0, 3, 0, false}}; // talk start
		spec.anims[5 * 4 + dir] = {{0, 0, 0, false}}; // talk stop
	}
	return costumeBlock(version == 6 ? kCostumeBigV6 : kCostumeBig, spec);
}

// An audible two-operator AdLib instrument.
std::string adlibInstrument() {
	const unsigned char regs[11] = {0x21, 0x3F, 0x0F, 0xF0, 0x00, 0x21, 0x3F, 0x0F, 0xF0, 0x00, 0x00};
	std::string i(30, '\0');
	for (int k = 0; k < 11; k++)
		i[k] = (char)regs[k];
	return i;
}

// A song of one note struck on every beat for minutes, in the three renditions of the release.
std::string song(int note) {
	std::string held = control(0, 0, 7, 127);
	for (int beat = 0; beat < 400; beat++)
		held += noteOn(beat ? 120 : 0, 0, note, 110) + noteOff(360, 0, note);
	held += endOfTrack(0);
	const std::string adlib = smf(imuseSysex(0, 16, adlibPartPayload(0, adlibInstrument())) + held);
	const std::string midi = smf(program(0, 0, 19) + held);
	return bigSound("SOU ", souPart("ROL ", midi) + souPart("ADL ", adlib) + souPart("GMD ", midi));
}

// The door: a Sound Blaster sample in its AUhd and AUdt blocks.
std::string doorSound() {
	std::string samples;
	for (int i = 0; i < kDoorSoundLength; i++)
		samples += (char)((i / 20) % 2 ? 0xE0 : 0x20);
	const std::string sbl = block("AUhd", std::string("\0\0\x80", 3)) + block("AUdt", vocSoundData(166, samples));
	return bigSound("SOU ", souPart("SBL ", sbl));
}

// The route table of the walk boxes from each box's neighbours: per box 0xFF, then runs of
// (first destination, last destination, next box); box 0 is no box.
std::string boxMatrix(const std::vector<std::vector<int>> &neighbours) {
	const int n = (int)neighbours.size();
	std::string out;
	for (int from = 0; from < n; from++) {
		out += u8(0xFF);
		if (from == 0)
			continue;
		// The next box towards every destination, by a breadth-first walk.
		std::vector<int> next(n, 0), seen(n, 0);
		std::vector<int> queue = {from};
		seen[from] = 1;
		next[from] = from;
		for (size_t i = 0; i < queue.size(); i++)
			for (int b : neighbours[queue[i]])
				if (!seen[b]) {
					seen[b] = 1;
					next[b] = queue[i] == from ? b : next[queue[i]];
					queue.push_back(b);
				}
		for (int to = 1; to < n;) {
			if (!seen[to]) {
				to++;
				continue;
			}
			int last = to;
			while (last + 1 < n && seen[last + 1] && next[last + 1] == next[to])
				last++;
			out += u8(to) + u8(last) + u8(next[to]);
			to = last + 1;
		}
	}
	return out + u8(0xFF);
}

} // End of anonymous namespace

std::string walkBoxes(const std::vector<BoxSpec> &boxes, const std::vector<std::vector<int>> &neighbours) {
	std::vector<BoxSpec> all = {rectBox(0, 0, 0, 0)};
	for (BoxSpec b : boxes) {
		b.scale = 255;
		all.push_back(b);
	}

	std::vector<std::vector<int>> links = {{}};
	links.insert(links.end(), neighbours.begin(), neighbours.end());
	return block("BOXD", boxData(kBoxesV5, all)) + block("BOXM", boxMatrix(links));
}

namespace {

// Version 7 has no verb screen below the room: its rooms fill the screen, the verbs drawn
// over a plain band at their bottom.
int heightIn(int version) {
	return version >= 7 ? kPanelTop + kPanelHeight : kRoomHeight;
}

std::string roomStart(int version, int room, int objects) {
	return roomHeader(version, roomWidth(room), heightIn(version), objects) + trnsBlock(0);
}

} // End of anonymous namespace

// The room's picture in its one z-plane, which covers the hall's pillar.
std::string roomImageBlock(int version, int room, int code) {
	const Picture shown = roomPicture(room);
	Picture background(shown.width, heightIn(version));
	for (int y = 0; y < shown.height; y++)
		for (int x = 0; x < shown.width; x++)
			background.at(x, y) = shown.at(x, y);
	std::vector<std::string> plane = openPlane(background.width, background.height);
	if (room == kHall) {
		std::vector<uint8_t> column(background.height, 0);
		for (int y = kPillar.y; y < kPillar.y + kPillar.height; y++)
			column[y] = 0xFF;
		for (int strip = kPillar.x / 8; strip < (kPillar.x + kPillar.width) / 8; strip++)
			plane[strip] = encodeMask(column);
	}
	return roomImageV5(imageBlock(kBigImage, encodePicture(background, code), {plane}), 2);
}

std::string roomColours(int version) {
	const std::string rgb = palette();
	const std::string colours =
	    version >= 6 ? palsBlock({std::vector<uint8_t>(rgb.begin(), rgb.end())}) : block("CLUT", rgb);
	return colours + scalBlock({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
}

namespace {

std::string roomImage(int version, int room, int code) {
	return roomColours(version) + roomImageBlock(version, room, code);
}

std::string hall(int version, const Scripts &code) {
	ObjectSpec key = objectSpec(kKeyObject);
	key.images = {objectImageOf(objectPicture(kKeyObject), 14)};
	key.verbs = verbBlock({{kPickUp, code.keyPickUp}, {kUse, code.keyUse}});
	ObjectSpec door = objectSpec(kDoorObject);
	door.images = {objectImageOf(objectPicture(kDoorObject), 24)};
	door.verbs = verbBlock({{kOpen, code.doorOpen}, {kWalkTo, code.doorWalk}});
	door.direction = 3; // Indy faces it from below
	// Two floor boxes side by side; the left one lies behind the pillar (its mask is the
	// room's z-plane 1).
	BoxSpec left = rectBox(8, 112, 160, 140);
	left.mask = 1;
	return roomStart(version, kHall, 2) + walkBoxes({left, rectBox(160, 100, 312, 140)}, {{2}, {1}}) +
	       roomImage(version, kHall, 24) + objectImage(version, key) + objectImage(version, door) +
	       objectCode(version, key) + objectCode(version, door) + exitCode(code.stop) +
	       entryCode(code.stop) + block("NLSC", le16(0));
}

// Version 7 numbers its local scripts in 16 bits.
std::string localScript(int version, int number, const std::string &code) {
	return version >= 7 ? block("LSCR", le16(number) + code) : localScriptV5(number, code);
}

std::string innerHall(int version, const Scripts &code) {
	ObjectSpec idol = objectSpec(kIdolObject);
	idol.images = {objectImageOf(objectPicture(kIdolObject), 104)};
	idol.verbs = verbBlock({{kPickUp, code.idolPickUp}});
	ObjectSpec arch = objectSpec(kArchObject);
	return roomStart(version, kInnerHall, 2) + walkBoxes({rectBox(8, 104, roomWidth(kInnerHall) - 8, 140)}, {{}}) +
	       roomImage(version, kInnerHall, 104) + objectImage(version, idol) + objectImage(version, arch) +
	       objectCode(version, idol) + objectCode(version, arch) + exitCode(code.stop) +
	       entryCode(code.innerHallEntry) + block("NLSC", le16(2)) + localScript(version, code.arrivalNumber, code.arrival) +
	       localScript(version, code.endNumber, code.end);
}

} // End of anonymous namespace

// Icons of the things Indy can hold, as objects of a room of their own.
Picture icon(uint8_t colour) {
	Picture p(kIconWidth, kIconHeight);
	for (int y = 0; y < kIconHeight; y++)
		for (int x = 0; x < kIconWidth; x++)
			p.at(x, y) = (x < 2 || y < 2 || x >= kIconWidth - 2 || y >= kIconHeight - 2) ? 7 : colour;
	return p;
}

namespace {

std::string iconRoom(int version) {
	std::string images, code;
	for (int object : {kKeyObject, kIdolObject}) {
		ObjectSpec o;
		o.number = object;
		o.width = kIconWidth;
		o.height = kIconHeight;
		o.name = objectName(object);
		o.images = {objectImageOf(icon(object == kKeyObject ? kKeyIconColour : kIdolIconColour), 68)};
		images += objectImage(version, o);
		code += objectCode(version, o);
	}
	return roomHeader(version, roomWidth(kIconRoom), heightIn(version), 2) + roomImage(version, kIconRoom, 1) + images + code;
}

} // End of anonymous namespace

const Area kPillar = {120, 56, 16, 84};

namespace {

const Thing kV5Things[] = {
    {kKeyObject, {40, 120, 16, 8}, {72, 132}, "key"},
    {kDoorObject, {256, 40, 32, 56}, {272, 104}, "door"},
    {kIdolObject, {400, 80, 16, 24}, {408, 112}, "idol"},
    {kArchObject, {16, 40, 32, 64}, {32, 112}, "arch"},
};

} // End of anonymous namespace

const Thing &thingOf(const Thing *things, size_t count, int object) {
	static const Thing kNone = {0, {0, 0, 0, 0}, {0, 0}, ""};
	for (size_t i = 0; i < count; i++)
		if (things[i].object == object)
			return things[i];
	return kNone;
}

int roomWidth(int room) {
	return room == kInnerHall ? 480 : 320;
}

Place verbPlace(int verb) {
	switch (verb) {
	case kWalkTo:
		return {8, kPanelTop + 16};
	case kPickUp:
		return {8, kPanelTop + 30};
	case kUse:
		return {72, kPanelTop + 16};
	case kOpen:
		return {72, kPanelTop + 30};
	case kSentenceLine:
		return {8, kPanelTop + 3};
	default:
		return {184 + (verb - kFirstInventoryVerb) * (kIconWidth + 8), kPanelTop + 16};
	}
}

const char *verbName(int verb) {
	switch (verb) {
	case kWalkTo:
		return "Walk to";
	case kPickUp:
		return "Pick up";
	case kUse:
		return "Use";
	case kOpen:
		return "Open";
	default:
		return "";
	}
}

const char *objectName(int object) {
	return thingOf(kV5Things, object).name;
}

Area objectArea(int object) {
	return thingOf(kV5Things, object).area;
}

Place walkPlace(int object) {
	return thingOf(kV5Things, object).walk;
}

std::string palette() {
	std::string rgb;
	for (int i = 0; i < 256; i++) {
		// Room colours 0 to 15 in steps, the rest a spread of its own per entry.
		if (i < 16)
			rgb += u8((i & 1) * 170 + (i & 8) * 10) + u8((i & 2) * 85 + (i & 8) * 10) + u8((i & 4) * 42 + (i & 8) * 10);
		else
			rgb += u8((i * 37) & 0xFF) + u8((i * 91) & 0xFF) + u8((i * 53) & 0xFF);
	}
	return rgb;
}

Picture roomPicture(int room) {
	return testPicture(roomWidth(room), kRoomHeight, 4, 100 + (uint32_t)room);
}

Picture objectPicture(int object) {
	const Area a = objectArea(object);
	return testPicture(a.width, a.height, 4, 200 + (uint32_t)object);
}

int glyphWidth(unsigned char c) {
	return c == ' ' ? 4 : 4 + c % 3;
}

int glyphInk(unsigned char c) {
	return inkOf(glyphPixels(c));
}

int textInk(const std::string &text) {
	return textSum(text, glyphInk);
}

int textWidth(const std::string &text) {
	return textSum(text, glyphWidth);
}

Files gameFiles(int version, const std::string &target, const Scripts &code) {
	Media media;
	media.costume = egoCostume(version);
	media.doorSound = doorSound();
	media.hallMusic = song(kHallNote);
	media.innerHallMusic = song(kInnerHallNote);
	return gameFiles(version, target, code, media);
}

Files gameFiles(int version, const std::string &target, const Scripts &code, const Media &media) {
	Game game(version);
	game.addRoom(kHall, 1, hall(version, code));
	game.addRoom(kInnerHall, 1, innerHall(version, code));
	game.addRoom(kIconRoom, 1, iconRoom(version));
	game.roomNames = {{kHall, "hall"}, {kInnerHall, "inner"}, {kIconRoom, "icons"}};
	game.addResource(kScriptResource, kBootScript, kHall, scriptBlock(code.boot));
	game.addResource(kScriptResource, kInputScript, kHall, scriptBlock(code.input));
	game.addResource(kScriptResource, kSentenceScript, kHall, scriptBlock(code.sentence));
	game.addResource(kScriptResource, kInventoryScript, kHall, scriptBlock(code.inventory));
	game.addResource(kScriptResource, kLineScript, kHall, scriptBlock(code.line));
	game.addResource(kCostumeResource, 1, kHall, media.costume);
	game.addResource(kCharsetResource, 1, kHall, charset());
	game.addResource(kSoundResource, kDoorSound, kHall, media.doorSound);
	game.addResource(kSoundResource, kHallMusic, kHall, media.hallMusic);
	game.addResource(kSoundResource, kInnerHallMusic, kInnerHall, media.innerHallMusic);
	game.audioNames = media.audioNames;
	if (version >= 7)
		for (int room : {kHall, kInnerHall, kIconRoom})
			game.addResource(kRoomScriptResource, room, room, block("RMSC", ""));
	// The door starts locked; the objects lie in their rooms.
	game.objects[kKeyObject] = GlobalObject{kRoomOwner, 0, kHall, 0, ""};
	game.objects[kDoorObject] = GlobalObject{kRoomOwner, 0, kHall, 1u << (kLockedClass - 1), ""};
	game.objects[kIdolObject] = GlobalObject{kRoomOwner, 0, kInnerHall, 0, ""};
	game.objects[kArchObject] = GlobalObject{kRoomOwner, 0, kInnerHall, 0, ""};
	game.sizes.globalObjects = 100;
	// Version 7 releases ship unscrambled.
	return game.files(target, version >= 7 ? 0 : kKey);
}

Files files() {
	Scripts code;
	code.stop = V5Script().ins("o5_stopObjectCode", {}).code();
	code.boot = bootScript();
	code.input = inputScript();
	code.sentence = sentenceScript();
	code.inventory = inventoryScript();
	code.line = lineScript();
	code.keyPickUp = keyPickUp();
	code.keyUse = keyUse();
	code.doorOpen = doorOpen();
	code.doorWalk = doorWalk();
	code.idolPickUp = idolPickUp();
	code.innerHallEntry = innerHallEntry();
	code.arrival = arrivalScript();
	code.end = endScript();
	return gameFiles(5, kTarget, code);
}

} // namespace V5Game
} // End of namespace ScummTestData
