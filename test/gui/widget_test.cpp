// Widgets: the chain, absolute positions, drawing with frame and background, labels,
// buttons, check boxes, sliders and picture widgets.
#include "gui/widget.h"

#include "gui_fixture.h"

#include <cstring>

namespace {

using GuiTest::GuiFixture;
using GuiTest::ScriptedDialog;
using GuiTest::SpyWidget;

// Puts widgets on a dialog at (40, 30) and checks them in two ways: by calling their handlers
// directly and reading the commands the dialog recorded, or by drawing them inside runAndCheck and
// reading pixels. Handlers take positions relative to the widget, while pixel and count take
// absolute ones, so a widget at (10, 10) is looked for at (50, 40). Commands are recorded as
// pairs, the command followed by its data, so a vector of four entries means two commands.
class WidgetTest : public GuiFixture {
protected:
	ScriptedDialog d{40, 30, 200, 150};
	void TearDown() override {
		if (d.isVisible())
			d.close();
	}
	// How many pixels of the rectangle have the colour.
	int count(int x, int y, int w, int h, OverlayColor c) const {
		int n = 0;
		for (int j = y; j < y + h; j++)
			for (int i = x; i < x + w; i++)
				n += pixel(i, j) == c;
		return n;
	}
};

// A container: its children are positioned inside it and found through it; as with
// every container, deleting its own chain is its business.
class BoxWidget : public SpyWidget {
public:
	using SpyWidget::SpyWidget;
	// Deleting the head is enough, as a widget takes the rest of its chain with it.
	~BoxWidget() override { delete _firstWidget; }
	// The position is relative to the box. A spot without a child gives the box itself, so a
	// lookup from the dialog never comes back empty inside it.
	GUI::Widget *findWidget(int x, int y) override {
		GUI::Widget *w = findWidgetInChain(_firstWidget, x, y);
		return w ? w : this;
	}
};

TEST_F(WidgetTest, ChainRunsNewestFirstAndTheHeadDeletesIt) {
	int destroyed = 0;
	ScriptedDialog *dlg = new ScriptedDialog(0, 0, 100, 100);
	SpyWidget *a = new SpyWidget(dlg, 0, 0, 1, 1);
	SpyWidget *b = new SpyWidget(dlg, 0, 0, 1, 1);
	SpyWidget *c = new SpyWidget(dlg, 0, 0, 1, 1);
	for (SpyWidget *w : {a, b, c})
		w->destroyed = &destroyed;
	EXPECT_EQ(dlg->_firstWidget, c);
	EXPECT_EQ(c->_next, b);
	EXPECT_EQ(b->_next, a);
	EXPECT_EQ(a->_next, nullptr);
	EXPECT_EQ(a->_type, 0u);
	EXPECT_EQ(a->_id, 0);
	EXPECT_FALSE(a->_hasFocus);
	// The dialog deletes only the head of the chain; the count of 3 shows that the deletion ran on
	// through b to a.
	delete dlg;
	EXPECT_EQ(destroyed, 3);
}

TEST_F(WidgetTest, FindWidgetAsksContainersForTheirChild) {
	BoxWidget *box = new BoxWidget(&d, 100, 50, 60, 60);
	SpyWidget *inner = new SpyWidget(box, 10, 10, 20, 20);
	SpyWidget *plain = new SpyWidget(&d, 0, 0, 30, 30);
	EXPECT_EQ(d.findWidget(0, 0), plain);
	EXPECT_EQ(d.findWidget(29, 29), plain);
	EXPECT_EQ(d.findWidget(30, 29), nullptr);
	// Dialog (115, 65) is (15, 15) inside the box, and the inner widget covers 10 to 29 there.
	EXPECT_EQ(d.findWidget(115, 65), inner);
	EXPECT_EQ(d.findWidget(105, 55), box);
	// The box covers columns 100 to 159, so 160 is the first one outside.
	EXPECT_EQ(d.findWidget(160, 50), nullptr);
	// Absolute positions add up the bosses.
	EXPECT_EQ(inner->getAbsX(), 40 + 100 + 10);
	EXPECT_EQ(inner->getAbsY(), 30 + 50 + 10);
	EXPECT_EQ(box->getChildX(), 140);
}

TEST_F(WidgetTest, CommandsAndFocusRequestsGoToTheBoss) {
	SpyWidget *w = new SpyWidget(&d, 0, 0, 10, 10, true);
	d.open();
	w->handleCommand(nullptr, GUI::fourCC("abcd"), 5);
	EXPECT_EQ(d.commands, (std::vector<uint32>{GUI::fourCC("abcd"), 5u}));
	// No click was sent: the widget already has the focus once the dialog is open.
	EXPECT_TRUE(d.hasFocus(w));
	w->releaseFocus();
	EXPECT_FALSE(d.hasFocus(w));
}

TEST_F(WidgetTest, DrawShowsBackgroundFrameAndChildrenAtTheAbsolutePlace) {
	BoxWidget *box = new BoxWidget(&d, 10, 10, 40, 30, false, GUI::kWidgetEnabled | GUI::kWidgetBorder | GUI::kWidgetClearBg);
	SpyWidget *child = new SpyWidget(box, 5, 5, 10, 10);
	SpyWidget *hidden = new SpyWidget(&d, 100, 100, 10, 10, false, GUI::kWidgetInvisible);
	runAndCheck(d, [&] {
		EXPECT_EQ(box->drawCount, 1);
		EXPECT_EQ(child->drawCount, 1);
		EXPECT_EQ(hidden->drawCount, 0);
		const int x = 50, y = 40; // absolute
		EXPECT_EQ(pixel(x + 5, y), g_gui._color);              // lit top edge
		EXPECT_EQ(pixel(x + 39, y + 5), g_gui._shadowcolor);   // dark right edge
		// The child ends at column 14 and row 14 of the box, so this pixel shows the box's own
		// cleared background.
		EXPECT_EQ(pixel(x + 20, y + 15), g_gui._bgcolor);      // cleared inside

		// Pressed look: the frame's colours exchanged.
		box->_flags |= GUI::kWidgetInvBorder;
		// Changing the flag alone paints nothing; the new frame needs a draw.
		box->draw();
		EXPECT_EQ(pixel(x + 5, y), g_gui._shadowcolor);
		EXPECT_EQ(pixel(x + 39, y + 5), g_gui._color);
	});
	// While drawing, the position is absolute, as RectSpy records below. If it were not put back,
	// a second draw would add the boss's position again.
	EXPECT_EQ(box->_x, 10); // its own position again after drawing
}

// Records the rectangle drawWidget got.
class RectSpy : public SpyWidget {
public:
	using SpyWidget::SpyWidget;
	int rx = 0, ry = 0, rw = 0, rh = 0;
	bool hilite = false;
	// Copies the rectangle while it is in force, since draw puts the old values back afterwards.
	// The base version is not called, so the draw is counted here.
	void drawWidget(bool h) override {
		rx = _x;
		ry = _y;
		rw = _w;
		rh = _h;
		hilite = h;
		drawCount++;
	}
};

TEST_F(WidgetTest, BorderShrinksTheContentRectangle) {
	RectSpy *w = new RectSpy(&d, 10, 20, 50, 30, false, GUI::kWidgetEnabled | GUI::kWidgetBorder | GUI::kWidgetHilite);
	runAndCheck(d, [&] {
		// The frame takes 4 pixels on each side: the content starts at 54 on both axes and
		// measures 50 - 8 = 42 by 30 - 8 = 22.
		EXPECT_EQ(w->rx, 40 + 10 + 4);
		EXPECT_EQ(w->ry, 30 + 20 + 4);
		EXPECT_EQ(w->rw, 42);
		EXPECT_EQ(w->rh, 22);
		EXPECT_TRUE(w->hilite);
	});
	EXPECT_EQ(w->_w, 50);
}

TEST_F(WidgetTest, NothingIsDrawnWhenTheBossIsHidden) {
	BoxWidget *box = new BoxWidget(&d, 10, 10, 40, 30);
	SpyWidget *child = new SpyWidget(box, 5, 5, 10, 10);
	box->draw(); // the dialog is not open, so not visible
	EXPECT_EQ(box->drawCount, 0);
	EXPECT_EQ(child->drawCount, 0);
	runAndCheck(d, [&] {
		box->_flags |= GUI::kWidgetInvisible;
		// Opening the dialog may already have drawn the child, so the check compares with this
		// count and not with 0.
		const int before = child->drawCount;
		child->draw();
		box->draw();
		EXPECT_EQ(child->drawCount, before);
	});
}

TEST_F(WidgetTest, StaticTextLabelsAndValues) {
	GUI::StaticTextWidget *t = new GUI::StaticTextWidget(&d, 0, 0, 50, 10, "Volume", Graphics::kTextAlignRight);
	EXPECT_EQ(t->_type, GUI::kStaticTextWidget);
	EXPECT_EQ(t->_flags, GUI::kWidgetEnabled);
	EXPECT_STREQ(t->labelText().c_str(), "Volume");
	t->setValue(-192);
	EXPECT_STREQ(t->labelText().c_str(), "-192");
	t->setLabel("x");
	EXPECT_STREQ(t->labelText().c_str(), "x");

	// Left alignment brings the short text into the 12 columns that are counted below.
	t->setAlign(Graphics::kTextAlignLeft);
	t->setLabel("Hi");
	GUI::StaticTextWidget *off = new GUI::StaticTextWidget(&d, 0, 20, 50, 10, "Hi", Graphics::kTextAlignLeft);
	off->_flags = 0;
	runAndCheck(d, [&] {
		EXPECT_GT(count(40, 30, 12, 10, g_gui._textcolor), 5);
		EXPECT_GT(count(40, 50, 12, 10, g_gui._color), 5); // disabled: the frame colour
		EXPECT_EQ(count(40, 50, 12, 10, g_gui._textcolor), 0);
	});
}

TEST_F(WidgetTest, ButtonSendsOnAReleaseInsideOnly) {
	GUI::ButtonWidget *b = d.addButton(&d, 10, 10, "OK", GUI::fourCC("ok  "), 'o', GUI::kNormalWidgetSize);
	EXPECT_EQ(b->_flags, 0x29);
	EXPECT_EQ(b->getTarget(), &d);
	// The button is 72 by 16, so column 72 and row 16 are the first ones outside, and (71, 15) is
	// the last pixel that counts. A release is enough; no press has to come before it.
	b->handleMouseUp(72, 5, 1, 1);
	b->handleMouseUp(-1, 5, 1, 1);
	b->handleMouseUp(5, 16, 1, 1);
	EXPECT_TRUE(d.commands.empty());
	b->handleMouseUp(71, 15, 1, 1);
	EXPECT_EQ(d.commands, (std::vector<uint32>{GUI::fourCC("ok  "), 0u}));
	b->_flags &= ~GUI::kWidgetEnabled;
	b->handleMouseUp(5, 5, 1, 1);
	// Still the one pair from before: the disabled button sent nothing.
	EXPECT_EQ(d.commands.size(), 2u);
}

TEST_F(WidgetTest, ButtonLightsUpUnderThePointer) {
	GUI::ButtonWidget *b = d.addButton(&d, 10, 10, "OK", 1, 0, GUI::kNormalWidgetSize);
	runAndCheck(d, [&] {
		const int x = 50, y = 40;
		EXPECT_GT(count(x, y, 72, 16, g_gui._textcolor), 5);
		b->handleMouseEntered(0);
		EXPECT_TRUE(b->_flags & GUI::kWidgetHilite);
		// Entering redraws the button by itself. None of the normal text colour may be left, so
		// the whole label has changed.
		EXPECT_EQ(count(x, y, 72, 16, g_gui._textcolor), 0);
		EXPECT_GT(count(x, y, 72, 16, g_gui._textcolorhi), 5);
		b->handleMouseLeft(0);
		EXPECT_FALSE(b->_flags & GUI::kWidgetHilite);
		EXPECT_EQ(count(x, y, 72, 16, g_gui._textcolorhi), 0);
	});
}

TEST_F(WidgetTest, CheckboxTogglesAndReportsItsState) {
	GUI::CheckboxWidget *c = d.addCheckbox(&d, 10, 10, "Subtitles", GUI::fourCC("subt"), 0, GUI::kNormalWidgetSize);
	EXPECT_EQ(c->_flags, GUI::kWidgetEnabled);
	EXPECT_FALSE(c->getState());
	c->handleMouseUp(2, 2, 1, 1);
	EXPECT_TRUE(c->getState());
	EXPECT_TRUE(c->_flags & GUI::kWidgetInvBorder);
	c->handleMouseUp(2, 2, 1, 1);
	EXPECT_FALSE(c->getState());
	c->handleMouseUp(500, 2, 1, 1); // outside
	// Two toggles make two pairs; the release outside adds none.
	EXPECT_EQ(d.commands, (std::vector<uint32>{GUI::fourCC("subt"), 1u, GUI::fourCC("subt"), 0u}));
	// The same state again: sent, not redrawn.
	c->setState(false);
	EXPECT_EQ(d.commands.size(), 6u);
	EXPECT_EQ(d.commands[5], 0u);
	EXPECT_FALSE(c->_flags & GUI::kWidgetInvBorder);
	// Unlike a button, a check box does not light up under the pointer.
	c->handleMouseEntered(0);
	EXPECT_FALSE(c->_flags & GUI::kWidgetHilite);
	c->_flags &= ~GUI::kWidgetEnabled;
	c->handleMouseUp(2, 2, 1, 1);
	EXPECT_FALSE(c->getState());
}

TEST_F(WidgetTest, CheckboxDrawsItsCrossOnlyWhenOn) {
	GUI::CheckboxWidget *c = d.addCheckbox(&d, 10, 10, "", GUI::fourCC("subt"), 0, GUI::kNormalWidgetSize);
	runAndCheck(d, [&] {
		// The box is sized by the font height, so the positions are worked out from it. The label
		// is empty so that no text pixel gets into the counts.
		const int x = 50, y = 40, f = g_gui.getFontHeight();
		EXPECT_EQ(count(x + 2, y + 2, f, f, g_gui._textcolor), 0);
		c->setState(true);
		// The two diagonals of the normal size.
		EXPECT_EQ(pixel(x + 4, y + 4), g_gui._textcolor);
		EXPECT_EQ(pixel(x + f - 1, y + f - 1), g_gui._textcolor);
		EXPECT_EQ(pixel(x + 4, y + f - 1), g_gui._textcolor);
		// Each diagonal runs from 4 to f - 1, which is f - 4 pixels. Twice that holds only for an
		// even font height: with an odd one the diagonals would share their middle pixel and the
		// count would be one less.
		EXPECT_EQ(count(x + 2, y + 2, f, f, g_gui._textcolor), 2 * (f - 4));
		EXPECT_EQ(pixel(x, y + 1), g_gui._color);
	});
}

TEST_F(WidgetTest, SliderMapsPositionsToValues) {
	GUI::SliderWidget *s = d.addSlider(&d, 10, 10, GUI::fourCC("muvc"), GUI::kNormalWidgetSize);
	EXPECT_EQ(s->_flags, 0x121);
	s->setMaxValue(256);
	s->handleMouseDown(81, 3, 1, 1);
	EXPECT_EQ(s->getValue(), 256);
	s->handleMouseMoved(40, 3, 1);
	// Position 40 of 81 gives 40 * 256 / 81 = 126.4, cut to 126.
	EXPECT_EQ(s->getValue(), 126);
	s->handleMouseMoved(200, 3, 1);
	s->handleMouseMoved(300, 3, 1); // still the maximum: no further command
	s->handleMouseMoved(-5, 3, 1);  // left of the slider: ignored
	EXPECT_EQ(s->getValue(), 256);
	// The release sends the value once more although it has not changed, which makes the fourth
	// pair.
	s->handleMouseUp(300, 3, 1, 1);
	const uint32 cmd = GUI::fourCC("muvc");
	EXPECT_EQ(d.commands, (std::vector<uint32>{cmd, 256u, cmd, 126u, cmd, 256u, cmd, 256u}));
	// Not dragging: moves change nothing.
	s->handleMouseMoved(10, 3, 0);
	EXPECT_EQ(s->getValue(), 256);
	s->_flags &= ~GUI::kWidgetEnabled;
	s->handleMouseDown(10, 3, 1, 1);
	EXPECT_EQ(s->getValue(), 256);
	// Four pairs are still all there is: neither the move without a drag nor the press on the
	// disabled slider sent one.
	EXPECT_EQ(d.commands.size(), 8u);
}

TEST_F(WidgetTest, SliderBarFollowsTheValueAndStaysInItsBox) {
	GUI::SliderWidget *s = d.addSlider(&d, 10, 10, 1, GUI::kNormalWidgetSize);
	s->setValue(50);
	runAndCheck(d, [&] {
		const int x = 50, y = 40;
		// The bar's room starts 2 pixels in and measures 81 by 8. Half of 81 is 40.5, cut to 40
		// columns.
		EXPECT_EQ(count(x + 2, y + 2, 81, 8, g_gui._textcolor), 40 * 8);
		s->handleMouseEntered(0);
		EXPECT_EQ(count(x + 2, y + 2, 81, 8, g_gui._textcolorhi), 40 * 8);
		s->handleMouseLeft(0);
		// Set outside the range, or with an empty range: a bar within the box, no crash.
		s->setValue(-20);
		s->draw();
		EXPECT_EQ(count(x + 2, y + 2, 81, 8, g_gui._textcolor), 0);
		s->setValue(500);
		s->draw();
		// The area counted is wider and higher than the bar's room, so a bar running out of it
		// would raise the count above 81 * 8 = 648.
		EXPECT_EQ(count(x, y, 100, 12, g_gui._textcolor), 81 * 8);
		s->setMinValue(100);
		s->setMaxValue(100);
		// Minimum and maximum are equal, so scaling by their difference would divide by zero.
		// Getting through the draw is the whole check.
		s->draw();
	});
}

TEST_F(WidgetTest, GraphicsWidgetShowsSixteenBitPicturesOnly) {
	GUI::GraphicsWidget *g = new GUI::GraphicsWidget(&d, 10, 10, 80, 60);
	EXPECT_EQ(g->_flags, 0x21);
	EXPECT_EQ(g->_type, GUI::kGraphicsWidget);
	// A source whose rows lie further apart than its width.
	std::vector<uint16> src(8 * 4, 0);
	// The three spare entries at the end of a row stay 0. Every picture pixel has its own value,
	// so a wrong row or column shows at once.
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 5; x++)
			src[y * 8 + x] = (uint16)(0x1000 + 16 * y + x);
	Graphics::Surface s{};
	s.pixels = src.data();
	s.w = 5;
	s.h = 4;
	// The pitch counts bytes: 8 entries of 2 bytes, though only 5 of them are picture.
	s.pitch = 16;
	s.bytesPerPixel = 2;
	g->setGfx(&s);
	runAndCheck(d, [&] {
		EXPECT_EQ(pixel(50, 40), 0x1000);
		// Column 4 of row 3 is 0x1000 + 0x30 + 4. Reading the rows without their gap would give
		// another value here.
		EXPECT_EQ(pixel(54, 43), 0x1034);
		EXPECT_EQ(pixel(55, 43), g_gui._bgcolor);

		// 8-bit: copied, but "No preview".
		std::vector<byte> src8(5 * 4, 3);
		Graphics::Surface s8{};
		s8.pixels = src8.data();
		s8.w = 5;
		s8.h = 4;
		s8.pitch = 5;
		s8.bytesPerPixel = 1;
		g->setGfx(&s8);
		g->draw();
		// The first picture's pixel must be gone, replaced by background.
		EXPECT_EQ(pixel(50, 40), g_gui._bgcolor);
		EXPECT_GT(count(50, 40, 80, 60, g_gui._textcolor), 20);
		// Nothing at all: "No preview" as well.
		g->setGfx(nullptr);
		g->draw();
		EXPECT_GT(count(50, 40, 80, 60, g_gui._textcolor), 20);
	});
}

} // End of anonymous namespace
