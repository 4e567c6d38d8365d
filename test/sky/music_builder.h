// Synthetic music files for the sequencer and channel tests, laid out as the game's files of
// version 372: the AdLib file with its OPL tables, the MIDI file with its MT-32 data.
#ifndef TEST_SKY_MUSIC_BUILDER_H
#define TEST_SKY_MUSIC_BUILDER_H

#include "common/types.h"

#include <vector>

namespace SkyTest {

class MusicFile {
public:
	// Where the AdLib tables of version 372 lie.
	enum {
		kFrequencyTable = 2046,
		kOperatorTable = 3582,
		kLevelTable = 3600,
		kOplInitList = 3729,
		kRegisterCache = 3935,
		kAdlibTableAt = 4609,
		kInstrumentTableAt = 4613,
		kAdlibTable = 4700,
		kInstrumentTable = 6000, // 128 note bytes, then 16-byte records
		kAdlibSize = 12000
	};
	// The MIDI file.
	enum { kMidiTableAt = 2012, kSysExAt = 2016, kMidiTable = 2100, kSysEx = 3000, kMidiSize = 9000 };

	struct Piece {
		byte tempoA, tempoB;
		std::vector<std::vector<byte>> channels; // byte code of each channel
	};

	// Frequency entry i is 0x100 + i (with bit 10, the block's first bit, from step 448 on,
	// as in the game's table); level entry i is 63 - (i & 63); the register list sets
	// registers 1 and 0xBD.
	static MusicFile adlib() {
		MusicFile f(kAdlibSize);
		for (uint32 i = 0; i < 768; i++)
			f.put16(kFrequencyTable + 2 * i, (uint16)(0x100 + i + (i >= 448 ? 0x400 : 0)));
		static const byte kOperators[18] = {0, 3, 1, 4, 2, 5, 8, 11, 9, 12, 10, 13, 16, 19, 17, 20, 18, 21};
		for (uint32 i = 0; i < 18; i++)
			f.data[kOperatorTable + i] = kOperators[i];
		for (uint32 i = 0; i < kOplInitList - kLevelTable; i++)
			f.data[kLevelTable + i] = (byte)(63 - (i & 63));
		const byte init[] = {0x01, 0x20, 0xBD, 0xC0, 0, 0};
		for (uint32 i = 0; i < sizeof(init); i++)
			f.data[kOplInitList + i] = init[i];
		f.put16(kAdlibTableAt, kAdlibTable);
		f.put16(kInstrumentTableAt, kInstrumentTable);
		f._table = kAdlibTable;
		return f;
	}
	static MusicFile midi() {
		MusicFile f(kMidiSize);
		f.put16(kMidiTableAt, kMidiTable);
		f.put16(kSysExAt, kSysEx);
		f._table = kMidiTable;
		// No timbres, no patches.
		f.data[kSysEx] = 0;
		f.data[kSysEx + 1] = 0x80;
		return f;
	}

	// Instrument record n (16 bytes) and the note-to-instrument entries.
	void instrument(uint32 n, const std::vector<byte> &record) {
		for (uint32 i = 0; i < record.size() && i < 16; i++)
			data[kInstrumentTable + 128 + 16 * n + i] = record[i];
	}
	void noteInstrument(uint32 note, byte instrument) { data[kInstrumentTable + note] = instrument; }

	// Writes the piece table and the channels' byte code behind it; returns the file
	// offset of each channel's code, piece by piece.
	std::vector<std::vector<uint32>> setPieces(const std::vector<Piece> &pieces) {
		std::vector<std::vector<uint32>> starts;
		const uint32 list = 3; // the piece list follows the count and its own offset
		data[_table] = (byte)pieces.size();
		put16(_table + 1, (uint16)list);
		uint32 pos = list + 2 * (uint32)pieces.size();
		std::vector<uint32> pieceAt;
		for (const Piece &p : pieces) {
			pieceAt.push_back(pos);
			pos += 3 + 2 * (uint32)p.channels.size();
		}
		for (size_t i = 0; i < pieces.size(); i++) {
			const Piece &p = pieces[i];
			put16(_table + list + 2 * (uint32)i, (uint16)pieceAt[i]);
			data[_table + pieceAt[i]] = p.tempoA;
			data[_table + pieceAt[i] + 1] = p.tempoB;
			data[_table + pieceAt[i] + 2] = (byte)p.channels.size();
			std::vector<uint32> chStarts;
			for (size_t c = 0; c < p.channels.size(); c++) {
				put16(_table + pieceAt[i] + 3 + 2 * (uint32)c, (uint16)pos);
				chStarts.push_back(_table + pos);
				for (byte b : p.channels[c])
					data[_table + pos++] = b;
			}
			starts.push_back(chStarts);
		}
		return starts;
	}

	void put16(uint32 pos, uint16 v) {
		data[pos] = (byte)v;
		data[pos + 1] = (byte)(v >> 8);
	}
	uint16 get16(uint32 pos) const { return (uint16)(data[pos] | data[pos + 1] << 8); }

	std::vector<byte> data;

private:
	explicit MusicFile(uint32 size) : data(size, 0), _table(0) {}
	uint32 _table;
};

} // End of namespace SkyTest

#endif
