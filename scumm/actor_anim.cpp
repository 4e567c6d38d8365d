// Actors: animations through the costume loader, drawing in depth order through the costume
// renderer, background restore and hit tests, speech start and end, and the HE conditions,
// palette remaps and auxiliary queues.
#include "scumm/actor.h"

#include "common/endian.h"
#include "common/util.h"
#include "scumm/akos.h"
#include "scumm/charset.h"
#include "scumm/costume.h"
#include "scumm/debugger.h"
#include "scumm/gfx.h"
#include "scumm/korean.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v7.h"
#include "scumm/sound.h"
#include "scumm/util.h"
#include "scumm/wiz_he.h"

#include <cstring>

namespace Scumm {

// A script variable of the actors' engine, through the engine's guarded access.
#define ENGINE_VAR(x) (*_vm->varAddress(_vm->x, #x, __FILE__, __LINE__))

namespace {

// Versions up to 6, and the FT demo on the PC, number their animation commands the old way.
bool oldAnimationNumbers(const ScummEngine &e) {
	return e._version <= 6 ||
	       (e._gameId == GID_FT && (e._gameFeatures & GF_DEMO_VERSION) && e._gamePlatform == Common::kPlatformPC);
}

// Entry n of the WRAP's OFFS table in an AKAX block: the payload of the frame's block, whose
// header lies inside the costume; null when absent or outside it.
const byte *auxFrame(ScummEngine &e, const byte *akax, int n) {
	// The table is looked up inside the WRAP block, and its payload size divided by 4 is the
	// number of 32-bit entries. Checking n against that count first keeps the read below inside
	// the table.
	const byte *wrap = e.findResource(makeTag('W', 'R', 'A', 'P'), akax);
	const byte *offs = wrap ? e.findResourceData(makeTag('O', 'F', 'F', 'S'), wrap) : nullptr;
	if (!offs || n < 0 || n >= e.getResourceDataSize(offs) / 4)
		return nullptr;
	// Offsets count from the start of the OFFS payload, so entry 2 is read at offs + 8 and its
	// value is added to offs. The result must be at least offs + 8 because postProcessAuxQueue
	// steps back 8 bytes to reach the block header.
	const byte *frame = offs + READ_LE_UINT32(offs + 4 * n);
	const byte *limit = searchLimit(akax);
	if (frame < offs + 8 || (limit && frame > limit))
		return nullptr;
	return frame;
}

} // namespace

// ---- animation ----

void Actor::startAnimActor(int f) {
	// Numbers 1001 to 1005 stand for the actor's own frames and are resolved first, so 1001 also
	// passes the _initFrame test below and clears the limbs. Unlike the old numbering further
	// down, this path starts the animation even when the actor is outside the current room.
	if (!oldAnimationNumbers(*_vm)) {
		switch (f) {
		case 1001: f = _initFrame; break;
		case 1002: f = _walkFrame; break;
		case 1003: f = _standFrame; break;
		case 1004: f = _talkStartFrame; break;
		case 1005: f = _talkStopFrame; break;
		}
		if (_costume != 0) {
			_animProgress = 0;
			_needRedraw = true;
			// The reset has to come before decoding: it sets the limbs back to 0xFFFF and clears
			// the stopped bits, and the decode then fills in the limbs that the frame uses. After
			// the decode it would wipe the animation just started.
			if (f == _initFrame)
				_cost.reset();
			_vm->_costumeLoader->costumeDecodeData(this, f, (uint)-1);
			_frame = (byte)f;
		}
		return;
	}

	// The old numbering keeps 0x38 to 0x3C for the actor's own frames. They are replaced here so
	// that the comparison with _initFrame and the stored _frame both see the real frame number.
	switch (f) {
	case 0x38: f = _initFrame; break;
	case 0x39: f = _walkFrame; break;
	case 0x3A: f = _standFrame; break;
	case 0x3B: f = _talkStartFrame; break;
	case 0x3C: f = _talkStopFrame; break;
	}
	if (f == 0x3E) {
		warning("Actor %d: animation 0x3E ignored", _number);
		return;
	}
	if (isInCurrentRoom() && _costume != 0) {
		_animProgress = 0;
		_needRedraw = true;
		_cost.animCounter = 0;
		if (_vm->_version >= 3 && f == _initFrame) {
			_cost.reset();
			_auxBlock.reset();
		}
		_vm->_costumeLoader->costumeDecodeData(this, f, (uint)-1);
		_frame = (byte)f;
	}
}

void Actor::animateActor(int anim) {
	int cmd, dir;
	if (oldAnimationNumbers(*_vm)) {
		// A negative number is only ever a frame: its direction is unused, but % would make
		// it an index below the table.
		dir = oldDirToNewDir(anim & 3);
		// The top groups of four numbers are commands, with the direction in the low two bits. For
		// example 249 / 4 is 62 and 0x41 - 62 is 3, so 249 sets the facing to old direction 1; 252
		// to 255 give command 2 and 244 to 247 command 4.
		cmd = 0x41 - anim / 4;
	} else {
		// The new numbering puts the command in the thousands and the angle in the rest: 3090
		// faces 90 at once and 4090 turns towards 90. 255 is turned into 2000, which stands the
		// actor still.
		if (anim == 255)
			anim = 2000;
		cmd = anim / 1000;
		dir = anim % 1000;
	}
	switch (cmd) {
	case 2:
		startAnimActor(_standFrame);
		stopActorMoving();
		break;
	case 3:
		// A turn in progress is dropped first, so that the facing set here replaces it.
		_moving &= ~MF_TURN;
		setDirection(dir);
		break;
	case 4:
		turnToDirection(dir);
		break;
	default:
		// Up to version 2 the direction bits are still part of the number and are divided away, so
		// 13 starts frame 3. Later versions pass the number on whole, which is how 1001 to 1005
		// reach startAnimActor.
		startAnimActor(_vm->_version <= 2 ? anim / 4 : anim);
	}
}

void Actor::setDirection(int direction) {
	if (_facing == direction)
		return;
	_facing = (uint16)normalizeAngle(direction);
	if (_costume != 0) {
		// Limb i goes with bit 15 - i of the decode mask, so 0x8000 is limb 0; this is the reverse
		// of the bit order in _cost.stopped. Each limb with a frame has that same frame decoded
		// again for the new facing, which must therefore be stored before the loop.
		uint mask = 0x8000;
		for (int i = 0; i < 16; i++, mask >>= 1) {
			const uint16 frame = _cost.frame[i];
			if (frame == 0xFFFF)
				continue;
			_vm->_costumeLoader->costumeDecodeData(this, frame, _vm->_version <= 2 ? 0xFFFF : mask);
		}
	}
	_needRedraw = true;
}

void Actor::setActorCostume(int c) {
	const int he = _vm->_heversion;
	// In these versions -1 and -2 are switches, not costumes: -1 makes the renderer skip limbs, -2
	// ends that, and the costume and its animation stay as they are.
	if (he >= 61 && (c == -1 || c == -2)) {
		_heSkipLimbs = (c == -1);
		_needRedraw = true;
		return;
	}
	if (he == 61)
		c &= 0xFF;
	_costumeNeedsInit = true;

	if (_vm->_gameFeatures & GF_AKOS_COSTUMES) {
		memset(_animVariable, 0, sizeof(_animVariable));
		// The old auxiliary area must be queued before _auxBlock is reset below. The queue takes a
		// copy, and preProcessAuxQueue later restores the background from it.
		if (he >= 71)
			static_cast<ScummEngine_v71he *>(_vm)->queueAuxBlock(this);
		_costume = (uint16)c;
		_cost.reset();
		_auxBlock.reset();
		if (_visible) {
			if (_costume)
				_vm->ensureResourceLoaded(rtCostume, _costume);
			startAnimActor(_initFrame);
		}
	} else if (_visible) {
		// The actor is hidden while it still has the old costume and shown again once the new one
		// is set, with the limb state cleared in between so that no limb keeps a position from the
		// old costume.
		hideActor();
		_cost.reset();
		_costume = (uint16)c;
		showActor();
	} else {
		_costume = (uint16)c;
		_cost.reset();
	}

	if (_vm->_version == 1) {
		// The version 1 palette stays as it is.
	} else if (_vm->_gameFeatures & GF_AKOS_COSTUMES) {
		memset(_palette, 255, 256);
	} else if (_vm->_gameFeatures & GF_OLD_BUNDLE) {
		// Each of the 16 colours maps to itself at first; the CGA mode then replaces 6 by 5 and 7
		// by 15, except in versions 1 and 2.
		for (int i = 0; i < 16; i++)
			_palette[i] = (byte)i;
		if (_vm->_renderMode == Common::kRenderModeCGA && _vm->_version > 2) {
			_palette[6] = 5;
			_palette[7] = 15;
		}
	} else {
		memset(_palette, 255, 32);
	}

	if (he >= 98 && _vm->getTalkingActor() == _number)
		(void)ENGINE_VAR(VAR_SKIP_RESET_TALK_ACTOR);
}

void Actor::setPalette(int idx, int val) {
	if (idx < 0 || idx > 255)
		return;
	_palette[idx] = (byte)val;
	_needRedraw = true;
}

void Actor::animateCostume() {
	if (_costume == 0)
		return;
	// With _animSpeed 3 the counter runs 1, 2, 3 and the costume steps on the third call; speeds 0
	// and 1 step on every call. The counter is 0 right after a step, which drawActorCostume uses
	// to time its choice of talk condition.
	_animProgress++;
	if (_animProgress >= _animSpeed) {
		_animProgress = 0;
		_vm->_costumeLoader->loadCostume(_costume);
		if (_vm->_costumeLoader->increaseAnims(this))
			_needRedraw = true;
	}
}

void Actor::animateLimb(int limb, int count) {
	if (count <= 0)
		return;
	// This is the same counter that animateCostume uses, so calls to either method bring the next
	// step of both closer. It is advanced and reset before the limb is checked, so a call with a
	// bad limb still uses up its turn.
	_animProgress++;
	if (_animProgress < _animSpeed)
		return;
	_animProgress = 0;
	// Scripts name the limb and the costume; neither is trusted to fit.
	if (limb < 0 || limb >= 16 || !(_vm->_gameFeatures & GF_AKOS_COSTUMES)) {
		warning("animateLimb: actor %d has no AKOS limb %d", _number, limb);
		return;
	}
	AkosCostumeLoader *loader = static_cast<AkosCostumeLoader *>(_vm->_costumeLoader);
	loader->loadCostume(_costume);
	if (!loader->_akos || !loader->_blocks.aksq.ptr) {
		warning("animateLimb: actor %d: costume %d is not an AKOS costume", _number, _costume);
		return;
	}
	// The sequence can end the limb's animation part way, so its type is tested before each step.
	// The last argument is the number of 16-bit entries in the AKFO block.
	for (int i = 0; i < count && _cost.active[limb]; i++) {
		if (_vm->akos_increaseAnim(this, limb, loader->_blocks.aksq.ptr, loader->_blocks.akfo.ptr,
		                           (int)(loader->_blocks.akfo.size / 2)))
			_needRedraw = true;
	}
}

void Actor::runActorTalkScript(int frame) {
	// ScummEngine_v7::actorTalk stores 2 for a line that has no talk animation, so neither the
	// start nor the stop of such a line changes the actor.
	if (_vm->_version == 8 && ENGINE_VAR(VAR_HAVE_MSG) == 2)
		return;
	if (_talkScript) {
		int args[25] = {};
		args[0] = _number;
		args[1] = frame;
		_vm->runScript(_talkScript, true, false, args);
	} else if (_frame != frame) {
		startAnimActor(frame);
	}
}

int Actor::getAnimVar(byte var) const {
	// The bounds are inclusive: _animVariable has 27 entries, so 26 is the last valid index.
	checkRange(26, 0, var, "getAnimVar %d out of range(r)");
	return _animVariable[var];
}

void Actor::setAnimVar(byte var, int value) {
	checkRange(26, 0, var, "setAnimVar %d out of range(r)");
	_animVariable[var] = (int16)value;
}

const byte *Actor::getActorName() {
	const byte *ptr = _vm->getResourceAddress(rtActorName, _number);
	if (!ptr)
		debugChannel(DEBUG_ACTORS, "Failed to find name of actor %d", _number);
	return ptr;
}

// ---- drawing ----

void Actor::drawActorCostume(bool hitTestMode) {
	if (_costume == 0)
		return;
	// A hit test draws whether or not a redraw is due and leaves the request standing for the real
	// drawing. The flag is cleared before the renderer runs because its result may set it again
	// below.
	if (!hitTestMode) {
		if (!_needRedraw)
			return;
		_needRedraw = false;
	}

	setupActorScale();
	BaseCostumeRenderer *bcr = _vm->_costumeRenderer;
	const VirtScreen &vs = _vm->_virtScreens[kMainVirtScreen];
	bcr->_actorID = _number;
	// The horizontal position is taken from room to screen coordinates by subtracting the scroll.
	// Elevation is subtracted from y, so a raised actor is drawn higher up while _pos.y, which
	// gives the drawing order, stays the same.
	bcr->_actorX = _pos.x + _heOffsX - vs.scrollX;
	bcr->_actorY = _pos.y + _heOffsY - _elevation;
	if (_vm->_gamePlatform == Common::kPlatformNES) {
		if (_facing == 90)
			bcr->_actorX -= 8;
	} else if (_vm->_version <= 2) {
		if (_facing == 270)
			bcr->_actorX += 16;
		else if (_vm->_version == 2)
			bcr->_actorX += 8;
	}
	bcr->_clipOverride = _clipOverride;

	// With bit 15 set, the remaining bits are a slot index counted from 0, while getScaleFromSlot
	// is given one more: 0x8002 asks for slot 3. The scale there depends on the position and is
	// clipped to fit a byte.
	if (_vm->_version == 4 && (_boxscale & 0x8000)) {
		const int scale = CLIP(_vm->getScaleFromSlot((_boxscale & 0x7FFF) + 1, _pos.x, _pos.y), 0, 255);
		bcr->_scaleX = bcr->_scaleY = (byte)scale;
	} else {
		bcr->_scaleX = _scalex;
		bcr->_scaleY = _scaley;
	}
	bcr->_shadowMode = _shadowMode;
	if (_vm->_version >= 5 && _vm->_heversion == 0)
		bcr->_shadowTable = _vm->_shadowPalette;
	else if (_vm->_heversion == 70)
		bcr->_shadowTable = _vm->_he70PaletteMap;
	else
		bcr->_shadowTable = nullptr;

	bcr->setCostume(_costume, _heXmapNum);
	bcr->setPalette(_palette);
	bcr->setFacing(this);

	// Scripts set the forced plane to anything up to 255: it is kept to the room's planes
	// as the box mask is.
	const int lastPlane = MAX(_vm->gdi._numZBuffer - 1, 0);
	// From version 7 on, a forced plane of 100 means the walk box decides, and 0 is a real plane.
	// Before that 0 means not forced, and class 20 then selects plane 0 ahead of the box's mask.
	// With four planes a forced value of 255 ends up as 3.
	int zbuf;
	if (_vm->_version >= 7) {
		zbuf = _forceClip == 100 ? _vm->getMaskFromBox(_walkbox) : _forceClip;
	} else if (_forceClip) {
		zbuf = _forceClip;
	} else if (isInClass(20)) {
		zbuf = 0;
	} else {
		zbuf = _vm->getMaskFromBox(_walkbox);
	}
	bcr->_zbuf = (byte)CLIP(zbuf, 0, lastPlane);

	// These start values form an empty range. If the renderer draws nothing they are copied to
	// _top and _bottom unchanged, and 0x7FFFFFFF is the mark by which resetActorBgs and
	// getActorFromPos pass the actor over.
	bcr->_drawTop = 0x7FFFFFFF;
	bcr->_drawBottom = 0;
	bcr->_skipLimbs = _heSkipLimbs;
	bcr->_paletteNum = (byte)_hePaletteNum;

	// A new mouth position is picked only while _animProgress is 0, which keeps it steady between
	// animation steps. The talking actor gets a random condition from 1 to 10, and others go back
	// to condition 1.
	if (_vm->_heversion >= 80 && !_heNoTalkAnimation && _animProgress == 0) {
		if (_vm->getTalkingActor() == _number && !_vm->_string[0].no_talk_anim)
			setTalkCondition((int)_vm->_randomSource.getRandomNumberRng(1, 10));
		else
			setTalkCondition(1);
	}
	// The flag holds for a single draw, so whoever wants talk animation suppressed must set it
	// again before the next one.
	_heNoTalkAnimation = false;

	const byte result = bcr->drawCostume(vs, _vm->gdi._numStrips, this, _drawToBackBuf);
	// Up to version 6, bit 0 of the result asks for the actor to be drawn again on the next pass.
	if ((result & 1) && _vm->_version <= 6)
		_needRedraw = true;
	// A hit test must not change the stored lines, since they say which background has to be
	// restored under the picture actually on the screen.
	if (!hitTestMode) {
		_top = bcr->_drawTop;
		_bottom = bcr->_drawBottom;
	}
}

bool Actor::actorHitTest(int x, int y) {
	BaseCostumeRenderer *bcr = _vm->_costumeRenderer;
	// The renderer does the test while it goes through the motions of drawing, so the point and
	// the mode must be set beforehand and the mode cleared afterwards, or the next real draw would
	// be taken for a test. The result is preset to false, which is also the answer for an actor
	// without a costume.
	bcr->_actorHitX = (int16)x;
	bcr->_actorHitY = (int16)y;
	bcr->_actorHitMode = true;
	bcr->_actorHitResult = false;
	drawActorCostume(true);
	bcr->_actorHitMode = false;
	return bcr->_actorHitResult;
}

void Actor::drawActorToBackBuffer(int x, int y) {
	const int oldTop = _top, oldBottom = _bottom;
	_pos.x = (int16)x;
	_pos.y = (int16)y;
	_drawToBackBuf = true;
	// The request is set again before each of the two draws because drawActorCostume clears it and
	// returns early without it. The first draw goes to the background buffer and the second to the
	// screen.
	_needRedraw = true;
	drawActorCostume();
	_drawToBackBuf = false;
	_needRedraw = true;
	drawActorCostume();
	_needRedraw = false;
	if (_top > oldTop)
		_top = oldTop;
	if (_bottom < oldBottom)
		_bottom = oldBottom;
}

// ---- HE palette remaps ----

const byte *Actor::findCostumePaletteList(const byte *&akos) {
	// The costume's address is handed back through akos so that remapActorPalette can look for the
	// RGBS block in the same resource.
	akos = _vm->getResourceAddress(rtCostume, _costume);
	if (!akos) {
		debugChannel(DEBUG_ACTORS, "Can't remap actor %d, costume %d not found", _number, _costume);
		return nullptr;
	}
	const byte *akpl = _vm->findResourceData(makeTag('A', 'K', 'P', 'L'), akos);
	if (!akpl)
		debugChannel(DEBUG_ACTORS, "Can't remap actor %d, costume %d doesn't contain an AKPL block", _number, _costume);
	return akpl;
}

void Actor::remapActorPaletteColor(int color, int newColor) {
	const byte *akos;
	const byte *akpl = findCostumePaletteList(akos);
	if (!akpl)
		return;
	const int size = MIN(_vm->getResourceDataSize(akpl), 256);
	for (int i = 0; i < size; i++) {
		// Palette entries are indexed by position in the AKPL list, not by colour. The search ends
		// at the first match, so a colour listed twice has just its first entry changed.
		if (akpl[i] == color) {
			_palette[i] = (byte)newColor;
			return;
		}
	}
}

void Actor::remapActorPalette(int rFactor, int gFactor, int bFactor, int threshold) {
	if (!isInCurrentRoom()) {
		debugChannel(DEBUG_ACTORS, "Remap actor %d not in current room", _number);
		return;
	}
	if (_costume < 1 || _costume >= _vm->_numCostumes - 1) {
		debugChannel(DEBUG_ACTORS, "Remap actor %d invalid costume %d", _number, _costume);
		return;
	}
	const byte *akos;
	const byte *akpl = findCostumePaletteList(akos);
	if (!akpl)
		return;
	const byte *rgbs = _vm->findResourceData(makeTag('R', 'G', 'B', 'S'), akos);
	if (!rgbs) {
		debugChannel(DEBUG_ACTORS, "Can't remap actor %d costume %d doesn't contain an RGB block", _number, _costume);
		return;
	}
	// Entries past the end of either block are left alone.
	const int size = MIN(MIN(_vm->getResourceDataSize(akpl), 256), _vm->getResourceDataSize(rgbs) / 3);
	for (int i = 0; i < size; i++) {
		const byte akplColor = akpl[i];
		// With a shadow mode set, list colours below 16 keep their present palette entries.
		if (_shadowMode && akplColor < 16)
			continue;
		// A factor of 256 leaves a component as it is, and 128 halves it: 200 * 128 / 256 is 100.
		const int r = rgbs[3 * i] * rFactor / 256;
		const int g = rgbs[3 * i + 1] * gFactor / 256;
		const int b = rgbs[3 * i + 2] * bFactor / 256;
		_palette[i] = (byte)_vm->remapPaletteColor(r, g, b, threshold);
	}
}

// ---- HE conditions ----

void Actor::setUserCondition(int slot, int set) {
	if (slot < 1 || slot > 32) {
		warning("Actor %d: user condition %d out of range", _number, slot);
		return;
	}
	debug(1, "Actor::setUserCondition(%d, %d)", slot, set);
	// User conditions 1 to 16 use bits 16 to 31 of the mask, above the talk conditions: slot 1 is
	// bit 16 and slot 16 is bit 31. Slots 17 to 32 are accepted without a warning but have no bit,
	// and isUserConditionSet answers false for them.
	if (slot <= 16) {
		const uint32 bit = 1u << (slot + 15);
		if (set)
			_heCondMask |= bit;
		else
			_heCondMask &= ~bit;
	}
	if (_heCondMask & 0x3FF)
		_heCondMask &= ~1;
	else
		_heCondMask |= 1;
}

bool Actor::isUserConditionSet(int slot) const {
	if (slot < 1 || slot > 32) {
		warning("Actor %d: user condition %d out of range", _number, slot);
		return false;
	}
	return slot <= 16 && (_heCondMask & (1u << (slot + 15))) != 0;
}

void Actor::setTalkCondition(int slot) {
	if (slot < 1 || slot > 16) {
		warning("Actor %d: talk condition %d out of range", _number, slot);
		return;
	}
	debug(1, "Actor::setTalkCondition(%d)", slot);
	// Talk conditions 1 to 10 exclude one another, so their ten bits are first cleared down to bit
	// 0, which is condition 1. Slot 5 then sets 0x10 and bit 0 is removed, leaving 0x10 in the low
	// bits; the user conditions in the upper half are untouched.
	_heCondMask = (_heCondMask & ~0x3FF) | 1;
	if (slot != 1) {
		_heCondMask |= 1 << (slot - 1);
		if (_heCondMask & 0x3FF)
			_heCondMask &= ~1;
		else
			_heCondMask |= 1;
	}
}

bool Actor::setTalkQueueEntry(int slot, const byte *text) {
	if (slot < 0 || slot >= ARRAYSIZE(_heTalkQueue))
		return false;
	TalkQueueEntry &e = _heTalkQueue[slot];
	// One byte is kept back for the terminator, so a sentence holds at most 129 bytes of text.
	const size_t n = MIN(strlen((const char *)text), sizeof(e.sentence) - 1);
	memcpy(e.sentence, text, n);
	e.sentence[n] = 0;
	e.posX = _talkPosX;
	e.posY = _talkPosY;
	e.color = _talkColor;
	return true;
}

bool Actor::isTalkConditionSet(int slot) const {
	if (slot < 1 || slot > 16) {
		warning("Actor %d: talk condition %d out of range", _number, slot);
		return false;
	}
	return (_heCondMask & (1 << (slot - 1))) != 0;
}

// ---- the engine's actor pass ----

void ScummEngine::processActors() {
	int numactors = 0;
	for (int i = 1; i < _numActors; i++) {
		// Actors with a negative layer are left to processUpperActors in version 8, which would
		// otherwise draw and step them a second time.
		if (_version == 8 && _actors[i]._layer < 0)
			continue;
		if (_actors[i].isInCurrentRoom())
			_sortedActors[numactors++] = &_actors[i];
	}
	if (!numactors)
		return;

	// Ascending by y, further back layers first; the swaps run over every pair of places, and
	// the order of equals is theirs. Each actor's key is made once.
	const int kMaxSorted = 128;
	int64 keys[kMaxSorted];
	// The keys live in a fixed array on the stack, so the number of actors in the room must not
	// exceed its size.
	assert(numactors <= kMaxSorted);
	for (int i = 0; i < numactors; i++) {
		// A layer outweighs 2000 lines of y: an actor at y 150 on layer 1 gets -1850 and is drawn
		// before one at y 100 on layer 0, whose key is 100. In Sam and Max, y 100 and number 3
		// give 102403; numbers fit in a byte, so the factor 1024 keeps them from reaching the next
		// y.
		const Actor *a = _sortedActors[i];
		// Sam and Max: by y, then by number. Layers are any 32-bit value a script or a save gives.
		keys[i] = _gameId == GID_SAMNMAX ? (int64)a->_pos.y * 1024 + a->_number : a->_pos.y - (int64)a->_layer * 2000;
	}
	for (int j = 0; j < numactors; ++j) {
		for (int i = 0; i < numactors; ++i) {
			if (keys[j] < keys[i]) {
				const int64 key = keys[j];
				keys[j] = keys[i];
				keys[i] = key;
				Actor *a = _sortedActors[j];
				_sortedActors[j] = _sortedActors[i];
				_sortedActors[i] = a;
			}
		}
	}

	for (int i = 0; i < numactors; i++) {
		Actor *a = _sortedActors[i];
		if (a->_costume) {
			// Drawing comes before stepping, so the limb positions reached here appear on the next
			// pass, and a redraw requested by animateCostume is not cleared by the draw of the
			// same pass.
			a->drawActorCostume();
			a->animateCostume();
		}
	}
	if (_gameFeatures & GF_AKOS_COSTUMES)
		akos_processQueue();
}

void ScummEngine::processUpperActors() {
	// These actors are handled in order of number, without sorting by y or layer.
	for (int i = 1; i < _numActors; i++) {
		Actor &a = _actors[i];
		if (a.isInCurrentRoom() && a._costume && a._layer < 0) {
			a.drawActorCostume();
			a.animateCostume();
		}
	}
}

void ScummEngine::redrawAllActors() {
	for (int i = 1; i < _numActors; i++) {
		_actors[i]._needRedraw = true;
		_actors[i]._needBgReset = true;
	}
}

namespace {

// The usage bits of actors 1 to numActors - 1 (bit j - 1 is actor j's), over a strip's
// three words.
void actorUsageMask(int numActors, uint32 mask[3]) {
	const int bits = MAX(0, MIN(numActors - 1, 96));
	for (int w = 0; w < 3; w++) {
		// With 40 actors there are 39 bits: the first word is full, the second is 0x7F and the
		// third 0. A full word is a separate case because shifting a 32-bit value by 32 is
		// undefined in C++.
		const int inWord = CLIP(bits - 32 * w, 0, 32);
		mask[w] = inWord == 32 ? 0xFFFFFFFF : (1u << inWord) - 1;
	}
}

// The argument must not be 0, for which the builtin has no defined result; the callers loop only
// while bits remain.
inline int lowestBit(uint32 bits) {
	return __builtin_ctz(bits);
}

} // End of anonymous namespace

void ScummEngine::setActorRedrawFlags() {
	if (_fullRedraw || _version == 8) {
		for (int j = 1; j < _numActors; j++)
			_actors[j]._needRedraw = true;
		return;
	}
	// An actor is drawn again in a strip that anything else touched too: where the strip
	// has two bits or more of any kind, each actor whose bit it has.
	uint32 mask[3];
	actorUsageMask(_numActors, mask);
	for (int i = 0; i < gdi._numStrips; i++) {
		const int strip = _firstVisibleStrip + i;
		assert(strip >= 0 && strip < kUsageStrips);
		const uint32 *words = gfxUsageBits + 3 * strip;
		// Actor bits are masked out here just to find whom to redraw. The count below uses the
		// whole words, so a bit that belongs to no actor also makes the strip shared.
		const uint32 actors[3] = {words[0] & mask[0], words[1] & mask[1], words[2] & mask[2]};
		if (!(actors[0] | actors[1] | actors[2]))
			continue;
		// x & (x - 1) removes the lowest set bit, so it is nonzero when a word has at least two: 6
		// & 5 is 4, while 4 & 3 is 0. The first line catches bits spread over different words.
		const bool several = (words[0] != 0) + (words[1] != 0) + (words[2] != 0) > 1 ||
		                     (words[0] & (words[0] - 1)) || (words[1] & (words[1] - 1)) || (words[2] & (words[2] - 1));
		if (!several)
			continue;
		for (int w = 0; w < 3; w++)
			for (uint32 bits = actors[w]; bits; bits &= bits - 1)
				_actors[32 * w + lowestBit(bits) + 1]._needRedraw = true;
	}
}

void ScummEngine::resetActorBgs() {
	// The lines of each strip that actors covered, restored a line at a time.
	const int kPerStrip = 16, kMaxStrips = 80;
	Gdi::StripRows rows[kMaxStrips * kPerStrip];
	int counts[kMaxStrips];
	const int strips = MIN(gdi._numStrips, kMaxStrips);
	uint32 mask[3];
	actorUsageMask(_numActors, mask);
	// The dirty and restored bits, the two highest of the third word.
	const uint32 kDirtyAndRestored = 3u << (kUsageBitRestored - 1 - 64);
	for (int i = 0; i < gdi._numStrips; i++) {
		const int strip = _firstVisibleStrip + i;
		assert(strip >= 0 && strip < kUsageStrips);
		uint32 *words = gfxUsageBits + 3 * strip;
		words[2] &= ~kDirtyAndRestored;
		Gdi::StripRows *own = rows + (i < kMaxStrips ? i : 0) * kPerStrip;
		int count = 0;
		// The actors whose bits the strip has, in order.
		for (int w = 0; w < 3; w++) {
			for (uint32 bits = words[w] & mask[w]; bits; bits &= bits - 1) {
				const int bit = lowestBit(bits);
				Actor &a = _actors[32 * w + bit + 1];
				// A strip is restored for an actor about to be redrawn or one that asks for it
				// explicitly. Others keep their bit, since their picture stays on the screen.
				if (!((a._top != 0x7FFFFFFF && a._needRedraw) || a._needBgReset))
					continue;
				// The bit is cleared even when the line range is empty. The loop walks its own
				// copy of the word, so changing the word here does not disturb it.
				words[w] &= ~(1u << bit);
				if (a._bottom < a._top)
					continue;
				if (i >= kMaxStrips || count == kPerStrip) {
					// Restoring is the same done twice: lines past the table are done at once.
					gdi.resetBackground(a._top, a._bottom, i);
					continue;
				}
				// In order of the top line, overlapping ranges made one.
				int k = count;
				while (k > 0 && own[k - 1].top > a._top)
					k--;
				for (int m = count; m > k; m--)
					own[m] = own[m - 1];
				// With 10-20 and 40-50 stored, a new 15-45 goes in between them. The merge joins
				// 15-45 to the first range, giving 10-45, then 40-50 to that, leaving the single
				// range 10-50.
				own[k] = {a._top, a._bottom};
				count++;
				int merged = 0;
				for (int m = 1; m < count; m++) {
					if (own[m].top <= own[merged].bottom)
						own[merged].bottom = MAX(own[merged].bottom, own[m].bottom);
					else
						own[++merged] = own[m];
				}
				count = merged + 1;
			}
		}
		if (i < kMaxStrips)
			counts[i] = count;
	}
	gdi.resetBackgroundRows(rows, kPerStrip, counts, strips);
	// The flags are cleared after the strip loop because an actor may cover several strips, and
	// each of them has to see the request.
	for (int i = 1; i < _numActors; i++)
		_actors[i]._needBgReset = false;
}

int ScummEngine::getActorFromPos(int x, int y) {
	const int strip = x / 8;
	// x itself is tested for being negative because division rounds towards zero: -3 / 8 is 0 and
	// would pass as the first strip.
	if (x < 0 || strip >= kUsageStrips || !testGfxAnyUsageBits(strip))
		return 0;
	int result = 0;
	// From HE 70 on, the actor with the largest y wins, provided it is greater than the y of actor
	// 0; at equal y the lower number stays. Earlier versions return the first match by number and
	// do not use this value.
	int bestY = _numActors ? _actors[0]._pos.y : 0;
	for (int i = 1; i < _numActors; i++) {
		const Actor &a = _actors[i];
		if (!testGfxUsageBit(strip, i) || getClass(i, 32) || y < a._top || y > a._bottom)
			continue;
		if (_version <= 2 && i == VAR(VAR_EGO))
			continue;
		if (_heversion < 70)
			return i;
		if (a._pos.y > bestY) {
			bestY = a._pos.y;
			result = i;
		}
	}
	return result;
}

bool ScummEngine::isCostumeInUse(int cost) const {
	if (_roomResource == 0)
		return false;
	for (int i = 1; i < _numActors; i++)
		if (_actors[i].isInCurrentRoom() && _actors[i]._costume == cost)
			return true;
	return false;
}

void ScummEngine::playActorSounds() {
	for (int i = 1; i < _numActors; i++) {
		if (_actors[i]._cost.soundCounter && _actors[i].isInCurrentRoom()) {
			_runningScriptSlot = 0xFF;
			if (_soundFrontEnd)
				_soundFrontEnd->addSoundToQueue(_actors[i]._sound[0]);
			// One sound is queued per call, from the lowest-numbered actor that has one waiting.
			// The counters of all the actors are cleared with it, so other requests waiting at
			// this moment are dropped.
			for (int j = 1; j < _numActors; j++)
				_actors[j]._cost.soundCounter = 0;
			return;
		}
	}
}

// ---- speech ----

int ScummEngine::getTalkingActor() const {
	// Version 1 of Maniac Mansion, apart from the NES, keeps the speaker in a member instead of a
	// script variable. setTalkingActor makes the same choice, and the two conditions must stay
	// alike.
	if (_gameId == GID_MANIAC && _version == 1 && _gamePlatform != Common::kPlatformNES)
		return _v1TalkingActor;
	return *const_cast<ScummEngine *>(this)->varAddress(VAR_TALK_ACTOR, "VAR_TALK_ACTOR", __FILE__, __LINE__);
}

void ScummEngine::setTalkingActor(int value) {
	if (_gameId == GID_MANIAC && _version == 1 && _gamePlatform != Common::kPlatformNES)
		_v1TalkingActor = (byte)value;
	else
		VAR(VAR_TALK_ACTOR) = value;
}

void ScummEngine::actorTalk(const byte *msg) {
	convertMessageToString(msg, _charsetBuffer, sizeof(_charsetBuffer));

	// An empty Loom line returns before stopTalk, so a line already being spoken goes on.
	if ((_gameId == GID_LOOM_CD || _gameId == GID_LOOM) && !_charsetBuffer[0])
		return;

	// 0xFF means that no actor speaks: the text is shown without talk animation and takes its
	// colour from the string settings.
	if (_actorToPrintStrFor == 0xFF) {
		if (!_keepText)
			stopTalk();
		setTalkingActor(0xFF);
	} else {
		if (_gameId == GID_LOOM && _roomResource == 23 && _runningScriptSlot < NUM_SCRIPT_SLOT &&
		    vm.slot[_runningScriptSlot].number == 232 && _actorToPrintStrFor == 0)
			_actorToPrintStrFor = 2;
		Actor *a = derefActor(_actorToPrintStrFor, "actorTalk");
		if (!a->isInCurrentRoom())
			return;
		// stopTalk finds the previous speaker through getTalkingActor, so it must run before the
		// new one is stored; otherwise the new actor would get the stop animation. An actor
		// outside the room has already returned above, leaving the current speech alone.
		if (!_keepText)
			stopTalk();
		setTalkingActor(a->_number);
		a->_heTalking = true;
		if (!_string[0].no_talk_anim) {
			a->runActorTalkScript(a->_talkStartFrame);
			_useTalkAnims = true;
		}
		if (getTalkingActor() >= 0x80)
			return;
	}

	const int talking = getTalkingActor();
	if (_heversion >= 72 || talking > 0x7F) {
		_charsetColor = _string[0].color;
	} else if (_gamePlatform == Common::kPlatformNES) {
		// The colour flips between two values whenever the speaker changes, so successive lines by
		// different actors are told apart, while one actor keeps its colour from line to line.
		if (_NES_lastTalkingActor != talking)
			_NES_talkColor ^= 1;
		_NES_lastTalkingActor = talking;
		_charsetColor = _NES_talkColor;
	} else {
		_charsetColor = derefActor(talking, "actorTalk(2)")->_talkColor;
	}
	_charsetBufPos = 0;
	_talkDelay = 0;
	clearKoreanTimedLines();
	_haveMsg = 0xFF;
	VAR(VAR_HAVE_MSG) = 0xFF;
	if (VAR_CHARCOUNT != 0xFF)
		VAR(VAR_CHARCOUNT) = 0;
	_haveActorSpeechMsg = true;
	CHARSET_1();
}

void ScummEngine_v7::actorTalk(const byte *msg) {
	convertMessageToString(msg, _charsetBuffer, sizeof(_charsetBuffer));
	const bool voiced = startSpeechForKey(_lastStringTag);

	// In version 8 stopTalk also sets VAR_HAVE_MSG to 0. A 2 left by an earlier line would
	// otherwise make runActorTalkScript skip the start animation of this one.
	if ((_version == 7 && !_keepText) || (_version == 8 && VAR(VAR_HAVE_MSG)))
		stopTalk();

	if (_actorToPrintStrFor == 0xFF) {
		setTalkingActor(0xFF);
	} else {
		Actor *a = derefActor(_actorToPrintStrFor, "actorTalk");
		setTalkingActor(a->_number);
		if (!_string[0].no_talk_anim) {
			a->runActorTalkScript(a->_talkStartFrame);
			_useTalkAnims = true;
		}
	}
	const int talking = getTalkingActor();
	if (talking > 0x7F)
		_charsetColor = _string[0].color;
	else
		_charsetColor = derefActor(talking, "actorTalk(2)")->_talkColor;

	_charsetBufPos = 0;
	_talkDelay = 0;
	_haveMsg = 1;
	if (_version == 7)
		VAR(VAR_HAVE_MSG) = 0xFF;
	// A line whose voice plays shows its text only with subtitles; a sound code in the text
	// says the same while the line is printed.
	_haveActorSpeechMsg = !voiced;
	CHARSET_1();
	if (_version == 8)
		VAR(VAR_HAVE_MSG) = _string[0].no_talk_anim ? 2 : 1;
}

void ScummEngine::clearKoreanTimedLines() {
	// A timer of -1 is left as it is; the others are set to 0.
	for (int i = 0; i < kKoreanOverlayLines; i++)
		if (koreanTalkLines[i].timer != -1)
			koreanTalkLines[i].timer = 0;
}

void ScummEngine::stopTalk() {
	if (_soundFrontEnd)
		_soundFrontEnd->stopTalkSound();
	_haveMsg = 0;
	_talkDelay = 0;
	clearKoreanTimedLines();

	const int act = getTalkingActor();
	if (act && act < 0x80) {
		Actor *a = derefActor(act, "stopTalk");
		// From version 7 on the string settings decide whether the speaker gets its stop
		// animation. Earlier versions require that a start animation was run, as _useTalkAnims
		// records, and that the actor is still in the room.
		if ((_version >= 7 && !_string[0].no_talk_anim) || (_version <= 6 && a->isInCurrentRoom() && _useTalkAnims)) {
			a->runActorTalkScript(a->_talkStopFrame);
			_useTalkAnims = false;
		}
		if (_version <= 7 && !_heversion)
			setTalkingActor(0xFF);
		a->_heTalking = false;
	}
	// "Nobody" is 0 here and 0xFF in the versions handled above; the test at the top rejects both.
	// This and the clearing of VAR_HAVE_MSG come after the stop animation, because
	// runActorTalkScript still needs to see a 2 there.
	if (_version == 8 || _heversion >= 60)
		setTalkingActor(0);
	if (_version == 8)
		VAR(VAR_HAVE_MSG) = 0;
	_keepText = false;
	if (_version <= 6) {
		if (_charset)
			_charset->restoreCharsetBg();
	} else {
		clearSubtitleQueue();
	}
}

// ---- HE 7.1 auxiliary queues ----

void ScummEngine_v71he::queueAuxBlock(Actor *a) {
	if (!a->_auxBlock.visible)
		return;
	if (_auxBlocksNum >= (int)(sizeof(_auxBlocks) / sizeof(_auxBlocks[0]))) {
		warning("queueAuxBlock: the queue is full");
		return;
	}
	_auxBlocks[_auxBlocksNum++] = a->_auxBlock;
}

void ScummEngine_v71he::queueAuxEntry(int actorNum, int subIndex) {
	if (_auxEntriesNum >= (int)(sizeof(_auxEntries) / sizeof(_auxEntries[0]))) {
		warning("queueAuxEntry: the queue is full");
		return;
	}
	AuxEntry &ae = _auxEntries[_auxEntriesNum++];
	ae.actorNum = actorNum;
	ae.subIndex = subIndex;
}

void ScummEngine_v71he::preProcessAuxQueue() {
	if (!_skipProcessActors) {
		for (int i = 0; i < _auxBlocksNum; i++) {
			const AuxBlock &ab = _auxBlocks[i];
			// A reset block has bottom -1 and top 0 and is skipped by this test. The queue is
			// emptied below even when processing is skipped, so old areas do not carry over to a
			// later frame.
			if (ab.r.bottom >= ab.r.top)
				gdi.copyVirtScreenBuffers(ab.r);
		}
	}
	_auxBlocksNum = 0;
}

void ScummEngine_v71he::postProcessAuxQueue() {
	if (!_skipProcessActors) {
		for (int i = 0; i < _auxEntriesNum; i++) {
			const AuxEntry &ae = _auxEntries[i];
			if (ae.actorNum == -1)
				continue;
			Actor *a = derefActor(ae.actorNum, "postProcessAuxQueue");
			const byte *cost = getResourceAddress(rtCostume, a->_costume);
			const int dx = a->_heOffsX + a->_pos.x;
			const int dy = a->_heOffsY + a->_pos.y - a->_elevation;
			const byte *akax = cost ? findResource(makeTag('A', 'K', 'A', 'X'), cost) : nullptr;
			const byte *auxd = akax ? auxFrame(*this, akax, ae.subIndex) : nullptr;
			if (!auxd) {
				warning("postProcessAuxQueue: actor %d's costume %d has no auxiliary frame %d", a->_number, a->_costume,
				        ae.subIndex);
				continue;
			}
			// The search for sub-blocks starts at the frame's header, 8 bytes before the payload
			// that auxFrame returns.
			const byte *frame = auxd - 8;
			if (findResourceData(makeTag('F', 'R', 'E', 'L'), frame))
				error("unhandled FREL block");
			if (findResourceData(makeTag('D', 'I', 'S', 'P'), frame))
				error("unhandled DISP block");
			const byte *axfd = findResourceData(makeTag('A', 'X', 'F', 'D'), frame);
			if (axfd) {
				// Type 1 is an image: two signed offsets from the actor's position, the width and
				// height, then the pixel data from byte 10. Type 0 draws nothing, though the dirty
				// areas and the restore area below are still handled.
				const uint16 comp = READ_LE_UINT16(axfd);
				if (comp == 1) {
					const int x = dx + (int16)READ_LE_UINT16(axfd + 2);
					const int y = dy + (int16)READ_LE_UINT16(axfd + 4);
					const int w = READ_LE_UINT16(axfd + 6), h = READ_LE_UINT16(axfd + 8);
					VirtScreen &vs = _virtScreens[kMainVirtScreen];
					Wiz::copyAuxImage(vs.getPixels(0, 0), vs.backPixels ? vs.getBackPixels(0, 0) : nullptr, axfd + 10,
					                  vs.pitch, vs.h, x, y, w, h);
				} else if (comp != 0) {
					error("unimplemented compression type %d", comp);
				}
			}
			const byte *axur = findResourceData(makeTag('A', 'X', 'U', 'R'), frame);
			if (axur) {
				const byte *end = searchLimit(axur);
				uint16 n = READ_LE_UINT16(axur);
				axur += 2;
				// The records are 8 bytes: left, top, right, bottom, relative to the actor.
				// Reading stops at the end of the data even if the count promises more. The bottom
				// line is inclusive, hence the 1 added to it.
				for (; n-- && (!end || axur + 8 <= end); axur += 8) {
					markRectAsDirty(kMainVirtScreen, (int16)READ_LE_UINT16(axur) + dx, (int16)READ_LE_UINT16(axur + 4) + dx,
					                (int16)READ_LE_UINT16(axur + 2) + dy, (int16)READ_LE_UINT16(axur + 6) + dy + 1);
				}
			}
			const byte *axer = findResourceData(makeTag('A', 'X', 'E', 'R'), frame);
			if (axer) {
				// The frame's outline is kept in the actor, moved to its position. queueAuxBlock
				// later copies it to the queue, and preProcessAuxQueue uses that copy to restore
				// what the image covered.
				a->_auxBlock.visible = true;
				a->_auxBlock.r.left = (int16)((int16)READ_LE_UINT16(axer) + dx);
				a->_auxBlock.r.top = (int16)((int16)READ_LE_UINT16(axer + 2) + dy);
				a->_auxBlock.r.right = (int16)((int16)READ_LE_UINT16(axer + 4) + dx);
				a->_auxBlock.r.bottom = (int16)((int16)READ_LE_UINT16(axer + 6) + dy);
			}
		}
	}
	_auxEntriesNum = 0;
}

void ScummEngine_v71he::processActors() {
	// The order matters: old auxiliary areas are restored before the actors are drawn, or the
	// restore would wipe them out, and the auxiliary images come last so that they lie over the
	// finished actors.
	preProcessAuxQueue();
	if (!_skipProcessActors)
		ScummEngine::processActors();
	_fullRedraw = false;
	postProcessAuxQueue();
}

#undef ENGINE_VAR

} // End of namespace Scumm
