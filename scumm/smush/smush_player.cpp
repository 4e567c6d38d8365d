// The SMUSH player: lifecycle, the play loop and the frame step with its chunks.
#include "scumm/smush/smush_player.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "common/timer.h"
#include "scumm/debugger.h"
#include "scumm/file.h"
#include "scumm/gfx.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/insane/insane.h"
#include "scumm/music_stream.h"
#include "scumm/scumm.h"
#include "scumm/smush/channel.h"
#include "scumm/smush/chunk.h"
#include "scumm/smush/codec1.h"
#include "scumm/smush/smush_font.h"
#include "scumm/smush/smush_mixer.h"
#include "scumm/sound.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// Packs four characters into one number with the first in the top byte, so 'A','H','D','R' gives
// 0x41484452, the form in which getType() is compared.
#define SMUSH_TAG(a, b, c, d) (((uint32)(a) << 24) | ((uint32)(b) << 16) | ((uint32)(c) << 8) | (uint32)(d))

const uint32 kFrameTagAHDR = SMUSH_TAG('A', 'H', 'D', 'R'), kFrameTagFRME = SMUSH_TAG('F', 'R', 'M', 'E'),
             kFrameTagNPAL = SMUSH_TAG('N', 'P', 'A', 'L'), kFrameTagXPAL = SMUSH_TAG('X', 'P', 'A', 'L'),
             kFrameTagFOBJ = SMUSH_TAG('F', 'O', 'B', 'J'), kFrameTagZFOB = SMUSH_TAG('Z', 'F', 'O', 'B'),
             kFrameTagSTOR = SMUSH_TAG('S', 'T', 'O', 'R'), kFrameTagFTCH = SMUSH_TAG('F', 'T', 'C', 'H'),
             kFrameTagSKIP = SMUSH_TAG('S', 'K', 'I', 'P'), kFrameTagPSAD = SMUSH_TAG('P', 'S', 'A', 'D'),
             kFrameTagIACT = SMUSH_TAG('I', 'A', 'C', 'T'), kFrameTagTEXT = SMUSH_TAG('T', 'E', 'X', 'T'),
             kFrameTagTRES = SMUSH_TAG('T', 'R', 'E', 'S');

// Bytes before the payload of a frame object. decodeFrameObject reads five little-endian words
// from them (codec, left, top, width, height), which is 10 bytes, and leaves the last four unread.
const int kFrameObjectHeader = 14;
// The largest unpacked frame object accepted: a raw 640x480 frame with room to spare.
const uint32 kMaxUnpackedObject = 4 * 1024 * 1024;

} // End of anonymous namespace

// The speed is raised to at least 1 because init divides by it. A _seekPos of -1 means that no
// jump is waiting, and the palette range 256 to -1 is the empty one.
SmushPlayer::SmushPlayer(ScummEngine *vm, int32 speed)
    : _vm(vm), _version(-1), _frameTotal(0), _channelMixer(nullptr), _strings(nullptr), _base(nullptr),
      _storedFrameBuffer(nullptr), _storedFrameSize(0), _largePictureBuffer(nullptr), _seekPos(-1), _jumpFrame(0),
      _skipNextObject(false), _subtitles(false), _frame(0), _iactSoundHandle(-1), _iactAudioStream(nullptr),
      _trackFileHandle(-1), _trackFileMode(false), _trackFile(nullptr), _iactFill(0), _iactSkip(0), _storeNextFrame(false),
      _channelRate(kChannelRate), _decodersReady(false), _playerReady(false), _speed(speed > 0 ? speed : 1),
      _dst(nullptr), _frameReady(false), _pointerMovePending(false), _paletteChangeFirst(256),
      _paletteChangeLast(-1), _pointerTargetX(0), _pointerTargetY(0), _pointerTargetButtons(0), _insaneMode(false),
      _audioJoinsMidTrack(false), _ignoreFilePalettes(false), _width(0), _height(0), _savedScreenPitch(0),
      _savedStripCount(0) {
	memset(_paletteDeltas, 0, sizeof(_paletteDeltas));
	memset(_pal, 0, sizeof(_pal));
	// False means that the object after a SKIP chunk is drawn, so by default no code below
	// kSkipCodes hides anything.
	memset(_skipDecisions, 0, sizeof(_skipDecisions));
	memset(_iactAssembly, 0, sizeof(_iactAssembly));
	for (int i = 0; i < kFonts; i++)
		_sf[i] = nullptr;
	_subtitles = Common::ConfigManager::instance().getBool("subtitles");
}

