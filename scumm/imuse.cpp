// The iMUSE sequencer: players and their sounds, volumes, the marker-driven command
// queue, triggers, deferred commands, driver set-up, and the scripts' command interface.
#include "scumm/imuse.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "common/version.h"
#include "scumm/imuse_internal.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "sound/mididrv.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace Scumm {

namespace imuse_sequencer {

bool tagAt(const byte *p, const char *tag) {
	return !memcmp(p, tag, 4);
}

} // End of namespace imuse_sequencer

using namespace imuse_sequencer;

IMuseInternal::IMuseInternal()
	: _nativeMT32(false), _enableGS(false), _mt32OnGS(false), _percussionVolume(128), _adlibDriver(nullptr),
	  _nativeDriver(nullptr),
	  _base(nullptr), _numSounds(-1), _sizes(nullptr), _paused(false), _initialized(false), _tempoFactor(0),
	  _playerLimit(kNumPlayers), _recyclePlayers(false), _directPassThrough(false), _queueEnd(0), _queuePos(0),
	  _queueSound(0), _queueAdding(false), _queueMarker(0), _queueCleared(false), _masterVolume(0),
	  _musicVolume(0), _triggerCount(0), _triggerStamp(0), _samAndMax(false), _system(nullptr) {
	memset(_triggers, 0, sizeof(_triggers));
	memset(_channelVolume, 0, sizeof(_channelVolume));
	memset(_channelVolumeEff, 0, sizeof(_channelVolumeEff));
	memset(_volChanTable, 0, sizeof(_volChanTable));
	memset(_cmdQueue, 0, sizeof(_cmdQueue));
	memset(_deferred, 0, sizeof(_deferred));
	for (int i = 0; i < kNumPlayers; i++)
		_players[i]._se = this;
	for (int i = 0; i < kNumParts; i++)
		_parts[i].init(this, i);
}

IMuseInternal::~IMuseInternal() {
	for (Player &player : _players) {
		// Parts go back without the triggers' commands running into a half-destroyed sequencer.
		player._active = false;
		while (player._parts)
			player._parts->release();
	}
}

// ---- the sounds ----

const byte *IMuseInternal::soundResource(int sound, const byte **end) const {
	// Sound 0 does not exist here. A negative _numSounds means the table's length is unknown, so
	// the upper bound is tested only when setBase() could supply one. Without a size list, the
	// size of the memory block is used.
	if (!_base || sound <= 0 || (_numSounds >= 0 && sound >= _numSounds))
		return nullptr;
	const byte *ptr = _base[sound];
	if (!ptr)
		return nullptr;
	uint32 size = _sizes ? _sizes[sound] : ResourceManager::blockSize(ptr);
	if (end)
		*end = ptr + size;
	return ptr;
}

const byte *IMuseInternal::findStartOfSound(int sound, const byte **endOut) const {
	const byte *end = nullptr;
	const byte *ptr = soundResource(sound, &end);
	if (!ptr) {
		debug(1, "IMuseInternal::findStartOfSound(): Sound %d doesn't exist!", sound);
		return nullptr;
	}
	// Offsets are those of the stored data; the memory block's 4-byte header comes before it.
	const uint32 size = (uint32)(end - ptr);
	const byte *found = nullptr;
	// 'RO' counts at the very start, 'SO' after four bytes. 'ROL' is kept out of the first test
	// and goes to the scan, which tries offsets 8 to 55 and needs four readable bytes at each.
	if (size >= 3 && ptr[0] == 'R' && ptr[1] == 'O' && ptr[2] != 'L')
		found = ptr;
	else if (size >= 6 && ptr[4] == 'S' && ptr[5] == 'O')
		found = ptr + 4;
	else {
		for (uint32 offs = 8; offs < 56 && offs + 4 <= size; offs++) {
			if (tagAt(ptr + offs, "MThd") || tagAt(ptr + offs, "FORM")) {
				found = ptr + offs;
				break;
			}
		}
	}
	if (!found) {
		debug(3, "IMuseInternal::findStartOfSound(): Failed to align on sound %d!", sound);
		return nullptr;
	}
	if (endOut)
		*endOut = end;
	return found;
}

namespace imuse_sequencer {

// 0: neither, 1: MIDI, 3: MIDI and MT-32, -1: missing.
int soundKind(const byte *ptr, const byte *end) {
	// Expects the start of the stored data, not the address findStartOfSound() returns, because
	// the tags compared here stand in front.
	if (!ptr || end - ptr < 4)
		return -1;
	const byte *tag = ptr;
	if (tagAt(tag, "MAC ") || tagAt(tag, "AMI ") || tagAt(tag, "ROL "))
		return 3;
	if (tagAt(tag, "GMD ") || tagAt(tag, "MIDI"))
		return 1;
	if (tagAt(tag, "SPK ") || tagAt(tag, "ADL ") || tagAt(tag, "ASFX"))
		return 0;
	if (tag[0] == 'R' && tag[1] == 'O')
		return 3;
	if (end - ptr >= 6 && ptr[4] == 'S' && ptr[5] == 'O')
		return 1;
	char text[5];
	memcpy(text, tag, 4);
	text[4] = 0;
	for (int i = 0; i < 4; i++) {
		if ((byte)text[i] < 32 || (byte)text[i] > 126)
			text[i] = '?';
	}
	error("Unknown music type: '%s'", text);
	return -1;
}

} // End of namespace imuse_sequencer

bool IMuseInternal::isMT32(int sound) const {
	const byte *end = nullptr;
	const byte *ptr = soundResource(sound, &end);
	return soundKind(ptr, end) == 3;
}

bool IMuseInternal::isMIDI(int sound) const {
	const byte *end = nullptr;
	const byte *ptr = soundResource(sound, &end);
	// A missing sound gives -1 and a non-MIDI one 0, so driverForSound() picks the AdLib driver
	// for both.
	return soundKind(ptr, end) > 0;
}

