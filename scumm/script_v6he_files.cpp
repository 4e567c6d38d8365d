// Humongous: the files the games keep by slot (scores, options, progress), their INI settings
// kept in the game's configuration domain, and the ini-format configuration files of HE 8.0.
#include "common/config-file.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/savefile.h"
#include "common/util.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Scumm {

namespace {

// Keys of the program itself: a game script must not change where it runs from or saves to.
const char *const kProgramKeys[] = {
	"path", "savepath", "gameid", "extrapath", "description", "language", "platform", "music_driver",
	"boot_param", "save_slot", "config", "debuglevel", "gfx_mode", "fullscreen", "aspect_ratio",
	"output_rate", "music_volume", "sfx_volume", "speech_volume", "master_volume", "autosave_period",
	"versioninfo", "lastselectedgame", "talkspeed", "subtitles", "render_mode", "cdrom", "joystick_num",
	"native_mt32", "enable_gs", "multi_midi", "alsa_port", "tempo", "gui_theme", "disable_dithering",
	"nosubtitles", "demo_mode", "copy_protection", "plugin",
};

// The names a script may never set by the string INI opcode.
const char *const kGameOwnKeys[] = {"HETest", "Version", "TextOn", "DownLoadPath", "GameResourcePath", "SaveGamePath"};

// The comparison ignores case, so "SavePath" matches the listed "savepath". The whole name has to
// match: "savepath2" is not found.
bool inList(const char *key, const char *const *list, int count) {
	for (int i = 0; i < count; i++)
		if (!strcasecmp(key, list[i]))
			return true;
	return false;
}

// The leading number of a setting, 0 when it has none; never fatal on text.
int settingNumber(const char *key) {
	// The value is fetched as text and parsed here, so a setting of "640x480" gives 640 and one of
	// "yes" gives 0.
	const Common::String &v = Common::ConfigManager::instance().get(key);
	return (int)strtol(v.c_str(), nullptr, 10);
}

// A folder and a file name in it.
Common::String joinPath(const char *folder, const Common::String &file) {
	// A separator is added only where one is needed: "saves" and "saves/" both give "saves/a.ini"
	// for the file "a.ini". A null or empty folder gives the bare file name, with no leading slash
	// that would turn it into a path from the root.
	Common::String path(folder ? folder : "");
	if (!path.isEmpty() && path[path.size() - 1] != '/')
		path += '/';
	return path + file;
}

// Keys reach the configuration file as its own lines: they must be names it can read back.
bool isStorableKey(const char *key) {
	// The empty key is tested on its own, ahead of the name check. Both INI readers and writers go
	// through here before they touch the configuration with a key from a script.
	return *key && Common::ConfigFile::isValidName(key);
}

} // End of anonymous namespace

bool ScummEngine_v60he::isProgramSettingKey(const char *key) {
	return inList(key, kProgramKeys, ARRAYSIZE(kProgramKeys));
}

// Reduces a script's path to a bare file name in name. The result is false, with a warning, when
// no usable name is left; name has been overwritten by then, so callers that open files must test
// the result first.
bool ScummEngine_v60he::heFileName(const char *path, Common::String &name) {
	// Only the last part of a DOS, Windows or Unix path is used: the game's own folders do
	// not exist here, and nothing may reach outside the save and game folders.
	const char *part = path;
	// Each separator moves the start of the name past itself, so the last one wins:
	// "C:\GAMES\hi.dat" and "c:hi.dat" both give "hi.dat". A colon counts only as the second
	// character, where a drive letter puts it; elsewhere it stays part of the name.
	for (const char *p = path; *p; p++)
		if (*p == '\\' || *p == '/' || (*p == ':' && p == path + 1))
			part = p + 1;
	name = part;
	// A path that ends in a separator leaves an empty name, and "." and ".." are folders, the
	// latter one that leads out of the permitted folder.
	if (name.isEmpty() || name == "." || name == "..") {
		warning("Refusing the game's file name '%s'", path);
		return false;
	}
	return true;
}

