// Kyrandia scene animations: the room's DAT file, its shapes and its animation scripts.
#include "kyra/sprites.h"

#include "common/debug.h"
#include "common/system.h"
#include "kyra/kyra.h"
#include "kyra/resource.h"
#include "kyra/screen.h"

#include <cstdlib>
#include <cstring>

namespace Kyra {

namespace {

// Turns a room's DAT file into scene shapes and animation slots, then steps the slots' scripts and
// writes the results into the engine's anim objects. loadDAT keeps the whole file in _dat and
// records pointers into it, so scripts, loop starts and reentry points live only as long as that
// buffer. The order for a new room is loadDAT, then setupSceneAnims and loadSceneShapes, then
// repeated calls of updateSceneAnims, which passes its pictures on through refreshSceneAnimObject.
// Slot numbers are shared: _anims[i] drives _sceneAnimObjects[i].
const uint32 kScriptHeaderSize = 58;

// Builds the little-endian value byte by byte, so alignment and host byte order don't matter:
// bytes 86 FF give 0xFF86. The caller must know that two bytes are there.
inline uint16 datRead16(const uint8 *p) {
	return (uint16)(p[0] | (p[1] << 8));
}

} // End of anonymous namespace

Sprites::Sprites(KyraEngine *vm, OSystem *system) : _engine(vm), _system(system) {
	memset(_anims, 0, sizeof(_anims));
	memset(_sceneShapes, 0, sizeof(_sceneShapes));
	memset(_drawLayerTable, 0, sizeof(_drawLayerTable));
	// Null means there is no object list yet; loadDAT and refreshSceneAnimObject test for it.
	_sceneAnimObjects = nullptr;
	_dat = nullptr;
	_datSize = 0;
	// Milliseconds per unit of a script's wait operand.
	_animDelay = 16;
	_spriteDefStart = nullptr;
}

// The script pointers in the slots point into _dat and must not be freed on their own; a slot owns
// just its background.
Sprites::~Sprites() {
	free(_dat);
	freeSceneShapes();
	for (int i = 0; i < kNumSlots; ++i)
		free(_anims[i].background);
}

// Reads the fixed header, walks the command section for its markers and takes the room exits from
// the last 12 bytes. Shape definitions and scripts are only located here; loadSceneShapes and
// setupSceneAnims read them later.
void Sprites::loadDAT(const char *filename, SceneExits &exits) {
	debug(9, "Sprites::loadDat('%s')", filename);
	free(_dat);
	_dat = nullptr;
	_datSize = 0;
	for (int i = 0; i < kNumSlots; ++i)
		free(_anims[i].background);
	// The backgrounds have to be freed before this, since clearing the slots drops the pointers
	// that own them. It also clears loop and reentry pointers into the old file.
	memset(_anims, 0, sizeof(_anims));
	_spriteDefStart = nullptr;
	// The old room's anim objects point at the backgrounds freed here and at its scene
	// shapes: until the new room's object list is built (after its script has run) they
	// draw and restore nothing.
	if (_sceneAnimObjects)
		for (int i = 0; i < kNumSlots; ++i) {
			_sceneAnimObjects[i].active = 0;
			_sceneAnimObjects[i].background = nullptr;
			_sceneAnimObjects[i].shape = nullptr;
		}

	uint32 fileSize = 0;
	_dat = _engine->resource()->fileData(filename, &fileSize);
	_datSize = fileSize;
	// The fixed fields read below end before 0x6D, so this one test covers them; the command
	// section has its own.
	if (!_dat || fileSize <= 0x6D + 12)
		error("DAT file '%s' of %u bytes is too short", filename, fileSize);

	memcpy(_drawLayerTable, _dat + 0x0D, 8);
	uint16 walkLimits = datRead16(_dat + 0x15);
	// An odd value is rounded up as one 16-bit number, which makes the low byte even: 0x8B3F
	// becomes 0x8B40, so north is 0x40 and south 0x8B.
	if (walkLimits & 1)
		++walkLimits;
	_engine->_walkLimits = walkLimits;
	_engine->_northBoundary = (uint8)(walkLimits & 0xFF);
	_engine->_southBoundary = (uint8)(walkLimits >> 8);
	memcpy(_engine->screen()->_workPalette + 684, _dat + 0x17, 61);
	const uint32 length = datRead16(_dat + 0x6B);
	uint32 pos = 0x6D;
	// A length below 3 means no commands, but two bytes are still stepped over: the exits then
	// start at 0x6F and the file must be 123 bytes long.
	if (length < 3) {
		pos += 2;
	} else {
		if (length >= fileSize || pos + length > fileSize)
			error("DAT file '%s': command section of %u bytes passes the %u-byte file", filename, length, fileSize);
		const uint32 end = pos + length;
		int nextAnim = 0;
		while (pos + 2 <= end) {
			const uint16 code = datRead16(_dat + pos);
			if (code == 0xFF83) {
				pos += 2;
				break;
			}
			if (code == 0xFF84) {
				pos += 2;
				_spriteDefStart = _dat + pos;
				while (pos + 2 <= end && datRead16(_dat + pos) != 0xFF85)
					pos += 2;
				pos += 2;
			} else if (code == 0xFF86) {
				if (nextAnim >= kNumSlots)
					error("DAT file '%s' has more than %d animation scripts", filename, kNumSlots);
				const uint32 start = pos;
				while (pos + 2 <= end && datRead16(_dat + pos) != 0xFF87)
					pos += 2;
				// The start includes the 0xFF86 marker, which setupSceneAnims checks, and the
				// length stops short of 0xFF87: markers at 200 and 300 give a length of 100.
				_anims[nextAnim].scriptStart = _dat + start;
				_anims[nextAnim].script = _dat + start;
				_anims[nextAnim].sprite = 0xFF;
				_anims[nextAnim].play = 1;
				_anims[nextAnim].length = pos - start;
				++nextAnim;
				pos += 2;
			} else {
				if (code != 0xFF81 && code != 0xFF82)
					debug(1, "Unknown code in DAT file: %x", code);
				pos += 2;
			}
		}
		// The exits are placed by the stated length, not by where the walk stopped: 0xFF83 can end
		// it early, and a missing end marker can carry pos past the end.
		pos = end;
	}
	if (pos > fileSize || fileSize - pos != 12)
		error("DAT file '%s': %d bytes follow the command section, not 12", filename, (int)fileSize - (int)pos);
	const uint8 *e = _dat + pos;
	// The masks round x down to a multiple of 4 and y to an even number: 0x0137 becomes 0x0134,
	// 0x65 becomes 0x64.
	exits.northXPos = datRead16(e) & 0xFFFC;
	exits.northYPos = e[2] & 0xFE;
	exits.eastXPos = datRead16(e + 3) & 0xFFFC;
	exits.eastYPos = e[5] & 0xFE;
	exits.southXPos = datRead16(e + 6) & 0xFFFC;
	exits.southYPos = e[8] & 0xFE;
	exits.westXPos = datRead16(e + 9) & 0xFFFC;
	exits.westYPos = e[11] & 0xFE;
}

// Copies a located script's header into its slot, moves script on to the first command and
// allocates the background. It expects script to be still at the marker, so it runs once after a
// loadDAT; a second run would test the first command instead.
void Sprites::setupSceneAnims() {
	debug(9, "Sprites::setupSceneAnims()");
	for (int i = 0; i < kNumSlots; ++i) {
		Sprite &a = _anims[i];
		free(a.background);
		a.background = nullptr;
		if (!a.script)
			continue;
		const uint8 *data = a.script;
		// The header must lie inside the script and the file.
		if (a.length < kScriptHeaderSize || (uint32)(data - _dat) + kScriptHeaderSize > _datSize ||
		    datRead16(data) != 0xFF86) {
			warning("scene animation %d: header of %u bytes cut short; the animation is left out", i, a.length);
			a.script = nullptr;
			a.play = 0;
			continue;
		}
		a.layered = (int16)datRead16(data + 8);
		a.drawY = (int16)datRead16(data + 12);
		if ((int16)_engine->_walkLimits > a.drawY)
			a.drawY = (int16)_engine->_walkLimits;
		a.x = (int16)datRead16(data + 20);
		a.y = (int16)datRead16(data + 24);
		a.width = data[28];
		a.height = data[32];
		a.sprite = data[36];
		a.flipX = datRead16(data + 40) ? 1 : 0;
		a.width2 = data[44];
		a.height2 = data[48];
		a.dissolve = (int16)datRead16(data + 52);
		a.play = datRead16(data + 56) ? 1 : 0;
		a.script = (uint8 *)data + kScriptHeaderSize;
		// width2 adds an eighth of itself plus one column, and one more column is added in any
		// case: width 4 and width2 16 make 4 + 3 + 1 = 8.
		const int bkgdWidth = a.width + (a.width2 ? a.width2 / 8 + 1 : 0) + 1;
		const int bkgdHeight = a.height + a.height2;
		const int size = Screen::getRectSize(bkgdWidth, bkgdHeight);
		a.background = (uint8 *)calloc(size, 1);
	}
}

void Sprites::freeSceneShapes() {
	for (int i = 0; i < kNumSceneShapes; ++i) {
		free(_sceneShapes[i]);
		_sceneShapes[i] = nullptr;
	}
}

// Walks the 10-byte records up to 0xFF85 and encodes a shape for each usable one. Page 3 is
// current meanwhile, and the caller's page is put back at the end, so a new early exit inside the
// loop must restore it too.
void Sprites::loadSceneShapes() {
	debug(9, "Sprites::loadSceneShapes()");
	freeSceneShapes();
	if (!_spriteDefStart)
		return;
	Screen *screen = _engine->screen();
	const int curPage = screen->_currentPage;
	screen->_currentPage = 3;
	const uint8 *end = _dat + _datSize;
	for (const uint8 *p = _spriteDefStart; p + 2 <= end && datRead16(p) != 0xFF85; p += 10) {
		if (p + 10 > end)
			break;
		const uint16 number = datRead16(p);
		const uint16 x = datRead16(p + 2), y = datRead16(p + 4), w = datRead16(p + 6), h = datRead16(p + 8);
		if (number >= kNumSceneShapes) {
			warning("scene shape %d: no such slot", number);
			continue;
		}
		debug(9, "Sprite %i is at (%i, %i), width %i, height %i", number, x, y, w, h);
		// A number listed twice keeps the later shape.
		free(_sceneShapes[number]);
		// x and w are stored in units of 8, so 5 and 3 are passed as 40 and 24; y and h go through
		// unchanged.
		_sceneShapes[number] = screen->encodeShape(x * 8, y, w * 8, h, 2);
	}
	screen->_currentPage = curPage;
}

// Gives the anim object of the same number its new picture and position and marks it for refresh.
// The object only borrows the shape; _sceneShapes stays the owner.
void Sprites::refreshSceneAnimObject(uint8 animIndex, uint8 shape, uint16 x, uint16 y, bool flipX, bool dissolve) {
	debug(9, "Sprites::refreshSceneAnimObject(%i, %i, %i, %i, %i, %i)", animIndex, shape, x, y, flipX, dissolve);
	if (!_sceneAnimObjects || animIndex >= kNumSlots)
		return;
	AnimObject &obj = _sceneAnimObjects[animIndex];
	obj.refreshFlag = 1;
	obj.bkgdChangeFlag = 1;
	// Numbers from 50 up, 0xFF for no sprite among them, give a null shape.
	obj.shape = shape < kNumSceneShapes ? _sceneShapes[shape] : nullptr;
	obj.animFrameNumber = -1;
	obj.x1 = (int16)x;
	obj.y1 = (int16)y;
	if (dissolve)
		obj.flags |= 0x200;
	else
		obj.flags &= ~0x200;
	if (flipX)
		obj.flags |= 1;
	else
		obj.flags &= ~1;
}

// Takes the earliest nextRun of the playing slots: at 1000, with slots due at 1500 and 1200, it
// returns 1200. A nextRun of 0 means no time has been set yet and counts as due.
uint32 Sprites::nextAnimRun(uint32 now) const {
	uint32 next = ~0u;
	for (const Sprite &a : _anims) {
		if (!a.script || !a.play)
			continue;
		if (a.nextRun == 0 || a.nextRun <= now)
			return now;
		next = MIN(next, a.nextRun);
	}
	return next;
}

// Runs a due slot's commands in one go until 0xFF8C, 0xFF8B or the end of the script. After 0xFF8C
// the slot resumes behind that command, after 0xFF8B at its first one.
void Sprites::updateSceneAnims() {
	debug(9, "Sprites::updateSceneAnims()");
	const uint32 currTime = _system->getMillis();
	for (int i = 0; i < kNumSlots; ++i) {
		Sprite &a = _anims[i];
		if (!a.script || !a.play)
			continue;
		if (a.nextRun != 0 && a.nextRun > currTime)
			continue;
		// A reentry point is used once; with it cleared, the next step falls back to the start of
		// the script.
		uint8 *data = a.reentry ? a.reentry : a.script;
		a.reentry = nullptr;
		// Every read stays inside the script's own bytes.
		const uint8 *limit = a.scriptStart + a.length;
		// data is captured by reference, so both helpers follow the current command as it moves.
		auto has = [&](uint32 bytes) { return data >= a.script && data + bytes <= limit && data + bytes <= _dat + _datSize; };
		auto word = [&](int n) -> uint16 { return datRead16(data + 2 * n); };
		if (!has(2) || word(0) == 0xFF87) {
			a.play = 0;
			continue;
		}
		bool endStep = false;
		while (!endStep) {
			// The length leaves out the 0xFF87 marker, so a script that reaches its end fails
			// has(2) here and stops playing.
			if (!has(2) || data >= limit) {
				a.play = 0;
				break;
			}
			const uint16 op = word(0);
			uint32 size = 2;
			switch (op) {
			case 0xFF88:
			case 0xFF8D:
				size = 10;
				// This test only guards the reads below; the same test after the switch is what
				// stops the slot.
				if (!has(size))
					break;
				debug(5, op == 0xFF88 ? "func: Set sprite image." : "func: Set sprite image, flipped.");
				a.sprite = (uint8)word(1);
				// The position is also kept in the slot, where 0xFF90 and 0xFF91 reuse it. Word 2
				// is not read.
				a.x = (int16)word(3);
				a.y = (int16)word(4);
				a.flipX = op == 0xFF8D;
				refreshSceneAnimObject((uint8)i, a.sprite, a.x, a.y, a.flipX, a.dissolve != 0);
				break;
			case 0xFF8A:
				size = 4;
				if (!has(size))
					break;
				debug(5, "func: Set time to wait");
				// Only the time is set; commands go on until 0xFF8C gives up the step. An operand
				// of 10 gives 160 ms from now.
				a.nextRun = _system->getMillis() + word(1) * _animDelay;
				break;
			case 0xFF8B:
				debug(5, "func: Jump to start of script section");
				// Replaces any wait set earlier in this step, so the restart is due at the next
				// call.
				a.nextRun = _system->getMillis();
				endStep = true;
				break;
			case 0xFF8C:
				debug(5, "func: Wait until wait time has elapsed");
				a.reentry = data + 2;
				endStep = true;
				break;
			case 0xFF8E:
				size = 4;
				if (!has(size))
					break;
				debug(5, "func: Begin for () loop");
				// The body runs once before 0xFF8F looks at the count, so a count of 2 gives three
				// passes. A slot has one counter and one start, so an inner loop overwrites the
				// outer one's.
				a.loopsLeft = word(1);
				a.loopStart = data + 4;
				break;
			case 0xFF8F:
				debug(5, "func: End for () loop");
				if (a.loopsLeft > 0 && a.loopStart) {
					--a.loopsLeft;
					data = a.loopStart;
					// data has already moved, so the common advance below must add nothing.
					size = 0;
				}
				break;
			case 0xFF90:
			case 0xFF91:
				size = 4;
				if (!has(size))
					break;
				debug(5, op == 0xFF90 ? "func: Set sprite image using default X and Y" : "func: Set sprite image using default X and Y, flipped.");
				a.sprite = (uint8)word(1);
				a.flipX = op == 0xFF91;
				refreshSceneAnimObject((uint8)i, a.sprite, a.x, a.y, a.flipX, a.dissolve != 0);
				break;
			case 0xFF92:
			case 0xFF93:
			case 0xFF94:
			case 0xFF95:
			case 0xFF97:
			case 0xFF98: {
				size = 4;
				if (!has(size))
					break;
				// These commands change only the stored position; the anim object gets it with the
				// next 0xFF90 or 0xFF91.
				const int16 n = (int16)word(1);
				switch (op) {
				case 0xFF92: debug(5, "func: Increase value of default X-coordinate"); a.x += n; break;
				case 0xFF93: debug(5, "func: Increase value of default Y-coordinate"); a.y += n; break;
				case 0xFF94: debug(5, "func: Decrease value of default X-coordinate"); a.x -= n; break;
				case 0xFF95: debug(5, "func: Decrease value of default Y-coordinate"); a.y -= n; break;
				case 0xFF97: debug(5, "func: Set default X coordinate of sprite"); a.x = n; break;
				default: debug(5, "func: Set default Y coordinate of sprite"); a.y = n; break;
				}
				break;
			}
			case 0xFF96: {
				size = 4;
				if (!has(size))
					break;
				debug(5, "func: Stop animation");
				const uint16 slot = word(1);
				if (slot < kNumSlots) {
					// A slot that stops itself still finishes its current step, as the loop does
					// not look at play. A higher slot is skipped in this same pass.
					_anims[slot].play = 0;
					_anims[slot].sprite = 0xFF;
				}
				break;
			}
			case 0xFF99:
				debug(5, "func: Set value of unknown animation property to 1");
				a.dissolve = 1;
				break;
			case 0xFF9A:
				debug(5, "func: Set value of unknown animation property to 0");
				a.dissolve = 0;
				break;
			case 0xFFA7:
				size = 4;
				debug(1, "TODO func: Unknown FFA7");
				break;
			case 0xFFAA:
				debug(1, "TODO func: Reset Brandon's sprite");
				break;
			case 0xFFAB:
				debug(5, "func: Update Brandon's sprite");
				_engine->animRefreshNPC(0);
				_engine->flagAllObjectsForRefresh();
				_engine->updateAllObjectShapes();
				break;
			case 0xFFAD:
			case 0xFFAE:
			case 0xFFAF: {
				size = 4;
				if (!has(size))
					break;
				// Only the character's fields are written here; the refresh calls belong to
				// 0xFFAB.
				Character *player = _engine->_currentCharacter;
				if (!player)
					break;
				if (op == 0xFFAD) {
					debug(5, "func: Set Brandon's X coordinate");
					player->x1 = (int16)word(1);
				} else if (op == 0xFFAE) {
					debug(5, "func: Set Brandon's Y coordinate");
					player->y1 = (int16)word(1);
				} else {
					debug(5, "func: Set Brandon's sprite");
					player->currentAnimFrame = word(1);
				}
				break;
			}
			case 0xFFB0:
				size = 4;
				debug(5, "func: Play sound");
				break;
			case 0xFFB1:
				debug(1, "TODO func: Set animator beacon flag");
				break;
			case 0xFFB2:
				debug(1, "TODO func: Reset animator beacon flag");
				break;
			case 0xFFB3: {
				size = 6;
				if (!has(size))
					break;
				debug(5, "func: Set time to wait to random value");
				const uint16 lo = word(1), hi = word(2);
				// Limits in the wrong order fall back to the first one. Operands 5 and 10 give a
				// wait of 80 to 160 ms.
				const uint32 t = lo <= hi ? _rnd.getRandomNumberRng(lo, hi) : lo;
				a.nextRun = _system->getMillis() + t * _animDelay;
				break;
			}
			case 0xFFB4:
				size = 6;
				debug(5, "func: Play (at random) a certain sound at a certain percentage of time");
				_rnd.getRandomNumber(100);
				break;
			default:
				debug(1, "Unsupported anim command %X in script %i", op, i);
				// The length of an unknown command is not known, so the search for the next one
				// moves on by a single byte.
				size = 1;
				break;
			}
			if (!has(size)) {
				// An operand past the script ends it.
				a.play = 0;
				break;
			}
			if (op == 0xFF8B) {
				// The next step starts at the script's first command.
				break;
			}
			data += size;
			if (endStep)
				break;
			if (has(2) && word(0) == 0xFF87) {
				a.play = 0;
				break;
			}
		}
	}
}

// With thresholds 0, 40, 70, 100 and zeros after them, y 80 gives layer 2, while y 20 matches none
// and gives 1. The last match wins, so the thresholds need to rise with the layer.
int Sprites::getDrawLayer(int y) {
	debug(9, "getDrawLayer(%d)", y);
	int layer = 0;
	for (int i = 0; i < 8; ++i)
		if (_drawLayerTable[i] != 0 && _drawLayerTable[i] <= y)
			layer = i;
	if (layer == 0)
		return 1;
	return layer > 6 ? 6 : layer;
}

} // End of namespace Kyra
