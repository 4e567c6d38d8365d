// Sound resources: the rendition each driver gets, the stored forms, the Mac0 and AdLib
// conversions to MIDI, and damaged sizes.
#include "scumm/file.h"
#include "scumm/resource.h"
#include "sound/mididrv.h"
#include "support/scumm/sounds.h"

#include "imuse_fixture.h"
#include "scumm_fixture.h"

#include <cstring>

namespace ScummTest {
namespace sound_resource_test {

using namespace ScummTestData;

class SoundResources : public ScummFixture {
protected:
	// Sound 1 must exist in the index, as load() replaces that slot with its own data; the song
	// here is just an end of track.
	void SetUp() override {
		ScummFixture::SetUp();
		set("music_driver", "null");
		Game game = smallGame(5);
		game.addResource(kSoundResource, 1, 1, bigSound("MIDI", smf(endOfTrack())));
		_e = startBuilt(game, "monkey2");
		ASSERT_NE(_e, nullptr);
		withoutConsole(_e);
	}

	// data read as sound 1 by the reader; the stored bytes, "" when none was made.
	std::string load(const std::string &data, bool small, int driver, bool mt32 = false, uint32 features = 0) {
		// The engine's file handle, driver, MT-32 mode and features are swapped for one read and
		// then put back, so one engine serves many cases in a row.
		_game->writeFile("sound.bin", data);
		Scumm::ScummFile *file = new Scumm::ScummFile();
		EXPECT_TRUE(file->open("sound.bin"));
		Scumm::BaseScummFile *old = _e->_fileHandle;
		_e->_fileHandle = file;
		const int oldDriver = _e->_musicDriver;
		const bool oldMT32 = _e->_nativeMT32Mode;
		const uint32 oldFeatures = _e->_gameFeatures;
		_e->_musicDriver = driver;
		_e->_nativeMT32Mode = mt32;
		_e->_gameFeatures = features;
		// The slot is emptied and its offset reset to 0, otherwise the absent mark of an earlier
		// case would satisfy the check below.
		_e->res.nukeResource(Scumm::rtSound, 1);
		_e->res.roomoffs[Scumm::rtSound][1] = 0;
		int made = small ? _e->readSoundResourceSmallHeader(Scumm::rtSound, 1)
		                 : _e->readSoundResource(Scumm::rtSound, 1);
		// The old handle goes back before the temporary file is deleted, so the engine is not left
		// pointing at it.
		_e->_fileHandle = old;
		_e->_musicDriver = oldDriver;
		_e->_nativeMT32Mode = oldMT32;
		_e->_gameFeatures = oldFeatures;
		delete file;
		if (!made) {
			EXPECT_EQ(_e->res.roomoffs[Scumm::rtSound][1], 0xFFFFFFFFu) << "marked absent";
			return "";
		}
		const byte *p = _e->res.address[Scumm::rtSound][1];
		// Copied with its explicit size, because the data holds zero bytes and the block stays
		// with the resource manager.
		return std::string((const char *)p, Scumm::ResourceManager::blockSize(p));
	}

