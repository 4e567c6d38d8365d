// Builds Saga game data for the tests, the fuzz seeds and the benchmarks: resource files
// (RSC and MacBinary), patch tables, pictures, scene resources, chapter resources and
// whole game folders of each published version, with the MD5 rows that name them.
#ifndef TEST_SUPPORT_SAGA_SAGA_BUILDER_H
#define TEST_SUPPORT_SAGA_SAGA_BUILDER_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace SagaData {

// Bytes in one byte order.
class Bytes {
public:
	explicit Bytes(bool bigEndian = false) : _be(bigEndian) {}
	Bytes &u8(int v) {
		_s += (char)(v & 0xFF);
		return *this;
	}
	Bytes &u16(int v);
	Bytes &u32(uint32_t v);
	Bytes &u16le(int v);
	Bytes &u32le(uint32_t v);
	Bytes &u16be(int v);
	Bytes &u32be(uint32_t v);
	Bytes &raw(const std::string &data) {
		_s += data;
		return *this;
	}
	Bytes &zeros(size_t n) {
		_s.append(n, '\0');
		return *this;
	}
	const std::string &str() const { return _s; }
	size_t size() const { return _s.size(); }
	bool bigEndian() const { return _be; }

private:
	std::string _s;
	bool _be;
};

// File type bits of the game descriptions.
enum FileType {
	kResource = 0x1,
	kScript = 0x2,
	kSound = 0x4,
	kVoice = 0x8,
	kMusic = 0x20,
	kMusicGM = 0x40,
	kMusicFM = 0x80,
	kPatch = 0x100,
	kMacBinary = 0x200,
	kSwapEndian = 0x400
};

// ---- containers ----

// An RSC file: the resources in order, the {offset, size} table, the 8-byte trailer.
std::string makeRsc(const std::vector<std::string> &resources, bool bigEndian);
// The same with a sparse table: absent ids are empty resources.
std::string makeRsc(const std::map<uint32_t, std::string> &resources, bool bigEndian);

struct MacResource {
	uint32_t type; // four characters, e.g. 'Midi'
	uint16_t id;
	std::string data;
};
const uint32_t kMidiType = 0x4D696469;
// A resource fork with a map of the resources (each stored as a 32-bit size then data).
std::string makeResourceFork(const std::vector<MacResource> &resources);
// A MacBinary file of a data fork and a resource fork.
std::string makeMacBinary(const std::string &dataFork, const std::string &resourceFork, const std::string &name = "x");

// The last resource of a patch file: {subject id, patch id} pairs.
std::string makePatchTable(const std::vector<std::pair<uint32_t, uint32_t>> &pairs, bool bigEndian);

// ---- pictures ----

// Pixels (width x height) into the banked layout of four interleaved rows.
std::vector<uint8_t> bankRows(const std::vector<uint8_t> &pixels, int width, int height);
// The run-length stream of a banked buffer; uses all six kinds of run where they fit.
std::string encodeRLE(const std::vector<uint8_t> &banked);
// A whole picture resource; upsideDown stores the rows bottom first (as IHNM does).
std::string makeImage(int width, int height, const std::vector<uint8_t> &pixels, const std::vector<uint8_t> &palette,
                      bool bigEndian, bool upsideDown = false);
// A picture whose pixel (x, y) has the colour color(x, y).
std::vector<uint8_t> paintPicture(int width, int height, const std::function<int(int, int)> &color);
// Deterministic test patterns.
std::vector<uint8_t> patternPixels(int width, int height, int seed);
std::vector<uint8_t> rampPalette(int seed);

// ---- fonts ----

// One glyph: width and advance in pixels, and its rows as bit masks (bit width - 1 - x
// is pixel x, so the leftmost pixel is the highest bit).
struct GlyphSpec {
	int width;
	int tracking;
	std::vector<uint32_t> rows;
};
// A font resource: header, the four tables, the glyph rows. Glyphs are laid out in code
// order (reverse order with reversed) from byte 0, where character 33 sits as the
// games' fonts have it.
std::string makeFont(int height, const std::map<int, GlyphSpec> &glyphs, bool bigEndian, bool reversed = false);
// The builder's font: every printable code with a glyph of its own, the space 3 wide.
std::map<int, GlyphSpec> standardGlyphs(int height);

