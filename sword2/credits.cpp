// Broken Sword 2: the end credits: "credits.clu" scrolled up through the game area with the
// "credits.bmp" logo where the text asks for it, timed to end with music 309.
#include "sword2/screen.h"

#include "common/build-variant.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/system.h"
#include "common/util.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/maketext.h"
#include "sword2/mouse.h"
#include "sword2/protocol.h"
#include "sword2/sound.h"
#include "sword2/sword2.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Sword2 {

namespace {

// Lays out the credits text as a list of lines with fixed positions, then moves a window down that
// list so that the text appears to rise. rollCredits() runs the whole show: it fades out, loads
// the logo with its palette and then the text, starts the music, draws one frame for each pixel
// scrolled, and afterwards puts sound and pointer back. The speed is chosen so that the text ends
// shortly before the music does. Texts and sprites are allocated line by line and released as
// lines leave the top.
enum {
	// The first line's top. At scroll position 0 it is drawn at y 400, and it rises one pixel a
	// step.
	kCreditsTop = 400,
	// Lines are set 20 pixels apart. The height of 25 decides when a text line has left the top
	// and adds the last steps that carry the text out.
	kLineAdvance = 20,
	kLineHeight = 25,
	kMaxLineLength = 79,
	kCreditsColour = 14,
	kCreditsMusic = 309
};

// Copies the text because it may be just a part of a longer line, as before a '^', and adds the
// terminator. The sprite is made later, when the line first comes into view.
CreditsLine *newCreditsLine(const char *text, size_t len, uint8 type, int32 top, int32 height) {
	CreditsLine *line = new CreditsLine();
	line->str = (char *)malloc(len + 1);
	memcpy(line->str, text, len);
	line->str[len] = 0;
	line->type = type;
	line->top = top;
	line->height = height;
	line->sprite = nullptr;
	return line;
}

// The whole file, or false when it cannot be read.
bool readWhole(const char *name, byte *&data, uint32 &size) {
	Common::File f;
	data = nullptr;
	size = 0;
	if (!f.open(name))
		return false;
	const uint32 len = f.size();
	if (len == (uint32)-1)
		return false;
	// At least one byte, since malloc(0) may return null and an empty file would then look like a
	// failure.
	data = (byte *)malloc(len ? len : 1);
	if (!data)
		return false;
	// The size is what was really read, which can be less than the file's length.
	size = f.read(data, len);
	return true;
}

} // End of anonymous namespace

// On success the caller owns data and releases it with free().
bool Screen::readCreditsText(const char *name, byte *&data, uint32 &size) {
	if (!Common::isOlderBuild())
		return readWhole(name, data, size);
	// The older build reads the lines with File::gets, each then ended by an LF.
	Common::File f;
	data = nullptr;
	size = 0;
	if (!f.open(name))
		return false;
	std::string text;
	char line[kMaxLineLength + 1];
	while (f.gets(line, sizeof(line))) {
		text += line;
		text += '\n';
	}
	data = (byte *)malloc(text.size() ? text.size() : 1);
	if (!data)
		return false;
	memcpy(data, text.data(), text.size());
	size = (uint32)text.size();
	return true;
}

// The text and sprite are released with free() and the line itself with delete, matching how they
// were made. Null is accepted.
void Screen::freeCreditsLine(CreditsLine *line) {
	if (!line)
		return;
	free(line->str);
	free(line->sprite);
	delete line;
}

// Gives the time at which step s is due. With 485 steps in 12125 ms, step 100 is due 2500 ms after
// the start. Counting from the start and not from the step before keeps small delays from adding
// up.
uint32 Screen::creditsStepTime(uint32 start, uint64 duration, int32 s, int32 steps) {
	// 64 bits: long credits over long music overflow 32.
	if (steps <= 0)
		return start;
	return (uint32)(start + duration * (uint64)s / (uint64)steps);
}

// The data is width and height in two bytes each, 256 colours of three bytes, then one byte a
// pixel. The palette is useful on its own, so a missing or short picture still returns true, with
// logo null and both sizes 0.
bool Screen::readCreditsLogo(const byte *bmp, uint32 size, byte *palette, byte *&logo, uint16 &width, uint16 &height) {
	logo = nullptr;
	width = height = 0;
	if (size < 4 + 768) {
		warning("credits.bmp is too short");
		return false;
	}
	for (int i = 0; i < 256; i++) {
		// Colour parts are stored as 0 to 63 and scaled by 4, so the brightest becomes 252. The
		// palette wants four bytes a colour, the last one 0.
		palette[i * 4 + 0] = (byte)(bmp[4 + i * 3 + 0] * 4);
		palette[i * 4 + 1] = (byte)(bmp[4 + i * 3 + 1] * 4);
		palette[i * 4 + 2] = (byte)(bmp[4 + i * 3 + 2] * 4);
		palette[i * 4 + 3] = 0;
	}
	const uint16 w = READ_LE_UINT16(bmp), h = READ_LE_UINT16(bmp + 2);
	const uint32 pixels = (uint32)w * h;
	if (!pixels)
		return true;
	if (pixels > size - (4 + 768)) {
		warning("credits.bmp holds no %dx%d logo", w, h);
		return true;
	}
	logo = (byte *)malloc(pixels);
	if (!logo)
		return true;
	memcpy(logo, bmp + 4 + 768, pixels);
	width = w;
	height = h;
	return true;
}

