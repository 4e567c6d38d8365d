// Simon engine: the developer's dumps: game-script instructions and subroutines,
// animation scripts, the sprite list, and images written as BMP files.
#include "simon/simon.h"

#include "common/debug.h"
#include "simon/column_decoder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Simon {

namespace {

// Turns game data into readable text in _dumpFile and into 8-bit BMP files in _dumpFolder. The
// text side rests on two disassemblers, dumpOpcode for game scripts and dumpVgaCode for animation
// scripts: they step a code pointer along by the operand letters of an opcode, while the methods
// around them find where the scripts begin and end and print the headings. The image side runs
// from dumpImage or dumpZoneImages through writeImageBmp, which unpacks columns into a flat pixel
// array, to writeBmpFile. _dumpFile must be open before a text method is called.
struct ScriptOpcodeName {
	uint8 number;
	const char *name;
	const char *ffName; // null: the same
	uint8 games;        // 1 Simon 1, 2 Simon 2, 4 The Feeble Files
	uint8 vars;         // bit n: operand n names a variable
	uint8 kind;         // 0 action, 1 condition, 2 ends the line
};

// The rows come from the shared opcode list, with its handler column dropped. One number may have
// several rows for different games, so a lookup must test the games bits as well as the number.
const ScriptOpcodeName kScriptOpcodeNames[] = {
#define SIMON_SCRIPT_OPCODE(n, handler, name, ffName, games, vars, kind) {n, name, ffName, games, vars, kind},
#include "simon/script_opcodes.h"
#undef SIMON_SCRIPT_OPCODE
};

// Indexed by game type, then by opcode. The macro ignores n and a name lands by its position, so
// the list must run in order from 1 without gaps. Slots left over are null.
const char *const kVgaOpcodeNames[3][85] = {
	{"RET",
#define SIMON_VGA_OPCODE(n, name, s1, s2, ff) s1,
#include "simon/vga_opcodes.h"
#undef SIMON_VGA_OPCODE
	},
	{"RET",
#define SIMON_VGA_OPCODE(n, name, s1, s2, ff) s2,
#include "simon/vga_opcodes.h"
#undef SIMON_VGA_OPCODE
	},
	{"RET",
#define SIMON_VGA_OPCODE(n, name, s1, s2, ff) ff,
#include "simon/vga_opcodes.h"
#undef SIMON_VGA_OPCODE
	},
};

// The operand letters a VGA dump prints for an opcode.
const char *vgaDumpLetters(uint op, int game) {
	// Letters: b a byte, d a word that may stand for a variable, i a plain word, v a variable's
	// number, q a list of word pairs, x the end of the script. Where Simon 1 differs, it is often
	// a word operand that the later games store as a byte.
	const bool s1 = game == GType_SIMON1, ff = game == GType_FF;
	switch (op) {
	case 0:
	case 25:
		return "x";
	case 1: case 4:
		return "ddd";
	case 2: case 6: case 7: case 13: case 14: case 15: case 16: case 23: case 30: case 31: case 43: case 44:
	case 49: case 50: case 51: case 82:
		return "d";
	case 3: case 26:
		return "ddddd";
	case 5: case 39: case 40: case 41: case 42:
		return "vd";
	case 8: case 9: case 20: case 22: case 35: case 36: case 69: case 70: case 72: case 75: case 81:
		return "dd";
	case 10:
		return s1 ? "ddddd" : "ddddb";
	case 12:
		return s1 ? "d" : "b";
	case 17:
		return "dq";
	case 18: case 21:
		return "i";
	case 24:
		return s1 ? "diid" : "diib";
	case 28:
		return "dddd";
	case 32: case 47:
		return "vv";
	case 37: case 38: case 45: case 46:
		return "v";
	case 52:
		return ff ? "ddd" : "d";
	case 53:
		return ff ? "ddd" : "dd";
	case 54: case 55: case 61: case 76: case 77: case 80: case 83:
		return "ddd";
	case 56:
		return s1 ? "" : "i";
	case 59:
		return s1 ? "" : "ddd";
	case 60:
		return s1 ? "d" : "dd";
	case 73: case 74:
		return "bb";
	default:
		return "";
	}
}

// Opens a new file for writing, never one that exists or a link.
FILE *createDumpFile(const char *path) {
	// O_EXCL makes the open fail when the name is already taken, so an earlier dump is not
	// overwritten.
	const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
	if (fd < 0)
		return nullptr;
	// On success the stream owns the descriptor and the caller's fclose ends both. If fdopen fails
	// the descriptor is still ours and has to be closed here.
	FILE *f = fdopen(fd, "wb");
	if (!f)
		close(fd);
	return f;
}

// Bits above the low 16 are dropped. 1078 is 0x436 and goes out as 0x36, 0x04.
void putLE16(std::vector<byte> &out, uint v) {
	out.push_back((byte)v);
	out.push_back((byte)(v >> 8));
}

void putLE32(std::vector<byte> &out, uint32 v) {
	putLE16(out, v & 0xFFFF);
	putLE16(out, v >> 16);
}

} // End of anonymous namespace

