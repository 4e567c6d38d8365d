/*
 * Keeps the sprites and sprite groups of the HE engine, draws them, finds the sprite under a point
 * and saves them. Setters change a record and, where the picture is affected, flag it for erasing
 * and redrawing; the screen changes only later. sortActiveSprites collects the active sprites into
 * a draw list ordered by zorder, and resetBackground, setRedrawFlags, processImages, updateImages
 * and findSprite all walk that list. processImages also records what it drew and where, which is
 * what later erasing and hit tests go by. The list points into the sprite table, so allocTables
 * has to run first, and a sprite switched on or off enters or leaves the list at the next sort.
 */
#include "scumm/sprite_he.h"

#include "common/debug.h"
#include "common/util.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/serializer.h"
#include "scumm/util.h"
#include "scumm/wiz_he.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace sprite_he {

// An inside-out rectangle that fails isValidRect, so a sprite holding it is neither erased nor
// hit.
const Common::Rect kNoBounds = [] {
	Common::Rect r;
	r.left = r.top = 1234;
	r.right = r.bottom = -1234;
	return r;
}();

// Insertion sort: the list is nearly sorted from one frame to the next.
void sortByZorder(SpriteInfo **list, int count) {
	for (int i = 1; i < count; i++) {
		SpriteInfo *cur = list[i];
		int j = i - 1;
		// The strict comparison leaves sprites of equal zorder in their old order, which is by
		// sprite number, as both callers fill the list that way.
		while (j >= 0 && list[j]->zorder > cur->zorder) {
			list[j + 1] = list[j];
			j--;
		}
		list[j + 1] = cur;
	}
}

// Counts the right and bottom edges as inside, which Common::Rect::contains does not.
bool containsWithEdges(const Common::Rect &r, int x, int y) {
	return r.isValidRect() && r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

} // namespace sprite_he

using namespace sprite_he;

Sprite::Sprite(ScummEngine_v90he *vm) : _vm(vm) {
}

Sprite::~Sprite() {
	freeTables();
}

// Pointers are nulled and the list count set to 0, so it can run again from allocTables or the
// destructor.
void Sprite::freeTables() {
	free(_spriteTable);
	free(_spriteGroups);
	free(_activeSprites);
	_spriteTable = nullptr;
	_spriteGroups = nullptr;
	_activeSprites = nullptr;
	_numActiveSprites = 0;
}

// One element more than the count makes the highest number a valid index, since numbering starts
// at 1. calloc leaves the group ratios at 0; resetTables gives them their 1:1 values.
void Sprite::allocTables(int numSprites, int numGroups, int numImages) {
	freeTables();
	_numSprites = numSprites;
	_numGroups = numGroups;
	_numImages = numImages;
	_spriteTable = (SpriteInfo *)calloc(numSprites + 1, sizeof(SpriteInfo));
	_spriteGroups = (SpriteGroup *)calloc(numGroups + 1, sizeof(SpriteGroup));
	_activeSprites = (SpriteInfo **)calloc(numSprites + 1, sizeof(SpriteInfo *));
	if (!_spriteTable || !_spriteGroups || !_activeSprites)
		error("Out of memory for %d sprites", numSprites);
}

// The gate for ids that come from callers: 1 to _numSprites inclusive. 0 is refused because it
// stands for no sprite, as in the result of findSprite.
SpriteInfo &Sprite::spriteAt(int spriteId) {
	checkRange(_numSprites, 1, spriteId, "Invalid sprite %d");
	return _spriteTable[spriteId];
}

// Refuses group 0, which in a sprite's record means that it belongs to no group.
SpriteGroup &Sprite::groupAt(int spriteGroupId) {
	checkRange(_numGroups, 1, spriteGroupId, "Invalid sprite group %d");
	return _spriteGroups[spriteGroupId];
}

// ---- per-sprite reads ----

int Sprite::getSpriteFlagDrawBackground(int spriteId) {
	return (spriteAt(spriteId).flags & kSFDrawBackground) ? 1 : 0;
}

int Sprite::getSpriteFlagYFlipped(int spriteId) {
	return (spriteAt(spriteId).flags & kSFYFlipped) ? 1 : 0;
}

int Sprite::getSpriteFlagXFlipped(int spriteId) {
	return (spriteAt(spriteId).flags & kSFXFlipped) ? 1 : 0;
}

int Sprite::getSpriteFlagActive(int spriteId) {
	return (spriteAt(spriteId).flags & kSFActive) ? 1 : 0;
}

int Sprite::getSpriteFlagRemapPalette(int spriteId) {
	return (spriteAt(spriteId).flags & kSFRemapPalette) ? 1 : 0;
}

int Sprite::getSpriteFlagAutoAnim(int spriteId) {
	return (spriteAt(spriteId).flags & kSFAutoAnim) ? 1 : 0;
}

int Sprite::getSpriteFlagSmartUpdate(int spriteId) {
	return (spriteAt(spriteId).flags & kSFSmartUpdate) ? 1 : 0;
}

int Sprite::getSpriteFlagNoErase(int spriteId) {
	return (spriteAt(spriteId).flags & kSFNoErase) ? 1 : 0;
}

int Sprite::getSpriteImage(int spriteId) {
	return spriteAt(spriteId).image;
}

int Sprite::getSpriteImageState(int spriteId) {
	return spriteAt(spriteId).imageState;
}

int Sprite::getSpriteGroup(int spriteId) {
	return spriteAt(spriteId).group;
}

int Sprite::getSpritePalette(int spriteId) {
	return spriteAt(spriteId).palette;
}

int Sprite::getSpritePriority(int spriteId) {
	return spriteAt(spriteId).priority;
}

int Sprite::getSpriteUserValue(int spriteId) {
	return spriteAt(spriteId).userValue;
}

int Sprite::getSpriteShadow(int spriteId) {
	return spriteAt(spriteId).shadow;
}

int Sprite::getSpriteImageStateCount(int spriteId) {
	return spriteAt(spriteId).numStates;
}

int Sprite::getSpriteScale(int spriteId) {
	return spriteAt(spriteId).scale;
}

int Sprite::getSpriteAnimSpeed(int spriteId) {
	return spriteAt(spriteId).animSpeed;
}

int Sprite::getSpriteExtraImage(int spriteId) {
	return spriteAt(spriteId).extraImage;
}

int Sprite::getSpriteSpotImage(int spriteId) {
	return spriteAt(spriteId).spotImage;
}

// Adds the group's offset but not its ratios or the image's spot, so for a scaled group this
// differs from the place spriteTopLeft computes for drawing.
int Sprite::getSpriteDisplayX(int spriteId) {
	const SpriteInfo &spi = spriteAt(spriteId);
	return spi.group ? spi.x + _spriteGroups[spi.group].offsetX : spi.x;
}

