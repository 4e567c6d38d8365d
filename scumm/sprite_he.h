// The HE 9.0 sprite manager.
#ifndef SCUMM_SPRITE_HE_H
#define SCUMM_SPRITE_HE_H

#include "common/rect.h"
#include "common/types.h"

namespace Scumm {

// Declares a store of sprites and sprite groups, both addressed by number, with a separate list of
// pointers that decides what is drawn. Callers read and change a sprite or group through its id,
// and the group member calls apply a change to the sprites that name that group. A sprite keeps
// its current settings beside a record of what was drawn, together with flag bits that carry erase
// and redraw requests to the frame methods. The tables have to be allocated before ids mean
// anything, and 0 serves as no sprite or no group throughout.
class ScummEngine_v90he;
// Used here only through a pointer, so a forward declaration is enough; code that calls its
// members needs the full type.
class Serializer;

// Single bits, meant to be combined: an active sprite waiting for a redraw holds 0x8000 | 0x2 =
// 0x8002. Combining two of them gives a plain integer, which is why the field that stores them is
// a uint32 and not this enum.
enum SpriteFlags : uint32 {
	kSFNeedErase = 0x1,
	kSFNeedRedraw = 0x2,
	kSFScaled = 0x10,
	kSFRotated = 0x20,
	kSFDrawBackground = 0x1000,
	kSFYFlipped = 0x2000,
	kSFXFlipped = 0x4000,
	kSFActive = 0x8000,
	kSFRemapPalette = 0x80000,
	kSFAutoAnim = 0x200000,
	kSFSmartUpdate = 0x400000,
	kSFEraseAlone = 0x2000000,
	kSFNoRedraw = 0x20000000,
	kSFNoErase = 0x40000000
};

struct SpriteInfo {
	int32 id;
	int32 zorder;
	uint32 flags; // SpriteFlags
	int32 image;
	int32 imageState;
	int32 group;
	int32 palette;
	int32 priority;
	// The empty value is inside out, with left greater than right, so a test for left < right
	// rejects it without a separate marker.
	Common::Rect bbox; // 1234, 1234, -1234, -1234 when nothing was drawn
	int32 dx, dy;
	// Narrower than x and y below: a coordinate outside -32768 to 32767 does not fit here.
	int16 drawX, drawY;
	int32 x, y;
	int32 userValue;
	// Counterparts of imageState and image for what was drawn, held apart so that changing the
	// current values does not lose them.
	int32 drawnState, drawnImage;
	int32 savedOnly;
	int32 shadow;
	int32 numStates;
	int32 angle, scale;
	int32 animCounter;
	// The same record for angle, scale and flags. drawnFlags is signed while flags is not, but the
	// highest flag, 0x40000000, still fits as a positive number.
	int32 drawnAngle, drawnScale, drawnFlags;
	int32 imageAux;
	int32 animSpeed;
	int32 extraImage;
	int32 spotImage;
	int32 field390Value;
	// Class 1 is 0x1 and class 5 is 1 << 4 = 0x10. With 32 bits, the classes that fit are 1 to 32;
	// 0 has no bit.
	int32 classFlags; // class n in bit n - 1
	int32 extraFlags;
	int32 prop7D;
};

struct SpriteGroup {
	Common::Rect bbox; // clip rectangle of the members
	int32 priority;
	int32 flags; // bit 0: clip rectangle enabled
	// Held on the group, apart from the members' own x and y, so a position can be worked out with
	// or without it.
	int32 offsetX, offsetY;
	int32 dstResNum;
	int32 isScaled;
	// The scale is a fraction in whole numbers, one pair for each axis. The divisor must not be 0
	// when it is used in a division.
	int32 scale_x_ratio_mul, scale_x_ratio_div;
	int32 scale_y_ratio_mul, scale_y_ratio_div;
};

class Sprite {
public:
	explicit Sprite(ScummEngine_v90he *vm);
	virtual ~Sprite();

	// With 10 sprites the table has 11 entries and the valid ids are 1 to 10, so an id indexes it
	// directly.
	SpriteInfo *_spriteTable = nullptr;    // _numSprites + 1, index 0 unused
	SpriteGroup *_spriteGroups = nullptr;  // _numGroups + 1, index 0 no group
	// Holds pointers, not copies, so sorting it leaves the ids alone. Pointers into the sprite
	// table go stale once that table is freed or allocated again.
	SpriteInfo **_activeSprites = nullptr; // the draw list
	int32 _numActiveSprites = 0;
	int32 _numGroups = 0, _numSprites = 0;
	int32 _numImages = 0;
	// The one data member without an initializer here, so the constructor has to set it.
	ScummEngine_v90he *_vm;

	// ---- per-sprite reads ----
	int getSpriteFlagDrawBackground(int spriteId);
	int getSpriteFlagYFlipped(int spriteId);
	int getSpriteFlagXFlipped(int spriteId);
	int getSpriteFlagActive(int spriteId);
	int getSpriteFlagRemapPalette(int spriteId);
	int getSpriteFlagAutoAnim(int spriteId);
	int getSpriteFlagSmartUpdate(int spriteId);
	int getSpriteFlagNoErase(int spriteId);
	int getSpriteImage(int spriteId);
	int getSpriteImageState(int spriteId);
	int getSpriteGroup(int spriteId);
	int getSpritePalette(int spriteId);
	int getSpritePriority(int spriteId);
	int getSpriteUserValue(int spriteId);
	int getSpriteShadow(int spriteId);
	int getSpriteImageStateCount(int spriteId);
	int getSpriteScale(int spriteId);
	int getSpriteAnimSpeed(int spriteId);
	int getSpriteExtraImage(int spriteId);
	int getSpriteSpotImage(int spriteId);
	int getSpriteDisplayX(int spriteId);
	int getSpriteDisplayY(int spriteId);
	void getSpritePosition(int spriteId, int32 &x, int32 &y);
	void getSpriteDist(int spriteId, int32 &dx, int32 &dy);
	void getSpriteImageDim(int spriteId, int32 &w, int32 &h);
	int getSpriteGeneralProperty(int spriteId, int type);
	// The array carries no length of its own, so num must not exceed the number of entries it
	// holds.
	int getSpriteClass(int spriteId, int num, const int *classes);
	void getSpriteBounds(int spriteId, bool withGroup, Common::Rect &bound);

