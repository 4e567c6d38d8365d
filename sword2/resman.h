// Broken Sword 2: resources by number from the cluster files, counted by their users and
// kept as a cache of released ones until 8 MiB are in use.
#ifndef SWORD2_RESMAN_H
#define SWORD2_RESMAN_H

#include "common/types.h"

#include <vector>

namespace Common {
class File;
}

namespace Sword2 {

class Sword2Engine;

struct Resource {
	byte *ptr; // the loaded bytes, null when not loaded
	uint32 size;
	int32 refCount;
	Resource *next, *prev; // cache list links
};

struct ClusterRecord {
	char name[20];
	int32 entryCount; // -1 until the index is read
	uint32 *entries;  // offset and length per entry, owned
	uint8 cd;         // bits 0-1 the CD, bit 3 on the hard disk
};

class ResourceManager {
public:
	enum { kMaxClusters = 20, kCacheLimit = 0x800000 };

	// Reads "resource.inf", "resource.tab" and "cd.inf"; fatal when one is missing or bad.
	explicit ResourceManager(Sword2Engine *vm);
	~ResourceManager();

	// The resource's bytes, loaded when needed; every open needs a closeResource.
	byte *openResource(uint32 res, bool dump = false);
	void closeResource(uint32 res);

	bool resourceExists(uint32 res) const;
	uint32 fetchLen(uint32 res);
	uint8 fetchType(byte *ptr) const { return ptr[0]; }
	// The type of a resource by number, loading it for the look.
	uint8 fetchType(uint32 res);

	void readCluIndex(uint16 cluster, Common::File *file = nullptr);
	void checkMemUsage();

	void discardResource(uint32 res);
	void discardAll();
	void discardAllButPersistent(bool report);
	void discardObjects(bool report);

	uint32 currentCD() const { return _currentCD; }
	void promptForCD(int cd);

	// For the debugger.
	uint32 totalResFiles() const { return _totalResFiles; }
	uint32 clusterCount() const { return _clusterCount; }
	const ClusterRecord *clusters() const { return _clusters; }
	const Resource *resList() const { return _resList; }
	uint32 memoryInUse() const { return _memoryInUse; }
	const Resource *cacheNewest() const { return _lruNewest; }
	const Resource *cacheOldest() const { return _lruOldest; }

private:
	Common::File *openClusterFile(uint16 cluster);
	void removeFromCacheList(Resource *res);
	void addToCacheList(Resource *res);
	// Where resource res lies in its cluster: cluster number and entry.
	void locate(uint32 res, uint16 &cluster, uint16 &entry) const;
	void discardMatching(bool onlyObjects, bool report);

	Sword2Engine *_vm;
	uint32 _currentCD;
	uint32 _totalResFiles;
	uint32 _clusterCount;
	std::vector<uint16> _resourceTable;
	ClusterRecord _clusters[kMaxClusters];
	Resource *_resList;
	Resource *_lruNewest; // newest
	Resource *_lruOldest;   // oldest
	uint32 _memoryInUse;
};

} // End of namespace Sword2

#endif