// Turns a slot number from a script into its file. The number is range-checked before it indexes
// the array, and a closed slot counts as invalid too. Callers get a null pointer after the warning
// and have to carry on without a file, still pushing a result where the opcode owes one.
Common::File *ScummEngine_v60he::heFileSlot(int slot, const char *op) {
	if (slot < 0 || slot >= ARRAYSIZE(_heFileSlots) || !_heFileSlots[slot].isOpen()) {
		warning("%s: file slot %d is not open", op, slot);
		return nullptr;
	}
	return &_heFileSlots[slot];
}

// ---- HE 6.0 to 7.1 ----

namespace {

// The inline script string expanded into buf; the code pointer passes it.
void inlineString(ScummEngine &e, byte *buf, int capacity) {
	// The text is expanded from the current position first, and only then does the pointer move
	// past the string and its terminator. With the order swapped, the conversion would start at
	// the bytes that follow the string.
	e.convertMessageToString(e._scriptPointer, buf, capacity);
	e._scriptPointer += e.resourceStringLength(nullptr) + 1;
}

} // End of anonymous namespace

void ScummEngine_v60he::o60_openFile() {
	byte raw[100];
	// The name is embedded in the script code while the mode lies on the stack. Both are consumed
	// before anything can fail, so a refused name leaves the script at its next instruction.
	inlineString(*this, raw, sizeof(raw));
	const int mode = pop();
	if (mode != 1 && mode != 2)
		error("o60_openFile(): wrong open file mode %d", mode);
	Common::String name;
	int slot = -1;
	// The lowest closed slot is taken, so a number is handed out again once its file has been
	// closed. With every slot open the search leaves -1, which the script receives as a failed
	// open.
	for (int i = 0; i < ARRAYSIZE(_heFileSlots); i++)
		if (!_heFileSlots[i].isOpen()) {
			slot = i;
			break;
		}
	if (slot != -1 && heFileName((const char *)raw, name)) {
		Common::File &f = _heFileSlots[slot];
		const char *savePath = _saveFileMan->getSavePath();
		// Reading tries the save folder first, so a file the game has written there hides one of
		// the same name elsewhere. Writing goes to the save folder alone.
		if (mode == 1) {
			if (!f.open(name.c_str(), Common::File::kFileReadMode, savePath))
				f.open(name.c_str(), Common::File::kFileReadMode);
		} else {
			f.open(name.c_str(), Common::File::kFileWriteMode, savePath);
		}
		// From here on -1 is the single sign of failure, whether no slot was free, the name was
		// refused or the file did not open.
		if (!f.isOpen())
			slot = -1;
	} else {
		slot = -1;
	}
	push(slot);
}

void ScummEngine_v60he::o60_closeFile() {
	const int slot = pop();
	// A script may pass on the -1 of a failed open; that is ignored without the warning heFileSlot
	// would give.
	if (slot == -1)
		return;
	if (Common::File *f = heFileSlot(slot, "o60_closeFile"))
		f->close();
}

void ScummEngine_v60he::o60_readFile() {
	int32 size = pop();
	const int slot = pop();
	// This one game on PC uses the opposite sign: its 1 and 2 become the -1 and -2 tested below,
	// and its negative array sizes become positive counts.
	if (_gameId == GID_FBEAR && _gamePlatform == Common::kPlatformPC)
		size = -size;
	// The slot is looked up here only for single values. For arrays readFileIntoArray makes its
	// own lookup, so a bad slot is warned about once.
	Common::File *f = (size == -1 || size == -2) ? heFileSlot(slot, "o60_readFile") : nullptr;
	if (size == -2)
		push(f ? f->readUint16LE() : 0);
	else if (size == -1)
		push(f ? f->readByte() : 0);
	else
		push(readFileIntoArray(slot, size));
}

