// The compact database: every game object of "sky.cpt" in one writable block, fetched by id.
#include "sky/compact.h"

#include "common/bytereader.h"
#include "common/debug.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

namespace Sky {

namespace {

// Builds tables of pointers, names, sizes and types, indexed by list and entry, over one block of
// words, _rawBuf. The constructors fill them through parse, for the bytes of a file, or takeFrom,
// for a CompactSource. An id carries its section in the top 4 bits and its index in the low 12,
// and lookups check both before use. Compacts are changed in place through the returned pointers,
// so _rawBuf must keep its size once they are handed out. The start-of-game data stay outside the
// tables until buildResetImage reads them.
const char kCptFileName[] = "sky.cpt";
// 114 elements of the base record plus four size sets of 144 make 690.
const uint32 kMaxElement = 690;
// Each set spans 44 elements for its own record and 100 for its turn table. The megaSet field also
// selects a set in these steps.
const uint32 kElementsPerSet = 144;

// Where element e' (0-43) of a size set lands inside the 14-word record; -1: word 0 of the
// compact.
int megaSetWord(uint32 e) {
	// Even elements 0-8 give words 0-4, then every fourth element from 12 to 40 gives words 5-12:
	// element 20 is word 7.
	if (e <= 8)
		return (e & 1) ? -1 : (int)(e / 2);
	if (e >= 12 && e <= 40 && (e & 3) == 0)
		return 5 + (int)((e - 12) / 4);
	return -1;
}

// The word of the base record that element e (0-113) names; -1: word 0.
int baseWord(uint32 e) {
	if (e & 1)
		return -1;
	if (e <= 10)
		return (int)(e / 2);
	// Element 14 is word 6 and element 108 is word 53. The even numbers left out here, 12, 50, 100
	// and 110, fall back to word 0.
	if ((e >= 14 && e <= 48) || (e >= 52 && e <= 98) || (e >= 102 && e <= 108))
		return (int)((e - 2) / 2);
	if (e == 112)
		return 54;
	return -1;
}

// The compacts the program holds in place of the file, if any.
CompactSource *compactSource = nullptr;

} // End of anonymous namespace

// Only affects objects constructed afterwards; one that already exists keeps the data it has
// loaded.
void SkyCompact::useSource(CompactSource *source) {
	compactSource = source;
}

void SkyCompact::useFile() {
	compactSource = nullptr;
}

SkyCompact::SkyCompact(uint32 gameVersion)
    : _numSaveIds(0), _numDataLists(0), _image(nullptr), _imageSize(0), _resetDataPos(0) {
	// Each section starts out mapped to the list of the same number.
	for (uint16 &list : _sectionList)
		list = (uint16)(&list - _sectionList);
	if (compactSource) {
		takeFrom(compactSource, gameVersion);
		return;
	}

	if (!_cptFile.open(kCptFileName)) {
		// The message box the launcher offers comes with the GUI; until then the error alone.
		error("Unable to find \"sky.cpt\" file\nPlease download it and put it in the game folder");
	}

	// The tables come from a copy of the file; only the reset data are read from it later.
	const uint32 fileSize = _cptFile.size();
	// parse copies all it needs into the object's own buffers, so this vector may go at the end of
	// the constructor. The file stays open for the reset data.
	std::vector<byte> file(fileSize);
	if (fileSize && _cptFile.read(file.data(), fileSize) != fileSize)
		error("sky.cpt: read error");
	parse(file.data(), fileSize, gameVersion);
}

// Keeps the pointer to the image, because buildResetImage reads the reset data from it later.
SkyCompact::SkyCompact(const byte *image, uint32 size, uint32 gameVersion)
    : _numSaveIds(0), _numDataLists(0), _image(image), _imageSize(size), _resetDataPos(0) {
	for (uint16 &list : _sectionList)
		list = (uint16)(&list - _sectionList);
	parse(image, size, gameVersion);
}

// Gathers all objects and names as offsets first and turns them into pointers at the end, since
// the growing vectors may move their contents.
void SkyCompact::takeFrom(CompactSource *source, uint32 gameVersion) {
	if (const char *why = source->prepare(gameVersion))
		error("%s", why);
	_numDataLists = source->numLists();
	_dataListLen.resize(_numDataLists);
	_compacts.resize(_numDataLists);
	_cptNames.resize(_numDataLists);
	_cptSizes.resize(_numDataLists);
	_cptTypes.resize(_numDataLists);
	for (uint16 l = 0; l < _numDataLists; l++) {
		const uint16 len = _dataListLen[l] = source->listLength(l);
		_compacts[l].assign(len, nullptr);
		_cptNames[l].assign(len, nullptr);
		_cptSizes[l].assign(len, 0);
		_cptTypes[l].assign(len, 0);
	}
	// Sections without a list get a number that checkId refuses.
	for (uint16 section = _numDataLists; section < 16; section++)
		_sectionList[section] = 0xFFFF;

	// One copy of each object, however many ids name it; the pointers once all are in.
	std::vector<uint16> raw;
	// Maps an object's key to its offset in raw. Ids that share a key then share the same words,
	// and a change through one is seen through the other.
	std::map<const void *, uint32> copied;
	std::vector<uint32> at, nameAt;
	std::string names;
	std::vector<uint16> words;
	for (uint16 l = 0; l < _numDataLists; l++) {
		for (uint16 i = 0; i < _dataListLen[l]; i++) {
			const uint16 id = (uint16)(l << 12 | i);
			words.clear();
			uint16 type = 0;
			const void *key = source->object(id, words, type);
			const char *name = source->name(id);
			// An entry without an object can still have a name, so this is recorded before the
			// test for an empty entry.
			nameAt.push_back(*name ? (uint32)names.size() : 0xFFFFFFFF);
			if (*name)
				names.append(name, strlen(name) + 1);
			if (!key) {
				at.push_back(0xFFFFFFFF);
				continue;
			}
			// Sizes are kept in 16 bits, so a larger object could not be recorded.
			if (words.empty() || words.size() > 0xFFFF)
				error("compact %d: %u words", id, (uint32)words.size());
			auto known = copied.find(key);
			if (known == copied.end()) {
				known = copied.insert(std::make_pair(key, (uint32)raw.size())).first;
				raw.insert(raw.end(), words.begin(), words.end());
			}
			at.push_back(known->second);
			_cptSizes[l][i] = (uint16)words.size();
			_cptTypes[l][i] = type;
		}
	}
	_rawBuf.assign(raw.size() + kRawPadding, 0);
	std::copy(raw.begin(), raw.end(), _rawBuf.begin());
	_asciiBuf.assign(names.begin(), names.end());
	_asciiBuf.push_back(0);
	// Walks the entries in the same order as the loop that filled at and nameAt, as both are
	// indexed by this running number.
	size_t entry = 0;
	for (uint16 l = 0; l < _numDataLists; l++)
		for (uint16 i = 0; i < _dataListLen[l]; i++, entry++) {
			if (at[entry] != 0xFFFFFFFF)
				_compacts[l][i] = (Compact *)(_rawBuf.data() + at[entry]);
			if (nameAt[entry] != 0xFFFFFFFF)
				_cptNames[l][i] = _asciiBuf.data() + nameAt[entry];
		}

	_saveIds = source->saveIds();
	_numSaveIds = (uint16)_saveIds.size();
	for (uint16 saveId : _saveIds)
		checkId(saveId);
	// Keeps one dummy element so that saveIds() has storage to point to; _numSaveIds stays 0.
	if (_saveIds.empty())
		_saveIds.resize(1);
	// The source hands over the reset data alone, so they begin at offset 0 and not behind other
	// tables.
	_image = source->resetData(&_imageSize);
	_resetDataPos = 0;
}

// Reads the blocks strictly in file order: list lengths, compacts, names, links, patches, save
// ids. Each announced size is checked against the bytes left before it is used, and what follows
// the save ids is left for buildResetImage.
void SkyCompact::parse(const byte *data, uint32 fileSize, uint32 gameVersion) {
	Common::ByteReader r(data, fileSize);

	if (r.u16le() != 0 || r.failed())
		error("unknown \"sky.cpt\" version");

	_numDataLists = r.u16le();
	_dataListLen.resize(_numDataLists);
	for (uint16 l = 0; l < _numDataLists; l++)
		_dataListLen[l] = r.u16le();
	if (r.failed())
		error("sky.cpt: truncated in the list lengths");
	// Every entry takes at least its size word in the compact block, so a damaged file
	// cannot make the tables below larger than the file itself.
	uint64 entries = 0;
	for (uint16 l = 0; l < _numDataLists; l++)
		entries += _dataListLen[l];
	if (entries > r.remaining() / 2)
		error("sky.cpt: %u list entries announced, the file holds %u bytes", (uint32)entries, fileSize);

	_compacts.resize(_numDataLists);
	_cptNames.resize(_numDataLists);
	_cptSizes.resize(_numDataLists);
	_cptTypes.resize(_numDataLists);
	for (uint16 l = 0; l < _numDataLists; l++) {
		const uint16 len = _dataListLen[l];
		_compacts[l].assign(len, nullptr);
		_cptNames[l].assign(len, nullptr);
		_cptSizes[l].assign(len, 0);
		_cptTypes[l].assign(len, 0);
	}

	const uint32 rawSize = r.u32le();
	const uint32 srcSize = r.u32le();
	if (r.failed() || srcSize > r.remaining() / 2)
		error("sky.cpt: compact block of %u words past the end of the file", srcSize);
	// The data cannot hold more words than the compact block that carries them.
	if (rawSize > srcSize)
		error("sky.cpt: %u data words announced, the compact block holds %u", rawSize, srcSize);
	Common::ByteReader block = r.take(srcSize * 2);

	// Sized once, before any pointer into it is taken.
	_rawBuf.assign(rawSize + kRawPadding, 0);

	const uint32 asciiSize = r.u32le();
	if (r.failed() || asciiSize > r.remaining())
		error("sky.cpt: name block of %u bytes past the end of the file", asciiSize);
	// The extra zero byte ends the last name even if the file does not, so strlen stays inside the
	// buffer.
	_asciiBuf.assign(asciiSize + 1, 0);
	r.bytes(_asciiBuf.data(), asciiSize);
	const char *const asciiEnd = _asciiBuf.data() + asciiSize;
	char *asciiPos = _asciiBuf.data();
	// Names carry no ids and are matched by order alone: first one per non-empty compact, then one
	// per link. A skipped or additional call would shift all later names.
	auto nextName = [&]() -> char * {
		if (asciiPos >= asciiEnd)
			error("sky.cpt: the name block holds too few names");
		char *name = asciiPos;
		asciiPos += strlen(asciiPos) + 1;
		return name;
	};

	uint32 rawPos = 0;
	for (uint16 l = 0; l < _numDataLists; l++) {
		for (uint16 i = 0; i < _dataListLen[l]; i++) {
			const uint16 size = block.u16le();
			if (block.failed())
				error("sky.cpt: compact block ends inside list %d", l);
			// An empty slot is a lone size word, with no type and no name, so nothing more may be
			// read for it.
			if (size == 0)
				continue;
			const uint16 type = block.u16le();
			// rawPos never passes rawSize because of this test, so the subtraction cannot wrap.
			// With 100 words announced and 90 used, a compact of 11 words is refused.
			if (block.failed() || size > block.remaining() / 2 || size > rawSize - rawPos)
				error("sky.cpt: compact %d of %d words runs past its block", (l << 12) | i, size);
			for (uint16 w = 0; w < size; w++)
				_rawBuf[rawPos + w] = block.u16le();
			_compacts[l][i] = (Compact *)(_rawBuf.data() + rawPos);
			_cptSizes[l][i] = size;
			_cptTypes[l][i] = type;
			_cptNames[l][i] = nextName();
			rawPos += size;
		}
	}

	const uint16 numLinks = r.u16le();
	for (uint16 k = 0; k < numLinks; k++) {
		const uint16 dlincId = r.u16le();
		const uint16 destId = r.u16le();
		if (r.failed())
			error("sky.cpt: truncated in the links");
		const uint16 list = dlincId >> 12, index = dlincId & 0xFFF;
		// A link may only fill an empty slot; it must not replace a compact.
		if (!(list < _numDataLists && index < _dataListLen[list] && _compacts[list][index] == nullptr))
			error("((dlincId >> 12) < _numDataLists) && ((dlincId & 0xFFF) < _dataListLen[dlincId >> 12]) && "
			      "(_compacts[dlincId >> 12][dlincId & 0xFFF] == __null)");
		// A name marks a slot an earlier link has already taken, even one that points to an empty
		// entry and so still holds null.
		if (_cptNames[list][index] != nullptr)
			error("_cptNames[dlincId >> 12][dlincId & 0xFFF] == __null");
		// Most links alias the empty slot 0: such a link only gives its id a name.
		checkId(destId);
		_links.push_back({dlincId, destId});
		const uint16 destList = destId >> 12, destIndex = destId & 0xFFF;
		// Copies the pointer, not the words, so both ids name one object. The target is looked up
		// right now: a link to another link works only if that one came earlier.
		_compacts[list][index] = _compacts[destList][destIndex];
		_cptSizes[list][index] = _cptSizes[destList][destIndex];
		_cptTypes[list][index] = _cptTypes[destList][destIndex];
		_cptNames[list][index] = nextName();
	}

	const uint16 numPatches = r.u16le();
	const uint16 patchSize = r.u16le();
	if (r.failed() || patchSize > r.remaining() / 2)
		error("sky.cpt: patch block of %d words past the end of the file", patchSize);
	Common::ByteReader patches = r.take(patchSize * 2);
	for (uint16 p = 0; p < numPatches; p++) {
		Patch patch;
		patch.id = patches.u16le();
		patch.offset = patches.u16le();
		const uint16 count = patches.u16le();
		if (patches.failed() || count > patches.remaining() / 2)
			error("diffPos == (diffBuf + diffSize)");
		for (uint16 w = 0; w < count; w++)
			patch.words.push_back(patches.u16le());
		uint16 size = 0;
		// Checked whatever the game version, so bad patches show up in each game. An empty slot
		// cannot be patched, and a patch must stay inside its compact: offset 8 with 3 words needs
		// at least 11.
		if (!fetchCptInfo(patch.id, &size) || (uint32)patch.offset + count > size)
			error("sky.cpt: patch %d writes words %d-%d of compact %d (%d words)", p, patch.offset,
			      patch.offset + count - 1, patch.id, size);
		_patches.push_back(patch);
	}
	// Leftover words mean that the patch counts and the block size disagree.
	if (!patches.atEnd())
		error("diffPos == (diffBuf + diffSize)");
	if (gameVersion == 288)
		for (const Patch &patch : _patches)
			std::copy(patch.words.begin(), patch.words.end(), (uint16 *)fetchCptInfo(patch.id) + patch.offset);

	_numSaveIds = r.u16le();
	if (r.failed() || _numSaveIds > r.remaining() / 2)
		error("sky.cpt: save list of %d ids past the end of the file", _numSaveIds);
	// At least one element, so saveIds() has storage even for an empty list.
	_saveIds.resize(_numSaveIds ? _numSaveIds : 1);
	for (uint16 s = 0; s < _numSaveIds; s++) {
		_saveIds[s] = r.u16le();
		checkId(_saveIds[s]);
	}
	// The reset data begin right behind the save ids; only their position is kept.
	_resetDataPos = r.offset();
}

SkyCompact::~SkyCompact() {
	if (_cptFile.isOpen())
		_cptFile.close();
}

// Every lookup by id relies on this before indexing the tables. A section without a list and an
// index past its list's length are both fatal.
void SkyCompact::checkId(uint16 cptId) const {
	const uint16 list = listOf(cptId);
	if (!((list < _numDataLists) && ((cptId & 0xFFF) < _dataListLen[list])))
		error("((cptId >> 12) < _numDataLists) && ((cptId & 0xFFF) < _dataListLen[cptId >> 12])");
}

void SkyCompact::traceLoad(uint16 cptId) {
	// Returns before the name lookup, as this runs on each fetch.
	if (gDebugLevel < 8)
		return;
	if (cptId > 4095)
		debug(8, "Loading Compact %d from section %d", cptId & 0xFFF, cptId >> 12);
	else
		debug(8, "Loading Compact %d (%s) from section %d", cptId & 0xFFF, cptName(cptId), cptId >> 12);
}

// 0xFFFF stands for no compact and is answered before checkId, which the other lookups apply to it
// as to any id.
Compact *SkyCompact::fetchCpt(uint16 cptId) {
	if (cptId == 0xFFFF)
		return nullptr;
	checkId(cptId);
	traceLoad(cptId);
	return _compacts[listOf(cptId)][cptId & 0xFFF];
}

Compact *SkyCompact::fetchCptInfo(uint16 cptId, uint16 *elems, uint16 *type, char *name) {
	checkId(cptId);
	const uint16 list = listOf(cptId), index = cptId & 0xFFF;
	if (elems)
		*elems = _cptSizes[list][index];
	if (type)
		*type = _cptTypes[list][index];
	if (name) {
		const char *text = _cptNames[list][index] ? _cptNames[list][index] : "";
		// strncpy writes all 255 bytes, padding with zeros, so the buffer must have its full size
		// even for short names. The next line ends a name that was cut.
		strncpy(name, text, 255);
		name[255] = 0;
	}
	return _compacts[list][index];
}

const char *SkyCompact::cptName(uint16 cptId) {
	checkId(cptId);
	const char *name = _cptNames[listOf(cptId)][cptId & 0xFFF];
	return name ? name : "";
}

// Only parse records links, so this is false for all ids when the compacts come from a source.
bool SkyCompact::isLink(uint16 cptId) const {
	for (const Link &link : _links)
		if (link.id == cptId)
			return true;
	return false;
}

// Searches all lists in order. Where several ids share an object, the lowest one is returned,
// which may differ from the id it was fetched by.
uint16 SkyCompact::findIdByPointer(const void *cpt) {
	for (uint16 l = 0; l < _numDataLists; l++)
		for (uint16 i = 0; i < _dataListLen[l]; i++)
			if (_compacts[l][i] == cpt)
				return (uint16)((l << 12) | i);
	debug(1, "Id for Compact %p wasn't found!", cpt);
	return 0;
}

// Links have names of their own, so this can return the id of a link.
uint16 SkyCompact::findIdByName(const char *name) {
	for (uint16 l = 0; l < _numDataLists; l++)
		for (uint16 i = 0; i < _dataListLen[l]; i++)
			if (_cptNames[l][i] && !strcasecmp(_cptNames[l][i], name))
				return (uint16)((l << 12) | i);
	debug(1, "Id for Compact %s wasn't found!", name);
	return 0;
}

// Mode counts in bytes, two per slot: mode 4 is the third word from baseSub.
uint16 *SkyCompact::scriptSlot(Compact *cpt, uint16 mode) {
	if (mode > 14 || (mode & 1))
		error("Invalid Mode (%d)", mode);
	return &cpt->baseSub + mode / 2;
}

const uint16 *SkyCompact::grafixPosition(Compact *cpt) {
	if (!cpt->grafixProgId)
		return nullptr;
	const uint16 *prog = (const uint16 *)fetchCpt(cpt->grafixProgId);
	// The limit is the end of the whole data block, not of this program, so a position past the
	// program's own end can still pass.
	if (!prog || cpt->grafixProgPos >= wordsFrom(prog))
		return nullptr;
	return prog + cpt->grafixProgPos;
}

MegaSet *SkyCompact::activeMegaSet(Compact *cpt) {
	// The field holds an element offset and not a set number: 288 selects megaSet2.
	switch (cpt->megaSet) {
	case 0:
		return &cpt->megaSet0;
	case kElementsPerSet:
		return &cpt->megaSet1;
	case 2 * kElementsPerSet:
		return &cpt->megaSet2;
	case 3 * kElementsPerSet:
		return &cpt->megaSet3;
	default:
		error("Invalid MegaSet (%d)", cpt->megaSet);
	}
}

const uint16 *SkyCompact::turnTableRow(Compact *cpt, uint16 dir) {
	MegaSet *set = activeMegaSet(cpt);
	if (dir > 4)
		error("No TurnTable (%d) in MegaSet (%d)", dir, cpt->megaSet);
	const uint16 *table = (const uint16 *)fetchCpt(set->turnTable);
	if (!table)
		error("Compact %d: size set %d has no turn table (%d)", findIdByPointer(cpt), cpt->megaSet / 144,
		      set->turnTable);
	// Five words per row: direction 2 starts at word 10.
	return table + 5 * dir;
}

// Elements below 114 belong to the base record, the rest to the size sets. Element 278 is 164 past
// the base, so set 1, element 20, word 7 of megaSet1. A number that names no field gives word 0 of
// the compact, so the result is never null.
uint16 *SkyCompact::elementPointer(Compact *cpt, uint16 element) {
	uint16 *base = (uint16 *)cpt;
	if (element >= kMaxElement)
		error("Offset %X out of bounds of compact", element);
	if (element < 114) {
		const int w = baseWord(element);
		return base + (w < 0 ? 0 : w);
	}
	const uint32 setNo = (element - 114) / kElementsPerSet;
	const uint32 e = (element - 114) % kElementsPerSet;
	// Relies on the four size sets lying one after another in the compact.
	MegaSet *set = &cpt->megaSet0 + setNo;
	if (e < 44) {
		const int w = megaSetWord(e);
		return w < 0 ? base : (uint16 *)set + w;
	}
	// The last 100 elements of a set are its turn table, four per word: element 170 is set 0 with
	// t = 12, which is table word 3.
	const uint32 t = e - 44;
	if (t & 3)
		return base;
	uint16 *table = (uint16 *)fetchCpt(set->turnTable);
	if (!table)
		error("Compact %d: size set %d has no turn table (%d)", findIdByPointer(cpt), (int)setNo, set->turnTable);
	return table + t / 4;
}

uint16 SkyCompact::word(const void *p, uint32 i) const {
	const uint32 avail = wordsFrom(p);
	return i < avail ? ((const uint16 *)p)[i] : 0;
}

// Measures to the end of the block with its zero padding, not to the end of the compact p lies in.
uint32 SkyCompact::wordsFrom(const void *p) const {
	const uint16 *w = (const uint16 *)p;
	const uint16 *begin = _rawBuf.data(), *end = begin + _rawBuf.size();
	if (!w || w < begin || w >= end)
		return 0;
	return (uint32)(end - w);
}

// Copies the base image and applies the patch set of the requested version. The caller owns the
// result and must free it.
byte *SkyCompact::buildResetImage(uint16 gameVersion, uint32 *size) {
	// The reset data are the tail of the data, read when first needed.
	std::vector<byte> fileTail;
	const byte *tail = nullptr;
	uint32 tailSize = 0;
	if (_image) {
		tail = _image + _resetDataPos;
		tailSize = _imageSize - _resetDataPos;
	} else {
		_cptFile.seek((int32)_resetDataPos, SEEK_SET);
		const uint32 fileSize = _cptFile.size();
		fileTail.resize(fileSize > _resetDataPos ? fileSize - _resetDataPos : 0);
		// Takes the count actually read, so a short read shows up as truncated data below.
		tailSize = fileTail.empty() ? 0 : _cptFile.read(fileTail.data(), (uint32)fileTail.size());
		_cptFile.clearIoError();
		tail = fileTail.data();
	}
	Common::ByteReader r(tail, tailSize);

	const uint16 resetSize = r.u16le();
	const uint32 bytes = (uint32)resetSize * 2;
	byte *resetBuf = (byte *)calloc(bytes + 4, 1);
	r.bytes(resetBuf, bytes);
	if (r.failed()) {
		free(resetBuf);
		error("sky.cpt: reset data truncated");
	}
	const uint16 numPatches = r.u16le();
	for (uint16 p = 0; p < numPatches && !r.failed(); p++) {
		const uint16 version = r.u16le();
		const uint16 pairs = r.u16le();
		// Sets of other versions are stepped over, 4 bytes for each pair of position and value.
		if (version != gameVersion) {
			r.skip((uint32)pairs * 4);
			continue;
		}
		for (uint16 i = 0; i < pairs; i++) {
			const uint16 pos = r.u16le();
			const uint16 value = r.u16le();
			// Positions count words, so the limit is resetSize and not the byte size.
			if (r.failed() || pos >= resetSize) {
				free(resetBuf);
				error("sky.cpt: reset patch %d of version %d writes word %d of %d", i, version, pos, resetSize);
			}
			// The image stays little-endian on any host: value 0x1234 at word 5 puts 0x34 in byte
			// 10 and 0x12 in byte 11.
			resetBuf[pos * 2] = (byte)value;
			resetBuf[pos * 2 + 1] = (byte)(value >> 8);
		}
		if (size)
			*size = bytes;
		// The first matching set ends the search. A version needs a set even if it changes
		// nothing, as running out of sets is fatal.
		return resetBuf;
	}
	free(resetBuf);
	error("Unable to find reset data for Beneath a Steel Sky Version 0.0%03d", gameVersion);
}

} // End of namespace Sky
