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
#include "support/scumm/digital.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"
#include "support/scumm/script_v6.h"

#include "play_fixture.h"
#include "scumm_fixture.h"

#include <algorithm>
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
const Flavour kV7ft = {7, "ft", 111, 55, 56, 3, 4, 200};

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
	// Global scripts that replace the boot's helpers (20 input, 21 sentence) or add to them.
	std::map<int, std::string> scripts;
	int roomWidth = 320;
	int firstRoomHeight = 0; // 0: the flavour's
	int objectX = 200, egoX = 40;
	int objectNumber = kObject;
	int glyphWidth = 4;
	Picture background, secondBackground;
	// Room 1 as it shows with the object drawn.
	Picture roomShown;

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
		    .push(1).push(egoX).push(100).push(1).ins("o6_putActorAtXY")
		    .push(kVerbIcon).ins("o6_verbOps", 196).ins("o6_verbOps", 132).push(objectNumber).ins("o6_verbOps", 124)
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
		const int height = firstRoomHeight ? firstRoomHeight : f.roomHeight;
		background = testPicture(roomWidth, height, 4, 11);
		roomShown = background;
		const Picture icon = iconPicture();
		for (int y = 0; y < 16; y++)
			for (int x = 0; x < 16; x++)
				roomShown.at(objectX + x, 40 + y) = icon.at(x, y);
		ObjectSpec o;
		o.number = objectNumber;
		o.x = objectX;
		o.y = 40;
		o.width = 16;
		o.height = 16;
		o.name = "box";
		o.images = {imageBlock(kBigImage, encodePicture(iconPicture(), 1))};
		o.hotspots = {{8, 60}}; // the walk-to point (objectX + 8, 100)
		std::vector<BoxSpec> boxes = {rectBox(0, 0, 0, 0), rectBox(0, 60, roomWidth - 1, height - 4)};
		for (BoxSpec &b : boxes)
			b.scale = 255;
		const std::string room = roomHeader(f.version, roomWidth, height, 1) +
		                         roomImageV5(imageBlock(kBigImage, encodePicture(background, 1)), 1) +
		                         block("BOXD", boxData(kBoxesV5, boxes)) + objectImage(f.version, o) +
		                         objectCode(f.version, o);
		// Solid letters, an empty space.
		std::map<int, CharGlyph> glyphs;
		for (int c = 32; c < 128; c++)
			glyphs[c] = solidGlyph(glyphWidth, 8, c == ' ' ? 0 : 1);
		Game game(f.version);
		game.addRoom(1, 1, room);
		secondBackground = testPicture(320, f.roomHeight, 4, 12);
		game.addRoom(2, 1, roomHeader(f.version, 320, f.roomHeight) +
		                       roomImageV5(imageBlock(kBigImage, encodePicture(secondBackground, 1)), 1));
		if (f.version == 7) {
			game.addResource(kRoomScriptResource, 1, 1, block("RMSC", ""));
			game.addResource(kRoomScriptResource, 2, 2, block("RMSC", ""));
		}
		game.addResource(kCharsetResource, 1, 1, charBlock(1, 8, 128, glyphs));
		std::map<int, std::string> all = scripts;
		all.insert({1, bootScript(f)});
		all.insert({20, inputScript(f)});
		all.insert({21, sentenceScript(f)});
		for (const auto &s : all)
			game.addResource(kScriptResource, s.first, 1, scriptBlock(s.second));
		game.objects[objectNumber] = GlobalObject{15, 1, 1, 0, ""};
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

	// The boot's camera goes to the room's right end at once.
	void cameraAtRightEnd(V6Script &s, int version) {
		s.push(roomWidth - 160);
		if (version == 7)
			s.push(100);
		s.ins("o6_setCameraAt");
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

// Lines of the main band, from its top on the screen, that do not show the room's picture
// with the window scrolled by scroll pixels; rows from firstRow on and columns left..right-1
// when given.
int wrongLines(Player &player, const Picture &room, int bandTop, int rows, int scroll = 0, int firstRow = 0,
               int left = 0, int right = 320) {
	int wrong = 0;
	for (int y = firstRow; y < firstRow + rows; y++) {
		for (int x = left; x < right; x++) {
			if (player.shown(x, bandTop + y) != room.at(x + scroll, y)) {
				wrong++;
				break;
			}
		}
	}
	return wrong;
}

TEST_F(PlayV6, ARestartDrawsTheFirstRoomWhole) {
	// A click on the verb goes to room 2; then the game restarts, from its own script at the
	// next click or by F8 and "y" in the question.
	struct Case {
		const char *how;
		bool byKey;
	};
	for (const Case &c : {Case{"the restart opcode", false}, Case{"F8 and yes", true}}) {
		SCOPED_TRACE(c.how);
		V6Script input;
		input.pushVar(300).jump("o6_if", "again")
		    .push(1).setVar(300).push(2).ins("o6_loadRoom").ins("o6_stopObjectCode")
		    .label("again")
		    .ins("o6_systemOps", 158).ins("o6_stopObjectCode");
		scripts[20] = input.code();
		bootExtra = [](V6Script &s) { s.push(322).setVar(42); }; // the restart key is F8
		// The title is lower than the band: its last lines show nothing of a room.
		firstRoomHeight = 120;
		Player player;
		player.at[5] = [](Player &p) { p.move(kGoX + 2, kGoY + 2); };
		player.at[6] = [](Player &p) { p.click(kGoX + 2, kGoY + 2); };
		int inSecondRoom = -1;
		player.at[19] = [&](Player &p) { inSecondRoom = wrongLines(p, secondBackground, 16, 128); };
		if (c.byKey) {
			// The question runs on the program's own platform, as every dialog does.
			player.at[20] = [&](Player &p) {
				p.pushKey(289, 322);
				_system->events.clear();
				_system->pushKey('y', 'y');
			};
		} else {
			player.at[20] = [](Player &p) { p.click(kGoX + 2, kGoY + 2); };
		}
		player.done = [&] { return player.frames > 40; };
		Scumm::ScummEngine_v6 *e = start(kV6, &player);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->run(), 0);
		EXPECT_EQ(inSecondRoom, 0) << "room 2 shown before the restart";
		EXPECT_EQ(e->_currentRoom, 1);
		EXPECT_EQ(e->_globalVars[300], 0) << "the game's variables start again";
		EXPECT_EQ(wrongLines(player, roomShown, 16, 120), 0) << "room 1 after the restart";
		EXPECT_EQ(player.count(-1, 0, 136, 320, 144), 0) << "the band below the title";
	}
}

