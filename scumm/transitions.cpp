// Room transitions: the main band enters and leaves the screen through strip patterns,
// random dissolves and scrolls, drawn straight to the back end while the game stands still.
#include "common/system.h"
#include "common/util.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"

#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// Four rectangles (left strip, top row, right strip, bottom row) per pattern; 24 is the
// band's last row, a strip of 255 never draws.
struct StripPattern {
	int iterations;
	int8 steps[16];
	byte values[16];
};

// Each iteration draws the four rectangles and then adds the steps. In the second pattern
// iteration 3, counted from 0, has row 3 across strips 0 to 6 and strips 6 and 7 down rows 0 to 3,
// so a box grows from the top left.
const StripPattern kStripPatterns[6] = {
	{13, {1, 1, -1, 1, -1, 1, -1, -1, 1, -1, -1, -1, 1, 1, 1, -1},
	 {0, 0, 39, 0, 39, 0, 39, 24, 0, 24, 39, 24, 0, 0, 0, 24}},
	{25, {0, 1, 2, 1, 2, 0, 2, 1, 2, 0, 2, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 255, 0, 0, 0}},
	{25, {-2, -1, 0, -1, -2, -1, -2, 0, -2, -1, -2, 0, 0, 0, 0, 0},
	 {39, 24, 39, 24, 39, 24, 39, 24, 38, 24, 38, 24, 255, 0, 0, 0}},
	{25, {0, -1, -2, -1, -2, 0, -2, -1, -2, 0, -2, -1, 0, 0, 0, 0},
	 {0, 24, 39, 24, 39, 0, 39, 24, 38, 0, 38, 24, 255, 0, 0, 0}},
	{9, {-1, -1, 1, -1, -1, 1, 1, 1, -1, -1, -1, 1, 1, -1, 1, 1},
	 {7, 7, 32, 7, 7, 8, 32, 8, 7, 8, 7, 8, 32, 7, 32, 8}},
	{16, {2, 0, 2, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 15, 1, 0, 1, 15, 255, 0, 0, 0, 255, 0, 0, 0}},
};

} // End of anonymous namespace

void ScummEngine::fadeIn(int effect) {
	updatePalette();

	// stripTransition marks its own strips, and lines already dirty would come out with its first
	// rectangle.
	if (effect >= 1 && effect <= 6)
		_virtScreens[kMainVirtScreen].setDirtyRange(0, 0);
	if (!sharedScreenEffect(effect)) {
		switch (effect) {
		case 0:
		case 129:
			break;
		case 130:
		case 131:
		case 132:
		case 133:
			// 130 to 133 become directions 3 to 0: right, left, down, up.
			scrollEffect(133 - effect);
			break;
		default:
			error("Unknown screen effect, %d", effect);
		}
	}
	_screenVisible = true;
}

// Draws the effects that both fades know and returns false for the rest, so that each caller
// handles its own numbers or stops with an error.
bool ScummEngine::sharedScreenEffect(int effect) {
	switch (effect) {
	case 1:
	case 2:
	case 3:
	case 4:
	case 5:
	case 6:
		stripTransition(effect - 1);
		return true;
	case 128:
		defaultDissolve();
		return true;
	case 134:
		dissolveEffect(1, 1);
		return true;
	case 135:
		dissolveEffect(1, _virtScreens[kMainVirtScreen].h);
		return true;
	default:
		return false;
	}
}

