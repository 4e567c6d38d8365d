// Rate converters: volume, clipping, interpolation, stereo forms, streams that run dry.
#include "sound/rate.h"

#include "test_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Audio::RateConverter;
using Audio::makeRateConverter;
using SoundTest::QueueStream;

// Runs one flow into a buffer of frames stereo frames preset to fill.
std::vector<int16> flowInto(RateConverter &conv, AudioStream &in, int frames, int volL = 256, int volR = 256, int16 fill = 0) {
	std::vector<int16> out(frames * 2 + 4, fill);
	// Values past the buffer must stay untouched.
	for (int i = frames * 2; i < frames * 2 + 4; ++i)
		out[i] = 0x7777;
	EXPECT_EQ(conv.flow(in, out.data(), frames, (Audio::st_volume_t)volL, (Audio::st_volume_t)volR), 0);
	for (int i = frames * 2; i < frames * 2 + 4; ++i)
		EXPECT_EQ(out[i], 0x7777);
	out.resize(frames * 2);
	return out;
}

TEST(CopyRateConverter, MonoAddsEachSampleToBothSidesWithTruncatingVolume) {
	std::unique_ptr<RateConverter> conv(makeRateConverter(22050, 22050, false));
	QueueStream in(22050, false);
	in.push({ 1000, -3, 3, -255 });
	EXPECT_EQ(flowInto(*conv, in, 4, 256, 128, 10), (std::vector<int16>{ 1010, 510, 7, 9, 13, 11, -245, -117 }));
}

TEST(CopyRateConverter, ClipsAtBothEnds) {
	std::unique_ptr<RateConverter> conv(makeRateConverter(8000, 8000, false));
	QueueStream in(8000, false);
	in.push({ 1000, -1000 });
	std::vector<int16> out = { 32000, 32000, -32000, -32000 };
	conv->flow(in, out.data(), 2, 256, 256);
	EXPECT_EQ(out, (std::vector<int16>{ 32767, 32767, -32768, -32768 }));
}

TEST(CopyRateConverter, StereoAndReversedStereo) {
	std::unique_ptr<RateConverter> normal(makeRateConverter(11025, 11025, true, false));
	std::unique_ptr<RateConverter> reversed(makeRateConverter(11025, 11025, true, true));
	QueueStream a(11025, true), b(11025, true);
	a.push({ 100, 200, 300, 400 });
	b.push({ 100, 200, 300, 400 });
	EXPECT_EQ(flowInto(*normal, a, 2, 256, 128), (std::vector<int16>{ 100, 100, 300, 200 }));
	// The right input goes to the left side with the left volume.
	EXPECT_EQ(flowInto(*reversed, b, 2, 256, 128), (std::vector<int16>{ 200, 50, 400, 150 }));
}

TEST(CopyRateConverter, UnpairedLastValueAndShortStreamsLeaveTheRest) {
	std::unique_ptr<RateConverter> conv(makeRateConverter(11025, 11025, true));
	QueueStream in(11025, true);
	in.push({ 1, 2, 3 });
	EXPECT_EQ(flowInto(*conv, in, 4, 256, 256, 5), (std::vector<int16>{ 6, 7, 5, 5, 5, 5, 5, 5 }));
	// Nothing left: nothing added.
	EXPECT_EQ(flowInto(*conv, in, 2, 256, 256, 5), (std::vector<int16>(4, 5)));
}

TEST(CopyRateConverter, RefusesAStreamOfTheOtherChannelCount) {
	std::unique_ptr<RateConverter> conv(makeRateConverter(11025, 11025, false));
	QueueStream in(11025, true);
	in.push({ 1, 2, 3, 4 });
	EXPECT_EQ(flowInto(*conv, in, 2), (std::vector<int16>(4, 0)));
	EXPECT_EQ(in.left(), 4u);
}

TEST(CopyRateConverter, BufferGrowsForLongerRequests) {
	std::unique_ptr<RateConverter> conv(makeRateConverter(11025, 11025, false));
	QueueStream in(11025, false);
	in.push(7, 3000);
	EXPECT_EQ(flowInto(*conv, in, 10), (std::vector<int16>(20, 7)));
	std::vector<int16> big = flowInto(*conv, in, 2990);
	EXPECT_EQ(big, (std::vector<int16>(5980, 7)));
}