void ScummEngine_v60he::o60_writeFile() {
	int32 size = pop();
	const int value = pop();
	const int slot = pop();
	if (_gameId == GID_FBEAR && _gamePlatform == Common::kPlatformPC)
		size = -size;
	// The size selects the meaning of value: with -1 it is a byte and with -2 a little-endian word
	// to write. With any other size it is the id of an array, and the size itself has no further
	// use.
	if (size == -1 || size == -2) {
		Common::File *f = heFileSlot(slot, "o60_writeFile");
		if (f && size == -2)
			f->writeUint16LE((uint16)value);
		else if (f)
			f->writeByte((byte)value);
	} else {
		writeArrayToFile(slot, value);
	}
}

// Gives the start of an array's data, past its 6-byte header, and its length in size. When the
// result is null, size is left as it was, so it must not be read then.
byte *ScummEngine_v60he::heArrayBytes(int arrayId, uint32 *size) {
	if (arrayId <= 0 || arrayId >= _numArray)
		return nullptr;
	byte *p = getResourceAddress(rtString, arrayId);
	if (!p || ResourceManager::blockSize(p) < 6)
		return nullptr;
	const ArrayHeader *ah = (const ArrayHeader *)p;
	// The length the header claims is capped by the real block. A 10 by 2 word array claims 40
	// bytes; if its block is 36 bytes in total, only 30 are reported.
	const uint32 claimed = (uint32)ah->dim1() * ah->dim2() * (ah->type() == kArrayTypeInt ? 2 : 1);
	*size = MIN<uint32>(claimed, ResourceManager::blockSize(p) - 6);
	return p + 6;
}

int ScummEngine_v60he::readFileIntoArray(int slot, int32 size) {
	Common::File *f = heFileSlot(slot, "readFileIntoArray");
	// A script names the size: only what the file still holds is read.
	const uint32 rest = f ? f->size() - MIN(f->pos(), f->size()) : 0;
	// Zero and negative sizes both mean everything that is left. With 40 bytes remaining, a
	// request for 100 or for 0 reads 40, and a request for 16 reads 16. Without a file the
	// remainder is 0, and an array is still defined.
	if (size == 0 || (uint32)size > rest || size < 0)
		size = (int32)rest;
	// Variable 0 carries the result: defineArray leaves the new array's id there, and it is read
	// back at the end to be pushed by the opcode.
	writeVar(0, 0);
	ArrayHeader *ah = defineArray(0, kArrayTypeByte, 0, size);
	if (f && size > 0)
		f->read(ah->data(), size);
	return readVar(0);
}

void ScummEngine_v60he::writeArrayToFile(int slot, int arrayId) {
	Common::File *f = heFileSlot(slot, "writeArrayToFile");
	const ArrayHeader *ah = arrayId > 0 && arrayId < _numArray ? (const ArrayHeader *)getResourceAddress(rtString, arrayId) : nullptr;
	if (!f || !ah)
		return;
	// The element count, also of word arrays, never more than the block holds.
	const uint32 count = MIN<uint32>((uint32)ah->dim1() * ah->dim2(), ResourceManager::blockSize(ah->raw) - 6);
	f->write(ah->data(), count);
}

void ScummEngine_v60he::o60_deleteFile() {
	byte raw[100];
	inlineString(*this, raw, sizeof(raw));
	Common::String name;
	heFileName((const char *)raw, name);
	debug(1, "stub o60_deleteFile(\"%s\")", name.c_str());
}

void ScummEngine_v60he::o60_rename() {
	byte from[100], to[100];
	inlineString(*this, from, sizeof(from));
	inlineString(*this, to, sizeof(to));
	Common::String a, b;
	heFileName((const char *)from, a);
	heFileName((const char *)to, b);
	debug(1, "stub o60_rename(\"%s\" to \"%s\")", a.c_str(), b.c_str());
}

