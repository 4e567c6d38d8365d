// The small adventure played on the virtual clock with input at set times: every picture
// shown (with its time), every sample of the mixer and the world's state at the end, pinned
// by digests so that work on the main loop's waits keeps what the player sees and hears.
#include "simon_fixture.h"

#include "support/play_digest.h"

#include <cstdio>

using namespace SimonTest;
using namespace SimonData;

namespace {

struct Pin {
	const char *name;
	Edition edition;
	int row;
	// Digests of the pictures in order with their times, of the pictures alone, of the
	// samples and of the state at the end; the count of pictures.
	uint64_t pictures, order, samples, state;
	int shown;
};

// The waits sleep until the next tick rather than a slice at a time: a tick runs on its due
// time, not at the first 20 ms slice at or after it. So each picture shows up to 20 ms
// sooner than when the waits slept in slices (the pictures, their order and the state stay),
// and Simon 2's door creak, started by an animation script, starts 10 ms sooner.
const Pin kPins[] = {
	{"Simon1DosCd", kSimon1DosCd, kRowDosCd, 0x30061b644f7d7a89ULL, 0xccd7894cb8d03e07ULL, 0xceb08e61b857612bULL,
	 0x8e8a1701abe849a9ULL, 159},
	{"Simon2DosCd", kSimon2Talkie, kRowSimon2Talkie, 0x48bc8672a007c52cULL, 0xbf5c4c6941b94ffaULL, 0x9e3f27dda74067a9ULL,
	 0xba438d0190f0a4e1ULL, 131},
};

class PlayDigests : public EngineFixture, public testing::WithParamInterface<Pin> {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		// The music through the mixer, so that its samples are pinned too.
		set("music_driver", "adlib");
		set("language", "en");
		set("subtitles", "true");
		writeGame(adventureGame(GetParam().edition));
	}
	void TearDown() override {
		_system.onUpdateScreen = nullptr;
		_engine.reset();
		EngineFixture::TearDown();
	}

	std::function<void()> moveTo(int x, int y) {
		return [this, x, y]() { _system.pushMouse(OSystem::kEventMouseMove, x, y); };
	}
	std::function<void()> click(int x, int y) {
		return [this, x, y]() {
			_system.pushMouse(OSystem::kEventMouseMove, x, y);
			_system.pushMouse(OSystem::kEventLButtonDown, x, y);
			_system.pushMouse(OSystem::kEventLButtonUp, x, y);
		};
	}
	std::function<void()> click(const ScreenRect &r) { return click(r.midX(), r.midY()); }

	TestSupport::PlayDigest _digest;
	uint64_t _order = TestSupport::PlayDigest::kBasis;
	int _shown = 0;
};

TEST_P(PlayDigests, PicturesSamplesAndStateOfAPlay) {
	const AdventureLayout &l = adventureLayout(GetParam().edition);
	Simon::SimonEngine *vm = makeEngine(GetParam().row);
	_system.onUpdateScreen = [this]() {
		const uint64_t before = _digest.last;
		_digest.shown(_system);
		if (_digest.last != before) {
			_order = TestSupport::PlayDigest::fold(_order, (uint32_t)_digest.last ^ (uint32_t)(_digest.last >> 32));
			_shown++;
		}
	};
	// Input comes 10 ms after a multiple of 450 ms, just after a tick of both games (50 ms in
	// Simon 1, 45 in Simon 2). A tick sees the input that came before its due time, where the
	// slices saw only what came before the slice ahead of it; input in the 20 ms before a
	// tick may be seen a frame sooner, which input just after a tick never is.
	const std::vector<std::pair<uint32, std::function<void()>>> actions = {
	    {1360, moveTo(300, 100)},
	    {1810, click(300, 100)},
	    {4960, moveTo(l.pickUpVerb.midX(), l.pickUpVerb.midY())},
	    {5410, click(l.pickUpVerb)},
	    {5860, moveTo(l.key.midX(), l.key.midY())},
	    {6310, click(l.key)},
	    {11710, click(l.lookVerb)},
	    {12160, click(l.firstIcon)},
	    {17110, click(l.useVerb)},
	    {17560, click(l.firstIcon)},
	    {18010, click(l.door)},
	    {21160, click(l.door)},
	    {22060, moveTo(160, 60)},
	};
	const uint32 end = 30010;
	// 10 ms of the mixer's output at each timer tick, as the audio device takes it.
	std::vector<int16> out((size_t)(_platform->outputRate / 100) * 2);
	EXPECT_EQ(actions.size(), runGame(vm, end, actions, [&]() {
		_platform->mix((byte *)out.data(), (int)(out.size() * sizeof(int16)));
		_digest.heard(out.data(), out.size());
	}));

	uint64_t state = TestSupport::PlayDigest::kBasis;
	auto fold = [&](int v) { state = TestSupport::PlayDigest::fold(state, (uint32_t)v); };
	for (int i = 0; i < 256; i++)
		fold(vm->_variableArray[i]);
	for (int item = 1; item <= l.gardenItem; item++) {
		fold(vm->derefItem(item)->parent);
		fold(vm->derefItem(item)->state);
	}
	for (const Simon::VgaSpriteSlot &s : vm->_spriteList) {
		if (!s.id)
			break;
		for (int v : {(int)s.id, (int)s.zone, (int)s.image, (int)s.x, (int)s.y, (int)s.flags, (int)s.palette})
			fold(v);
	}
	fold((int)vm->_vgaFrameCount);
	fold((int)_system.millis);

	// The play went where its clicks lead: the key taken, the door opened, the garden.
	EXPECT_EQ(1, vm->derefItem(l.keyItem)->parent);
	EXPECT_EQ(1, vm->derefItem(l.doorItem)->state);
	EXPECT_EQ(l.gardenItem, vm->derefItem(1)->parent);
	const Pin &p = GetParam();
	if (p.pictures != _digest.pictures || p.order != _order || p.samples != _digest.samples || p.state != state)
		std::printf("%s: 0x%llxULL, 0x%llxULL, 0x%llxULL, 0x%llxULL, %d\n", p.name, (unsigned long long)_digest.pictures,
		            (unsigned long long)_order, (unsigned long long)_digest.samples, (unsigned long long)state, _shown);
	EXPECT_EQ(p.pictures, _digest.pictures);
	EXPECT_EQ(p.order, _order);
	EXPECT_EQ(p.samples, _digest.samples);
	EXPECT_EQ(p.state, state);
	EXPECT_EQ(p.shown, _shown);
}

INSTANTIATE_TEST_SUITE_P(Releases, PlayDigests, testing::ValuesIn(kPins),
                         [](const testing::TestParamInfo<Pin> &info) { return std::string(info.param.name); });

} // End of anonymous namespace
