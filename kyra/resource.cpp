// Kyrandia data files: PAK archives and the loose-file-first lookup over them.
#include "kyra/resource.h"

#include "common/debug.h"
#include "common/file.h"
#include "kyra/kyra.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Kyra {

// Serves game data by name, from a loose file or from the archives opened beforehand. Resource
// opens one list of archives at construction, and callers can add or drop others while the game
// runs. PAKFile keeps only the names, offsets and sizes of the members in memory, and reopens the
// archive when a member's bytes are wanted. Data is handed out in malloc'd buffers that the caller
// must free. The order of the archive list decides which archive answers when a name occurs in
// several.
const char *const Resource::kFloppyPakFiles[] = {
	"A_E.PAK", "DAT.PAK", "F_L.PAK", "MAP_5.PAK", "MSC.PAK", "M_S.PAK", "S_Z.PAK",
	"WSA1.PAK", "WSA2.PAK", "WSA3.PAK", "WSA4.PAK", "WSA5.PAK", "WSA6.PAK"
};
// Counted from the array, so a name can be added without touching a number. It must stay below the
// array, whose size the class declaration leaves open.
const int Resource::kFloppyPakFilesCount = ARRAYSIZE(kFloppyPakFiles);

// Archives are searched in this order, so moving a name can change which copy of a member is
// found. The extension does not matter: the .APK and .VRM files are read with the same directory
// code as the .PAK files.
const char *const Resource::kCDPakFiles[] = {
	"ALTAR.APK", "BELROOM.APK", "BONKBG.APK", "BROKEN.APK", "CASTLE.APK", "CAVE.APK", "CGATE.APK",
	"DEAD.APK", "DNSTAIR.APK", "DRAGON1.APK", "DRAGON2.APK", "EXTPOT.APK", "FORESTA.APK",
	"FORESTB.APK", "FOUNTN.APK", "FOYER.APK", "GATECV.APK", "GEM.APK", "GEMCUT.APK", "GENHALL.APK",
	"GLADE.APK", "GRAVE.APK", "HEALER.APK", "LAGOON.APK", "LANDING.APK", "LAVA.APK", "LEPHOLE.APK",
	"LIBRARY.APK", "MIX.APK", "MOONCAV.APK", "POTION.APK", "SONG.APK", "SORROW.APK", "SPELL.APK",
	"STUMP.APK", "TEMPLE.APK", "TRUNK.APK", "WILLOW.APK", "XEDGE.APK", "ADL.PAK", "BRINS.PAK",
	"CLIFF.PAK", "ENTER.PAK", "FORESTA.PAK", "GEM.PAK", "INTRO1.PAK", "LEPHOLE.PAK", "OAKS.PAK",
	"SPELL.PAK", "WILLOW.PAK", "ALCHEMY.PAK", "BROKEN.PAK", "COL.PAK", "EXTHEAL.PAK", "FORESTB.PAK",
	"GEMCUT.PAK", "INTRO2.PAK", "LIBRARY.PAK", "PLATEAU.PAK", "SPRING.PAK", "WISE.PAK", "ALGAE.PAK",
	"BURN.PAK", "DARMS.PAK", "EXTPOT.PAK", "FORESTC.PAK", "GENCAVB.PAK", "INTRO3.PAK", "MISC.PAK",
	"PLTCAVE.PAK", "SQUARE.PAK", "XEDGE.PAK", "ALTAR.PAK", "CASTLE.PAK", "DEAD.PAK", "EXTSPEL.PAK",
	"FOUNTN.PAK", "GENHALL.PAK", "INTRO4.PAK", "MIX.PAK", "POTION.PAK", "STARTUP.PAK", "XEDGEB.PAK",
	"ARCH.PAK", "CATACOM.PAK", "DNSTAIR.PAK", "FALLS.PAK", "FOYER.PAK", "GEN_CAV.PAK", "KITCHEN.PAK",
	"MOONCAV.PAK", "RUBY.PAK", "STUMP.PAK", "XEDGEC.PAK", "BALCONY.PAK", "CAVE.PAK", "DRAGON.PAK",
	"FESTSTH.PAK", "FSOUTH.PAK", "GLADE.PAK", "KYRAGEM.PAK", "NCLIFF.PAK", "SICKWIL.PAK",
	"TEMPLE.PAK", "XMI.PAK", "BELROOM.PAK", "CAVEB.PAK", "EDGE.PAK", "FGOWEST.PAK", "FSOUTHB.PAK",
	"GRAVE.PAK", "LAGOON.PAK", "NCLIFFB.PAK", "SND.PAK", "TRUNK.PAK", "ZROCK.PAK", "BONKBG.PAK",
	"CGATE.PAK", "EDGEB.PAK", "FINALE.PAK", "FWSTSTH.PAK", "GRTHALL.PAK", "LANDING.PAK",
	"NWCLIFB.PAK", "SONG.PAK", "UPSTAIR.PAK", "BRIDGE.PAK", "CHASM.PAK", "EMCAV.PAK", "FNORTH.PAK",
	"GATECV.PAK", "HEALER.PAK", "LAVA.PAK", "NWCLIFF.PAK", "SORROW.PAK", "WELL.PAK", "CHAPTER1.VRM"
};
const int Resource::kCDPakFilesCount = ARRAYSIZE(kCDPakFiles);

