// The sound channels of a playing SMUSH video: up to 16 tracks, each moved once per video
// frame into an appendable stream that the system mixer plays.
#ifndef SCUMM_SMUSH_SMUSH_MIXER_H
#define SCUMM_SMUSH_SMUSH_MIXER_H

#include "common/mutex.h"
#include "common/types.h"
#include "sound/mixer.h"

namespace Scumm {

class AppendableAudioStream;
class SmushChannel;

class SmushMixer {
public:
	enum { kNumChannels = 16, kStreamBufferSize = 500000 };

	explicit SmushMixer(Audio::Mixer *mixer);
	// Stops every stream in the system mixer and frees them.
	virtual ~SmushMixer();

	// The channel of the track, or null.
	SmushChannel *findChannel(int32 track);
	// Takes ownership; with no free slot left the program ends.
	void addChannel(SmushChannel *c);
	// Once per video frame: ended channels retire, the others hand their samples over.
	bool handleFrame();
	// Every channel deleted, its stream left to play out what it holds.
	bool stop();

	// For tests and the slot dump: the slot's track (-1 free), channel and handle.
	int32 slotTrack(int slot) const { return _channels[slot].id; }
	Audio::SoundHandle slotHandle(int slot) const { return _channels[slot].handle; }

private:
	SmushMixer(const SmushMixer &);
	SmushMixer &operator=(const SmushMixer &);

	struct Slot {
		int32 id;
		SmushChannel *chan;
		Audio::SoundHandle handle;
		// Owned: the system mixer only reads it, so a stream it drops or ends is never
		// freed while a frame still appends to it.
		AppendableAudioStream *stream;
		bool finished;
	};
	// A slot whose stream played out gives it back.
	void releaseDrained(Slot &s);

	Audio::Mixer *_mixer;
	Slot _channels[kNumChannels];
	Common::Mutex _mutex;
};

} // End of namespace Scumm

#endif
