// An iMUSE player: one playing sound, its parser's events turned into work on its parts,
// hooks, loops, markers and faders.
#include "scumm/imuse_internal.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/imuse_parsers.h"
#include "sound/midiparser.h"

#include <cstring>

namespace Scumm {

// One table shared by all players: for each note, a bit per MIDI channel that holds it. scan()
// clears it, send() fills it while scanning, and playActiveNotes() reads it.
uint16 Player::_activeNotes[128];

namespace imuse_player {

const uint32 kTypeEUP = 0x45555020; // 'EUP '

// count bytes from pairs of nibbles, high first.
void decodeNibbles(const byte *src, byte *dst, int count) {
	// Reads 2 * count bytes, so callers check the message length first. The pair 0x04, 0x01
	// becomes 0x41.
	for (int i = 0; i < count; i++)
		dst[i] = (byte)(((src[2 * i] & 0x0F) << 4) | (src[2 * i + 1] & 0x0F));
}

} // End of namespace imuse_player

using namespace imuse_player;

Player::Player()
	: _midi(nullptr), _parser(nullptr), _passThrough(false), _parts(nullptr), _active(false), _scanning(false),
	  _id(0), _priority(0x80), _volume(0), _pan(0), _transpose(0), _detune(0), _volEff(0), _track(0),
	  _loopToBeat(0), _loopFromBeat(0), _loopCounter(0), _loopToTick(0), _loopFromTick(0), _speed(0),
	  _musicTick(0), _isMT32(false), _isMIDI(false), _se(nullptr), _volChan(0), _ppqn(0), _dataStart(nullptr),
	  _dataEnd(nullptr), _inParser(false), _inScan(false) {
	memset(_hook, 0, sizeof(_hook));
	memset(_faders, 0, sizeof(_faders));
}

Player::~Player() {
	delete _parser;
	deleteDeadParsers();
}

// May run only when none of these parsers is still on the call stack; onTimer() and scan() choose
// that moment.
void Player::deleteDeadParsers() {
	for (MidiParser *parser : _deadParsers)
		delete parser;
	_deadParsers.clear();
}

bool Player::startSound(int sound, MidiDriver *midi, bool passThrough) {
	if (!_se->findStartOfSound(sound))
		error("Player::startSound(): Couldn't find start of sound %d!", sound);
	_isMT32 = _se->isMT32(sound);
	_isMIDI = _se->isMIDI(sound);
	_parts = nullptr;
	_active = true;
	_midi = midi;
	_id = sound;
	_passThrough = passThrough;
	_priority = 0x80;
	_volume = 0x7F;
	_volChan = 0xFFFF;
	// At a volume of 0x7F the formula in setVolume() leaves the channel volume unscaled, so it is
	// stored directly.
	_volEff = (byte)_se->getChannelVolume(0xFFFF);
	_pan = _transpose = _detune = 0;
	memset(_faders, 0, sizeof(_faders));
	memset(_hook, 0, sizeof(_hook));
	// On failure the player is marked inactive and loses its driver again, which leaves it free
	// for another sound.
	if (!startSeq(true)) {
		_active = false;
		_midi = nullptr;
		return false;
	}
	return true;
}

// With reset the sequence starts on track 0 without a loop and at normal speed. Without it, as
// after loading a game, the track, loop and speed already in the fields are kept.
bool Player::startSeq(bool reset) {
	if (reset) {
		_loopToBeat = _loopFromBeat = 1;
		_track = 0;
		_loopCounter = 0;
		_loopToTick = _loopFromTick = 0;
	}
	const byte *end = nullptr;
	const byte *ptr = _se->findStartOfSound(_id, &end);
	if (!ptr)
		return false;
	delete _parser;
	_parser = nullptr;
	uint32 size = (uint32)(end - ptr);
	// The parsers' quarter notes: RO and SO 120 ticks, XMIDI 60, a MIDI file its header's.
	if (size >= 2 && ptr[0] == 'R' && ptr[1] == 'O') {
		_parser = new MidiParser_RO();
		_ppqn = 120;
	} else if (size >= 2 && ptr[0] == 'S' && ptr[1] == 'O') {
		_parser = new MidiParser_EUP();
		_ppqn = 120;
	} else if (size >= 4 && !memcmp(ptr, "FORM", 4)) {
		_parser = MidiParser::createXmidiParser();
		_ppqn = 60;
	} else {
		_parser = MidiParser::createSmfParser();
		// A standard MIDI file stores its time division as a big-endian word at offset 12. Data
		// too short for it gives 0, which getMusicTimer() treats as no time at all.
		_ppqn = size >= 14 ? READ_BE_UINT16(ptr + 12) : 0;
	}
	// Kept so that sendSysEx() can tell how many bytes really follow a message that lies inside
	// the sound data.
	_dataStart = ptr;
	_dataEnd = end;
	// The player poses as the parser's MIDI driver, so the events come back through send(),
	// sendSysEx() and metaEvent().
	_parser->setMidiDriver(this);
	_parser->property(MidiParser::kPropSmartJump, 1);
	if (!_parser->loadMusic(const_cast<byte *>(ptr), size)) {
		delete _parser;
		_parser = nullptr;
		return false;
	}
	_parser->setTrack(_track);
	setSpeed(reset ? 128 : _speed);
	return true;
}

void Player::releaseParts() {
	while (_parts) {
		// Releasing the head moves _parts on, which is what ends this loop. A part owned by
		// another player would change that player's list instead, and the loop would not finish.
		if (_parts->_player != this)
			error("asd");
		_parts->release();
	}
}

// Ends the sound and frees the player. The driver and sound number are copied before the fields
// are reset, since the channel sharing and the triggers need them afterwards. An inactive player
// returns at once, so repeated calls do no harm.
void Player::clear() {
	if (!_active)
		return;
	if (_parser) {
		if (_inParser || _inScan) {
			// Its tick or a seek is still on the stack: no more events reach this player,
			// and a tick stops at once.
			_parser->allNotesOff();
			_parser->setMidiDriver(nullptr);
			// During a seek the unloading is put off, because the parser is still walking through
			// the data; scan() deals with it once the seek has returned.
			if (!_inScan)
				_parser->unloadMusic();
			_deadParsers.push_back(_parser);
		} else {
			_parser->unloadMusic();
			delete _parser;
		}
		_parser = nullptr;
	}
	releaseParts();
	MidiDriver *midi = _midi;
	int id = _id;
	_active = false;
	_midi = nullptr;
	_id = 0;
	// The channels just released can now go to waiting parts of other players on the same driver.
	_se->reassignChannels(midi);
	// After the player is free: a trigger may start a sound on it.
	_se->fireAllTriggers(id);
}

// Runs the faders first, then the loop, then the parser. A fade to silence can clear the player,
// hence the test right after it.
void Player::onTimer() {
	transitionParameters();
	if (!_active || !_parser)
		return;
	if (_loopCounter) {
		uint32 tick = _parser->getTick();
		// Beats have 480 ticks and count from 1, so tick 960 is beat 3, sub-tick 0.
		uint beat = tick / 480 + 1;
		uint sub = tick % 480;
		if (beat > _loopFromBeat || (beat == _loopFromBeat && sub >= _loopFromTick)) {
			// Each jump back uses up one count. At 0 the end point is passed and the music plays
			// on.
			_loopCounter--;
			jump(_track, _loopToBeat, _loopToTick);
		}
	}
	if (!_parser)
		return;
	// While this is set, clear() parks the parser in _deadParsers instead of deleting it under its
	// own running tick. The parked ones are freed below, unless a scan further up the stack still
	// needs them.
	_inParser = true;
	_parser->onTimer();
	_inParser = false;
	if (!_inScan)
		deleteDeadParsers();
}

// Looks up a part without creating one, for callers that should not take a part away from someone
// else.
Part *Player::getActivePart(byte chan) {
	for (Part *part = _parts; part; part = part->_next) {
		if (part->_chan == chan)
			return part;
	}
	return nullptr;
}

Part *Player::getPart(byte chan) {
	Part *part = getActivePart(chan);
	if (part)
		return part;
	// This may take a part from any player, this one included. The list head is therefore read
	// only after the call.
	part = _se->allocatePart(_priority, _midi);
	if (!part) {
		debug(1, "No parts available");
		return nullptr;
	}
	// Must come before attach(), which decides from the channel whether the part is percussion.
	part->_chan = chan;
	part->_prev = nullptr;
	part->_next = _parts;
	if (_parts)
		_parts->_prev = part;
	_parts = part;
	part->attach(this);
	return part;
}

void Player::setPriority(int pri) {
	_priority = (byte)pri;
	for (Part *part = _parts; part; part = part->_next)
		part->setPriority(part->_pri);
	// Part priorities have moved with the player's, so a waiting part may now outrank one that
	// holds a channel.
	_se->reassignChannels(_midi);
}

int Player::setVolume(byte vol) {
	if (vol > 127)
		return -1;
	_volume = vol;
	// For example, vol = 63 with a channel volume of 127 gives 64 * 127 >> 7 = 63. The parts then
	// scale their own volume by this result.
	_volEff = (byte)(((vol + 1) * _se->getChannelVolume(_volChan)) >> 7);
	for (Part *part = _parts; part; part = part->_next)
		part->volume(part->_vol);
	return 0;
}

void Player::setPan(int pan) {
	_pan = (int8)pan;
	for (Part *part = _parts; part; part = part->_next)
		part->setPan(part->_pan);
}

int Player::setTranspose(byte relative, int b) {
	if (relative > 1 || b < -24 || b > 24)
		return -1;
	// A relative change is added to the current transposition and brought back into range, while
	// an absolute one replaces it.
	if (relative)
		b = transposeIntoRange(_transpose + b, 24);
	_transpose = (int8)b;
	for (Part *part = _parts; part; part = part->_next)
		part->setTranspose(part->_transpose);
	return 0;
}

void Player::setDetune(int detune) {
	_detune = (int8)detune;
	for (Part *part = _parts; part; part = part->_next)
		part->setDetune(part->_detune);
}

void Player::setSpeed(byte speed) {
	_speed = speed;
	// Speed 128 is normal and 64 half of it: a base tempo of 10000 becomes 5000. _tempoFactor then
	// scales the result as a percentage. The speed is stored even without a parser, so
	// startSeq(false) can apply it later.
	if (_parser && _midi)
		_parser->setTimerRate((uint32)(((uint32)speed * _midi->getBaseTempo()) >> 7) * (uint32)_se->_tempoFactor / 100);
}

void Player::turnOffPedals() {
	for (Part *part = _parts; part; part = part->_next) {
		if (part->_pedal)
			part->sustain(false);
	}
}

// Beats count from 1, so beat 3, tick 0 is tick 960. _track changes only if the parser accepts the
// track, and a failed seek leaves the pedals as they are.
bool Player::jump(uint track, uint beat, uint tick) {
	if (!_parser)
		return false;
	if (_parser->setTrack((int)track))
		_track = (int)track;
	if (!_parser->jumpToTick((uint32)(beat - 1) * 480 + tick))
		return false;
	// The pedal release that belonged to the passage left behind may never be played, and held
	// notes would then ring on.
	turnOffPedals();
	return true;
}

// Seeks by running through the events in between: controllers and programs act on the parts, but
// notes are only recorded in _activeNotes. Those still held at the target are struck at the end.
// Returns -1 if the position is not reached or the sound stops on the way.
int Player::scan(uint totrack, uint tobeat, uint totick) {
	if (!_active || !_parser)
		return -1;
	// Beat 0 would make the unsigned subtraction below wrap round to a huge tick.
	if (tobeat == 0)
		tobeat = 1;
	// Giving the channels back silences what is sounding; they are then shared out afresh by
	// priority.
	for (Part *part = _parts; part; part = part->_next)
		part->releaseChannel();
	_se->reassignChannels(_midi);
	memset(_activeNotes, 0, sizeof(_activeNotes));
	_scanning = true;
	// The events sent on the way may stop this very sound (a marker's queued command): the
	// parser then lives on until it returns.
	const bool wasInScan = _inScan;
	_inScan = true;
	if ((int)totrack != _track && _parser)
		_parser->jumpToTick(0xFFFFFFFF, true);
	// _parser is tested again because events from the rest of the old track may have cleared the
	// player.
	bool reached = _parser && _parser->setTrack((int)totrack) &&
	               _parser->jumpToTick((uint32)(tobeat - 1) * 480 + totick, true);
	// Scans can nest through events, so the earlier value is restored and only the outermost scan
	// disposes of parked parsers.
	_inScan = wasInScan;
	if (!_inScan) {
		if (_inParser) {
			// A tick is under this scan: a parser cut off here must end that tick too.
			for (MidiParser *parser : _deadParsers)
				parser->unloadMusic();
		} else {
			deleteDeadParsers();
		}
	}
	_scanning = false;
	if (!reached || !_active)
		return -1;
	// Events on the way may have added parts or changed priorities, so channels are settled before
	// the held notes sound.
	_se->reassignChannels(_midi);
	playActiveNotes();
	if (_track != (int)totrack) {
		_track = (int)totrack;
		// The loop was set for the track just left, so it is dropped.
		_loopCounter = 0;
	}
	return 0;
}

void Player::playActiveNotes() {
	for (int note = 0; note < 128; note++) {
		if (!_activeNotes[note])
			continue;
		for (int chan = 0; chan < 16; chan++) {
			if (_activeNotes[note] & (1 << chan)) {
				Part *part = getActivePart((byte)chan);
				// The table records that a note is held but not how hard it was struck, so a fixed
				// velocity of 80 stands in.
				if (part)
					part->noteOn((byte)note, 80);
			}
		}
	}
}

bool Player::setLoop(uint count, uint tobeat, uint totick, uint frombeat, uint fromtick) {
	// The end must lie at least two beats after the start: from beat 1, an end at beat 3 is
	// accepted and one at beat 2 refused.
	if (tobeat + 1 >= frombeat)
		return false;
	if (tobeat == 0)
		tobeat = 1;
	// With the count at 0 the loop is off while its bounds are being replaced; the new count goes
	// in last.
	_loopCounter = 0;
	_loopToBeat = tobeat;
	_loopToTick = totick;
	_loopFromBeat = frombeat;
	_loopFromTick = fromtick;
	_loopCounter = count;
	return true;
}

int Player::setHook(byte cls, byte value, byte chan) {
	switch (cls) {
	case 0:
		// A new jump hook pushes the old one into kHookPrevJump. Setting the same value again is
		// ignored, so it does not overwrite the remembered one.
		if (value != _hook[kHookJump]) {
			_hook[kHookPrevJump] = _hook[kHookJump];
			_hook[kHookJump] = value;
		}
		return 0;
	case 1:
		_hook[kHookTranspose] = value;
		return 0;
	case 2:
	case 3:
	case 4:
	case 5: {
		// Classes 2 to 5 own consecutive blocks of 16 entries, one per channel. Channel 16
		// addresses the whole block, and higher numbers change nothing but still return 0.
		int base = kHookPartOnOff + (cls - 2) * 16;
		if (chan < 16)
			_hook[base + chan] = value;
		else if (chan == 16)
			memset(_hook + base, value, 16);
		return 0;
	}
	default:
		return -1;
	}
}

// Tests whether a conditional command may run. A value of 0 passes without touching the hook, 1 to
// 127 must match and are used up, and 128 or more must match but stay armed.
bool Player::hookPasses(byte index, byte h) {
	if (h && _hook[index] != h)
		return false;
	if (h >= 1 && h <= 127) {
		if (index == kHookJump) {
			// A used jump hook brings back the one before it: with 5 set and then 6, a jump on 6
			// leaves 5 armed.
			_hook[kHookJump] = _hook[kHookPrevJump];
			_hook[kHookPrevJump] = 0;
		} else {
			_hook[index] = 0;
		}
	}
	return true;
}

void Player::hookJump(byte h, uint track, uint beat, uint tick) {
	if (hookPasses(kHookJump, h))
		jump(track, beat, tick);
}

int Player::addParameterFader(int param, int target, int time) {
	int start;
	switch (param) {
	case 1:
		// Muting at once skips the fader, because a volume fader that arrives at 0 ends the sound.
		if (target == 0 && time == 0) {
			setVolume(0);
			return 0;
		}
		start = _volume;
		break;
	case 3:
		start = _transpose;
		break;
	case 4:
		start = _speed;
		break;
	case 127:
		for (ParameterFader &f : _faders)
			f.param = 0;
		return 0;
	default:
		debug(0, "Player::addParameterFader (%d, %d, %d): Unknown parameter", param, target, time);
		return 0;
	}

	ParameterFader *best = nullptr;
	for (ParameterFader &f : _faders) {
		if (f.param == param) {
			best = &f;
			// A fader already running for this parameter is reused, and the new fade begins at the
			// old one's target rather than at the value reached so far.
			start = f.end;
			break;
		}
		if (!f.param)
			best = &f;
	}
	if (!best) {
		debug(0, "IMuse Player %d: Out of parameter faders", _id);
		return -1;
	}
	best->param = param;
	best->start = start;
	best->end = target;
	// Time is given in units of 10000 microseconds, so 100 is one second. A time of 0 becomes 1,
	// which avoids a division by zero and completes on the next timer pass that advances.
	best->totalTime = time > 0 ? (uint32)time * 10000 : 1;
	best->currentTime = 0;
	return 0;
}

void Player::transitionParameters() {
	uint32 advance = _midi ? _midi->getBaseTempo() : 0;
	for (ParameterFader &f : _faders) {
		if (!f.param)
			continue;
		// Comparing the remainder keeps currentTime from running past totalTime. Halfway from 127
		// to 0 the value is 127 - 63 = 64.
		f.currentTime = f.totalTime - f.currentTime > advance ? f.currentTime + advance : f.totalTime;
		// 64 bits: a full fade over seconds of microseconds overflows 32.
		int value = (int)(f.start + (int64)(f.end - f.start) * f.currentTime / f.totalTime);
		switch (f.param) {
		case 1:
			if (value == 0 && f.end == 0) {
				clear();
				// The player is free now, and a trigger may even have started another sound on it,
				// so no further fader may be touched.
				return;
			}
			setVolume((byte)value);
			break;
		case 3:
			// The fader counts hundredths of a semitone: 250 becomes a transposition of 2 and a
			// detune of 50, and -250 gives -2 and -50.
			setTranspose(0, value / 100);
			setDetune(value % 100);
			break;
		case 4:
			setSpeed((byte)value);
			break;
		default:
			f.param = 0;
			break;
		}
		if (f.currentTime >= f.totalTime)
			f.param = 0;
	}
}

int Player::getParam(int param, byte chan) {
	Part *part;
	switch (param) {
	case 0: return _priority;
	case 1: return _volume;
	case 2: return _pan;
	case 3: return _transpose;
	case 4: return _detune;
	case 5: return _speed;
	case 6: return _track;
	case 7: return getBeat();
	case 8: return _parser ? (int)(_parser->getTick() % 480) : 0;
	case 9: return (int)_loopCounter;
	case 10: return (int)_loopToBeat;
	case 11: return (int)_loopToTick;
	case 12: return (int)_loopFromBeat;
	case 13: return (int)_loopFromTick;
	case 14:
	case 15:
	case 17:
		part = getActivePart(chan);
		if (!part)
			return 129;
		return param == 14 ? part->_on : param == 15 ? part->_vol : part->_transpose;
	case 16:
		error("Player::getParam(): parameter 16 is not supported");
	case 18: return _hook[kHookJump];
	case 19: return _hook[kHookTranspose];
	case 20: return chan < 16 ? _hook[kHookPartOnOff + chan] : -1;
	case 21: return chan < 16 ? _hook[kHookPartVolume + chan] : -1;
	case 22: return chan < 16 ? _hook[kHookPartProgram + chan] : -1;
	case 23: return chan < 16 ? _hook[kHookPartTranspose + chan] : -1;
	default: return -1;
	}
}

int Player::getBeat() const {
	return _parser ? (int)(_parser->getTick() / 480 + 1) : 0;
}

int Player::getMusicTimer() const {
	if (!_parser || !_ppqn)
		return 0;
	// Counts half quarter notes: with 480 ticks to the quarter, tick 960 gives 4. The product is
	// formed in 64 bits so that it cannot overflow.
	return (int)((uint64)_parser->getTick() * 2 / _ppqn);
}

bool Player::isFadingOut() const {
	for (const ParameterFader &f : _faders) {
		if (f.param == 1 && f.end == 0)
			return true;
	}
	return false;
}

// Rebuilds what the save file does not hold: the driver, the parser and the sound type flags. If
// the driver or the song is missing, the player is cleared and its parts go free.
void Player::restoreAfterLoad() {
	_midi = _se->driverForSound(_id);
	if (!_midi) {
		clear();
		return;
	}
	byte speed = _speed;
	if (!startSeq(false)) {
		clear();
		return;
	}
	setSpeed(speed);
	// Moves to the saved tick without sending the events in between, since the parts carry their
	// own saved state.
	_parser->jumpToTick(_musicTick, false);
	_isMT32 = _se->isMT32(_id);
	_isMIDI = _se->isMIDI(_id);
}

uint32 Player::getBaseTempo() {
	return _midi ? _midi->getBaseTempo() : 0;
}

void Player::metaEvent(byte type, byte *, uint16) {
	// 0x2F is the MIDI end-of-track event, so the sound ends itself here, from inside its parser's
	// tick.
	if (type == 0x2F)
		clear();
}

// Takes a short message packed as status, first and second data byte from the lowest byte up. With
// _passThrough set it goes to the driver untouched, and no parts are involved.
void Player::send(uint32 b) {
	if (_passThrough) {
		if (_midi)
			_midi->send(b);
		return;
	}
	const byte chan = b & 0x0F;
	const byte param1 = (b >> 8) & 0xFF;
	byte param2 = (b >> 16) & 0xFF;
	Part *part;

	switch (b & 0xF0) {
	case 0x80:
		if (_scanning) {
			_activeNotes[param1 & 0x7F] &= ~(1 << chan);
			break;
		}
		part = getPart(chan);
		if (part)
			part->noteOff(param1);
		break;
	case 0x90:
		if (_scanning) {
			_activeNotes[param1 & 0x7F] |= (1 << chan);
			break;
		}
		if (_isMT32 && !_se->_nativeMT32)
			param2 = (byte)((((param2 * 3) >> 2) + 32) & 0x7F);
		part = getPart(chan);
		if (part)
			part->noteOn(param1, param2);
		break;
	case 0xB0:
		// All notes off has nothing to silence on a channel without a part, so it does not claim
		// one.
		part = param1 == 123 ? getActivePart(chan) : getPart(chan);
		if (!part)
			break;
		switch (param1) {
		case 0:
		case 116:
		case 117:
			break;
		case 1: part->modulationWheel(param2); break;
		case 7: part->volume(param2); break;
		case 10: part->setPan(param2 - 0x40); break;
		case 16: part->pitchBendFactor(param2); break;
		case 17: part->setDetune(param2 - 0x40); break;
		case 18:
			part->setPriority(param2 - 0x40);
			_se->reassignChannels(_midi);
			break;
		case 64: part->sustain(param2 != 0); break;
		case 91: part->effectLevel(param2); break;
		case 93: part->chorusLevel(param2); break;
		case 123: part->allNotesOff(); break;
		default: error("Player::send(): Invalid control change %d", param1);
		}
		break;
	case 0xC0:
		part = getPart(chan);
		if (!part)
			break;
		// In MIDI sounds the number is a program. In the others it picks one of 32 global
		// instrument slots, and higher numbers are ignored.
		if (_isMIDI) {
			if (param1 < 128)
				part->programChange(param1);
		} else if (param1 < 32) {
			part->loadGlobalInstrument(param1);
		}
		break;
	case 0xE0:
		part = getPart(chan);
		// The two 7-bit halves form a value centred on 0x2000, so 0x40 and 0x00 give a bend of 0.
		if (part)
			part->pitchBend((int16)(((param2 << 7) | param1) - 0x2000));
		break;
	case 0xA0:
	case 0xD0:
	case 0xF0:
		break;
	default:
		if (!_scanning)
			error("Player::send(): Invalid command %d", b & 0xF0);
		break;
	}
}

void Player::sendSysEx(const byte *msg, uint16 len) {
	if (_passThrough) {
		if (_midi)
			_midi->sendSysEx(msg, len);
		return;
	}
	if (len < 1)
		return;
	// A message inside the sound data may be read on to the end of that data, because an
	// instrument can be longer than len says. A message from elsewhere is limited to len.
	const bool inData = msg >= _dataStart && msg < _dataEnd;
	const uint32 available = inData ? (uint32)(_dataEnd - msg) : len;
	Part *part;
	switch (msg[0]) {
	case 0x41:
		if (len < 2)
			return;
		part = getPart(msg[1] & 0x0F);
		if (part)
			part->setRolandInstrument(msg, available);
		break;
	case 0x7C:
		// The driver reads 48 instrument bytes after the channel.
		if (len < 2 || (inData ? available : (uint32)len + 2) < 50)
			return;
		if (_midi)
			_midi->sendCustomInstrument(msg[1], kTypeEUP, msg + 2);
		break;
	case 0x7D:
		parseSysEx(msg, len);
		break;
	default:
		error("Unknown SysEx manufacturer 0x%02X", msg[0]);
	}
}

void Player::parseSysEx(const byte *msg, uint16 len) {
	if (len < 2)
		return;
	const byte code = msg[1];
	const byte *p = msg + 2;
	// Counts the bytes after the command code, so the length tests below apply directly to the
	// indexes into p.
	const uint32 n = len - 2;
	if (n > 255)
		return;
	byte buf[64];
	Part *part;

	switch (code) {
	case 0:
		if (_se->_samAndMax) {
			if (n < 1)
				return;
			for (IMuseInternal::Trigger &t : _se->_triggers) {
				if (t.id && t.sound == _id && t.id == p[0]) {
					// The trigger is freed and its command copied before it runs, since the
					// command may register a new trigger in this very slot.
					t.id = 0;
					t.sound = 0;
					int cmd[8];
					memcpy(cmd, t.command, sizeof(cmd));
					_se->doCommand(8, cmd);
					break;
				}
			}
			return;
		}
		if (n < 17)
			return;
		part = getPart(p[0] & 0x0F);
		if (!part)
			return;
		part->setOn(p[2] & 1);
		part->setPriority((int8)p[4]);
		// The volume comes as two nibbles: 6 and 4 make 0x64, which is 100.
		part->volume((byte)(((p[5] & 0x0F) << 4) | (p[6] & 0x0F)));
		part->_percussion = _isMIDI && (p[9] & 0x08);
		if (part->_percussion) {
			if (part->_mc) {
				// A part turned into percussion plays through the driver's percussion channel, so
				// its own channel goes back to the pool.
				part->releaseChannel();
				_se->reassignChannels(_midi);
			}
		} else if (_isMIDI) {
			part->_instrument.setProgram((byte)(((p[15] & 0x0F) << 4) | (p[16] & 0x0F)), _isMT32);
			part->sendState();
		}
		break;
	case 1:
		// Jumps are ignored during a scan, as they would lead the seek away from its target.
		if (n < 7 || _scanning)
			return;
		// Measures have four beats and tracks count from 1: measure 2 with beat 1 gives 2 * 4 + 1
		// - 4 = beat 5. p[5] counts quarters of a beat, 120 ticks each.
		hookJump(p[0], p[1] - 1, (((p[2] << 8) | p[3]) * 4) + p[4] - 4, p[5] * 120 + p[6]);
		break;
	case 2:
		break;
	case 16:
		if (n < 1)
			return;
		part = getPart(p[0] & 0x0F);
		if (!part)
			return;
		if (n == 63) {
			memset(buf, 0, sizeof(buf));
			decodeNibbles(p + 2, buf, 30);
			part->setAdlibInstrument(buf);
		} else {
			part->programChange(254);
		}
		break;
	case 17:
		if (n < 63)
			return;
		if (p[2] < 32) {
			memset(buf, 0, sizeof(buf));
			decodeNibbles(p + 3, buf, 30);
			_se->setGlobalAdlibInstrument(p[2], buf);
		}
		break;
	case 33:
		if (n < 1)
			return;
		// Claims a part for the channel ahead of its first note; nothing is sent to it.
		getPart(p[0] & 0x0F);
		break;
	case 48:
		if (n < 15 || _scanning)
			return;
		// Fourteen nibbles after p[0] give the hook value and then track, beat and tick as 16-bit
		// numbers.
		decodeNibbles(p + 1, buf, 7);
		hookJump(buf[0], (buf[1] << 8) | buf[2], (buf[3] << 8) | buf[4], (buf[5] << 8) | buf[6]);
		break;
	case 49:
		if (n < 7)
			return;
		decodeNibbles(p + 1, buf, 3);
		if (hookPasses(kHookTranspose, buf[0]))
			setTranspose(buf[1], (int8)buf[2]);
		break;
	case 50:
	case 51:
	case 52: {
		if (n < 5)
			return;
		byte chan = p[0] & 0x0F;
		decodeNibbles(p + 1, buf, 2);
		static const byte kBases[3] = { kHookPartOnOff, kHookPartVolume, kHookPartProgram };
		// The hook is tested before getPart(), so a refused command does not take a part from
		// another sound.
		if (!hookPasses(kBases[code - 50] + chan, buf[0]))
			return;
		part = getPart(chan);
		if (!part)
			return;
		if (code == 50)
			part->setOn(buf[1] != 0);
		else if (code == 51)
			part->volume(buf[1]);
		else
			part->programChange(buf[1]);
		break;
	}
	case 53: {
		if (n < 7)
			return;
		byte chan = p[0] & 0x0F;
		decodeNibbles(p + 1, buf, 3);
		if (!hookPasses(kHookPartTranspose + chan, buf[0]))
			return;
		part = getPart(chan);
		if (!part)
			return;
		int value = (int8)buf[2];
		// A relative change is brought into a range of 7, while an absolute one beyond two octaves
		// is ignored.
		if (buf[1])
			value = transposeIntoRange(part->_transpose + value, 7);
		else if (value < -24 || value > 24)
			return;
		part->setTranspose(value);
		break;
	}
	case 64: {
		// A marker's command may clear this player and reset _id, so the number is copied for the
		// remaining markers. The first and last data bytes are not markers: with n = 5, p[1] to
		// p[3] are handled.
		const int id = _id;
		for (uint32 i = 1; i + 1 < n; i++)
			_se->handleMarker(id, p[i]);
		break;
	}
	case 80:
		if (n < 21)
			return;
		// Twenty nibbles become five 16-bit numbers: the count, then beat and tick of the start,
		// then beat and tick of the end.
		decodeNibbles(p + 1, buf, 10);
		setLoop((buf[0] << 8) | buf[1], (buf[2] << 8) | buf[3], (buf[4] << 8) | buf[5], (buf[6] << 8) | buf[7],
		        (buf[8] << 8) | buf[9]);
		break;
	case 81:
		clearLoop();
		break;
	case 96:
		if (n < 5)
			return;
		part = getPart(p[0] & 0x0F);
		if (part)
			part->setBankProgram((((p[1] & 0x0F) << 4 | (p[2] & 0x0F)) << 8) | ((p[3] & 0x0F) << 4) | (p[4] & 0x0F));
		break;
	default:
		error("Unknown SysEx command %d", code);
	}
}

} // End of namespace Scumm