MidiDriver *IMuseInternal::driverForSound(int sound) const {
	if (_nativeDriver && isMIDI(sound))
		return _nativeDriver;
	return _adlibDriver;
}

Player *IMuseInternal::findActivePlayer(int id) {
	for (Player &player : _players) {
		if (player._active && player._id == (uint16)id)
			return &player;
	}
	return nullptr;
}

const Player *IMuseInternal::findActivePlayer(int id) const {
	return const_cast<IMuseInternal *>(this)->findActivePlayer(id);
}

// Searches the first _playerLimit players. A free one is taken at once; otherwise the lowest
// priority gives way, the earlier player on a tie, provided it is below the request or
// _recyclePlayers is set. The result may still be playing, so the caller must clear() it.
// startSound() asks with 128, so without recycling it can't displace a player at 128 or above.
Player *IMuseInternal::allocatePlayer(byte priority) {
	Player *best = nullptr;
	for (int i = 0; i < _playerLimit; i++) {
		Player &player = _players[i];
		if (!player._active)
			return &player;
		if (!best || player._priority < best->_priority)
			best = &player;
	}
	if (best && (best->_priority < priority || _recyclePlayers))
		return best;
	debug(1, "Denying player request");
	return nullptr;
}

bool IMuseInternal::startSound(int sound) {
	for (const Trigger &t : _triggers) {
		// A trigger with command 8 is waiting to start this sound, so an early start is refused
		// while the trigger's own sound plays and isn't fading. setTrigger() does the other half:
		// it stops the sound if it is already playing.
		if (t.sound && t.id && t.command[0] == 8 && t.command[1] == sound && getSoundStatus(t.sound, true))
			return false;
	}
	if (!findStartOfSound(sound)) {
		debug(2, "IMuseInternal::startSound(): Couldn't find sound %d!", sound);
		return false;
	}
	MidiDriver *driver = driverForSound(sound);
	if (!driver)
		return false;
	// A sound that is already playing restarts in its own player instead of taking a second one.
	Player *player = findActivePlayer(sound);
	if (!player)
		player = allocatePlayer(128);
	if (!player)
		return false;
	if (_samAndMax && sound == 82 && getSoundStatus(81, false))
		clearTrigger(81, 1);
	player->clear();
	return player->startSound(sound, driver, _directPassThrough);
}

int IMuseInternal::stopSound(int sound) {
	Player *player = findActivePlayer(sound);
	if (!player)
		return -1;
	player->clear();
	return 0;
}

int IMuseInternal::stopAllSounds() {
	for (Player &player : _players) {
		if (player._active)
			player.clear();
	}
	return 0;
}

// Gives 1 for a playing sound, 2 for one whose start still waits in the queue or among the
// deferred commands, and 0 otherwise. For -1 it gives the id of the first active player and leaves
// the waiting ones out. A waiting start is known by command 8 with the sound as first argument.
int IMuseInternal::getSoundStatus(int sound, bool ignoreFadeouts) const {
	for (const Player &player : _players) {
		if (!player._active || (ignoreFadeouts && player.isFadingOut()))
			continue;
		if (sound == -1)
			return player._id;
		if (player._id == (uint16)sound)
			return 1;
	}
	if (sound == -1)
		return 0;
	for (int pos = _queueEnd; pos != _queuePos; pos = (pos + 1) % kQueueSize) {
		const uint16 *p = _cmdQueue[pos];
		if (p[0] == 1 && p[1] == 8 && p[2] == (uint16)sound)
			return 2;
	}
	for (const Deferred &d : _deferred) {
		if (d.timeLeft && d.a == 8 && d.b == sound)
			return 2;
	}
	return 0;
}

bool IMuseInternal::isSoundActive(int sound) const {
	return getSoundStatus(sound, false) != 0;
}

int IMuseInternal::getMusicTimer() const {
	int best = 0;
	for (const Player &player : _players) {
		if (player._active) {
			int t = player.getMusicTimer();
			if (t > best)
				best = t;
		}
	}
	return best;
}

// ---- volumes ----

void IMuseInternal::updateVolumes() {
	// With music at 128 and master at 255, base is 128, and a channel at 127 gets 128 * 127 / 255
	// = 63. While paused the players are left alone; pause(false) computes the table again and
	// hands them what changed meanwhile.
	int base = _musicVolume * _masterVolume / 255;
	for (int i = 0; i < 8; i++)
		_channelVolumeEff[i] = (uint16)(base * _channelVolume[i] / 255);
	if (_paused)
		return;
	for (Player &player : _players) {
		if (player._active)
			player.setVolume(player._volume);
	}
}

void IMuseInternal::setMusicVolume(int vol) {
	if (vol > 255)
		vol = 255;
	if (vol < 0)
		vol = 0;
	if (_musicVolume == vol)
		return;
	_musicVolume = (byte)vol;
	updateVolumes();
}

int IMuseInternal::setMasterVolume(int vol) {
	if (vol > 255)
		vol = 255;
	if (vol < 0)
		vol = 0;
	if (_masterVolume == vol)
		return 0;
	_masterVolume = (byte)vol;
	updateVolumes();
	return 0;
}

int IMuseInternal::setChannelVolume(uint chan, uint vol) {
	if (vol > 127 || chan > 7)
		return -1;
	_channelVolume[chan] = (uint16)vol;
	// 65025 is 255 * 255, so both volumes are divided out in one step and the result stays within
	// 0 to 127.
	_channelVolumeEff[chan] = (uint16)(vol * _masterVolume * _musicVolume / 65025);
	for (Player &player : _players) {
		if (player._active)
			player.setVolume(player._volume);
	}
	return 0;
}

