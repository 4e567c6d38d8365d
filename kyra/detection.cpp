// The Kyrandia plugin: the game list, the edition table and the detector.
#include "kyra/kyra.h"

#include "base/plugins.h"
#include "common/debug.h"
#include "common/fs.h"
#include "common/md5.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Kyra {

// The scans stop at the row whose gameid is null, so that row must stay last: its checkFile and
// md5 are null too and can't be compared. Editions may share a title and a checkFile, as the two
// English floppy rows do; then the md5 alone tells them apart.
const KyraGameDescription kyraGames[] = {
	{"kyra1", "Legend of Kyrandia (Floppy, English)", 0, 0x11, "3c244298395520bb62b5edfe41688879", "GEMCUT.EMC"},
	{"kyra1", "Legend of Kyrandia (Floppy, English)", 0, 0x11, "796e44863dd22fa635b042df1bf16673", "GEMCUT.EMC"},
	{"kyra1", "Legend of Kyrandia (Floppy, French)", 0, 0x21, "abf8eb360e79a6c2a837751fbd4d3d24", "GEMCUT.EMC"},
	{"kyra1", "Legend of Kyrandia (Floppy, German)", 0, 0x41, "6018e1dfeaca7fe83f8d0b00eb0dd049", "GEMCUT.EMC"},
	{"kyra1", "Legend of Kyrandia (Floppy, Spanish)", 0, 0x81, "8909b41596913b3f5deaf3c9f1017b01", "GEMCUT.EMC"},
	{"kyra1", "Legend of Kyrandia (Floppy, Spanish)", 0, 0x81, "747861d2a9c643c59fdab570df5b9093", "GEMCUT.EMC"},
	{"kyra1", "Legend of Kyrandia (CD, English)", 0, 0x12, "fac399fe62f98671e56a005c5e94e39f", "GEMCUT.PAK"},
	{"kyra1", "Legend of Kyrandia (CD, German)", 0, 0x42, "230f54e6afc007ab4117159181a1c722", "GEMCUT.PAK"},
	{"kyra1", "Legend of Kyrandia (CD, French)", 0, 0x22, "b037c41768b652a040360ffa3556fd2a", "GEMCUT.PAK"},
	{"kyra1", "Legend of Kyrandia (Demo)", 0, 0x18, "fb722947d94897512b13b50cc84fd648", "DEMO1.WSA"},
	{nullptr, nullptr, 0, 0, nullptr, nullptr}
};

namespace {

const GameSettings kKyraGameSetting = {"kyra1", "Legend of Kyrandia", 0};

} // End of anonymous namespace

// Finds one file whose name a table row knows, hashes it and collects the rows with that digest.
// The list comes back empty when no name matches or the file can't be hashed; a known name with an
// unknown digest still yields one generic entry.
DetectedGameList detectKyraGames(const FSList &fslist, const KyraGameDescription *table) {
	DetectedGameList detectedGames;
	const FilesystemNode *checkFile = nullptr;
	for (FSList::const_iterator file = fslist.begin(); file != fslist.end() && !checkFile; ++file) {
		if (file->isDirectory())
			continue;
		for (const KyraGameDescription *g = table; g->gameid; ++g) {
			if (!strcasecmp(file->displayName().c_str(), g->checkFile)) {
				// This points into fslist, so it lives as long as the caller's list. Setting it
				// also ends the outer loop.
				checkFile = &*file;
				break;
			}
		}
	}
	if (!checkFile)
		return detectedGames;

	uint8 digest[16];
	// Hashes at most the first 1 MiB. checkEditions uses the same length, and the two must agree
	// for one digest to match in both.
	if (!md5_file(checkFile->path().c_str(), digest, 0, 1024 * 1024))
		return detectedGames;
	char md5str[32 + 1];
	// Each byte writes two hex digits and a terminator, which the next byte overwrites. Byte 15
	// starts at index 30 and its terminator lands on 32, the end of the array.
	for (int i = 0; i < 16; i++)
		snprintf(md5str + i * 2, 3, "%02x", (int)digest[i]);

	// The scan goes on after a match, so rows that share a digest are all returned.
	for (const KyraGameDescription *g = table; g->gameid; ++g) {
		if (strcmp(g->md5, md5str))
			continue;
		GameSettings row;
		row.gameid = g->gameid;
		row.description = g->description;
		row.features = g->features;
		detectedGames.push_back(DetectedGame(row, -1, -1));
	}
	if (detectedGames.isEmpty()) {
		debug("Unknown MD5 (%s)! Please report the details (language, platform, etc.) of this game to the Pellmar team", md5str);
		detectedGames.push_back(DetectedGame(kKyraGameSetting, -1, -1));
	}
	return detectedGames;
}

} // End of namespace Kyra

namespace {

GameList Engine_KYRA_gameList() {
	GameList games;
	games.push_back(Kyra::kKyraGameSetting);
	return games;
}

DetectedGameList Engine_KYRA_detectGames(const FSList &fslist) {
	return Kyra::detectKyraGames(fslist);
}

Engine *Engine_KYRA_create(GameDetector *detector, OSystem *system) {
	return new Kyra::KyraEngine(detector, system);
}

} // End of anonymous namespace

void Engine_KYRA_registerPlugin() {
	providePluginDescriptor(new PluginDescriptor("Legend of Kyrandia Engine", Engine_KYRA_gameList(), Engine_KYRA_create,
	                                             Engine_KYRA_detectGames));
}
