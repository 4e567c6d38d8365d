// The back end's picture side: game screen, overlay, palettes, cursor, dirty
// rectangles, the screen update, graphics transactions and screenshots.
#include "backends/gp2x/sdl-system.h"

#include "backends/gp2x/korean-overlay.h"
#include "backends/gp2x/pixel-convert.h"
#include "backends/gp2x/row-compare.h"
#include "common/debug.h"
#include "graphics/surface.h"

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const OSystem::GraphicsMode kGraphicsModes[] = {
    {"1x", "Normal (no scaling)", 0},
    {nullptr, nullptr, 0}};

// The transparent colour of the cursor surfaces.
const Uint32 kCursorColorKey = 1;
const uint32 kPointerStepDelay = 25;

// Holds an SDL mutex for a scope (SDL's mutexes may be locked again by their holder).
class GraphicsLock {
public:
	explicit GraphicsLock(OSystem::MutexRef mutex)
	    : _mutex((SDL_mutex *)mutex) {
		if (_mutex)
			SDL_mutexP(_mutex);
	}
	~GraphicsLock() {
		if (_mutex)
			SDL_mutexV(_mutex);
	}

private:
	SDL_mutex *_mutex;
};

void lockSurface(SDL_Surface *s) {
	if (SDL_LockSurface(s) == -1)
		error("SDL_LockSurface failed: %s", SDL_GetError());
}

