// Wiz images and polygons of the HE games.
#ifndef SCUMM_WIZ_HE_H
#define SCUMM_WIZ_HE_H

#include "common/rect.h"
#include "common/types.h"

namespace Scumm {

class ScummEngine_v70he;

class Wiz {
public:
	explicit Wiz(ScummEngine_v70he *vm);
	virtual ~Wiz();

	// Decodes a compressed Wiz image into a buffer of dstw x dsth at (srcx, srcy), clipped to
	// rect and the buffer.
	static void copyWizImage(byte *dst, const byte *src, int dstw, int dsth, int srcx, int srcy, int srcw, int srch,
	                         const Common::Rect *rect, int flags, const byte *palPtr, const byte *xmapPtr);

	// Decodes a Wiz RLE picture into dst (pitch bytes a row), limited to srcRect of the
	// picture; xmap (index colour x 256 + existing pixel) and palette may be null.
	static void decompressWizImage(byte *dst, int dstPitch, const Common::Rect &srcRect, const byte *src,
	                               const byte *xmapPtr, const byte *palPtr);

	// An auxiliary RLE image of an AKOS costume at (x, y) of w x h, into the screen and (when
	// not null) its background buffer, both pitch wide and height lines high.
	static void copyAuxImage(byte *dst1, byte *dst2, const byte *src, int pitch, int height, int x, int y, int w,
	                         int h);

	// Defines the room's polygons from its POLD block.
	void polygonLoad(const byte *polygons);
	// Draws every queued image and empties the queue.
	void flushWizBuffer();
	void clearWizBuffer();
	void deleteLocalPolygons();
	// The id of a polygon holding the point, 0 none.
	int polygonHit(int id, int x, int y);

	ScummEngine_v70he *_vm;

	// The room's polygons; kept in the save.
	struct WizPolygon {
		Common::Point vert[5];
		Common::Rect bound;
		int32 id;
		int32 numVerts;
		bool flag;
	};
	enum { kNumPolygons = 200 };
	WizPolygon _polygons[kNumPolygons] = {};
};

} // End of namespace Scumm

#endif
