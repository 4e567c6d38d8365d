// The logic engine: once a frame every listed object's logic mode, its scripts (the script
// interpreter and the script variables) and the 115 mcode functions the scripts call.
#ifndef SKY_LOGIC_H
#define SKY_LOGIC_H

#include "common/types.h"
#include "common/util.h"
#include "sky/skydefs.h"

namespace Sky {

class AutoRoute;
class Control;
class Disk;
class Grid;
class Mouse;
class MusicBase;
class Screen;
class SkyCompact;
class Sound;
class Text;
struct Compact;

// The logic modes: number, handler, name.
#define SKY_LOGIC_MODES(X)                       \
	X(0, nop, "return")                          \
	X(1, logicScript, "Logic::script")           \
	X(2, autoRoute, "Logic::auto_route")         \
	X(3, arAnim, "Logic::ar_anim")               \
	X(4, arTurn, "Logic::ar_turn")               \
	X(5, alt, "Logic::alt")                      \
	X(6, anim, "Logic::anim")                    \
	X(7, turn, "Logic::turn")                    \
	X(8, cursor, "Logic::cursor")                \
	X(9, talk, "Logic::talk")                    \
	X(10, listen, "Logic::listen")               \
	X(11, stopped, "Logic::stopped")             \
	X(12, choose, "Logic::choose")               \
	X(13, frames, "Logic::frames")               \
	X(14, pause, "Logic::pause")                 \
	X(15, waitSync, "Logic::wait_sync")          \
	X(16, simpleAnim, "Logic::simple_anim")

// The mcode functions: number, handler, name.
#define SKY_MCODES(X)                                    \
	X(0, fnCacheChip, "fn_cache_chip")                   \
	X(1, fnCacheFast, "fn_cache_fast")                   \
	X(2, fnDrawScreen, "fn_draw_screen")                 \
	X(3, fnAr, "fn_ar")                                  \
	X(4, fnArAnimate, "fn_ar_animate")                   \
	X(5, fnIdle, "fn_idle")                              \
	X(6, fnInteract, "fn_interact")                      \
	X(7, fnStartSub, "fn_start_sub")                     \
	X(8, fnTheyStartSub, "fn_they_start_sub")            \
	X(9, fnAssignBase, "fn_assign_base")                 \
	X(10, fnDiskMouse, "fn_disk_mouse")                  \
	X(11, fnNormalMouse, "fn_normal_mouse")              \
	X(12, fnBlankMouse, "fn_blank_mouse")                \
	X(13, fnCrossMouse, "fn_cross_mouse")                \
	X(14, fnCursorRight, "fn_cursor_right")              \
	X(15, fnCursorLeft, "fn_cursor_left")                \
	X(16, fnCursorDown, "fn_cursor_down")                \
	X(17, fnOpenHand, "fn_open_hand")                    \
	X(18, fnCloseHand, "fn_close_hand")                  \
	X(19, fnGetTo, "fn_get_to")                          \
	X(20, fnSetToStand, "fn_set_to_stand")               \
	X(21, fnTurnTo, "fn_turn_to")                        \
	X(22, fnArrived, "fn_arrived")                       \
	X(23, fnLeaving, "fn_leaving")                       \
	X(24, fnSetAlternate, "fn_set_alternate")            \
	X(25, fnAltSetAlternate, "fn_alt_set_alternate")     \
	X(26, fnKillId, "fn_kill_id")                        \
	X(27, fnNoHuman, "fn_no_human")                      \
	X(28, fnAddHuman, "fn_add_human")                    \
	X(29, fnAddButtons, "fn_add_buttons")                \
	X(30, fnNoButtons, "fn_no_buttons")                  \
	X(31, fnSetStop, "fn_set_stop")                      \
	X(32, fnClearStop, "fn_clear_stop")                  \
	X(33, fnPointerText, "fn_pointer_text")              \
	X(34, fnQuit, "fn_quit")                             \
	X(35, fnSpeakMe, "fn_speak_me")                      \
	X(36, fnSpeakMeDir, "fn_speak_me_dir")               \
	X(37, fnSpeakWait, "fn_speak_wait")                  \
	X(38, fnSpeakWaitDir, "fn_speak_wait_dir")           \
	X(39, fnChooser, "fn_chooser")                       \
	X(40, fnHighlight, "fn_highlight")                   \
	X(41, fnTextKill, "fn_text_kill")                    \
	X(42, fnStopMode, "fn_stop_mode")                    \
	X(43, fnWeWait, "fn_we_wait")                        \
	X(44, fnSendSync, "fn_send_sync")                    \
	X(45, fnSendFastSync, "fn_send_fast_sync")           \
	X(46, fnSendRequest, "fn_send_request")              \
	X(47, fnClearRequest, "fn_clear_request")            \
	X(48, fnCheckRequest, "fn_check_request")            \
	X(49, fnStartMenu, "fn_start_menu")                  \
	X(50, fnUnhighlight, "fn_unhighlight")               \
	X(51, fnFaceId, "fn_face_id")                        \
	X(52, fnForeground, "fn_foreground")                 \
	X(53, fnBackground, "fn_background")                 \
	X(54, fnNewBackground, "fn_new_background")          \
	X(55, fnSort, "fn_sort")                             \
	X(56, fnNoSpriteEngine, "fn_no_sprite_engine")       \
	X(57, fnNoSpritesA6, "fn_no_sprites_a6")             \
	X(58, fnResetId, "fn_reset_id")                      \
	X(59, fnToggleGrid, "fn_toggle_grid")                \
	X(60, fnPause, "fn_pause")                           \
	X(61, fnRunAnimMod, "fn_run_anim_mod")               \
	X(62, fnSimpleMod, "fn_simple_mod")                  \
	X(63, fnRunFrames, "fn_run_frames")                  \
	X(64, fnAwaitSync, "fn_await_sync")                  \
	X(65, fnIncMegaSet, "fn_inc_mega_set")               \
	X(66, fnDecMegaSet, "fn_dec_mega_set")               \
	X(67, fnSetMegaSet, "fn_set_mega_set")               \
	X(68, fnMoveItems, "fn_move_items")                  \
	X(69, fnNewList, "fn_new_list")                      \
	X(70, fnAskThis, "fn_ask_this")                      \
	X(71, fnRandom, "fn_random")                         \
	X(72, fnPersonHere, "fn_person_here")                \
	X(73, fnToggleMouse, "fn_toggle_mouse")              \
	X(74, fnMouseOn, "fn_mouse_on")                      \
	X(75, fnMouseOff, "fn_mouse_off")                    \
	X(76, fnFetchX, "fn_fetch_x")                        \
	X(77, fnFetchY, "fn_fetch_y")                        \
	X(78, fnTestList, "fn_test_list")                    \
	X(79, fnFetchPlace, "fn_fetch_place")                \
	X(80, fnCustomJoey, "fn_custom_joey")                \
	X(81, fnSetPalette, "fn_set_palette")                \
	X(82, fnTextModule, "fn_text_module")                \
	X(83, fnChangeName, "fn_change_name")                \
	X(84, fnMiniLoad, "fn_mini_load")                    \
	X(85, fnFlushBuffers, "fn_flush_buffers")            \
	X(86, fnFlushChip, "fn_flush_chip")                  \
	X(87, fnSaveCoods, "fn_save_coods")                  \
	X(88, fnPlotGrid, "fn_plot_grid")                    \
	X(89, fnRemoveGrid, "fn_remove_grid")                \
	X(90, fnEyeball, "fn_eyeball")                       \
	X(91, fnCursorUp, "fn_cursor_up")                    \
	X(92, fnLeaveSection, "fn_leave_section")            \
	X(93, fnEnterSection, "fn_enter_section")            \
	X(94, fnRestoreGame, "fn_restore_game")              \
	X(95, fnRestartGame, "fn_restart_game")              \
	X(96, fnNewSwingSeq, "fn_new_swing_seq")             \
	X(97, fnWaitSwingEnd, "fn_wait_swing_end")           \
	X(98, fnSkipIntroCode, "fn_skip_intro_code")         \
	X(99, fnBlankScreen, "fn_blank_screen")              \
	X(100, fnPrintCredit, "fn_print_credit")             \
	X(101, fnLookAt, "fn_look_at")                       \
	X(102, fnLincTextModule, "fn_linc_text_module")      \
	X(103, fnTextKill2, "fn_text_kill2")                 \
	X(104, fnSetFont, "fn_set_font")                     \
	X(105, fnStartFx, "fn_start_fx")                     \
	X(106, fnStopFx, "fn_stop_fx")                       \
	X(107, fnStartMusic, "fn_start_music")               \
	X(108, fnStopMusic, "fn_stop_music")                 \
	X(109, fnFadeDown, "fn_fade_down")                   \
	X(110, fnFadeUp, "fn_fade_up")                       \
	X(111, fnQuitToDos, "fn_quit_to_dos")                \
	X(112, fnPauseFx, "fn_pause_fx")                     \
	X(113, fnUnPauseFx, "fn_un_pause_fx")                \
	X(114, fnPrintf, "fn_printf")

// The script commands: number, name, operand words.
#define SKY_SCRIPT_COMMANDS(X)          \
	X(0, "push_variable", 1)            \
	X(1, "less_than", 0)                \
	X(2, "push_number", 1)              \
	X(3, "not_equal", 0)                \
	X(4, "if_and", 0)                   \
	X(5, "skip_zero", 1)                \
	X(6, "pop_var", 1)                  \
	X(7, "minus", 0)                    \
	X(8, "plus", 0)                     \
	X(9, "skip_always", 1)              \
	X(10, "if_or", 0)                   \
	X(11, "call_mcode", 2)              \
	X(12, "more_than", 0)               \
	X(13, "script_exit", 0)             \
	X(14, "switch", 1)                  \
	X(15, "push_offset", 1)             \
	X(16, "pop_offset", 1)              \
	X(17, "is_equal", 0)                \
	X(18, "skip_nz", 1)                 \
	X(19, "script_exit", 0)             \
	X(20, "restart_script", 0)

class Logic {
public:
	enum {
		kNumLogicModes = 17,
		kNumMcodes = 115,
		kNumScriptCommands = 21,
		kNumModules = 16,
		kStackSize = 20,
		kMaxStack = 19, // values the stack holds
		kObjectListSize = 30
	};

