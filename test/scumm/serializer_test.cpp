// SCUMM state serialisation: scalars by file type and memory size, entry tables with their
// version ranges and runs, records, resources in the state of both schemes, and short or
// damaged streams refused without a read past their end.
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/serializer.h"
#include "support/memory_saves.h"
#include "support/scumm/blocks.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <cstring>
#include <string>

namespace ScummTest {
namespace serializer_test {

using Scumm::Serializer;
using Scumm::SaveLoadEntry;

// A save stream collecting its bytes; it can refuse every write from a given length on.
struct Out : public Common::OutSaveFile {
	// A write that would take the total past the limit stores nothing and returns 0; one that ends
	// right on the limit is still taken.
	uint32 write(const void *data, uint32 size) override {
		if (bytes.size() + size > limit)
			return 0;
		bytes.append((const char *)data, size);
		return size;
	}
	bool finalize() override { return true; }
	std::string bytes;
	// The largest size there is, so writes are not refused until a test lowers it.
	size_t limit = (size_t)-1;
};

typedef TestSupport::MemorySaves::In In;

// Cuts the numbers to one byte each. Unlike a string made from a literal, the result keeps zero
// bytes, which these files are full of.
std::string bytesOf(std::initializer_list<int> b) {
	std::string s;
	for (int v : b)
		s += (char)v;
	return s;
}

TEST(ScummSerializer, ScalarsTakeTheirFileTypeAndComeBackAtTheirMemorySize) {
	struct Case {
		const char *name;
		int memSize;
		byte fileType;
		uint32 value; // in memory, low bytes of memSize
		std::string file;
		uint32 loaded; // in a 4-byte memory after loading the file bytes back
	};
	// A wider value loses its high bytes in a narrower file type: 0x1234 saved as a byte is 0x34.
	// On loading, the file type decides about the sign: FF FF becomes -1 as a signed 16 and 65535
	// as an unsigned one. A 2-byte memory value of 0xFFFE goes into 32 bits as FE FF 00 00,
	// without its sign being spread.
	const Case cases[] = {
	    {"a byte", 1, Scumm::kFileByte, 0xAB, bytesOf({0xAB}), 0xAB},
	    {"a byte from 32 bits keeps its low byte", 4, Scumm::kFileByte, 0x1234, bytesOf({0x34}), 0x34},
	    {"16 bits low byte first", 2, Scumm::kFileUint16, 0x1234, bytesOf({0x34, 0x12}), 0x1234},
	    {"0xFFFF as a signed 16 loads as -1", 4, Scumm::kFileInt16, 0xFFFF, bytesOf({0xFF, 0xFF}), 0xFFFFFFFF},
	    {"0xFFFF as an unsigned 16 loads as 65535", 4, Scumm::kFileUint16, 0xFFFF, bytesOf({0xFF, 0xFF}), 0xFFFF},
	    {"a 16-bit memory value saves unsigned", 2, Scumm::kFileInt32, 0xFFFE, bytesOf({0xFE, 0xFF, 0, 0}), 0xFFFE},
	    {"32 bits", 4, Scumm::kFileInt32, 0x89ABCDEF, bytesOf({0xEF, 0xCD, 0xAB, 0x89}), 0x89ABCDEF},
	    {"32 bits unsigned", 4, Scumm::kFileUint32, 0x01020304, bytesOf({4, 3, 2, 1}), 0x01020304},
	    {"no memory saves zero", 0, Scumm::kFileUint16, 0x7777, bytesOf({0, 0}), 0},
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		// The serializer gets the address of this 32-bit value and a memory size that may be
		// smaller. It then sees the first bytes, which are the low ones on a machine that stores
		// the low byte first.
		uint32 mem = t.value;
		Out out;
		Serializer saver(nullptr, &out, Scumm::kSavegameVersion);
		saver.saveLoadArrayOf(&mem, 1, t.memSize, t.fileType);
		EXPECT_EQ(out.bytes, t.file);
		EXPECT_FALSE(saver.failed());

		In in(t.file);
		// The filler shows what loading touched: a 4-byte load must replace all of it, while
		// memory size 0 must read past the file's bytes and leave it as it was.
		uint32 back = 0x55555555;
		Serializer loader(&in, nullptr, Scumm::kSavegameVersion);
		// Loading uses 4 bytes even where saving used 1 or 2, so the widening of the file's value
		// can be seen.
		loader.saveLoadArrayOf(&back, 1, t.memSize == 0 ? 0 : 4, t.fileType);
		EXPECT_EQ(back, t.memSize == 0 ? 0x55555555u : t.loaded);
		EXPECT_TRUE(in.eos());
	}
}

TEST(ScummSerializer, LoadedValuesAreCutToTheirMemorySize) {
	// Four bytes for the first load and two for the second. In both, the neighbouring element
	// keeps its old value, which shows that no more than the memory size is written.
	In in(bytesOf({0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF}));
	Serializer s(&in, nullptr, Scumm::kSavegameVersion);
	byte b[4] = {9, 9, 9, 9};
	s.saveLoadArrayOf(b, 1, 1, Scumm::kFileUint32);
	EXPECT_EQ(b[0], 0x78);
	EXPECT_EQ(b[1], 9);
	int16 w[2] = {7, 7};
	s.saveLoadArrayOf(w, 1, 2, Scumm::kFileInt16);
	EXPECT_EQ(w[0], -1);
	EXPECT_EQ(w[1], 7);
}

TEST(ScummSerializer, ByteArraysAreOneBlockAndWiderFileTypesTakeTwoBytesEach) {
	byte data[5] = {1, 2, 3, 4, 250};
	Out asBytes, asWords;
	// The same five bytes give 5 bytes in one file and 10 in the other, where 250 becomes 250, 0.
	Serializer a(nullptr, &asBytes, Scumm::kSavegameVersion);
	a.saveLoadArrayOf(data, 5, 1, Scumm::kFileByte);
	Serializer b(nullptr, &asWords, Scumm::kSavegameVersion);
	b.saveLoadArrayOf(data, 5, 1, Scumm::kFileUint16);
	EXPECT_EQ(asBytes.bytes, bytesOf({1, 2, 3, 4, 250}));
	EXPECT_EQ(asWords.bytes, bytesOf({1, 0, 2, 0, 3, 0, 4, 0, 250, 0}));

	In in(asWords.bytes);
	byte back[5] = {};
	// The stream has no marks for types or counts, so loading has to name the same file type and
	// length as saving did.
	Serializer c(&in, nullptr, Scumm::kSavegameVersion);
	c.saveLoadArrayOf(back, 5, 1, Scumm::kFileUint16);
	EXPECT_EQ(memcmp(back, data, 5), 0);
}

TEST(ScummSerializer, InvalidSizesAndFileTypesAreFatal) {
	uint32 v = 0;
	Out out;
	Serializer s(nullptr, &out, Scumm::kSavegameVersion);
	EXPECT_DEATH(s.saveLoadArrayOf(&v, 1, 3, Scumm::kFileUint16), "saveLoadArrayOf: invalid size 3");
	EXPECT_DEATH(s.saveLoadArrayOf(&v, 1, 4, 6), "saveLoadArrayOf: invalid filetype 6");
	// Eight bytes are enough for the value asked for, so the error comes from the file type and
	// not from a stream that is too short.
	In in(std::string(8, '\0'));
	Serializer l(&in, nullptr, 20);
	EXPECT_DEATH(l.saveLoadArrayOf(&v, 1, 4, (byte)0), "saveLoadArrayOf: invalid filetype 0");
}

// A record as the engine's tables describe them.
struct Record {
	int16 a;
	byte b;
	uint32 c;
	uint16 gone; // stored only up to format 9
	int32 late;  // from format 30
	uint16 list[3];
};

// The rows stand in the order of the values in the file, so moving one changes the format. The
// numbers at the end of a row are the first version that has the value and, where given, the last.
// Dropped rows have no field: loading an old file reads past their bytes, and saving leaves them
// out. No count is passed along with the table, so the end row has to close it.
const SaveLoadEntry kRecordTable[] = {
    SL_VALUE(Record, a, Scumm::kFileInt16, 8),
    SL_VALUE(Record, b, Scumm::kFileByte, 8),
    SL_DROPPED(Scumm::kFileUint32, 8, 12),
    SL_VALUE(Record, c, Scumm::kFileUint32, 8),
    SL_VALUE_UNTIL(Record, gone, Scumm::kFileUint16, 8, 9),
    SL_VALUE(Record, late, Scumm::kFileInt32, 30),
    SL_DROPPED_ARRAY(Scumm::kFileByte, 3, 8, 9),
    SL_ARRAY(Record, list, Scumm::kFileUint16, 3, 8),
    SL_END(),
};

TEST(ScummSerializer, SavingWritesOnlyTheValuesStillStored) {
	Record r = {-2, 7, 0x01020304, 0x4444, 5, {10, 11, 12}};
	Out out;
	Serializer s(nullptr, &out, Scumm::kSavegameVersion);
	s.saveLoadEntries(&r, kRecordTable);
	// 17 bytes: 2 for a, 1 for b, 4 for c, 4 for late and 6 for the list. The 0x4444 in gone is
	// missing, as its range ended at version 9.
	EXPECT_EQ(out.bytes, bytesOf({0xFE, 0xFF, 7, 4, 3, 2, 1, 5, 0, 0, 0, 10, 0, 11, 0, 12, 0}));

	Record back = {};
	In in(out.bytes);
	Serializer l(&in, nullptr, Scumm::kSavegameVersion);
	l.saveLoadEntries(&back, kRecordTable);
	EXPECT_EQ(back.a, -2);
	EXPECT_EQ(back.b, 7);
	EXPECT_EQ(back.c, 0x01020304u);
	// Loading leaves a field alone when the file's version has no value for it, so this is the
	// zero that back started with.
	EXPECT_EQ(back.gone, 0);
	EXPECT_EQ(back.late, 5);
	EXPECT_EQ(back.list[2], 12);
	EXPECT_TRUE(in.eos());
	EXPECT_FALSE(l.failed());
}

TEST(ScummSerializer, LoadingReadsTheRowsOfTheFilesVersion) {
	struct Case {
		const char *name;
		uint32 version;
		std::string file;
		uint16 gone;
		int32 late;
	};
	const std::string head = bytesOf({0xFE, 0xFF, 7});
	// If these bytes were not skipped, c would read as 0x09090909 and the rest would be out of
	// step.
	const std::string dropped = bytesOf({9, 9, 9, 9});
	const std::string c = bytesOf({4, 3, 2, 1});
	const std::string list = bytesOf({10, 0, 11, 0, 12, 0});
	// Version 12 lies between two ranges: gone ended at 9 and late starts at 30, so both keep
	// their zero. The files of versions 12 and 30 are both 17 bytes long but laid out differently,
	// so the version passed to the serializer is all that tells them apart.
	const Case cases[] = {
	    {"version 9 reads and drops its old values", 9, head + dropped + c + bytesOf({0x44, 0x44}) + bytesOf({1, 2, 3}) + list,
	     0x4444, 0},
	    {"version 12 has the dropped value only", 12, head + dropped + c + list, 0, 0},
	    {"version 30 has the late value", 30, head + c + bytesOf({5, 0, 0, 0}) + list, 0, 5},
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		Record r = {};
		In in(t.file);
		Serializer l(&in, nullptr, t.version);
		l.saveLoadEntries(&r, kRecordTable);
		EXPECT_FALSE(l.failed());
		EXPECT_TRUE(in.eos());
		EXPECT_EQ(r.a, -2);
		EXPECT_EQ(r.c, 0x01020304u);
		EXPECT_EQ(r.gone, t.gone);
		EXPECT_EQ(r.late, t.late);
		EXPECT_EQ(r.list[0], 10);
		EXPECT_EQ(r.list[2], 12);
	}
}

struct Grid {
	// Four rows of 17 cells, of which the table stores the first 16.
	byte cells[4 * 17];
};

// Runs of 16 elements, 4 of them, starting 17 elements apart, from version 8 on.
const SaveLoadEntry kGridTable[] = {
    SL_RUNS(Grid, cells, Scumm::kFileByte, 16, 4, 17, 8),
    SL_END(),
};

TEST(ScummSerializer, RunsCoverTheirElementsAndSkipTheGaps) {
	Grid g;
	for (int i = 0; i < 4 * 17; i++)
		g.cells[i] = (byte)i;
	Out out;
	Serializer s(nullptr, &out, Scumm::kSavegameVersion);
	s.saveLoadEntries(&g, kGridTable);
	// The second row starts at cell 17, so the file goes from 15 straight to 17; 64 of the 68
	// cells are stored.
	std::string expected;
	for (int r = 0; r < 4; r++)
		for (int i = 0; i < 16; i++)
			expected += (char)(r * 17 + i);
	EXPECT_EQ(out.bytes, expected);

	Grid back;
	// 0xEE is larger than the highest cell value, 67, so a cell that was not loaded cannot be
	// mistaken for one that was. The gaps are cells 16, 33, 50 and 67.
	memset(back.cells, 0xEE, sizeof(back.cells));
	In in(out.bytes);
	Serializer l(&in, nullptr, Scumm::kSavegameVersion);
	l.saveLoadEntries(&back, kGridTable);
	for (int i = 0; i < 4 * 17; i++)
		EXPECT_EQ(back.cells[i], i % 17 == 16 ? 0xEE : i) << i;
}

TEST(ScummSerializer, RecordsAreProcessedOneAfterAnother) {
	Record rs[3] = {};
	for (int i = 0; i < 3; i++) {
		rs[i].a = (int16)(i + 1);
		rs[i].list[1] = (uint16)(100 + i);
	}
	Out out;
	Serializer s(nullptr, &out, Scumm::kSavegameVersion);
	// With a table, the size is the distance from one record to the next in memory, padding
	// included. What goes to the file follows from the table: 17 bytes a record, 51 for the three.
	s.saveLoadArrayOf(rs, 3, (int)sizeof(Record), kRecordTable);
	EXPECT_EQ(out.bytes.size(), 3u * 17);

	Record back[3] = {};
	In in(out.bytes);
	Serializer l(&in, nullptr, Scumm::kSavegameVersion);
	l.saveLoadArrayOf(back, 3, (int)sizeof(Record), kRecordTable);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(back[i].a, i + 1);
		EXPECT_EQ(back[i].list[1], 100 + i);
	}
}

TEST(ScummSerializer, AShortStreamFailsAndReadsZerosWithoutPassingItsEnd) {
	Record r = {-2, 7, 0x01020304, 0, 5, {10, 11, 12}};
	Out out;
	Serializer s(nullptr, &out, Scumm::kSavegameVersion);
	s.saveLoadEntries(&r, kRecordTable);
	// Tries every length from nothing to one byte short of the whole, so the stream ends before,
	// inside and between values.
	for (size_t cut = 0; cut < out.bytes.size(); cut++) {
		SCOPED_TRACE(cut);
		Record back;
		// The filler makes sure that a zero found afterwards was written by the load and was not
		// there before.
		memset(&back, 0x5A, sizeof(back));
		In in(out.bytes.substr(0, cut));
		Serializer l(&in, nullptr, Scumm::kSavegameVersion);
		l.saveLoadEntries(&back, kRecordTable);
		EXPECT_TRUE(l.failed());
		EXPECT_STREQ(l.failure(), "the state ends early");
		// The last value, always past the cut, reads as zero.
		EXPECT_EQ(back.list[2], 0);
		// A further read after the failure gives 0 as well, so a caller may finish its loading and
		// ask failed() once at the end.
		EXPECT_EQ(l.loadUint32(), 0u);
	}
}

TEST(ScummSerializer, ARefusedWriteFailsTheSave) {
	Record r = {};
	Out out;
	// a and b take 3 bytes, and the 4 of c would make 7, so the limit is passed inside the record.
	out.limit = 5;
	Serializer s(nullptr, &out, Scumm::kSavegameVersion);
	s.saveLoadEntries(&r, kRecordTable);
	EXPECT_TRUE(s.failed());
	EXPECT_STREQ(s.failure(), "write failed");
}

// ---- resources in the state ----

class ScummStateResources : public ScummFixture {
protected:
	// The base set-up has to come first, as startBuilt needs its folder, detector and timer. The
	// game is of version 5, so the object names are left out of the old scheme. Without its
	// console, the engine ends at once on a fatal error.
	void SetUp() override {
		ScummFixture::SetUp();
		ScummTestData::Game game(5);
		game.addRoom(1, 1, ScummTestData::minimalRoom(5, 320, 144));
		e = startBuilt(game, "monkey2");
		withoutConsole(e);
	}

