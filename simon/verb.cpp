// Simon engine: the hit-area table, the area under the pointer and its highlight, the
// verb bar and the name line, the inventory icons, and the key commands of the waits.
#include "simon/simon.h"

#include "common/debug.h"
#include "common/file.h"
#include "simon/sound.h"

#include <cstdlib>
#include <cstring>

namespace Simon {

namespace {

// Simon 1's verbs, by language: index 0 is area 101, "Walk to".
const char *const kEnglishVerbs[12] = {"Walk to", "Look at", "Open", "Move", "Consume", "Pick up",
                                       "Close", "Use", "Talk to", "Remove", "Wear", "Give"};
// These bytes go unchanged to putWindowChar and pick glyphs from the font of the game's language,
// so the odd punctuation is part of the text. The order must match the verb areas 101 to 112.
const char *const kGermanVerbs[12] = {"Gehe zu", "Schau an", ";ffne", "Bewege", "Verzehre", "Nimm",
                                      "Schlie+e", "Benutze", "Rede mit", "Entferne", "Trage", "Gib"};
const char *const kFrenchVerbs[12] = {"Aller vers", "Regarder", "Ouvrir", "D/placer", "Consommer", "Prendre",
                                      "Fermer", "Utiliser", "Parler ;", "Enlever", "Mettre", "Donner"};
const char *const kItalianVerbs[12] = {"Vai verso", "Osserva", "Apri", "Sposta", "Mangia", "Raccogli",
                                       "Chiudi", "Usa", "Parla a", "Togli", "Indossa", "Dai"};
const char *const kSpanishVerbs[12] = {"Caminar", "Mirar", "Abrir", "Mover", "Consumir", "Coger",
                                       "Cerrar", "Usar", "Hablar", "Quitar", "Llevar", "Dar"};
const char *const kHebrewVerbs[12] = {"\x4C\x4A\x20\x40\x4C", "DQZKL RL", "TZG", "DFF", "\x40\x4B\x45\x4C", "DXM",
                                      "QBEX", "DYZNY", "\x43\x41\x58\x20\x40\x4C", "DQX", "LAY", "ZO"};
const char *const kRussianVerbs[12] = {"Ietj _", "Qnotrft< pa", "Nt_r[t<", "Ecjdat<", "Q=fst<", "C^]t<",
                                       "Ha_r[t<", "Isqom<^ocat<", "Docorjt<", "Qp]t<", "Neft<", "Eat<"};

// The prompts for a second object; only "Use" (7) and "Give" (11) have one.
struct Prepositions {
	const char *with;
	const char *to;
};
const Prepositions kEnglishPrepositions = {"with what ?", "to whom ?"};
const Prepositions kGermanPrepositions = {"mit was ?", "zu wem ?"};
const Prepositions kFrenchPrepositions = {"avec quoi ?", "; qui ?"};
const Prepositions kItalianPrepositions = {"con cosa ?", "a chi ?"};
const Prepositions kSpanishPrepositions = {"^con qu/?", "^a qui/n?"};
const Prepositions kHebrewPrepositions = {"RM ND ?", "LNI ?"};
const Prepositions kRussianPrepositions = {"s yfn?", "_onu ?"};

// Sets both results on every path; a language without its own tables gets the English ones.
void verbTexts(int language, const char *const **verbs, const Prepositions **prepositions) {
	switch (language) {
	case Common::kLanguageGerman:
		*verbs = kGermanVerbs;
		*prepositions = &kGermanPrepositions;
		break;
	case Common::kLanguageFrench:
		*verbs = kFrenchVerbs;
		*prepositions = &kFrenchPrepositions;
		break;
	case Common::kLanguageItalian:
		*verbs = kItalianVerbs;
		*prepositions = &kItalianPrepositions;
		break;
	case Common::kLanguageSpanish:
		*verbs = kSpanishVerbs;
		*prepositions = &kSpanishPrepositions;
		break;
	case Common::kLanguageHebrew:
		*verbs = kHebrewVerbs;
		*prepositions = &kHebrewPrepositions;
		break;
	case Common::kLanguageRussian:
		*verbs = kRussianVerbs;
		*prepositions = &kRussianPrepositions;
		break;
	default:
		*verbs = kEnglishVerbs;
		*prepositions = &kEnglishPrepositions;
		break;
	}
}

} // End of anonymous namespace

// ---- the table ----

HitArea *SimonEngine::findHitArea(uint id) {
	// An entry with flags 0 is free but may still hold its old id, so the id alone is not enough.
	for (HitArea &h : _hitAreas)
		if (h.id == id && h.flags)
			return &h;
	return nullptr;
}

HitArea *SimonEngine::findEmptyHitArea() {
	for (HitArea &h : _hitAreas)
		if (h.flags == 0)
			return &h;
	return nullptr;
}

void SimonEngine::addNewHitArea(uint id, uint x, uint y, uint width, uint height, uint flags, uint verb, Item *item) {
	// Keeps one area per id, and frees the old entry first so that replacing an area works even in
	// a full table.
	delete_hitarea(id);
	HitArea *h = findEmptyHitArea();
	if (!h) {
		warning("addNewHitArea: all %d hit areas are in use, area %d is not added", kHitAreaCount, id);
		return;
	}
	h->id = (uint16)id;
	// Where areas overlap the higher priority wins, so here the higher id does.
	h->priority = (uint16)id;
	h->x = (uint16)x;
	h->y = (uint16)y;
	h->width = (uint16)width;
	h->height = (uint16)height;
	// 0x20 marks the entry as live: trackPointerHitArea skips areas without it, and it keeps flags
	// from being 0, which would mean free. The high byte can carry a name number, so flags of
	// 0x0301 select name 3.
	h->flags = (uint16)(flags | 0x20);
	h->verb = (uint16)verb;
	h->item = item;
	h->window = nullptr;
	_hitAreaRecheck++;
}

void SimonEngine::delete_hitarea(uint id) {
	HitArea *h = findHitArea(id);
	if (!h)
		return;
	h->flags = 0;
	if (h == _namedHitArea)
		showVerbName();
	_hitAreaRecheck++;
}

// Only frees the entry; unlike delete_hitarea it neither touches the name line nor asks for a
// recheck. A negative index turns into a large unsigned one and is caught by the test.
void SimonEngine::delete_hitarea_by_index(uint index) {
	if (index >= (uint)kHitAreaCount)
		error("(uint)(index) < ((int)(sizeof(_hitAreas) / sizeof(_hitAreas[0])))");
	_hitAreas[index].flags = 0;
}

void SimonEngine::enableHitArea(uint id) {
	HitArea *h = findHitArea(id);
	if (h)
		h->flags &= ~0x40;
}

void SimonEngine::disableHitArea(uint id) {
	HitArea *h = findHitArea(id);
	if (!h)
		return;
	// 0x40 disables the area and 0x02 is its highlight mark. The mark goes without a redraw of the
	// pixels.
	h->flags = (uint16)((h->flags | 0x40) & ~0x02);
	// 102 is one of the areas resetVerbs can choose as the default, so the choice has to be made
	// again.
	if (id == 102)
		resetVerbs();
}

void SimonEngine::moveHitArea(uint id, uint x, uint y) {
	HitArea *h = findHitArea(id);
	if (h) {
		h->x = (uint16)x;
		h->y = (uint16)y;
	}
}

bool SimonEngine::isHitAreaEnabled(uint id) {
	HitArea *h = findHitArea(id);
	return h && !(h->flags & 0x40);
}

// ---- the area under the pointer ----

void SimonEngine::trackPointerHitArea(int x, int y, int mode) {
	// The click is stored in screen coordinates, while the search below may use an x shifted by
	// the scrolling: at _scrollColumn 5, x 20 becomes 60.
	const int clickX = x, clickY = y;
	if (getGameType() == GType_SIMON2 && (y <= 133 || getGameFlag(79)))
		x += _scrollColumn * 8;

	HitArea *best = nullptr;
	int bestPriority = -1;
	for (HitArea &h : _hitAreas) {
		if (!(h.flags & 0x20))
			continue;
		if (h.flags & 0x40) {
			h.flags &= ~0x02;
			continue;
		}
		// A pointer left of or above the area gives a negative difference, which as unsigned is
		// larger than any 16-bit width or height, so one comparison tests both sides. On equal
		// priority the later entry wins.
		if ((uint)(x - h.x) < h.width && (uint)(y - h.y) < h.height && (int)h.priority >= bestPriority) {
			best = &h;
			bestPriority = h.priority;
		} else if (h.flags & 0x02) {
			unhighlightArea(&h);
			h.flags &= ~0x02;
		}
	}

	if (!best) {
		showVerbName();
		return;
	}
	// Modes 0 and 3 only update the name and the highlight; the others also record the area and
	// the position as a click.
	if (mode != 0 && mode != 3) {
		_lastHitArea = best;
		_variableArray[1] = (int16)clickX;
		_variableArray[2] = (int16)clickY;
	}
	if (best->flags & 0x04)
		showVerbName();
	else if (best != _namedHitArea)
		displayName(best);
	// The mark 0x02 makes sure the colours are switched once on entry. Switching them on each call
	// would make the area flicker, as unhighlightArea undoes itself.
	if ((best->flags & 0x08) && !(best->flags & 0x02)) {
		unhighlightArea(best);
		best->flags |= 0x02;
	}
}

// The name comes from the number in the high byte of flags when 0x01 is set, otherwise from the
// item's object record. If there is none the line stays empty and _namedHitArea is not set, so the
// next pointer check tries again.
void SimonEngine::displayName(HitArea *area) {
	clearNameLine();
	const byte *text = nullptr;
	if (area->flags & 0x01) {
		const uint index = area->flags >> 8;
		if (getGameType() == GType_SIMON2 && getGameFlag(79)) {
			// The number has to be in variable 84 before subroutine 5003 runs. The window in slot
			// 1 is not used in this mode.
			_variableArray[84] = (int16)index;
			runSubroutine(5003);
			_namedHitArea = area;
			return;
		}
		if (index > 19)
			return;
		text = stringById(_nameStringIds[index]);
	} else {
		Item *item = area->item;
		if (!item || item == _dummyItem2 || item == _dummyItem3)
			return;
		const ObjectChild *child = (const ObjectChild *)childRecordOfType(item, kObjectType);
		if (!child)
			return;
		text = stringById(child->stringId);
	}
	const int length = (int)strlen((const char *)text);
	// Centres the text on pixel 162 at 6 pixels a character: 10 characters start at 132 and end at
	// 192. 54 characters start at exactly 0, and a longer text would come out negative.
	const int x = (length == 0 || length > 54) ? 0 : 162 - 3 * length;
	printNameText(x, (const char *)text);
	_namedHitArea = area;
}

// Sets only the column, so x 132 becomes column 16, offset 4. Row and length must already be 0,
// which clearNameLine sees to. Writing with putWindowChar avoids the word wrap and the icon marks
// of putCharToTextWindow.
void SimonEngine::printNameText(int x, const char *text) {
	TextWindowRecord *w = _windowArray[1];
	if (!w || !w->textColour)
		return;
	w->textColumn = (uint16)(x / 8);
	w->textColumnOffset = (uint8)(x % 8);
	for (const byte *p = (const byte *)text; *p; p++)
		putWindowChar(w, *p);
}

void SimonEngine::clearNameLine() {
	if (getGameType() == GType_SIMON2 && getGameFlag(79))
		return;
	TextWindowRecord *w = _windowArray[1];
	if (w && w->textColour)
		clearWindow(w);
	_namedHitArea = nullptr;
	// Forgetting the verb makes showVerbName print it again after an area's name has been on the
	// line.
	_lastVerbShown = nullptr;
}

void SimonEngine::showVerbName() {
	if (getGameType() == GType_SIMON2 && getGameFlag(79)) {
		wakeVgaIdent(202);
		_namedHitArea = nullptr;
		return;
	}
	if (_currentVerbBox == _lastVerbShown)
		return;
	clearNameLine();
	// Has to follow clearNameLine, which resets it. The early return above then saves redrawing
	// the same verb at every pointer check.
	_lastVerbShown = _currentVerbBox;
	if (!_currentVerbBox)
		return;
	// The verb is written only while area 200 exists but is disabled, and the verb's own area is
	// enabled.
	HitArea *sentence = findHitArea(200);
	if (sentence && (sentence->flags & 0x40) && !(_currentVerbBox->flags & 0x40))
		focusVerb(_currentVerbBox->id);
}

void SimonEngine::focusVerb(uint id) {
	// An id below 101 wraps to a large number, so the one test rejects both ends.
	const uint index = id - 101;
	// Only the twelve verb areas have a name.
	if (index >= 12)
		return;
	const char *const *verbs;
	const Prepositions *prepositions;
	verbTexts(_language, &verbs, &prepositions);
	const char *text;
	// While a second object is being asked for, verbs other than 7 and 11 print an empty text.
	if (_showPreposition)
		text = index == 7 ? prepositions->with : (index == 11 ? prepositions->to : "");
	else
		text = verbs[index];
	// Centres the text on pixel 159: \"Walk to\" has 7 characters, starts at 46 * 3 = 138 and ends
	// at 180.
	printNameText((53 - (int)strlen(text)) * 3, text);
}

void SimonEngine::resetVerbs() {
	uint id;
	if (getGameType() == GType_SIMON2 && getGameFlag(79))
		id = 2;
	else
		id = _mouseY > 135 ? 102 : 101;
	_defaultVerbHitArea = (int16)id;
	HitArea *h = findHitArea(id);
	if (!h)
		return;
	if (h->flags & 0x40) {
		_defaultVerbHitArea = 999;
		_currentVerbBox = nullptr;
	} else {
		_verbHitArea = h->verb;
		setVerb(h);
	}
}

void SimonEngine::setVerb(HitArea *area) {
	if (area == _currentVerbBox)
		return;
	if (getGameType() == GType_SIMON2) {
		// Simon 2 shows the verb by the cursor, area 103 giving cursor 2. Areas below 101 have no
		// cursor and leave the current verb as it is.
		if (area->id < 101)
			return;
		_mouseCursor = area->id - 101;
		_hitAreaRecheck++;
	} else {
		// A verb's text has three shades: 219 to 223 at rest, 214 to 218 under the pointer, 209 to
		// 213 when chosen. This call moves the old verb from chosen back to rest by adding 10, and
		// 0x08 lets the pointer highlight it again.
		if (_currentVerbBox) {
			_currentVerbBox->flags |= 0x08;
			video_toggle_colors(_currentVerbBox, 213, 208, 213, 10);
		}
		// Both calls end at 209 to 213: a highlighted area takes off 5, one at rest 10. The wrong
		// step would leave colours that later calls no longer match.
		if (area->flags & 0x02)
			video_toggle_colors(area, 218, 213, 213, 5);
		else
			video_toggle_colors(area, 223, 218, 218, 10);
		// Without 0x08 the pointer leaves the chosen verb's colours alone until another verb
		// replaces it.
		area->flags &= ~(0x02 | 0x08);
	}
	_currentVerbBox = area;
}

// Serves for switching the highlight on as well as off, as the two colour ranges are swapped. In
// Simon 1, 221 becomes 216 and the next call makes it 221 again.
void SimonEngine::unhighlightArea(HitArea *area) {
	if (getGameType() == GType_SIMON2)
		video_toggle_colors(area, 231, 229, 230, 1);
	else
		video_toggle_colors(area, 223, 213, 218, 5);
}

// Changes the pixels with colours above lo up to hi: those above mid go down by step, the rest go
// up. An area that is empty or reaches past the screen is left out entirely, not clipped.
void SimonEngine::video_toggle_colors(HitArea *area, uint hi, uint lo, uint mid, uint step) {
	_lockWord |= 0x8000;
	if (area->width && area->height && area->x + area->width <= _screenWidth && area->y + area->height <= _screenHeight) {
		byte *dst = backBuffer() + area->y * _screenWidth + area->x;
		for (int row = 0; row < area->height; row++, dst += _screenWidth) {
			for (int col = 0; col < area->width; col++) {
				const uint v = dst[col];
				if (v > lo && v <= hi)
					dst[col] = (byte)(v > mid ? v - step : v + step);
			}
		}
	} else {
		debug(0, "Invalid coordinates in video_toggle_colors (%d,%d,%d,%d)", area->x, area->y, area->width, area->height);
	}
	_lockWord &= ~0x8000;
}

// ---- icons ----

void SimonEngine::scrollIconsUp(TextWindowRecord *window) {
	if (!window || !window->iconArray || window->iconArray->line == 0)
		return;
	const IconArray icons = *window->iconArray;
	mouseOff();
	layoutItemIcons(get_fcs_ptr_3_index(window), icons.item, icons.line - 1, icons.classMask);
	mouseOn();
}

void SimonEngine::scrollIconsDown(TextWindowRecord *window) {
	if (!window || !window->iconArray)
		return;
	const IconArray icons = *window->iconArray;
	mouseOff();
	layoutItemIcons(get_fcs_ptr_3_index(window), icons.item, icons.line + 1, icons.classMask);
	mouseOn();
}

void SimonEngine::readIconFile() {
	const char *name = "ICON.DAT";
	if (getPlatform() == Common::kPlatformAcorn)
		name = "ICONDATA";
	else if (getPlatform() == Common::kPlatformAmiga)
		name = "icon.pkd";
	Common::File in;
	if (!in.open(name))
		error("Can't open icons file 'ICON.DAT'");
	const uint32 size = in.size();
	free(_iconFileData);
	// malloc(0) may return null, which would look like running out of memory, so an empty file
	// gets one byte.
	_iconFileData = (byte *)malloc(size ? size : 1);
	if (!_iconFileData)
		error("Out of icon memory");
	_iconFileSize = size;
	if (size && in.read(_iconFileData, size) != size)
		error("Can't read icons file '%s'", name);
}

namespace {

// Reads the runs of an icon's data, never past the icon file.
class IconRuns {
public:
	IconRuns(const byte *p, const byte *end) : _p(p), _end(end) {}
	// The next byte of the icon; false at the end of the file.
	bool next(byte &out) {
		// A new run starts here. A first byte below 0x80 means that many plus one plain bytes,
		// 0x02 giving 3; from 0x80 on, the next byte is repeated 257 minus it times, 0xFE giving
		// 3.
		if (_left == 0) {
			if (_p >= _end)
				return false;
			const byte c = *_p++;
			if (c < 0x80) {
				_repeat = false;
				_left = c + 1;
			} else {
				_repeat = true;
				_left = 257 - c;
				// _left is already set at this point, so a further call would hand out the old
				// _value. The caller has to stop at the first false.
				if (_p >= _end)
					return false;
				_value = *_p++;
			}
		}
		_left--;
		if (_repeat) {
			out = _value;
			return true;
		}
		if (_p >= _end)
			return false;
		out = *_p++;
		return true;
	}

private:
	const byte *_p, *_end;
	int _left = 0;
	bool _repeat = false;
	byte _value = 0;
};

// A 4-bit icon of columns x rows pixels, drawn column by column at (x, y).
void drawNibbleIcon(byte *screen, int pitch, int screenHeight, const byte *data, const byte *end, int x, int y,
                    int columns, int rows, byte base) {
	// One reader serves the whole icon, because a run may go on from one column into the next.
	IconRuns runs(data, end);
	for (int col = 0; col < columns; col++) {
		for (int row = 0; row < rows; row += 2) {
			byte b;
			if (!runs.next(b))
				return;
			const int px = x + col;
			// A byte holds two pixels, the upper one in its high half, so 24 rows take 12 bytes a
			// column. Bytes are read even for pixels off the screen to keep the data in step.
			const byte nibbles[2] = {(byte)(b >> 4), (byte)(b & 15)};
			for (int k = 0; k < 2; k++) {
				const int py = y + row + k;
				// Colour 0 is transparent. The others are placed in the palette by base: 5 with
				// base 224 gives 229.
				if (nibbles[k] && px >= 0 && px < pitch && py >= 0 && py < screenHeight)
					screen[py * pitch + px] = (byte)(nibbles[k] | base);
			}
		}
	}
}

} // End of anonymous namespace

// Handles three file layouts, with the Amiga platform tested before the game. There and in Simon
// 1, x counts columns of 8 pixels from the window's left edge and y rows of 25 pixels; otherwise
// both are pixels, with x counted from 110.
void SimonEngine::drawIcon(TextWindowRecord *window, uint icon, uint x, uint y) {
	const byte *file = _iconFileData;
	const byte *end = _iconFileData + _iconFileSize;
	if (!file)
		return;
	_lockWord |= 0x8000;
	byte *screen = backBuffer();
	if (getPlatform() == Common::kPlatformAmiga) {
		const uint32 at = icon * 4;
		if (at + 4 > _iconFileSize) {
			warning("drawIcon: icon %d past the icon file", icon);
		} else {
			const uint32 offset = ((uint32)file[at] << 24) | ((uint32)file[at + 1] << 16) | ((uint32)file[at + 2] << 8) | file[at + 3];
			byte planes[288];
			memset(planes, 0, sizeof(planes));
			uint filled = 0;
			// An offset past the file leaves no data, so the planes stay 0 and nothing is drawn.
			const byte *p = offset < _iconFileSize ? file + offset : end;
			while (filled < sizeof(planes) && p < end) {
				const byte c = *p++;
				// Runs count groups of 3 bytes, one row of one plane. 0x01 is followed by two
				// groups, while 0xFF repeats the one group after it twice.
				if (c < 0x80) {
					for (int u = 0; u <= c && filled < sizeof(planes); u++)
						for (int b = 0; b < 3 && filled < sizeof(planes) && p < end; b++)
							planes[filled++] = *p++;
				} else {
					if (p + 3 > end)
						break;
					for (int u = 0; u < 257 - c && filled < sizeof(planes); u++)
						for (int b = 0; b < 3 && filled < sizeof(planes); b++)
							planes[filled++] = p[b];
					p += 3;
				}
			}
			const int ox = (window->x + x) * 8, oy = window->y + y * 25;
			for (int row = 0; row < 24; row++) {
				for (int col = 0; col < 24; col++) {
					uint v = 0;
					// Each plane takes 72 bytes and gives one bit of the colour. For row 2, column
					// 10, that is bit 0x20 of byte 7 in plane 0 and of byte 151 in plane 2.
					for (int k = 0; k < 4; k++)
						if (planes[72 * k + row * 3 + col / 8] & (0x80 >> (col % 8)))
							v |= 1 << k;
					const int px = ox + col, py = oy + row;
					if (v && px >= 0 && px < _screenWidth && py >= 0 && py < _screenHeight)
						screen[py * _screenWidth + px] = (byte)(v | 224);
				}
			}
		}
	} else if (getGameType() == GType_SIMON1) {
		const uint32 at = icon * 2;
		if (at + 2 > _iconFileSize) {
			warning("drawIcon: icon %d past the icon file", icon);
		} else {
			const uint32 offset = file[at] | (file[at + 1] << 8);
			drawNibbleIcon(screen, _screenWidth, _screenHeight, offset < _iconFileSize ? file + offset : end, end,
			               (window->x + x) * 8, window->y + y * 25, 24, 24, 224);
		}
	} else {
		const uint32 at = icon * 4;
		if (at + 4 > _iconFileSize) {
			warning("drawIcon: icon %d past the icon file", icon);
		} else {
			const uint32 first = file[at] | (file[at + 1] << 8);
			const uint32 second = file[at + 2] | (file[at + 3] << 8);
			const int px = x + 110, py = window->y + y;
			// The icon is two pictures on the same spot. The second covers the first where it is
			// not transparent and uses colours 209 to 223 instead of 225 to 239.
			drawNibbleIcon(screen, _screenWidth, _screenHeight, first < _iconFileSize ? file + first : end, end, px, py,
			               20, 20, 224);
			drawNibbleIcon(screen, _screenWidth, _screenHeight, second < _iconFileSize ? file + second : end, end, px,
			               py, 20, 20, 208);
		}
	}
	_lockWord &= ~0x8000;
}

// Returns the table index, or -1 when the table is full. The position uses the same units as
// drawIcon, so the area covers the picture.
int SimonEngine::addIconHitArea(TextWindowRecord *window, uint x, uint y, Item *item) {
	HitArea *h = findEmptyHitArea();
	if (!h) {
		warning("addIconHitArea: all %d hit areas are in use", kHitAreaCount);
		return -1;
	}
	if (getGameType() == GType_SIMON1) {
		h->x = (uint16)((window->x + x) * 8);
		h->y = (uint16)(window->y + y * 25);
		h->width = h->height = 24;
	} else {
		h->x = (uint16)(x + 110);
		h->y = (uint16)(window->y + y);
		h->width = h->height = 20;
	}
	h->item = item;
	// 0x20 makes the area live. 0x01 is not set, so displayName takes the item's name, and without
	// 0x08 the pointer does not recolour the icon.
	h->flags = 0xB0;
	// All icons share this id, so findHitArea cannot tell them apart and dropItemIcons deletes
	// them by index.
	h->id = 0x7FFD;
	h->priority = 100;
	h->verb = 208;
	h->window = nullptr;
	return (int)(h - _hitAreas);
}

// ---- keys ----

void SimonEngine::handleKeyCommand() {
	const bool simon1 = getGameType() == GType_SIMON1;
	const bool talkie = (getFeatures() & kFeatureTalkie) != 0;
	switch (_keyPressed) {
	case 27:
		_skipSpeech = 1;
		break;
	case ';':
		_variableArray[5] = simon1 ? 40 : 50;
		_variableArray[86] = 0;
		break;
	case '<':
		_variableArray[5] = simon1 ? 60 : 75;
		_variableArray[86] = 1;
		break;
	case '=':
		_variableArray[5] = simon1 ? 100 : 125;
		_variableArray[86] = 2;
		break;
	case '?':
		if (!simon1)
			_skipSpeech = 1;
		break;
	case 'p':
		pauseGame();
		break;
	case 't':
		// Needs speech to be on, as 'v' needs subtitles, so these two keys cannot turn both off.
		// Converted to unsigned, a negative language number counts as above 1.
		if (_speech && talkie && (getGameType() == GType_SIMON2 || (uint16)_language > 1))
			_subtitles ^= 1;
		break;
	case 'v':
		if (getGameType() == GType_SIMON2 && talkie && _subtitles)
			_speech ^= 1;
		break;
	case '+':
		_midi.setMasterVolume(_midi.getMasterVolume() + 16);
		break;
	case '-':
		_midi.setMasterVolume(_midi.getMasterVolume() - 16);
		break;
	case 'm':
		_musicPaused ^= 1;
		_midi.pauseMusic(_musicPaused != 0);
		break;
	case 's':
		// Game id 0 has its effects switched in the music player; the others go through _sound.
		if (getGameId() == 0) {
			_midi._sfxEnabled = !_midi._sfxEnabled;
		} else {
			_effectsPaused ^= 1;
			_sound->pauseEffects(_effectsPaused != 0);
		}
		break;
	case 'b':
		_ambientPaused ^= 1;
		_sound->pauseAmbient(_ambientPaused != 0);
		break;
	case 'r':
	case 'o':
	case 'a':
	case 'g':
	case 'i':
	case 'd':
		if (_debugMode) {
			// The order must match the letters of \"roagid\": 'g' is at position 3 and switches
			// _traceVga. The case labels ensure that strchr finds the key.
			uint8 *flags[] = {&_dumpScripts, &_traceOpcodes, &_dumpVgaScripts, &_traceVga, &_dumpSprites, &_dumpImages};
			*flags[strchr("roagid", _keyPressed) - "roagid"] ^= 1;
		}
		break;
	default:
		break;
	}
	// Each key acts once. This also removes the 'p' that ended pauseGame, which would otherwise
	// start a new pause.
	_keyPressed = 0;
}

void SimonEngine::pauseGame() {
	// Replaces the 'p' that brought us here, or the loop would end after its first delay.
	_keyPressed = 1;
	_pause = 1;
	// Remembers what the player had already paused, so that leaving the pause does not start music
	// or ambient sound that was off before.
	const bool ambient = _ambientPaused != 0, music = _musicPaused != 0;
	_midi.pauseMusic(true);
	_sound->pauseAmbient(true);
	while (_pause && !_quitRequested) {
		delay(1);
		if (_keyPressed == 'p')
			_pause = 0;
	}
	_pause = 0;
	_midi.pauseMusic(music);
	_sound->pauseAmbient(ambient);
}

} // End of namespace Simon
