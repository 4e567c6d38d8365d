// Cursors extracted from the HE games' Windows and Macintosh executables.
#ifndef SCUMM_RESOURCE_V7HE_H
#define SCUMM_RESOURCE_V7HE_H

#include "common/types.h"

#include <vector>

namespace Common {
class ByteReader;
class File;
}

namespace Scumm {

class ScummEngine_v70he;

// Finds numbered cursors in the game's executable, converts them to 8-bit cursor bitmaps
// (255 transparent) and keeps the last ten conversions.
class ResExtractor {
public:
	struct CachedCursor {
		bool valid;
		int cursorId;
		byte *pixels; // width x height palette indices, owned
		int width, height;
		int hotX, hotY;
		uint32 filledAt; // milliseconds
		byte *colors;    // 4 bytes a colour (red, green, blue, 0); may be null; owned
		int colorCount;
	};
	enum { kCacheSize = 10 };

	explicit ResExtractor(ScummEngine_v70he *scumm);
	virtual ~ResExtractor();

	// Installs the HE cursor with this id; one that cannot be had keeps the current cursor.
	void setCursor(int id);

	// The raw resource of cursor id in a new buffer (the caller's); its size, 0 when none.
	virtual int extractResource(int id, byte **buf);
	// Converts a raw resource; the number of images converted, 0 or -1 on failure. The
	// pixels and colours come in new buffers (the caller's).
	virtual int convertIcons(byte *data, int dataSize, byte **pixels, int *width, int *height, int *hotX, int *hotY,
	                         int *keyColor, byte **colors, int *colorCount);

	// An empty entry to fill: the first free one, else the oldest conversion, emptied.
	CachedCursor *getCachedCursorSlot();
	// The valid entry with this id, or null.
	CachedCursor *lookupCachedCursor(int id);

	ScummEngine_v70he *_vm;
	bool _extractRaw;
	char _exeName[256];
	CachedCursor _cache[kCacheSize];

protected:
	static void freeEntry(CachedCursor &entry);
};

// The cursors of a Windows NE or PE executable, "<base>.he3": group-cursor resources rebuilt
// as cursor files and converted.
class Win32ResExtractor : public ResExtractor {
public:
	explicit Win32ResExtractor(ScummEngine_v70he *scumm);
	~Win32ResExtractor() override;

	int extractResource(int id, byte **buf) override;
	// The resource of the type and name ("-12" or "group_cursor", "5" or "-5" or "+name");
	// its size, 0 when nothing matched.
	int extractNamedResource(const char *type, const char *name, byte **buf);
	int convertIcons(byte *data, int dataSize, byte **pixels, int *width, int *height, int *hotX, int *hotY,
	                 int *keyColor, byte **colors, int *colorCount) override;

	// The largest executable, and memory image of one, that is read.
	enum { kMaxImageSize = 16 * 1024 * 1024 };
};

// The colour cursors ("crsr" 1000 + id) of a Macintosh program's resource fork, stored as
// MacBinary or as a bare fork.
class MacResExtractor : public ResExtractor {
public:
	explicit MacResExtractor(ScummEngine_v70he *scumm);
	~MacResExtractor() override;

	int extractResource(int id, byte **buf) override;
	int convertIcons(byte *data, int dataSize, byte **pixels, int *width, int *height, int *hotX, int *hotY,
	                 int *keyColor, byte **colors, int *colorCount) override;

	// Finds the fork (MacBinary or bare) and reads its map; whether a valid one was found.
	bool readResourceForkHeader(Common::File &file);
	// Reads the type list, the reference lists and the names.
	void readResourceMap(Common::File &file);
	// Resource id of the type in a new buffer (the caller's) with its size; null when missing.
	byte *loadResource(Common::File &file, const char *typeId, uint16 id, int *size);

	struct ResType {
		char id[5];
		int16 items;
		int16 offset;
	};
	struct ResReference {
		int16 id;
		int16 nameOffset;
		byte attr;
		uint32 dataOffset;
		std::vector<char> name; // empty when the resource has none
	};

	int _forkOffset; // -1 until the map is read
	int _dataAreaOffset, _dataAreaLength;
	int _mapAreaOffset, _mapAreaLength;
	int16 _mapAttributes, _typeListOffset, _nameListOffset, _typeCount;
	std::vector<ResType> _typeList;
	std::vector<std::vector<ResReference> > _referenceLists;

private:
	uint32 _fileSize;
};

} // End of namespace Scumm

#endif