SDL_Surface *createSurface16(int w, int h, Uint32 flags, const SDL_Surface *like) {
	if (like)
		return SDL_CreateRGBSurface(flags, w, h, 16, like->format->Rmask, like->format->Gmask, like->format->Bmask, like->format->Amask);
	return SDL_CreateRGBSurface(flags, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

int clampScale(int s) {
	return s < 1 ? 1 : s > 3 ? 3
	                         : s;
}

// Copies rows between two surfaces of the same depth, clipped to the smaller.
void copySurfaceRows(SDL_Surface *from, SDL_Surface *to) {
	const int w = from->w < to->w ? from->w : to->w;
	const int h = from->h < to->h ? from->h : to->h;
	const int bytes = w * from->format->BytesPerPixel;
	lockSurface(from);
	lockSurface(to);
	for (int y = 0; y < h; ++y)
		memcpy((byte *)to->pixels + y * to->pitch, (const byte *)from->pixels + y * from->pitch, bytes);
	SDL_UnlockSurface(to);
	SDL_UnlockSurface(from);
}

} // End of anonymous namespace

const OSystem::GraphicsMode *OSystem_SDL::getSupportedGraphicsModes() const {
	return kGraphicsModes;
}

int OSystem_SDL::getDefaultGraphicsMode() const {
	return 0;
}

int OSystem_SDL::getGraphicsMode() const {
	assert(_transactionMode == kTransactionNone);
	return _graphicsMode;
}

void OSystem_SDL::beginGFXTransaction() {
	assert(_transactionMode == kTransactionNone);
	_transactionMode = kTransactionActive;
	_pendingChanges.modeChanged = false;
	_pendingChanges.sizeChanged = false;
	_pendingChanges.aspectChanged = false;
	_pendingChanges.fullscreenChanged = false;
	_pendingChanges.needReload = false;
	_pendingChanges.needRedraw = false;
	_pendingChanges.needRebuild = false;
	_pendingChanges.modeRequested = false;
}

void OSystem_SDL::endGFXTransaction() {
	if (_pendingChanges.modeRequested)
		setGraphicsMode(0);
	assert(_transactionMode == kTransactionActive);
	_transactionMode = kTransactionCommit;

	if (_pendingChanges.modeChanged)
		setGraphicsMode(_pendingChanges.mode);
	if (_pendingChanges.sizeChanged)
		initSize(_pendingChanges.width, _pendingChanges.height, _pendingChanges.overlayScale);
	if (_pendingChanges.aspectChanged)
		setAspectRatioCorrection(_pendingChanges.aspect);

	if (_pendingChanges.needRebuild) {
		unloadGFXMode();
		loadGFXMode();
		clearOverlay();
	} else if (!_pendingChanges.fullscreenChanged) {
		if (_pendingChanges.needReload)
			reloadGFXMode();
		else if (_pendingChanges.needRedraw)
			internUpdateScreen();
	}
	if (_pendingChanges.fullscreenChanged)
		setFullscreenMode(_pendingChanges.fullscreen);

	_transactionMode = kTransactionNone;
}

bool OSystem_SDL::setGraphicsMode(int mode) {
	GraphicsLock lock(_graphicsMutex);
	if (mode != 0) {
		warning("unknown gfx mode %d, using normal mode(%d)", mode, 0);
		mode = 0;
	}
	_pendingChanges.modeRequested = true;
	_graphicsMode = 0;
	_scalerProc = Normal1x;

	if (_transactionMode == kTransactionActive) {
		_pendingChanges.mode = 0;
		_pendingChanges.modeChanged = true;
		if (_scaleFactor != 1) {
			_pendingChanges.needReload = true;
			_scaleFactor = 1;
		}
		_pendingChanges.needRedraw = true;
		return true;
	}

	if (_scaleFactor != 1) {
		_scaleFactor = 1;
		assert(_transactionMode != kTransactionCommit);
		reloadGFXMode();
	}
	if (!_screen)
		return true;
	_forceFullRedraw = true;
	blitCursor();
	if (_transactionMode != kTransactionCommit)
		internUpdateScreen();
	_screenChangePending = true;
	return true;
}

void OSystem_SDL::initSize(uint w, uint h, int overlayScale) {
	(void)overlayScale;
	if ((int)w == _screenWidth && (int)h == _screenHeight && _overlayScale == 1 && _transactionMode != kTransactionCommit)
		return;

	_screenWidth = w;
	_screenHeight = h;
	_overlayScale = 1;
	// A screen larger than the display is shown whole, reduced and centred; the GUI
	// then draws at the display's own scale so that its text stays readable.
	const int oldReduction = _reduction;
	_reduction = ::displayReduction(w, h, kDisplayWidth, kDisplayHeight);
	_overlayWidth = w / _reduction;
	_overlayHeight = h / _reduction;
	_offsetX = _reduction > 1 ? (kDisplayWidth - _overlayWidth) / 2 : 0;
	_offsetY = _reduction > 1 ? (kDisplayHeight - _overlayHeight) / 2 : 0;
	_checksumCount = (int)(w * h / 64);

	if (_transactionMode == kTransactionActive) {
		_pendingChanges.width = w;
		_pendingChanges.height = h;
		_pendingChanges.overlayScale = 1;
		_pendingChanges.sizeChanged = true;
		_pendingChanges.needRebuild = true;
		return;
	}

	free(_blockChecksums);
	_blockChecksums = (uint32 *)calloc((size_t)_checksumCount * 2 + 1, sizeof(uint32));
	assert(_blockChecksums);
	_checksumsValid = false;

	if (_transactionMode != kTransactionCommit) {
		unloadGFXMode();
		loadGFXMode();
		clearOverlay();
	}
	if (_reduction != oldReduction)
		blitCursor();
}

int16 OSystem_SDL::getHeight() {
	return (int16)_screenHeight;
}

int16 OSystem_SDL::getWidth() {
	return (int16)_screenWidth;
}

int16 OSystem_SDL::getOverlayHeight() {
	return (int16)_overlayHeight;
}

int16 OSystem_SDL::getOverlayWidth() {
	return (int16)_overlayWidth;
}

int OSystem_SDL::screenToOverlayX(int x) {
	return x * _overlayScale / _reduction;
}

int OSystem_SDL::screenToOverlayY(int y) {
	return y * _overlayScale / _reduction;
}

int OSystem_SDL::overlayToScreenX(int x) {
	return x * _reduction / _overlayScale;
}

int OSystem_SDL::overlayToScreenY(int y) {
	return y * _reduction / _overlayScale;
}

void OSystem_SDL::loadGFXMode() {
	assert(_inited);
	_forceFullRedraw = true;
	_drawnCursor.valid = false;
	_screenMatchesChecksums = false;
	_dirtyFlags |= kDirtyWiden;

	if (_screenHeight != 200 || _reduction > 1)
		_aspectCorrection = false;

	_screen = SDL_CreateRGBSurface(SDL_SWSURFACE, _screenWidth, _screenHeight, 8, 0, 0, 0, 0);
	if (!_screen)
		error("allocating _screen failed");
	setScreenColors(0, 256);

	_hwscreen = SDL_SetVideoMode(kDisplayWidth, kDisplayHeight, 16, _fullscreen ? SDL_FULLSCREEN : 0);
	if (!_hwscreen) {
		warning("SDL_SetVideoMode says we can't switch to that mode");
		quit();
		return;
	}

	setScalerPixelFormat(_hwscreen->format->Rmask == 0x7C00 ? 555 : 565);
	if (_reduction > 1)
		SDL_FillRect(_hwscreen, nullptr, 0);

	_tmpscreen = createSurface16(_screenWidth + 3, _screenHeight + 3, SDL_SWSURFACE, _hwscreen);
	if (!_tmpscreen)
		error("allocating _tmpscreen failed");
	_overlayscreen = createSurface16(_overlayWidth, _overlayHeight, SDL_SWSURFACE, _hwscreen);
	if (!_overlayscreen)
		error("allocating _overlayscreen failed");
	_tmpscreen2 = createSurface16(_overlayWidth + 3, _overlayHeight + 3, SDL_SWSURFACE, _hwscreen);
	if (!_tmpscreen2)
		error("allocating _tmpscreen2 failed");

	// The palette table follows the work surface's pixel layout.
	setScreenColors(0, 256);

	Gp2x::VirtualPointer &p = _input.pointer();
	p.xMax = (int16)(_screenWidth * _scaleFactor - 1);
	p.yMax = (int16)((_aspectCorrection ? kDisplayHeight * _scaleFactor : _screenHeight * _scaleFactor) - 1);
	p.stepDelay = kPointerStepDelay;
	p.lastStep = 0;
}

void OSystem_SDL::unloadGFXMode() {
	SDL_Surface **surfaces[] = {&_screen, &_hwscreen, &_tmpscreen, &_tmpscreen2, &_overlayscreen};
	for (SDL_Surface **s : surfaces) {
		if (*s) {
			SDL_FreeSurface(*s);
			*s = nullptr;
		}
	}
}

void OSystem_SDL::reloadGFXMode() {
	if (!_screen)
		return;
	SDL_Surface *oldScreen = _screen;
	SDL_Surface *oldOverlay = _overlayscreen;
	_screen = nullptr;
	_overlayscreen = nullptr;
	SDL_Surface **surfaces[] = {&_hwscreen, &_tmpscreen, &_tmpscreen2};
	for (SDL_Surface **s : surfaces) {
		if (*s) {
			SDL_FreeSurface(*s);
			*s = nullptr;
		}
	}

	loadGFXMode();
	setScreenColors(0, 256);
	copySurfaceRows(oldScreen, _screen);
	if (oldOverlay) {
		copySurfaceRows(oldOverlay, _overlayscreen);
		SDL_FreeSurface(oldOverlay);
	}
	SDL_FreeSurface(oldScreen);

	blitCursor();
	internUpdateScreen();
	_screenChangePending = true;
}

bool OSystem_SDL::setScreenColors(uint from, uint to) {
	if (!_screen)
		return false;
	SDL_Color colors[256];
	for (uint i = from; i < to; ++i) {
		const byte *c = _gamePalette + i * 4;
		colors[i - from].r = c[0];
		colors[i - from].g = c[1];
		colors[i - from].b = c[2];
		colors[i - from].unused = 0;
	}
	SDL_SetColors(_screen, colors, from, to - from);
	const SDL_Surface *work = _tmpscreen ? _tmpscreen : _hwscreen;
	bool changed = false;
	if (work) {
		for (uint i = from; i < to; ++i) {
			const byte *c = _gamePalette + i * 4;
			const uint16 pixel = (uint16)SDL_MapRGB(work->format, c[0], c[1], c[2]);
			// The quarter entry follows the scaler's pixel format too, so it is compared
			// on its own.
			if (pixel == _screenLut.pixel((int)i) && quarterLutEntry(pixel) == _screenQuarters.packed()[i])
				continue;
			_screenLut.set((int)i, pixel);
			_screenQuarters.set((int)i, pixel);
			changed = true;
		}
	}
	return changed;
}

void OSystem_SDL::setFullscreenMode(bool enable) {
	GraphicsLock lock(_graphicsMutex);
	if (enable == _fullscreen && _transactionMode != kTransactionCommit)
		return;
	_fullscreen = enable;
	if (_transactionMode == kTransactionActive) {
		_pendingChanges.fullscreen = enable;
		_pendingChanges.fullscreenChanged = true;
		_pendingChanges.needReload = true;
		return;
	}
	assert(_hwscreen != 0);
	// SDL only toggles: a display already as asked (a commit that repeats the state the
	// display was opened in) must not be turned over.
	if (((_hwscreen->flags & SDL_FULLSCREEN) != 0) == enable)
		return;
	if (SDL_WM_ToggleFullScreen(_hwscreen)) {
		internUpdateScreen();
		_screenChangePending = true;
	} else {
		reloadGFXMode();
	}
}

void OSystem_SDL::setAspectRatioCorrection(bool enable) {
	GraphicsLock lock(_graphicsMutex);
	if (!((_screenHeight == 200 && enable != _aspectCorrection) || _transactionMode == kTransactionCommit))
		return;
	if (_reduction > 1)
		enable = false;
	_aspectCorrection = enable;
	if (_transactionMode == kTransactionActive) {
		_pendingChanges.aspect = enable;
		_pendingChanges.aspectChanged = true;
		_pendingChanges.needReload = true;
		return;
	}
	if (_transactionMode != kTransactionCommit)
		reloadGFXMode();
	_screenChangePending = true;
}

void OSystem_SDL::setPalette(const byte *colors, uint start, uint num) {
	assert(colors);
	if (start >= 256)
		return;
	if (num > 256 - start)
		num = 256 - start;
	for (uint i = 0; i < num; ++i) {
		byte *c = _gamePalette + (start + i) * 4;
		c[0] = colors[i * 4];
		c[1] = colors[i * 4 + 1];
		c[2] = colors[i * 4 + 2];
	}
	if (start < _paletteChangedFrom)
		_paletteChangedFrom = start;
	if (start + num > _paletteChangedTo)
		_paletteChangedTo = start + num;
	if (!_overlayVisible && (!_cursorOwnPalette || _cursorPaletteDisabled))
		blitCursor();
}

void OSystem_SDL::grabPalette(byte *colors, uint start, uint num) {
	assert(colors);
	if (start >= 256)
		return;
	if (num > 256 - start)
		num = 256 - start;
	for (uint i = 0; i < num; ++i) {
		const byte *c = _gamePalette + (start + i) * 4;
		colors[i * 4] = c[0];
		colors[i * 4 + 1] = c[1];
		colors[i * 4 + 2] = c[2];
		colors[i * 4 + 3] = 255;
	}
}

namespace {

// Cuts a source rectangle (pitch in elements of T) to [0, areaW) x [0, areaH), moving the
// source pointer with it; false when nothing is left.
template<typename T>
bool clipToArea(const T *&buf, int pitch, int &x, int &y, int &w, int &h, int areaW, int areaH) {
	if (x < 0) {
		w += x;
		buf -= x;
		x = 0;
	}
	if (y < 0) {
		h += y;
		buf -= y * pitch;
		y = 0;
	}
	if (w > areaW - x)
		w = areaW - x;
	if (h > areaH - y)
		h = areaH - y;
	return w > 0 && h > 0;
}

} // End of anonymous namespace

// Whole copies of game screens up to this wide are compared with the game screen.
const int kMaxComparedWidth = 2048;

void OSystem_SDL::copyRectToScreen(const byte *buf, int pitch, int x, int y, int w, int h) {
	assert(_transactionMode == kTransactionNone);
	assert(buf);
	if (!_screen)
		return;
	GraphicsLock lock(_graphicsMutex);

	if (!clipToArea(buf, pitch, x, y, w, h, _screenWidth, _screenHeight))
		return;

	const bool autoWhole = ((uintptr_t)buf & 3) == 0 && pitch == _screenWidth && x == 0 && y == 0 && w == _screenWidth &&
	                       h == _screenHeight && (_dirtyFlags & kDirtyAuto);
	if (autoWhole) {
		if (_checksumsValid && _screenMatchesChecksums && _screenWidth <= kMaxComparedWidth) {
			copyWholeComparing(buf);
			return;
		}
		addDirtyRgnAuto(buf);
		// A change the checksums missed shows where the cursor is redrawn.
		if (!_forceFullRedraw)
			_drawnCursor.valid = false;
		_screenMatchesChecksums = true;
	} else {
		_checksumsValid = false;
		// A shaken picture is stretched from other rows than its dirty rectangles were
		// aligned to, so there a part drawn alone is not what the whole gives.
		if (_screenShown && !_forceFullRedraw && !(_aspectCorrection && _shakeShown)) {
			copyChangedRows(buf, pitch, x, y, w, h);
			return;
		}
		addDirtyRect(x, y, w, h, false);
	}

	lockSurface(_screen);
	byte *dst = (byte *)_screen->pixels + y * _screen->pitch + x;
	if (pitch == w && w == _screenWidth && _screen->pitch == _screenWidth) {
		memcpy(dst, buf, (size_t)w * h);
	} else {
		for (int i = 0; i < h; ++i) {
			memcpy(dst, buf, w);
			dst += _screen->pitch;
			buf += pitch;
		}
	}
	SDL_UnlockSurface(_screen);
}


void OSystem_SDL::copyChangedRows(const byte *buf, int pitch, int x, int y, int w, int h) {
	using namespace Gp2x::RowCompare;
	lockSurface(_screen);
	// A local: the calls in the loop below would have the member read again on every row.
	const int dstPitch = _screen->pitch;
	byte *dst = (byte *)_screen->pixels + y * dstPitch + x;
	const int columns = (w + kColumnBytes - 1) / kColumnBytes;
	if (columns > kMaxColumns) {
		addDirtyRect(x, y, w, h, false);
		for (int i = 0; i < h; ++i)
			memcpy(dst + i * dstPitch, buf + i * pitch, w);
		SDL_UnlockSurface(_screen);
		return;
	}
	// Bands of eight rows; in each, the runs of changed columns (two runs one column apart
	// are one). A run with the same columns as one of the band above continues it, so a
	// sprite is one rectangle however many bands it spans.
	struct Span {
		int from, to; // columns [from, to)
		int top, bottom;
	};
	const int kMaxSpans = kMaxColumns / 2;
	Span spans[2][kMaxSpans];
	Span *open = spans[0], *continued = spans[1];
	int openCount = 0;
	auto mark = [&](const Span &s) {
		const int left = s.from * kColumnBytes, right = s.to * kColumnBytes < w ? s.to * kColumnBytes : w;
		addDirtyRect(x + left, y + s.top, right - left, s.bottom - s.top + 1, false);
	};
	const uint64 allColumns = columns == 64 ? ~0ull : (1ull << columns) - 1;
	const RowWidth kind = w == 8 ? kWordRow : w < kColumnBytes ? kShortRow : w <= kFewColumnsBytes ? kFewColumns : kManyColumns;
	uint64 bandMask = 0;
	for (int first = 0; first < h; first += 8) {
		const int rows = h - first < 8 ? h - first : 8;
		const byte *from = buf + first * pitch;
		byte *to = dst + first * dstPitch;
		// Below a band that changed everywhere (a scroll, a new room), a changed row is
		// taken as changed in every column.
		const uint64 above = bandMask;
		const bool wholeRows = above == allColumns;
		uint32 changedRows;
		if (kind == kWordRow)
			bandMask = copyBand<kWordRow>(from, pitch, to, dstPitch, w, rows, wholeRows, allColumns, changedRows);
		else if (kind == kShortRow)
			bandMask = copyBand<kShortRow>(from, pitch, to, dstPitch, w, rows, wholeRows, allColumns, changedRows);
		else if (kind == kFewColumns)
			bandMask = copyFewColumnsBand(from, pitch, to, dstPitch, w, rows, wholeRows, allColumns, changedRows);
		else
			bandMask = copyBand<kManyColumns>(from, pitch, to, dstPitch, w, rows, wholeRows, allColumns, changedRows);
		if (!bandMask) {
			// Nothing changed here: the spans above end.
			for (int o = 0; o < openCount; ++o)
				mark(open[o]);
			openCount = 0;
			continue;
		}
		// A band with a changed column has a changed row.
		const int bottom = first + 31 - __builtin_clz(changedRows);
		if (bandMask == above) {
			// The columns of the band above, so the runs of its spans, which all go on
			// (a sprite's bands, mostly).
			for (int o = 0; o < openCount; ++o)
				open[o].bottom = bottom;
			continue;
		}
		const int top = first + __builtin_ctz(changedRows);
		// With each single unchanged column between changed ones filled in, every run of
		// ones is one span.
		uint64 runs = bandMask | ((bandMask >> 1) & (bandMask << 1));
		int continuedCount = 0;
		while (runs) {
			const int runFrom = __builtin_ctzll(runs);
			const uint64 beyond = ~(runs >> runFrom);
			const int runTo = beyond ? runFrom + __builtin_ctzll(beyond) : 64;
			runs = runTo < 64 ? runs & (~0ull << runTo) : 0;
			Span run = {runFrom, runTo, top, bottom};
			for (int o = 0; o < openCount; ++o) {
				if (open[o].from == run.from && open[o].to == run.to) {
					run.top = open[o].top;
					open[o].from = -1;
					break;
				}
			}
			continued[continuedCount++] = run;
		}
		for (int o = 0; o < openCount; ++o)
			if (open[o].from >= 0)
				mark(open[o]);
		Span *const done = open;
		open = continued;
		continued = done;
		openCount = continuedCount;
	}
	for (int o = 0; o < openCount; ++o)
		mark(open[o]);
	SDL_UnlockSurface(_screen);
}

bool OSystem_SDL::grabRawScreen(Graphics::Surface *surf) {
	assert(surf);
	GraphicsLock lock(_graphicsMutex);
	if (!_screen)
		return false;
	surf->create((uint16)_screenWidth, (uint16)_screenHeight, 1);
	lockSurface(_screen);
	for (int y = 0; y < _screenHeight; ++y)
		memcpy((byte *)surf->pixels + y * surf->pitch, (const byte *)_screen->pixels + y * _screen->pitch, _screenWidth);
	SDL_UnlockSurface(_screen);
	return true;
}

void OSystem_SDL::clearScreen() {
	assert(_transactionMode == kTransactionNone);
	if (!_screen)
		return;
	lockSurface(_screen);
	for (int y = 0; y < _screenHeight; ++y)
		memset((byte *)_screen->pixels + y * _screen->pitch, 0, _screenWidth);
	SDL_UnlockSurface(_screen);
	// The display keeps the old picture until the parts are copied again.
	_screenShown = false;
	_drawnCursor.valid = false;
	_screenMatchesChecksums = false;
	// The sums describe bytes the game screen no longer holds: the next whole copy is drawn
	// whole, as a block may come back with other bytes under its old sum.
	_checksumsValid = false;
}

void OSystem_SDL::updateScreen() {
	assert(_transactionMode == kTransactionNone);
	GraphicsLock lock(_graphicsMutex);
	internUpdateScreen();
}

void OSystem_SDL::setShakePos(int shakeOffset) {
	assert(_transactionMode == kTransactionNone);
	// Engines only shake downwards; other offsets would move the picture off the display.
	if (shakeOffset < 0)
		shakeOffset = 0;
	if (shakeOffset > _screenHeight)
		shakeOffset = _screenHeight;
	_shakeWanted = shakeOffset;
}

void OSystem_SDL::showOverlay() {
	assert(_transactionMode == kTransactionNone);
	_overlayVisible = true;
	clearOverlay();
}

void OSystem_SDL::hideOverlay() {
	assert(_transactionMode == kTransactionNone);
	_overlayVisible = false;
	clearOverlay();
	_forceFullRedraw = true;
}

void OSystem_SDL::clearOverlay() {
	if (!_overlayVisible || !_screen || !_overlayscreen)
		return;
	GraphicsLock lock(_graphicsMutex);

	// Colours set since the last update already count; this forces a full redraw, which
	// shows them however the next update finds the table.
	if (_paletteChangedTo != 0)
		setScreenColors(_paletteChangedFrom, _paletteChangedTo);

	lockSurface(_screen);
	lockSurface(_tmpscreen);
	Gp2x::convert8To16((const byte *)_screen->pixels, _screen->pitch, (uint8 *)_tmpscreen->pixels + _tmpscreen->pitch + 2,
	                   _tmpscreen->pitch, _screenWidth, _screenHeight, _screenLut);
	SDL_UnlockSurface(_screen);

	if (_reduction > 1) {
		// The GUI works over the game's picture as the display shows it.
		lockSurface(_overlayscreen);
		reduceBlocks(_reduction, (const uint8 *)_tmpscreen->pixels + _tmpscreen->pitch + 2, _tmpscreen->pitch,
		             (uint8 *)_overlayscreen->pixels, _overlayscreen->pitch, _overlayWidth, _overlayHeight);
		SDL_UnlockSurface(_overlayscreen);
		SDL_UnlockSurface(_tmpscreen);
		_forceFullRedraw = true;
		return;
	}

	lockSurface(_overlayscreen);
	ScalerProc *scaler = (_overlayScale == _scaleFactor) ? _scalerProc : kScalerTable[0][clampScale(_overlayScale) - 1];
	scaler((const uint8 *)_tmpscreen->pixels + _tmpscreen->pitch + 2, _tmpscreen->pitch, (uint8 *)_overlayscreen->pixels,
	       _overlayscreen->pitch, _screenWidth, _screenHeight);
	SDL_UnlockSurface(_overlayscreen);
	SDL_UnlockSurface(_tmpscreen);
	_forceFullRedraw = true;
}

void OSystem_SDL::grabOverlay(OverlayColor *buf, int pitch) {
	assert(_transactionMode == kTransactionNone);
	if (!_overlayscreen)
		return;
	lockSurface(_overlayscreen);
	for (int y = 0; y < _overlayHeight; ++y)
		memcpy(buf + y * pitch, (const byte *)_overlayscreen->pixels + y * _overlayscreen->pitch, _overlayWidth * 2);
	SDL_UnlockSurface(_overlayscreen);
}

void OSystem_SDL::copyRectToOverlay(const OverlayColor *buf, int pitch, int x, int y, int w, int h) {
	assert(_transactionMode == kTransactionNone);
	if (!_overlayscreen)
		return;
	if (!clipToArea(buf, pitch, x, y, w, h, _overlayWidth, _overlayHeight))
		return;

	_checksumsValid = false;
	addDirtyRect(x, y, w, h, false);

	lockSurface(_overlayscreen);
	byte *dst = (byte *)_overlayscreen->pixels + y * _overlayscreen->pitch + x * 2;
	for (int i = 0; i < h; ++i) {
		memcpy(dst, buf, w * 2);
		dst += _overlayscreen->pitch;
		buf += pitch;
	}
	SDL_UnlockSurface(_overlayscreen);
}

OverlayColor OSystem_SDL::RGBToColor(uint8 r, uint8 g, uint8 b) {
	if (!_overlayscreen)
		return OSystem::RGBToColor(r, g, b);
	return (OverlayColor)SDL_MapRGB(_overlayscreen->format, r, g, b);
}

void OSystem_SDL::colorToRGB(OverlayColor color, uint8 &r, uint8 &g, uint8 &b) {
	if (!_overlayscreen) {
		OSystem::colorToRGB(color, r, g, b);
		return;
	}
	SDL_GetRGB(color, _overlayscreen->format, &r, &g, &b);
}

namespace {

// The checksum of the 8x8 block at p (rows pitch apart): s1 = 1, s2 = 0, and for each
// byte row by row s1 += byte, s2 += s1. Row by row, the eight running sums of a row add
// 8 x s1 plus the row's bytes weighted 8, 7, ..., 1 (the same values, without the serial
// chain).
uint32 blockChecksum(const byte *p, int pitch) {
	uint32 s1 = 1, s2 = 0;
	for (int y = 0; y < 8; ++y) {
		const uint32 sum = p[0] + p[1] + p[2] + p[3] + p[4] + p[5] + p[6] + p[7];
		const uint32 weighted = 8 * p[0] + 7 * p[1] + 6 * p[2] + 5 * p[3] + 4 * p[4] + 3 * p[5] + 2 * p[6] + p[7];
		s2 += 8 * s1 + weighted;
		s1 += sum;
		p += pitch;
	}
	return (s1 % 65521) + ((s2 % 65521) << 16);
}

#ifdef __SSE2__
// The four neighbouring blocks at p, into out[0..3]. With x(k, i) byte i of row k:
// s1 = 1 + the sum of all bytes, s2 = 64 + 8 x the sum of (7 - k) x(k, i) + the sum of
// (8 - i) x(k, i). Per column the sums C down the rows and E of C's earlier values stay
// within 16 bits. The rows are added as 16-bit lanes whole and with the odd bytes alone;
// the even columns are the difference, exact modulo 2^16, which saves widening each row.
void blockChecksumQuad(const byte *p, int pitch, uint32 *out) {
	const __m128i zero = _mm_setzero_si128();
	__m128i whole0 = zero, whole1 = zero, odd0 = zero, odd1 = zero;
	__m128i earlierWhole0 = zero, earlierWhole1 = zero, earlierOdd0 = zero, earlierOdd1 = zero;
	// Unrolled: GCC otherwise keeps the loop and copies every register each time round.
#pragma GCC unroll 8
	for (int y = 0; y < 8; ++y) {
		const __m128i v = _mm_loadu_si128((const __m128i *)(p + y * pitch));
		const __m128i u = _mm_loadu_si128((const __m128i *)(p + y * pitch + 16));
		earlierWhole0 = _mm_add_epi16(earlierWhole0, whole0);
		earlierWhole1 = _mm_add_epi16(earlierWhole1, whole1);
		earlierOdd0 = _mm_add_epi16(earlierOdd0, odd0);
		earlierOdd1 = _mm_add_epi16(earlierOdd1, odd1);
		whole0 = _mm_add_epi16(whole0, v);
		whole1 = _mm_add_epi16(whole1, u);
		odd0 = _mm_add_epi16(odd0, _mm_srli_epi16(v, 8));
		odd1 = _mm_add_epi16(odd1, _mm_srli_epi16(u, 8));
	}
	const __m128i ones = _mm_set1_epi16(1), eights = _mm_set1_epi16(8);
	const __m128i evenWeights = _mm_set_epi16(2, 4, 6, 8, 2, 4, 6, 8);
	const __m128i oddWeights = _mm_set_epi16(1, 3, 5, 7, 1, 3, 5, 7);
	// Per two blocks (one per 64-bit half): all bytes, and everything of s2 but the 64.
	auto sums = [&](__m128i whole, __m128i odd, __m128i earlierWhole, __m128i earlierOdd, __m128i &first, __m128i &second) {
		const __m128i even = _mm_sub_epi16(whole, _mm_slli_epi16(odd, 8));
		const __m128i earlierEven = _mm_sub_epi16(earlierWhole, _mm_slli_epi16(earlierOdd, 8));
		first = _mm_madd_epi16(_mm_add_epi16(even, odd), ones);
		second = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(even, evenWeights), _mm_madd_epi16(odd, oddWeights)),
		                       _mm_madd_epi16(_mm_add_epi16(earlierEven, earlierOdd), eights));
	};
	__m128i first0, second0, first1, second1;
	sums(whole0, odd0, earlierWhole0, earlierOdd0, first0, second0);
	sums(whole1, odd1, earlierWhole1, earlierOdd1, first1, second1);
	// Neighbouring lanes added: one lane per block.
	auto pairs = [](__m128i a, __m128i b) {
		const __m128 x = _mm_castsi128_ps(a), y = _mm_castsi128_ps(b);
		return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0))),
		                     _mm_castps_si128(_mm_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1))));
	};
	const __m128i s1 = _mm_add_epi32(pairs(first0, first1), _mm_set1_epi32(1));
	const __m128i s2 = _mm_add_epi32(pairs(second0, second1), _mm_set1_epi32(64));
	// s1 < 65521 and s2 < 9 x 65536. As 65536 leaves 15, s2's top bits fold down to below
	// 2 x 65521, and one conditional subtraction is left.
	__m128i r = _mm_add_epi32(_mm_and_si128(s2, _mm_set1_epi32(0xFFFF)), _mm_mullo_epi16(_mm_srli_epi32(s2, 16), _mm_set1_epi32(15)));
	r = _mm_sub_epi32(r, _mm_and_si128(_mm_cmpgt_epi32(r, _mm_set1_epi32(65520)), _mm_set1_epi32(65521)));
	_mm_storeu_si128((__m128i *)out, _mm_add_epi32(s1, _mm_slli_epi32(r, 16)));
}
#endif

} // End of anonymous namespace

