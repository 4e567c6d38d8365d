// The font manager and the program-wide built-in font objects.
#include "graphics/fontman.h"

#include "graphics/builtin-fonts.h"
#include "graphics/scummfont.h"

namespace Graphics {

namespace {

// Built from constant tables, so they are ready before any code runs.
const ScummFont g_scummFont;
const NewFont g_consoleFont(kConsoleFontDesc);
const NewFont g_guiFont(kGuiFontDesc);
const NewFont g_bigGuiFont(kBigGuiFontDesc);

} // End of anonymous namespace

const Font *FontManager::getFontByUsage(int usage) const {
	switch (usage) {
	case kOnScreenFont:
		return &g_scummFont;
	case kConsoleFont:
		return &g_consoleFont;
	case kGuiFont:
		return &g_guiFont;
	case kBigGuiFont:
		return &g_bigGuiFont;
	default:
		return nullptr;
	}
}

} // End of namespace Graphics
