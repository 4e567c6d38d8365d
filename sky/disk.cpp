// The data disk: the dinner table "sky.dnr", the data file "sky.dsk" and the file caches.
#include "sky/disk.h"

#include "common/debug.h"
#include "sky/sky.h"

#include <cstdlib>
#include <cstring>

namespace Sky {

namespace {

const char kDataFileName[] = "sky.dsk";
const char kDinnerFileName[] = "sky.dnr";

const uint32 kEntrySize = 8;
const uint32 kFileHeaderSize = 22;
const uint32 kFlagNoHeader = 0x400000;  // drop the data header from the unpacked result
const uint32 kFlagStored = 0x800000;    // stored unpacked
const uint32 kSizeMask = 0x3FFFFF;
// Largest unpacked file accepted; the release's largest is under 1 MB.
const uint32 kMaxUnpackedSize = 0x400000;
const uint32 kCpuDataFileSize348 = 8830435;

uint32 read24(const byte *p) {
	return (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16);
}

bool holdsRncStream(const byte *block, uint32 size) {
	return size >= kFileHeaderSize + RncUnpacker::kHeaderSize && block[22] == 'R' && block[23] == 'N' &&
	       block[24] == 'C' && block[25] == 1;
}

} // End of anonymous namespace

Disk::Disk(const Common::String &gameDataPath)
    : _lastLoadSize(0), _entryCount(0), _gameVersion(0) {
	memset(_pendingFiles, 0, sizeof(_pendingFiles));
	memset(_loadedFiles, 0, sizeof(_loadedFiles));

	if (!_dnrFile.open(kDinnerFileName))
		error("Could not open %s%s", gameDataPath.c_str(), kDinnerFileName);

	_entryCount = _dnrFile.readUint32LE();
	if (_dnrFile.hasIoError() || _entryCount == 0)
		error("Error reading from sky.dnr");

	// Only as many entries as the file holds are read, so a bad count allocates nothing big.
	const uint32 fileSize = _dnrFile.size();
	const uint32 available = fileSize > 4 ? (fileSize - 4) / kEntrySize : 0;
	const uint32 wanted = _entryCount < available ? _entryCount : available;
	_dinnerTable.resize(wanted * kEntrySize + 1);
	const uint32 entriesRead = _dnrFile.read(_dinnerTable.data(), wanted * kEntrySize) / kEntrySize;
	if (entriesRead != _entryCount)
		error("entriesRead != dinnerTableEntries. [%d/%d]", (int)entriesRead, (int)_entryCount);

	if (!_dataFile.open(kDataFileName))
		error("Error opening %s%s", gameDataPath.c_str(), kDataFileName);

	computeGameVersion();
	// A cut data disk would run on with holes in its files: refuse it at once. Nothing a
	// directory entry claims is then allocated beyond what the file holds.
	const uint32 dataSize = _dataFile.size();
	for (uint32 i = 0; i < _entryCount; i++) {
		const byte *entry = _dinnerTable.data() + i * kEntrySize;
		const uint32 end = entryPosition(entry) + (read24(entry + 5) & kSizeMask);
		if (end > dataSize)
			error("%s%s is damaged or cut short: file %d ends at byte %u of %u", gameDataPath.c_str(), kDataFileName,
			      (int)entryFileNr(i), end, dataSize);
	}
	debug("Found BASS version v0.0%d (%d dnr entries)", (int)_gameVersion, (int)_entryCount);
}

Disk::~Disk() {
	fnFlushBuffers();
	if (_dataFile.isOpen())
		_dataFile.close();
	if (_dnrFile.isOpen())
		_dnrFile.close();
}

void Disk::computeGameVersion() {
	switch (_entryCount) {
	case 243:
		_gameVersion = 109;
		break;
	case 247:
		_gameVersion = 267;
		break;
	case 1404:
		_gameVersion = 288;
		break;
	case 1413:
		_gameVersion = 303;
		break;
	case 1445:
		_gameVersion = _dataFile.size() == kCpuDataFileSize348 ? 348 : 331;
		break;
	case 1711:
		_gameVersion = 365;
		break;
	case 5097:
		_gameVersion = 372;
		break;
	case 5099:
		_gameVersion = 368;
		break;
	default:
		_gameVersion = 0;
		break;
	}
}

uint16 Disk::entryFileNr(uint32 i) const {
	if (i >= _entryCount)
		return 0;
	const byte *entry = _dinnerTable.data() + i * kEntrySize;
	return (uint16)(entry[0] | (entry[1] << 8));
}

uint32 Disk::entryPosition(const byte *entry) const {
	const uint32 position = read24(entry + 2);
	if (!(position & 0x800000))
		return position;
	return (position & 0x7FFFFF) * (_gameVersion == 331 ? 8 : 16);
}

const byte *Disk::findEntry(uint16 fileNr) const {
	const byte *entry = _dinnerTable.data();
	for (uint32 i = 0; i < _entryCount; i++, entry += kEntrySize) {
		if ((uint16)(entry[0] | (entry[1] << 8)) == fileNr) {
			debug(2, "file %d found!", fileNr);
			return entry;
		}
	}
	return nullptr;
}

byte *Disk::loadFile(uint16 fileNr) {
	debug(2, "load file %d,%d (%d)", fileNr >> 11, fileNr & 2047, fileNr);

	const byte *entry = findEntry(fileNr);
	if (!entry) {
		debug(1, "File %d not found", fileNr);
		return nullptr;
	}

	const uint32 flags = read24(entry + 5);
	const uint32 size = flags & kSizeMask;
	_lastLoadSize = size;
	const uint32 position = entryPosition(entry);

	// Cleared, so a short read leaves zeros rather than old heap contents.
	byte *fileData = (byte *)calloc(size + 4, 1);
	_dataFile.seek((int32)position, SEEK_SET);
	const uint32 bytesRead = _dataFile.hasIoError() ? 0 : _dataFile.read(fileData, size);
	_dataFile.clearIoError();
	if (bytesRead != size)
		warning("Unable to read %d bytes from datadisk (%d bytes read)", (int)size, (int)bytesRead);

	if (bytesRead < kFileHeaderSize || !(fileData[0] & 0x80))
		return fileData;
	// Four files of the CD release are flagged as stored yet hold a packed sprite whose
	// header promises more bytes than are stored; they are unpacked when the stream checks.
	const bool flaggedStored = (flags & kFlagStored) != 0;
	if (flaggedStored && !holdsRncStream(fileData, bytesRead))
		return fileData;

	const uint32 expected = ((uint32)fileData[1] << 16) | (uint32)(fileData[12] | (fileData[13] << 8));
	// Small files whose packing gained nothing keep the packed mark, claim their stored size
	// and hold no stream: they are stored.
	if (expected == bytesRead && !holdsRncStream(fileData, bytesRead))
		return fileData;
	debug(2, "File is RNC compressed.");
	// The sizes in the two headers are the data disk's word: only a whole stream whose
	// claim matches the file header's gets the room it asks for.
	const uint32 streamLength =
	    _rncDecoder.checkedUnpackedLength(fileData + kFileHeaderSize, bytesRead - kFileHeaderSize);
	const uint32 claimed = (flags & kFlagNoHeader) ? streamLength : streamLength + kFileHeaderSize;
	if (streamLength == 0 || claimed != expected || expected > kMaxUnpackedSize) {
		if (!flaggedStored)
			warning("File %d: packed data are corrupt (its headers claim %u and %u bytes)", fileNr, expected,
			        streamLength);
		return fileData;
	}
	// Never smaller than the header that is copied into it.
	byte *uncompDest = (byte *)calloc((expected > kFileHeaderSize ? expected : kFileHeaderSize) + 4, 1);

	int32 unpacked;
	int32 result;
	if (flags & kFlagNoHeader) {
		unpacked = _rncDecoder.unpackM1(fileData + kFileHeaderSize, bytesRead - kFileHeaderSize, uncompDest, expected);
		result = unpacked;
	} else {
		memcpy(uncompDest, fileData, kFileHeaderSize);
		const uint32 room = expected > kFileHeaderSize ? expected - kFileHeaderSize : 0;
		unpacked = _rncDecoder.unpackM1(fileData + kFileHeaderSize, bytesRead - kFileHeaderSize,
		                                uncompDest + kFileHeaderSize, room);
		result = unpacked ? unpacked + (int32)kFileHeaderSize : 0;
	}

	debug(3, "UnpackM1 returned: %d", result);
	if (result == 0 || (flaggedStored && unpacked < 0)) {
		free(uncompDest);
		return fileData;
	}
	if (result != (int32)expected)
		debug(1, "ERROR: File %d: invalid decomp size! (was: %d, should be: %d)", fileNr, result, (int)expected);
	if (unpacked < 0)
		warning("File %d: packed data are corrupt (unpacker result %d)", fileNr, unpacked);
	_lastLoadSize = expected;
	free(fileData);
	return uncompDest;
}

bool Disk::loadIntoItem(uint16 fileNr) {
	const uint32 slot = fileNr & 0x7FF;
	if (slot >= kItemTableSize) {
		warning("Disk: file %d has no item slot (%d)", fileNr, (int)slot);
		return false;
	}
	byte *data = loadFile(fileNr);
	if (!data) {
		SkyEngine::freeItem(slot);
		return false;
	}
	SkyEngine::setItem(slot, data, _lastLoadSize);
	return true;
}

void Disk::fnCacheChip(const uint16 *list, uint32 listLen) {
	uint32 start = 0;
	while (start < kMaxCachedFiles && _pendingFiles[start])
		start++;
	uint32 i = 0;
	bool cut = false;
	while (list && i < listLen && list[i]) {
		if (start + i >= kMaxCachedFiles - 1) {
			cut = true;
			break;
		}
		_pendingFiles[start + i] = (uint16)(list[i] & 0x7FFF);
		i++;
	}
	if (cut)
		warning("fnCacheChip: more than %d files asked for; the rest are not loaded", kMaxCachedFiles - 1);
	if (start + i < kMaxCachedFiles)
		_pendingFiles[start + i] = 0;
	fnCacheFiles();
}

void Disk::fnCacheFast(const uint16 *list, uint32 listLen) {
	if (!list)
		return;
	uint32 i = 0;
	while (i < listLen && list[i] && i < kMaxCachedFiles - 1) {
		_pendingFiles[i] = (uint16)(list[i] & 0x7FFF);
		i++;
	}
	if (i == kMaxCachedFiles - 1 && i < listLen && list[i])
		warning("fnCacheFast: more than %d files asked for; the rest are not loaded", kMaxCachedFiles - 1);
	_pendingFiles[i] = 0;
}

void Disk::fnCacheFiles() {
	// Keep what the build list names, free the rest.
	uint32 kept = 0;
	for (uint32 i = 0; i < kMaxCachedFiles && _loadedFiles[i]; i++) {
		bool wanted = false;
		for (uint32 j = 0; j < kMaxCachedFiles && _pendingFiles[j]; j++) {
			if ((_pendingFiles[j] & 0x7FFF) == _loadedFiles[i]) {
				wanted = true;
				break;
			}
		}
		if (wanted)
			_loadedFiles[kept++] = _loadedFiles[i];
		else
			SkyEngine::freeItem(_loadedFiles[i] & 0x7FF);
	}
	for (uint32 i = kept; i < kMaxCachedFiles; i++)
		_loadedFiles[i] = 0;

	// Load what it adds.
	for (uint32 j = 0; j < kMaxCachedFiles && _pendingFiles[j]; j++) {
		const uint16 fileNr = (uint16)(_pendingFiles[j] & 0x7FFF);
		if ((fileNr & 0x7FF) == 0x7FF)
			continue;
		bool loaded = false;
		for (uint32 i = 0; i < kept; i++) {
			if (_loadedFiles[i] == fileNr) {
				loaded = true;
				break;
			}
		}
		if (loaded)
			continue;
		if (kept >= kMaxCachedFiles) {
			warning("fnCacheFiles: cache list full, file %d not loaded", fileNr);
			continue;
		}
		_loadedFiles[kept++] = fileNr;
		if (!loadIntoItem(fileNr))
			warning("fnCacheFiles: Disk::loadFile() returned NULL for file %d", fileNr);
	}
	_pendingFiles[0] = 0;
}

void Disk::fnMiniLoad(uint16 fileNr) {
	uint32 count = 0;
	while (count < kMaxCachedFiles && _loadedFiles[count]) {
		if (_loadedFiles[count] == fileNr)
			return;
		count++;
	}
	if (count >= kMaxCachedFiles) {
		warning("fnMiniLoad: cache list full, file %d not loaded", fileNr);
		return;
	}
	_loadedFiles[count] = fileNr & 0x7FFF;
	loadIntoItem((uint16)(fileNr & 0x7FFF));
}

void Disk::fnFlushBuffers() {
	for (uint32 i = 0; i < kMaxCachedFiles && _loadedFiles[i]; i++)
		SkyEngine::freeItem(_loadedFiles[i] & 0x7FF);
	memset(_loadedFiles, 0, sizeof(_loadedFiles));
}

void Disk::reloadFileList(const uint32 *list) {
	fnFlushBuffers();
	for (uint32 i = 0; i < kMaxCachedFiles && list[i]; i++) {
		_loadedFiles[i] = list[i];
		loadIntoItem((uint16)(list[i] & 0x7FFF));
	}
}

} // End of namespace Sky
