// The platform interface: the accessor, mode selection by name and the base defaults.
#include "common/system.h"

#include "common/debug.h"
#include "common/savefile.h"
#include "support/recording_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using TestSupport::RecordingSystem;
using TestSupport::recordingSystem;

// The recording system must be the same object that OSystem::instance() hands out, so the checks
// compare addresses, not contents.
TEST(OSystem, InstanceIsCreatedOnceAndKept) {
	RecordingSystem &rec = recordingSystem();
	EXPECT_EQ(OSystem::instance(), &rec);
	EXPECT_EQ(OSystem::instance(), OSystem::instance());
}

TEST(OSystem, GraphicsModeByName) {
	RecordingSystem &rec = recordingSystem();
	struct Case {
		const char *name;
		bool result;
		int mode; // the mode selected, or -1 for no selecting call
	} cases[] = {
		{"normal", true, RecordingSystem::kModeNormal},
		{"NoRmAl", true, RecordingSystem::kModeNormal},
		{"DEFAULT", true, RecordingSystem::kModeNormal},
		{"2X", true, RecordingSystem::kMode2x},
		{"1x", true, RecordingSystem::kMode1x},
		{"3x", false, -1},
		{"", false, -1},
		{nullptr, false, -1},
	};
	for (const Case &c : cases) {
		// Each case starts from 2x with an empty log, so an entry found later can only come from
		// the call by name. For "2X" the mode does not change, and the log alone shows that a
		// selection was made.
		rec.setGraphicsMode(RecordingSystem::kMode2x);
		rec.log.clear();
		EXPECT_EQ(rec.setGraphicsMode(c.name), c.result) << (c.name ? c.name : "(null)");
		if (c.mode < 0) {
			EXPECT_TRUE(rec.log.empty()) << (c.name ? c.name : "(null)");
		} else {
			// An assertion, because the next line reads entry 0. Exactly one entry means the name
			// led to a single selection by number.
			ASSERT_EQ(rec.log.size(), 1u);
			EXPECT_EQ(rec.log[0], "setGraphicsMode " + std::to_string(c.mode));
			EXPECT_EQ(rec.getGraphicsMode(), c.mode);
		}
	}
}

TEST(OSystem, BaseColorPacking) {
	RecordingSystem &rec = recordingSystem();
	OSystem &sys = rec;
	EXPECT_EQ(sys.RGBToColor(255, 255, 255), 0xFFFF);
	EXPECT_EQ(sys.RGBToColor(0, 0, 0), 0x0000);
	EXPECT_EQ(sys.RGBToColor(255, 0, 0), 0xF800);
	EXPECT_EQ(sys.RGBToColor(0, 255, 0), 0x07E0);
	EXPECT_EQ(sys.RGBToColor(0, 0, 255), 0x001F);
	// The packing is 5-6-5 bits: 8 >> 3 is 1 at bit 11, 4 >> 2 is 1 at bit 5 and 8 >> 3 is 1 at
	// bit 0, giving 0x0821.
	EXPECT_EQ(sys.RGBToColor(8, 4, 8), 0x0821);

	uint8 r, g, b, a;
	sys.colorToRGB(0xF800, r, g, b);
	// Unpacking leaves the dropped low bits zero, so full red comes back as 31 << 3 = 248, not
	// 255.
	EXPECT_EQ((int)r, 248);
	EXPECT_EQ((int)g, 0);
	EXPECT_EQ((int)b, 0);
	sys.colorToRGB(0x0821, r, g, b);
	EXPECT_EQ((int)r, 8);
	EXPECT_EQ((int)g, 4);
	EXPECT_EQ((int)b, 8);

	EXPECT_EQ(sys.ARGBToColor(0, 255, 0, 0), sys.RGBToColor(255, 0, 0));
	// Alpha has no place in the 16 bits, so any value packs like the plain colour.
	EXPECT_EQ(sys.ARGBToColor(128, 10, 20, 30), sys.RGBToColor(10, 20, 30));
	// Cleared first, so that the 255 below must have been written by colorToARGB.
	a = 0;
	sys.colorToARGB(0x0000, a, r, g, b);
	EXPECT_EQ((int)a, 255);
	sys.colorToARGB(0x07E0, a, r, g, b);
	EXPECT_EQ((int)a, 255);
	EXPECT_EQ((int)g, 252);
}

