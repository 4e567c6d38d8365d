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

// Sixteen bits ahead in low, the next sixteen in high; count of them still unread in low.
struct RncUnpacker::BitStream {
	const byte *src; // the packed data
	uint32 len;      // their length
	uint32 pos;      // offset of the word last taken into the window
	uint32 window;   // high << 16 | low
	uint32 count;

	// The little-endian word at pos; bytes past the end read as 0 (the window prefetches
	// up to two words past the end that a well-formed stream never uses).
	uint16 wordAt(uint32 p) const {
		if (p >= len)
			return 0;
		if (len - p >= 2)
			return (uint16)(src[p] | (src[p + 1] << 8));
		return src[p];
	}

	uint32 low() const { return window & 0xFFFF; }

	uint32 read(uint32 n) {
		const uint32 result = window & ((1u << n) - 1);
		if (count >= n) {
			window >>= n;
			count -= n;
		} else {
			uint32 w = window >> count;
			// The position stops moving once it is past the end of the packed data.
			if (pos < len)
				pos += 2;
			w = (w & 0xFFFF) | ((uint32)wordAt(pos) << 16);
			const uint32 rest = n - count;
			window = w >> rest;
			count = 16 - rest;
		}
		return result;
	}

	// After a literal run the window is filled again from the new position.
	void refill() {
		const uint32 a = wordAt(pos);
		const uint32 b = wordAt(pos + 2);
		const uint32 keep = (1u << count) - 1;
		const uint32 lo = ((window & keep) | (a << count)) & 0xFFFF;
		const uint32 hi = ((a >> (16 - count)) | (b << count)) & 0xFFFF;
		window = (hi << 16) | lo;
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
	const uint8 hit = table.fast[bits.low() & ((1u << kFastBits) - 1)];
	// Entries of up to kFastBits bits that do not match are skipped in the scan.
	uint8 i = 0;
	if (hit)
		i = (uint8)(hit - 1);
	else
		while (i < table.count && table.entries[i].length <= kFastBits)
			i++;
	for (; i < table.count; i++) {
		const HuffEntry &entry = table.entries[i];
		if ((bits.low() & entry.mask) != entry.code)
			continue;
		bits.read(entry.length);
		const uint8 symbol = entry.symbol;
		if (symbol < 2)
			return symbol;
		if (symbol > 17)
			return -1;
		const uint8 extra = (uint8)(symbol - 1);
		return (int32)(bits.read(extra) | (1u << extra));
	}
	return -1;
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
	// read, so they move up to the end of the leeway.
	const uintptr_t codedEnd = (uintptr_t)(coded + packedLen);
	const uintptr_t outStart = (uintptr_t)output;
	const uintptr_t safeEnd = outStart + leeway + unpackedLen;
	if (codedEnd > outStart && codedEnd < safeEnd) {
		if ((uint32)leeway + unpackedLen > outputSize || packedLen > (uint32)leeway + unpackedLen)
			return kCorruptStream;
		byte *moved = output + leeway + unpackedLen - packedLen;
		memmove(moved, coded, packedLen);
		coded = moved;
	}

	byte *const outEnd = output + unpackedLen;
	byte *dst = output;
	BitStream bits;
	bits.src = coded;
	bits.len = packedLen;
	bits.pos = 0;
	bits.count = 0;
	bits.window = bits.wordAt(0);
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
				const uint32 srcLeft = bits.pos < bits.len ? bits.len - bits.pos : 0;
				if (n > srcLeft || n > (uint32)(outEnd - dst))
					return kCorruptStream;
				memmove(dst, bits.src + bits.pos, n);
				dst += n;
				bits.pos += n;
				bits.refill();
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
			if (distance >= length)
				memcpy(dst, from, length);
			else
				for (uint32 i = 0; i < length; i++)
					dst[i] = from[i];
			dst += length;
		}
	}

	if (crc16(output, unpackedLen) != unpackedCrc)
		return kUnpackedCrcError;
	return (int32)unpackedLen;
}

} // End of namespace Sky
