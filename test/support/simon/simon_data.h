// Test data for the Simon engine, written from the file formats alone: game-script files
// with an assembler by opcode name, list files, text and tables files, game archives,
// packed Amiga files, sound archives, the speech index and music in each format.
#ifndef TEST_SUPPORT_SIMON_SIMON_DATA_H
#define TEST_SUPPORT_SIMON_SIMON_DATA_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace SimonData {

// A misuse of the builder by a test (an unknown opcode, a wrong operand count): the test
// cannot go on; the message goes to the standard error stream.
[[noreturn]] void builderMisuse(const std::string &what);

// Byte writers.
void putBE16(std::string &s, uint32_t v);
void putBE32(std::string &s, uint32_t v);
void putLE16(std::string &s, uint32_t v);
void putLE32(std::string &s, uint32_t v);
std::string be16(uint32_t v);
std::string be32(uint32_t v);
std::string le16(uint32_t v);
std::string le32(uint32_t v);

// ---- game scripts ----

// The five sets of argument formats.
enum Variant {
	kScriptSimon1Talkie,
	kScriptSimon1Floppy,
	kScriptSimon2Talkie,
	kScriptSimon2Floppy,
	kScriptFeeble
};

// The number of a game-script opcode by its name (the debugger's names); -1 if unknown.
int opcodeNumber(const std::string &name);
// The operand letters of an opcode in a variant, without the closing blank; "" for an
// opcode without operands; false when the variant has no format for it.
bool opcodeLetters(Variant v, int opcode, std::string &letters);

// A B operand naming a variable (the byte 0xFF, then the variable number).
const int kVarFlag = 0x10000;
inline int var(int n) {
	return kVarFlag | n;
}

// One script line in the file's form, and the form the engine compiles it to. Operands:
// B a byte or var(n); I an item number or the codes -1, -3, -5, -7, -9; T a string
// number, -1 (none) or -3; N, S, a, n, p, v a 16-bit word.
class Line {
public:
	explicit Line(Variant v) : _variant(v) {}
	Line &op(const std::string &name, const std::vector<int> &operands = {});
	Line &op(int opcode, const std::vector<int> &operands = {});
	// Bytes as they stand (for damaged lines).
	Line &raw(const std::string &bytes);

	// The file's bytes, 0xFF included.
	std::string file() const { return _file + '\xFF'; }
	// What the line reader keeps, 0xFF included.
	std::string compiled() const { return _compiled + '\xFF'; }

private:
	Variant _variant;
	std::string _file;
	std::string _compiled;
};

struct LineDef {
	int16_t verb = -1, noun1 = -1, noun2 = -1; // subroutine 0 only
	std::string code;                            // file form, ending in 0xFF
};

struct SubroutineDef {
	uint16_t id = 0;
	std::vector<LineDef> lines;
};

// A subroutine block: each subroutine with its lines, then the end mark.
std::string subroutineBlock(const std::vector<SubroutineDef> &subs);

struct RoomDef {
	uint16_t subroutine = 0;
	uint8_t exitState[6] = {0, 0, 0, 0, 0, 0}; // 0 = no exit in the slot
	uint16_t exitItem[6] = {0, 0, 0, 0, 0, 0};
};

struct ObjectDef {
	uint32_t properties = 0;
	std::map<int, int32_t> values; // by bit, for bits 0-15
	uint32_t stringId = 0;
};

struct ItemDef {
	int16_t adjective = 0, noun = 0, state = 0;
	uint16_t sibling = 0, child = 0, parent = 0; // item numbers, 0 = none
	uint16_t classFlags = 0;
	std::vector<RoomDef> rooms;     // written first
	std::vector<ObjectDef> objects; // then these
	bool noChildren() const { return rooms.empty() && objects.empty(); }
};

// A game-script file: header, text block, items 2.. and the first subroutine block.
struct GameScript {
	uint32_t version = 128;
	uint32_t reserve = 0; // item-array reserve R; 0 = the item count
	std::vector<std::string> strings;
	std::vector<ItemDef> items; // items 2, 3, ...
	std::vector<SubroutineDef> subroutines;

	// Item n of the file (n from 2).
	ItemDef &item(int n) { return items[n - 2]; }
	std::string build() const;
};

