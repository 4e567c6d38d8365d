// Gobliiins test data written from the file formats alone.
#include "support/gob/gob_builder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace GobTest {

// Builds binary test files for the game's formats in memory, as byte vectors. Small expression
// helpers yield encoded operands, the script assembler strings them into commands and nested
// blocks, and the TOT builder puts a header before that code and tables behind it. Sizes, counts
// and offsets that are known only later are written as placeholders and patched by index, since
// growing a vector moves its storage. Label addresses are settled last, when the script is built
// for a given base. Several writers accept a claimed count or size that differs from the real one.
Bytes toBytes(const std::string &s) { return Bytes(s.begin(), s.end()); }
std::string toString(const Bytes &b) { return std::string(b.begin(), b.end()); }

// Appends the low byte first, so 0x1234 becomes 34 12. The multi-byte fields written through these
// helpers are all little-endian; soundResource writes its big-endian header by hand.
void put16(Bytes &b, uint16_t v) {
	b.push_back((uint8_t)v);
	b.push_back((uint8_t)(v >> 8));
}

void put32(Bytes &b, uint32_t v) {
	for (int i = 0; i < 4; i++)
		b.push_back((uint8_t)(v >> (8 * i)));
}

// Overwrites in place and never grows the vector, so the two bytes at this index must already
// exist, usually as a placeholder from put16 or resize.
void set16(Bytes &b, size_t at, uint16_t v) {
	b[at] = (uint8_t)v;
	b[at + 1] = (uint8_t)(v >> 8);
}

void set32(Bytes &b, size_t at, uint32_t v) {
	for (int i = 0; i < 4; i++)
		b[at + i] = (uint8_t)(v >> (8 * i));
}

// Packs greedily: the unpacked size in four bytes, then groups of one flag byte and up to eight
// items. Raw "aaaa" gives 4 0 0 0, flag 01, literal 61, then reference EE F0, which copies three
// bytes from position 0. Empty input gives only the size. With literalsOnly no match is searched
// for, so the output is larger than the input.
Bytes lzssPack(const Bytes &raw, bool literalsOnly) {
	Bytes out;
	put32(out, (uint32_t)raw.size());
	// Matches reach back at most 4095 bytes into what was already written, so every byte
	// a reference reads is still in the 4 KB window.
	const size_t kMaxBack = 4095, kMaxLen = 18, kMinLen = 3;
	// Hash chains: head holds the newest position for a hash and prev links each position to the
	// one before it with the same hash; -1 ends a chain.
	std::vector<int32_t> head(1 << 16, -1), prev(raw.size(), -1);
	// Reads three bytes, so callers must make sure that p + 2 is still inside raw.
	auto hash = [&](size_t p) { return (raw[p] << 8 ^ raw[p + 1] << 4 ^ raw[p + 2]) & 0xFFFF; };
	size_t pos = 0;
	while (pos < raw.size()) {
		const size_t flagAt = out.size();
		out.push_back(0);
		uint8_t flags = 0;
		for (int bit = 0; bit < 8 && pos < raw.size(); bit++) {
			size_t bestLen = 0, bestFrom = 0;
			if (!literalsOnly && pos + kMinLen <= raw.size()) {
				int chain = 0;
				// Walks from the newest candidate to older ones, at most 64 of them to bound the
				// time on repetitive data. Distances only grow along the chain, which is why the
				// first one out of reach ends the search.
				for (int32_t cand = head[hash(pos)]; cand >= 0 && chain < 64; cand = prev[cand], chain++) {
					if (pos - (size_t)cand > kMaxBack)
						break;
					size_t len = 0;
					// Compares real bytes, so a hash collision merely yields a short match. The
					// source may run past pos into the bytes being produced, so an unpacker has to
					// copy byte by byte.
					while (len < kMaxLen && pos + len < raw.size() && raw[cand + len] == raw[pos + len])
						len++;
					if (len > bestLen) {
						bestLen = len;
						bestFrom = (size_t)cand;
					}
				}
			}
			size_t step;
			if (bestLen >= kMinLen) {
				// The window's write position starts at 4078 (4096 - 18), so raw position p sits
				// at (4078 + p) % 4096. Position 0 with length 3 gives offset 0xFEE: first byte
				// EE, then F0, with the offset's top four bits above and length - 3 below. Four
				// bits for the length are why matches stop at 18.
				const uint32_t offset = (uint32_t)((4078 + bestFrom) % 4096);
				out.push_back((uint8_t)offset);
				out.push_back((uint8_t)(((offset >> 4) & 0xF0) | (bestLen - 3)));
				step = bestLen;
			} else {
				// A set bit marks a literal, a clear one a two-byte reference; the first item uses
				// the lowest bit.
				flags |= (uint8_t)(1 << bit);
				out.push_back(raw[pos]);
				step = 1;
			}
			// Positions inside a match are entered into the chains too, so later matches can start
			// in the middle of it. The last two bytes are left out because the hash needs three.
			for (size_t i = 0; i < step; i++, pos++) {
				if (pos + 2 < raw.size()) {
					const int h = hash(pos);
					prev[pos] = head[h];
					head[h] = (int32_t)pos;
				}
			}
		}
		out[flagAt] = flags;
	}
	return out;
}

