// INSANE's IACT records: the road's cues, the icons, palette changes, the bike at the road's
// edges and the enemies, read from the action videos frame by frame.
#include "scumm/insane/insane.h"

#include "common/debug.h"
#include "scumm/smush/chunk.h"
#include "scumm/smush/smush_player.h"

namespace Scumm {

// Records are dropped while the scene is paused and in scenes without a case here. Scenes 4, 5 and
// 6 share one reader, and its last argument tells the ranch road apart.
void Insane::dispatchIACT(byte *dst, int32 codecParam, int32 setupsan1, int32 setupsan2, Chunk &b, int32 size,
                          int32 flags) {
	(void)setupsan1;
	(void)setupsan2;
	(void)size;
	(void)flags;
	if (_scenePaused)
		return;
	switch (_currentScene) {
	case 1:
		iactMineRoad(dst, codecParam, b);
		break;
	case 3:
	case 13:
		iactFight(dst, codecParam, b);
		break;
	case 4:
	case 5:
		iactRoadExits(dst, codecParam, b, false);
		break;
	case 6:
		iactRoadExits(dst, codecParam, b, true);
		break;
	case 17:
		iactGoggles(dst, codecParam, b);
		break;
	default:
		break;
	}
}

// The scene procedures clear _branchSeen again each frame, so an offer stands only while its
// records keep coming.
void Insane::branchOffer(int32 tag) {
	_branchSeen = true;
	_branchOffer = tag;
}

void Insane::iactMineRoad(byte *dst, int32 codecParam, Chunk &b) {
	// The four words read next take exactly these 8 bytes; further words are read only by the
	// cases that use them.
	SmushPlayer::expectChunk(b, kTagIACT, 8);
	const int16 code = (int16)b.getWord();
	const int16 sub = (int16)b.getWord();
	const int16 mode = (int16)b.getWord();
	const int16 tag = (int16)b.getWord();
	FighterRecord &ben = _fighters[0];

	switch (code) {
	case 2:
		if (mode == 1) {
			const int bit = (int16)b.getWord();
			if (ben.phase == 112) {
				setBit(bit);
			} else {
				// -1 means no enemy is due yet. The first such record picks one, and later records
				// are compared with that same choice.
				if (_approachAnim == -1) {
					chooseEnemy();
					if (_currentEnemy >= 0 && _currentEnemy < kEnemies)
						_approachAnim = _enemies[_currentEnemy].appearAnim;
				}
				// Of the approach animations only the one whose tag matches gets its bit cleared;
				// the others have theirs set.
				if (_approachAnim == tag)
					clearBit(bit);
				else
					setBit(bit);
			}
		}
		break;
	case 3:
		if (mode == 1) {
			setBit((int16)b.getWord());
			// Forgetting the approach lets the next code 2 record choose a new enemy.
			_approachAnim = -1;
		}
		break;
	case 4:
		if (mode == 1) {
			if (_approachAnim >= 0 && _approachAnim <= 4)
				return;
			setBit((int16)b.getWord());
		}
		break;
	case 5:
		if (sub == 13) {
			// Indexed by word number within the record: the header took words 1 to 4, so reading
			// goes on at 5.
			int16 w[14];
			for (int i = 5; i <= 13; i++)
				w[i] = (int16)b.getWord();
			const int32 a = w[7], bb = w[9], c = w[11], d = w[13];
			// Both limit tests run, so a single record can add 1 + 4 = 5 damage.
			if (ben.x < d || ben.x > c) {
				_skidding = true;
				ben.xOffset = -ben.xOffset;
				ben.damage++;
			}
			if (ben.x > bb || ben.x < a) {
				_skidding = true;
				ben.damage += 4;
			}
		}
		break;
	case 6:
		switch (sub) {
		case 9: {
			const int16 w5 = (int16)b.getWord();
			const int16 w6 = (int16)b.getWord();
			smlayer_setPalette(_roadrsh3Rip, 0);
			if (w6 == w5 + 1)
				smlayer_setPalette(_roadrashRip, 0);
			break;
		}
		case 11:
			// The road's current frame goes along as the start frame, so the fight takes over at
			// the same place. _switchQueued keeps a repeated record from queueing a second switch.
			if (_approachAnim >= 1 && _approachAnim <= 4 && !_switchQueued)
				queueSceneSwitch(13, _minefiteFlu, "minefite.san", 64, 0, _roadFrame, kRoadFrames);
			break;
		case 25:
			_mineCue = true;
			// Flipping the sign makes the bike jolt to the other side of its resting height.
			ben.yOffset = -ben.yOffset;
			break;
		case 38:
			smlayer_drawSprite(dst, codecParam, 31, 7, 0, _iconsFont, 7);
			branchOffer(tag);
			break;
		default:
			break;
		}
		break;
	case 7:
		if (tag == 1) {
			const int16 w5 = (int16)b.getWord();
			// Steers the bike with the bend: 200 moves it 4 to the left, 120 moves it 4 to the
			// right. Integer division drops anything less than 10 away from 160.
			ben.x -= (w5 - 160) / 10;
		} else if (tag == 2) {
			const int16 w5 = (int16)b.getWord();
			// Sound parameter 86 runs only while the bike is within 8 of the given x.
			soundWhileNear(86, ben.x >= w5 - 8 && ben.x <= w5 + 8);
		}
		break;
	default:
		break;
	}

	if (!(_approachAnim >= 0 && _approachAnim <= 4) && readParam(8) != 0) {
		smlayer_drawSprite(dst, codecParam, 251, 2, 0, _iconsFont, 20);
		_gogglesCue = true;
	}
}

void Insane::iactFight(byte *, int32, Chunk &b) {
	SmushPlayer::expectChunk(b, kTagIACT, 8);
	const int16 code = (int16)b.getWord();
	const int16 sub = (int16)b.getWord();
	if (code != 6)
		return;
	if (sub == 9) {
		// Skips the mode and tag words, which the fight does not use, to reach words 5 and 6.
		b.getWord();
		b.getWord();
		const int16 w5 = (int16)b.getWord();
		const int16 w6 = (int16)b.getWord();
		// Unlike on the mine road, a pair that is neither zero-based nor consecutive leaves the
		// palette alone.
		if (w5 == 0)
			smlayer_setPalette(_roadrsh3Rip, 0);
		else if (w6 == w5 + 1)
			smlayer_setPalette(_roadrashRip, 0);
	} else if (sub == 25) {
		_mineCue = true;
		_fighters[0].yOffset = -_fighters[0].yOffset;
		_fighters[1].yOffset = -_fighters[1].yOffset;
	}
}

void Insane::iactRoadExits(byte *dst, int32 codecParam, Chunk &b, bool ranch) {
	SmushPlayer::expectChunk(b, kTagIACT, 8);
	if (!ranch && isPcDemo())
		return;
	const int16 code = (int16)b.getWord();
	const int16 sub = (int16)b.getWord();
	const int16 mode = (int16)b.getWord();
	const int16 tag = (int16)b.getWord();
	FighterRecord &ben = _fighters[0];

	switch (code) {
	case 2:
	case 4: {
		// Read before the mode is examined, so codes 2 and 4 must carry this word in every mode.
		const int bit = (int16)b.getWord();
		if (mode == 1) {
			const bool p6 = readParam(6) != 0;
			// Tag 1 and the other tags get opposite answers: with parameter 6 non-zero tag 1 has
			// its bit set and the rest are cleared, with 0 the reverse.
			if (tag == 1 ? p6 : !p6)
				setBit(bit);
			else
				clearBit(bit);
		} else if (mode == 2) {
			if (readParam(5))
				clearBit(bit);
			else
				setBit(bit);
		}
		break;
	}
	case 6:
		switch (sub) {
		case 7:
			if (readParam(4) == 0) {
				smlayer_drawSprite(dst, codecParam, 147, 10, 0, _icons2Font, 8);
				_exitSeenA = true;
			}
			break;
		case 8:
			// With parameters 4 and 6 both set the road ends here: the result codes are written
			// first, then the video is finished.
			if (readParam(4) && readParam(6)) {
				writeParam(1, _code322);
				writeParam(3, ranch ? _code323 : _code324);
				finishVideo();
			}
			break;
		case 11:
			smlayer_drawSprite(dst, codecParam, 31, 7, 0, _icons2Font, 9);
			branchOffer(tag);
			break;
		case 25:
			if (readParam(5)) {
				_exitSeenB = true;
				smlayer_drawSprite(dst, codecParam, 147, 10, 0, _icons2Font, 8);
			}
			break;
		case 38:
			smlayer_drawSprite(dst, codecParam, 251, 7, 0, _icons2Font, 10);
			branchOffer(tag);
			break;
		default:
			break;
		}
		break;
	case 7:
		if (ranch) {
			const int16 w5 = (int16)b.getWord();
			// Holds the bike at or left of the given x; the other roads read no limit from code 7.
			if (tag == 3 && w5 < ben.x)
				ben.x = w5;
		}
		break;
	default:
		break;
	}
}

// sceneGoggles runs _frameCounter from 0 to 9, so the text shows for five frames in ten and
// blinks. The sound comes with the last visible frame, once per cycle.
void Insane::iactGogglesText(byte *dst, int32 codecParam, int32 textId) {
	if (_frameCounter > 4)
		return;
	if (_frameCounter == 4)
		smlayer_playSfx(94);
	smlayer_showStatusMsg(-1, dst, codecParam, 24, 167, 1, 2, 0, "%s", handleTrsTag(textId));
}

void Insane::iactGoggles(byte *dst, int32 codecParam, Chunk &b) {
	SmushPlayer::expectChunk(b, kTagIACT, 8);
	const int16 code = (int16)b.getWord();
	const int16 sub = (int16)b.getWord();
	const int16 mode = (int16)b.getWord();
	const int16 tag = (int16)b.getWord();

	if ((code == 2 || code == 3 || code == 4) && mode == 1) {
		// No enemy appears through the goggles: these records simply set their bits, and the
		// approach is forgotten, so a new choice is made back on the road.
		setBit((int16)b.getWord());
		_approachAnim = -1;
	} else if (code == 6 && sub == 38) {
		smlayer_drawSprite(dst, codecParam, 28, 48, 0, _iconsFont, 6);
		branchOffer(tag);
		iactGogglesText(dst, codecParam, 5000);
		// Tells sceneGoggles, which clears the flag at the end of its frame, to leave out the
		// sprite it draws when nothing is in view.
		_objectSeen = true;
	} else if (code == 6 && sub == 10) {
		smlayer_drawSprite(dst, codecParam, 28, 48, 0, _iconsFont, 6);
		iactGogglesText(dst, codecParam, 5001);
		_objectSeen = true;
		_exitSeenC = true;
	}
}

} // End of namespace Scumm
