// Fuzz target: the SCUMM index reader of versions 5 to 8 and HE 6.0 and 7.1, the first byte
// choosing the game; the rest is the index file, and the first room file too.
// Links with: pellmar_scumm
#include "scumm_fuzz_engine.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	// Made before the fatal hook goes in: the platform's registration replaces the hook.
	ScummFuzz::fuzzDetector();
	static const char *const kGames[] = {"monkey2", "tentacle", "ft", "comi", "puttmoon", "freddi"};
	const char *gameid = kGames[data[0] % 6];
	const int version = Scumm::findGameEntry(gameid)->version;
	const std::string base(gameid);
	const char *index = version >= 7 ? ".la0" : (data[0] % 6 >= 4 ? ".he0" : ".000");
	const char *disk = version >= 7 ? ".la1" : (data[0] % 6 == 5 ? ".he1" : data[0] % 6 == 4 ? ".he1" : ".001");
	FuzzSupport::writeScratchFile((base + index).c_str(), data + 1, size - 1);
	FuzzSupport::writeScratchFile((base + disk).c_str(), data + 1, size - 1);
	// A new engine for each input, over the default folders it would find alone.
	FuzzSupport::resetDefaultDirectories();
	FuzzSupport::guarded([&] {
		std::unique_ptr<Scumm::ScummEngine> engine(ScummFuzz::makeEngine(gameid));
		engine->_numActors = 13;
		engine->readIndexFile();
		// Every room the index knows, as a room change would load it.
		for (int room = 1; room < engine->_numRooms && room < 8; room++)
			engine->getResourceAddress(Scumm::rtRoom, room);
	});
	return 0;
}
