// The music tables of The Dig, Full Throttle and The Curse of Monkey Island: states,
// sequences, The Dig's room map and Full Throttle's cue points.
#ifndef SCUMM_IMUSE_DIGI_DIMUSE_TABLES_H
#define SCUMM_IMUSE_DIGI_DIMUSE_TABLES_H

#include "common/types.h"

namespace Scumm {

// A state or sequence row of The Dig; tables end with sound id -1.
struct imuseDigTable {
	int8 transitionType;
	int16 soundId;
	char name[20];
	byte attribPos;
	byte hookId;
	char filename[13]; // the music bundle entry; empty: the row plays nothing
};

// A state or sequence row of The Curse of Monkey Island; tables end with sound id -1.
struct imuseComiTable {
	int8 transitionType;
	int16 soundId;
	char name[20];
	byte attribPos;
	byte hookId;
	int16 fadeOutDelay; // 1/60 s
	char filename[13];
};

// The Dig's room to state rule; ends with room -1.
struct imuseRoomMap {
	int8 roomId;
	byte stateIndex1;
	byte offset;    // attribute index
	byte stateIndex2;
	byte attribPos;
	byte stateIndex3;
};

struct imuseFtStateTable {
	char audioName[9];
	byte transitionType;
	byte volume;
	char name[21];
};

struct imuseFtNames {
	char name[20];
};

struct imuseFtSeqTable {
	char audioName[9];
	byte transitionType;
	byte volume;
	byte unused;
};

enum {
	kDigStateCount = 64,
	kDigSeqCount = 67,
	kComiStateCount = 93,
	kComiSeqCount = 89,
	kFtStateCount = 49,
	kFtSeqNameCount = 52, // sequence 52 has no name
	kFtSeqCount = 52      // cue rows of sequences 1 to 52
};

extern const imuseDigTable kDigStateMusicTable[kDigStateCount + 1];
extern const imuseDigTable kDigSeqMusicTable[kDigSeqCount + 1];
extern const imuseComiTable kComiStateMusicTable[kComiStateCount + 1];
extern const imuseComiTable kComiSeqMusicTable[kComiSeqCount + 1];
extern const imuseRoomMap kDigStateMusicMap[115];
extern const imuseFtStateTable kFtStateMusicTable[kFtStateCount];
extern const imuseFtNames kFtSeqNames[kFtSeqNameCount];
extern const imuseFtSeqTable kFtSeqMusicTable[kFtSeqCount][4];

} // End of namespace Scumm

#endif
