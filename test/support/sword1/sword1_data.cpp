// Broken Sword 1 test data: resource files, clusters, objects, texts, script modules, frames and
// room resources, and whole game folders, written from the file formats alone.
#include "support/sword1/sword1_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace Sword1Data {

// Builds Broken Sword 1 game data as byte vectors and writes it out as game folders. Little-endian
// writers append to a growing vector; the encoders and frame builders feed the resource builders,
// several of which go through withHeader. Finished bytes enter a ResourceSet under an id, and its
// description() derives the index whose offsets must agree with the order in which write() and
// writeRelease() join the cluster files. ScriptModule collects words first and resolves labels
// only in build(). The game builders at the end combine these parts, and unknown script names or
// uncodable pixels abort the process.
void put16(Bytes &b, uint16_t v) {
	b.push_back((uint8_t)v);
	b.push_back((uint8_t)(v >> 8));
}

void put32(Bytes &b, uint32_t v) {
	for (int i = 0; i < 4; i++)
		b.push_back((uint8_t)(v >> (8 * i)));
}

// Overwrites four bytes that already exist, so at + 3 must lie inside b. parallax() needs it to
// fill in row offsets that are unknown while its table is being laid out.
void set32(Bytes &b, size_t at, uint32_t v) {
	for (int i = 0; i < 4; i++)
		b[at + i] = (uint8_t)(v >> (8 * i));
}

