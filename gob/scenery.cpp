// Static and animated scenery: layers of pieces cut from pictures held in shared sprite
// slots, rendered by draw order, repaired inside a box, and animation frames drawn or
// measured clipped to the animation area or the box.
#include "gob/scenery.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/game.h"
#include "gob/global.h"
#include "gob/parse.h"
#include "gob/util.h"
#include "gob/video.h"

#include <cstdlib>
#include <cstring>

namespace Gob {

// Loads layered scenery and animations from script operands into numbered slots and draws them
// piece by piece onto the back surface. A load picks a slot, parses the layer tables, then reads
// picture records that bring in piece rectangles and reference-counted sprites. Drawing looks up a
// piece rectangle, clips it where needed and hands it to one blit helper, which passes its
// parameters through the draw globals. The redraw box links the two halves: an animation update
// measures or obeys it, and a static update repairs the scenery inside it. Resetting must free the
// slots before the tables are set back to their start values.
Scen_StaticDesc scen_statics[kSceneSlots];
// -1 marks an empty slot. Zero is a slot in use that has no pictures, unlike in the animation
// table.
int16 scen_staticPictCount[kSceneSlots];
int16 scen_staticResId[kSceneSlots];
byte scen_staticFromExt[kSceneSlots];
// Picture number, counted from 0, to sprite slot. -1 means no sprite could be loaded, and drawing
// skips such a picture.
int8 scen_staticPictToSprite[kSceneSlots][kScenePictures];
Scen_AnimDesc scen_animations[kSceneSlots];
// Zero marks an empty slot, a positive value counts the pictures, and -2 is a used slot without
// pictures. Test for use with != 0, not > 0.
int16 scen_animPictCount[kSceneSlots];
int16 scen_animResId[kSceneSlots];
byte scen_animFromExt[kSceneSlots];
int8 scen_animPictToSprite[kSceneSlots][kScenePictures];
int16 scen_spriteResId[kSceneSprites];
// Pictures that share the sprite slot of the same index. The surface is freed when the count falls
// to zero.
byte scen_spriteRefCount[kSceneSprites];
int16 scen_curStatic = -1, scen_curStaticLayer = -1;
// Box edges are inclusive. When the left edge is kBoxEmpty there is no box and the other three
// edges have no meaning.
int16 scen_toRedrawLeft = kBoxEmpty, scen_toRedrawRight, scen_toRedrawTop, scen_toRedrawBottom;
int16 scen_animTop, scen_animLeft;
// Animation area as corner and size. Its last column is left + width - 1, so the start values
// cover x 0 to 319 and y 0 to 199.
int16 mult_animLeft, mult_animTop, mult_animWidth = 320, mult_animHeight = 200;

namespace {

// A resource of the TOT or the EXT file, copied into a block of its own.
byte *loadResource(int16 id, uint32 *size, bool *fromExt) {
	// Both branches hand back a block the caller releases with free(), so callers need not know
	// where the data came from.
	if (id >= kExtIdBase) {
		int32 extSize = 0;
		byte *data = game_loadExtData(id, nullptr, nullptr, &extSize);
		*size = data ? (uint32)extSize : 0;
		*fromExt = true;
		return data;
	}
	uint32 resSize = 0;
	const byte *src = game_loadTotResource(id, &resSize);
	// An empty resource still gets a block of one byte, so null here means that the allocation
	// failed.
	byte *data = (byte *)malloc(resSize ? resSize : 1);
	if (data && resSize)
		memcpy(data, src, resSize);
	*size = data ? resSize : 0;
	*fromExt = false;
	return data;
}

// Pieces of a picture resource: rectangles of 8 bytes.
void loadPieces(int16 id, Scen_PieceDesc **pieces, uint32 *count) {
	uint32 size = 0;
	bool fromExt = false;
	// The raw block is needed just for the conversion below and is released at the end; the slot
	// keeps the piece array. A size that is no multiple of 8 is rounded down: 20 bytes give 2
	// pieces. The stored order is left, right, top, bottom.
	byte *data = loadResource(id, &size, &fromExt);
	*count = size / 8;
	*pieces = (Scen_PieceDesc *)calloc(*count ? *count : 1, sizeof(Scen_PieceDesc));
	Common::ByteReader r(data, size);
	for (uint32 i = 0; i < *count && *pieces; i++) {
		(*pieces)[i].left = r.s16le();
		(*pieces)[i].right = r.s16le();
		(*pieces)[i].top = r.s16le();
		(*pieces)[i].bottom = r.s16le();
	}
	free(data);
}

// The sprite slot holding a sprite resource: shared by id, else the highest empty slot.
int8 spriteFor(int16 sprResId, int16 width, int16 height) {
	// A shared slot keeps the size given by its first user; width and height are ignored here.
	for (int8 i = 0; i < kSceneSprites; i++) {
		if (scen_spriteResId[i] == sprResId && draw_spritesArray[i]) {
			scen_spriteRefCount[i]++;
			return i;
		}
	}
	for (int8 i = kSceneSprites - 1; i >= 0; i--) {
		if (draw_spritesArray[i])
			continue;
		// On failure the slot tables are still untouched, so returning -1 leaves nothing to undo.
		SurfaceDesc *s = vid_initSurfDesc(videoMode, width, height, 2);
		if (!s)
			return -1;
		draw_spritesArray[i] = s;
		vid_clearSurf(s);
		scen_spriteResId[i] = sprResId;
		scen_spriteRefCount[i] = 1;
		// The load operation takes its arguments from the draw globals: the resource id goes in
		// draw_spriteLeft and the new slot is the destination. Their earlier values are not
		// restored.
		draw_spriteLeft = sprResId;
		draw_destSurface = i;
		draw_destSpriteX = draw_destSpriteY = 0;
		draw_transparency = 0;
		draw_spriteOperation(DRAW_LOADSPRITE);
		return i;
	}
	warning("scen: %s: all %d sprite slots are taken; sprite %d not loaded", game_curTotFile, kSceneSprites, sprResId);
	return -1;
}

void releaseSprite(int8 slot) {
	// The -1 of a picture whose sprite did not load ends here, so the clean-up can pass table
	// entries without checking them.
	if (slot < 0 || slot >= kSceneSprites || scen_spriteRefCount[slot] == 0)
		return;
	if (--scen_spriteRefCount[slot] != 0)
		return;
	// Clearing the pointer and the id makes the slot count as empty in spriteFor, which tests the
	// pointer.
	vid_freeSurfDesc(draw_spritesArray[slot]);
	draw_spritesArray[slot] = nullptr;
	scen_spriteResId[slot] = -1;
}

// Reads a description's pictures into the slot's tables; loaded counts them as they come,
// so a fatal error halfway leaves nothing the clean-up cannot find.
void readPictures(int16 count, Scen_PieceDesc **pieces, uint32 *piecesCount, int8 *toSprite, int16 *loaded) {
	for (int16 i = 0; i < count; i++) {
		const int16 pictResId = inter_load16();
		const int16 width = inter_load16();
		const int16 height = inter_load16();
		const int16 sprResId = inter_load16();
		// Set before the count includes this picture: if a later step stops the load, the clean-up
		// then finds -1 rather than an old slot number, whose sprite it would release wrongly.
		toSprite[i] = -1;
		*loaded = (int16)(i + 1);
		loadPieces(pictResId, &pieces[i], &piecesCount[i]);
		toSprite[i] = spriteFor(sprResId, width, height);
	}
}

// The preferred slot, or with search a slot already holding the resource.
int16 chooseSlot(char search, int16 index, int16 resId, const int16 *pictCount, const int16 *resIds, int16 freeMark,
                 bool *found) {
	*found = false;
	// Without search the script's slot is taken as it stands, even if it is in use; the caller
	// frees the old content and checks the range.
	if (!search)
		return index;
	for (int16 i = 0; i < kSceneSlots; i++) {
		// A match anywhere wins over a free slot, so the loop goes on after finding a free one.
		if (pictCount[i] != freeMark && resIds[i] == resId) {
			// On a match the caller returns at once, so the 8-byte picture records that follow in
			// the script are passed over here. The length comes from the held slot's count, and
			// the mark -2 gives zero.
			inter_skip(8 * (pictCount[i] > 0 ? pictCount[i] : 0));
			*found = true;
			return i;
		}
		// Picks the lowest free slot below the preferred one. With slots 0 and 1 in use, 2 free
		// and 5 preferred, the result is 2. If none is free there, the preferred slot stays and
		// will be replaced.
		if (pictCount[i] == freeMark && i < index)
			index = i;
	}
	return index;
}

// The piece of a picture, null (with a warning) outside the tables.
const Scen_PieceDesc *piece(Scen_PieceDesc *const *pieces, const uint32 *counts, int16 pictCount, int pict,
                            int pieceIndex) {
	// Resources number pictures from 1 and callers subtract 1, so a stored 0 arrives as -1 and is
	// refused. The cast turns a negative piece index into a huge one, which fails the same
	// comparison.
	if (pict < 0 || pict >= pictCount || !pieces[pict] || (uint32)pieceIndex >= counts[pict]) {
		warning("scen: %s: piece %d of picture %d is not loaded", game_curTotFile, pieceIndex, pict + 1);
		return nullptr;
	}
	return &pieces[pict][pieceIndex];
}

// Takes inclusive edges, but the blit wants sizes in the right and bottom globals: left 10 and
// right 19 give a width of 10.
void copyPiece(int8 sprite, int16 left, int16 top, int16 right, int16 bottom, int16 x, int16 y, int16 transp) {
	if (sprite < 0)
		return;
	draw_sourceSurface = sprite;
	draw_destSurface = kBackSurface;
	draw_spriteLeft = left;
	draw_spriteTop = top;
	draw_spriteRight = (int16)(right - left + 1);
	draw_spriteBottom = (int16)(bottom - top + 1);
	draw_destSpriteX = x;
	draw_destSpriteY = y;
	draw_transparency = transp;
	draw_spriteOperation(DRAW_BLITSURF);
}

// Also works on a half-loaded slot, because the picture and layer counts grow as their entries are
// filled. The slot ends zeroed and marked empty.
void freeStaticSlot(int16 i) {
	Scen_StaticDesc &d = scen_statics[i];
	for (int16 p = 0; p < scen_staticPictCount[i] && p < kScenePictures; p++) {
		free(d.pieces[p]);
		releaseSprite(scen_staticPictToSprite[i][p]);
	}
	for (int16 l = 0; l < d.layersCount; l++)
		free(d.layers[l].planes);
	free(d.layers);
	free(d.dataPtr);
	memset(&d, 0, sizeof(d));
	scen_staticPictCount[i] = -1;
	scen_staticResId[i] = -1;
}

// With the mark -2 the picture loop does nothing, while layers and data are still freed. The
// layers' piece pointers lead into dataPtr, so they are not freed separately.
void freeAnimSlot(int16 i) {
	Scen_AnimDesc &d = scen_animations[i];
	for (int16 p = 0; p < scen_animPictCount[i] && p < kScenePictures; p++) {
		free(d.pieces[p]);
		releaseSprite(scen_animPictToSprite[i][p]);
	}
	for (int16 l = 0; l < d.layersCount; l++)
		free(d.layers[l].frameStarts);
	free(d.layers);
	free(d.dataPtr);
	memset(&d, 0, sizeof(d));
	scen_animPictCount[i] = 0;
	scen_animResId[i] = -1;
}

// Reads the next script expression and moves the script position on. The result is 0 if the
// evaluator stores no number.
int16 evalValue() {
	int16 v = 0;
	inter_evalExpr(&v);
	return v;
}

} // End of anonymous namespace

// Overwrites the tables without freeing, so slots in use must go through scen_freeAll first.
void scen_initAll() {
	for (int16 i = 0; i < kSceneSlots; i++) {
		memset(&scen_statics[i], 0, sizeof(Scen_StaticDesc));
		memset(&scen_animations[i], 0, sizeof(Scen_AnimDesc));
		scen_staticPictCount[i] = -1;
		scen_staticResId[i] = -1;
		scen_animPictCount[i] = 0;
		scen_animResId[i] = -1;
		scen_staticFromExt[i] = scen_animFromExt[i] = 0;
		// Filling with -1 works bytewise because the entries are int8.
		memset(scen_staticPictToSprite[i], -1, kScenePictures);
		memset(scen_animPictToSprite[i], -1, kScenePictures);
	}
	for (int i = 0; i < kSceneSprites; i++) {
		scen_spriteResId[i] = -1;
		scen_spriteRefCount[i] = 0;
	}
	scen_curStatic = scen_curStaticLayer = -1;
	scen_toRedrawLeft = kBoxEmpty;
}

void scen_freeAll() {
	for (int16 i = 0; i < kSceneSlots; i++) {
		if (scen_staticPictCount[i] != -1)
			freeStaticSlot(i);
		if (scen_animPictCount[i] != 0)
			freeAnimSlot(i);
	}
}

void scen_reset() {
	scen_freeAll();
	scen_initAll();
	mult_animLeft = mult_animTop = 0;
	mult_animWidth = 320;
	mult_animHeight = 200;
}

// Returns index + 100 for a fresh load, the plain index if the resource was already held, and -1
// if refused. A fresh load into slot 3 gives 103, so the caller can tell the cases apart.
int16 scen_loadStatic(char search) {
	int16 index = evalValue();
	const int16 layerWords = inter_load16();
	// Remembers where the script's background ids lie. They are used after the position has moved
	// on; the skip below checks that they are inside the TOT data.
	byte *backIds = inter_execPos;
	inter_skip(2 * (uint16)layerWords);
	const int16 picsCount = inter_load16();
	const int16 resId = inter_load16();
	bool found = false;
	index = chooseSlot(search, index, resId, scen_staticPictCount, scen_staticResId, -1, &found);
	if (found)
		return index;
	if (index < 0 || index >= kSceneSlots || picsCount < 0 || picsCount > kScenePictures) {
		warning("scen_loadStatic: %s: slot %d with %d pictures refused", game_curTotFile, index, picsCount);
		// The picture records are passed over even on refusal, so the script goes on at its next
		// command.
		inter_skip(8 * (picsCount < 0 ? 0 : picsCount));
		return -1;
	}
	if (scen_staticPictCount[index] != -1)
		freeStaticSlot(index);

	uint32 size = 0;
	bool fromExt = false;
	Scen_StaticDesc &d = scen_statics[index];
	memset(&d, 0, sizeof(d));
	// Marks the slot as used before anything is allocated, so scen_freeAll finds the parts if the
	// load is broken off.
	scen_staticPictCount[index] = 0;
	scen_staticResId[index] = resId;
	byte *data = loadResource(resId, &size, &fromExt);
	d.dataPtr = data;
	Common::ByteReader r(data, size);
	uint16 layers = r.u16le();
	// The resource starts with a layer count and one 2-byte offset per layer: 10 bytes have room
	// for at most 4 layers. The second limit keeps the count within int16.
	if (layers > (size < 2 ? 0 : (size - 2) / 2) || layers > 0x7FFF) {
		warning("scen_loadStatic: %s: %d layers of static %d pass its resource", game_curTotFile, layers, resId);
		layers = 0;
	}
	d.layers = (Scen_StaticLayer *)calloc(layers ? layers : 1, sizeof(Scen_StaticLayer));
	for (uint16 l = 0; l < layers && !r.failed(); l++) {
		const Common::ByteReader whole(data, size);
		// Offsets count from the start of the resource, so a fresh reader over the whole block is
		// used for each lookup.
		const uint16 offset = whole.sub(2 + 2 * l, 2).u16le();
		Common::ByteReader layer = whole.sub(offset, offset <= size ? size - offset : 0);
		Scen_StaticLayer &sl = d.layers[l];
		sl.backResId = layer.s16le();
		// The script's background id replaces the resource's for the first layerWords layers;
		// later layers keep their own. The stored word is read in both cases to get past it.
		if (l < layerWords)
			sl.backResId = (int16)(backIds[2 * l] | (backIds[2 * l + 1] << 8));
		const uint16 planes = layer.u16le();
		// A plane takes 8 bytes. A layer that does not fit ends the loading, and the layers before
		// it stay usable.
		if (layer.failed() || planes > layer.remaining() / 8) {
			warning("scen_loadStatic: %s: layer %d of static %d passes its resource", game_curTotFile, l, resId);
			break;
		}
		sl.planes = (Scen_StaticPlane *)calloc(planes ? planes : 1, sizeof(Scen_StaticPlane));
		for (uint16 p = 0; p < planes; p++) {
			Scen_StaticPlane &pl = sl.planes[p];
			pl.pictIndex = layer.u8();
			pl.pieceIndex = layer.u8();
			pl.drawOrder = layer.u8();
			pl.destX = layer.s16le();
			pl.destY = layer.s16le();
			pl.transp = layer.u8();
		}
		sl.planeCount = (int16)planes;
		// Raised after the layer is complete, so drawing and freeing see no half-read layer.
		d.layersCount = (int16)(l + 1);
	}
	// Runs even if layers were cut short, because the picture records must be consumed from the
	// script.
	readPictures(picsCount, d.pieces, d.piecesCount, scen_staticPictToSprite[index], &scen_staticPictCount[index]);
	scen_staticFromExt[index] = fromExt ? 1 : 0;
	return (int16)(index + 100);
}

// Index -1 means the slot number is still to be read from the script; other values leave the
// script position alone.
void scen_freeStatic(int16 index) {
	if (index == -1)
		index = evalValue();
	if (index < 0 || index >= kSceneSlots || scen_staticPictCount[index] == -1)
		return;
	freeStaticSlot(index);
}

void scen_renderStatic(int16 scenery, int16 layer) {
	if (scenery < 0 || scenery >= kSceneSlots || scen_staticPictCount[scenery] == -1)
		return;
	Scen_StaticDesc &d = scen_statics[scenery];
	if (layer < 0 || layer >= d.layersCount)
		return;
	const Scen_StaticLayer &sl = d.layers[layer];
	// The background goes in first because the pieces are drawn over it; -1 means the layer has
	// none.
	if (sl.backResId != -1) {
		draw_spriteLeft = sl.backResId;
		draw_destSurface = kBackSurface;
		draw_destSpriteX = draw_destSpriteY = 0;
		draw_transparency = 0;
		draw_spriteOperation(DRAW_LOADSPRITE);
	}
	// Higher orders are drawn later and so cover lower ones; within one order, the stored sequence
	// decides. Planes with an order of 10 or more are not drawn.
	for (int order = 0; order < 10; order++) {
		for (int16 p = 0; p < sl.planeCount; p++) {
			const Scen_StaticPlane &pl = sl.planes[p];
			if (pl.drawOrder != order)
				continue;
			const int pict = pl.pictIndex - 1;
			const Scen_PieceDesc *pc = piece(d.pieces, d.piecesCount, scen_staticPictCount[scenery], pict, pl.pieceIndex);
			if (!pc)
				continue;
			copyPiece(scen_staticPictToSprite[scenery][pict], pc->left, pc->top, pc->right, pc->bottom, pl.destX,
			          pl.destY, pl.transp ? 3 : 0);
		}
	}
}

// Redraws planes from orderFrom upward, clipped to the redraw box, without reloading the
// background. Slot and layer come from scen_interLoadCut and are checked here, since that function
// stores them unchecked.
void scen_updateStatic(int16 orderFrom) {
	if (scen_curStatic < 0 || scen_curStatic >= kSceneSlots || scen_staticPictCount[scen_curStatic] == -1)
		return;
	Scen_StaticDesc &d = scen_statics[scen_curStatic];
	if (scen_curStaticLayer < 0 || scen_curStaticLayer >= d.layersCount)
		return;
	const Scen_StaticLayer &sl = d.layers[scen_curStaticLayer];
	for (int order = orderFrom < 0 ? 0 : orderFrom; order < 10; order++) {
		for (int16 p = 0; p < sl.planeCount; p++) {
			const Scen_StaticPlane &pl = sl.planes[p];
			if (pl.drawOrder != order)
				continue;
			const int pict = pl.pictIndex - 1;
			const Scen_PieceDesc *pc =
			    piece(d.pieces, d.piecesCount, scen_staticPictCount[scen_curStatic], pict, pl.pieceIndex);
			if (!pc)
				continue;
			int16 left = pc->left, right = pc->right, top = pc->top, bottom = pc->bottom;
			int16 x = pl.destX, y = pl.destY;
			if (x > scen_toRedrawRight || y > scen_toRedrawBottom)
				continue;
			// Moving the destination edge inward must move the source edge by the same amount, or
			// the picture would shift. With box left 100, x 90 and source left 20, drawing starts
			// at x 100 from source column 30.
			if (x < scen_toRedrawLeft) {
				left += scen_toRedrawLeft - x;
				x = scen_toRedrawLeft;
			}
			if (y < scen_toRedrawTop) {
				top += scen_toRedrawTop - y;
				y = scen_toRedrawTop;
			}
			// Zero or less means the piece lies wholly left of or above the box.
			int16 w = (int16)(right - left + 1), h = (int16)(bottom - top + 1);
			if (w <= 0 || h <= 0)
				continue;
			// The far edges are cut by size. With x 100, w 30 and a box right edge of 119, w
			// becomes 20.
			if (x + w - 1 > scen_toRedrawRight)
				w = (int16)(scen_toRedrawRight - x + 1);
			if (y + h - 1 > scen_toRedrawBottom)
				h = (int16)(scen_toRedrawBottom - y + 1);
			if (w <= 0 || h <= 0)
				continue;
			copyPiece(scen_staticPictToSprite[scen_curStatic][pict], left, top, (int16)(left + w - 1),
			          (int16)(top + h - 1), x, y, pl.transp ? 3 : 0);
		}
	}
}

int16 scen_loadAnim(char search) {
	// The wait is limited to 2400 rounds and a quit request also ends it, so a track that keeps
	// playing cannot hold up the load for good.
	if (cd_playMultFlag) {
		// The narration must end before the animation comes.
		for (int i = 0; i < 2400 && cd_getTrackPos() != -1 && !util_quitRequested; i++)
			util_longDelay(50);
		cd_playMultFlag = 0;
	}
	// The script holds slot, picture count, resource id and picture records; unlike static scenery
	// it has no background ids. The return values follow scen_loadStatic.
	int16 index = evalValue();
	const int16 picsCount = inter_load16();
	const int16 resId = inter_load16();
	bool found = false;
	index = chooseSlot(search, index, resId, scen_animPictCount, scen_animResId, 0, &found);
	if (found)
		return index;
	if (index < 0 || index >= kSceneSlots || picsCount < 0 || picsCount > kScenePictures) {
		warning("scen_loadAnim: %s: slot %d with %d pictures refused", game_curTotFile, index, picsCount);
		inter_skip(8 * (picsCount < 0 ? 0 : picsCount));
		return -1;
	}
	if (scen_animPictCount[index] != 0)
		freeAnimSlot(index);

	uint32 size = 0;
	bool fromExt = false;
	Scen_AnimDesc &d = scen_animations[index];
	memset(&d, 0, sizeof(d));
	scen_animPictCount[index] = -2; // a used slot without pictures yet
	scen_animResId[index] = resId;
	byte *data = loadResource(resId, &size, &fromExt);
	d.dataPtr = data;
	const Common::ByteReader whole(data, size);
	Common::ByteReader head = whole.sub(0, size);
	uint16 layers = head.u16le();
	if (layers > (size < 2 ? 0 : (size - 2) / 2) || layers > 0x7FFF) {
		warning("scen_loadAnim: %s: %d layers of animation %d pass its resource", game_curTotFile, layers, resId);
		layers = 0;
	}
	d.layers = (Scen_AnimLayer *)calloc(layers ? layers : 1, sizeof(Scen_AnimLayer));
	for (uint16 l = 0; l < layers && !head.failed(); l++) {
		const uint16 offset = whole.sub(2 + 2 * l, 2).u16le();
		Common::ByteReader r = whole.sub(offset, offset <= size ? size - offset : 0);
		Scen_AnimLayer &al = d.layers[l];
		al.unknown0 = r.s16le();
		al.posX = r.s16le();
		al.posY = r.s16le();
		al.animDeltaX = r.s16le();
		al.animDeltaY = r.s16le();
		al.transp = r.u8();
		const int16 frames = r.s16le();
		// A negative frame count would make the allocation size below huge, so it is refused like
		// a header that is cut off.
		if (r.failed() || frames < 0) {
			warning("scen_loadAnim: %s: layer %d of animation %d passes its resource", game_curTotFile, l, resId);
			break;
		}
		// Points into the resource block instead of copying, so dataPtr must live as long as the
		// layer.
		al.pieces = r.current();
		al.piecesSize = r.remaining();
		al.frameStarts = (uint32 *)calloc(frames ? frames : 1, sizeof(uint32));
		// Walk the frames once: a frame whose pieces pass the resource ends the layer there.
		uint32 at = 0;
		int16 f = 0;
		// A frame is a run of 5-byte records that goes on while the fifth byte is 1. Fifth bytes
		// 1, 1, 0, 0 give frame 0 at offset 0 and frame 1 at offset 15.
		for (; f < frames; f++) {
			al.frameStarts[f] = at;
			bool more = true;
			while (more) {
				if (at + 5 > al.piecesSize)
					break;
				more = al.pieces[at + 4] == 1;
				at += 5;
			}
			// Still true means the data ended inside this frame. It is not counted, so f holds the
			// complete frames.
			if (more)
				break;
		}
		al.framesCount = f;
		d.layersCount = (int16)(l + 1);
	}
	// With no picture records the count keeps its mark -2, and the slot still counts as used.
	readPictures(picsCount, d.pieces, d.piecesCount, scen_animPictToSprite[index], &scen_animPictCount[index]);
	scen_animFromExt[index] = fromExt ? 1 : 0;
	return (int16)(index + 100);
}

// The pointer leads into the slot's own array and is valid until that slot is freed or loaded
// again.
const Scen_AnimLayer *scen_animLayer(int16 animation, int16 layer) {
	if (animation < 0 || animation >= kSceneSlots || scen_animPictCount[animation] == 0)
		return nullptr;
	const Scen_AnimDesc &d = scen_animations[animation];
	if (layer < 0 || layer >= d.layersCount)
		return nullptr;
	return &d.layers[layer];
}

void scen_freeAnim(int16 animation) {
	if (animation == -1)
		animation = evalValue();
	if (animation < 0 || animation >= kSceneSlots || scen_animPictCount[animation] == 0)
		return;
	freeAnimSlot(animation);
}

// Flag 1 saves the covered background first, flag 2 clips to the animation area, and flag 4 clips
// to the present redraw box. Without flag 4 the box is rebuilt around the pieces; with doDraw zero
// they are measured but not drawn.
void scen_updateAnim(int16 layer, int16 frame, int16 animation, int16 flags, int16 drawDeltaX, int16 drawDeltaY,
                     char doDraw) {
	if (animation < 0 || animation >= kSceneSlots || scen_animPictCount[animation] == 0)
		return;
	Scen_AnimDesc &d = scen_animations[animation];
	if (layer < 0 || layer >= d.layersCount)
		return;
	const Scen_AnimLayer &al = d.layers[layer];
	if (frame < 0 || frame >= al.framesCount)
		return;
	const int16 pictCount = scen_animPictCount[animation] < 0 ? 0 : scen_animPictCount[animation];

	if (flags & 1) {
		// The inner call has no flags and does not draw, so it just measures the whole unclipped
		// frame. That box is captured before drawing changes the back surface.
		scen_updateAnim(layer, frame, animation, 0, drawDeltaX, drawDeltaY, 0);
		if (scen_toRedrawLeft == kBoxEmpty)
			return;
		game_capturePush(scen_toRedrawLeft, scen_toRedrawTop, (int16)(scen_toRedrawRight - scen_toRedrawLeft + 1),
		                 (int16)(scen_toRedrawBottom - scen_toRedrawTop + 1));
		(*scen_captureCounter)++;
	}
	// Flag 4 takes the box as input and trims it to the animation area. Otherwise it is emptied,
	// so that it grows from this frame's pieces alone.
	if (flags & 4) {
		if (scen_toRedrawLeft < mult_animLeft)
			scen_toRedrawLeft = mult_animLeft;
		if (scen_toRedrawTop < mult_animTop)
			scen_toRedrawTop = mult_animTop;
		if (scen_toRedrawRight > mult_animLeft + mult_animWidth - 1)
			scen_toRedrawRight = (int16)(mult_animLeft + mult_animWidth - 1);
		if (scen_toRedrawBottom > mult_animTop + mult_animHeight - 1)
			scen_toRedrawBottom = (int16)(mult_animTop + mult_animHeight - 1);
	} else {
		scen_toRedrawLeft = kBoxEmpty;
	}
	const int16 transp = al.transp ? 3 : 0;

	uint32 at = al.frameStarts[frame];
	bool more = true;
	while (more && at + 5 <= al.piecesSize) {
		const byte *p = al.pieces + at;
		at += 5;
		// Offset and continuation are taken before the checks below, so skipping a piece still
		// leads on to the next one.
		more = p[4] == 1;
		const int pict = (p[0] & 0x0F) - 1;
		const int highX = (p[0] >> 6) & 3, highY = (p[0] >> 4) & 3;
		const int8 offX = (int8)p[2], offY = (int8)p[3];
		// Two extra bits widen the signed byte away from zero in steps of 128. With high bits 1,
		// an offset of 10 becomes 138 and -10 becomes -138; the full range is -512 to 511.
		int x = offX < 0 ? offX - highX * 128 : offX + highX * 128;
		int y = offY < 0 ? offY - highY * 128 : offY + highY * 128;
		// A delta of 1000 selects the layer's own position; other values replace that position
		// rather than adding to it.
		x += drawDeltaX == 1000 ? al.posX : drawDeltaX;
		y += drawDeltaY == 1000 ? al.posY : drawDeltaY;
		const Scen_PieceDesc *pc = piece(d.pieces, d.piecesCount, pictCount, pict, p[1]);
		if (!pc)
			continue;
		int left = pc->left, right = pc->right, top = pc->top, bottom = pc->bottom;
		int clipLeft, clipTop, clipRight, clipBottom;
		bool clip = true;
		// Flag 2 wins when flags 2 and 4 are both set.
		if (flags & 2) {
			clipLeft = mult_animLeft;
			clipTop = mult_animTop;
			clipRight = mult_animLeft + mult_animWidth - 1;
			clipBottom = mult_animTop + mult_animHeight - 1;
		} else if (flags & 4) {
			clipLeft = scen_toRedrawLeft;
			clipTop = scen_toRedrawTop;
			clipRight = scen_toRedrawRight;
			clipBottom = scen_toRedrawBottom;
		} else {
			clip = false;
			clipLeft = clipTop = clipRight = clipBottom = 0;
		}
		if (clip) {
			if (x < clipLeft) {
				left += clipLeft - x;
				x = clipLeft;
			}
			if (y < clipTop) {
				top += clipTop - y;
				y = clipTop;
			}
			// Uses the x and left already moved above, so this order matters. With x 300, source
			// 20 to 59 and a clip edge of 319, right becomes 39 and columns 300 to 319 are filled.
			if (x + (right - left) > clipRight)
				right = left + clipRight - x;
			if (y + (bottom - top) > clipBottom)
				bottom = top + clipBottom - y;
		}
		// Clipping a piece that lies wholly outside crosses its edges, which is caught here before
		// the blit or the box sees it.
		if (left > right || top > bottom)
			continue;
		if (doDraw)
			copyPiece(scen_animPictToSprite[animation][pict], (int16)left, (int16)top, (int16)right, (int16)bottom,
			          (int16)x, (int16)y, transp);
		if (!(flags & 4)) {
			const int r = x + right - left, b = y + bottom - top;
			if (scen_toRedrawLeft == kBoxEmpty) {
				scen_toRedrawLeft = (int16)x;
				scen_toRedrawTop = (int16)y;
				scen_toRedrawRight = (int16)r;
				scen_toRedrawBottom = (int16)b;
				// Takes the corner of the first visible piece, which need not be the box's top
				// left corner once later pieces widen it.
				scen_animLeft = (int16)x;
				scen_animTop = (int16)y;
			} else {
				if (x < scen_toRedrawLeft)
					scen_toRedrawLeft = (int16)x;
				if (y < scen_toRedrawTop)
					scen_toRedrawTop = (int16)y;
				if (r > scen_toRedrawRight)
					scen_toRedrawRight = (int16)r;
				if (b > scen_toRedrawBottom)
					scen_toRedrawBottom = (int16)b;
			}
		}
	}
}

void scen_interRenderStatic() {
	const int16 index = evalValue();
	const int16 layer = evalValue();
	scen_renderStatic(index, layer);
}

void scen_interLoadCut() {
	scen_curStatic = evalValue();
	scen_curStaticLayer = evalValue();
}

// The script's operand order differs from the parameter order. Reading into locals fixes the
// sequence, since C++ does not set the order in which call arguments are evaluated.
void scen_interUpdateAnim() {
	const int16 deltaX = evalValue();
	const int16 deltaY = evalValue();
	const int16 animation = evalValue();
	const int16 layer = evalValue();
	const int16 frame = evalValue();
	const int16 flags = inter_load16();
	scen_updateAnim(layer, frame, animation, flags, deltaX, deltaY, 1);
}

void scen_interStoreParams() {
	warning("scen_interStoreParams: Storing...");
	const int16 animation = evalValue();
	const int16 layer = evalValue();
	const int32 dx = parse_parseVarIndex(), dy = parse_parseVarIndex();
	const int32 first = parse_parseVarIndex(), frames = parse_parseVarIndex();
	// Checked after the operands are read, so the script position is right even for an empty slot;
	// the variables then keep their values.
	if (animation < 0 || animation >= kSceneSlots || scen_animPictCount[animation] == 0 || layer < 0 ||
	    layer >= scen_animations[animation].layersCount)
		return;
	const Scen_AnimLayer &al = scen_animations[animation].layers[layer];
	// Casting through int32 keeps the sign in the 32-bit cell: -3 is stored as 0xFFFFFFFD.
	var_write32(dx, (uint32)(int32)al.animDeltaX);
	var_write32(dy, (uint32)(int32)al.animDeltaY);
	var_write32(first, (uint32)(int32)al.unknown0);
	var_write32(frames, (uint32)(int32)al.framesCount);
}

} // End of namespace Gob
