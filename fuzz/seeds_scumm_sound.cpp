// Seeds of the SCUMM music fuzz targets, from the test data builder's sounds.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/sounds.h"

namespace {

using namespace ScummTestData;

// The flags byte, then the song (see scumm_imuse_fuzz.cpp).
FuzzSeeds::Seeds imuseSeeds(const std::string &) {
	const std::string instrument(30, '\x15');
	// Times are deltas, so the first note starts at tick 10, the marker falls at 250, the note-off
	// at 490 and the end of the track at 970. The notes on channels 9 and 2 get no note-off.
	const std::string song = smf(program(0, 0, 5) + imuseSysex(0, 0, partSetup(1, true, 2, 0x60, false, 9)) +
	                             imuseSysex(0, 16, adlibPartPayload(2, instrument)) +
	                             imuseSysex(0, 17, adlibGlobalPayload(3, instrument)) + program(0, 3, 3) +
	                             imuseSysex(0, 80, loopPayload(2, 1, 10, 3, 0)) + noteOn(10, 0, 60, 100) +
	                             noteOn(0, 9, 36, 100) + noteOn(0, 2, 64, 90) + pitchBend(0, 0, 300) +
	                             imuseSysex(240, 64, markerPayload({1, 2})) +
	                             imuseSysex(0, 1, hookJumpPayload(0, 0, 1, 1, 1, 0)) + noteOff(240, 0, 60) +
	                             endOfTrack(480));
	// The length 12 is passed because the data holds zero bytes: read as a plain C string it would
	// end at the first one. Change it with the data.
	const std::string roland = rolandSong(std::string("\xC0\x05\x90\x3C\x40\xF0\x40\xA1\x80\x3C\x00\x00", 12));
	const std::string euphony =
		euphonySong({std::string(48, '\x21')}, {2}, 120, {{0, 0, 60, 90, 30}, {1, 60, 64, 0, 10}});
	// The same song goes out behind the flags bytes 0, 9, 6 and 0x10; those four seeds differ in
	// that byte alone.
	return {
		{"midi", u8(0) + song},
		{"rol", u8(1 | 8) + song},
		{"adlib", u8(2 | 4) + song},
		{"xmidi", u8(0) + xmidi(std::string("\xC0\x01", 2) + xmidiNote(0, 60, 100, 30) + xmidiDelay(60) +
		                       std::string("\xFF\x2F\x00", 3))},
		{"roland", u8(3) + roland},
		{"euphony", u8(3) + std::string(4, '\0') + euphony},
		{"samnmax", u8(0x10) + song},
	};
}

FuzzSeeds::Seeds parserSeeds(const std::string &) {
	// substr(2) drops the first two bytes of the built sound, so the data behind the 0x80 starts
	// at its third byte.
	return {
		{"ro", u8(0) + std::string("\xF0\x10\x90\x3C\x40\xA2\xF0\x20\x90\x3C\x00\xFF", 12)},
		{"so", u8(0x80) + euphonySong({std::string(48, '\x11')}, {3}, 90, {{2, 0, 50, 70, 20}}).substr(2)},
	};
}

// The flags byte, then the sound (see scumm_sound_resource_fuzz.cpp).
FuzzSeeds::Seeds resourceSeeds(const std::string &) {
	const std::string song = smf(noteOn(0, 0, 60, 100) + endOfTrack(480));
	const std::string ad = adMusic(20, false, {std::string(16, '\x33')}, {2}, noteOn(0, 1, 60, 100) + endOfTrack(9));
	const std::string instruments[3] = {"ORGA", "BASS", "STRI"};
	const std::vector<Mac0Note> notes[3] = {{{10, 60, 100}, {4, 1, 0}}, {{20, 40, 90}}, {{5, 70, 80}}};
	// 30 bytes in all: 2 + 1 + 14 + 1 + 10 + 2.
	std::string effect = std::string(2, '\0') + "\x01" + std::string(14, '\x12') + "\x02" +
	                     std::string("\x81\x11\x11\x11\x00\x80\x22\x22\x22\x00", 10) + "\x80\xFF";
	// The bundle's 16-bit sizes count themselves: 6 is 2 for the size and 4 for "beep"; 4 +
	// ad.size() covers the size, the AD tag and the data.
	return {
		{"sou", u8(1) + bigSound("SOU ", souPart("ADL ", song) + souPart("ROL ", song) + souPart("GMD ", song))},
		{"midi", u8(0) + bigSound("MIDI", song)},
		{"mac0", u8(0) + mac0Sound(instruments, notes, true)},
		{"fmus", u8(0) + fmusSound("music.dmu")},
		{"small", u8(1 | 8) + smallBlock("SO", smallBlock("WA", "beep") + smallBlock("AD", ad))},
		{"roland", u8(0 | 8) + smallBlock("RO", "\x90\x3C\x40\x00")},
		{"bundle", u8(2 | 16) + le16(6) + "beep" + le16(4 + ad.size()) + "AD" + ad},
		{"admusic", u8(24) + ad},
		{"adeffect", u8(24) + effect},
	};
}

} // End of anonymous namespace

// The seed functions have internal linkage, so they can be registered from this file alone.
PELLMAR_FUZZ_SEEDS(scumm_imuse, imuseSeeds);
PELLMAR_FUZZ_SEEDS(scumm_music_parsers, parserSeeds);
PELLMAR_FUZZ_SEEDS(scumm_sound_resource, resourceSeeds);
