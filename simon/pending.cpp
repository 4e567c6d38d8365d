// Simon engine: the operations of the parts still to come, with the least body that
// keeps the game running; each moves to its own file when its part is built.
#include "simon/simon.h"

#include "common/debug.h"

#include <cstdlib>

namespace Simon {

// The game-script interpreter: no line runs yet.
int SimonEngine::startSubroutine(Subroutine *) {
	return -1;
}

int SimonEngine::startSubroutineEx(Subroutine *sub) {
	return startSubroutine(sub);
}

// The icons come with the hit areas.
void SimonEngine::readIconFile() {
}

void SimonEngine::vc34_mouseOff() {
	_mouseHideCount = 200;
	_leftButtonDown = 0;
}

void SimonEngine::flushPendingText() {
}

// The VGA interpreter: no sprites run yet.
void SimonEngine::vgaTimerCallback() {
}

void SimonEngine::allocVgaMemory() {
	_vgaBufferBase = (byte *)calloc(_vgaBufferSize, 1);
	if (!_vgaBufferBase)
		error("Out of VGA memory");
	_vgaBufStart = _vgaBufFree = _vgaBufferBase;
	_vgaBufEnd = _vgaBufferBase + _vgaBufferSize;
}

byte *SimonEngine::allocVgaBuffer(uint32 size) {
	if (size > (uint32)(_vgaBufEnd - _vgaBufStart))
		error("allocVgaBuffer: %u bytes do not fit the VGA memory", size);
	if (size > (uint32)(_vgaBufEnd - _vgaBufFree))
		_vgaBufFree = _vgaBufStart;
	byte *block = _vgaBufFree;
	_vgaBufFree += size;
	return block;
}

// The player's input loop: nothing to wait for yet.
void SimonEngine::waitForSentence() {
}

void SimonEngine::executeSentence() {
}

void SimonEngine::refreshChildIcons(Item *) {
}

void SimonEngine::layoutItemIcons(uint, Item *, int, int) {
}

void SimonEngine::mouseOff() {
}

void SimonEngine::mouseOn() {
}

// Save games: the request is dropped.
void SimonEngine::quickSaveOrLoad() {
	_quickRequestKind = 0;
}

// The debugger: none yet.
bool SimonEngine::isDebuggerAttached() const {
	return false;
}

void SimonEngine::debuggerOnFrame() {
}

void SimonEngine::attachDebugger(const char *) {
}

void SimonEngine::createDebugger() {
}

void SimonEngine::deleteDebugger() {
}

} // End of namespace Simon
