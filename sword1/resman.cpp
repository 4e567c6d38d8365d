// Broken Sword 1: resources by id from the cluster files that "swordres.rif" describes.
#include "sword1/resman.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "sword1/message.h"
#include "sword1/sworddefs.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Sword1 {

// Turns a 32-bit resource id into bytes in memory. The description file is read once into tables
// of clusters, groups and resources, and an id indexes them: the top byte is the cluster counted
// from 1, the next byte the group, the low 16 bits the resource. resOpen loads the bytes from the
// cluster's file if they are gone, locks them and counts a user; fetchRes hands out the pointer;
// resClose gives the user back, and the last one makes the memory freeable. Each open therefore
// needs one close. A 0 in this table marks a section without a script.
const uint32 ResMan::kSectionScripts[150] = {
	0x01000000, 0x01030000, 0x01030001, 0x01030002, 0x01030003, 0x01030004, // 0
	0x01030005, 0x01030006, 0x01030007, 0x01040000, 0x01040001, 0x01040002, // 6
	0x01040003, 0x01040004, 0x01040005, 0x01040006, 0x01040007, 0x01040008, // 12
	0x01040009, 0x01070000, 0x01070001, 0x01070002, 0x01070003, 0x01070004, // 18
	0x01070005, 0x01070006, 0x01070007, 0x01050000, 0x01050001, 0x01050002, // 24
	0, 0x01050003, 0x01050004, 0x01050005, 0x01050006, 0x01050007, // 30
	0x01060000, 0x01060001, 0x01060002, 0x01060003, 0x01060004, 0x01060005, // 36
	0x01060006, 0x01060007, 0, 0x01090000, 0x0104000A, 0x01090001, // 42
	0x01060008, 0x01090002, 0x01090003, 0, 0, 0, // 48
	0x01090004, 0x01090005, 0x01080000, 0x01080001, 0x01080002, 0x01080003, // 54
	0x01080004, 0x01080005, 0x01080006, 0x010A0000, 0, 0x010A0001, // 60
	0x010A0002, 0x010A0003, 0, 0x010A0004, 0, 0x010B0000, // 66
	0x010B0001, 0x010B0002, 0x010B0003, 0, 0, 0, // 72
	0, 0, 0x01020000, 0, 0, 0, // 78
	0, 0, 0x01020001, 0, 0, 0, // 84
	0x01020002, 0, 0, 0, 0, 0, // 90
	0, 0, 0, 0, 0, 0, // 96
	0, 0, 0, 0, 0, 0, // 102
	0, 0, 0, 0, 0, 0, // 108
	0, 0, 0, 0, 0, 0, // 114
	0, 0, 0, 0, 0, 0, // 120
	0, 0, 0x01010000, 0x01010001, 0x01010002, 0x01010003, // 126
	0, 0x01010004, 0x01010005, 0, 0, 0, // 132
	0, 0, 0, 0, 0, 0, // 138
	0, 0x01010006, 0x01010007, 0, 0, 0, // 144
};

namespace {

// Panel resources asked for as cluster 4, group 5 go through this table first.
const uint32 kPanelIdRemap[ResMan::kPanelIdRemapSize] = {
	0x04000001, 0x04050000, 0x04000002,
	0x04050001, 0x04050002, 0x04050003, 0x04050004, 0x04050005, 0x04050006, 0x04050007, 0x04050008,
	0x04050009, 0x0405000A, 0x0405000B, 0x0405000C, 0x0405000D, 0x0405000E, 0x0405000F, 0x04050010,
	0x04050011, 0x04050012, 0x04050013, 0x04050014, 0x04050015, 0x04050016, 0x04050017, 0x04050018,
	0x04050019, 0
};

const char kMultiCdHint[] = "\n\nIf you are running from CD, please ensure you have read the Pellmar documentation regarding multi-cd games.";

} // End of anonymous namespace

