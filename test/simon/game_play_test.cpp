// The small adventure of the test data builder played from start to end through the
// engine's main loop, as a player would: pointer moves and clicks on what the screen shows,
// a save through the game's own panel, quit, a new engine on the folder, the load through
// the panel, and the end the game's script reaches. Each step checks the frame the
// platform got, its palette, the player's sprite, the text, the mixer and the MIDI notes.
#include "simon_fixture.h"

#include "common/savefile.h"
#include "simon/sound.h"
#include "support/play_steps.h"

#include <algorithm>
#include <cstring>

using namespace SimonTest;
using namespace SimonData;

namespace {

struct Release {
	Edition edition;
	int row;
	const char *saveFile;
};

const Release kReleases[] = {
	{kSimon1DosCd, kRowDosCd, "simon1.001"},
	{kSimon2Talkie, kRowSimon2Talkie, "simon2.001"},
};

typedef TestSupport::PlayStep Step;

class AdventurePlay : public EngineFixture, public testing::WithParamInterface<Release> {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		// The music goes to the sequencer driver, whose device is a FIFO read here.
		ASSERT_TRUE(_sequencer.open(_home->path()));
		set("music_driver", "seq");
		set("language", "en");
		set("subtitles", "true");
		writeGame(adventureGame(GetParam().edition));
	}
	void TearDown() override {
		_engine.reset();
		EngineFixture::TearDown();
	}

	const AdventureLayout &layout() const { return adventureLayout(GetParam().edition); }
	bool simon2() const { return GetParam().edition == kSimon2Talkie; }

	// A new engine on the game's folder, set up.
	Simon::SimonEngine *start() {
		_engine.reset();
		_sequencer.clear();
		return makeEngine(GetParam().row);
	}

	// Runs the engine's main loop through the steps; every step must come within limit
	// milliseconds of the one before. True when the game ended by itself (the script or
	// the player's quit) after the last step.
	bool play(Simon::SimonEngine *vm, std::vector<Step> steps, uint32 limit = 20000) {
		_vm = vm;
		_system.millis = 0;
		TestSupport::StepRunner runner(_system, std::move(steps), limit);
		_system.afterTick = [&]() {
			_sequencer.drain();
			pullMixer();
			runner.tick();
		};
		EXPECT_EQ(0, vm->run());
		_system.afterTick = nullptr;
		EXPECT_EQ(runner.size(), runner.taken()) << "steps done";
		return runner.finished();
	}

	// Input as the platform delivers it.
	void moveTo(int x, int y) { _system.pushMouse(OSystem::kEventMouseMove, x, y); }
	void click(int x, int y) {
		moveTo(x, y);
		_system.pushMouse(OSystem::kEventLButtonDown, x, y);
		_system.pushMouse(OSystem::kEventLButtonUp, x, y);
	}
	void click(const ScreenRect &r) { click(r.midX(), r.midY()); }
	void key(int k) { _system.pushKey(k, (uint16)k); }

	// ---- what the player sees and hears ----

	int screenAt(int x, int y) const { return _system.screen[(size_t)(y * 320 + x)]; }

