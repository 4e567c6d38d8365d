// Seeds of the SMUSH, NUT font and action-sequence fuzz targets, from the SCUMM test data
// builder's videos, codecs, sound tracks, text resources and fonts.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/nut.h"
#include "support/scumm/smush.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace ScummTestData;

// Flat areas, a gradient and an edge, different for each seed.
Pixels smushPicture(int width, int height, int seed) {
	Pixels p((size_t)width * height);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			p[(size_t)y * width + x] = (uint8_t)((x / 8 + y / 8 + seed) % 3 ? 20 + seed : x + y * 3 + seed);
	return p;
}

Pixels ramp(int n, int step) {
	Pixels p;
	for (int i = 0; i < n; i++)
		p.push_back((uint8_t)(128 + ((i * step) % 64) - 32));
	return p;
}

std::string lengthPrefixed(const std::vector<std::string> &payloads) {
	std::string out;
	for (const std::string &p : payloads)
		out += le16(p.size()) + p;
	return out;
}

// The first byte: bit 0 the iMUS channel, bit 1 the index offset; then pieces behind a length byte.
FuzzSeeds::Seeds smushChannelSeeds(const std::string &) {
	auto pieces = [](const std::string &track, const std::vector<size_t> &cuts) {
		std::string out;
		for (const std::string &piece : cutPieces(track, cuts)) {
			for (size_t at = 0; at < piece.size(); at += 255) {
				const std::string part = piece.substr(at, 255);
				out += u8(part.size()) + part;
			}
		}
		return out;
	};
	const std::string saud = saudTrack(ramp(300, 5));
	const std::string imus16 = imusTrack(16, 22050, 2, std::string(64, '\x10'));
	const std::string imus12 = imusTrack(12, 11025, 1, std::string(48, '\x21'));
	return {
	    {"saud", u8(0) + pieces(saud, {40, 100})},
	    {"saud-unmarked", u8(2) + pieces(saudTrack(ramp(90, 3), false), {20})},
	    {"imus-16", u8(1) + pieces(imus16, {30, 30})},
	    {"imus-12", u8(3) + pieces(imus12, {25})},
	};
}

// The payload of an ANIM chunk (the target adds the chunk's own header).
FuzzSeeds::Seeds smushChunkSeeds(const std::string &) {
	const std::string file = smushFile(smushAnimHeader(2, 2),
	                                   {smushFrame({smushFrameObject(1, 0, 0, 4, 2, codec1Encode(Pixels(8, 5), 4, 2)),
	                                                smushText(10, 10, 1, 0, 0, 319, "hello")}),
	                                    smushFrame({smushDeltaStep(), smushStore(), smushFetch()})});
	return {{"video", file.substr(8)}, {"frame", smushFrame({smushNewPalette(Pixels(768, 7)), smushSkip(3)})}};
}

// Width - 1, height - 1, left and top (each a byte), then the codec's rows.
FuzzSeeds::Seeds smushCodec1Seeds(const std::string &) {
	const Pixels p = smushPicture(20, 6, 1);
	const Pixels wide = smushPicture(64, 8, 2);
	return {{"small", u8(19) + u8(5) + u8(3) + u8(2) + codec1Encode(p, 20, 6)},
	        {"wide", u8(63) + u8(7) + u8(0) + u8(31) + codec1Encode(wide, 64, 8)}};
}

// The first byte picks the size (0: 64 x 48, 3: 640 x 8); then payloads behind a 16-bit length.
FuzzSeeds::Seeds smushCodec37Seeds(const std::string &) {
	const Pixels a = smushPicture(64, 48, 0), b = smushPicture(64, 48, 1);
	const Pixels wa = smushPicture(640, 8, 3), wb = smushPicture(640, 8, 4);
	return {{"sequence", u8(0) + lengthPrefixed({codec37Encode({}, a, 64, 48, 0), codec37Encode(a, b, 64, 48, 1),
	                                              codec37Encode(b, b, 64, 48, 2)})},
	        {"wide", u8(3) + lengthPrefixed({codec37Encode({}, wa, 640, 8, 0), codec37Encode(wa, wb, 640, 8, 1)})}};
}

// The first byte picks the size (0: 64 x 48, 2: 30 x 22); then payloads behind a 16-bit length.
FuzzSeeds::Seeds smushCodec47Seeds(const std::string &) {
	const Pixels a = smushPicture(64, 48, 0), b = smushPicture(64, 48, 1);
	const Pixels c = smushPicture(30, 22, 2);
	return {{"sequence", u8(0) + lengthPrefixed({codec47Encode({}, a, 64, 48, 0), codec47Encode(a, b, 64, 48, 1),
	                                              codec47Encode(b, a, 64, 48, 2)})},
	        {"odd-size", u8(2) + lengthPrefixed({codec47Encode({}, c, 30, 22, 0)})}};
}

