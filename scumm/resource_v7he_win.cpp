// Cursors of the HE games' Windows executables: the NE and PE resource trees, group cursors
// rebuilt as cursor files, and cursor files converted to 8-bit cursor bitmaps.
#include "scumm/resource_v7he.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "scumm/debugger.h"
#include "scumm/scumm_he.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Scumm {

namespace {

// The index is the resource type number: 12 is "group_cursor" and 14 "group_icon". Numbers without
// a name are null and must be skipped by a search.
const char *const kResourceTypeNames[23] = {
    nullptr,       "cursor",      "bitmap",       "icon",    "menu",      "dialog",     "string",     "fontdir",
    "font",        "accelerator", "rcdata",       "messagelist", "group_cursor", nullptr, "group_icon", nullptr,
    "version",     "dlginclude",  nullptr,        "plugplay", "vxd",      "anicursor",  "aniicon"};

// A cursor picture larger than this in either direction is refused.
const int kMaxCursorSide = 256;

// One entry of a resource level: a directory of the next level or a leaf.
struct ResEntry {
	// Tells which of the next two fields identifies the entry: number when true, name when false.
	bool numeric = false;
	int number = 0;
	std::string name;
	bool directory = false;
	uint32 offset = 0; // directory: its table; NE type: its first name entry
	int count = 0;     // NE type: its name entries
	// Both formats store a position in Executable's image here, so at() can take it unchanged: a
	// virtual address for PE, a file offset for NE.
	uint32 dataOffset = 0, dataSize = 0; // leaf
};

// A filter of the resource walk: absent or empty matches all; "-n" or "n" a number, "+s" or
// "s" a name.
bool matches(const ResEntry &e, const char *filter) {
	if (!filter || !*filter)
		return true;
	if (e.numeric) {
		if (filter[0] == '+')
			return false;
		const char *t = filter[0] == '-' ? filter + 1 : filter;
		if (!*t)
			return false;
		char *end;
		const long n = strtol(t, &end, 10);
		// The whole text must be a number, so "12a" matches nothing. Zero is refused on both
		// sides, since strtol also returns it for text without digits.
		return !*end && n != 0 && e.number != 0 && n == e.number;
	}
	if (filter[0] == '-')
		return false;
	return e.name == (filter[0] == '+' ? filter + 1 : filter);
}

std::string entryText(const ResEntry &e) {
	return e.numeric ? std::to_string(e.number) : "'" + e.name + "'";
}

// One loaded executable and its resource tree.
class Executable {
public:
	// Keeps the fileName pointer and not a copy, so the string must outlive the object. For an NE
	// file the caller's vector is swapped away and must not be used afterwards.
	Executable(const char *fileName, std::vector<byte> &file) : _name(fileName) {
		recognise(file);
	}

	// The entries of a level: the top one for null.
	std::vector<ResEntry> list(const ResEntry *dir) const {
		// PE levels are found by the offset of their table, NE levels by the type entry itself,
		// which also carries the number of its names.
		return _pe ? listPE(dir ? dir->offset : _root) : listNE(dir);
	}

	// Bytes of the image; checked, so a bad offset ends with the premature-end message.
	const byte *at(uint64 offset, uint64 size) const {
		debugChannel(DEBUG_RESOURCE, "check_offset: size=%x vs %x offset=%x size=%x", (uint)_image.size(),
		             (uint)(offset + size), (uint)offset, (uint)size);
		// The size is compared with what remains after offset, so no sum is formed that could
		// wrap.
		if (offset > _image.size() || size > _image.size() - offset)
			error("%s: premature end", _name);
		return _image.data() + offset;
	}

	const char *name() const { return _name; }
	bool isPE() const { return _pe; }

private:
	uint16 u16(uint64 offset) const {
		const byte *p = at(offset, 2);
		return (uint16)(p[0] | (p[1] << 8));
	}
	uint32 u32(uint64 offset) const {
		const byte *p = at(offset, 4);
		return (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24);
	}

