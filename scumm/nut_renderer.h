// NUT fonts: up to 256 small images in the ANIM container of the SMUSH videos, the fonts of
// the version 8 games, of the video subtitles and of the action sequences' frames.
#ifndef SCUMM_NUT_RENDERER_H
#define SCUMM_NUT_RENDERER_H

#include "common/types.h"
#include "graphics/surface.h"
#include "scumm/smush/codec1.h"

namespace Scumm {

class ScummEngine;

class NutRenderer {
public:
	explicit NutRenderer(ScummEngine *vm);
	virtual ~NutRenderer();

	// Loads the font file through the engine's data files; a missing file or a format fault
	// ends the program with its message.
	bool loadFont(const char *filename);
	bool isLoaded() const { return _loaded; }
	int getNumChars() const { return _numChars; }

	// The glyph's size; two-byte characters (bit 7 set in two-byte mode) measure half the
	// two-byte width and the two-byte height.
	int getCharWidth(int chr);
	int getCharHeight(int chr);

	// chr in color with a black outline (only the glyph without showShadow).
	void drawShadowChar(Graphics::Surface &s, int chr, int x, int y, byte color, bool showShadow);
	// Every non-zero pixel of glyph chr in color, its top left at (x, y), clipped.
	void drawChar(Graphics::Surface &s, int chr, int x, int y, byte color);
	// The two-byte glyph of chr in color, clipped.
	void draw2byte(Graphics::Surface &s, int chr, int x, int y, byte color);
	// Glyph chr with its own colours into a screen-sized buffer; 0 and 231 are transparent.
	void drawFrame(byte *dst, int chr, int x, int y);

protected:
	struct Glyph {
		int32 xoffs, yoffs;
		int32 width, height;
		byte *src; // width x height, owned
		// The glyph with its outline, made when first drawn so: (width + 3) x (height + 3)
		// from (-1, -1), 2 where the glyph is, 1 where only its outline is; owned.
		byte *outline;
	};
	// The glyph's outline, made once; null when the glyph has no picture.
	const byte *outlineOf(int chr);

	void freeGlyphs();
	// Decodes one image in the row format of codecs 21 and 44.
	static void decodeRows(byte *dst, const byte *src, uint32 srcSize, int width, int height);

	ScummEngine *_vm;
	bool _loaded;
	int32 _numChars;
	Glyph _chars[256];
};

} // End of namespace Scumm

#endif
