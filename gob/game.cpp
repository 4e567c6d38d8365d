// Game start and the TOT loop: the chain of TOT script files with their text and
// resource tables, the IM and EXT files, and the sound slots.
#include "gob/game.h"

#include "common/debug.h"
#include "common/system.h"
#include "gob/dataio.h"
#include "gob/global.h"
#include "gob/inter.h"
#include "gob/parse.h"
#include "gob/mult.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/goblin.h"
#include "gob/sound.h"
#include "gob/video.h"
#include "gob/util.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Gob {

char game_curTotFile[kTotNameSize];
// Name of the TOT to run next. game_playTot empties it before each run and tests it afterwards: a
// name continues the chain, an empty string ends it.
char game_totToLoad[kTotToLoadSize];
byte *game_totFileData;
uint32 game_totSize;
// Points into game_totFileData, as game_totResourceTable does, or is null when the TOT has no such
// table. Neither is freed on its own.
byte *game_totTextData;
uint32 game_totTextSize;
byte *game_totResourceTable;
uint32 game_totResourceSize;
byte *game_imFileData;
uint32 game_imFileSize;
byte *game_extTable;
int16 game_extHandle = -1;
char game_curExtFile[kTotNameSize];
char game_curImaFile[18];
Snd_SoundDesc *game_soundSamples[kSoundSlots];
// 1 when the slot owns its block, a heap copy from game_loadExtData. 0 when the block lies inside
// the TOT or IM data and must not be freed through the slot.
byte game_soundFromExt[kSoundSlots];
Game_Collision *game_collisionAreas;
uint32 game_startTimeKey;
// These three point at counters on the stack of the running game_playTot, or at the idle counters
// set by game_reset.
int16 *inter_nestLevel;
int16 *inter_breakFromLevel;
int16 *scen_captureCounter;

namespace {

const uint32 kNoTable = 0xFFFFFFFF;
// At 4 bytes a cell this makes 0x400000 bytes, so count * 4 can't wrap in 32 bits.
const uint32 kMaxVariables = 0x100000; // cells
const int kExtPiece = 32000;
const char *const kDefaultFonts[4] = {"jeulet1.let", "jeulet2.let", "jeucar1.let", "jeumath.let"};

// Storage for the counters outside any TOT run, so the interpreter always has some.
int16 idleNestLevel, idleBreakFromLevel, idleCaptureCounter;

uint32 le32(const byte *p) { return (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24); }
uint16 le16(const byte *p) { return (uint16)(p[0] | (p[1] << 8)); }

uint16 extCount() { return le16(game_extTable); }

// The name with its last four characters replaced by ext (".ext", ".ima").
void replaceExtension(char *out, size_t outSize, const char *name, const char *ext) {
	const size_t len = strlen(name);
	// Leaves room for the terminator. "intro.tot" with ".ext" keeps 5 characters and gives
	// "intro.ext", which needs 10 bytes.
	if (len < 4 || len - 4 + strlen(ext) >= outSize)
		error("game_playTot: TOT name \"%s\" has no 4-character extension to replace", name);
	memcpy(out, name, len - 4);
	strcpy(out + len - 4, ext);
}

// Leaves the slot null, so a second call does nothing. The index is not checked here: callers must
// pass 0 to kSoundSlots - 1.
void freeSoundDesc(int16 slot) {
	Snd_SoundDesc *desc = game_soundSamples[slot];
	if (!desc)
		return;
	// The mixer must let go of the samples before they are freed.
	snd_stopSample(desc);
	if (game_soundFromExt[slot])
		free(desc->block);
	free(desc);
	game_soundSamples[slot] = nullptr;
	game_soundFromExt[slot] = 0;
}

// Bytes of the file behind a name, as the data layer reads it.
int32 dataSize(const char *name) {
	const int16 h = data_openData(name, 1);
	if (h < 0)
		return -1;
	data_closeData(h);
	return data_getDataSize(name);
}

} // End of anonymous namespace

