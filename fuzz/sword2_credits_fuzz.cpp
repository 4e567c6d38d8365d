// Fuzz target: the Broken Sword 2 end credits' files: the first two bytes give the length
// of "credits.bmp", the rest is "credits.clu"; the logo is read and the text laid out.
// Links with: pellmar_sword2
#include "common/endian.h"
#include "sword2/screen.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 2)
		return 0;
	size_t bmpLen = READ_LE_UINT16(data);
	if (bmpLen > size - 2)
		bmpLen = size - 2;
	byte palette[256 * 4];
	byte *logo = nullptr;
	uint16 w, h;
	Sword2::Screen::readCreditsLogo(data + 2, (uint32)bmpLen, palette, logo, w, h);
	if (logo && (uint32)w * h > 0)
		(void)logo[(uint32)w * h - 1];
	free(logo);
	Common::Array<Sword2::CreditsLine *> lines;
	Sword2::Screen::layoutCredits(data + 2 + bmpLen, (uint32)(size - 2 - bmpLen), h, lines);
	for (int i = 0; i < lines.size(); i++)
		Sword2::Screen::freeCreditsLine(lines[i]);
	return 0;
}
