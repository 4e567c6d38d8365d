// iMUSE: the MIDI music player of versions 3 to 6.
#ifndef SCUMM_IMUSE_H
#define SCUMM_IMUSE_H

#include "common/mutex.h"
#include "common/types.h"
#include "scumm/music.h"

class MidiDriver;
class OSystem;

namespace Scumm {

class IMuseInternal;
class ScummEngine;
class Serializer;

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
	// Both are opened here; one that does not open is fatal.
	static IMuse *create(OSystem *syst, MidiDriver *nativeMidiDriver, MidiDriver *adlibMidiDriver);
	~IMuse() override;

	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	// Fading-out sounds count as stopped.
	int getSoundStatus(int sound) const override;
	int getMusicTimer() const override;
	// Stops everything, then closes and deletes both drivers.
	void terminate() override;

	// One timer step of the driver's players.
	void onTimer(MidiDriver *midi);
	void pause(bool paused);
	// Playing, fading, queued or deferred.
	bool isSoundActive(int sound) const;
	// The scripts' command interface; args holds at least 8 values.
	int doCommand(int numArgs, int args[]);
	int doCommand(int a, int b, int c, int d, int e, int f, int g, int h);
	void clearQueue();

	// The sound resources' address table: the engine's, whose blocks and count the
	// resource manager knows.
	void setBase(byte **base);
	// A table of count sounds of the given sizes (for data the engine does not hold).
	void setBase(byte **base, const uint32 *sizes, int count);
	uint32 property(int prop, uint32 value);
	// The music state into or out of a save; vm (may be null) loads the sounds again.
	void saveOrLoad(Serializer *s, ScummEngine *vm);

	// The sequencer, for tests and the save code.
	IMuseInternal *internal() const { return _target; }

	MidiDriver *_nativeDriver;
	MidiDriver *_adlibDriver;
	byte **_base;
	uint32 _properties[6]; // the values last set

private:
	IMuse(OSystem *syst, IMuseInternal *target);
	static void timerProc(void *param);

	struct TimerContext {
		IMuse *imuse;
		MidiDriver *driver;
	};

	IMuseInternal *_target;
	Common::Mutex _mutex;
	TimerContext _timerContexts[2];
};

} // End of namespace Scumm

#endif
