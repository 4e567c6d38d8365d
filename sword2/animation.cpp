// Broken Sword 2: cut-scenes. The videos are not played: a sequence runs as narration, its
// subtitles shown on a black game area at their frames with their speech, then the lead-out
// sound.
#include "sword2/animation.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/system.h"
#include "common/util.h"
#include "sword2/defs.h"
#include "sword2/maketext.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "sword2/sound.h"
#include "sword2/sword2.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Sword2 {

namespace {

// The name is matched without regard to case. After a seamless sequence play returns without
// waiting for the lead-out sound.
struct SequenceEntry {
	const char *name;
	bool seamless;
};

const SequenceEntry kSequences[] = {
	{"carib", false},  {"escape", false}, {"eye", false},    {"finale", false}, {"guard", false},
	{"intro", false},  {"jungle", false}, {"museum", false}, {"pablo", false},  {"pyramid", false},
	{"quaram", false}, {"river", false},  {"sailing", false}, {"shaman", true},  {"stone1", false},
	{"stone2", false}, {"stone3", false}, {"demo", false},   {"enddemo", false}};

// Start and end frames of subtitles are counted in passes of this length, so 12 frames last a
// little over a second.
const uint32 kFrameMillis = 90;

// The WAV data behind a resource's header; fatal for a resource of another type.
byte *openWav(ResourceManager *resman, int32 res, uint32 &len, const char *assertion) {
	// On success the resource stays open and the caller must close it, since the returned pointer
	// leads into its data. On the wrong type it is closed before the error is raised.
	if (!resman->resourceExists((uint32)res))
		error("%s", assertion);
	byte *data = resman->openResource((uint32)res);
	if (resman->fetchType(data) != WAV_FILE) {
		resman->closeResource((uint32)res);
		error("%s", assertion);
	}
	const uint32 size = resman->fetchLen((uint32)res);
	// A resource no longer than its header gives length 0 instead of wrapping round to a huge one.
	len = size > kResourceHeaderSize ? size - kResourceHeaderSize : 0;
	return data + kResourceHeaderSize;
}

} // End of anonymous namespace

MoviePlayer::MoviePlayer(Sword2Engine *vm)
    : _vm(vm), _mixer(vm->_mixer), _system(vm->_system), _textSurface(nullptr), _leadOutHandle(-1), _seamless(false) {}

MoviePlayer::~MoviePlayer() {
	closeTextObject();
}

const char *MoviePlayer::narrationMessage(int language) {
	// The game's own Russian text is in its font's letter coding, which is not known here:
	// a transliteration shows in every font.
	if (language == Common::kLanguageRussian)
		return "Videoroliki - tol'ko rasskaz: nazhmite ESC dlya vykhoda ili soberite Pellmar s MPEG2";
	return "Cutscene - Narration Only: Press ESC to exit, or recompile Pellmar with MPEG2 support";
}

// An earlier surface has to be closed first, because its pointer is overwritten here.
void MoviePlayer::openTextObject(MovieTextObject *t) {
	if (t->textSprite)
		_vm->_screen->createSurface(t->textSprite, &_textSurface);
}

void MoviePlayer::drawTextObject(MovieTextObject *t) {
	if (t->textSprite && _textSurface)
		_vm->_screen->drawSurface(t->textSprite, _textSurface, nullptr);
}

// Clearing the pointer makes a second call harmless; playDummy relies on this when it closes once
// more after its loop.
void MoviePlayer::closeTextObject() {
	if (_textSurface) {
		_vm->_screen->deleteSurface(_textSurface);
		_textSurface = nullptr;
	}
}

// The lead-in sounds under the whole narration and is stopped after it, and the lead-out is
// started by playDummy. Both resources stay open until the narration and any wait for the lead-out
// are over. The result is 0 in every case.
int32 MoviePlayer::play(const char *filename, MovieTextObject *text[], int32 leadInRes, int32 leadOutRes) {
	if (_vm->quitRequested())
		return 0;
	ResourceManager *resman = _vm->_resman;

	Audio::SoundHandle leadInHandle = -1;
	if (leadInRes) {
		uint32 len;
		byte *data = openWav(resman, leadInRes, len, "_vm->_resman->fetchType(leadIn) == WAV_FILE");
		_vm->_sound->playFX(&leadInHandle, data, len, 255, 0, false, Audio::Mixer::kSoundTypeMusic);
	}
	byte *leadOut = nullptr;
	uint32 leadOutLen = 0;
	if (leadOutRes)
		leadOut = openWav(resman, leadOutRes, leadOutLen, "_vm->_resman->fetchType(leadOut) == WAV_FILE");

	bool found = false;
	for (const SequenceEntry &e : kSequences) {
		if (!strcasecmp(e.name, filename)) {
			_seamless = e.seamless;
			found = true;
			break;
		}
	}
	// An unknown name costs only a warning; its subtitles and sounds still run.
	if (!found)
		warning("Unknown movie, '%s'", filename);

	playDummy(text, leadOut, leadOutLen);

	_mixer->stopHandle(leadInHandle);
	if (!_seamless) {
		while (_mixer->isSoundHandleActive(_leadOutHandle)) {
			_vm->_screen->updateDisplay(true);
			_system->delayMillis(30);
		}
	}
	if (leadInRes)
		resman->closeResource((uint32)leadInRes);
	if (leadOutRes)
		resman->closeResource((uint32)leadOutRes);
	return 0;
}

