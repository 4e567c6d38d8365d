// Builds Kyrandia data files for the tests, the fuzz seeds and the benchmarks: PAK
// archives, the table file KYRA.DAT, CPS pictures with their run-length and LCW
// encoders, XOR deltas, shapes, FNT fonts and whole game folders of each edition.
// Written from the file formats alone; it shares nothing with the engine.
#ifndef TEST_SUPPORT_KYRA_KYRA_BUILDER_H
#define TEST_SUPPORT_KYRA_KYRA_BUILDER_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace KyraTest {

typedef std::vector<uint8_t> Bytes;

void putLE16(Bytes &b, uint32_t v);
void putLE32(Bytes &b, uint32_t v);
void putBE16(Bytes &b, uint32_t v);
void putBE32(Bytes &b, uint32_t v);
Bytes toBytes(const std::string &s);
std::string toString(const Bytes &b);
bool writeFile(const std::string &path, const Bytes &data);

// A PAK archive: members in order, each name followed by its data offset.
class PakWriter {
public:
	void add(const std::string &name, const Bytes &data) { _members.push_back(std::make_pair(name, data)); }
	// The directory ends with an offset 0 for the last member (its data runs to the end),
	// with the archive's size, or with an empty name after the offset of the end.
	enum Ending { kEndZero, kEndSize, kEndEmptyName };
	Bytes build(Ending ending = kEndEmptyName) const;
	bool write(const std::string &path, Ending ending = kEndEmptyName) const;

private:
	std::vector<std::pair<std::string, Bytes>> _members;
};

// Game feature bits as the table file and the detector know them.
enum {
	kFloppy = 0x01,
	kCD = 0x02,
	kDemo = 0x08,
	kEnglish = 0x10,
	kFrench = 0x20,
	kGerman = 0x40,
	kSpanish = 0x80
};

// Rooms in the built room table: room i shows GEMCUT (even) or FOREST (odd), its east
// exit is room i + 1 and its west exit room i - 1 (both wrapping), no north or south exit.
const int kBuiltRooms = 40;

struct RoomRow {
	uint8_t nameIndex;
	uint16_t north, east, south, west;
};

struct ShapeRow {
	uint8_t imageIndex, x, y, w, h;
	int8_t xOffset, yOffset;
};

// The room and item tables of a game of its own; the edition's defaults where empty.
struct EditionTables {
	std::vector<std::string> roomNames;
	std::vector<RoomRow> rooms;
	std::vector<std::string> items;
};

// The table file, a PAK archive of big-endian entries. Names are given whole
// ("ROOM-TABLE.ROOM.CD"); suffix() gives an edition's ending.
class KyraDatWriter {
public:
	static const char *suffix(uint32_t features); // ".CD", ".DEM" or ""
	static const char *languageSuffix(uint32_t languageFlag); // "ENG", ...

	void index(const std::string &name, uint32_t version, uint32_t game, uint32_t flags);
	void raw(const std::string &name, const Bytes &data) { _pak.add(name, data); }
	void stringList(const std::string &name, const std::vector<std::string> &strings);
	void roomTable(const std::string &name, const std::vector<RoomRow> &rows);
	void shapeTable(const std::string &name, const std::vector<ShapeRow> &rows);
	// Every entry of an edition: INDEX (version 4, game 0), the intro and game tables,
	// every language's item lists for the languages in flags.
	void fullEdition(uint32_t flags, const EditionTables &tables = EditionTables());

	Bytes build() const { return _pak.build(); }
	bool write(const std::string &path) const { return _pak.write(path); }

private:
	PakWriter _pak;
};

// Encoders of the picture formats.
Bytes encodeRunLength(const Bytes &image);         // CPS compression 3
Bytes encodeLCW(const Bytes &data);                 // CPS compression 4, shape data
Bytes encodeXorDelta(const Bytes &from, const Bytes &to); // the WSA frame delta
// Independent decoders, for checking the encoders.
Bytes decodeLCW(const Bytes &data, size_t size);

