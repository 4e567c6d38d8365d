// Music: the piece the game asks for, the section's music file and the volume.
#include "sky/musicbase.h"

namespace Sky {

MusicBase::MusicBase(Disk *disk, uint16 fileBase)
    : _skyDisk(disk), _fileBase(fileBase), _volume(127), _section(0), _playing(0), _requestedMusic(0) {
}

MusicBase::~MusicBase() {
}

void MusicBase::loadMusicSection(uint8 section) {
	dropChannels();
	_section = section;
	_requestedMusic = 0;
	_playing = 0;
}

void MusicBase::setMusicVolume(uint16 volume) {
	_volume = volume > 127 ? 127 : volume;
}

void MusicBase::dropChannels() {
	_playing = 0;
}

} // End of namespace Sky
