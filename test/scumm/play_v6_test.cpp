// Built version 6 and 7 games played through the platform's events: a room with an object, a
// verb panel of a text verb and an inventory icon, the game's input and sentence scripts, and
// what the player sees of them after saves, loads, restarts, scrolling and talk.
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/gfx.h"
#include "scumm/scumm_v6.h"
#include "scumm/scumm_v7.h"
#include "scumm/verbs.h"
#include "support/scumm/boxes.h"
#include "support/scumm/charset.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"
#include "support/scumm/script_v6.h"

#include "play_fixture.h"
#include "scumm_fixture.h"

#include <functional>
#include <string>

namespace ScummTest {
namespace play_v6_test {

using namespace ScummTestData;

// The script variables a game of each version uses, and where its verb panel lies.
struct Flavour {
	int version;
	const char *gameid;
	unsigned ego, verbScript, sentenceScript, virtMouseX, virtMouseY;
	int roomHeight;
};
const Flavour kV6 = {6, "tentacle", 1, 32, 33, 20, 21, 144};
const Flavour kV7 = {7, "dig", 111, 55, 56, 3, 4, 200};

const int kObject = 40, kVerbGo = 20, kVerbIcon = 21;
// The text verb and the icon of the object as verbs, in screen pixels.
const int kGoX = 10, kGoY = 160, kIconX = 240, kIconY = 160;
const byte kGoColour = 5;
// Globals the scripts write: the last verb clicked, the object found, the sentence's object,
// the reaction ran, the ego's x when it ran.
const int kClickedVerb = 200, kFoundObject = 203, kSentenceObject = 211, kReacted = 213, kEgoXAtReaction = 214;

// The object's picture: 16 x 16 of colour 7 with a frame of colour 9.
Picture iconPicture() {
	Picture p(16, 16);
	for (int y = 0; y < 16; y++)
		for (int x = 0; x < 16; x++)
			p.at(x, y) = (x == 0 || y == 0 || x == 15 || y == 15) ? 9 : 7;
	return p;
}

class PlayV6 : public ScummFixture {
protected:
	// The boot script's lines after the room is loaded and the ego placed, before its
	// endless wait.
	std::function<void(V6Script &)> bootExtra;
	// Global scripts beyond the boot, input and sentence scripts.
	std::map<int, std::string> extraScripts;
	int roomWidth = 320;
	Picture background;

	// The boot script: verb and sentence scripts named, ego 1 in room 1 at (40, 100), a text
	// verb "Go" and the object as an icon verb, cursor and input on.
	std::string bootScript(const Flavour &f) {
		V6Script s;
		s.ins("o6_cursorCommand", 144).ins("o6_cursorCommand", 146).push(1).ins("o6_cursorCommand", 156)
		    .push(20).setVar(f.verbScript).push(21).setVar(f.sentenceScript).push(1).setVar(f.ego)
		    .push(kVerbGo).ins("o6_verbOps", 196).ins("o6_verbOps", 132).push(kGoColour).ins("o6_verbOps", 126)
		    .push(kGoX).push(kGoY).ins("o6_verbOps", 128).ins("o6_verbOps", 125).text("Go")
		    .ins("o6_verbOps", 129).ins("o6_verbOps", 255)
		    .push(1).ins("o6_loadRoom")
		    .push(1).push(40).push(100).push(1).ins("o6_putActorAtXY")
		    .push(kVerbIcon).ins("o6_verbOps", 196).ins("o6_verbOps", 132).push(kObject).ins("o6_verbOps", 124)
		    .push(kIconX).push(kIconY).ins("o6_verbOps", 128).ins("o6_verbOps", 129).ins("o6_verbOps", 255);
		if (bootExtra)
			bootExtra(s);
		s.label("wait").ins("o6_breakHere").jump("o6_jump", "wait");
		return s.code();
	}

	// Input script: a verb click remembers the verb; a room click finds the object under the
	// mouse and queues the sentence with the remembered verb.
	static std::string inputScript(const Flavour &f) {
		V6Script s;
		s.pushVar(v6Local(0)).push(1).ins("o6_eq").jump("o6_ifNot", "room")
		    .pushVar(v6Local(1)).setVar(kClickedVerb).ins("o6_stopObjectCode")
		    .label("room")
		    .pushVar(v6Local(0)).push(2).ins("o6_eq").jump("o6_ifNot", "end")
		    .pushVar(f.virtMouseX).pushVar(f.virtMouseY).ins("o6_findObject").setVar(kFoundObject)
		    .pushVar(kClickedVerb).pushVar(kFoundObject).push(0).push(0).ins("o6_doSentence")
		    .label("end")
		    .ins("o6_stopObjectCode");
		return s.code();
	}

