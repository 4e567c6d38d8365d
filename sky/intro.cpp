// The introduction: title pictures, full-screen animations, subtitles and timed sound
// effects, music and the CD voice-over, run from built-in command lists; Escape cuts it short.
#include "sky/intro.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "sky/disk.h"
#include "sky/musicbase.h"
#include "sky/screen.h"
#include "sky/sky.h"
#include "sky/sound.h"
#include "sky/struc.h"
#include "sky/text.h"
#include "sound/audiostream.h"

#include <cstdlib>
#include <cstring>

namespace Sky {

namespace {

// Plays the introduction by walking lists of 16-bit words, in which a command is followed by its
// arguments. playIntro loads music and sound, then sends the opening list and the CD or floppy
// list through runCommands, where nextPart performs one command and moves the list pointer past
// its arguments. Pacing hangs on one shared _deadline: waits and fades push it on from its old
// value, so time spent loading or drawing is absorbed. A false result means Escape or a quit event
// and travels up through the callers to end the intro.
typedef IntroPlayer P;

const uint32 kFadeMillis = 640;
// Input is read this often in a wait: each wake costs the handheld about as much as the
// intro's own work, and Escape still ends a wait within a twentieth of a second.
const uint32 kPollMillis = 50;
// Step between two checks on a running sequence, voice or music, and so also the grain of the
// timed commands.
const uint32 kSequenceWait = 50;
const uint32 kScrollFrameMillis = 60;
const uint32 kVoiceDelay = 200;
const uint32 kVoiceHeaderSize = 22;
const uint32 kBgStart = 256;
const uint32 kBgTrail = 512; // the background loop leaves out its first 256 and last 512 bytes
const uint32 kScreenWidth = 320;
const uint32 kScreenHeight = 200;
const uint32 kGamePixels = 320 * 192;
const uint16 kScrollPixelFile = 60100;
const uint16 kScrollFrameFile = 60101;

// kEnd has to close a list, as runCommands has no other length to go by.
const uint16 kOpeningList[] = {
	P::kWait, 3000, P::kFadeDown, P::kShow, 60112, P::kFadeUp, 60113, P::kWait, 8000, P::kFadeDown, P::kShow, 60114,
	P::kFadeUp, 60115, P::kWait, 2000, P::kFadeDown, P::kEnd};

// After kTimedSeq and its file come entries of a frame count, a command and its arguments, closed
// by 0. An entry runs once fewer frames than its count are left, so 1000 means at once for a
// shorter sequence, and the counts go down along the block. In 60089, text 77 is rendered at the
// start, shown below 220 frames and removed below 105, where text 81 takes over. Text 478 stays up
// past the end of 60097 and is removed during 60098.
const uint16 kFloppyList[] = {
	P::kShow, 60081, P::kFadeUp, 60080,
	P::kPlaySeqWait, 60082, P::kPlaySeqWait, 60083, P::kPlaySeqWait, 60084, P::kPlaySeqWait, 60085,
	P::kPlaySeqWait, 60086, P::kScroll,
	P::kTimedSeq, 60087, 136, P::kPlaySample, 1, 70, 90, P::kPlaySample1, 80, 50, P::kPlaySample1, 90,
	5, P::kPlaySample1, 100, 0,
	P::kShow, 60088,
	P::kTimedSeq, 60089, 1000, P::kTextRender, 77, 220, P::kTextShow, 20, 160, 105, P::kTextRemove,
	105, P::kTextRender, 81, 105, P::kTextShow, 170, 86, 35, P::kTextRemove, 35, P::kTextRender, 477,
	35, P::kTextShow, 30, 160, 3, P::kTextRemove, 0,
	P::kShow, 60090,
	P::kTimedSeq, 60091, 1000, P::kPlaySample1, 100, 25, P::kPlaySample1, 110, 15, P::kPlaySample1, 120,
	4, P::kPlaySample1, 127, 0,
	P::kFadeDown, P::kShow, 60093, P::kFadeUp, 60092,
	P::kTimedSeq, 60094, 31, P::kPlaySample, 2, 127, 0,
	P::kWaitMusic, P::kFadeDown, P::kShow, 60096, P::kMusic, 2, P::kFadeUp, 60095,
	P::kTimedSeq, 60097, 1000, P::kTextRender, 478, 13, P::kTextShow, 175, 155, 0,
	P::kTimedSeq, 60098, 131, P::kTextRemove, 131, P::kTextRender, 479, 74, P::kTextShow, 175, 155,
	45, P::kTextRemove, 45, P::kTextRender, 162, 44, P::kTextShow, 175, 155, 4, P::kTextRemove, 0,
	P::kEnd};

// The CD voice-over: each line is started and waited for; the pictures, fades, animations
// and background loops of a scene change while its first line plays.
const uint16 kCdList[] = {
	P::kVoice, 59500, P::kLoadBg, 59499, P::kLoopBg, P::kWaitVoice, P::kVoice, 59504, P::kShow, 59502,
	P::kFadeUp, 59501, P::kStartSeq, 59503, P::kWaitVoice, P::kVoice, 59505, P::kWaitVoice, P::kStopSeq,
	P::kStartSeq, 59506, P::kVoice, 59507, P::kWaitVoice, P::kVoice, 59508, P::kWaitVoice, P::kWaitSeq,
	P::kStartSeq, 59509, P::kVoice, 59510, P::kWaitVoice, P::kVoice, 59511, P::kWaitVoice, P::kWaitSeq,
	P::kStartSeq, 59512, P::kVoice, 59513, P::kWaitVoice, P::kVoice, 59514, P::kWaitVoice, P::kVoice, 59515,
	P::kWaitVoice, P::kWaitSeq, P::kStartSeq, 59516, P::kVoice, 59518, P::kWaitVoice, P::kWaitSeq,
	P::kStartSeq, 59519, P::kVoice, 59520, P::kWaitVoice, P::kVoice, 59523, P::kStopSeq, P::kFadeDown,
	P::kShow, 59522, P::kFadeUp, 59521, P::kWaitVoice, P::kStartSeq, 59524, P::kVoice, 59525, P::kWaitVoice,
	P::kVoice, 59527, P::kWaitVoice, P::kVoice, 59528, P::kWaitVoice, P::kVoice, 59531, P::kStopSeq, P::kFadeDown,
	P::kShow, 59530, P::kFadeUp, 59529, P::kWaitVoice, P::kVoice, 59534, P::kLoadBg, 59497, P::kLoopBg,
	P::kShow, 59532, P::kStartSeq, 59533, P::kWaitVoice, P::kVoice, 59535, P::kWaitVoice, P::kVoice, 59536,
	P::kWaitVoice, P::kVoice, 59539, P::kStopSeq, P::kFadeDown, P::kShow, 59538, P::kFadeUp, 59537, P::kWaitVoice,
	P::kVoice, 59541, P::kShow, 59540, P::kWaitVoice, P::kVoice, 59545, P::kShow, 59542, P::kWaitVoice,
	P::kVoice, 59546, P::kWaitVoice, P::kVoice, 59551, P::kFadeDown, P::kShow, 59550, P::kFadeUp, 59547,
	P::kWaitVoice, P::kVoice, 59554, P::kWaitVoice, P::kVoice, 59556, P::kWaitVoice, P::kStartSeq, 59557,
	P::kVoice, 59558, P::kWaitVoice, P::kVoice, 59561, P::kStopSeq, P::kFadeDown, P::kShow, 59560,
	P::kFadeUp, 59559, P::kWaitVoice, P::kVoice, 59562, P::kWaitVoice, P::kVoice, 59563, P::kWaitVoice,
	P::kVoice, 59565, P::kWaitVoice, P::kVoice, 59566, P::kWaitVoice, P::kVoice, 59567, P::kWaitVoice,
	P::kVoice, 59568, P::kWaitVoice, P::kStartSeq, 59569, P::kVoice, 59570, P::kWaitVoice, P::kVoice, 59574,
	P::kStopSeq, P::kFadeDown, P::kShow, 59572, P::kFadeUp, 59571, P::kWaitVoice, P::kStartSeq, 59575,
	P::kVoice, 59576, P::kWaitVoice, P::kVoice, 59579, P::kStopSeq, P::kFadeDown, P::kLoadBg, 59498, P::kLoopBg,
	P::kShow, 59578, P::kFadeUp, 59577, P::kWaitVoice, P::kVoice, 59581, P::kWaitVoice, P::kVoice, 59583,
	P::kWaitVoice, P::kVoice, 59587, P::kFadeDown, P::kShow, 59585, P::kFadeUp, 59584, P::kWaitVoice,
	P::kVoice, 59588, P::kWaitVoice, P::kStartSeq, 59589, P::kVoice, 59590, P::kWaitVoice, P::kVoice, 59594,
	P::kStopSeq, P::kFadeDown, P::kShow, 59592, P::kFadeUp, 59591, P::kWaitVoice, P::kStartSeq, 59595,
	P::kVoice, 59596, P::kWaitVoice, P::kVoice, 59600, P::kStopSeq, P::kFadeDown, P::kShow, 59598,
	P::kFadeUp, 59597, P::kWaitVoice, P::kVoice, 59602, P::kWaitVoice, P::kVoice, 59606, P::kFadeDown,
	P::kShow, 59604, P::kFadeUp, 59603, P::kStartSeq, 59605, P::kWaitVoice, P::kVoice, 59610, P::kStopSeq,
	P::kFadeDown, P::kShow, 59608, P::kFadeUp, 59607, P::kStartSeq, 59609, P::kWaitVoice, P::kWaitSeq,
	P::kStartSeq, 59611, P::kVoice, 59612, P::kWaitVoice, P::kVoice, 59613, P::kWaitVoice, P::kVoice, 59614,
	P::kWaitVoice, P::kVoice, 59615, P::kWaitVoice, P::kVoice, 59616, P::kWaitVoice, P::kVoice, 59618,
	P::kWaitVoice, P::kVoice, 59621, P::kStopSeq, P::kFadeDown, P::kShow, 59620, P::kFadeUp, 59619, P::kWaitVoice,
	P::kVoice, 59622, P::kWaitVoice, P::kStartSeq, 59623, P::kVoice, 59624, P::kWaitVoice, P::kVoice, 59627,
	P::kStopSeq, P::kFadeDown, P::kShow, 59626, P::kFadeUp, 59625, P::kWaitVoice, P::kVoice, 59628, P::kWaitVoice,
	P::kVoice, 59629, P::kWaitVoice, P::kVoice, 59630, P::kWaitVoice, P::kVoice, 59631, P::kWaitVoice,
	P::kVoice, 59632, P::kWaitVoice, P::kVoice, 59633, P::kWaitVoice, P::kVoice, 59635, P::kWaitVoice,
	P::kVoice, 59639, P::kFadeDown, P::kLoadBg, 59496, P::kLoopBg, P::kShow, 59637, P::kFadeUp, 59636,
	P::kWaitVoice, P::kVoice, 59642, P::kFadeDown, P::kShow, 59641, P::kFadeUp, 59640, P::kWaitVoice,
	P::kStartSeq, 59643, P::kVoice, 59644, P::kWaitVoice, P::kVoice, 59647, P::kStopSeq, P::kFadeDown,
	P::kShow, 59646, P::kFadeUp, 59645, P::kWaitVoice, P::kVoice, 59648, P::kWaitVoice, P::kVoice, 59649,
	P::kWaitVoice, P::kFadeDown, P::kLoadBg, 59495, P::kPlayBg, P::kShow, 59651, P::kFadeUp, 59650,
	P::kWait, 2000, P::kVoice, 59654, P::kFadeDown, P::kShow, 59653, P::kFadeUp, 59652, P::kWaitVoice,
	P::kVoice, 59655, P::kWaitVoice, P::kVoice, 59656, P::kWaitVoice, P::kVoice, 59659, P::kFadeDown,
	P::kLoadBg, 59494, P::kLoopBg, P::kShow, 59658, P::kFadeUp, 59657, P::kWaitVoice, P::kVoice, 59660,
	P::kWaitVoice, P::kVoice, 59663, P::kFadeDown, P::kStopBg, P::kShow, 59662, P::kFadeUp, 59661, P::kWaitVoice,
	P::kVoice, 59664, P::kWaitVoice, P::kVoice, 59665, P::kWaitVoice, P::kVoice, 59666, P::kWaitVoice,
	P::kVoice, 59667, P::kWaitVoice, P::kVoice, 59668, P::kWaitVoice, P::kVoice, 59669, P::kWaitVoice,
	P::kVoice, 59670, P::kWaitVoice, P::kVoice, 59671, P::kWaitVoice, P::kVoice, 59672, P::kWaitVoice,
	P::kMusic, 2, P::kFadeDown, P::kShow, 60096, P::kFadeUp, 60095, P::kPlaySeqWait, 60097,
	P::kPlaySeqWait, 60098,
	P::kEnd};

} // End of anonymous namespace

const uint16 *IntroPlayer::openingList() {
	return kOpeningList;
}

const uint16 *IntroPlayer::cdList() {
	return kCdList;
}

const uint16 *IntroPlayer::floppyList() {
	return kFloppyList;
}

// The objects passed in are borrowed; the background block is freed here. A _deadline of 0 means
// that the schedule has not started yet.
IntroPlayer::IntroPlayer(Disk *disk, Screen *screen, MusicBase *music, Sound *sound, Text *text, Audio::Mixer *mixer,
                         OSystem *system)
    : _quitAsked(0), _skyDisk(disk), _skyScreen(screen), _skyMusic(music), _skySound(sound), _skyText(text),
      _system(system), _mixer(mixer), _subtitleReady(false), _underTextSaved(false), _bgSound(nullptr), _bgSize(0),
      _voice(-1), _background(-1), _deadline(0) {
	memset(_subtitle, 0, sizeof(_subtitle));
	memset(_underText, 0, sizeof(_underText));
}

IntroPlayer::~IntroPlayer() {
	// The mixer reads the background straight from _bgSound, so playback has to stop before the
	// free.
	_mixer->stopAll();
	if (_skyScreen->sequenceRunning())
		_skyScreen->abortSequence();
	free(_bgSound);
}

// True when both lists ran to their end. Escape and quit both give false, and _quitAsked tells
// them apart. floppyIntro selects the floppy list on a CD version as well.
bool IntroPlayer::playIntro(bool floppyIntro) {
	_skyMusic->loadMusicSection(0);
	_skySound->loadSoundSection(0);

	if (!waitFor(3000))
		return false;
	const bool cd = SkyEngine::isCdVersion() && !floppyIntro;
	// The floppy intro has music from the start; the CD list starts its own after the last voice
	// line.
	if (!cd)
		_skyMusic->startMusic(1);
	if (!runCommands(kOpeningList))
		return false;
	return runCommands(cd ? kCdList : kFloppyList);
}

bool IntroPlayer::runCommands(const uint16 *list) {
	while (*list != kEnd)
		if (!nextPart(list))
			return false;
	return true;
}

// Waits until ms after the previous deadline, not after the present time. With a deadline of 1000,
// waitFor(50) aims at 1050; if the clock already shows 1080, it polls the events and returns, and
// a further waitFor(50) aims at 1100 and has just 20 ms left.
bool IntroPlayer::waitFor(uint32 ms) {
	if (!_deadline)
		_deadline = _system->getMillis();
	_deadline += ms;
	for (;;) {
		OSystem::Event event;
		while (_system->pollEvent(event)) {
			if (event.type == OSystem::kEventKeyDown && event.kbd.ascii == 27)
				return false;
			if (event.type == OSystem::kEventQuit) {
				_quitAsked = 1;
				return false;
			}
		}
		// The signed difference turns negative once the deadline has passed and stays right when
		// the millisecond counter wraps.
		const int32 left = (int32)(_deadline - _system->getMillis());
		if (left < (int32)kPollMillis) {
			if (left > 0)
				_system->delayMillis((uint)left);
			return true;
		}
		_system->delayMillis(kPollMillis);
	}
}

// Polls through waitFor so that Escape works during a sequence too; a cut-short wait aborts the
// sequence before returning false.
bool IntroPlayer::waitWhileSequence() {
	while (_skyScreen->sequenceRunning())
		if (!waitFor(kSequenceWait)) {
			_skyScreen->abortSequence();
			return false;
		}
	return true;
}

bool IntroPlayer::nextPart(const uint16 *&data) {
	const uint16 command = *data++;
	switch (command) {
	case kShow:
		_skyScreen->showScreen(*data++);
		return true;
	case kFadeUp:
		_skyScreen->paletteFadeUp(*data++);
		// There is no waitFor here: the next one ends 640 ms later, which leaves room for the
		// fade. The schedule must be started first if no wait has done so, or the 640 would count
		// from 0.
		if (!_deadline)
			_deadline = _system->getMillis();
		_deadline += kFadeMillis;
		return true;
	case kFadeDown:
		_skyScreen->fnFadeDown(0);
		if (!_deadline)
			_deadline = _system->getMillis();
		_deadline += kFadeMillis;
		return true;
	case kWait:
		return waitFor(*data++);
	case kPlaySeqWait:
		_skyScreen->playSequence(*data++);
		return waitWhileSequence();
	case kScroll:
		return scrollAnimation();
	case kTimedSeq:
		return timedSequence(data);
	case kStartSeq:
		// Goes straight on to the next command, so voice lines can play over the sequence until
		// kWaitSeq or kStopSeq.
		_skyScreen->playSequence(*data++);
		return true;
	case kWaitSeq:
		return waitWhileSequence();
	case kStopSeq:
		_skyScreen->abortSequence();
		return true;
	case kMusic:
		_skyMusic->startMusic(*data++ & 15);
		return true;
	case kWaitMusic:
		while (_skyMusic->isMusicPlaying())
			if (!waitFor(kSequenceWait))
				return false;
		return true;
	case kVoice: {
		const uint16 file = *data++;
		if (!waitFor(kVoiceDelay))
			return false;
		byte *voice = _skyDisk->loadFile(file);
		const uint32 size = voice ? _skyDisk->lastLoadSize() : 0;
		// A voice file that is missing or has no samples behind its header is skipped, and the
		// intro goes on without it.
		if (!voice || size <= kVoiceHeaderSize) {
			warning("IntroPlayer: can't load voice file %d", file);
			free(voice);
			return true;
		}
		// The header plays as silence.
		memset(voice, 127, kVoiceHeaderSize);
		// kRawAutoFree hands the block over to the mixer, so it must not be freed here after this
		// call.
		_mixer->playRaw(&_voice, voice, size, Sound::kSampleRate, kRawUnsigned | kRawAutoFree, kVoiceId, 255, 0, 0, 0,
		                Audio::Mixer::kSoundTypeEffects);
		return true;
	}
	case kWaitVoice:
		while (_mixer->isSoundHandleActive(_voice))
			if (!waitFor(kSequenceWait))
				return false;
		return true;
	case kLoadBg: {
		const uint16 file = *data++;
		// A running background still reads the old block and has to stop before the free. The new
		// one stays silent until kLoopBg or kPlayBg.
		_mixer->stopID(kBackgroundId);
		free(_bgSound);
		_bgSound = _skyDisk->loadFile(file);
		_bgSize = _bgSound ? _skyDisk->lastLoadSize() : 0;
		if (!_bgSound)
			warning("IntroPlayer: can't load background sound %d", file);
		return true;
	}
	case kLoopBg:
		playBackground(true);
		return true;
	case kPlayBg:
		playBackground(false);
		return true;
	case kStopBg:
		_mixer->stopID(kBackgroundId);
		return true;
	default:
		error("Unknown intro command %X", command);
	}
}

void IntroPlayer::playBackground(bool loop) {
	_mixer->stopID(kBackgroundId);
	// With 768 bytes or fewer nothing is left between the two cut ends, and the unsigned length
	// below could wrap; 769 bytes leave one to play.
	if (!_bgSound || _bgSize <= kBgStart + kBgTrail) {
		warning("IntroPlayer: no background sound to play");
		return;
	}
	byte flags = kRawUnsigned;
	if (loop)
		flags |= kRawLoop;
	// No kRawAutoFree here: the pointer lies 256 bytes inside the block, which stays with this
	// class for another start.
	_mixer->playRaw(&_background, _bgSound + kBgStart, _bgSize - kBgStart - kBgTrail, Sound::kSampleRate, flags,
	                kBackgroundId, 255, 0, 0, 0, Audio::Mixer::kSoundTypeEffects);
}

// Starts the sequence and fires the block's entries as its frames run down. It ends when the
// closing 0 is reached and the sequence is over, so late entries are not dropped and a sequence
// without further entries still plays out. On success data is left just behind the 0.
bool IntroPlayer::timedSequence(const uint16 *&data) {
	_skyScreen->playSequence(*data++);
	for (;;) {
		if (*data == 0 && !_skyScreen->sequenceRunning()) {
			data++;
			return true;
		}
		// This loops because several entries can fall due in one pass, like the three with count
		// 105 in sequence 60089. With no frames left, the remaining entries fire together.
		while (*data != 0 && *data > _skyScreen->seqFramesLeft()) {
			data++;
			const uint16 command = *data++;
			switch (command) {
			case kTextRender:
				renderSubtitle(*data++);
				break;
			case kTextShow:
				showSubtitle(data[0], data[1]);
				data += 2;
				break;
			case kTextRemove:
				restoreUnderText();
				break;
			case kPlaySample:
				_skySound->playSound(data[0], data[1], 0);
				data += 2;
				break;
			case kPlaySample1:
				_skySound->playSound(1, *data++, 0);
				break;
			default:
				error("Unknown FLIRT command %X\n", command);
			}
		}
		if (!waitFor(kSequenceWait)) {
			_skyScreen->abortSequence();
			return false;
		}
	}
}

// Prepares a text ahead of its kTextShow. Clearing _subtitleReady first makes a failed or
// oversized text show nothing, where the previous one would otherwise appear again.
void IntroPlayer::renderSubtitle(uint16 textNum) {
	RenderedText text = _skyText->renderText(textNum, nullptr, true, 128, 255);
	_subtitleReady = false;
	if (!text.textData)
		return;
	const uint32 size = kDataFileHeaderSize + (uint32)READ_LE_UINT16(text.textData + kHeaderWidth) *
	                                              READ_LE_UINT16(text.textData + kHeaderHeight);
	if (size > sizeof(_subtitle)) {
		warning("IntroPlayer: subtitle %d does not fit its buffer", textNum);
	} else {
		memcpy(_subtitle, text.textData, size);
		_subtitleReady = true;
	}
	free(text.textData);
}

// Draws the prepared text and saves the pixels below it for restoreUnderText. There is one save
// buffer, so a text has to be removed before the next is shown, or the first could no longer be
// taken off cleanly.
void IntroPlayer::showSubtitle(uint16 x, uint16 y) {
	if (!_subtitleReady)
		return;
	// The position travels in the header: the copy below carries it to _underText, where
	// restoreUnderText reads it back.
	WRITE_LE_UINT16(_subtitle + 2, x);
	WRITE_LE_UINT16(_subtitle + 4, y);
	const uint32 width = READ_LE_UINT16(_subtitle + kHeaderWidth);
	const uint32 height = READ_LE_UINT16(_subtitle + kHeaderHeight);
	if (x >= kScreenWidth || y >= kScreenHeight)
		return;
	// Clips at the right and bottom edges: a text 200 wide at x = 175 keeps 145 columns.
	const uint32 w = width < kScreenWidth - x ? width : kScreenWidth - x;
	const uint32 h = height < kScreenHeight - y ? height : kScreenHeight - y;

	byte *screen = _skyScreen->giveCurrent();
	memcpy(_underText, _subtitle, kDataFileHeaderSize);
	// The saved block needs the clipped size, since its rows are packed w apart while the text's
	// own rows stay width apart.
	WRITE_LE_UINT16(_underText + kHeaderWidth, (uint16)w);
	WRITE_LE_UINT16(_underText + kHeaderHeight, (uint16)h);
	byte *saved = _underText + kDataFileHeaderSize;
	const byte *pixels = _subtitle + kDataFileHeaderSize;
	for (uint32 row = 0; row < h; row++) {
		byte *line = screen + (y + row) * kScreenWidth + x;
		memcpy(saved + row * w, line, w);
		// Pixel value 0 is transparent and leaves the picture showing.
		for (uint32 col = 0; col < w; col++)
			if (pixels[row * width + col])
				line[col] = pixels[row * width + col];
	}
	_underTextSaved = true;
	_system->copyRectToScreen(screen + y * kScreenWidth + x, kScreenWidth, x, y, (int)w, (int)h);
	_system->updateScreen();
}

void IntroPlayer::restoreUnderText() {
	if (!_underTextSaved)
		return;
	const uint32 x = READ_LE_UINT16(_underText + 2), y = READ_LE_UINT16(_underText + 4);
	const uint32 w = READ_LE_UINT16(_underText + kHeaderWidth), h = READ_LE_UINT16(_underText + kHeaderHeight);
	byte *screen = _skyScreen->giveCurrent();
	for (uint32 row = 0; row < h; row++)
		memcpy(screen + (y + row) * kScreenWidth + x, _underText + kDataFileHeaderSize + row * w, w);
	// Cleared so that a second kTextRemove does not put old pixels over a newer picture.
	_underTextSaved = false;
	_system->copyRectToScreen(screen + y * kScreenWidth + x, kScreenWidth, (int)x, (int)y, (int)w, (int)h);
	_system->updateScreen();
}

// Scrolls upwards through a buffer two views high, whose upper half starts as zeros and whose
// lower half holds the current picture. A frame moves the view up some lines and then patches it
// with skip and run codes: skipped pixels keep what the buffer holds, and run pixels come in order
// from the pixel file. Files that cannot be loaded give a warning and true, so the intro goes on.
bool IntroPlayer::scrollAnimation() {
	const uint32 kViewSize = kGamePixels;
	byte *work = (byte *)calloc(2 * kViewSize, 1);
	byte *pixels = _skyDisk->loadFile(kScrollPixelFile);
	const uint32 pixelSize = pixels ? _skyDisk->lastLoadSize() : 0;
	byte *frames = _skyDisk->loadFile(kScrollFrameFile);
	const uint32 frameSize = frames ? _skyDisk->lastLoadSize() : 0;
	bool result = true;
	if (!work || !pixels || !frames || frameSize < 2) {
		warning("IntroPlayer: can't load the scrolling animation");
	} else {
		memcpy(work + kViewSize, _skyScreen->giveCurrent(), kViewSize);
		uint32 view = kViewSize;
		uint32 src = 2, pix = 0;
		bool broken = false;
		// Past the end of the frame data this returns 0 and sets broken, which ends the decoding
		// loops.
		auto next = [&]() -> uint32 {
			if (src >= frameSize) {
				broken = true;
				return 0;
			}
			return frames[src++];
		};
		const uint32 count = READ_LE_UINT16(frames);
		// Counting starts at 1, so a count of 10 decodes 9 frames.
		for (uint32 frame = 1; frame < count && !broken; frame++) {
			const uint32 lines = next();
			// Two lines move the view back 640 bytes; the clamp keeps it from passing the start of
			// the buffer.
			view = lines * kScreenWidth <= view ? view - lines * kScreenWidth : 0;
			byte *dst = work + view;
			uint32 pos = 0;
			do {
				uint32 skip;
				// A byte of 255 means that the length goes on: a skip of 300 is stored as 255, 45
				// and one of 255 as 255, 0. Runs work the same way.
				do {
					skip = next();
					pos += skip;
				} while (skip == 255 && !broken);
				uint32 run;
				do {
					run = next();
					for (uint32 i = 0; i < run; i++, pos++) {
						const byte b = pix < pixelSize ? pixels[pix] : 0;
						pix++;
						// A run may pass the end of the view, so writes are held to what is left
						// of the buffer behind dst.
						if (pos < 2 * kViewSize - view)
							dst[pos] = b;
					}
				} while (run == 255 && !broken);
			} while (pos < kViewSize && !broken);
			// A frame that runs out of data is still shown as far as it was decoded, and the
			// animation stops after it.
			if (broken || pix > pixelSize)
				warning("IntroPlayer: the scrolling animation data ends inside a frame");
			_system->copyRectToScreen(work + view, kScreenWidth, 0, 0, kScreenWidth, kGamePixels / kScreenWidth);
			_system->updateScreen();
			if (!waitFor(kScrollFrameMillis)) {
				result = false;
				break;
			}
			if (pix > pixelSize)
				break;
		}
		// Subtitles draw on giveCurrent(), so it has to match what is on the display. This step is
		// reached after Escape too.
		memcpy(_skyScreen->giveCurrent(), work + view, kViewSize);
	}
	free(frames);
	free(pixels);
	free(work);
	return result;
}

} // End of namespace Sky
