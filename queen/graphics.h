// The bobs of a room (moving and animated sprites), their drawing, and the room setup.
#ifndef QUEEN_GRAPHICS_H
#define QUEEN_GRAPHICS_H

#include "queen/bankman.h"
#include "queen/structs.h"

#include <vector>

namespace Queen {

// Keeps the sprites of a room in a fixed array of BobSlot and declares how they are animated,
// moved, sorted and drawn. A caller fetches a slot with bob() and places it through the slot's own
// methods and fields; drawing then takes two calls in order, sortBobs() and drawBobs(), and
// Journal::presentFrame() composes the frame between them. The sorted list holds pointers to
// slots, and scaled frames go through one shared buffer that the next shrink overwrites.
class QueenEngine;

// One entry of an animation list; a list ends with frame 0. Frames above 500 show
// frame - 500 and play the room's sound effect.
struct AnimFrame {
	uint16 frame;
	uint16 speed;
};

// Movement and animation have flags and step methods of their own, so a slot can be moving and
// animating at the same time.
struct BobSlot {
	bool active;
	int16 x, y;  // hot spot in backdrop coordinates
	Box box;     // own clipping box; (-1, -1, -1, -1): the screen's
	bool xflip;
	uint16 scale; // percent
	uint16 frameNum;
	int16 frameDir;

	bool animating;
	// The two kinds of animation sit side by side in a struct, not a union, so writing the fields
	// of one leaves the other's untouched.
	struct {
		int16 speed, speedBak;
		// string animation
		struct {
			// Both are plain pointers into a list kept elsewhere; that list has to stay in place
			// while the slot plays it.
			const AnimFrame *buffer;
			const AnimFrame *curPos;
		} string;
		// normal animation
		struct {
			bool rebound;
			uint16 firstFrame, lastFrame;
		} normal;
	} anim;

	bool moving;
	int16 speed;
	bool xmajor;
	// The distances dx and dy are unsigned, so the direction of travel has to be kept apart from
	// them, here.
	int8 xdir, ydir;
	int16 endx, endy;
	uint16 dx, dy;
	uint16 total;

	static const Box _defaultBox;

	void curPos(int16 xx, int16 yy);
	void move(int16 dstx, int16 dsty, int16 spd);
	void moveOneStep();
	void animOneStep();
	void animString(const AnimFrame *animBuf);
	void animNormal(uint16 firstFrame, uint16 lastFrame, uint16 speed, bool rebound, bool xflip);
	void scaleWalkSpeed(uint16 ms);
	void clear();
	void clear(const Box &defaultBox);
};

class Graphics {
public:
	explicit Graphics(QueenEngine *vm);
	~Graphics();

	void setupMouseCursor();
	void drawBob(const BobSlot *bs, const BobFrame *bf, const Box *box, int16 x, int16 y);
	void drawInventoryItem(uint32 frameNum, uint16 x, uint16 y);
	void pasteBob(uint16 objNum, uint16 image);
	// Shrinks the frame into the shared buffer; the result is empty when a side is 0.
	void shrinkFrame(const BobFrame *bf, uint16 percentage);
	void sortBobs();
	void drawBobs();
	void clearBobs();
	void stopBobs();
	BobSlot *bob(int index);
	void setBobText(const BobSlot *bob, const char *text, int textX, int textY, int color, int flags);
	void handleParallax(uint16 roomNum);
	void setupNewRoom(const char *room, uint16 roomNum, const int16 *furniture, uint16 furnitureCount);
	void setBobCutawayAnim(uint16 bobNum, bool xflip, const AnimFrame *af, uint8 frameCount);
	void fillAnimBuffer(const char *anim, AnimFrame *af);
	uint16 countAnimFrames(const char *anim);
	void setupObjectAnim(const GraphicData *gd, uint16 firstImage, uint16 bobNum, bool visible);
	uint16 setupPersonAnim(const ActorData *ad, const char *anim, uint16 curImage);
	void resetPersonAnim(uint16 bobNum);
	void erasePersonAnim(uint16 bobNum);
	void eraseAllAnims();
	uint16 refreshObject(uint16 obj);
	void setupRoomFurniture(const int16 *furniture, uint16 furnitureCount);
	void setupRoomObjects();
	uint16 setupPerson(uint16 noun, uint16 curImage);
	uint16 allocPerson(uint16 noun, uint16 curImage);
	void update(uint16 room);
	void loadPanel();
	void setupPanelArrows();

	// The index is not checked: bobNum has to be 0 to 3, the bounds of _personFrames.
	uint16 personFrames(int bobNum) const { return _personFrames[bobNum]; }
	void clearPersonFrames();
	uint16 numFrames() const { return _numFrames; }
	uint16 numStaticFurniture() const { return _numFurnitureStatic; }
	uint16 numAnimatedFurniture() const { return _numFurnitureAnimated; }
	uint16 numFurnitureFramesUsed() const { return _numFurnitureAnimatedLen; }
	int cameraBob() const { return _cameraBob; }
	void cameraBob(int bobNum) { _cameraBob = bobNum; }
	uint16 sortedBobsCount() const { return _sortedBobsCount; }
	const BobSlot *sortedBob(int i) const { return _sortedBobs[i]; }
	const BobFrame &shrinkBuffer() const { return _shrinkBuffer; }

	enum {
		ARROW_BOB_UP = 62,
		ARROW_BOB_DOWN = 63,
		MAX_BOBS_NUMBER = Queen::MAX_BOBS_NUMBER,
		MAX_STRING_LENGTH = 255,
		// 255 characters need 256 bytes with the closing zero.
		MAX_STRING_SIZE = MAX_STRING_LENGTH + 1,
		BOB_SHRINK_BUF_SIZE = Queen::BOB_SHRINK_BUF_SIZE
	};

	static const Box _gameScreenBox;
	static const Box _fullScreenBox;

private:
	Graphics(const Graphics &);
	Graphics &operator=(const Graphics &);

	BobSlot _bobs[MAX_BOBS_NUMBER];
	BobSlot *_sortedBobs[MAX_BOBS_NUMBER];
	uint16 _sortedBobsCount;
	BobFrame _shrinkBuffer;
	std::vector<uint16> _shrinkIndex;

	// A row holds 30 entries with the closing frame 0 among them, so a list has at most 29 real
	// frames.
	AnimFrame _newAnim[17][30];
	AnimFrame _cutAnim[21][30];
	uint16 _personFrames[4];
	uint16 _numFurnitureAnimated;
	uint16 _numFurnitureAnimatedLen;
	uint16 _numFurnitureStatic;
	uint16 _numFrames;
	int _cameraBob;

	QueenEngine *_vm;
};

} // End of namespace Queen

#endif