	// An inventory object, an actor name and a verb made at run time.
	void makeRunTimeResources() {
		// The object's data is a resource, but the number of the object is kept apart in
		// _inventory, so the two have to be saved and restored together.
		put(Scumm::rtInventory, 2, "pot");
		e->_inventory[2] = 77;
		put(Scumm::rtActorName, 1, "Guybrush");
		put(Scumm::rtVerb, 3, "Open");
	}
	// Replaces what the slot holds. The extra byte is for the closing zero, which text() relies on
	// to find the end.
	void put(int type, int idx, const std::string &text) {
		byte *p = e->res.createResource(type, idx, (uint32)text.size() + 1);
		memcpy(p, text.c_str(), text.size() + 1);
	}
	// An empty slot has a null address, which must not be turned into a string, so it gets a name
	// of its own.
	std::string text(int type, int idx) {
		const byte *p = e->res.address[type][idx];
		return p ? std::string((const char *)p) : std::string("(none)");
	}
	std::string save() {
		Out out;
		Serializer s(nullptr, &out, Scumm::kSavegameVersion);
		// The same call saves and loads; the direction follows from which of the two streams the
		// serializer was given.
		e->saveOrLoadResources(&s);
		EXPECT_FALSE(s.failed());
		return out.bytes;
	}
	// Undoes makeRunTimeResources. Without it, a load that did nothing would still find the old
	// values and pass.
	void clearRunTime() {
		e->res.nukeResource(Scumm::rtInventory, 2);
		e->res.nukeResource(Scumm::rtActorName, 1);
		e->res.nukeResource(Scumm::rtVerb, 3);
		e->_inventory[2] = 0;
	}
	// False when the state was refused; the engine may then have taken in a part of it.
	bool load(const std::string &bytes, uint32 version) {
		In in(bytes);
		Serializer s(&in, nullptr, version);
		e->saveOrLoadResources(&s);
		return !s.failed();
	}