namespace {

// The directory lies in front of the data: reading this much usually holds all of it.
const uint32 kPakDirectoryProbe = 16 * 1024;

// Builds the value byte by byte, so neither the alignment of p nor the host's byte order matters:
// the bytes 10 27 00 00 (hex) give 0x2710, or 10000. Four bytes must be readable at p.
uint32 readLE32At(const uint8 *p) {
	return (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24);
}

// Reads count bytes at offset of an open file; false on a short read.
bool readFileRange(Common::File &f, uint32 offset, uint8 *dst, uint32 count) {
	f.seek((int32)offset, SEEK_SET);
	if (f.hasIoError())
		return false;
	return f.read(dst, count) == count && !f.hasIoError();
}

} // End of anonymous namespace

// Loads the directory and closes the archive again. On failure _open stays false and the member
// list stays empty, so lookups on the object still work and find nothing.
PAKFile::PAKFile(const Common::String &file) : _open(false) {
	Common::File pakfile;
	if (!pakfile.open(file.c_str())) {
		debug(3, "couldn't open pakfile '%s'\n", file.c_str());
		return;
	}
	const uint32 fileSize = pakfile.size();
	// Set before the directory is read, because readDirectory names the archive in its warnings
	// and getFile later reopens it by this name.
	_filename = file;
	if (fileSize == (uint32)-1) {
		_filename.clear();
		warning("couldn't read pakfile '%s'", file.c_str());
		return;
	}
	// First a prefix of the file; the whole of it only when the directory runs past it.
	uint32 bufSize = fileSize < kPakDirectoryProbe ? fileSize : kPakDirectoryProbe;
	// Runs at most twice. For a 100000-byte archive the first pass reads 16384 bytes; if the
	// directory goes on beyond them, the second reads 100000 and ends the loop because bufSize
	// then equals fileSize.
	for (;;) {
		// malloc(0) may return null, which would be taken for a lack of memory, so an empty
		// archive still asks for one byte.
		uint8 *buf = (uint8 *)malloc(bufSize ? bufSize : 1);
		if (!buf)
			error("couldn't allocate %u bytes for pakfile '%s'", bufSize, file.c_str());
		if (!readFileRange(pakfile, 0, buf, bufSize)) {
			free(buf);
			warning("couldn't read pakfile '%s'", file.c_str());
			_filename.clear();
			return;
		}
		bool needMore = false;
		readDirectory(buf, bufSize, fileSize, needMore);
		free(buf);
		if (!needMore || bufSize == fileSize)
			break;
		// The second pass parses from the first entry again, so members found in the prefix are
		// dropped here; otherwise they would be listed twice.
		for (Common::List<PakChunk *>::iterator i = _files.begin(); i != _files.end(); ++i)
			delete *i;
		_files.clear();
		bufSize = fileSize;
	}
	pakfile.close();
	_open = true;
}

