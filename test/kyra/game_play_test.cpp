// The builder's small adventure in the English CD layout, played from start to end through
// the engine's main loop as a player would: pointer moves and clicks on what the screen
// shows, a save with Ctrl+1, quit, a new engine on the folder, the load with Alt+1, and the
// end the glade's script reaches. Each step checks the frame the platform got, the pointer,
// the speech on the mixer and the notes the music driver sent.
#include "kyra/kyra.h"

#include "common/timer.h"
#include "kyra_fixture.h"
#include "support/kyra/kyra_adventure.h"
#include "support/play_digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

using KyraTest::AdventureLayout;

// One step of the play: it acts once it has been ready for settle milliseconds.
struct Step {
	std::string what;
	std::function<bool()> ready;
	std::function<void()> act;
	uint32_t settle = 100;
};

struct Rect {
	int x, y, w, h;
};

class KyraAdventurePlay : public KyraTest::EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		_platform = &TestSupport::recordingSystem();
		// The music goes to the sequencer driver, whose device is a FIFO read here.
		_fifo = _home->path() + "/sequencer";
		ASSERT_EQ(0, mkfifo(_fifo.c_str(), 0600));
		_fifoFd = open(_fifo.c_str(), O_RDONLY | O_NONBLOCK);
		ASSERT_GE(_fifoFd, 0);
		setenv("PELLMAR_MIDI", _fifo.c_str(), 1);
		unsetenv("PELLMAR_MIDIPORT");
		ASSERT_TRUE(KyraTest::writeAdventure(_game.path()));
		_md5 = KyraTest::md5OfFile(_game.file("GEMCUT.PAK"));
		_checkFile = "GEMCUT.PAK";
		_table[0] = {"kyra1", "Kyrandia adventure", 0, KyraTest::kCD | KyraTest::kEnglish, _md5.c_str(), _checkFile.c_str()};
		_table[1] = {nullptr, nullptr, 0, 0, nullptr, nullptr};
	}
	void TearDown() override {
		_engine.reset();
		_timer.reset();
		if (_fifoFd >= 0)
			close(_fifoFd);
		unsetenv("PELLMAR_MIDI");
		EngineFixture::TearDown();
	}

	const AdventureLayout &l() const { return KyraTest::adventureLayout(); }

	Kyra::KyraEngine *start() {
		_engine.reset();
		_timer.reset();
		_system.reset();
		_system.events.clear();
		_notes.clear();
		// The music drivers' timer, ticked by the platform's sleeps.
		_timer.reset(new Common::Timer(&_system));
		set("path", _game.path() + "/");
		set("music_driver", "seq");
		_engine.reset(new Kyra::KyraEngine(_detector.get(), &_system, _table));
		EXPECT_EQ(0, _engine->init(*_detector));
		_vm = _engine.get();
		return _vm;
	}

	// Runs the engine through the steps, each within limit ms of the one before; true when
	// all were done and the game then ended.
	bool play(std::vector<Step> steps, uint32_t limit = 20000) {
		size_t next = 0;
		uint32_t since = _system.millis, readySince = 0;
		bool wasReady = false, timedOut = false;
		_system.afterTick = [&]() {
			releaseHeldInput();
			drainMidi();
			pullMixer();
			watch();
			const bool ready = next < steps.size() && steps[next].ready();
			if (ready && !wasReady)
				readySince = _system.millis;
			wasReady = ready;
			if (ready && _system.millis - readySince >= steps[next].settle) {
				wasReady = false;
				if (steps[next].act)
					steps[next].act();
				next++;
				since = _system.millis;
			} else if (!timedOut && _system.millis - since > limit) {
				ADD_FAILURE() << "waited in vain for: " << (next < steps.size() ? steps[next].what : "the end") << "\n"
				              << state();
				timedOut = true;
				OSystem::Event e;
				e.type = OSystem::kEventQuit;
				_system.pushEvent(e);
			}
		};
		EXPECT_EQ(0, _vm->run());
		_system.afterTick = nullptr;
		EXPECT_EQ(steps.size(), next) << "steps done";
		EXPECT_EQ(1, _system.quitCount) << "the game ends the program";
		return !timedOut && next == steps.size();
	}

	// What the screen and the engine show, for a step that never came.
	std::string state() const {
		const Kyra::Character *c = _vm->_currentCharacter;
		std::string s = "room " + std::to_string(_vm->_currentRoom);
		if (c)
			s += ", Brandon at " + std::to_string(c->x1) + "," + std::to_string(c->y1) + " frame " + std::to_string(c->currentAnimFrame);
		s += ", item in hand " + std::to_string(_vm->_itemInHand) + ", hall " + std::to_string(hallShown()) + ", door closed " +
		     std::to_string(doorShown(false)) + ", door open " + std::to_string(doorShown(true)) + ", key on floor " +
		     std::to_string(keyOnFloor()) + ", pointer " + std::to_string(_system.cursorW) + "x" + std::to_string(_system.cursorH) +
		     ", notes " + std::to_string(_notes.size()) + ", speaking " + std::to_string(speaking()) + ", key gone " +
		     std::to_string(keyGone()) + ", key pointer " + std::to_string(pointerIsKey()) + ", sentence ink " +
		     std::to_string(count({8, 143, 304, 10}, 255)) + ", top ink " + std::to_string(count({0, 11, 320, 10}, 0x0F));
		s += ", movie frames seen " + std::to_string(_movieFrames.size()) + ", current page " +
		     std::to_string(_vm->screen()->_currentPage);
		return s;
	}

	// ---- input as the platform delivers it ----
	void click(int x, int y) {
		pushMouse(OSystem::kEventMouseMove, x, y);
		pushMouse(OSystem::kEventLButtonDown, x, y);
		pushMouse(OSystem::kEventLButtonUp, x, y);
	}
	void press(int k, int flags = 0) {
		_system.pushKey(k, (uint16_t)k, (byte)flags);
		if (_inputAtFrames) {
			_held.push_back(_system.events.back());
			_system.events.pop_back();
		}
	}
	void pushMouse(int type, int x, int y) {
		_system.pushMouse(type, x, y);
		if (_inputAtFrames) {
			_held.push_back(_system.events.back());
			_system.events.pop_back();
		}
	}
	// With _inputAtFrames the player's input reaches the game as the main loop begins a
	// frame: the one moment of its wait at which the game reads input however often it
	// does in between, so a play's pictures do not hang on that.
	void releaseHeldInput() {
		if (_held.empty() || !_vm->_handleInput || _system.millis != _vm->_frameStart + _vm->_frameLength)
			return;
		_system.events.insert(_system.events.end(), _held.begin(), _held.end());
		_held.clear();
	}

	// ---- what the player sees and hears ----
	int screenAt(int x, int y) const { return _system.screen[(size_t)(y * 320 + x)]; }
	int count(const Rect &r, int colour) const {
		int n = 0;
		for (int y = r.y; y < r.y + r.h; ++y)
			for (int x = r.x; x < r.x + r.w; ++x)
				n += screenAt(x, y) == colour;
		return n;
	}
	// Every pixel of the rectangle shows the room's picture.
	bool pictureIn(const Rect &r, uint8_t (*colour)(int, int)) const {
		for (int y = r.y; y < r.y + r.h; ++y)
			for (int x = r.x; x < r.x + r.w; ++x)
				if (screenAt(x, y) != colour(x, y))
					return false;
		return true;
	}
	// The room picture in two patches of the room area away from Brandon, the key, the door
	// and the talk text.
	bool hallShown() const {
		return _vm->_currentRoom == l().hallRoom && pictureIn({8, 24, 100, 32}, &AdventureLayout::hallColour) &&
		       pictureIn({272, 110, 30, 20}, &AdventureLayout::hallColour);
	}
	bool doorShown(bool open) const {
		const Rect inner = {l().doorX + 4, l().doorY + 4, l().doorW - 8, l().doorH - 8};
		if (!open)
			return count({l().doorX, l().doorY, l().doorW, l().doorH}, l().doorColour) == l().doorW * l().doorH;
		return count(inner, l().openDoorInside) == inner.w * inner.h && screenAt(l().doorX, l().doorY) == l().openDoorColour;
	}
	// The key lying on the floor: its 16 x 16 shape drawn above its foot point.
	bool keyOnFloor() const { return count({l().keyX - 8, l().keyY - 16, 16, 16}, l().keyColour) == 6 * 6 + 8 * 2 + 2 * 4; }
	bool keyGone() const { return pictureIn({l().keyX - 8, l().keyY - 16, 16, 16}, &AdventureLayout::hallColour); }
	bool pointerIsKey() const {
		return _system.cursorW == 18 && std::count(_system.cursor.begin(), _system.cursor.end(), l().keyColour) == 6 * 6 + 8 * 2 + 2 * 4 &&
		       _system.cursorHotspotX == 8 && _system.cursorHotspotY == 15;
	}
	bool pointerIsNormal() const { return _system.cursorW == 10 && _system.cursorH == 10 && _system.cursorHotspotX == 1; }
	// Brandon: where he stands, and his frame drawn there over the room picture.
	bool brandonAt(int x, int y) const {
		const Kyra::Character *c = _vm->_currentCharacter;
		if (!c || c->x1 != x || c->y1 != y)
			return false;
		int differs = 0;
		for (int j = y - 40; j < y - 4; ++j)
			for (int i = x - 8; i < x + 8; ++i)
				differs += screenAt(i, j) != AdventureLayout::hallColour(i, j);
		return differs > 100;
	}
	// A line of the 8-pixel block font: each letter a box 6 wide, 4 apart; its columns.
	bool textLine(const Rect &r, int colour, const std::string &text) const {
		int first = -1, last = -1;
		for (int x = r.x; x < r.x + r.w; ++x)
			for (int y = r.y; y < r.y + r.h; ++y)
				if (screenAt(x, y) == colour) {
					if (first < 0)
						first = x;
					last = x;
					break;
				}
		return first >= 0 && last - first + 1 == 4 * ((int)text.size() - 1) + 6;
	}
	bool saysOnTop(const std::string &text) const { return textLine({0, 11, 320, 10}, 0x0F, text); }
	bool sentence(const std::string &text) const { return textLine({8, 143, 304, 10}, 255, text); }
	bool speaking() const { return _vm->_mixer->isSoundHandleActive(_vm->_speechHandle); }
	bool heard(int note, size_t from = 0) const {
		return std::find(_notes.begin() + (long)std::min(from, _notes.size()), _notes.end(), note) != _notes.end();
	}

	// Once per tick: the frames Brandon showed while walking, the movie frames seen.
	void watch() {
		if (_vm->_currentRoom != _lastRoom) {
			_lastRoom = _vm->_currentRoom;
			_roomNotes = _notes.size();
		}
		const Kyra::Character *c = _vm->_currentCharacter;
		if (c && (c->x1 != _lastX || c->y1 != _lastY)) {
			_walkFrames.insert(c->currentAnimFrame);
			_lastX = c->x1;
			_lastY = c->y1;
		}
		for (int k = 0; k < l().movieFrames; ++k)
			if (count({l().movieX + 10, l().movieY + 10, 8, 8}, l().movieBorder + 1 + k) == 64 &&
			    screenAt(l().movieX, l().movieY) == l().movieBorder)
				_movieFrames.insert(k);
		if (speaking() && _heardNow)
			_voiceHeard = true;
		if (_eachTick)
			_eachTick();
	}
	void pullMixer() {
		std::vector<int16> out((size_t)(_platform->outputRate / 100) * 2);
		_platform->mix((byte *)out.data(), (int)(out.size() * sizeof(int16)));
		_heardNow = std::any_of(out.begin(), out.end(), [](int16 v) { return v != 0; });
		_digest.heard(out.data(), out.size());
	}
	void watchPictures() {
		_digest.reset();
		_system.onUpdateScreen = [this]() { _digest.shown(_system); };
	}
	// Brandon walks east and west, tries the locked door, takes the key and drops it
	// further west; the pictures are watched from the first walk on, begun its time.
	std::vector<Step> hallStretch(uint32_t &begun) {
		auto at = [this](int x) { return [this, x] { return brandonAt(x, l().startY) && !speaking() && !saysOnTop(l().lockedText); }; };
		return {
		    {"the hall", [this] { return hallShown() && brandonAt(l().startX, l().startY); },
		     [this, &begun] {
			     watchPictures();
			     _notes.clear();
			     begun = _system.millis;
			     click(200, l().startY);
		     }},
		    {"east", at(200), [this] { click(40, l().startY); }},
		    {"west", at(40), [this] { click(l().doorX + 12, l().doorY + 20); }},
		    {"the door is locked", [this] { return saysOnTop(l().lockedText) && speaking(); }, nullptr, 50},
		    {"by the door, quiet", [this] { return !saysOnTop(l().lockedText) && !speaking(); },
		     [this] { click(l().keyX, l().keyY - 6); }},
		    {"the key taken", [this] { return pointerIsKey() && keyGone(); }, [this] { click(60, l().startY); }},
		    {"the key dropped", [this] { return _vm->_itemInHand == -1 && pointerIsNormal(); }, [this] { press('q'); }},
		};
	}
	// The sequencer's bytes: 4-byte packets, the second byte of each a MIDI byte.
	void drainMidi() {
		byte buf[4096];
		for (;;) {
			const ssize_t n = read(_fifoFd, buf, sizeof(buf));
			if (n <= 0)
				break;
			_seqBytes.insert(_seqBytes.end(), buf, buf + n);
		}
		size_t i = 0;
		for (; i + 4 <= _seqBytes.size(); i += 4) {
			const byte b = _seqBytes[i + 1];
			if (b & 0x80) {
				_status = b;
				_data.clear();
				continue;
			}
			_data.push_back(b);
			const int kind = _status >> 4;
			if (kind == 0xC || kind == 0xD) {
				_data.clear();
			} else if (_data.size() == 2) {
				if (kind == 0x9 && _data[1])
					_notes.push_back(_data[0]);
				_data.clear();
			}
		}
		_seqBytes.erase(_seqBytes.begin(), _seqBytes.begin() + (long)i);
	}

	TestSupport::RecordingSystem *_platform = nullptr;
	std::unique_ptr<Common::Timer> _timer;
	Kyra::KyraEngine *_vm = nullptr;
	std::string _fifo;
	int _fifoFd = -1;
	std::vector<byte> _seqBytes, _data;
	byte _status = 0;
	std::vector<int> _notes;
	TestSupport::PlayDigest _digest;
	bool _inputAtFrames = false;
	std::function<void()> _eachTick;
	std::vector<OSystem::Event> _held;
	bool _heardNow = false, _voiceHeard = false;
	int _lastX = -1, _lastY = -1, _lastRoom = -1;
	size_t _roomNotes = 0;
	std::set<int> _walkFrames, _movieFrames;
};

