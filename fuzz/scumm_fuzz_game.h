// The SCUMM script targets' built games: each game is built once, and for every input only
// its script goes in; the game's files are kept in the scratch folder as they were written.
#ifndef FUZZ_SCUMM_FUZZ_GAME_H
#define FUZZ_SCUMM_FUZZ_GAME_H

#include "fuzz_support.h"
#include "support/scumm/game.h"

#include <string>

namespace ScummFuzz {

inline FuzzSupport::ScratchFiles &scratchFiles() {
	static FuzzSupport::ScratchFiles files;
	return files;
}

// The game base with code as global script 1 in room 1, written as gameid's files, and the
// extra files beside them; whatever an earlier input left in the folder is gone.
inline void writeGame(const ScummTestData::Game &base, const std::string &gameid, const std::string &code,
                      const FuzzSupport::ScratchFiles::Files &extra = {}) {
	ScummTestData::Game game = base;
	game.addResource(ScummTestData::kScriptResource, 1, 1, ScummTestData::scriptBlock(code));
	FuzzSupport::ScratchFiles::Files files = game.files(gameid);
	files.insert(files.end(), extra.begin(), extra.end());
	scratchFiles().sync(files);
}

} // End of namespace ScummFuzz

#endif