	// Byte 60 of the DOS header holds the position of the newer header, which cannot lie inside
	// the 64-byte DOS header. The mark found there chooses between "PE" with two zero bytes and
	// "NE".
	void recognise(std::vector<byte> &file) {
		Common::ByteReader r(file.data(), (uint32)file.size());
		r.seek(60);
		const uint32 header = r.u32le();
		if (r.failed() || header < 64)
			error("%s: not a Windows library", _name);
		Common::ByteReader h = r.sub(header, 4);
		const uint32 mark = h.u32le();
		if (!h.failed() && mark == 0x00004550) {
			loadPE(file, header);
		} else if (!h.failed() && (mark & 0xFFFF) == 0x454E) {
			// The swap has to come first because u16 reads from _image. NE offsets are file
			// offsets, so the file serves as the image without rearranging.
			_image.swap(file);
			// The words at 36 and 38 locate the resource table and the resident name table behind
			// it, relative to the NE header. No gap between them means there are no resources.
			const uint32 table = header + u16(header + 36);
			const uint32 names = header + u16(header + 38);
			if (table >= names)
				error("%s: no resource directory found", _name);
			_root = table;
			// The table's first word is the shift that turns its data positions and lengths into
			// bytes.
			_shift = u16(table);
		} else {
			error("%s: not a Windows library", _name);
		}
	}

	// The image as loaded: each section's raw data at its virtual address.
	void loadPE(const std::vector<byte> &file, uint32 mark) {
		Common::ByteReader r(file.data(), (uint32)file.size());
		// mark is the position of the PE signature. The section count lies at 6, the optional
		// header's size at 20 and, in a 32-bit file, the resource directory's address and size at
		// 136.
		r.seek(mark + 6);
		const uint16 sections = r.u16le();
		r.seek(mark + 20);
		const uint16 optionalSize = r.u16le();
		r.seek(mark + 136);
		const uint32 resAddress = r.u32le();
		const uint32 resSize = r.u32le();
		if (r.failed())
			error("%s: premature end", _name);
		const uint32 table = mark + 24 + optionalSize;
		if ((uint64)table + sections * 40ull > file.size())
			error("%s: premature end", _name);

		// The image must hold the larger of each section's memory and file size. A section at
		// 0x3000 with 0x500 bytes in memory and 0x600 in the file needs 0x3600. This also
		// guarantees room for the copies made below.
		uint64 imageSize = sections ? 0 : file.size();
		for (int i = 0; i < sections; i++) {
			const byte *s = file.data() + table + i * 40;
			const uint64 va = READ_LE_UINT32(s + 12);
			imageSize = MAX<uint64>(imageSize, va + READ_LE_UINT32(s + 8));
			imageSize = MAX<uint64>(imageSize, va + READ_LE_UINT32(s + 16));
		}
		if (imageSize > Win32ResExtractor::kMaxImageSize)
			error("%s: its sections claim %llu bytes of memory, more than the %u read", _name,
			      (unsigned long long)imageSize, (uint)Win32ResExtractor::kMaxImageSize);
		// The file is copied in first, which puts the headers at their places, so the image may
		// not be smaller than the file.
		_image.assign(MAX<uint64>(imageSize, file.size()), 0);
		memcpy(_image.data(), file.data(), file.size());
		// Going backwards lets the section with the lower number win where two of them overlap.
		for (int i = sections - 1; i >= 0; i--) {
			const byte *s = file.data() + table + i * 40;
			// Flag 0x80 marks uninitialised data, which has no bytes in the file to copy.
			if (READ_LE_UINT32(s + 36) & 0x80)
				continue;
			const uint32 va = READ_LE_UINT32(s + 12), raw = READ_LE_UINT32(s + 16), from = READ_LE_UINT32(s + 20);
			if ((uint64)from + raw > file.size())
				error("%s: section %d lies outside the file", _name, i);
			memcpy(_image.data() + va, file.data() + from, raw);
		}
		if (resSize == 0)
			error("%s: file contains no resources", _name);
		_pe = true;
		// The resource address is virtual, and so is the image's layout, so it can be used
		// directly as the root offset.
		_root = resAddress;
	}

