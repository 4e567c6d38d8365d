// The scroll bar: thumb geometry, arrows, page areas, dragging, the wheel and drawing.
#include "gui/ScrollBarWidget.h"

#include "gui_fixture.h"

#include <algorithm>

namespace {

using GUI::ScrollBarWidget;
using GuiTest::GuiFixture;
using GuiTest::ScriptedDialog;

// A 9 x 100 bar at (100, 20) of an open host dialog; the GUI is not active, so drawing
// does nothing.
class ScrollBarTest : public GuiFixture {
protected:
	ScriptedDialog host{10, 10, 200, 150};
	ScrollBarWidget *bar = nullptr;

	void SetUp() override {
		GuiFixture::SetUp();
		bar = new ScrollBarWidget(&host, 100, 20, 9, 100);
		host.open();
	}
	void TearDown() override {
		if (host.isVisible())
			host.close();
	}
	void model(int entries, int perPage, int pos) {
		bar->_numEntries = entries;
		bar->_entriesPerPage = perPage;
		bar->_currentPos = pos;
		bar->recalc();
	}
	// The positions reported with SETP, in order.
	std::vector<int> positions() const {
		std::vector<int> result;
		for (size_t i = 0; i + 1 < host.commands.size(); i += 2) {
			EXPECT_EQ(host.commands[i], GUI::kSetPositionCmd);
			result.push_back((int)host.commands[i + 1]);
		}
		return result;
	}
};

TEST_F(ScrollBarTest, ThumbSizeAndPlaceFollowTheModel) {
	struct Case {
		int entries, perPage, pos;
		int height, top;
	};
	// Track: 100 - 2 x 9 - 2 = 80 pixels; the thumb is at least 10 high.
	const Case cases[] = {
		{20, 5, 0, 20, 10},   // a quarter of the track
		{20, 5, 15, 20, 70},  // at the end
		{20, 5, 6, 20, 34},
		{1000, 5, 0, 10, 10}, // never smaller than w + 1
		{3, 5, 0, 80, 10},    // fits one page: the whole track
	};
	for (const Case &c : cases) {
		model(c.entries, c.perPage, c.pos);
		EXPECT_EQ(bar->sliderHeight(), c.height) << c.entries << "/" << c.perPage << "@" << c.pos;
		EXPECT_EQ(bar->sliderPos(), c.top) << c.entries << "/" << c.perPage << "@" << c.pos;
	}
}

TEST_F(ScrollBarTest, ClicksOnArrowsAndPageAreasMoveAndReport) {
	struct Case {
		int pos, y;
		int expected; // -1: no command
	};
	const Case cases[] = {
		{3, 5, 2},    // up arrow
		{3, 95, 4},   // down arrow
		{0, 5, -1},   // up at the top: nothing
		{15, 95, -1}, // down at the end: nothing
		{10, 20, 5},  // page up (thumb at 10 + 60 x 10 / 15 = 50)
		{2, 80, 7},   // page down, below the thumb at 18..38
		{13, 89, 15}, // page down near the end stops at the last page
		{15, 40, 10}, // page up from the end
	};
	for (const Case &c : cases) {
		host.commands.clear();
		model(20, 5, c.pos);
		bar->handleMouseDown(4, c.y, 1, 1);
		bar->handleMouseUp(4, c.y, 1, 1);
		if (c.expected < 0) {
			EXPECT_TRUE(host.commands.empty()) << c.pos << " y=" << c.y;
			EXPECT_EQ(bar->_currentPos, c.pos);
		} else {
			EXPECT_EQ(positions(), std::vector<int>{c.expected}) << c.pos << " y=" << c.y;
			EXPECT_EQ(bar->_currentPos, c.expected);
		}
	}
}

TEST_F(ScrollBarTest, APageThatHoldsEverythingIgnoresClicksAndShowsNoThumb) {
	model(4, 5, 0);
	bar->handleMouseDown(4, 95, 1, 1);
	bar->handleMouseDown(4, 50, 1, 1);
	bar->handleMouseMoved(4, 60, 1);
	EXPECT_TRUE(host.commands.empty());
	EXPECT_EQ(bar->_currentPos, 0);
}

TEST_F(ScrollBarTest, DraggingTheThumbToTheBottomReportsTheLastPageOnce) {
	model(20, 5, 0);
	// Grab the thumb 5 pixels below its top.
	bar->handleMouseDown(4, 15, 1, 1);
	EXPECT_EQ(bar->draggingPart(), ScrollBarWidget::kSliderPart);
	for (int y = 20; y <= 140; y += 7)
		bar->handleMouseMoved(4, y, 1);
	bar->handleMouseMoved(4, 400, 1);
	bar->handleMouseUp(4, 400, 1, 1);
	EXPECT_EQ(bar->draggingPart(), ScrollBarWidget::kNoPart);

	const std::vector<int> reported = positions();
	ASSERT_FALSE(reported.empty());
	EXPECT_EQ(reported.back(), 15);
	EXPECT_EQ(std::count(reported.begin(), reported.end(), 15), 1);
	EXPECT_EQ(bar->_currentPos, 15);
	EXPECT_EQ(bar->sliderPos(), 70);

	// And back up to the top.
	host.commands.clear();
	bar->handleMouseDown(4, 75, 1, 1);
	bar->handleMouseMoved(4, -50, 1);
	EXPECT_EQ(positions(), std::vector<int>{0});
}

TEST_F(ScrollBarTest, AThumbTallerThanItsTrackCannotDivideByZero) {
	// 9 x 24: the track (4 pixels) is shorter than the smallest thumb (10).
	ScrollBarWidget *tiny = new ScrollBarWidget(&host, 150, 20, 9, 24);
	tiny->_numEntries = 10;
	tiny->_entriesPerPage = 2;
	tiny->_currentPos = 0;
	tiny->recalc();
	tiny->handleMouseDown(4, tiny->sliderPos() + 1, 1, 1);
	tiny->handleMouseMoved(4, 23, 1);
	EXPECT_GE(tiny->_currentPos, 0);
	EXPECT_LE(tiny->_currentPos, 8);
}

TEST_F(ScrollBarTest, TheWheelMovesOneEntry) {
	model(20, 5, 4);
	bar->handleMouseWheel(0, 0, -1);
	bar->handleMouseWheel(0, 0, 1);
	bar->handleMouseWheel(0, 0, 1);
	EXPECT_EQ(positions(), (std::vector<int>{3, 4, 5}));

	// Fewer entries than rows: nothing, not even a clamp.
	host.commands.clear();
	model(3, 5, 0);
	bar->handleMouseWheel(0, 0, 1);
	EXPECT_TRUE(host.commands.empty());
}

TEST_F(ScrollBarTest, HoveringFindsThePartAndLeavingForgetsIt) {
	model(20, 5, 6); // thumb at 34..54
	struct Case {
		int y, part;
	};
	const Case cases[] = {{3, ScrollBarWidget::kUpArrowPart},   {97, ScrollBarWidget::kDownArrowPart},
	                      {20, ScrollBarWidget::kPageUpPart},   {40, ScrollBarWidget::kSliderPart},
	                      {70, ScrollBarWidget::kPageDownPart}};
	bar->handleMouseEntered(0);
	EXPECT_TRUE(bar->_flags & GUI::kWidgetHilite);
	for (const Case &c : cases) {
		bar->handleMouseMoved(4, c.y, 0);
		EXPECT_EQ(bar->part(), c.part) << c.y;
	}
	bar->handleMouseLeft(0);
	EXPECT_EQ(bar->part(), ScrollBarWidget::kNoPart);
	EXPECT_FALSE(bar->_flags & GUI::kWidgetHilite);
}

TEST_F(GuiFixture, ScrollBarDrawsGreyArrowsWithoutThumbWhenEverythingFits) {
	ScriptedDialog d(10, 10, 200, 150);
	ScrollBarWidget *fits = new ScrollBarWidget(&d, 20, 20, 9, 100);
	fits->_numEntries = 3;
	fits->_entriesPerPage = 5;
	fits->recalc();
	ScrollBarWidget *scrolls = new ScrollBarWidget(&d, 60, 20, 9, 100);
	scrolls->_numEntries = 20;
	scrolls->_entriesPerPage = 5;
	scrolls->_currentPos = 0;
	scrolls->recalc();

	runAndCheck(d, [&] {
		const OverlayColor frame = rgb(104, 104, 104);
		const OverlayColor text = rgb(32, 160, 32);
		const OverlayColor black = rgb(0, 0, 0);
		// Arrow apex of the up arrow: (x + 4, y + (9 - 2) / 2) relative to the bar.
		EXPECT_EQ(pixel(10 + 20 + 4, 10 + 20 + 3), frame);
		EXPECT_EQ(pixel(10 + 60 + 4, 10 + 20 + 3), text);
		// Inside the track under the first page: empty, or the thumb.
		EXPECT_EQ(pixel(10 + 20 + 4, 10 + 20 + 12), black);
		EXPECT_EQ(pixel(10 + 60 + 4, 10 + 20 + 12), text);
	});
}

} // End of anonymous namespace
