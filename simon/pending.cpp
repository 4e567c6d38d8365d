// Simon engine: the operations of the parts still to come, with the least body that
// keeps the game running; each moves to its own file when its part is built.
#include "simon/simon.h"

#include "common/debug.h"

#include <cstdlib>

namespace Simon {

// The icons come with the hit areas.
void SimonEngine::readIconFile() {
}

void SimonEngine::flushPendingText() {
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

void SimonEngine::handleMouseMoved() {
}

void SimonEngine::handleKeyCommand() {
}

void SimonEngine::skipSpeech() {
}

void SimonEngine::setWindowTextColour(TextWindowRecord *, uint) {
}

// Save games: the request is dropped.
void SimonEngine::quickSaveOrLoad() {
	_quickRequestKind = 0;
}

// The debugger and the dumps: none yet.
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

void SimonEngine::dumpVgaInstruction() {
}

void SimonEngine::dumpSubroutine(Subroutine *) {
}

void SimonEngine::dumpOpcodeLine() {
}

void SimonEngine::dumpVgaScript(const byte *, uint, uint) {
}

void SimonEngine::dumpImage(uint) {
}

void SimonEngine::dumpSpriteList() {
}

} // End of namespace Simon