// Returns the position below the last line. For "A", "B" and the end of the text, the lines stand
// at 400 and 420, and the result is 440 plus the closing 20, 460.
int32 Screen::layoutCredits(const byte *text, uint32 size, int32 logoHeight, Common::Array<CreditsLine *> &lines) {
	int32 top = kCreditsTop;
	int paragraphStart = lines.size();
	bool hasCentreMark = false;
	uint32 pos = 0;
	for (;;) {
		// A line of at most 79 characters up to its LF; a CR before the LF is dropped.
		char line[kMaxLineLength + 1];
		size_t len = 0;
		// Noted before reading, so a last line without an LF is still laid out, and the end is
		// handled in one more round that closes the final paragraph.
		const bool atEnd = pos >= size;
		while (pos < size && len < kMaxLineLength && text[pos] != '\n')
			line[len++] = (char)text[pos++];
		if (pos < size && text[pos] == '\n')
			pos++;
		if (len && line[len - 1] == '\r')
			len--;
		line[len] = 0;

		// A blank line or the end closes a paragraph. If no line in it held a '^', all its lines
		// are centred; a single '^' keeps the whole paragraph in two columns.
		if (atEnd || len == 0) {
			if (!hasCentreMark)
				for (int i = paragraphStart; i < lines.size(); i++)
					lines[i]->type = CreditsLine::kCentre;
			paragraphStart = lines.size();
			hasCentreMark = false;
			top += kLineAdvance;
			if (atEnd)
				break;
			continue;
		}

		// Also turns zero bytes into spaces, so the strlen() below sees the whole line.
		for (size_t i = 0; i < len; i++)
			if ((byte)line[i] < 32)
				line[i] = ' ';

		const char *mark = (const char *)memchr(line, '^', len);
		const char *rest = line;
		if (mark) {
			hasCentreMark = true;
			// Text before the '^' becomes a line of its own at the same top as the part after it,
			// which gives the two columns. A line starting with '^' has no left part.
			if (mark > line)
				lines.push_back(newCreditsLine(line, mark - line, CreditsLine::kLeft, top, kLineHeight));
			rest = mark;
		}
		uint8 type = CreditsLine::kLeft;
		if (*rest == '^') {
			type = CreditsLine::kRight;
			rest++;
		}
		const size_t restLen = strlen(rest);
		// The logo mark alone on a line reserves the logo's height, which is 0 when there is no
		// logo.
		if (restLen == 1 && rest[0] == kCreditsLogoMark) {
			lines.push_back(newCreditsLine(rest, restLen, type, top, logoHeight));
			top += logoHeight;
		} else {
			lines.push_back(newCreditsLine(rest, restLen, type, top, kLineHeight));
			top += kLineAdvance;
		}
	}
	return top;
}