	// Rows 60 to 77 left of the door show nothing but the room's picture, in its colours.
	bool roomShown(int room) const {
		for (int y = 60; y < 78; y++)
			for (int x = 0; x < 272; x++)
				if (screenAt(x, y) != adventureRoomPixel(room, x, y))
					return false;
		for (int c = 0; c < 32; c++)
			for (int k = 0; k < 3; k++)
				if (_system.palette[c * 4 + k] != adventureRoomColour(room, c, k) * 4)
					return false;
		return true;
	}
	// The player's sprite: where it stands and the frame it shows, in the sprite list and
	// on the screen.
	const Simon::VgaSpriteSlot *actor() const {
		for (const Simon::VgaSpriteSlot &s : _vm->_spriteList) {
			if (s.id == 0)
				break;
			if (s.id == layout().actorId && s.zone == layout().actorZone)
				return &s;
		}
		return nullptr;
	}
	bool actorShown(int room, int column, int frame) const {
		const Simon::VgaSpriteSlot *a = actor();
		if (!a || a->x != column || a->y != layout().actorTop || a->image != frame)
			return false;
		const bool mirrored = (a->flags & 1) != 0;
		for (int y = 0; y < 32; y++)
			for (int x = 0; x < 16; x++) {
				const int px = column * 8 + x, py = layout().actorTop + y;
				const int nibble = adventureActorPixel(frame, mirrored ? 15 - x : x, y);
				const int want = nibble ? 32 + nibble : adventureRoomPixel(room, px, py);
				if (screenAt(px, py) != want)
					return false;
			}
		return true;
	}
	// The columns of a rectangle that hold a colour: first and last, -1 when none.
	std::pair<int, int> inkSpan(const ScreenRect &r, int colour) const {
		int first = -1, last = -1;
		for (int x = r.x; x < r.x + r.w; x++)
			for (int y = r.y; y < r.y + r.h; y++)
				if (screenAt(x, y) == colour) {
					if (first < 0)
						first = x;
					last = x;
					break;
				}
		return {first, last};
	}
	// A window text line of the window font: it starts at x and is as wide as its
	// letters (6 pixels, 4 for "i" and "l").
	bool textAt(const ScreenRect &row, int x, const std::string &text) const {
		int width = 0;
		for (char c : text)
			width += (c == 'i' || c == 'l') ? 4 : 6;
		const std::pair<int, int> span = inkSpan(row, layout().textColour);
		return span.first >= x && span.first <= x + 1 && span.second < x + width && span.second >= x + width - 7;
	}
	// The subtitle's first and last columns: the line padded with spaces to the middle of
	// its width in characters of 6 pixels; each letter 5 wide, the next one a pixel over it.
	static std::pair<int, int> subtitleSpan(int x, int width, const std::string &text) {
		const int perLine = width / 6, pad = (perLine - (int)text.size() + 1) / 2;
		int pos = pad * 6, first = -1, last = -1;
		for (char c : text) {
			if (c == ' ') {
				pos += 6;
				continue;
			}
			if (first < 0)
				first = pos;
			last = pos + 4;
			pos += 4;
		}
		return {x + first, x + last};
	}
	bool nameLineShows(const std::string &text) const {
		return textAt(layout().nameLine, (53 - (int)text.size()) * 3, text);
	}
	bool objectNameShows(const std::string &text) const {
		return textAt(layout().nameLine, 162 - 3 * (int)text.size(), text);
	}
	// The interface below the room: its picture, but for the name line, the verbs (their
	// colours change with the choice) and the inventory's window.
	bool interfaceShown() const {
		const AdventureLayout &l = layout();
		auto inside = [](const ScreenRect &r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; };
		for (int y = 134; y < 200; y++)
			for (int x = 0; x < 320; x++) {
				if (inside(l.nameLine, x, y) || inside(l.inventory, x, y) || inside(l.firstIcon, x, y))
					continue;
				bool verb = false;
				for (const ScreenRect *r : {&l.walkVerb, &l.lookVerb, &l.pickUpVerb, &l.useVerb})
					verb = verb || inside(*r, x, y);
				if (!verb && screenAt(x, y) != adventureInterfacePixel(l, x, y))
					return false;
			}
		return true;
	}
	int count(const ScreenRect &r, int colour) const {
		int n = 0;
		for (int y = r.y; y < r.y + r.h; y++)
			for (int x = r.x; x < r.x + r.w; x++)
				n += screenAt(x, y) == colour;
		return n;
	}
	// The chosen verb as the player sees it. Simon 1: the verb's box in its chosen colours
	// (ten below the others). Simon 2: the pointer's shape, one per verb.
	bool verbChosen(const ScreenRect &r, int id) {
		if (simon2()) {
			// The shape handed to the platform: the verb's, and unlike the other verbs'.
			if (_vm->_mouseCursor != id - 101 || _vm->_pointerImageShown != 1 + id - 101 || _system.cursorW != 16 ||
			    _system.cursorHotspotX != 7)
				return false;
			auto seen = _pointers.find(id);
			if (seen == _pointers.end()) {
				for (const auto &other : _pointers)
					if (other.second == _system.cursor)
						return false;
				_pointers[id] = _system.cursor;
				return true;
			}
			return seen->second == _system.cursor;
		}
		return count(r, layout().verbColour - 10) > 0 && count(r, layout().verbColour) == 0;
	}
	bool verbUnchosen(const ScreenRect &r) const {
		if (simon2())
			return count(r, layout().verbColour) > 0;
		return count(r, layout().verbColour) > 0 && count(r, layout().verbColour - 10) == 0;
	}
	// The key's icon in the inventory's first place: its ring in the icon colours.
	bool keyIconShown() const {
		const ScreenRect &i = layout().firstIcon;
		return screenAt(i.x + 2, i.y + 3) == layout().iconColour && screenAt(i.x + 5, i.y + 3) == layout().iconColour;
	}
	bool inventoryEmpty() const {
		const ScreenRect &i = layout().firstIcon;
		return count(i, layout().iconColour) == 0;
	}
	bool keyInHall() const {
		for (int y = 0; y < 12; y++)
			for (int x = 0; x < 16; x++) {
				const int px = layout().key.x + x, py = layout().key.y + y;
				const int want = (y == 2 && x >= 1 && x <= 6) ? 16 + 14 : -1;
				if (want >= 0 && screenAt(px, py) != want)
					return false;
			}
		return true;
	}
	// The hall's picture where the key lay (the player's sprite may stand over it).
	bool keyGone() const {
		if (_vm->isSpriteRunning(layout().keyId, layout().objectZone))
			return false;
		for (int y = 0; y < 12; y++)
			for (int x = 0; x < 16; x++) {
				const int px = layout().key.x + x, py = layout().key.y + y;
				if (screenAt(px, py) != roomOrActor(1, px, py))
					return false;
			}
		return true;
	}
	// What a pixel of the room shows with the player's sprite as it stands now.
	int roomOrActor(int room, int px, int py) const {
		const Simon::VgaSpriteSlot *a = actor();
		if (a && a->image >= 1 && a->image <= 4) {
			const int x = px - a->x * 8, y = py - a->y;
			if (x >= 0 && x < 16 && y >= 0 && y < 32) {
				const int nibble = adventureActorPixel(a->image, (a->flags & 1) ? 15 - x : x, y);
				if (nibble)
					return 32 + nibble;
			}
		}
		return adventureRoomPixel(room, px, py);
	}
	// The door's picture: closed (colour 16 + 6, its handle 16 + 7), or open (its frame
	// and the room); the player walks in front of it.
	bool doorShown(bool open) const {
		const ScreenRect &d = layout().door;
		for (int y = 0; y < 48; y++)
			for (int x = 0; x < 16; x++) {
				const int px = d.x + x, py = d.y + y;
				int want = roomOrActor(1, px, py);
				if (want == adventureRoomPixel(1, px, py)) {
					if (!open || x < 2)
						want = 16 + 6;
					if (!open && y >= 22 && y <= 25 && x >= 11 && x <= 12)
						want = 16 + 7;
				}
				if (screenAt(px, py) != want)
					return false;
			}
		return true;
	}
	bool speaking() const {
		Simon::Sound *s = _vm->sound();
		return s && s->voiceHandle() != -1 && _vm->_mixer->isSoundHandleActive(s->voiceHandle());
	}
	bool effectPlaying() const {
		Simon::Sound *s = _vm->sound();
		return s && s->effectsHandle() != -1 && _vm->_mixer->isSoundHandleActive(s->effectsHandle());
	}
	// The save panel's list: its first line, "1." and the name.
	bool panelShows(const std::string &line) const {
		const ScreenRect &p = layout().panel;
		if (count({p.x, p.y, p.w, p.h}, layout().panelColour) < p.w * p.h / 2)
			return false;
		return textAt({p.x, p.y, p.w, 8}, p.x + 6, line);
	}

