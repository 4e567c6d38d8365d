// Broken Sword 1 test data: resource files, clusters, objects, texts, script modules, frames and
// room resources, and whole game folders, written from the file formats alone.
#ifndef TEST_SUPPORT_SWORD1_SWORD1_DATA_H
#define TEST_SUPPORT_SWORD1_SWORD1_DATA_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Sword1Data {

typedef std::vector<uint8_t> Bytes;

inline uint32_t id(uint32_t cluster, uint32_t group, uint32_t res) {
	return cluster << 24 | group << 16 | res;
}

void put16(Bytes &b, uint16_t v);
void put32(Bytes &b, uint32_t v);
void set32(Bytes &b, size_t at, uint32_t v);
uint32_t get32(const Bytes &b, size_t at);

// The 20-byte resource head followed by the body.
Bytes withHeader(const char *type, const Bytes &body, uint16_t version = 0, uint32_t decompLength = 0);

// One sprite frame: a 16-byte head (tag, data size, width, height, offsets) and its data.
struct Frame {
	std::string tag; // 4 characters
	uint16_t width, height;
	int16_t offsetX, offsetY;
	Bytes data;
};
// Raw pixels; the decoders' encodings of the same pixels.
Frame rawFrame(uint16_t w, uint16_t h, const Bytes &pixels, int16_t ox = 0, int16_t oy = 0);
Frame runs7Frame(uint16_t w, uint16_t h, const Bytes &pixels, int16_t ox = 0, int16_t oy = 0);
Frame zeroRunsFrame(uint16_t w, uint16_t h, const Bytes &pixels, int16_t ox = 0, int16_t oy = 0);
Frame fillCopyFrame(uint16_t w, uint16_t h, const Bytes &pixels, int16_t ox = 0, int16_t oy = 0);
Bytes encodeRuns7(const Bytes &pixels);
Bytes encodeZeroRuns(const Bytes &pixels);
Bytes encodeFillCopy(const Bytes &pixels);
Bytes frameBytes(const Frame &f);
// A frame resource: head, frame count, offsets, frames.
Bytes frameResource(const std::vector<Frame> &frames);
// A solid w x h frame of one colour.
Frame solidFrame(uint16_t w, uint16_t h, uint8_t colour, int16_t ox = 0, int16_t oy = 0);

// A game font: one glyph per code from 32, each w x h with letter pixels 193 framed by border
// pixels 200; the blank (code 32) is spaceWidth wide and empty.
Frame glyphFrame(uint16_t w, uint16_t h);
Bytes fontResource(int glyphs, uint16_t w = 8, uint16_t h = 10, uint16_t spaceWidth = 10);

// A pointer or luggage resource: a 58-byte head (frames, width, height, hot spot) and frames
// of one colour each (colour + frame number), with a transparent first column.
Bytes pointerResource(uint16_t frames, uint16_t w, uint16_t h, uint16_t hotX, uint16_t hotY, uint8_t colour);

