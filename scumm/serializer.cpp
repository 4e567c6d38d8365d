// The engine state's values moved through the save file, scalar by scalar and row by row.
#include "common/debug.h"
#include "scumm/serializer.h"

#include "common/util.h"

#include <cstring>

namespace Scumm {

// Only the first reason is kept and logged; later ones are dropped. The pointer itself is stored,
// so the text must stay alive, as the string literals passed here do.
void Serializer::fail(const char *reason) {
	if (!_failure) {
		_failure = reason;
		warning("Save state damaged: %s", reason);
	}
}

void Serializer::saveBytes(const void *data, uint32 n) {
	if (n == 0 || failed())
		return;
	if (_saveStream->write(data, n) != n)
		fail("write failed");
}

void Serializer::loadBytes(void *data, uint32 n) {
	if (n == 0)
		return;
	// After a failure nothing more is read, but the target is still zeroed, so callers that don't
	// check get 0 rather than stale bytes.
	if (failed()) {
		memset(data, 0, n);
		return;
	}
	const uint32 got = _loadStream->read(data, n);
	if (got != n || _loadStream->hasIoError()) {
		// A short read may have filled part of the buffer; clearing all of it keeps half-read
		// values out of the state.
		memset(data, 0, n);
		fail("the state ends early");
	}
}

// Shifts fix the file order as little-endian whatever the host: 0x01020304 is stored as 04 03 02
// 01.
void Serializer::saveUint32(uint32 v) {
	const byte b[4] = {(byte)v, (byte)(v >> 8), (byte)(v >> 16), (byte)(v >> 24)};
	saveBytes(b, 4);
}

void Serializer::saveUint16(uint16 v) {
	const byte b[2] = {(byte)v, (byte)(v >> 8)};
	saveBytes(b, 2);
}

void Serializer::saveByte(byte v) {
	saveBytes(&v, 1);
}

uint32 Serializer::loadUint32() {
	byte b[4];
	loadBytes(b, 4);
	return (uint32)b[0] | ((uint32)b[1] << 8) | ((uint32)b[2] << 16) | ((uint32)b[3] << 24);
}

uint16 Serializer::loadUint16() {
	byte b[2];
	loadBytes(b, 2);
	return (uint16)(b[0] | (b[1] << 8));
}

byte Serializer::loadByte() {
	byte b;
	loadBytes(&b, 1);
	return b;
}

// Moves count values between memory of memSize bytes each and the file's own width. A memSize of 0
// touches no memory: saving writes zeros and loading reads past the values, which keeps the stream
// in step.
void Serializer::saveLoadArrayOf(void *data, int count, int memSize, byte fileType) {
	byte *at = (byte *)data;
	if (memSize == 1 && fileType == kFileByte) {
		if (isSaving())
			saveBytes(at, (uint32)count);
		else
			loadBytes(at, (uint32)count);
		return;
	}
	if (memSize != 0 && memSize != 1 && memSize != 2 && memSize != 4)
		error("saveLoadArrayOf: invalid size %d", memSize);
	if (fileType < kFileByte || fileType > kFileUint32)
		error("saveLoadArrayOf: invalid filetype %d", fileType);

	// Values go through a buffer of whole file values, so a long array is one stream call.
	const int fileSize = fileType == kFileByte ? 1 : fileType <= kFileUint16 ? 2 : 4;
	byte buf[1024];
	// With 4-byte file values a chunk holds 256, so 600 values go as 256, 256 and 88.
	const int perChunk = (int)sizeof(buf) / fileSize;
	for (int done = 0; done < count;) {
		const int n = count - done < perChunk ? count - done : perChunk;
		if (isSaving()) {
			byte *out = buf;
			for (int i = 0; i < n; i++, at += memSize, out += fileSize) {
				uint32 v = 0;
				if (memSize == 1)
					v = *at;
				else if (memSize == 2) {
					uint16 w;
					memcpy(&w, at, 2);
					v = w;
				} else if (memSize == 4)
					memcpy(&v, at, 4);
				out[0] = (byte)v;
				if (fileSize >= 2)
					out[1] = (byte)(v >> 8);
				if (fileSize == 4) {
					out[2] = (byte)(v >> 16);
					out[3] = (byte)(v >> 24);
				}
			}
			saveBytes(buf, (uint32)(n * fileSize));
		} else {
			loadBytes(buf, (uint32)(n * fileSize));
			const byte *in = buf;
			for (int i = 0; i < n; i++, at += memSize, in += fileSize) {
				uint32 v;
				// The file type decides the widening: bytes FE FF become -2 as kFileInt16 but
				// 65534 as kFileUint16 in a 4-byte field.
				if (fileType == kFileByte)
					v = in[0];
				else if (fileType == kFileInt16)
					v = (uint32)(int32)(int16)(in[0] | (in[1] << 8));
				else if (fileType == kFileUint16)
					v = (uint32)(in[0] | (in[1] << 8));
				else
					v = (uint32)in[0] | ((uint32)in[1] << 8) | ((uint32)in[2] << 16) | ((uint32)in[3] << 24);
				if (memSize == 1)
					*at = (byte)v;
				else if (memSize == 2) {
					const uint16 w = (uint16)v;
					memcpy(at, &w, 2);
				} else if (memSize == 4)
					memcpy(at, &v, 4);
			}
		}
		done += n;
	}
}

void Serializer::saveLoadArrayOf(void *records, int count, int recordSize, const SaveLoadEntry *table) {
	byte *at = (byte *)records;
	for (int i = 0; i < count; i++, at += recordSize)
		saveLoadEntries(at, table);
}

void Serializer::saveLoadEntries(void *record, const SaveLoadEntry *table) {
	byte *base = (byte *)record;
	// An offset of 0xFFFF ends the table.
	for (const SaveLoadEntry *row = table; row->offset != 0xFFFF; row++) {
		const bool isArray = (row->type & kFileArray) != 0;
		const SaveLoadEntry *dims = isArray ? row + 1 : nullptr;
		// Saving takes only rows still valid in the current version; loading takes rows whose
		// range includes the file's version, so retired fields can still be read from older
		// states.
		const bool wanted = isSaving() ? row->maxVersion == kSavegameVersion
		                               : row->minVersion <= _version && _version <= row->maxVersion;
		if (wanted) {
			const byte fileType = row->type & ~kFileArray;
			if (!isArray) {
				saveLoadArrayOf(base + row->offset, 1, row->size, fileType);
			} else {
				// The row after an array row holds its shape: offset is the values per line, size
				// the number of lines, and the two version fields the byte distance between lines,
				// low byte first. Fields 44 and 1 give 300.
				const int distance = dims->minVersion | (dims->maxVersion << 8);
				for (int r = 0; r < dims->size; r++)
					saveLoadArrayOf(base + row->offset + r * distance, (int)dims->offset, row->size, fileType);
			}
		}
		// The shape row is skipped even when the array was not wanted, or it would be taken for a
		// field.
		if (isArray)
			row++;
	}
}

} // End of namespace Scumm