// ---- game scripts ----

const byte *SimonEngine::dumpOpcode(const byte *code, const byte *end) {
	// Without an end from the caller, the end of the tables heap is the limit for the reads below.
	if (!end)
		end = _tablesHeap + _tablesHeapSize;
	if (!code || code >= end)
		return nullptr;
	// Returns the address of the next instruction, or null when the line is over: at the 255
	// marker, at an opcode this game lacks, at cut-off operands, or after an opcode of kind 2.
	const uint op = *code++;
	if (op == 255)
		return nullptr;
	const int game = getGameType();
	const ScriptOpcodeName *entry = nullptr;
	for (const ScriptOpcodeName &e : kScriptOpcodeNames)
		if (e.number == op && (e.games & (1 << game)))
			entry = &e;
	const char *format = opcodeFormat(op);
	if (!entry || !format)
		return nullptr;
	fprintf(_dumpFile, "%s ", (game == GType_FF && entry->ffName) ? entry->ffName : entry->name);

	auto byteAt = [&](uint &v) {
		if (code >= end)
			return false;
		v = *code++;
		return true;
	};
	auto wordAt = [&](uint &v) {
		// Checked for both bytes before either is read; the word is stored high byte first.
		if (code + 2 > end)
			return false;
		v = (uint)((code[0] << 8) | code[1]);
		code += 2;
		return true;
	};

	int operand = 0;
	// The format is read up to a space, not to its null, so the strings from opcodeFormat must
	// contain one. The operand count runs along to pick the matching bit of vars.
	for (const char *f = format; *f != ' '; f++, operand++) {
		const bool variable = (entry->vars >> operand) & 1;
		uint v;
		switch (*f) {
		case 'B':
			if (!byteAt(v))
				return nullptr;
			// 255 is an escape: the next byte is the number of a variable that holds the value.
			// The bytes 255, 12 print as [12], or as [[12]] when the operand itself names a
			// variable.
			if (v == 255) {
				if (!byteAt(v))
					return nullptr;
				fprintf(_dumpFile, variable ? "[[%d]] " : "[%d] ", v);
			} else {
				fprintf(_dumpFile, variable ? "[%d] " : "%d ", v);
			}
			break;
		case 'I': {
			if (!wordAt(v))
				return nullptr;
			// The special items are negative, so the word is taken as signed: 0xFFFF becomes -1
			// and prints as ITEM_M1.
			const int16 item = (int16)v;
			switch (item) {
			case -9:
				fprintf(_dumpFile, "ITEM_A_PARENT ");
				break;
			case -7:
				fprintf(_dumpFile, "ITEM_0 ");
				break;
			case -5:
				fprintf(_dumpFile, "ITEM_1 ");
				break;
			case -3:
				fprintf(_dumpFile, "ITEM_M3 ");
				break;
			case -1:
				fprintf(_dumpFile, "ITEM_M1 ");
				break;
			default:
				fprintf(_dumpFile, "<%d> ", item);
				break;
			}
			break;
		}
		case 'T': {
			if (!wordAt(v))
				return nullptr;
			// Tested first, because 0xFFFF would otherwise count as an id in the local range from
			// 0x8000 up.
			if (v == 0xFFFF) {
				fprintf(_dumpFile, "NULL_STRING ");
				break;
			}
			// The text as far as it is in memory: a dump pages no text file in.
			const char *text = "";
			if (v < 0x8000 && v < _stringTableFill && _stringTable[v])
				text = (const char *)_stringTable[v];
			else if (v >= 0x8000 && v >= _localStringFirstId && v < _localStringLastId)
				text = (const char *)localStringById(v);
			// The precision caps the text at 179 characters. A string that is not in memory shows
			// as empty quotes, with its id still there to identify it.
			fprintf(_dumpFile, "\"%.179s\"(%d) ", text, v);
			break;
		}
		case 'N':
			if (!wordAt(v))
				return nullptr;
			// Values from 30000 to 30511 stand for variables 0 to 511, so 30005 prints as [5].
			// Other values print as signed numbers.
			if (v >= 30000 && v < 30512)
				fprintf(_dumpFile, "[%d] ", v - 30000);
			else
				fprintf(_dumpFile, "%d ", (int16)v);
			break;
		default:
			if (!wordAt(v))
				return nullptr;
			fprintf(_dumpFile, "%d ", (int16)v);
			break;
		}
	}
	// The arrow shows that what follows on the script line depends on this condition.
	if (entry->kind == 1)
		fprintf(_dumpFile, "-> ");
	fprintf(_dumpFile, "\n");
	return entry->kind == 2 ? nullptr : code;
}

