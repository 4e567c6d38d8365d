// Seeds of the SCUMM sound starter, speech and HE music fuzz targets, from the test data
// builder's samples and speech files.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/speech.h"

namespace {

using namespace ScummTestData;

// The flags byte, then the resource (see scumm_sound_play_fuzz.cpp).
FuzzSeeds::Seeds playSeeds(const std::string &) {
	const std::string loud = squareWave(200);
	return {
		{"mac1", u8(0) + mac1Sound(loud, 11025)},
		{"sound39", u8(8) + std::string("\x46\x0E\x20\x0D", 4) + be32(200) + std::string(30, '\0') + loud},
		{"wav", u8(0) + wavPcm8(loud, 11025)},
		{"adpcm", u8(0) + wavImaAdpcm(std::string(300, '\x37'), 11025, 64)},
		{"digi", u8(0x30) + heDigital("DIGI", loud, 11025, true)},
		{"hshd", u8(0) + heDigitalBody(loud, 22050)},
		{"mraw", u8(0) + mrawSound(loud)},
		{"sbl", u8(0) + sblSound(loud, 0xA5)},
		{"sega", u8(1) + sblSound(loud, 0xA5, 0x5A)},
		{"towns", u8(7) + townsEffect({TownsWave{loud, 10, 100}, TownsWave{loud}})},
		{"townsv3", u8(3) + le32(30) + std::string(26, '\0')},
		{"cdcue", u8(7) + townsCdCue(3, 0xFF, 0, 1, 0, 0, 4, 0)},
		{"indy3", u8(2) + indy3MacSample(loud, 325, 60)},
		{"amiga", u8(4) + std::string(6, '\0') + std::string("\x7F\x00\x80\x24", 4) + std::string(8, '\0')},
	};
}

// Layout byte, two offsets, a block size, then the file (see scumm_speech_fuzz.cpp).
FuzzSeeds::Seeds speechSeeds(const std::string &) {
	std::vector<uint32_t> offsets, sizes;
	const std::string sou = souFile({{{10, 20}, vocFile(squareWave(300))}, {{}, vocFile(squareWave(50))}}, offsets, sizes);
	const std::string head = be32(offsets[0]) + be32(offsets[1]) + be32(sizes[0]);
	const std::string table =
	    compressedSpeechFile({{{4}, std::string(64, 'o')}, {{5, 6}, std::string(64, 'p')}}, {100, 200});
	std::vector<uint32_t> heOffsets;
	const std::string he2 = he2File({squareWave(100), squareWave(60)}, 11025, heOffsets);
	return {
		{"sou", u8(0) + head + sou},
		{"sog", u8(1) + be32(100) + be32(200) + be32(10) + table},
		{"so3", u8(2) + be32(100) + be32(7) + be32(12) + table},
		{"tlk", u8(3) + head + xorBytes(sou, 0x69)},
		{"he2", u8(4) + be32(heOffsets[0]) + be32(heOffsets[1]) + be32(0) + xorBytes(he2, 0x69)},
		{"he2plain", u8(0x84) + be32(heOffsets[0]) + be32(heOffsets[1]) + be32(0) + he2},
	};
}

// The version byte, then the file (see scumm_he_music_fuzz.cpp).
FuzzSeeds::Seeds musicSeeds(const std::string &) {
	return {
		{"he70", u8(0) + he4File({{1, squareWave(100)}, {2, squareWave(50)}}, 72)},
		{"he72", u8(1) + he4File({{1, heDigital("DIGI", squareWave(100), 11025)}}, 72)},
		{"he80", u8(2) + he4File({{1, heDigital("TALK", squareWave(100), 11025)}, {9, "junk"}}, 80)},
	};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_sound_play, playSeeds);
PELLMAR_FUZZ_SEEDS(scumm_speech, speechSeeds);
PELLMAR_FUZZ_SEEDS(scumm_he_music, musicSeeds);
