// The AdLib driver playing a looping General MIDI song, in seconds of audio per CPU second.
#include "bench_system.h"
#include "sound/mididrv.h"
#include "sound/midiparser.h"
#include "sound/mixer.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Builds a short song in memory, gives it to an SMF parser that plays into the AdLib driver, and
// times blocks of 512 values read from the driver, which is also an AudioStream. The driver's
// timer callback steps the parser through the song. Looping matters because the benchmark library
// chooses the iteration count, which can outlast the song's 16 beats.
const int kBlock = 512;

// Collects 7-bit groups lowest first, then emits them in reverse with the high bit set on all but
// the last: 200 becomes 0x81 0x48. The four-byte tmp limits v to 28 bits.
void putVLQ(std::vector<byte> &out, uint32 v) {
	byte tmp[4];
	int n = 0;
	tmp[n++] = v & 0x7F;
	while ((v >>= 7) != 0)
		tmp[n++] = 0x80 | (v & 0x7F);
	while (n > 0)
		out.push_back(tmp[--n]);
}

void event(std::vector<byte> &out, uint32 delta, std::initializer_list<byte> bytes) {
	putVLQ(out, delta);
	out.insert(out.end(), bytes.begin(), bytes.end());
}

// A type-0 song keeping eight melodic voices and the drums busy: chords that change
// every quarter note on six channels, a bass line and a drum beat, for four bars.
std::vector<byte> busySong() {
	static const byte kPrograms[8] = { 0, 4, 16, 24, 33, 48, 56, 73 };
	std::vector<byte> ev;
	for (int c = 0; c < 8; c++) {
		event(ev, 0, { (byte)(0xC0 | c), kPrograms[c] });
		event(ev, 0, { (byte)(0xB0 | c), 7, 100 });
	}
	for (int beat = 0; beat < 16; beat++) {
		for (int c = 0; c < 8; c++)
			event(ev, 0, { (byte)(0x90 | c), (byte)(48 + c * 3 + beat % 5), 100 });
		event(ev, 0, { 0x99, (byte)((beat & 1) ? 38 : 36), 120 });
		event(ev, 0, { 0x99, 42, 90 });
		// Only channel 0's note-off carries the 96-tick wait, so the beat lasts one quarter note
		// and all eight notes end together. The pitch formula must match the note-on's.
		for (int c = 0; c < 8; c++)
			event(ev, c ? 0 : 96, { (byte)(0x80 | c), (byte)(48 + c * 3 + beat % 5), 0 });
	}
	event(ev, 0, { 0xFF, 0x2F, 0x00 });

	std::vector<byte> song = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k' };
	// Counts the end-of-track event too, and is stored high byte first.
	uint32 len = (uint32)ev.size();
	song.push_back(len >> 24);
	song.push_back(len >> 16);
	song.push_back(len >> 8);
	song.push_back(len);
	song.insert(song.end(), ev.begin(), ev.end());
	return song;
}

void parserTick(void *param) {
	((MidiParser *)param)->onTimer();
}

void BM_AdlibSong(benchmark::State &state) {
	Bench::benchSystem();
	Audio::Mixer mixer;
	std::unique_ptr<MidiDriver> driver(createAdlibMidiDriver(&mixer));
	driver->open();
	std::vector<byte> song = busySong();
	std::unique_ptr<MidiParser> parser(MidiParser::createSmfParser());
	parser->setMidiDriver(driver.get());
	parser->setTimerRate(driver->getBaseTempo());
	parser->property(MidiParser::kPropAutoLoop, 1);
	parser->loadMusic(song.data(), (uint32)song.size());
	driver->setTimerCallback(parser.get(), parserTick);

	AudioStream *stream = dynamic_cast<AudioStream *>(driver.get());
	std::vector<int16> buffer(kBlock);
	for (auto _ : state) {
		stream->readBuffer(buffer.data(), kBlock);
		benchmark::DoNotOptimize(buffer.data());
	}
	// Each iteration counts as 512 / 22050 s, about 23 ms of audio.
	state.counters["audio_s_per_cpu_s"] =
		benchmark::Counter((double)state.iterations() * kBlock / Bench::kOutputRate, benchmark::Counter::kIsRate);
	Bench::check(state, Bench::countOtherThan(buffer.data(), buffer.size() * 2, 0) > 0, "the song made no samples");

	// The driver holds a raw parser pointer, so the callback goes before the parser is freed.
	driver->setTimerCallback(nullptr, nullptr);
	parser.reset();
	driver->close();
}
BENCHMARK(BM_AdlibSong);

} // End of anonymous namespace
