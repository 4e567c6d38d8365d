// SCUMM modal moments: dialog time is no play time, sound pauses, error decoration.
#include "gui/dialog.h"
#include "scumm/debugger.h"
#include "scumm/sound.h"

#include "scumm_fixture.h"

#include <string>

namespace ScummTest {
namespace {

using namespace ScummTestData;

// A dialog that stays open for a while of the clock and gives a result.
class SlowDialog : public GUI::Dialog {
public:
	SlowDialog(TestSupport::RecordingSystem &system, Scumm::Sound *sound)
	    : GUI::Dialog(0, 0, 10, 10), _system(system), _sound(sound) {}
	int runModal() override {
		pausedMeanwhile = _sound->_paused;
		_system.advanceMillis(7000);
		return 42;
	}
	bool pausedMeanwhile = false;

private:
	TestSupport::RecordingSystem &_system;
	Scumm::Sound *_sound;
};

class ScummPause : public ScummFixture {};

TEST_F(ScummPause, DialogTimeIsNoPlayTime) {
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle");
	ASSERT_NE(e, nullptr);
	// Sounds pause only once a room is loaded.
	e->_roomResource = 1;
	_system->millis = 100000;
	e->_playTimeOrigin = 40;
	for (bool pausedBefore : {false, true}) {
		e->_soundFrontEnd->_paused = pausedBefore;
		const uint32 origin = e->_playTimeOrigin;
		SlowDialog dialog(*_system, e->_soundFrontEnd);
		EXPECT_EQ(e->runDialog(dialog), 42);
		EXPECT_TRUE(dialog.pausedMeanwhile);
		EXPECT_EQ(e->_soundFrontEnd->_paused, pausedBefore);
		EXPECT_EQ(e->_playTimeOrigin, origin + 7);
		EXPECT_EQ(e->_dialogOpenedAt, 0u);
		EXPECT_FALSE(e->_dialogActive);
	}
}

TEST_F(ScummPause, ErrorsInsideAScriptNameItsPlace) {
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle");
	ASSERT_NE(e, nullptr);
	delete e->_debugConsole;
	e->_debugConsole = nullptr;
	char out[1024];
	e->formatErrorMessage("Bad thing", out);
	EXPECT_STREQ(out, "Bad thing");

	static const byte code[64] = {0};
	e->_roomResource = 12;
	e->_runningScriptSlot = 4;
	e->vm.slot[4].number = 34;
	e->_scriptOrgPointer = code;
	e->_scriptPointer = code + 0x1F;
	e->formatErrorMessage("Bad thing", out);
	EXPECT_STREQ(out, "(12:34:0x1F): Bad thing");

	// The text is cut at the buffer's 1024 bytes.
	std::string longText(3000, 'x');
	e->formatErrorMessage(longText.c_str(), out);
	EXPECT_EQ(strlen(out), 1023u);
}

TEST_F(ScummPause, AFatalErrorOpensTheConsoleFirst) {
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle");
	ASSERT_NE(e, nullptr);
	static const byte code[8] = {0};
	e->_roomResource = 3;
	e->_runningScriptSlot = 0;
	e->vm.slot[0].number = 7;
	e->_scriptOrgPointer = code;
	e->_scriptPointer = code + 2;
	// The console opens on the message; Escape, held (it ignores keys while it slides
	// down), closes it again.
	OSystem::Event escape;
	escape.type = OSystem::kEventKeyDown;
	escape.kbd.keycode = escape.kbd.ascii = 27;
	_system->pushEvent(escape);
	testing::internal::CaptureStdout();
	char out[1024];
	e->formatErrorMessage("Script failed", out);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("(3:7:0x2): Script failed\n"), std::string::npos);
	EXPECT_STREQ(out, "(3:7:0x2): Script failed");
	EXPECT_TRUE(_system->events.empty()) << "the console ran and took the key";
	EXPECT_TRUE(e->_debugConsole->isConsoleActive());
	// Once the console is attached a further error does not open it again.
	_system->pushEvent(escape);
	e->formatErrorMessage("Again", out);
	EXPECT_FALSE(_system->events.empty());
	_system->events.clear();
}

TEST_F(ScummPause, MessageBoxesAreBounded) {
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle");
	ASSERT_NE(e, nullptr);
	std::string longText(5000, 'm');
	_system->pushKey(27, 27);
	EXPECT_EQ(e->showMessageBox("Quit", "%s", longText.c_str()), 255);
	EXPECT_NE(e->_soundFrontEnd, nullptr);
}

TEST_F(ScummPause, ShutDownEndsTheLoop) {
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle");
	ASSERT_NE(e, nullptr);
	e->shutDown();
	EXPECT_TRUE(e->_quitRequested);
	EXPECT_EQ(e->scummLoop(1), 0);
}

} // End of anonymous namespace
} // End of namespace ScummTest
