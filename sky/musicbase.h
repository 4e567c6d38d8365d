// The music sequencer: a section's music file, the piece the game asks for, the tempo clock
// and the channels, driven 50 times a second by the output device (AdLib, General MIDI or
// MT-32 subclass) from its own thread.
#ifndef SKY_MUSICBASE_H
#define SKY_MUSICBASE_H

#include "common/mutex.h"
#include "common/types.h"
#include "sky/channelbase.h"

#include <atomic>

namespace Sky {

class Disk;

class MusicBase {
public:
	enum { kMaxChannels = 10 };

	explicit MusicBase(Disk *disk);
	// Deletes the channels and frees the music file.
	virtual ~MusicBase();

	// Loads the music file of a section (0 the intro, game section + 1 in the game) and sets
	// the device up for it; nothing plays afterwards until a piece is asked for.
	void loadMusicSection(uint8 section);
	// The piece to play from the next poll on, 0 for silence.
	void startMusic(uint16 piece) { _requestedMusic = (uint8)piece; }
	uint8 requestedMusic() const { return _requestedMusic; }
	// 0-127, handed to every channel.
	void setMusicVolume(uint16 volume);
	uint16 musicVolume() const { return _volume; }
	// Whether any channel of the playing piece still runs.
	bool isMusicPlaying();
	// Stops the playing piece and deletes its channels.
	void dropChannels();
	uint8 currentSection() const { return _section; }

	// One poll of the sequencer, when a music file is loaded. The device calls it 50 times
	// a second; the tests call it directly.
	void musicTick();

	// For the tests and the tools.
	uint8 playing() const { return _playing; }
	uint16 channelCount() const { return _channelCount; }
	uint32 tempoStep() const { return _tempoStep; }
	bool hasMusicData() const { return _musicData != nullptr; }
	// Ticks per poll (16.16) for the two tempo factors.
	static uint32 computeTempoStep(uint8 tempoA, uint8 tempoB);

protected:
	// Finds the music table and the device data in the loaded file.
	virtual void locateMusicData() = 0;
	// Makes the piece's channels from its channel list: the count byte at listPos, then one
	// 16-bit start per channel.
	virtual void createChannels(uint32 listPos) = 0;
	// Sends the file's device set-up (OPL registers, MIDI reset, MT-32 timbres).
	virtual void initDevice() = 0;

	// A poll; the caller holds _mutex and a music file is loaded.
	void pollMusic();
	void dropChannelsLocked();
	// Appends a channel made by createChannels; one past the slots is deleted with a warning.
	void addChannel(ChannelBase *channel);
	MusicData musicData() { return MusicData(_musicData, _musicSize); }

	Disk *_skyDisk;
	byte *_musicData;
	uint32 _musicSize;
	uint16 _tableOffset;
	uint16 _fileBase;
	uint16 _volume;
	uint16 _channelCount;
	uint8 _playing;
	uint8 _section;
	uint8 _tempoA, _tempoB;
	uint32 _tempoStep;
	uint32 _tickClock;
	std::atomic<uint8> _requestedMusic; // written by the main thread, taken up at the next poll
	ChannelBase *_channels[kMaxChannels];
	Common::Mutex _mutex;

private:
	MusicBase(const MusicBase &);
	MusicBase &operator=(const MusicBase &);

	void beginRequestedMusic();
	void updateTempo() { _tempoStep = computeTempoStep(_tempoA, _tempoB); }
};

} // End of namespace Sky

#endif
