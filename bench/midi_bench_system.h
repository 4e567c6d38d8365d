// Just enough platform for a mixer in the MIDI driver benchmarks: an output rate and mutexes.
#ifndef BENCH_MIDI_BENCH_SYSTEM_H
#define BENCH_MIDI_BENCH_SYSTEM_H

#include "common/system.h"

#include <mutex>

namespace MidiBench {

// Stands in for the platform so that a mixer can run with no screen, input or sound device behind
// it. Most calls do nothing or give a fixed answer, while the mutexes really lock and the clock is
// a counter.
const int kOutputRate = 22050;

class BenchSystem : public OSystem {
public:
	const GraphicsMode *getSupportedGraphicsModes() const override {
		// The entry of nulls ends the list, which is static because the caller is given a pointer
		// to it.
		static const GraphicsMode modes[] = { { "1x", "Normal", 0 }, { 0, 0, 0 } };
		return modes;
	}
	int getDefaultGraphicsMode() const override { return 0; }
	bool setGraphicsMode(int) override { return true; }
	int getGraphicsMode() const override { return 0; }
	void initSize(uint, uint, int) override {}
	int16 getHeight() override { return 200; }
	int16 getWidth() override { return 320; }
	void setPalette(const byte *, uint, uint) override {}
	void grabPalette(byte *, uint, uint) override {}
	void copyRectToScreen(const byte *, int, int, int, int, int) override {}
	void updateScreen() override {}
	void setShakePos(int) override {}
	void showOverlay() override {}
	void hideOverlay() override {}
	void clearOverlay() override {}
	void grabOverlay(OverlayColor *, int) override {}
	void copyRectToOverlay(const OverlayColor *, int, int, int, int, int) override {}
	bool showMouse(bool) override { return false; }
	void warpMouse(int, int) override {}
	void setMouseCursor(const byte *, uint, uint, int, int, byte, int) override {}
	bool pollEvent(Event &) override { return false; }
	// Time moves by one per call, from 1, whatever the real time; delayMillis does not advance it.
	uint32 getMillis() override { return ++_millis; }
	void delayMillis(uint) override {}
	void setTimerCallback(TimerProc, int) override {}
	// Recursive, so a thread that holds the lock may take it again. The handle hides the type, so
	// all four mutex methods must cast to the same one.
	MutexRef createMutex() override { return (MutexRef) new std::recursive_mutex(); }
	void lockMutex(MutexRef m) override { ((std::recursive_mutex *)m)->lock(); }
	void unlockMutex(MutexRef m) override { ((std::recursive_mutex *)m)->unlock(); }
	void deleteMutex(MutexRef m) override { delete (std::recursive_mutex *)m; }
	// Reports success but drops the callback: this class never asks for audio.
	bool setSoundCallback(SoundProc, void *) override { return true; }
	void clearSoundCallback() override {}
	int getOutputSampleRate() const override { return kOutputRate; }
	bool openCD(int) override { return false; }
	bool pollCD() override { return false; }
	void playCD(int, int, int, int) override {}
	void stopCD() override {}
	void updateCD() override {}
	void quit() override {}

private:
	uint32 _millis = 0;
};

inline OSystem *createBenchSystem() {
	return new BenchSystem();
}

// Makes the bench platform the process's OSystem (before the first mixer).
inline void useBenchSystem() {
	// The factory must be set before instance() is called, so that the object asked for is this
	// one.
	OSystem::setCreateFunc(createBenchSystem);
	OSystem::instance();
}

} // End of namespace MidiBench

#endif
