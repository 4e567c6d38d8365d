// INSANE's state and its controller: construction with the initial records, running a
// sequence, the queued scene switches, the frame hooks, input, the escape key and the flags.
#include "scumm/insane/insane.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/debugger.h"
#include "scumm/file.h"
#include "scumm/nut_renderer.h"
#include "scumm/scumm.h"
#include "scumm/scumm_v6.h"
#include "scumm/smush/chunk.h"
#include "scumm/smush/smush_player.h"
#include "scumm/sound.h"

#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// Holds the starting values of one EnemyRecord. Rows are filled by position, so the field order
// matters: the act costumes run 2, 1, 0, and in the first row below 26 goes to act2, 16 to act1
// and 17 to act0.
struct EnemyRow {
	int32 handler, initializer, maxDamage, weapon, sound;
	const char *sanFile;
	int32 act2, act1, act0, extra, maxFrame, appearAnim;
};

// The row index is the enemy number that enemyHandler and enemyInitializer switch on, and handler
// and initializer repeat it in every row. Moving a row without changing those two columns would
// pair an enemy with another one's behaviour.
const EnemyRow kEnemyRows[Insane::kEnemies] = {
	{0, 0, 160, 2, 90, "wr2_rott.san", 26, 16, 17, 27, 11, 3},
	{1, 1, 250, 3, 90, "wr2_rott.san", 28, 16, 17, 42, 11, 3},
	{2, 2, 120, 6, 90, "wr2_rott.san", 15, 16, 17, 43, 11, 3},
	{3, 3, 60, 6, 91, "wr2_vltp.san", 29, 33, 32, 37, 12, 4},
	{4, 4, 100, 0, 91, "wr2_vltc.san", 30, 33, 32, 36, 12, 4},
	{5, 5, 250, 1, 91, "wr2_vlts.san", 31, 33, 32, 35, 12, 4},
	{6, 6, 900, 5, 91, "wr2_rott.san", 34, 33, 32, 45, 16, 4},
	{7, 7, 60, 7, 92, "wr2_cave.san", 39, 0, 0, 41, 13, 2},
	{8, 8, 900, 6, 93, "wr2_vltp.san", 57, 0, 0, 37, 12, 1},
};
// Replaces row 0 in the PC demo. It differs in the sound (63 instead of 90), the SAN file and the
// four costume numbers, which are each one lower than in the full table.
const EnemyRow kDemoEnemy0 = {0, 0, 160, 2, 63, "endcrshr.san", 25, 15, 16, 26, 11, 3};

} // namespace

Insane::Insane(ScummEngine *vm) {
	// Wipes the whole object, so the members must stay plain data: one with a constructor of its
	// own, or a virtual function in the class, would be destroyed here. The null pointers it
	// leaves are what loadDataFile and the destructor rely on when they call free.
	memset(static_cast<void *>(this), 0, sizeof(*this));
	// Has to follow the memset directly, because initEnemies below calls isPcDemo, which reads the
	// engine through _vm.
	_vm = vm;
	_frameRate = 12;
	_currentScene = 1;
	// -1 means no enemy is chosen; engineSounds checks the range before it indexes _enemies with
	// this.
	_currentEnemy = -1;
	_playerInControl = 1;
	_approachAnim = -1;
	initEnemies();
	initFighters();
	initBranches();
	initProps();

	// Names and buffers are parallel arrays: entry i of kNames is the file loaded into the member
	// at entry i of kBuffers.
	static const char *const kNames[kDataFiles] = {"roadrash.rip", "roadrsh2.rip", "roadrsh3.rip",
	                                               "goglpalt.rip", "tovista1.flu", "tovista2.flu",
	                                               "toranch.flu",  "minedriv.flu", "minefite.flu"};
	// Pointers to members let one table drive the loading here, the size and name lookups, and the
	// freeing in the destructor.
	byte *Insane::*const kBuffers[kDataFiles] = {&Insane::_roadrashRip, &Insane::_roadrsh2Rip, &Insane::_roadrsh3Rip,
	                                             &Insane::_goglpaltRip, &Insane::_tovista1Flu, &Insane::_tovista2Flu,
	                                             &Insane::_toranchFlu,  &Insane::_minedrivFlu, &Insane::_minefiteFlu};
	// The registration also runs for the PC demo, which loads none of these files. The destructor
	// follows the member pointers in every case, so they must be set even when the buffers stay
	// null.
	for (int i = 0; i < kDataFiles; i++) {
		_dataFiles[i].name = kNames[i];
		_dataFiles[i].buffer = kBuffers[i];
		_dataFiles[i].size = 0;
	}
	if (!isPcDemo()) {
		for (int i = 0; i < kDataFiles; i++)
			loadDataFile(kNames[i], &(this->*kBuffers[i]), &_dataFiles[i].size);
		_bensgoggFont = loadFontFile("bensgogg.nut");
		_bencutFont = loadFontFile("bencut.nut");
	}
	_iconsFont = loadFontFile("icons.nut");
	_icons2Font = loadFontFile("icons2.nut");
}

// The data buffers come from malloc and the fonts from new, hence the two ways of releasing them.
// Both accept null, which covers files that were never loaded.
Insane::~Insane() {
	for (int i = 0; i < kDataFiles; i++)
		free(this->*_dataFiles[i].buffer);
	delete _bencutFont;
	delete _bensgoggFont;
	delete _iconsFont;
	delete _icons2Font;
}

void Insane::initEnemies() {
	for (int i = 0; i < kEnemies; i++) {
		const EnemyRow &r = (i == 0 && isPcDemo()) ? kDemoEnemy0 : kEnemyRows[i];
		EnemyRecord &e = _enemies[i];
		// The name is copied with strcpy, so a row's name may have at most 19 characters plus the
		// terminator.
		assert(strlen(r.sanFile) < 20);
		e.handler = r.handler;
		e.initializer = r.initializer;
		e.timesMet = 0;
		e.maxDamage = r.maxDamage;
		e.unavailable = 0;
		e.weapon = r.weapon;
		e.sound = r.sound;
		strcpy(e.sanFile, r.sanFile);
		e.act2Costume = r.act2;
		e.act1Costume = r.act1;
		e.act0Costume = r.act0;
		e.extraCostume = (int16)r.extra;
		e.maxFrame = r.maxFrame;
		e.appearAnim = r.appearAnim;
	}
}