// Pieces of the IACT audio stream, each behind a byte n giving its size 16 n + 1.
FuzzSeeds::Seeds smushIactSeeds(const std::string &) {
	std::vector<int16_t> samples;
	for (int i = 0; i < 2048; i++)
		samples.push_back((int16_t)((i % 40 - 20) * (i % 3 ? 64 : 1000)));
	const std::string stream = iactAudioBlock(2, 3, samples);
	std::string out;
	for (size_t at = 0; at < stream.size();) {
		const size_t n = std::min<size_t>(stream.size() - at, 16 * 40 + 1);
		out += u8((n - 1) / 16) + stream.substr(at, n);
		at += n;
	}
	return {{"stream", out}};
}

// The first byte: bit 0 the version 8 game, bit 1 an action sequence; then the SAN file.
FuzzSeeds::Seeds smushPlayerSeeds(const std::string &) {
	const Pixels a = smushPicture(64, 48, 0), b = smushPicture(64, 48, 1);
	const std::string video = smushFile(
	    smushAnimHeader(2, 4, Pixels(768, 9)),
	    {smushFrame({smushFrameObject(37, 0, 0, 64, 48, codec37Encode({}, a, 64, 48, 0))}),
	     smushFrame({smushFrameObject(37, 0, 0, 64, 48, codec37Encode(a, b, 64, 48, 1)),
	                 smushSoundPiece(1, 0, 4, 0, 100, 0, saudTrack(ramp(200, 2)))}),
	     smushFrame({smushFrameObject(47, 0, 0, 64, 48, codec47Encode({}, b, 64, 48, 0)),
	                 smushText(20, 30, 1, 0, 0, 319, "words")}),
	     smushFrame({smushZlibFrameObject(smushFrameObjectData(1, 2, 2, 4, 2, codec1Encode(Pixels(8, 3), 4, 2))),
	                 smushDeltaPalette(std::vector<int16_t>(768, 2), Pixels(768, 4))})});
	const std::string action = smushFile(
	    smushAnimHeader(2, 2), {smushFrame({smushIact(0, 0, 0, 0, 0, std::string(16, '\x01'), 6, 1)}),
	                            smushFrame({smushTextId(0, 0, 0, 0, 0, 319, 3)})});
	return {{"v7", u8(0) + video}, {"v8", u8(1) + video}, {"action", u8(2) + action}};
}

FuzzSeeds::Seeds smushTextSeeds(const std::string &) {
	const std::string plain = trsFile({{1, "first line"}, {2, "second\r\nof two"}, {15, "last"}});
	return {{"plain", plain}, {"encoded", encodedTrs(plain, 0xCC)}};
}

FuzzSeeds::Seeds nutSeeds(const std::string &) {
	std::vector<NutGlyph> glyphs;
	for (int c = 0; c < 8; c++)
		glyphs.push_back(nutGlyph(c % 3 == 0 ? 1 : c % 3 == 1 ? 21 : 44, 3 + c, 4 + c % 3, (uint8_t)(1 + c)));
	glyphs[2].xoffs = -1;
	glyphs[3].yoffs = 2;
	return {{"font", nutFont(glyphs)}, {"one", nutFont({nutGlyph(21, 8, 8, 5)})}};
}

// The enemy record and fighters' start in 12 bytes, then a pointer, button and key triple a frame.
FuzzSeeds::Seeds insaneFightSeeds(const std::string &) {
	auto fight = [](uint8_t enemy, uint8_t weapon, uint8_t handler, uint8_t scene, int frames) {
		std::string s = {(char)enemy, (char)weapon, (char)handler, 40, 20, 1, 0, (char)scene, 0x7F, 2, 3, 4};
		for (int f = 0; f < frames; f++)
			s += std::string{(char)(60 + f * 3), (char)(100 - f), (char)(f % 4 == 0 ? 1 : f % 7 == 0 ? 2 : (f % 8) << 2)};
		return s;
	};
	return {{"fight", fight(0, 1, 2, 0, 40)}, {"final", fight(7, 4, 9, 1, 30)}, {"armed", fight(3, 6, 5, 0, 60)}};
}

PELLMAR_FUZZ_SEEDS(scumm_smush_channel, smushChannelSeeds);
PELLMAR_FUZZ_SEEDS(scumm_smush_chunk, smushChunkSeeds);
PELLMAR_FUZZ_SEEDS(scumm_smush_codec1, smushCodec1Seeds);
PELLMAR_FUZZ_SEEDS(scumm_smush_codec37, smushCodec37Seeds);
PELLMAR_FUZZ_SEEDS(scumm_smush_codec47, smushCodec47Seeds);
PELLMAR_FUZZ_SEEDS(scumm_smush_iact, smushIactSeeds);
PELLMAR_FUZZ_SEEDS(scumm_smush_player, smushPlayerSeeds);
PELLMAR_FUZZ_SEEDS(scumm_smush_text, smushTextSeeds);
PELLMAR_FUZZ_SEEDS(scumm_nut, nutSeeds);
PELLMAR_FUZZ_SEEDS(scumm_insane_fight, insaneFightSeeds);

} // End of anonymous namespace
