// The real release played on in LINC space, entered as the debugger's section jump enters it:
// Foster's own persona, the programs a carpet bag holds, and the rooms beyond.
#include "sky/sky.h"

#include "sky/compact.h"
#include "sky/logic.h"

#include "story_play.h"

#include <gtest/gtest.h>

namespace SkyTest {

void StoryPlay::playToTheCarpetBag() {
	ASSERT_TRUE(enterSection(5));
	ASSERT_EQ(var(Sky::kVarCurSection), 5u);
	ASSERT_EQ(var(Sky::kVarScreen), 90u) << "LINC space";
	for (const char *program : {"info_menu", "read_menu", "open_menu", "orders_menu", "report_menu"})
		EXPECT_TRUE(holds(program)) << program;
	EXPECT_FALSE(holds("decomp_menu"));
	EXPECT_FALSE(holds("decrypt_menu"));

	// Past the eyeball, a carpet bag that the open program opens: a birthday surprise and a
	// magnifying glass in it, the decompress and decrypt programs, taken.
	ASSERT_TRUE(goThrough("door_r90"));
	ASSERT_EQ(var(Sky::kVarScreen), 91u);
	EXPECT_TRUE(shown("eyeball_91"));
	EXPECT_FALSE(shown("decomp_obj"));
	ASSERT_TRUE(useOn("open_menu", "bag_91"));
	ASSERT_TRUE(shown("decomp_obj")) << "the birthday surprise";
	ASSERT_TRUE(shown("decrypt_obj")) << "the magnifying glass";
	ASSERT_TRUE(click("decomp_obj", false));
	EXPECT_TRUE(holds("decomp_menu"));
	EXPECT_FALSE(shown("decomp_obj"));
	ASSERT_TRUE(click("decrypt_obj", false));
	EXPECT_TRUE(holds("decrypt_menu"));
	EXPECT_FALSE(shown("decrypt_obj"));

	// Beyond, a room of slabs.
	ASSERT_TRUE(goThrough("door_r91"));
	ASSERT_EQ(var(Sky::kVarScreen), 92u);
	EXPECT_TRUE(shown("slab1"));
	keep(kTheCarpetBag);
}

namespace {

TEST_F(StoryPlay, RealDataLincSpacesCarpetBag) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheCarpetBag();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

} // End of anonymous namespace

} // End of namespace SkyTest
