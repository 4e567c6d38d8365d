// The real release played on below ground level: the tunnels under the city, entered as the
// debugger's section jump enters them, where a door of living tissue lets its repair robot
// through.
#include "sky/sky.h"

#include "sky/compact.h"
#include "sky/logic.h"

#include "story_play.h"

#include <gtest/gtest.h>

namespace SkyTest {

void StoryPlay::playIntoTheTunnels() {
	ASSERT_TRUE(enterSection(4));
	ASSERT_EQ(var(Sky::kVarCurSection), 4u);
	ASSERT_EQ(var(Sky::kVarScreen), 66u) << "the tunnel Foster fell into";
	for (const char *item : {"crow_bar_menu", "spanner_menu", "secateurs_menu", "anita_card_menu", "rope_menu"})
		EXPECT_TRUE(holds(item)) << item;
	EXPECT_FALSE(holds("brick_menu"));

	// Down the hole to a wall of plaster and brick, a vein swollen on it, and a door that
	// shows no way of opening.
	ASSERT_TRUE(goThrough("sc66_hole"));
	ASSERT_EQ(var(Sky::kVarScreen), 67u);
	expectTexts({20537});
	ASSERT_TRUE(click("sc67_door", true));
	EXPECT_TRUE(textsShown()) << "There's no OBVIOUS way of OPENING it...";
	expectTexts({20519});
	ASSERT_TRUE(click("sc67_brickwork", true));
	EXPECT_TRUE(textsShown()) << "That patch of plaster looks DAMP and CRUMBLY...";

	// The crowbar scrapes the plaster off the bricks, and prises one loose.
	expectTexts({20558});
	ASSERT_TRUE(useOn("crow_bar_menu", "sc67_brickwork"));
	EXPECT_TRUE(textsShown()) << "I've exposed the BRICKS beneath the plaster...";
	EXPECT_FALSE(shown("sc67_brick"));
	ASSERT_TRUE(useOn("crow_bar_menu", "sc67_brickwork"));
	ASSERT_TRUE(shown("sc67_brick"));
	expectTexts({20522});
	ASSERT_TRUE(click("sc67_brick", true));
	EXPECT_TRUE(textsShown()) << "A good, solid old brick...";
	ASSERT_TRUE(click("sc67_brick", false));
	EXPECT_TRUE(holds("brick_menu"));
	EXPECT_FALSE(shown("sc67_brick"));

	// The crowbar, stuck into the swelling, is hammered through it with the brick: the robot
	// that mends the vein comes through the door, and Foster slips out while it stands open.
	expectTexts({20557});
	ASSERT_TRUE(useOn("crow_bar_menu", "sc67_clot"));
	EXPECT_TRUE(textsShown()) << "It's penetrated the OUTER skin...";
	EXPECT_FALSE(holds("crow_bar_menu"));
	EXPECT_FALSE(shown("medi"));
	expectTexts({20517});
	ASSERT_TRUE(useOn("brick_menu", "sc67_clot"));
	EXPECT_TRUE(textsShown()) << "YEUUCH! I made a HOLE right THROUGH the vein!";
	ASSERT_TRUE(waitFor("medi")) << "the repair robot";
	ASSERT_TRUE(goThrough("sc67_door"));
	ASSERT_EQ(var(Sky::kVarScreen), 68u);
	EXPECT_TRUE(shown("sc68_sensor"));
	EXPECT_TRUE(shown("sc68_stairs"));
	keep(kIntoTheTunnels);
}

namespace {

TEST_F(StoryPlay, RealDataTheTunnelsVeinAndItsRepairRobot) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playIntoTheTunnels();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

} // End of anonymous namespace

} // End of namespace SkyTest
