// Palette cycling and the hit-zone maps: loading both from scene resources, cycling by
// events, hit tests, debug outlines and bad resources.
#include "saga/objectmap.h"
#include "saga/palanim.h"

#include "saga/events.h"
#include "saga/gfx.h"
#include "saga/render.h"
#include "saga/scene.h"

#include "saga_fixture.h"

#include <gtest/gtest.h>

using namespace SagaTest;
using SagaData::Bytes;

namespace {

class SagaSceneDataTest : public EngineTest {
protected:
	// The palette given to the system has four bytes for each colour: [0] is red and [2] is blue.
	const byte *sent(int i) { return &harness->system.palette[i * 4]; }
};

// One cycling group: indexes, then colours.
std::string palanimResource(const std::vector<int> &indexes, const std::vector<int> &reds, bool bigEndian) {
	Bytes b(bigEndian);
	// The counts are one group, then its colours, then its indexes. The data follows in the other
	// order, with the indexes before the colours.
	b.u16(1).u16((int)reds.size()).u16((int)indexes.size());
	for (int i : indexes)
		b.u8(i);
	// Green and blue are red + 1 and red + 2, so a check of the third byte also shows that a
	// colour's parts stay together.
	for (int r : reds)
		b.u8(r).u8(r + 1).u8(r + 2);
	return b.str();
}

TEST_F(SagaSceneDataTest, PaletteCyclesEveryHundredMilliseconds) {
	for (int row : { (int)kRowIteDosCD, (int)kRowIteWyrmMac }) {
		start(row);
		// The Mac row reads its resources as big endian, so the counts have to be written that way
		// for it.
		const std::string res = palanimResource({ 10, 11, 12 }, { 100, 120, 140, 160 }, row != kRowIteDosCD);
		Saga::PalAnim *palanim = vm()->_palanim;
		ASSERT_EQ(0, palanim->loadPalAnim((const byte *)res.data(), res.size()));
		ASSERT_EQ(0, palanim->startCycle());
		struct Step {
			int elapsed;
			int c10, c11, c12;
		} steps[] = { { 100, 100, 120, 140 }, { 100, 120, 140, 160 }, { 100, 140, 160, 100 }, { 100, 160, 100, 120 },
			          { 100, 100, 120, 140 } };
		for (const Step &s : steps) {
			vm()->_events->step(s.elapsed);
			EXPECT_EQ(s.c10, sent(10)[0]) << row;
			EXPECT_EQ(s.c11, sent(11)[0]);
			EXPECT_EQ(s.c12, sent(12)[0]);
			EXPECT_EQ(s.c12 + 2, sent(12)[2]);
		}
		// Five steps over four colours leave the cycle at 5 % 4 = 1.
		EXPECT_EQ(1, palanim->entry(0).cycle);
		// Late by 30 ms: the next step comes 70 ms after this one.
		vm()->_events->step(130);
		// A running cycle is one event that queues its own successor, so the queue holds exactly
		// one. Its time is 100 - 30 = 70, which keeps a late frame from shifting the later steps.
		ASSERT_EQ(1, vm()->_events->size());
		EXPECT_EQ(70, vm()->_events->list().front()->time);
		// Freeing reports 0 when there was something to free and -1 when not. It leaves the queued
		// event in place, which is why the step below still has to run.
		EXPECT_EQ(0, palanim->freePalAnim());
		EXPECT_EQ(-1, palanim->freePalAnim());
		// Nothing loaded: the step queues nothing, which ends the cycle.
		vm()->_events->step(70);
		EXPECT_EQ(0, vm()->_events->size());
	}
}

TEST_F(SagaSceneDataTest, PaletteCyclingOfIhnmIsIgnored) {
	start(kRowIhnm);
	const std::string res = palanimResource({ 10 }, { 1, 2 }, false);
	// The load reports success but keeps nothing, so a scene with this resource goes on, and
	// startCycle() then answers -1. An empty resource is an error here too.
	EXPECT_EQ(0, vm()->_palanim->loadPalAnim((const byte *)res.data(), res.size()));
	EXPECT_FALSE(vm()->_palanim->isLoaded());
	EXPECT_EQ(-1, vm()->_palanim->startCycle());
	EXPECT_EQ(-1, vm()->_palanim->loadPalAnim(nullptr, 0));
}

TEST_F(SagaSceneDataTest, TruncatedPaletteCyclingIsRefused) {
	start(kRowIteDosCD);
	// The resource has 15 bytes: 6 of counts, 3 indexes and 2 colours of 3. The cuts end inside
	// the group count, inside the group's counts, after the first index and one byte before the
	// end.
	const std::string good = palanimResource({ 10, 11, 12 }, { 100, 120 }, false);
	for (size_t cut : { (size_t)1, (size_t)4, (size_t)7, good.size() - 1 }) {
		// Bad cycling data gives a message and -1 and does not end the program, so the text is
		// read from stderr. Each capture must be fetched before the next one starts.
		testing::internal::CaptureStderr();
		EXPECT_EQ(-1, vm()->_palanim->loadPalAnim((const byte *)good.data(), cut)) << cut;
		EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("PalAnim::loadPalAnim()"));
		EXPECT_FALSE(vm()->_palanim->isLoaded());
	}
	// A huge entry count in a short resource.
	const std::string many = Bytes().u16(40000).u16(1).str();
	EXPECT_EQ(-1, vm()->_palanim->loadPalAnim((const byte *)many.data(), many.size()));
}

