// SCUMM test data: a game of versions 5 to 8 or HE, its index file and its room files.
#include "support/scumm/game.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace ScummTestData {

namespace {

// Turns a set of rooms and resources held in memory into the index and disk files of a game. Rooms
// are kept by number and resources by kind, and nothing is laid out until an output method is
// called. roomData() fixes the layout of a room, and the directories and position tables take
// their offsets from it, so index and disks agree. countOf() likewise supplies both the maxima and
// the directory lengths. files() joins the parts and scrambles the index and the disks. Add
// everything first, because a later change alters offsets already written out.
const char *const kDirectoryTagsV5[kResourceKinds] = {"DROO", "DSCR", "DSOU", "DCOS", "DCHR", "DRSC", "DIRI", "DIRM", "DIRT"};
const char *const kDirectoryTags[kResourceKinds] = {"DIRR", "DIRS", "DIRN", "DIRC", "DIRF", "DRSC", "DIRI", "DIRM", "DIRT"};

std::string formatName(const char *format, const std::string &base, int number) {
	char buf[256];
	// The format must take the text first and the number second. Results longer than 255
	// characters are cut.
	snprintf(buf, sizeof(buf), format, base.c_str(), number);
	return buf;
}

} // End of anonymous namespace

Game::Game(int version, int heVersion) : _version(version), _heVersion(heVersion) {
	// -1 means the count is worked out from what was added, which leaves 0 free as a deliberate
	// count.
	for (int &c : count)
		c = -1;
}

void Game::addRoom(int room, int disk, const std::string &roomContents) {
	// Adding a number again replaces the earlier room, including one added as separate.
	_rooms[room] = Room{disk, false, roomContents};
}

void Game::addSeparateRoom(int room, const std::string &roomContents) {
	_rooms[room] = Room{0, true, roomContents};
}

void Game::addResource(ResourceKind kind, int number, int room, const std::string &wholeBlock) {
	// Rooms live in their own map and come in through addRoom() or addSeparateRoom(), so a room
	// stored here would be missing from the room directory's lookup.
	assert(kind != kRoomResource);
	_resources[kind].push_back(Resource{number, room, wholeBlock});
}

// A count set by hand wins. Otherwise it is one more than the highest number in use, so numbers 1
// and 5 give 6, and nothing added gives 0. Room scripts and room images follow the room count,
// including one set by hand.
int Game::countOf(ResourceKind kind) const {
	if (count[kind] >= 0)
		return count[kind];
	int highest = -1;
	if (kind == kRoomResource || kind == kRoomScriptResource || kind == kRoomImageResource) {
		if (!_rooms.empty())
			highest = _rooms.rbegin()->first;
		if (kind != kRoomResource)
			return countOf(kRoomResource);
	}
	if (kind == kCharsetResource)
		return (int)sizes.charsets;
	if (kind == kImageResource && sizes.images)
		return (int)sizes.images;
	if (kind == kTalkieResource && sizes.talkies)
		return (int)sizes.talkies;
	for (const Resource &r : _resources[kind])
		highest = std::max(highest, r.number);
	return highest + 1;
}

uint32_t Game::globalObjectCount() const {
	if (sizes.globalObjects)
		return sizes.globalObjects;
	return objects.empty() ? 0 : (uint32_t)objects.rbegin()->first + 1;
}

// Lays out one room: the ROOM block, then its resources by kind and, within a kind, in the order
// added. When offsets is given it also receives each resource's position. An unknown room number
// throws from at().
std::string Game::roomData(int room, std::map<std::pair<int, int>, uint32_t> *offsets) const {
	std::string contents = block("ROOM", _rooms.at(room).contents);
	// Version 8 and HE 7.0 count from the LFLF block, the others from the ROOM block.
	const uint32_t base = (_version == 8 || isHE70()) ? 0 : 8;
	for (int kind = 0; kind < kResourceKinds; kind++) {
		for (const Resource &r : _resources[kind]) {
			if (r.room != room)
				continue;
			// The 8 is the LFLF header. Behind a ROOM block of 108 bytes the first resource is
			// stored as 116 counted from LFLF, or as 108 counted from ROOM.
			if (offsets)
				(*offsets)[std::make_pair(kind, r.number)] = (uint32_t)(8 + contents.size() - base);
			contents += r.data;
		}
	}
	return block("LFLF", contents);
}

