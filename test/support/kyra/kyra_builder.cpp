// Builds Kyrandia data files for the tests, the fuzz seeds and the benchmarks.
#include "support/kyra/kyra_builder.h"

#include "common/md5.h"
#include "support/kyra/emc_assembler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace KyraTest {

// Only the low 16 bits are written and anything above is dropped silently. Callers pass whole
// sizes and offsets, so what they build must keep those under 65536.
void putLE16(Bytes &b, uint32_t v) {
	b.push_back((uint8_t)v);
	b.push_back((uint8_t)(v >> 8));
}

void putLE32(Bytes &b, uint32_t v) {
	putLE16(b, v & 0xFFFF);
	putLE16(b, v >> 16);
}

void putBE16(Bytes &b, uint32_t v) {
	b.push_back((uint8_t)(v >> 8));
	b.push_back((uint8_t)v);
}

void putBE32(Bytes &b, uint32_t v) {
	putBE16(b, v >> 16);
	putBE16(b, v & 0xFFFF);
}

Bytes toBytes(const std::string &s) {
	return Bytes(s.begin(), s.end());
}

std::string toString(const Bytes &b) {
	return std::string(b.begin(), b.end());
}

bool writeFile(const std::string &path, const Bytes &data) {
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	if (!out)
		return false;
	out.write((const char *)data.data(), (std::streamsize)data.size());
	return (bool)out;
}

// Every name is followed by the offset where its data ends, which is where the next member's
// begins; the first offset stands alone in front. One member "A" of 3 bytes with kEndEmptyName
// gives offset 11, "A" and its zero, offset 14, a zero byte, then the data.
Bytes PakWriter::build(Ending ending) const {
	size_t dirSize = 4;
	for (const auto &m : _members)
		dirSize += m.first.size() + 1 + 4;
	// The empty name's single zero byte lies before the data, so it must count here or every
	// offset would be one too small.
	if (ending == kEndEmptyName)
		dirSize += 1;
	Bytes out;
	uint32_t offset = (uint32_t)dirSize;
	size_t total = dirSize;
	for (const auto &m : _members)
		total += m.second.size();
	putLE32(out, offset);
	for (size_t i = 0; i < _members.size(); ++i) {
		out.insert(out.end(), _members[i].first.begin(), _members[i].first.end());
		out.push_back(0);
		offset += (uint32_t)_members[i].second.size();
		const bool last = i + 1 == _members.size();
		// By now offset already equals the archive's size for the last member. kEndSize therefore
		// writes the same number as kEndEmptyName and differs only in leaving out the closing
		// empty name.
		if (last && ending == kEndZero)
			putLE32(out, 0);
		else
			putLE32(out, last && ending == kEndSize ? (uint32_t)total : offset);
	}
	if (ending == kEndEmptyName)
		out.push_back(0);
	for (const auto &m : _members)
		out.insert(out.end(), m.second.begin(), m.second.end());
	return out;
}

bool PakWriter::write(const std::string &path, Ending ending) const {
	return writeFile(path, build(ending));
}

// The CD bit is tested first, so it wins if the demo bit is set too; floppy entries carry no
// ending.
const char *KyraDatWriter::suffix(uint32_t features) {
	if (features & kCD)
		return ".CD";
	if (features & kDemo)
		return ".DEM";
	return "";
}

// Expects a single language bit. A mask with several bits or with edition bits matches no case and
// gives an empty string.
const char *KyraDatWriter::languageSuffix(uint32_t languageFlag) {
	switch (languageFlag) {
	case kEnglish:
		return "ENG";
	case kFrench:
		return "FRE";
	case kGerman:
		return "GER";
	case kSpanish:
		return "SPA";
	default:
		return "";
	}
}

void KyraDatWriter::index(const std::string &name, uint32_t version, uint32_t game, uint32_t flags) {
	Bytes b;
	putBE32(b, version);
	putBE32(b, game);
	putBE32(b, flags);
	_pak.add(name, b);
}

void KyraDatWriter::stringList(const std::string &name, const std::vector<std::string> &strings) {
	Bytes b;
	putBE32(b, (uint32_t)strings.size());
	for (const std::string &s : strings) {
		b.insert(b.end(), s.begin(), s.end());
		b.push_back(0);
	}
	_pak.add(name, b);
}

// A 32-bit count, then 9 bytes a row: the name index and four 16-bit exits, with no padding.
void KyraDatWriter::roomTable(const std::string &name, const std::vector<RoomRow> &rows) {
	Bytes b;
	putBE32(b, (uint32_t)rows.size());
	for (const RoomRow &r : rows) {
		b.push_back(r.nameIndex);
		putBE16(b, r.north);
		putBE16(b, r.east);
		putBE16(b, r.south);
		putBE16(b, r.west);
	}
	_pak.add(name, b);
}