// Each area is a flat list of x, y pairs: one point is a special point, two are the corners of a
// box, more are a polygon.
std::string zone(int flags, int verb, int name, int script, const std::vector<std::vector<int>> &areas, bool be) {
	return SagaData::makeHitZone(flags, verb, name, script, areas, be);
}

// A zone's place in the list is its number in the map. The zones must already be in the same byte
// order as the map.
std::string map(const std::vector<std::string> &zones, bool be) {
	return SagaData::makeObjectMap(zones, be);
}

TEST_F(SagaSceneDataTest, HitZones) {
	for (int row : { (int)kRowIteDosCD, (int)kRowIteWyrmMac }) {
		start(row);
		const bool be = row != kRowIteDosCD;
		// The zones are a box, a disabled box over everything, a special point with a triangle,
		// and a box whose corners are given in reverse.
		const std::string res = map({ zone(1, 4, 7, 9, { { 10, 10, 20, 20 } }, be),
		                              zone(0, 0, 1, 2, { { 0, 0, 100, 100 } }, be),
		                              zone(1, 0, 2, 3, { { 5, 5 }, { 15, 15, 60, 15, 40, 50 } }, be),
		                              zone(1, 0, 3, 4, { { 90, 90, 70, 70 } }, be) },
		                            be);
		Saga::ObjectMap objectMap(vm());
		objectMap.load((const byte *)res.data(), res.size());
		ASSERT_EQ(4, objectMap.getHitZoneListCount());
		struct Case {
			// Both corners of a box belong to it, so (20, 20) hits zone 0, although the triangle
			// of zone 2 covers it as well. One pixel to the right, (21, 20) falls to the triangle.
			// The lone point (5, 5) is no area to hit, and the reversed box contains nothing, so
			// (80, 80) misses.
			int x, y, zone;
		} cases[] = { { 10, 10, 0 }, { 20, 20, 0 }, { 15, 12, 0 }, { 21, 20, 2 }, { 40, 30, 2 }, { 5, 5, -1 }, { 80, 80, -1 }, { 35, 12, -1 } };
		for (const Case &c : cases)
			EXPECT_EQ(c.zone, objectMap.zoneAt(Common::Point(c.x, c.y))) << row << " " << c.x << "," << c.y;
		Saga::HitZone *z0 = objectMap.getHitZone(0);
		EXPECT_EQ(4, z0->getRightButtonVerb());
		EXPECT_EQ(7, z0->getNameIndex());
		EXPECT_EQ(9, z0->getScriptNumber());
		Common::Point p(0, 0);
		// Zone 0 has no area of a single point, so there is nothing to report; zone 2 gives its
		// point (5, 5).
		EXPECT_FALSE(z0->getSpecialPoint(p));
		EXPECT_TRUE(objectMap.getHitZone(2)->getSpecialPoint(p));
		EXPECT_EQ(5, p.x);
		// Enabling the disabled zone (it lies over everything else, later in the list).
		objectMap.getHitZone(1)->setFlag(Saga::kHitZoneEnabled);
		EXPECT_EQ(1, objectMap.zoneAt(Common::Point(80, 80)));
		// The first enabled zone in the list wins, so zone 0 still hides the larger zone 1 here.
		EXPECT_EQ(0, objectMap.zoneAt(Common::Point(15, 15)));
		// The map has zones 0 to 3, so 4 is the first wrong index.
		EXPECT_EXIT(objectMap.getHitZone(4), ::testing::ExitedWithCode(1), "ObjectMap::getHitZone wrong index 0x4");
		objectMap.clear();
		EXPECT_EQ(-1, objectMap.zoneAt(Common::Point(15, 15)));
	}
}