// ---- animations ----

// A frame's run stream, marker by marker (multi-byte operands big-endian).
class FrameStream {
public:
	explicit FrameStream(bool longForm) : _long(longForm), _b(true) {}
	FrameStream &start(int x, int y);
	FrameStream &literal(const std::vector<uint8_t> &bytes);     // 1 to 64 bytes
	FrameStream &longLiteral(const std::vector<uint8_t> &bytes); // any count
	FrameStream &fill(int count, int value);                      // 1 to 64
	FrameStream &longFill(int count, int value);
	FrameStream &rowEnd(int dx, int dy);
	FrameStream &reposition(int offset);
	FrameStream &skip(int count); // 1 to 64
	FrameStream &noop();
	FrameStream &end();
	FrameStream &raw(const std::string &bytes) {
		_b.raw(bytes);
		return *this;
	}
	const std::string &str() const { return _b.str(); }

private:
	bool _long;
	Bytes _b;
};

// A whole w x h picture as one frame: runs of fills and literals, row by row, writing
// up to the last pixel.
std::string fullFrame(const std::vector<uint8_t> &pixels, int width, int height, bool longForm);

// An animation resource: header (width and height in the byte order), then the frames.
// loopByte 0: no loop.
std::string makeAnimation(int width, int height, const std::vector<std::string> &frames, int loopByte, bool bigEndian,
                          int startOffset = 0);

// A cutaway table: {background, animation, cycles, frame rate} rows, little-endian.
std::string makeCutawayTable(const std::vector<std::vector<int>> &rows);

// ---- sound samples ----

// A square wave of 16-bit samples, each half wave period samples long.
std::vector<int16_t> squareWave(int samples, int period);
// A RIFF WAVE file of 16-bit PCM (interleaved when stereo).
std::string makeWav(const std::vector<int16_t> &samples, int rate, int channels);
// A Creative Voice File with one block of 8-bit unsigned samples.
std::string makeVoc(const std::vector<uint8_t> &samples, int rate);
// 16-bit samples as bytes in the given order.
std::string pcmBytes(const std::vector<int16_t> &samples, bool bigEndian);

// A Standard MIDI file of one track: a note on channel 0 and the track's end after
// ticks ticks.
std::string makeSmf(int ticks, int note = 60);

// ---- sprites and actors ----

struct SpriteSpec {
	int xAlign, yAlign, width, height;
	std::vector<uint8_t> pixels; // width x height, 0 transparent
};
// A sprite list: count, offsets (32-bit with the big header, else 16-bit), the images.
std::string makeSpriteList(const std::vector<SpriteSpec> &sprites, bool big, bool bigEndian);
// The images' run-length form: (transparent count, literal count, literals) pairs.
std::string encodeSpriteRLE(const std::vector<uint8_t> &pixels);
// A block of one colour with a transparent border column.
SpriteSpec blockSprite(int width, int height, int color, int xAlign = 0, int yAlign = 0);

// A frame list: records of four {first frame, frame count} entries (right, left, back,
// front).
typedef std::vector<std::pair<int, int>> FrameRecord;
std::string makeFrameList(const std::vector<FrameRecord> &records, bool bigEndian);
// Every slot of record t starting at frame t with one frame, walking frames 1 to 3.
std::vector<FrameRecord> standardFrames();

// An IHNM actor record of 228 bytes; what the spec names zero stays zero.
struct IhnmActorSpec {
	int flags = 0, nameIndex = 0, scene = 0, x = 0, y = 0, z = 0;
	int spriteList = 0, frameList = 0, script = 0, speechColor = 0;
	int action = 0, facing = 0;
	// Non-zero breaks a field that must be 0 (at that record offset).
	int brokenOffset = 0;
};
std::string makeIhnmActor(const IhnmActorSpec &a);
// An IHNM object record of 52 bytes.
std::string makeIhnmObject(int nameIndex, int scene, int x, int y, int image, int script, int frameList = 0);

// ---- scripts ----

