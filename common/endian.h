// Byte-order helpers for reading and writing packed data in memory.
#ifndef COMMON_ENDIAN_H
#define COMMON_ENDIAN_H

#include "common/types.h"

// Four characters packed with the first in the most significant byte ('RMHD').
#define MKID_BE(a) ((uint32)(a))

inline uint16 READ_LE_UINT16(const void *ptr) {
	const byte *b = (const byte *)ptr;
	return (uint16)(b[0] | (b[1] << 8));
}
inline uint16 READ_BE_UINT16(const void *ptr) {
	const byte *b = (const byte *)ptr;
	return (uint16)((b[0] << 8) | b[1]);
}
inline uint32 READ_LE_UINT32(const void *ptr) {
	const byte *b = (const byte *)ptr;
	return (uint32)b[0] | ((uint32)b[1] << 8) | ((uint32)b[2] << 16) | ((uint32)b[3] << 24);
}
inline uint32 READ_BE_UINT32(const void *ptr) {
	const byte *b = (const byte *)ptr;
	return ((uint32)b[0] << 24) | ((uint32)b[1] << 16) | ((uint32)b[2] << 8) | (uint32)b[3];
}
inline void WRITE_LE_UINT16(void *ptr, uint16 v) {
	byte *b = (byte *)ptr;
	b[0] = (byte)v;
	b[1] = (byte)(v >> 8);
}
inline void WRITE_BE_UINT16(void *ptr, uint16 v) {
	byte *b = (byte *)ptr;
	b[0] = (byte)(v >> 8);
	b[1] = (byte)v;
}
inline void WRITE_LE_UINT32(void *ptr, uint32 v) {
	byte *b = (byte *)ptr;
	b[0] = (byte)v;
	b[1] = (byte)(v >> 8);
	b[2] = (byte)(v >> 16);
	b[3] = (byte)(v >> 24);
}
inline void WRITE_BE_UINT32(void *ptr, uint32 v) {
	byte *b = (byte *)ptr;
	b[0] = (byte)(v >> 24);
	b[1] = (byte)(v >> 16);
	b[2] = (byte)(v >> 8);
	b[3] = (byte)v;
}

#endif
