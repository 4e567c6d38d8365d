// The two 1541 disk images of the C64 releases served as the index and room files.
#include "scumm/file_c64.h"

#include "common/debug.h"
#include "common/util.h"

#include <cassert>
#include <vector>

namespace Scumm {

namespace {

// Indexed by room number, with one entry for each of the 55 rooms. A count of 0 makes buildRoom
// produce an empty file.
const byte kManiacResources[55] = {0, 11, 1, 3, 9, 12, 1, 13, 10, 6, 4, 1, 7, 1, 1, 2, 7, 8, 19, 9, 6, 9, 2, 6, 8, 4, 16, 8,
                                   3, 3, 12, 12, 2, 8, 1, 1, 2, 1, 9, 1, 3, 7, 3, 3, 13, 5, 4, 3, 1, 1, 3, 10, 1, 0, 0};
const byte kZakResources[59] = {0, 29, 12, 14, 13, 4, 4, 10, 7, 4, 14, 19, 5, 4, 7, 6, 11, 9, 4, 4, 1, 3, 3, 5, 1, 9, 4, 10,
                                13, 6, 7, 10, 2, 6, 1, 11, 2, 5, 7, 1, 7, 1, 4, 2, 8, 6, 6, 6, 4, 13, 3, 1, 2, 1, 2, 1, 10, 1, 1};

const int kTracks = 35;

// Tracks count from 1 and sectors from 0, so the result is also the first invalid sector number on
// that track.
int sectorsOnTrack(int track) {
	return track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
}

// Counts bytes on the first pass, writes them (scrambled) on the second.
struct Output {
	byte *buf = nullptr;
	uint32 size = 0;
	// The size grows even without a buffer, so the same code can measure and then write. Nothing
	// is checked against the buffer's end: the caller must size it from the first pass or a known
	// length.
	void put(byte b) {
		if (buf)
			buf[size] = b ^ kGeneratedFileKey;
		size++;
	}
};

// Reads through the disk image itself, not the generated file.
byte diskByte(Common::File &disk) {
	// Starts at 0 so that a read delivering nothing still returns a defined value; callers detect
	// the failure through hasIoError().
	byte b = 0;
	disk.Common::File::read(&b, 1);
	return b;
}

uint16 diskWord(Common::File &disk) {
	// Read in its own statement because C++ does not fix the order in which the operands of | are
	// evaluated. Bytes 0x31, 0x0A give 0x0A31.
	const byte lo = diskByte(disk);
	return (uint16)(lo | (diskByte(disk) << 8));
}

} // End of anonymous namespace

ScummC64File::ScummC64File(const char *disk1, const char *disk2, bool maniac)
    : GeneratedScummFile("ScummC64File"), _disk1(disk1), _disk2(disk2), _maniac(maniac), _openedDisk(0) {
	if (maniac) {
		_numGlobalObjects = 256;
		_numRooms = 55;
		_numCostumes = 25;
		_numScripts = 160;
		_numSounds = 70;
		_resourcesPerFile = kManiacResources;
	} else {
		_numGlobalObjects = 775;
		_numRooms = 59;
		_numCostumes = 38;
		_numScripts = 155;
		_numSounds = 127;
		_resourcesPerFile = kZakResources;
	}
	memset(_roomDisks, 0, sizeof(_roomDisks));
	memset(_roomTracks, 0, sizeof(_roomTracks));
	memset(_roomSectors, 0, sizeof(_roomSectors));
}

ScummC64File::~ScummC64File() {
	close();
}

void ScummC64File::close() {
	GeneratedScummFile::close();
	_openedDisk = 0;
}

void ScummC64File::openDisk(int which) {
	if (which == '1' || which == '2')
		which -= '0';
	// Keeps the current read position, so callers that may find the disk already open must seek
	// first.
	if (which == _openedDisk && isOpen())
		return;
	if (which != 1 && which != 2)
		error("ScummC64File::open(): wrong disk (%c)", which);
	if (isOpen())
		Common::File::close();
	// Cleared before the attempt, so a failed open leaves no stale disk number behind.
	_openedDisk = 0;
	if (!Common::File::open(which == 1 ? _disk1.c_str() : _disk2.c_str(), kFileReadMode, nullptr))
		error("ScummC64File::open(): cannot open disk (%d)", which);
	_openedDisk = which;
}

void ScummC64File::readDirectory() {
	// Skips the signature word and one byte per global object: 258 bytes for Maniac, 777
	// otherwise.
	Common::File::seek(2 + _numGlobalObjects, SEEK_SET);
	for (int i = 0; i < _numRooms; i++)
		_roomDisks[i] = diskByte(*this);
	for (int i = 0; i < _numRooms; i++) {
		_roomSectors[i] = diskByte(*this);
		_roomTracks[i] = diskByte(*this);
	}
	if (Common::File::hasIoError())
		error("ScummC64File::open(): the directory of disk 1 is cut short");
}

bool ScummC64File::open(const char *) {
	// Forces openDisk to reopen disk 1, which puts the signature read at the start of the image.
	close();
	openDisk(1);
	if (diskWord(*this) != 0x0A31 || Common::File::hasIoError())
		error("ScummC64File::open(): signature not found in disk 1!");
	// Must run before the switch to disk 2, since it reads whichever image is open.
	readDirectory();
	openDisk(2);
	if (diskWord(*this) != 0x0132 || Common::File::hasIoError())
		error("Error: signature not found in disk 2!\n");
	return true;
}

void ScummC64File::buildIndex() {
	openDisk(1);
	// Each room, costume, script and sound takes three bytes. For Maniac that is 2 + 256 + 3 * 310
	// = 1188.
	const uint32 length = 2 + _numGlobalObjects + 3 * (_numRooms + _numCostumes + _numScripts + _numSounds);
	Output pass[2];
	// Owned here until the end: a damaged disk may end the build on the way.
	std::vector<byte> data(length);
	pass[1].buf = data.data();
	for (Output &out : pass) {
		// Both passes start just after the disk's own signature, which the two fixed bytes below
		// replace in the index.
		Common::File::seek(2, SEEK_SET);
		out.put(0x32);
		out.put(0x01);
		for (int i = 0; i < _numGlobalObjects; i++)
			out.put(diskByte(*this));
		for (int i = 0; i < _numRooms; i++) {
			_roomDisks[i] = diskByte(*this);
			out.put(_roomDisks[i]);
		}
		// The directory stores the sector before the track, and the index keeps that order.
		for (int i = 0; i < _numRooms; i++) {
			_roomSectors[i] = diskByte(*this);
			_roomTracks[i] = diskByte(*this);
			out.put(_roomSectors[i]);
			out.put(_roomTracks[i]);
		}
		for (int i = 0; i < 3 * (_numCostumes + _numScripts + _numSounds); i++)
			out.put(diskByte(*this));
	}
	if (Common::File::hasIoError())
		error("ScummC64File: the directory of disk 1 is cut short");
	assert(pass[1].size == length);
	// The file frees its buffer with free(), so it gets a malloc'd copy rather than the vector's
	// storage.
	_file.replace(copyOut(data), length);
}

void ScummC64File::buildRoom(int room) {
	openDisk(_roomDisks[room]);
	const int track = _roomTracks[room], sector = _roomSectors[room];
	// The track is tested first, so sectorsOnTrack only sees values from 1 to 35.
	if (track < 1 || track > kTracks || sector >= sectorsOnTrack(track))
		error("ScummC64File: room %d lies at track %d, sector %d, outside the disk", room, track, sector);
	uint32 offset = 0;
	for (int t = 1; t < track; t++)
		offset += sectorsOnTrack(t);
	// Whole tracks before this one plus the sector, in 256-byte sectors. Track 18, sector 1 gives
	// (17 * 21 + 1) * 256 = 91648.
	offset = (offset + sector) * 256;

	Output pass[2];
	std::vector<byte> data;
	for (int p = 0; p < 2; p++) {
		Output &out = pass[p];
		if (p == 1) {
			// Sized before its address is taken, because resizing can move the storage.
			data.resize(pass[0].size);
			out.buf = data.data();
		}
		Common::File::seek(offset, SEEK_SET);
		for (int i = 0; i < _resourcesPerFile[room]; i++) {
			const uint16 length = diskWord(*this);
			// Tested before the length is used, so a failed read is reported as the end of the
			// disk and not as a bad length.
			if (Common::File::hasIoError())
				error("ScummC64File: resource %d of room %d lies past the end of disk %d", i, room, _openedDisk);
			// The length counts itself.
			if (length < 2)
				error("ScummC64File: resource %d of room %d has length %d", i, room, length);
			out.put(length & 0xFF);
			out.put(length >> 8);
			for (int k = 2; k < length; k++)
				out.put(diskByte(*this));
			if (Common::File::hasIoError())
				error("ScummC64File: resource %d of room %d lies past the end of disk %d", i, room, _openedDisk);
		}
	}
	_file.replace(copyOut(data), pass[1].size);
}

bool ScummC64File::openSubFile(const char *filename) {
	assert(isOpen());
	const int number = lflNumber(filename);
	if (number < 0)
		return false;
	if (number == 0) {
		buildIndex();
		return true;
	}
	// Keeps the number within the room tables, as a two-digit name can reach 99. A refused name
	// leaves the previously generated file in place.
	if (number >= _numRooms)
		return false;
	buildRoom(number);
	return true;
}

} // End of namespace Scumm
