// iMUSE Digital music rules: states, sequences and cue points of each game turned into
// fade-outs and new tracks, The Dig's visit counters, Full Throttle's audio names.
#include "scumm/imuse_digi/dimuse.h"

#include "common/debug.h"
#include "common/util.h"
#include "scumm/imuse_digi/dimuse_tables.h"
#include "scumm/scumm.h"

#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// Attribute slots: The Dig counts visits from 11 and marks played sequences from 76; The
// Curse of Monkey Island counts from 3.
const int kDigStateOffset = 11;
const int kDigSeqOffset = 76;
const int kComiStateOffset = 3;

// The hook a row starts with from its visit counter, advancing the counter.
int advanceCounter(int32 &counter, int rowHookId) {
	// The hook returned is the value from before the advance. With rowHookId 3 and a fresh
	// counter, successive visits give 0, 1, 2, 2 and so on; with rowHookId 1 they give 0, 1, 1. A
	// rowHookId of 0 leaves the counter as it was.
	const int hookId = counter;
	if (rowHookId) {
		if (hookId && rowHookId > 1) {
			counter = 2;
		} else {
			counter = hookId + 1;
			if (counter > rowHookId)
				counter = 1;
		}
	}
	return hookId;
}

// Turns an empty table name into null, so that the players have a single value for "no song"; a
// null song also leaves the visit counters alone.
const char *fileOf(const char *name) {
	return name && name[0] ? name : nullptr;
}

} // End of anonymous namespace

void IMuseDigital::setAudioNames(int32 num, char *names) {
	// The object takes ownership of names, which must come from malloc because it is released with
	// free here. A null list sets the count to 0.
	free(_audioNames);
	_audioNames = names;
	_numAudioNames = names ? MAX<int32>(num, 0) : 0;
}

int IMuseDigital::getSoundIdByName(const char *soundName) {
	if (!soundName || !soundName[0] || !_audioNames)
		return -1;
	for (int32 r = 0; r < _numAudioNames; r++) {
		// Records are 9 bytes wide and a full one has no terminator, so each is copied into 10
		// bytes and ended by hand. The match is case-sensitive, and the record number found serves
		// as the sound id in playFtMusic.
		char name[10];
		memcpy(name, _audioNames + r * 9, 9);
		name[9] = 0;
		if (!strcmp(soundName, name))
			return r;
	}
	return -1;
}

// ---- The Dig ----

void IMuseDigital::setDigMusicState(int stateId) {
	// num is a row index of the state table, not the id passed in; _curMusicState holds such
	// indexes too.
	int num = -1;
	for (int l = 0; kDigStateMusicTable[l].soundId != -1; l++) {
		if (kDigStateMusicTable[l].soundId == stateId) {
			debug(5, "Set music state: %s, %s", kDigStateMusicTable[l].name, kDigStateMusicTable[l].filename);
			num = l;
			break;
		}
	}
	if (num == -1) {
		// Not a state id: a room number, mapped by the room's row (or the terminator's).
		int l = 0;
		while (kDigStateMusicMap[l].roomId != -1 && kDigStateMusicMap[l].roomId != stateId)
			l++;
		const imuseRoomMap &row = kDigStateMusicMap[l];
		// A nonzero attribute selects stateIndex2, or an offset from stateIndex1 when the row has
		// no stateIndex2: with stateIndex1 10 and a value of 2 the result is 12. At zero, a second
		// attribute chooses between stateIndex3 and stateIndex1.
		const int32 a = _attributes[row.offset];
		if (a != 0)
			num = row.stateIndex2 ? row.stateIndex2 : row.stateIndex1 + a;
		else
			num = _attributes[row.attribPos] ? row.stateIndex3 : row.stateIndex1;
		// The attribute is the scripts' to set: an index past the table is ignored.
		if (num < 0 || num >= kDigStateCount) {
			warning("IMuseDigital::setDigMusicState() room %d gives state %d, not in the table", stateId, num);
			return;
		}
		debug(5, "Set music state: %s, %s", kDigStateMusicTable[num].name, kDigStateMusicTable[num].filename);
	}
	// Compared after the mapping, so two rooms that lead to the same state keep the music running
	// and do not count as another visit.
	if (_curMusicState == num)
		return;
	// During a sequence the new state is only recorded; its music starts when
	// setDigMusicSequence(0) ends the sequence with nothing pending.
	if (_curMusicSequence == 0) {
		const imuseDigTable &row = kDigStateMusicTable[num];
		playDigMusic(num == 0 ? nullptr : fileOf(row.filename), &row, num, false);
	}
	// Set after playDigMusic, which still needs the old state to see whether both share a visit
	// counter.
	_curMusicState = num;
}

