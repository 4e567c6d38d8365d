// BOMP images: the row codec and its line functions, scale bits, and drawing.
#ifndef SCUMM_BOMP_H
#define SCUMM_BOMP_H

#include "common/types.h"

namespace Scumm {

// The 768-entry scale table of BOMP and non-HE AKOS pictures.
extern const byte *const bigCostumeScaleTable;

// Every row of a w x h picture into a w-byte-wide buffer. end: where the data ends (null:
// the end of its resource, else unbounded); rows past it are left as they are.
void decompressBomp(byte *dst, const byte *src, int w, int h, const byte *end = nullptr);
// len pixels of one row; pixels whose data lies past end keep their value.
void bompDecodeLine(byte *dst, const byte *src, int len, const byte *end = nullptr);
// The same, filled run by run from the row's end; literal runs keep their order.
void bompDecodeLineReverse(byte *dst, const byte *src, int len, const byte *end = nullptr);
// Pixels whose mask bit is set become transparent; maskbit is the first pixel's bit.
void bompApplyMask(byte *line, const byte *mask, byte maskbit, int size, byte transparency);
// Non-transparent pixels onto dst: mode 0 themselves, 1 colour 13 as a shadow, 3 colours
// below 8 as shadows of their table.
void bompApplyShadow(int mode, const byte *shadowPalette, const byte *line, byte *dst, int size, byte transparency,
                     bool he70);
void bompApplyActorPalette(byte *palette, byte *line, int size);
// Keeps the pixels whose scaling bit (MSB first from startBit) is clear.
void bompScaleFuncX(byte *line, const byte *scaling, byte startBit, int size);
// The skip bits of size pixels at scale into (size + 7) / 8 bytes; the count of 0 bits.
int32 setupBompScale(byte *scaling, int32 size, byte scale);

} // End of namespace Scumm

#endif
