// CD audio of the CD edition: named ranges of CD frames from "gob.lic", background music
// and narration chosen by the running TOT.
#ifndef GOB_CDROM_H
#define GOB_CDROM_H

#include "common/types.h"

namespace Gob {

enum { kLicRecordSize = 22 };

extern byte *cd_LICbuffer; // cd_numTracks records of 22 bytes, null without a list
extern uint16 cd_numTracks;
extern char cd_curTrack[16];
extern uint32 cd_startTime;
extern uint32 cd_trackStop;
extern byte cd_playMultFlag;

void cd_reset();

void cd_testCD(int trySubst, const char *label);
// A missing list leaves none; a damaged one too, with a warning. Version 3 only (fatal).
void cd_readLIC(const char *fname);
void cd_freeLICbuffer();
void cd_startTrack(const char *trackname);
void cd_play(int32 from, int32 to);
int32 cd_getTrackPos();
void cd_stop();
// Stops the CD and waits, 10 ms a poll and no longer than the range lasts, until it ends.
void cd_stopPlaying();
void cd_playBgMusic();
void cd_playMultMusic();

} // End of namespace Gob

#endif
