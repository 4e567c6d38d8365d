// The cut-scene players' base: opening answers, the sound track and YUV 4:2:0 conversion.
#include "graphics/animation.h"

#include "common/scaler/scaler.h"
#include "sound/audiostream.h"

#include <cassert>
#include <cstdlib>

namespace Graphics {

namespace {

// Turns YUV frames with one colour sample per 2 x 2 pixels into 16-bit overlay pixels by table
// lookup. buildLookup fills _colorTab, which gives the shift a colour byte causes in a channel,
// and _rgbToPix, which turns brightness plus shift into that channel's bits; the enums are the
// starts of their sections. plotYUV builds missing tables but does not notice a changed pixel
// format, so buildLookup must be called after a change.
enum { kCrToRed = 0, kCrToGreen = 256, kCbToGreen = 512, kCbToBlue = 768 };
enum { kRed = 0, kGreen = 768, kBlue = 1536 };

} // End of anonymous namespace

// The mixer and system are borrowed. _overlay stays null until a derived player sets it, and
// plotYUV draws nothing before that.
BaseAnimationState::BaseAnimationState(Audio::Mixer *snd, OSystem *sys, int width, int height)
	: _movieWidth(width), _movieHeight(height), _snd(snd), _sys(sys), _bgSound(-1), _overlay(nullptr),
	  _lutCalcNum(0), _colorTab(nullptr), _rgbToPix(nullptr) {
}

BaseAnimationState::~BaseAnimationState() {
	free(_colorTab);
	free(_rgbToPix);
}

AudioStream *BaseAnimationState::createAudioStream(const char *name) {
	return AudioStream::openStreamFile(name);
}

bool BaseAnimationState::init(const char *name) {
	(void)name;
	return false;
}

bool BaseAnimationState::decodeFrame() {
	return false;
}

void BaseAnimationState::buildLookup() {
	if (_lutCalcNum == gPixelFormat && _colorTab && _rgbToPix)
		return;

	free(_colorTab);
	free(_rgbToPix);
	_colorTab = (int16 *)malloc(4 * 256 * sizeof(int16));
	_rgbToPix = (uint16 *)malloc(3 * 768 * sizeof(uint16));
	assert(_colorTab && _rgbToPix);

	for (int i = 0; i < 256; i++) {
		// 128 is the neutral colour value. A Cr of 255 gives 127 * 1.4013 = 177 for red after
		// truncation.
		const int16 d = (int16)(i - 128);
		_colorTab[kCrToRed + i] = (int16)(d * 1.4013377926421404);
		_colorTab[kCrToGreen + i] = (int16)(d * -0.7136038186157518);
		_colorTab[kCbToGreen + i] = (int16)(d * -0.34441087613293053);
		_colorTab[kCbToBlue + i] = (int16)(d * 1.7734138972809665);
	}

	uint16 *red = _rgbToPix + kRed;
	uint16 *green = _rgbToPix + kGreen;
	uint16 *blue = _rgbToPix + kBlue;
	for (int v = 0; v < 256; v++) {
		// Each channel is converted with the others at 0, so that OR-ing three entries makes a
		// full pixel.
		red[256 + v] = _sys->RGBToColor((uint8)v, 0, 0);
		green[256 + v] = _sys->RGBToColor(0, (uint8)v, 0);
		blue[256 + v] = _sys->RGBToColor(0, 0, (uint8)v);
	}
	// Sums a little outside 0..255 clamp through the margins, without tests.
	for (int i = 0; i < 256; i++) {
		// Shifts lie within -226..225, so 256 entries on each side are enough. Brightness 250 plus
		// 177 is 427, entry 683, which holds the same as 255.
		red[i] = red[256];
		green[i] = green[256];
		blue[i] = blue[256];
		red[512 + i] = red[511];
		green[512 + i] = green[511];
		blue[512 + i] = blue[511];
	}

	_lutCalcNum = gPixelFormat;
}

void BaseAnimationState::plotYUV(int width, int height, byte *const *planes) {
	if (!_overlay || width <= 0 || height <= 0)
		return;
	if (!_colorTab || !_rgbToPix)
		buildLookup();

	const int16 *crToRed = _colorTab + kCrToRed;
	const int16 *crToGreen = _colorTab + kCrToGreen;
	const int16 *cbToGreen = _colorTab + kCbToGreen;
	const int16 *cbToBlue = _colorTab + kCbToBlue;
	// Points at channel value 0, so negative sums land in the lower margin.
	const uint16 *red = _rgbToPix + kRed + 256;
	const uint16 *green = _rgbToPix + kGreen + 256;
	const uint16 *blue = _rgbToPix + kBlue + 256;

	// Negative when the frame is larger. One extra column rounds to 0, which still fits, because
	// the odd column is not drawn.
	const int x0 = (_movieWidth - width) / 2;
	const int y0 = (_movieHeight - height) / 2;
	const int blocksX = width / 2;
	const int blocksY = height / 2;
	const byte *lum = planes[0];
	const byte *cbPlane = planes[1];
	const byte *crPlane = planes[2];

	// The frame fits, so no pixel needs a bounds test.
	if (x0 >= 0 && y0 >= 0) {
		for (int by = 0; by < blocksY; by++) {
			const byte *l0 = lum + 2 * by * width;
			const byte *l1 = l0 + width;
			const byte *cb = cbPlane + by * blocksX;
			const byte *cr = crPlane + by * blocksX;
			OverlayColor *d0 = _overlay + (y0 + 2 * by) * _movieWidth + x0;
			OverlayColor *d1 = d0 + _movieWidth;
			for (int bx = 0; bx < blocksX; bx++) {
				// Adding the shift to the pointer once lets the block's four brightness values
				// index it directly.
				const uint16 *r = red + crToRed[cr[bx]];
				const uint16 *g = green + crToGreen[cr[bx]] + cbToGreen[cb[bx]];
				const uint16 *b = blue + cbToBlue[cb[bx]];
				d0[0] = r[l0[0]] | g[l0[0]] | b[l0[0]];
				d0[1] = r[l0[1]] | g[l0[1]] | b[l0[1]];
				d1[0] = r[l1[0]] | g[l1[0]] | b[l1[0]];
				d1[1] = r[l1[1]] | g[l1[1]] | b[l1[1]];
				l0 += 2;
				l1 += 2;
				d0 += 2;
				d1 += 2;
			}
		}
		return;
	}

	// The frame is larger than the movie: only the pixels that land inside are drawn.
	for (int by = 0; by < blocksY; by++) {
		for (int bx = 0; bx < blocksX; bx++) {
			const byte cb = cbPlane[by * blocksX + bx];
			const byte cr = crPlane[by * blocksX + bx];
			const uint16 *r = red + crToRed[cr];
			const uint16 *g = green + crToGreen[cr] + cbToGreen[cb];
			const uint16 *b = blue + cbToBlue[cb];
			for (int dy = 0; dy < 2; dy++) {
				const int y = 2 * by + dy;
				// For a 400 wide frame in a 320 wide movie x0 is -40, so frame columns 40..359 are
				// kept; rows are cut likewise.
				if (y0 + y < 0 || y0 + y >= _movieHeight)
					continue;
				for (int dx = 0; dx < 2; dx++) {
					const int x = 2 * bx + dx;
					if (x0 + x < 0 || x0 + x >= _movieWidth)
						continue;
					const byte l = lum[y * width + x];
					_overlay[(y0 + y) * _movieWidth + x0 + x] = r[l] | g[l] | b[l];
				}
			}
		}
	}
}

} // End of namespace Graphics
