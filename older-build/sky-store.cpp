// The Beneath a Steel Sky compacts compiled into pellmar-zoth: the section lists, the item
// slots that hold them, the lookup by id, the version-288 adjustment, and the engine's copies.
#include "older-build/sky-store.h"

#include "common/debug.h"
#include "sky/compact.h"
#include "sky/sky.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Sky {

const uint16 kSectionEntries[kStoreSections] = {180, 272, 353, 412, 487, 608, 257};

namespace {

using namespace StoreData;

uint32 section0[180], section1[272], section2[353], section3[412], section4[487], section5[608], section6[257];
uint32 *const kSections[kStoreSections] = {section0, section1, section2, section3, section4, section5, section6};

// Set when the data do not make the section lists.
const char *damaged = nullptr;
// Where the object's data start, for the lookups that return them.
std::map<const void *, uint32> objectOfData;

// The bytes the adjustment replaced, to give a game of another version the release's objects.
std::vector<std::pair<const Field *, uint16>> fieldOriginals;
std::vector<byte> blockOriginals;
bool adjusted = false;
uint32 startedVersion = 0;

uint16 read16(const byte *p) {
	uint16 v;
	memcpy(&v, p, 2);
	return v;
}

uint32 read32(const byte *p) {
	uint32 v;
	memcpy(&v, p, 4);
	return v;
}

bool validObject(uint32 n) {
	return n >= 1 && n <= objectCount;
}

// The object an entry of a list of the data holds, through its variable for a copied one.
uint32 entryObject(uint16 list, uint16 index) {
	const uint16 id = (uint16)(list << 12 | index);
	for (uint32 c = 0; c < copyCount; c++)
		if (copies[c].id == id)
			return variables[copies[c].variable];
	return lists[list][index].object;
}

struct StaticBuild {
	StaticBuild() { buildCompactTables(); }
} staticBuild;

} // End of anonymous namespace

void buildCompactTables() {
	if (missingReason || objectCount == 0)
		return;
	for (uint32 n = 1; n <= objectCount; n++)
		objectOfData[objects[n - 1].data] = n;
	if (listCount < kStoreSections) {
		damaged = "pellmar-zoth's Beneath a Steel Sky data hold fewer than seven section lists";
		return;
	}
	for (int s = 0; s < kStoreSections; s++) {
		if (listLengths[s] < kSectionEntries[s]) {
			damaged = "pellmar-zoth's Beneath a Steel Sky data hold a section list that is too short";
			return;
		}
		for (uint16 i = 0; i < kSectionEntries[s]; i++)
			kSections[s][i] = lists[s][i].object;
	}
	// The entries that are copies of the program's variables.
	for (uint32 c = 0; c < copyCount; c++) {
		const uint16 s = copies[c].id >> 12, i = copies[c].id & 0x0FFF;
		if (s < kStoreSections && i < kSectionEntries[s])
			kSections[s][i] = variables[copies[c].variable];
	}
	for (uint32 a = 0; a < assemblyCount; a++) {
		const Assembly &as = assemblies[a];
		memcpy((byte *)objects[as.record - 1].data + as.offset, &variables[as.variable], 4);
	}
}

void SkyEngine::resetItemSlots() {
	for (uint32 slot = 0; slot < kItemTableSize; slot++)
		freeItem(slot);
	setSharedItem(kFirstSectionSlot, section0, sizeof(section0));
	setSharedItem(kFirstSectionSlot + 1, section1, sizeof(section1));
	for (int s = 2; s < kStoreSections; s++) {
		if (isDemoVersion())
			setSharedItem(kFirstSectionSlot + s, section0, sizeof(section0));
		else
			setSharedItem(kFirstSectionSlot + s, kSections[s], kSectionEntries[s] * 4);
	}
}

void *SkyEngine::fetchCompactRecord(uint16 id) {
	const uint16 section = id >> 12, index = id & 0x0FFF;
	if (section == 0)
		debug(8, "Loading Compact %d (%s) from section %d", index, index < 180 ? lists[0][index].name : "", section);
	else
		debug(8, "Loading Compact %d from section %d", index, section);
	const uint32 *list = (const uint32 *)fetchItem(kFirstSectionSlot + section);
	if (!list)
		return nullptr;
	const uint32 object = list[index];
	return object ? objects[object - 1].data : nullptr;
}

