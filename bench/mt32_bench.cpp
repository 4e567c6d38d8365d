// MT-32 emulator: rendering speed by active partials, and the table build cold and cached.
#include "sound/softsynth/mt32/mt32emu.h"
#include "sound/softsynth/mt32/partial.h"
#include "sound/softsynth/mt32/partialmanager.h"

#include "test/support/mt32_roms.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Measures an MT-32 emulator that runs on ROM images built in memory and keeps its cache in a
// temporary folder. openSynth ties these together: openFile serves the images through MemoryFile,
// and XDG_CACHE_HOME points at the folder. BM_Render times blocks of sound with a checked number
// of active partials, and tableBuild times whole table builds with the cache usable or blocked.
// The images and the folder are made on first use and last until exit.
const int32 kRate = 32000;

// Reads from bytes it only refers to, so they must outlive it; the ROM images are static and do.
// Writes are refused.
class MemoryFile : public MT32Emu::File {
public:
	explicit MemoryFile(const MT32Test::Bytes &data) : _data(data), _pos(0) {}
	void close() override {}
	size_t read(void *buffer, size_t size) override {
		// A read past the end is cut short: with 10 bytes and _pos at 8, asking for 4 gives 2,
		// then 0. _pos never passes the size, so the subtraction cannot wrap.
		size_t n = size < _data.size() - _pos ? size : _data.size() - _pos;
		memcpy(buffer, _data.data() + _pos, n);
		_pos += n;
		return n;
	}
	bool readLine(char *, size_t) override { return false; }
	bool readByte(uint8 *out) override {
		if (_pos >= _data.size())
			return false;
		*out = _data[_pos++];
		return true;
	}
	size_t write(const void *, size_t) override { return 0; }
	bool writeByte(uint8) override { return false; }
	bool isEOF() override { return _pos >= _data.size(); }

private:
	const MT32Test::Bytes &_data;
	size_t _pos;
};

const MT32Test::Bytes &controlROM() {
	static const MT32Test::Bytes rom = MT32Test::makeControlROM();
	return rom;
}

const MT32Test::Bytes &pcmROM() {
	static const MT32Test::Bytes rom = MT32Test::makePCMROM();
	return rom;
}

MT32Emu::File *openFile(void *, const char *name, int) {
	if (!strcmp(name, "MT32_CONTROL.ROM"))
		return new MemoryFile(controlROM());
	if (!strcmp(name, "MT32_PCM.ROM"))
		return new MemoryFile(pcmROM());
	return nullptr;
}

void quiet(void *, const char *, va_list) {
}

// The cache lives in a private folder for the whole run, removed at exit.
struct CacheHome {
	std::string path;
	CacheHome() {
		char tmpl[] = "/tmp/mt32-bench-XXXXXX";
		const char *made = mkdtemp(tmpl);
		path = made ? made : "";
	}
	~CacheHome() {
		// An empty path means that no folder was made, and rm is not run.
		if (!path.empty() && system(("rm -rf '" + path + "'").c_str()) != 0)
			fprintf(stderr, "could not remove %s\n", path.c_str());
	}
};

const char *cacheHome() {
	static CacheHome home;
	return home.path.c_str();
}

std::unique_ptr<MT32Emu::Synthesizer> openSynth(bool reverb) {
	// Set before open() so that the emulator's cache goes to the private folder and not to the
	// user's own.
	setenv("XDG_CACHE_HOME", cacheHome(), 1);
	MT32Emu::SynthesizerSettings s;
	// Every setting not given below is left zero or null.
	memset(&s, 0, sizeof(s));
	s.sampleRate = kRate;
	s.useReverb = reverb;
	s.reverbTime = 5;
	s.reverbLevel = 3;
	s.printDebug = quiet;
	s.openFile = openFile;
	std::unique_ptr<MT32Emu::Synthesizer> synth(new MT32Emu::Synthesizer());
	if (!synth->open(s))
		return nullptr;
	return synth;
}

// Sustained four-partial synthesized notes, one per part: the heaviest partials.
void BM_Render(benchmark::State &state) {
	int partials = (int)state.range(0);
	bool reverb = state.range(1) != 0;
	std::unique_ptr<MT32Emu::Synthesizer> synth = openSynth(reverb);
	if (!synth) {
		state.SkipWithError("the emulator did not open");
		return;
	}
	for (int i = 0; i < partials / 4; i++) {
		synth->playMessage(0xC0 | (i + 1) | 1 << 8);
		// A message is packed with its status in the low byte. For i = 0 this is 0x6E3091: note
		// on, channel nibble 1, key 48, velocity 110. Each further note is five keys higher on the
		// next channel.
		synth->playMessage(0x90 | (i + 1) | (48 + i * 5) << 8 | 110 << 16);
	}
	const uint32 frames = 1024;
	static int16 buffer[frames * 2];
	// One block is rendered before the count and outside the timing.
	synth->render(buffer, frames);
	int active = 0;
	// Fewer active partials would be less work and a flattering speed, so a wrong count stops the
	// run. The largest case, 32, needs every partial looped over here.
	for (int i = 0; i < 32; i++)
		active += synth->partialAllocator()->partial(i)->isActive();
	if (active != partials) {
		state.SkipWithError("unexpected number of active partials");
		return;
	}
	for (auto _ : state) {
		synth->render(buffer, frames);
		benchmark::DoNotOptimize(buffer);
	}
	Bench::check(state, Bench::countOtherThan(buffer, sizeof(buffer), 0) > frames, "the synthesizer made no samples");
	// Each pass makes 1024 / 32000 = 0.032 seconds of audio.
	state.counters["audio_s_per_cpu_s"] = benchmark::Counter((double)frames / kRate * state.iterations(),
		benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Render)->ArgsProduct({ { 8, 16, 32 }, { 0, 1 } })->ArgNames({ "partials", "reverb" });

// The tables of one emulator, rebuilt from nothing; the cache is either refused
// (cold: every waveform computed) or present (read back).
void tableBuild(benchmark::State &state, bool cached) {
	// Opened before the cache is blocked; its PCM waves are the input of every build below.
	std::unique_ptr<MT32Emu::Synthesizer> synth = openSynth(false);
	if (!synth) {
		state.SkipWithError("the emulator did not open");
		return;
	}
	if (!cached) {
		// A cache folder below a regular file can be neither read nor created.
		static std::string blocker = std::string(cacheHome()) + "/not-a-folder";
		FILE *f = fopen(blocker.c_str(), "w");
		if (f)
			fclose(f);
		setenv("XDG_CACHE_HOME", blocker.c_str(), 1);
	}
	bool built = false;
	for (auto _ : state) {
		// New tables each pass, so no build starts from the results of the one before.
		std::unique_ptr<MT32Emu::LookupTables> tables(new MT32Emu::LookupTables());
		bool ok = tables->build(synth.get(), synth->pcmWaves(), synth->pcmWaveCount(), kRate, 440.0f);
		benchmark::DoNotOptimize(ok);
		built = ok;
	}
	Bench::check(state, built, "the tables were not built");
	// The environment belongs to the whole process, so the usable folder is put back for later
	// benchmarks.
	setenv("XDG_CACHE_HOME", cacheHome(), 1);
}

void BM_TableBuildCold(benchmark::State &state) {
	tableBuild(state, false);
}
BENCHMARK(BM_TableBuildCold)->Unit(benchmark::kMillisecond);

void BM_TableBuildCached(benchmark::State &state) {
	tableBuild(state, true);
}
BENCHMARK(BM_TableBuildCached)->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