StkWriter &StkWriter::add(const std::string &name, const Bytes &data, bool packed) {
	_entries.push_back({name, packed ? lzssPack(data) : data, packed});
	return *this;
}

// Writes the member count, a directory of 22 bytes a member (13 name, 4 stored size, 4 offset, 1
// packed flag), then the data in the same order. Offsets count from the start of the archive: with
// two members of 10 and 5 stored bytes they are 46 and 56.
Bytes StkWriter::build() const {
	Bytes out;
	put16(out, (uint16_t)_entries.size());
	uint32_t offset = 2 + 22 * (uint32_t)_entries.size();
	for (const Entry &e : _entries) {
		char name[13];
		memset(name, 0, sizeof(name));
		// Names longer than 13 bytes are cut, and one of exactly 13 fills the field without a
		// closing NUL.
		memcpy(name, e.name.c_str(), strnlen(e.name.c_str(), 13));
		out.insert(out.end(), name, name + 13);
		put32(out, (uint32_t)e.stored.size());
		put32(out, offset);
		out.push_back(e.packed ? 1 : 0);
		offset += (uint32_t)e.stored.size();
	}
	for (const Entry &e : _entries)
		out.insert(out.end(), e.stored.begin(), e.stored.end());
	return out;
}

// ---- expressions ----

Expr::Expr(std::initializer_list<Expr> parts) {
	for (const Expr &p : parts)
		code.insert(code.end(), p.code.begin(), p.code.end());
}

Expr Expr::raw(std::initializer_list<uint8_t> bytes) {
	Expr x;
	x.code.assign(bytes.begin(), bytes.end());
	return x;
}

// Uses the 16-bit form when the value fits and the 32-bit form otherwise: -1 becomes 20 FF FF in
// three bytes (the code 20 in decimal), while 40000 takes five. Callers that need the long form
// whatever the value use num32.
Expr num(int32_t v) {
	if (v < -32768 || v > 32767)
		return num32(v);
	Expr x;
	x.code.push_back(20);
	put16(x.code, (uint16_t)v);
	return x;
}

Expr num32(int32_t v) {
	Expr x;
	x.code.push_back(19);
	put32(x.code, (uint32_t)v);
	return x;
}

Expr str(const std::string &s) {
	Expr x;
	x.code.push_back(22);
	x.code.insert(x.code.end(), s.begin(), s.end());
	x.code.push_back(0);
	return x;
}

Expr var(int16_t index) {
	Expr x;
	x.code.push_back(23);
	put16(x.code, (uint16_t)index);
	return x;
}

Expr strVar(int16_t index) {
	Expr x;
	x.code.push_back(25);
	put16(x.code, (uint16_t)index);
	return x;
}

Expr strChar(int16_t index, const Expr &at) {
	Expr x = strVar(index);
	x.code.push_back(13);
	x.code.insert(x.code.end(), at.code.begin(), at.code.end());
	x.code.push_back(12);
	return x;
}

