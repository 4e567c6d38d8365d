// Where the freely released games' data were fetched: $PELLMAR_GAMES, else
// ~/.cache/pellmar-games, one folder a game. Shared by tests, fuzz targets and benchmarks.
#ifndef TEST_SUPPORT_GAME_DATA_H
#define TEST_SUPPORT_GAME_DATA_H

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <sys/stat.h>

namespace TestSupport {

// The folder of one game's data, with a trailing slash; "" unless each file is there.
inline std::string gameDataDir(const char *game, std::initializer_list<const char *> files) {
	std::string base;
	if (const char *games = getenv("PELLMAR_GAMES"))
		base = games;
	if (base.empty())
		base = std::string(getenv("HOME") ? getenv("HOME") : "") + "/.cache/pellmar-games";
	const std::string dir = base + "/" + game + "/";
	for (const char *file : files) {
		struct stat st;
		if (stat((dir + file).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
			return std::string();
	}
	return dir;
}

} // End of namespace TestSupport

#endif