// release() does nothing unless init has run, so the fonts and strings are deleted here as well.
// After a normal release the pointers are null and these deletes have no effect.
SmushPlayer::~SmushPlayer() {
	release();
	// What setupAnim made when play ended before init.
	for (int i = 0; i < kFonts; i++) {
		delete _sf[i];
		_sf[i] = nullptr;
	}
	delete _strings;
	_strings = nullptr;
}

// Runs on the main thread and only presents: the timer calls parseNextFrame, which decodes and
// raises flags that the loop below picks up. The offset must not be negative, since a waiting jump
// with _seekPos of 0 or more is what makes the first step open the file.
void SmushPlayer::play(const char *filename, int32 offset, int32 startFrame) {
	{
		// Opened only to see whether the file exists. It closes with this block, before any mouse
		// or player state is touched, and the first frame step opens the file again.
		ScummFile f;
		if (!_vm->openFile(f, filename, false)) {
			warning("SmushPlayer::play() File not found %s", filename);
			return;
		}
	}
	OSystem *system = _vm->_system;
	_frameReady = _pointerMovePending = false;
	_paletteChangeFirst = 256;
	_paletteChangeLast = -1;
	const bool oldMouse = system->showMouse(false);
	_seekFile = filename;
	_seekPos = offset;
	_jumpFrame = startFrame;
	_base = nullptr;
	// Fonts and texts are set up before init installs the timer, so no frame step can run before
	// they are there.
	setupAnim(filename);
	init();

	for (;;) {
		if (_pointerMovePending) {
			system->warpMouse(_pointerTargetX, _pointerTargetY);
			_pointerMovePending = false;
		}
		_vm->pollInputEvents();
		_vm->processKeyboardInput(true);
		// The palette goes out before the picture in the same pass, so a new picture is not shown
		// with the old colours. Entries are widened from three bytes to the four that setPalette
		// takes.
		if (_paletteChangeLast >= _paletteChangeFirst) {
			const int first = _paletteChangeFirst, count = _paletteChangeLast - _paletteChangeFirst + 1;
			byte colors[4 * 256];
			for (int i = 0; i < count; i++) {
				colors[4 * i] = _pal[3 * (first + i)];
				colors[4 * i + 1] = _pal[3 * (first + i) + 1];
				colors[4 * i + 2] = _pal[3 * (first + i) + 2];
				colors[4 * i + 3] = 0;
			}
			system->setPalette(colors, first, count);
			_paletteChangeFirst = 256;
			_paletteChangeLast = -1;
		}
		if (_frameReady) {
			const uint32 t = system->getMillis();
			// A picture larger than the screen (384x242) shows its top left.
			const int w = _width < _vm->_screenWidth ? _width : _vm->_screenWidth;
			const int h = _height < _vm->_screenHeight ? _height : _vm->_screenHeight;
			// Rows in _dst are _width bytes apart even when fewer are shown: on a 320x200 screen a
			// 384x242 picture is copied as 320x200 with a pitch of 384.
			if (_dst && w > 0 && h > 0)
				system->copyRectToScreen(_dst, _width, 0, 0, w, h);
			system->updateScreen();
			// Frame steps that fall between two passes share one presentation, since the flag only
			// says that there is something new in _dst.
			_frameReady = false;
			debugChannel(DEBUG_SMUSH, "Smush stats: BackendUpdateScreen( %03d )", (int)(system->getMillis() - t));
		}
		// The skip flag is also how the video ends by itself: parseNextFrame sets it at the end of
		// the file, and init sets it when it gets no timer.
		if (_vm->_videoSkipRequested || _vm->_quitRequested || _vm->_pendingSaveLoad)
			break;
		system->delayMillis(10);
	}
	release();
	system->showMouse(oldMouse);
}

