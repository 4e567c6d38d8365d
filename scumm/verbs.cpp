// Verbs: drawing text and image verbs, the highlight under the mouse, clicks and keys sent
// to the input script, and the version 1 and 2 inventory with its boxes and arrows.
#include "scumm/verbs.h"

#include "common/endian.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/gfx.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm_v2.h"
#include "scumm/scumm_v7.h"

#include <cstring>

namespace Scumm {

namespace {

// The version 1 and 2 boxes: left, top, right, bottom (exclusive; y from the verb band's top).
struct BoxSpec {
	int16 left, top, right, bottom;
};
// Boxes 0 to 3 hold the item names in two columns, 4 and 5 the arrows that scroll back and on, and
// 6 is the top line of the band. The code below relies on these indexes, and kNESBoxes keeps the
// same order.
const BoxSpec kV2Boxes[7] = {{0, 32, 144, 40},  {176, 32, 320, 40}, {0, 40, 144, 48}, {176, 40, 320, 48},
                             {144, 32, 176, 40}, {144, 40, 176, 48}, {0, 0, 320, 8}};
const BoxSpec kNESBoxes[7] = {{16, 48, 120, 56},  {152, 48, 256, 56}, {16, 56, 120, 64}, {152, 56, 256, 64},
                              {128, 48, 136, 56}, {136, 48, 144, 56}, {16, 0, 256, 8}};

struct C64Verb {
	const char *text;
	int column, row;
};
// The position in the table fixes the verb's id and slot, one higher: Open is 1 and What Is 15.
// Reordering would change what a click stores in _activeVerb.
const C64Verb kC64Verbs[15] = {{"Open", 8, 0},     {"Close", 8, 1},   {"Give", 0, 2},    {"Turn On", 32, 0},
                               {"Turn Off", 32, 1}, {"Fix", 32, 2},    {"New Kid", 24, 0}, {"Unlock", 24, 1},
                               {"Push", 0, 0},      {"Pull", 0, 1},    {"Use", 24, 2},    {"Read", 8, 2},
                               {"Walk To", 15, 0},  {"Pick Up", 15, 1}, {"What Is", 15, 2}};

// A verb in use, not saved away.
bool verbShown(const VerbSlot &vs) {
	return !vs.saveid && vs.curmode && vs.verbid;
}

} // End of anonymous namespace

// Slot 0 is never searched, so a result of 0 means not found. mode is matched against saveid: 0
// finds a verb in use, another value one saved away.
int ScummEngine::getVerbSlot(int id, int mode) const {
	for (int i = 1; i < _numVerbs && _verbs; i++) {
		if (_verbs[i].verbid == id && _verbs[i].saveid == mode)
			return i;
	}
	return 0;
}

bool ScummEngine::versionUsesVerbBand() const {
	return _version > 2 || (_userState & 0x80);
}

// Searches from the highest slot, so where verbs overlap the later one is hit. Only curmode 1
// counts: a dimmed verb, curmode 2, is drawn but cannot be hit. The right and bottom edges lie
// outside.
int ScummEngine::findVerbAtPos(int x, int y) const {
	if (!_verbs)
		return 0;
	for (int i = _numVerbs - 1; i > 0; i--) {
		const VerbSlot &vs = _verbs[i];
		if (vs.curmode != 1 || !vs.verbid || vs.saveid || y < vs.curRect.top || y >= vs.curRect.bottom)
			continue;
		// For a centred verb curRect.left is the middle: 160 with a right edge of 200 reaches from
		// 120.
		const int left = vs.center ? 2 * vs.curRect.left - vs.curRect.right : vs.curRect.left;
		if (x >= left && x < vs.curRect.right)
			return i;
	}
	return 0;
}

// Redraws at most two verbs, the one left behind and the one entered, and only when the slot has
// changed. _verbMouseOver remembers the slot even if it has no highlight; 0 means no verb.
void ScummEngine::verbMouseOver(int verb) {
	if (!_verbs || !versionUsesVerbBand() || _gameId == GID_FT)
		return;
	if (_verbMouseOver == verb)
		return;
	if (_verbMouseOver > 0 && _verbMouseOver < _numVerbs && _verbs[_verbMouseOver].type != 1)
		drawVerb(_verbMouseOver, 0);
	if (verb > 0 && verb < _numVerbs && _verbs[verb].type == 0 && _verbs[verb].hicolor)
		drawVerb(verb, 1);
	_verbMouseOver = (int16)verb;
}

// Before version 7, slots not in use are passed to drawVerb as well, since that is what wipes a
// verb just hidden. Ends by noting the slot under the mouse, so verbMouseOver does not draw it
// again.
void ScummEngine::redrawVerbs() {
	if (!_verbs || !versionUsesVerbBand())
		return;
	const int over = _cursorState > 0 ? findVerbAtPos(_mousePos.x, _mousePos.y) : 0;
	for (int i = _numVerbs - 1; i >= 0; i--) {
		// Versions 7 and 8 queue their verbs every frame, and nothing for a slot not shown.
		if (_version >= 7 && !verbShown(_verbs[i]))
			continue;
		if (i == over && _verbs[i].hicolor)
			drawVerb(i, 1);
		else
			drawVerb(i, 0);
	}
	_verbMouseOver = (int16)over;
}

void ScummEngine::handleMouseOver(bool) {
	if (_fullScreenRefresh)
		verbMouseOver(0);
	else if (_cursorState > 0)
		verbMouseOver(findVerbAtPos(_mousePos.x, _mousePos.y));
}

// A left of -1 means that the verb has nothing on screen, so a second call does nothing.
void ScummEngine::restoreVerbBG(int slot) {
	VerbSlot &vs = _verbs[slot];
	if (vs.oldRect.left != -1) {
		restoreBackground(vs.oldRect, vs.bkcolor);
		vs.oldRect.left = -1;
	}
}

// Draws one verb by its kind or, if it is not shown, wipes what it left. Drawing also measures:
// curRect gets its right and bottom edges here, and findVerbAtPos relies on them.
void ScummEngine::drawVerb(int slot, int highlighted) {
	if (!slot || !_verbs || slot >= _numVerbs)
		return;
	VerbSlot &vs = _verbs[slot];
	if (!verbShown(vs)) {
		if (_version < 7 && _gameId != GID_FT)
			restoreVerbBG(slot);
		return;
	}
	if (vs.type == 1) {
		drawVerbBitmap(slot, vs.curRect.left, vs.curRect.top);
		return;
	}
	const byte color = vs.curmode == 2 ? vs.dimcolor : (highlighted && vs.hicolor ? vs.hicolor : vs.color);
	const byte *msg = getResourceAddress(rtVerb, slot);
	if (!msg || !_charset)
		return;

	if (_version >= 7) {
		static_cast<ScummEngine_v7 *>(this)->drawTextVerb(slot, msg, color);
		return;
	}

	restoreVerbBG(slot);
	StringTab &st = _string[4];
	st.charset = vs.charset_nr;
	st.xpos = vs.curRect.left;
	st.ypos = vs.curRect.top;
	st.right = (int16)(_screenWidth - 1);
	st.center = vs.center;
	st.color = color;
	const bool center = _charset->_center;
	drawString(4, msg);
	_charset->_center = center;
	vs.curRect.right = _charset->_str.right;
	vs.curRect.bottom = _charset->_str.bottom;
	vs.oldRect = _charset->_str;
	_charset->_str.left = _charset->_str.right;
}

// The message is converted twice, once whole to measure it and once without its leading codes for
// the queue; the memo keeps both results, the width and the height.
void ScummEngine_v7::drawTextVerb(int slot, const byte *msg, byte color) {
	VerbSlot &vs = _verbs[slot];
	if (_verbTextMemos.size() < (size_t)_numVerbs)
		_verbTextMemos.resize(_numVerbs);
	VerbTextMemo &memo = _verbTextMemos[slot];
	const uint32 changes = res.blockChanges(), inserts = _messageInserts;
	// The names are drawn again every frame: converting them is most of the work.
	const bool known = memo.msg == msg && memo.blockChanges == changes;
	byte buf[384];
	if (known) {
		memcpy(buf, memo.shown.data(), memo.shown.size());
		// Converting also sets _lastStringTag, so a reused result must bring its tag along.
		memcpy(_lastStringTag, memo.shownTag, sizeof(_lastStringTag));
	} else {
		memo.renderer = nullptr;
		const int len = convertMessageToString(msg, buf, sizeof(buf));
		memo.shown.assign(buf, buf + len + 1);
		memcpy(memo.shownTag, _lastStringTag, sizeof(_lastStringTag));
	}
	const byte *text = buf;
	// Leading codes are skipped whole, zero bytes of their arguments included.
	while (text + 4 < buf + sizeof(buf) && text[0] == 0xFF)
		text += 4;
	BlastText *bt = nextBlastText(vs.curRect.left, vs.curRect.top, color, vs.charset_nr, vs.center);
	if (bt && known) {
		memcpy(bt->text, memo.queued.data(), memo.queued.size());
		memcpy(_lastStringTag, memo.queuedTag, sizeof(_lastStringTag));
	} else if (bt) {
		const int len = convertMessageToString(text, bt->text, sizeof(bt->text));
		// A text with inserted messages may differ next time although msg is the same, and a
		// changed block may have moved msg. In either case memo.msg is left null, so the next call
		// converts anew.
		const bool same = _messageInserts == inserts && res.blockChanges() == changes;
		memo.msg = same ? msg : nullptr;
		memo.blockChanges = changes;
		memo.queued.assign(bt->text, bt->text + len + 1);
		memcpy(memo.queuedTag, _lastStringTag, sizeof(_lastStringTag));
	} else if (!known) {
		// shown is new but queued is not, so the pair must not be taken for known.
		memo.msg = nullptr;
	}
	const int oldId = _charset->getCurID();
	useTextCharset(vs.charset_nr);
	// The same text in the same charset, whose glyphs lie in a block, measures the same.
	int width = 0, height = 0;
	if (memo.msg == msg && memo.renderer == _charset && memo.charset == _charset->getCurID()) {
		width = memo.width;
		height = memo.height;
	} else {
		for (const byte *p = text; p < buf + sizeof(buf) && *p; p++) {
			width += _charset->getCharWidth(*p);
			height = MAX(height, _charset->getCharHeight(*p));
		}
		// Measures are kept for version 7 only, and not if blocks have changed since the start of
		// the call.
		memo.renderer = _version == 7 && res.blockChanges() == changes ? _charset : nullptr;
		memo.charset = _charset->getCurID();
		memo.width = width;
		memo.height = height;
	}
	if (oldId != _charset->getCurID())
		useTextCharset(oldId);
	vs.curRect.right = (int16)(vs.curRect.left + width);
	vs.curRect.bottom = (int16)(vs.curRect.top + height);
	vs.oldRect = vs.curRect;
}

// Takes the image's size from one of three layouts, in strips of 8 pixels, then draws it strip by
// strip and sets curRect from the size. The first two layouts are those that setVerbObject builds.
void ScummEngine::drawVerbBitmap(int slot, int x, int y) {
	VerbSlot &vst = _verbs[slot];
	VirtScreen *vs = findVirtScreen(y);
	const byte *obim = getResourceAddress(rtVerb, slot);
	if (!vs || !obim)
		return;
	const uint32 size = getResourceSize(rtVerb, slot);
	int imgw, imgh;
	const byte *imptr = nullptr;
	if (_gameFeatures & GF_OLD_BUNDLE) {
		if (size < 3)
			return;
		// setVerbObject puts width and height into the first two bytes, the width in strips
		// already and the height in pixels.
		imgw = obim[0];
		imgh = obim[1] / 8;
		imptr = obim + 2;
	} else if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
		if (size < 4)
			return;
		const uint32 imageLen = READ_LE_UINT32(obim);
		// The code block follows the image and is read up to byte 17, hence 18. The sum is made in
		// 64 bits, so a huge length cannot wrap past the test.
		if ((uint64)imageLen + 18 > size)
			return;
		const byte *obcd = obim + imageLen;
		imgw = obcd[11];
		imgh = obcd[17] / 8;
		imptr = getObjectImage(obim, 1);
	} else {
		const byte *imhd = findResource(makeTag('I', 'M', 'H', 'D'), obim);
		if (!imhd)
			return;
		// Version 8's header begins with the object's name: its size lies further on.
		if (_version == 8) {
			if (getResourceDataSize(imhd + _resourceHeaderSize) < 64)
				return;
			imhd += _resourceHeaderSize;
			imgw = (int)(READ_LE_UINT32(imhd + 56) / 8);
			imgh = (int)(READ_LE_UINT32(imhd + 60) / 8);
		} else {
			imhd += _resourceHeaderSize;
			imgw = READ_LE_UINT16(imhd + 12) / 8;
			imgh = READ_LE_UINT16(imhd + 14) / 8;
		}
		imptr = getObjectImage(obim, 1);
	}
	if (!imptr)
		return;
	// Straight into the front buffer: the band's second buffer is ignored while drawing.
	const bool twoBuffers = vs->doubleBuffered;
	vs->doubleBuffered = false;
	// Versions 7 and 8 draw verbs into the main band, whose window may rest between strip
	// edges: the image keeps to the screen's strips x / 8 onward all the same.
	const int shift = vs->scrollX & 7;
	// x = 40 with scrollX = 13 gives strip 5 + 1 = 6 and a shift of 5.
	const int xStrip = x / 8 + vs->scrollX / 8;
	const int ydiff = y - vs->topLine;
	for (int i = 0; i < imgw; i++)
		gdi.drawBitmap(imptr, vs, xStrip + i, ydiff, imgw * 8, imgh * 8, i, 1, Gdi::kDrawObjectImage, shift);
	vs->doubleBuffered = twoBuffers;
	vst.curRect.right = (int16)(vst.curRect.left + imgw * 8);
	vst.curRect.bottom = (int16)(vst.curRect.top + imgh * 8);
	vst.oldRect = vst.curRect;
}