void game_reset() {
	memset(game_curTotFile, 0, sizeof(game_curTotFile));
	memset(game_totToLoad, 0, sizeof(game_totToLoad));
	free(game_totFileData);
	game_totFileData = nullptr;
	game_totSize = 0;
	game_totTextData = game_totResourceTable = nullptr;
	game_totTextSize = game_totResourceSize = 0;
	free(game_imFileData);
	game_imFileData = nullptr;
	game_imFileSize = 0;
	free(game_extTable);
	game_extTable = nullptr;
	game_extHandle = -1;
	memset(game_curExtFile, 0, sizeof(game_curExtFile));
	memset(game_curImaFile, 0, sizeof(game_curImaFile));
	for (int16 i = 0; i < kSoundSlots; i++)
		freeSoundDesc(i);
	free(game_collisionAreas);
	game_collisionAreas = nullptr;
	game_startTimeKey = 0;
	idleNestLevel = 0;
	idleBreakFromLevel = -1;
	idleCaptureCounter = 0;
	inter_nestLevel = &idleNestLevel;
	inter_breakFromLevel = &idleBreakFromLevel;
	scen_captureCounter = &idleCaptureCounter;
}

void timer_enableTimer() { debug(4, "STUB: timer_enableTimer()"); }
void timer_disableTimer() { debug(4, "STUB: timer_disableTimer()"); }

// The first matching presentSound bit wins, in the order 0x04, 0x10, 0x08, 0x02, 0x01. With 0x0A
// both 0x08 and 0x02 are set, and the earlier test gives 0x4009.
void init_findBestCfg() {
	videoMode = 0x13;
	useMouse = mousePresent;
	if (presentSound & 0x04)
		soundFlags = 0x4005;
	else if (presentSound & 0x10)
		soundFlags = 0x4011;
	else if (presentSound & 0x08)
		soundFlags = 0x4009;
	else if (presentSound & 0x02)
		soundFlags = 3;
	else if (presentSound & 0x01)
		soundFlags = 1;
	else
		soundFlags = 0;
}

void init_soundVideo(int32 smallHeapSize, int16 flag) {
	(void)smallHeapSize;
	(void)flag;
	if (videoMode != 0x13 && videoMode != 0)
		error("init_soundVideo: Video mode 0x%x is not supported!", videoMode);
	mousePresent = 1;
	presentSound = 0;
	vid_allocatedSprites = 0;
	timer_enableTimer();
	if (videoMode == 0x13)
		colorCount = 256;
	draw_paletteDesc = nullptr;
	vid_primarySurface = vid_initSurfDesc(videoMode, 320, 200, 0x80);
	// Bit 0x4000 is kept when presentSound has 0x08, since the plain mask could drop it.
	// soundFlags 0x4009 with presentSound 0x08 gives 0x4008; with presentSound 0 the result is 0.
	const bool keep4000 = (soundFlags & 0x4000) && (presentSound & 0x08);
	soundFlags = (int16)((soundFlags & presentSound) | (keep4000 ? 0x4000 : 0));
}

void init_cleanup() {
	vid_freeDriver();
	vid_primarySurface = nullptr;
	snd_speakerOff();
	data_closeDataFile();
	if (vid_allocatedSprites != 0)
		error("init_cleanup: Error! Allocated sprites left: %d", vid_allocatedSprites);
	util_system()->quit();
	util_quitRequested = true;
}