void OSystem_SDL::makeChecksums(const byte *buf) {
	assert(buf);
	const int blocksX = _screenWidth / 8;
	const int blocksY = _screenHeight / 8;
	uint32 *sums = _blockChecksums;
	for (int by = 0; by < blocksY; ++by) {
		const byte *row = buf + by * 8 * _screenWidth;
		int bx = 0;
		for (; bx + 16 <= blocksX && Gp2x::blockChecksums16(row + bx * 8, _screenWidth, sums); bx += 16)
			sums += 16;
#ifdef __SSE2__
		for (; bx + 4 <= blocksX; bx += 4, sums += 4)
			blockChecksumQuad(row + bx * 8, _screenWidth, sums);
#endif
		for (; bx < blocksX; ++bx)
			*sums++ = blockChecksum(row + bx * 8, _screenWidth);
	}
}

void OSystem_SDL::addDirtyRgnAuto(const byte *buf) {
	assert(buf);
	assert(((uintptr_t)buf & 3) == 0);
	makeChecksums(buf);

	if (!_checksumsValid) {
		_forceFullRedraw = true;
		_checksumsValid = true;
	}
	markChangedBlocks();
}

void OSystem_SDL::markChangedBlocks() {
	uint32 *current = _blockChecksums;
	uint32 *previous = _blockChecksums + _checksumCount;
	if (!_forceFullRedraw) {
		const int blocksX = _screenWidth / 8;
		const int blocksY = _screenHeight / 8;
		for (int by = 0; by < blocksY && !_forceFullRedraw; ++by) {
			uint32 *cur = current + by * blocksX;
			uint32 *prev = previous + by * blocksX;
			// Most rows of blocks are unchanged from one frame to the next.
			if (memcmp(cur, prev, (size_t)blocksX * sizeof(uint32)) == 0)
				continue;
			int bx = 0;
			while (bx < blocksX && !_forceFullRedraw) {
				if (cur[bx] == prev[bx]) {
					++bx;
					continue;
				}
				const int start = bx;
				while (bx < blocksX && cur[bx] != prev[bx]) {
					prev[bx] = cur[bx];
					++bx;
				}
				addDirtyRect(start * 8, by * 8, (bx - start) * 8, 8, false);
			}
		}
	}
	if (_forceFullRedraw)
		memcpy(previous, current, (size_t)_checksumCount * sizeof(uint32));
}


