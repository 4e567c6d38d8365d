// The font manager: hands out the built-in font for each use.
#ifndef GRAPHICS_FONTMAN_H
#define GRAPHICS_FONTMAN_H

#include "common/singleton.h"

namespace Graphics {

class Font;

enum FontUsage {
	kOnScreenFont = 0, // the 8x8 font: on-screen messages, the MT-32 progress display
	kConsoleFont = 1,  // "5x7": the debugger console
	kGuiFont = 2,      // "win_crox0c": the GUI on overlays below 400x300
	kBigGuiFont = 3    // "xtal-14": the GUI on overlays of at least 400x300
};

class FontManager : public Common::Singleton<FontManager> {
public:
	// The font for a FontUsage value; null for any other value. The fonts live for the
	// whole run.
	const Font *getFontByUsage(int usage) const;

private:
	friend class Common::Singleton<FontManager>;
	FontManager() {}
};

} // End of namespace Graphics

#endif
