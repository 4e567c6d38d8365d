// Fuzz seeds of the Broken Sword 2 targets, from the test data builder's small game.
// Links with: pellmar_testdata_sword2
#include "seeds.h"
#include "support/sword2/adventure.h"
#include "support/sword2/audio.h"
#include "support/sword2/builder.h"
#include "support/sword2/game.h"
#include "support/sword2/graphics.h"
#include "support/sword2/panel.h"
#include "support/sword2/walk.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

using namespace Sword2Data;

// Builds the starting inputs for the Sword 2 fuzz targets out of the Sword2Data builders and the
// small adventure game. The seed functions ignore their argument and return named byte strings,
// which the PELLMAR_FUZZ_SEEDS lines at the end pair with target names. Where a seed joins several
// parts, le16 writes the sizes of the leading ones and the last part runs to the end of the seed.
// The resource manager's seed is the one that goes through the disk: a game is written to a
// temporary folder, read back and removed.
std::string readAll(const std::string &path) {
	// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
	// string, without an error.
	std::ifstream in(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Low byte first, so 300 becomes 2C 01. Higher bits are dropped: a part of 65536 bytes would be
// written as size 0, so parts with a size in front must stay below that.
std::string le16(size_t v) {
	return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)};
}

// A game's index files and its cluster, cut as the target cuts them.
FuzzSeeds::Seeds resmanSeeds(const std::string &) {
	// A writable array, not a pointer to a literal, because mkdtemp puts the chosen name over the
	// X characters in place.
	char dir[] = "/tmp/pellmar-sword2-seeds-XXXXXX";
	// Without a folder the seed keeps its name but is empty, so the list still has its one entry.
	if (!mkdtemp(dir))
		return {{"game", ""}};
	// A few resources of each kind, small enough for a seed.
	Game g;
	g.add(1, kGlobals, "globals", globalsPayload(16));
	ScriptObject player;
	player.beginScript();
	player.code.pushInt(1).addGlobal(2).end();
	g.addObject(8, "george", player);
	// The run list names object 8, the number the player object was added under just above, so the
	// two must change together.
	g.add(9, kRunList, "list", runListPayload({8}));
	g.add(10, kText, "text", textPayload({{0, "one"}, {1, "two"}}));
	g.add(11, kAnimation, "anim", animationPayload(std::vector<FrameSpec>(2)));
	g.write(dir);
	const std::string inf = readAll(std::string(dir) + "/resource.inf");
	const std::string tab = readAll(std::string(dir) + "/resource.tab");
	const std::string cd = readAll(std::string(dir) + "/cd.inf");
	const std::string clu = readAll(std::string(dir) + "/players.clu");
	// The files must have been read by now. startup.inf is not part of the seed but is removed as
	// well, since rmdir fails on a folder that still holds a file.
	for (const char *f : {"resource.inf", "resource.tab", "cd.inf", "players.clu", "startup.inf"})
		remove((std::string(dir) + "/" + f).c_str());
	rmdir(dir);
	// Six bytes of sizes come first, then the three index files in the same order. The cluster
	// needs no size because it takes all that is left.
	return {{"game", le16(inf.size()) + le16(tab.size()) + le16(cd.size()) + inf + tab + cd + clu}};
}

// Gives the payload alone, the same form in which the adventure's objects are added below with
// their first 44 bytes cut off.
std::string objectBytes(const ScriptObject &o) {
	const Bytes b = o.payload();
	return std::string(b.begin(), b.end());
}