namespace {

// The seek of both seek opcodes; false for a mode they do not know.
bool seekSlot(ScummEngine_v60he &e, const char *op) {
	// The stack gives the arguments back in reverse: mode, then offset, then slot. All three are
	// popped before the slot is judged, so the stack is level on each path that returns true.
	const int mode = e.pop();
	const int offset = e.pop();
	const int slot = e.pop();
	// A slot of -1 counts as handled even when the mode is unknown, because this test comes first.
	if (slot == -1)
		return true;
	const int whence = mode == 1 ? SEEK_SET : mode == 2 ? SEEK_CUR : mode == 3 ? SEEK_END : -1;
	if (whence < 0) {
		// The unknown mode goes back on the stack for the calling opcode, which pops it again as
		// the number in its error message.
		e.push(mode);
		return false;
	}
	if (Common::File *f = e.heFileSlot(slot, op))
		f->seek(offset, whence);
	return true;
}

} // End of anonymous namespace

void ScummEngine_v60he::o60_seekFilePos() {
	if (!seekSlot(*this, "o60_seekFilePos"))
		error("o60_seekFilePos: default case %d", pop());
}

void ScummEngine_v70he::o70_seekFilePos() {
	if (!seekSlot(*this, "o70_seekFilePos"))
		error("o70_seekFilePos: default case 0x%x", pop());
}

void ScummEngine_v60he::o60_readFilePos() {
	const int slot = pop();
	// A file that was never opened reports position 0 without a warning; a closed or out-of-range
	// slot also gives 0, but with one.
	if (slot == -1) {
		push(0);
		return;
	}
	Common::File *f = heFileSlot(slot, "o60_readFilePos");
	push(f ? (int)f->pos() : 0);
}

void ScummEngine_v70he::o70_setFilePath() {
	byte raw[100];
	inlineString(*this, raw, sizeof(raw));
	debug(1, "stub o70_setFilePath(%s)", raw);
}

void ScummEngine_v70he::o70_readINI() {
	byte option[256];
	inlineString(*this, option, sizeof(option));
	const int type = pop();
	const char *key = (const char *)option;
	switch (type) {
	case 1:
		// Two names are answered without looking up a setting of that name: "NoPrinting" is 1
		// whatever the configuration says, and "TextOn" follows the user's subtitles setting. The
		// match is case-sensitive, and it applies only to number reads, not to the string case
		// below.
		if (!strcmp(key, "NoPrinting"))
			push(1);
		else if (!strcmp(key, "TextOn"))
			push(Common::ConfigManager::instance().getBool("subtitles") ? 1 : 0);
		else
			push(isStorableKey(key) ? settingNumber(key) : 0);
		break;
	case 2: {
		// A key that cannot be stored reads as an empty string, so the script still receives an
		// array.
		const Common::String value = isStorableKey(key) ? Common::ConfigManager::instance().get(key) : "";
		writeVar(0, 0);
		// The qualified name calls the base class's function directly, so no override in a derived
		// class takes part.
		ArrayHeader *ah = ScummEngine_v6::defineArray(0, kArrayTypeString, 0, value.size());
		memcpy(ah->data(), value.c_str(), value.size());
		push(readVar(0));
		break;
	}
	default:
		error("o70_readINI: default type %d", type);
	}
	debug(0, "o70_readINI: Option %s", key);
}

void ScummEngine_v70he::o70_writeINI() {
	// Type and value are popped for both kinds of write. The string form makes no use of the
	// value, but it has to leave the stack all the same.
	const int type = pop();
	const int value = pop();
	byte option[256], text[256];
	inlineString(*this, option, sizeof(option));
	const char *key = (const char *)option;
	switch (type) {
	case 1:
		if (isStorableKey(key) && !isProgramSettingKey(key))
			Common::ConfigManager::instance().setInt(key, value);
		debug(0, "o70_writeINI: Option %s Value %d", key, value);
		break;
	case 2:
		// The text follows the option name in the script code and is read before the key is
		// checked. Skipping it for a refused key would leave the script pointer at the text, which
		// would then run as instructions.
		inlineString(*this, text, sizeof(text));
		if (isStorableKey(key) && !isProgramSettingKey(key))
			Common::ConfigManager::instance().set(key, (const char *)text);
		debug(0, "o70_writeINI: Option %s String %s", key, text);
		break;
	default:
		error("o70_writeINI: default type %d", type);
	}
}

