// Cursors of the HE games' Macintosh programs: the resource fork of a MacBinary file or a
// bare fork, its map, and colour cursors ("crsr") converted to 16 x 16 bitmaps.
#include "scumm/resource_v7he.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/system.h"
#include "scumm/scumm_he.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Scumm {

namespace {

// A map larger than this is not read.
const uint32 kMaxMapLength = 16 * 1024 * 1024;

// Rounds up to the next multiple of 128: 129 becomes 256 and 128 stays 128. The 64-bit type keeps
// a length near 0xFFFFFFFF from wrapping to a small number.
uint64 roundUp128(uint64 n) {
	return (n + 127) & ~(uint64)127;
}

} // End of anonymous namespace

MacResExtractor::MacResExtractor(ScummEngine_v70he *scumm)
    : ResExtractor(scumm), _forkOffset(-1), _dataAreaOffset(0), _dataAreaLength(0), _mapAreaOffset(0),
      _mapAreaLength(0), _mapAttributes(0), _typeListOffset(0), _nameListOffset(0), _typeCount(0), _fileSize(0) {
}

MacResExtractor::~MacResExtractor() {
}

// Settles the file name, reads the fork header and map if that has not happened yet, then copies
// the cursor out through loadResource. The caller owns *buf and frees it with delete[]; the return
// value is its size in bytes.
int MacResExtractor::extractResource(int id, byte **buf) {
	*buf = nullptr;
	if (!_exeName[0]) {
		// Without a substitution the game's own base name is tried the same way.
		char he3[256], tried[256];
		snprintf(he3, sizeof(he3), "%s.he3", _vm->_fileBaseName.c_str());
		// The index -3 makes makeSubstituteResFileName use the engine's configured substitution;
		// -1 means there is none, and the plain .he3 name stays.
		const std::string name = _vm->makeSubstituteResFileName(he3, tried, sizeof(tried), -3) != -1 ? tried : he3;
		static const char *const kSuffixes[3] = {"", ".bin", ".rsrc"};
		// The first candidate that exists is stored in _exeName, which ends the loop and spares
		// later calls the search.
		for (int i = 0; i < 3 && !_exeName[0]; i++) {
			const std::string candidate = name + kSuffixes[i];
			if (Common::File::exists(candidate.c_str()))
				snprintf(_exeName, sizeof(_exeName), "%s", candidate.c_str());
		}
		if (!_exeName[0])
			error("Cannot open file any of files '%s', '%s.bin', '%s.rsrc", name.c_str(), name.c_str(), name.c_str());
	}

	Common::File file;
	if (!file.open(_exeName))
		error("Cannot open file %s", _exeName);
	// -1 means the header has not been read successfully. Once it has, later calls reuse the type
	// and reference lists in memory.
	if (_forkOffset == -1) {
		if (!readResourceForkHeader(file))
			error("Resource fork is missing in file '%s'", _exeName);
		file.close();
		if (!file.open(_exeName))
			error("Cannot open file %s", _exeName);
	}
	// Cursor resources are numbered from 1000 up, so cursor 5 is looked up as resource 1005.
	int size = 0;
	*buf = loadResource(file, "crsr", (uint16)(id + 1000), &size);
	if (!*buf)
		error("There is no cursor ID #%d", id + 1000);
	return size;
}

