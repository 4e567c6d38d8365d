// The Queen data file: its version, its entry table and the entries it hands out.
#include "queen/resource.h"

#include "common/debug.h"
#include "common/endian.h"

#include <cassert>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Queen {

namespace {

// Opens the game's data file, works out its version and serves the entries packed inside it by
// name. The compressed file carries its version and entry table itself; the plain one is
// recognised by size and takes its table from queen.tbl. The constructor reads the table and
// checks it, and a failed check ends in error(). Later loads look up an entry, then seek and read
// on one shared file, so each moves its position. TextLineReader splits a loaded text into lines.
const char *const kDataFileCompressed = "queen.1c";
const char *const kDataFile = "queen.1";
const char *const kTableFile = "queen.tbl";

const uint32 kTableTag = 0x5154424C; // "QTBL"
const uint32 kCurrentTableVersion = 1;
const uint32 kTableEntrySize = 21; // 12 name bytes, bundle, offset, size

// Where the version text sits inside "QUEEN.JAS".
const uint32 kJasVersionOffsetDemo = 0x119A8;      // 72,104
const uint32 kJasVersionOffsetInterview = 0xCF8;   // 3,320
const uint32 kJasVersionOffset = 0x12484;          // 74,884

// Each row holds the version text, the offset of its table in queen.tbl and the exact data file
// size. The first offset, 8, comes straight after the four tag and four version bytes. Size is the
// key, so no two rows may share one.
const Resource::DetectedGameVersion kGameVersions[] = {
	{ "PEM10", 0x00000008, 22677657 },
	{ "CEM10", 0x0000584E, 190787021 },
	{ "PFM10", 0x0002CD93, 22157304 },
	{ "CFM10", 0x00032585, 186689095 },
	{ "PGM10", 0x00059ACA, 22240013 },
	{ "CGM10", 0x0005F2A7, 217648975 },
	{ "PIM10", 0x000866B1, 22461366 },
	{ "CIM10", 0x0008BEE2, 190795582 },
	{ "CSM10", 0x000B343C, 190730602 },
	{ "CHM10", 0x000DA981, 190705558 },
	{ "PE100", 0x00101EC6, 3724538 },
	{ "PE100", 0x00102B7F, 3732177 },
	{ "PEint", 0x00103838, 1915913 }
};

// bsearch passes the key first and the entry second. The table must already be sorted in strcmp
// order, or lookups miss entries that are there.
int compareEntryName(const void *key, const void *entry) {
	return strcmp((const char *)key, ((const ResourceEntry *)entry)->filename);
}

} // End of anonymous namespace

// ---- TextLineReader ----

TextLineReader::TextLineReader(uint8 *buffer, uint32 size) : _buffer(nullptr), _size(size), _current(0) {
	// A terminator after the text lets a last line without CR LF end safely.
	_buffer = new uint8[size + 1];
	if (size)
		memcpy(_buffer, buffer, size);
	_buffer[size] = 0;
	// The reader takes over the caller's buffer and frees it once copied, so it must come from
	// new[], not malloc.
	delete[] buffer;
}

TextLineReader::~TextLineReader() {
	delete[] _buffer;
}

// Lines are cut in place, so the result points into _buffer and lasts as long as the reader. For
// AB, CR, LF, C the first call zeroes bytes 2 and 3 and returns AB, the second returns C, and
// later ones return an empty string, just like a blank line.
char *TextLineReader::nextLine() {
	if (_current >= _size) {
		static char empty[1];
		empty[0] = 0;
		return empty;
	}
	char *start = (char *)_buffer + _current;
	uint32 pos = _current;
	while (pos < _size && _buffer[pos] != '\r')
		++pos;
	_buffer[pos] = 0; // the CR, or the terminator past the end
	if (pos < _size) {
		++pos;
		if (pos < _size) {
			_buffer[pos] = 0; // the LF
			++pos;
		}
		_current = pos;
	} else {
		_current = _size;
	}
	return start;
}

// ---- Resource ----

const Resource::DetectedGameVersion *Resource::detectGameVersion(uint32 size) {
	for (uint i = 0; i < ARRAYSIZE(kGameVersions); ++i) {
		if (kGameVersions[i].dataFileSize == size)
			return &kGameVersions[i];
	}
	return nullptr;
}