// ---- HE 7.2 and later ----

int ScummEngine_v72he::convertFilePath(Common::String &path, bool setFilePath) {
	debug(0, "convertFilePath: original filePath is %s", path.c_str());
	Common::String s;
	for (int i = 0; i < (int)path.size(); i++)
		s += path[i] == '\\' ? '/' : path[i];
	// The file part begins past the last folder, whatever the form: "./", "c:" or folders.
	int r = 0;
	for (int i = 0; i < (int)s.size(); i++)
		if (s[i] == '/' || (s[i] == ':' && i == 1))
			r = i + 1;
	path = s;
	if (!setFilePath)
		return r;

	const Common::String file(s.c_str() + r);
	const char *gamePath = getGameDataPath() ? getGameDataPath() : "";
	Common::String full = joinPath(gamePath, file);
	// The game folder is chosen only if the file already exists there. Everything else, including
	// a file about to be created, ends up in the save folder.
	if (!Common::File::exists(file.c_str(), gamePath))
		full = joinPath(_saveFileMan->getSavePath(), file);
	path = full;
	debug(0, "convertFilePath: filePath is %s", path.c_str());
	return r;
}

void ScummEngine_v72he::o72_openFile() {
	const int mode = pop();
	byte raw[256];
	copyScriptString(raw, sizeof(raw));
	debug(0, "Original filename %s", raw);
	Common::String name((const char *)raw);
	// Macintosh releases name their files differently, so the name is translated before the
	// folders are cut off. The buffer starts zeroed, and an empty result leaves the script's name
	// in place.
	if (_heversion >= 80 && _gamePlatform == Common::kPlatformMacintosh) {
		char renamed[128] = {};
		if (_gameId == GID_WATER && _heversion == 99 && name == "Water.he7")
			name = "Water (7)";
		else if (makeSubstituteResFileName(name.c_str(), renamed, sizeof(renamed), -3) >= 0 && renamed[0])
			name = renamed;
	}
	const int r = convertFilePath(name, false);
	Common::String file(name.c_str() + r);
	debug(0, "Final filename to %s", file.c_str());
	if (mode != 1 && mode != 2)
		error("o72_openFile(): wrong open file mode %d", mode);

	int slot = -1;
	// The search starts at 1, unlike the older opcode's, so this one never returns slot 0.
	for (int i = 1; i < ARRAYSIZE(_heFileSlots); i++)
		if (!_heFileSlots[i].isOpen()) {
			slot = i;
			break;
		}
	Common::String safe;
	// heFileName checks the part after the folders once more, which is what rejects an empty name
	// or "..". Only its output, safe, is used to open the file.
	if (slot != -1 && heFileName(file.c_str(), safe)) {
		Common::File &f = _heFileSlots[slot];
		if (mode == 1) {
			if (!f.open(safe.c_str(), Common::File::kFileReadMode, _saveFileMan->getSavePath()))
				f.open(safe.c_str(), Common::File::kFileReadMode, getGameDataPath() ? getGameDataPath() : "");
		} else {
			f.open(safe.c_str(), Common::File::kFileWriteMode, _saveFileMan->getSavePath());
		}
		if (!f.isOpen())
			slot = -1;
	} else {
		slot = -1;
	}
	debug(1, "o72_openFile: slot %d, mode %d", slot, mode);
	push(slot);
}

