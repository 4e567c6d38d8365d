// Fuzz target: the Simon game archive: its offsets table and every entry read as a VGA
// file, a text file, a tables file and a tune.
// Links with: pellmar_simon pellmar_testdata_simon
#include "simon_fuzz.h"
#include "support/simon/simon_data.h"

// data[0] bit 0: Simon 2 instead of Simon 1; the archive follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const bool simon2 = data[0] & 1;
	const SimonData::Edition edition = simon2 ? SimonData::kSimon2Talkie : SimonData::kSimon1DosCd;
	SimonFuzz::detector();
	SimonFuzz::buildGames({SimonData::kSimon1DosCd, SimonData::kSimon2Talkie});
	std::map<std::string, std::string> files = SimonFuzz::miniGame(edition);
	files[simon2 ? "SIMON2.GME" : "SIMON.GME"] = std::string((const char *)data + 1, size - 1);
	SimonFuzz::writeFiles(files);
	SimonFuzz::Engine vm = SimonFuzz::engine(simon2 ? SimonFuzz::kRowSimon2 : SimonFuzz::kRowCd);
	if (!FuzzSupport::guarded([&] {
		    vm->loadGameScriptFile(vm->fileNames()->gamepc_filename);
		    vm->openGameArchive();
	    }))
		return 0;
	for (uint i = 0; i + 1 < vm->_gameOffsetsCount && i < 32; i++)
		FuzzSupport::guarded([&] { vm->read_vga_from_datfile_2(i, 1 + i % 3); });
	FuzzSupport::guarded([&] {
		std::vector<byte> text;
		vm->loadTextSource("TEXT01", text);
	});
	FuzzSupport::guarded([&] { vm->getSubroutineByID(200); });
	for (uint tune = 1; tune < 4; tune++)
		FuzzSupport::guarded([&] { vm->loadMusic(tune); });
	return 0;
}
