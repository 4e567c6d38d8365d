// The SCUMM script targets' built games: each game is built once, and for every input only
// its script goes in; the game's files are kept in the scratch folder as they were written.
#ifndef FUZZ_SCUMM_FUZZ_GAME_H
#define FUZZ_SCUMM_FUZZ_GAME_H

#include "fuzz_support.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"

#include <string>

namespace ScummFuzz {

// A room of one colour as ScummTestData::minimalRoom makes it, but with its picture in a
// run-length code of a few bytes a strip: an uncoded one is width x height bytes to build,
// write, read and decode for every input.
inline std::string flatRoom(int version, int width, int height) {
	using namespace ScummTestData;
	if (version == 8)
		return minimalRoom(version, width, height);
	const int kRunLengthCode = 68;
	return roomHeader(version, width, height) +
	       roomImageV5(imageBlock(kBigImage, encodePicture(Picture(width, height), kRunLengthCode)), 1);
}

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