// With the room scrolled to its right end, text right of the middle of the screen is drawn
// whole: a verb and a talk line, and in version 6 a one-shot line.
TEST_F(PlayV6, TextIsDrawnWholeInAScrolledRoom) {
	set("subtitles", "true");
	struct Case {
		Flavour flavour;
		int width;
	};
	for (const Case &c : {Case{kV6, 640}, Case{kV7, 488}}) {
		SCOPED_TRACE(c.flavour.gameid);
		roomWidth = c.width;
		const int version = c.flavour.version;
		bootExtra = [&](V6Script &s) {
			cameraAtRightEnd(s, version);
			// A verb at x 250 in colour 5, in the verb band (the room's bottom in version 7).
			s.push(30).ins("o6_verbOps", 196).ins("o6_verbOps", 132).push(5).ins("o6_verbOps", 126)
			    .push(250).push(kGoY).ins("o6_verbOps", 128).ins("o6_verbOps", 125).text("HHHH")
			    .ins("o6_verbOps", 129).ins("o6_verbOps", 255);
			// A talk line at (200, 40) in colour 4, a one-shot line at (220, 60) in colour 6.
			s.push(200).push(40).ins("o6_printLine", 65).push(4).ins("o6_printLine", 66)
			    .ins("o6_printLine", 75).text("HHHH");
			// The one-shot line goes into the picture: once the camera stands.
			if (version == 6) {
				s.ins("o6_breakHere").ins("o6_breakHere").ins("o6_printText", 0xFE).push(220).push(60).ins("o6_printText", 65).push(6)
				    .ins("o6_printText", 66).ins("o6_printText", 75).text("HHHH");
			}
		};
		Player player;
		player.at[2] = [](Player &p) { p.move(100, 100); };
		player.done = [&] { return player.frames > 10; };
		Scumm::ScummEngine_v6 *e = start(c.flavour, &player);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->run(), 0);
		EXPECT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].scrollX, c.width - 320) << "scrolled to the right end";
		// Each text is four 4-pixel letters: its last column shows.
		for (int x : {251, 265})
			EXPECT_EQ(player.shown(x, kGoY + 1), 5) << "the verb at x " << x;
		for (int x : {201, 215})
			EXPECT_EQ(player.shown(x, 41), 4) << "the talk line at x " << x;
		for (int x : {221, 235}) {
			if (version == 6) {
				EXPECT_EQ(player.shown(x, 61), 6) << "the one-shot line at x " << x;
			}
		}
	}
}

