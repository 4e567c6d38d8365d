// The real release played as a player plays it: pointer moves and clicks on what the room
// shows, from the first ledge to Joey's new body, through the recycling plant to its furnace
// and out to the tower block's upper levels.
#include "sky/sky.h"

#include "common/config-manager.h"
#include "sky/compact.h"
#include "sky/control.h"
#include "sky/logic.h"

#include "story_play.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace SkyTest {

using Sky::Compact;

void StoryPlay::playToTheUpperLevels() {
	if (!_engine)
		startPlaying();
	ASSERT_FALSE(HasFatalFailure());
	Compact *foster = cpt(Sky::kCptFoster);
	Compact *joey = cpt(Sky::kCptJoey);
	ASSERT_EQ(var(Sky::kVarScreen), 0u) << "the first ledge";
	EXPECT_EQ(inventory(), (std::vector<std::string>{"joeyb_menu"})) << "Joey is a circuit board";

	// The rung of the ledge becomes the metal bar, which opens the door.
	ASSERT_TRUE(click("bar", false));
	EXPECT_FALSE(shown("bar"));
	EXPECT_EQ(inventory(), (std::vector<std::string>{"crow_bar_menu", "joeyb_menu"}));
	ASSERT_TRUE(take("crow_bar_menu"));
	EXPECT_EQ(var(Sky::kVarObjectHeld), (uint32)idOf("crow_bar_menu"));
	ASSERT_TRUE(click("door", false));
	EXPECT_EQ(var(Sky::kVarScreen), 1u) << "through the door, out of sight of the guards";
	EXPECT_EQ(foster->screen, 1u);

	// Back to the first ledge, and down its stairs to the factory floor.
	ASSERT_TRUE(click("r1_door", false));
	EXPECT_EQ(var(Sky::kVarScreen), 1u) << "the door opens first";
	ASSERT_TRUE(click("r1_door", false)) << "then leads out";
	ASSERT_EQ(var(Sky::kVarScreen), 0u);

	// A save on the ledge and its restore give the same room and objects back.
	Sky::Control *control = _engine->control();
	control->setSelectedSlot(1);
	ASSERT_EQ(control->writeSlot(), Sky::Control::kGameSaved);
	ASSERT_TRUE(click("upstairs", false));
	EXPECT_TRUE(shown("right_exit0")) << "the factory floor";
	const uint16 floorX = foster->xCoord, floorY = foster->yCoord;
	ASSERT_EQ(control->readSaveFile(false), Sky::Control::kGameRestored);
	EXPECT_EQ(var(Sky::kVarScreen), 0u);
	EXPECT_TRUE(shown("door"));
	EXPECT_NE(foster->yCoord, floorY) << "Foster is back on the ledge";
	ASSERT_TRUE(settle());
	ASSERT_TRUE(click("upstairs", false));
	EXPECT_EQ(foster->xCoord, floorX);
	EXPECT_EQ(foster->yCoord, floorY);

	// The robot room: the rubbish is a robot shell, and Joey's board brings it to life.
	ASSERT_TRUE(click("right_exit0", false));
	EXPECT_EQ(var(Sky::kVarScreen), 2u);
	EXPECT_TRUE(shown("top_lift"));
	const uint16 trash = cpt(idOf("robot_shell"))->cursorText;
	ASSERT_TRUE(click("robot_shell", true));
	EXPECT_NE(cpt(idOf("robot_shell"))->cursorText, trash) << "looked at, the trash is a robot shell";
	ASSERT_TRUE(take("joeyb_menu"));
	ASSERT_TRUE(click("robot_shell", false));
	EXPECT_TRUE(shown("joey")) << "Joey stands in his new body";
	EXPECT_FALSE(shown("robot_shell"));
	EXPECT_EQ(joey->screen, 2u);
	EXPECT_LE(foster->dir, 4);
	EXPECT_LE(joey->dir, 4);
	EXPECT_EQ(inventory(), (std::vector<std::string>{"crow_bar_menu"})) << "the board left the inventory";

	// The lift: Foster's weight sets off its alarm, and Hobbins, the maintenance man, comes
	// over from his workshop to send him off it. The workshop's cupboard is his while he is
	// there; he comes back too soon for more than one thing at a time.
	expectTexts({4133, 4411});
	ASSERT_TRUE(click("top_lift", false));
	EXPECT_TRUE(textsShown()) << "Hey! What YOU doin'? ... Your WEIGHT'S set the ALARM off...";
	EXPECT_TRUE(shown("joey"));
	EXPECT_LE(foster->dir, 4);
	ASSERT_TRUE(goThrough("right_exit_rm2"));
	ASSERT_EQ(var(Sky::kVarScreen), 4u) << "the workshop";
	EXPECT_FALSE(shown("jobsworth"));
	ASSERT_TRUE(click("cupboard_s4", false));
	EXPECT_TRUE(shown("sarnie_s4"));
	ASSERT_TRUE(click("spanner_s4", false));
	EXPECT_TRUE(holds("spanner_menu")) << "the wrench";
	ASSERT_TRUE(waitFor("jobsworth"));
	ASSERT_TRUE(goThrough("sc4_left_exit"));
	expectTexts({4440});
	ASSERT_TRUE(click("top_lift", false));
	EXPECT_TRUE(textsShown()) << "I TOLD you to stay OFF the ELEVATOR!";
	ASSERT_TRUE(goThrough("right_exit_rm2"));
	ASSERT_TRUE(click("cupboard_s4", false));
	ASSERT_TRUE(click("sarnie_s4", false));
	EXPECT_TRUE(holds("sarnie_menu")) << "the sandwich";

	// Hobbins, with Joey there, tells where they are and how his lift works: the transport
	// robot starts it, and the robot in the robot room stands still.
	ASSERT_TRUE(waitFor("jobsworth"));
	ASSERT_TRUE(waitFor("joey"));
	ASSERT_TRUE(click("jobsworth", true));
	for (const char *line : {"Where AM I", "best way OUT", "how DO I get"})
		ASSERT_TRUE(say(line));
	expectTexts({4337});
	ASSERT_TRUE(say("elevator's not WORKING"));
	EXPECT_TRUE(textsShown()) << "It's activated AUTOMATICALLY, by the TRANSPORT robot.";
	ASSERT_TRUE(say("inspection"));
	EXPECT_EQ(cpt(Sky::kCptFoster)->logic, 0) << "the talk is over";
	ASSERT_TRUE(goThrough("sc4_left_exit"));
	expectTexts({4437});
	ASSERT_TRUE(click("dead_loader", true));
	EXPECT_TRUE(textsShown()) << "There's no OBVIOUS reason why this droid isn't working...";
	ASSERT_TRUE(goThrough("right_exit_rm2"));
	ASSERT_TRUE(waitFor("jobsworth"));
	ASSERT_TRUE(click("jobsworth", true));
	expectTexts({4574});
	ASSERT_TRUE(say("wrong with the TRANSPORT"));
	EXPECT_TRUE(textsShown()) << "It's probably the DOPPLER CHARGE THINGAMAJIG...";
	ASSERT_TRUE(say("inspection"));

	// Joey jump-starts the transport robot, which goes back to carrying barrels to the lift.
	ASSERT_TRUE(goThrough("sc4_left_exit"));
	ASSERT_TRUE(waitFor("joey"));
	ASSERT_TRUE(click("joey", false));
	expectTexts({4578, 4434});
	ASSERT_TRUE(say("start that TRANSPORT"));
	EXPECT_TRUE(textsShown()) << "In THAT case, all it needs is a JUMP-START! ... There! How was it for YOU?";
	EXPECT_TRUE(shown("loader")) << "the robot works";
	EXPECT_FALSE(shown("dead_loader"));

	// Out of the robot's way; once it has sent the lift down with a barrel, the shaft is open
	// and Foster drops down it to the furnace.
	ASSERT_TRUE(walkTo(200, 140));
	ASSERT_TRUE(walkTo(240, 110));
	Compact *hole = cpt(idOf("hole"));
	const int holeX = hole->xCoord + (int16)hole->mouseRelX + hole->mouseSizeX / 2 - Sky::kTopLeftX;
	const int holeY = hole->yCoord + (int16)hole->mouseRelY + hole->mouseSizeY / 2 - Sky::kTopLeftY;
	for (int i = 0; i < 3000 && objectAt(holeX, holeY) != idOf("hole"); i++)
		frame();
	ASSERT_TRUE(settle());
	ASSERT_TRUE(click("hole", false)) << "the lift has gone down";
	ASSERT_EQ(var(Sky::kVarScreen), 3u) << "the furnace";

	// The furnace door's lock wants a card; Joey's probe opens it, and Reich, the security
	// officer who comes through it, ends in the furnace. His ID card and dark glasses stay.
	expectTexts({4238});
	ASSERT_TRUE(click("slot", false));
	EXPECT_TRUE(textsShown()) << "It must need a SPECIAL CARD.";
	ASSERT_TRUE(waitFor("joey"));
	ASSERT_TRUE(click("joey", false));
	expectTexts({4420, 4422, 4478});
	ASSERT_TRUE(say("open that door"));
	EXPECT_TRUE(textsShown()) << "No sudden MOVES, Overmann! ... You're Officer REICH, I presume? ... LINC! We can't let him ESCAPE!";
	expectTexts({4228, 4230});
	ASSERT_TRUE(click("smoulder", false));
	EXPECT_TRUE(textsShown()) << "He was carrying an ID Card! ... I'll take his DARK GLASSES too.";
	EXPECT_TRUE(holds("citycard_menu"));
	EXPECT_TRUE(holds("shades_menu"));

	// Through the furnace door, out of the recycling plant to the block's upper levels.
	expectTexts({511});
	ASSERT_TRUE(goThrough("furnace_door"));
	EXPECT_TRUE(textsShown()) << "We're WAY up in the CLOUDS, Joey!";
	EXPECT_EQ(var(Sky::kVarScreen), 6u);
	EXPECT_EQ(var(Sky::kVarCurSection), 1u);
	EXPECT_TRUE(shown("stairs6"));
	keep(kToTheUpperLevels);
}