// Finds a resource by laying out the rooms in number order until one contains it. 0xFFFFFFFF means
// there is no offset, as for a separate room or a resource whose room was not added.
uint32_t Game::resourceOffset(ResourceKind kind, int number) const {
	if (kind == kRoomResource) {
		auto room = _rooms.find(number);
		if (room != _rooms.end() && room->second.separate)
			return 0xFFFFFFFF;
		return isHE70() ? 8 : 0;
	}
	for (const auto &room : _rooms) {
		std::map<std::pair<int, int>, uint32_t> offsets;
		roomData(room.first, &offsets);
		auto found = offsets.find(std::make_pair((int)kind, number));
		if (found != offsets.end())
			return found->second;
	}
	return 0xFFFFFFFF;
}

// Writes columns rather than records: the count, a byte per entry, an offset per entry and, for HE
// 7.0, a size per entry. Entries run from 0 to the count, so numbers without a resource still take
// a slot.
std::string Game::directory(ResourceKind kind) const {
	const int n = countOf(kind);
	std::string roomBytes, offsets, sizesOut;
	for (int i = 0; i < n; i++) {
		int room = 0;
		uint32_t offset = 0xFFFFFFFF, size = 0;
		if (kind == kRoomResource) {
			auto r = _rooms.find(i);
			if (r != _rooms.end()) {
				// The byte column of the room directory holds the disk, but for HE 7.0 the room's
				// own number, since index() writes the disks in a separate DISK table.
				room = isHE70() ? i : r->second.disk;
				offset = resourceOffset(kind, i);
				size = (uint32_t)block("ROOM", r->second.contents).size();
			} else {
				// A missing room has offset 0, while a missing resource of another kind keeps
				// 0xFFFFFFFF.
				offset = 0;
			}
		} else {
			for (const Resource &r : _resources[kind]) {
				if (r.number == i) {
					room = r.room;
					offset = resourceOffset(kind, i);
					size = (uint32_t)r.data.size();
				}
			}
		}
		roomBytes += u8(room);
		offsets += le32(offset);
		sizesOut += le32(size);
	}
	std::string payload = (_version == 8) ? le32(n) : le16(n);
	payload += roomBytes + offsets;
	if (isHE70())
		payload += sizesOut;
	return block((_version == 5 ? kDirectoryTagsV5 : kDirectoryTags)[kind], payload);
}

// The fields have no tags, so their order and width carry the meaning and the zeros hold places.
// Counts taken from countOf() match the directory lengths.
std::string Game::maxs() const {
	const TableSizes &s = sizes;
	const uint32_t rooms = countOf(kRoomResource), scripts = countOf(kScriptResource);
	const uint32_t sounds = countOf(kSoundResource), costumes = countOf(kCostumeResource);
	const uint32_t objs = globalObjectCount();
	std::string p;
	if (_version == 5) {
		for (uint32_t v : {s.variables, 0u, s.bitVariables, s.localObjects, 0u, s.charsets, 0u, 0u, s.inventory})
			p += le16(v);
	} else if (_version == 7) {
		p += fixed("version text", 50) + fixed("date text", 50);
		for (uint32_t v : {s.variables, s.bitVariables, 0u, objs, s.localObjects, s.newNames, s.verbs, s.flObjects,
		                   s.inventory, s.arrays, rooms, scripts, sounds, s.charsets, costumes})
			p += le16(v);
	} else if (_version == 8) {
		p += fixed("version text", 50) + fixed("date text", 50);
		for (uint32_t v : {s.variables, s.bitVariables, 0u, scripts, sounds, s.charsets, costumes, rooms, 0u, objs, 0u,
		                   s.localObjects, s.newNames, s.flObjects, s.inventory, s.arrays, s.verbs})
			p += le32(v);
	} else if (_heVersion >= 72) {
		for (uint32_t v : {s.variables, 0u, s.roomVariables, s.localObjects, s.arrays, 0u, s.verbs, s.flObjects,
		                   s.inventory, rooms, scripts, sounds, s.charsets, costumes, objs, s.images})
			p += le16(v);
		// The later HE layouts extend the 16 words above: from 90 there are 19, and from 99 there
		// are 22.
		if (_heVersion >= 90)
			for (uint32_t v : {s.sprites, s.localScripts, s.heapKb})
				p += le16(v);
		if (_heVersion >= 99)
			for (uint32_t v : {s.palettes, s.unknownCount, s.talkies})
				p += le16(v);
	} else {
		for (uint32_t v : {s.variables, 0u, s.bitVariables, s.localObjects, s.arrays, 0u, s.verbs, s.flObjects,
		                   s.inventory, rooms, scripts, sounds, s.charsets, costumes, objs})
			p += le16(v);
	}
	return block("MAXS", p);
}