int Sprite::getSpriteDisplayY(int spriteId) {
	const SpriteInfo &spi = spriteAt(spriteId);
	return spi.group ? spi.y + _spriteGroups[spi.group].offsetY : spi.y;
}

void Sprite::getSpritePosition(int spriteId, int32 &x, int32 &y) {
	const SpriteInfo &spi = spriteAt(spriteId);
	x = spi.x;
	y = spi.y;
}

void Sprite::getSpriteDist(int spriteId, int32 &dx, int32 &dy) {
	const SpriteInfo &spi = spriteAt(spriteId);
	dx = spi.dx;
	dy = spi.dy;
}

void Sprite::getSpriteImageDim(int spriteId, int32 &w, int32 &h) {
	const SpriteInfo &spi = spriteAt(spriteId);
	if (spi.image) {
		_vm->_wiz->getWizImageDim(spi.image, spi.imageState, w, h);
	} else {
		w = 0;
		h = 0;
	}
}

// Takes the same three types as setSpriteGeneralProperty; any other is an error.
int Sprite::getSpriteGeneralProperty(int spriteId, int type) {
	debug(0, "getSpriteGeneralProperty: spriteId %d type 0x%x", spriteId, type);
	const SpriteInfo &spi = spriteAt(spriteId);
	switch (type) {
	case 0x7B:
		return spi.extraFlags;
	case 0x7D:
		return spi.prop7D;
	case 0x7E:
		return spi.animCounter;
	default:
		error("getSpriteGeneralProperty: Invalid type %d", type);
	}
}

// The low 7 bits of an entry give a class from 1 to 32, and bit 0x80 tells whether it must be set
// or clear. 0x85 asks for class 5 set, 0x05 for class 5 clear. All entries must hold, so an empty
// list matches any sprite.
bool Sprite::classesMatch(const SpriteInfo &spi, int num, const int *classes) {
	for (int i = 0; i < num; i++) {
		const int c = classes[i] & 0x7F;
		checkRange(32, 1, c, "class %d out of range in statement");
		const bool set = (spi.classFlags & (1u << (c - 1))) != 0;
		if (((classes[i] & 0x80) != 0) != set)
			return false;
	}
	return true;
}

// With no classes to test, the caller gets the whole bit set instead of a yes or no.
int Sprite::getSpriteClass(int spriteId, int num, const int *classes) {
	const SpriteInfo &spi = spriteAt(spriteId);
	if (num == 0)
		return spi.classFlags;
	return classesMatch(spi, num, classes) ? 1 : 0;
}

// Works out where the image goes: the sprite's position less the image's spot, then moved by its
// group. A scaled group scales the position only, not the spot or the offset. With x 100, ratio
// 1/2, offset 10 and spot 4, the result is 50 + 10 - 4 = 56.
void Sprite::spriteTopLeft(const SpriteInfo &spi, bool withGroup, int &px, int &py) {
	int16 sx = 0, sy = 0;
	if (spi.image)
		_vm->_wiz->loadImgSpot(spi.image, spi.imageState, sx, sy);
	px = spi.x - sx;
	py = spi.y - sy;
	if (withGroup && spi.group) {
		const SpriteGroup &g = _spriteGroups[spi.group];
		if (g.isScaled && g.scale_x_ratio_div && g.scale_y_ratio_div) {
			// 64-bit: a large position times a large ratio must not wrap.
			px = (int)((int64)spi.x * g.scale_x_ratio_mul / g.scale_x_ratio_div) + g.offsetX - sx;
			py = (int)((int64)spi.y * g.scale_y_ratio_mul / g.scale_y_ratio_div) + g.offsetY - sy;
		} else {
			px += g.offsetX;
			py += g.offsetY;
		}
	}
}

// For a plain sprite px and py are the top left corner. For a scaled or rotated one they are the
// centre, and the box is the one around the four transformed corners.
void Sprite::boundsAt(const SpriteInfo &spi, int px, int py, Common::Rect &bound) {
	if (!spi.image) {
		bound = kNoBounds;
		return;
	}
	int32 w = 0, h = 0;
	_vm->_wiz->getWizImageDim(spi.image, spi.imageState, w, h);
	if (!(spi.flags & (kSFScaled | kSFRotated))) {
		bound.left = (int16)px;
		bound.top = (int16)py;
		bound.right = (int16)(px + w);
		bound.bottom = (int16)(py + h);
		return;
	}
	// The corners are laid out around 0,0: a width of 100 gives x from -50 to 49.
	Common::Point pts[4];
	pts[0] = Common::Point((int16)(-w / 2), (int16)(-h / 2));
	pts[1] = Common::Point((int16)(w / 2 - 1), (int16)(-h / 2));
	pts[2] = Common::Point((int16)(w / 2 - 1), (int16)(h / 2 - 1));
	pts[3] = Common::Point((int16)(-w / 2), (int16)(h / 2 - 1));
	// 256 is full size. At scale 128, x from -50 to 49 shrinks to -25 to 24. A scale of 0 means
	// none was set and leaves the size alone.
	if ((spi.flags & kSFScaled) && spi.scale) {
		for (Common::Point &p : pts) {
			p.x = (int16)(p.x * spi.scale / 256);
			p.y = (int16)(p.y * spi.scale / 256);
		}
	}
	// Must come before the move to px, py, while the corners are still centred on 0,0.
	if ((spi.flags & kSFRotated) && spi.angle)
		Wiz::polygonRotatePoints(pts, 4, spi.angle);
	for (Common::Point &p : pts) {
		p.x = (int16)(p.x + px);
		p.y = (int16)(p.y + py);
	}
	Wiz::polygonCalcBoundBox(pts, 4, bound);
}

void Sprite::getSpriteBounds(int spriteId, bool withGroup, Common::Rect &bound) {
	const SpriteInfo &spi = spriteAt(spriteId);
	int px, py;
	spriteTopLeft(spi, withGroup, px, py);
	boundsAt(spi, px, py, bound);
}

// ---- per-sprite writes ----

namespace sprite_he {

// Both flags are needed: the old picture has to go from its old box before the new one is drawn.
void redraw(SpriteInfo &spi) {
	spi.flags |= kSFNeedErase | kSFNeedRedraw;
}

} // namespace sprite_he

void Sprite::setSpritePalette(int spriteId, int value) {
	SpriteInfo &spi = spriteAt(spriteId);
	if (spi.palette != value) {
		spi.palette = value;
		redraw(spi);
	}
}

void Sprite::setSpriteExtraImage(int spriteId, int value) {
	SpriteInfo &spi = spriteAt(spriteId);
	if (spi.extraImage != value) {
		spi.extraImage = value;
		redraw(spi);
	}
}