	// 10 ms of the mixer's output, as the audio device takes it: whether it was silent;
	// whether the voice playing now was heard and the player showed its talking frame;
	// how long the last voice that ended played.
	void pullMixer() {
		std::vector<int16> out((size_t)(_platform->outputRate / 100) * 2);
		_platform->mix((byte *)out.data(), (int)(out.size() * sizeof(int16)));
		_heard = std::any_of(out.begin(), out.end(), [](int16 v) { return v != 0; });
		const bool voice = speaking();
		if (voice && !_voiceOn) {
			_voiceStart = _system.millis;
			_heardVoice = _sawTalk = false;
		}
		if (voice && _heard)
			_heardVoice = true;
		const Simon::VgaSpriteSlot *a = _vm ? actor() : nullptr;
		if (a && a->image == layout().talkFrame)
			_sawTalk = true;
		if (!voice && _voiceOn)
			_voiceLength = _system.millis - _voiceStart;
		_voiceOn = voice;
	}
	// Whether the last voice played as long as speech n of the game: its samples at the
	// VOC file's 11111 Hz, less what the rate converter had read ahead when it ended.
	bool playedFor(int n) const {
		const int ms = layout().speechSamples[n - 1] * 1000 / 11111;
		return (int)_voiceLength >= ms - 50 && (int)_voiceLength <= ms + 20;
	}