namespace {

// Layout: code, base index, number of dimensions, the dimensions, then each subscript closed by
// 12. In decimal, arr(10, {4, 5}, {num(1), num(2)}) gives 26, 10 0, 2, 4 5, 20 1 0, 12, 20 2 0,
// 12. Nothing checks that there are as many subscripts as dimensions.
Expr array(uint8_t code, int16_t base, const std::vector<uint8_t> &dims, const std::vector<Expr> &subs) {
	Expr x;
	x.code.push_back(code);
	put16(x.code, (uint16_t)base);
	x.code.push_back((uint8_t)dims.size());
	x.code.insert(x.code.end(), dims.begin(), dims.end());
	for (const Expr &s : subs) {
		x.code.insert(x.code.end(), s.code.begin(), s.code.end());
		x.code.push_back(12);
	}
	return x;
}

struct Named {
	const char *name;
	uint8_t code;
};

const Named kOperators[] = {{"neg", 1}, {"+", 2},   {"-", 3},   {"|", 4},   {"*", 5},   {"/", 6},  {"%", 7},
                            {"&", 8},   {"(", 9},   {")", 10},  {"!", 11},  {"||", 30}, {"&&", 31}, {"<", 32},
                            {"<=", 33}, {">", 34},  {">=", 35}, {"==", 36}, {"!=", 37}};

const Named kCommands[] = {
	{"call", 0x00},          {"printText", 0x20},    {"loadCursorFrame", 0x30}, {"nop", 0x40},
	{"switch", 0x50},        {"repeat", 0x60},       {"while", 0x70},          {"if", 0x80},
	{"assign", 0x90},        {"loadSpriteToPos", 0xA0}, {"prepareStr", 0xC1},  {"insertStr", 0xC2},
	{"cutStr", 0xC3},        {"strstr", 0xC4},       {"strlen", 0xC5},         {"setMousePos", 0xC6},
	{"setFrameRate", 0xC7},  {"frameStep", 0xC8},    {"animateCursor", 0xC9},  {"blitCursor", 0xCA},
	{"loadFont", 0xCB},      {"freeFont", 0xCC},     {"readData", 0xCD},       {"writeData", 0xCE},
	{"openDataFile", 0xCF},  {"break", 0xD0},        {"loadSpriteContent", 0xD1}, {"copySprite", 0xD2},
	{"fillRect", 0xD3},      {"drawLine", 0xD4},     {"strToLong", 0xD5},      {"invalidate", 0xD6},
	{"backDeltas", 0xD7},    {"playSound", 0xD8},    {"stopSound", 0xD9},      {"loadSound", 0xDA},
	{"freeSoundSlot", 0xDB}, {"playComposition", 0xDD}, {"million", 0xDE},     {"checkData", 0xDF},
	{"return", 0xE0},        {"storeTime", 0xE1},    {"speakerOn", 0xE2},      {"speakerOff", 0xE3},
	{"putPixel", 0xE4},      {"goblin", 0xE5},       {"createSprite", 0xE6},   {"freeSprite", 0xE7},
	{"printString", 0xF1},   {"loadTot", 0xF2},      {"palLoad", 0xF3},        {"keyFunc", 0xF4},
	{"capturePush", 0xF5},   {"capturePop", 0xF6},   {"animPalInit", 0xF7},    {"drawOperations", 0xFE},
	{"setCmdCount", 0xFF}};

// An unknown name is a mistake in the test itself, so it prints the name and aborts rather than
// emitting a wrong byte.
uint8_t lookup(const Named *table, size_t n, const std::string &name, const char *what) {
	for (size_t i = 0; i < n; i++)
		if (name == table[i].name)
			return table[i].code;
	fprintf(stderr, "gob builder: unknown %s \"%s\"\n", what, name.c_str());
	abort();
}

} // End of anonymous namespace

Expr arr(int16_t base, std::vector<uint8_t> dims, std::vector<Expr> subs) { return array(26, base, dims, subs); }
Expr strArr(int16_t base, std::vector<uint8_t> dims, std::vector<Expr> subs) { return array(28, base, dims, subs); }

// The argument is closed by 10, the code of ")" in kOperators, but no opening "(" is written: the
// function number stands in its place.
Expr fn(uint8_t number, const Expr &arg) {
	Expr x;
	x.code.push_back(29);
	x.code.push_back(number);
	x.code.insert(x.code.end(), arg.code.begin(), arg.code.end());
	x.code.push_back(10);
	return x;
}

Expr op(const std::string &name) {
	Expr x;
	x.code.push_back(lookup(kOperators, sizeof(kOperators) / sizeof(kOperators[0]), name, "operator"));
	return x;
}

// ---- scripts ----

void ScriptAssembler::counted() {
	if (!_open.empty())
		_open.back().count++;
}

// Writes 1, the command count, a 16-bit size and the body. The count is one byte, so a block must
// stay within 255 commands. A null body gives an empty block.
ScriptAssembler &ScriptAssembler::block(const Body &body) {
	const size_t start = _code.size();
	_code.push_back(1);
	_code.push_back(0);
	put16(_code, 0);
	_open.push_back({start, 0});
	if (body)
		body();
	const Open o = _open.back();
	_open.pop_back();
	_code[start + 1] = (uint8_t)o.count;
	// The size includes its own two bytes but not the two before it: a body of one single-byte
	// command gives count 1 and size 3, an empty body size 2.
	set16(_code, start + 2, (uint16_t)(_code.size() - start - 2));
	return *this;
}

// Remembers the offset within the script, without the base. Calls look it up at build time, so a
// label may come after its calls; a repeated name keeps the later place.
ScriptAssembler &ScriptAssembler::label(const std::string &name) {
	_labels[name] = _code.size();
	return *this;
}

ScriptAssembler &ScriptAssembler::cmd(const std::string &name) {
	return cmdByte(lookup(kCommands, sizeof(kCommands) / sizeof(kCommands[0]), name, "command"));
}

ScriptAssembler &ScriptAssembler::cmdByte(uint8_t byte) {
	counted();
	_code.push_back(byte);
	return *this;
}

// Keeps the low 16 bits, so signed and unsigned values both pass through it.
ScriptAssembler &ScriptAssembler::w(int32_t value) {
	put16(_code, (uint16_t)value);
	return *this;
}

ScriptAssembler &ScriptAssembler::b(uint8_t value) {
	_code.push_back(value);
	return *this;
}

// Ends the expression with 99. References written with r carry no such mark, so the two cannot be
// swapped.
ScriptAssembler &ScriptAssembler::e(const Expr &x) {
	_code.insert(_code.end(), x.code.begin(), x.code.end());
	_code.push_back(99);
	return *this;
}

ScriptAssembler &ScriptAssembler::v(const Expr &x) { return e(x); }

