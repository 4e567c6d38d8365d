// Saga resource files: RSC tables, MacBinary containers, patches and chapter resources.
#include "saga/rscfile.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/util.h"
#include "saga/actor.h"
#include "saga/animation.h"
#include "saga/game.h"
#include "saga/interface.h"
#include "saga/music.h"
#include "saga/saga.h"
#include "saga/scene.h"
#include "saga/script.h"
#include "saga/sndres.h"
#include "saga/sound.h"
#include "saga/sprite.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Saga {

uint32 MemoryReadStreamEndian::read(void *data, uint32 size) {
	const uint32 got = Common::MemoryReadStream::read(data, size);
	if (got < size) {
		_failed = true;
		memset((byte *)data + got, 0, size - got);
	}
	return got;
}

void MemoryReadStreamEndian::seek(int32 offs, int whence) {
	int64 target = offs;
	if (whence == SEEK_CUR)
		target += pos();
	else if (whence == SEEK_END)
		target = (int64)size() - offs;
	if (target < 0 || target > (int64)size()) {
		_failed = true;
		target = size();
	}
	Common::MemoryReadStream::seek((int32)target, SEEK_SET);
}

PatchData::~PatchData() {
	if (deleteFile)
		delete file;
}

namespace {

// The chapters' description resources, chapters 0 to 8.
const uint32 kMetaResourceIds[kMaxChapter + 1] = { 0, 326, 517, 677, 805, 968, 1165, 0, 1271 };

uint32 readUint32(const byte *p, bool bigEndian) {
	return bigEndian ? ((uint32)p[0] << 24) | ((uint32)p[1] << 16) | ((uint32)p[2] << 8) | p[3]
	                 : (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24);
}

uint16 readUint16BE(const byte *p) {
	return (uint16)((p[0] << 8) | p[1]);
}

// Reads size bytes at offset of the file; false on a short read.
bool readAt(Common::File *file, uint32 offset, byte *buffer, uint32 size) {
	file->seek(offset, SEEK_SET);
	const bool ok = file->read(buffer, size) == size;
	file->clearIoError();
	return ok;
}

} // End of anonymous namespace

Resource::Resource(SagaEngine *vm, const GameDescription *game)
    : _vm(vm), _game(game), _contexts(nullptr), _contextsCount(0) {
	memset(&_metaResource, 0, sizeof(_metaResource));
}

Resource::~Resource() {
	clearContexts();
}

bool Resource::createContexts() {
	clearContexts();
	_contextsCount = _game->filesCount;
	_contexts = new ResourceContext[_contextsCount];
	memset(_contexts, 0, sizeof(ResourceContext) * _contextsCount);
	for (int i = 0; i < _contextsCount; i++) {
		ResourceContext *context = &_contexts[i];
		context->file = new Common::File();
		context->fileName = _game->filesDescriptions[i].fileName;
		context->fileType = _game->filesDescriptions[i].fileType;
		context->serial = 0;
		for (int j = i - 1; j >= 0; j--) {
			if (_contexts[j].fileType & context->fileType) {
				context->serial = _contexts[j].serial + 1;
				break;
			}
		}
		if (!loadContext(context))
			return false;
	}
	return true;
}

void Resource::clearContexts() {
	for (int i = 0; i < _contextsCount; i++) {
		ResourceContext *context = &_contexts[i];
		delete context->file;
		if (context->table) {
			for (uint32 j = 0; j < context->count; j++)
				delete context->table[j].patchData;
		}
		free(context->table);
	}
	delete[] _contexts;
	_contexts = nullptr;
	_contextsCount = 0;
}

bool Resource::loadContext(ResourceContext *context) {
	if (!context->file->open(context->fileName))
		return false;
	context->isBigEndian = (_game->features & kFeatureBigEndian) != 0;
	if (context->fileType & kFileSwapEndian)
		context->isBigEndian = !context->isBigEndian;

	bool ok;
	if (context->fileType & kFileMacBinary) {
		context->fileType &= ~kFileMacBinary;
		ok = readMacBinaryContext(context);
	} else {
		ok = readContextTable(context, 0, context->file->size());
	}
	if (!ok)
		return false;

	if (context->fileType & kFilePatch)
		applyPatchTable(context);

	for (int i = 0; i < _game->patchesCount; i++) {
		const GamePatchDescription *patch = &_game->patchDescriptions[i];
		if (!(patch->fileType & context->fileType) || patch->resourceId >= context->count)
			continue;
		ResourceData *resourceData = &context->table[patch->resourceId];
		// A patch file that is missing leaves the resource as it was.
		PatchData *patchData = new PatchData(true, new Common::File(), patch);
		if (patchData->file->open(patch->fileName)) {
			delete resourceData->patchData;
			resourceData->patchData = patchData;
			resourceData->offset = 0;
			resourceData->size = patchData->file->size();
		} else {
			delete patchData;
		}
	}
	return true;
}