// The order matters. With verbid and curmode cleared first, drawVerb finds the slot unused and
// wipes it instead of drawing. saveid goes last, because it tells whether the verb was on screen
// at all.
void ScummEngine::killVerb(int slot) {
	if (slot <= 0 || slot >= _numVerbs || !_verbs)
		return;
	VerbSlot &vs = _verbs[slot];
	vs.verbid = 0;
	vs.curmode = 0;
	res.nukeResource(rtVerb, slot);
	if (_version <= 6 && vs.saveid == 0) {
		drawVerb(slot, 0);
		verbMouseOver(0);
	}
	vs.saveid = 0;
}

// Copies an object's picture into a verb's resource, where drawVerbBitmap finds it. An object that
// is not found leaves the verb's resource as it was.
void ScummEngine::setVerbObject(uint room, uint object, uint verb) {
	if (_heversion >= 70)
		room = getObjectRoom(object);
	if (whereIsObject(object) == kWhereFlObject)
		error("Can't grab verb image from flobject");

	if (_gameFeatures & (GF_OLD_BUNDLE | GF_SMALL_BLOCK_HEADER)) {
		for (int i = _numLocalObjects - 1; i > 0; i--) {
			if (_objs[i].number != object)
				continue;
			const byte *roomptr = getResourceAddress(rtRoom, room);
			if (!roomptr)
				return;
			const uint32 roomSize = getResourceSize(rtRoom, room);
			const uint32 obcdOff = _objs[i].OBCDoffset, obimOff = _objs[i].OBIMoffset;
			if (obcdOff + 18 > roomSize || obimOff >= roomSize)
				return;
			const byte *obcd = roomptr + obcdOff;
			const byte *obim = roomptr + obimOff;
			if (_gameFeatures & GF_OLD_BUNDLE) {
				const int w = obcd[9], h = obcd[15];
				// No length is read for the image here, so w * h + 2 serves as one, cut off at the
				// room's end: 4 strips by 16 lines copy 66 bytes at most.
				const uint32 imageSize = MIN<uint32>(roomSize - obimOff, (uint32)w * h + 2);
				byte *p = res.createResource(rtVerb, verb, imageSize + 2);
				p[0] = (byte)w;
				p[1] = (byte)h;
				memcpy(p + 2, obim, imageSize);
			} else {
				const uint32 imageSize = READ_LE_UINT32(obim), codeSize = READ_LE_UINT32(obcd);
				if ((uint64)obimOff + imageSize > roomSize || (uint64)obcdOff + codeSize > roomSize)
					return;
				byte *p = res.createResource(rtVerb, verb, imageSize + codeSize);
				memcpy(p, obim, imageSize);
				memcpy(p + imageSize, obcd, codeSize);
			}
			return;
		}
		return;
	}
	FindObjectInRoom fo = {};
	if (!findObjectInRoom(&fo, kFindObjectImage, object, room) || !fo.obim)
		return;
	const uint32 size = READ_BE_UINT32(fo.obim + 4);
	byte *p = res.createResource(rtVerb, verb, size);
	// The object's room may have moved for the new resource.
	fo = FindObjectInRoom();
	if (findObjectInRoom(&fo, kFindObjectImage, object, room) && fo.obim)
		memcpy(p, fo.obim, size);
}

