// SCUMM test data: Full Throttle's action-sequence files and action videos.
#include "support/scumm/insane.h"

#include "support/scumm/blocks.h"
#include "support/scumm/nut.h"
#include "support/scumm/smush.h"

namespace ScummTestData {

std::string ripPalette(int seed) {
	std::string pal;
	for (int i = 0; i < 256; i++) {
		// Each channel wraps to a byte: with seed 2, entry 255 becomes (1, 253, 0).
		pal += (char)(uint8_t)(i + seed);
		pal += (char)(uint8_t)(i ^ seed);
		pal += (char)(uint8_t)(255 - i);
	}
	return pal;
}

std::string fluFile(int version, bool flup, const std::vector<uint32_t> &offsets) {
	const size_t table = version > 1 ? 796 : 776;
	// Zeros fill everything before the table, so the offsets appended below start exactly at its
	// position.
	std::string body(table, '\0');
	body[2] = (char)version;
	for (uint32_t o : offsets)
		body += le32(o);
	// The tag and its four bytes go in front of the body, moving everything by 8: the version is
	// then at file offset 10.
	return flup ? std::string("FLUP") + le32(0) + body : body;
}

std::string spriteFont(int count) {
	std::vector<NutGlyph> glyphs;
	for (int i = 0; i < count; i++) {
		// Sides run from 2 to 8 and then start over, so sprite 7 is 2 pixels square again, like
		// sprite 0.
		const int side = (i % 7) + 2;
		glyphs.push_back(nutGlyph(21, side, side, (uint8_t)(i + 1)));
	}
	return nutFont(glyphs);
}

std::string insaneIact(const std::vector<int> &words) {
	std::string payload;
	// The mask keeps the two's complement form of negative words: -1 is stored as FF FF.
	for (int w : words)
		payload += le16((unsigned)(w & 0xFFFF));
	return smushChunk("IACT", payload);
}

std::string insaneSkip(int first, int second) {
	return smushChunk("SKIP", le16((unsigned)(first & 0xFFFF)) + le16((unsigned)(second & 0xFFFF)));
}

std::string insaneSkipDemo(int flag) {
	return smushChunk("SKIP", le16((unsigned)(flag & 0xFFFF)));
}

std::string actionVideo(const std::vector<std::vector<std::string>> &frames) {
	std::vector<std::string> built;
	for (const auto &f : frames)
		built.push_back(smushFrame(f));
	// The header's count is taken from the same list as the frames, so the two agree.
	return smushFile(smushAnimHeader(2, (int)frames.size()), built);
}

std::vector<uint32_t> frameOffsets(const std::string &video) {
	std::vector<uint32_t> out;
	// Skips the container's own tag and size; the chunks then follow one another.
	size_t at = 8; // inside ANIM
	// Stops when fewer than 8 bytes are left, as a whole tag and size can't be read from them.
	while (at + 8 <= video.size()) {
		const std::string tag = video.substr(at, 4);
		// Sizes are big-endian. Going through uint8_t first stops bytes of 0x80 and above from
		// being sign-extended into the higher bits.
		const uint32_t size = ((uint32_t)(uint8_t)video[at + 4] << 24) | ((uint32_t)(uint8_t)video[at + 5] << 16) |
		                      ((uint32_t)(uint8_t)video[at + 6] << 8) | (uint32_t)(uint8_t)video[at + 7];
		if (tag == "FRME")
			out.push_back((uint32_t)at);
		// A chunk of odd size is followed by a padding byte that its size leaves out: size 5
		// advances 8 + 5 + 1 = 14.
		at += 8 + size + (size & 1);
	}
	return out;
}

std::map<std::string, std::string> insaneDataFiles(uint32_t frameOffset, int frames) {
	std::map<std::string, std::string> files;
	files["roadrash.rip"] = ripPalette(1);
	files["roadrsh2.rip"] = ripPalette(2);
	files["roadrsh3.rip"] = ripPalette(3);
	files["goglpalt.rip"] = ripPalette(4);
	// Every frame gets the same offset, so any frame number below the count leads to the same
	// FRME.
	const std::vector<uint32_t> offsets((size_t)frames, frameOffset);
	// Both layouts, with and without the tag, among the five.
	files["tovista1.flu"] = fluFile(0, false, offsets);
	files["tovista2.flu"] = fluFile(1, true, offsets);
	files["toranch.flu"] = fluFile(2, false, offsets);
	files["minedriv.flu"] = fluFile(2, true, offsets);
	files["minefite.flu"] = fluFile(1, false, offsets);
	files["bencut.nut"] = spriteFont(2);
	files["bensgogg.nut"] = spriteFont(2);
	files["icons.nut"] = spriteFont(24);
	files["icons2.nut"] = spriteFont(12);
	return files;
}

} // End of namespace ScummTestData