void Resource::applyPatchTable(ResourceContext *context) {
	ResourceContext *subjectContext = findContext(context->fileType & ~kFilePatch, 0);
	if (!subjectContext)
		error("Resource::loadContext() Subject context not found");
	if (context->count == 0)
		return;
	byte *table;
	size_t tableSize;
	loadResource(context, context->count - 1, table, tableSize);
	for (size_t i = 0; i + 8 <= tableSize; i += 8) {
		const uint32 subjectId = readUint32(table + i, context->isBigEndian);
		const uint32 patchId = readUint32(table + i + 4, context->isBigEndian);
		if (patchId >= context->count) {
			warning("Resource::loadContext() patch %u of '%s' names resource %u of %u", subjectId,
			        context->fileName, patchId, context->count);
			continue;
		}
		if (subjectId >= subjectContext->count) {
			free(table);
			error("Resource::getResourceData() wrong resourceId %d", (int)subjectId);
		}
		ResourceData *subject = getResourceData(subjectContext, subjectId);
		delete subject->patchData;
		subject->patchData = new PatchData(false, context->file, nullptr);
		subject->offset = context->table[patchId].offset;
		subject->size = context->table[patchId].size;
	}
	free(table);
}

bool Resource::readContextTable(ResourceContext *context, uint32 contextOffset, uint32 contextSize) {
	if (contextSize < 17)
		return false;
	byte trailer[8];
	if (!readAt(context->file, contextOffset + contextSize - 8, trailer, 8))
		return false;
	const uint32 tableOffset = readUint32(trailer, context->isBigEndian);
	const uint32 count = readUint32(trailer + 4, context->isBigEndian);
	// In 64 bits: a huge count must not wrap into a table that seems to fit.
	if ((uint64)tableOffset + (uint64)count * 8 != (uint64)contextSize - 8)
		return false;

	byte *tableBytes = (byte *)malloc(count * 8 + 1);
	if (!tableBytes)
		return false;
	if (!readAt(context->file, contextOffset + tableOffset, tableBytes, count * 8)) {
		free(tableBytes);
		return false;
	}
	context->table = (ResourceData *)calloc(count + 1, sizeof(ResourceData));
	context->count = count;
	const uint32 fileSize = context->file->size();
	bool ok = context->table != nullptr;
	for (uint32 i = 0; ok && i < count; i++) {
		ResourceData *entry = &context->table[i];
		entry->offset = readUint32(tableBytes + i * 8, context->isBigEndian) + contextOffset;
		entry->size = readUint32(tableBytes + i * 8 + 4, context->isBigEndian);
		if (entry->offset > fileSize || entry->size > contextSize || entry->size > fileSize - entry->offset)
			ok = false;
	}
	free(tableBytes);
	if (!ok) {
		free(context->table);
		context->table = nullptr;
		context->count = 0;
	}
	return ok;
}