bool MacResExtractor::readResourceForkHeader(Common::File &file) {
	_fileSize = file.size();
	if (_fileSize == (uint32)-1)
		return false;
	byte head[128];
	file.seek(0);
	uint64 fork = 0;
	// A MacBinary header has zero at bytes 0, 74 and 82 and a file name length below 64 at byte 1.
	// Its fork lengths are big-endian at 83 and 87.
	if (_fileSize >= sizeof(head) && file.read(head, sizeof(head)) == sizeof(head) && head[0] == 0 &&
	    head[74] == 0 && head[82] == 0 && head[1] < 64) {
		const uint64 dataFork = roundUp128(READ_BE_UINT32(head + 83));
		const uint64 resFork = roundUp128(READ_BE_UINT32(head + 87));
		// The padded forks and the 128-byte header must add up to the file size. Forks of 1000 and
		// 300 bytes pad to 1024 and 384, so the file must have 1536 bytes and the resource fork
		// starts at 1152. Otherwise fork stays 0 and the file is taken as a bare fork.
		if (dataFork + resFork + 128 == _fileSize)
			fork = 128 + dataFork;
	}
	// The probe may have run into the end of a short file; its error state must not spoil the
	// reads that follow.
	file.clearIoError();
	byte header[16];
	file.seek((int32)fork);
	if (fork + 16 > _fileSize || file.read(header, 16) != 16) {
		_forkOffset = -1;
		return false;
	}
	// Both offsets in the fork header count from the start of the fork, so fork is added to get
	// file positions. The sums are 64-bit so that the range checks below cannot be fooled by
	// wrapping.
	const uint64 dataAt = fork + READ_BE_UINT32(header), mapAt = fork + READ_BE_UINT32(header + 4);
	const uint64 dataLength = READ_BE_UINT32(header + 8), mapLength = READ_BE_UINT32(header + 12);
	// The areas themselves must lie in the file too, as they are read from it.
	if (dataAt >= _fileSize || mapAt >= _fileSize || dataLength + mapLength > _fileSize ||
	    dataAt + dataLength > _fileSize || mapAt + mapLength > _fileSize || mapLength > kMaxMapLength) {
		_forkOffset = -1;
		return false;
	}
	_forkOffset = (int)fork;
	_dataAreaOffset = (int)dataAt;
	_dataAreaLength = (int)dataLength;
	_mapAreaOffset = (int)mapAt;
	_mapAreaLength = (int)mapLength;
	debug(7, "got header: data %d [%d] map %d [%d]", _dataAreaOffset, _dataAreaLength, _mapAreaOffset,
	      _mapAreaLength);
	// An unreadable map gives a warning here and not a failure; the lists then stay empty and
	// loadResource finds nothing.
	readResourceMap(file);
	return true;
}

// Fills _typeList and _referenceLists, which run in parallel: entry i of one belongs to entry i of
// the other. loadResource depends on that.
void MacResExtractor::readResourceMap(Common::File &file) {
	_typeList.clear();
	_referenceLists.clear();
	std::vector<byte> map(_mapAreaLength);
	file.seek(_mapAreaOffset);
	if (file.read(map.data(), (uint32)map.size()) != map.size()) {
		warning("Cannot read the resource map of %s", _exeName);
		return;
	}
	Common::ByteReader m(map.data(), (uint32)map.size());
	// The map opens with a 16-byte copy of the fork header, a 4-byte handle and a 2-byte file
	// reference, none of which is needed.
	m.seek(22);
	_mapAttributes = m.s16be();
	_typeListOffset = m.s16be();
	_nameListOffset = m.s16be();
	// The map stores counts less one, so 0 means one type and 0xFFFF means none. The item counts
	// below work the same way.
	_typeCount = (int16)(m.s16be() + 1);
	// The offsets are kept in signed fields; the cast to uint16 stops one above 0x7FFF from
	// turning into a huge 32-bit value.
	const uint32 typeList = (uint16)_typeListOffset, nameList = (uint16)_nameListOffset;
	m.seek(typeList + 2);
	for (int i = 0; i < _typeCount && !m.failed(); i++) {
		ResType t;
		m.bytes(t.id, 4);
		t.id[4] = 0;
		t.items = (int16)(m.s16be() + 1);
		t.offset = m.s16be();
		if (!m.failed())
			_typeList.push_back(t);
	}
	for (const ResType &t : _typeList) {
		std::vector<ResReference> refs;
		// References take 12 bytes apiece. The reader covers just this type's list, so a wrong
		// count makes r fail without disturbing m.
		Common::ByteReader r = m.sub(typeList + (uint16)t.offset, MAX<int>(t.items, 0) * 12);
		for (int j = 0; j < t.items && !r.failed(); j++) {
			ResReference ref;
			ref.id = r.s16be();
			ref.nameOffset = r.s16be();
			const uint32 word = r.u32be();
			r.skip(4);
			// The attributes share a word with the 24-bit data offset: 0x20000100 gives attributes
			// 0x20 and offset 0x100.
			ref.attr = (byte)(word >> 24);
			ref.dataOffset = word & 0xFFFFFF;
			// A name offset of -1 marks a resource without a name. Otherwise a length byte and the
			// characters follow; if they do not fit in the map, the reference is kept with an
			// empty name.
			if (ref.nameOffset != -1) {
				Common::ByteReader n = m.sub(nameList + (uint16)ref.nameOffset, 1);
				const byte length = n.u8();
				Common::ByteReader chars = m.sub(nameList + (uint16)ref.nameOffset + 1, length);
				if (!n.failed() && !chars.failed()) {
					ref.name.assign((const char *)chars.data(), (const char *)chars.data() + length);
					ref.name.push_back(0);
				}
			}
			if (!r.failed())
				refs.push_back(ref);
		}
		if (r.failed())
			warning("The resource map of %s lists more %.4s resources than it holds", _exeName, t.id);
		// The list is added even when it is short or empty, to keep its index equal to that of its
		// type.
		_referenceLists.push_back(refs);
	}
	if (m.failed())
		warning("The resource map of %s is cut short", _exeName);
}

