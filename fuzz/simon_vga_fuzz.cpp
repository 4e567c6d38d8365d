// Fuzz target: a Simon zone's script file run by the VGA interpreter: its sequence 100 as
// a video mode, the sprites it starts, then a few hundred ticks.
// Links with: pellmar_simon pellmar_testdata_simon
#include "simon_fuzz.h"
#include "support/simon/simon_data.h"

namespace {

const int kRows[3] = {SimonFuzz::kRowFloppy, SimonFuzz::kRowSimon2, SimonFuzz::kRowFeeble};
const SimonData::Edition kEditions[3] = {SimonData::kSimon1DosFloppy, SimonData::kSimon2Talkie, SimonData::kFeeble};
const SimonData::ZoneGame kGames[3] = {SimonData::kZoneSimon1, SimonData::kZoneSimon2, SimonData::kZoneFeeble};

// Zone 2's two images in the game's form.
std::string imagesOf(int g) {
	SimonData::ImageDef image;
	image.form = g == 2 ? SimonData::kImageFeeble : SimonData::kImage4Bit;
	image.width = 16;
	image.height = 4;
	image.pixels.assign(64, 3);
	return SimonData::imageFile(kGames[g], {image, image});
}

} // End of anonymous namespace

// data[0] picks the game; zone 1's script file follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const int g = data[0] % 3;
	SimonFuzz::detector();
	SimonFuzz::buildGames({kEditions[0], kEditions[1], kEditions[2]});
	std::map<std::string, std::string> files = SimonFuzz::miniGame(kEditions[g]);
	// What the input does not change, made once for each game.
	static const std::string images[3] = {imagesOf(0), imagesOf(1), imagesOf(2)};
	static const std::string texts = SimonData::textFile(SimonData::miniTexts());
	static const std::string tables = SimonData::subroutineBlock(SimonData::miniTables(kEditions[1]));
	static const std::string effects = SimonData::soundArchive({SimonData::voc8(SimonData::tone8(64), 11025)});
	const std::string script((const char *)data + 1, size - 1);
	if (g == 1) {
		SimonData::Archive a;
		a.set(SimonData::textEntry(2, 1), texts);
		a.set(SimonData::tablesEntry(2, 1), tables);
		a.set(SimonData::simon2EffectsEntry(1), effects);
		a.set(2, script);
		a.set(3, images[g]);
		files["SIMON2.GME"] = a.build();
	} else {
		files[SimonData::vgaFileName(2, 1)] = script;
		files[SimonData::vgaFileName(3, 2)] = images[g];
	}
	SimonFuzz::writeFiles(files);
	SimonFuzz::Engine vm = SimonFuzz::engine(kRows[g]);
	vm->allocScreenBuffers();
	if (!FuzzSupport::guarded([&] {
		    vm->loadGameScriptFile(vm->fileNames()->gamepc_filename);
		    vm->openGameArchive();
	    }))
		return 0;
	FuzzSupport::guarded([&] { vm->o_set_video_mode_ex(1, 100); });
	FuzzSupport::guarded([&] { vm->loadSprite(0, 1, 100, 0, 0, 0); });
	FuzzSupport::guarded([&] {
		for (int tick = 0; tick < 300; tick++)
			vm->vgaTimerCallback();
	});
	return 0;
}