void OSystem_SDL::copyWholeComparing(const byte *buf) {
	using namespace Gp2x::RowCompare;
	const int blocksX = _screenWidth / 8;
	const int blocksY = _screenHeight / 8;
	const int kMaskWords = (kMaxComparedWidth / 8 + 63) / 64;
	const int maskWords = (blocksX + 63) / 64;
	const uint64 lastWordFull = blocksX % 64 ? (1ull << (blocksX % 64)) - 1 : ~0ull;
	uint32 *current = _blockChecksums;
	const uint32 *previous = _blockChecksums + _checksumCount;
	lockSurface(_screen);
	const int pitch = _screen->pitch;
	for (int by = 0; by < blocksY; ++by) {
		const byte *from = buf + by * 8 * _screenWidth;
		byte *to = (byte *)_screen->pixels + by * 8 * pitch;
		uint32 *cur = current + by * blocksX;
		const uint32 *prev = previous + by * blocksX;
		// Blocks with the bytes they had keep their checksum.
		memcpy(cur, prev, (size_t)blocksX * sizeof(uint32));
		// Bit bx: block bx's bytes changed.
		uint64 changed[kMaskWords] = {};
		bool allChanged = false;
		bool any = false;
		for (int i = 0; i < 8; ++i) {
			const byte *a = from + i * _screenWidth;
			byte *b = to + i * pitch;
			// Once every block is known to have changed, the band's other rows are only
			// copied: a new picture, a scroll.
			if (allChanged) {
				memcpy(b, a, _screenWidth);
				continue;
			}
			if (memcmp(a, b, _screenWidth) == 0)
				continue;
			noteChangedBlocks(a, b, blocksX, changed);
			allChanged = changed[maskWords - 1] == lastWordFull;
			for (int k = 0; k < maskWords - 1; ++k)
				allChanged = allChanged && changed[k] == ~0ull;
			memcpy(b, a, _screenWidth);
			any = true;
		}
		if (!any)
			continue;
		auto isChanged = [&](int bx) { return (changed[bx >> 6] >> (bx & 63)) & 1; };
		for (int bx = 0; bx < blocksX; ++bx) {
			// Straight to the next changed block: most of a band is as it was.
			uint64 ahead = changed[bx >> 6] >> (bx & 63);
			if (!ahead) {
				bx = (bx | 63);
				continue;
			}
			bx += __builtin_ctzll(ahead);
			uint32 sums[16];
			int n = 1;
			// Sixteen changed blocks in a row (a new picture) take the wide path where
			// there is one.
			auto sixteenChanged = [&] {
				for (int k = 0; k < 16; ++k)
					if (!isChanged(bx + k))
						return false;
				return true;
			};
			if (bx + 16 <= blocksX && sixteenChanged() && Gp2x::blockChecksums16(from + bx * 8, _screenWidth, sums))
				n = 16;
#ifdef __SSE2__
			else if (bx + 4 <= blocksX) {
				blockChecksumQuad(from + bx * 8, _screenWidth, sums);
				n = 4;
			}
#endif
			else
				sums[0] = blockChecksum(from + bx * 8, _screenWidth);
			for (int k = 0; k < n; ++k, ++bx) {
				if (!isChanged(bx))
					continue;
				cur[bx] = sums[k];
				// New bytes under the old checksum: the sums cannot tell, the bytes did.
				if (cur[bx] == prev[bx])
					addDirtyRect(bx * 8, by * 8, 8, 8, false);
			}
			--bx;
		}
	}
	for (int y = blocksY * 8; y < _screenHeight; ++y)
		memcpy((byte *)_screen->pixels + y * pitch, buf + y * _screenWidth, _screenWidth);
	SDL_UnlockSurface(_screen);
	markChangedBlocks();
}