// Takes the game from set-up to shutdown: fonts, palette and script variables are made ready,
// game_start plays, and the rest undoes the set-up. If the start TOT can't be opened, play is
// skipped and the shutdown still runs. A null totName means intro.tot.
void init_initGame(const char *totName) {
	init_soundVideo(1000, 1);

	const int16 introHandle = data_openData("intro.stk", 1);
	if (introHandle >= 0) {
		data_closeData(introHandle);
		data_dataFileOpen("intro.stk");
	}

	util_initInput();
	vid_setAllPalette = 1;
	vid_initPrimary(videoMode);

	game_totTextData = nullptr;
	free(game_totFileData);
	game_totFileData = nullptr;
	game_totResourceTable = nullptr;
	inter_freeVariables();
	PalDesc *palDesc = (PalDesc *)malloc(sizeof(PalDesc));
	if (!palDesc)
		error("init_initGame: Out of memory");
	if (videoMode != 0x13)
		error("init_initGame: Only 0x13 video mode is supported!");
	palDesc->vgaPal = draw_vgaPalette;
	palDesc->extra1 = draw_paletteExtra1;
	palDesc->extra2 = draw_paletteExtra2;
	draw_paletteDesc = palDesc;
	vid_setFullPalette(palDesc);

	for (int i = 0; i < 4; i++)
		draw_fonts[i] = nullptr;
	// Lines of intro.inf name up to four fonts; without that file the defaults are tried. A font
	// that can't be opened leaves its entry null.
	const int16 infHandle = data_openData("intro.inf", 1);
	if (infHandle < 0) {
		for (int j = 0; j < 4; j++) {
			const int16 h = data_openData(kDefaultFonts[j], 1);
			if (h >= 0) {
				data_closeData(h);
				draw_fonts[j] = util_loadFont(kDefaultFonts[j]);
			}
		}
	} else {
		data_closeData(infHandle);
		int32 infSize = 0;
		byte *infBuf = data_getData("intro.inf", &infSize);
		const byte *p = infBuf;
		const byte *end = infBuf ? infBuf + infSize : nullptr;
		for (int j = 0; infBuf && j < 4; j++) {
			char name[20];
			int n = 0;
			// Bytes from 0x20 up belong to the name. The 15 kept at most, ".let" and the
			// terminator fill the 20 bytes exactly.
			while (p < end && *p >= 0x20 && n < 15)
				name[n++] = (char)*p++;
			while (p < end && *p >= 0x20)
				p++; // a longer name is cut at 15 characters
			name[n] = 0;
			strcat(name, ".let");
			const int16 h = data_openData(name, 1);
			if (h >= 0) {
				data_closeData(h);
				draw_fonts[j] = util_loadFont(name);
			}
			if (p >= end)
				break;
			p += 2;
			if (p >= end)
				break;
		}
		free(infBuf);
	}

	char buffer[32];
	if (totName) {
		snprintf(buffer, sizeof(buffer), "%.15s.tot", totName);
	} else {
		strcpy(buffer, "intro.tot");
	}
	if (strlen(buffer) > kTotNameSize - 1)
		error("init_initGame: start TOT name \"%s\" is longer than %d characters", buffer, kTotNameSize - 1);

	const int16 handle = data_openData(buffer, 1);
	if (handle >= 0) {
		byte countBytes[4] = {0, 0, 0, 0};
		// Reads just the 32-bit variable count at byte 44, so the variables exist before the TOT
		// is loaded. game_playTot reads the same field again for each TOT it runs.
		data_seekData(handle, 44, 0);
		const int16 got = data_readData(handle, countBytes, 4);
		data_closeData(handle);
		const uint32 count = le32(countBytes);
		if (got != 4 || count > kMaxVariables)
			error("init_initGame: %s: variable count %u is damaged", buffer, count);
		inter_growVariables(count * 4);
		// game_playTot takes its first TOT from this name, so it must be set before game_start.
		strcpy(game_curTotFile, buffer);

		cd_testCD(1, "GOB");
		cd_readLIC("gob.lic");
		game_start();
		cd_stopPlaying();
		cd_freeLICbuffer();

		inter_freeVariables();
		free(game_totFileData);
		game_totFileData = nullptr;
		game_totSize = 0;
		game_totTextData = game_totResourceTable = nullptr;
	}

	for (int i = 0; i < 4; i++) {
		util_freeFont(draw_fonts[i]);
		draw_fonts[i] = nullptr;
	}
	free(palDesc);
	draw_paletteDesc = nullptr;
	data_closeDataFile();
	vid_initPrimary(-1);
	init_cleanup();
}

void game_start() {
	game_collisionAreas = (Game_Collision *)calloc(kCollisionCount, sizeof(Game_Collision));
	if (!game_collisionAreas)
		error("game_start: Out of memory");
	game_prepareStart();
	game_playTot(0);
	free(game_collisionAreas);
	game_collisionAreas = nullptr;
	vid_freeSurfDesc(draw_cursorSprites);
	draw_cursorSprites = nullptr;
	vid_freeSurfDesc(draw_cursorBack);
	draw_cursorBack = nullptr;
	vid_freeSurfDesc(draw_backSurface);
	draw_backSurface = nullptr;
	// When game_playTot stops at a TOT that can't be loaded, the table still holds these pointers;
	// clearing them leaves none to the surfaces freed above.
	draw_spritesArray[kCursorSurface] = nullptr;
	draw_spritesArray[kBackSurface] = nullptr;
	draw_spritesArray[kFrontSurface] = nullptr;
}

