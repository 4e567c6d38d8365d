// Fuzz seeds of the Queen data-file targets, from the engine tests' small world.
// Links with: pellmar_queen
#include "seeds.h"
#include "queen/queen_fixture.h"
#include "queen/script_fixture.h"

namespace {

// The tables of "QUEEN.JAS", without the padding and version text the target adds.
std::string tables(const QueenTest::World &w) {
	const std::string jas = QueenTest::makeJas(w, "CEM10");
	return jas.substr(0, jas.find("CEM10"));
}

FuzzSeeds::Seeds jasSeeds(const std::string &) {
	const QueenTest::World w = QueenTest::smallWorld();
	const std::string jas = tables(w);
	QueenTest::World noActors = w;
	noActors.actors.clear();
	noActors.aAnim.clear();
	noActors.aName.clear();
	noActors.aFile.clear();
	return {
		{ "small-world", jas },
		{ "no-actors", tables(noActors) },
		{ "cut", jas.substr(0, jas.size() / 2) },
	};
}

FuzzSeeds::Seeds creditsSeeds(const std::string &) {
	return {
		{ "pages", ".1\r\n.l\r\nLeft\r\n.2\r\n.r\r\nRight\r\n.p 1\r\n.c\r\n.i 7\r\n.f 1\r\nCentre\r\n.p 0\r\nEN\r\n" },
		{ "zones", ".5\r\n.c\r\nZone five\r\n.9\r\nNine\r\n.p 2\r\n.i 200\r\nAgain\r\n.p 1\r\nEN\r\n" },
		{ "no-end", "only\r\nlines\r\n" },
	};
}

// Cut-scenes of the small world: a shown text, and a person moved with an animation block.
FuzzSeeds::Seeds cutSeeds(const std::string &) {
	using namespace QueenTest;
	Cut text;
	CutRecord say;
	say.set(kObject, -4).set(kSpecial, 5).set(kStartX, 160).set(kStartY, 50);
	say.text = "Hello there";
	text.records = { say };
	text.gameStates = { { -7, 2, -3, 0, 0, 0 } };
	text.joeRoom = 1;
	text.joeX = 200;
	text.joeY = 130;
	Cut anim;
	anim.banks = { "ROOMA.BBK" };
	CutRecord move;
	move.set(kObject, 3).set(kMoveX, 200).set(kMoveY, 130).set(kAnimType, 1);
	move.block = true;
	move.anims = { { 3, 1, 2, 8, 0, 0, 250, 130, 100, 0 } };
	anim.records = { move };
	return { { "text", makeCut(text) }, { "anim", makeCut(anim) } };
}

// Conversations with the guard: one option that ends the talk, and two levels whose
// options lead into each other.
FuzzSeeds::Seeds dogSeeds(const std::string &) {
	using namespace QueenTest;
	Dog one;
	one.items[0][0] = 9;
	one.items[0][1] = 4;
	one.items[0][2] = 3;
	std::array<DogNode, 6> level{};
	level[0] = { 1, 0, 0, 0 };
	level[1] = { 10, -1, 9, 4 };
	one.levels = { level };
	one.joeLines = { { 10, "Bye then" } };
	one.personLines = { { 1, "Hello Joe" }, { 10, "Goodbye" } };
	Dog two;
	std::array<DogNode, 6> first{}, second{};
	first[0] = { 1, 0, 0, 0 };
	first[1] = { 11, 2, 0, 0 };
	first[2] = { 12, -1, 0, 0 };
	second[0] = { 2, 0, 0, 0 };
	second[1] = { 13, 1, 0, 0 };
	second[2] = { 14, -1, 0, 0 };
	two.levels = { first, second };
	two.joeLines = { { 0, "Hi" }, { 11, "Tell me more" }, { 12, "Bye" }, { 13, "Back" }, { 14, "Enough" } };
	two.personLines = { { 1, "Hello" }, { 2, "More" }, { 11, "Sure" }, { 13, "Fine" } };
	two.returnPerson = "Yes?";
	two.returnJoe = "Me again";
	return { { "one-option", makeDog(one) }, { "two-levels", makeDog(two) } };
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(queen_jas, jasSeeds);
PELLMAR_FUZZ_SEEDS(queen_credits, creditsSeeds);
PELLMAR_FUZZ_SEEDS(queen_cut, cutSeeds);
PELLMAR_FUZZ_SEEDS(queen_dog, dogSeeds);