// A 32-bit count, then 7 bytes a row. The signed offsets are stored as two's complement, so -12
// becomes 244 and -46 becomes 210.
void KyraDatWriter::shapeTable(const std::string &name, const std::vector<ShapeRow> &rows) {
	Bytes b;
	putBE32(b, (uint32_t)rows.size());
	for (const ShapeRow &r : rows) {
		b.push_back(r.imageIndex);
		b.push_back(r.x);
		b.push_back(r.y);
		b.push_back(r.w);
		b.push_back(r.h);
		b.push_back((uint8_t)r.xOffset);
		b.push_back((uint8_t)r.yOffset);
	}
	_pak.add(name, b);
}

// Each table in tables falls back to its default on its own. Default rooms use name indexes 0 and
// 1, so a caller who gives only room names must give at least two.
void KyraDatWriter::fullEdition(uint32_t flags, const EditionTables &tables) {
	const std::string sfx = suffix(flags);
	index("INDEX" + sfx, 4, 0, flags);
	const char *seqs[] = {"FOREST.SEQ", "KALLAK-WRITING.SEQ", "KYRANDIA-LOGO.SEQ", "KALLAK-MALCOLM.SEQ", "MALCOLM-TREE.SEQ",
	                      "WESTWOOD-LOGO.SEQ", "DEMO1.SEQ", "DEMO2.SEQ", "DEMO3.SEQ", "DEMO4.SEQ"};
	for (const char *s : seqs)
		raw(std::string(s) + sfx, Bytes(1, (flags & kCD) ? 32 : 29)); // a sequence that ends at once
	stringList("INTRO-CPS.TXT" + sfx, {"INTRO.CPS"});
	stringList("INTRO-COL.TXT" + sfx, {"INTRO.COL"});
	stringList("INTRO-WSA.TXT" + sfx, {"INTRO.WSA"});
	stringList("ROOM-FILENAMES.TXT" + sfx,
	           tables.roomNames.empty() ? std::vector<std::string>{"GEMCUT", "FOREST"} : tables.roomNames);
	std::vector<RoomRow> rooms = tables.rooms;
	// The condition looks at the caller's table, not at the copy being filled, which would end the
	// loop after one row. Room 0 gets east 1 and west 39; 0xFFFF marks no exit.
	for (int i = 0; tables.rooms.empty() && i < kBuiltRooms; ++i)
		rooms.push_back({(uint8_t)(i & 1), 0xFFFF, (uint16_t)((i + 1) % kBuiltRooms), 0xFFFF,
		                 (uint16_t)((i + kBuiltRooms - 1) % kBuiltRooms)});
	roomTable("ROOM-TABLE.ROOM" + sfx, rooms);
	stringList("CHAR-IMAGE.TXT" + sfx, {"BRANDON.CPS"});
	// 115 character frames: 3 x 48 blocks of BRANDON.CPS in rows, every tenth one absent.
	std::vector<ShapeRow> frames;
	for (int i = 0; i < 115; ++i) {
		// Thirteen blocks make a row and four rows fill the picture: frame 13 starts the second
		// row at y 48, and frame 52 wraps back to the top left. An absent frame has image index
		// 0xFF.
		if (i % 10 == 9)
			frames.push_back({0xFF, 0, 0, 0, 0, 0, 0});
		else
			frames.push_back({0, (uint8_t)((i % 13) * 3), (uint8_t)((i / 13 % 4) * 48), 3, 48, -12, -46});
	}
	shapeTable("SHAPES-DEFAULT.SHP" + sfx, frames);
	for (uint32_t lang : {kEnglish, kFrench, kGerman, kSpanish}) {
		if (!(flags & lang))
			continue;
		const std::string l = languageSuffix(lang);
		stringList("INTRO-STRINGS." + l + sfx, {"Once upon a time " + l});
		stringList("ITEMLIST." + l + sfx,
		           tables.items.empty() ? std::vector<std::string>{"Garnet " + l, "Amethyst " + l} : tables.items);
		stringList("TAKEN." + l + sfx, {" taken."});
		stringList("PLACED." + l + sfx, {" placed."});
		stringList("DROPPED." + l + sfx, {" dropped."});
		stringList("NODROP." + l + sfx, {"No room.", "There is no room for it here."});
	}
}

