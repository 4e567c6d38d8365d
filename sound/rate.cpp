// Copy and linear-interpolating rate converters with volume and clipping.
#include "sound/rate.h"

#include "common/debug.h"
#include "sound/audiostream.h"
#include "sound/sample.h"

#include <cstdlib>
#include <cstring>

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Audio {

namespace {

// Values read from the stream at a time by the linear converter.
const int kIntermediateBufferSize = 512;

// last + floor(((cur - last) * frac + 32768) / 65536) for frac 0..65535, as the weighted
// sum of the two samples: it lies within 32 bits, so no wide product is needed.
inline int interpolate(int last, int cur, uint32 frac) {
	return (last * (int)(65536 - frac) + cur * (int)frac + 32768) >> 16;
}

// s * v / 256, the division truncating toward zero.
inline int scaled(int s, st_volume_t v) {
	return (s * (int)v) / 256;
}

// Adds one output frame (l, r) scaled by the volumes: clamped into 16-bit values, or
// unclipped into a 32-bit sum.
inline void addFrame(st_sample_t *out, int l, int r, st_volume_t volLeft, st_volume_t volRight) {
	out[0] = Audio::clampSample(out[0] + scaled(l, volLeft));
	out[1] = Audio::clampSample(out[1] + scaled(r, volRight));
}

inline void addFrame(int32 *out, int l, int r, st_volume_t volLeft, st_volume_t volRight) {
	out[0] += scaled(l, volLeft);
	out[1] += scaled(r, volRight);
}

// Adds frames frames of input (mono: one value per frame for both sides; stereo: left
// and right, swapped when reverse) into the interleaved output.
template<bool stereo, bool reverse, typename Output>
void mixScalar(Output *out, const st_sample_t *in, int frames, st_volume_t volLeft, st_volume_t volRight) {
	for (int i = 0; i < frames; ++i, out += 2) {
		const int l = stereo ? (reverse ? in[1] : in[0]) : in[0];
		const int r = stereo ? (reverse ? in[0] : in[1]) : in[0];
		addFrame(out, l, r, volLeft, volRight);
		in += stereo ? 2 : 1;
	}
}

#ifdef __SSE2__
// (v, -255) in each 32-bit lane, v the left volume in even lanes and the right one in odd
// lanes: the weights of scaledProducts.
inline __m128i volumeWeights(st_volume_t volLeft, st_volume_t volRight) {
	return _mm_setr_epi16((short)volLeft, -255, (short)volRight, -255, (short)volLeft, -255, (short)volRight, -255);
}

// Four scaled values s * v / 256, exactly as scaled() gives them, from four samples held
// sign-extended in 32-bit lanes: one pmaddwd of (s, sign) with (v, -255) gives s * v plus
// 255 for a negative s, so that the shift rounds toward zero.
inline __m128i scaledLanes(__m128i samples, __m128i weights) {
	return _mm_srai_epi32(_mm_madd_epi16(samples, weights), 8);
}

// Adds two frames' scaled values in p0 and the next two frames' in p1. With volumes up
// to 256 a scaled sample fits 16 bits, so clamping the sum is a saturating 16-bit add;
// this gives exactly the values of addFrame.
inline void addScaled(st_sample_t *out, __m128i p0, __m128i p1) {
	const __m128i o = _mm_loadu_si128((const __m128i *)out);
	_mm_storeu_si128((__m128i *)out, _mm_adds_epi16(o, _mm_packs_epi32(p0, p1)));
}

inline void addScaled(int32 *out, __m128i p0, __m128i p1) {
	_mm_storeu_si128((__m128i *)out, _mm_add_epi32(_mm_loadu_si128((const __m128i *)out), p0));
	_mm_storeu_si128((__m128i *)(out + 4), _mm_add_epi32(_mm_loadu_si128((const __m128i *)(out + 4)), p1));
}

// Adds four output frames given as 32-bit lanes (left, right, left, right) in f0 and f1.
template<typename Output>
inline void addFourLanes(Output *out, __m128i f0, __m128i f1, __m128i weights) {
	addScaled(out, scaledLanes(f0, weights), scaledLanes(f1, weights));
}

// Adds four output frames given as 16-bit values (left, right, ...).
template<typename Output>
inline void addFourFrames(Output *out, __m128i frames, __m128i weights) {
	const __m128i sign = _mm_srai_epi16(frames, 15);
	addFourLanes(out, _mm_unpacklo_epi16(frames, sign), _mm_unpackhi_epi16(frames, sign), weights);
}

// Four frames of input as interleaved left and right values, in output order.
template<bool stereo, bool reverse>
inline __m128i loadFourFrames(const st_sample_t *in) {
	if (stereo) {
		const __m128i samples = _mm_loadu_si128((const __m128i *)in);
		if (reverse)
			return _mm_shufflehi_epi16(_mm_shufflelo_epi16(samples, 0xB1), 0xB1);
		return samples;
	}
	const __m128i samples = _mm_loadl_epi64((const __m128i *)in);
	return _mm_unpacklo_epi16(samples, samples);
}

// Interpolates four pairs (last, cur) of 16-bit samples, one pair in each 32-bit lane,
// exactly as interpolate() does. frac holds each pair's fraction (0..65535) in both of
// its 16-bit halves. With h = frac / 2 and b = frac % 2, (cur - last) * frac = 2A + B for
// A = (cur - last) * h and B = (cur - last) * b, each one pmaddwd of the pair with
// (-h, h) or (-b, b); floor((2A + B + 32768) / 65536) is (A + (B + 32768) / 2) / 32768,
// which stays within 32 bits. The results come sign-extended in 32-bit lanes.
inline __m128i interpolatePairs(__m128i pairs, __m128i frac) {
	// Negates the low half of each lane: (x ^ -1) + 1.
	const __m128i lowHalf = _mm_set1_epi32(0xFFFF);
	const __m128i h = _mm_srli_epi16(frac, 1);
	const __m128i b = _mm_and_si128(frac, _mm_set1_epi16(1));
	const __m128i wa = _mm_sub_epi16(_mm_xor_si128(h, lowHalf), lowHalf);
	const __m128i wb = _mm_sub_epi16(_mm_xor_si128(b, lowHalf), lowHalf);
	const __m128i a = _mm_madd_epi16(pairs, wa);
	const __m128i half = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, wb), _mm_set1_epi32(32768)), 1);
	const __m128i last = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
	return _mm_add_epi32(last, _mm_srai_epi32(_mm_add_epi32(a, half), 15));
}

