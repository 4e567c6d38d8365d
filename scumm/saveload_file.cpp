// Save-game files: "<target>.s<slot>" names, the header, thumbnail and information blocks, the
// save and load sequences around the engine state, and the light readers the choosers use.
#include "scumm/saveload.h"

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/savefile.h"
#include "common/scaler/thumbnail.h"
#include "common/system.h"
#include "common/util.h"
#include "graphics/surface.h"
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/imuse.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/serializer.h"
#include "scumm/sound.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace Scumm {

namespace {

const uint32 kTagTQRL = 0x5451524C; // "TQRL" read big-endian
const uint32 kTagTHMB = 0x54484D42;
const uint32 kTagBMHT = 0x424D4854; // "THMB" with its bytes reversed, as versions up to 54 may hold it
const uint32 kTagINFO = 0x494E464F;
const uint32 kThumbnailVersion = 1;
const uint32 kInfoVersion = 2;

// A running state kept in memory while a save file is read over it, to be put back when the
// file turns out to be damaged.
class StateBuffer : public Common::InSaveFile, public Common::OutSaveFile {
public:
	// Writes append at the end and leave _pos alone, so a serializer can fill the buffer first and
	// a second one can then read it from the beginning.
	uint32 write(const void *data, uint32 size) override {
		_bytes.insert(_bytes.end(), (const byte *)data, (const byte *)data + size);
		return size;
	}
	bool finalize() override { return true; }
	bool eos() const override { return _pos >= _bytes.size(); }
	uint32 read(void *data, uint32 size) override {
		// The count is cut to what is left. As _pos stays at or below the buffer's size, the
		// subtraction cannot wrap.
		const size_t n = size < _bytes.size() - _pos ? size : _bytes.size() - _pos;
		// At the end of the buffer there is no element at _pos to take the address of, so an empty
		// read must skip the copy.
		if (n)
			memcpy(data, &_bytes[_pos], n);
		_pos += n;
		return (uint32)n;
	}
	void skip(uint32 offset) override { _pos = offset < _bytes.size() - _pos ? _pos + offset : _bytes.size(); }

private:
	std::vector<byte> _bytes;
	// Read position. read() and skip() both stop it at the buffer's size, which their subtractions
	// rely on.
	size_t _pos = 0;
};

// A short read counts as a failure even when the stream reports no error, so a truncated file is
// caught here.
bool readExactly(Common::InSaveFile *file, void *data, uint32 n) {
	return file->read(data, n) == n && !file->hasIoError();
}

bool readU32BE(Common::InSaveFile *file, uint32 &v) {
	byte b[4];
	if (!readExactly(file, b, 4))
		return false;
	v = READ_BE_UINT32(b);
	return true;
}

void writeU32BE(Common::OutSaveFile *file, uint32 v) {
	byte b[4];
	WRITE_BE_UINT32(b, v);
	file->write(b, 4);
}

// The header from its 44 bytes, the name terminated.
SaveGameHeader parseHeader(const byte *raw) {
	// Byte orders are mixed: the tag is big-endian, the size and version little-endian.
	// saveState() writes the same layout, so the two must change together.
	SaveGameHeader hdr;
	hdr.type = READ_BE_UINT32(raw);
	hdr.size = READ_LE_UINT32(raw + 4);
	hdr.version = READ_LE_UINT32(raw + 8);
	memcpy(hdr.name, raw + 12, sizeof(hdr.name));
	// A damaged file may hold 32 name bytes without a terminator, and the name is later used as a
	// string.
	hdr.name[sizeof(hdr.name) - 1] = 0;
	return hdr;
}

// Local date and time as an information block stores them.
void localDateTime(time_t t, uint32 &date, uint16 &clock) {
	struct tm parts;
	if (!localtime_r(&t, &parts)) {
		date = 0;
		clock = 0;
		return;
	}
	// Day, month and year are packed from the top byte down. tm_mon counts from 0 and tm_year from
	// 1900, so 24 December 2003 becomes 0x180C07D3.
	date = ((uint32)parts.tm_mday << 24) | ((uint32)(parts.tm_mon + 1) << 16) | (uint32)(parts.tm_year + 1900);
	// The hour goes in the high byte and the minute in the low one: 17:05 becomes 0x1105.
	clock = (uint16)((parts.tm_hour << 8) | parts.tm_min);
}

} // End of anonymous namespace