	// Borrowed: _engine of the base class owns it and frees it in TearDown.
	Scumm::ScummEngine *e = nullptr;
};

TEST_F(ScummStateResources, RunTimeResourcesComeBackWithTheirObjectNumbers) {
	makeRunTimeResources();
	const std::string bytes = save();
	clearRunTime();
	EXPECT_TRUE(load(bytes, Scumm::kSavegameVersion));
	EXPECT_EQ(text(Scumm::rtInventory, 2), "pot");
	EXPECT_EQ(e->_inventory[2], 77);
	EXPECT_EQ(text(Scumm::rtActorName, 1), "Guybrush");
	EXPECT_EQ(text(Scumm::rtVerb, 3), "Open");
}

TEST_F(ScummStateResources, TheListNamesEachStoredTypeAndSkipsTheDataFilesOnes) {
	put(Scumm::rtVerb, 3, "Go");
	const std::string bytes = save();
	std::string expected;
	// A type's list is its number in 16 bits, then index, 32-bit size and bytes for each filled
	// slot, then FF FF. A type with nothing in it still gets its number and its end. The modes are
	// taken from the engine, so the test follows its own choice of static types.
	for (int type = Scumm::rtFirst; type <= Scumm::rtLast; type++) {
		if (e->res.mode[type] == Scumm::kStaticResTypeMode || type == Scumm::rtTemp || type == Scumm::rtBuffer)
			continue;
		expected += bytesOf({type, 0});
		// "Go" with its closing zero is 3 bytes long, stored at index 3.
		if (type == Scumm::rtVerb)
			expected += bytesOf({3, 0, 3, 0, 0, 0}) + "Go" + std::string(1, '\0');
		expected += bytesOf({0xFF, 0xFF});
	}
	// A second FF FF, where the next type number would stand, ends the whole list.
	expected += bytesOf({0xFF, 0xFF});
	EXPECT_EQ(bytes, expected);
}

TEST_F(ScummStateResources, DamagedListsAreRefused) {
	struct Case {
		const char *name;
		std::string bytes;
		const char *failure;
	};
	const int verb = Scumm::rtVerb;
	// Numbers are stored low byte first: the index F0 7F is 0x7FF0, far past the count of verbs,
	// and the huge size is 0x40000000. The short case announces 8 bytes and has 2. The last one
	// ends where an index or the end marker has to follow.
	const Case cases[] = {
	    {"a type past the last", bytesOf({21, 0, 0xFF, 0xFF, 0xFF, 0xFF}), "a saved resource has no such type"},
	    {"an index past the type's count", bytesOf({verb, 0, 0xF0, 0x7F, 0xFF, 0xFF}),
	     "a saved resource number is out of range"},
	    {"a zero size", bytesOf({verb, 0, 1, 0, 0, 0, 0, 0}), "a saved resource has no sane size"},
	    {"a huge size", bytesOf({verb, 0, 1, 0, 0, 0, 0, 0x40}), "a saved resource has no sane size"},
	    {"bytes cut short", bytesOf({verb, 0, 1, 0, 8, 0, 0, 0, 'a', 'b'}), "the state ends early"},
	    {"no end marker", bytesOf({verb, 0}), "the state ends early"},
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		In in(t.bytes);
		Serializer s(&in, nullptr, Scumm::kSavegameVersion);
		// The cases share one engine, so a refused list has to leave it fit for the next load.
		e->saveOrLoadResources(&s);
		ASSERT_TRUE(s.failed());
		EXPECT_STREQ(s.failure(), t.failure);
	}
}

TEST_F(ScummStateResources, FilesBeforeVersion26HoldEveryIndexInTurn) {
	// The old scheme: every stored type but the object names (before version 6), indexes from
	// 1; a size of 0 is an empty slot; the inventory adds its object number.
	std::string bytes;
	for (int type = Scumm::rtFirst; type <= Scumm::rtLast; type++) {
		const byte mode = e->res.mode[type];
		if (mode == Scumm::kStaticResTypeMode || type == Scumm::rtTemp || type == Scumm::rtBuffer ||
		    type == Scumm::rtObjectName)
			continue;
		// This scheme has no markers and no index numbers: a slot is known by its position alone,
		// so the stream must have an entry for each slot the started engine has.
		for (int idx = 1; idx < e->res.num[type]; idx++) {
			// An entry for a sound type is 2 bytes here, where the others start with a 4-byte
			// size.
			if (mode == Scumm::kSoundResTypeMode) {
				bytes += bytesOf({0, 0});
			} else if (type == Scumm::rtVerb && idx == 3) {
				bytes += bytesOf({5, 0, 0, 0}) + "Push" + std::string(1, '\0');
			} else if (type == Scumm::rtInventory && idx == 2) {
				// The object number, 77 in 16 bits, follows the bytes of a filled slot; an empty
				// inventory slot is its zero size and nothing more.
				bytes += bytesOf({4, 0, 0, 0}) + "pot" + std::string(1, '\0') + bytesOf({77, 0});
			} else {
				bytes += bytesOf({0, 0, 0, 0});
			}
		}
	}
	// 25 is the last version read by the old scheme.
	EXPECT_TRUE(load(bytes, 25));
	EXPECT_EQ(text(Scumm::rtVerb, 3), "Push");
	// Slot 2 was stored with size 0, so it has to stay empty instead of getting a block of no
	// length.
	EXPECT_EQ(text(Scumm::rtVerb, 2), "(none)");
	EXPECT_EQ(text(Scumm::rtInventory, 2), "pot");
	EXPECT_EQ(e->_inventory[2], 77);

	// Cut inside: refused.
	clearRunTime();
	// Half the stream ends long before the last slot, and the load has to report that.
	EXPECT_FALSE(load(bytes.substr(0, bytes.size() / 2), 25));
}

} // End of namespace serializer_test
} // End of namespace ScummTest
