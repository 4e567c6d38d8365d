// SCUMM test data: the small game's scripts in version 6 byte code.
#include "support/scumm/v6_game.h"

#include "support/scumm/script_v5.h"
#include "support/scumm/script_v6.h"

namespace ScummTestData {
namespace V6Game {

const char *const kTarget = "tentacle";

namespace {

unsigned l(unsigned n) {
	return v6Local(n);
}

// Indy says a line and the script waits until it is gone.
void say(V6Script &s, const std::string &line) {
	s.ins("o6_talkEgo").text(line).ins("o6_wait", 169);
}

// The script waits while Indy walks.
void waitForEgo(const Numbers &n, V6Script &s, const std::string &label) {
	s.label(label).pushVar(n.ego).ins("o6_wait", 168).jumpTo(label);
}

void stop(V6Script &s) {
	s.ins("o6_stopObjectCode");
}

// An object and, before version 7, its room (0: the current one), which version 7 looks up.
void objectWithRoom(const Numbers &n, V6Script &s, int object, int room) {
	s.push(object);
	if (n.version < 7)
		s.push(room);
}

// A song starts: by its number, or in version 7 by the music state that plays it.
void startMusic(const Numbers &n, V6Script &s, int song, int state) {
	if (n.version < 7)
		s.push(song).ins("o6_startSound");
	else
		s.pushList({0x1000, state}).ins("o6_soundKludge");
}

void verbDefinition(V6Script &s, int verb, const char *name, uint8_t colour, uint8_t highlight) {
	const Place p = verbPlace(verb);
	s.push(verb).ins("o6_verbOps", 196).ins("o6_verbOps", 132).ins("o6_verbOps", 125).text(name);
	s.push(p.x).push(p.y).ins("o6_verbOps", 128);
	s.push(colour).ins("o6_verbOps", 126).push(highlight).ins("o6_verbOps", 127);
	s.ins("o6_verbOps", 129).ins("o6_verbOps", 255);
}

// ---- scripts ----

std::string bootScript(const Numbers &n) {
	V6Script s;
	const std::pair<unsigned, int> settings[] = {
	    {n.verbScript, kInputScript}, {n.sentenceScript, kSentenceScript}, {n.inventoryScript, kInventoryScript},
	    {n.ego, 1}, {n.timerNext, 4}, {n.mainMenuKey, 319}, {n.cutsceneExitKey, 27}, {n.pauseKey, 32},
	    {n.talkStopKey, '.'}, {n.verb, kWalkTo}, {n.refresh, 1}};
	for (const auto &v : settings)
		s.push(v.second).setVar(v.first);
	// The room above, the verb panel below it; version 7 draws the verbs over the room.
	if (n.version < 7)
		s.push(0).push(kPanelTop).ins("o6_roomOps", 174);
	s.push(1).ins("o6_cursorCommand", 156);
	s.push(1).ins("o6_actorOps", 197).ins("o6_actorOps", 83).push(1).ins("o6_actorOps", 76);
	s.push(8).push(4).ins("o6_actorOps", 77).push(kTalkColour).ins("o6_actorOps", 87);
	s.ins("o6_actorOps", 88).text("Indy");
	for (int verb : {kWalkTo, kPickUp, kUse, kOpen})
		verbDefinition(s, verb, verbName(verb), kVerbColour, kVerbHighlight);
	// The sentence line: a verb that is never highlighted, its text set by the line script.
	verbDefinition(s, kSentenceLine, "", kSentenceColour, 0);
	s.push(0).push(kLineScript).pushList({}).ins("o6_startScript");
	startMusic(n, s, kHallMusic, n.hallState);
	s.push(1).push(kEgoStart.x).push(kEgoStart.y).push(kHall).ins("o6_putActorAtXY");
	s.push(kHall).ins("o6_loadRoom");
	s.ins("o6_cursorCommand", 144).ins("o6_cursorCommand", 146);
	stop(s);
	return s.code();
}

// The input script: argument 0 the click area (1 verb, 2 room), 1 the verb, 2 the button.
std::string inputScript(const Numbers &n) {
	V6Script s;
	s.pushVar(l(0)).push(1).ins("o6_eq").jump("o6_ifNot", "room");
	// An inventory place stands for the object it shows.
	s.pushVar(l(1)).push(kFirstInventoryVerb).ins("o6_lt").jump("o6_if", "verb");
	s.pushVar(l(1)).push(kFirstInventoryVerb - 1).ins("o6_sub").setVar(l(3));
	s.pushVar(n.ego).pushVar(l(3)).ins("o6_findInventory").setVar(l(1));
	s.pushVar(l(1)).jump("o6_ifNot", "end").jump("o6_jump", "object");
	s.label("verb").pushVar(l(1)).push(kSentenceLine).ins("o6_eq").jump("o6_if", "end");
	s.pushVar(l(1)).setVar(n.verb).push(0).setVar(n.held).push(1).setVar(n.refresh);
	stop(s);
	s.label("room").pushVar(l(0)).push(2).ins("o6_eq").jump("o6_ifNot", "end");
	s.pushVar(n.virtMouseX).pushVar(n.virtMouseY).ins("o6_findObject").setVar(l(1));
	s.pushVar(l(1)).jump("o6_ifNot", "walk");
	s.label("object").pushVar(n.verb).push(kUse).ins("o6_eq").jump("o6_ifNot", "single");
	s.pushVar(n.held).jump("o6_ifNot", "first");
	s.push(kUse).pushVar(n.held).push(0).pushVar(l(1)).ins("o6_doSentence").jump("o6_jump", "reset");
	// Use of a held object waits for what to use it on.
	s.label("first").pushVar(l(1)).ins("o6_getOwner").pushVar(n.ego).ins("o6_eq").jump("o6_ifNot", "single");
	s.pushVar(l(1)).setVar(n.held).push(1).setVar(n.refresh);
	stop(s);
	s.label("single").pushVar(n.verb).pushVar(l(1)).push(0).push(0).ins("o6_doSentence").jump("o6_jump", "reset");
	s.label("walk").pushVar(n.ego).pushVar(n.virtMouseX).pushVar(n.virtMouseY).ins("o6_walkActorTo");
	s.label("reset").push(kWalkTo).setVar(n.verb).push(0).setVar(n.held).push(1).setVar(n.refresh);
	s.label("end");
	stop(s);
	return s.code();
}

// The sentence script: arguments verb, object, second object. Indy walks to the object in
// the room (the second one when there is one), then the object's code for the verb runs,
// with the second object as its argument; without such code Indy says he cannot.
std::string sentenceScript(const Numbers &n) {
	V6Script s;
	s.pushVar(l(1)).setVar(l(3)).pushVar(l(2)).jump("o6_ifNot", "target").pushVar(l(2)).setVar(l(3));
	s.label("target").pushVar(l(3)).ins("o6_getOwner").push(n.roomOwner).ins("o6_eq").jump("o6_ifNot", "code");
	s.pushVar(n.ego).pushVar(l(3)).push(0).ins("o6_walkActorToObj");
	waitForEgo(n, s, "walking");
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

// The inventory script: the inventory places show the icons of what Indy holds, taken from
// the icon room.
std::string inventoryScript(const Numbers &n) {
	V6Script s;
	s.push(kIconRoom).ins("o6_resourceRoutines", 103).push(kIconRoom).ins("o6_resourceRoutines", 111);
	s.push(1).setVar(l(0));
	s.label("place").pushVar(n.ego).pushVar(l(0)).ins("o6_findInventory").setVar(l(1));
	s.pushVar(l(0)).push(kFirstInventoryVerb - 1).ins("o6_add").setVar(l(2));
	s.pushVar(l(0)).push(kIconWidth + 8).ins("o6_mul").push(verbPlace(kFirstInventoryVerb).x - kIconWidth - 8);
	s.ins("o6_add").setVar(l(3));
	s.pushVar(l(1)).jump("o6_if", "show");
	s.pushVar(l(2)).ins("o6_verbOps", 196).ins("o6_verbOps", 131).jump("o6_jump", "next");
	s.label("show").pushVar(l(2)).ins("o6_verbOps", 196).ins("o6_verbOps", 132);
	s.pushVar(l(1)).push(kIconRoom).ins("o6_verbOps", 139);
	s.pushVar(l(3)).push(verbPlace(kFirstInventoryVerb).y).ins("o6_verbOps", 128);
	s.ins("o6_verbOps", 129).ins("o6_verbOps", 255);
	s.label("next").ins("o6_wordVarInc").word(l(0));
	s.pushVar(l(0)).push(3).ins("o6_gt").jump("o6_ifNot", "place");
	stop(s);
	return s.code();
}

// The sentence line: each frame, the verb and the object under the pointer (or the held
// object of a Use and the one under the pointer); its text is set anew when they change.
std::string lineScript(const Numbers &n) {
	const std::string verb = escape(5, n.lineVerb), object = escape(6, n.lineObject);
	V6Script s;
	s.label("loop").pushVar(n.virtMouseX).pushVar(n.virtMouseY).ins("o6_findObject").setVar(l(0));
	s.pushVar(l(0)).pushVar(n.under).ins("o6_eq").jump("o6_ifNot", "changed");
	s.pushVar(n.refresh).jump("o6_ifNot", "wait").jump("o6_jump", "redraw");
	s.label("changed").pushVar(l(0)).setVar(n.under);
	s.label("redraw").push(0).setVar(n.refresh).pushVar(n.verb).setVar(n.lineVerb);
	s.pushVar(n.held).jump("o6_if", "with");
	s.pushVar(n.under).setVar(n.lineObject);
	s.push(kSentenceLine).ins("o6_verbOps", 196).ins("o6_verbOps", 125).text(verb + " " + object);
	s.ins("o6_verbOps", 255).jump("o6_jump", "wait");
	s.label("with").pushVar(n.held).setVar(n.lineObject).pushVar(n.under).setVar(n.lineObject2);
	s.push(kSentenceLine).ins("o6_verbOps", 196).ins("o6_verbOps", 125);
	s.text(verb + " " + object + " with " + escape(6, n.lineObject2)).ins("o6_verbOps", 255);
	s.label("wait").ins("o6_breakHere").jump("o6_jump", "loop");
	return s.code();
}

// ---- object code ----

std::string keyPickUp(const Numbers &n) {
	V6Script s;
	objectWithRoom(n, s, kKeyObject, 0);
	s.ins("o6_pickupObject");
	say(s, kKeyTaken);
	stop(s);
	return s.code();
}

// Use of the key, with what it is used on as argument 0: the locked door opens.
std::string keyUse() {
	V6Script s;
	s.pushVar(l(0)).push(kDoorObject).ins("o6_eq").jump("o6_ifNot", "no");
	s.push(kDoorObject).pushList({0x80 | kLockedClass}).ins("o6_ifClassOfIs").jump("o6_ifNot", "no");
	s.push(kDoorObject).pushList({kLockedClass}).ins("o6_setClass");
	s.push(kDoorObject).push(1).ins("o6_setState").push(kDoorSound).ins("o6_startSound");
	say(s, kDoorOpens);
	stop(s);
	s.label("no");
	say(s, kCannot);
	stop(s);
	return s.code();
}

void enterInnerHall(const Numbers &n, V6Script &s) {
	objectWithRoom(n, s, kArchObject, kInnerHall);
	s.push(kInnerHallWalk.x).push(kInnerHallWalk.y).ins("o6_loadRoomWithEgo");
}

std::string doorOpen(const Numbers &n) {
	V6Script s;
	s.push(kDoorObject).pushList({0x80 | kLockedClass}).ins("o6_ifClassOfIs").jump("o6_ifNot", "open");
	say(s, kLocked);
	stop(s);
	s.label("open");
	enterInnerHall(n, s);
	stop(s);
	return s.code();
}

// Walking to the open door goes through it.
std::string doorWalk(const Numbers &n) {
	V6Script s;
	s.push(kDoorObject).ins("o6_getState").push(1).ins("o6_eq").jump("o6_ifNot", "closed");
	enterInnerHall(n, s);
	s.label("closed");
	stop(s);
	return s.code();
}

std::string idolPickUp(const Numbers &n) {
	V6Script s;
	objectWithRoom(n, s, kIdolObject, 0);
	s.ins("o6_pickupObject");
	s.push(0).push(n.endScript).pushList({}).ins("o6_startScript");
	stop(s);
	return s.code();
}

// The end: Indy's last line, the closing words in the middle of the room, the game quits.
std::string endScript() {
	V6Script s;
	s.pushList({}).ins("o6_cutscene");
	say(s, kIdolTaken);
	s.push(kInnerHallMusic).ins("o6_stopSound");
	s.ins("o6_printLine", 0xFE).push(160).push(60).ins("o6_printLine", 65);
	s.push(kTalkColour).ins("o6_printLine", 66).ins("o6_printLine", 69).ins("o6_printLine", 75).text(kTheEnd);
	s.ins("o6_wait", 169).ins("o6_endCutscene").ins("o6_systemOps", 160);
	stop(s);
	return s.code();
}

// The inner hall's entry: the camera follows Indy, its own music plays, and Indy looks round
// once he stands there.
std::string innerHallEntry(const Numbers &n) {
	V6Script s;
	s.pushVar(n.ego).ins("o6_actorFollowCamera");
	// A new music state fades the old song out itself.
	if (n.version < 7)
		s.push(kHallMusic).ins("o6_stopSound");
	startMusic(n, s, kInnerHallMusic, n.innerHallState);
	s.push(0).push(n.arrivalScript).pushList({}).ins("o6_startScript");
	stop(s);
	return s.code();
}

std::string arrivalScript(const Numbers &n) {
	V6Script s;
	s.ins("o6_breakHere");
	waitForEgo(n, s, "walking");
	say(s, kArrived);
	stop(s);
	return s.code();
}

} // End of anonymous namespace

Scripts scripts(const Numbers &n) {
	Scripts code;
	V6Script nothing;
	stop(nothing);
	code.stop = nothing.code();
	code.boot = bootScript(n);
	code.input = inputScript(n);
	code.sentence = sentenceScript(n);
	code.inventory = inventoryScript(n);
	code.line = lineScript(n);
	code.keyPickUp = keyPickUp(n);
	code.keyUse = keyUse();
	code.doorOpen = doorOpen(n);
	code.doorWalk = doorWalk(n);
	code.idolPickUp = idolPickUp(n);
	code.innerHallEntry = innerHallEntry(n);
	code.arrival = arrivalScript(n);
	code.end = endScript();
	code.arrivalNumber = n.arrivalScript;
	code.endNumber = n.endScript;
	return code;
}

Files files() {
	return gameFiles(6, kTarget, scripts(Numbers()));
}

} // namespace V6Game
} // End of namespace ScummTestData