TEST_F(KyraAdventurePlay, FromStartToEndWithASaveInTheMiddle) {
	const int walkX = 140;
	const std::string save = _game.file("KYRA1.001");
	// Every picture the platform shows is the screen's page as the engine left it: what the
	// engine hands over at an update misses none of its rows that changed.
	int updates = 0, differing = 0;
	std::string firstDiffering;
	const auto watchScreen = [&] {
		_system.onUpdateScreen = [&] {
			++updates;
			const uint8_t *page = _vm->screen()->pageForReading(0);
			if (page && memcmp(page, _system.screen.data(), 320 * 200) != 0 && !differing++)
				firstDiffering = state() + " at " + std::to_string(_system.millis) + " ms";
		};
	};

	// First session: walk, take the key, save, quit.
	start();
	watchScreen();
	ASSERT_TRUE(play({
		{"the hall, Brandon at the start, the key on the floor, the music",
		 [&] { return hallShown() && doorShown(false) && keyOnFloor() && brandonAt(l().startX, l().startY) && heard(l().hallNote); },
		 [&] {
			 EXPECT_TRUE(heard(l().introNote)) << "the intro's music played first";
			 _walkFrames.clear();
			 click(walkX, l().startY);
		 }},
		{"Brandon walked east",
		 [&] { return brandonAt(walkX, l().startY) && hallShown() && pictureIn({l().startX - 8, l().startY - 40, 16, 36}, &AdventureLayout::hallColour); },
		 [&] {
			 // East steps cycle through the sideways frames.
			 EXPECT_GE(_walkFrames.size(), 3u);
			 for (int f : _walkFrames)
				 EXPECT_TRUE(f >= 8 && f <= 15) << f;
			 EXPECT_EQ(2, _vm->_currentCharacter->facing);
			 click(l().keyX, l().keyY - 6);
		 }},
		{"the key on the pointer, the sentence line",
		 [&] { return pointerIsKey() && keyGone() && sentence(l().keyName + " taken."); },
		 [&] {
			 EXPECT_EQ(l().keyItem, _vm->_itemInHand);
			 EXPECT_EQ(0xFF, _vm->_roomTable[l().hallRoom].itemsTable[0]);
			 press('1', OSystem::kKeyFlagCtrl);
		 }},
		{"saved", [&] { return access(save.c_str(), F_OK) == 0; }, [&] { press('q'); }},
	}));

	// Second session: a new engine on the folder starts over, then loads the save.
	start();
	watchScreen();
	_voiceHeard = false;
	ASSERT_TRUE(play({
		{"the new game at the start",
		 [&] { return hallShown() && keyOnFloor() && brandonAt(l().startX, l().startY); },
		 [&] {
			 _system.pushMouse(OSystem::kEventMouseMove, 160, 80);
			 press('1', OSystem::kKeyFlagAlt);
		 }},
		// A loaded game enters its room anew: Brandon stands at the entry of the side he faces.
		{"the save loaded: the key in hand, Brandon at the west entry",
		 [&] { return hallShown() && keyGone() && pointerIsKey() && brandonAt(l().westEntryX, l().westEntryY) && doorShown(false); },
		 [&] {
			 EXPECT_EQ(l().keyItem, _vm->_itemInHand);
			 click(l().doorX + 12, l().doorY + 20);
		 }},
		{"Brandon says the door opens, and is heard", [&] { return saysOnTop(l().doorText) && speaking(); }, nullptr, 50},
		{"the door open, the key used up",
		 [&] { return doorShown(true) && pointerIsNormal() && !saysOnTop(l().doorText); },
		 [&] {
			 EXPECT_TRUE(_voiceHeard) << "the speech reached the mixer's output";
			 EXPECT_EQ(-1, _vm->_itemInHand);
			 EXPECT_EQ(1, _vm->queryGameFlag(l().doorFlag));
			 click(l().exitX, l().exitY);
		 }},
		{"the glade, its music, the closing movie",
		 [&] {
			 return _vm->_currentRoom == l().gladeRoom && pictureIn({8, 110, 80, 20}, &AdventureLayout::gladeColour) &&
			        _movieFrames.size() == (size_t)l().movieFrames;
		 },
		 nullptr, 0},
		{"the end said and written",
		 [&] { return saysOnTop(l().endText) && speaking(); }, nullptr, 0},
		{"the end",
		 [&] { return _vm->queryGameFlag(l().endFlag) && sentence(l().endSentence); },
		 [&] {
			 EXPECT_TRUE(heard(l().gladeNote, _roomNotes)) << "the glade's theme";
			 EXPECT_FALSE(heard(l().hallNote, _roomNotes)) << "the hall's theme stopped";
			 EXPECT_EQ(l().gladeEntryX, _vm->_currentCharacter->x1) << "Brandon walked in from the west";
			 press('q');
		 }},
	}));
	_system.onUpdateScreen = nullptr;
	EXPECT_GT(updates, 100);
	EXPECT_EQ(0, differing) << "of " << updates << " pictures; the first: " << firstDiffering;
}

