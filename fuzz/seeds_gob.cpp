// Seeds for the Gob fuzz targets, made by the test data builder.
// Links with: pellmar_testdata_gob
#include "seeds.h"
#include "support/gob/gob2_adventure.h"
#include "support/gob/gob_adventure.h"
#include "support/gob/gob_builder.h"

namespace {

using FuzzSeeds::Seeds;
using namespace GobTest;

// Builds the starting inputs of the Gob fuzz targets. A maker returns pairs of file name and
// content, and the macro lines at the end register it under its target. Where the two small
// adventures may hold files of the same kind, withAdventure is registered instead, which calls the
// maker and appends those files. text() supplies filler: a 17-character phrase repeated, the
// modulus keeping the index off the literal's closing zero.
Bytes text(size_t n) {
	Bytes b(n);
	for (size_t i = 0; i < n; i++)
		b[i] = (uint8_t)("the goblins walk "[i % 17]);
	return b;
}

Seeds gobStkSeeds(const std::string &) {
	StkWriter w;
	w.add("INTRO.TOT", text(300)).add("PACKED.EXT", text(5000), true).add("EMPTY", Bytes());
	return {{"three.stk", toString(w.build())}, {"empty.stk", toString(StkWriter().build())}};
}

Seeds gobLzssSeeds(const std::string &) {
	return {{"text.lz", toString(lzssPack(text(4000)))}, {"literals.lz", toString(lzssPack(text(100), true))},
	        {"spaces.lz", toString(lzssPack(Bytes(300, ' ')))}};
}

Seeds gobFontSeeds(const std::string &) {
	return {{"8x8.let", toString(letFont(8, 8, 32, 127))}, {"wide.let", toString(letFont(12, 10, 'A', 'Z', 0x55, true))}};
}

Seeds gobExprSeeds(const std::string &) {
	const Expr full = {op("("), num(2), op("+"), var(3), op(")"), op("*"), fn(5, num(4)), op("<"), num32(100000),
	                   op("||"), str("abc"), op("=="), strChar(20, num(1))};
	const Expr arrays = {arr(10, {3, 4}, {num(1), num(2)}), op("-"), strArr(40, {2}, {num(1)})};
	Bytes a = var(7).code;
	a.insert(a.end(), full.code.begin(), full.code.end());
	a.push_back(99);
	Bytes b = strVar(30).code;
	b.insert(b.end(), arrays.code.begin(), arrays.code.end());
	b.push_back(99);
	return {{"full.expr", toString(a)}, {"arrays.expr", toString(b)}};
}

Seeds gobTotSeeds(const std::string &) {
	TotFile tot;
	ScriptAssembler &s = tot.script;
	s.block([&] {
		// With var(30) at zero the loop runs five times and leaves 5, so the switch takes its case
		// and sets var(31) to 55. The test in sub then returns at once and var(34) stays
		// untouched.
		s.whileDo({var(30), op("<"), num(5)}, [&] { s.assign(var(30), {var(30), op("+"), num(1)}); });
		s.switchOn(var(30), {{{num(5)}, [&] { s.assign(var(31), num(55)); }}}, [&] { s.assign(var(31), num(1)); });
		s.call("sub");
		// From zero, var(32) goes 2, 4, 6, 8, 10; 8 is not above 8, so it takes five passes.
		s.repeatUntil([&] { s.assign(var(32), {var(32), op("+"), num(2)}); }, {var(32), op(">"), num(8)});
		s.assign(strVar(40), str("Hello"));
		s.cmd("prepareStr").r(strVar(40));
		s.cmd("strlen").r(strVar(40)).r(var(33));
		s.writeData(str("fuzz.dat"), var(30), 16, 0);
		s.readData(str("fuzz.dat"), var(50), 16, 0);
		s.cmd("keyFunc").w(1);
		s.loadTot("next");
	});
	s.label("sub").block([&] {
		s.ifThen({var(31), op("=="), num(55)}, [&] { s.ret(); }, [&] { s.assign(var(34), num(3)); });
	});
	// Copied once the script is complete: s refers to tot.script, so code added through it after
	// this line would be missing from the second file.
	TotFile res = tot;
	res.resourceTable = true;
	ResourceItem item;
	item.data = soundResource(text(40), 8000);
	res.resources = {item};
	res.textTable = true;
	res.texts = {{0, 0}, {4, 8}};
	return {{"script.tot", toString(tot.build())}, {"tables.tot", toString(res.build())}};
}

Seeds gobSpriteSeeds(const std::string &) {
	Bytes pixels(20 * 12);
	// Runs of five equal pixels with values 0 to 15, so the pattern starts over after 80 bytes and
	// gives the packers both runs and repeats.
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = (uint8_t)((i / 5) % 16);
	// The same four bytes go in front of all three encodings, so the seeds differ only in how one
	// picture is packed.
	auto withHeader = [](const Bytes &sprite) {
		Bytes out = {19, 11, 4, 250};
		out.insert(out.end(), sprite.begin(), sprite.end());
		return toString(out);
	};
	return {{"raw.spr", withHeader(rawSprite(pixels))}, {"lzss.spr", withHeader(lzssSprite(pixels))},
	        {"rle.spr", withHeader(rle4Sprite(pixels))}};
}

Seeds gobLicSeeds(const std::string &) {
	return {{"two.lic", toString(licFile({toBytes("skipped")}, {{"zombie", 100, 849}, {"ang1", 900, 1000}}))}};
}

Seeds gobTextSeeds(const std::string &) {
	Bytes table;
	put16(table, 1);
	put16(table, 6);
	put16(table, 0);
	// The item starts at byte 6, just after the three words, and 6 is also what the second word
	// holds. It is 31 bytes long, which puts the 23-byte record at byte 37.
	const Bytes item = {10, 0, 20, 0, 100, 0, 60, 0, 2, 60, 0, 30, 0, 62, 0, 32, 0, 0x29, 0xFF, 0xFF,
	                    3, 0x17, 'A', 186, 2, 0, 0, 30, 0, 'b', 1};
	table.insert(table.end(), item.begin(), item.end());
	Bytes record(23, 0);
	record[17] = 0x83;
	record[18] = 4;
	table.insert(table.end(), record.begin(), record.end());
	return {{"item.txt", toString(table)}};
}

Seeds gobCollisionsSeeds(const std::string &) {
	ScriptAssembler s;
	ScriptAssembler::CollisionHeader h;
	h.time = 3;
	h.timeArea = 1;
	s.collisions(h, [&] {
		s.clickArea(2, 10, 10, 50, 20, 'x', 5, 0, [&] { s.assign(var(30), num(1)); });
		s.hoverArea(1, 100, 10, 50, 20, 0, 7, 2, [&] { s.assign(var(31), num(1)); }, [&] { s.assign(var(32), num(1)); });
		s.inputField(6, 10, 50, 8, 10, strVar(40), 0, 1, 15, {"paris", "rome"}, [&] { s.assign(var(33), num(1)); });
		s.inputField(9, 10, 70, 4, 10, strVar(50), 0, 1, 15, {}, {});
		s.clickArea(20, 200, 10, 20, 20, 0x3B00, 9, 0, [&] { s.assign(var(34), num(1)); });
	});
	return {{"block.col", toString(s.build(0))}};
}

Seeds gobScenerySeeds(const std::string &) {
	AnimLayer a;
	a.posX = 10;
	a.posY = 20;
	a.frames = {{{1, 0, 0, 0}, {1, 1, 8, 0}}, {{1, 2, -131, 5}}};
	return {{"static.scn", toString(staticResource({{-1, {{1, 0, 1, 10, 10, 0}, {1, 1, 0, 14, 10, 1}}}}))},
	        {"anim.scn", toString(animResource({a}))}};
}

Seeds gobMultSeeds(const std::string &) {
	MultFile m;
	m.statics = 2;
	m.anims = 1;
	m.staticKeys = {{0, 1}, {4, 2}};
	m.animKeys[0] = {{0, 0, 40, 30, 1}, {3, 1, 60, 30, 0}};
	m.animKeys[3] = {{1, 0, 100, 100, 2}, {2, -1, 0, 0, 0}};
	m.fadeKeys = {{1, 0, 1, 0}, {2, 4, 2, 0x0F}};
	MultPalKey cycle = {};
	cycle.frame = 1;
	cycle.rates[0] = 2;
	cycle.subst[0][0] = 3;
	cycle.subst[1][0] = 7;
	MultPalKey off = {};
	off.frame = 5;
	off.cmd = -1;
	m.palKeys = {cycle, off};
	m.textKeys = {{2, 0}, {6, 1}};
	m.soundKeys = {{0, 1, 8000, 0, 1}, {3, 4, 0, 0, 2}, {4, 3, 0, 0, 0}};
	return {{"play.mlt", toString(m.build())}};
}

Seeds gobMapObjectsSeeds(const std::string &) {
	MapObjectsFile m;
	for (int y = 18; y < 28; y++)
		for (int x = 0; x < 26; x++)
			m.pass[y][x] = 1;
	// These cells must be set after the loop, which would put them back to 1. The first index is
	// the row: pass[20][12] is column 12 of row 20.
	m.pass[20][12] = 0;
	m.pass[19][5] = 3;
	m.pass[18][5] = 6;
	m.items[21][8] = 2;
	for (int i = 0; i < 40; i++) {
		// The pairs come out as (10, 20), (11, 18) and (12, 20), and the other 37 are (13, 20).
		m.wayPoints[i][0] = (int16_t)(i < 3 ? 10 + i : 13);
		m.wayPoints[i][1] = (int16_t)(i == 1 ? 18 : 20);
	}
	m.itemPositions[2][0] = 7;
	m.itemPositions[2][1] = 21;
	m.itemPositions[2][2] = 4;
	m.tableSizes = {1, 2, 0};
	m.sounds = {"step"};
	MapObject g;
	g.state = 18;
	for (int st = 0; st < 40; st++) {
		MapState e;
		// States 0 to 9 get layer 0, 10 and 11 layer 2, and 12 to 39 layer 1, so the goblins'
		// state 18 is on layer 1. State 4 alone carries a sound.
		e.layer = st < 10 ? 0 : (st == 10 || st == 11) ? 2 : 1;
		e.sound = st == 4;
		e.sndFrame = st == 4 ? 3 : 0;
		g.states[{st, 0}] = e;
	}
	m.goblins = {g, g, g};
	MapObject o;
	o.x = 100;
	o.y = 120;
	o.states[{0, 0}] = MapState();
	m.objects = {o};
	m.trailing = {true, false};
	m.itemTable = true;
	m.itemObjects = {100, 100, 0};
	return {{"scene.avo", toString(m.build())}};
}

// The small adventures' files whose names end in suffix, added to a target's seeds; the
// ones over the seed limit (the EXT pictures) are left out.
template <Seeds (*Maker)(const std::string &), const char *Suffix>
Seeds withAdventure(const std::string &games) {
	Seeds seeds = Maker(games);
	const std::string suffix = Suffix;
	const std::pair<const char *, std::map<std::string, Bytes>> adventures[] = {{"adventure-", adventureFiles()},
	                                                                            {"gob2-", gob2AdventureFiles()}};
	for (const auto &game : adventures) {
		for (const auto &f : game.second) {
			const std::string &name = f.first;
			// The length test comes first, since the subtraction would wrap round for a name
			// shorter than the suffix. The match is case-sensitive.
			if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
			    f.second.size() <= 16 * 1024) {
				// Folders are cut off: "a/b.tot" from the second adventure becomes "gob2-b.tot".
				// Without a slash the whole name is kept.
				const size_t slash = name.rfind('/');
				seeds.push_back({game.first + name.substr(slash == std::string::npos ? 0 : slash + 1), toString(f.second)});
			}
		}
	}
	return seeds;
}
// Named arrays, because a template argument of pointer type cannot be a string literal.
const char kTot[] = ".tot", kAvo[] = ".avo", kLet[] = ".let", kLic[] = ".lic", kStk[] = ".stk";

} // End of anonymous namespace