// No redraw, as this image only matters to the hit test in findSprite.
void Sprite::setSpriteSpotImage(int spriteId, int value) {
	spriteAt(spriteId).spotImage = value;
}

// Clamps the state to those the image has: with 3 states, 7 becomes 2 and -1 becomes 0. Without an
// image the call is ignored.
void Sprite::setSpriteImageState(int spriteId, int state) {
	SpriteInfo &spi = spriteAt(spriteId);
	if (!spi.image)
		return;
	state = CLIP<int>(state, 0, MAX<int32>(spi.numStates - 1, 0));
	if (spi.imageState != state) {
		spi.imageState = state;
		redraw(spi);
	}
}

void Sprite::setSpritePosition(int spriteId, int x, int y) {
	SpriteInfo &spi = spriteAt(spriteId);
	if (spi.x != x || spi.y != y) {
		spi.x = x;
		spi.y = y;
		redraw(spi);
	}
}

// Group 0 is allowed here and takes the sprite out of its group. The position stays as it was, so
// the picture can jump by the group's offset.
void Sprite::setSpriteGroup(int spriteId, int group) {
	SpriteInfo &spi = spriteAt(spriteId);
	checkRange(_numGroups, 0, group, "Invalid sprite group %d");
	spi.group = group;
	redraw(spi);
}

// A step that updateImages adds to the position on each call; nothing needs drawing until then.
void Sprite::setSpriteDist(int spriteId, int dx, int dy) {
	SpriteInfo &spi = spriteAt(spriteId);
	spi.dx = dx;
	spi.dy = dy;
}

void Sprite::setSpriteShadow(int spriteId, int value) {
	SpriteInfo &spi = spriteAt(spriteId);
	spi.shadow = value;
	if (spi.image)
		redraw(spi);
}

void Sprite::setSpriteUserValue(int spriteId, int, int value) {
	spriteAt(spriteId).userValue = value;
}

// Does not flag a redraw. The value takes part in the order when sortActiveSprites next computes
// zorder.
void Sprite::setSpritePriority(int spriteId, int value) {
	spriteAt(spriteId).priority = value;
}

void Sprite::moveSprite(int spriteId, int dx, int dy) {
	SpriteInfo &spi = spriteAt(spriteId);
	spi.x += dx;
	spi.y += dy;
	if (dx || dy)
		redraw(spi);
}

// Sets kSFScaled even if the value is unchanged, and from then on boundsAt takes the position as
// the centre of the picture.
void Sprite::setSpriteScale(int spriteId, int value) {
	SpriteInfo &spi = spriteAt(spriteId);
	spi.flags |= kSFScaled;
	if (spi.scale != value) {
		spi.scale = value;
		if (spi.image)
			redraw(spi);
	}
}

// Like the scale, an angle makes the position count as the centre, even an angle of 0.
void Sprite::setSpriteAngle(int spriteId, int value) {
	SpriteInfo &spi = spriteAt(spriteId);
	spi.flags |= kSFRotated;
	if (spi.angle != value) {
		spi.angle = value;
		if (spi.image)
			redraw(spi);
	}
}

namespace sprite_he {

// Sets or clears a flag that changes the picture.
void setDrawFlag(SpriteInfo &spi, uint32 flag, int on) {
	const uint32 old = spi.flags;
	if (on)
		spi.flags |= flag;
	else
		spi.flags &= ~flag;
	// A flag that already had the wanted value costs no redraw, and neither does a sprite without
	// an image.
	if (spi.image && spi.flags != old)
		redraw(spi);
}

} // namespace sprite_he

void Sprite::setSpriteFlagDrawBackground(int spriteId, int value) {
	setDrawFlag(spriteAt(spriteId), kSFDrawBackground, value);
}

void Sprite::setSpriteFlagYFlipped(int spriteId, int value) {
	setDrawFlag(spriteAt(spriteId), kSFYFlipped, value);
}

void Sprite::setSpriteFlagXFlipped(int spriteId, int value) {
	setDrawFlag(spriteAt(spriteId), kSFXFlipped, value);
}

void Sprite::setSpriteFlagRemapPalette(int spriteId, int value) {
	setDrawFlag(spriteAt(spriteId), kSFRemapPalette, value);
}

// Takes effect at the next sortActiveSprites. Until then the sprite stays in, or out of, the draw
// list.
void Sprite::setSpriteFlagActive(int spriteId, int value) {
	SpriteInfo &spi = spriteAt(spriteId);
	if (value)
		spi.flags |= kSFActive;
	else
		spi.flags &= ~kSFActive;
}

void Sprite::setSpriteFlagAutoAnim(int spriteId, int value) {
	SpriteInfo &spi = spriteAt(spriteId);
	if (value)
		spi.flags |= kSFAutoAnim;
	else
		spi.flags &= ~kSFAutoAnim;
}

// The sense is reversed: a nonzero value means the sprite does get erased, so it clears
// kSFNoErase.
void Sprite::setSpriteFlagEraseType(int spriteId, int value) {
	SpriteInfo &spi = spriteAt(spriteId);
	if (value)
		spi.flags &= ~kSFNoErase;
	else
		spi.flags |= kSFNoErase;
}

// Type 0 redraws at every sort and erases through the shared rectangle. Type 1 redraws only when
// something calls for it and erases its own box. Type 2 redraws at every sort but erases its own
// box.
void Sprite::setSpriteFlagUpdateType(int spriteId, int value) {
	SpriteInfo &spi = spriteAt(spriteId);
	switch (value) {
	case 0:
		spi.flags &= ~(kSFSmartUpdate | kSFEraseAlone);
		break;
	case 1:
		spi.flags |= kSFSmartUpdate | kSFEraseAlone;
		break;
	case 2:
		spi.flags &= ~kSFSmartUpdate;
		spi.flags |= kSFEraseAlone;
		break;
	default:
		error("setSpriteFlagUpdateType: Invalid value %d", value);
	}
}

// The counter restarts too, so the next state comes after a full interval of the new speed.
void Sprite::setSpriteAnimSpeed(int spriteId, int value) {
	SpriteInfo &spi = spriteAt(spriteId);
	spi.animSpeed = value;
	spi.animCounter = value;
}

void Sprite::setSpriteClass(int spriteId, int classId, int toggle) {
	SpriteInfo &spi = spriteAt(spriteId);
	if (classId < 1 || classId > 32)
		return;
	// Class 32 uses the top bit, hence the unsigned shift and the casts around it.
	const uint32 bit = 1u << (classId - 1);
	if (toggle)
		spi.classFlags = (int32)((uint32)spi.classFlags | bit);
	else
		spi.classFlags = (int32)((uint32)spi.classFlags & ~bit);
}

void Sprite::clearSpriteClasses(int spriteId) {
	spriteAt(spriteId).classFlags = 0;
}