// interpolate() of eight pairs of 16-bit values: last, cur and the fraction of each pair
// in the same lane of the three vectors. With P = cur * frac and Q = last * frac, the
// result is last + floor((P - Q + 32768) / 65536): the high halves of P and Q (pmulhuw,
// less frac where the sample is negative) plus the carry of their low halves, whose
// difference plus 32768 lies in -32767..98303, so the carry is -1, 0 or 1. Only the
// result need fit 16 bits, and it does: it lies between last and cur.
inline __m128i interpolateValues(__m128i last, __m128i cur, __m128i frac) {
	const __m128i top = _mm_set1_epi16((short)0x8000);
	const __m128i curHigh = _mm_sub_epi16(_mm_mulhi_epu16(cur, frac), _mm_and_si128(frac, _mm_srai_epi16(cur, 15)));
	const __m128i lastHigh = _mm_sub_epi16(_mm_mulhi_epu16(last, frac), _mm_and_si128(frac, _mm_srai_epi16(last, 15)));
	const __m128i curLow = _mm_mullo_epi16(cur, frac), lastLow = _mm_mullo_epi16(last, frac);
	// curLow + 32768 carries out when curLow >= 32768 (-1 here); subtracting lastLow then
	// borrows when (curLow ^ 0x8000) < lastLow unsigned, that is curLow < (lastLow ^ 0x8000)
	// signed (-1 here). The carry is borrow - carry out in these terms.
	const __m128i carryOut = _mm_srai_epi16(curLow, 15);
	const __m128i borrow = _mm_cmplt_epi16(curLow, _mm_xor_si128(lastLow, top));
	return _mm_add_epi16(_mm_add_epi16(last, _mm_sub_epi16(curHigh, lastHigh)), _mm_sub_epi16(borrow, carryOut));
}

