// SCUMM test data: the small game's rooms and scripts as a Humongous 7.0 game.
#include "support/scumm/he7_game.h"

#include "support/scumm/akos.h"
#include "support/scumm/game.h"
#include "support/scumm/he70_script.h"
#include "support/scumm/script_v5.h"
#include "support/scumm/script_v6.h"
#include "support/scumm/speech.h"

namespace ScummTestData {
namespace HE7Game {

const char *const kTarget = "activity";

namespace {

unsigned l(unsigned n) {
	return v6Local(n);
}

// The version 6 assembler with the opcode bytes of the HE 7.0 table.
class HE70Code {
public:
	HE70Code &ins(const std::string &handler) {
		_s.byte(he70Opcode(handler));
		return *this;
	}
	HE70Code &ins(const std::string &handler, unsigned sub) {
		_s.byte(he70Opcode(handler)).byte(sub);
		return *this;
	}
	HE70Code &push(int v) {
		_s.push(v);
		return *this;
	}
	HE70Code &pushVar(unsigned var) {
		_s.pushVar(var);
		return *this;
	}
	HE70Code &pushList(std::initializer_list<int> items) {
		_s.pushList(items);
		return *this;
	}
	HE70Code &setVar(unsigned var) {
		_s.setVar(var);
		return *this;
	}
	HE70Code &text(const std::string &t) {
		_s.text(t);
		return *this;
	}
	HE70Code &word(unsigned w) {
		_s.word(w);
		return *this;
	}
	HE70Code &label(const std::string &name) {
		_s.label(name);
		return *this;
	}
	// o6_jump, o6_if and o6_ifNot keep their version 6 bytes.
	HE70Code &jump(const std::string &handler, const std::string &target) {
		_s.jump(handler, target);
		return *this;
	}
	HE70Code &jumpBack(const std::string &target) {
		_s.jumpTo(target);
		return *this;
	}
	HE70Code &stop() { return ins("o6_stopObjectCode"); }
	std::string code() { return _s.code(); }

private:
	V6Script _s;
};

// Indy says a line and the script waits until it is gone.
void say(HE70Code &s, const std::string &line) {
	s.ins("o6_talkEgo").text(line).ins("o60_wait", 169);
}

void waitForEgo(HE70Code &s, const std::string &label) {
	s.label(label).pushVar(kVarEgo).ins("o60_wait", 168).jumpBack(label);
}

// A song's track starts on the music channel.
void startSong(HE70Code &s, int song) {
	s.push(song).ins("o70_startSound", 232).ins("o70_startSound", 255);
}

// ---- scripts ----

std::string bootScript() {
	HE70Code s;
	const std::pair<unsigned, int> settings[] = {
	    {kVarVerbScript, kInputScript}, {kVarSentenceScript, kSentenceScript}, {kVarInventoryScript, kInventoryScript},
	    {kVarEgo, 1}, {kVarTimerNext, 4}, {kVarMainMenuKey, 319}, {kVarCutsceneExitKey, 27}, {kVarPauseKey, 32},
	    {kVarTalkStopKey, '.'}, {kVarHeld, 0}};
	for (const auto &v : settings)
		s.push(v.second).setVar(v.first);
	// The room above, the inventory strip below it.
	s.push(0).push(kPanelTop).ins("o60_roomOps", 174);
	s.push(1).ins("o6_cursorCommand", 156);
	s.push(1).ins("o60_actorOps", 197).ins("o60_actorOps", 83).push(1).ins("o60_actorOps", 76);
	s.push(8).push(4).ins("o60_actorOps", 77).push(kTalkColour).ins("o60_actorOps", 87);
	s.ins("o60_actorOps", 88).text("Indy");
	startSong(s, kHallSong);
	s.push(1).push(kEgoStart.x).push(kEgoStart.y).push(kHall).ins("o6_putActorAtXY");
	s.push(kHall).ins("o6_loadRoom");
	s.ins("o6_cursorCommand", 144).ins("o6_cursorCommand", 146);
	return s.stop().code();
}

// The input script: argument 0 the click area (1 an inventory place, 2 the room), 1 the
// place's verb. A place holds its thing for the next click; a click on a thing uses the held
// one on it, or does what the thing offers: it is picked up, or else opened.
std::string inputScript() {
	HE70Code s;
	s.pushVar(l(0)).push(1).ins("o6_eq").jump("o6_ifNot", "room");
	s.pushVar(l(1)).push(kFirstInventoryVerb).ins("o6_lt").jump("o6_if", "end");
	s.pushVar(kVarEgo).pushVar(l(1)).push(kFirstInventoryVerb - 1).ins("o6_sub").ins("o6_findInventory");
	s.setVar(kVarHeld).stop();
	s.label("room").pushVar(l(0)).push(2).ins("o6_eq").jump("o6_ifNot", "end");
	s.pushVar(kVarVirtMouseX).pushVar(kVarVirtMouseY).ins("o6_findObject").setVar(l(1));
	s.pushVar(l(1)).jump("o6_ifNot", "walk");
	s.pushVar(kVarHeld).jump("o6_ifNot", "offer");
	s.push(kUse).pushVar(kVarHeld).push(0).pushVar(l(1)).ins("o6_doSentence").jump("o6_jump", "reset");
	s.label("offer").push(kPickUp).setVar(l(3));
	s.pushVar(l(1)).push(kPickUp).ins("o6_getVerbEntrypoint").jump("o6_if", "do");
	s.push(kOpen).setVar(l(3));
	s.label("do").pushVar(l(3)).pushVar(l(1)).push(0).push(0).ins("o6_doSentence").jump("o6_jump", "reset");
	s.label("walk").pushVar(kVarEgo).pushVar(kVarVirtMouseX).pushVar(kVarVirtMouseY).ins("o6_walkActorTo");
	s.label("reset").push(0).setVar(kVarHeld);
	s.label("end");
	return s.stop().code();
}

// The sentence script: arguments verb, object, second object. Indy walks to the object in
// the room (the second one when there is one), then the object's code for the verb runs,
// with the second object as its argument; without such code Indy says he cannot.
std::string sentenceScript() {
	HE70Code s;
	s.pushVar(l(1)).setVar(l(3)).pushVar(l(2)).jump("o6_ifNot", "target").pushVar(l(2)).setVar(l(3));
	s.label("target").pushVar(l(3)).ins("o6_getOwner").push(kRoomOwner).ins("o6_eq").jump("o6_ifNot", "code");
	s.pushVar(kVarEgo).pushVar(l(3)).push(0).ins("o6_walkActorToObj");
	waitForEgo(s, "walking");
	s.label("code").pushVar(l(1)).pushVar(l(0)).ins("o6_getVerbEntrypoint").jump("o6_if", "run");
	say(s, kCannot);
	s.stop();
	s.label("run").push(0).pushVar(l(1)).pushVar(l(0)).pushVar(l(2)).push(1).ins("o6_startObject");
	return s.stop().code();
}

// The inventory script: the strip's places show the icons of what Indy holds, each the
// icon object of the icon room that belongs to the thing.
std::string inventoryScript() {
	HE70Code s;
	s.push(kIconRoom).ins("o70_resourceRoutines", 103).push(kIconRoom).ins("o70_resourceRoutines", 111);
	s.push(1).setVar(l(0));
	s.label("place").pushVar(kVarEgo).pushVar(l(0)).ins("o6_findInventory").setVar(l(1));
	s.pushVar(l(0)).push(kFirstInventoryVerb - 1).ins("o6_add").setVar(l(2));
	s.pushVar(l(0)).push(kIconWidth + 8).ins("o6_mul").push(verbPlace(kFirstInventoryVerb).x - kIconWidth - 8);
	s.ins("o6_add").setVar(l(3));
	s.pushVar(l(1)).jump("o6_if", "show");
	s.pushVar(l(2)).ins("o6_verbOps", 196).pushVar(l(2)).ins("o6_verbOps", 131).jump("o6_jump", "next");
	s.label("show").pushVar(l(2)).ins("o6_verbOps", 196).ins("o6_verbOps", 132);
	s.pushVar(l(1)).push(kIconOffset).ins("o6_add").push(kIconRoom).ins("o6_verbOps", 139);
	s.pushVar(l(3)).push(verbPlace(kFirstInventoryVerb).y).ins("o6_verbOps", 128);
	s.ins("o6_verbOps", 129).ins("o6_verbOps", 255);
	s.label("next").ins("o6_wordVarInc").word(l(0));
	s.pushVar(l(0)).push(3).ins("o6_gt").jump("o6_ifNot", "place");
	return s.stop().code();
}

// ---- object code ----

std::string keyPickUp() {
	HE70Code s;
	s.push(kKeyObject).push(0).ins("o70_pickupObject");
	say(s, kKeyTaken);
	return s.stop().code();
}

// Use of the key, with what it is used on as argument 0: the locked door opens.
std::string keyUse() {
	HE70Code s;
	s.pushVar(l(0)).push(kDoorObject).ins("o6_eq").jump("o6_ifNot", "no");
	s.push(kDoorObject).pushList({0x80 | kLockedClass}).ins("o6_ifClassOfIs").jump("o6_ifNot", "no");
	s.push(kDoorObject).pushList({kLockedClass}).ins("o6_setClass");
	s.push(kDoorObject).push(1).ins("o60_setState");
	s.push(kDoorSound).ins("o70_startSound", 232).pushVar(kVarSoundChannel).ins("o70_startSound", 230);
	s.ins("o70_startSound", 255);
	say(s, kDoorOpens);
	s.stop();
	s.label("no");
	say(s, kCannot);
	return s.stop().code();
}

std::string doorOpen() {
	HE70Code s;
	s.push(kDoorObject).pushList({0x80 | kLockedClass}).ins("o6_ifClassOfIs").jump("o6_ifNot", "open");
	say(s, kLocked);
	s.stop();
	s.label("open").push(kArchObject).push(kInnerHall).push(kInnerHallWalk.x).push(kInnerHallWalk.y);
	s.ins("o6_loadRoomWithEgo");
	return s.stop().code();
}

std::string idolPickUp() {
	HE70Code s;
	s.push(kIdolObject).push(0).ins("o70_pickupObject");
	s.push(0).push(kEndScript).pushList({}).ins("o6_startScript");
	return s.stop().code();
}

// The end: Indy's last line, the closing words in the middle of the room, the game quits.
std::string endScript() {
	HE70Code s;
	s.pushList({}).ins("o6_cutscene");
	say(s, kIdolTaken);
	s.push(kInnerHallSong).ins("o6_stopSound");
	s.ins("o6_printLine", 0xFE).push(160).push(60).ins("o6_printLine", 65);
	s.push(kTalkColour).ins("o6_printLine", 66).ins("o6_printLine", 69).ins("o6_printLine", 75).text(kTheEnd);
	s.ins("o60_wait", 169).ins("o6_endCutscene").ins("o70_systemOps", 160);
	return s.stop().code();
}

// The inner hall's entry: the camera follows Indy, its own song plays, and Indy looks round
// once he stands there.
std::string innerHallEntry() {
	HE70Code s;
	s.pushVar(kVarEgo).ins("o6_actorFollowCamera");
	s.push(kHallSong).ins("o6_stopSound");
	startSong(s, kInnerHallSong);
	s.push(0).push(kArrivalScript).pushList({}).ins("o6_startScript");
	return s.stop().code();
}

std::string arrivalScript() {
	HE70Code s;
	s.ins("o6_breakHere");
	waitForEgo(s, "walking");
	say(s, kArrived);
	return s.stop().code();
}

std::string stopScript() {
	return HE70Code().stop().code();
}

// ---- rooms, sounds, music ----

// From HE 7.0 on a room's pictures are a resource of their own beside the room: RMIM holds
// the background and the objects' images.
struct HERoom {
	std::string room, images;
};

HERoom heRoom(int room, int code, const std::vector<ObjectSpec> &objects, const std::string &blocks,
              const std::string &scripts) {
	std::string images = roomImageBlock(6, room, code).substr(8), codes;
	for (const ObjectSpec &o : objects) {
		images += objectImage(6, o);
		codes += objectCode(6, o);
	}
	HERoom r;
	r.room = roomHeader(6, roomWidth(room), kRoomHeight, (int)objects.size()) + trnsBlock(0) + blocks +
	         roomColours(6) + codes + scripts;
	r.images = block("RMIM", images);
	return r;
}

HERoom hall() {
	ObjectSpec key = objectSpec(kKeyObject);
	key.images = {objectImageOf(objectPicture(kKeyObject), 14)};
	key.verbs = verbBlock({{kPickUp, keyPickUp()}, {kUse, keyUse()}});
	ObjectSpec door = objectSpec(kDoorObject);
	door.images = {objectImageOf(objectPicture(kDoorObject), 24)};
	door.verbs = verbBlock({{kOpen, doorOpen()}});
	door.direction = 3;
	// The left floor box lies behind the pillar, which the room's z-plane 1 draws.
	BoxSpec left = rectBox(8, 112, 160, 140);
	left.mask = 1;
	return heRoom(kHall, 24, {key, door}, walkBoxes({left, rectBox(160, 100, 312, 140)}, {{2}, {1}}),
	              exitCode(stopScript()) + entryCode(stopScript()) + block("NLSC", le16(0)));
}

HERoom innerHall() {
	ObjectSpec idol = objectSpec(kIdolObject);
	idol.images = {objectImageOf(objectPicture(kIdolObject), 104)};
	idol.verbs = verbBlock({{kPickUp, idolPickUp()}});
	return heRoom(kInnerHall, 104, {idol, objectSpec(kArchObject)},
	              walkBoxes({rectBox(8, 104, roomWidth(kInnerHall) - 8, 140)}, {{}}),
	              exitCode(stopScript()) + entryCode(innerHallEntry()) + block("NLSC", le16(2)) +
	                  localScriptV5(kArrivalScript, arrivalScript()) + localScriptV5(kEndScript, endScript()));
}

HERoom iconRoom() {
	std::vector<ObjectSpec> icons;
	for (int object : {kKeyObject, kIdolObject}) {
		ObjectSpec o;
		o.number = object + kIconOffset;
		o.width = kIconWidth;
		o.height = kIconHeight;
		o.name = objectName(object);
		o.images = {objectImageOf(icon(object == kKeyObject ? kKeyIconColour : kIdolIconColour), 68)};
		icons.push_back(o);
	}
	return heRoom(kIconRoom, 1, icons, "", "");
}

// Indy as the HE games draw their actors, an AKOS costume: standing in one colour, walking
// in two pictures of two others, talking in a fourth, the same in every direction.
std::string egoAkos() {
	AkosCostume c;
	c.palette = {0, kEgoStandColour, kEgoWalkColours[0], kEgoWalkColours[1], kEgoTalkColour};
	c.palette.resize(16, 0);
	for (int picture = 0; picture < 4; picture++) {
		c.aksq += akosPictureCode(picture);
		const std::vector<uint8_t> pixels((size_t)kEgoWidth * kEgoHeight, (uint8_t)(picture + 1));
		c.pictures.push_back({kEgoWidth, kEgoHeight, -kEgoWidth / 2, -kEgoHeight, 0, 0,
		                      encodeAkosCodec1(pixels, kEgoWidth, kEgoHeight, 4)});
	}
	// Frames: 1 init, 2 walk (pictures 1 and 2 in turn), 3 stand, 4 talk start, 5 talk stop.
	const uint16_t starts[6] = {0, 0, 1, 0, 3, 0}, lengths[6] = {0, 0, 1, 0, 0, 0};
	for (int frame = 0; frame < 6; frame++)
		for (int dir = 0; dir < 4; dir++)
			c.animations.push_back(frame ? akosAnimation({{0, 2, starts[frame], lengths[frame]}}) : "");
	return c.build();
}

} // End of anonymous namespace

int songPeriod(int song) {
	return song == kHallSong ? 40 : 24;
}

Files files() {
	Game game(6, 70);
	const std::pair<int, HERoom> rooms[] = {{kHall, hall()}, {kInnerHall, innerHall()}, {kIconRoom, iconRoom()}};
	for (const auto &r : rooms) {
		game.addRoom(r.first, 1, r.second.room);
		game.addResource(kRoomImageResource, r.first, r.first, r.second.images);
	}
	game.roomNames = {{kHall, "hall"}, {kInnerHall, "inner"}, {kIconRoom, "icons"}};
	game.addResource(kScriptResource, kBootScript, kHall, scriptBlock(bootScript()));
	game.addResource(kScriptResource, kInputScript, kHall, scriptBlock(inputScript()));
	game.addResource(kScriptResource, kSentenceScript, kHall, scriptBlock(sentenceScript()));
	game.addResource(kScriptResource, kInventoryScript, kHall, scriptBlock(inventoryScript()));
	game.addResource(kCostumeResource, 1, kHall, egoAkos());
	game.addResource(kCharsetResource, 1, kHall, charset());
	// The door: unsigned 8-bit samples in a DIGI resource, the rate in its HSHD header.
	game.addResource(kSoundResource, kDoorSound, kHall, heDigital("DIGI", squareWave(kDoorSoundLength, 20), kSampleRate));
	game.objects[kKeyObject] = GlobalObject{kRoomOwner, 0, kHall, 0, ""};
	game.objects[kDoorObject] = GlobalObject{kRoomOwner, 0, kHall, 1u << (kLockedClass - 1), ""};
	game.objects[kIdolObject] = GlobalObject{kRoomOwner, 0, kInnerHall, 0, ""};
	game.objects[kArchObject] = GlobalObject{kRoomOwner, 0, kInnerHall, 0, ""};
	game.objects[kKeyIcon] = GlobalObject{kRoomOwner, 0, kIconRoom, 0, ""};
	game.objects[kIdolIcon] = GlobalObject{kRoomOwner, 0, kIconRoom, 0, ""};
	game.sizes.globalObjects = 100;
	Files out = game.files(kTarget, kKey);
	// The music file's tracks: unsigned 8-bit samples, each song a square wave of its own.
	out.push_back(std::make_pair(std::string(kTarget) + ".he4",
	                             he4File({{kHallSong, squareWave(kSongLength, songPeriod(kHallSong))},
	                                      {kInnerHallSong, squareWave(kSongLength, songPeriod(kInnerHallSong))}},
	                                     70)));
	return out;
}

} // namespace HE7Game
} // End of namespace ScummTestData
