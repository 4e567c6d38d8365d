// Broken Sword 2: resources by number from the cluster files, counted by their users and
// kept as a cache of released ones until 8 MiB are in use.
#include "sword2/resman.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/system.h"
#include "sword2/console.h"
#include "sword2/defs.h"
#include "sword2/memory.h"
#include "sword2/protocol.h"
#include "sword2/screen.h"
#include "sword2/sound.h"
#include "sword2/sword2.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace Sword2 {

namespace {

// Maps a type byte to the word used in dump file names: type 3 gives kWords[2], "object". Types 0
// and 14 upward give "unknown", so the table is not read outside its 13 words.
const char *dumpWord(uint8 type) {
	static const char *const kWords[] = {"anim", "layer", "object", "walkgrid", "globals", "parallax", "runlist",
	                                     "text", "screen", "mouse", "wav", "icon", "palette"};
	return type >= 1 && type <= 13 ? kWords[type - 1] : "unknown";
}

// The whole of a file from the game folders; fatal with the given messages.
std::vector<byte> readWholeFile(const char *name, const char *openError, const char *readError) {
	Common::File file;
	if (!file.open(name))
		error("%s", openError);
	const uint32 size = file.size();
	// A size of 0xFFFFFFFF marks a failed size query and must be caught before it is used as a
	// vector length.
	if (size == 0xFFFFFFFF)
		error("%s", readError);
	std::vector<byte> data(size);
	// An empty file skips the read, because data[0] does not exist in an empty vector.
	if (size && (file.read(&data[0], size) != size || file.hasIoError()))
		error("%s", readError);
	return data;
}

} // End of anonymous namespace

ResourceManager::ResourceManager(Sword2Engine *vm)
    : _vm(vm), _currentCD(1), _totalResFiles(0), _clusterCount(0), _resList(nullptr),
      _lruNewest(nullptr), _lruOldest(nullptr), _memoryInUse(0) {
	memset(_clusters, 0, sizeof(_clusters));

	// "resource.inf": one cluster file name per line, lines ended by CR LF.
	const std::vector<byte> inf = readWholeFile("resource.inf", "Cannot open resource.inf", "init cannot *READ* resource.inf");
	const uint32 size = (uint32)inf.size();
	uint32 pos = 0;
	// Each pass takes one line. With "A.CLU", CR, LF the name ends at 5, pos moves to 6, finds the
	// LF and goes on to 7. A last line without CR ends at the file size. An empty line still takes
	// up a cluster number, so the later clusters keep theirs.
	while (pos < size) {
		uint32 end = pos;
		while (end < size && inf[end] != 13)
			end++;
		if (_clusterCount >= kMaxClusters)
			error("resource.inf names more than %d cluster files", kMaxClusters);
		const uint32 length = end - pos;
		if (length >= sizeof(_clusters[0].name))
			error("resource.inf: the name of cluster %u has %u characters, at most 19 fit", _clusterCount, length);
		ClusterRecord &cluster = _clusters[_clusterCount++];
		memcpy(cluster.name, &inf[pos], length);
		cluster.name[length] = 0;
		cluster.entryCount = -1;
		cluster.entries = nullptr;
		pos = end + 1;
		if (pos < size && inf[pos] == 10)
			pos++;
	}

	// "resource.tab": cluster and entry number of every resource.
	Common::File tab;
	if (!tab.open("resource.tab"))
		error("Cannot open resource.tab");
	const uint32 tabSize = tab.size();
	if (tabSize == 0xFFFFFFFF)
		error("Cannot read resource.tab");
	// Each resource has two 16-bit words, so a table of 40 bytes describes 10 resources and
	// resource 5 has words 10 and 11.
	_totalResFiles = tabSize / 4;
	_resourceTable.resize(_totalResFiles * 2);
	for (uint32 i = 0; i < _totalResFiles * 2; i++)
		_resourceTable[i] = tab.readUint16LE();
	if (tab.hasIoError())
		error("Cannot read resource.tab");
	tab.close();

	// "cd.inf": which CD each cluster is on.
	Common::File cdInf;
	if (!cdInf.open("cd.inf"))
		error("Cannot open cd.inf");
	struct CdRow {
		char name[20];
		uint8 cd;
	} rows[kMaxClusters];
	// Exactly _clusterCount rows are read, so cd.inf needs at least as many rows as resource.inf
	// has names. A row is 20 name bytes and one CD byte.
	for (uint32 i = 0; i < _clusterCount; i++) {
		cdInf.read(rows[i].name, sizeof(rows[i].name));
		rows[i].cd = cdInf.readByte();
		if (cdInf.hasIoError())
			error("Cannot read cd.inf");
	}
	for (uint32 i = 0; i < _clusterCount; i++) {
		uint32 j = 0;
		// Rows are matched by name, ignoring case, so the two files may list the clusters in
		// different orders. The length limit matters because a row's name may fill all 20 bytes
		// with no terminator.
		while (j < _clusterCount && strncasecmp(_clusters[i].name, rows[j].name, sizeof(rows[j].name)) != 0)
			j++;
		if (j == _clusterCount)
			error("%s is not in cd.inf", _clusters[i].name);
		_clusters[i].cd = rows[j].cd;
	}

	debug(1, "%d resources in %d cluster files", (int)_totalResFiles, (int)_clusterCount);
	for (uint32 i = 0; i < _clusterCount; i++)
		debug(2, "filename of cluster %d: -%s", (int)i, _clusters[i].name);

	// Zeroed records mean not loaded, no users and no list links. At least one record is
	// requested, so a null result can only mean failure.
	_resList = (Resource *)calloc(_totalResFiles ? _totalResFiles : 1, sizeof(Resource));
	if (!_resList)
		error("Out of memory for %u resource records", _totalResFiles);
}

