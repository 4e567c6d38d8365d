// Music: the piece the game asks for, the section's music file and the volume.
//
// This holds the requests the rest of the engine makes of the music; the sequencer that
// plays them through AdLib, General MIDI or MT-32 (its device subclasses and channel
// interpreters) comes with the music engine proper, so the music stays silent for now.
#ifndef SKY_MUSICBASE_H
#define SKY_MUSICBASE_H

#include "common/types.h"

namespace Sky {

class Disk;

class MusicBase {
public:
	// fileBase: number of the section-0 music file (60202 AdLib, 60200 MIDI).
	MusicBase(Disk *disk, uint16 fileBase);
	virtual ~MusicBase();

	// Loads the music file of a section (0 the intro, game section + 1 in the game); nothing
	// plays afterwards until a piece is asked for.
	void loadMusicSection(uint8 section);
	// The piece to play from the next poll on, 0 for silence.
	void startMusic(uint16 piece) { _requestedMusic = (uint8)piece; }
	uint8 requestedMusic() const { return _requestedMusic; }
	// 0-127.
	void setMusicVolume(uint16 volume);
	uint16 musicVolume() const { return _volume; }
	bool isMusicPlaying() const { return false; }
	// Stops the playing piece and deletes its channels.
	void dropChannels();
	uint8 currentSection() const { return _section; }

protected:
	Disk *_skyDisk;
	uint16 _fileBase;
	uint16 _volume;
	uint8 _section;
	uint8 _playing;
	volatile uint8 _requestedMusic; // written by the main thread, read by the player

private:
	MusicBase(const MusicBase &);
	MusicBase &operator=(const MusicBase &);
};

} // End of namespace Sky

#endif