// Returns a new[] buffer that the caller owns, or null if the type or id is not listed. A listed
// resource that does not fit in the data area ends in error().
byte *MacResExtractor::loadResource(Common::File &file, const char *typeId, uint16 id, int *size) {
	*size = 0;
	for (size_t i = 0; i < _typeList.size(); i++) {
		if (memcmp(_typeList[i].id, typeId, 4))
			continue;
		for (const ResReference &ref : _referenceLists[i]) {
			if ((uint16)ref.id != id)
				continue;
			// A resource's data offset counts from the data area and points at a 4-byte big-endian
			// length, with the bytes themselves behind it.
			const uint64 at = (uint64)_dataAreaOffset + ref.dataOffset;
			const uint64 end = (uint64)_dataAreaOffset + _dataAreaLength;
			byte lengthBytes[4];
			file.seek((int32)MIN<uint64>(at, 0x7FFFFFFF));
			if (at + 4 > end || file.read(lengthBytes, 4) != 4)
				error("%s: resource %.4s %d lies outside the data area", _exeName, typeId, id);
			const uint32 length = READ_BE_UINT32(lengthBytes);
			if (at + 4 + length > end)
				error("%s: resource %.4s %d of %u bytes runs past the data area", _exeName, typeId, id, length);
			// An empty resource still gets a one-byte buffer, because a null result means that the
			// resource was not found.
			byte *buf = new byte[length ? length : 1];
			if (file.read(buf, length) != length) {
				delete[] buf;
				error("Cannot read from file %s", _exeName);
			}
			*size = (int)length;
			return buf;
		}
		return nullptr;
	}
	return nullptr;
}