ScriptAssembler &ScriptAssembler::r(const Expr &ref) {
	_code.insert(_code.end(), ref.code.begin(), ref.code.end());
	return *this;
}

ScriptAssembler &ScriptAssembler::bytes(const Bytes &data) {
	_code.insert(_code.end(), data.begin(), data.end());
	return *this;
}

// The fixup must be noted after the command byte and before the placeholder, so that it points at
// the operand that build fills in.
ScriptAssembler &ScriptAssembler::call(const std::string &target) {
	cmd("call");
	_fixups.push_back({_code.size(), target});
	return w(0);
}

ScriptAssembler &ScriptAssembler::assign(const Expr &target, const Expr &value) {
	return cmd("assign").r(target).e(value);
}

// The byte after the first block tells what follows: 0xC0 and a second block, or 0 for no else
// part. It is written with b, not cmd, so the whole construct stays one command in the count.
ScriptAssembler &ScriptAssembler::ifThen(const Expr &cond, const Body &then, const Body &otherwise) {
	cmd("if").e(cond).block(then);
	if (otherwise)
		return b(0xC0).block(otherwise);
	return b(0x00);
}

ScriptAssembler &ScriptAssembler::repeatUntil(const Body &body, const Expr &cond) {
	return cmd("repeat").block(body).b(0).e(cond);
}

ScriptAssembler &ScriptAssembler::whileDo(const Expr &cond, const Body &body) {
	return cmd("while").e(cond).block(body);
}

// Each case is its number of values, the values and a block. 0xFB stands where the next count
// would, so a case must not have 251 values. A default follows as 0x40 and a block.
ScriptAssembler &ScriptAssembler::switchOn(const Expr &ref, const std::vector<std::pair<std::vector<Expr>, Body>> &cases,
                                           const Body &otherwise) {
	cmd("switch").r(ref);
	for (const auto &c : cases) {
		b((uint8_t)c.first.size());
		for (const Expr &value : c.first)
			e(value);
		block(c.second);
	}
	b(0xFB);
	if (otherwise)
		b(0x40).block(otherwise);
	return *this;
}

ScriptAssembler &ScriptAssembler::ret() { return cmd("return"); }
ScriptAssembler &ScriptAssembler::brk() { return cmd("break"); }

ScriptAssembler &ScriptAssembler::loadTot(const std::string &name) {
	cmd("loadTot").b((uint8_t)name.size());
	return bytes(toBytes(name));
}

ScriptAssembler &ScriptAssembler::writeData(const Expr &file, const Expr &ref, int16_t size, int16_t offset) {
	return cmd("writeData").e(file).r(ref).v(num(size)).v(num(offset));
}

ScriptAssembler &ScriptAssembler::readData(const Expr &file, const Expr &ref, int16_t size, int16_t offset) {
	return cmd("readData").e(file).r(ref).v(num(size)).v(num(offset));
}

// Writes an eight-byte header whose second byte is patched with the number of areas that items
// added. The list is not a command and does not raise a block's count, so scripts reach it through
// a label and a call.
ScriptAssembler &ScriptAssembler::collisions(const CollisionHeader &h, const Body &items) {
	const size_t start = _code.size();
	const uint8_t header[8] = {2, 0, h.handleMouse, h.time, h.emptyArea, h.leaveArea, h.timeArea, 0};
	_code.insert(_code.end(), header, header + 8);
	// The outer count is set aside so that a list nested inside an area's body does not add to it.
	const int saved = _collItems;
	_collItems = 0;
	if (items)
		items();
	_code[start + 1] = (uint8_t)_collItems;
	_collItems = saved;
	return *this;
}

ScriptAssembler &ScriptAssembler::hoverArea(uint8_t type, int16_t left, int16_t top, int16_t width, int16_t height,
                                            int16_t key, int16_t result, int16_t buttons, const Body &enter,
                                            const Body &leave) {
	_collItems++;
	b(type).w(left).w(top).w(width).w(height);
	// Type 0 has six zero bytes in place of key, result and buttons, which keeps both forms the
	// same length up to the blocks.
	if (type == 0)
		bytes(Bytes(6, 0));
	else
		w(key).w(result).w(buttons);
	block(enter);
	return block(leave);
}

ScriptAssembler &ScriptAssembler::clickArea(uint8_t type, int16_t left, int16_t top, int16_t width, int16_t height,
                                            int16_t key, int16_t result, int16_t buttons, const Body &body,
                                            int flagsHigh) {
	_collItems++;
	// A non-negative flagsHigh sets bit 0x40 in the type and puts one extra byte before the
	// coordinates; a negative one leaves both out.
	if (flagsHigh >= 0)
		b((uint8_t)(type | 0x40)).b((uint8_t)flagsHigh);
	else
		b(type);
	w(left).w(top).w(width).w(height).w(key).w(result).w(buttons);
	return block(body);
}

