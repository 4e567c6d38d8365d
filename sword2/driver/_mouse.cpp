// Broken Sword 2: the pointer and luggage shapes, the pointer's animation, and the two
// composed into the one cursor the platform shows.
#include "sword2/mouse.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "sword2/defs.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "sword2/sword2.h"

#include <cstdlib>
#include <cstring>

namespace Sword2 {

namespace {

// The header is one byte each for kind, frame count, hot spot x and y, width and height; the hot
// spot bytes are signed.
const int kShapeHeaderSize = 6;
const byte kFirstColour = 184; // bytes below it are runs of clear pixels

} // End of anonymous namespace

// Replaces a shape with its own copy of the data, so the caller may close the resource afterwards.
// A null data pointer in the result marks the shape as absent, which is what the other methods
// test.
int32 Mouse::setShape(CursorAnim &anim, const byte *data, int32 size) {
	free(anim.data);
	anim.data = nullptr;
	anim.dataSize = 0;
	if (!data || size < kShapeHeaderSize)
		return 0;
	anim.kind = data[0];
	anim.frameCount = data[1];
	anim.hotX = (int8)data[2];
	anim.hotY = (int8)data[3];
	anim.width = data[4];
	anim.height = data[5];
	// A shape of only a header still gets one byte, because malloc(0) may return null and would
	// look like a lack of memory.
	anim.data = (byte *)malloc(size - kShapeHeaderSize ? size - kShapeHeaderSize : 1);
	if (!anim.data)
		return kErrOutOfMemory;
	memcpy(anim.data, data + kShapeHeaderSize, size - kShapeHeaderSize);
	anim.dataSize = (uint32)(size - kShapeHeaderSize);
	return 0;
}

int32 Mouse::setPointerAnim(const byte *data, int32 size, int32 flash) {
	// The cached cursors combine pointer and luggage, so a change of either makes all of them
	// stale.
	_cursors.clear();
	free(_pointerAnim.data);
	_pointerAnim.data = nullptr;
	if (!data) {
		if (_luggageAnim.data)
			drawMouse();
		else
			_vm->_system->showMouse(false);
		return 0;
	}
	// With flash 1 the pointer plays from its first frame; otherwise it starts at frame 6, where
	// the loop begins.
	_pointerFrame = flash == 1 ? 0 : 6;
	const int32 rv = setShape(_pointerAnim, data, size);
	if (rv || !_pointerAnim.data)
		return rv;
	// A pointer of fewer than seven frames has no loop from frame 6.
	if (_pointerFrame >= _pointerAnim.frameCount)
		_pointerFrame = 0;
	advancePointerFrame();
	// Advancing draws only if the frame changed. A pointer with a single frame stays at 0 and
	// would not appear without this call.
	drawMouse();
	_vm->_system->showMouse(true);
	return 0;
}

int32 Mouse::setLuggageAnim(const byte *data, int32 size) {
	_cursors.clear();
	free(_luggageAnim.data);
	_luggageAnim.data = nullptr;
	if (!data) {
		if (_pointerAnim.data)
			drawMouse();
		else
			_vm->_system->showMouse(false);
		return 0;
	}
	const int32 rv = setShape(_luggageAnim, data, size);
	if (rv || !_luggageAnim.data)
		return rv;
	// Without a pointer this does nothing, and the luggage is shown alone by the next call.
	advancePointerFrame();
	drawMouse();
	_vm->_system->showMouse(true);
	return 0;
}

// Frames 0 to 5 play once and the rest repeat: with 10 frames, 9 is followed by 6. Pointers of up
// to six frames repeat from 0, and an unchanged frame is not redrawn.
int32 Mouse::advancePointerFrame() {
	if (!_pointerAnim.data)
		return 1;
	const uint8 last = _pointerFrame;
	_pointerFrame++;
	if (_pointerFrame >= _pointerAnim.frameCount)
		_pointerFrame = _pointerAnim.frameCount > 6 ? 6 : 0;
	if (_pointerFrame != last)
		drawMouse();
	return 0;
}

// Draws one frame into dst, leaving clear pixels untouched so that a shape can lie over another.
// The data starts with a table of 4-byte offsets, one per frame, and a frame whose entry or offset
// lies outside the data is not drawn.
void Mouse::decodeCursorFrame(byte *dst, const CursorAnim &anim, int frame, int dstPitch, int xOff, int yOff) {
	if (!anim.frameCount || frame >= anim.frameCount || 4u * (frame + 1) > anim.dataSize)
		return;
	const uint32 offset = READ_LE_UINT32(anim.data + 4 * frame);
	// Offsets count the six header bytes that are not kept.
	if (offset < kShapeHeaderSize || offset - kShapeHeaderSize >= anim.dataSize)
		return;
	const byte *src = anim.data + offset - kShapeHeaderSize;
	const byte *end = anim.data + anim.dataSize;
	const int w = anim.width, h = anim.height;
	int x = 0, y = 0, count = 0;
	while (count < w * h && src < end) {
		const byte b = *src++;
		if (b >= kFirstColour) {
			// Clipped to the 80 x 80 cursor.
			const int cx = x + xOff, cy = y + yOff;
			if (cx >= 0 && cx < dstPitch && cy >= 0 && cy < kCursorMax)
				dst[cy * dstPitch + cx] = b;
			if (++x >= w) {
				x = 0;
				y++;
			}
			count++;
		} else {
			x += b;
			// A clear run can cross several rows: at width 10, a run of 25 from x 7 reaches 32,
			// which becomes x 2 three rows down.
			while (w && x >= w) {
				x -= w;
				y++;
			}
			count += b;
		}
	}
}

void Mouse::drawMouse() {
	if (!_pointerAnim.data && !_luggageAnim.data)
		return;
	int hotX, hotY, width, height, deltaX = 0, deltaY = 0;
	if (_pointerAnim.data) {
		// The pointer's hot spot decides where the cursor points; the luggage's counts only when
		// it is alone.
		hotX = _pointerAnim.hotX;
		hotY = _pointerAnim.hotY;
	} else {
		hotX = _luggageAnim.hotX;
		hotY = _luggageAnim.hotY;
	}
	width = MAX(_pointerAnim.data ? _pointerAnim.width : 0, _luggageAnim.data ? _luggageAnim.width : 0);
	height = MAX(_pointerAnim.data ? _pointerAnim.height : 0, _luggageAnim.data ? _luggageAnim.height : 0);
	// The luggage is shifted so that the hot spots meet: with the pointer's x at 20 and the
	// luggage's at 5, it moves 15 to the right.
	if (_pointerAnim.data && _luggageAnim.data) {
		// A luggage hot spot past the pointer's would put it left of or above the cursor.
		deltaX = MAX(0, _pointerAnim.hotX - _luggageAnim.hotX);
		deltaY = MAX(0, _pointerAnim.hotY - _luggageAnim.hotY);
	}
	// Shapes wider or taller than the cursor are cut at its edge.
	width = MIN<int>(width, kCursorMax);
	height = MIN<int>(height, kCursorMax);
	// The shift gives way to the size limit: in an 80 pixel cursor, a width of 60 cuts a shift of
	// 30 to 20.
	if (width + deltaX > kCursorMax)
		deltaX = kCursorMax - width;
	if (height + deltaY > kCursorMax)
		deltaY = kCursorMax - height;
	const int cursorWide = width + deltaX, cursorDeep = height + deltaY;
	if (cursorWide * cursorDeep > kCursorMax * kCursorMax) {
		warning("Mouse cursor too large");
		return;
	}
	// Composed cursors are kept per pointer frame, so each is decoded once until a shape changes.
	// Luggage alone uses entry 0.
	const size_t frame = _pointerAnim.data ? _pointerFrame : 0;
	if (_cursors.size() <= frame)
		_cursors.resize(frame + 1);
	std::vector<byte> &cursor = _cursors[frame];
	if (cursor.empty()) {
		byte buffer[kCursorMax * kCursorMax];
		memset(buffer, 0, sizeof(buffer));
		// The luggage goes in first, always its frame 0, and the pointer is drawn on top.
		if (_luggageAnim.data)
			decodeCursorFrame(buffer, _luggageAnim, 0, cursorWide, deltaX, deltaY);
		if (_pointerAnim.data)
			decodeCursorFrame(buffer, _pointerAnim, _pointerFrame, cursorWide, 0, 0);
		// One byte at least, so that an empty cursor is known too.
		cursor.assign(buffer, buffer + MAX(1, cursorWide * cursorDeep));
	}
	_vm->_system->setMouseCursor(cursor.data(), cursorWide, cursorDeep, hotX, hotY, 0, 1);
}

void Mouse::setPointer(uint32 res) {
	_pointerRes = res;
	if (!res) {
		setPointerAnim(nullptr, 0, 0);
		return;
	}
	if (!_vm->_resman->resourceExists(res))
		error("Pointer %u does not exist", res);
	byte *data = _vm->_resman->openResource(res);
	const uint32 size = _vm->resourceSize(data);
	// The normal pointer goes straight to its loop, while the others play their opening frames
	// first. The data was copied, so the resource can be closed next.
	setPointerAnim(data + kResourceHeaderSize, (int32)(size - kResourceHeaderSize), res == kNormalPointer ? 0 : 1);
	_vm->_resman->closeResource(res);
}

void Mouse::setLuggage(uint32 res) {
	_luggageRes = res;
	if (!res) {
		setLuggageAnim(nullptr, 0);
		return;
	}
	if (!_vm->_resman->resourceExists(res))
		error("Luggage %u does not exist", res);
	byte *data = _vm->_resman->openResource(res);
	const uint32 size = _vm->resourceSize(data);
	setLuggageAnim(data + kResourceHeaderSize, (int32)(size - kResourceHeaderSize));
	_vm->_resman->closeResource(res);
}

} // End of namespace Sword2
