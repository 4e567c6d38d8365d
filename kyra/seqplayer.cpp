// Kyrandia sequences: the byte-code player of the intro and the demo (movies, pictures,
// palettes, hand shapes, story and talk text, music), and the intro's and demo's steps.
#include "kyra/seqplayer.h"

#include "common/debug.h"
#include "common/system.h"
#include "kyra/kyra.h"
#include "kyra/resource.h"
#include "kyra/screen.h"
#include "kyra/sound.h"
#include "kyra/wsamovie.h"

#include <cstdlib>
#include <cstring>

namespace Kyra {

namespace {

// The line printed where the publisher's notice stood.
const char kNoticeLine[] = "This game runs on Pellmar.";
// The longest a spoken intro line is waited for.
const uint32 kIntroVoiceWaitLimit = 60 * 1000;

} // End of anonymous namespace

// Builds one table row: the instruction's full length with its opcode byte, the handler, and the
// handler's name for messages. s1_wsaPlayFrame has length 6: the opcode, a byte each for slot and
// frame, two for x and one for y.
#define SEQOP(len, name) {len, &SeqPlayer::name, #name}
// A row's position is its opcode, so the order is the byte-code format itself. Adding, removing or
// moving a row gives later instructions the wrong handler and length, and a wrong length throws
// the reader out of step.
const SeqPlayer::SeqEntry SeqPlayer::_floppySeqProcs[] = {
	SEQOP(3, s1_wsaOpen), SEQOP(2, s1_wsaClose), SEQOP(6, s1_wsaPlayFrame), SEQOP(2, s1_wsaPlayNextFrame),
	SEQOP(2, s1_wsaPlayPrevFrame), SEQOP(5, s1_drawShape), SEQOP(3, s1_waitTicks), SEQOP(3, s1_copyWaitTicks),
	SEQOP(1, s1_shuffleScreen), SEQOP(1, s1_copyView), SEQOP(2, s1_loopInit), SEQOP(4, s1_loopInc),
	SEQOP(2, s1_loadPalette), SEQOP(2, s1_loadBitmap), SEQOP(1, s1_fadeToBlack), SEQOP(2, s1_printText),
	SEQOP(6, s1_printTalkText), SEQOP(1, s1_restoreTalkText), SEQOP(1, s1_clearCurrentScreen), SEQOP(1, s1_break),
	SEQOP(1, s1_fadeFromBlack), SEQOP(3, s1_copyRegion), SEQOP(2, s1_copyRegionSpecial), SEQOP(9, s1_fillRect),
	SEQOP(2, s1_playEffect), SEQOP(2, s1_playTrack), SEQOP(1, s1_allocTempBuffer), SEQOP(1, s1_textDisplayEnable),
	SEQOP(1, s1_textDisplayDisable), SEQOP(1, s1_endOfScript)
};
const int SeqPlayer::_floppySeqProcsCount = ARRAYSIZE(SeqPlayer::_floppySeqProcs);
// A lost or doubled row fails at compile time. Swapped rows or a wrong length would still pass.
static_assert(sizeof(SeqPlayer::_floppySeqProcs) == 30 * sizeof(SeqPlayer::SeqEntry), "30 floppy opcodes");

// Differs from the floppy table by a second s1_waitTicks, a second s1_loopInc, s1_skip, and four
// rows behind s1_endOfScript. Opcodes therefore shift: s1_break is 19 in the floppy table and 22
// here.
const SeqPlayer::SeqEntry SeqPlayer::_cdSeqProcs[] = {
	SEQOP(3, s1_wsaOpen), SEQOP(2, s1_wsaClose), SEQOP(6, s1_wsaPlayFrame), SEQOP(2, s1_wsaPlayNextFrame),
	SEQOP(2, s1_wsaPlayPrevFrame), SEQOP(5, s1_drawShape), SEQOP(3, s1_waitTicks), SEQOP(3, s1_waitTicks),
	SEQOP(3, s1_copyWaitTicks), SEQOP(1, s1_shuffleScreen), SEQOP(1, s1_copyView), SEQOP(2, s1_loopInit),
	SEQOP(4, s1_loopInc), SEQOP(4, s1_loopInc), SEQOP(2, s1_skip), SEQOP(2, s1_loadPalette), SEQOP(2, s1_loadBitmap),
	SEQOP(1, s1_fadeToBlack), SEQOP(2, s1_printText), SEQOP(6, s1_printTalkText), SEQOP(1, s1_restoreTalkText),
	SEQOP(1, s1_clearCurrentScreen), SEQOP(1, s1_break), SEQOP(1, s1_fadeFromBlack), SEQOP(3, s1_copyRegion),
	SEQOP(2, s1_copyRegionSpecial), SEQOP(9, s1_fillRect), SEQOP(2, s1_playEffect), SEQOP(2, s1_playTrack),
	SEQOP(1, s1_allocTempBuffer), SEQOP(1, s1_textDisplayEnable), SEQOP(1, s1_textDisplayDisable),
	SEQOP(1, s1_endOfScript), SEQOP(1, s1_miscUnk1), SEQOP(2, s1_playVocFile), SEQOP(1, s1_displayStory),
	SEQOP(2, s1_prefetchVocFile)
};
const int SeqPlayer::_cdSeqProcsCount = ARRAYSIZE(SeqPlayer::_cdSeqProcs);
static_assert(sizeof(SeqPlayer::_cdSeqProcs) == 37 * sizeof(SeqPlayer::SeqEntry), "37 CD opcodes");
#undef SEQOP

SeqPlayer::SeqPlayer(KyraEngine *vm, OSystem *system)
    : _tallCopyView(false), _vm(vm), _system(system), _screen(vm->screen()), _midi(vm->midi()), _res(vm->resource()),
      _seqData(nullptr), _seqDataEnd(nullptr), _seqOperands(nullptr), _seqTalkPage(0), _seqTextTime(-1),
      _seqTextOn(false), _seqTextIndex(0), _seqTextChar(0), _seqTextX(0), _seqTalkShown(false),
      _seqTalkRestored(false), _seqEnd(false) {
	// The cleared movie and shape pointers let the destructor run even when no sequence was
	// played.
	memset(_seqMovies, 0, sizeof(_seqMovies));
	memset(_seqLoops, 0, sizeof(_seqLoops));
	memset(_handShapes, 0, sizeof(_handShapes));
}

// closeMovies hands the movies back to the engine, so _vm must still be usable when the player is
// destroyed.
SeqPlayer::~SeqPlayer() {
	freeHandShapes();
	closeMovies();
}

void SeqPlayer::closeMovies() {
	for (SeqMovie &m : _seqMovies)
		_vm->wsa_close(m.movie);
	// Clears position, page and frame along with the pointers, so a slot opened later inherits
	// nothing from the movie it held before.
	memset(_seqMovies, 0, sizeof(_seqMovies));
}

// Copies one shape out of the shape data loaded into a page. The data starts with a 16-bit count,
// followed by a table of offsets. The caller owns the copy and releases it with free; null means
// that the shape is missing or does not fit in the page.
uint8 *SeqPlayer::setPanPages(int pageNum, int shape) {
	debug(9, "SeqPlayer::setPanPages(%d, %d)", pageNum, shape);
	const uint8 *data = _screen->getPagePtr(pageNum);
	if (!data)
		return nullptr;
	const uint32 pageSize = Screen::SCREEN_W * Screen::SCREEN_H;
	const int count = data[0] | (data[1] << 8);
	if (shape < 0 || shape >= count)
		return nullptr;
	const bool cd = (_vm->features() & kKyraCD) != 0;
	// Table entries take 4 bytes on CD and 2 otherwise: shape 3 has its entry at 2 + 3 * 4 = 14 or
	// at 2 + 3 * 2 = 8.
	const uint32 entry = 2 + (uint32)shape * (cd ? 4 : 2);
	if (entry + (cd ? 4 : 2) > pageSize)
		return nullptr;
	// Putting the number together from bytes, low byte first, gives the same offset on any host
	// and needs no alignment.
	uint32 offset = data[entry] | (data[entry + 1] << 8);
	if (cd)
		offset |= ((uint32)data[entry + 2] << 16) | ((uint32)data[entry + 3] << 24);
	if (!offset)
		return nullptr;
	// The size field lies behind the CD edition's two leading bytes.
	const uint32 sizeAt = offset + (cd ? 2 : 0) + 6;
	if (sizeAt + 2 > pageSize)
		return nullptr;
	// The size counts from the start of the shape, so the copy below takes the header too. At
	// floppy offset 100 it is read from bytes 106 and 107.
	const uint32 size = data[sizeAt] | (data[sizeAt + 1] << 8);
	if (!size || offset + size > pageSize) {
		warning("SeqPlayer::setPanPages: shape %d of page %d passes the page", shape, pageNum);
		return nullptr;
	}
	uint8 *copy = (uint8 *)malloc(size);
	memcpy(copy, data + offset, size);
	return copy;
}

// Cuts the hand shapes out of a picture loaded into page 3. They have to be copies, since
// seq_introKallakWriting clears that page right afterwards. Freeing each old shape first lets the
// intro run again without a leak.
void SeqPlayer::makeHandShapes() {
	debug(9, "SeqPlayer::makeHandShapes()");
	_vm->copyBitmap("WRITING.CPS", 3, 3, nullptr);
	for (int i = 0; i < kNumHandShapes; ++i) {
		free(_handShapes[i]);
		_handShapes[i] = setPanPages(3, i);
	}
}

void SeqPlayer::freeHandShapes() {
	debug(9, "SeqPlayer::freeHandShapes()");
	for (int i = 0; i < kNumHandShapes; ++i) {
		free(_handShapes[i]);
		_handShapes[i] = nullptr;
	}
}

// The handlers pass a slot read as an unsigned byte, so the upper bound is the one to test.
SeqPlayer::SeqMovie *SeqPlayer::movieSlot(int slot) {
	if (slot < kNumMovies)
		return &_seqMovies[slot];
	warning("sequence: no movie slot %d", slot);
	return nullptr;
}

// A list that was not loaded and an index past its end are treated alike: a warning and null, on
// which the handler skips its work.
const char *SeqPlayer::introName(char **list, int count, int index, const char *what) {
	if (list && index < count)
		return list[index];
	warning("sequence: no %s %d", what, index);
	return nullptr;
}

void SeqPlayer::s1_wsaOpen() {
	const uint8 slot = arg8(0), own = arg8(1);
	SeqMovie *m = movieSlot(slot);
	const char *name = introName(_vm->_introWsaNames, _vm->_introWsaNamesSize, slot, "movie name");
	// Both lookups are made before the slot is changed, so a bad slot or name leaves the movie
	// already there untouched. The slot number also picks the name: slot 2 opens name 2.
	if (!m || !name)
		return;
	m->page = own ? 3 : 0;
	// Talk text follows the page of the movie opened last.
	_seqTalkPage = (int16)m->page;
	_vm->wsa_close(m->movie);
	m->movie = _vm->wsa_open(name, own, nullptr);
	m->frame = 0;
	// Holds the number of the last frame, not the count: a movie of 20 frames gives 19, which the
	// next-frame and previous-frame instructions compare against.
	m->numFrames = (int16)(_vm->wsa_getNumFrames(m->movie) - 1);
}

void SeqPlayer::s1_wsaClose() {
	SeqMovie *m = movieSlot(arg8(0));
	if (!m)
		return;
	_vm->wsa_close(m->movie);
	m->movie = nullptr;
}

void SeqPlayer::s1_wsaPlayFrame() {
	SeqMovie *m = movieSlot(arg8(0));
	if (!m)
		return;
	// The frame is a signed byte, so 0xFF becomes -1, and a following s1_wsaPlayNextFrame moves on
	// to frame 0. The position is kept in the slot because the stepping instructions carry no
	// coordinates.
	const int frame = (int8)arg8(1);
	m->x = (int16)arg16(2);
	m->y = arg8(4);
	_vm->wsa_play(m->movie, frame, m->x, m->y, m->page);
	m->frame = (int16)frame;
}

void SeqPlayer::s1_wsaPlayNextFrame() {
	SeqMovie *m = movieSlot(arg8(0));
	if (!m)
		return;
	// Going past the last frame starts over: with numFrames at 19, frame 19 is followed by 0.
	if (++m->frame > m->numFrames)
		m->frame = 0;
	_vm->wsa_play(m->movie, m->frame, m->x, m->y, m->page);
}

void SeqPlayer::s1_wsaPlayPrevFrame() {
	SeqMovie *m = movieSlot(arg8(0));
	if (!m)
		return;
	if (--m->frame < 0)
		m->frame = m->numFrames;
	else
		_vm->wsa_play(m->movie, m->frame, m->x, m->y, m->page);
}

void SeqPlayer::s1_drawShape() {
	const uint8 shape = arg8(0);
	if (shape >= kNumHandShapes) {
		warning("sequence: no hand shape %d", shape);
		return;
	}
	_screen->drawShape(2, _handShapes[shape], arg16(1), arg8(3), 0, 0);
}

void SeqPlayer::s1_waitTicks() {
	_vm->waitTicks(arg16(0));
}

void SeqPlayer::s1_copyWaitTicks() {
	// What was drawn on page 2 is copied to page 0 before the wait, so it stays in view for that
	// time.
	s1_copyView();
	s1_waitTicks();
}

void SeqPlayer::s1_shuffleScreen() {
	_screen->shuffleScreen(0, 16, 320, 128, 2, 0, 0, false);
	// Later steps that draw on the current page go to page 2 from here; playSequence sets it back
	// to 0 when the next sequence starts.
	_screen->_currentPage = 2;
}

void SeqPlayer::s1_copyView() {
	// The copy starts at y 16 and ends at y 143 when _tallCopyView is set, otherwise at y 135.
	// seq_intro sets it for its own sequences.
	_screen->copyRegion(0, 16, 0, 16, 320, _tallCopyView ? 128 : 120, 2, 0);
}

void SeqPlayer::s1_loopInit() {
	const uint8 loop = arg8(0);
	// _seqData already points behind this instruction, so a jump back lands on the first
	// instruction of the loop's body. A loop number out of range ends the sequence.
	if (loop < kNumLoops)
		_seqLoops[loop].ptr = _seqData;
	else
		_seqEnd = true;
}

void SeqPlayer::s1_loopInc() {
	const uint8 loop = arg8(0);
	const uint16 count = arg16(1);
	if (loop >= kNumLoops || !_seqLoops[loop].ptr) {
		warning("sequence: loop %d was never started", loop);
		return;
	}
	SeqLoop &l = _seqLoops[loop];
	// 0xFFFF marks a loop that is not yet counting. A count of 3 stores 2 and jumps back, then
	// jumps at 2 and at 1, and ends at 0, so the body runs four times in all. A count of 0 stores
	// 0xFFFF again and so repeats without end.
	if (l.count == 0xFFFF) {
		l.count = (uint16)(count - 1);
		_seqData = l.ptr;
	} else if (l.count == 0) {
		// Resetting both fields frees the loop for another s1_loopInit; until then, s1_loopInc on
		// it warns and goes on.
		l.count = 0xFFFF;
		l.ptr = nullptr;
	} else {
		--l.count;
		_seqData = l.ptr;
	}
	// A loop without end still hears Escape and the window's quit.
	if (_seqData == l.ptr)
		_vm->pollIntroEvents();
}

void SeqPlayer::s1_skip() {
	warning("STUB: s1_skip(%d)\n", arg8(0));
}

void SeqPlayer::s1_loadPalette() {
	const char *name = introName(_vm->_introColNames, _vm->_introColNamesSize, arg8(0), "palette");
	if (name)
		_vm->loadPalette(name, _screen->_workPalette);
}

void SeqPlayer::s1_loadBitmap() {
	// The picture is loaded as page 3 and reaches the screen through copies from page 2. The title
	// and the still pictures use pages 4 to 7 in the same way, loading to the odd page and copying
	// from the even one below.
	const char *name = introName(_vm->_introCpsNames, _vm->_introCpsNamesSize, arg8(0), "picture");
	if (name)
		_vm->copyBitmap(name, 3, 3, nullptr);
}

void SeqPlayer::s1_fadeToBlack() {
	_screen->fadeToBlack();
}

// Has two modes. With text display on, it only prepares the line, and playSequence then has
// printStoryCharacter draw it piece by piece. With it off, the whole line is printed at once.
void SeqPlayer::s1_printText() {
	static const uint8 colorMap[] = {0, 0, 0, 0, 12, 12, 12, 0, 0, 0, 0, 0};
	const uint8 index = arg8(0);
	// The text band is cleared before the lookup, so an older line disappears even when the new
	// one is missing.
	_screen->fillRect(0, 180, 319, 195, 12);
	_screen->setTextColorMap(colorMap);
	const char *text = introName(_vm->_introStrings, _vm->_introStringsSize, index, "text");
	if (!text)
		return;
	// Centres the line: a text 200 pixels wide starts at x 60.
	const int x = (Screen::SCREEN_W - _screen->getTextWidth(text)) / 2;
	if (_seqTextOn) {
		_seqTextTime = (int32)(_system->getMillis() + ((_vm->features() & kKyraFrench) ? 8 : 16));
		_seqTextIndex = index;
		_seqTextChar = 0;
		_seqTextX = (uint16)x;
	} else {
		_screen->printText(text, x, 180, 15, 12);
	}
}

// Draws one character of the line s1_printText prepared and sets the time for the next. The index
// needs no check here, since s1_printText starts the timer only after finding the text.
void SeqPlayer::printStoryCharacter() {
	const char *text = _vm->_introStrings[_seqTextIndex];
	const char c[2] = {text[_seqTextChar], 0};
	// An empty line has nothing to draw; -1 stops the timer.
	if (!c[0]) {
		_seqTextTime = -1;
		return;
	}
	_screen->printText(c, _seqTextX, 180, 15, 12);
	_seqTextX = (uint16)(_seqTextX + _screen->getCharWidth((uint8)c[0]));
	++_seqTextChar;
	// The line is finished at its end or after 255 characters, whichever comes first.
	if (!text[_seqTextChar] || _seqTextChar == 0xFF)
		_seqTextTime = -1;
	else
		_seqTextTime = (int32)(_system->getMillis() + ((_vm->features() & kKyraFrench) ? 8 : 16));
}

void SeqPlayer::s1_printTalkText() {
	const uint8 index = arg8(0);
	const int x = arg16(1), y = arg8(3);
	const uint8 color = arg8(4);
	const char *text = introName(_vm->_introStrings, _vm->_introStringsSize, index, "text");
	if (!text)
		return;
	// The background behind the former text goes back before new text is printed. Otherwise the
	// old words would stay, and could be saved as part of the new text's background.
	if (_seqTalkShown && !_seqTalkRestored)
		_vm->restoreTalkTextMessageBkgd(2, talkPage());
	_seqTalkShown = true;
	_seqTalkRestored = false;
	_vm->printTalkTextMessage(text, x, y, color, talkPage(), 2);
}

void SeqPlayer::s1_restoreTalkText() {
	// The restored mark stops a second restore from painting an outdated background over whatever
	// was drawn since.
	if (_seqTalkShown && !_seqTalkRestored) {
		_vm->restoreTalkTextMessageBkgd(2, talkPage());
		_seqTalkRestored = true;
	}
}

void SeqPlayer::s1_clearCurrentScreen() {
	_screen->fillRect(10, 180, 319, 196, 12);
}

// Does nothing when it is run. It serves as a landing point: a skip in playSequence stops its walk
// at this opcode.
void SeqPlayer::s1_break() {}

void SeqPlayer::s1_fadeFromBlack() {
	_screen->fadeFromBlack();
}

void SeqPlayer::s1_copyRegion() {
	_screen->copyRegion(0, 0, 0, 0, 320, 200, arg8(0), arg8(1));
}

void SeqPlayer::s1_copyRegionSpecial() {
	static const uint8 colorMap[] = {0, 0, 0, 0, 0, 12, 12, 0, 0, 0, 0, 0};
	const uint8 sub = arg8(0);
	switch (sub) {
	case 0:
		_screen->copyRegion(0, 0, 0, 47, 320, 77, 2, 0);
		break;
	case 1:
		_screen->copyRegion(0, 0, 0, 47, 320, 56, 2, 0);
		break;
	case 2:
		_screen->copyRegion(107, 72, 107, 72, 43, 87, 2, 0);
		_screen->copyRegion(130, 159, 130, 159, 35, 17, 2, 0);
		_screen->copyRegion(165, 105, 165, 105, 32, 9, 2, 0);
		_screen->copyRegion(206, 83, 206, 83, 94, 93, 2, 0);
		break;
	case 3:
		_screen->copyRegion(152, 56, 152, 56, 48, 48, 2, 0);
		break;
	case 4: {
		// The spacing must be set before the width is measured, or the line would be centred for
		// wider text than is printed.
		_screen->_extraCharSpacing = -2;
		_screen->setTextColorMap(colorMap);
		const int x = (Screen::SCREEN_W - _screen->getTextWidth(kNoticeLine)) / 2;
		// The line is printed twice for a shadow: first in colour 11 one pixel right and down,
		// then in colour 15 on top. In reverse order the shadow would cover the text.
		_screen->printText(kNoticeLine, x + 1, 180, 11, 12);
		_screen->printText(kNoticeLine, x, 179, 15, 12);
		break;
	}
	case 5:
		_screen->_currentPage = 2;
		break;
	default:
		// An unknown number stops the game here, whereas bad movie, shape and name numbers are
		// warned about and passed over.
		error("Invalid subopcode %d for s1_copyRegionSpecial", sub);
	}
}

void SeqPlayer::s1_fillRect() {
	// The operands take 2 + 1 + 2 + 1 + 1 + 1 = 8 bytes, which with the opcode makes the 9 of the
	// table row.
	_screen->fillRect(arg16(0), arg8(2), arg16(3), arg8(5), arg8(6), arg8(7));
}

void SeqPlayer::s1_playEffect() {
	const uint8 effect = arg8(0);
	_vm->waitTicks(3);
	_midi->playSoundEffect(effect);
}

void SeqPlayer::s1_playTrack() {
	const uint8 track = arg8(0);
	// Track 1 is a request to fade the music out and 0 does nothing; other numbers name a track to
	// play.
	if (track == 1)
		_midi->beginFadeOut();
	else if (track)
		_vm->snd_playTrack(track);
}

// Allocates nothing: in the demo this instruction ends the sequence, and elsewhere it has no
// effect.
void SeqPlayer::s1_allocTempBuffer() {
	if (_vm->features() & kKyraDemo)
		_seqEnd = true;
}

void SeqPlayer::s1_textDisplayEnable() {
	_seqTextOn = true;
}

void SeqPlayer::s1_textDisplayDisable() {
	_seqTextOn = false;
}

void SeqPlayer::s1_endOfScript() {
	_seqEnd = true;
}

void SeqPlayer::s1_miscUnk1() {
	warning("STUB: s1_miscUnk1");
}

void SeqPlayer::s1_playVocFile() {
	const uint8 voice = arg8(0);
	const uint32 start = _system->getMillis();
	// Lets the former line finish before starting the next, as waitForVoice does in the engine,
	// but without its fast-mode shortcut.
	while (_vm->snd_voiceIsPlaying() && !_vm->quitFlag() && _system->getMillis() - start < kIntroVoiceWaitLimit)
		_system->delayMillis(10);
	_vm->snd_playVoiceFile(voice);
}

void SeqPlayer::s1_displayStory() {}

void SeqPlayer::s1_prefetchVocFile() {}

// Runs the sequence and returns whether it was skipped. The data is read in place and loops keep
// pointers into it, so it must stay valid until the call returns.
bool SeqPlayer::playSequence(const uint8 *seqData, uint32 size, bool skipAllowed) {
	debug(9, "SeqPlayer::seq_playSequence(0x%X, %d)", (unsigned)(uintptr_t)seqData, skipAllowed);
	if (!seqData)
		error("seqData");
	const SeqEntry *table;
	int tableSize;
	// The demo is tested before the CD edition, so a demo uses the floppy table whatever its other
	// feature bits say.
	if (_vm->features() & (kKyraFloppy | kKyraDemo)) {
		table = _floppySeqProcs;
		tableSize = _floppySeqProcsCount;
	} else if (_vm->features() & kKyraCD) {
		table = _cdSeqProcs;
		tableSize = _cdSeqProcsCount;
	} else {
		error("No commandlist found");
	}
	// These are the positions of s1_endOfScript and s1_break in the two tables, and have to change
	// along with them.
	const uint8 endOpcode = table == _cdSeqProcs ? 32 : 29;
	const uint8 breakOpcode = table == _cdSeqProcs ? 22 : 19;

	_seqData = seqData;
	_seqDataEnd = seqData + size;
	_seqTextTime = -1;
	_seqTextOn = false;
	_seqTextIndex = _seqTextChar = 0;
	_seqTextX = 0;
	_seqTalkShown = _seqTalkRestored = false;
	_seqEnd = false;
	_seqTalkPage = 0;
	for (SeqLoop &l : _seqLoops) {
		l.ptr = nullptr;
		l.count = 0xFFFF;
	}
	closeMovies();
	_screen->_currentPage = 0;

	bool skipped = false;
	uint32 instructions = 0;
	while (!_seqEnd && !_vm->quitFlag()) {
		// A limit of 0 means no limit, and then the instructions are not even counted.
		if (_instructionLimit && ++instructions > _instructionLimit) {
			warning("sequence stopped after %u instructions", _instructionLimit);
			break;
		}
		if (skipAllowed && !skipped && _vm->seq_skipSequence()) {
			// A skip walks forward by instruction lengths, without running anything, to the next
			// break or end instruction, and normal playing resumes there. Because skipped is then
			// set, this happens once per sequence, so whatever follows a break is still played.
			while (_seqData < _seqDataEnd) {
				const uint8 op = *_seqData;
				if (op >= tableSize)
					error("Invalid sequence opcode %d", op);
				if (op == endOpcode || op == breakOpcode)
					break;
				_seqData += table[op].len;
			}
			skipped = true;
		}
		// At most one character is drawn per instruction, so a long wait instruction holds the
		// text up as well. Sequences showing text this way need further instructions running while
		// it appears.
		if (_seqTextOn && _seqTextTime != -1 && (uint32)_seqTextTime < _system->getMillis())
			printStoryCharacter();
		if (_seqData >= _seqDataEnd) {
			warning("sequence of %u bytes ends without its end instruction", size);
			break;
		}
		const uint8 op = *_seqData;
		if (op >= tableSize)
			error("Invalid sequence opcode %d", op);
		const SeqEntry &entry = table[op];
		// The whole instruction must lie inside the data before its handler reads any operands.
		if (_seqDataEnd - _seqData < entry.len) {
			warning("sequence of %u bytes ends inside its instruction %s", size, entry.desc);
			break;
		}
		debug(5, "seqCode = %d (%s)", op, entry.desc);
		// The operands are noted and _seqData moved on before the handler runs, because
		// s1_loopInit stores _seqData and s1_loopInc overwrites it. Moving on afterwards would
		// spoil each jump.
		_seqOperands = _seqData + 1;
		_seqData += entry.len;
		(this->*entry.proc)();
		// Refreshing after each instruction spares the handlers from doing it themselves.
		_screen->updateScreen();
	}
	return skipped;
}

// ---- the intro and the demo ----

bool KyraEngine::seq_skipSequence() const {
	// Quitting counts as a skip, so the part loop of seq_intro stops for it too.
	return _quitFlag || _abortIntroFlag;
}

bool KyraEngine::seq_play(const uint8 *data, uint32 size) {
	// Missing data counts as not skipped, so the intro or demo carries on with its next part.
	if (!data) {
		warning("the table file has no sequence here");
		return false;
	}
	return _seq->playSequence(data, size, true);
}

void KyraEngine::seq_intro() {
	debug(9, "KyraEngine::seq_intro()");
	if (_features & kKyraCD)
		_res->loadPakFile("INTRO.VRM");
	_seq->_tallCopyView = true;
	_screen->setFont(Screen::FID_8_FNT);
	snd_playTheme(0, 2);
	snd_setSoundEffectFile(0);
	setTalkCoords(144);
	void (KyraEngine::*const parts[])() = {&KyraEngine::seq_introLogos, &KyraEngine::seq_introStory,
	                                        &KyraEngine::seq_introMalcolmTree, &KyraEngine::seq_introKallakWriting,
	                                        &KyraEngine::seq_introKallakMalcolm};
	// Skipping leaves the loop rather than the function, so the steps below still put back the
	// text position and copy height, stop the music and release the intro's resources.
	for (auto part : parts) {
		if (seq_skipSequence())
			break;
		(this->*part)();
	}
	setTalkCoords(136);
	waitTicks(30);
	_seq->_tallCopyView = false;
	_midi->stopMusic();
	if (_features & kKyraCD)
		_res->unloadPakFile("INTRO.VRM");
	res_unloadResources(kGroupIntro);
}

void KyraEngine::seq_composeTitle(int dstPage) {
	// Puts the title together from page 6, where the top picture must already be loaded: rows 91
	// to 193 go to y 8 to 110, and rows 0 to 63 below them to y 111 to 174.
	_screen->copyRegion(0, 91, 0, 8, 320, 103, 6, dstPage);
	_screen->copyRegion(0, 0, 0, 111, 320, 64, 6, dstPage);
}

void KyraEngine::seq_introLogos() {
	debug(9, "KyraEngine::seq_introLogos()");
	_screen->clearPage(0);
	copyBitmap("TOP.CPS", 7, 7, nullptr);
	copyBitmap("BOTTOM.CPS", 5, 5, _screen->_workPalette);
	_screen->_currentPage = 0;
	seq_composeTitle(0);
	_screen->updateScreen();
	_screen->fadeFromBlack();
	// A true result means the player skipped, so the logos end at once on a black, cleared screen.
	if (seq_play(_seqWestwoodLogo, _seqWestwoodLogoSize)) {
		_screen->fadeToBlack();
		_screen->clearPage(0);
		return;
	}
	waitTicks(60);
	if (seq_play(_seqKyrandiaLogo, _seqKyrandiaLogoSize)) {
		_screen->fadeToBlack();
		_screen->clearPage(0);
		return;
	}
	_screen->fillRect(0, 179, 319, 199, 0);
	// The scroll reads from this unchanged copy on page 2, because page 0 is overwritten at each
	// step.
	seq_composeTitle(2);
	// Scrolls the title up one row per step while the bottom picture rises from below. At k = 112
	// the title has moved up 112 rows and rows 64 to 175 of page 4 fill y 64 to 175. The second
	// copy overlaps the lowest rows of the first and so must follow it.
	for (int k = 0; k <= 112 && !_quitFlag; ++k) {
		_screen->copyRegion(0, 8 + k, 0, 8, 320, 175 - k, 2, 0);
		if (k > 0)
			_screen->copyRegion(0, 64, 0, 176 - k, 320, k, 4, 0);
		_screen->updateScreen();
		waitTicks(1);
	}
	seq_play(_seqForest, _seqForestSize);
}

void KyraEngine::seq_introStory() {
	debug(9, "KyraEngine::seq_introStory()");
	_screen->clearPage(3);
	_screen->clearPage(0);
	const char *name = nullptr;
	// English has a separate file for each edition, while the other languages use one file for
	// both. With no match, the cleared page 3 is shown for the same time.
	if ((_features & kKyraEnglish) && (_features & kKyraCD))
		name = "TEXT_ENG.CPS";
	else if (_features & kKyraGerman)
		name = "TEXT_GER.CPS";
	else if (_features & kKyraFrench)
		name = "TEXT_FRE.CPS";
	else if (_features & kKyraSpanish)
		name = "TEXT_SPA.CPS";
	else if ((_features & kKyraEnglish) && (_features & kKyraFloppy))
		name = "TEXT.CPS";
	if (name)
		copyBitmap(name, 3, 3, nullptr);
	else
		warning("no story graphics file found");
	_screen->copyRegion(0, 0, 0, 0, 320, 200, 3, 0);
	_screen->updateScreen();
	waitTicks(360);
}

void KyraEngine::seq_introMalcolmTree() {
	debug(9, "KyraEngine::seq_introMalcolmTree()");
	_screen->_currentPage = 0;
	_screen->clearPage(3);
	seq_play(_seqMalcolmTree, _seqMalcolmTreeSize);
}

void KyraEngine::seq_introKallakWriting() {
	debug(9, "KyraEngine::seq_introKallakWriting()");
	_seq->makeHandShapes();
	_screen->setAnimBlockPtr(5060);
	_screen->_extraCharSpacing = -2;
	_screen->clearPage(3);
	seq_play(_seqKallakWriting, _seqKallakWritingSize);
}

void KyraEngine::seq_introKallakMalcolm() {
	debug(9, "KyraEngine::seq_introKallakMalcolm()");
	_screen->clearPage(3);
	seq_play(_seqKallakMalcolm, _seqKallakMalcolmSize);
}

void KyraEngine::seq_showPicture(const char *name) {
	// The palette goes to _workPalette and the picture to page 0 before the fade in, so the fade
	// starts with everything in place. The screen is left black for whatever follows.
	copyBitmap(name, 7, 7, _screen->_workPalette);
	_screen->copyRegion(0, 0, 0, 0, 320, 200, 6, 0);
	_screen->updateScreen();
	_screen->fadeFromBlack();
	waitTicks(60);
	_screen->fadeToBlack();
}

void KyraEngine::seq_demo() {
	debug(9, "KyraEngine::seq_demo()");
	snd_playTheme(0, 2);
	seq_showPicture("START.CPS");
	_screen->clearPage(0);
	copyBitmap("TOP.CPS", 7, 7, nullptr);
	copyBitmap("BOTTOM.CPS", 5, 5, _screen->_workPalette);
	seq_composeTitle(0);
	_screen->updateScreen();
	_screen->fadeFromBlack();
	// The results of seq_play are not tested in the demo. While the skip flag stays set, each
	// later sequence jumps ahead to its own break or end instruction, and the still pictures are
	// shown regardless.
	seq_play(_seqWestwoodLogo, _seqWestwoodLogoSize);
	waitTicks(60);
	seq_play(_seqKyrandiaLogo, _seqKyrandiaLogoSize);
	_screen->fadeToBlack();
	_screen->clearPage(2);
	_screen->clearPage(0);
	const struct {
		const uint8 *data;
		uint32 size;
	} parts[] = {{_seqDemo1, _seqDemo1Size}, {_seqDemo2, _seqDemo2Size}, {_seqDemo3, _seqDemo3Size}, {_seqDemo4, _seqDemo4Size}};
	for (const auto &p : parts) {
		seq_play(p.data, p.size);
		_screen->clearPage(0);
	}
	// A sequence can leave page 2 as the current page, through s1_shuffleScreen or
	// s1_copyRegionSpecial, so page 0 is selected again.
	_screen->_currentPage = 0;
	seq_showPicture("FINAL.CPS");
	_midi->stopMusic();
}

} // End of namespace Kyra
