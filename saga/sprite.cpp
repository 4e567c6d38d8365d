// Sprite lists: loading, run-length decoding, scaling, clipped and masked drawing.
#include "saga/sprite.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/util.h"
#include "saga/gfx.h"
#include "saga/rscfile.h"
#include "saga/saga.h"
#include "saga/scene.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Saga {

uint32 SpriteList::s_changes = 0;

void SpriteList::freeMem() {
	changed();
	if (ownsImages && images)
		for (int i = 0; i < spriteCount; i++)
			free(images[i].buffer);
	if (ownsImages)
		free(images);
	images = nullptr;
	spriteCount = 0;
	ownsImages = true;
}

void SpriteList::shareWith(const SpriteList &other) {
	freeMem();
	images = other.images;
	spriteCount = other.spriteCount;
	ownsImages = false;
}

Sprite::Sprite(SagaEngine *vm) : _vm(vm), _spriteContext(nullptr), _decodeBuf(nullptr) {
	debug(8, "Initializing sprite subsystem...");
	_spriteContext = _vm ? _vm->_resource->findContext(kFileResource) : nullptr;
	if (_vm && !_spriteContext)
		error("Sprite::Sprite resource context not found");
	_decodeBuf = (byte *)malloc(kSpriteDecodeBufferLength);
	if (!_decodeBuf)
		error("%s Memory allocation error.", "Sprite::Sprite");
	if (!_vm)
		return;
	if (_vm->isITE()) {
		loadList(_vm->getResourceDescription()->mainSpritesResourceId, _mainSprites);
		_arrowSprites.shareWith(_mainSprites);
		_saveReminderSprites.shareWith(_mainSprites);
		_inventorySprites.shareWith(_mainSprites);
	} else {
		loadList(13, _arrowSprites);
		loadList(14, _saveReminderSprites);
	}
}

Sprite::~Sprite() {
	debug(8, "Shutting down sprite subsystem...");
	// The shared copies go first: they point at the main list's images.
	_arrowSprites.freeMem();
	_saveReminderSprites.freeMem();
	_inventorySprites.freeMem();
	_mainSprites.freeMem();
	free(_decodeBuf);
}

void Sprite::loadList(int resourceId, SpriteList &spriteList) {
	byte *data;
	size_t size;
	_vm->_resource->loadResource(_spriteContext, resourceId, data, size);
	const bool big = _vm->isIHNM() || _vm->getPlatform() == Common::kPlatformMacintosh;
	// The resource is freed before any refusal.
	const std::vector<byte> bytes(data, data + size);
	free(data);
	if (!bytes.empty())
		loadList(bytes.data(), bytes.size(), _spriteContext->isBigEndian, big, spriteList);
}

void Sprite::loadList(const byte *data, size_t size, bool bigEndian, bool big, SpriteList &spriteList) {
	if (size == 0)
		return;
	SpriteList::changed();
	MemoryReadStreamEndian readS(data, (uint32)size, bigEndian);
	const int count = readS.readUint16();
	debug(9, "Sprites: %d", count);
	const int oldCount = spriteList.ownsImages ? spriteList.spriteCount : 0;
	if (!spriteList.ownsImages)
		spriteList.freeMem();
	if (oldCount + count > kSpriteListMax)
		error("Sprite::loadList list of %d sprites past %d", oldCount + count, (int)kSpriteListMax);
	if ((uint32)count * (big ? 4 : 2) > readS.remaining())
		error("Sprite::loadList offset exceed");
	SpriteImage *images = (SpriteImage *)realloc(spriteList.images, sizeof(SpriteImage) * (oldCount + count + 1));
	if (!images)
		error("%s Memory allocation error.", "Sprite::loadList");
	spriteList.images = images;
	for (int i = 0; i < count; i++) {
		const uint32 offset = big ? readS.readUint32() : readS.readUint16();
		if (offset >= size)
			error("Sprite::loadList offset exceed");
		Common::ByteReader image(data + offset, (uint32)(size - offset));
		SpriteImage &sprite = spriteList.images[oldCount + i];
		if (big) {
			sprite.xAlign = bigEndian ? image.s16be() : image.s16le();
			sprite.yAlign = bigEndian ? image.s16be() : image.s16le();
			sprite.width = bigEndian ? image.u16be() : image.u16le();
			sprite.height = bigEndian ? image.u16be() : image.u16le();
		} else {
			sprite.xAlign = image.s8();
			sprite.yAlign = image.s8();
			sprite.width = image.u8();
			sprite.height = image.u8();
		}
		if (image.failed())
			error("Sprite::loadList offset exceed");
		const size_t outLength = (size_t)sprite.width * sprite.height;
		decodeRLEBuffer(image.current(), image.remaining(), outLength);
		sprite.buffer = (byte *)malloc(outLength ? outLength : 1);
		memcpy(sprite.buffer, _decodeBuf, outLength);
		// Counted at once, so that a later refusal frees what was made.
		spriteList.spriteCount = oldCount + i + 1;
	}
}