// The extra parentheses keep the comma between the template arguments from splitting the macro's
// arguments. The target is pasted into a variable name, so it must be an identifier and unique in
// this file.
PELLMAR_FUZZ_SEEDS(gob_stk, (withAdventure<gobStkSeeds, kStk>));
PELLMAR_FUZZ_SEEDS(gob_lzss, gobLzssSeeds);
PELLMAR_FUZZ_SEEDS(gob_font, (withAdventure<gobFontSeeds, kLet>));
PELLMAR_FUZZ_SEEDS(gob_expr, gobExprSeeds);
PELLMAR_FUZZ_SEEDS(gob_tot, (withAdventure<gobTotSeeds, kTot>));
PELLMAR_FUZZ_SEEDS(gob_sprite, gobSpriteSeeds);
PELLMAR_FUZZ_SEEDS(gob_lic, (withAdventure<gobLicSeeds, kLic>));
PELLMAR_FUZZ_SEEDS(gob_text, gobTextSeeds);
PELLMAR_FUZZ_SEEDS(gob_collisions, gobCollisionsSeeds);
PELLMAR_FUZZ_SEEDS(gob_scenery, gobScenerySeeds);
PELLMAR_FUZZ_SEEDS(gob_mult, gobMultSeeds);
PELLMAR_FUZZ_SEEDS(gob_mapobjects, (withAdventure<gobMapObjectsSeeds, kAvo>));
