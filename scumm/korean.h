// The Korean text layer of the SCUMM games: subtitle files and the overlay's lines.
#ifndef SCUMM_KOREAN_H
#define SCUMM_KOREAN_H

#include "backends/gp2x/korean-overlay.h"

namespace Scumm {

// Loads the overlay fonts and the subtitle file of the game.
void initKoreanText(const char *gameId);
// Frees every subtitle line and the table.
void unloadKoreanSubtitles();

} // End of namespace Scumm

#endif
