// Simon engine: the game-script opcodes of animation and VGA memory, sound and music,
// marks, path values and the nearest path point.
#include "simon/simon.h"

#include "common/debug.h"
#include "simon/sound.h"

#include <cstdlib>

namespace Simon {

// ---- animation ----

void SimonEngine::o_stopAnimation() {
	// Only this bit of the lock word changes, and it stays set until o_restartAnimation clears it.
	_lockWord |= 0x10;
}

void SimonEngine::o_restartAnimation() {
	_lockWord &= ~0x10;
}

// The script gives the zone before the mode, but the call takes them the other way round. Fetching
// into locals keeps the reading order fixed.
void SimonEngine::o_setVideoMode() {
	const uint zone = fetchWordOrVar();
	const uint mode = fetchByteOrVar();
	o_set_video_mode_ex(mode, zone);
}

void SimonEngine::o_loadVga() {
	loadZoneLocked(fetchWordOrVar());
}

// Operands are fetched one statement at a time because each fetch moves the script position; as
// call arguments their order would be unspecified. Simon 1 has no zone operand.
void SimonEngine::o_startVga() {
	uint zone, id;
	if (getGameType() == GType_SIMON1) {
		id = fetchWordOrVar();
		zone = id / 100;
	} else {
		zone = fetchWordOrVar();
		id = fetchWordOrVar();
	}
	const uint window = fetchByteOrVar();
	// The cast restores the sign of a coordinate: 65526 becomes -10.
	const int x = (int16)fetchWordOrVar();
	const int y = (int16)fetchWordOrVar();
	const uint palette = fetchWordOrVar();
	loadSprite(window, zone, id, x, y, palette);
}

// Simon 1 scripts hold an id alone, the other games a zone followed by an id, and each goes to the
// matching killSprite.
void SimonEngine::o_killSprite() {
	if (getGameType() == GType_SIMON1) {
		killSprite(fetchWordOrVar());
		return;
	}
	const uint zone = fetchWordOrVar();
	killSprite(zone, fetchWordOrVar());
}

void SimonEngine::o_vgaReset() {
	resetVgaLocked();
}

void SimonEngine::o_waitVga() {
	const uint ident = fetchWordOrVar();
	_waitVga200 = ident == 200;
	// A wait for ident 200 is skipped when the speech wait is already marked done. For other
	// idents the mark makes no difference.
	if (!(ident == 200 && _speechWaitDone))
		waitForVgaIdent(ident);
	// Cleared whatever the ident was, so the mark can excuse the next wait at most.
	_speechWaitDone = 0;
}

void SimonEngine::o_wakeIdent() {
	wakeVgaIdent(fetchWordOrVar());
}

// Puts the first mark at the present free position, which o_vgaPointerOp2 can later go back to.
void SimonEngine::o_vgaPointerOp4() {
	_vgaBufStart = _vgaMark1 = _vgaBufFree;
}

// Moves the buffer start only; both marks stay where they are.
void SimonEngine::o_vgaPointerOp1() {
	_vgaBufStart = _vgaBufFree;
}

// Goes back to the first mark, so memory taken since then is handed out again.
void SimonEngine::o_vgaPointerOp2() {
	_vgaBufFree = _vgaBufStart = _vgaMark1;
}

// Goes back further, to the second mark, and pulls the first mark down with it so that it can't
// point past the free position.
void SimonEngine::o_vgaPointerOp3() {
	_vgaBufFree = _vgaBufStart = _vgaMark1 = _vgaMark2;
}

void SimonEngine::o_clearVgaPointerEntry() {
	dropZone(fetchWordOrVar());
}

void SimonEngine::o_mouseOn() {
	pointerOn();
}

void SimonEngine::o_mouseOff() {
	pointerOffLocked();
	if (getGameType() == GType_SIMON2) {
		changeWindow(1);
		printFormatted("\x0c");
	}
}

void SimonEngine::o_loadBeardOrVideo() {
	if (getGameType() == GType_FF) {
		debug(1, "Load video file: %s", (const char *)stringById(readStringOperand()));
		return;
	}
	loadBeard();
}

void SimonEngine::o_unloadBeardOrPlayVideo() {
	if (getGameType() == GType_FF) {
		debug(1, "Play video");
		return;
	}
	unloadBeard();
}

void SimonEngine::o_fadeToBlack() {
	fadePaletteOut();
}

// ---- marks and path values ----

void SimonEngine::o_clearMarks() {
	_marks = 0;
}

void SimonEngine::o_waitForMark() {
	const uint mark = fetchByteOrVar();
	// A mark past the sixteen is never set: the wait could only end by the skip.
	if (mark >= 16)
		error("WAIT_FOR_MARK: mark %d past the 16 marks", mark);
	// A mark that is already set ends the instruction at once, without a tick of delay.
	if (_marks & (1 << mark))
		return;
	// Drops a skip asked for earlier, so that only one made during this wait can end it.
	_skipSpeech = 0;
	while (!(_marks & (1 << mark)) && !_quitRequested) {
		// Without game flag 9 a skip request doesn't end the wait; the loop just goes on until the
		// mark is set or the game quits.
		if (!_skipSpeech) {
			handleKeyCommand();
		} else if (getGameFlag(9)) {
			skipSpeech();
			return;
		}
		delayUntilTick(10);
	}
}

void SimonEngine::o_resetPathValueCount() {
	if (getGameFlag(83))
		_pathQueueBWrite = _pathQueueBRead = 0;
	else
		_pathQueueAWrite = _pathQueueARead = 0;
}

void SimonEngine::o_setPathValues() {
	byte *queue = getGameFlag(83) ? _pathQueueB : _pathQueueA;
	// A reference, so that the increments below move the queue's own write position. It is a uint8
	// and goes from 255 to 0.
	uint8 &write = getGameFlag(83) ? _pathQueueBWrite : _pathQueueAWrite;
	for (int i = 0; i < 4; i++)
		queue[write++] = (byte)fetchByteOrVar();
}

// Searches the points of the twenty path lists for the one nearest to the given position, and
// writes the list number, counted from 1, and the point number, counted from 0, to two variables.
void SimonEngine::o_pathfind() {
	int x = (int)fetchWordOrVar();
	const int y = (int)fetchWordOrVar();
	// The lists of Simon 2 are compared in room coordinates, so the scroll, in columns of 8
	// pixels, is added: column 10 adds 80.
	if (getGameType() == GType_SIMON2)
		x += _scrollColumn * 8;
	const uint endWord = getGameType() == GType_FF ? 9999 : 999;
	uint bestScore = 0xFFFFFFFF, bestList = 0, bestPoint = 0;
	for (uint list = 1; list <= 20; list++) {
		const byte *p = _pathTable[list - 1];
		const byte *end = _pathTableEnd[list - 1];
		if (!p)
			continue;
		// A point is two words, x and y. The list ends at the end word or at the end of its data,
		// whichever comes first.
		for (uint point = 0; p + 4 <= end; point++, p += 4) {
			const uint px = readGameUint16(p);
			if (px == endWord)
				break;
			const int py = (int)readGameUint16(p + 2);
			const uint d = (uint)abs((int)px - x);
			const uint e = (uint)abs(py - y - 12);
			// Estimates the distance without a square root, as the larger difference plus a
			// quarter of the smaller: 40 across and 12 down give 40 + 3 = 43. The height is
			// measured to 12 below the given y.
			const uint score = d < e ? d / 4 + e : d + e / 4;
			// On a tie the earlier point stays, unless the new one is in the list named by
			// variable 12. This keeps the choice on that list where two lists meet.
			if (score < bestScore || (score == bestScore && list == (uint16)_variableArray[12])) {
				bestScore = score;
				bestList = list;
				bestPoint = point;
			}
		}
	}
	// Both are written even when no list has a point; they are then 0, and list 0 can't be a real
	// result.
	writeVariableOperand(bestList);
	writeVariableOperand(bestPoint);
}

// ---- sound and music ----

void SimonEngine::o_playMusicResource() {
	const uint music = fetchWordOrVar();
	const uint song = fetchWordOrVar();
	// In Simon 2 other music is only noted for later loading, while a song of the music last
	// played starts at once.
	if (getGameType() == GType_SIMON2) {
		_midi.setLoopSong(fetchByteOrVar() != 0);
		if ((int)music != _lastMusicPlayed)
			_nextMusicToPlay = (int16)music;
		else
			_midi.startSong(song);
		return;
	}
	// Asking again for the same music leaves it playing. The song operand has been read by now, so
	// the script position is right either way.
	if ((int)music == _lastMusicPlayed)
		return;
	_lastMusicPlayed = (int16)music;
	loadMusic(music);
	_midi.startSong(song);
}

void SimonEngine::o_sound1() {
	const uint sound = fetchWordOrVar();
	if (getGameId() == 0)
		playSting(sound);
	else
		_sound->playEffect(sound);
}

void SimonEngine::o_loadSoundFiles() {
	_soundFileId = (int)fetchWordOrVar();
	// The Amiga speech version keeps effects and voices in numbered files: id 3 opens 3Effects and
	// 3simon.
	if (getPlatform() == Common::kPlatformAmiga && (getFeatures() & kFeatureTalkie)) {
		char name[32];
		snprintf(name, sizeof(name), "%dEffects", _soundFileId);
		_sound->readSfxFile(name);
		snprintf(name, sizeof(name), "%dsimon", _soundFileId);
		_sound->readVoiceFile(name);
	}
}

} // End of namespace Simon
