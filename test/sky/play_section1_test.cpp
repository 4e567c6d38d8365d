// The real release played on through the tower block's upper levels: the pipe factory, its
// foreman and storeroom, Joey's welder shell, the power room and the lift down to the middle
// level.
#include "sky/sky.h"

#include "sky/compact.h"
#include "sky/logic.h"

#include "story_play.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SkyTest {

void StoryPlay::playOutOfTheStoreroom() {
	ASSERT_TRUE(resumeAfter(kToTheUpperLevels));
	ASSERT_EQ(var(Sky::kVarScreen), 6u);

	// Lamb's pipe factory: Anita talks while she checks the pipes, until Lamb, the
	// supervisor, sends her off to the testing room and asks who Foster is.
	ASSERT_TRUE(goThrough("right_exit_s6"));
	ASSERT_EQ(var(Sky::kVarScreen), 7u) << "the lift and the factory's door";
	ASSERT_TRUE(goThrough("factory_entry"));
	ASSERT_EQ(var(Sky::kVarScreen), 12u) << "the factory";
	ASSERT_TRUE(click("anita", true));
	expectTexts({8287, 8317});
	ASSERT_TRUE(say("What are you doing?"));
	ASSERT_TRUE(say("GROUND LEVEL"));
	EXPECT_TRUE(textsShown()) << "I'm CHECKING the PIPES... Take the ELEVATOR...";
	expectTexts({8315, 8196});
	ASSERT_TRUE(say("Have Security been"));
	EXPECT_TRUE(textsShown()) << "Think they were LOOKING for someone... I'm Gilbert Lamb, the SUPERVISOR.";
	expectTexts({8335});
	ASSERT_TRUE(say("Looking for a FUGITIVE"));
	EXPECT_TRUE(textsShown()) << "HUH! Pity it's got no BRAIN.";
	EXPECT_EQ(cpt(Sky::kCptFoster)->logic, 0) << "the talk is over";
	EXPECT_FALSE(shown("anita"));
	expectTexts({8370});
	ASSERT_TRUE(click("welder", true));
	EXPECT_TRUE(textsShown()) << "Joey would LOVE that shell!";

	// The foreman's machine: the wrench jammed in its cogs stops the production line, and
	// the foreman lets it pass. The wrench comes back out; the cogs are broken.
	ASSERT_TRUE(goThrough("fact1_right_exit"));
	ASSERT_EQ(var(Sky::kVarScreen), 13u);
	ASSERT_TRUE(shown("foreman"));
	expectTexts({8707});
	ASSERT_TRUE(useOn("spanner_menu", "cogs"));
	EXPECT_TRUE(textsShown()) << "That's really put a WRENCH in the WORKS!";
	EXPECT_FALSE(holds("spanner_menu"));
	ASSERT_TRUE(say("no TECHNICIAN"));
	expectTexts({8500});
	ASSERT_TRUE(say("ANYTHING about MACHINERY"));
	EXPECT_TRUE(textsShown()) << "Oh, well... I'll pretend I didn't NOTICE it.";
	expectTexts({9490});
	ASSERT_TRUE(click("cogs", false));
	EXPECT_TRUE(textsShown()) << "I'll KEEP this wrench - it's really USEFUL.";
	EXPECT_TRUE(holds("spanner_menu"));

	// The welder stands still with the line: its shell comes loose to the wrench, and Joey
	// moves into it.
	ASSERT_TRUE(goThrough("fact2_exit_left"));
	expectTexts({8386});
	ASSERT_TRUE(useOn("spanner_menu", "welder"));
	EXPECT_TRUE(textsShown()) << "I've LOOSENED the robot's SHELL...";
	ASSERT_TRUE(click("joey", true));
	expectTexts({9248});
	ASSERT_TRUE(say("new SHELL"));
	EXPECT_TRUE(textsShown()) << "I'LL say - it's the MUTT'S NUTS!";
	EXPECT_TRUE(shown("stump")) << "the welder's chassis is left";
	EXPECT_FALSE(shown("welder"));
	EXPECT_TRUE(shown("joey"));

	// The storeroom is for robots: Joey finds its alarm's fuse box and melts it.
	ASSERT_TRUE(goThrough("fact1_right_exit"));
	expectTexts({9212});
	ASSERT_TRUE(click("fact2_store_exit", false));
	EXPECT_TRUE(textsShown()) << "It's the STOREROOM - for ROBOTS only...";
	EXPECT_EQ(var(Sky::kVarScreen), 13u);
	ASSERT_TRUE(waitFor("joey"));
	ASSERT_TRUE(click("joey", true));
	ASSERT_TRUE(say("CHECK OUT the STOREROOM"));
	ASSERT_TRUE(awayAndBack("joey"));
	ASSERT_TRUE(click("joey", true));
	expectTexts({9237});
	ASSERT_TRUE(say("USEFUL in the stores"));
	EXPECT_TRUE(textsShown()) << "No, but I found the POWER for the ALARM system.";
	ASSERT_TRUE(click("joey", true));
	expectTexts({9241});
	ASSERT_TRUE(say("disable the FUSE BOX"));
	EXPECT_TRUE(textsShown()) << "I could MELT through it with my WELDER!";
	ASSERT_TRUE(awayAndBack("joey"));

	// In the storeroom the gangway comes down to the shelves; the putty is taken, and the
	// foreman, who searches Foster on the way out, leaves it to him.
	ASSERT_TRUE(goThrough("fact2_store_exit"));
	ASSERT_EQ(var(Sky::kVarScreen), 15u) << "the storeroom";
	expectTexts({8376});
	ASSERT_TRUE(click("junction_box", true));
	EXPECT_TRUE(textsShown()) << "Joey certainly made a mess of THAT!";
	ASSERT_TRUE(click("flap", false));
	EXPECT_FALSE(shown("flap")) << "the gangway is down";
	ASSERT_TRUE(click("floor_putty", false));
	EXPECT_TRUE(holds("putty_menu"));
	expectTexts({8659});
	ASSERT_TRUE(goThrough("store_exit"));
	EXPECT_TRUE(textsShown()) << "Don't MOVE! I have to SEARCH you!";
	expectTexts({8779, 9341});
	ASSERT_TRUE(say("not a CRIMINAL"));
	EXPECT_TRUE(textsShown()) << "Hey, that TICKLES! ... Thank you for your CO-OPERATION.";
	EXPECT_EQ(var(Sky::kVarScreen), 13u);
	EXPECT_TRUE(holds("putty_menu"));
	EXPECT_TRUE(holds("spanner_menu"));
	EXPECT_FALSE(holds("shades_menu")) << "the foreman liked the dark glasses";
	EXPECT_FALSE(holds("sarnie_menu")) << "and had the sandwich for his lunch";
	keep(kOutOfTheStoreroom);
}

