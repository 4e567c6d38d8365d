// Fuzz target: the NES cartridge image as data files, read by a fixed piece table over the
// input (every kind of piece at its own place); byte 0 picks the room files built after the index.
// Links with: pellmar_scumm
#include "common/md5.h"
#include "scumm/file_nes.h"
#include "scumm_fuzz_engine.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Holds the pieces and the raw pointers into them: lists and tables point into the vectors of
// kinds, and tables.md5 into the md5 string, so a copy would still point at the first object's
// storage.
struct FuzzTables {
	std::vector<Scumm::NesPiece> kinds[15];
	std::vector<const Scumm::NesPiece *> lists[54];
	Scumm::NesCartridgeTables tables;
	std::string md5;

	// Files count from 1, so file 1 fills lists[0]; file 0 puts the piece in no list. All four
	// offset and length entries get the same values.
	void place(int kind, int row, uint32 offset, uint16 length, int file) {
		Scumm::NesPiece &p = kinds[kind][row];
		for (int r = 0; r < 4; r++) {
			p.offset[r] = offset;
			p.length[r] = length;
		}
		p.kind = kind;
		if (file)
			lists[file - 1].push_back(&p);
	}

	FuzzTables() {
		static const int rows[15] = {0, 1, 55, 179, 82, 25, 40, 2, 2, 2, 2, 2, 2, 1, 1};
		// Full size before the first place(), because place() keeps addresses of these elements
		// and a later resize could move them. Rows never placed stay as default pieces.
		for (int k = 1; k <= 14; k++)
			kinds[k].assign(rows[k], Scumm::NesPiece());
		place(Scumm::kNesGlobalData, 0, 16, 775, 0);
		// The rooms follow the global data without a gap: 16 + 775 = 791 for room 1, 799 for room
		// 2, up to 1215 for room 54. Row 0 stays unplaced.
		for (int r = 1; r <= 54; r++)
			place(Scumm::kNesRoom, r, 791 + (r - 1) * 8, 8, r);
		place(Scumm::kNesRoomGraphics, 0, 1300, 60, 1);
		place(Scumm::kNesRoomGraphics, 1, 1400, 60, 2);
		for (int i = 1; i <= 4; i++)
			place(Scumm::kNesScript, i, 1500 + i * 10, 10, 1);
		for (int i = 0; i < 4; i++)
			place(Scumm::kNesSound, i, 1600 + i * 40, 40, 2);
		place(Scumm::kNesCostume, 0, 1800, 20, 3);
		// Five 16-byte pieces make one set of 80 bytes, so set 0 covers 1900 to 1979 and set 1
		// starts at 1980.
		for (int set = 0; set < 2; set++) {
			place(Scumm::kNesSpriteDescriptions, set, 1900 + set * 80, 16, 54);
			place(Scumm::kNesSpriteLengths, set, 1916 + set * 80, 16, 54);
			place(Scumm::kNesSpriteOffsets, set, 1932 + set * 80, 16, 54);
			place(Scumm::kNesSpriteData, set, 1948 + set * 80, 16, 54);
			place(Scumm::kNesSpritePalettes, set, 1964 + set * 80, 16, 54);
		}
		place(Scumm::kNesCostumeGraphics, 0, 2100, 100, 54);
		place(Scumm::kNesCharset, 0, 2200, 144, 54);
		place(Scumm::kNesPrepositions, 0, 2400, 14, 54);
		// A null pointer ends each list, so it has to come after the last place().
		for (int f = 0; f < 54; f++)
			lists[f].push_back(nullptr);
		memset(&tables, 0, sizeof(tables));
		tables.globalData = kinds[1].data();
		tables.rooms = kinds[2].data();
		tables.scripts = kinds[3].data();
		tables.sounds = kinds[4].data();
		tables.costumes = kinds[5].data();
		tables.roomGraphics = kinds[6].data();
		tables.costumeGraphics = kinds[7].data();
		tables.spritePalettes = kinds[8].data();
		tables.spriteDescriptions = kinds[9].data();
		tables.spriteLengths = kinds[10].data();
		tables.spriteOffsets = kinds[11].data();
		tables.spriteData = kinds[12].data();
		tables.charset = kinds[13].data();
		tables.prepositions = kinds[14].data();
		// Taken last, since a push_back may reallocate a list and leave an earlier data() pointer
		// dangling.
		for (int f = 0; f < 54; f++)
			tables.files[f] = lists[f].data();
	}
};

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	ScummFuzz::fuzzDetector();
	// Built once and kept, as the pieces don't depend on the input; just the digest changes.
	static FuzzTables *t = new FuzzTables();
	FuzzSupport::writeScratchFile("fuzz.prg", data, size);
	const std::string path = FuzzSupport::scratchDir() + "/fuzz.prg";
	// The input is the release the tables describe.
	byte digest[16];
	if (!Common::md5_file(path.c_str(), digest, nullptr, 0))
		return 0;
	// 32 hex digits and a terminator; each pair's terminator is overwritten by the next pair.
	char text[33];
	for (int i = 0; i < 16; i++)
		snprintf(text + 2 * i, 3, "%02x", digest[i]);
	t->md5 = text;
	// Set again for each input, after the assignment, which may move the string's buffer.
	t->tables.md5[0] = t->md5.c_str();
	Scumm::setNesCartridgeTables(&t->tables);
	Scumm::ScummNESFile file;
	FuzzSupport::guarded([&] {
		if (!file.open(path.c_str()))
			return;
		file.setXorByte(0xFF);
		file.openSubFile("00.LFL");
		for (int i = 0; i < 3; i++) {
			char name[16];
			// Names run from 00 to 55: a first byte of 60 gives 04, 08 and 12.
			snprintf(name, sizeof(name), "%02d.LFL", (data[0] * (i + 1)) % 56);
			if (file.openSubFile(name)) {
				byte buf[64];
				file.read(buf, sizeof(buf));
			}
		}
	});
	file.close();
	Scumm::setNesCartridgeTables(nullptr);
	return 0;
}