void initCompactData() {
	const bool first = !adjusted;
	const byte *from = blockBytes;
	for (uint32 b = 0; b < blockCount; b++) {
		byte *to = (byte *)objects[blocks[b].object - 1].data + blocks[b].offset;
		if (first)
			blockOriginals.insert(blockOriginals.end(), to, to + blocks[b].bytes);
		memcpy(to, from, blocks[b].bytes);
		from += blocks[b].bytes;
	}
	for (uint32 f = 0; f < fieldCount; f++) {
		byte *to = (byte *)objects[fields[f].object - 1].data + fields[f].offset;
		if (first)
			fieldOriginals.push_back(std::make_pair(&fields[f], read16(to)));
		memcpy(to, &fields[f].value, 2);
	}
	adjusted = true;
}

namespace {

// The engine's copies: a game of a version other than 288 after the adjustment gets the
// release's bytes back in its copy, while the store stays adjusted.
class Store : public CompactSource {
public:
	const char *prepare(uint32 gameVersion) override {
		if (missingReason)
			return missingReason;
		if (damaged)
			return damaged;
		// The lookups follow the version of the game being started.
		SkyEngine::_systemVars.gameVersion = gameVersion;
		startedVersion = gameVersion;
		SkyEngine::resetItemSlots();
		if (gameVersion == 288)
			initCompactData();
		return nullptr;
	}
	// The lists past the sections' are not looked up by id; section 0 goes on with the
	// program's other objects, which the records name by id.
	uint16 numLists() const override { return kStoreSections; }
	uint16 listLength(uint16 list) const override { return list == 0 ? listLengths[0] : kSectionEntries[list]; }
	const void *object(uint16 id, std::vector<uint16> &words, uint16 &type) override {
		const uint16 section = id >> 12, index = id & 0x0FFF;
		uint32 n;
		if (pastDemoList(section, index)) {
			n = 0;
		} else if (section == 0 && index >= kSectionEntries[0]) {
			n = entryObject(0, index);
		} else {
			const void *data = SkyEngine::fetchCompactRecord(id);
			n = data ? objectOfData[data] : 0;
		}
		if (!validObject(n))
			return nullptr;
		const Object &o = objects[n - 1];
		type = o.type;
		if (o.kind == kRecord) {
			std::vector<byte> record = released(n);
			for (int w = 0; w < kRecordWords; w++) {
				const byte *field = record.data() + recordFieldOffset(w);
				if (!recordFieldIsReference(w)) {
					words.push_back(read16(field));
					continue;
				}
				const uint32 target = read32(field);
				words.push_back(validObject(target) ? objects[target - 1].id : 0);
			}
			const uint32 ext = read32(record.data() + offsetof(CompactRecord, extCompact));
			if (validObject(ext))
				appendWords(ext, words);
		} else {
			appendWords(n, words);
		}
		return o.data;
	}
	const char *name(uint16 id) const override {
		uint16 section = id >> 12;
		const uint16 index = id & 0x0FFF;
		if (pastDemoList(section, index))
			return "";
		if (section >= 2 && section < kStoreSections && SkyEngine::isDemoVersion())
			section = 0;
		if (section >= listCount || index >= listLengths[section])
			return "";
		const char *n = lists[section][index].name;
		return n ? n : "";
	}
	const std::vector<uint16> &saveIds() const override {
		if (_saveIds.empty())
			_saveIds.assign(StoreData::saveIds, StoreData::saveIds + saveIdCount);
		return _saveIds;
	}
	const byte *resetData(uint32 *size) const override {
		*size = resetDataSize;
		return StoreData::resetData;
	}

private:
	// A demo's later sections are section 0's list, whose entries end before theirs.
	static bool pastDemoList(uint16 section, uint16 index) {
		return section >= 2 && index >= kSectionEntries[0] && SkyEngine::isDemoVersion();
	}
	// The object's bytes as the game starts on them.
	std::vector<byte> released(uint32 n) const {
		const Object &o = objects[n - 1];
		std::vector<byte> bytes((const byte *)o.data, (const byte *)o.data + o.bytes);
		if (!adjusted || startedVersion == 288)
			return bytes;
		const byte *original = blockOriginals.data();
		for (uint32 b = 0; b < blockCount; b++) {
			if (blocks[b].object == n)
				memcpy(bytes.data() + blocks[b].offset, original, blocks[b].bytes);
			original += blocks[b].bytes;
		}
		for (const auto &f : fieldOriginals)
			if (f.first->object == n)
				memcpy(bytes.data() + f.first->offset, &f.second, 2);
		return bytes;
	}
	void appendWords(uint32 n, std::vector<uint16> &words) const {
		const std::vector<byte> bytes = released(n);
		for (size_t i = 0; i + 1 < bytes.size(); i += 2)
			words.push_back(read16(bytes.data() + i));
	}

	mutable std::vector<uint16> _saveIds;
};

Store store;

} // End of anonymous namespace

} // End of namespace Sky

namespace OlderBuild {

Sky::CompactSource &skyStore() {
	return Sky::store;
}

} // End of namespace OlderBuild
