// The credits: pages of text lines laid out in a 3 x 3 grid while the game goes on.
#ifndef QUEEN_CREDITS_H
#define QUEEN_CREDITS_H

#include "queen/defs.h"

namespace Queen {

class QueenEngine;
class TextLineReader;

class Credits {
public:
	Credits(QueenEngine *vm, const char *filename);
	~Credits();

	// Once a frame: counts the shown page down or reads and shows the next one.
	void update();
	// A page waiting for the next room is cleared.
	void nextRoom();
	bool running() const { return _running; }

	int pause() const { return _pause; }
	int count() const { return _count; }

private:
	Credits(const Credits &);
	Credits &operator=(const Credits &);

	struct Line {
		int16 x, y, color, fontSize;
		const char *text;
	};

	Line _list[19];
	bool _running;
	int _count;
	int _pause;
	int _justify;
	int _fontSize;
	int _color;
	int _zone;
	TextLineReader *_credits;
	QueenEngine *_vm;
};

} // End of namespace Queen

#endif