// Sends one key or click to the input script: class 1 for a verb, 2 for the main band, 4 for a key
// no verb claims, 5 for the top line in versions 1 and 2. Both variables are cleared on each call,
// so an input stays in them only until the next one.
void ScummEngine::checkExecVerbs() {
	if (VAR_KEYPRESS != 0xFF)
		VAR(VAR_KEYPRESS) = 0;
	if (VAR_CLICKED_KEY != 0xFF)
		VAR(VAR_CLICKED_KEY) = 0;
	if (_userPut <= 0 || !_mouseAndKeyboardStat)
		return;
	const int code = _mouseAndKeyboardStat;
	if (VAR_KEYPRESS != 0xFF)
		VAR(VAR_KEYPRESS) = code;
	if (VAR_CLICKED_KEY != 0xFF)
		VAR(VAR_CLICKED_KEY) = code;

	// Codes below 512 are keys, those from 0x4000 up mouse buttons; what lies between is dropped.
	if (code < 512) {
		for (int i = 1; i < _numVerbs && _verbs; i++) {
			const VerbSlot &vs = _verbs[i];
			if (vs.verbid && vs.saveid == 0 && vs.curmode == 1 && code == vs.key) {
				runInputScript(1, vs.verbid, 1);
				return;
			}
		}
		int key = code;
		if ((_gameId == GID_PASS || _gameId == GID_ATLANTIS) && key >= '0' && key <= '9') {
			static const int kNumpad[10] = {48, 335, 336, 337, 331, 332, 333, 327, 328, 329};
			key = kNumpad[key - '0'];
		}
		runInputScript(4, key, 1);
		return;
	}
	if (code < 0x4000)
		return;

	const int button = (code & 0x8000) ? 1 : 2;
	VirtScreen *zone = findVirtScreen(_mousePos.y);
	if (!zone)
		return;
	if (_version <= 2 && zone->number == kVerbVirtScreen) {
		ScummEngine_v2 *v2 = static_cast<ScummEngine_v2 *>(this);
		if (_mousePos.y <= zone->topLine + 8) {
			runInputScript(5, 0, 0);
			return;
		}
		// The first inventory line starts 32 lines down, 48 on the NES, as in the box tables.
		// Between it and the top line lie the verbs, handled below.
		if (_mousePos.y > zone->topLine + (_gamePlatform == Common::kPlatformNES ? 48 : 32)) {
			v2->checkV2Inventory(_mousePos.x, _mousePos.y);
			return;
		}
	}
	const int over = findVerbAtPos(_mousePos.x, _mousePos.y);
	if (over)
		runInputScript(1, _verbs[over].verbid, button);
	else
		runInputScript(zone->number == kMainVirtScreen ? 2 : 1, 0, button);
}