std::string Game::globalObjects() const {
	const uint32_t n = globalObjectCount();
	// Numbers without an object keep default values, and objects numbered at or beyond n are left
	// out, so the table matches the stored count.
	std::vector<GlobalObject> table(n);
	for (const auto &o : objects)
		if (o.first >= 0 && (uint32_t)o.first < n)
			table[o.first] = o.second;

	std::string p;
	if (_version == 8) {
		p += le32(n);
		// Version 8 stores one record per object. The branches below store one column per field,
		// with the classes last.
		for (const GlobalObject &o : table)
			p += fixed(o.name, 40) + u8(o.state) + u8(o.room) + le32(o.classes);
		return block("DOBJ", p);
	}
	p += le16(n);
	if (_version == 7) {
		for (const GlobalObject &o : table)
			p += u8(o.state);
		for (const GlobalObject &o : table)
			p += u8(o.room);
	} else if (isHE70()) {
		for (const GlobalObject &o : table)
			p += u8(o.state);
		for (const GlobalObject &o : table)
			p += u8(o.owner);
		for (const GlobalObject &o : table)
			p += u8(o.room);
	} else {
		// Owner and state share a byte, owner in the low half: owner 15 with state 1 gives 0x1F.
		for (const GlobalObject &o : table)
			p += u8((o.owner & 0x0F) | (o.state << 4));
	}
	for (const GlobalObject &o : table)
		p += le32(o.classes);
	return block("DOBJ", p);
}

// Computes where disk() will put each room, so the two must agree on room order and on what
// precedes the rooms.
std::map<int, uint32_t> Game::roomPositions(int disk) const {
	std::map<int, uint32_t> positions;
	std::vector<int> rooms;
	for (const auto &r : _rooms)
		if (!r.second.separate && r.second.disk == disk)
			rooms.push_back(r.first);
	uint32_t pos = 8; // LECF header
	// The LOFF block takes an 8-byte header, a count byte and 5 bytes per room. With two rooms the
	// first LFLF starts at 8 + 19 = 27, and its ROOM block at 35.
	if (!isHE70())
		pos += 8 + 1 + 5 * (uint32_t)rooms.size();
	for (int room : rooms) {
		// Version 8 and HE 7.0 point at the LFLF block, the others at its ROOM block.
		positions[room] = (_version == 8 || isHE70()) ? pos : pos + 8;
		pos += (uint32_t)roomData(room, nullptr).size();
	}
	return positions;
}