// floor((a + b + 1) / 2) of signed 16-bit values: the unsigned rounded average of the
// values moved up by 32768. It is interpolate() at fraction 0x8000.
inline __m128i midpoints(__m128i a, __m128i b) {
	const __m128i bias = _mm_set1_epi16((short)0x8000);
	return _mm_xor_si128(_mm_avg_epu16(_mm_xor_si128(a, bias), _mm_xor_si128(b, bias)), bias);
}
#endif

// Output is st_sample_t (clamped) or int32 (a wide sum).
template<bool stereo, bool reverse, typename Output>
void mixFrames(Output *out, const st_sample_t *in, int frames, st_volume_t volLeft, st_volume_t volRight) {
#ifdef __SSE2__
	if (volLeft <= 256 && volRight <= 256) {
		const __m128i weights = volumeWeights(volLeft, volRight);
		for (; frames >= 4; frames -= 4, out += 8, in += stereo ? 8 : 4)
			addFourFrames(out, loadFourFrames<stereo, reverse>(in), weights);
	}
#endif
	mixScalar<stereo, reverse>(out, in, frames, volLeft, volRight);
}

// Adds the output frame interpolated between frames f - 1 and f of interleaved input at
// fraction frac.
template<bool stereo, bool reverse, typename Output>
inline void addInterpolated(Output *out, const st_sample_t *f, uint32 frac, st_volume_t volLeft, st_volume_t volRight) {
	const int k = stereo ? 2 : 1;
	const int a = interpolate(f[-k], f[0], frac);
	const int b = stereo ? interpolate(f[1 - k], f[1], frac) : a;
	addFrame(out, reverse ? b : a, reverse ? a : b, volLeft, volRight);
}

// Adds input frame f as it is.
template<bool stereo, bool reverse, typename Output>
inline void addInputFrame(Output *out, const st_sample_t *f, st_volume_t volLeft, st_volume_t volRight) {
	const int a = f[0];
	const int b = stereo ? f[1] : a;
	addFrame(out, reverse ? b : a, reverse ? a : b, volLeft, volRight);
}

// Doubling the rate (11025 Hz sounds at 22050 Hz, the usual case): the fraction is only
// ever 0 or one half, so the outputs alternate an input frame and the rounded midpoint
// of it and the next. Mixes n..count as interpolateRun does, once the fraction is 0;
// returns the new n.
template<bool stereo, bool reverse, typename Output>
uint32 doubleRate(Output *&out, const st_sample_t *in, uint64 &q, uint32 n, uint32 count, st_volume_t volLeft, st_volume_t volRight) {
	const int k = stereo ? 2 : 1;
#ifdef __SSE2__
	if (volLeft <= 256 && volRight <= 256) {
		const __m128i weights = volumeWeights(volLeft, volRight);
		if (stereo) {
			for (; n + 8 <= count; n += 8, q += 8 * 0x8000, out += 16) {
				const st_sample_t *x = in + ((uint32)(q >> 16) - 1) * 2;
				const __m128i frames = _mm_loadu_si128((const __m128i *)x);
				const __m128i mid = midpoints(frames, _mm_loadu_si128((const __m128i *)(x + 2)));
				__m128i o0 = _mm_unpacklo_epi32(frames, mid), o1 = _mm_unpackhi_epi32(frames, mid);
				if (reverse) {
					o0 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(o0, 0xB1), 0xB1);
					o1 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(o1, 0xB1), 0xB1);
				}
				addFourFrames(out, o0, weights);
				addFourFrames(out + 8, o1, weights);
			}
		} else {
			for (; n + 16 <= count; n += 16, q += 16 * 0x8000, out += 32) {
				const st_sample_t *x = in + (uint32)(q >> 16) - 1;
				const __m128i frames = _mm_loadu_si128((const __m128i *)x);
				const __m128i mid = midpoints(frames, _mm_loadu_si128((const __m128i *)(x + 1)));
				const __m128i lo = _mm_unpacklo_epi16(frames, mid), hi = _mm_unpackhi_epi16(frames, mid);
				const __m128i loSign = _mm_srai_epi16(lo, 15), hiSign = _mm_srai_epi16(hi, 15);
				// Each value sign-extended, then doubled to a left and a right lane.
				const __m128i l0 = _mm_unpacklo_epi16(lo, loSign), l1 = _mm_unpackhi_epi16(lo, loSign);
				const __m128i h0 = _mm_unpacklo_epi16(hi, hiSign), h1 = _mm_unpackhi_epi16(hi, hiSign);
				addFourLanes(out, _mm_unpacklo_epi32(l0, l0), _mm_unpackhi_epi32(l0, l0), weights);
				addFourLanes(out + 8, _mm_unpacklo_epi32(l1, l1), _mm_unpackhi_epi32(l1, l1), weights);
				addFourLanes(out + 16, _mm_unpacklo_epi32(h0, h0), _mm_unpackhi_epi32(h0, h0), weights);
				addFourLanes(out + 24, _mm_unpacklo_epi32(h1, h1), _mm_unpackhi_epi32(h1, h1), weights);
			}
		}
	}