// Fighter 0 is the player and fighter 1 his opponent. The opponent starts with -1 as damage limit
// and handler, values that belong to no enemy; enemyHandler returns 0 for such a number.
void Insane::initFighters() {
	// One row per fighter, one column per act slot. Slots 2 and 3 of a fighter share an actor
	// number: 1 for the player, 13 for the opponent.
	static const int32 kActors[2][kActs] = {{11, 12, 1, 1}, {14, 15, 13, 13}};
	for (int f = 0; f < 2; f++) {
		FighterRecord &a = _fighters[f];
		memset(static_cast<void *>(&a), 0, sizeof(a));
		a.maxDamage = f == 0 ? 80 : -1;
		a.phase = 1;
		a.x = 160;
		a.yOffset = -1;
		a.xOffset = -1;
		a.weaponKind = 2;
		a.facingWanted = f == 0 ? 2 : 0;
		a.weapon = 6;
		// A starting set only: for the player, readScriptParams replaces it at the start of every
		// sequence.
		if (f == 0)
			a.inventory[4] = a.inventory[5] = a.inventory[6] = true;
		else
			a.inventory[2] = true;
		a.chance = 5;
		a.handler = f == 0 ? EN_TORQUE : -1;
		for (int i = 0; i < kActs; i++) {
			a.act[i].actor = kActors[f][i];
			a.act[i].state = 1;
			a.act[i].room = 1;
		}
	}
}

// Fills the rows that queueBranch looks up. Callers add an offset to _branch: 0 from scene 7, 7
// from scene 8 and 14 from scene 2, so branch 1 leads to row 1, 8 or 15. Rows not set here, such
// as 0, 6 and 7, keep scene 0, which queueBranch treats as empty.
void Insane::initBranches() {
	static const int32 kRoadStarts[10] = {235, 355, 1255, 565, 1040, 1040, 655, 115, 315, 235};
	// Pairs with kRoadStarts by index: entry 5, for instance, gives row 8 the start frame 1040.
	static const int32 kRoadRows[10] = {1, 2, 3, 4, 5, 8, 9, 10, 11, 12};
	for (int i = 0; i < kBranches; i++)
		_branchTable[i] = BranchRecord{0, nullptr, nullptr, 0, 0};
	for (int i = 0; i < 10; i++)
		_branchTable[kRoadRows[i]] = BranchRecord{1, &Insane::_minedrivFlu, "minedriv.san", kRoadStarts[i], kRoadFrames};
	const BranchRecord ranch = {6, &Insane::_toranchFlu, "toranch.san", 115, 530};
	_branchTable[15] = ranch;
	_branchTable[16] = BranchRecord{5, &Insane::_tovista2Flu, "tovista2.san", 235, 290};
	_branchTable[17] = BranchRecord{4, &Insane::_tovista1Flu, "tovista1.san", 175, 230};
	// A copy of row 17, so it must come after that row is filled.
	_branchTable[18] = _branchTable[17];
	_branchTable[19] = ranch;
	_branchTable[20] = ranch;
}

// Returns a new font that the caller owns, or null with a warning when the file is missing. The
// file is opened once as a test, so that loadFont is not called for a name that cannot be opened.
NutRenderer *Insane::loadFontFile(const char *name) {
	ScummFile probe;
	if (!_vm->openFile(probe, name, false)) {
		warning("Insane: sprite font '%s' is missing", name);
		return nullptr;
	}
	probe.close();
	NutRenderer *font = new NutRenderer(_vm);
	font->loadFont(name);
	return font;
}

// Replaces *buffer, which must be null or come from malloc because it is freed first. On return
// the buffer is never null: a missing file yields one byte and size 0, while a failed allocation
// or a short read ends in error().
void Insane::loadDataFile(const char *name, byte **buffer, uint32 *size) {
	ScummFile file;
	if (size)
		*size = 0;
	if (!_vm->openFile(file, name, false)) {
		// An empty buffer of its own keeps the name for the message of its first use.
		warning("Insane: data file '%s' is missing", name);
		free(*buffer);
		*buffer = (byte *)malloc(1);
		if (!*buffer)
			error("Insane: out of memory");
		return;
	}
	const uint32 n = file.size();
	free(*buffer);
	*buffer = (byte *)malloc(n ? n : 1);
	if (!*buffer)
		error("Insane: out of memory reading '%s' (%u bytes)", name, n);
	if (n && file.read(*buffer, n) != n)
		error("Insane: '%s' could not be read whole", name);
	file.close();
	// Set only after the whole file has been read; until then the size stays at the 0 stored on
	// entry.
	if (size)
		*size = n;
}

// Finds the size by comparing addresses, so it works for the start of a registered buffer and not
// for a pointer into its middle. Null is answered first, because buffers that were never loaded
// are null too and would match.
uint32 Insane::dataSize(const byte *buffer) const {
	if (!buffer)
		return 0;
	for (int i = 0; i < kDataFiles; i++)
		if (this->*_dataFiles[i].buffer == buffer)
			return _dataFiles[i].size;
	return 0;
}

const char *Insane::dataName(const byte *buffer) const {
	for (int i = 0; i < kDataFiles; i++)
		if (buffer && this->*_dataFiles[i].buffer == buffer)
			return _dataFiles[i].name;
	return "(no file)";
}

// The null test in each comparison matters because a missing font file leaves its member null, and
// a null argument would otherwise be given that font's name.
const char *Insane::fontName(const NutRenderer *font) const {
	if (font && font == _bencutFont)
		return "bencut.nut";
	if (font && font == _bensgoggFont)
		return "bensgogg.nut";
	if (font && font == _iconsFont)
		return "icons.nut";
	if (font && font == _icons2Font)
		return "icons2.nut";
	return "(no font)";
}

bool Insane::isDemo() const {
	return (_vm->_gameFeatures & GF_DEMO_VERSION) != 0;
}

// Narrower than isDemo: a demo for another platform takes the full game's data files and
// parameters, although escapeKeyHandler treats every demo alike.
bool Insane::isPcDemo() const {
	return isDemo() && _vm->_gamePlatform == Common::kPlatformPC;
}

// ---- parameters ----

int32 Insane::readParam(int32 i) {
	// Parameters are elements of the script array whose number runScene stores in _paramArray, so
	// reads and writes make sense only after that. The cast assumes a version 6 engine and is not
	// checked at run time.
	return static_cast<ScummEngine_v6 *>(_vm)->readArray(_paramArray, 0, i);
}

void Insane::writeParam(int32 i, int32 v) {
	static_cast<ScummEngine_v6 *>(_vm)->writeArray(_paramArray, 0, i, v);
}

