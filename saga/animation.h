// Background animations of scenes and the IHNM cutaways: frames packed as runs and
// decoded into the scene picture, one frame per frame event.
#ifndef SAGA_ANIMATION_H
#define SAGA_ANIMATION_H

#include "common/rect.h"
#include "common/types.h"

#include <cstddef>

namespace Saga {

class SagaEngine;

enum {
	kMaxAnimations = 10, // scene slots 0 to 9
	kMaxCutawaySlots = 2, // cutaway slots 10 and 11
	kAnimationSlots = kMaxAnimations + kMaxCutawaySlots,
	kAnimHeaderSize = 12,
	kDefaultFrameDelay = 140 // ms
};

enum AnimationState {
	kAnimPlaying = 1,
	kAnimPause = 2,
	kAnimStopping = 3
};

enum AnimationFlags {
	kAnimEndsScene = 1
};

struct AnimClip {
	byte *resourceData; // owned copy
	size_t resourceLength;
	uint16 magic;
	uint16 screenWidth;
	uint16 screenHeight;
	byte unknown06, unknown07;
	int16 maxFrame;  // frame count - 1
	int16 loopFrame; // -1: no loop
	uint16 start;    // 12 + the start offset
	int16 currentFrame;
	uint32 *frameOffsets; // maxFrame + 1
	uint16 completed;     // frames played; 65535 stops counting
	uint16 cycles;        // the frames to play
	int frameTime;        // ms between frames
	int state;            // AnimationState
	int16 linkId;         // -1 none
	uint16 flags;

	AnimClip();
	~AnimClip();

	// The header and the frame index of a resource; byte order for width and height. A
	// header under 12 bytes or a frame stream past the resource ends the program.
	void load(const byte *data, size_t length, bool bigEndian, bool longForm);

private:
	AnimClip(const AnimClip &);
	AnimClip &operator=(const AnimClip &);
};

struct Cutaway {
	uint16 backgroundResourceId;
	uint16 animResourceId;
	int16 cycles;
	int16 frameRate; // frames per second
};

// Finds where each frame's stream starts.
void indexFrames(AnimClip *anim, bool longForm);
// Decodes the stream at frameOffset into buf; a write outside width x height of the
// clip, an unknown marker or a stream past the resource ends the program.
void decodeFrame(const AnimClip *anim, size_t frameOffset, byte *buf, size_t bufLength, bool longForm,
                 Common::Rect *written = nullptr);

class Anim {
public:
	explicit Anim(SagaEngine *vm);
	~Anim();

	void load(uint16 animId, const byte *animResourceData, size_t animResourceLength);
	void freeId(uint16 animId);
	void play(uint16 animId, int vectorTime, bool playing = true);
	void runFrame(uint16 animId, int vectorTime, bool playing) { play(animId, vectorTime, playing); }
	void stop(uint16 animId) { pause(animId); }
	void pause(uint16 animId);
	void finish(uint16 animId) { stopAtLoopEnd(animId); }
	void stopAtLoopEnd(uint16 animId);
	void resume(uint16 animId, int cycles) { continueFor(animId, cycles); }
	void continueFor(uint16 animId, int cycles);
	void reset();
	void setFlag(uint16 animId, uint16 flag) { addFlags(animId, flag); }
	void addFlags(uint16 animId, uint16 flags);
	void clearFlag(uint16 animId, uint16 flag) { removeFlags(animId, flag); }
	void removeFlags(uint16 animId, uint16 flags);
	void setFrameTime(uint16 animId, int time) { setFrameDelay(animId, time); }
	void setFrameDelay(uint16 animId, int time);
	void setRepeatCount(uint16 animId, int cycles) { setCycles(animId, cycles); }
	void setCycles(uint16 animId, int cycles);
	void setLink(uint16 animId1, uint16 animId2);
	int16 currentFrame(uint16 animId);
	int getFrameTime(uint16 animId);
	bool hasAnimation(uint16 animId) const { return animId < kAnimationSlots && _animations[animId]; }
	const AnimClip *animation(uint16 animId) const { return _animations[animId]; }
	void printInfo();

	// Cutaways (IHNM).
	void loadCutawayList(const byte *resourcePointer, size_t resourceLength);
	void freeCutawayList();
	int cutawayCount() const { return _cutawayListLength; }
	const Cutaway &cutaway(int i) const { return _cutawayList[i]; }
	// Plays cutaway cut; a number outside the table or a frame rate of 0 is refused
	// with a warning.
	void playCutaway(int cut, bool fade);
	void endCutaway();
	void returnFromCutaway();
	void clearCutaway();
	bool isCutawayActive() const { return _cutawayActive; }

private:
	Anim(const Anim &);
	Anim &operator=(const Anim &);

	AnimClip *getAnimation(uint16 animId);
	void validateAnimationId(uint16 animId) const;
	bool longForm() const;

	SagaEngine *_vm;
	AnimClip *_animations[kAnimationSlots];
	Cutaway *_cutawayList;
	int _cutawayListLength;
	bool _cutawayActive;
	// Hand-overs at time 0 between linked clips since the last frame was drawn: a ring
	// of clips with nothing to play would hand over for ever within one step.
	int _emptyHandovers;
};

} // End of namespace Saga

#endif