void Screen::rollCredits() {
	Sound *sound = _vm->_sound;
	Mouse *mouse = _vm->_mouse;
	// Remembered before the credits music starts, so that it can be started again at the end.
	const uint32 loopingMusic = sound->_loopingMusicId;

	mouse->setPointer(0);
	sound->setSfxMuted(true);
	sound->setSpeechMuted(true);

	waitForFade();
	// The screen must be black before the palette is replaced, or the old picture would show in
	// the new colours.
	fadeDown(0.75);
	waitForFade();
	mouse->closeMenusAtOnce();

	byte palette[256 * 4];
	memset(palette, 0, sizeof(palette));
	byte *logoData = nullptr;
	uint16 logoWidth = 0, logoHeight = 0;
	byte *bmp;
	uint32 bmpSize;
	if (readWhole("credits.bmp", bmp, bmpSize)) {
		readCreditsLogo(bmp, bmpSize, palette, logoData, logoWidth, logoHeight);
		free(bmp);
	} else {
		warning("Can't find credits.bmp");
		palette[kCreditsColour * 4 + 0] = palette[kCreditsColour * 4 + 1] = palette[kCreditsColour * 4 + 2] = 252;
	}
	if (!logoData)
		logoWidth = logoHeight = 0;
	setPalette(0, 256, palette, 1);

	byte *text;
	uint32 textSize;
	bool skipped = false;
	if (!readCreditsText("credits.clu", text, textSize)) {
		warning("Can't find credits.clu");
		free(logoData);
	} else {
		Common::Array<CreditsLine *> lines;
		const int32 lineTop = layoutCredits(text, textSize, logoHeight, lines);
		free(text);
		sound->streamCompMusic(kCreditsMusic, false);

		clearGameArea();
		fadeUp(0);

		// The extra 25 steps let a text line at the very end scroll out as well.
		const int32 steps = lineTop + kLineHeight;
		const uint32 start = _vm->millis();
		const uint64 byMusic = (uint64)1000 * (uint32)sound->getMusicTimeLeft();
		// The text ends 3 seconds before the music, but a step takes no less than 25 ms on
		// average: 485 steps need at least 12125 ms, even with no music.
		const uint64 duration = MAX<uint64>((uint64)25 * steps, byMusic > 3000 ? byMusic - 3000 : 0);

		int startLine = 0;
		bool leaving = false;
		for (int32 scrollPos = 0; scrollPos < steps && !_vm->quitRequested(); scrollPos++) {
			clearGameArea();
			for (int i = startLine; i < lines.size(); i++) {
				CreditsLine *line = lines[i];
				// A line that has passed the top is released at once, and startLine moves beyond
				// it so that later frames do not look at it again.
				if (line->top + line->height < scrollPos) {
					debug(2, "Freeing line %d: '%s'", i, line->str);
					freeCreditsLine(line);
					lines[i] = nullptr;
					startLine = i + 1;
					continue;
				}
				// Tops do not decrease along the list, so once a line is still below the game
				// area, the rest are too.
				if (line->top >= scrollPos + kGameAreaDeep)
					break;

				SpriteInfo s;
				memset(&s, 0, sizeof(s));
				s.y = (int16)(line->top - scrollPos);
				s.type = kSpriteTrans | kSpriteDisplayAlign | kSpriteNoCompression;
				const bool isLogo = line->str[0] == kCreditsLogoMark && line->str[1] == 0;
				// The logo is drawn for a centred mark; in a paragraph with a '^' the mark is
				// drawn as plain text.
				if (isLogo && line->type == CreditsLine::kCentre) {
					if (!logoData)
						continue;
					s.x = (int16)((640 - logoWidth) / 2);
					s.w = logoWidth;
					s.h = logoHeight;
					s.data = logoData;
					s.dataLength = (uint32)logoWidth * logoHeight;
				} else {
					// Made once and kept for the following frames. If it cannot be made, the line
					// is left out and tried again in the next frame.
					if (!line->sprite) {
						debug(2, "Creating line %d: '%s'", i, line->str);
						line->sprite =
						    _vm->_fontRenderer->makeTextSprite((byte *)line->str, 600, kCreditsColour, _vm->_speechFont, 0);
						if (!line->sprite)
							continue;
					}
					FrameHeader frame;
					frame.read(line->sprite);
					s.w = frame.width;
					s.h = frame.height;
					s.data = line->sprite + FrameHeader::kSize;
					s.dataLength = (uint32)frame.width * frame.height;
					switch (line->type) {
					case CreditsLine::kLeft:
						// Left column texts end at x 315 and right column texts begin at 325,
						// leaving a gap of 10 pixels around the middle, 320.
						s.x = (int16)(315 - frame.width);
						break;
					case CreditsLine::kRight:
						s.x = 325;
						break;
					default:
						s.x = (int16)((640 - frame.width) / 2);
						break;
					}
				}
				drawSprite(&s);
			}

			updateDisplay(true);

			PendingKey *key = _vm->takeKey();
			if (key && key->keycode == 27 && !leaving) {
				// Escape starts the fade but the text goes on rising until the screen is black.
				// The flag stops a second press from starting the fade again.
				leaving = true;
				fadeDown(0.75);
			}
			if (leaving && getFadeStatus() == kFadeBlack)
				break;
			_vm->idleUntil(creditsStepTime(start, duration, scrollPos, steps));
		}
		skipped = leaving;

		for (int i = startLine; i < lines.size(); i++)
			freeCreditsLine(lines[i]);
		// Kept until here because the logo sprite points straight at this data.
		free(logoData);

		if (!skipped) {
			fadeDown(0.75);
			// A sound device that plays nothing (none, or one that stalled) never ends the
			// music: the wait also ends once its time has passed on the engine's clock.
			const uint32 until = _vm->millis() + (uint32)sound->getMusicTimeLeft() * 1000 + 1000;
			// The difference is compared as a signed number, so the test still works when the
			// millisecond clock wraps round. The display is updated during the wait so that the
			// fade goes on.
			while (sound->getMusicTimeLeft() != 0 && !_vm->quitRequested() && (int32)(until - _vm->millis()) > 0) {
				updateDisplay(false);
				_vm->_system->delayMillis(100);
			}
		}
	}

	// When the program is quitting, the sound, music and pointer are left as they are.
	if (_vm->quitRequested())
		return;
	waitForFade();
	sound->setSfxMuted(false);
	sound->setSpeechMuted(false);
	// Without looping music from before, the credits music is stopped, which matters after a skip,
	// when it may still be playing.
	if (loopingMusic)
		sound->streamCompMusic(loopingMusic, true);
	else
		sound->stopMusic(false);
	// The pointer stays hidden if it is switched off and no choice is being made.
	if (!(mouse->isPointerOff() && !mouse->isChoosing()))
		mouse->setPointer(kNormalPointer);
	if (_vm->_logic->readVar(kVarPlayerDead))
		mouse->buildSystemMenu();
}

} // End of namespace Sword2