// The caller's buffer must hold 256 bytes. Slot 3 gives "<target>.s03", or "<target>.c03" for a
// temporary save, so the two kinds do not overwrite each other.
void ScummEngine::makeSavegameName(char *out, int slot, bool temporary) {
	snprintf(out, 256, "%s.%c%.2d", _configTarget.c_str(), temporary ? 'c' : 's', slot);
}

// Nothing is written here; the request is just recorded, with 1 standing for a save and 2 for a
// load. The slot is narrowed to a byte, and a long name is cut to fit.
void ScummEngine::requestSave(int slot, const char *name, bool temporary) {
	assert(name);
	_pendingSlot = (byte)slot;
	_pendingIsTemporary = temporary;
	_pendingSaveLoad = 1;
	snprintf(_pendingSaveName, sizeof(_pendingSaveName), "%s", name);
}

void ScummEngine::requestLoad(int slot) {
	_pendingSlot = (byte)slot;
	_pendingIsTemporary = false;
	_pendingSaveLoad = 2;
}

void ScummEngine::listSavegames(bool *marks, int num) {
	char prefix[256];
	// Slot 99 is used because it prints as exactly two digits. Cutting those two off leaves
	// "<target>.s", the prefix shared by the normal saves.
	makeSavegameName(prefix, 99, false);
	prefix[strlen(prefix) - 2] = 0;
	getSaveFileManager()->listSavefiles(prefix, marks, num);
}

// ---- the leading blocks ----

void ScummEngine::writeThumbnailBlock(Common::OutSaveFile *file) {
	// A block is written even when no picture can be taken, because loadState() refuses files of
	// this version that lack one.
	Graphics::Surface thumb = {};
	if (!createThumbnailFromScreen(&thumb) || thumb.bytesPerPixel != 2)
		thumb.create(160, 120, 2);

	writeU32BE(file, kTagTHMB);
	// The size covers the whole block, including the tag and the size field itself. Readers that
	// have consumed those two therefore skip size - 8 bytes.
	writeU32BE(file, kThumbnailHeaderSize + (uint32)thumb.w * thumb.h * 2);
	file->writeByte((byte)kThumbnailVersion);
	file->writeUint16BE(thumb.w);
	file->writeUint16BE(thumb.h);
	file->writeByte(2);

	std::vector<byte> row((size_t)thumb.w * 2);
	for (int y = 0; y < thumb.h; y++) {
		// Rows are found through the pitch, which may be larger than the visible width, while the
		// file holds the pixels without gaps.
		const byte *src = (const byte *)thumb.pixels + y * thumb.pitch;
		for (int x = 0; x < thumb.w; x++) {
			uint16 pixel;
			memcpy(&pixel, src + 2 * x, 2);
			// Pixels are stored high byte first, so the file does not depend on the byte order of
			// the machine that saved it.
			WRITE_BE_UINT16(&row[2 * x], pixel);
		}
		if (!row.empty())
			file->write(row.data(), (uint32)row.size());
	}
	thumb.free();
}

