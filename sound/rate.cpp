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
// Frames interpolated at a time by the linear converter before they are mixed.
const int kBlockFrames = 256;

// last + floor(((cur - last) * frac + 32768) / 65536) for frac 0..65535, as the weighted
// sum of the two samples: it lies within 32 bits, so no wide product is needed.
inline int interpolate(int last, int cur, uint32 frac) {
	return (last * (int)(65536 - frac) + cur * (int)frac + 32768) >> 16;
}

// s * v / 256, the division truncating toward zero.
inline int scaled(int s, st_volume_t v) {
	return (s * (int)v) / 256;
}

// Adds frames frames of input (mono: one value per frame for both sides; stereo: left
// and right, swapped when reverse) into the interleaved output: clamped into 16-bit
// values, or unclipped into a 32-bit sum.
template<bool stereo, bool reverse>
void mixScalar(st_sample_t *out, const st_sample_t *in, int frames, st_volume_t volLeft, st_volume_t volRight) {
	for (int i = 0; i < frames; ++i, out += 2) {
		const int l = stereo ? (reverse ? in[1] : in[0]) : in[0];
		const int r = stereo ? (reverse ? in[0] : in[1]) : in[0];
		out[0] = Audio::clampSample(out[0] + scaled(l, volLeft));
		out[1] = Audio::clampSample(out[1] + scaled(r, volRight));
		in += stereo ? 2 : 1;
	}
}

template<bool stereo, bool reverse>
void mixScalar(int32 *out, const st_sample_t *in, int frames, st_volume_t volLeft, st_volume_t volRight) {
	for (int i = 0; i < frames; ++i, out += 2) {
		const int l = stereo ? (reverse ? in[1] : in[0]) : in[0];
		const int r = stereo ? (reverse ? in[0] : in[1]) : in[0];
		out[0] += scaled(l, volLeft);
		out[1] += scaled(r, volRight);
		in += stereo ? 2 : 1;
	}
}

#ifdef __SSE2__
// Four frames of input as interleaved left and right values, ready to scale.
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

// The eight products s * v / 256 as 32-bit values, exactly as scaled() gives them.
// weights holds (v, -255) in each 32-bit lane: one pmaddwd of the sign-extended sample
// gives s * v plus 255 for a negative s, so that the shift rounds toward zero.
inline void scaledProducts(__m128i samples, __m128i weights, __m128i &p0, __m128i &p1) {
	const __m128i sign = _mm_srai_epi16(samples, 15);
	p0 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(samples, sign), weights), 8);
	p1 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(samples, sign), weights), 8);
}

// With volumes up to 256 the scaled sample fits 16 bits, so clamping the sum is a
// saturating 16-bit add; this gives exactly the values of mixScalar.
template<bool stereo, bool reverse>
inline void addFourFrames(st_sample_t *out, const st_sample_t *in, __m128i volumes) {
	__m128i p0, p1;
	scaledProducts(loadFourFrames<stereo, reverse>(in), volumes, p0, p1);
	const __m128i o = _mm_loadu_si128((const __m128i *)out);
	_mm_storeu_si128((__m128i *)out, _mm_adds_epi16(o, _mm_packs_epi32(p0, p1)));
}

template<bool stereo, bool reverse>
inline void addFourFrames(int32 *out, const st_sample_t *in, __m128i volumes) {
	__m128i p0, p1;
	scaledProducts(loadFourFrames<stereo, reverse>(in), volumes, p0, p1);
	_mm_storeu_si128((__m128i *)out, _mm_add_epi32(_mm_loadu_si128((const __m128i *)out), p0));
	_mm_storeu_si128((__m128i *)(out + 4), _mm_add_epi32(_mm_loadu_si128((const __m128i *)(out + 4)), p1));
}

// Interpolates four pairs (last, cur) of 16-bit samples, one pair in each 32-bit lane,
// exactly as interpolate() does. frac holds each pair's fraction (0..65535) in both of
// its 16-bit halves. With h = frac / 2 and b = frac % 2, (cur - last) * frac = 2A + B for
// A = (cur - last) * h and B = (cur - last) * b, each one pmaddwd of the pair with
// (-h, h) or (-b, b); floor((2A + B + 32768) / 65536) is (A + (B + 32768) / 2) / 32768,
// which stays within 32 bits.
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
#endif