void IMuseDigital::setDigMusicSequence(int seqId) {
	if (seqId == 0)
		seqId = 2000;
	int num = -1;
	for (int l = 0; kDigSeqMusicTable[l].soundId != -1; l++) {
		if (kDigSeqMusicTable[l].soundId == seqId) {
			num = l;
			break;
		}
	}
	if (num == -1)
		return;
	debug(5, "Set music sequence: %s, %s", kDigSeqMusicTable[num].name, kDigSeqMusicTable[num].filename);
	if (_curMusicSequence == num)
		return;

	// Row 0 ends the running sequence: a pending one takes over, otherwise the music of the
	// current state returns.
	if (num == 0) {
		if (_pendingSequence) {
			const imuseDigTable &row = kDigSeqMusicTable[_pendingSequence];
			playDigMusic(fileOf(row.filename), &row, 0, true);
			_attributes[kDigSeqOffset + _pendingSequence] = 1;
			_curMusicSequence = _pendingSequence;
			_pendingSequence = 0;
		} else {
			const imuseDigTable &row = kDigStateMusicTable[_curMusicState];
			// Passing true keeps the counter's hook. The row here is the current state's own, so
			// with false a row with an attribPos would match itself and restart from hook 0.
			playDigMusic(_curMusicState == 0 ? nullptr : fileOf(row.filename), &row, _curMusicState, true);
			_curMusicSequence = 0;
		}
		return;
	}
	const int type = _curMusicSequence ? kDigSeqMusicTable[_curMusicSequence].transitionType : 0;
	if (_curMusicSequence && (type == 4 || type == 6)) {
		// One request is held, and a later one overwrites it. It starts when sequence 0 is set,
		// which refreshScripts also does once no music track is left.
		_pendingSequence = num; // the running sequence cannot be interrupted
		return;
	}
	const imuseDigTable &row = kDigSeqMusicTable[num];
	playDigMusic(fileOf(row.filename), &row, 0, true);
	_pendingSequence = 0;
	// Marks the sequence as played for the hook choices in playDigMusic: sequence 38 sets
	// attribute 76 + 38 = 114.
	_attributes[kDigSeqOffset + num] = 1;
	_curMusicSequence = num;
}

void IMuseDigital::playDigMusic(const char *songName, const void *rowPtr, int attribPos, bool sequence) {
	// rowPtr must point to an imuseDigTable row, of either the state or the sequence table.
	// Sequences pass attribPos 0, which keeps them away from the visit counters.
	const imuseDigTable &row = *static_cast<const imuseDigTable *>(rowPtr);
	int hookId = 0;
	if (songName) {
		// These slots are sequence marks: 114 and 117 belong to sequences 38 and 41, 122 and 124
		// to 46 and 48, and 129 to 53. A hook of 3 chosen here bypasses the counter, which then
		// does not advance.
		if (_attributes[114] != 0 && _attributes[117] == _attributes[114] && (attribPos == 43 || attribPos == 44))
			hookId = 3;
		if (_attributes[122] != 0 && _attributes[124] == 0 && (attribPos == 38 || attribPos == 39))
			hookId = 3;
		if (_attributes[129] != 0 && (attribPos == 50 || attribPos == 51))
			hookId = 3;
		if (hookId == 0 && attribPos != 0) {
			// States whose rows name the same attribPos share one counter. A row with attribPos 5
			// uses attribute 16; state 7 without one uses attribute 18.
			const int pos = row.attribPos ? row.attribPos : attribPos;
			hookId = advanceCounter(_attributes[kDigStateOffset + pos], row.hookId);
		}
	}
	fadeOutMusic(120);
	// The old music has been faded out by now whatever the row says; other transition types, or a
	// row without a file, leave silence.
	if ((row.transitionType == 3 || row.transitionType == 4) && row.filename[0]) {
		int h = hookId;
		// Moving between two states that share a counter starts the new track at hook 0, although
		// the counter has already advanced.
		if (!sequence && row.attribPos && row.attribPos == kDigStateMusicTable[_curMusicState].attribPos)
			h = 0;
		startMusicBundle(row.filename, row.soundId, h, 127);
	}
}

// ---- The Curse of Monkey Island ----

