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
	// As the CD has them: "SWORDRES.RIF" and all fourteen cluster files in dir/CLUSTERS, names
	// and labels in upper case; a cluster without resources is named with no groups and its
	// file is empty.
	void writeRelease(const std::string &dir) const;
	Bytes description(bool release = false) const;
	const std::map<uint32_t, Bytes> &resources() const { return _res; }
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

// The standard game's room 1 as busy as its rooms get: a script of the room plays tune 1 in a
// loop (written as "1m2.wav", a square wave of 6000) and the looped ambience (effect 2), and a
// second sprite goes to and fro between room x 200 and 560 on row 250, 4 pixels a cycle.
GameFolder busyRoomGame();
void writeBusyRoom(const std::string &dir);

// The small game of two rooms in the file layout of the PC CD release: CLUSTERS/ with
// "SWORDRES.RIF" and its fourteen clusters, SPEECH/ with "SPEECH1.CLU" (raw packed lines) and
// "SPEECH2.CLU", MUSIC/ with the tunes it plays as WAV files. A new game starts George in room
// 1 (784 x 400, three layers, a parallax, a bar in its walk grid); a click on the key walks him
// round the bar to it, he takes it into the pocket (object 1 of the top bar) and says so; the key
// taken from the bar and used on the door opens it, a click on the open door takes him into
// room 7, whose script shuts the door behind him (effect 168), plays tune 2, walks him in, has
// him speak and ends the game with the end-of-game panel. George carries a note (object 2) from
// the start: the key used with it in the bar has him say they do not go together (the engine's
// script 25, which sets him on script 26). Room 1 plays tune 1 and its looped
// ambience (effect 2). The numbers below are the game's own, for the test that plays it.
namespace SmallGame {

enum : uint32_t {
	kFloor1 = 0x10000,
	kKey = 0x10001,
	kDoor = 0x10002,
	kRoom1 = 0x10003,
	kFloor7 = 0x70000,
	kArrival = 0x70001,
	kGeorge = 0x800000,
	kGeorgeSprites = 0x04060000, // 346 walk, stand and turn frames
	kGeorgeWalk = 0x04060001,    // his mega walk resource
	kGeorgeTalk = 0x04060002,    // mega table of the talk animation
	kTalkTable = 0x04060003,
	kTalkSprite = 0x04060004,
	kGrid1 = 0x06010010,
	kKeySprite = 0x06010011,
	kDoorSprite = 0x06010012, // closed, two steps, open
	kDoorFrames = 0x06010013, // the closed and the open frame
	kDoorOpening = 0x06010014,
	kGrid7 = 0x06070010,
	kNormalPointer = 0x04010000,
	kHoverPointer = 0x04010002,
	kDoorPointer = 0x04010003,
	kKeyIcon = 0x04030002,
	kKeyLuggage = 0x04020000,
	kNoteIcon = 0x04030003,
	kNoteLuggage = 0x04020001
};
const int kKeyNumber = 1;      // pocket object 1
const int kNoteNumber = 2;     // pocket object 2, carried from the start
const int kVarKeyTaken = 720;  // the game's own script variables
const int kVarDoorOpen = 721;
const int kEndVar = 1040;      // 4: the end of the game
const int kAmbienceFx = 2, kDoorFx = 168;
const int kTune1 = 1, kTune2 = 2, kPanelTune = 61;
// Texts: section 0 lines 1-3 (the key's look, the note's, the two used together), section 1
// lines 1-3, section 7 line 1.
enum : uint32_t { kLineLook = 1, kLineNoteLook = 2, kLineNoMatch = 3, kLineKey = 0x10001, kLineLocked = 0x10002, kLineOpened = 0x10003, kLineEnd = 0x70001 };
const char *lineText(uint32_t textId);
const int kTextWidth = 300;
const uint8_t kTextPen = 214;

// Places, in positions (room pixels + 128).
const int kStartX = 481, kStartY = 413;
const GridBar kBar = {400, 400, 400, 520};
const int kKeyX = 250, kKeyY = 466, kKeyW = 16, kKeyH = 8;
const int kAtKeyX = 290, kAtKeyY = 470;
const int kDoorX = 640, kDoorY = 250, kDoorW = 60, kDoorH = 170;
const int kAtDoorX = 670, kAtDoorY = 440, kInDoorY = 400;
const int kArriveX = 400, kArriveY = 420, kWalkInX = 320, kWalkInY = 440;
// Room 7's floor scales George by (kScale7A y + kScale7B) / 256 (256 full size): 180 where he
// arrives, 200 where he stops.
const int kScale7A = 256, kScale7B = -61440;

// George's frames are 20 x 48 with his feet at the bottom middle; rows 0 and 1 spell the frame
// number (or 400 + n for talk frame n) in nine two-pixel bits, 190 for a one and 189 for a
// zero, lowest first; below them his body.
const int kGeorgeW = 20, kGeorgeH = 48;
const uint8_t kBitOne = 190, kBitZero = 189, kBody = 186;
const int kTalkCode = 400;
// Colours: the key, the door's leaf and doorway, the icon (plain, lit), the luggage.
const uint8_t kKeyColour = 251, kDoorLeaf = 240, kDoorway = 242, kIconColour = 251, kIconLit = 252, kLuggageColour = 120;
const uint8_t kNoteColour = 247, kNoteLit = 248, kNoteLuggageColour = 121;
// Room 1's first foreground layer: one block of a colour, in a column of cells of its mask grid
// that George stands in at the start; its parallax: a beam of sparse pixels over the top rows
// of the window (image column c of row l lit when c - l is a multiple of 23).
const uint8_t kMaskColour = 77, kBeamColour = 91;
const int kMaskColumn = 22, kMaskTopRow = 30, kMaskBottomRow = 35, kBeamRows = 30;
// Room pictures: the background pixel of room 1 or 7 at room pixel (x, y).
uint8_t roomPixel(int room, int x, int y);
// Component k (red, green, blue) of a colour of the room's palettes, 6 bits: colours 0-183
// from the room palette, 184-255 from the sprite palette.
uint8_t roomColour(int room, int colour, int k);
// The game font's glyph of a character: width (from 8 to 11), 12 rows of letter (193),
// border (200) and empty pixels.
Frame fontGlyph(uint8_t c);
// The tunes: tune 1 stays at +3000, tune 2 at -3000, the panel's tune swings by 3000 about 0.
const int16_t kTuneLevel = 3000;

// Every resource of the game.
ResourceSet resources();
// The speech clusters and the tune files.
Bytes speechCluster1();
// Writes the whole game into dir.
void write(const std::string &dir);

} // End of namespace SmallGame

} // End of namespace Sword1Data

#endif
