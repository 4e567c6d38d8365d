// Builds RNC method-1 streams for the tests: literal runs and back references coded with
// one fixed table (symbols 0-15, all 4 bits long), in the word and byte order the unpacker reads.
#ifndef TEST_SKY_RNC_WRITER_H
#define TEST_SKY_RNC_WRITER_H

#include "common/types.h"

#include <string>
#include <vector>

namespace SkyTest {

inline uint16 crc16(const byte *data, size_t len) {
	uint16 crc = 0;
	for (size_t i = 0; i < len; i++) {
		crc ^= data[i];
		for (int b = 0; b < 8; b++)
			crc = (crc & 1) ? (uint16)((crc >> 1) ^ 0xA001) : (uint16)(crc >> 1);
	}
	return crc;
}

class RncWriter {
public:
	// One step of a block: a literal run, then (except for a block's last step) a back
	// reference of distance >= 1 and length >= 2.
	struct Step {
		std::string literal;
		uint32 distance;
		uint32 length;
	};

	RncWriter() { putBits(0, 2); }

	// A block with the fixed tables, or with all three table counts 0 (keep the last ones).
	void block(const std::vector<Step> &steps, bool keepTables = false) {
		for (int t = 0; t < 3; t++) {
			if (keepTables) {
				putBits(0, 5);
				continue;
			}
			putBits(16, 5);
			for (int s = 0; s < 16; s++)
				putBits(4, 4);
		}
		putBits((uint32)steps.size() & 0xFFFF, 16);
		for (size_t i = 0; i < steps.size(); i++) {
			putValue((uint32)steps[i].literal.size());
			for (char c : steps[i].literal)
				_out.push_back((byte)c);
			if (i + 1 < steps.size()) {
				putValue(steps[i].distance - 1);
				putValue(steps[i].length - 2);
			}
		}
		_blocks++;
	}

	// Raw bits, for streams that are wrong on purpose.
	void putBits(uint32 value, int n) {
		for (int i = 0; i < n; i++) {
			if (_bitsInWord == 16) {
				_wordPos = _out.size();
				_out.push_back(0);
				_out.push_back(0);
				_bitsInWord = 0;
			}
			if ((value >> i) & 1)
				_out[_wordPos + (_bitsInWord >> 3)] |= (byte)(1 << (_bitsInWord & 7));
			_bitsInWord++;
		}
	}

	// The whole stream with its 18-byte header for the given unpacked data.
	std::vector<byte> finish(const std::vector<byte> &unpacked, int method = 1) const {
		std::vector<byte> s = {'R', 'N', 'C', (byte)method};
		putBE32(s, (uint32)unpacked.size());
		putBE32(s, (uint32)_out.size());
		putBE16(s, crc16(unpacked.data(), unpacked.size()));
		putBE16(s, crc16(_out.data(), _out.size()));
		s.push_back(0);
		s.push_back((byte)_blocks);
		s.insert(s.end(), _out.begin(), _out.end());
		return s;
	}

	// The coded data after the header.
	const std::vector<byte> &coded() const { return _out; }

	static void putBE32(std::vector<byte> &v, uint32 x) {
		for (int i = 3; i >= 0; i--)
			v.push_back((byte)(x >> (8 * i)));
	}
	static void putBE16(std::vector<byte> &v, uint16 x) {
		v.push_back((byte)(x >> 8));
		v.push_back((byte)x);
	}

private:
	// With every code 4 bits long the codes are the symbols in order, written bit-mirrored.
	void putSymbol(uint32 symbol) {
		uint32 mirrored = 0;
		for (int i = 0; i < 4; i++)
			if (symbol & (1u << i))
				mirrored |= 1u << (3 - i);
		putBits(mirrored, 4);
	}
	void putValue(uint32 v) {
		if (v < 2) {
			putSymbol(v);
			return;
		}
		uint32 s = 0;
		while ((v >> s) > 1)
			s++;
		// v = (1 << s) + rest; symbol s + 1 with s extra bits
		putSymbol(s + 1);
		putBits(v - (1u << s), (int)s);
	}

	std::vector<byte> _out;
	size_t _wordPos = 0;
	int _bitsInWord = 16;
	int _blocks = 0;
};

// Unpacked bytes of a list of steps (what the writer's block codes).
inline void expand(std::vector<byte> &out, const std::vector<RncWriter::Step> &steps) {
	for (size_t i = 0; i < steps.size(); i++) {
		out.insert(out.end(), steps[i].literal.begin(), steps[i].literal.end());
		if (i + 1 < steps.size())
			for (uint32 k = 0; k < steps[i].length; k++)
				out.push_back(out[out.size() - steps[i].distance]);
	}
}

} // End of namespace SkyTest

#endif
