// The small Inherit the Earth game: pictures, masks, zones, scripts, sounds and songs.
#include "support/saga/small_game.h"

namespace SagaData {

namespace {

// Address spaces of the variable opcodes and the byte offsets of a thread's variables.
enum {
	kSpaceStatic = 1,
	kSpaceThread = 4,
	kVarObject = 0,
	kVarWithObject = 2,
	kVarAction = 4
};

// Verbs as the scripts see them in a thread's action variable.
enum {
	kPickUp = 1,
	kLookAt = 2,
	kOpen = 5,
	kUse = 8
};

// Mask bytes: (type << 4) | depth. Type 0 is open floor, type 1 the door, type 10 a wall.
enum {
	kMaskFloor = 0x0F,
	kMaskDoor = 0x1F,
	kMaskWall = 0xAF
};

// Hit zone flags.
enum {
	kZoneEnabled = 0x01,
	kZoneExit = 0x02
};

// Module 0: the followers' and the key's scripts. Entry 4 is the key's (the object
// table names it).
ModuleSpec globalModule(const SmallGameLayout &l) {
	ModuleCode code(false, 5);
	for (int e = 0; e < 4; e++) {
		code.emptyEntry();
	}
	code.takeEntry(kPickUp, kLookAt, l.key, l.takeEffect);
	return code.module(0, { "", l.found, l.looked });
}

// Module 1: the cellar. Static word 0: the door is open; word 2: the greeting was said.
// Entry 1 sets the scene up as the player left it, entry 2 greets, entry 3 is the door's.
ModuleSpec cellarModule(const SmallGameLayout &l) {
	ModuleCode code(false, 4);
	code.emptyEntry();

	ScriptAssembler &a = code.entry();
	a.constint(l.key).ccall("sfIsCarried", 1).jump("opJmpTrueV", "carried");
	callFunction(a, "sfDropObject", { l.key, l.keyImage, l.keyX * 4, l.keyY * 4 });
	a.label("carried");
	a.var("opGetInt", kSpaceStatic, 0).jump("opJmpFalseV", "closed");
	callFunction(a, "sfScriptOpenDoor", { 1 });
	a.label("closed").op("opReturnV");

	code.entry();
	a.var("opGetInt", kSpaceStatic, 2).jump("opJmpTrueV", "greeted");
	a.constint(1).var("opPutIntV", kSpaceStatic, 2);
	protagonistSays(a, 1);
	a.label("greeted").op("opReturnV");

	code.entry();
	unlessAction(a, kUse, "notUsed");
	a.var("opGetInt", kSpaceThread, kVarWithObject).constint(l.key).op("opEq").jump("opJmpFalseV", "notUsed");
	a.constint(1).var("opPutIntV", kSpaceStatic, 0);
	callFunction(a, "sfScriptOpenDoor", { 1 });
	callFunction(a, "sfPlaySound", { l.doorEffect });
	protagonistSays(a, 3);
	a.op("opReturnV");
	a.label("notUsed");
	unlessAction(a, kOpen, "end");
	a.var("opGetInt", kSpaceStatic, 0).jump("opJmpTrueV", "end");
	protagonistSays(a, 2);
	a.label("end").op("opReturnV");

	return code.module(4, { "", l.greeting, l.locked, l.opened });
}

// Module 2: the garden, whose scene script says goodbye and ends the game.
ModuleSpec gardenModule(const SmallGameLayout &l) {
	ModuleCode code(false, 2);
	code.emptyEntry();
	ScriptAssembler &a = code.entry();
	protagonistSays(a, 1);
	callFunction(a, "sfScriptGotoScene", { -1, 0 });
	a.op("opReturnV");
	return code.module(0, { "", l.farewell });
}

} // End of anonymous namespace

const SmallGameLayout &smallGameLayout() {
	static const SmallGameLayout layout;
	return layout;
}

std::vector<ModuleSpec> smallGameModules() {
	const SmallGameLayout &l = smallGameLayout();
	return { globalModule(l), cellarModule(l), gardenModule(l) };
}

std::vector<SceneSpec> smallGameScenes() {
	const SmallGameLayout &l = smallGameLayout();
	const int w = 320, h = 137;

	// The cellar: wall, floor and the door in the picture; the door band in the mask.
	SceneSpec cellar;
	cellar.module = 1;
	cellar.startScript = 1;
	cellar.sceneScript = 2;
	cellar.music = l.cellarSong;
	const std::vector<uint8_t> cellarPixels = paintPicture(w, h, [&](int x, int y) {
		if (x >= l.doorLeft && x < l.doorRight && y >= l.doorTop)
			return l.doorColor;
		return y < l.horizon ? l.wallColor : l.floorColor;
	});
	const std::vector<uint8_t> cellarMask = paintPicture(w, h, [&](int x, int y) {
		if (y < l.horizon)
			return (int)kMaskWall;
		return x >= l.maskDoorLeft && x < l.maskDoorRight ? (int)kMaskDoor : (int)kMaskFloor;
	});
	cellar.resources.push_back({ 2, makeImage(w, h, cellarPixels, rampPalette(32), false) });
	cellar.resources.push_back({ 3, makeImage(w, h, cellarMask, rampPalette(0), false) });
	cellar.resources.push_back({ 5, makeStrings({ "the door", "the way out" }, false) });
	cellar.resources.push_back(
	    { 6, makeObjectMap({ makeHitZone(kZoneEnabled, 0, 0, 3, { { l.doorLeft, l.doorTop, l.doorRight, h - 1 } }, false) },
	                       false) });
	cellar.resources.push_back(
	    { 7, makeObjectMap({ makeHitZone(kZoneEnabled | kZoneExit, 0, l.garden, 0, { { l.exitLeft, l.horizon, w - 1, h - 1 } },
	                                     false) },
	                       false) });
	cellar.resources.push_back({ 12, makeEntryList({ { l.entryX, l.entryY, 0, 2 } }, false) });

	// The garden: sky and grass, all of it floor.
	SceneSpec garden;
	garden.module = 2;
	garden.sceneScript = 1;
	garden.music = l.gardenSong;
	const std::vector<uint8_t> gardenPixels =
	    paintPicture(w, h, [&](int, int y) { return y < l.horizon ? l.gardenSkyColor : l.gardenGrassColor; });
	garden.resources.push_back({ 2, makeImage(w, h, gardenPixels, rampPalette(33), false) });
	garden.resources.push_back({ 3, makeImage(w, h, std::vector<uint8_t>((size_t)w * h, kMaskFloor), rampPalette(0), false) });
	garden.resources.push_back({ 5, makeStrings({ "the garden" }, false) });
	garden.resources.push_back({ 12, makeEntryList({ { l.gardenEntryX, l.gardenEntryY, 0, 2 } }, false) });
	return { cellar, garden };
}

GameBuilder smallGame() {
	const SmallGameLayout &l = smallGameLayout();
	GameBuilder g(l.row);
	g.addIntro();
	const std::vector<SceneSpec> scenes = smallGameScenes();
	g.addScene(l.cellar, scenes[0]);
	g.addScene(l.garden, scenes[1]);
	const std::vector<ModuleSpec> modules = smallGameModules();
	for (size_t i = 0; i < modules.size(); i++)
		g.addModule((int)i, modules[i]);

	g.put(kSound, l.takeEffect, makeWav(squareWave(l.takeSamples, 20), 22050, 1));
	g.put(kSound, l.doorEffect, makeWav(squareWave(l.doorSamples, 40), 22050, 1));
	g.put(kResource, l.cellarSong, makeSmf(96, l.cellarNote));
	g.put(kResource, l.gardenSong, makeSmf(96, l.gardenNote));
	return g;
}

} // End of namespace SagaData