// Three commands share the first byte: 128 to 253 is a short run of 256 minus that many bytes, 0 a
// long run with a big-endian count, and 1 to 127 a count of literals. Five bytes of 7 become 251,
// 7.
Bytes encodeRunLength(const Bytes &image) {
	Bytes out;
	size_t i = 0;
	const size_t n = image.size();
	while (i < n) {
		size_t run = 1;
		while (i + run < n && image[i + run] == image[i] && run < 0xFFFF)
			++run;
		if (run >= 3) {
			// A run of 128 gives the byte 128, the lowest that still means a run; 129 would give
			// 127 and read as a literal count.
			if (run <= 128) {
				out.push_back((uint8_t)(256 - run));
				out.push_back(image[i]);
			} else {
				out.push_back(0);
				putBE16(out, (uint32_t)run);
				out.push_back(image[i]);
			}
			i += run;
			continue;
		}
		// Literals until the next run of three.
		size_t start = i, count = 0;
		// No run of three starts at i here, so at least one literal is taken and the count is
		// never 0, which would mean a long run. The limit of 127 keeps it below the run codes.
		while (i < n && count < 127) {
			if (i + 2 < n && image[i] == image[i + 1] && image[i] == image[i + 2])
				break;
			++i;
			++count;
		}
		out.push_back((uint8_t)count);
		out.insert(out.end(), image.begin() + start, image.begin() + start + count);
	}
	return out;
}

// Greedy coder: at each position it tries a fill, then the longest earlier match, then a single
// literal. Ten zeros become 0x81 0x00 (one literal), 0xFE with count 9 and value 0, and the end
// marker 0x80.
Bytes encodeLCW(const Bytes &data) {
	Bytes out;
	const size_t n = data.size();
	// Index in out of the count byte of the open literal command, or -1 when none is open. An
	// index is kept because a pointer would go stale when out grows.
	size_t literalAt = (size_t)-1;
	auto literal = [&](uint8_t b) {
		// The count has six bits. A 64th literal would carry 0xBF into 0xC0, which is a copy
		// command, so a new command is opened instead.
		if (literalAt == (size_t)-1 || (out[literalAt] & 0x3F) == 63) {
			literalAt = out.size();
			out.push_back(0x80);
		}
		out[literalAt]++;
		out.push_back(b);
	};
	size_t pos = 0;
	while (pos < n) {
		size_t run = 1;
		while (pos + run < n && data[pos + run] == data[pos] && run < 0xFFFF)
			++run;
		if (run >= 8 && pos > 0) {
			out.push_back(0xFE);
			putLE16(out, (uint32_t)run);
			out.push_back(data[pos]);
			// Closes the literal command, as later literals must not be added to a count that
			// stands before this fill.
			literalAt = (size_t)-1;
			pos += run;
			continue;
		}
		// The longest earlier match within a short window (and an absolute one at 0).
		size_t bestLen = 0, bestFrom = 0;
		const size_t window = pos < 256 ? pos : 256;
		// A match may run past pos into the bytes it is itself producing, since the decoder copies
		// one byte at a time. Among equal lengths the earliest start wins, because only a longer
		// match replaces it.
		for (size_t from = pos - window; from < pos; ++from) {
			size_t len = 0;
			while (pos + len < n && data[from + len] == data[pos + len] && len < 0xFFFF)
				++len;
			if (len > bestLen) {
				bestLen = len;
				bestFrom = from;
			}
		}
		if (bestLen >= 3 && bestLen <= 10) {
			const size_t distance = pos - bestFrom;
			// Length minus 3 sits in bits 4 to 6 and the distance in the 12 bits below, which
			// keeps the code under 0x80. Length 5 at distance 256 is 0x21 0x00.
			out.push_back((uint8_t)(((bestLen - 3) << 4) | (distance >> 8)));
			out.push_back((uint8_t)distance);
		} else if (bestLen > 10 && bestLen <= 64 && bestFrom <= 0xFFFF) {
			// Lengths 11 to 64 give 0xC8 to 0xFD, clear of 0xFE (fill) and 0xFF (long copy).
			// Unlike the short form, the source is an absolute position in the output.
			out.push_back((uint8_t)(0xC0 + bestLen - 3));
			putLE16(out, (uint32_t)bestFrom);
		} else if (bestLen > 64 && bestFrom <= 0xFFFF) {
			out.push_back(0xFF);
			putLE16(out, (uint32_t)bestLen);
			putLE16(out, (uint32_t)bestFrom);
		} else {
			// Also the fallback for a match longer than 10 whose start does not fit in 16 bits.
			literal(data[pos]);
			++pos;
			continue;
		}
		literalAt = (size_t)-1;
		pos += bestLen;
	}
	out.push_back(0x80);
	return out;
}

