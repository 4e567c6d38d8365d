// SMUSH frame codecs: one frame of a built 320x200 and 640x480 video decoded per
// iteration, in frames per second against the videos' 12 frames a second (target: 50
// times that), beside a memcpy of the frame as the floor. And the sound of a video: 16
// channels handed to their streams once a frame, with the resident size (under 32 MB).
#include "bench_system.h"
#include "scumm/smush/channel.h"
#include "scumm/smush/chunk.h"
#include "scumm/smush/codec1.h"
#include "scumm/smush/codec37.h"
#include "scumm/smush/codec47.h"
#include "scumm/smush/smush_mixer.h"
#include "sound/mixer.h"
#include "support/scumm/smush.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace scumm_smush_bench {

using ScummTestData::Pixels;

const double kVideoRate = 12;

// A picture with flat regions and detail that moves with the frame number.
Pixels picture(int width, int height, int frame) {
	Pixels p((size_t)width * height);
	uint32_t r = 99u + (uint32_t)frame;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++) {
			r = r * 1664525u + 1013904223u;
			const bool flat = ((x + frame * 4) / 32 + y / 24) % 2 == 0;
			p[(size_t)y * width + x] = flat ? (uint8_t)(y / 24 * 7) : (uint8_t)(r >> 28);
		}
	return p;
}

// The decoded frame must hold a picture.
void report(benchmark::State &state, const std::vector<byte> &frame) {
	Bench::check(state, Bench::countOtherThan(frame.data(), frame.size(), 0) > frame.size() / 4, "no frame was decoded");
	state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
	state.counters["x_rate"] =
	    benchmark::Counter((double)state.iterations() / kVideoRate, benchmark::Counter::kIsRate);
}

void BM_Codec1(benchmark::State &state) {
	const int w = (int)state.range(0), h = (int)state.range(1);
	const std::string data = ScummTestData::codec1Encode(picture(w, h, 1), w, h);
	std::vector<byte> out((size_t)w * h);
	for (auto _ : state) {
		Scumm::smushDecodeCodec1(out.data(), (const byte *)data.data(), 0, 0, w, h, w, (uint32)data.size());
		benchmark::DoNotOptimize(out.data());
	}
	report(state, out);
}

// Frame 2 coded against frame 1 after a raw frame 1, decoded again and again: each
// iteration flips buffers like a playing video.
void BM_Codec37(benchmark::State &state) {
	const int w = (int)state.range(0), h = (int)state.range(1);
	const Pixels a = picture(w, h, 1), b = picture(w, h, 2);
	const std::string first = ScummTestData::codec37Encode({}, a, w, h, 0);
	const std::string next = ScummTestData::codec37Encode(a, b, w, h, 1);
	Scumm::Codec37Decoder codec;
	codec.init(w, h);
	std::vector<byte> out((size_t)w * h);
	codec.decode(out.data(), (const byte *)first.data(), (uint32)first.size());
	for (auto _ : state) {
		codec.decode(out.data(), (const byte *)next.data(), (uint32)next.size());
		benchmark::DoNotOptimize(out.data());
	}
	report(state, out);
}

void BM_Codec47(benchmark::State &state) {
	const int w = (int)state.range(0), h = (int)state.range(1);
	std::vector<std::string> frames;
	Pixels prev;
	for (int i = 0; i < 64; i++) {
		const Pixels p = picture(w, h, i);
		frames.push_back(ScummTestData::codec47Encode(prev, p, w, h, i));
		prev = p;
	}
	Scumm::Codec47Decoder codec;
	codec.init(w, h);
	std::vector<byte> out((size_t)w * h);
	size_t i = 0;
	for (auto _ : state) {
		// The sequence starts over at frame 0 so that every frame decodes its blocks.
		codec.decode(out.data(), (const byte *)frames[i].data(), (uint32)frames[i].size());
		benchmark::DoNotOptimize(out.data());
		i = (i + 1) % frames.size();
	}
	report(state, out);
}

void BM_FrameMemcpy(benchmark::State &state) {
	const int w = (int)state.range(0), h = (int)state.range(1);
	std::vector<byte> in((size_t)w * h, 3), out((size_t)w * h);
	for (auto _ : state) {
		Bench::escapedCopy(out.data(), in.data(), in.size());
	}
	report(state, out);
}

// Each frame every one of 16 SAUD tracks gets a piece of 1,470 samples (a 15 fps frame at
// 22,050 Hz) and the mixer moves them into the 16 streams; the platform drains the audio.
void BM_SixteenChannels(benchmark::State &state) {
	Bench::benchSystem();
	const double before = Bench::residentMB();
	Audio::Mixer mixer;
	Scumm::SmushMixer smush(&mixer);
	const int kPiece = 1470;
	std::vector<byte> piece(8 + kPiece, 0x90);
	memcpy(piece.data(), "PSAD", 4);
	piece[4] = 0;
	piece[5] = 0;
	piece[6] = kPiece >> 8;
	piece[7] = kPiece & 0xFF;
	std::vector<Scumm::SmushChannel *> channels;
	for (int i = 0; i < 16; i++) {
		Scumm::SaudChannel *c = new Scumm::SaudChannel(i, 22050);
		c->setParameters(100, 0, 200, 0, 1); // joined mid-track: every byte a sample
		smush.addChannel(c);
		channels.push_back(c);
	}
	for (auto _ : state) {
		for (Scumm::SmushChannel *c : channels) {
			Scumm::MemoryChunk b(piece.data());
			c->appendData(b, kPiece);
		}
		smush.handleFrame();
	}
	state.counters["resident_MB"] = Bench::residentMB();
	// What the video's sound added (sanitizer builds inflate the whole-process figure).
	state.counters["added_MB"] = Bench::residentMB() - before;
	state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
	std::vector<byte> out(2048);
	Bench::benchSystem().mix(out.data(), (int)out.size());
	Bench::check(state, Bench::countOtherThan(out.data(), out.size(), 0) > 0, "the channels made no samples");
}

BENCHMARK(BM_SixteenChannels);
BENCHMARK(BM_Codec1)->Args({320, 200})->Args({640, 480});
BENCHMARK(BM_Codec37)->Args({320, 200})->Args({640, 480});
BENCHMARK(BM_Codec47)->Args({320, 200})->Args({640, 480});
BENCHMARK(BM_FrameMemcpy)->Args({320, 200})->Args({640, 480});

} // End of namespace scumm_smush_bench
