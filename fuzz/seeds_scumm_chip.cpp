// Seeds of the SCUMM chip-player fuzz targets, from the test data builder's sounds.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/chip_sounds.h"

namespace {

using namespace ScummTestData;

// Makes a string of one byte, also when that byte is zero. Just the low 8 bits of the value are
// kept.
std::string flags(int f) {
	return std::string(1, (char)f);
}

// The flags byte, then the sound (see scumm_player_v2_fuzz.cpp).
FuzzSeeds::Seeds playerV2Seeds(const std::string &) {
	V2Scripts s;
	for (int dev = 0; dev < 2; dev++) {
		// Both devices get the same scripts, through a pointer to the array of the one being
		// filled. Channel 2 is not set here.
		std::string *ch = dev ? s.pcjr : s.speaker;
		// v2Set gives 38 the value 2 and v2Loop names 38 again. Its step of -6 is relative, so
		// anything put between the last note and the loop changes where it lands.
		ch[0] = v2Freqmod(0) + v2Set(32, 40) + v2Set(34, 200) + v2Hull(14) + v2Note(0, 12, 48) + v2Set(38, 2) +
		        v2Note(0, 12, 55) + v2Loop(38, -6) + v2Set(0, 0);
		ch[1] = v2Select(104) + v2Hull(16) + v2LongNote(2, 100, 43) + v2Set(0, 0);
		ch[3] = v2Note(3, 15, 14) + v2Note(3, 15, 27) + v2Set(0, 0);
	}
	const std::string speaker = words({0xFFFE, 0, 11930, 20, 2280, 20, 1500, 0, 1, 11930, 1000, 1400, 8, 1, 2, 3000,
	                                   3300, 10, 3, 3000, 3100, 5, 0xFFFF});
	const std::string pcjr = words({0, 11930, 14, 0xFFFF, 0xFFFF, 0xFFFF, 15, 1, 4, 1, 2, 10, 127, 10, 0, 0xFFFF, 1,
	                                11930, 0xFFFF, 0x20, 200, 0xFFFF, 30, 0xFFFF, 3, 11930, 0xE7, 300, 2, 2, 1, 1,
	                                0xFFFF});
	// Flag 1 goes with the PCjr and flag 2 with the v1 sounds, so "v1pcjr" is 3. The bundle has 4
	// + 1 = 5. Both v1 seeds contain the same sound and differ in the flags alone.
	return {
		{"speaker", flags(0) + v2Sound(6, 5, false, s)},
		{"pcjr", flags(1) + v2Sound(6, 5, false, s)},
		{"bundle", flags(5) + v2Sound(4, 5, true, s)},
		{"v1speaker", flags(2) + v1Sound(5, false, speaker, pcjr)},
		{"v1pcjr", flags(3) + v1Sound(5, false, speaker, pcjr)},
	};
}

// The length of sound 1, sound 1, then sound 2 (see scumm_player_nes_fuzz.cpp).
FuzzSeeds::Seeds playerNESSeeds(const std::string &) {
	// Five entries in each list, matching nesPlay(0) to nesPlay(4).
	const std::string music = nesMusic(5, {4, 7, 10, 13, 2}, {33, 28, 21, 5, 40},
	                                   nesPlay(0) + nesPlay(1) + nesPlay(2) + nesPlay(3) + nesDelay(5, 20) + nesPlay(4) +
	                                       nesRelease(5, 7) + nesDelay(5, 15) + nesLoop());
	const std::string effect =
	    nesEffect(0, 5, nesRegs(1, 0xBF, 0x91, 180, 8) + nesWait(10) + nesRegs(2, 0xFF, 0, 100, 8) + nesWait(5) + nesEnd());
	const std::string noise = nesEffect(4, 9, nesRegs(3, 0x3F, 0, 0x84, 8) + nesWait(5) + nesEnd());
	// The first sound's length goes into a single byte, so that sound must stay within 255 bytes
	// or the split falls in the wrong place. The second sound has no length.
	return {
		{"music_effect", flags((int)music.size()) + music + effect},
		{"effect_noise", flags((int)effect.size()) + effect + noise},
	};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_player_v2, playerV2Seeds);
PELLMAR_FUZZ_SEEDS(scumm_player_nes, playerNESSeeds);