ResMan::ResMan(const char *fileName)
    : _prj_noClu(0), _prj_clu(nullptr), _memMan(nullptr), _openCluStart(nullptr), _openCluEnd(nullptr), _openClus(0) {
	memcpy(_panelIdRemap, kPanelIdRemap, sizeof(_panelIdRemap));
	loadCluDescript(fileName);
	_memMan = new MemMan();
}

// flush and release work on handles that live inside the tables, so the tables and _memMan can go
// only afterwards.
ResMan::~ResMan() {
	flush();
	for (uint32 c = 0; c < _prj_noClu; c++) {
		ClusterEntry &clu = _prj_clu[c];
		for (uint32 g = 0; g < clu.noGrps; g++)
			for (uint32 r = 0; r < clu.grp[g].noRes; r++)
				_memMan->release(&clu.grp[g].resHandle[r]);
	}
	freeCluDescript();
	delete _memMan;
}

void ResMan::fail(const char *message) {
	showMessageBox(message);
	error("%s", message);
}

// Goes over the same bytes twice, first to check and then to build the tables. The layout is a
// cluster count and a presence word per cluster; a present cluster has a 32-byte name, a group
// count and presence words; a present group has a resource count, presence words, and an offset
// and a length for each present resource.
void ResMan::loadCluDescript(const char *fileName) {
	Common::File file;
	if (!file.open(fileName)) {
		char msg[512];
		snprintf(msg, sizeof(msg), "Couldn't open CLU description '%s'%s", fileName, kMultiCdHint);
		fail(msg);
	}
	const uint32 size = file.size();
	std::vector<byte> bytes(size == 0xFFFFFFFFu ? 0 : size);
	if (!bytes.empty() && file.read(bytes.data(), size) != size)
		error("%s: can't read its %u bytes", fileName, size);
	file.close();

	// The whole description is checked before anything is kept, so that a damaged one
	// leaves nothing behind.
	{
		Common::ByteReader r(bytes.data(), (uint32)bytes.size());
		const uint32 noClu = r.u32le();
		// Each cluster needs at least its 4-byte presence word, so a larger count cannot be true.
		// Testing this first also bounds the vector allocated from it.
		if (r.failed() || noClu > r.remaining() / 4)
			error("%s: cluster count %u past the file's end", fileName, noClu);
		std::vector<uint32> cluPresent(noClu);
		for (uint32 c = 0; c < noClu; c++)
			cluPresent[c] = r.u32le();
		for (uint32 c = 0; c < noClu; c++) {
			if (!cluPresent[c])
				continue;
			char label[33];
			r.bytes(label, 32);
			label[32] = 0;
			const uint32 noGrps = r.u32le();
			if (r.failed() || noGrps > r.remaining() / 4)
				error("%s: cluster %u: group count %u past the file's end", fileName, c + 1, noGrps);
			// The name goes into the file name that resFile opens, so path separators are refused.
			if (strchr(label, '/') || strchr(label, '\\'))
				error("%s: cluster %u: the file name \"%s\" is not a plain name", fileName, c + 1, label);
			std::vector<uint32> grpPresent(noGrps);
			for (uint32 g = 0; g < noGrps; g++)
				grpPresent[g] = r.u32le();
			for (uint32 g = 0; g < noGrps; g++) {
				if (!grpPresent[g])
					continue;
				const uint32 noRes = r.u32le();
				if (r.failed() || noRes > r.remaining() / 4)
					error("%s: cluster %u, group %u: resource count %u past the file's end", fileName, c + 1, g, noRes);
				uint32 present = 0;
				for (uint32 i = 0; i < noRes; i++)
					present += r.u32le() ? 1 : 0;
				// Absent resources have no offset and length, so 5 resources of which 3 are
				// present take 24 bytes here.
				r.skip(8 * present);
				if (r.failed())
					error("%s: cluster %u, group %u: resource table past the file's end", fileName, c + 1, g);
			}
		}
		if (r.failed())
			error("%s: truncated at offset %u of %u", fileName, r.offset(), r.size());
	}

	Common::ByteReader r(bytes.data(), (uint32)bytes.size());
	_prj_noClu = r.u32le();
	_prj_clu = new ClusterEntry[_prj_noClu];
	// Zeroing gives an absent cluster no groups and null pointers, so ids in it fail the range
	// checks and freeCluDescript has nothing to delete for it.
	memset(_prj_clu, 0, sizeof(ClusterEntry) * _prj_noClu);
	std::vector<uint32> cluPresent(_prj_noClu);
	for (uint32 c = 0; c < _prj_noClu; c++)
		cluPresent[c] = r.u32le();
	for (uint32 c = 0; c < _prj_noClu; c++) {
		if (!cluPresent[c])
			continue;
		ClusterEntry &clu = _prj_clu[c];
		r.bytes(clu.label, 32);
		clu.label[32] = 0;
		clu.noGrps = r.u32le();
		clu.grp = new GroupEntry[clu.noGrps];
		memset(clu.grp, 0, sizeof(GroupEntry) * clu.noGrps);
		std::vector<uint32> grpPresent(clu.noGrps);
		for (uint32 g = 0; g < clu.noGrps; g++)
			grpPresent[g] = r.u32le();
		for (uint32 g = 0; g < clu.noGrps; g++) {
			if (!grpPresent[g])
				continue;
			GroupEntry &grp = clu.grp[g];
			grp.noRes = r.u32le();
			grp.resHandle = new ResourceHandle[grp.noRes];
			grp.offset = new uint32[grp.noRes];
			grp.length = new uint32[grp.noRes];
			std::vector<uint32> resPresent(grp.noRes);
			for (uint32 i = 0; i < grp.noRes; i++)
				resPresent[i] = r.u32le();
			for (uint32 i = 0; i < grp.noRes; i++) {
				memset(&grp.resHandle[i], 0, sizeof(ResourceHandle));
				if (resPresent[i]) {
					grp.offset[i] = r.u32le();
					grp.length[i] = r.u32le();
				} else {
					// The length of 0 makes resOpen skip both the range check and the read, so
					// this offset is not used.
					grp.offset[i] = 0xFFFFFFFF;
					grp.length[i] = 0;
				}
			}
		}
	}

	// When group 5 of cluster 4 has the full number of panel resources, they can be addressed
	// directly, so the table becomes the identity: 0x04050000 then stays as it is, where the
	// default table sends it to 0x04000001.
	if (_prj_noClu >= 4 && _prj_clu[3].noGrps >= 6 && _prj_clu[3].grp[5].noRes == kPanelIdRemapSize)
		for (int i = 0; i < kPanelIdRemapSize; i++)
			_panelIdRemap[i] = 0x04050000 | i;
}