std::string Game::index() const {
	std::string out;
	if (writeRoomNames && !roomNames.empty()) {
		std::string p;
		for (const auto &n : roomNames) {
			if (_heVersion >= 80) {
				// From HE 8.0 a name has a 16-bit number and ends in a zero byte. Before that it
				// is a fixed 9-byte field with its own scrambling, beneath the key files() applies
				// to the whole index.
				p += le16(n.first) + n.second + u8(0);
			} else {
				p += u8(n.first);
				p += scramble(fixed(n.second, 9), 0xFF);
			}
		}
		p += _heVersion >= 80 ? le16(0) : u8(0);
		out += block("RNAM", p);
	}
	for (const std::string &b : extraIndexBlocks)
		out += b;
	out += maxs();

	for (int kind = 0; kind < kResourceKinds; kind++) {
		// Relies on the order of the enum: kinds up to the charsets get a directory even when
		// empty, later kinds just when they have resources.
		bool always = kind <= kCharsetResource;
		if (always || !_resources[kind].empty())
			out += directory((ResourceKind)kind);
	}
	out += globalObjects();
	if (!arrays.empty())
		out += block("AARY", arrays);
	if (_version >= 7 && !audioNames.empty()) {
		std::string p = le16((unsigned)audioNames.size());
		for (const std::string &n : audioNames)
			p += fixed(n, 9);
		out += block("ANAM", p);
	}
	if (isHE70()) {
		const int rooms = countOf(kRoomResource);
		std::string diskTable = le16(rooms), roomTable = le16(rooms);
		std::map<int, uint32_t> positions;
		// Positions from all disks can share one map because a room number belongs to a single
		// disk. Separate rooms get no position and are written as 0.
		for (int d : disks())
			for (const auto &p : roomPositions(d))
				positions[p.first] = p.second;
		for (int i = 0; i < rooms; i++) {
			auto r = _rooms.find(i);
			diskTable += u8(r != _rooms.end() ? r->second.disk : 0);
			roomTable += le32(positions.count(i) ? positions[i] : 0);
		}
		out += block("DISK", diskTable);
		out += block("DLFL", roomTable);
	}
	return out;
}

// Lists each disk in use once, in ascending order. Separate rooms do not count towards a disk.
std::vector<int> Game::disks() const {
	std::vector<int> out;
	for (const auto &r : _rooms)
		if (!r.second.separate && std::find(out.begin(), out.end(), r.second.disk) == out.end())
			out.push_back(r.second.disk);
	std::sort(out.begin(), out.end());
	return out;
}

std::string Game::disk(int disk) const {
	std::map<int, uint32_t> positions = roomPositions(disk);
	std::string contents;
	if (!isHE70()) {
		std::string table = u8((unsigned)positions.size());
		for (const auto &p : positions)
			table += u8(p.first) + le32(p.second);
		contents += block("LOFF", table);
	}
	// Walks the map in room order, the order roomPositions() added up the sizes in.
	for (const auto &p : positions)
		contents += roomData(p.first, nullptr);
	return block("LECF", contents);
}

std::string Game::separateRoom(int room) const {
	return block("ROOM", _rooms.at(room).contents);
}

std::string Game::indexName(const std::string &base) const {
	if (_version >= 7)
		return base + ".la0";
	if (_heVersion >= 60)
		return base + ".he0";
	return base + ".000";
}

// The HE tests come before the version test. For base "game" and disk 1 the results are game.(a)
// from HE 98, game.he1 from HE 60, game.la1 from version 7 and game.001 otherwise.
std::string Game::diskName(const std::string &base, int disk) const {
	if (_heVersion >= 98)
		return base + (disk == 1 ? ".(a)" : disk == 2 ? ".(b)" : ".he0");
	if (_heVersion >= 70)
		return base + ".he1";
	if (_heVersion >= 60)
		return formatName("%s.he%d", base, disk);
	if (_version >= 7)
		return formatName("%s.la%d", base, disk);
	return formatName("%s.%03d", base, disk);
}

// Returns the index first, then the disks in ascending order, then the separate rooms. The key is
// applied to index and disks, while separate rooms are stored as they are, under names such as
// 005.lfl.
Files Game::files(const std::string &base, uint8_t key) const {
	Files out;
	out.push_back(std::make_pair(indexName(base), scramble(index(), key)));
	for (int d : disks())
		out.push_back(std::make_pair(diskName(base, d), scramble(disk(d), key)));
	for (const auto &r : _rooms) {
		if (r.second.separate) {
			char name[16];
			snprintf(name, sizeof(name), "%03d.lfl", r.first);
			out.push_back(std::make_pair(std::string(name), separateRoom(r.first)));
		}
	}
	return out;
}

std::string scriptBlock(const std::string &code) {
	return block("SCRP", code);
}

} // End of namespace ScummTestData