void SimonEngine::printSubroutineLine(SubroutineLine *line, Subroutine *sub) {
	fprintf(_dumpFile, "; ****\n");
	// In subroutine 0 the lines carry a verb and two nouns, so these are printed as the line's
	// heading.
	if (sub->id == 0)
		fprintf(_dumpFile, "; verb=%d, noun1=%d, noun2=%d\n", line->verb, line->noun1, line->noun2);
	const byte *code = lineCode(sub, line);
	// The loop has no body: dumpOpcode prints an instruction and hands back the next one until it
	// returns null.
	while ((code = dumpOpcode(code)) != nullptr) {
	}
}

void SimonEngine::dumpSubroutine(Subroutine *sub) {
	fprintf(_dumpFile, "\n******************************************\n;Subroutine, ID=%d:\nSUB_%d:\n", sub->id, sub->id);
	uint steps = 0;
	// The step limit of 65536 lines ends the dump even if the next links form a circle.
	for (SubroutineLine *line = lineAt(sub, sub->first); line && steps < 0x10000; line = lineAt(sub, line->next), steps++)
		printSubroutineLine(line, sub);
	fprintf(_dumpFile, "\nEND ******************************************\n");
	// Flushed per subroutine, so finished ones are in the file even if the program stops during a
	// later one.
	fflush(_dumpFile);
}

void SimonEngine::printAllSubroutines() {
	for (Subroutine *sub = _subroutineList; sub; sub = subroutineAt(sub->next))
		dumpSubroutine(sub);
}

// ---- animation scripts ----

