// Fuzz target: the Wiz, flood-fill, palette, video and font opcodes of HE 9.0, 9.9 and 10.0
// run as the boot script of a built game holding two images. The first byte picks the game;
// then each record is a handler (low 3 bits; bit 3 pushes a text first), its sub-operation
// byte, an operand count (low 3 bits) and that many 16-bit signed operands.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_fuzz_engine.h"
#include "scumm_fuzz_game.h"
#include "support/scumm/game.h"
#include "support/scumm/he_wiz_script.h"
#include "support/scumm/he_game.h"
#include "support/scumm/wiz.h"

#include <string>

namespace {

using namespace ScummTestData;

const int kFrames = 4;

const HE90Op kHandlers[8] = {HE90Op::kWizImageOps,    HE90Op::kGetWizData, HE90Op::kFloodFill,
                             HE90Op::kPaletteOps,     HE90Op::kGetPaletteData, HE90Op::kVideoOps,
                             HE90Op::kGetVideoData,   HE90Op::kFontUnk};

std::string bootScript(const uint8_t *data, size_t size, bool he100) {
	HE90Script s(he100);
	size_t i = 0;
	while (i + 3 <= size) {
		const uint8_t handler = data[i], sub = data[i + 1], count = data[i + 2] & 7;
		i += 3;
		for (int n = 0; n < count && i + 2 <= size; n++, i += 2)
			s.push({(int16_t)(data[i] | (data[i + 1] << 8))});
		if (handler & 8)
			s.text("pic.bmp");
		s.op(kHandlers[handler & 7], sub);
	}
	return s.stop().code();
}

Game makeGame(int he) {
	Game game(6, he);
	addHERoom(game, 1, 640, 480);
	WizState raw;
	raw.picture = wizPicture(8, 6, [](int x, int y) { return 10 * y + x + 1; });
	raw.rmap = raw.rgbs = raw.spot = true;
	game.addResource(kImageResource, 1, 1, awizImage(raw));
	WizState rle;
	rle.compression = 1;
	rle.picture = wizPicture(4, 4, [](int x, int) { return x < 2 ? 5 : 7; });
	game.addResource(kImageResource, 2, 1, multImage({rle, raw}));
	game.sizes.images = 10;
	game.sizes.sprites = 16;
	game.sizes.palettes = he >= 99 ? 3 : 0;
	game.sizes.globalObjects = 10;
	return game;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 2048)
		return 0;
	ScummFuzz::fuzzDetector();
	static const char *const kGames[] = {"baseball", "puttcircus", "basketball"};
	static const int kVersions[] = {90, 99, 100};
	const int g = data[0] % 3;
	static const Game bases[3] = {makeGame(kVersions[0]), makeGame(kVersions[1]), makeGame(kVersions[2])};
	ScummFuzz::writeGame(bases[g], kGames[g], bootScript(data + 1, size - 1, kVersions[g] >= 100));
	ScummFuzz::runBootFrames(kGames[g], kFrames);
	return 0;
}