int IMuseInternal::getChannelVolume(uint chan) const {
	if (chan < 8)
		return _channelVolumeEff[chan];
	return (_masterVolume * _musicVolume / 255) / 2;
}

int IMuseInternal::setVolumeChannelLimit(uint index, uint value) {
	if (index > 7)
		return -1;
	_volChanTable[index] = (uint16)value;
	return 0;
}

// Moves a sound to a volume channel that a limited number of players may share. A limit of 8 or
// more skips the counting. Otherwise a full channel loses its player of lowest priority, the later
// one on a tie. A sound that isn't playing or is already in the channel gives -1, before another
// player is cleared.
int IMuseInternal::setVolumeChannel(int sound, uint volchan) {
	if (volchan > 7)
		return -1;
	uint limit = _volChanTable[volchan];
	if (limit >= 8) {
		Player *player = findActivePlayer(sound);
		if (!player || player->_volChan == (int)volchan)
			return -1;
		player->_volChan = (int)volchan;
		player->setVolume(player->_volume);
		return 0;
	}
	uint count = 0;
	Player *lowest = nullptr, *target = nullptr;
	for (Player &player : _players) {
		if (!player._active)
			continue;
		if (player._volChan == (int)volchan) {
			count++;
			if (!lowest || player._priority <= lowest->_priority)
				lowest = &player;
		} else if (player._id == (uint16)sound) {
			target = &player;
		}
	}
	if (!target)
		return -1;
	if (count >= limit && lowest)
		lowest->clear();
	target->_volChan = (int)volchan;
	target->setVolume(target->_volume);
	return 0;
}

// ---- the command queue ----

int IMuseInternal::queueMarkerWait(int sound, int marker) {
	// The slot at _queuePos lies outside the queue, so it can be filled before the test for a full
	// one; the entry counts once _queuePos moves on. One slot has to stay empty, because equal
	// positions mean an empty queue.
	uint16 *p = _cmdQueue[_queuePos];
	p[0] = 0;
	p[1] = (uint16)sound;
	p[2] = (uint16)marker;
	int pos = (_queuePos + 1) % kQueueSize;
	if (pos == _queueEnd)
		return -1;
	_queuePos = pos;
	// Until queueCommand() gets -1, handleMarker() ignores this marker, so one that arrives while
	// commands are still being added doesn't run half a list.
	_queueAdding = true;
	_queueSound = sound;
	_queueMarker = (byte)marker;
	return 0;
}

int IMuseInternal::queueCommand(int a, int b, int c, int d, int e, int f, int g) {
	// Commands belong behind a marker: with an empty queue they are refused, so queueMarkerWait()
	// has to come first. The closing -1 takes no slot; it counts the list as ready, and
	// queueInfo(0) reports that count.
	if (_queuePos == _queueEnd)
		return -1;
	if (a == -1) {
		_queueAdding = false;
		_triggerCount++;
		return 0;
	}
	uint16 *p = _cmdQueue[_queuePos];
	p[0] = 1;
	p[1] = (uint16)a;
	p[2] = (uint16)b;
	p[3] = (uint16)c;
	p[4] = (uint16)d;
	p[5] = (uint16)e;
	p[6] = (uint16)f;
	p[7] = (uint16)g;
	int pos = (_queuePos + 1) % kQueueSize;
	if (pos == _queueEnd)
		return -1;
	_queuePos = pos;
	return 0;
}

void IMuseInternal::clearQueue() {
	_queueAdding = false;
	// Tells a handleMarker() that is running this command that its position is gone. Otherwise it
	// would write the old position back into _queueEnd, and the emptied queue would seem to hold
	// entries.
	_queueCleared = true;
	_queuePos = _queueEnd = 0;
	_triggerCount = 0;
}

int IMuseInternal::queueInfo(int what) const {
	switch (what) {
	case 0:
		return _triggerCount;
	case 1:
		return _queuePos == _queueEnd ? -1 : _cmdQueue[_queueEnd][1];
	case 2:
		return _queuePos == _queueEnd ? 255 : _cmdQueue[_queueEnd][2];
	default:
		return -1;
	}
}

// Looks for the marker from the oldest entry on. Entries in front of it are dropped without being
// run. The commands behind it then run up to the next marker entry or the end of the queue, and
// that place becomes the new front.
void IMuseInternal::handleMarker(uint id, byte data) {
	if (_queueAdding && _queueSound == (int)id && data == _queueMarker)
		return;
	int pos = _queueEnd;
	while (pos != _queuePos) {
		const uint16 *p = _cmdQueue[pos];
		if (p[0] == 0 && p[1] == (uint16)id && p[2] == data)
			break;
		pos = (pos + 1) % kQueueSize;
	}
	if (pos == _queuePos)
		return;
	if (pos != _queueEnd)
		debug(0, "Skipping entries in iMuse command queue to reach marker");
	_triggerCount--;
	_queueCleared = false;
	while (true) {
		pos = (pos + 1) % kQueueSize;
		if (pos == _queuePos)
			break;
		const uint16 *p = _cmdQueue[pos];
		if (p[0] != 1)
			break;
		// Moved before the command runs, so the slots already dealt with are free if it queues
		// more. The arguments were stored in 16 bits and come back as 0 to 65535.
		_queueEnd = pos;
		int args[8] = { p[1], p[2], p[3], p[4], p[5], p[6], p[7], 0 };
		doCommand(8, args);
		if (_queueCleared)
			return;
	}
	_queueEnd = pos;
}

// ---- triggers and deferred commands ----