ResourceManager::~ResourceManager() {
	// Open resources are freed by the memory manager.
	Resource *res = _lruNewest;
	// The list holds the loaded resources without users. The links live in the records of
	// _resList, not in the released bytes, so next can still be read after the release.
	while (res) {
		_vm->_memory->memRelease(res->ptr);
		res = res->next;
	}
	for (uint32 i = 0; i < _clusterCount; i++)
		free(_clusters[i].entries);
	free(_resList);
}

bool ResourceManager::resourceExists(uint32 res) const {
	return res < _totalResFiles && _resourceTable[res * 2] != 0xFFFF;
}

// Leaves 0xFFFF, the mark of a number without a resource, for the caller to reject. The caller
// must also have checked res against _totalResFiles.
void ResourceManager::locate(uint32 res, uint16 &cluster, uint16 &entry) const {
	cluster = _resourceTable[res * 2];
	entry = _resourceTable[res * 2 + 1];
	if (cluster != 0xFFFF && cluster >= _clusterCount)
		error("resource.tab puts resource %u into cluster %d; there are %u", res, (int)cluster, _clusterCount);
}

// Does not return until the file is open, asking for the CD between attempts. The caller owns one
// reference and gives it up with decRef.
Common::File *ResourceManager::openClusterFile(uint16 cluster) {
	ClusterRecord &rf = _clusters[cluster];
	if (!rf.name[0])
		error("Cluster %d has no file name in resource.inf", (int)cluster);
	Common::File *file = new Common::File();
	while (!file->open(rf.name)) {
		// A quit that returns (as on a test platform) must not prompt again.
		if (_vm->quitRequested()) {
			delete file;
			_vm->_system->quit();
			error("Could not find '%s'", rf.name);
		}
		// Another CD cannot help with a demo or a cluster that belongs on the hard disk, so a
		// missing file is fatal there.
		if ((_vm->_features & kFeatureDemo) || (rf.cd & 8)) {
			delete file;
			error("Could not find '%s'", rf.name);
		}
		promptForCD(rf.cd & 3);
	}
	return file;
}

// Reads the index once per cluster; later calls return at once. A file passed in must stand at its
// start, since the table offset is read from the current position.
void ResourceManager::readCluIndex(uint16 cluster, Common::File *file) {
	ClusterRecord &rf = _clusters[cluster];
	if (rf.entries)
		return;
	// The extra reference on a borrowed file lets every exit below drop exactly one, whether the
	// file was passed in or opened here.
	if (file)
		file->incRef();
	else
		file = openClusterFile(cluster);

	const uint32 fileSize = file->size();
	const uint32 tableOffset = file->readUint32LE();
	debug(6, "table offset = %d", (int)tableOffset);
	// The offset itself fills the first 4 bytes, so the table cannot start before them. An offset
	// equal to the file size is accepted and gives an empty index.
	if (file->hasIoError() || tableOffset > fileSize || tableOffset < 4) {
		file->decRef();
		error("%s: index table offset %u lies outside the file (%u bytes)", rf.name, tableOffset, fileSize);
	}
	const uint32 tableSize = fileSize - tableOffset;
	if (tableSize % 8 != 0) {
		file->decRef();
		error("%s: index table of %u bytes is no whole number of 8-byte entries", rf.name, tableSize);
	}
	file->seek(tableOffset, SEEK_SET);
	// Even an empty table gets a block, because a non-null entries pointer is what marks the index
	// as read.
	rf.entries = (uint32 *)malloc(tableSize ? tableSize : 1);
	if (!rf.entries) {
		file->decRef();
		error("Out of memory for the index of %s", rf.name);
	}
	// A 1000-byte file with its table at 936 has 64 bytes of index: 8 entries, or 16 words in the
	// loop below.
	rf.entryCount = (int32)(tableSize / 8);
	for (uint32 i = 0; i < tableSize / 4; i++)
		rf.entries[i] = file->readUint32LE();
	if (file->hasIoError()) {
		// Puts the record back to its unread state, so a half-filled index is not taken for a good
		// one.
		free(rf.entries);
		rf.entries = nullptr;
		rf.entryCount = -1;
		file->decRef();
		error("unable to read index table from file %s\n", rf.name);
	}
	file->decRef();
}

