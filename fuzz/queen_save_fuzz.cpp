// Fuzz target: the data block of a Queen save game parsed and checked against table
// sizes taken from the input's first bytes, as the loader does before applying it.
// Links with: pellmar_queen
#include "fuzz_support.h"
#include "queen/savegame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 12)
		return 0;
	// Small tables keep the layout reachable: counts of at most 31, at most 10 areas.
	Queen::SaveGameLimits limits;
	limits.numRooms = data[0] & 7;
	limits.numObjects = data[1] & 31;
	limits.numItems = data[2] & 31;
	limits.numWalkOffs = data[3] & 31;
	limits.numObjectDesc = data[4] & 31;
	limits.numNames = data[5] & 31;
	limits.numGraphics = data[6] & 31;
	limits.areaMax.push_back(0);
	for (int r = 1; r <= limits.numRooms; ++r)
		limits.areaMax.push_back((uint16)(data[7 + (r % 4)] % 11));
	const uint32 version = data[11] & 1;

	// The input itself, and the input cut or padded to the size the tables ask for, so
	// that the value checks run too.
	Queen::SavedGame game;
	const char *problem = nullptr;
	game.parse(version, data + 12, (uint32)(size - 12), limits, &problem);

	const uint32 want = limits.dataSize(version);
	std::string block((const char *)data + 12, size - 12);
	block.resize(want, '\0');
	Queen::SavedGame fitted;
	fitted.parse(version, (const byte *)block.data(), want, limits, &problem);
	return 0;
}