int IMuseInternal::setTrigger(int sound, int id, int a, int b, int c, int d, int e, int f, int g, int h) {
	Trigger *use = nullptr, *oldest = nullptr;
	uint16 oldestAge = 0;
	for (Trigger &t : _triggers) {
		if (!t.id || (t.id == id && t.sound == sound && t.command[0] == a)) {
			use = &t;
			break;
		}
		// expire holds the stamp given when the trigger was set. The 16-bit difference survives
		// the counter's wrap: with a stamp of 3 and an expire of 65534 the age is 5. When no slot
		// is free or matches, the trigger with the greatest age is overwritten.
		uint16 age = (uint16)(_triggerStamp - t.expire);
		if (!oldest || age > oldestAge) {
			oldest = &t;
			oldestAge = age;
		}
	}
	if (!use)
		use = oldest;
	use->id = (byte)id;
	use->sound = sound;
	use->expire = ++_triggerStamp;
	const int command[8] = { a, b, c, d, e, f, g, h };
	memcpy(use->command, command, sizeof(command));
	if (a == 8 && getSoundStatus(b, true) && getSoundStatus(sound, true))
		stopSound(b);
	return 0;
}

int IMuseInternal::clearTrigger(int sound, int id) {
	int result = -1;
	for (Trigger &t : _triggers) {
		// -1 matches every sound or every id. Slots with id 0 are free and don't count, so
		// clearing nothing gives -1.
		if ((sound == -1 || t.sound == sound) && t.id && (id == -1 || t.id == id)) {
			t.sound = 0;
			t.id = 0;
			result = 0;
		}
	}
	return result;
}

int IMuseInternal::fireAllTriggers(int sound) {
	if (!sound)
		return 0;
	int result = -1;
	for (Trigger &t : _triggers) {
		if (t.sound == sound) {
			// The slot is freed and its command copied before it runs, because the command may set
			// a new trigger in this same slot.
			t.sound = 0;
			t.id = 0;
			int command[8];
			memcpy(command, t.command, sizeof(command));
			doCommand(8, command);
			result = 0;
		}
	}
	return result;
}

int IMuseInternal::countTriggers(int sound, int id) const {
	int count = 0;
	for (const Trigger &t : _triggers) {
		if (t.sound == sound && t.id && (id == -1 || t.id == id))
			count++;
	}
	return count;
}

// A slot with timeLeft 0 is free. A time of 0 or less is ignored, and a command that finds no free
// slot is dropped. The factor brings time to the unit of getBaseTempo(), in which onTimer() counts
// down.
void IMuseInternal::deferCommand(int time, int a, int b, int c, int d, int e, int f) {
	if (time <= 0)
		return;
	for (Deferred &def : _deferred) {
		if (!def.timeLeft) {
			def.timeLeft = (uint32)time * 10000;
			def.a = a;
			def.b = b;
			def.c = c;
			def.d = d;
			def.e = e;
			def.f = f;
			return;
		}
	}
}

// ---- timing ----

void IMuseInternal::onTimer(MidiDriver *midi) {
	if (_paused || !_initialized)
		return;
	// With two drivers this method is called for both. Deferred time follows the native one alone,
	// or it would pass twice over; each player follows the driver it plays on.
	if (midi == _nativeDriver || !_nativeDriver) {
		uint32 tick = midi->getBaseTempo();
		for (Deferred &d : _deferred) {
			if (!d.timeLeft)
				continue;
			d.timeLeft = d.timeLeft > tick ? d.timeLeft - tick : 0;
			// A remainder of one tick or less is due. With a tick of 10000, a time of 3 starts at
			// 30000, falls to 20000, then to 10000 and runs on that second tick. The copy and the
			// emptied slot allow the command to defer another.
			if (d.timeLeft <= tick) {
				Deferred run = d;
				d.timeLeft = 0;
				doCommand(run.a, run.b, run.c, run.d, run.e, run.f, 0, 0);
			}
		}
	}
	for (Player &player : _players) {
		if (player._active && player._midi == midi)
			player.onTimer();
	}
}

void IMuseInternal::pause(bool paused) {
	if (_paused == paused)
		return;
	// The music volume is 0 just while the table and the players are updated and is then put back.
	// Volume changes made during the pause are therefore kept, and resuming starts from the
	// current value.
	const byte music = _musicVolume;
	if (paused)
		_musicVolume = 0;
	int base = _musicVolume * _masterVolume / 255;
	for (int i = 0; i < 8; i++)
		_channelVolumeEff[i] = (uint16)(base * _channelVolume[i] / 255);
	for (Player &player : _players) {
		if (player._active)
			player.setVolume(player._volume);
	}
	_musicVolume = music;
	if (_nativeDriver && _nativeMT32) {
		// The low byte of a packed message is its status. This is controller 123 with value 0, All
		// Notes Off, on channel i.
		for (int i = 0; i < 16; i++)
			_nativeDriver->send(0x7BB0 | i);
	}
	_paused = paused;
}

// ---- set-up ----

void IMuseInternal::openDrivers(MidiDriver *native, MidiDriver *adlib) {
	for (MidiDriver *driver : { native, adlib }) {
		if (!driver)
			continue;
		const int result = driver->open();
		if (result)
			error("IMuse initialization - %s", MidiDriver::getErrorName(result));
	}
}

void IMuseInternal::initialize(OSystem *syst, MidiDriver *native, MidiDriver *adlib, void (*timerProc)(void *),
                               void *nativeParam, void *adlibParam) {
	_system = syst;
	_nativeDriver = native;
	_adlibDriver = adlib;
	MidiDriver *drivers[2] = { native, adlib };
	void *params[2] = { nativeParam, adlibParam };
	if (!_tempoFactor)
		_tempoFactor = 100;
	_masterVolume = 255;
	// A channel limit of 127 means that setVolumeChannel() does no counting until a command sets a
	// limit below 8.
	for (int i = 0; i < 8; i++)
		_channelVolume[i] = _channelVolumeEff[i] = _volChanTable[i] = 127;
	for (Player &player : _players) {
		player._se = this;
		player.clear();
	}
	_queuePos = _queueEnd = 0;
	_triggerCount = 0;
	_queueAdding = false;
	for (int i = 0; i < kNumParts; i++) {
		_parts[i].release();
		_parts[i].init(this, i);
	}
	_samAndMax = g_currentScummEngine && g_currentScummEngine->_gameId == GID_SAMNMAX;
	_initialized = true;
	// The timers start last: their first ticks find everything in place.
	for (int i = 0; i < 2; i++) {
		if (drivers[i])
			drivers[i]->setTimerCallback(params[i], timerProc);
	}
}