// ---- versions 1 and 2 ----

void ScummEngine_v2::initV2MouseOver() {
	const byte color = _version == 1 ? 16 : 13, arrow = _version == 1 ? 6 : 1, hi = _version == 1 ? 7 : 14;
	for (int i = 0; i < 7; i++) {
		_mouseOverBoxesV2[i].rect = Common::Rect(kV2Boxes[i].left, kV2Boxes[i].top, kV2Boxes[i].right, kV2Boxes[i].bottom);
		_mouseOverBoxesV2[i].color = i == 4 || i == 5 ? arrow : color;
		_mouseOverBoxesV2[i].hicolor = hi;
	}
	_mouseOverBoxV2 = -1;
}

void ScummEngine_v2::initNESMouseOver() {
	for (int i = 0; i < 7; i++) {
		_mouseOverBoxesV2[i].rect =
		    Common::Rect(kNESBoxes[i].left, kNESBoxes[i].top, kNESBoxes[i].right, kNESBoxes[i].bottom);
		// Equal colours make the recolouring in checkV2MouseOver change no pixel: on the NES the
		// boxes only place names and catch clicks.
		_mouseOverBoxesV2[i].color = 0;
		_mouseOverBoxesV2[i].hicolor = 0;
	}
	_mouseOverBoxV2 = -1;
}

