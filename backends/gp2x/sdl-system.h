// The SDL 1.2 platform back end of the handheld: a 320x240 16-bit display, a joystick
// that drives a virtual pointer, audio and timer callbacks, CD audio, the menu at quit.
#ifndef BACKENDS_GP2X_SDL_SYSTEM_H
#define BACKENDS_GP2X_SDL_SYSTEM_H

#include "backends/gp2x/input-map.h"
#include "backends/gp2x/pixel-convert.h"
#include "backends/gp2x/pointer-cache.h"
#include "backends/gp2x/sdl-create.h"
#include "common/scaler/scaler.h"
#include "common/system.h"

#include <SDL.h>

#include <pthread.h>

class OSystem_SDL : public OSystem {
public:
	enum {
		kDisplayWidth = 320,
		kDisplayHeight = 240,
		kMaxDirtyRects = 100
	};

	enum TransactionMode {
		kTransactionNone = 0,
		kTransactionCommit = 1,
		kTransactionActive = 2
	};

	OSystem_SDL();
	~OSystem_SDL() override;

	void initBackend() override;

	bool hasFeature(Feature f) override;
	void setFeatureState(Feature f, bool enable) override;
	bool getFeatureState(Feature f) override;

	const GraphicsMode *getSupportedGraphicsModes() const override;
	int getDefaultGraphicsMode() const override;
	using OSystem::setGraphicsMode;
	bool setGraphicsMode(int mode) override;
	int getGraphicsMode() const override;

	void initSize(uint width, uint height, int overlayScale) override;
	void beginGFXTransaction() override;
	void endGFXTransaction() override;

	int16 getHeight() override;
	int16 getWidth() override;

	// Entries past 256 are ignored.
	void setPalette(const byte *colors, uint start, uint num) override;
	void grabPalette(byte *colors, uint start, uint num) override;

	void copyRectToScreen(const byte *buf, int pitch, int x, int y, int w, int h) override;
	bool grabRawScreen(Graphics::Surface *surf) override;
	void clearScreen() override;
	void updateScreen() override;
	void setShakePos(int shakeOffset) override;

	void showOverlay() override;
	void hideOverlay() override;
	void clearOverlay() override;
	void grabOverlay(OverlayColor *buf, int pitch) override;
	void copyRectToOverlay(const OverlayColor *buf, int pitch, int x, int y, int w, int h) override;
	int16 getOverlayHeight() override;
	int16 getOverlayWidth() override;
	int screenToOverlayX(int x) override;
	int screenToOverlayY(int y) override;
	int overlayToScreenX(int x) override;
	int overlayToScreenY(int y) override;

	OverlayColor RGBToColor(uint8 r, uint8 g, uint8 b) override;
	void colorToRGB(OverlayColor color, uint8 &r, uint8 &g, uint8 &b) override;

	bool showMouse(bool visible) override;
	void warpMouse(int x, int y) override;
	void setMouseCursor(const byte *buf, uint w, uint h, int hotspotX, int hotspotY, byte keycolor,
	                    int cursorTargetScale) override;
	void setCursorPalette(const byte *colors, uint start, uint num) override;
	void disableCursorPalette(bool disable) override;

	bool pollEvent(Event &event) override;
	uint32 getMillis() override;
	void delayMillis(uint msecs) override;

	void setTimerCallback(TimerProc callback, int interval) override;

	MutexRef createMutex() override;
	void lockMutex(MutexRef mutex) override;
	void unlockMutex(MutexRef mutex) override;
	void deleteMutex(MutexRef mutex) override;

	bool setSoundCallback(SoundProc proc, void *param) override;
	void clearSoundCallback() override;
	int getOutputSampleRate() const override;

	bool openCD(int drive) override;
	bool pollCD() override;
	void playCD(int track, int numLoops, int startFrame, int duration) override;
	void stopCD() override;
	void updateCD() override;

	// Shuts SDL down and hands over to the console's menu program; where that program
	// is missing, ends the process with status 0.
	void quit() override;
	void setWindowCaption(const char *caption) override;

	// ---- own operations ----

