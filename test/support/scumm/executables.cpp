// Test data: Windows NE and PE programs with cursor resources, Macintosh resource forks.
#include "support/scumm/executables.h"

#include "support/scumm/blocks.h"
#include "support/scumm/sounds.h"

#include <algorithm>
#include <map>

namespace ScummTestData {

namespace executables_data {

// Assembles binary files in memory as byte strings, little-endian for Windows and big-endian for
// the Macintosh. Cursor pictures become member and group resources in a flat list, and that list
// goes to the NE or PE builder, which groups it by type. On the Macintosh side a cursor's bytes
// become the data of a resource, the resources become a fork, and the fork can be wrapped with a
// data fork. No state is shared between calls. The builders work out offsets before or while
// writing, so a size computed early must match the bytes appended later.
void put32(std::string &s, size_t at, uint32_t v) {
	s.replace(at, 4, le32(v));
}

// Appends zero bytes up to the next multiple and adds none when the size is already one. The
// multiple must not be 0, as it is a divisor.
void padTo(std::string &s, size_t multiple) {
	while (s.size() % multiple)
		s += '\0';
}

// The 64-byte DOS header, its new-header offset at 60.
std::string dosHeader(uint32_t newHeader) {
	// 2 bytes of signature, 58 zeros and the 4-byte offset make 64, which puts the offset at byte
	// 60.
	std::string s = "MZ" + std::string(58, '\0') + le32(newHeader);
	return s;
}

// Type or name key: numbers before names as a program's own table keeps them is not needed;
// the order given is the order stored.
struct Key {
	bool named;
	uint16_t id;
	std::string name;
	bool operator==(const Key &o) const { return named == o.named && id == o.id && name == o.name; }
};

// A non-empty text wins over the number. The number is then stored as 0, so two keys with the same
// text compare equal whatever numbers their resources carry.
Key typeKey(const WinResource &r) {
	return r.typeName.empty() ? Key{false, r.type, ""} : Key{true, 0, r.typeName};
}
Key nameKey(const WinResource &r) {
	return r.name.empty() ? Key{false, r.id, ""} : Key{true, 0, r.name};
}

// Returns the position of k, appending it first if it is missing. Lists built this way keep the
// order of first appearance. The list may have grown on return, so callers resize their parallel
// vectors before using the index.
template<class T>
size_t indexOf(std::vector<T> &list, const T &k) {
	for (size_t i = 0; i < list.size(); i++)
		if (list[i] == k)
			return i;
	list.push_back(k);
	return list.size() - 1;
}

// The resource tree of a PE resource section at address base: directories, data entries,
// names, data.
std::string peResourceSection(const std::vector<WinResource> &resources, uint32_t base) {
	std::vector<Key> types;
	std::vector<std::vector<Key>> names;
	std::vector<std::vector<std::vector<size_t>>> leaves; // type, name -> resource indices
	for (size_t i = 0; i < resources.size(); i++) {
		const size_t t = indexOf(types, typeKey(resources[i]));
		names.resize(types.size());
		leaves.resize(types.size());
		const size_t n = indexOf(names[t], nameKey(resources[i]));
		leaves[t].resize(names[t].size());
		// Resources that share type and name land in one leaf list and become separate language
		// entries of the same name directory.
		leaves[t][n].push_back(i);
	}
	// Directories: the root, one per type, one per name.
	uint32_t at = 16 + 8 * (uint32_t)types.size();
	std::vector<uint32_t> typeDir(types.size());
	std::vector<std::vector<uint32_t>> nameDir(types.size());
	for (size_t t = 0; t < types.size(); t++) {
		// A directory takes a 16-byte header and 8 bytes per entry. The type directories all come
		// before the name directories, so the two loops must stay in this order.
		typeDir[t] = at;
		at += 16 + 8 * (uint32_t)names[t].size();
	}
	for (size_t t = 0; t < types.size(); t++)
		for (size_t n = 0; n < names[t].size(); n++) {
			nameDir[t].push_back(at);
			at += 16 + 8 * (uint32_t)leaves[t][n].size();
		}
	std::vector<uint32_t> dataEntry(resources.size());
	for (size_t i = 0; i < resources.size(); i++) {
		dataEntry[i] = at;
		at += 16;
	}
	// Names as a 16-bit length and UTF-16 units.
	std::map<std::string, uint32_t> nameAt;
	std::string strings;
	// Stores a text once, even when several types or names use it, and records its offset from the
	// section start. It relies on at still marking the end of the data entries, so at may grow by
	// the strings' size only after the last call.
	auto addName = [&](const std::string &s) {
		if (!nameAt.count(s)) {
			nameAt[s] = at + (uint32_t)strings.size();
			strings += le16((unsigned)s.size());
			for (char c : s)
				strings += std::string{c, '\0'};
		}
	};
	for (size_t t = 0; t < types.size(); t++) {
		if (types[t].named)
			addName(types[t].name);
		for (const Key &k : names[t])
			if (k.named)
				addName(k.name);
	}
	at += (uint32_t)strings.size();
	// Rounds up to a multiple of 4, so 90 becomes 92. Each resource's data starts on such a
	// boundary.
	at = (at + 3) & ~3u;
	std::vector<uint32_t> dataAt(resources.size());
	for (size_t i = 0; i < resources.size(); i++) {
		dataAt[i] = at;
		at += ((uint32_t)resources[i].data.size() + 3) & ~3u;
	}

	std::string out(at, '\0');
	// Writes one directory: 12 zero bytes, the counts of named and numbered entries, then the
	// entries. The buffer already has its final size and the replaced length equals the written
	// one, so nothing behind it moves.
	auto directory = [&](uint32_t where, const std::vector<std::pair<Key, uint32_t>> &entries) {
		uint16_t named = 0;
		for (const auto &e : entries)
			named += e.first.named;
		std::string d = std::string(12, '\0') + le16(named) + le16((unsigned)(entries.size() - named));
		// Named entries come first.
		for (int pass = 0; pass < 2; pass++)
			for (const auto &e : entries) {
				if (e.first.named != (pass == 0))
					continue;
				// The top bit of the first word marks an offset to a name rather than a number.
				d += le32(e.first.named ? (0x80000000u | nameAt[e.first.name]) : e.first.id);
				d += le32(e.second);
			}
		out.replace(where, d.size(), d);
	};
	std::vector<std::pair<Key, uint32_t>> root;
	for (size_t t = 0; t < types.size(); t++) {
		// The top bit of the second word says the target is another directory. The language
		// entries further down leave it clear, because they point at data entries.
		root.push_back({types[t], 0x80000000u | typeDir[t]});
		std::vector<std::pair<Key, uint32_t>> level;
		for (size_t n = 0; n < names[t].size(); n++) {
			level.push_back({names[t][n], 0x80000000u | nameDir[t][n]});
			std::vector<std::pair<Key, uint32_t>> langs;
			for (size_t i : leaves[t][n])
				langs.push_back({Key{false, resources[i].language, ""}, dataEntry[i]});
			directory(nameDir[t][n], langs);
		}
		directory(typeDir[t], level);
	}
	directory(0, root);
	for (size_t i = 0; i < resources.size(); i++) {
		// A data entry holds an address in the loaded image, hence the added base, while the
		// directory and name offsets count from the section start.
		out.replace(dataEntry[i], 16, le32(base + dataAt[i]) + le32((uint32_t)resources[i].data.size()) +
		                                  std::string(8, '\0'));
		out.replace(dataAt[i], resources[i].data.size(), resources[i].data);
	}
	// The strings start right behind the last data entry, the same place addName counted from.
	// With no resources that is directly after the 16-byte root.
	out.replace(dataEntry.empty() ? 16 + 8 * types.size() : dataEntry.back() + 16, strings.size(), strings);
	return out;
}

// One 40-byte section header: 8 bytes of name, four 32-bit sizes and addresses, 12 zero bytes and
// the flags.
std::string section(const std::string &name, uint32_t vsize, uint32_t va, uint32_t rawSize, uint32_t rawAt,
                    uint32_t flags) {
	return fixed(name, 8) + le32(vsize) + le32(va) + le32(rawSize) + le32(rawAt) + std::string(12, '\0') +
	       le32(flags);
}

} // namespace executables_data

using namespace executables_data;

// Expects values to hold width x height entries unless empty is set, in which case no bytes come
// back at all.
std::string winCursorMember(const WinCursorPicture &p) {
	if (p.empty)
		return "";
	const int bits = p.bitCount;
	// Rows are padded to whole 32-bit words: 33 pixels of 1 bit take (33 + 31) / 32 = 2 words, or
	// 8 bytes. The mask rows below follow the same rule at 1 bit per pixel.
	const uint32_t rowBytes = ((p.width * bits + 31) / 32) * 4;
	const uint32_t maskRowBytes = ((p.width + 31) / 32) * 4;
	// Depths of 24 and 32 bits have no palette. Testing this first also avoids a shift by 32,
	// which is undefined for a 32-bit value.
	const uint32_t colours = bits < 24 ? 1u << bits : 0;
	std::string s = le16(p.hotX) + le16(p.hotY);
	// The header's height counts picture and mask together, so a 32-row cursor stores 64, or -64
	// when the rows run top down.
	s += le32(40) + le32(p.width) + le32((uint32_t)(p.topDown ? -2 * p.height : 2 * p.height)) + le16(1) + le16(bits) +
	     le32(0) + le32((rowBytes + maskRowBytes) * p.height) + le32(0) + le32(0) + le32(0) + le32(0);
	// The palette is a grey ramp in which entry c has c in each of its three channels.
	for (uint32_t c = 0; c < colours; c++)
		s += le32(c * 0x010101u);
	for (int i = 0; i < p.height; i++) {
		const int y = p.topDown ? i : p.height - 1 - i;
		std::string row(rowBytes, '\0');
		for (int x = 0; x < p.width; x++) {
			const uint32_t v = p.values[y * p.width + x];
			if (bits < 8) {
				const int bit = x * bits;
				// Pixels are packed from the high bits down. At 4 bits, x = 1 gives bit 4, so the
				// shift is 8 - 4 - 4 = 0 and the value fills the low half of byte 0. A value wider
				// than the depth would spill into its neighbour.
				row[bit / 8] = (char)(row[bit / 8] | (v << (8 - bits - bit % 8)));
			} else {
				// Deeper pixels take whole bytes, lowest first, so 0x112233 at 24 bits is stored
				// as 33 22 11.
				for (int b = 0; b < bits / 8; b++)
					row[x * (bits / 8) + b] = (char)(v >> (8 * b));
			}
		}
		s += row;
	}
	// The mask: set where the picture is clear, which the conversion ignores.
	for (int i = 0; i < p.height; i++) {
		const int y = p.topDown ? i : p.height - 1 - i;
		std::string row(maskRowBytes, '\0');
		for (int x = 0; x < p.width; x++)
			if (!p.values[y * p.width + x])
				row[x / 8] = (char)(row[x / 8] | (0x80 >> (x % 8)));
		s += row;
	}
	return s;
}

void addWinCursorGroup(std::vector<WinResource> &resources, uint16_t id, const std::vector<WinCursorPicture> &pictures,
                       uint16_t firstMember, uint16_t language, const std::string &name) {
	WinResource group;
	group.type = 12;
	group.id = id;
	group.name = name;
	group.language = language;
	// The group starts with a zero word, the resource kind 2 for cursors and the number of
	// pictures. A 14-byte entry per picture follows.
	group.data = le16(0) + le16(2) + le16((unsigned)pictures.size());
	for (size_t i = 0; i < pictures.size(); i++) {
		const WinCursorPicture &p = pictures[i];
		WinResource member;
		member.type = 1;
		member.id = (uint16_t)(firstMember + i);
		member.language = language;
		// The member is built before its group entry because the entry records the member's size
		// in bytes, which is 0 for an empty picture.
		member.data = winCursorMember(p);
		group.data += le16(p.width) + le16(p.height * 2) + le16(1) + le16(p.bitCount) +
		              le32((uint32_t)member.data.size()) + le16(member.id);
		resources.push_back(member);
	}
	resources.push_back(group);
}

// Layout in order: DOS header at 0, NE header at 64, resource table at 128, names, a zero byte,
// resident names, then the data. Offsets inside the table are stored in units of 1 << alignShift,
// so with shift 4 a resource at 0x150 is written as 0x15.
std::string neExecutable(const std::vector<WinResource> &resources, int alignShift) {
	const uint32_t unit = 1u << alignShift;
	std::vector<Key> types;
	std::vector<std::vector<size_t>> members;
	for (size_t i = 0; i < resources.size(); i++) {
		const size_t t = indexOf(types, typeKey(resources[i]));
		members.resize(types.size());
		members[t].push_back(i);
	}
	const uint32_t newHeader = 64, table = newHeader + 64;
	// The fixed part is the shift word in front and the zero word that ends the type list. A type
	// adds 8 bytes and a resource 12.
	uint32_t tableSize = 2 + 2;
	for (size_t t = 0; t < types.size(); t++)
		tableSize += 8 + 12 * (uint32_t)members[t].size();
	// Names (a length byte and the characters) behind the entries, offsets from the table.
	std::string names;
	std::map<std::string, uint32_t> nameAt;
	auto addName = [&](const std::string &s) -> uint16_t {
		if (!nameAt.count(s)) {
			nameAt[s] = tableSize + (uint32_t)names.size();
			names += (char)s.size() + s;
		}
		return (uint16_t)nameAt[s];
	};
	// The names must all be placed before the entries are written, since the entries look their
	// offsets up in nameAt.
	for (const WinResource &r : resources) {
		if (!r.typeName.empty())
			addName(r.typeName);
		if (!r.name.empty())
			addName(r.name);
	}
	const uint32_t residentNames = table + tableSize + (uint32_t)names.size() + 1;
	// The 17 bytes are the resident-name table appended below. With no resources and shift 4,
	// residentNames is 133, and 150 rounds up to 160.
	uint32_t dataAt = ((residentNames + 17) + unit - 1) / unit * unit;
	std::string data;
	std::string entries = le16(alignShift);
	for (size_t t = 0; t < types.size(); t++) {
		const Key &k = types[t];
		// The top bit marks a number. A named type stores the offset of its text from the table
		// start instead, with that bit clear.
		entries += le16(k.named ? nameAt[k.name] : (0x8000u | k.id)) + le16((unsigned)members[t].size()) + le32(0);
		for (size_t i : members[t]) {
			const WinResource &r = resources[i];
			const uint32_t length = ((uint32_t)r.data.size() + unit - 1) / unit;
			entries += le16((dataAt + (uint32_t)data.size()) / unit) + le16(length) + le16(0x30) +
			           le16(r.name.empty() ? (0x8000u | r.id) : nameAt[r.name]) + le32(0);
			data += r.data;
			// Fills the last unit, so the next resource again starts on a unit boundary and its
			// divided offset is exact.
			data += std::string(length * unit - r.data.size(), '\0');
		}
	}
	entries += le16(0);
	// The two words land at bytes 36 and 38 of the NE header and count from that header, not from
	// the file start.
	std::string header = "NE" + std::string(34, '\0') + le16(table - newHeader) + le16(residentNames - newHeader);
	header += std::string(64 - header.size(), '\0');
	std::string out = dosHeader(newHeader) + header + entries + names + std::string(1, '\0');
	out += "\x04MAIN" + std::string(12, '\0'); // resident names
	out += std::string(dataAt - out.size(), '\0');
	return out + data;
}

std::string peExecutable(const std::vector<WinResource> &resources) {
	const uint32_t mark = 0x80, optionalSize = 224;
	const uint32_t rsrcVA = 0x3000, rsrcRaw = 0x600;
	const std::string rsrc = peResourceSection(resources, rsrcVA);
	const uint32_t rawSize = ((uint32_t)rsrc.size() + 511) & ~511u;

	std::string out = dosHeader(mark);
	out += std::string(mark - out.size(), '\0');
	out += "PE" + std::string(2, '\0');
	out += le16(0x14C) + le16(3) + le32(0) + le32(0) + le32(0) + le16(optionalSize) + le16(0x2102);
	// 2 + 94 bytes and 16 directory pairs of 8 bytes make the 224 announced in optionalSize. Pair
	// 2 is the resource directory.
	std::string optional = le16(0x10B) + std::string(94, '\0');
	for (int d = 0; d < 16; d++)
		optional += d == 2 ? le32(rsrcVA) + le32((uint32_t)rsrc.size()) : le32(0) + le32(0);
	out += optional;
	// Code at 0x1000 from 0x400; resources at 0x3000 from 0x600; between them an
	// uninitialised section whose raw fields name the code and whose address is the
	// resources': copied, it would overwrite them.
	out += section(".text", 0x10, 0x1000, 0x200, 0x400, 0x60000020);
	out += section(".bss", 0x100, rsrcVA, 0x200, 0x400, 0xC0000080);
	out += section(".rsrc", (uint32_t)rsrc.size(), rsrcVA, rawSize, rsrcRaw, 0x40000040);
	// The headers end at 0x1F0, so this padding brings the code to 0x400. Its 0x200 bytes then put
	// the resources at 0x600, as rsrcRaw says.
	out += std::string(0x400 - out.size(), '\0');
	out += std::string(0x200, '\xCC');
	out += rsrc + std::string(rawSize - rsrc.size(), '\0');
	return out;
}

std::string macCrsr(const MacCursor &c) {
	std::string s = be16(0x8001) + be32(0) + be32(0) + be32(0) + be16(0) + be32(0);
	for (uint16_t w : c.picture)
		s += be16(w);
	for (uint16_t w : c.mask)
		s += be16(w);
	s += be16((uint16_t)c.hotY) + be16((uint16_t)c.hotX) + std::string(8, '\0');
	// A row has 16 pixels, so it takes 16 * bits / 8 = 2 * bits bytes, for example 8 at 4 bits.
	const int rowBytes = c.bits ? 2 * c.bits : 0;
	s += be32(0) + be16(0x8000 | rowBytes) + be16(0) + be16(0) + be16(16) + be16(16) + std::string(36, '\0');
	if (c.bits) {
		const int perByte = 8 / c.bits;
		for (int i = 0; i < 256; i += perByte) {
			unsigned b = 0;
			// The first pixel ends up in the highest bits. At 2 bits the indices 1, 2, 3, 0 give
			// 0x6C. An index is cut to the depth.
			for (int k = 0; k < perByte; k++)
				b = (b << c.bits) | (c.indices[i + k] & ((1 << c.bits) - 1));
			s += (char)b;
		}
		s += std::string(6, '\0') + be16((unsigned)c.colours.size() - 1);
		for (size_t i = 0; i < c.colours.size(); i++) {
			const uint32_t rgb = c.colours[i];
			// Multiplying by 0x101 widens a channel to 16 bits by repeating its byte: 0x80 becomes
			// 0x8080 and 0xFF becomes 0xFFFF.
			s += be16((unsigned)i) + be16(((rgb >> 16) & 0xFF) * 0x101) + be16(((rgb >> 8) & 0xFF) * 0x101) +
			     be16((rgb & 0xFF) * 0x101);
		}
	}
	return s + c.trailing;
}

std::string macResourceFork(const std::vector<MacResource> &resources) {
	std::string data;
	std::vector<std::string> types;
	std::vector<std::vector<size_t>> byType;
	std::vector<uint32_t> dataOffset;
	for (size_t i = 0; i < resources.size(); i++) {
		// Offsets count from the start of the data area and point at the length word in front of
		// the resource's bytes.
		dataOffset.push_back((uint32_t)data.size());
		data += be32((uint32_t)resources[i].data.size()) + resources[i].data;
		const size_t t = indexOf(types, resources[i].type);
		byType.resize(types.size());
		byType[t].push_back(i);
	}
	// The map: a copy of the header, a handle and a file number, attributes, the two list
	// offsets, then the type list, the reference lists and the names.
	const uint32_t typeList = 28;
	std::string typeEntries, refs, names;
	// Reference lists are located from the start of the type list: its 2-byte count, then 8 bytes
	// per type. Two types therefore put the first list at 18.
	uint32_t refsAt = 2 + 8 * (uint32_t)types.size();
	for (size_t t = 0; t < types.size(); t++) {
		typeEntries += fixed(types[t], 4) + be16((unsigned)byType[t].size() - 1) +
		               be16(refsAt + (uint32_t)refs.size());
		for (size_t i : byType[t]) {
			const MacResource &r = resources[i];
			// 0xFFFF stands for a resource without a name.
			uint16_t nameOffset = 0xFFFF;
			if (!r.name.empty()) {
				nameOffset = (uint16_t)names.size();
				names += (char)r.name.size() + r.name;
			}
			// The data offset shares its 32-bit word with the attribute byte on top, so that byte
			// stays zero while the data area is under 16 MB.
			refs += be16((uint16_t)r.id) + be16(nameOffset) + be32(dataOffset[i]) + be32(0);
		}
	}
	const uint32_t nameList = typeList + refsAt + (uint32_t)refs.size();
	std::string map = std::string(16, '\0') + be32(0) + be16(0) + be16(0) + be16(typeList) + be16(nameList) +
	                  be16((unsigned)types.size() - 1) + typeEntries + refs + names;
	const uint32_t dataAt = 256, mapAt = dataAt + (uint32_t)data.size();
	const std::string header = be32(dataAt) + be32(mapAt) + be32((uint32_t)data.size()) + be32((uint32_t)map.size());
	// The header needs the finished map's length, so its copy replaces the 16 placeholder bytes
	// last, without changing that length.
	map.replace(0, 16, header);
	return header + std::string(240, '\0') + data + map;
}

// The name must fit in 63 bytes, since the type code starts at byte 65. The header records the
// unpadded fork lengths, while both forks are padded to 128 bytes in the file.
std::string macBinary(const std::string &name, const std::string &dataFork, const std::string &resourceFork) {
	std::string h(128, '\0');
	h[1] = (char)name.size();
	h.replace(2, name.size(), name);
	h.replace(65, 8, "APPLMhkD");
	h.replace(83, 4, be32((uint32_t)dataFork.size()));
	h.replace(87, 4, be32((uint32_t)resourceFork.size()));
	std::string out = h + dataFork;
	padTo(out, 128);
	out += resourceFork;
	padTo(out, 128);
	return out;
}

} // namespace ScummTestData