// Links child under parent in the item list, as the first child.
void linkItems(GameScript &script, int child, int parent);

struct TblEntry {
	std::string name;
	std::vector<std::pair<uint16_t, uint16_t>> ranges; // first and last subroutine
};
std::string tblList(const std::vector<TblEntry> &entries);

struct TextFileEntry {
	std::string name;
	uint16_t end; // strings up to, not including, this number
};
std::string strippedTxt(const std::vector<TextFileEntry> &entries);
// Strings back to back, each ending in a zero.
std::string textFile(const std::vector<std::string> &strings);

// ---- archives and packed files ----

// A game archive: entries by number, empty where not set.
class Archive {
public:
	void set(int entry, const std::string &data) { _entries[entry] = data; }
	// Entry count; the table holds one offset more, the end of the last entry.
	int count() const { return _entries.empty() ? 1 : _entries.rbegin()->first + 1; }
	std::string build() const;

private:
	std::map<int, std::string> _entries;
};

// The non-empty entries of a built archive, by number.
std::map<int, std::string> archiveEntries(const std::string &archive);

// Archive entry numbers of a game (1 Simon 1, 2 Simon 2).
int textEntry(int simon, int n);
int tablesEntry(int simon, int n);
int simon1TuneEntry(int n);
int simon2TuneEntry(int n, bool mt32);
int simon2EffectsEntry(int n);

// A packed Amiga file of data (copies and literal runs, written backwards).
std::string pack(const std::string &data);
// The same with literal runs only.
std::string packLiterals(const std::string &data);
// A packed file of hand-made codes: (value, bit count) pairs in reading order, each value
// most significant bit first, and the unpacked size to announce.
std::string packedCodes(const std::vector<std::pair<uint32_t, int>> &codes, uint32_t unpackedSize);

// ---- sound ----

// PCM WAV of 8-bit unsigned mono samples.
std::string wav8(const std::string &samples, int rate);
// 16-bit mono PCM WAV.
std::string wav16(const std::vector<int16_t> &samples, int rate);
// IMA ADPCM mono WAV of one block with blockAlign bytes.
std::string wavImaAdpcm(const std::vector<int16_t> &samples, int rate, int *blockAlignOut = nullptr);
// A Creative Voice file with one 8-bit block.
std::string voc8(const std::string &samples, int rate);
// A raw entry: a big-endian size, then the samples.
std::string rawEntry(const std::string &samples);
// MP3 and Ogg Vorbis made by lame and oggenc; empty when the tool is missing.
std::string mp3(const std::vector<int16_t> &samples, int rate);
std::string ogg(const std::vector<int16_t> &samples, int rate);
// A test tone of n samples.
std::vector<int16_t> tone(int n, int period = 40, int amplitude = 8000);
std::string tone8(int n, int period = 40);

// A sound archive: its table (sound 0 unused), then sounds 1, 2, ... back to back;
// big-endian offsets where asked. An empty string makes an empty entry.
std::string soundArchive(const std::vector<std::string> &sounds, bool bigEndian = false);
// The speech index and its voices files: speech n (from 1) is voices[n - 1] = {file, WAV}.
struct VoiceIndex {
	std::string idx;
	std::map<int, std::string> files; // voices%d.dat by number
};
VoiceIndex voiceIndex(const std::vector<std::pair<int, std::string>> &voices);
// The Feeble Files' sound block in memory: a table of offsets, then WAV files.
std::string soundBlock(const std::vector<std::string> &wavs);

// ---- music ----

// A Standard MIDI file of type 0 (ppqn 96): a note on channel, a program change first
// when program is 0 or more, a controller-7 volume when volume is 0 or more.
std::string smf(int channel, int note, int ticks, int program = -1, int volume = -1);
// The GMF form of the same events; loop sets the loop byte.
std::string gmf(int channel, int note, int ticks, bool loop, int program = -1);
// Several songs back to back after a count byte.
std::string multipleSmf(const std::vector<std::string> &songs);
// An XMIDI file with one song.
std::string xmidi(int channel, int note, int ticks);
// The demo's format: a length word, then 0xFC, three bytes and the events.
std::string s1dFile(const std::string &events);
std::string s1dNote(int channel, int note, int velocity, int delta);
// A stings file: offsets of the GMF stings, then the stings.
std::string stingsFile(const std::vector<std::string> &gmfs);

