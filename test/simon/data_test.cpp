// The game archive and loose files, the VGA file readers, packed files, tunes and stings.
#include "simon_fixture.h"

#include <cstring>

using namespace SimonTest;
using namespace SimonData;

namespace {

class DataTest : public EngineFixture {};

// The explicit length keeps zero bytes in the string, so binary data compares whole and a wrong
// size shows as a mismatch.
std::string bytesOf(const byte *p, uint32 n) {
	return std::string((const char *)p, n);
}

// Bytes that repeat in places, so that copies of every length and distance show.
std::string patterned(size_t n) {
	std::string s;
	// The fixed seed gives the same bytes on each run, and a shorter result is the beginning of a
	// longer one.
	uint32_t x = 12345;
	while (s.size() < n) {
		x = x * 1103515245 + 12345;
		// A source lies 1 to 300 bytes back, so copies wait until there are more than 300 bytes:
		// at 301 the farthest source is index 301 - 1 - 299 = 1. Lengths run from 2 to 41. Where
		// the length exceeds the distance, the loop rereads bytes it has just appended, so they
		// must be added one at a time.
		if ((x >> 16) % 3 == 0 && s.size() > 300) {
			const size_t len = 2 + (x >> 20) % 40, from = s.size() - 1 - (x >> 8) % 300;
			for (size_t i = 0; i < len && s.size() < n; i++)
				s += s[from + i];
		} else {
			s += (char)(x >> 24);
		}
	}
	return s;
}

TEST(PkdTest, RoundTrips) {
	// An 8-bit literal length reaches 255 + 9 = 264 bytes, so 264 and 265 lie on either side of
	// that limit. patterned() starts its own copies only after 300 bytes, which leaves them to the
	// two largest sizes.
	for (size_t n : {1, 2, 9, 264, 265, 5000, 20000}) {
		const std::string data = patterned(n);
		for (const std::string &packed : {pack(data), packLiterals(data)}) {
			ASSERT_EQ(n, Simon::pkdUnpackedSize((const byte *)packed.data(), packed.size()));
			std::string out(n, '\0');
			EXPECT_TRUE(Simon::unpackPkdFile((const byte *)packed.data(), (byte *)&out[0], packed.size())) << n;
			EXPECT_EQ(data, out) << n;
		}
	}
	// Round trips alone would pass even if pack() wrote nothing but literals; the smaller size
	// proves that copies were used.
	EXPECT_LT(pack(patterned(20000)).size(), packLiterals(patterned(20000)).size());
}

TEST(PkdTest, Codes) {
	// Each pair is a value and its width in bits, in the order the unpacker reads them.
	typedef std::vector<std::pair<uint32_t, int>> Codes;
	// After the 2-bit code 0, the 3-bit length is one less than the count, so 7 announces the 8
	// literals that follow.
	Codes eight = {{0, 2}, {7, 3}};
	for (int i = 0; i < 8; i++)
		eight.push_back({(uint32_t)('a' + i), 8});
	// Here the 8-bit length is 9 less than the count: 255 announces 264 literals.
	Codes long264 = {{1, 1}, {3, 2}, {255, 8}};
	for (int i = 0; i < 264; i++)
		long264.push_back({(uint32_t)(i & 0xFF), 8});
	// Three copies with distance 0 are 32 bits: the first word holds only its marker.
	const Codes zeroDistance = {{1, 2}, {0, 8}, {1, 2}, {0, 8}, {4, 3}, {0, 9}};
	struct Case {
		const char *what;
		Codes codes;
		// The unpacked size the stream claims, which is also the size of the output buffer. It
		// need not agree with what the codes produce.
		uint32_t size;
		bool ok;
	} cases[] = {
		{"3-bit literal length 7", eight, 8, true},
		{"8-bit literal length 255", long264, 264, true},
		{"copies of distance 0", zeroDistance, 7, true},
		{"stream ends early", {{0, 2}, {0, 3}, {'x', 8}}, 10, false},
		{"copy longer than what is left", {{4, 3}, {0, 9}}, 2, false},
		{"literal longer than what is left", eight, 4, false},
		{"copy from past the end", {{0, 2}, {0, 3}, {'x', 8}, {1, 2}, {200, 8}}, 4, false},
	};
	// The refused streams claim 10 bytes but supply one, put a 3-byte copy into 2 bytes or 8
	// literals into 4, or copy from 200 bytes further on in a buffer of 4.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const std::string packed = packedCodes(c.codes, c.size);
		// The fill value makes untouched bytes visible: a copy of distance 0 reads each byte from
		// where it writes it, so the fill must survive.
		std::string out(c.size, '\xAA');
		EXPECT_EQ(c.ok, Simon::unpackPkdFile((const byte *)packed.data(), (byte *)&out[0], packed.size()));
		if (!c.ok)
			continue;
		// Of the accepted cases only the first has these codes. Unpacking fills the buffer from
		// its end towards its start, so the literals a to h come out reversed.
		if (c.codes.size() > 2 && c.codes[1].second == 3 && c.codes[1].first == 7) {
			EXPECT_EQ("hgfedcba", out);
		}
		if (c.size == 264) {
			// The first of the 264 literals is 0 and, written backwards, it lands in the last
			// byte.
			EXPECT_EQ(0, (byte)out[263]);
		}
		if (c.size == 7) {
			EXPECT_EQ(std::string(7, '\xAA'), out);
			// The last 4 bytes of a packed file hold the unpacked size, and the 4 before them are
			// the bit word that is read first.
			EXPECT_EQ(std::string("\0\0\0\x01", 4), packed.substr(packed.size() - 8, 4));
		}
	}
	// Shorter than its size and first bit word: no stream at all.
	const byte tiny[7] = {0, 0, 0, 1, 0, 0, 0};
	byte out[8];
	EXPECT_FALSE(Simon::unpackPkdFile(tiny, out, sizeof(tiny)));
	EXPECT_EQ(0u, Simon::pkdUnpackedSize(tiny, sizeof(tiny)));
}