// Copies the script's parameters into the fighter and enemy records. The PC demo reads nothing
// from the array: it gets weapons 4 and 6 and room 13. writeScriptParams is the counterpart and
// must use the same indices.
void Insane::readScriptParams() {
	FighterRecord &ben = _fighters[0];
	if (isPcDemo()) {
		for (int i = 0; i < kWeapons; i++)
			ben.inventory[i] = i == 4 || i == 6;
		_sceneRoom = 13;
		return;
	}
	// Slots 0 to 4 come from parameters 50 to 54 and slot 7 from 55. Slots 5 and 6 are always
	// owned, which is why they are not written back either.
	for (int i = 0; i < 5; i++)
		ben.inventory[i] = readParam(50 + i) != 0;
	ben.inventory[7] = readParam(55) != 0;
	ben.inventory[6] = true;
	ben.inventory[5] = true;
	_parkRoom = readParam(320);
	_sceneRoom = readParam(321);
	// These codes serve two purposes: runScene compares parameter 2 with some of them to choose a
	// road, and others are stored in parameter 1 when a sequence ends or starts.
	_code322 = (int16)readParam(322);
	_code323 = (int16)readParam(323);
	_code324 = readParam(324);
	_code325 = (int16)readParam(325);
	_code326 = (int16)readParam(326);
	_code327 = readParam(327);
	_code328 = (int16)readParam(328);
	_enemies[EN_BOSS].timesMet = (int16)readParam(337);
	for (int i = 0; i < 8; i++)
		_enemies[i].timesMet = (int16)readParam(329 + i);
	_enemies[EN_VULTM2].unavailable = readParam(340);
	_enemies[EN_VULTF2].unavailable = readParam(339);
	_enemies[EN_CAVE].unavailable = readParam(56);

	// Parameter 7 repeats what parameter 340 says about this enemy. If they disagree, 7 wins after
	// a warning.
	const int32 p7 = readParam(7);
	if (p7 != _enemies[EN_VULTM2].unavailable) {
		warning("Wrong INSANE parameters for EN_VULTM2 (%d %d)", _enemies[EN_VULTM2].unavailable, p7);
		_enemies[EN_VULTM2].unavailable = p7;
	}
	// Whether this enemy is unavailable must agree with owning weapon 1, and the inventory wins.
	// Both sides are compared as truth values, so a stored 2 with the weapon owned passes and
	// stays 2.
	const int32 has1 = ben.inventory[1] ? 1 : 0;
	if ((_enemies[EN_VULTF2].unavailable != 0) != (has1 != 0)) {
		warning("Wrong INSANE parameters for EN_VULTF2 (%d %d)", _enemies[EN_VULTF2].unavailable, has1);
		_enemies[EN_VULTF2].unavailable = has1;
	}
}

// Returns what a sequence may have changed: weapons, meeting counts and availability. The rooms
// and codes are input only and are left alone.
void Insane::writeScriptParams() {
	const FighterRecord &ben = _fighters[0];
	for (int i = 0; i < 5; i++)
		writeParam(50 + i, ben.inventory[i]);
	writeParam(55, ben.inventory[7]);
	writeParam(56, _enemies[EN_CAVE].unavailable);
	writeParam(337, _enemies[EN_BOSS].timesMet);
	for (int i = 0; i < 8; i++)
		writeParam(329 + i, _enemies[i].timesMet);
	writeParam(339, _enemies[EN_VULTF2].unavailable);
	writeParam(340, _enemies[EN_VULTM2].unavailable);
}

// ---- running a sequence ----

void Insane::setSmushParams(int32 speed) {
	// The rate is handed to the SmushPlayer when runScene creates it, so this has to be called
	// beforehand.
	_frameRate = speed;
}

// resetPlayer comes first because it sets the x used to place the actor. It does not touch
// yOffset, so with the initial -1 the actor stands at y 189. _sceneRoom must already have been
// read from the parameters.
void Insane::placePlayer(int32 costumeParam) {
	resetPlayer();
	smlayer_setActorCostume(0, 2, readParam(costumeParam));
	smlayer_putActor(0, 2, _fighters[0].x, _fighters[0].yOffset + 190, _sceneRoom & 0xFF);
}

// Runs one whole sequence: creates the player, reads the parameters, sets up the scene and SAN
// file for the mode in parameter 0, and after playback writes results back and removes the player.
// Later scene changes do not return here; they are queued and carried out by beforeFrame.
void Insane::runScene(int32 arrayId) {
	_running = true;
	_vm->_insaneActive = true;
	_smushPlayer = new SmushPlayer(_vm, _frameRate);
	_smushPlayer->setInsaneMode(true);

	// Must be set before the first readParam, which happens inside readScriptParams.
	_paramArray = arrayId;
	// Equal read and write positions leave both lists empty, so nothing queued in an earlier
	// sequence carries over.
	_soundListRead = _soundListWrite = 0;
	_costumeListRead = _costumeListWrite = 0;
	_propScene = 0;
	_propStep = 0;
	_propText = nullptr;

	smush_warpPointer(160, 100, -1);
	parkActors();
	readScriptParams();

	const int32 mode = readParam(0);
	debugChannel(DEBUG_INSANE, "INSANE Arg: %d", mode);
	switch (mode) {
	case 1:
		initScene(1);
		placePlayer(10);
		playSan("minedriv.san", nullptr, 0);
		break;
	case 2:
		placePlayer(isPcDemo() ? 10 : 11);
		// Parameter 2 selects the road. _code322 starts tovista2 at its beginning, _code326 starts
		// it at frame 60 through the offset file, and any other value plays tovista1 as scene 4.
		_roadChoice = (int16)readParam(2);
		if (isPcDemo()) {
			initScene(5);
			playSan("tovista.san", nullptr, 0);
		} else if (_roadChoice == _code322) {
			initScene(5);
			playSan("tovista2.san", nullptr, 0);
		} else if (_roadChoice == _code326) {
			initScene(5);
			playSan("tovista2.san", _tovista2Flu, 60);
		} else {
			initScene(4);
			playSan("tovista1.san", nullptr, 0);
		}
		break;
	case 3:
		placePlayer(11);
		_roadChoice = (int16)readParam(2);
		initScene(6);
		// The same codes choose how far into the ranch road to start: frame 300 for _code322,
		// frame 240 for _code326, otherwise the beginning.
		if (_roadChoice == _code322)
			playSan("toranch.san", _toranchFlu, 300);
		else if (_roadChoice == _code326)
			playSan("toranch.san", _toranchFlu, 240);
		else
			playSan("toranch.san", nullptr, 0);
		break;
	case 4:
		_fightOnly = 1;
		_currentEnemy = EN_ROTT1;
		initScene(13);
		playSan("minefite.san", nullptr, 0);
		break;
	case 5:
		// Stored before playback, so the result is in place even if the video is cut short.
		writeParam(1, _code327);
		initScene(24);
		playSan("rottopen.san", nullptr, 0);
		break;
	case 6:
		initScene(1);
		resetPlayer();
		smlayer_setPalette(_roadrashRip, 0);
		smlayer_setActorCostume(0, 2, readParam(10));
		smlayer_putActor(0, 2, _fighters[0].x, _fighters[0].yOffset + 190, _sceneRoom & 0xFF);
		playSan("minedriv.san", _minedrivFlu, 420);
		break;
	case 7:
	// These modes are accepted but play nothing; the clean-up after the switch still runs. Any
	// mode outside 1 to 10 is fatal.
	case 8:
	case 9:
		break;
	case 10:
		initScene(26);
		writeParam(1, _code327);
		playSan("credits.san", nullptr, 0);
		break;
	default:
		error("Unknown FT_INSANE mode %d", mode);
	}

	parkActors();
	// The enemy records are not rebuilt between sequences, so this is the limit the next one
	// begins with.
	_enemies[EN_ROTT3].maxDamage = 120;
	_running = false;
	// The PC demo took nothing from the array, so nothing is written to it.
	if (!isPcDemo())
		writeScriptParams();
	if (_vm->_soundFrontEnd)
		_vm->_soundFrontEnd->stopAllSounds();
	delete _smushPlayer;
	// Cleared because the pointer and jump helpers test it to learn whether a player exists.
	_smushPlayer = nullptr;
	_vm->_insaneActive = false;
}

