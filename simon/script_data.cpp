// Simon engine: the game-script file (items, texts, subroutines), the argument formats
// that compile script lines, and the TBLLIST and STRIPPED.TXT lists.
#include "simon/simon.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/file.h"

#include <cstdlib>
#include <cstring>

namespace Simon {

namespace {

// Argument formats of Simon the Sorcerer 2 with speech; the other games differ only at
// the opcodes of formatOverride. A format is its letters and a closing blank.
struct FormatRange {
	// Both ends belong to the range. The blank that closes each format is what stops
	// compileOperands, so it can't be left out.
	uint8 first, last;
	const char *format;
};

// baseFormat takes the first range that holds the opcode. The table stops at 190; higher numbers
// get a format only through formatOverride.
const FormatRange kSimon2TalkieFormats[] = {
	{0, 0, " "}, {1, 6, "I "}, {7, 10, "II "}, {11, 12, "B "}, {13, 16, "BN "}, {17, 20, "BB "},
	{21, 22, "II "}, {23, 23, "N "}, {24, 26, "I "}, {27, 27, "IN "}, {28, 28, "IB "}, {29, 29, "II "},
	{30, 31, "I "}, {32, 33, "II "}, {34, 34, "IBB "}, {35, 35, "BIB "}, {36, 36, "BB "}, {37, 37, "B "},
	{38, 38, "BI "}, {39, 39, "IB "}, {40, 41, "B "}, {42, 44, "BN "}, {45, 46, "BB "}, {47, 48, "BN "},
	{49, 50, "BB "}, {51, 51, "BN "}, {52, 52, "BB "}, {53, 53, "BN "}, {54, 54, "B "}, {55, 55, "I "},
	{56, 57, "IB "}, {58, 58, "II "}, {59, 60, "I "}, {61, 61, "IN "}, {62, 62, "B "}, {63, 64, "T "},
	{65, 65, "NNNNNB "}, {66, 66, "BT "}, {67, 67, "BTS "}, {68, 68, "T "}, {69, 69, " "}, {70, 70, "B "},
	{71, 71, "N "}, {72, 72, "IBN "}, {73, 75, "I "}, {76, 76, "NN "}, {77, 78, " "}, {79, 79, "IT "},
	{80, 80, "II "}, {81, 81, "I "}, {82, 82, "B "}, {83, 83, " "}, {84, 84, "IB "}, {85, 85, "IBB "},
	{86, 86, "IIB "}, {87, 87, "T "}, {88, 89, " "}, {90, 92, "IB "}, {93, 93, "B "}, {94, 94, "BB "},
	{95, 95, "IBB "}, {96, 96, "NB "}, {97, 97, "N "}, {98, 98, "NNBNNN "}, {99, 99, "NN "}, {100, 100, " "},
	{101, 101, "BNNNNNN "}, {102, 102, "B "}, {103, 103, " "}, {104, 105, "B "}, {106, 106, "BB "},
	{107, 107, "NNNNNIN "}, {108, 110, "N "}, {111, 111, "NNN "}, {112, 112, "NBNN "}, {113, 113, "IBNN "},
	{114, 117, "IB "}, {118, 120, "N "}, {121, 121, "BI "}, {122, 123, " "}, {124, 124, "N "}, {125, 125, "I "},
	{126, 126, "IBB "}, {127, 127, "NNB "}, {128, 129, "N "}, {130, 130, "Ban "}, {131, 131, "BB "},
	{132, 135, " "}, {136, 136, "IB "}, {137, 137, "B "}, {138, 138, " "}, {139, 139, "II "}, {140, 140, " "},
	{141, 141, "BI "}, {142, 142, "N "}, {143, 143, "I "}, {144, 150, "IB "}, {151, 151, "BI "},
	{152, 152, "BB "}, {153, 156, "B "}, {157, 157, "IBB "}, {158, 158, "IBN "}, {159, 159, "IB "},
	{160, 160, "B "}, {161, 161, "BNBN "}, {162, 162, "BBTS "}, {163, 163, "N "}, {164, 164, " "},
	{165, 165, "Ian "}, {166, 169, "B "}, {170, 171, "T "}, {172, 172, "B "}, {173, 173, " "}, {174, 174, "I "},
	{175, 176, " "}, {177, 177, "BBI "}, {178, 178, "NNBB "}, {179, 179, "BBB "}, {180, 183, " "},
	{184, 185, "N "}, {186, 187, " "}, {188, 188, "BT "}, {189, 189, " "}, {190, 190, "B "},
};

enum FormatVariant {
	kSimon1Talkie,
	kSimon1Floppy,
	kSimon2Talkie,
	kSimon2Floppy,
	kFeebleFiles
};

// Means that the variant lacks the opcode, unlike a format of one blank, which is an opcode
// without operands.
const char *const kNoEntry = nullptr;

// Where a variant differs from the Simon 2 talkie table: sets *format and returns true.
bool formatOverride(FormatVariant v, uint opcode, const char **format) {
	const bool simon1 = v == kSimon1Talkie || v == kSimon1Floppy;
	// The Feeble Files variant counts as having speech, whatever the feature flags say.
	const bool speech = v != kSimon1Floppy && v != kSimon2Floppy;
	switch (opcode) {
	// Versions without speech lack the last word of this opcode and of 162.
	case 67:
		*format = speech ? "BTS " : "BT ";
		return true;
	// When such a case returns false the format isn't written, and the caller falls back to the
	// base table.
	case 98:
		if (simon1)
			*format = "NBNNN ";
		return simon1;
	case 99:
		if (simon1)
			*format = "N ";
		return simon1;
	case 127:
		if (simon1)
			*format = "NN ";
		return simon1;
	case 131:
	case 172:
		if (v == kFeebleFiles)
			*format = " ";
		return v == kFeebleFiles;
	case 161:
		if (v == kFeebleFiles)
			*format = "BNNN ";
		return v == kFeebleFiles;
	case 162:
		*format = speech ? "BBTS " : "BBT ";
		return true;
	case 171:
		if (v == kFeebleFiles)
			*format = "N ";
		return v == kFeebleFiles;
	case 182:
		if (v == kFeebleFiles)
			*format = "T ";
		return v == kFeebleFiles;
	case 188:
	// Simon 1 has no opcodes from 188 up.
	case 189:
	case 190:
		if (simon1)
			*format = kNoEntry;
		return simon1;
	// From here to 199 the override answers for every variant: these opcodes exist only in The
	// Feeble Files, and the base table has no row for them.
	case 191:
	case 193:
	case 194:
		*format = v == kFeebleFiles ? " " : kNoEntry;
		return true;
	case 192:
	case 195:
		*format = v == kFeebleFiles ? "BBBB " : kNoEntry;
		return true;
	case 196:
	case 197:
	case 198:
	case 199:
		*format = v == kFeebleFiles ? "B " : kNoEntry;
		return true;
	default:
		return false;
	}
}

const char *baseFormat(uint opcode) {
	for (const FormatRange &r : kSimon2TalkieFormats)
		if (opcode >= r.first && opcode <= r.last)
			return r.format;
	return kNoEntry;
}

} // End of anonymous namespace

// Gives the operand letters of an opcode for the running game, or null when it has none. The
// override is asked first, since the base table would give an answer for opcodes that differ or
// are absent.
const char *SimonEngine::opcodeFormat(uint opcode) const {
	FormatVariant v;
	const bool speech = (getFeatures() & kFeatureTalkie) != 0;
	if (getGameType() == GType_FF)
		v = kFeebleFiles;
	else if (getGameType() == GType_SIMON2)
		v = speech ? kSimon2Talkie : kSimon2Floppy;
	else
		v = speech ? kSimon1Talkie : kSimon1Floppy;
	// Holds nothing until formatOverride returns true, so it must not be read otherwise.
	const char *format;
	if (formatOverride(v, opcode, &format))
		return format;
	return baseFormat(opcode);
}

// File references are two lower than array indexes, and 0xFFFFFFFF means no item, which becomes 0.
// With an array of 100 entries the references 0 to 97 are accepted and give 2 to 99.
uint SimonEngine::readItemRef(Common::ByteReader &in) {
	const uint32 ref = in.u32be();
	if (ref == 0xFFFFFFFF)
		return 0;
	if (ref >= _itemArraySize - 2)
		error("Item reference %u past the item array of %u", ref + 2, _itemArraySize);
	return ref + 2;
}

// Turns the operands of one instruction from their file form into the form kept in memory and
// returns the position after them. On a short file it returns early, so the caller has to check
// the reader for failure.
byte *SimonEngine::compileOperands(Common::ByteReader &in, byte *out, const byte *outEnd) {
	// The caller has already written the opcode just before the output position.
	const uint opcode = out[-1];
	const char *format = opcodeFormat(opcode);
	if (!format)
		error("Unable to locate opcode table. Perhaps you are using the wrong game target?");

	// Words go out high byte first in every game, so 0x1234 is stored as 12 34. The room is
	// checked before anything is written.
	auto put = [&](uint value, int bytes) {
		if (out + bytes > outEnd)
			error("Line with opcode %d compiles to more than %d bytes", opcode, (int)(outEnd - out));
		if (bytes == 2)
			*out++ = (byte)(value >> 8);
		*out++ = (byte)value;
	};

	for (; *format != ' '; format++) {
		switch (*format) {
		// A byte of 0xFF brings a second byte with it, so this operand takes one or two bytes in
		// the compiled line.
		case 'B': {
			const byte b = in.u8();
			put(b, 1);
			if (b == 0xFF)
				put(in.u8(), 1);
			break;
		}
		// The odd selectors 1 to 9 stand alone and are stored negated, 3 as 0xFFFD. After any
		// other selector comes a 32-bit item reference, stored as an array index.
		case 'I': {
			const uint selector = in.u16be();
			if (selector == 1 || selector == 3 || selector == 5 || selector == 7 || selector == 9)
				put((uint16)-(int)selector, 2);
			else
				put(readItemRef(in), 2);
			break;
		}
		// Selectors 0 and 3 have no number after them and become 0xFFFF and 0xFFFD. Otherwise a
		// 32-bit text number follows, of which the low 16 bits are kept.
		case 'T': {
			const uint selector = in.u16be();
			if (selector == 0)
				put(0xFFFF, 2);
			else if (selector == 3)
				put(0xFFFD, 2);
			else
				put(in.u32be() & 0xFFFF, 2);
			break;
		}
		// These letters are all copied as plain words; their differences don't matter here.
		case 'N':
		case 'S':
		case 'a':
		case 'n':
		case 'p':
		case 'v':
			put(in.u16be(), 2);
			break;
		default:
			error("Bad cmd table entry %c", *format);
		}
		if (in.failed())
			return out;
	}
	return out;
}

// The Feeble Files data is little-endian, the other games' big-endian: the bytes 34 12 read as
// 0x1234 in the first and as 0x3412 in the others.
uint SimonEngine::readGameUint16(const byte *p) const {
	if (getGameType() == GType_FF)
		return (uint)(p[0] | (p[1] << 8));
	return (uint)((p[0] << 8) | p[1]);
}

// The inverse of readGameUint16, so words built here read back correctly as script operands.
void SimonEngine::toGameUint16(byte *p, uint value) const {
	if (getGameType() == GType_FF) {
		p[0] = (byte)value;
		p[1] = (byte)(value >> 8);
	} else {
		p[0] = (byte)(value >> 8);
		p[1] = (byte)value;
	}
}

void SimonEngine::readScriptText(Common::ByteReader &in) {
	const uint32 size = in.u32be();
	// Checked before the allocation, so a damaged size can't ask for more than the file holds.
	if (in.failed() || size > in.remaining())
		error("Game-script file: text block of %u bytes, %u left in the file", size, in.remaining());
	// One zero more ends an unterminated last string.
	_stringTextBlock = (byte *)malloc(size + 1);
	if (!_stringTextBlock)
		error("Out of text memory");
	in.bytes(_stringTextBlock, size);
	_stringTextBlock[size] = 0;
	// The length passed on includes the added zero, so the last string ends inside the block.
	buildStringTable(_stringTextBlock, size + 1, _stringCount);
}

// Fields must be read in the order of the file. The three links become array indexes through
// readItemRef.
void SimonEngine::readItemRecord(Common::ByteReader &in, Item *item) {
	item->adjective = in.s16be();
	item->noun = in.s16be();
	item->state = in.s16be();
	item->sibling = (uint16)readItemRef(in);
	item->child = (uint16)readItemRef(in);
	item->parent = (uint16)readItemRef(in);
	// This word isn't kept, but reading it keeps the following fields in place.
	in.u16be();
	item->classFlags = in.u16be();
	item->children = kNoRecord;
	// Zero means that no child records follow, not even the zero type that otherwise closes their
	// list.
	const uint32 present = in.u32be();
	if (!present)
		return;
	while (!in.failed()) {
		const uint type = in.u16be();
		if (type == 0 || in.failed())
			break;
		readItemChildren(in, item, type);
	}
}

// Each type has its own length in the file, so an unknown one can't be skipped and is an error.
void SimonEngine::readItemChildren(Common::ByteReader &in, Item *item, uint type) {
	if (type == kRoomType) {
		const uint subroutineId = in.u16be();
		const uint mask = in.u16be();
		uint exits = 0;
		// Each of the six exits has two bits in the mask, and only exits with a bit set are
		// stored. A mask of 0x31 has slots 0 and 2 in use, so the record gets room for two.
		for (uint slot = 0; slot < 6; slot++)
			if (mask & (3 << (slot * 2)))
				exits++;
		RoomChild *room = (RoomChild *)allocChildRecord(item, kRoomType, kRoomChildBaseSize + 2 * exits);
		room->subroutineId = (uint16)subroutineId;
		room->linkMask = (uint16)mask;
		// Exits are packed without gaps: with that mask, slot 2 is found in exits[1]. A reader has
		// to count the used slots before its own.
		for (uint i = 0; i < exits; i++)
			room->exits[i] = (uint16)readItemRef(in);
	} else if (type == kObjectType) {
		// Each of the low 16 bits stands for one value. Properties of 0x13 have bits 0, 1 and 4
		// set, so three values are stored, and the one for bit 4 is values[2].
		const uint32 properties = in.u32be();
		uint valued = 0;
		for (uint bit = 0; bit < 16; bit++)
			if (properties & (1u << bit))
				valued++;
		ObjectChild *object = (ObjectChild *)allocChildRecord(item, kObjectType, kObjectChildBaseSize + 2 * valued);
		object->properties = properties;
		uint k = 0;
		// The value of bit 0 takes 32 bits in the file and is cut to 16; the others take 16.
		// Reading them alike would shift everything after it.
		if (properties & 1)
			object->values[k++] = (int16)in.u32be();
		for (uint bit = 1; bit < 16; bit++)
			if (properties & (1u << bit))
				object->values[k++] = in.s16be();
		object->stringId = (uint16)in.u32be();
	} else {
		error("readItemChildren: invalid type %d", type);
	}
}

// Tries the plain name and then the name with a dot at its end. An empty file counts as loaded;
// false means that neither name opened.
bool SimonEngine::loadListFile(const char *name, std::vector<byte> &dst) {
	Common::File in;
	if (!in.open(name)) {
		char dotted[64];
		snprintf(dotted, sizeof(dotted), "%s.", name);
		if (!in.open(dotted))
			return false;
	}
	const uint32 size = in.size();
	dst.resize(size);
	if (size && in.read(dst.data(), size) != size)
		error("Can't read list file '%s'", name);
	return true;
}

// The steps follow the layout of the file: header, texts, items, subroutines. The item array must
// exist before the items are read, as their references are checked against its size.
void SimonEngine::loadGameScriptFile(const char *name) {
	std::vector<byte> data;
	if (!loadListFile(name, data))
		error("Can't open gamepc file '%s' or '%s.'", name, name);
	Common::ByteReader in(data.data(), (uint32)data.size());

	const uint32 arraySize = in.u32be();
	const uint32 version = in.u32be();
	const uint32 itemCount = in.u32be();
	const uint32 stringCount = in.u32be();
	if (in.failed())
		error("Game-script file '%s' of %u bytes has no whole header", name, (uint32)data.size());
	const uint items = setupItemArray(arraySize, version, itemCount, stringCount);
	setupPlayerItem();
	readScriptText(in);

	// The file holds no records for entries 0 and 1, which agrees with the offset of two in
	// readItemRef.
	for (uint i = 2; i < items; i++) {
		readItemRecord(in, _itemArray[i]);
		if (in.failed())
			error("Game-script file '%s' ends in item %u of %u", name, i, items - 1);
	}
	readSubroutineGroup(in);

	if (!loadListFile("TBLLIST", _tblList))
		error("Can't open table resources file 'TBLLIST' or 'TBLLIST.'");
	_hasTblList = true;

	// Taken after the file's own subroutines are in, so these positions mark the end of what
	// belongs to it.
	_subroutineListOrigin = _subroutineList;
	_tablesOriginUsed = _tablesHeapUsed;
	_textOriginUsed = _tablesHeapUsed;

	if (getGameType() != GType_FF) {
		const char *textList = getPlatform() == Common::kPlatformAcorn ? "STRIPPED" : "STRIPPED.TXT";
		if (!loadListFile(textList, _strippedTxt))
			error("Can't open text resources file 'STRIPPED.TXT'");
		_hasStrippedTxt = true;
	}
}

// Looks up the tables file that holds a subroutine. An entry is a zero-ended name, then pairs of
// first and last number, closed by a zero word. With the pairs 100 to 149 and 300 to 320, number
// 310 matches the second. The name returned points into _tblList and is good only while that stays
// unchanged.
const char *SimonEngine::findTablesFile(uint subroutineId) const {
	Common::ByteReader in(_tblList.data(), (uint32)_tblList.size());
	while (!in.atEnd()) {
		const char *name = (const char *)in.current();
		const byte *zero = (const byte *)memchr(name, 0, in.remaining());
		// An empty name closes the list, and a name without its zero is cut off; neither can give
		// a match.
		if (!zero || !*name)
			return nullptr;
		in.skip((uint32)(zero - (const byte *)name) + 1);
		while (true) {
			const uint first = in.u16be();
			if (in.failed() || first == 0)
				break;
			const uint last = in.u16be();
			if (in.failed())
				return nullptr;
			if (first <= subroutineId && subroutineId <= last)
				return name;
		}
		if (in.failed())
			return nullptr;
	}
	return nullptr;
}

// Each name is followed by one word, the number after its last text, which is also the first of
// the next file. If the words are 0x8100 and 0x8250, text 0x8123 is in the second file, with first
// 0x8100 and end 0x8250. The two outputs count only when a name is returned.
const char *SimonEngine::findTextFile(uint stringId, uint &first, uint &end) const {
	Common::ByteReader in(_strippedTxt.data(), (uint32)_strippedTxt.size());
	first = 0x8000;
	while (!in.atEnd()) {
		const char *name = (const char *)in.current();
		const byte *zero = (const byte *)memchr(name, 0, in.remaining());
		if (!zero || !*name)
			return nullptr;
		in.skip((uint32)(zero - (const byte *)name) + 1);
		const uint next = in.u16be();
		if (in.failed())
			return nullptr;
		if (next > stringId) {
			end = next;
			// Numbers below 0x8000 stop at the first entry and get null, as they belong to none of
			// these files.
			return stringId >= first ? name : nullptr;
		}
		first = next;
	}
	return nullptr;
}

} // End of namespace Simon
