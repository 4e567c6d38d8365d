// Byte-order helpers for reading and writing packed data in memory.
#ifndef COMMON_ENDIAN_H
#define COMMON_ENDIAN_H

#include "common/types.h"

#include <cstring>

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

// The same values read as one whole word, for hot loops that then take the word apart:
// compilers turn a word put together from bytes back into byte reads there.
inline uint32 loadLE32(const void *ptr) {
	uint32 v;
	memcpy(&v, ptr, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
	v = __builtin_bswap32(v);
#endif
	return v;
}
inline uint64 loadLE64(const void *ptr) {
	uint64 v;
	memcpy(&v, ptr, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
	v = __builtin_bswap64(v);
#endif
	return v;
}

// Words in the machine's own byte order, at any address.
inline uint16 load16(const void *p) {
	uint16 v;
	memcpy(&v, p, 2);
	return v;
}
inline void store16(void *p, uint16 v) {
	memcpy(p, &v, 2);
}
inline uint32 load32(const void *p) {
	uint32 v;
	memcpy(&v, p, 4);
	return v;
}
inline void store32(void *p, uint32 v) {
	memcpy(p, &v, 4);
}
inline uint64 load64(const void *p) {
	uint64 v;
	memcpy(&v, p, 8);
	return v;
}
inline void store64(void *p, uint64 v) {
	memcpy(p, &v, 8);
}

#endif