void MoviePlayer::clearTopBar(bool show) {
	Screen *screen = _vm->_screen;
	// The bar is cleared directly in the screen buffer, as one block of kMenuDeep full rows from
	// the top.
	memset(screen->getScreen(), 0, (size_t)screen->getScreenWide() * kMenuDeep);
	if (show) {
		Common::Rect r(0, 0, screen->getScreenWide(), kMenuDeep);
		screen->updateRect(&r);
	}
}

void MoviePlayer::playDummy(MovieTextObject *text[], byte *leadOut, uint32 leadOutLen) {
	// Without a text list the screen is left alone and the lead-out is not started either.
	if (!text)
		return;
	Screen *screen = _vm->_screen;

	screen->clearGameArea();
	clearTopBar(false);

	const char *message =
	    narrationMessage(Common::parseLanguage(Common::ConfigManager::instance().get("language")));
	// Pen 255 matches the one colour that the palette set below leaves visible.
	byte *msg = _vm->_fontRenderer->makeTextSprite((byte *)message, 640, 255, _vm->_speechFont, 194);
	if (msg) {
		FrameHeader frame;
		frame.read(msg);
		SpriteInfo s;
		memset(&s, 0, sizeof(s));
		// The message is centred in the top bar: a sprite 400 wide starts at x 120.
		s.x = (int16)(320 - frame.width / 2);
		s.y = (int16)(kMenuDeep / 2 - frame.height / 2);
		s.w = frame.width;
		s.h = frame.height;
		s.type = kSpriteNoCompression;
		s.data = msg + FrameHeader::kSize;
		s.dataLength = (uint32)frame.width * frame.height;
		byte *surface = nullptr;
		if (screen->createSurface(&s, &surface) == 0 && surface) {
			screen->drawSurface(&s, surface, nullptr);
			// The surface is needed only for this one drawing, so it goes at once; the sprite is
			// freed separately.
			screen->deleteSurface(surface);
		}
		free(msg);
	}

	byte oldPal[256 * 4];
	memcpy(oldPal, screen->getPalette(), sizeof(oldPal));
	byte tmpPal[256 * 4];
	// Every colour but 255 turns black, so only what is drawn in 255 shows. The old palette is
	// kept for the end.
	memset(tmpPal, 0, sizeof(tmpPal));
	tmpPal[255 * 4 + 0] = tmpPal[255 * 4 + 1] = tmpPal[255 * 4 + 2] = 255;
	screen->setPalette(0, 256, tmpPal, 1);

	Audio::SoundHandle speechHandle = -1;
	bool skipped = false;
	// The count starts 12 frames before the first subtitle, which saves a long wait on a black
	// screen: with a start at frame 50 it begins at 38.
	int32 frameCounter = text[0] ? (int32)text[0]->startFrame - 12 : 0;
	int i = 0;
	bool shown = false;
	while (text[i]) {
		MovieTextObject *t = text[i];
		// A subtitle comes up once the counter reaches its start and goes once it reaches
		// its end: one ending before its start, or starting inside its predecessor, would
		// otherwise never be left.
		if (!shown && frameCounter >= t->startFrame) {
			screen->clearGameArea();
			openTextObject(t);
			drawTextObject(t);
			if (t->speech)
				_mixer->playRaw(&speechHandle, t->speech, t->speechBufferSize, 22050, kRaw16Bits | kRawLittleEndian, -1,
				                255, 0, 0, 0, Audio::Mixer::kSoundTypeEffects);
			shown = true;
		}
		if (shown && frameCounter >= t->endFrame) {
			closeTextObject();
			screen->clearGameArea();
			screen->requestFullRedraw();
			shown = false;
			// The next subtitle is looked at in the following pass at the earliest, so two are
			// never open together.
			i++;
		}
		frameCounter++;
		screen->updateDisplay(true);

		PendingKey *key = _vm->takeKey();
		// Keycode 27 is Escape. A request to quit counts as a skip too: stopping the speech lets
		// the wait below end, and the lead-out is left out.
		if ((key && key->keycode == 27) || _vm->quitRequested()) {
			_mixer->stopHandle(speechHandle);
			skipped = true;
			break;
		}
		_system->delayMillis(kFrameMillis);
	}

	// The last speech may run on beyond its subtitle's end frame and is heard out here.
	while (_mixer->isSoundHandleActive(speechHandle)) {
		screen->updateDisplay(false);
		_system->delayMillis(100);
	}

	// A skip can leave the loop with a subtitle still open, so it is closed here again.
	closeTextObject();
	screen->clearGameArea();
	screen->requestFullRedraw();
	clearTopBar(true);

	if (!skipped && leadOut)
		_vm->_sound->playFX(&_leadOutHandle, leadOut, leadOutLen, 255, 0, false, Audio::Mixer::kSoundTypeMusic);

	// The old colours come back only after the subtitle and message are cleared, so neither shows
	// up in them.
	screen->setPalette(0, 256, oldPal, 1);
}

} // End of namespace Sword2
