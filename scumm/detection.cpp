// Game detection in a folder listing, creation of the engine class of a target, the plugin.
#include "scumm/detection.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/map.h"
#include "common/md5.h"
#include "common/system.h"
#include "common/util.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v2.h"
#include "scumm/scumm_v5.h"
#include "scumm/scumm_v7.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Scumm {

namespace {

// The detection file's digest covers its first megabyte.
const uint32 kMd5FileLength = 1024 * 1024;

// Whether the first bytes of a version 1 to 3 file fit the row.
bool headerFitsRow(const byte *buf, const ScummGameEntry &row) {
	// The first signature found decides, even when its answer is no, and bytes that fit none of
	// them reject the row. Offsets up to 5 are read, so the caller must supply six bytes.
	if (buf[0] == 0xCE && buf[1] == 0xF5)
		return row.version == 1 || row.version == 2;
	if (buf[0] == 0xFF && buf[1] == 0xFE)
		return (row.features & GF_OLD_BUNDLE) && (row.version == 2 || row.version == 3);
	if (buf[4] == '0' && buf[5] == 'R')
		return row.version == 3 && !(row.features & GF_OLD_BUNDLE);
	if (buf[4] == 'R' && buf[5] == 'N')
		return row.version == 4;
	if (buf[0] == 0xA0 && buf[1] == 0x07 && buf[2] == 0xA5 && buf[3] == 0xBC)
		return row.id == GID_MANIAC;
	if (buf[0] == 0xBC && buf[1] == 0xB9)
		return row.id == GID_MANIAC;
	if (buf[0] == 0x31 && buf[1] == 0x0A)
		return row.version == 2;
	if (buf[0] == 0xCD && buf[1] == 0xFE)
		return row.version == 2;
	return false;
}

// Text needs room for 33 characters: each sprintf overwrites the terminator left by the pair
// before it. The digits come out in lower case, as the byte-for-byte search in findMd5Entry
// requires; bytes 0x0a 0xf3 give "0af3".
void md5ToText(const byte *digest, char *text) {
	for (int i = 0; i < 16; i++)
		sprintf(text + 2 * i, "%02x", digest[i]);
	text[32] = 0;
}

DetectedGame detectedFromRow(const ScummGameEntry &row, int language, int platform) {
	GameSettings settings;
	settings.gameid = row.gameid;
	settings.description = row.description;
	settings.features = row.features;
	return DetectedGame(settings, language, platform);
}

// Keyed by file path, so a file that fits several game rows is digested once. The value is true
// when the file was last found under a Macintosh name, as a later find overwrites an earlier one.
typedef Common::Map<Common::String, bool> CandidateMap;

// Step of detection for one name: the first listing entry of that name.
void detectByName(const FSList &fslist, const ScummGameEntry &row, const char *name, int substIndex,
                  DetectedGameList &detected, CandidateMap &candidates) {
	for (FSList::const_iterator file = fslist.begin(); file != fslist.end(); ++file) {
		if (file->isDirectory() || strcasecmp(file->displayName().c_str(), name))
			continue;

		// Stays zero for rows of version 4 and up, which are accepted by name alone; the signature
		// tests for the platform below then fail for them.
		byte buf[6] = {0, 0, 0, 0, 0, 0};
		if (row.version < 4) {
			Common::File f;
			if (!f.open(file->path().c_str()))
				return;
			if (f.read(buf, 6) != 6 || !headerFitsRow(buf, row))
				return;
		}

		// Index 0, the standard name, has kind -1, so a substitute of kind 0 or 1 counts as a
		// Macintosh name, while kinds 2 and 3 leave the platform unknown unless the header bytes
		// tell it.
		int kind = substituteKind(substIndex);
		int platform;
		// NES and C64 files are told by their header bytes, and these two branches add no
		// candidate for the digest pass; the two branches after them do.
		if (substIndex == 0 && row.id == GID_MANIAC && (buf[0] == 0xA0 || buf[0] == 0xBC)) {
			platform = Common::kPlatformNES;
		} else if ((row.id == GID_MANIAC || row.id == GID_ZAK) &&
		           ((buf[0] == 0x31 && buf[1] == 0x0A) || (buf[0] == 0xCD && buf[1] == 0xFE))) {
			platform = Common::kPlatformC64;
		} else if (substIndex > 0 && (kind == 0 || kind == 1)) {
			platform = Common::kPlatformMacintosh;
			candidates[file->path()] = true;
		} else {
			platform = Common::kPlatformUnknown;
			candidates[file->path()] = false;
		}
		detected.push_back(detectedFromRow(row, Common::kLanguageUnknown, platform));
		return;
	}
}

} // End of anonymous namespace

