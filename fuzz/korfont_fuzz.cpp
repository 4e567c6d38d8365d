// Fuzz target: the Korean GUI font file, loaded as at start-up, then Hangul text (with the
// input's own bytes) measured, word-wrapped and drawn by every built-in font onto 8- and
// 16-bit surfaces, at their edges and past them.
// Links with: pellmar_graphics pellmar_common
#include "common/array.h"
#include "common/str.h"
#include "fuzz_support.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/korfont.h"
#include "graphics/surface.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hangul syllables (KS X 1001) with ASCII, spaces and a trail byte left alone at the end.
const char *const kTexts[] = {
	"\xB0\xA1\xB3\xAA\xB4\xD9 \xB6\xF3\xB8\xB6 abc \xC7\xD1\xB1\xB9\xBE\xEE",
	"\xC8\xFE\xC8\xFE\xC8\xFE\xC8\xFE\xC8\xFE\xC8\xFE\xC8\xFE\xC8\xFE\xC8\xFE\xC8\xFE",
	"x \xB0\xA1 \xB0\xA1 \xB0\xA1 \xB0\xA1 \xB0\xA1 \xB0\xA1 \xB0\xA1 \xB0\xA1 \xB0",
	"\xB0\xA0\xC9\xA1\xAF\xA1\xB0\xFF",
};

void drawText(const Graphics::Font &font, const Common::String &text) {
	font.getStringWidth(text);
	for (int maxWidth : {7, 120}) {
		Common::StringList lines;
		font.wordWrapText(text, maxWidth, lines);
		for (uint8 bpp : {1, 2}) {
			Graphics::Surface surface{};
			surface.create(48, 20, bpp);
			int y = -font.getFontHeight() / 2;
			for (int i = 0; i < lines.size(); ++i, y += font.getFontHeight()) {
				font.drawString(&surface, lines[i], -5, y, maxWidth, 0x1234);
				font.drawString(&surface, lines[i], 30, y, maxWidth, 0x1234, Graphics::kTextAlignRight, -3, true);
			}
			surface.free();
		}
	}
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// The font is read from "./font/": the scratch folder is the working folder while
	// one input runs, and the caller's again before returning.
	const std::string &dir = FuzzSupport::scratchDir();
	mkdir((dir + "/font").c_str(), 0700);
	FuzzSupport::writeScratchFile("font/korean_g.fnt", data, size);
	const int caller = open(".", O_RDONLY | O_DIRECTORY);
	if (caller < 0 || chdir(dir.c_str()) != 0)
		return 0;
	if (FuzzSupport::guarded([] { Graphics::loadKoreanGUIFont(); })) {
		Common::String tail((const char *)data + (size > 48 ? size - 48 : 0), (int)(size > 48 ? 48 : size));
		for (int usage : {Graphics::kOnScreenFont, Graphics::kConsoleFont, Graphics::kGuiFont, Graphics::kBigGuiFont}) {
			const Graphics::Font *font = Graphics::FontManager::instance().getFontByUsage(usage);
			if (!font)
				continue;
			for (const char *text : kTexts)
				drawText(*font, text);
			drawText(*font, tail);
		}
	}
	Graphics::freeKoreanGUIFont();
	const bool back = fchdir(caller) == 0;
	close(caller);
	if (!back)
		abort(); // later inputs would write their files elsewhere
	return 0;
}