void ResMan::freeCluDescript() {
	for (uint32 c = 0; c < _prj_noClu; c++) {
		ClusterEntry &clu = _prj_clu[c];
		for (uint32 g = 0; g < clu.noGrps; g++) {
			delete[] clu.grp[g].resHandle;
			delete[] clu.grp[g].offset;
			delete[] clu.grp[g].length;
		}
		delete[] clu.grp;
		if (clu.file)
			clu.file->decRef();
	}
	delete[] _prj_clu;
	_prj_clu = nullptr;
	_prj_noClu = 0;
}

// Drops the users of loaded resources by force, so pointers from fetchRes must not be used
// afterwards, and what is still needed has to be opened again. resFile reopens the cluster files
// when they are next wanted.
void ResMan::flush() {
	for (uint32 c = 0; c < _prj_noClu; c++) {
		ClusterEntry &clu = _prj_clu[c];
		for (uint32 g = 0; g < clu.noGrps; g++)
			for (uint32 r = 0; r < clu.grp[g].noRes; r++) {
				ResourceHandle *handle = &clu.grp[g].resHandle[r];
				if (handle->condition != kMemGone) {
					_memMan->setCondition(handle, kMemFreeable);
					handle->users = 0;
				}
			}
		if (clu.file) {
			clu.file->decRef();
			clu.file = nullptr;
		}
		clu.nextOpen = nullptr;
	}
	_openCluStart = _openCluEnd = nullptr;
	_openClus = 0;
	_memMan->flush();
}

