// A platform object for tests: screen, overlay and palette in memory, a call log, and
// time, events, timer and audio driven by the test.
#include "support/recording_system.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <mutex>

namespace TestSupport {

namespace {

// Implements the OSystem interface without a window or a device: calls from an engine change plain
// memory and fields that a test can inspect, and some also add a line to a text log. Input runs
// the other way, with queued events handed out by pollEvent, and the timer and sound callbacks run
// through fireTimer and mix. One object, made on first use, serves the whole process, and
// recordingSystem resets its fields on each call.
const OSystem::GraphicsMode kModes[] = {
	{"normal", "Normal (no scaling)", RecordingSystem::kModeNormal},
	{"1x", "Unscaled", RecordingSystem::kMode1x},
	{"2x", "Double size", RecordingSystem::kMode2x},
	{nullptr, nullptr, 0},
};

// Counts createMutex calls less deleteMutex calls; reset leaves it alone, since mutexes may
// outlive a reset.
std::atomic<int> s_liveMutexes(0);

std::recursive_mutex *toMutex(OSystem::MutexRef ref) {
	return reinterpret_cast<std::recursive_mutex *>(ref);
}

RecordingSystem *s_system = nullptr;

OSystem *createRecordingSystem() {
	if (!s_system)
		s_system = new RecordingSystem();
	return s_system;
}

} // End of anonymous namespace

RecordingSystem::RecordingSystem() {
	reset();
}

RecordingSystem::~RecordingSystem() {
}

// Sets the fields directly, because setters such as initSize would add to the log just cleared.
// Registered callbacks are dropped, so an engine has to set its timer and sound again.
void RecordingSystem::reset() {
	log.clear();
	_width = 320;
	_height = 200;
	_overlayScale = 1;
	_graphicsMode = kModeNormal;
	screen.assign(_width * _height, 0);
	overlay.assign(_width * _height, 0);
	memset(palette, 0, sizeof(palette));
	memset(cursorPalette, 0, sizeof(cursorPalette));
	overlayVisible = false;
	overlay555 = false;
	mouseVisible = false;
	mouseX = mouseY = 0;
	onUpdateScreen = nullptr;
	shakePos = 0;
	updateCount = 0;
	quitCount = 0;
	onQuit = nullptr;
	caption.clear();
	for (bool &f : features)
		f = false;
	millis = 0;
	events.clear();
	timerProc = nullptr;
	timerInterval = 0;
	soundAvailable = true;
	outputRate = 22050;
	soundProc = nullptr;
	soundParam = nullptr;
	cdPlaying = false;
	cdTrack = cdLoops = cdStart = cdDuration = 0;
	cursor.clear();
	cursorW = cursorH = 0;
	cursorHotspotX = cursorHotspotY = 0;
	cursorKeyColor = 255;
	cursorScale = 1;
}

// Queues a press and its release with the same key data. Both carry the pointer position at the
// time of the push, not at the time they are polled.
void RecordingSystem::pushKey(int keycode, uint16 ascii, byte flags) {
	Event down;
	down.type = kEventKeyDown;
	down.kbd.keycode = keycode;
	down.kbd.ascii = ascii;
	down.kbd.flags = flags;
	down.mouse = Common::Point((int16)mouseX, (int16)mouseY);
	events.push_back(down);
	Event up = down;
	up.type = kEventKeyUp;
	events.push_back(up);
}

void RecordingSystem::pushMouse(int type, int x, int y) {
	Event event;
	event.type = type;
	event.mouse = Common::Point((int16)x, (int16)y);
	events.push_back(event);
}

// The callback's return value becomes the interval passed to it on the following call; millis is
// not advanced here.
void RecordingSystem::fireTimer() {
	if (timerProc)
		timerInterval = timerProc(timerInterval);
}

// The lock is held while the callback runs, so clearSoundCallback on another thread returns only
// once the callback has finished. The mutex is recursive, which lets the callback clear itself.
// Without a callback, buf is left untouched.
bool RecordingSystem::mix(byte *buf, int len) {
	std::lock_guard<std::recursive_mutex> lock(_soundMutex);
	if (!soundProc)
		return false;
	soundProc(soundParam, buf, len);
	return true;
}

int RecordingSystem::liveMutexes() const {
	return s_liveMutexes.load();
}

bool RecordingSystem::hasFeature(Feature f) {
	return f == kFeatureFullscreen || f == kFeatureAspectRatioCorrection || f == kFeatureTextInput ||
	       f == kFeatureCursorPalette;
}

void RecordingSystem::setFeatureState(Feature f, bool enable) {
	log.push_back("setFeatureState " + std::to_string((int)f) + " " + std::to_string((int)enable));
	// An unsupported feature is logged but not stored, so it keeps reading as off.
	if (hasFeature(f))
		features[f] = enable;
}

bool RecordingSystem::getFeatureState(Feature f) {
	return hasFeature(f) && features[f];
}

const OSystem::GraphicsMode *RecordingSystem::getSupportedGraphicsModes() const {
	return kModes;
}

bool RecordingSystem::setGraphicsMode(int mode) {
	log.push_back("setGraphicsMode " + std::to_string(mode));
	// The entry with a null name ends the list. An unknown mode leaves the current one in place,
	// though the request is logged.
	for (const GraphicsMode *m = kModes; m->name; ++m) {
		if (m->id == mode) {
			_graphicsMode = mode;
			return true;
		}
	}
	return false;
}

void RecordingSystem::initSize(uint width, uint height, int overlayScale) {
	log.push_back("initSize " + std::to_string(width) + " " + std::to_string(height) + " " +
	              std::to_string(overlayScale));
	_width = width;
	_height = height;
	// A scale of zero or less counts as 1. At 320x200 and scale 2 the overlay gets 640 * 400 =
	// 256000 pixels.
	_overlayScale = overlayScale > 0 ? overlayScale : 1;
	screen.assign(_width * _height, 0);
	overlay.assign(_width * _overlayScale * _height * _overlayScale, 0);
}

void RecordingSystem::beginGFXTransaction() {
	log.push_back("beginGFXTransaction");
}

void RecordingSystem::endGFXTransaction() {
	log.push_back("endGFXTransaction");
}

// Entries are four bytes wide; the fourth is stored as 0 whatever the caller passes, and
// grabPalette gives back 255 in its place.
void RecordingSystem::setPalette(const byte *colors, uint start, uint num) {
	assert(start + num <= 256);
	for (uint i = 0; i < num; i++) {
		palette[(start + i) * 4 + 0] = colors[i * 4 + 0];
		palette[(start + i) * 4 + 1] = colors[i * 4 + 1];
		palette[(start + i) * 4 + 2] = colors[i * 4 + 2];
		palette[(start + i) * 4 + 3] = 0;
	}
}

void RecordingSystem::grabPalette(byte *colors, uint start, uint num) {
	assert(start + num <= 256);
	for (uint i = 0; i < num; i++) {
		colors[i * 4 + 0] = palette[(start + i) * 4 + 0];
		colors[i * 4 + 1] = palette[(start + i) * 4 + 1];
		colors[i * 4 + 2] = palette[(start + i) * 4 + 2];
		colors[i * 4 + 3] = 255;
	}
}

void RecordingSystem::copyRectToScreen(const byte *buf, int pitch, int x, int y, int w, int h) {
	// Tests must stay inside the screen, as engines must.
	assert(x >= 0 && y >= 0 && w >= 0 && h >= 0);
	assert((uint)(x + w) <= _width && (uint)(y + h) <= _height);
	for (int row = 0; row < h; row++)
		memcpy(&screen[(y + row) * _width + x], buf + row * pitch, w);
}

void RecordingSystem::clearScreen() {
	screen.assign(_width * _height, 0);
}

// Fills the overlay with the screen as seen through the current palette, not with black. Each
// screen pixel is repeated _overlayScale times both ways: at width 320 and scale 2, overlay pixel
// (5, 3) comes from screen pixel (2, 1), index 322.
void RecordingSystem::clearOverlay() {
	const uint ow = _width * _overlayScale;
	const uint oh = _height * _overlayScale;
	overlay.assign(ow * oh, 0);
	for (uint y = 0; y < oh; y++) {
		for (uint x = 0; x < ow; x++) {
			const byte *c = &palette[screen[(y / _overlayScale) * _width + x / _overlayScale] * 4];
			overlay[y * ow + x] = RGBToColor(c[0], c[1], c[2]);
		}
	}
}

// pitch counts OverlayColor elements, not bytes, since it is added to a typed pointer;
// copyRectToOverlay does the same.
void RecordingSystem::grabOverlay(OverlayColor *buf, int pitch) {
	const uint ow = _width * _overlayScale;
	const uint oh = _height * _overlayScale;
	for (uint y = 0; y < oh; y++)
		memcpy(buf + y * pitch, &overlay[y * ow], ow * sizeof(OverlayColor));
}

void RecordingSystem::copyRectToOverlay(const OverlayColor *buf, int pitch, int x, int y, int w, int h) {
	const int ow = (int)(_width * _overlayScale);
	const int oh = (int)(_height * _overlayScale);
	assert(x >= 0 && y >= 0 && w >= 0 && h >= 0);
	assert(x + w <= ow && y + h <= oh);
	(void)oh;
	for (int row = 0; row < h; row++)
		memcpy(&overlay[(y + row) * ow + x], buf + row * pitch, w * sizeof(OverlayColor));
}

bool RecordingSystem::showMouse(bool visible) {
	bool last = mouseVisible;
	mouseVisible = visible;
	return last;
}

void RecordingSystem::warpMouse(int x, int y) {
	mouseX = x;
	mouseY = y;
}

void RecordingSystem::setMouseCursor(const byte *buf, uint w, uint h, int hotspotX, int hotspotY,
                                     byte keycolor, int cursorTargetScale) {
	// Takes w * h bytes, one per pixel with no row padding; the copy lets the caller reuse buf.
	cursor.assign(buf, buf + w * h);
	cursorW = w;
	cursorH = h;
	cursorHotspotX = hotspotX;
	cursorHotspotY = hotspotY;
	cursorKeyColor = keycolor;
	cursorScale = cursorTargetScale;
}

void RecordingSystem::setCursorPalette(const byte *colors, uint start, uint num) {
	assert(start + num <= 256);
	// Unlike setPalette, this keeps the fourth byte of each entry as given.
	memcpy(&cursorPalette[start * 4], colors, num * 4);
}

bool RecordingSystem::pollEvent(Event &event) {
	if (events.empty())
		return false;
	event = events.front();
	events.pop_front();
	// The pointer moves when an event is delivered, not when it is queued. Key events leave it
	// alone even though pushKey fills in their mouse field.
	if (event.type == kEventMouseMove || event.type == kEventLButtonDown || event.type == kEventRButtonDown ||
	    event.type == kEventLButtonUp || event.type == kEventRButtonUp) {
		mouseX = event.mouse.x;
		mouseY = event.mouse.y;
	}
	return true;
}

void RecordingSystem::setTimerCallback(TimerProc callback, int interval) {
	log.push_back("setTimerCallback " + std::string(callback ? "proc" : "null") + " " + std::to_string(interval));
	timerProc = callback;
	timerInterval = interval;
}

OSystem::MutexRef RecordingSystem::createMutex() {
	s_liveMutexes++;
	return reinterpret_cast<MutexRef>(new std::recursive_mutex());
}

void RecordingSystem::lockMutex(MutexRef mutex) {
	toMutex(mutex)->lock();
}

void RecordingSystem::unlockMutex(MutexRef mutex) {
	toMutex(mutex)->unlock();
}

void RecordingSystem::deleteMutex(MutexRef mutex) {
	s_liveMutexes--;
	delete toMutex(mutex);
}

bool RecordingSystem::setSoundCallback(SoundProc proc, void *param) {
	std::lock_guard<std::recursive_mutex> lock(_soundMutex);
	log.push_back("setSoundCallback");
	// With soundAvailable false the call fails and an earlier callback stays in place.
	if (!soundAvailable)
		return false;
	soundProc = proc;
	soundParam = param;
	return true;
}

void RecordingSystem::clearSoundCallback() {
	std::lock_guard<std::recursive_mutex> lock(_soundMutex);
	log.push_back("clearSoundCallback");
	soundProc = nullptr;
	soundParam = nullptr;
}

bool RecordingSystem::openCD(int drive) {
	log.push_back("openCD " + std::to_string(drive));
	// No drive ever opens, yet playCD still records what it is asked to play.
	return false;
}

void RecordingSystem::playCD(int track, int numLoops, int startFrame, int duration) {
	log.push_back("playCD " + std::to_string(track) + " " + std::to_string(numLoops) + " " +
	              std::to_string(startFrame) + " " + std::to_string(duration));
	cdPlaying = true;
	cdTrack = track;
	cdLoops = numLoops;
	cdStart = startFrame;
	cdDuration = duration;
}

void RecordingSystem::stopCD() {
	log.push_back("stopCD");
	cdPlaying = false;
}

void RecordingSystem::quit() {
	log.push_back("quit");
	quitCount++;
	// Nothing here ends the process: without onQuit the call just returns.
	if (onQuit)
		onQuit();
}

void RecordingSystem::setWindowCaption(const char *newCaption) {
	caption = newCaption ? newCaption : "";
	log.push_back("setWindowCaption " + caption);
}

RecordingSystem &recordingSystem() {
	OSystem::setCreateFunc(createRecordingSystem);
	OSystem *system = OSystem::instance();
	// Another platform object was made first: the test program is mixing platforms.
	assert(system == s_system);
	(void)system;
	// References from earlier calls name the same object, so they see the reset too.
	s_system->reset();
	return *s_system;
}

// With overlay555 set, packs five bits per channel with red on top: (255, 128, 8) gives 31 << 10 |
// 16 << 5 | 1 = 0x7E01. Changing the flag does not convert pixels already in overlay.
OverlayColor RecordingSystem::RGBToColor(uint8 r, uint8 g, uint8 b) {
	if (!overlay555)
		return OSystem::RGBToColor(r, g, b);
	return (OverlayColor)(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

void RecordingSystem::colorToRGB(OverlayColor color, uint8 &r, uint8 &g, uint8 &b) {
	if (!overlay555) {
		OSystem::colorToRGB(color, r, g, b);
		return;
	}
	// The low three bits are lost in packing and come back as zero, so 255 returns as 248.
	r = (uint8)(((color >> 10) & 0x1F) << 3);
	g = (uint8)(((color >> 5) & 0x1F) << 3);
	b = (uint8)((color & 0x1F) << 3);
}

} // End of namespace TestSupport