// A stretch of play in the hall: Brandon walks east and west, tries the locked door, takes
// the key and drops it further west. The pictures shown and when, the samples and the notes
// are pinned, so that work on the engine's speed keeps them as they were.
TEST_F(KyraAdventurePlay, AStretchOfPlayShowsAndSoundsAsBefore) {
	// The game's chances (where a dropped item may go) as in every run.
	start()->_rnd.setSeed(1);
	uint32_t begun = 0;
	ASSERT_TRUE(play(hallStretch(begun)));
	_system.onUpdateScreen = nullptr;
	const uint64_t notes = TestSupport::PlayDigest::ofNumbers(_notes);
	// Digests of the play as it was when they were taken; a change of the game's output
	// that is meant takes new ones. The main loop's wait reads input at the frame's start
	// and where an animation or the objects are due, no longer every 10 ms: the first click
	// and the last are read 40 ms after they came, the pictures after them come as much
	// later, and the talk started 40 ms later shows its first mouth picture on its own
	// frame after the head timer, 10 ms before the time it had (the same 83 pictures, in
	// the same order; the speech starts with its click).
	EXPECT_EQ(0x0f231c23a1349564ULL, _digest.pictures) << std::hex << _digest.pictures << std::dec << " over " << _system.millis - begun << " ms";
	EXPECT_EQ(0x63b5e52595cae905ULL, _digest.samples) << std::hex << _digest.samples;
	EXPECT_EQ(0xbf8a18a63614e9fbULL, notes) << std::hex << notes << std::dec << " from " << _notes.size() << " notes";
}