// Starts a SAN file for runScene. A start frame takes effect only with an offset file; without one
// playback begins at frame 0. The set-up call also files a jump request with the player, using the
// same offset and frame as play.
void Insane::playSan(const char *sanFile, byte *flu, int32 startFrame) {
	_sanSetUp = false;
	_setupFlags = _setupStep1 = _setupStep2 = _setupFrame = 0;
	int32 offset = 0;
	if (flu)
		offset = smush_setupSanWithFlu(sanFile, 0, -1, -1, 0, flu, startFrame);
	else
		smush_setupFromStart(sanFile, 0, -1, -1, 0);
	_smushPlayer->play(sanFile, offset, flu ? startFrame : 0);
}

// ---- SAN set-up ----

int32 Insane::fluFrameOffset(const byte *flu, int32 startFrame) {
	// Looks up the file position of a frame in an offset file. With no FLUP header and a third
	// byte of at most 1, frame 60 is read at 776 + 4 * 60 = 1016, so the file needs 1020 bytes.
	// With the header and a larger third byte it is read at 8 + 796 + 240 = 1044.
	const uint32 size = dataSize(flu);
	uint32 base = 0;
	// The size is tested first: for an unknown or null buffer it is 0, so memcmp is skipped and
	// the length check below stops with an error before the buffer is touched.
	if (size >= 8 && memcmp(flu, "FLUP", 4) == 0)
		base = 8;
	if (base + 3 > size)
		error("Insane: frame-offset file '%s' is missing or too short (%u bytes)", dataName(flu), size);
	const uint32 table = flu[base + 2] > 1 ? 796 : 776;
	// Computed in 64 bits so that a huge frame number cannot wrap round to a small position and
	// pass the size check.
	const uint64 at = (uint64)base + table + 4 * (uint64)(uint32)startFrame;
	if (startFrame < 0 || at + 4 > size)
		error("Insane: frame-offset file '%s' (%u bytes) holds no offset for frame %d", dataName(flu), size,
		      startFrame);
	return (int32)READ_LE_UINT32(flu + at);
}

int32 Insane::smush_setupSanWithFlu(const char *sanFile, int32 flags, int32 step1, int32 step2, int32 extra,
                                    byte *flu, int32 startFrame) {
	debugChannel(DEBUG_INSANE, "smush_setupSanWithFlu(%s, %d, %d, %d, %d, %p, %d)", sanFile, flags, step1, step2,
	             extra, (void *)flu, startFrame);
	// Done before any state changes. The offset is also returned, because playSan passes it on to
	// play.
	const int32 offset = fluFrameOffset(flu, startFrame);
	smush_setupSanFile(sanFile, offset, startFrame);
	_sanSetUp = true;
	_setupFlags = flags;
	_setupStep1 = step1;
	_setupStep2 = step2;
	_setupFrame = startFrame;
	smush_warpPointer(160, 100, -1);
	return offset;
}

void Insane::smush_setupFromStart(const char *sanFile, int32 flags, int32 step1, int32 step2, int32 extra) {
	debugChannel(DEBUG_INSANE, "Insane::smush_setupFromStart(%s)", sanFile);
	(void)extra;
	smush_setupSanFile(sanFile, 0, 0);
	_sanSetUp = true;
	_setupFlags = flags;
	_setupStep1 = step1;
	_setupStep2 = step2;
	_setupFrame = 0;
	smush_warpPointer(160, 100, -1);
}

// Passes null in place of a file name and, unlike the two set-ups above, leaves the pointer where
// it is.
void Insane::smush_rewindCurrentSan(int32 flags, int32 step1, int32 step2) {
	debugChannel(DEBUG_INSANE, "smush_rewindCurrentSan(%d, %d, %d)", flags, step1, step2);
	smush_setupSanFile(nullptr, 0, 0);
	_sanSetUp = true;
	_setupFlags = flags;
	_setupStep1 = step1;
	_setupStep2 = step2;
	_setupFrame = 0;
}

void Insane::smush_setupSanFile(const char *sanFile, int32 offset, int32 startFrame) {
	debugChannel(DEBUG_INSANE, "Insane::smush_setupSanFile(%s, %x, %d)", sanFile ? sanFile : "", offset, startFrame);
	if (_smushPlayer)
		_smushPlayer->requestJump(sanFile ? sanFile : "", offset, startFrame);
}

void Insane::smush_warpPointer(int32 x, int32 y, int32 buttons) {
	if (_smushPlayer)
		_smushPlayer->warpMouse(x, y, buttons);
}

void Insane::finishVideo() {
	// Only raises a request flag and returns at once, so code after the call still runs.
	debugChannel(DEBUG_INSANE, "Video is set to finish");
	_vm->_videoSkipRequested = true;
}

// ---- scene switching ----

