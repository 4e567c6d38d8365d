// Fuzz target: the Simon game-script file of each game variant (items, texts, subroutines
// compiled with the variant's argument formats), with its subroutines looked up and its
// strings copied out.
// Links with: pellmar_simon pellmar_testdata_simon
#include "simon_fuzz.h"
#include "support/simon/simon_data.h"

namespace {

const int kRows[5] = {SimonFuzz::kRowCd, SimonFuzz::kRowFloppy, SimonFuzz::kRowSimon2, 23, SimonFuzz::kRowFeeble};
const SimonData::Edition kEditions[5] = {SimonData::kSimon1DosCd, SimonData::kSimon1DosFloppy, SimonData::kSimon2Talkie,
                                         SimonData::kSimon2Floppy, SimonData::kFeeble};

} // End of anonymous namespace

// data[0] picks the variant; the game-script file follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const int v = data[0] % 5;
	SimonFuzz::detector();
	SimonFuzz::buildGames({kEditions[0], kEditions[1], kEditions[2], kEditions[3], kEditions[4]});
	std::map<std::string, std::string> files = SimonFuzz::miniGame(kEditions[v]);
	files[SimonData::gameScriptName(kEditions[v])] = std::string((const char *)data + 1, size - 1);
	SimonFuzz::writeFiles(files);
	SimonFuzz::Engine vm = SimonFuzz::engine(kRows[v], SimonFuzz::kSound);
	FuzzSupport::guarded([&] {
		vm->loadGameScriptFile(vm->fileNames()->gamepc_filename);
		for (uint id : {0u, 1u, 101u, 200u})
			vm->getSubroutineByID(id);
		for (uint i = 0; i < vm->_stringTableFill && i < 64; i++)
			vm->stringById(i);
	});
	return 0;
}