void Sprite::setSpriteField390(int spriteId, int value) {
	spriteAt(spriteId).field390Value = value;
}

void Sprite::setSpriteGeneralProperty(int spriteId, int type, int value) {
	debug(0, "setSpriteGeneralProperty: spriteId %d type 0x%x", spriteId, type);
	SpriteInfo &spi = spriteAt(spriteId);
	switch (type) {
	case 0x7B:
		spi.extraFlags = value;
		redraw(spi);
		break;
	case 0x7D:
		spi.prop7D = value;
		redraw(spi);
		break;
	case 0x7E:
		// Keeps the counter within the current speed, so the wait for the next state is never
		// longer than one interval.
		spi.animCounter = CLIP<int>(value, 0, MAX<int32>(spi.animSpeed, 0));
		break;
	default:
		error("setSpriteGeneralProperty: Invalid value %d", type);
	}
}

// Clears the record but not the box of the last drawing. The sprite stays in the draw list until
// the next sort, so a resetBackground before that can still wipe its picture.
void Sprite::resetSprite(int spriteId) {
	SpriteInfo &spi = spriteAt(spriteId);
	spi.angle = 0;
	spi.scale = 0;
	// Rewrites all the flags, so it has to come before the redraw call below, whose flags it would
	// otherwise wipe out.
	setSpriteImage(spriteId, 0);
	spi.shadow = 0;
	spi.x = 0;
	spi.y = 0;
	spi.flags &= ~(kSFYFlipped | kSFXFlipped);
	redraw(spi);
	spi.dx = 0;
	spi.dy = 0;
	spi.userValue = 0;
	spi.group = 0;
	spi.animSpeed = 0;
	spi.animCounter = 0;
	spi.classFlags = 0;
	spi.palette = 0;
	spi.extraImage = 0;
	spi.spotImage = 0;
	spi.priority = 0;
	spi.field390Value = 0;
	spi.extraFlags = 0;
	spi.prop7D = 0;
}

// A nonzero image also activates the sprite and turns on automatic animation, smart update and
// separate erasing, whatever was set before. The state starts again at 0. Image 0 takes the sprite
// out of use.
void Sprite::setSpriteImage(int spriteId, int imageNum) {
	SpriteInfo &spi = spriteAt(spriteId);
	const int32 oldImage = spi.image;
	const int32 oldStates = spi.numStates;
	spi.image = imageNum;
	spi.imageAux = 0;
	spi.imageState = 0;
	if (spi.image) {
		spi.numStates = _vm->_wiz->getWizImageStates(spi.image);
		spi.flags |= kSFEraseAlone | kSFSmartUpdate | kSFAutoAnim | kSFActive;
		if (spi.image != oldImage || spi.numStates != oldStates)
			redraw(spi);
	} else {
		// Replaces all flags, so active, scaled, rotated and flipped are dropped together. A
		// sprite marked kSFNoErase asks for no erasing and leaves its picture on the screen.
		spi.flags = (spi.flags & kSFNoErase) ? 0 : (uint32)(kSFEraseAlone | kSFNeedErase);
		// Makes findSprite pass over the sprite at once, even while it is still in the draw list.
		spi.drawnImage = 0;
		spi.drawnState = 0;
		spi.numStates = 0;
	}
}

// ---- groups ----

int Sprite::getGroupPriority(int spriteGroupId) {
	return groupAt(spriteGroupId).priority;
}

int Sprite::getGroupDstResNum(int spriteGroupId) {
	return groupAt(spriteGroupId).dstResNum;
}

int Sprite::getGroupXMul(int spriteGroupId) {
	return groupAt(spriteGroupId).scale_x_ratio_mul;
}

int Sprite::getGroupXDiv(int spriteGroupId) {
	return groupAt(spriteGroupId).scale_x_ratio_div;
}

int Sprite::getGroupYMul(int spriteGroupId) {
	return groupAt(spriteGroupId).scale_y_ratio_mul;
}

int Sprite::getGroupYDiv(int spriteGroupId) {
	return groupAt(spriteGroupId).scale_y_ratio_div;
}

void Sprite::getGroupPosition(int spriteGroupId, int32 &tx, int32 &ty) {
	const SpriteGroup &g = groupAt(spriteGroupId);
	tx = g.offsetX;
	ty = g.offsetY;
}

// Builds a script array through variable 0 and returns that variable's value. Element 0 holds the
// count and the sprite numbers follow from high to low: members 2, 5 and 9 give 3, 9, 5, 2. A
// group without members returns 0 and makes no array.
int Sprite::getGroupSpriteArray(int spriteGroupId) {
	// Called for its range check alone, as in the member functions further down.
	groupAt(spriteGroupId);
	int count = 0;
	// Counted in a pass of its own, since the array's size must be known before it is defined.
	for (int i = 1; i < _numSprites; i++)
		if (_spriteTable[i].group == spriteGroupId)
			count++;
	if (!count)
		return 0;
	_vm->writeVar(0, 0);
	_vm->defineArray(0, ScummEngine_v72he::kArrayTypeDword, 0, 0, 0, count);
	_vm->writeArray(0, 0, 0, count);
	int idx = 1;
	for (int i = _numSprites - 1; i > 0; i--)
		if (_spriteTable[i].group == spriteGroupId)
			_vm->writeArray(0, 0, idx++, i);
	return _vm->readVar(0);
}

// Walks the draw list, not the table, so sprites that were inactive at the last sort are not
// flagged.
void Sprite::redrawSpriteGroup(int spriteGroupId) {
	for (int i = 0; i < _numActiveSprites; i++)
		if (_activeSprites[i]->group == spriteGroupId)
			redraw(*_activeSprites[i]);
}

void Sprite::updateGroupScaleInfo(int spriteGroupId) {
	SpriteGroup &g = _spriteGroups[spriteGroupId];
	// Equal parts mean no scaling, whatever their size: 3/3 counts as unscaled. Each change of a
	// ratio has to come through here, because spriteTopLeft looks at the ratios only when isScaled
	// is set.
	g.isScaled = (g.scale_x_ratio_mul != g.scale_x_ratio_div || g.scale_y_ratio_mul != g.scale_y_ratio_div) ? 1 : 0;
}

void Sprite::setGroupPriority(int spriteGroupId, int value) {
	SpriteGroup &g = groupAt(spriteGroupId);
	if (g.priority != value) {
		g.priority = value;
		redrawSpriteGroup(spriteGroupId);
	}
}

void Sprite::setGroupPosition(int spriteGroupId, int x, int y) {
	SpriteGroup &g = groupAt(spriteGroupId);
	if (g.offsetX != x || g.offsetY != y) {
		g.offsetX = x;
		g.offsetY = y;
		redrawSpriteGroup(spriteGroupId);
	}
}

