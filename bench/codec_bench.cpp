// MP3 and Ogg Vorbis decoding in seconds of audio per CPU second, through the streams
// the mixer plays and, as the yardstick measured in the same run, through libmad and
// Tremor called directly. The files are made once by lame and oggenc.
#include "common/file.h"
#include "sound/audiostream.h"
#include "sound/mp3.h"
#include "sound/vorbis.h"

#include <benchmark/benchmark.h>
#include <mad.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace codec_bench {

const int kRate = 22050;
const int kSeconds = 10;

void put16(std::string &s, uint16 v) {
	s += (char)(v & 0xFF);
	s += (char)(v >> 8);
}

void put32(std::string &s, uint32 v) {
	put16(s, (uint16)v);
	put16(s, (uint16)(v >> 16));
}

// A stereo chirp as a WAV file.
std::string wavFile() {
	const int frames = kRate * kSeconds;
	std::string s = "RIFF";
	put32(s, 36 + frames * 4);
	s += "WAVEfmt ";
	put32(s, 16);
	put16(s, 1);
	put16(s, 2);
	put32(s, kRate);
	put32(s, kRate * 4);
	put16(s, 4);
	put16(s, 16);
	s += "data";
	put32(s, frames * 4);
	for (int i = 0; i < frames; ++i) {
		const double t = (double)i / kRate;
		put16(s, (uint16)(int16)lrint(sin(2 * M_PI * (200 * t + 90 * t * t)) * 12000));
		put16(s, (uint16)(int16)lrint(sin(2 * M_PI * (2000 * t - 80 * t * t)) * 9000));
	}
	return s;
}

// The encoded files in a scratch folder, removed at exit.
class Files {
public:
	Files() {
		char pattern[] = "/tmp/pellmar-codec-XXXXXX";
		if (!mkdtemp(pattern))
			return;
		dir = pattern;
		const std::string wav = dir + "/src.wav";
		std::ofstream(wav, std::ios::binary) << wavFile();
		mp3Ok = system(("lame -t --cbr -b 128 -m s '" + wav + "' '" + dir + "/a.mp3' >/dev/null 2>&1").c_str()) == 0;
		oggOk = system(("oggenc -Q -q 6 -o '" + dir + "/a.ogg' '" + wav + "' >/dev/null 2>&1").c_str()) == 0;
		unlink(wav.c_str());
	}
	~Files() {
		unlink((dir + "/a.mp3").c_str());
		unlink((dir + "/a.ogg").c_str());
		rmdir(dir.c_str());
	}
	std::string bytes(const char *name) const {
		std::ifstream in(dir + "/" + name, std::ios::binary);
		return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	}

	std::string dir;
	bool mp3Ok = false, oggOk = false;
};

Files &files() {
	static Files f;
	return f;
}

// Every sample of a stream made from the named file; the number of values read.
uint64 drainStream(const char *name, bool mp3) {
	Common::File *file = new Common::File();
	if (!file->open(name, Common::File::kFileReadMode, files().dir.c_str())) {
		delete file;
		return 0;
	}
	AudioStream *s = mp3 ? makeMP3Stream(file, file->size()) : makeVorbisStream(file, file->size());
	uint64 total = 0;
	if (s) {
		int16 buf[4096];
		for (;;) {
			const int n = s->readBuffer(buf, 4096);
			if (n <= 0)
				break;
			total += (uint64)n;
			benchmark::DoNotOptimize(buf);
		}
		delete s;
	}
	delete file;
	return total;
}

// libmad alone over the file in memory, with the same rounding to 16 bits.
uint64 madDirect(const std::string &data) {
	mad_stream stream;
	mad_frame frame;
	mad_synth synth;
	mad_stream_init(&stream);
	mad_frame_init(&frame);
	mad_synth_init(&synth);
	mad_stream_buffer(&stream, (const unsigned char *)data.data(), data.size());
	uint64 total = 0;
	int16 out[1152 * 2];
	for (;;) {
		if (mad_frame_decode(&frame, &stream) == -1) {
			if (MAD_RECOVERABLE(stream.error))
				continue;
			break;
		}
		mad_synth_frame(&synth, &frame);
		const mad_pcm &pcm = synth.pcm;
		for (unsigned i = 0; i < pcm.length; ++i)
			for (unsigned c = 0; c < pcm.channels; ++c) {
				int64 t = (int64)pcm.samples[c][i] + (1 << (MAD_F_FRACBITS - 16));
				t = std::min<int64>(std::max<int64>(t, -MAD_F_ONE), MAD_F_ONE - 1);
				out[i * pcm.channels + c] = (int16)(t >> (MAD_F_FRACBITS + 1 - 16));
			}
		benchmark::DoNotOptimize(out);
		total += (uint64)pcm.length * pcm.channels;
	}
	mad_synth_finish(&synth);
	mad_frame_finish(&frame);
	mad_stream_finish(&stream);
	return total;
}

struct Memory {
	const std::string *data;
	size_t pos;
};

size_t memRead(void *ptr, size_t size, size_t n, void *src) {
	Memory *m = (Memory *)src;
	const size_t want = size * n, left = m->data->size() - m->pos;
	const size_t got = std::min(want, left);
	memcpy(ptr, m->data->data() + m->pos, got);
	m->pos += got;
	return size ? got / size : 0;
}

// Tremor alone over the file in memory.
uint64 tremorDirect(const std::string &data) {
	Memory m = {&data, 0};
	ov_callbacks cb = {memRead, nullptr, nullptr, nullptr};
	OggVorbis_File vf;
	if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) < 0)
		return 0;
	uint64 total = 0;
	char buf[8192];
	int section = 0;
	for (;;) {
		const long n = ov_read(&vf, buf, sizeof(buf), &section);
		if (n <= 0)
			break;
		total += (uint64)n / 2;
		benchmark::DoNotOptimize(buf);
	}
	ov_clear(&vf);
	return total;
}

double seconds(std::chrono::steady_clock::time_point since) {
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> v) {
	std::sort(v.begin(), v.end());
	return v.empty() ? 0 : v[v.size() / 2];
}

// Each iteration decodes the file through the stream (the time the benchmark reports) and
// then through the decoder alone, so both meet the same load. audio_x: seconds of audio per
// second of decoding through the stream; x_direct: the median stream time over the median
// time of the decoder alone (1 means no overhead). Both must give the same samples.
template <typename Direct>
void compare(benchmark::State &state, const char *name, bool mp3, Direct direct) {
	const std::string data = files().bytes(name);
	std::vector<double> own, alone;
	uint64 streamed = 0, decoded = 0;
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		streamed = drainStream(name, mp3);
		own.push_back(seconds(start));
		state.SetIterationTime(own.back());
		start = std::chrono::steady_clock::now();
		decoded = direct(data);
		alone.push_back(seconds(start));
	}
	state.counters["audio_x"] = kSeconds / median(own);
	state.counters["direct_audio_x"] = kSeconds / median(alone);
	state.counters["x_direct"] = median(own) / median(alone);
	if (streamed == 0 || streamed != decoded)
		state.SkipWithError("the stream and the decoder alone gave different samples");
}

void BM_Mp3Stream(benchmark::State &state) {
	if (!files().mp3Ok) {
		state.SkipWithError("lame not found");
		return;
	}
	compare(state, "a.mp3", true, madDirect);
}
BENCHMARK(BM_Mp3Stream)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_VorbisStream(benchmark::State &state) {
	if (!files().oggOk) {
		state.SkipWithError("oggenc not found");
		return;
	}
	compare(state, "a.ogg", false, tremorDirect);
}
BENCHMARK(BM_VorbisStream)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace codec_bench
