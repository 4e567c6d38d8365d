// Broken Sword 2: the debugger console, its commands and the on-screen debug text.
#ifndef SWORD2_CONSOLE_H
#define SWORD2_CONSOLE_H

#include "common/types.h"
#include "gui/debugger.h"

namespace Sword2 {

// Keeps the debugging state that the engine's other code shares with the console. While Screen
// registers and draws frames it stores the player's current frame and the tested sprite's
// rectangle in the public fields here, and it calls drawDebugOverlay in each drawn frame, after
// the scene and before the texts. The Cmd_ handlers share one signature, the argument count and
// the argument words, and the check helpers test a number before a command uses it.
class Sword2Engine;

// The base class takes this class as its template argument, so the common console code can work
// with handlers that are members of Debugger.
class Debugger : public Common::Debugger<Debugger> {
public:
	enum { kMaxWatch = 15, kMaxDebugBlocks = 55, kDebugFont = 340 };

	explicit Debugger(Sword2Engine *vm);
	~Debugger() override;

	bool isAttached() const { return isConsoleActive(); }

	void makeDebugText();
	void drawDebugOverlay();
	void makeDebugTextBlock(const char *text, int16 x, int16 y);
	void clearDebugText();
	void plotCross(int16 x, int16 y, uint8 colour);
	void plotRect(int16 x1, int16 y1, int16 x2, int16 y2, uint8 colour);
	void printVar(int var);
	void changeVar(int var, int value);

	bool _showInfo;
	bool _showWalkGrid;
	bool _showMouseMarker;
	bool _showTimer;
	bool _showPlayerMarker;
	bool _showTextNumbers;
	bool _rectFlash;
	uint32 _timerStart;
	int32 _watchList[kMaxWatch];
	uint8 _debugBlocks[kMaxDebugBlocks];
	// The corners lie one pixel outside the sprite that processImage measures. A sprite at x 5
	// with a width of 10 covers 5 to 14 and gives 4 and 15.
	int16 _rectX1, _rectY1, _rectX2, _rectY2;
	uint8 _rectState;
	bool _rectMarking;
	bool _snrTest;
	uint32 _waitingFor;
	int32 _speechTextId;
	// These four are written by Screen::registerFrame whenever the current object is the player.
	uint32 _playerGraphicType;
	uint32 _playerAnimRes;
	// Counts from 1, so it can be shown next to the total below.
	uint32 _playerAnimFrame;
	uint32 _playerAnimFrames;

protected:
	void onConsoleOpen() override;
	void onConsoleClose() override;

	Sword2Engine *_vm;

private:
	// A number argument that names a global variable; false (with a line saying so) else.
	bool checkVar(int var);
	// The resource number argument of reslook and kill; false (with the line) when illegal.
	bool checkResourceNumber(int res);
	// A start point the test commands run; false (with a line) when not registered.
	bool checkStart(int start);
	const char *resourceName(uint32 res, char *buf);

	bool Cmd_Exit(int argc, const char **argv);
	bool Cmd_Help(int argc, const char **argv);
	bool Cmd_Mem(int argc, const char **argv);
	bool Cmd_Res(int argc, const char **argv);
	bool Cmd_ResList(int argc, const char **argv);
	bool Cmd_Starts(int argc, const char **argv);
	bool Cmd_Start(int argc, const char **argv);
	bool Cmd_Info(int argc, const char **argv);
	bool Cmd_WalkGrid(int argc, const char **argv);
	bool Cmd_Mouse(int argc, const char **argv);
	bool Cmd_Player(int argc, const char **argv);
	bool Cmd_ResLook(int argc, const char **argv);
	bool Cmd_CurrentInfo(int argc, const char **argv);
	bool Cmd_RunList(int argc, const char **argv);
	bool Cmd_Kill(int argc, const char **argv);
	bool Cmd_Nuke(int argc, const char **argv);
	bool Cmd_Var(int argc, const char **argv);
	bool Cmd_Rect(int argc, const char **argv);
	bool Cmd_Clear(int argc, const char **argv);
	bool Cmd_DebugOn(int argc, const char **argv);
	bool Cmd_DebugOff(int argc, const char **argv);
	bool Cmd_SaveRest(int argc, const char **argv);
	bool Cmd_TimeOn(int argc, const char **argv);
	bool Cmd_TimeOff(int argc, const char **argv);
	bool Cmd_Text(int argc, const char **argv);
	bool Cmd_ShowVar(int argc, const char **argv);
	bool Cmd_HideVar(int argc, const char **argv);
	bool Cmd_Version(int argc, const char **argv);
	bool Cmd_AnimTest(int argc, const char **argv);
	bool Cmd_TextTest(int argc, const char **argv);
	bool Cmd_LineTest(int argc, const char **argv);
	bool Cmd_Events(int argc, const char **argv);
	bool Cmd_Sfx(int argc, const char **argv);
	bool Cmd_English(int argc, const char **argv);
	bool Cmd_Finnish(int argc, const char **argv);
	bool Cmd_Polish(int argc, const char **argv);
};

} // End of namespace Sword2

#endif