void SimonEngine::dumpVgaCode(const byte *code, const byte *end, bool oneOnly) {
	const int game = getGameType();
	const bool simon1 = game == GType_SIMON1;
	// The word that closes a list of pairs differs by game.
	const uint endWord = game == GType_FF ? 9999 : 999;
	auto word = [&](uint &v) {
		if (code + 2 > end)
			return false;
		v = readGameUint16(code);
		code += 2;
		return true;
	};
	for (;;) {
		uint op;
		// Simon 1 stores an opcode as a word, the other games as a byte.
		if (simon1) {
			if (!word(op))
				return;
		} else {
			if (code >= end)
				return;
			op = *code++;
		}
		// This check has to come before the opcode is used as an index into the name table.
		if (op >= (uint)_vgaOpcodeCount)
			error("Invalid opcode %x\n", op);
		const byte *operands = code;
		const char *name = kVgaOpcodeNames[game][op];
		fprintf(_dumpFile, "%.2d: %s ", op, name ? name : "");
		for (const char *f = vgaDumpLetters(op, game); *f; f++) {
			uint v;
			switch (*f) {
			case 'b':
				if (code >= end)
					return;
				fprintf(_dumpFile, "%d ", *code++);
				break;
			case 'd': {
				if (!word(v))
					return;
				// Words from -1 to -255 refer to a variable, and its value at the time of the dump
				// is printed: -5 shows variable 5. A word of -256 or below prints as it is.
				const int16 w = (int16)v;
				if (w < 0 && -w < 256)
					fprintf(_dumpFile, "%d ", _variableArray[-w]);
				else
					fprintf(_dumpFile, "%d ", w);
				break;
			}
			case 'i':
				if (!word(v))
					return;
				fprintf(_dumpFile, "%d ", (int16)v);
				break;
			// Pairs run until the end word turns up in the place of an x: 10, 20, 30, 40, 999
			// prints (10,20) (30,40) in Simon 1 and 2. The length varies, which is why opcode 17
			// is left out of the skip after this loop.
			case 'q':
				for (;;) {
					uint x, y;
					if (!word(x))
						return;
					if (x == endWord)
						break;
					if (!word(y))
						return;
					fprintf(_dumpFile, "(%d,%d) ", x, y);
				}
				break;
			case 'v':
				if (!word(v))
					return;
				fprintf(_dumpFile, "[%d] ", v);
				break;
			// Ends the whole listing, so it writes the newline that the return would otherwise
			// skip.
			case 'x':
				fprintf(_dumpFile, "\n");
				return;
			default:
				error("Invalid fmt string '%c' in decompile VGA", *f);
			}
		}
		// The letters of some opcodes cover fewer bytes than they take: go on after all of them.
		if (op != 17 && code < operands + vgaOperandLength(op))
			code = operands + vgaOperandLength(op);
		fprintf(_dumpFile, "\n");
		if (oneOnly)
			return;
	}
}

void SimonEngine::dumpVgaInstruction() {
	fprintf(_dumpFile, "%.5d %.5X: %5d %4d ", _vgaTickCount, (uint)(_zoneScripts ? _vgaScriptPos - _zoneScripts : 0),
	        _vgaSpriteId, _vgaSpriteZone);
	// The position is passed by value, so tracing an instruction does not move the running script.
	dumpVgaCode(_vgaScriptPos, _vgaScriptEnd, true);
}

void SimonEngine::printSpriteScript(const byte *script, uint zone, uint id) {
	const VgaZoneEntry &z = _vgaBufferPointers[zone < kVgaZoneCount ? zone : 0];
	const byte *file = z.scriptFile;
	const bool inFile = file && script >= file && script < file + z.scriptSize;
	fprintf(_dumpFile, "; address=%x, vgafile=%d  vgasprite=%d\n", inFile ? (uint)(script - file) : 0, zone, id);
	// A script outside the zone's file has no known end. Passing the script itself as the end
	// gives an empty range, and just the heading and the end mark are printed.
	dumpVgaCode(script, inFile ? file + z.scriptSize : script, false);
	fprintf(_dumpFile, "; end\n");
}

