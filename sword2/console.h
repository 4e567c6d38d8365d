// Broken Sword 2: the debugger console, its commands and the on-screen debug text.
#ifndef SWORD2_CONSOLE_H
#define SWORD2_CONSOLE_H

#include "common/debug.h"
#include "common/types.h"

namespace Sword2 {

class Sword2Engine;

class Debugger {
public:
	explicit Debugger(Sword2Engine *vm);
	~Debugger();

	void onFrame();
	void attach(const char *entry = nullptr);
	bool isAttached() const;
	int consolePrintf(const char *format, ...) PELLMAR_PRINTF(2, 3);

	void makeDebugText();
	void drawDebugOverlay();

	uint32 _waitingFor;
	int32 _speechTextId;
	uint32 _playerGraphicType;
	uint32 _playerAnimRes;
	uint32 _playerAnimFrame;
	uint32 _playerAnimFrames;
	int16 _rectX1, _rectY1, _rectX2, _rectY2;
	uint8 _rectState;
	bool _rectMarking;
	bool _snrTest;

private:
	Sword2Engine *_vm;
};

} // End of namespace Sword2

#endif
