// The introduction: title pictures, full-screen animations, subtitles and timed sound
// effects, music and the CD voice-over, run from built-in command lists; Escape cuts it short.
#ifndef SKY_INTRO_H
#define SKY_INTRO_H

#include "common/types.h"
#include "sound/mixer.h"

class OSystem;

namespace Sky {

class Disk;
class MusicBase;
class Screen;
class Sound;
class Text;

class IntroPlayer {
public:
	// The commands of the lists; each is followed by its arguments, a list ends with kEnd.
	enum Command {
		kShow = 0,        // file
		kFadeUp = 1,      // palette file
		kFadeDown = 2,
		kWait = 3,        // milliseconds
		kPlaySeqWait = 4, // sequence file
		kScroll = 5,
		kTimedSeq = 6,    // sequence file, then {frame, timed command, arguments} ended by 0
		kStartSeq = 7,    // sequence file
		kWaitSeq = 8,
		kStopSeq = 9,
		kMusic = 10,      // piece
		kWaitMusic = 11,
		kVoice = 12,      // sound file
		kWaitVoice = 13,
		kLoadBg = 14,     // sound file
		kLoopBg = 15,
		kPlayBg = 16,
		kStopBg = 17,
		kEnd = 0xFFFF
	};
	// The timed commands of kTimedSeq.
	enum TimedCommand {
		kTextRender = 20, // text number
		kTextShow = 21,   // x, y
		kTextRemove = 22,
		kPlaySample = 23, // sample, volume
		kPlaySample1 = 24 // volume
	};
	enum { kTextBufferSize = 10000, kVoiceId = 3, kBackgroundId = 2 };

	IntroPlayer(Disk *disk, Screen *screen, MusicBase *music, Sound *sound, Text *text, Audio::Mixer *mixer,
	            OSystem *system);
	// Stops every non-permanent sound and the screen sequence, frees the buffers.
	~IntroPlayer();

	// True when the intro ran to its end; false when it was cut short or the platform asked
	// to quit (quitAsked() tells which). floppyIntro chooses the floppy intro in CD versions.
	bool playIntro(bool floppyIntro);
	bool quitAsked() const { return _quitAsked != 0; }

	// Runs one command list; false when a wait was cut short.
	bool runCommands(const uint16 *list);

	static const uint16 *openingList();
	static const uint16 *cdList();
	static const uint16 *floppyList();

private:
	IntroPlayer(const IntroPlayer &);
	IntroPlayer &operator=(const IntroPlayer &);

	// Waits until ms after the previous wait ended; false when cut short.
	bool waitFor(uint32 ms);
	bool nextPart(const uint16 *&data);
	bool timedSequence(const uint16 *&data);
	bool scrollAnimation();
	bool waitWhileSequence();
	void renderSubtitle(uint16 textNum);
	void showSubtitle(uint16 x, uint16 y);
	void restoreUnderText();
	void playBackground(bool loop);

	uint32 _quitAsked;
	Disk *_skyDisk;
	Screen *_skyScreen;
	MusicBase *_skyMusic;
	Sound *_skySound;
	Text *_skyText;
	OSystem *_system;
	Audio::Mixer *_mixer;
	byte _subtitle[kTextBufferSize];
	byte _underText[kTextBufferSize];
	bool _subtitleReady;
	bool _underTextSaved;
	byte *_bgSound;
	uint32 _bgSize;
	Audio::SoundHandle _voice;
	Audio::SoundHandle _background;
	uint32 _deadline;
};

} // End of namespace Sky

#endif
