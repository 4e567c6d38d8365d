// A console whose text can be read back: the output since a mark, line by line with
// trailing blanks removed.
#ifndef TEST_SUPPORT_READABLE_CONSOLE_H
#define TEST_SUPPORT_READABLE_CONSOLE_H

#include "gui/console.h"

#include <string>

namespace TestSupport {

class ReadableConsole : public GUI::ConsoleDialog {
public:
	ReadableConsole()
	    : ConsoleDialog(1.0f, 0.67f) {}

	int mark() const { return _currentPos; }
	// Output older than the ring holds is gone; what is left of it is returned.
	std::string since(int mark) {
		std::string out;
		const int lastLine = _currentPos / _lineWidth;
		if (mark < _firstLineInBuffer * _lineWidth)
			mark = _firstLineInBuffer * _lineWidth;
		for (int line = mark / _lineWidth; line <= lastLine; line++) {
			const int from = line == mark / _lineWidth ? mark : line * _lineWidth;
			const int to = line == lastLine ? _currentPos : (line + 1) * _lineWidth;
			std::string text;
			for (int p = from; p < to; p++)
				text += bufferAt(p);
			while (!text.empty() && text.back() == ' ')
				text.pop_back();
			out += text;
			if (line < lastLine)
				out += '\n';
		}
		return out;
	}
};

} // End of namespace TestSupport

#endif
