// Kyrandia intro and demo sequences: the sequence byte-code player.
#ifndef KYRA_SEQPLAYER_H
#define KYRA_SEQPLAYER_H

#include "common/types.h"

class OSystem;

namespace Kyra {

class KyraEngine;
class MusicPlayer;
class Resource;
class Screen;
struct WSAMovieV1;

class SeqPlayer {
public:
	enum { kNumMovies = 12, kNumLoops = 20, kNumHandShapes = 3 };

	SeqPlayer(KyraEngine *vm, OSystem *system);
	~SeqPlayer();

	// Runs the size bytes of sequence byte code to their end; true when the user skipped
	// to a break. The floppy and demo editions read the 30-opcode table, the CD edition
	// the 37-opcode one.
	bool playSequence(const uint8 *seqData, uint32 size, bool skipAllowed);
	// A copy of shape `shape` of the shape file held in the page, null when it has none.
	uint8 *setPanPages(int pageNum, int shape);
	void makeHandShapes();
	void freeHandShapes();

	bool _tallCopyView; // the view copy covers 128 rows, not 120
	// Instructions one sequence may run, 0 for no limit (the game's). Loops of screen
	// shuffles never ask for input, so only a limit ends a runaway one in a test run.
	uint32 _instructionLimit = 0;

	struct SeqMovie {
		WSAMovieV1 *movie;
		int32 page; // 3: built in the movie's own buffer
		int16 frame;
		int16 numFrames; // the last frame
		int16 x, y;
	};
	struct SeqLoop {
		const uint8 *ptr; // the instruction after the loop start, null when unset
		uint16 count;     // 0xFFFF: not started
	};
	SeqMovie _seqMovies[kNumMovies];
	SeqLoop _seqLoops[kNumLoops];
	uint8 *_handShapes[kNumHandShapes];

	struct SeqEntry {
		uint8 len; // with the opcode
		void (SeqPlayer::*proc)();
		const char *desc;
	};
	static const SeqEntry _floppySeqProcs[];
	static const int _floppySeqProcsCount;
	static const SeqEntry _cdSeqProcs[];
	static const int _cdSeqProcsCount;

private:
	SeqPlayer(const SeqPlayer &);
	SeqPlayer &operator=(const SeqPlayer &);

	uint8 arg8(int n) const { return _seqOperands[n]; }
	uint16 arg16(int n) const { return (uint16)(_seqOperands[n] | (_seqOperands[n + 1] << 8)); }
	SeqMovie *movieSlot(int slot);
	const char *introName(char **list, int count, int index, const char *what);
	int talkPage() const { return _seqTalkPage ? 2 : 0; }
	void closeMovies();
	void printStoryCharacter();

	void s1_wsaOpen();
	void s1_wsaClose();
	void s1_wsaPlayFrame();
	void s1_wsaPlayNextFrame();
	void s1_wsaPlayPrevFrame();
	void s1_drawShape();
	void s1_waitTicks();
	void s1_copyWaitTicks();
	void s1_shuffleScreen();
	void s1_copyView();
	void s1_loopInit();
	void s1_loopInc();
	void s1_skip();
	void s1_loadPalette();
	void s1_loadBitmap();
	void s1_fadeToBlack();
	void s1_printText();
	void s1_printTalkText();
	void s1_restoreTalkText();
	void s1_clearCurrentScreen();
	void s1_break();
	void s1_fadeFromBlack();
	void s1_copyRegion();
	void s1_copyRegionSpecial();
	void s1_fillRect();
	void s1_playEffect();
	void s1_playTrack();
	void s1_allocTempBuffer();
	void s1_textDisplayEnable();
	void s1_textDisplayDisable();
	void s1_endOfScript();
	void s1_miscUnk1();
	void s1_playVocFile();
	void s1_displayStory();
	void s1_prefetchVocFile();

	KyraEngine *_vm;
	OSystem *_system;
	Screen *_screen;
	MusicPlayer *_midi;
	Resource *_res;

	const uint8 *_seqData;     // the next instruction
	const uint8 *_seqDataEnd;  // the end of the sequence's bytes
	const uint8 *_seqOperands; // the running instruction's operands
	int16 _seqTalkPage;
	int32 _seqTextTime; // platform ms of the next story character, -1 none
	bool _seqTextOn;
	uint8 _seqTextIndex;
	uint8 _seqTextChar;
	uint16 _seqTextX;
	bool _seqTalkShown;
	bool _seqTalkRestored;
	bool _seqEnd;
};

} // End of namespace Kyra

#endif
