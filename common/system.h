// The platform interface: screen, overlay, cursor, events, time, audio, mutexes, CD.
#ifndef COMMON_SYSTEM_H
#define COMMON_SYSTEM_H

#include "common/rect.h"
#include "common/singleton.h"
#include "common/types.h"

namespace Graphics {
struct Surface;
}

namespace Common {
class SaveFileManager;
}

// A 16-bit pixel of the overlay, in the display's layout (see RGBToColor).
typedef uint16 OverlayColor;

// The one platform object of the process. Everything outside the back end reaches the
// machine through these virtual operations only.
class OSystem : public Common::Singleton<OSystem> {
public:
	// Makes the platform object; registered by start-up (the back end) or by a test.
	typedef OSystem *(*CreateFunc)();
	// Shows a short message to the user for duration milliseconds (the GUI registers it).
	typedef void (*OnScreenMessageFunc)(const char *msg, uint32 duration);

	// The process-wide platform object, made through createInstance() on first use.
	static OSystem *instance();
	// A new platform object from the registered factory; fatal when none is registered.
	static OSystem *createInstance();
	// Registers the factory that instance() uses (null removes it). While a factory is
	// registered, error() leaves through the platform's quit.
	static void setCreateFunc(CreateFunc func);
	// Registers what the default showOnScreenMessage runs (null: the message is dropped).
	static void setOnScreenMessageFunc(OnScreenMessageFunc func);

	// One input event, filled by pollEvent.
	struct Event {
		int type; // an EventCode
		struct {
			int keycode;  // the SDL 1.2 key symbol number
			uint16 ascii; // the character or function-key value
			byte flags;   // kKeyFlag* bits
		} kbd;
		// Pointer position: game-screen coordinates, overlay coordinates while it shows.
		Common::Point mouse;

		Event() : type(0), kbd{0, 0, 0}, mouse(0, 0) {}
	};

	enum EventCode {
		kEventKeyDown = 1,
		kEventKeyUp = 2,
		kEventMouseMove = 3,
		kEventLButtonDown = 4,
		kEventLButtonUp = 5,
		kEventRButtonDown = 6,
		kEventRButtonUp = 7,
		kEventWheelUp = 8,
		kEventWheelDown = 9,
		kEventQuit = 10,
		kEventScreenChanged = 11
	};

	enum {
		kKeyFlagCtrl = 1,
		kKeyFlagAlt = 2,
		kKeyFlagShift = 4
	};

	enum Feature {
		kFeatureFullscreen = 0,
		kFeatureAspectRatioCorrection = 1,
		kFeatureTextInput = 2,
		kFeatureAutoDirtyRects = 3,
		kFeatureCursorPalette = 4,
		kFeatureAlphaOverlay = 5
	};

	// One row of the graphics-mode table; the table ends with a row whose name is null.
	struct GraphicsMode {
		const char *name;        // short name used by the gfx_mode setting
		const char *description; // shown to users
		int id;                  // the value passed to setGraphicsMode
	};

	// Opaque handle of a platform mutex; the holder may lock it again.
	typedef struct OpaqueMutex *MutexRef;
	// Periodic timer callback: gets the current interval in ms, returns the next (0 ends it).
	typedef int (*TimerProc)(int interval);
	// Audio callback: fills len bytes of buf with output samples.
	typedef void (*SoundProc)(void *param, byte *buf, int len);

	virtual ~OSystem() {}

	// Starts the platform layer; called once, before anything is drawn.
	virtual void initBackend() {}

	virtual bool hasFeature(Feature f) { (void)f; return false; }
	// Features the back end does not offer are ignored.
	virtual void setFeatureState(Feature f, bool enable) { (void)f; (void)enable; }
	// False for features without state.
	virtual bool getFeatureState(Feature f) { (void)f; return false; }

	virtual const GraphicsMode *getSupportedGraphicsModes() const = 0;
	virtual int getDefaultGraphicsMode() const = 0;
	virtual bool setGraphicsMode(int mode) = 0;
	// By name: "normal" and "default" (any case) select the default mode, otherwise the
	// row whose name matches ignoring case. False for a null or unknown name.
	bool setGraphicsMode(const char *name);
	virtual int getGraphicsMode() const = 0;

	// Game screen size in pixels and the overlay's scale factor relative to it.
	virtual void initSize(uint width, uint height, int overlayScale) = 0;
	// Batches mode, size, full-screen and aspect changes; no drawing in between.
	virtual void beginGFXTransaction() {}
	virtual void endGFXTransaction() {}

	virtual int16 getHeight() = 0;
	virtual int16 getWidth() = 0;