// A CPS picture of the image (64,000 bytes for a page) with compression 0, 3 or 4.
Bytes cpsFile(int compression, const Bytes &image, const Bytes &palette);

// A shape of w x h pixels (0 transparent). cd puts the CD edition's two leading bytes
// in front; colorTable maps pixel values through a 16-entry table (pixels then hold slot
// numbers 1-15 and table[slot] the colours).
Bytes shapeFile(int w, int h, const Bytes &pixels, bool cd, bool compressed, const Bytes &colorTable = Bytes());
// The run-length stream of a w x h block (zero runs as (0, n) pairs of at most 255).
Bytes shapeRunLength(int w, int h, const Bytes &pixels);

// An FNT font: height rows per line; each glyph its width, rows of background above and
// its rows of 4-bit pixels (width x rows values).
struct Glyph {
	int width = 0;
	int above = 0;
	int rows = 0;
	Bytes pixels;
};
Bytes fontFile(int height, const std::map<int, Glyph> &glyphs, uint16_t format = 0x0500);
// A font whose every printable character is a solid box of colour 1, w wide.
Bytes blockFont(int height, int w);

// A Creative Voice file of 8-bit unsigned samples at about rate Hz.
Bytes vocFile(const Bytes &samples, int rate = 11025);

// A 320x200 picture whose every 16 x 16 block holds its own pattern (block index + 1 in
// its non-zero pixels), as a CPS file of compression 4.
Bytes patternPicture(uint8_t base);
Bytes patternImage(uint8_t base);

// A 768-byte palette: colour i = (i & 63, (i * 2) & 63, (i * 3) & 63).
Bytes testPalette();

// A whole game folder: KYRA.DAT, fonts, PALETTE.COL, the check file and archives.
struct EditionFolder {
	uint32_t features;    // kFloppy/kCD/kDemo and the language
	std::string checkFile; // GEMCUT.EMC, GEMCUT.PAK or DEMO1.WSA
};
EditionFolder floppyEdition(uint32_t language = kEnglish);
EditionFolder cdEdition(uint32_t language = kEnglish);
EditionFolder demoEdition();
// Writes the folder into dir (which must exist); archives hold the files that the
// edition keeps in archives.
bool writeEditionFolder(const std::string &dir, const EditionFolder &edition);

// The lower-case hex MD5 of a file's first megabyte, as the detector computes it.
std::string md5OfFile(const std::string &path);

} // End of namespace KyraTest



namespace KyraTest {

// A room's DAT file: layer thresholds, walk limits, palette strip, a shape list and
// animation scripts (each a 58-byte header and its commands as 16-bit words), and the
// four exits.
struct DatAnimation {
	uint16_t layered = 0, drawY = 0, x = 0, y = 0, width = 2, height = 16, sprite = 0xFF, flipX = 0;
	uint16_t width2 = 0, height2 = 0, dissolve = 0, play = 1;
	std::vector<uint16_t> commands; // without the end marker
};
struct DatShape {
	uint16_t number, x, y, w, h; // x and w in units of 8 pixels
};
struct DatFile {
	uint8_t layers[8] = {0};
	uint16_t walkLimits = 0x8810;
	Bytes palette = Bytes(61, 5);
	bool withShapeList = false;
	std::vector<DatShape> shapes;
	std::vector<DatAnimation> animations;
	uint16_t exits[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}}; // x, y of north, east, south, west
	Bytes build() const;
};

// A WSA movie of the frames (width x height each): a first frame from an empty picture
// (or none: offset 0), the deltas between frames and the loop delta back to frame 0,
// each LCW-packed XOR deltas. cd adds the flags word and, with a 768-byte palette, the
// palette.
struct WsaOptions {
	bool firstFrame = true;
	bool cd = false;
	bool countFlag = false;
	Bytes palette;
};
Bytes wsaFile(const std::vector<Bytes> &frames, int width, int height, const WsaOptions &options = WsaOptions());

} // End of namespace KyraTest
#endif