// Stops at the end marker, at size bytes, at the end of src or at a copy from a place not yet
// written. The last two may return fewer than size bytes, so callers should compare the length as
// well.
Bytes decodeLCW(const Bytes &src, size_t size) {
	Bytes out;
	size_t i = 0;
	auto byteAt = [&](size_t k) -> uint32_t { return k < src.size() ? src[k] : 0; };
	while (i < src.size() && out.size() < size) {
		const uint8_t code = src[i++];
		if (code < 0x80) {
			const size_t count = (code >> 4) + 3;
			const size_t distance = ((code & 0x0F) << 8) | byteAt(i++);
			if (distance == 0 || distance > out.size())
				break;
			// out.size() grows with each byte, so the source moves along by itself and an
			// overlapping copy repeats: distance 1 repeats the last byte.
			for (size_t k = 0; k < count && out.size() < size; ++k)
				out.push_back(out[out.size() - distance]);
		} else if (code == 0x80) {
			break;
		} else if (code < 0xC0) {
			for (size_t k = 0; k < (size_t)(code & 0x3F) && out.size() < size; ++k)
				out.push_back((uint8_t)byteAt(i++));
		} else if (code == 0xFE) {
			const size_t count = byteAt(i) | (byteAt(i + 1) << 8);
			const uint8_t v = (uint8_t)byteAt(i + 2);
			i += 3;
			for (size_t k = 0; k < count && out.size() < size; ++k)
				out.push_back(v);
		} else {
			size_t count = (code & 0x3F) + 3;
			if (code == 0xFF) {
				count = byteAt(i) | (byteAt(i + 1) << 8);
				i += 2;
			}
			const size_t from = byteAt(i) | (byteAt(i + 1) << 8);
			i += 2;
			// Checking the start is enough: the output grows by one for every byte copied, so from
			// + k stays inside it.
			if (from >= out.size())
				break;
			for (size_t k = 0; k < count && out.size() < size; ++k)
				out.push_back(out[from + k]);
		}
	}
	return out;
}

// Codes the bytes of from XOR to as skips over unchanged bytes, fills of one value and literals.
// The result has the length of to; a shorter from counts as zeros beyond its end.
Bytes encodeXorDelta(const Bytes &from, const Bytes &to) {
	Bytes out;
	const size_t n = to.size();
	size_t i = 0;
	auto x = [&](size_t k) -> uint8_t { return (uint8_t)((k < from.size() ? from[k] : 0) ^ to[k]); };
	while (i < n) {
		size_t same = 0;
		while (i + same < n && x(i + same) == 0)
			++same;
		if (same) {
			size_t left = same;
			while (left) {
				// Up to 127 unchanged bytes fit in the command byte. Longer stretches take 0x80
				// and a word with its top bit clear: 200 bytes become 0x80 0xC8 0x00.
				if (left < 0x80) {
					out.push_back((uint8_t)(0x80 | left));
					left = 0;
				} else {
					const size_t step = left < 0x7FFF ? left : 0x7FFF;
					out.push_back(0x80);
					putLE16(out, (uint32_t)step);
					left -= step;
				}
			}
			i += same;
			continue;
		}
		size_t run = 1;
		while (i + run < n && x(i + run) == x(i) && run < 255)
			++run;
		// A fill costs three bytes, so it pays from four equal values on. The value is not zero,
		// as zeros were taken as a skip above.
		if (run >= 4) {
			out.push_back(0);
			out.push_back((uint8_t)run);
			out.push_back(x(i));
			i += run;
			continue;
		}
		size_t count = 0;
		// The count is at least 1, since a 0 byte would mean a fill. The limit 0x3FFF leaves bit
		// 14 of the long form's word clear.
		while (i + count < n && x(i + count) != 0 && count < 0x3FFF)
			++count;
		if (count < 0x80) {
			out.push_back((uint8_t)count);
		} else {
			out.push_back(0x80);
			putLE16(out, (uint32_t)(0x8000 | count));
		}
		for (size_t k = 0; k < count; ++k)
			out.push_back(x(i + k));
		i += count;
	}
	// A 0x80 with a zero word ends the stream; the long skip above never writes a step of 0, so
	// the two cannot be confused.
	out.push_back(0x80);
	putLE16(out, 0);
	return out;
}

Bytes cpsFile(int compression, const Bytes &image, const Bytes &palette) {
	Bytes data;
	if (compression == 3)
		data = encodeRunLength(image);
	else if (compression == 4)
		data = encodeLCW(image);
	else
		data = image;
	Bytes out;
	// The size word does not count itself: the header is 10 bytes, of which 8 are counted. A raw
	// 64,000-byte page with a 768-byte palette gives 64,776, which still fits in 16 bits.
	putLE16(out, (uint32_t)(8 + palette.size() + data.size()));
	out.push_back((uint8_t)compression);
	out.push_back(0);
	putLE32(out, (uint32_t)image.size());
	putLE16(out, (uint32_t)palette.size());
	out.insert(out.end(), palette.begin(), palette.end());
	out.insert(out.end(), data.begin(), data.end());
	return out;
}