void StoryPlay::playDownToTheMiddleLevel() {
	ASSERT_TRUE(resumeAfter(kOutOfTheStoreroom));
	ASSERT_EQ(var(Sky::kVarScreen), 13u);

	// The power room, past the security officer who guards the block: the old man who
	// minds it wakes only to be rude.
	ASSERT_TRUE(goThrough("fact2_exit_left"));
	ASSERT_TRUE(goThrough("factory_exit"));
	ASSERT_TRUE(goThrough("left_exit_s7"));
	ASSERT_TRUE(goThrough("left_exit_s6"));
	ASSERT_EQ(var(Sky::kVarScreen), 5u);
	ASSERT_TRUE(goThrough("left_exit_s5"));
	ASSERT_EQ(var(Sky::kVarScreen), 18u) << "the power room";
	EXPECT_TRUE(shown("monitor"));

	// Both surge test buttons loosened, Foster and Joey press them together: the surge sends
	// the old man off for Hobbins.
	expectTexts({8378});
	ASSERT_TRUE(useOn("spanner_menu", "right_skull"));
	EXPECT_TRUE(textsShown()) << "I've loosened the nut...";
	ASSERT_TRUE(useOn("spanner_menu", "left_skull"));
	ASSERT_TRUE(waitFor("joey"));
	ASSERT_TRUE(click("joey", true));
	ASSERT_TRUE(say("button on the right"));
	for (int i = 0; i < 2000 && var(kVarSurgeButtons) != 1; i++)
		frame();
	ASSERT_EQ(var(kVarSurgeButtons), 1u) << "Joey holds the right button down";
	expectTexts({8902, 8903});
	ASSERT_TRUE(click("left_skull", false));
	EXPECT_TRUE(textsShown()) << "NOW you've done it, mate! I'll 'ave to fetch old 'OBBINS...";
	EXPECT_FALSE(shown("monitor"));

	// With the power off the bulb comes out of its socket, the putty goes in, and the power
	// back on blows the control panel open: the lever it covered powers the lift.
	ASSERT_TRUE(click("power_switch", false));
	ASSERT_TRUE(click("socket", false));
	EXPECT_TRUE(holds("lightbulb_menu"));
	ASSERT_TRUE(useOn("putty_menu", "socket"));
	EXPECT_FALSE(holds("putty_menu"));
	ASSERT_TRUE(shown("power_door"));
	ASSERT_TRUE(click("power_switch", false));
	EXPECT_FALSE(shown("power_door")) << "the panel is blown open";
	ASSERT_TRUE(click("right_lever", false));
	EXPECT_EQ(var(kVarLiftPower), 1u);

	// At the lift, Joey cuts the loose cable down with his welder, Foster out of his way.
	ASSERT_TRUE(goThrough("right_exit_s18"));
	ASSERT_TRUE(goThrough("right_exit_s5"));
	ASSERT_TRUE(goThrough("right_exit_s6"));
	ASSERT_EQ(var(Sky::kVarScreen), 7u);
	ASSERT_TRUE(click("cable_7", true));
	ASSERT_TRUE(walkTo(80, 150));
	ASSERT_TRUE(waitFor("joey"));
	ASSERT_TRUE(click("joey", true));
	expectTexts({8491, 8614});
	ASSERT_TRUE(say("WELDING"));
	EXPECT_TRUE(textsShown()) << "Anyway, what I had in MIND was that CABLE. ... CAPTAIN WELDER!";
	for (int i = 0; i < 2000 && shown("cable_7"); i++)
		frame();
	EXPECT_FALSE(shown("cable_7")) << "the cable has fallen";
	ASSERT_TRUE(settle());

	// Reich's card works the lift now, and it takes Foster and Joey down to the middle
	// level, where the cable lies. Lamb walks to and fro between the lift and his factory:
	// Foster stands out of his way until he has gone, and when he comes back in the way,
	// the lift is called again.
	expectTexts({28719});
	for (int tries = 0; tries < 4 && var(Sky::kVarScreen) == 7; tries++) {
		ASSERT_TRUE(walkTo(60, 150));
		ASSERT_TRUE(waitGone("lamb"));
		ASSERT_TRUE(useOn("citycard_menu", "s7_card_slot"));
		ASSERT_TRUE(click("lift_s7", false));
	}
	EXPECT_TRUE(textsShown()) << "Come on, Joey.";
	ASSERT_EQ(var(Sky::kVarScreen), 29u);
	EXPECT_EQ(var(Sky::kVarCurSection), 2u);
	ASSERT_TRUE(waitFor("joey"));
	// Joey stands in the lift's doorway: the first step out lets him by.
	ASSERT_TRUE(walkTo(200, 140));
	ASSERT_TRUE(click("cable_29", false));
	EXPECT_TRUE(holds("rope_menu"));
	EXPECT_FALSE(shown("cable_29"));
	keep(kDownToTheMiddleLevel);
}

namespace {

TEST_F(StoryPlay, RealDataTheFactoryTheWeldersShellAndTheStoreroom) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playOutOfTheStoreroom();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataThePowerRoomTheCableAndTheLiftDown) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playDownToTheMiddleLevel();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

} // End of anonymous namespace

} // End of namespace SkyTest
