// The VOC loader: header checks and the sound-data, repeat and end blocks.
#include "sound/voc.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/stream.h"
#include "sound/audiostream.h"

#include <cstdlib>
#include <cstring>

namespace {

// VocFileHeader, 26 bytes, little-endian:
//   0 char[19] "Creative Voice File"
//  19 byte     0x1A end-of-text mark
//  20 uint16   offset of the first block (26)
//  22 uint16   version (0x010A, 0x0114 or 0x0100)
//  24 uint16   check code: ~version + 0x1234
const uint32 kVocHeaderSize = 26;
// A variant header puts 8 bytes, the first 4 "VTLK", before it.
const uint32 kVocPrefixSize = 8;

enum {
	kVocBlockEnd = 0,
	kVocBlockSound = 1,
	kVocBlockRepeatStart = 6,
	kVocBlockRepeatEnd = 7
};

// Data is read and the buffer grown in steps of this many bytes, so that a block that
// claims more data than the file holds allocates no more than what is there.
const uint32 kReadChunk = 65536;

bool readExactly(Common::ReadStream &stream, void *dst, uint32 n) {
	return stream.read(dst, n) == n;
}

// Skips n bytes of a stream that cannot seek; false when it ends first.
bool skipBytes(Common::ReadStream &stream, uint32 n) {
	byte scratch[256];
	while (n > 0) {
		const uint32 step = n < sizeof(scratch) ? n : (uint32)sizeof(scratch);
		if (stream.read(scratch, step) != step)
			return false;
		n -= step;
	}
	return true;
}

} // End of anonymous namespace

int getSampleRateFromVOCRate(int timeConstant) {
	if (timeConstant == 0xA5 || timeConstant == 0xA6)
		return 11025;
	if (timeConstant == 0xD2 || timeConstant == 0xD3)
		return 22050;
	return 1000000 / (256 - (timeConstant & 0xFF));
}

byte *loadVOCFromStream(Common::ReadStream &stream, int &size, int &rate, int &loops, int &beginLoop, int &endLoop) {
	byte header[kVocPrefixSize + kVocHeaderSize];

	if (!readExactly(stream, header, kVocPrefixSize)) {
		warning("loadVOCFromStream: Invalid header");
		return 0;
	}
	const byte *fileHeader = header;
	if (!memcmp(header, "VTLK", 4)) {
		if (!readExactly(stream, header + kVocPrefixSize, kVocHeaderSize)) {
			warning("loadVOCFromStream: Invalid header");
			return 0;
		}
		fileHeader = header + kVocPrefixSize;
	} else if (!memcmp(header, "Creative", 8)) {
		if (!readExactly(stream, header + kVocPrefixSize, kVocHeaderSize - kVocPrefixSize)) {
			warning("loadVOCFromStream: Invalid header");
			return 0;
		}
	} else {
		warning("loadVOCFromStream: Invalid header");
		return 0;
	}

	if (memcmp(fileHeader, "Creative Voice File", 19))
		error("loadVOCFromStream: Invalid header");
	if (fileHeader[19] != 0x1A)
		debug(3, "loadVOCFromStream: Partially invalid header");

	const uint16 blockOffset = READ_LE_UINT16(fileHeader + 20);
	const uint16 version = READ_LE_UINT16(fileHeader + 22);
	const uint16 checkCode = READ_LE_UINT16(fileHeader + 24);
	if (blockOffset != kVocHeaderSize) {
		warning("loadVOCFromStream: first block at offset %d, not %d", blockOffset, kVocHeaderSize);
		return 0;
	}
	if (version != 0x010A && version != 0x0114 && version != 0x0100) {
		warning("loadVOCFromStream: unknown version 0x%04X", version);
		return 0;
	}
	if (checkCode != (uint16)(~version + 0x1234)) {
		warning("loadVOCFromStream: check code 0x%04X does not match version 0x%04X", checkCode, version);
		return 0;
	}

	byte *data = 0;
	uint32 total = 0;
	size = 0;
	beginLoop = 0;
	endLoop = 0;

	for (;;) {
		byte code = 0;
		// A file that ends where a block type should be ends like an end block.
		if (stream.read(&code, 1) != 1 || code == kVocBlockEnd)
			break;

		byte lenBytes[3];
		if (!readExactly(stream, lenBytes, 3)) {
			warning("loadVOCFromStream: block %d cut short", code);
			break;
		}
		const uint32 len = lenBytes[0] | (lenBytes[1] << 8) | (lenBytes[2] << 16);

		if (code == kVocBlockSound) {
			byte params[2];
			if (len < 2) {
				warning("loadVOCFromStream: sound block of %u bytes is too short", len);
				break;
			}
			if (!readExactly(stream, params, 2)) {
				warning("loadVOCFromStream: block %d cut short", code);
				break;
			}
			const uint32 dataLen = len - 2;
			rate = getSampleRateFromVOCRate(params[0]);
			const int packing = params[1];
			debug(9, "VOC Data Block: %d, %d, %d", rate, packing, dataLen);

			if (packing != 0) {
				warning("VOC file packing %d unsupported", packing);
				if (!skipBytes(stream, dataLen)) {
					warning("loadVOCFromStream: block %d cut short", code);
					break;
				}
				continue;
			}

			bool truncated = false;
			uint32 left = dataLen;
			while (left > 0) {
				const uint32 step = left < kReadChunk ? left : kReadChunk;
				if (total + step > 0x7FFFFFFF) {
					truncated = true;
					break;
				}
				byte *grown = (byte *)realloc(data, total + step);
				if (!grown) {
					warning("loadVOCFromStream: out of memory for %u bytes of sound", total + step);
					truncated = true;
					break;
				}
				data = grown;
				const uint32 got = stream.read(data + total, step);
				total += got;
				left -= got;
				if (got != step) {
					warning("loadVOCFromStream: sound block cut short");
					truncated = true;
					break;
				}
			}
			size = (int)total;
			beginLoop = endLoop = (int)total;
			if (truncated)
				break;
		} else if (code == kVocBlockRepeatStart) {
			byte count[2];
			if (len != 2 || !readExactly(stream, count, 2)) {
				warning("loadVOCFromStream: bad repeat block (%u bytes)", len);
				free(data);
				size = 0;
				return 0;
			}
			loops = READ_LE_UINT16(count);
		} else if (code == kVocBlockRepeatEnd) {
			if (len != 0) {
				warning("loadVOCFromStream: bad repeat end block (%u bytes)", len);
				free(data);
				size = 0;
				return 0;
			}
		} else {
			warning("Invalid code in VOC file : %d", code);
			return data;
		}
	}

	debug(4, "VOC Data Size : %d", size);
	return data;
}

byte *loadVOCFromStream(Common::ReadStream &stream, int &size, int &rate) {
	int loops, beginLoop, endLoop;
	return loadVOCFromStream(stream, size, rate, loops, beginLoop, endLoop);
}

AudioStream *makeVOCStream(Common::ReadStream &stream) {
	int size = 0, rate = 0;
	byte *data = loadVOCFromStream(stream, size, rate);
	if (!data)
		return 0;
	return makeRawMemoryStream(rate, kRawUnsigned | kRawAutoFree, data, size, 0, 0);
}