void IMuseInternal::sysExDelay(int ms) {
	if (_system)
		_system->delayMillis(ms);
}

// The pauses let the device take in one message before the next arrives. They add up to 1100
// milliseconds, and IMuse::property() holds its lock meanwhile, so timer ticks wait that long.
void IMuseInternal::initMT32(MidiDriver *midi) {
	static const byte kReset[9] = { 0x41, 0x10, 0x16, 0x12, 0x7F, 0x00, 0x00, 0x01, 0x00 };
	midi->sendSysEx(kReset, sizeof(kReset));
	sysExDelay(100);

	byte display[28] = { 0x41, 0x10, 0x16, 0x12, 0x20, 0x00, 0x00 };
	char text[64];
	snprintf(text, sizeof(text), "Pellmar %s", gVersionText);
	// The text field has 20 characters. Longer text is cut and shorter text centred: 12 characters
	// get 4 spaces in front.
	size_t len = strlen(text);
	if (len > 20)
		len = 20;
	memset(display + 7, ' ', 20);
	memcpy(display + 7 + (20 - len) / 2, text, len);
	byte sum = 0;
	// The checksum covers bytes 4 to 26 and so must come after the text is in place. Added to
	// their sum it leaves seven zero bits: low bits of 0x23 give 0x5D.
	for (int i = 4; i < 27; i++)
		sum += display[i];
	display[27] = (byte)((0 - sum) & 0x7F);
	midi->sendSysEx(display, sizeof(display));
	sysExDelay(500);

	static const byte kSystem[31] = {
		0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x00, 0x40, 0x00, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04,
		0x04, 0x04, 0x04, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x64, 0x77
	};
	midi->sendSysEx(kSystem, sizeof(kSystem));
	sysExDelay(250);

	static const byte kRhythm[52] = {
		0x41, 0x10, 0x16, 0x12, 0x03, 0x01, 0x10,
		0x40, 0x64, 0x07, 0x00, 0x4A, 0x64, 0x06, 0x00, 0x41, 0x64, 0x07, 0x00, 0x4B, 0x64, 0x08, 0x00,
		0x45, 0x64, 0x06, 0x00, 0x44, 0x64, 0x0B, 0x00, 0x51, 0x64, 0x05, 0x00, 0x43, 0x64, 0x08, 0x00,
		0x50, 0x64, 0x07, 0x00, 0x42, 0x64, 0x03, 0x00, 0x4C, 0x64, 0x07, 0x00,
		0x44
	};
	midi->sendSysEx(kRhythm, sizeof(kRhythm));
	sysExDelay(250);
}

void IMuseInternal::initGM(MidiDriver *midi) {
	// The drivers frame SysEx bodies themselves: these go without F0 and F7.
	static const byte kGMOn[4] = { 0x7E, 0x7F, 0x09, 0x01 };
	midi->sendSysEx(kGMOn, sizeof(kGMOn));
	debug(2, "GM SysEx: GM System On");
	sysExDelay(200);
	if (!_enableGS)
		return;

	static const byte kGSReset[9] = { 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41 };
	midi->sendSysEx(kGSReset, sizeof(kGSReset));
	debug(2, "GS SysEx: GS Reset");
	sysExDelay(200);

	if (_mt32OnGS) {
		for (int i = 0; i < 16; i++) {
			// Messages are packed as status, first and second data byte from the low end up. A
			// bank choice takes effect with the next program change, so controllers 0 and 32 have
			// to go out before it.
			midi->send((127 << 16) | (0 << 8) | (0xB0 | i));
			midi->send((1 << 16) | (32 << 8) | (0xB0 | i));
			midi->send((0 << 8) | (0xC0 | i));
		}
		debug(2, "GS Program Change: CM-64/32L Map Selected");
		MidiChannel *perc = midi->getPercussionChannel();
		if (perc) {
			perc->controlChange(0, 0);
			perc->controlChange(32, 1);
		}
		midi->send((127 << 8) | 0xC9);
		debug(2, "GS Program Change: Drum Map is CM-64/32L");
	}

	static const byte kChorus[9] = { 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x3A, 0x00, 0x05 };
	midi->sendSysEx(kChorus, sizeof(kChorus));
	debug(2, "GS SysEx: Master Chorus Level is 0");

	for (int i = 0; i < 16; i++)
		midi->send((64 << 16) | (91 << 8) | (0xB0 | i));
	debug(2, "GM Controller 91 Change: Channels 1-16 Reverb Level is 64");

	for (int i = 0; i < 16; i++) {
		// Controllers 100 and 101 select the parameter, 6 and 38 set its value, and the closing
		// pair of 127 deselects it, so that later data entry messages can't alter the bend range.
		// The order matters.
		static const byte kRpn[6][2] = { { 100, 0 }, { 101, 0 }, { 6, 12 }, { 38, 0 }, { 100, 127 }, { 101, 127 } };
		for (const auto &c : kRpn)
			midi->send((c[1] << 16) | (c[0] << 8) | (0xB0 | i));
	}
	debug(2, "GM Controller 6 Change: Channels 1-16 Pitch Bend Sensitivity is 12 semitones");

	for (int n = 0; n < 16; n++) {
		// The last byte is the checksum and falls by one as the channel byte rises. For n = 0,
		// 0x40 + 0x20 + 4 + 4 is 0x68, and 0x80 - 0x68 gives 0x18.
		const byte lfo[9] = { 0x41, 0x10, 0x42, 0x12, 0x40, (byte)(0x20 | n), 0x04, 0x04, (byte)(0x18 - n) };
		midi->sendSysEx(lfo, sizeof(lfo));
	}
	debug(2, "GS SysEx: Channels 1-16 Mod. LFO1 Pitch Depth Level is 4");

	// The level has to be sent before reception of expression is switched off below, since the
	// device ignores it from then on.
	MidiChannel *perc = midi->getPercussionChannel();
	if (perc)
		perc->controlChange(11, 80);
	debug(2, "GM Controller 11 Change: Percussion Channel Expression Level is 80");

	static const byte kRxExpression[9] = { 0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x0E, 0x00, 0x22 };
	midi->sendSysEx(kRxExpression, sizeof(kRxExpression));
	debug(2, "GS SysEx: Percussion Channel Rx. Expression is OFF");

	static const byte kReverbChar[9] = { 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x31, 0x00, 0x0E };
	midi->sendSysEx(kReverbChar, sizeof(kReverbChar));
	debug(2, "GS SysEx: Reverb Character is 0");

	static const byte kReverbPreLF[9] = { 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x32, 0x04, 0x09 };
	midi->sendSysEx(kReverbPreLF, sizeof(kReverbPreLF));
	debug(2, "GS SysEx: Reverb Pre-LF is 4");

	static const byte kReverbTime[9] = { 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x34, 0x6A, 0x21 };
	midi->sendSysEx(kReverbTime, sizeof(kReverbTime));
	debug(2, "GS SysEx: Reverb Time is 106");
}

