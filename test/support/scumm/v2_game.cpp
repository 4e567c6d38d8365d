// SCUMM test data: a small version 2 game in the files of the enhanced DOS release of Maniac
// Mansion.
#include "support/scumm/v2_game.h"

#include "support/scumm/assembler.h"
#include "support/scumm/chip_sounds.h"
#include "support/scumm/costume.h"
#include "support/scumm/image_old.h"
#include "support/scumm/index_old.h"

#include <cstdio>
#include <vector>

namespace ScummTestData {
namespace V2Game {

const char *const kTarget = "maniac";

const char *const kKeyTaken = "A key.";
const char *const kLocked = "It's locked.";
const char *const kDoorOpens = "The key fits!";
const char *const kCannot = "I can't.";
const char *const kArrived = "What a hall.";
const char *const kIdolTaken = "The idol is mine!";
const char *const kTheEnd = "THE END";

const uint8_t kRoomColours[5] = {1, 3, 5, 6, 7};

namespace {

// Dave says a line and the script waits until it is gone.
void say(OldScript &s, const std::string &line) {
	s.ins("o5_printEgo", {oldText(line)}).ins("o2_waitForMessage", {});
}

void setVar(OldScript &s, int var, int value) {
	s.ins("o5_move", {oldResult(var), vw(value)});
}

void copyVar(OldScript &s, int var, int from) {
	s.ins("o5_move", {oldResult(var), vwVar(from)});
}

// ---- global scripts ----

std::string bootScript() {
	OldScript s;
	setVar(s, kVarEgo, 1);
	setVar(s, kVarBackupVerb, kWalkTo);
	setVar(s, kVarSentenceVerb, kWalkTo);
	// The room lit, the actors in their colours.
	s.ins("o2_lights", {vb(11), oldByte(0), oldByte(0)});
	s.ins("o2_actorOps", {vb(1), vb(1), oldByte(4)})
	    .ins("o2_actorOps", {vb(1), vb(kTalkColour), oldByte(5)})
	    .ins("o2_actorOps", {vb(1), vb(0), oldByte(3), oldText("Dave")})
	    // The colour of texts for no actor.
	    .ins("o2_actorOps", {vb(0), vb(kTalkColour), oldByte(5)});
	for (int verb : {kWalkTo, kPickUp, kUse, kOpen}) {
		const Place p = verbPlace(verb);
		s.ins("o2_verbOps", {oldByte(verb), oldByte(p.x / 8), oldByte(p.y / 8), vb(verb - 1), oldByte(0), oldText(verbName(verb))});
	}
	s.ins("o5_startMusic", {vb(kHallMusic)})
	    .ins("o5_putActorInRoom", {vb(1), vb(kHall)})
	    .ins("o2_putActor", {vb(1), vb(kEgoStart.x / 8), vb(kEgoStart.y / 2)})
	    .ins("o5_loadRoom", {vb(kHall)})
	    // Sentence line, inventory and verbs shown, scripts running, the cursor on; the
	    // line is drawn once it shows.
	    .ins("o2_cursorCommand", {vw(0xF701)})
	    .ins("o2_startScript", {vb(kLineScript)})
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

// The sentence line, drawn every frame (a loaded save or a room's entry clears it): the verb
// and the object under the pointer, or the held object of a Use and the one under the
// pointer.
std::string lineScript() {
	OldScript s;
	s.label("loop").ins("o2_findObject", {oldResult(kVarUnder), vbVar(kVarVirtMouseX), vbVar(kVarVirtMouseY)});
	s.ins("o5_notEqualZero", {oldVar(kVarHeld), oldJump("plain")});
	copyVar(s, kVarSentenceObject1, kVarHeld);
	copyVar(s, kVarSentenceObject2, kVarUnder);
	setVar(s, kVarSentencePreposition, 2); // "with"
	s.ins("o5_jumpRelative", {oldJump("draw")}).label("plain");
	copyVar(s, kVarSentenceObject1, kVarUnder);
	setVar(s, kVarSentenceObject2, 0);
	setVar(s, kVarSentencePreposition, 0);
	s.label("draw").ins("o2_drawSentence", {}).ins("o5_breakHere", {}).ins("o5_jumpRelative", {oldJump("loop")});
	return s.code();
}

// The input script: a verb makes the sentence's verb; a click on an object (in the room or
// in the inventory) queues the sentence, a Use of a held object first waits for the second
// object; a click on the floor walks there.
std::string inputScript() {
	OldScript s;
	s.ins("o5_isEqual", {oldVar(kVarClickArea), vw(1), oldJump("notVerb")});
	copyVar(s, kVarSentenceVerb, kVarClickVerb);
	setVar(s, kVarHeld, 0);
	s.ins("o5_stopObjectCode", {})
	    .label("notVerb")
	    .ins("o5_isEqual", {oldVar(kVarClickArea), vw(3), oldJump("notInventory")});
	copyVar(s, kVarTemp, kVarClickObject);
	s.ins("o5_jumpRelative", {oldJump("object")})
	    .label("notInventory")
	    .ins("o5_isEqual", {oldVar(kVarClickArea), vw(2), oldJump("end")})
	    .ins("o2_findObject", {oldResult(kVarTemp), vbVar(kVarVirtMouseX), vbVar(kVarVirtMouseY)})
	    .ins("o5_notEqualZero", {oldVar(kVarTemp), oldJump("walk")})
	    .label("object")
	    .ins("o5_isEqual", {oldVar(kVarSentenceVerb), vw(kUse), oldJump("single")})
	    .ins("o5_notEqualZero", {oldVar(kVarHeld), oldJump("first")})
	    .ins("o2_doSentence", {vb(kUse), vwVar(kVarHeld), vwVar(kVarTemp), oldByte(0)})
	    .ins("o5_jumpRelative", {oldJump("reset")})
	    .label("first")
	    // Only what Dave holds waits for a second object.
	    .ins("o5_getObjectOwner", {oldResult(kVarTemp2), vwVar(kVarTemp)})
	    .ins("o5_isEqual", {oldVar(kVarTemp2), vwVar(kVarEgo), oldJump("single")});
	copyVar(s, kVarHeld, kVarTemp);
	s.ins("o5_stopObjectCode", {})
	    .label("single")
	    .ins("o2_doSentence", {vbVar(kVarSentenceVerb), vwVar(kVarTemp), vw(0), oldByte(0)})
	    .ins("o5_jumpRelative", {oldJump("reset")})
	    .label("walk")
	    .ins("o2_walkActorTo", {vbVar(kVarEgo), vbVar(kVarVirtMouseX), vbVar(kVarVirtMouseY)})
	    .label("reset");
	setVar(s, kVarSentenceVerb, kWalkTo);
	setVar(s, kVarHeld, 0);
	s.label("end").ins("o5_stopObjectCode", {});
	return s.code();
}

// The sentence script: Dave walks to the object in the room (the second one when there is
// one), then the object's code for the verb runs; without such code he says he cannot.
std::string sentenceScript() {
	OldScript s;
	copyVar(s, kVarTemp, kVarActiveObject1);
	s.ins("o5_notEqualZero", {oldVar(kVarActiveObject2), oldJump("target")});
	copyVar(s, kVarTemp, kVarActiveObject2);
	s.label("target")
	    .ins("o5_getObjectOwner", {oldResult(kVarTemp2), vwVar(kVarTemp)})
	    .ins("o5_isEqual", {oldVar(kVarTemp2), vwVar(kVarEgo), oldJump("walk")})
	    .ins("o5_jumpRelative", {oldJump("code")})
	    .label("walk")
	    .ins("o2_walkActorToObject", {vbVar(kVarEgo), vwVar(kVarTemp)})
	    .ins("o2_waitForActor", {vbVar(kVarEgo)})
	    .label("code")
	    .ins("o5_notEqualZero", {oldVar(kVarVerbAllowed), oldJump("none")})
	    .ins("o2_doSentence", {vbVar(kVarActiveVerb), vwVar(kVarActiveObject1), vwVar(kVarActiveObject2), oldByte(1)})
	    .ins("o5_stopObjectCode", {})
	    .label("none")
	    .ins("o5_isEqual", {oldVar(kVarActiveVerb), vw(kWalkTo), oldJump("cannot")})
	    .ins("o5_stopObjectCode", {})
	    .label("cannot");
	say(s, kCannot);
	s.ins("o5_stopObjectCode", {});
	return s.code();
}

// Dave looks round once he has walked into the inner hall.
std::string arrivalScript() {
	OldScript s;
	s.ins("o5_breakHere", {}).ins("o2_waitForActor", {vbVar(kVarEgo)});
	say(s, kArrived);
	s.ins("o5_stopObjectCode", {});
	return s.code();
}

// The end: Dave's last line, the closing words, and the game starts again.
std::string endScript() {
	OldScript s;
	s.ins("o2_cutscene", {});
	say(s, kIdolTaken);
	s.ins("o5_stopMusic", {}).ins("o5_print", {vb(255), oldText(kTheEnd)}).ins("o2_waitForMessage", {});
	s.ins("o2_restart", {});
	return s.code();
}

std::string stop() {
	return OldScript().ins("o5_stopObjectCode", {}).code();
}

// ---- object code ----

std::string keyPickUp() {
	OldScript s;
	s.ins("o2_pickupObject", {vw(kKeyObject)});
	say(s, kKeyTaken);
	s.ins("o5_stopObjectCode", {});
	return s.code();
}

// The key used with the closed door opens it.
std::string keyUse() {
	OldScript s;
	s.ins("o5_isEqual", {oldVar(kVarActiveObject2), vw(kDoorObject), oldJump("no")})
	    .ins("o2_ifNotState08", {vw(kDoorObject), oldJump("no")})
	    .ins("o2_setState08", {vw(kDoorObject)})
	    .ins("o5_startSound", {vb(kDoorSound)});
	say(s, kDoorOpens);
	s.ins("o5_stopObjectCode", {}).label("no");
	say(s, kCannot);
	s.ins("o5_stopObjectCode", {});
	return s.code();
}

void throughTheDoor(OldScript &s) {
	s.ins("o2_loadRoomWithEgo", {vw(kArchObject), vb(kInnerHall), oldByte(kInnerHallWalk.x / 8), oldByte(kInnerHallWalk.y / 2)});
}

std::string doorOpen() {
	OldScript s;
	s.ins("o2_ifState08", {vw(kDoorObject), oldJump("locked")});
	throughTheDoor(s);
	s.ins("o5_stopObjectCode", {}).label("locked");
	say(s, kLocked);
	s.ins("o5_stopObjectCode", {});
	return s.code();
}

// Walking to the open door goes through it.
std::string doorWalk() {
	OldScript s;
	s.ins("o2_ifState08", {vw(kDoorObject), oldJump("closed")});
	throughTheDoor(s);
	s.label("closed").ins("o5_stopObjectCode", {});
	return s.code();
}

std::string idolPickUp() {
	OldScript s;
	s.ins("o2_pickupObject", {vw(kIdolObject)}).ins("o2_startScript", {vb(kEndScript)}).ins("o5_stopObjectCode", {});
	return s.code();
}

// The inner hall's entry code: its own music, and Dave looks round.
std::string innerHallEntry() {
	OldScript s;
	s.ins("o5_stopMusic", {})
	    .ins("o5_startMusic", {vb(kInnerHallMusic)})
	    .ins("o2_startScript", {vb(kArrivalScript)})
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

// ---- pictures, costume, sounds ----

// Columns of 4 pixels and bands of 8 lines in the room colours, a pattern of its own per seed.
Picture pattern(int width, int height, int seed) {
	Picture p(width, height);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			p.at(x, y) = kRoomColours[(unsigned)((x / 4) * 7 + (y / 8) * 3 + seed) % 5];
	return p;
}

std::string v2Picture(const Picture &p) {
	return v2Image(p, std::vector<std::vector<uint8_t>>(p.width / 8, std::vector<uint8_t>(p.height, 0)));
}

OldObjectCode objectCode(int object, std::vector<std::pair<int, std::string>> verbs) {
	OldObjectCode o;
	o.number = object;
	const Area a = objectArea(object);
	o.x = a.x / 8;
	o.y = a.y / 8;
	o.width = a.width / 8;
	o.height = a.height / 8;
	const Place w = walkPlace(object);
	o.walkX = w.x / 8;
	o.walkY = w.y / 8;
	o.name = objectName(object);
	o.verbs = std::move(verbs);
	return o;
}

// Dave: standing in one colour, walking in two frames of two others, talking in a fourth,
// the same in every direction. Old-bundle costumes draw from 72 pixels left of and 100
// above the actor's position, so the pictures are placed back by those amounts.
std::string egoCostume() {
	CostumeSpec spec;
	spec.version = 2;
	spec.format = 0x58;
	spec.palette = {0};
	spec.commands = {0, 1, 2, 3};
	const uint8_t colours[4] = {kEgoStandColour, kEgoWalkColours[0], kEgoWalkColours[1], kEgoTalkColour};
	std::vector<CostumePicture> pictures;
	for (uint8_t colour : colours) {
		CostumePicture p;
		p.width = kEgoWidth;
		p.height = kEgoHeight;
		p.relX = 72 - kEgoWidth / 2;
		p.relY = 100 - kEgoHeight;
		p.pixels.assign((size_t)kEgoWidth * kEgoHeight, colour);
		pictures.push_back(p);
	}
	spec.limbs = {pictures};
	// The frames of versions 1 and 2: walk 0, stand 1, init 2, talk stop 4, talk start 5.
	for (int dir = 0; dir < 4; dir++) {
		spec.anims[0 * 4 + dir] = {{0, 1, 1, false}};
		spec.anims[1 * 4 + dir] = {{0, 0, 0, false}};
		spec.anims[2 * 4 + dir] = {{0, 0, 0, false}};
		spec.anims[4 * 4 + dir] = {{0, 0, 0, false}};
		spec.anims[5 * 4 + dir] = {{0, 3, 0, false}};
	}
	return costumeBlock(kCostumeOldBundle, spec);
}

// A sound of one note held on the speaker's and the PCjr's first channel, notes times.
std::string chipSound(int priority, int note, int ticks, int notes) {
	V2Scripts s;
	std::string script = v2Hull(12);
	for (int i = 0; i < notes; i++)
		script += v2LongNote(0, ticks, note);
	script += v2Set(0, 0);
	s.speaker[0] = script;
	s.pcjr[0] = script;
	return v2Sound(4, priority, true, s);
}

std::string hallRoom() {
	V2RoomSpec r;
	r.image = v2Picture(roomPicture(kHall));
	// Two floor boxes side by side: Dave crosses from one to the other for the key.
	r.boxes = {{96, 126, 8, 160, 8, 160}, {96, 126, 160, 312, 160, 312}};
	r.route = {{0, 1}, {0, 1}};
	r.objects = {{v2Picture(objectPicture(kKeyObject)),
	              oldObjectCode(objectCode(kKeyObject, {{kPickUp, keyPickUp()}, {kUse, keyUse()}}))},
	             {v2Picture(objectPicture(kDoorObject)),
	              oldObjectCode(objectCode(kDoorObject, {{kOpen, doorOpen()}, {kWalkTo, doorWalk()}}))}};
	r.exitCode = stop();
	r.entryCode = stop();
	return v2Room(r);
}

std::string innerHallRoom() {
	V2RoomSpec r;
	r.image = v2Picture(roomPicture(kInnerHall));
	r.boxes = {{96, 126, 8, 312, 8, 312}};
	r.route = {{0}};
	r.objects = {{v2Picture(objectPicture(kIdolObject)), oldObjectCode(objectCode(kIdolObject, {{kPickUp, idolPickUp()}}))},
	             {v2Picture(objectPicture(kArchObject)), oldObjectCode(objectCode(kArchObject, {}))}};
	r.exitCode = stop();
	r.entryCode = innerHallEntry();
	r.preloadSounds = {kInnerHallMusic};
	return v2Room(r);
}

std::string roomFileName(int room) {
	char name[16];
	snprintf(name, sizeof(name), "%02d.LFL", room);
	return name;
}

} // End of anonymous namespace

Place verbPlace(int verb) {
	switch (verb) {
	case kWalkTo:
		return {8, 152};
	case kPickUp:
		return {8, 160};
	case kUse:
		return {96, 152};
	case kOpen:
		return {96, 160};
	default:
		return {0, 0};
	}
}

namespace {

// Each object's place in its room and where Dave walks to use it, on the 8-pixel grid the
// version's object records keep.
const V5Game::Thing kV2Things[] = {
    {kKeyObject, {40, 104, 16, 8}, {56, 112}, nullptr},
    {kDoorObject, {256, 40, 32, 56}, {272, 104}, nullptr},
    {kIdolObject, {240, 80, 16, 24}, {248, 112}, nullptr},
    {kArchObject, {16, 40, 32, 64}, {32, 104}, nullptr},
};

} // End of anonymous namespace

Area objectArea(int object) {
	return V5Game::thingOf(kV2Things, object).area;
}

Place walkPlace(int object) {
	return V5Game::thingOf(kV2Things, object).walk;
}

Picture roomPicture(int room) {
	Picture p = pattern(kRoomWidth, kRoomHeight, room);
	// What the objects' images cover shows them in their first look: the key, the closed
	// door, the idol; each image shows its other look.
	for (int object : room == kHall ? std::vector<int>{kKeyObject, kDoorObject} : std::vector<int>{kIdolObject}) {
		const Area a = objectArea(object);
		for (int y = 0; y < a.height; y++)
			for (int x = 0; x < a.width; x++)
				p.at(a.x + x, a.y + y) = kRoomColours[(unsigned)(object + x / 2 + y / 4) % 5];
	}
	return p;
}

Picture objectPicture(int object) {
	const Area a = objectArea(object);
	Picture p(a.width, a.height);
	for (int y = 0; y < a.height; y++)
		for (int x = 0; x < a.width; x++)
			p.at(x, y) = kRoomColours[(unsigned)(object * 3 + x / 8 + y / 2) % 5];
	return p;
}

Files files() {
	// The rooms' files hold their room at the start, then the resources that live there.
	std::string hall = hallRoom(), inner = innerHallRoom();
	OldIndex index;
	index.objects.resize(100);
	for (int object : {kKeyObject, kDoorObject, kArchObject, kIdolObject})
		index.objects[object].owner = 0x0F;
	index.rooms.resize(3);
	index.rooms[kHall] = OldEntry{1, 0};
	index.rooms[kInnerHall] = OldEntry{1, 0};
	index.costumes.resize(2);
	index.scripts.resize(8);
	index.sounds.resize(4);
	auto put = [](std::string &file, std::vector<OldEntry> &dir, int number, int room, const std::string &data) {
		dir[number] = OldEntry{(uint8_t)room, (uint16_t)file.size()};
		file += data;
	};
	put(hall, index.costumes, 1, kHall, egoCostume());
	const std::pair<int, std::string> scripts[] = {{kBootScript, bootScript()},     {kSentenceScript, sentenceScript()},
	                                               {kLineScript, lineScript()},     {kInputScript, inputScript()},
	                                               {kRoomScript, stop()},           {kEndScript, endScript()},
	                                               {kArrivalScript, arrivalScript()}};
	for (const auto &s : scripts)
		put(hall, index.scripts, s.first, kHall, oldBlock(0x4353, s.second));
	put(hall, index.sounds, kDoorSound, kHall, chipSound(10, 72, 120, 1));
	put(hall, index.sounds, kHallMusic, kHall, chipSound(5, 48, 1000, 30));
	put(inner, index.sounds, kInnerHallMusic, kInnerHall, chipSound(5, 55, 1000, 30));
	return {{"00.LFL", scramble(enhancedV2Index(index), kOldDataKey)},
	        {roomFileName(kHall), scramble(hall, kOldDataKey)},
	        {roomFileName(kInnerHall), scramble(inner, kOldDataKey)}};
}

} // namespace V2Game
} // End of namespace ScummTestData