ScriptAssembler &ScriptAssembler::inputField(uint8_t type, int16_t left, int16_t top, int16_t width, int16_t height,
                                             const Expr &ref, int16_t font, uint8_t back, uint8_t front,
                                             const std::vector<std::string> &answers, const Body &body) {
	_collItems++;
	b(type).w(left).w(top).w(width).w(height).r(ref).w(font).b(back).b(front);
	// Types 5 to 8 carry an answer list whose size is in bytes, closing NULs included: "ab" and
	// "c" give 5. Only even types have a body, so a body passed with an odd type is ignored.
	if (type >= 5 && type <= 8) {
		Bytes list;
		for (const std::string &a : answers) {
			list.insert(list.end(), a.begin(), a.end());
			list.push_back(0);
		}
		w((int16_t)list.size()).bytes(list);
	}
	if (!(type & 1))
		block(body);
	return *this;
}

size_t ScriptAssembler::labelOffset(const std::string &name) const {
	auto it = _labels.find(name);
	if (it == _labels.end()) {
		fprintf(stderr, "gob builder: no label \"%s\"\n", name.c_str());
		abort();
	}
	return it->second;
}

// Patches a copy, so the same script can be built again for another base. A label at offset 40
// with base 128 becomes 168. The sum is stored in 16 bits, and a call to an undefined label
// aborts.
Bytes ScriptAssembler::build(uint32_t base) const {
	Bytes out = _code;
	for (const auto &f : _fixups) {
		set16(out, f.first, (uint16_t)(base + labelOffset(f.second)));
	}
	return out;
}

// ---- TOT, EXT and IM files ----

Bytes TotFile::build() const {
	const uint32_t kCodeBase = 128;
	Bytes out(kCodeBase, 0);
	const Bytes code = script.build(kCodeBase);
	out.insert(out.end(), code.begin(), code.end());
	set32(out, 44, variables);
	set16(out, 56, animDataSize);
	out[59] = imNumber;
	out[60] = extNumber;
	out[61] = noIm;
	uint32_t start = kCodeBase;
	if (!startLabel.empty()) {
		start = kCodeBase + (uint32_t)script.labelOffset(startLabel);
	}
	set32(out, 100, start);

	// All bits set means that there is no table; a table with no entries still gets a real offset
	// and a count of 0.
	set32(out, 48, 0xFFFFFFFF);
	if (textTable) {
		set32(out, 48, (uint32_t)out.size());
		put16(out, (uint16_t)texts.size());
		for (const auto &t : texts) {
			put16(out, t.first);
			put16(out, t.second);
		}
	}
	set32(out, 52, 0xFFFFFFFF);
	if (resourceTable) {
		set32(out, 52, (uint32_t)out.size());
		put16(out, (uint16_t)resources.size());
		out.push_back(0);
		Bytes data;
		for (const ResourceItem &r : resources) {
			// An item kept in the IM file is marked by a negative offset: index 0 becomes -1,
			// index 1 becomes -2. The one subtracted keeps index 0 apart from data offset 0. Other
			// offsets count from the end of this table.
			if (r.imIndex >= 0) {
				put32(out, (uint32_t)(-(r.imIndex + 1)));
			} else {
				put32(out, (uint32_t)data.size());
				data.insert(data.end(), r.data.begin(), r.data.end());
			}
			put16(out, (uint16_t)r.data.size());
			put16(out, r.width);
			put16(out, r.height);
		}
		out.insert(out.end(), data.begin(), data.end());
	}
	return out;
}

// Builds a table of ten bytes an item, then the data. Items marked inCommon are appended to the
// caller's common buffer instead, so several EXT files can share it if they are built in turn with
// the same buffer.
Bytes extFile(const std::vector<ResourceItem> &items, Bytes &common) {
	Bytes table, data;
	put16(table, (uint16_t)items.size());
	table.push_back(0);
	for (const ResourceItem &item : items) {
		const Bytes stored = item.packed ? lzssPack(item.data) : item.data;
		const uint32_t size = (uint32_t)stored.size();
		if (item.inCommon) {
			// Taken before the append, so it points at the item's first byte: -1 in an empty
			// common buffer, -101 when 100 bytes are already there.
			put32(table, (uint32_t)(-(int32_t)common.size() - 1));
			common.insert(common.end(), stored.begin(), stored.end());
		} else {
			put32(table, (uint32_t)data.size());
			data.insert(data.end(), stored.begin(), stored.end());
		}
		// This is the stored size, after packing, and only its low 16 bits. 70000 bytes give 4464
		// here and 1 in the width field; the item's own width and height are then dropped.
		put16(table, (uint16_t)size);
		uint16_t width = item.width & 0x7FFF, height = item.height;
		if (size > 0xFFFF) {
			// Items of 64 KB and more carry the high bits of their size in the width.
			width = (uint16_t)(size >> 16);
			height = 0;
		}
		put16(table, (uint16_t)(width | (item.packed ? 0x8000 : 0)));
		put16(table, height);
	}
	table.insert(table.end(), data.begin(), data.end());
	return table;
}

