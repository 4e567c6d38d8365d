// iMUSE in a save file: the sequencer's queue, triggers and volumes, its players and parts by
// number, the parts' instruments; after loading, the songs are opened again at their tick.
#include "common/util.h"
#include "scumm/imuse_internal.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/serializer.h"
#include "sound/midiparser.h"

#include <cstring>

namespace Scumm {

namespace {

// One value of the file's width, in the save versions from minVer to maxVer.
class Fields {
public:
	explicit Fields(Serializer *s) : _s(s) {}

	// On saving, fields whose range ends before the current version are left out. On loading, the
	// file's own version decides, so both sides must list the same fields in the same order.
	bool present(uint32 minVer, uint32 maxVer) const {
		if (_s->isSaving())
			return maxVer == kSavegameVersion;
		return minVer <= _s->getVersion() && _s->getVersion() <= maxVer;
	}
	template<class T>
	void value(T &member, byte fileType, uint32 minVer = 8, uint32 maxVer = kSavegameVersion) {
		if (!present(minVer, maxVer))
			return;
		// Every value passes through 32 bits, and the cast back to the member's type restores the
		// sign: byte 0xFF read into an int8 is -1. A field absent from the file leaves the member
		// as it was.
		uint32 v = (uint32)(int32)member;
		_s->saveLoadArrayOf(&v, 1, 4, fileType);
		if (_s->isLoading())
			member = (T)v;
	}
	void boolean(bool &member, uint32 minVer = 8) {
		byte v = member ? 1 : 0;
		value(v, kFileByte, minVer);
		member = v != 0;
	}
	// A value older files hold and nothing keeps.
	void dropped(byte fileType, uint32 minVer, uint32 maxVer) {
		// Old values still have to be read, or everything after them would be taken from the wrong
		// place.
		if (_s->isLoading() && present(minVer, maxVer)) {
			uint32 v = 0;
			_s->saveLoadArrayOf(&v, 1, 0, fileType);
		}
	}

private:
	Serializer *_s;
};

} // End of anonymous namespace

// ---- instruments ----

void Instrument::saveOrLoad(Serializer *s) {
	// Writes a type byte followed by the data of that type. Loading reads them in the same order
	// and rebuilds the instrument through the normal setters.
	if (s->isSaving()) {
		s->saveByte(_type);
		switch (_type) {
		case itProgram: {
			Instrument_Program *p = static_cast<Instrument_Program *>(_instrument);
			s->saveByte(p->_program);
			s->saveByte(p->_mt32 ? 1 : 0);
			break;
		}
		case itAdlib:
			s->saveBytes(static_cast<Instrument_Adlib *>(_instrument)->_data, kAdlibSize);
			break;
		case itRoland:
			s->saveBytes(static_cast<Instrument_Roland *>(_instrument)->_data, kRolandSize);
			break;
		default:
			break;
		}
		return;
	}
	clear();
	const byte kind = s->loadByte();
	switch (kind) {
	case itNone:
		break;
	case itProgram: {
		const byte program = s->loadByte();
		const bool mt32 = s->loadByte() != 0;
		setProgram(program, mt32);
		break;
	}
	case itAdlib: {
		byte data[kAdlibSize];
		s->loadBytes(data, kAdlibSize);
		setAdlib(data);
		break;
	}
	case itRoland: {
		byte data[kRolandSize];
		s->loadBytes(data, kRolandSize);
		setRoland(data, kRolandSize, true);
		break;
	}
	default:
		warning("No known instrument classification #%d", kind);
		break;
	}
	// After a failed read the bytes cannot be relied on, so the instrument is left empty.
	if (s->failed())
		clear();
}

// ---- parts ----

void Part::saveLoadWithSerializer(Serializer *s) {
	Fields f(s);
	// Pointers are stored as numbers counted from 1, with 0 for none, so slot 0 is written as 1.
	uint16 next = _next ? (uint16)(_next->_slot + 1) : 0;
	uint16 prev = _prev ? (uint16)(_prev->_slot + 1) : 0;
	uint16 player = _player ? (uint16)(_player - _se->_players + 1) : 0;
	f.value(next, kFileUint16);
	f.value(prev, kFileUint16);
	f.value(player, kFileUint16);
	f.value(_pitchBend, kFileInt16);
	f.value(_pitchBendFactor, kFileByte);
	f.value(_transpose, kFileByte);
	f.value(_vol, kFileByte);
	f.value(_detune, kFileByte);
	f.value(_pan, kFileByte);
	f.boolean(_on);
	f.value(_modWheel, kFileByte);
	f.boolean(_pedal);
	f.dropped(kFileByte, 8, 16);
	f.value(_pri, kFileByte);
	f.value(_chan, kFileByte);
	f.value(_effectLevel, kFileByte);
	f.value(_chorus, kFileByte);
	f.boolean(_percussion);
	f.value(_bank, kFileByte);
	if (s->isSaving())
		return;

	// The numbers are checked before they become array indexes. Bad ones fail the load and become
	// null links.
	if (next > IMuseInternal::kNumParts || prev > IMuseInternal::kNumParts || player > IMuseInternal::kNumPlayers) {
		s->fail("an iMUSE part links to no such part or player");
		next = prev = player = 0;
	}
	_next = next ? &_se->_parts[next - 1] : nullptr;
	_prev = prev ? &_se->_parts[prev - 1] : nullptr;
	_player = player ? &_se->_players[player - 1] : nullptr;
	_chan &= 15;
}

// ---- players ----

void Player::saveLoadWithSerializer(Serializer *s) {
	Fields f(s);
	if (s->isLoading() && _parser) {
		_parser->unloadMusic();
		delete _parser;
		_parser = nullptr;
	}
	// The position lives in the parser, so it is copied to the field that gets written.
	if (s->isSaving() && _parser)
		_musicTick = _parser->getTick();

	uint16 head = _parts ? (uint16)(_parts->_slot + 1) : 0;
	f.value(head, kFileUint16);
	f.boolean(_active);
	f.value(_id, kFileUint16);
	f.value(_priority, kFileByte);
	f.value(_volume, kFileByte);
	f.value(_pan, kFileByte);
	f.value(_transpose, kFileByte);
	f.value(_detune, kFileByte);
	f.value(_volChan, kFileUint16);
	f.value(_volEff, kFileByte);
	f.value(_speed, kFileByte);
	f.dropped(kFileUint16, 8, 19);
	f.value(_track, kFileUint16);
	f.dropped(kFileUint16, 8, 17);
	f.value(_loopToBeat, kFileUint16);
	f.value(_loopFromBeat, kFileUint16);
	f.value(_loopCounter, kFileUint16);
	f.value(_loopToTick, kFileUint16);
	f.value(_loopFromTick, kFileUint16);
	f.dropped(kFileUint32, 8, 19);
	for (int i = 0; i < 3; i++)
		f.dropped(kFileUint32, 8, 17);
	for (int i = 0; i < 3; i++)
		f.dropped(kFileUint16, 8, 17);
	f.value(_musicTick, kFileUint32, 19);
	f.value(_hook[kHookJump], kFileByte);
	f.value(_hook[kHookTranspose], kFileByte);
	// Covers the four per-channel hook groups in one run: on/off, volume, program and transpose.
	for (int i = 0; i < 16 * 4; i++)
		f.value(_hook[kHookPartOnOff + i], kFileByte);
	for (ParameterFader &fader : _faders) {
		f.value(fader.param, kFileInt16, 17);
		f.value(fader.start, kFileInt16, 17);
		f.value(fader.end, kFileInt16, 17);
		f.value(fader.totalTime, kFileUint32, 17);
		f.value(fader.currentTime, kFileUint32, 17);
	}
	if (s->isSaving())
		return;

	// A running fade always has a length and has not passed it; the timer divides by it.
	for (ParameterFader &fader : _faders) {
		if (fader.param && (fader.totalTime == 0 || fader.currentTime > fader.totalTime)) {
			s->fail("an iMUSE fader is damaged");
			fader.param = 0;
		}
	}
	if (head > IMuseInternal::kNumParts) {
		s->fail("an iMUSE player starts at no such part");
		head = 0;
	}
	_parts = head ? &_se->_parts[head - 1] : nullptr;
	// The driver is not part of the save; restoreAfterLoad() chooses it again from the sound
	// number.
	_midi = nullptr;
	_scanning = _inParser = _inScan = false;
}

// ---- the sequencer ----

void IMuseInternal::saveOrLoad(Serializer *s, ScummEngine *vm) {
	Fields f(s);
	if (s->isLoading()) {
		// Nothing of the running music survives a load: every channel goes back first.
		stopAllSounds();
		// Delayed commands are not saved, so those waiting from before the load are cancelled.
		for (Deferred &d : _deferred)
			d.timeLeft = 0;
	}

	f.value(_queueEnd, kFileByte);
	f.value(_queuePos, kFileByte);
	f.value(_queueSound, kFileInt16);
	f.boolean(_queueAdding);
	f.value(_queueMarker, kFileByte);
	f.boolean(_queueCleared);
	f.value(_masterVolume, kFileByte);
	f.value(_triggerCount, kFileUint16);
	f.value(_triggerStamp, kFileUint16, 54);
	for (uint16 &v : _channelVolume)
		f.value(v, kFileUint16);
	for (uint16 &v : _volChanTable)
		f.value(v, kFileUint16);
	if (f.present(23, kSavegameVersion))
		s->saveLoadArrayOf(_cmdQueue, kQueueSize * 8, 2, kFileUint16);
	for (Trigger &t : _triggers) {
		f.value(t.sound, kFileInt16, 54);
		f.value(t.id, kFileByte, 54);
		f.value(t.expire, kFileUint16, 54);
		for (int &c : t.command)
			f.value(c, kFileInt16, 54);
	}
	for (Player &p : _players)
		p.saveLoadWithSerializer(s);
	for (Part &p : _parts)
		p.saveLoadWithSerializer(s);
	// Instruments follow all the parts as a block of their own. Files before version 11 have none,
	// so the parts start with empty ones.
	if (s->isSaving() || s->getVersion() >= 11) {
		for (Part &p : _parts)
			p._instrument.saveOrLoad(s);
	} else {
		for (Part &p : _parts)
			p._instrument.clear();
	}
	if (s->isLoading() && s->getVersion() <= 16) {
		static const byte kOldRecord[9] = {kFileUint16, kFileByte, kFileByte, kFileUint16, kFileUint16,
		                                   kFileByte,   kFileByte, kFileByte, kFileUint16};
		// Files up to version 16 hold eight further records of nine fields here, which are read
		// and thrown away.
		for (int i = 0; i < 8; i++)
			for (byte type : kOldRecord)
				f.dropped(type, 8, 16);
	}
	if (s->isSaving())
		return;

	// Both positions index the command queue, so they must lie inside it before anything uses
	// them.
	if (_queueEnd >= kQueueSize || _queuePos >= kQueueSize)
		s->fail("the iMUSE command queue position is out of range");
	for (Player &p : _players) {
		// A stopped player has released its parts; a list there would be released again.
		if (!p._active) {
			if (p._parts)
				s->fail("the iMUSE parts of a player are damaged");
			continue;
		}
		if (vm && (p._id <= 0 || p._id >= vm->res.num[rtSound]))
			s->fail("an iMUSE player plays no such sound");
		// Each player's parts form one list of its own parts, linked both ways.
		Part *prev = nullptr;
		int n = 0;
		for (Part *part = p._parts; part && !s->failed(); part = part->_next) {
			// The count stops a list that runs in a circle: the failure it reports also ends the
			// loop.
			if (++n > kNumParts || part->_player != &p || part->_prev != prev)
				s->fail("the iMUSE parts of a player are damaged");
			prev = part;
		}
	}
	// Compares the parts reached through the players' lists with those that name a player. A part
	// missing from its player's list would never be released with it.
	int linked = 0, owned = 0;
	for (Player &p : _players)
		for (Part *part = p._active ? p._parts : nullptr; part && linked <= kNumParts && !s->failed(); part = part->_next)
			linked++;
	for (Part &part : _parts) {
		if (part._player) {
			owned++;
			if (!part._player->_active)
				s->fail("an iMUSE part belongs to a stopped player");
		}
	}
	if (!s->failed() && linked != owned)
		s->fail("the iMUSE parts of a player are damaged");

	if (s->failed()) {
		// Nothing of the damaged state may play: every player and part is left free.
		for (Player &p : _players) {
			p._active = false;
			p._parts = nullptr;
			p._id = 0;
		}
		for (Part &part : _parts) {
			// The links are cleared directly, not through release(), because following damaged
			// ones could change the wrong parts.
			part._player = nullptr;
			part._next = part._prev = nullptr;
			part._mc = nullptr;
		}
		_queueEnd = _queuePos = 0;
		_queueAdding = false;
		for (Trigger &t : _triggers)
			t.id = 0;
		return;
	}

	// Players come before parts, as a part derives its effective values and its driver from its
	// player.
	for (Player &p : _players) {
		if (!p._active)
			continue;
		// The sound resource is fetched first, because startSeq() looks for its data straight
		// afterwards.
		if (vm)
			vm->getResourceAddress(rtSound, p._id);
		p.restoreAfterLoad();
	}
	for (Part &part : _parts) {
		part._mc = nullptr;
		if (part._player)
			part.restoreAfterLoad();
	}
	updateVolumes();
	// With volumes and priorities restored, both drivers share out their channels once more among
	// the parts still waiting.
	reassignChannels(_nativeDriver);
	reassignChannels(_adlibDriver);
}

} // End of namespace Scumm
