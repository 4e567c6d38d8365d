// INSANE tests: a built Full Throttle (or its PC demo) with the action sequences' data files,
// its parameter array, and a SMUSH player in INSANE mode that the tests step.
#ifndef TEST_SCUMM_INSANE_INSANE_FIXTURE_H
#define TEST_SCUMM_INSANE_INSANE_FIXTURE_H

#include "scumm/insane/insane.h"
#include "scumm/scumm_v6.h"
#include "scumm/smush/chunk.h"
#include "support/scumm/insane.h"

#include "../smush/smush_fixture.h"

#include <cstring>
#include <memory>
#include <string>

namespace ScummTest {

class InsaneFixture : public SmushFixture {
protected:
	// The game with its data files (all of them unless told otherwise; files the test wrote
	// first stay) and the parameter array, every element 0.
	Scumm::Insane *startFt(bool demo = false, bool ticking = false, bool dataFiles = true) {
		if (dataFiles)
			for (const auto &f : ScummTestData::insaneDataFiles())
				if (!_game->exists(f.first))
					writeFile(f.first, f.second);
		writeFonts("ft");
		if (!_game->exists("mineroad.trs"))
			writeFile("mineroad.trs", ScummTestData::trsFile({{5000, "an object"}, {5001, "the exit"}, {114, "first"},
		                                                   {115, "second"}}));
		_e = ticking ? startTicking("ft") : startGame("ft");
		if (demo) {
			// The PC demo's engine, and its INSANE made as the engine makes it.
			_e->_gameFeatures |= Scumm::GF_DEMO_VERSION;
			_e->_gamePlatform = Common::kPlatformPC;
			delete _e->_insaneLogic;
			_e->_insaneLogic = new Scumm::Insane(_e);
		}
		_v6 = static_cast<Scumm::ScummEngine_v6 *>(_e);
		_array = demo ? 232 : 233;
		_v6->defineArray(_array, Scumm::ScummEngine_v6::kArrayTypeInt, 0, 400);
		_ins = _e->_insaneLogic;
		_ins->_paramArray = _array;
		return _ins;
	}
	void param(int i, int v) { _v6->writeArray(_array, 0, i, v); }
	int param(int i) { return _v6->readArray(_array, 0, i); }

	// A player in INSANE mode on the video (written first when given), as runScene makes it,
	// attached to INSANE; the tests step it.
	Scumm::SmushPlayer *attach(const char *name = "minedriv.san", const std::string &video = "") {
		if (!video.empty())
			writeFile(name, video);
		else if (!_game->exists(name))
			writeFile(name, ScummTestData::actionVideo({{}, {}, {}}));
		_ins->_smushPlayer = nullptr;
		_player.reset(new Scumm::SmushPlayer(_e, 12));
		_player->setInsaneMode(true);
		_player->_seekFile = name;
		_player->_seekPos = 0;
		_player->setupAnim(name);
		_player->init();
		// The size the first frame object gives; the built videos have none.
		_player->_width = 320;
		_player->_height = 200;
		_ins->_smushPlayer = _player.get();
		return _player.get();
	}

	// One IACT or SKIP chunk handed to INSANE as the player hands it.
	void iact(const std::vector<int> &words, byte *dst = nullptr) {
		std::string c = ScummTestData::insaneIact(words);
		Scumm::MemoryChunk chunk((byte *)&c[0]);
		_ins->dispatchIACT(dst ? dst : _player->_dst, 0, 0, 0, chunk, 0, 0);
	}
	void skipChunk(std::string c) {
		Scumm::MemoryChunk chunk((byte *)&c[0]);
		_ins->handleSkipChunk(chunk);
	}

	// The file the player was told to switch to, "" when none.
	std::string jumpedTo() const { return _player->_seekPos >= 0 ? _player->_seekFile.c_str() : "(none)"; }
	void clearJump() {
		_player->_seekPos = -1;
		_player->_seekFile = "";
	}

	void TearDown() override {
		if (_ins)
			_ins->_smushPlayer = nullptr;
		SmushFixture::TearDown();
	}

	Scumm::ScummEngine *_e = nullptr;
	Scumm::ScummEngine_v6 *_v6 = nullptr;
	Scumm::Insane *_ins = nullptr;
	int _array = 233;
};

} // End of namespace ScummTest

#endif