	std::vector<ResEntry> listPE(uint32 dir) const {
		// A directory has a 16-byte header that ends with the counts of named and numbered
		// entries; 8-byte entries follow. The whole table is checked before the vector is sized,
		// so a wrong count stops early.
		const uint32 named = u16((uint64)dir + 12), numbered = u16((uint64)dir + 14);
		at((uint64)dir + 16, (named + numbered) * 8ull);
		std::vector<ResEntry> out(named + numbered);
		for (uint32 i = 0; i < named + numbered; i++) {
			ResEntry &e = out[i];
			const uint64 p = (uint64)dir + 16 + i * 8;
			const uint32 id = u32(p), offset = u32(p + 4);
			// With the high bit set, the rest is the offset from the root of a counted 16-bit
			// string. At most 256 characters are taken, and just the low byte of each.
			if (id & 0x80000000) {
				const uint64 nameAt = (uint64)_root + (id & 0x7FFFFFFF);
				const uint32 length = MIN<uint32>(u16(nameAt), 256);
				const byte *units = at(nameAt + 2, length * 2ull);
				for (uint32 c = 0; c < length; c++)
					e.name += (char)units[c * 2];
			} else {
				e.numeric = true;
				e.number = (int)id;
			}
			// The high bit marks a further directory: 0x80000018 means the one at _root + 0x18.
			// Without it, the offset leads to a data entry whose address counts from the start of
			// the image, not from the root.
			if (offset & 0x80000000) {
				e.directory = true;
				e.offset = _root + (offset & 0x7FFFFFFF);
			} else {
				const uint64 data = (uint64)_root + offset;
				e.dataOffset = u32(data);
				e.dataSize = u32(data + 4);
			}
		}
		return out;
	}

	// NE names are a length byte and its characters, at an offset counted from the resource table.
	std::string neName(uint32 offset) const {
		const uint64 p = (uint64)_root + offset;
		const byte length = *at(p, 1);
		const byte *chars = at(p + 1, length);
		return std::string((const char *)chars, length);
	}

	void neId(ResEntry &e, uint16 id) const {
		// The high bit marks a number, so 0x800C is number 12; any other value is the offset of a
		// name.
		if (id & 0x8000) {
			e.numeric = true;
			e.number = id & 0x7FFF;
		} else {
			e.name = neName(id);
		}
	}

	std::vector<ResEntry> listNE(const ResEntry *dir) const {
		std::vector<ResEntry> out;
		if (!dir) {
			// Type blocks follow one another up to a zero type. A block is an 8-byte head and 12
			// bytes per name, so one with 3 names is 44 bytes long.
			for (uint64 p = (uint64)_root + 2;;) {
				const uint16 type = u16(p);
				if (type == 0)
					break;
				ResEntry e;
				neId(e, type);
				e.directory = true;
				e.count = u16(p + 2);
				e.offset = (uint32)(p + 8);
				out.push_back(e);
				p += 8 + e.count * 12ull;
			}
			return out;
		}
		for (int i = 0; i < dir->count; i++) {
			// The 12-byte entry starts with position and length, and its id is at 6. These entries
			// are leaves, which gives NE files two levels and no language.
			const uint64 p = (uint64)dir->offset + i * 12;
			ResEntry e;
			neId(e, u16(p + 6));
			// The limit keeps a shifted 16-bit value within 40 bits, so the 64-bit sums below are
			// exact. With a shift of 4, position 0x120 is byte 0x1200.
			if (_shift > 24)
				error("%s: premature end", _name);
			const uint64 offset = (uint64)u16(p) << _shift, length = (uint64)u16(p + 2) << _shift;
			if (offset + length > _image.size())
				error("%s: premature end", _name);
			e.dataOffset = (uint32)offset;
			e.dataSize = (uint32)length;
			out.push_back(e);
		}
		return out;
	}

	const char *_name;
	std::vector<byte> _image;
	bool _pe = false;
	uint32 _root = 0;
	uint32 _shift = 0;
};

// The walk over the tree with its three filters; the one leaf found.
class Extraction {
public:
	Extraction(const Executable &exe, bool raw) : _exe(exe), _raw(raw) {}

	// Levels 0, 1 and 2 are type, name and language. The path points into the lists that the
	// active calls are looping over, so it holds good only while a leaf is being extracted.
	void walk(const ResEntry *dir, int level, const char *const filters[3], const ResEntry *path[3]) {
		for (const ResEntry &e : _exe.list(dir)) {
			if (!matches(e, level < 3 ? filters[level] : nullptr))
				continue;
			if (level < 3)
				path[level] = &e;
			// A directory on the third level is neither entered nor extracted, which bounds the
			// depth even if a damaged tree refers back to itself.
			if (e.directory && level < 2)
				walk(&e, level + 1, filters, path);
			else if (!e.directory)
				extract(e, path, level);
		}
	}

