// Humongous 8.0: the handlers the HE 8.0 table adds (sound bank, string-to-number, sound
// variables, object state, the Wiz cursor, polygons) and the line drawing of pixels, actors and
// Wiz images.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/util.h"
#include "scumm/wiz_he.h"

#include <climits>

namespace Scumm {

namespace {

// Pixel flags of drawPixel; the low byte is the colour.
enum : uint32 {
	kPixelFrontToBack = 0x4000 | 0x2000000,
	kPixelBackToFront = 0x2000 | 0x4000000,
	kPixelUnsupported = 0x8000000,
	kPixelAlsoBack = 0x8000 | 0x1000000
};

// Steps a line may take: far past any screen or room edge, short enough that a script's wild
// coordinates do not stall the frame.
const int64 kMaxLineSteps = 0xFFFF;

} // End of anonymous namespace

// ---- sound bank and sound variables ----

void ScummEngine_v80he::o80_loadSBNG() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 27:
		pop();
		break;
	case 217:
	case 255:
		break;
	case 232:
		_heSndResId = pop();
		break;
	default:
		error("o80_loadSBNG: default case %d", sub);
	}
	debug(1, "o80_loadSBNG stub (%d)", sub);
}

void ScummEngine_v80he::o80_getSoundVar() {
	const int var = pop();
	const int snd = pop();
	const int r = _randomSource.getRandomNumberRng(1, 3);
	checkRange(27, 0, var, "Illegal sound variable %d");
	push(r);
	debug(1, "o80_getSoundVar stub (snd %d, var %d)", snd, var);
}

// ---- strings and objects ----

void ScummEngine_v80he::o80_stringToInt() {
	const int id = pop();
	uint32 size = 0;
	const byte *text = heArrayBytes(id, &size);
	if (!text)
		error("o80_stringToInt: Reference to zeroed array pointer (%d)", id);
	// At most 99 characters and the terminator, never past the array.
	const uint32 len = MIN<uint32>(size, 99);
	uint32 i = 0;
	while (i < len && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
		i++;
	bool negative = false;
	if (i < len && (text[i] == '-' || text[i] == '+'))
		negative = text[i++] == '-';
	// Long numbers stop at the ends of the range, as the games' C library did.
	int64 value = 0;
	for (; i < len && text[i] >= '0' && text[i] <= '9'; i++)
		value = MIN<int64>(value * 10 + (text[i] - '0'), (int64)INT_MAX + 1);
	if (negative)
		value = -value;
	push((int)CLIP<int64>(value, INT_MIN, INT_MAX));
}

void ScummEngine_v80he::o80_setState() {
	const int state = pop();
	const int obj = pop();
	putState(obj, state & 0x7FFF);
	const int slot = getObjectIndex(obj);
	if (slot != -1)
		removeObjectFromDrawQueue(slot);
}

// ---- cursor ----

void ScummEngine_v80he::o80_cursorCommand() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 19:
	case 20:
		_wiz->loadWizCursor(pop());
		break;
	case 60:
		pop();
		_wiz->loadWizCursor(pop());
		break;
	// The cursor state as in version 6, but the HE 8.0 games have no verbs to highlight.
	case 144:
	case 145:
		_cursorState = sub == 144 ? 1 : 0;
		break;
	case 148:
		if (++_cursorState > 1)
			error("Cursor state greater than 1 in script");
		break;
	case 149:
		_cursorState--;
		break;
	// User input, the charset and its colours.
	case 146:
	case 147:
	case 150:
	case 151:
	case 156:
	case 157:
		cursorOp(sub);
		break;
	default:
		error("o80_cursorCommand: default case %x", sub);
	}
	VAR(VAR_CURSORSTATE) = _cursorState;
	VAR(VAR_USERPUT) = _userPut;
}

void ScummEngine_v80he::initCharset(int charset) {
	ScummEngine::initCharset(charset);
	VAR(VAR_CURRENT_CHARSET) = charset;
}

// ---- polygons and lines ----

void ScummEngine_v80he::o80_drawWizPolygon() {
	const int polygon = pop();
	WizImage wi = {};
	wi.resNum = pop();
	wi.x1 = wi.y1 = polygon;
	wi.flags = kWIFPolygon;
	_wiz->displayWizImage(wi);
}

void ScummEngine_v80he::o80_drawLine() {
	const int step = pop();
	const int id = pop();
	const int y = pop();
	const int x = pop();
	const int y1 = pop();
	const int x1 = pop();
	const int sub = fetchScriptByte();
	int kind;
	switch (sub) {
	case 55:
		kind = 2;
		break;
	case 63:
		kind = 3;
		break;
	case 66:
		kind = 1;
		break;
	default:
		error("o80_drawLine: default case %d", sub);
	}
	drawLine(x1, y1, x, y, step, kind, id);
}

void ScummEngine_v80he::drawLine(int x1, int y1, int x, int y, int step, int kind, int id) {
	debug(0, "drawLine: x1 %d y1 %d x %d y %d, step %d type %d id %d", x1, y1, x, y, step, kind, id);

	const int64 stride = step == 0 ? 1 : ABS((int64)step);
	const int64 dx = (int64)x - x1, dy = (int64)y - y1;
	const int64 ax = ABS(dx), ay = ABS(dy);
	const int64 n = MAX(ax, ay);
	if (n > kMaxLineSteps) {
		warning("drawLine: a line of %lld steps from (%d, %d) to (%d, %d) is not drawn", (long long)n, x1, y1, x, y);
		return;
	}

	auto plot = [&](int px, int py) {
		if (kind == 2) {
			derefActor(id, "drawLine")->drawActorToBackBuffer(px, py);
		} else if (kind == 3) {
			WizImage wi = {};
			wi.resNum = id;
			wi.x1 = px;
			wi.y1 = py;
			_wiz->displayWizImage(wi);
		} else {
			drawPixel(px, py, id);
		}
	};

	plot(x1, y1);
	int64 errX = 0, errY = 0, count = 0;
	for (int64 i = 0; i <= n; i++) {
		errX += ax;
		errY += ay;
		bool moved = false;
		if (errX > n) {
			errX -= n;
			x1 += dx < 0 ? -1 : 1;
			moved = true;
		}
		if (errY > n) {
			errY -= n;
			y1 += dy < 0 ? -1 : 1;
			moved = true;
		}
		if (moved) {
			if (count % stride == 0 || i == n)
				plot(x1, y1);
			count++;
		}
	}
}

void ScummEngine_v80he::drawPixel(int x, int y, int flags) {
	if (x < 0 || x >= 640 || y < 0)
		return;
	VirtScreen *vs = findVirtScreen(y);
	if (!vs)
		return;
	// Rows count from the band's own top line, and a band narrower than 640 ends at its width.
	const int row = y - vs->topLine;
	if (x >= vs->w || row >= vs->h)
		return;
	markRectAsDirty((VirtScreenNumber)vs->number, x, x, row, row + 1);

	byte *front = vs->getPixels(x, row);
	byte *back = vs->backPixels ? vs->getBackPixels(x, row) : nullptr;
	const uint32 f = (uint32)flags;
	if (f & kPixelFrontToBack) {
		if (back)
			*back = *front;
	} else if (f & kPixelBackToFront) {
		if (back)
			*front = *back;
	} else if (f & kPixelUnsupported) {
		error("drawPixel: unsupported flag 0x%x", flags);
	} else {
		*front = (byte)f;
		if ((f & kPixelAlsoBack) && back)
			*back = (byte)f;
	}
}

} // End of namespace Scumm