// An object record: 85 words, and for a walking character the 600-entry route after it.
struct ObjectRecord {
	int32_t w[85] = {};
	bool mega = false;
};
enum Word {
	kType = 0, kStatus = 1, kLogic = 2, kPlace = 3, kReturnFlag = 4, kTarget = 5, kScreen = 6, kFrame = 7,
	kResource = 8, kSync = 9, kPause = 10, kX = 11, kY = 12, kMouseX1 = 13, kMouseY1 = 14, kMouseX2 = 15,
	kMouseY2 = 16, kMousePriority = 17, kInteractScript = 21, kGetToScript = 22, kScaleA = 23, kScaleB = 24,
	kAnimX = 25, kAnimY = 26, kTreeLevel = 27, kTreeIds = 28, kTreePcs = 33, kBookmark = 38, kDir = 49,
	kSpeechPen = 50, kSpeechWidth = 51, kSpeechTime = 52, kTextId = 53, kAnimPc = 55, kAnimResource = 56,
	kWalkPc = 57, kEventList = 70, kTalkParams = 80, kMegaResource = 83, kWalkResource = 84
};
// An object whose level-0 script is script (section << 16 | number), with logic and the given status.
ObjectRecord scriptedObject(uint32_t script, int32_t status);
Bytes objectList(const std::vector<ObjectRecord> &objects);
// Texts; an empty text has no line (offset 0).
Bytes textResource(const std::vector<std::string> &texts);
// Animation table entries {x, y, frame}.
Bytes animTable(const std::vector<std::vector<int32_t>> &entries);
// Mega table: per direction 0-7 {animation table, sprite}.
Bytes megaTable(const std::vector<std::pair<uint32_t, uint32_t>> &pairs);
// n colours of 6-bit RGB triplets made by colour(i).
Bytes palette(int n, uint8_t r, uint8_t g, uint8_t b);
// A background of w x h pixels, a foreground layer of 16 x 8 blocks (20-byte head), a mask
// grid for a room of width w and height h whose cells (column, row) name blocks.
Bytes background(int w, int h, uint8_t colour);
Bytes layer(const std::vector<Bytes> &blocks);
Bytes maskGrid(int w, int h, const std::map<std::pair<int, int>, uint16_t> &cells);
// A parallax image of sizeX x sizeY whose lines are runs of the given pixel rows.
Bytes parallax(uint16_t sizeX, uint16_t sizeY, const std::vector<Bytes> &rows);

// A walk grid: each bar {x1, y1, x2, y2} written with its box, deltas and line constant, then
// the nodes {x, y}.
struct GridBar {
	int16_t x1, y1, x2, y2;
};
Bytes walkGrid(const std::vector<GridBar> &bars, const std::vector<std::pair<int16_t, int16_t>> &nodes);
// A mega walk resource: walkFrames per direction and turnFrames; every walk frame of direction
// d moves (frameX[d], frameY[d]), a step (stepX[d], stepY[d]).
struct MegaWalk {
	uint8_t walkFrames, turnFrames;
	int32_t frameX[8], frameY[8], stepX[8], stepY[8];
};
Bytes megaWalkResource(const MegaWalk &m);
// 12 walk frames a direction (steps of 6), 4 turn frames; a frame moves 4 pixels right or left,
// 2 up or down, 3 across and 2 up or down on the diagonals.
MegaWalk standardMegaWalk();

// An effect sample: the 44-byte RIFF WAVE head (channels at byte 22, bits per sample at 34, the
// data length at 40) and the sample bytes; a dataLength other than ~0 is written instead of the
// true one.
Bytes effectSample(const Bytes &data, uint16_t channels, uint16_t bits, uint32_t dataLength = 0xFFFFFFFFu);
// The sample resources of the effects whose rows are known: effects 1, 2, 3, 11, 10, 168, 311.
extern const uint32_t kEffectSamples[7];
// 16-bit samples as little-endian bytes.
Bytes sampleBytes(const std::vector<int16_t> &samples);
// A WAV file of 16-bit samples.
Bytes wavFile(const std::vector<int16_t> &samples, uint32_t rate, uint16_t channels);

// Speech clusters. A raw line is a wave head with "data" at byte 36 and the samples packed in
// runs (a negative word n and one sample standing -n times, or a word n and n samples); the
// demo's form counts the bytes in split words that unpack as two leading samples.
enum SpeechForm { kSpeechRaw, kSpeechDemo, kSpeechCompressed };
Bytes packedSpeech(const std::vector<int16_t> &samples, SpeechForm form);
// The cluster: its index (size, one word per section, each section's table of offset and size
// pairs) and the lines' bytes; an empty line has size 0. Raw and demo offsets count from the
// end of the index, compressed ones from the start of the file.
Bytes speechCluster(const std::vector<std::vector<Bytes>> &sections, SpeechForm form);
// Runs a command line (the encoders); false when it fails.
bool runTool(const std::string &command);

