// The control panel and save games: the system bar's save and restore dialogs driven by
// clicks and typing over a built game, the options' live preview, the questions, the
// widgets' own rules, and save files refused whole before anything changes.
#include "common/endian.h"
#include "sword2/controls.h"
#include "sword2/logic.h"
#include "sword2/mouse.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "sword2/sound.h"

#include "support/memory_saves.h"
#include "support/sword2/audio.h"
#include "support/sword2/panel.h"
#include "support/test_util.h"
#include "sword2_fixture.h"

#include <deque>
#include <functional>
#include <string>

namespace Sword2Test {
namespace control_test {

using namespace Sword2Data;

// Short names for the ids the built savable game uses. The player's resource number also serves as
// the upper half of a hub script id further down, as in kPlayerRes << 16.
const uint32 kLocation = kSavableLocation, kList = kFirstRunList, kPlayerRes = 8;
const int16 kStateVar = kSavableStateVar, kCycleVar = kSavableCycleVar, kPlayerMega = kSavablePlayerMega;

// Tests queue all their input first and then enter a dialog, whose modal loop does not return
// until it is answered. While it loops, the clock's ticks call feed(), which hands out the queued
// pieces.
class Sword2ControlTest : public Sword2Fixture {
protected:
	void SetUp() override {
		Sword2Fixture::SetUp();
		// The hook is in place before an engine exists, which is why feed() begins by testing
		// _engine.
		_system.afterTick = [this] { feed(); };
	}
	void TearDown() override {
		// The hook holds this fixture's pointer while the recording system outlives the test, so
		// it is cleared before anything else is taken down.
		_system.afterTick = nullptr;
		// The scroll position is static and would carry over to the next test, where row n would
		// no longer mean slot n.
		Sword2::SaveRestoreDialog::_firstSlotShown = 0;
		_engine.reset();
		// The options' OK writes the settings: later tests start from the defaults again.
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		// A setting may sit in more than one domain, so each key is looked for in all four and
		// removed only where it is present.
		for (const char *key : {"music_volume", "speech_volume", "sfx_volume", "music_mute", "speech_mute", "sfx_mute",
		                        "gfx_details", "subtitles", "object_labels", "reverse_stereo"})
			for (const char *dom : {Common::ConfigManager::kTransientDomain.c_str(),
			                        Common::ConfigManager::kApplicationDomain.c_str(), "sword2", "sword2demo"})
				if (cm.hasKey(key, dom))
					cm.removeKey(key, dom);
		Sword2Fixture::TearDown();
	}
	// The engine is pointed at the in-memory saves before the first cycles run, so nothing here
	// touches save files on disk. TearDown resets the engine while _saves still exists.
	void begin(const Game &g = savableGame()) {
		start(g);
		_engine->_saves = &_saves;
		cycles(2);
	}
	// Input the dialogs meet one piece at a time, every 40 ms of the clock.
	void move(int x, int y) {
		_script.push_back([=] { _system.pushMouse(OSystem::kEventMouseMove, x, y); });
	}
	// Move, press and release are three queue entries, so the dialog meets them in separate turns
	// of its loop, as with a real mouse.
	void click(int x, int y) {
		move(x, y);
		_script.push_back([=] { _system.pushMouse(OSystem::kEventLButtonDown, x, y); });
		_script.push_back([=] { _system.pushMouse(OSystem::kEventLButtonUp, x, y); });
	}
	// The character goes through uint8 before it is widened, or a code above 127 would be
	// sign-extended into a different key value.
	void type(const std::string &text) {
		for (char c : text)
			_script.push_back([=] { _system.pushKey(c, (uint16)(uint8)c); });
	}
	// For keys whose code is also their character: 8 backspace, 13 return, 27 escape.
	void key(int keycode) {
		_script.push_back([=] { _system.pushKey(keycode, (uint16)keycode); });
	}
	// Runs after every tick of the recorded clock. Messages are dealt with first, before the event
	// mask is looked at, so one is answered even while the mask would hold back scripted input.
	void feed() {
		if (!_engine)
			return;
		// A full-screen message (white colour 187 on black) waits for a key: it gets one.
		if (_system.palette[187 * 4] == 255 && _system.palette[187 * 4 + 1] == 255 && _system.palette[1 * 4] == 0 &&
		    _system.palette[2 * 4 + 2] == 0) {
			// The counter is not reset between messages, so an answer comes within 50 ticks of a
			// message showing. _messagesAnswered lets a test check that exactly one message
			// appeared.
			if (++_messageTicks % 50 == 0) {
				_messagesAnswered++;
				_system.pushKey(27, 27);
			}
		}
		// Only a dialog's loop, which takes every kind of event, meets the input.
		if (_engine->_eventMask != 0)
			return;
		++_ticks;
		// A dialog still open long after its input ran out is answered with Escape.
		// One that still is much later is told the program quits.
		if (_script.empty()) {
			// Escape is sent at idle ticks 200, 400 and so on, which keeps a test with too little
			// input from hanging. At 4000 the quit event follows that tick's Escape.
			if (++_idleTicks % 200 == 0)
				_system.pushKey(27, 27);
			if (_idleTicks == 4000)
				_system.pushMouse(OSystem::kEventQuit, 0, 0);
			return;
		}
		_idleTicks = 0;
		// One queue entry is played every fourth tick, so twenty entries keep a dialog running for
		// about 80 ticks.
		if (_ticks % 4)
			return;
		// The entry is copied out and removed before it runs; a reference to the front would
		// dangle after the pop.
		std::function<void()> next = _script.front();
		_script.pop_front();
		next();
	}
	// Opens system bar icon i (2 save, 3 restore) as the player would.
	void openSystemIcon(int i) {
		// Icons are 40 pixels apart and the position is 10 pixels into one: icon 2 gives x = 114,
		// icon 3 gives 154. One cycle passes with the mouse there before the press. The dialog
		// runs inside the second cycle, so its input must be queued before this call.
		_engine->_mouse->setPos((int16)(24 + 40 * i + 10), -10);
		cycles(1);
		_engine->_mouseEvent.pending = true;
		_engine->_mouseEvent.buttons = Sword2::kButtonLeftDown;
		cycles(1);
	}
	int32 var(uint32 n) { return _engine->_logic->readVar(n); }
	// The resource is closed again before the pointer is returned, so callers ask for the address
	// anew at each access instead of keeping it across cycles or a restore.
	byte *playerMega() {
		byte *p = _engine->_resman->openResource(kPlayerRes) + 44 + 44 + 4 + kPlayerMega;
		_engine->_resman->closeResource(kPlayerRes);
		return p;
	}