// Turns the chain of offsets into sizes: a member ends where the next begins. With a first offset
// of 24, then "A" with 50 and "B" with 0 in an 80-byte archive, A gets start 24 and size 26, and B
// gets start 50 and size 30. needMore is set when the buffer, not the archive, ran out.
void PAKFile::readDirectory(const uint8 *buf, uint32 bufSize, uint32 fileSize, bool &needMore) {
	if (bufSize < 4) {
		if (fileSize > 0)
			warning("pakfile '%s': directory cut short", _filename.c_str());
		return;
	}
	uint32 start = readLE32At(buf);
	uint32 pos = 4;
	while (pos < bufSize) {
		const uint8 *name = buf + pos;
		// The search is bounded by the bytes left, so a name without a terminator cannot lead past
		// the buffer.
		const uint8 *nul = (const uint8 *)memchr(name, 0, bufSize - pos);
		if (!nul) {
			// The name runs to the end of what was read.
			needMore = bufSize < fileSize;
			return;
		}
		const uint32 nameLen = (uint32)(nul - name);
		if (nameLen == 0)
			return;
		pos += nameLen + 1;
		// pos is at most bufSize here, since the NUL was found inside the buffer, so the unsigned
		// subtraction cannot wrap.
		if (bufSize - pos < 4) {
			if (bufSize < fileSize) {
				needMore = true;
				return;
			}
			warning("pakfile '%s': no offset after '%s'; directory ends there", _filename.c_str(), (const char *)name);
			return;
		}
		uint32 end = readLE32At(buf + pos);
		pos += 4;
		if (end == 0)
			end = fileSize;
		// Holding start <= end <= fileSize keeps the size below from wrapping and the member
		// inside the archive. Members listed before a bad entry stay usable.
		if (start > end || end > fileSize) {
			warning("pakfile '%s': member '%s' runs from %u to %u of %u bytes; directory ends there",
			        _filename.c_str(), (const char *)name, start, end, fileSize);
			return;
		}
		PakChunk *chunk = new PakChunk;
		chunk->_name = Common::String((const char *)name, (int)nameLen);
		chunk->_start = start;
		chunk->_size = end - start;
		_files.push_back(chunk);
		if (end == fileSize)
			return;
		start = end;
	}
	// The buffer ended exactly between two entries. More may follow if only a prefix was read; if
	// it was the whole archive, the directory simply ends here.
	needMore = bufSize < fileSize;
}

PAKFile::~PAKFile() {
	for (Common::List<PakChunk *>::iterator i = _files.begin(); i != _files.end(); ++i)
		delete *i;
	_files.clear();
}

// Ignores case, and the first of two equal names wins. The result points into the archive's own
// list and is valid only as long as the PAKFile.
const PakChunk *PAKFile::findChunk(const char *file) const {
	for (Common::List<PakChunk *>::const_iterator i = _files.begin(); i != _files.end(); ++i)
		if (!strcasecmp((*i)->_name.c_str(), file))
			return *i;
	return nullptr;
}

uint8 *PAKFile::getFile(const char *file) {
	const PakChunk *chunk = findChunk(file);
	if (!chunk)
		return nullptr;
	Common::File pakfile;
	if (!pakfile.open(_filename.c_str())) {
		debug(3, "couldn't open pakfile '%s'\n", _filename.c_str());
		return nullptr;
	}
	uint8 *buffer = (uint8 *)malloc(chunk->_size ? chunk->_size : 1);
	if (!buffer)
		error("couldn't allocate %u bytes for '%s'", chunk->_size, file);
	if (chunk->_size && !readFileRange(pakfile, chunk->_start, buffer, chunk->_size)) {
		warning("pakfile '%s': member '%s' reads short", _filename.c_str(), file);
		free(buffer);
		return nullptr;
	}
	return buffer;
}

// An empty member and an absent one both give 0; Resource::fileData relies on this to pass over
// both.
uint32 PAKFile::getFileSize(const char *file) {
	const PakChunk *chunk = findChunk(file);
	return chunk ? chunk->_size : 0;
}