// The redraw paints the names in their plain colour and forgets the highlighted box, so it has to
// come before the hover check, which then lights the box again.
void ScummEngine_v2::handleMouseOver(bool updateInventory) {
	ScummEngine::handleMouseOver(updateInventory);
	if (updateInventory)
		_inventoryOffset = 0;
	if (_fullScreenRefresh || updateInventory)
		redrawV2Inventory();
	checkV2MouseOver(_mousePos);
}

void ScummEngine_v2::redrawV2Inventory() {
	_mouseOverBoxV2 = -1;
	if (!(_userState & 0x40))
		return;
	VirtScreen &vs = _virtScreens[kVerbVirtScreen];
	const bool nes = _gamePlatform == Common::kPlatformNES;
	const int inventoryTop = vs.topLine + (nes ? 48 : 32);
	restoreBackground(Common::Rect(0, (int16)inventoryTop, (int16)_screenWidth, (int16)(vs.topLine + vs.h)));
	_string[1].charset = 1;
	const int ego = VAR_EGO != 0xFF ? VAR(VAR_EGO) : 0;
	const int count = getInventoryCount(ego);
	for (int i = 0; i < 4; i++) {
		// Items count from 1: with an offset of 2 the four boxes show items 3 to 6.
		const int obj = findInventory(ego, i + 1 + _inventoryOffset);
		if (!obj)
			break;
		const MouseOverBox &box = _mouseOverBoxesV2[i];
		_string[1].ypos = (int16)(box.rect.top + vs.topLine);
		_string[1].xpos = box.rect.left;
		_string[1].right = (int16)(_screenWidth - 1);
		_string[1].color = box.color;
		const byte *name = getObjOrActorName(obj);
		if (!name)
			continue;
		byte text[19];
		// As many characters of 8 pixels as a box is wide: 144 / 8 = 18, and on the NES (120 - 16)
		// / 8 = 13.
		const int maxLen = nes ? 13 : 18;
		int n = 0;
		while (n < maxLen && name[n])
			text[n] = name[n], n++;
		text[n] = 0;
		drawString(1, text);
	}
	if (_inventoryOffset > 0) {
		const MouseOverBox &box = _mouseOverBoxesV2[4];
		_string[1].xpos = box.rect.left;
		_string[1].ypos = (int16)(box.rect.top + vs.topLine);
		_string[1].color = box.color;
		drawString(1, nes ? (const byte *)"\x7E" : (const byte *)" \1\2");
	}
	if (_inventoryOffset + 4 < count) {
		const MouseOverBox &box = _mouseOverBoxesV2[5];
		_string[1].xpos = box.rect.left;
		_string[1].ypos = (int16)(box.rect.top + vs.topLine);
		_string[1].color = box.color;
		drawString(1, nes ? (const byte *)"\x7F" : (const byte *)" \3\4");
	}
}