namespace {

TEST_F(StoryPlay, RealDataLedgeFactoryJoeysNewBodyAndTheFurnace) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	testing::internal::CaptureStderr();
	playToTheUpperLevels();
	const std::string log = testing::internal::GetCapturedStderr();
	EXPECT_EQ(log.find("is not there"), std::string::npos) << log;
	EXPECT_TRUE(_messages.empty());
}

// A look at an inventory item shows its text while the left button is held and lets the game
// go on once it is up, whatever the order in which the press and the release reach the game.
TEST_F(StoryPlay, RealDataLookingAtAnInventoryItemLetsTheGameGoOn) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	startPlaying();
	struct Case {
		const char *what;
		int framesBetween;   // frames run between the press and the release, -1: none
		uint32 releaseAfter; // otherwise the release comes this long into the look's wait
	} cases[] = {
	    {"a quick click: press and release in one pump", -1, 0},
	    {"the release a frame after the press", 1, 0},
	    {"the release while the look waits", 0, 400},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		point(160, 0);
		frames(2);
		ASSERT_TRUE(shown("joeyb_menu"));
		Compact *item = cpt(idOf("joeyb_menu"));
		const int x = item->xCoord + (int16)item->mouseRelX + item->mouseSizeX / 2 - 128;
		const int y = MAX(0, item->yCoord + (int16)item->mouseRelY + item->mouseSizeY / 2 - 136);
		point(x, y);
		_stuck = 0;
		const uint32 pressedAt = _system.millis;
		_system.pushMouse(OSystem::kEventLButtonDown, x, y);
		if (c.framesBetween < 0) {
			_system.pushMouse(OSystem::kEventLButtonUp, x, y);
		} else if (c.releaseAfter) {
			_releaseAt = pressedAt + c.releaseAfter;
		} else {
			frames(c.framesBetween);
			_system.pushMouse(OSystem::kEventLButtonUp, x, y);
		}
		ASSERT_TRUE(settle());
		EXPECT_EQ(_stuck, 0) << "the game waited for a release it had already had";
		if (c.releaseAfter) {
			EXPECT_GE(_system.millis, pressedAt + c.releaseAfter) << "the text stays while the button is held";
		}
		EXPECT_FALSE(_engine->mouse()->leftButtonHeld());
		for (uint16 id = Sky::kCptText1; id <= Sky::kCptText11; id++)
			EXPECT_FALSE(cpt(id)->status & 0x10) << "the look's text is gone";
		point(160, 100);
		frames(5);
	}
	EXPECT_TRUE(_messages.empty());
}

} // End of anonymous namespace

} // End of namespace SkyTest
