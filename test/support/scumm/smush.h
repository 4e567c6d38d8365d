// SCUMM test data: SMUSH videos (SAN files), their frame codecs, sound tracks and text
// resources, written from the file formats.
#ifndef TEST_SUPPORT_SCUMM_SMUSH_H
#define TEST_SUPPORT_SCUMM_SMUSH_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ScummTestData {

typedef std::vector<uint8_t> Pixels;

// ---- chunks ----

// A SMUSH chunk: the tag, the payload's size big-endian, the payload (no padding).
std::string smushChunk(const std::string &tag, const std::string &payload);
// A chunk whose size field says size, whatever its payload.
std::string smushChunkWithSize(const std::string &tag, uint32_t size, const std::string &payload);
// FRME of the sub-chunks; each odd-sized one is followed by a pad byte.
std::string smushFrame(const std::vector<std::string> &subChunks);
// AHDR: version, frame count, a word, the 768-byte palette (zeros when empty).
std::string smushAnimHeader(int version, int frames, const Pixels &palette = {});
// The file: ANIM around the header and the frames.
std::string smushFile(const std::string &header, const std::vector<std::string> &frames);

// FOBJ: codec, left, top, width, height, 4 unused bytes, the codec's payload.
std::string smushFrameObject(int codec, int left, int top, int width, int height, const std::string &payload);
// ZFOB holding the data of an FOBJ (no header), as a zlib stream of stored blocks.
std::string smushZlibFrameObject(const std::string &fobjData);
// The data of an FOBJ (what ZFOB packs).
std::string smushFrameObjectData(int codec, int left, int top, int width, int height, const std::string &payload);
std::string zlibStored(const std::string &data);

std::string smushNewPalette(const Pixels &palette);
// XPAL of 2308 bytes (deltas and palette) and of 6 bytes (one step along the deltas).
std::string smushDeltaPalette(const std::vector<int16_t> &deltas, const Pixels &palette);
std::string smushDeltaStep();
std::string smushStore();
std::string smushFetch();
std::string smushSkip(uint32_t code);
// TEXT: position, flags, wrap area and the text with its zero; TRES: the same with an id.
std::string smushText(int x, int y, int flags, int left, int top, int right, const std::string &text);
std::string smushTextId(int x, int y, int flags, int left, int top, int right, int id);
// PSAD: a piece of a SAUD track.
std::string smushSoundPiece(int track, int index, int maxFrames, int flags, int volume, int pan,
                            const std::string &bytes);
// IACT: code, flags, value, track flags, track id, piece index, frames, track size, payload.
std::string smushIact(int trackFlags, int track, int index, int frames, uint32_t trackSize,
                      const std::string &payload, int flags = 46, int value = 0);

// ---- codecs ----

// Codec 1 (and 3): per row a byte count and runs; repeated pixels as filled runs.
std::string codec1Encode(const Pixels &pixels, int width, int height);
// The BOMP run-length line of codecs 37 and 47 mode 2 and 5.
std::string bompEncode(const Pixels &data);

// Codec 37 header: mode, vector set, sequence number, decoded size, flags.
std::string codec37Header(int mode, int set, int sequence, uint32_t decodedSize, int flags);
// Encodes cur against prev (the frame shown before, same size) in mode 3 with fill codes:
// unchanged blocks by vector (0,0), single colours filled, the rest raw. Width and height
// must be multiples of 4. An empty prev gives a raw mode-0 frame.
std::string codec37Encode(const Pixels &prev, const Pixels &cur, int width, int height, int sequence);
// Set 0 of the codec's motion vectors (the rule-made one): entry i.
std::pair<int, int> codec37Vector0(int i);

// Codec 47 header: sequence, mode, rotation, flags, the eight fill colours, decoded size.
std::string codec47Header(int sequence, int mode, int rotation, int flags, const Pixels &colours = {},
                          uint32_t decodedSize = 0);
// Encodes cur as frame number sequence: 0 a raw frame, later ones mode-2 blocks against
// prev (the frame before) with rotation 2, so the previous frame is always the reference.
std::string codec47Encode(const Pixels &prev, const Pixels &cur, int width, int height, int sequence);

// ---- sound ----

// A SAUD track of 8-bit unsigned samples: STRK, SHDR, SDAT and, with mark, SMRK.
std::string saudTrack(const Pixels &samples, bool mark = true);
// An iMUS track: MAP with FRMT (bits, rate, channels) and REGN, then DATA.
std::string imusTrack(int bits, int rate, int channels, const std::string &data);
// One block of the IACT audio stream: 1024 pairs of 16-bit samples, each written as one
// shifted byte where that is exact, else as 0x80 and the sample big-endian.
std::string iactAudioBlock(int leftShift, int rightShift, const std::vector<int16_t> &samples);
// The stream cut into pieces of the given sizes (the rest in a last piece).
std::vector<std::string> cutPieces(const std::string &data, const std::vector<size_t> &sizes);

// ---- text resources ----

// A ".trs" file: "#id" lines, the texts, blank lines between, CR LF line ends.
std::string trsFile(const std::vector<std::pair<int, std::string>> &texts);
// The encoded form: "ETRS" and 12 bytes, then the plain bytes XORed with key.
std::string encodedTrs(const std::string &plain, uint8_t key);

} // End of namespace ScummTestData

#endif
