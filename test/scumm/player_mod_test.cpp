// The Amiga sample-channel mixer: volumes and pans, rates, loops, the update clock however
// the mix is split, the channel limit, and channel id 0.
#include "scumm/player_mod.h"

#include "chip_player_fixture.h"

#include <cstdlib>
#include <memory>

namespace ScummTest {
namespace player_mod_test {

const int kRate = 22050;

// A malloc'd square wave of period samples, amplitude a.
void *square(int size, int period, int a) {
	int8 *p = (int8 *)malloc(size);
	for (int i = 0; i < size; i++)
		p[i] = (int8)((i % period) < period / 2 ? a : -a);
	return p;
}

void *constant(int size, int value) {
	int8 *p = (int8 *)malloc(size);
	memset(p, value, size);
	return p;
}

class PlayerMODTest : public ChipPlayerFixture {
protected:
	void SetUp() override {
		ChipPlayerFixture::SetUp();
		_e = engineFor("maniac", "amiga", 2);
		_m.reset(new Scumm::Player_MOD(_e->_mixer));
	}
	void TearDown() override {
		_m.reset();
		ChipPlayerFixture::TearDown();
	}
	// Interleaved frames.
	std::vector<int16> frames(int n) {
		std::vector<int16> out(2 * n);
		EXPECT_EQ(_m->readBuffer(out.data(), 2 * n), 2 * n);
		return out;
	}
	static void tick(void *param) { ++*(int *)param; }

	Scumm::ScummEngine *_e = nullptr;
	std::unique_ptr<Scumm::Player_MOD> _m;
};

TEST_F(PlayerMODTest, PanSplitsTheVolumeBetweenTheSides) {
	struct Case {
		int pan;
		double left, right; // of the level at pan 0
	};
	const Case cases[] = {{0, 1, 1}, {-127, 2, 0}, {127, 0, 2}, {-64, 1.5, 0.5}};
	// A DC level that stays inside the 16-bit range at twice the volume.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.pan);
		_m->startChannel(1, constant(4000, 40), 4000, kRate, 128, 0, 4000, (int8)c.pan);
		std::vector<int16> f = frames(100);
		const double unit = 40 * 256 * 128 / 256.0;
		EXPECT_NEAR(f[100], c.left * unit, unit * 0.02 + 2);
		EXPECT_NEAR(f[101], c.right * unit, unit * 0.02 + 2);
		_m->stopChannel(1);
	}
}

TEST_F(PlayerMODTest, RatesLoopsAndStops) {
	// 100 samples a period at 11025 Hz: 110.25 Hz, an octave up at 22050.
	_m->startChannel(7, square(2000, 100, 100), 2000, 11025, 255, 0, 2000);
	std::vector<int16> a = frames(kRate), mono;
	for (size_t i = 0; i < a.size(); i += 2)
		mono.push_back(a[i]);
	EXPECT_NEAR(pitch(mono, kRate), 110.25, 1.0); // a whole second: the loop keeps it going
	_m->setChannelRate(7, 22050);
	std::vector<int16> b = frames(kRate / 2);
	mono.clear();
	for (size_t i = 0; i < b.size(); i += 2)
		mono.push_back(b[i]);
	EXPECT_NEAR(pitch(mono, kRate), 220.5, 2.0);
	_m->setChannelVolume(7, 0);
	EXPECT_LT(level(frames(100)), 1.0);
	_m->setChannelVolume(7, 255);
	_m->stopChannel(7);
	EXPECT_LT(level(frames(100)), 1.0);
	// Without a loop the sample ends and the channel goes silent.
	_m->startChannel(8, square(500, 50, 100), 500, kRate, 255);
	frames(600);
	EXPECT_LT(level(frames(100)), 1.0);
	// Unknown ids are ignored.
	_m->setChannelVolume(99, 10);
	_m->setChannelPan(99, 10);
	_m->setChannelRate(99, 1000);
	_m->stopChannel(99);
}

TEST_F(PlayerMODTest, UpdateRunsOncePerPeriodHoweverTheMixIsSplit) {
	struct Case {
		std::vector<int> requests; // frames per readBuffer
		std::vector<int> calls;    // calls made after each
	};
	// 22050 / 60 = 367 frames a period.
	const Case cases[] = {
	    {{512, 512}, {2, 3}},
	    {{1, 366, 1, 1}, {1, 1, 2, 2}},
	    {{367, 367, 367}, {1, 2, 3}},
	    {{2000}, {6}},
	};
	for (const Case &c : cases) {
		int calls = 0;
		_m.reset(new Scumm::Player_MOD(_e->_mixer));
		_m->setUpdateProcedure(tick, &calls, 60);
		for (size_t i = 0; i < c.requests.size(); i++) {
			frames(c.requests[i]);
			EXPECT_EQ(calls, c.calls[i]) << "after request " << i;
		}
		_m->clearUpdateProcedure();
		frames(1000);
		EXPECT_EQ(calls, c.calls.back());
	}
}

TEST_F(PlayerMODTest, TwentyFifthChannelIsDroppedAndTheRestPlay) {
	for (int i = 1; i <= 24; i++)
		_m->startChannel(i, constant(1000, 1), 1000, kRate, 255, 0, 1000);
	const int16 before = frames(10)[0];
	// Its sample is freed (the leak checker watches).
	_m->startChannel(25, constant(1000, 100), 1000, kRate, 255, 0, 1000);
	EXPECT_EQ(frames(10)[0], before);
	_m->stopChannel(3);
	_m->startChannel(26, constant(1000, 1), 1000, kRate, 255, 0, 1000);
	EXPECT_EQ(frames(10)[0], before);
}

TEST_F(PlayerMODTest, ChannelIdZeroIsFatal) {
	withoutConsole(_e);
	EXPECT_DEATH(_m->startChannel(0, constant(10, 1), 10, kRate, 255), "attempted to start channel id 0");
	EXPECT_DEATH(_m->stopChannel(0), "attempted to stop channel id 0");
	EXPECT_DEATH(_m->setChannelVolume(0, 1), "attempted to set volume for channel id 0");
	EXPECT_DEATH(_m->setChannelPan(0, 1), "attempted to set pan for channel id 0");
	EXPECT_DEATH(_m->setChannelRate(0, 1), "attempted to set frequency for channel id 0");
}

TEST_F(PlayerMODTest, BadLoopsAndRatesAreConfined) {
	// A loop past the sample plays it once; rates outside what converters take are held.
	_m->startChannel(1, square(300, 30, 50), 300, kRate, 255, 100, 5000);
	_m->startChannel(2, square(300, 30, 50), 300, 0, 255, 0, 300);
	_m->startChannel(3, square(300, 30, 50), 300, 200000, 255, 0, 300);
	frames(kRate);
	_m->setChannelRate(2, -5);
	frames(100);
}

} // End of namespace player_mod_test
} // End of namespace ScummTest