void game_prepareStart() {
	game_clearCollisions();
	draw_paletteDesc->vgaPal = draw_vgaPalette;
	draw_paletteDesc->extra1 = draw_paletteExtra1;
	draw_paletteDesc->extra2 = draw_paletteExtra2;
	vid_setFullPalette(draw_paletteDesc);

	draw_backSurface = vid_initSurfDesc(videoMode, 320, 200, 0);
	vid_fillRect(draw_backSurface, 0, 0, 319, 199, 1);
	draw_frontSurface = vid_primarySurface;
	vid_fillRect(draw_frontSurface, 0, 0, 319, 199, 1);

	util_setMousePos(152, 92);
	// Cursor and script positions start where the mouse was put. 152 is (320 - 16) / 2 and 92 is
	// (200 - 16) / 2, which centres a 16 by 16 cursor.
	draw_cursorX = inter_mouseX = 152;
	draw_cursorY = inter_mouseY = 92;
	draw_invalidatedCount = 0;
	draw_noInvalidated = 1;
	draw_applyPal = 0;
	draw_paletteCleared = 0;
	draw_cursorWidth = 16;
	draw_cursorHeight = 16;
	draw_transparentCursor = 1;
	for (int i = 0; i < kCursorCount; i++) {
		draw_cursorAnimLow[i] = -1;
		draw_cursorAnimDelays[i] = 0;
		draw_cursorAnimHigh[i] = 0;
	}
	draw_cursorAnimLow[1] = 0;
	draw_cursorSprites = vid_initSurfDesc(videoMode, 32, 16, 2);
	draw_cursorBack = vid_initSurfDesc(videoMode, 16, 16, 0);
	draw_renderFlags = 0;
	draw_backDeltaX = 0;
	draw_backDeltaY = 0;
	game_startTimeKey = util_getTimeKey();
}

// A file that can't be opened or read leaves game_totFileData null for the caller to test; one
// whose header does not fit its size ends in an error. The globals are set after the offsets have
// passed the checks.
void game_loadTotFile(const char *path) {
	free(game_totFileData);
	game_totFileData = nullptr;
	game_totSize = 0;
	const int16 handle = data_openData(path, 1);
	if (handle < 0)
		return;
	data_closeData(handle);
	int32 size = 0;
	byte *data = data_getData(path, &size);
	if (!data)
		return;
	if ((uint32)size < kTotHeaderSize) {
		free(data);
		error("game_loadTotFile: %s: %d bytes hold no TOT header (%d bytes)", path, size, kTotHeaderSize);
	}
	const uint32 textOff = le32(data + 48), resOff = le32(data + 52), start = le32(data + 100);
	const char *bad = nullptr;
	// The text table is a 2-byte count and 4 bytes an entry. With the table at 900 in a 1000-byte
	// file, 98 bytes follow the count: 24 entries need 96 and pass, 25 need 100 and fail. The
	// offset is tested first so that the subtraction can't wrap.
	if (start >= (uint32)size)
		bad = "script start";
	else if (textOff != kNoTable && (textOff > (uint32)size - 2 || (uint32)le16(data + textOff) * 4 > (uint32)size - textOff - 2))
		bad = "text table";
	else if (resOff != kNoTable &&
	         (resOff > (uint32)size - 3 || (uint32)le16(data + resOff) * kResourceItemSize > (uint32)size - resOff - 3))
		bad = "resource table";
	if (bad) {
		free(data);
		error("game_loadTotFile: %s: %s passes the end of the file (%d bytes)", path, bad, size);
	}
	game_totFileData = data;
	game_totSize = (uint32)size;
}

void game_loadImFile() {
	// Byte 61 set with byte 59 at 0 means no IM file is loaded. Otherwise byte 59 picks it by its
	// last decimal digit: 3 and 13 both give commun.im3, while 0 keeps commun.im1.
	if (game_totFileData[61] != 0 && game_totFileData[59] == 0)
		return;
	char path[20] = "commun.im1";
	if (game_totFileData[59] != 0)
		path[strlen(path) - 1] = (char)('0' + game_totFileData[59] % 10);
	const int16 handle = data_openData(path, 1);
	if (handle < 0)
		return;
	data_closeData(handle);
	int32 size = 0;
	game_imFileData = data_getData(path, &size);
	game_imFileSize = game_imFileData ? (uint32)size : 0;
}