uint32 IMuseInternal::property(int prop, uint32 value) {
	switch (prop) {
	case IMuse::PROP_TEMPO_BASE:
		if (value >= 50 && value <= 200)
			_tempoFactor = (int)value;
		break;
	case IMuse::PROP_NATIVE_MT32:
		_nativeMT32 = value != 0;
		Instrument::nativeMT32(_nativeMT32);
		if (_nativeMT32 && _nativeDriver)
			initMT32(_nativeDriver);
		break;
	case IMuse::PROP_GS:
		// PROP_NATIVE_MT32 has to be set first, as it decides the branch. Without it the GM set-up
		// is sent even for a value of 0, and initGM() then leaves out the GS part. With it, the
		// set-up is sent only when GS is wanted, and _mt32OnGS adds the bank choice.
		_enableGS = value != 0;
		if (_nativeDriver) {
			if (!_nativeMT32) {
				initGM(_nativeDriver);
			} else if (_enableGS) {
				_mt32OnGS = true;
				initGM(_nativeDriver);
			}
		}
		break;
	case IMuse::PROP_LIMIT_PLAYERS:
		if (value >= 1 && value <= (uint32)kNumPlayers)
			_playerLimit = (int)value;
		break;
	case IMuse::PROP_RECYCLE_PLAYERS:
		_recyclePlayers = value != 0;
		break;
	case IMuse::PROP_DIRECT_PASSTHROUGH:
		_directPassThrough = value != 0;
		break;
	default:
		break;
	}
	return 0;
}

void IMuseInternal::copyGlobalInstrument(byte slot, Instrument *dest) {
	if (slot >= kNumGlobal)
		return;
	_global[slot].copyTo(dest);
}

void IMuseInternal::setGlobalAdlibInstrument(byte slot, const byte *data) {
	if (slot < kNumGlobal)
		_global[slot].setAdlib(data);
}

// ---- the command interface ----

int IMuseInternal::doCommand(int a, int b, int c, int d, int e, int f, int g, int h) {
	int args[8] = { a, b, c, d, e, f, g, h };
	return doCommand(8, args);
}

int IMuseInternal::doCommand(int numArgs, int a[]) {
	if (numArgs < 1)
		return -1;
	// Arguments past numArgs count as 0.
	int args[16];
	// Sixteen zeroed entries let the handlers read their arguments without looking at numArgs.
	// Global command 17 reads up to a[11], beyond the eight values the other overload passes.
	memset(args, 0, sizeof(args));
	for (int i = 0; i < numArgs && i < 16; i++)
		args[i] = a[i];
	// The low byte is the command and the next byte its group: 7 is global command 7, and 0x0107
	// is player command 7.
	const int cmd = args[0] & 0xFF;
	const int param = (args[0] >> 8) & 0xFF;
	if (!_initialized && (cmd || param))
		return -1;
	int result;
	if (param == 0) {
		result = doGlobalCommand(cmd, args, numArgs);
		// Here a is the caller's array, not the copy, so this result comes back both ways and the
		// caller's command word is overwritten.
		if (_samAndMax && cmd == 18)
			a[0] = result;
		return result;
	}
	if (param == 1)
		return doPlayerCommand(cmd, args);
	return -1;
}

