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

RncUnpacker::RncUnpacker()
    : _bitLow(0), _bitHigh(0), _bitCount(0), _src(nullptr), _srcLen(0), _srcPos(0), _dst(nullptr) {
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
	_literalTable.count = _distanceTable.count = _lengthTable.count = 0;
}

uint16 RncUnpacker::crc16(const byte *data, uint32 length) const {
	uint16 crc = 0;
	for (uint32 i = 0; i < length; i++)
		crc = (uint16)(_crcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8));
	return crc;
}

// The window prefetches up to two words past the end that a well-formed stream never uses.
uint16 RncUnpacker::wordAt(uint32 pos) const {
	if (pos >= _srcLen)
		return 0;
	if (_srcLen - pos >= 2)
		return (uint16)(_src[pos] | (_src[pos + 1] << 8));
	return _src[pos];
}

uint16 RncUnpacker::readBits(uint8 n) {
	const uint16 result = (uint16)(_bitLow & ((1u << n) - 1));
	uint32 window = ((uint32)_bitHigh << 16) | _bitLow;
	if (_bitCount >= n) {
		window >>= n;
		_bitCount = (uint8)(_bitCount - n);
	} else {
		window >>= _bitCount;
		// The position stops moving once it is past the end of the packed data.
		if (_srcPos < _srcLen)
			_srcPos += 2;
		window = (window & 0xFFFF) | ((uint32)wordAt(_srcPos) << 16);
		const uint8 rest = (uint8)(n - _bitCount);
		window >>= rest;
		_bitCount = (uint8)(16 - rest);
	}
	_bitLow = (uint16)window;
	_bitHigh = (uint16)(window >> 16);
	return result;
}

bool RncUnpacker::makeHufTable(HuffTable &table) {
	const uint8 numCodes = (uint8)readBits(5);
	if (numCodes == 0)
		return true;
	uint8 lengths[32];
	for (uint8 i = 0; i < numCodes; i++)
		lengths[i] = (uint8)readBits(4);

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
	return true;
}

int32 RncUnpacker::inputValue(const HuffTable &table) {
	for (uint8 i = 0; i < table.count; i++) {
		const HuffEntry &entry = table.entries[i];
		if ((_bitLow & entry.mask) != entry.code)
			continue;
		readBits(entry.length);
		const uint8 symbol = entry.symbol;
		if (symbol < 2)
			return symbol;
		if (symbol > 17)
			return -1;
		const uint8 extra = (uint8)(symbol - 1);
		return (int32)(readBits(extra) | (1u << extra));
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
	_bitLow = _bitHigh = 0;
	_bitCount = 0;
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
	_dst = output;
	_src = coded;
	_srcLen = packedLen;
	_srcPos = 0;
	_bitCount = 0;
	_bitLow = wordAt(0);
	readBits(2);

	for (uint32 block = 0; block < blocks; block++) {
		if (!makeHufTable(_literalTable) || !makeHufTable(_distanceTable) || !makeHufTable(_lengthTable))
			return kCorruptStream;
		uint32 steps = readBits(16);
		if (steps == 0)
			steps = 65536;
		for (uint32 step = 0; step < steps; step++) {
			const int32 literal = inputValue(_literalTable);
			if (literal < 0)
				return kCorruptStream;
			if (literal > 0) {
				const uint32 n = (uint32)literal;
				const uint32 srcLeft = _srcPos < _srcLen ? _srcLen - _srcPos : 0;
				if (n > srcLeft || n > (uint32)(outEnd - _dst))
					return kCorruptStream;
				memmove(_dst, _src + _srcPos, n);
				_dst += n;
				_srcPos += n;
				const uint16 a = wordAt(_srcPos);
				const uint16 b = wordAt(_srcPos + 2);
				const uint32 keep = (1u << _bitCount) - 1;
				_bitLow = (uint16)((_bitLow & keep) | ((uint32)a << _bitCount));
				_bitHigh = (uint16)(((uint32)a >> (16 - _bitCount)) | ((uint32)b << _bitCount));
			}
			if (step + 1 == steps)
				break;
			const int32 distanceCode = inputValue(_distanceTable);
			const int32 lengthCode = inputValue(_lengthTable);
			if (distanceCode < 0 || lengthCode < 0)
				return kCorruptStream;
			const uint32 distance = (uint32)distanceCode + 1;
			const uint32 length = (uint32)lengthCode + 2;
			if (distance > (uint32)(_dst - output) || length > (uint32)(outEnd - _dst))
				return kCorruptStream;
			// Byte by byte: a distance shorter than the length repeats what was just written.
			const byte *from = _dst - distance;
			for (uint32 i = 0; i < length; i++)
				_dst[i] = from[i];
			_dst += length;
		}
	}

	if (crc16(output, unpackedLen) != unpackedCrc)
		return kUnpackedCrcError;
	return (int32)unpackedLen;
}

} // End of namespace Sky
