// The HE music file: its track table, read once at set-up; the tracks are read at each start.
#include "scumm/sound.h"

#include "common/debug.h"
#include "common/util.h"
#include "scumm/file.h"
#include "scumm/scumm.h"

#include <cstdio>

namespace Scumm {

// Finds tracks in the HE music file. readHEMusicTable works out the file's name, checks the header
// and loads the track rows into _heMusicTable, which the Sound object owns; getHEMusicDetails then
// looks up a track's offset and size there. A missing or short file leaves the table empty, so
// lookups fail.
void Sound::heMusicFileName(char *buf, int size) const {
	snprintf(buf, size, "%s.he4", _vm->_fileBaseName.c_str());
	char subst[256];
	if (_vm->makeSubstituteResFileName(buf, subst, sizeof(subst), -3) != -1)
		snprintf(buf, size, "%s", subst);
}

void Sound::readHEMusicTable() {
	delete[] _heMusicTable;
	_heMusicTable = nullptr;
	_heMusicCount = 0;

	char name[256];
	heMusicFileName(name, sizeof(name));
	ScummFile file;
	if (!_vm->openFile(file, name))
		return;

	const uint32 fileSize = file.size();
	const uint32 start = _vm->_heversion >= 80 ? 56 : 20;
	const uint32 rowSize = _vm->_heversion >= 80 ? 21 : 25;
	file.seek(4, SEEK_SET);
	file.readUint32BE(); // the total size, which nothing needs
	file.seek(16, SEEK_SET);
	uint32 count = file.readUint32LE();
	// This test must come before the subtraction below, which is unsigned and would wrap for a
	// file shorter than the table's start.
	if (file.hasIoError() || fileSize < start) {
		warning("HE music file %s is cut short: it has no tracks", name);
		return;
	}
	// A 120-byte file with 25-byte rows from offset 20 has room for 4, whatever its header says.
	// The cap of 0x7FFF keeps the count within the int16 _heMusicCount.
	const uint32 room = (fileSize - start) / rowSize;
	if (count > room || count > 0x7FFF) {
		warning("HE music file %s names %u tracks but holds %u", name, count, MIN(room, (uint32)0x7FFF));
		count = MIN(room, (uint32)0x7FFF);
	}
	_heMusicTable = new HEMusicEntry[count + 1];
	file.seek((int32)start, SEEK_SET);
	for (uint32 i = 0; i < count; i++) {
		_heMusicTable[i].id = (int32)file.readUint32LE();
		_heMusicTable[i].offset = (int32)file.readUint32LE();
		_heMusicTable[i].size = (int32)file.readUint32LE();
		// Three values take 12 bytes, so 9 or 13 bytes of the row remain to be passed over.
		file.seek((int32)(rowSize - 12), SEEK_CUR);
	}
	_heMusicCount = (int16)count;
	file.close();
	debug(0, "Total music tracks %d", (int)count);
}

bool Sound::getHEMusicDetails(int id, int &musicOffs, int &musicSize) const {
	for (int i = 0; i < _heMusicCount; i++) {
		if (_heMusicTable[i].id == id) {
			musicOffs = _heMusicTable[i].offset;
			musicSize = _heMusicTable[i].size;
			return true;
		}
	}
	// The outputs are left untouched here, so callers must check the result before using them.
	return false;
}

} // End of namespace Scumm
