// HE colours and actors as the scripts set them up: the HE 7.0 room colour map over the
// colours the scripts set or darken and over the actors' colours, the actor clip rectangle
// that the actors set up after it take, and the talk condition a script gives an actor.
#include "scumm/actor.h"
#include "scumm/scumm_he.h"
#include "support/scumm/akos.h"
#include "support/scumm/he70_script.h"
#include "support/scumm/he80_script.h"
#include "support/scumm/he_game.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ScummTest {
namespace he_actor_drawing_test {

using namespace ScummTestData;

// Colour i of room 1 becomes 255 - i.
std::string reversedMap() {
	std::string map;
	for (int i = 0; i < 256; i++)
		map += (char)(255 - i);
	return map;
}

// A width x 2 picture shown for every frame and direction, relX from the actor. Codec 1:
// costume colours 1, 2, 3 ... row by row, which the costume's palette makes 101, 102, 103
// ...; codec 16: colour 7 throughout.
AkosCostume stripCostume(int width, int relX, int codec) {
	AkosCostume c;
	c.codec = codec;
	for (int i = 0; i < 16; i++)
		c.palette.push_back((uint8_t)(100 + i));
	c.aksq = akosPictureCode(0);
	for (int i = 0; i < 24; i++)
		c.animations.push_back(akosAnimation({{0, 2, 0, 0}}));
	std::vector<uint8_t> pixels;
	for (int i = 0; i < 2 * width; i++)
		pixels.push_back(codec == 16 ? 7 : (uint8_t)(1 + i % 15));
	const std::string data =
	    codec == 16 ? encodeAkosCodec16(pixels, width, 2, 8) : encodeAkosCodec1(pixels, width, 2, 4);
	c.pictures.push_back({width, 2, relX, 0, 0, 0, data});
	return c;
}

class HEActorDrawing : public ScummFixture {
protected:
	// The game of that HE version in room 1 (grey colours i = (i, i, i), REMP when map is not
	// empty, costume 1 of the width, relX and codec); script 2 is the test's and has run, and
	// one frame has been played.
	Scumm::ScummEngine *start(const char *gameid, int he, const std::string &map, const std::string &code,
	                          int costumeWidth = 2, int relX = 0, int codec = 1) {
		Game game(6, he);
		std::vector<uint8_t> grey;
		for (int i = 0; i < 256; i++)
			grey.insert(grey.end(), 3, (uint8_t)i);
		std::string room = roomHeader(6, 320, 200) + clutBlock(grey);
		if (!map.empty())
			room += block("REMP", map);
		game.addRoom(1, 1, room);
		const Picture flat(320, 200);
		game.addResource(kRoomImageResource, 1, 1,
		                 roomImageV5(he >= 71 ? bmapBlock(flat, 150) : imageBlock(kBigImage, encodePicture(flat, 1)), 1));
		game.addResource(kScriptResource, 1, 1, scriptBlock(stopCode(6)));
		game.addResource(kScriptResource, 2, 1, scriptBlock(code));
		game.addResource(kCostumeResource, 1, 1, stripCostume(costumeWidth, relX, codec).build());
		game.sizes.globalObjects = 100;
		Scumm::ScummEngine *e = enterBuilt(game, gameid);
		if (!e)
			return nullptr;
		e->runScript(2, false, false, nullptr);
		e->scummLoop(1);
		return e;
	}
	// The platform's colour c.
	std::vector<int> shown(int c) const {
		return {_system->palette[4 * c], _system->palette[4 * c + 1], _system->palette[4 * c + 2]};
	}
	// The pixels of the main screen that are not 0, with their x.
	static std::vector<std::pair<int, int>> drawn(Scumm::ScummEngine *e) {
		const Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
		std::vector<std::pair<int, int>> out;
		for (int y = 0; y < vs.h; y++)
			for (int x = 0; x < vs.w; x++)
				if (*vs.getPixels(x, y))
					out.push_back({x, *vs.getPixels(x, y)});
		return out;
	}
	static unsigned he70(const char *name) { return he70Opcode(name); }
	static std::string rectText(const Common::Rect &r) {
		return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
		       std::to_string(r.bottom);
	}
};

TEST_F(HEActorDrawing, ScriptColoursGoWhereTheRoomsMapSends) {
	struct Case {
		const char *what;
		bool remap;
		int target; // the colour that changes
	};
	const Case cases[] = {{"REMP", true, 245}, {"no REMP", false, 10}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		_game.reset(new TestSupport::TempDir());
		// Colour 10 becomes (40, 50, 60).
		V6Script s;
		s.push(40).push(50).push(60).push(10).byte(he70("o60_roomOps")).byte(175).ins("o6_stopObjectCode");
		Scumm::ScummEngine *e = start("activity", 70, c.remap ? reversedMap() : "", s.code());
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(shown(c.target), (std::vector<int>{40, 50, 60}));
		EXPECT_EQ(shown(c.remap ? 10 : 245), (std::vector<int>(3, c.remap ? 10 : 245)));
	}
}

TEST_F(HEActorDrawing, DarkeningScalesTheMappedColours) {
	// Colours 3 and 4 at half brightness: through the map, 252 and 251 darken.
	V6Script s;
	s.push(128).push(128).push(128).push(3).push(4).byte(he70("o60_roomOps")).byte(182).ins("o6_stopObjectCode");
	Scumm::ScummEngine *e = start("activity", 70, reversedMap(), s.code());
	ASSERT_NE(e, nullptr);
	for (int c : {251, 252}) {
		SCOPED_TRACE(c);
		EXPECT_EQ(shown(c)[0], c * 128 / 255);
	}
	EXPECT_EQ(shown(3)[0], 3) << "the colour the script named keeps its value";
}

TEST_F(HEActorDrawing, ActorsDrawInTheMappedColours) {
	struct Case {
		const char *what;
		bool remap;
	};
	const Case cases[] = {{"REMP", true}, {"no REMP", false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		_game.reset(new TestSupport::TempDir());
		// Actor 1 wears costume 1 and stands at (100, 80) in room 1.
		V6Script s;
		s.push(1).byte(he70("o60_actorOps")).byte(197);
		s.push(1).byte(he70("o60_actorOps")).byte(76);
		s.push(1).push(100).push(80).push(1).ins("o6_putActorAtXY");
		s.ins("o6_stopObjectCode");
		Scumm::ScummEngine *e = start("activity", 70, c.remap ? reversedMap() : "", s.code());
		ASSERT_NE(e, nullptr);
		e->scummLoop(1);
		ASSERT_TRUE(e->_actors[1]._visible);
		std::vector<int> colours;
		for (const auto &p : drawn(e))
			colours.push_back(p.second);
		std::sort(colours.begin(), colours.end());
		std::vector<int> want;
		for (int i = 101; i <= 104; i++)
			want.push_back(c.remap ? 255 - i : i);
		std::sort(want.begin(), want.end());
		EXPECT_EQ(colours, want);
	}
}

TEST_F(HEActorDrawing, TheActorClipIsTakenByTheActorsSetUpAfterIt) {
	// Freddi Fish (HE 7.1): the clip ends at x 100; actor 2, set up afterwards, stands with
	// its 12 pixels wide picture (codec 16, which clips its pixels) across that line,
	// whichever way it faces. Actor 1 is the current actor when the clip is given, and is
	// not set up again.
	V6Script s;
	s.push(1).byte(he70("o60_actorOps")).byte(197);
	s.push(0).push(0).push(100).push(200).byte(he70("o60_actorOps")).byte(30);
	s.push(2).byte(he70("o60_actorOps")).byte(197);
	s.byte(he70("o60_actorOps")).byte(83);
	s.push(1).byte(he70("o60_actorOps")).byte(76);
	s.push(2).push(100).push(80).push(1).ins("o6_putActorAtXY");
	s.ins("o6_stopObjectCode");
	Scumm::ScummEngine *e = start("freddi", 71, "", s.code(), 12, -6, 16);
	ASSERT_NE(e, nullptr);
	e->scummLoop(1);
	ASSERT_TRUE(e->_actors[2]._visible);
	const std::vector<std::pair<int, int>> pixels = drawn(e);
	ASSERT_FALSE(pixels.empty());
	for (const auto &p : pixels)
		EXPECT_LT(p.first, 100) << "colour " << p.second;
	EXPECT_EQ(rectText(e->_actors[2]._clipOverride), "0 0 100 200");
	EXPECT_EQ(rectText(e->_actors[1]._clipOverride), "0 0 640 480") << "the actor of the moment keeps its own";
}

TEST_F(HEActorDrawing, ATalkConditionAScriptGivesOutlastsTheNextDrawing) {
	// Pajama Sam (HE 8.0): actor 1 stands in the room, not talking, with talk condition 5;
	// a drawing that picks the condition itself would give it condition 1.
	HE80Script s;
	s.push(1).ins("o72_actorOps", 197);
	s.push(1).ins("o72_actorOps", 76);
	s.push(1).push(100).push(80).push(1).ins("o6_putActorAtXY");
	s.push(5).ins("o72_actorOps", 24);
	s.ins("o6_stopObjectCode");
	Scumm::ScummEngine *e = start("pajama", 80, "", s.code());
	ASSERT_NE(e, nullptr);
	const Scumm::Actor &a = e->_actors[1];
	ASSERT_TRUE(a._visible);
	EXPECT_TRUE(a.isTalkConditionSet(5));
	EXPECT_FALSE(a.isTalkConditionSet(1));
	// Only the next drawing: the one after picks again.
	e->_actors[1]._needRedraw = true;
	e->scummLoop(1);
	EXPECT_TRUE(a.isTalkConditionSet(1));
}

} // End of namespace he_actor_drawing_test
} // End of namespace ScummTest
