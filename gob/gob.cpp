// The Gobliiins plugin, the edition table, the detector and the engine object.
#include "gob/gob.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/fs.h"
#include "common/md5.h"
#include "common/system.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/dataio.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/game.h"
#include "gob/global.h"
#include "gob/inter.h"
#include "gob/parse.h"
#include "gob/scenery.h"
#include "gob/sound.h"
#include "gob/mult.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/goblin.h"
#include "gob/map.h"
#include "gob/sound.h"
#include "gob/video.h"
#include "gob/util.h"
#include "gob/video.h"
#include "sound/audiocd.h"
#include "sound/mixer.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Gob {

// Recognises a game folder by the MD5 of the start of its intro.stk and brings up the engine for
// it. The detector and the constructor compute the same digest and search the same default table,
// so an edition added here is known to both. Detection turns matching rows into game-list entries,
// while the constructor resets the global state, stores the game path and takes the row's feature
// bits. init then reads those bits and the user's settings, and run hands control to
// init_initGame. The row with a null gameid stops both table loops.
const GobGameDescription gobGames[] = {
	{"gob1", "Gobliiins (DOS EGA)", 0x01, "82aea70ef26f41fa963dfae270993e49"},
	{"gob1", "Gobliiins (DOS EGA)", 0x01, "1f499458837008058b8ba6ae07057214"},
	{"gob1", "Gobliiins (Windows)", 0x01, "8a5e850c49d7cacdba5f5eb1fcc77b89"},
	{"gob1", "Gobliiins (DOS VGA)", 0x01, "a5e232fcd02733c7dffff107d22d36eb"},
	{"gob1", "Gobliiins (CD)", 0x11, "037db48ebce94bdfe42e2c9510da9211"},
	{"gob1", "Gobliiins (CD)", 0x11, "45f9c1162dd7040fd05fd013ccc176e2"},
	{"gob1", "Gobliiins (Amiga)", 0x01, "d9f8736b7dc0ea891cd06592a72e8a72"},
	{"gob1", "Gobliiins (Amiga)", 0x01, "69f9ae85252271e7dfa62883e581e5e9"},
	{"gob1", "Gobliiins (Amiga)", 0x01, "26de406cb09228d902274446a6a2eceb"},
	{"gob1", "Gobliiins (Amiga)", 0x01, "baf88a95928edb3f51067983f2dffa93"},
	{"gob1", "Gobliiins (Interactive Demo)", 0x01, "4f5bf4b9e4c39ebb93579747fc678e97"},
	{nullptr, nullptr, 0, nullptr}
};

GobEngine *g_gobEngine = nullptr;

namespace {

// The detector and the constructor must both pass this length, because the digests in the table
// cover only these first bytes.
const uint32 kIntroDigestLength = 1024 * 1024;

const GameSettings kGobGameSettings[] = {{"gob1", "Gobliiins", 1}, {"gob2", "Gobliins 2", 2}};

// Each step writes two digits and a null that the next step overwrites, so 16 bytes fill 32
// characters and the last null lands in out[32]. The byte 0x0a becomes "0a"; the digits must be
// lower case because strcmp compares them with the table.
void digestText(const byte digest[16], char out[33]) {
	for (int i = 0; i < 16; i++)
		snprintf(out + i * 2, 3, "%02x", (int)digest[i]);
}

void unknownDigest(const char *md5str) {
	debug("Unknown MD5 (%s)! Please report the details (language, platform, etc.) of this game to the Pellmar team",
	      md5str);
}

} // End of anonymous namespace

DetectedGameList detectGobGames(const FSList &fslist, const GobGameDescription *table) {
	DetectedGameList detectedGames;
	const FilesystemNode *intro = nullptr;
	for (FSList::const_iterator file = fslist.begin(); file != fslist.end(); ++file) {
		// The name is compared without regard to case, since DOS and CD copies often carry it in
		// capitals. A folder with this name is passed over.
		if (!file->isDirectory() && !strcasecmp(file->displayName().c_str(), "intro.stk")) {
			intro = &*file;
			break;
		}
	}
	// Without a readable intro.stk the list stays empty, which is different from an unknown
	// digest, where both games are offered.
	if (!intro)
		return detectedGames;
	byte digest[16];
	if (!md5_file(intro->path().c_str(), digest, 0, kIntroDigestLength))
		return detectedGames;
	char md5str[33];
	digestText(digest, md5str);
	// The search goes on after a match, so several rows with one digest would each give an entry.
	for (const GobGameDescription *g = table; g->gameid; ++g) {
		if (strcmp(g->md5, md5str))
			continue;
		GameSettings row;
		row.gameid = g->gameid;
		row.description = g->description;
		row.features = g->features;
		detectedGames.push_back(DetectedGame(row, -1, -1));
	}
	if (detectedGames.isEmpty()) {
		unknownDigest(md5str);
		for (const GameSettings &row : kGobGameSettings)
			detectedGames.push_back(DetectedGame(row, -1, -1));
	}
	return detectedGames;
}

