// The engine's tables from the table file KYRA.DAT: rooms, shapes, names, intro sequences.
#include "kyra/staticres.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/str.h"
#include "kyra/kyra.h"
#include "kyra/resource.h"

#include <cstdlib>
#include <cstring>

namespace Kyra {

namespace {

// Loads the engine's tables from a PAK archive into heap memory that StaticResources owns.
// loadTables drops the groups it is about to load, checks the INDEX entry against the running
// game, then fetches entries by a name built from a base, an optional language and an edition
// suffix. Raw sequences are kept as they are, while lists, rooms and shapes go through big-endian
// parsers that check the count before allocating. A missing table entry leaves null and a zero
// count, but a malformed one is fatal. unloadTables resets what it frees, so groups can be
// reloaded in any order.
const uint32 kKyraDatVersion = 4;
// One byte for the name index and four 16-bit exits.
const uint32 kRoomRecordSize = 9;
// Seven single bytes: image index, x, y, w, h and two signed offsets.
const uint32 kShapeRecordSize = 7;
const uint32 kIndexEntrySize = 12;

struct KyraDatLanguage {
	uint32 flag;
	const char *suffix;
	const char *name;
};

const KyraDatLanguage kKyraDatLanguages[] = {
	{kKyraEnglish, "ENG", "English"},
	{kKyraFrench, "FRE", "French"},
	{kKyraGerman, "GER", "German"},
	{kKyraSpanish, "SPA", "Spanish"}
};

// The CD flag is tested first and wins if the demo flag is set too. FOREST.SEQ is looked up as
// FOREST.SEQ.CD on a CD edition and under its plain name when neither flag is set.
const char *editionSuffix(uint32 features) {
	if (features & kKyraCD)
		return ".CD";
	if (features & kKyraDemo)
		return ".DEM";
	return "";
}

Common::String entryName(const char *base, uint32 features) {
	return Common::String(base) + editionSuffix(features);
}

// An entry's bytes, freed at the end of the scope (also when a parser refuses them).
struct KyraDatEntry {
	uint8 *data = nullptr;
	uint32 size = 0;
	KyraDatEntry(PAKFile &archive, const Common::String &name) {
		size = archive.getFileSize(name.c_str());
		data = archive.getNonEmptyFile(name.c_str());
		// Without data the size is forced to 0, so the pair agrees and fetchRaw can copy both
		// unchecked.
		if (!data)
			size = 0;
	}
	~KyraDatEntry() { free(data); }
	// Hands the bytes over to the caller.
	uint8 *release() {
		// Clearing data keeps the destructor from freeing bytes that now belong to the caller.
		uint8 *d = data;
		data = nullptr;
		return d;
	}
	// A copy would free the same bytes a second time.
	KyraDatEntry(const KyraDatEntry &) = delete;
	KyraDatEntry &operator=(const KyraDatEntry &) = delete;
};

} // End of anonymous namespace

// The pointers have to start as null, because the loaders and unloadTables free whatever they find
// there.
StaticResources::StaticResources() {
	_seqForest = _seqKallakWriting = _seqKyrandiaLogo = _seqKallakMalcolm = _seqMalcolmTree = nullptr;
	_seqWestwoodLogo = _seqDemo1 = _seqDemo2 = _seqDemo3 = _seqDemo4 = nullptr;
	_seqForestSize = _seqKallakWritingSize = _seqKyrandiaLogoSize = _seqKallakMalcolmSize = 0;
	_seqMalcolmTreeSize = _seqWestwoodLogoSize = _seqDemo1Size = _seqDemo2Size = _seqDemo3Size = 0;
	_seqDemo4Size = 0;
	_introCpsNames = _introColNames = _introWsaNames = _introStrings = nullptr;
	_introCpsNamesSize = _introColNamesSize = _introWsaNamesSize = _introStringsSize = 0;
	_roomFilenameTable = _characterImageTable = nullptr;
	_roomFilenameTableSize = _characterImageTableSize = 0;
	_roomTable = nullptr;
	_roomTableSize = 0;
	_defaultShapeTable = nullptr;
	_defaultShapeTableSize = 0;
	_itemList = _takenList = _placedList = _droppedList = _noDropList = nullptr;
	_itemListSize = _takenListSize = _placedListSize = _droppedListSize = _noDropListSize = 0;
}

StaticResources::~StaticResources() {
	unloadTables(0);
}

// Takes the addresses of list and count so that it can reset both; a second call then finds
// nothing to free. The count must match the list, as it decides how many strings are freed.
void StaticResources::freeStringList(char ***list, int *count) {
	if (*list) {
		for (int i = 0; i < *count; i++)
			free((*list)[i]);
		free(*list);
	}
	*list = nullptr;
	*count = 0;
}

// The entry is a 32-bit count followed by packed NUL-terminated strings, which are copied one by
// one so that the entry can be freed afterwards. The old list goes first, so after a refusal the
// caller holds null and 0 rather than stale pointers.
void StaticResources::res_loadStringList(const char *name, const uint8 *data, uint32 size, char ***list, int *count) {
	freeStringList(list, count);
	Common::ByteReader r(data, size);
	const uint32 n = r.u32be();
	// Each string needs at least its NUL.
	if (r.failed() || n > r.remaining())
		error("KYRA.DAT: entry '%s' lists %u strings in %u bytes", name, n, size);
	// An empty list still gets one element: calloc of zero may return null, which would look like
	// a lack of memory.
	char **strings = (char **)calloc(n ? n : 1, sizeof(char *));
	if (!strings)
		error("KYRA.DAT: no memory for entry '%s'", name);
	for (uint32 i = 0; i < n; i++) {
		const char *s = (const char *)r.current();
		// The search is limited to the bytes left, so a last string without a NUL is found out
		// instead of being read past the entry.
		const void *nul = s ? memchr(s, 0, r.remaining()) : nullptr;
		if (!nul) {
			// The strings copied so far are not yet in the caller's list, so nothing else could
			// free them once error() is called.
			for (uint32 j = 0; j < i; j++)
				free(strings[j]);
			free(strings);
			error("KYRA.DAT: string %u of entry '%s' runs past its end", i, name);
		}
		const uint32 len = (uint32)((const char *)nul - s);
		strings[i] = (char *)malloc(len + 1);
		// The NUL is copied and skipped along with the text: for "AB" len is 2 and three bytes are
		// taken.
		memcpy(strings[i], s, len + 1);
		r.skip(len + 1);
	}
	*list = strings;
	*count = (int)n;
}

void StaticResources::res_loadRoomTable(const char *name, const uint8 *data, uint32 size, Room **table, int *count) {
	free(*table);
	*table = nullptr;
	*count = 0;
	Common::ByteReader r(data, size);
	const uint32 n = r.u32be();
	// Dividing the bytes left avoids an overflow: 477218589 records times 9 would wrap to 5 in 32
	// bits and pass a multiplied test. Once this holds, the reads in the loop can't run short, so
	// they are not checked again.
	if (r.failed() || n > r.remaining() / kRoomRecordSize)
		error("KYRA.DAT: entry '%s' lists %u rooms in %u bytes", name, n, size);
	Room *rooms = (Room *)calloc(n ? n : 1, sizeof(Room));
	if (!rooms)
		error("KYRA.DAT: no memory for entry '%s'", name);
	for (uint32 i = 0; i < n; i++) {
		rooms[i].nameIndex = r.u8();
		rooms[i].northExit = r.u16be();
		rooms[i].eastExit = r.u16be();
		rooms[i].southExit = r.u16be();
		rooms[i].westExit = r.u16be();
	}
	*table = rooms;
	*count = (int)n;
}

// Works like res_loadRoomTable with 7-byte records: 16 bytes after the count allow at most 2
// shapes. Fields are read one at a time, so the layout of ShapeTableEntry need not match the file.
void StaticResources::res_loadShapeTable(const char *name, const uint8 *data, uint32 size, ShapeTableEntry **table, int *count) {
	free(*table);
	*table = nullptr;
	*count = 0;
	Common::ByteReader r(data, size);
	const uint32 n = r.u32be();
	if (r.failed() || n > r.remaining() / kShapeRecordSize)
		error("KYRA.DAT: entry '%s' lists %u shapes in %u bytes", name, n, size);
	ShapeTableEntry *shapes = (ShapeTableEntry *)calloc(n ? n : 1, sizeof(ShapeTableEntry));
	if (!shapes)
		error("KYRA.DAT: no memory for entry '%s'", name);
	for (uint32 i = 0; i < n; i++) {
		ShapeTableEntry &e = shapes[i];
		// The file keeps the two offsets last.
		e.imageIndex = r.u8();
		e.x = r.u8();
		e.y = r.u8();
		e.w = r.u8();
		e.h = r.u8();
		// The offsets are signed: a byte of 0xFE means -2.
		e.xOffset = r.s8();
		e.yOffset = r.s8();
	}
	*table = shapes;
	*count = (int)n;
}

// Names look like ITEMLIST.ENG.CD. With a supported language only that language's entry is tried,
// and if it is missing the list stays empty. Otherwise the first language in table order that the
// archive holds is used, and this is decided anew for each list.
void StaticResources::res_loadLanguageList(const char *baseName, PAKFile &archive, char ***list, int *count,
                                           bool languageSupported, uint32 features) {
	for (const KyraDatLanguage &lang : kKyraDatLanguages) {
		// The match is exact, so features must carry just one of the masked language bits; with
		// two set, no row fits and nothing is loaded.
		if (languageSupported && lang.flag != (features & 0x100F0))
			continue;
		const Common::String name = Common::String(baseName) + lang.suffix + editionSuffix(features);
		KyraDatEntry entry(archive, name);
		if (entry.data) {
			res_loadStringList(name.c_str(), entry.data, entry.size, list, count);
			return;
		}
		if (languageSupported)
			return;
	}
}

// type is a set of group bits, and 0 stands for all groups. The old tables are gone before the
// archive is opened, so pointers taken from an earlier load of the same groups must not be used
// after this call.
void StaticResources::loadTables(const char *filename, int type, uint32 features, uint8 game) {
	debug(9, "res_loadResources(%d)", type);
	// Loading a group replaces what it held.
	unloadTables(type);
	PAKFile archive(filename);
	if (!archive.isOpen())
		error("couldn't open Kyrandia resource file ('KYRA.DAT') make sure you got one file for your version");

	const Common::String indexName = entryName("INDEX", features);
	uint32 version, gameId, flags;
	{
		// The inner block frees the INDEX bytes as soon as its three numbers are read.
		KyraDatEntry index(archive, indexName);
		if (!index.data)
			error("no matching INDEX file found");
		if (index.size < kIndexEntrySize)
			error("KYRA.DAT: entry '%s' holds %u bytes, not %u", indexName.c_str(), index.size, kIndexEntrySize);
		Common::ByteReader ir(index.data, index.size);
		version = ir.u32be();
		gameId = ir.u32be();
		flags = ir.u32be();
	}

	// This is a minimum: higher version numbers are accepted.
	if (version < kKyraDatVersion)
		error("invalid KYRA.DAT file version (%u, required %u)", version, kKyraDatVersion);
	if (gameId != game)
		error("invalid game id (%u)", gameId);
	// The low four bits must agree exactly, unlike the language bits below, where one shared bit
	// is enough.
	if ((flags & 0xF) != (features & 0xF))
		error("your data file has a different game flags (0x%.08X has the data and your version has 0x%.08X)",
		      flags & 0xF, features & 0xF);

	bool languageSupported = true;
	// A missing language only brings a warning; res_loadLanguageList then falls back to a language
	// that is there.
	if (!(features & flags & 0x100F0)) {
		Common::String text = "your data file has support for:";
		for (const KyraDatLanguage &lang : kKyraDatLanguages)
			if (flags & lang.flag)
				text += Common::String(" ") + lang.name;
		text += " but not your language (";
		const char *own = "unknown";
		for (const KyraDatLanguage &lang : kKyraDatLanguages) {
			if (features & lang.flag) {
				own = lang.name;
				break;
			}
		}
		text += own;
		text += ")";
		warning("%s", text.c_str());
		languageSupported = false;
	}

	// A missing entry is no error here: the pointer becomes null and the size 0, so code using a
	// sequence has to allow for that.
	auto fetchRaw = [&](const char *base, uint8 **data, uint32 *size) {
		free(*data);
		KyraDatEntry entry(archive, entryName(base, features));
		*size = entry.size;
		*data = entry.release();
	};
	// With no entry the list is left alone, which means null and 0, since unloadTables has just
	// cleared the group.
	auto fetchList = [&](const char *base, char ***list, int *count) {
		const Common::String name = entryName(base, features);
		KyraDatEntry entry(archive, name);
		if (entry.data)
			res_loadStringList(name.c_str(), entry.data, entry.size, list, count);
	};

	// The two groups are tested separately, so a type with both bits set loads both.
	if (type == 0 || (type & kGroupIntro)) {
		fetchRaw("FOREST.SEQ", &_seqForest, &_seqForestSize);
		fetchRaw("KALLAK-WRITING.SEQ", &_seqKallakWriting, &_seqKallakWritingSize);
		fetchRaw("KYRANDIA-LOGO.SEQ", &_seqKyrandiaLogo, &_seqKyrandiaLogoSize);
		fetchRaw("KALLAK-MALCOLM.SEQ", &_seqKallakMalcolm, &_seqKallakMalcolmSize);
		fetchRaw("MALCOLM-TREE.SEQ", &_seqMalcolmTree, &_seqMalcolmTreeSize);
		fetchRaw("WESTWOOD-LOGO.SEQ", &_seqWestwoodLogo, &_seqWestwoodLogoSize);
		fetchRaw("DEMO1.SEQ", &_seqDemo1, &_seqDemo1Size);
		fetchRaw("DEMO2.SEQ", &_seqDemo2, &_seqDemo2Size);
		fetchRaw("DEMO3.SEQ", &_seqDemo3, &_seqDemo3Size);
		fetchRaw("DEMO4.SEQ", &_seqDemo4, &_seqDemo4Size);
		fetchList("INTRO-CPS.TXT", &_introCpsNames, &_introCpsNamesSize);
		fetchList("INTRO-COL.TXT", &_introColNames, &_introColNamesSize);
		fetchList("INTRO-WSA.TXT", &_introWsaNames, &_introWsaNamesSize);
		res_loadLanguageList("INTRO-STRINGS.", archive, &_introStrings, &_introStringsSize, languageSupported, features);
	}

	if (type == 0 || (type & kGroupGame)) {
		fetchList("ROOM-FILENAMES.TXT", &_roomFilenameTable, &_roomFilenameTableSize);
		{
			const Common::String name = entryName("ROOM-TABLE.ROOM", features);
			KyraDatEntry entry(archive, name);
			if (entry.data)
				res_loadRoomTable(name.c_str(), entry.data, entry.size, &_roomTable, &_roomTableSize);
		}
		fetchList("CHAR-IMAGE.TXT", &_characterImageTable, &_characterImageTableSize);
		{
			const Common::String name = entryName("SHAPES-DEFAULT.SHP", features);
			KyraDatEntry entry(archive, name);
			if (entry.data)
				res_loadShapeTable(name.c_str(), entry.data, entry.size, &_defaultShapeTable, &_defaultShapeTableSize);
		}
		res_loadLanguageList("ITEMLIST.", archive, &_itemList, &_itemListSize, languageSupported, features);
		res_loadLanguageList("TAKEN.", archive, &_takenList, &_takenListSize, languageSupported, features);
		res_loadLanguageList("PLACED.", archive, &_placedList, &_placedListSize, languageSupported, features);
		res_loadLanguageList("DROPPED.", archive, &_droppedList, &_droppedListSize, languageSupported, features);
		res_loadLanguageList("NODROP.", archive, &_noDropList, &_noDropListSize, languageSupported, features);
	}
}

// Frees the chosen groups and resets their pointers and counts, which lets loadTables and the
// destructor call it whether or not anything was loaded. A table added to loadTables must be added
// here under the same group, or it leaks on reload.
void StaticResources::unloadTables(int type) {
	debug(9, "res_unloadResources(%d)", type);
	if (type == 0 || (type & kGroupIntro)) {
		freeStringList(&_introCpsNames, &_introCpsNamesSize);
		freeStringList(&_introColNames, &_introColNamesSize);
		freeStringList(&_introWsaNames, &_introWsaNamesSize);
		freeStringList(&_introStrings, &_introStringsSize);
		// The two arrays are paired by position, so a new sequence goes at the same index in both,
		// and the loop's count of 10 has to grow with them.
		uint8 **seqs[] = {&_seqForest, &_seqKallakWriting, &_seqKyrandiaLogo, &_seqKallakMalcolm, &_seqMalcolmTree,
		                  &_seqWestwoodLogo, &_seqDemo1, &_seqDemo2, &_seqDemo3, &_seqDemo4};
		uint32 *sizes[] = {&_seqForestSize, &_seqKallakWritingSize, &_seqKyrandiaLogoSize, &_seqKallakMalcolmSize,
		                   &_seqMalcolmTreeSize, &_seqWestwoodLogoSize, &_seqDemo1Size, &_seqDemo2Size,
		                   &_seqDemo3Size, &_seqDemo4Size};
		for (int i = 0; i < 10; i++) {
			free(*seqs[i]);
			*seqs[i] = nullptr;
			*sizes[i] = 0;
		}
	}
	if (type == 0 || (type & kGroupGame)) {
		freeStringList(&_roomFilenameTable, &_roomFilenameTableSize);
		// Rooms and shapes are flat arrays without pointers of their own that need freeing, so one
		// free is enough, unlike the string lists.
		free(_roomTable);
		_roomTable = nullptr;
		_roomTableSize = 0;
		freeStringList(&_characterImageTable, &_characterImageTableSize);
		free(_defaultShapeTable);
		_defaultShapeTable = nullptr;
		_defaultShapeTableSize = 0;
		freeStringList(&_itemList, &_itemListSize);
		freeStringList(&_takenList, &_takenListSize);
		freeStringList(&_placedList, &_placedListSize);
		freeStringList(&_droppedList, &_droppedListSize);
		freeStringList(&_noDropList, &_noDropListSize);
	}
}

} // End of namespace Kyra