FuzzSeeds::Seeds scriptSeeds(const std::string &) {
	ScriptObject counting;
	// The record's offset is kept because the script later pushes its address as the first
	// argument of fnPause.
	const int16_t logic = counting.addRecord(kLogicSize);
	counting.beginScript();
	const int loop = counting.code.label();
	// Each pass adds 1 to global 1100 and goes back while it is below 3. From a start of 0 that
	// makes three passes, as 3 < 3 fails.
	counting.code.bind(loop).pushInt(1).addGlobal(1100).saveMcodeStart().pushLocalAddr(logic).pushInt(2).call("fnPause", 2);
	counting.code.pushGlobal(1100).pushInt(3).op("<").skipOnTrue(loop).end();
	ScriptObject branching;
	// Makes room for the local variable at offset 8 that branch b writes.
	branching.vars.resize(16);
	branching.beginScript();
	// The labels are made before they are bound, since the switch refers forward to all three.
	const int a = branching.code.label(), b = branching.code.label(), d = branching.code.label();
	// 2 + 3 gives 5, which selects a, while 6 would select b and other values d.
	branching.code.pushInt(2).pushInt(3).op("+").switchOn({{5, a}, {6, b}}, d);
	branching.code.bind(a).pushString("start").pushInt(1).call("fnRegisterStartPoint", 2).quit();
	// This branch has neither end nor quit, so it runs on into d.
	branching.code.bind(b).pushInt(4).popLocal(8).pushStruct(0).pushInt(7).call("fnPause", 2);
	// The jump on the returned value has a as its one target, so a can be reached from here as
	// well as from the switch.
	branching.code.bind(d).pushInt(1).pushInt(9).call("fnRandom", 2).jumpOnReturned({a}).end();
	FuzzSeeds::Seeds seeds = {{"counting", objectBytes(counting)}, {"branching", objectBytes(branching)}};
	// The small adventure's objects: walks, pointer texts, effects, the session change.
	const Game adventure = adventureGame();
	// Goes through the game's entries and not the wanted numbers, so the seeds come in the order
	// of the entries, and a number the game lacks gives no seed and no error.
	for (const Game::Entry &e : adventure.entries)
		for (uint32_t n : {8u, (uint32_t)kKeyObject, (uint32_t)kDoorObject, (uint32_t)kFinale, (uint32_t)kCellarFloor})
			if (e.number == n)
				seeds.push_back({"adventure_" + std::to_string(n), std::string(e.bytes.begin() + 44, e.bytes.end())});
	return seeds;
}

FuzzSeeds::Seeds textSeeds(const std::string &) {
	// Covers the edges: an empty string, the numbers 0 and 65535 at the two ends of the 16-bit
	// range, and numbers that are not in rising order.
	const Bytes t = textPayload({{1, "Hello"}, {0, ""}, {65535, "The last line of the text"}});
	return {{"lines", std::string(t.begin(), t.end())}};
}

// A small location with every kind of layer and a mask, without its big match table.
FuzzSeeds::Seeds screenSeeds(const std::string &) {
	Location l;
	l.background = Picture(100, 60, 1);
	for (int y = 0; y < 60; y += 7)
		for (int x = 0; x < 100; x += 3)
			l.background.at(x, y) = 0;
	// Both parallax pictures are zero but for a single pixel, so nearly all their rows are blank.
	l.bgParallax.push_back(Picture(80, 50, 0));
	l.bgParallax[0].at(40, 20) = 9;
	l.fgParallax.push_back(Picture(80, 60, 0));
	l.fgParallax[0].at(5, 5) = 9;
	// The layer's 20 by 10 picture at (10, 20) ends at (29, 29), well inside the background of 100
	// by 60. The mask below has the background's full size.
	SortedLayer s;
	s.x = 10;
	s.y = 20;
	s.picture = Picture(20, 10, 7);
	l.layers.push_back(s);
	l.mask = Picture(100, 60, 8);
	l.matchTable.resize(64);
	const Bytes b = screenPayload(l);
	return {{"location", std::string(b.begin(), b.end())}};
}

// Writes twelve bytes before the frame: the type low byte first, width, height, scale, and then
// seven more. Two of those follow from the size by whole division: 16 by 12 gives 16 / 2 / 3 = 2
// and 12 / 2 / 3 = 2.
std::string spriteSeed(uint16_t type, uint8_t w, uint8_t h, uint8_t scale, const Bytes &frame) {
	std::string s;
	s += (char)(type & 0xFF);
	s += (char)(type >> 8);
	s += (char)w;
	s += (char)h;
	s += (char)scale;
	s += (char)(w / 2 / 3);
	s += (char)(h / 2 / 3);
	s += (char)10;
	s += (char)20;
	s += (char)4;
	s += (char)3;
	s += (char)1;
	return s + std::string(frame.begin(), frame.end());
}