void OSystem_SDL::addDirtyRect(int x, int y, int w, int h, bool realCoordinates) {
	if (_forceFullRedraw)
		return;
	if (_dirtyRectCount == kMaxDirtyRects) {
		_forceFullRedraw = true;
		return;
	}

	if (!realCoordinates) {
		if (_dirtyFlags & kDirtyWiden) {
			--x;
			--y;
			w += 2;
			h += 2;
		}
		const int width = _overlayVisible ? _overlayWidth : _screenWidth;
		const int height = _overlayVisible ? _overlayHeight : _screenHeight;
		if (x < 0) {
			w += x;
			x = 0;
		}
		if (y < 0) {
			h += y;
			y = 0;
		}
		if (w > width - x)
			w = width - x;
		if (h > height - y)
			h = height - y;
		if (_aspectCorrection)
			alignRectForStretch(x, y, w, h);
	}
	if (w <= 0 || h <= 0)
		return;

	DirtyRect &r = _dirtyRects[_dirtyRectCount++];
	r.x = (int16)x;
	r.y = (int16)y;
	r.w = (uint16)w;
	r.h = (uint16)h;
}

void OSystem_SDL::drawKoreanText(SDL_Surface *target, int originX, int originY, int shrink) {
	if (!target)
		return;
	const int right = originX + (v1HighResGame ? 640 : 320) / shrink;
	if (v1KoreanMode) {
		for (KoreanOverlayLine *table : {koreanTalkLines, koreanSubtitleLines}) {
			for (int i = 0; i < kKoreanOverlayLines; ++i) {
				KoreanOverlayLine &line = table[i];
				if (!line.shown)
					continue;
				const byte *c = _gamePalette + line.colour * 4;
				const int x = originX + (v1KoreanOnly ? line.x : 1) / shrink;
				const int y = originY + (v1KoreanOnly ? line.y : 1) / shrink;
				putEmergencyFont(target, x, y, right, originY + 200 / shrink, RGBToColor(c[0], c[1], c[2]), line.text);
			}
		}
	}
	for (int i = 0; i < kKoreanQueueEntries; ++i) {
		KoreanTextLine &entry = koreanTextQueue[i];
		if (!entry.used)
			continue;
		const byte *c = _gamePalette + 1 * 4;
		const int x = originX + (v1KoreanOnly ? entry.x : 1) / shrink;
		const int y = originY + (v1KoreanOnly ? entry.y : 1) / shrink;
		putEmergencyFont(target, x, y, right, originY + (v1HighResGame ? 480 : 200) / shrink, RGBToColor(c[0], c[1], c[2]),
		                 entry.text);
		entry.text[0] = 0;
		entry.text[1] = 0;
	}
}

namespace {

// Hands the aspect stretch the rows of a rectangle of the overlay, as they are.
class StretchFeed {
public:
	StretchFeed(SDL_Surface *source, int x, int y) : _source(source), _x(x), _y(y) {}

	static const uint16 *row(void *context, int index, uint16 *) {
		StretchFeed &f = *(StretchFeed *)context;
		return (const uint16 *)((const byte *)f._source->pixels + (f._y + index) * f._source->pitch) + f._x;
	}

private:
	SDL_Surface *_source;
	int _x, _y;
};

} // End of anonymous namespace

void OSystem_SDL::internUpdateScreen() {
	if (!_screen || !_hwscreen)
		return;

	// Shake: the band above the shifted picture is cleared.
	if (_shakeShown != _shakeWanted && _reduction > 1) {
		const int h = _shakeWanted / _reduction;
		if (h > 0) {
			SDL_Rect band = {(Sint16)_offsetX, (Sint16)_offsetY, (Uint16)_overlayWidth, (Uint16)h};
			SDL_FillRect(_hwscreen, &band, 0);
		}
		_shakeShown = _shakeWanted;
		_forceFullRedraw = true;
	}
	if (_shakeShown != _shakeWanted) {
		int h = _shakeWanted * _scaleFactor;
		if (_aspectCorrection)
			h += h / 5;
		if (h > 0) {
			SDL_Rect band = {0, 0, (Uint16)(_screenWidth * _scaleFactor), (Uint16)h};
			SDL_FillRect(_hwscreen, &band, 0);
		}
		_shakeShown = _shakeWanted;
		_forceFullRedraw = true;
	}

	// Korean lines that expired or appeared need one redraw without or with them.
	if (v1KoreanMode) {
		for (KoreanOverlayLine *table : {koreanTalkLines, koreanSubtitleLines}) {
			for (int i = 0; i < kKoreanOverlayLines; ++i) {
				KoreanOverlayLine &line = table[i];
				if (line.timer == 0) {
					line.text[0] = 0;
					line.text[1] = 0;
					if (line.shown) {
						line.erase = 1;
						line.shown = 0;
					}
				}
				if (line.changed || line.erase) {
					_forceFullRedraw = true;
					overlayPalette = _gamePalette;
					line.changed = 0;
					line.erase = 0;
				}
			}
		}
	}
	// A queued line forces a redraw to show it, and once drawn one more to erase it.
	if (_dirtyRectCount == 0) {
		for (int i = 0; i < kKoreanQueueEntries; ++i) {
			if (koreanTextQueue[i].used)
				_forceFullRedraw = true;
		}
	}

	// Colours that draw the pixels already shown need no redraw (fades have many such
	// steps). Korean lines take the game's colours by value, so they still redraw.
	if (_paletteChangedTo != 0) {
		if (setScreenColors(_paletteChangedFrom, _paletteChangedTo) || koreanTextToDraw())
			_forceFullRedraw = true;
		_paletteChangedFrom = 256;
		_paletteChangedTo = 0;
	}

	if (!_forceFullRedraw && _dirtyRectCount == 0 && cursorAsDrawn())
		return;

	SDL_Surface *source, *work;
	int sourceWidth, sourceHeight, scale;
	ScalerProc *scaler;
	if (!_overlayVisible) {
		source = _screen;
		work = _tmpscreen;
		sourceWidth = _screenWidth;
		sourceHeight = _screenHeight;
		scaler = _scalerProc;
		scale = _scaleFactor;
	} else {
		source = _overlayscreen;
		work = _tmpscreen2;
		sourceWidth = _overlayWidth;
		sourceHeight = _overlayHeight;
		scaler = kScalerTable[clampScale(_overlayScale) - 1][clampScale(_scaleFactor) - 1];
		scale = _scaleFactor / _overlayScale;
	}

	if (_forceFullRedraw) {
		_dirtyRectCount = 1;
		_dirtyRects[0].x = 0;
		_dirtyRects[0].y = 0;
		_dirtyRects[0].w = (uint16)sourceWidth;
		_dirtyRects[0].h = (uint16)sourceHeight;
		if (!_overlayVisible)
			_screenShown = true;
	} else {
		undrawMouse();
	}

	if (_dirtyRectCount == 0) {
		drawMouse();
		noteCursorDrawn();
		if (_dirtyRectCount)
			presentDirtyRects();
		_dirtyRectCount = 0;
		_forceFullRedraw = false;
		return;
	}

	for (int i = 0; i < kKoreanQueueEntries; ++i) {
		KoreanTextLine &entry = koreanTextQueue[i];
		if (!entry.used)
			continue;
		_dirtyRectCount = 1;
		_dirtyRects[0].x = 0;
		_dirtyRects[0].y = 0;
		_dirtyRects[0].w = (uint16)_screenWidth;
		_dirtyRects[0].h = (uint16)_screenHeight;
		overlayPalette = _gamePalette;
		if (!entry.text[0])
			entry.used = 0;
	}

	if (_reduction > 1) {
		updateReducedPicture(source, sourceWidth, sourceHeight);
		return;
	}

	// With the 1:1 scaler and no Korean line to draw onto the work surface, the pixels
	// go straight onto the display; the picture is the same, one copy is saved.
	const bool direct = scaler == Normal1x && (_overlayVisible || !koreanTextToDraw());

	if (!direct) {
		// The dirty parts, converted to 16 bit into the work surface at (x + 1, y + 1).
		lockSurface(source);
		lockSurface(work);
		for (int i = 0; i < _dirtyRectCount; ++i) {
			const DirtyRect &r = _dirtyRects[i];
			int w = r.w, h = r.h;
			if (r.x + w > sourceWidth)
				w = sourceWidth - r.x;
			if (r.y + h > sourceHeight)
				h = sourceHeight - r.y;
			if (w <= 0 || h <= 0)
				continue;
			copySourceRect(source, r.x, r.y, (uint8 *)work->pixels + (r.y + 1) * work->pitch + (r.x + 1) * 2, work->pitch, w, h);
		}
		SDL_UnlockSurface(work);
		SDL_UnlockSurface(source);
	}

	drawKoreanText(_tmpscreen, 0, 0, 1);

	// Scaled onto the display, shaken and stretched; everything clipped to the display.
	SDL_Surface *from = direct ? source : work;
	lockSurface(from);
	lockSurface(_hwscreen);
	const int displayWidth = _hwscreen->w;
	const int displayHeight = _hwscreen->h;
	// Where game rows [y, y + h) of columns [x, x + w) land: rows and columns clipped to the
	// source and the display (none when nothing is left), rows before the stretch.
	struct Placed {
		int shakenY, dstX, dstY, rows, cols;
	};
	auto place = [&](int x, int y, int w, int h) {
		Placed p = {y + _shakeShown, x * scale, y + _shakeShown, 0, 0};
		if (p.shakenY >= sourceHeight)
			return p;
		p.rows = h < sourceHeight - p.shakenY ? h : sourceHeight - p.shakenY;
		p.dstY = p.shakenY * scale;
		if (_aspectCorrection)
			p.dstY = realToAspect(p.dstY);
		p.cols = w;
		if (x + p.cols > sourceWidth)
			p.cols = sourceWidth - x;
		if (p.dstX + p.cols > displayWidth)
			p.cols = displayWidth - p.dstX;
		if (!_aspectCorrection && p.dstY + p.rows > displayHeight)
			p.rows = displayHeight - p.dstY;
		if (p.cols <= 0 || p.rows <= 0)
			p.rows = p.cols = 0;
		return p;
	};
	auto draw = [&](const Placed &p, int x, int y) {
		uint8 *dst = (uint8 *)_hwscreen->pixels + p.dstY * _hwscreen->pitch + p.dstX * 2;
		if (direct && _aspectCorrection && p.cols <= kDisplayWidth) {
			// Converted row by row and stretched on the way: each game row is converted
			// once, and the display is written once.
			if (source == _screen) {
				Gp2x::convertAndStretch((const byte *)source->pixels + y * source->pitch + x, source->pitch, dst, _hwscreen->pitch,
				                        p.cols, p.rows, p.shakenY, _screenLut);
			} else {
				StretchFeed feed(source, x, y);
				stretchRowsTo240Lines(dst, _hwscreen->pitch, p.cols, p.rows, p.shakenY, StretchFeed::row, &feed);
			}
			return;
		}
		if (direct)
			copySourceRect(source, x, y, dst, _hwscreen->pitch, p.cols, p.rows);
		else
			scaler((const uint8 *)work->pixels + (y + 1) * work->pitch + (x + 1) * 2, work->pitch, dst, _hwscreen->pitch, p.cols,
			       p.rows);
		if (_aspectCorrection)
			stretchTo240Lines((uint8 *)_hwscreen->pixels, _hwscreen->pitch, p.cols, p.rows, p.dstX, p.dstY, p.shakenY);
	};
	// Rectangles one after another with the same columns, each starting within the rows
	// of those before, are drawn as one: their common rows are converted and stretched
	// once. Every display row gets the pixels whichever of them draws it, as each starts
	// on a row the stretch copies; not so for a shaken stretch (its rectangles were aligned
	// to other rows), nor through the work surface, which is stretched in place.
	const bool join = direct && !(_aspectCorrection && _shakeShown);
	int drawnTo = 0; // the rectangles before this one are drawn
	for (int i = 0; i < _dirtyRectCount; ++i) {
		DirtyRect &r = _dirtyRects[i];
		const Placed p = place(r.x, r.y, r.w, r.h);
		if (i >= drawnTo) {
			int bottom = r.y + r.h;
			for (drawnTo = i + 1; join && drawnTo < _dirtyRectCount; ++drawnTo) {
				const DirtyRect &n = _dirtyRects[drawnTo];
				if (n.x != r.x || n.w != r.w || n.y < r.y || n.y > bottom)
					break;
				if (n.y + n.h > bottom)
					bottom = n.y + n.h;
			}
			const Placed all = bottom == r.y + r.h ? p : place(r.x, r.y, r.w, bottom - r.y);
			if (all.rows > 0)
				draw(all, r.x, r.y);
		}
		// The stretch covers the display rows from the first game row's to the last's.
		int rows = p.rows;
		if (_aspectCorrection && rows > 0)
			rows = realToAspect(p.shakenY + rows - 1) - realToAspect(p.shakenY) + 1;
		r.x = (int16)p.dstX;
		r.y = (int16)p.dstY;
		r.w = (uint16)(p.cols > 0 ? p.cols * scale : 0);
		r.h = (uint16)(rows > 0 ? rows * (_aspectCorrection ? 1 : scale) : 0);
	}
	SDL_UnlockSurface(_hwscreen);
	SDL_UnlockSurface(from);

	if (_forceFullRedraw) {
		_dirtyRects[0].y = 0;
		_dirtyRects[0].h = (uint16)(_aspectCorrection ? kDisplayHeight * _scaleFactor : _screenHeight * _scaleFactor);
	}

	drawMouse();
	noteCursorDrawn();
	presentDirtyRects();

	_dirtyRectCount = 0;
	_forceFullRedraw = false;
}

