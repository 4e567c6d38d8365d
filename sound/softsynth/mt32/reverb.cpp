// The reverb of the MT-32 emulator: eight damped combs and four allpasses per side.
#include "sound/softsynth/mt32/reverb.h"

#include <cstring>

namespace MT32Emu {

// Turns a stereo input into a reverberated stereo output, one frame at a time. Both inputs are
// summed to mono, run through eight parallel combs per side, whose outputs are added, then through
// four allpasses in series, and mixed with the dry input. The setters store scaled values, from
// which update() derives the gains and comb coefficients that processReplace reads; _dry is the
// exception and is used as stored. A mode of 0.5 or more freezes the tail.
static const float kFixedGain = 0.015f;
static const float kScaleWet = 3.0f;
static const float kScaleDry = 2.0f;
static const float kScaleDamp = 0.4f;
static const float kScaleRoom = 0.28f;
static const float kOffsetRoom = 0.7f;
static const float kAllpassFeedback = 0.5f;
static const float kFreezeMode = 0.5f;

static const uint32 kCombTuning[8] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
static const uint32 kAllpassTuning[4] = { 556, 441, 341, 225 };

// Decaying tails reach denormal range, which stalls floating point units.
static inline float flushDenormal(float v) {
	return (v < 1.0e-20f && v > -1.0e-20f) ? 0.0f : v;
}

inline float ReverbModel::Comb::process(float input) {
	float output = buffer[index];
	// A one-pole low-pass in the feedback path: the larger damp1, the sooner high frequencies die
	// away.
	filterStore = flushDenormal(output * damp2 + filterStore * damp1);
	buffer[index] = input + filterStore * feedback;
	if (++index >= size)
		index = 0;
	return output;
}

inline float ReverbModel::Allpass::process(float input) {
	float bufout = buffer[index];
	buffer[index] = flushDenormal(input + bufout * kAllpassFeedback);
	if (++index >= size)
		index = 0;
	return bufout - input;
}

ReverbModel::ReverbModel() {
	for (int i = 0; i < kCombs; i++) {
		// Sizes must stay within the arrays, as process() wraps only at size. The longest right
		// comb is 1617 + 23 = 1640, exactly kMaxCombLength.
		_combL[i].size = kCombTuning[i];
		_combR[i].size = kCombTuning[i] + kStereoSpread;
	}
	for (int i = 0; i < kAllpasses; i++) {
		_allpassL[i].size = kAllpassTuning[i];
		_allpassR[i].size = kAllpassTuning[i] + kStereoSpread;
	}
	_gain = kFixedGain;
	_roomSize = _roomSize1 = 0.0f;
	_damp = _damp1 = 0.0f;
	_wet = _wet1 = _wet2 = 0.0f;
	_dry = 0.0f;
	_width = 0.0f;
	// The setters below, except setDry, run update(), which reads _mode, _width and the other
	// stored values, so these need a value first.
	_mode = 0.0f;
	setWet(1.0f / kScaleWet);
	setRoomSize(0.5f);
	setDry(0.0f);
	setDamp(0.5f);
	setWidth(1.0f);
	setMode(0.0f);
	mute();
}

void ReverbModel::mute() {
	if (_mode >= kFreezeMode)
		return;
	for (int i = 0; i < kCombs; i++) {
		memset(_combL[i].buffer, 0, sizeof(_combL[i].buffer));
		memset(_combR[i].buffer, 0, sizeof(_combR[i].buffer));
		_combL[i].index = _combR[i].index = 0;
		_combL[i].filterStore = _combR[i].filterStore = 0.0f;
	}
	for (int i = 0; i < kAllpasses; i++) {
		memset(_allpassL[i].buffer, 0, sizeof(_allpassL[i].buffer));
		memset(_allpassR[i].buffer, 0, sizeof(_allpassR[i].buffer));
		_allpassL[i].index = _allpassR[i].index = 0;
	}
}

void ReverbModel::processReplace(const float *inL, const float *inR, float *outL, float *outR, uint32 frames) {
	for (uint32 n = 0; n < frames; n++) {
		float input = (inL[n] + inR[n]) * _gain;
		float l = 0.0f, r = 0.0f;
		for (int i = 0; i < kCombs; i++) {
			l += _combL[i].process(input);
			r += _combR[i].process(input);
		}
		for (int i = 0; i < kAllpasses; i++) {
			l = _allpassL[i].process(l);
			r = _allpassR[i].process(r);
		}
		outL[n] = l * _wet1 + r * _wet2 + inL[n] * _dry;
		outR[n] = r * _wet1 + l * _wet2 + inR[n] * _dry;
	}
}

void ReverbModel::update() {
	// At width 1 each side gets only its own wet signal (wet1 = wet, wet2 = 0); at width 0 both
	// get half of each, which is mono.
	_wet1 = _wet * (_width / 2.0f + 0.5f);
	_wet2 = _wet * ((1.0f - _width) / 2.0f);
	if (_mode >= kFreezeMode) {
		// Feedback 1 without damping recirculates the tail unchanged, and gain 0 keeps new input
		// out.
		_roomSize1 = 1.0f;
		_damp1 = 0.0f;
		_gain = 0.0f;
	} else {
		_roomSize1 = _roomSize;
		_damp1 = _damp;
		_gain = kFixedGain;
	}
	for (int i = 0; i < kCombs; i++) {
		_combL[i].feedback = _combR[i].feedback = _roomSize1;
		_combL[i].damp1 = _combR[i].damp1 = _damp1;
		_combL[i].damp2 = _combR[i].damp2 = 1.0f - _damp1;
	}
}

void ReverbModel::setRoomSize(float value) {
	// 0.5 becomes 0.5 * 0.28 + 0.7 = 0.84. The range 0-1 maps to a feedback of 0.7-0.98, below 1
	// so that tails decay.
	_roomSize = value * kScaleRoom + kOffsetRoom;
	update();
}

void ReverbModel::setDamp(float value) {
	_damp = value * kScaleDamp;
	update();
}

void ReverbModel::setWet(float value) {
	_wet = value * kScaleWet;
	update();
}

void ReverbModel::setDry(float value) {
	_dry = value * kScaleDry;
}

void ReverbModel::setWidth(float value) {
	_width = value;
	update();
}

void ReverbModel::setMode(float value) {
	_mode = value;
	update();
}

float ReverbModel::roomSize() const {
	return (_roomSize - kOffsetRoom) / kScaleRoom;
}

float ReverbModel::damp() const {
	return _damp / kScaleDamp;
}

float ReverbModel::wet() const {
	return _wet / kScaleWet;
}

float ReverbModel::dry() const {
	return _dry / kScaleDry;
}

float ReverbModel::width() const {
	return _width;
}

float ReverbModel::mode() const {
	return _mode;
}

} // End of namespace MT32Emu