// Scrolls by 2, one row of the two columns, and sends an item's number as class 3. Only button 1,
// bit 0x8000, works here; a click on an empty box does nothing.
void ScummEngine_v2::checkV2Inventory(int x, int y) {
	VirtScreen &vs = _virtScreens[kVerbVirtScreen];
	y -= vs.topLine;
	if (y < (_gamePlatform == Common::kPlatformNES ? 48 : 32) || !(_mouseAndKeyboardStat & 0x8000))
		return;
	const int ego = VAR_EGO != 0xFF ? VAR(VAR_EGO) : 0;
	const int count = getInventoryCount(ego);
	if (_mouseOverBoxesV2[4].rect.contains(x, y)) {
		if (_inventoryOffset >= 2) {
			_inventoryOffset -= 2;
			redrawV2Inventory();
		}
		return;
	}
	if (_mouseOverBoxesV2[5].rect.contains(x, y)) {
		if (_inventoryOffset + 4 < count) {
			_inventoryOffset += 2;
			redrawV2Inventory();
		}
		return;
	}
	for (int i = 0; i < 4; i++) {
		if (_mouseOverBoxesV2[i].rect.contains(x, y)) {
			const int obj = findInventory(ego, i + 1 + _inventoryOffset);
			if (obj)
				runInputScript(3, obj, 0);
			return;
		}
	}
}