void OSystem_SDL::noteCursorDrawn() {
	_drawnCursor.valid = true;
	_drawnCursor.x = _cursorState.x;
	_drawnCursor.y = _cursorState.y;
	_drawnCursor.visible = _cursorVisible;
	_drawnCursor.overlay = _overlayVisible;
	_drawnCursor.shake = _shakeShown;
}

bool OSystem_SDL::cursorAsDrawn() const {
	const DrawnCursor &d = _drawnCursor;
	// Korean lines are drawn over each update; a shaken stretch redraws rows other than
	// the cursor's.
	if (!d.valid || koreanTextToDraw() || (_aspectCorrection && _shakeShown))
		return false;
	return d.x == _cursorState.x && d.y == _cursorState.y && d.visible == _cursorVisible && d.overlay == _overlayVisible &&
	       d.shake == _shakeShown;
}

bool OSystem_SDL::koreanTextToDraw() const {
	if (v1KoreanMode) {
		for (int i = 0; i < kKoreanOverlayLines; ++i) {
			if (koreanTalkLines[i].shown || koreanSubtitleLines[i].shown)
				return true;
		}
	}
	for (int i = 0; i < kKoreanQueueEntries; ++i) {
		if (koreanTextQueue[i].used)
			return true;
	}
	return false;
}

void OSystem_SDL::copySourceRect(SDL_Surface *source, int x, int y, uint8 *dst, uint32 dstPitch, int w, int h) {
	if (source == _screen) {
		Gp2x::convert8To16((const byte *)source->pixels + y * source->pitch + x, source->pitch, dst, dstPitch, w, h, _screenLut);
		return;
	}
	const uint8 *src = (const uint8 *)source->pixels + y * source->pitch + x * 2;
	for (int i = 0; i < h; ++i)
		memcpy(dst + i * dstPitch, src + i * source->pitch, w * 2);
}

void OSystem_SDL::presentDirtyRects() {
	SDL_Rect rects[kMaxDirtyRects + 1];
	int n = 0;
	for (int i = 0; i < _dirtyRectCount && n < kMaxDirtyRects + 1; ++i) {
		int x = _dirtyRects[i].x, y = _dirtyRects[i].y;
		int w = _dirtyRects[i].w, h = _dirtyRects[i].h;
		if (x < 0) {
			w += x;
			x = 0;
		}
		if (y < 0) {
			h += y;
			y = 0;
		}
		if (w > _hwscreen->w - x)
			w = _hwscreen->w - x;
		if (h > _hwscreen->h - y)
			h = _hwscreen->h - y;
		if (w <= 0 || h <= 0)
			continue;
		rects[n].x = (Sint16)x;
		rects[n].y = (Sint16)y;
		rects[n].w = (Uint16)w;
		rects[n].h = (Uint16)h;
		++n;
	}
	if (n) {
		SDL_UpdateRects(_hwscreen, n, rects);
		++_displayUpdates;
	}
}

bool OSystem_SDL::showMouse(bool visible) {
	if (_cursorVisible == visible)
		return visible;
	const bool last = _cursorVisible;
	_cursorVisible = visible;
	updateScreen();
	return last;
}

void OSystem_SDL::setPointerPosition(int x, int y) {
	if (x != _cursorState.x || y != _cursorState.y) {
		_cursorState.x = (int16)x;
		_cursorState.y = (int16)y;
		updateScreen();
	}
}

void OSystem_SDL::warpMouse(int x, int y) {
	if (x == _cursorState.x && y == _cursorState.y)
		return;
	if (_reduction > 1) {
		// The virtual pointer holds game-screen positions; SDL's pointer the display's.
		Gp2x::VirtualPointer &p = _input.pointer();
		p.x = (int16)(_overlayVisible ? x * _reduction : x);
		p.y = (int16)(_overlayVisible ? y * _reduction : y);
		int dx, dy;
		Gp2x::pointerToDisplay(p, inputGeometry(), dx, dy);
		SDL_WarpMouse((Uint16)dx, (Uint16)dy);
		setPointerPosition(x, y);
		return;
	}
	int dx, dy;
	if (_overlayVisible) {
		dx = x * _scaleFactor / _overlayScale;
		dy = y * _scaleFactor / _overlayScale;
	} else {
		dx = x * _scaleFactor;
		dy = y * _scaleFactor;
	}
	// The display row of that game row, so that the motion SDL reports maps back to y.
	if (_aspectCorrection)
		dy = realToAspect(dy);
	SDL_WarpMouse((Uint16)dx, (Uint16)dy);
	setPointerPosition(x, y);
}