// Each row is coded for itself, so a transparent run stops at the row's end and goes on as a new
// pair below. A gap of 300 becomes (0, 255), (0, 45). pixels must hold w * h values, as it is
// indexed unchecked.
Bytes shapeRunLength(int w, int h, const Bytes &pixels) {
	Bytes rl;
	for (int y = 0; y < h; ++y) {
		int x = 0;
		while (x < w) {
			const uint8_t v = pixels[y * w + x];
			if (v) {
				rl.push_back(v);
				++x;
				continue;
			}
			int run = 0;
			while (x < w && pixels[y * w + x] == 0 && run < 255) {
				++run;
				++x;
			}
			rl.push_back(0);
			rl.push_back((uint8_t)run);
		}
	}
	return rl;
}

Bytes shapeFile(int w, int h, const Bytes &pixels, bool cd, bool compressed, const Bytes &colorTable) {
	const Bytes rl = shapeRunLength(w, h, pixels);
	const Bytes body = compressed ? encodeLCW(rl) : rl;
	// A table of any size other than 16 is ignored, and the pixels then stand as plain colours.
	const bool table = colorTable.size() == 16;
	Bytes out;
	if (cd) {
		out.push_back(0);
		out.push_back(0);
	}
	// The size counts the whole file: the CD edition's two bytes, the 10-byte header, the table
	// and the body.
	const size_t size = out.size() + 10 + (table ? 16 : 0) + body.size();
	// Bit 0 says that a colour table follows and bit 1 that the body is not compressed, so a plain
	// body with a table has flags 3.
	putLE16(out, (table ? 1 : 0) | (compressed ? 0 : 2));
	out.push_back((uint8_t)h);
	putLE16(out, (uint32_t)w);
	out.push_back((uint8_t)h);
	putLE16(out, (uint32_t)size);
	// Always the length of the run-length stream before LCW packing, even when the packed body is
	// what follows.
	putLE16(out, (uint32_t)rl.size());
	if (table)
		out.insert(out.end(), colorTable.begin(), colorTable.end());
	out.insert(out.end(), body.begin(), body.end());
	return out;
}

Bytes fontFile(int height, const std::map<int, Glyph> &glyphs, uint16_t format) {
	// Header, description block, then the three tables and the bitmaps.
	const uint32_t desc = 14, offsets = desc + 8, widths = offsets + 512, heights = widths + 256, bitmaps = heights + 512;
	Bytes out(bitmaps, 0);
	auto set16 = [&](uint32_t at, uint32_t v) {
		out[at] = (uint8_t)v;
		out[at + 1] = (uint8_t)(v >> 8);
	};
	set16(2, format);
	set16(4, desc);
	set16(6, offsets);
	set16(8, widths);
	set16(12, heights);
	out[desc + 4] = (uint8_t)height;
	for (const auto &g : glyphs) {
		const int c = g.first & 0xFF;
		const Glyph &glyph = g.second;
		out[widths + c] = (uint8_t)glyph.width;
		out[heights + c * 2] = (uint8_t)glyph.above;
		out[heights + c * 2 + 1] = (uint8_t)glyph.rows;
		// Taken before the rows are appended, so it points at this glyph's first row. Characters
		// without a glyph keep offset and width 0.
		set16(offsets + c * 2, (uint32_t)out.size());
		// Two pixels share a byte and an odd width is rounded up, so 5 pixels take 3 bytes with
		// the last upper half 0.
		const int rowBytes = (glyph.width + 1) / 2;
		for (int r = 0; r < glyph.rows; ++r) {
			for (int b = 0; b < rowBytes; ++b) {
				auto px = [&](int col) -> uint8_t {
					const size_t k = (size_t)(r * glyph.width + col);
					return col < glyph.width && k < glyph.pixels.size() ? (uint8_t)(glyph.pixels[k] & 0x0F) : 0;
				};
				// The left pixel goes into the lower four bits: 3 followed by 7 gives 0x73.
				out.push_back((uint8_t)(px(b * 2) | (px(b * 2 + 1) << 4)));
			}
		}
	}
	set16(0, (uint32_t)out.size());
	return out;
}

Bytes blockFont(int height, int w) {
	std::map<int, Glyph> glyphs;
	for (int c = 32; c < 127; ++c) {
		Glyph g;
		g.width = w;
		g.above = 1;
		// Height 8 gives 6 solid rows below the one background row, leaving one free beneath, so
		// lines of text do not touch.
		g.rows = height > 2 ? height - 2 : height;
		g.pixels.assign((size_t)(g.width * g.rows), c == ' ' ? 0 : 1);
		glyphs[c] = g;
	}
	return fontFile(height, glyphs);
}

