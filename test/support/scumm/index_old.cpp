// SCUMM test data: the index files of versions 1 to 4, written from their layouts.
#include "support/scumm/index_old.h"

#include <cstdio>

namespace ScummTestData {

namespace {

std::string objectBytes(const OldIndex &index, bool withClasses) {
	std::string out;
	// Each entry takes one byte, or four with classes; the three class bytes come first, lowest
	// byte first, so bits 24 and up are dropped.
	for (const OldIndex::Object &o : index.objects) {
		if (withClasses)
			out += u8(o.classes & 0xFF) + u8((o.classes >> 8) & 0xFF) + u8((o.classes >> 16) & 0xFF);
		// Owner sits in the low four bits and state in the high four: owner 3 with state 2 gives
		// 0x23. The mask keeps a large owner from spilling into the state.
		out += u8((o.owner & 0x0F) | (o.state << 4));
	}
	return out;
}

// Room bytes then offsets, without a count.
std::string columns(const std::vector<OldEntry> &entries) {
	std::string out;
	// Two passes, because the table is stored by column: a reader finds entry i's offset only if
	// it knows how many room bytes come before it.
	for (const OldEntry &e : entries)
		out += u8(e.room);
	for (const OldEntry &e : entries)
		out += le16(e.offset);
	return out;
}

std::string oldDirectories(const OldIndex &index) {
	std::string out;
	// The count is a single byte, so a directory can describe at most 255 entries. The order
	// rooms, costumes, scripts, sounds is fixed, as nothing in the bytes names a directory.
	for (const std::vector<OldEntry> *d : {&index.rooms, &index.costumes, &index.scripts, &index.sounds})
		out += u8(d->size()) + columns(*d);
	return out;
}

// A version 4 directory: the count, then a room byte and a 32-bit offset per entry.
std::string v4Directory(const std::vector<OldEntry> &entries) {
	std::string out = le16(entries.size());
	// The 16-bit absent marker is widened to 32 bits; written as it is, 0xFFFF would look like a
	// real offset of 65535.
	for (const OldEntry &e : entries)
		out += u8(e.room) + le32(e.offset == 0xFFFF ? 0xFFFFFFFFu : e.offset);
	return out;
}

} // End of anonymous namespace

std::string classicV1Index(const OldIndex &index, uint16_t magic) {
	// With no counts stored, a reader must already know the table sizes, so the caller has to fill
	// every vector to exactly the lengths that reader expects.
	return le16(magic) + objectBytes(index, false) + columns(index.rooms) + columns(index.costumes) +
	       columns(index.scripts) + columns(index.sounds);
}

std::string enhancedV2Index(const OldIndex &index) {
	return le16(0x0100) + le16(index.objects.size()) + objectBytes(index, false) + oldDirectories(index);
}

std::string oldBundleV3Index(const OldIndex &index) {
	return le16(0x0100) + le16(index.objects.size()) + objectBytes(index, true) + oldDirectories(index);
}

std::string smallBlockV4Index(const OldIndex &index) {
	std::string names;
	for (const auto &n : index.roomNames) {
		// The room number stays unmasked; only the nine name bytes are inverted, so 'A' (0x41) is
		// stored as 0xBE.
		names += u8(n.first);
		std::string name = fixed(n.second, 9);
		for (char c : name)
			names += (char)(c ^ 0xFF);
	}
	// A zero room number ends the list, so room 0 can't be given a name here.
	names += u8(0);
	return smallBlock("RN", names) + smallBlock("0R", v4Directory(index.rooms)) +
	       smallBlock("0S", v4Directory(index.scripts)) + smallBlock("0N", v4Directory(index.sounds)) +
	       smallBlock("0C", v4Directory(index.costumes)) +
	       smallBlock("0O", le16(index.objects.size()) + objectBytes(index, true));
}

std::string charsetV3Name(int charset) {
	char name[16];
	// Numbers count down from 99: charset 1 is "98.LFL".
	snprintf(name, sizeof(name), "%02d.LFL", 99 - charset);
	return name;
}

std::string charsetV4Name(int charset) {
	char name[16];
	// Numbers count up from 900: charset 2 is "902.LFL".
	snprintf(name, sizeof(name), "%03d.LFL", 900 + charset);
	return name;
}

std::string charsetV3File(const std::string &charset) {
	return le16(charset.size()) + charset;
}

std::string charsetV4File(const std::string &charset) {
	// The charset needs at least 11 bytes, since the subtraction is unsigned and would wrap on a
	// shorter one.
	return le32(charset.size() - 11) + charset;
}

} // End of namespace ScummTestData