// Everything a frame step uses must exist before the timer is installed at the end, above all the
// channel mixer, which the first step calls at once. The pitch and strip count are saved here
// because release puts them back.
void SmushPlayer::init() {
	_frame = 0;
	_decodersReady = false;
	_vm->_videoSkipRequested = false;
	_vm->setDirtyColors(0, 255);
	VirtScreen &vs = _vm->_virtScreens[kMainVirtScreen];
	_dst = vs.getPixels(0, 0);
	_savedScreenPitch = vs.pitch;
	_savedStripCount = _vm->gdi._numStrips;
	vs.pitch = (uint16)_vm->_screenWidth;
	// A strip is 8 pixels wide, so a 320-pixel screen has 40.
	_vm->gdi._numStrips = _vm->_screenWidth / 8;
	_channelMixer = new SmushMixer(_vm->_mixer);
	_playerReady = true;
	// The interval is in microseconds: 12 frames per second give 83333.
	if (!g_timer || !g_timer->installTimerProc(&timerCallback, 1000000 / _speed, this)) {
		// Without a frame clock nothing would ever end the video.
		warning("SmushPlayer::init() no timer slot for the video, skipping it");
		_vm->_videoSkipRequested = true;
	}
}

// Undoes init and may be called again, because _playerReady turns a second call into a plain
// return. The timer is removed first, since parseNextFrame works on the mixer, file and buffers
// that are freed below.
void SmushPlayer::release() {
	if (!_playerReady)
		return;
	if (g_timer)
		g_timer->removeTimerProc(&timerCallback);
	_vm->_videoSkipRequested = true;
	for (int i = 0; i < kFonts; i++) {
		delete _sf[i];
		_sf[i] = nullptr;
	}
	delete _strings;
	_strings = nullptr;
	_channelMixer->stop();
	delete _channelMixer;
	_channelMixer = nullptr;
	delete _base;
	_base = nullptr;
	free(_largePictureBuffer);
	_largePictureBuffer = nullptr;
	free(_storedFrameBuffer);
	_storedFrameBuffer = nullptr;
	_storedFrameSize = 0;
	// The sound is stopped before the player gives up its reference, as the stream behind this
	// handle reads from the same file.
	_vm->_mixer->stopHandle(_trackFileHandle);
	_trackFileHandle = -1;
	if (_trackFile)
		_trackFile->decRef();
	_trackFile = nullptr;
	// Here too the handle is stopped before the stream is deleted, because the system mixer reads
	// the stream but does not own it.
	_vm->_mixer->stopHandle(_iactSoundHandle);
	_iactSoundHandle = -1;
	delete _iactAudioStream;
	_iactAudioStream = nullptr;
	_vm->_fullRedraw = true;
	_vm->_screenEffectPending = false;
	_vm->_virtScreens[kMainVirtScreen].pitch = (uint16)_savedScreenPitch;
	_vm->gdi._numStrips = _savedStripCount;
	_playerReady = false;
}

void SmushPlayer::timerCallback(void *refCon) {
	((SmushPlayer *)refCon)->parseNextFrame();
}

// Only notes the target; the next parseNextFrame carries it out under the same lock. A second
// request before that replaces the first, and a negative pos leaves no jump waiting.
void SmushPlayer::requestJump(const char *file, int32 pos, int32 contFrame) {
	Common::StackLock lock(_mutex);
	_seekFile = file ? file : "";
	_seekPos = pos;
	_jumpFrame = contFrame;
}

// Expects 768 bytes, three for each of the 256 colours. The play loop sends them to the screen on
// its next pass.
void SmushPlayer::setPalette(const byte *pal) {
	memcpy(_pal, pal, sizeof(_pal));
	markPaletteChanged(0, 255);
}