FuzzSeeds::Seeds spriteSeeds(const std::string &) {
	Picture p(16, 12, 5);
	for (int x = 0; x < 16; x += 3)
		p.at(x, 3) = 0;
	// Sixteen colours, 0, 17, 34 and so on up to 15 * 17 = 255, which still fits a byte.
	Bytes table;
	for (int i = 0; i < 16; i++)
		table.push_back((uint8_t)(i * 17));
	// Uses just 17 and 34, entries 1 and 2 of the table, so that every pixel has a place in it.
	// Row 4 alternates the two and has no runs, while the other rows are one colour throughout.
	Picture q(16, 12, 17);
	for (int x = 0; x < 16; x += 2)
		q.at(x, 4) = 34;
	return {{"raw", spriteSeed(0x41, 16, 12, 0, p.pixels)},
	        {"rle256", spriteSeed(0x1D, 16, 12, 2, encodeRle256(p.pixels))},
	        {"rle16", spriteSeed(0x09, 16, 12, 3, encodeRle16(q.pixels, table))}};
}

FuzzSeeds::Seeds fontSeeds(const std::string &) {
	// Two bytes come before the text, here the letters P and 2. The second seed builds its zero
	// byte by count, because a string made from a literal would stop at the zero.
	return {{"words", std::string("P2") + "The quick brown fox jumps over the lazy dog"},
	        {"narrow", std::string(1, '\x01') + std::string(1, '\0') + "A B\tC"}};
}

std::string str(const Bytes &b) {
	return std::string(b.begin(), b.end());
}

// A cluster of two pieces in the own encoding, and one of two MP3 pieces when lame is there.
FuzzSeeds::Seeds clusterSeeds(const std::string &) {
	const Bytes a = cluEncode(squareWave(3000, 9000, 60)), b = cluEncode(squareWave(2000, 4000, 30));
	// The leading byte goes with the last argument of sampleCluster: 1 and true for the own
	// encoding, 0 and false for MP3. A third, empty piece is put in beside the two real ones.
	FuzzSeeds::Seeds seeds = {{"clu", std::string(1, '\x01') + str(sampleCluster({{a, 0}, {b, 0}, {{}, 0}}, true))}};
	const Bytes mp3 = encodeMp3(squareWave(4410, 9000, 60));
	// The 4410 beside each piece repeats the first argument of squareWave above, so change them
	// together. When nothing was encoded, the seed stays in the list but is empty.
	seeds.push_back({"cl3", mp3.empty() ? "" : std::string(1, '\0') + str(sampleCluster({{mp3, 4410}, {mp3, 4410}}, false))});
	return seeds;
}

FuzzSeeds::Seeds wavSeeds(const std::string &) {
	return {{"mono", str(wavFile(squareWave(400, 8000)))}, {"stereo", str(wavFile(squareWave(400, 8000), 11025, 2))}};
}

FuzzSeeds::Seeds creditsSeeds(const std::string &) {
	const Bytes bmp = creditsBmp(8, 4);
	const Bytes logo = creditsBmp(64, 16, 0xfe);
	// The bitmap's size, the bitmap, then the text. The lines cover a caret with text on both
	// sides, one with nothing on its left, a line without a caret, blank lines and a lone @.
	return {{"credits", le16(bmp.size()) + str(bmp) + "Broken Sword\n\nRole^Name\n^Right\nLeft\n\n@\n\nEnd\n"},
	        {"adventure", le16(logo.size()) + str(logo) + adventureCredits()}};
}

// Save images as the builder writes them: one fitting the demo game's globals, one damaged.
FuzzSeeds::Seeds saveSeeds(const std::string &) {
	SaveSpec s;
	s.description = "seed";
	s.screen = 0;
	s.runList = kFirstRunList;
	// Puts 8 in the upper half of the 32-bit value at offset 20 of the hub, which makes it
	// 0x00080000.
	set32(s.playerHub, 20, 8u << 16);
	// The globals go in as a whole resource made by resource(), not as a bare payload like most
	// seeds here.
	s.globals = resource(kGlobals, "globals", globalsPayload(kGameGlobals));
	const Bytes good = saveFile(s);
	// Set only after the good image has been made: the same description is used again, so the two
	// images are asked for with no difference but this flag.
	s.badChecksum = true;
	const Bytes bad = saveFile(s);
	return {{"good", str(good)}, {"bad", str(bad)}};
}