GameList Engine_SCUMM_gameList() {
	GameList games;
	const DetectionTables &t = detectionTables();
	for (const ScummGameEntry *g = t.games; g->gameid; g++) {
		GameSettings settings;
		settings.gameid = g->gameid;
		settings.description = g->description;
		settings.features = g->features;
		games.push_back(settings);
	}
	for (const ObsoleteTarget *o = t.obsoleteTargets; o->from; o++) {
		GameSettings settings;
		settings.gameid = o->from;
		settings.description = "Obsolete Target";
		settings.features = 0;
		games.push_back(settings);
	}
	return games;
}

// Works in two passes: names and headers give a provisional list, then the digests of the
// candidate files replace it if one of them is known. With no known digest the provisional list is
// returned, its language unknown throughout.
DetectedGameList Engine_SCUMM_detectGames(const FSList &fslist) {
	DetectedGameList detected;
	CandidateMap candidates;
	const DetectionTables &t = detectionTables();

	for (const ScummGameEntry *g = t.games; g->gameid; g++) {
		for (int pattern = 0; pattern < 7; pattern++) {
			char name[128];
			switch (pattern) {
			case 0: snprintf(name, sizeof(name), "00.LFL"); break;
			case 1: snprintf(name, sizeof(name), "000.LFL"); break;
			case 2: snprintf(name, sizeof(name), "%s.la0", g->gameid); break;
			case 3: snprintf(name, sizeof(name), "%s.he0", g->gameid); break;
			case 4: snprintf(name, sizeof(name), "%s", g->gameid); break;
			case 5: snprintf(name, sizeof(name), "%s.000", g->gameid); break;
			default: snprintf(name, sizeof(name), "%s.sm0", g->gameid); break;
			}
			char tryName[128];
			snprintf(tryName, sizeof(tryName), "%s", name);
			int substIndex = 0;
			for (;;) {
				detectByName(fslist, *g, tryName, substIndex, detected, candidates);
				// Each substitute is built from name, not from the last tryName, and the search
				// resumes one row after the row just used, until -1 ends it.
				substIndex = generateSubstituteFileName(name, tryName, sizeof(tryName), substIndex + 1);
				if (substIndex == -1)
					break;
			}
		}
	}

	bool hit = false;
	for (CandidateMap::const_iterator c = candidates.begin(); c != candidates.end(); ++c) {
		byte digest[16];
		if (!md5_file(c->_key.c_str(), digest, nullptr, kMd5FileLength))
			continue;
		char md5[33];
		md5ToText(digest, md5);
		const Md5GameEntry *entry = findMd5Entry(md5);
		if (!entry)
			continue;
		// The first known digest throws out the guesses made by name; later hits are added to the
		// list.
		if (!hit)
			detected.clear();
		hit = true;
		const ScummGameEntry *row = findGameEntry(entry->gameid);
		if (!row)
			continue;
		detected.push_back(detectedFromRow(*row, entry->language,
		                                   c->_value ? (int)Common::kPlatformMacintosh : entry->platform));
	}
	return detected;
}

