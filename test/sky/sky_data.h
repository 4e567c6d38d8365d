// Where the tests find the freeware release of Beneath a Steel Sky, and helpers over its files.
#ifndef TEST_SKY_SKY_DATA_H
#define TEST_SKY_SKY_DATA_H

#include "support/game_data.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace SkyTest {

inline bool fileExists(const std::string &path) {
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder (with a trailing slash) holding sky.dnr, sky.dsk and sky.cpt; empty when absent.
inline std::string skyDataDir() {
	return TestSupport::gameDataDir("sky", {"sky.dnr", "sky.dsk", "sky.cpt"});
}

inline std::vector<unsigned char> readWholeFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeWholeFile(const std::string &path, const std::vector<unsigned char> &data) {
	std::ofstream out(path, std::ios::binary);
	out.write((const char *)data.data(), (std::streamsize)data.size());
}

// One dinner-table entry as stored.
struct DnrEntry {
	unsigned fileNr;
	unsigned position; // bit 23 already expanded
	unsigned flags;    // size and flags
};

inline std::vector<DnrEntry> readDinnerTable(const std::string &dir) {
	std::vector<unsigned char> dnr = readWholeFile(dir + "sky.dnr");
	std::vector<DnrEntry> entries;
	if (dnr.size() < 4)
		return entries;
	const unsigned n = dnr[0] | dnr[1] << 8 | dnr[2] << 16 | (unsigned)dnr[3] << 24;
	for (unsigned i = 0; i < n && 4 + 8 * (size_t)i + 8 <= dnr.size(); i++) {
		const unsigned char *e = &dnr[4 + 8 * i];
		DnrEntry d;
		d.fileNr = e[0] | e[1] << 8;
		d.position = e[2] | e[3] << 8 | e[4] << 16;
		if (d.position & 0x800000)
			d.position = (d.position & 0x7FFFFF) * 16;
		d.flags = e[5] | e[6] << 8 | e[7] << 16;
		entries.push_back(d);
	}
	return entries;
}

} // End of namespace SkyTest

#define SKIP_WITHOUT_SKY_DATA(dir)                                                  \
	const std::string dir = SkyTest::skyDataDir();                                  \
	if (dir.empty())                                                                \
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)"

#endif
