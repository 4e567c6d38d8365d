// Broken Sword 2: the palette, its match table and the timed fades.
#include "sword2/screen.h"

#include "common/debug.h"
#include "common/system.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/sword2.h"

#include <cassert>
#include <cstring>

namespace Sword2 {

namespace {

// One entry for each colour of 6 bits per component, 262144 bytes in all.
const uint32 kMatchTableSize = 64 * 64 * 64;
// Milliseconds that must be exceeded between two steps of a fade.
const uint32 kFadeStepInterval = 25;
// Location 13 keeps a palette file in force while the game pauses and resumes.
const int32 kPaletteLocation = 13;

} // End of anonymous namespace

// Colours take four bytes each. With fadeNow 0 they only go into _palette and the platform keeps
// its old ones, so that a fade can bring them up later.
void Screen::setPalette(int16 startEntry, int16 noEntries, byte *colourTable, uint8 fadeNow) {
	assert(noEntries > 0);
	if (startEntry < 0 || startEntry + noEntries > 256)
		error("setPalette: colours %d to %d do not exist", startEntry, startEntry + noEntries - 1);
	memmove(_palette + 4 * startEntry, colourTable, 4 * noEntries);
	colourMixesChanged();
	if (fadeNow) {
		_vm->_system->setPalette(_palette + 4 * startEntry, startEntry, noEntries);
		requestFullRedraw();
	}
}

// Must follow every change to _palette or _paletteMatch, as the cached shades and blends are
// worked out from both.
void Screen::colourMixesChanged() {
	_mixesVersion++;
	memset(_shadeValid, 0, sizeof(_shadeValid));
	memset(_blendCache, 0, sizeof(_blendCache));
}

const byte *Screen::shadeTable(int m) {
	// Built on first use and kept until the palette changes. Components are scaled by (32 - m) /
	// 32: at m 8, 200 becomes 200 x 24 / 32 = 150.
	if (!_shadeValid[m]) {
		for (int p = 0; p < 256; p++)
			_shadeTable[m][p] = matchColour((uint8)((_palette[p * 4] * (32 - m)) >> 5), (uint8)((_palette[p * 4 + 1] * (32 - m)) >> 5),
			                                (uint8)((_palette[p * 4 + 2] * (32 - m)) >> 5));
		_shadeValid[m] = true;
	}
	return _shadeTable[m];
}

// Takes n eighths of p and the rest of q: components 200 and 40 at n 2 give (400 + 240) / 8 = 80.
byte Screen::mixColours(byte p, byte q, int n) {
	const byte c = matchColour((uint8)((_palette[p * 4] * n + _palette[q * 4] * (8 - n)) >> 3),
	                           (uint8)((_palette[p * 4 + 1] * n + _palette[q * 4 + 1] * (8 - n)) >> 3),
	                           (uint8)((_palette[p * 4 + 2] * n + _palette[q * 4 + 2] * (8 - n)) >> 3));
	// The bit 0x10 keeps a filled entry from ever being 0, the value of a cleared one. A pair has
	// one entry, so a new n replaces the old: n 3 with colour 0x2A is stored as 0x132A.
	_blendCache[p << 8 | q] = (uint16)((0x10 | n) << 8 | c);
	return c;
}

// Halves the stored colours themselves, so a second call darkens them again.
void Screen::dimPalette() {
	for (int i = 0; i < 256 * 4; i++)
		if (i % 4 != 3)
			_palette[i] >>= 1;
	colourMixesChanged();
	_vm->_system->setPalette(_palette, 0, 256);
	requestFullRedraw();
}

void Screen::installScreenPalette() {
	// startFade refuses to begin while another fade runs, so the fadeUp below would be lost
	// without this wait.
	waitForFade();
	byte *screenFile = _vm->_resman->openResource(_screenInfo.backgroundLayerId);
	memcpy(_paletteMatch, _vm->fetchPaletteMatchTable(screenFile), kMatchTableSize);
	colourMixesChanged();
	setPalette(0, 256, _vm->fetchPalette(screenFile), 0);
	// Forgets the last palette file, so that a later setFullPalette(0) takes the screen's own
	// colours.
	_lastPaletteRes = 0;
	_vm->_resman->closeResource(_screenInfo.backgroundLayerId);
	fadeUp(0.75f);
	_screenInfo.newPalette = 0;
}

void Screen::setFullPalette(int32 palRes) {
	// In this location -1 means the last palette file and 0 the screen's own palette. Elsewhere
	// both mean the last file if there is one, and otherwise the screen's palette.
	if (_vm->_logic->readVar(kVarLocation) == kPaletteLocation) {
		if (palRes == -1)
			palRes = (int32)_lastPaletteRes;
	} else {
		if (palRes == -1)
			palRes = 0;
		if (palRes == 0 && _lastPaletteRes)
			palRes = (int32)_lastPaletteRes;
	}

	// A palette file replaces only the colours; the match table changes only in the other branch,
	// with the screen's.
	if (palRes) {
		if (!_vm->_resman->resourceExists((uint32)palRes))
			error("setFullPalette: palette %d does not exist", (int)palRes);
		byte *pal = _vm->_resman->openResource((uint32)palRes);
		if (_vm->_resman->fetchType(pal) != PALETTE_FILE)
			error("setFullPalette: resource %d (%s) is no palette", (int)palRes, ResourceName(pal).text);
		byte *colours = _vm->section(pal, ResourceHeader::kSize, 256 * 4, "palette");
		// Colour 0 is always black.
		colours[0] = colours[1] = colours[2] = colours[3] = 0;
		setPalette(0, 256, colours, 1);
		_vm->_resman->closeResource((uint32)palRes);
	} else {
		if (!_screenInfo.backgroundLayerId)
			error("setFullPalette(0) called, but no current screen available!");
		byte *data = _vm->_resman->openResource(_screenInfo.backgroundLayerId);
		memcpy(_paletteMatch, _vm->fetchPaletteMatchTable(data), kMatchTableSize);
		colourMixesChanged();
		setPalette(0, 256, _vm->fetchPalette(data), 1);
		_vm->_resman->closeResource(_screenInfo.backgroundLayerId);
	}

	// The control panel's palette is never remembered.
	if (palRes != kControlPanelPalette)
		_lastPaletteRes = (uint32)palRes;
}

// The time is in seconds and kept in milliseconds: 0.75 becomes 750. A fade still running is left
// alone and an error returned.
int32 Screen::startFade(uint8 state, float time) {
	if (getFadeStatus() != kFadeBlack && getFadeStatus() != kFadeNone)
		return kErrFadeIncomplete;
	_fadeTotalTime = (int32)(time * 1000);
	_fadeState = state;
	_fadeStartTime = (int32)_vm->_system->getMillis();
	return 0;
}

int32 Screen::fadeUp(float time) {
	return startFade(kFadeUp, time);
}

int32 Screen::fadeDown(float time) {
	return startFade(kFadeDown, time);
}

void Screen::waitForFade() {
	// updateDisplay calls fadeServer, which moves the fade on; without it the loop would not end.
	// A quit request also ends it.
	while (getFadeStatus() != kFadeNone && getFadeStatus() != kFadeBlack && !_vm->quitRequested()) {
		updateDisplay();
		_vm->_system->delayMillis(20);
	}
}

void Screen::fadeServer() {
	if (_fadeState != kFadeUp && _fadeState != kFadeDown)
		return;
	const uint32 now = _vm->_system->getMillis();
	if (now - _lastFadeStep <= kFadeStepInterval)
		return;
	_lastFadeStep = now;

	byte fadePalette[256 * 4];
	// Each step is worked out afresh from _palette into a local copy, so rounding does not add up
	// and the full colours survive the fade.
	const int32 elapsed = (int32)now - _fadeStartTime;
	if (_fadeState == kFadeUp) {
		// A fade of no length ends here at once, before the division by its total time.
		if ((int32)now >= _fadeStartTime + _fadeTotalTime) {
			_fadeState = kFadeNone;
			memcpy(fadePalette, _palette, sizeof(fadePalette));
		} else {
			// Halfway, at 375 of 750, the multiplier is 128 and a component of 200 shows as 100.
			const int16 fadeMultiplier = (int16)((elapsed * 256) / _fadeTotalTime);
			for (int i = 0; i < 256; i++)
				for (int k = 0; k < 3; k++)
					fadePalette[i * 4 + k] = (byte)((_palette[i * 4 + k] * fadeMultiplier) >> 8);
		}
	} else {
		if ((int32)now >= _fadeStartTime + _fadeTotalTime) {
			_fadeState = kFadeBlack;
			memset(fadePalette, 0, sizeof(fadePalette));
		} else {
			// The share still left: 250 into 750 gives 500 x 256 / 750 = 170, and 200 shows as
			// 132.
			const int16 fadeMultiplier = (int16)(((_fadeTotalTime - elapsed) * 256) / _fadeTotalTime);
			for (int i = 0; i < 256; i++)
				for (int k = 0; k < 3; k++)
					fadePalette[i * 4 + k] = (byte)((_palette[i * 4 + k] * fadeMultiplier) >> 8);
		}
	}
	// The scaling loops fill three bytes of each colour, so the fourth is set here.
	for (int i = 0; i < 256; i++)
		fadePalette[i * 4 + 3] = 0;
	_vm->_system->setPalette(fadePalette, 0, 256);
	requestFullRedraw();
}

} // End of namespace Sword2