TEST(LinearRateConverter, UpsamplingByTwoAlternatesFramesAndRoundedMidpoints) {
	std::unique_ptr<RateConverter> conv(makeRateConverter(11025, 22050, false));
	QueueStream in(11025, false);
	in.push({ 0, 3, 10, -10, 20 });
	// The first output is the first input; a half is taken upward (0 and 3 give 2).
	std::vector<int16> out = flowInto(*conv, in, 8);
	std::vector<int16> left;
	for (int i = 0; i < 8; ++i) {
		EXPECT_EQ(out[2 * i], out[2 * i + 1]);
		left.push_back(out[2 * i]);
	}
	EXPECT_EQ(left, (std::vector<int16>{ 0, 2, 3, 7, 10, 0, -10, 5 }));
}

TEST(LinearRateConverter, DownsamplingByTwoTakesEverySecondFrame) {
	std::unique_ptr<RateConverter> conv(makeRateConverter(22050, 11025, true));
	QueueStream in(22050, true);
	for (int i = 0; i < 10; ++i)
		in.push({ (int16)(i * 100), (int16)(-i * 100) });
	EXPECT_EQ(flowInto(*conv, in, 4), (std::vector<int16>{ 0, 0, 200, -200, 400, -400, 600, -600 }));
}

TEST(LinearRateConverter, ReversedStereoSwapsSides) {
	std::unique_ptr<RateConverter> conv(makeRateConverter(22050, 11025, true, true));
	QueueStream in(22050, true);
	for (int i = 0; i < 4; ++i)
		in.push({ 1000, 2000 });
	EXPECT_EQ(flowInto(*conv, in, 2, 256, 128), (std::vector<int16>{ 2000, 500, 2000, 500 }));
}

TEST(LinearRateConverter, RunsDryAndContinuesWithoutASeam) {
	// The same input in one go and in pieces with dry spells gives the same output.
	// Inputs are positive, so every value written is non-zero.
	std::vector<int16> input;
	for (int i = 0; i < 300; ++i)
		input.push_back((int16)(100 + (i * 37) % 2000));

	std::unique_ptr<RateConverter> whole(makeRateConverter(8000, 22050, false));
	QueueStream all(8000, false);
	all.push(input);
	std::vector<int16> expected = flowInto(*whole, all, 600);

	std::unique_ptr<RateConverter> pieces(makeRateConverter(8000, 22050, false));
	QueueStream part(8000, false);
	std::vector<int16> got;
	size_t fed = 0;
	for (int round = 0; round < 100 && got.size() < expected.size(); ++round) {
		if (fed < input.size()) {
			part.push(std::vector<int16>(input.begin() + fed, input.begin() + std::min(fed + 70, input.size())));
			fed += 70;
		}
		// The converter stops where the input runs out and leaves the rest untouched.
		std::vector<int16> out(200, 0);
		pieces->flow(part, out.data(), 100, 256, 256);
		size_t written = 0;
		while (written < out.size() && out[written] != 0)
			++written;
		EXPECT_EQ(written % 2, 0u);
		got.insert(got.end(), out.begin(), out.begin() + written);
	}
	got.resize(std::min(got.size(), expected.size()));
	ASSERT_GT(got.size(), 1000u);
	EXPECT_EQ(got, std::vector<int16>(expected.begin(), expected.begin() + got.size()));
}

TEST(LinearRateConverter, StereoStreamReturningOddCountsKeepsChannelsApart) {
	// Left values are positive, right ones negative; a stream that hands out three
	// values at a time splits frames across reads.
	std::unique_ptr<RateConverter> conv(makeRateConverter(11025, 22050, true));
	QueueStream in(11025, true, 3);
	for (int i = 1; i <= 600; ++i)
		in.push({ (int16)(i * 10), (int16)(-i * 10) });
	std::vector<int16> out = flowInto(*conv, in, 1000);
	for (int i = 0; i < 1000; ++i) {
		ASSERT_GT(out[2 * i], 0) << i;
		ASSERT_LT(out[2 * i + 1], 0) << i;
		ASSERT_EQ(out[2 * i], -out[2 * i + 1]) << i;
	}
	// Frame i of the output interpolates input frames i/2 and i/2 + 1.
	EXPECT_EQ(out[0], 10);
	EXPECT_EQ(out[2], 15);
	EXPECT_EQ(out[4], 20);
	EXPECT_EQ(out[1998], 10 * 500 + 5);
}

TEST(LinearRateConverter, StreamEndingInTheMiddleOfAFrameStopsCleanly) {
	std::unique_ptr<RateConverter> conv(makeRateConverter(11025, 22050, true));
	QueueStream in(11025, true);
	in.push({ 100, -100, 200, -200, 300 });
	std::vector<int16> out = flowInto(*conv, in, 10, 256, 256, 1);
	// Frames 0, 1 and their midpoint; the half frame is never used.
	EXPECT_EQ(out[0], 101);
	EXPECT_EQ(out[1], -99);
	EXPECT_EQ(out[2], 151);
	EXPECT_EQ(out[3], -149);
	for (int i = 4; i < 20; ++i)
		EXPECT_EQ(out[i], 1) << i;
}

