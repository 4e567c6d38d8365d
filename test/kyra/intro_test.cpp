// The intro of a built floppy and CD game played headless with its music on the AdLib
// driver: the mixed output is not silent and is the same on every run, and Escape cuts the
// intro short into room 5.
#include "kyra/kyra.h"

#include "kyra_fixture.h"
#include "sound/midi_fixtures.h"
#include "support/recording_system.h"

#include <gtest/gtest.h>

#include <vector>

namespace intro_test {

// INTRO.XMI: three songs; the intro plays song 2, a tune of forty notes on two channels.
MidiTest::Bytes introMusic() {
	MidiTest::Bytes tune = {0xC0, 0, 0xB0, 7, 110, 0xC1, 33, 0xB1, 7, 100};
	for (int n = 0; n < 40; ++n) {
		tune.insert(tune.end(), {0x90, (byte)(60 + n % 12), 100, 40, 0x91, (byte)(36 + n % 5), 90, 60});
		tune.push_back(30);
	}
	tune.insert(tune.end(), {0xFF, 0x2F, 0x00});
	const MidiTest::Bytes silence = {10, 0xFF, 0x2F, 0x00};
	return MidiTest::xmidiDirectory({silence, silence, tune});
}

class KyraIntroTest : public KyraTest::EngineFixture {
protected:
	struct Heard {
		uint64_t digest = 1469598103934665603ull;
		uint64_t loud = 0;
		int room = -1;
	};
	// Runs the edition from the start with the AdLib driver, pulling the mixer every 10 ms of
	// the clock; Escape from 3 s on, every half second.
	Heard play(const KyraTest::EditionFolder &edition) {
		writeGame(edition);
		EXPECT_TRUE(MidiTest::writeFile(_game.file("INTRO.XMI"), introMusic()));
		set("path", _game.path() + "/");
		set("music_driver", "adlib");
		_engine.reset(new Kyra::KyraEngine(_detector.get(), &_system, _table));
		EXPECT_EQ(0, _engine->init(*_detector));
		// The platform the engine's mixer plays on.
		TestSupport::RecordingSystem &audio = *(TestSupport::RecordingSystem *)OSystem::instance();
		Heard heard;
		std::vector<int16_t> buffer(2 * (audio.outputRate / 100));
		const uint32_t start = _system.millis;
		_system.afterTick = [&] {
			if (audio.mix((byte *)buffer.data(), (int)buffer.size() * 2))
				for (int16_t v : buffer) {
					heard.digest = (heard.digest ^ (uint16_t)v) * 1099511628211ull;
					heard.loud += v > 256 || v < -256;
				}
			const uint32_t t = _system.millis - start;
			if (t >= 3000 && t % 500 == 0 && t < 12000)
				key(27);
		};
		EXPECT_EQ(0, _engine->run());
		_system.afterTick = nullptr;
		heard.room = _engine->_currentRoom;
		_engine.reset();
		_system.reset();
		_system.events.clear();
		return heard;
	}
};

TEST_F(KyraIntroTest, TheMusicPlaysTheSameOnEveryRun) {
	for (const KyraTest::EditionFolder &edition : {KyraTest::floppyEdition(), KyraTest::cdEdition()}) {
		SCOPED_TRACE(edition.checkFile);
		const Heard first = play(edition);
		const Heard second = play(edition);
		EXPECT_GT(first.loud, 1000u) << "the AdLib driver plays the intro's tune";
		EXPECT_EQ(first.digest, second.digest);
		EXPECT_EQ(first.loud, second.loud);
		EXPECT_EQ(5, first.room) << "Escape ends the intro and the game goes on in room 5";
	}
}

} // End of namespace intro_test
