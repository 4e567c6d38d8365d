// Broken Sword 2: characters telling each other what to do through the command channel,
// waiting for each other, and saying their lines with subtitle, speech and moving lips.
#include "sword2/logic.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "sword2/console.h"
#include "sword2/defs.h"
#include "sword2/maketext.h"
#include "sword2/mouse.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/sound.h"
#include "sword2/sword2.h"

namespace Sword2 {

namespace {

// Lets a character's script command another character, wait for it and speak a line. A sender
// checks the target with queryStatus() and, once the channel is free, writes the command to script
// variables. The target's fnSpeechProcess() moves a command addressed to it into its speech record
// and runs it, through fnISpeak() for a spoken line. Work is spread over calls: kResultRepeat asks
// for another one, and the looping field of the logic record remembers what has begun.
// fnTheyDoWeWait(), fnTimedWait() and fnISpeak() all use that field, so they set it back to 0 when
// done.
enum {
	kStatusScript = 5,
	kCommandSpeak = 1,
	kCommandEnd = 42
};

} // End of anonymous namespace

// Runs the target's status script; its answer is left in the result variable.
int32 Logic::queryStatus(int32 target, const char *what) {
	// Checked before the script runs, so a wrong id stops with the caller's text instead of
	// running a script on something that is not a game object.
	if (!_vm->_resman->resourceExists((uint32)target) || _vm->_resman->fetchType((uint32)target) != GAME_OBJECT)
		error("%s", what);
	runResourceScript((uint32)target, kStatusScript);
	return readVar(kVarResult);
}

// Any status other than 0 ends the wait, while fnTheyDo() and fnTimedWait() want exactly 1. The
// debugger is told whom the script waits for, or 0 for nobody.
int32 Logic::fnWeWait(int32 *params) {
	if (queryStatus(params[0], "_vm->_resman->fetchType(params[0]) == GAME_OBJECT")) {
		_vm->_debugger->_waitingFor = 0;
		return kResultContinue;
	}
	_vm->_debugger->_waitingFor = (uint32)params[0];
	return kResultRepeat;
}

// Expects seven values in a row: the target, the command and its five instructions. There is one
// set of variables for all characters, so callers first make sure that the command variable is 0.
void Logic::sendCommand(const int32 *params) {
	writeVar(kVarSpeechTarget, params[0]);
	writeVar(kVarSpeechCommand, params[1]);
	writeVar(kVarSpeechIns1, params[2]);
	writeVar(kVarSpeechIns2, params[3]);
	writeVar(kVarSpeechIns3, params[4]);
	writeVar(kVarSpeechIns4, params[5]);
	writeVar(kVarSpeechIns5, params[6]);
}

int32 Logic::fnTheyDo(int32 *params) {
	const int32 status = queryStatus(params[0], "_vm->_resman->fetchType(params[0]) == GAME_OBJECT");
	// The target must be ready and the last command already taken: fnSpeechProcess() clears the
	// command variable when it picks one up. Writing earlier would overwrite a command still on
	// its way.
	if (status == 1 && readVar(kVarSpeechCommand) == 0) {
		debug(5, "fnTheyDo: sending command to %d", (int)params[0]);
		_vm->_debugger->_waitingFor = 0;
		sendCommand(params);
		// Goes on as soon as the command is sent, without waiting for it to be carried out.
		return kResultContinue;
	}
	_vm->_debugger->_waitingFor = (uint32)params[0];
	return kResultRepeat;
}

// Looping is 0 until the command is sent and 1 while it is carried out. The first call that finds
// the target ready and the channel free sends it; after that, the first status other than 0 ends
// the wait.
int32 Logic::fnTheyDoWeWait(int32 *params) {
	LogicRecord logic(decodeRecord(params[0], LogicRecord::kSize, "logic"));
	const int32 target = params[1];
	const int32 status = queryStatus(target, "_vm->_resman->fetchType(params[1]) == GAME_OBJECT");
	if (status == 1 && readVar(kVarSpeechCommand) == 0 && logic.getLooping() == 0) {
		debug(5, "fnTheyDoWeWait: sending command to %d", (int)target);
		_vm->_debugger->_waitingFor = (uint32)target;
		logic.setLooping(1);
		// params[0] is the logic record here, so the target and its command begin one place later
		// than in fnTheyDo().
		sendCommand(params + 1);
		return kResultRepeat;
	}
	if (logic.getLooping() == 0) {
		_vm->_debugger->_waitingFor = (uint32)target;
		return kResultRepeat;
	}
	if (status) {
		debug(5, "fnTheyDoWeWait: %d finished", (int)target);
		logic.setLooping(0);
		_vm->_debugger->_waitingFor = 0;
		return kResultContinue;
	}
	debug(5, "fnTheyDoWeWait: Waiting for %d to finish", (int)target);
	_vm->_debugger->_waitingFor = (uint32)target;
	return kResultRepeat;
}

// Looping counts the calls left. With params[2] = 3 and a target that stays busy, the calls leave
// 2, then 1, then 0, and the third one times out. The result variable tells the script how it
// ended: 0 when the target was ready, 1 on a timeout.
int32 Logic::fnTimedWait(int32 *params) {
	LogicRecord logic(decodeRecord(params[0], LogicRecord::kSize, "logic"));
	const int32 target = params[1];
	if (logic.getLooping() == 0)
		logic.setLooping(params[2]);
	if (queryStatus(target, "_vm->_resman->fetchType(params[1]) == GAME_OBJECT") == 1) {
		_vm->_debugger->_waitingFor = 0;
		logic.setLooping(0);
		// Needed because queryStatus() has just left the target's answer, 1, in this same
		// variable, where it would read as a timeout.
		writeVar(kVarResult, 0);
		return kResultContinue;
	}
	logic.setLooping(logic.getLooping() - 1);
	if (logic.getLooping()) {
		_vm->_debugger->_waitingFor = (uint32)target;
		return kResultRepeat;
	}
	debug(5, "fnTimedWait: Timed out waiting for %d", (int)target);
	_vm->_debugger->_waitingFor = 0;
	clearEventsFor(target);
	writeVar(kVarResult, 1);
	return kResultContinue;
}

// Holds one command at a time in the speech record, where 0 means none. The wait state is 1 while
// idle and 0 once a command is taken. The script stays in this call, which answers kResultRepeat
// even after a finished command; kCommandEnd alone lets it go on.
int32 Logic::fnSpeechProcess(int32 *params) {
	SpeechRecord speech(decodeRecord(params[1], SpeechRecord::kSize, "speech"));
	const int32 id = readVar(kVarId);

	for (;;) {
		int32 ret;
		int32 p[9];
		switch (speech.getCommand()) {
		case 0:
			if (readVar(kVarSpeechTarget) != id) {
				speech.setWaitState(1);
				return kResultRepeat;
			}
			debug(5, "fnSpeechProcess: Received new command %d", (int)readVar(kVarSpeechCommand));
			// Clearing the target keeps the same command from being taken twice. Clearing the
			// command variable, after everything has been copied, frees the channel for the next
			// sender.
			writeVar(kVarSpeechTarget, 0);
			speech.setCommand(readVar(kVarSpeechCommand));
			speech.setIns(0, readVar(kVarSpeechIns1));
			speech.setIns(1, readVar(kVarSpeechIns2));
			speech.setIns(2, readVar(kVarSpeechIns3));
			speech.setIns(3, readVar(kVarSpeechIns4));
			speech.setIns(4, readVar(kVarSpeechIns5));
			speech.setWaitState(0);
			writeVar(kVarSpeechCommand, 0);
			// Goes round the loop again so that the new command starts in this same call.
			continue;
		case kCommandSpeak:
			// Builds the list fnISpeak() expects: the four records, then the instructions, of
			// which the first four are text, speech, animation and animation table.
			p[0] = params[0], p[1] = params[1], p[2] = params[2], p[3] = params[3];
			for (int i = 0; i < 5; i++)
				p[4 + i] = speech.getIns(i);
			ret = fnISpeak(p);
			break;
		case 2:
		case 3:
			p[0] = params[2], p[1] = params[0], p[2] = speech.getIns(0);
			ret = speech.getCommand() == 2 ? fnAnim(p) : fnReverseAnim(p);
			break;
		case 4:
			p[0] = params[2], p[1] = params[0], p[2] = params[3], p[3] = params[4];
			p[4] = speech.getIns(0), p[5] = speech.getIns(1), p[6] = speech.getIns(2);
			ret = fnWalk(p);
			break;
		case 5:
		case 6:
		case 14:
			p[0] = params[2], p[1] = params[0], p[2] = params[3], p[3] = params[4], p[4] = speech.getIns(0);
			ret = speech.getCommand() == 5 ? fnTurn(p) : speech.getCommand() == 6 ? fnFaceMega(p) : fnWalkToAnim(p);
			break;
		case 12:
		case 13:
			p[0] = params[2], p[1] = params[0], p[2] = params[3], p[3] = speech.getIns(0);
			ret = speech.getCommand() == 12 ? fnMegaTableAnim(p) : fnReverseMegaTableAnim(p);
			break;
		case 8:
		case 9:
		case 10:
		case 11:
			p[0] = params[0];
			if (speech.getCommand() == 8)
				fnNoSprite(p);
			else if (speech.getCommand() == 9)
				fnSortSprite(p);
			else if (speech.getCommand() == 10)
				fnForeSprite(p);
			else
				fnBackSprite(p);
			// These sprite calls are done in one go, so the command is finished at once. The same
			// goes for commands 15 and 16.
			ret = kResultContinue;
			break;
		case 15:
			p[0] = params[0], p[1] = speech.getIns(0), p[2] = speech.getIns(1);
			fnSetFrame(p);
			ret = kResultContinue;
			break;
		case 16:
			p[0] = params[0], p[1] = params[3], p[2] = speech.getIns(0);
			fnStandAfterAnim(p);
			ret = kResultContinue;
			break;
		case kCommandEnd:
			speech.setCommand(0);
			return kResultContinue;
		default:
			// An unknown command is dropped and the channel read again at once.
			speech.setCommand(0);
			speech.setWaitState(1);
			continue;
		}
		// An unfinished action keeps its command in the record, so the next call runs it again
		// with the same instructions.
		if ((ret & 7) == kResultRepeat)
			return kResultRepeat;
		speech.setCommand(0);
		speech.setWaitState(1);
		return kResultRepeat;
	}
}

// The first part runs once, while looping is 0: it waits its turn, finds the line, chooses the
// animation and starts speech or subtitle. The rest runs on this and each later call, moving the
// lips and looking for the end of the speech, the end of the subtitle time or a click.
int32 Logic::fnISpeak(int32 *params) {
	enum { kObGraph, kObSpeech, kObLogic, kObMega, kText, kWav, kAnim, kAnimTable };
	LogicRecord logic(decodeRecord(params[kObLogic], LogicRecord::kSize, "logic"));
	GraphicRecord graph(decodeRecord(params[kObGraph], GraphicRecord::kSize, "graphic"));
	Sound *sound = _vm->_sound;
	const bool testingText = readVar(kVarSystemTestingText) != 0;

	if (logic.getLooping() == 0) {
		if (sound->isSpeechPlaying())
			return kResultRepeat;
		// With subtitles off and no speech wanted, the line would be neither seen nor heard, so it
		// is passed over.
		if (!_vm->_subtitles && !wantSpeechForLine((uint32)params[kWav]))
			return kResultContinue;
		// Holds the line back for one more call after the earlier speech has ended.
		if (!_speechStartDelay) {
			_speechStartDelay = true;
			return kResultRepeat;
		}
		_speechStartDelay = false;

		_vm->_debugger->_speechTextId = params[kText];

		const uint32 textRes = (uint32)params[kText] >> 16, line = (uint32)params[kText] & 0xFFFF;
		// In the text test a bad line is reported to the script instead of being spoken: 1 for no
		// such text resource, 2 for no such line, 3 for a line numbered 0 that holds just a dash.
		if (testingText) {
			if (!_vm->_resman->resourceExists(textRes) || _vm->_resman->fetchType(textRes) != TEXT_FILE) {
				writeVar(kVarResult, 1);
				return kResultContinue;
			}
			byte *text = _vm->_resman->openResource(textRes);
			const bool exists = _vm->checkTextLine(text, line);
			_vm->_resman->closeResource(textRes);
			if (!exists) {
				writeVar(kVarResult, 2);
				return kResultContinue;
			}
			writeVar(kVarResult, 0);
		}

		checkResource((int32)textRes, "text resource");
		byte *text = _vm->_resman->openResource(textRes);
		byte *lineData = _vm->fetchTextLine(text, line);
		// A text line starts with its number in two bytes, and the words follow at offset 2. All
		// use of lineData ends before the resource is closed.
		_lineNumber = (int16)READ_LE_UINT16(lineData);
		const bool dash = lineData[2] == '-' && lineData[3] == 0;
		if (testingText && _lineNumber == 0 && dash) {
			_vm->_resman->closeResource(textRes);
			writeVar(kVarResult, 3);
			return kResultContinue;
		}
		debug(5, "Speech (%d) %s", (int)_lineNumber, lineData + 2);
		_vm->_resman->closeResource(textRes);

		logic.setLooping(1);
		// Keeps the click that ended the last line from ending this one too. The counters drop at
		// the end of each unfinished call, so a left click counts from the seventh call and a
		// right click from the fourth.
		_leftSkipDelay = 6;
		_rightSkipDelay = 3;

		if (params[kAnim]) {
			_speechAnimId = params[kAnim];
		} else if (params[kAnimTable]) {
			const MegaRecord mega(decodeRecord(params[kObMega], MegaRecord::kSize, "mega"));
			const byte *table = decodeRecord(params[kAnimTable], 8 * 4, "animation table");
			// The table holds eight 32-bit animation ids, one for each direction: direction 3 is
			// read at offset 12. The mask keeps the index inside the table.
			_speechAnimId = (int32)READ_LE_UINT32(table + 4 * (mega.getCurDir() & 7));
		} else {
			_speechAnimId = 0;
		}
		if (_speechAnimId) {
			_talkAnimMode = readVar(kVarTalkAnimMode);
			graph.setAnimResource((uint32)_speechAnimId);
			graph.setAnimPc(0);
		}
		// The mode asked for applies to one line; the next one starts from 0 unless the script
		// sets it again.
		writeVar(kVarTalkAnimMode, 0);

		locateTalker(params);
		_speechRunning = false;

		if (!sound->isSpeechMute() && wantSpeechForLine((uint32)_lineNumber)) {
			int32 wav = params[kWav] ? params[kWav] : _lineNumber;
			// Pans the voice to where the text stands: x 320 gives 0, x 640 gives 16 and x 0 gives
			// -16. Positions further out are held at those ends.
			const int32 pan = CLIP<int32>((16 * _textX - 5120) / 320, -16, 16);
			const int32 rv = sound->PlayCompSpeech((uint32)wav, 16, (int8)pan);
			if (rv == kSoundOk) {
				_speechRunning = true;
				sound->resumeSpeech();
			} else {
				debug(5, "ERROR: PlayCompSpeech(wav=%d (res=%d pos=%d)) returned %.8x", (int)wav, (int)textRes,
				      (int)line, (uint32)rv);
			}
		}
		// A line whose speech is muted, unwanted or fails to start still gets its text, even with
		// subtitles off.
		if (_vm->_subtitles || !_speechRunning)
			formText(params);
	}

	if (_speechAnimId) {
		checkResource(_speechAnimId, "talking animation");
		byte *anim = _vm->_resman->openResource((uint32)_speechAnimId);
		AnimationHeader head;
		head.read(_vm->fetchAnimHeader(anim));
		_vm->_resman->closeResource((uint32)_speechAnimId);
		graph.setAnimPc(graph.getAnimPc() + 1);
		// Mode 0 loops the talking animation and returns to frame 0 while the voice is quiet. Any
		// other mode plays it once: with 10 frames it stops at frame 9, and clearing the id then
		// sets the mode to 0 below.
		if (_talkAnimMode == 0) {
			if (graph.getAnimPc() >= (int32)head.noAnimFrames)
				graph.setAnimPc(0);
			else if (_speechRunning && sound->isSpeechQuiet())
				graph.setAnimPc(0);
		} else if (graph.getAnimPc() >= (int32)head.noAnimFrames - 1) {
			_speechAnimId = 0;
		}
	}
	if (!_speechAnimId)
		_talkAnimMode = 0;

	bool finished;
	if (_speechRunning) {
		finished = !sound->isSpeechPlaying();
	} else {
		// Without a voice the line lasts for _speechTime calls.
		if (_speechTime)
			_speechTime--;
		finished = _speechTime == 0;
	}

	int mx, my;
	_vm->_mouse->getPos(mx, my);
	// In the text test, mouse events are left untaken while the pointer's y is 0 or less, so
	// clicks there do not move on to another line.
	if (!testingText || my > 0) {
		PendingMouseEvent *me = _vm->takeMouseEvent();
		if (me && ((me->buttons == kButtonLeftDown && _leftSkipDelay == 0) ||
		           (me->buttons == kButtonRightDown && _rightSkipDelay == 0))) {
			if (testingText)
				writeVar(kVarTextTestBackwards, me->buttons == kButtonRightDown ? 1 : 0);
			finished = true;
			if (_speechRunning)
				sound->stopSpeech();
		}
	}

	// A one-shot animation holds the line open until its last frame, even when voice or text is
	// over.
	if (finished && _talkAnimMode == 0) {
		if (_speechTextBlocNo) {
			_vm->_fontRenderer->killTextBloc(_speechTextBlocNo);
			_speechTextBlocNo = 0;
		}
		graph.setAnimPc(0);
		_speechRunning = false;
		// Makes the next fnISpeak() with this record start a new line.
		logic.setLooping(0);
		_vm->_debugger->_speechTextId = 0;
		_lineNumber = 0;
		writeVar(kVarResult, 0);
		return kResultContinue;
	}

	if (_leftSkipDelay)
		_leftSkipDelay--;
	if (_rightSkipDelay)
		_rightSkipDelay--;
	return kResultRepeat;
}

} // End of namespace Sword2
