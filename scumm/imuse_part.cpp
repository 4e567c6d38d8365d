// iMUSE parts: the logical MIDI channels of the playing sounds, and how the drivers'
// hardware channels are shared out among them by priority.
#include "scumm/imuse_internal.h"

#include "common/debug.h"
#include "common/util.h"

namespace Scumm {

namespace imuse_part {

// General MIDI drum keys for the MT-32 rhythm keys below 35.
const byte kRhythmMap[35] = {
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	36, 37, 38, 39, 40, 41, 66, 47, 65, 48, 56
};

} // End of namespace imuse_part

using namespace imuse_part;

Part::Part()
	: _se(nullptr), _slot(0), _next(nullptr), _prev(nullptr), _mc(nullptr), _player(nullptr), _pitchBend(0),
	  _pitchBendFactor(2), _transpose(0), _transposeEff(0), _vol(0), _volEff(0), _detune(0), _detuneEff(0),
	  _pan(0), _panEff(0), _on(false), _modWheel(0), _pedal(false), _pri(0), _priEff(0), _chan(0),
	  _effectLevel(64), _chorus(0), _percussion(false), _bank(0), _unassignedInstrument(true) {
}

void Part::init(IMuseInternal *se, int slot) {
	_se = se;
	_slot = slot;
	_next = _prev = nullptr;
	_mc = nullptr;
	_player = nullptr;
}

// The caller sets _chan and links the part into the player's list first, because the percussion
// test reads _chan. Offsets go back to neutral, while _instrument stays empty until a program or
// instrument event fills it.
void Part::attach(Player *player) {
	_player = player;
	_percussion = player->_isMIDI && _chan == 9;
	_on = true;
	_priEff = player->_priority;
	_pri = 0;
	_vol = 127;
	// A part volume of 127 passes the player's effective volume through unchanged, so it can be
	// copied here without calling volume().
	_volEff = player->_volEff;
	_pan = (int8)CLIP<int>(player->_pan, -64, 63);
	_transposeEff = player->_transpose;
	_transpose = 0;
	_detune = 0;
	_detuneEff = player->_detune;
	_pitchBendFactor = 2;
	_pitchBend = 0;
	_effectLevel = 64;
	_instrument.clear();
	_unassignedInstrument = true;
	_chorus = 0;
	_modWheel = 0;
	_bank = 0;
	_pedal = false;
	_mc = nullptr;
}

// Clearing _mc makes the part count as waiting again, so a later reassignChannels() can give it a
// new channel. Notes are stopped first, while the channel still belongs to this part.
void Part::releaseChannel() {
	if (!_mc)
		return;
	_mc->allNotesOff();
	_mc->release();
	_mc = nullptr;
}

// The list is mended while _player is still set, since removing the head has to move the player's
// _parts. A part without a player is left alone, so a second call does nothing.
void Part::release() {
	if (!_player)
		return;
	releaseChannel();
	if (_next)
		_next->_prev = _prev;
	if (_prev)
		_prev->_next = _next;
	else
		_player->_parts = _next;
	_next = _prev = nullptr;
	_player = nullptr;
}

void Part::volume(byte v) {
	_vol = v;
	// Adding 1 makes 127 the neutral value: with a player volume of 100, v = 63 gives 64 * 100 >>
	// 7 = 50, and v = 127 gives 100.
	_volEff = (byte)(((v + 1) * (_player ? _player->_volEff : 0)) >> 7);
	if (_mc)
		_mc->volume(_volEff);
}

void Part::setPan(int p) {
	_pan = (int8)p;
	_panEff = (int8)CLIP<int>((_player ? _player->_pan : 0) + p, -64, 63);
	if (_mc)
		_mc->panPosition(_panEff + 0x40);
}

void Part::setPriority(int p) {
	_pri = (int8)p;
	_priEff = (byte)CLIP<int>((_player ? _player->_priority : 0) + p, 0, 255);
	if (_mc)
		_mc->priority(_priEff);
}

void Part::setDetune(int d) {
	_detune = (int8)d;
	_detuneEff = (int8)CLIP<int>((_player ? _player->_detune : 0) + d, -128, 127);
	sendPitchBend();
}

void Part::setTranspose(int t) {
	_transpose = (int8)t;
	_transposeEff = (int8)transposeIntoRange((_player ? _player->_transpose : 0) + t, 24);
	sendPitchBend();
}

void Part::pitchBend(int16 bend) {
	_pitchBend = bend;
	sendPitchBend();
}

void Part::pitchBendFactor(byte range) {
	if (range > 12)
		return;
	// The bend is centred under the old range first, so that a bend still in force is not
	// reinterpreted under the new one.
	pitchBend(0);
	_pitchBendFactor = range;
	if (_mc)
		_mc->pitchBendFactor(range);
}

void Part::sendPitchBend() {
	if (!_mc)
		return;
	int bend = _pitchBend;
	if (_se && _se->_nativeMT32)
		bend = bend * _pitchBendFactor / 12;
	// Transposition and detune travel inside the bend, with 8192 units to 12 semitones: 3
	// semitones add 2048, a detune of 12 adds 64. A native MT-32 has the song's own bend scaled to
	// the same measure above, so 8191 with a factor of 2 becomes 1365. The sum is clipped to the
	// signed 14-bit bend range.
	bend += _detuneEff * 64 / 12 + _transposeEff * 8192 / 12;
	_mc->pitchBend((int16)CLIP(bend, -8192, 8191));
}

void Part::modulationWheel(byte v) {
	_modWheel = v;
	if (_mc)
		_mc->modulationWheel(v);
}

void Part::sustain(bool on) {
	_pedal = on;
	if (_mc)
		_mc->sustain(on);
}

void Part::effectLevel(byte v) {
	_effectLevel = v;
	if (_mc)
		_mc->effectLevel(v);
}

void Part::chorusLevel(byte v) {
	_chorus = v;
	if (_mc)
		_mc->chorusLevel(v);
}

void Part::setOn(bool on) {
	if (_on == on)
		return;
	_on = on;
	if (!on)
		releaseChannel();
	// Switching off frees a channel for a waiting part, and switching on makes this part a
	// candidate. Percussion parts are skipped, as they take no channel from the pool.
	if (!_percussion && _player)
		_se->reassignChannels(_player->_midi);
}

void Part::noteOn(byte note, byte velocity) {
	if (!_on)
		return;
	// The first melodic note after attach() without a valid instrument is logged and dropped.
	// Later ones are dropped silently by the validity test below.
	if (_unassignedInstrument && !_percussion) {
		_unassignedInstrument = false;
		if (!_instrument.isValid()) {
			debug(0, "[%02d] No instrument specified", _chan);
			return;
		}
	}
	if (_mc && _instrument.isValid()) {
		_mc->noteOn(note, velocity);
	} else if (_percussion && _player && _player->_midi) {
		MidiChannel *mc = _player->_midi->getPercussionChannel();
		if (!mc)
			return;
		// All percussion parts of a driver play through one channel, so the volume last sent is
		// kept in the sequencer and sent again when a part with another volume plays.
		if (_volEff != _se->_percussionVolume) {
			_se->_percussionVolume = _volEff;
			mc->volume(_volEff);
		}
		// Without a native MT-32, low rhythm keys are replaced, for example 24 by 36 and 30 by 66.
		// The bound of 35 also keeps the index inside the table.
		if (note < 35 && !_se->_nativeMT32)
			note = kRhythmMap[note];
		mc->noteOn(note, velocity);
	}
}

void Part::noteOff(byte note) {
	if (!_on)
		return;
	if (_mc) {
		_mc->noteOff(note);
	} else if (_percussion && _player && _player->_midi) {
		MidiChannel *mc = _player->_midi->getPercussionChannel();
		if (mc)
			mc->noteOff(note);
	}
}

void Part::allNotesOff() {
	if (_mc)
		_mc->allNotesOff();
}

void Part::programChange(byte program) {
	_bank = 0;
	_instrument.setProgram(program, _player ? _player->_isMT32 : false);
	if (mayTransmit())
		_instrument.send(_mc);
}

void Part::setBankProgram(int bankProgram) {
	_bank = (byte)(bankProgram >> 8);
	if (_bank)
		error("Non-zero instrument bank selection. Please report this");
	_instrument.setProgram((byte)(bankProgram & 0xFF), _player ? _player->_isMT32 : false);
	if (mayTransmit())
		_instrument.send(_mc);
}

void Part::setAdlibInstrument(const byte *data) {
	_instrument.setAdlib(data);
	if (mayTransmit())
		_instrument.send(_mc);
}

void Part::setRolandInstrument(const byte *data, uint32 available) {
	_instrument.setRoland(data, available);
	if (mayTransmit())
		_instrument.send(_mc);
}

void Part::loadGlobalInstrument(byte slot) {
	_se->copyGlobalInstrument(slot, &_instrument);
	if (mayTransmit())
		_instrument.send(_mc);
}

// False does not mean that nothing was sent: if reassignChannels() finds a channel for this part,
// sendState() has already sent everything, including the instrument, so the caller must not send
// again.
bool Part::mayTransmit() {
	if (_mc)
		return true;
	if (_instrument.isValid() && _player)
		_se->reassignChannels(_player->_midi);
	return false;
}

void Part::sendState() {
	if (!mayTransmit())
		return;
	_mc->pitchBendFactor(_pitchBendFactor);
	sendPitchBend();
	_mc->volume(_volEff);
	_mc->sustain(_pedal);
	_mc->modulationWheel(_modWheel);
	_mc->panPosition(_panEff + 0x40);
	_mc->effectLevel(_effectLevel);
	if (_instrument.isValid())
		_instrument.send(_mc);
	_mc->chorusLevel(_chorus);
	_mc->priority(_priEff);
}

// The effective values are not in the save file, so each setter works them out again from the
// stored offset and the player's value. The player must therefore be restored first.
void Part::restoreAfterLoad() {
	setTranspose(_transpose);
	volume(_vol);
	setDetune(_detune);
	setPriority(_pri);
	setPan(_pan);
	sendState();
}

// ---- allocation ----

Part *IMuseInternal::allocatePart(byte pri, MidiDriver *midi) {
	for (Part &part : _parts) {
		if (!part._player)
			return &part;
	}
	Part *best = nullptr;
	for (Part &part : _parts) {
		// Among parts no more important than the request, the lowest priority is taken, and on a
		// tie the later one in the array.
		if (part._priEff <= pri && (!best || part._priEff <= best->_priEff))
			best = &part;
	}
	if (!best) {
		debug(1, "Denying part request");
		return nullptr;
	}
	best->release();
	reassignChannels(midi);
	return best;
}

// Each pass serves the most important waiting part, from a free channel or from a less important
// holder. It ends when no part waits or no channel can be had.
void IMuseInternal::reassignChannels(MidiDriver *midi) {
	if (!midi)
		return;
	while (true) {
		Part *waiting = nullptr;
		for (Part &part : _parts) {
			if (part._player && part._player->_midi == midi && !part._percussion && part._on && !part._mc &&
			    (!waiting || part._priEff >= waiting->_priEff))
				waiting = &part;
		}
		if (!waiting)
			return;
		MidiChannel *mc = midi->allocateChannel();
		if (!mc) {
			Part *lowest = nullptr;
			for (Part &part : _parts) {
				if (part._mc && part._mc->device() == midi && (!lowest || part._priEff <= lowest->_priEff))
					lowest = &part;
			}
			// Equal priority is not enough to take a channel. Otherwise two parts of priority 128
			// would keep taking it from each other and the loop would not end.
			if (!lowest || lowest->_priEff >= waiting->_priEff)
				return;
			lowest->releaseChannel();
			mc = midi->allocateChannel();
			if (!mc)
				return;
		}
		// _mc has to be set before sendState(), because mayTransmit() would otherwise call back
		// into this function for the same part.
		waiting->_mc = mc;
		waiting->sendState();
	}
}

} // End of namespace Scumm