void IMuseDigital::setComiMusicState(int stateId) {
	if (stateId == 4)
		return;
	if (stateId == 0)
		stateId = 1000;
	int num = -1;
	for (int l = 0; kComiStateMusicTable[l].soundId != -1; l++) {
		if (kComiStateMusicTable[l].soundId == stateId) {
			num = l;
			break;
		}
	}
	// There is no room mapping as in setDigMusicState: an unknown id leaves both the music and the
	// recorded state unchanged.
	if (num == -1) {
		warning("IMuseDigital::setComiMusicState() state %d is not in the table; ignored", stateId);
		return;
	}
	debug(5, "Set music state: %s, %s", kComiStateMusicTable[num].name, kComiStateMusicTable[num].filename);
	if (_curMusicState == num)
		return;
	if (_curMusicSequence == 0) {
		const imuseComiTable &row = kComiStateMusicTable[num];
		playComiMusic(num == 0 ? nullptr : fileOf(row.filename), &row, num, false);
	}
	// As in The Dig, this follows the play call, which compares the new row with the old state's.
	_curMusicState = num;
}

void IMuseDigital::setComiMusicSequence(int seqId) {
	if (seqId == 0)
		seqId = 2000;
	int num = -1;
	for (int l = 0; kComiSeqMusicTable[l].soundId != -1; l++) {
		if (kComiSeqMusicTable[l].soundId == seqId) {
			num = l;
			break;
		}
	}
	if (num == -1) {
		warning("IMuseDigital::setComiMusicSequence() sequence %d is not in the table; ignored", seqId);
		return;
	}
	debug(5, "Set music sequence: %s, %s", kComiSeqMusicTable[num].name, kComiSeqMusicTable[num].filename);
	if (_curMusicSequence == num)
		return;

	if (num == 0) {
		if (_pendingSequence) {
			const imuseComiTable &row = kComiSeqMusicTable[_pendingSequence];
			playComiMusic(fileOf(row.filename), &row, 0, true);
			// Unlike The Dig, this game keeps no played marks, so no attribute is written for a
			// sequence.
			_curMusicSequence = _pendingSequence;
			_pendingSequence = 0;
		} else {
			const imuseComiTable &row = kComiStateMusicTable[_curMusicState];
			playComiMusic(_curMusicState == 0 ? nullptr : fileOf(row.filename), &row, _curMusicState, true);
			_curMusicSequence = 0;
		}
		return;
	}
	const int type = _curMusicSequence ? kComiSeqMusicTable[_curMusicSequence].transitionType : 0;
	if (_curMusicSequence && (type == 4 || type == 6)) {
		// Held until sequence 0 is set; a further request replaces this one.
		_pendingSequence = num;
		return;
	}
	const imuseComiTable &row = kComiSeqMusicTable[num];
	playComiMusic(fileOf(row.filename), &row, 0, true);
	_pendingSequence = 0;
	_curMusicSequence = num;
}

void IMuseDigital::playComiMusic(const char *songName, const void *rowPtr, int attribPos, bool sequence) {
	const imuseComiTable &row = *static_cast<const imuseComiTable *>(rowPtr);
	int hookId = 0;
	if (songName && attribPos) {
		const int pos = row.attribPos ? row.attribPos : attribPos;
		// The counter advances before the transition type is looked at, so a visit counts even
		// when the row starts no track. State 5 without an attribPos of its own uses attribute 3 +
		// 5 = 8.
		hookId = advanceCounter(_attributes[kComiStateOffset + pos], row.hookId);
	}
	const char *file = fileOf(row.filename);
	switch (row.transitionType) {
	case 0:
	case 8:
	case 9:
		fadeOutMusic(120);
		break;
	case 1:
		fadeOutMusic(120);
		if (file) {
			// The track has to be started, at volume 1, before setFade can raise it by its sound
			// id.
			startMusicBundle(file, row.soundId, 0, 1);
			setFade(row.soundId, 127, 120); // in over two seconds
		}
		break;
	case 2:
		if (!file) {
			fadeOutMusic(60);
			break;
		}
		fadeOutMusic(row.fadeOutDelay);
		// Type 2 takes the hook fixed in the row and ignores the visit counter's.
		startMusicBundle(file, row.soundId, row.hookId, 127);
		break;
	case 3:
	case 4:
	case 12: {
		if (!file) {
			fadeOutMusic(60);
			break;
		}
		fadeOutMusic(row.fadeOutDelay);
		// Type 12 shares this path but uses the row's fixed hook, where 3 and 4 use the counter's.
		// The reset to 0 below applies to all three.
		int h = row.transitionType == 12 ? row.hookId : hookId;
		if (!sequence && row.attribPos && row.attribPos == kComiStateMusicTable[_curMusicState].attribPos)
			h = 0;
		startMusicBundle(file, row.soundId, h, 127);
		break;
	}
	// Remaining types do not even fade: the current music plays on.
	default:
		break;
	}
}