// Loads the bytes on first use; later opens only count another user and return the same pointer.
// That pointer holds until the resource is released and evicted, or discarded.
byte *ResourceManager::openResource(uint32 res, bool dump) {
	assert(res < _totalResFiles);
	Resource &r = _resList[res];

	if (!r.ptr) {
		uint16 cluFileNum, actual;
		locate(res, cluFileNum, actual);
		assert(cluFileNum != 0xffff);
		ClusterRecord &rf = _clusters[cluFileNum];
		debug(5, "openResource %s res %d", rf.name, (int)res);

		// A cluster on the hard disk (bit 3) leaves the current CD alone.
		if (rf.cd == 1 || rf.cd == 2)
			_currentCD = rf.cd;

		Common::File *file = openClusterFile(cluFileNum);
		if (!rf.entries)
			readCluIndex(cluFileNum, file);
		if ((int32)actual >= rf.entryCount) {
			file->decRef();
			error("Resource %u is entry %d of %s, whose index has %d entries", res, (int)actual, rf.name, (int)rf.entryCount);
		}
		const uint32 pos = rf.entries[actual * 2];
		const uint32 len = rf.entries[actual * 2 + 1];
		const uint32 fileSize = file->size();
		// Written without pos + len, which could wrap around 32 bits. In a file of 1000 bytes,
		// position 900 with length 200 fails because only 100 bytes remain.
		if (pos > fileSize || len > fileSize - pos) {
			file->decRef();
			error("Resource %u (entry %d of %s at offset %u, %u bytes) lies past the end of the file (%u bytes)", res,
			      (int)actual, rf.name, pos, len, fileSize);
		}
		if (len < ResourceHeader::kSize) {
			file->decRef();
			error("Resource %u (entry %d of %s) has %u bytes, less than its header", res, (int)actual, rf.name, len);
		}
		file->seek(pos, SEEK_SET);
		debug(6, "res len %d", (int)len);

		r.ptr = _vm->_memory->memAlloc(len, (int16)res);
		r.size = len;
		// The count starts at 0 because the increment at the end serves both new and already
		// loaded resources.
		r.refCount = 0;
		file->read(r.ptr, len);
		if (file->hasIoError()) {
			file->decRef();
			error("Cannot read resource %u from %s", res, rf.name);
		}

		if (dump) {
			char name[64];
			snprintf(name, sizeof(name), "dumps/%s-%d.dmp", dumpWord(fetchType(r.ptr)), (int)res);
			// An existing dump is kept, and one that cannot be opened for writing is skipped
			// without stopping the load.
			if (!Common::File::exists(name, "")) {
				Common::File out;
				if (out.open(name, Common::File::kFileWriteMode))
					out.write(r.ptr, len);
			}
		}

		file->decRef();
		_memoryInUse += len;
		// Eviction runs before the new resource has a user, but it is not in the cache list yet
		// and so cannot be chosen.
		checkMemUsage();
	} else if (r.refCount == 0) {
		// A cached resource must leave the list when it gains a user, or checkMemUsage could free
		// it while in use.
		removeFromCacheList(&r);
	}

	r.refCount++;
	return r.ptr;
}

// The last close frees nothing: it moves the resource to the cache list, and the limit is applied
// at the next load. Closing a resource that has been discarded meanwhile does nothing.
void ResourceManager::closeResource(uint32 res) {
	assert(res < _totalResFiles);
	Resource &r = _resList[res];
	if (!r.ptr)
		return;
	assert(r.refCount > 0);
	if (--r.refCount == 0)
		addToCacheList(&r);
}

// The ends of the list are moved before the links are cleared, as they are taken from them. For a
// resource not in the list this changes nothing, which discardResource relies on for open ones.
void ResourceManager::removeFromCacheList(Resource *res) {
	if (_lruNewest == res)
		_lruNewest = res->next;
	if (_lruOldest == res)
		_lruOldest = res->prev;
	if (res->prev)
		res->prev->next = res->next;
	if (res->next)
		res->next->prev = res->prev;
	res->prev = res->next = nullptr;
}

