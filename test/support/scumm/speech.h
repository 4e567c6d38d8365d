// SCUMM test data: sampled sound resources of each stored form, the speech files with their
// mouth-sync times, the HE music file.
#ifndef TEST_SUPPORT_SCUMM_SPEECH_H
#define TEST_SUPPORT_SCUMM_SPEECH_H

#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

// ---- samples ----

// n unsigned 8-bit samples of a loud square wave.
std::string squareWave(size_t n, int period = 16);
// A Creative Voice File of one sound-data block: the time constant gives the rate.
std::string vocFile(const std::string &samples, int timeConstant = 0xA5);
// A RIFF WAVE file of 8-bit mono PCM.
std::string wavPcm8(const std::string &samples, int rate);
// A RIFF WAVE file of mono IMA ADPCM: whole blocks of blockAlign bytes from the codes.
std::string wavImaAdpcm(const std::string &codes, int rate, int blockAlign);

// ---- sound resources as the starter reads them ----

// Macintosh sampled sound: size at 96, rate at 100, samples from 114.
std::string mac1Sound(const std::string &samples, int rate, uint32_t claimedSize = 0xFFFFFFFF);
// HE digital sound: outer tag ("DIGI" or "TALK"), HSHD with the rate, optionally SBNG, SDAT.
std::string heDigital(const std::string &outerTag, const std::string &samples, int rate, bool withSbng = false);
// The contents of an HE digital sound that begin with its HSHD block.
std::string heDigitalBody(const std::string &samples, int rate);
// HE raw music: MRAW, a header block, SDAT of signed 8-bit samples.
std::string mrawSound(const std::string &samples);
// A Sound Blaster effect: "SBL ", size, 19 bytes, then the voice block at 27.
std::string sblSound(const std::string &samples, int timeConstant, uint8_t scrambleKey = 0);
// An FM-TOWNS effect of a game after version 3: its instruments.
struct TownsWave {
	std::string samples; // stored bytes
	uint32_t loopStart = 0, loopEnd = 0, rateField = 11025 * 98 / 1000;
	uint32_t claimedSize = 0xFFFFFFFF;
};
// A header of the kind (0 effects, 2 CD cue) with count instruments.
std::string townsHead(int kind, int count);
std::string townsEffect(const std::vector<TownsWave> &waves);
// An FM-TOWNS CD cue: track, loops and the start and end times.
std::string townsCdCue(int track, int loops, int m1, int s1, int f1, int m2, int s2, int f2);
// Indiana Jones Macintosh sample: data offset, size, rate divisor, volume.
std::string indy3MacSample(const std::string &samples, int divisor, int volume);

// ---- speech files ----

struct SpeechLine {
	std::vector<uint16_t> syncTimes;
	std::string audio; // a Creative Voice File, or the compressed sample
};
// A speech file of uncompressed lines (.sou, and .tlk once scrambled): each line an 8-byte
// block header, its big-endian mouth-sync times and its VOC file. offsets gets where each
// line starts, sizes the block size a talk request names (header and times).
std::string souFile(const std::vector<SpeechLine> &lines, std::vector<uint32_t> &offsets,
                    std::vector<uint32_t> &sizes);
// A compressed speech file (.sog, .so3): the offset table keyed by the uncompressed offsets,
// then each line's times and compressed sample.
std::string compressedSpeechFile(const std::vector<SpeechLine> &lines, const std::vector<uint32_t> &offsets);
// An HE speech file: each line a block "TALK" holding an HE digital sound's blocks.
std::string he2File(const std::vector<std::string> &samples, int rate, std::vector<uint32_t> &offsets);
// Every byte XORed with key.
std::string xorBytes(std::string data, uint8_t key);

// ---- the HE music file ----

struct HEMusicTrack {
	uint32_t id;
	std::string data;
};
// Tracks after the header and the table (rows of 25 bytes below HE 80, 21 from 80 on).
std::string he4File(const std::vector<HEMusicTrack> &tracks, int heVersion);

} // End of namespace ScummTestData

#endif
