// The SMUSH player's texts: the video's text resource and fonts, and the TEXT and TRES
// sub-chunks drawn into the frame with their escape codes and Korean overlay lines.
#include "scumm/smush/smush_player.h"

#include "common/debug.h"
#include "scumm/debugger.h"
#include "scumm/korean.h"
#include "scumm/scumm.h"
#include "scumm/smush/chunk.h"
#include "scumm/smush/smush_font.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Scumm {

namespace {

// Loads a video's texts and fonts and draws its text chunks. setupAnim fills _strings and the font
// slots in _sf and has to run before handleTextResource, which takes a string from the chunk
// itself or from _strings, strips the escape codes for font and colour, and draws it into _dst.
// For The Curse of Monkey Island the string is first offered to the engine's translation. A Korean
// overlay line can be queued beside the normal drawing or in place of it.
const uint32 kTextTagTEXT = 0x54455854;
const int kTextChunkHeader = 16;

} // End of anonymous namespace

// Swaps the extension for .trs, so intro.san looks for intro.trs, and falls back to digtxt.trs.
// setupAnim ignores a false result, so a missing resource matters only once a text is asked for.
bool SmushPlayer::readString(const char *file) {
	const char *dot = strrchr(file, '.');
	if (!dot)
		error("invalid filename : %s", file);
	const Common::String name = Common::String(file, (int)(dot - file)) + ".trs";
	_strings = getStrings(_vm, name.c_str(), false);
	if (!_strings)
		_strings = getStrings(_vm, "digtxt.trs", true);
	return _strings != nullptr;
}

const char *SmushPlayer::getString(int id) {
	if (!_strings)
		error("SmushPlayer::getString(%d): the video has no text resource", id);
	return _strings->get(id);
}

void SmushPlayer::setupAnim(const char *file) {
	const bool demo = (_vm->_gameFeatures & GF_DEMO_VERSION) != 0;
	if (_insaneMode) {
		if (!(demo && _vm->_gamePlatform == Common::kPlatformPC))
			readString("mineroad.trs");
	} else {
		readString(file);
	}
	struct FontSlot {
		const char *name;
		bool glyphColors, newColors;
	};
	// Slots from count on get no font here. The names array must live until the loading loop is
	// done, because entries of fonts point into it.
	FontSlot fonts[kFonts] = {};
	int count = 0;
	char names[kFonts][16];
	if (_vm->_gameId == GID_FT) {
		if (!(demo && _vm->_gamePlatform == Common::kPlatformPC)) {
			static const char *const kFtFonts[4] = {"scummfnt.nut", "techfnt.nut", "titlfnt.nut", "specfnt.nut"};
			for (int i = 0; i < 4; i++)
				fonts[i] = FontSlot{kFtFonts[i], true, false};
			count = 4;
		}
	} else if (_vm->_gameId == GID_DIG) {
		if (!demo) {
			for (int i = 0; i < 4; i++) {
				snprintf(names[i], sizeof(names[i]), "font%d.nut", i);
				fonts[i] = FontSlot{names[i], i != 0, false};
			}
			count = 4;
		}
	} else if (_vm->_gameId == GID_COMI) {
		count = demo ? 4 : 5;
		for (int i = 0; i < count; i++) {
			snprintf(names[i], sizeof(names[i]), "font%d.nut", i);
			fonts[i] = FontSlot{names[i], false, true};
		}
	} else {
		error("SmushPlayer::setupAnim() Unknown font setup for game");
	}
	for (int i = 0; i < count; i++) {
		_sf[i] = new SmushFont(_vm, fonts[i].glyphColors, fonts[i].newColors);
		_sf[i]->loadFont(fonts[i].name);
	}
}

