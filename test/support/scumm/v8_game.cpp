// SCUMM test data: a small version 8 game in the files of The Curse of Monkey Island.
#include "support/scumm/v8_game.h"

#include "support/scumm/akos.h"
#include "support/scumm/boxes.h"
#include "support/scumm/digital.h"
#include "support/scumm/game.h"
#include "support/scumm/nut.h"
#include "support/scumm/objects.h"
#include "support/scumm/script_v8.h"

#include <vector>

namespace ScummTestData {
namespace V8Game {

const char *const kTarget = "comi";
const char *const kDeckSong = "1104-C~1.IMX";
const char *const kHoldSong = "1105-T~1.IMX";

const char *const kKeyTaken = "A key. Could come in handy.";
const char *const kLocked = "It's locked.";
const char *const kHatchOpens = "The key fits!";
const char *const kCannot = "I can't do that.";
const char *const kArrived = "What a dark hold.";
const char *const kTreasureTaken = "The treasure is mine!";
const char *const kTheEnd = "THE END";

namespace {

uint32_t l(uint32_t n) {
	return v8Local(n);
}

// Sub-operation codes of the version 8 opcodes the scripts use.
enum {
	kOpVerbSelect = 0x96, kOpVerbNew = 0x97, kOpVerbKill = 0x98, kOpVerbName = 0x99, kOpVerbAt = 0x9A, kOpVerbOn = 0x9B,
	kOpVerbColour = 0x9D, kOpVerbHiColour = 0x9E, kOpVerbImage = 0xA3, kOpVerbCharset = 0xA6
};
enum {
	kOpActorSelect = 0x7A, kOpActorCostume = 0x64, kOpActorSpeed = 0x65, kOpActorDefaultFrames = 0x67, kOpActorTalkColour = 0x70,
	kOpActorName = 0x71
};
enum {
	kOpTextBegin = 0xC8, kOpTextDefaults = 0xC9, kOpTextOverhead = 0xCF, kOpTextAt = 0xCA, kOpTextColour = 0xCB, kOpTextCentre = 0xCC, kOpTextCharset = 0xCD,
	kOpTextString = 0xD1
};
enum { kOpWaitActor = 30, kOpWaitMessage = 31 };
const int kMusicState = 0x1000;

// A text escape with its 32-bit argument.
std::string escapeV8(unsigned code, uint32_t argument) {
	return std::string("\xFF", 1) + (char)code + le32(argument);
}

// A VERB payload: {verb, offset from the payload} of 32 bits each, 0, then the code.
std::string verbBlock(const std::vector<std::pair<int, std::string>> &verbs) {
	const size_t tableLength = verbs.size() * 8 + 4;
	std::string table, code;
	for (const auto &v : verbs) {
		table += le32((uint32_t)v.first) + le32((uint32_t)(tableLength + code.size()));
		code += v.second;
	}
	return table + le32(0) + code;
}

void stop(V8Script &s) {
	s.ins("o6_stopObjectCode");
}

// Guybrush says a line and the script waits until it is gone.
void say(V8Script &s, const std::string &line) {
	s.ins("o6_talkEgo").text(line).ins("o8_wait", kOpWaitMessage);
}

void waitForEgo(V8Script &s, const std::string &label) {
	s.label(label).pushVar(kVarEgo).ins("o8_wait", kOpWaitActor).jumpTo(label);
}

void setMusicState(V8Script &s, int state) {
	s.pushList({kMusicState, state}).ins("o6_soundKludge");
}

void verbDefinition(V8Script &s, int verb, const char *name, uint8_t colour, uint8_t highlight) {
	const Place p = verbPlace(verb);
	s.push(verb).ins("o8_verbOps", kOpVerbSelect).ins("o8_verbOps", kOpVerbNew).ins("o8_verbOps", kOpVerbName).text(name);
	s.push(p.x).push(p.y).ins("o8_verbOps", kOpVerbAt);
	s.push(colour).ins("o8_verbOps", kOpVerbColour).push(highlight).ins("o8_verbOps", kOpVerbHiColour);
	s.push(0).ins("o8_verbOps", kOpVerbCharset).ins("o8_verbOps", kOpVerbOn);
}

// ---- scripts ----

std::string bootScript() {
	V8Script s;
	const std::pair<uint32_t, int> settings[] = {
	    {kVarVerbScript, kInputScript}, {kVarSentenceScript, kSentenceScript}, {kVarInventoryScript, kInventoryScript},
	    {kVarEgo, 1}, {kVarTimerNext, 4}, {kVarCutsceneExitKey, 27}, {kVarPauseKey, 32}, {kVarTalkStopKey, '.'},
	    {kVarVerb, kWalkTo}, {kVarRefresh, 1}};
	for (const auto &v : settings)
		s.push(v.second).setVar(v.first);
	s.ins("o8_cursorCommand", 0xDC).ins("o8_cursorCommand", 0xE0);
	s.push(1).ins("o8_actorOps", kOpActorSelect).push(1).ins("o8_actorOps", kOpActorCostume);
	s.ins("o8_actorOps", kOpActorDefaultFrames).push(8).push(4).ins("o8_actorOps", kOpActorSpeed);
	s.push(kTalkColour).ins("o8_actorOps", kOpActorTalkColour).ins("o8_actorOps", kOpActorName).text("Guybrush");
	// What the actors say is centred over their heads.
	s.push(1).ins("o6_printActor", kOpTextBegin).ins("o6_printActor", kOpTextCentre);
	s.ins("o6_printActor", kOpTextOverhead).ins("o6_printActor", kOpTextDefaults);
	for (int verb : {kWalkTo, kPickUp, kUse, kOpen})
		verbDefinition(s, verb, verbName(verb), kVerbColour, kVerbHighlight);
	// The sentence line: a verb that is never highlighted, its text set by the line script.
	verbDefinition(s, kSentenceLine, "", kSentenceColour, 0);
	s.push(0).push(kLineScript).pushList({}).ins("o6_startScript");
	setMusicState(s, kDeckState);
	s.push(1).push(kEgoStart.x).push(kEgoStart.y).push(kDeck).ins("o6_putActorAtXY");
	s.push(kDeck).ins("o6_loadRoom");
	stop(s);
	return s.code();
}

// The input script: argument 0 the click area (1 verb, 2 room), 1 the verb, 2 the button.
std::string inputScript() {
	V8Script s;
	s.pushVar(l(0)).push(1).ins("o6_eq").jump("o6_ifNot", "room");
	// An inventory place stands for the object it shows.
	s.pushVar(l(1)).push(kFirstInventoryVerb).ins("o6_lt").jump("o6_if", "verb");
	s.pushVar(l(1)).push(kFirstInventoryVerb - 1).ins("o6_sub").setVar(l(3));
	s.pushVar(kVarEgo).pushVar(l(3)).ins("o6_findInventory").setVar(l(1));
	s.pushVar(l(1)).jump("o6_ifNot", "end").jump("o6_jump", "object");
	s.label("verb").pushVar(l(1)).push(kSentenceLine).ins("o6_eq").jump("o6_if", "end");
	s.pushVar(l(1)).setVar(kVarVerb).push(0).setVar(kVarHeld).push(1).setVar(kVarRefresh);
	stop(s);
	s.label("room").pushVar(l(0)).push(2).ins("o6_eq").jump("o6_ifNot", "end");
	s.pushVar(kVarVirtMouseX).pushVar(kVarVirtMouseY).ins("o6_findObject").setVar(l(1));
	s.pushVar(l(1)).jump("o6_ifNot", "walk");
	s.label("object").pushVar(kVarVerb).push(kUse).ins("o6_eq").jump("o6_ifNot", "single");
	s.pushVar(kVarHeld).jump("o6_ifNot", "first");
	s.push(kUse).pushVar(kVarHeld).pushVar(l(1)).ins("o6_doSentence").jump("o6_jump", "reset");
	// Use of a held object waits for what to use it on.
	s.label("first").pushVar(l(1)).ins("o6_getOwner").pushVar(kVarEgo).ins("o6_eq").jump("o6_ifNot", "single");
	s.pushVar(l(1)).setVar(kVarHeld).push(1).setVar(kVarRefresh);
	stop(s);
	s.label("single").pushVar(kVarVerb).pushVar(l(1)).push(0).ins("o6_doSentence").jump("o6_jump", "reset");
	s.label("walk").pushVar(kVarEgo).pushVar(kVarVirtMouseX).pushVar(kVarVirtMouseY).ins("o6_walkActorTo");
	s.label("reset").push(kWalkTo).setVar(kVarVerb).push(0).setVar(kVarHeld).push(1).setVar(kVarRefresh);
	s.label("end");
	stop(s);
	return s.code();
}

// The sentence script: arguments verb, object, second object. Guybrush walks to the object in
// the room (the second one when there is one), then the object's code for the verb runs with
// the second object as its argument; without such code he says he cannot.
std::string sentenceScript() {
	V8Script s;
	s.pushVar(l(1)).setVar(l(3)).pushVar(l(2)).jump("o6_ifNot", "target").pushVar(l(2)).setVar(l(3));
	s.label("target").pushVar(l(3)).ins("o6_getOwner").push(kRoomOwner).ins("o6_eq").jump("o6_ifNot", "code");
	s.pushVar(kVarEgo).pushVar(l(3)).push(0).ins("o6_walkActorToObj");
	waitForEgo(s, "walking");
	s.label("code").pushVar(l(1)).pushVar(l(0)).ins("o6_getVerbEntrypoint").jump("o6_if", "run");
	s.pushVar(l(0)).push(kWalkTo).ins("o6_eq").jump("o6_ifNot", "cannot");
	stop(s);
	s.label("cannot");
	say(s, kCannot);
	stop(s);
	s.label("run").push(0).pushVar(l(1)).pushVar(l(0)).pushVar(l(2)).push(1).ins("o6_startObject");
	stop(s);
	return s.code();
}

// The inventory script: the inventory places show the icons of what Guybrush holds, taken
// from the icon room.
std::string inventoryScript() {
	V8Script s;
	s.push(kIconRoom).ins("o8_resourceRoutines", 0x3F).push(kIconRoom).ins("o8_resourceRoutines", 0x43);
	s.push(1).setVar(l(0));
	s.label("place").pushVar(kVarEgo).pushVar(l(0)).ins("o6_findInventory").setVar(l(1));
	s.pushVar(l(0)).push(kFirstInventoryVerb - 1).ins("o6_add").setVar(l(2));
	s.pushVar(l(0)).push(kIconWidth + 8).ins("o6_mul").push(verbPlace(kFirstInventoryVerb).x - kIconWidth - 8);
	s.ins("o6_add").setVar(l(3));
	s.pushVar(l(1)).jump("o6_if", "show");
	s.pushVar(l(2)).ins("o8_verbOps", kOpVerbSelect).ins("o8_verbOps", kOpVerbKill).jump("o6_jump", "next");
	s.label("show").pushVar(l(2)).ins("o8_verbOps", kOpVerbSelect).ins("o8_verbOps", kOpVerbNew);
	s.pushVar(l(1)).push(kIconRoom).ins("o8_verbOps", kOpVerbImage);
	s.pushVar(l(3)).push(verbPlace(kFirstInventoryVerb).y).ins("o8_verbOps", kOpVerbAt).ins("o8_verbOps", kOpVerbOn);
	s.label("next").ins("o6_wordVarInc").dword(l(0));
	s.pushVar(l(0)).push(3).ins("o6_gt").jump("o6_ifNot", "place");
	stop(s);
	return s.code();
}

// The sentence line: each frame, the verb and the object under the pointer (or the held
// object of a Use and the one under the pointer); its text is set anew when they change.
std::string lineScript() {
	const std::string verb = escapeV8(5, kVarLineVerb), object = escapeV8(6, kVarLineObject);
	V8Script s;
	s.label("loop").pushVar(kVarVirtMouseX).pushVar(kVarVirtMouseY).ins("o6_findObject").setVar(l(0));
	s.pushVar(l(0)).pushVar(kVarUnder).ins("o6_eq").jump("o6_ifNot", "changed");
	s.pushVar(kVarRefresh).jump("o6_ifNot", "wait").jump("o6_jump", "redraw");
	s.label("changed").pushVar(l(0)).setVar(kVarUnder);
	s.label("redraw").push(0).setVar(kVarRefresh).pushVar(kVarVerb).setVar(kVarLineVerb);
	s.pushVar(kVarHeld).jump("o6_if", "with");
	s.pushVar(kVarUnder).setVar(kVarLineObject);
	s.push(kSentenceLine).ins("o8_verbOps", kOpVerbSelect).ins("o8_verbOps", kOpVerbName).text(verb + " " + object);
	s.jump("o6_jump", "wait");
	s.label("with").pushVar(kVarHeld).setVar(kVarLineObject).pushVar(kVarUnder).setVar(kVarLineObject2);
	s.push(kSentenceLine).ins("o8_verbOps", kOpVerbSelect).ins("o8_verbOps", kOpVerbName);
	s.text(verb + " " + object + " with " + escapeV8(6, kVarLineObject2));
	s.label("wait").ins("o6_breakHere").jump("o6_jump", "loop");
	return s.code();
}

// ---- object code ----

std::string keyPickUp() {
	V8Script s;
	s.push(kKeyObject).ins("o6_pickupObject");
	say(s, kKeyTaken);
	stop(s);
	return s.code();
}

// Use of the key, with what it is used on as argument 0: the locked hatch opens.
std::string keyUse() {
	V8Script s;
	s.pushVar(l(0)).push(kHatchObject).ins("o6_eq").jump("o6_ifNot", "no");
	s.push(kHatchObject).pushList({0x80 | kLockedClass}).ins("o6_ifClassOfIs").jump("o6_ifNot", "no");
	s.push(kHatchObject).pushList({kLockedClass}).ins("o6_setClass");
	s.push(kHatchObject).push(1).ins("o6_setState").push(kHatchSound).ins("o6_startSound");
	say(s, kHatchOpens);
	stop(s);
	s.label("no");
	say(s, kCannot);
	stop(s);
	return s.code();
}

void enterHold(V8Script &s) {
	s.push(kLadderObject).push(kHoldWalk.x).push(kHoldWalk.y).ins("o6_loadRoomWithEgo");
}

std::string hatchOpen() {
	V8Script s;
	s.push(kHatchObject).pushList({0x80 | kLockedClass}).ins("o6_ifClassOfIs").jump("o6_ifNot", "open");
	say(s, kLocked);
	stop(s);
	s.label("open");
	enterHold(s);
	stop(s);
	return s.code();
}

// Walking to the open hatch goes through it.
std::string hatchWalk() {
	V8Script s;
	s.push(kHatchObject).ins("o6_getState").push(1).ins("o6_eq").jump("o6_ifNot", "closed");
	enterHold(s);
	s.label("closed");
	stop(s);
	return s.code();
}

std::string treasurePickUp() {
	V8Script s;
	s.push(kTreasureObject).ins("o6_pickupObject");
	s.push(0).push(kEndScript).pushList({}).ins("o6_startScript");
	stop(s);
	return s.code();
}

// The end: Guybrush's last line, the music fades, the closing words in the middle of the
// room, the game quits.
std::string endScript() {
	V8Script s;
	s.pushList({}).ins("o6_cutscene");
	say(s, kTreasureTaken);
	setMusicState(s, 0);
	s.ins("o6_printLine", kOpTextBegin).push(kScreenWidth / 2).push(120).ins("o6_printLine", kOpTextAt);
	s.push(kTalkColour).ins("o6_printLine", kOpTextColour).push(0).ins("o6_printLine", kOpTextCharset);
	s.ins("o6_printLine", kOpTextCentre).ins("o6_printLine", kOpTextString).text(kTheEnd);
	s.ins("o8_wait", kOpWaitMessage).ins("o6_endCutscene").ins("o8_systemOps", 0x29);
	stop(s);
	return s.code();
}

// The hold's entry: the hold's music plays, the camera follows Guybrush, and he looks round
// once he stands there. The music comes first: its bundle is the one of the disk whose file
// was opened last, and the camera's inventory script is read from the first disk.
std::string holdEntry() {
	V8Script s;
	setMusicState(s, kHoldState);
	s.pushVar(kVarEgo).ins("o6_actorFollowCamera");
	s.push(0).push(kArrivalScript).pushList({}).ins("o6_startScript");
	stop(s);
	return s.code();
}

std::string arrivalScript() {
	V8Script s;
	s.ins("o6_breakHere");
	waitForEgo(s, "walking");
	say(s, kArrived);
	stop(s);
	return s.code();
}

std::string nothing() {
	V8Script s;
	stop(s);
	return s.code();
}

// ---- font, costume, sounds ----

const int kGlyphCount = 128, kGlyphHeight = kFontHeight - 1;

// Glyph c: a pattern of its own, its last column empty so that the next glyph's outline
// never covers its ink.
std::vector<uint8_t> glyphPixels(unsigned char c) {
	return V5Game::glyphPattern(glyphWidth(c), kGlyphHeight, c * 2654435761u + 11, c <= ' ');
}

// The control characters are never printed: their glyphs are empty.
std::string font() {
	std::vector<NutGlyph> glyphs;
	for (int c = 0; c < kGlyphCount; c++) {
		NutGlyph g;
		g.codec = 1;
		if (c >= ' ') {
			g.width = glyphWidth((unsigned char)c);
			g.height = kGlyphHeight;
			g.pixels = glyphPixels((unsigned char)c);
		}
		glyphs.push_back(g);
	}
	return nutFont(glyphs);
}

// Guybrush: standing in one colour, walking in two pictures of two others, talking in a
// fourth, the same in every direction. Animation n is frame n / 4 facing n % 4.
std::string egoCostume() {
	AkosCostume c;
	c.palette = {0, kEgoStandColour, kEgoWalkColours[0], kEgoWalkColours[1], kEgoTalkColour};
	c.palette.resize(16, 0);
	c.aksq = akosPictureCode(0) + akosPictureCode(1) + akosPictureCode(2) + akosPictureCode(3);
	for (int i = 0; i < 4; i++) {
		const std::vector<uint8_t> pixels((size_t)kEgoWidth * kEgoHeight, (uint8_t)(i + 1));
		c.pictures.push_back({kEgoWidth, kEgoHeight, -kEgoWidth / 2, -kEgoHeight, 0, 0,
		                      encodeAkosCodec1(pixels, kEgoWidth, kEgoHeight, 4)});
	}
	const std::string stand = akosAnimation({{0, 2, 0, 0}});
	const std::string walk = akosAnimation({{0, 2, 1, 1}});
	const std::string talk = akosAnimation({{0, 2, 3, 0}});
	// Frames: walk 1, init 2, stand 3, talk start 4, talk stop 5 (the defaults the boot sets).
	const std::string byFrame[6] = {"", walk, stand, stand, talk, stand};
	for (int frame = 0; frame < 6; frame++)
		for (int dir = 0; dir < 4; dir++)
			c.animations.push_back(byFrame[frame]);
	return c.build();
}

// A square wave of 16-bit samples at a level.
std::string wave(size_t count, int level) {
	return be16Samples(squareWaveSamples(count, 50, level));
}

// A song: one region of a second that its jump plays again and again.
std::string song(int level) {
	DigiSound s;
	s.freq = kSongRate;
	const std::string second = wave(kSongRate, level);
	const uint32_t n = (uint32_t)second.size();
	s.samples = second + second;
	s.regions = {{0, n}, {n, n}};
	s.jumps = {{n, 0, 0, 0}};
	return imusSound(s);
}

// The hatch: three tenths of a second as a sound resource, its outer size what follows it.
std::string hatchSound() {
	DigiSound s;
	s.freq = kSongRate;
	s.samples = wave(kSongRate * 3 / 10, kHatchLevel);
	s.regions = {{0, (uint32_t)s.samples.size()}};
	std::string imus = imusSound(s);
	imus.replace(4, 4, be32((uint32_t)imus.size() - 8));
	return block("SOUN", imus);
}

// ---- rooms ----

ObjectSpec objectSpec(int object) {
	ObjectSpec o;
	o.number = object;
	const Area a = objectArea(object);
	o.x = a.x;
	o.y = a.y;
	o.width = a.width;
	o.height = a.height;
	const Place w = walkPlace(object);
	// The walk-to point is the image's hot spot.
	o.hotspots = {{w.x - a.x, w.y - a.y}};
	o.name = objectName(object);
	return o;
}

std::string image(const Picture &p, int code) {
	return imageBlock(kV8Image, encodePicture(p, code));
}

// The room's picture is image 1 of its IMAG block, behind the one-entry OFFS block.


std::string colours() {
	const std::string rgb = palette();
	return palsBlock({std::vector<uint8_t>(rgb.begin(), rgb.end())});
}

// The floor's boxes and their route table: per box 0xFF, then runs of (first destination,
// last destination, next box). Side by side boxes lead straight to each other.
std::string floor(std::vector<BoxSpec> boxes) {
	std::string matrix = u8(0xFF);
	for (size_t from = 1; from <= boxes.size(); from++) {
		matrix += u8(0xFF);
		for (size_t to = 1; to <= boxes.size(); to++)
			matrix += u8((unsigned)to) + u8((unsigned)to) + u8((unsigned)to);
	}
	for (BoxSpec &b : boxes)
		b.scale = 255;
	boxes.insert(boxes.begin(), rectBox(0, 0, 0, 0));
	return block("BOXD", boxData(kBoxesV8, boxes)) + block("BOXM", matrix + u8(0xFF));
}

std::string localScript(int number, const std::string &code) {
	return block("LSCR", le32((uint32_t)number) + code);
}

// The deck's z-plane: the mast, which stands in front of the left part of the planks.
std::vector<std::vector<std::string>> deckPlanes() {
	std::vector<std::string> plane;
	std::vector<uint8_t> column(kRoomHeight, 0);
	for (int y = kMast.y; y < kMast.y + kMast.height; y++)
		column[y] = 0xFF;
	for (int strip = 0; strip < kRoomWidth / 8; strip++)
		plane.push_back(encodeMask(strip >= kMast.x / 8 && strip < (kMast.x + kMast.width) / 8
		                               ? column
		                               : std::vector<uint8_t>(kRoomHeight, 0)));
	return {plane};
}

void addRoom(Game &game, int room, const std::vector<ObjectSpec> &objects, const std::string &boxes,
             const std::string &entry, const std::string &locals) {
	std::string images, codes;
	for (const ObjectSpec &o : objects) {
		images += objectImage(8, o);
		codes += objectCode(8, o);
	}
	const int code = room == kHold ? 104 : 24;
	const std::vector<std::vector<std::string>> planes = room == kDeck ? deckPlanes() : std::vector<std::vector<std::string>>();
	const std::string picture =
	    block("IMAG", block("WRAP", block("OFFS", le32(12)) + imageBlock(kV8Image, encodePicture(roomPicture(room), code), planes)));
	game.addRoom(room, diskOf(room),
	             roomHeader(8, kRoomWidth, kRoomHeight, (int)objects.size(), (int)planes.size()) + colours() + picture +
	                 images + boxes);
	game.addResource(kRoomScriptResource, room, room,
	                 block("RMSC", codes + block("EXCD", nothing()) + block("ENCD", entry) + locals));
}

} // End of anonymous namespace

const Area kMast = {160, 120, 16, 272};

namespace {

const V5Game::Thing kV8Things[] = {
    {kKeyObject, {80, 344, 16, 8}, {112, 360}, "key"},
    {kHatchObject, {520, 240, 48, 64}, {544, 320}, "hatch"},
    {kTreasureObject, {480, 296, 24, 24}, {492, 340}, "treasure"},
    {kLadderObject, {304, 200, 32, 100}, {320, 310}, "ladder"},
};

} // End of anonymous namespace

int diskOf(int room) {
	return room == kHold ? 2 : 1;
}

Place verbPlace(int verb) {
	switch (verb) {
	case kWalkTo:
		return {16, kPanelTop + 24};
	case kPickUp:
		return {16, kPanelTop + 48};
	case kUse:
		return {144, kPanelTop + 24};
	case kOpen:
		return {144, kPanelTop + 48};
	case kSentenceLine:
		return {16, kPanelTop + 4};
	default:
		return {368 + (verb - kFirstInventoryVerb) * (kIconWidth + 8), kPanelTop + 28};
	}
}

const char *objectName(int object) {
	return V5Game::thingOf(kV8Things, object).name;
}

Area objectArea(int object) {
	return V5Game::thingOf(kV8Things, object).area;
}

Place walkPlace(int object) {
	return V5Game::thingOf(kV8Things, object).walk;
}

Picture roomPicture(int room) {
	Picture p = testPicture(kRoomWidth, kRoomHeight, 4, 300 + (uint32_t)room);
	for (int y = kPanelTop; y < kRoomHeight; y++)
		for (int x = 0; x < kRoomWidth; x++)
			p.at(x, y) = 0;
	return p;
}

Picture objectPicture(int object) {
	const Area a = objectArea(object);
	return testPicture(a.width, a.height, 4, 400 + (uint32_t)object);
}

int glyphWidth(unsigned char c) {
	return c < ' ' ? 0 : c == ' ' ? 5 : 6 + c % 3;
}

int glyphInk(unsigned char c) {
	return V5Game::inkOf(glyphPixels(c));
}

int textInk(const std::string &text) {
	return V5Game::textSum(text, glyphInk);
}

int textWidth(const std::string &text) {
	return V5Game::textSum(text, glyphWidth);
}

Files files() {
	Game game(8);
	ObjectSpec key = objectSpec(kKeyObject);
	key.images = {image(objectPicture(kKeyObject), 14)};
	key.verbs = verbBlock({{kPickUp, keyPickUp()}, {kUse, keyUse()}});
	ObjectSpec hatch = objectSpec(kHatchObject);
	hatch.images = {image(objectPicture(kHatchObject), 24)};
	hatch.verbs = verbBlock({{kOpen, hatchOpen()}, {kWalkTo, hatchWalk()}});
	// The left part of the planks lies behind the mast (its mask is the room's z-plane 1).
	BoxSpec behind = rectBox(16, 320, 256, 392);
	behind.mask = 1;
	addRoom(game, kDeck, {key, hatch}, floor({behind, rectBox(256, 320, 624, 392)}), nothing(), "");

	ObjectSpec treasure = objectSpec(kTreasureObject);
	treasure.images = {image(objectPicture(kTreasureObject), 104)};
	treasure.verbs = verbBlock({{kPickUp, treasurePickUp()}});
	ObjectSpec ladder = objectSpec(kLadderObject);
	addRoom(game, kHold, {treasure, ladder}, floor({rectBox(16, 300, 624, 392)}), holdEntry(),
	        localScript(kArrivalScript, arrivalScript()) + localScript(kEndScript, endScript()));

	std::vector<ObjectSpec> icons;
	for (int object : {kKeyObject, kTreasureObject}) {
		ObjectSpec o;
		o.number = object;
		o.width = kIconWidth;
		o.height = kIconHeight;
		o.name = objectName(object);
		o.images = {image(V5Game::icon(object == kKeyObject ? kKeyIconColour : kTreasureIconColour), 68)};
		icons.push_back(o);
	}
	addRoom(game, kIconRoom, icons, "", nothing(), "");

	game.roomNames = {{kDeck, "deck"}, {kHold, "hold"}, {kIconRoom, "icons"}};
	const std::pair<int, std::string> scripts[] = {{kBootScript, bootScript()},       {kInputScript, inputScript()},
	                                               {kSentenceScript, sentenceScript()}, {kInventoryScript, inventoryScript()},
	                                               {kLineScript, lineScript()}};
	for (const auto &s : scripts)
		game.addResource(kScriptResource, s.first, kDeck, scriptBlock(s.second));
	game.addResource(kCostumeResource, 1, kDeck, egoCostume());
	game.addResource(kSoundResource, kHatchSound, kDeck, hatchSound());
	// The hatch starts locked; the objects lie in their rooms.
	game.objects[kKeyObject] = GlobalObject{kRoomOwner, 0, kDeck, 0, objectName(kKeyObject)};
	game.objects[kHatchObject] = GlobalObject{kRoomOwner, 0, kDeck, 1u << (kLockedClass - 1), objectName(kHatchObject)};
	game.objects[kTreasureObject] = GlobalObject{kRoomOwner, 0, kHold, 0, objectName(kTreasureObject)};
	game.objects[kLadderObject] = GlobalObject{kRoomOwner, 0, kHold, 0, objectName(kLadderObject)};
	game.sizes.globalObjects = 200;

	Files out = game.files(kTarget);
	out.push_back({"font0.nut", font()});
	out.push_back({"musdisk1.bun", plainBundle({{kDeckSong, song(kDeckLevel), {1}}})});
	out.push_back({"musdisk2.bun", plainBundle({{kHoldSong, song(kHoldLevel), {1}}})});
	return out;
}

} // namespace V8Game
} // End of namespace ScummTestData