uint8 *PAKFile::getNonEmptyFile(const char *file) {
	if (getFileSize(file) == 0)
		return nullptr;
	return getFile(file);
}

// Without an engine the features count as 0, which selects the CD list. Archives that fail to open
// are deleted here, unlike in loadPakFile, so they leave no entry behind.
Resource::Resource(KyraEngine *engine) : _engine(engine) {
	const uint32 features = engine ? engine->features() : 0;
	if (features & kKyraDemo)
		return;
	const char *const *list = kCDPakFiles;
	int count = kCDPakFilesCount;
	if (features & kKyraFloppy) {
		list = kFloppyPakFiles;
		count = kFloppyPakFilesCount;
	}
	for (int i = 0; i < count; i++) {
		PAKFile *file = new PAKFile(list[i]);
		if (file->isOpen() && !file->filename().isEmpty()) {
			PakFileEntry entry;
			entry._file = file;
			snprintf(entry._filename, sizeof(entry._filename), "%s", list[i]);
			_pakfiles.push_back(entry);
		} else {
			delete file;
			debug(3, "couldn't load file '%s' correctly", list[i]);
		}
	}
}

Resource::~Resource() {
	for (Common::List<PakFileEntry>::iterator i = _pakfiles.begin(); i != _pakfiles.end(); ++i)
		delete i->_file;
	_pakfiles.clear();
}

bool Resource::loadPakFile(const Common::String &filename) {
	if (isInPakList(filename))
		return true;
	// The entry is added even if the archive did not open. It answers 0 for every size, so lookups
	// skip it, and later calls with this name return early without trying the disk again.
	PAKFile *file = new PAKFile(filename);
	PakFileEntry entry;
	entry._file = file;
	snprintf(entry._filename, sizeof(entry._filename), "%s", filename.c_str());
	_pakfiles.push_back(entry);
	return true;
}

void Resource::unloadPakFile(const Common::String &filename) {
	for (Common::List<PakFileEntry>::iterator i = _pakfiles.begin(); i != _pakfiles.end(); ++i) {
		// Stored names are cut to 32 bytes, so only that many are compared; a longer name would
		// otherwise never match its own entry.
		if (!strncasecmp(i->_filename, filename.c_str(), 32)) {
			delete i->_file;
			_pakfiles.erase(i);
			return;
		}
	}
}

bool Resource::isInPakList(const Common::String &filename) const {
	for (Common::List<PakFileEntry>::const_iterator i = _pakfiles.begin(); i != _pakfiles.end(); ++i)
		if (!strncasecmp(i->_filename, filename.c_str(), 32))
			return true;
	return false;
}

// *size is zeroed first, so a null result comes with a length of 0. A loose file that opens but is
// empty or reads short ends the search: the archives are not tried in its place.
uint8 *Resource::fileData(const char *file, uint32 *size) {
	uint32 dummy = 0;
	if (!size)
		size = &dummy;
	*size = 0;
	Common::File looseFile;
	if (looseFile.open(file)) {
		const uint32 fileSize = looseFile.size();
		if (fileSize == 0 || fileSize == (uint32)-1)
			return nullptr;
		uint8 *buffer = (uint8 *)malloc(fileSize);
		if (!buffer)
			error("couldn't allocate %u bytes for '%s'", fileSize, file);
		if (looseFile.read(buffer, fileSize) != fileSize || looseFile.hasIoError()) {
			warning("'%s' reads short", file);
			free(buffer);
			return nullptr;
		}
		*size = fileSize;
		return buffer;
	}
	for (Common::List<PakFileEntry>::iterator i = _pakfiles.begin(); i != _pakfiles.end(); ++i) {
		const uint32 fileSize = i->_file->getFileSize(file);
		// An empty member does not end the search, so a later archive can still supply the name.
		if (!fileSize)
			continue;
		uint8 *buffer = i->_file->getFile(file);
		// The archive lists the member but could not deliver it; the search stops here and does
		// not fall back to a later archive.
		if (!buffer)
			return nullptr;
		*size = fileSize;
		return buffer;
	}
	return nullptr;
}

} // End of namespace Kyra