// Script modules: version 13, code[0] script count, code[1 + k] start of script k.
class ScriptModule {
public:
	// Starts script k (scripts are numbered in the order given, from 0).
	ScriptModule &script(int k);
	ScriptModule &label(const std::string &name);
	ScriptModule &push(int32_t v);
	ScriptModule &pushVar(int32_t var);
	ScriptModule &popVar(int32_t var);
	ScriptModule &pushLong(int32_t offset);
	ScriptModule &popLong(int32_t offset);
	ScriptModule &pushWord(int32_t offset);
	ScriptModule &popWord(int32_t offset);
	// A binary or other operator without operand, by name ("IT_PLUS", "IT_NOT" ...).
	ScriptModule &op(const char *name);
	ScriptModule &skip(const std::string &target);
	ScriptModule &skipOnFalse(const std::string &target);
	ScriptModule &skipOnTrue(const std::string &target);
	ScriptModule &switchOn(const std::vector<std::pair<int32_t, std::string>> &cases, const std::string &otherwise);
	// Pushes the arguments, then calls the mcode named (its argument count as pushed).
	ScriptModule &call(const char *mcode, const std::vector<int32_t> &args = {});
	// Calls the mcode with the argCount values pushed before.
	ScriptModule &callPushed(const char *mcode, int32_t argCount);
	// A raw word.
	ScriptModule &word(int32_t w);
	ScriptModule &end();
	// The resource; decompLength 0 takes the code's byte length.
	Bytes build(uint32_t decompLength = 0) const;
	// Position (code word index) of a label, after build.
	int32_t at(const std::string &name) const;

	static int32_t mcodeNumber(const char *name);

private:
	ScriptModule &jump(int32_t op, const std::string &target);
	std::vector<int32_t> _code;
	std::map<int, int32_t> _starts;
	std::map<std::string, int32_t> _labels;
	std::vector<std::pair<size_t, std::string>> _fixups; // jump word index, target
};

// A resource description and its cluster files.
class ResourceSet {
public:
	// Cluster n (from 1) has label names[n - 1].
	ResourceSet();
	void add(uint32_t resourceId, const Bytes &data);
	// Marks a group present with n resources (absent ones inside it as well).
	void reserve(uint32_t cluster, uint32_t group, uint32_t n);
	// "swordres.rif" and the cluster files into dir; clusters without resources are written
	// absent unless keepAll.
	void write(const std::string &dir) const;
	Bytes description() const;
	static const char *const kClusterNames[14];

private:
	std::map<uint32_t, Bytes> _res;
	std::map<std::pair<uint32_t, uint32_t>, uint32_t> _groupSize;
};

// Writes a file (making folders).
void writeFile(const std::string &path, const Bytes &data);

// A whole game folder: every data file named in the data check, resources at the engine's
// compiled-in ids for room 1, the player and the always-open sections, and scripts.
enum FolderKind { kFullGame, kDemo, kNoCd2 };
struct GameFolder {
	ResourceSet res;
	ScriptModule player;  // module of section 128 (1/1/0)
	ScriptModule room1;   // module of section 1 (1/3/0)
	std::vector<ObjectRecord> room1Objects;  // section 1 (2/3/0); object 0 is the floor
	std::vector<ObjectRecord> playerObjects; // section 128 (2/1/0); object 0 is the player
	// Writes everything into dir.
	void write(const std::string &dir, FolderKind kind) const;
};
// The control panel's resources (cluster 4, group 5, and the Czech fonts): fonts whose glyphs are
// w x 12 blocks of one colour (the highlight font another), the palette, backgrounds, buttons of
// two frames, the knob's nine and the lights' seventeen frames; the group holds 29 resources.
void addPanelResources(ResourceSet &res);

// The folder the end-to-end tests play: room 1's three layers, masks, palettes and parallax
// 06010008; the player stands at the start position on floor 0x10000; a sprite of room 1
// moves 2 pixels right each cycle and counts its cycles in script variable 500; the known effects
// have samples (kEffectSamples), section 0 its script 6, and the panel its resources.
GameFolder standardGame();

} // End of namespace Sword1Data

#endif