void SimonEngine::printZoneScripts(const byte *file, uint32 size) {
	// Offsets come from the file itself, so a word that does not fit inside it reads as -1 and the
	// tests below stop on that.
	auto word = [&](uint32 at) -> int { return at + 2 <= size ? (int)readGameUint16(file + at) : -1; };
	const int header = word(4);
	if (header < 0)
		return;
	const int sprites = word(header + 6), spriteTable = word(header + 14);
	const int sequences = word(header + 2), sequenceTable = word(header + 10);
	// Sprite rows are 6 bytes, with the id at 0 and the script offset at 4. The first bad row ends
	// the table. A count of -1 from a cut-off header skips the loop.
	for (int i = 0; i < sprites && spriteTable >= 0; i++) {
		const int id = word(spriteTable + i * 6), offset = word(spriteTable + i * 6 + 4);
		if (id < 0 || offset < 0 || (uint32)offset >= size)
			break;
		fprintf(_dumpFile, "; address=%x, vgafile=%d  vgasprite=%d\n", offset, id / 100, id);
		dumpVgaCode(file + offset, file + size, false);
		fprintf(_dumpFile, "; end\n");
	}
	// Sequence rows are 8 bytes with the offset at 6. The heading takes the zone from the id: 1203
	// belongs to zone 12.
	for (int i = 0; i < sequences && sequenceTable >= 0; i++) {
		const int id = word(sequenceTable + i * 8), offset = word(sequenceTable + i * 8 + 6);
		if (id < 0 || offset < 0 || (uint32)offset >= size)
			break;
		fprintf(_dumpFile, "; address=%x, vgafile=%d  vgasprite=%d\n", offset, id / 100, id);
		dumpVgaCode(file + offset, file + size, false);
		fprintf(_dumpFile, "; end\n");
	}
}

void SimonEngine::dumpAndDrawSprites() {
	// Kept so that the script position can be put back after the sprites are drawn.
	const byte *pos = _vgaScriptPos, *start = _vgaScriptStart, *end = _vgaScriptEnd;
	if (_paletteState == 2)
		_paletteState = 1;
	// A slot with id 0 ends the list. Slots without an image are left out of the text but still go
	// to drawSpriteSlot.
	for (int i = 0; i < kSpriteCount && _spriteList[i].id; i++) {
		VgaSpriteSlot &s = _spriteList[i];
		if (s.image)
			fprintf(_dumpFile, "id:%5d image:%3d base-color:%3d x:%3d y:%3d flags:%x\n", s.id, s.image, s.palette, s.x,
			        s.y, s.flags);
		drawSpriteSlot(s);
	}
	_screenDirty++;
	setVgaScript(pos, start, end);
}

// ---- images ----

void SimonEngine::dumpImage(uint zone, uint image, const byte *data, const byte *end, int width, int height,
                            uint paletteBase) {
	char path[512];
	snprintf(path, sizeof(path), "%s/File%d_Image%d.bmp", _dumpFolder.c_str(), zone, image);
	struct stat st;
	// An image already dumped is left alone, which saves decoding it again and the error
	// createDumpFile would cause. lstat also counts a dangling link as present.
	if (lstat(path, &st) == 0)
		return;
	writeImageBmp(path, data, end, width, height, _displayPalette, paletteBase);
}

void SimonEngine::writeImageBmp(const char *path, const byte *data, const byte *end, int width, int height,
                                const byte *palette, uint base) {
	// The limits come before the multiplication that sizes the buffer, which thus stays within
	// 4096 * 4096 bytes.
	if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
		return;
	// The folder is made when missing; one that is a link is not written through.
	struct stat st;
	if (lstat(_dumpFolder.c_str(), &st) != 0) {
		// EEXIST is accepted, since the folder may have appeared between the two calls.
		if (mkdir(_dumpFolder.c_str(), 0755) != 0 && errno != EEXIST) {
			printf("DUMP ERROR\n");
			return;
		}
	} else if (!S_ISDIR(st.st_mode)) {
		printf("DUMP ERROR\n");
		return;
	}
	// Zero-filled, so columns that are not reached after a decoding failure, or the last one of an
	// odd width, stay at colour 0.
	std::vector<byte> pixels((size_t)width * height, 0);
	ColumnDecoder columns(data, end, height, -1, -1, false);
	for (int col = 0; col < width / 2 && !columns.failed(); col++) {
		const byte *column = columns.next();
		for (int row = 0; row < height && row < kColumnBufferSize; row++) {
			// A decoded byte holds two pixels side by side, the left one in the high four bits.
			// With base 0x40, 0x3A gives 0x43 and 0x4A. The low four bits of base must be clear
			// for this.
			pixels[(size_t)row * width + col * 2] = (byte)(base | (column[row] >> 4));
			pixels[(size_t)row * width + col * 2 + 1] = (byte)(base | (column[row] & 15));
		}
	}
	writeBmpFile(path, width, height, pixels.data(), palette);
}