void SmushPlayer::setPaletteEntry(int n, byte r, byte g, byte b) {
	if (n < 0 || n > 255)
		return;
	_pal[3 * n] = r;
	_pal[3 * n + 1] = g;
	_pal[3 * n + 2] = b;
	markPaletteChanged(n, n);
}

// Widens one range instead of keeping a list: changes to entries 5 and 9 give 5 to 9, and all five
// entries are sent.
void SmushPlayer::markPaletteChanged(int min, int max) {
	if (min < _paletteChangeFirst)
		_paletteChangeFirst = min;
	if (max > _paletteChangeLast)
		_paletteChangeLast = max;
}

// Stores the target and raises the flag last, so the play loop finds the coordinates in place when
// it moves the pointer. The button state is only stored.
void SmushPlayer::warpMouse(int x, int y, int buttons) {
	_pointerTargetX = x;
	_pointerTargetY = y;
	_pointerTargetButtons = buttons;
	_pointerMovePending = true;
}

// Handlers call this before they read, so that fixed-size reads stay within the chunk. A minSize
// of 0 checks the type alone.
void SmushPlayer::expectChunk(Chunk &b, uint32 type, uint32 minSize) {
	if (b.getType() != type)
		error("Chunk type is different from expected : %x != %x", b.getType(), type);
	if (b.getSize() < minSize)
		error("Chunk size is inferior than minimum required size : %d < %d", (int)b.getSize(), (int)minSize);
}

// Copies nothing itself. It raises the flag that makes the play loop present _dst.
void SmushPlayer::updateScreen() {
	const uint32 t = _vm->_system->getMillis();
	_frameReady = true;
	debugChannel(DEBUG_SMUSH, "Smush stats: updateScreen( %03d )", (int)(_vm->_system->getMillis() - t));
}

// Handles one top-level chunk per timer tick, after any waiting jump. While a dialog is open it
// returns early, so the video stands still and a requested jump keeps waiting.
void SmushPlayer::parseNextFrame() {
	Common::StackLock lock(_mutex);
	if (_vm->_dialogActive || !_playerReady)
		return;
	if (_seekPos >= 0) {
		_channelMixer->stop();
		// An empty name means a jump within the open file. The palettes in the file are then
		// ignored, so the current colours stay until another file is opened.
		if (_seekFile.isEmpty()) {
			_ignoreFilePalettes = true;
		} else {
			delete _base;
			_base = nullptr;
			_base = new FileChunk(_seekFile, 0);
			if (_seekPos <= 0) {
				openTrackFile(_seekFile.c_str());
			} else {
				if (_seekPos <= 8)
					error("SmushPlayer: jump into %s at %d lands in its header", _seekFile.c_str(), (int)_seekPos);
				// A start in the middle would miss the header, so it is read here for the version,
				// frame count and palette. Starting at 0 needs no such step, because the header
				// then arrives as the first chunk below.
				Chunk *sub = _base->subBlock();
				expectChunk(*sub, kFrameTagAHDR, 0);
				handleAnimHeader(*sub);
				delete sub;
				_audioJoinsMidTrack = true;
				// The seek position is 8 less than the requested one, so 1000 becomes 992.
				// Requests of 1 to 8 were refused above.
				_seekPos -= 8;
			}
			_ignoreFilePalettes = false;
		}
		if (!_base)
			error("SmushPlayer: jump within a video that has none open");
		_base->seek(_seekPos, Chunk::seekStart);
		_base->reseek();
		_frame = _jumpFrame;
		_seekPos = -1;
	}
	assert(_base);
	if (_base->eos()) {
		_vm->_videoSkipRequested = true;
		return;
	}
	const uint32 at = _base->tell();
	Chunk *sub = _base->subBlock();
	switch (sub->getType()) {
	case kFrameTagAHDR:
		handleAnimHeader(*sub);
		break;
	case kFrameTagFRME:
		handleFrame(*sub);
		break;
	default:
		error("Unknown Chunk found at %x: %x, %d", at, sub->getType(), (int)sub->getSize());
	}
	delete sub;
	_base->reseek();
	if (_insaneMode && _vm->_soundFrontEnd)
		_vm->_soundFrontEnd->processSound();
	if (_vm->_imuseDigitalPlayer)
		_vm->_imuseDigitalPlayer->flushTracks();
}

