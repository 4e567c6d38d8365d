// Game language/platform/render-mode tables, the random source and the hex dump.
#include "common/util.h"

#include "common/str.h"
#include <cassert>
#include <cstdio>
#include <ctime>
#include <strings.h>

namespace Common {

namespace {

// Translates between setting texts and enum ids, generates repeatable pseudo-random numbers and
// prints memory as hex. Each lookup scans its table from the top and stops at the row with a null
// code, so that row must stay last. The parse functions ignore case and turn unmatched text into
// the unknown or default id. Random sources share only the fixed seed below; each keeps its own
// state.
bool s_seedFixed = false;
uint32 s_fixedSeed = 0;

} // End of anonymous namespace

RandomSource::RandomSource() {
	setSeed(s_seedFixed ? s_fixedSeed : (uint32)time(0));
}

// Both variables have constant initialisers, so a call made during another file's static
// initialisation is not overwritten later. Sources that already exist keep their state.
void RandomSource::fixSeed(uint32 seed) {
	s_seedFixed = true;
	s_fixedSeed = seed;
}

void RandomSource::setSeed(uint32 seed) {
	_randSeed = seed;
}

// Multiplies with 32-bit wrap-around, then rotates right by 13 so that high bits reach the low
// end, which the remainder depends on. From seed 0 the state becomes 0xF81EF56D, and max 9 gives
// 7.
uint RandomSource::getRandomNumber(uint max) {
	_randSeed = 0xDEADBF03 * (_randSeed + 1);
	_randSeed = (_randSeed >> 13) | (_randSeed << 19);
	return _randSeed % (max + 1);
}

// For 5 to 8 this draws 0 to 3 and adds 5. The difference max - min must stay below 0xFFFFFFFF.
uint RandomSource::getRandomNumberRng(uint min, uint max) {
	return getRandomNumber(max - min) + min;
}

// Prints full rows first, then one padded row for the rest: 20 bytes at 16 per line give a full
// row and a row of 4 at offset 000010.
void hexdump(const byte *data, int len, int bytesPerLine) {
	assert(1 <= bytesPerLine && bytesPerLine <= 32);
	int i;
	byte c;
	int offset = 0;
	while (len >= bytesPerLine) {
		printf("%06x: ", offset);
		for (i = 0; i < bytesPerLine; i++) {
			printf("%02x ", data[i]);
			if (i % 4 == 3)
				printf(" ");
		}
		printf(" |");
		for (i = 0; i < bytesPerLine; i++) {
			c = data[i];
			if (c < 32 || c >= 127)
				c = '.';
			printf("%c", c);
		}
		printf("|\n");
		data += bytesPerLine;
		len -= bytesPerLine;
		offset += bytesPerLine;
	}

	// A length that divides evenly leaves nothing, so no empty row is printed.
	if (len <= 0)
		return;

	printf("%06x: ", offset);
	// Each missing byte takes three blanks, the width of "%02x ", which keeps the text column
	// aligned.
	for (i = 0; i < bytesPerLine; i++) {
		if (i < len)
			printf("%02x ", data[i]);
		else
			printf("   ");
		if (i % 4 == 3)
			printf(" ");
	}
	printf(" |");
	for (i = 0; i < len; i++) {
		c = data[i];
		if (c < 32 || c >= 127)
			c = '.';
		printf("%c", c);
	}
	for (; i < bytesPerLine; i++)
		printf(" ");
	printf("|\n");
}

// Rows are not in id order and the ids have gaps, so find a row by its id, never by using the id
// as an index.
const LanguageDescription g_languages[] = {
	{"en", "English (US)", kLanguageEnglishUS},
	{"de", "German", kLanguageGerman},
	{"fr", "French", kLanguageFrench},
	{"it", "Italian", kLanguageItalian},
	{"pt", "Portuguese", kLanguagePortuguese},
	{"es", "Spanish", kLanguageSpanish},
	{"jp", "Japanese", kLanguageJapanese},
	{"zh", "Chinese (Taiwan)", kLanguageChinese},
	{"kr", "Korean", kLanguageKorean},
	{"gb", "English (GB)", kLanguageEnglishGB},
	{"se", "Swedish", kLanguageSwedish},
	{"hb", "Hebrew", kLanguageHebrew},
	{"ru", "Russian", kLanguageRussian},
	{"cz", "Czech", kLanguageCzech},
	{"nl", "Dutch", kLanguageDutch},
	// ISO-8859-1, like the GUI fonts.
	{"nb", "Norwegian Bokm\xE5l", kLanguageNorwegian},
	{"pl", "Polish", kLanguagePolish},
	{0, 0, kLanguageUnknown}
};

const PlatformDescription g_platforms[] = {
	{"amiga", "ami", "Amiga", kPlatformAmiga},
	{"atari", "atari-st", "Atari ST", kPlatformAtariST},
	{"c64", "c64", "Commodore 64", kPlatformC64},
	{"fmtowns", "towns", "FM-TOWNS", kPlatformFMTowns},
	{"linux", "linux", "Linux", kPlatformLinux},
	{"macintosh", "mac", "Macintosh", kPlatformMacintosh},
	{"nes", "nes", "NES", kPlatformNES},
	{"pc", "dos", "DOS", kPlatformPC},
	{"windows", "win", "Windows", kPlatformWindows},
	{"acorn", "acorn", "Acorn", kPlatformAcorn},
	{0, 0, "Default", kPlatformUnknown}
};

const RenderModeDescription g_renderModes[] = {
	{"hercGreen", "Hercules Green", kRenderModeHercGreen},
	{"hercAmber", "Hercules Amber", kRenderModeHercAmber},
	{"cga", "CGA", kRenderModeCGA},
	{"ega", "EGA", kRenderModeEGA},
	{"amiga", "Amiga", kRenderModeAmiga},
	{0, 0, kRenderModeDefault}
};

Language parseLanguage(const String &str) {
	if (str.isEmpty())
		return kLanguageUnknown;

	const char *s = str.c_str();
	for (const LanguageDescription *l = g_languages; l->code; ++l) {
		if (!strcasecmp(s, l->code))
			return l->id;
	}
	return kLanguageUnknown;
}

const char *getLanguageCode(Language id) {
	// kLanguageUnknown gives null, because the loop ends before the last row's id is compared.
	for (const LanguageDescription *l = g_languages; l->code; ++l) {
		if (l->id == id)
			return l->code;
	}
	return 0;
}

const char *getLanguageDescription(Language id) {
	for (const LanguageDescription *l = g_languages; l->code; ++l) {
		if (l->id == id)
			return l->description;
	}
	return 0;
}

Platform parsePlatform(const String &str) {
	if (str.isEmpty())
		return kPlatformUnknown;

	const char *s = str.c_str();

	// Old configuration files store the platform as a number.
	if (str == "1")
		return kPlatformAmiga;
	else if (str == "2")
		return kPlatformAtariST;
	else if (str == "3")
		return kPlatformMacintosh;

	// Other numbers, such as "4", match no row and end as unknown. "DOS" matches the abbreviation
	// of the "pc" row and gives kPlatformPC.
	for (const PlatformDescription *l = g_platforms; l->code; ++l) {
		if (!strcasecmp(s, l->code) || !strcasecmp(s, l->abbrev))
			return l->id;
	}
	return kPlatformUnknown;
}

const char *getPlatformCode(Platform id) {
	const PlatformDescription *l = g_platforms;
	for (; l->code; ++l) {
		if (l->id == id)
			return l->code;
	}
	return 0;
}

const char *getPlatformDescription(Platform id) {
	const PlatformDescription *l = g_platforms;
	for (; l->code; ++l) {
		if (l->id == id)
			return l->description;
	}
	// Here l stands on the closing row, so that row needs a description.
	return l->description;
}

// Unknown text and the default mode give the same result, so a caller cannot tell them apart.
RenderMode parseRenderMode(const String &str) {
	if (str.isEmpty())
		return kRenderModeDefault;

	const char *s = str.c_str();
	for (const RenderModeDescription *l = g_renderModes; l->code; ++l) {
		if (!strcasecmp(s, l->code))
			return l->id;
	}
	return kRenderModeDefault;
}

const char *getRenderModeCode(RenderMode id) {
	for (const RenderModeDescription *l = g_renderModes; l->code; ++l) {
		if (l->id == id)
			return l->code;
	}
	return 0;
}

const char *getRenderModeDescription(RenderMode id) {
	for (const RenderModeDescription *l = g_renderModes; l->code; ++l) {
		if (l->id == id)
			return l->description;
	}
	return 0;
}

} // End of namespace Common