// Assembles byte code: opcodes by mnemonic, operands little-endian, labels patched when
// the code is taken. base: the offset of the code's first byte in its module.
class ScriptAssembler {
public:
	ScriptAssembler(bool ihnm, int base) : _ihnm(ihnm), _base(base) {}

	ScriptAssembler &op(const std::string &mnemonic);                              // no operands
	ScriptAssembler &constint(int value);                                          // opConstint
	ScriptAssembler &strlit(int value);                                            // opStrlit
	ScriptAssembler &var(const std::string &mnemonic, int mode, int offset);       // mode byte, word
	ScriptAssembler &jump(const std::string &mnemonic, const std::string &label);  // word target
	ScriptAssembler &call(int argc, const std::string &label);                     // opCall, module mode
	// opCcall (keepResult) or opCcallV of a function by its name in the game's table.
	ScriptAssembler &ccall(const std::string &function, int argc, bool keepResult = true);
	ScriptAssembler &enter(int bytes);
	ScriptAssembler &switchJump(const std::vector<std::pair<int, std::string>> &cases, const std::string &fallback);
	ScriptAssembler &randomJump(int count, int total, const std::vector<std::pair<int, std::string>> &pairs);
	ScriptAssembler &speak(int strings, int actor, int flags);
	ScriptAssembler &reply(int reply, int flags, int bit);
	ScriptAssembler &animate(int d);
	ScriptAssembler &byte8(int v);
	ScriptAssembler &word(int v);
	ScriptAssembler &label(const std::string &name);
	// Offset in the module of the next byte, or of a placed label.
	int here() const { return _base + (int)_code.size(); }
	int address(const std::string &label) const;
	// The code with every label patched; a label never placed throws.
	std::string code() const;

	static int opcode(const std::string &mnemonic);
	static int functionNumber(bool ihnm, const std::string &name);

private:
	void target(const std::string &label);
	bool _ihnm;
	int _base;
	std::string _code;
	std::map<std::string, int> _labels;
	std::vector<std::pair<size_t, std::string>> _fixups;
};

// Steps of a game's scripts. The function pops the arguments in the order given, so they
// are pushed last first; the result is kept on the stack with keepResult.
void callFunction(ScriptAssembler &a, const char *function, const std::vector<int> &args, bool keepResult = false);
// The protagonist says module string s and the thread waits until he is done.
void protagonistSays(ScriptAssembler &a, int s);
// Jumps to label unless the thread's action variable holds verb.
void unlessAction(ScriptAssembler &a, int verb, const std::string &label);

// Where a module's code starts: after the 10-byte header and its entry table.
inline int moduleCodeBase(int entries) {
	return 10 + 4 * entries;
}

// A module code resource: header, the entry table (name and code offsets), the code.
std::string makeModule(const std::vector<int> &entryOffsets, int staticSize, const std::string &code, bool bigEndian);

struct ModuleSpec {
	std::string code; // the whole module resource (makeModule)
	std::vector<std::string> strings;
	std::vector<int> voices; // empty: no voice table
};

// A module's code, written entry by entry.
class ModuleCode {
public:
	ModuleCode(bool ihnm, int entries) : _a(ihnm, moduleCodeBase(entries)) {}
	// Starts the next entry and returns its assembler.
	ScriptAssembler &entry();
	// An entry that only returns.
	void emptyEntry() { entry().op("opReturnV"); }
	// A thing's entry: on verb take it is taken with the effect's sound and string 1 said; on
	// verb look, string 2 is said.
	void takeEntry(int take, int look, int object, int effect);
	// The little-endian module with its static words and strings.
	ModuleSpec module(int staticSize, const std::vector<std::string> &strings) const;

private:
	ScriptAssembler _a;
	std::vector<int> _entries;
};

// ---- scene resources ----

std::string makeLUT(const std::vector<int> &descriptions, bool bigEndian);

struct SceneSpec {
	int flags = 0;
	int minScaleRow = 0, fullScaleRow = 0;
	int module = 0, sceneScript = 0, startScript = 0;
	int music = -1;
	// (resource type number, data) in list order.
	std::vector<std::pair<int, std::string>> resources;
	// Not empty: written as the description instead of the 16 bytes.
	std::string rawDescription;
	// Not empty: written as the resource list instead of the built one.
	std::string rawList;
};
std::string makeSceneDescription(const SceneSpec &spec, int listResource, bool bigEndian);
std::string makeResourceList(const std::vector<std::pair<int, int>> &entries, bool bigEndian);