#endif
	// The midpoint floor((a + b + 1) / 2) is interpolate() at fraction 0x8000.
	for (; n + 2 <= count; n += 2, q += 2 * 0x8000, out += 4) {
		const st_sample_t *x = in + ((uint32)(q >> 16) - 1) * k;
		addInputFrame<stereo, reverse>(out, x, volLeft, volRight);
		const int a = (x[0] + x[k] + 1) >> 1;
		const int b = stereo ? (x[1] + x[k + 1] + 1) >> 1 : a;
		addFrame(out + 2, reverse ? b : a, reverse ? a : b, volLeft, volRight);
	}
	return n;
}

// A step of whole frames (44100 Hz music at 22050 Hz) from a fraction of 0: every
// fraction stays 0, so each output is an input frame as it is. Mixes n..count as
// interpolateRun does; returns the new n.
template<bool stereo, bool reverse, typename Output>
uint32 skipFrames(Output *&out, const st_sample_t *in, uint64 &q, uint64 step, uint32 n, uint32 count, st_volume_t volLeft, st_volume_t volRight) {
	const int k = stereo ? 2 : 1;
#ifdef __SSE2__
	if (step == 0x20000 && volLeft <= 256 && volRight <= 256) {
		// Every second frame, four at a time.
		const __m128i weights = volumeWeights(volLeft, volRight);
		for (; n + 4 <= count; n += 4, q += 4 * step, out += 8) {
			const st_sample_t *x = in + ((uint32)(q >> 16) - 1) * k;
			if (stereo) {
				// Frames 0 and 2 of each group of four, as 32-bit lanes.
				const __m128i f0 = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i *)x), 0x08);
				const __m128i f1 = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i *)(x + 8)), 0x08);
				__m128i frames = _mm_unpacklo_epi64(f0, f1);
				if (reverse)
					frames = _mm_shufflehi_epi16(_mm_shufflelo_epi16(frames, 0xB1), 0xB1);
				addFourFrames(out, frames, weights);
			} else {
				// Values 0, 2, 4 and 6, sign-extended, each doubled to a left and a right lane.
				const __m128i v = _mm_loadu_si128((const __m128i *)x);
				const __m128i even = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
				addFourLanes(out, _mm_unpacklo_epi32(even, even), _mm_unpackhi_epi32(even, even), weights);
			}
		}
	}
#endif
	for (; n < count; ++n, q += step, out += 2)
		addInputFrame<stereo, reverse>(out, in + ((uint32)(q >> 16) - 1) * k, volLeft, volRight);
	return n;
}

