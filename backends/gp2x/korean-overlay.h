// The Korean text overlay: lines that the game's text code leaves for the screen update
// to draw, the two overlay fonts, and the drawing of one line onto a 16-bit surface.
//
// The state is process-wide and used from the main thread only: the SCUMM text code
// fills it, the back end's screen update reads it and draws it.
#ifndef BACKENDS_GP2X_KOREAN_OVERLAY_H
#define BACKENDS_GP2X_KOREAN_OVERLAY_H

#include "common/types.h"

struct SDL_Surface;

enum {
	kKoreanOverlayLines = 32, // entries of the talk and the subtitle table
	kKoreanQueueEntries = 32, // entries of the one-update queue
	kKoreanTextSize = 1024,
	kKoreanGlyphCount = 2350, // Hangul syllables of KS X 1001
	kEnglishGlyphCount = 256
};

// A line that stays on screen until its timer runs out.
struct KoreanOverlayLine {
	uint16 x, y;                    // top left on the game screen
	uint8 colour;                   // game palette index
	char text[kKoreanTextSize + 1]; // EUC-KR, 0-terminated
	int16 timer;                    // ticks left; -1 never expires
	uint8 shown;                    // to be drawn
	uint8 erase;                    // just expired: redraw once without it
	uint8 changed;                  // new: redraw
};

// A line drawn by one screen update only.
struct KoreanTextLine {
	int32 x, y;
	uint8 colour;
	char text[kKoreanTextSize];
	uint8 used;
};

// A bitmap font: glyphs of height rows of (width + 7) / 8 bytes, top bit leftmost.
struct KoreanOverlayFont {
	uint8 width, height;
	const byte *glyphs; // glyphCount glyphs, owned by whoever set them; null: not loaded
	int glyphCount;
};

extern bool v1KoreanMode;  // the overlay is on
extern bool v1KoreanOnly;  // the overlay replaces the game's own glyphs
extern bool v1HighResGame; // a 640x480 game

extern KoreanOverlayLine koreanTalkLines[kKoreanOverlayLines];
extern KoreanOverlayLine koreanSubtitleLines[kKoreanOverlayLines];
extern KoreanTextLine koreanTextQueue[kKoreanQueueEntries];

// The back end's 256-entry palette (red, green, blue, spare), set before it draws;
// colour codes in the text are looked up in it. Null until the first update.
extern const byte *overlayPalette;

extern KoreanOverlayFont koreanOverlayFont;  // kKoreanGlyphCount glyphs
extern KoreanOverlayFont englishOverlayFont; // kEnglishGlyphCount glyphs

// Draws text from (x, y) onto a 16-bit surface in colour, each glyph outlined in black;
// a character that would pass right + 1 wraps to the next line. bottom is not used.
// Every pixel is clipped to the surface; nothing is drawn until both fonts are set.
void putEmergencyFont(SDL_Surface *surface, int x, int y, int right, int bottom, uint16 colour, const char *text);

// The glyph number of a two-byte Hangul code, or -1 when it is none.
int koreanGlyphIndex(byte lead, byte trail);

// Pen advance of an English character.
int englishAdvance(byte c);

#endif