	std::vector<byte> result;

private:
	void extract(const ResEntry &leaf, const ResEntry *path[3], int level) {
		// The filters must lead to a single leaf. A cursor present in two languages also ends here
		// when no language filter is given.
		if (_found)
			error("Win32ResExtractor::extract_resources() more than one cursor");
		_found = true;
		const ResEntry &type = *path[0];
		const ResEntry *lang = level >= 2 ? path[2] : nullptr;
		const std::string name = level >= 1 ? entryText(*path[1]) : "";
		debug(3, "extractCursor(). Found cursor name: %s%s%s [size=%u]", name.c_str(), lang ? " language: " : "",
		      lang ? entryText(*lang).c_str() : "", leaf.dataSize);
		if (_raw) {
			const byte *p = _exe.at(leaf.dataOffset, leaf.dataSize);
			result.assign(p, p + leaf.dataSize);
			return;
		}
		// Types other than the two groups leave result empty, which extractNamedResource reports
		// as size 0.
		if (!type.numeric || (type.number != 12 && type.number != 14))
			return;
		buildGroupCursorFile(leaf, type.number == 14, lang);
		if (result.empty())
			error("Win32ResExtractor::extract_resources() problem with resource extraction");
	}

	// The member named id of type 1 or 3, in the group's language.
	const ResEntry *findMember(int memberType, int id, const ResEntry *lang, std::vector<ResEntry> levels[3]) {
		// The "-" prefix restricts the match to numbered entries. The result points into levels,
		// which the caller provides so that the entry survives this call.
		const std::string typeText = "-" + std::to_string(memberType), idText = "-" + std::to_string(id);
		levels[0] = _exe.list(nullptr);
		for (const ResEntry &t : levels[0]) {
			if (!t.directory || !matches(t, typeText.c_str()))
				continue;
			levels[1] = _exe.list(&t);
			for (const ResEntry &n : levels[1]) {
				if (!matches(n, idText.c_str()))
					continue;
				if (!n.directory)
					return &n;
				levels[2] = _exe.list(&n);
				for (const ResEntry &l : levels[2]) {
					// Without a language, as in NE files, the first leaf is taken.
					const bool same = !lang || (l.numeric == lang->numeric &&
					                            (l.numeric ? l.number == lang->number : l.name == lang->name));
					if (same && !l.directory)
						return &l;
				}
			}
		}
		return nullptr;
	}