struct Entry {
	int x, y, z, facing;
};
std::string makeEntryList(const std::vector<Entry> &entries, bool bigEndian);
// A hit zone record: flags, areas, verb, name and script, then each area's points (x, y
// pairs). The point count is little-endian in every game.
std::string makeHitZone(int flags, int verb, int name, int script, const std::vector<std::vector<int>> &areas,
                        bool bigEndian);
// An object or action map: the zone count, then the zones.
std::string makeObjectMap(const std::vector<std::string> &zones, bool bigEndian);
// A string table: 16-bit offsets, then the terminated strings.
std::string makeStrings(const std::vector<std::string> &strings, bool bigEndian);

// ---- isometric scenes (ITE) ----

// A tile picture: 32 columns by height rows; -1 leaves the pixel as it was.
struct IsoTileSpec {
	int height = 16;
	int attributes = 1; // low four bits: the mask rule
	int terrainMask = 0;
	int terrainKinds = 0; // high four bits foreground kind, low four background kind
	std::vector<int> pixels; // 32 x height; empty: every pixel colour 50
};
// The tile image resource: the 8-byte directory, then each tile's rows of (skip, run,
// pixels) pairs closed by a skip that passes column 31.
std::string makeIsoTiles(const std::vector<IsoTileSpec> &tiles, bool bigEndian);

struct IsoPlatformSpec {
	int metaTile = 0, height = 0, highestPixel = 0;
	int rowMask = 0xFF, columnMask = 0xFF;
	int tiles[8][8] = {}; // [u][v]
};
// 136 bytes a platform.
std::string makeIsoPlatforms(const std::vector<IsoPlatformSpec> &platforms, bool bigEndian);

// The 514-byte tile map: the edge type, a reserved byte, 16 x 16 meta tile numbers [u][v].
std::string makeIsoTileMap(int edgeType, const std::vector<std::vector<int>> &metaTiles, bool bigEndian);
// Every place of the map the same meta tile.
std::string makeIsoTileMap(int edgeType, int metaTile, bool bigEndian);

struct IsoMetaTileSpec {
	int highestPlatform = 0, highestPixel = 0;
	int stack[16] = { 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
};
// 36 bytes a meta tile.
std::string makeIsoMetaTiles(const std::vector<IsoMetaTileSpec> &metaTiles, bool bigEndian);

struct IsoMultiSpec {
	int stateOffset = 0; // bytes from the start of the state data
	int u = 0, v = 0, h = 0, uSize = 1, vSize = 1, stateCount = 1, currentState = 0;
};
// Doors and other multi-tile objects: the count, 14-byte records, then the state data.
std::string makeIsoMulti(const std::vector<IsoMultiSpec> &objects, const std::vector<int> &stateData, bool bigEndian);

// Resource type numbers of an ITE scene's isometric tables.
enum {
	kIsoTypeImages = 8,
	kIsoTypeMap = 9,
	kIsoTypePlatforms = 10,
	kIsoTypeMetaTiles = 11,
	kIsoTypeMulti = 22
};

// A whole isometric scene's four tables (and a one-door multi table): a 16 x 16 map of
// floor with a wall of tile 3 along u = 4 of map place (7, 7) and a door at its tiles
// (6, 6) and (6, 7); floor tiles colour 50 (terrain kind 0), walls colour 60 (kind 3).
std::vector<std::pair<int, std::string>> isoPlainResources(bool bigEndian);

// ---- the ITE puzzle ----

// The fifteen pieces' sprites (the sprite list of actor 0x20B0): each a block of colour
// 120 + piece just large enough for the piece's outline, anchored at its top-left.
std::vector<SpriteSpec> puzzlePieceSprites();

// The IHNM chapter description: sixteen little-endian fields, 54 bytes.
struct MetaSpec {
	int sceneIndex = 0, objectCount = 0;
	int32_t objectsStrings = 0, inventorySprites = 0, mainSprites = 0, objects = 0;
	int actorCount = 0;
	int32_t actorsStrings = 0, actors = 0, protagonistPortraits = 0;
	int protagonistStateCount = 0;
	int32_t protagonistStates = 0, cutawayList = 0, songTable = 0;
};
std::string makeMetaResource(const MetaSpec &meta);

// ---- game versions ----

struct FileSpec {
	std::string name;
	int type;
};

// One published version as the builder knows it.
struct GameRow {
	int row;
	std::string name; // "ite" or "ihnm"
	int gameId;
	bool ihnm;
	bool bigEndian;
	bool macintosh;
	std::vector<FileSpec> files;
	std::vector<std::string> md5Files; // the files whose sums name the version
	int startScene;
	int sceneLUT; // resource number of the scene table
	std::vector<int> fonts; // font resources, in font id order
	int moduleLUT;
	int mainStrings;
	int language;
	int features;
};
const std::vector<GameRow> &gameRows();

// A game folder of one version: its files, filled with resources, and the MD5 rows.
class GameBuilder {
public:
	explicit GameBuilder(int row);