void Insane::queueSceneSwitch(int32 scene, byte *flu, const char *sanFile, int32 flags, int32 extra,
                              int32 startFrame, int32 numFrames) {
	debugChannel(DEBUG_INSANE, "queueSceneSwitch(%d, *, %s, %d, %d, %d, %d)", scene, sanFile, flags, extra,
	             startFrame, numFrames);
	// One switch at a time: the first request stands until beforeFrame carries it out, and later
	// ones are dropped without notice, as are requests made while scene data is loading.
	if (_switchQueued || _sceneDataLoading)
		return;
	if (flu) {
		// Moves on to the next multiple of 30, even from an exact multiple: 235 becomes 240 and
		// 240 becomes 270. A result at or past the end restarts the file, so 270 in a file of 290
		// frames gives 300 and then 0.
		int32 frame = (startFrame / 30) * 30 + 30;
		if (frame >= numFrames)
			frame = 0;
		// 0x20 is added to the caller's flags, so the usual 64 is stored as 96.
		smush_setupSanWithFlu(sanFile, flags | 0x20, -1, -1, 0, flu, frame);
	} else {
		smush_setupFromStart(sanFile, flags | 0x20, -1, -1, 0);
	}
	// The current scene keeps its number until beforeFrame, so the rest of this frame still
	// belongs to the old one.
	_switchQueued = true;
	_nextScene = (uint8)scene;
}

void Insane::queueBranch(int32 r) {
	if (r < 0 || r >= kBranches || _branchTable[r].scene == 0) {
		debugChannel(DEBUG_INSANE, "no branch row %d", r);
		return;
	}
	const BranchRecord &b = _branchTable[r];
	// The buffer is fetched through the member pointer at the time of the call, which is why the
	// branch table can be built before the files are loaded. A null buffer makes the switch start
	// at frame 0.
	queueSceneSwitch(b.scene, this->*b.flu, b.sanFile, 64, 0, b.startFrame, b.numFrames);
}

// Enters a scene at once, as runScene needs before playback, where beforeFrame does the same for
// queued switches. A pending switch takes precedence and leaves this without effect. The result is
// 1 either way.
int32 Insane::initScene(int32 scene) {
	debugChannel(DEBUG_INSANE, "initScene(%d)", scene);
	if (_switchQueued)
		return 1;
	stopSceneSounds(_currentScene);
	loadSceneData(scene, 0, 1);
	// A nonzero result from the second loading step means the data is ready and costumes can be
	// set now. Otherwise beforeFrame sets them once _sceneDataLoading has been cleared.
	if (loadSceneData(scene, 0, 2)) {
		setSceneCostumes(scene);
		_costumesPending = 0;
		_sceneDataLoading = 0;
	} else {
		_costumesPending = 1;
	}
	_currentScene = (uint8)scene;
	return 1;
}

// Carries out a queued switch, finishes costumes that were waiting for data, and decides whether
// this frame runs or is paused. afterFrame relies on the pause and loading flags set here.
void Insane::beforeFrame() {
	_sanSetUp = false;
	if (_switchQueued && !_sanSetUp) {
		parkActors();
		// Must run while _currentScene still names the scene being left, since the sounds and
		// costumes to remove depend on it.
		stopSceneSounds(_currentScene);
		// Kept because scene 15 is reached from more than one road, and the escape key uses this
		// to choose where it leads.
		_previousScene = _currentScene;
		_currentScene = _nextScene;
		_switchQueued = false;
		loadSceneData(_currentScene, 0, 1);
		if (loadSceneData(_currentScene, 0, 2)) {
			setSceneCostumes(_currentScene);
			_costumesPending = 0;
			_sceneDataLoading = 0;
		} else {
			_costumesPending = 1;
			if (_currentScene == 3 || _currentScene == 13)
				_loadingPicture = true;
		}
	}
	if (_costumesPending && !_sceneDataLoading) {
		setSceneCostumes(_currentScene);
		_costumesPending = 0;
	}
	// While data is loading the scene is paused: afterFrame skips the scene procedure, sounds and
	// counters, and the escape key is ignored.
	if (_sceneDataLoading) {
		_loadingFrame = true;
		_scenePaused = 1;
	} else {
		_loadingFrame = false;
		_scenePaused = 0;
	}
	// Sampled once, so everything in the frame sees the same key; afterFrame clears it.
	_frameKey = _vm->_pendingKey;
}

// Cleans up after the scene being left. Scenes 13 and 24 stop their sounds but keep the costumes
// on; scenes not listed need nothing.
void Insane::stopSceneSounds(int32 scene) {
	debugChannel(DEBUG_INSANE, "stopSceneSounds(%d)", scene);
	bool clear = false;
	switch (scene) {
	case 1:
		smlayer_stopSound(88);
		smlayer_stopSound(86);
		smlayer_stopSound(87);
		clear = true;
		break;
	case 2:
	case 7:
	case 8:
		clear = true;
		break;
	case 3:
	case 21:
		endPropState();
		clear = true;
		break;
	case 13:
		endPropState();
		break;
	case 4:
	case 5:
	case 6:
		smlayer_stopSound(88);
		smlayer_stopSound(86);
		clear = true;
		break;
	case 17:
		smlayer_stopSound(88);
		smlayer_stopSound(94);
		clear = true;
		break;
	case 18:
	case 19:
		smlayer_stopSound(88);
		clear = true;
		break;
	case 24:
		smlayer_stopSound(90);
		break;
	default:
		break;
	}
	if (clear) {
		for (int f = 0; f < 2; f++) {
			smlayer_setActorCostume(f, 2, 0);
			smlayer_setActorCostume(f, 0, 0);
			smlayer_setActorCostume(f, 1, 0);
		}
	}
}

// Stops the fighters' prop sounds, closes an open prop scene and then silences the fight sounds.
// Zeroing propSound first keeps shutCurrentScene from stopping the same sound twice.
void Insane::endPropState() {
	for (int f = 0; f < 2; f++) {
		if (_fighters[f].propSound) {
			smlayer_stopSound(_fighters[f].propSound);
			_fighters[f].propSound = 0;
		}
	}
	// shutCurrentScene also hands control back to the player, so it is called only when a prop
	// scene is open.
	if (_propScene)
		shutCurrentScene();
	_propStep = 0;
	_propText = nullptr;
	for (int f = 0; f < 2; f++) {
		_fighters[f].held = false;
		_fighters[f].propStep = 0;
		_fighters[f].inPropScene = 0;
	}
	if (isPcDemo()) {
		smlayer_stopSound(59);
		smlayer_stopSound(63);
	} else {
		static const int32 kSounds[] = {89, 90, 91, 92, 93, 95, 87};
		for (int32 p : kSounds)
			smlayer_stopSound(p);
	}
}

