// RNC method-1 unpacker: Huffman-coded literal runs and back references with CRC-16 checks.
#include "sky/rnc_deco.h"

#include <cstdint>
#include <cstring>

namespace Sky {

namespace {

const uint32 kSignature = 0x524E4301; // "RNC" and method 1

uint32 readBE32(const byte *p) {
	return ((uint32)p[0] << 24) | ((uint32)p[1] << 16) | ((uint32)p[2] << 8) | p[3];
}

uint16 readBE16(const byte *p) {
	return (uint16)((p[0] << 8) | p[1]);
}

// The low n bits of value in reverse order.
uint16 mirrorBits(uint16 value, uint8 n) {
	uint16 result = 0;
	for (uint8 i = 0; i < n; i++) {
		result = (uint16)((result << 1) | (value & 1));
		value >>= 1;
	}
	return result;
}

} // End of anonymous namespace

RncUnpacker::RncUnpacker() {
	for (uint32 i = 0; i < 256; i++) {
		uint16 value = (uint16)i;
		for (int bit = 0; bit < 8; bit++) {
			const bool carry = value & 1;
			value >>= 1;
			if (carry)
				value ^= 0xA001;
		}
		_crcTable[i] = value;
	}
	for (uint32 i = 0; i < 256; i++) {
		uint16 crc = _crcTable[i];
		for (int k = 0; k < 7; k++) {
			crc = (uint16)(_crcTable[crc & 0xFF] ^ (crc >> 8));
			_crcSlices[k][i] = crc;
		}
	}
	_literalTable.count = _distanceTable.count = _lengthTable.count = 0;
}

uint16 RncUnpacker::crc16(const byte *data, uint32 length) const {
	uint16 crc = 0;
	uint32 i = 0;
	// Eight bytes a step: the CRC only reaches into the first two.
	for (; i + 8 <= length; i += 8) {
		const byte *p = data + i;
		crc = (uint16)(_crcSlices[6][(p[0] ^ crc) & 0xFF] ^ _crcSlices[5][(p[1] ^ (crc >> 8)) & 0xFF] ^ _crcSlices[4][p[2]] ^
		               _crcSlices[3][p[3]] ^ _crcSlices[2][p[4]] ^ _crcSlices[1][p[5]] ^ _crcSlices[0][p[6]] ^ _crcTable[p[7]]);
	}
	for (; i < length; i++)
		crc = (uint16)(_crcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8));
	return crc;
}

// The packed data as one bit stream: little-endian 16-bit words, lowest bit first, zeros
// past the end. Up to 64 bits are held ahead. A literal run restarts the words at the
// byte after it, after the bits still unread of the word it began in.
struct RncUnpacker::BitStream {
	const byte *src; // the packed data
	uint32 len;      // their length
	uint32 next;     // offset of the next word to take in
	uint64 buffer;   // bits ahead, the next one lowest
	uint32 held;     // how many

	void start(const byte *data, uint32 size) {
		src = data;
		len = size;
		next = 0;
		buffer = 0;
		held = 0;
		fill();
	}

	// The little-endian word at p; bytes past the end read as 0.
	uint32 wordAt(uint32 p) const {
		if (p < len && len - p >= 2)
			return (uint32)(src[p] | (src[p + 1] << 8));
		return p < len ? src[p] : 0;
	}

	void fill() {
		while (held <= 48) {
			buffer |= (uint64)wordAt(next) << held;
			next += 2;
			held += 16;
		}
	}

	// At least 32 bits ahead for peek and take.
	void ensure() {
		if (held < 32)
			fill();
	}
	uint32 peek() const { return (uint32)buffer & 0xFFFF; }
	uint32 take(uint32 n) {
		const uint32 result = (uint32)(buffer & ((1ull << n) - 1));
		buffer >>= n;
		held -= n;
		return result;
	}
	uint32 read(uint32 n) {
		ensure();
		return take(n);
	}

	// The bits still unread of the word the position is in, and the offset of the first
	// word after them (the words ahead are whole words after those bits).
	uint32 partialBits() const { return held & 15; }
	uint32 pos() const { return next - 2 * (held >> 4); }

