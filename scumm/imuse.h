// iMUSE: the MIDI music player of versions 3 to 6.
#ifndef SCUMM_IMUSE_H
#define SCUMM_IMUSE_H

#include "common/types.h"
#include "scumm/music.h"

class MidiDriver;
class OSystem;

namespace Scumm {

class IMuse : public MusicEngine {
public:
	enum {
		PROP_TEMPO_BASE = 0,  // 50 to 200
		PROP_NATIVE_MT32 = 1,
		PROP_GS = 2,
		PROP_LIMIT_PLAYERS = 3,
		PROP_RECYCLE_PLAYERS = 4,
		PROP_DIRECT_PASSTHROUGH = 5
	};

	// The player over the two drivers (either may be null), which it owns from now on.
	static IMuse *create(OSystem *syst, MidiDriver *nativeMidiDriver, MidiDriver *adlibMidiDriver);
	~IMuse() override;

	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;

	// The sound resources' address table.
	void setBase(byte **base);
	uint32 property(int prop, uint32 value);

	MidiDriver *_nativeDriver;
	MidiDriver *_adlibDriver;
	byte **_base;
	uint32 _properties[6];

private:
	IMuse(MidiDriver *nativeMidiDriver, MidiDriver *adlibMidiDriver);
};

} // End of namespace Scumm

#endif