// Mixes count output frames of a run over input frames held in memory: output n
// interpolates frames (q_n >> 16) - 1 and q_n >> 16 of in at fraction q_n & 0xFFFF, for
// the 16.16 position q_n = q + n * step. Every frame named must lie in in. Returns the
// position after the last output.
template<bool stereo, bool reverse, typename Output>
uint64 interpolateRun(Output *out, const st_sample_t *in, uint64 q, uint64 step, uint32 count, st_volume_t volLeft, st_volume_t volRight) {
	const int k = stereo ? 2 : 1;
	uint32 n = 0;
	if (step == 0x8000) {
		if ((q & 0xFFFF) != 0 && count > 0) {
			addInterpolated<stereo, reverse>(out, in + (uint32)(q >> 16) * k, 0x8000, volLeft, volRight);
			++n;
			q += step;
			out += 2;
		}
		n = doubleRate<stereo, reverse>(out, in, q, n, count, volLeft, volRight);
	} else if ((step & 0xFFFF) == 0 && (q & 0xFFFF) == 0) {
		n = skipFrames<stereo, reverse>(out, in, q, step, n, count, volLeft, volRight);
	}
#ifdef __SSE2__
	else if (volLeft <= 256 && volRight <= 256) {
		const __m128i weights = volumeWeights(volLeft, volRight);
		// Four frames at a time; the fractions of the four positions step in the lanes,
		// 16 bits wide so that they wrap as the fraction does.
		const short s1 = (short)step, s2 = (short)(2 * step), s3 = (short)(3 * step), s4 = (short)(4 * step);
		// Mono: a fraction for both halves of each (last, cur) pair; stereo: for the left and
		// the right value of each frame.
		const __m128i ramp0 = _mm_setr_epi16(0, 0, s1, s1, s2, s2, s3, s3);
		const __m128i advance = _mm_set1_epi16(s4);
		__m128i at = _mm_set1_epi16((short)q);
		for (; n + 4 <= count; n += 4, q += 4 * step, out += 8, at = _mm_add_epi16(at, advance)) {
			const st_sample_t *f0 = in + (uint32)(q >> 16) * k - k;
			const st_sample_t *f1 = in + (uint32)((q + step) >> 16) * k - k;
			const st_sample_t *f2 = in + (uint32)((q + 2 * step) >> 16) * k - k;
			const st_sample_t *f3 = in + (uint32)((q + 3 * step) >> 16) * k - k;
			if (stereo) {
				// Each load is (last, cur) of one output: gather the four previous frames
				// and the four current ones, left and right, and interpolate all eight.
				const __m128i p01 = _mm_unpacklo_epi32(_mm_loadl_epi64((const __m128i *)f0), _mm_loadl_epi64((const __m128i *)f1));
				const __m128i p23 = _mm_unpacklo_epi32(_mm_loadl_epi64((const __m128i *)f2), _mm_loadl_epi64((const __m128i *)f3));
				__m128i frames = interpolateValues(_mm_unpacklo_epi64(p01, p23), _mm_unpackhi_epi64(p01, p23), _mm_add_epi16(at, ramp0));
				if (reverse)
					frames = _mm_shufflehi_epi16(_mm_shufflelo_epi16(frames, 0xB1), 0xB1);
				addFourFrames(out, frames, weights);
			} else {
				int32 p[4];
				memcpy(&p[0], f0, 4);
				memcpy(&p[1], f1, 4);
				memcpy(&p[2], f2, 4);
				memcpy(&p[3], f3, 4);
				const __m128i o = interpolatePairs(_mm_setr_epi32(p[0], p[1], p[2], p[3]), _mm_add_epi16(at, ramp0));
				addFourLanes(out, _mm_unpacklo_epi32(o, o), _mm_unpackhi_epi32(o, o), weights);
			}
		}
	}
#endif
	for (; n < count; ++n, q += step, out += 2)
		addInterpolated<stereo, reverse>(out, in + (uint32)(q >> 16) * k, (uint32)(q & 0xFFFF), volLeft, volRight);
	return q;
}

template<bool stereo, bool reverseStereo>
class CopyRateConverter : public RateConverter {
public:
	CopyRateConverter() : _buffer(0), _bufferSize(0) {}
	~CopyRateConverter() { free(_buffer); }