	Scumm::ScummEngine *_e = nullptr;
};

// The General MIDI cases run under the null driver's number.
const int kGM = kMidiDriverNull, kAdlib = kMidiDriverAdlib, kSpeaker = kMidiDriverPCSpeaker, kPCjr = kMidiDriverPCjr;

TEST_F(SoundResources, SouPicksTheRenditionForTheDriver) {
	const std::string adl = souPart("ADL ", "adlib"), rol = souPart("ROL ", "roland"), gmd = souPart("GMD ", "gm");
	struct Case {
		std::string parts;
		int driver;
		bool mt32;
		std::string chosen; // "" none
	};
	// The chosen part is stored with its own tag and size. TOWS wins over SBL and ADL here, an
	// unknown part is passed over, and the speaker and PCjr drivers take neither ADL nor ROL.
	const Case cases[] = {
		{adl + rol, kGM, false, rol},
		{adl + rol, kAdlib, false, adl},
		{adl + rol, kGM, true, rol},
		{rol + gmd, kGM, false, gmd},   // ROL 3 under GMD 4
		{rol + gmd, kGM, true, rol},    // ROL 5 with native MT-32
		{gmd + souPart("GMD ", "later"), kGM, false, gmd}, // the first of equals wins
		{souPart("TOWS", "t") + souPart("SBL ", "s") + adl, kAdlib, false, souPart("TOWS", "t")},
		{souPart("SPK ", "speaker") + souPart("XYZ ", "x"), kGM, false, ""},
		{adl + rol, kSpeaker, false, ""},
		{adl + rol, kPCjr, false, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.chosen);
		EXPECT_EQ(load(bigSound("SOU ", c.parts), false, c.driver, c.mt32), c.chosen);
	}
}

TEST_F(SoundResources, ASubBlockPastItsContainerEndsTheWalk) {
	// The ADL part claims 0x7FFFFFF0 bytes, far more than the container holds. The walk stops
	// there but keeps what it found earlier, so even the AdLib driver gets the GMD part.
	std::string parts = souPart("GMD ", "gm") + "ADL " + std::string("\x7F\xFF\xFF\xF0", 4) + "xx";
	EXPECT_EQ(load(bigSound("SOU ", parts), false, kAdlib), souPart("GMD ", "gm"));
}

TEST_F(SoundResources, MidiIsKeptWholeExceptForTheSpeaker) {
	const std::string song = smf(noteOn(0, 0, 60, 100) + endOfTrack(10));
	// The size is big-endian with three zero bytes in front, so this holds for songs shorter than
	// 256 bytes.
	const std::string midi = "MIDI" + std::string("\0\0\0", 3) + (char)song.size() + song;
	EXPECT_EQ(load(bigSound("MIDI", song), false, kGM), midi);
	EXPECT_EQ(load(bigSound("iMUS", song), false, kAdlib).substr(0, 4), "iMUS");
	EXPECT_EQ(load(bigSound("MIDI", song), false, kSpeaker), "");
}

TEST_F(SoundResources, SampledAndOtherFormsKeepTheirBlock) {
	for (const char *tag : {"Mac1", "RIFF", "DIGI", "TALK", "HSHD", "Crea", "\x46\x0E\x20\x0D"}) {
		SCOPED_TRACE(tag);
		const std::string contents = "0123456789";
		const std::string stored = load(bigSound(tag, contents), false, kGM);
		// 26 is 8 for the outer header, 8 for the inner one and 10 for the contents. The stored
		// block starts at the inner tag, so the contents end at byte 18 and the 8 bytes after them
		// are not compared.
		ASSERT_EQ(stored.size(), 26u) << "allocated at the outer size";
		EXPECT_EQ(stored.substr(0, 4), std::string(tag, 4));
		EXPECT_EQ(stored.substr(8, 10), contents);
	}
}

TEST_F(SoundResources, AnUntaggedBlockWhoseSizeMatchesIsKeptAndOthersAreFatal) {
	// The base tag read little-endian is the outer size less 8.
	std::string contents(20, 'x');
	// The outer size 0x1C is 28: 8 bytes of header, 4 in the tag's place and 16 of contents. Read
	// little-endian, the tag's place holds 0x14 = 20 = 28 - 8, and the block is kept with its
	// outer header.
	std::string data = "SOUN" + std::string("\0\0\0\x1C", 4) + std::string("\x14\0\0\0", 4) + contents.substr(0, 16);
	EXPECT_EQ(load(data, false, kGM), data);
	// The tag is reported big-endian, so 57 48 41 54 spells WHAT. A death test runs its statement
	// in a child process, so the engine here lives on.
	EXPECT_DEATH(load(bigSound("WHAT", "x"), false, kGM), "Unrecognized base tag 0x57484154 in sound 1");
}

TEST_F(SoundResources, DamagedSizesAreRefused) {
	// First the outer size is far too large, then an inner size of 0x7FFFFFFF sits in an outer
	// block of 16, and last the file ends before a full size field.
	EXPECT_DEATH(load("SOUN" + std::string("\xFF\xFF\xFF\xF0", 4) + "Mac1" + std::string(8, '\0'), false, kGM),
	             "Sound 1 is damaged");
	EXPECT_DEATH(load("SOUN" + std::string("\0\0\0\x10", 4) + "MIDI" + std::string("\x7F\xFF\xFF\xFF", 4), false, kGM),
	             "Sound 1 is damaged");
	EXPECT_DEATH(load("SOUN\0\0", false, kGM), "Sound 1 is damaged");
}

TEST_F(SoundResources, FmusLoadsItsMusicFileFromTheGameFolder) {
	const std::string dmu = dmuFile("some music");
	_game->writeFile("song.dmu", dmu);
	EXPECT_EQ(load(fmusSound("song.dmu"), false, kGM), dmu);
	EXPECT_DEATH(load(fmusSound("none.dmu"), false, kGM), "Can't open music file none.dmu");
	// A name that leads out of the game folder fails in the same way as a missing file.
	EXPECT_DEATH(load(fmusSound("../song.dmu"), false, kGM), "Can't open music file");
	// A file shorter than its own size field.
	_game->writeFile("short.dmu", "DMU " + std::string("\0\0\x10\0", 4));
	// The size field says 0x1000 = 4096 while the file has 8 bytes.
	EXPECT_DEATH(load(fmusSound("short.dmu"), false, kGM), "is damaged");
}

// ---- small headers ----

TEST_F(SoundResources, SmallHeaderRenditionsByDriver) {
	const std::string wa = smallBlock("WA", "speaker!");
	const std::string ad = smallBlock("AD", adMusic(10, true, {}, {}, endOfTrack()));
	// A small block starts with its four-byte size and then its tag, so the speaker cases compare
	// the size bytes. Converted and Roland parts start with their tag instead.
	struct Case {
		std::string data;
		int driver;
		std::string chosen; // first 4 bytes of the stored form, "" none
	};
	const Case cases[] = {
		{smallBlock("SO", wa), kAdlib, ""},
		{smallBlock("SO", wa), kSpeaker, wa.substr(0, 4)},
		{smallBlock("SO", wa + ad), kAdlib, "ADL "},
		{smallBlock("SO", wa + ad), kPCjr, wa.substr(0, 4)},
		// A nested "SO" only has its header skipped.
		{smallBlock("SO", smallBlock("XX", "skip") + smallBlock("SO", ad)), kAdlib, "ADL "},
		{smallBlock("RO", "\x90\x3C\x40"), kAdlib, "RO\x90\x3C"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.chosen);
		std::string stored = load(c.data, true, c.driver);
		EXPECT_EQ(stored.substr(0, 4), c.chosen);
	}
	// The speaker's part is kept with the 6 bytes behind it.
	EXPECT_EQ(load(smallBlock("SO", wa), true, kSpeaker).size(), wa.size() + 6);
}

TEST_F(SoundResources, OldBundleSounds) {
	// The speaker part with its 16-bit size, then the AdLib part the same way.
	const std::string waData = "beep";
	// The size counts its own two bytes, so beep gives 6. The AdLib part adds two more for its AD
	// tag.
	const std::string wa = le16(2 + waData.size()) + waData;
	const std::string adBody = adMusic(10, true, {}, {}, endOfTrack());
	const std::string ad = le16(4 + adBody.size()) + "AD" + adBody;
	EXPECT_EQ(load(wa + ad, true, kSpeaker, false, Scumm::GF_OLD_BUNDLE), wa);
	EXPECT_EQ(load(wa + ad, true, kAdlib, false, Scumm::GF_OLD_BUNDLE).substr(0, 4), "ADL ");
	// With no AdLib part behind it, the speaker part is not used for the AdLib driver.
	EXPECT_EQ(load(wa, true, kAdlib, false, Scumm::GF_OLD_BUNDLE), "");
}

TEST_F(SoundResources, LoomOnTheRolandCardReadsTaglessRolandData) {
	const uint8 oldId = _e->_gameId;
	_e->_gameId = Scumm::GID_LOOM;
	_e->_gamePlatform = Common::kPlatformPC;
	_e->_globalVars[_e->VAR_SOUNDCARD] = 4;
	// The size 10 counts the four zero bytes and the six letters. The stored form is RO followed
	// by the data from byte 6 on, in a block of 10 + 2 = 12 bytes.
	std::string data = le16(10) + std::string(4, '\0') + "ABCDEF";
	std::string stored = load(data, true, kGM);
	_e->_gameId = oldId;
	EXPECT_EQ(stored.substr(0, 8), "ROABCDEF");
	EXPECT_EQ(stored.size(), 12u);
}

TEST_F(SoundResources, SmallHeaderSizesPastTheFileAreHeld) {
	// A part that claims more than its container holds ends the walk.
	std::string data = smallBlock("SO", smallBlock("WA", "ok") + le32(0xFFFFFFF0) + "AD");
	// The AdLib part lies behind the bad size and is never reached, while the speaker part in
	// front of it is still found.
	EXPECT_EQ(load(data, true, kAdlib), "");
	EXPECT_EQ(load(data, true, kSpeaker).substr(4, 2), "WA");
}

// ---- conversions ----

// The track events of a converted resource, after its 46-byte header.
std::string events(const std::string &stored) {
	// The 46 bytes are 8 for the outer tag and size, 16 for MDhd, 14 for MThd and 8 for the MTrk
	// tag and size. A shorter resource has no events and gives an empty string.
	return stored.size() > 46 ? stored.substr(46) : "";
}

TEST_F(SoundResources, ConvertedHeadersCarryTheirLength) {
	std::string stored = load(smallBlock("SO", smallBlock("AD", adMusic(10, true, {}, {}, endOfTrack()))), true, kAdlib);
	ASSERT_GE(stored.size(), 46u);
	EXPECT_EQ(stored.substr(0, 4), "ADL ");
	EXPECT_EQ(stored.substr(8, 4), "MDhd");
	// After the length 6 come format 0, one track and 0x01E0 = 480 ticks per quarter note.
	EXPECT_EQ(stored.substr(24, 14), "MThd" + std::string("\0\0\0\x06\0\0\0\x01\x01\xE0", 10));
	EXPECT_EQ(stored.substr(38, 4), "MTrk");
	const std::string size = stored.substr(4, 4);
	// Both size fields hold the length of the whole stored resource, headers included. The next
	// check reads just the low two bytes, enough below 65536.
	EXPECT_EQ(size, stored.substr(42, 4));
	EXPECT_EQ((uint32)((byte)size[2] << 8 | (byte)size[3]), stored.size());
}

TEST_F(SoundResources, AdlibMusicTempoInstrumentsAndEnd) {
	std::string instrument(16, '\0');
	// Bytes 2 to 12 get the values 0x11, 0x21 up to 0xB1, all different, so a byte copied to the
	// wrong place shows up.
	for (int i = 2; i <= 12; i++)
		instrument[i] = (char)(0x10 * (i - 1) + 1);
	const std::string body = noteOn(0, 2, 60, 100) + noteOff(10, 2, 60) + endOfTrack(5);
	struct Case {
		bool keepEnd;
		int gameId;
		uint32 speed;
	};
	// The tempo is a number that depends on the game, divided by the tick value 20. For Monkey
	// Island 2 that is 6400000 microseconds per quarter note, written as 61 A8 00.
	const Case cases[] = {
		{true, Scumm::GID_MONKEY2, 128000000 / 20},
		{false, Scumm::GID_INDY3, 129894240 / 20},
		{false, Scumm::GID_LOOM, 60000000 / 20},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameId);
		const uint8 oldId = _e->_gameId;
		_e->_gameId = (uint8)c.gameId;
		std::string stored = load(smallBlock("SO", smallBlock("AD", adMusic(20, c.keepEnd, {instrument}, {3}, body))),
		                          true, kAdlib);
		_e->_gameId = oldId;
		std::string ev = events(stored);
		// 7 bytes of tempo event, then 95 for the one instrument: a system exclusive message and a
		// three-byte control change that starts at byte 92.
		ASSERT_GE(ev.size(), 7u + 95);
		EXPECT_EQ(ev.substr(0, 4), std::string("\x00\xFF\x51\x03", 4));
		EXPECT_EQ((uint32)((byte)ev[4] << 16 | (byte)ev[5] << 8 | (byte)ev[6]), c.speed & 0xFFFFFF);
		const std::string tmpl = ev.substr(7, 95);
		EXPECT_EQ((byte)tmpl[5], 2) << "channel 3 is MIDI channel 2";
		EXPECT_EQ((byte)tmpl[92], 0xB2);
		// Instrument byte 3 (0x21) first, high nibble first; byte 5 (0x41) inverted.
		EXPECT_EQ(tmpl.substr(30, 6), std::string("\x02\x01\x03\x01\x0B\x0E", 6));
		EXPECT_EQ((byte)tmpl[50], 0x01) << "byte 2 last";
		// As a variable-length delay 81 20 is 1 x 128 + 32 = 160 ticks, a third of a quarter note,
		// so the song starts after a short pause.
		EXPECT_EQ(ev.substr(7 + 95, 2), "\x81\x20");
		const std::string tail = ev.substr(ev.size() - 5);
		EXPECT_EQ(tail, std::string("\x00\xFF\x2F\x00\x00", 5));
		// When the song's own end is not kept, this marker message is written in its place.
		bool songEnd = ev.find(std::string("\xF0\x13\x7D\x30", 4)) != std::string::npos;
		EXPECT_EQ(songEnd, !c.keepEnd);
		// The closing end event has its FF 2F four bytes before the end of the data. An earlier
		// match is therefore the song's own end event.
		size_t firstEnd = ev.find("\xFF\x2F");
		EXPECT_EQ(firstEnd != ev.size() - 4, c.keepEnd) << "the song's own end is kept only when asked";
	}
}

TEST_F(SoundResources, AdlibMusicWithoutItsEndStillEnds) {
	// The body is a single note on with no end event, so the conversion has to add the end itself.
	std::string stored = load(smallBlock("SO", smallBlock("AD", adMusic(10, false, {}, {}, noteOn(0, 0, 60, 1)))), true,
	                          kAdlib);
	EXPECT_EQ(stored.substr(stored.size() - 5), std::string("\x00\xFF\x2F\x00\x00", 5));
}

TEST_F(SoundResources, AdlibEffectsBecomeNotesWithEnvelopes) {
	// Instrument frequency 0x158 in octave 4, then many notes: more output than input + 837.
	std::string instrumentEvent = std::string("\x01", 1) + std::string("\x58\x11", 2) + std::string(12, '\x22');
	std::string note = std::string("\x02", 1) + std::string("\x80\x11\x11\x11\x00", 5) + std::string("\x80\x22\x22\x22\x00", 5);
	// One instrument event of 15 bytes, then 40 note events of 11 bytes with two five-byte
	// envelopes each.
	std::string stream = instrumentEvent;
	for (int i = 0; i < 40; i++)
		stream += note;
	stream += "\x80";
	std::string effect = std::string(2, '\0') + stream + "\xFF";
	std::string stored = load(smallBlock("SO", smallBlock("AD", effect)), true, kAdlib);
	ASSERT_EQ(stored.substr(0, 4), "ASFX");
	std::string ev = events(stored);
	// Effects are written with a fixed tempo, 0x3DF03C or 4059196 microseconds per quarter note.
	EXPECT_EQ(ev.substr(0, 7), std::string("\x00\xFF\x51\x03\x3D\xF0\x3C", 7));
	EXPECT_GT(stored.size(), effect.size() + 837);
	// f = 0x158 << 5, halved six times into 128..255: -11 + 72, plus 11 for 172.
	const std::string noteOnEvent = std::string("\x00\x90", 2) + (char)72 + (char)63;
	EXPECT_NE(ev.find(noteOnEvent), std::string::npos);
	size_t noteOns = 0;
	// Each search starts one byte after the last match, so it moves forward and stops at npos. One
	// note on is expected for each of the 40 note events.
	for (size_t p = ev.find(noteOnEvent); p != std::string::npos; p = ev.find(noteOnEvent, p + 1))
		noteOns++;
	EXPECT_EQ(noteOns, 40u);
	EXPECT_EQ(stored.substr(stored.size() - 5), std::string("\x00\xFF\x2F\x00\x00", 5));
}

TEST_F(SoundResources, EnvelopeFlags) {
	struct Case {
		const char *src;
		int duration;
	};
	// Without the top bit in the first byte there is no envelope and the result is -1. The low
	// bits of that byte pick the type.
	const Case cases[] = {
		{"\x00\x00\x00\x00\x00", -1},
		{"\x80\x00\x00\x00\x00", 4},
		{"\x80\x10\x00\x00\x00", 1 + 4 + 1 + 1},
		{"\xA0\x00\x00\x00\x12", 118 + 16},     // held at least (1 x 118) + (2 x 8)
		{"\xC7\x00\x00\x00\x00", 4},            // type 7 is handled; bit 0x40 sets t3's top bit
		{"\x86\xFF\xFF\xFF\x00", 1200 * 4},
	};
	for (const Case &c : cases) {
		byte out[18];
		memset(out, 0xEE, sizeof(out));
		EXPECT_EQ(Scumm::ScummEngine::convertEnvelopeFlags(out, (const byte *)c.src), c.duration) << c.duration;
	}
	byte out[18];
	// Filled with 0xEE, so a byte the conversion fails to write shows in the comparison of all 18.
	memset(out, 0xEE, sizeof(out));
	Scumm::ScummEngine::convertEnvelopeFlags(out, (const byte *)"\x81\x23\x45\x67\x00");
	// Type 1: t1 4, L1 37, t2 8, L2 41, t3 12, t4 14, L3 31.
	const byte expected[18] = {0x08, 0x02, 0, 0, 0x00, 0x04, 0x02, 0x05, 0x00, 0x08, 0x02, 0x09,
	                           0x00, 0x0C, 0x00, 0x0E, 0x01, 0x0F};
	// From byte 4 on each value takes two bytes, high nibble first: L1 is 37 = 0x25 and becomes 02
	// 05, and L3 is 31 = 0x1F and becomes 01 0F.
	EXPECT_EQ(std::string((char *)out, 18), std::string((const char *)expected, 18));
}

TEST_F(SoundResources, Mac0MusicBecomesGeneralMidi) {
	const std::string instruments[3] = {"ORGA", "TROM", "BASS"};
	// Each note is its length in ticks, its pitch and its velocity; pitch 0 is a rest.
	const std::vector<Mac0Note> notes[3] = {
		{{10, 60, 100}, {5, 0, 0}, {10, 62, 50}},
		{{20, 70, 100}},
		{{30, 40, 100}},
	};
	for (bool loop : {false, true}) {
		SCOPED_TRACE(loop);
		std::string stored = load(mac0Sound(instruments, notes, loop), false, kGM);
		ASSERT_EQ(stored.substr(0, 4), "GMD ");
		std::string ev = events(stored);
		// The tempo 0x037914 is 227604 microseconds per quarter note.
		EXPECT_EQ(ev.substr(0, 7), std::string("\x00\xFF\x51\x03\x03\x79\x14", 7));
		// One program change per channel: ORGA becomes 0x11, TROM 0x39 and BASS 0x23.
		EXPECT_EQ(ev.substr(7, 9), std::string("\x00\xC0\x11\x00\xC1\x39\x00\xC2\x23", 9));
		// Channel 0's first note, then channel 1's (transposed an octave down) and channel 2's.
		EXPECT_EQ(ev.substr(16, 4), std::string("\x01\x90\x3C\x7F", 4));
		EXPECT_EQ(ev.substr(20, 4), std::string("\x00\x91\x3A\x7F", 4));
		// Pitch 40 is lowered by two octaves to 16, while channel 1 goes down by one, from 70 to
		// 58.
		EXPECT_EQ(ev.substr(24, 4), std::string("\x00\x92\x10\x7F", 4));
		EXPECT_EQ(ev.substr(28, 4), std::string("\x0A\x80\x3C\x7F", 4));
		// The rest writes nothing: the next event is the note after it, 5 ticks on.
		EXPECT_EQ(ev.substr(32, 4), std::string("\x05\x90\x3E\x3F", 4));
		const bool hasLoop = ev.find(std::string("\xF0\x13\x7D\x30", 4)) != std::string::npos;
		EXPECT_EQ(hasLoop, loop);
		EXPECT_EQ(stored.substr(stored.size() - 5), std::string("\x00\xFF\x2F\x00\x00", 5));
	}
	const std::string unknown[3] = {"ORGA", "KAZO", "BASS"};
	EXPECT_DEATH(load(mac0Sound(unknown, notes, false), false, kGM), "Unknown Mac0 instrument KAZO found");
	std::string broken = mac0Sound(instruments, notes, false);
	// The byte after the channels must be 0x09; with 0 there the music is refused.
	broken[broken.size() - 1] = 0; // no 0x09 after the channels
	EXPECT_DEATH(load(broken, false, kGM), "Mac0 music 1 is damaged");
}

// The converted forms played by iMUSE into a recording driver.
TEST_F(SoundResources, ConvertedMusicPlays) {
	std::string instrument(16, '\0');
	instrument[3] = 0x21;
	// 250 ticks: about half a second per quarter note.
	const std::string ad = load(smallBlock("SO", smallBlock("AD", adMusic(250, false, {instrument}, {2},
	                                                                      noteOn(0, 1, 60, 100) + noteOff(100, 1, 60) +
	                                                                          endOfTrack(10)))),
	                            true, kAdlib);
	const std::string instruments[3] = {"ORGA", "TROM", "BASS"};
	const std::vector<Mac0Note> notes[3] = {{{10, 60, 100}}, {{20, 70, 100}}, {{30, 40, 100}}};
	const std::string mac0 = load(mac0Sound(instruments, notes, false), false, kGM);
	std::string effect = std::string(2, '\0') + "\x01" + std::string("\x58\x11", 2) + std::string(12, '\x22') + "\x02" +
	                     std::string("\x80\x11\x11\x11\x00\x80\x22\x22\x22\x00", 10) + "\x80\xFF";
	const std::string asfx = load(smallBlock("SO", smallBlock("AD", effect)), true, kAdlib);
	// The cases refer to the strings above instead of copying them, so those must outlive the
	// table.
	struct Case {
		const std::string &stored;
		bool native;
		const char *heard;
	};
	const Case cases[] = {
		{ad, false, "ch0 noteOn 60 100"},
		{mac0, true, "ch2 noteOn 16 127"},
		{asfx, false, "ch0 noteOn 72 63"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.heard);
		// data is declared before imuse and so is destroyed after it, which keeps the sound table
		// valid while the player exists.
		std::vector<byte> data(c.stored.begin(), c.stored.end());
		byte *table[2] = {nullptr, data.data()};
		uint32 sizes[2] = {0, (uint32)data.size()};
		RecordingMidiDriver *driver = new RecordingMidiDriver();
		std::unique_ptr<Scumm::IMuse> imuse(
			Scumm::IMuse::create(OSystem::instance(), c.native ? driver : nullptr, c.native ? nullptr : driver));
		imuse->setMusicVolume(255);
		imuse->setBase(table, sizes, 2);
		// Command 8 starts sound 1, the second entry of the table, and returns 0 when it worked.
		ASSERT_EQ(imuse->doCommand(8, 1, 0, 0, 0, 0, 0, 0), 0);
		for (int i = 0; i < 100; i++)
			driver->tick();
		EXPECT_TRUE(driver->has(c.heard));
		if (!c.native) {
			// 41444C20 is the text ADL with its trailing space in hex, the type under which a
			// custom AdLib instrument is sent.
			EXPECT_FALSE(driver->lines("ch0 custom 41444C20").empty()) << "its instrument came first";
		}
		imuse->terminate();
	}
}

} // End of namespace sound_resource_test
} // End of namespace ScummTest
