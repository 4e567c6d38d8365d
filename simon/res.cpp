// Simon engine: the game archive and its entries, loose text, tables and VGA files, the
// tunes and the Simon 1 DOS stings.
#include "simon/simon.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/stream.h"

#include <cstdlib>
#include <cstring>

namespace Simon {

namespace {

// The decimal number a file name carries from index pos on; 0 when the name is shorter.
int nameNumber(const char *name, uint pos) {
	// The length test keeps atoi from starting beyond the terminator. The digits end at the first
	// character that is not one, so "TEXT12" read from index 4 gives 12, and an extension after
	// the number does no harm.
	return strlen(name) > pos ? atoi(name + pos) : 0;
}

// Reads the whole of a loose file; false when it does not open.
bool readLooseFile(const char *name, std::vector<byte> &dst, const char *readError) {
	// Only a file that will not open is left to the caller, who may treat it as optional. A size
	// that can't be told or a short read stops the game with readError, and an empty file succeeds
	// with dst empty.
	Common::File in;
	if (!in.open(name))
		return false;
	const uint32 size = in.size();
	if (size == (uint32)-1)
		error("%s", readError);
	dst.resize(size);
	if (size && in.read(dst.data(), size) != size)
		error("%s", readError);
	return true;
}

} // End of anonymous namespace

void SimonEngine::openGameArchive() {
	// Editions with separate files have no archive, so _gameFile is not opened here for them and
	// their loaders must take the loose-file branch.
	if (!(getFeatures() & kFeatureSeparateFiles)) {
		const char *name = _fileNames->gme_filename;
		_gameFile = new Common::File();
		if (!_gameFile->open(name))
			error("Can't open game file '%s'", name);
		const uint32 fileSize = _gameFile->size();
		const uint32 tableSize = _gameFile->readUint32LE();
		// The table holds its own size as entry 0 and must lie inside the file.
		if (_gameFile->hasIoError() || tableSize < 4 || tableSize > fileSize)
			error("Can't open game file '%s': offsets table of %u bytes in a file of %u", name, tableSize, fileSize);
		// The table is read again from offset 0, its size word included, so that entry n of the
		// array is entry n of the file.
		_gameOffsets = (uint32 *)malloc(tableSize);
		if (!_gameOffsets)
			error("out of memory, game offsets");
		resfile_read(_gameOffsets, 0, tableSize);
		_gameOffsetsCount = tableSize / 4;
		for (uint32 i = 0; i < _gameOffsetsCount; i++) {
			// Each entry was read as raw bytes and is rebuilt in place as little-endian, so the
			// table comes out right on a host of either byte order: bytes 10 27 00 00 become
			// 0x2710, which is 10000.
			const byte *b = (const byte *)&_gameOffsets[i];
			_gameOffsets[i] = (uint32)b[0] | ((uint32)b[1] << 8) | ((uint32)b[2] << 16) | ((uint32)b[3] << 24);
		}
	}

	if (getGameType() != GType_FF)
		readIconFile();

	vc34_mouseOff();

	Subroutine *sub = getSubroutineByID(101);
	if (sub) {
		startSubroutine(sub);
		flushPendingText();
	}
	flushPendingText();
}

// An entry has no stored length: it ends where the next one starts, so offsets 1000 and 1600 give
// 600 bytes and equal offsets give an empty entry. The last offset in the table therefore can't be
// asked for as an entry, only serve as an end.
void SimonEngine::archiveEntry(uint n, uint32 &offset, uint32 &size, const char *what) const {
	// The sum is made in 64 bits because callers subtract 1 from a number that may be 0. An n of
	// 0xFFFFFFFF would wrap to 0 in 32 bits and pass the test.
	if (!_gameFile || (uint64)n + 1 >= _gameOffsetsCount)
		error("%s: archive entry %u past the %u entries of the game file", what, n, _gameOffsetsCount);
	offset = _gameOffsets[n];
	const uint32 next = _gameOffsets[n + 1];
	if (next < offset || next > _gameFile->size())
		error("%s: archive entry %u runs from %u to %u in a file of %u bytes", what, n, offset, next, _gameFile->size());
	size = next - offset;
}

// Moves the archive's single file position, which the music loaders also use, so nobody may count
// on the position lasting across a call. A short read is fatal, so callers need no check of their
// own.
void SimonEngine::resfile_read(void *dst, uint32 offset, uint32 size) {
	_gameFile->seek(offset, SEEK_SET);
	if (_gameFile->hasIoError() || _gameFile->read(dst, size) != size)
		error("resfile_read(%d,%d) read failed", (int)offset, (int)size);
}

void SimonEngine::loadTextSource(const char *name, std::vector<byte> &dst) {
	if (getFeatures() & kFeatureSeparateFiles) {
		if (!readLooseFile(name, dst, "loadTextFile: fread failed"))
			error("loadTextFile: Can't open '%s'", name);
		return;
	}
	uint32 offset, size;
	// The numbers in the names count from 1 and archive entries from _textEntryBase, hence the 1
	// taken off: a name with 05 from index 4 on reads entry _textEntryBase + 4.
	archiveEntry((uint)(_textEntryBase + nameNumber(name, 4) - 1), offset, size, name);
	dst.resize(size);
	if (size)
		resfile_read(dst.data(), offset, size);
}

void SimonEngine::openTables(const char *name, std::vector<byte> &dst) {
	if (getFeatures() & kFeatureSeparateFiles) {
		if (!readLooseFile(name, dst, "openTablesFile: read failed"))
			error("openTablesFile: Can't open '%s'", name);
		return;
	}
	uint32 offset, size;
	// Works as in loadTextSource, but the number starts at index 6: a name with 12 there reads
	// entry _tablesEntryBase + 11.
	archiveEntry((uint)(_tablesEntryBase + nameNumber(name, 6) - 1), offset, size, name);
	dst.resize(size);
	if (size)
		resfile_read(dst.data(), offset, size);
}

// Overwrites zone 11's image bytes where they lie and allocates nothing, so pointers into the
// block stay valid but see new contents. Each branch must check the new size against the block
// before it writes.
void SimonEngine::read_vga_from_datfile_1(uint id) {
	VgaZoneEntry &zone = _vgaBufferPointers[11];
	byte *dst = zone.imageFile;
	if (!dst)
		error("read_vga_from_datfile_1: zone 11 is not loaded");
	// New pictures where the old lay: no frame drawn from them stands.
	_vgaLoads++;
	// Sets 23 and 328 replace zone 11's image file in its own block.
	const uint32 room = zone.imageSize;

	if (!(getFeatures() & kFeatureSeparateFiles)) {
		uint32 offset, size;
		archiveEntry(id, offset, size, "read_vga_from_datfile_1");
		if (size > room)
			error("read_vga_from_datfile_1: set %u of %u bytes does not fit zone 11's %u", id, size, room);
		resfile_read(dst, offset, size);
		return;
	}

	char name[20];
	// Only the loose files number these two sets differently; the archive branch uses the id as it
	// is. Set 23 on a platform other than the Amiga thus opens "0112.VGA".
	const uint number = id == 23 ? 112 : (id == 328 ? 119 : id);
	if (getPlatform() == Common::kPlatformAmiga)
		snprintf(name, sizeof(name), (getFeatures() & kFeatureTalkie) ? "0%d.out" : "0%d.pkd", number);
	else
		snprintf(name, sizeof(name), "0%d.VGA", number);
	std::vector<byte> data;
	if (!readLooseFile(name, data, "read_vga_from_datfile_1: read failed"))
		error("read_vga_from_datfile_1: can't open %s", name);
	if (getFeatures() & kFeaturePacked) {
		const uint32 size = pkdUnpackedSize(data.data(), (uint32)data.size());
		// unpackPkdFile is not told how large its output is, so this test is what keeps it inside
		// the block. It writes from the end down: after a failed unpacking the front of the block
		// still holds the old picture.
		if (size > room)
			error("read_vga_from_datfile_1: %s unpacks to %u bytes, zone 11 holds %u", name, size, room);
		if (!unpackPkdFile(data.data(), dst, (uint32)data.size()))
			warning("read_vga_from_datfile_1: %s did not unpack whole", name);
	} else {
		if (data.size() > room)
			error("read_vga_from_datfile_1: %s of %u bytes does not fit zone 11's %u", name, (uint32)data.size(), room);
		if ((uint32)data.size())
			memcpy(dst, data.data(), (uint32)data.size());
	}
}

// Loads one VGA file into memory from allocVgaBuffer and returns it. The archive finds it by id
// alone, while loose names join id / 2 in three digits and the type: id 5 with type 1 is
// "0021.VGA".
byte *SimonEngine::read_vga_from_datfile_2(uint id, uint type, uint32 *sizeOut) {
	// Id 5 gets 6400 bytes behind its data, which this function leaves unfilled but counts in
	// *sizeOut.
	const uint32 extra = id == 5 ? 6400 : 0;
	byte *dst;
	uint32 size;

	if (getFeatures() & kFeatureSeparateFiles) {
		char name[24];
		if (getPlatform() == Common::kPlatformAmiga)
			snprintf(name, sizeof(name), (getFeatures() & kFeatureTalkie) ? "%.3d%d.out" : "%.3d%d.pkd", id / 2, type);
		else
			snprintf(name, sizeof(name), "%.3d%d.VGA", id / 2, type);
		std::vector<byte> data;
		if (!readLooseFile(name, data, "read_vga_from_datfile_2: read failed")) {
			// A missing type 3 file is allowed. The caller gets null and *sizeOut is left as it
			// was, so the pointer has to be tested first.
			if (type == 3)
				return nullptr;
			error("read_vga_from_datfile_2: can't open %s", name);
		}
		if (getFeatures() & kFeaturePacked) {
			if (data.size() < 8)
				error("read_vga_from_datfile_2: %s of %u bytes is too short to be packed", name, (uint32)data.size());
			size = pkdUnpackedSize(data.data(), (uint32)data.size());
			// Added in 64 bits, since a size close to the 32-bit limit plus 6400 would wrap to a
			// small number and pass.
			if ((uint64)size + extra > (uint64)_vgaBufferSize)
				error("read_vga_from_datfile_2: %s unpacks to %u bytes, more than the VGA memory", name, size);
			dst = allocVgaBuffer(size + extra);
			if (!unpackPkdFile(data.data(), dst, (uint32)data.size()))
				warning("read_vga_from_datfile_2: %s did not unpack whole", name);
		} else {
			size = data.size();
			if ((uint64)size + extra > (uint64)_vgaBufferSize)
				error("read_vga_from_datfile_2: %s of %u bytes is larger than the VGA memory", name, size);
			dst = allocVgaBuffer(size + extra);
			if (size)
				memcpy(dst, data.data(), size);
		}
	} else {
		uint32 offset;
		archiveEntry(id, offset, size, "read_vga_from_datfile_2");
		if ((uint64)size + extra > (uint64)_vgaBufferSize)
			error("read_vga_from_datfile_2: entry %u of %u bytes is larger than the VGA memory", id, size);
		dst = allocVgaBuffer(size + extra);
		resfile_read(dst, offset, size);
	}
	if (sizeOut)
		*sizeOut = size + extra;
	return dst;
}

void SimonEngine::loadMusic(uint music) {
	if (getPlatform() == Common::kPlatformAmiga) {
		if (getFeatures() & kFeaturePacked)
			debug(5, "loadMusic - Decrunch %dtune attempt", music);
		debug(5, "playMusic - Load %dtune attempt", music);
		return;
	}

	char buf[4];
	uint32 offset, size;
	if (getGameType() == GType_SIMON2) {
		_midi.stopMusic();
		// Simon 2 counts its tunes from 1, so tune 1 is the entry at _musicEntryBase itself; the
		// Simon 1 talkie below adds the number without taking 1 off.
		archiveEntry(_musicEntryBase + music - 1, offset, size, "loadMusic");
		_gameFile->seek(offset, SEEK_SET);
		_gameFile->read(buf, 4);
		// The four bytes were only a look at the format. The loaders read from the stream's
		// position, so it must go back to the start of the entry.
		_gameFile->seek(offset, SEEK_SET);
		if (!memcmp(buf, "FORM", 4))
			_midi.loadXmidiSong(_gameFile);
		else
			_midi.playMultipleSMF(_gameFile);
		// This branch only loads the tune and notes it as the last one, with none to follow;
		// unlike Simon 1 below, it does not call startSong.
		_lastMusicPlayed = (int16)music;
		_nextMusicToPlay = -1;
		return;
	}
	if (getGameType() == GType_FF)
		return;

	_midi.stopMusic();
	_midi.setLoopSong(true);
	if (getFeatures() & kFeatureTalkie) {
		// The end titles' tune plays once.
		if (music == 35)
			_midi.setLoopSong(false);
		archiveEntry(_musicEntryBase + music, offset, size, "loadMusic");
		_gameFile->seek(offset, SEEK_SET);
		_gameFile->read(buf, 4);
		_gameFile->seek(offset, SEEK_SET);
		if (!memcmp(buf, "GMF\x1", 4))
			_midi.loadSmfSong(_gameFile, music);
		else
			_midi.playMultipleSMF(_gameFile);
	} else {
		char name[20];
		snprintf(name, sizeof(name), "MOD%d.MUS", music);
		Common::File f;
		if (!f.open(name)) {
			// The old tune has been stopped by now, so a missing file leaves silence and the game
			// goes on.
			warning("Can't load music from '%s'", name);
			return;
		}
		if (getGameId() == 6)
			_midi.loadS1dSong(&f);
		else
			_midi.loadSmfSong(&f, music);
	}
	_midi.startSong(0);
}

void SimonEngine::playSting(uint a) {
	if (!_midi._sfxEnabled)
		return;
	char name[20];
	snprintf(name, sizeof(name), "STINGS%i.MUS", _soundFileId);
	Common::File f;
	if (!f.open(name)) {
		warning("Can't load sound effect from '%s'", name);
		return;
	}
	// The file opens with a table of 16-bit little-endian offsets, one for each sting. Sting 3 has
	// its offset at byte 6, and the bytes 40 01 there send the next seek to 0x140, which is 320.
	f.seek(a * 2, SEEK_SET);
	byte b[2];
	if (f.hasIoError() || f.read(b, 2) != 2)
		error("Can't read sting %d offset", a);
	f.seek(b[0] | (b[1] << 8), SEEK_SET);
	// The last argument loads the sting into the sound-effects set, so the music's own set keeps
	// its data.
	_midi.loadSmfSong(&f, a, true);
	_midi.startSong(0);
}

} // End of namespace Simon