// Output is st_sample_t (clamped) or int32 (a wide sum).
template<bool stereo, bool reverse, typename Output>
void mixFrames(Output *out, const st_sample_t *in, int frames, st_volume_t volLeft, st_volume_t volRight) {
#ifdef __SSE2__
	if (volLeft <= 256 && volRight <= 256) {
		const __m128i volumes = _mm_setr_epi16((short)volLeft, -255, (short)volRight, -255, (short)volLeft, -255, (short)volRight, -255);
		for (; frames >= 4; frames -= 4, out += 8, in += stereo ? 8 : 4)
			addFourFrames<stereo, reverse>(out, in, volumes);
	}
#endif
	mixScalar<stereo, reverse>(out, in, frames, volLeft, volRight);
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

	st_sample_t _inBuf[kIntermediateBufferSize];
	const st_sample_t *_inNext;
	int _inLen;
	uint32 _opos;
	uint32 _oposFrac;
	uint32 _oposInc;
	uint32 _oposIncFrac;
	uint32 _ipos;
	st_sample_t _ilast[2];
	st_sample_t _icur[2];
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
	_ilast[0] = _ilast[1] = 0;
	_icur[0] = _icur[1] = 0;
	_inNext = _inBuf;
	_inLen = 0;
}

template<bool stereo, bool reverseStereo>
template<typename Output>
int LinearRateConverter<stereo, reverseStereo>::convert(AudioStream &input, Output *obuf, st_size_t frames, st_volume_t volLeft, st_volume_t volRight) {
	// The position and the two frames live in locals while converting (they cannot alias
	// the output then) and are stored back at the end. Interpolated frames are collected
	// in a block and mixed in one go.
	uint32 opos = _opos, oposFrac = _oposFrac, ipos = _ipos;
	const uint32 oposInc = _oposInc, oposIncFrac = _oposIncFrac;
	int last0 = _ilast[0], last1 = _ilast[1], cur0 = _icur[0], cur1 = _icur[1];
	const st_sample_t *inNext = _inNext;
	int inLen = _inLen;
	st_sample_t block[kBlockFrames * kChannels];
	st_sample_t work[2 * kChannels + kIntermediateBufferSize];
	st_size_t left = frames;
	bool dry = false;

	while (left > 0 && !dry) {
		const int wanted = left < (st_size_t)kBlockFrames ? (int)left : kBlockFrames;
		int made = 0;
		while (made < wanted) {
			// Fast run over the input already read. At each output the frames used are
			// opos - 1 and opos, and frame k is work frame k - (ipos - 2): work holds
			// last, cur and then the unread frames.
			const uint32 avail = (uint32)(inLen / kChannels);
			work[0] = (st_sample_t)last0;
			work[kChannels] = (st_sample_t)cur0;
			if (stereo) {
				work[1] = (st_sample_t)last1;
				work[3] = (st_sample_t)cur1;
			}
			memcpy(work + 2 * kChannels, inNext, avail * kChannels * sizeof(st_sample_t));
			const uint32 base = ipos - 2;
			// Positions relative to work, in 16.16 fixed point: each output adds the step,
			// exactly as the integer and fraction parts are stepped one by one.
			const uint64 step = ((uint64)oposInc << 16) | oposIncFrac;
			uint64 q = ((uint64)(opos - base) << 16) | oposFrac;
			const uint64 qLimit = ((uint64)(avail + 1) << 16) | 0xFFFF;
			uint32 count = 0;
			if (q <= qLimit)
				count = step ? (uint32)std::min<uint64>((qLimit - q) / step + 1, (uint64)(wanted - made)) : (uint32)(wanted - made);
			uint32 lastR = 0;
			if (count > 0) {
				st_sample_t *dst = block + made * kChannels;
				uint32 n = 0;
#ifdef __SSE2__
				// Four frames at a time; the fractions of the four positions step in the lanes,
				// 16 bits wide so that they wrap as the fraction does.
				const short s1 = (short)step, s2 = (short)(2 * step), s3 = (short)(3 * step);
				const __m128i ramp0 = stereo ? _mm_setr_epi16(0, 0, 0, 0, s1, s1, s1, s1) : _mm_setr_epi16(0, 0, s1, s1, s2, s2, s3, s3);
				const __m128i ramp1 = _mm_setr_epi16(s2, s2, s2, s2, s3, s3, s3, s3);
				for (; n + 4 <= count; n += 4, q += 4 * step, dst += 4 * kChannels) {
					const __m128i at = _mm_set1_epi16((short)q);
					const st_sample_t *f0 = work + (uint32)(q >> 16) * kChannels - kChannels;
					const st_sample_t *f1 = work + (uint32)((q + step) >> 16) * kChannels - kChannels;
					const st_sample_t *f2 = work + (uint32)((q + 2 * step) >> 16) * kChannels - kChannels;
					const st_sample_t *f3 = work + (uint32)((q + 3 * step) >> 16) * kChannels - kChannels;
					if (stereo) {
						// (lastL, lastR, curL, curR) to (lastL, curL, lastR, curR).
						const __m128i p0 = _mm_shufflelo_epi16(_mm_loadl_epi64((const __m128i *)f0), 0xD8);
						const __m128i p1 = _mm_shufflelo_epi16(_mm_loadl_epi64((const __m128i *)f1), 0xD8);
						const __m128i p2 = _mm_shufflelo_epi16(_mm_loadl_epi64((const __m128i *)f2), 0xD8);
						const __m128i p3 = _mm_shufflelo_epi16(_mm_loadl_epi64((const __m128i *)f3), 0xD8);
						const __m128i o0 = interpolatePairs(_mm_unpacklo_epi64(p0, p1), _mm_add_epi16(at, ramp0));
						const __m128i o1 = interpolatePairs(_mm_unpacklo_epi64(p2, p3), _mm_add_epi16(at, ramp1));
						_mm_storeu_si128((__m128i *)dst, _mm_packs_epi32(o0, o1));
					} else {
						int32 p[4];
						memcpy(&p[0], f0, 4);
						memcpy(&p[1], f1, 4);
						memcpy(&p[2], f2, 4);
						memcpy(&p[3], f3, 4);
						const __m128i o = interpolatePairs(_mm_setr_epi32(p[0], p[1], p[2], p[3]), _mm_add_epi16(at, ramp0));
						_mm_storel_epi64((__m128i *)dst, _mm_packs_epi32(o, o));
					}
				}
#endif
				for (; n < count; ++n, q += step, dst += kChannels) {
					const uint32 rr = (uint32)(q >> 16);
					const uint32 fr = (uint32)(q & 0xFFFF);
					const st_sample_t *f = work + rr * kChannels;
					for (int c = 0; c < kChannels; ++c)
						dst[c] = (st_sample_t)interpolate(f[c - kChannels], f[c], fr);
				}
				made += (int)count;
				lastR = (uint32)((q - step) >> 16);
				opos = base + (uint32)(q >> 16);
				oposFrac = (uint32)(q & 0xFFFF);
			}
			if (lastR >= 2) {
				// Frames up to work frame lastR are read: it is cur now.
				const uint32 consumed = lastR - 1;
				const st_sample_t *f = work + lastR * kChannels;
				last0 = f[-kChannels];
				cur0 = f[0];
				if (stereo) {
					last1 = f[1 - kChannels];
					cur1 = f[1];
				}
				inNext += consumed * kChannels;
				inLen -= (int)(consumed * kChannels);
				ipos += consumed;
			}
			if (made >= wanted)
				break;

			// Read input frames until the output position lies between last and cur.
			while (ipos <= opos) {
				// A stream that returned an odd count leaves half a stereo frame: keep it and
				// read the rest behind it, so a frame is never taken from past the data.
				if (inLen < kChannels) {
					for (int i = 0; i < inLen; ++i)
						_inBuf[i] = inNext[i];
					inNext = _inBuf;
					const int got = input.readBuffer(_inBuf + inLen, kIntermediateBufferSize - inLen);
					if (got <= 0) {
						dry = true;
						break;
					}
					inLen += got;
					continue;
				}
				last0 = cur0;
				cur0 = inNext[0];
				if (stereo) {
					last1 = cur1;
					cur1 = inNext[1];
				}
				inNext += kChannels;
				inLen -= kChannels;
				ipos++;
			}
			if (dry)
				break;

			// Output frames until the position passes the current input frame.
			do {
				st_sample_t *dst = block + made * kChannels;
				dst[0] = (st_sample_t)interpolate(last0, cur0, oposFrac);
				if (stereo)
					dst[1] = (st_sample_t)interpolate(last1, cur1, oposFrac);
				made++;

				oposFrac += oposIncFrac;
				opos += oposInc + (oposFrac >> 16);
				oposFrac &= 0xFFFF;
			} while (made < wanted && ipos > opos);
		}

		mixFrames<stereo, reverseStereo>(obuf, block, made, volLeft, volRight);
		obuf += 2 * made;
		left -= made;
	}

	_inNext = inNext;
	_inLen = inLen;
	_opos = opos;
	_oposFrac = oposFrac;
	_ipos = ipos;
	_ilast[0] = (st_sample_t)last0;
	_ilast[1] = (st_sample_t)last1;
	_icur[0] = (st_sample_t)cur0;
	_icur[1] = (st_sample_t)cur1;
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