	TestSupport::SequencerFifo _sequencer;
	std::map<int, std::vector<byte>> _pointers; // Simon 2's pointer image of each verb seen
	bool _heard = false, _voiceOn = false, _heardVoice = false, _sawTalk = false;
	uint32 _voiceStart = 0, _voiceLength = 0;
	Simon::SimonEngine *_vm = nullptr;
};

TEST_P(AdventurePlay, FromStartToEndWithASaveInTheMiddle) {
	const AdventureLayout &l = layout();
	// The floor right of the door first, so that the walk to the key goes left.
	const int floorX = 300, floorColumn = AdventureLayout::columnOfPoint(AdventureLayout::pointNearest(floorX));
	const int keyColumn = AdventureLayout::columnOfPoint(AdventureLayout::pointNearest(l.key.midX()));
	const int doorColumn = AdventureLayout::columnOfPoint(AdventureLayout::pointNearest(l.door.midX()));

	// ---- the first session: take the key, save, quit ----
	Simon::SimonEngine *vm = start();
	size_t notesWhenMuted = 0;
	// A walk as the frames show it: towards the target, a column a step (two when the
	// delay list makes three passes in a tick), with both walking frames, facing the way
	// it goes; then the player stands at the target.
	struct Walk {
		int from = -1, at = -1;
		bool frames[2] = {false, false}, straight = true;
	} walk;
	auto watchWalk = [&](int target) {
		return [&, target]() {
			const Simon::VgaSpriteSlot *a = actor();
			if (!a)
				return false;
			if (walk.from < 0)
				walk.from = walk.at = a->x;
			const bool left = target < walk.from;
			if (a->image == l.walkFrameA || a->image == l.walkFrameB) {
				walk.frames[a->image == l.walkFrameB] = true;
				if (((a->flags & 1) != 0) != left)
					walk.straight = false;
			}
			const int moved = left ? walk.at - a->x : a->x - walk.at;
			if (moved < 0 || moved > 2)
				walk.straight = false;
			walk.at = a->x;
			return a->x == target && a->image == l.standFrame && _vm->_variableArray[l.stepsVariable] == 0;
		};
	};
	auto walked = [&](int from, int to) {
		EXPECT_EQ(from, walk.from);
		EXPECT_EQ(to, walk.at);
		EXPECT_TRUE(walk.frames[0] && walk.frames[1]) << "both walking frames";
		EXPECT_TRUE(walk.straight) << "towards the target, facing the way";
		EXPECT_EQ(to, _vm->_variableArray[l.columnVariable]);
		walk = Walk();
	};
	std::vector<Step> first = {
		{"the hall, the player, the interface and the music", [&]() { return roomShown(1) && actorShown(1, l.actorStartColumn, l.standFrame); },
		 [&]() {
			 EXPECT_TRUE(keyInHall());
			 EXPECT_TRUE(doorShown(false));
			 EXPECT_TRUE(inventoryEmpty());
			 EXPECT_TRUE(verbChosen(l.walkVerb, 101)) << "the default verb";
			 EXPECT_TRUE(verbUnchosen(l.pickUpVerb));
			 EXPECT_TRUE(interfaceShown());
			 moveTo(floorX, 100);
		 }},
		{"the tune's notes", [&]() { return std::count(_sequencer.notes.begin(), _sequencer.notes.end(), l.tuneNote) > 0; },
		 [&]() {
			 if (!simon2()) {
				 // Simon 1's MT-32 programs reach a General MIDI device mapped.
				 ASSERT_FALSE(_sequencer.programs.empty());
				 EXPECT_EQ(4, _sequencer.programs.back());
			 }
		 }},
		// The "m" key mutes the music: the channels' volumes go to 0 and the tune stops
		// where it is; pressed again, they come back and the tune goes on.
		{"the music muted", [&]() { return true; },
		 [&]() {
			 _sequencer.volumes.clear();
			 key('m');
		 }},
		{"the channels silent", [&]() { return !_sequencer.volumes.empty() && _sequencer.volumes.back() == 0; },
		 [&]() { notesWhenMuted = _sequencer.notes.size(); }, 0},
		{"no note while muted", [&]() { return true; },
		 [&]() {
			 EXPECT_EQ(notesWhenMuted, _sequencer.notes.size());
			 EXPECT_TRUE(std::all_of(_sequencer.volumes.begin(), _sequencer.volumes.end(), [](int v) { return v == 0; }));
			 _sequencer.volumes.clear();
			 key('m');
		 }, 1000},
		{"the music back", [&]() { return !_sequencer.volumes.empty() && _sequencer.volumes.back() > 0 && _sequencer.notes.size() > notesWhenMuted; }, nullptr, 0},
		{"the verb's name over the floor", [&]() { return nameLineShows("Walk to"); }, [&]() { click(floorX, 100); }},
		{"the walk to the floor", watchWalk(floorColumn),
		 [&]() {
			 walked(l.actorStartColumn, floorColumn);
			 moveTo(l.pickUpVerb.midX(), l.pickUpVerb.midY());
		 }, 0},
		{"the player stands on the floor", [&]() { return actorShown(1, floorColumn, l.standFrame); }, [&]() { click(l.pickUpVerb); }},
		{"Pick up chosen", [&]() { return verbChosen(l.pickUpVerb, 106) && verbUnchosen(l.walkVerb); }, [&]() { moveTo(l.key.midX(), l.key.midY()); }},
		{"the key's name", [&]() { return objectNameShows("key"); }, [&]() { click(l.key); }},
		{"the walk to the key", watchWalk(keyColumn), [&]() { walked(floorColumn, keyColumn); }, 0},
		{"the key in the inventory", [&]() { return keyIconShown() && keyGone(); },
		 [&]() {
			 EXPECT_EQ(1, _vm->derefItem(l.keyItem)->parent);
			 ASSERT_NE(nullptr, _vm->_windowArray[2]);
			 ASSERT_NE(nullptr, _vm->_windowArray[2]->iconArray);
			 EXPECT_EQ(_vm->derefItem(l.keyItem), _vm->_windowArray[2]->iconArray->entries[0].item);
		 }, 0},
		{"the spoken line", [&]() { return _heardVoice && (simon2() || _sawTalk); },
		 [&]() {
			 if (!simon2()) {
				 // Simon 1's English voices come without subtitles: the message window.
				 EXPECT_TRUE(textAt(l.messages, l.messages.x, l.takeText));
			 }
		 }, 0},
		{"the line ends", [&]() { return !speaking() && actorShown(1, keyColumn, l.standFrame); },
		 [&]() {
			 EXPECT_TRUE(playedFor(1)) << _voiceLength;
			 click(l.saveButton);
		 }},
		{"the save panel", [&]() { return panelShows("1."); }, [&]() { click(l.panel.x + 20, l.panel.y + 4); }},
		// One key a step: the game reads one key at each look at the keyboard.
		{"the name's cursor", [&]() { return _vm->_panelEditing != 0 && panelShows("1._"); }, [&]() { key('K'); }},
		{"K", [&]() { return panelShows("1.K_"); }, [&]() { key('e'); }},
		{"Ke", [&]() { return panelShows("1.Ke_"); }, [&]() { key('y'); }},
		{"the typed name", [&]() { return panelShows("1.Key_"); }, [&]() { key(13); }},
		{"the panel closes", [&]() { return !_vm->_regionCopyRequest && roomShown(1); },
		 [&]() {
			 EXPECT_TRUE(keyIconShown());
			 click(l.quitButton);
		 }},
		{"the question", [&]() { return textAt(l.messages, l.messages.x, l.quitText); }, [&]() { key('y'); }},
	};
	if (simon2()) {
		// Simon 2's subtitle: the line in the charset's letters, as a sprite of text location
		// 1 (x 48, y 40, 224 wide), centred on its 37 characters.
		const auto spoken = std::find_if(first.begin(), first.end(), [](const Step &s) { return s.what == "the spoken line"; });
		first.insert(spoken, Step{"the subtitle", [&]() {
			                                      const ScreenRect row = {48, 40, 224, 7};
			                                      const std::pair<int, int> span = inkSpan(row, l.subtitleColour);
			                                      const std::pair<int, int> want = subtitleSpan(row.x, row.w, l.takeText);
			                                      return _vm->isSpriteRunning(l.subtitleId, 2) && span == want;
		                                      },
		                                      nullptr, 0});
	}
	EXPECT_TRUE(play(vm, first));
	EXPECT_TRUE(vm->quitRequested());
	EXPECT_NE(_system.log.end(), std::find(_system.log.begin(), _system.log.end(), std::string("quit")));
	{
		Common::InSaveFile *file = vm->getSaveFileManager()->openForLoading(GetParam().saveFile);
		ASSERT_NE(nullptr, file);
		char name[19] = {};
		file->read(name, 18);
		delete file;
		EXPECT_STREQ("Key", name);
	}

	// ---- the second session: load, open the door, go through it ----
	_system.log.clear();
	vm = start();
	bool heardCreak = false, subtitled = false;
	uint32 gardenAt = 0;
	std::vector<Step> second = {
		{"a new game: the key lies in the hall", [&]() { return roomShown(1) && actorShown(1, l.actorStartColumn, l.standFrame) && keyInHall(); },
		 [&]() {
			 EXPECT_TRUE(inventoryEmpty());
			 EXPECT_TRUE(interfaceShown());
		 }},
		{"the tune again", [&]() { return std::count(_sequencer.notes.begin(), _sequencer.notes.end(), l.tuneNote) > 0; }, [&]() { click(l.loadButton); }},
		{"the load panel lists the save", [&]() { return panelShows("1.Key"); }, [&]() { click(l.panel.x + 20, l.panel.y + 4); }},
		{"the saved game: key in the inventory, the player by the key", [&]() {
			 return !_vm->_regionCopyRequest && roomShown(1) && keyIconShown() && keyGone() && actorShown(1, keyColumn, l.standFrame);
		 },
		 [&]() {
			 EXPECT_TRUE(doorShown(false));
			 click(l.lookVerb);
		 }},
		// The key's description: its speech and (Simon 2) its text from the key's
		// properties, which the save kept.
		{"Look at chosen", [&]() { return verbChosen(l.lookVerb, 102); }, [&]() { click(l.firstIcon); }},
		{"the key described", [&]() {
			 if (simon2() && _vm->isSpriteRunning(l.subtitleId, 2) &&
			     inkSpan({48, 40, 224, 7}, l.subtitleColour) == subtitleSpan(48, 224, l.lookText))
				 subtitled = true;
			 return _heardVoice && (simon2() ? subtitled : _sawTalk);
		 },
		 nullptr, 0},
		{"the description ends", [&]() { return !speaking() && actorShown(1, keyColumn, l.standFrame); },
		 [&]() {
			 EXPECT_TRUE(playedFor(3)) << _voiceLength << " ms: not speech 3, the key's property 9";
			 click(l.useVerb);
		 }},
		{"Use chosen", [&]() { return verbChosen(l.useVerb, 108); }, [&]() { click(l.firstIcon); }},
		{"the prompt for the second object", [&]() { return _vm->_showPreposition && nameLineShows("with what ?"); },
		 [&]() { click(l.door); }},
		{"the walk to the door", watchWalk(doorColumn), [&]() { walked(keyColumn, doorColumn); }, 0},
		{"the door opens with a creak", [&]() {
			 if (effectPlaying() && _heard)
				 heardCreak = true;
			 return heardCreak;
		 },
		 nullptr, 0},
		{"the door open", [&]() { return doorShown(true); },
		 [&]() {
			 EXPECT_TRUE(textAt(l.messages, l.messages.x, l.doorText));
			 EXPECT_EQ(1, _vm->derefItem(l.doorItem)->state);
			 click(l.door);
		 }},
		{"the garden", [&]() {
			 if (!gardenAt && roomShown(2))
				 gardenAt = _system.millis;
			 return roomShown(2) && actorShown(2, 2, l.standFrame);
		 },
		 [&]() {
			 EXPECT_EQ(l.gardenItem, _vm->derefItem(1)->parent);
			 EXPECT_TRUE(textAt(l.messages, l.messages.x, l.endText));
		 }},
	};
	EXPECT_TRUE(play(vm, second));
	// The end's script quits the program by itself, three seconds (whole seconds of the
	// clock) after the garden shows.
	EXPECT_TRUE(vm->quitRequested());
	EXPECT_GE(_system.millis, gardenAt + 1800);
	EXPECT_LE(_system.millis, gardenAt + 3300);
	EXPECT_NE(_system.log.end(), std::find(_system.log.begin(), _system.log.end(), std::string("quit")));
	if (!simon2()) {
		// Simon 1 fades the room's colours to black first.
		for (int c = 0; c < 32; c++)
			EXPECT_EQ(0, _system.palette[c * 4] + _system.palette[c * 4 + 1] + _system.palette[c * 4 + 2]) << c;
	}
}

INSTANTIATE_TEST_SUITE_P(Releases, AdventurePlay, testing::ValuesIn(kReleases),
                         [](const testing::TestParamInfo<Release> &info) {
	                         return std::string(info.param.edition == kSimon1DosCd ? "Simon1DosCd" : "Simon2DosCd");
                         });

} // End of anonymous namespace