	int flow(AudioStream &input, st_sample_t *obuf, st_size_t frames, st_volume_t volLeft, st_volume_t volRight) {
		return convert(input, obuf, frames, volLeft, volRight);
	}
	int flowWide(AudioStream &input, int32 *sum, st_size_t frames, st_volume_t volLeft, st_volume_t volRight) {
		return convert(input, sum, frames, volLeft, volRight);
	}

private:
	template<typename Output>
	int convert(AudioStream &input, Output *obuf, st_size_t frames, st_volume_t volLeft, st_volume_t volRight) {
		// A stream of the wrong channel count would be mixed at the wrong speed.
		if (input.isStereo() != stereo)
			return 0;

		const st_size_t needed = stereo ? frames * 2 : frames;
		if (_bufferSize < needed) {
			st_sample_t *grown = (st_sample_t *)malloc(needed * sizeof(st_sample_t));
			if (!grown)
				return 0;
			free(_buffer);
			_buffer = grown;
			_bufferSize = needed;
		}

		int count = input.readBuffer(_buffer, (int)needed);
		if (count <= 0)
			return 0;
		if ((st_size_t)count > needed)
			count = (int)needed;

		mixFrames<stereo, reverseStereo>(obuf, _buffer, stereo ? count / 2 : count, volLeft, volRight);
		return 0;
	}

	st_sample_t *_buffer;
	st_size_t _bufferSize;
};

template<bool stereo, bool reverseStereo>
class LinearRateConverter : public RateConverter {
public:
	LinearRateConverter(uint inRate, uint outRate);

	int flow(AudioStream &input, st_sample_t *obuf, st_size_t frames, st_volume_t volLeft, st_volume_t volRight) {
		return convert(input, obuf, frames, volLeft, volRight);
	}
	int flowWide(AudioStream &input, int32 *sum, st_size_t frames, st_volume_t volLeft, st_volume_t volRight) {
		return convert(input, sum, frames, volLeft, volRight);
	}

private:
	enum { kChannels = stereo ? 2 : 1 };

	template<typename Output>
	int convert(AudioStream &input, Output *obuf, st_size_t frames, st_volume_t volLeft, st_volume_t volRight);

	// The previous and the current input frame, then the values read from the stream.
	// The two frames before _inNext are always the previous and the current one, so the
	// interpolation reads every frame from this one buffer.
	st_sample_t _inBuf[2 * kChannels + kIntermediateBufferSize];
	const st_sample_t *_inNext;
	int _inLen;
	uint32 _opos;
	uint32 _oposFrac;
	uint32 _oposInc;
	uint32 _oposIncFrac;
	uint32 _ipos;
};

template<bool stereo, bool reverseStereo>
LinearRateConverter<stereo, reverseStereo>::LinearRateConverter(uint inRate, uint outRate) {
	if (inRate == outRate)
		error("Input and Output rates must be different to use rate effect");
	if (inRate >= 65536 || outRate >= 65536)
		error("rate effect can only handle rates < 65536");

	_opos = 1;
	_oposFrac = 0;
	// 16.16 fixed-point step per output frame; the limit keeps this within 32 bits.
	const uint32 incr = (uint32)(((uint32)inRate << 16) / outRate);
	_oposInc = incr >> 16;
	_oposIncFrac = incr & 0xFFFF;
	_ipos = 0;
	// Both frames start silent.
	memset(_inBuf, 0, sizeof(_inBuf));
	_inNext = _inBuf + 2 * kChannels;
	_inLen = 0;
}

