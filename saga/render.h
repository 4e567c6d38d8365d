// Composing one frame of a Saga game into the back buffer, under the render flags.
#ifndef SAGA_RENDER_H
#define SAGA_RENDER_H

#include "saga/gfx.h"

#include <atomic>

class OSystem;

namespace Saga {

class SagaEngine;

enum RenderFlags {
	kRenderShowFps = 0x1,
	kRenderPaletteTest = 0x2,
	kRenderTextTest = 0x4,
	kRenderMapTest = 0x8,
	kRenderPaused = 0x10,
	kRenderPlacard = 0x40,
	kRenderPathTest = 0x80,
	kRenderMapPanel = 0x100,
	kRenderNoActors = 0x200,
	kRenderNoScene = 0x400
};

// Palette colours of the pause line and the debug texts, the same in both games (I Have No
// Mouth has no known colours for them).
enum {
	kDebugTextColor = 1,
	kDebugTextEffectColor = 15
};

class Render {
public:
	Render(SagaEngine *vm, OSystem *system);
	~Render();

	bool initialized() const { return _initialized; }
	uint32 getFlags() const { return _flags; }
	void setFlag(uint32 flag) { _flags |= flag; }
	void clearFlag(uint32 flag) { _flags &= ~flag; }
	void toggleFlag(uint32 flag) { _flags ^= flag; }
	Surface *getBackGroundSurface() { return &_backGroundSurface; }

	// Draws the frame, handles the input events and presents the frame.
	void drawScene();

	int frameRate() const { return _fps; }
	int frameCount() const { return _frameCount; }
	// Frames drawn since the start; script threads wait for it.
	int totalFrames() const { return _totalFrames; }
	// Whether the last frame drew over the scene after composing it (the interface's
	// sprites reach into it): the next frame draws the scene there again.
	bool drewLateOverScene() const;

	// Tests: each frame that puts back only the changed blocks checks that the back buffer
	// then shows the whole background, and each frame that draws nothing because it would
	// draw the last one's pixels checks that by drawing them; the frames that failed are
	// counted.
	static void checkRestores(bool check) { s_checkRestores = check; }
	static int restoreMismatches() { return s_restoreMismatches; }
	// Frames that drew nothing of the scene, since the start.
	static int skippedFrames() { return s_skippedFrames; }

private:
	Render(const Render &);
	Render &operator=(const Render &);

	static void fpsTimerCallback(void *refCon);
	// A frame whose every write is recorded: the background is put back and the frame
	// sent only where something changed. Others are drawn and sent whole.
	bool plainFrame() const;
	void composeBackground(bool plain);
	bool backgroundShown(const Common::Rect &area);
	// The actors (or the puzzle) and the debug drawings over the scene.
	void drawSceneLayers(const Common::Point &mousePoint);
	// Whether the scene, its actors and texts would come out as the last frame left them,
	// and nothing was written over them since; the frame's key is kept for the next.
	bool sameAsLastFrame(bool plain);
	void checkSkipped(const Common::Point &mousePoint);
	// Sends the frame: the changed blocks of a plain one, else all of it.
	void present(bool plain);

	SagaEngine *_vm;
	OSystem *_system;
	bool _initialized;
	Surface _backGroundSurface;
	// Written by the timer thread once a second.
	std::atomic<int> _fps;
	std::atomic<int> _frameCount;
	uint32 _flags;
	int _totalFrames;
	// Written over the back buffer up to the last frame sent: the next frame puts the
	// background back there.
	ChangedBlocks _drawnOver;
	// Where this frame put the background back.
	ChangedBlocks _restored;
	// The last frame put the whole background back over _composedArea, or the blocks that
	// differed from it, and every write since is recorded.
	bool _composed = false;
	Common::Rect _composedArea;
	// What the scene drawing depended on in this frame and the last.
	FrameKey _key, _lastKey;
	bool _lastKeyValid = false;
	// This frame draws nothing of the scene.
	bool _skipped = false;
	// The blocks the last frame that drew the scene wrote by it, and those written after
	// it in the last frame sent.
	ChangedBlocks _composition, _late;
	std::vector<byte> _checkPixels;

	static bool s_checkRestores;
	static int s_restoreMismatches;
	static int s_skippedFrames;
};

} // End of namespace Saga

#endif