Engine *Engine_SCUMM_create(GameDetector *detector, OSystem *system) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	const DetectionTables &t = detectionTables();

	// An old id is rewritten in the detector and in the saved configuration before the game row is
	// looked up: "indy3towns" becomes "indy3" with the platform FM-Towns. One step is made, so the
	// new id must itself be a game-table row.
	for (const ObsoleteTarget *o = t.obsoleteTargets; o->from; o++) {
		if (strcasecmp(detector->_game.gameid, o->from))
			continue;
		detector->_game.gameid = o->to;
		cm.set("gameid", o->to);
		if (o->platform != Common::kPlatformUnknown)
			cm.set("platform", Common::getPlatformCode((Common::Platform)o->platform));
		warning("Target upgraded from %s to %s", o->from, o->to);
		cm.flushToDisk();
		break;
	}

	const ScummGameEntry *row = findGameEntry(detector->_game.gameid);
	if (!row)
		error("Invalid game '%s'\n", detector->_game.gameid);
	// A copy, because the file name, the digest and the configuration change it below while the
	// table row stays constant.
	ScummGameEntry game = *row;

	const Common::String path = cm.get("path");
	char detectName[256] = "";
	int substIndex = 0;
	bool found = false;
	// For each pattern the standard name is tried before its substitutes, and the first file that
	// exists ends the whole search. The order of the patterns therefore decides which file is
	// digested when a folder holds several.
	for (int pattern = 0; pattern < 6 && !found; pattern++) {
		char name[256];
		switch (pattern) {
		case 0: snprintf(name, sizeof(name), "%s.000", game.gameid); break;
		case 1: snprintf(name, sizeof(name), "00.LFL"); break;
		case 2: snprintf(name, sizeof(name), "000.LFL"); break;
		case 3: snprintf(name, sizeof(name), "%s.la0", game.gameid); break;
		case 4: snprintf(name, sizeof(name), "%s.he0", game.gameid); break;
		default: snprintf(name, sizeof(name), "%s.sm0", game.gameid); break;
		}
		if (Common::File::exists(name, path.c_str())) {
			snprintf(detectName, sizeof(detectName), "%s", name);
			substIndex = 0;
			found = true;
			break;
		}
		char subst[256];
		for (int i = generateSubstituteFileName(name, subst, sizeof(subst), 1); i != -1;
		     i = generateSubstituteFileName(name, subst, sizeof(subst), i + 1)) {
			if (Common::File::exists(subst, path.c_str())) {
				debug(5, "Generated filename substitute: %s -> %s", name, subst);
				snprintf(detectName, sizeof(detectName), "%s", subst);
				substIndex = i;
				found = true;
				break;
			}
		}
	}
	if (!found)
		return nullptr;

	int kind = substituteKind(substIndex);
	if (substIndex > 0 && (kind == 0 || kind == 1))
		game.platform = Common::kPlatformMacintosh;

	byte digest[16];
	// Zeroed so that the engine gets a defined digest even when the file can't be read. The text
	// then stays empty and matches no variant, unless target_md5 supplies one.
	memset(digest, 0, sizeof(digest));
	char md5[33] = "";
	if (md5_file(detectName, digest, path.c_str(), kMd5FileLength))
		md5ToText(digest, md5);

	// A configured target_md5 replaces only the text used for this lookup; the engine still
	// receives the digest computed from the file.
	const ScummGameEntry *variant =
	    findMd5Variant(cm.hasKey("target_md5") ? cm.get("target_md5").c_str() : md5);
	if (variant) {
		// The gameid is left alone, as a variant row holds its MD5 text in that field.
		game.description = variant->description;
		game.id = variant->id;
		game.version = variant->version;
		game.heversion = variant->heversion;
		game.midi = variant->midi;
		game.features = variant->features;
		game.platform = variant->platform;
		system->setWindowCaption(variant->description);
	}

	// The order matters from here on: heversion must already be the variant's, and the configured
	// platform must override both variant and file name before the FM-Towns test reads it.
	if (game.heversion > 70)
		game.features |= GF_HIGH_RES;
	if (cm.hasKey("platform"))
		game.platform = Common::parsePlatform(cm.get("platform"));
	if (game.platform == Common::kPlatformFMTowns && game.version == 3)
		game.midi = 0x4;

	switch (game.version) {
	case 1:
	case 2:
		if (game.id == GID_MANIAC && game.platform == Common::kPlatformC64)
			return new ScummEngine_c64(detector, system, game, digest, substIndex);
		return new ScummEngine_v2(detector, system, game, digest, substIndex);
	case 3:
		if (game.features & GF_OLD_BUNDLE)
			return new ScummEngine_v3old(detector, system, game, digest, substIndex);
		return new ScummEngine_v3(detector, system, game, digest, substIndex);
	case 4:
		return new ScummEngine_v4(detector, system, game, digest, substIndex);
	case 5:
		return new ScummEngine_v5(detector, system, game, digest, substIndex);
	case 6:
		switch (game.heversion) {
		case 61:
			return new ScummEngine_v60he(detector, system, game, digest, substIndex);
		case 70:
			return new ScummEngine_v70he(detector, system, game, digest, substIndex);
		case 71:
			return new ScummEngine_v71he(detector, system, game, digest, substIndex);
		case 72:
		case 73:
			return new ScummEngine_v72he(detector, system, game, digest, substIndex);
		case 80:
			return new ScummEngine_v80he(detector, system, game, digest, substIndex);
		case 90:
		case 95:
		case 98:
			return new ScummEngine_v90he(detector, system, game, digest, substIndex);
		case 99:
			return new ScummEngine_v99he(detector, system, game, digest, substIndex);
		case 100:
			return new ScummEngine_v100he(detector, system, game, digest, substIndex);
		default:
			// HE version 0 lands here, as for "tentacle", and so does 60.
			return new ScummEngine_v6(detector, system, game, digest, substIndex);
		}
	case 7:
		return new ScummEngine_v7(detector, system, game, digest, substIndex);
	case 8:
		return new ScummEngine_v8(detector, system, game, digest, substIndex);
	default:
		error("Engine_SCUMM_create(): Unknown version of game engine");
	}
}

} // End of namespace Scumm

void Engine_SCUMM_registerPlugin() {
	providePluginDescriptor(new PluginDescriptor("Scumm Engine", Scumm::Engine_SCUMM_gameList(),
	                                             Scumm::Engine_SCUMM_create, Scumm::Engine_SCUMM_detectGames));
}
