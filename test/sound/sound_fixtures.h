// Test helpers for the sound decoders: a source signal, files made by real encoders,
// stream readers and signal comparison.
#ifndef TEST_SOUND_SOUND_FIXTURES_H
#define TEST_SOUND_SOUND_FIXTURES_H

#include "common/types.h"
#include "sound/audiostream.h"
#include "sound/mixer.h"
#include "support/recording_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace SoundTest {

// Interleaved 16-bit frames: an up-chirp on the left, a down-chirp on the right (mono:
// the left one). Neither repeats, so a shift, a swap or a wrong rate shows.
inline std::vector<int16> makeSignal(int rate, int channels, double seconds, double amplitude = 0.5) {
	const int frames = (int)(rate * seconds);
	std::vector<int16> out(frames * channels);
	for (int i = 0; i < frames; ++i) {
		const double t = (double)i / rate;
		const double left = sin(2 * M_PI * (200 * t + 900 * t * t / seconds));
		const double right = sin(2 * M_PI * (2000 * t - 800 * t * t / seconds)) * 0.8;
		out[i * channels] = (int16)lrint(left * amplitude * 32767);
		if (channels == 2)
			out[i * channels + 1] = (int16)lrint(right * amplitude * 32767);
	}
	return out;
}

inline void putLE16(std::string &s, uint16 v) {
	s += (char)(v & 0xFF);
	s += (char)(v >> 8);
}

inline void putLE32(std::string &s, uint32 v) {
	putLE16(s, (uint16)(v & 0xFFFF));
	putLE16(s, (uint16)(v >> 16));
}

// A canonical 16-bit PCM WAV file of the frames.
inline std::string wavFile(const std::vector<int16> &samples, int rate, int channels) {
	std::string s = "RIFF";
	putLE32(s, (uint32)(36 + samples.size() * 2));
	s += "WAVEfmt ";
	putLE32(s, 16);
	putLE16(s, 1);
	putLE16(s, (uint16)channels);
	putLE32(s, (uint32)rate);
	putLE32(s, (uint32)(rate * channels * 2));
	putLE16(s, (uint16)(channels * 2));
	putLE16(s, 16);
	s += "data";
	putLE32(s, (uint32)(samples.size() * 2));
	for (int16 v : samples)
		putLE16(s, (uint16)v);
	return s;
}

inline bool writeBytes(const std::string &path, const std::string &data) {
	std::ofstream out(path, std::ios::binary);
	out.write(data.data(), (std::streamsize)data.size());
	return (bool)out;
}

inline std::string readBytes(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs an encoder; its output goes to the void. True when it succeeded.
inline bool runTool(const std::string &command) {
	const std::string quiet = command + " >/dev/null 2>&1";
	return system(quiet.c_str()) == 0;
}

// Writes the frames as a WAV file and encodes it with lame (constant bit rate, no
// Xing/LAME tag frame) into path. True on success.
inline bool encodeMp3(const std::string &path, const std::vector<int16> &source, int rate, int channels, int kbps) {
	const std::string wav = path + ".src.wav";
	if (!writeBytes(wav, wavFile(source, rate, channels)))
		return false;
	const bool ok = runTool("lame -t --cbr -b " + std::to_string(kbps) + (channels == 1 ? " -m m" : " -m s") + " '" + wav + "' '" + path + "'");
	remove(wav.c_str());
	return ok;
}

// The same with oggenc.
inline bool encodeOgg(const std::string &path, const std::vector<int16> &source, int rate, int channels) {
	const std::string wav = path + ".src.wav";
	if (!writeBytes(wav, wavFile(source, rate, channels)))
		return false;
	const bool ok = runTool("oggenc -Q -q 6 -o '" + path + "' '" + wav + "'");
	remove(wav.c_str());
	return ok;
}

// Open files of this process.
inline int openFileCount() {
	int n = 0;
	for (int fd = 0; fd < 4096; ++fd) {
		const std::string link = "/proc/self/fd/" + std::to_string(fd);
		char target[512];
		if (readlink(link.c_str(), target, sizeof(target)) >= 0)
			++n;
	}
	return n;
}

// Reads a stream to its end in chunks of chunk values (at most limit values).
inline std::vector<int16> readAll(AudioStream &stream, int chunk = 1000, size_t limit = 10000000) {
	std::vector<int16> out;
	std::vector<int16> buf(chunk);
	while (out.size() < limit) {
		const int n = stream.readBuffer(buf.data(), chunk);
		if (n <= 0)
			break;
		out.insert(out.end(), buf.begin(), buf.begin() + n);
	}
	return out;
}

// Normalised correlation of channel c of a (at frame lag) with channel c of b, over
// the frames both hold.
inline double correlation(const std::vector<int16> &a, const std::vector<int16> &b, int channels, int lag, int c = 0) {
	double ab = 0, aa = 0, bb = 0;
	const long framesA = (long)a.size() / channels;
	const long framesB = (long)b.size() / channels;
	for (long i = 0; i < framesB; ++i) {
		const long j = i + lag;
		if (j < 0 || j >= framesA)
			continue;
		const double x = a[j * channels + c];
		const double y = b[i * channels + c];
		ab += x * y;
		aa += x * x;
		bb += y * y;
	}
	if (aa == 0 || bb == 0)
		return 0;
	return ab / sqrt(aa * bb);
}

struct Match {
	int lag;
	double correlation;
};

// The lag in [minLag, maxLag] frames at which decoded best matches source (channel 0).
inline Match bestMatch(const std::vector<int16> &decoded, const std::vector<int16> &source, int channels, int minLag, int maxLag) {
	Match best = { minLag, -2 };
	for (int lag = minLag; lag <= maxLag; ++lag) {
		const double c = correlation(decoded, source, channels, lag);
		if (c > best.correlation) {
			best.lag = lag;
			best.correlation = c;
		}
	}
	return best;
}

// Signal-to-noise ratio in dB of decoded against reference, value by value.
inline double snrDb(const std::vector<int16> &decoded, const std::vector<int16> &reference) {
	double sig = 0, noise = 0;
	const size_t n = decoded.size() < reference.size() ? decoded.size() : reference.size();
	for (size_t i = 0; i < n; ++i) {
		const double d = (double)decoded[i] - reference[i];
		sig += (double)reference[i] * reference[i];
		noise += d * d;
	}
	if (noise == 0)
		return 200;
	return 10 * log10(sig / noise);
}

// Runs the platform's audio callback in blocks until the handle's sound has gone (at
// most maxFrames), and returns the output without its trailing silence.
inline std::vector<int16> mixUntilDone(TestSupport::RecordingSystem &sys, Audio::Mixer &mixer, Audio::SoundHandle handle, size_t maxFrames = 2000000) {
	std::vector<int16> out;
	std::vector<int16> buf(1024 * 2);
	while (mixer.isSoundHandleActive(handle) && out.size() / 2 < maxFrames) {
		if (!sys.mix((byte *)buf.data(), (int)buf.size() * 2))
			break;
		out.insert(out.end(), buf.begin(), buf.end());
	}
	while (out.size() >= 2 && out[out.size() - 1] == 0 && out[out.size() - 2] == 0)
		out.resize(out.size() - 2);
	return out;
}

// Deterministic pseudo-random bytes.
inline std::string randomBytes(size_t n, uint32 seed) {
	std::string s(n, '\0');
	for (size_t i = 0; i < n; ++i) {
		seed = seed * 1103515245u + 12345u;
		s[i] = (char)(seed >> 16);
	}
	return s;
}

} // End of namespace SoundTest

#endif