// A verb and then the object clicked: the ego walks to the object's walk-to point, and the
// reaction runs when it stands there. Numbers of actors that are not in the room name the
// room's objects too: version 7 has 30 actors, and a game may number its objects from 17.
TEST_F(PlayV6, ClickingAnObjectWalksTheEgoToItFirst) {
	struct Case {
		Flavour flavour;
		int object;
	};
	for (const Case &c : {Case{kV6, 40}, Case{kV7, 40}, Case{kV6, 20}, Case{kV7, 20}}) {
		SCOPED_TRACE(std::string(c.flavour.gameid) + ", object " + std::to_string(c.object));
		objectNumber = c.object;
		Player player;
		const int top = c.flavour.version == 6 ? 16 : 0;
		player.at[3] = [](Player &p) { p.move(kGoX + 2, kGoY + 2); };
		player.at[4] = [](Player &p) { p.click(kGoX + 2, kGoY + 2); };
		player.at[6] = [&](Player &p) { p.move(205, top + 45); };
		player.at[7] = [&](Player &p) { p.click(205, top + 45); };
		Scumm::ScummEngine_v6 *e = nullptr;
		player.done = [&] { return e->_globalVars[kReacted] != 0; };
		e = start(c.flavour, &player);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->run(), 0);
		EXPECT_LT(player.frames, player.frameLimit) << "the reaction never ran";
		EXPECT_EQ(e->_globalVars[kClickedVerb], kVerbGo);
		EXPECT_EQ(e->_globalVars[kFoundObject], c.object);
		EXPECT_EQ(e->_globalVars[kSentenceObject], c.object);
		EXPECT_EQ(e->_globalVars[kEgoXAtReaction], 208) << "the ego stood at the walk-to point";
		EXPECT_EQ(e->_actors[1]._pos, Common::Point(208, 100));
	}
}

TEST_F(PlayV6, ClickingAnObjectInAScrolledRoomWalksTheEgoToIt) {
	set("subtitles", "true");
	for (const Flavour &f : {kV6, kV7}) {
		SCOPED_TRACE(f.gameid);
		roomWidth = 488;
		objectX = 400;
		egoX = 250;
		bootExtra = [&](V6Script &s) { cameraAtRightEnd(s, f.version); };
		Player player;
		const int top = f.version == 6 ? 16 : 0;
		player.at[3] = [](Player &p) { p.move(kGoX + 2, kGoY + 2); };
		player.at[4] = [](Player &p) { p.click(kGoX + 2, kGoY + 2); };
		player.at[6] = [&](Player &p) { p.move(400 - 168 + 5, top + 45); };
		player.at[7] = [&](Player &p) { p.click(400 - 168 + 5, top + 45); };
		Scumm::ScummEngine_v6 *e = nullptr;
		player.done = [&] { return e->_globalVars[kReacted] != 0; };
		e = start(f, &player);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->run(), 0);
		EXPECT_LT(player.frames, player.frameLimit) << "the reaction never ran";
		EXPECT_EQ(e->_globalVars[kFoundObject], objectNumber);
		EXPECT_EQ(e->_globalVars[kEgoXAtReaction], 408) << "the ego stood at the walk-to point";
	}
}