// Leaves ids outside cluster 4, group 5 unchanged. The table's zero entry gives id 0, which the
// range checks of isValidId and handleOf reject.
uint32 ResMan::remap(uint32 id) const {
	if ((id >> 16) == 0x0405 && (id & 0xFFFF) < kPanelIdRemapSize)
		return _panelIdRemap[id & 0xFFFF];
	return id;
}

bool ResMan::isValidId(uint32 id) const {
	id = remap(id);
	// Id 0x02030001 is cluster index 1, group 3, resource 1. A top byte of 0 wraps to 0xFFFFFFFF
	// and fails the comparison below.
	const uint32 cluster = (id >> 24) - 1;
	const uint32 group = (id >> 16) & 0xFF;
	const uint32 res = id & 0xFFFF;
	return cluster < _prj_noClu && group < _prj_clu[cluster].noGrps && res < _prj_clu[cluster].grp[group].noRes;
}

ResourceHandle *ResMan::handleOf(uint32 id) {
	const uint32 asked = id;
	id = remap(id);
	const uint32 cluster = (id >> 24) - 1;
	const uint32 group = (id >> 16) & 0xFF;
	const uint32 res = id & 0xFFFF;
	if (cluster >= _prj_noClu || group >= _prj_clu[cluster].noGrps || res >= _prj_clu[cluster].grp[group].noRes)
		error("Resource id %d (%08X) is not in the resource description", (int)asked, asked);
	return &_prj_clu[cluster].grp[group].resHandle[res];
}

uint32 ResMan::lengthOf(uint32 id) {
	// Called for its check alone: it ends the program on a bad id before the tables are indexed
	// with it.
	handleOf(id);
	id = remap(id);
	return _prj_clu[(id >> 24) - 1].grp[(id >> 16) & 0xFF].length[id & 0xFFFF];
}

uint32 ResMan::offsetOf(uint32 id) {
	handleOf(id);
	id = remap(id);
	return _prj_clu[(id >> 24) - 1].grp[(id >> 16) & 0xFF].offset[id & 0xFFFF];
}

void ResMan::resOpen(uint32 id) {
	ResourceHandle *handle = handleOf(id);
	// Bytes left over from an earlier use are locked again without reading the file.
	if (handle->condition != kMemGone) {
		_memMan->setCondition(handle, kMemLocked);
	} else {
		const uint32 length = lengthOf(id);
		const uint32 offset = offsetOf(id);
		Common::File *file = resFile(id);
		const char *label = _prj_clu[(remap(id) >> 24) - 1].label;
		const uint32 fileSize = file->size();
		// Written as a subtraction so that offset + length can't overflow. In a file of 1000
		// bytes, offset 900 leaves 100, so a length of 200 is refused.
		if (length && (offset > fileSize || length > fileSize - offset))
			error("Can't read %d bytes from offset %d from cluster file %s\nResource ID: %d (%08X)\n", (int)length,
			      (int)offset, label, (int)id, id);
		_memMan->alloc(handle, length, kMemLocked, id);
		if (length) {
			file->seek(offset, SEEK_SET);
			if (file->read(handle->data, length) != length || file->hasIoError()) {
				file->clearIoError();
				error("Can't read %d bytes from offset %d from cluster file %s\nResource ID: %d (%08X)\n", (int)length,
				      (int)offset, label, (int)id, id);
			}
		}
	}
	handle->users++;
	if (handle->users > 20)
		debug(1, "%d references to id %d. Guess there's something wrong.", (int)handle->users, (int)id);
}

void ResMan::resClose(uint32 id) {
	ResourceHandle *handle = handleOf(id);
	if (!handle->users) {
		warning("Resource Manager fail: unlocking object with refCount 0. Id: %d\n", (int)id);
		return;
	}
	handle->users--;
	// The bytes may stay in memory after this, and resOpen reuses them while their condition is
	// not kMemGone.
	if (!handle->users)
		_memMan->setCondition(handle, kMemFreeable);
}