// ---- zones: animation scripts and images ----

// The byte orders and opcode widths of the games' zone files.
enum ZoneGame {
	kZoneSimon1, // big-endian, word opcodes
	kZoneSimon2, // big-endian, byte opcodes
	kZoneFeeble  // little-endian, byte opcodes
};

// A VGA opcode's number by name (-1 if unknown); 37 is "SET_SPRITE_OFFSET_Y_BY_VAR" here.
int vgaOpcodeNumber(const std::string &name);
// Its operands in a game: 'w' a word, 'b' a byte; false when the game has no such opcode.
bool vgaOperands(ZoneGame g, int opcode, std::string &layout);

// An animation script assembled by opcode name or number.
class VgaScript {
public:
	explicit VgaScript(ZoneGame g) : _game(g) {}
	VgaScript &op(const std::string &name, const std::vector<int> &operands = {});
	VgaScript &op(int opcode, const std::vector<int> &operands = {});
	// Words and bytes as they stand, in the game's order.
	VgaScript &word(int v);
	VgaScript &raw(const std::string &bytes);
	// The end of the script (opcode 0).
	VgaScript &end() { return op(0); }
	size_t size() const { return _bytes.size(); }
	const std::string &bytes() const { return _bytes; }

private:
	ZoneGame _game;
	std::string _bytes;
};

// A zone's script file: sequences and sprite scripts by id, and palettes of 6-bit colours
// (32 colours of 3 bytes in Simon 1 and 2, 256 in The Feeble Files).
struct ZoneScriptFile {
	ZoneGame game = kZoneSimon1;
	std::vector<std::pair<uint16_t, std::string>> sequences;
	std::vector<std::pair<uint16_t, std::string>> sprites;
	std::vector<std::string> palettes;
	std::string build() const;
	// Where the scripts land in the built file, by their order (sequences, then sprites).
	std::vector<uint32_t> scriptOffsets() const;
};

enum ImageForm {
	kImage4Bit,           // Simon 1 and 2: two pixels a byte, high nibble first
	kImage4BitCompressed, // the column code over byte-columns of two pixels
	kImage8Bit,           // Simon 1 and 2, drawn with palette 12: a byte a pixel
	kImage8BitPacked,     // eight 5-bit pixels in five bytes (compressed bit set)
	kImageFeeble,         // The Feeble Files: a byte a pixel
	kImageFeebleCompressed,
	kImageScrolling       // Simon 2: a strip table of 8-pixel column-coded strips
};

// One image: width x height pixel values (nibbles for 4-bit forms, colours otherwise).
struct ImageDef {
	ImageForm form = kImage4Bit;
	int width = 16, height = 1; // pixels; Simon 1 and 2 widths are multiples of 16
	std::vector<uint8_t> pixels;
	// The flags byte's other bits (Simon 1 and 2).
	uint8_t extraFlags = 0;
};

// An image file: entry 0 unused, images 1, 2, ... in order.
std::string imageFile(ZoneGame g, const std::vector<ImageDef> &images);
// The column code of bytes (repeats of up to 128, copies of up to 128).
std::string columnCode(const std::string &bytes);
// The loose file name of VGA file id of type (1 scripts, 2 images, 3 sounds) on the PC.
std::string vgaFileName(int id, int type);

// ---- icons, charsets and save files ----

// An icon: width x height pixel values 0-15 (0 leaves the screen alone), row by row.
// Simon 2's icons have a second layer.
struct IconDef {
	int width = 24, height = 24;
	std::vector<uint8_t> pixels;
	std::vector<uint8_t> second;
};
// The icons' run code: a control byte below 0x80 and that many bytes plus one, or one
// from 0x80 up and one byte repeated 257 minus it times; unit bytes go together.
std::string iconRuns(const std::string &bytes, int unit = 1);
// Simon 1's PC icon file (little-endian 16-bit offsets, 24 x 24 icons in columns).
std::string pcIconFile(const std::vector<IconDef> &icons);
// Simon 2's (two offsets per icon, two layers of 20 x 20).
std::string simon2IconFile(const std::vector<IconDef> &icons);
// The Amiga's (big-endian 32-bit offsets, four bit planes of 24 rows of 3 bytes).
std::string amigaIconFile(const std::vector<IconDef> &icons);
// The name and contents of an edition's icon file (empty name: none).
std::pair<std::string, std::string> iconFileOf(int edition, const std::vector<IconDef> &icons);