void Insane::shutCurrentScene() {
	debugChannel(DEBUG_INSANE, "shutCurrentScene()");
	_propScene = 0;
	_propText = nullptr;
	_propStep = 0;
	for (int f = 1; f >= 0; f--) {
		FighterRecord &a = _fighters[f];
		a.propStep = 0;
		a.held = false;
		if (a.propSound) {
			smlayer_stopSound(a.propSound);
			a.propSound = 0;
		}
	}
	_playerInControl = 1;
}

// ---- frame end ----

void Insane::keepSound(int32 p, bool raisePriority) {
	// Meant to be called on every frame: it starts the sound only when it is not playing, so a
	// running sound is not restarted. The priority is set just at that start.
	if (!smlayer_soundPlaying(p)) {
		smlayer_playSfx(p);
		if (raisePriority)
			smlayer_setSoundPriority(p, 100);
	}
}

void Insane::panSound(int32 p, int32 fighter) {
	// Turns a screen x into a pan value: 0 gives 104, 160 gives 144 and 320 gives 184.
	smlayer_setSoundPan(p, ((_fighters[fighter].x + 160) >> 2) + 64);
}

void Insane::engineSounds() {
	keepSound(89, true);
	// _currentEnemy is -1 when nobody is chosen; 0 then stands for no sound, and only the player's
	// engine is heard.
	const int32 enemySound = (_currentEnemy >= 0 && _currentEnemy < kEnemies) ? _enemies[_currentEnemy].sound : 0;
	if (enemySound)
		keepSound(enemySound, true);
	panSound(89, 0);
	if (enemySound)
		panSound(enemySound, 1);
}

void Insane::frameSoundWork(int32 scene) {
	switch (scene) {
	case 1:
		keepSound(88, false);
		panSound(88, 0);
		// _skidding lasts for one frame, since afterFrame clears it at its end, so the sound stops
		// on the first frame in which nothing sets it again.
		if (_skidding)
			keepSound(87, false);
		else
			smlayer_stopSound(87);
		break;
	case 3:
		engineSounds();
		if (_skidding)
			keepSound(87, false);
		else
			smlayer_stopSound(87);
		break;
	case 4:
	case 5:
	case 6:
		keepSound(88, false);
		panSound(88, 0);
		break;
	case 13:
	case 21:
		engineSounds();
		break;
	case 17:
		keepSound(88, false);
		break;
	case 18:
	case 19:
		smlayer_stopSound(95);
		smlayer_stopSound(87);
		smlayer_stopSound(88);
		keepSound(88, false);
		break;
	default:
		break;
	}
}

// Runs the current scene's procedure, its sounds and any prop scene, then advances the counters
// and draws on top of the decoded frame. A paused frame skips all of that except the loading
// picture.
void Insane::afterFrame(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame) {
	bool fightRan = false;
	if (!_scenePaused) {
		// Copied so that the dispatch, the sounds and the weapon icon below all refer to the same
		// scene.
		const int32 scene = _currentScene;
		switch (scene) {
		case 1: sceneRoad(dst, codecParam, curFrame, maxFrame); break;
		case 2: sceneTurnOff(dst, codecParam, curFrame, maxFrame); break;
		case 3: sceneFight(dst, codecParam, curFrame, maxFrame); break;
		case 4:
		case 5: sceneVista(dst, codecParam, curFrame, maxFrame); break;
		case 6: sceneRanch(dst, codecParam, curFrame, maxFrame); break;
		case 7:
		case 8: sceneBackToMine(dst, codecParam, curFrame, maxFrame); break;
		case 9:
		case 23: scenePlayerBeaten(dst, codecParam, curFrame, maxFrame); break;
		case 10: scenePlayerThrown(dst, codecParam, curFrame, maxFrame); break;
		case 11:
		case 20:
		case 22: sceneEnemyBeaten(dst, codecParam, curFrame, maxFrame); break;
		case 12: scenePickUp(dst, codecParam, curFrame, maxFrame); break;
		case 13: sceneApproach(dst, codecParam, curFrame, maxFrame); break;
		case 14: sceneDustCrash(dst, codecParam, curFrame, maxFrame); break;
		case 15:
		case 16: scenePassing(dst, codecParam, curFrame, maxFrame); break;
		case 17: sceneGoggles(dst, codecParam, curFrame, maxFrame); break;
		case 18:
		case 19: sceneGogglesSwitch(dst, codecParam, curFrame, maxFrame); break;
		case 21: sceneFinalFight(dst, codecParam, curFrame, maxFrame); break;
		case 24:
			keepSound(90, true);
			sceneDustCrash(dst, codecParam, curFrame, maxFrame);
			break;
		default: break;
		}
		// The sound work follows the scene the procedure ran for, even when it queued a switch.
		frameSoundWork(scene);
		if (_propScene)
			stepPropScene(dst, codecParam, curFrame);
		// The counters advance after the procedures, so one reset to 0 by a procedure reads 1 on
		// the next frame.
		for (int f = 0; f < 2; f++) {
			_fighters[f].frame++;
			for (int i = 0; i < kActs; i++)
				_fighters[f].act[i].frame++;
		}
		fightRan = scene == 3 || scene == 13 || scene == 21;
	}
	// The loading picture goes away on the first frame that is no longer waiting for data.
	if (!_loadingFrame)
		_loadingPicture = false;
	if (_loadingPicture)
		smlayer_drawSprite(dst, codecParam, 89, 56, 3, _bencutFont, 0);
	if (!_scenePaused)
		_vm->processActors();
	// Sprites 11 to 18 are the icons for weapons 0 to 7; weapon 6 shows sprite 17.
	if (fightRan && _fighters[0].weapon <= 7)
		smlayer_drawSprite(dst, codecParam, 5, 160, 8, _iconsFont, _fighters[0].weapon + 11);
	_frameKey = 0;
	_skidding = false;
}

// ---- actors ----

void Insane::parkActors() {
	for (int f = 0; f < 2; f++) {
		smlayer_putActor(f, 2, _fighters[0].x, _fighters[0].yOffset, _parkRoom);
		smlayer_putActor(f, 0, _fighters[0].x, _fighters[0].yOffset, _parkRoom);
		smlayer_putActor(f, 1, _fighters[0].x, _fighters[0].yOffset, _parkRoom);
	}
}

// Puts the player back at the start position with just act 2 in room 1, and forgets the current
// enemy. Damage, inventory and yOffset are kept.
void Insane::resetPlayer() {
	FighterRecord &ben = _fighters[0];
	ben.x = 160;
	ben.y = 200;
	ben.lean = 0;
	ben.phase = 1;
	ben.frame = 0;
	ben.act[2].state = 1;
	ben.act[0].state = 1;
	ben.act[1].state = 0;
	ben.act[2].room = 1;
	ben.act[1].room = 0;
	ben.act[0].room = 0;
	ben.steer = 0;
	ben.lost = false;
	_currentEnemy = -1;
	_approachAnim = -1;
	smush_warpPointer(160, 100, -1);
}