Bytes vocFile(const Bytes &samples, int rate) {
	Bytes out = toBytes("Creative Voice File");
	out.push_back(0x1A);
	// Where the first block starts: 19 letters, the 0x1A byte and three words make 26.
	putLE16(out, 26);
	putLE16(out, 0x010A);
	putLE16(out, 0x1129);
	// The block's length also counts the rate byte and the zero byte after it; it is written in 24
	// bits.
	const uint32_t len = (uint32_t)samples.size() + 2;
	out.push_back(1);
	out.push_back((uint8_t)len);
	out.push_back((uint8_t)(len >> 8));
	out.push_back((uint8_t)(len >> 16));
	// Whole-number division makes the rate approximate: 11025 gives 256 - 90 = 166, which stands
	// for about 11111 Hz. A rate of 0 would divide by zero.
	out.push_back((uint8_t)(256 - 1000000 / rate));
	out.push_back(0);
	out.insert(out.end(), samples.begin(), samples.end());
	out.push_back(0);
	return out;
}

Bytes patternImage(uint8_t base) {
	Bytes image(64000, 0);
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 320; ++x) {
			// Twenty blocks make a row. With base 10 the point (35, 20) lies in block 22 and gets
			// colour 33; points whose x + y is a multiple of 3 stay 0.
			const int block = (y / 16) * 20 + x / 16;
			if ((x + y) % 3)
				image[y * 320 + x] = (uint8_t)(base + block % 200 + 1);
		}
	return image;
}

Bytes patternPicture(uint8_t base) {
	return cpsFile(4, patternImage(base), Bytes());
}

Bytes testPalette() {
	Bytes p(768);
	for (int i = 0; i < 256; ++i) {
		p[i * 3] = (uint8_t)(i & 63);
		p[i * 3 + 1] = (uint8_t)((i * 2) & 63);
		p[i * 3 + 2] = (uint8_t)((i * 3) & 63);
	}
	return p;
}

EditionFolder floppyEdition(uint32_t language) {
	return EditionFolder{kFloppy | language, "GEMCUT.EMC"};
}

EditionFolder cdEdition(uint32_t language) {
	return EditionFolder{kCD | language, "GEMCUT.PAK"};
}

EditionFolder demoEdition() {
	return EditionFolder{kDemo | kEnglish, "DEMO1.WSA"};
}