// With the room scrolled to its right end, the inventory icon shows in its slot and answers
// a click there.
TEST_F(PlayV6, AnIconShowsInItsSlotInAScrolledRoom) {
	for (const Flavour &f : {kV6, kV7}) {
		SCOPED_TRACE(f.gameid);
		roomWidth = 488;
		bootExtra = [&](V6Script &s) { cameraAtRightEnd(s, f.version); };
		Player player;
		player.at[3] = [](Player &p) { p.move(kIconX + 8, kIconY + 8); };
		player.at[4] = [](Player &p) { p.click(kIconX + 8, kIconY + 8); };
		player.at[5] = [](Player &p) { p.move(100, 60); };
		player.done = [&] { return player.frames > 10; };
		Scumm::ScummEngine_v6 *e = start(f, &player);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->run(), 0);
		EXPECT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].scrollX, 488 - 320);
		EXPECT_EQ(e->_globalVars[kClickedVerb], kVerbIcon) << "the icon answers in its slot";
		expectVerbPanel(player, "scrolled");
		// Version 7 draws the verbs over the room: right of the text verb, where the scroll
		// would have moved the icon, the room's picture shows.
		if (f.version == 7) {
			EXPECT_EQ(wrongLines(player, roomShown, 0, 16, 488 - 320, kIconY, 30, 100), 0) << "the room beside the verbs";
		}
	}
}

// Talk text in the default speech-only mode: a line without a voice shows its text, a line
// with one does not until subtitles are on. The Dig's lines find their voice by their tag
// in the voice bundle; other games name it by a sound code in the text.
TEST_F(PlayV6, ALineWithoutAVoiceShowsItsTextInSpeechOnlyMode) {
	// The four-entry sound code of a voiced line, every byte non-zero.
	const std::string soundCode = "\xFF\x0A\x01\x01\xFF\x0A\x01\x01\xFF\x0A\x01\x01\xFF\x0A\x01\x01";
	struct Case {
		const char *what;
		Flavour flavour;
		std::string before; // what the line holds before its text
		bool subtitles, shown;
	};
	const Case cases[] = {
		{"version 6, no voice", kV6, "", false, true},
		{"version 7, no voice", kV7, "", false, true},
		{"version 7, a tag the bundle lacks", kV7, "/NOLINE/", false, true},
		{"version 7, a voiced tag", kV7, "/LINE.WAV/", false, false},
		{"version 7, a voiced tag, subtitles on", kV7, "/LINE.WAV/", true, true},
		{"version 7 with sound codes, no voice", kV7ft, "", false, true},
		{"version 7 with sound codes, voiced", kV7ft, soundCode, false, false},
		{"version 7 with sound codes, voiced, subtitles on", kV7ft, soundCode, true, true},
	};
	DigiSound voice;
	voice.regions = {{0, 88200}};
	voice.samples = be16Samples(squareWaveSamples(44100, 50, 1000));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		set("subtitles", c.subtitles ? "true" : "false");
		bootExtra = [&](V6Script &s) {
			s.push(200).push(40).ins("o6_printLine", 65).push(4).ins("o6_printLine", 66)
			    .ins("o6_printLine", 75).text(c.before + "HHHH");
		};
		Player player;
		player.done = [&] { return player.frames > 5; };
		_game->writeFile("digvoice.bun", plainBundle({{"LINE.WAV", imusSound(voice), {1}}}));
		_game->writeFile("digmusic.bun", plainBundle({{"x.imx", imusSound(voice), {1}}}));
		Scumm::ScummEngine_v6 *e = start(c.flavour, &player);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->run(), 0);
		EXPECT_EQ(player.count(4, 200, 41, 216, 42), c.shown ? 16 : 0);
	}
}