// Expects the file to stand at the block's tag. The returned surface belongs to the caller; null
// means that there is no usable picture.
Graphics::Surface *ScummEngine::readThumbnailBlock(Common::InSaveFile *file) {
	uint32 tag, size;
	if (!readU32BE(file, tag) || (tag != kTagTHMB && tag != kTagBMHT))
		return nullptr;
	byte head[6];
	if (!readU32BE(file, size) || !readExactly(file, head, 1))
		return nullptr;
	// The layout of later versions is unknown, so the rest of the block is skipped. Nine bytes are
	// already read: tag, size and version. The test keeps a smaller size from wrapping in the
	// subtraction.
	if (head[0] >= 2) {
		if (size > 9)
			file->skip(size - 9);
		warning("Loading a newer thumbnail version");
		return nullptr;
	}
	if (!readExactly(file, head + 1, 5))
		return nullptr;
	const uint16 width = READ_BE_UINT16(head + 1);
	const uint16 height = READ_BE_UINT16(head + 3);
	const byte bpp = head[5];
	if (bpp != 2) {
		if (size > kThumbnailHeaderSize)
			file->skip(size - kThumbnailHeaderSize);
		return nullptr;
	}
	// The size must be the one the picture needs, and the picture one the back end could
	// have made: a damaged header asks for no memory.
	if (width == 0 || height == 0 || width > kMaxThumbnailSide || height > kMaxThumbnailSide ||
	    size != kThumbnailHeaderSize + (uint32)width * height * 2) {
		warning("The thumbnail's size is damaged");
		return nullptr;
	}

	std::vector<byte> data((size_t)width * height * 2);
	if (!readExactly(file, data.data(), (uint32)data.size()))
		return nullptr;

	Graphics::Surface *thumb = new Graphics::Surface();
	memset(thumb, 0, sizeof(*thumb));
	thumb->create(width, height, 2);
	for (int y = 0; y < height; y++) {
		byte *dst = (byte *)thumb->pixels + y * thumb->pitch;
		const byte *src = &data[(size_t)y * width * 2];
		for (int x = 0; x < width; x++) {
			const byte b0 = src[2 * x], b1 = src[2 * x + 1];
			// The two bytes form a 5-6-5 pixel, widened to 8 bits a channel and converted to the
			// screen's own format. For 0x07 0xE0, red is 0, green is (0xE0 | 0x1C) & 0xFC = 0xFC,
			// and blue is 0.
			const uint16 color = _system->RGBToColor(b0 & 0xF8, ((b0 << 5) | (b1 >> 3)) & 0xFC, (b1 << 3) & 0xFF);
			memcpy(dst + 2 * x, &color, 2);
		}
	}
	return thumb;
}

void ScummEngine::writeInfoBlock(Common::OutSaveFile *file) {
	// _playTimeOrigin is the uptime second at which play time would have been zero. With an origin
	// of 380 and an uptime of 560, 180 seconds are stored.
	const uint32 playtime = _system->getMillis() / 1000 - _playTimeOrigin;
	const time_t now = time(nullptr);
	uint32 date;
	uint16 clock;
	localDateTime(now, date, clock);

	writeU32BE(file, kTagINFO);
	writeU32BE(file, kInfoVersion);
	writeU32BE(file, kInfoBlockSize);
	writeU32BE(file, (uint32)now);
	writeU32BE(file, playtime);
	writeU32BE(file, date);
	file->writeUint16BE(clock);
}

// Expects the file to stand at the block's tag. The result is cleared first but may be partly
// filled on failure, so use it just when true is returned.
bool ScummEngine::readInfoBlock(Common::InSaveFile *file, SaveInfo *info) {
	memset(info, 0, sizeof(*info));
	uint32 tag, version, size, timestamp, playtime;
	if (!readU32BE(file, tag) || tag != kTagINFO)
		return false;
	if (!readU32BE(file, version) || !readU32BE(file, size))
		return false;
	// Version 2 has a fixed size, so a different one means damage. Other versions may be longer,
	// and their surplus is skipped at the end.
	if (version == 2 && size != kInfoBlockSize) {
		warning("Info section is corrupt");
		return false;
	}
	if (!readU32BE(file, timestamp) || !readU32BE(file, playtime))
		return false;
	// Version 1 holds no date or clock fields, so both are worked out from the timestamp, in this
	// machine's time zone.
	if (version == 1) {
		localDateTime((time_t)timestamp, info->date, info->time);
	} else {
		byte b[2];
		if (!readU32BE(file, info->date) || !readExactly(file, b, 2))
			return false;
		info->time = READ_BE_UINT16(b);
	}
	info->playtime = playtime;
	if (size > kInfoBlockSize)
		file->skip(size - kInfoBlockSize);
	return !file->hasIoError();
}