bool Resource::readMacBinaryContext(ResourceContext *context) {
	Common::File *file = context->file;
	const uint32 fileSize = file->size();
	byte header[128];
	if (fileSize <= 144 || !readAt(file, 0, header, 128))
		return false;
	if (header[0] != 0 || header[74] != 0 || header[82] != 0)
		return false;
	const uint32 dataForkLength = readUint32(header + 83, true);
	const uint64 forkStart = 128 + (((uint64)dataForkLength + 127) & ~(uint64)127);
	byte forkHeader[16];
	if (forkStart > fileSize || !readAt(file, (uint32)forkStart, forkHeader, 16))
		return false;
	const uint64 dataOffset = readUint32(forkHeader, true) + forkStart;
	const uint64 mapOffset = readUint32(forkHeader + 4, true) + forkStart;
	const uint32 dataLength = readUint32(forkHeader + 8, true);
	const uint32 mapLength = readUint32(forkHeader + 12, true);
	if (dataOffset >= fileSize || mapOffset >= fileSize || (uint64)dataLength + mapLength > fileSize)
		return false;

	// The whole map in memory: every read below is checked against it.
	if (mapLength < 30 || mapOffset + mapLength > fileSize)
		return false;
	byte *map = (byte *)malloc(mapLength);
	if (!map)
		return false;
	bool ok = readAt(file, (uint32)mapOffset, map, mapLength);
	const uint32 typeListOffset = ok ? readUint16BE(map + 24) : 0;
	const uint32 typeCount = ok ? readUint16BE(map + 28) + 1 : 0;
	ok = ok && typeListOffset + 2 + (uint64)typeCount * 8 <= mapLength;

	bool midi = false;
	uint32 midiCount = 0, midiRefs = 0, midiMaxId = 0;
	for (uint32 t = 0; ok && t < typeCount; t++) {
		const byte *type = map + typeListOffset + 2 + t * 8;
		const uint32 code = readUint32(type, true);
		const uint32 count = readUint16BE(type + 4) + 1;
		const uint32 refs = typeListOffset + readUint16BE(type + 6);
		if ((uint64)refs + (uint64)count * 12 > mapLength) {
			ok = false;
			break;
		}
		uint32 maxId = 0;
		for (uint32 r = 0; r < count; r++)
			maxId = MAX<uint32>(maxId, readUint16BE(map + refs + r * 12));
		// Names (at name list offset + name offset) are not needed.
		if (code == 0x4D696469 && !midi) { // 'Midi'
			midi = true;
			midiCount = count;
			midiRefs = refs;
			midiMaxId = maxId;
		}
	}

	if (ok && midi && (context->fileType & kFileMusicGM)) {
		context->count = midiMaxId + 1;
		context->table = (ResourceData *)calloc(context->count, sizeof(ResourceData));
		ok = context->table != nullptr;
		for (uint32 r = 0; ok && r < midiCount; r++) {
			const byte *ref = map + midiRefs + r * 12;
			const uint32 id = readUint16BE(ref);
			const uint64 at = dataOffset + (readUint32(ref + 4, true) & 0xFFFFFF);
			byte sizeBytes[4];
			if (at + 4 > fileSize || !readAt(file, (uint32)at, sizeBytes, 4)) {
				ok = false;
				break;
			}
			const uint32 size = readUint32(sizeBytes, true);
			if (size > fileSize - (at + 4)) {
				ok = false;
				break;
			}
			context->table[id].offset = (uint32)(at + 4);
			context->table[id].size = size;
		}
		if (!ok) {
			free(context->table);
			context->table = nullptr;
			context->count = 0;
		}
		free(map);
		return ok;
	}
	free(map);
	if (!ok)
		return false;
	if ((uint64)128 + dataForkLength > fileSize)
		return false;
	return readContextTable(context, 128, dataForkLength);
}

ResourceContext *Resource::findContextByName(const char *fileName) {
	for (int i = 0; i < _contextsCount; i++)
		if (!strcasecmp(_contexts[i].fileName, fileName))
			return &_contexts[i];
	return nullptr;
}

ResourceContext *Resource::findContext(uint16 fileType, int serial) {
	for (int i = 0; i < _contextsCount; i++)
		if ((_contexts[i].fileType & fileType) && _contexts[i].serial == serial)
			return &_contexts[i];
	return nullptr;
}

ResourceData *Resource::getResourceData(ResourceContext *context, uint32 resourceId) {
	if (resourceId >= context->count)
		error("Resource::getResourceData() wrong resourceId %d", (int)resourceId);
	return &context->table[resourceId];
}

void Resource::loadResource(ResourceContext *context, uint32 resourceId, byte *&resourceBuffer, size_t &resourceSize) {
	debug(8, "loadResource %d", (int)resourceId);
	ResourceData *resourceData = getResourceData(context, resourceId);
	Common::File *file = resourceData->patchData ? resourceData->patchData->file : context->file;
	resourceSize = resourceData->size;
	// One byte more, so that an empty resource is still a block of its own.
	resourceBuffer = (byte *)malloc(resourceSize + 1);
	if (!resourceBuffer || !readAt(file, resourceData->offset, resourceBuffer, (uint32)resourceSize)) {
		free(resourceBuffer);
		resourceBuffer = nullptr;
		error("Resource::loadResource() failed to read");
	}
}

uint32 Resource::convertResourceId(uint32 resourceId) {
	if (_game->gameType == kGameTypeITE && _game->platform == Common::kPlatformMacintosh) {
		if (resourceId > 1537)
			return resourceId - 2;
		if (resourceId == 1535 || resourceId == 1536)
			error("Wrong resource number %d for Mac ITE", (int)resourceId);
	}
	return resourceId;
}

bool Resource::readMetaResource(const byte *data, size_t size, MetaResource &meta) {
	if (size < kMetaResourceSize)
		return false;
	// The sixteen fields take 54 bytes; the chapter resources are said to hold 50, so
	// fields past the resource read as 0.
	Common::ByteReader r(data, (uint32)MIN<size_t>(size, kMetaResourceFieldsSize));
	meta.sceneIndex = r.s16le();
	meta.objectCount = r.s16le();
	meta.objectsStringsResourceID = r.s32le();
	meta.inventorySpritesID = r.s32le();
	meta.mainSpritesID = r.s32le();
	meta.objectsResourceID = r.s32le();
	meta.actorCount = r.s16le();
	meta.actorsStringsResourceID = r.s32le();
	meta.actorsResourceID = r.s32le();
	meta.protagFaceSpritesID = r.s32le();
	meta.field_22 = r.s32le();
	meta.field_26 = r.s16le();
	meta.protagStatesCount = r.s16le();
	meta.protagStatesResourceID = r.s32le();
	meta.cutawayListResourceID = r.s32le();
	meta.songTableID = r.s32le();
	return true;
}

