// Seeds of the SCUMM text fuzz targets (charsets, two-byte fonts, Korean subtitles and
// overlay fonts, messages and language bundles) and of the older build's text readers, from
// the SCUMM test data builder and the tests' hostile texts.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/bad_text.h"
#include "support/scumm/blocks.h"
#include "support/scumm/charset.h"
#include "support/scumm/korean_text.h"

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace ScummTestData;

const std::vector<std::pair<std::string, std::string>> kSubtitles = {
    {"Look behind you, a three-headed monkey!", "\xb5\xda\xb8\xa6 \xba\xc1!"},
    {"I'm selling these fine leather jackets.", "\xc0\xcc \xb0\xa1\xc1\xd7"},
    {"That's the second biggest monkey head I've ever seen!", "\xb5\xce \xb9\xf8\xc2\xb0"},
};

// Byte 0: the renderer, version and two-byte mode; byte 1 the text's length; the text, then
// the charset.
FuzzSeeds::Seeds charsetSeeds(const std::string &) {
	std::map<int, CharGlyph> glyphs;
	for (int c = 'a'; c <= 'h'; c++)
		glyphs[c] = solidGlyph(2 + c % 4, 6, (uint8_t)(c % 3 + 1), c % 2, c % 3 - 1);
	const std::string text = "abc\x01" "defgh";
	const std::string chr = charBlock(2, 8, 128, glyphs);
	const std::string mono = charBlock(1, 7, 110, {{'a', solidGlyph(3, 7, 1)}, {'b', solidGlyph(5, 7, 1)}});
	std::vector<uint8_t> widths(128, 5);
	std::vector<std::vector<uint8_t>> rows(128, std::vector<uint8_t>(8, 0x5A));
	const std::string v3 = v3Charset(8, widths, rows);
	return {
	    {"char", u8(0) + u8(text.size()) + text + chr},
	    {"char-masked", u8(16 | 32 | 64) + u8(text.size()) + text + mono},
	    {"v3", u8(1 | 8) + u8(text.size()) + text + v3},
	    {"two-byte", u8(2 | 4) + u8(6) + "a\xb0\xa1" "b\xc8\xfe" + chr},
	};
}

// Byte 0: bit 0 Japanese, bit 1 version 5, bits 4-7 the multi-font sets; then the font file.
FuzzSeeds::Seeds cjkFontSeeds(const std::string &) {
	return {
	    {"korean", u8(0) + doubleByteFont(0, 16, 16, 160)},
	    {"korean-sets", u8(2 << 4) + doubleByteFont(1, 12, 12, 200)},
	    {"japanese", u8(1 | 2) + doubleByteFont(2, 16, 16, 120)},
	    {"overlay", u8(0) + overlayFontFile(16, 16, 100)},
	};
}

// Byte 0 the share of the rest that is the font (of 255); the font, then the subtitles.
FuzzSeeds::Seeds koreanSeeds(const std::string &) {
	auto seed = [](const std::string &font, const std::string &subtitles) {
		const size_t total = font.size() + subtitles.size();
		unsigned share = 0;
		while (share < 255 && total * share / 255 < font.size())
			share++;
		return u8(share) + font + subtitles;
	};
	return {
	    {"lines", seed(overlayFontFile(16, 16, 40), subtitleFile(kSubtitles))},
	    {"unix-lines", seed(overlayFontFile(8, 16, 20), subtitleFile(kSubtitles, "\n"))},
	    {"no-font", seed("", subtitleFile(kSubtitles))},
	};
}

// A message's escape code and its 16-bit argument (32-bit in version 8).
std::string escape(int code, int value, bool wide = false) {
	return u8(0xFF) + u8(code) + (wide ? le32((uint32_t)value) : le16(value));
}