void OSystem_SDL::setMouseCursor(const byte *buf, uint w, uint h, int hotspotX, int hotspotY, byte keycolor,
                                 int cursorTargetScale) {
	if (w == 0 || h == 0)
		return;
	assert(buf);
	_cursorState.hotX = (int16)hotspotX;
	_cursorState.hotY = (int16)hotspotY;
	_cursorKeyColor = keycolor;
	_cursorTargetScale = cursorTargetScale < 1 ? 1 : cursorTargetScale;
	_cursorInGameSpace = !_overlayVisible;

	if ((int)w != _cursorState.w || (int)h != _cursorState.h) {
		_cursorState.w = (int16)w;
		_cursorState.h = (int16)h;
		if (_mouseOrigSurface)
			SDL_FreeSurface(_mouseOrigSurface);
		_mouseOrigSurface = createSurface16(w + 2, h + 2, SDL_RLEACCEL | SDL_SRCCOLORKEY | SDL_SRCALPHA, _hwscreen);
		if (!_mouseOrigSurface)
			error("allocating _mouseOrigSurface failed");
		SDL_SetColorKey(_mouseOrigSurface, SDL_RLEACCEL | SDL_SRCCOLORKEY | SDL_SRCALPHA, kCursorColorKey);
	}

	free(_cursorImage);
	_cursorImage = (byte *)malloc(w * h);
	assert(_cursorImage);
	memcpy(_cursorImage, buf, w * h);
	blitCursor();
}

void OSystem_SDL::setCursorPalette(const byte *colors, uint start, uint num) {
	assert(colors);
	if (start >= 256)
		return;
	if (num > 256 - start)
		num = 256 - start;
	for (uint i = 0; i < num; ++i) {
		byte *c = _cursorPalette + (start + i) * 4;
		c[0] = colors[i * 4];
		c[1] = colors[i * 4 + 1];
		c[2] = colors[i * 4 + 2];
	}
	_cursorOwnPalette = true;
	_cursorPaletteDisabled = false;
	if (!_overlayVisible)
		blitCursor();
}

void OSystem_SDL::disableCursorPalette(bool disable) {
	_cursorPaletteDisabled = disable;
}

void OSystem_SDL::blitCursor() {
	if (!_mouseOrigSurface || !_cursorImage)
		return;
	_drawnCursor.valid = false;
	const int w = _cursorState.w, h = _cursorState.h;
	const byte *palette = (_cursorOwnPalette && !_overlayVisible && !_cursorPaletteDisabled) ? _cursorPalette : _gamePalette;
	const bool reduced = _cursorInGameSpace && _reduction > 1;
	const SDL_PixelFormat *format = _mouseOrigSurface->format;
	const Gp2x::PointerLook look = {_cursorImage, w, h, _cursorKeyColor, palette, reduced ? _reduction : 1,
	                                _cursorTargetScale, _scaleFactor, _aspectCorrection, format->Rmask ^ (format->Bmask << 16)};
	int cachedW, cachedH;
	if (SDL_Surface *cached = _pointerCache.find(look, cachedW, cachedH)) {
		_mouseSurface = cached;
		_cursorState.scaledW = (int16)cachedW;
		_cursorState.scaledH = (int16)cachedH;
		return;
	}

	lockSurface(_mouseOrigSurface);
	const int pitch = _mouseOrigSurface->pitch / 2;
	uint16 *pixels = (uint16 *)_mouseOrigSurface->pixels;
	for (int y = 0; y < h + 2; ++y)
		for (int x = 0; x < w + 2; ++x)
			pixels[y * pitch + x] = (uint16)kCursorColorKey;

	const byte *src = _cursorImage;
	for (int y = 0; y < h; ++y) {
		for (int x = 0; x < w; ++x) {
			const byte index = *src++;
			if (index == _cursorKeyColor)
				continue;
			const byte *c = palette + index * 4;
			pixels[(y + 1) * pitch + x + 1] = (uint16)SDL_MapRGB(_mouseOrigSurface->format, c[0], c[1], c[2]);
		}
	}
	SDL_UnlockSurface(_mouseOrigSurface);

	int scaledW, scaledH;
	if (reduced) {
		scaledW = (w + _reduction - 1) / _reduction;
		scaledH = (h + _reduction - 1) / _reduction;
	} else if (_cursorTargetScale >= _scaleFactor) {
		scaledW = w;
		scaledH = h;
	} else {
		scaledW = w * _scaleFactor / _cursorTargetScale;
		scaledH = h * _scaleFactor / _cursorTargetScale;
	}
	if (_aspectCorrection)
		scaledH += scaledH / 5;

	// Every pixel of the surface is written below, so one left by another pointer of the
	// same size serves.
	SDL_Surface *&surface = _pointerCache.make(look);
	if (!surface || surface->w != scaledW || surface->h != scaledH) {
		if (surface)
			SDL_FreeSurface(surface);
		surface = createSurface16(scaledW, scaledH, SDL_RLEACCEL | SDL_SRCCOLORKEY | SDL_SRCALPHA, _hwscreen);
		if (!surface)
			error("allocating _mouseSurface failed");
		SDL_SetColorKey(surface, SDL_RLEACCEL | SDL_SRCCOLORKEY | SDL_SRCALPHA, kCursorColorKey);
	}
	_mouseSurface = surface;
	_cursorState.scaledW = (int16)scaledW;
	_cursorState.scaledH = (int16)scaledH;

	lockSurface(_mouseOrigSurface);
	lockSurface(_mouseSurface);
	if (reduced) {
		reduceCursor();
		SDL_UnlockSurface(_mouseSurface);
		SDL_UnlockSurface(_mouseOrigSurface);
		return;
	}
	ScalerProc *scaler = kScalerTable[clampScale(_cursorTargetScale) - 1][clampScale(_scaleFactor) - 1];
	const int copyW = w < scaledW ? w : scaledW;
	const int copyH = h < _mouseSurface->h ? h : _mouseSurface->h;
	scaler((const uint8 *)_mouseOrigSurface->pixels + _mouseOrigSurface->pitch + 2, _mouseOrigSurface->pitch,
	       (uint8 *)_mouseSurface->pixels, _mouseSurface->pitch, copyW, copyH);
	if (_aspectCorrection)
		stretchCursorRows();
	SDL_UnlockSurface(_mouseSurface);
	SDL_UnlockSurface(_mouseOrigSurface);
}

void OSystem_SDL::stretchCursorRows() {
	// Every fifth row repeated, bottom-up so that no row is overwritten before use.
	byte *pixels = (byte *)_mouseSurface->pixels;
	const int pitch = _mouseSurface->pitch;
	for (int y = _mouseSurface->h - 1; y >= 0; --y) {
		const int from = aspectToReal(y);
		if (from != y)
			memcpy(pixels + y * pitch, pixels + from * pitch, _mouseSurface->w * 2);
	}
}

void OSystem_SDL::drawMouse() {
	if (!_cursorVisible || !_mouseSurface) {
		_cursorLastRect.x = _cursorLastRect.y = _cursorLastRect.w = _cursorLastRect.h = 0;
		return;
	}
	if (_reduction > 1) {
		drawMouseReduced();
		return;
	}

	int width, height, factor;
	if (!_overlayVisible) {
		width = _screenWidth;
		height = _screenHeight;
		factor = 1;
	} else {
		width = _overlayWidth;
		height = _overlayHeight;
		factor = _overlayScale;
	}

	int x = _cursorState.x - _cursorState.hotX * factor / _cursorTargetScale;
	int y = _cursorState.y - _cursorState.hotY * factor / _cursorTargetScale;
	int w = _cursorState.scaledW;
	int h = _cursorState.scaledH;
	int srcX = 0, srcY = 0;
	if (x < 0) {
		srcX = _scaleFactor > _cursorTargetScale ? -x / _cursorTargetScale : -x;
		w += x;
		x = 0;
	}
	if (y < 0) {
		srcY = _scaleFactor > _cursorTargetScale ? -y / _cursorTargetScale : -y;
		h += y;
		y = 0;
	}
	if (w <= 0 || h <= 0 || x >= width || y >= height)
		return;

	if (_aspectCorrection)
		y = realToAspect(y);
	_cursorLastRect.x = (int16)x;
	_cursorLastRect.y = (int16)y;
	_cursorLastRect.w = (int16)(_cursorState.w * (_overlayVisible ? _overlayScale : 1));
	_cursorLastRect.h = (int16)(_cursorState.h * (_overlayVisible ? _overlayScale : 1));

	const int dstX = x * _scaleFactor / factor;
	const int dstY = (y + _shakeShown) * _scaleFactor / factor;
	if (height < kDisplayHeight && !_aspectCorrection) {
		const int bottom = height * _scaleFactor / factor;
		if (dstY + h > bottom)
			h = bottom - dstY;
		if (h <= 0)
			return;
	}

	SDL_Rect src = {(Sint16)srcX, (Sint16)srcY, (Uint16)w, (Uint16)h};
	SDL_Rect dst = {(Sint16)dstX, (Sint16)dstY, 0, 0};
	if (SDL_BlitSurface(_mouseSurface, &src, _hwscreen, &dst) != 0)
		error("SDL_BlitSurface failed: %s", SDL_GetError());
	addDirtyRect(dst.x, dst.y, dst.w, dst.h, true);
}

void OSystem_SDL::undrawMouse() {
	const int x = _cursorLastRect.x;
	int y = _cursorLastRect.y;
	if (_aspectCorrection)
		y = aspectToReal(y);
	if (!_overlayVisible && (x >= _screenWidth || y >= _screenHeight))
		return;
	if (_cursorLastRect.w != 0 && _cursorLastRect.h != 0)
		addDirtyRect(x, y, _cursorLastRect.w, _cursorLastRect.h, false);
}