void Sprite::decodeRLEBuffer(const byte *inbuf, size_t inLength, size_t outLength) {
	if (outLength > kSpriteDecodeBufferLength)
		error("Sprite::decodeRLEBuffer outLength > _decodeBufLen");
	memset(_decodeBuf, 0, outLength);
	if (inLength == 0 || !inbuf)
		return;
	size_t in = 0, out = 0;
	while (in < inLength && out + 1 < outLength) {
		const byte bgRun = inbuf[in++];
		if (in >= inLength)
			break;
		const byte fgRun = inbuf[in++];
		for (int c = 0; c < bgRun && out < outLength; c++)
			_decodeBuf[out++] = 0;
		for (int c = 0; c < fgRun && out < outLength && in < inLength; c++)
			_decodeBuf[out++] = inbuf[in++];
	}
}

namespace {

const SpriteImage *imageOf(const SpriteList &spriteList, int spriteNumber) {
	if (spriteNumber < 0 || spriteNumber >= spriteList.spriteCount) {
		warning("Sprite: sprite %d of a list of %d", spriteNumber, spriteList.spriteCount);
		return nullptr;
	}
	return &spriteList.images[spriteNumber];
}

void scaledBox(const SpriteImage &image, int scale, int &width, int &height, int &xAlign, int &yAlign) {
	if (scale < 256) {
		xAlign = (image.xAlign * scale) >> 8;
		yAlign = (image.yAlign * scale) >> 8;
		height = (image.height * scale + 0x7F) >> 8;
		width = (image.width * scale + 0x7F) >> 8;
	} else {
		xAlign = image.xAlign;
		yAlign = image.yAlign;
		height = image.height;
		width = image.width;
	}
}

// The elements (rows, or the columns of a row) that scaleSpriteData keeps at a scale below
// 256, in order, up to places of them: one is left out where adding to its counter wraps it
// (a column so is written over by the next).
void keptIndexes(int count, int scale, int places, std::vector<int> &kept) {
	kept.clear();
	const byte skip = (byte)(256 - scale);
	byte counter = 0x80;
	for (int i = 0; i < count && (int)kept.size() < places; i++) {
		counter = (byte)(counter + skip);
		if (counter >= skip)
			kept.push_back(i);
	}
}

} // End of anonymous namespace

bool Sprite::getScaledSpriteBuffer(SpriteList &spriteList, int spriteNumber, int scale, int &width, int &height,
                                   int &xAlign, int &yAlign, const byte *&buffer) {
	const SpriteImage *image = imageOf(spriteList, spriteNumber);
	if (!image)
		return false;
	scaledBox(*image, scale, width, height, xAlign, yAlign);
	if (scale < 256) {
		scaleSpriteData(image->buffer, image->width, image->height, scale);
		buffer = _decodeBuf;
	} else {
		buffer = image->buffer;
	}
	return true;
}

void Sprite::scaleSpriteData(const byte *src, int width, int height, int scale) {
	const byte skip = (byte)(256 - scale);
	byte *dst = _decodeBuf;
	byte vertCounter = 0x80;
	for (int y = 0; y < height; y++) {
		vertCounter = (byte)(vertCounter + skip);
		if (vertCounter < skip) {
			src += width;
			continue;
		}
		byte horizCounter = 0x80;
		for (int x = 0; x < width; x++) {
			*dst++ = *src++;
			horizCounter = (byte)(horizCounter + skip);
			if (horizCounter < skip)
				dst--;
		}
	}
}

void Sprite::drawClip(Surface *ds, const Common::Rect &clipRect, const Common::Point &spritePointer, int width,
                      int height, const byte *spriteBuffer) {
	// Screen rows and columns inside the clip and the surface.
	const int left = MAX<int>(MAX<int>(spritePointer.x, clipRect.left), 0);
	const int right = MIN<int>(MIN<int>(spritePointer.x + width, clipRect.right), ds->w);
	const int top = MAX<int>(MAX<int>(spritePointer.y, clipRect.top), 0);
	const int bottom = MIN<int>(MIN<int>(spritePointer.y + height, clipRect.bottom), ds->h);
	if (left >= right || top >= bottom)
		return;
	ds->markChanged(left, top, right, bottom);
	// IHNM stores its images bottom row first.
	const bool reversed = _vm && _vm->isIHNM();
	for (int y = top; y < bottom; y++) {
		const int row = reversed ? height - 1 - (y - spritePointer.y) : y - spritePointer.y;
		const byte *src = spriteBuffer + row * width + (left - spritePointer.x);
		byte *dst = ds->getBasePtr(left, y);
		for (int x = left; x < right; x++, src++, dst++)
			if (*src)
				*dst = *src;
	}
}

void Sprite::draw(Surface *ds, const Common::Rect &clipRect, SpriteList &spriteList, int32 spriteNumber,
                  const Common::Point &screenCoord, int scale) {
	int width, height, xAlign, yAlign;
	const byte *buffer;
	if (!getScaledSpriteBuffer(spriteList, spriteNumber, scale, width, height, xAlign, yAlign, buffer))
		return;
	drawClip(ds, clipRect, Common::Point((int16)(screenCoord.x + xAlign), (int16)(screenCoord.y + yAlign)), width,
	         height, buffer);
}