void Insane::resetPlayerCostumes() {
	dressPlayer();
	readyPlayer();
}

void Insane::dressPlayer() {
	// The PC demo's costume parameters sit one lower: acts 2, 1 and 0 use 11, 12 and 13 there, and
	// 12, 13 and 14 otherwise.
	const int32 c = isPcDemo() ? 11 : 12;
	smlayer_setActorCostume(0, 2, readParam(c));
	smlayer_setActorCostume(0, 0, readParam(c + 2));
	smlayer_setActorCostume(0, 1, readParam(c + 1));
	smlayer_setActorLayer(0, 1, 1);
	smlayer_setActorLayer(0, 2, 5);
	smlayer_setActorLayer(0, 0, 10);
}

// Resets the riding and weapon state. Unlike resetPlayer it keeps the position and the current
// enemy, and brings all three acts into room 1.
void Insane::readyPlayer() {
	FighterRecord &ben = _fighters[0];
	ben.weapon = 6;
	ben.weaponKind = 2;
	ben.prevWeaponKind = 0;
	ben.facingWanted = 2;
	ben.facing = 0;
	ben.lean = 0;
	ben.phase = 1;
	ben.act[2].state = 1;
	ben.act[2].animLean = 1;
	ben.act[0].state = 0;
	ben.act[1].state = 1;
	ben.act[2].room = ben.act[1].room = ben.act[0].room = 1;
	ben.steer = 0;
}

// ---- input ----

int32 Insane::readPointerInput() {
	// Despite the array's name, row 9 holds the player's pointer position: x in column 0, y in
	// column 1. readKeyboardInput moves the same two values.
	_enemyTauntFlags[9][0] = _vm->_mousePos.x;
	_enemyTauntFlags[9][1] = _vm->_mousePos.y;
	int32 buttons = 0;
	if (*_vm->varAddress(_vm->VAR_LEFTBTN_HOLD, "_vm->VAR_LEFTBTN_HOLD", "scumm/insane/insane", __LINE__))
		buttons |= 1;
	if (*_vm->varAddress(_vm->VAR_RIGHTBTN_HOLD, "_vm->VAR_RIGHTBTN_HOLD", "scumm/insane/insane", __LINE__))
		buttons |= 2;
	return buttons;
}

int32 Insane::readKeyboardInput() {
	ScummEngine_v6 *vm = static_cast<ScummEngine_v6 *>(_vm);
	// The corner keys count for two directions, 327 for both left and up. Opposite directions held
	// together cancel to 0.
	const bool left = vm->getKeyState(335) || vm->getKeyState(331) || vm->getKeyState(327);
	const bool right = vm->getKeyState(337) || vm->getKeyState(333) || vm->getKeyState(329);
	const bool up = vm->getKeyState(327) || vm->getKeyState(328) || vm->getKeyState(329);
	const bool down = vm->getKeyState(335) || vm->getKeyState(336) || vm->getKeyState(337);
	const int32 dx = (right ? 1 : 0) - (left ? 1 : 0);
	const int32 dy = (down ? 1 : 0) - (up ? 1 : 0);
	// Speeds are in quarter pixels and grow by 4 per call while the direction stays the same.
	// Holding right from rest gives speed 3 and no movement with 3 left over, then speed 7: 3 + 7
	// = 10, so 2 pixels with 2 left over. The comparison needs the previous direction, so it comes
	// before the update.
	_keySpeedX = dx == _keyDirX ? _keySpeedX + 4 : 3;
	_keySpeedY = dy == _keyDirY ? _keySpeedY + 4 : 2;
	_keyDirX = dx;
	_keyDirY = dy;
	// The caps equal 12 pixels per call sideways and 8 up or down.
	_keySpeedX = MIN<int32>(_keySpeedX, 48);
	_keySpeedY = MIN<int32>(_keySpeedY, 32);
	const int32 ex = _keyRestX + dx * _keySpeedX;
	const int32 ey = _keyRestY + dy * _keySpeedY;
	// Division rounds towards zero, so the remainder keeps its sign: -3 gives no movement and
	// leaves -3 for the next call.
	const int32 qx = ex / 4, qy = ey / 4;
	_keyRestX = ex - 4 * qx;
	_keyRestY = ey - 4 * qy;
	if (qx || qy) {
		_enemyTauntFlags[9][0] = (int16)(_enemyTauntFlags[9][0] + qx);
		_enemyTauntFlags[9][1] = (int16)(_enemyTauntFlags[9][1] + qy);
	}
	int32 buttons = 0;
	// Keys 13 and 9 give the same bits as the left and right buttons in readPointerInput.
	if (vm->getKeyState(13))
		buttons |= 1;
	if (vm->getKeyState(9))
		buttons |= 2;
	return buttons;
}

// ---- the escape key ----

