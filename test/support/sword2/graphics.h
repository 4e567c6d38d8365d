// Broken Sword 2 test data: screens with their layers, palettes and masks, animations in
// each compression, fonts and the messages text, written from the formats on their own.
#ifndef TEST_SUPPORT_SWORD2_GRAPHICS_H
#define TEST_SUPPORT_SWORD2_GRAPHICS_H

#include "support/sword2/builder.h"

#include <string>
#include <vector>

namespace Sword2Data {

// A palette of 3-3-2 bits of red, green and blue: colour i is (r * 36, g * 36, b * 85) with
// r = i >> 5, g = (i >> 2) & 7, b = i & 3; four bytes a colour.
Bytes gridPalette();
// The colour of gridPalette nearest to (r, g, b), and the 64 x 64 x 64 match table of it.
uint8_t gridMatch(uint8_t r, uint8_t g, uint8_t b);
Bytes gridMatchTable();

// Run-length data: fill and raw packets in turn, starting with a fill. The 16-colour form
// packs raw pixels two to a byte (high nibble first) as indices into the colour table; every
// pixel of a raw packet must be one of the table's colours.
Bytes encodeRle256(const Bytes &pixels);
Bytes encodeRle16(const Bytes &pixels, const Bytes &colourTable);

// A picture of w x h palette indices, row by row.
struct Picture {
	uint16_t w = 0, h = 0;
	Bytes pixels;
	Picture() {}
	Picture(uint16_t width, uint16_t height, uint8_t colour = 0) : w(width), h(height), pixels((size_t)width * height, colour) {}
	uint8_t &at(int x, int y) { return pixels[(size_t)y * w + x]; }
	uint8_t at(int x, int y) const { return pixels[(size_t)y * w + x]; }
};

// A background or parallax layer: the header, the line table and the lines in copy and
// skip packets (rawLines: each non-empty line as one raw run from its first pixel).
Bytes layerData(const Picture &p, bool rawLines = false);

struct SortedLayer {
	uint16_t x = 0, y = 0;
	Picture picture; // drawn as 256-colour run-length data, colour 0 clear
};

struct Location {
	Picture background; // its size is the location's
	Bytes backgroundData; // when not empty, the background layer's data as given
	std::vector<Picture> bgParallax; // 0 to 2
	std::vector<Picture> fgParallax; // 0 to 2
	std::vector<SortedLayer> layers;
	Picture mask; // shading 0..32 per location pixel; none when empty
	Bytes palette = gridPalette();
	Bytes matchTable = gridMatchTable();
};
Bytes screenPayload(const Location &l);

// One frame of an animation.
struct Frame {
	int16_t x = 0, y = 0;
	uint8_t type = 0; // 1 by the feet and scaled, 2 mirrored, 4 fast 256-colour
	Picture picture;
};
struct Animation {
	uint8_t compression = 0; // 0 raw, 1 256-colour run-length, 2 16-colour run-length
	uint16_t feetStartX = 0, feetStartY = 0, feetEndX = 0, feetEndY = 0;
	uint8_t feetStartDir = 0, feetEndDir = 0;
	uint16_t blend = 0;
	Bytes colourTable; // 16 bytes, for compression 2
	std::vector<Frame> frames;
};
Bytes animationBytes(const Animation &a);

// A font: glyphs for codes 32 to 127 (frames 0 to 95), fontGlyphHeight rows each; a glyph
// is a ring of border pixels (200) round letter pixels (193); the space is empty.
enum { kFontGlyphHeight = 12 };
int fontGlyphWidth(uint8_t ch);
Bytes fontPayload();

// Text 3258: line 1 the word for saving ("save", "tallenna" or "zapisz"), line 54 the title,
// line 451 the demo's title, lines 382 to 388 the save and restore messages.
Bytes messagesPayload(const std::string &saveWord = "save");

// A mouse pointer or luggage shape: the six header bytes (compression 0, frame count, hot
// spot, size), the frame offsets counted from the header's start, and each frame as bytes of
// 184 and more (a pixel) and runs of clear pixels below 184.
struct Shape {
	int8_t hotX = 0, hotY = 0;
	uint8_t w = 1, h = 1;
	std::vector<Picture> frames; // w x h each; colours below 184 count as clear
};
Bytes shapePayload(const Shape &s);
// A shape of count frames of w x h: frame i is filled with colour 184 + i.
Shape plainShape(uint8_t w, uint8_t h, int count, int8_t hotX = 0, int8_t hotY = 0);

// An icon: the grey image, then the coloured one, 35 x 30 each.
Bytes iconPayload(uint8_t grey, uint8_t coloured);

} // End of namespace Sword2Data

#endif
