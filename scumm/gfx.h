// Virtual screens, the camera record and the strip renderer of the engine.
#ifndef SCUMM_GFX_H
#define SCUMM_GFX_H

#include "common/rect.h"
#include "common/types.h"

namespace Scumm {

class ScummEngine;

enum VirtScreenNumber {
	kMainVirtScreen = 0,
	kTextVirtScreen = 1,
	kVerbVirtScreen = 2,
	kUnkVirtScreen = 3
};

// One horizontal band of the game screen with its buffers and dirty strips.
struct VirtScreen {
	byte *pixels;
	uint16 w, h;
	uint16 pitch;
	uint8 bytesPerPixel;
	int32 number;     // VirtScreenNumber
	uint16 topLine;   // screen line where the band starts
	uint16 scrollX;   // buffer offset of the visible window
	bool doubleBuffered;
	byte *backPixels;
	uint16 dirtyTop[81];
	uint16 dirtyBottom[81];
};

enum CameraMode {
	kCameraNormal = 1,
	kCameraFollowActor = 2,
	kCameraPanning = 3
};

struct CameraData {
	Common::Point _cur;      // centre of the view in room pixels
	Common::Point _target;
	Common::Point _speedSum;
	Common::Point _previous; // the centre at the previous frame
	int32 _leftEdge, _rightEdge;
	uint8 _followedActor;
	uint8 _mode;             // CameraMode, 0 after engine start
	bool _chasing;
};

// The light around the pointer in dark rooms.
struct FlashLight {
	int32 left, top, width, height;
	byte *pixels;
	uint16 stripsX, stripsY; // size in strips; 0: no light
	bool shown;
};

// The cursor record.
struct CursorData {
	int32 hotX, hotY, width, height;
	uint8 animated;     // colour animation on
	uint8 animationStep;
};

// The strip renderer of room and object images.
class Gdi {
public:
	explicit Gdi(ScummEngine *vm);
	~Gdi();

	ScummEngine *_vm;

private:
	Gdi(const Gdi &);
	Gdi &operator=(const Gdi &);
};

} // End of namespace Scumm

#endif
