// Small helpers: value templates, language/platform/render-mode tables, random source, hexdump.
#ifndef COMMON_UTIL_H
#define COMMON_UTIL_H

#include "common/types.h"

template<typename T> inline T ABS(T x) { return (x >= 0) ? x : (T)-x; }
template<typename T> inline T MIN(T a, T b) { return (a < b) ? a : b; }
template<typename T> inline T MAX(T a, T b) { return (a > b) ? a : b; }
// v limited to [lo, hi]; lo must not be above hi.
template<typename T> inline T CLIP(T v, T lo, T hi) { return (v < lo) ? lo : ((v > hi) ? hi : v); }
template<typename T> inline void SWAP(T &a, T &b) { T tmp = a; a = b; b = tmp; }

namespace Common {

class String;

// Prints len bytes to stdout as offset, hex bytes and text; bytesPerLine is 1 to 32.
void hexdump(const byte *data, int len, int bytesPerLine = 16);

// A seeded 32-bit pseudo-random sequence; the same seed always gives the same numbers.
class RandomSource {
private:
	uint32 _randSeed;

public:
	// Seeds from the system clock in seconds, or from the seed fixSeed gave.
	RandomSource();
	void setSeed(uint32 seed);
	// Every source made from now on starts from seed instead of the clock, so that a run
	// repeats exactly (the fuzz targets, whose findings must replay).
	static void fixSeed(uint32 seed);

	// 0 to max inclusive; advances the sequence once. max must be below 0xFFFFFFFF.
	uint getRandomNumber(uint max);
	// min to max inclusive; min must not be above max.
	uint getRandomNumberRng(uint min, uint max);
};

// Game languages; -1 is no language.
enum Language : int {
	kLanguageEnglishUS = 0,
	kLanguageGerman = 1,
	kLanguageFrench = 2,
	kLanguageItalian = 3,
	kLanguagePortuguese = 4,
	kLanguageSpanish = 5,
	kLanguageJapanese = 6,
	kLanguageChinese = 7,
	kLanguageKorean = 8,
	kLanguageSwedish = 9,
	kLanguageEnglishGB = 10,
	kLanguageHebrew = 20,
	kLanguageRussian = 21,
	kLanguageCzech = 22,
	kLanguageDutch = 23,
	kLanguageNorwegian = 24,
	kLanguagePolish = 25,

	kLanguageUnknown = -1
};

struct LanguageDescription {
	const char *code;
	const char *description;
	Language id;
};

// In table order; the last row has a null code.
extern const LanguageDescription g_languages[];

// The language whose code equals the text without regard to case; -1 when none.
Language parseLanguage(const String &str);
// Null for a number without a row.
const char *getLanguageCode(Language id);
const char *getLanguageDescription(Language id);

// Game platforms; -1 is no platform.
enum Platform : int {
	kPlatformPC = 0,
	kPlatformAmiga = 1,
	kPlatformAtariST = 2,
	kPlatformMacintosh = 3,
	kPlatformFMTowns = 4,
	kPlatformWindows = 5,
	kPlatformNES = 6,
	kPlatformC64 = 7,
	kPlatformLinux = 8,
	kPlatformAcorn = 9,

	kPlatformUnknown = -1
};

struct PlatformDescription {
	const char *code;
	const char *abbrev;
	const char *description;
	Platform id;
};

// The last row has null code and abbreviation, description "Default" and id -1.
extern const PlatformDescription g_platforms[];

// "1", "2" and "3" give those numbers; else the platform whose code or abbreviation
// equals the text without regard to case; -1 when none or for an empty text.
Platform parsePlatform(const String &str);
// Null for a number without a row.
const char *getPlatformCode(Platform id);
// "Default" for a number without a row.
const char *getPlatformDescription(Platform id);

// Render modes; 0 is the default mode and has no row.
enum RenderMode : int {
	kRenderModeDefault = 0,
	kRenderModeEGA = 1,
	kRenderModeCGA = 2,
	kRenderModeHercGreen = 3,
	kRenderModeHercAmber = 4,
	kRenderModeAmiga = 5
};

struct RenderModeDescription {
	const char *code;
	const char *description;
	RenderMode id;
};

// The last row has a null code and id 0.
extern const RenderModeDescription g_renderModes[];

// The mode whose code equals the text without regard to case; 0 when none.
RenderMode parseRenderMode(const String &str);
// Null for a number without a row (mode 0 included).
const char *getRenderModeCode(RenderMode id);
const char *getRenderModeDescription(RenderMode id);

} // End of namespace Common

#endif