// ---- the choosers' readers ----

namespace {

// The normal save of the slot with its header read. Null when the file cannot be opened
// (opened false) or is shorter than a header (opened true).
Common::InSaveFile *openWithHeader(ScummEngine *vm, int slot, SaveGameHeader &hdr, bool &opened) {
	char filename[256];
	vm->makeSavegameName(filename, slot, false);
	std::unique_ptr<Common::InSaveFile> file(vm->getSaveFileManager()->openForLoading(filename));
	// Set before the header is read, so the caller can tell a missing save from a truncated one,
	// as both give null.
	opened = file != nullptr;
	byte raw[kSaveGameHeaderSize];
	if (!file || !readExactly(file.get(), raw, sizeof(raw)))
		return nullptr;
	hdr = parseHeader(raw);
	return file.release();
}

} // End of anonymous namespace

// The buffer must hold the 32 bytes of a header name. On failure it holds a reason to show, or
// stays empty when the file could not be opened.
bool ScummEngine::getSavegameName(int slot, char *description) {
	description[0] = 0;
	SaveGameHeader hdr;
	bool opened;
	std::unique_ptr<Common::InSaveFile> file(openWithHeader(this, slot, hdr, opened));
	if (!opened)
		return false;
	if (!file || hdr.type != kTagTQRL) {
		strcpy(description, "Invalid savegame");
		return false;
	}
	if (hdr.version < kMinSavegameVersion || hdr.version > kSavegameVersion) {
		strcpy(description, "Invalid version");
		return false;
	}
	if (hdr.version <= 56 && _heversion >= 60) {
		strcpy(description, "Unsupported version");
		return false;
	}
	memcpy(description, hdr.name, sizeof(hdr.name));
	return true;
}

// The caller owns the returned surface. Saves older than kFirstThumbnailVersion have no such block
// and give null.
Graphics::Surface *ScummEngine::getSlotThumbnail(int slot) {
	SaveGameHeader hdr;
	bool opened;
	std::unique_ptr<Common::InSaveFile> file(openWithHeader(this, slot, hdr, opened));
	if (!file || hdr.type != kTagTQRL || hdr.version < kFirstThumbnailVersion)
		return nullptr;
	return readThumbnailBlock(file.get());
}

bool ScummEngine::getSlotInfo(int slot, SaveInfo *info) {
	SaveGameHeader hdr;
	bool opened;
	std::unique_ptr<Common::InSaveFile> file(openWithHeader(this, slot, hdr, opened));
	if (!file || hdr.type != kTagTQRL || hdr.version < kFirstInfoVersion)
		return false;
	uint32 tag, size;
	if (!readU32BE(file.get(), tag) || !(tag == kTagTHMB || (tag == kTagBMHT && hdr.version <= 54)))
		return false;
	if (!readU32BE(file.get(), size) || size < 8)
		return false;
	// The picture is passed over unread: the size includes the 8 bytes of tag and size already
	// consumed, and what follows is the information block.
	file->skip(size - 8);
	return readInfoBlock(file.get(), info);
}

// ---- saving ----