	TestSupport::MemorySaves _saves;
	std::deque<std::function<void()>> _script;
	int _ticks = 0, _idleTicks = 0, _messageTicks = 0, _messagesAnswered = 0;
};

TEST_F(Sword2ControlTest, TheSystemBarSavesSlot3AndTheRestoreDialogBringsItBack) {
	begin();
	// Three kinds of state are given known values before saving: a script variable, two fields of
	// the player's megaset, and the looping music.
	_engine->_logic->writeVar(kStateVar, 1234);
	WRITE_LE_UINT32(playerMega() + 32, 321);
	WRITE_LE_UINT32(playerMega() + 36, 222);
	_engine->_sound->streamCompMusic(5, true);

	// Slot 3 is the fourth row; a description, then OK.
	click(200, 72 + 36 * 3 + 10);
	type("Tomb");
	click(140, 385);
	openSystemIcon(2);
	// An empty queue shows that the dialog really opened and took all the input; had the icon not
	// worked, the entries would still be waiting.
	ASSERT_TRUE(_script.empty());
	ASSERT_EQ(_saves.files.count("sword2.003"), 1u);
	const std::string save = _saves.files["sword2.003"];
	EXPECT_EQ(save.size(), _engine->saveBufferSize());
	EXPECT_STREQ(save.c_str() + 4, "Tomb");
	// Places in the file as these tests use them: checksum at 0, description from 4, length at 68,
	// screen at 72, run list at 76, music at 88, hub from 92 and megaset from 156. The field at
	// megaset + 32 is thus at 188.
	EXPECT_EQ(READ_LE_UINT32(save.data() + 72), kLocation);
	EXPECT_EQ(READ_LE_UINT32(save.data() + 88), 5u);
	EXPECT_EQ(READ_LE_UINT32(save.data() + 156 + 32), 321u);

	// The game goes on and changes.
	cycles(5);
	// Everything checked after the restore is first moved away from its saved value, so a restore
	// that did nothing would fail.
	_engine->_logic->writeVar(kStateVar, 99);
	WRITE_LE_UINT32(playerMega() + 32, 10);
	_engine->_sound->streamCompMusic(6, true);
	const int32 cyclesBefore = var(kCycleVar);

	click(200, 72 + 36 * 3 + 10);
	click(140, 385);
	openSystemIcon(3);
	ASSERT_TRUE(_script.empty());
	EXPECT_EQ(var(kStateVar), 1234);
	// The cycle counter kept running after the save, so falling below its latest value shows it
	// was brought back too. The cycles afterwards show that the game still runs.
	EXPECT_LT(var(kCycleVar), cyclesBefore);
	EXPECT_EQ(READ_LE_UINT32(playerMega() + 32), 321u);
	EXPECT_EQ(_engine->_screen->getScreenInfo()->backgroundLayerId, kLocation);
	EXPECT_EQ(_engine->_logic->currentRunList(), kList);
	EXPECT_EQ(_engine->_sound->_loopingMusicId, 5u);
	cycles(3);
	EXPECT_GT(var(kCycleVar), 0);
}

TEST_F(Sword2ControlTest, DamagedSavesAreRefusedWithTheirMessageAndChangeNothing) {
	begin();
	// The good file is taken while the state variable is still 0, and 55 is written afterwards. A
	// refused restore must therefore leave 55, and the good one at the end must bring back 0.
	ASSERT_EQ(_engine->saveGame(1, "good"), 0u);
	const std::string good = _saves.files["sword2.001"];
	_engine->_logic->writeVar(kStateVar, 55);

	// Patches one 32-bit field in a copy of the good file. With the checksum redone over
	// everything after its own four bytes, the file gets past that test and must be refused for
	// the field itself. Pass false when more patches follow.
	auto changed = [&](size_t at, uint32 v, bool fixChecksum) {
		std::string s = good;
		WRITE_LE_UINT32(&s[at], v);
		if (fixChecksum)
			WRITE_LE_UINT32(&s[0], Sword2::Sword2Engine::calcChecksum((const byte *)s.data() + 4, (uint32)s.size() - 4));
		return s;
	};
	const struct {
		const char *what;
		std::string bytes;
	} cases[] = {
		{"one byte changed", [&] {
			 // The checksum is left stale here, so this case is refused without any field needing
			 // to be wrong in itself.
			 std::string s = good;
			 s[100] ^= 1;
			 return s;
		 }()},
		{"short", good.substr(0, good.size() - 1)},
		{"wrong length field", changed(68, 1000, true)},
		{"no such screen", changed(72, 9999, true)},
		{"a screen that is no screen", changed(72, kList, true)},
		{"no such run list", changed(76, 7777, true)},
		{"a megaset that is no animation", changed(156 + 48, kList, true)},
		{"a hub level past 2", changed(92 + 4, 3, true)},
		{"a hub script in no object", changed(92 + 20, 9999u << 16, true)},
		{"the player drawn from no animation", changed(144 + 4, kList, true)},
		{"the player drawn with a frame past its animation's", [&] {
			 // The controls font is an animation of the game.
			 std::string s = changed(144 + 4, 2005, false);
			 // Resource 2005 is a real animation, so only the frame number is wrong. The checksum
			 // is redone last, after both fields have been changed.
			 WRITE_LE_UINT32(&s[144 + 8], 9999);
			 WRITE_LE_UINT32(&s[0], Sword2::Sword2Engine::calcChecksum((const byte *)s.data() + 4, (uint32)s.size() - 4));
			 return s;
		 }()},
		{"globals that are no globals", [&] {
			 std::string s = good;
			 // This byte lies in the saved globals, and the new checksum leaves their own check to
			 // refuse the file.
			 s[212] = 7;
			 WRITE_LE_UINT32(&s[0], Sword2::Sword2Engine::calcChecksum((const byte *)s.data() + 4, (uint32)s.size() - 4));
			 return s;
		 }()},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		_saves.files["sword2.002"] = c.bytes;
		const uint32 screen = _engine->_screen->getScreenInfo()->backgroundLayerId;
		const int messages = _messagesAnswered;
		// Each bad file must give the error and one message, and leave variable, screen and run
		// list as they were. A restore that checked as it went along would already have changed
		// some of them.
		EXPECT_EQ(_engine->restoreGame(2), (uint32)Sword2::Sword2Engine::kSaveErrIncompatible);
		EXPECT_EQ(_messagesAnswered, messages + 1);
		EXPECT_EQ(var(kStateVar), 55);
		EXPECT_EQ(_engine->_screen->getScreenInfo()->backgroundLayerId, screen);
		EXPECT_EQ(_engine->_logic->currentRunList(), kList);
	}
	// A slot with no file gives a different error from a damaged one.
	EXPECT_EQ(_engine->restoreGame(9), (uint32)Sword2::Sword2Engine::kSaveErrFileOpen);
	// The same slot restores once it holds the good bytes, so the refusals above came from the
	// contents alone.
	_saves.files["sword2.002"] = good;
	EXPECT_EQ(_engine->restoreGame(2), 0u);
	EXPECT_EQ(var(kStateVar), 0);
}

TEST_F(Sword2ControlTest, AFailedWriteKeepsTheOldSave) {
	begin();
	ASSERT_EQ(_engine->saveGame(4, "first"), 0u);
	const std::string old = _saves.files["sword2.004"];
	// The file can be created but writing to it fails, and the earlier save must survive byte for
	// byte. With failCreate the failure comes sooner, and no entry for slot 5 may appear.
	_saves.failWrites = true;
	EXPECT_EQ(_engine->saveGame(4, "second"), (uint32)Sword2::Sword2Engine::kSaveErrWriteFail);
	EXPECT_EQ(_saves.files["sword2.004"], old);
	_saves.failWrites = false;
	_saves.failCreate = true;
	EXPECT_EQ(_engine->saveGame(5, "third"), (uint32)Sword2::Sword2Engine::kSaveErrFileOpen);
	EXPECT_EQ(_saves.files.count("sword2.005"), 0u);
}

TEST_F(Sword2ControlTest, DescriptionsAreCutAndAlwaysEnd) {
	begin();
	EXPECT_FALSE(_engine->anySaveExists());
	// 70 characters are cut to 63, which with the closing zero fill the 64 bytes of the
	// description.
	ASSERT_EQ(_engine->saveGame(99, std::string(70, 'x').c_str()), 0u);
	EXPECT_TRUE(_engine->anySaveExists());
	char desc[64];
	EXPECT_EQ(_engine->getSaveDescription(99, desc), 0u);
	EXPECT_EQ(std::string(desc), std::string(63, 'x'));
	// A file whose description has no end, and one cut inside it.
	std::string s = _saves.files["sword2.099"];
	// All 64 bytes become 'y', leaving no zero in the field, so the reader must stop at 63 by
	// itself. The checksum is now stale, yet the description is still read.
	memset(&s[4], 'y', 64);
	_saves.files["sword2.010"] = s;
	// Of these 20 bytes the first four are the checksum, which leaves 16 characters of
	// description.
	_saves.files["sword2.011"] = s.substr(0, 20);
	EXPECT_EQ(_engine->getSaveDescription(10, desc), 0u);
	EXPECT_EQ(std::string(desc), std::string(63, 'y'));
	EXPECT_EQ(_engine->getSaveDescription(11, desc), 0u);
	EXPECT_EQ(std::string(desc), std::string(16, 'y'));
	// A missing file returns 1 and must also empty the buffer, which still holds the text of the
	// slot read before.
	EXPECT_EQ(_engine->getSaveDescription(12, desc), 1u);
	EXPECT_STREQ(desc, "");
	// A builder-made save of this game restores.
	SaveSpec spec;
	spec.description = "made";
	spec.screen = kLocation;
	spec.runList = kList;
	spec.playerHub[0] = 3;
	// The script id has its resource number in the upper 16 bits, so it names the player's object;
	// the damaged saves put 9999 there to name none.
	WRITE_LE_UINT32(&spec.playerHub[20], kPlayerRes << 16);
	byte *globals = _engine->_resman->openResource(1);
	// The globals are copied whole while the resource is open, and the new value goes into the
	// copy only. The running game sees 4321 only if the restore puts it there.
	spec.globals.assign(globals, globals + _engine->_resman->fetchLen(1));
	_engine->_resman->closeResource(1);
	WRITE_LE_UINT32(&spec.globals[44 + 4 * kStateVar], 4321);
	const Bytes made = saveFile(spec);
	_saves.files["sword2.020"] = std::string(made.begin(), made.end());
	EXPECT_EQ(_engine->restoreGame(20), 0u);
	EXPECT_EQ(var(kStateVar), 4321);
	spec.badChecksum = true;
	const Bytes bad = saveFile(spec);
	_saves.files["sword2.021"] = std::string(bad.begin(), bad.end());
	EXPECT_EQ(_engine->restoreGame(21), 2u);
}

TEST_F(Sword2ControlTest, TypingInASaveRowKeepsItsPrefixAndConfirmNeedsAName) {
	begin();
	Sword2::SaveDialog dialog(_engine.get());
	click(200, 72 + 36 * 7 + 10);
	type("abc");
	// Five backspaces against three letters: the two extra ones must not eat into the row's
	// prefix.
	for (int i = 0; i < 5; i++)
		key(8);
	click(140, 385); // confirm with no name: ignored
	type("Z");
	click(140, 385);
	// 1 means confirmed and 0 cancelled. The first click on OK must leave the dialog open, or the
	// Z would never reach the saved description.
	EXPECT_EQ(dialog.runModal(), 1);
	EXPECT_EQ(dialog.selectedSlot(), 7);
	char desc[64];
	ASSERT_EQ(_engine->getSaveDescription(7, desc), 0u);
	EXPECT_STREQ(desc, "Z");
}

TEST_F(Sword2ControlTest, ALongDescriptionFromASaveStaysInsideTheEditBuffer) {
	begin();
	ASSERT_EQ(_engine->saveGame(15, std::string(63, 'q').c_str()), 0u);
	// The list starts at slot 10, so the sixth row, at y = 262, is slot 15.
	Sword2::SaveRestoreDialog::_firstSlotShown = 10;
	Sword2::SaveDialog dialog(_engine.get());
	click(200, 72 + 36 * 5 + 10);
	key(27);
	EXPECT_EQ(dialog.runModal(), 0);
	EXPECT_EQ(dialog.selectedSlot(), 15);
	EXPECT_LT(strlen(dialog.editBuffer()), 64u);
	// The text has at most 63 characters and must end in '_' or a blank, not in a 'q', so at least
	// one of the 63 letters has been cut to make room.
	EXPECT_EQ(dialog.editBuffer()[strlen(dialog.editBuffer()) - 1] == '_' ||
	              dialog.editBuffer()[strlen(dialog.editBuffer()) - 1] == ' ',
	          true);
}

TEST_F(Sword2ControlTest, TheListScrollsWithinItsHundredSlots) {
	begin();
	// Buttons 0 and 3 move by a page of 8, buttons 1 and 2 by one row. The first slot shown stays
	// within 0 and 100 - 8 = 92: 9 - 8 gives 1, 5 - 8 stops at 0, and 88 + 8 stops at 92.
	const struct {
		int32 from;
		int button;
		int32 to;
	} cases[] = {{0, 1, 0}, {0, 0, 0}, {5, 0, 0}, {9, 0, 1}, {88, 3, 92}, {92, 2, 92}, {91, 2, 92}, {10, 1, 9}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.from);
		Sword2::SaveRestoreDialog::_firstSlotShown = c.from;
		Sword2::RestoreDialog dialog(_engine.get());
		dialog.onAction(dialog.scrollButton(c.button));
		EXPECT_EQ(Sword2::SaveRestoreDialog::_firstSlotShown, c.to);
	}
}

TEST_F(Sword2ControlTest, TheMusicSliderAtZeroMutesAtOnceAndCancelUndoesIt) {
	begin();
	_engine->_sound->streamCompMusic(5, true);
	ASSERT_FALSE(_engine->_sound->isMusicMute());
	const int before = _engine->_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeMusic);
	// Starting values the check during the drag must replace; if that queued step never ran, the
	// expectations below would fail.
	bool mutedDuring = false;
	int volumeDuring = -1;
	{
		Sword2::OptionsDialog dialog(_engine.get());
		// Drag the music knob to the far left.
		const int knob = dialog._musicSlider->sprite(0)->x;
		move(knob + 5, 170);
		_script.push_back([=] { _system.pushMouse(OSystem::kEventLButtonDown, knob + 5, 170); });
		move(200, 170);
		// Mute and volume are sampled between press and release, because cancelling puts them back
		// before runModal returns. The references stay valid, as both variables outlive the
		// dialog.
		_script.push_back([&] {
			mutedDuring = _engine->_sound->isMusicMute();
			volumeDuring = _engine->_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeMusic);
			_system.pushMouse(OSystem::kEventLButtonUp, 200, 170);
		});
		click(400, 390); // cancel
		EXPECT_EQ(dialog.runModal(), 0);
		EXPECT_FALSE(dialog._musicSwitch->getValue());
	}
	EXPECT_TRUE(mutedDuring);
	EXPECT_EQ(volumeDuring, 0);
	EXPECT_FALSE(_engine->_sound->isMusicMute());
	EXPECT_EQ(_engine->_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeMusic), before);
}