// The EXT file is optional: without one game_extTable stays null and game_loadExtData returns
// null. The handle is left open, since items are read through it later.
void game_loadExtTable() {
	game_extHandle = data_openData(game_curExtFile, 1);
	if (game_extHandle < 0)
		return;
	byte head[3] = {0, 0, 0};
	if (data_readData(game_extHandle, head, 3) != 3)
		error("game_loadExtTable: %s: EXT file %s is shorter than its header", game_curTotFile, game_curExtFile);
	const uint16 count = le16(head);
	data_seekData(game_extHandle, 0, 0);
	const int32 tableSize = 3 + kResourceItemSize * count;
	game_extTable = (byte *)malloc(tableSize + 10);
	if (!game_extTable)
		error("game_loadExtTable: Out of memory");
	const int32 got = data_readPieces(game_extHandle, game_extTable, tableSize, kExtPiece);
	if (got != tableSize)
		error("game_loadExtTable: %s: EXT file %s holds %d of its %d table bytes", game_curTotFile, game_curExtFile,
		      got, tableSize);
}

// Finds the item's file, checks its range there, then reads it and unpacks it if needed. The
// caller must free the result, which is null when there is no EXT table; other failures end in an
// error. pResHeight must be given whenever pResWidth is.
byte *game_loadExtData(int16 itemId, int16 *pResWidth, int16 *pResHeight, int32 *sizeOut) {
	if (!game_extTable)
		return nullptr;
	const int32 index = itemId - kExtIdBase;
	const uint16 count = extCount();
	if (index < 0 || index >= count)
		error("game_loadExtData: %s: EXT item %d outside the table of %d items", game_curTotFile, index, count);
	const byte *item = game_extTable + 3 + kResourceItemSize * index;
	// The sign picks the file. Zero or more counts from the end of the table in the TOT's own EXT
	// file. A negative value is a place in a common file, stored as -(position + 1): -1 is byte 0,
	// -101 is byte 100.
	int32 offset = (int32)le32(item);
	uint32 size = le16(item + 4);
	const uint16 width = le16(item + 6);
	const uint16 height = le16(item + 8);
	if (pResWidth) {
		*pResWidth = (int16)(width & 0x7FFF);
		*pResHeight = (int16)height;
		debug(7, "game_loadExtData(%d, %d, %d)", itemId, *pResWidth, *pResHeight);
	}
	debug(7, "game_loadExtData(%d, 0, 0)", itemId);
	// With height 0, the low 15 bits of width extend the 16-bit size. A size field of 0x2000 with
	// width 1 gives 0x12000 bytes.
	if (height == 0)
		size += (uint32)(width & 0x7FFF) << 16;
	debug(7, "size: %d off: %d", (int)size, offset);

	const char *fileName = game_curExtFile;
	char commonName[20] = "commun.ex1";
	uint32 filePos;
	if (offset >= 0) {
		filePos = (uint32)offset + 3 + kResourceItemSize * count;
	} else {
		commonName[strlen(commonName) - 1] = (char)('0' + game_totFileData[60] % 10);
		fileName = commonName;
		filePos = (uint32)(-(offset + 1));
	}
	debug(7, "off: %ld size: %ld", (long)filePos, (long)(3 + kResourceItemSize * count));
	// The item must lie inside its file before a block is made for it.
	const int32 fileSize = dataSize(fileName);
	// The position is tested before the size, so the subtraction can't wrap. At 900 in a 1000-byte
	// file, size 100 passes and 101 fails.
	if (fileSize < 0 || filePos > (uint32)fileSize || size > (uint32)fileSize - filePos)
		error("game_loadExtData: %s: EXT item %d (%u bytes at %u) passes the end of %s", game_curTotFile, index, size,
		      filePos, fileName);

	int16 handle = game_extHandle;
	if (offset < 0) {
		// The TOT's own EXT file is closed while the common one is read, then opened again so that
		// game_extHandle serves the next item.
		data_closeData(game_extHandle);
		handle = data_openData(commonName, 1);
		if (handle < 0)
			error("game_loadExtData: %s: cannot open %s", game_curTotFile, commonName);
	}
	data_seekData(handle, (int32)filePos, 0);
	byte *data = (byte *)malloc(size ? size : 1);
	if (!data)
		error("game_loadExtData: %s: cannot allocate %u bytes for EXT item %d", game_curTotFile, size, index);
	const uint32 got = (uint32)data_readPieces(handle, data, (int32)size, kExtPiece);
	if (offset < 0) {
		data_closeData(handle);
		game_extHandle = data_openData(game_curExtFile, 1);
	}
	if (got != size) {
		free(data);
		error("game_loadExtData: %s: EXT item %d read %u of %u bytes", game_curTotFile, index, got, size);
	}
	// The top bit of width marks packed data. From here size means the unpacked length, which
	// sizeOut reports. A negative unpackedSize leaves out null and ends in the same error as a
	// failed unpacking.
	if (width & 0x8000) {
		const int32 unpacked = unpackedSize(data, size);
		byte *out = unpacked >= 0 ? (byte *)malloc(unpacked ? unpacked : 1) : nullptr;
		if (!out || unpackData(data, size, out, (uint32)unpacked) < 0) {
			free(out);
			free(data);
			error("game_loadExtData: %s: packed EXT item %d is damaged", game_curTotFile, index);
		}
		free(data);
		data = out;
		size = (uint32)unpacked;
	}
	if (sizeOut)
		*sizeOut = (int32)size;
	return data;
}