void ScummEngine::fadeOut(int effect) {
	VirtScreen *vs = &_virtScreens[kMainVirtScreen];
	vs->setDirtyRange(0, 0);
	if (!(_gameFeatures & GF_XY_CAMERA))
		camera._previous.x = camera._cur.x;

	const size_t visible = (size_t)vs->h * vs->pitch;
	// The test is on _roomEnterEffect, not on effect: a scroll in needs the old picture, which
	// must be copied before the memset below clears the band.
	if (_roomEnterEffect >= 130 && _roomEnterEffect <= 133 && vs->pixels) {
		free(_scrollSnapshot);
		// malloc(0) may return null, which would be taken for lack of memory.
		_scrollSnapshot = (byte *)malloc(visible ? visible : 1);
		if (!_scrollSnapshot)
			error("fadeOut: out of memory");
		memcpy(_scrollSnapshot, vs->getPixels(0, 0), visible);
	}

	// The effect reveals the zeroed band just as fadeIn reveals a new picture. Effect 0, or a
	// screen already faded out, leaves the pixels alone.
	if (_screenVisible && effect != 0) {
		if (vs->pixels)
			memset(vs->getPixels(0, 0), 0, visible);
		if (effect == 129) {
			vs->setDirtyRange(0, vs->h);
			updateDirtyScreen(kMainVirtScreen);
		} else if (!sharedScreenEffect(effect)) {
			error("fadeOut: default case %d", effect);
		}
	}

	updatePalette();
	_screenVisible = false;
}

// Each rectangle is flushed by itself, because markStrip replaces a strip's dirty range instead of
// widening it.
void ScummEngine::stripTransition(int pattern) {
	const StripPattern &p = kStripPatterns[pattern];
	VirtScreen *vs = &_virtScreens[kMainVirtScreen];
	const int height = MIN((int)vs->h, _screenHeight);
	const int bottom = height / 8;

	int values[16];
	// A band of 144 lines has 18 rows, so a 24 becomes row 17.
	for (int i = 0; i < 16; i++)
		values[i] = p.values[i] == 24 ? bottom - 1 : p.values[i];

	// One strip's lines t..b (rows of 8), inside the band.
	auto markStrip = [&](int strip, int t, int b) {
		const int top = CLIP(_screenTopLine + 8 * t, 0, (int)vs->h);
		const int end = CLIP(_screenTopLine + 8 * (b + 1), 0, (int)vs->h);
		vs->dirtyTop[strip] = (uint16)top;
		vs->dirtyBottom[strip] = (uint16)end;
	};

	for (int iteration = 0; iteration < p.iterations; iteration++) {
		for (int r = 0; r < 4; r++) {
			const int l = values[4 * r], t = values[4 * r + 1], right = values[4 * r + 2];
			int b = values[4 * r + 3];
			// Equal top and bottom mean a row across strips l to right; otherwise only strip l is
			// drawn, from row t down to b.
			if (t == b) {
				for (int i = l; i <= right; i++)
					if (i >= 0 && i < gdi._numStrips && t < bottom)
						markStrip(i, t, b);
				updateDirtyScreen(kMainVirtScreen);
			} else {
				// A rectangle whose edges have crossed, or whose strip has left the screen, is
				// passed over but keeps stepping.
				if (l < 0 || l >= gdi._numStrips || t > b)
					continue;
				b = MIN(b, bottom);
				markStrip(l, MAX(t, 0), b);
				updateDirtyScreen(kMainVirtScreen);
			}
		}
		for (int i = 0; i < 16; i++)
			values[i] += p.steps[i];
		_system->updateScreen();
		waitForTimer(30);
	}
}