void ScummEngine_v72he::o72_readFile() {
	const int sub = fetchScriptByte();
	int slot, value = 0;
	switch (sub) {
	case 4:
	case 5:
	case 6: {
		slot = pop();
		Common::File *f = heFileSlot(slot, "o72_readFile");
		// Subcodes 4, 5 and 6 read one, two and four bytes, the wider ones in little-endian order.
		// With a bad slot the value stays 0 and is pushed anyway, since the script expects a
		// result.
		if (f)
			value = sub == 4 ? f->readByte() : sub == 5 ? (int)f->readUint16LE() : (int)f->readUint32LE();
		push(value);
		break;
	}
	case 8: {
		// The array form has one more byte in the script code. Its value is not used, but it must
		// be fetched so that the next instruction starts at the right place.
		fetchScriptByte();
		const int32 size = pop();
		slot = pop();
		value = readFileIntoArray(slot, size);
		push(value);
		break;
	}
	default:
		error("o72_readFile: default case %d", sub);
	}
	debug(1, "o72_readFile: slot %d, subOp %d val %d", slot, sub, value);
}

void ScummEngine_v72he::o72_writeFile() {
	const int value = pop();
	const int slot = pop();
	const int sub = fetchScriptByte();
	switch (sub) {
	case 4:
	case 5:
	case 6: {
		Common::File *f = heFileSlot(slot, "o72_writeFile");
		if (f && sub == 4)
			f->writeByte((byte)value);
		else if (f && sub == 5)
			f->writeUint16LE((uint16)value);
		else if (f)
			f->writeUint32LE((uint32)value);
		break;
	}
	case 8:
		// As in the reading opcode, this extra byte is fetched only to move past it.
		fetchScriptByte();
		writeArrayToFile(slot, value);
		break;
	default:
		error("o72_writeFile: default case %d", sub);
	}
	debug(1, "o72_writeFile: slot %d, subOp %d", slot, sub);
}

int ScummEngine_v72he::readFileIntoArray(int slot, int32 size) {
	Common::File *f = heFileSlot(slot, "readFileIntoArray");
	// A seek can leave the position beyond the end of the file. Capping it at the size makes the
	// remainder 0 there instead of letting the unsigned subtraction wrap to a huge number.
	const uint32 rest = f ? f->size() - MIN(f->pos(), f->size()) : 0;
	// A script names the size: the array never outgrows what the file holds.
	if (size == 0 || size < 0 || (uint32)size > rest)
		size = (int32)rest;
	writeVar(0, 0);
	// The last argument is an inclusive upper bound, so the array runs from 0 to size and holds
	// size + 1 bytes.
	byte *data = defineArray(0, kArrayTypeByte, 0, 0, 0, size);
	if (f) {
		// The extra element is filled only when the file has a byte for it: a size of 10 reads 11
		// bytes when 100 are left, but just 10 when 10 are left.
		f->read(data, size + 1 <= (int32)rest ? size + 1 : size);
		f->clearIoError();
	}
	return readVar(0);
}

void ScummEngine_v72he::writeArrayToFile(int slot, int arrayId) {
	Common::File *f = heFileSlot(slot, "writeArrayToFile");
	uint32 size = 0;
	// From version 80 on, the id may arrive with marker bits set. They are cleared before the
	// range check, which would otherwise reject the id.
	if (_heversion >= 80)
		arrayId &= ~0x33539000;
	const ArrayHeader *ah = arrayId > 0 && arrayId < _numArray ? (const ArrayHeader *)getResourceAddress(rtString, arrayId) : nullptr;
	if (!f || !ah || !heArrayBytes(arrayId, &size))
		return;
	// Bounds are inclusive, hence the + 1 on both: 0 to 9 by 0 to 1 gives 10 * 2 = 20. The product
	// is formed in 64 bits so that large bounds cannot wrap before it is limited to the size from
	// heArrayBytes.
	const uint64 count = ((uint64)ah->dim1end() - ah->dim1start() + 1) * ((uint64)ah->dim2end() - ah->dim2start() + 1);
	f->write(ah->data(), (uint32)MIN<uint64>(count, size));
}