	// ---- per-sprite writes ----
	void setSpritePalette(int spriteId, int value);
	void setSpriteExtraImage(int spriteId, int value);
	void setSpriteSpotImage(int spriteId, int value);
	void setSpriteImageState(int spriteId, int state);
	void setSpritePosition(int spriteId, int x, int y);
	void setSpriteGroup(int spriteId, int group);
	void setSpriteDist(int spriteId, int dx, int dy);
	void setSpriteShadow(int spriteId, int value);
	// The value is the third argument; the second only holds a place.
	void setSpriteUserValue(int spriteId, int ignored, int value);
	void setSpritePriority(int spriteId, int value);
	void moveSprite(int spriteId, int dx, int dy);
	void setSpriteScale(int spriteId, int value);
	void setSpriteAngle(int spriteId, int value);
	void setSpriteFlagDrawBackground(int spriteId, int value);
	void setSpriteFlagYFlipped(int spriteId, int value);
	void setSpriteFlagXFlipped(int spriteId, int value);
	void setSpriteFlagActive(int spriteId, int value);
	void setSpriteFlagRemapPalette(int spriteId, int value);
	void setSpriteFlagAutoAnim(int spriteId, int value);
	void setSpriteFlagEraseType(int spriteId, int value);
	void setSpriteFlagUpdateType(int spriteId, int value);
	void setSpriteAnimSpeed(int spriteId, int value);
	void setSpriteClass(int spriteId, int classId, int toggle);
	void clearSpriteClasses(int spriteId);
	void setSpriteField390(int spriteId, int value);
	void setSpriteGeneralProperty(int spriteId, int type, int value);
	void resetSprite(int spriteId);
	void setSpriteImage(int spriteId, int imageNum);

	// ---- groups ----
	int getGroupPriority(int spriteGroupId);
	int getGroupDstResNum(int spriteGroupId);
	int getGroupXMul(int spriteGroupId);
	int getGroupXDiv(int spriteGroupId);
	int getGroupYMul(int spriteGroupId);
	int getGroupYDiv(int spriteGroupId);
	void getGroupPosition(int spriteGroupId, int32 &tx, int32 &ty);
	int getGroupSpriteArray(int spriteGroupId);
	void setGroupPriority(int spriteGroupId, int value);
	void setGroupPosition(int spriteGroupId, int x, int y);
	void moveGroup(int spriteGroupId, int dx, int dy);
	void setGroupDstResNum(int spriteGroupId, int value);
	void setGroupXMul(int spriteGroupId, int value);
	void setGroupScale_x_ratio_div(int spriteGroupId, int value);
	void setGroupYMul(int spriteGroupId, int value);
	void setGroupScale_y_ratio_div(int spriteGroupId, int value);
	void setGroupBounds(int spriteGroupId, int x1, int y1, int x2, int y2);
	void clearGroupBounds(int spriteGroupId);
	void resetGroup(int spriteGroupId);
	void moveGroupMembers(int spriteGroupId, int dx, int dy);
	void setGroupMembersPriority(int spriteGroupId, int value);
	void setGroupMembersGroup(int spriteGroupId, int value);
	void setGroupMembersUpdateType(int spriteGroupId, int value);
	void setGroupMembersResetSprite(int spriteGroupId);
	void setGroupMembersAnimSpeed(int spriteGroupId, int value);
	void setGroupMembersAutoAnimFlag(int spriteGroupId, int value);
	void setGroupMembersShadow(int spriteGroupId, int value);

	// ---- whole tables and the frame ----
	void allocTables(int numSprites, int numGroups, int numImages);
	void resetTables(bool refreshScreen);
	// The id of the topmost sprite at the point, 0 none; classes as in getSpriteClass.
	int findSprite(int x, int y, int spriteGroup, int type, int num, const int *classes);
	void resetBackground();
	void sortActiveSprites();
	void setRedrawFlags(bool checkPriority);
	void processImages(bool belowActors);
	void updateImages();
	// The sprites and groups in a save.
	void saveOrLoadSpriteData(Serializer *s);

private:
	// Private, so outside code cannot copy the object. A memberwise copy would share the three raw
	// table pointers, and freeing them through one object would leave the other dangling.
	Sprite(const Sprite &);
	Sprite &operator=(const Sprite &);

	// Gives a reference, so there is no null result to test, and it must not be kept across a
	// reallocation of the tables.
	SpriteInfo &spriteAt(int spriteId);
	SpriteGroup &groupAt(int spriteGroupId);
	void redrawSpriteGroup(int spriteGroupId);
	void updateGroupScaleInfo(int spriteGroupId);
	// The draw position of the image's top-left, the group applied when asked.
	void spriteTopLeft(const SpriteInfo &spi, bool withGroup, int &px, int &py);
	// Takes the position as arguments instead of reading it from the sprite, so the same
	// calculation serves positions with and without the group.
	void boundsAt(const SpriteInfo &spi, int px, int py, Common::Rect &bound);
	bool classesMatch(const SpriteInfo &spi, int num, const int *classes);
	void freeTables();
	// Why loaded tables cannot be used, null when they can.
	const char *checkLoadedTables();
};

} // End of namespace Scumm

#endif
