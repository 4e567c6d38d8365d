// Fuzz target: a Simon zone's script file run by the VGA interpreter: its sequence 100 as
// a video mode, the sprites it starts, then a few hundred ticks.
// Links with: pellmar_simon pellmar_testdata_simon
#include "simon_fuzz.h"
#include "support/simon/simon_data.h"

namespace {

const int kRows[3] = {SimonFuzz::kRowFloppy, SimonFuzz::kRowSimon2, SimonFuzz::kRowFeeble};
const SimonData::Edition kEditions[3] = {SimonData::kSimon1DosFloppy, SimonData::kSimon2Talkie, SimonData::kFeeble};
const SimonData::ZoneGame kGames[3] = {SimonData::kZoneSimon1, SimonData::kZoneSimon2, SimonData::kZoneFeeble};

} // End of anonymous namespace

// data[0] picks the game; zone 1's script file follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const int g = data[0] % 3;
	SimonFuzz::detector();
	std::map<std::string, std::string> files = SimonData::miniGame(kEditions[g]);
	SimonData::ImageDef image;
	image.form = g == 2 ? SimonData::kImageFeeble : SimonData::kImage4Bit;
	image.width = 16;
	image.height = 4;
	image.pixels.assign(64, 3);
	const std::string script((const char *)data + 1, size - 1);
	const std::string images = SimonData::imageFile(kGames[g], {image, image});
	if (g == 1) {
		SimonData::Archive a;
		a.set(SimonData::textEntry(2, 1), SimonData::textFile(SimonData::miniTexts()));
		a.set(SimonData::tablesEntry(2, 1), SimonData::subroutineBlock(SimonData::miniTables(kEditions[g])));
		a.set(SimonData::simon2EffectsEntry(1), SimonData::soundArchive({SimonData::voc8(SimonData::tone8(64), 11025)}));
		a.set(2, script);
		a.set(3, images);
		files["SIMON2.GME"] = a.build();
	} else {
		files[SimonData::vgaFileName(2, 1)] = script;
		files[SimonData::vgaFileName(3, 2)] = images;
	}
	SimonData::writeFiles(FuzzSupport::scratchDir(), files);
	std::unique_ptr<Simon::SimonEngine> vm = SimonFuzz::engine(kRows[g]);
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
