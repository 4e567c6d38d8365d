// Fuzz target: the Simon tables and text paging: "TBLLIST", a tables file, "STRIPPED.TXT"
// and a text file, each taken from the input in turn, loose and in the game archive.
// Links with: pellmar_simon pellmar_testdata_simon
#include "simon_fuzz.h"
#include "support/simon/simon_data.h"

// data[0]: bits 0-1 which file the input replaces (TBLLIST, the tables file, the text
// list, the text file), bit 2 the archive edition; the file follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const int which = data[0] & 3;
	const bool archive = (data[0] & 4) != 0;
	const SimonData::Edition edition = archive ? SimonData::kSimon1DosCd : SimonData::kSimon1DosFloppy;
	SimonFuzz::detector();
	SimonFuzz::buildGames({SimonData::kSimon1DosCd, SimonData::kSimon1DosFloppy});
	std::map<std::string, std::string> files = SimonFuzz::miniGame(edition);
	const std::string input((const char *)data + 1, size - 1);
	if (which == 0) {
		files["TBLLIST"] = input;
	} else if (which == 2) {
		files["STRIPPED.TXT"] = input;
	} else if (!archive) {
		files[which == 1 ? "TABLES01" : "TEXT01"] = input;
	} else {
		SimonData::Archive a;
		a.set(SimonData::textEntry(1, 1), which == 3 ? input : SimonData::textFile(SimonData::miniTexts()));
		a.set(SimonData::tablesEntry(1, 1), which == 1 ? input : SimonData::subroutineBlock(SimonData::miniTables(edition)));
		files["SIMON.GME"] = a.build();
	}
	SimonFuzz::writeFiles(files);
	SimonFuzz::Engine vm = SimonFuzz::engine(archive ? SimonFuzz::kRowCd : SimonFuzz::kRowFloppy, SimonFuzz::kSound);
	FuzzSupport::guarded([&] {
		vm->loadGameScriptFile(vm->fileNames()->gamepc_filename);
		vm->openGameArchive();
		for (uint id : {200u, 250u, 1000u, 0u, 201u})
			vm->getSubroutineByID(id);
	});
	for (uint id = 0x8000; id < 0x8010; id++)
		FuzzSupport::guarded([&] { vm->stringById(id); });
	return 0;
}
