// Sound effects and speech: the section's sample file, the effect table, the delayed-effect
// queue and the speech files, played through the mixer.
#include "sky/sound.h"

#include "common/debug.h"
#include "common/endian.h"
#include "sky/disk.h"
#include "sky/logic.h"
#include "sky/sky.h"
#include "sound/audiostream.h"

#include <cstdlib>
#include <cstring>

namespace Sky {

namespace {

const uint16 kFirstSoundFile = 60203;
const uint32 kDriverHeaderSize = 51; // up to the sample table offset
const uint32 kSampleRowSize = 8;
const uint32 kSpeechHeaderSize = 22;
const uint16 kFirstSpeechFile = 50000;
const uint8 kSfxQueued = 0x80;
const uint8 kSfxSaved = 0x20;
const uint8 kAllRooms = 255;

// One entry per game sound 256-394: sample, flags (bit 7 queued with the delay in bits
// 0-6, bit 5 remembered), then rows {room, volume with AdLib, volume with MIDI} ended by
// room 255; a list that starts with room 255 holds for every room.
struct SfxEntry {
	// Bit 5 of flags means "remembered" only while bit 7 is clear. In a queued entry it belongs to
	// the delay: 0xA2 waits 34 frames and is not remembered.
	uint8 sample;
	uint8 flags;
	// Eight rows of three bytes and the closing 255 fill the array exactly, as the entry for sound
	// 356 does. A longer list needs a larger array.
	uint8 rooms[25];
};

// The position in the table is the sound number less 256, so entries can't be removed or
// reordered. Entries with room 200 as their only row stay silent in the other rooms.
const SfxEntry kSfxInfo[] = {
	{5, 0x00, {0, 50, 100, 255}}, // 256
	{6, 0x00, {0, 40, 40, 255}}, // 257
	{17, 0x20, {1, 127, 127, 255}}, // 258
	{5, 0x00, {255, 127, 127, 255}}, // 259
	{19, 0x20, {255, 60, 60, 255}}, // 260
	{10, 0x00, {255, 127, 127, 255}}, // 261
	{20, 0x20, {255, 60, 60, 255}}, // 262
	{6, 0x00, {255, 127, 127, 255}}, // 263
	{6, 0x00, {20, 127, 127, 21, 127, 127, 255}}, // 264
	{13, 0x00, {255, 127, 127, 255}}, // 265
	{11, 0x00, {255, 127, 127, 255}}, // 266
	{12, 0x00, {255, 127, 127, 255}}, // 267
	{14, 0x00, {255, 127, 127, 255}}, // 268
	{18, 0x00, {29, 127, 127, 28, 127, 127, 255}}, // 269
	{17, 0x00, {29, 127, 127, 255}}, // 270
	{21, 0x20, {255, 127, 127, 255}}, // 271
	{1, 0x00, {28, 63, 63, 29, 63, 63, 31, 63, 63, 255}}, // 272
	{8, 0x20, {2, 63, 63, 255}}, // 273
	{0, 0x00, {200, 127, 127, 255}}, // 274
	{4, 0x20, {3, 127, 127, 2, 127, 127, 255}}, // 275
	{7, 0x20, {4, 60, 60, 2, 20, 20, 255}}, // 276
	{1, 0x20, {255, 30, 30, 255}}, // 277
	{4, 0x00, {15, 127, 127, 7, 127, 127, 6, 60, 60, 12, 60, 60, 13, 60, 60, 255}}, // 278
	{16, 0x00, {7, 127, 127, 255}}, // 279
	{15, 0x00, {7, 127, 127, 255}}, // 280
	{17, 0x00, {7, 63, 63, 255}}, // 281
	{14, 0x20, {7, 127, 127, 29, 127, 127, 255}}, // 282
	{12, 0x00, {255, 127, 127, 255}}, // 283
	{3, 0x00, {255, 127, 127, 255}}, // 284
	{0, 0x00, {200, 127, 127, 255}}, // 285
	{15, 0x00, {255, 127, 127, 255}}, // 286
	{12, 0x00, {255, 127, 127, 255}}, // 287
	{12, 0x00, {255, 127, 127, 255}}, // 288
	{22, 0x00, {255, 127, 127, 255}}, // 289
	{4, 0x00, {12, 127, 127, 255}}, // 290
	{8, 0x00, {255, 127, 127, 255}}, // 291
	{9, 0x83, {255, 127, 127, 255}}, // 292
	{0, 0x00, {200, 127, 127, 255}}, // 293
	{25, 0x82, {255, 127, 127, 255}}, // 294
	{26, 0x82, {255, 100, 100, 255}}, // 295
	{16, 0x00, {255, 127, 127, 255}}, // 296
	{16, 0x00, {255, 127, 127, 255}}, // 297
	{17, 0x00, {7, 63, 63, 255}}, // 298
	{0, 0x00, {200, 127, 127, 255}}, // 299
	{2, 0x00, {255, 127, 127, 255}}, // 300
	{11, 0x00, {255, 127, 127, 255}}, // 301
	{12, 0x00, {255, 127, 127, 255}}, // 302
	{13, 0xA2, {255, 127, 127, 255}}, // 303
	{14, 0x92, {255, 127, 127, 255}}, // 304
	{10, 0xAB, {255, 127, 127, 255}}, // 305
	{21, 0x00, {255, 127, 127, 255}}, // 306
	{1, 0x00, {255, 127, 127, 255}}, // 307
	{1, 0x00, {255, 127, 127, 255}}, // 308
	{1, 0x00, {255, 127, 127, 255}}, // 309
	{2, 0x00, {255, 127, 127, 255}}, // 310
	{3, 0x8A, {255, 127, 127, 255}}, // 311
	{4, 0x00, {255, 127, 127, 255}}, // 312
	{7, 0x89, {255, 127, 127, 255}}, // 313
	{8, 0x85, {255, 127, 127, 255}}, // 314
	{9, 0x20, {255, 127, 127, 255}}, // 315
	{10, 0x87, {255, 127, 127, 255}}, // 316
	{12, 0x20, {80, 127, 127, 72, 127, 127, 255}}, // 317
	{13, 0x86, {255, 127, 127, 255}}, // 318
	{11, 0x00, {255, 127, 127, 255}}, // 319
	{15, 0x00, {255, 127, 127, 255}}, // 320
	{16, 0x00, {255, 127, 127, 255}}, // 321
	{0, 0x00, {200, 127, 127, 255}}, // 322
	{14, 0x87, {255, 127, 127, 255}}, // 323
	{14, 0x8D, {255, 127, 127, 255}}, // 324
	{20, 0x91, {255, 127, 127, 255}}, // 325
	{18, 0x9D, {255, 127, 127, 255}}, // 326
	{0, 0x00, {200, 127, 127, 255}}, // 327
	{0, 0x00, {200, 127, 127, 255}}, // 328
	{0, 0x00, {200, 127, 127, 255}}, // 329
	{17, 0x00, {255, 127, 127, 255}}, // 330
	{0, 0x00, {200, 127, 127, 255}}, // 331
	{28, 0x00, {255, 127, 127, 255}}, // 332
	{3, 0x88, {255, 127, 127, 255}}, // 333
	{13, 0x85, {255, 127, 127, 255}}, // 334
	{4, 0x86, {255, 127, 127, 255}}, // 335
	{6, 0x96, {255, 127, 127, 255}}, // 336
	{7, 0x84, {255, 127, 127, 255}}, // 337
	{10, 0x00, {255, 127, 127, 255}}, // 338
	{16, 0x00, {31, 127, 127, 30, 40, 40, 32, 40, 40, 33, 40, 40, 255}}, // 339
	{15, 0x00, {255, 127, 127, 255}}, // 340
	{17, 0x00, {255, 127, 127, 255}}, // 341
	{19, 0x8D, {255, 60, 60, 255}}, // 342
	{16, 0x00, {38, 127, 127, 255}}, // 343
	{3, 0x88, {255, 127, 127, 255}}, // 344
	{3, 0x88, {255, 127, 127, 255}}, // 345
	{18, 0x20, {255, 127, 127, 255}}, // 346
	{19, 0x90, {255, 90, 90, 255}}, // 347
	{19, 0x93, {255, 127, 127, 255}}, // 348
	{22, 0x00, {255, 127, 127, 255}}, // 349
	{23, 0x00, {255, 127, 127, 255}}, // 350
	{0, 0x00, {200, 127, 127, 255}}, // 351
	{0, 0x00, {200, 127, 127, 255}}, // 352
	{15, 0x00, {255, 127, 127, 255}}, // 353
	{0, 0x00, {200, 127, 127, 255}}, // 354
	{0, 0x00, {200, 127, 127, 255}}, // 355
	{23, 0x8B, {67, 60, 60, 68, 60, 60, 69, 60, 60, 77, 20, 20, 78, 50, 50, 79, 70, 70, 80, 127, 127, 81, 60, 60, 255}}, // 356
	{22, 0x20, {255, 127, 127, 255}}, // 357
	{0, 0x00, {200, 127, 127, 255}}, // 358
	{0, 0x00, {200, 127, 127, 255}}, // 359
	{0, 0x00, {200, 127, 127, 255}}, // 360
	{0, 0x00, {200, 127, 127, 255}}, // 361
	{0, 0x00, {200, 127, 127, 255}}, // 362
	{0, 0x00, {200, 127, 127, 255}}, // 363
	{0, 0x00, {200, 127, 127, 255}}, // 364
	{0, 0x00, {200, 127, 127, 255}}, // 365
	{5, 0x00, {96, 127, 127, 255}}, // 366
	{7, 0x00, {255, 127, 127, 255}}, // 367
	{8, 0x00, {255, 127, 127, 255}}, // 368
	{0, 0x00, {200, 127, 127, 255}}, // 369
	{0, 0x00, {200, 127, 127, 255}}, // 370
	{3, 0x00, {255, 127, 127, 255}}, // 371
	{0, 0x00, {200, 127, 127, 255}}, // 372
	{19, 0x00, {255, 127, 127, 255}}, // 373
	{0, 0x00, {200, 127, 127, 255}}, // 374
	{0, 0x00, {200, 127, 127, 255}}, // 375
	{0, 0x00, {200, 127, 127, 255}}, // 376
	{0, 0x00, {200, 127, 127, 255}}, // 377
	{0, 0x00, {200, 127, 127, 255}}, // 378
	{0, 0x00, {200, 127, 127, 255}}, // 379
	{11, 0x20, {18, 20, 20, 255}}, // 380
	{11, 0x20, {18, 63, 63, 255}}, // 381
	{11, 0x20, {18, 63, 63, 255}}, // 382
	{11, 0x20, {18, 127, 127, 255}}, // 383
	{0, 0x00, {200, 127, 127, 255}}, // 384
	{0, 0x00, {200, 127, 127, 255}}, // 385
	{20, 0x20, {255, 60, 60, 255}}, // 386
	{0, 0x00, {200, 127, 127, 255}}, // 387
	{0, 0x00, {200, 127, 127, 255}}, // 388
	{0, 0x00, {200, 127, 127, 255}}, // 389
	{0, 0x00, {200, 127, 127, 255}}, // 390
	{0, 0x00, {200, 127, 127, 255}}, // 391
	{0, 0x00, {200, 127, 127, 255}}, // 392
	{0, 0x00, {200, 127, 127, 255}}, // 393
	{15, 0x00, {255, 127, 127, 255}}, // 394
};

// Speech file numbers of the text sections 0-7.
const uint16 kSpeechBase[8] = {0, 600, 1100, 2430, 3380, 4530, 5080, 5230};

// Gives the place in the sound file where the driver header begins. In version 109 it depends on
// the section, in the others it does not.
uint32 driverHeaderOffset(uint8 section) {
	if (SkyEngine::_systemVars.gameVersion == 109)
		return section == 0 ? 120 : 124;
	return 126;
}

} // End of anonymous namespace

// An entry with framesLeft 0 is free, so zeroing the array empties the queue.
Sound::QueueEntry Sound::_fxQueue[kNumQueueEntries];

Sound::Sound(Audio::Mixer *mixer, Disk *disk, uint8 volume)
    : _mixer(mixer), _ingameSound0(-1), _ingameSound1(-1), _ingameSpeech(-1), _sfxCount(0), _skyDisk(disk),
      _sfxTableOffset(0), _soundData(nullptr), _soundSize(0), _fxVolume(volume) {
	// 0xFFFF marks a channel with no sound to remember.
	_savedSounds[0] = _savedSounds[1] = 0xFFFF;
	// A queue left by an earlier engine would name samples of a file that is gone.
	memset(_fxQueue, 0, sizeof(_fxQueue));
}

// The mixer plays effects straight from _soundData, so it must be stopped before the buffer is
// freed.
Sound::~Sound() {
	_mixer->stopAll();
	free(_soundData);
}

// Replaces the sample file: section 2 loads file 60211. Playback stops before the old buffer is
// freed, because the mixer may still be reading from it. The fields are cleared at once, so a
// failed load leaves no count or offset that belongs to the old file.
void Sound::loadSoundSection(uint8 section) {
	fnStopFx();
	_mixer->stopAll();
	free(_soundData);
	_soundData = nullptr;
	_soundSize = 0;
	_sfxCount = 0;
	_sfxTableOffset = 0;

	// A missing file leaves the section silent (playSound warns); a wrong one is fatal.
	const uint16 fileNr = (uint16)(kFirstSoundFile + 4 * section);
	byte *data = _skyDisk->loadFile(fileNr);
	if (data) {
		const uint32 size = _skyDisk->lastLoadSize();
		const uint32 header = driverHeaderOffset(section);
		// Makes sure that the header bytes read below, up to the table offset at 49 and 50, lie
		// inside the file.
		if (size < header + kDriverHeaderSize)
			error("Unknown sounddriver version!");
		const byte *drv = data + header;
		if (drv[0] != 60 || drv[39] != 141 || drv[40] != 30 || drv[47] != 141 || drv[48] != 54)
			error("Unknown sounddriver version!");
		_soundData = data;
		_soundSize = size;
		_sfxCount = drv[1];
		// The table offset counts from the start of the file, not from the driver header.
		_sfxTableOffset = READ_LE_UINT16(drv + 49);
		if ((uint32)_sfxTableOffset + kSampleRowSize * _sfxCount > size) {
			// Keeps only the rows that fit: a file of 1000 bytes with its table at 904 has room
			// for 96 / 8 = 12 rows, whatever the header says. A table that starts past the end
			// gives 0, and playSound then ignores each sample.
			const uint32 fit = _sfxTableOffset < size ? (size - _sfxTableOffset) / kSampleRowSize : 0;
			warning("Sound::loadSoundSection: file %d holds %d of its %d samples", fileNr, (int)fit, _sfxCount);
			_sfxCount = (uint8)fit;
		}
	}

	// After a restore, entries already waiting in the queue survive the load; otherwise they would
	// play samples of the new file under old numbers.
	if (!(SkyEngine::_systemVars.flags & kFlagGameRestored))
		memset(_fxQueue, 0, sizeof(_fxQueue));
}

// Starts a sample on channel 0 or 1, whose mixer id is the same number. The channel is silenced
// before the checks, so a sample that can't be played still cuts off the one before it.
void Sound::playSound(uint16 sample, uint16 volume, uint8 channel) {
	Audio::SoundHandle *handle = channel == 0 ? &_ingameSound0 : &_ingameSound1;
	const int id = channel == 0 ? 0 : 1;
	_mixer->stopID(id);

	if (!_soundData) {
		warning("Sound::playSound(%04X, %04X) called with a section having been loaded", sample, volume);
		return;
	}
	// Rows 0 to count - 1 exist; the row at the count would be read past the table.
	if (sample >= _sfxCount) {
		debug(5, "Sound::playSound %d ignored, only %d sfx in file", sample, _sfxCount);
		return;
	}
	// Turns the 0-127 scale of the effect table into the mixer's range: 127 becomes 254.
	volume = (uint16)((volume & 0x7F) << 1);

	const byte *row = _soundData + _sfxTableOffset + kSampleRowSize * sample;
	// The row's first word counts units of 16 bytes from the table offset, so 32 means 512 bytes
	// after it. These words are big-endian, unlike the table offset itself.
	const uint32 start = (uint32)_sfxTableOffset + 16 * (uint32)READ_BE_UINT16(row);
	uint32 size = READ_BE_UINT16(row + 2);
	const uint32 loopLength = READ_BE_UINT16(row + 6);
	if (start >= _soundSize || !size) {
		warning("Sound::playSound: sample %d lies outside its file", sample);
		return;
	}
	// Written as a subtraction from the file size, which can't wrap because start was checked to
	// lie below it.
	if (size > _soundSize - start) {
		warning("Sound::playSound: sample %d is cut short by the end of its file", sample);
		size = _soundSize - start;
	}

	byte flags = kRawUnsigned;
	uint32 loopStart = 0, loopEnd = 0;
	if (loopLength) {
		flags |= kRawLoop;
		// The loop covers the tail of the sample: with size 4000 and loop length 1000 it repeats
		// bytes 3000 to 4000. A loop length as long as the sample or longer repeats the whole of
		// it.
		loopStart = loopLength < size ? size - loopLength : 0;
		loopEnd = size;
	}
	_mixer->playRaw(handle, _soundData + start, size, kSampleRate, flags, id, (byte)(volume > 255 ? 255 : volume), 0,
	                loopStart, loopEnd, Audio::Mixer::kSoundTypeEffects);
}

// Looks up a game sound for the present room and either plays it now or queues it. The remembered
// sound of the channel is forgotten before the checks, so even a call that ends up silent clears
// it.
void Sound::fnStartFx(uint32 sound, uint8 channel) {
	channel &= 1;
	_savedSounds[channel] = 0xFFFF;
	// The subtraction is unsigned, so a number below kFirstGameSound wraps to a huge value and
	// fails the same test as one that is too high.
	if (sound - kFirstGameSound > kLastGameSound - kFirstGameSound - 1)
		return;
	if (SkyEngine::_systemVars.flags & kFlagFxOff)
		return;

	const uint8 screen = (uint8)(Logic::_scriptVariables[kVarScreen] & 0xFF);
	// Sound 278 has no row for room 25. There it is replaced by entry 394, which holds for every
	// room and has its own sample.
	if (sound == 278 && screen == 25)
		sound = 394;

	// Clearing the bit of the first game sound gives the table index: 256 becomes 0 and 394
	// becomes 138.
	const SfxEntry &entry = kSfxInfo[sound & ~(uint32)kFirstGameSound];
	const uint8 *row = nullptr;
	if (entry.rooms[0] == kAllRooms) {
		row = entry.rooms;
	} else {
		// Steps from row to row until the room matches or the closing 255 is met. The unused bytes
		// behind it are 0, so without that stop they could pass for room 0.
		for (uint32 i = 0; i + 2 < sizeof(entry.rooms) && entry.rooms[i] != kAllRooms; i += 3) {
			if (entry.rooms[i] == screen) {
				row = entry.rooms + i;
				break;
			}
		}
	}
	if (!row)
		return;

	uint32 volume = _fxVolume;
	if (SkyEngine::_systemVars.flags & kFlagAdlibMusic)
		volume = row[1];
	else if (SkyEngine::_systemVars.flags & kFlagMidiMusic)
		volume = row[2];
	// Scales the table volume by the configured one: 127 at a setting of 192 gives 24384 / 256 =
	// 95, which playSound doubles to 190.
	volume = (volume * _fxVolume) >> 8;

	if (entry.flags & kSfxQueued) {
		for (QueueEntry &q : _fxQueue) {
			if (q.framesLeft)
				continue;
			// Entry 292 has flags 0x83, so it plays on the third call of runFxQueue from now.
			q.framesLeft = entry.flags & 0x7F;
			q.sample = entry.sample;
			q.channel = channel;
			q.volume = (uint8)volume;
			return;
		}
		return; // no free entry: the effect is dropped
	}
	if (entry.flags & kSfxSaved)
		_savedSounds[channel] = (uint16)(entry.sample + (volume << 8));
	playSound(entry.sample, (uint16)volume, channel);
}

// Silences both effect channels and forgets their remembered sounds. Effects still waiting in the
// queue are not touched and start when their time comes.
void Sound::fnStopFx() {
	_mixer->stopID(0);
	_mixer->stopID(1);
	_savedSounds[0] = _savedSounds[1] = 0xFFFF;
}

// Called once a frame by SkyEngine::runFrame, so delays count frames. The entry reaches 0, and so
// becomes free, on the very call that plays it.
void Sound::runFxQueue() {
	for (QueueEntry &q : _fxQueue) {
		if (!q.framesLeft)
			continue;
		if (--q.framesLeft == 0)
			playSound(q.sample, q.volume, q.channel);
	}
}

// Replaces the queue with the remembered sounds, at most one for each channel. A delay of 1 makes
// them start at the next runFxQueue call, with their stored volume passed straight to playSound.
void Sound::requeueSavedSounds() {
	memset(_fxQueue, 0, sizeof(_fxQueue));
	uint32 next = 0;
	for (uint8 channel = 0; channel < 2; channel++) {
		if (_savedSounds[channel] == 0xFFFF)
			continue;
		QueueEntry &q = _fxQueue[next++];
		q.framesLeft = 1;
		q.sample = (uint8)(_savedSounds[channel] & 0xFF);
		q.channel = channel;
		q.volume = (uint8)(_savedSounds[channel] >> 8);
	}
}

// Text 20905 is section 5, entry 425, and gives 50000 + 4530 + 425 = 54955. The result 0 means
// that the section has no speech.
uint16 Sound::speechFileNumber(uint16 textNum) {
	const uint16 section = textNum >> 12;
	if (section >= ARRAYSIZE(kSpeechBase))
		return 0;
	return (uint16)(kFirstSpeechFile + kSpeechBase[section] + (textNum & 0xFFF));
}

// Returns true only once the speech has been handed to the mixer. False covers speech being
// switched off, a section or file without speech, a file with no samples after its header, and
// lack of memory.
bool Sound::playSpeech(uint16 textNum) {
	if (!(SkyEngine::_systemVars.flags & kFlagAllowSpeech))
		return false;
	const uint16 fileNum = speechFileNumber(textNum);
	if (!fileNum) {
		debug(9, "Text %d is in section %d, which has no speech", textNum, textNum >> 12);
		return false;
	}
	byte *file = _skyDisk->loadFile(fileNum);
	if (!file) {
		debug(9, "File %d (speechFile %d from section %d) wasn't found", fileNum, textNum & 0xFFF, textNum >> 12);
		return false;
	}
	const uint32 loaded = _skyDisk->lastLoadSize();
	// The length at offset 12 includes the 22 header bytes, so 5022 means 5000 samples. A file too
	// short to have a header counts as 0 and is rejected below.
	uint32 total = loaded >= kSpeechHeaderSize ? READ_LE_UINT16(file + 12) : 0;
	if (total > loaded) {
		warning("Sound::playSpeech: speech file %d is shorter than its header says", fileNum);
		total = loaded;
	}
	if (total <= kSpeechHeaderSize) {
		free(file);
		return false;
	}
	const uint32 size = total - kSpeechHeaderSize;
	// The samples get a block of their own because kRawAutoFree passes ownership to the mixer, and
	// a pointer into the middle of the file buffer could not be freed.
	byte *samples = (byte *)malloc(size);
	if (!samples) {
		free(file);
		return false;
	}
	memcpy(samples, file + kSpeechHeaderSize, size);
	free(file);

	uint rate = kSampleRate;
	if (SkyEngine::_systemVars.gameVersion == 368 && (textNum == 20905 || textNum == 20906))
		rate = 22050;
	_mixer->stopID(kSpeechId);
	_mixer->playRaw(&_ingameSpeech, samples, size, rate, kRawUnsigned | kRawAutoFree, kSpeechId, 255, 0, 0, 0,
	                Audio::Mixer::kSoundTypeEffects);
	return true;
}

void Sound::stopSpeech() {
	_mixer->stopID(kSpeechId);
}

bool Sound::isSpeechPlaying() {
	return _mixer->isSoundHandleActive(_ingameSpeech);
}

// Pauses the two effect channels only; a speech line in progress has its own id and goes on.
void Sound::fnPauseFx() {
	_mixer->pauseID(0, true);
	_mixer->pauseID(1, true);
}

void Sound::fnUnPauseFx() {
	_mixer->pauseID(0, false);
	_mixer->pauseID(1, false);
}

} // End of namespace Sky