// A glyph of a subtitle font: width x height pixel values, 0 transparent.
struct GlyphDef {
	int width = 0, height = 0;
	std::vector<uint8_t> pixels;
};
// The image file that holds the subtitle font and the text images 1 and 2, with room for
// 8000 and 4000 bytes; the Amiga's form holds its 41-byte glyph records instead.
struct CharsetFile {
	std::string bytes;
	uint32_t image1 = 0, image2 = 0; // where the text images' pixels lie
};
CharsetFile charsetImageFile(ZoneGame g, const std::map<int, GlyphDef> &glyphs);
// The Amiga's records: rows 9 of 4 bytes (bit 7 of the first leftmost), width in byte 40.
CharsetFile amigaCharsetImageFile(const std::map<int, GlyphDef> &glyphs);

// A save game's contents, written as the games write them.
struct SavedItemDef {
	uint16_t parent = 0, sibling = 0, classFlags = 0;
	int16_t state = 0;
	bool hasRoom = false;
	uint16_t linkMask = 0;
	bool hasObject = false;
	uint32_t properties = 0;
	std::vector<int16_t> values; // bits 1-15 of properties, in rising order
	bool hasUserFlags = false;
	int16_t userFlags[4] = {0, 0, 0, 0};
};
struct SaveDef {
	std::string name;
	int nameLength = 18; // 100 in The Feeble Files
	uint32_t itemCount = 0;
	uint32_t marker = 0xFFFFFFFF;
	std::vector<std::pair<uint32_t, uint16_t>> events; // wall-clock second, subroutine
	std::vector<SavedItemDef> items;                  // items 1, 2, ...
	uint16_t variables[255] = {};
	uint16_t slots[10] = {};
	uint16_t flags[32] = {};
	bool feeble = false;
	uint16_t flags3[15] = {}; // words 1 to 15
};
std::string saveFile(const SaveDef &save);

// ---- folders ----

// The kinds of editions a folder can hold.
enum Edition {
	kSimon1DosFloppy, // loose files, MIDI music files
	kSimon1DosCd,     // archive "SIMON.GME", speech and effects
	kSimon1Demo,      // "GDEMO", loose files
	kSimon1Amiga,     // "gameamiga", packed VGA files
	kSimon1Acorn,     // archive "DATA", "GAMEBASE", "STRIPPED"
	kSimon1WinCd,     // as the DOS CD, with effects files per tables file
	kSimon2Floppy,    // archive "SIMON2.GME", "GAME32"
	kSimon2Talkie,    // archive, "GSPTR30", speech index
	kFeeble           // "GAME22", loose files, no text list
};

Variant variantOf(Edition e);
// The name of an edition's game-script file.
const char *gameScriptName(Edition e);
// A small game: strings, a room (item 2) holding an object (item 3), subroutines 1 and
// 101 in the game-script file, subroutine 200 in tables file 1, strings 0x8000 to
// 0x8002 in text file 1; in archive editions those two files are archive entries.
GameScript miniScript(Edition e);
// The folder of that game: every file by name.
std::map<std::string, std::string> miniGame(Edition e);
// The same with a script of the caller's.
std::map<std::string, std::string> miniGame(Edition e, const GameScript &script);
// The strings of text file 1.
std::vector<std::string> miniTexts();
// The subroutines of tables file 1.
std::vector<SubroutineDef> miniTables(Edition e);

// ---- a whole small adventure ----

// A rectangle of the screen, in pixels.
struct ScreenRect {
	int x = 0, y = 0, w = 0, h = 0;
	int midX() const { return x + w / 2; }
	int midY() const { return y + h / 2; }
};

