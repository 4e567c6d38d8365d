// Kyrandia intro and demo sequences: the sequence byte-code player.
#ifndef KYRA_SEQPLAYER_H
#define KYRA_SEQPLAYER_H

#include "common/types.h"

class OSystem;

namespace Kyra {

class KyraEngine;

class SeqPlayer {
public:
	SeqPlayer(KyraEngine *vm, OSystem *system);
	~SeqPlayer();

private:
	SeqPlayer(const SeqPlayer &);
	SeqPlayer &operator=(const SeqPlayer &);

	KyraEngine *_vm;
	OSystem *_system;
};

} // End of namespace Kyra

#endif