Resource::Resource()
    : _resourceFile(new Common::File()), _compression(COMPRESSION_NONE), _resourceEntries(0),
      _resourceTable(nullptr) {
	memset(_versionString, 0, sizeof(_versionString));

	// The compressed file wins when both are present. Its 13-byte header ends where the entry
	// table begins, so readTableEntries reads on from the current position.
	if (_resourceFile->open(kDataFileCompressed)) {
		byte header[13];
		if (_resourceFile->read(header, sizeof(header)) != sizeof(header) || READ_BE_UINT32(header) != kTableTag)
			error("Invalid table header");
		memcpy(_versionString, header + 4, 6);
		_versionString[5] = 0;
		// header[10..11] are not used
		_compression = header[12];
		readTableEntries(_resourceFile.get(), kDataFileCompressed);
	} else if (_resourceFile->open(kDataFile)) {
		_compression = COMPRESSION_NONE;
		const DetectedGameVersion *gameVersion = detectGameVersion(_resourceFile->size());
		if (!gameVersion)
			error("Unknown/unsupported FOTAQ version");
		strcpy(_versionString, gameVersion->version);
		readTableFile(gameVersion);
	} else {
		error("Could not open resource file '%s'", kDataFile);
	}

	// Bounds come first, since the version check already seeks by an entry's offset.
	checkEntryBounds();
	checkJASVersion();
	debug(5, "Detected game version: %s, which has %d resource entries", _versionString, (int)_resourceEntries);
}

Resource::~Resource() {
	_resourceFile->close();
}

void Resource::readTableFile(const DetectedGameVersion *gameVersion) {
	Common::File tableFile;
	byte tag[4];
	if (tableFile.open(kTableFile) && tableFile.read(tag, 4) == 4 && READ_BE_UINT32(tag) == kTableTag) {
		const uint32 version = tableFile.readUint32BE();
		if (version != kCurrentTableVersion)
			warning("Incorrect version of queen.tbl, please update it");
		tableFile.seek(gameVersion->tableOffset);
		readTableEntries(&tableFile, kTableFile);
		return;
	}
	// The entry table of "PEM10" that could be compiled in is not available in this
	// build, so every version needs "queen.tbl".
	error("Could not find tablefile '%s'", kTableFile);
}

void Resource::readTableEntries(Common::File *file, const char *fileName) {
	byte countBytes[2];
	if (file->read(countBytes, 2) != 2)
		error("Resource: the entry table of '%s' is truncated (no entry count)", fileName);
	_resourceEntries = READ_BE_UINT16(countBytes);

	const uint32 tableSize = _resourceEntries * kTableEntrySize;
	std::unique_ptr<byte[]> raw(new byte[tableSize ? tableSize : 1]);
	if (file->read(raw.get(), tableSize) != tableSize) {
		error("Resource: the entry table of '%s' is truncated (%u entries announced)", fileName,
		      (uint)_resourceEntries);
	}
	file->clearIoError();

	_resourceTable.reset(new ResourceEntry[_resourceEntries ? _resourceEntries : 1]);
	const byte *p = raw.get();
	for (uint32 i = 0; i < _resourceEntries; ++i, p += kTableEntrySize) {
		ResourceEntry &re = _resourceTable[i];
		memcpy(re.filename, p, 12);
		// A name of 12 characters fills its field and has no terminator in the file.
		re.filename[12] = 0;
		re.bundle = p[12];
		re.offset = READ_BE_UINT32(p + 13);
		re.size = READ_BE_UINT32(p + 17);
	}
}

void Resource::checkEntryBounds() {
	const uint32 fileSize = _resourceFile->size();
	for (uint32 i = 0; i < _resourceEntries; ++i) {
		const ResourceEntry &re = _resourceTable[i];
		// Subtracting from the file size avoids the overflow that offset + size could have, and
		// the first test keeps the subtraction from wrapping. In a file of 1000 bytes, offset 900
		// passes with 100 bytes and fails with 101.
		if (re.offset > fileSize || re.size > fileSize - re.offset)
			error("Resource: entry '%s' (offset %u, %u bytes) runs past the end of the data file (%u bytes)",
			      re.filename, (uint)re.offset, (uint)re.size, (uint)fileSize);
	}
}