// Returns 0 if not even the black-and-white cursor can be read, else 1. *colors stays null unless
// the colour part was used too; the caller owns both buffers.
int MacResExtractor::convertIcons(byte *data, int dataSize, byte **pixels, int *width, int *height, int *hotX,
                                  int *hotY, int *, byte **colors, int *colorCount) {
	*pixels = nullptr;
	*colors = nullptr;
	*colorCount = 0;
	if (!data || dataSize <= 0)
		return 0;
	Common::ByteReader r(data, (uint32)dataSize);
	// These 20 bytes are the type, handles and flags ahead of the 1-bit image and its mask, both
	// 16 rows of two bytes.
	r.skip(2 + 4 + 4 + 4 + 2 + 4);
	Common::ByteReader image = r.take(32), mask = r.take(32);
	// The hot spot is stored with its vertical part first.
	const int16 v = r.s16be(), h = r.s16be();
	r.skip(8);
	if (r.failed()) {
		warning("Colour cursor of %d bytes is cut short", dataSize);
		return 0;
	}

	byte *out = new byte[256];
	// The leftmost pixel is the highest bit: pixel 10 is bit 5 of byte 1. Set bits become 15 and
	// clear ones 0, while pixels outside the mask become 255.
	for (int i = 0; i < 256; i++) {
		const int bit = 7 - (i & 7);
		out[i] = ((image.data()[i >> 3] >> bit) & 1) ? 15 : 0;
		if (!((mask.data()[i >> 3] >> bit) & 1))
			out[i] = 255;
	}
	*pixels = out;
	*width = *height = 16;
	*hotX = h;
	*hotY = v;

	if (!_vm->_system->hasFeature(OSystem::kFeatureCursorPalette))
		return 1;
	r.skip(4);
	// The high bits of this field are flags, so just the low byte is taken as the row length.
	const int rowBytes = r.u16be() & 0xFF;
	const int top = r.s16be(), left = r.s16be(), bottom = r.s16be(), right = r.s16be();
	r.skip(36);
	if (r.failed() || rowBytes == 0)
		return 1;

	// The colour part replaces the black-and-white picture only when all of it reads.
	const int pixelBytes = (right - left) * rowBytes;
	// A 16 x 16 cursor with 8-byte rows has 128 bytes of pixels and 2 pixels to the byte, which
	// means 4 bits per pixel.
	const int perByte = (bottom - top) / rowBytes;
	if (pixelBytes <= 0 || perByte < 1 || perByte > 8) {
		warning("Colour cursor of %d x %d pixels in %d-byte rows cannot be unpacked", right - left, bottom - top,
		        rowBytes);
		return 1;
	}
	Common::ByteReader pix = r.take((uint32)pixelBytes);
	r.skip(6);
	const int count = (int16)(r.u16be() + 1);
	const int kept = CLIP(count, 0, 256);
	byte *palette = new byte[MAX(kept, 1) * 4];
	// Entries past the 256th are read but not stored, so that r also fails when the table's tail
	// is missing. Colours go in by position; the index word ahead of them is skipped, and the high
	// byte of each 16-bit component is kept.
	for (int c = 0; c < MAX(count, 0); c++) {
		r.skip(2);
		const byte red = r.u16be() >> 8, green = r.u16be() >> 8, blue = r.u16be() >> 8;
		if (c < kept) {
			palette[c * 4] = red;
			palette[c * 4 + 1] = green;
			palette[c * 4 + 2] = blue;
			palette[c * 4 + 3] = 0;
		}
	}
	// out has not been touched yet, so the black-and-white picture is still whole and is returned
	// without a palette.
	if (r.failed()) {
		delete[] palette;
		warning("Colour cursor of %d bytes is cut short in its colour part", dataSize);
		return 1;
	}
	if (!r.atEnd())
		debug(3, "%u bytes left behind the colour cursor's colour table", r.remaining());

	const int bits = 8 / perByte, bitMask = (1 << bits) - 1;
	for (int j = 0; j < pixelBytes && j * perByte < 256; j++) {
		const byte b = pix.data()[j];
		// The lowest bits belong to the rightmost pixel. With 2 pixels to a byte, byte 3 fills
		// pixel 7 from its low half and pixel 6 from its high half. Pixels already marked 255 by
		// the mask are left alone.
		for (int k = 0; k < perByte; k++) {
			const int at = j * perByte + perByte - 1 - k;
			if (at < 256 && out[at] != 255)
				out[at] = (b >> (k * bits)) & bitMask;
		}
	}
	*colors = palette;
	*colorCount = kept;
	return 1;
}

} // End of namespace Scumm