// Both the constructor and the destructor call this, so each reset must cope with globals that
// were never filled as well as with those of a finished game.
void gob_resetState() {
	data_reset();
	game_reset();
	parse_reset();
	inter_reset();
	goblin_reset();
	map_reset();
	mult_reset();
	// Scenery first: it gives its sprite surfaces back before the slots are cleared.
	scen_reset();
	collision_reset();
	draw_reset();
	drawcmd_reset();
	snd_reset();
	cd_reset();
	vid_reset();
	util_reset();
	global_reset();
}

GobEngine::GobEngine(GameDetector *detector, OSystem *system, const GobGameDescription *table)
    : Engine(system), _features(kFeaturesGob1) {
	(void)detector;
	// Tests make many engines in one process: every global starts afresh.
	gob_resetState();
	if (!_mixer->isReady())
		warning("Sound initialization failed.");
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeEffects, cm.getInt("sfx_volume"));
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeMusic, cm.getInt("music_volume"));
	g_gobEngine = this;
	// Compressed replacement tracks play through this engine's mixer.
	AudioCDManager::instance().setMixer(_mixer);

	const Common::String path = cm.get("path");
	snprintf(data_gamePath, sizeof(data_gamePath), "%s", path.c_str());
	byte digest[16];
	// The folder goes in as a separate argument here, whereas the detector passes the full path
	// and 0.
	if (!md5_file("intro.stk", digest, path.c_str(), kIntroDigestLength))
		error("GobEngine::GobEngine(): Cannot find intro.stk");
	char md5str[33];
	digestText(digest, md5str);
	for (const GobGameDescription *g = table; g->gameid; ++g) {
		if (strcmp(g->md5, md5str))
			continue;
		// This replaces the kFeaturesGob1 default from the initialiser. With an unknown digest
		// that default stays, and the engine still starts.
		_features = (int32)g->features;
		if (g->description)
			_system->setWindowCaption(g->description);
		// The first matching row ends the constructor, so the report below is reached only when no
		// row fits.
		return;
	}
	unknownDigest(md5str);
}

GobEngine::~GobEngine() {
	// A newer engine may already own the globals.
	if (g_gobEngine != this)
		return;
	gob_resetState();
	// The manager is a shared instance that outlives this engine, so it must not keep the engine's
	// mixer.
	AudioCDManager::instance().setMixer(nullptr);
	g_gobEngine = nullptr;
}

int GobEngine::init(GameDetector &detector) {
	_system->beginGFXTransaction();
	initCommonGraphics(detector);
	_system->initSize(320, 200, 1);
	_system->endGFXTransaction();

	// A CD row has features 0x11, and 0x11 & 0x10 is non-zero; the 0x01 rows skip the check.
	if (_features & kFeaturesCD)
		checkCD();
	const int cd_num = Common::ConfigManager::instance().getInt("cdrom");
	// A negative drive number in the settings means that no CD is opened.
	if (cd_num >= 0)
		_system->openCD(cd_num);

	videoMode = 0x13;
	useMouse = 1;
	soundFlags = 0;
	vid_doRangeClamp = 1;

	switch (Common::parseLanguage(Common::ConfigManager::instance().get("language"))) {
	// The case labels are the Common codes, while the unqualified names assigned are this engine's
	// own codes, which the scripts see in variable 16. A language without a case here runs as
	// English.
	case Common::kLanguageGerman:
		gameLanguage = kLanguageGerman;
		break;
	case Common::kLanguageFrench:
		gameLanguage = kLanguageFrench;
		break;
	case Common::kLanguageItalian:
		gameLanguage = kLanguageItalian;
		break;
	case Common::kLanguageSpanish:
		gameLanguage = kLanguageSpanish;
		break;
	default:
		gameLanguage = kLanguageEnglish;
		break;
	}
	// Each update hands over only the rectangles drawn: the back end has nothing to search
	// for, whatever an engine before this one asked of it.
	_system->setFeatureState(OSystem::kFeatureAutoDirtyRects, false);
	return 0;
}

int GobEngine::run() {
	init_initGame(nullptr);
	return 0;
}

// The caller's buffer must hold 1024 bytes; a longer message is cut and still ends in a null.
void GobEngine::formatErrorMessage(const char *in, char *out) { snprintf(out, 1024, "%s", in); }

} // End of namespace Gob

namespace {

// These rows repeat kGobGameSettings, which the detector offers for an unknown digest, so a change
// to one belongs in the other too.
GameList Engine_GOB_gameList() {
	GameList games;
	games.push_back(GameSettings{"gob1", "Gobliiins", 1});
	games.push_back(GameSettings{"gob2", "Gobliins 2", 2});
	return games;
}

DetectedGameList Engine_GOB_detectGames(const FSList &fslist) { return Gob::detectGobGames(fslist); }

Engine *Engine_GOB_create(GameDetector *detector, OSystem *system) { return new Gob::GobEngine(detector, system); }

} // End of anonymous namespace

void Engine_GOB_registerPlugin() {
	// The game list is built once, at registration, while creation and detection are handed over
	// as functions to be called later.
	providePluginDescriptor(
	    new PluginDescriptor("Gob Engine", Engine_GOB_gameList(), Engine_GOB_create, Engine_GOB_detectGames));
}
