// Seed makers for the fuzz targets. The shared targets' makers live in make_seeds.cpp; an
// engine adds its own in fuzz/seeds_<engine>.cpp, which registers each target it seeds.
#ifndef FUZZ_SEEDS_H
#define FUZZ_SEEDS_H

#include <string>
#include <utility>
#include <vector>

namespace FuzzSeeds {

// (file name, contents) pairs; an empty content is a maker whose tool is missing.
typedef std::vector<std::pair<std::string, std::string>> Seeds;

// games: the folder of the fetched freeware data, or empty.
typedef Seeds (*SeedMaker)(const std::string &games);

struct Registered {
	const char *target; // the fuzz target's name without "_fuzz"
	SeedMaker make;
};

// Adds a target's maker; returns true so it can run from a static initialiser.
bool registerSeeds(const char *target, SeedMaker make);

// Every maker registered so far, in registration order.
const std::vector<Registered> &registeredSeeds();

} // End of namespace FuzzSeeds

// In a seeds_<engine>.cpp: PELLMAR_FUZZ_SEEDS(saga_rsc, rscSeeds);
#define PELLMAR_FUZZ_SEEDS(target, maker) \
	static const bool target##_seedsRegistered = FuzzSeeds::registerSeeds(#target, maker)

#endif