TEST_F(Sword2ControlTest, OptionsOkWritesTheSettings) {
	begin();
	Sword2::OptionsDialog dialog(_engine.get());
	const bool labels = _engine->_mouse->getObjectLabels();
	click(310, 110); // object labels flip
	click(520, 165); // music switch: off
	// x = 470 is five pixels inside the slider's right end, so the knob steps towards it. The
	// twenty moves that follow give it time to arrive before OK is clicked.
	click(305 + 170 - 5, 350); // graphics: one step up, gliding
	for (int i = 0; i < 20; i++)
		move(600, 450);
	click(210, 390);
	EXPECT_EQ(dialog.runModal(), 1);
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	EXPECT_EQ(cm.getBool("object_labels"), !labels);
	EXPECT_EQ(_engine->_mouse->getObjectLabels(), !labels);
	EXPECT_TRUE(cm.getBool("music_mute"));
	EXPECT_TRUE(_engine->_sound->isMusicMute());
	// Compared with the detail the screen really uses, so the test does not depend on the level it
	// started from.
	EXPECT_EQ(cm.getInt("gfx_details"), (int)_engine->_screen->getRenderDetail());
}

TEST_F(Sword2ControlTest, QuestionsAnswerByTheirButtonsAndKeys) {
	begin();
	{
		Sword2::QuitDialog dialog(_engine.get());
		click(250, 284); // the second button
		EXPECT_EQ(dialog.runModal(), 0);
		EXPECT_FALSE(_engine->quitRequested());
	}
	{
		// Pressed, moved off and released elsewhere: no answer; then Escape.
		Sword2::QuitDialog dialog(_engine.get());
		move(250, 222);
		_script.push_back([=] { _system.pushMouse(OSystem::kEventLButtonDown, 250, 222); });
		move(600, 450);
		_script.push_back([=] { _system.pushMouse(OSystem::kEventLButtonUp, 600, 450); });
		key(27);
		EXPECT_EQ(dialog.runModal(), 0);
		EXPECT_FALSE(_engine->quitRequested());
	}
	{
		// This case comes last because it leaves the quit request set, which the earlier ones
		// expect to be clear.
		Sword2::QuitDialog dialog(_engine.get());
		key(13);
		EXPECT_EQ(dialog.runModal(), 1);
		EXPECT_TRUE(_engine->quitRequested());
	}
}