	Logic(SkyCompact *compact, Screen *screen, Disk *disk, Text *text, MusicBase *music, Mouse *mouse, Sound *sound);
	~Logic();

	void useControlInstance(Control *control) { _skyControl = control; }

	// One logic pass over the current logic list.
	void runCycle();
	// Runs (and clears) the script in get_off.
	void runGetOffScript();
	// Runs a script (low 16 bits number, high 16 bits offset) with cpt as the current compact.
	uint16 runScriptFor(uint32 script, Compact *cpt);
	// Enters section 0 and asks for music piece 2.
	void startFirstScreen();
	// 838 little-endian variables of a save game; leaves and enters the section around them.
	void restoreScriptVariables(const byte *data);

	// Runs script scriptNo from offset (0: its start) on the current compact; 0 when it ended,
	// else the word offset at which it resumes.
	uint16 script(uint16 scriptNo, uint16 offset);
	void push(uint32 value);
	uint32 pop();
	uint32 stackDepth() const { return _stackCount; }
	// How deeply scripts may nest before the game is stopped (data can loop for ever).
	enum { kMaxScriptDepth = 48 };
	void resetScriptVariables();

	// Mcode number with three arguments; true: the script goes on.
	bool callMcode(uint16 number, uint32 a, uint32 b, uint32 c);
	static const char *mcodeName(uint32 number);
	static const char *logicModeName(uint32 mode);
	static const char *scriptCommandName(uint32 command);
	static uint32 scriptCommandOperands(uint32 command);