void ScummEngine_v72he::o72_deleteFile() {
	byte name[256];
	copyScriptString(name, sizeof(name));
	debug(1, "stub o72_deleteFile(%s)", name);
}

void ScummEngine_v72he::o72_rename() {
	byte to[100], from[100];
	copyScriptString(to, sizeof(to));
	copyScriptString(from, sizeof(from));
	debug(1, "stub o72_rename(%s to %s)", from, to);
}

void ScummEngine_v72he::o72_setFilePath() {
	byte path[255];
	copyScriptString(path, sizeof(path));
	debug(1, "o72_setFilePath: %s", path);
}

namespace {

// A setting's text as a new string array in variable 0; its id.
int settingToArray(ScummEngine_v72he &e, const Common::String &value) {
	// Clears variable 0, has defineArray put the new array there and returns its id. The previous
	// content of the variable is lost, so callers must not keep anything in it.
	e.writeVar(0, 0);
	byte *data = e.defineArray(0, ScummEngine_v72he::kArrayTypeString, 0, 0, 0, value.size());
	memcpy(data, value.c_str(), value.size());
	return e.readVar(0);
}

} // End of anonymous namespace

void ScummEngine_v72he::o72_readINI() {
	byte option[128];
	copyScriptString(option, sizeof(option));
	const int type = fetchScriptByte();
	const char *key = (const char *)option;
	switch (type) {
	// Two type codes ask for a number and two for text; within each pair they are handled alike.
	case 6:
	case 43:
		if (!strcmp(key, "NoPrinting"))
			push(1);
		else if (!strcmp(key, "TextOn"))
			push(Common::ConfigManager::instance().getBool("subtitles") ? 1 : 0);
		else
			push(isStorableKey(key) ? settingNumber(key) : 0);
		break;
	case 7:
	case 77:
		push(settingToArray(*this, isStorableKey(key) ? Common::ConfigManager::instance().get(key) : ""));
		break;
	default:
		error("o72_readINI: default type %d", type);
	}
	debug(0, "o72_readINI: Option %s", key);
}

void ScummEngine_v72he::o72_writeINI() {
	const int type = fetchScriptByte();
	byte option[256], text[1024];
	const char *key = (const char *)option;
	switch (type) {
	case 6:
	case 43: {
		// The order of arguments depends on the type: a number is popped before the option name is
		// fetched, and a text comes before the name as well. Changing the order would hand one
		// argument over as the other.
		const int value = pop();
		copyScriptString(option, sizeof(option));
		debug(0, "o72_writeINI: Option %s Value %d", key, value);
		if (!isStorableKey(key) || isProgramSettingKey(key))
			return;
		Common::ConfigManager::instance().setInt(key, value);
		break;
	}
	case 7:
	case 77:
		copyScriptString(text, sizeof(text));
		copyScriptString(option, sizeof(option));
		// The names the game may not set are checked only for text; the number form above accepts
		// them. All arguments have been consumed by now, so returning is harmless to the script.
		// It also skips the flush at the end, as nothing has changed.
		if (inList(key, kGameOwnKeys, ARRAYSIZE(kGameOwnKeys)) || !isStorableKey(key) || isProgramSettingKey(key))
			return;
		Common::ConfigManager::instance().set(key, (const char *)text);
		debug(0, "o72_writeINI: Option %s String %s", key, text);
		break;
	default:
		error("o72_writeINI: default type %d", type);
	}
	// Reached only after a setting was stored, so the change is on disk even if the game ends
	// without a regular exit.
	Common::ConfigManager::instance().flushToDisk();
}

// ---- HE 8.0 ----

void ScummEngine_v80he::o80_getFileSize() {
	byte raw[256];
	copyScriptString(raw, sizeof(raw));
	Common::String name;
	Common::File f;
	// Only files of the game and save folders, by their name.
	if (heFileName((const char *)raw, name) &&
	    (f.open(name.c_str(), Common::File::kFileReadMode) ||
	     f.open(name.c_str(), Common::File::kFileReadMode, _saveFileMan->getSavePath()))) {
		push((int)f.size());
		f.close();
	} else {
		// A refused name and a file that does not open both give -1, which a script can tell from
		// the 0 of an empty file.
		push(-1);
	}
}

