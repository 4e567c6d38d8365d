// Simon engine: the unpacker of the Amiga editions' packed files, which reads its input
// and writes its output backwards.
#include "simon/simon.h"

namespace Simon {

namespace {

inline uint32 readBE32(const byte *p) {
	return ((uint32)p[0] << 24) | ((uint32)p[1] << 16) | ((uint32)p[2] << 8) | p[3];
}

// The bits of the packed stream: 32-bit big-endian words taken from the end down, each
// read from its lowest bit up. The first word's highest set bit only marks where its
// bits stop.
class PkdBits {
public:
	PkdBits(const byte *packed, uint32 packedSize) : _packed(packed), _wordPos(packedSize - 8), _failed(false) {
		_bits = readBE32(packed + _wordPos);
		_left = 0;
		for (uint32 w = _bits; w > 1; w >>= 1)
			_left++;
		_bits &= _left ? 0xFFFFFFFFu >> (32 - _left) : 0;
	}

	bool failed() const { return _failed; }

	uint getBit() {
		if (_failed)
			return 0;
		if (_left == 0) {
			if (_wordPos < 4) {
				_failed = true;
				return 0;
			}
			_wordPos -= 4;
			_bits = readBE32(_packed + _wordPos);
			_left = 32;
		}
		const uint bit = _bits & 1;
		_bits >>= 1;
		_left--;
		return bit;
	}

	// n bits, the first read the most significant.
	uint getBits(int n) {
		uint value = 0;
		while (n--)
			value = (value << 1) | getBit();
		return value;
	}

private:
	const byte *_packed;
	uint32 _wordPos; // offset of the word being read
	uint32 _bits;    // its unread bits, the next one lowest
	int _left;
	bool _failed;
};

} // End of anonymous namespace

uint32 pkdUnpackedSize(const byte *packed, uint32 packedSize) {
	if (!packed || packedSize < 8)
		return 0;
	return readBE32(packed + packedSize - 4);
}

bool unpackPkdFile(const byte *packed, byte *output, uint32 packedSize) {
	// Too short to hold its size and first bit word: no stream at all.
	if (!packed || packedSize < 8)
		return false;
	const uint32 unpackedSize = readBE32(packed + packedSize - 4);
	PkdBits bits(packed, packedSize);
	uint32 o = unpackedSize;

	while (o > 0) {
		uint length;
		int offsetBits = 0;
		bool literal = false;
		if (bits.getBit()) {
			switch (bits.getBits(2)) {
			case 0:
				length = 3;
				offsetBits = 9;
				break;
			case 1:
				length = 4;
				offsetBits = 10;
				break;
			case 2:
				length = bits.getBits(8) + 1;
				offsetBits = 12;
				break;
			default:
				length = 9 + bits.getBits(8);
				literal = true;
				break;
			}
		} else if (bits.getBit()) {
			length = 2;
			offsetBits = 8;
		} else {
			length = 1 + bits.getBits(3);
			literal = true;
		}
		if (bits.failed() || length > o)
			return false;

		if (literal) {
			while (length--) {
				const uint value = bits.getBits(8);
				if (bits.failed())
					return false;
				output[--o] = (byte)value;
			}
		} else {
			const uint32 distance = bits.getBits(offsetBits);
			if (bits.failed() || o + distance > unpackedSize)
				return false;
			while (length--) {
				--o;
				output[o] = output[o + distance];
			}
		}
	}
	return true;
}

} // End of namespace Simon
