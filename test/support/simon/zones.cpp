// Simon test data: zone files: animation scripts by opcode name, script files with their
// tables and palettes, and image files in every form with their encoders.
#include "support/simon/simon_data.h"

#include <cstdio>
#include <cstdlib>

namespace SimonData {

namespace {

// Pairs number and name explicitly, so a lookup does not depend on the position in the table.
struct VgaOpcodeName {
	int number;
	const char *name;
};

// One list serves all the games; whether a game has the opcode is decided in vgaOperands, not
// here.
const VgaOpcodeName kVgaNames[] = {
	{0, "RET"}, {1, "FADEOUT"}, {2, "CALL"}, {3, "NEW_SPRITE"}, {4, "FADEIN"}, {5, "SKIP_IF_NEQ"},
	{6, "SKIP_IFN_SIB_WITH_A"}, {7, "SKIP_IF_SIB_WITH_A"}, {8, "SKIP_IF_PARENT_IS"}, {9, "SKIP_IF_UNK3_IS"},
	{10, "DRAW"}, {11, "CLEAR_PATHFIND_ARRAY"}, {12, "DELAY"}, {13, "SET_SPRITE_OFFSET_X"},
	{14, "SET_SPRITE_OFFSET_Y"}, {15, "IDENT_WAKEUP"}, {16, "IDENT_SLEEP"}, {17, "SET_PATHFIND_ITEM"},
	{18, "JUMP_REL"}, {19, "CHAIN_TO"}, {20, "SET_CODE_WORD"}, {21, "JUMP_IF_CODE_WORD"},
	{22, "SET_SPRITE_PALETTE"}, {23, "SET_SPRITE_PRIORITY"}, {24, "SET_SPRITE_XY"}, {25, "HALT_SPRITE"},
	{26, "SET_WINDOW"}, {27, "RESET"}, {28, "DUMMY_28"}, {29, "STOP_ALL_SOUNDS"}, {30, "SET_BASE_DELAY"},
	{31, "SET_PALETTE_MODE"}, {32, "COPY_VAR"}, {33, "MOUSE_ON"}, {34, "MOUSE_OFF"}, {35, "VC35"},
	{36, "SAVELOAD_THING"}, {37, "SET_SPRITE_OFFSET_Y_BY_VAR"}, {38, "SKIP_IF_VAR_ZERO"}, {39, "SET_VAR"},
	{40, "ADD_VAR"}, {41, "SUB_VAR"}, {42, "DELAY_IF_NOT_EQ"}, {43, "SKIP_IF_BIT_CLEAR"}, {44, "SKIP_IF_BIT_SET"},
	{45, "SET_SPRITE_X"}, {46, "SET_SPRITE_Y"}, {47, "ADD_VAR_F"}, {48, "VC_48"}, {49, "SET_BIT"},
	{50, "CLEAR_BIT"}, {51, "CLEAR_HITAREA_BIT_0x40"}, {52, "PLAY_SOUND"}, {53, "DUMMY_53"}, {54, "DUMMY_54"},
	{55, "OFFSET_HIT_AREA"}, {56, "SLEEP_EX"}, {57, "DUMMY_57"}, {58, "UNK_58"}, {59, "KILL_MULTI_SPRITE"},
	{60, "KILL_SPRITE"}, {61, "INIT_SPRITE"}, {62, "FASTFADEOUT"}, {63, "FASTFADEIN"},
	{64, "SKIP_IF_SPEECH_ENDED"}, {65, "SLOW_FADE_IN"}, {66, "SKIP_IF_NZ"}, {67, "SKIP_IF_GE"}, {68, "SKIP_IF_LE"},
	{69, "PLAY_TRACK"}, {70, "QUEUE_MUSIC"}, {71, "CHECK_MUSIC_QUEUE"}, {72, "PLAY_TRACK_2"}, {73, "SET_MARK"},
	{74, "CLEAR_MARK"}, {75, "SETSCALE"}, {76, "SETSCALEXOFFS"}, {77, "SETSCALEYOFFS"}, {78, "COMPUTEXY"},
	{79, "COMPUTEPOSNUM"}, {80, "SETOVERLAYIMAGE"}, {81, "SETRANDOM"}, {82, "GETPATHVALUE"},
	{83, "PLAYSOUNDLOOP"}, {84, "STOPSOUNDLOOP"},
};

// Operand layouts, the same in every game unless vgaOperands says otherwise.
const char *const kVgaLayouts[85] = {
	"", "www", "w", "", "www", "ww", "w", "w", "ww", "ww",     // 0
	"", "", "", "w", "w", "w", "w", "", "w", "",               // 10
	"w", "w", "ww", "w", "", "", "wwwww", "", "wwww", "",      // 20
	"w", "w", "ww", "", "", "ww", "ww", "w", "w", "ww",        // 30
	"ww", "ww", "ww", "w", "w", "w", "w", "ww", "", "w",       // 40
	"w", "w", "", "www", "www", "www", "w", "", "www", "",     // 50
	"", "www", "", "", "", "", "ww", "ww", "ww", "ww",         // 60
	"ww", "", "ww", "bb", "bb", "ww", "www", "www", "", "w",   // 70
	"www", "ww", "w", "www", "",                               // 80
};

// The mask turns negative operands into their 16-bit two's complement form: -1 is written as FF
// FF, and -2 as FF FE or, in The Feeble Files, FE FF.
void putWord(ZoneGame g, std::string &s, int v) {
	if (g == kZoneFeeble)
		putLE16(s, (uint32_t)v & 0xFFFF);
	else
		putBE16(s, (uint32_t)v & 0xFFFF);
}

} // End of anonymous namespace

int vgaOpcodeNumber(const std::string &name) {
	for (const VgaOpcodeName &n : kVgaNames)
		if (name == n.name)
			return n.number;
	return -1;
}

bool vgaOperands(ZoneGame g, int opcode, std::string &layout) {
	// Opcode numbers run without gaps from 0, so one limit per game is enough: 0 to 63, 0 to 74
	// and 0 to 84. On failure the layout is left untouched.
	const int count = g == kZoneSimon1 ? 64 : (g == kZoneSimon2 ? 75 : 85);
	if (opcode < 0 || opcode >= count)
		return false;
	layout = kVgaLayouts[opcode];
	// These opcodes differ between the games, and the value assigned here replaces the table's.
	// For opcodes 3, 10, 12, 59 and 60 the empty table string is no statement about their
	// operands, so kVgaLayouts should not be read directly.
	switch (opcode) {
	case 3:
		layout = g == kZoneSimon1 ? "wwwww" : "wwwwww";
		break;
	case 10:
		layout = g == kZoneSimon1 ? "wwwww" : "wwwwb";
		break;
	case 12:
		layout = g == kZoneSimon1 ? "w" : "b";
		break;
	case 24:
		layout = g == kZoneSimon1 ? "wwww" : "wwwb";
		break;
	case 52:
		layout = g == kZoneFeeble ? "www" : "w";
		break;
	case 59:
		layout = g == kZoneSimon1 ? "" : "www";
		break;
	case 60:
		layout = g == kZoneSimon1 ? "w" : "ww";
		break;
	default:
		break;
	}
	return true;
}

// Resolves the name and hands over to the numeric form, which does the checking and writing.
VgaScript &VgaScript::op(const std::string &name, const std::vector<int> &operands) {
	const int n = vgaOpcodeNumber(name);
	if (n < 0)
		builderMisuse("unknown VGA opcode " + name);
	return op(n, operands);
}

// Writes the opcode first, as a word in Simon 1 and as a byte otherwise, then the operands in the
// widths the layout gives. DELAY with operand 5 is 00 0C 00 05 in Simon 1 but 0C 05 in Simon 2. A
// wrong opcode or operand count ends in builderMisuse, which does not return, so no half-written
// script is ever used.
VgaScript &VgaScript::op(int opcode, const std::vector<int> &operands) {
	if (_game == kZoneSimon1)
		putBE16(_bytes, (uint32_t)opcode);
	else
		_bytes += (char)opcode;
	std::string layout;
	if (!vgaOperands(_game, opcode, layout))
		builderMisuse("VGA opcode " + std::to_string(opcode) + " is not in this game");
	// Opcode 17 takes its point list as it comes.
	if (opcode == 17) {
		// The list has no fixed length, so the count check below is passed over, and no end mark
		// is added: the caller supplies every word.
		for (int v : operands)
			putWord(_game, _bytes, v);
		return *this;
	}
	if (layout.size() != operands.size())
		builderMisuse("VGA opcode " + std::to_string(opcode) + " takes " + layout);
	for (size_t i = 0; i < layout.size(); i++) {
		// A byte operand keeps only its low eight bits.
		if (layout[i] == 'b')
			_bytes += (char)operands[i];
		else
			putWord(_game, _bytes, operands[i]);
	}
	return *this;
}

// Adds data that belongs to no opcode, or an operand written by hand, without any check against a
// layout.
VgaScript &VgaScript::word(int v) {
	putWord(_game, _bytes, v);
	return *this;
}

VgaScript &VgaScript::raw(const std::string &bytes) {
	_bytes += bytes;
	return *this;
}

namespace {

// Header words, palettes, the second header and the two tables; the scripts follow.
uint32_t zoneScriptsStart(const ZoneScriptFile &f, uint32_t &secondHeader, uint32_t &seqTable, uint32_t &spriteTable) {
	// Computes the layout for both scriptOffsets and build, so the offsets in the tables agree
	// with what is written. The sizes 6, 16, 8 and 6 must match the strings build creates. With
	// one palette, one sequence and two sprites in Simon 1, the second header is at 6 + 96 = 102,
	// the tables at 118 and 126, and the scripts at 138.
	const uint32_t paletteSize = f.game == kZoneFeeble ? 768 : 96;
	secondHeader = 6 + paletteSize * (uint32_t)f.palettes.size();
	seqTable = secondHeader + 16;
	spriteTable = seqTable + 8 * (uint32_t)f.sequences.size();
	return spriteTable + 6 * (uint32_t)f.sprites.size();
}

} // End of anonymous namespace

// Walks the scripts in the order build appends them, sequences before sprites, adding up their
// sizes. Changing the order in one place means changing it in the other.
std::vector<uint32_t> ZoneScriptFile::scriptOffsets() const {
	uint32_t h, q, t;
	uint32_t at = zoneScriptsStart(*this, h, q, t);
	std::vector<uint32_t> out;
	for (const auto &s : sequences) {
		out.push_back(at);
		at += (uint32_t)s.second.size();
	}
	for (const auto &s : sprites) {
		out.push_back(at);
		at += (uint32_t)s.second.size();
	}
	return out;
}

// Every position is known before the first byte is written, so the file is simply appended front
// to back: first header, palettes, second header, sequence table, sprite table, scripts. Positions
// are stored through putWord as 16 bits, so the scripts must start below 65536.
std::string ZoneScriptFile::build() const {
	uint32_t second, seqTable, spriteTable;
	zoneScriptsStart(*this, second, seqTable, spriteTable);
	const std::vector<uint32_t> offsets = scriptOffsets();
	std::string s(6, '\0');
	std::string w;
	putWord(game, w, (int)second);
	// The first header holds only the position of the second, in a different word for The Feeble
	// Files.
	s.replace(game == kZoneFeeble ? 2 : 4, 2, w);
	const size_t paletteSize = game == kZoneFeeble ? 768 : 96;
	for (const std::string &p : palettes) {
		std::string pal = p;
		// Each palette gets its full size, zero-filled or cut, because the second header's
		// position was computed from the palette count alone.
		pal.resize(paletteSize, '\0');
		s += pal;
	}
	std::string header(16, '\0');
	// Replaces exactly two bytes, so the buffer keeps its length and the table sizes stay as
	// computed.
	auto setWord = [&](std::string &buf, size_t at, int v) {
		std::string x;
		putWord(game, x, v);
		buf.replace(at, 2, x);
	};
	// The Feeble Files' header gets the sprite count and both table positions but no sequence
	// count; the other games' header gets both counts.
	if (game == kZoneFeeble) {
		setWord(header, 4, (int)sprites.size());
		setWord(header, 8, (int)seqTable);
		setWord(header, 12, (int)spriteTable);
	} else {
		setWord(header, 2, (int)sequences.size());
		setWord(header, 6, (int)sprites.size());
		setWord(header, 10, (int)seqTable);
		setWord(header, 14, (int)spriteTable);
	}
	s += header;
	for (size_t i = 0; i < sequences.size(); i++) {
		std::string e(8, '\0');
		setWord(e, 0, sequences[i].first);
		// The id comes first in either form; only the place of the script's offset differs.
		setWord(e, game == kZoneFeeble ? 4 : 6, (int)offsets[i]);
		s += e;
	}
	for (size_t i = 0; i < sprites.size(); i++) {
		std::string e(6, '\0');
		// In The Feeble Files the offset comes first and the id last, the reverse of the other
		// games.
		setWord(e, game == kZoneFeeble ? 4 : 0, sprites[i].first);
		// The sprites' offsets follow those of all the sequences in the list, hence the shifted
		// index.
		setWord(e, game == kZoneFeeble ? 0 : 4, (int)offsets[sequences.size() + i]);
		s += e;
	}
	for (const auto &q : sequences)
		s += q.second;
	for (const auto &q : sprites)
		s += q.second;
	return s;
}

// The control byte's meaning is the opposite of iconRuns: below 0x80 it repeats one byte that many
// times plus one, from 0x80 up it copies 256 minus it bytes. AAAB becomes 02 41 FF 42. Empty input
// gives empty output.
std::string columnCode(const std::string &bytes) {
	std::string out;
	size_t i = 0;
	while (i < bytes.size()) {
		size_t run = 1;
		while (i + run < bytes.size() && run < 128 && bytes[i + run] == bytes[i])
			run++;
		if (run >= 2) {
			// Runs are 2 to 128 long, so this byte is 1 to 127.
			out += (char)(run - 1);
			out += bytes[i];
			i += run;
			continue;
		}
		// Copy until the next run of two or the copy's limit.
		size_t n = 0;
		while (i + n < bytes.size() && n < 128 && !(i + n + 1 < bytes.size() && bytes[i + n] == bytes[i + n + 1]))
			n++;
		if (n == 0)
			n = 1;
		// Copies are 1 to 128 long, so this byte is 255 down to 128 and cannot be taken for a
		// repeat.
		out += (char)(256 - n);
		out.append(bytes, i, n);
		i += n;
	}
	return out;
}

namespace {

// Pixels past the end of the vector read as 0, so a short or empty pixel list gives a blank
// remainder. Only the end is checked: x must stay below the width, or the pixel comes from the
// next row.
uint8_t pixelAt(const ImageDef &img, int x, int y) {
	const size_t i = (size_t)y * img.width + x;
	return i < img.pixels.size() ? img.pixels[i] : 0;
}

// Bytes of two pixels (high nibble left), column by column of byte-columns.
std::string nibbleColumns(const ImageDef &img, int x0, int columns) {
	// Each byte-column covers two pixels and gives height bytes, top to bottom. The cast drops the
	// high bits of the left pixel and the mask those of the right one, so both keep four bits.
	std::string s;
	for (int c = 0; c < columns; c++)
		for (int y = 0; y < img.height; y++)
			s += (char)((pixelAt(img, x0 + c * 2, y) << 4) | (pixelAt(img, x0 + c * 2 + 1, y) & 15));
	return s;
}

// Turns one image into its stored bytes; the size and the compressed mark are left to imageFile.
// The uncompressed and packed forms go row by row, the column-coded ones column by column.
std::string imageData(ZoneGame g, const ImageDef &img) {
	std::string s;
	switch (img.form) {
	case kImage4Bit:
		for (int y = 0; y < img.height; y++)
			for (int x = 0; x < img.width; x += 2)
				s += (char)((pixelAt(img, x, y) << 4) | (pixelAt(img, x + 1, y) & 15));
		break;
	case kImage4BitCompressed:
		// All columns are coded as one stream, so a run may go on from the foot of one column into
		// the top of the next.
		s = columnCode(nibbleColumns(img, 0, img.width / 2));
		break;
	case kImage8Bit:
	case kImageFeeble:
		for (int y = 0; y < img.height; y++)
			for (int x = 0; x < img.width; x++)
				s += (char)pixelAt(img, x, y);
		break;
	case kImage8BitPacked:
		for (int y = 0; y < img.height; y++)
			for (int x = 0; x < img.width; x += 8) {
				// Eight 5-bit pixels fill 40 bits with the leftmost pixel on top, written highest
				// byte first. The pixels 1, 0, 0, 0, 0, 0, 0, 0 give 08 00 00 00 00. The width
				// should be a multiple of 8, as each group reads eight pixels.
				uint64_t bits = 0;
				for (int p = 0; p < 8; p++)
					bits = (bits << 5) | (pixelAt(img, x + p, y) & 31);
				for (int k = 4; k >= 0; k--)
					s += (char)((bits >> (k * 8)) & 0xFF);
			}
		break;
	case kImageFeebleCompressed: {
		std::string columns;
		for (int x = 0; x < img.width; x++)
			for (int y = 0; y < img.height; y++)
				columns += (char)pixelAt(img, x, y);
		s = columnCode(columns);
		break;
	}
	case kImageScrolling: {
		// Only whole strips of 8 pixels are written, so the width should be a multiple of 8.
		const int strips = img.width / 8;
		std::vector<std::string> coded;
		for (int strip = 0; strip < strips; strip++) {
			std::string columns;
			for (int c = 0; c < 8; c++)
				for (int y = 0; y < img.height; y++)
					columns += (char)pixelAt(img, strip * 8 + c, y);
			// Each strip is coded by itself, so no run crosses into the next one and a strip can
			// be decoded from its own offset.
			coded.push_back(columnCode(columns));
		}
		uint32_t at = 4u * (uint32_t)strips;
		for (int strip = 0; strip < strips; strip++) {
			// An offset counts from its own table entry, not from the start of the table. With two
			// strips, the first coded in 10 bytes, the entries are 8 and 18 - 4 = 14; the second
			// entry lies at byte 4, and 4 + 14 = 18 is where its strip begins.
			putBE32(s, at - 4u * (uint32_t)strip);
			at += (uint32_t)coded[strip].size();
		}
		for (const std::string &c : coded)
			s += c;
		break;
	}
	}
	(void)g;
	return s;
}

} // End of anonymous namespace

// The table has one entry more than there are images, for the zeroed entry 0, so its size is known
// beforehand and each offset can be set as the data grows. With two images the table takes 24
// bytes and image 1 starts at byte 24.
std::string imageFile(ZoneGame g, const std::vector<ImageDef> &images) {
	const uint32_t table = 8u * (uint32_t)(images.size() + 1);
	std::string entries(8, '\0'), data;
	for (const ImageDef &img : images) {
		const uint32_t offset = table + (uint32_t)data.size();
		data += imageData(g, img);
		const bool compressed = img.form == kImage4BitCompressed || img.form == kImage8BitPacked ||
		                        img.form == kImageFeebleCompressed || img.form == kImageScrolling;
		std::string e;
		if (g == kZoneFeeble) {
			putLE32(e, offset);
			// The compressed mark is the top bit of the height word here, while the other games
			// have a flags byte of their own for it.
			putLE16(e, (uint32_t)img.height | (compressed ? 0x8000 : 0));
			putLE16(e, (uint32_t)img.width);
		} else {
			putBE32(e, offset);
			e += (char)((compressed ? 0x80 : 0) | img.extraFlags);
			// The height has a single byte in this form, so it can be 255 at most.
			e += (char)img.height;
			putBE16(e, (uint32_t)img.width);
		}
		entries += e;
	}
	return entries + data;
}

std::string vgaFileName(int id, int type) {
	char name[32];
	// Two consecutive ids share a number because of the halving: ids 4 and 5 with type 2 both give
	// 0022.VGA. The type digit comes from the argument and not from the id.
	snprintf(name, sizeof(name), "%.3d%d.VGA", id / 2, type);
	return name;
}

} // End of namespace SimonData