// The hall with an animation on its wall: the open door's shape shown at two places in
// turn, for 3 and for 5 steps of the animation clock (16 ms each, so its waits end between
// the game's 10 ms steps), while Brandon walks, talks, takes the key and drops it. Every
// picture shown and when, the samples, the notes and the state of the timers and the
// animation are pinned: the game's waits may sleep longer only where nothing is due.
TEST_F(KyraAdventurePlay, AStretchOfPlayWithAnAnimationShowsAsBefore) {
	KyraTest::DatFile dat;
	dat.walkLimits = 0x8C30;
	dat.withShapeList = true;
	dat.shapes = {{0, 0, 150, 3, 40}};
	dat.exits[1][0] = 300;
	dat.exits[1][1] = 100;
	dat.exits[3][0] = (uint16_t)l().westEntryX;
	dat.exits[3][1] = (uint16_t)l().westEntryY;
	KyraTest::DatAnimation wall;
	wall.x = 120;
	wall.y = 24;
	wall.width = 4;
	wall.height = 40;
	wall.commands = {0xFF88, 0, 0, 120, 24, 0xFF8A, 3, 0xFF8C, 0xFF88, 0, 0, 128, 24, 0xFF8A, 5, 0xFF8C, 0xFF8B};
	dat.animations = {wall};
	for (KyraTest::AdventureFile &f : KyraTest::adventureFiles()) {
		if (f.name != "FOYER.PAK")
			continue;
		for (auto &m : f.members)
			if (m.first == "FOYER.DAT")
				m.second = dat.build();
		ASSERT_TRUE(KyraTest::writeFile(_game.path() + "/" + f.name, f.bytes()));
	}

	start()->_rnd.setSeed(1);
	_inputAtFrames = true;
	std::set<int> wallAt;
	_eachTick = [&] { wallAt.insert(_vm->_sprites->_anims[0].x); };
	uint32_t begun = 0;
	ASSERT_TRUE(play(hallStretch(begun)));
	_system.onUpdateScreen = nullptr;
	EXPECT_TRUE(wallAt.count(120) && wallAt.count(128)) << "the animation ran at both places";
	std::vector<int> state;
	for (int i = 0; i < Kyra::KyraEngine::kNumTimers; ++i)
		state.insert(state.end(), {(int)_vm->_timers[i].nextRun, (int)_vm->_timers[i].countdown});
	const Kyra::Sprite &a = _vm->_sprites->_anims[0];
	state.insert(state.end(), {(int)a.nextRun, a.x, a.y, a.sprite, _vm->_currentCharacter->x1, _vm->_currentCharacter->y1,
	                           _vm->_currentCharacter->facing, (int)_system.millis});
	const uint64_t notes = TestSupport::PlayDigest::ofNumbers(_notes);
	const uint64_t kept = TestSupport::PlayDigest::ofNumbers(state);
	EXPECT_EQ(0x1d1b6bcfc64521b1ULL, _digest.pictures) << std::hex << _digest.pictures << std::dec << " over " << _system.millis - begun << " ms";
	EXPECT_EQ(0xe32d30baaca8e525ULL, _digest.samples) << std::hex << _digest.samples;
	EXPECT_EQ(0xbf8a18a63614e9fbULL, notes) << std::hex << notes << std::dec << " from " << _notes.size() << " notes";
	EXPECT_EQ(0x85729f2831dbb275ULL, kept) << std::hex << kept;
}