// An actor's overhead line is wrapped and placed so that every letter shows, wherever the
// actor stands.
TEST_F(PlayV6, OverheadTalkKeepsEveryLetterOnTheScreen) {
	const std::string line = "Welcome to the first GPL Scumm game !!!";
	const int letters = (int)std::count_if(line.begin(), line.end(), [](char ch) { return ch != ' '; });
	glyphWidth = 8;
	for (int x : {300, 160, 20}) {
		SCOPED_TRACE("actor at x " + std::to_string(x));
		bootExtra = [&](V6Script &s) {
			s.push(1).push(x).push(100).push(1).ins("o6_putActorAtXY")
			    .push(1).ins("o6_actorOps", 197).push(200).ins("o6_actorOps", 87)
			    .ins("o6_printLine", 69).ins("o6_printLine", 72).ins("o6_printLine", 0xFF)
			    .push(1).ins("o6_talkActor").text(line);
		};
		Player player;
		player.done = [&] { return player.frames > 5; };
		Scumm::ScummEngine_v6 *e = start(kV6, &player);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->run(), 0);
		EXPECT_EQ(player.count(200, 0, 0, 320, 200), letters * 8 * 8) << "the pixels of every letter";
	}
}

// The cursor made from an object's picture is that picture, with the room scrolled or not.
TEST_F(PlayV6, ACursorFromAnObjectShowsTheObject) {
	struct Case {
		Flavour flavour;
		int width;
	};
	for (const Case &c : {Case{kV6, 320}, Case{kV6, 640}, Case{kV7, 320}, Case{kV7, 488}}) {
		SCOPED_TRACE(std::string(c.flavour.gameid) + " in a room " + std::to_string(c.width) + " wide");
		roomWidth = c.width;
		const int version = c.flavour.version;
		bootExtra = [&](V6Script &s) {
			cameraAtRightEnd(s, version);
			// Once the camera stands.
			s.ins("o6_breakHere").ins("o6_breakHere").ins("o6_breakHere").push(kObject);
			if (version == 6)
				s.push(1);
			s.ins("o6_cursorCommand", 153);
		};
		Player player;
		player.done = [&] { return player.frames > 6; };
		Scumm::ScummEngine_v6 *e = start(c.flavour, &player);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->run(), 0);
		ASSERT_EQ(player.cursorW, 16u);
		ASSERT_EQ(player.cursorH, 16u);
		const Picture icon = iconPicture();
		int wrong = 0;
		for (int y = 0; y < 16; y++)
			for (int x = 0; x < 16; x++)
				wrong += player.cursor[y * 16 + x] != icon.at(x, y);
		EXPECT_EQ(wrong, 0) << "cursor pixels unlike the object's";
	}
}

// A version 7 verb name that starts with escape codes shows the text after them, whatever
// the codes' arguments hold.
TEST_F(PlayV6, AVerbNameAfterLeadingCodesIsShown) {
	struct Case {
		const char *what;
		std::string codes;
	};
	const Case cases[] = {
		{"a colour code of a small number", std::string("\xFF\x0C\x05\x00", 4)},
		{"two codes", std::string("\xFF\x0C\x05\x00\xFF\x0C\x01\x01", 8)},
		{"none", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		bootExtra = [&](V6Script &s) {
			s.push(30).ins("o6_verbOps", 196).ins("o6_verbOps", 132).push(5).ins("o6_verbOps", 126)
			    .push(250).push(kGoY).ins("o6_verbOps", 128).ins("o6_verbOps", 125).text(c.codes + "HHHH")
			    .ins("o6_verbOps", 129).ins("o6_verbOps", 255);
		};
		Player player;
		player.done = [&] { return player.frames > 5; };
		Scumm::ScummEngine_v6 *e = start(kV7, &player);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->run(), 0);
		EXPECT_EQ(player.count(5, 250, kGoY, 266, kGoY + 8), 16 * 8) << "four letters in the verb's colour";
		const int slot = e->getVerbSlot(30, 0);
		ASSERT_GT(slot, 0);
		EXPECT_EQ(e->_verbs[slot].curRect.right, 250 + 16) << "the verb measured over its letters";
	}
}

