// The small I Have No Mouth game: intro, chapter choice, Gorrister's hall and yard.
#include "support/saga/ihnm_game.h"

namespace SagaData {

namespace {

// Address spaces of the variable opcodes and the byte offsets of a thread's variables.
enum {
	kIhnmSpaceStatic = 1,
	kIhnmSpaceThread = 4,
	kIhnmVarWithObject = 2,
	kIhnmVarAction = 4
};

// The verbs the game's panel offers that the scripts test.
enum {
	kIhnmLookAt = 2,
	kIhnmUse = 8
};

// Mask bytes: (type << 4) | depth. Type 0 is open floor, type 1 the door, type 10 a wall.
enum {
	kIhnmMaskFloor = 0x0F,
	kIhnmMaskDoor = 0x1F,
	kIhnmMaskWall = 0xAF
};

enum {
	kIhnmZoneEnabled = 0x01,
	kIhnmZoneExit = 0x02
};

// The chapters' description resources and the sound resources of their effect tables.
const int kMetaOfChapter1 = 326, kMetaOfChapter8 = 1271;
const int kEffectsOfChapter1 = 301, kEffectsOfChapter8 = 308;
// Each chapter's table of speech samples, in the main file.
const int kVoicesOfChapter1 = 23, kVoicesOfChapter8 = 22;

// Module 0: the chapter's objects. Entry 1 is the key's: used, it is taken; looked at,
// Gorrister says what it is.
ModuleSpec ihnmObjectsModule(const IhnmGameLayout &l) {
	ModuleCode code(true, 2);
	code.emptyEntry();
	code.takeEntry(kIhnmUse, kIhnmLookAt, l.key, l.takeEffect);
	return code.module(0, { "", l.found, l.looked });
}

// Module 1: the hall. Static word 0: the door is open; word 2: the greeting was said.
// Entry 1 sets the scene up as the player left it, entry 2 starts the song and greets,
// entry 3 is the door's.
ModuleSpec ihnmHallModule(const IhnmGameLayout &l) {
	ModuleCode code(true, 4);
	code.emptyEntry();

	ScriptAssembler &a = code.entry();
	a.var("opGetInt", kIhnmSpaceStatic, 0).jump("opJmpFalseV", "closed");
	callFunction(a, "sfScriptOpenDoor", { 1 });
	a.label("closed").op("opReturnV");

	code.entry();
	callFunction(a, "sfPlayMusic", { l.hallSong, 1 });
	a.var("opGetInt", kIhnmSpaceStatic, 2).jump("opJmpTrueV", "greeted");
	a.constint(1).var("opPutIntV", kIhnmSpaceStatic, 2);
	protagonistSays(a, 1);
	a.label("greeted").op("opReturnV");

	code.entry();
	unlessAction(a, kIhnmUse, "end");
	a.var("opGetInt", kIhnmSpaceStatic, 0).jump("opJmpTrueV", "end");
	a.var("opGetInt", kIhnmSpaceThread, kIhnmVarWithObject).constint(l.key).op("opEq").jump("opJmpFalseV", "locked");
	a.constint(1).var("opPutIntV", kIhnmSpaceStatic, 0);
	callFunction(a, "sfScriptOpenDoor", { 1 });
	callFunction(a, "sfPlaySound", { l.doorEffect });
	protagonistSays(a, 3);
	a.op("opReturnV");
	a.label("locked");
	protagonistSays(a, 2);
	a.label("end").op("opReturnV");

	return code.module(4, { "", l.greeting, l.locked, l.opened });
}

// Module 2: the yard, whose scene script plays its song, says the last words and ends
// the game.
ModuleSpec ihnmYardModule(const IhnmGameLayout &l) {
	ModuleCode code(true, 2);
	code.emptyEntry();
	ScriptAssembler &a = code.entry();
	callFunction(a, "sfPlayMusic", { l.yardSong, 1 });
	protagonistSays(a, 1);
	callFunction(a, "sfScriptGotoScene", { -1, 0 });
	a.op("opReturnV");
	return code.module(0, { "", l.farewell });
}

// Module 3: the chapter choice. Entry 1 is the portrait's: Gorrister's chapter, in the hall.
ModuleSpec ihnmSelectionModule(const IhnmGameLayout &l) {
	ModuleCode code(true, 2);
	code.emptyEntry();
	ScriptAssembler &a = code.entry();
	callFunction(a, "sfVsetTrack", { l.chapter, l.hall, 0 });
	a.op("opReturnV");
	return code.module(0, { "" });
}

// A block of one colour whose anchor is its bottom centre.
SpriteSpec standing(int w, int h, int color) {
	return blockSprite(w, h, color, -w / 2, -h);
}

// The resources a chapter description names, put into the game; returns the description.
struct ChapterSpec {
	int sceneIndex;
	std::vector<std::string> objectNames, actorNames;
	std::string actors, objects;
	int actorCount, objectCount;
	std::vector<SpriteSpec> mainSprites, inventorySprites, portraits;
	std::vector<int> songs;
};

std::string chapterMeta(GameBuilder &g, const ChapterSpec &c) {
	MetaSpec m;
	m.sceneIndex = c.sceneIndex;
	m.objectsStrings = (int32_t)g.allocate();
	g.put(kResource, m.objectsStrings, makeStrings(c.objectNames, false));
	m.actorsStrings = (int32_t)g.allocate();
	g.put(kResource, m.actorsStrings, makeStrings(c.actorNames, false));
	m.actorCount = c.actorCount;
	m.actors = (int32_t)g.allocate();
	g.put(kResource, m.actors, c.actors);
	m.objectCount = c.objectCount;
	m.objects = (int32_t)g.allocate();
	g.put(kResource, m.objects, c.objects);
	m.mainSprites = (int32_t)g.allocate();
	g.putSprites(m.mainSprites, c.mainSprites);
	m.inventorySprites = (int32_t)g.allocate();
	g.putSprites(m.inventorySprites, c.inventorySprites);
	m.protagonistPortraits = (int32_t)g.allocate();
	g.putSprites(m.protagonistPortraits, c.portraits);
	// No cutaways: one empty row.
	m.cutawayList = (int32_t)g.allocate();
	g.put(kResource, m.cutawayList, std::string(14, '\0'));
	m.songTable = (int32_t)g.allocate();
	Bytes songs(false);
	for (int s : c.songs)
		songs.u32le((uint32_t)s);
	g.put(kResource, m.songTable, songs.str());
	return makeMetaResource(m);
}

std::vector<SpriteSpec> portraitSprites() {
	std::vector<SpriteSpec> p;
	for (int i = 0; i < 4; i++)
		p.push_back(blockSprite(60, 60, GameBuilder::kPortraitColor + i));
	return p;
}

void addIhnmIntro(GameBuilder &g) {
	// Three pictures, each with a short animation that paints a band.
	for (int i = 0; i < 3; i++) {
		g.put(kResource, 30 + 2 * i, makeImage(640, 480, patternPixels(640, 480, 40 + i), rampPalette(40 + i), false));
		std::vector<std::string> frames;
		for (int f = 0; f < 3; f++) {
			FrameStream s(true);
			s.start(10 + f, 20).fill(8, 40 + i + f).rowEnd(0, 1).literal({ 1, 2, 3 }).end();
			frames.push_back(s.str());
		}
		g.put(kResource, 31 + 2 * i, makeAnimation(640, 480, frames, 0, false));
	}
}

// Chapter 8, the choice: its protagonist stands unseen (his frames are all transparent);
// the one object is Gorrister's portrait.
void addSelection(GameBuilder &g, const IhnmGameLayout &l) {
	const std::vector<FrameRecord> frames = standardFrames();
	const uint32_t frameList = g.allocate(), sprites = g.allocate();
	g.put(kResource, frameList, makeFrameList(frames, false));
	std::vector<SpriteSpec> unseen;
	for (int f = 0; f < 8; f++)
		unseen.push_back(blockSprite(4, 4, 0));
	g.putSprites(sprites, unseen);
	IhnmActorSpec nobody;
	nobody.flags = 0x01;
	nobody.spriteList = (int)sprites;
	nobody.frameList = (int)frameList;
	ChapterSpec c;
	c.sceneIndex = l.selection;
	c.objectNames = { "Gorrister" };
	c.actorNames = { "AM" };
	c.actors = makeIhnmActor(nobody);
	c.actorCount = 1;
	c.objects = makeIhnmObject(0, l.selection, l.portraitX * 4, l.portraitY * 4, 0, 1);
	c.objectCount = 1;
	c.mainSprites = { standing(l.portraitWidth, l.portraitHeight, l.portraitColor) };
	c.inventorySprites = { blockSprite(10, 10, l.portraitColor) };
	c.portraits = portraitSprites();
	c.songs = { 0 };
	g.put(kResource, kMetaOfChapter8, chapterMeta(g, c));
	g.put(kSound, kEffectsOfChapter8, Bytes(false).u16le(l.takeSound).u16le(64).str());
	g.put(kResource, kVoicesOfChapter8, Bytes(false).u16le(0).str());

	g.addScene(l.selection, ihnmGameScenes()[0]);
}

// Gorrister's frame records: IHNM walks by record 5 and speaks by record 1. Record t
// shows frame t in every direction but the walk, frames 1 to 3, and the speech, frame 5.
std::vector<FrameRecord> gorristerFrames() {
	std::vector<FrameRecord> records;
	for (int t = 0; t < 8; t++)
		records.push_back(FrameRecord(4, { t, 1 }));
	records[5] = FrameRecord(4, { 1, 3 });
	records[1] = FrameRecord(4, { 5, 1 });
	return records;
}

// Chapter 1: Gorrister, the photograph he carries, the key in the hall.
void addGorrister(GameBuilder &g, const IhnmGameLayout &l) {
	const uint32_t frameList = g.allocate(), sprites = g.allocate();
	g.put(kResource, frameList, makeFrameList(gorristerFrames(), false));
	std::vector<SpriteSpec> frames;
	for (int f = 0; f < 8; f++)
		frames.push_back(standing(l.actorWidth, l.actorHeight, l.frameColor + f));
	g.putSprites(sprites, frames);
	IhnmActorSpec gorrister;
	gorrister.flags = 0x01;
	gorrister.spriteList = (int)sprites;
	gorrister.frameList = (int)frameList;
	gorrister.speechColor = l.speechColor;
	ChapterSpec c;
	c.sceneIndex = l.hall;
	c.objectNames = { "the photograph", "the key" };
	c.actorNames = { "Gorrister" };
	c.actors = makeIhnmActor(gorrister);
	c.actorCount = 1;
	c.objects = makeIhnmObject(0, -1, 0, 0, l.photoImage, 0) +
	            makeIhnmObject(1, l.hall, l.keyX * 4, l.keyY * 4, l.keyImage, 1);
	c.objectCount = 2;
	// Sprite 0 is no object's; the scene and the inventory box show the same image number.
	c.mainSprites = { blockSprite(4, 4, 0), standing(l.keyWidth, l.keyHeight, l.photoColor),
		              standing(l.keyWidth, l.keyHeight, l.keyColor) };
	c.inventorySprites = { blockSprite(4, 4, 0), blockSprite(l.keyWidth, l.keyHeight, l.photoColor),
		                   blockSprite(l.keyWidth, l.keyHeight, l.keyColor) };
	c.portraits = portraitSprites();
	c.songs = { l.hallMusic, l.yardMusic };
	g.put(kResource, kMetaOfChapter1, chapterMeta(g, c));
	g.put(kSound, kEffectsOfChapter1, Bytes(false).u16le(l.takeSound).u16le(64).u16le(l.doorSound).u16le(64).str());
	g.put(kResource, kVoicesOfChapter1, Bytes(false).u16le(0).str());

	const std::vector<SceneSpec> scenes = ihnmGameScenes();
	g.addScene(l.hall, scenes[1]);
	g.addScene(l.yard, scenes[2]);
}

} // End of anonymous namespace

const IhnmGameLayout &ihnmGameLayout() {
	static const IhnmGameLayout layout;
	return layout;
}

std::vector<ModuleSpec> ihnmGameModules() {
	const IhnmGameLayout &l = ihnmGameLayout();
	return { ihnmObjectsModule(l), ihnmHallModule(l), ihnmYardModule(l), ihnmSelectionModule(l) };
}

std::vector<SceneSpec> ihnmGameScenes() {
	const IhnmGameLayout &l = ihnmGameLayout();
	// The choice fills the screen: there is no panel below it.
	SceneSpec choice;
	choice.module = 3;
	const std::vector<uint8_t> choicePixels((size_t)640 * 480, (uint8_t)l.selectionColor);
	choice.resources.push_back({ 2, makeImage(640, 480, choicePixels, rampPalette(50), false) });
	choice.resources.push_back({ 5, makeStrings({ "the choice" }, false) });
	choice.resources.push_back({ 12, makeEntryList({ { 20, 290, 0, 2 } }, false) });

	const int w = 640, h = 304;
	SceneSpec hall;
	hall.module = 1;
	hall.startScript = 1;
	hall.sceneScript = 2;
	const std::vector<uint8_t> hallPixels = paintPicture(w, h, [&](int x, int y) {
		if (x >= l.doorLeft && x < l.doorRight && y >= l.doorTop)
			return l.doorColor;
		return y < l.horizon ? l.wallColor : l.floorColor;
	});
	const std::vector<uint8_t> hallMask = paintPicture(w, h, [&](int x, int y) {
		if (y < l.horizon)
			return (int)kIhnmMaskWall;
		return x >= l.maskDoorLeft && x < l.maskDoorRight ? (int)kIhnmMaskDoor : (int)kIhnmMaskFloor;
	});
	hall.resources.push_back({ 2, makeImage(w, h, hallPixels, rampPalette(51), false) });
	// The release stores its walk masks bottom row first.
	hall.resources.push_back({ 3, makeImage(w, h, hallMask, rampPalette(0), false, true) });
	hall.resources.push_back({ 5, makeStrings({ "the door", "the way out" }, false) });
	hall.resources.push_back({ 6, makeObjectMap({ makeHitZone(kIhnmZoneEnabled, 0, 0, 3,
	                                                          { { l.doorLeft, l.doorTop, l.doorRight, h - 1 } }, false) },
	                                            false) });
	hall.resources.push_back(
	    { 7, makeObjectMap({ makeHitZone(kIhnmZoneEnabled | kIhnmZoneExit, 0, l.yard, 0,
	                                     { { l.exitLeft, l.horizon, w - 1, h - 1 } }, false) },
	                       false) });
	hall.resources.push_back({ 12, makeEntryList({ { l.entryX, l.entryY, 0, 2 } }, false) });

	SceneSpec yard;
	yard.module = 2;
	yard.sceneScript = 1;
	const std::vector<uint8_t> yardPixels =
	    paintPicture(w, h, [&](int, int y) { return y < l.horizon ? l.skyColor : l.groundColor; });
	yard.resources.push_back({ 2, makeImage(w, h, yardPixels, rampPalette(52), false) });
	yard.resources.push_back(
	    { 3, makeImage(w, h, std::vector<uint8_t>((size_t)w * h, kIhnmMaskFloor), rampPalette(0), false, true) });
	yard.resources.push_back({ 5, makeStrings({ "the yard" }, false) });
	yard.resources.push_back({ 12, makeEntryList({ { l.yardEntryX, l.yardEntryY, 0, 2 } }, false) });
	return { choice, hall, yard };
}

GameBuilder ihnmGame() {
	const IhnmGameLayout &l = ihnmGameLayout();
	GameBuilder g(l.row);
	addIhnmIntro(g);
	addSelection(g, l);
	addGorrister(g, l);
	const std::vector<ModuleSpec> modules = ihnmGameModules();
	for (size_t i = 0; i < modules.size(); i++)
		g.addModule((int)i, modules[i]);

	g.put(kSound, l.takeSound, makeWav(squareWave(l.takeSamples, 20), 22050, 1));
	g.put(kSound, l.doorSound, makeWav(squareWave(l.doorSamples, 40), 22050, 1));
	for (const char *file : { "musicgm.res", "musicfm.res" }) {
		g.putIn(file, l.hallMusic, makeSmf(96, l.hallNote));
		g.putIn(file, l.yardMusic, makeSmf(96, l.yardNote));
	}
	return g;
}

} // End of namespace SagaData
