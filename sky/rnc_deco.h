// RNC method-1 unpacker: Huffman-coded literal runs and back references with CRC-16 checks.
#ifndef SKY_RNC_DECO_H
#define SKY_RNC_DECO_H

#include "common/types.h"

namespace Sky {

class RncUnpacker {
public:
	// Results of unpackM1 other than the unpacked length.
	enum {
		kNotPacked = 0,          // no "RNC" method-1 signature
		kPackedCrcError = -1,    // the packed data fail their CRC (or run past the input)
		kUnpackedCrcError = -2,  // the output fails its CRC
		kCorruptStream = -3      // codes or copies that leave the buffers, or output too small
	};

	enum { kHeaderSize = 18 };

	RncUnpacker();

	// Unpacks the stream at input (inputSize bytes readable) into output (outputSize bytes
	// writable). Returns the unpacked length or one of the codes above; nothing outside the
	// two buffers is read or written. When the packed data lie inside the output area they
	// are first moved to its end, as far as the header's leeway asks.
	int32 unpackM1(const byte *input, uint32 inputSize, byte *output, uint32 outputSize);

	// The unpacked length the stream's header claims when its packed data are all within
	// the input and pass their CRC, else 0: callers check a stream before they allocate
	// what it claims.
	uint32 checkedUnpackedLength(const byte *input, uint32 inputSize) const;

	// CRC-16/ARC (reflected 0xA001, start 0) of length bytes.
	uint16 crc16(const byte *data, uint32 length) const;

private:
	struct HuffEntry {
		uint16 mask;
		uint16 code;
		uint8 symbol;
		uint8 length;
		// The value is base | the next extra bits (symbols 0 and 1: themselves, no extra
		// bits); symbols above 17 have kNoValue.
		uint8 extra;
		uint32 base;
	};
	enum { kNoValue = 0xFF };
	enum {
		kMaxCodes = 16,
		kFastBits = 9 // codes up to this length are found by one look-up
	};
	struct HuffTable {
		HuffEntry entries[kMaxCodes];
		uint8 count;
		// By the next kFastBits bits of input: 1 + the index of the first entry whose code
		// they start with, or 0 where only a longer code (or none) can match.
		uint8 fast[1 << kFastBits];
	};

	// The bit reader over the packed data, kept in locals while a stream unpacks.
	struct BitStream;
	static bool makeHufTable(BitStream &bits, HuffTable &table);
	// The coded value, or -1 when no code matches or it needs more than 16 bits.
	static int32 inputValue(BitStream &bits, const HuffTable &table);

	HuffTable _literalTable;
	HuffTable _distanceTable;
	HuffTable _lengthTable;
	uint16 _crcTable[256];
	// _crcSlices[k][i]: the CRC of byte i followed by k + 1 zero bytes, for eight bytes a step.
	uint16 _crcSlices[7][256];

};

} // End of namespace Sky

#endif
