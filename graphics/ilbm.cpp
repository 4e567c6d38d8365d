// Chunky IFF picture decoder: the "PBM " form with its header, colour map and body.
#include "graphics/ilbm.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/stream.h"
#include "graphics/surface.h"

#include <cstdlib>
#include <cstring>

namespace Graphics {

namespace {

// No picture file of this kind comes near it; a header asking for more is refused before
// anything is allocated.
const uint32 kMaxPixels = 16 * 1024 * 1024;

// An IFF tag from its four characters, the first in the most significant byte.
constexpr uint32 tag(const char (&s)[5]) {
	return ((uint32)(byte)s[0] << 24) | ((uint32)(byte)s[1] << 16) | ((uint32)(byte)s[2] << 8) | (byte)s[3];
}

// A big-endian number outside any chunk (form and chunk headers).
uint32 readU32(Common::ReadStream &in) {
	byte b[4];
	if (in.read(b, 4) != 4)
		error("decodeILBM() unexpected end of input");
	return READ_BE_UINT32(b);
}

// The data of one chunk: every read counts against the chunk's size.
struct ChunkReader {
	Common::ReadStream *in;
	uint64 size;  // bytes the chunk declares
	uint64 count; // bytes read so far

	void read(byte *dst, uint32 len) {
		if (len > size - count)
			error("Chunk overead");
		if (in->read(dst, len) != len)
			error("decodeILBM() unexpected end of input");
		count += len;
	}
	byte u8() {
		byte b;
		read(&b, 1);
		return b;
	}
	uint16 u16() {
		byte b[2];
		read(b, 2);
		return READ_BE_UINT16(b);
	}
	// Skips the rest of the chunk, or up to the end of the input.
	void skipRest() {
		byte scratch[256];
		while (count < size) {
			const uint32 len = (uint32)(size - count < sizeof(scratch) ? size - count : sizeof(scratch));
			const uint32 got = in->read(scratch, len);
			count += got;
			if (got < len)
				break;
		}
	}
};

// Where the body's pixels go: the surface's width x height bytes, nothing past them.
struct PixelSink {
	byte *dst;
	uint32 total;
	uint32 pos;
	bool overflowed;

	void put(const byte *src, uint32 len) {
		const uint32 n = keep(len);
		memcpy(dst + pos, src, n);
		pos += n;
	}
	void fill(byte value, uint32 len) {
		const uint32 n = keep(len);
		memset(dst + pos, value, n);
		pos += n;
	}
	uint32 keep(uint32 len) {
		const uint32 room = total - pos;
		if (len > room) {
			overflowed = true;
			return room;
		}
		return len;
	}
};

void decodeBody(ChunkReader &chunk, PixelSink &sink, byte compression) {
	byte run[128];
	if (compression == 0) {
		while (chunk.count < chunk.size) {
			const uint64 left = chunk.size - chunk.count;
			const uint32 len = (uint32)(left < sizeof(run) ? left : sizeof(run));
			chunk.read(run, len);
			sink.put(run, len);
		}
		return;
	}
	// Byte-run: k < 128 copies k + 1 bytes, k > 128 repeats one byte 257 - k times.
	while (chunk.count < chunk.size) {
		const byte k = chunk.u8();
		if (k < 128) {
			chunk.read(run, k + 1u);
			sink.put(run, k + 1u);
		} else if (k > 128) {
			sink.fill(chunk.u8(), 257u - k);
		}
	}
}

} // End of anonymous namespace

const char *tag2str(uint32 value) {
	// A byte that is not printable shows as '?': the tag may come from a damaged file.
	static char str[5];
	for (int i = 0; i < 4; i++) {
		const byte c = (byte)(value >> (24 - 8 * i));
		str[i] = c >= 0x20 && c < 0x7F ? (char)c : '?';
	}
	str[4] = 0;
	return str;
}

void decodeILBM(Common::ReadStream &input, Surface &surface, byte *&palette) {
	palette = nullptr;

	byte formTag[4] = {0, 0, 0, 0};
	input.read(formTag, 4);
	if (READ_BE_UINT32(formTag) != tag("FORM"))
		error("decodeILBM() input is not a FORM type IFF file");
	const uint64 formSize = readU32(input);
	uint64 pos = 4; // the form type
	if (formSize < pos)
		error("Chunk overead");
	if (readU32(input) != tag("PBM "))
		error("decodeILBM() input is not an PBM ");

	bool haveHeader = false;
	uint16 width = 0, height = 0;
	byte compression = 0;
	uint32 colors = 0;

	for (;;) {
		if (pos == formSize)
			return;
		pos += 8;
		if (formSize < pos)
			error("Chunk overead");
		const uint32 chunkTag = readU32(input);
		ChunkReader chunk = {&input, readU32(input), 0};

		switch (chunkTag) {
		case tag("BMHD"): {
			width = chunk.u16();
			height = chunk.u16();
			chunk.u16();                  // x (int16)
			chunk.u16();                  // y (int16)
			const byte planes = chunk.u8();
			chunk.u8();                   // masking
			compression = chunk.u8();     // 0 none, 1 byte-run
			chunk.u8();                   // pad
			chunk.u16();                  // transparent colour
			chunk.u8();                   // x aspect
			chunk.u8();                   // y aspect
			chunk.u16();                  // page width (int16)
			chunk.u16();                  // page height (int16)
			if (planes > 8)
				error("decodeILBM() depth > 8");
			if (compression > 1)
				error("decodeILBM() unsupported pack");
			if ((uint32)width * height > kMaxPixels)
				error("decodeILBM() picture of %ux%u pixels is too big", (uint)width, (uint)height);
			colors = 1u << planes;
			// A second header replaces the first one's palette; an absent colour map
			// leaves it black rather than undefined.
			::free(palette);
			palette = (byte *)calloc(colors * 3, 1);
			if (!palette)
				error("decodeILBM() out of memory");
			surface.create(width, height, 1);
			haveHeader = true;
			break;
		}
		case tag("BODY"): {
			if (!haveHeader)
				error("wrong input chunk sequence");
			PixelSink sink = {(byte *)surface.pixels, (uint32)width * height, 0, false};
			decodeBody(chunk, sink, compression);
			if (sink.overflowed)
				warning("decodeILBM() BODY holds more than %ux%u pixels; the rest is dropped", (uint)width, (uint)height);
			break;
		}
		case tag("CMAP"):
			if (!palette)
				error("wrong input chunk sequence");
			chunk.read(palette, colors * 3);
			break;
		case tag("CRNG"):
		case tag("DPPS"):
		case tag("GRAB"):
		case tag("TINY"):
			break;
		default:
			error("unknown chunk : %s\n", tag2str(chunkTag));
		}

		if (chunk.size & 1)
			chunk.size++;
		chunk.skipRest();
		pos += chunk.size;
		if (pos > formSize)
			error("Chunk overead");
	}
}

} // End of namespace Graphics
