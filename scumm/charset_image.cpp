// Texts drawn again frame after frame from the same state: the pixels, dirty marks and end
// state of the first drawing kept and put down again, so that a line's glyphs are looked up
// and drawn once per change rather than once per frame.
#include "scumm/charset.h"

#include "common/util.h"
#include "scumm/gfx.h"
#include "scumm/korean.h"
#include "scumm/scumm.h"

#include <cstring>

namespace Scumm {

namespace {

// Appends value's bytes.
template <typename T>
void append(std::vector<byte> &out, size_t &at, const T &value) {
	memcpy(out.data() + at, &value, sizeof(value));
	at += sizeof(value);
}

} // End of anonymous namespace

class CharsetRendererClassic::TextImages {
public:
	// A stretch of a band from its first visible pixel, of bytes a drawing wrote; masked: with
	// bytes it did not write between them, which the mask's zeros keep.
	struct Run {
		int band;
		uint32 offset, length, data;
		bool masked;
	};
	// A short stretch of written bytes this close to the run before joins it: holes inside
	// glyphs cost less put down as a mask than as a copy each; long stretches are copied.
	enum { kJoinGap = 8, kJoinLength = 16 };
	struct Image {
		std::vector<byte> key;
		uint32 lastUse = 0;
		bool captured = false; // else only seen once
		std::vector<Run> runs;
		std::vector<byte> pixels, mask;
		std::vector<TextCapture::Mark> marks;
		PrintState after = {};
	};
	// A few more than the lines a frame shows at once: the verbs and a talker's lines.
	enum { kImages = 16 };
	Image images[kImages];
	uint32 clock = 0;
	int next = 0;
	TextCapture passes[2];
	std::vector<byte> key;
};

CharsetRendererClassic::~CharsetRendererClassic() {
	delete _images;
}

CharsetRendererClassic::PrintState CharsetRendererClassic::printState() const {
	PrintState s;
	s.str = _str;
	s.left = _left;
	s.top = _top;
	s.disableOffsX = _disableOffsX;
	s.firstChar = _firstChar;
	s.shadowMode = _shadowMode;
	s.shadowColor = _shadowColor;
	s.colorMap1 = _vm->_charsetColorMap[1];
	return s;
}

void CharsetRendererClassic::setPrintState(const PrintState &s) {
	_str = s.str;
	_left = s.left;
	_top = s.top;
	_disableOffsX = s.disableOffsX;
	_firstChar = s.firstChar;
	_shadowMode = s.shadowMode;
	_shadowColor = s.shadowColor;
	_vm->_charsetColorMap[1] = s.colorMap1;
}

void CharsetRendererClassic::textKey(const byte *key, int keyLen, std::vector<byte> &out) const {
	const PrintState s = printState();
	const int32 fields[] = {_curId, _color, _right, _center, _str.left, _str.top, _str.right, _str.bottom, s.left,
	                        s.top, s.disableOffsX, s.firstChar, s.shadowMode, s.shadowColor, _bitsPerPixel,
	                        _fontHeight, _numChars, (int32)_fontDataSize, _vm->_renderMode, _vm->_cjkMode,
	                        (int32)_vm->_cjkFontSize, _vm->_cjkWidth, _vm->_cjkHeight, _vm->_cjkShadowKind,
	                        _vm->_gameId, _vm->_gameLanguage, _vm->_numCharsets, _vm->_version, _vm->_heversion};
	int32 bands[3][6];
	for (int i = 0; i < 3; i++) {
		const VirtScreen &vs = _vm->_virtScreens[i];
		const int32 band[6] = {vs.number, vs.topLine, vs.w, vs.h, vs.pitch, vs.doubleBuffered};
		memcpy(bands[i], band, sizeof(band));
	}
	out.resize(keyLen + sizeof(fields) + sizeof(bands) + 2 * sizeof(void *) + sizeof(_vm->_charsetColorMap));
	size_t at = 0;
	memcpy(out.data(), key, keyLen);
	at += keyLen;
	append(out, at, fields);
	append(out, at, bands);
	append(out, at, _fontData);
	append(out, at, _vm->_cjkFontData);
	append(out, at, _vm->_charsetColorMap);
}

void CharsetRendererClassic::drawRepeatable(const byte *key, int keyLen, const std::function<void()> &draw) {
	// Only glyphs that go straight onto the bands, written whatever lies there, can be kept:
	// not the text layer, the back buffer's copy, HE's Wiz fonts or the Korean overlay's mode.
	if (!key || !_ignoreCharsetMask || _blitAlso || isWizFont() || v1KoreanOnly || _capture) {
		draw();
		return;
	}
	if (!_images)
		_images = new TextImages();
	TextImages &ti = *_images;
	textKey(key, keyLen, ti.key);
	ti.clock++;
	// Texts come in the same order frame after frame: the search starts after the last found.
	TextImages::Image *image = nullptr, *oldest = &ti.images[0];
	for (int k = 0; k < TextImages::kImages; k++) {
		TextImages::Image &im = ti.images[(ti.next + k) % TextImages::kImages];
		if (im.key.size() == ti.key.size() && !memcmp(im.key.data(), ti.key.data(), ti.key.size())) {
			image = &im;
			ti.next = (ti.next + k + 1) % TextImages::kImages;
			break;
		}
		if (im.lastUse < oldest->lastUse)
			oldest = &im;
	}
	if (!image) {
		// Seen for the first time, it is only drawn: a text that changes at every frame never
		// pays for its capture.
		oldest->key = ti.key;
		oldest->lastUse = ti.clock;
		oldest->captured = false;
		draw();
		return;
	}
	image->lastUse = ti.clock;

	if (!image->captured) {
		// Drawn twice onto canvases of 0 and of 255: a pixel the glyphs wrote holds the same
		// value in both, whatever value it is.
		const PrintState start = printState();
		for (int pass = 0; pass < 2; pass++) {
			TextCapture &c = ti.passes[pass];
			c.fill = pass ? 0xFF : 0x00;
			for (bool &u : c.used)
				u = false;
			c.marks.clear();
			setPrintState(start);
			_capture = &c;
			draw();
			_capture = nullptr;
		}
		const TextCapture &a = ti.passes[0], &b = ti.passes[1];
		if (memcmp(a.used, b.used, sizeof(a.used)) != 0) {
			// Not the same drawing twice: drawn as it is, as it will be again.
			setPrintState(start);
			draw();
			return;
		}
		image->after = printState();
		image->runs.clear();
		image->pixels.clear();
		image->mask.clear();
		image->marks.clear();
		for (int band = 0; band < 3; band++) {
			if (!a.used[band])
				continue;
			const byte *pa = a.canvas[band].data(), *pb = b.canvas[band].data();
			const uint32 n = (uint32)a.canvas[band].size();
			uint32 i = 0;
			while (i < n) {
				// Eight untouched bytes differ in every byte.
				uint64 wa, wb;
				if (i + 8 <= n) {
					memcpy(&wa, pa + i, 8);
					memcpy(&wb, pb + i, 8);
					if ((wa ^ wb) == ~(uint64)0) {
						i += 8;
						continue;
					}
				}
				if (pa[i] != pb[i]) {
					i++;
					continue;
				}
				const uint32 from = i;
				while (i < n && pa[i] == pb[i])
					i++;
				TextImages::Run *last = image->runs.empty() ? nullptr : &image->runs.back();
				if (last && last->band == band && from - (last->offset + last->length) <= TextImages::kJoinGap &&
				    i - from <= TextImages::kJoinLength && (last->masked || last->length <= TextImages::kJoinLength)) {
					const uint32 gap = from - (last->offset + last->length);
					image->pixels.insert(image->pixels.end(), gap, 0);
					image->mask.insert(image->mask.end(), gap, 0);
					last->length += gap + (i - from);
					last->masked = true;
				} else {
					image->runs.push_back({band, from, i - from, (uint32)image->pixels.size(), false});
				}
				image->pixels.insert(image->pixels.end(), pa + from, pa + i);
				image->mask.insert(image->mask.end(), i - from, 0xFF);
			}
		}
		// Marks of one row of glyphs whose strips touch make one mark of the same strips.
		for (const TextCapture::Mark &m : a.marks) {
			if (!image->marks.empty()) {
				TextCapture::Mark &last = image->marks.back();
				if (last.band == m.band && last.top == m.top && last.bottom == m.bottom && last.left >= 0 && m.left >= 0 &&
				    m.left / 8 <= last.right / 8 + 1 && last.left / 8 <= m.right / 8 + 1) {
					last.left = MIN(last.left, m.left);
					last.right = MAX(last.right, m.right);
					continue;
				}
			}
			image->marks.push_back(m);
		}
		image->captured = true;
	}

	for (const TextImages::Run &r : image->runs) {
		byte *dst = _vm->_virtScreens[r.band].getPixels(0, 0) + r.offset;
		const byte *src = image->pixels.data() + r.data;
		if (!r.masked) {
			memcpy(dst, src, r.length);
			continue;
		}
		const byte *mask = image->mask.data() + r.data;
		uint32 k = 0;
		for (; k + 8 <= r.length; k += 8) {
			uint64 m, v;
			memcpy(&m, mask + k, 8);
			if (!m)
				continue;
			memcpy(&v, src + k, 8);
			if (m != ~(uint64)0) {
				uint64 d;
				memcpy(&d, dst + k, 8);
				v = (v & m) | (d & ~m);
			}
			memcpy(dst + k, &v, 8);
		}
		for (; k < r.length; k++)
			if (mask[k])
				dst[k] = src[k];
	}
	for (const TextCapture::Mark &m : image->marks)
		_vm->markRectAsDirty((VirtScreenNumber)m.band, m.left, m.right, m.top, m.bottom);
	setPrintState(image->after);
}

} // End of namespace Scumm
