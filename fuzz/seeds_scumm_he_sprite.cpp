// Seeds of the HE sprite-script fuzz target, from the SCUMM test data builder.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/sprite_scripts.h"

namespace {

using namespace ScummTestData;

// A scene: sprites with images, positions, motion, a group with an offset, a clip rectangle
// and a scale, then each frame the reads and a look-up of the sprite under a point.
std::string scene(HETable table, bool pairRange) {
	HESpriteScript s(table);
	auto range = [&](int first, int last) {
		s.push(first);
		if (pairRange)
			s.push(last);
		s.ins("setSpriteInfo", SpriteSet::kRange);
	};
	range(1, 3);
	s.push(1).ins("setSpriteInfo", SpriteSet::kImage);
	s.push(100).push(80).ins("setSpriteInfo", SpriteSet::kPosition);
	s.push(3).push(1).ins("setSpriteInfo", SpriteSet::kDist);
	s.push(4).ins("setSpriteInfo", SpriteSet::kGroup);
	s.pushList({0x85, 0x83}).ins("setSpriteInfo", SpriteSet::kClasses);
	range(5, 5);
	s.push(2).ins("setSpriteInfo", SpriteSet::kImage);
	s.push(2).ins("setSpriteInfo", SpriteSet::kAnimSpeed);
	s.push(45).ins("setSpriteInfo", SpriteSet::kAngle);
	s.push(300).ins("setSpriteInfo", SpriteSet::kScale);
	s.push(4).ins("setSpriteGroupInfo", GroupSet::kSelect);
	s.push(20).push(10).ins("setSpriteGroupInfo", GroupSet::kPosition);
	s.push(0).push(0).push(400).push(300).ins("setSpriteGroupInfo", GroupSet::kBounds);
	s.push(1).push(0).ins("setSpriteGroupInfo", GroupSet::kScale);
	s.push(2).push(1).ins("setSpriteGroupInfo", GroupSet::kScale);
	s.push(-2).push(2).ins("setSpriteGroupInfo", GroupSet::kMembers);
	s.label("frame").ins("o6_breakHere");
	s.push(104).push(84).push(0);
	if (pairRange)
		s.push(0).pushList({0x85});
	s.ins("getSpriteInfo", SpriteGet::kFind).setVar(100);
	s.push(4).ins("getSpriteGroupInfo", GroupGet::kSpriteArray).setVar(101);
	s.push(1).ins("getSpriteInfo", SpriteGet::kDisplayX).setVar(102);
	s.push(1).push(2).ins("getSpriteInfo", SpriteGet::kFlag).setVar(103);
	s.jump("o6_jump", "frame");
	return s.code();
}

// The first byte picks the game: baseball, lost, football, basketball.
FuzzSeeds::Seeds spriteScriptSeeds(const std::string &) {
	return {{"he90", std::string(1, '\0') + scene(HETable::kHE90, false)},
	        {"he98", std::string(1, '\1') + scene(HETable::kHE90, false)},
	        {"he99", std::string(1, '\2') + scene(HETable::kHE90, true)},
	        {"he100", std::string(1, '\3') + scene(HETable::kHE100, true)}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_he_sprite_script, spriteScriptSeeds);