TEST_F(SagaSceneDataTest, EmptyAndBadMaps) {
	start(kRowIteDosCD);
	Saga::ObjectMap objectMap(vm());
	// An empty resource is allowed and gives a map without zones, unlike one that is too short for
	// its counts.
	objectMap.load(nullptr, 0);
	EXPECT_EQ(0, objectMap.getHitZoneListCount());
	const std::string none = Bytes().u16(0).u16(0).str();
	objectMap.load((const byte *)none.data(), none.size());
	EXPECT_EQ(-1, objectMap.zoneAt(Common::Point(1, 1)));
	const std::string good = map({ zone(1, 0, 0, 0, { { 1, 1, 5, 5 } }, false) }, false);
	// The resource starts with the zone count, low byte first, so putting 9 in its first byte
	// makes a map with one zone claim nine. Cutting two bytes off the end removes half of the last
	// point.
	struct Case {
		const char *what;
		std::string res;
		const char *message;
	} cases[] = {
		{ "short", Bytes().u16(1).str(), "ObjectMap::load wrong resourceLength" },
		{ "negative count", Bytes().u16(-3).u16(0).str(), "ObjectMap::load _hitZoneListCount < 0" },
		{ "zone cut", good.substr(0, 6), "ObjectMap::load wrong resourceLength" },
		{ "points cut", good.substr(0, good.size() - 2), "ObjectMap::load wrong resourceLength" },
		{ "more zones than the resource", map({ zone(1, 0, 0, 0, {}, false) }, false).replace(0, 1, "\x09"),
		  "ObjectMap::load wrong resourceLength" },
		{ "no points", map({ zone(1, 0, 0, 0, { {} }, false) }, false), "has no points" },
	};
	for (const Case &c : cases) {
		// Each load runs in a child process with a map of its own, as a bad map ends the program.
		// The message is matched against the child's stderr.
		EXPECT_EXIT(
		    {
			    Saga::ObjectMap m(vm());
			    m.load((const byte *)c.res.data(), c.res.size());
		    },
		    ::testing::ExitedWithCode(1), c.message)
		    << c.what;
	}
}

TEST_F(SagaSceneDataTest, MapsLoadWithTheSceneAndOutlineInTheFrame) {
	SagaData::GameBuilder g = basicGame(kRowIteDosCD);
	SagaData::SceneSpec s;
	s.resources.push_back({ kTypeBackground, scenePicture(g, 320, 137, 3) });
	s.resources.push_back({ 5, SagaData::makeStrings({ "gate", "well" }, false) });
	// Resource 6 becomes the scene's object map and resource 7 its action map. The zone's name
	// index, 1, picks "well" from the strings in resource 5.
	s.resources.push_back({ 6, map({ zone(1, 0, 1, 0, { { 50, 50, 60, 60 } }, false) }, false) });
	s.resources.push_back({ 7, map({ zone(1, 0, 0, 0, { { 100, 20, 140, 20, 120, 60 } }, false),
	                                 zone(1, 0, 0, 0, { { 200, 20, 210, 30 } }, false) },
	                               false) });
	g.addScene(2, s);
	start(g);
	vm()->_scene->changeScene(2, 0, Saga::kSceneCut);
	EXPECT_EQ(1, vm()->_scene->_objectMap->getHitZoneListCount());
	EXPECT_EQ(2, vm()->_scene->_actionMap->getHitZoneListCount());
	// The low part of the object id is the zone's index: 0x6000 is zone 0, and 0x6001 asks for a
	// second zone that this map does not have.
	EXPECT_STREQ("well", vm()->getObjectName(0x6000));
	EXPECT_EXIT(vm()->getObjectName(0x6001), ::testing::ExitedWithCode(1), "ObjectMap::getHitZone wrong index 0x1");

	// F4 outlines the zones; the one under the pointer in the hot colour, named.
	harness->system.pushKey(285, 0);
	// The pointer goes inside the object map's box, (50, 50) to (60, 60), which makes that zone
	// the hot one.
	harness->system.pushMouse(OSystem::kEventMouseMove, 55, 55);
	harness->steps(2);
	const std::vector<byte> &screen = harness->system.screen;
	EXPECT_EQ(15, screen[50 * 320 + 55]); // hot zone's top edge
	EXPECT_EQ(15, screen[60 * 320 + 55]); // its bottom edge
	// (120, 20) is halfway along the triangle's top side, which runs from x 100 to 140.
	EXPECT_EQ(101, screen[20 * 320 + 120]); // the triangle of the action map
	EXPECT_EQ(101, screen[20 * 320 + 205]);
	EXPECT_EQ(101, screen[30 * 320 + 205]);
	// Any pixel of the text colour in the top left corner will do, so the test does not depend on
	// the shapes of the letters.
	bool named = false;
	for (int y = 0; y < 12; y++)
		for (int x = 0; x < 60; x++)
			named |= screen[y * 320 + x] == 1;
	EXPECT_TRUE(named) << "hitZone 0 written at the top left";

	vm()->_scene->endScene();
	// Ending the scene has to empty both maps, or zones of the old scene could still be hit in the
	// next.
	EXPECT_EQ(0, vm()->_scene->_objectMap->getHitZoneListCount());
	EXPECT_EQ(0, vm()->_scene->_actionMap->getHitZoneListCount());
}