	// Palettes are 4 bytes per colour: red, green, blue and a byte that is ignored.
	virtual void setPalette(const byte *colors, uint start, uint num) = 0;
	// Writes 255 into each colour's fourth byte.
	virtual void grabPalette(byte *colors, uint start, uint num) = 0;

	// Copies a rectangle of palette indices into the game screen.
	virtual void copyRectToScreen(const byte *buf, int pitch, int x, int y, int w, int h) = 0;
	// Makes surf an 8-bit copy of the game screen; false when not offered.
	virtual bool grabRawScreen(Graphics::Surface *surf) { (void)surf; return false; }
	// Fills the game screen with index 0.
	virtual void clearScreen() {}
	// Presents what changed since the last call.
	virtual void updateScreen() = 0;
	// Vertical offset of the game picture, in game-screen lines.
	virtual void setShakePos(int shakeOffset) = 0;

	virtual void showOverlay() = 0;
	virtual void hideOverlay() = 0;
	// The overlay becomes the current game screen converted to 16 bit.
	virtual void clearOverlay() = 0;
	// Copies the whole overlay out; pitch in pixels.
	virtual void grabOverlay(OverlayColor *buf, int pitch) = 0;
	// Pitch in pixels.
	virtual void copyRectToOverlay(const OverlayColor *buf, int pitch, int x, int y, int w, int h) = 0;
	virtual int16 getOverlayHeight() { return getHeight(); }
	virtual int16 getOverlayWidth() { return getWidth(); }
	virtual int screenToOverlayX(int x) { return x; }
	virtual int screenToOverlayY(int y) { return y; }
	virtual int overlayToScreenX(int x) { return x; }
	virtual int overlayToScreenY(int y) { return y; }

	// 5-6-5 by default.
	virtual OverlayColor RGBToColor(uint8 r, uint8 g, uint8 b);
	virtual void colorToRGB(OverlayColor color, uint8 &r, uint8 &g, uint8 &b);
	// The base ignores alpha when packing and reports 255 when unpacking.
	virtual OverlayColor ARGBToColor(uint8 a, uint8 r, uint8 g, uint8 b);
	virtual void colorToARGB(OverlayColor color, uint8 &a, uint8 &r, uint8 &g, uint8 &b);

	// Returns the previous visibility.
	virtual bool showMouse(bool visible) = 0;
	virtual void warpMouse(int x, int y) = 0;
	// Palette indices; pixels equal to keycolor are transparent. cursorTargetScale is the
	// screen scale the image was drawn for.
	virtual void setMouseCursor(const byte *buf, uint w, uint h, int hotspotX, int hotspotY,
	                            byte keycolor = 255, int cursorTargetScale = 1) = 0;
	virtual void setCursorPalette(const byte *colors, uint start, uint num) {
		(void)colors; (void)start; (void)num;
	}
	// True: the cursor uses the game palette again; false: its own.
	virtual void disableCursorPalette(bool disable) { (void)disable; }

	// Takes the next input event; false when none is waiting.
	virtual bool pollEvent(Event &event) = 0;
	// Milliseconds since the back end started; safe from any thread.
	virtual uint32 getMillis() = 0;
	virtual void delayMillis(uint msecs) = 0;

	// The single periodic timer callback; a null proc with interval 0 removes it.
	virtual void setTimerCallback(TimerProc callback, int interval) = 0;

	// Mutexes; safe from any thread. The holder may lock again.
	virtual MutexRef createMutex() = 0;
	virtual void lockMutex(MutexRef mutex) = 0;
	virtual void unlockMutex(MutexRef mutex) = 0;
	virtual void deleteMutex(MutexRef mutex) = 0;

	// Opens audio output and starts calling proc; false when no device could be opened.
	virtual bool setSoundCallback(SoundProc proc, void *param) = 0;
	virtual void clearSoundCallback() = 0;
	// Output rate in Hz as obtained from the device.
	virtual int getOutputSampleRate() const = 0;

	// CD positions and lengths are in frames of 1/75 s; numLoops -1 repeats for ever.
	virtual bool openCD(int drive) = 0;
	virtual bool pollCD() = 0;
	virtual void playCD(int track, int numLoops, int startFrame, int duration) = 0;
	virtual void stopCD() = 0;
	// Called regularly: ends deferred stops, restarts looping tracks.
	virtual void updateCD() = 0;

	// Shuts the platform down and leaves the program (normally does not return).
	virtual void quit() = 0;

	virtual void setWindowCaption(const char *caption) { (void)caption; }
	// Runs the registered on-screen message function for 1500 ms.
	virtual void showOnScreenMessage(const char *msg);
	// A new Common::DefaultSaveFileManager on every call; the caller owns it.
	virtual Common::SaveFileManager *getSavefileManager();
};

#endif