void ScummEngine::dissolveEffect(int width, int height) {
	VirtScreen *vs = &_virtScreens[kMainVirtScreen];
	if (width <= 0 || height <= 0 || vs->w == 0 || vs->h == 0)
		return;
	// Rounded up so that a partial block at the edge counts: 150 lines in blocks of 4 give 38.
	const int w = (vs->w + width - 1) / width;
	const int h = (vs->h + height - 1) / height;
	const int n = w * h;

	int *offsets = (int *)malloc(sizeof(int) * n);
	if (!offsets)
		error("dissolveEffect: out of memory");

	// Single pixels need no second array: the offset of pixel i can be worked out again from i.
	if (width == 1 && height == 1) {
		for (int i = 0; i < n; i++)
			offsets[i] = (i / w) * vs->pitch + i % w;
		for (int i = 1; i < n; i++) {
			const int j = (int)_randomSource.getRandomNumber(i - 1);
			offsets[i] = offsets[j];
			offsets[j] = (i / w) * vs->pitch + i % w;
		}
	} else {
		int *unshuffled = (int *)malloc(sizeof(int) * n);
		if (!unshuffled) {
			free(offsets);
			error("dissolveEffect: out of memory");
		}
		int k = 0;
		for (int x = 0; x < vs->w; x += width)
			for (int y = 0; y < vs->h; y += height)
				unshuffled[k++] = y * vs->pitch + x;
		memcpy(offsets, unshuffled, sizeof(int) * n);
		for (int i = 1; i < n; i++) {
			const int j = (int)_randomSource.getRandomNumber(i - 1);
			offsets[i] = offsets[j];
			offsets[j] = unshuffled[i];
		}
		free(unshuffled);
	}

	// A 320 by 144 band in 8 by 4 blocks has 1440 of them, so 172 go out per refresh: eight full
	// batches and a rest.
	int perRefresh = 3 * n / 25;
	if (_gameId == GID_LOOM_CD)
		perRefresh *= 2;
	// Below 9 blocks the division gives 0, which the counter would never meet.
	perRefresh = MAX(perRefresh, 1);

	// Blocks are whole also at the band's edge; they stop only at the screen's edge and
	// where the band's buffer, with its spare lines, ends.
	const int bufferLines = (int)(ResourceManager::blockSize((byte *)vs->pixels) - vs->scrollX) / vs->pitch;
	int sinceRefresh = 0;
	for (int i = 0; i < n; i++) {
		const int x = offsets[i] % vs->pitch, y = offsets[i] / vs->pitch;
		const int bw = MIN(width, (int)_screenWidth - x);
		const int bh = MIN(MIN(height, (int)_screenHeight - (y + vs->topLine)), bufferLines - y);
		if (bw > 0 && bh > 0)
			_system->copyRectToScreen(vs->getPixels(x, y), vs->pitch, x, y + vs->topLine, bw, bh);
		if (++sinceRefresh == perRefresh) {
			_system->updateScreen();
			waitForTimer(30);
			sinceRefresh = 0;
		}
	}
	free(offsets);
	if (sinceRefresh) {
		_system->updateScreen();
		waitForTimer(30);
	}
}

void ScummEngine::defaultDissolve() {
	if (_gameId == GID_LOOM_CD)
		dissolveEffect(1, 1);
	else
		dissolveEffect(8, 4);
}

// Uses up the snapshot fadeOut took. Each step shows p lines or columns of the new picture and
// pushes the old one on by as much; without a snapshot only the new part is drawn.
void ScummEngine::scrollEffect(int dir) {
	VirtScreen *vs = &_virtScreens[kMainVirtScreen];
	const int w = vs->w, h = vs->h, pitch = vs->pitch, top = vs->topLine;
	if (!_scrollSnapshot)
		warning("scrollEffect: No scroll buffer. This may look bad");
	const byte *fresh = vs->getPixels(0, 0);
	const byte *old = _scrollSnapshot;

	const int length = dir <= 1 ? h : w;
	// At least 1, or p would never advance. 144 lines give steps of 5, the last at p = 140.
	const int step = MAX(length / 25, 1);
	for (int p = step; p < length; p += step) {
		switch (dir) {
		case 0: // up
			_system->copyRectToScreen(fresh, pitch, 0, top + h - p, w, p);
			if (old)
				_system->copyRectToScreen(old + p * pitch, pitch, 0, top, w, h - p);
			break;
		case 1: // down
			_system->copyRectToScreen(fresh + (h - p) * pitch, pitch, 0, top, w, p);
			if (old)
				_system->copyRectToScreen(old, pitch, 0, top + p, w, h - p);
			break;
		case 2: // left
			_system->copyRectToScreen(fresh, pitch, w - p, top, p, h);
			if (old)
				_system->copyRectToScreen(old + p, pitch, 0, top, w - p, h);
			break;
		default: // right
			_system->copyRectToScreen(fresh + w - p, pitch, 0, top, p, h);
			if (old)
				_system->copyRectToScreen(old, pitch, p, top, w - p, h);
			break;
		}
		_system->updateScreen();
		waitForTimer(20);
	}
	// Cleared as well as freed, since fadeOut frees the pointer again before taking its next copy.
	free(_scrollSnapshot);
	_scrollSnapshot = nullptr;
}

} // End of namespace Scumm