// The conversion as a plain formula over the whole input: output n interpolates input
// frames opos - 1 and opos, with the 16.16 position starting at 1 and growing by the step.
std::vector<int16> referenceConversion(const std::vector<int16> &values, int channels, bool reverse, uint inRate, uint outRate, int volL, int volR, const std::vector<int16> &start) {
	std::vector<int16> out = start;
	const uint32 step = (uint32)(((uint32)inRate << 16) / outRate);
	const uint64 frames = values.size() / channels;
	uint64 pos = 1 << 16;
	for (size_t n = 0; 2 * n < out.size(); ++n, pos += step) {
		const uint64 opos = pos >> 16;
		const int64 frac = pos & 0xFFFF;
		if (opos >= frames)
			break;
		int v[2];
		for (int c = 0; c < channels; ++c) {
			const int l = opos >= 1 ? values[(opos - 1) * channels + c] : 0;
			const int cur = values[opos * channels + c];
			const int64 num = (int64)(cur - l) * frac + 32768;
			v[c] = l + (int)(num >= 0 ? num / 65536 : -((-num + 65535) / 65536));
		}
		if (channels == 1)
			v[1] = v[0];
		const int left = reverse ? v[1] : v[0], right = reverse ? v[0] : v[1];
		out[2 * n] = (int16)std::max(-32768, std::min(32767, out[2 * n] + left * volL / 256));
		out[2 * n + 1] = (int16)std::max(-32768, std::min(32767, out[2 * n + 1] + right * volR / 256));
	}
	return out;
}

TEST(LinearRateConverter, MatchesThePlainFormula) {
	struct Rates {
		uint in, out;
	} rates[] = { { 11025, 22050 }, { 22050, 44100 }, { 11025, 44100 }, { 8000, 22050 }, { 22050, 11025 }, { 44100, 22050 }, { 33075, 11025 }, { 48000, 11025 }, { 22050, 22051 }, { 65535, 1000 }, { 3, 44100 } };
	const int volumes[][2] = { { 256, 256 }, { 200, 57 }, { 0, 128 }, { 300, 256 } };
	uint32 seed = 5;
	for (const Rates &r : rates) {
		for (int form = 0; form < 3; ++form) {
			const bool stereo = form > 0, reverse = form == 2;
			const int channels = stereo ? 2 : 1;
			for (int maxPerRead : { 0, 3, 7, 511 }) {
				// Every volume pair, over 256 too: such a flow takes the plain path throughout.
				for (const int *vol : volumes) {
					SCOPED_TRACE(testing::Message() << r.in << "->" << r.out << " form " << form << " read " << maxPerRead << " vol " << vol[0]);
					std::vector<int16> values(channels * 1500);
					for (int16 &v : values) {
						seed = seed * 1103515245u + 12345u;
						v = (int16)(seed >> 16);
					}
					std::vector<int16> start(2 * 3000);
					for (int16 &v : start) {
						seed = seed * 1103515245u + 12345u;
						v = (int16)(seed >> 16);
					}
					const std::vector<int16> expected = referenceConversion(values, channels, reverse, r.in, r.out, vol[0], vol[1], start);

					std::unique_ptr<RateConverter> conv(makeRateConverter(r.in, r.out, stereo, reverse));
					QueueStream in((int)r.in, stereo, maxPerRead);
					in.push(values);
					std::vector<int16> out = start;
					size_t done = 0;
					const size_t sizes[] = { 1, 5, 256, 257, 1000, 13 };
					for (int i = 0; done < 3000; ++i) {
						const size_t n = std::min(sizes[i % 6], 3000 - done);
						conv->flow(in, out.data() + 2 * done, (Audio::st_size_t)n, (Audio::st_volume_t)vol[0], (Audio::st_volume_t)vol[1]);
						done += n;
					}
					ASSERT_EQ(out, expected);
				}
			}
		}
	}
}

