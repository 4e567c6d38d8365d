// The reverb of the MT-32 emulator: eight damped combs and four allpasses per side, in its standard form.
#ifndef MT32EMU_REVERB_H
#define MT32EMU_REVERB_H

#include "common/types.h"

namespace MT32Emu {

class ReverbModel {
public:
	ReverbModel();

	// Clears every delay line.
	void mute();
	// Processes frames, replacing (not adding to) the output arrays.
	void processReplace(const float *inL, const float *inR, float *outL, float *outR, uint32 frames);

	// Each value is 0.0-1.0 before the model's scaling.
	void setRoomSize(float value);
	void setDamp(float value);
	void setWet(float value);
	void setDry(float value);
	void setWidth(float value);
	void setMode(float value);   // freezes from 0.5 on

	float roomSize() const;
	float damp() const;
	float wet() const;
	float dry() const;
	float width() const;
	float mode() const;

private:
	enum {
		kCombs = 8,
		kAllpasses = 4,
		kStereoSpread = 23,
		kMaxCombLength = 1617 + kStereoSpread,
		kMaxAllpassLength = 556 + kStereoSpread
	};

	struct Comb {
		float buffer[kMaxCombLength];
		uint32 size;
		uint32 index;
		float filterStore;
		float feedback;
		float damp1;
		float damp2;

		float process(float input);
	};

	struct Allpass {
		float buffer[kMaxAllpassLength];
		uint32 size;
		uint32 index;

		float process(float input);
	};

	void update();

	float _gain;
	float _roomSize, _roomSize1;
	float _damp, _damp1;
	float _wet, _wet1, _wet2;
	float _dry;
	float _width;
	float _mode;

	Comb _combL[kCombs];
	Comb _combR[kCombs];
	Allpass _allpassL[kAllpasses];
	Allpass _allpassR[kAllpasses];
};

} // End of namespace MT32Emu

#endif
