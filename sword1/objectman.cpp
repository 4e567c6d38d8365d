// Broken Sword 1: the game's objects in their 150 sections, and the texts by id.
#include "sword1/objectman.h"

#include "common/debug.h"
#include "common/endian.h"
#include "sword1/resman.h"
#include "sword1/sword1.h"

#include <cstring>

namespace Sword1 {

// Opens and closes the object lists of the game's sections as characters come and go, and finds
// object records, walk routes and texts inside the loaded resources. The first arrival in a
// section opens its list, and the last departure closes it, unless that was the player's, which
// leaves it to closeSection. The fetch methods read through _cptData, so a section must be open
// before its objects are asked for. Texts take another path, from section and current language to
// a resource that lockText opens and unlockText closes. A 0 in this table marks a section without
// an object list.
const uint32 ObjectMan::kSectionObjects[150] = {
	0, 0x02030000, 0x02030001, 0x02030002, 0x02030003, 0x02030004, // 0
	0x02030005, 0x02030006, 0x02030007, 0x02040000, 0x02040001, 0x02040002, // 6
	0x02040003, 0x02040004, 0x02040005, 0x02040006, 0x02040007, 0x02040008, // 12
	0x02040009, 0x02070000, 0x02070001, 0x02070002, 0x02070003, 0x02070004, // 18
	0x02070005, 0x02070006, 0x02070007, 0x02050000, 0x02050001, 0x02050002, // 24
	0x02050003, 0x02050004, 0x02050005, 0x02050006, 0x02050007, 0x02050008, // 30
	0x02060000, 0x02060001, 0x02060002, 0x02060003, 0x02060004, 0x02060005, // 36
	0x02060006, 0x02060007, 0, 0x02090000, 0x0204000B, 0x02090001, // 42
	0x02060008, 0x02090002, 0x02090003, 0, 0, 0x02090004, // 48
	0x02090005, 0x02090006, 0x02080000, 0x02080001, 0x02080002, 0x02080003, // 54
	0x02080004, 0x02080005, 0x02080006, 0x020A0000, 0, 0x020A0001, // 60
	0x020A0002, 0x020A0003, 0, 0x020A0004, 0, 0x020B0000, // 66
	0x020B0001, 0x020B0002, 0x020B0003, 0x020B0004, 0x020B0005, 0x020B0006, // 72
	0x020B0007, 0x020B0008, 0x02020000, 0x0204000A, 0x02090006, 0, // 78
	0, 0, 0x02020001, 0x02060008, 0x02060008, 0, // 84
	0x02020002, 0x02020003, 0x02040008, 0x02040008, 0x02050002, 0x02060002, // 90
	0x02060006, 0, 0, 0x02020004, 0, 0, // 96
	0, 0, 0, 0, 0, 0, // 102
	0, 0, 0, 0, 0, 0, // 108
	0, 0, 0, 0, 0, 0, // 114
	0, 0, 0, 0, 0, 0, // 120
	0, 0, 0x02010000, 0x02010019, 0x0201001D, 0x0201001F, // 126
	0, 0x02010022, 0x02010013, 0, 0, 0, // 132
	0, 0, 0, 0, 0, 0, // 138
	0, 0x02010023, 0x02010024, 0, 0, 0x02000000, // 144
};

namespace {

// The text resource number of each section (3/language/n), -1 for none.
const int8 kSectionTextNumbers[150] = {
	0, 1, 2, 3, 4, 5, 6, 7, -1, 8, // 0
	-1, 9, 10, 11, 12, 13, 14, 15, 16, 17, // 10
	18, 19, 20, 21, 22, 23, -1, 24, 25, 26, // 20
	-1, 27, 28, 29, 30, 31, 32, 33, 34, 35, // 30
	36, 37, 38, 39, -1, 40, -1, 41, 42, 43, // 40
	44, -1, -1, -1, 45, 46, 47, 48, 49, 50, // 50
	51, 52, -1, 53, -1, 54, 55, -1, -1, 56, // 60
	-1, 57, 58, 59, 60, -1, -1, -1, -1, -1, // 70
	-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 80
	61, -1, -1, -1, -1, -1, -1, -1, -1, 62, // 90
	-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 100
	-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 110
	-1, -1, -1, -1, -1, -1, -1, -1, -1, 63, // 120
	-1, 64, -1, 65, -1, -1, -1, -1, -1, -1, // 130
	-1, -1, -1, -1, -1, 66, 67, -1, -1, -1, // 140
};

const uint16 kAlwaysOpenSections[] = {128, 129, 130, 131, 133, 134, 145, 146, 149};

char kErrorText[] = "Error: Text not found.";

} // End of anonymous namespace

// Section 0 uses text number 0, so a missing entry has to be negative. Section 9, for example,
// gives number 8, because section 8 has no texts. A language above 6 counts as having none.
uint32 ObjectMan::textResource(uint32 section, uint8 language) {
	if (section >= kTotalSections || kSectionTextNumbers[section] < 0 || language > 6)
		return 0;
	return resId(3, language, (uint32)kSectionTextNumbers[section]);
}

ObjectMan::ObjectMan(ResMan *resourceMan) : _resMan(resourceMan) {
	memset(_liveList, 0, sizeof(_liveList));
	memset(_cptData, 0, sizeof(_cptData));
}

ObjectMan::~ObjectMan() {
	for (int i = 0; i < kTotalSections; i++)
		if (_liveList[i] && _cptData[i])
			_resMan->resClose(kSectionObjects[i]);
}

// Checks the object count once, so that fetchObject can read an offset entry without testing the
// table's size again. The count stands right after the resource head, followed by 32-bit offsets.
void ObjectMan::openSection(uint16 section) {
	if (!kSectionObjects[section])
		error("section %d has no object list", section);
	byte *list = _resMan->openObjectList(kSectionObjects[section]);
	const uint32 size = ResMan::resSize(list);
	// The size test comes first because the subtraction after it would wrap round on a shorter
	// resource. With 44 bytes after the head, 40 remain for offsets, so a count above 10 is
	// refused.
	if (size < kHeaderSize + 4 || READ_LE_UINT32(list + kHeaderSize) > (size - kHeaderSize - 4) / 4)
		error("object list %08X of section %d: its %u bytes hold no object table", kSectionObjects[section], section, size);
	_cptData[section] = list + kHeaderSize;
}

// Runs at start-up and right after the resource manager was flushed, so nothing is held.
bool ObjectMan::alwaysOpen(uint16 section) {
	for (uint16 s : kAlwaysOpenSections)
		if (s == section)
			return true;
	return false;
}

void ObjectMan::initialize() {
	memset(_liveList, 0, sizeof(_liveList));
	memset(_cptData, 0, sizeof(_cptData));
	// A count of 1 of their own keeps these lists open when visiting characters have left, since
	// the count then falls back to 1 and not to 0.
	for (uint16 section : kAlwaysOpenSections)
		_liveList[section] = 1;
	for (uint16 i = 0; i < kTotalSections; i++)
		if (_liveList[i])
			openSection(i);
}

bool ObjectMan::sectionAlive(uint16 section) {
	// Alive means a live count above 0, which differs from open: after the player leaves, the list
	// can still be open with a count of 0.
	return section < kTotalSections && _liveList[section] != 0;
}

void ObjectMan::megaEntering(uint16 section) {
	if (section >= kTotalSections)
		error("mega entering section %d, past the %d sections", section, kTotalSections);
	_liveList[section]++;
	if (_liveList[section] == 1)
		openSection(section);
}

void ObjectMan::megaLeaving(uint16 section, int id) {
	if (section >= kTotalSections)
		error("mega %d leaving section %d, past the %d sections", id, section, kTotalSections);
	// Stops the unsigned 16-bit count from wrapping to 65535, which would keep the section alive.
	if (_liveList[section] == 0)
		error("mega %d is leaving empty section %d", id, section);
	_liveList[section]--;
	// When the player is the last to leave, the list stays open with a count of 0, so pointers
	// into it remain good until closeSection is called.
	if (_liveList[section] == 0 && id != kPlayerId) {
		_resMan->resClose(kSectionObjects[section]);
		_cptData[section] = nullptr;
	}
}

void ObjectMan::closeSection(uint32 section) {
	if (section >= kTotalSections)
		return;
	if (_liveList[section] == 0 && _cptData[section]) {
		_resMan->resClose(kSectionObjects[section]);
		_cptData[section] = nullptr;
	}
}

Object *ObjectMan::fetchObject(uint32 id) {
	// Id 0x00800003, for example, is object 3 of section 128.
	const uint32 section = id >> 16;
	const uint32 index = id & 0xFFFF;
	if (section >= kTotalSections)
		error("fetchObject: object %d (%08X) names section %u, past the %d sections", (int)id, id, section, kTotalSections);
	byte *list = _cptData[section];
	if (!list)
		error("fetchObject: section %d is not open!", (int)section);
	// Object offsets count from the end of the resource head, so the head's bytes come off the
	// size before the comparison.
	const uint32 listSize = ResMan::resSize(list - kHeaderSize) - kHeaderSize;
	const uint32 count = READ_LE_UINT32(list);
	if (index >= count)
		error("fetchObject: object %d (%08X): section %u holds only %u objects", (int)id, id, section, count);
	const uint32 offset = READ_LE_UINT32(list + 4 + 4 * index);
	if (offset > listSize || listSize - offset < kObjectBytes)
		error("fetchObject: object %d (%08X) at offset %u lies outside its section's %u bytes", (int)id, id, offset, listSize);
	return (Object *)(list + offset);
}

// Finds the section from the record's address and not from id, which serves only the error
// messages. The route starts kObjectBytes after the record's start.
Route ObjectMan::fetchRoute(const Object *mega, uint32 id) {
	const byte *p = mega->raw;
	for (int i = 0; i < kTotalSections; i++) {
		byte *list = _cptData[i];
		if (!list)
			continue;
		const byte *end = list - kHeaderSize + ResMan::resSize(list - kHeaderSize);
		if (p >= list && p < end) {
			if ((uint32)(end - p) < kObjectBytes + kRouteBytes)
				error("object %d (%08X): its walk route runs past its section's list", (int)id, id);
			return Route(list + (p - list) + kObjectBytes);
		}
	}
	error("object %d (%08X) is not in an open section", (int)id, id);
}

uint32 ObjectMan::fetchNoObjects(int section) {
	if (section < 0 || section >= kTotalSections || !_cptData[section])
		error("fetchNoObjects: section %d is not open!", section);
	return READ_LE_UINT32(_cptData[section]);
}

// A number past the count falls back to text 0, while a zero offset, or a string without a closing
// zero byte inside the resource, gives null. Offsets count from the end of the resource head.
char *ObjectMan::findText(byte *resource, uint32 textId) {
	const uint32 size = ResMan::resSize(resource);
	if (size < kHeaderSize + 4)
		error("text resource %08X: its %u bytes hold no text table", ResMan::resIdOf(resource), size);
	const byte *table = resource + kHeaderSize;
	const uint32 count = READ_LE_UINT32(table);
	const uint32 tableEntries = (size - kHeaderSize - 4) / 4;
	uint32 number = textId & 0xFFFF;
	if (number >= count) {
		warning("ObjectMan::lockText(%d): only %d texts in file", (int)number, (int)count);
		number = 0;
	}
	// The count comes from the data and may exceed what the resource can hold, so the entry is
	// read only within tableEntries; beyond that it is treated as empty.
	const uint32 offset = number < tableEntries ? READ_LE_UINT32(table + 4 + 4 * number) : 0;
	if (offset == 0) {
		warning("ObjectMan::lockText(%d): text number has no text lines", (int)(number ? textId : 0));
		return nullptr;
	}
	const uint32 start = kHeaderSize + offset;
	if (offset >= size - kHeaderSize || !memchr(resource + start, 0, size - start)) {
		warning("ObjectMan::lockText(%d): text at offset %u runs past its resource", (int)textId, offset);
		return nullptr;
	}
	return (char *)resource + start;
}

char *ObjectMan::lockText(uint32 textId) {
	const uint32 resource = textResource(textId >> 16, SwordEngine::_systemVars.language);
	if (!resource)
		error("ObjectMan::lockText(%d): section %d has no texts", (int)textId, (int)(textId >> 16));
	char *text = findText(_resMan->resOpenAndFetch(resource), textId);
	// The resource stays open even when the error text is returned, so unlockText is due in that
	// case too.
	return text ? text : kErrorText;
}

// The resource id is worked out afresh from the current language, so the language must be the same
// as it was at lockText for the right resource to be closed.
void ObjectMan::unlockText(uint32 textId) {
	const uint32 resource = textResource(textId >> 16, SwordEngine::_systemVars.language);
	if (resource)
		_resMan->resClose(resource);
}

// Unlike lockText, it gives false for a number past the count instead of falling back to text 0,
// and it closes the resource again before returning.
bool ObjectMan::textLineExists(uint32 textId) {
	const uint32 resource = textResource(textId >> 16, SwordEngine::_systemVars.language);
	if (!resource)
		return false;
	byte *data = _resMan->resOpenAndFetch(resource);
	const uint32 size = ResMan::resSize(data);
	bool exists = false;
	if (size >= kHeaderSize + 4) {
		const uint32 count = READ_LE_UINT32(data + kHeaderSize);
		const uint32 number = textId & 0xFFFF;
		exists = number < count && number < (size - kHeaderSize - 4) / 4 && READ_LE_UINT32(data + kHeaderSize + 4 + 4 * number) != 0;
	}
	_resMan->resClose(resource);
	return exists;
}

uint32 ObjectMan::lastTextNumber(int section) {
	const uint32 resource = section >= 0 ? textResource((uint32)section, SwordEngine::_systemVars.language) : 0;
	if (!resource)
		error("ObjectMan::lastTextNumber: section %d has no texts", section);
	byte *data = _resMan->resOpenAndFetch(resource);
	const uint32 count = ResMan::resSize(data) >= kHeaderSize + 4 ? READ_LE_UINT32(data + kHeaderSize) : 0;
	_resMan->resClose(resource);
	// Numbers start at 0, so 12 texts give 11; an empty table gives 0xFFFFFFFF.
	return count - 1;
}

void ObjectMan::saveLiveList(uint16 *dest) {
	memcpy(dest, _liveList, sizeof(_liveList));
}

void ObjectMan::loadLiveList(const uint16 *src) {
	// Closing has to come before the copy, because the old counts decide which lists are released.
	for (uint16 i = 0; i < kTotalSections; i++)
		if (_liveList[i] && _cptData[i]) {
			_resMan->resClose(kSectionObjects[i]);
			_cptData[i] = nullptr;
		}
	memcpy(_liveList, src, sizeof(_liveList));
	for (uint16 i = 0; i < kTotalSections; i++)
		if (_liveList[i])
			openSection(i);
}

} // End of namespace Sword1