// Byte 0: bit 0 a language bundle (bit 1 The Dig's, else COMI's); else a message (bit 1 the
// version 8 game, bit 2 two-byte text) with the escape codes of its version.
FuzzSeeds::Seeds messageSeeds(const std::string &) {
	const std::string v5 = "Hello" + u8(0xFF) + u8(1) + "there " + escape(4, 1) + " and " + escape(5, 2) + " " +
	                       escape(6, 3) + " " + escape(7, 1) + u8(0xFF) + u8(2) + escape(12, 5) + " color " +
	                       escape(14, 1) + " font" + u8(0xFF) + u8(3);
	const std::string v8 = "/BYE01/bye " + escape(4, 1, true) + " " + escape(5, 2, true) + " end";
	const std::string two = "\xb0\xa1" + escape(7, 3) + u8(0xFF) + u8(5) + u8(0x65) + u8(0x80) + " \xbf\xcd";
	const std::string dig = "!header\r\nh\r\n@CATHPLAT\r\n068/Links\r\n070/Rechts %___ und %___\r\n# note\r\n"
	                        "@NEW\r\n7/Schwaches Licht\r\n8 no slash\r\n@SKY\r\n008/Ausgang";
	const std::string comi = "greet01\tHello\\nthere\r\nNOSPACE\r\nlongertag9 skipped\r\nBYE01 Bye";
	return {
	    {"v5", u8(0) + v5},
	    {"v8", u8(2) + v8},
	    {"two-byte", u8(4) + two},
	    {"dig-bundle", u8(1 | 2) + dig},
	    {"comi-bundle", u8(1) + comi},
	};
}

// The older build's Korean subtitle file: lines, read in pieces.
FuzzSeeds::Seeds olderSubtitleSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds = {{"lines", subtitleFile(kSubtitles)}, {"unix-lines", subtitleFile(kSubtitles, "\n")},
	                          {"long-line", std::string(3000, 'x') + "\r\n" + subtitleFile(kSubtitles)}};
	return seeds;
}

// Byte 0 the buffer length; then the text, the tests' hostile texts among them.
FuzzSeeds::Seeds olderGetsSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds = {{"lines", u8(80) + subtitleFile(kSubtitles)}, {"short-buffer", u8(4) + subtitleFile(kSubtitles, "\n")}};
	int n = 0;
	for (const TestSupport::BadText &t : TestSupport::badTextInputs()) {
		if (n++ % 3)
			continue;
		std::string name = "bad-" + t.name;
		for (char &c : name)
			if (!isalnum((unsigned char)c))
				c = '-';
		seeds.push_back({name, u8(17 + n) + t.data.substr(0, 4096)});
	}
	return seeds;
}

// The older build's command line: the arguments between NUL bytes.
FuzzSeeds::Seeds olderCmdlineSeeds(const std::string &) {
	auto line = [](const std::vector<std::string> &words) {
		std::string out;
		for (size_t i = 0; i < words.size(); i++)
			out += (i ? std::string(1, '\0') : std::string()) + words[i];
		return out;
	};
	return {
	    {"game", line({"-p", "/games/sky", "sky"})},
	    {"options", line({"-f", "-g", "2x", "-m", "192", "-s", "128", "-x2", "monkey2"})},
	    {"long-options", line({"--fullscreen", "--gfx-mode=2x", "--music-volume=100", "--language=kr", "--talkspeed=60", "tentacle"})},
	    {"save-slot", line({"-x", "--save-slot=3", "--platform=amiga", "--no-subtitles", "queen"})},
	    {"bad-numbers", line({"-b", "-1", "-d", "text", "-x", "99999999999"})},
	};
}

PELLMAR_FUZZ_SEEDS(scumm_charset, charsetSeeds);
PELLMAR_FUZZ_SEEDS(scumm_cjk_font, cjkFontSeeds);
PELLMAR_FUZZ_SEEDS(scumm_korean, koreanSeeds);
PELLMAR_FUZZ_SEEDS(scumm_message, messageSeeds);
PELLMAR_FUZZ_SEEDS(older_subtitles, olderSubtitleSeeds);
PELLMAR_FUZZ_SEEDS(older_gets, olderGetsSeeds);
PELLMAR_FUZZ_SEEDS(older_cmdline, olderCmdlineSeeds);

} // End of anonymous namespace