	void buildGroupCursorFile(const ResEntry &group, bool icon, const ResEntry *lang) {
		const byte *g = _exe.at(group.dataOffset, group.dataSize);
		// The group is a 6-byte head and 14 bytes per member. If it is too short, result stays
		// empty and extract() turns that into an error.
		if (group.dataSize < 6)
			return;
		const uint16 reserved = READ_LE_UINT16(g), groupType = READ_LE_UINT16(g + 2), count = READ_LE_UINT16(g + 4);
		if (6 + count * 14u > group.dataSize)
			return;

		// Both pointers lead into the executable's image and own nothing.
		struct Member {
			const byte *entry;
			const byte *data;
			uint32 size;
		};
		std::vector<Member> kept;
		for (int i = 0; i < count; i++) {
			const byte *ge = g + 6 + i * 14;
			const int id = READ_LE_UINT16(ge + 12);
			std::vector<ResEntry> levels[3];
			const ResEntry *m = findMember(icon ? 3 : 1, id, lang, levels);
			if (!m)
				error("%s: could not find `%d' in `%s' resource.", _exe.name(), id,
				      icon ? "group_icon" : "group_cursor");
			if (m->dataSize == 0) {
				debug(3, "%s: icon resource `%d' is empty, skipping", _exe.name(), id);
				continue;
			}
			// A wrong size in the group is just logged; what counts from here on is the size of
			// the member itself.
			if (m->dataSize != READ_LE_UINT32(ge + 8))
				debug(3, "%s: mismatch of size in icon resource `%d' and group (%u != %u)", _exe.name(), id,
				      m->dataSize, READ_LE_UINT32(ge + 8));
			// A cursor member starts with its hot spot in two words, which are moved to the
			// directory below; an icon has none.
			if (!icon && m->dataSize < 4)
				error("%s: premature end", _exe.name());
			kept.push_back(Member{ge, _exe.at(m->dataOffset, m->dataSize), m->dataSize});
		}

		// The 24 bytes are the 8-byte head and 16 zero bytes after the directory. One cursor
		// member of 308 bytes gives 16 + 24 + 304 = 344.
		uint64 total = kept.size() * 16 + 24;
		for (const Member &m : kept)
			total += m.size - (icon ? 0 : 4);
		if (total > Win32ResExtractor::kMaxImageSize)
			error("%s: premature end", _exe.name());
		result.assign(total, 0);
		byte *out = result.data();
		WRITE_LE_UINT16(out, reserved);
		WRITE_LE_UINT16(out + 2, groupType);
		WRITE_LE_UINT16(out + 4, (uint16)kept.size());
		// Entries start at 8, behind two spare bytes that convertIcons skips, so the two methods
		// must keep the same layout. With one member the picture starts at 40; convertIcons steps
		// over the zero bytes at 24 to 39 as a gap.
		uint32 offset = 8 + (uint32)kept.size() * 16 + 16;
		for (size_t i = 0; i < kept.size(); i++) {
			const Member &m = kept[i];
			byte *e = out + 8 + i * 16;
			const byte *bytes = m.data;
			uint32 size = m.size;
			if (icon) {
				// The layouts of an icon entry agree up to byte 12. The copied size is then
				// replaced below by the member's real one.
				memcpy(e, m.entry, 12);
			} else {
				// A cursor's group entry has 16-bit sides, and its height counts picture and mask
				// together: 32 x 64 is written as 32 x 32.
				e[0] = (byte)READ_LE_UINT16(m.entry);
				e[1] = (byte)(READ_LE_UINT16(m.entry + 2) / 2);
				WRITE_LE_UINT16(e + 4, READ_LE_UINT16(bytes));
				WRITE_LE_UINT16(e + 6, READ_LE_UINT16(bytes + 2));
				bytes += 4;
				size -= 4;
			}
			WRITE_LE_UINT32(e + 8, size);
			WRITE_LE_UINT32(e + 12, offset);
			memcpy(out + offset, bytes, size);
			offset += size;
		}
	}

