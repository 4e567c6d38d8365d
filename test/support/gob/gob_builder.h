// Gobliiins test data written from the file formats alone: STK archives, the LZSS packer,
// TOT files with their tables and a script assembler, EXT and IM files, sounds, .let
// fonts and intro.inf. It shares nothing with the engine, so it checks rather than
// mirrors it.
#ifndef TEST_SUPPORT_GOB_GOB_BUILDER_H
#define TEST_SUPPORT_GOB_GOB_BUILDER_H

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace GobTest {

typedef std::vector<uint8_t> Bytes;

Bytes toBytes(const std::string &s);
std::string toString(const Bytes &b);
void put16(Bytes &b, uint16_t v);
void put32(Bytes &b, uint32_t v);
void set16(Bytes &b, size_t at, uint16_t v);
void set32(Bytes &b, size_t at, uint32_t v);

// Packed data: LE32 unpacked size, then the LZSS stream (4 KB window of spaces, writing
// from 4078, flag bits from bit 0, references of 12-bit offset and 3 to 18 bytes).
// literalsOnly makes a stream without references.
Bytes lzssPack(const Bytes &raw, bool literalsOnly = false);

// An STK archive: LE16 count, 22-byte entries {13-byte name, LE32 size, LE32 offset,
// packed byte}, then the chunk data.
class StkWriter {
public:
	// packed: the data are stored LZSS-packed and the entry says so.
	StkWriter &add(const std::string &name, const Bytes &data, bool packed = false);
	Bytes build() const;

private:
	struct Entry {
		std::string name;
		Bytes stored;
		bool packed;
	};
	std::vector<Entry> _entries;
};

// ---- expressions ----

// A piece of expression byte code; pieces join in sequence.
struct Expr {
	Bytes code;
	Expr() {}
	Expr(std::initializer_list<Expr> parts);
	static Expr raw(std::initializer_list<uint8_t> bytes);
};

Expr num(int32_t v);   // code 20 when it fits 16 bits, else 19
Expr num32(int32_t v); // code 19
Expr str(const std::string &s);
Expr var(int16_t index);                       // number variable (23)
Expr strVar(int16_t index);                    // string variable (25)
Expr strChar(int16_t index, const Expr &at);   // a character of a string variable (25, 13)
Expr arr(int16_t base, std::vector<uint8_t> dims, std::vector<Expr> subs);    // 26
Expr strArr(int16_t base, std::vector<uint8_t> dims, std::vector<Expr> subs); // 28
Expr fn(uint8_t number, const Expr &arg);      // 29
// Operators by name: "neg" "+" "-" "|" "*" "/" "%" "&" "(" ")" "!" "||" "&&" "<" "<="
// ">" ">=" "==" "!=".
Expr op(const std::string &name);

// ---- scripts ----

// Script code: blocks with their command counts and lengths filled in, commands by
// name, labels for call targets (offsets from the TOT's start).
class ScriptAssembler {
public:
	typedef std::function<void()> Body;

	// A command block of what body adds.
	ScriptAssembler &block(const Body &body);
	// Names the offset of what comes next (a block).
	ScriptAssembler &label(const std::string &name);

	// One command by name ("call", "printText", "assign", "prepareStr", ..., see the
	// table in the source); its operands follow with the emitters below.
	ScriptAssembler &cmd(const std::string &name);
	ScriptAssembler &cmdByte(uint8_t b); // a command given by its byte
	ScriptAssembler &w(int32_t v);
	ScriptAssembler &b(uint8_t v);
	ScriptAssembler &e(const Expr &x); // full expression, stop code 99 added
	ScriptAssembler &v(const Expr &x); // value expression, ended by 99
	ScriptAssembler &r(const Expr &ref);
	ScriptAssembler &bytes(const Bytes &data);

	// Whole commands.
	ScriptAssembler &call(const std::string &label);
	ScriptAssembler &assign(const Expr &target, const Expr &value);
	ScriptAssembler &ifThen(const Expr &cond, const Body &then, const Body &otherwise = Body());
	ScriptAssembler &repeatUntil(const Body &body, const Expr &cond);
	ScriptAssembler &whileDo(const Expr &cond, const Body &body);
	// cases: the case values and the block of each; a default block when given.
	ScriptAssembler &switchOn(const Expr &ref, const std::vector<std::pair<std::vector<Expr>, Body>> &cases,
	                          const Body &otherwise = Body());
	ScriptAssembler &ret();
	ScriptAssembler &brk();
	ScriptAssembler &loadTot(const std::string &name);
	ScriptAssembler &writeData(const Expr &file, const Expr &ref, int16_t size, int16_t offset);
	ScriptAssembler &readData(const Expr &file, const Expr &ref, int16_t size, int16_t offset);

	// A collisions block (block type 2): its header, then the areas items adds.
	struct CollisionHeader {
		uint8_t handleMouse = 1;
		uint8_t time = 0;      // seconds, or tens of ms when leaveArea or timeArea is set
		uint8_t emptyArea = 0; // area numbers from 1
		uint8_t leaveArea = 0;
		uint8_t timeArea = 0;
	};
	ScriptAssembler &collisions(const CollisionHeader &header, const Body &items);
	// Area items of a collisions block (immediate coordinates; flagsHigh adds the extra
	// byte). Type 0 and 1 take an enter and a leave block, 2, 20 and 21 one block.
	ScriptAssembler &hoverArea(uint8_t type, int16_t left, int16_t top, int16_t width, int16_t height, int16_t key,
	                           int16_t result, int16_t buttons, const Body &enter, const Body &leave);
	ScriptAssembler &clickArea(uint8_t type, int16_t left, int16_t top, int16_t width, int16_t height, int16_t key,
	                           int16_t result, int16_t buttons, const Body &block, int flagsHigh = -1);
	// An input field of type 3 to 10, width in characters; answers for types 5 to 8, a
	// block for the even types.
	ScriptAssembler &inputField(uint8_t type, int16_t left, int16_t top, int16_t width, int16_t height, const Expr &ref,
	                            int16_t font, uint8_t back, uint8_t front, const std::vector<std::string> &answers,
	                            const Body &block);

	// The code placed at TOT offset base, labels resolved.
	Bytes build(uint32_t base) const;
	size_t size() const { return _code.size(); }
	// The offset of a label from the code's start.
	size_t labelOffset(const std::string &name) const;

private:
	struct Open {
		size_t start;
		int count;
	};
	void counted();
	Bytes _code;
	std::vector<Open> _open;
	int _collItems = -1;
	std::map<std::string, size_t> _labels;
	std::vector<std::pair<size_t, std::string>> _fixups;
};

// ---- TOT, EXT and IM files ----

// One item of a resource or EXT table.
struct ResourceItem {
	Bytes data;
	uint16_t width = 0;
	uint16_t height = 1;
	int imIndex = -1;      // resource tables: entry imIndex of the IM file, data.size() its size
	bool packed = false;   // EXT: the data are stored packed (width bit 15)
	bool inCommon = false; // EXT: the data lie in the common EXT file
};

struct TotFile {
	uint32_t variables = 256;    // 32-bit cells
	uint16_t animDataSize = 10;
	uint8_t imNumber = 0;        // header byte 59
	uint8_t extNumber = 1;       // header byte 60
	uint8_t noIm = 1;            // header byte 61
	bool textTable = false;
	bool resourceTable = false;
	std::vector<std::pair<uint16_t, uint16_t>> texts;
	std::vector<ResourceItem> resources;
	ScriptAssembler script;      // runs from its first byte
	std::string startLabel;      // or from this label

	Bytes build() const;
};

// An EXT file of these items; items marked inCommon go into common (a commun.exN file
// that may already hold data) and are named by the one's complement of their offset.
Bytes extFile(const std::vector<ResourceItem> &items, Bytes &common);
// An IM file: a table of LE32 offsets, then the entries.
Bytes imFile(const std::vector<Bytes> &entries);
// A sound resource: a byte, a big-endian 24-bit size and 16-bit rate, the samples.
Bytes soundResource(const Bytes &samples, uint16_t rate, uint32_t claimedSize = 0xFFFFFFFF);
// A .let font: width (bit 7: a width table follows), height, first and last code, glyphs
// of h rows of (w + 7) / 8 bytes, every glyph filled with pattern.
Bytes letFont(uint8_t width, uint8_t height, uint8_t first, uint8_t last, uint8_t pattern = 0xAA,
              bool widthTable = false);
// ---- sprites and palettes ----

// A raw sprite in the header form: 1, 2, 2, then width x height pixels.
Bytes rawSprite(const Bytes &pixels);
// An LZSS sprite in the header form: 1, 2, a form byte other than 2, LE16 count of pixels
// (pixels.size() unless given), 2 unused bytes, the LZSS stream of the pixels.
Bytes lzssSprite(const Bytes &pixels, int count = -1);
// A run-length 4-bit sprite: runs of one colour (0-15) over the rows in order, one byte
// {colour << 4 | 8 | length - 1} for up to 8 pixels, else two {colour << 4 | (length - 1) >> 8,
// (length - 1) & 0xFF} for up to 2,048.
Bytes rle4Sprite(const Bytes &pixels);
// 256 colours of three 6-bit components: colour i is (i, 63 - i, i / 2) masked to 6 bits.
Bytes testPalette6();

// ---- scenery ----

struct StaticPlane {
	uint8_t pict; // 1-based
	uint8_t piece;
	uint8_t order; // 0-9
	int16_t x, y;
	uint8_t transp;
};
struct StaticLayer {
	int16_t background; // resource id, -1 none
	std::vector<StaticPlane> planes;
};
// A static resource: LE16 layer count, LE16 offsets, layers {background, plane count,
// 8-byte planes}.
Bytes staticResource(const std::vector<StaticLayer> &layers);

struct AnimPiece {
	uint8_t pict; // 1-based, 1 to 15
	uint8_t piece;
	int x, y;     // offsets: -383 to 383, a negative one not a multiple of 128
};
struct AnimLayer {
	int16_t first = 0, posX = 0, posY = 0, deltaX = 0, deltaY = 0;
	uint8_t transp = 0;
	std::vector<std::vector<AnimPiece>> frames;
};
// An animation resource: LE16 layer count, LE16 offsets, layers {first, x, y, delta x,
// delta y, transparency byte, frame count, 5-byte pieces}.
Bytes animResource(const std::vector<AnimLayer> &layers);
// A picture's piece table: {left, right, top, bottom} rectangles of 8 bytes.
Bytes pieceTable(const std::vector<std::vector<int16_t>> &rects);

// ---- MULT animations ----

struct MultAnimKey {
	int16_t frame, layer, x, y, order;
};
struct MultFadeKey {
	int16_t frame, fade, palIndex;
	uint8_t flags;
};
struct MultPalKey {
	int16_t frame, cmd;
	int16_t rates[4];
	uint8_t subst[16][4]; // [entry][column], 1-based colours, 0 ends a column
};
struct MultSndKey {
	int16_t frame, cmd, freq, fadeLength, repCount;
};
// A MULT resource: byte counts less one (255 none), 14-byte names, LE16 frame rate, then
// the key tables, each an LE16 count and its records: statics {frame, layer}, four
// objects' animation keys {frame, layer, x, y, order}, 192 bytes of four 16-colour fade
// palettes, fades {frame, fade, palette, flags byte}, palette cycles {frame, cmd, four
// rates, two spare words, 16 x 4 colour bytes}, text keys {frame, cmd, 12 spare words},
// sound keys {frame, cmd, freq, fade length, repeats, 26 spare bytes}.
struct MultFile {
	int statics = 0, anims = 0;
	int16_t frameRate = 10;
	std::vector<std::pair<int16_t, int16_t>> staticKeys;
	std::vector<MultAnimKey> animKeys[4];
	Bytes fadePalettes = Bytes(192, 0);
	std::vector<MultFadeKey> fadeKeys;
	std::vector<MultPalKey> palKeys;
	std::vector<std::pair<int16_t, int16_t>> textKeys; // frame, cmd
	std::vector<MultSndKey> soundKeys;

	Bytes build() const;
};

// ---- goblin scenes ----

struct MapState {
	int16_t animation = 0, layer = 0;
	int16_t spare0 = 0, spare1 = 0;
	bool sound = false; // the sound fields are stored only with this
	int16_t sndSlot = 0, sndFreq = 0, sndRepeat = 0, sndFrame = 0;
};
struct MapObject {
	int16_t x = 0, y = 0;
	uint8_t order = 0;
	int16_t state = 0;
	uint8_t statesFrom = 0;
	// (state 0-39, entry 0-5) -> the entry
	std::map<std::pair<int, int>, MapState> states;
};
// A map-object file: with avo, first the 26 x 28 pass map and item map (one byte per
// cell, rows in order), 40 way points {LE16 x, y} and 20 item positions {x, y, orient};
// then a 132-byte header, three tables (LE16 n, 14 n bytes), the sound names (LE16 n,
// 14-byte names, 28 bytes), the record counts, 8-byte records {x, y, order, spare,
// state}, the goblin count and state blocks, the object count and blocks, the trailing
// table (LE16 n, records of 30 bytes, LE32 flag, 56 or 86 bytes), 50 bytes, and the
// item-to-object table (LE16 flag; then 1456 bytes, LE16 m, 27-byte records with the
// object at offset 20). A state block: 40 x 6 LE32 markers, 160 bytes, the states
// source, a byte, then a 30-byte record per marker.
struct MapObjectsFile {
	bool avo = true;
	int8_t pass[28][26] = {};
	uint8_t items[28][26] = {};
	int16_t wayPoints[40][2] = {};
	int8_t itemPositions[20][3] = {};
	std::vector<int> tableSizes = {0, 0, 0}; // records of the three unused tables
	std::vector<std::string> sounds;
	std::vector<MapObject> goblins, objects;
	int goblinRecords = -1, objectRecords = -1; // record counts other than the lists'
	std::vector<bool> trailing;                  // flags of the trailing records
	bool itemTable = false;
	std::vector<int16_t> itemObjects;

	MapObjectsFile();
	Bytes build() const;
};

// ---- CD ----

struct LicTrack {
	std::string name;
	uint32_t first, last; // CD frames
};
// "gob.lic": version, the count of blocks to skip, the count of tracks, 44 unused bytes,
// the blocks (LE16 size, bytes), then 22-byte records {12-byte name, first, last, 2 bytes}.
// skipCount and trackCount default to the sizes of the lists.
Bytes licFile(const std::vector<Bytes> &skipBlocks, const std::vector<LicTrack> &tracks, uint16_t version = 3,
              int skipCount = -1, int trackCount = -1);

// intro.inf naming fonts, CR LF between them (and after the last when finalEol).
Bytes introInf(const std::vector<std::string> &fonts, bool finalEol);

} // End of namespace GobTest

#endif