TEST_F(Sword2ControlTest, TheStartQuestionOpensTheRestoreDialogAndComesBack) {
	begin();
	ASSERT_EQ(_engine->saveGame(0, "saved"), 0u);
	_engine->_logic->writeVar(kStateVar, 77);
	Sword2::StartDialog dialog(_engine.get());
	// All the input is queued at once, though it is shared between the question and the restore
	// dialog it opens. Whichever loop is running takes the next piece, so the order must follow
	// the dialogs as they open and close.
	click(250, 284); // restore
	key(27);         // cancel it: the question comes back
	click(250, 284); // restore again
	click(200, 82);  // slot 0
	click(140, 385);
	EXPECT_EQ(dialog.runModal(), 0);
	// The save was made before 77 was written, so 0 shows that the game was restored; the dialog's
	// result alone would not tell.
	EXPECT_EQ(var(kStateVar), 0);
}

// ---- the widgets' own rules ----

class Sword2WidgetTest : public Sword2ControlTest {
protected:
	// Notes each action instead of reacting to it, so a widget can be driven by direct calls
	// without a modal loop.
	struct Recorder : public Sword2::Dialog {
		explicit Recorder(Sword2::Sword2Engine *vm) : Dialog(vm) {}
		void onAction(Sword2::Widget *w, int32 result) override { actions.push_back({w, result}); }
		std::vector<std::pair<Sword2::Widget *, int32>> actions;
	};
};

