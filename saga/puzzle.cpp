// ITE's tool puzzle: pieces picked front to back, dragged, snapped to the board's grid or
// slid back to their start, and the hint givers' conversation, whose timer only marks
// the next step due so that the main loop runs it between frames.
#include "saga/puzzle.h"

#include "common/debug.h"
#include "common/timer.h"
#include "common/util.h"
#include "saga/actor.h"
#include "saga/gfx.h"
#include "saga/interface.h"
#include "saga/render.h"
#include "saga/saga.h"
#include "saga/scene.h"
#include "saga/sprite.h"

#include <cstdio>
#include <cstring>

namespace Saga {

namespace {

// Runs one puzzle around a few shared states. click() alternates between picking a piece up and
// dropping it, while followPointer() redraws the pieces and moves the held one; _pieceOrder lists
// piece numbers front first and serves both hit testing and drawing. A drop sets the piece's
// flags, from which the solved test and speakHint() work. hintTick() is a state machine over
// _hintState, and a step that is to be followed by another has to install the timer again. start()
// must come before play, since it reads the sprite sizes that centre a held piece.
enum {
	kBoardLeft = 72,
	kBoardTop = 46,
	kBoardRight = 255,
	kBoardBottom = 126,
	kBoardWidthEnd = 256,
	kGrid = 8,
	kPanelTop = 136,
	kFlagInPlace = 0x01,
	kFlagOnBoard = 0x04,
	kHintWait = 30000000,
	kRefusedWait = 60000000,
	kStepShort = 50000,
	kStepOffer = 200000,
	kStepSpeech = 333333,
	kHelpMax = 12,
	kObjectorPortrait = 6,
	kSlidePoints = 320
};

// A round goes from the offer either straight to the options or through objection and answer.
// kHintSpeaking is a detour that polls until the speech ends and then enters _hintNextState.
enum HintStates {
	kHintOffer = 0,
	kHintObjection = 1,
	kHintAnswer = 2,
	kHintOptions = 3,
	kHintWaiting = 4,
	kHintSpeaking = 5
};

// The points are corners relative to the piece's top left, as click() subtracts the piece's
// position before testing them. Only the first count of the six are used.
struct PieceSpec {
	int16 startX, startY, trgX, trgY;
	byte count;
	int8 points[6][2];
};

// The index is the piece number, shared with the sprites, the names and the voices. A target has
// to lie on the 8 pixel grid counted from (72, 46), or the exact comparison after snapping could
// not succeed: piece 1 has 78 - 46 = 32, four grid steps.
const PieceSpec kPieceSpecs[kPuzzlePieces] = {
	{ 268, 18, 72, 46, 3, { { 0, 1 }, { 0, 62 }, { 15, 31 } } },
	{ 270, 51, 72, 78, 4, { { 0, 31 }, { 0, 47 }, { 39, 47 }, { 15, 1 } } },
	{ 19, 51, 72, 46, 4, { { 0, 0 }, { 23, 46 }, { 39, 15 }, { 31, 0 } } },
	{ 73, 0, 104, 46, 6, { { 0, 0 }, { 8, 16 }, { 0, 31 }, { 31, 31 }, { 39, 15 }, { 31, 0 } } },
	{ 0, 34, 136, 62, 4, { { 0, 15 }, { 15, 46 }, { 23, 32 }, { 7, 1 } } },
	{ 215, 0, 96, 78, 6, { { 0, 15 }, { 8, 31 }, { 39, 31 }, { 47, 16 }, { 39, 0 }, { 8, 0 } } },
	{ 159, 0, 104, 94, 5, { { 0, 16 }, { 8, 31 }, { 55, 31 }, { 39, 1 }, { 32, 15 } } },
	{ 9, 69, 152, 78, 5, { { 0, 31 }, { 8, 47 }, { 23, 47 }, { 31, 31 }, { 15, 1 } } },
	{ 288, 18, 168, 46, 4, { { 0, 31 }, { 15, 62 }, { 31, 32 }, { 15, 1 } } },
	{ 112, 0, 184, 46, 4, { { 0, 0 }, { 16, 31 }, { 47, 31 }, { 31, 0 } } },
	{ 27, 88, 176, 78, 4, { { 0, 47 }, { 31, 47 }, { 31, 0 }, { 24, 0 } } },
	{ 43, 0, 208, 78, 6, { { 0, 0 }, { 0, 47 }, { 15, 47 }, { 15, 15 }, { 31, 15 }, { 23, 0 } } },
	{ 0, 0, 216, 46, 4, { { 0, 0 }, { 24, 47 }, { 39, 47 }, { 39, 0 } } },
	{ 262, 0, 136, 46, 3, { { 0, 0 }, { 23, 46 }, { 47, 0 } } },
	{ 271, 103, 224, 94, 4, { { 0, 0 }, { 0, 31 }, { 31, 31 }, { 31, 0 } } },
};

// The portrait less 9 is the speaker, 0 to 2, who picks one of three voices for a text. A value
// outside 9 to 11 would reach another text's voice.
const int kOfferPortraits[5] = { 9, 10, 9, 10, 11 };

// Voice resources, each but the objection's added to the hint giver's number.
enum {
	// The ranges adjoin, three voices to a text: speaker 2 on the last piece gives 3622 + 3 * 14 +
	// 2 = 3666, right before the first hint.
	kVoiceWrongPlace = 3622,
	kVoiceHint = 3667,
	kVoiceNothingWrong = 3676,
	kVoiceOffer = 3679,
	kVoiceAnswer = 3694,
	kVoiceObjection = 3709
};

// The texts by language: English, German (game font codes for umlauts, "$" the sharp s).
struct PuzzleTexts {
	const char *pieces[kPuzzlePieces];
	// The first three are chosen by _hintCount; the last is spoken when no piece on the board is
	// misplaced.
	const char *hints[4];
	const char *offers[5];
	const char *objections[3];
	const char *answers[5];
	// The index is also the number reply() takes for the option.
	const char *options[3]; // later, hint, no
	// Needs exactly one %s, which takes the piece's name.
	const char *wrongPlace;
};

// Some literals are split right after a hex escape because the next letter, such as c or b, is
// itself a hex digit and would be read as part of the escape.
const PuzzleTexts kTexts[2] = {
	{ { "screwdriver", "pliers", "c-clamp", "wood clamp", "level", "twine", "wood plane", "claw hammer",
	    "tape measure", "hatchet", "shears", "ruler", "saw", "mallet", "paint brush" },
	  { "Start with the long tools: they fit only along the edges of the frame.",
	    "The small pieces go in last, into the gaps the big ones leave.",
	    "Look at the outlines on the board: every tool has a shadow of its own.",
	    "Everything you have put on the board is where it belongs." },
	  { "Would you like a little help with that, Rif?", "I think I see where some of these go. Shall I tell you?",
	    "Stuck? I could give you a hint.", "You look puzzled. Do you want a clue?",
	    "If you like, I can show you the way." },
	  { "Let him work it out on his own!", "A fox should be clever enough without help.",
	    "Don't spoil it for him." },
	  { "A small hint does no harm.", "He has been at it long enough.", "Just one hint, then.",
	    "Helping a friend is never wrong.", "He can still ignore me if he wants." },
	  { "\"I'll do this later.\"", "\"Yes, give me a hint.\"", "\"No, thank you.\"" },
	  "The %s is not in the right place." },
	{ { "Schraubendreher", "Zange", "Schraubzwinge", "Holzzwinge", "Wasserwaage", "Bindfaden", "Hobel",
	    "Schusterhammer", "Bandma$", "Beil", "Schere", "Winkel", "S\x84ge", "Hammer", "Pinsel" },
	  { "Fang mit den langen Werkzeugen an: sie passen nur an den Rand des Rahmens.",
	    "Die kleinen Teile kommen zuletzt in die L\x81" "cken, die die gro$en lassen.",
	    "Sieh dir die Umrisse an: jedes Werkzeug hat seinen eigenen Schatten.",
	    "Alles, was du aufs Brett gelegt hast, ist an der richtigen Stelle." },
	  { "Soll ich dir ein wenig helfen, Rif?", "Ich glaube, ich wei$, wohin einige geh\x94ren. Soll ich es sagen?",
	    "Kommst du nicht weiter? Ich k\x94nnte dir einen Tip geben.", "Du siehst ratlos aus. Willst du einen Hinweis?",
	    "Wenn du magst, zeige ich dir den Weg." },
	  { "La$ ihn das allein herausfinden!", "Ein Fuchs sollte auch ohne Hilfe klug genug sein.",
	    "Verdirb ihm nicht den Spa$." },
	  { "Ein kleiner Tip schadet nicht.", "Er versucht es schon lange genug.", "Nur ein Hinweis, also.",
	    "Einem Freund zu helfen ist nie falsch.", "Er kann mich ja \x81" "berh\x94ren, wenn er will." },
	  { "\"Ich mache das sp\x84ter.\"", "\"Ja, gib mir einen Tip.\"", "\"Nein, danke.\"" },
	  "Das Werkzeug \"%s\" liegt nicht an der richtigen Stelle." },
};

} // End of anonymous namespace

// Language 1 selects the German texts, any other value the English ones. The pieces' offsets stay
// 0 until placePieces() can read the sprite sizes.
Puzzle::Puzzle(SagaEngine *vm)
    : _vm(vm), _solved(false), _active(false), _firstStart(true), _sliding(false), _hintState(kHintOffer),
      _hintNextState(kHintOffer), _hintGiver(kOfferPortraits[0]), _hintSpeaker(0), _hintOffer(0), _hintCount(0),
      _helpCount(0), _heldPiece(-1), _language(vm->getLanguage() == 1 ? 1 : 0), _slidePoint(0, 0),
      _hintBox(70, 105, 310, 135), _timerInstalled(false), _hintDue(false) {
	for (int i = 0; i < kPuzzlePieces; i++) {
		const PieceSpec &s = kPieceSpecs[i];
		PuzzlePiece &p = _pieces[i];
		memset((void *)&p, 0, sizeof(p));
		p.curX = s.startX;
		p.curY = s.startY;
		p.trgX = s.trgX;
		p.trgY = s.trgY;
		p.pointCount = s.count;
		for (int k = 0; k < s.count; k++)
			p.points[k] = Common::Point(s.points[k][0], s.points[k][1]);
		_pieceOrder[i] = i;
	}
	_hintText[0] = 0;
}

// The timer holds this object's address, so it must not outlive it.
Puzzle::~Puzzle() {
	removeHintTimer();
}

void Puzzle::hintTimer(void *refCon) {
	// The timer thread only marks the step due; the main loop runs it.
	((Puzzle *)refCon)->_hintDue = true;
}

// The time is in microseconds, so kHintWait is 30 seconds. Removing the old timer first keeps at
// most one installed; without a timer manager no hint falls due.
void Puzzle::installHintTimer(int32 microseconds) {
	removeHintTimer();
	if (_vm->_timer)
		_timerInstalled = _vm->_timer->installTimerProc(hintTimer, microseconds, this);
}

// The due mark is cleared after the timer is removed, so a step already marked is dropped too and
// cannot run in a later state.
void Puzzle::removeHintTimer() {
	if (_timerInstalled && _vm->_timer)
		_vm->_timer->removeTimerProc(hintTimer);
	_timerInstalled = false;
	_hintDue = false;
}

void Puzzle::runDueHint() {
	if (!_active || !_hintDue)
		return;
	// Ends the timer before the step, so one installation leads to one step at most.
	removeHintTimer();
	hintTick();
}

SpriteList *Puzzle::pieceSprites() {
	Actor *actors = _vm->_actor;
	// The pieces' holder is a record that never appears in a scene: read it as it stands.
	if (!actors->validActorId(kPuzzleActorId))
		error("Puzzle: no actor 0x%X for the pieces", kPuzzleActorId);
	ActorData *actor = actors->actorAt(actors->actorIdToIndex(kPuzzleActorId));
	// Loaded on first use. The count is checked afterwards because the images are indexed by piece
	// number, up to 14.
	if (actor->_spriteList.spriteCount == 0)
		actors->loadActorSprites(actor);
	if (actor->_spriteList.spriteCount < kPuzzlePieces)
		error("Puzzle: the sprite list of actor 0x%X holds %d pieces, not %d", kPuzzleActorId,
		      actor->_spriteList.spriteCount, (int)kPuzzlePieces);
	return &actor->_spriteList;
}

// The pieces' flags and the hint state carry over from an earlier visit; only the timer starts
// afresh.
void Puzzle::start() {
	_active = true;
	installHintTimer(kHintWait);
	placePieces();
	drawPieces();
	_vm->_interface->setMode(kModeConverse);
	resetHintOptions();
}

// Serves both the solved puzzle and the choice to do it later; _solved tells them apart. Clearing
// _active stops click() from going on with the dropped piece and runDueHint() from taking further
// steps.
void Puzzle::leave() {
	_active = false;
	removeHintTimer();
	_vm->_scene->changeScene(kPuzzleWonSceneNumber, 0, kSceneCut, kNoChapterChange);
	_vm->_interface->setMode(kModeMain);
}

void Puzzle::placePieces() {
	SpriteList *sprites = pieceSprites();
	for (int i = 0; i < kPuzzlePieces; i++) {
		PuzzlePiece &p = _pieces[i];
		// Half the sprite size, which centres the held piece on the pointer. A byte is enough for
		// sprites up to 511 pixels.
		p.offX = (byte)(sprites->images[i].width / 2);
		p.offY = (byte)(sprites->images[i].height >> 1);
		// Only the first start lays the pieces out. On a return they lie where they were left,
		// while the stacking order goes back to the piece numbers.
		if (_firstStart) {
			p.curX = kPieceSpecs[i].startX;
			p.curY = kPieceSpecs[i].startY;
		}
		_pieceOrder[i] = i;
	}
	_firstStart = false;
}

void Puzzle::drawPieces() {
	SpriteList *sprites = pieceSprites();
	Surface *backBuffer = &_vm->_screen->backBuffer();
	// Back to front, so that the first piece in _pieceOrder ends up on top.
	for (int i = kPuzzlePieces - 1; i >= 0; i--) {
		const int p = _pieceOrder[i];
		if (p == _heldPiece)
			continue;
		_vm->_sprite->draw(backBuffer, _vm->getDisplayClip(), *sprites, p,
		                   Common::Point(_pieces[p].curX, _pieces[p].curY), 256);
	}
}

void Puzzle::drawHeldPiece() {
	if (_heldPiece < 0)
		return;
	const PuzzlePiece &p = _pieces[_heldPiece];
	_vm->_sprite->draw(&_vm->_screen->backBuffer(), _vm->_scene->getSceneClip(), *pieceSprites(), _heldPiece,
	                   Common::Point(p.curX, p.curY), 256);
}

void Puzzle::followPointer(const Common::Point &point) {
	drawPieces();
	if (_heldPiece < 0)
		return;
	Common::Point target = point;
	if (_sliding)
		target = _slidePoint;
	else if (point.y > kPanelTop)
		return;
	PuzzlePiece &p = _pieces[_heldPiece];
	p.curX = (int16)(target.x - p.offX);
	p.curY = (int16)(target.y - p.offY);
	drawHeldPiece();
}

void Puzzle::click(const Common::Point &point) {
	// A slide draws whole frames, whose input handling would bring the click back here.
	if (_sliding)
		return;
	// Nothing is held, so this click picks: the frontmost piece whose outline holds the point
	// wins.
	if (_heldPiece < 0) {
		int hit = -1;
		for (int i = 0; i < kPuzzlePieces && hit < 0; i++) {
			const int p = _pieceOrder[i];
			const PuzzlePiece &piece = _pieces[p];
			const Common::Point relative((int16)(point.x - piece.curX), (int16)(point.y - piece.curY));
			if (pointInPolygon(piece.points, piece.pointCount, relative))
				hit = i;
		}
		if (hit < 0)
			return;
		_heldPiece = _pieceOrder[hit];
		// Brings the picked piece to the front and moves those before it back by one: 3, 7, 5 with
		// hit 2 becomes 5, 3, 7.
		for (int i = hit; i > 0; i--)
			_pieceOrder[i] = _pieceOrder[i - 1];
		_pieceOrder[0] = _heldPiece;
		_vm->_scene->drawBackground();
		drawPieces();
		PuzzlePiece &p = _pieces[_heldPiece];
		p.curX = (int16)(point.x - p.offX);
		p.curY = (int16)(point.y - p.offY);
		_vm->_interface->setStatusText(kTexts[_language].pieces[_heldPiece], -1);
		return;
	}
	dropHeldPiece(point);
	// A drop that solves the puzzle has already run leave(), so the piece must not be drawn any
	// more.
	if (!_active)
		return;
	// Has to precede clearing _heldPiece, as drawHeldPiece() does nothing without a held piece.
	drawHeldPiece();
	_heldPiece = -1;
}

void Puzzle::dropHeldPiece(const Common::Point &point) {
	PuzzlePiece &p = _pieces[_heldPiece];
	// The pointer decides, not the piece's edges, and the limits are inclusive: x 255 is still on
	// the board.
	if (point.x < kBoardLeft || point.x > kBoardRight || point.y < kBoardTop || point.y > kBoardBottom) {
		p.flags &= ~(kFlagInPlace | kFlagOnBoard);
		slideHeldPiece(p.curX, p.curY, kPieceSpecs[_heldPiece].startX, kPieceSpecs[_heldPiece].startY);
	} else {
		const SpriteImage &sprite = pieceSprites()->images[_heldPiece];
		// The piece is moved inside the frame before it is snapped: with the pointer at x 250, a
		// piece 48 wide would span 226 to 274 and is moved back to 208.
		int x = point.x - p.offX, y = point.y - p.offY;
		if (x < kBoardLeft)
			x = kBoardLeft;
		if (y < kBoardTop)
			y = kBoardTop;
		if (x + sprite.width > kBoardWidthEnd)
			x = kBoardWidthEnd - sprite.width;
		if (y + sprite.height > kBoardBottom)
			y = kBoardBottom - sprite.height;
		// To the nearer grid line; halfway goes to the lower one.
		const int gx = ((x - kBoardLeft) & ~(kGrid - 1)) + kBoardLeft;
		// For example, x 76 is 4 from both 72 and 80 and becomes 72, while 77 becomes 80.
		x = gx + kGrid - x >= x - gx ? gx : gx + kGrid;
		const int gy = ((y - kBoardTop) & ~(kGrid - 1)) + kBoardTop;
		y = gy + kGrid - y >= y - gy ? gy : gy + kGrid;
		// Only an exact match counts as in place. Elsewhere on the board the piece has just the
		// on-board flag, which is how speakHint() finds misplaced ones.
		if (x == p.trgX && y == p.trgY)
			p.flags |= kFlagInPlace | kFlagOnBoard;
		else
			p.flags = (byte)((p.flags & ~kFlagInPlace) | kFlagOnBoard);
		p.curX = (int16)x;
		p.curY = (int16)y;
	}
	bool solved = true;
	for (const PuzzlePiece &piece : _pieces)
		solved = solved && (piece.flags & kFlagInPlace);
	_solved = solved;
	if (_solved)
		leave();
}

// The offsets are added to the line's ends because followPointer() subtracts them again when it
// places the piece at _slidePoint.
void Puzzle::slideHeldPiece(int x1, int y1, int x2, int y2) {
	PuzzlePiece &p = _pieces[_heldPiece];
	Common::Point line[kSlidePoints];
	const int n = rasterLine(line, kSlidePoints, Common::Point((int16)(x1 + p.offX), (int16)(y1 + p.offY)),
	                         Common::Point((int16)(x2 + p.offX), (int16)(y2 + p.offY)));
	if (n >= 2) {
		_sliding = true;
		// About four frames for a long path: 100 points give a step of 25 and the points 1, 26, 51
		// and 76.
		const int step = MAX(1, n / 4);
		for (int i = 1; i < n; i += step) {
			_slidePoint = line[i];
			_vm->_render->drawScene();
			_vm->_system->delayMillis(10);
		}
		_sliding = false;
	}
	// The steps can stop short of the last point, so the end position is set outright, also when
	// the line was too short to slide along.
	p.curX = (int16)x2;
	p.curY = (int16)y2;
}

void Puzzle::resetHintOptions() {
	Interface *ui = _vm->_interface;
	ui->converseReset();
	ui->converseAddText(kTexts[_language].options[0], 0, 0, 0);
	ui->converseShowFromTop();
	ui->setStatusText(" ", -1);
}

void Puzzle::addHintOptions() {
	Interface *ui = _vm->_interface;
	ui->converseReset();
	ui->converseAddText(kTexts[_language].options[1], 1, 0, 0);
	ui->converseAddText(kTexts[_language].options[2], 2, 0, 0);
	ui->converseAddText(kTexts[_language].options[0], 0, 0, 0);
	ui->converseShowFromTop();
}

void Puzzle::speak(const char *text, int voice) {
	const char *strings[1] = { text };
	_vm->_actor->speakInBox(_hintBox, strings, 1, voice, 0);
}

void Puzzle::reply(int choice) {
	switch (choice) {
	case 0:
		leave();
		break;
	case 1:
		speakHint();
		break;
	// Declining starts a new round, with the next offer after 60 seconds instead of 30.
	case 2:
		_vm->_actor->stopSpeech();
		_hintState = kHintOffer;
		installHintTimer(kRefusedWait);
		resetHintOptions();
		break;
	default:
		break;
	}
}

void Puzzle::speakHint() {
	Interface *ui = _vm->_interface;
	ui->converseReset();
	_vm->_actor->stopSpeech();
	ui->setLeftPortrait(_hintGiver);
	ui->redraw();
	int placed = 0;
	for (const PuzzlePiece &p : _pieces)
		placed += (p.flags & kFlagInPlace) ? 1 : 0;
	// The checks run in sequence, so one call can pass over several hints: from 0, with pieces 1
	// and 14 and two more in place, _hintCount goes straight to 3.
	if (_hintCount == 0 && ((_pieces[1].flags & kFlagInPlace) || (_pieces[12].flags & kFlagInPlace)))
		_hintCount = 1;
	if (_hintCount == 1 && (_pieces[14].flags & kFlagInPlace))
		_hintCount = 2;
	if (_hintCount == 2 && placed > 3)
		_hintCount = 3;
	_vm->_actor->setSpeechColors(1, 15);
	const PuzzleTexts &texts = kTexts[_language];
	if (_hintCount <= 2) {
		speak(texts.hints[_hintCount], kVoiceHint + 3 * _hintCount + _hintSpeaker);
	} else {
		int wrong = -1;
		// Searches from the back of the stacking order, so of several misplaced pieces the
		// rearmost is named.
		for (int i = kPuzzlePieces - 1; i >= 0 && wrong < 0; i--) {
			const int p = _pieceOrder[i];
			if ((_pieces[p].flags & kFlagOnBoard) && !(_pieces[p].flags & kFlagInPlace))
				wrong = p;
		}
		if (wrong >= 0) {
			if (_helpCount < kHelpMax)
				_helpCount++;
			// Formatted into a member, so the text outlives this call; it is cut at 127
			// characters.
			snprintf(_hintText, sizeof(_hintText), texts.wrongPlace, texts.pieces[wrong]);
			speak(_hintText, kVoiceWrongPlace + 3 * wrong + _hintSpeaker);
		} else {
			speak(texts.hints[3], kVoiceNothingWrong + _hintSpeaker);
		}
	}
	// The next request moves on even if no piece was placed meanwhile. From 3 on, requests look
	// for misplaced pieces instead.
	_hintCount++;
	_hintState = kHintOffer;
	ui->converseAddText(texts.options[0], 0, 0, 0);
	ui->converseShowFromTop();
	installHintTimer(kHintWait);
}

// Removes a pending timer first, so that a direct call is not followed by a step left over from
// the earlier state.
void Puzzle::hintTick() {
	_vm->_actor->setSpeechColors(1, 15);
	removeHintTimer();
	Interface *ui = _vm->_interface;
	Common::RandomSource &rnd = _vm->randomSource();
	const PuzzleTexts &texts = kTexts[_language];
	switch (_hintState) {
	case kHintOffer: {
		const int i = _hintOffer;
		// The five offers come in turn, and offer 4 is followed by offer 0.
		_hintOffer = (_hintOffer + 1) % 5;
		_hintGiver = kOfferPortraits[i];
		_hintSpeaker = _hintGiver - 9;
		ui->setLeftPortrait(_hintGiver);
		ui->redraw();
		speak(texts.offers[i], kVoiceOffer + 3 * i + _hintSpeaker);
		resetHintOptions();
		// An even chance: either the options follow after 0.2 seconds, or an objection comes once
		// the offer has been spoken.
		if (rnd.getRandomNumber(1) == 1) {
			_hintState = kHintOptions;
			installHintTimer(kStepOffer);
		} else {
			_hintState = kHintSpeaking;
			_hintNextState = kHintObjection;
			installHintTimer(kStepShort);
		}
		break;
	}
	case kHintObjection: {
		const int i = (int)rnd.getRandomNumber(2);
		// One voice to a text here, so the speaker's number is not added.
		speak(texts.objections[i], kVoiceObjection + i);
		ui->setLeftPortrait(kObjectorPortrait);
		ui->redraw();
		// The answer waits for the end of this speech, but the player can already choose from the
		// options.
		_hintState = kHintSpeaking;
		_hintNextState = kHintAnswer;
		installHintTimer(kStepShort);
		addHintOptions();
		break;
	}
	case kHintAnswer:
		if (rnd.getRandomNumber(1) == 1) {
			const int i = (int)rnd.getRandomNumber(4);
			speak(texts.answers[i], kVoiceAnswer + 3 * i + _hintSpeaker);
		}
		ui->setLeftPortrait(_hintGiver);
		ui->redraw();
		_hintState = kHintOptions;
		break;
	case kHintOptions:
		addHintOptions();
		_hintState = kHintWaiting;
		installHintTimer(kHintWait);
		break;
	// No timer is installed here, so the conversation rests until reply() or start() sets one.
	case kHintWaiting:
		break;
	case kHintSpeaking:
		// Polls at 0.05 second intervals while the speech lasts, then leaves a third of a second
		// before the next state.
		if (_vm->_actor->isSpeaking()) {
			installHintTimer(kStepShort);
		} else {
			_hintState = _hintNextState;
			installHintTimer(kStepSpeech);
		}
		break;
	default:
		break;
	}
}

} // End of namespace Saga