template<bool stereo, bool reverseStereo>
template<typename Output>
int LinearRateConverter<stereo, reverseStereo>::convert(AudioStream &input, Output *obuf, st_size_t frames, st_volume_t volLeft, st_volume_t volRight) {
	// The position lives in locals while converting (they cannot alias the output then)
	// and is stored back at the end.
	uint32 opos = _opos, oposFrac = _oposFrac, ipos = _ipos;
	const uint32 oposInc = _oposInc, oposIncFrac = _oposIncFrac;
	// 16.16 fixed point: each output adds the step, exactly as the integer and fraction
	// parts are stepped one by one.
	const uint64 step = ((uint64)oposInc << 16) | oposIncFrac;
	const st_sample_t *inNext = _inNext;
	int inLen = _inLen;
	Output *out = obuf;
	st_size_t left = frames;

	while (left > 0) {
		// Fast run over the input already read. At each output the frames used are
		// opos - 1 and opos; frame k of run is input frame k + ipos - 2, so run starts
		// with the previous and the current frame and goes on with the unread ones.
		const st_sample_t *run = inNext - 2 * kChannels;
		const uint32 avail = (uint32)(inLen / kChannels);
		const uint32 base = ipos - 2;
		uint64 q = ((uint64)(opos - base) << 16) | oposFrac;
		const uint64 qLimit = ((uint64)(avail + 1) << 16) | 0xFFFF;
		if (q <= qLimit) {
			const uint32 count = step ? (uint32)std::min<uint64>((qLimit - q) / step + 1, (uint64)left) : (uint32)left;
			q = interpolateRun<stereo, reverseStereo>(out, run, q, step, count, volLeft, volRight);
			out += 2 * count;
			left -= count;
			const uint32 lastR = (uint32)((q - step) >> 16);
			opos = base + (uint32)(q >> 16);
			oposFrac = (uint32)(q & 0xFFFF);
			if (lastR >= 2) {
				// Frames up to run frame lastR are read: it is the current frame now.
				const uint32 consumed = lastR - 1;
				inNext += consumed * kChannels;
				inLen -= (int)(consumed * kChannels);
				ipos += consumed;
			}
			if (left == 0)
				break;
		}

		// Read input frames until the output position lies between the previous and the
		// current frame.
		bool dry = false;
		while (ipos <= opos) {
			if (inLen < kChannels) {
				// Keep the two frames and, from a stream that returned an odd count, the half
				// stereo frame, and read the rest behind them: a frame is never taken from
				// past the data.
				memmove(_inBuf, inNext - 2 * kChannels, (2 * kChannels + inLen) * sizeof(st_sample_t));
				inNext = _inBuf + 2 * kChannels;
				const int got = input.readBuffer(_inBuf + 2 * kChannels + inLen, kIntermediateBufferSize - inLen);
				if (got <= 0) {
					dry = true;
					break;
				}
				inLen += got;
				continue;
			}
			inNext += kChannels;
			inLen -= kChannels;
			ipos++;
		}
		if (dry)
			break;

		// Output frames until the position passes the current input frame.
		const st_sample_t *last = inNext - 2 * kChannels, *cur = inNext - kChannels;
		do {
			const int a = interpolate(last[0], cur[0], oposFrac);
			const int b = stereo ? interpolate(last[1], cur[1], oposFrac) : a;
			addFrame(out, reverseStereo ? b : a, reverseStereo ? a : b, volLeft, volRight);
			out += 2;
			left--;

			oposFrac += oposIncFrac;
			opos += oposInc + (oposFrac >> 16);
			oposFrac &= 0xFFFF;
		} while (left > 0 && ipos > opos);
	}

	_inNext = inNext;
	_inLen = inLen;
	_opos = opos;
	_oposFrac = oposFrac;
	_ipos = ipos;
	return 0;
}

} // End of anonymous namespace

int RateConverter::drain(st_sample_t *, st_size_t, st_volume_t) {
	return 0;
}

RateConverter *makeRateConverter(uint inRate, uint outRate, bool stereo, bool reverseStereo) {
	if (inRate != outRate) {
		if (!stereo)
			return new LinearRateConverter<false, false>(inRate, outRate);
		if (reverseStereo)
			return new LinearRateConverter<true, true>(inRate, outRate);
		return new LinearRateConverter<true, false>(inRate, outRate);
	}
	if (!stereo)
		return new CopyRateConverter<false, false>();
	if (reverseStereo)
		return new CopyRateConverter<true, true>();
	return new CopyRateConverter<true, false>();
}

} // End of namespace Audio