// Shifts the offset shared by the group and leaves the members' own positions alone;
// moveGroupMembers does the opposite.
void Sprite::moveGroup(int spriteGroupId, int dx, int dy) {
	SpriteGroup &g = groupAt(spriteGroupId);
	if (dx || dy) {
		g.offsetX += dx;
		g.offsetY += dy;
		redrawSpriteGroup(spriteGroupId);
	}
}

void Sprite::setGroupDstResNum(int spriteGroupId, int value) {
	SpriteGroup &g = groupAt(spriteGroupId);
	if (g.dstResNum != value) {
		g.dstResNum = value;
		redrawSpriteGroup(spriteGroupId);
	}
}

void Sprite::setGroupXMul(int spriteGroupId, int value) {
	SpriteGroup &g = groupAt(spriteGroupId);
	if (g.scale_x_ratio_mul != value) {
		g.scale_x_ratio_mul = value;
		updateGroupScaleInfo(spriteGroupId);
		redrawSpriteGroup(spriteGroupId);
	}
}

void Sprite::setGroupScale_x_ratio_div(int spriteGroupId, int value) {
	// The divisor is used for division in spriteTopLeft, so 0 is refused before it is stored.
	SpriteGroup &g = groupAt(spriteGroupId);
	if (value == 0)
		error("setGroupScale_x_ratio_div: Divisor must not be 0");
	if (g.scale_x_ratio_div != value) {
		g.scale_x_ratio_div = value;
		updateGroupScaleInfo(spriteGroupId);
		redrawSpriteGroup(spriteGroupId);
	}
}

void Sprite::setGroupYMul(int spriteGroupId, int value) {
	SpriteGroup &g = groupAt(spriteGroupId);
	if (g.scale_y_ratio_mul != value) {
		g.scale_y_ratio_mul = value;
		updateGroupScaleInfo(spriteGroupId);
		redrawSpriteGroup(spriteGroupId);
	}
}

void Sprite::setGroupScale_y_ratio_div(int spriteGroupId, int value) {
	SpriteGroup &g = groupAt(spriteGroupId);
	if (value == 0)
		error("setGroupScale_y_ratio_div: Divisor must not be 0");
	if (g.scale_y_ratio_div != value) {
		g.scale_y_ratio_div = value;
		updateGroupScaleInfo(spriteGroupId);
		redrawSpriteGroup(spriteGroupId);
	}
}

// Bit 0 of the flags switches the clip box on. From then on processImages cuts the members to it,
// or leaves them out when they lie wholly outside.
void Sprite::setGroupBounds(int spriteGroupId, int x1, int y1, int x2, int y2) {
	SpriteGroup &g = groupAt(spriteGroupId);
	g.flags |= 1;
	g.bbox.left = (int16)x1;
	g.bbox.top = (int16)y1;
	g.bbox.right = (int16)x2;
	g.bbox.bottom = (int16)y2;
	redrawSpriteGroup(spriteGroupId);
}

void Sprite::clearGroupBounds(int spriteGroupId) {
	groupAt(spriteGroupId).flags &= ~1;
	redrawSpriteGroup(spriteGroupId);
}

// The ratios go back to 1/1 rather than 0, because checkLoadedTables rejects a save whose divisor
// is 0.
void Sprite::resetGroup(int spriteGroupId) {
	SpriteGroup &g = groupAt(spriteGroupId);
	g.priority = 0;
	g.offsetX = 0;
	g.offsetY = 0;
	g.flags &= ~1;
	redrawSpriteGroup(spriteGroupId);
	g.dstResNum = 0;
	g.isScaled = 0;
	g.scale_x_ratio_mul = 1;
	g.scale_x_ratio_div = 1;
	g.scale_y_ratio_mul = 1;
	g.scale_y_ratio_div = 1;
}

// Changes each member's own position, inactive members included, so the move stays with a sprite
// that later leaves the group.
void Sprite::moveGroupMembers(int spriteGroupId, int dx, int dy) {
	groupAt(spriteGroupId);
	for (int i = 1; i < _numSprites; i++)
		if (_spriteTable[i].group == spriteGroupId)
			moveSprite(i, dx, dy);
}

void Sprite::setGroupMembersPriority(int spriteGroupId, int value) {
	groupAt(spriteGroupId);
	for (int i = 1; i < _numSprites; i++)
		if (_spriteTable[i].group == spriteGroupId)
			_spriteTable[i].priority = value;
}

// Moves all members to another group, or to none with 0. The check on the new number comes before
// the loop, so a bad one changes nothing.
void Sprite::setGroupMembersGroup(int spriteGroupId, int value) {
	groupAt(spriteGroupId);
	checkRange(_numGroups, 0, value, "Invalid sprite group %d");
	for (int i = 1; i < _numSprites; i++)
		if (_spriteTable[i].group == spriteGroupId) {
			_spriteTable[i].group = value;
			redraw(_spriteTable[i]);
		}
}

void Sprite::setGroupMembersUpdateType(int spriteGroupId, int value) {
	groupAt(spriteGroupId);
	for (int i = 1; i < _numSprites; i++)
		if (_spriteTable[i].group == spriteGroupId)
			setSpriteFlagUpdateType(i, value);
}

// resetSprite also sets the group to 0, so the group has no members left in this range afterwards.
// The loop goes over the table by number and is not upset by that.
void Sprite::setGroupMembersResetSprite(int spriteGroupId) {
	groupAt(spriteGroupId);
	for (int i = 1; i < _numSprites; i++)
		if (_spriteTable[i].group == spriteGroupId)
			resetSprite(i);
}

void Sprite::setGroupMembersAnimSpeed(int spriteGroupId, int value) {
	groupAt(spriteGroupId);
	for (int i = 1; i < _numSprites; i++)
		if (_spriteTable[i].group == spriteGroupId)
			setSpriteAnimSpeed(i, value);
}

void Sprite::setGroupMembersAutoAnimFlag(int spriteGroupId, int value) {
	groupAt(spriteGroupId);
	for (int i = 1; i < _numSprites; i++)
		if (_spriteTable[i].group == spriteGroupId)
			setSpriteFlagAutoAnim(i, value);
}

void Sprite::setGroupMembersShadow(int spriteGroupId, int value) {
	groupAt(spriteGroupId);
	for (int i = 1; i < _numSprites; i++)
		if (_spriteTable[i].group == spriteGroupId)
			setSpriteShadow(i, value);
}

// ---- whole tables and the frame ----