FuzzSeeds::Seeds consoleSeeds(const std::string &) {
	// One command to a line. In the second seed var comes before showvar, so the variable shown
	// has just been set.
	return {{"listing", "help\nmem\nres\nreslist 0\nstarts\ncur\nrunlist\nevents"},
	        {"changes", "var 1001 5\nshowvar 1001\ninfo\ntimeon 90\nkill 8\nreslook 1\nrect\nnuke"}};
}

// A grid of a few walls with a node above each, and the default walk data.
FuzzSeeds::Seeds routeSeeds(const std::string &) {
	std::vector<Bar> bars;
	std::vector<std::pair<int16_t, int16_t>> nodes;
	for (int i = 0; i < 6; i++) {
		const int16_t x = (int16_t)(100 + 120 * i), y = (int16_t)(150 + 60 * (i % 2));
		// The bars lean by 0, 10 or 20 over their height of 40. Bar 5 runs from (700, 210) to
		// (720, 250) and has its node at (700, 202), 8 above its upper end.
		bars.push_back({x, y, (int16_t)(x + 10 * (i % 3)), (int16_t)(y + 40)});
		nodes.push_back({x, (int16_t)(y - 8)});
	}
	const Bytes grid = walkGridPayload(bars, nodes), walk = walkDataRecord(WalkRecord());
	WalkRecord slow;
	slow.slowIn = 1;
	slow.slowOutFrames = 2;
	slow.walkingTurns = 1;
	const Bytes slowWalk = walkDataRecord(slow);
	// Both seeds share one grid, so they differ in the walk data alone.
	FuzzSeeds::Seeds seeds = {{"walls", le16(grid.size()) + str(grid) + str(walk)},
	                          {"slow", le16(grid.size()) + str(grid) + str(slowWalk)}};
	// The small adventure's cellar: its bar and nodes, and George's walk with slowing out.
	for (const Game::Entry &e : adventureGame().entries)
		if (e.number == kCellarGrid)
			seeds.push_back({"cellar", le16(e.bytes.size() - 44) + std::string(e.bytes.begin() + 44, e.bytes.end()) +
			                               str(walkDataRecord(adventureWalk()))});
	return seeds;
}

// An animated pointer with a hot spot and a luggage shape beneath it.
FuzzSeeds::Seeds cursorSeeds(const std::string &) {
	const Bytes pointer = shapePayload(plainShape(40, 40, 8, 20, 20)), luggage = shapePayload(plainShape(30, 30, 1));
	const Bytes small = shapePayload(plainShape(8, 8, 3, 1, 1));
	// The pointer's size tells where the luggage starts. In the second seed nothing follows the
	// pointer, which gives the case of no luggage.
	return {{"pointer", le16(pointer.size()) + str(pointer) + str(luggage)}, {"short", le16(small.size()) + str(small)}};
}

// The system bar's icons, grey and coloured.
FuzzSeeds::Seeds menuSeeds(const std::string &) {
	// Four icons back to back, with no count or size in front, built from the value pairs 10 and
	// 20 up to 13 and 23.
	std::string s;
	for (uint8_t i = 0; i < 4; i++)
		s += str(iconPayload((uint8_t)(10 + i), (uint8_t)(20 + i)));
	return {{"icons", s}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(sword2_save, saveSeeds);
PELLMAR_FUZZ_SEEDS(sword2_console, consoleSeeds);
PELLMAR_FUZZ_SEEDS(sword2_cluster, clusterSeeds);
PELLMAR_FUZZ_SEEDS(sword2_wav, wavSeeds);
PELLMAR_FUZZ_SEEDS(sword2_credits, creditsSeeds);
PELLMAR_FUZZ_SEEDS(sword2_resman, resmanSeeds);
PELLMAR_FUZZ_SEEDS(sword2_script, scriptSeeds);
PELLMAR_FUZZ_SEEDS(sword2_text, textSeeds);
PELLMAR_FUZZ_SEEDS(sword2_screen, screenSeeds);
PELLMAR_FUZZ_SEEDS(sword2_sprite, spriteSeeds);
PELLMAR_FUZZ_SEEDS(sword2_font, fontSeeds);
PELLMAR_FUZZ_SEEDS(sword2_route, routeSeeds);
PELLMAR_FUZZ_SEEDS(sword2_cursor, cursorSeeds);
PELLMAR_FUZZ_SEEDS(sword2_menu, menuSeeds);