TEST_F(Sword2WidgetTest, AHeldScrollButtonRepeatsFromItsTwentiethTick) {
	begin();
	Recorder d(_engine.get());
	Sword2::ScrollButton *b = new Sword2::ScrollButton(&d, 10, 50, 17, 17);
	d.registerWidget(b);
	b->onMouseDown(12, 52);
	// Collects the ticks on which a new action arrived, seen by the list having grown.
	std::vector<int> at;
	for (int tick = 1; tick <= 40; tick++) {
		const size_t n = d.actions.size();
		b->onTick();
		if (d.actions.size() > n)
			at.push_back(tick);
	}
	EXPECT_EQ(at, std::vector<int>({20, 24, 28, 32, 36, 40}));
	// The press itself sends one action at once, and the six repeats make seven.
	EXPECT_EQ(d.actions.size(), 7u);
}

TEST_F(Sword2WidgetTest, SlidersMapValuesAndPageWithinTheirRange) {
	begin();
	Recorder d(_engine.get());
	Sword2::Slider *s = new Sword2::Slider(&d, nullptr, 256, 100, 50, 170, 27, 25);
	d.registerWidget(s);
	// The knob travels 132 pixels, not the full width of 170. Half of that, 66, gives 66 * 256 /
	// 132 = 128, and the top value puts the knob at 232.
	EXPECT_EQ(s->valueForPos(100 + 66), 128);
	EXPECT_EQ(s->posForValue(256), 100 + 132);
	// From 240 only 16 are left to the top, so a page to the right must stop at 256. The ticks let
	// the knob finish its glide.
	s->setValue(240);
	s->onMouseDown(100 + 169, 60); // right of the knob
	for (int i = 0; i < 10; i++)
		s->onTick();
	EXPECT_EQ(s->getValue(), 256);
	// Overlapping widgets: the later one is hit.
	Sword2::Button *under = new Sword2::Button(&d, 0, 0, 50, 50), *over = new Sword2::Button(&d, 10, 10, 50, 50);
	d.registerWidget(under);
	d.registerWidget(over);
	// isHit is asked of each widget by itself, so both say yes: the point lies inside both
	// rectangles.
	EXPECT_TRUE(under->isHit(20, 20));
	EXPECT_TRUE(over->isHit(20, 20));
	// A widget made without a hit rectangle must not be found even at negative coordinates.
	Sword2::Widget *never = new Sword2::Widget(&d, 1);
	d.registerWidget(never);
	EXPECT_FALSE(never->isHit(-1, -1));
	// More than 25 widgets: the rest are dropped.
	for (int i = 0; i < 30; i++)
		d.registerWidget(new Sword2::Widget(&d, 1));
	// Four widgets were registered before the loop, so 21 of the 30 fit and nine are dropped.
	EXPECT_EQ(d.widgetCount(), 25);
}

TEST_F(Sword2WidgetTest, TheFontMeasuresAndBoundsItsText) {
	begin();
	Sword2::PanelFont font(_engine.get(), 2005);
	EXPECT_EQ(font.getCharWidth('A'), kPanelGlyphWidth);
	EXPECT_EQ(font.getCharWidth(10), 0);
	// The hex escape ends before the W, which is no hex digit, so the string holds four
	// characters: A, B, code 1 and W.
	EXPECT_EQ(font.getTextWidth("AB\x01W"), 2 * (kPanelGlyphWidth - 2) + 2 * kPanelGlyphWidth - 2);
	char small[6];
	font.fetchText(2283 * 65536 + 12, small, sizeof(small));
	EXPECT_STREQ(small, "Panel");
	font.drawText("Hi", 320, 100, Sword2::PanelFont::kAlignCentre);
	// Centred: "Hi" measures 16, so it starts at 312.
	EXPECT_EQ(_system.pixel(312, 102), 250);
}

} // namespace control_test
} // End of namespace Sword2Test
