// The about box: its texts, the scrolling and the keys that close it.
#include "gui/about.h"

#include "common/version.h"
#include "common/debug.h"
#include "common/system.h"
#include "gui/newgui.h"

#include <cstring>

namespace GUI {

namespace {

// One pixel every 80 ms, after a pause of 1500 ms at the start and after each pass.
const uint32 kScrollStartDelay = 1500;
const uint32 kScrollMillisPerPixel = 80;

// These entries go through addLine(), so a long paragraph is wrapped and each piece gets the \C
// code again. An entry with nothing but the code becomes a blank line. The notices have no say in
// the width of the box, which the constructor measures from kCredits alone.
const char *const kNotices[] = {
	"\\C""Copyright (C) The Pellmar developers",
	"\\C""Home: the Pellmar source tree (see README.md)",
	"\\C",
	"\\C""The games of the Scumm engine and their HE variants",
	"\\C""belong to their publishers and rights holders",
	"\\C""The games of the Simon engine belong to their rights holders",
	"\\C""The game of the Sky engine belongs to its rights holders",
	"\\C""The games of the Sword1 and Sword2 engines belong to their rights holders",
	"\\C""The game of the Queen engine belongs to its rights holders",
	"\\C""The game of the Saga engine belongs to its rights holders",
	"\\C""The games of the Kyra engine belong to their rights holders",
	"\\C""The games of the Gob engine belong to their rights holders",
	"\\C",
	"\\C""This program is free software: you may use, copy, change and share it, in source or built form, "
	"under the terms of the licence that comes with its source.",
	"\\C",
	"\\C""It is distributed in the hope that it will be useful, but without any warranty, not even the implied "
	"warranty of merchantability or fitness for a particular purpose.",
	"\\C",
	"\\C""The games it plays are not part of it: they remain the property of their rights holders, and their "
	"data files never come with this program.",
	"\\C",
};

// Each entry: a name line (two blanks in), then one or two role lines (four blanks in).
// The entries are the working groups of the Pellmar developers.
const char *const kCredits[] = {
	"\\C\\c1""The Pellmar team:",
	"\\L\\c0""  The Pellmar developers",
	"\\L\\c2""    Project coordination",
	"\\L\\c2""    Release management",
	"\\L\\c0""  Foundation group",
	"\\L\\c2""    Strings, containers and streams",
	"\\L\\c0""  Configuration group",
	"\\L\\c2""    Configuration manager and ini files",
	"\\L\\c0""  Platform group",
	"\\L\\c2""    Back end for the handheld",
	"\\L\\c2""    Input mapping",
	"\\L\\c0""  Start-up group",
	"\\L\\c2""    Start-up, command line and plugin registry",
	"\\L\\c0""  Audio group",
	"\\L\\c2""    Mixer, rate converters and audio streams",
	"\\L\\c0""  Decoder group",
	"\\L\\c2""    MP3 and Ogg Vorbis tracks",
	"\\L\\c0""  MIDI group",
	"\\L\\c2""    MIDI drivers and parsers",
	"\\L\\c0""  FM synthesis group",
	"\\L\\c2""    OPL2 and YM2612 emulators",
	"\\L\\c0""  MT-32 group",
	"\\L\\c2""    MT-32 emulator",
	"\\L\\c2""    Wave cache and reverb",
	"\\L\\c0""  GUI group",
	"\\L\\c2""    Launcher, dialogs and widgets",
	"\\L\\c0""  Font group",
	"\\L\\c2""    Bitmap fonts and the Korean GUI font",
	"\\L\\c0""  Scumm group",
	"\\L\\c2""    Scumm engine core",
	"\\L\\c2""    Script interpreter",
	"\\L\\c0""  Scumm graphics group",
	"\\L\\c2""    Costumes, actors and walk boxes",
	"\\L\\c0""  HE group",
	"\\L\\c2""    HE extensions",
	"\\L\\c0""  Scumm sound group",
	"\\L\\c2""    Scumm music and digital audio",
	"\\L\\c0""  Video group",
	"\\L\\c2""    Cut-scene videos and action sequences",
	"\\L\\c0""  Simon group",
	"\\L\\c2""    Simon engine",
	"\\L\\c0""  Sky and Queen group",
	"\\L\\c2""    Sky engine",
	"\\L\\c2""    Queen engine",
	"\\L\\c0""  Sword group",
	"\\L\\c2""    Sword1 and Sword2 engines",
	"\\L\\c0""  Saga, Kyra and Gob group",
	"\\L\\c2""    Saga engine",
	"\\L\\c2""    Kyra and Gob engines",
	"\\L\\c0""  Korean edition group",
	"\\L\\c2""    Korean text layer and subtitles",
	"\\L\\c2""    Korean font tools",
	"\\L\\c0",

	"\\C\\c1""Retired Team Members:",
	"\\L\\c0""  Former handheld port group",
	"\\L\\c2""    First port to the handheld",
	"\\L\\c2""    Button mapping",
	"\\L\\c0""  Former scaler group",
	"\\L\\c2""    Scalers and aspect-ratio correction",
	"\\L\\c0""  Former save-game group",
	"\\L\\c2""    Save files and thumbnails",
	"\\L\\c0""  Former CD audio group",
	"\\L\\c2""    CD audio emulation",
	"\\L\\c0""  Former debugger group",
	"\\L\\c2""    Debugger console framework",
	"\\L\\c0""  Former older-build group",
	"\\L\\c2""    The older build and its options",
	"\\L\\c0""  Former timer group",
	"\\L\\c2""    Timer manager",
	"\\L\\c0""  Former file-system group",
	"\\L\\c2""    File-system nodes",
	"\\L\\c0""  Former packaging group",
	"\\L\\c2""    Packaging for the SD card",
	"\\L\\c0""  Former documentation group",
	"\\L\\c2""    README and usage text",
	"\\L\\c0",

	"\\C\\c1""Contributors:",
	"\\L\\c0""  Test writers",
	"\\L\\c2""    Unit tests",
	"\\L\\c0""  Fuzzing volunteers",
	"\\L\\c2""    Fuzz targets for the loaders",
	"\\L\\c2""    Bad-input fixtures",
	"\\L\\c0""  Benchmark volunteers",
	"\\L\\c2""    Benchmarks for the hot paths",
	"\\L\\c0""  Korean translators",
	"\\L\\c2""    Korean subtitle files",
	"\\L\\c2""    Korean message texts",
	"\\L\\c0""  Font converters",
	"\\L\\c2""    Bitmap font tables",
	"\\L\\c0""  Handheld testers",
	"\\L\\c2""    Testing on the handheld",
	"\\L\\c0""  Desktop testers",
	"\\L\\c2""    Testing on desktop machines",
	"\\L\\c0""  Build volunteers",
	"\\L\\c2""    The build files",
	"\\L\\c0""  Patch reviewers",
	"\\L\\c2""    Code review",
	"\\L\\c0""  Bug reporters",
	"\\L\\c2""    Bug reports",
	"\\L\\c0""  Joystick testers",
	"\\L\\c2""    Joystick and button layouts",
	"\\L\\c0""  MIDI testers",
	"\\L\\c2""    MIDI device testing",
	"\\L\\c0""  Sound testers",
	"\\L\\c2""    Sound and music checks",
	"\\L\\c0""  Save-game testers",
	"\\L\\c2""    Save-game compatibility checks",
	"\\L\\c0""  Launcher testers",
	"\\L\\c2""    Launcher and options dialogs",
	"\\L\\c0""  Configuration testers",
	"\\L\\c2""    Configuration files",
	"\\L\\c0""  Korean font testers",
	"\\L\\c2""    Korean glyph checks",
	"\\L\\c0""  Subtitle testers",
	"\\L\\c2""    Subtitle timing",
	"\\L\\c0""  Video testers",
	"\\L\\c2""    Cut-scene playback checks",
	"\\L\\c0""  Memory checkers",
	"\\L\\c2""    Sanitizer runs",
	"\\L\\c0""  Speed checkers",
	"\\L\\c2""    Profiling on slow machines",
	"\\L\\c0""  Tool writers",
	"\\L\\c2""    Helper scripts",
	"\\L\\c0""  Packaging helpers",
	"\\L\\c2""    Packages for the handheld's menu",
	"\\L\\c0""  Documentation helpers",
	"\\L\\c2""    Proofreading",
	"\\L\\c2""    Examples in the README",
	"\\L\\c0""  Artwork helpers",
	"\\L\\c2""    Icons and menu pictures",
	"\\L\\c0",
	"\\L\\c0""And to all the contributors, users, and beta testers we've missed. Thanks!",
	"\\L\\c0",

	"\\C\\c1""Special thanks to:",
	"\\L\\c0""  Game makers everywhere",
	"\\L\\c2""    For the games this program plays",
	"\\L\\c0""  The handheld's community",
	"\\L\\c2""    Tools, notes and testing",
	"\\L\\c0""  Authors of free libraries",
	"\\L\\c2""    The libraries this program builds on",
	"\\L\\c0""  Authors of free bitmap fonts",
	"\\L\\c2""    The fonts the GUI is drawn with",
	"\\L\\c0""  Packagers of free software",
	"\\L\\c2""    The packages the build uses",
	"\\L\\c0""  Writers of hardware notes",
	"\\L\\c2""    Notes on the handheld's hardware",
	"\\L\\c0""  Translators",
	"\\L\\c2""    Texts in many languages",
	"\\L\\c0""  Our users",
	"\\L\\c2""    Patience and bug reports",
	"\\L\\c0""  Our families",
	"\\L\\c2""    Time to work on this program",
	"\\L\\c0",
	"\\L\\c0""Thanks to the game makers who released the data of their games for free, so that everyone can "
	"play them with this program.",
	"\\L\\c0",
	"\\L\\c0""Thanks to the game makers who allowed their games to be shared freely, so that they can be "
	"packaged together with programs like this one.",
	"\\L\\c0",
	"\\L\\c0""Thanks to the game makers who released the speech and music of their games in a freely usable "
	"form, so that the games can be enjoyed complete.",
	"\\L\\c0",
	"\\L\\c0""Thanks to the game makers who allowed their games to come with free operating systems, so that "
	"nobody needs old disks to play them.",
	"\\L\\c0",
};

// Both the lines' codes and the text after them; error() for an unknown code.
struct LineFormat {
	Graphics::TextAlignment align;
	OverlayColor color;
	// Points into the string given to parseLine(), so it is good only as long as that string lives
	// and stays unchanged.
	const char *text;
};

// Reads codes from the front until a character other than a backslash turns up, and a later code
// overrides an earlier one of its kind. For "\L\c2    Input mapping" the result is left alignment,
// the frame colour, and a text that still has its four blanks. A backslash or a \c at the very end
// of the string meets the terminator in a default branch and counts as an unknown code.
LineFormat parseLine(const char *str) {
	NewGui &gui = g_gui;
	LineFormat f;
	// Defaults for lines without codes, such as the empty ones the constructor adds.
	f.align = Graphics::kTextAlignCenter;
	f.color = gui._textcolor;
	while (*str == '\\') {
		++str;
		switch (*str) {
		case 'C':
			f.align = Graphics::kTextAlignCenter;
			break;
		case 'L':
			f.align = Graphics::kTextAlignLeft;
			break;
		case 'R':
			f.align = Graphics::kTextAlignRight;
			break;
		case 'c':
			// The colour code is the one code with an argument, so the digit is consumed here
			// before the common step past the code's last character.
			++str;
			switch (*str) {
			case '0':
				f.color = gui._textcolor;
				break;
			case '1':
				f.color = gui._textcolorhi;
				break;
			case '2':
				f.color = gui._color;
				break;
			case '3':
				f.color = gui._shadowcolor;
				break;
			case '4':
				f.color = gui._bgcolor;
				break;
			default:
				error("Unknown color type '%c'", *str);
			}
			break;
		default:
			error("Unknown scroller opcode '%c'\n", *str);
		}
		++str;
	}
	// Leading blanks would count towards the width and push a centred text off the middle. On
	// left-aligned lines they are the indentation that sets roles apart from names, so they stay.
	if (f.align == Graphics::kTextAlignCenter) {
		while (*str == ' ')
			++str;
	}
	f.text = str;
	return f;
}

} // End of anonymous namespace

// The count is optional: pass null when it is not wanted. The array has no end marker, so a caller
// that walks it needs the count.
const char *const *AboutDialog::credits(int *count) {
	if (count)
		*count = ARRAYSIZE(kCredits);
	return kCredits;
}

// Sizes the box from the overlay and the credits, then builds the finished list of lines. The
// order matters: _w must have its final value before the first addLine(), because that wraps to _w
// - 2 * _xOff, and _x can be centred only once _w is known. The lines are not wrapped again later.
AboutDialog::AboutDialog()
	: Dialog(10, 20, 300, 174), _scrollPos(0), _scrollTime(0), _lineHeight(0), _modifiers(0), _willClose(false),
	  _canvas(), _xOff(0), _yOff(0) {
	NewGui &gui = g_gui;
	OSystem *sys = OSystem::instance();
	const int screenW = sys->getOverlayWidth();
	const int screenH = sys->getOverlayHeight();

	int outerBorder;
	// The border is the space left free on each side at first. A 640x480 overlay gives a box of
	// 480x320 with 464 pixels for text; 320x200 gives 300x180 with 294.
	if (screenW >= 400 && screenH >= 300) {
		_xOff = 8;
		_yOff = 5;
		outerBorder = 80;
	} else {
		_xOff = 3;
		_yOff = 2;
		outerBorder = 10;
	}

	_w = (uint16)(screenW - 2 * outerBorder);
	_h = (uint16)(screenH - 2 * outerBorder);
	_lineHeight = gui.getFontHeight() + 3;

	// As wide as the widest credit line that fits; wider ones wrap.
	const int maxW = _w - 2 * _xOff;
	int width = 0;
	for (const char *line : kCredits) {
		// A credit line begins with exactly five code characters, such as \L\c2, so its text
		// starts at line + 5. A new entry with fewer or more codes would be measured wrongly; the
		// length check keeps the pointer inside shorter strings.
		if (strlen(line) < 5)
			continue;
		const int tw = gui.getStringWidth(line + 5);
		// Lines above maxW are left out of the maximum. Otherwise one of the long thank-you
		// sentences would set the width instead of being wrapped.
		if (tw > width && tw <= maxW)
			width = tw;
	}
	// With a widest fitting line of 220 pixels and _xOff 8, the box shrinks to 236.
	_w = (uint16)(width + 2 * _xOff);

	_lines.push_back("");
	// The version and build lines are stored as they are, with their codes and without wrapping.
	// The feature list goes through addLine() because its length depends on the build.
	_lines.push_back(Common::String("\\C\\c0""Pellmar ") + gVersionText);
	_lines.push_back("\\C\\c2""(built on " __DATE__ " " __TIME__ ")");
	addLine((Common::String("\\C\\c2""Supports: ") + gFeaturesText).c_str());
	_lines.push_back("");
	for (const char *line : kNotices)
		addLine(line);
	for (const char *line : kCredits)
		addLine(line);

	_x = (int16)((screenW - _w) / 2);
	_y = (int16)((screenH - _h) / 2);
}

AboutDialog::~AboutDialog() {
	_canvas.free();
}

// Collects the codes in format, wraps the remaining text with the GUI font and puts format in
// front of every piece. A "\C\c2" text that wraps into three pieces thus becomes three lines that
// each start with "\C\c2", and parseLine() can handle each without knowing its neighbours.
void AboutDialog::addLine(const char *str) {
	Common::String format;
	while (*str == '\\') {
		format += *str++;
		const char c = *str;
		if (c == 'C' || c == 'L' || c == 'R') {
			format += c;
			str++;
		} else if (c == 'c') {
			format += c;
			str++;
			// The digit is checked when the line is drawn.
			if (*str)
				format += *str++;
		} else {
			error("Unknown scroller opcode '%c'\n", c);
		}
	}

	// With no text after the codes the entry still takes up one line, which makes the gaps between
	// the blocks.
	if (!*str) {
		_lines.push_back(format);
		return;
	}

	Common::StringList pieces;
	g_gui.getFont()->wordWrapText(str, _w - 2 * _xOff, pieces);
	for (int i = 0; i < pieces.size(); i++)
		_lines.push_back(format + pieces[i]);
}

// Starts again from the top each time. _scrollTime is set 1500 ms ahead, so handleIdleTick() sees
// a negative time difference and holds still until then. The old canvas is dropped before the
// dialog opens, so that the first draw captures the screen as it is now.
void AboutDialog::open() {
	_scrollTime = getMillis() + kScrollStartDelay;
	_scrollPos = 0;
	_modifiers = 0;
	_willClose = false;
	_canvas.free();
	Dialog::open();
}

// Without a canvas handleIdleTick() returns at once, so freeing it also stops the scrolling.
void AboutDialog::close() {
	_canvas.free();
	Dialog::close();
}

void AboutDialog::drawDialog() {
	NewGui &gui = g_gui;
	if (!_canvas.pixels) {
		// Darkened once per opening, then put back at every step.
		gui.dialogBackground(this, _x, _y, _w, _h);
		gui.copyToSurface(&_canvas, _x, _y, _w, _h);
	}

	const uint firstLine = (uint)_scrollPos / _lineHeight;
	uint lastLine = ((uint)_scrollPos + _h) / _lineHeight + 1;
	if (lastLine > (uint)_lines.size())
		lastLine = _lines.size();
	int y = _y + _yOff - (_scrollPos % _lineHeight);

	// Putting the background back wipes the text of the previous step; without it the lines would
	// smear as they move.
	if (_canvas.pixels)
		gui.drawSurface(_canvas, _x, _y);

	for (uint line = firstLine; line < lastLine; line++) {
		const LineFormat f = parseLine(_lines[line].c_str());
		gui.drawString(f.text, _x + _xOff, y, _w - 2 * _xOff, f.color, f.align, 0, false);
		y += _lineHeight;
	}

	// The frame comes after the text, so that lines sliding past the edges do not cut into it.
	gui.box(_x, _y, _w, _h, gui._color, gui._shadowcolor);
	gui.addDirtyRect(_x, _y, _w, _h);
}

void AboutDialog::handleIdleTick() {
	// The canvas appears with the first draw, so there is no scrolling before that.
	if (!_canvas.pixels)
		return;

	const uint32 t = getMillis();
	// The unsigned difference is turned into a signed one, so a _scrollTime in the future gives a
	// negative result, and the sum still works when the millisecond counter wraps. After 240 ms
	// the offset is 3 pixels; with Shift it is 12, with Alt -3, with both -12.
	int scrollOffset = (int32)(t - _scrollTime) / (int32)kScrollMillisPerPixel;
	if (scrollOffset > 0) {
		if (_modifiers & OSystem::kKeyFlagShift)
			scrollOffset *= 4;
		// Alt scrolls back.
		if (_modifiers & OSystem::kKeyFlagAlt)
			scrollOffset = -scrollOffset;
		_scrollPos += scrollOffset;
		// Set only when the text has moved. Doing it on every tick would throw away the time
		// gathered so far, and ticks less than 80 ms apart would never add up to a pixel.
		_scrollTime = t;

		// Scrolling back stops at the top without a new pause.
		if (_scrollPos < 0) {
			_scrollPos = 0;
		} else if (_scrollPos > _lines.size() * _lineHeight) {
			// The whole text has passed: start again from the top after a pause.
			_scrollPos = 0;
			// _scrollTime is already the current time, so this puts it 1500 ms ahead, as open()
			// does.
			_scrollTime += kScrollStartDelay;
		}
		drawDialog();
	}
}

void AboutDialog::handleMouseUp(int x, int y, int button, int clickCount) {
	(void)x;
	(void)y;
	(void)button;
	(void)clickCount;
	close();
}

void AboutDialog::handleKeyDown(uint16 ascii, int keycode, int modifiers) {
	(void)keycode;
	// Kept for handleIdleTick(), which gets no key events of its own. Shift or Alt alone comes
	// without a character, so it changes the scrolling but does not arm the closing.
	_modifiers = (uint8)modifiers;
	if (ascii)
		_willClose = true;
}

void AboutDialog::handleKeyUp(uint16 ascii, int keycode, int modifiers) {
	(void)keycode;
	// Stored before the box can close, so that letting go of Shift or Alt brings back the normal
	// speed at the next step.
	_modifiers = (uint8)modifiers;
	// Only a key pressed while the box is open closes it, not the release of the one
	// that opened it.
	if (ascii && _willClose)
		close();
}

// The saved background belongs to the old screen contents. With it freed, drawDialog() darkens and
// captures the screen afresh.
void AboutDialog::handleScreenChanged() {
	_canvas.free();
	draw();
}

} // End of namespace GUI
