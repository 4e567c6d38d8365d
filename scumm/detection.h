// Detection tables of the SCUMM games and the plugin's entry points.
#ifndef SCUMM_DETECTION_H
#define SCUMM_DETECTION_H

#include "base/plugins.h"
#include "common/types.h"
#include "scumm/scumm.h"

class GameDetector;
class OSystem;

namespace Scumm {

// Which game, language and platform a release's index file belongs to, by the MD5 of
// its first megabyte.
struct Md5GameEntry {
	const char *md5;    // 32 lower-case hexadecimal characters
	const char *gameid; // a game-table row, compared ignoring case
	int32 language;     // Common::Language
	int32 platform;     // Common::Platform
};

// An old target id and the one that replaces it.
struct ObsoleteTarget {
	const char *from;
	const char *to;
	int32 platform; // Common::Platform to set, -1 none
};

// A name under which a standard data file appears in some releases.
struct SubstituteFileName {
	const char *winName; // the standard name
	const char *macName; // the substitute
	int32 genMethod;     // how the name is built (see generateSubstituteFileName)
};

// Everything detection and creation look up.
struct DetectionTables {
	const ScummGameEntry *games;            // ended by a null gameid
	const ObsoleteTarget *obsoleteTargets;  // ended by a null from
	const Md5GameEntry *md5Table;           // md5Count rows sorted by md5
	int md5Count;
	const ScummGameEntry *md5Variants;      // md5 text in gameid; ended by a null gameid
};

// The tables in use: the built-in ones unless a test replaced them.
const DetectionTables &detectionTables();
// Replaces the tables (the caller keeps them alive); null restores the built-in ones.
void setDetectionTables(const DetectionTables *tables);
const DetectionTables &builtinDetectionTables();

// Binary search, byte for byte; null when absent.
const Md5GameEntry *findMd5Entry(const char *md5);
// Linear, ignoring case, first match; rows without a key never match. Null when absent.
const ScummGameEntry *findMd5Variant(const char *md5);
// The game-table row of a gameid, ignoring case; null when absent.
const ScummGameEntry *findGameEntry(const char *gameid);

// Builds the substitute of name from the first table row at or after index whose
// standard name agrees with name up to name's last "."; the row used, or -1 (buf then
// untouched). Index below 1 gives -1.
int generateSubstituteFileName(const char *name, char *buf, int bufsize, int index);
// The kind of a substitute row (0 to 3).
int substituteKind(int index);

GameList Engine_SCUMM_gameList();
DetectedGameList Engine_SCUMM_detectGames(const FSList &fslist);
Engine *Engine_SCUMM_create(GameDetector *detector, OSystem *system);

} // End of namespace Scumm

#endif
