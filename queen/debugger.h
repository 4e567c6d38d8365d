// The Queen debugger console.
#ifndef QUEEN_DEBUGGER_H
#define QUEEN_DEBUGGER_H

namespace Queen {

class QueenEngine;

class Debugger {
public:
	explicit Debugger(QueenEngine *vm);

	// Asks for the console to open at the next frame step, with entry as its first line.
	void attach(const char *entry = nullptr);
	bool isAttached() const { return _attached; }
	// Once a frame while attached: runs the console.
	void onFrame();

	// Bit 0: the room zones are drawn every frame.
	int flags() const { return _flags; }

	enum {
		DBG_AREAS = 1 << 0
	};

private:
	bool _attached;
	int _flags;
	[[maybe_unused]] QueenEngine *_vm; // used once the console lands
};

} // End of namespace Queen

#endif