	const Executable &_exe;
	bool _raw;
	bool _found = false;
};

// One picture of a cursor file at r's position into an 8-bit bitmap; false on a short read.
bool convertImage(Common::ByteReader &r, uint32 entrySize, byte **pixels, int *width, int *height) {
	// On success r is left just behind the mask, and convertIcons uses that position to find the
	// next picture. Unsupported headers end in error(), while short data and refused sizes return
	// false.
	const uint32 headerSize = r.u32le();
	const int32 w = r.s32le(), rawHeight = r.s32le();
	const uint16 planes = r.u16le(), bitCount = r.u16le();
	const uint32 compression = r.u32le();
	r.u32le(); // image size
	const uint32 xPels = r.u32le(), yPels = r.u32le(), used = r.u32le(), important = r.u32le();
	if (r.failed())
		return false;
	if (headerSize < 40)
		error("bitmap header is too short");
	if (compression != 0)
		error("compressed image data not supported");
	if (xPels != 0)
		error("x_pels_per_meter field in bitmap should be zero");
	if (yPels != 0)
		error("y_pels_per_meter field in bitmap should be zero");
	if (important != 0)
		error("clr_important field in bitmap should be zero");
	if (planes != 1)
		error("planes field in bitmap should be one");
	if (headerSize != 40)
		error("skipping %d bytes of extended bitmap header", (int)(headerSize - 40));

	// The stored height covers picture and mask, hence the halving, and a negative one means that
	// the rows run from the top. The 64-bit negation also works for the lowest 32-bit value.
	const int64 h = (rawHeight < 0 ? -(int64)rawHeight : (int64)rawHeight) / 2;
	if (w <= 0 || h <= 0 || w > kMaxCursorSide || h > kMaxCursorSide) {
		warning("Cursor picture of %d x %d pixels refused", (int)w, (int)h);
		return false;
	}
	// A count of zero stands for the full table of the depth, such as 16 colours for 4 bits; from
	// 24 bits up there is no table.
	const uint64 colours = used ? used : bitCount < 24 ? 1u << bitCount : 0;
	// Rows are padded to 4 bytes: 32 pixels of 4 bits take 16 bytes, and a mask row of 33 pixels
	// takes 8.
	const uint64 rowBytes = ((w * (uint64)bitCount + 31) / 32) * 4, maskRowBytes = ((w + 31) / 32) * 4;
	if (colours * 4 > r.remaining())
		return false;
	r.skip((uint32)(colours * 4));
	if (rowBytes * h > r.remaining())
		return false;
	Common::ByteReader picture = r.take((uint32)(rowBytes * h));
	if (maskRowBytes * h > r.remaining())
		return false;
	// The mask is stepped over and not applied; the transparent pixels come from the picture's
	// values alone.
	r.skip((uint32)(maskRowBytes * h));
	if (r.failed())
		return false;
	// For 32 x 32 pixels of 1 bit this is 40 + 8 + 128 + 128 = 304. A different size in the
	// directory does no harm, as the position moves by what was read.
	const uint64 real = 40 + colours * 4 + rowBytes * h + maskRowBytes * h;
	if (entrySize != real)
		debug(3, "incorrect total size of bitmap (%u specified; %llu real)", entrySize, (unsigned long long)real);

	byte *out = new byte[w * h];
	const byte *rows = picture.data();
	for (int y = 0; y < h; y++) {
		const byte *row = rows + (rawHeight < 0 ? y : h - 1 - y) * rowBytes;
		for (int x = 0; x < w; x++) {
			uint32 v = 0;
			switch (bitCount) {
			case 1:
			case 2:
			case 4: {
				// The leftmost pixel has the highest bits. With 4 bits, pixel 3 starts at bit 12,
				// which is byte 1 with a shift of 0.
				const uint32 bit = x * bitCount;
				v = (row[bit / 8] >> (8 - bitCount - bit % 8)) & ((1 << bitCount) - 1);
				break;
			}
			case 8:
				v = row[x];
				break;
			case 16:
				v = READ_LE_UINT16(row + x * 2);
				break;
			case 24:
				v = row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16);
				break;
			case 32:
				v = READ_LE_UINT32(row + x * 4);
				break;
			default:
				break;
			}
			// The colour table is not consulted: value 0 becomes 255, the value convertIcons of
			// the Macintosh class also gives to pixels outside the mask, and other values become
			// 15.
			out[y * w + x] = v ? 15 : 255;
		}
	}
	// Frees the picture of an earlier entry, so the last one converted remains. *pixels must
	// therefore be null or a new[] buffer on entry.
	delete[] *pixels;
	*pixels = out;
	*width = w;
	*height = (int)h;
	return true;
}

} // End of anonymous namespace

Win32ResExtractor::Win32ResExtractor(ScummEngine_v70he *scumm) : ResExtractor(scumm) {
}

Win32ResExtractor::~Win32ResExtractor() {
}

int Win32ResExtractor::extractResource(int id, byte **buf) {
	char name[16];
	// The bare number has no prefix, so the name filter accepts the numbered entry as well as one
	// whose name is these digits.
	snprintf(name, sizeof(name), "%d", id);
	return extractNamedResource("group_cursor", name, buf);
}