TEST_F(DataTest, ArchiveEntries) {
	std::map<std::string, std::string> files = miniGame(kSimon1DosCd);
	Archive archive;
	archive.set(textEntry(1, 1), textFile(miniTexts()));
	archive.set(tablesEntry(1, 1), subroutineBlock(miniTables(kSimon1DosCd)));
	archive.set(14, "zone seven script");
	archive.set(15, "zone seven images");
	archive.set(5, "five");
	files["SIMON.GME"] = archive.build();
	writeGame(files);
	Simon::SimonEngine *vm = loadEngine(kRowDosCd);
	vm->openGameArchive();
	// The table has one offset more than archive.count(), and its first offset equals its own
	// length in bytes, because the data begins right after it.
	EXPECT_EQ((uint32)archive.count() + 1, vm->_gameOffsetsCount);
	EXPECT_EQ(vm->_gameOffsetsCount * 4, vm->_gameOffsets[0]);

	uint32 size;
	// VGA file numbers are zone * 2 for scripts and zone * 2 + 1 for images, so zone 7 has 14 and
	// 15.
	byte *script = vm->read_vga_from_datfile_2(14, 1, &size);
	EXPECT_EQ("zone seven script", bytesOf(script, size));
	// Every type reads the archive entry itself.
	byte *images = vm->read_vga_from_datfile_2(15, 3, &size);
	EXPECT_EQ("zone seven images", bytesOf(images, size));
	// VGA file 5 gets 6400 bytes more.
	byte *five = vm->read_vga_from_datfile_2(5, 1, &size);
	// The reported size includes the extra room, 6404 bytes in all, but only the first 4 come from
	// the entry and are compared.
	EXPECT_EQ(4u + 6400, size);
	EXPECT_EQ("five", bytesOf(five, 4));

	std::vector<byte> text;
	vm->loadTextSource("TEXT01", text);
	EXPECT_EQ(textFile(miniTexts()), std::string(text.begin(), text.end()));
	EXPECT_DEATH(vm->read_vga_from_datfile_2(2000, 1), "read_vga_from_datfile_2: archive entry 2000 past the");
}