void SimonEngine::writeBmpFile(const char *path, int width, int height, const byte *pixels, const byte *palette) {
	FILE *f = createDumpFile(path);
	if (!f) {
		printf("DUMP ERROR\n");
		return;
	}
	// BMP rows are padded to a multiple of four bytes: a width of 318 takes 320.
	const uint32 rowSize = (uint32)(width + 3) & ~3u;
	std::vector<byte> out;
	out.push_back('B');
	out.push_back('M');
	putLE32(out, (uint32)(width * height + 1078));
	putLE16(out, 0);
	putLE16(out, 0);
	// The pixels start after a 14-byte file header, a 40-byte info header and 256 colours of 4
	// bytes: 14 + 40 + 1024 = 1078.
	putLE32(out, 1078);
	putLE32(out, 40);
	putLE32(out, (uint32)width);
	putLE32(out, (uint32)height);
	putLE16(out, 1);
	putLE16(out, 8);
	putLE32(out, 0);
	putLE32(out, 0);
	putLE32(out, 0);
	putLE32(out, 0);
	putLE32(out, 256);
	putLE32(out, 256);
	for (int i = 0; i < 256; i++) {
		// BMP wants blue, green, red, while the palette holds red first.
		out.push_back(palette[i * 4 + 2]);
		out.push_back(palette[i * 4 + 1]);
		out.push_back(palette[i * 4]);
		out.push_back(0);
	}
	// A positive height in the header means that the bottom row comes first.
	for (int row = height - 1; row >= 0; row--) {
		const byte *src = pixels + (size_t)row * width;
		out.insert(out.end(), src, src + width);
		out.insert(out.end(), rowSize - (uint32)width, 0);
	}
	fwrite(out.data(), 1, out.size(), f);
	fclose(f);
}

void SimonEngine::dumpZoneImages(const byte *imageFile, uint32 imageSize, const byte *scriptFile, uint32 scriptSize,
                                 uint zone) {
	// Palettes 0 to 3 of the script file give colours 0 to 127.
	byte palette[256 * 4];
	memset(palette, 0, sizeof(palette));
	for (int p = 0; p < 4; p++) {
		// Palette p takes 96 bytes, 32 colours of three, after the first 6 bytes: palette 1 starts
		// at 102. Components are multiplied by 4, so 63 becomes 252. Colours beyond the end of the
		// script file stay black.
		const uint32 from = 6 + p * 96;
		for (int c = 0; c < 32 && from + c * 3 + 3 <= scriptSize; c++)
			for (int k = 0; k < 3; k++)
				palette[(p * 32 + c) * 4 + k] = (byte)(scriptFile[from + c * 3 + k] * 4);
	}
	// Entries are 8 bytes: a four-byte offset, flags, height and a two-byte width, high bytes
	// first. Entry 0 is skipped.
	for (uint image = 1; (image + 1) * 8 <= imageSize; image++) {
		const byte *e = imageFile + image * 8;
		const uint32 offset = ((uint32)e[0] << 24) | ((uint32)e[1] << 16) | ((uint32)e[2] << 8) | e[3];
		// The table is read without a count, so an offset this large is taken as its end.
		if (offset >= 0x32000)
			break;
		const uint width = (e[6] << 8) | e[7];
		printf("Image %d. Width=%d, Height=%d, Flags=0x%X\n", image, width, e[5], e[4]);
		fflush(stdout);
		// The entry has been listed on the console, but its pixels lie outside the file.
		if (offset >= imageSize)
			continue;
		char path[512];
		snprintf(path, sizeof(path), "%s/Res%d_Image%d.bmp", _dumpFolder.c_str(), zone, image);
		// The width is rounded down to a multiple of 16, so 325 becomes 320.
		writeImageBmp(path, imageFile + offset, imageFile + imageSize, (int)(width / 16 * 16), e[5], palette, 0);
	}
}

} // End of namespace Simon
