// A platform object for tests: keeps the screen, overlay and palette in memory, records
// what was asked of it, and lets the test drive time, events, the timer and the audio.
#ifndef TEST_SUPPORT_RECORDING_SYSTEM_H
#define TEST_SUPPORT_RECORDING_SYSTEM_H

#include "common/system.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace TestSupport {

class RecordingSystem : public OSystem {
public:
	// Graphics-mode ids of the table this platform reports.
	enum { kModeNormal = 0, kMode1x = 1, kMode2x = 2 };

	RecordingSystem();
	~RecordingSystem() override;

	// Back to the state of a new object (screen 320x200, overlay scale 1, no callbacks,
	// clock at 0, output rate 22050); the log is emptied. Mutexes stay valid.
	void reset();

	// ---- what tests read and drive ----

	// One line per state-changing call, e.g. "setGraphicsMode 1", "setFeatureState 0 1",
	// "beginGFXTransaction", "initSize 320 200 2", "quit", "setWindowCaption x".
	std::vector<std::string> log;

	std::vector<byte> screen;           // width x height palette indices
	std::vector<OverlayColor> overlay;  // overlay width x height pixels
	byte palette[256 * 4];
	byte cursorPalette[256 * 4];
	bool overlayVisible;
	bool mouseVisible;
	int mouseX, mouseY;
	int shakePos;
	int updateCount;
	// Called by updateScreen() after it is counted (a test looks at the overlay there).
	std::function<void()> onUpdateScreen;
	int quitCount;
	// Called by quit() after it is logged (death tests print from it).
	void (*onQuit)();
	std::string caption;
	bool features[6];
	// The overlay's pixels as 555 rather than 565, as on a display of that layout.
	bool overlay555;

	// The clock: getMillis() returns it; delayMillis() advances it.
	uint32 millis;
	void advanceMillis(uint32 ms) { millis += ms; }

	std::deque<Event> events;
	void pushEvent(const Event &event) { events.push_back(event); }
	void pushKey(int keycode, uint16 ascii, byte flags = 0);
	void pushMouse(int type, int x, int y);

	// Timer: the installed callback and its interval. fireTimer() calls it as the
	// platform's timer thread would and stores the interval it returns.
	TimerProc timerProc;
	int timerInterval;
	void fireTimer();

	// Audio: whether setSoundCallback succeeds, the rate reported, the installed callback.
	bool soundAvailable;
	int outputRate;
	SoundProc soundProc;
	void *soundParam;
	// Calls the audio callback for len bytes as the audio thread would; false when none.
	// Like the real device, setting or clearing the callback waits for a running call, so
	// a test's own thread may call it.
	bool mix(byte *buf, int len);

	// Number of mutexes that exist now.
	int liveMutexes() const;

	// CD.
	bool cdPlaying;
	int cdTrack, cdLoops, cdStart, cdDuration;

	// ---- OSystem ----
	bool hasFeature(Feature f) override;
	void setFeatureState(Feature f, bool enable) override;
	bool getFeatureState(Feature f) override;

	const GraphicsMode *getSupportedGraphicsModes() const override;
	int getDefaultGraphicsMode() const override { return kModeNormal; }
	using OSystem::setGraphicsMode;
	bool setGraphicsMode(int mode) override;
	int getGraphicsMode() const override { return _graphicsMode; }

	void initSize(uint width, uint height, int overlayScale) override;
	void beginGFXTransaction() override;
	void endGFXTransaction() override;
	int16 getHeight() override { return (int16)_height; }
	int16 getWidth() override { return (int16)_width; }

	void setPalette(const byte *colors, uint start, uint num) override;
	void grabPalette(byte *colors, uint start, uint num) override;
	void copyRectToScreen(const byte *buf, int pitch, int x, int y, int w, int h) override;
	void clearScreen() override;
	void updateScreen() override {
		updateCount++;
		if (onUpdateScreen)
			onUpdateScreen();
	}
	void setShakePos(int shakeOffset) override { shakePos = shakeOffset; }

	void showOverlay() override { overlayVisible = true; }
	void hideOverlay() override { overlayVisible = false; }
	void clearOverlay() override;
	void grabOverlay(OverlayColor *buf, int pitch) override;
	void copyRectToOverlay(const OverlayColor *buf, int pitch, int x, int y, int w, int h) override;
	int16 getOverlayHeight() override { return (int16)(_height * _overlayScale); }
	int16 getOverlayWidth() override { return (int16)(_width * _overlayScale); }
	OverlayColor RGBToColor(uint8 r, uint8 g, uint8 b) override;
	void colorToRGB(OverlayColor color, uint8 &r, uint8 &g, uint8 &b) override;
	int screenToOverlayX(int x) override { return x * _overlayScale; }
	int screenToOverlayY(int y) override { return y * _overlayScale; }
	int overlayToScreenX(int x) override { return x / _overlayScale; }
	int overlayToScreenY(int y) override { return y / _overlayScale; }

	bool showMouse(bool visible) override;
	void warpMouse(int x, int y) override;
	void setMouseCursor(const byte *buf, uint w, uint h, int hotspotX, int hotspotY, byte keycolor,
	                    int cursorTargetScale) override;
	void setCursorPalette(const byte *colors, uint start, uint num) override;

	bool pollEvent(Event &event) override;
	uint32 getMillis() override { return millis; }
	void delayMillis(uint msecs) override { millis += msecs; }
	void setTimerCallback(TimerProc callback, int interval) override;

	MutexRef createMutex() override;
	void lockMutex(MutexRef mutex) override;
	void unlockMutex(MutexRef mutex) override;
	void deleteMutex(MutexRef mutex) override;

	bool setSoundCallback(SoundProc proc, void *param) override;
	void clearSoundCallback() override;
	int getOutputSampleRate() const override { return outputRate; }

	bool openCD(int drive) override;
	bool pollCD() override { return cdPlaying; }
	void playCD(int track, int numLoops, int startFrame, int duration) override;
	void stopCD() override;
	void updateCD() override {}

	void quit() override;
	void setWindowCaption(const char *newCaption) override;

	// Cursor as last set.
	std::vector<byte> cursor;
	uint cursorW, cursorH;
	int cursorHotspotX, cursorHotspotY;
	byte cursorKeyColor;
	int cursorScale;

private:
	std::recursive_mutex _soundMutex;
	uint _width, _height;
	int _overlayScale;
	int _graphicsMode;
};

// Registers a RecordingSystem as the process's platform object and returns it, reset.
// Every test of a test program shares the one object.
RecordingSystem &recordingSystem();

} // End of namespace TestSupport

#endif