// The minimum of 774 bytes is three words (6 bytes) and a palette of 768. The third word is read
// only to move on to the palette.
void SmushPlayer::handleAnimHeader(Chunk &b) {
	expectChunk(b, kFrameTagAHDR, 774);
	debugChannel(DEBUG_SMUSH, "SmushPlayer::handleAnimHeader()");
	_version = b.getWord();
	_frameTotal = b.getWord();
	b.getWord();
	if (!_ignoreFilePalettes) {
		b.read(_pal, 768);
		markPaletteChanged(0, 255);
	}
}

// Works through the sub-chunks in file order, which matters: SKIP and STOR act on an object that
// comes after them, and FTCH overwrites what has been drawn so far.
void SmushPlayer::handleFrame(Chunk &b) {
	expectChunk(b, kFrameTagFRME, 0);
	debugChannel(DEBUG_SMUSH, "SmushPlayer::handleFrame(%d)", (int)_frame);
	// A skip left over from the previous frame must not hide an object in this one.
	_skipNextObject = false;
	const uint32 start = _vm->_system->getMillis();
	if (_insaneMode && _vm->_insaneLogic)
		_vm->_insaneLogic->beforeFrame();
	while (!b.eos()) {
		Chunk *sub = b.subBlock();
		switch (sub->getType()) {
		case kFrameTagNPAL:
			handleNewPalette(*sub);
			break;
		case kFrameTagXPAL:
			handleDeltaPalette(*sub);
			break;
		case kFrameTagFOBJ:
			handleFrameObject(*sub);
			break;
		case kFrameTagZFOB:
			handleZlibFrameObject(*sub);
			break;
		case kFrameTagSTOR:
			handleStore(*sub);
			break;
		case kFrameTagFTCH:
			handleFetch(*sub);
			break;
		case kFrameTagPSAD:
			// With a separate track file playing, the sound inside the video is left out. In
			// INSANE mode the IACT chunks below are dispatched all the same.
			if (!_trackFileMode)
				handleSoundFrame(*sub);
			break;
		case kFrameTagIACT:
			if (_insaneMode) {
				if (_vm->_insaneLogic)
					_vm->_insaneLogic->dispatchIACT(_dst, 0, 0, 0, *sub, 0, 0);
			} else if (!_trackFileMode) {
				handleIACT(*sub);
			}
			break;
		case kFrameTagSKIP:
			if (_insaneMode) {
				if (_vm->_insaneLogic)
					_vm->_insaneLogic->handleSkipChunk(*sub);
			} else {
				handleSkip(*sub);
			}
			break;
		case kFrameTagTEXT:
		case kFrameTagTRES:
			handleTextResource(*sub);
			break;
		default:
			error("Unknown frame subChunk found : %s, %d", chunkTypeName(sub->getType()), (int)sub->getSize());
		}
		b.reseek();
		// Odd-sized sub-chunks are padded; a frame may end without the pad byte.
		if ((sub->getSize() & 1) && !b.eos())
			b.seek(1, Chunk::seekCurrent);
		delete sub;
	}
	if (_insaneMode && _vm->_insaneLogic)
		_vm->_insaneLogic->afterFrame(_dst, 0, _frame, _frameTotal - 1);
	const uint32 end = _vm->_system->getMillis();
	// Until a frame object has set the picture size there is nothing to present.
	if (_width != 0 && _height != 0)
		updateScreen();
	// Comes after all sub-chunks, so the sound this frame brought is handed to the streams in the
	// same step.
	_channelMixer->handleFrame();
	debugChannel(DEBUG_SMUSH, "Smush stats: FRME( %03d ), Limit(%d)", (int)(end - start), (int)_speed);
	_frame++;
}