void Sprite::draw(Surface *ds, const Common::Rect &clipRect, SpriteList &spriteList, int32 spriteNumber,
                  const Common::Rect &screenRect, int scale) {
	int width, height, xAlign, yAlign;
	const byte *buffer;
	if (!getScaledSpriteBuffer(spriteList, spriteNumber, scale, width, height, xAlign, yAlign, buffer))
		return;
	const int spacex = MAX(0, (screenRect.width() - width) / 2);
	const int spacey = MAX(0, (screenRect.height() - height) / 2);
	drawClip(ds, clipRect,
	         Common::Point((int16)(screenRect.left + xAlign + spacex), (int16)(screenRect.top + yAlign + spacey)), width,
	         height, buffer);
}

void Sprite::drawMasked(Surface *ds, const Common::Rect &clipRect, SpriteList &spriteList, int32 spriteNumber,
                        const Common::Point &screenCoord, int scale, int depth) {
	int maskWidth, maskHeight;
	byte *maskBuffer;
	size_t maskBufferLength;
	if (!_vm->_scene->getBGMaskInfoIfLoaded(maskWidth, maskHeight, maskBuffer, maskBufferLength)) {
		draw(ds, clipRect, spriteList, spriteNumber, screenCoord, scale);
		return;
	}
	const SpriteImage *image = imageOf(spriteList, spriteNumber);
	if (!image)
		return;
	int width, height, xAlign, yAlign;
	scaledBox(*image, scale, width, height, xAlign, yAlign);
	const int x0 = screenCoord.x + xAlign, y0 = screenCoord.y + yAlign;
	// Inside the clip, the surface and the mask: the mask answers only for its own pixels.
	const int left = MAX(MAX<int>(x0, clipRect.left), 0);
	const int right = MIN(MIN<int>(x0 + width, clipRect.right), MIN<int>(ds->w, maskWidth));
	const int top = MAX(MAX<int>(y0, clipRect.top), 0);
	const int bottom = MIN(MIN<int>(y0 + height, clipRect.bottom), MIN<int>(ds->h, maskHeight));
	if (left >= right || top >= bottom)
		return;
	ds->markChanged(left, top, right, bottom);
	const bool reversed = _vm->isIHNM();
	// A smaller picture is read from the image through the rows and columns the scaling keeps,
	// only where it shows, not made whole first.
	const bool scaled = scale < 256;
	if (scaled) {
		keptIndexes(image->height, scale, height, _keptRows);
		keptIndexes(image->width, scale, width, _keptColumns);
		// The scaling keeps as many as the box has (its sizes are the same sums).
		if ((int)_keptRows.size() < height || (int)_keptColumns.size() < width)
			return;
	}
	for (int y = top; y < bottom; y++) {
		const int row = reversed ? height - 1 - (y - y0) : y - y0;
		const byte *mask = maskBuffer + (size_t)y * maskWidth + left;
		byte *dst = ds->getBasePtr(left, y);
		if (!scaled) {
			const byte *src = image->buffer + row * width + (left - x0);
			for (int x = left; x < right; x++, src++, mask++, dst++)
				if (*src && (*mask & 0x0F) > depth)
					*dst = *src;
			continue;
		}
		const byte *src = image->buffer + _keptRows[(size_t)row] * image->width;
		const int *column = _keptColumns.data() + (left - x0);
		for (int x = left; x < right; x++, column++, mask++, dst++) {
			const byte p = src[*column];
			if (p && (*mask & 0x0F) > depth)
				*dst = p;
		}
	}
}

bool Sprite::hitTest(SpriteList &spriteList, int spriteNumber, const Common::Point &screenCoord, int scale,
                     const Common::Point &testPoint) {
	const SpriteImage *image = imageOf(spriteList, spriteNumber);
	if (!image)
		return false;
	int width, height, xAlign, yAlign;
	scaledBox(*image, scale, width, height, xAlign, yAlign);
	const int x = screenCoord.x + xAlign, y = screenCoord.y + yAlign;
	if (testPoint.y < y || testPoint.y >= y + height || testPoint.x < x || testPoint.x >= x + width)
		return false;
	const int row = testPoint.y - y, column = testPoint.x - x;
	if (scale >= 256)
		return image->buffer[row * width + column] != 0;
	if (scale <= 0)
		return false; // nothing of it is drawn
	// The one source pixel that scaleSpriteData leaves there, found by running its counters
	// alone: the pointer test runs at every pass, and the picture need not be made for it.
	keptIndexes(image->height, scale, row + 1, _keptRows);
	keptIndexes(image->width, scale, column + 1, _keptColumns);
	if ((int)_keptRows.size() <= row || (int)_keptColumns.size() <= column)
		return false;
	return image->buffer[_keptRows.back() * image->width + _keptColumns.back()] != 0;
}

} // End of namespace Saga
