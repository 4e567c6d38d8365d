// The engine state moved to and from a save file: little-endian values described once, by entry
// tables that drive both saving (current format only) and loading (any format from 8 on).
#ifndef SCUMM_SERIALIZER_H
#define SCUMM_SERIALIZER_H

#include "common/savefile.h"
#include "common/types.h"

#include <cstddef>

namespace Scumm {

// The format saving writes.
const uint32 kSavegameVersion = 62;

// How a value is stored in the file.
enum {
	kFileByte = 1,   // 8 bits, unsigned
	kFileInt16 = 2,  // 16 bits, sign-extended when loaded
	kFileUint16 = 3, // 16 bits, zero-extended
	kFileInt32 = 4,
	kFileUint32 = 5,
	kFileArray = 0x80 // the next row holds the array's dimensions
};

// One row of an entry table. A dimension row (after an array row) holds the elements per run in
// offset, the number of runs in size and the byte distance between runs in the version bytes,
// low byte first.
struct SaveLoadEntry {
	uint32 offset; // 0xFFFF ends the table
	uint8 type;
	uint16 size; // memory size of one element: 0 (dropped), 1, 2 or 4
	uint8 minVersion;
	uint8 maxVersion;
};

// The member's memory size, without an object to take it from.
#define SL_SIZEOF(cls, member) ((uint16)sizeof(((cls *)nullptr)->member))
#define SL_SIZEOF_ELEM(cls, member) ((uint16)sizeof(((cls *)nullptr)->member[0]))

// A value stored from minVer on (and still stored), or only up to maxVer.
#define SL_VALUE(cls, member, fileType, minVer) \
	{(uint32)offsetof(cls, member), (uint8)(fileType), SL_SIZEOF(cls, member), (uint8)(minVer), (uint8)Scumm::kSavegameVersion}
#define SL_VALUE_UNTIL(cls, member, fileType, minVer, maxVer) \
	{(uint32)offsetof(cls, member), (uint8)(fileType), SL_SIZEOF(cls, member), (uint8)(minVer), (uint8)(maxVer)}
// count elements of an array member, in one run.
#define SL_ARRAY_UNTIL(cls, member, fileType, count, minVer, maxVer) \
	{(uint32)offsetof(cls, member), (uint8)((fileType) | Scumm::kFileArray), SL_SIZEOF_ELEM(cls, member), (uint8)(minVer), (uint8)(maxVer)}, \
	{(uint32)(count), 0, 1, 0, 0}
#define SL_ARRAY(cls, member, fileType, count, minVer) \
	SL_ARRAY_UNTIL(cls, member, fileType, count, minVer, Scumm::kSavegameVersion)
// runs runs of count elements, distance bytes apart (rows of a two-dimensional member).
#define SL_RUNS_UNTIL(cls, member, fileType, count, runs, distance, minVer, maxVer) \
	{(uint32)offsetof(cls, member), (uint8)((fileType) | Scumm::kFileArray), SL_SIZEOF_ELEM(cls, member), (uint8)(minVer), (uint8)(maxVer)}, \
	{(uint32)(count), 0, (uint16)(runs), (uint8)((distance) & 0xFF), (uint8)((distance) >> 8)}
#define SL_RUNS(cls, member, fileType, count, runs, distance, minVer) \
	SL_RUNS_UNTIL(cls, member, fileType, count, runs, distance, minVer, Scumm::kSavegameVersion)
// A value older files hold and nothing keeps any more: read and dropped.
#define SL_DROPPED(fileType, minVer, maxVer) {0, (uint8)(fileType), 0, (uint8)(minVer), (uint8)(maxVer)}
#define SL_DROPPED_ARRAY(fileType, count, minVer, maxVer) \
	{0, (uint8)((fileType) | Scumm::kFileArray), 0, (uint8)(minVer), (uint8)(maxVer)}, {(uint32)(count), 0, 1, 0, 0}
#define SL_END() {0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF}

// One save or one load, over exactly one of the two streams. A load that runs short of data,
// or a save whose stream refuses bytes, marks the serializer failed: every value after that
// reads as zero, and the caller refuses the state.
class Serializer {
public:
	Serializer(Common::InSaveFile *in, Common::OutSaveFile *out, uint32 version)
	    : _loadStream(in), _saveStream(out), _version(version) {}

	bool isSaving() const { return _saveStream != nullptr; }
	bool isLoading() const { return _loadStream != nullptr; }
	uint32 getVersion() const { return _version; }

	// True once a read came short or a write was refused; why is in failure().
	bool failed() const { return _failure != nullptr; }
	const char *failure() const { return _failure; }
	// Marks the state damaged (a value out of its range, say); the first reason stays.
	void fail(const char *reason);

	void saveBytes(const void *data, uint32 n);
	void loadBytes(void *data, uint32 n);
	void saveUint32(uint32 v);
	void saveUint16(uint16 v);
	void saveByte(byte v);
	uint32 loadUint32();
	uint16 loadUint16();
	byte loadByte();

	// count scalars of memSize bytes each, stored as fileType.
	void saveLoadArrayOf(void *data, int count, int memSize, byte fileType);
	// count records recordSize bytes apart, each processed by the table.
	void saveLoadArrayOf(void *records, int count, int recordSize, const SaveLoadEntry *table);
	// One record processed by the table.
	void saveLoadEntries(void *record, const SaveLoadEntry *table);

private:
	Serializer(const Serializer &);
	Serializer &operator=(const Serializer &);

	Common::InSaveFile *_loadStream;
	Common::OutSaveFile *_saveStream;
	uint32 _version;
	const char *_failure = nullptr;
};

// Objects that save and load themselves.
class Serializable {
public:
	virtual ~Serializable() {}
	virtual void saveLoadWithSerializer(Serializer *s) = 0;
};

} // End of namespace Scumm

#endif