void Sprite::resetTables(bool refreshScreen) {
	if (!_spriteTable)
		return;
	// Zeroed in place, so the pointers in the old draw list remain good while resetGroup walks it
	// below. By then no listed sprite belongs to a group, so none gets flagged.
	memset(_spriteTable, 0, sizeof(SpriteInfo) * (_numSprites + 1));
	memset(_spriteGroups, 0, sizeof(SpriteGroup) * (_numGroups + 1));
	// The highest group is accepted by the group operations too: it gets its 1:1 ratios.
	for (int i = 1; i <= _numGroups; i++)
		resetGroup(i);
	// The boxes of the drawn sprites are gone by now, so the whole screen is copied instead of
	// erasing one by one.
	if (refreshScreen)
		_vm->gdi.copyVirtScreenBuffers(Common::Rect(0, 0, (int16)_vm->_screenWidth, (int16)_vm->_screenHeight));
	_numActiveSprites = 0;
}

// Goes through the draw list from the end, so the topmost sprite wins, and returns 0 if none fits.
// It uses the values stored at the last drawing, so the answer fits what is on the screen and not
// changes still waiting. A nonzero type settles for the box; 0 also asks for a visible pixel at
// the point.
int Sprite::findSprite(int x, int y, int spriteGroup, int type, int num, const int *classes) {
	debug(1, "findSprite: x %d, y %d, spriteGroup %d, type %d, num %d", x, y, spriteGroup, type, num);
	for (int i = _numActiveSprites - 1; i >= 0; i--) {
		const SpriteInfo &spi = *_activeSprites[i];
		if (!spi.drawnImage)
			continue;
		if (spriteGroup && spi.group != spriteGroup)
			continue;
		if (!classesMatch(spi, num, classes))
			continue;
		if (type) {
			if (containsWithEdges(spi.bbox, x, y))
				return spi.id;
			continue;
		}
		int state, px, py;
		if (spi.spotImage) {
			const int states = _vm->_wiz->getWizImageStates(spi.spotImage);
			// The spot image can have fewer states than the drawn one: state 5 with 3 states
			// becomes 2. No states at all gives 0.
			state = states > 0 ? spi.drawnState % states : 0;
			int16 ssx = 0, ssy = 0, dsx = 0, dsy = 0;
			_vm->_wiz->loadImgSpot(spi.spotImage, state, ssx, ssy);
			_vm->_wiz->loadImgSpot(spi.drawnImage, state, dsx, dsy);
			px = x + ssx - spi.drawX - dsx;
			py = y + ssy - spi.drawY - dsy;
		} else {
			if (!containsWithEdges(spi.bbox, x, y))
				continue;
			state = spi.drawnState;
			px = x - spi.drawX;
			py = y - spi.drawY;
		}
		// From here the point is taken back through the drawing steps in reverse order: first the
		// scale, then the angle. At scale 128, a point 10 from the centre lies 20 from it in the
		// image.
		if ((spi.flags & kSFScaled) && spi.drawnScale) {
			px = px * 256 / spi.drawnScale;
			py = py * 256 / spi.drawnScale;
		}
		if ((spi.flags & kSFRotated) && spi.drawnAngle) {
			Common::Point pt((int16)px, (int16)py);
			// Turns the point back by the same angle, brought into 0 to 359: 90 gives 270, and so
			// does 450.
			Wiz::polygonRotatePoints(&pt, 1, ((360 - spi.drawnAngle) % 360 + 360) % 360);
			px = pt.x;
			py = pt.y;
		}
		// For these sprites the point is still measured from the centre, while the pixel test
		// counts from the image's top left corner. In an image 100 wide, x -50 becomes 0.
		if (spi.flags & (kSFScaled | kSFRotated)) {
			int32 w = 0, h = 0;
			_vm->_wiz->getWizImageDim(spi.drawnImage, state, w, h);
			px += w / 2;
			py += h / 2;
		}
		if (_vm->_wiz->isWizPixelNonTransparent(spi.drawnImage, state, px, py, spi.drawnFlags))
			return spi.id;
	}
	return 0;
}

// Restores the background under sprites flagged for erasing. Those with kSFEraseAlone get their
// own copy; the boxes of the rest grow into one rectangle that is copied once at the end. It uses
// the boxes from the last drawing, so it has to run before processImages replaces them.
void Sprite::resetBackground() {
	Common::Rect common;
	bool any = false;
	for (int i = 0; i < _numActiveSprites; i++) {
		SpriteInfo &spi = *_activeSprites[i];
		if (!(spi.flags & kSFNeedErase) || (spi.flags & kSFNoErase))
			continue;
		spi.flags &= ~kSFNeedErase;
		if (!spi.bbox.isValidRect())
			continue;
		if (spi.flags & kSFEraseAlone) {
			_vm->gdi.copyVirtScreenBuffers(spi.bbox, kUsageBitRestored);
		} else if (!any) {
			common = spi.bbox;
			any = true;
		} else {
			common.extend(spi.bbox);
		}
		// The copy wiped the sprite's picture too, so it has to be drawn again even if nothing
		// about it changed.
		if (!(spi.flags & (kSFNoRedraw | kSFNeedRedraw)) && spi.image)
			spi.flags |= kSFNeedRedraw;
	}
	if (any)
		_vm->gdi.copyVirtScreenBuffers(common, kUsageBitRestored);
}

// Rebuilds the draw list from the table, which is how changes of activity, priority and group
// priority reach the drawing order.
void Sprite::sortActiveSprites() {
	_numActiveSprites = 0;
	for (int i = 1; i < _numSprites; i++) {
		SpriteInfo &spi = _spriteTable[i];
		if (!(spi.flags & kSFActive))
			continue;
		// Sprites without smart update are flagged at each sort, apart from what their no-redraw
		// and no-erase flags forbid.
		if (!(spi.flags & kSFSmartUpdate)) {
			if (!(spi.flags & kSFNoRedraw))
				spi.flags |= kSFNeedRedraw;
			if (!(spi.flags & kSFNoErase))
				spi.flags |= kSFNeedErase;
		}
		// The record learns its own table number here; findSprite returns it and processImages
		// passes it on.
		spi.id = i;
		// Groups out of range never reach the table through the setters; a loaded one is checked.
		spi.zorder = (spi.group > 0 && spi.group <= _numGroups ? _spriteGroups[spi.group].priority : 0) + spi.priority;
		_activeSprites[_numActiveSprites++] = &spi;
	}
	if (_numActiveSprites > 1)
		sortByZorder(_activeSprites, _numActiveSprites);
}

