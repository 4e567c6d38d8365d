// The Gobliiins games: the engine object, the edition table and the plugin entry.
#ifndef GOB_GOB_H
#define GOB_GOB_H

#include "base/engine.h"
#include "base/plugins.h"
#include "common/types.h"
#include "common/util.h"

class GameDetector;

namespace Gob {

// Game feature bits.
enum {
	kFeaturesGob1 = 0x01,
	kFeaturesGob2 = 0x02,
	kFeaturesCD = 0x10
};

// A row of the edition table; the table ends with a row whose gameid is null.
struct GobGameDescription {
	const char *gameid;
	const char *description; // the window caption
	uint32 features;
	const char *md5;         // of intro.stk's first megabyte, lower-case hex
};

// The released editions.
extern const GobGameDescription gobGames[];

// The folder's games by its intro.stk (both game-list rows for an unknown digest).
DetectedGameList detectGobGames(const FSList &fslist, const GobGameDescription *table = gobGames);

class GobEngine : public Engine {
public:
	// table: the editions the constructor recognises (the released ones by default).
	GobEngine(GameDetector *detector, OSystem *system, const GobGameDescription *table = gobGames);
	~GobEngine() override;

	int init(GameDetector &detector) override;
	int run() override;
	void formatErrorMessage(const char *in, char *out) override;

	Common::RandomSource _rnd;
	int32 _features;
};

// The one engine object, null when none exists.
extern GobEngine *g_gobEngine;

// Frees all game state and puts every global back to its start value.
void gob_resetState();

} // End of namespace Gob

void Engine_GOB_registerPlugin();

#endif