Bytes imFile(const std::vector<Bytes> &entries) {
	Bytes out;
	uint32_t offset = 4 * (uint32_t)entries.size();
	for (const Bytes &e : entries) {
		put32(out, offset);
		offset += (uint32_t)e.size();
	}
	for (const Bytes &e : entries)
		out.insert(out.end(), e.begin(), e.end());
	return out;
}

// The six-byte header is 0, a 24-bit size and a 16-bit rate, both big-endian: 8000 is written 1F
// 40. A claimedSize other than 0xFFFFFFFF goes into the header as it is, without changing the
// samples.
Bytes soundResource(const Bytes &samples, uint16_t rate, uint32_t claimedSize) {
	const uint32_t size = claimedSize == 0xFFFFFFFF ? (uint32_t)samples.size() : claimedSize;
	Bytes out = {0, (uint8_t)(size >> 16), (uint8_t)(size >> 8), (uint8_t)size, (uint8_t)(rate >> 8), (uint8_t)rate};
	out.insert(out.end(), samples.begin(), samples.end());
	return out;
}

// Each row takes whole bytes, so a glyph 9 wide and 8 high needs 16. The range includes last,
// which must not lie below first. The width's top bit announces a table of one width byte a glyph
// after the bitmaps.
Bytes letFont(uint8_t width, uint8_t height, uint8_t first, uint8_t last, uint8_t pattern, bool widthTable) {
	Bytes out = {(uint8_t)(width | (widthTable ? 0x80 : 0)), height, first, last};
	const size_t glyph = (size_t)height * ((width + 7) / 8);
	const size_t count = (size_t)last - first + 1;
	out.insert(out.end(), glyph * count, pattern);
	if (widthTable)
		out.insert(out.end(), count, width);
	return out;
}

Bytes rawSprite(const Bytes &pixels) {
	Bytes out = {1, 2, 2};
	out.insert(out.end(), pixels.begin(), pixels.end());
	return out;
}

Bytes lzssSprite(const Bytes &pixels, int count) {
	const uint16_t n = (uint16_t)(count < 0 ? pixels.size() : (size_t)count);
	Bytes out = {1, 2, 0, (uint8_t)n, (uint8_t)(n >> 8), 0, 0};
	const Bytes packed = lzssPack(pixels);
	// Skips the four size bytes that lzssPack writes, as the header above already holds the pixel
	// count.
	out.insert(out.end(), packed.begin() + 4, packed.end());
	return out;
}

// Encodes runs of the low four bits of each pixel. Bit 3 marks the one-byte form for runs up to 8:
// three pixels of colour 5 give 5A. Longer runs spread run - 1 over 11 bits, so 300 pixels give 51
// 2B. The limit of 2048 keeps the high part within three bits, leaving bit 3 clear.
Bytes rle4Sprite(const Bytes &pixels) {
	Bytes out;
	size_t i = 0;
	while (i < pixels.size()) {
		const uint8_t color = pixels[i] & 0x0F;
		size_t run = 1;
		while (i + run < pixels.size() && (pixels[i + run] & 0x0F) == color && run < 2048)
			run++;
		if (run <= 8) {
			out.push_back((uint8_t)(color << 4 | 8 | (run - 1)));
		} else {
			out.push_back((uint8_t)(color << 4 | ((run - 1) >> 8)));
			out.push_back((uint8_t)((run - 1) & 0xFF));
		}
		i += run;
	}
	return out;
}

// Components stay within 0 to 63. Entry 1 is 1, 62, 0 and entry 65 is 1, 62, 32; from entry 128 on
// the colours repeat.
Bytes testPalette6() {
	Bytes pal(768);
	for (int i = 0; i < 256; i++) {
		pal[i * 3] = (uint8_t)(i & 63);
		pal[i * 3 + 1] = (uint8_t)((63 - i) & 63);
		pal[i * 3 + 2] = (uint8_t)((i / 2) & 63);
	}
	return pal;
}

Bytes staticResource(const std::vector<StaticLayer> &layers) {
	Bytes out;
	put16(out, (uint16_t)layers.size());
	const size_t table = out.size();
	out.resize(out.size() + 2 * layers.size());
	for (size_t l = 0; l < layers.size(); l++) {
		// Layer offsets count from the resource's start. With two layers, the first holding one
		// eight-byte plane, they are 6 and 18.
		set16(out, table + 2 * l, (uint16_t)out.size());
		put16(out, (uint16_t)layers[l].background);
		put16(out, (uint16_t)layers[l].planes.size());
		for (const StaticPlane &p : layers[l].planes) {
			out.push_back(p.pict);
			out.push_back(p.piece);
			out.push_back(p.order);
			put16(out, (uint16_t)p.x);
			put16(out, (uint16_t)p.y);
			out.push_back(p.transp);
		}
	}
	return out;
}

