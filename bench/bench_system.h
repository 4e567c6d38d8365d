// The benchmarks' platform: the game screen and palette in memory, a virtual clock whose
// delays drive the timer callback every 10 ms, recursive mutexes and an audio callback
// the benchmark calls itself.
#ifndef BENCH_BENCH_SYSTEM_H
#define BENCH_BENCH_SYSTEM_H

#include "common/system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Bench {

const int kOutputRate = 22050;

class BenchSystem : public OSystem {
public:
	BenchSystem() {
		memset(_screen, 0, sizeof(_screen));
		memset(_palette, 0, sizeof(_palette));
	}

	const GraphicsMode *getSupportedGraphicsModes() const override {
		static const GraphicsMode modes[] = { { "1x", "Normal", 0 }, { nullptr, nullptr, 0 } };
		return modes;
	}
	int getDefaultGraphicsMode() const override { return 0; }
	using OSystem::setGraphicsMode;
	bool setGraphicsMode(int) override { return true; }
	int getGraphicsMode() const override { return 0; }
	void initSize(uint w, uint h, int) override {
		_width = w <= kMaxWidth ? w : kMaxWidth;
		_height = h <= kMaxHeight ? h : kMaxHeight;
	}
	int16 getHeight() override { return (int16)_height; }
	int16 getWidth() override { return (int16)_width; }
	void setPalette(const byte *colors, uint start, uint num) override {
		if (start < 256)
			memcpy(_palette + start * 4, colors, (num <= 256 - start ? num : 256 - start) * 4);
	}
	void grabPalette(byte *colors, uint start, uint num) override {
		if (start < 256)
			memcpy(colors, _palette + start * 4, (num <= 256 - start ? num : 256 - start) * 4);
	}
	void copyRectToScreen(const byte *buf, int pitch, int x, int y, int w, int h) override {
		if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > (int)_width || y + h > (int)_height)
			return;
		++_screenCopies;
		for (int j = 0; j < h; ++j)
			memcpy(_screen + (y + j) * _width + x, buf + j * pitch, w);
	}
	void clearScreen() override { memset(_screen, 0, sizeof(_screen)); }
	void updateScreen() override { ++_screenUpdates; }
	void setShakePos(int) override {}
	void showOverlay() override {}
	void hideOverlay() override {}
	void clearOverlay() override {}
	void grabOverlay(OverlayColor *, int) override {}
	void copyRectToOverlay(const OverlayColor *, int, int, int, int, int) override {}
	bool showMouse(bool) override { return false; }
	void warpMouse(int, int) override {}
	void setMouseCursor(const byte *, uint, uint, int, int, byte, int) override { ++_cursorsSet; }
	// How many cursor images, screen rectangles and screen updates the engine handed over.
	int cursorsSet() const { return _cursorsSet; }
	long screenCopies() const { return _screenCopies; }
	long screenUpdates() const { return _screenUpdates; }
	bool pollEvent(Event &event) override {
		if (!_eventQueued)
			return false;
		event = _queuedEvent;
		_eventQueued = false;
		return true;
	}
	// The next poll gets event (a pointer move, say, which tells an engine waiting for its
	// screen saver that someone is there).
	void queueEvent(const Event &event) {
		_queuedEvent = event;
		_eventQueued = true;
	}
	uint32 getMillis() override { return _millis; }
	// The clock put back, for a caller that reuses the platform for runs that must each
	// start at the same time (its timer fires at the same points).
	void setMillis(uint32 ms) { _millis = ms; }
	void delayMillis(uint ms) override {
		for (uint i = 0; i < ms; i++) {
			if (++_millis % 10 == 0) {
				if (_timerProc)
					_timerProc(10);
				if (_drainAudio)
					mixTenMillis();
			}
		}
	}
	// With drain on, each 10 ms of the virtual clock also plays 10 ms of the audio callback,
	// so an engine that waits for a sound to end gets on. Off by default: the other
	// benchmarks keep their measured loops free of mixing.
	void setDrainAudio(bool drain) { _drainAudio = drain; }
	void setTimerCallback(TimerProc proc, int) override { _timerProc = proc; }
	MutexRef createMutex() override { return (MutexRef) new std::recursive_mutex(); }
	void lockMutex(MutexRef m) override { ((std::recursive_mutex *)m)->lock(); }
	void unlockMutex(MutexRef m) override { ((std::recursive_mutex *)m)->unlock(); }
	void deleteMutex(MutexRef m) override { delete (std::recursive_mutex *)m; }
	bool setSoundCallback(SoundProc proc, void *param) override {
		_proc = proc;
		_param = param;
		return true;
	}
	void clearSoundCallback() override { _proc = nullptr; }
	int getOutputSampleRate() const override { return kOutputRate; }
	bool openCD(int) override { return false; }
	bool pollCD() override { return false; }
	void playCD(int, int, int, int) override {}
	void stopCD() override {}
	void updateCD() override {}
	void quit() override { exit(1); }

	// Runs the installed audio callback over len bytes.
	void mix(byte *buf, int len) {
		if (_proc)
			_proc(_param, buf, len);
		else
			memset(buf, 0, len);
	}
	const byte *screen() const { return _screen; }

private:
	void mixTenMillis() {
		// 16-bit stereo frames of 10 ms.
		static byte buf[kOutputRate / 100 * 4];
		mix(buf, (int)sizeof(buf));
	}

private:
	static const uint kMaxWidth = 640;
	static const uint kMaxHeight = 480;
	byte _screen[kMaxWidth * kMaxHeight];
	byte _palette[256 * 4];
	uint _width = 320;
	uint _height = 200;
	uint32 _millis = 0;
	SoundProc _proc = nullptr;
	void *_param = nullptr;
	TimerProc _timerProc = nullptr;
	bool _drainAudio = false;
	int _cursorsSet = 0;
	long _screenCopies = 0, _screenUpdates = 0;
	Event _queuedEvent = {};
	bool _eventQueued = false;
};

inline OSystem *createBenchSystem() {
	return new BenchSystem();
}

// Makes the bench platform the process's OSystem and returns it.
inline BenchSystem &benchSystem() {
	OSystem::setCreateFunc(createBenchSystem);
	return *(BenchSystem *)OSystem::instance();
}

// The process's resident size in MB (0 when /proc cannot tell).
inline double residentMB() {
	double mb = 0;
	FILE *f = fopen("/proc/self/status", "r");
	char line[256];
	while (f && fgets(line, sizeof(line), f))
		if (!strncmp(line, "VmRSS:", 6))
			mb = atol(line + 6) / 1024.0;
	if (f)
		fclose(f);
	return mb;
}

} // End of namespace Bench

#endif