	// After a literal run of the bytes at pos(): the words go on from the byte after it.
	void skipBytes(uint32 n) {
		const uint32 keep = partialBits();
		const uint32 from = pos() + n;
		buffer &= (1ull << keep) - 1;
		held = keep;
		next = from;
		fill();
	}
};

bool RncUnpacker::makeHufTable(BitStream &bits, HuffTable &table) {
	const uint8 numCodes = (uint8)bits.read(5);
	if (numCodes == 0)
		return true;
	uint8 lengths[32];
	for (uint8 i = 0; i < numCodes; i++)
		lengths[i] = (uint8)bits.read(4);

	table.count = 0;
	uint16 code = 0;
	for (uint8 length = 1; length <= 16; length++) {
		for (uint8 symbol = 0; symbol < numCodes; symbol++) {
			if (lengths[symbol] != length)
				continue;
			if (table.count >= kMaxCodes)
				return false;
			HuffEntry &entry = table.entries[table.count++];
			entry.mask = (uint16)((1u << length) - 1);
			entry.code = mirrorBits((uint16)(code >> (16 - length)), length);
			entry.symbol = symbol;
			entry.length = length;
			entry.extra = symbol < 2 ? 0 : symbol > 17 ? (uint8)kNoValue : (uint8)(symbol - 1);
			entry.base = symbol < 2 ? symbol : symbol > 17 ? 0 : 1u << (symbol - 1);
			code = (uint16)(code + (1u << (16 - length)));
		}
	}

	// Filled from the last entry to the first, so that where codes overlap (a table that
	// is no prefix code) the first entry in order wins, as in the scan.
	memset(table.fast, 0, sizeof(table.fast));
	for (int i = table.count - 1; i >= 0; i--) {
		const HuffEntry &entry = table.entries[i];
		if (entry.length > kFastBits)
			continue;
		for (uint32 rest = 0; rest < (1u << (kFastBits - entry.length)); rest++)
			table.fast[entry.code | (rest << entry.length)] = (uint8)(i + 1);
	}
	return true;
}

#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline int32 RncUnpacker::inputValue(BitStream &bits, const HuffTable &table) {
	bits.ensure();
	const uint32 ahead = bits.peek();
	const uint8 hit = table.fast[ahead & ((1u << kFastBits) - 1)];
	const HuffEntry *entry = nullptr;
	// A table emptied for a new stream keeps its old look-ups: they count only within it.
	if (hit && hit <= table.count) {
		entry = &table.entries[hit - 1];
	} else {
		// Entries of up to kFastBits bits cannot match here: the scan starts after them.
		uint8 i = 0;
		while (i < table.count && table.entries[i].length <= kFastBits)
			i++;
		for (; i < table.count && !entry; i++) {
			if ((ahead & table.entries[i].mask) == table.entries[i].code)
				entry = &table.entries[i];
		}
		if (!entry)
			return -1;
	}
	if (entry->extra == kNoValue) {
		bits.take(entry->length);
		return -1;
	}
	// The code and its extra bits follow each other: one take of at most 32 bits.
	return (int32)(entry->base | (bits.take(entry->length + entry->extra) >> entry->length));
}

uint32 RncUnpacker::checkedUnpackedLength(const byte *input, uint32 inputSize) const {
	if (!input || inputSize < kHeaderSize || readBE32(input) != kSignature)
		return 0;
	const uint32 packedLen = readBE32(input + 8);
	if (packedLen > inputSize - kHeaderSize || crc16(input + kHeaderSize, packedLen) != readBE16(input + 14))
		return 0;
	return readBE32(input + 4);
}