// Flags smart-update sprites whose box touches a part of the screen that has become dirty, since
// their picture may have been painted over there. With checkPriority, sprites of negative priority
// are left out.
void Sprite::setRedrawFlags(bool checkPriority) {
	const VirtScreen &vs = _vm->_virtScreens[kMainVirtScreen];
	for (int i = 0; i < _numActiveSprites; i++) {
		SpriteInfo &spi = *_activeSprites[i];
		if (!(spi.flags & kSFSmartUpdate) || (spi.flags & (kSFNoRedraw | kSFNeedRedraw)))
			continue;
		if (checkPriority && spi.priority < 0)
			continue;
		// Dirty ranges are kept per strip 8 pixels wide. A box from x 20 to 45 covers strips 2 to
		// 6. For kNoBounds the clamping gives 79 and 0, so the loop below does not run at all.
		const int lp = CLIP<int>(spi.bbox.left / 8, 0, 79);
		const int rp = CLIP<int>((spi.bbox.right + 7) / 8, 0, 79);
		for (int s = lp; s <= rp; s++) {
			const int t = vs.dirtyTop[s], b = vs.dirtyBottom[s];
			// A strip whose dirty top is not above the screen's height has nothing dirty in it.
			if (t < vs.h && t <= spi.bbox.bottom && spi.bbox.top <= b) {
				spi.flags |= kSFNeedRedraw;
				break;
			}
		}
	}
}

// Meant for two passes: sprites with negative zorder below the actors, the others above them. Only
// sprites flagged for redraw are drawn, and each one's drawn values are recorded on the way.
void Sprite::processImages(bool belowActors) {
	for (int i = 0; i < _numActiveSprites; i++) {
		SpriteInfo &spi = *_activeSprites[i];
		if (!(spi.flags & kSFNeedRedraw))
			continue;
		// The list ascends by zorder, so nothing after this sprite belongs below the actors.
		if (belowActors && spi.zorder >= 0)
			return;
		if (!belowActors && spi.zorder < 0)
			continue;
		spi.flags &= ~kSFNeedRedraw;
		int px, py;
		spriteTopLeft(spi, true, px, py);
		// From here on the record holds what is on the screen. resetBackground and findSprite
		// depend on it, as the live values may change before the next drawing.
		spi.drawnState = spi.imageState;
		spi.drawnImage = spi.image;
		spi.drawnAngle = spi.angle;
		spi.drawnScale = spi.scale;
		spi.drawX = (int16)px;
		spi.drawY = (int16)py;
		boundsAt(spi, px, py, spi.bbox);
		// An active sprite without an image has nothing to draw.
		if (!spi.image)
			continue;

		int flags = kWIFDrawFront;
		if (spi.flags & kSFXFlipped)
			flags |= kWIFFlipX;
		if (spi.flags & kSFYFlipped)
			flags |= kWIFFlipY;
		// Replaces the front flag rather than adding to it, so the two targets are not both asked
		// for.
		if (spi.flags & kSFDrawBackground)
			flags = (flags & ~kWIFDrawFront) | kWIFBlitToScreen;
		if (spi.shadow)
			flags |= 0x200;
		if (spi.flags & kSFRemapPalette)
			flags |= kWIFRemap;
		// Joined in last, so the property 0x7B can add drawing flags but cannot take any away.
		flags |= spi.extraFlags;
		spi.drawnFlags = flags;

		// Zeroed first. Each optional value below is set together with its bit in processFlags,
		// which tells the renderer that the value counts.
		WizParameters wiz;
		memset(&wiz, 0, sizeof(wiz));
		wiz.img.resNum = spi.image;
		wiz.img.state = spi.imageState;
		wiz.img.x1 = px;
		wiz.img.y1 = py;
		wiz.img.flags = flags;
		wiz.spriteId = spi.id;
		wiz.spriteGroup = spi.group;
		wiz.spriteValue = spi.prop7D;
		wiz.processFlags = kWPFPosition | kWPFState | kWPFFlags;
		if (spi.shadow) {
			wiz.processFlags |= kWPFShadow;
			wiz.img.shadow = spi.shadow;
		}
		if (spi.flags & kSFRotated) {
			wiz.processFlags |= kWPFAngle;
			wiz.angle = spi.angle;
		}
		if (spi.flags & kSFScaled) {
			wiz.processFlags |= kWPFScale;
			wiz.scale = spi.scale;
		}
		if (spi.field390Value) {
			wiz.processFlags |= kWPFField390;
			wiz.img.field_390 = spi.field390Value;
			wiz.img.zorder = spi.priority;
		}
		if (spi.extraImage) {
			wiz.processFlags |= kWPFExtraImage;
			wiz.extraImage = spi.extraImage;
		}
		if (spi.palette) {
			wiz.processFlags |= kWPFPalette;
			wiz.img.palette = spi.palette;
		}
		if (spi.group) {
			const SpriteGroup &g = _spriteGroups[spi.group];
			if (g.dstResNum) {
				wiz.processFlags |= kWPFDstResNum;
				wiz.dstResNum = g.dstResNum;
			}
			// The stored box shrinks to the part inside the group's clip box, so later erasing and
			// hit tests keep to what is visible. Without any overlap the sprite gets no box and is
			// not drawn.
			if (g.flags & 1) {
				if (g.bbox.isValidRect() && spi.bbox.isValidRect() && g.bbox.intersects(spi.bbox)) {
					spi.bbox.clip(g.bbox);
					wiz.processFlags |= kWPFClipBox;
					wiz.box = spi.bbox;
				} else {
					spi.bbox = kNoBounds;
					continue;
				}
			}
		}
		_vm->_wiz->displayWizComplexImage(wiz);
	}
}

// Moves each listed sprite by its step and advances its animation, flagging those that changed.
// One call is one tick for both.
void Sprite::updateImages() {
	for (int i = 0; i < _numActiveSprites; i++) {
		SpriteInfo &spi = *_activeSprites[i];
		if (spi.dx || spi.dy) {
			const int32 tx = spi.x, ty = spi.y;
			spi.x += spi.dx;
			spi.y += spi.dy;
			if (tx != spi.x || ty != spi.y)
				redraw(spi);
		}
		if (!(spi.flags & kSFAutoAnim))
			continue;
		// With speed 3 the counter goes 2, 1, 0 and the state advances on the third call. Speed 0
		// advances it on each call.
		if (spi.animSpeed) {
			if (--spi.animCounter > 0)
				continue;
			spi.animCounter = spi.animSpeed;
		}
		const int32 old = spi.imageState;
		if (++spi.imageState >= spi.numStates) {
			spi.imageState = 0;
			// An image with one state wraps from 0 to 0: nothing changed, so no redraw is flagged.
			if (old == 0)
				continue;
		}
		redraw(spi);
	}
}

// ---- saves ----