// ---- Full Throttle ----

void IMuseDigital::setFtMusicState(int stateId) {
	// The id is itself the table index here, so this check is what keeps _curMusicState valid for
	// later lookups.
	if (stateId < 0 || stateId >= kFtStateCount)
		return;
	const imuseFtStateTable &row = kFtStateMusicTable[stateId];
	debug(5, "State music: %s, %s", row.name, row.audioName);
	if (_curMusicState == stateId)
		return;
	if (_curMusicSequence == 0) {
		if (stateId == 0)
			playFtMusic(nullptr, 0, 0);
		else
			playFtMusic(row.audioName, row.transitionType, row.volume);
	}
	_curMusicState = stateId;
}

void IMuseDigital::setFtMusicSequence(int seqId) {
	// kFtSeqCount itself is allowed because sequences count from 1 and 0 means none. The name list
	// has its own length, hence the separate check in the debug line.
	if (seqId < 0 || seqId > kFtSeqCount)
		return;
	debug(5, "Sequence music: %s", seqId < kFtSeqNameCount ? kFtSeqNames[seqId].name : "");
	if (_curMusicSequence == seqId)
		return;
	if (seqId == 0) {
		if (_curMusicState == 0) {
			playFtMusic(nullptr, 0, 0);
		} else {
			const imuseFtStateTable &row = kFtStateMusicTable[_curMusicState];
			playFtMusic(row.audioName, row.transitionType, row.volume);
		}
	} else {
		// Sequence 5 is row 4 of the table. Entry 0 is its opening music, and entries 1 to 3
		// belong to its cue points.
		const imuseFtSeqTable &entry = kFtSeqMusicTable[seqId - 1][0];
		playFtMusic(entry.audioName, entry.transitionType, entry.volume);
	}
	_curMusicSequence = seqId;
	// Cue points are relative to the sequence; without this reset, the same cue number in the new
	// sequence would be dropped as a repeat.
	_curCuePoint = 0;
}

void IMuseDigital::setFtMusicCuePoint(int cueId) {
	if (cueId < 0 || cueId > 3)
		return;
	debug(5, "Cue point sequence: %d", cueId);
	// Without a sequence the row index below would be -1.
	if (_curMusicSequence == 0 || _curCuePoint == cueId)
		return;
	// Cue 0 fades the music out and does not replay entry 0.
	if (cueId == 0) {
		playFtMusic(nullptr, 0, 0);
	} else {
		const imuseFtSeqTable &entry = kFtSeqMusicTable[_curMusicSequence - 1][cueId];
		playFtMusic(entry.audioName, entry.transitionType, entry.volume);
	}
	_curCuePoint = cueId;
}

void IMuseDigital::playFtMusic(const char *songName, int transitionType, int volume) {
	// The fade comes first in all cases, so a type of 0 or a name that is not in the list just
	// ends the music.
	fadeOutMusic(200);
	switch (transitionType) {
	case 1:
	case 2:
	case 3: {
		const int soundId = getSoundIdByName(songName);
		if (soundId != -1)
			startMusicResource(soundId, volume);
		break;
	}
	default:
		break;
	}
}

// Loaded state must index the game's tables.
void IMuseDigital::checkMusicIndexes() {
	// For other games the limit of 1 lets only index 0 through.
	int states = 1, seqs = 1;
	if (_vm && _vm->_gameId == GID_DIG) {
		states = kDigStateCount;
		seqs = kDigSeqCount;
	} else if (_vm && _vm->_gameId == GID_COMI) {
		states = kComiStateCount;
		seqs = kComiSeqCount;
	} else if (_vm && _vm->_gameId == GID_FT) {
		states = kFtStateCount;
		// One more than the table's rows, since Full Throttle's sequences run from 1 to
		// kFtSeqCount.
		seqs = kFtSeqCount + 1;
	}
	// The four values depend on each other, so one bad index clears them all.
	if (_curMusicState < 0 || _curMusicState >= states || _curMusicSequence < 0 || _curMusicSequence >= seqs ||
	    _pendingSequence < 0 || _pendingSequence >= seqs || _curCuePoint < 0 || _curCuePoint > 3) {
		warning("IMuseDigital::saveOrLoad: music state %d, sequence %d, pending %d, cue %d are not the game's; cleared",
		        _curMusicState, _curMusicSequence, _pendingSequence, _curCuePoint);
		_curMusicState = _curMusicSequence = _pendingSequence = _curCuePoint = 0;
	}
}

} // End of namespace Scumm