// The pause line and the debug texts (frame rate, test sentence, zone name) are drawn in colour 1
// outlined in colour 15 in both games; I Have No Mouth has no known colours 1 and 3 to look up.
TEST_F(SagaSceneDataTest, PauseAndDebugTextsAreColourOneOutlinedInFifteen) {
	for (int row : { (int)kRowIteDosCD, (int)kRowIhnm }) {
		SagaData::GameBuilder g = basicGame(row);
		const bool ihnm = g.row().ihnm;
		// The picture size also gives the row length used to index the screen below, so it has to
		// fit the game.
		const int w = ihnm ? 640 : 320, h = ihnm ? 304 : 137;
		SagaData::SceneSpec s;
		s.resources.push_back({ kTypeBackground, SagaData::makeImage(w, h, std::vector<uint8_t>((size_t)w * h, 40),
		                                                            SagaData::rampPalette(3), false, false) });
		s.resources.push_back({ 5, SagaData::makeStrings({ "gate", "well" }, false) });
		// The zone surrounds the point (150, 40), where the pointer stays for all four keys, so F4
		// finds a zone to name.
		s.resources.push_back({ 6, map({ zone(1, 0, 1, 0, { { 140, 30, 160, 50 } }, false) }, false) });
		g.addScene(2, s);
		start(g);
		vm()->_scene->changeScene(2, 0, Saga::kSceneCut);
		harness->steps(2);
		struct Case {
			int key;
			int left, top, right, bottom; // where the text lies
		} cases[] = {
			{ 'z', 0, 88, w, 110 },        // "PAWS GAME", centred on line 90
			{ 282, w - 40, 0, w, 16 },     // F1: the frame rate at the top right
			{ 284, 150, 40, 250, 90 },     // F3: the test sentence at the pointer
			{ 285, 0, 0, 80, 14 },         // F4: "hitZone 0" for the zone under the pointer
		};
		harness->system.pushMouse(OSystem::kEventMouseMove, 150, 40);
		for (const Case &c : cases) {
			// A letter key carries its character as well; the function keys, from 282 up, have
			// none and send 0.
			harness->system.pushKey(c.key, c.key < 256 ? (uint16)c.key : 0);
			harness->steps(2);
			const std::vector<byte> &screen = harness->system.screen;
			int ones = 0, fifteens = 0, others = 0;
			for (int y = c.top; y < c.bottom; y++)
				for (int x = c.left; x < c.right; x++) {
					const byte p = screen[y * w + x];
					ones += p == 1;
					fifteens += p == 15;
					// The background is plain colour 40, so any other colour in the box would come
					// from a text drawn in the wrong colours.
					others += p != 1 && p != 15 && p != 40;
				}
			EXPECT_GT(ones, 0) << row << " key " << c.key;
			EXPECT_GT(fifteens, 0) << row << " key " << c.key;
			if (c.key != 285) { // the zone's own outline lies in this box as well
				EXPECT_EQ(0, others) << row << " key " << c.key;
			}
			// The same key again takes the text away or ends the pause, so the next case finds its
			// box without the last one's text.
			harness->system.pushKey(c.key, c.key < 256 ? (uint16)c.key : 0);
			harness->steps(1);
		}
	}
}

} // End of anonymous namespace