// What the adventure puts where, for the clicks of a player and the checks of what the
// screen shows. The game: a hall (room 1) with a key on the floor and a locked door, and a
// garden (room 2) behind it; the key opens the door, walking through it ends the game.
// Verbs: Walk to (the floor, the door), Pick up and Look at (the key), Use (the key with
// the door).
struct AdventureLayout {
	ZoneGame game = kZoneSimon1;
	// The verb bar (verbs 1 Walk to, 2 Look at, 6 Pick up, 8 Use) and the three buttons
	// of the interface: save, load and quit.
	ScreenRect walkVerb{8, 150, 48, 14}, lookVerb{8, 168, 48, 14}, pickUpVerb{60, 150, 48, 14}, useVerb{60, 168, 48, 14};
	ScreenRect saveButton{280, 150, 32, 14}, loadButton{280, 166, 32, 14}, quitButton{280, 182, 32, 14};
	// In the hall: the key (while it lies there) and the door.
	ScreenRect key{224, 98, 16, 12}, door{272, 62, 16, 48};
	// Text windows: the name line, the messages, the inventory, the save panel.
	ScreenRect nameLine{0, 136, 320, 8}, messages{8, 2, 304, 16}, inventory, panel{80, 46, 128, 48};
	// The first inventory icon.
	ScreenRect firstIcon;
	// The floor: the path's points lie at y floorY, x = 16 i + 8 for i 0 to 19.
	int floorY = 110;
	// Sprites (id, zone): the player, the key, the door closed, opening and open; the
	// subtitle of text location 1 (Simon 2).
	int actorId = 0, actorZone = 1, keyId = 0, doorId = 0, doorOpeningId = 0, doorOpenId = 0, objectZone = 4;
	int subtitleId = 1;
	// The player's frames (images of the actor zone) and where it stands at the start.
	int standFrame = 1, walkFrameA = 2, walkFrameB = 3, talkFrame = 4;
	int actorStartColumn = 4, actorTop = 78, actorHeight = 32;
	// Door images of the hall's zone.
	int doorClosedImage = 3, doorOpenImage = 5;
	// Colours: the interface's background, the verb boxes (unchosen), the window text,
	// the save panel's background, the key's icon, the subtitles.
	int interfaceColour = 226, verbColour = 221, textColour = 239, panelColour = 208, iconColour = 229, subtitleColour = 207;
	// The strings the game prints.
	std::string takeText = "You take the key.", doorText = "The door creaks open.", endText = "You are free! The End.",
	            quitText = "Quit? Press Y or N.", lookText = "A small brass key.";
	// The tune: its note and program.
	int tuneNote = 60, tuneProgram = 5;
	// Sample counts of speech 1 to 3 (taking the key, the end, the key's description) and
	// of effect 1 (8-bit, 11025 Hz).
	int speechSamples[3] = {4410, 6615, 5512};
	int effectSamples = 2205;
	// The player's column in variable 43, the walk's steps left in variable 40.
	int columnVariable = 43, stepsVariable = 40;
	// Hall and garden: item numbers; the key and the door.
	int hallItem = 2, keyItem = 3, doorItem = 4, gardenItem = 5;
	// The floor point nearest to a screen x, and the column the player stands at there.
	static int pointNearest(int x) { return x < 0 ? 0 : (x >= 320 ? 19 : x / 16); }
	static int columnOfPoint(int point) { return 2 * point; }
};

// Simon the Sorcerer 1 on DOS CD (kSimon1DosCd) or Simon the Sorcerer 2 on DOS CD
// (kSimon2Talkie).
const AdventureLayout &adventureLayout(Edition e);
// Every file of the adventure's folder in that release's layout.
std::map<std::string, std::string> adventureGame(Edition e);
// The pictures, for the checks: room 1 (hall) or 2 (garden) at a pixel of the room's 320
// x 134 picture (colours 0-31); a colour of a room's palette (6-bit components); a frame's
// pixel (a nibble, 0 see-through) of the player's 16 x 32 images; the interface at a
// screen pixel of rows 134 to 199.
int adventureRoomPixel(int room, int x, int y);
int adventureRoomColour(int room, int colour, int component);
int adventureActorPixel(int frame, int x, int y);
int adventureInterfacePixel(const AdventureLayout &l, int x, int y);

// Writes name -> bytes into dir (made when missing).
void writeFiles(const std::string &dir, const std::map<std::string, std::string> &files);

} // End of namespace SimonData

#endif
