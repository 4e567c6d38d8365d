// The credits pages: zones, justification, colours, pauses and the end mark.
#include "queen/credits.h"

#include "queen/display.h"
#include "queen/logic.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QueenTest;

namespace {

class QueenCredits : public ::testing::Test {
protected:
	void make(const std::string &text) {
		harness.reset();
		std::map<std::string, std::string> e = smallWorldEntries(smallWorld(), "CEM10");
		e["CREDIT.TXT"] = text;
		folder.reset(new GameFolder(e));
		harness.reset(new EngineHarness(folder->dir.path()));
		credits.reset(new Queen::Credits(harness->engine, "credit.txt"));
	}
	void TearDown() override {
		credits.reset();
		harness.reset();
	}
	Queen::Display *d() { return harness->engine->display(); }

	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
	std::unique_ptr<Queen::Credits> credits;
};

} // End of anonymous namespace

TEST_F(QueenCredits, PagesInZones) {
	make(".I 44\r\nFirst\r\nSecond\r\n.5\r\n.c\r\nMiddle\r\n.P 5\r\n.r\r\nRight\r\n.p 0\r\nEN\r\n");
	credits->update();
	// zone 0, left: x 8; lines 10 apart
	EXPECT_STREQ("First", d()->lineText(1)); // line 0 is stored on line 1
	EXPECT_EQ(8, d()->lineX(1));
	EXPECT_STREQ("Second", d()->lineText(10));
	// zone 4 (the centre), centred, third line of the page
	EXPECT_STREQ("Middle", d()->lineText(20 + 66));
	EXPECT_EQ(106 + 54 - d()->textWidth("Middle") / 2, d()->lineX(86));
	EXPECT_EQ(50, credits->pause());

	for (int i = 0; i < 49; ++i)
		credits->update();
	EXPECT_STREQ("First", d()->lineText(1));
	credits->update(); // the 50th frame clears the page
	EXPECT_STREQ("", d()->lineText(1));

	credits->update(); // the next page: shown until the next room
	EXPECT_EQ(-1, credits->pause());
	EXPECT_STREQ("Right", d()->lineText(66));
	credits->update();
	EXPECT_STREQ("Right", d()->lineText(66));
	credits->nextRoom();
	EXPECT_STREQ("", d()->lineText(66));
	EXPECT_TRUE(credits->running());
	credits->update();
	EXPECT_FALSE(credits->running());
}

TEST_F(QueenCredits, CentredLinesStartAtLeastAtEight) {
	make(".c\r\nWWWWWWWWWWWWWWWWWWWWWWWW\r\n.p 1\r\nEN\r\n");
	credits->update();
	EXPECT_EQ(8, d()->lineX(1));
}

TEST_F(QueenCredits, TooManyLinesOnAPage) {
	std::string text;
	for (int i = 0; i < 20; ++i)
		text += "line\r\n";
	text += ".p 1\r\nEN\r\n";
	make(text);
	EXPECT_EXIT(credits->update(), ::testing::ExitedWithCode(1), "more than 19 lines on a page");
}

TEST_F(QueenCredits, TextWithoutEndMarkStops) {
	make("only\r\n");
	credits->update();
	EXPECT_FALSE(credits->running());
}

TEST_F(QueenCredits, LogicStepsAndOwnsThem) {
	make(".p 1\r\nEN\r\n");
	harness->engine->logic()->credits(credits.release());
	harness->engine->logic()->update();
	EXPECT_EQ(10, harness->engine->logic()->credits()->pause());
}

// Numbers of ".i" and ".p" lines come from the data file: past what the fields hold, they
// are cut to the field, never overflowed.
TEST_F(QueenCredits, NumbersOutOfRangeAreCut) {
	struct Case {
		const char *text;
		int pause;
		int colour;
	};
	const Case cases[] = {
		{ ".i 7\r\nA\r\n.p 999999999\r\nEN\r\n", 60000, 7 },
		{ ".i 7\r\nA\r\n.p 99999999999999999999999\r\nEN\r\n", 60000, 7 },
		{ ".i 7\r\nA\r\n.p -5\r\nEN\r\n", -1, 7 },
		{ ".i 4000000000\r\nA\r\n.p 2\r\nEN\r\n", 20, 255 },
		{ ".i -1\r\nA\r\n.p 2\r\nEN\r\n", 20, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		make(c.text);
		credits->update();
		EXPECT_EQ(c.pause, credits->pause());
		EXPECT_EQ(c.colour, d()->textCurrentColor());
		EXPECT_STREQ("A", d()->lineText(1));
	}
}
