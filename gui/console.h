// The drop-down text console of the debuggers: scroll-back, line editing, history, Tab.
#ifndef GUI_CONSOLE_H
#define GUI_CONSOLE_H

#include "common/debug.h"
#include "graphics/surface.h"
#include "gui/dialog.h"

#include <cstdarg>

namespace Graphics {
class Font;
}

namespace GUI {

class ScrollBarWidget;

// A box across the top of the overlay that slides down when opened and up when closed.
// Text is kept as fixed-width lines in a 32 KB ring; the oldest lines give way to new
// output. The user types after the prompt ") "; each entered line goes to the input
// callback, Tab to the completion callback. Escape, '~' and '#' close the console. The
// buffer, the history and the cursor survive between openings.
class ConsoleDialog : public Dialog {
public:
	// Returns false to close the console.
	typedef bool (*InputCallbackProc)(ConsoleDialog *console, const char *input, void *refCon);
	// Returns true after storing in completion a text allocated with new[], which the
	// console inserts at the cursor and deletes.
	typedef bool (*CompletionCallbackProc)(ConsoleDialog *console, const char *input, char *&completion, void *refCon);

	// The box's size as fractions of the overlay's (the debuggers use 1.0 and 0.67).
	ConsoleDialog(float widthPercent, float heightPercent);
	~ConsoleDialog() override;

	void open() override;
	void close() override;
	void drawDialog() override;

	void handleIdleTick() override;
	void handleMouseWheel(int x, int y, int direction) override;
	void handleKeyDown(uint16 ascii, int keycode, int modifiers) override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void handleScreenChanged() override;

	// Formatted output, cut to 2047 characters; returns the formatter's result (the
	// length the whole text would have).
	int printf(const char *format, ...) PELLMAR_PRINTF(2, 3);
	int vprintf(const char *format, va_list args);
	// Writes the text at the cursor; '\n' starts a new line.
	void print(const char *str);
	void putchar(int c);

	void setInputCallback(InputCallbackProc proc, void *refCon) {
		_callbackProc = proc;
		_callbackRefCon = refCon;
	}
	void setCompletionCallback(CompletionCallbackProc proc, void *refCon) {
		_completionCallbackProc = proc;
		_completionCallbackRefCon = refCon;
	}

	// Starts the closing slide, unless a slide is running.
	void slideUpAndClose();

protected:
	enum {
		kBufferSize = 32768,
		kLineBufferSize = 256, // a history entry: 255 characters and the terminator
		kHistorySize = 20,
		kPrintBufferSize = 2048
	};
	enum SlideMode { kNoSlideMode = 0, kUpSlideMode = 1, kDownSlideMode = 2 };

	Graphics::Surface _canvas; // the darkened screen under the box; no pixels until drawn
	const Graphics::Font *_font;

	char _buffer[kBufferSize]; // position p lives at p mod kBufferSize
	int _linesInBuffer;
	int _lineWidth; // characters per line
	int _linesPerPage;

	int _currentPos;        // the cursor: where the next character goes
	int _scrollLine;        // the line shown in the bottom row
	int _firstLineInBuffer; // the oldest line still in the ring

	int _promptStartPos; // first character of the input; -1 before the first prompt
	int _promptEndPos;   // just after the input's last character; -1 before the first prompt
	bool _printedWhileClosed; // output has moved the cursor off the input: prompt again

	bool _caretVisible;
	uint32 _caretTime; // next blink

	int _slideMode;
	uint32 _slideTime; // start of the running slide

	ScrollBarWidget *_scrollBar;

	InputCallbackProc _callbackProc;
	void *_callbackRefCon;
	CompletionCallbackProc _completionCallbackProc;
	void *_completionCallbackRefCon;

	char _history[kHistorySize][kLineBufferSize]; // a ring of zero-terminated lines
	int _historySize;  // entries used
	int _historyIndex; // the slot the next entered line goes to
	int _historyLine;  // steps back from the line being typed (0)
	// The line being typed, kept while the user steps through the history.
	char _typedLine[kLineBufferSize];

	float _widthPercent;
	float _heightPercent;

	char &bufferAt(int pos) { return _buffer[pos % kBufferSize]; }
	// The longest input the ring holds together with the prompt's line.
	int maxInputLength() const { return kBufferSize - 2 * _lineWidth; }

	void putcharIntern(int c);
	void nextLine();
	void updateScrollBuffer();
	void scrollToCurrent();

	void insertIntoPrompt(const char *str);
	void killChar();
	void killLine();
	void killLastWord();
	void specialKeys(int keycode);

	void addToHistory(const char *str);
	void historyScroll(int direction);

	void drawCaret(bool erase);
	// A new zero-terminated copy (new[]) of the buffer from start to end.
	char *copyRange(int start, int end);
};

} // End of namespace GUI

#endif