void Resource::loadGlobalResources(int chapter, int actorsEntrance) {
	if (chapter < 0)
		chapter = 8;
	if (chapter > kMaxChapter)
		error("Resource::loadGlobalResources wrong chapter %d", chapter);

	ResourceContext *resourceContext = findContext(kFileResource);
	if (!resourceContext)
		error("Resource::loadGlobalResources() resource context not found");
	ResourceContext *soundContext = findContext(kFileSound);
	if (!soundContext)
		error("Resource::loadGlobalResources() sound context not found");

	byte *resourcePointer;
	size_t resourceLength;
	loadResource(resourceContext, kMetaResourceIds[chapter], resourcePointer, resourceLength);
	const bool good = resourceLength > 0 && readMetaResource(resourcePointer, resourceLength, _metaResource);
	free(resourcePointer);
	if (!good)
		error("Resource::loadGlobalResources wrong metaResource");

	Actor *actor = _vm->_actor;
	actor->loadActorList(actorsEntrance, _metaResource.actorCount, _metaResource.actorsResourceID,
	                     _metaResource.protagStatesCount, _metaResource.protagStatesResourceID);
	if (actor->_protagonist)
		actor->_protagonist->_sceneNumber = _metaResource.sceneIndex;

	loadResource(resourceContext, _metaResource.objectsStringsResourceID, resourcePointer, resourceLength);
	_vm->loadStrings(actor->_objectsStrings, resourcePointer, resourceLength);
	free(resourcePointer);

	if (chapter >= _vm->_sndRes->fxTableIdsCount())
		error("Chapter ID exceeds fxTableIDs length");
	const int fxTableId = _vm->_sndRes->fxTableId(chapter);
	debug(0, "Going to read %d of %d", chapter, fxTableId);
	loadResource(soundContext, fxTableId, resourcePointer, resourceLength);
	if (resourceLength == 0)
		error("Resource::loadGlobalResources Can't load sound effects for current track");
	_vm->_sndRes->setFxTable(resourcePointer, resourceLength);
	free(resourcePointer);

	_vm->_interface->setDefaultPortraits(_metaResource.protagFaceSpritesID);

	loadResource(resourceContext, _metaResource.actorsStringsResourceID, resourcePointer, resourceLength);
	_vm->loadStrings(actor->_actorsStrings, resourcePointer, resourceLength);
	free(resourcePointer);

	_vm->_sprite->_inventorySprites.freeMem();
	_vm->_sprite->loadList(_metaResource.inventorySpritesID, _vm->_sprite->_inventorySprites);
	_vm->_sprite->_mainSprites.freeMem();
	_vm->_sprite->loadList(_metaResource.mainSpritesID, _vm->_sprite->_mainSprites);

	actor->loadObjList(_metaResource.objectCount, _metaResource.objectsResourceID);

	loadResource(resourceContext, _metaResource.cutawayListResourceID, resourcePointer, resourceLength);
	if (resourceLength == 0)
		error("Resource::loadGlobalResources Can't load cutaway list");
	_vm->_anim->loadCutawayList(resourcePointer, resourceLength);
	free(resourcePointer);

	loadResource(resourceContext, _metaResource.songTableID, resourcePointer, resourceLength);
	if (resourceLength == 0)
		error("Resource::loadGlobalResources Can't load songs list for current track");
	_vm->_music->setSongTable(resourcePointer, resourceLength);
	free(resourcePointer);

	_vm->_script->globalVoiceLUT().freeMem();
	int voiceLUTResourceID = 0;
	if (chapter >= 1 && chapter <= 6) {
		_vm->_sndRes->setVoiceBank(chapter);
		voiceLUTResourceID = 22 + chapter;
	} else if (chapter == 8) {
		_vm->_sndRes->setVoiceBank(0);
		voiceLUTResourceID = 22;
	}
	if (voiceLUTResourceID) {
		loadResource(resourceContext, voiceLUTResourceID, resourcePointer, resourceLength);
		_vm->_script->loadVoiceLUT(_vm->_script->globalVoiceLUT(), resourcePointer, resourceLength);
		free(resourcePointer);
	}

	_vm->_spiritualBarometer = 0;
	_vm->_scene->setChapterNumber(chapter);
}

} // End of namespace Saga