bool ScummEngine::saveState(int slot, bool temporary) {
	char filename[256];
	makeSavegameName(filename, slot, temporary);
	std::unique_ptr<Common::OutSaveFile> file(getSaveFileManager()->openForSaving(filename));
	if (!file)
		return false;

	byte raw[kSaveGameHeaderSize] = {};
	WRITE_BE_UINT32(raw, kTagTQRL);
	WRITE_LE_UINT32(raw + 4, 0);
	WRITE_LE_UINT32(raw + 8, kSavegameVersion);
	memcpy(raw + 12, _pendingSaveName, sizeof(_pendingSaveName));
	raw[12 + 31] = 0;
	file->write(raw, sizeof(raw));

	writeThumbnailBlock(file.get());
	writeInfoBlock(file.get());

	Serializer s(nullptr, file.get(), kSavegameVersion);
	// saveOrLoad() takes no argument for the kind of save, so the flag is set around the call and
	// cleared right after it.
	_saveTemporaryState = temporary;
	saveOrLoad(&s);
	_saveTemporaryState = false;

	// The slot's old file stays until the new one is whole and in its place.
	file->flush();
	// The order matters: finalize() is reached just when neither the serializer nor the file has
	// failed.
	const bool ok = !s.failed() && !file->hasIoError() && file->finalize();
	file.reset();
	if (!ok) {
		debug(1, "State save as '%s' FAILED", filename);
		return false;
	}
	debug(1, "State saved as '%s'", filename);
	return true;
}

// ---- loading ----

void ScummEngine::prepareForStateLoad(bool temporary) {
	// A temporary load whose state leaves out the sounds must not lose the ones in memory. Their
	// resources are spared below, and they keep playing if there is an _imusePlayer.
	const bool keepSounds = temporary && !_saveSoundFlag;
	if (_soundFrontEnd && !(_imusePlayer && keepSounds))
		_soundFrontEnd->stopAllSounds();
	if (_imuseDigitalPlayer) {
		_imuseDigitalPlayer->stopAllSounds();
		_imuseDigitalPlayer->resetState();
	}
	if (_soundFrontEnd) {
		_soundFrontEnd->stopCD();
		_soundFrontEnd->pauseSounds(true);
	}
	closeRoom();

	if (_inventory)
		memset(_inventory, 0, sizeof(uint16) * _numInventory);
	if (_newNames)
		memset(_newNames, 0, sizeof(uint16) * _newNameCount);
	clearGfxUsageBits();

	for (int type = rtFirst; type <= rtLast; type++) {
		if (type == rtTemp || type == rtBuffer || (type == rtSound && keepSounds))
			continue;
		for (int idx = 0; idx < res.num[type]; idx++)
			res.nukeResource(type, idx);
	}

	initEngineVariables();
	if (_gameFeatures & GF_OLD_BUNDLE)
		loadCharset(0);
}

void ScummEngine::rebuildAfterStateLoad() {
	// A game saved before its first room has no room blocks to find.
	if (_roomResource != 0)
		initRoomSubBlocks();
	if (!(_gameFeatures & GF_XY_CAMERA))
		camera._previous.x = camera._cur.x;

	// The saved split is noted before the screens are set up at full height for clearing, so that
	// the second initScreens() call can bring it back.
	const int mainTop = _mainTop, mainBottom = _mainBottom;
	initScreens(0, _screenHeight);
	VirtScreen &main = _virtScreens[kMainVirtScreen];
	if (main.pixels)
		memset(main.pixels, 0, (size_t)main.pitch * main.h);
	main.setDirtyRange(0, main.h);
	updateDirtyScreen(kMainVirtScreen);
	updatePalette();
	initScreens(mainTop, mainBottom);

	_fullRedraw = true;
	// The verb band was cleared with the screens: the next tick draws every verb again.
	_fullScreenRefresh = true;
	clearCharsetMask();
	if (_charset)
		_charset->clearTextSurface();
	// Resources were freed and loaded again, so a code pointer from before the load must not be
	// reused.
	_lastCodePtr = nullptr;
	clearDrawObjectQueue();
	_verbMouseOver = 0;
	cameraMoved();
	if (_roomResource != 0)
		initBGBuffers(_roomHeight);

	// An index of 0xFF marks a variable this game does not have, so it must be tested before VAR()
	// is used.
	if (VAR_ROOM_FLAG != 0xFF)
		VAR(VAR_ROOM_FLAG) = 1;
	// The player's current subtitle setting replaces the value that came with the save.
	if (VAR_VOICE_MODE != 0xFF)
		VAR(VAR_VOICE_MODE) = Common::ConfigManager::instance().getBool("subtitles") ? 1 : 0;
}