int IMuseInternal::doGlobalCommand(int cmd, int a[], int numArgs) {
	(void)numArgs;
	Player *player;
	switch (cmd) {
	case 2:
	case 3:
		return 0;
	case 6:
		if (a[1] > 127 || a[1] < 0)
			return -1;
		debug(0, "IMuse doCommand(6) - setImuseMasterVolume (%d)", a[1]);
		// Scripts count from 0 to 127. 100 is stored as 200, and command 7 gives 100 back; 0 is
		// stored as 1, which command 7 still reports as 0.
		return setMasterVolume(a[1] ? a[1] * 2 : 1);
	case 7:
		debug(0, "IMuse doCommand(7) - getMasterVolume (%d)", a[1]);
		return _masterVolume / 2;
	case 8:
		return startSound(a[1]) ? 0 : -1;
	case 9:
		return stopSound(a[1]);
	case 10:
	case 11:
		return stopAllSounds();
	case 12:
		player = findActivePlayer(a[1]);
		if (!player)
			return -1;
		if (a[3] == 6)
			return player->setVolume((byte)a[5]);
		error("IMuseInternal::doCommand(12) unsupported sub-command %d", a[3]);
	case 13:
		return getSoundStatus(a[1], true);
	case 14:
		player = findActivePlayer(a[1]);
		if (!player)
			return -1;
		return player->addParameterFader(a[3], a[4], a[5]);
	case 15:
		player = findActivePlayer(a[1]);
		if (!player)
			return -1;
		player->setHook(0, (byte)a[3], 0);
		return 0;
	case 16:
		debug(0, "IMuse doCommand(16) - set_volchan (%d, %d)", a[1], a[2]);
		return setVolumeChannel(a[1], (uint)a[2]);
	case 17:
		// With _samAndMax, commands 17 and 18 deal with triggers; otherwise they set a channel's
		// volume and its limit of players. The trigger's command and arguments start at a[4].
		if (_samAndMax) {
			if (a[3])
				return setTrigger(a[1], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11]);
			return clearTrigger(a[1], 0);
		}
		debug(0, "IMuse doCommand(17) - set_channel_volume (%d, %d)", a[1], a[2]);
		return setChannelVolume((uint)a[1], (uint)a[2]);
	case 18:
		if (_samAndMax)
			return countTriggers(a[1], a[3]);
		return setVolumeChannelLimit((uint)a[1], (uint)a[2]);
	case 19:
		return clearTrigger(a[1], a[3]);
	case 20:
		deferCommand(a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
		return 0;
	default:
		break;
	}
	error("doCommand(%d [%d/%d], %d, %d, %d, %d, %d, %d, %d) unsupported", a[0], 0, cmd, a[1], a[2], a[3], a[4],
	      a[5], a[6], a[7]);
	return -1;
}

