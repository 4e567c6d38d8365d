// The SMUSH video player: SAN files of The Dig, Full Throttle and The Curse of Monkey
// Island decoded frame by frame on the timer thread into the main virtual screen, with
// their palettes, stored frames, sound and subtitles, presented by the main thread.
#ifndef SCUMM_SMUSH_SMUSH_PLAYER_H
#define SCUMM_SMUSH_SMUSH_PLAYER_H

#include "common/file.h"
#include "common/mutex.h"
#include "common/str.h"
#include "common/types.h"
#include "scumm/smush/codec37.h"
#include "scumm/smush/codec47.h"
#include "sound/mixer.h"

namespace Scumm {

class AppendableAudioStream;
class Chunk;
class FileChunk;
class ScummEngine;
class SmushFont;
class SmushMixer;
class StringResource;

class SmushPlayer {
public:
	enum {
		kChannelRate = 22050,
		kLargeWidth = 384,
		kLargeHeight = 242,
		kSkipCodes = 37,
		kFonts = 5,
		kIactBlockSize = 4096
	};

	// speed: frames per second (at least 1).
	SmushPlayer(ScummEngine *vm, int32 speed);
	~SmushPlayer();

	// Plays the SAN file from offset, counting frames from startFrame, until it ends, the
	// cut-scene key, quit or a save or load request. A missing file only warns.
	void play(const char *filename, int32 offset = 0, int32 startFrame = 0);

	static void timerCallback(void *refCon);
	// One frame step (timer thread).
	void parseNextFrame();
	// Switches to another file (null or empty: the same one) at the next frame step.
	void requestJump(const char *file, int32 pos, int32 contFrame);
	void setInsaneMode(bool insane) { _insaneMode = insane; }
	void setPalette(const byte *pal);
	void setPaletteEntry(int n, byte r, byte g, byte b);
	void markPaletteChanged(int min, int max);
	void warpMouse(int x, int y, int buttons);
	// Fatal when the chunk has another type or is smaller than minSize.
	static void expectChunk(Chunk &b, uint32 type, uint32 minSize);
	void updateScreen();
	const char *getString(int id);

	// ---- state read by INSANE and the tests ----

	ScummEngine *_vm;
	int32 _version;
	int32 _frameTotal;
	SmushMixer *_channelMixer;
	int16 _paletteDeltas[768];
	byte _pal[768];
	StringResource *_strings;
	Codec37Decoder _codec37Decoder;
	Codec47Decoder _codec47;
	FileChunk *_base;
	byte *_storedFrameBuffer;
	int32 _storedFrameSize; // bytes of _storedFrameBuffer
	byte *_largePictureBuffer;
	Common::String _seekFile;
	int32 _seekPos;
	int32 _jumpFrame;
	bool _skipNextObject;
	bool _subtitles;
	bool _skipDecisions[kSkipCodes];
	int32 _frame;
	Audio::SoundHandle _iactSoundHandle;
	AppendableAudioStream *_iactAudioStream; // owned, read by the system mixer
	Audio::SoundHandle _trackFileHandle;
	bool _trackFileMode;
	Common::File *_trackFile; // shared with the stream that reads it (incRef/decRef)
	byte _iactAssembly[kIactBlockSize + 2];
	int32 _iactFill;
	int32 _iactSkip; // bytes of a block too large for the assembly buffer still to drop
	bool _storeNextFrame;
	int32 _channelRate;
	bool _decodersReady;
	bool _playerReady;
	int32 _speed;
	byte *_dst;
	volatile bool _frameReady;
	volatile bool _pointerMovePending;
	int32 _paletteChangeFirst, _paletteChangeLast;
	int32 _pointerTargetX, _pointerTargetY, _pointerTargetButtons;
	bool _insaneMode;
	bool _audioJoinsMidTrack;
	bool _ignoreFilePalettes;
	Common::Mutex _mutex;
	SmushFont *_sf[kFonts];
	int32 _width, _height;
	int32 _savedScreenPitch, _savedStripCount;

	// ---- frame step ----

	void init();
	void release();
	void handleAnimHeader(Chunk &b);
	void handleFrame(Chunk &b);
	void handleNewPalette(Chunk &b);
	void handleDeltaPalette(Chunk &b);
	void handleFrameObject(Chunk &b);
	void handleZlibFrameObject(Chunk &b);
	void handleStore(Chunk &b);
	void handleFetch(Chunk &b);
	void handleSkip(Chunk &b);
	// Decodes the object of an FOBJ data block (header and payload, size bytes).
	void decodeFrameObject(const byte *data, uint32 size);

	// ---- sound ----

	void handleSoundFrame(Chunk &b);
	void handleSoundBuffer(int32 trackId, int32 index, int32 maxFrames, int32 flags, int32 volume, int32 pan,
	                       Chunk &b, int32 size);
	void handleIACT(Chunk &b);
	// The IACT audio stream of The Curse of Monkey Island: payload bytes into blocks.
	void handleIactAudio(const byte *data, int32 size);
	void decodeIactBlock();
	void openTrackFile(const char *filename);

	// ---- text ----

	void handleTextResource(Chunk &b);
	bool readString(const char *file);
	void setupAnim(const char *file);

private:
	SmushPlayer(const SmushPlayer &);
	SmushPlayer &operator=(const SmushPlayer &);
};

} // End of namespace Scumm

#endif