Bytes animResource(const std::vector<AnimLayer> &layers) {
	Bytes out;
	put16(out, (uint16_t)layers.size());
	const size_t table = out.size();
	out.resize(out.size() + 2 * layers.size());
	// Splits a coordinate into a signed remainder and a count of 128s: -300 gives low byte -44 and
	// high part 2. The high part has only two bits in the piece's first byte, so magnitudes must
	// stay below 512.
	auto split = [](int v, uint8_t &high) {
		const int a = v < 0 ? -v : v;
		high = (uint8_t)(a / 128);
		return (uint8_t)(int8_t)(v < 0 ? -(a % 128) : a % 128);
	};
	for (size_t l = 0; l < layers.size(); l++) {
		const AnimLayer &a = layers[l];
		set16(out, table + 2 * l, (uint16_t)out.size());
		for (int16_t v : {a.first, a.posX, a.posY, a.deltaX, a.deltaY})
			put16(out, (uint16_t)v);
		out.push_back(a.transp);
		put16(out, (uint16_t)a.frames.size());
		for (const auto &frame : a.frames) {
			for (size_t i = 0; i < frame.size(); i++) {
				uint8_t hx, hy;
				const uint8_t lx = split(frame[i].x, hx), ly = split(frame[i].y, hy);
				out.push_back((uint8_t)((frame[i].pict & 0x0F) | (hy << 4) | (hx << 6)));
				out.push_back(frame[i].piece);
				out.push_back(lx);
				out.push_back(ly);
				// Nonzero means that another piece of the same frame follows. Nothing else
				// separates frames, so each frame needs at least one piece.
				out.push_back(i + 1 < frame.size() ? 1 : 0);
			}
		}
	}
	return out;
}

Bytes pieceTable(const std::vector<std::vector<int16_t>> &rects) {
	Bytes out;
	for (const auto &r : rects)
		for (int16_t v : r)
			put16(out, (uint16_t)v);
	return out;
}

// Negative counts stand for the real list sizes; other values go into the header unchanged, so it
// can promise more or fewer entries than follow. The header is padded to 50 bytes, and each track
// takes 22.
Bytes licFile(const std::vector<Bytes> &skipBlocks, const std::vector<LicTrack> &tracks, uint16_t version,
              int skipCount, int trackCount) {
	Bytes out;
	put16(out, version);
	put16(out, (uint16_t)(skipCount < 0 ? skipBlocks.size() : (size_t)skipCount));
	put16(out, (uint16_t)(trackCount < 0 ? tracks.size() : (size_t)trackCount));
	out.resize(50, 0);
	for (const Bytes &b : skipBlocks) {
		put16(out, (uint16_t)b.size());
		out.insert(out.end(), b.begin(), b.end());
	}
	for (const LicTrack &t : tracks) {
		char name[12];
		memset(name, 0, sizeof(name));
		strncpy(name, t.name.c_str(), 11);
		out.insert(out.end(), name, name + 12);
		put32(out, t.first);
		put32(out, t.last);
		put16(out, 0);
	}
	return out;
}

Bytes introInf(const std::vector<std::string> &fonts, bool finalEol) {
	std::string text;
	for (size_t i = 0; i < fonts.size(); i++) {
		text += fonts[i];
		if (i + 1 < fonts.size() || finalEol)
			text += "\r\n";
	}
	return toBytes(text);
}

Bytes MultFile::build() const {
	Bytes out;
	// Both counts are stored less one, so each must be at least 1; 0 would be written as 255.
	out.push_back((uint8_t)(statics - 1));
	out.push_back((uint8_t)(anims - 1));
	out.resize(out.size() + 14 * (size_t)(statics + anims), 'n');
	put16(out, (uint16_t)frameRate);
	put16(out, (uint16_t)staticKeys.size());
	for (const auto &k : staticKeys) {
		put16(out, (uint16_t)k.first);
		put16(out, (uint16_t)k.second);
	}
	// Every slot of animKeys is written, whatever anims says; an unused one contributes a count of
	// 0.
	for (const auto &keys : animKeys) {
		put16(out, (uint16_t)keys.size());
		for (const MultAnimKey &k : keys)
			for (int16_t v : {k.frame, k.layer, k.x, k.y, k.order})
				put16(out, (uint16_t)v);
	}
	Bytes pal = fadePalettes;
	// Pads or cuts the fade palettes to 192 bytes, because no length is stored and the fade key
	// count must follow at a fixed distance.
	pal.resize(192, 0);
	out.insert(out.end(), pal.begin(), pal.end());
	put16(out, (uint16_t)fadeKeys.size());
	for (const MultFadeKey &k : fadeKeys) {
		for (int16_t v : {k.frame, k.fade, k.palIndex})
			put16(out, (uint16_t)v);
		out.push_back(k.flags);
	}
	put16(out, (uint16_t)palKeys.size());
	for (const MultPalKey &k : palKeys) {
		put16(out, (uint16_t)k.frame);
		put16(out, (uint16_t)k.cmd);
		for (int16_t r : k.rates)
			put16(out, (uint16_t)r);
		put16(out, 0);
		put16(out, 0);
		for (int e = 0; e < 16; e++)
			for (int c = 0; c < 4; c++)
				out.push_back(k.subst[e][c]);
	}
	put16(out, (uint16_t)textKeys.size());
	for (const auto &k : textKeys) {
		put16(out, (uint16_t)k.first);
		put16(out, (uint16_t)k.second);
		out.resize(out.size() + 24, 0);
	}
	put16(out, (uint16_t)soundKeys.size());
	for (const MultSndKey &k : soundKeys) {
		for (int16_t v : {k.frame, k.cmd, k.freq, k.fadeLength, k.repCount})
			put16(out, (uint16_t)v);
		out.resize(out.size() + 26, 0);
	}
	return out;
}