// Returns a pointer into the TOT or IM data, not a copy: the caller must not free it, and it goes
// stale when game_playTot frees that data after the script has run.
byte *game_loadTotResource(int16 id, uint32 *sizeOut) {
	if (!game_totResourceTable)
		error("game_loadTotResource: %s: resource %d asked for with no resource table", game_curTotFile, id);
	const uint16 count = le16(game_totResourceTable);
	if (id < 0 || id >= count)
		error("game_loadTotResource: %s: resource %d outside the table of %d", game_curTotFile, id, count);
	const byte *item = game_totResourceTable + 3 + kResourceItemSize * id;
	const int32 offset = (int32)le32(item);
	const uint32 itemSize = le16(item + 4);
	if (offset < 0) {
		// Coded as in game_loadExtData, but the number is an entry in the table of 32-bit offsets
		// that opens the IM file, not a byte position. -1 is entry 0, -3 is entry 2.
		const uint32 index = (uint32)(-(offset + 1));
		if (!game_imFileData || index >= game_imFileSize / 4 || le32(game_imFileData + index * 4) >= game_imFileSize)
			error("game_loadTotResource: %s: resource %d names IM entry %u outside the IM file", game_curTotFile, id,
			      index);
		const uint32 at = le32(game_imFileData + index * 4);
		if (sizeOut)
			*sizeOut = std::min(itemSize, game_imFileSize - at);
		return game_imFileData + at;
	}
	// Item offsets count from the end of the resource table, so its place in the TOT, its 3-byte
	// head and its items are added.
	const uint32 at = (uint32)(game_totResourceTable - game_totFileData) + 3 + kResourceItemSize * count + (uint32)offset;
	if (at >= game_totSize)
		error("game_loadTotResource: %s: resource %d at %u passes the end of the TOT", game_curTotFile, id, at);
	// The length is cut at the end of the TOT: 500 bytes claimed at 900 in a 1000-byte file are
	// reported as 100.
	if (sizeOut)
		*sizeOut = std::min(itemSize, game_totSize - at);
	return game_totFileData + at;
}

