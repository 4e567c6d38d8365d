// Broken Sword 2 test data: a small adventure from a cellar to the end credits.
#include "support/sword2/adventure.h"

#include "support/sword2/audio.h"
#include "support/sword2/game.h"
#include "support/sword2/graphics.h"
#include "support/sword2/panel.h"

#include <algorithm>

namespace Sword2Data {

namespace {

// George's variable space: logic, graphic, mega, walk data and speech records.
const int16_t kGLogic = 0, kGGraph = 8, kGMega = 20, kGWalk = 76, kGSpeech = 76 + 916, kGSize = kGSpeech + 36;
// An item's variable space: mouse and graphic records.
const int16_t kIMouse = 0, kIGraph = 24, kISize = 36;
// A room of two colours: the wall above row split, the floor below.
Bytes roomPayload(uint8_t wall, uint8_t floor, int split) {
	Location l;
	l.background = Picture(640, 400, wall);
	for (int y = split; y < 400; y++)
		for (int x = 0; x < 640; x++)
			l.background.at(x, y) = (uint8_t)(floor + ((x / 64 + y / 50) & 1));
	return screenPayload(l);
}

// The cellar with every kind of layer: a hole in the wall's top left corner over a background
// parallax of stripes, a pillar in the middle of the floor as a sorted layer, and a foreground
// parallax of dots over the floor.
Bytes layeredCellarPayload() {
	Location l;
	l.background = Picture(640, 400, kCellarWall);
	for (int y = 0; y < 400; y++)
		for (int x = 0; x < 640; x++)
			if (y >= 200)
				l.background.at(x, y) = (uint8_t)(kCellarFloorColour + ((x / 64 + y / 50) & 1));
			else if (x < 200 && y < 100)
				l.background.at(x, y) = 0;
	Picture stripes(640, 400);
	for (int y = 0; y < 400; y++)
		for (int x = 0; x < 640; x++)
			stripes.at(x, y) = (uint8_t)(0x30 + (x / 8) % 4);
	l.bgParallax.push_back(stripes);
	Picture dots(640, 400);
	for (int y = 200; y < 400; y += 9)
		for (int x = y % 7; x < 640; x += 13)
			dots.at(x, y) = 0x91;
	l.fgParallax.push_back(dots);
	SortedLayer pillar;
	pillar.x = 300;
	pillar.y = 150;
	pillar.picture = Picture(40, 160, 0x55);
	l.layers.push_back(pillar);
	return screenPayload(l);
}

Bytes spritePayload(int16_t x, int16_t y, uint16_t w, uint16_t h, const std::vector<uint8_t> &colours) {
	Animation a;
	for (uint8_t c : colours) {
		Frame f;
		f.x = x;
		f.y = y;
		f.picture = Picture(w, h, c);
		a.frames.push_back(f);
	}
	return animationBytes(a);
}

// The player's walk from an interaction: the records are his.
void walkTo(Code &c, int x, int y, int dir) {
	c.saveMcodeStart().pushStruct(kGLogic).pushStruct(kGGraph).pushStruct(kGMega).pushStruct(kGWalk);
	c.pushInt(x).pushInt(y).pushInt(dir).call("fnWalk", 7);
}

// A floor: adds its walk grid, then its mouse area every cycle; a click walks George there.
ScriptObject floorObject(uint32_t self, uint32_t grid) {
	ScriptObject o;
	const int16_t mouse = o.addRecord(kMouseSize);
	o.runsOwnScript(self, 1);
	o.beginScript();
	o.code.end();
	o.beginScript();
	const int loop = o.code.label();
	o.code.pushInt((int32_t)grid).call("fnAddWalkGrid", 1).pushLocalAddr(mouse).call("fnInitFloorMouse", 1);
	o.code.bind(loop).pushLocalAddr(mouse).call("fnRegisterMouse", 1).quit().skipAlways(loop);
	o.beginScript();
	o.code.saveMcodeStart().pushStruct(kGLogic).pushStruct(kGGraph).pushStruct(kGMega).pushStruct(kGWalk);
	o.code.pushGlobal(4).pushGlobal(5).pushInt(8).call("fnWalk", 7).end();
	return o;
}

// A shown item: its sprite and labelled mouse area every cycle while gone is 0 (or, with
// frameBy, its frame chosen by that global).
ScriptObject itemObject(uint32_t self, uint32_t sprite, int label, int16_t gone, int16_t frameBy, bool sorted) {
	ScriptObject o;
	o.vars.resize(kISize);
	o.setVar(kIMouse + 16, 0);
	o.setVar(kIMouse + 20, kHandPointer);
	o.setVar(kIGraph + 4, (int32_t)sprite);
	o.runsOwnScript(self, 1);
	o.beginScript();
	o.code.end();
	o.beginScript();
	const int loop = o.code.label(), hidden = o.code.label(), next = o.code.label();
	o.code.pushLocalAddr(kIGraph).call(sorted ? "fnSortSprite" : "fnBackSprite", 1);
	o.code.bind(loop);
	if (gone >= 0)
		o.code.pushGlobal(gone).skipOnTrue(hidden);
	if (frameBy >= 0)
		o.code.pushLocalAddr(kIGraph).pushInt((int32_t)sprite).pushGlobal(frameBy).call("fnSetFrame", 3);
	o.code.pushInt(kLabels * 65536 + label).call("fnRegisterPointerText", 1);
	o.code.pushLocalAddr(kIMouse).pushLocalAddr(kIGraph).pushInt(0).call("fnRegisterFrame", 3);
	o.code.skipAlways(next);
	o.code.bind(hidden).pushLocalAddr(kIGraph).call("fnNoSprite", 1);
	o.code.bind(next).quit().skipAlways(loop);
	return o;
}

} // End of anonymous namespace

std::string adventureLabel(int line) {
	return line == 1 ? "key" : line == 2 ? "door" : line == 3 ? "A brass key" : "";
}

WalkRecord adventureWalk() {
	WalkRecord w;
	w.slowOutFrames = 6;
	return w;
}

std::string adventureCredits() {
	return "The End\n\nGeorge^Test\nKey^Brass\n\nThanks for playing\n";
}

Game adventureGame(bool layered) {
	Game g = smallGame();
	addControlPanel(g);
	const WalkRecord walk = adventureWalk();
	// Each room's resources in a cluster of its own on the first CD, as the release has them.
	const int cellar = g.addCluster("cellar.clu", 1), yard = g.addCluster("yard.clu", 1);

	g.add(kCellar, kScreen, "cellar", layered ? layeredCellarPayload() : roomPayload(kCellarWall, kCellarFloorColour, 200),
	      cellar);
	g.add(kYard, kScreen, "yard", roomPayload(kYardSky, kYardGround, 150), yard);
	g.add(kCellarGrid, kWalkGrid, "cellar grid", walkGridPayload({{380, 200, 380, 280}}, {{380, 190}, {380, 290}}), cellar);
	g.add(kYardGrid, kWalkGrid, "yard grid", walkGridPayload({}, {}), yard);
	g.add(kGeorgeMegaset, kAnimation, "george megaset", megasetPayload(walk));
	{
		Animation talk;
		for (int f = 0; f < 4; f++) {
			Frame fr;
			fr.type = 1;
			fr.x = -5;
			fr.y = -30;
			fr.picture = Picture(10, 30, (uint8_t)(kTalkColour + f));
			talk.frames.push_back(fr);
		}
		g.add(kGeorgeTalk, kAnimation, "george talk", animationBytes(talk));
	}
	g.add(kKeySprite, kAnimation, "key", spritePayload(kKeyX, kKeyY, kKeyW, kKeyH, {kKeyColour}), cellar);
	g.add(kDoorSprite, kAnimation, "door", spritePayload(kDoorX, kDoorY, kDoorW, kDoorH, {kDoorClosedColour, kDoorOpenColour}), cellar);
	g.add(kKeyIcon, kIcon, "key icon", iconPayload(0x50, 0xfd));
	g.add(kKeyLuggage, kMouse, "key luggage", shapePayload(plainShape(12, 6, 1)));
	g.add(kHandPointer, kMouse, "hand", shapePayload(plainShape(16, 16, 1, 8, 8)));
	g.add(kClinkFx, kWav, "clink", wavFile(squareWave(22050 / 2, 9000, 20)));
	g.add(kCreakFx, kWav, "creak", wavFile(squareWave(22050, 6000, 200)));
	g.add(kLabels, kText, "labels", textPayload({{0, ""}, {1, adventureLabel(1)}, {2, adventureLabel(2)}, {kKeyLine, adventureLabel(3)}}));

	// The start: the cellar, its music, the human on, the cellar's session.
	ScriptObject start;
	start.beginScript();
	start.code.pushInt(1).pushString("Cellar").call("fnRegisterStartPoint", 2).end();
	start.beginScript();
	start.code.pushInt(kCellar).pushInt(1).call("fnInitBackground", 2).pushInt(kCellarMusic).pushInt(1).call("fnPlayMusic", 2);
	start.code.call("fnAddHuman", 0).pushInt(kCellarList).call("fnSetSession", 1).end();
	for (Game::Entry &e : g.entries)
		if (e.number == 949)
			e.bytes = resource(kScreenManager, "sm_cellar", start.payload());

	// George: drawn and his stats kept by his service script, his events taken at level 0,
	// his records handed over for saving (7) and taken back (8).
	ScriptObject george;
	george.vars.resize(kGSize);
	const Bytes record = walkDataRecord(walk);
	std::copy(record.begin(), record.end(), george.vars.begin() + kGWalk);
	george.setVar(kGGraph, 8);
	george.setVar(kGGraph + 4, kGeorgeMegaset);
	george.setVar(kGGraph + 8, 96 + 2);
	george.setVar(kGMega + 28, 65536);
	george.setVar(kGMega + 32, kStartFeetX);
	george.setVar(kGMega + 36, kStartFeetY);
	george.setVar(kGMega + 40, 2);
	george.setVar(kGMega + 48, kGeorgeMegaset);
	george.setVar(kGSpeech, kSpeechPen);
	george.setVar(kGSpeech + 4, 400);
	george.runsOwnScript(8, 1);
	george.beginScript();
	george.code.pushInt(0).pushLocalAddr(kGGraph).pushLocalAddr(kGMega).call("fnRegisterFrame", 3);
	george.code.pushLocalAddr(kGMega).call("fnUpdatePlayerStats", 1).end();
	george.beginScript();
	{
		const int loop = george.code.label();
		george.code.bind(loop).call("fnCheckForEvent", 0).quit().skipAlways(loop);
	}
	for (int i = 2; i <= 14; i++) {
		george.beginScript();
		if (i == 7 || i == 8)
			george.code.pushLocalAddr(kGLogic).pushLocalAddr(kGGraph).pushLocalAddr(kGMega).call(
			    i == 7 ? "fnPassPlayerSaveData" : "fnGetPlayerSaveData", 3);
		george.code.end();
	}
	for (Game::Entry &e : g.entries)
		if (e.number == 8u)
			e.bytes = resource(kObject, "george", george.payload());

	g.addObject(kCellarFloor, "cellar floor", floorObject(kCellarFloor, kCellarGrid), cellar);
	g.addObject(kYardFloor, "yard floor", floorObject(kYardFloor, kYardGrid), yard);

	// The key: taken with a clink.
	ScriptObject key = itemObject(kKeyObject, kKeySprite, 1, kVarKeyTaken, -1, true);
	key.beginScript();
	key.code.call("fnNoHuman", 0);
	walkTo(key.code, kKeyStandX, kKeyStandY, 4);
	key.code.pushInt(kClinkFx).pushInt(0).pushInt(0).pushInt(16).pushInt(0).call("fnPlayFx", 5);
	key.code.pushInt(1).popGlobal(kVarKeyTaken);
	key.code.saveMcodeStart().pushStruct(kGGraph).pushStruct(kGSpeech).pushStruct(kGLogic).pushStruct(kGMega);
	key.code.pushInt(kLabels * 65536 + kKeyLine).pushInt(0).pushInt(kGeorgeTalk).pushInt(0).call("fnISpeak", 8);
	key.code.pushStruct(kGGraph).pushStruct(kGMega).pushInt(4).call("fnStand", 3).call("fnAddHuman", 0).end();
	g.addObject(kKeyObject, "key", key, cellar);

	// The door: the key opens it with a creak, then it leads to the yard.
	ScriptObject door = itemObject(kDoorObject, kDoorSprite, 2, -1, kVarDoorOpen, false);
	door.beginScript();
	{
		const int notKey = door.code.label(), shut = door.code.label();
		door.code.pushGlobal(14).pushInt(kKeyIcon).op("==").skipOnFalse(notKey);
		door.code.call("fnNoHuman", 0);
		walkTo(door.code, kDoorStandX, kDoorStandY, 2);
		door.code.pushInt(kCreakFx).pushInt(0).pushInt(0).pushInt(16).pushInt(0).call("fnPlayFx", 5);
		door.code.pushInt(1).popGlobal(kVarDoorOpen).call("fnAddHuman", 0).end();
		door.code.bind(notKey).pushGlobal(kVarDoorOpen).skipOnFalse(shut);
		door.code.call("fnNoHuman", 0);
		walkTo(door.code, kDoorStandX, kDoorStandY, 2);
		door.code.pushInt(kYard).pushInt(1).call("fnInitBackground", 2);
		door.code.pushInt(kYardMusic).pushInt(1).call("fnPlayMusic", 2);
		door.code.pushStruct(kGGraph).pushStruct(kGMega).pushInt(kYardFeetX).pushInt(kYardFeetY).pushInt(2).call("fnStandAt", 5);
		door.code.call("fnAddHuman", 0).pushInt(kYardList).call("fnEndSession", 1).end();
		door.code.bind(shut).end();
	}
	g.addObject(kDoorObject, "door", door, cellar);

	// The inventory: the key while it is held and the door shut.
	ScriptObject inventory;
	const int16_t item = inventory.addRecord(8);
	inventory.setVar(item, kKeyIcon);
	inventory.setVar(item + 4, kKeyLuggage);
	inventory.beginScript();
	{
		const int none = inventory.code.label();
		inventory.code.pushGlobal(kVarKeyTaken).pushGlobal(kVarDoorOpen).op("==").skipOnTrue(none);
		inventory.code.pushLocalAddr(item).call("fnAddMenuObject", 1);
		inventory.code.bind(none).end();
	}
	inventory.beginScript();
	inventory.code.end();
	inventory.beginScript();
	inventory.code.end();
	for (Game::Entry &e : g.entries)
		if (e.number == 44u)
			e.bytes = resource(kObject, "inventory", inventory.payload());

	// The finale: a short wait in the yard, then the credits, and the game is over.
	ScriptObject finale;
	finale.addRecord(kLogicSize);
	finale.runsOwnScript(kFinale, 1);
	finale.beginScript();
	finale.code.end();
	finale.beginScript();
	{
		const int idle = finale.code.label();
		finale.code.saveMcodeStart().pushLocalAddr(0).pushInt(kFinaleWait).call("fnPause", 2);
		finale.code.call("fnNoHuman", 0).pushInt(1).popGlobal(kVarFinaleShown).call("fnPlayCredits", 0);
		finale.code.bind(idle).quit().skipAlways(idle);
	}
	g.addObject(kFinale, "finale", finale, yard);

	for (Game::Entry &e : g.entries)
		if (e.number == kFirstRunList)
			e.bytes = resource(kRunList, "first", runListPayload({8u}));
	g.add(kCellarList, kRunList, "cellar", runListPayload({8u, kCellarFloor, kKeyObject, kDoorObject}), cellar);
	g.add(kYardList, kRunList, "yard", runListPayload({8u, kYardFloor, kFinale}), yard);

	std::vector<ClusterSample> music(kCreditsMusic + 1);
	music[kCellarMusic].data = cluEncode(squareWave(22050 * 3, 7000, 100));
	music[kYardMusic].data = cluEncode(squareWave(22050 * 3, 5000, 60));
	music[kMenuMusic].data = cluEncode(squareWave(22050 * 2, 4000, 80));
	music[kCreditsMusic].data = cluEncode(squareWave(22050 * 4, 8000, 40));
	g.files["music1.clu"] = sampleCluster(music, true);
	std::vector<ClusterSample> speech(kKeyLine + 1);
	speech[kKeyLine].data = cluEncode(squareWave(22050, 9000, 80));
	g.files["speech1.clu"] = sampleCluster(speech, true);
	const std::string credits = adventureCredits();
	g.files["credits.clu"] = Bytes(credits.begin(), credits.end());
	g.files["credits.bmp"] = creditsBmp(64, 16, 0xfe);
	return g;
}

} // End of namespace Sword2Data
