// Seeds of the Saga fuzz targets, from the test data builder.
// Links with: pellmar_testdata_saga
#include "seeds.h"
#include "support/saga/saga_builder.h"

namespace {

using FuzzSeeds::Seeds;
using SagaData::GameBuilder;

Seeds sagaRscSeeds(const std::string &) {
	Seeds seeds;
	GameBuilder dos(11), mac(3), ihnm(17);
	dos.put(SagaData::kResource, 3, "three");
	mac.put(SagaData::kMusicGM, 2, "MThd song");
	mac.put(SagaData::kResource, 2, "picture");
	ihnm.putIn("patch.re_", 1, "patched");
	ihnm.putIn("patch.re_", 2, SagaData::makePatchTable({ { 0, 1 }, { 1, 1 } }, false));
	seeds.push_back({ "rsc_le", std::string(1, '\0') + dos.fileBytes("ite.rsc") });
	seeds.push_back({ "rsc_be", std::string(1, '\x10') + mac.fileBytes("ITE Scripts.bin").substr(128) });
	seeds.push_back({ "macbinary", std::string(1, '\x11') + mac.fileBytes("ITE Resources.bin") });
	seeds.push_back({ "macbinary_midi", std::string(1, '\x12') + mac.fileBytes("ITE Music.bin") });
	seeds.push_back({ "patch", std::string(1, '\x03') + ihnm.fileBytes("patch.re_") });
	return seeds;
}

Seeds sagaImageSeeds(const std::string &) {
	Seeds seeds;
	seeds.push_back({ "small_le", std::string(1, '\0') + SagaData::makeImage(32, 21, SagaData::patternPixels(32, 21, 1),
	                                                                         SagaData::rampPalette(1), false) });
	seeds.push_back({ "small_be_flip", std::string(1, '\x03') + SagaData::makeImage(40, 16, SagaData::patternPixels(40, 16, 2),
	                                                                                SagaData::rampPalette(2), true, true) });
	return seeds;
}

Seeds sagaSceneSeeds(const std::string &) {
	Seeds seeds;
	SagaData::SceneSpec spec;
	spec.flags = 2;
	spec.module = 1;
	seeds.push_back({ "description", std::string(1, '\0') + SagaData::makeSceneDescription(spec, 40, false) });
	seeds.push_back({ "list", std::string(1, '\0') + SagaData::makeResourceList({ { 3, 2 }, { 4, 3 }, { 99, 5 } }, false) });
	seeds.push_back({ "strings", std::string(1, '\x01') + SagaData::makeStrings({ "one", "two", "three" }, true) });
	seeds.push_back({ "entries", std::string(1, '\0') + SagaData::makeEntryList({ { 1, 2, 3, 4 } }, false) });
	return seeds;
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(saga_rsc, sagaRscSeeds);
PELLMAR_FUZZ_SEEDS(saga_image, sagaImageSeeds);
PELLMAR_FUZZ_SEEDS(saga_scene, sagaSceneSeeds);
