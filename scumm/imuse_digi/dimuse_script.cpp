// iMUSE Digital's face to the scripts: the sound command dispatcher, the per-frame sequence
// refresh, and the position and lip-sync queries.
#include "scumm/imuse_digi/dimuse.h"

#include "common/debug.h"
#include "common/util.h"
#include "scumm/scumm.h"

namespace Scumm {

void IMuseDigital::parseScriptCmds(int cmd, int b, int c, int d, int e, int f, int g, int h) {
	(void)g;
	(void)h;
	// For commands 12 to 26 b is a sound id; from 0x1000 on it is a state, sequence, cue point,
	// attribute or volume. Unknown parameters only warn, whereas an unknown command is fatal.
	const int soundId = b;
	switch (cmd) {
	case 0:
		break;
	case 10:
		stopAllSounds();
		break;
	case 12: // set parameter
		switch (c) {
		case 0x400:
			selectVolumeGroup(soundId, d);
			break;
		case 0x500:
			setPriority(soundId, d);
			break;
		case 0x600:
			setVolume(soundId, d);
			break;
		case 0x700:
			setPan(soundId, d);
			break;
		default:
			warning("IMuseDigital::doCommand SetParam DEFAULT command %d", c);
			break;
		}
		break;
	case 14: // fade parameter
		if (c != 0x600) {
			warning("IMuseDigital::doCommand FadeParam DEFAULT sub command %d", c);
			break;
		}
		// With no duration in e, a nonzero d sets the volume at once and a zero d stops the sound.
		// With a duration both go through setFade, so a fade to 0 is not the same as a stop.
		if (d != 0 && e == 0)
			setVolume(soundId, d);
		else if (d == 0 && e == 0)
			stopSound(soundId);
		else
			setFade(soundId, d, e);
		break;
	// Commands 25 and 26, like the group volumes from 0x2000 to 0x2002, are accepted and logged
	// without further effect.
	case 25:
		debug(5, "ImuseStartStream (%d, %d, %d)", soundId, c, d);
		break;
	case 26:
		debug(5, "ImuseSwitchStream (%d, %d, %d, %d, %d)", soundId, c, d, e, f);
		break;
	case 0x1000: // set state
		debug(5, "ImuseSetState (%d)", b);
		// The demos share the game id of the full games, so they must be tested first or their
		// states would go to the full games' tables.
		if (_vm->_gameId == GID_DIG && (_vm->_gameFeatures & GF_DEMO_VERSION)) {
			if (b == 1) {
				fadeOutMusic(200);
				startMusicResource(1, 127);
			} else if (getSoundStatus(2) == 0) {
				fadeOutMusic(200);
				startMusicResource(2, 127);
			}
		} else if (_vm->_gameId == GID_COMI && (_vm->_gameFeatures & GF_DEMO_VERSION)) {
			// Fades before the state is known, so an unknown one also ends the music.
			fadeOutMusic(120);
			switch (b) {
			case 2: startMusicBundle("in1.imx", 1100, 0, 127); break;
			case 4: startMusicBundle("in2.imx", 1120, 0, 127); break;
			case 8: startMusicBundle("out1.imx", 1140, 0, 127); break;
			case 9: startMusicBundle("out2.imx", 1150, 0, 127); break;
			case 16: startMusicBundle("gun.imx", 1210, 0, 127); break;
			default:
				warning("imuse digital: set state unknown for cmi demo: %d, room: %d", b, _vm->_currentRoom);
				break;
			}
		} else if (_vm->_gameId == GID_DIG) {
			setDigMusicState(b);
		} else if (_vm->_gameId == GID_COMI) {
			setComiMusicState(b);
		} else if (_vm->_gameId == GID_FT) {
			setFtMusicState(b);
		}
		break;
	case 0x1001: // set sequence
		debug(5, "ImuseSetSequence (%d)", b);
		if (_vm->_gameId == GID_DIG)
			setDigMusicSequence(b);
		else if (_vm->_gameId == GID_COMI)
			setComiMusicSequence(b);
		else if (_vm->_gameId == GID_FT)
			setFtMusicSequence(b);
		break;
	case 0x1002: // set cue point
		debug(5, "ImuseSetCuePoint (%d)", b);
		if (_vm->_gameId == GID_FT)
			setFtMusicCuePoint(b);
		break;
	case 0x1003: // set attribute
		debug(5, "ImuseSetAttribute (%d, %d)", b, c);
		if (_vm->_gameId == GID_DIG) {
			// The slots are the same ones that hold the visit counters and played marks, so a
			// script can change which hook or room state is chosen next.
			if (b >= 0 && b < kNumAttributes)
				_attributes[b] = c;
			else
				warning("IMuseDigital::doCommand SetAttribute %d is no attribute; ignored", b);
		}
		break;
	case 0x2000:
		debug(5, "ImuseSetGroupSFXVolume (%d)", b);
		break;
	case 0x2001:
		debug(5, "ImuseSetGroupVoiceVolume (%d)", b);
		break;
	case 0x2002:
		debug(5, "ImuseSetGroupMusicVolume (%d)", b);
		break;
	default:
		error("IMuseDigital::doCommand DEFAULT command %d", cmd);
	}
}

void IMuseDigital::refreshScripts() {
	debug(5, "refreshScripts()");
	// A sequence whose track has ended is closed by setting sequence 0, which starts the pending
	// one or returns to the state's music. If the next sequence starts no track either, a later
	// call closes it in turn.
	if (!curMusicTrack() && _curMusicSequence) {
		debug(5, "refreshScripts() Start Sequence");
		parseScriptCmds(0x1001, 0, 0, 0, 0, 0, 0, 0);
	}
}

int32 IMuseDigital::getPosInMs(int soundId) {
	for (int l = 0; l < kMaxDigitalTracks; l++) {
		const Track *t = _tracks[l];
		if (t->soundId == soundId && t->used && !t->stopRequested) {
			// Below 200 bytes a second (an outside stream has none) there is no position.
			if (t->bytesPerSecond < 200)
				return 0;
			// This is 1000 * bytes / rate with both sides divided by 200: 88200 bytes at 88200 a
			// second give 441000 / 441 = 1000 ms. The rate check above also keeps the divisor from
			// being 0, and the 64-bit sum keeps the product from overflowing.
			return (int32)((5 * ((int64)t->dataOffset + t->regionPos)) / (t->bytesPerSecond / 200));
		}
	}
	return 0;
}

int32 IMuseDigital::getCurMusicPosInMs() {
	const int soundId = getCurMusicSoundId();
	// An id of -1 stands for no music and gives position 0.
	const int32 msPos = soundId == -1 ? 0 : getPosInMs(soundId);
	debug(5, "IMuseDigital::getCurMusicPosInMs(%d) = %d", soundId, msPos);
	return msPos;
}

void IMuseDigital::getLipSync(int soundId, int syncId, int32 msPos, int32 &width, int32 &height) {
	// Sync times are 16-bit counts of 16 ms, so larger values cannot match. On this and other
	// early exits width and height keep what the caller put there.
	const int32 t = msPos / 16;
	if (t > 65535 || t < 0)
		return;
	for (int l = 0; l < kMaxDigitalTracks; l++) {
		const Track *track = _tracks[l];
		if (track->soundId != soundId || !track->used || track->stopRequested || !track->soundHandle)
			continue;
		int32 size = 0;
		byte *data = nullptr;
		_sound->getSyncSizeAndPtrById(track->soundHandle, syncId, size, &data);
		// Each entry has 4 bytes: a big-endian time, then width and height. A track without such a
		// block is passed over and the search goes on.
		const int32 count = size / 4;
		if (count == 0 || !data)
			continue;
		int32 i = 0;
		// Finds the last entry at or before t, given ascending times. With times 0, 10 and 20, t =
		// 15 stops at 20 and steps back to 10, t = 10 stays on 10, and t = 25 runs off the end and
		// takes 20.
		while (i < count && ((data[4 * i] << 8) | data[4 * i + 1]) < t)
			i++;
		if (i == count)
			i = count - 1;
		else if (((data[4 * i] << 8) | data[4 * i + 1]) > t && i > 0)
			i--;
		// A first entry after the position applies as it is: nothing earlier exists.
		width = data[4 * i + 2];
		height = data[4 * i + 3];
		return;
	}
}

// Width (or height) of a sound's sync block at its position + 50 ms.
int32 IMuseDigital::lipSyncAt(int soundId, int syncId, bool height) {
	// Looks a little ahead of the sound: position 1000 asks for 1050 ms, which is sync time 65.
	const int32 msPos = getPosInMs(soundId) + 50;
	// These zeros are the answer when the sound is not playing or has no sync data.
	int32 w = 0, h = 0;
	getLipSync(soundId, syncId, msPos, w, h);
	return height ? h : w;
}

int32 IMuseDigital::getCurVoiceLipSyncWidth() {
	debug(5, "IMuseDigital::getCurVoiceLipSyncWidth(%d)", kTalkSoundId);
	// Speech uses sync block 0 of the fixed talk sound, while the music queries let the caller
	// choose the block.
	return lipSyncAt(kTalkSoundId, 0, false);
}

int32 IMuseDigital::getCurVoiceLipSyncHeight() {
	debug(5, "IMuseDigital::getCurVoiceLipSyncHeight(%d)", kTalkSoundId);
	return lipSyncAt(kTalkSoundId, 0, true);
}

int32 IMuseDigital::getCurMusicLipSyncWidth(int syncId) {
	const int soundId = getCurMusicSoundId();
	debug(5, "IMuseDigital::getCurVoiceLipSyncWidth(%d, %d)", soundId, getPosInMs(soundId) + 50);
	// Without music the id is -1; the lookup is still made with it.
	return lipSyncAt(soundId, syncId, false);
}

int32 IMuseDigital::getCurMusicLipSyncHeight(int syncId) {
	const int soundId = getCurMusicSoundId();
	debug(5, "IMuseDigital::getCurVoiceLipSyncHeight(%d, %d)", soundId, getPosInMs(soundId) + 50);
	return lipSyncAt(soundId, syncId, true);
}

} // End of namespace Scumm