// Adds no user, so the pointer can be relied on only between resOpen and the matching resClose.
byte *ResMan::fetchRes(uint32 id) {
	ResourceHandle *handle = handleOf(id);
	if (!handle->data)
		error("fetchRes:: resource %d is not open!", (int)id);
	return handle->data;
}

byte *ResMan::resOpenAndFetch(uint32 id) {
	resOpen(id);
	return fetchRes(id);
}

// Only the high half of scriptId, the section, matters here: 0x00010005 opens section 1's script
// resource, 0x01030000.
byte *ResMan::openScript(uint32 scriptId) {
	const uint32 section = scriptId >> 16;
	const uint32 id = section < 150 ? kSectionScripts[section] : 0;
	if (!id)
		error("Script id %d not found.\n", (int)scriptId);
	return resOpenAndFetch(id);
}

void ResMan::closeScript(uint32 scriptId) {
	const uint32 section = scriptId >> 16;
	if (section < 150 && kSectionScripts[section])
		resClose(kSectionScripts[section]);
}

uint32 ResMan::frameCount(const void *resource) {
	const uint32 size = resSize(resource);
	if (size < kHeaderSize + 4)
		error("resource %08X: %u bytes hold no frame table", resIdOf(resource), size);
	return READ_LE_UINT32((const byte *)resource + kHeaderSize);
}

// Frame offsets count from the start of the resource, head included, unlike the offsets in object
// lists and texts, which count from the end of the head. bytesLeft, if given, gets the distance to
// the end of the resource, not the length of the frame.
byte *ResMan::fetchFrame(const void *resource, uint32 frameNo, uint32 *bytesLeft) {
	const uint32 size = resSize(resource);
	const uint32 frames = frameCount(resource);
	if (frameNo >= frames)
		error("fetchFrame:: frame %d doesn't exist in resource.", (int)frameNo);
	const uint32 entry = kHeaderSize + 4 + 4 * frameNo;
	if (entry > size - 4)
		error("resource %08X: frame table of %u frames runs past its %u bytes", resIdOf(resource), frames, size);
	const uint32 offset = READ_LE_UINT32((const byte *)resource + entry);
	if (offset > size || size - offset < kFrameHeaderSize)
		error("resource %08X: frame %u at offset %u lies outside its %u bytes", resIdOf(resource), frameNo, offset, size);
	if (bytesLeft)
		*bytesLeft = size - offset;
	return (byte *)resource + offset;
}

// Opens cluster files on demand and keeps them listed in order of opening. The returned file
// belongs to the cluster entry, and a later call for another cluster may close it, so use it at
// once.
Common::File *ResMan::resFile(uint32 id) {
	handleOf(id);
	ClusterEntry *cluster = &_prj_clu[(remap(id) >> 24) - 1];
	if (cluster->file)
		return cluster->file;
	_openClus++;
	if (_openCluEnd) {
		_openCluEnd->nextOpen = cluster;
		_openCluEnd = cluster;
	} else {
		_openCluStart = _openCluEnd = cluster;
	}
	cluster->nextOpen = nullptr;
	cluster->file = new Common::File();
	char fileName[40];
	snprintf(fileName, sizeof(fileName), "%s.CLU", cluster->label);
	if (!cluster->file->open(fileName)) {
		char msg[512];
		snprintf(msg, sizeof(msg), "Couldn't open game cluster file '%s'%s", fileName, kMultiCdHint);
		fail(msg);
	}
	// The file opened longest ago goes first, however recently it was read. The cluster just
	// opened stands at the tail, so its turn would come last.
	while (_openClus > kMaxOpenClusters) {
		ClusterEntry *closeClu = _openCluStart;
		_openCluStart = closeClu->nextOpen;
		closeClu->file->decRef();
		closeClu->file = nullptr;
		closeClu->nextOpen = nullptr;
		_openClus--;
	}
	return cluster->file;
}

} // End of namespace Sword1