void game_loadSound(int16 slot) {
	// -1 means the script supplies the slot number, which must be read before the resource id that
	// follows it.
	if (slot == -1)
		slot = parse_parseValExpr();
	const int16 id = inter_load16();
	if (id == -1) {
		inter_skip(9);
		return;
	}
	if (slot < 0 || slot >= kSoundSlots) {
		warning("game_loadSound: %s: sound slot %d outside 0 to %d", game_curTotFile, slot, kSoundSlots - 1);
		return;
	}
	// The old sample goes before the new one is read, so the slot stays empty if loading gives up
	// below.
	freeSoundDesc(slot);
	byte *block;
	uint32 size;
	bool fromExt = false;
	if (id >= kExtIdBase) {
		int32 extSize = 0;
		block = game_loadExtData(id, nullptr, nullptr, &extSize);
		if (!block)
			return;
		size = (uint32)extSize;
		fromExt = true;
	} else {
		block = game_loadTotResource(id, &size);
	}
	// The 6-byte sound header stores numbers high byte first, unlike the tables: length in bytes 1
	// to 3, frequency in 4 and 5. There 0x2B, 0x11 means 11025.
	const uint32 sampleSize = size >= 6 ? (uint32)((block[1] << 16) | (block[2] << 8) | block[3]) : 0;
	const uint16 frequency = size >= 6 ? (uint16)((block[4] << 8) | block[5]) : 0;
	// Frequency 0 is refused because the timer value below is divided by it.
	if (size < 6 || frequency == 0) {
		warning("game_loadSound: %s: sound resource %d has %s", game_curTotFile, id,
		        size < 6 ? "no header" : "frequency 0");
		if (fromExt)
			free(block);
		return;
	}
	Snd_SoundDesc *desc = (Snd_SoundDesc *)calloc(1, sizeof(Snd_SoundDesc));
	if (!desc)
		error("game_loadSound: Out of memory");
	desc->handle = -1;
	desc->data = block + 6;
	// A length beyond the resource is cut to what follows the header: 1006 bytes claiming 2000
	// samples keep 1000.
	desc->size = (int32)(sampleSize > size - 6 ? size - 6 : sampleSize);
	if (sampleSize > size - 6)
		warning("game_loadSound: %s: sound resource %d claims %u bytes of %u", game_curTotFile, id, sampleSize,
		        size - 6);
	desc->frequency = (int16)frequency;
	// At frequency 11025 timerTicks is 1193180 / 11025 = 108 and inClocks is 110250 / 182 = 605,
	// both rounded down.
	desc->timerTicks = (int16)(1193180 / frequency);
	desc->inClocks = (int16)(frequency * 10 / 182);
	desc->flag = 0;
	desc->block = block;
	game_soundSamples[slot] = desc;
	game_soundFromExt[slot] = fromExt ? 1 : 0;
}

void game_freeSoundSlot(int16 slot) {
	if (slot == -1)
		slot = parse_parseValExpr();
	if (slot < 0 || slot >= kSoundSlots) {
		warning("game_freeSoundSlot: %s: sound slot %d outside 0 to %d", game_curTotFile, slot, kSoundSlots - 1);
		return;
	}
	freeSoundDesc(slot);
}

