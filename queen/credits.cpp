// The credits: pages of text lines laid out in a 3 x 3 grid while the game goes on.
#include "queen/credits.h"

#include "common/debug.h"
#include "queen/display.h"
#include "queen/queen.h"
#include "queen/resource.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Queen {

namespace {

// Longest page pause a credits file may ask for, in tenths of its frames.
const long kMaxCreditsPause = 6000;

// The number of a ".i" or ".p" line, from its fourth character on; the file is outside
// data, so a number past what the field holds is cut to it with a warning.
int creditsLineNumber(const char *line, long maximum) {
	if (!line[2] || !line[3])
		return 0;
	const long value = strtol(line + 3, nullptr, 10);
	if (value < 0 || value > maximum) {
		warning("Credits: '%s' is outside 0..%ld", line, maximum);
		return value < 0 ? 0 : (int)maximum;
	}
	return (int)value;
}

} // End of anonymous namespace

Credits::Credits(QueenEngine *vm, const char *filename)
    : _running(true), _count(0), _pause(0), _justify(0), _fontSize(0), _color(0), _zone(0), _credits(nullptr),
      _vm(vm) {
	memset(_list, 0, sizeof(_list));
	uint32 size = 0;
	uint8 *buf = _vm->resource()->loadFile(filename, 0, &size);
	_credits = new TextLineReader(buf, size);
}

Credits::~Credits() {
	delete _credits;
}

void Credits::nextRoom() {
	if (_pause == -1) {
		_pause = 0;
		_vm->display()->clearTexts(0, 199);
	}
}

void Credits::update() {
	if (!_running)
		return;

	if (_pause > 0) {
		--_pause;
		if (!_pause)
			_vm->display()->clearTexts(0, 199);
		return;
	}

	if (_pause == -1)
		return;

	for (;;) {
		// A text without its end mark ends where the text does.
		if (_credits->atEnd()) {
			_running = false;
			return;
		}
		char *line = _credits->nextLine();

		if (strncmp(line, "EN", 2) == 0) {
			_running = false;
			return;
		}

		if (line[0] == '.') {
			const int c = tolower((unsigned char)line[1]);
			if (c >= '1' && c <= '9') {
				_zone = c - '1';
				continue;
			}
			switch (c) {
			case 'b':
				_fontSize = 1;
				break;
			case 's':
				_fontSize = 0;
				break;
			case 'c':
				_justify = 1;
				break;
			case 'l':
				_justify = 0;
				break;
			case 'r':
				_justify = 2;
				break;
			case 'i':
				_color = creditsLineNumber(line, 255);
				break;
			case 'p':
				_pause = creditsLineNumber(line, kMaxCreditsPause) * 10;
				if (_pause == 0)
					_pause = -1;
				for (int i = 0; i < _count; ++i) {
					_vm->display()->textCurrentColor((uint8)_list[i].color);
					_vm->display()->setText(_list[i].x, _list[i].y, _list[i].text);
				}
				_count = 0;
				return;
			default:
				break;
			}
			continue;
		}

		if (_count >= (int)(sizeof(_list) / sizeof(_list[0])))
			error("Credits::update(): more than %d lines on a page (_count < ((int)(sizeof(_list) / "
			      "sizeof(_list[0]))))",
			      (int)(sizeof(_list) / sizeof(_list[0])));
		Line &l = _list[_count];
		l.text = line;
		l.color = (int16)_color;
		l.fontSize = (int16)_fontSize;
		const int column = _zone % 3;
		switch (_justify) {
		case 0:
			l.x = (int16)(column * 106 + 8);
			break;
		case 1:
			l.x = (int16)(column * 106 + 54 - _vm->display()->textWidth(line) / 2);
			if (l.x < 8)
				l.x = 8;
			break;
		case 2:
			l.x = (int16)(column * 106 + 100 - _vm->display()->textWidth(line));
			break;
		}
		l.y = (int16)((_zone / 3) * 66 + _count * 10);
		++_count;
	}
}

} // End of namespace Queen