	// Sentence script: the ego walks to the object and, once it stands, the reaction runs.
	static std::string sentenceScript(const Flavour &f) {
		V6Script s;
		s.pushVar(v6Local(1)).setVar(kSentenceObject)
		    .pushVar(f.ego).pushVar(v6Local(1)).push(0).ins("o6_walkActorToObj")
		    .label("walking")
		    .pushVar(f.ego).ins("o6_getActorMoving").jump("o6_ifNot", "there")
		    .ins("o6_breakHere").jump("o6_jump", "walking")
		    .label("there")
		    .pushVar(f.ego).ins("o6_getObjectX").setVar(kEgoXAtReaction).push(1).setVar(kReacted)
		    .ins("o6_stopObjectCode");
		return s.code();
	}

	Game build(const Flavour &f) {
		background = testPicture(roomWidth, f.roomHeight, 4, 11);
		ObjectSpec o;
		o.number = kObject;
		o.x = 200;
		o.y = 40;
		o.width = 16;
		o.height = 16;
		o.name = "box";
		o.images = {imageBlock(kBigImage, encodePicture(iconPicture(), 1))};
		o.hotspots = {{8, 60}}; // the walk-to point (208, 100)
		std::vector<BoxSpec> boxes = {rectBox(0, 0, 0, 0), rectBox(0, 60, roomWidth - 1, f.roomHeight - 4)};
		for (BoxSpec &b : boxes)
			b.scale = 255;
		const std::string room = roomHeader(f.version, roomWidth, f.roomHeight, 1) +
		                         roomImageV5(imageBlock(kBigImage, encodePicture(background, 1)), 1) +
		                         block("BOXD", boxData(kBoxesV5, boxes)) + objectImage(f.version, o) +
		                         objectCode(f.version, o);
		std::map<int, CharGlyph> glyphs;
		for (int c = 32; c < 128; c++)
			glyphs[c] = solidGlyph(4, 8, 1);
		Game game(f.version);
		game.addRoom(1, 1, room);
		game.addRoom(2, 1, minimalRoom(f.version, 320, f.roomHeight));
		if (f.version == 7) {
			game.addResource(kRoomScriptResource, 1, 1, block("RMSC", ""));
			game.addResource(kRoomScriptResource, 2, 2, block("RMSC", ""));
		}
		game.addResource(kCharsetResource, 1, 1, charBlock(1, 8, 128, glyphs));
		game.addResource(kScriptResource, 1, 1, scriptBlock(bootScript(f)));
		game.addResource(kScriptResource, 20, 1, scriptBlock(inputScript(f)));
		game.addResource(kScriptResource, 21, 1, scriptBlock(sentenceScript(f)));
		for (const auto &s : extraScripts)
			game.addResource(kScriptResource, s.first, 1, scriptBlock(s.second));
		game.objects[kObject] = GlobalObject{15, 1, 1, 0, ""};
		game.sizes.globalObjects = 100;
		return game;
	}

	Scumm::ScummEngine_v6 *start(const Flavour &f, Player *player) {
		Scumm::ScummEngine *e = startBuilt(build(f), f.gameid, 0, player);
		if (!e)
			return nullptr;
		withoutConsole(e);
		return static_cast<Scumm::ScummEngine_v6 *>(e);
	}

	// The pixels of the text verb's first letter and of the icon's frame and middle, as the
	// player sees them.
	static void expectVerbPanel(Player &player, const char *when) {
		SCOPED_TRACE(when);
		EXPECT_EQ(player.shown(kGoX + 1, kGoY + 1), kGoColour) << "the text verb";
		EXPECT_EQ(player.shown(kIconX, kIconY), 9) << "the icon's frame";
		EXPECT_EQ(player.shown(kIconX + 8, kIconY + 8), 7) << "the icon's middle";
	}
};

TEST_F(PlayV6, ALoadedSaveShowsTheVerbPanel) {
	// Saved with Alt+1, then loaded with Ctrl+1 while the pointer rests in the room.
	Player player;
	player.at[5] = [](Player &p) { p.move(100, 60); };
	player.at[10] = [](Player &p) { p.pushKey('1', '1', OSystem::kKeyFlagAlt); };
	player.at[20] = [](Player &p) { p.pushKey('1', '1', OSystem::kKeyFlagCtrl); };
	player.at[9] = [](Player &p) { expectVerbPanel(p, "before the save"); };
	player.done = [&] { return player.frames > 35; };
	Scumm::ScummEngine_v6 *e = start(kV6, &player);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->run(), 0);
	expectVerbPanel(player, "after Ctrl+1");

	// The same save given at start, as the command line's -x gives it.
	Player second;
	second.at[1] = [](Player &p) { p.move(100, 60); };
	second.done = [&] { return second.frames > 8; };
	set("save_slot", "1");
	Scumm::ScummEngine *again = create(kV6.gameid, nullptr, &second);
	ASSERT_NE(again, nullptr);
	ASSERT_EQ(again->init(*_detector), 0);
	withoutConsole(again);
	EXPECT_EQ(again->run(), 0);
	expectVerbPanel(second, "started from the save");
}

} // namespace play_v6_test
} // End of namespace ScummTest
