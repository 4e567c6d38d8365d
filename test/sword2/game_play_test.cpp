// The small adventure of the test data builder played from start to end through the
// engine's main loop, as a player would: the pointer over the key and its label, a click that
// walks George to it and takes it, his line spoken under a subtitle, the inventory, a save through the system bar's dialog, the
// quit question, a new engine on the folder restoring through the start dialog, the key used
// on the door, the walk into the yard and the credits the script rolls at the end. Each step
// checks the frame the platform got, George's place and frame, the text, the inventory, the
// effects on the mixer and the music that plays.
#include "common/endian.h"
#include "sword2/controls.h"
#include "sword2/logic.h"
#include "sword2/mouse.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "sword2/sound.h"

#include "support/sword2/adventure.h"
#include "support/sword2/graphics.h"
#include "support/sword2/panel.h"
#include "sword2_fixture.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <unistd.h>
#include <cstring>

namespace Sword2Test {
namespace game_play_test {

using namespace Sword2Data;

const int16 kGeorgeGraph = 8, kGeorgeMega = 20;
const int kTop = 40; // the game area's first screen row

class Sword2AdventureTest : public Sword2Fixture {
protected:
	void SetUp() override {
		Sword2Fixture::SetUp();
		clearStoredOptions();
		_system.afterTick = [this] { feed(); };
		set("subtitles", "true");
	}
	void TearDown() override {
		_system.afterTick = nullptr;
		Sword2::SaveRestoreDialog::_firstSlotShown = 0;
		_engine.reset();
		Sword2Fixture::TearDown();
	}
	// A new engine on the folder as it stands, set up (init runs the start dialog when a
	// save exists, with the input queued for it).
	void startOnFolder() {
		_engine.reset();
		_detector->_game.gameid = "sword2";
		_detector->_game.features = 0x40000000;
		_detector->_targetName = "sword2";
		_engine.reset(new Sword2::Sword2Engine(_detector.get(), &_system));
		Common::setErrorFormatter(nullptr);
		ASSERT_EQ(_engine->init(*_detector), 0);
	}
	void pass() { _engine->runMainLoopPass(); }
	void passes(int n) {
		for (int i = 0; i < n; i++)
			pass();
	}
	// Passes until done holds, at most limit; false when it never did.
	bool passUntil(int limit, const std::function<bool()> &done) {
		for (int i = 0; i < limit; i++) {
			if (done())
				return true;
			pass();
		}
		return done();
	}
	// The pointer to a screen position; a click there.
	void point(int x, int y) {
		_system.pushMouse(OSystem::kEventMouseMove, x, y);
		// Seen at the next cycle; from one hot zone straight onto another the pointer
		// disappears for a cycle first.
		passes(3);
	}
	void clickAt(int x, int y) {
		_system.pushMouse(OSystem::kEventMouseMove, x, y);
		_system.pushMouse(OSystem::kEventLButtonDown, x, y);
		pass();
	}

	// Input a dialog's own loop meets, one piece every 40 ms.
	void dialogClick(int x, int y) {
		_script.push_back([=] { _system.pushMouse(OSystem::kEventMouseMove, x, y); });
		_script.push_back([=] { _system.pushMouse(OSystem::kEventLButtonDown, x, y); });
		_script.push_back([=] { _system.pushMouse(OSystem::kEventLButtonUp, x, y); });
	}
	void dialogType(const std::string &text) {
		for (char c : text)
			_script.push_back([=] { _system.pushKey(c, (uint16)(uint8)c); });
	}
	void feed() {
		if (!_engine)
			return;
		// The sound device plays 10 ms a tick, as the audio thread would.
		if (_mixing) {
			int16 out[220 * 2];
			static_cast<TestSupport::RecordingSystem *>(OSystem::instance())->mix((byte *)out, sizeof(out));
			for (int16 v : out)
				_loudSamples += v > 500 || v < -500;
		}
		if (_engine->_eventMask != 0)
			return;
		_menuMusic |= _engine->_sound->_loopingMusicId == kMenuMusic;
		// A dialog still open long after its input ran out is told the program quits.
		if (_script.empty()) {
			if (++_idleTicks == 2000)
				_system.pushMouse(OSystem::kEventQuit, 0, 0);
			return;
		}
		_idleTicks = 0;
		if (++_ticks % 4)
			return;
		std::function<void()> next = _script.front();
		_script.pop_front();
		next();
	}

