// The mixer with 16 active channels into 22050 Hz stereo, in seconds of output audio
// per CPU second.
#include "common/system.h"
#include "sound/audiostream.h"
#include "sound/mixer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

const int kOutputRate = 22050;
// Frames per callback, as the back end asks at 22050 Hz.
const int kFrames = 2048;

// Just enough platform for a mixer: a clock, recursive mutexes and an audio callback
// that the benchmark calls itself.
class BenchSystem : public OSystem {
public:
	const GraphicsMode *getSupportedGraphicsModes() const override {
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
	uint32 getMillis() override { return ++_millis; }
	void delayMillis(uint) override {}
	void setTimerCallback(TimerProc, int) override {}
	MutexRef createMutex() override { return (MutexRef) new std::recursive_mutex(); }
	void lockMutex(MutexRef m) override { ((std::recursive_mutex *)m)->lock(); }
	void unlockMutex(MutexRef m) override { ((std::recursive_mutex *)m)->unlock(); }
	void deleteMutex(MutexRef m) override { delete (std::recursive_mutex *)m; }
	bool setSoundCallback(SoundProc proc, void *param) override {
		_proc = proc;
		_param = param;
		return true;
	}
	void clearSoundCallback() override { _proc = 0; }
	int getOutputSampleRate() const override { return kOutputRate; }
	bool openCD(int) override { return false; }
	bool pollCD() override { return false; }
	void playCD(int, int, int, int) override {}
	void stopCD() override {}
	void updateCD() override {}
	void quit() override {}

	void mix(byte *buf, int len) { _proc(_param, buf, len); }

private:
	uint32 _millis = 0;
	SoundProc _proc = 0;
	void *_param = 0;
};

OSystem *createBenchSystem() {
	return new BenchSystem();
}

BenchSystem &benchSystem() {
	OSystem::setCreateFunc(createBenchSystem);
	return *(BenchSystem *)OSystem::instance();
}

// One second of 16-bit samples, played as a looping raw sound.
void playLoop(Audio::Mixer &mixer, int rate, bool stereo, int seed) {
	const uint32 values = rate * (stereo ? 2 : 1);
	int16 *data = (int16 *)malloc(values * 2);
	for (uint32 i = 0; i < values; ++i)
		data[i] = (int16)(((i + seed) * 7919) % 16000 - 8000);
	byte flags = kRaw16Bits | kRawAutoFree | kRawLoop | (stereo ? kRawStereo : 0);
	if (*(const uint16 *)"\x01\x00" == 1)
		flags |= kRawLittleEndian;
	Audio::SoundHandle handle;
	mixer.playRaw(&handle, data, values * 2, rate, flags, -1, 200, (int8)(seed * 13 % 200 - 100));
}

// range(0): channels of mono 11025 Hz; range(1): channels of stereo 22050 Hz;
// range(2): channels of stereo 11025 Hz.
void BM_Mix(benchmark::State &state) {
	BenchSystem &sys = benchSystem();
	std::unique_ptr<Audio::Mixer> mixer(new Audio::Mixer());
	int seed = 0;
	for (int i = 0; i < state.range(0); ++i)
		playLoop(*mixer, 11025, false, seed++);
	for (int i = 0; i < state.range(1); ++i)
		playLoop(*mixer, 22050, true, seed++);
	for (int i = 0; i < state.range(2); ++i)
		playLoop(*mixer, 11025, true, seed++);
	std::vector<int16> out(kFrames * 2);
	for (auto _ : state) {
		sys.mix((byte *)out.data(), kFrames * 4);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.counters["audio_s_per_cpu_s"] = benchmark::Counter((double)state.iterations() * kFrames / kOutputRate, benchmark::Counter::kIsRate);
	mixer.reset();
}

BENCHMARK(BM_Mix)
	->ArgNames({ "mono11k", "stereo22k", "stereo11k" })
	->Args({ 8, 8, 0 })
	->Args({ 16, 0, 0 })
	->Args({ 0, 0, 16 })
	->Args({ 0, 16, 0 });

} // End of anonymous namespace
