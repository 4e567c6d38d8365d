// Game start and the TOT loop: the chain of TOT script files with their text and
// resource tables, the IM and EXT files, and the sound slots.
#ifndef GOB_GAME_H
#define GOB_GAME_H

#include "common/types.h"
#include "gob/sound.h"

namespace Gob {

enum {
	kTotHeaderSize = 104,
	kSoundSlots = 20,
	kResourceItemSize = 10,
	kExtIdBase = 30000,
	kTotNameSize = 14,
	kTotToLoadSize = 20
};


enum { kCollisionCount = 250 };

// One collision area: an inclusive rectangle, left -1 when the record is free.
struct Game_Collision {
	int16 id;
	int16 left, top, right, bottom;
	int16 flags; // bits 0-3 type, 4-5 button, 8-15 script byte
	int16 key;
	int16 funcEnter, funcLeave; // TOT offsets of blocks, 0 = none
};

extern char game_curTotFile[kTotNameSize];
extern char game_totToLoad[kTotToLoadSize];
extern byte *game_totFileData;
extern uint32 game_totSize;
extern byte *game_totTextData;
extern uint32 game_totTextSize;       // bytes from the table to the end of the TOT
extern byte *game_totResourceTable;
extern uint32 game_totResourceSize;   // bytes from the table to the end of the TOT
extern byte *game_imFileData;
extern uint32 game_imFileSize;
extern byte *game_extTable;
extern int16 game_extHandle;
extern char game_curExtFile[kTotNameSize];
extern char game_curImaFile[18];
extern Snd_SoundDesc *game_soundSamples[kSoundSlots];
extern byte game_soundFromExt[kSoundSlots];
extern Game_Collision *game_collisionAreas;
extern uint32 game_startTimeKey;
extern int16 *inter_nestLevel;
extern int16 *inter_breakFromLevel;
extern int16 *scen_captureCounter;

void game_reset();

void init_initGame(const char *totName);
void init_soundVideo(int32 smallHeapSize, int16 flag);
void init_findBestCfg();
void init_cleanup();

void game_start();
void game_prepareStart();
void game_playTot(int16 skipPlay);
// The whole TOT file, or null (also for a file too short for its header or whose
// header points outside it, with a warning).
void game_loadTotFile(const char *path);
void game_loadExtTable();
void game_loadImFile();
// The EXT item id - 30,000 in a new malloc block; null without an EXT table. Fatal for
// an id outside the table or an item that cannot be read, naming the TOT. size (when
// given) receives the block's size.
byte *game_loadExtData(int16 itemId, int16 *pResWidth, int16 *pResHeight, int32 *size = nullptr);
// Resource id's data inside the TOT or the IM file; fatal outside their tables. size
// (when given) receives the item's size, cut to the bytes its file holds from there.
byte *game_loadTotResource(int16 id, uint32 *size = nullptr);
// Command 0xDA; slot -1 reads the slot from the script first.
void game_loadSound(int16 slot);
// Command 0xDB; slot -1 reads the slot from the script first.
void game_freeSoundSlot(int16 slot);
void timer_enableTimer();
void timer_disableTimer();

} // End of namespace Gob

#endif