// Works in three stages. Header, thumbnail and information are checked while the running game is
// untouched; the running state is then copied to memory and the file read over it; last, the
// result is checked and either completed or replaced by the copy. Returns false both when refused
// early and when the old game was put back.
bool ScummEngine::loadState(int slot, bool temporary) {
	char filename[256];
	makeSavegameName(filename, slot, temporary);
	std::unique_ptr<Common::InSaveFile> file(getSaveFileManager()->openForLoading(filename));
	if (!file)
		return false;

	byte raw[kSaveGameHeaderSize];
	if (!readExactly(file.get(), raw, sizeof(raw)) || parseHeader(raw).type != kTagTQRL) {
		warning("Invalid savegame '%s'", filename);
		return false;
	}
	const SaveGameHeader hdr = parseHeader(raw);
	// A version above the newest is tried with its bytes reversed before it is rejected: 50 stored
	// high byte first reads as 0x32000000 and turns back into 50.
	uint32 version = hdr.version;
	// A file of the other byte order.
	if (version > kSavegameVersion)
		version = __builtin_bswap32(version);
	if (version < kMinSavegameVersion || version > kSavegameVersion) {
		warning("Invalid version of '%s'", filename);
		return false;
	}
	if (version <= 49 && _heversion >= 71) {
		warning("Unsupported version of '%s'", filename);
		return false;
	}

	if (version >= kFirstThumbnailVersion) {
		uint32 tag, size;
		if (!readU32BE(file.get(), tag) || !(tag == kTagTHMB || (tag == kTagBMHT && version <= 54)) ||
		    !readU32BE(file.get(), size) || size < 8) {
			warning("Can not load thumbnail");
			return false;
		}
		file->skip(size - 8);
	}

	const uint32 now = _system->getMillis() / 1000;
	// Without an information block, play time starts from zero at this load.
	uint32 playTimeOrigin = now;
	if (version >= kFirstInfoVersion) {
		SaveInfo info;
		if (!readInfoBlock(file.get(), &info)) {
			warning("Info section could not be found");
			return false;
		}
		// At uptime 500 with 120 seconds played, the origin is 380. If more was played than the
		// uptime, the unsigned result wraps, and the later subtraction in writeInfoBlock() undoes
		// it.
		playTimeOrigin = now - info.playtime;
	}
	if (version == 7)
		version = 8;

	// The running game, to be put back when the file's state turns out to be damaged.
	StateBuffer running;
	{
		// The copy uses the current version, not the file's, and must be read back with the same
		// one. It has to be taken before prepareForStateLoad() discards the state.
		Serializer keep(nullptr, &running, kSavegameVersion);
		_saveTemporaryState = false;
		saveOrLoad(&keep);
	}

	prepareForStateLoad(temporary);
	// Holds the first problem found. Later checks run just while it is null, since they rely on
	// the earlier ones having passed.
	const char *damage;
	{
		Serializer s(file.get(), nullptr, version);
		_saveTemporaryState = temporary;
		saveOrLoad(&s);
		_saveTemporaryState = false;
		damage = s.failed() ? s.failure() : nullptr;
		if (!damage && !file->readToEnd())
			damage = "the file is damaged";
		if (!damage)
			damage = checkLoadedState();
		if (!damage && _roomResource != 0 && !getResourceAddress(_heversion >= 70 ? rtRoomImage : rtRoom, _roomResource))
			damage = "the room is missing";
		// The room's blocks can be located once its resource is known to be present, and
		// checkLoadedRoom() comes after they have been set up. Room 0 has none and is accepted.
		if (!damage && _roomResource != 0) {
			initRoomSubBlocks();
			damage = checkLoadedRoom();
		}
	}
	file.reset();

	if (damage) {
		warning("Failed to load game state from file '%s': %s", filename, damage);
		// The copy was made as a full save, so everything is cleared as for a normal load, even if
		// the failed one was temporary.
		prepareForStateLoad(false);
		Serializer back(&running, nullptr, kSavegameVersion);
		saveOrLoad(&back);
		// There is no further copy to fall back on, so a failure here ends the program.
		if (back.failed() || checkLoadedState())
			error("The running game could not be put back after a damaged save");
		// Marks the whole palette as changed before rebuildAfterStateLoad() calls updatePalette().
		setDirtyColors(0, 255);
		rebuildAfterStateLoad();
		if (_soundFrontEnd)
			_soundFrontEnd->pauseSounds(false);
		return false;
	}

	// Set this late so that a refused or damaged file leaves the running game's play time and save
	// name alone.
	_playTimeOrigin = playTimeOrigin;
	_dialogOpenedAt = now;
	memcpy(_pendingSaveName, hdr.name, sizeof(_pendingSaveName));

	// The saved cursor goes to the platform and the pointer to where it was saved; only
	// once the state is known sound, as its cursor size may be damaged.
	if (version >= 20) {
		updateCursor();
		_system->warpMouse(_mousePos.x, _mousePos.y);
	}

	applyVolumeSettings();

	if (_gamePlatform == Common::kPlatformNES) {
		// Saves before version 47 fall back to costume set 0.
		if (version < 47)
			_nesCostumeSet = 0;
		loadNESCostumeSet(_nesCostumeSet);
	}
	if (_screenTopLine < 0)
		_screenTopLine = 0;
	if (version <= 32 && (_version == 7 || _version == 8)) {
		if (VAR_DEFAULT_TALK_DELAY != 0xFF)
			VAR(VAR_DEFAULT_TALK_DELAY) = 60;
		// Object numbers start at 0, so the variable gets the highest number, not the count.
		if (_version == 7 && VAR_NUM_GLOBAL_OBJS != 0xFF)
			VAR(VAR_NUM_GLOBAL_OBJS) = _numGlobalObjects - 1;
	}
	if (version <= 29) {
		if (_version == 8 && VAR_CHARINC != 0xFF)
			VAR(VAR_CHARINC) = (_gameFeatures & GF_DEMO_VERSION) ? 3 : 1;
		// Brings the delay of old saves to the present scale: 60 becomes 3.
		_textSpeedDelay /= 20;
	}
	if (version <= 27 && _version == 8) {
		// Older saves kept the camera variables among the global variables 101 to 110.
		const byte cameraVars[] = {VAR_CAMERA_MIN_X,        VAR_CAMERA_MAX_X,        VAR_CAMERA_MIN_Y,
		                           VAR_CAMERA_MAX_Y,        VAR_CAMERA_THRESHOLD_X,  VAR_CAMERA_THRESHOLD_Y,
		                           VAR_CAMERA_SPEED_X,      VAR_CAMERA_SPEED_Y,      VAR_CAMERA_ACCEL_X,
		                           VAR_CAMERA_ACCEL_Y};
		// The table's order is the mapping: entry 0 takes global variable 101, entry 9 takes 110.
		// Entries are passed over when the game lacks the camera variable or has too few globals.
		for (int i = 0; i < 10; i++)
			if (cameraVars[i] != 0xFF && 101 + i < _numVariables)
				VAR(cameraVars[i]) = _globalVars[101 + i];
	}
	if (version <= 21) {
		for (int i = 1; i < res.num[rtScaleTable]; i++)
			if (res.address[rtScaleTable][i])
				convertScaleTableToScaleSlot(i);
	}
	if (!setupFixedPalette())
		setDirtyColors(0, 255);
	if (version <= 34 && _gameId == GID_MANIAC && _version == 1)
		resetV1ActorTalkColor();

	rebuildAfterStateLoad();

	debug(1, "State loaded from '%s'", filename);
	if (_soundFrontEnd)
		_soundFrontEnd->pauseSounds(false);
	// Moves the origin forward by the time the load took, so it does not count as play: begun at
	// second 500 and done at 503, the origin grows by 3.
	_playTimeOrigin += _system->getMillis() / 1000 - _dialogOpenedAt;
	_dialogOpenedAt = 0;
	return true;
}

} // End of namespace Scumm