// A held joystick moves the pointer a step at each read of input 25 ms or more after the one
// before: while it moves, the game reads input every 10 ms as it always did, so the steps come
// as often and the pointer goes as far; after it, a wait sleeps on, and a lone move is read
// within 50 ms. (A read shows at the tick after it: 10 ms is a move read as it came.)
TEST_F(KyraAdventurePlay, WaitsReadInputEveryStepWhileThePointerMoves) {
	start();
	enum { kIdle, kHeld, kQuiet, kLone, kDone } phase = kIdle;
	int x = 100, pushedX = -1;
	uint32_t pushedAt = 0, readAt = 0;
	std::vector<uint32_t> heldLatency;
	uint32_t loneLatency = 0;
	auto push = [&](int to) {
		_system.pushMouse(OSystem::kEventMouseMove, to, 80);
		pushedX = to;
		pushedAt = _system.millis;
	};
	_eachTick = [&] {
		if (phase == kIdle || phase == kDone)
			return;
		if (pushedX >= 0 && _vm->_mouseX == pushedX) {
			(phase == kLone ? loneLatency : heldLatency.emplace_back()) = _system.millis - pushedAt;
			pushedX = -1;
			readAt = _system.millis - 10;
		}
		if (pushedX >= 0)
			return;
		if (phase == kHeld && heldLatency.size() == 20) {
			phase = kQuiet;
		} else if (phase == kHeld && _system.millis - readAt >= 30) {
			push(++x);
		} else if (phase == kQuiet && _system.millis - readAt >= 200) {
			phase = kLone;
			push(200);
		} else if (phase == kLone) {
			phase = kDone;
		}
	};
	ASSERT_TRUE(play({
		{"the hall", [&] { return hallShown() && brandonAt(l().startX, l().startY); }, [&] { phase = kHeld; }},
		{"the pointer moved", [&] { return phase == kDone; }, [&] { press('q'); }, 0},
	}));
	ASSERT_EQ(20u, heldLatency.size());
	// The first move of a hold comes to a wait that sleeps: read within 50 ms.
	EXPECT_LE(heldLatency[0], 50u);
	for (size_t i = 1; i < heldLatency.size(); ++i)
		EXPECT_EQ(10u, heldLatency[i]) << "move " << i;
	EXPECT_GT(loneLatency, 0u);
	EXPECT_LE(loneLatency, 50u);
}

} // End of anonymous namespace