TEST_F(DataTest, DamagedArchivesAreRefused) {
	struct Case {
		const char *what;
		// The archives are built by hand from little-endian offsets and filler. In the last two,
		// 16 bytes of table make 4 offsets, and 30 bytes of filler bring the file to 46.
		std::string archive;
		const char *message;
	} cases[] = {
		{"table past the file", le32(4000) + std::string(10, '\0'), "offsets table of 4000 bytes in a file of 14"},
		{"empty table", le32(0), "offsets table of 0 bytes"},
		{"next offset below", le32(16) + le32(30) + le32(20) + le32(40) + std::string(30, 'x'), "entry 1 runs from 30 to 20"},
		{"next offset past the file", le32(16) + le32(16) + le32(90) + le32(100) + std::string(30, 'x'), "entry 1 runs from 16 to 90 in a file of 46"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		std::map<std::string, std::string> files = miniGame(kSimon1DosCd);
		files["SIMON.GME"] = c.archive;
		writeGame(files);
		_engine.reset();
		Simon::SimonEngine *vm = loadEngine(kRowDosCd);
		// Both calls sit in one death check, so a bad table and a bad entry can each be reported
		// where they are found. Entry 1 is bounded by offsets 1 and 2. The check runs in a child
		// process, so the test itself goes on.
		EXPECT_DEATH({
			vm->openGameArchive();
			vm->read_vga_from_datfile_2(1, 1);
		}, c.message);
	}
	std::map<std::string, std::string> files = miniGame(kSimon1DosCd);
	files.erase("SIMON.GME");
	TestSupport::TempDir other;
	// The new folder is empty, so no SIMON.GME from the loop above can be found in it.
	_data.reset(new TestSupport::TempDir());
	writeGame(files);
	_engine.reset();
	Simon::SimonEngine *vm = loadEngine(kRowDosCd);
	EXPECT_DEATH(vm->openGameArchive(), "Can't open game file 'SIMON.GME'");
}

TEST_F(DataTest, LooseVgaFiles) {
	struct Case {
		int row;
		const char *script, *images;
		bool packed;
	} cases[] = {
		{kRowDosFloppy, "0071.VGA", "0072.VGA", false},
		{kRowAmigaFloppy, "0071.pkd", "0072.pkd", true},
		{kRowAmigaCd32, "0071.out", "0072.out", false},
		{kRowFeeble, "0071.VGA", "0072.VGA", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.script);
		// The first and last rows use the same file names, so each row gets a folder of its own
		// and can't read what another left there.
		_data.reset(new TestSupport::TempDir());
		std::map<std::string, std::string> files = miniGame(editionOf(c.row));
		// The images are the beginning of the script's bytes, so it is the length that tells the
		// two apart.
		const std::string script = patterned(3000), images = patterned(1234);
		files[c.script] = c.packed ? pack(script) : script;
		files[c.images] = c.packed ? pack(images) : images;
		writeGame(files);
		_engine.reset();
		Simon::SimonEngine *vm = makeEngine(c.row);
		prepare(vm);
		uint32 size;
		// For the packed row the returned size must be the unpacked 3000, not the size on disk.
		byte *s = vm->read_vga_from_datfile_2(14, 1, &size);
		EXPECT_EQ(script, bytesOf(s, size));
		byte *i = vm->read_vga_from_datfile_2(15, 2, &size);
		EXPECT_EQ(images, bytesOf(i, size));
		// Type 3 gives null for loose files, although it reads the entry when there is an archive.
		EXPECT_EQ(nullptr, vm->read_vga_from_datfile_2(14, 3));
		EXPECT_DEATH(vm->read_vga_from_datfile_2(16, 1), "read_vga_from_datfile_2: can't open 0081");
	}
	// A packed file too short to hold its sizes.
	writeGame({{"0091.pkd", "abc"}});
	_engine.reset();
	Simon::SimonEngine *vm = makeEngine(kRowAmigaFloppy);
	prepare(vm);
	EXPECT_DEATH(vm->read_vga_from_datfile_2(18, 1), "0091.pkd of 3 bytes is too short to be packed");
	// One that claims more than the VGA memory.
	writeGame({{"0101.pkd", packLiterals("abc").substr(0, 8) + be32(0x7FFFFFFF)}});
	// The size is read big-endian from the last 4 bytes, so the appended value is the one that
	// counts. The file was written after the engine was made, which works because loose files are
	// opened when they are asked for.
	EXPECT_DEATH(vm->read_vga_from_datfile_2(20, 1), "unpacks to 2147483647 bytes, more than the VGA memory");
}

TEST_F(DataTest, BeardSetsReplaceZoneElevenImages) {
	std::map<std::string, std::string> files = miniGame(kSimon1DosFloppy);
	files["0112.VGA"] = "beard";
	files["0119.VGA"] = std::string(200, 'b');
	writeGame(files);
	Simon::SimonEngine *vm = makeEngine(kRowDosFloppy);
	prepare(vm);
	// The beard images go into the zone's existing buffer, so asking for them before the zone is
	// loaded is fatal.
	EXPECT_DEATH(vm->read_vga_from_datfile_1(23), "zone 11 is not loaded");
	Simon::VgaZoneEntry &zone = vm->_vgaBufferPointers[11];
	// With 100 bytes, the 5 bytes of 0112.VGA (file 23) fit and the 200 of 0119.VGA (file 328) do
	// not.
	zone.imageFile = vm->allocVgaBuffer(100);
	zone.imageSize = 100;
	vm->read_vga_from_datfile_1(23);
	EXPECT_EQ("beard", bytesOf(zone.imageFile, 5));
	EXPECT_DEATH(vm->read_vga_from_datfile_1(328), "0119.VGA of 200 bytes does not fit zone 11's 100");
}

TEST_F(DataTest, TextAndTablesFilesLooseAndMissing) {
	writeGame(miniGame(kSimon1DosFloppy));
	Simon::SimonEngine *vm = makeEngine(kRowDosFloppy);
	std::vector<byte> data;
	vm->openTables("TABLES01", data);
	EXPECT_EQ(subroutineBlock(miniTables(kSimon1DosFloppy)), std::string(data.begin(), data.end()));
	EXPECT_DEATH(vm->loadTextSource("TEXT09", data), "loadTextFile: Can't open 'TEXT09'");
	EXPECT_DEATH(vm->openTables("TABLES09", data), "openTablesFile: Can't open 'TABLES09'");
}

TEST_F(DataTest, EntryNumbersOfTextAndTables) {
	// Simon 2 text file 12 is entry 386; Simon 1 tables file 5 is entry 398.
	for (int row : {kRowSimon2Talkie, kRowDosCd}) {
		std::map<std::string, std::string> files = miniGame(editionOf(row));
		Archive archive;
		// The archive holds both entries for either game, so reading the other game's entry would
		// return the wrong text and be noticed.
		archive.set(386, "simon two text twelve");
		archive.set(398, "simon one tables five");
		archive.set(simon2EffectsEntry(1), soundArchive({voc8(tone8(50), 11025)}));
		files[row == kRowDosCd ? "SIMON.GME" : "SIMON2.GME"] = archive.build();
		writeGame(files);
		_engine.reset();
		Simon::SimonEngine *vm = loadEngine(row);
		vm->openGameArchive();
		std::vector<byte> data;
		if (row == kRowSimon2Talkie) {
			vm->loadTextSource("TEXT12", data);
			EXPECT_EQ("simon two text twelve", std::string(data.begin(), data.end()));
		} else {
			vm->openTables("TABLES05", data);
			EXPECT_EQ("simon one tables five", std::string(data.begin(), data.end()));
		}
	}
}

class MusicTest : public EngineFixture {
protected:
	// Asked of the engine on each call, because the tests replace _engine halfway and a kept
	// reference would dangle.
	Simon::MidiPlayer &midi() { return _engine->midi(); }
};

TEST_F(MusicTest, Simon1FloppyTunesAndTheDemo) {
	std::map<std::string, std::string> files = miniGame(kSimon1DosFloppy);
	files["MOD5.MUS"] = smf(0, 60, 96);
	writeGame(files);
	Simon::SimonEngine *vm = makeEngine(kRowDosFloppy);
	vm->loadMusic(5);
	EXPECT_NE(nullptr, midi().music().parser);
	EXPECT_EQ(0, midi().getCurrentSong());
	EXPECT_TRUE(midi().getLoopSong());
	vm->loadMusic(6);
	// There is no MOD6.MUS, so the song of tune 5 must be gone: 255 means no current song.
	EXPECT_EQ(255, midi().getCurrentSong());

	_engine.reset();
	writeGame({{"MOD2.MUS", s1dFile(s1dNote(1, 64, 90, 10) + "\xFC")}});
	vm = makeEngine(kRowDosDemo);
	vm->loadMusic(2);
	EXPECT_NE(nullptr, midi().music().parser);
	EXPECT_EQ(0, midi().getCurrentSong());
}

TEST_F(MusicTest, Simon1CdTunesFromTheArchive) {
	std::map<std::string, std::string> files = miniGame(kSimon1DosCd);
	Archive archive;
	archive.set(textEntry(1, 1), textFile(miniTexts()));
	archive.set(tablesEntry(1, 1), subroutineBlock(miniTables(kSimon1DosCd)));
	archive.set(simon1TuneEntry(3), gmf(0, 60, 96, true));
	archive.set(simon1TuneEntry(35), multipleSmf({smf(0, 60, 96), smf(1, 62, 48)}));
	files["SIMON.GME"] = archive.build();
	writeGame(files);
	Simon::SimonEngine *vm = loadEngine(kRowDosCd);
	vm->openGameArchive();
	vm->loadMusic(3);
	EXPECT_NE(nullptr, midi().music().parser);
	// A single tune goes straight to the parser and leaves the song count at 0, while the file of
	// several songs below sets it to 2.
	EXPECT_EQ(0, midi().music().songCount);
	EXPECT_TRUE(midi().getLoopSong());
	// The end titles' tune plays once.
	vm->loadMusic(35);
	EXPECT_EQ(2, midi().music().songCount);
	EXPECT_EQ(0, midi().getCurrentSong());
	// Tune 3 has just turned looping on, so this also proves that loading tune 35 turns it off
	// again.
	EXPECT_FALSE(midi().getLoopSong());
}

TEST_F(MusicTest, Simon2TunesByFormatAndDriver) {
	for (bool mt32 : {false, true}) {
		SCOPED_TRACE(mt32);
		std::map<std::string, std::string> files = miniGame(kSimon2Talkie);
		Archive archive;
		archive.set(textEntry(2, 1), textFile(miniTexts()));
		archive.set(tablesEntry(2, 1), subroutineBlock(miniTables(kSimon2Talkie)));
		archive.set(simon2EffectsEntry(1), soundArchive({voc8(tone8(50), 11025)}));
		// The tunes are stored only at the entries of the driver under test, so the base for the
		// other driver would not lead to them.
		archive.set(simon2TuneEntry(4, mt32), xmidi(0, 60, 50));
		archive.set(simon2TuneEntry(5, mt32), multipleSmf({smf(0, 60, 96)}));
		files["SIMON2.GME"] = archive.build();
		writeGame(files);
		set("native_mt32", mt32 ? "true" : "false");
		_engine.reset();
		Simon::SimonEngine *vm = loadEngine(kRowSimon2Talkie);
		// The base is already settled before the archive is opened, so the setting has to be in
		// place before the engine is made.
		EXPECT_EQ(mt32 ? 435 : 282, vm->_musicEntryBase);
		vm->openGameArchive();
		vm->loadMusic(4);
		// An XMIDI tune: one parser, no song held apart, nothing started.
		EXPECT_NE(nullptr, midi().music().parser);
		EXPECT_EQ(0, midi().music().songCount);
		EXPECT_EQ(255, midi().getCurrentSong());
		EXPECT_EQ(4, vm->_lastMusicPlayed);
		EXPECT_EQ(-1, vm->_nextMusicToPlay);
		vm->loadMusic(5);
		// Several-song files only have their songs stored here; no parser exists yet, unlike on
		// Simon 1, where song 0 is current after loading.
		EXPECT_EQ(1, midi().music().songCount);
		EXPECT_EQ(nullptr, midi().music().parser);
	}
}

TEST_F(MusicTest, AmigaAndFeebleHaveNoTunes) {
	for (int row : {kRowAmigaFloppy, kRowFeeble}) {
		_engine.reset();
		Simon::SimonEngine *vm = makeEngine(row);
		vm->loadMusic(1);
		EXPECT_EQ(nullptr, midi().music().parser);
	}
}

TEST_F(MusicTest, Stings) {
	std::map<std::string, std::string> files = miniGame(kSimon1DosFloppy);
	files["STINGS2.MUS"] = stingsFile({gmf(0, 60, 10, false), gmf(0, 62, 10, false), gmf(0, 64, 10, false)});
	files["STINGS3.MUS"] = "x";
	writeGame(files);
	Simon::SimonEngine *vm = makeEngine(kRowDosFloppy);
	// The number in the STINGS file name comes from _soundFileId, so changing it is enough to
	// switch files.
	vm->_soundFileId = 2;
	for (uint sting : {0u, 1u, 2u}) {
		vm->playSting(sting);
		EXPECT_NE(nullptr, midi().sfx().parser) << sting;
	}
	vm->_soundFileId = 3;
	// STINGS3.MUS is a single byte, too short for the offset of sting 4.
	EXPECT_DEATH(vm->playSting(4), "Can't read sting 4 offset");
	vm->_soundFileId = 4;
	vm->playSting(0); // no file: a warning
	// The same file and sting were fatal above, so returning quietly proves that the switch is
	// tested before any reading.
	midi()._sfxEnabled = false;
	vm->_soundFileId = 3;
	vm->playSting(4); // stings off: not even opened
}

} // End of anonymous namespace
