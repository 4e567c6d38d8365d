// The subtitle font of the SMUSH videos (a NUT font with colour modes, two-byte Korean
// characters, measuring, lines and word wrapping) and the videos' text resources.
#ifndef SCUMM_SMUSH_SMUSH_FONT_H
#define SCUMM_SMUSH_SMUSH_FONT_H

#include "common/str.h"
#include "common/types.h"
#include "scumm/nut_renderer.h"

#include <vector>

namespace Scumm {

class ScummEngine;

class SmushFont : public NutRenderer {
public:
	SmushFont(ScummEngine *vm, bool useGlyphColors, bool newColors);

	int getStringWidth(const char *str);
	int getStringHeight(const char *str);
	// Draws into an 8-bit frame of dstWidth x dstHeight bytes; pixels outside it are not
	// written. Both return the pen advance.
	int drawChar(byte *buffer, int dstWidth, int dstHeight, int x, int y, byte chr);
	int draw2byte(byte *buffer, int dstWidth, int dstHeight, int x, int y, int code);
	void drawSubstring(const char *str, byte *buffer, int dstWidth, int dstHeight, int x, int y);
	// Lines cut at '\n' (the byte before each '\n' dropped), each centred on x when asked.
	void drawString(const char *str, byte *buffer, int dstWidth, int dstHeight, int x, int y, bool center);
	// Words wrapped into lines narrower than right - left, kept above the bottom edge.
	void drawStringWrap(const char *str, byte *buffer, int dstWidth, int dstHeight, int x, int y, int left,
	                    int right, bool center);

	int16 _color; // -1: not set (colour 1)
	bool _newColors;
	bool _glyphColors;
};

class StringResource {
public:
	StringResource() : _lastId(-1), _lastString(nullptr) {}

	// Parses the definitions of a ".trs" text of length bytes (buffer ends with a zero).
	bool init(char *buffer, int32 length);
	// The text of the id; "unknown string" with a warning when there is none.
	const char *get(int id);
	int count() const { return (int)_strings.size(); }

private:
	struct Entry {
		int32 id;
		Common::String text;
	};
	std::vector<Entry> _strings;
	int32 _lastId;
	const char *_lastString;
};

// The key of the encoded text resources ("ETRS"). No decoded sample has checked it.
extern const byte kEncodedTextKey;

// The text resource file, or null when it does not open. isEncoded: the file may be the
// encoded form; without its "ETRS" header it is read as plain text.
StringResource *getStrings(ScummEngine *vm, const char *file, bool isEncoded);

} // End of namespace Scumm

#endif