void SmushPlayer::handleNewPalette(Chunk &b) {
	expectChunk(b, kFrameTagNPAL, 768);
	debugChannel(DEBUG_SMUSH, "SmushPlayer::handleNewPalette()");
	if (_ignoreFilePalettes)
		return;
	b.read(_pal, 768);
	markPaletteChanged(0, 255);
}

void SmushPlayer::handleDeltaPalette(Chunk &b) {
	expectChunk(b, kFrameTagXPAL, 0);
	debugChannel(DEBUG_SMUSH, "SmushPlayer::handleDeltaPalette()");
	// The long form holds 4 skipped bytes, 768 deltas of two bytes and a palette of 768: 4 + 1536
	// + 768 = 2308. It sets a new palette and keeps the deltas for the short chunks that follow.
	if (b.getSize() == 2308) {
		b.getDword();
		for (int i = 0; i < 768; i++)
			_paletteDeltas[i] = b.getShort();
		b.read(_pal, 768);
		markPaletteChanged(0, 255);
	} else if (b.getSize() == 6) {
		for (int i = 0; i < 768; i++) {
			// One fade step in 1/128 units. A value of 200 with delta -6400 gives (25800 - 6400) /
			// 128 = 151, while 255 with delta 0 gives 256 and is cut to 255.
			const int t = (_pal[i] * 129 + _paletteDeltas[i]) / 128;
			_pal[i] = (byte)(t < 0 ? 0 : t > 255 ? 255 : t);
		}
		markPaletteChanged(0, 255);
	} else {
		error("SmushPlayer::handleDeltaPalette() Wrong size for DeltaPalette");
	}
}

// Needs at least the 14 header bytes, which both callers check. It picks the target picture,
// decodes into it and then serves a waiting STOR. An object turned away on the way leaves that
// request for the next one.
void SmushPlayer::decodeFrameObject(const byte *data, uint32 size) {
	const int codec = READ_LE_UINT16(data), left = READ_LE_UINT16(data + 2), top = READ_LE_UINT16(data + 4);
	const int width = READ_LE_UINT16(data + 6), height = READ_LE_UINT16(data + 8);
	const int screenW = _vm->_screenWidth, screenH = _vm->_screenHeight;
	const bool large = width == kLargeWidth && height == kLargeHeight;
	if (large) {
		if (!_largePictureBuffer)
			_largePictureBuffer = (byte *)calloc(kLargeWidth * kLargeHeight, 1);
		_dst = _largePictureBuffer;
	} else {
		if (height > screenH || width > screenW)
			return;
		// Outside INSANE mode an object must fill the screen exactly. INSANE may also draw smaller
		// ones.
		if (!_insaneMode && (height != screenH || width != screenW))
			return;
		// The picture of a screen-sized object is the main virtual screen again.
		if (_dst == _largePictureBuffer && _largePictureBuffer)
			_dst = _vm->_virtScreens[kMainVirtScreen].getPixels(0, 0);
	}
	_width = large ? kLargeWidth : screenW;
	_height = large ? kLargeHeight : screenH;
	const byte *payload = data + kFrameObjectHeader;
	const uint32 payloadSize = size - kFrameObjectHeader;
	switch (codec) {
	case 1:
	case 3:
		// A codec-1 object drawn at its place must lie inside the picture.
		if (left + width > _width || top + height > _height)
			return;
		smushDecodeCodec1(_dst, payload, left, top, width, height, _width, payloadSize);
		break;
	case 37:
		// The decoder is set up again only when the size changes; otherwise it carries on with the
		// state from earlier frames.
		if (!_codec37Decoder.isReady() || _codec37Decoder.width() != width || _codec37Decoder.height() != height)
			_codec37Decoder.init(width, height);
		_codec37Decoder.decode(_dst, payload, payloadSize);
		break;
	case 47:
		if (!_codec47.isReady() || _codec47.width() != width || _codec47.height() != height)
			_codec47.init(width, height);
		_codec47.decode(_dst, payload, payloadSize);
		break;
	default:
		error("Invalid codec for frame object : %d", codec);
	}
	_decodersReady = true;
	if (_storeNextFrame) {
		const int32 n = _width * _height;
		// The buffer is reallocated only for a new size, for example from 64000 bytes at 320x200
		// to 92928 at 384x242.
		if (_storedFrameSize != n) {
			free(_storedFrameBuffer);
			_storedFrameBuffer = (byte *)malloc((size_t)n);
			_storedFrameSize = n;
		}
		memcpy(_storedFrameBuffer, _dst, (size_t)n);
		_storeNextFrame = false;
	}
}