TEST(OSystem, BaseOverlayGeometryFollowsTheScreen) {
	RecordingSystem &rec = recordingSystem();
	rec.initSize(320, 200, 2);
	// Qualified calls reach the base defaults that the recorder replaces.
	EXPECT_EQ(rec.OSystem::getOverlayWidth(), 320);
	EXPECT_EQ(rec.OSystem::getOverlayHeight(), 200);
	// The mapping is the identity without clamping: -5 and 639 lie outside a 320-wide screen and
	// still come back unchanged.
	for (int v : {-5, 0, 7, 639}) {
		EXPECT_EQ(rec.OSystem::screenToOverlayX(v), v);
		EXPECT_EQ(rec.OSystem::screenToOverlayY(v), v);
		EXPECT_EQ(rec.OSystem::overlayToScreenX(v), v);
		EXPECT_EQ(rec.OSystem::overlayToScreenY(v), v);
	}
	EXPECT_FALSE(rec.OSystem::hasFeature(OSystem::kFeatureFullscreen));
	EXPECT_FALSE(rec.OSystem::getFeatureState(OSystem::kFeatureFullscreen));
	EXPECT_FALSE(rec.OSystem::grabRawScreen(nullptr));
}

TEST(OSystem, EverySaveFileManagerIsANewObject) {
	RecordingSystem &rec = recordingSystem();
	Common::SaveFileManager *a = rec.getSavefileManager();
	Common::SaveFileManager *b = rec.getSavefileManager();
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_NE(a, b);
	// The caller owns each manager it is given and must delete it.
	delete a;
	delete b;
}

// recordMessage gets no context pointer, so what it receives is kept here for the test to read.
std::string s_lastMessage;
uint32 s_lastDuration = 0;

void recordMessage(const char *msg, uint32 duration) {
	s_lastMessage = msg;
	s_lastDuration = duration;
}

TEST(OSystem, OnScreenMessageGoesToTheRegisteredFunction) {
	RecordingSystem &rec = recordingSystem();
	rec.showOnScreenMessage("dropped");
	OSystem::setOnScreenMessageFunc(recordMessage);
	rec.showOnScreenMessage("Saved game");
	// The setter is static, so the function would stay registered for later tests if it were not
	// taken back.
	OSystem::setOnScreenMessageFunc(nullptr);
	EXPECT_EQ(s_lastMessage, "Saved game");
	// The call gave no duration, so 1500 is the default.
	EXPECT_EQ(s_lastDuration, 1500u);
}

// Writes to stderr because EXPECT_EXIT matches its pattern against the child's stderr.
void printQuit() {
	fputs("quit called\n", stderr);
}

// The statement runs in a child process, so neither the hook nor the exit touches later tests. The
// anchored pattern also fixes the order: the message first, then the quit hook, and nothing after
// it.
TEST(OSystemDeathTest, ErrorLeavesThroughThePlatformQuit) {
	EXPECT_EXIT(
	    {
		    recordingSystem().onQuit = printQuit;
		    error("bad %s", "thing");
	    },
	    testing::ExitedWithCode(1), "^bad thing!\nquit called\n$");
}

// Clearing the factory happens in the child only, so the parent keeps its own.
TEST(OSystemDeathTest, NoFactoryIsFatal) {
	EXPECT_EXIT(
	    {
		    OSystem::setCreateFunc(nullptr);
		    OSystem::createInstance();
	    },
	    testing::ExitedWithCode(1), "No platform back end registered!");
}

} // End of anonymous namespace
