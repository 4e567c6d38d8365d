// Broken Sword 1: resources by id from the cluster files that "swordres.rif" describes.
#ifndef SWORD1_RESMAN_H
#define SWORD1_RESMAN_H

#include "common/types.h"
#include "sword1/memman.h"

namespace Common {
class File;
}

namespace Sword1 {

struct GroupEntry {
	uint32 noRes;
	ResourceHandle *resHandle;
	uint32 *offset;
	uint32 *length;
};

struct ClusterEntry {
	Common::File *file; // null while closed
	char label[33];     // the file name without extension
	uint32 noGrps;      // 0 for an absent cluster
	GroupEntry *grp;
	ClusterEntry *nextOpen;
};

class ResMan {
public:
	static const int kMaxOpenClusters = 8;
	static const int kPanelIdRemapSize = 29;

	// Reads the description; a missing or damaged one ends the program.
	explicit ResMan(const char *fileName);
	~ResMan();

	// Forgets every resource and closes every cluster file.
	void flush();

	void resOpen(uint32 id);
	void resClose(uint32 id);
	// The resource's bytes; it must be open.
	byte *fetchRes(uint32 id);
	byte *resOpenAndFetch(uint32 id);
	byte *openObjectList(uint32 id) { return resOpenAndFetch(id); }
	// The script module of the script's section, opened.
	byte *openScript(uint32 scriptId);
	void closeScript(uint32 scriptId);

	// Frame frameNo of a frame resource (its bytes as fetchRes gives them). The frame's head
	// lies inside the resource; bytesLeft, when given, gets the bytes from the frame to the
	// resource's end.
	byte *fetchFrame(const void *resource, uint32 frameNo, uint32 *bytesLeft = nullptr);
	// The number of frames of a frame resource.
	uint32 frameCount(const void *resource);

	// The open cluster file of the resource, opened when needed.
	Common::File *resFile(uint32 id);
	ResourceHandle *handleOf(uint32 id);
	uint32 lengthOf(uint32 id);
	uint32 offsetOf(uint32 id);
	// True when the id names a resource of the description (present or absent in it).
	bool isValidId(uint32 id) const;

	// The size of resource bytes fetched from this manager, from their pointer.
	static uint32 resSize(const void *data) { return MemMan::blockSize(data); }
	// The id they were read for.
	static uint32 resIdOf(const void *data) { return MemMan::blockTag(data); }

	uint32 openClusterCount() const { return (uint32)_openClus; }
	const MemMan &memMan() const { return *_memMan; }

	static const uint32 kSectionScripts[150];

private:
	void loadCluDescript(const char *fileName);
	void freeCluDescript();
	uint32 remap(uint32 id) const;
	void fail(const char *message);

	uint32 _prj_noClu;
	ClusterEntry *_prj_clu;
	MemMan *_memMan;
	ClusterEntry *_openCluStart, *_openCluEnd;
	int32 _openClus;
	uint32 _panelIdRemap[kPanelIdRemapSize];
};

} // End of namespace Sword1

#endif