int IMuseInternal::doPlayerCommand(int cmd, int a[]) {
	Player *player = nullptr;
	Part *part = nullptr;
	// Commands that need a player find it here and fail if the sound isn't playing. 14, 15, 16 and
	// 23 serve the queue and must work without one; in 15, a[1] is a queued command and not a
	// sound.
	if (cmd <= 13 || (cmd >= 19 && cmd <= 22)) {
		player = findActivePlayer(a[1]);
		if (!player)
			return -1;
		if (cmd == 11 || cmd == 22) {
			// A script's channel outside the 16 is refused instead of ending the game.
			if (a[2] < 0 || a[2] > 15)
				return -1;
			part = player->getPart((byte)a[2]);
			if (!part)
				return -1;
		}
	}

	switch (cmd) {
	case 0:
		if (_samAndMax) {
			if (a[3] == 1)
				return ((player->getBeat() - 1) >> 2) + 1;
			if (a[3] == 2)
				return player->getBeat();
			return -1;
		}
		return player->getParam(a[2], (byte)a[3]);
	case 1:
		if (_samAndMax) {
			debug(0, "doCommand(%d [%d/%d], %d, %d, %d, %d, %d, %d, %d)", a[0], 1, cmd, a[1], a[2], a[3], a[4],
			      a[5], a[6], a[7]);
			// Measures and beats count from 1, with four beats to a measure: measure 3, beat 2
			// becomes (3 - 1) * 4 + 2 = 10, and command 0 turns beat 10 back into measure 3. Each
			// step of a[7] adds 480 / 4 = 120 ticks.
			player->jump(a[3] - 1, (a[4] - 1) * 4 + a[5], a[6] + ((a[7] * 480) / 4));
		} else {
			player->setPriority((byte)a[2]);
		}
		return 0;
	case 2:
		return player->setVolume((byte)a[2]);
	case 3:
		// The low byte is read as signed, so 0xC0 becomes -64.
		player->setPan((int8)(byte)a[2]);
		return 0;
	case 4:
		return player->setTranspose((byte)a[2], a[3]);
	case 5:
		player->setDetune(a[2]);
		return 0;
	case 6:
		player->setSpeed((byte)a[2]);
		return 0;
	case 7:
		return player->jump(a[2], a[3], a[4]) ? 0 : -1;
	case 8:
		return player->scan(a[2], a[3], a[4]);
	case 9:
		return player->setLoop(a[2], a[3], a[4], a[5], a[6]) ? 0 : -1;
	case 10:
		player->clearLoop();
		return 0;
	case 11:
		part->setOn(a[3] != 0);
		return 0;
	case 12:
	case 20:
		return player->setHook((byte)a[2], (byte)a[3], (byte)a[4]);
	case 13:
		return player->addParameterFader(1, a[2], a[3]);
	case 14:
		return queueMarkerWait(a[1], a[2]);
	case 15:
		return queueCommand(a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
	case 16:
		clearQueue();
		return 0;
	case 19:
		return player->getParam(a[2], (byte)a[3]);
	case 21:
		return -1;
	case 22:
		part->volume((byte)a[3]);
		return 0;
	case 23:
		return queueInfo(a[1]);
	case 24:
		return 0;
	default:
		break;
	}
	error("doCommand(%d [%d/%d], %d, %d, %d, %d, %d, %d, %d) unsupported", a[0], 1, cmd, a[1], a[2], a[3], a[4],
	      a[5], a[6], a[7]);
	return -1;
}

// ---- the facade ----

IMuse::IMuse(OSystem *syst, IMuseInternal *target)
	: _nativeDriver(nullptr), _adlibDriver(nullptr), _base(nullptr), _target(target) {
	(void)syst;
	memset(_properties, 0, sizeof(_properties));
	memset(_timerContexts, 0, sizeof(_timerContexts));
}

IMuse *IMuse::create(OSystem *syst, MidiDriver *nativeMidiDriver, MidiDriver *adlibMidiDriver) {
	IMuse *imuse = new IMuse(syst, new IMuseInternal());
	imuse->_nativeDriver = nativeMidiDriver;
	imuse->_adlibDriver = adlibMidiDriver;
	// The timers receive the addresses of these contexts. They must be filled before initialize()
	// sets the callbacks, and the object has to outlive the drivers' timers.
	imuse->_timerContexts[0].imuse = imuse;
	imuse->_timerContexts[0].driver = nativeMidiDriver;
	imuse->_timerContexts[1].imuse = imuse;
	imuse->_timerContexts[1].driver = adlibMidiDriver;
	// The mixer's lock is taken before iMUSE's, never inside it: the audio thread calls the
	// timer procedure with the mixer's lock held.
	IMuseInternal::openDrivers(nativeMidiDriver, adlibMidiDriver);
	Common::StackLock lock(imuse->_mutex);
	imuse->_target->initialize(syst, nativeMidiDriver, adlibMidiDriver, timerProc, &imuse->_timerContexts[0],
	                           &imuse->_timerContexts[1]);
	return imuse;
}

IMuse::~IMuse() {
	// terminate() sets both pointers to null, so drivers closed by an earlier call are not closed
	// twice. _target goes last because terminate() still uses it.
	if (_nativeDriver || _adlibDriver)
		terminate();
	delete _target;
}

void IMuse::timerProc(void *param) {
	TimerContext *context = (TimerContext *)param;
	if (context && context->imuse)
		context->imuse->onTimer(context->driver);
}

void IMuse::setMusicVolume(int vol) {
	// Locking is done in this class. The IMuseInternal methods call each other directly, so a
	// command run from a timer tick stays under the lock that onTimer() took.
	Common::StackLock lock(_mutex);
	_target->setMusicVolume(vol);
}

void IMuse::startSound(int sound) {
	Common::StackLock lock(_mutex);
	_target->startSound(sound);
}

void IMuse::stopSound(int sound) {
	Common::StackLock lock(_mutex);
	_target->stopSound(sound);
}

void IMuse::stopAllSounds() {
	Common::StackLock lock(_mutex);
	_target->stopAllSounds();
}

int IMuse::getSoundStatus(int sound) const {
	Common::StackLock lock(_mutex);
	// A sound that is fading out counts as stopped here, while isSoundActive() still reports it.
	return _target->getSoundStatus(sound, true);
}

int IMuse::getMusicTimer() const {
	Common::StackLock lock(_mutex);
	return _target->getMusicTimer();
}

void IMuse::terminate() {
	{
		Common::StackLock lock(_mutex);
		// A timer call that gets the lock after this returns at once, so players and parts are
		// left alone while the drivers are closed below.
		_target->_initialized = false;
		_target->stopAllSounds();
	}
	// Outside the lock: closing waits for a timer call that may be waiting for it.
	MidiDriver *adlib = _target->_adlibDriver;
	MidiDriver *native = _target->_nativeDriver;
	if (adlib) {
		// The drivers given to create() belong to this object and are deleted here.
		adlib->close();
		delete adlib;
	}
	if (native) {
		native->close();
		delete native;
	}
	Common::StackLock lock(_mutex);
	_target->_adlibDriver = _target->_nativeDriver = nullptr;
	_adlibDriver = _nativeDriver = nullptr;
}

void IMuse::onTimer(MidiDriver *midi) {
	Common::StackLock lock(_mutex);
	_target->onTimer(midi);
}

void IMuse::pause(bool paused) {
	Common::StackLock lock(_mutex);
	_target->pause(paused);
}

bool IMuse::isSoundActive(int sound) const {
	Common::StackLock lock(_mutex);
	return _target->isSoundActive(sound);
}

int IMuse::doCommand(int numArgs, int args[]) {
	Common::StackLock lock(_mutex);
	return _target->doCommand(numArgs, args);
}

int IMuse::doCommand(int a, int b, int c, int d, int e, int f, int g, int h) {
	Common::StackLock lock(_mutex);
	return _target->doCommand(a, b, c, d, e, f, g, h);
}

void IMuse::saveOrLoad(Serializer *s, ScummEngine *vm) {
	Common::StackLock lock(_mutex);
	_target->saveOrLoad(s, vm);
}

void IMuse::clearQueue() {
	Common::StackLock lock(_mutex);
	_target->clearQueue();
}

void IMuse::setBase(byte **base) {
	Common::StackLock lock(_mutex);
	_base = base;
	_target->_base = base;
	// With no size list, soundResource() asks for the memory block's size; -1 switches its upper
	// bound off for a table of unknown length.
	_target->_sizes = nullptr;
	_target->_numSounds = -1;
	// The engine's table: the resource manager knows how many sounds it holds.
	const ScummEngine *vm = g_currentScummEngine;
	if (vm && base && vm->res.address[rtSound] == base)
		_target->_numSounds = vm->res.num[rtSound];
}

void IMuse::setBase(byte **base, const uint32 *sizes, int count) {
	// Both arrays are kept by address and read on later lookups, so they must stay alive until the
	// next setBase(). sizes is indexed by sound number, just as base is.
	Common::StackLock lock(_mutex);
	_base = base;
	_target->_base = base;
	_target->_sizes = sizes;
	_target->_numSounds = count;
}

uint32 IMuse::property(int prop, uint32 value) {
	Common::StackLock lock(_mutex);
	// The value is noted as given, even if _target ignores it for being out of range.
	if (prop >= 0 && prop < 6)
		_properties[prop] = value;
	return _target->property(prop, value);
}

} // End of namespace Scumm