void SmushPlayer::handleFrameObject(Chunk &b) {
	expectChunk(b, kFrameTagFOBJ, kFrameObjectHeader);
	// A skip is used up by one object, so the next object in the frame is drawn again.
	if (_skipNextObject) {
		_skipNextObject = false;
		return;
	}
	const uint32 size = b.getSize();
	byte *data = (byte *)malloc(size);
	assert(data);
	b.read(data, size);
	decodeFrameObject(data, size);
	free(data);
}

void SmushPlayer::handleZlibFrameObject(Chunk &b) {
	if (_skipNextObject) {
		_skipNextObject = false;
		return;
	}
	const uint32 size = b.getSize();
	if (size < 4)
		error("SmushPlayer::handleZlibFrameObject() chunk of %u bytes", size);
	byte *packed = (byte *)malloc(size);
	assert(packed);
	b.read(packed, size);
	// The first four bytes give the unpacked size, high byte first, and the zlib data follows. The
	// size is checked before it is used for an allocation.
	uLongf unpackedSize = READ_BE_UINT32(packed);
	if (unpackedSize < (uLongf)kFrameObjectHeader || unpackedSize > kMaxUnpackedObject) {
		free(packed);
		warning("SmushPlayer::handleZlibFrameObject() frame object of %lu bytes ignored", (unsigned long)unpackedSize);
		return;
	}
	byte *unpacked = (byte *)malloc(unpackedSize);
	assert(unpacked);
	const int result = uncompress(unpacked, &unpackedSize, packed + 4, size - 4);
	free(packed);
	if (result != Z_OK) {
		free(unpacked);
		error("SmushPlayer::handleZlibFrameObject() Zlib uncompress error");
	}
	// uncompress() has replaced unpackedSize with the number of bytes it really wrote, so the
	// header length is checked a second time.
	if (unpackedSize >= (uLongf)kFrameObjectHeader)
		decodeFrameObject(unpacked, (uint32)unpackedSize);
	free(unpacked);
}

// Copies nothing yet: decodeFrameObject stores the picture after the next object it decodes.
void SmushPlayer::handleStore(Chunk &b) {
	expectChunk(b, kFrameTagSTOR, 4);
	debugChannel(DEBUG_SMUSH, "SmushPlayer::handleStore()");
	_storeNextFrame = true;
}

void SmushPlayer::handleFetch(Chunk &b) {
	expectChunk(b, kFrameTagFTCH, 6);
	debugChannel(DEBUG_SMUSH, "SmushPlayer::handleFetch()");
	if (!_storedFrameBuffer || !_dst)
		return;
	// A stored picture of another size gives what both hold.
	const int32 n = _width * _height;
	// The bytes are copied in one run, not row by row. With 64000 stored and a picture of 92928,
	// the last 28928 bytes keep what they held.
	memcpy(_dst, _storedFrameBuffer, (size_t)(n < _storedFrameSize ? n : _storedFrameSize));
}

void SmushPlayer::handleSkip(Chunk &b) {
	expectChunk(b, kFrameTagSKIP, 4);
	const uint32 code = b.getDword();
	debugChannel(DEBUG_SMUSH, "SmushPlayer::handleSkip(%d)", (int)code);
	// Codes of 37 and up lie outside the table and hide the next object.
	_skipNextObject = code < (uint32)kSkipCodes ? _skipDecisions[code] : true;
}

} // End of namespace Scumm