	// real: display coordinates, stored as they are; otherwise game or overlay
	// coordinates, widened, clipped and aligned for the aspect stretch.
	virtual void addDirtyRect(int x, int y, int w, int h, bool realCoordinates);
	virtual void drawMouse();
	virtual void undrawMouse();
	virtual void blitCursor();
	virtual void fillMouseEvent(Event &event, int x, int y);
	virtual void internUpdateScreen();
	virtual void loadGFXMode();
	virtual void unloadGFXMode();
	virtual void reloadGFXMode();
	// Writes the display as a BMP file into a new file of that name (never over an
	// existing file or through a link); false when it cannot.
	virtual bool saveScreenshot(const char *filename);
	virtual bool remapKey(const SDL_Event &sdlEvent, Event &event);
	// One SDL event as the poll's input mapping sees it (a program variant may map the
	// controls its own way).
	virtual Gp2x::InputMapper::Result translateInput(const SDL_Event &sdlEvent, Event &event);

	void setFullscreenMode(bool enable);
	void setAspectRatioCorrection(bool enable);
	void makeChecksums(const byte *buf);
	void addDirtyRgnAuto(const byte *buf);
	void setPointerPosition(int x, int y);

	// Everything quit does but the hand-off: CD, surfaces, mutex, joystick, SDL. Safe to
	// call twice.
	void shutdown();

	// The screenshot hot key: the first free "pellmar%05d.bmp" in the current folder.
	// Fills name (at least 16 bytes) and returns whether the file was written.
	bool takeScreenshot(char *name, size_t nameSize);

	// ---- read by tests and benchmarks ----
	SDL_Surface *hwScreen() const { return _hwscreen; }
	SDL_Surface *gameScreen() const { return _screen; }
	int dirtyRectCount() const { return _dirtyRectCount; }
	bool fullRedrawForced() const { return _forceFullRedraw; }
	const Gp2x::VirtualPointer &virtualPointer() const { return _input.pointer(); }
	Gp2x::InputMapper &inputMapper() { return _input; }
	bool joystickOpen() const { return _joystick != nullptr; }
	bool inited() const { return _inited; }
	// The factor by which a game screen larger than the display is reduced (1: shown as
	// it is) and where its picture starts on the display.
	int displayReduction() const { return _reduction; }
	int pictureX() const { return _offsetX; }
	int pictureY() const { return _offsetY; }

	struct DirtyRect {
		int16 x, y;
		uint16 w, h;
	};
	const DirtyRect &dirtyRect(int i) const { return _dirtyRects[i]; }
	// How many times the display's changed rectangles were handed to SDL.
	int displayUpdateCount() const { return _displayUpdates; }

	// The audio buffer length in sample frames chosen for an output rate.
	static uint16 audioBufferFrames(int outputRate);

protected:
	// The CD drive as SDL sees it (tests stand in for a drive here).
	virtual int cdStatus();
	virtual void cdPlay(int track, int startFrame, int numTracks, int frames);
	virtual void cdStop();
	// Length of _cdTrack in ms.
	virtual uint32 cdTrackMillis() const;

	struct CursorState {
		int16 x, y;
		int16 w, h;
		int16 scaledW, scaledH;
		int16 hotX, hotY;
	};

	struct CursorRect {
		int16 x, y, w, h;
	};

	struct PendingChanges {
		int mode;
		bool modeChanged;
		int width, height, overlayScale;
		bool sizeChanged;
		bool fullscreen;
		bool fullscreenChanged;
		bool aspect;
		bool aspectChanged;
		bool needReload;
		bool needRedraw;
		bool needRebuild;
		bool modeRequested;
	};

	bool _inited;

	SDL_Surface *_hwscreen;
	SDL_Surface *_screen;
	int _screenWidth, _screenHeight;
	SDL_Surface *_tmpscreen;
	SDL_Surface *_tmpscreen2;
	SDL_Surface *_overlayscreen;
	int _overlayWidth, _overlayHeight, _overlayScale;
	bool _overlayVisible;

	int _outputRate;

	SDL_CD *_cdDrive;
	int _cdTrack, _cdLoops, _cdStartFrame, _cdDuration;
	uint32 _cdEndTime, _cdStopTime;

	PendingChanges _pendingChanges;

