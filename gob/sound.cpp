// Sound and palette fades: samples through the mixer with repeats, the looping list, the
// PC-speaker square wave and the stepwise palette fades.
#include "gob/sound.h"

#include "common/debug.h"
#include "gob/dataio.h"
#include "gob/game.h"
#include "gob/global.h"
#include "gob/gob.h"
#include "gob/parse.h"
#include "gob/util.h"
#include "gob/video.h"

#include <cstdlib>
#include <cstring>

namespace Gob {

// Samples go from file data to mixer channels: snd_playSample starts the first play and lists a
// repeated sample, and snd_loopSounds restarts a listed one once its channel falls silent, so
// repeats advance only when that is called. The speaker tone is a single shared stream whose note
// the main thread sets while the mixer reads it. Palette fades move vid_curPalette towards the
// pal_toFade tables by pal_fadeStepSize at a time; pal_fade fills both before it calls
// pal_fadeStep in a loop.
Snd_SoundDesc *snd_loopingSounds[kLoopingSlots];
SquareWaveStream snd_speakerStream;
Audio::SoundHandle snd_speakerHandle = -1;
uint32 snd_soundEndTimeKey;
int16 snd_soundStopVal;
byte pal_toFadeRed[256], pal_toFadeGreen[256], pal_toFadeBlue[256];
int16 pal_fadeStepSize = 2;

namespace {

Audio::Mixer *mixer() { return g_gobEngine ? g_gobEngine->_mixer : nullptr; }

bool playing(Audio::SoundHandle handle) {
	Audio::Mixer *m = mixer();
	return m && handle != -1 && m->isSoundHandleActive(handle);
}

// The mixer writes the channel into desc->handle, which is how playing() later finds out whether
// this sample still sounds. Without a mixer, data, size or positive rate it returns silently and
// leaves the handle as it was.
void startChannel(Snd_SoundDesc *desc, int16 frequency) {
	Audio::Mixer *m = mixer();
	if (!m || !desc->data || desc->size <= 0 || frequency <= 0)
		return;
	m->playRaw(&desc->handle, desc->data, (uint32)desc->size, (uint)frequency, 0, -1, 255, 0, 0, 0,
	           Audio::Mixer::kSoundTypeEffects);
}

} // End of anonymous namespace

SquareWaveStream::SquareWaveStream()
    : _rate(22050), _beepForever(0), _halfWaveLength(0), _position(0), _remainingSamples(0), _sampleValue(6000) {}

// freq must be above 0, since it divides the rate; snd_speakerOn refuses the others. At 22050
// samples per second, 440 Hz gives 22050 / 880 = 25 samples per half wave, and 50 ms gives 1102
// samples.
void SquareWaveStream::playNote(int freq, int32 length, uint rate) {
	std::lock_guard<std::mutex> guard(_lock);
	_rate = rate;
	_halfWaveLength = rate / (2 * (uint)freq);
	if (_halfWaveLength == 0)
		_halfWaveLength = 1; // above half the output rate the tone flips every sample
	_position = 0;
	_sampleValue = 6000;
	if (length == -1) {
		// Any count but 0 keeps the stream alive; readBuffer does not lower it while _beepForever
		// is set, so the tone lasts until stop() or another note.
		_remainingSamples = 1;
		_beepForever = 1;
	} else {
		// The product needs 64 bits: 22050 x 200000 ms already passes the 32-bit range. A negative
		// length other than -1 gives no samples.
		_remainingSamples = (uint32)((uint64)rate * (uint32)(length < 0 ? 0 : length) / 1000);
		_beepForever = 0;
	}
}

void SquareWaveStream::stop() {
	std::lock_guard<std::mutex> guard(_lock);
	_remainingSamples = 0;
	_beepForever = 0;
}

// Returns fewer samples than asked once the note runs out. Position and sign are kept between
// calls, so the wave goes on unbroken from one buffer to the next.
int SquareWaveStream::readBuffer(int16 *buffer, int numSamples) {
	std::lock_guard<std::mutex> guard(_lock);
	int written = 0;
	while (written < numSamples && _remainingSamples != 0) {
		buffer[written++] = _sampleValue;
		if (++_position >= _halfWaveLength) {
			_position = 0;
			_sampleValue = (int16)-_sampleValue;
		}
		if (!_beepForever)
			_remainingSamples--;
	}
	return written;
}

bool SquareWaveStream::isDrained() const {
	std::lock_guard<std::mutex> guard(_lock);
	return _remainingSamples == 0;
}

// Empties the looping list without freeing the descriptors, which stay with whoever loaded them.
void snd_reset() {
	for (Snd_SoundDesc *&s : snd_loopingSounds)
		s = nullptr;
	snd_speakerStream.stop();
	snd_speakerHandle = -1;
	snd_soundEndTimeKey = 0;
	snd_soundStopVal = 0;
	memset(pal_toFadeRed, 0, sizeof(pal_toFadeRed));
	memset(pal_toFadeGreen, 0, sizeof(pal_toFadeGreen));
	memset(pal_toFadeBlue, 0, sizeof(pal_toFadeBlue));
	pal_fadeStepSize = 2;
}

// repCount is the total number of plays: 3 starts one now and leaves 2 for snd_loopSounds. A
// frequency of 0 takes the descriptor's own.
void snd_playSample(Snd_SoundDesc *sndDesc, int16 repCount, int16 frequency) {
	if (!sndDesc)
		return;
	if (frequency == 0)
		frequency = sndDesc->frequency;
	// A sample that still sounds is not restarted; it only gets the new count and rate, and the
	// rate takes effect at its next start.
	if (!playing(sndDesc->handle))
		startChannel(sndDesc, frequency);
	sndDesc->repCount = (int16)(repCount - 1);
	sndDesc->frequency = frequency;
	// A single play needs no slot. If the sample is already listed, its count is now below 1 and
	// snd_loopSounds drops it when it falls silent.
	if (repCount < 2)
		return;
	for (Snd_SoundDesc *&slot : snd_loopingSounds) {
		if (slot == sndDesc)
			return;
	}
	for (Snd_SoundDesc *&slot : snd_loopingSounds) {
		if (!slot) {
			slot = sndDesc;
			return;
		}
	}
	// The first play has already started by now; only the repeats are lost.
	warning("Looping sounds list is full");
}

// The count drops even when startChannel refuses to start, so a sample that cannot play still
// leaves the list after a few calls.
void snd_loopSounds() {
	for (Snd_SoundDesc *&slot : snd_loopingSounds) {
		if (!slot || playing(slot->handle))
			continue;
		if (slot->repCount < 1) {
			slot = nullptr;
			continue;
		}
		slot->repCount--;
		startChannel(slot, slot->frequency);
	}
}

// The whole file is taken as samples. The descriptor takes over the data and must go back through
// snd_freeSoundData; the result is null when the file or the memory is not there.
Snd_SoundDesc *snd_loadSoundData(const char *path) {
	int32 size = 0;
	byte *data = data_getData(path, &size);
	if (!data)
		return nullptr;
	Snd_SoundDesc *desc = (Snd_SoundDesc *)calloc(1, sizeof(Snd_SoundDesc));
	if (!desc) {
		free(data);
		return nullptr;
	}
	// calloc leaves 0 here, which playing() would take for a real channel.
	desc->handle = -1;
	desc->data = data;
	desc->block = data;
	desc->size = size;
	// The files carry no rate: the games' usual one until a script gives another.
	desc->frequency = 8000;
	return desc;
}

void snd_stopSample(Snd_SoundDesc *sndDesc) {
	if (!sndDesc)
		return;
	Audio::Mixer *m = mixer();
	if (m && sndDesc->handle != -1)
		m->stopHandle(sndDesc->handle);
	sndDesc->handle = -1;
	// A slot left behind would let snd_loopSounds start the sample again, or read the descriptor
	// after it is freed.
	for (Snd_SoundDesc *&slot : snd_loopingSounds)
		if (slot == sndDesc)
			slot = nullptr;
}

void snd_freeSoundData(Snd_SoundDesc *sndDesc) {
	if (!sndDesc)
		return;
	// The channel has to stop before its samples are freed, as the mixer may still be reading
	// them.
	snd_stopSample(sndDesc);
	free(sndDesc->block);
	free(sndDesc);
}

void snd_speakerOn(int16 frequency, int32 length) {
	if (frequency <= 0) {
		warning("snd_speakerOn: frequency %d refused", frequency);
		return;
	}
	Audio::Mixer *m = mixer();
	if (!m)
		return;
	// The note is set before the stream is attached, so the mixer does not find it drained. If the
	// stream is already playing, the new note simply replaces the old one.
	snd_speakerStream.playNote(frequency, length, m->getOutputRate());
	if (!m->isSoundHandleActive(snd_speakerHandle))
		m->playInputStream(Audio::Mixer::kSoundTypeEffects, &snd_speakerHandle, &snd_speakerStream, -1, 255, 0, false,
		                   false);
}

void snd_speakerOff() {
	Audio::Mixer *m = mixer();
	if (m && snd_speakerHandle != -1)
		m->stopHandle(snd_speakerHandle);
	snd_speakerHandle = -1;
	snd_speakerStream.stop();
}

void snd_stopSound(int16 arg) { (void)arg; }

void snd_playComposition(Snd_SoundDesc **sndDescs, int16 *composition, int16 freqVal) {
	(void)sndDescs;
	(void)composition;
	(void)freqVal;
}

void inter_playSound() {
	const int16 slot = parse_parseValExpr();
	int16 repCount = parse_parseValExpr();
	const int16 frequency = parse_parseValExpr();
	snd_stopSound(0);
	snd_soundEndTimeKey = 0;
	if (slot < 0 || slot >= kSoundSlots || !game_soundSamples[slot])
		return;
	Snd_SoundDesc *desc = game_soundSamples[slot];
	// A negative count asks for a timed sound: its sign is dropped and an end time is noted. It is
	// skipped altogether when soundFlags is below 2.
	if (repCount < 0) {
		if (soundFlags < 2)
			return;
		repCount = (int16)-repCount;
		const int32 f = frequency != 0 ? frequency : desc->frequency;
		if (f <= 0) {
			warning("inter_playSound: %s: timed sound %d has no frequency", game_curTotFile, slot);
			return;
		}
		// The end lies half a sample before the last play finishes. With 8000 bytes at 8000 Hz and
		// 2 plays: (16000 - 4000) x 1000 / 8000 = 1500 ms from now.
		snd_soundEndTimeKey =
		    util_getTimeKey() + (uint32)(((int64)repCount * desc->size - desc->size / 2) * 1000 / f);
		// Half the sample's length in tenths of a second: 4000 x 10 / 8000 = 5 for the same sound.
		snd_soundStopVal = (int16)((desc->size / 2) * 10 / f);
	}
	snd_playSample(desc, repCount, frequency);
}

void inter_stopSound() {
	snd_stopSound(parse_parseValExpr());
	snd_soundEndTimeKey = 0;
}

void inter_playComposition() {
	const int32 dataVar = parse_parseVarIndex();
	const int16 freqVal = parse_parseValExpr();
	(void)dataVar;
	snd_playComposition(game_soundSamples, nullptr, freqVal);
}

// Moves by one step and lands exactly on the target when it is a step or less away: with a step of
// 2, 10 towards 13 gives 12, then 13.
byte pal_fadeColor(byte from, byte to) {
	// Compared in int: an 8-bit step would wrap past 0 and never arrive.
	const int step = pal_fadeStepSize;
	if ((int)to < (int)from - step)
		return (byte)(from - step);
	if ((int)to > (int)from + step)
		return (byte)(from + step);
	return to;
}

// Returns true once nothing is left to fade. oper 0 moves the three components together, 1 to 3
// only red, green or blue; other values return true at once, which ends a caller's loop.
bool pal_fadeStep(int16 oper) {
	if (colorCount != 256)
		error("pal_fadeStep: Only 256 color mode is supported!");
	if (oper == 0) {
		bool stop = true;
		if (vid_setAllPalette) {
			for (int i = 0; i < 256; i++) {
				const byte r = pal_fadeColor(vid_curPalette[i * 3], pal_toFadeRed[i]);
				const byte g = pal_fadeColor(vid_curPalette[i * 3 + 1], pal_toFadeGreen[i]);
				const byte b = pal_fadeColor(vid_curPalette[i * 3 + 2], pal_toFadeBlue[i]);
				// Only changed entries are written, and a step that changed something returns
				// false, so the end is reported one call after the colours arrive.
				if (r != vid_curPalette[i * 3] || g != vid_curPalette[i * 3 + 1] || b != vid_curPalette[i * 3 + 2]) {
					vid_setPalElem((int16)i, (char)r, (char)g, (char)b, -1, videoMode);
					stop = false;
				}
			}
			return stop;
		}
		for (int i = 0; i < 16; i++) {
			vid_setPalElem((int16)i, (char)pal_fadeColor(vid_curPalette[i * 3], pal_toFadeRed[i]),
			               (char)pal_fadeColor(vid_curPalette[i * 3 + 1], pal_toFadeGreen[i]),
			               (char)pal_fadeColor(vid_curPalette[i * 3 + 2], pal_toFadeBlue[i]), -1, videoMode);
			// Reads back vid_curPalette, so the fade ends here only because vid_setPalElem has
			// stored the new colour there.
			if (vid_curPalette[i * 3] != pal_toFadeRed[i] || vid_curPalette[i * 3 + 1] != pal_toFadeGreen[i] ||
			    vid_curPalette[i * 3 + 2] != pal_toFadeBlue[i])
				stop = false;
		}
		return stop;
	}
	if (oper >= 1 && oper <= 3) {
		const byte *target = oper == 1 ? pal_toFadeRed : (oper == 2 ? pal_toFadeGreen : pal_toFadeBlue);
		const int c = oper - 1;
		bool stop = true;
		for (int i = 0; i < 16; i++) {
			byte rgb[3] = {vid_curPalette[i * 3], vid_curPalette[i * 3 + 1], vid_curPalette[i * 3 + 2]};
			rgb[c] = pal_fadeColor(rgb[c], target[i]);
			vid_setPalElem((int16)i, (char)rgb[0], (char)rgb[1], (char)rgb[2], -1, videoMode);
			if (rgb[c] != target[i])
				stop = false;
		}
		return stop;
	}
	return true;
}

// A negative fade is the step size and adds no pause: -4 moves 4 at a time. A positive one is the
// pause in ms between steps of 2, used only when allColors is 0. A null palDesc fades to black.
void pal_fade(PalDesc *palDesc, int16 fade, int16 allColors) {
	pal_fadeStepSize = fade < 0 ? (int16)-fade : 2;
	if (pal_fadeStepSize == 0)
		pal_fadeStepSize = 2;
	if (colorCount < 256) {
		if (palDesc)
			vid_setFullPalette(palDesc);
		return;
	}
	const int count = vid_setAllPalette ? 256 : 16;
	for (int i = 0; i < 256; i++) {
		// Without a palette, or past the 16 colours in use, the target is black.
		const bool given = palDesc && palDesc->vgaPal && i < count;
		pal_toFadeRed[i] = given ? (byte)(palDesc->vgaPal[i * 3] & 0x3F) : 0;
		pal_toFadeGreen[i] = given ? (byte)(palDesc->vgaPal[i * 3 + 1] & 0x3F) : 0;
		pal_toFadeBlue[i] = given ? (byte)(palDesc->vgaPal[i * 3 + 2] & 0x3F) : 0;
	}
	// Components are 6-bit: 64 steps always arrive.
	if (allColors == 0) {
		// At a step size of 1 the longest way, 63, takes 63 steps, and the 64th lets pal_fadeStep
		// report that nothing changed.
		for (int step = 0; step < 64 && !util_quitRequested; step++) {
			util_updateScreen();
			const bool done = pal_fadeStep(0);
			if (fade > 0)
				util_delay(fade);
			if (done)
				break;
		}
	} else {
		// Red arrives first, then green, then blue, with up to 64 steps for each.
		for (int16 oper = 1; oper <= 3; oper++)
			for (int step = 0; step < 64 && !util_quitRequested; step++) {
				util_updateScreen();
				if (pal_fadeStep(oper))
					break;
			}
	}
	// Sets the final palette even when a quit cut the fade short.
	if (palDesc)
		vid_setFullPalette(palDesc);
	else
		util_clearPalette();
}

} // End of namespace Gob