// Plays the TOT named in game_curTotFile, then those chained through game_totToLoad. Each round
// resets the tables, loads the files, runs the script and frees what was loaded. The name, script
// position and counter pointers are saved on entry and put back at the end. A skipPlay other than
// 0 plays nothing.
void game_playTot(int16 skipPlay) {
	int16 *oldNestLevel = inter_nestLevel;
	int16 *oldBreakFrom = inter_breakFromLevel;
	int16 *oldCaptureCounter = scen_captureCounter;
	byte *savedIP = inter_execPos;
	int16 nestLevel = 0, breakFrom = -1, captureCounter = 0;
	// The globals now point at locals of this call and must be put back before it ends, so leave
	// the loop with break, not return.
	inter_nestLevel = &nestLevel;
	inter_breakFromLevel = &breakFrom;
	scen_captureCounter = &captureCounter;
	char savedTotName[kTotNameSize];
	strcpy(savedTotName, game_curTotFile);

	if (skipPlay == 0) {
		while (!util_quitRequested) {
			memset(draw_fontToSprite, -1, sizeof(draw_fontToSprite));
			cd_stopPlaying();
			draw_animateCursor(4);
			inter_initControlVars();
			mult_initAll();
			mult_zeroMultData();

			for (int i = 0; i < 20; i++)
				draw_spritesArray[i] = nullptr;
			draw_spritesArray[kFrontSurface] = draw_frontSurface;
			draw_spritesArray[kBackSurface] = draw_backSurface;
			draw_spritesArray[kCursorSurface] = draw_cursorSprites;
			for (int i = 0; i < kSoundSlots; i++) {
				game_soundSamples[i] = nullptr;
				game_soundFromExt[i] = 0;
			}

			game_totTextData = nullptr;
			game_totResourceTable = nullptr;
			game_imFileData = nullptr;
			game_extTable = nullptr;
			game_extHandle = -1;
			game_totToLoad[0] = 0;

			if (game_curTotFile[0] == 0 && !game_totFileData)
				break;
			game_loadTotFile(game_curTotFile);
			// The TOT could not be loaded, so the chain ends. This break passes over the cleanup
			// below, at a point where no TOT, IM or EXT data is held yet.
			if (!game_totFileData) {
				draw_blitCursor();
				break;
			}

			replaceExtension(game_curImaFile, sizeof(game_curImaFile), game_curTotFile, ".ima");
			replaceExtension(game_curExtFile, sizeof(game_curExtFile), game_curTotFile, ".ext");
			debug(4, "IMA: %s", game_curImaFile);
			debug(4, "EXT: %s", game_curExtFile);

			const uint32 textOff = le32(game_totFileData + 48);
			if (textOff != kNoTable) {
				game_totTextData = game_totFileData + textOff;
				game_totTextSize = game_totSize - textOff;
			}
			const uint32 resOff = le32(game_totFileData + 52);
			if (resOff != kNoTable) {
				game_totResourceTable = game_totFileData + resOff;
				game_totResourceSize = game_totSize - resOff;
			}

			game_loadImFile();
			game_loadExtTable();

			inter_animDataSize = (int16)le16(game_totFileData + 56);
			const uint32 count = le32(game_totFileData + 44);
			if (count > kMaxVariables)
				error("game_playTot: %s: variable count %u is damaged", game_curTotFile, count);
			// A later TOT may need more cells than the first one made.
			inter_growVariables(count * 4);

			inter_setPos((int32)le32(game_totFileData + 100));
			inter_storeTime();
			// Cells 13 to 16 hand the configuration to the script, so they are filled after the
			// variables are grown and before it starts.
			WRITE_VAR(13, (uint32)(int32)useMouse);
			WRITE_VAR(14, (uint32)(int32)soundFlags);
			WRITE_VAR(15, (uint32)(int32)videoMode);
			WRITE_VAR(16, gameLanguage);

			inter_callSub(2);
			// Another TOT has been named, so the stop flag is cleared to let it run. A quit
			// request leaves the flag alone.
			if (game_totToLoad[0] != 0 && !util_quitRequested)
				inter_terminate = 0;

			draw_blitInvalidated();
			// Samples of the TOT's resources play from its data: they stop before it goes.
			for (int16 i = 0; i < kSoundSlots; i++)
				snd_stopSample(game_soundSamples[i]);
			free(game_totFileData);
			game_totFileData = nullptr;
			game_totSize = 0;
			game_totTextData = nullptr;
			game_totResourceTable = nullptr;
			free(game_imFileData);
			game_imFileData = nullptr;
			game_imFileSize = 0;
			free(game_extTable);
			game_extTable = nullptr;
			if (game_extHandle >= 0)
				data_closeData(game_extHandle);
			game_extHandle = -1;

			for (int16 i = 0; i < *scen_captureCounter; i++)
				game_capturePop(0);
			mult_checkFreeMult();
			mult_freeAll();

			for (int i = 0; i < 20; i++) {
				if (draw_spritesArray[i])
					vid_freeSurfDesc(draw_spritesArray[i]);
				draw_spritesArray[i] = nullptr;
			}
			snd_stopSound(0);
			// The TOT and IM data are already gone; freeSoundDesc leaves alone blocks that lay in
			// them and frees the EXT copies.
			for (int16 i = 0; i < kSoundSlots; i++)
				freeSoundDesc(i);

			if (game_totToLoad[0] == 0)
				break;
			strcpy(game_curTotFile, game_totToLoad);
		}
	}

	strcpy(game_curTotFile, savedTotName);
	inter_nestLevel = oldNestLevel;
	inter_breakFromLevel = oldBreakFrom;
	scen_captureCounter = oldCaptureCounter;
	inter_execPos = savedIP;
}

} // End of namespace Gob