int32 RncUnpacker::unpackM1(const byte *input, uint32 inputSize, byte *output, uint32 outputSize) {
	_literalTable.count = _distanceTable.count = _lengthTable.count = 0;

	if (!input || inputSize < kHeaderSize || readBE32(input) != kSignature)
		return kNotPacked;

	const uint32 unpackedLen = readBE32(input + 4);
	const uint32 packedLen = readBE32(input + 8);
	const uint16 unpackedCrc = readBE16(input + 12);
	const uint16 packedCrc = readBE16(input + 14);
	const uint8 leeway = input[16];
	uint32 blocks = input[17];
	if (blocks == 0)
		blocks = 256;

	if (packedLen > inputSize - kHeaderSize)
		return kPackedCrcError;
	if (crc16(input + kHeaderSize, packedLen) != packedCrc)
		return kPackedCrcError;
	if (unpackedLen > outputSize || unpackedLen > 0x7FFFFFFF)
		return kCorruptStream;

	const byte *coded = input + kHeaderSize;
	// Unpacking in place: the packed data must not be overrun by the output before they are
	// read, so they move up to the end of the leeway. Packed data wholly past the output's
	// room are never written over, wherever the allocator put them.
	const uintptr_t codedEnd = (uintptr_t)(coded + packedLen);
	const uintptr_t outStart = (uintptr_t)output;
	const uintptr_t safeEnd = outStart + leeway + unpackedLen;
	// Each test in full (& and |, not && and ||): which of them decides follows from where
	// the heap put the buffers, and the same code runs however they lie.
	if ((codedEnd > outStart) & ((uintptr_t)coded < outStart + outputSize) & (codedEnd < safeEnd)) {
		if ((uint32)leeway + unpackedLen > outputSize || packedLen > (uint32)leeway + unpackedLen)
			return kCorruptStream;
		byte *moved = output + leeway + unpackedLen - packedLen;
		memmove(moved, coded, packedLen);
		coded = moved;
	}
	// Copies may then write a little past their end only when that cannot reach packed
	// data not yet read.
	const bool apart = ((uintptr_t)coded >= (uintptr_t)(output + outputSize)) | ((uintptr_t)(coded + packedLen) <= outStart);

	byte *const outEnd = output + unpackedLen;
	byte *dst = output;
	BitStream bits;
	bits.start(coded, packedLen);
	bits.read(2);

	for (uint32 block = 0; block < blocks; block++) {
		if (!makeHufTable(bits, _literalTable) || !makeHufTable(bits, _distanceTable) || !makeHufTable(bits, _lengthTable))
			return kCorruptStream;
		uint32 steps = bits.read(16);
		if (steps == 0)
			steps = 65536;
		for (uint32 step = 0; step < steps; step++) {
			const int32 literal = inputValue(bits, _literalTable);
			if (literal < 0)
				return kCorruptStream;
			if (literal > 0) {
				const uint32 n = (uint32)literal;
				const uint32 at = bits.pos();
				const uint32 srcLeft = at < bits.len ? bits.len - at : 0;
				if (n > srcLeft || n > (uint32)(outEnd - dst))
					return kCorruptStream;
				if (apart && n <= 16 && outEnd - dst >= 16 && srcLeft >= 16) {
					uint64 a, b;
					memcpy(&a, bits.src + at, 8);
					memcpy(&b, bits.src + at + 8, 8);
					memcpy(dst, &a, 8);
					memcpy(dst + 8, &b, 8);
				} else {
					memmove(dst, bits.src + at, n);
				}
				dst += n;
				bits.skipBytes(n);
			}
			if (step + 1 == steps)
				break;
			const int32 distanceCode = inputValue(bits, _distanceTable);
			const int32 lengthCode = inputValue(bits, _lengthTable);
			if (distanceCode < 0 || lengthCode < 0)
				return kCorruptStream;
			const uint32 distance = (uint32)distanceCode + 1;
			const uint32 length = (uint32)lengthCode + 2;
			if (distance > (uint32)(dst - output) || length > (uint32)(outEnd - dst))
				return kCorruptStream;
			// Byte by byte: a distance shorter than the length repeats what was just written.
			const byte *from = dst - distance;
			if (apart && distance >= 8 && length <= 16 && outEnd - dst >= 16) {
				// Two words of eight, each read before it is written: with a distance of
				// eight or more that gives the bytes of the byte-by-byte repeat. The bytes
				// past length lie inside the output, where the next steps write.
				uint64 a, b;
				memcpy(&a, from, 8);
				memcpy(dst, &a, 8);
				memcpy(&b, from + 8, 8);
				memcpy(dst + 8, &b, 8);
			} else if (distance >= length) {
				memcpy(dst, from, length);
			} else {
				for (uint32 i = 0; i < length; i++)
					dst[i] = from[i];
			}
			dst += length;
		}
	}

	if (crc16(output, unpackedLen) != unpackedCrc)
		return kUnpackedCrcError;
	return (int32)unpackedLen;
}

} // End of namespace Sky
