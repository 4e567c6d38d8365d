// Save-game thumbnails: a 160-pixel-wide 5-6-5 preview of the game screen.
#ifndef COMMON_SCALER_THUMBNAIL_H
#define COMMON_SCALER_THUMBNAIL_H

#include "common/types.h"

namespace Graphics {
struct Surface;
}

// Fills surf with a 160x100 or 160x120 5-6-5 preview of the platform's game screen.
// False (surf left as it was) when the screen cannot be copied or has a width the
// reductions cannot bring to 160 pixels (neither 320 nor 640 after centring narrow
// screens and cutting 720-wide ones).
bool createThumbnailFromScreen(Graphics::Surface *surf);

// The game screen as a 5-6-5 surface of the game's size; false when it cannot be copied.
bool grabScreen565(Graphics::Surface *surf);

// Reduces by 2 for width 320 and by 4 for width 640, in gPixelFormat; for any other
// width dst is left untouched and the result is false. Pitches in bytes.
bool createThumbnail(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height);

// Each output pixel the average of a 2x2 (4x4) block; width and height must be
// multiples of 2 (4). The 555 forms use the 5-5-5 channel masks.
void createThumbnail_2_565(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height);
void createThumbnail_2_555(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height);
void createThumbnail_4_565(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height);
void createThumbnail_4_555(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height);

#endif