// Loads the whole executable, walks its tree and hands the result over in a new[] buffer that the
// caller owns. Returns 0 with *buf null if nothing matched; file errors end in error().
int Win32ResExtractor::extractNamedResource(const char *type, const char *name, byte **buf) {
	_extractRaw = false;
	*buf = nullptr;
	if (!_exeName[0]) {
		char he3[256], subst[256];
		snprintf(he3, sizeof(he3), "%s.he3", _vm->_fileBaseName.c_str());
		if (_vm->makeSubstituteResFileName(he3, subst, sizeof(subst), -3) != -1)
			snprintf(_exeName, sizeof(_exeName), "%s", subst);
		else
			snprintf(_exeName, sizeof(_exeName), "%s", he3);
	}

	std::vector<byte> bytes;
	{
		Common::File file;
		if (!file.open(_exeName))
			error("Cannot open file %s", _exeName);
		const uint32 size = file.size();
		if (size == (uint32)-1)
			error("Cannot get size of file %s", _exeName);
		if (size == 0)
			error("%s: file has a size of 0", _exeName);
		if (size > kMaxImageSize)
			error("%s: a file of %u bytes is more than the %u read", _exeName, size, (uint)kMaxImageSize);
		bytes.resize(size);
		if (file.read(bytes.data(), size) != size)
			error("Cannot read from file %s", _exeName);
	}

	// Type names of the numbered types are searched as their numbers.
	char typeText[16];
	// "group_cursor" turns into "-12", which matches by number. A type that is not in the table is
	// passed on as it is. typeText sits outside the loop because type points to it until the walk
	// is over.
	for (int i = 1; type && i < ARRAYSIZE(kResourceTypeNames); i++) {
		if (kResourceTypeNames[i] && !strcmp(type, kResourceTypeNames[i])) {
			snprintf(typeText, sizeof(typeText), "-%d", i);
			type = typeText;
			break;
		}
	}

	// bytes may be empty after this, as an NE file is swapped into the object.
	const Executable exe(_exeName, bytes);
	Extraction extraction(exe, _extractRaw);
	const char *const filters[3] = {type, name, nullptr};
	const ResEntry *path[3] = {nullptr, nullptr, nullptr};
	extraction.walk(nullptr, 0, filters, path);
	if (extraction.result.empty())
		return 0;
	*buf = new byte[extraction.result.size()];
	memcpy(*buf, extraction.result.data(), extraction.result.size());
	return (int)extraction.result.size();
}

// Returns the number of pictures converted, or -1 with *pixels null when the data is short. Just
// the last picture and its hot spot are handed back, and *colors stays null.
int Win32ResExtractor::convertIcons(byte *data, int dataSize, byte **pixels, int *width, int *height, int *hotX,
                                    int *hotY, int *keyColor, byte **colors, int *colorCount) {
	*pixels = nullptr;
	*colors = nullptr;
	*colorCount = 0;
	if (!data || dataSize <= 0)
		return -1;
	Common::ByteReader r(data, (uint32)dataSize);
	const uint16 reserved = r.u16le(), type = r.u16le(), count = r.u16le();
	r.skip(2);
	if (r.failed())
		return -1;
	if (reserved != 0)
		error("not an icon or cursor file (reserved non-zero)");
	if (type != 1 && type != 2)
		error("not an icon or cursor file (wrong type)");

	struct Entry {
		uint16 hotX, hotY;
		uint32 size, offset;
		bool done;
	};
	std::vector<Entry> entries(count);
	for (Entry &e : entries) {
		r.skip(3); // width, height, colour count
		if (r.u8() != 0 && !r.failed())
			error("reserved is not zero");
		e.hotX = r.u16le();
		e.hotY = r.u16le();
		e.size = r.u32le();
		e.offset = r.u32le();
		e.done = false;
	}
	if (r.failed())
		return -1;

	// Pictures are taken in the order of their positions, not of their entries. pos is the end of
	// what has been consumed and starts right behind the directory.
	uint32 pos = r.offset();
	int converted = 0;
	while (converted < count) {
		bool any = false;
		for (Entry &e : entries) {
			if (e.done || e.offset != pos)
				continue;
			// The reader starts at pos, so its offset afterwards is the number of bytes the
			// picture took.
			Common::ByteReader image = r.sub(pos, (uint32)dataSize - pos);
			if (!convertImage(image, e.size, pixels, width, height)) {
				// *pixels may still hold the picture of an earlier entry.
				delete[] *pixels;
				*pixels = nullptr;
				return -1;
			}
			*hotX = e.hotX;
			*hotY = e.hotY;
			pos += image.offset();
			e.done = true;
			converted++;
			any = true;
		}
		if (any)
			continue;
		// No picture starts at pos, so it jumps to the nearest one left. An entry that starts
		// before pos would overlap data already consumed and is an error.
		uint32 next = 0xFFFFFFFF;
		for (const Entry &e : entries) {
			if (e.done)
				continue;
			if (e.offset < pos)
				error("offset of bitmap header incorrect (too low)");
			next = MIN(next, e.offset);
		}
		debug(3, "skipping %u bytes of garbage at %u", next - pos, pos);
		pos = next;
		if (pos >= (uint32)dataSize) {
			delete[] *pixels;
			*pixels = nullptr;
			return -1;
		}
	}
	*keyColor = 0;
	return converted;
}

} // End of namespace Scumm