// New releases go to the front: after closing A and then B the list runs B, A, and A is evicted
// first.
void ResourceManager::addToCacheList(Resource *res) {
	res->prev = nullptr;
	res->next = _lruNewest;
	if (_lruNewest)
		_lruNewest->prev = res;
	_lruNewest = res;
	if (!_lruOldest)
		_lruOldest = res;
}

void ResourceManager::checkMemUsage() {
	// With 8400000 bytes in use and an oldest entry of 20000, one eviction leaves 8380000, below
	// the limit of 8388608, and the loop ends.
	while (_memoryInUse > kCacheLimit) {
		Resource *tmp = _lruOldest;
		// An empty list means that what is loaded is still in use, so the limit is exceeded rather
		// than open resources freed.
		if (!tmp) {
			warning("%d bytes of memory used, but cache list is empty!\n", (int)_memoryInUse);
			return;
		}
		assert(tmp->refCount == 0 && tmp->ptr && !tmp->next);
		removeFromCacheList(tmp);
		_vm->_memory->memRelease(tmp->ptr);
		tmp->ptr = nullptr;
		_memoryInUse -= tmp->size;
	}
}

// Answers for an unloaded resource from the cluster index without loading its bytes; the cluster
// file is opened only if that index has not been read.
uint32 ResourceManager::fetchLen(uint32 res) {
	assert(res < _totalResFiles);
	if (_resList[res].ptr)
		return _resList[res].size;
	warning("fetchLen: Resource %u is not loaded; reading length from file", res);
	uint16 cluster, entry;
	locate(res, cluster, entry);
	assert(cluster != 0xffff);
	ClusterRecord &rf = _clusters[cluster];
	if (!rf.entries)
		readCluIndex(cluster);
	if ((int32)entry >= rf.entryCount)
		error("Resource %u is entry %d of %s, whose index has %d entries", res, (int)entry, rf.name, (int)rf.entryCount);
	return rf.entries[entry * 2 + 1];
}

// The resource stays in the cache afterwards as the newest entry, and loading it may evict others.
uint8 ResourceManager::fetchType(uint32 res) {
	byte *ptr = openResource(res);
	const uint8 type = ptr[0];
	closeResource(res);
	return type;
}

// Frees the bytes whatever the user count, so pointers from earlier opens become invalid. Callers
// that must spare open resources check refCount first, as discardMatching does.
void ResourceManager::discardResource(uint32 res) {
	assert(res < _totalResFiles);
	Resource &r = _resList[res];
	if (!r.ptr)
		return;
	removeFromCacheList(&r);
	_vm->_memory->memRelease(r.ptr);
	r.ptr = nullptr;
	r.refCount = 0;
	_memoryInUse -= r.size;
}

// Unlike discardMatching, this spares neither open resources nor kGlobalsRes and kPlayerRes.
void ResourceManager::discardAll() {
	_vm->_sound->stopAllFx();
	for (uint32 i = 0; i < _totalResFiles; i++)
		discardResource(i);
}

void ResourceManager::discardMatching(bool onlyObjects, bool report) {
	uint32 nuked = 0;
	for (uint32 i = 0; i < _totalResFiles; i++) {
		if (i == kGlobalsRes || i == kPlayerRes || !_resList[i].ptr)
			continue;
		// An open object is one whose script is running right now (the script functions
		// and the mouse discard from inside a script): freeing it would pull its code
		// from under the interpreter.
		if (_resList[i].refCount > 0)
			continue;
		// The type comes from the bytes already in memory; the overload taking a number would open
		// and close the resource, altering the cache order.
		if (onlyObjects && fetchType(_resList[i].ptr) != GAME_OBJECT)
			continue;
		// The name is read from the resource's own bytes, so the report has to come before the
		// discard.
		if (report)
			_vm->_debugger->consolePrintf("Nuked %5d: %s\n", (int)i, ResourceName(_resList[i].ptr).text);
		discardResource(i);
		nuked++;
	}
	if (report)
		_vm->_debugger->consolePrintf("Expelled %d resources\n", (int)nuked);
}

void ResourceManager::discardAllButPersistent(bool report) {
	_vm->_sound->stopAllFx();
	discardMatching(false, report);
}

void ResourceManager::discardObjects(bool report) {
	discardMatching(true, report);
}

// The prompt is itself a resource, so asking for a CD in the middle of a load can enter
// openResource again. The outer load has not yet touched its own record then.
void ResourceManager::promptForCD(int cd) {
	_vm->_sound->stopMusic(true);
	byte *textRes = openResource(kCdPromptText);
	byte *line = _vm->fetchTextLine(textRes, cd + 5);
	_vm->_screen->displayMsg(line + 2, 0);
	// Closed only after the message has been shown, since the line was fetched from this text.
	closeResource(kCdPromptText);
}

} // End of namespace Sword2
