// Fixed-width integer names used throughout the program.
#ifndef COMMON_TYPES_H
#define COMMON_TYPES_H

#include <cstddef>
#include <cstdint>

// Gives short names to standard integer types and counts array elements.
typedef uint8_t byte;
typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;
typedef unsigned int uint;

// Needs a real array; a pointer would give a wrong count.
#define ARRAYSIZE(x) ((int)(sizeof(x) / sizeof(x[0])))

#endif