MapObjectsFile::MapObjectsFile() {
	// Way points off the grid end the chain.
	for (auto &p : wayPoints)
		p[0] = p[1] = -1;
}

// Writes the sections one after another with no offset table, so a change in one section's length
// shifts all that follows. The filler runs are nonzero and differ between sections, so a reader
// that loses its place meets odd values rather than zeros.
Bytes MapObjectsFile::build() const {
	Bytes out;
	auto fill = [&out](size_t n, uint8_t v) { out.insert(out.end(), n, v); };
	if (avo) {
		for (const auto &row : pass)
			for (int8_t c : row)
				out.push_back((uint8_t)c);
		for (const auto &row : items)
			for (uint8_t c : row)
				out.push_back(c);
		for (const auto &p : wayPoints) {
			put16(out, (uint16_t)p[0]);
			put16(out, (uint16_t)p[1]);
		}
		for (const auto &p : itemPositions)
			for (int8_t v : p)
				out.push_back((uint8_t)v);
	}
	fill(132, 0xA5);
	for (int n : tableSizes) {
		put16(out, (uint16_t)n);
		fill(14 * (size_t)n, 0x5A);
	}
	put16(out, (uint16_t)sounds.size());
	for (const std::string &name : sounds) {
		Bytes field(14, 0);
		for (size_t i = 0; i < name.size() && i < 14; i++)
			field[i] = (uint8_t)name[i];
		out.insert(out.end(), field.begin(), field.end());
	}
	fill(28, 0x33);
	// A record count of 0 or more overrides the list size. Records past the list's end are filled
	// from a default MapObject, while the state blocks further down always follow the real lists.
	const int gr = goblinRecords >= 0 ? goblinRecords : (int)goblins.size();
	const int orr = objectRecords >= 0 ? objectRecords : (int)objects.size();
	put16(out, (uint16_t)gr);
	put16(out, (uint16_t)orr);
	auto records = [&](const std::vector<MapObject> &list, int count) {
		for (int i = 0; i < count; i++) {
			const MapObject o = i < (int)list.size() ? list[i] : MapObject();
			put16(out, (uint16_t)o.x);
			put16(out, (uint16_t)o.y);
			out.push_back(o.order);
			out.push_back(0xEE);
			put16(out, (uint16_t)o.state);
		}
	};
	records(goblins, gr);
	records(objects, orr);
	auto blocks = [&](const std::vector<MapObject> &list) {
		put16(out, (uint16_t)list.size());
		// Each object has a grid of 40 states by 6 entries with a nonzero mark where a state
		// exists, then one 30-byte record for each state. Keys must lie inside that grid, or a
		// record would be written without its mark.
		for (const MapObject &o : list) {
			for (int st = 0; st < 40; st++)
				for (int e = 0; e < 6; e++)
					put32(out, o.states.count({st, e}) ? 0x00010001u : 0);
			fill(160, 0x77);
			out.push_back(o.statesFrom);
			out.push_back(0x99);
			for (const auto &entry : o.states) {
				const MapState &m = entry.second;
				put16(out, (uint16_t)m.animation);
				put16(out, (uint16_t)m.layer);
				fill(8, 0x11);
				put16(out, (uint16_t)m.spare0);
				put16(out, (uint16_t)m.spare1);
				fill(2, 0x22);
				put32(out, m.sound ? 1 : 0);
				put16(out, (uint16_t)(m.sound ? m.sndSlot : 0x4444));
				put16(out, (uint16_t)m.sndFreq);
				put16(out, (uint16_t)m.sndRepeat);
				put16(out, (uint16_t)m.sndFrame);
			}
		}
	};
	blocks(goblins);
	blocks(objects);
	put16(out, (uint16_t)trailing.size());
	// The flag decides the length as well: an entry takes 120 bytes when set and 90 when not.
	for (bool flag : trailing) {
		fill(30, 0x66);
		put32(out, flag ? 7 : 0);
		fill(flag ? 86 : 56, 0x55);
	}
	fill(50, 0x44);
	put16(out, itemTable ? 1 : 0);
	if (itemTable) {
		fill(1456, 0x88);
		put16(out, (uint16_t)itemObjects.size());
		for (int16_t o : itemObjects) {
			fill(20, 0x12);
			put16(out, (uint16_t)o);
			fill(5, 0x34);
		}
	}
	return out;
}

} // End of namespace GobTest
