// The conversation panel: replies wrapped into lines, four shown at a time, highlighted
// and chosen whole.
#include "saga/interface.h"

#include "common/debug.h"
#include "saga/font.h"
#include "saga/gfx.h"
#include "saga/puzzle.h"
#include "saga/saga.h"
#include "saga/script.h"

#include <cstdlib>
#include <cstring>

namespace Saga {

// The configured wrap width wins when it is above zero. Otherwise the width of the panel's first
// button is used, or 0 if there is no such button.
int Interface::converseTextWidth() const {
	const int width = _vm->getDisplayInfo().converseMaxTextWidth;
	if (width > 0)
		return width;
	const UiButton *b = _conversePanel.button(0);
	return b ? b->width : 0;
}

int Interface::converseTextHeight() const {
	const int height = _vm->getDisplayInfo().converseTextHeight;
	if (height > 0)
		return height;
	const UiButton *b = _conversePanel.button(0);
	return b ? b->height : 0;
}

// Takes the smaller of the configured line count and the number of text buttons, so that scrolling
// and drawing do not count on rows the panel has no button for.
int Interface::converseVisibleLines() const {
	int textButtons = 0;
	for (int i = 0; i < _conversePanel.buttonsCount; i++)
		textButtons += _conversePanel.buttons[i].kind == kButtonConverseText;
	return MIN<int>(_vm->getDisplayInfo().converseTextLines, textButtons);
}

// The table owns its line texts, which converseAddText allocates with malloc. Setting each pointer
// to null after the free lets a second reset run without freeing anything twice.
void Interface::converseReset() {
	for (int i = 0; i < kConverseLinesMax; i++) {
		ConverseLine &line = _converseLines[i];
		free(line.text);
		line.text = nullptr;
		line.replyIndex = -1;
		line.lineInReply = 0;
		line.replyId = line.replyFlags = line.replyBit = 0;
	}
	_converseLineCount = _converseReplyCount = 0;
	_converseFirstLine = _converseLastFirstLine = 0;
	_converseHighlight = -1;
}

// Splits one reply at spaces into lines that share its id, flags and bit. Returns true when the
// reply cannot be stored whole: the line table is full, or a word is wider than the panel.
bool Interface::converseAddText(const char *text, int replyId, byte replyFlags, int replyBit) {
	char buffer[kConverseTextMax];
	if (strlen(text) >= kConverseTextMax)
		warning("Interface::converseAddText: reply of %u bytes cut to %d", (unsigned)strlen(text), kConverseTextMax - 1);
	// strncpy leaves out the terminator when it cuts the text, so the last byte is set by hand.
	strncpy(buffer, text, kConverseTextMax - 1);
	buffer[kConverseTextMax - 1] = 0;

	Font *font = _vm->_font;
	const FontId fontId = font->fontForRole(0);
	const int maxWidth = converseTextWidth();
	char *rest = buffer;
	for (int k = 0;; k++) {
		const int len = (int)strlen(rest);
		int n = len;
		// Searches backwards for the longest piece that fits and ends at a space or at the
		// terminator. With "go to town" and room for about seven characters, n starts at 10,
		// fails, and stops at 5: "go to" becomes this line and "town" is left for the next.
		for (; n >= 0; n--)
			// A count of 0 measures the whole text.
			if ((rest[n] == 0 || rest[n] == ' ') && (n == 0 ? 0 : font->getStringWidth(fontId, rest, n, kFontNormal)) <= maxWidth)
				break;
		if (n < 0)
			return true;
		if (_converseLineCount == kConverseLinesMax)
			return true;
		ConverseLine &line = _converseLines[_converseLineCount++];
		line.text = (char *)malloc(n + 1);
		if (!line.text)
			error("Interface::converseAddText(): not enough memory");
		memcpy(line.text, rest, n);
		line.text[n] = 0;
		line.replyIndex = _converseReplyCount;
		line.lineInReply = k;
		line.replyId = replyId;
		line.replyFlags = replyFlags;
		line.replyBit = replyBit;
		if (n == len)
			break;
		// Skips the space that ended the line, so it is not carried over to the next one.
		rest += n + 1;
	}
	// Raised after the loop, so the lines of one reply all carry the same replyIndex. Drawing
	// compares that number to highlight the reply as a whole.
	_converseReplyCount++;
	return false;
}

void Interface::converseShowFromTop() {
	_converseFirstLine = 0;
	// The last allowed first line keeps the panel filled: 7 lines with 4 visible give 3, while 3
	// lines give 0 and no scrolling.
	_converseLastFirstLine = MAX(0, _converseLineCount - converseVisibleLines());
	redraw();
}

void Interface::converseDisplayTextLines() {
	if (_conversePanel.buttonsCount < 6)
		return;
	Surface &backBuffer = _vm->_screen->backBuffer();
	Font *font = _vm->_font;
	const FontId fontId = font->fontForRole(0);
	const int lines = converseVisibleLines();
	const UiButton &first = _conversePanel.buttons[0];
	const Common::Rect bullets((int16)(_conversePanel.x + first.left), (int16)(_conversePanel.y + first.top),
	                           (int16)(_conversePanel.x + first.left + 8),
	                           (int16)(_conversePanel.y + first.top + lines * converseTextHeight()));
	backBuffer.fillRect(bullets, 11);

	int row = 0;
	for (int i = 0; i < _conversePanel.buttonsCount && row < lines; i++) {
		const UiButton &button = _conversePanel.buttons[i];
		if (button.kind != kButtonConverseText)
			continue;
		// row counts text buttons rather than panel buttons, so arrows between them do not leave a
		// gap in the text.
		const int l = _converseFirstLine + row++;
		if (l >= _converseLineCount)
			break;
		const ConverseLine &line = _converseLines[l];
		int foreground = 147, background = 11;
		// Compares reply numbers, not line numbers: with the pointer on the second line of a
		// three-line reply, all its visible lines light up.
		if (_converseHighlight >= 0 && _converseLines[_converseHighlight].replyIndex == line.replyIndex) {
			foreground = 1;
			background = _vm->leftMouseButtonPressed() ? 10 : 11;
		}
		Common::Rect rect = _conversePanel.buttonRect(button);
		rect.left = (int16)(rect.left + 8);
		backBuffer.fillRect(rect, background);
		if (line.lineInReply == 0) {
			static const char kBullet[2] = { (char)0xB7, 0 };
			font->drawText(fontId, &backBuffer, kBullet, Common::Point((int16)(rect.left - 6), rect.top), 186, 15,
			               kFontEffectShadow | kFontEffectNoMap);
		}
		font->drawText(fontId, &backBuffer, line.text, Common::Point((int16)(rect.left + 1), rect.top), foreground, 15,
		               kFontEffectShadow);
	}
	// An arrow is drawn here when there is something to scroll to in its direction.
	if (_converseFirstLine != 0 && _converseUpButton)
		drawArrowButton(_conversePanel, _converseUpButton);
	if (_converseFirstLine != _converseLastFirstLine && _converseDownButton)
		drawArrowButton(_conversePanel, _converseDownButton);
}

// Turns a visible row into a line index, or -1 for a row below the last line. Redraws on a change
// only, so moving within one row costs nothing.
void Interface::converseHighlight(int row) {
	const int line = _converseFirstLine + row < _converseLineCount ? _converseFirstLine + row : -1;
	if (line != _converseHighlight) {
		_converseHighlight = line;
		redraw();
	}
}

void Interface::converseScroll(int delta) {
	if ((delta < 0 && _converseFirstLine + delta >= 0) || (delta > 0 && _converseFirstLine < _converseLastFirstLine)) {
		_converseFirstLine += delta;
		redraw();
	}
}

void Interface::converseChoose(int key) {
	const int row = key - '1';
	if (row < 0 || row >= _converseLineCount)
		return;
	converseHighlight(row);
	if (_converseHighlight < 0)
		return;
	const ConverseLine &line = _converseLines[_converseHighlight];
	// Copied out first, so the puzzle call below does not depend on the line table still being
	// unchanged after deliverReply.
	const int replyId = line.replyId;
	_vm->_script->deliverReply(replyId, line.replyFlags, line.replyBit);
	if (_vm->_puzzle->isActive())
		_vm->_puzzle->reply(replyId);
	_converseHighlight = -1;
}

void Interface::conversePanelHover(const Common::Point &point) {
	UiButton *oldButton = _conversePanel.currentButton;
	// With both mouse buttons up, the arrows are released before the hit test, so the scroll
	// further down stops.
	if (!_vm->leftMouseButtonPressed() && !_vm->rightMouseButtonPressed()) {
		if (_converseUpButton)
			_converseUpButton->state = 0;
		if (_converseDownButton)
			_converseDownButton->state = 0;
	}
	UiButton *button = _conversePanel.hitTest(point, kHitAll);
	_conversePanel.currentButton = button;
	if (!button) {
		_converseHighlight = -1;
		if (oldButton)
			redraw();
		return;
	}
	if (button->kind == kButtonConverseText) {
		converseHighlight(button->code);
	} else if (button->kind == kButtonArrow) {
		// An arrow pressed by conversePanelClick has state 1 and scrolls one more step on each
		// hover call until the release above clears it.
		if (button->state == 1)
			converseScroll(button->code);
		redraw();
	}
}

void Interface::conversePanelClick(const Common::Point &point) {
	UiButton *button = _conversePanel.hitTest(point, kHitAll);
	_conversePanel.currentButton = button;
	if (!button)
		return;
	if (button->kind == kButtonConverseText) {
		converseChoose(button->key);
	} else if (button->kind == kButtonArrow) {
		button->state = 1;
		converseScroll(button->code);
	}
}

} // End of namespace Saga
