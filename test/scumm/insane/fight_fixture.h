// INSANE fight tests: a built Full Throttle with short digital sounds as resources 1 to 24,
// the sprite fonts in its folder, the parameter array, and an action-sequence object with a
// video player that records the switches it is asked for.
#ifndef TEST_SCUMM_INSANE_FIGHT_FIXTURE_H
#define TEST_SCUMM_INSANE_FIGHT_FIXTURE_H

#include "scumm/actor.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/insane/insane.h"
#include "scumm/scumm_v6.h"
#include "scumm/smush/smush_font.h"
#include "scumm/smush/smush_player.h"
#include "support/scumm/digital.h"
#include "support/scumm/nut.h"

#include "../imuse_digi/digi_fixture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ScummTest {

class FightFixture : public DigiFixture {
protected:
	enum { kParamArray = 233, kSounds = 24 };
	using Insane = Scumm::Insane;

	void SetUp() override {
		DigiFixture::SetUp();
		std::map<int, std::string> sounds;
		for (int i = 1; i <= kSounds; i++) {
			ScummTestData::DigiSound s;
			s.regions.push_back({0, 88200});
			s.samples = ScummTestData::be16Samples(ScummTestData::squareWaveSamples(44100, 10 + i, 1000));
			sounds[i] = sizedImus(ScummTestData::imusSound(s));
		}
		std::vector<ScummTestData::NutGlyph> glyphs;
		for (int c = 0; c < 32; c++)
			glyphs.push_back(ScummTestData::nutGlyph(1, 4, 4, 1));
		const std::string font = ScummTestData::nutFont(glyphs);
		ScummTestData::Files files;
		for (const char *name : {"bencut.nut", "bensgogg.nut", "icons.nut", "icons2.nut"})
			files.push_back({name, font});
		_e = startDigi("ft", sounds, files);
		_v6 = static_cast<Scumm::ScummEngine_v6 *>(_e);
		_v6->defineArray(kParamArray, Scumm::ScummEngine_v6::kArrayTypeInt, 0, 400);
		_in.reset(new Insane(_e));
		_in->_paramArray = kParamArray;
		_player.reset(new Scumm::SmushPlayer(_e, 12));
		_in->_smushPlayer = _player.get();
		// Lines of prop sequences look their texts up; every id answers "unknown string".
		char noText[1] = {0};
		_player->_strings = new Scumm::StringResource();
		_player->_strings->init(noText, 0);
		_in->_sceneRoom = _e->_currentRoom;
		_in->_parkRoom = 0;
		_e->_randomSource.setSeed(7);
	}
	void TearDown() override {
		if (_in)
			_in->_smushPlayer = nullptr;
		_in.reset();
		_player.reset();
		DigiFixture::TearDown();
	}

	// A fight against enemy e as the scene set-up gives it, the player armed with weapon w.
	void fight(int enemy, int weapon = 6) {
		_in->_currentScene = 3;
		_in->_currentEnemy = enemy;
		_in->setEnemyCostumes();
		Insane::FighterRecord &p = ben();
		for (int i = 0; i < Insane::kWeapons; i++)
			p.inventory[i] = i == weapon || i == 5 || i == 6;
		p.weapon = weapon;
	}

	// The enemy d pixels to the right of the player.
	void apart(int d = 100) {
		ben().x = 100;
		foe().x = 100 + d;
	}

	Insane::FighterRecord &ben() { return _in->_fighters[0]; }
	Insane::FighterRecord &foe() { return _in->_fighters[1]; }

	int param(int i) { return _in->readParam(i); }
	void setParam(int i, int v) { _in->writeParam(i, v); }
	// Sound parameter p plays resource r (1..kSounds); unmapped parameters name no sound.
	void mapSound(int p, int r) { setParam(p, r); }
	// Maps each sound parameter to its own resource, in the order given.
	void mapSounds(const std::vector<int> &params) {
		int r = 1;
		for (int p : params)
			mapSound(p, r++);
	}
	// Whether parameter p's sound has a track that was started and not asked to stop (a stop
	// takes effect at iMUSE's next mixing step).
	bool playing(int p) {
		const int res = param(p);
		if (res == 0)
			return false;
		for (const Scumm::IMuseDigital::Track *t : _e->_imuseDigitalPlayer->_tracks)
			if (t->used && t->soundId == res && !t->stopRequested)
				return true;
		return false;
	}
	// Every sound stopped and its track released, as the mixing steps do it.
	void stopAll() {
		Scumm::IMuseDigital *imuse = _e->_imuseDigitalPlayer;
		imuse->stopAllSounds();
		for (int k = 0; k < 20; k++) {
			imuse->callback();
			imuse->flushTracks();
		}
	}
	// The file the player was last asked to switch to.
	std::string switchedTo() const { return _player->_seekFile.c_str(); }

	void holdKey(int key, bool down) { _e->_keyHeldMap[key] = down; }

	Scumm::ScummEngine *_e = nullptr;
	Scumm::ScummEngine_v6 *_v6 = nullptr;
	std::unique_ptr<Scumm::SmushPlayer> _player;
	std::unique_ptr<Insane> _in;
};

} // End of namespace ScummTest

#endif
