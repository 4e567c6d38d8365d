// The two scripted scene animations (rooms 74 and 69).
#ifndef QUEEN_SCENEANIM_H
#define QUEEN_SCENEANIM_H

#include "queen/defs.h"

namespace Queen {

class QueenEngine;
struct BobSlot;
struct SavedGame;

// Drives bobs 5, 6 and 7 by absolute positions and frames from built-in tables.
class SceneAnimation {
public:
	// One row: object 1, object 2 and the effect {x, y, frame}, then the sound code
	// (0 none or end of shake, 1 shake, 2 effect, 3 effect and shake, 99 end of table,
	// negative: start song -sfx).
	struct Row {
		int16 obj1[3];
		int16 obj2[3];
		int16 fx[3];
		int16 sfx;
	};

	explicit SceneAnimation(QueenEngine *vm);

	// Binds bobs 5, 6 and 7, clears them and makes them active; starts at row 0.
	void prepareAnimation();
	// Room 74: one row a frame, looping until stopped.
	void updateLoopingScene();
	// Room 69: one row a frame, a random table after each table end; shakes the screen.
	void updateShakingScene();

	// 0 stopped, 1 playing, 2 stop requested (room 69 stops at its table end).
	int16 state() const { return _state; }
	void state(int16 s) { _state = s; }

	// The save-game section: the state, 2 bytes big-endian.
	void saveState(byte *&ptr) const;
	void loadState(const SavedGame &game);

	// ---- for the debugger and tests ----
	uint16 index() const { return _index; }
	int shakingScene() const { return _shakingScene; }
	bool screenShaken() const { return _screenShaken; }
	static int loopingSceneRows();
	static int shakingSceneRows(int table);
	static const Row &loopingSceneRow(int index);
	static const Row &shakingSceneRow(int table, int index);

private:
	// The room's effect, unless the last one played fewer than 8 rows ago.
	void playSfx();

	int16 _state;
	uint16 _index;
	BobSlot *_obj1;
	BobSlot *_obj2;
	BobSlot *_objfx;
	bool _screenShaken;
	int _shakingScene;
	uint16 _lastSoundIndex;
	QueenEngine *_vm;
};

} // End of namespace Queen

#endif
