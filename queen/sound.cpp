// Sound effects and speech samples of the Queen data file, and songs by number.
#include "queen/sound.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "queen/input.h"
#include "queen/music.h"
#include "queen/queen.h"
#include "queen/resource.h"
#include "queen/savegame.h"
#include "sound/audiostream.h"
#include "sound/mp3.h"
#include "sound/vorbis.h"

#include <cstdio>
#include <cstring>

namespace Queen {

// Effect names by effect number - 1; the file is the name followed by ".SB".
const char *const Sound::_sfxName[SFX_COUNT] = {
	"116Bssss", "105assss", "133sssss", "27ssssss", "15ssssss", "79ssssss",
	"96ssssss", "97ssssss", "105sssss", "106sssss", "132sssss", "132Cssss",
	"137Bssss", "138sssss", "137Assss", "61ssssss", "109sssss", "110sssss",
	"111sssss", "77ssssss", "58ssssss", "131Assss", "75ssssss", "135sssss",
	"112sssss", "121sssss", "120sssss", "122sssss", "123Assss", "123Bssss",
	"18ssssss", "138Bssss", "113sssss", "40ssssss", "3sssssss", "4sssssss",
	"11ssssss", "10ssssss", "6sssssss", "7sssssss", "13ssssss", "29ssssss",
	"33ssssss", "24ssssss", "25ssssss", "136sssss", "1006ssss", "36ssssss",
	"37ssssss", "38ssssss", "64ssssss", "48ssssss", "49ssssss", "50ssssss",
	"51ssssss", "52ssssss", "59ssssss", "83ssssss", "70ssssss", "73Asssss",
	"76ssssss", "74Asssss", "80ssssss", "114assss", "1007ssss", "101sssss",
	"103sssss", "125sssss", "126sssss", "127sssss", "128sssss", "129sssss",
	"71ssssss", "119sssss", "93ssssss", "42Bsssss", "88ssssss", "1001ssss",
	"1002ssss", "1000ssss", "1003ssss", "89ssssss", "5sssssss", "1005ssss",
	"87ssssss", "55Bsssss", "55ssssss", "134sssss", "94ssssss", "95ssssss",
	"103Assss", "21ssssss", "21Csssss", "44ssssss", "68ssssss", "60Bsssss",
	"115sssss", "56ssssss", "85ssssss", "81ssssss", "1027ssss", "41Bsssss",
	"73ssssss", "14ssssss", "17ssssss", "1004ssss", "1008ssss", "1009ssss",
	"1010ssss", "1011ssss", "1012ssss", "1013ssss", "1014ssss", "1015ssss",
	"1016ssss", "1017ssss", "1018ssss", "1019ssss", "1020ssss", "84ssssss",
	"1021ssss", "1022ssss", "26ssssss", "60ssssss", "1023ssss", "1024ssss",
	"1025ssss", "35ssssss", "1026ssss", "1028ssss", "1029ssss", "1030ssss",
	"1031ssss", "1032ssss", "1033ssss", "1034ssss",
};

Sound::Sound(Audio::Mixer *mixer, QueenEngine *vm)
    : _mixer(mixer), _vm(vm), _sfxToggle(true), _speechToggle(true), _musicToggle(true), _speechSfxExists(false),
      _lastOverride(0), _sfxHandle(-1), _speechHandle(-1) {
}

// Picks the sfxPlay() implementation that matches how the samples are stored. The object is made
// with new, so the caller owns it. When the mixer isn't ready, SilentSound stands in whatever the
// compression is, so the caller gets an object in every case.
Sound *Sound::makeSoundInstance(Audio::Mixer *mixer, QueenEngine *vm, uint8 compression) {
	if (!mixer->isReady())
		return new SilentSound(mixer, vm);

	switch (compression) {
	case Resource::COMPRESSION_NONE:
		return new SBSound(mixer, vm);
	case Resource::COMPRESSION_MP3:
		return new MP3Sound(mixer, vm);
	case Resource::COMPRESSION_OGG:
		return new OGGSound(mixer, vm);
	case Resource::COMPRESSION_FLAC:
		warning("Using FLAC compressed datafile, but FLAC support not compiled in");
		return new SilentSound(mixer, vm);
	default:
		warning("Unknown compression type");
		return new SilentSound(mixer, vm);
	}
}

// Effects and speech have separate handles, so waiting for one ignores the other. The handle is
// copied before the loop, so the wait is for the sample that was playing on entry.
void Sound::waitFinished(bool isSpeech) {
	const Audio::SoundHandle handle = isSpeech ? _speechHandle : _sfxHandle;
	while (_mixer->isSoundHandleActive(handle))
		_vm->input()->delay(Input::DELAY_SHORT);
}

// Waits first because sfxPlay() is about to reuse the handle: an earlier sample of the same kind
// plays to its end. Afterwards _speechSfxExists is true only if this sample was speech and really
// started; an effect or a failed start clears it.
void Sound::playSound(const char *name, bool isSpeech) {
	waitFinished(isSpeech);
	if (sfxPlay(name, isSpeech ? &_speechHandle : &_sfxHandle))
		_speechSfxExists = isSpeech;
	else
		_speechSfxExists = false;
}

void Sound::playSfx(uint16 sfx, bool isSpeech) {
	// Speech needs both toggles on, effects only the sfx one. Number 0 must return here, because
	// the lookup below uses sfx - 1.
	if ((isSpeech && !speechOn()) || !sfxOn() || sfx == 0)
		return;
	// Effect numbers come from the game data.
	if (sfx > SFX_COUNT) {
		warning("Sound::playSfx(): no sound effect %d", sfx);
		return;
	}
	// Eight name characters, three for .SB and the terminator take 12 of the 13 bytes. Effect 1
	// gives 116Bssss.SB.
	char name[13];
	snprintf(name, sizeof(name), "%s.SB", _sfxName[sfx - 1]);
	playSound(name, isSpeech);
}

void Sound::playSpeech(const char *base, bool isSpeech) {
	if ((isSpeech && !speechOn()) || !sfxOn())
		return;
	char name[13];
	// The limit of 10 includes the terminator, so at most 9 characters of base are copied. That
	// leaves just enough room for the strcat() below: 9 + 3 + 1 = 13.
	snprintf(name, sizeof(name) - 3, "%s", base);
	for (int i = 0; i < 8 && name[i]; ++i) {
		if (name[i] == ' ')
			name[i] = '0';
	}
	strcat(name, ".SB");
	playSound(name, isSpeech);
}

// Maps a song number to a tune number, and the tables then decide between an effect, queued music
// and a switch of the music player. Zero and negative numbers stop the music, even when the music
// toggle is off.
void Sound::playSong(int16 songNum) {
	if (songNum <= 0) {
		_vm->music()->stopSong();
		return;
	}

	const SongData *songs = kSongFull;
	int songCount = kSongFullCount;
	const TuneData *tunes = kTuneFull;
	int tuneCount = kTuneFullCount;
	if (_vm->resource()->isDemo()) {
		if (songNum == 17) {
			_vm->music()->stopSong();
			return;
		}
		songs = kSongDemo;
		songCount = kSongDemoCount;
		tunes = kTuneDemo;
		tuneCount = kTuneDemoCount;
	}

	// Song numbers come from the game data and from save games.
	if (songNum >= songCount) {
		warning("Sound::playSong(): no song %d", songNum);
		return;
	}
	// Tune numbers in the song table count from 1, so an entry of 0 becomes -1 and is caught by
	// the next test. Only the first entry of the list is used here.
	const int16 newTune = (int16)(songs[songNum].tuneList[0] - 1);
	if (newTune < 0 || newTune >= tuneCount) {
		warning("Sound::playSong(): song %d has no tune list", songNum);
		return;
	}

	// A tune with a number in sfx[0] is played as that effect and never reaches the music player.
	// The test stands before musicOn(), so such a song obeys the sfx toggle alone.
	if (tunes[newTune].sfx[0]) {
		if (sfxOn())
			playSfx((uint16)tunes[newTune].sfx[0], false);
		return;
	}

	if (!musicOn())
		return;

	// Only songs with override 1 are remembered in _lastOverride, the value saveState() writes.
	// Kind 2 changes the player but leaves the remembered song alone, and other values do nothing.
	switch (songs[songNum].override) {
	case 1:
		_lastOverride = songNum;
		_vm->music()->queueTuneList(newTune);
		_vm->music()->playMusic();
		break;
	case 2:
		_vm->music()->toggleVChange();
		break;
	default:
		break;
	}
}

void Sound::saveState(byte *&ptr) const {
	WRITE_BE_UINT16(ptr, (uint16)_lastOverride);
	ptr += 2;
}

void Sound::loadState(const SavedGame &game) {
	_lastOverride = game.lastOverride;
}

bool SilentSound::sfxPlay(const char *name, Audio::SoundHandle *soundHandle) {
	(void)name;
	(void)soundHandle;
	// False makes playSound() clear _speechSfxExists, and the handle is left untouched.
	return false;
}

bool SBSound::sfxPlay(const char *name, Audio::SoundHandle *soundHandle) {
	const ResourceEntry *re = _vm->resource()->resourceEntry(name);
	if (!re)
		return false;
	// A sample shorter than its header has nothing to play.
	if (re->size <= SB_HEADER_SIZE) {
		warning("SBSound::sfxPlay(): '%s' holds no samples", name);
		return false;
	}
	uint32 size = 0;
	uint8 *buf = _vm->resource()->loadFile(name, SB_HEADER_SIZE, &size, true);
	// The header was skipped on loading, so buf starts at the first sample. kRawAutoFree hands the
	// buffer to the mixer, which frees it after playback; it must not be freed here.
	_mixer->playRaw(soundHandle, buf, size, SB_RATE, kRawUnsigned | kRawAutoFree, -1, 255, 0, 0, 0,
	                Audio::Mixer::kSoundTypeEffects);
	return true;
}

bool MP3Sound::sfxPlay(const char *name, Audio::SoundHandle *soundHandle) {
	uint32 size = 0;
	Common::File *f = _vm->resource()->giveCompressedSound(name, &size);
	if (!f)
		return false;
	AudioStream *stream = makeMP3Stream(f, size);
	if (!stream)
		return false;
	// The mixer takes over the stream as well, because the true argument asks it to delete the
	// stream when it is done.
	_mixer->playInputStream(Audio::Mixer::kSoundTypeEffects, soundHandle, stream, -1, 255, 0, true, false);
	return true;
}

// Follows the same path as MP3Sound with another decoder. A missing entry or a stream that can't
// be made returns false before the mixer is called.
bool OGGSound::sfxPlay(const char *name, Audio::SoundHandle *soundHandle) {
	uint32 size = 0;
	Common::File *f = _vm->resource()->giveCompressedSound(name, &size);
	if (!f)
		return false;
	AudioStream *stream = makeVorbisStream(f, size);
	if (!stream)
		return false;
	_mixer->playInputStream(Audio::Mixer::kSoundTypeEffects, soundHandle, stream, -1, 255, 0, true, false);
	return true;
}

} // End of namespace Queen