	int32 var(uint32 n) { return _engine->_logic->readVar(n); }
	byte *george() { return _engine->_resman->openResource(8) + 44 + 44 + 4; }
	void done() { _engine->_resman->closeResource(8); }
	Sword2::MegaRecord mega() {
		Sword2::MegaRecord m(george() + kGeorgeMega);
		done();
		return m;
	}
	uint32 frame() {
		const uint32 f = (uint32)Sword2::GraphicRecord(george() + kGeorgeGraph).getAnimPc();
		done();
		return f;
	}
	byte pixel(int x, int worldY) { return _system.pixel(x, worldY + kTop); }
	// The colours of a screen rectangle.
	std::set<byte> colours(int x, int y, int w, int h) {
		std::set<byte> s;
		for (int j = y; j < y + h; j++)
			for (int i = x; i < x + w; i++)
				s.insert(_system.pixel(i, j));
		return s;
	}
	uint32 checksum(int x, int y, int w, int h) {
		uint32 sum = 0;
		for (int j = y; j < y + h; j++)
			for (int i = x; i < x + w; i++)
				sum = sum * 31 + _system.pixel(i, j);
		return sum;
	}
	// The rows of a room that nothing stands in front of show its picture: the wall above
	// the door's top, the floor's tiles of two colours below the key.
	int roomPictureMisses(int wall, int floor, int split) {
		int misses = 0;
		for (int y = 0; y < std::min<int>(split, kDoorY); y++)
			for (int x = 0; x < 640; x++)
				misses += pixel(x, y) != wall;
		for (int y = kKeyY + kKeyH + 2; y < 400; y++)
			for (int x = 0; x < 640; x++)
				misses += pixel(x, y) != floor + ((x / 64 + y / 50) & 1);
		return misses;
	}
	// The pieces the mixer plays: effects by resource, and the music slots' tunes.
	bool effectPlays(uint32 res) {
		for (int i = 0; i < 16; i++) {
			const Sword2::QueuedEffect &e = _engine->_sound->fxEntry(i);
			if (e.resource == res && _engine->_mixer->isSoundHandleActive(e.handle))
				return true;
		}
		return false;
	}
	// Stereo frames of the mixer's output; how many of them are loud.
	int loudFrames(int frames) {
		std::vector<int16_t> out(frames * 2);
		static_cast<TestSupport::RecordingSystem *>(OSystem::instance())->mix((byte *)out.data(), frames * 4);
		int n = 0;
		for (int16_t s : out)
			n += s > 500 || s < -500;
		return n;
	}

