// The decoders of bundle blocks (LZ with delta filters and 12-bit rearrangements, or a
// variable-width ADPCM) and the unpacker of packed 12-bit samples.
#ifndef SCUMM_IMUSE_DIGI_DIMUSE_CODECS_H
#define SCUMM_IMUSE_DIGI_DIMUSE_CODECS_H

#include "common/types.h"

namespace Scumm {
namespace BundleCodecs {

// Every block decodes to at most this many bytes.
enum { kBlockSize = 8192 };

// Decodes one block of inputSize bytes (the buffer holds one more, set to 0) into compOutput,
// which holds kBlockSize bytes; returns the bytes written. Damaged data ends the block early:
// no read or write leaves either buffer. An unknown codec is fatal.
int32 decompressCodec(int32 codec, byte *compInput, byte *compOutput, int32 inputSize);

// The LZ decompressor: reads at most srcSize bytes, writes at most dstSize; returns the bytes
// written (the output so far when the data runs out or refers before its start).
int32 decodeLzBlock(const byte *src, int32 srcSize, byte *dst, int32 dstSize);

// Two big-endian 16-bit samples for every whole 3 bytes of src, in a new buffer *dst that the
// caller frees (null for no whole group); returns 4 x (size / 3).
int32 unpack12BitSamples(const byte *src, byte **dst, int32 size);

// Builds the ADPCM width table; the sound manager calls it once at creation.
void initializeImcTables();

// The ADPCM packet width for a step-table position (0..88): 2 to 7 bits.
byte imcBitWidth(int position);

} // End of namespace BundleCodecs
} // End of namespace Scumm

#endif
