// Actor speech: the one speech slot, its timing, placement and drawing; and the drawing of
// the scene's actors and objects in their depth order.
#include "saga/isomap.h"
#include "saga/actor.h"

#include "common/debug.h"
#include "saga/animation.h"
#include "saga/font.h"
#include "saga/gfx.h"
#include "saga/scene.h"
#include "saga/script.h"
#include "saga/sndres.h"
#include "saga/sound.h"
#include "saga/sprite.h"

#include <cstring>

namespace Saga {

namespace {

// Tests lo before hi, so a value below lo gives lo even when hi is the smaller of the two.
int clampSpeech(int v, int lo, int hi) {
	return v < lo ? lo : (v > hi ? hi : v);
}

} // End of anonymous namespace

// Fills the slot and centres the box on the actor's screen x. Only left and right are set here;
// stepSpeech works out the vertical place when a string starts, since that needs the height of the
// wrapped text.
void Actor::speak(uint16 actorId, const char **strings, int stringsCount, int sampleResourceId, int speechFlags) {
	ActorData *actor = getActor(actorId);
	computeScreenPosition(actor);
	fillSpeech(strings, stringsCount, sampleResourceId, speechFlags);
	_activeSpeech.actorsCount = 1;
	_activeSpeech.actorIds[0] = actorId;
	_activeSpeech.speechColor[0] = actor->_speechColor;
	_activeSpeech.outlineColor[0] = _vm->isITE() ? 15 : 250;

	const int width = _vm->getDisplayInfo().logicalWidth;
	const int x = actor->_screenPosition.x;
	// Half the box's width is the room to the nearer edge less 10 pixels, held between 60 and 150.
	// On a 320 pixel screen an actor at x 100 gets 90, so the box runs from 10 to 190.
	const int dist = clampSpeech(MIN(x - 10, width - x - 10), 60, 150);
	_activeSpeech.speechBox.left = (int16)(x - dist);
	_activeSpeech.speechBox.right = (int16)(x + dist);
	if (_activeSpeech.speechBox.left <= 9) {
		// Right moves first because the shift is taken from the old left. With x 40 the box of -20
		// to 100 becomes 10 to 130.
		_activeSpeech.speechBox.right = (int16)(_activeSpeech.speechBox.right + 10 - _activeSpeech.speechBox.left);
		_activeSpeech.speechBox.left = 10;
	}
	if (_activeSpeech.speechBox.right > width - 10) {
		// The games move the box by right - width - 10, not to width - 10.
		_activeSpeech.speechBox.left = (int16)(_activeSpeech.speechBox.left - (_activeSpeech.speechBox.right - width - 10));
		// At width 320 and x 300 the box starts as 240 to 360; left moves by 30 to 210 and right
		// becomes 310, which leaves 100 pixels of the 120.
		_activeSpeech.speechBox.right = (int16)(width - 10);
	}
}

void Actor::speakInBox(const Common::Rect &box, const char **strings, int stringsCount, int sampleResourceId,
                       int speechFlags) {
	// Threads waiting for the speech now in the slot are woken before it is overwritten, as its
	// own end will no longer come.
	_vm->_script->wakeThreads(kWaitTypeSpeech);
	fillSpeech(strings, stringsCount, (_vm->getFeatures() & kFeatureCD) ? sampleResourceId : -1, speechFlags);
	_activeSpeech.actorsCount = 1;
	// Id 0 stands for no actor: stepSpeech then animates nobody and centres the text vertically in
	// the box. The colours are not set here, so those already in the slot apply.
	_activeSpeech.actorIds[0] = 0;
	_activeSpeech.speechBox = box;
}

// One text shared by several actors. No box is worked out: with more than one actor drawSpeechText
// places a copy of the text over each at every draw.
void Actor::speakTogether(const char *text, uint16 *actorIds, int actorIdsCount, int speechFlags, int sampleResourceId) {
	actorIdsCount = MIN<int>(actorIdsCount, kActorSpeechActorMax);
	for (int i = 0; i < actorIdsCount; i++) {
		ActorData *actor = getActor(actorIds[i]);
		_activeSpeech.actorIds[i] = actorIds[i];
		_activeSpeech.speechColor[i] = actor->_speechColor;
		_activeSpeech.outlineColor[i] = 0;
	}
	_activeSpeech.actorsCount = actorIdsCount;
	fillSpeech(&text, 1, sampleResourceId, speechFlags);
}

// Resets the part of the slot that every kind of speech shares; strings past kActorSpeechStringMax
// are dropped. Clearing playing makes the next stepSpeech start the first string, which is also
// where playingTime gets its value.
void Actor::fillSpeech(const char **strings, int stringsCount, int sampleResourceId, int speechFlags) {
	stringsCount = MIN<int>(stringsCount, kActorSpeechStringMax);
	for (int i = 0; i < stringsCount; i++)
		_activeSpeech.strings[i] = strings[i];
	_activeSpeech.stringsCount = stringsCount;
	_activeSpeech.speechFlags = speechFlags;
	_activeSpeech.sampleResourceId = sampleResourceId;
	_activeSpeech.playing = false;
	_activeSpeech.slowModeCharIndex = 0;
}

// Ends the current string, not the whole speech: with no time left the next stepSpeech closes it,
// and the call after that starts the next string if there is one.
void Actor::stopSpeech() {
	_vm->_sound->stopVoice();
	_activeSpeech.playingTime = 0;
}

void Actor::stopAllSpeech() {
	stopSpeech();
	// The flag makes stepSpeech drop the strings still queued and wake the waiting threads. Where
	// aborting is not enabled, only the current string is cut short.
	if (_vm->_script->_abortEnabled)
		_vm->_script->_skipSpeeches = true;
	for (int i = 0; i < 10; i++)
		_vm->_script->stepThreads(0);
}

// Runs in two halves. While a string plays, the call counts its time down and retires it at zero;
// otherwise it starts the string at the head of the queue. Both never happen in one call, so a new
// string begins one call after the last one ended.
void Actor::stepSpeech(int msec) {
	Script *script = _vm->_script;
	if (_activeSpeech.playing) {
		_activeSpeech.playingTime -= msec;
		const int len = (int)strlen(_activeSpeech.strings[0]);
		if (_activeSpeech.playingTime <= 0) {
			bool finished = true;
			// Slow speech shows one character per round, so its string stays at the head of the
			// queue until the index has passed the last character.
			if (_activeSpeech.speechFlags & kSpeakSlow) {
				_activeSpeech.slowModeCharIndex++;
				finished = _activeSpeech.slowModeCharIndex >= len;
			}
			_activeSpeech.playing = false;
			// The actor goes idle after each string, or each character of slow speech; starting
			// the next one sets it speaking again.
			if (_activeSpeech.actorIds[0] != 0 && !(_activeSpeech.speechFlags & kSpeakNoAnimate))
				getActor(_activeSpeech.actorIds[0])->_currentAction = kActionIdle;
			if (finished) {
				// The strings shift down because the rest of the code reads strings[0] as the
				// current one.
				for (int i = 1; i < _activeSpeech.stringsCount; i++)
					_activeSpeech.strings[i - 1] = _activeSpeech.strings[i];
				_activeSpeech.stringsCount--;
			}
		}
		if (script->_skipSpeeches) {
			// A skip wakes the threads at once, without the delay that follows a speech that ran
			// to its end.
			_activeSpeech.stringsCount = 0;
			script->wakeThreads(kWaitTypeSpeech);
			return;
		}
		// When the last string has run out, playing is already false, so the next call stops at
		// the empty test further down and the wake is not asked for again.
		if (_activeSpeech.stringsCount == 0)
			script->wakeThreadsLater(kWaitTypeSpeech, 333);
		return;
	}

	if (script->_skipSpeeches) {
		_activeSpeech.stringsCount = 0;
		script->wakeThreads(kWaitTypeSpeech);
	}
	if (_activeSpeech.stringsCount == 0)
		return;

	const int len = (int)strlen(_activeSpeech.strings[0]);
	if (_activeSpeech.speechFlags & kSpeakSlow) {
		if (_activeSpeech.slowModeCharIndex >= len)
			error("Wrong string index");
		warning("Slow string encountered!");
		// The time set here covers one character, since each round of slow speech shows just one.
		_activeSpeech.playingTime = len * 250;
	} else {
		const int voiceLength = _vm->_sndRes->getVoiceLength(_activeSpeech.sampleResourceId);
		if (voiceLength >= 0) {
			// A recorded voice sets the time by its own length; a negative length means there is
			// none to go by, and the text's length decides.
			_activeSpeech.playingTime = voiceLength;
		} else {
			// Allows 22 characters a second: 44 characters give 2000 ms, which reading speed 1
			// makes 4000 and speed 2 makes 8000.
			_activeSpeech.playingTime = len * 1000 / 22;
			switch (_vm->_readingSpeed) {
			case 1:
				_activeSpeech.playingTime *= 2;
				break;
			case 2:
				_activeSpeech.playingTime *= 4;
				break;
			case 3:
				// Over two hours, so in practice the text stays until stopSpeech clears the time.
				_activeSpeech.playingTime = 0x7FFFFF;
				break;
			default:
				break;
			}
		}
	}
	if (_activeSpeech.sampleResourceId != -1) {
		_vm->_sndRes->playVoice(_activeSpeech.sampleResourceId);
		// The strings of one speech use consecutive samples, so the next string finds its own
		// voice here. The value -1 means no sample and must not be counted up.
		_activeSpeech.sampleResourceId++;
	}
	if (_activeSpeech.actorIds[0] != 0 && !(_activeSpeech.speechFlags & kSpeakNoAnimate)) {
		ActorData *actor = getActor(_activeSpeech.actorIds[0]);
		actor->_currentAction = kActionSpeaking;
		// A random point in the cycle, so strings do not all open on the same pose.
		actor->_actionCycle = (int)_vm->randomSource().getRandomNumber(63);
	}

	// Layout is done once as the string starts, and drawRect then stays fixed while it plays.
	// Speech by several actors is left out, being placed at drawing time.
	if (_activeSpeech.actorsCount == 1) {
		const int W = _vm->getDisplayInfo().logicalWidth;
		// A box set by script is taken as it stands, without measuring the text.
		if (_speechBoxScript.width() > 0) {
			_activeSpeech.drawRect = _speechBoxScript;
		} else {
			Font *font = _vm->_font;
			const FontId fontId = font->fontForRole(4);
			const int outline = _activeSpeech.outlineColor[0] != 0 ? kFontEffectOutline : 0;
			int w = _activeSpeech.speechBox.width();
			// Measured with the font and outline that drawSpeechText uses; if they differed, the
			// text could wrap into more lines than the rectangle was made for.
			int h = font->wrappedHeight(fontId, _activeSpeech.strings[0], w - 2, outline) + 1;
			// Text over 40 pixels high gets a wider box to bring its height down. On a 320 pixel
			// screen a 120 pixel box becomes 220, and the text wraps at 218, keeping the same
			// margin of 2.
			if (h > 40 && w < W - 100) {
				w = W - 100;
				h = font->wrappedHeight(fontId, _activeSpeech.strings[0], W - 102, outline) + 1;
			}
			_activeSpeech.speechBox.right = (int16)(_activeSpeech.speechBox.left + w);
			if (_activeSpeech.actorIds[0] != 0) {
				ActorData *actor = getActor(_activeSpeech.actorIds[0]);
				_activeSpeech.speechBox.bottom = (int16)(_activeSpeech.speechBox.top + h);
				// Widening moves only the right edge, so it may pass the screen's margin. With
				// left 210 and w 220 on a 320 pixel screen, right is 430 and the text is drawn
				// from 90 to 310 instead.
				_activeSpeech.drawRect.left = (int16)(_activeSpeech.speechBox.right > W - 10 ? W - 10 - w
				                                                                            : _activeSpeech.speechBox.left);
				const int top = MAX(10, (actor->_screenPosition.y - 50 - h) / 2);
				_activeSpeech.drawRect.top = _activeSpeech.speechBox.top = (int16)top;
			} else {
				_activeSpeech.drawRect.left = _activeSpeech.speechBox.left;
				// A box 100 high with text 40 high starts the text 30 below the box's top.
				_activeSpeech.drawRect.top = (int16)(_activeSpeech.speechBox.top + (_activeSpeech.speechBox.height() - h) / 2);
			}
			_activeSpeech.drawRect.right = (int16)(_activeSpeech.drawRect.left + w);
			_activeSpeech.drawRect.bottom = (int16)(_activeSpeech.drawRect.top + h);
		}
	}
	_activeSpeech.playing = true;
}

bool Actor::speechShown() const {
	if (_activeSpeech.stringsCount <= 0 || !_activeSpeech.playing || _vm->_script->_skipSpeeches)
		return false;
	// The subtitle setting counts only where kFeatureCD is set; without it the text is shown
	// regardless.
	return _vm->_subtitlesEnabled || !(_vm->getFeatures() & kFeatureCD);
}

void Actor::drawSpeechText() {
	if (!speechShown())
		return;
	char oneChar[2] = { 0, 0 };
	const char *text = _activeSpeech.strings[0];
	if (_activeSpeech.speechFlags & kSpeakSlow) {
		oneChar[0] = text[_activeSpeech.slowModeCharIndex];
		text = oneChar;
	}
	Font *font = _vm->_font;
	const FontId fontId = font->fontForRole(4);
	Surface &backBuffer = _vm->_screen->backBuffer();
	if (_activeSpeech.actorsCount == 1) {
		const int outline = _activeSpeech.outlineColor[0] != 0 ? kFontEffectOutline : 0;
		font->drawTextInRect(fontId, &backBuffer, text, _activeSpeech.drawRect, _activeSpeech.speechColor[0],
		                     _activeSpeech.outlineColor[0], outline);
		return;
	}
	const int h = font->lineHeight(fontId);
	const int w = font->getStringWidth(fontId, text, 0, kFontNormal);
	const int W = _vm->getDisplayInfo().logicalWidth;
	for (int i = 0; i < _activeSpeech.actorsCount; i++) {
		ActorData *actor = getActor(_activeSpeech.actorIds[i]);
		// The position is worked out afresh at every draw, so the text follows an actor that moves
		// during the speech.
		computeScreenPosition(actor);
		const int x = clampSpeech(actor->_screenPosition.x - w / 2, 10, W - w - 10);
		const int y = clampSpeech(actor->_screenPosition.y - 58, 10, _vm->_scene->getHeight() - h - 10);
		font->drawText(fontId, &backBuffer, text, Common::Point((int16)x, (int16)y), _activeSpeech.speechColor[i],
		               _activeSpeech.outlineColor[i], _activeSpeech.outlineColor[i] ? kFontEffectOutline : 0);
	}
}

// Stores position, scale and, in plain scenes, depth in the object itself, and returns whether it
// lies within 64 pixels of the view. Callers that need only the position ignore the result.
// Isometric scenes leave _screenDepth as it was.
bool Actor::computeScreenPosition(CommonObjectData *commonObjectData) {
	Location &location = commonObjectData->_location;
	const int height = _vm->_scene->getHeight();
	if (_vm->_scene->isIsometric()) {
		commonObjectData->_screenPosition = _vm->_isoMap->project(location);
		commonObjectData->_screenScale = 256;
	} else {
		// How far the object's ground row lies above the scene's bottom, in pixels; location.x and
		// y count quarter pixels.
		const int m = height - location.y / 4;
		int beginSlope, endSlope;
		_vm->_scene->getDepthSlopes(beginSlope, endSlope);
		// A scene whose smallest row is its bottom has no depth range: full size, in front.
		if (endSlope <= 0) {
			commonObjectData->_screenDepth = 0;
			commonObjectData->_screenScale = 256;
		} else if (m <= beginSlope) {
			// Up to beginSlope the object keeps full size and only its depth changes.
			commonObjectData->_screenDepth = (14 * m) / endSlope + 1;
			commonObjectData->_screenScale = 256;
		} else {
			// With slopes 40 and 140 and m 90, the depth is 14 * 90 / 140 + 1 = 10 and the scale
			// 256 - 50 * 256 / 100 = 128, half size. From endSlope on the scale stays at 1, so it
			// does not reach zero.
			commonObjectData->_screenDepth = (14 * m) / endSlope + 1;
			if (m >= endSlope)
				commonObjectData->_screenScale = 1;
			else
				commonObjectData->_screenScale = 256 - ((m - beginSlope) * 256) / (endSlope - beginSlope);
		}
		commonObjectData->_screenPosition.x = (int16)(location.x / 4);
		// Height lifts the sprite by whole pixels, not quarters, and does not affect the depth.
		commonObjectData->_screenPosition.y = (int16)(location.y / 4 - location.z);
	}
	const Common::Point &p = commonObjectData->_screenPosition;
	return p.x > -64 && p.x < _vm->getDisplayInfo().logicalWidth + 64 && p.y > -64 && p.y < height + 64;
}

// Collects the enabled actors and objects near the view, sorted by insertion from back to front.
// _drawList and _drawKeys run in parallel, so each change to one needs the same change to the
// other.
void Actor::buildDrawList() {
	_drawList.clear();
	_drawKeys.clear();
	const bool iso = _vm->_scene->isIsometric();
	// After every entry of a key not above its own: equal keys keep the order they came in.
	auto insertSorted = [&](CommonObjectData *element) {
		const Location &l = element->_location;
		// A higher key is drawn later, so in front. In isometric scenes greater coordinates lie
		// further back: (32, 16, 0) has key -48 and comes before (16, 16, 0) with -32. In plain
		// scenes a lower row on the screen comes later.
		const int32 key = iso ? -l.x - l.y - l.z : l.y - l.z;
		size_t at = _drawList.size();
		while (at > 0 && _drawKeys[at - 1] > key)
			at--;
		if (at == _drawList.size()) {
			_drawList.push_back(element);
			_drawKeys.push_back(key);
			return;
		}
		_drawList.insert(_drawList.begin() + (ptrdiff_t)at, element);
		_drawKeys.insert(_drawKeys.begin() + (ptrdiff_t)at, key);
	};
	// Actors go in before objects, so an object with the same key as an actor is drawn over it.
	for (int i = nextInScene(0); i >= 0; i = nextInScene(i + 1)) {
		ActorData *actor = _actors[i];
		if (!actor->_disabled && computeScreenPosition(actor))
			insertSorted(actor);
	}
	const int sceneNumber = _vm->_scene->currentSceneNumber();
	// The objects of the scene are looked up again only when the scene or the change counter
	// differs. This relies on SceneNumber::changes() moving whenever an object's scene number
	// does. The disabled flag is not part of the list and is tested on each build.
	if (!_objsInSceneKnown || _objsInSceneOf != sceneNumber || _objsInSceneAt != SceneNumber::changes()) {
		_objsInScene.clear();
		for (int i = 0; i < _objsCount; i++)
			if (_objs[i]->_sceneNumber == sceneNumber)
				_objsInScene.push_back(i);
		_objsInSceneKnown = true;
		_objsInSceneOf = sceneNumber;
		_objsInSceneAt = SceneNumber::changes();
	}
	for (int i : _objsInScene) {
		ObjData *obj = _objs[i];
		if (!obj->_disabled && computeScreenPosition(obj))
			insertSorted(obj);
	}
}

// Finds the sprite list and frame to draw, loading an actor's sprites on first use. On false the
// object is neither drawn nor hit, and the two outputs should not be used.
bool Actor::getSpriteParams(CommonObjectData *commonObjectData, int &frameNumber, SpriteList *&spriteList) {
	if (_vm->_scene->currentSceneResourceId() == 226) {
		// In this scene the protagonist alone is shown, by a frame of the main sprites.
		if (!(commonObjectData->_flags & kFlagProtagonist))
			return false;
		frameNumber = 8;
		spriteList = &_vm->_sprite->_mainSprites;
	} else if (commonObjectData->_isActor) {
		ActorData *actor = (ActorData *)commonObjectData;
		spriteList = &actor->_spriteList;
		frameNumber = actor->_frameNumber;
		if (spriteList->spriteCount == 0)
			loadActorSprites(actor);
	} else {
		frameNumber = commonObjectData->_spriteListResourceId;
		spriteList = &_vm->_sprite->_mainSprites;
	}
	// Must follow the load above, since the count is zero until then.
	if (frameNumber < 0 || frameNumber >= spriteList->spriteCount) {
		debug(1, "Actor::getSpriteParams frameNumber invalid for %s id 0x%X (%d)",
		      commonObjectData->_isActor ? "actor" : "object", commonObjectData->_id, frameNumber);
		return false;
	}
	return true;
}

void Actor::prepareDraws() {
	buildDrawList();
	// Lets the drawing, the frame key and objectAt share this list instead of each building its
	// own.
	_frameDrawList = true;
	_draws.clear();
	for (CommonObjectData *drawObject : _drawList) {
		Draw d;
		d.object = drawObject;
		if (getSpriteParams(drawObject, d.frameNumber, d.spriteList))
			_draws.push_back(d);
	}
}

void Actor::drawSceneActors() {
	// During a cutaway the scene's actors are left out but speech still shows.
	if (_vm->_anim->isCutawayActive()) {
		drawSpeechText();
		return;
	}
	if (_vm->_scene->currentSceneNumber() <= 0 || _vm->_scene->getEntryCount() == 0)
		return;
	if (!_frameDrawList)
		prepareDraws();
	Surface &backBuffer = _vm->_screen->backBuffer();
	for (const Draw &d : _draws) {
		const CommonObjectData *drawObject = d.object;
		if (_vm->_scene->isIsometric())
			_vm->_isoMap->drawOccludedSprite(&backBuffer, *d.spriteList, d.frameNumber, drawObject->_location,
			                                  drawObject->_screenPosition, drawObject->_screenScale);
		else
			_vm->_sprite->drawMasked(&backBuffer, _vm->_scene->getSceneClip(), *d.spriteList, d.frameNumber,
			                         drawObject->_screenPosition, drawObject->_screenScale, drawObject->_screenDepth);
	}
	drawSpeechText();
}

// Adds the values that drawSceneActors and drawSpeechText depend on, under the same conditions. A
// new input to either of them needs adding here too, or a change in it will not alter the key.
void Actor::addFrameKey(FrameKey &key) {
	const bool cutaway = _vm->_anim->isCutawayActive();
	key.add(cutaway);
	if (!cutaway && _vm->_scene->currentSceneNumber() > 0 && _vm->_scene->getEntryCount() != 0) {
		if (!_frameDrawList)
			prepareDraws();
		key.add(_draws.size());
		for (const Draw &d : _draws) {
			key.add(d.spriteList);
			key.add(d.frameNumber);
			key.add(d.object->_screenPosition);
			key.add(d.object->_screenScale);
			key.add(d.object->_screenDepth);
		}
		// After the draws: making them may load a list.
		key.add(SpriteList::changeCount());
	}
	const bool shown = speechShown();
	key.add(shown);
	if (!shown)
		return;
	const ActiveSpeech &s = _activeSpeech;
	key.add(s.speechFlags & kSpeakSlow);
	if (s.speechFlags & kSpeakSlow)
		key.add(s.strings[0][s.slowModeCharIndex]);
	else
		key.addText(s.strings[0]);
	key.add(s.actorsCount);
	if (s.actorsCount == 1) {
		// drawRect already holds the whole layout, so the actor's position is not needed.
		key.add(s.drawRect);
		key.add(s.speechColor[0]);
		key.add(s.outlineColor[0]);
		return;
	}
	// For several actors the text's place is computed while drawing, so the key takes what that is
	// computed from: the scene's height for the clamp and each actor's location.
	key.add(_vm->_scene->getHeight());
	for (int i = 0; i < s.actorsCount; i++) {
		const ActorData *actor = getActor(s.actorIds[i]);
		key.add(actor->_location.x);
		key.add(actor->_location.y);
		key.add(actor->_location.z);
		key.add(s.speechColor[i]);
		key.add(s.outlineColor[i]);
	}
}

// Returns the id of an object with an opaque pixel at the point, or 0 for none; a transparent part
// of a sprite lets the search go on to the others.
uint16 Actor::objectAt(const Common::Point &point, bool skipProtagonist) {
	if (!_vm->_scene->getSceneClip().contains(point))
		return 0;
	// Builds only the order and leaves _frameDrawList unset, because _draws has not been made:
	// with the flag set, drawSceneActors would use the old one.
	if (!_frameDrawList)
		buildDrawList();
	for (CommonObjectData *drawObject : _drawList) {
		if (skipProtagonist && drawObject == _protagonist)
			continue;
		int frameNumber;
		SpriteList *spriteList;
		if (!getSpriteParams(drawObject, frameNumber, spriteList))
			continue;
		if (_vm->_sprite->isOpaqueAt(*spriteList, frameNumber, drawObject->_screenPosition,
		                             drawObject->_screenScale, point))
			return drawObject->_id;
	}
	return 0;
}

} // End of namespace Saga