namespace sprite_he {

// The number of 32-bit values per saved record. The buffer in saveOrLoadSpriteData has the sprite
// size and serves groups as well, so the group count must not exceed the sprite count.
enum { kSpriteValues = 38, kGroupValues = 14 };

// The sprite record's values in save order; the rectangle and 16-bit fields go through copies.
void spriteValues(SpriteInfo &s, int32 *v, bool toRecord) {
	// The null places are the 16-bit fields: 8 to 11 take the box, 14 and 15 the drawn position.
	// Each is widened on saving and cut back on loading. The order is the save format, so moving
	// an entry would make existing saves load into the wrong fields.
	int32 *f[kSpriteValues] = {&s.id, &s.zorder, (int32 *)&s.flags, &s.image, &s.imageState, &s.group,
	                           &s.palette, &s.priority, nullptr, nullptr, nullptr, nullptr, &s.dx, &s.dy,
	                           nullptr, nullptr, &s.x, &s.y, &s.userValue, &s.drawnState, &s.drawnImage,
	                           &s.savedOnly, &s.shadow, &s.numStates, &s.angle, &s.scale, &s.animCounter,
	                           &s.drawnAngle, &s.drawnScale, &s.drawnFlags, &s.imageAux, &s.animSpeed,
	                           &s.extraImage, &s.spotImage, &s.field390Value, &s.classFlags, &s.extraFlags,
	                           &s.prop7D};
	int16 *shorts[] = {&s.bbox.left, &s.bbox.top, &s.bbox.right, &s.bbox.bottom};
	for (int i = 0; i < kSpriteValues; i++) {
		int16 *sh = i >= 8 && i < 12 ? shorts[i - 8] : i == 14 ? &s.drawX : i == 15 ? &s.drawY : nullptr;
		if (toRecord) {
			if (sh)
				*sh = (int16)v[i];
			else
				*f[i] = v[i];
		} else {
			v[i] = sh ? *sh : *f[i];
		}
	}
}

// Works like spriteValues, with the 16-bit clip box in places 0 to 3.
void groupValues(SpriteGroup &g, int32 *v, bool toRecord) {
	int32 *f[kGroupValues] = {nullptr, nullptr, nullptr, nullptr, &g.priority, &g.flags, &g.offsetX,
	                          &g.offsetY, &g.dstResNum, &g.isScaled, &g.scale_x_ratio_mul,
	                          &g.scale_x_ratio_div, &g.scale_y_ratio_mul, &g.scale_y_ratio_div};
	int16 *shorts[] = {&g.bbox.left, &g.bbox.top, &g.bbox.right, &g.bbox.bottom};
	for (int i = 0; i < kGroupValues; i++) {
		if (toRecord) {
			if (i < 4)
				*shorts[i] = (int16)v[i];
			else
				*f[i] = v[i];
		} else {
			v[i] = i < 4 ? *shorts[i] : *f[i];
		}
	}
}

} // namespace sprite_he

// Returns the reason why the loaded tables cannot be used, or null if they pass. For images and
// sprite groups 0 is accepted, since it means none.
const char *Sprite::checkLoadedTables() {
	const int numImages = _vm->res.num[rtImage];
	// A hostile save must not reach the renderer with names it cannot hold or a zero divisor.
	for (int i = 1; i < _numGroups; i++) {
		const SpriteGroup &g = _spriteGroups[i];
		if (g.scale_x_ratio_div == 0 || g.scale_y_ratio_div == 0) {
			return "a sprite group has a ratio divisor of 0";
		}
		if (g.dstResNum < 0 || (g.dstResNum && g.dstResNum >= numImages)) {
			return "a sprite group draws into an image out of range";
		}
	}
	for (int i = 1; i < _numSprites; i++) {
		const SpriteInfo &spi = _spriteTable[i];
		if (spi.group < 0 || spi.group > _numGroups) {
			return "a sprite names a group out of range";
		}
		const int32 images[] = {spi.image, spi.drawnImage, spi.shadow, spi.extraImage, spi.spotImage};
		bool bad = false;
		for (int32 n : images)
			bad |= n < 0 || (n && n >= numImages);
		if (bad) {
			return "a sprite names an image out of range";
		}
		// The state is checked only if the sprite has states; with numStates 0 there is nothing to
		// compare it with.
		if (spi.numStates < 0 || (spi.numStates > 0 && (spi.imageState < 0 || spi.imageState >= spi.numStates))) {
			return "a sprite's state is out of its image's states";
		}
	}
	return nullptr;
}

// Saves older than version 48 hold no sprite data, so nothing is read. The order is a block for
// the draw list, then the sprites, then the groups, and both directions must keep to it.
void Sprite::saveOrLoadSpriteData(Serializer *s) {
	if (s->getVersion() < 48)
		return;
	int32 v[kSpriteValues];
	if (s->isSaving()) {
		// The draw list's records mean nothing to a loader: zeros.
		for (int i = 0; i < _numSprites * kSpriteValues; i++)
			s->saveUint32(0);
		for (int i = 0; i < _numSprites; i++) {
			spriteValues(_spriteTable[i], v, false);
			for (int k = 0; k < kSpriteValues; k++)
				s->saveUint32((uint32)v[k]);
		}
		for (int i = 0; i < _numGroups; i++) {
			groupValues(_spriteGroups[i], v, false);
			for (int k = 0; k < kGroupValues; k++)
				s->saveUint32((uint32)v[k]);
		}
		return;
	}

	// Reads past the draw list's block to reach the sprites, stopping early if the input fails.
	for (int i = 0; i < _numSprites * kSpriteValues && !s->failed(); i++)
		s->loadUint32();
	for (int i = 0; i < _numSprites; i++) {
		for (int k = 0; k < kSpriteValues; k++)
			v[k] = (int32)s->loadUint32();
		spriteValues(_spriteTable[i], v, true);
	}
	for (int i = 0; i < _numGroups; i++) {
		for (int k = 0; k < kGroupValues; k++)
			v[k] = (int32)s->loadUint32();
		groupValues(_spriteGroups[i], v, true);
	}
	// Tested before the values are judged, as a short save leaves them meaningless. The tables are
	// then emptied rather than left half loaded.
	if (s->failed()) {
		resetTables(false);
		return;
	}
	if (const char *why = checkLoadedTables()) {
		// The serializer is told as well, so the load as a whole counts as failed.
		s->fail(why);
		resetTables(false);
		return;
	}
	// The draw list's entries are not kept: rebuild it from the loaded table without touching flags.
	_numActiveSprites = 0;
	for (int i = 1; i < _numSprites; i++)
		if (_spriteTable[i].flags & kSFActive)
			_activeSprites[_numActiveSprites++] = &_spriteTable[i];
	// Sorts by the saved zorder values, which restores the order that was in use when the game was
	// saved.
	sortByZorder(_activeSprites, _numActiveSprites);
}

} // End of namespace Scumm

namespace Scumm {

// The group count is a quarter of the sprite count but at least 64: 400 sprites give 100 groups,
// 100 sprites give 64. _numSprites must be set before this runs.
void ScummEngine_v90he::allocateArrays() {
	ScummEngine::allocateArrays();
	_sprite->allocTables(_numSprites, MAX(64, _numSprites / 4), 64);
}

} // End of namespace Scumm