	const GameRow &row() const { return _row; }
	bool bigEndian() const { return _row.bigEndian; }

	// A resource of the first file with a type bit of fileType (serial 0).
	void put(int fileType, uint32_t id, const std::string &data);
	// A resource of the named file.
	void putIn(const std::string &fileName, uint32_t id, const std::string &data);
	const std::string *get(const std::string &fileName, uint32_t id) const;
	// A file written exactly as given, replacing what the builder would write.
	void rawFile(const std::string &name, const std::string &data) { _raw[name] = data; }
	// A fresh resource number of the main file.
	uint32_t allocate() { return _nextId++; }

	// A scene at LUT entry number; returns the description's resource number.
	uint32_t addScene(int number, const SceneSpec &spec);
	// A scene at a description resource of its own (the intro's); returns that number.
	uint32_t addSceneAt(uint32_t descriptionResource, const SceneSpec &spec);
	// Module number of the module table (16- or 22-byte entries), its resources in the
	// script file.
	void addModule(int number, const ModuleSpec &module, int lutEntrySize = 22);
	// IHNM: a chapter with its description and the resources it names.
	MetaSpec addChapter(int chapter, int sceneIndex);
	// Whether the version's animation frames use the long form.
	bool longFrames() const { return _row.ihnm || _row.macintosh; }
	// The sprite list of main resource id; frames of every built actor.
	void putSprites(uint32_t id, const std::vector<SpriteSpec> &sprites);
	// A whole intro: ITE's nine scenes (description resources 1538 to 1567) or IHNM's
	// pictures and animations (30 to 35), then the first game scene with a picture of
	// seed 99 (and, for IHNM, chapter 8 naming it).
	void addIntro();

	// The bytes of a file as written.
	std::string fileBytes(const std::string &name) const;
	// "<game id> <md5> <file name>" lines for every file of the version's MD5 rows.
	std::string md5Rows() const;
	// Writes every file and, unless withoutMd5, the rows as "saga-md5.txt".
	void writeTo(const std::string &dir, bool withoutMd5 = false) const;

	// Colours of the interface pictures and sprites the builder puts in every game.
	enum {
		kMainPanelColor = 20,
		kConversePanelColor = 21,
		kOptionPanelColor = 22,
		kVerbSpriteColor = 160, // + sprite number
		kPortraitColor = 200    // + sprite number
	};

private:
	const FileSpec *fileOf(int fileType) const;
	void addInterface(bool demo);
	void addMusic();

	GameRow _row;
	std::map<std::string, std::map<uint32_t, std::string>> _resources;
	std::map<std::string, std::string> _raw;
	std::vector<int> _lut;
	uint32_t _nextId;
	std::vector<int> _fxTables; // IHNM: per chapter, the sound resource of its effects
	std::vector<std::vector<int>> _modules; // module table rows: code, strings, voices
	int _moduleLUTEntrySize = 22;
	uint32_t _nextScriptId = 10;
};

// The MD5 of the first 5000 bytes, as 32 lower-case hex digits.
std::string md5First5000(const std::string &data);

} // End of namespace SagaData

#endif