// Writes KYRA.DAT, builds the contents in memory, then writes them in the edition's layout. After
// a failure no further file is written, but those already there stay, so false can leave a partial
// folder.
bool writeEditionFolder(const std::string &dir, const EditionFolder &edition) {
	KyraDatWriter dat;
	dat.fullEdition(edition.features);
	bool ok = dat.write(dir + "/KYRA.DAT");
	// The check file's bytes name the edition, so each edition has its own digest; in the
	// floppy and CD editions it is the GEMCUT room's script.
	EmcAssembler gemcutScript;
	gemcutScript.text("check file of edition " + std::to_string(edition.features));
	gemcutScript.entry(0, "r").entry(2, "r").entry(3, "r").entry(5, "r").label("r").op("setRetAndJmp");
	Bytes check = gemcutScript.build();
	if (edition.features & kDemo) {
		check = toBytes("check file of edition ");
		putLE32(check, edition.features);
	}
	const Bytes font8 = blockFont(8, 6);
	const Bytes font6 = blockFont(6, 5);
	const Bytes palette = testPalette();
	// Start-up scripts whose function 0 returns at once.
	EmcAssembler startupScript;
	startupScript.entry(0, "start").label("start").op("setRetAndJmp");
	const Bytes emc = startupScript.build();
	// The pictures start-up cuts its shapes from, and the item heights (item i: i % 30 + 1).
	std::vector<std::pair<std::string, Bytes>> startupFiles = {
		{"MOUSE.CPS", patternPicture(10)}, {"EFFECTS.CPS", patternPicture(20)}, {"JEWELS3.CPS", patternPicture(30)},
		{"ITEMS.CPS", patternPicture(40)}, {"BRANDON.CPS", patternPicture(50)},
	};
	Bytes heights;
	for (int i = 0; i < 107; ++i)
		heights.push_back((uint8_t)(i % 30 + 1));
	startupFiles.push_back({"_ITEM_HT.DAT", heights});
	const char *mainScreen = (edition.features & kCD) ? "MAIN_ENG.CPS" : "MAIN15.CPS";
	// The language overrides the edition's choice, so a French CD and a French floppy both get
	// MAIN_FRE.CPS.
	if (edition.features & kFrench)
		mainScreen = "MAIN_FRE.CPS";
	else if (edition.features & kGerman)
		mainScreen = "MAIN_GER.CPS";
	else if (edition.features & kSpanish)
		mainScreen = "MAIN_SPA.CPS";
	startupFiles.push_back({mainScreen, patternPicture(60)});
	// The two rooms: a picture, an empty mask, a layout with two animations moving right
	// and down every 5 units, and a script whose functions 0, 2, 3 and 5 return.
	EmcAssembler roomScript;
	roomScript.entry(0, "r").entry(2, "r").entry(3, "r").entry(5, "r").label("r").op("setRetAndJmp");
	for (const char *room : {"GEMCUT", "FOREST"}) {
		DatFile dat;
		dat.walkLimits = 0x8C30;
		dat.withShapeList = true;
		dat.shapes = {{0, 0, 0, 2, 16}, {1, 2, 0, 2, 16}};
		DatAnimation a;
		a.x = 40;
		a.y = 40;
		a.sprite = 0;
		a.drawY = 60;
		a.commands = {0xFF90, 0, 0xFF8A, 5, 0xFF8C, 0xFF92, 2, 0xFF8B};
		// The copy shares everything with the first animation but its x and its commands, so later
		// changes to a reach b only if made above this line.
		DatAnimation b = a;
		b.x = 200;
		b.commands = {0xFF90, 1, 0xFF8A, 5, 0xFF8C, 0xFF93, 2, 0xFF8B};
		dat.animations = {a, b};
		dat.exits[2][0] = 160;
		dat.exits[2][1] = 120;
		dat.exits[1][0] = 300;
		dat.exits[1][1] = 100;
		startupFiles.push_back({std::string(room) + ".DAT", dat.build()});
		startupFiles.push_back({std::string(room) + ".CPS", patternPicture(room[0] == 'F' ? 100 : 120)});
		startupFiles.push_back({std::string(room) + ".MSC", cpsFile(0, Bytes(64000, 1), Bytes())});
		// GEMCUT's script is the check file, which is written by itself below; adding it here
		// would put a second one into the folder.
		if (std::string(room) != "GEMCUT")
			startupFiles.push_back({std::string(room) + ".EMC", roomScript.build()});
	}
	if (edition.features & kDemo) {
		ok = ok && writeFile(dir + "/" + edition.checkFile, check);
		ok = ok && writeFile(dir + "/8FAT.FNT", font8);
		ok = ok && writeFile(dir + "/PALETTE.COL", palette);
	} else if (edition.features & kCD) {
		PakWriter gemcut;
		gemcut.add("GEMCUT.EMC", check);
		ok = ok && gemcut.write(dir + "/" + edition.checkFile);
		PakWriter startup;
		startup.add("8FAT.FNT", font8);
		startup.add("PALETTE.COL", palette);
		startup.add("_STARTUP.EMC", emc);
		startup.add("_NPC.EMC", emc);
		for (const auto &f : startupFiles)
			startup.add(f.first, f.second);
		ok = ok && startup.write(dir + "/STARTUP.PAK");
		// An archive without members is 5 bytes: the offset 5 and the empty name.
		ok = ok && writeFile(dir + "/INTRO.VRM", PakWriter().build());
		ok = ok && writeFile(dir + "/FOREST.VRM", PakWriter().build());
		ok = ok && writeFile(dir + "/GEMCUT.VRM", PakWriter().build());
	} else {
		ok = ok && writeFile(dir + "/" + edition.checkFile, check);
		PakWriter fonts;
		fonts.add("6.FNT", font6);
		fonts.add("8FAT.FNT", font8);
		ok = ok && fonts.write(dir + "/F_L.PAK");
		PakWriter misc;
		misc.add("PALETTE.COL", palette);
		misc.add("_STARTUP.EMC", emc);
		misc.add("_NPC.EMC", emc);
		for (const auto &f : startupFiles)
			misc.add(f.first, f.second);
		// The other archives end with an empty name and this one with offset 0, so a floppy folder
		// holds both kinds of directory.
		ok = ok && misc.write(dir + "/M_S.PAK", PakWriter::kEndZero);
	}
	return ok;
}

// Returns an empty string when the digest cannot be computed, which no real digest equals.
std::string md5OfFile(const std::string &path) {
	uint8_t digest[16];
	if (!Common::md5_file(path.c_str(), digest, 0, 1024 * 1024))
		return std::string();
	char text[33];
	// Each call writes two digits and a zero that the next one overwrites; the last zero lands in
	// text[32], the 33rd byte.
	for (int i = 0; i < 16; ++i)
		snprintf(text + i * 2, 3, "%02x", digest[i]);
	return text;
}

} // End of namespace KyraTest

