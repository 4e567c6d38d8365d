// MD5 message digest (RFC 1321), incremental and over the first bytes of a file.
#ifndef COMMON_MD5_H
#define COMMON_MD5_H

#include "common/types.h"

namespace Common {

struct MD5Context {
	uint32 total[2];  // bytes fed so far, low word first
	uint32 state[4];  // chaining values A, B, C, D
	byte buffer[64];  // bytes of the block not yet complete
};

void md5_begin(MD5Context *ctx);
// Feeds length bytes; any split of the input gives the same digest.
void md5_add(MD5Context *ctx, const byte *data, uint32 length);
// Pads, then writes the 16-byte digest (the state words, low byte first).
void md5_end(MD5Context *ctx, byte digest[16]);
// One compression of a 64-byte block, read as sixteen little-endian words.
void md5_block(MD5Context *ctx, const byte block[64]);

// The digest of the file's first length bytes (0: the whole file; a shorter file is
// digested as far as it goes). The file is found as File::open finds it, in directory
// when one is given. False, with a warning, when the file does not open; digest is
// then left as it was.
bool md5_file(const char *name, byte digest[16], const char *directory = 0, uint32 length = 0);

} // End of namespace Common

// The detectors of every engine call these unqualified.
using Common::MD5Context;
using Common::md5_add;
using Common::md5_begin;
using Common::md5_block;
using Common::md5_end;
using Common::md5_file;

#endif
