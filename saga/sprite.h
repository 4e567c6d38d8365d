// Sprite lists: small run-length images with anchors, drawn clipped, scaled, masked by
// the scene's depth mask, or centred in a box.
#ifndef SAGA_SPRITE_H
#define SAGA_SPRITE_H

#include "common/rect.h"
#include "common/types.h"

#include <cstddef>
#include <vector>

namespace Saga {

class SagaEngine;
class Surface;
struct ResourceContext;

enum {
	kSpriteDecodeBufferLength = 64000,
	kSpriteListMax = 65535
};

struct SpriteImage {
	byte *buffer; // width x height, 0 transparent; owned by its list
	int width;
	int height;
	int xAlign;
	int yAlign;
};

struct SpriteList {
	int spriteCount;
	SpriteImage *images;
	// False for a copy that shares another list's images.
	bool ownsImages;

	SpriteList() : spriteCount(0), images(nullptr), ownsImages(true) {}
	~SpriteList() { freeMem(); }
	void freeMem();
	// Shares other's images; the copy never frees them.
	void shareWith(const SpriteList &other);
	// Counts the changes of any list's images, so that a frame can tell they stayed.
	static uint32 changeCount() { return s_changes; }
	static void changed() { s_changes++; }

private:
	static uint32 s_changes;
	SpriteList(const SpriteList &);
	SpriteList &operator=(const SpriteList &);
};

class Sprite {
public:
	explicit Sprite(SagaEngine *vm);
	~Sprite();

	// Appends the images of a resource; an empty resource adds none.
	void loadList(int resourceId, SpriteList &spriteList);
	// The same from resource bytes; big: 32-bit offsets and 16-bit headers.
	void loadList(const byte *data, size_t size, bool bigEndian, bool big, SpriteList &spriteList);

	// A sprite number outside the list is warned about and draws nothing.
	void draw(Surface *ds, const Common::Rect &clipRect, SpriteList &spriteList, int32 spriteNumber,
	          const Common::Point &screenCoord, int scale);
	void draw(Surface *ds, const Common::Rect &clipRect, SpriteList &spriteList, int32 spriteNumber,
	          const Common::Rect &screenRect, int scale);
	void drawMasked(Surface *ds, const Common::Rect &clipRect, SpriteList &spriteList, int32 spriteNumber,
	                const Common::Point &screenCoord, int scale, int depth);
	bool hitTest(SpriteList &spriteList, int spriteNumber, const Common::Point &screenCoord, int scale,
	             const Common::Point &testPoint);
	bool isOpaqueAt(SpriteList &spriteList, int spriteNumber, const Common::Point &screenCoord, int scale,
	                const Common::Point &testPoint) {
		return hitTest(spriteList, spriteNumber, screenCoord, scale, testPoint);
	}
	// False (with a warning) for a number outside the list.
	bool getScaledSpriteBuffer(SpriteList &spriteList, int spriteNumber, int scale, int &width, int &height,
	                           int &xAlign, int &yAlign, const byte *&buffer);

	void decodeRLEBuffer(const byte *inbuf, size_t inLength, size_t outLength);
	void scaleSpriteData(const byte *src, int width, int height, int scale);
	void drawClip(Surface *ds, const Common::Rect &clipRect, const Common::Point &spritePointer, int width,
	              int height, const byte *spriteBuffer);
	const byte *decodeBuffer() const { return _decodeBuf; }

	SpriteList _mainSprites;
	SpriteList _saveReminderSprites;
	SpriteList _arrowSprites;
	SpriteList _inventorySprites;

private:
	Sprite(const Sprite &);
	Sprite &operator=(const Sprite &);

	SagaEngine *_vm;
	ResourceContext *_spriteContext;
	byte *_decodeBuf;
	// The rows and columns a scaled picture keeps, made for each draw or pointer test.
	std::vector<int> _keptRows, _keptColumns;
};

} // End of namespace Saga

#endif
