// Multi-object animations: the object table over script cells, the animation step, and
// the MULT resources played frame by frame with their keys.
#include "gob/mult.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "gob/draw.h"
#include "gob/game.h"
#include "gob/global.h"
#include "gob/parse.h"
#include "gob/scenery.h"
#include "gob/sound.h"
#include "gob/util.h"
#include "gob/video.h"

#include <cstdlib>
#include <cstring>

namespace Gob {

// Plays MULT resources and steps the objects they or the game script place on screen.
// mult_loadMult reads the resource for its key tables and the script for its scenery and sounds.
// mult_playMult then runs a loop in which the keys of the current frame set up objects, palette,
// fades and sound, and mult_animate erases, redraws and advances the objects. Object state sits
// either in script variable cells or in the object itself, and mult_anim, mult_getX and mult_setX
// with their Y twins hide the difference. Memory ownership is shared out through flags, so the
// free functions rely on those flags still being intact.
Mult_ObjDesc *mult_objects;
int16 mult_objCount;
// One block holding nine int16 arrays of mult_objCount entries each; mult_animate carves it up, so
// it must be reallocated whenever the object count changes.
int16 *mult_renderData;
// Clean background of the animated area, also reachable as draw_spritesArray[kAnimSurface]. Both
// pointers have to be changed together, or the slot would refer to a freed surface.
SurfaceDesc *mult_animSurf;
Mult_Data *mult_multData;
int16 mult_frame;
int16 mult_frameRate;
int16 mult_checkKeysFrame;
// Scenery slot used by each static of the MULT, and whether this MULT loaded it. Only slots
// flagged as loaded are released in mult_freeMult; the others were there before.
int16 mult_staticIndices[kMultMaxSlots], mult_staticLoaded[kMultMaxSlots];
int16 mult_animIndices[kMultMaxSlots], mult_animLoaded[kMultMaxSlots];
// Sound slots taken by the MULT, counted down from kSoundSlots - 1. Loading and freeing derive the
// slot numbers from this count alone.
int16 mult_sndSlotsCount;
byte mult_fadePal[4][16 * 3];
byte mult_palAnimPalette[768];
// Borrowed pointer to the palette that was active when play began; it is never freed here.
byte *mult_oldPalette;
byte mult_doPalSubst;
// Set when mult_playMult made the objects and surface itself, cleared when it found a surface
// already in place. It decides whether the end of play may free them.
byte mult_animDataAllocated;

namespace {

Mult_PalKey *palKey;     // the colour cycle running
byte *loadingData;       // the resource while a MULT loads (a fatal error leaves it here)
int16 palAnimIndices[4]; // cycle positions
byte fadeRed, fadeGreen, fadeBlue;

// Assembles the value byte by byte in little-endian order, so the cell needs no alignment and the
// result does not depend on the host. The offset is in bytes and is not range-checked here:
// cellsInside vets it when the objects are created.
int32 multCell(int32 offset) {
	const byte *p = inter_variables + offset;
	return (int32)((uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24));
}

void multSetCell(int32 offset, int32 v) {
	byte *p = inter_variables + offset;
	p[0] = (byte)v;
	p[1] = (byte)(v >> 8);
	p[2] = (byte)(v >> 16);
	p[3] = (byte)(v >> 24);
}

// Edges are inclusive, so boxes that share just one pixel column or row overlap: 0 to 10 and 10 to
// 20 do, 0 to 9 and 10 to 20 do not.
bool boxesOverlap(int16 l1, int16 t1, int16 r1, int16 b1, int16 l2, int16 t2, int16 r2, int16 b2) {
	return r1 >= l2 && l1 <= r2 && b1 >= t2 && t1 <= b2;
}

int16 multEval() {
	int16 v = 0;
	inter_evalExpr(&v);
	return v;
}

// Releases what mult_playMult allocated for a MULT without script objects. Pointers are nulled and
// the flag cleared, so a second call or a later mult_freeMultObjects finds nothing left to free.
void freeOwnObjects() {
	free(mult_objects);
	free(mult_renderData);
	vid_freeSurfDesc(mult_animSurf);
	mult_objects = nullptr;
	mult_renderData = nullptr;
	mult_animSurf = nullptr;
	draw_spritesArray[kAnimSurface] = nullptr;
	mult_objCount = 0;
	mult_animDataAllocated = 0;
}

// Copies a rectangle of one surface slot onto another, without transparency.
void multBlit(int16 from, int16 to, int16 left, int16 top, int16 width, int16 height, int16 x, int16 y) {
	draw_sourceSurface = from;
	draw_destSurface = to;
	draw_spriteLeft = left;
	draw_spriteTop = top;
	// For this operation the right and bottom fields carry a width and a height, not edges;
	// callers convert inclusive boxes with right - left + 1.
	draw_spriteRight = width;
	draw_spriteBottom = height;
	draw_destSpriteX = x;
	draw_destSpriteY = y;
	draw_transparency = 0;
	draw_spriteOperation(DRAW_BLITSURF);
}

// A key table of count records of size bytes each, cut at the resource's end.
template <typename T>
T *keyTable(Common::ByteReader &r, int16 *count, uint32 size, const char *what, int16 resId,
            void (*read)(Common::ByteReader &, T &)) {
	// A count that cannot be read becomes zero, giving an empty table instead of a fatal error.
	uint16 n = r.u16le();
	if (r.failed())
		n = 0;
	// Dividing the remaining bytes avoids overflow in a product. With 14 bytes left and 4-byte
	// records, a count of 5 is cut to 3, and the partial record is not read.
	if (n > r.remaining() / size) {
		warning("mult_loadMult: %s: MULT %d: %d %s keys pass the resource", game_curTotFile, resId, n, what);
		n = (uint16)(r.remaining() / size);
	}
	// At least one element is requested, so an empty table still has a non-null pointer and null
	// can only mean that memory ran out.
	T *keys = (T *)calloc(n ? n : 1, sizeof(T));
	if (!keys)
		error("mult_loadMult: Out of memory");
	for (uint16 i = 0; i < n; i++)
		read(r, keys[i]);
	*count = (int16)(n > 0x7FFF ? 0x7FFF : n);
	return keys;
}

// The readers take fields one at a time rather than copying a struct, which keeps padding and byte
// order out of it. Each must consume exactly the record size given to keyTable, here 4 bytes, or
// the following records and tables shift.
void readStaticKey(Common::ByteReader &r, Mult_StaticKey &k) {
	k.frame = r.s16le();
	k.layer = r.s16le();
}
void readAnimKey(Common::ByteReader &r, Mult_AnimKey &k) {
	k.frame = r.s16le();
	k.layer = r.s16le();
	k.posX = r.s16le();
	k.posY = r.s16le();
	k.order = r.s16le();
}
void readFadeKey(Common::ByteReader &r, Mult_PalFadeKey &k) {
	k.frame = r.s16le();
	k.fade = r.s16le();
	k.palIndex = r.s16le();
	k.flags = r.u8();
}
void readPalKey(Common::ByteReader &r, Mult_PalKey &k) {
	k.frame = r.s16le();
	k.cmd = r.s16le();
	for (int i = 0; i < 4; i++)
		k.rates[i] = r.s16le();
	k.unknown0 = r.s16le();
	k.unknown1 = r.s16le();
	r.bytes(k.subst, 64);
}
void readTextKey(Common::ByteReader &r, Mult_TextKey &k) {
	k.frame = r.s16le();
	k.cmd = r.s16le();
	r.skip(24);
}
void readSndKey(Common::ByteReader &r, Mult_SndKey &k) {
	k.frame = r.s16le();
	k.cmd = r.s16le();
	k.freq = r.s16le();
	k.fadeLength = r.s16le();
	k.repCount = r.s16le();
	r.skip(26);
	// These two are not in the record. mult_loadMult fills them from the script afterwards, and -1
	// means no sound is attached.
	k.resId = -1;
	k.soundIndex = -1;
}

// Moves the script past a scenery description this MULT has no slot for.
void skipDescription(bool withLayers) {
	parse_skipExpr(99);
	if (withLayers)
		inter_skip(2 * (uint16)inter_load16());
	// A negative picture count is treated as zero so that the script is not moved backwards.
	const int16 pics = inter_load16();
	inter_load16();
	inter_skip(8 * (pics < 0 ? 0 : pics));
}

// Finds which of the MULT's scenery slots holds a layer counted through all their
// layers in order; false past the last.
bool findLayer(int16 layer, const int16 *indices, int16 count, bool statics, int16 *slot, int16 *inSlot) {
	// Keys number layers across the slots in sequence. If the first two slots have 3 and 2 layers,
	// layer 4 fails against 3, becomes 1, and is found as layer 1 of the second slot. An invalid
	// slot number ends the search, since the layers after it could no longer be counted.
	if (layer < 0)
		return false;
	for (int16 i = 0; i < count; i++) {
		const int16 s = indices[i];
		if (s < 0 || s >= kSceneSlots)
			return false;
		const int16 layers = statics ? scen_statics[s].layersCount : scen_animations[s].layersCount;
		if (layer < layers) {
			*slot = s;
			*inSlot = layer;
			return true;
		}
		layer = (int16)(layer - layers);
	}
	return false;
}

int16 drawStatics(int16 stop) {
	Mult_Data *m = mult_multData;
	// Play has to go on until the last static key is reached; this reads the final entry only, so
	// it relies on the keys being in frame order.
	if (m->staticKeysCount > 0 && mult_frame < m->staticKeys[m->staticKeysCount - 1].frame)
		stop = 0;
	for (int16 i = 0; i < m->staticKeysCount; i++) {
		const Mult_StaticKey &k = m->staticKeys[i];
		if (k.frame != mult_frame || k.layer == -1)
			continue;
		int16 slot, layer;
		if (!findLayer(k.layer, mult_staticIndices, m->staticCount, true, &slot, &layer)) {
			warning("mult_drawStatics: %s: static layer %d passes the MULT's statics", game_curTotFile, k.layer);
			continue;
		}
		scen_curStatic = slot;
		scen_curStaticLayer = layer;
		scen_renderStatic(slot, layer);
		// The static was drawn on the back surface, so the clean background has to be taken again;
		// otherwise erasing an object in mult_animate would bring back the old scenery.
		multBlit(kBackSurface, kAnimSurface, 0, 0, 320, 200, 0, 0);
	}
	return stop;
}

void drawAnims() {
	Mult_Data *m = mult_multData;
	// Each of the four key tracks drives the object of the same number.
	for (int16 obj = 0; obj < 4; obj++) {
		for (int16 i = 0; i < m->animKeysCount[obj]; i++) {
			const Mult_AnimKey &k = m->animKeys[obj][i];
			if (k.frame != mult_frame)
				continue;
			if (!mult_objects)
				break;
			if (obj >= mult_objCount) {
				warning("mult_drawAnims: %s: object %d of %d", game_curTotFile, obj, mult_objCount);
				continue;
			}
			Mult_ObjDesc *o = &mult_objects[obj];
			Mult_AnimDesc *a = mult_anim(o);
			// Layer -1 takes the object off the screen: mult_animate erases a static object that
			// is still shown and then leaves it alone.
			if (k.layer == -1) {
				a->isStatic = 1;
				continue;
			}
			mult_setX(o, k.posX);
			mult_setY(o, k.posY);
			a->frame = 0;
			a->order = (byte)k.order;
			a->animType = 1;
			a->isPaused = 0;
			a->isStatic = 0;
			// With tick and maxTick both zero the object is due in the very next mult_animate, so
			// the key takes effect in its own frame.
			a->maxTick = 0;
			o->tick = 0;
			int16 slot, layer;
			if (!findLayer(k.layer, mult_animIndices, m->animCount, false, &slot, &layer)) {
				warning("mult_drawAnims: %s: animation layer %d passes the MULT's animations", game_curTotFile,
				        k.layer);
				// The object was already set running above, so it is switched off again rather
				// than animated with its former layer.
				a->isStatic = 1;
				continue;
			}
			a->layer = (byte)layer;
			a->animation = (byte)slot;
		}
	}
}

// Commands 0 and 3 keep the MULT playing by clearing stop, while command 1 ends the loop through
// stopNoClear, which leaves the objects in place for a later resume.
void mult_checkTextKeys(int16 *stop, int16 *stopNoClear) {
	Mult_Data *m = mult_multData;
	for (int16 i = 0; i < m->textKeysCount; i++) {
		const Mult_TextKey &k = m->textKeys[i];
		if (k.frame != mult_frame)
			continue;
		if (k.cmd == 0 || k.cmd == 3) {
			*stop = 0;
		} else if (k.cmd == 1) {
			*stopNoClear = 1;
			mult_checkKeysFrame = 0;
		}
	}
}

int16 prepPalAnim(int16 stop) {
	Mult_Data *m = mult_multData;
	Mult_PalKey *k = nullptr;
	// The first key of the frame wins; further palette keys on the same frame are ignored.
	for (int16 i = 0; i < m->palKeysCount && !k; i++)
		if (m->palKeys[i].frame == mult_frame)
			k = &m->palKeys[i];
	if (!k)
		return stop;
	// Command -1 ends the cycle and puts the saved palette back, both in the descriptor and in the
	// working copy. Other commands start a cycle, with the descriptor pointed at the working copy
	// that doPalAnim rotates.
	if (k->cmd == -1) {
		mult_doPalSubst = 0;
		palKey = nullptr;
		if (draw_paletteDesc) {
			draw_paletteDesc->vgaPal = mult_oldPalette;
			if (mult_oldPalette)
				memcpy(mult_palAnimPalette, mult_oldPalette, 768);
			if (draw_paletteDesc->vgaPal)
				vid_setFullPalette(draw_paletteDesc);
		}
	} else {
		mult_doPalSubst = 1;
		palKey = k;
		for (int i = 0; i < 4; i++)
			palAnimIndices[i] = 0;
		if (draw_paletteDesc)
			draw_paletteDesc->vgaPal = mult_palAnimPalette;
	}
	// Any palette key found, even one that ends a cycle, keeps play going for at least another
	// frame.
	return 0;
}

void doPalAnim() {
	if (!mult_doPalSubst || !palKey)
		return;
	// Four independent cycles, one per column of subst. A rate of 3 turns its column on frames 0,
	// 3, 6 and so on. The zero test must come before the modulo, which would otherwise divide by
	// zero.
	for (int c = 0; c < 4; c++) {
		const int16 rate = palKey->rates[c];
		if (rate == 0 || palKey->subst[0][c] == 0 || mult_frame % rate != 0)
			continue;
		// A zero entry ends the column, and 16 is its limit. The test above ensures n is at least
		// 1, so the last entry can be addressed below.
		int n = 0;
		while (n < 16 && palKey->subst[n][c] != 0)
			n++;
		// Entries are 1-based colour indices: each takes the next one's colour.
		byte first[3];
		// The first colour is saved before it is overwritten. For entries 3, 4, 5, colour 2 takes
		// the value of 3, colour 3 that of 4, and colour 4 the saved value of 2.
		memcpy(first, mult_palAnimPalette + (palKey->subst[0][c] - 1) * 3, 3);
		for (int i = 0; i < n - 1; i++)
			memcpy(mult_palAnimPalette + (palKey->subst[i][c] - 1) * 3,
			       mult_palAnimPalette + (palKey->subst[i + 1][c] - 1) * 3, 3);
		memcpy(mult_palAnimPalette + (palKey->subst[n - 1][c] - 1) * 3, first, 3);
	}
	// With 256 colours only the first 16 are sent out and copied to the draw palettes. Otherwise
	// the descriptor is pointed at the working copy just for the call and then restored.
	if (colorCount == 256) {
		util_updateScreen();
		for (int16 i = 0; i < 16; i++) {
			const byte *p = mult_palAnimPalette + i * 3;
			vid_setPalElem(i, (char)p[0], (char)p[1], (char)p[2], -1, videoMode);
		}
		memcpy(draw_vgaSmallPalette, mult_palAnimPalette, 48);
		memcpy(draw_vgaPalette, mult_palAnimPalette, 48);
	} else if (draw_paletteDesc) {
		byte *old = draw_paletteDesc->vgaPal;
		draw_paletteDesc->vgaPal = mult_palAnimPalette;
		vid_setFullPalette(draw_paletteDesc);
		draw_paletteDesc->vgaPal = old;
	}
}

int16 doFadeAnim(int16 stop) {
	Mult_Data *m = mult_multData;
	for (int16 i = 0; i < m->palFadeKeysCount; i++) {
		const Mult_PalFadeKey &k = m->palFadeKeys[i];
		if (k.frame != mult_frame)
			continue;
		stop = 0;
		if (k.palIndex < 0 || k.palIndex > 3) {
			warning("mult_doFadeAnim: %s: fade palette %d outside 0 to 3", game_curTotFile, k.palIndex);
			continue;
		}
		// The 16 colours over the rest of the palette shown.
		byte full[768];
		memcpy(full, vid_curPalette, sizeof(full));
		// 48 bytes are 16 colours of 3 components; the other 240 keep the values now shown.
		memcpy(full, mult_fadePal[k.palIndex], 48);
		PalDesc desc = {full, draw_paletteDesc ? draw_paletteDesc->extra1 : nullptr,
		                draw_paletteDesc ? draw_paletteDesc->extra2 : nullptr};
		// Bit 0 of the flags selects a fade spread over frames, and bits 1 to 3 select red, green
		// and blue. Flags 0x0B, binary 1011, thus step red and blue but not green. Without bit 0
		// the change is finished within this call, at once when fade is zero.
		if (!(k.flags & 1)) {
			if (k.fade == 0)
				vid_setFullPalette(&desc);
			else
				pal_fade(&desc, k.fade, 0);
		} else {
			pal_fade(&desc, k.fade, -1);
			fadeRed = (k.flags >> 1) & 1;
			fadeGreen = (k.flags >> 2) & 1;
			fadeBlue = (k.flags >> 3) & 1;
		}
	}
	if (colorCount == 256) {
		// A component's flag is dropped once pal_fadeStep reports a nonzero result; until then it
		// is stepped again every frame.
		if (fadeRed && pal_fadeStep(1))
			fadeRed = 0;
		if (fadeGreen && pal_fadeStep(2))
			fadeGreen = 0;
		if (fadeBlue && pal_fadeStep(3))
			fadeBlue = 0;
	} else {
		fadeRed = fadeGreen = fadeBlue = 0;
	}
	// An unfinished fade holds the MULT open even when no keys remain.
	if (fadeRed || fadeGreen || fadeBlue)
		stop = 0;
	return stop;
}

int16 doSoundAnim(int16 stop) {
	Mult_Data *m = mult_multData;
	for (int16 i = 0; i < m->sndKeysCount; i++) {
		const Mult_SndKey &k = m->sndKeys[i];
		if (k.frame != mult_frame || (k.cmd != 1 && k.cmd != 4))
			continue;
		// A matching key silences the current sound even if it has none of its own to start, as
		// when no slot was left at load time.
		snd_stopSound(0);
		stop = 0;
		if (k.soundIndex >= 0 && k.soundIndex < kSoundSlots && game_soundSamples[k.soundIndex])
			mult_playSound(game_soundSamples[k.soundIndex], k.repCount, k.freq, k.fadeLength);
	}
	return stop;
}

// Checks that count objects' cells lie inside the variables block.
bool cellsInside(int32 xRef, int32 yRef, int32 animRef, int16 count) {
	// The sums are done in 64 bits so that large script offsets cannot wrap and pass the test.
	// Only the last object needs checking: three objects with xRef 100 end at 100 + 2 * 4 + 4 =
	// 112, which must not exceed the block size.
	const int64 size = inter_variablesSize;
	const int64 last = count - 1;
	if (xRef < 0 || yRef < 0 || animRef < 0)
		return false;
	if (xRef + last * 4 + 4 > size || yRef + last * 4 + 4 > size)
		return false;
	return animRef + last * inter_animDataSize * 4 + kMultAnimBytes <= size;
}

} // End of anonymous namespace

// For script objects this returns a view straight into the variables block, so writes through it
// are seen by the script at once and script writes are seen here. A negative cell offset selects
// the object's own storage.
Mult_AnimDesc *mult_anim(Mult_ObjDesc *obj) {
	if (obj->animDataCell < 0)
		return &obj->ownAnim;
	return (Mult_AnimDesc *)(inter_variables + obj->animDataCell);
}

int32 mult_getX(const Mult_ObjDesc *obj) { return obj->posXCell < 0 ? obj->ownX : multCell(obj->posXCell); }
int32 mult_getY(const Mult_ObjDesc *obj) { return obj->posYCell < 0 ? obj->ownY : multCell(obj->posYCell); }

void mult_setX(Mult_ObjDesc *obj, int32 v) {
	if (obj->posXCell < 0)
		obj->ownX = v;
	else
		multSetCell(obj->posXCell, v);
}

void mult_setY(Mult_ObjDesc *obj, int32 v) {
	if (obj->posYCell < 0)
		obj->ownY = v;
	else
		multSetCell(obj->posYCell, v);
}

// Nulls the pointers without freeing them, so it belongs before anything has been allocated;
// mult_freeMultObjects is the call that releases.
void mult_initAll() {
	mult_objects = nullptr;
	mult_renderData = nullptr;
	mult_animSurf = nullptr;
	mult_objCount = 0;
	mult_animDataAllocated = 0;
	draw_spritesArray[kAnimSurface] = nullptr;
	scen_initAll();
}

void mult_zeroMultData() { mult_multData = nullptr; }

void mult_freeAll() {
	mult_freeMultObjects();
	for (int16 i = 0; i < kSceneSlots; i++) {
		scen_freeAnim(i);
		scen_freeStatic(i);
	}
}

void mult_reset() {
	// Must come before the state is zeroed: mult_freeMult still needs the loaded flags, the sound
	// slot count and mult_animDataAllocated to know what it owns.
	mult_checkFreeMult();
	mult_freeMultObjects();
	mult_frame = 0;
	mult_frameRate = 0;
	mult_checkKeysFrame = 0;
	mult_sndSlotsCount = 0;
	mult_doPalSubst = 0;
	mult_oldPalette = nullptr;
	palKey = nullptr;
	fadeRed = fadeGreen = fadeBlue = 0;
	memset(mult_fadePal, 0, sizeof(mult_fadePal));
	memset(mult_palAnimPalette, 0, sizeof(mult_palAnimPalette));
	for (int i = 0; i < kMultMaxSlots; i++)
		mult_staticIndices[i] = mult_staticLoaded[i] = mult_animIndices[i] = mult_animLoaded[i] = 0;
}

// Runs one animation step in passes: measure the due objects, find collisions, restore the
// background, draw in ascending order, then advance ticks and frames. The dirty boxes cover both
// old and new positions, while the new boxes cover the current one only. All objects are erased
// before any is drawn, or a later erase would cut into an object already painted.
void mult_animate() {
	if (!mult_renderData || !mult_objects)
		return;
	const int16 count = mult_objCount;
	int16 *dirtyLeft = mult_renderData, *dirtyRight = dirtyLeft + count, *dirtyTop = dirtyRight + count;
	int16 *dirtyBottom = dirtyTop + count, *needRedraw = dirtyBottom + count, *newLeft = needRedraw + count;
	int16 *newRight = newLeft + count, *newTop = newRight + count, *newBottom = newTop + count;

	// The bounds start crossed, so the drawing loop does not run at all when no object sets them.
	int16 minOrder = 100, maxOrder = 0;
	for (int16 i = 0; i < count; i++) {
		Mult_ObjDesc *o = &mult_objects[i];
		const Mult_AnimDesc *a = mult_anim(o);
		needRedraw[i] = 0;
		// 1000 lies off the 320 x 200 screen, so an object with nothing to show does not overlap
		// one that is visible.
		dirtyLeft[i] = dirtyRight[i] = dirtyTop[i] = dirtyBottom[i] = 1000;
		newLeft[i] = newRight[i] = newTop[i] = newBottom[i] = 1000;
		if (!a->isStatic && !a->isPaused && o->tick == a->maxTick) {
			if (a->order < minOrder)
				minOrder = a->order;
			if (a->order > maxOrder)
				maxOrder = a->order;
			needRedraw[i] = 1;
			// The empty marker is set first; if scen_updateAnim leaves it untouched, the frame has
			// no visible part. This call only measures, and the drawing happens in the later pass.
			scen_toRedrawLeft = kBoxEmpty;
			scen_updateAnim(a->layer, a->frame, a->animation, 0, (int16)mult_getX(o), (int16)mult_getY(o), 0);
			if (scen_toRedrawLeft == kBoxEmpty) {
				// Nothing of the frame shows: what is on screen goes.
				if (o->prevLeft != -1) {
					dirtyLeft[i] = newLeft[i] = o->prevLeft;
					dirtyTop[i] = newTop[i] = o->prevTop;
					dirtyRight[i] = newRight[i] = o->prevRight;
					dirtyBottom[i] = newBottom[i] = o->prevBottom;
				}
				continue;
			}
			dirtyLeft[i] = newLeft[i] = scen_toRedrawLeft;
			dirtyTop[i] = newTop[i] = scen_toRedrawTop;
			dirtyRight[i] = newRight[i] = scen_toRedrawRight;
			dirtyBottom[i] = newBottom[i] = scen_toRedrawBottom;
			// prevLeft of -1 means nothing of the object is on screen. Otherwise the dirty box is
			// widened to include the old place: old 10 to 30 and new 20 to 40 give 10 to 40.
			if (o->prevLeft != -1) {
				if (o->prevLeft < dirtyLeft[i])
					dirtyLeft[i] = o->prevLeft;
				if (o->prevTop < dirtyTop[i])
					dirtyTop[i] = o->prevTop;
				if (o->prevRight > dirtyRight[i])
					dirtyRight[i] = o->prevRight;
				if (o->prevBottom > dirtyBottom[i])
					dirtyBottom[i] = o->prevBottom;
			}
		} else if (o->prevLeft != -1) {
			if (a->order < minOrder)
				minOrder = a->order;
			if (a->order > maxOrder)
				maxOrder = a->order;
			// An object turned static while still shown is marked for redraw so that it gets
			// erased; the drawing pass then skips its frame.
			if (a->isStatic)
				needRedraw[i] = 1;
			dirtyLeft[i] = newLeft[i] = o->prevLeft;
			dirtyTop[i] = newTop[i] = o->prevTop;
			dirtyRight[i] = newRight[i] = o->prevRight;
			dirtyBottom[i] = newBottom[i] = o->prevBottom;
		}
	}

	for (int16 j = 0; j < count; j++) {
		Mult_AnimDesc *a = mult_anim(&mult_objects[j]);
		// Records the lowest-numbered other object whose new box touches this one. Static objects
		// neither report collisions nor count as hit.
		a->intersected = kMultNoIntersect;
		if (a->isStatic)
			continue;
		for (int16 k = 0; k < count; k++) {
			if (k == j || mult_anim(&mult_objects[k])->isStatic)
				continue;
			if (boxesOverlap(newLeft[j], newTop[j], newRight[j], newBottom[j], newLeft[k], newTop[k], newRight[k],
			                 newBottom[k])) {
				a->intersected = (byte)k;
				break;
			}
		}
	}

	for (int16 i = 0; i < count; i++) {
		Mult_ObjDesc *o = &mult_objects[i];
		if (!needRedraw[i] || o->prevLeft == -1)
			continue;
		// The background surface starts at mult_animLeft, mult_animTop, so source coordinates are
		// relative to it. With the area at 40 and a dirty box from 50 to 69, the source starts at
		// 10 and is 20 wide.
		multBlit(kAnimSurface, kBackSurface, (int16)(dirtyLeft[i] - mult_animLeft), (int16)(dirtyTop[i] - mult_animTop),
		     (int16)(dirtyRight[i] - dirtyLeft[i] + 1), (int16)(dirtyBottom[i] - dirtyTop[i] + 1), dirtyLeft[i],
		     dirtyTop[i]);
		// The object is now off the screen; drawing sets the box again, and a static object stays
		// at -1 and is not erased twice.
		o->prevLeft = -1;
	}

	for (int16 order = minOrder; order <= maxOrder; order++) {
		for (int16 i = 0; i < count; i++) {
			Mult_ObjDesc *o = &mult_objects[i];
			const Mult_AnimDesc *a = mult_anim(o);
			if (a->order != order)
				continue;
			if (needRedraw[i]) {
				if (!a->isStatic) {
					scen_toRedrawLeft = kBoxEmpty;
					scen_updateAnim(a->layer, a->frame, a->animation, 2, (int16)mult_getX(o), (int16)mult_getY(o), 1);
					if (scen_toRedrawLeft == kBoxEmpty) {
						o->prevLeft = -1;
					} else {
						o->prevLeft = scen_toRedrawLeft;
						o->prevTop = scen_toRedrawTop;
						o->prevRight = scen_toRedrawRight;
						o->prevBottom = scen_toRedrawBottom;
					}
				}
				scen_updateStatic((int16)(order + 1));
			} else if (!a->isStatic) {
				// An object that is not due may have lost pixels to another's erase or be covered
				// by it. Its unchanged frame is redrawn once per overlapping dirty box, with that
				// box placed in scen_toRedraw as the limits.
				for (int16 k = 0; k < count; k++) {
					if (!needRedraw[k] || !boxesOverlap(dirtyLeft[i], dirtyTop[i], dirtyRight[i], dirtyBottom[i],
					                                    dirtyLeft[k], dirtyTop[k], dirtyRight[k], dirtyBottom[k]))
						continue;
					scen_toRedrawLeft = dirtyLeft[k];
					scen_toRedrawTop = dirtyTop[k];
					scen_toRedrawRight = dirtyRight[k];
					scen_toRedrawBottom = dirtyBottom[k];
					scen_updateAnim(a->layer, a->frame, a->animation, 4, (int16)mult_getX(o), (int16)mult_getY(o), 1);
					scen_updateStatic((int16)(order + 1));
				}
			}
		}
	}

	for (int16 i = 0; i < count; i++) {
		Mult_ObjDesc *o = &mult_objects[i];
		Mult_AnimDesc *a = mult_anim(o);
		if (a->isStatic || a->isPaused)
			continue;
		// A frame lasts maxTick + 1 steps: with maxTick 2 the tick goes 0, 1, 2, and the object is
		// drawn and advanced on the third.
		if (o->tick != a->maxTick) {
			o->tick++;
			continue;
		}
		o->tick = 0;
		if (a->animType == 4) {
			a->isPaused = 1;
			a->frame = 0;
			continue;
		}
		a->frame++;
		const Scen_AnimLayer *layer = scen_animLayer(a->animation, a->layer);
		// A missing layer counts as having no frames, so its cycle ends straight away instead of
		// reading layer data.
		const int16 frames = layer ? layer->framesCount : 0;
		if (a->frame < frames) {
			a->newCycle = 0;
			continue;
		}
		switch (a->animType) {
		case 0:
			a->frame = 0;
			break;
		case 1:
			a->frame = 0;
			if (layer) {
				// Type 1 loops and shifts the position by the layer's delta after each full cycle,
				// which makes a walking cycle carry on from where it ended.
				mult_setX(o, mult_getX(o) + layer->animDeltaX);
				mult_setY(o, mult_getY(o) + layer->animDeltaY);
			}
			break;
		case 2:
			a->frame = 0;
			a->animation = a->newAnimation;
			a->layer = a->newLayer;
			break;
		case 3:
			// Type 3 becomes type 4, so frame 0 is shown once more at the next due step and the
			// object then pauses there.
			a->animType = 4;
			a->frame = 0;
			break;
		case 5:
			// Type 5 disappears after one cycle: the next step sees it as static and erases it.
			a->isStatic = 1;
			a->frame = 0;
			break;
		case 6:
			// Type 6 steps back from the frame count to the last valid frame and holds it.
			a->frame--;
			a->isPaused = 1;
			break;
		default:
			break;
		}
		// Reached only when a cycle has just ended; the ordinary frame advance above resets it to
		// 0.
		a->newCycle = 1;
	}
}

void mult_getObjAnimSize() {
	// All five arguments are read before the object is tested, so that a bad index still leaves
	// the script at its next instruction.
	const int16 index = multEval();
	const int32 left = parse_parseVarIndex(), top = parse_parseVarIndex();
	const int32 right = parse_parseVarIndex(), bottom = parse_parseVarIndex();
	if (!mult_objects || index < 0 || index >= mult_objCount) {
		warning("mult_getObjAnimSize: %s: object %d of %d", game_curTotFile, index, mult_objCount);
		return;
	}
	Mult_ObjDesc *o = &mult_objects[index];
	const Mult_AnimDesc *a = mult_anim(o);
	// Flag 0 measures without drawing, leaving the box in the scen_toRedraw globals that are
	// copied out below.
	if (!a->isStatic)
		scen_updateAnim(a->layer, a->frame, a->animation, 0, (int16)mult_getX(o), (int16)mult_getY(o), 0);
	var_write32(left, (uint32)(int32)scen_toRedrawLeft);
	var_write32(top, (uint32)(int32)scen_toRedrawTop);
	var_write32(right, (uint32)(int32)scen_toRedrawRight);
	var_write32(bottom, (uint32)(int32)scen_toRedrawBottom);
}

// Creates the objects on first use and on later calls only updates the area and background. The
// existing objects keep their original cells, so the cell arguments of a later call have no
// effect, and a different count is fatal because the arrays are sized for the first one.
void mult_interInitMult() {
	const int16 x = inter_load16(), y = inter_load16();
	const int16 width = inter_load16(), height = inter_load16();
	const int16 count = inter_load16();
	const int32 xRef = parse_parseVarIndex(), yRef = parse_parseVarIndex(), animRef = parse_parseVarIndex();
	debug(4, "mult_interInitMult: x = %d, y = %d, w = %d, h = %d", x, y, width, height);
	debug(4, "    objCount = %d, animation data size = %d", count, inter_animDataSize);

	if (!mult_objects) {
		if (count <= 0 || count > kMultMaxObjects || width <= 0 || height <= 0 || width > 320 || height > 200 ||
		    !cellsInside(xRef, yRef, animRef, count)) {
			warning("mult_interInitMult: %s: %d objects of a %d x %d area refused: their cells or the area do not fit",
			        game_curTotFile, count, width, height);
			return;
		}
		mult_objects = (Mult_ObjDesc *)calloc(count, sizeof(Mult_ObjDesc));
		mult_renderData = (int16 *)calloc(9 * count, sizeof(int16));
		if (!mult_objects || !mult_renderData)
			error("mult_interInitMult: Out of memory");
		mult_objCount = count;
		for (int16 i = 0; i < count; i++) {
			Mult_ObjDesc &o = mult_objects[i];
			o.posXCell = xRef + 4 * i;
			o.posYCell = yRef + 4 * i;
			// inter_animDataSize counts 4-byte cells, hence the factor of 4 to get the byte
			// distance between objects.
			o.animDataCell = animRef + (int32)i * inter_animDataSize * 4;
			mult_anim(&o)->isStatic = 1;
			o.tick = 0;
			o.prevLeft = o.prevRight = o.prevTop = o.prevBottom = -1;
		}
	} else if (mult_objCount != count) {
		error("mult_interInitMult: Object count changed, but storage didn't (old count = %d, new count = %d)",
		      mult_objCount, count);
	}

	mult_animLeft = x;
	mult_animTop = y;
	mult_animWidth = width;
	mult_animHeight = height;
	// The surface is kept when the size is unchanged; a new size needs a new one, with the sprite
	// slot cleared until it exists.
	if (mult_animSurf && (mult_animSurf->width != width || mult_animSurf->height != height)) {
		vid_freeSurfDesc(mult_animSurf);
		mult_animSurf = nullptr;
		draw_spritesArray[kAnimSurface] = nullptr;
	}
	if (!mult_animSurf) {
		mult_animSurf = vid_initSurfDesc(videoMode, width, height, 0);
		draw_spritesArray[kAnimSurface] = mult_animSurf;
	}
	multBlit(kBackSurface, kAnimSurface, x, y, width, height, 0, 0);
}

void mult_freeMultObjects() {
	vid_freeSurfDesc(mult_animSurf);
	// The comparison has to be made before mult_animSurf is nulled. A slot that meanwhile holds
	// some other surface is left alone.
	if (draw_spritesArray[kAnimSurface] == mult_animSurf)
		draw_spritesArray[kAnimSurface] = nullptr;
	mult_animSurf = nullptr;
	free(mult_objects);
	mult_objects = nullptr;
	free(mult_renderData);
	mult_renderData = nullptr;
	mult_objCount = 0;
	mult_animDataAllocated = 0;
}

void mult_interLoadMult() {
	debug(4, "mult_interLoadMult: Loading...");
	const int16 index = multEval();
	const int16 x = multEval();
	const int16 y = multEval();
	// A bad index only suppresses the writes; the script is still read through all eleven property
	// bytes.
	const bool ok = mult_objects && index >= 0 && index < mult_objCount;
	if (!ok)
		warning("mult_interLoadMult: %s: object %d of %d", game_curTotFile, index, mult_objCount);
	Mult_ObjDesc *o = ok ? &mult_objects[index] : nullptr;
	if (o) {
		mult_setX(o, x);
		mult_setY(o, y);
	}
	for (int i = 0; i < 11; i++) {
		if (inter_peek8() != 99) {
			inter_skip(1);
			continue;
		}
		inter_skip(1);
		const int16 v = multEval();
		if (o)
			((byte *)mult_anim(o))[i] = (byte)v;
	}
}

// Loads in the order the data is laid out: resource header, scenery descriptions from the script,
// key tables from the resource, then sound ids from the script. Each stage leaves its stream where
// the next one starts, so even entries that cannot be kept must be skipped over.
void mult_loadMult(int16 resId) {
	mult_sndSlotsCount = 0;
	mult_checkKeysFrame = 0;
	if (mult_multData) {
		warning("mult_loadMult: %s: a MULT is still loaded; it is freed first", game_curTotFile);
		mult_freeMult();
	}
	int32 size = 0;
	byte *data = game_loadExtData(resId, nullptr, nullptr, &size);
	if (!data) {
		warning("mult_loadMult: %s: MULT %d is not in the extension file", game_curTotFile, resId);
		return;
	}
	if (size < 2) {
		warning("mult_loadMult: %s: MULT %d holds %d bytes", game_curTotFile, resId, size);
		free(data);
		return;
	}
	loadingData = data;
	Common::ByteReader r(data, (uint32)size);
	Mult_Data *m = (Mult_Data *)calloc(1, sizeof(Mult_Data));
	if (!m)
		error("mult_loadMult: Out of memory");
	// Owned at once, so that what a fatal error interrupts is still freed.
	mult_multData = m;
	// The header stores the count minus one in a byte: 2 means 3 entries, and 255 wraps to none.
	int16 staticCount = (int16)((r.u8() + 1) & 0xFF);
	int16 animCount = (int16)((r.u8() + 1) & 0xFF);
	int16 keptStatics = staticCount, keptAnims = animCount;
	if (staticCount > kMultMaxSlots || animCount > kMultMaxSlots) {
		warning("mult_loadMult: %s: MULT %d names %d statics and %d animations; the first %d of each are kept",
		        game_curTotFile, resId, staticCount, animCount, kMultMaxSlots);
		if (keptStatics > kMultMaxSlots)
			keptStatics = kMultMaxSlots;
		if (keptAnims > kMultMaxSlots)
			keptAnims = kMultMaxSlots;
	}
	// Uses the full counts, not the capped ones, because the resource holds a 14-byte entry for
	// every item named.
	r.skip(14 * (staticCount + animCount));

	for (int16 i = 0; i < staticCount; i++) {
		if (i >= keptStatics) {
			skipDescription(true);
			continue;
		}
		const int16 res = scen_loadStatic(1);
		// A result of 100 or more means the slot was loaded by this call: 103 is slot 3, to be
		// freed with the MULT. Lower values refer to a slot that was already filled.
		mult_staticLoaded[i] = res >= 100 ? 1 : 0;
		mult_staticIndices[i] = res >= 100 ? (int16)(res - 100) : res;
		// Raised after each load, so that if a fatal error interrupts the loop, mult_freeMult sees
		// only the entries already filled in.
		m->staticCount = (int16)(i + 1);
	}
	for (int16 i = 0; i < animCount; i++) {
		if (i >= keptAnims) {
			skipDescription(false);
			continue;
		}
		const int16 res = scen_loadAnim(1);
		mult_animLoaded[i] = res >= 100 ? 1 : 0;
		mult_animIndices[i] = res >= 100 ? (int16)(res - 100) : res;
		m->animCount = (int16)(i + 1);
	}

	m->frameRate = r.s16le();
	mult_frameRate = m->frameRate;
	m->staticKeys = keyTable<Mult_StaticKey>(r, &m->staticKeysCount, 4, "static", resId, readStaticKey);
	for (int i = 0; i < 4; i++)
		m->animKeys[i] = keyTable<Mult_AnimKey>(r, &m->animKeysCount[i], 10, "animation", resId, readAnimKey);
	r.bytes(mult_fadePal, sizeof(mult_fadePal));
	m->palFadeKeys = keyTable<Mult_PalFadeKey>(r, &m->palFadeKeysCount, 7, "fade", resId, readFadeKey);
	m->palKeys = keyTable<Mult_PalKey>(r, &m->palKeysCount, 80, "palette", resId, readPalKey);
	m->textKeys = keyTable<Mult_TextKey>(r, &m->textKeysCount, 28, "text", resId, readTextKey);
	m->sndKeys = keyTable<Mult_SndKey>(r, &m->sndKeysCount, 36, "sound", resId, readSndKey);
	free(data);
	loadingData = nullptr;

	for (int16 i = 0; i < m->sndKeysCount; i++) {
		Mult_SndKey &k = m->sndKeys[i];
		if (k.cmd == 1 || k.cmd == 4) {
			inter_need(2);
			k.resId = (int16)(inter_execPos[0] | (inter_execPos[1] << 8));
			int16 j = 0;
			// Looks for an earlier key with the same sound, so that one sample is loaded once and
			// shares its slot.
			for (; j < i; j++)
				if (m->sndKeys[j].resId == k.resId && m->sndKeys[j].soundIndex != -1)
					break;
			if (j < i) {
				k.soundIndex = m->sndKeys[j].soundIndex;
				inter_skip(2);
				continue;
			}
			if (mult_sndSlotsCount >= kSoundSlots) {
				warning("mult_loadMult: %s: MULT %d: no sound slot left for sound %d", game_curTotFile, resId,
				        k.resId);
				inter_skip(2);
				continue;
			}
			// Slots are handed out from the top: the first sound gets kSoundSlots - 1, the next
			// kSoundSlots - 2. mult_freeMult repeats this arithmetic.
			const int16 slot = (int16)(kSoundSlots - 1 - mult_sndSlotsCount);
			mult_sndSlotsCount++;
			k.soundIndex = slot;
			// Called with the script still standing at the sound id, unlike the two paths above
			// that skip its 2 bytes.
			game_loadSound(slot);
		} else if (k.cmd == 3) {
			inter_skip(6);
		} else if (k.cmd == 5) {
			inter_skip(2 * (uint16)k.freq);
		}
	}
}

void mult_freeMult() {
	// Done before the test for a MULT, so a resource buffer left by an interrupted load is
	// released in either case; it is null after a complete one.
	free(loadingData);
	loadingData = nullptr;
	Mult_Data *m = mult_multData;
	if (!m)
		return;
	for (int16 i = 0; i < m->staticCount; i++)
		if (mult_staticLoaded[i])
			scen_freeStatic(mult_staticIndices[i]);
	for (int16 i = 0; i < m->animCount; i++)
		if (mult_animLoaded[i])
			scen_freeAnim(mult_animIndices[i]);
	free(m->staticKeys);
	for (int i = 0; i < 4; i++)
		free(m->animKeys[i]);
	free(m->palFadeKeys);
	free(m->palKeys);
	free(m->textKeys);
	free(m->sndKeys);
	for (int16 i = 0; i < mult_sndSlotsCount; i++)
		game_freeSoundSlot((int16)(kSoundSlots - 1 - i));
	mult_sndSlotsCount = 0;
	// Objects set up by the script through mult_interInitMult outlive the MULT; only those made
	// for it by mult_playMult go with it.
	if (mult_animDataAllocated)
		freeOwnObjects();
	if (palKey)
		palKey = nullptr;
	mult_doPalSubst = 0;
	free(m);
	mult_multData = nullptr;
}

void mult_checkFreeMult() {
	if (mult_multData)
		mult_freeMult();
}

void mult_playSound(Snd_SoundDesc *sound, int16 repCount, int16 freq, int16 fadeLength) {
	(void)fadeLength;
	snd_playSample(sound, repCount, freq);
}

// A startFrame of -1 begins from frame 0 with fresh palette and fade state, while other values
// resume at that frame with the state left by the previous call. An endFrame of -1 sets no
// practical limit. The outcome goes to the script in variable 57.
void mult_playMult(int16 startFrame, int16 endFrame, char checkEscape, char handleMouse) {
	if (!mult_multData)
		return;
	if (endFrame == -1)
		endFrame = 32767;
	if (startFrame == -1) {
		mult_doPalSubst = 0;
		palKey = nullptr;
		fadeRed = fadeGreen = fadeBlue = 0;
		mult_oldPalette = draw_paletteDesc ? draw_paletteDesc->vgaPal : nullptr;
		if (mult_oldPalette)
			memcpy(mult_palAnimPalette, mult_oldPalette, 768);
		// No surface means the script set up no area, so the MULT gets its own objects covering
		// the full screen, with their data in the objects themselves and not in script variables.
		if (!mult_animSurf) {
			util_setFrameRate(mult_frameRate);
			mult_animLeft = mult_animTop = 0;
			mult_animWidth = 320;
			mult_animHeight = 200;
			mult_objCount = kMultOwnObjects;
			mult_objects = (Mult_ObjDesc *)calloc(kMultOwnObjects, sizeof(Mult_ObjDesc));
			mult_renderData = (int16 *)calloc(9 * kMultOwnObjects, sizeof(int16));
			if (!mult_objects || !mult_renderData)
				error("mult_playMult: Out of memory");
			for (int i = 0; i < kMultOwnObjects; i++) {
				Mult_ObjDesc &o = mult_objects[i];
				o.posXCell = o.posYCell = o.animDataCell = -1;
				o.ownAnim.isStatic = 1;
				o.prevLeft = o.prevRight = o.prevTop = o.prevBottom = -1;
			}
			mult_animSurf = vid_initSurfDesc(videoMode, 320, 200, 0);
			draw_spritesArray[kAnimSurface] = mult_animSurf;
			multBlit(kBackSurface, kAnimSurface, 0, 0, 320, 200, 0, 0);
			mult_animDataAllocated = 1;
		} else {
			mult_animDataAllocated = 0;
		}
		mult_frame = 0;
	} else {
		mult_frame = startFrame;
	}

	int16 stop = 1, stopNoClear = 0;
	do {
		// Each step assumes the MULT is over, and the key handlers clear stop if they still have
		// work. This has to be set before they run.
		stop = 1;
		// A nonzero variable 58 holds back the statics, animation keys and text keys, while
		// existing objects, palette, fades and sounds carry on.
		if (VAR(58) == 0) {
			stop = drawStatics(stop);
			drawAnims();
		}
		mult_animate();
		if (handleMouse)
			draw_animateCursor(-1);
		else
			draw_blitInvalidated();
		if (VAR(58) == 0)
			mult_checkTextKeys(&stop, &stopNoClear);
		stop = prepPalAnim(stop);
		doPalAnim();
		stop = doFadeAnim(stop);
		stop = doSoundAnim(stop);
		if (mult_frame >= endFrame)
			stopNoClear = 1;
		util_processInput();
		// Escape and quit are tested after the handlers, which could otherwise clear stop again.
		if (checkEscape && util_checkKey() == kKeyEscape)
			stop = 1;
		if (util_quitRequested)
			stop = 1;
		mult_frame++;
		util_waitEndFrame();
	} while (!stop && !stopNoClear);

	// stop takes precedence when both flags are set. A finished MULT reports -1 and gives up its
	// own objects; one ended by a text key or by endFrame keeps them for resuming.
	if (stop) {
		if (mult_animDataAllocated)
			freeOwnObjects();
		WRITE_VAR(57, (uint32)-1);
	} else {
		// mult_frame was already advanced, hence the - 1: a pause on frame 30 leaves it at 31, and
		// with mult_checkKeysFrame at 0 the script gets 30.
		WRITE_VAR(57, (uint32)(int32)(mult_frame - mult_checkKeysFrame - 1));
	}
}

} // End of namespace Gob
