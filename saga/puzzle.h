// ITE's puzzle of scene 26: fifteen tool-shaped pieces fitted into a frame by dragging,
// with two hint givers offering hints through the conversation panel on a timer.
#ifndef SAGA_PUZZLE_H
#define SAGA_PUZZLE_H

#include "common/rect.h"
#include "common/types.h"

#include <atomic>

namespace Saga {

class SagaEngine;
struct SpriteList;

enum {
	kPuzzlePieces = 15,
	kPuzzleActorId = 0x20B0,
	kPuzzleWonSceneNumber = 21
};

struct PuzzlePiece {
	int16 curX, curY;
	byte offX, offY;
	int16 trgX, trgY;
	byte flags; // bit 0 in place, bit 2 on the board
	byte pointCount;
	Common::Point points[6];
};

class Puzzle {
public:
	explicit Puzzle(SagaEngine *vm);
	~Puzzle();

	void start();
	void leave();
	// Each frame while active: the pieces, and the held one at the pointer.
	void followPointer(const Common::Point &point);
	void click(const Common::Point &point);
	// 0 later, 1 hint, 2 no.
	void reply(int choice);
	// The main loop runs the hint conversation's step when the timer has made it due.
	void runDueHint();

	bool isSolved() const { return _solved; }
	bool isActive() const { return _active; }
	const PuzzlePiece &piece(int i) const { return _pieces[i]; }
	int heldPiece() const { return _heldPiece; }
	int pieceOrder(int i) const { return _pieceOrder[i]; }
	int hintState() const { return _hintState; }
	int hintCount() const { return _hintCount; }
	int helpCount() const { return _helpCount; }
	int hintOffer() const { return _hintOffer; }
	int hintGiver() const { return _hintGiver; }
	bool hintDue() const { return _hintDue; }
	// One step of the hint conversation, as the timer's due step runs it.
	void hintTick();
	void setHintState(int state) { _hintState = state; }
	void setHintCount(int count) { _hintCount = count; }
	void setPiecePosition(int i, int x, int y) {
		_pieces[i].curX = (int16)x;
		_pieces[i].curY = (int16)y;
	}

private:
	Puzzle(const Puzzle &);
	Puzzle &operator=(const Puzzle &);

	static void hintTimer(void *refCon);
	void installHintTimer(int32 microseconds);
	void removeHintTimer();
	SpriteList *pieceSprites();
	void placePieces();
	void drawPieces();
	void drawHeldPiece();
	void dropHeldPiece(const Common::Point &point);
	void slideHeldPiece(int x1, int y1, int x2, int y2);
	void resetHintOptions();
	void addHintOptions();
	void speakHint();
	void speak(const char *text, int voice);

	SagaEngine *_vm;
	bool _solved, _active, _firstStart, _sliding;
	int _hintState, _hintNextState;
	int _hintGiver, _hintSpeaker, _hintOffer, _hintCount, _helpCount;
	int _heldPiece;
	int _pieceOrder[kPuzzlePieces];
	int _language;
	PuzzlePiece _pieces[kPuzzlePieces];
	Common::Point _slidePoint;
	Common::Rect _hintBox;
	bool _timerInstalled;
	std::atomic<bool> _hintDue;
	char _hintText[128];
};

} // End of namespace Saga

#endif