	// Whether other stands in the current compact's way in its walking direction.
	bool blockedBy(Compact *other);
	void mainWalk();
	void waitForBlocker();

	// 768 bytes of palette data held by a compact; fatal when it cannot hold them.
	const byte *paletteData(uint32 cptId);

	Compact *currentCompact() const { return _compact; }
	void setCurrentCompact(Compact *cpt) { _compact = cpt; }
	Grid *grid() const { return _skyGrid; }
	Common::RandomSource &random() { return _rnd; }
	uint32 currentSection() const { return _currentSection; }

	static uint32 _scriptVariables[kNumScriptVars];

	// The mcodes, each (a, b, c) -> go on.
#define SKY_DECLARE_MCODE(n, fn, name) bool fn(uint32 a, uint32 b, uint32 c);
	SKY_MCODES(SKY_DECLARE_MCODE)
#undef SKY_DECLARE_MCODE

private:
	Logic(const Logic &);
	Logic &operator=(const Logic &);

#define SKY_DECLARE_MODE(n, fn, name) void fn();
	SKY_LOGIC_MODES(SKY_DECLARE_MODE)
#undef SKY_DECLARE_MODE

	typedef void (Logic::*LogicMode)();
	typedef bool (Logic::*McodeProc)(uint32 a, uint32 b, uint32 c);

	// The compact of a script or list id; an empty slot is fatal.
	Compact *cpt(uint32 id);
	// The current compact; fatal when there is none.
	Compact *current();
	// The script variable at a byte offset (4 per variable); out of range is fatal.
	uint32 &varAt(uint32 byteOffset);
	void speak(Compact *target, uint32 textNum, uint32 animNum);
	void startAnimation(uint32 animId, uint16 logicMode);
	void openLevel(Compact *target, uint16 scriptNo, uint16 offset);
	// Walks a logic list, following 0xFFFF links; f(id) returns true to stop.
	template<typename F>
	void walkList(uint32 listId, F f);
	const uint16 *loadModule(uint16 module, uint32 *words);

	Grid *_skyGrid;
	static const LogicMode _logicTable[kNumLogicModes];
	static const McodeProc _mcodeTable[kNumMcodes];
	uint16 *_moduleList[kNumModules];
	uint32 _moduleWords[kNumModules];
	uint32 _stack[kStackSize];
	uint8 _stackCount;
	// Scripts running inside one another: mcodes run logic modes that run scripts again.
	uint32 _scriptDepth;
	Compact *_compact;
	uint32 _objectList[kObjectListSize];
	uint32 _currentSection;
	Common::RandomSource _rnd;

	SkyCompact *_skyCompact;
	Screen *_skyScreen;
	Disk *_skyDisk;
	Text *_skyText;
	MusicBase *_skyMusic;
	Sound *_skySound;
	AutoRoute *_skyAutoRoute;
	Mouse *_skyMouse;
	Control *_skyControl;
};

} // End of namespace Sky

#endif
