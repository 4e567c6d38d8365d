// The NES cartridge image of Maniac Mansion served as the index and room files: each file is
// put together from pieces scattered over the cartridge, by tables of where they lie.
#include "scumm/file_nes.h"

#include "common/debug.h"
#include "common/md5.h"
#include "common/util.h"

#include <cassert>
#include <vector>
#include <cstring>

namespace Scumm {

namespace {

const char *const kDigests[4] = {"3905799e081b80a61d4460b7b733c206", "d8d07efcb88f396bee0b402b10c3b1c9",
                                 "22d07d6c386c9c25aca5dac2a0c0d94b", "81bbfa181184cb494e7a81dcfa94fbd9"};
const char *const kReleaseNames[4] = {"USA", "Europe", "Sweden", "France"};

const NesCartridgeTables *g_tables = nullptr;

const int kIndexSize = 2082;
const int kFiles = 54;

// The table of a kind, its rows, and the first costume slot of the index it fills (-1: its own
// table of the index).
struct KindInfo {
	const NesPiece *NesCartridgeTables::*table;
	int rows;
	int costumeSlot;
};

const KindInfo *kindInfo(uint32 kind) {
	static const KindInfo kinds[] = {
	    {&NesCartridgeTables::globalData, 1, -1},     {&NesCartridgeTables::rooms, 55, -1},
	    {&NesCartridgeTables::scripts, 179, -1},      {&NesCartridgeTables::sounds, 82, -1},
	    {&NesCartridgeTables::costumes, 25, 0},       {&NesCartridgeTables::roomGraphics, 40, 37},
	    {&NesCartridgeTables::costumeGraphics, 2, 33}, {&NesCartridgeTables::spritePalettes, 2, 35},
	    {&NesCartridgeTables::spriteDescriptions, 2, 25}, {&NesCartridgeTables::spriteLengths, 2, 27},
	    {&NesCartridgeTables::spriteOffsets, 2, 29},  {&NesCartridgeTables::spriteData, 2, 31},
	    {&NesCartridgeTables::charset, 1, 77},        {&NesCartridgeTables::prepositions, 1, 78}};
	return kind >= 1 && kind <= 14 ? &kinds[kind - 1] : nullptr;
}

} // End of anonymous namespace

const NesCartridgeTables *nesCartridgeTables() {
	return g_tables;
}

void setNesCartridgeTables(const NesCartridgeTables *tables) {
	g_tables = tables;
}

// Counts bytes on the first pass, writes them (scrambled) on the second.
struct ScummNESFile::Output {
	byte *buf = nullptr;
	uint32 size = 0;
	void put(byte b) {
		if (buf)
			buf[size] = b ^ kGeneratedFileKey;
		size++;
	}
	void word(uint16 w) {
		put(w & 0xFF);
		put(w >> 8);
	}
};

ScummNESFile::ScummNESFile() : GeneratedScummFile("ScummNESFile"), _ROMset(4) {
}

ScummNESFile::~ScummNESFile() {
	close();
}

void ScummNESFile::identify(const char *filename) {
	byte digest[16];
	if (!md5_file(filename, digest, nullptr, 0))
		return;
	char text[33];
	for (int i = 0; i < 16; i++)
		snprintf(text + 2 * i, 3, "%02x", digest[i]);
	for (int i = 0; i < 4; i++) {
		const char *want = g_tables && g_tables->md5[i] ? g_tables->md5[i] : kDigests[i];
		if (!strcmp(text, want)) {
			_ROMset = i;
			debug(1, "ROM contents verified as Maniac Mansion (%s)", kReleaseNames[i]);
			return;
		}
	}
	error("Unsupported Maniac Mansion ROM, md5: %s", text);
}

bool ScummNESFile::open(const char *filename) {
	if (_ROMset == 4)
		identify(filename);
	if (isOpen())
		Common::File::close();
	if (!Common::File::open(filename, kFileReadMode, nullptr))
		return false;
	_file.drop();
	return true;
}

void ScummNESFile::writePiece(const NesPiece &piece, Output &out) {
	const uint32 offset = piece.offset[_ROMset];
	const uint16 length = piece.length[_ROMset];
	if (!offset && !length)
		return;
	if (piece.kind < 1 || piece.kind > 14)
		error("extract_resource - unknown resource type %d specified!", piece.kind);

	Common::File::clearIoError();
	Common::File::seek(offset, SEEK_SET);
	uint32 used = 0; // bytes of the piece consumed
	auto next = [&]() -> byte {
		byte b = 0;
		Common::File::read(&b, 1);
		used++;
		return b;
	};
	auto copy = [&](uint32 n) {
		for (uint32 i = 0; i < n; i++)
			out.put(next());
	};

	switch (piece.kind) {
	case kNesGlobalData:
		copy(length);
		break;
	case kNesRoom:
	case kNesScript: {
		const byte lo = next();
		const uint16 stored = (uint16)(lo | (next() << 8));
		if (stored != length)
			error("extract_resource - length mismatch while extracting room/script resource (was %04X, should be %04X)",
			      stored, length);
		Common::File::seek(offset, SEEK_SET);
		used = 0;
		copy(length);
		break;
	}
	case kNesSound: {
		out.word(length + 2);
		const byte a = next(), b = next();
		out.put(a);
		out.put(b);
		// The data runs up to and including the first 0xFE or 0xFF, never past the piece:
		// a piece that ends first is as wrong as one that runs on.
		bool ended = false;
		if (a == 2 && b == 100) {
			const byte count = next();
			out.put(count);
			copy(2 * count);
			while (used < length && !ended) {
				const byte v = next();
				out.put(v);
				ended = v == 0xFE || v == 0xFF;
			}
		} else if ((a == 0 || a == 1 || a == 4) && b == 10) {
			while (used < length && !ended) {
				const byte v = next();
				out.put(v);
				ended = v == 0xFE || v == 0xFF;
				if (!ended)
					copy(v < 16 ? 4 : 1);
			}
		} else {
			error("extract_resource - unknown sound type %d/%d detected", a, b);
		}
		if (used != length || !ended)
			error("extract_resource - length mismatch while extracting sound resource (was %04X, should be %04X)",
			      ended ? used : used + 1, length);
		break;
	}
	case kNesRoomGraphics:
	case kNesCostumeGraphics: {
		out.word(length + 2);
		const byte count = next();
		out.put(count);
		const uint32 total = (count ? count : 256) * 16;
		// Runs until the tiles are covered; a run of length 0 covers nothing, so the piece's
		// length bounds the walk.
		uint32 covered = 0;
		while (covered < total && used < length) {
			const byte r = next();
			out.put(r);
			const int n = r & 0x7F;
			copy(r & 0x80 ? n : 1);
			covered += n;
		}
		if (used != length || covered < total)
			error("extract_resource - length mismatch while extracting graphics resource (was %04X, should be %04X)",
			      covered < total ? used + 1 : used, length);
		break;
	}
	case kNesPrepositions:
		out.word(42);
		out.put(' ');
		for (int i = 0; i < 7; i++)
			out.put(0);
		for (int word = 0; word < 4; word++) {
			out.put(' ');
			int written = 1;
			while (used < length) {
				const byte c = next();
				if (!c)
					break;
				if (written < 8) {
					out.put(c);
					written++;
				}
			}
			for (; written < 8; written++)
				out.put(0);
		}
		break;
	default:
		out.word(length + 2);
		copy(length);
		break;
	}
	if (Common::File::hasIoError())
		error("extract_resource - the piece at %X passes the end of the cartridge image", offset);
}

// The tables of the identified release, or a clear end when this build has none.
static const NesCartridgeTables &tablesFor(int release) {
	bool listed = false;
	for (int i = 0; g_tables && i < kFiles; i++)
		listed = listed || g_tables->files[i];
	if (!listed)
		error("Maniac Mansion (%s): the cartridge's piece tables are not part of this build, so its data "
		      "cannot be read",
		      kReleaseNames[release]);
	return *g_tables;
}

void ScummNESFile::buildIndex() {
	const NesCartridgeTables &t = tablesFor(_ROMset);
	// Owned here until the end: a damaged piece may end the build on the way.
	std::vector<byte> index(kIndexSize, 0);
	byte *buf = index.data();
	byte *roomFiles = buf + 777, *costumeFiles = buf + 942, *scriptFiles = buf + 1182, *soundFiles = buf + 1782;
	byte *roomOffs = buf + 832, *costumeOffs = buf + 1022, *scriptOffs = buf + 1382, *soundOffs = buf + 1882;

	for (int file = 0; file < kFiles; file++) {
		const NesPiece *const *list = t.files[file];
		Output sizes;
		for (; list && *list; list++) {
			const NesPiece &piece = **list;
			const KindInfo *info = kindInfo(piece.kind);
			if (!info || piece.kind == kNesGlobalData)
				error("Unindexed entry found!");
			const NesPiece *table = t.*(info->table);
			const long row = table ? (long)(&piece - table) : -1;
			if (row < 0 || row >= info->rows)
				error("The piece list of file %d names a piece outside its kind's table", file + 1);
			byte *files, *offs;
			int slot = (int)row;
			switch (piece.kind) {
			case kNesRoom: files = roomFiles; offs = roomOffs; break;
			case kNesScript: files = scriptFiles; offs = scriptOffs; break;
			case kNesSound: files = soundFiles; offs = soundOffs; break;
			default: files = costumeFiles; offs = costumeOffs; slot += info->costumeSlot; break;
			}
			// Only the scripts' and sounds' tables can be shorter than their kind.
			const int slots = files == scriptFiles ? 200 : files == soundFiles ? 100 : files == roomFiles ? 55 : 80;
			if (slot < slots) {
				files[slot] = (byte)(file + 1);
				offs[2 * slot] = sizes.size & 0xFF;
				offs[2 * slot + 1] = (sizes.size >> 8) & 0xFF;
			}
			writePiece(piece, sizes);
		}
	}

	// The global data piece, 775 bytes in every release.
	Output global;
	byte scratch[775];
	global.buf = scratch;
	if (!t.globalData || t.globalData->kind != kNesGlobalData || t.globalData->length[_ROMset] != 775)
		error("extract_resource - no resource specified");
	writePiece(*t.globalData, global);
	buf[0] = 'C';
	buf[1] = 'F';
	for (int i = 0; i < 775; i++)
		buf[2 + i] = scratch[i] ^ kGeneratedFileKey;
	for (int i = 0; i < kIndexSize; i++)
		buf[i] ^= kGeneratedFileKey;
	_file.replace(copyOut(index), kIndexSize);
}

void ScummNESFile::buildRoom(int file) {
	const NesCartridgeTables &t = tablesFor(_ROMset);
	Output pass[2];
	std::vector<byte> data;
	for (int p = 0; p < 2; p++) {
		if (p == 1) {
			data.resize(pass[0].size);
			pass[1].buf = data.data();
		}
		for (const NesPiece *const *list = t.files[file - 1]; list && *list; list++)
			writePiece(**list, pass[p]);
		pass[p].put(0xD1);
		pass[p].put(0xF5);
	}
	assert(pass[0].size == pass[1].size);
	_file.replace(copyOut(data), pass[1].size);
}

bool ScummNESFile::openSubFile(const char *filename) {
	assert(isOpen());
	const int number = lflNumber(filename);
	// The cartridge holds files 1 to 54 and the index.
	if (number < 0 || number > kFiles)
		return false;
	if (number == 0)
		buildIndex();
	else
		buildRoom(number);
	return true;
}

} // End of namespace Scumm