void Resource::checkJASVersion() {
	const ResourceEntry *re = resourceEntry("QUEEN.JAS");
	if (!re)
		error("Resource::checkJASVersion(): 'QUEEN.JAS' is missing from the entry table");
	uint32 offset = re->offset;
	if (isDemo())
		offset += kJasVersionOffsetDemo;
	else if (isInterview())
		offset += kJasVersionOffsetInterview;
	else
		offset += kJasVersionOffset;
	char versionStr[7];
	// Seven zeroed bytes keep the text terminated after six are read. The sixth byte in the file
	// must be zero to match a five-character version.
	memset(versionStr, 0, sizeof(versionStr));
	_resourceFile->seek(offset);
	_resourceFile->read(versionStr, 6);
	_resourceFile->clearIoError();
	if (strcmp(_versionString, versionStr) != 0)
		error("Verifying game version failed! (expected: '%s', found: '%s')", _versionString, versionStr);
}

const ResourceEntry *Resource::resourceEntry(const char *filename) const {
	// Names come from the game's data too: one no entry can hold is simply not there.
	if (!filename || !filename[0] || strlen(filename) >= 14)
		return nullptr;
	// Raising the name to upper case makes lookups ignore letter case. The cast keeps characters
	// above 127 from reaching toupper as negative values.
	char name[16];
	size_t i = 0;
	for (; filename[i]; ++i)
		name[i] = (char)toupper((unsigned char)filename[i]);
	name[i] = 0;
	if (!_resourceEntries)
		return nullptr;
	return (const ResourceEntry *)bsearch(name, _resourceTable.get(), _resourceEntries, sizeof(ResourceEntry),
	                                      compareEntryName);
}

// A missing entry is fatal here, unlike in readFileStart. The caller owns the buffer and releases
// it with delete[], or with free when useMalloc is set. An entry of 500 bytes with 20 skipped
// reports a size of 480.
uint8 *Resource::loadFile(const char *filename, uint32 skipBytes, uint32 *size, bool useMalloc) {
	const ResourceEntry *re = resourceEntry(filename);
	if (!re)
		error("Resource::loadFile(): the data file holds no entry '%s'", filename ? filename : "");
	// Without this test the unsigned subtraction below would wrap to a huge size.
	if (skipBytes > re->size)
		error("Resource::loadFile(): entry '%s' holds %u bytes, fewer than the %u to skip", re->filename,
		      (uint)re->size, (uint)skipBytes);
	const uint32 sz = re->size - skipBytes;
	if (size)
		*size = sz;
	uint8 *dstBuf = useMalloc ? (uint8 *)malloc(sz ? sz : 1) : new uint8[sz ? sz : 1];
	_resourceFile->seek(re->offset + skipBytes);
	if (_resourceFile->read(dstBuf, sz) != sz) {
		if (useMalloc)
			free(dstBuf);
		else
			delete[] dstBuf;
		error("Resource::loadFile(): reading entry '%s' failed", re->filename);
	}
	return dstBuf;
}

// Reading stops at the entry's end, so bytes of the next entry do not get in. The result is the
// number of bytes read, 0 for a missing entry.
uint32 Resource::readFileStart(const char *filename, uint8 *buf, uint32 count) {
	const ResourceEntry *re = resourceEntry(filename);
	if (!re)
		return 0;
	_resourceFile->seek(re->offset);
	return _resourceFile->read(buf, MIN(count, re->size));
}

// Hands out the shared data file, placed at the start of the sound. Resource still owns it, and
// another load moves the position, so the caller must not delete it or count on the position
// afterwards.
Common::File *Resource::giveCompressedSound(const char *filename, uint32 *size) {
	assert(strstr(filename, ".SB"));
	const ResourceEntry *re = resourceEntry(filename);
	if (!re)
		return nullptr;
	if (size)
		*size = re->size;
	_resourceFile->seek(re->offset);
	return _resourceFile.get();
}

// The second letter of the version gives the language: PGM10 gives 'G', while PE100 and letters
// not listed give 'E'.
char Resource::getLanguage() const {
	switch (_versionString[1]) {
	case 'F':
	case 'G':
	case 'H':
	case 'I':
	case 'S':
		return _versionString[1];
	default:
		return 'E';
	}
}

bool Resource::isDemo() const {
	return !strcmp(_versionString, "PE100");
}

bool Resource::isInterview() const {
	return !strcmp(_versionString, "PEint");
}

} // End of namespace Queen