	bool _forceFullRedraw;
	ScalerProc *_scalerProc;
	int _scalerFamily, _scaleFactor, _graphicsMode;
	int _transactionMode;
	bool _fullscreen;
	int _dirtyFlags;
	bool _screenChangePending;
	bool _aspectCorrection;
	DirtyRect _dirtyRects[kMaxDirtyRects];
	int _dirtyRectCount;
	uint32 *_blockChecksums;
	bool _checksumsValid;
	int _checksumCount;
	// The display shows _screen as it stands, but for the rectangles marked dirty (false
	// after clearScreen until the game screen is drawn again whole).
	bool _screenShown;
	// The cursor as the last update drew it. An update with nothing dirty and the cursor
	// as it was would redraw the same pixels, so it is skipped; false where the display
	// may differ from what a redraw under the cursor gives (a cleared game screen, a
	// change the block checksums missed, a new cursor image or surfaces).
	struct DrawnCursor {
		bool valid;
		int16 x, y;
		bool visible, overlay;
		int shake;
	};
	DrawnCursor _drawnCursor = {};
	// The second half of _blockChecksums describes _screen as it stands (it was last written
	// by a whole copy), so a whole copy finds its changed blocks by comparing bytes.
	bool _screenMatchesChecksums = false;
	int _displayUpdates = 0;

	Gp2x::InputMapper _input; // the virtual pointer and the button states

	bool _cursorVisible;
	byte *_cursorImage;
	CursorRect _cursorLastRect;
	CursorState _cursorState;
	byte _cursorKeyColor;
	int _cursorTargetScale;
	bool _cursorOwnPalette;
	bool _cursorPaletteDisabled;
	SDL_Surface *_mouseOrigSurface;
	// The pointer as drawn onto the display, held by _pointerCache.
	SDL_Surface *_mouseSurface;
	Gp2x::PointerCache _pointerCache;

	SDL_Joystick *_joystick;

	int _shakeShown, _shakeWanted;

	byte *_gamePalette;
	// The entries set since the last update; none while _paletteChangedTo is 0.
	uint _paletteChangedFrom, _paletteChangedTo;
	byte *_cursorPalette;

	MutexRef _graphicsMutex;

	// Game screens larger than the display are reduced by _reduction and centred at
	// (_offsetX, _offsetY); the overlay is then the reduced picture's size.
	int _reduction;
	int _offsetX, _offsetY;
	// The cursor image was given in game-screen pixels (reduced with the game) rather
	// than overlay pixels.
	bool _cursorInGameSpace;

	Gp2x::InputGeometry inputGeometry() const;

private:
	enum {
		kDirtyAuto = 1, // automatic dirty rectangles
		kDirtyWiden = 2 // widen dirty rectangles by one pixel
	};

	void playCurrentTrack();
	void handleScalerHotkeys(int key);
	void toggleInputGrab();
	void stretchCursorRows();
	// Draws the Korean lines onto target, game position p shown at origin + p / shrink.
	void drawKoreanText(SDL_Surface *target, int originX, int originY, int shrink);
	// The screen update's dirty rectangles through the reduction onto the display.
	void updateReducedPicture(SDL_Surface *source, int sourceWidth, int sourceHeight);
	void drawMouseReduced();
	void reduceCursor();
	void clearPictureBorders();
	void presentDirtyRects();
	void noteCursorDrawn();
	// A whole-screen copy with automatic dirty rectangles where the game screen still holds
	// the last one: only the blocks whose bytes changed are summed and copied.
	void copyWholeComparing(const byte *buf);
	// Marks the runs of blocks whose new checksum differs from the previous one.
	void markChangedBlocks();
	bool cursorAsDrawn() const;
	// Whether this update draws Korean lines onto the work surface.
	bool koreanTextToDraw() const;
	// Copies the rows of a rectangle of the game screen that differ from what it holds and
	// marks the changed parts dirty, so that a frame copied whole costs only what changed.
	void copyChangedRows(const byte *buf, int pitch, int x, int y, int w, int h);
	// w x h pixels of the game screen (converted) or the overlay at (x, y) to dst.
	void copySourceRect(SDL_Surface *source, int x, int y, uint8 *dst, uint32 dstPitch, int w, int h);
	// Gives _screen the palette entries from..to-1 and updates the conversion table;
	// true when a pixel of the table changed.
	bool setScreenColors(uint from, uint to);
	static int createScreenshotFile(const char *filename);
	bool writeScreenshot(int fd);
	static bool remapKeyHook(void *context, const SDL_Event &sdlEvent, Event &event);

	// _screen's palette in the work surfaces' pixel layout.
	Gp2x::PixelTable _screenLut;
	// The same for the reduction by 2.
	QuarterTable _screenQuarters;
	bool _sdlStarted;
	pthread_t _mainThread;
};

#endif