// Moves the highlight to the box under the mouse. Only pixels of exactly the from colour change,
// so names must have been drawn in the box's own colour, as redrawV2Inventory does.
void ScummEngine_v2::checkV2MouseOver(Common::Point pos) {
	VirtScreen &vs = _virtScreens[kVerbVirtScreen];
	if (!(_userState & 0x40)) {
		_mouseOverBoxV2 = -1;
		return;
	}
	int hit = -1;
	if (_cursorState > 0) {
		for (int i = 0; i < 7; i++) {
			if (_mouseOverBoxesV2[i].rect.contains(pos.x, pos.y - vs.topLine)) {
				hit = i;
				break;
			}
		}
	}
	if (hit == _mouseOverBoxV2 || !vs.pixels)
		return;
	// Swap colour and highlight inside a box, straight in the band's pixels.
	auto recolour = [&](int box, byte from, byte to) {
		const Common::Rect &r = _mouseOverBoxesV2[box].rect;
		for (int y = MAX<int>(r.top, 0); y < MIN<int>(r.bottom, vs.h); y++) {
			byte *line = vs.getPixels(0, y);
			for (int x = MAX<int>(r.left, 0); x < MIN<int>(r.right, vs.w); x++)
				if (line[x] == from)
					line[x] = to;
		}
		markRectAsDirty(kVerbVirtScreen, r.left, r.right, r.top, r.bottom);
	};
	if (_mouseOverBoxV2 >= 0 && _mouseOverBoxV2 < 7)
		recolour(_mouseOverBoxV2, _mouseOverBoxesV2[_mouseOverBoxV2].hicolor, _mouseOverBoxesV2[_mouseOverBoxV2].color);
	if (hit >= 0)
		recolour(hit, _mouseOverBoxesV2[hit].color, _mouseOverBoxesV2[hit].hicolor);
	_mouseOverBoxV2 = (int8)hit;
}