// The dissolve into a room copies whole blocks of 8 x 4 pixels, also at the band's bottom
// when the band's height is no multiple of 4.
TEST_F(PlayV6, TheDissolveCopiesWholeBlocks) {
	bootExtra = [&](V6Script &s) {
		// A band from line 16 to line 142, then room 2 entered with the dissolve.
		s.push(16).push(142).ins("o6_roomOps", 174).push(128).ins("o6_roomOps", 181)
		    .push(2).ins("o6_loadRoom");
	};
	Player player;
	player.recordCopies = true;
	player.done = [&] { return player.frames > 40; };
	Scumm::ScummEngine_v6 *e = start(kV6, &player);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->run(), 0);
	ASSERT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].h, 126);
	int blocks = 0, lastRow = 0, cut = 0;
	for (const Common::Rect &r : player.copies) {
		if (r.width() == 8 && r.height() == 4) {
			blocks++;
			lastRow += r.top == 16 + 124;
		} else if (r.width() <= 8 && r.height() <= 4) {
			cut++;
		}
	}
	EXPECT_EQ(blocks, 40 * 32) << "every block of the 126-line band whole";
	EXPECT_EQ(lastRow, 40) << "the last row's blocks reach past the band";
	EXPECT_EQ(cut, 0);
	EXPECT_EQ(e->_currentRoom, 2);
}

// Loading a save gives back the cursor of the moment of saving and puts the pointer where it
// was then.
TEST_F(PlayV6, ALoadedSaveGivesBackTheCursorAndThePointer) {
	// A verb click makes the icon cursor's frame colour transparent.
	V6Script input;
	input.pushVar(v6Local(0)).push(1).ins("o6_eq").jump("o6_ifNot", "end")
	    .push(9).ins("o6_cursorCommand", 214)
	    .label("end").ins("o6_stopObjectCode");
	scripts[20] = input.code();
	bootExtra = [&](V6Script &s) { s.push(kObject).push(1).ins("o6_cursorCommand", 153); };
	Player player;
	player.at[5] = [](Player &p) { p.move(100, 60); };
	player.at[8] = [](Player &p) { EXPECT_EQ(p.cursor[0], 9) << "the icon's frame before the save"; };
	player.at[10] = [](Player &p) { p.pushKey('1', '1', OSystem::kKeyFlagAlt); };
	player.at[12] = [](Player &p) { p.move(kGoX + 2, kGoY + 2); };
	player.at[13] = [](Player &p) { p.click(kGoX + 2, kGoY + 2); };
	player.at[16] = [](Player &p) { EXPECT_EQ(p.cursor[0], 255) << "the frame made transparent"; };
	player.at[18] = [](Player &p) { p.move(200, 100); };
	player.at[20] = [](Player &p) { p.pushKey('1', '1', OSystem::kKeyFlagCtrl); };
	player.done = [&] { return player.frames > 26; };
	Scumm::ScummEngine_v6 *e = start(kV6, &player);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->run(), 0);
	EXPECT_EQ(player.cursor[0], 9) << "the saved cursor";
	EXPECT_EQ(player.mouseX, 100);
	EXPECT_EQ(player.mouseY, 60);
	EXPECT_EQ(e->_mousePos, Common::Point(100, 60));
}

} // namespace play_v6_test
} // End of namespace ScummTest
