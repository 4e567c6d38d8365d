// The compact database: every game object of "sky.cpt" in one writable block, fetched by id.
#ifndef SKY_COMPACT_H
#define SKY_COMPACT_H

#include "common/file.h"
#include "common/types.h"
#include "sky/struc.h"

#include <vector>

namespace Sky {

// Compacts a program holds in place of "sky.cpt" (pellmar-zoth's compiled-in store). The
// engine takes fresh copies of them at every start.
class CompactSource {
public:
	virtual ~CompactSource() {}
	// Readies the objects for a game of that version; the reason when there are none.
	virtual const char *prepare(uint32 gameVersion) = 0;
	virtual uint16 numLists() const = 0;
	virtual uint16 listLength(uint16 list) const = 0;
	// The object of an id of a listed entry, as the engine's words (a key that is the same
	// for every id of one object), or null for an empty entry.
	virtual const void *object(uint16 id, std::vector<uint16> &words, uint16 &type) = 0;
	// The entry's name ("" for none).
	virtual const char *name(uint16 id) const = 0;
	virtual const std::vector<uint16> &saveIds() const = 0;
	// The start-of-game data (the reset block and its version patches, as "sky.cpt" ends).
	virtual const byte *resetData(uint32 *size) const = 0;
};

class SkyCompact {
public:
	// Loads "sky.cpt", or a fresh copy of the source's compacts; the version-288 patches
	// apply when gameVersion is 288. Every inconsistency of the data is a fatal error.
	explicit SkyCompact(uint32 gameVersion);
	// Parses the bytes of a "sky.cpt" (they must outlive the object).
	SkyCompact(const byte *image, uint32 size, uint32 gameVersion);

	// From now on every SkyCompact takes its compacts from the source (which must outlive
	// them) in place of the file.
	static void useSource(CompactSource *source);
	// Back to the file.
	static void useFile();
	~SkyCompact();

	// What "sky.cpt" holds besides the objects: the ids that alias another id (0 aliases
	// the empty entry), and the version-288 patches, read whatever the version.
	struct Link {
		uint16 id, target;
	};
	struct Patch {
		uint16 id, offset;
		std::vector<uint16> words;
	};
	const std::vector<Link> &links() const { return _links; }
	const std::vector<Patch> &patches() const { return _patches; }
	// Whether the id's entry is a link.
	bool isLink(uint16 cptId) const;
	// Where the start-of-game data begin in the parsed bytes.
	uint32 resetDataOffset() const { return _resetDataPos; }

	// Null for 0xFFFF and for an empty slot; a list or index out of range is fatal.
	Compact *fetchCpt(uint16 cptId);
	// The compact and, for each non-null out-argument, its size in words, its type word and
	// a copy of its name (an empty text for an empty slot; name holds 256 bytes).
	Compact *fetchCptInfo(uint16 cptId, uint16 *elems = nullptr, uint16 *type = nullptr, char *name = nullptr);
	// The name of a compact, "" for an empty slot.
	const char *cptName(uint16 cptId);

	bool idMatches(const Compact *cpt, uint16 id) { return cpt == fetchCpt(id); }
	// 0 (with a debug line) when no id names it.
	uint16 findIdByPointer(const void *cpt);
	// The first id whose name equals the text ignoring case; 0 (with a debug line) for none.
	uint16 findIdByName(const char *name);
	uint16 numDataLists() const { return _numDataLists; }
	uint16 dataListLength(uint16 list) const { return list < _numDataLists ? _dataListLen[list] : 0; }

	// Script level slots: mode 0, 2, ... 14 gives word 27 + mode / 2; any other is fatal.
	uint16 *scriptSlot(Compact *cpt, uint16 mode);
	// The running graphics program at its position; null when there is none or the
	// position lies past the compact data.
	const uint16 *grafixPosition(Compact *cpt);
	// The size set megaSet chooses (0, 144, 288, 432); any other value is fatal.
	MegaSet *activeMegaSet(Compact *cpt);
	// Row dir (0-4) of the active size set's turn table (5 words).
	const uint16 *turnTableRow(Compact *cpt, uint16 dir);
	// The word a script element number names (see the element mapping); 690 and above fatal.
	uint16 *elementPointer(Compact *cpt, uint16 element);

	// Bounded reads over the compact data: word i of a list that starts at p, 0 when it lies
	// past the end of the data (a list that runs off the data ends there).
	uint16 word(const void *p, uint32 i) const;
	// How many words may be read from p on (0 when p is not compact data).
	uint32 wordsFrom(const void *p) const;

	// A malloc'd start-of-game image (a save block) for the game version; its byte size in
	// *size. No reset data for the version is fatal.
	byte *buildResetImage(uint16 gameVersion, uint32 *size);

	uint16 numSaveIds() const { return _numSaveIds; }
	const uint16 *saveIds() const { return _saveIds.data(); }

	enum { kRawPadding = 256 }; // zero words behind the data, so any record field stays inside

private:
	SkyCompact(const SkyCompact &);
	SkyCompact &operator=(const SkyCompact &);

	void parse(const byte *data, uint32 size, uint32 gameVersion);
	void takeFrom(CompactSource *source, uint32 gameVersion);
	// The list that holds ids of the section.
	uint16 listOf(uint16 cptId) const { return _sectionList[cptId >> 12]; }
	void checkId(uint16 cptId) const;
	void traceLoad(uint16 cptId);

	uint16 _numSaveIds;
	std::vector<uint16> _saveIds;
	uint16 _numDataLists;
	std::vector<uint16> _dataListLen;
	std::vector<uint16> _rawBuf; // data words plus the padding
	std::vector<char> _asciiBuf;
	std::vector<std::vector<Compact *>> _compacts;
	std::vector<std::vector<char *>> _cptNames;
	std::vector<std::vector<uint16>> _cptSizes;
	std::vector<std::vector<uint16>> _cptTypes;
	uint16 _sectionList[16];
	std::vector<Link> _links;
	std::vector<Patch> _patches;
	Common::File _cptFile;
	const byte *_image; // the parsed bytes or the source's reset data, or null for the file
	uint32 _imageSize;
	uint32 _resetDataPos;
};

} // End of namespace Sky

#endif