namespace KyraTest {

// The layers lie at 13, the walk limits at 21 and the palette at 23, with zeros up to 107. There
// the length of the command stream follows, then the stream and the four exits of 3 bytes each.
Bytes DatFile::build() const {
	Bytes out(13 + 8, 0);
	std::copy(layers, layers + 8, out.begin() + 13);
	putLE16(out, walkLimits);
	Bytes pal = palette;
	// Pads or cuts the palette to 61 bytes, so the fields after it keep their places whatever the
	// caller set.
	pal.resize(61, 0);
	out.insert(out.end(), pal.begin(), pal.end());
	out.resize(107, 0);
	// Collected apart because its length has to be written in front of it.
	Bytes commands;
	if (withShapeList) {
		putLE16(commands, 0xFF84);
		for (const DatShape &s : shapes) {
			putLE16(commands, s.number);
			putLE16(commands, s.x);
			putLE16(commands, s.y);
			putLE16(commands, s.w);
			putLE16(commands, s.h);
		}
		putLE16(commands, 0xFF85);
	}
	for (const DatAnimation &a : animations) {
		Bytes header(58, 0);
		auto set16 = [&](int at, uint16_t v) {
			header[at] = (uint8_t)v;
			header[at + 1] = (uint8_t)(v >> 8);
		};
		set16(0, 0xFF86);
		set16(8, a.layered);
		set16(12, a.drawY);
		set16(20, a.x);
		set16(24, a.y);
		// Widths, heights and the sprite are stored as one byte although the fields have 16 bits,
		// so values over 255 are cut.
		header[28] = (uint8_t)a.width;
		header[32] = (uint8_t)a.height;
		header[36] = (uint8_t)a.sprite;
		set16(40, a.flipX);
		header[44] = (uint8_t)a.width2;
		header[48] = (uint8_t)a.height2;
		set16(52, a.dissolve);
		set16(56, a.play);
		commands.insert(commands.end(), header.begin(), header.end());
		for (uint16_t w : a.commands)
			putLE16(commands, w);
		putLE16(commands, 0xFF87);
	}
	if (commands.empty()) {
		putLE16(out, 0);
		putLE16(out, 0);
	} else {
		putLE16(commands, 0xFF83);
		// The length includes the closing 0xFF83: a list of one shape and no animation gives 2 +
		// 10 + 2 + 2 = 16.
		putLE16(out, (uint32_t)commands.size());
		out.insert(out.end(), commands.begin(), commands.end());
	}
	for (const auto &e : exits) {
		putLE16(out, e[0]);
		out.push_back((uint8_t)e[1]);
	}
	return out;
}

} // End of namespace KyraTest

namespace KyraTest {

// frames must hold at least one frame, since frames[0] and the remainder by n are used unchecked.
// The offset table has n + 2 entries in either case: the first frame or a 0, the n deltas and the
// end.
Bytes wsaFile(const std::vector<Bytes> &frames, int width, int height, const WsaOptions &options) {
	const size_t n = frames.size();
	const Bytes blank((size_t)(width * height), 0);
	std::vector<Bytes> deltas;
	if (options.firstFrame)
		deltas.push_back(encodeLCW(encodeXorDelta(blank, frames[0])));
	// At k = n the remainder is 0, which gives the loop delta from the last frame back to the
	// first.
	for (size_t k = 1; k <= n; ++k)
		deltas.push_back(encodeLCW(encodeXorDelta(frames[k - 1], frames[k % n])));
	// The largest delta after LCW unpacking, not its packed size. The delta from the blank picture
	// counts even when firstFrame is off.
	size_t deltaBuf = 0;
	for (size_t k = 0; k < n; ++k)
		deltaBuf = std::max(deltaBuf, encodeXorDelta(k ? frames[k - 1] : blank, frames[k]).size());
	deltaBuf = std::max(deltaBuf, encodeXorDelta(frames[n - 1], frames[0]).size());
	Bytes out;
	putLE16(out, (uint32_t)n | (options.countFlag ? 0x8000 : 0));
	putLE16(out, (uint32_t)width);
	putLE16(out, (uint32_t)height);
	putLE16(out, (uint32_t)deltaBuf);
	if (options.cd)
		putLE16(out, options.palette.size() == 768 ? 1 : 0);
	// Offsets count from the start of the file, so the table and the palette are added first.
	// Three frames with the CD word and a palette start at 10 + 20 + 768 = 798.
	uint32_t pos = (uint32_t)(out.size() + 4 * (n + 2) + (options.cd && options.palette.size() == 768 ? 768 : 0));
	if (!options.firstFrame)
		putLE32(out, 0);
	for (const Bytes &d : deltas) {
		putLE32(out, pos);
		pos += (uint32_t)d.size();
	}
	// The closing offset equals the file's size and so marks where the loop delta ends.
	putLE32(out, pos);
	// The condition must match the one used for pos above, or every offset would be 768 bytes off.
	if (options.cd && options.palette.size() == 768)
		out.insert(out.end(), options.palette.begin(), options.palette.end());
	for (const Bytes &d : deltas)
		out.insert(out.end(), d.begin(), d.end());
	return out;
}

} // End of namespace KyraTest
