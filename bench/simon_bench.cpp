// Simon engine hot paths: the Amiga unpacker against a plain copy, the MIDI player's tick
// with music and a sting against its period, and the memory a Feeble Files game holds.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/stream.h"
#include "simon/midi.h"
#include "simon/simon.h"
#include "simon/sound.h"
#include "support/simon/simon_data.h"

#include "bench_system.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string unpackable64k() {
	std::string data;
	uint32_t x = 1;
	while (data.size() < 65536) {
		x = x * 1103515245 + 12345;
		if ((x >> 16) % 2 && data.size() > 256) {
			const size_t from = data.size() - 1 - (x >> 8) % 250, len = 2 + (x >> 24) % 30;
			for (size_t i = 0; i < len && data.size() < 65536; i++)
				data += data[from + i];
		} else {
			data += (char)(x >> 24);
		}
	}
	return data;
}

void BM_UnpackPkd64k(benchmark::State &state) {
	const std::string data = unpackable64k();
	const std::string packed = SimonData::pack(data);
	std::vector<byte> out(data.size());
	for (auto _ : state) {
		Simon::unpackPkdFile((const byte *)packed.data(), out.data(), (uint32)packed.size());
		benchmark::DoNotOptimize(out.data());
	}
	if (memcmp(out.data(), data.data(), data.size()))
		state.SkipWithError("unpacked bytes differ");
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_UnpackPkd64k);

void BM_PlainCopy64k(benchmark::State &state) {
	const std::string data = unpackable64k();
	std::vector<byte> out(data.size());
	for (auto _ : state) {
		memcpy(out.data(), data.data(), data.size());
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_PlainCopy64k);

// A driver with channels that drops what it is sent, ticking on demand.
class SinkDriver : public MidiDriver {
public:
	class Sink : public MidiChannel {
	public:
		MidiDriver *owner = nullptr;
		byte n = 0;
		MidiDriver *device() override { return owner; }
		byte getNumber() override { return n; }
		void release() override {}
		void send(uint32 b) override { benchmark::DoNotOptimize(b); }
		void noteOff(byte) override {}
		void noteOn(byte, byte) override {}
		void programChange(byte) override {}
		void pitchBend(int16) override {}
		void controlChange(byte, byte) override {}
		void pitchBendFactor(byte) override {}
		void sendCustomInstrument(uint32, const byte *) override {}
	};
	SinkDriver() {
		for (int i = 0; i < 16; i++) {
			channels[i].owner = this;
			channels[i].n = (byte)i;
		}
	}
	int open() override { return 0; }
	void close() override {}
	void send(uint32) override {}
	void setTimerCallback(void *p, void (*f)(void *)) override {
		param = p;
		proc = f;
	}
	uint32 getBaseTempo() override { return 10000; }
	MidiChannel *allocateChannel() override { return &channels[next++ % 16]; }
	MidiChannel *getPercussionChannel() override { return &channels[9]; }
	Sink channels[16];
	int next = 0;
	void *param = nullptr;
	void (*proc)(void *) = nullptr;
};

// A busy song: a note on every channel every few ticks, for minutes.
std::string busySong() {
	std::string events;
	for (int i = 0; i < 4000; i++) {
		const int ch = i % 16;
		events += (char)(i % 3 ? 0 : 4);
		events += (char)(0x90 | ch);
		events += (char)(40 + i % 40);
		events += (char)100;
		events += (char)1;
		events += (char)(0x80 | ch);
		events += (char)(40 + i % 40);
		events += (char)0;
	}
	events += std::string("\0\xFF\x2F\0", 4);
	std::string s = "MThd";
	SimonData::putBE32(s, 6);
	SimonData::putBE16(s, 0);
	SimonData::putBE16(s, 1);
	SimonData::putBE16(s, 96);
	s += "MTrk";
	SimonData::putBE32(s, (uint32_t)events.size());
	return s + events;
}

// One tick of the player with a tune and a sting playing; the tick period is 10 ms.
void BM_MidiPlayerTick(benchmark::State &state) {
	Bench::benchSystem();
	SinkDriver driver;
	Simon::MidiPlayer player;
	player.setOutputDriver(&driver);
	player.open();
	const std::string song = busySong();
	std::string sting = SimonData::stingsFile({SimonData::gmf(3, 70, 20000, false)});
	Common::MemoryReadStream songIn((const byte *)song.data(), (uint32)song.size());
	player.loadSmfSong(&songIn, 0);
	player.setLoopSong(true);
	player.startSong(0);
	Common::MemoryReadStream stingIn((const byte *)sting.data(), (uint32)sting.size());
	stingIn.seek(2);
	player.loadSmfSong(&stingIn, 0, true);
	for (auto _ : state)
		driver.proc(driver.param);
	// Seconds per tick over the 10 ms period, in per cent.
	state.counters["of_period_pct"] =
	    benchmark::Counter((double)state.iterations() / 10000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MidiPlayerTick);

long residentKb() {
	FILE *f = fopen("/proc/self/status", "r");
	if (!f)
		return 0;
	char line[256];
	long kb = 0;
	while (fgets(line, sizeof(line), f))
		if (!strncmp(line, "VmRSS:", 6))
			kb = atol(line + 6);
	fclose(f);
	return kb;
}

// A Feeble Files game started with its 7.5 MB of VGA memory written through, as a long
// session fills it; the counter is the resident size in MB (the target is at most 32).
void BM_FeebleResident(benchmark::State &state) {
	Bench::benchSystem();
	char dir[] = "/tmp/simon-bench-XXXXXX";
	if (!mkdtemp(dir)) {
		state.SkipWithError("no scratch folder");
		return;
	}
	SimonData::writeFiles(dir, SimonData::miniGame(SimonData::kFeeble));
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	cm.set("path", (std::string(dir) + "/").c_str(), Common::ConfigManager::kTransientDomain);
	cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
	GameDetector detector;
	double mb = 0;
	for (auto _ : state) {
		Simon::SimonEngine *vm = new Simon::SimonEngine(&detector, OSystem::instance());
		vm->setGame(&Simon::gameTables().games[38]);
		vm->init(detector);
		vm->makeItemHeap();
		vm->makeTablesHeap();
		vm->allocVgaMemory();
		vm->_sound = new Simon::Sound(vm, vm->fileNames(), vm->_mixer);
		vm->loadGameScriptFile(vm->fileNames()->gamepc_filename);
		vm->openGameArchive();
		memset(vm->_vgaBufferBase, 0x55, vm->_vgaBufferSize);
		mb = residentKb() / 1024.0;
		delete vm;
	}
	state.counters["resident_MB"] = mb;
	SimonData::writeFiles(dir, {});
	system((std::string("rm -rf '") + dir + "'").c_str());
}
BENCHMARK(BM_FeebleResident)->Iterations(1);

} // End of anonymous namespace
