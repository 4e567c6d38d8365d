// Kyrandia anim objects: the draw queue in foot-y order, saving and restoring the room
// picture under each object, drawing them behind the mask's layers, copying the changed
// rectangles to the screen, the small rectangle backups and the column shuffle.
#include "kyra/kyra.h"

#include "common/debug.h"
#include "kyra/screen.h"
#include "kyra/sprites.h"

#include <cstring>
#include <initializer_list>

namespace Kyra {

namespace {

// The 12 item slots use the objects 16 to 27, so slot 3 is object 19. Both ends of the range are
// inclusive wherever it is tested.
const int kFirstItemObject = 16;
const int kLastItemObject = 27;
// These tables are indexed by character object, 0 to 4. The talking character's face is its base
// frame plus _talkHeadFrame, so character 1 at head frame 3 shows frame 53 + 3 = 56.
const int16 kTalkBaseFrames[5] = {17, 53, 89, 0, 0};
const int16 kIdleFaceFrames[5] = {21, 57, 93, 0, 0};
// Pixel offsets of the face from the object's x1 and y1. The column offset depends on flag bit 1,
// because a mirrored body carries its face at another distance from the left edge.
const int8 kFaceXMirrored[5] = {2, 4, 0, 5, 2};
const int8 kFaceXPlain[5] = {6, 4, 8, 3, 6};
const int8 kFaceY[5] = {0, 8, 1, 1, 0};

// rectW and rectH size the background buffer, while w and h give the block that is saved and
// drawn. They may differ: objects 1 to 4 get a buffer for 64 rows but a block of 48. Widths count
// units of 8 pixels.
void setObjectBlock(AnimObject *obj, uint32 flags, uint8 *background, int rectW, int rectH, int w, int h, int w2, int h2) {
	obj->flags = flags;
	obj->background = background;
	obj->rectSize = (uint16)Screen::getRectSize(rectW, rectH);
	obj->width = (uint16)w;
	obj->height = (uint16)h;
	obj->width2 = (uint16)w2;
	obj->height2 = (uint16)h2;
}

// The block of page 2 an object's background is saved from (at x1, y1) or put back to
// (at x2, y2).
void backgroundBlock(const AnimObject *obj, bool restore, int &x, int &y, int &w, int &rows) {
	// With a width of 4 units the block is 32 pixels wide, so an x of 300 is moved back to 319 -
	// 32 = 287. A block 48 rows high at y 100 moves up to 136 - 48 = 88. Saving and restoring
	// share this clamping, so equal positions give the same block.
	w = obj->width * 8;
	const int h = obj->height;
	x = restore ? obj->x2 : obj->x1;
	y = restore ? obj->y2 : obj->y1;
	// A block wider or taller than the room keeps its origin at 0.
	if (x + w >= 319)
		x = 319 - w;
	if (x < 0)
		x = 0;
	if (y + h >= 136)
		y = 136 - h;
	if (y < 0)
		y = 0;
	// The buffer holds rectSize bytes: never more is copied.
	rows = w > 0 ? MIN(h, obj->rectSize / w) : 0;
}

// A value at a time: the vector keeps its room from pass to pass, and a range insert takes
// its general path for every few values.
void append(std::vector<int64> &v, std::initializer_list<int64> values) {
	for (int64 x : values)
		v.push_back(x);
}

} // End of anonymous namespace

// Gives the objects their buffers and block sizes before any of them is queued. Object 0 is the
// only one made active here; the others become active when a character or an item is added.
void KyraEngine::setupAnimObjects() {
	debug(9, "setupAnimObjects()");
	_animStates[0].active = 1;
	setObjectBlock(&_animStates[0], 0x800, _shapes[2], 4, 48, 4, 48, 4, 3);
	for (int i = 1; i <= 4; ++i) {
		_animStates[i].active = 0;
		setObjectBlock(&_animStates[i], 0x800, _shapes[3], 4, 64, 4, 48, 4, 3);
	}
	// These objects get no buffer here, only cleared flags.
	for (int i = 5; i < 16; ++i) {
		_animStates[i].active = 0;
		_animStates[i].flags = 0;
	}
	// Each item slot has a buffer of its own, _shapes[365] for object 16 up to _shapes[376] for
	// object 27. Their active field is left as it was.
	for (int i = kFirstItemObject; i <= kLastItemObject; ++i)
		setObjectBlock(&_animStates[i], 0, _shapes[365 + i - kFirstItemObject], 3, 24, 3, 16, 0, 0);
}

// The colour table becomes the identity, entry i holding i, so drawing through it changes no
// colour until an entry is altered. Clearing the status bits also ends the special drawing modes
// that prepDrawAllObjects and animRefreshNPC choose from them.
void KyraEngine::resetPlayerStatus() {
	for (int i = 0; i < 256; ++i)
		_playerColorTable[i] = (uint8)i;
	_brandonStatusBit = 0;
}

// Unlinks rem and returns the head, which the caller must store because it changes when rem was
// the first object. An object that is not queued leaves the list as it was, so callers can remove
// before every insertion without checking.
AnimObject *KyraEngine::objectRemoveQueue(AnimObject *queue, AnimObject *rem) {
	if (!queue || !rem)
		return queue;
	if (queue == rem) {
		AnimObject *next = queue->nextAnimObject;
		rem->nextAnimObject = nullptr;
		return next;
	}
	for (AnimObject *cur = queue; cur->nextAnimObject; cur = cur->nextAnimObject) {
		if (cur->nextAnimObject == rem) {
			cur->nextAnimObject = rem->nextAnimObject;
			// The link is cleared so that the removed object no longer points into the queue.
			rem->nextAnimObject = nullptr;
			break;
		}
	}
	return queue;
}

// Puts head in front without looking at drawY, so the order holds only if the caller knows it
// belongs there, as with an empty queue.
AnimObject *KyraEngine::objectAddHead(AnimObject *queue, AnimObject *head) {
	head->nextAnimObject = queue;
	return head;
}

// Keeps the queue in ascending drawY, so objects further down the room are drawn later and cover
// those behind them. The object must not be linked already, or the chain would be broken; callers
// remove it first. An equal drawY goes in front: adding 80 to 50, 80, 80 places it right after the
// 50.
AnimObject *KyraEngine::objectQueue(AnimObject *queue, AnimObject *add) {
	if (!queue || add->drawY <= queue->drawY) {
		add->nextAnimObject = queue;
		return add;
	}
	AnimObject *cur = queue;
	while (cur->nextAnimObject && cur->nextAnimObject->drawY < add->drawY)
		cur = cur->nextAnimObject;
	add->nextAnimObject = cur->nextAnimObject;
	cur->nextAnimObject = add;
	return queue;
}


// Works on _currentPage, which the callers set to 2 beforehand. An object without a buffer is
// skipped.
void KyraEngine::preserveOrRestoreBackground(AnimObject *obj, bool restore) {
	debug(9, "preserveOrRestoreBackground(%p, %d)", (void *)obj, restore);
	if (!obj->background)
		return;
	int x, y, w, rows;
	backgroundBlock(obj, restore, x, y, w, rows);
	if (restore)
		_screen->copyBlockToPage(_screen->_currentPage, x, y, w, rows, obj->background);
	else
		_screen->copyRegionToBuffer(_screen->_currentPage, x, y, w, rows, obj->background);
}

// Takes the objects off page 2 by putting back what was under each. It has to run before any
// background is saved, or the saved block would contain a drawn object. _currentPage is 0
// afterwards, whatever it was before.
void KyraEngine::restoreAllObjectBackground() {
	debug(9, "restoreAllObjectBackground()");
	_screen->_currentPage = 2;
	for (AnimObject *cur = _drawQueue; cur; cur = cur->nextAnimObject) {
		if (cur->active) {
			preserveOrRestoreBackground(cur, true);
			// The old place has now been put back, so the current position becomes the one to
			// restore next time. The new background must be saved at x1, y1 before that happens.
			cur->x2 = cur->x1;
			cur->y2 = cur->y1;
		}
	}
	_screen->_currentPage = 0;
}

// Saves the blocks of flagged objects only; the others keep the buffer they have, which still fits
// as long as neither their position nor the picture below has changed. This too leaves
// _currentPage at 0.
void KyraEngine::preserveAnyChangedBackgrounds() {
	debug(9, "preserveAnyChangedBackgrounds()");
	_screen->_currentPage = 2;
	for (AnimObject *cur = _drawQueue; cur; cur = cur->nextAnimObject) {
		if (cur->active && cur->bkgdChangeFlag) {
			preserveOrRestoreBackground(cur, false);
			cur->bkgdChangeFlag = 0;
		}
	}
	_screen->_currentPage = 0;
}

// Saves regardless of bkgdChangeFlag but passes over disabled objects. Unlike the two methods
// above, it puts back the page that was current.
void KyraEngine::preserveAllBackgrounds() {
	debug(9, "preserveAllBackgrounds()");
	const int curPage = _screen->_currentPage;
	_screen->_currentPage = 2;
	for (AnimObject *cur = _drawQueue; cur; cur = cur->nextAnimObject) {
		if (cur->active && !cur->disable) {
			preserveOrRestoreBackground(cur, false);
			cur->bkgdChangeFlag = 0;
		}
	}
	_screen->_currentPage = curPage;
}

// Makes the next preserveAnyChangedBackgrounds save every active object, as is needed when the
// room picture itself has changed.
void KyraEngine::flagAllObjectsForBkgdChange() {
	for (AnimObject *cur = _drawQueue; cur; cur = cur->nextAnimObject)
		cur->bkgdChangeFlag = 1;
}

// Makes the next copyChangedObjectsForward copy the rectangle of each active object, even of those
// that did not move.
void KyraEngine::flagAllObjectsForRefresh() {
	for (AnimObject *cur = _drawQueue; cur; cur = cur->nextAnimObject)
		cur->refreshFlag = 1;
}

// Draws the queue into page 2 from back to front; nothing reaches the screen until
// copyChangedObjectsForward. Backgrounds must have been saved by then. While somebody talks, the
// character objects get a separate face, drawn before the body of the same object.
void KyraEngine::prepDrawAllObjects() {
	debug(9, "prepDrawAllObjects()");
	const int drawPage = 2;
	// Status bit 0x20 turns into shape flag 0x200, and bit 0x40 selects another face mode. Either
	// of them also switches off the colour table for the body of object 0.
	const int dissolve = (_brandonStatusBit & 0x20) ? 0x200 : 0;
	const int faceMode = _brandonStatusBit & 0x40;
	for (AnimObject *cur = _drawQueue; cur; cur = cur->nextAnimObject) {
		if (!cur->active)
			continue;
		// Without flag 0x800 an object is drawn at layer 7. The flag is set further down once a
		// shape is drawn, so from the next pass on the layer comes from the object's foot row.
		int layer = 7;
		if (cur->flags & 0x800)
			layer = cur->disable ? 0 : _sprites->getDrawLayer(cur->drawY);
		const int index = cur->index;

		if (_talkingCharNum != -1 && index < 5) {
			// Just the character equal to _chatCharNum moves its mouth; the other character
			// objects show their idle face meanwhile.
			int16 faceFrame = index == _chatCharNum ? (int16)(kTalkBaseFrames[index] + _talkHeadFrame) : kIdleFaceFrames[index];
			// Character 2 has a separate face in scenes 77 and 86 alone; elsewhere -1 leads to no
			// face being drawn.
			if (index == 2 && _characterList[2].sceneId != 77 && _characterList[2].sceneId != 86)
				faceFrame = -1;
			// The offset shrinks with the character. At scale 128 an offset of 6 becomes 6 * 128 /
			// 256 = 3, and the extra pixel for scaled drawing makes it 4.
			const int xOffset = (cur->flags & 1) ? kFaceXMirrored[index] : kFaceXPlain[index];
			int faceX = cur->x1 + (xOffset * _drawScaleX) / 256;
			const int faceY = cur->y1 + (kFaceY[index] * _drawScaleY) / 256;
			if (_scaleMode && _drawScaleX != 256)
				++faceX;
			const uint8 *face = faceFrame >= 0 ? shapeByNumber(faceFrame) : nullptr;
			if (index != 0) {
				if (face)
					_screen->drawShape(drawPage, face, faceX, faceY, 2, (cur->flags & 1) | 0x800, layer);
			} else if (face && !(_brandonStatusBit & 2)) {
				// The arguments after the flags depend on the bits set: 0x100 brings the colour
				// table and its count, 0x4000 one more value, 0x800 the layer and 0x4 the two
				// scales, in that order. A changed flag needs its arguments changed with it.
				if (faceMode)
					_screen->drawShape(drawPage, face, faceX, faceY, 2, (cur->flags & 1) | dissolve | 0x4904,
					                   _playerColorTable, 1, 0, layer, (int)_drawScaleX, (int)_drawScaleY);
				else
					_screen->drawShape(drawPage, face, faceX, faceY, 2, (cur->flags & 1) | dissolve | 0x904,
					                   _playerColorTable, 1, layer, (int)_drawScaleX, (int)_drawScaleY);
			}
		}

		if (!cur->shape)
			continue;
		// This changes the object itself, not a copy, so the flag lasts beyond this pass.
		cur->flags |= 0x800;
		if (index == 0) {
			// Object 0 is drawn with a local copy of its flags. Status bit 2 therefore suppresses
			// mirroring in the drawing without losing the stored direction.
			int flags = cur->flags;
			if (_brandonStatusBit & 2)
				flags &= ~1;
			flags |= dissolve;
			const bool colorTable = !dissolve && !faceMode;
			if (colorTable)
				flags |= 0x100;
			if (_scaleMode) {
				flags |= 0x4;
				if (colorTable)
					_screen->drawShape(drawPage, cur->shape, cur->x1, cur->y1, 2, flags, _playerColorTable, 1, layer,
					                   (int)_drawScaleX, (int)_drawScaleY);
				else
					_screen->drawShape(drawPage, cur->shape, cur->x1, cur->y1, 2, flags, layer, (int)_drawScaleX,
					                   (int)_drawScaleY);
			} else if (colorTable) {
				_screen->drawShape(drawPage, cur->shape, cur->x1, cur->y1, 2, flags, _playerColorTable, 1, layer);
			} else {
				_screen->drawShape(drawPage, cur->shape, cur->x1, cur->y1, 2, flags, layer);
			}
		} else if (index >= kFirstItemObject && index <= kLastItemObject) {
			// Items are scaled by their own foot row, even when _scaleMode is off.
			const int scale = scaleAt(cur->drawY);
			_screen->drawShape(drawPage, cur->shape, cur->x1, cur->y1, 2, cur->flags | 0x4, layer, scale, scale);
		} else {
			_screen->drawShape(drawPage, cur->shape, cur->x1, cur->y1, 2, cur->flags, layer);
		}
	}
}

// Copies the rectangle of each active object that asks for it from page 2 to page 0; a nonzero
// refreshFlag argument takes all active ones. The margins width2 and height2 widen the rectangle
// so that it also covers the place a moved object has just left.
void KyraEngine::copyChangedObjectsForward(int refreshFlag) {
	debug(9, "copyChangedObjectsForward(%d)", refreshFlag);
	for (AnimObject *cur = _drawQueue; cur; cur = cur->nextAnimObject) {
		if (!cur->active || !(cur->refreshFlag || refreshFlag))
			continue;
		// Width 4 with margin 4 gives (4 + 8) * 8 = 96 pixels. The margin is added in units of 8
		// pixels but subtracted from x1 as single pixels, so x1 at 100 copies the columns 95 to
		// 190.
		int xpos = cur->x1 - cur->width2 - 1;
		int ypos = cur->y1 - cur->height2;
		int width = (cur->width + cur->width2 * 2) * 8;
		int height = cur->height + cur->height2 * 2;
		// Cutting at the left keeps the right edge: xpos 3 with width 96 becomes xpos 8 with width
		// 91, and both end at 99.
		if (xpos <= 7) {
			width -= 8 - xpos;
			xpos = 8;
		} else if (xpos + width > 312) {
			width = 312 - xpos;
		}
		if (ypos <= 7) {
			height -= 8 - ypos;
			ypos = 8;
		} else if (ypos + height > 136) {
			height = 136 - ypos;
		}
		// The branches above cut one side each, so a rectangle that was cut at the left or top
		// still needs its far edge limited. One entirely outside the room picture ends with a size
		// of zero or less and is not copied.
		width = MIN(width, 312 - xpos);
		height = MIN(height, 136 - ypos);
		if (width > 0 && height > 0)
			_screen->copyRegion(xpos, ypos, xpos, ypos, width, height, 2, 0, 2);
		cur->refreshFlag = 0;
		_updateScreen = 1;
	}
	// _updateScreen is a shared field, so a request set before this call is also served here, even
	// if no object was copied.
	if (_updateScreen) {
		_screen->updateScreen();
		_updateScreen = 0;
	}
}

// Flattens everything a pass depends on, apart from the contents of buffers and pages, into one
// list that can be compared as a whole. It returns false while a face is shown or status bit 0x20
// or 0x40 is set, and v may then be incomplete. The order of values is a contract with
// visitObjectPassBytes.
bool KyraEngine::captureObjectPassValues(std::vector<int64> &v) {
	v.clear();
	if (_talkingCharNum != -1 || (_brandonStatusBit & 0x60))
		return false;
	append(v, {_screen->_currentPage, _brandonStatusBit, _scaleMode, _drawScaleX, _drawScaleY,
	                   (int64)(intptr_t)_screen->_shapePages[0], (int64)(intptr_t)_screen->_shapePages[1]});
	for (const AnimObject *cur = _drawQueue; cur; cur = cur->nextAnimObject) {
		append(v, {cur->index, cur->active});
		if (!cur->active)
			continue;
		// Plain and layered drawing only: the other pixel modes take tables or state the
		// pass does not hold, or read what they draw over.
		if (cur->shape && (cur->flags & ~(uint32)(0x800 | Screen::DSF_X_FLIPPED | Screen::DSF_Y_FLIPPED)))
			return false;
		// Pointers are recorded by address alone; what they point at is compared by
		// objectPassBytesMatch.
		append(v, {cur->refreshFlag, cur->bkgdChangeFlag, cur->disable, cur->flags, cur->drawY,
		                   (int64)(intptr_t)cur->shape, (int64)(intptr_t)cur->background, cur->rectSize, cur->x1,
		                   cur->y1, cur->x2, cur->y2, cur->width, cur->height, cur->width2, cur->height2});
		// The block is taken at x2, y2, where the next pass restores it. After a pass these equal
		// x1, y1, so it is then also the block that was saved.
		int x, y, w, rows;
		backgroundBlock(cur, true, x, y, w, rows);
		append(v, {cur->background ? x : 0, y, cur->background ? w : 0, rows});
		if (!cur->shape)
			continue;
		// Layer and scale repeat the choices made in prepDrawAllObjects. A change there must be
		// made here as well, or a pass could be skipped although it would draw something
		// different.
		const int layer = (cur->flags & 0x800) ? (cur->disable ? 0 : _sprites->getDrawLayer(cur->drawY)) : 7;
		int scaleX = 256, scaleY = 256;
		if (cur->index == 0 && _scaleMode) {
			scaleX = _drawScaleX;
			scaleY = _drawScaleY;
		} else if (cur->index >= kFirstItemObject && cur->index <= kLastItemObject) {
			scaleX = scaleY = scaleAt(cur->drawY);
		}
		// The rows and columns the shape may cover, cut to the page.
		const uint8 *header = _screen->shapeHeader(cur->shape);
		// The shape header holds the height in byte 2, the width in bytes 3 and 4 and the size in
		// bytes 6 and 7, low byte first. Scales count 256 as full size: a width of 40 at scale 128
		// covers 20 columns, so x1 at 100 gives a right edge of 120.
		const int64 shapeW = (int64)(header[3] | header[4] << 8), shapeH = header[2];
		const int64 left = MAX<int64>(cur->x1, 0), top = MAX<int64>(cur->y1, 0);
		const int64 right = MIN<int64>(cur->x1 + MIN<int64>((shapeW * scaleX) >> 8, 0x4000), Screen::SCREEN_W);
		const int64 bottom = MIN<int64>(cur->y1 + MIN<int64>((shapeH * scaleY) >> 8, 0x4000), Screen::SCREEN_H);
		const int64 shapeSize = header[6] | header[7] << 8;
		// Taking the larger of both edges turns a shape that lies off the page into an empty
		// rectangle instead of a negative one.
		append(v, {layer, scaleX, scaleY, left, top, MAX(right, left), MAX(bottom, top), shapeSize});
	}
	return true;
}

// Hands visit each run of bytes a pass reads as a pointer, the bytes per row, the number of rows
// and whether it lies on a page. Capturing and comparing both go through here, so they meet the
// same runs in the same order, and one flat buffer is enough.
template <class Visit> void KyraEngine::visitObjectPassBytes(const std::vector<int64> &v, Visit visit) {
	visit(_playerColorTable, sizeof(_playerColorTable), 1, false);
	const uint8 *page = _screen->pageForReading(2);
	// A rectangle of a page, cut to it: only the columns the pass touches (an object is about
	// a tenth of the room wide); one as wide as the page in one run.
	auto rect = [&](const uint8 *from, int64 top, int64 bottom, int64 left, int64 right) {
		top = MAX<int64>(top, 0);
		bottom = MIN<int64>(bottom, Screen::SCREEN_H);
		left = MAX<int64>(left, 0);
		right = MIN<int64>(right, Screen::SCREEN_W);
		if (!from || top >= bottom || left >= right)
			return;
		if (right - left == Screen::SCREEN_W)
			visit(from + top * Screen::SCREEN_W, (size_t)((bottom - top) * Screen::SCREEN_W), 1, true);
		else
			visit(from + top * Screen::SCREEN_W + left, (size_t)(right - left), (size_t)(bottom - top), true);
	};
	// The values' layout: seven settings, then per object its index and activity and, when
	// active, sixteen fields, the background block and, with a shape, eight more.
	size_t i = 7;
	// The live queue is walked alongside the recorded values, so v must describe this very queue.
	// updateAllObjectShapes makes sure of it by comparing the values before the bytes; with a
	// different queue the index would run out of step.
	for (const AnimObject *cur = _drawQueue; cur; cur = cur->nextAnimObject) {
		i += 2;
		if (!cur->active)
			continue;
		i += 16;
		const int64 x = v[i], y = v[i + 1], w = v[i + 2], h = v[i + 3];
		i += 4;
		const bool block = w > 0 && h > 0;
		if (block)
			visit(cur->background, (size_t)(w * h), 1, false);
		if (!cur->shape) {
			if (block)
				rect(page, y, y + h, x, x + w);
			continue;
		}
		const int64 left = v[i + 3], top = v[i + 4], right = v[i + 5], bottom = v[i + 6], size = v[i + 7];
		i += 8;
		visit(cur->shape, (size_t)size, 1, false);
		// The block put back and the shape drawn over it, most often much the same rectangle.
		if (block)
			rect(page, MIN(y, top), MAX(y + h, bottom), MIN(x, left), MAX(x + w, right));
		else
			rect(page, top, bottom, left, right);
		// The shape pages matter only where the shape itself is drawn, so the background block is
		// left out here.
		rect(_screen->_shapePages[0], top, bottom, left, right);
		rect(_screen->_shapePages[1], top, bottom, left, right);
	}
}

// The pages a pass reads: page 2 and the shape pages (each counter only grows, so their sum
// stays the same only while none is written).
uint64 KyraEngine::objectPassPageWrites() const {
	return _screen->pageWrites(_screen->pageForReading(2)) + _screen->pageWrites(_screen->_shapePages[0]) +
	       _screen->pageWrites(_screen->_shapePages[1]);
}

// Packs the visited rows end to end. The buffer at least doubles when it is too small and is not
// reduced again, so pass.used, not the vector's size, tells how much is valid: needing 1200 bytes
// with 1000 present makes it 2000.
void KyraEngine::captureObjectPassBytes(ObjectPass &pass) {
	std::vector<uint8> &b = pass.bytes;
	size_t used = 0;
	visitObjectPassBytes(pass.values, [&](const uint8 *p, size_t n, size_t rows, bool) {
		if (used + n * rows > b.size())
			b.resize(MAX(2 * b.size(), used + n * rows));
		for (size_t r = 0; r < rows; ++r, p += Screen::SCREEN_W, used += n)
			memcpy(b.data() + used, p, n);
	});
	pass.used = used;
	pass.pageWrites = objectPassPageWrites();
}

// Compares the bytes now in memory with the packed copy. When the write counters have not moved,
// the page rectangles are taken as equal unread, while colour table, backgrounds and shapes are
// still compared.
bool KyraEngine::objectPassBytesMatch(ObjectPass &pass) {
	const uint64 pageWrites = objectPassPageWrites();
	const bool pagesAsSeen = pageWrites == pass.pageWrites;
	size_t at = 0;
	bool same = true;
	visitObjectPassBytes(pass.values, [&](const uint8 *p, size_t n, size_t rows, bool onAPage) {
		same = same && at + n * rows <= pass.used;
		if (same && !(onAPage && pagesAsSeen))
			for (size_t r = 0; r < rows && same; ++r, p += Screen::SCREEN_W)
				same = memcmp(pass.bytes.data() + at + r * n, p, n) == 0;
		// The position advances for skipped and differing runs too, so that later runs line up and
		// the total can be checked at the end.
		at += n * rows;
	});
	same = same && at == pass.used;
	// The contents were found equal under the newer counter, so storing it lets the next call skip
	// the pages again.
	if (same)
		pass.pageWrites = pageWrites;
	return same;
}

// Runs one pass: restore the old backgrounds, save the flagged ones, draw the queue, then copy to
// the screen. The order matters, since each step relies on the state of page 2 left by the one
// before. A pass that would change nothing is left out.
void KyraEngine::updateAllObjectShapes() {
	debug(9, "updateAllObjectShapes()");
	if (!_screen || !_animStates)
		return;
	const bool held = captureObjectPassValues(_objectPassValues);
	// The tests run from cheap to costly, and the byte comparison may only follow equal values,
	// because it reads the queue by their layout.
	const bool asLeft = held && _objectPassKnown && _objectPassValues == _objectPass.values && objectPassBytesMatch(_objectPass);
	// The pass is a function of what it holds: one that found it as a pass that changed
	// nothing left it would change nothing again.
	if (asLeft && _objectPassSteady) {
		// The copying step still runs, so that a pending _updateScreen request is served.
		copyChangedObjectsForward(0);
		return;
	}
	restoreAllObjectBackground();
	preserveAnyChangedBackgrounds();
	prepDrawAllObjects();
	copyChangedObjectsForward(0);
	// The values are captured again because the pass itself changes them: it moves x2 and y2,
	// clears request flags and may set flag 0x800.
	_objectPassKnown = held && captureObjectPassValues(_objectPass.values);
	if (!_objectPassKnown) {
		_objectPassSteady = false;
		return;
	}
	// Standing still: a pass from the state the last one left changed nothing. Otherwise the
	// state this one left is kept for the next to compare, even when the pass changed the
	// values it started from (a walking step's pass clears the flags that asked for it).
	_objectPassSteady = asLeft && _objectPass.values == _objectPassValues && objectPassBytesMatch(_objectPass);
	if (!_objectPassSteady)
		captureObjectPassBytes(_objectPass);
}

// Frames start at 7, so frame 7 reads row 0 of the shape table. For a frame outside the table both
// offsets are 0 and the result is false; callers then drop the shape.
bool KyraEngine::frameOffsets(int frame, int &xOffset, int &yOffset) const {
	const int row = frame - 7;
	xOffset = yOffset = 0;
	if (row < 0 || row >= _defaultShapeTableSize)
		return false;
	xOffset = _defaultShapeTable[row].xOffset;
	yOffset = _defaultShapeTable[row].yOffset;
	return true;
}

// Carries a character's position, direction and frame over to its object and requeues it. Nothing
// is drawn here; the two flags make the next updateAllObjectShapes save, draw and copy it.
void KyraEngine::animRefreshNPC(int character) {
	debug(9, "animRefreshNPC(%d)", character);
	if (character < 0 || character >= 5) {
		warning("animRefreshNPC: no character object %d", character);
		return;
	}
	AnimObject *animObj = &_animStates[character];
	Character *ch = &_characterList[character];
	animObj->refreshFlag = 1;
	animObj->bkgdChangeFlag = 1;
	// Facings 1 to 3 mirror the shape and 5 to 7 do not. Any other facing keeps the last side, so
	// a character turning to one of them does not flip.
	const int facing = ch->facing;
	if (facing >= 1 && facing <= 3)
		animObj->flags |= 1;
	else if (facing >= 5 && facing <= 7)
		animObj->flags &= ~1;
	animObj->drawY = ch->y1;
	// The mask 10 covers status bits 8 and 2. Either selects frame 88, but bit 2 takes precedence
	// with _statusDrawFrame. The frame is written back to the character, not just to the object.
	if (character == 0 && (_brandonStatusBit & 10)) {
		ch->currentAnimFrame = 88;
		if (_brandonStatusBit & 2)
			ch->currentAnimFrame = _statusDrawFrame;
	}
	animObj->animFrameNumber = (int16)ch->currentAnimFrame;
	animObj->shape = shapeByNumber(ch->currentAnimFrame);
	int xOffset, yOffset;
	if (!frameOffsets(ch->currentAnimFrame, xOffset, yOffset)) {
		warning("animRefreshNPC: character %d shows frame %d, which has no shape", character, ch->currentAnimFrame);
		animObj->shape = nullptr;
	}
	// Offsets are scaled along with the shape so that the feet stay in place: an offset of -16 at
	// scale 128 becomes -8.
	if (_scaleMode) {
		_drawScaleX = _drawScaleY = (int16)scaleAt(ch->y1);
		animObj->x1 = (int16)(ch->x1 + ((xOffset * _drawScaleX) >> 8));
		animObj->y1 = (int16)(ch->y1 + ((yOffset * _drawScaleY) >> 8));
	} else {
		animObj->x1 = (int16)(ch->x1 + xOffset);
		animObj->y1 = (int16)(ch->y1 + yOffset);
	}
	animObj->width2 = 4;
	animObj->height2 = 3;
	// drawY may have changed, so the object is taken out and inserted again to keep the queue
	// sorted.
	_drawQueue = objectRemoveQueue(_drawQueue, animObj);
	if (_drawQueue)
		_drawQueue = objectQueue(_drawQueue, animObj);
	else
		_drawQueue = objectAddHead(nullptr, animObj);
}

// Brings a character into the room. The objects are lifted off page 2 first, while this one is not
// yet activated, so that its background is saved without any of them in it.
void KyraEngine::animAddNPC(int character) {
	debug(9, "animAddNPC(%d)", character);
	if (character < 0 || character >= 5) {
		warning("animAddNPC: no character object %d", character);
		return;
	}
	restoreAllObjectBackground();
	AnimObject *animObj = &_animStates[character];
	const Character *ch = &_characterList[character];
	animObj->active = 1;
	animObj->refreshFlag = 1;
	animObj->bkgdChangeFlag = 1;
	animObj->drawY = ch->y1;
	animObj->shape = shapeByNumber(ch->currentAnimFrame);
	int xOffset, yOffset;
	if (!frameOffsets(ch->currentAnimFrame, xOffset, yOffset))
		animObj->shape = nullptr;
	// Setting both positions alike makes the first restore put the block back exactly where it is
	// saved below.
	animObj->x1 = animObj->x2 = (int16)(ch->x1 + xOffset);
	animObj->y1 = animObj->y2 = (int16)(ch->y1 + yOffset);
	if (ch->facing >= 1 && ch->facing <= 3)
		animObj->flags |= 1;
	else if (ch->facing >= 5 && ch->facing <= 7)
		animObj->flags &= ~1;
	_drawQueue = objectRemoveQueue(_drawQueue, animObj);
	_drawQueue = objectQueue(_drawQueue, animObj);
	preserveAnyChangedBackgrounds();
	// Saving has cleared bkgdChangeFlag, so it is set again for the next full pass.
	animObj->refreshFlag = 1;
	animObj->bkgdChangeFlag = 1;
}

// Checks slot and room for queueGameItem, which indexes both tables unchecked. As in animAddNPC,
// the objects are lifted off page 2 before the background is saved.
void KyraEngine::animAddGameItem(int slot, uint16 sceneId) {
	debug(9, "animRemoveGameItem(%d, %d)", slot, sceneId);
	if (slot < 0 || slot >= 12 || sceneId >= (uint16)_roomTableSize) {
		warning("animAddGameItem: no item slot %d in room %d", slot, sceneId);
		return;
	}
	restoreAllObjectBackground();
	AnimObject *animObj = queueGameItem(slot, sceneId);
	preserveAnyChangedBackgrounds();
	animObj->refreshFlag = 1;
	animObj->bkgdChangeFlag = 1;
}

// Fills in the object and queues it but does not touch page 2; the caller has to restore before
// and save after.
AnimObject *KyraEngine::queueGameItem(int slot, uint16 sceneId) {
	const Room &room = _roomTable[sceneId];
	AnimObject *animObj = &_animStates[kFirstItemObject + slot];
	animObj->active = 1;
	animObj->refreshFlag = 1;
	animObj->bkgdChangeFlag = 1;
	animObj->drawY = room.itemsYPos[slot];
	const int item = room.itemsTable[slot];
	// Item 0xFF stands for an empty slot and gets no shape. Item 5 uses shape 221.
	animObj->shape = item < 0xFF ? shapeByNumber(216 + item) : nullptr;
	animObj->animFrameNumber = -1;
	const int scale = scaleAt(animObj->drawY);
	// The room stores the point the item stands on, the middle of its bottom edge. A 16 by 16
	// shape at full scale with its point at 100, 120 gets x1 = 92 and y1 = 104. Without a shape
	// both sizes are 0.
	animObj->x1 = (int16)(room.itemsXPos[slot] - (int16)(fetchAnimWidth(animObj->shape, (int16)scale) >> 1));
	animObj->y1 = (int16)(room.itemsYPos[slot] - fetchAnimHeight(animObj->shape, (int16)scale));
	animObj->x2 = animObj->x1;
	animObj->y2 = animObj->y1;
	animObj->width2 = 0;
	animObj->height2 = 0;
	_drawQueue = objectRemoveQueue(_drawQueue, animObj);
	_drawQueue = objectQueue(_drawQueue, animObj);
	return animObj;
}

// The object stays active and queued for one more pass without a shape, so that the rectangle it
// covered is copied to the screen. Deactivated any earlier, it would be passed over and its
// picture would remain visible.
void KyraEngine::animRemoveGameItem(int slot) {
	debug(9, "animRemoveGameItem(%d)", slot);
	if (slot < 0 || slot >= 12) {
		warning("animRemoveGameItem: no item slot %d", slot);
		return;
	}
	restoreAllObjectBackground();
	AnimObject *animObj = &_animStates[kFirstItemObject + slot];
	animObj->shape = nullptr;
	animObj->animFrameNumber = -1;
	animObj->refreshFlag = 1;
	animObj->bkgdChangeFlag = 1;
	updateAllObjectShapes();
	animObj->active = 0;
	_drawQueue = objectRemoveQueue(_drawQueue, animObj);
}

// Scales the width from the shape header, with 256 as full size; no shape gives 0.
int16 KyraEngine::fetchAnimWidth(const uint8 *shape, int16 mult) {
	if (!shape)
		return 0;
	const uint8 *header = _screen->shapeHeader(shape);
	return (int16)(((int)(header[3] | (header[4] << 8)) * mult) >> 8);
}

int16 KyraEngine::fetchAnimHeight(const uint8 *shape, int16 mult) {
	if (!shape)
		return 0;
	const uint8 *header = _screen->shapeHeader(shape);
	return (int16)(((int8)header[2] * mult) >> 8);
}

// Moves a square block fully onto the 320 by 200 page. A block of 24 at x 300 would end at 324, so
// it starts at 296.
static void clampBackupBlock(int &x, int &y, int size) {
	if (x < 0)
		x = 0;
	else if (x + size > 319)
		x = 320 - size;
	if (y < 0)
		y = 0;
	else if (y + size > 199)
		y = 200 - size;
}

// Holds one 24 by 24 block in _shapes[0], and a second backup replaces the first. restoreRect0
// needs the same coordinates and the same _currentPage; the shared clamping then finds the same
// block.
void KyraEngine::backUpRect0(int xpos, int ypos) {
	clampBackupBlock(xpos, ypos, 24);
	_screen->copyRegionToBuffer(_screen->_currentPage, xpos, ypos, 24, 24, _shapes[0]);
}

void KyraEngine::restoreRect0(int xpos, int ypos) {
	clampBackupBlock(xpos, ypos, 24);
	_screen->copyBlockToPage(_screen->_currentPage, xpos, ypos, 24, 24, _shapes[0]);
}

// The same pairing for 32 by 32 blocks, held separately in _shapes[1], so both kinds can be
// pending at once.
void KyraEngine::backUpRect1(int xpos, int ypos) {
	clampBackupBlock(xpos, ypos, 32);
	_screen->copyRegionToBuffer(_screen->_currentPage, xpos, ypos, 32, 32, _shapes[1]);
}

void KyraEngine::restoreRect1(int xpos, int ypos) {
	clampBackupBlock(xpos, ypos, 32);
	_screen->copyBlockToPage(_screen->_currentPage, xpos, ypos, 32, 32, _shapes[1]);
}

// Rotates the 38 columns of the room picture, each 8 pixels wide, by step places to the right with
// wraparound, in place and with just two column buffers.
void KyraEngine::copyBackgroundBlock(int ref, int page, int flag) {
	debug(9, "copyBackgroundBlock(%d, %d, %d)", ref, page, flag);
	if (ref < 1 || !_copyBackgroundBlock[0] || !_copyBackgroundBlock[1])
		return;
	const int height = flag ? 136 : 128;
	// The walk must reach all 38 columns before it returns to its start. An even step would miss
	// every other column and 19 would swing between two, so a ref of 18 becomes 19 and then 17.
	int step = ref;
	if (!(step & 1))
		++step;
	if (step == 19)
		step = 17;
	step %= 38;
	const int curPage = _screen->_currentPage;
	// The mouse is hidden so that the cursor is not copied along with a column.
	_screen->hideMouse();
	_screen->_currentPage = page;
	uint8 *bufA = _copyBackgroundBlock[0];
	uint8 *bufB = _copyBackgroundBlock[1];
	// Column 0 is lifted out first; its content goes into the column at step, whose own content
	// moves on in turn.
	_screen->copyRegionToBuffer(page, 8, 8, 8, height, bufB);
	int d = step;
	// Each round moves two columns, with the buffers swapping roles, so 19 rounds cover 38. With
	// step 1 the last round fills column 37 and then column 0, which closes the ring.
	for (int i = 0; i < 19; ++i) {
		int x = (d + 1) * 8;
		_screen->copyRegionToBuffer(page, x, 8, 8, height, bufA);
		_screen->copyBlockToPage(page, x, 8, 8, height, bufB);
		int e = d + step;
		if (e > 37)
			e -= 38;
		x = (e + 1) * 8;
		_screen->copyRegionToBuffer(page, x, 8, 8, height, bufB);
		_screen->copyBlockToPage(page, x, 8, 8, height, bufA);
		d += step * 2;
		// Two steps can pass the end more than once: from 37 with step 37 the sum is 111, which
		// comes down to 73 and then 35.
		while (d > 37)
			d -= 38;
	}
	_screen->showMouse();
	_screen->_currentPage = curPage;
}

void KyraEngine::copyBackgroundBlock2(int ref) {
	copyBackgroundBlock(ref, 4, 1);
}

} // End of namespace Kyra
