// The SMUSH video player: plays a SAN file to its end on the calling thread.
#ifndef SCUMM_SMUSH_SMUSH_PLAYER_H
#define SCUMM_SMUSH_SMUSH_PLAYER_H

#include "common/types.h"

namespace Scumm {

class ScummEngine_v6;

class SmushPlayer {
public:
	SmushPlayer(ScummEngine_v6 *scumm, int speed);
	~SmushPlayer();

	// The file from offset on, from frame startFrame; returns when the video has ended.
	void play(const char *filename, int32 offset = 0, int32 startFrame = 0);

	ScummEngine_v6 *_vm;
	int32 _speed;
};

} // End of namespace Scumm

#endif
