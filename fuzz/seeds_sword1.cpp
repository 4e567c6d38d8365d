// Seeds for the Broken Sword 1 fuzz targets, from the test data builder.
// Links with: pellmar_testdata_sword1
#include "seeds.h"
#include "support/sword1/sword1_data.h"

namespace {

// Builds in memory the starting inputs for the Sword 1 fuzz targets. Each seed function ignores
// its argument and returns pairs of a name and raw bytes, and the PELLMAR_FUZZ_SEEDS lines pair it
// with a target name. The bytes are made with the Sword1Data builders, some of them taken from the
// ready-made small game. Several seeds carry a few selector or length bytes in front, so a change
// to such a layout has to be made here and in the target together.
std::string text(const Sword1Data::Bytes &b) {
	return std::string(b.begin(), b.end());
}

FuzzSeeds::Seeds resmanSeeds(const std::string &) {
	using namespace Sword1Data;
	ResourceSet set;
	set.add(id(1, 0, 0), frameResource({solidFrame(4, 4, 7), runs7Frame(4, 2, Bytes(8, 200))}));
	set.add(id(1, 0, 2), Bytes{1, 2, 3});
	set.add(id(2, 1, 0), objectList({ObjectRecord()}));
	// The small game's as the CD has it: fourteen clusters, those without resources named only.
	return {{"description.rif", text(set.description())}, {"release.rif", text(SmallGame::resources().description(true))}};
}

FuzzSeeds::Seeds decoderSeeds(const std::string &) {
	using namespace Sword1Data;
	// Each row of eight pixels is four zeros and then four changing values, 0 0 0 0 151 152 150
	// 151 for the first, so the encoders meet both runs and single pixels.
	Bytes pixels(64);
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = (uint8_t)(i % 8 < 4 ? 0 : 150 + i % 3);
	FuzzSeeds::Seeds seeds;
	// The order matters: the index k goes into the seed as its fourth byte and tells which
	// encoding follows, 0 for runs7, 1 for zero runs and 2 for fill and copy.
	const Bytes encoded[] = {encodeRuns7(pixels), encodeZeroRuns(pixels), encodeFillCopy(pixels)};
	for (int k = 0; k < 3; k++) {
		Bytes seed = {7, 7, 85, (uint8_t)k};
		seed.insert(seed.end(), encoded[k].begin(), encoded[k].end());
		seeds.push_back({"frame" + std::to_string(k), text(seed)});
	}
	return seeds;
}

FuzzSeeds::Seeds parallaxSeeds(const std::string &) {
	using namespace Sword1Data;
	// The loop draws a diagonal that wraps after row 399: x = 399 lands in row 399 and x = 402 in
	// row 2. No row gets more than one set pixel, and rows such as 1 and 4 stay wholly zero.
	std::vector<Bytes> rows(400, Bytes(700, 0));
	for (int x = 0; x < 700; x += 3)
		rows[x % 400][x] = 90;
	// The small game's beam: the smallest image a room takes.
	const Bytes beam = SmallGame::resources().resources().at(0x06010008);
	return {{"parallax", text(parallax(700, 400, rows))}, {"beam", text(beam)}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(sword1_resman, resmanSeeds);
PELLMAR_FUZZ_SEEDS(sword1_decoder, decoderSeeds);
PELLMAR_FUZZ_SEEDS(sword1_parallax, parallaxSeeds);

namespace {

FuzzSeeds::Seeds scriptSeeds(const std::string &) {
	using namespace Sword1Data;
	ScriptModule m;
	// Variable 600 gets 3 + 4 = 7 and the loop at l takes one off on each pass, so it ends after
	// seven passes when the value reaches 0.
	m.script(0).push(3).push(4).op("IT_PLUS").popVar(600).label("l").pushVar(600).push(1).op("IT_MINUS").popVar(600)
	    .pushVar(600).skipOnTrue("l").end();
	// The pushed 2 selects case b. The code at a and at the default c is not run from this start,
	// but its bytes are in the seed for mutation to reach.
	m.script(1).push(2).switchOn({{1, "a"}, {2, "b"}}, "c").label("a").call("fnPause", {2}).end().label("b")
	    .pushLong(44).popLong(100).call("fnSetFrame", {0x06010010, 0x06010010, 0}).end().label("c").end();
	m.script(2).call("fnAddObject", {4}).call("fnRandom", {1, 9}).call("fnSubScript", {0x10000}).end();
	const Bytes module = m.build();
	// The first 20 bytes of the built module are left out of the seed, here and for the small
	// game's modules below. A module shorter than that would make the iterator range invalid.
	FuzzSeeds::Seeds seeds = {{"module", std::string(module.begin() + 20, module.end())}};
	// The small game's modules: the engine's numbered scripts and the two rooms'.
	const ResourceSet game = SmallGame::resources();
	const std::pair<const char *, uint32_t> modules[] = {{"global", id(1, 0, 0)}, {"room1", id(1, 3, 0)}, {"room7", id(1, 3, 6)}};
	for (const auto &m : modules) {
		// A reference into game, which is a named copy so that it outlives the loop. The loop's m
		// is the name and id pair and hides the script module above.
		const Bytes &b = game.resources().at(m.second);
		seeds.push_back({m.first, std::string(b.begin() + 20, b.end())});
	}
	return seeds;
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(sword1_script, scriptSeeds);

namespace {

FuzzSeeds::Seeds textSeeds(const std::string &) {
	// The leading byte is a literal of its own because a hex escape takes in all hex digits after
	// it: "\x01a bb" would begin with the single byte 0x1A and lose the a.
	return {{"line", std::string("\x40") + "Hello there, this is a line of speech  with two blanks."},
	        {"narrow", std::string("\x01") + "a bb ccc dddd"}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(sword1_text, textSeeds);

namespace {

FuzzSeeds::Seeds pointerSeeds(const std::string &) {
	// Unlike the script modules, this resource goes into the seed whole, with nothing cut from its
	// front.
	const Sword1Data::Bytes p = Sword1Data::pointerResource(3, 6, 5, 1, 1, 40);
	return {{"pointer", std::string(p.begin(), p.end())}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(sword1_pointer, pointerSeeds);

namespace {

FuzzSeeds::Seeds routeSeeds(const std::string &) {
	using namespace Sword1Data;
	const Bytes mega = megaWalkResource(standardMegaWalk());
	// Puts the grid's size in front as two bytes, low byte first, so that the end of the grid and
	// the start of the walk data can be found: 300 becomes 2C 01. A grid past 65535 bytes would
	// get a wrong size.
	auto seed = [&mega](const Bytes &grid) {
		std::string s;
		s.push_back((char)(grid.size() & 0xFF));
		s.push_back((char)(grid.size() >> 8));
		s.append(grid.begin(), grid.end());
		s.append(mega.begin(), mega.end());
		return s;
	};
	std::vector<GridBar> walls;
	std::vector<std::pair<int16_t, int16_t>> gaps;
	for (int k = 0; k < 8; k++) {
		// Walls stand 80 apart from x = 200 to 760. Even ones span y 250 to 600 with their node at
		// 200, odd ones 100 to 400 with theirs at 450, so a route through the nodes has to zigzag.
		const int16_t x = (int16_t)(200 + 80 * k);
		walls.push_back(k % 2 ? GridBar{x, 100, x, 400} : GridBar{x, 250, x, 600});
		gaps.push_back({x, (int16_t)(k % 2 ? 450 : 200)});
	}
	return {{"bar", seed(walkGrid({{300, 200, 300, 400}}, {{290, 190}, {310, 190}}))}, {"corridor", seed(walkGrid(walls, gaps))}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(sword1_route, routeSeeds);

namespace {

FuzzSeeds::Seeds speechSeeds(const std::string &) {
	using namespace Sword1Data;
	std::vector<int16_t> line(3000);
	// A square wave with a period of 40 samples. In its low half, multiples of 7 become 5, as at
	// 21, 28 and 35, which breaks the long run into short ones.
	for (size_t i = 0; i < line.size(); i++)
		line[i] = (int16_t)(i % 40 < 20 ? 3000 : (i % 7 ? -3000 : 5));
	auto seed = [](uint8_t form, const Bytes &cluster) {
		std::string s(1, (char)form);
		return s + std::string(cluster.begin(), cluster.end());
	};
	// The leading byte must agree with the cluster's encoding, 0 for raw and 1 for the demo's
	// form. The raw cluster also holds an empty entry and a line of just four samples.
	return {{"raw", seed(0, speechCluster({{packedSpeech(line, kSpeechRaw), Bytes()}, {packedSpeech({1, 1, 1, 2}, kSpeechRaw)}},
	                                      kSpeechRaw))},
	        {"demo", seed(1, speechCluster({{packedSpeech(line, kSpeechDemo)}}, kSpeechDemo))}};
}

FuzzSeeds::Seeds effectSeeds(const std::string &) {
	using namespace Sword1Data;
	const Bytes mono = effectSample(sampleBytes({100, -100, 2000, -2000, 5, 6}), 1, 16);
	const Bytes stereo8 = effectSample(Bytes(64, 0x90), 2, 8);
	return {{"mono16", std::string(mono.begin(), mono.end())}, {"stereo8", std::string(stereo8.begin(), stereo8.end())}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(sword1_speech, speechSeeds);
PELLMAR_FUZZ_SEEDS(sword1_effect, effectSeeds);

namespace {

FuzzSeeds::Seeds saveSeeds(const std::string &) {
	// A names file of two names, and a game with the always-open sections live.
	std::string names = "one\ntwo\xFF";
	// The eight bytes of names are padded with zeros to a fixed 64, so the game part starts at
	// byte 65 of the seed, after the leading byte and the names.
	names.resize(64, 0);
	std::string game(5356, 0);
	// Sets the low byte of a two-byte entry per section. Section 149 is at bytes 298 and 299, just
	// before the four-byte values that start at 300.
	for (int section : {1, 128, 129, 130, 131, 133, 134, 145, 146, 149})
		game[2 * section] = 1;
	// The low byte of the four-byte value with index 18, at offset 372.
	game[300 + 4 * 18] = 1;
	return {{"save", std::string(1, '\x01') + names + game}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(sword1_save, saveSeeds);
