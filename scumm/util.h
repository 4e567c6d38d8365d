// The range test and the conversions between the engine's forms of a facing direction.
#ifndef SCUMM_UTIL_H
#define SCUMM_UTIL_H

#include "common/debug.h"
#include "common/types.h"

namespace Scumm {

// Fatal "Value %d is out of bounds (%d,%d) (%s)" when value lies outside min..max; text
// is formatted with value.
void checkRange(int max, int min, int value, const char *text);

// Old codes 0 left, 1 right, 2 down, 3 up, to degrees (0 up, 90 right).
int oldDirToNewDir(int dir);
int angleToOldDirection(int angle);
// The sector of an angle, of eight or four; 0 outside every sector.
int angleToQuadrant(bool eightSectors, int angle);
int quadrantToAngle(bool eightSectors, int sector);
// The angle rounded to a multiple of 45 degrees.
int normalizeAngle(int angle);

// Script arithmetic in 32 bits that wraps as the original machines did, never undefined.
inline int32 wrapAdd(int32 a, int32 b) {
	return (int32)((uint32)a + (uint32)b);
}
inline int32 wrapSub(int32 a, int32 b) {
	return (int32)((uint32)a - (uint32)b);
}
inline int32 wrapMul(int32 a, int32 b) {
	return (int32)((uint32)a * (uint32)b);
}
// Truncating division by a non-zero b; INT_MIN / -1 gives INT_MIN instead of trapping.
inline int32 wrapDiv(int32 a, int32 b) {
	return b == -1 ? wrapSub(0, a) : a / b;
}

} // End of namespace Scumm

#endif