// ---- the C64 edition of Maniac Mansion ----

void ScummEngine_c64::initC64Verbs() {
	VirtScreen &band = _virtScreens[kVerbVirtScreen];
	for (int i = 0; i < 15 && i + 1 < _numVerbs && _verbs; i++) {
		const int slot = i + 1;
		VerbSlot &vs = _verbs[slot];
		vs.verbid = (uint16)slot;
		vs.color = 5;
		vs.hicolor = 7;
		vs.dimcolor = 11;
		vs.type = 0;
		vs.charset_nr = _string[0]._default.charset;
		vs.curmode = 1;
		vs.saveid = 0;
		vs.key = 0;
		vs.center = false;
		vs.imgindex = 0;
		vs.curRect.left = (int16)(kC64Verbs[i].column * 8);
		// Row 0 starts 8 lines down, below the top line: Unlock, at column 24 and row 1, stands at
		// x = 192 and 16 lines into the band.
		vs.curRect.top = (int16)(band.topLine + kC64Verbs[i].row * 8 + 8);
		// Nothing is drawn yet, so the first drawVerb has no background to restore.
		vs.oldRect.left = -1;
		const char *text = kC64Verbs[i].text;
		byte *p = res.createResource(rtVerb, slot, (uint32)strlen(text) + 1);
		memcpy(p, text, strlen(text) + 1);
	}
}

// Works without the input script. A click on a verb only stores it; a later click on an object can
// run the object's script with it.
void ScummEngine_c64::checkExecVerbs() {
	if (_userPut <= 0 || !_mouseAndKeyboardStat)
		return;
	VirtScreen *zone = findVirtScreen(_mousePos.y);
	if (!zone)
		return;
	if (zone->number == kVerbVirtScreen) {
		if (_mousePos.y <= zone->topLine + 8)
			return;
		if (_mousePos.y > zone->topLine + 32) {
			checkV2Inventory(_mousePos.x, _mousePos.y);
			return;
		}
	}
	const int over = findVerbAtPos(_mousePos.x, _mousePos.y);
	if (over) {
		_activeVerb = _verbs[over].verbid;
		return;
	}
	VAR(VAR_EGO) = 3;
	const int obj = findObject(_mousePos.x, _mousePos.y);
	if (obj) {
		_activeObject = obj;
		// Mode 3 walks the actor to the object and runs the script with the chosen verb; any other
		// mode uses verb 15 and starts no walk.
		if (_currentMode == 3) {
			int x, y, dir;
			getObjectXYPos(obj, x, y, dir);
			if (Actor *a = derefActorSafe(VAR(VAR_EGO), "checkExecVerbs"))
				a->startWalk(x, y, dir);
			runObjectScript(obj, _activeVerb, false, false, nullptr);
		} else {
			runObjectScript(obj, 15, false, false, nullptr);
		}
	} else {
		_activeObject = 0;
		// The click is turned into room coordinates: the scroll is added to x and the band's top
		// taken off y.
		if (zone->number == kMainVirtScreen) {
			if (Actor *a = derefActorSafe(VAR(VAR_EGO), "checkExecVerbs"))
				a->startWalk(_mousePos.x + _virtScreens[kMainVirtScreen].scrollX, _mousePos.y - zone->topLine, -1);
		}
	}
}

} // End of namespace Scumm