	std::deque<std::function<void()>> _script;
	int _ticks = 0, _idleTicks = 0;
	bool _mixing = true, _menuMusic = false;
	long _loudSamples = 0;
};

TEST_F(Sword2AdventureTest, PlayedFromTheCellarThroughASaveToTheCredits) {
	start(adventureGame());
	ASSERT_TRUE(passUntil(60, [&] { return pixel(20, 20) == kCellarWall; }));
	passes(10);

	// The cellar: wall and floor, the door shut, the key on the floor, George at the start.
	EXPECT_EQ(roomPictureMisses(kCellarWall, kCellarFloorColour, 200), 0);
	EXPECT_EQ(pixel(kKeyX + 5, kKeyY + 3), kKeyColour);
	EXPECT_EQ(pixel(kDoorX + 20, kDoorY + 50), kDoorClosedColour);
	EXPECT_EQ(mega().getFeetX(), kStartFeetX);
	EXPECT_EQ(mega().getFeetY(), kStartFeetY);
	EXPECT_EQ(frame(), 96u + 2);
	EXPECT_EQ(pixel(kStartFeetX, kStartFeetY - 10), 1 + (96 + 2) % 200);
	EXPECT_EQ(_engine->_sound->_loopingMusicId, (uint32)kCellarMusic);
	loudFrames(22050);
	EXPECT_GT(loudFrames(4410), 1000);

	// The pointer over the key: the hand and the key's label in the font.
	point(kKeyX + 10, kTop + kKeyY + 4);
	EXPECT_EQ(_engine->_mouse->getTouching(), (uint32)kKeyObject);
	EXPECT_EQ(_engine->_mouse->getPointerRes(), (uint32)kHandPointer);
	pass();
	std::set<byte> label = colours(kKeyX + 10 + 10, kTop + kKeyY + 4 - 10 - kFontGlyphHeight - 4, 60, kFontGlyphHeight + 8);
	EXPECT_TRUE(label.count(184)) << "no label over the key";

	// A click takes it: George walks there frame by frame, it clinks and leaves the floor.
	clickAt(kKeyX + 10, kTop + kKeyY + 4);
	std::vector<int> xs;
	std::set<uint32> frames;
	ASSERT_TRUE(passUntil(400, [&] {
		xs.push_back(mega().getFeetX());
		frames.insert(frame());
		return var(kVarKeyTaken) == 1;
	}));
	EXPECT_GT(frames.size(), 4u);
	for (size_t i = 1; i < xs.size(); i++)
		EXPECT_LE(abs(xs[i] - xs[i - 1]), 8);
	EXPECT_EQ(mega().getFeetX(), kKeyStandX);
	EXPECT_EQ(mega().getFeetY(), kKeyStandY);
	EXPECT_TRUE(effectPlays(kClinkFx));
	passes(3);
	EXPECT_NE(pixel(kKeyX + 5, kKeyY + 3), kKeyColour);

	// He says so: his voice on the speech channel, the subtitle over his head in his pen,
	// both gone when the line is over and he is the player's again.
	passes(2);
	EXPECT_TRUE(_engine->_mixer->isSoundHandleActive(_engine->_sound->speechHandle()));
	EXPECT_TRUE(colours(kKeyStandX - 80, kTop + kKeyStandY - 30 - 40, 160, 40).count(kSpeechPen)) << "no subtitle";
	EXPECT_TRUE(_engine->_mouse->isPointerOff());
	// His mouth moves while he talks.
	std::set<byte> mouth;
	ASSERT_TRUE(passUntil(100, [&] {
		mouth.insert(pixel(kKeyStandX, kKeyStandY - 10));
		return !_engine->_mouse->isPointerOff();
	}));
	for (int f = 0; f < 4; f++)
		EXPECT_TRUE(mouth.count(kTalkColour + f)) << f;
	passes(2);
	EXPECT_EQ(frame(), 96u + 4);
	EXPECT_FALSE(_engine->_mixer->isSoundHandleActive(_engine->_sound->speechHandle()));
	EXPECT_FALSE(colours(0, kTop, 640, 400).count(kSpeechPen));

	const uint32 cellar = checksum(0, kTop, 640, 400);

	// The inventory holds it.
	point(30, 460);
	passes(30);
	EXPECT_EQ(_engine->_mouse->getMenuStatus(Sword2::kMenuBottom), Sword2::kMenuShown);
	EXPECT_EQ(_system.pixel(30, 455), 0xfd);
	point(320, kTop + 200);
	passes(30);

	// Saved through the system bar into slot 0, then the quit question answered yes.
	const int savedX = mega().getFeetX(), savedY = mega().getFeetY();
	dialogClick(200, 72 + 10);
	dialogType("Cellar");
	dialogClick(140, 385);
	point(114, 20);
	passes(30);
	EXPECT_EQ(_engine->_mouse->getMenuStatus(Sword2::kMenuTop), Sword2::kMenuShown);
	clickAt(114, 20);
	passes(2);
	EXPECT_TRUE(_script.empty());
	char description[64];
	ASSERT_EQ(_engine->getSaveDescription(0, description), 0u);
	EXPECT_STREQ(description, "Cellar");
	EXPECT_EQ(access((dir() + "/sword2.000").c_str(), R_OK), 0);
	dialogClick(250, 222);
	point(74, 20);
	clickAt(74, 20);
	passes(2);
	EXPECT_TRUE(_engine->quitRequested());

	// A new engine: the start dialog's restore brings the cellar back with the key held.
	dialogClick(250, 284);
	dialogClick(200, 82);
	dialogClick(140, 385);
	startOnFolder();
	EXPECT_TRUE(_script.empty());
	EXPECT_TRUE(_menuMusic);
	passes(30);
	EXPECT_EQ(var(kVarKeyTaken), 1);
	EXPECT_EQ(mega().getFeetX(), savedX);
	EXPECT_EQ(mega().getFeetY(), savedY);
	EXPECT_EQ(checksum(0, kTop, 640, 400), cellar);
	EXPECT_EQ(roomPictureMisses(kCellarWall, kCellarFloorColour, 200), 0);
	EXPECT_NE(pixel(kKeyX + 5, kKeyY + 3), kKeyColour);
	EXPECT_EQ(pixel(kDoorX + 20, kDoorY + 50), kDoorClosedColour);
	EXPECT_EQ(_engine->_sound->_loopingMusicId, (uint32)kCellarMusic);

	// The key taken from the inventory and used on the door: George walks there, it creaks
	// open and the key is gone from the inventory.
	point(30, 460);
	passes(30);
	clickAt(30, 460);
	passes(2);
	EXPECT_EQ(var(14), (int32)kKeyIcon);
	point(kDoorX + 20, kTop + kDoorY + 50);
	passes(2);
	clickAt(kDoorX + 20, kTop + kDoorY + 50);
	ASSERT_TRUE(passUntil(400, [&] { return var(kVarDoorOpen) == 1; }));
	EXPECT_EQ(mega().getFeetX(), kDoorStandX);
	EXPECT_TRUE(effectPlays(kCreakFx));
	EXPECT_EQ(var(14), 0);
	passes(3);
	EXPECT_EQ(pixel(kDoorX + 20, kDoorY + 50), kDoorOpenColour);
	point(30, 460);
	passes(30);
	EXPECT_EQ(_engine->_mouse->inventoryCount(), 0u);
	EXPECT_NE(_system.pixel(30, 455), 0xfd);
	point(kDoorX + 20, kTop + kDoorY + 50);

	// Through the open door into the yard, with its own music.
	clickAt(kDoorX + 20, kTop + kDoorY + 50);
	ASSERT_TRUE(passUntil(400, [&] { return _engine->_logic->currentRunList() == (uint32)kYardList; }));
	passes(3);
	EXPECT_EQ(roomPictureMisses(kYardSky, kYardGround, 150), 0);
	EXPECT_EQ(mega().getFeetX(), kYardFeetX);
	EXPECT_EQ(_engine->_sound->_loopingMusicId, (uint32)kYardMusic);

	// The finale's script rolls the credits: their text on a black screen to their music.
	bool creditsText = false, creditsMusic = false;
	_system.onUpdateScreen = [&] {
		if (var(kVarFinaleShown) != 1 || _system.updateCount % 8)
			return;
		for (int y = kTop; y < kTop + 400 && !creditsText; y++)
			creditsText = memchr(&_system.screen[y * 640], 14, 640) != nullptr;
		creditsMusic |= _engine->_sound->_loopingMusicId == 0 && _engine->_sound->getMusicTimeLeft() > 0;
	};
	ASSERT_TRUE(passUntil(kFinaleWait + 20, [&] { return var(kVarFinaleShown) == 1; }));
	_system.onUpdateScreen = nullptr;
	EXPECT_TRUE(creditsText);
	EXPECT_TRUE(creditsMusic);
	// Over: the screen faded to black, the player's control gone, the yard's music back; the window
	// closed ends the main loop.
	passes(5);
	for (int c : {(int)kYardSky, (int)kYardGround, 14})
		EXPECT_EQ(_system.palette[c * 4] + _system.palette[c * 4 + 1] + _system.palette[c * 4 + 2], 0) << c;
	EXPECT_TRUE(_engine->_mouse->isPointerOff());
	EXPECT_EQ(_engine->_sound->_loopingMusicId, (uint32)kYardMusic);
	EXPECT_GT(_loudSamples, 22050);
	_system.pushMouse(OSystem::kEventQuit, 0, 0);
	pass();
	EXPECT_TRUE(_engine->quitRequested());
}

} // End of namespace game_play_test
} // End of namespace Sword2Test