bool OSystem_SDL::writeScreenshot(int fd) {
	FILE *file = fdopen(fd, "wb");
	if (!file) {
		close(fd);
		return false;
	}
	bool ok = false;
	SDL_RWops *rw = SDL_RWFromFP(file, 0);
	if (rw) {
		ok = SDL_SaveBMP_RW(_hwscreen, rw, 0) == 0;
		SDL_FreeRW(rw);
	}
	if (fflush(file) != 0 || ferror(file))
		ok = false;
	if (fclose(file) != 0)
		ok = false;
	return ok;
}

int OSystem_SDL::createScreenshotFile(const char *filename) {
	// Always a new file: never an existing one, and never through a link.
	return open(filename, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool OSystem_SDL::saveScreenshot(const char *filename) {
	assert(_hwscreen);
	GraphicsLock lock(_graphicsMutex);
	int fd = createScreenshotFile(filename);
	if (fd < 0)
		return false;
	if (writeScreenshot(fd))
		return true;
	unlink(filename);
	return false;
}

bool OSystem_SDL::takeScreenshot(char *name, size_t nameSize) {
	if (!_hwscreen)
		return false;
	GraphicsLock lock(_graphicsMutex);
	for (int n = 0; n <= 99999; ++n) {
		snprintf(name, nameSize, "pellmar%05d.bmp", n);
		int fd = createScreenshotFile(name);
		if (fd < 0) {
			// Taken names (files, links, dangling links) are skipped; other errors end it.
			if (errno == EEXIST)
				continue;
			return false;
		}
		if (writeScreenshot(fd))
			return true;
		unlink(name);
		return false;
	}
	return false;
}

void OSystem_SDL::clearPictureBorders() {
	const int right = _offsetX + _overlayWidth, bottom = _offsetY + _overlayHeight;
	SDL_Rect bands[4] = {{0, 0, (Uint16)kDisplayWidth, (Uint16)_offsetY},
	                     {0, (Sint16)bottom, (Uint16)kDisplayWidth, (Uint16)(kDisplayHeight - bottom)},
	                     {0, (Sint16)_offsetY, (Uint16)_offsetX, (Uint16)_overlayHeight},
	                     {(Sint16)right, (Sint16)_offsetY, (Uint16)(kDisplayWidth - right), (Uint16)_overlayHeight}};
	for (SDL_Rect &band : bands) {
		if (band.w && band.h)
			SDL_FillRect(_hwscreen, &band, 0);
	}
}

void OSystem_SDL::updateReducedPicture(SDL_Surface *source, int sourceWidth, int sourceHeight) {
	// The game screen shrinks by _reduction; the overlay already has the picture's size.
	const bool fromGame = source == _screen;
	const int n = fromGame ? _reduction : 1;
	const int shake = _shakeShown / _reduction; // display rows
	const int usableWidth = sourceWidth / n * n, usableHeight = sourceHeight / n * n;
	const int picHeight = _overlayHeight;

	lockSurface(source);
	if (fromGame && n != 2)
		lockSurface(_tmpscreen);
	lockSurface(_hwscreen);
	for (int i = 0; i < _dirtyRectCount; ++i) {
		DirtyRect &r = _dirtyRects[i];
		// Whole blocks around the rectangle.
		const int x0 = r.x / n * n, y0 = r.y / n * n;
		int x1 = (r.x + r.w + n - 1) / n * n, y1 = (r.y + r.h + n - 1) / n * n;
		if (x1 > usableWidth)
			x1 = usableWidth;
		if (y1 > usableHeight)
			y1 = usableHeight;
		const int dstX = _offsetX + x0 / n;
		const int dstY = _offsetY + y0 / n + shake;
		const int cols = x1 > x0 ? (x1 - x0) / n : 0;
		int rows = y1 > y0 ? (y1 - y0) / n : 0;
		if (y0 / n + shake + rows > picHeight)
			rows = picHeight - (y0 / n + shake);
		if (cols > 0 && rows > 0) {
			uint8 *dst = (uint8 *)_hwscreen->pixels + dstY * _hwscreen->pitch + dstX * 2;
			if (!fromGame) {
				copySourceRect(source, x0, y0, dst, _hwscreen->pitch, cols, rows);
			} else if (n == 2) {
				reduceIndexed2x((const byte *)source->pixels + y0 * source->pitch + x0, source->pitch, dst, _hwscreen->pitch, cols,
				                rows, _screenQuarters);
			} else {
				uint8 *work = (uint8 *)_tmpscreen->pixels + (y0 + 1) * _tmpscreen->pitch + (x0 + 1) * 2;
				copySourceRect(source, x0, y0, work, _tmpscreen->pitch, cols * n, rows * n);
				reduceBlocks(n, work, _tmpscreen->pitch, dst, _hwscreen->pitch, cols, rows);
			}
		} else {
			rows = 0;
		}
		r.x = (int16)dstX;
		r.y = (int16)dstY;
		r.w = (uint16)(rows > 0 ? cols : 0);
		r.h = (uint16)(rows > 0 ? rows : 0);
	}
	SDL_UnlockSurface(_hwscreen);
	if (fromGame && n != 2)
		SDL_UnlockSurface(_tmpscreen);
	SDL_UnlockSurface(source);

	bool wholeDisplay = _forceFullRedraw;
	if (_forceFullRedraw)
		clearPictureBorders();

	// Korean lines go onto the display at its own scale, where they stay readable.
	if (koreanTextToDraw()) {
		if (_overlayVisible) {
			drawKoreanText(_tmpscreen, 0, 0, 1);
		} else {
			drawKoreanText(_hwscreen, _offsetX, _offsetY + shake, _reduction);
			wholeDisplay = true;
		}
	}
	if (wholeDisplay) {
		_dirtyRectCount = 1;
		_dirtyRects[0].x = 0;
		_dirtyRects[0].y = 0;
		_dirtyRects[0].w = kDisplayWidth;
		_dirtyRects[0].h = kDisplayHeight;
	}

	drawMouse();
	noteCursorDrawn();
	presentDirtyRects();
	_dirtyRectCount = 0;
	_forceFullRedraw = false;
}

void OSystem_SDL::reduceCursor() {
	// A display pixel of the cursor shows when any of its game pixels does, in their
	// average colour, so that thin outlines survive the reduction.
	const int n = _reduction;
	const SDL_PixelFormat *f = _mouseOrigSurface->format;
	const int srcPitch = _mouseOrigSurface->pitch / 2;
	const int dstPitch = _mouseSurface->pitch / 2;
	const uint16 *src = (const uint16 *)_mouseOrigSurface->pixels + srcPitch + 1;
	uint16 *dst = (uint16 *)_mouseSurface->pixels;
	for (int y = 0; y < _mouseSurface->h; ++y) {
		for (int x = 0; x < _mouseSurface->w; ++x) {
			uint32 r = 0, g = 0, b = 0, count = 0;
			for (int j = 0; j < n && y * n + j < _cursorState.h; ++j) {
				for (int i = 0; i < n && x * n + i < _cursorState.w; ++i) {
					const uint16 p = src[(y * n + j) * srcPitch + x * n + i];
					if (p == kCursorColorKey)
						continue;
					r += p & f->Rmask;
					g += p & f->Gmask;
					b += p & f->Bmask;
					++count;
				}
			}
			uint16 out = (uint16)kCursorColorKey;
			if (count) {
				out = (uint16)(((r / count) & f->Rmask) | ((g / count) & f->Gmask) | ((b / count) & f->Bmask));
				if (out == kCursorColorKey)
					out = 0;
			}
			dst[y * dstPitch + x] = out;
		}
	}
}

void OSystem_SDL::drawMouseReduced() {
	// Positions are in game-screen (or overlay) coordinates; the cursor is drawn on the
	// display where the reduced picture shows that position, clipped to the picture.
	const int shrink = _overlayVisible ? 1 : _reduction;
	const int cursorShrink = _cursorInGameSpace ? _reduction : 1;
	const int shake = _shakeShown / _reduction;
	const int left = _offsetX, top = _offsetY + shake;
	const int right = _offsetX + _overlayWidth, bottom = _offsetY + _overlayHeight;

	int x = left + _cursorState.x / shrink - _cursorState.hotX / cursorShrink;
	int y = top + _cursorState.y / shrink - _cursorState.hotY / cursorShrink;
	int w = _cursorState.scaledW, h = _cursorState.scaledH;
	int srcX = 0, srcY = 0;
	if (x < left) {
		srcX = left - x;
		w -= srcX;
		x = left;
	}
	if (y < top) {
		srcY = top - y;
		h -= srcY;
		y = top;
	}
	if (x + w > right)
		w = right - x;
	if (y + h > bottom)
		h = bottom - y;
	if (w <= 0 || h <= 0)
		return;

	// What the next update repaints, back in source coordinates.
	_cursorLastRect.x = (int16)((x - left) * shrink);
	_cursorLastRect.y = (int16)((y - top) * shrink);
	_cursorLastRect.w = (int16)(w * shrink);
	_cursorLastRect.h = (int16)(h * shrink);

	SDL_Rect src = {(Sint16)srcX, (Sint16)srcY, (Uint16)w, (Uint16)h};
	SDL_Rect dst = {(Sint16)x, (Sint16)y, 0, 0};
	if (SDL_BlitSurface(_mouseSurface, &src, _hwscreen, &dst) != 0)
		error("SDL_BlitSurface failed: %s", SDL_GetError());
	addDirtyRect(dst.x, dst.y, dst.w, dst.h, true);
}