// The top byte is made unsigned before its shift, because a value of 0x80 or more moved up by 24
// bits would reach the sign bit of an int. The three lower bytes fit in an int as they are.
uint32_t get32(const Bytes &b, size_t at) {
	return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// Puts a 20-byte header before the body: six bytes of type, two of version, four of stored length,
// the word NONE and four of unpacked length. frameResource() counts these 20 bytes in its offsets,
// so the header size and that sum have to change together.
Bytes withHeader(const char *type, const Bytes &body, uint16_t version, uint32_t decompLength) {
	Bytes out(6, 0);
	// Copies at most six characters and no terminator: "Sprite" fills the field, while "Text"
	// leaves two zero bytes after it.
	memcpy(out.data(), type, strlen(type) < 6 ? strlen(type) : 6);
	put16(out, version);
	put32(out, (uint32_t)body.size());
	out.insert(out.end(), {'N', 'O', 'N', 'E'});
	// Zero stands for "same as the body". Another value is written unchanged, so a caller can
	// state an unpacked length that differs from the bytes that follow.
	put32(out, decompLength ? decompLength : (uint32_t)body.size());
	out.insert(out.end(), body.begin(), body.end());
	return out;
}

static Frame makeFrame(const char *tag, uint16_t w, uint16_t h, int16_t ox, int16_t oy, const Bytes &data) {
	Frame f;
	f.tag = tag;
	f.width = w;
	f.height = h;
	f.offsetX = ox;
	f.offsetY = oy;
	f.data = data;
	return f;
}

// A run of 2 to 128 equal pixels becomes its length less one and the colour, and a lone pixel is
// written as itself. Since 1 to 127 are read as counts, a lone pixel must be 0 or at least 128.
// For example, 5 5 5 200 becomes 2 5 200.
Bytes encodeRuns7(const Bytes &pixels) {
	Bytes out;
	size_t i = 0;
	while (i < pixels.size()) {
		size_t run = 1;
		// The limit of 128 keeps the count byte at 127 or less, below the values that stand for
		// lone pixels. It also splits longer runs: 129 pixels of colour 5 leave one 5 over, which
		// ends in the abort below.
		while (i + run < pixels.size() && pixels[i + run] == pixels[i] && run < 128)
			run++;
		if (run >= 2) {
			out.push_back((uint8_t)(run - 1));
			out.push_back(pixels[i]);
		} else if (pixels[i] == 0 || pixels[i] >= 128) {
			out.push_back(pixels[i]);
		} else {
			fprintf(stderr, "encodeRuns7: a lone pixel %d cannot be coded\n", pixels[i]);
			abort();
		}
		i += run;
	}
	return out;
}

// Copies nonzero pixels and replaces a stretch of zeros with a zero and its length, so 7 0 0 0 9
// becomes 7 0 3 9. A single zero therefore grows to two bytes, 0 1.
Bytes encodeZeroRuns(const Bytes &pixels) {
	Bytes out;
	size_t i = 0;
	while (i < pixels.size()) {
		if (pixels[i]) {
			out.push_back(pixels[i++]);
			continue;
		}
		size_t run = 0;
		// The length has to fit in one byte, so 300 zeros come out as two pairs, 0 255 and 0 45.
		while (i + run < pixels.size() && pixels[i + run] == 0 && run < 255)
			run++;
		out.push_back(0);
		out.push_back((uint8_t)run);
		i += run;
	}
	return out;
}

// The output alternates between a fill count, followed by a colour if it is not zero, and a copy
// count followed by that many pixels. Runs of three or more are filled and the rest is copied: 1 2
// 5 5 5 becomes 0 2 1 2 and then 3 5 0.
Bytes encodeFillCopy(const Bytes &pixels) {
	Bytes out;
	size_t i = 0;
	while (i < pixels.size()) {
		size_t run = 1;
		while (i + run < pixels.size() && pixels[i + run] == pixels[i] && run < 255)
			run++;
		if (run >= 3) {
			out.push_back((uint8_t)run);
			out.push_back(pixels[i]);
			i += run;
			// An empty copy closes the fill. Without it the next fill count would stand where a
			// copy count is due.
			out.push_back(0);
			continue;
		}
		out.push_back(0);
		size_t copy = 0;
		while (i + copy < pixels.size() && copy < 255) {
			size_t ahead = 1;
			while (i + copy + ahead < pixels.size() && pixels[i + copy + ahead] == pixels[i + copy] && ahead < 3)
				ahead++;
			// Ends the copy just before a run worth filling. The first pixel cannot end it,
			// because the run measured at i was shorter than three, so copy is at least 1 and the
			// outer loop moves on.
			if (ahead >= 3)
				break;
			copy++;
		}
		out.push_back((uint8_t)copy);
		out.insert(out.end(), pixels.begin() + i, pixels.begin() + i + copy);
		i += copy;
	}
	return out;
}

Frame rawFrame(uint16_t w, uint16_t h, const Bytes &pixels, int16_t ox, int16_t oy) {
	return makeFrame("RAW ", w, h, ox, oy, pixels);
}

Frame runs7Frame(uint16_t w, uint16_t h, const Bytes &pixels, int16_t ox, int16_t oy) {
	return makeFrame("RLE7", w, h, ox, oy, encodeRuns7(pixels));
}

Frame zeroRunsFrame(uint16_t w, uint16_t h, const Bytes &pixels, int16_t ox, int16_t oy) {
	return makeFrame("RLE0", w, h, ox, oy, encodeZeroRuns(pixels));
}

Frame fillCopyFrame(uint16_t w, uint16_t h, const Bytes &pixels, int16_t ox, int16_t oy) {
	return makeFrame("PIC ", w, h, ox, oy, encodeFillCopy(pixels));
}

Frame solidFrame(uint16_t w, uint16_t h, uint8_t colour, int16_t ox, int16_t oy) {
	return rawFrame(w, h, Bytes((size_t)w * h, colour), ox, oy);
}

Frame glyphFrame(uint16_t w, uint16_t h) {
	Bytes pixels((size_t)w * h, 0);
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			pixels[y * w + x] = (x == 0 || x == w - 1 || y == 0 || y == h - 1) ? 200 : 193;
	return rawFrame(w, h, pixels);
}

// Frame 0 is a blank of its own width for the space, and the frames after it are identical boxes.
// A caller passing 224 gets one frame for each character code from 32 to 255.
Bytes fontResource(int glyphs, uint16_t w, uint16_t h, uint16_t spaceWidth) {
	std::vector<Frame> frames;
	frames.push_back(rawFrame(spaceWidth, h, Bytes((size_t)spaceWidth * h, 0)));
	for (int i = 1; i < glyphs; i++)
		frames.push_back(glyphFrame(w, h));
	return frameResource(frames);
}

// Five 16-bit fields are padded with zeros to byte 58, where the pixels of the frames follow one
// after another. Column 0 of a frame is zero and the rest is colour + f, so with colour 100 and
// three frames the colours 100, 101 and 102 tell the frames apart.
Bytes pointerResource(uint16_t frames, uint16_t w, uint16_t h, uint16_t hotX, uint16_t hotY, uint8_t colour) {
	Bytes out;
	put16(out, frames);
	put16(out, w);
	put16(out, h);
	put16(out, hotX);
	put16(out, hotY);
	out.resize(58, 0);
	for (uint16_t f = 0; f < frames; f++)
		for (uint16_t y = 0; y < h; y++)
			for (uint16_t x = 0; x < w; x++)
				out.push_back(x == 0 ? 0 : (uint8_t)(colour + f));
	return out;
}

// Writes a 16-byte head and then the data. The length field is that of the encoded data, which
// equals width times height only for raw frames. The tag is padded with spaces or cut to four
// bytes.
Bytes frameBytes(const Frame &f) {
	Bytes out(f.tag.begin(), f.tag.end());
	out.resize(4, ' ');
	put32(out, (uint32_t)f.data.size());
	put16(out, f.width);
	put16(out, f.height);
	put16(out, (uint16_t)f.offsetX);
	put16(out, (uint16_t)f.offsetY);
	out.insert(out.end(), f.data.begin(), f.data.end());
	return out;
}

Bytes frameResource(const std::vector<Frame> &frames) {
	Bytes body;
	put32(body, (uint32_t)frames.size());
	// Frame offsets count from the start of the resource, header included: 20 bytes of header, 4
	// of frame count and 4 for each table entry. With two frames the first one starts at 20 + 4 +
	// 8 = 32.
	const size_t tableEnd = 20 + 4 + 4 * frames.size();
	Bytes data;
	for (const Frame &f : frames) {
		// The offset has to be written before the frame is appended, while data.size() is still
		// the frame's own start.
		put32(body, (uint32_t)(tableEnd + data.size()));
		const Bytes fb = frameBytes(f);
		data.insert(data.end(), fb.begin(), fb.end());
	}
	body.insert(body.end(), data.begin(), data.end());
	return withHeader("Sprite", body);
}

// The same script number goes into the tree ids and the tree program counters, so the object
// begins at the start of that script. The number holds the section in its upper half and the
// script in its lower half: 0x10002 is script 2 of section 1.
ObjectRecord scriptedObject(uint32_t script, int32_t status) {
	ObjectRecord o;
	o.w[kStatus] = status;
	o.w[kLogic] = 1;
	o.w[kTreeIds] = (int32_t)script;
	o.w[kTreePcs] = (int32_t)script;
	return o;
}

// Offsets here count from the start of the body, unlike those of frameResource(). Two plain
// objects get 4 + 8 = 12 and 12 + 340 = 352.
Bytes objectList(const std::vector<ObjectRecord> &objects) {
	Bytes body;
	put32(body, (uint32_t)objects.size());
	size_t at = 4 + 4 * objects.size();
	for (const ObjectRecord &o : objects) {
		put32(body, (uint32_t)at);
		// This step has to match what the second loop writes: 340 bytes for the words in w, which
		// makes 85 of them, and 12000 zero bytes more for a mega.
		at += 340 + (o.mega ? 12000 : 0);
	}
	for (const ObjectRecord &o : objects) {
		for (int32_t v : o.w)
			put32(body, (uint32_t)v);
		if (o.mega)
			body.resize(body.size() + 12000, 0);
	}
	return withHeader("Compac", body);
}

// An empty text gets offset 0 and no bytes, but keeps its place, so the numbers of the texts after
// it do not shift. {"", "Hi"} gives the count 2, the offsets 0 and 12, and then the two letters
// with a closing zero.
Bytes textResource(const std::vector<std::string> &texts) {
	Bytes body;
	put32(body, (uint32_t)texts.size());
	size_t at = 4 + 4 * texts.size();
	for (const std::string &t : texts) {
		put32(body, t.empty() ? 0 : (uint32_t)at);
		if (!t.empty())
			at += t.size() + 1;
	}
	for (const std::string &t : texts)
		if (!t.empty()) {
			body.insert(body.end(), t.begin(), t.end());
			body.push_back(0);
		}
	return withHeader("Text", body);
}

// Writes the first three values of an entry, so an entry must hold at least three. The tables in
// this program fill them with x, y and a frame number.
Bytes animTable(const std::vector<std::vector<int32_t>> &entries) {
	Bytes body;
	put32(body, (uint32_t)entries.size());
	for (const std::vector<int32_t> &e : entries)
		for (int i = 0; i < 3; i++)
			put32(body, (uint32_t)e[i]);
	return withHeader("AnimTa", body);
}

// No count is written before the pairs, so a reader has to know how many there are. The small game
// passes eight.
Bytes megaTable(const std::vector<std::pair<uint32_t, uint32_t>> &pairs) {
	Bytes body;
	for (const auto &p : pairs) {
		put32(body, p.first);
		put32(body, p.second);
	}
	return withHeader("MegaTa", body);
}

Bytes palette(int n, uint8_t r, uint8_t g, uint8_t b) {
	Bytes out;
	for (int i = 0; i < n; i++) {
		out.push_back(r);
		out.push_back(g);
		out.push_back(b);
	}
	return out;
}

Bytes background(int w, int h, uint8_t colour) {
	return Bytes((size_t)w * h, colour);
}

// Blocks are cut or padded to 128 bytes so that one can be found by multiplying its index. The 20
// zero bytes in front take the room that withHeader() would use.
Bytes layer(const std::vector<Bytes> &blocks) {
	Bytes out(20, 0);
	for (const Bytes &b : blocks) {
		Bytes block = b;
		block.resize(128, 0);
		out.insert(out.end(), block.begin(), block.end());
	}
	return out;
}

// The stored grid is larger than the picture: 16 more cells on a line and 16 more rows. A cell's
// position is shifted by 8 columns and 16 rows to land inside that border.
Bytes maskGrid(int w, int h, const std::map<std::pair<int, int>, uint16_t> &cells) {
	const int line = w / 16 + 16;
	Bytes out(28 + 2 * (size_t)line * (h / 8 + 16), 0);
	for (const auto &cell : cells) {
		// For a width of 784 a line has 49 + 16 = 65 cells, so column 10, row 30 is entry 46 * 65
		// + 18 = 3008, at byte 28 + 6016 = 6044. The row must be below h / 8 for the entry to lie
		// inside the vector.
		const size_t entry = (size_t)(cell.first.second + 16) * line + cell.first.first + 8;
		out[28 + 2 * entry] = (uint8_t)cell.second;
		out[28 + 2 * entry + 1] = (uint8_t)(cell.second >> 8);
	}
	return out;
}

// Rows are stored as pairs of a skip count and a copy count, the latter followed by its pixels, so
// zero pixels take no space of their own. A table ahead of them gives the start of each line from
// the beginning of the resource.
Bytes parallax(uint16_t sizeX, uint16_t sizeY, const std::vector<Bytes> &rows) {
	Bytes out(16, 0);
	put16(out, sizeX);
	put16(out, sizeY);
	const size_t table = out.size();
	// The table is reserved before any row is written, because the length of a coded row is known
	// only once it has been appended.
	out.resize(table + 4 * (size_t)sizeY, 0);
	for (uint16_t l = 0; l < sizeY; l++) {
		set32(out, table + 4 * l, (uint32_t)out.size());
		// Lines beyond the given rows repeat the last one, so a single row can serve the whole
		// height. rows must hold at least one entry.
		const Bytes &row = rows[l < rows.size() ? l : rows.size() - 1];
		size_t i = 0;
		// Both counts are limited to 255, and a longer stretch continues in the next pair. A row
		// of 700 pixels that is zero except for 90 at column 5 becomes 5 1 90, then 255 0, 255 0
		// and 184 0.
		while (i < row.size()) {
			size_t skip = 0;
			while (i + skip < row.size() && row[i + skip] == 0 && skip < 255)
				skip++;
			i += skip;
			size_t copy = 0;
			while (i + copy < row.size() && row[i + copy] != 0 && copy < 255)
				copy++;
			out.push_back((uint8_t)skip);
			out.push_back((uint8_t)copy);
			out.insert(out.end(), row.begin() + i, row.begin() + i + copy);
			i += copy;
		}
	}
	return out;
}

// ---- script modules ----

namespace {

// The position in this table is the operator's number, so entries must not be moved. Null marks a
// number without a name. The methods of ScriptModule write the same numbers directly, such as 2
// for a push, 20 for the end and 24, 25 and 27 for the jumps.
const char *const kOperatorNames[] = {nullptr,         "IT_MCODE",    "IT_PUSH",   "IT_PUSHVARIABLE", "IT_NOTEQUAL",
                                      "IT_ISEQUAL",    "IT_PLUS",     "IT_TIMES",  "IT_ANDAND",       "IT_OROR",
                                      "IT_LESSTHAN",   "IT_NOT",      "IT_MINUS",  "IT_AND",          "IT_OR",
                                      "IT_GTE",        "IT_LTE",      "IT_DEVIDE", "IT_GT",           nullptr,
                                      "IT_SCRIPTEND",  "IT_POPVAR",   "IT_POPLONGOFFSET", "IT_PUSHLONGOFFSET",
                                      "IT_SKIPONFALSE", "IT_SKIP",    "IT_SWITCH", "IT_SKIPONTRUE",   "IT_PRINTF",
                                      nullptr,         "IT_RESTARTSCRIPT", "IT_POPWORDOFFSET", "IT_PUSHWORDOFFSET"};

// A name's position is the number that a call carries: fnIdle is 18 and fnQuit is 21. The table
// has no gaps, and mcodeNumber() depends on that, since it compares all 100 entries without
// testing for null.
const char *const kMcodeNames[100] = {
	"fnBackground", "fnForeground", "fnSort", "fnNoSprite", "fnMegaSet", "fnAnim", "fnSetFrame", "fnFullAnim",
	"fnFullSetFrame", "fnFadeDown", "fnFadeUp", "fnCheckFade", "fnSetSpritePalette", "fnSetWholePalette",
	"fnSetFadeTargetPalette", "fnSetPaletteToFade", "fnSetPaletteToCut", "fnPlaySequence", "fnIdle", "fnPause",
	"fnPauseSeconds", "fnQuit", "fnKillId", "fnSuicide", "fnNewScript", "fnSubScript", "fnRestartScript",
	"fnSetBookmark", "fnGotoBookmark", "fnSendSync", "fnWaitSync", "cfnClickInteract", "cfnSetScript",
	"cfnPresetScript", "fnInteract", "fnIssueEvent", "fnCheckForEvent", "fnWipeHands", "fnISpeak", "fnTheyDo",
	"fnTheyDoWeWait", "fnWeWait", "fnChangeSpeechText", "fnTalkError", "fnStartTalk", "fnCheckForTextLine",
	"fnAddTalkWaitStatusBit", "fnRemoveTalkWaitStatusBit", "fnNoHuman", "fnAddHuman", "fnBlankMouse",
	"fnNormalMouse", "fnLockMouse", "fnUnlockMouse", "fnSetMousePointer", "fnSetMouseLuggage", "fnMouseOn",
	"fnMouseOff", "fnChooser", "fnEndChooser", "fnStartMenu", "fnEndMenu", "cfnReleaseMenu", "fnAddSubject",
	"fnAddObject", "fnRemoveObject", "fnEnterSection", "fnLeaveSection", "fnChangeFloor", "fnWalk", "fnTurn",
	"fnStand", "fnStandAt", "fnFace", "fnFaceXy", "fnIsFacing", "fnGetTo", "fnGetToError", "fnGetPos",
	"fnGetGamepadXy", "fnPlayFx", "fnStopFx", "fnPlayMusic", "fnStopMusic", "fnInnerSpace", "fnRandom",
	"fnSetScreen", "fnPreload", "fnCheckCD", "fnRestartGame", "fnQuitGame", "fnDeathScreen", "fnSetParallax",
	"fnTdebug", "fnRedFlash", "fnBlueFlash", "fnYellow", "fnGreen", "fnPurple", "fnBlack"};

// Null entries are passed over before strcmp, which cannot take them. An unknown name aborts, so a
// misspelt operator stops the build instead of producing a wrong module.
int32_t operatorNumber(const char *name) {
	for (int32_t i = 0; i < (int32_t)(sizeof(kOperatorNames) / sizeof(kOperatorNames[0])); i++)
		if (kOperatorNames[i] && !strcmp(kOperatorNames[i], name))
			return i;
	fprintf(stderr, "ScriptModule: no operator %s\n", name);
	abort();
}

} // End of anonymous namespace

int32_t ScriptModule::mcodeNumber(const char *name) {
	for (int32_t i = 0; i < 100; i++)
		if (!strcmp(kMcodeNames[i], name))
			return i;
	fprintf(stderr, "ScriptModule: no mcode %s\n", name);
	abort();
}

// Records where the following words begin, counted in the code alone; build() adds the length of
// the table in front. Calling it again with the same k moves that script's start to the new place.
ScriptModule &ScriptModule::script(int k) {
	_starts[k] = (int32_t)_code.size();
	return *this;
}

// Labels belong to the whole module and not to one script. Because jumps are resolved in build(),
// reusing a name redirects earlier jumps to the later place as well, which is why the rooms give
// their labels distinct names.
ScriptModule &ScriptModule::label(const std::string &name) {
	_labels[name] = (int32_t)_code.size();
	return *this;
}

ScriptModule &ScriptModule::word(int32_t w) {
	_code.push_back(w);
	return *this;
}

ScriptModule &ScriptModule::push(int32_t v) {
	return word(2).word(v);
}
ScriptModule &ScriptModule::pushVar(int32_t var) {
	return word(3).word(var);
}
ScriptModule &ScriptModule::popVar(int32_t var) {
	return word(21).word(var);
}
// The offset is in bytes into the object's record, while ObjectRecord::w is indexed in 32-bit
// words. Callers therefore pass 4 * kAnimX and not kAnimX.
ScriptModule &ScriptModule::popLong(int32_t offset) {
	return word(22).word(offset);
}
ScriptModule &ScriptModule::pushLong(int32_t offset) {
	return word(23).word(offset);
}
ScriptModule &ScriptModule::popWord(int32_t offset) {
	return word(31).word(offset);
}
ScriptModule &ScriptModule::pushWord(int32_t offset) {
	return word(32).word(offset);
}
ScriptModule &ScriptModule::op(const char *name) {
	return word(operatorNumber(name));
}
ScriptModule &ScriptModule::end() {
	return word(20);
}

// Leaves a zero operand and remembers its position together with the label, so a jump may name a
// label that is defined later. build() replaces the zero with a distance in words counted from the
// operand itself.
ScriptModule &ScriptModule::jump(int32_t op, const std::string &target) {
	word(op);
	_fixups.push_back({_code.size(), target});
	return word(0);
}
ScriptModule &ScriptModule::skip(const std::string &target) {
	return jump(25, target);
}
ScriptModule &ScriptModule::skipOnFalse(const std::string &target) {
	return jump(24, target);
}
ScriptModule &ScriptModule::skipOnTrue(const std::string &target) {
	return jump(27, target);
}

// Lays out the operator, the number of cases, a value and a distance for each case, and last the
// distance taken when no value matches.
ScriptModule &ScriptModule::switchOn(const std::vector<std::pair<int32_t, std::string>> &cases, const std::string &otherwise) {
	word(26).word((int32_t)cases.size());
	for (const auto &c : cases) {
		word(c.first);
		// Notes the word that will hold the distance, one past the case's value. The \x01 put
		// before the label tells build() to count from the value word, so a label must not begin
		// with that character.
		_fixups.push_back({_code.size(), c.second});
		_fixups.back().first = _code.size();
		// The jump counts from the case's value word.
		_fixups.back().second = "\x01" + c.second;
		word(0);
	}
	// Carries no mark, so this distance is counted from its own word, as in jump().
	_fixups.push_back({_code.size(), otherwise});
	return word(0);
}

// Pushes the arguments in the order given, then writes operator 1, the routine's number and the
// argument count. call("fnIdle") is thus the three words 1 18 0.
ScriptModule &ScriptModule::call(const char *mcode, const std::vector<int32_t> &args) {
	for (int32_t a : args)
		push(a);
	return word(1).word(mcodeNumber(mcode)).word((int32_t)args.size());
}

// For arguments that are not constants: the caller pushes them first, for instance with pushVar(),
// and argCount must equal the number it has pushed.
ScriptModule &ScriptModule::callPushed(const char *mcode, int32_t argCount) {
	return word(1).word(mcodeNumber(mcode)).word(argCount);
}

// Gives a label's word index in the finished module, behind the count and the start table, or -1
// for an unknown label. With scripts 0 and 1 defined, a label at code word 4 is at 4 + 1 + 2 = 7.
// Ask after the last script is added, since a higher script number lengthens the table and moves
// the result.
int32_t ScriptModule::at(const std::string &name) const {
	const auto it = _labels.find(name);
	return it == _labels.end() ? -1 : it->second + 1 + (int32_t)(_starts.empty() ? 0 : _starts.rbegin()->first + 1);
}

// Writes the number of scripts, one start for each number up to the highest, and then the code.
// With two scripts the base is 3, so a script 0 that comes first starts at word 3. A number
// skipped between others gets the start 0.
Bytes ScriptModule::build(uint32_t decompLength) const {
	const int32_t scripts = _starts.empty() ? 0 : _starts.rbegin()->first + 1;
	const int32_t base = 1 + scripts;
	std::vector<int32_t> code;
	code.push_back(scripts);
	for (int32_t k = 0; k < scripts; k++) {
		const auto it = _starts.find(k);
		code.push_back(it == _starts.end() ? 0 : it->second + base);
	}
	// Works on a copy, so the module itself keeps its open jumps and may be extended and built
	// again.
	std::vector<int32_t> body = _code;
	for (const auto &fix : _fixups) {
		std::string target = fix.second;
		int32_t from = (int32_t)fix.first;
		if (!target.empty() && target[0] == '\x01') {
			target = target.substr(1);
			from -= 1;
		}
		const auto it = _labels.find(target);
		if (it == _labels.end()) {
			fprintf(stderr, "ScriptModule: no label %s\n", target.c_str());
			abort();
		}
		// Distances are relative, so the table in front does not affect them. In standardGame()
		// the label "move" is at word 1 and the operand of the skip back to it at word 19, which
		// stores -18.
		body[fix.first] = it->second - from;
	}
	code.insert(code.end(), body.begin(), body.end());
	Bytes bytes;
	for (int32_t w : code)
		put32(bytes, (uint32_t)w);
	return withHeader("Script", bytes, 13, decompLength ? decompLength : (uint32_t)bytes.size());
}

// ---- walking ----

Bytes walkGrid(const std::vector<GridBar> &bars, const std::vector<std::pair<int16_t, int16_t>> &nodes) {
	// Builds a 20-byte zero head, two zero words and the two counts, then 24 bytes for each bar
	// and 4 for each node.
	Bytes out(20, 0);
	put32(out, 0);
	put32(out, 0);
	put32(out, (uint32_t)bars.size());
	put32(out, (uint32_t)nodes.size());
	for (const GridBar &b : bars) {
		const int16_t dx = (int16_t)(b.x2 - b.x1), dy = (int16_t)(b.y2 - b.y1);
		for (int16_t v : {b.x1, b.y1, b.x2, b.y2, std::min(b.x1, b.x2), std::min(b.y1, b.y2), std::max(b.x1, b.x2),
		                  std::max(b.y1, b.y2), dx, dy})
			put16(out, (uint16_t)v);
		// The value of y * dx - x * dy, which is the same at any point on the bar's line. From (0,
		// 10) to (20, 30) it is 10 * 20 - 0 = 200 at one end and 30 * 20 - 20 * 20 = 200 at the
		// other.
		put32(out, (uint32_t)(b.y1 * dx - b.x1 * dy));
	}
	for (const auto &n : nodes) {
		put16(out, (uint16_t)n.first);
		put16(out, (uint16_t)n.second);
	}
	return out;
}

// Two bytes of frame counts, then the x and y movement of each frame, then the x and y step for
// each of the eight directions. The tables have no lengths of their own, so a reader must work
// them out from the two counts.
Bytes megaWalkResource(const MegaWalk &m) {
	Bytes out;
	out.push_back(m.walkFrames);
	out.push_back(m.turnFrames);
	// With 12 walking and 4 turning frames this is 8 * 17 = 136 entries. The first 96 are walking
	// frames, where f / 12 picks the direction; the other 40 stay zero. With no walking frames the
	// condition below is false at once, so the division is not reached.
	const uint32_t moves = 8u * (m.walkFrames + m.turnFrames + 1);
	for (const int32_t *table : {m.frameX, m.frameY})
		for (uint32_t f = 0; f < moves; f++)
			put32(out, f < 8u * m.walkFrames ? (uint32_t)table[f / m.walkFrames] : 0);
	for (const int32_t *table : {m.stepX, m.stepY})
		for (int d = 0; d < 8; d++)
			put32(out, (uint32_t)table[d]);
	return out;
}

// Directions run clockwise from 0, which is up, when y grows downwards: 2 is right with (4, 0) and
// 4 is down with (0, 2). A step is six frames of movement, half of the 12-frame cycle, so
// direction 2 steps 24 pixels.
MegaWalk standardMegaWalk() {
	MegaWalk m = {12, 4, {0, 3, 4, 3, 0, -3, -4, -3}, {-2, -2, 0, 2, 2, 2, 0, -2}, {}, {}};
	for (int d = 0; d < 8; d++) {
		m.stepX[d] = m.frameX[d] * 6;
		m.stepY[d] = m.frameY[d] * 6;
	}
	return m;
}

// ---- sound ----

Bytes sampleBytes(const std::vector<int16_t> &samples) {
	Bytes out;
	for (int16_t v : samples)
		put16(out, (uint16_t)v);
	return out;
}

namespace {

// The canonical 36-byte head before the "data" chunk of a PCM wave.
Bytes waveHead(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t dataLength) {
	Bytes out;
	for (char c : std::string("RIFF"))
		out.push_back((uint8_t)c);
	// A RIFF length leaves out the first 8 bytes of the file. What remains is 28 bytes of this
	// head, 8 for the tag and length of the data chunk, and the data, which makes 36 + dataLength.
	put32(out, 36 + dataLength);
	for (char c : std::string("WAVEfmt "))
		out.push_back((uint8_t)c);
	put32(out, 16);
	put16(out, 1);
	put16(out, channels);
	put32(out, rate);
	put32(out, rate * channels * bits / 8);
	put16(out, (uint16_t)(channels * bits / 8));
	put16(out, bits);
	return out;
}

void putTag(Bytes &b, const char *tag) {
	b.insert(b.end(), tag, tag + 4);
}

} // End of anonymous namespace

// The default dataLength of 0xFFFFFFFF stands for the real size. Any other value goes into the
// data chunk as given, while the RIFF length still follows the real data, so the two can be made
// to disagree.
Bytes effectSample(const Bytes &data, uint16_t channels, uint16_t bits, uint32_t dataLength) {
	Bytes out = waveHead(22050, channels, bits, (uint32_t)data.size());
	putTag(out, "data");
	put32(out, dataLength == 0xFFFFFFFFu ? (uint32_t)data.size() : dataLength);
	out.insert(out.end(), data.begin(), data.end());
	return out;
}

// The top byte of an id is its cluster, so 0x0C000007 is resource 7 in group 0 of cluster 12,
// spain. These effects are spread over three clusters, which matters when a folder is written
// without some of its cluster files.
const uint32_t kEffectSamples[7] = {0x0C000007, 0x06000012, 0x06000007, 0x06000036, 0x0B000003, 0x0600003B, 0x0B00000A};

Bytes wavFile(const std::vector<int16_t> &samples, uint32_t rate, uint16_t channels) {
	const Bytes data = sampleBytes(samples);
	Bytes out = waveHead(rate, channels, 16, (uint32_t)data.size());
	putTag(out, "data");
	put32(out, (uint32_t)data.size());
	out.insert(out.end(), data.begin(), data.end());
	return out;
}

// Packs samples as 16-bit counts: a negative count repeats the next sample that many times, a
// positive one is followed by that many plain samples. 7 7 7 1 2 becomes -3 7 and then 2 1 2.
Bytes packedSpeech(const std::vector<int16_t> &samples, SpeechForm form) {
	Bytes packed;
	for (size_t i = 0; i < samples.size();) {
		size_t run = 1;
		// 32768 is the longest run whose negative still fits in 16 bits. The plain copy below
		// stops at 32767, the largest positive count.
		while (i + run < samples.size() && samples[i + run] == samples[i] && run < 32768)
			run++;
		if (run >= 3) {
			put16(packed, (uint16_t)(-(int32_t)run));
			put16(packed, (uint16_t)samples[i]);
			i += run;
			continue;
		}
		// Copy up to the next run of three.
		size_t n = 0;
		// The last test looks for three equal samples and counts as not met near the end, where
		// fewer than three remain. It cannot stop the copy at its first sample, as a run of three
		// there has already been handled above, so i moves forward.
		while (i + n < samples.size() && n < 32767 &&
		       !(i + n + 2 < samples.size() && samples[i + n] == samples[i + n + 1] && samples[i + n] == samples[i + n + 2]))
			n++;
		put16(packed, (uint16_t)n);
		for (size_t k = 0; k < n; k++)
			put16(packed, (uint16_t)samples[i + k]);
		i += n;
	}
	Bytes out = waveHead(11025, 1, 16, 0);
	putTag(out, "data");
	if (form == kSpeechDemo) {
		// Two leading samples of one word each hold the byte count of all that unpacks.
		const uint32_t count = 2 * ((uint32_t)samples.size() + 2);
		// Both ones are copy counts for a single sample, and the samples hold the low and high
		// halves of the byte count. For 100 samples that count is 2 * 102 = 204, giving the words
		// 1 204 1 0.
		put16(out, 1);
		put16(out, (uint16_t)count);
		put16(out, 1);
		put16(out, (uint16_t)(count >> 16));
	} else {
		put32(out, 2 * (uint32_t)samples.size());
	}
	out.insert(out.end(), packed.begin(), packed.end());
	return out;
}

// The file starts with the header length, then a table offset for each section, then the sections'
// pairs of line offset and size, then the lines. One section of two lines has a header of 4 + 4 +
// 16 = 24 bytes and its table at 8.
Bytes speechCluster(const std::vector<std::vector<Bytes>> &sections, SpeechForm form) {
	uint32_t header = 4 + 4 * (uint32_t)sections.size();
	for (const auto &lines : sections)
		header += 8 * (uint32_t)lines.size();
	Bytes out;
	put32(out, header);
	uint32_t table = 4 + 4 * (uint32_t)sections.size();
	for (const auto &lines : sections) {
		put32(out, table);
		table += 8 * (uint32_t)lines.size();
	}
	// Compressed speech counts line offsets from the start of the file, the other forms from the
	// end of the header. The sound data itself is laid out the same way in both cases.
	uint32_t offset = form == kSpeechCompressed ? header : 0;
	for (const auto &lines : sections)
		for (const Bytes &line : lines) {
			// An empty line has offset and size 0 but still takes an entry, which keeps line
			// numbers equal to positions in the section.
			put32(out, line.empty() ? 0 : offset);
			put32(out, (uint32_t)line.size());
			offset += (uint32_t)line.size();
		}
	for (const auto &lines : sections)
		for (const Bytes &line : lines)
			out.insert(out.end(), line.begin(), line.end());
	return out;
}

// Success means that std::system returned 0. The redirect drops what the command prints, so a
// caller has just the result to report.
bool runTool(const std::string &command) {
	return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// ---- resource sets ----

const char *const ResourceSet::kClusterNames[14] = {"scripts", "compacts", "text",     "general", "maps",
                                                     "paris1",  "paris2",   "paris3",   "paris4",  "ireland",
                                                     "scotland", "spain",   "syria",    "train"};

ResourceSet::ResourceSet() {
}

// Adding an id again replaces its earlier bytes. The map's order by id is what description() and
// the writers rely on for matching offsets.
void ResourceSet::add(uint32_t resourceId, const Bytes &data) {
	_res[resourceId] = data;
}

// Sets a lower limit for the number of entries that the group lists in the index, without adding
// data. It cannot hide resources, because description() takes the larger of this and the highest
// number in use plus one.
void ResourceSet::reserve(uint32_t cluster, uint32_t group, uint32_t n) {
	_groupSize[{cluster, group}] = n;
}

namespace {

std::string upper(std::string s) {
	for (char &c : s)
		if (c >= 'a' && c <= 'z')
			c = (char)(c - 'a' + 'A');
	return s;
}

} // End of anonymous namespace

// Writes the index: which clusters exist, then for each one its label, its groups, and the
// presence, offset and size of its resources. With release set, the 14 standard clusters are
// listed even when empty. Cluster numbers start at 1.
Bytes ResourceSet::description(bool release) const {
	// cluster -> group -> count
	std::map<uint32_t, std::map<uint32_t, uint32_t>> tree;
	for (const auto &r : _res) {
		// A group's count is its highest resource number plus one and not how many it holds. With
		// 0x04050002 alone, group 5 of cluster 4 has count 3 and the presence flags 0 0 1.
		uint32_t &n = tree[r.first >> 24][(r.first >> 16) & 0xFF];
		if ((r.first & 0xFFFF) + 1 > n)
			n = (r.first & 0xFFFF) + 1;
	}
	for (const auto &g : _groupSize) {
		uint32_t &n = tree[g.first.first][g.first.second];
		if (g.second > n)
			n = g.second;
	}
	uint32_t clusters = tree.empty() ? 0 : tree.rbegin()->first;
	if (release && clusters < 14)
		clusters = 14;
	Bytes out;
	put32(out, clusters);
	for (uint32_t c = 1; c <= clusters; c++)
		put32(out, tree.count(c) || (release && c <= 14) ? 1 : 0);
	for (uint32_t c = 1; c <= clusters; c++) {
		const bool named = tree.count(c) || (release && c <= 14);
		if (!named)
			continue;
		char label[32] = {};
		const std::string name = c <= 14 ? kClusterNames[c - 1] : "extra";
		snprintf(label, sizeof(label), "%s", (release ? upper(name) : name).c_str());
		// Copies the whole 32-byte array, so labels have a fixed width with zeros after the name.
		out.insert(out.end(), label, label + 32);
		if (!tree.count(c)) {
			put32(out, 0);
			continue;
		}
		const auto &groups = tree.at(c);
		const uint32_t ngroups = groups.rbegin()->first + 1;
		put32(out, ngroups);
		for (uint32_t g = 0; g < ngroups; g++)
			put32(out, groups.count(g) ? 1 : 0);
		// The offset runs on through the groups of a cluster and starts again at the next cluster.
		// It follows id order, the order in which the writers join the resources; changing one
		// side alone would make the index point at the wrong bytes.
		uint32_t offset = 0;
		for (const auto &g : groups) {
			put32(out, g.second);
			for (uint32_t r = 0; r < g.second; r++)
				put32(out, _res.count(id(c, g.first, r)) ? 1 : 0);
			// Absent resources have a zero flag above and no offset and size here, so a reader
			// must go by the flags to pair these entries with resource numbers.
			for (uint32_t r = 0; r < g.second; r++) {
				const auto it = _res.find(id(c, g.first, r));
				if (it == _res.end())
					continue;
				put32(out, offset);
				put32(out, (uint32_t)it->second.size());
				offset += (uint32_t)it->second.size();
			}
		}
	}
	return out;
}

void writeFile(const std::string &path, const Bytes &data) {
	std::filesystem::create_directories(std::filesystem::path(path).parent_path());
	std::ofstream out(path, std::ios::binary);
	out.write((const char *)data.data(), (std::streamsize)data.size());
}

void ResourceSet::write(const std::string &dir) const {
	writeFile(dir + "/swordres.rif", description());
	// Each cluster file holds its resources in id order, as the description counts them.
	std::map<uint32_t, Bytes> files;
	for (const auto &r : _res) {
		Bytes &f = files[r.first >> 24];
		f.insert(f.end(), r.second.begin(), r.second.end());
	}
	// Clusters above 14 share the name "extra", so a set can use no more than one of them.
	for (const auto &f : files)
		writeFile(dir + "/" + (f.first <= 14 ? kClusterNames[f.first - 1] : "extra") + ".clu", f.second);
}

void ResourceSet::writeRelease(const std::string &dir) const {
	writeFile(dir + "/CLUSTERS/SWORDRES.RIF", description(true));
	std::map<uint32_t, Bytes> files;
	// Naming a key in the map creates an empty entry. That gives a file to each of the 14 clusters
	// that description(true) lists, including those without resources.
	for (uint32_t c = 1; c <= 14; c++)
		files[c];
	for (const auto &r : _res) {
		Bytes &f = files[r.first >> 24];
		f.insert(f.end(), r.second.begin(), r.second.end());
	}
	for (const auto &f : files)
		writeFile(dir + "/CLUSTERS/" + upper(f.first <= 14 ? kClusterNames[f.first - 1] : "extra") + ".CLU", f.second);
}

// ---- a whole game ----

void GameFolder::write(const std::string &dir, FolderKind kind) const {
	// Works on a copy, so the folder can be written again after changes. Objects and scripts are
	// turned into bytes only here, which lets busyRoomGame() extend the lists and modules of
	// standardGame(). They replace anything stored in res under the same four ids.
	ResourceSet set = res;
	set.add(id(1, 1, 0), player.build());
	set.add(id(1, 3, 0), room1.build());
	set.add(id(2, 3, 0), objectList(room1Objects));
	set.add(id(2, 1, 0), objectList(playerObjects));
	set.write(dir);
	const char *const full[] = {"paris2", "ireland", "paris3", "paris4", "scotland", "spain", "syria", "train",
	                            "compacts", "general", "maps", "paris1", "scripts", "text"};
	const char *const cd2[] = {"ireland", "scotland", "spain", "syria", "train"};
	const char *const demo[] = {"compacts", "general", "maps", "paris1", "scripts", "text"};
	// Creates an empty file where a cluster has none and leaves those already written by the set
	// alone.
	auto touch = [&](const std::string &name) {
		if (!std::filesystem::exists(dir + "/" + name))
			writeFile(dir + "/" + name, Bytes());
	};
	if (kind == kDemo) {
		for (const char *n : demo)
			touch(std::string(n) + ".clu");
		// The demo's speech file: an index of no sections.
		if (!std::filesystem::exists(dir + "/cows.mad"))
			writeFile(dir + "/cows.mad", speechCluster({}, kSpeechDemo));
		// Only the demo's files.
		for (const char *n : full) {
			bool inDemo = false;
			for (const char *d : demo)
				inDemo |= !strcmp(n, d);
			if (!inDemo)
				std::filesystem::remove(dir + "/" + n + ".clu");
		}
	} else {
		for (const char *n : full)
			touch(std::string(n) + ".clu");
		// First the full set is made complete, then the five clusters in cd2 are removed again,
		// whether or not they held resources.
		if (kind == kNoCd2)
			for (const char *n : cd2)
				std::filesystem::remove(dir + "/" + n + ".clu");
	}
}

void addPanelResources(ResourceSet &res) {
	auto font = [](uint8_t colour) {
		std::vector<Frame> glyphs;
		// Frame numbers are character codes less 32, so codes 32 to 255 give 224 frames. A glyph
		// is a plain block, and the colour tells the four fonts apart.
		for (int c = 32; c < 256; c++)
			glyphs.push_back(solidFrame(c == 32 ? 8 : 10, 12, colour));
		return frameResource(glyphs);
	};
	auto twoFrames = [](uint16_t w, uint16_t h, uint8_t colour) {
		return frameResource({solidFrame(w, h, colour), solidFrame(w, h, (uint8_t)(colour + 1))});
	};
	// The highest number added to this group below is 0x1B, or 27, so without this line its index
	// would list 28 entries and not 29.
	res.reserve(4, 5, 29);
	res.add(0x04050000, font(240));
	res.add(0x04050002, font(241));
	res.add(0x04000005, font(242));
	res.add(0x04000006, font(243));
	Bytes pal;
	// Starts at colour 1, so the palette has 255 entries, and the first triple belongs to colour 1
	// and not to colour 0.
	for (int c = 1; c < 256; c++) {
		pal.push_back((uint8_t)(c % 64));
		pal.push_back((uint8_t)((c / 4) % 64));
		pal.push_back(63);
	}
	res.add(0x04050003, pal);
	for (uint32_t lang = 0; lang < 5; lang++)
		res.add(0x04050004 + lang, frameResource({solidFrame(500, 360, (uint8_t)(20 + lang))}));
	res.add(0x0405001B, frameResource({solidFrame(500, 360, 26)}));
	res.add(0x04050012, frameResource({solidFrame(600, 420, 27)}));
	res.add(0x0405000F, frameResource({solidFrame(560, 360, 28)}));
	res.add(0x0405000E, frameResource({solidFrame(300, 220, 29)}));
	res.add(0x04050001, twoFrames(100, 30, 30));
	res.add(0x0405000A, twoFrames(30, 30, 32));
	// Steps of two leave room for the second frame of a pair, which is drawn in colour + 1. The
	// first series uses colours 40 to 47 and the second 50 to 57.
	for (uint32_t k = 0; k < 4; k++) {
		res.add(0x04050013 + k, twoFrames(384, 32, (uint8_t)(40 + 2 * k)));
		res.add(0x04050017 + k, twoFrames(24, 20, (uint8_t)(50 + 2 * k)));
	}
	std::vector<Frame> knob, lights;
	for (int f = 0; f < 9; f++)
		knob.push_back(solidFrame(96, 96, (uint8_t)(60 + f)));
	for (int f = 0; f < 17; f++)
		lights.push_back(solidFrame(20, 40, (uint8_t)(80 + f)));
	res.add(0x04050011, frameResource(knob));
	res.add(0x04050010, frameResource(lights));
}

GameFolder standardGame() {
	GameFolder g;
	// Room 1: 784 x 400, three layers, two mask grids, two palettes and a parallax image.
	const int w = 784, h = 400;
	g.res.add(0x06010002, background(w, h, 10));
	Bytes block(128, 77);
	g.res.add(0x06010003, layer({block}));
	g.res.add(0x06010004, layer({Bytes(128, 78)}));
	g.res.add(0x06010005, maskGrid(w, h, {{{10, 30}, 1}}));
	g.res.add(0x06010006, maskGrid(w, h, {}));
	// The two palettes share the 256 colours: 184 here and 72 in the next one.
	g.res.add(0x06010001, palette(184, 40, 20, 10));
	g.res.add(0x06010000, palette(72, 60, 50, 30));
	// parallax() repeats its last row, so this one row with a dot at column 5 fills all 400 lines.
	std::vector<Bytes> rows(1, Bytes(700, 0));
	rows[0][5] = 90;
	g.res.add(0x06010008, parallax(700, 400, rows));
	// The sprite of the moving object, and the player's walk sprites (standing frames 96-103,
	// then the player's own frames for turning, starting and stopping up to 345).
	g.res.add(0x06010010, frameResource({solidFrame(16, 16, 200)}));
	std::vector<Frame> walk;
	for (int i = 0; i < 346; i++)
		walk.push_back(solidFrame(8, 20, (uint8_t)(180 + i % 8)));
	g.res.add(0x04080000, frameResource(walk));
	for (uint32_t p = 0; p < 17; p++)
		g.res.add(id(4, 1, p), pointerResource(3, 8, 8, 1, 2, (uint8_t)(100 + 4 * p)));
	g.res.add(id(4, 2, 0), pointerResource(1, 12, 10, 0, 0, 60));
	g.res.add(id(4, 0, 0), fontResource(224));
	g.res.add(id(4, 0, 4), fontResource(224));
	// The always-open sections' object lists; section 149 holds the two text objects.
	for (uint32_t r : {25u, 29u, 31u, 34u, 19u, 35u, 36u})
		g.res.add(id(2, 1, r), objectList({}));
	ObjectRecord text;
	text.w[kType] = 7;
	g.res.add(id(2, 0, 0), objectList({text, text}));
	g.res.add(id(2, 3, 1), objectList({}));

	// Section 1: the floor, a sprite that moves 2 pixels a cycle and counts in variable 500,
	// and an object that enters section 2 and then idles.
	ObjectRecord floor;
	floor.w[kScaleA] = 0;
	floor.w[kScaleB] = 256 * 256;
	g.room1Objects.push_back(floor);
	// A script number's lower half matches the object's place in the list: the floor is 0, this
	// sprite 1 and the traveller 2. busyRoomGame() continues with 3 and 4, so a new object belongs
	// at the end.
	ObjectRecord sprite = scriptedObject(0x10000 | 1, 2 | 32);
	sprite.w[kScreen] = 1;
	sprite.w[kResource] = 0x06010010;
	sprite.w[kAnimX] = 300;
	sprite.w[kAnimY] = 300;
	g.room1Objects.push_back(sprite);
	ObjectRecord traveller = scriptedObject(0x10000 | 2, 2);
	traveller.w[kScreen] = 1;
	g.room1Objects.push_back(traveller);

	g.room1.script(0).end();
	g.room1.script(1)
	    .label("move")
	    .pushLong(4 * kAnimX).push(2).op("IT_PLUS").popLong(4 * kAnimX)
	    .pushVar(500).push(1).op("IT_PLUS").popVar(500)
	    .call("fnQuit")
	    .skip("move");
	// The 7 reaches variable 501 only after the call to enter section 2, so that variable shows
	// how far the script has come.
	g.room1.script(2).call("fnEnterSection", {2}).push(7).popVar(501).call("fnIdle").end();

	// The samples of the effects the engine knows, each a different tone of 0.1 s.
	for (int k = 0; k < 7; k++) {
		std::vector<int16_t> tone(1102);
		// The level changes sign every 4 + k samples and grows with k: effect 0 swings between
		// -3000 and 3000 every 4 samples, effect 6 between -6000 and 6000 every 10.
		for (size_t i = 0; i < tone.size(); i++)
			tone[i] = (int16_t)((i / (4 + k)) % 2 ? 3000 + 500 * k : -3000 - 500 * k);
		g.res.add(kEffectSamples[k], effectSample(sampleBytes(tone), 1, 16));
	}

	addPanelResources(g.res);

	// Section 0's module: script 6 runs when the pointer leaves whatever it was over after the
	// player gets control, and gives the normal pointer back.
	ScriptModule global;
	// Fills the numbers below 6 with scripts that end at once. If they were left out, build()
	// would give them the start 0, which is not a place in the code.
	for (int k = 0; k < 6; k++)
		global.script(k).end();
	global.script(6).call("fnNormalMouse").end();
	g.res.add(id(1, 0, 0), global.build());

	// The player: a walking character that takes control and then waits each cycle.
	ObjectRecord player = scriptedObject(0x800000, 2 | 32);
	player.mega = true;
	player.w[kType] = 5;
	player.w[kWalkResource] = 0x04080000;
	player.w[kResource] = 0x04080000;
	player.w[kDir] = 4;
	g.playerObjects.push_back(player);
	g.player.script(0)
	    .call("fnAddHuman")
	    .label("wait")
	    .pushVar(502).push(1).op("IT_PLUS").popVar(502)
	    .call("fnQuit")
	    .skip("wait");
	return g;
}

GameFolder busyRoomGame() {
	GameFolder g = standardGame();
	ObjectRecord band = scriptedObject(0x10000 | 3, 2 | 32);
	band.w[kScreen] = 1;
	band.w[kResource] = 0x06010010;
	// The band starts at 200 and moves 4 pixels a cycle, so it reaches 560 after 90 cycles, where
	// its script sets the step to -4; back at 200 the step becomes 4 again. The loop returns to
	// "band go" and so leaves out the first setting of the step.
	band.w[kAnimX] = 200;
	band.w[kAnimY] = 250;
	g.room1Objects.push_back(band);
	ObjectRecord tune = scriptedObject(0x10000 | 4, 2);
	tune.w[kScreen] = 1;
	g.room1Objects.push_back(tune);
	// Variable 503 holds the band's step: 0 at first, then 4 or -4.
	g.room1.script(3)
	    .pushVar(503).push(0).op("IT_ISEQUAL").skipOnFalse("band go")
	    .push(4).popVar(503)
	    .label("band go")
	    .pushLong(4 * kAnimX).pushVar(503).op("IT_PLUS").popLong(4 * kAnimX)
	    .pushLong(4 * kAnimX).push(560).op("IT_GTE").skipOnFalse("band low")
	    .push(-4).popVar(503)
	    .label("band low")
	    .pushLong(4 * kAnimX).push(200).op("IT_LTE").skipOnFalse("band wait")
	    .push(4).popVar(503)
	    .label("band wait")
	    .call("fnQuit")
	    .skip("band go");
	g.room1.script(4).call("fnPlayMusic", {1, 1}).call("fnPlayFx", {2}).call("fnIdle").end();
	return g;
}

void writeBusyRoom(const std::string &dir) {
	busyRoomGame().write(dir, kFullGame);
	// Eight seconds at 22050 samples a second, as a square wave that repeats every 100 samples.
	std::vector<int16_t> tune(22050 * 8);
	for (size_t i = 0; i < tune.size(); i++)
		tune[i] = (int16_t)(i % 100 < 50 ? 6000 : -6000);
	writeFile(dir + "/1m2.wav", wavFile(tune, 22050, 1));
}

} // End of namespace Sword1Data

namespace Sword1Data {

namespace SmallGame {

namespace {

// Script variables of the engine the game's scripts use.
enum {
	kVarObjectText = 4,
	kVarHover = 25,
	kVarClicked = 26,
	kVarStartX = 32,
	kVarStartY = 33,
	kVarStartPlace = 34,
	kVarStartDir = 35,
	kVarMusic = 52,
	kVarSecond = 44,
	kVarHeld = 903
};

const char *const kSection1Lines[] = {"", "A key. That might come in useful.", "It's locked.", "That did it."};
const char *const kSection7Lines[] = {"", "At last, the way out."};
const char *const kSection0Lines[] = {"", "A small brass key.", "A note in my own hand.", "They don't go together."};

// Writes the frame's code into its top two rows as nine 2 x 2 cells, lowest bit at the left, so a
// picture on screen reveals its frame number. Code 5 sets cells 0 and 2. Nine bits reach 511,
// enough for the 346 walk frames.
Frame georgeFrame(int code, bool talking) {
	Bytes px((size_t)kGeorgeW * kGeorgeH, 0);
	for (int b = 0; b < 9; b++)
		for (int r = 0; r < 2; r++)
			for (int k = 0; k < 2; k++)
				px[(size_t)(r * kGeorgeW + 1 + 2 * b + k)] = (code >> b) & 1 ? kBitOne : kBitZero;
	for (int y = 2; y < kGeorgeH; y++)
		for (int x = 3; x < kGeorgeW - 3; x++)
			px[(size_t)(y * kGeorgeW + x)] = kBody;
	// Moves the picture left by half its width and up by its height, which puts its origin at the
	// middle of the bottom edge.
	const int16_t ox = -kGeorgeW / 2, oy = -kGeorgeH;
	// The talking form goes through encodeRuns7(), which aborts on a lone pixel from 1 to 127. The
	// cells are two pixels wide for that reason too: they form runs, and the single pixel at the
	// left edge is 0.
	return talking ? runs7Frame(kGeorgeW, kGeorgeH, px, ox, oy) : zeroRunsFrame(kGeorgeW, kGeorgeH, px, ox, oy);
}

// The leaf loses 15 columns at each step and the doorway shows to its right. Step 0 is fully shut
// and step 3 leaves the leaf 45 columns narrower.
Frame doorFrame(int step) {
	const int leaf = kDoorW - 15 * step;
	Bytes px((size_t)kDoorW * kDoorH);
	for (int y = 0; y < kDoorH; y++)
		for (int x = 0; x < kDoorW; x++)
			px[(size_t)(y * kDoorW + x)] = x < leaf ? kDoorLeaf : kDoorway;
	return fillCopyFrame(kDoorW, kDoorH, px);
}

// Three components that rise at different rates and wrap below 64. Colour 10 with seed 1 gives 11,
// 23 and 51.
uint8_t ramp(int i, int seed, int k) {
	return (uint8_t)((k == 0 ? i + seed : k == 1 ? 2 * i + 3 * seed : 5 * i + seed) % 64);
}

// n colours made of three different ramps.
Bytes rampPalette(int n, int seed) {
	Bytes out;
	for (int i = 0; i < n; i++)
		for (int k = 0; k < 3; k++)
			out.push_back(ramp(i, seed, k));
	return out;
}

Bytes roomBackground(int room, int w, int h) {
	Bytes out((size_t)w * h);
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			out[(size_t)(y * w + x)] = roomPixel(room, x, y);
	return out;
}

// Blocks of a foreground layer that cover cells of a column, with their mask grid.
Bytes columnMask(int w, int h, int column, int fromRow, int toRow) {
	std::map<std::pair<int, int>, uint16_t> cells;
	for (int r = fromRow; r <= toRow; r++)
		cells[{column, r}] = 1;
	return maskGrid(w, h, cells);
}

// A spoken line of the given number of 918-sample blocks, loud in every other pair of them.
Bytes spokenLine(int blocks) {
	// Blocks 0 and 1 are quiet, 2 and 3 loud, 4 and 5 quiet again. Quiet samples alternate between
	// 0 and 1 and so pack as copies; loud ones hold their level for ten samples and pack as runs,
	// so a line exercises both forms.
	std::vector<int16_t> samples;
	for (int b = 0; b < blocks; b++)
		for (int i = 0; i < 918; i++)
			samples.push_back((b / 2) % 2 ? (int16_t)(i % 20 < 10 ? 5000 : -5000) : (int16_t)(i % 2));
	return packedSpeech(samples, kSpeechRaw);
}

// The level changes sign every period / 2 samples, so period must be at least 2.
Bytes tone(int samples, int period, int16_t level) {
	std::vector<int16_t> out((size_t)samples);
	for (int i = 0; i < samples; i++)
		out[(size_t)i] = (i / (period / 2)) % 2 ? (int16_t)-level : level;
	return effectSample(sampleBytes(out), 1, 16);
}

// The mouse rectangle is taken from the position and size of the sprite, so the object reacts
// where it is drawn.
ObjectRecord mouseObject(uint32_t script, int32_t status, uint32_t resource, int x, int y, int w, int h) {
	ObjectRecord o = scriptedObject(script, status);
	o.w[kScreen] = 1;
	o.w[kResource] = (int32_t)resource;
	o.w[kAnimX] = x;
	o.w[kAnimY] = y;
	o.w[kMouseX1] = x;
	o.w[kMouseY1] = y;
	o.w[kMouseX2] = x + w;
	o.w[kMouseY2] = y + h;
	o.w[kMousePriority] = 1;
	return o;
}

ObjectRecord floorObject(uint32_t grid, int screen) {
	ObjectRecord floor;
	floor.w[kScreen] = screen;
	floor.w[kResource] = (int32_t)grid;
	floor.w[kScaleA] = 0;
	floor.w[kScaleB] = 256 * 256;
	return floor;
}

} // End of anonymous namespace

// The section is in the upper half of the id and the line in the lower. Unknown sections and lines
// give an empty string, not null, so the result can be used without a test.
const char *lineText(uint32_t textId) {
	const uint32_t n = textId & 0xFFFF;
	if (textId >> 16 == 1 && n < 4)
		return kSection1Lines[n];
	if (textId >> 16 == 7 && n < 2)
		return kSection7Lines[n];
	if (textId >> 16 == 0 && n < 4)
		return kSection0Lines[n];
	return "";
}

// Computes one pixel of a room's background; roomBackground() fills the resource from it, so the
// two cannot differ. In room 1, (100, 100) gives 20 + 2 = 22. Numbers other than 1 get the second
// pattern.
uint8_t roomPixel(int room, int x, int y) {
	if (room == 1) {
		if (y < 40)
			return 30;
		if (y < 250)
			return (uint8_t)(20 + (x / 49) % 8);
		return (uint8_t)(40 + (x / 32 + y / 16) % 2);
	}
	if (y < 250)
		return (uint8_t)(100 + (x / 40) % 6);
	return (uint8_t)(110 + (x / 20 + y / 20) % 2);
}

// Recomputes what resources() stores, so the seeds here must equal those passed to rampPalette():
// 1 and 7 for room 1, 11 and 13 for room 7. The sprite palette begins at colour 184 with its own
// index 0: colour 190 in room 1 has a first component of 6 + 7 = 13.
uint8_t roomColour(int room, int colour, int k) {
	if (colour < 184)
		return ramp(colour, room == 1 ? 1 : 11, k);
	return ramp(colour - 184, room == 1 ? 7 : 13, k);
}

// The width varies from 8 to 11 with the code and the inner pattern depends on the code modulo 5.
// Codes that are 20 apart, such as A and U, therefore get the same picture.
Frame fontGlyph(uint8_t c) {
	if (c == ' ')
		return rawFrame(10, 12, Bytes(120, 0));
	const uint16_t w = (uint16_t)(8 + c % 4), h = 12;
	Bytes px((size_t)w * h, 0);
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++) {
			const size_t at = (size_t)(y * w + x);
			if (x == 0 || x == w - 1 || y == 0 || y == h - 1)
				px[at] = 200;
			else if ((x * 7 + y * 3 + c) % 5 < 2)
				px[at] = 193;
		}
	return rawFrame(w, h, px);
}

// Positions are section numbers, and the lines within them match the text numbers. Sections 2 to 6
// stay empty but need their places so that section 7 is found at index 7.
Bytes speechCluster1() {
	std::vector<std::vector<Bytes>> sections(8);
	sections[0] = {Bytes(), spokenLine(12), spokenLine(6), spokenLine(10)};
	sections[1] = {Bytes(), spokenLine(14), spokenLine(8), spokenLine(10)};
	sections[7] = {Bytes(), spokenLine(16)};
	return speechCluster(sections, kSpeechRaw);
}

ResourceSet resources() {
	ResourceSet res;

	// Room 1: 784 x 400, three layers (a foreground column at its right end), two mask grids,
	// its palettes, and a parallax of a beam across the top.
	res.add(0x06010002, roomBackground(1, 784, 400));
	res.add(0x06010003, layer({Bytes(128, kMaskColour)}));
	res.add(0x06010004, layer({}));
	res.add(0x06010005, columnMask(784, 400, kMaskColumn, kMaskTopRow, kMaskBottomRow));
	res.add(0x06010006, maskGrid(784, 400, {}));
	res.add(0x06010001, rampPalette(184, 1));
	res.add(0x06010000, rampPalette(72, 7));
	std::vector<Bytes> rows(400, Bytes(640, 0));
	// Draws a dot every 23 columns and starts one column further right on each row, which makes
	// slanting lines. The rows below the beam stay zero and let the room show through.
	for (int l = 0; l < kBeamRows; l++)
		for (int x = l % 23; x < 640; x += 23)
			rows[(size_t)l][(size_t)x] = kBeamColour;
	res.add(0x06010008, parallax(640, 400, rows));
	res.add(kGrid1, walkGrid({kBar}, {{390, 390}, {410, 390}}));
	res.add(kKeySprite, frameResource({rawFrame(kKeyW, kKeyH, Bytes((size_t)kKeyW * kKeyH, kKeyColour))}));
	res.add(kDoorSprite, frameResource({doorFrame(0), doorFrame(1), doorFrame(2), doorFrame(3)}));
	// This table has two entries, frames 0 and 3, which the door's script picks by index as shut
	// and open. kDoorOpening lists the four frames in turn for the animation between them.
	res.add(kDoorFrames, animTable({{kDoorX, kDoorY, 0}, {kDoorX, kDoorY, 3}}));
	res.add(kDoorOpening, animTable({{kDoorX, kDoorY, 0}, {kDoorX, kDoorY, 1}, {kDoorX, kDoorY, 2}, {kDoorX, kDoorY, 3}}));

	// Room 7: 640 x 400, three layers, its palettes (the sprite palette is room 6's).
	res.add(0x06070001, roomBackground(7, 640, 400));
	res.add(0x06070002, layer({Bytes(128, 117)}));
	res.add(0x06070003, layer({}));
	res.add(0x06070004, columnMask(640, 400, 2, 44, 49));
	res.add(0x06070005, maskGrid(640, 400, {}));
	res.add(0x06070000, rampPalette(184, 11));
	res.add(0x06060000, rampPalette(72, 13));
	res.add(kGrid7, walkGrid({}, {}));

	// The effects the two rooms play: 2 (room 1's loop), 3 (room 1's random one), 11 (room 7's
	// random one) and 168 (the door in room 7).
	res.add(0x06000012, tone(5512, 20, 2000));
	res.add(0x06000007, tone(2205, 30, 1000));
	res.add(0x06000036, tone(2205, 14, 1000));
	res.add(0x0600003B, tone(3307, 8, 6000));

	// George: his walk, stand and turn frames, his walk data, and his talk animation.
	std::vector<Frame> walk;
	for (int f = 0; f < 346; f++)
		walk.push_back(georgeFrame(f, false));
	res.add(kGeorgeSprites, frameResource(walk));
	res.add(kGeorgeWalk, megaWalkResource(standardMegaWalk()));
	std::vector<Frame> talk;
	for (int f = 0; f < 4; f++)
		talk.push_back(georgeFrame(kTalkCode + f, true));
	res.add(kTalkSprite, frameResource(talk));
	res.add(kTalkTable, animTable({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}));
	res.add(kGeorgeTalk, megaTable(std::vector<std::pair<uint32_t, uint32_t>>(8, {kTalkTable, kTalkSprite})));

	// The pointers, the key's luggage and its icon, the font, the panel.
	for (uint32_t p = 0; p < 17; p++)
		res.add(id(4, 1, p), pointerResource(3, 8, 8, 1, 2, (uint8_t)(100 + 4 * p)));
	res.add(kKeyLuggage, pointerResource(1, 16, 12, 0, 0, kLuggageColour));
	res.add(kKeyIcon, frameResource({solidFrame(30, 30, kIconColour), solidFrame(30, 30, kIconLit)}));
	res.add(kNoteLuggage, pointerResource(1, 16, 12, 0, 0, kNoteLuggageColour));
	res.add(kNoteIcon, frameResource({solidFrame(30, 30, kNoteColour), solidFrame(30, 30, kNoteLit)}));
	std::vector<Frame> glyphs;
	for (int c = 32; c < 256; c++)
		glyphs.push_back(fontGlyph((uint8_t)c));
	res.add(id(4, 0, 0), frameResource(glyphs));
	res.add(id(4, 0, 4), frameResource(glyphs));
	addPanelResources(res);

	// Texts: the key's look (section 0), room 1's and room 7's lines.
	res.add(id(3, 0, 0), textResource(std::vector<std::string>(kSection0Lines, kSection0Lines + 4)));
	res.add(id(3, 0, 1), textResource(std::vector<std::string>(kSection1Lines, kSection1Lines + 4)));
	res.add(id(3, 0, 7), textResource(std::vector<std::string>(kSection7Lines, kSection7Lines + 2)));

	// The always-open sections; section 149 holds the two text objects.
	for (uint32_t r : {25u, 29u, 31u, 34u, 19u, 35u, 36u})
		res.add(id(2, 1, r), objectList({}));
	ObjectRecord text;
	text.w[kType] = 7;
	res.add(id(2, 0, 0), objectList({text, text}));

	// George, section 128.
	ObjectRecord george = scriptedObject(kGeorge, 2 | 32);
	george.mega = true;
	george.w[kType] = 5;
	george.w[kScreen] = 1;
	george.w[kMegaResource] = (int32_t)kGeorgeWalk;
	george.w[kWalkResource] = (int32_t)kGeorgeSprites;
	george.w[kResource] = (int32_t)kGeorgeSprites;
	george.w[kDir] = 4;
	res.add(id(2, 1, 0), objectList({george}));
	ScriptModule player;
	player.script(0)
	    .call("fnMegaSet", {(int32_t)kGeorgeWalk, (int32_t)kGeorgeSprites})
	    .call("fnChangeSpeechText", {(int32_t)kGeorge, kTextWidth, kTextPen})
	    .call("fnAddObject", {kNoteNumber})
	    .call("fnAddHuman")
	    .call("fnIdle")
	    .end();
	res.add(id(1, 1, 0), player.build());

	// Section 0: the scripts the engine runs by number. 6 gives the pointer back after
	// fnAddHuman, 24 is the player's look, 25 an object used with another; 26 is the game's own.
	ScriptModule global;
	// Every number up to 26 gets a script; those without a branch below contain just the end. The
	// starts in the built module are thus places in the code for all 27.
	for (int k = 0; k < 27; k++) {
		global.script(k);
		if (k == 6)
			global.call("fnNormalMouse");
		if (k == 24) // George looks at what the bar's right click chose and says what it is
			global.call("fnNoHuman")
			    .push((int32_t)kGeorgeTalk).pushVar(kVarObjectText).push(0).callPushed("fnISpeak", 3)
			    .call("fnStand", {8})
			    .call("fnWipeHands")
			    .call("fnAddHuman")
			    .call("fnIdle");
		if (k == 25) // run by the mouse for no object: George answers the pair on his own script
			global.call("cfnPresetScript", {(int32_t)kGeorge, 26});
		if (k == 26)
			global.call("fnNoHuman")
			    .call("fnISpeak", {(int32_t)kGeorgeTalk, (int32_t)kLineNoMatch, 0})
			    .call("fnStand", {8})
			    .push(0).popVar(kVarSecond)
			    .call("fnWipeHands")
			    .call("fnAddHuman")
			    .call("fnIdle");
		global.end();
	}
	res.add(id(1, 0, 0), global.build());

	// Section 1: the floor, the key, the door and the room itself.
	const int32_t talking = (int32_t)kGeorgeTalk;
	ScriptModule room1;
	room1.script(0).end();
	room1.script(1) // the key: gone once taken
	    .pushVar(kVarKeyTaken).skipOnFalse("key here")
	    .call("fnKillId", {(int32_t)kKey})
	    .label("key here")
	    .call("fnIdle").end();
	room1.script(2).call("fnSetMousePointer", {(int32_t)kHoverPointer}).end();
	room1.script(3).call("fnNormalMouse").end();
	// Keeps a copy of what the pointer is over in kVarClicked before passing it on, since the
	// hover variable can change while George is walking.
	room1.script(4) // a click: George sees to what was clicked
	    .pushVar(kVarHover).popVar(kVarClicked)
	    .pushVar(kVarClicked).callPushed("cfnClickInteract", 1).end();
	// Control is taken from the player first and given back last, so no click can interrupt the
	// walk and the line. Setting kVarKeyTaken along with removing the key is what makes script 1
	// remove it again on a later visit.
	room1.script(5) // George takes the key
	    .call("fnNoHuman")
	    .call("fnWalk", {kAtKeyX, kAtKeyY, 6, 0})
	    .call("fnAddObject", {kKeyNumber})
	    .call("fnKillId", {(int32_t)kKey})
	    .push(1).popVar(kVarKeyTaken)
	    .call("fnISpeak", {talking, (int32_t)kLineKey, 0})
	    .call("fnStand", {8})
	    .call("fnAddHuman")
	    .call("fnIdle").end();
	// kVarDoorOpen is set after the opening animation, so George's script does not take the way
	// through before then. When the room is entered again with it set, the door shows its open
	// frame at once and waits for nothing.
	room1.script(6) // the door: shut until George sends it the sign, then it opens
	    .pushVar(kVarDoorOpen).skipOnFalse("door shut")
	    .call("fnSetFrame", {(int32_t)kDoorFrames, (int32_t)kDoorSprite, 1})
	    .call("fnIdle")
	    .label("door shut")
	    .call("fnSetFrame", {(int32_t)kDoorFrames, (int32_t)kDoorSprite, 0})
	    .call("fnWaitSync")
	    .call("fnAnim", {(int32_t)kDoorOpening, (int32_t)kDoorSprite})
	    .push(1).popVar(kVarDoorOpen)
	    .call("fnIdle").end();
	room1.script(7).call("fnSetMousePointer", {(int32_t)kDoorPointer}).end();
	// An open door leads to "through", the held key to "unlock", and anything else to the locked
	// line. The first two parts end in fnIdle, which keeps them from running on into the next
	// label. On the way out, the start position, direction and place are set before section 7 is
	// entered.
	room1.script(8) // George at the door: locked, unlocked with the key, or through it
	    .pushVar(kVarDoorOpen).skipOnTrue("through")
	    .call("fnNoHuman")
	    .pushVar(kVarHeld).push(kKeyNumber).op("IT_ISEQUAL").skipOnTrue("unlock")
	    .call("fnWalk", {kAtDoorX, kAtDoorY, 0, 0})
	    .call("fnISpeak", {talking, (int32_t)kLineLocked, 0})
	    .call("fnStand", {8})
	    .call("fnAddHuman")
	    .call("fnIdle")
	    .label("unlock")
	    .call("fnWipeHands")
	    .call("fnEndMenu")
	    .call("fnWalk", {kAtDoorX, kAtDoorY, 0, 0})
	    .call("fnRemoveObject", {kKeyNumber})
	    .call("fnSendSync", {(int32_t)kDoor, 1})
	    .call("fnISpeak", {talking, (int32_t)kLineOpened, 0})
	    .call("fnStand", {8})
	    .call("fnAddHuman")
	    .call("fnIdle")
	    .label("through")
	    .call("fnNoHuman")
	    .call("fnWalk", {kAtDoorX, kAtDoorY, 0, 0})
	    .call("fnWalk", {kAtDoorX, kInDoorY, 0, 0})
	    .push(kArriveX).popVar(kVarStartX)
	    .push(kArriveY).popVar(kVarStartY)
	    .push(4).popVar(kVarStartDir)
	    .push((int32_t)kFloor7).popVar(kVarStartPlace)
	    .call("fnLeaveSection", {1})
	    .call("fnEnterSection", {7})
	    .call("fnIdle").end();
	// The tune is started only if kVarMusic does not already name it, so returning to the room
	// does not begin it again. The ambience is started in either case.
	room1.script(9) // the room: its tune and its ambience
	    .pushVar(kVarMusic).push(kTune1).op("IT_NOTEQUAL").skipOnFalse("playing")
	    .call("fnPlayMusic", {kTune1, 1})
	    .label("playing")
	    .call("fnPlayFx", {kAmbienceFx})
	    .call("fnIdle").end();
	res.add(id(1, 3, 0), room1.build());
	res.add(id(2, 3, 0),
	        objectList({floorObject(kGrid1, 1),
	                    [] {
		                    ObjectRecord key = mouseObject(kKey, 1 | 2 | 32, kKeySprite, kKeyX, kKeyY, kKeyW, kKeyH);
		                    // Three scripts shared in form with the door: 2 sets the hover
		                    // pointer, 3 restores the normal one and 4 handles the click. The
		                    // interact script is the one George runs for this object, here script
		                    // 5.
		                    key.w[18] = 0x10002;
		                    key.w[19] = 0x10003;
		                    key.w[20] = 0x10004;
		                    key.w[kInteractScript] = 0x10005;
		                    return key;
	                    }(),
	                    [] {
		                    ObjectRecord door = mouseObject(0x10006, 1 | 2 | 16, kDoorSprite, kDoorX, kDoorY, kDoorW, kDoorH);
		                    door.w[18] = 0x10007;
		                    door.w[19] = 0x10003;
		                    door.w[20] = 0x10004;
		                    door.w[kInteractScript] = 0x10008;
		                    return door;
	                    }(),
	                    [] {
		                    ObjectRecord room = scriptedObject(0x10009, 2);
		                    room.w[kScreen] = 1;
		                    return room;
	                    }()}));

	// Section 7: the floor and the arrival, which shuts the door, plays tune 2 and walks
	// George in to say the last line and end the game.
	ScriptModule room7;
	room7.script(0).end();
	// Runs as the arrival object and hands George script 2 of section 7, so the walk and the last
	// line are played by him and not by this object.
	room7.script(1)
	    .call("fnPlayFx", {kDoorFx})
	    .pushVar(kVarMusic).push(kTune2).op("IT_NOTEQUAL").skipOnFalse("same tune")
	    .call("fnPlayMusic", {kTune2, 1})
	    .label("same tune")
	    .call("cfnSetScript", {(int32_t)kGeorge, 0x70002})
	    .call("fnIdle").end();
	room7.script(2)
	    .call("fnNoHuman")
	    .call("fnWalk", {kWalkInX, kWalkInY, 4, 0})
	    .call("fnISpeak", {talking, (int32_t)kLineEnd, 0})
	    .call("fnStand", {8})
	    .push(4).popVar(kEndVar)
	    .call("fnDeathScreen")
	    .call("fnIdle").end();
	// The resource number is one less than the section: section 7 is stored as 6 here and in its
	// object list, as section 1 is stored as 0. The texts are not shifted, and section 7's are
	// under number 7.
	res.add(id(1, 3, 6), room7.build());
	ObjectRecord arrival = scriptedObject(kArrival, 2);
	arrival.w[kScreen] = 7;
	ObjectRecord floor7 = floorObject(kGrid7, 7);
	// Replaces the scale values that floorObject() has just set, so they must be assigned after
	// that call.
	floor7.w[kScaleA] = kScale7A;
	floor7.w[kScaleB] = kScale7B;
	res.add(id(2, 3, 6), objectList({floor7, arrival}));
	return res;
}

// Adds the speech and music folders to the release layout. The second speech file has no sections,
// so it consists of its four-byte header length alone.
void write(const std::string &dir) {
	resources().writeRelease(dir);
	writeFile(dir + "/SPEECH/SPEECH1.CLU", speechCluster1());
	writeFile(dir + "/SPEECH/SPEECH2.CLU", speechCluster({}, kSpeechRaw));
	// Despite its name this is a number of samples: 44100, or two seconds at 22050 a second.
	const int seconds = 22050 * 2;
	// The three tunes differ in their samples: one stays at kTuneLevel, one at its negative, and
	// one swings between both every 50 samples. A look at the output is enough to tell which is
	// playing.
	std::vector<int16_t> level(seconds, kTuneLevel), below(seconds, (int16_t)-kTuneLevel), swing(seconds);
	for (int i = 0; i < seconds; i++)
		swing[(size_t)i] = (int16_t)(i % 100 < 50 ? kTuneLevel : -kTuneLevel);
	writeFile(dir + "/MUSIC/1M2.WAV", wavFile(level, 22050, 1));
	writeFile(dir + "/MUSIC/1M3.WAV", wavFile(below, 22050, 1));
	writeFile(dir + "/MUSIC/2M29.WAV", wavFile(swing, 22050, 1));
}

} // End of namespace SmallGame

} // End of namespace Sword1Data
