// The Korean text overlay's shared state and the drawing of its lines.
#include "backends/gp2x/korean-overlay.h"

#include <SDL.h>

#include <cstdio>

// Holds the overlay's shared tables and fonts, and draws text that mixes Hangul and ASCII.
// putEmergencyFont() walks the string once and handles line and colour codes itself. For other
// characters it picks a font, a glyph number and an advance, wraps if needed, and lets drawGlyph()
// paint.
bool v1KoreanMode = false;
bool v1KoreanOnly = false;
bool v1HighResGame = false;

KoreanOverlayLine koreanTalkLines[kKoreanOverlayLines];
KoreanOverlayLine koreanSubtitleLines[kKoreanOverlayLines];
KoreanTextLine koreanTextQueue[kKoreanQueueEntries];

const byte *overlayPalette = nullptr;

KoreanOverlayFont koreanOverlayFont = {0, 0, nullptr, 0};
KoreanOverlayFont englishOverlayFont = {0, 0, nullptr, 0};

namespace {

// "putEmergencyFont() : Lock failed", in EUC-KR.
const char kLockFailed[] = "putEmergencyFont() : Lock \xBD\xC7\xC6\xD0";

// The outline first, in black, then the glyph itself.
const int kOffsets[9][2] = {
    {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {0, 0}};

bool dropsBelowLine(byte c) {
	return c == '!' || c == ',' || c == 'g' || c == 'p' || c == 'q' || c == 'y';
}

// Eight passes paint the glyph in black one pixel off in each direction, and the ninth paints it
// in colour in place, so its outline cannot cover it. In a 12 by 12 font a row takes 2 bytes and
// glyph 3 starts at byte 72. The range test also discards the -1 from koreanGlyphIndex().
void drawGlyph(SDL_Surface *surface, const KoreanOverlayFont &font, int index, int x, int y, uint16 colour) {
	if (index < 0 || index >= font.glyphCount)
		return;
	const int rowBytes = (font.width + 7) / 8;
	const byte *glyph = font.glyphs + (size_t)index * rowBytes * font.height;
	const int pitch = surface->pitch / 2;
	uint16 *pixels = (uint16 *)surface->pixels;
	for (int pass = 0; pass < 9; ++pass) {
		const uint16 c = pass == 8 ? colour : 0;
		const int ox = x + kOffsets[pass][0];
		const int oy = y + kOffsets[pass][1];
		for (int gy = 0; gy < font.height; ++gy) {
			const int py = oy + gy;
			if (py < 0 || py >= surface->h)
				continue;
			const byte *bits = glyph + gy * rowBytes;
			for (int gx = 0; gx < font.width; ++gx) {
				if (!(bits[gx >> 3] & (0x80 >> (gx & 7))))
					continue;
				const int px = ox + gx;
				if (px >= 0 && px < surface->w)
					pixels[py * pitch + px] = c;
			}
		}
	}
}

} // End of anonymous namespace

// Each lead byte covers 94 glyphs: 0xB0 0xA1 is 0, and 0xC8 0xFE is 24 * 94 + 93 = 2349, the last.
// Higher lead bytes fail the count test.
int koreanGlyphIndex(byte lead, byte trail) {
	if (lead < 0xB0 || trail < 0xA1 || trail > 0xFE)
		return -1;
	int index = (lead - 0xB0) * 94 + (trail - 0xA1);
	return index < kKoreanGlyphCount ? index : -1;
}

int englishAdvance(byte c) {
	switch (c) {
	case ' ':
		return 4;
	case '!':
	case '.':
		return 5;
	case 'I':
	case 'c':
	case 'f':
	case 'i':
	case 'l':
		return 6;
	case '*':
	case '5':
	case 'J':
	case 'M':
	case 'W':
	case 'm':
	case 'w':
		return 8;
	case '_':
		return 9;
	default:
		return 7;
	}
}

void putEmergencyFont(SDL_Surface *surface, int x, int y, int right, int bottom, uint16 colour, const char *text) {
	(void)bottom;
	if (!surface || !text || surface->format->BytesPerPixel != 2)
		return;
	if (!koreanOverlayFont.glyphs || !englishOverlayFont.glyphs)
		return;

	const bool locked = SDL_MUSTLOCK(surface);
	if (locked && SDL_LockSurface(surface) < 0) {
		printf("%s\n", kLockFailed);
		return;
	}

	const byte *s = (const byte *)text;
	int penX = x, penY = y;
	int lineHeight = englishOverlayFont.height;
	while (*s) {
		byte c = *s;
		if (c == 0x0B) {
			++s;
			continue;
		}
		// The codes are a literal backslash and a letter. Before any other character only the
		// backslash is dropped, and that character is then handled as usual.
		if (c == '\\') {
			byte next = s[1];
			if (next == 'n' || next == 'N') {
				s += 2;
				penX = x;
				penY += lineHeight + 2;
				continue;
			}
			if (next == 'c' || next == 'C') {
				// The byte after the marker is the palette index of the new colour.
				s += 2;
				// Leaves the loop rather than the function, so that a locked surface is still
				// unlocked.
				if (!*s)
					break;
				if (overlayPalette) {
					const byte *p = overlayPalette + *s * 4;
					colour = (uint16)SDL_MapRGB(surface->format, p[0], p[1], p[2]);
				}
				// The index byte is skipped even without a palette, or it would be drawn as text.
				++s;
				continue;
			}
			++s;
			continue;
		}
		if (c == '\r' && s[1] == '\n') {
			s += 2;
			penX = x;
			penY += lineHeight + 2;
			continue;
		}

		const KoreanOverlayFont *font;
		int index, advance, drop = 0;
		if (c & 0x80) {
			// A lead byte at the very end has no partner; s += 2 would step past the terminator.
			if (!s[1])
				break;
			font = &koreanOverlayFont;
			index = koreanGlyphIndex(c, s[1]);
			advance = koreanOverlayFont.width;
			s += 2;
		} else {
			font = &englishOverlayFont;
			index = c;
			advance = englishAdvance(c);
			drop = dropsBelowLine(c) ? 1 : 0;
			++s;
		}
		lineHeight = font->height;

		// With right at 319 and an advance of 8, a pen at 312 still fits and one at 313 wraps.
		if (penX < 0 || penX + advance > right + 1) {
			penX = x;
			penY += lineHeight + 2;
		}
		drawGlyph(surface, *font, index, penX, penY + drop, colour);
		penX += advance;
	}

	if (locked)
		SDL_UnlockSurface(surface);
}
