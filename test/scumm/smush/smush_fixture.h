// SMUSH tests: a version 7 or 8 game in a room, its folder holding the files a test writes.
#ifndef TEST_SCUMM_SMUSH_SMUSH_FIXTURE_H
#define TEST_SCUMM_SMUSH_SMUSH_FIXTURE_H

#include "common/timer.h"
#include "scumm/scumm.h"
#include "scumm/smush/smush_player.h"
#include "support/scumm/image.h"
#include "support/scumm/nut.h"
#include "support/scumm/smush.h"
#include "support/ticking_system.h"

#include "../scumm_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace ScummTest {

class SmushFixture : public ScummFixture {
protected:
	// The Dig (320x200) unless another game is named; version 8 games are 640x480.
	Scumm::ScummEngine *startGame(const char *gameid = "dig") {
		const std::string id = gameid;
		const int version = id == "comi" ? 8 : 7;
		Scumm::ScummEngine *e = version == 8 ? enterRoom(8, gameid, ScummTestData::minimalRoom(8, 640, 480))
		                                     : enterRoom(7, gameid, ScummTestData::minimalRoom(7, 320, 200));
		return e;
	}
	void writeFile(const std::string &name, const std::string &data) { _game->writeFile(name, data); }

	// The game on the ticking platform, whose sleeps run the timer as its thread would.
	Scumm::ScummEngine *startTicking(const char *gameid = "dig") {
		const std::string id = gameid;
		const int version = id == "comi" ? 8 : 7;
		ScummTestData::Game game(version);
		game.addRoom(1, 1, version == 8 ? ScummTestData::minimalRoom(8, 640, 480) : ScummTestData::minimalRoom(7, 320, 200));
		if (version == 8)
			game.addResource(ScummTestData::kRoomScriptResource, 1, 1, ScummTestData::block("RMSC", ""));
		_timer.reset();
		_timer.reset(new Common::Timer(&_ticking));
		Scumm::ScummEngine *e = startBuilt(game, gameid, 0, &_ticking);
		withoutConsole(e);
		e->startScene(1);
		return e;
	}

	// Subtitle fonts of the game in its folder: 128 glyphs of 4x6 pixels of value 1
	// (glyph 'i' 2 wide), and per game the files the player loads.
	void writeFonts(const char *gameid = "dig") {
		std::vector<ScummTestData::NutGlyph> glyphs;
		for (int c = 0; c < 128; c++)
			glyphs.push_back(ScummTestData::nutGlyph(21, c == 'i' ? 2 : 4, 6, 1));
		const std::string font = ScummTestData::nutFont(glyphs);
		const std::string id = gameid;
		if (id == "ft") {
			for (const char *name : {"scummfnt.nut", "techfnt.nut", "titlfnt.nut", "specfnt.nut"})
				writeFile(name, font);
		} else {
			for (int i = 0; i < 5; i++)
				writeFile("font" + std::to_string(i) + ".nut", font);
		}
	}

	// A player set up as play sets it up, without its loop: frame steps are the test's.
	Scumm::SmushPlayer *openVideo(Scumm::ScummEngine *e, const char *name, int speed = 12) {
		_player.reset(new Scumm::SmushPlayer(e, speed));
		_player->_seekFile = name;
		_player->_seekPos = 0;
		_player->setupAnim(name);
		_player->init();
		return _player.get();
	}
	// The frame the player drew, _width x _height.
	ScummTestData::Pixels picture() const {
		return ScummTestData::Pixels(_player->_dst, _player->_dst + _player->_width * _player->_height);
	}

	TestSupport::TickingSystem _ticking;
	std::unique_ptr<Scumm::SmushPlayer> _player;

	void TearDown() override {
		_player.reset();
		ScummFixture::TearDown();
	}
};

} // End of namespace ScummTest

#endif