namespace {

// The path of a configuration file the script names: one file in the game folder when it is
// there, else in the save folder; false when the name is refused.
bool configFilePath(ScummEngine_v72he &e, const byte *raw, Common::String &path) {
	Common::String name;
	if (!ScummEngine_v60he::heFileName((const char *)raw, name))
		return false;
	// The path is already a bare name here, so the conversion finds no folders in it and only
	// decides which of the two folders goes in front.
	path = name;
	e.convertFilePath(path, true);
	return true;
}

} // End of anonymous namespace

void ScummEngine_v80he::o80_readConfigFile() {
	byte option[128], section[128], file[256];
	copyScriptString(option, sizeof(option));
	copyScriptString(section, sizeof(section));
	copyScriptString(file, sizeof(file));
	const int type = fetchScriptByte();
	// The type is checked before any file is touched, so the later test for the two number codes
	// can treat whatever remains as text.
	if (type != 6 && type != 43 && type != 7 && type != 77)
		error("o80_readConfigFile: default type %d", type);

	Common::String path, value;
	Common::ConfigFile ini;
	const bool named = Common::ConfigFile::isValidName((const char *)option) &&
	                   Common::ConfigFile::isValidName((const char *)section);
	// The value starts out empty and stays so when a name is refused. The script then gets 0 for a
	// number or an empty string array, never a missing result.
	if (configFilePath(*this, file, path) && named) {
		ini.loadFromFile(path);
		ini.getKey((const char *)option, (const char *)section, value);
	}
	if (type == 6 || type == 43)
		push((int)strtol(value.c_str(), nullptr, 10));
	else
		push(settingToArray(*this, value));
	debug(0, "o80_readConfigFile: Filename %s Section %s Option %s Value %s", path.c_str(), section, option,
	      value.c_str());
}

void ScummEngine_v80he::o80_writeConfigFile() {
	const int type = fetchScriptByte();
	byte option[256], section[256], file[256], text[1024];
	switch (type) {
	case 6:
	case 43:
		// Numbers are turned into text at once, so both kinds share the checks and the writing
		// below. The value is popped before the three names are fetched.
		snprintf((char *)text, sizeof(text), "%d", pop());
		break;
	case 7:
	case 77:
		copyScriptString(text, sizeof(text));
		break;
	default:
		error("o80_writeConfigFile: default type %d", type);
	}
	copyScriptString(option, sizeof(option));
	copyScriptString(section, sizeof(section));
	copyScriptString(file, sizeof(file));

	Common::String path;
	// A value with a line break would become lines of its own in the file.
	const bool oneLine = !strchr((const char *)text, '\n') && !strchr((const char *)text, '\r');
	// The checks wait until all the names have been fetched, so a refusal leaves the script in
	// step. Option and section must both be valid and non-empty, as each becomes part of a line in
	// the file.
	if (!configFilePath(*this, file, path) || !Common::ConfigFile::isValidName((const char *)option) ||
	    !Common::ConfigFile::isValidName((const char *)section) || !*option || !*section || !oneLine) {
		warning("o80_writeConfigFile: refusing option '%s' of section '%s' in '%s'", option, section, file);
		return;
	}
	Common::ConfigFile ini;
	// The existing file is loaded first because saving writes the whole of it: without this step
	// the other sections and keys would be lost.
	ini.loadFromFile(path);
	ini.setKey((const char *)option, (const char *)section, (const char *)text);
	if (!ini.saveToFile(path))
		warning("o80_writeConfigFile: could not write %s", path.c_str());
	debug(0, "o80_writeConfigFile: Filename %s Section %s Option %s String %s", path.c_str(), section, option, text);
}

} // End of namespace Scumm
