// The Saga resource files: one context per data file with its resource table, patches
// laid over single resources, and the IHNM chapter resources.
#ifndef SAGA_RSCFILE_H
#define SAGA_RSCFILE_H

#include "common/stream.h"
#include "common/types.h"

#include <cstddef>

namespace Common {
class File;
}

namespace Saga {

class SagaEngine;
struct GameDescription;
struct GamePatchDescription;

// A memory stream whose 16- and 32-bit reads follow a byte order. Reads past the end
// give 0 and mark the stream failed, as does a seek outside it.
class MemoryReadStreamEndian : public Common::MemoryReadStream {
public:
	MemoryReadStreamEndian(const byte *buffer, uint32 size, bool bigEndian)
	    : Common::MemoryReadStream(buffer, size), _bigEndian(bigEndian), _failed(false) {}

	uint32 read(void *data, uint32 size) override;
	void seek(int32 offs, int whence = SEEK_SET) override;

	uint16 readUint16() { return _bigEndian ? readUint16BE() : readUint16LE(); }
	uint32 readUint32() { return _bigEndian ? readUint32BE() : readUint32LE(); }
	int16 readSint16() { return (int16)readUint16(); }
	int32 readSint32() { return (int32)readUint32(); }

	// Moves n bytes on; past the end fails the stream.
	void skip(uint32 n) { seek((int32)n, SEEK_CUR); }
	// A read or seek left the stream's bounds.
	bool failed() const { return _failed; }
	uint32 remaining() const { return size() - pos(); }
	bool isBigEndian() const { return _bigEndian; }

private:
	bool _bigEndian;
	bool _failed;
};

struct PatchData {
	bool deleteFile;
	Common::File *file; // owned when deleteFile
	const GamePatchDescription *patchDescription;

	PatchData(bool del, Common::File *f, const GamePatchDescription *desc)
	    : deleteFile(del), file(f), patchDescription(desc) {}
	~PatchData();
};

struct ResourceData {
	uint32 offset; // in the file that holds the bytes
	uint32 size;
	PatchData *patchData; // owned, null when not patched
};

struct ResourceContext {
	const char *fileName; // the description's, not owned
	uint16 fileType;
	Common::File *file; // owned, open while the engine runs
	int serial;         // n for the (n+1)th file sharing a type bit
	bool isBigEndian;
	ResourceData *table; // owned
	uint32 count;
};

// The chapter description of IHNM (always little-endian).
struct MetaResource {
	int16 sceneIndex;
	int16 objectCount;
	int32 objectsStringsResourceID;
	int32 inventorySpritesID;
	int32 mainSpritesID;
	int32 objectsResourceID;
	int16 actorCount;
	int32 actorsStringsResourceID;
	int32 actorsResourceID;
	int32 protagFaceSpritesID;
	int32 field_22;
	int16 field_26;
	int16 protagStatesCount;
	int32 protagStatesResourceID;
	int32 cutawayListResourceID;
	int32 songTableID;
};

enum {
	kMetaResourceSize = 50,
	kMetaResourceFieldsSize = 54,
	kMaxChapter = 8
};

class Resource {
public:
	// vm may be null for a resource manager used on its own (only the chapter
	// resources need the engine).
	explicit Resource(SagaEngine *vm, const GameDescription *game = nullptr);
	~Resource();

	void setGame(const GameDescription *game) { _game = game; }

	// One context per file of the game; false on the first file that fails.
	bool createContexts();
	void clearContexts();
	bool loadContext(ResourceContext *context);

	// The first context whose type shares a bit with fileType and whose serial is
	// serial; null when none.
	ResourceContext *findContext(uint16 fileType, int serial = 0);
	// The context of the file of that name (any case), null for none.
	ResourceContext *findContextByName(const char *fileName);
	// An id not below the count ends the program.
	ResourceData *getResourceData(ResourceContext *context, uint32 resourceId);
	// A new block of size bytes (malloc, the caller frees it); a failed read ends the
	// program.
	void loadResource(ResourceContext *context, uint32 resourceId, byte *&resourceBuffer, size_t &resourceSize);
	bool validResourceId(ResourceContext *context, uint32 resourceId) const {
		return resourceId < context->count;
	}
	// The Macintosh numbering of ITE.
	uint32 convertResourceId(uint32 resourceId);

	// IHNM chapter change: the chapter's actors, objects, sprites, sounds and songs.
	void loadGlobalResources(int chapter, int actorsEntrance);
	const MetaResource &getMetaResource() const { return _metaResource; }

	int contextsCount() const { return _contextsCount; }
	ResourceContext *context(int i) { return &_contexts[i]; }

	// Reads a chapter description; false when data holds fewer than 50 bytes.
	static bool readMetaResource(const byte *data, size_t size, MetaResource &meta);

private:
	Resource(const Resource &);
	Resource &operator=(const Resource &);

	bool readContextTable(ResourceContext *context, uint32 contextOffset, uint32 contextSize);
	bool readMacBinaryContext(ResourceContext *context);
	void applyPatchTable(ResourceContext *context);

	SagaEngine *_vm;
	const GameDescription *_game;
	ResourceContext *_contexts;
	int _contextsCount;
	MetaResource _metaResource;
};

} // End of namespace Saga

#endif