void SmushPlayer::handleTextResource(Chunk &b) {
	if (b.getSize() < kTextChunkHeader)
		error("SmushPlayer::handleTextResource() %s of %d bytes", chunkTypeName(b.getType()), (int)b.getSize());
	const int x = b.getShort(), y = b.getShort(), flags = b.getShort(), left = b.getShort(), top = b.getShort(),
	          right = b.getShort();
	b.getShort();
	b.getShort();

	std::string text;
	if (b.getType() == kTextTagTEXT) {
		// The text ends at its zero or at the chunk's end.
		const uint32 n = b.getSize() - kTextChunkHeader;
		if (n > 0) {
			std::string raw(n, '\0');
			b.read(&raw[0], n);
			text = raw.c_str();
		}
	} else {
		if (b.getSize() < kTextChunkHeader + 2)
			error("SmushPlayer::handleTextResource() TRES of %d bytes", (int)b.getSize());
		const int id = b.getShort();
		if (!_strings)
			return;
		text = _strings->get(id);
	}
	// Bit 8 marks a text that is left out when subtitles are off.
	if (!_subtitles && (flags & 8))
		return;

	int font = 0, color = 15;
	size_t pos = 0;
	while (pos < text.size() && text[pos] == '/')
		pos++;
	std::string translation;
	if (_vm->_gameId == GID_COMI) {
		// The lookup gets the string with its leading slash, and pos then moves past the closing
		// one: for /ABC/Hello the whole string is translated and Hello remains as the fallback. A
		// result that starts with an escape code is discarded in favour of that fallback.
		byte trans[512];
		const std::string from = text.substr(pos > 0 ? pos - 1 : 0);
		_vm->translateText((const byte *)from.c_str(), trans, sizeof(trans));
		translation = (const char *)trans;
		const size_t slash = text.find('/', pos);
		pos = slash == std::string::npos ? text.size() : slash + 1;
		if (!translation.empty() && translation[0] == '^')
			translation.clear();
	}
	// Only codes at the very start take effect. The second digit after ^f picks the slot, and the
	// last two of the three after ^c give the colour, so ^f01^c015Hi selects slot 1 and colour 15
	// and leaves Hi. A code cut short is an error.
	while (pos < text.size() && text[pos] == '^') {
		if (pos + 1 < text.size() && text[pos + 1] == 'f' && pos + 3 < text.size()) {
			const int slot = text[pos + 3] - '0';
			// Only the five slots exist; another digit keeps the font.
			if (slot >= 0 && slot < kFonts)
				font = slot;
			pos += 4;
		} else if (pos + 1 < text.size() && text[pos + 1] == 'c' && pos + 4 < text.size()) {
			color = (text[pos + 3] - '0') * 10 + (text[pos + 4] - '0');
			pos += 5;
		} else {
			error("invalid escape code in text string");
		}
	}
	std::string str;
	// Codes further inside are removed without effect, since the whole string is drawn in one font
	// and one colour.
	for (size_t i = pos; i < text.size();) {
		if (text[i] != '^') {
			str += text[i++];
			continue;
		}
		if (i + 1 < text.size() && text[i + 1] == 'c')
			i += 5;
		else if (i + 1 < text.size() && text[i + 1] == 'f')
			i += 4;
		else
			error("invalid escape code in text string");
	}
	SmushFont *sf = _sf[font];
	if (!sf)
		error("SmushPlayer::handleTextResource() no font in slot %d", font);
	sf->_color = (int16)(color & 0xFF);
	// The translation replaces the string only now, after the codes in the original have chosen
	// font and colour.
	if (_vm->_gameId == GID_COMI && !translation.empty())
		str = translation;
	if (!_dst || _width <= 0 || _height <= 0)
		return;

	const int topLine = top > y ? top : y;
	const int overlayColour = sf->_color == -1 ? 1 : sf->_color;
	if (v1KoreanMode) {
		const char *line = findKoreanSubtitle(str.c_str(), false);
		int kx = x, ky = topLine - 2;
		switch (flags & 9) {
		case 0:
			kx = x > 0 ? x : 5;
			ky = y - 2;
			break;
		case 9:
			// In a 320-wide frame an x of 160 gives 160 - 80 - 15 = 65; an x of 300 would give -5
			// and is moved to 5.
			kx = _width / 2 - x / 2 - (v1HighResGame ? 305 : 15);
			if (kx < 5)
				kx = 5;
			break;
		default:
			break;
		}
		queueKoreanText(line, kx, ky, overlayColour);
		if (v1KoreanOnly)
			return;
	}
	// Bits 1 and 8 leave four cases: 8 picks the wrapping draw and 1 sets the last argument. With
	// both set, right counts from left and is cut at the frame's edge: left 40 and right 300 in a
	// 320-wide frame give 320.
	switch (flags & 9) {
	case 0:
		sf->drawString(str.c_str(), _dst, _width, _height, x, y, false);
		break;
	case 1:
		sf->drawString(str.c_str(), _dst, _width, _height, x, topLine, true);
		break;
	case 8:
		sf->drawStringWrap(str.c_str(), _dst, _width, _height, x, topLine, left, right, false);
		break;
	default:
		sf->drawStringWrap(str.c_str(), _dst, _width, _height, x, topLine, left,
		                   left + right < _width ? left + right : _width, true);
		break;
	}
}

} // End of namespace Scumm
