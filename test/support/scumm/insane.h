// SCUMM test data: Full Throttle's action-sequence files (".rip" palettes, ".flu" frame-offset
// files, sprite fonts) and action videos with IACT records and SKIP chunks.
#ifndef TEST_SUPPORT_SCUMM_INSANE_H
#define TEST_SUPPORT_SCUMM_INSANE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ScummTestData {

// A ".rip" palette: 256 RGB entries, entry i = (i + seed, i ^ seed, 255 - i) (each byte).
std::string ripPalette(int seed);

// A ".flu" file: optional "FLUP" and four bytes, then the version at offset 2, the offset table
// at 776 (versions 0 and 1) or 796 (2 and above), one little-endian 32-bit offset a frame.
std::string fluFile(int version, bool flup, const std::vector<uint32_t> &offsets);

// A sprite font of count sprites, sprite i being (i % 7) + 2 pixels square of colour i + 1.
std::string spriteFont(int count);

// An IACT record of the action videos: 16-bit little-endian words.
std::string insaneIact(const std::vector<int> &words);
// SKIP of the full game (two flag numbers) and of the PC demo (one, signed).
std::string insaneSkip(int first, int second);
std::string insaneSkipDemo(int flag);

// An action video: one FRME per entry, each holding the entry's sub-chunks; the header
// counts the frames.
std::string actionVideo(const std::vector<std::vector<std::string>> &frames);
// The byte offset of each FRME in a video (the offsets a ".flu" file lists).
std::vector<uint32_t> frameOffsets(const std::string &video);

// The data files of the full game's action sequences: four palettes, five ".flu" files
// (each for a video of frames frames, all pointing at frame 0's offset 790 unless given),
// the four sprite fonts.
std::map<std::string, std::string> insaneDataFiles(uint32_t frameOffset = 790, int frames = 1300);

} // End of namespace ScummTestData

#endif
