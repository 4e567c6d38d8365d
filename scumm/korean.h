// The Korean text layer of the SCUMM games: subtitle files, the overlay's lines and fonts,
// and the Hangul helpers of the two-byte text path.
//
// Plain process-wide state and free functions, apart from the engine class: the older build
// calls the same entry points.
#ifndef SCUMM_KOREAN_H
#define SCUMM_KOREAN_H

#include "backends/gp2x/korean-overlay.h"

namespace Scumm {

enum {
	kKoreanGameIdSize = 64,   // one path component, 0-terminated
	kKoreanKeySize = 1024,    // the English key line of the text printed now
	kKoreanLookupSize = 1025  // the result of a lookup
};

// Binds the layer to a game: folds the id, loads the overlay fonts and the subtitle file.
// Only the last path component of gameId is used, so the id names a file in "sub/" only.
void initKoreanText(const char *gameId);
// Reads "sub/<id>.dat" of the game bound last; the table stays empty when it is missing.
void loadKoreanSubtitles();
// A reader of a game's subtitle file in place of "sub/<id>.dat": the lines (each and the
// array malloc'd, the layer's from then on) and their count.
typedef int (*KoreanSubtitleReader)(const char *gameId, char ***lines);
// Null restores the layer's own reader.
void setKoreanSubtitleReader(KoreanSubtitleReader reader);
// Reads "./font/korean.fnt" and "./font/english.fnt", replacing fonts loaded before; a font
// whose file is missing stays unset, and the overlay draws nothing without both.
void loadKoreanOverlayFonts();
// Ends the layer for the game that closes: frees the subtitle table and the fonts, clears the
// flags, the lines and the queue, so nothing of this game stays over the next one.
void unloadKoreanSubtitles();

// The id the subtitle file is found under ("monkey" for every Monkey Island 1 id).
const char *koreanSubtitleId();
// Lines of the subtitle table (English and Korean entries together).
int koreanSubtitleCount();

// The Korean line for an English key line, or the fallback the modes ask for (the text
// itself or ""). fromDrawString: a one-shot string or blast text rather than talk text.
// The result lives in a buffer that the next lookup overwrites.
const char *findKoreanSubtitle(const char *text, bool fromDrawString);

// Entry 0 of the talk or the subtitle table; timer in ticks, -1 never expires.
void setKoreanTalkLine(const char *text, int x, int y, int timer, int colour);
void setKoreanSubtitleLine(const char *text, int x, int y, int timer, int colour);
// A line for the next screen update only; x and y below 2 become 2.
void queueKoreanText(const char *text, int x, int y, int colour);

// The key line the talk text builds while it prints: cleared, then appended to; bytes past
// its size are dropped.
void clearKoreanKey();
void appendKoreanKey(const char *bytes, int length);
void appendKoreanKeyByte(byte b);
const char *koreanKey();
int koreanKeyLength();

// A Hangul syllable of KS X 1001: lead 0xB0-0xC8, trail 0xA1-0xFE.
bool isKoreanSyllable(byte lead, byte trail);
// The final consonant of a syllable in composition order: 0 none, 1 giyeok, ... 8 rieul,
// ... 27 hieut; 0 for anything not a syllable.
uint8 getFinalConsonantClass(byte lead, byte trail);

} // End of namespace Scumm

#endif
