// SCUMM test data: a small HE 9.0 game in the files of the Windows release of Freddi Fish 3.
#include "support/scumm/he8_game.h"

#include "support/scumm/akos.h"
#include "support/scumm/boxes.h"
#include "support/scumm/charset.h"
#include "support/scumm/game.h"
#include "support/scumm/he90_script.h"
#include "support/scumm/objects.h"
#include "support/scumm/script_v5.h"
#include "support/scumm/script_v6.h"
#include "support/scumm/speech.h"
#include "support/scumm/wiz.h"

#include <functional>
#include <map>
#include <vector>

namespace ScummTestData {
namespace He8Game {

const char *const kTarget = "freddi3";

namespace {

// Engine variables of HE 7.2 and later.
enum {
	kVarTimerNext = 2,
	kVarEgo = 9,
	kVarVirtMouseX = 13,
	kVarVirtMouseY = 14,
	kVarVerbScript = 33,
	kVarPauseKey = 43,
	kVarCutsceneExitKey = 44,
	kVarTalkStopKey = 45,
	kVarMusicChannel = 52
};
// The game's own: the held thing a click uses, or 0; the room's song, or 0.
enum { kVarHeld = 200, kVarSong = 201 };

enum { kBootScript = 1, kInputScript = 2, kActionScript = 3, kFrameScript = 4, kEndScript = 5 };
// Verbs of the objects' code: a click, and a use of the held thing (argument 0) on it.
enum { kClickVerb = 1, kUseVerb = 2 };
const int kRoomOwner = 15;

unsigned l(unsigned n) {
	return v6Local(n);
}

HEScript script() {
	return HEScript(HETable::kHE90);
}

// Freddi says a line and the script waits until it is gone.
void say(HEScript &s, const std::string &line) {
	s.ins("o72_talkEgo").raw(line + std::string(1, '\0'));
	s.ins("o60_wait", 169);
}

void waitForEgo(HEScript &s, const std::string &label) {
	s.label(label).pushVar(kVarEgo).ins("o60_wait", 168);
	s.jumpTo(label);
}

// A song or a sound through the HE sound request: the id, its channel, then the start.
void startSound(HEScript &s, std::function<void()> pushSound, int channel) {
	pushSound();
	s.ins("o70_startSound", 232);
	s.push(channel).ins("o70_startSound", 230);
	s.ins("o70_startSound", 255);
}
void startSound(HEScript &s, int sound, int channel) {
	startSound(s, [&]() { s.push(sound); }, channel);
}

// From HE 8.0 a state set alone is not redrawn: the object is drawn in its new state, which
// sets it.
void showState(HEScript &s, int object, int state) {
	s.push(object).push(state).ins("o72_drawObject", 63);
}

std::string bootScript() {
	HEScript s = script();
	const std::pair<unsigned, int> settings[] = {{kVarVerbScript, kInputScript}, {kVarEgo, 1},      {kVarTimerNext, 4},
	                                             {kVarCutsceneExitKey, 27},       {kVarPauseKey, 32}, {kVarTalkStopKey, '.'},
	                                             {kVarHeld, 0},                   {kVarSong, kHallMusic}};
	for (const auto &v : settings)
		s.push(v.second).setVar(v.first);
	s.push(1).ins("o80_cursorCommand", 156);
	s.push(1).ins("o72_actorOps", 197).ins("o72_actorOps", 83).push(1).ins("o72_actorOps", 76);
	s.push(8).push(4).ins("o72_actorOps", 77).push(kTalkColour).ins("o72_actorOps", 87);
	s.push(kFrameScript).pushList({}).ins("o72_startScript", 1);
	s.push(1).push(kEgoStart.x).push(kEgoStart.y).push(kHall).ins("o6_putActorAtXY");
	s.push(kHall).ins("o6_loadRoom");
	s.ins("o80_cursorCommand", 144).ins("o80_cursorCommand", 146);
	return s.stop().code();
}

// The input script: argument 0 the click area (2 the room).
std::string inputScript() {
	HEScript s = script();
	s.pushVar(l(0)).push(2).ins("o6_eq").jump("o6_ifNot", "end");
	s.push(kActionScript).ins("o6_isScriptRunning").jump("o6_if", "end");
	// The icons of held things take them in hand.
	for (int place = 0; place < 2; place++) {
		const int object = place == 0 ? kKeyObject : kIdolObject;
		const Area a = iconArea(place);
		const std::string next = "icon" + std::to_string(place);
		s.push(object).ins("o6_getOwner").pushVar(kVarEgo).ins("o6_eq").jump("o6_ifNot", next);
		s.pushVar(kVarVirtMouseX).push(a.x).ins("o6_ge").pushVar(kVarVirtMouseX).push(a.x + a.width).ins("o6_lt");
		s.ins("o6_land").pushVar(kVarVirtMouseY).push(a.y).ins("o6_ge").ins("o6_land");
		s.pushVar(kVarVirtMouseY).push(a.y + a.height).ins("o6_lt").ins("o6_land").jump("o6_ifNot", next);
		s.push(object).setVar(kVarHeld).stop();
		s.label(next);
	}
	s.pushVar(kVarVirtMouseX).pushVar(kVarVirtMouseY).ins("o72_findObject").setVar(l(1));
	s.pushVar(l(1)).jump("o6_ifNot", "walk");
	s.push(kActionScript).pushVar(l(1)).push(1).ins("o72_startScript", 1).stop();
	s.label("walk").pushVar(kVarEgo).pushVar(kVarVirtMouseX).pushVar(kVarVirtMouseY).ins("o6_walkActorTo");
	s.push(0).setVar(kVarHeld);
	s.label("end");
	return s.stop().code();
}

// The action script: argument 0 the thing clicked. Freddi walks there, then the thing's code
// runs for a click, or for a use of the held thing on it.
std::string actionScript() {
	HEScript s = script();
	s.pushVar(kVarEgo).pushVar(l(0)).push(0).ins("o6_walkActorToObj");
	waitForEgo(s, "walking");
	s.pushVar(kVarHeld).jump("o6_if", "use");
	s.pushVar(l(0)).push(kClickVerb).pushList({}).ins("o72_startObject", 1).stop();
	s.label("use").pushVar(l(0)).push(kUseVerb).pushVar(kVarHeld).push(1).ins("o72_startObject", 1);
	s.push(0).setVar(kVarHeld);
	return s.stop().code();
}

// Every frame: the room's song when it is silent (at the start, at its end and after a
// load, which stops every sound), and the icons of what Freddi holds, drawn into the room's
// picture.
std::string frameScript() {
	HEScript s = script();
	s.label("loop");
	s.pushVar(kVarSong).jump("o6_ifNot", "icons");
	s.pushVar(kVarSong).ins("o6_isSoundRunning").jump("o6_if", "icons");
	startSound(s, [&]() { s.pushVar(kVarSong); }, 0);
	s.label("icons");
	for (int place = 0; place < 2; place++) {
		const int object = place == 0 ? kKeyObject : kIdolObject;
		const std::string next = "next" + std::to_string(place);
		s.push(object).ins("o6_getOwner").pushVar(kVarEgo).ins("o6_eq").jump("o6_ifNot", next);
		s.push(place == 0 ? kKeyIcon : kIdolIcon).push(iconArea(place).x).push(iconArea(place).y).push(0);
		s.ins("o72_drawWizImage");
		s.label(next);
	}
	s.ins("o6_breakHere").jump("o6_jump", "loop");
	return s.code();
}

std::string keyClick() {
	HEScript s = script();
	s.push(kKeyObject).push(0).ins("o70_pickupObject");
	showState(s, kKeyObject, 1);
	s.push(kKeyObject).pushList({0x80 | kUntouchableClass}).ins("o6_setClass");
	say(s, kKeyTaken);
	return s.stop().code();
}

void cannot(HEScript &s) {
	say(s, kCannot);
	s.stop();
}

std::string keyUse() {
	HEScript s = script();
	cannot(s);
	return s.code();
}

std::string doorClick() {
	HEScript s = script();
	s.push(kDoorObject).pushList({0x80 | kLockedClass}).ins("o6_ifClassOfIs").jump("o6_ifNot", "open");
	say(s, kLocked);
	s.stop();
	s.label("open");
	s.push(kArchObject).push(kInnerHall).push(kInnerHallWalk.x).push(kInnerHallWalk.y).ins("o6_loadRoomWithEgo");
	return s.stop().code();
}

// The key used on the door, argument 0 the key.
std::string doorUse() {
	HEScript s = script();
	s.pushVar(l(0)).push(kKeyObject).ins("o6_eq").jump("o6_ifNot", "no");
	s.push(kDoorObject).pushList({0x80 | kLockedClass}).ins("o6_ifClassOfIs").jump("o6_ifNot", "no");
	s.push(kDoorObject).pushList({kLockedClass}).ins("o6_setClass");
	showState(s, kDoorObject, 1);
	startSound(s, kDoorSound, 1);
	say(s, kDoorOpens);
	s.stop();
	s.label("no");
	cannot(s);
	return s.code();
}

std::string idolClick() {
	HEScript s = script();
	s.push(kIdolObject).push(0).ins("o70_pickupObject");
	showState(s, kIdolObject, 1);
	s.push(kIdolObject).pushList({0x80 | kUntouchableClass}).ins("o6_setClass");
	s.push(kEndScript).pushList({}).ins("o72_startScript", 1);
	return s.stop().code();
}

// The end: Freddi's last lines, the music stops, the game quits.
std::string endScript() {
	HEScript s = script();
	s.pushList({}).ins("o6_cutscene");
	say(s, kIdolTaken);
	s.push(0).setVar(kVarSong);
	s.push(kInnerHallMusic).ins("o6_stopSound");
	say(s, kTheEnd);
	s.ins("o6_endCutscene").ins("o72_systemOps", 160);
	return s.stop().code();
}

// The inner hall's entry: its own music.
std::string innerHallEntry() {
	HEScript s = script();
	s.push(kHallMusic).ins("o6_stopSound");
	s.push(kInnerHallMusic).setVar(kVarSong);
	startSound(s, kInnerHallMusic, 0);
	return s.stop().code();
}

std::string stopCode() {
	return script().stop().code();
}

// The verb table of an object's VERB block: {verb, offset from the block's start}, 0, then
// the code of each verb.
std::string verbBlock(const std::vector<std::pair<int, std::string>> &verbs) {
	const size_t tableLength = verbs.size() * 3 + 1;
	std::string table, code;
	for (const auto &v : verbs) {
		table += u8((unsigned)v.first) + le16((unsigned)(8 + tableLength + code.size()));
		code += v.second;
	}
	return table + u8(0) + code;
}

// ---- pictures, font, costume, sounds ----

// The font of the version 5 game in glyphs of their own.
const V5Game::GlyphSeed kHe8GlyphSeed = {2246822519u, 3};

WizPicture flat(int w, int h, uint8_t colour) {
	return wizPicture(w, h, [=](int, int) { return colour; });
}

// Freddi: standing in one colour, walking in two frames of two others, talking in a fourth,
// the same in every direction; Wiz pictures over the transparent colour 5.
std::string egoCostume() {
	AkosCostume c;
	c.codec = 32;
	c.palette.assign(16, 0);
	const uint8_t colours[4] = {kEgoStandColour, kEgoWalkColours[0], kEgoWalkColours[1], kEgoTalkColour};
	for (int i = 0; i < 4; i++) {
		c.aksq += akosPictureCode(i);
		c.pictures.push_back({kEgoWidth, kEgoHeight, -kEgoWidth / 2, -kEgoHeight, 0, 0,
		                      wizRleLines(flat(kEgoWidth, kEgoHeight, colours[i]), 5)});
	}
	const std::string stand = akosAnimation({{0, 2, 0, 0}});
	const std::string walk = akosAnimation({{0, 2, 1, 1}});
	const std::string talk = akosAnimation({{0, 2, 3, 0}});
	// Frames: 1 init, 2 walk, 3 stand, 4 talk start, 5 talk stop; four directions each.
	c.animations.assign(4, "");
	for (const std::string *frame : {&stand, &walk, &stand, &talk, &stand})
		for (int dir = 0; dir < 4; dir++)
			c.animations.push_back(*frame);
	return c.build();
}

std::string icon(uint8_t colour) {
	WizState st;
	st.picture = wizPicture(kIconWidth, kIconHeight, [=](int x, int y) {
		return (x < 2 || y < 2 || x >= kIconWidth - 2 || y >= kIconHeight - 2) ? kIconFrameColour : colour;
	});
	return awizImage(st);
}

std::string doorSound() {
	std::string samples;
	for (int i = 0; i < kDoorSoundLength; i++)
		samples += (char)((i / 20) % 2 ? 0xE0 : 0x20);
	return heDigital("DIGI", samples, kDoorSoundRate);
}

std::string song(int period) {
	std::string samples;
	samples.reserve(kMusicLength);
	for (int i = 0; i < kMusicLength; i++)
		samples += (char)((i / period) % 2 ? 0xD0 : 0x30);
	return heDigitalBody(samples, kMusicRate);
}

// One floor box and its route table.
std::string walkBox(const BoxSpec &floor) {
	BoxSpec b = floor;
	b.scale = 255;
	const std::string matrix = u8(0xFF) + u8(0xFF) + u8(1) + u8(1) + u8(1) + u8(0xFF);
	return block("BOXD", boxData(kBoxesV5, {rectBox(0, 0, 0, 0), b})) + block("BOXM", matrix);
}

ObjectSpec objectSpec(int object, const std::vector<std::pair<int, std::string>> &verbs) {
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
	o.hotspots = {{w.x - a.x, w.y - a.y}};
	if (object != kArchObject)
		o.images = {imageBlock(kBigImage, encodePicture(objectPicture(object), 14))};
	o.verbs = verbBlock(verbs);
	return o;
}

void addRoom(Game &game, int room, const std::vector<ObjectSpec> &objects, const std::string &entry) {
	std::string code, images;
	for (const ObjectSpec &o : objects) {
		code += objectCode(6, o);
		images += objectImage(6, o);
	}
	const std::string rgb = palette();
	const std::string contents = roomHeader(6, kRoomWidth, kRoomHeight, (int)objects.size()) +
	                             palsBlock({std::vector<uint8_t>(rgb.begin(), rgb.end())}) + trnsBlock(5) +
	                             walkBox(rectBox(8, 140, 312, 190)) + code + exitCode(stopCode()) + entryCode(entry);
	game.addRoom(room, 1, contents);
	game.addResource(kRoomImageResource, room, room,
	                 block("RMIM", block("RMIH", le16(0)) + block("IM00", bmapBlock(roomPicture(room), 134)) + images));
}

const V5Game::Thing kHe8Things[] = {
    {kKeyObject, {40, 160, 16, 8}, {72, 172}, nullptr},
    {kDoorObject, {256, 64, 32, 72}, {272, 150}, nullptr},
    {kIdolObject, {200, 120, 16, 24}, {208, 160}, nullptr},
    {kArchObject, {16, 64, 32, 72}, {32, 150}, nullptr},
};

} // End of anonymous namespace

Area objectArea(int object) {
	return V5Game::thingOf(kHe8Things, object).area;
}

Place walkPlace(int object) {
	return V5Game::thingOf(kHe8Things, object).walk;
}

Area iconArea(int place) {
	return {kRoomWidth - (place + 1) * (kIconWidth + 4), 4, kIconWidth, kIconHeight};
}

Picture roomPicture(int room) {
	return testPicture(kRoomWidth, kRoomHeight, 4, 300 + (uint32_t)room);
}

Picture objectPicture(int object) {
	const Area a = objectArea(object);
	return testPicture(a.width, a.height, 4, 400 + (uint32_t)object);
}

int textInk(const std::string &text) {
	return V5Game::textInk(text, kHe8GlyphSeed);
}

Files files() {
	Game game(6, 90);
	const std::vector<std::pair<int, std::string>> none;
	addRoom(game, kHall,
	        {objectSpec(kKeyObject, {{kClickVerb, keyClick()}, {kUseVerb, keyUse()}}),
	         objectSpec(kDoorObject, {{kClickVerb, doorClick()}, {kUseVerb, doorUse()}})},
	        stopCode());
	addRoom(game, kInnerHall, {objectSpec(kIdolObject, {{kClickVerb, idolClick()}}), objectSpec(kArchObject, none)},
	        innerHallEntry());
	game.roomNames = {{kHall, "hall"}, {kInnerHall, "inner"}};
	game.addResource(kScriptResource, kBootScript, kHall, scriptBlock(bootScript()));
	game.addResource(kScriptResource, kInputScript, kHall, scriptBlock(inputScript()));
	game.addResource(kScriptResource, kActionScript, kHall, scriptBlock(actionScript()));
	game.addResource(kScriptResource, kFrameScript, kHall, scriptBlock(frameScript()));
	game.addResource(kScriptResource, kEndScript, kHall, scriptBlock(endScript()));
	game.addResource(kCostumeResource, 1, kHall, egoCostume());
	game.addResource(kCharsetResource, 1, kHall, V5Game::charset(kHe8GlyphSeed));
	game.addResource(kSoundResource, kDoorSound, kHall, doorSound());
	game.addResource(kImageResource, kKeyIcon, kHall, icon(kKeyIconColour));
	game.addResource(kImageResource, kIdolIcon, kHall, icon(kIdolIconColour));
	game.objects[kKeyObject] = GlobalObject{kRoomOwner, 0, kHall, 0, ""};
	game.objects[kDoorObject] = GlobalObject{kRoomOwner, 0, kHall, 1u << (kLockedClass - 1), ""};
	game.objects[kIdolObject] = GlobalObject{kRoomOwner, 0, kInnerHall, 0, ""};
	game.objects[kArchObject] = GlobalObject{kRoomOwner, 0, kInnerHall, 0, ""};
	game.sizes.globalObjects = 200;
	game.sizes.images = 3;
	game.sizes.sprites = 16;
	game.sizes.localScripts = 16;
	Files out = game.files(kTarget, kKey);
	out.push_back(std::make_pair(std::string(kTarget) + ".he4",
	                             he4File({{kHallMusic, song(25)}, {kInnerHallMusic, song(15)}}, 90)));
	return out;
}

} // namespace He8Game
} // End of namespace ScummTestData