// Neighbours at the rails and across zero give the largest steps between samples and
// the products nearest the limits of every intermediate value.
TEST(LinearRateConverter, SamplesAtTheRailsInterpolateExactly) {
	const int16 pattern[] = { -32768, 32767, -32768, -32768, 32767, 32767, 0, -1, 1, -32767, 32766, -1, -32768, 1 };
	for (uint inRate : { 8000u, 11025u, 22254u, 3u, 44100u, 65535u }) {
		for (int form = 0; form < 3; ++form) {
			const bool stereo = form > 0, reverse = form == 2;
			const int channels = stereo ? 2 : 1;
			SCOPED_TRACE(testing::Message() << inRate << " form " << form);
			std::vector<int16> values;
			for (int i = 0; i < 700 * channels; ++i)
				values.push_back(pattern[(i * 5 + i / 14) % 14]);
			const std::vector<int16> start(2 * 1500, 0);
			const std::vector<int16> expected = referenceConversion(values, channels, reverse, inRate, 22050, 256, 256, start);
			std::unique_ptr<RateConverter> conv(makeRateConverter(inRate, 22050, stereo, reverse));
			QueueStream in((int)inRate, stereo);
			in.push(values);
			std::vector<int16> out = start;
			conv->flow(in, out.data(), 1500, 256, 256);
			ASSERT_EQ(out, expected);
		}
	}
}

// The mixer's path: flowWide must add, without any clipping, exactly what flow adds to
// a cleared buffer, for every converter kind, read size and call size (tails shorter
// than a block of four frames, calls that start at any phase of the step).
TEST(RateConverter, FlowWideAddsWhatFlowAddsToSilence) {
	struct Rates {
		uint in, out;
	} rates[] = { { 22050, 22050 }, { 11025, 22050 }, { 22050, 44100 }, { 11025, 44100 }, { 8000, 22050 }, { 22050, 11025 }, { 44100, 22050 }, { 33075, 11025 }, { 22254, 22050 }, { 3, 44100 } };
	const int volumes[][2] = { { 256, 256 }, { 200, 57 }, { 0, 128 }, { 256, 1 } };
	uint32 seed = 11;
	auto next = [&seed]() {
		seed = seed * 1103515245u + 12345u;
		return seed >> 16;
	};
	for (const Rates &r : rates) {
		for (int form = 0; form < 3; ++form) {
			const bool stereo = form > 0, reverse = form == 2;
			const int channels = stereo ? 2 : 1;
			for (int maxPerRead : { 0, 3, 511 }) {
				for (const int *vol : volumes) {
					SCOPED_TRACE(testing::Message() << r.in << "->" << r.out << " form " << form << " read " << maxPerRead << " vol " << vol[0] << "," << vol[1]);
					// Full-scale input: loud values show any clipping or lost bits.
					std::vector<int16> values(channels * 1200);
					for (int16 &v : values)
						v = (int16)next();
					const int frames = 2500;
					std::vector<int16> clipped(2 * frames, 0);
					std::vector<int32> sum(2 * frames + 2);
					for (int32 &v : sum)
						v = (int32)(next() << 8) - (1 << 23);
					const std::vector<int32> start = sum;

					std::unique_ptr<RateConverter> narrow(makeRateConverter(r.in, r.out, stereo, reverse));
					std::unique_ptr<RateConverter> wide(makeRateConverter(r.in, r.out, stereo, reverse));
					QueueStream a((int)r.in, stereo, maxPerRead), b((int)r.in, stereo, maxPerRead);
					a.push(values);
					b.push(values);
					const size_t sizes[] = { 1, 3, 2048, 6, 255, 7, 512, 2, 1023 };
					size_t done = 0;
					for (int i = 0; done < (size_t)frames; ++i) {
						const size_t n = std::min(sizes[i % 9], frames - done);
						narrow->flow(a, clipped.data() + 2 * done, (Audio::st_size_t)n, (Audio::st_volume_t)vol[0], (Audio::st_volume_t)vol[1]);
						wide->flowWide(b, sum.data() + 2 * done, (Audio::st_size_t)n, (Audio::st_volume_t)vol[0], (Audio::st_volume_t)vol[1]);
						done += n;
					}
					for (int i = 0; i < 2 * frames; ++i)
						ASSERT_EQ(sum[i] - start[i], clipped[i]) << "value " << i;
					// Nothing past the last frame is touched.
					EXPECT_EQ(sum[2 * frames], start[2 * frames]);
					EXPECT_EQ(sum[2 * frames + 1], start[2 * frames + 1]);
				}
			}
		}
	}
}

TEST(LinearRateConverter, BadRatesAreFatal) {
	EXPECT_DEATH(makeRateConverter(65536, 22050, false), "rate effect can only handle rates < 65536");
	EXPECT_DEATH(makeRateConverter(22050, 70000, true), "rate effect can only handle rates < 65536");
}

TEST(RateConverter, DrainDoesNothing) {
	std::unique_ptr<RateConverter> conv(makeRateConverter(11025, 22050, false));
	std::vector<int16> out(4, 9);
	EXPECT_EQ(conv->drain(out.data(), 2, 256), 0);
	EXPECT_EQ(out, (std::vector<int16>(4, 9)));
}

} // End of anonymous namespace