void Insane::escapeKeyHandler() {
	// Outside a sequence, and in any demo, escape simply ends the video. This test comes before
	// the lock because the player exists only while runScene is at work.
	if (!_running || isDemo()) {
		finishVideo();
		return;
	}
	// The frame hooks run on the timer thread under the player's mutex.
	Common::StackLock lock(_smushPlayer->_mutex);
	// While a switch is pending or data is loading the key does nothing. Otherwise the parameters
	// below could be written although queueSceneSwitch drops the request.
	if (_switchQueued || _scenePaused)
		return;
	debugChannel(DEBUG_INSANE, "scene: %d", _currentScene);
	switch (_currentScene) {
	case 1:
		// Restarts the same scene further along: queueSceneSwitch moves _roadFrame on to the next
		// multiple of 30.
		queueSceneSwitch(1, _minedrivFlu, "minedriv.san", 64, 0, _roadFrame, kRoadFrames);
		writeParam(9, 0);
		break;
	case 2:
		queueBranch(_branch + 14);
		break;
	case 3:
	case 13:
		queueSceneSwitch(1, _minedrivFlu, "minedriv.san", 64, 0, _fightFrame, kRoadFrames);
		break;
	case 4:
		queueSceneSwitch(14, nullptr, dustCrashFile(), 64, 0, 0, 0);
		break;
	case 5:
		leaveVistaRoad();
		break;
	case 6:
		leaveRanchRoad();
		break;
	case 7:
		queueBranch(_branch);
		break;
	case 8:
		queueBranch(_branch + 7);
		break;
	case 9:
		// Skipping the defeat returns the player to the road with no damage, as scenes 10 and 23
		// also do.
		_fighters[0].damage = 0;
		queueSceneSwitch(1, _minedrivFlu, "minedriv.san", 64, 0, _fightFrame, kRoadFrames);
		break;
	case 10:
		_fighters[0].damage = 0;
		queueSceneSwitch(1, _minedrivFlu, "minedriv.san", 64, 0, _roadFrame, kRoadFrames);
		break;
	case 15:
		// Skips to the road opposite the one just left: from 5 to the ranch road, from 6 to the
		// vista road. With any other previous scene the key has no effect.
		if (_previousScene == 5)
			queueSceneSwitch(6, nullptr, "toranch.san", 64, 0, 0, 530);
		else if (_previousScene == 6)
			queueSceneSwitch(4, nullptr, "tovista1.san", 64, 0, 0, 230);
		break;
	case 16:
		// With parameter 4 cleared and 5 set, a later leaveRanchRoad ends the video with _code324
		// instead of starting another passage.
		writeParam(4, 0);
		writeParam(5, 1);
		writeParam(1, _code326);
		writeParam(3, _code322);
		finishVideo();
		break;
	case 18:
		queueSceneSwitch(17, _minedrivFlu, "minedriv.san", 64, 0, _roadFrame, kRoadFrames);
		writeParam(9, 1);
		break;
	case 23:
		_fighters[0].damage = 0;
		queueSceneSwitch(21, nullptr, "rottfite.san", 64, 0, 0, 0);
		break;
	case 24:
		queueSceneSwitch(21, nullptr, "rottfite.san", 64, 0, 0, 0);
		break;
	default:
		break;
	}
}

void Insane::leaveVistaRoad() {
	if (readParam(4)) {
		queueSceneSwitch(15, nullptr, "vistthru.san", 64, 0, 0, 0);
	} else {
		writeParam(1, _code323);
		finishVideo();
	}
}

// Parameter 4 is tested before 5. With neither set, this is the first way out: it sets 4, so the
// next call plays chasthru.san, and leaveVistaRoad then plays vistthru.san instead of ending the
// video.
void Insane::leaveRanchRoad() {
	if (readParam(4)) {
		queueSceneSwitch(15, nullptr, "chasthru.san", 64, 0, 0, 0);
	} else if (readParam(5)) {
		writeParam(1, _code324);
		finishVideo();
	} else {
		writeParam(4, 1);
		queueSceneSwitch(15, nullptr, "chasout.san", 64, 0, 0, 0);
	}
}

// Parameter 6 selects the pair 2 and 4 over 1 and 3; parameter 4 selects the lower number of the
// pair.
const char *Insane::dustCrashFile() {
	const bool p6 = readParam(6) != 0, p4 = readParam(4) != 0;
	if (p6)
		return p4 ? "hitdust2.san" : "hitdust4.san";
	return p4 ? "hitdust1.san" : "hitdust3.san";
}

// ---- flags and SKIP chunks ----

bool Insane::isBitSet(int n) {
	// A number outside the range reads as a clear flag, with a warning. handleSkipChunk passes
	// numbers straight from the SAN data, so this check guards the array.
	if (n < 0 || n >= kFlagBits) {
		warning("Insane::isBitSet: flag %d is outside 0..127", n);
		return false;
	}
	return _flagBits[n] != 0;
}

void Insane::setBit(int n) {
	if (n < 0 || n >= kFlagBits) {
		warning("Insane::setBit: flag %d is outside 0..127", n);
		return;
	}
	_flagBits[n] = 1;
}

void Insane::clearBit(int n) {
	if (n < 0 || n >= kFlagBits) {
		warning("Insane::clearBit: flag %d is outside 0..127", n);
		return;
	}
	_flagBits[n] = 0;
}

void Insane::handleSkipChunk(Chunk &b) {
	SmushPlayer *player = _smushPlayer;
	// Cleared for each chunk, so an earlier decision does not outlast the next SKIP chunk.
	if (player)
		player->_skipNextObject = false;
	bool skip;
	// The PC demo's chunk holds a single flag number in 2 bytes; the full game's holds two numbers
	// in 4.
	if (isPcDemo()) {
		SmushPlayer::expectChunk(b, kTagSKIP, 2);
		skip = isBitSet((int16)b.getWord());
	} else {
		SmushPlayer::expectChunk(b, kTagSKIP, 4);
		const int first = (int16)b.getWord();
		const int second = (int16)b.getWord();
		// With 0 as second number the first flag alone decides. Otherwise the object is skipped
		// when the two flags differ: 5 set and 7 clear skips it, both set does not.
		if (second == 0)
			skip = isBitSet(first);
		else
			skip = isBitSet(first) != isBitSet(second);
	}
	if (player && skip)
		player->_skipNextObject = true;
}

// ---- enemy dispatchers ----

int32 Insane::enemyHandler(int32 n, int32 actor1, int32 actor2, int32 chance) {
	// Number 9 is the player, so both fighters can be driven through this one call. Unknown
	// numbers, including the opponent's initial -1, do nothing and return 0.
	switch (n) {
	case 0: return enemy0handler(actor1, actor2, chance);
	case 1: return enemy1handler(actor1, actor2, chance);
	case 2: return enemy2handler(actor1, actor2, chance);
	case 3: return enemy3handler(actor1, actor2, chance);
	case 4: return enemy4handler(actor1, actor2, chance);
	case 5: return enemy5handler(actor1, actor2, chance);
	case 6: return enemy6handler(actor1, actor2, chance);
	case 7: return enemy7handler(actor1, actor2, chance);
	case 8: return enemy8handler(actor1, actor2, chance);
	case 9: return playerHandler(actor1, actor2, chance);
	default: return 0;
	}
}

// Takes the same enemy numbers as enemyHandler but has no entry for the player; 9 falls to the
// default and returns 0.
int32 Insane::enemyInitializer(int32 n, int32 actor1, int32 actor2, int32 chance) {
	switch (n) {
	case 0: return enemy0initializer(actor1, actor2, chance);
	case 1: return enemy1initializer(actor1, actor2, chance);
	case 2: return enemy2initializer(actor1, actor2, chance);
	case 3: return enemy3initializer(actor1, actor2, chance);
	case 4: return enemy4initializer(actor1, actor2, chance);
	case 5: return enemy5initializer(actor1, actor2, chance);
	case 6: return enemy6initializer(actor1, actor2, chance);
	case 7: return enemy7initializer(actor1, actor2, chance);
	case 8: return enemy8initializer(actor1, actor2, chance);
	default: return 0;
	}
}

} // End of namespace Scumm
