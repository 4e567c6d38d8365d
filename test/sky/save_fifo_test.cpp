// FIFOs at the names of the save files: the slot list, a slot and the autosave open as
// empty at once, with a message, instead of blocking the game.
#include "sky/control.h"
#include "sky/sky.h"

#include "common/config-manager.h"
#include "common/savefile.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Common::ConfigManager;
using Sky::Control;
using TestSupport::TempDir;

TEST(SkySaveFifo, FifosAtSaveNamesAreEmptySlots) {
	TempDir dir;
	ConfigManager::instance().set("path", dir.path().c_str(), ConfigManager::kTransientDomain);
	const uint32 oldVersion = Sky::SkyEngine::_systemVars.gameVersion;
	Sky::SkyEngine::_systemVars.gameVersion = 368; // the CD release: its autosave name
	Common::DefaultSaveFileManager saves;
	Control control(&saves, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
	const std::vector<std::string> names = {"SKY-QX.SAV", "SKY-QX.001", "SKY-QX-CD.ASD"};
	std::vector<std::string> fifos;
	for (const std::string &name : names) {
		ASSERT_TRUE(dir.makeFifo(name)) << name;
		fifos.push_back(dir.file(name));
	}

	std::vector<char> list(Control::kMaxSaveGames * Control::kMaxTextLen);
	uint16 slot = 0, autosave = 0;
	bool hasAutosave = true;
	testing::internal::CaptureStderr();
	const bool ended = TestSupport::endsWithoutBlocking(
	    [&] {
		    control.loadNames(list.data());
		    control.setSelectedSlot(1); // "-x2" and the panel's second slot
		    slot = control.readSaveFile(false);
		    hasAutosave = control.hasAutosaveFile();
		    autosave = control.readSaveFile(true); // "-x" alone
	    },
	    fifos);
	const std::string err = testing::internal::GetCapturedStderr();
	ConfigManager::instance().removeKey("path", ConfigManager::kTransientDomain);
	Sky::SkyEngine::_systemVars.gameVersion = oldVersion;
	ASSERT_TRUE(ended) << "a save name blocked the game";

	EXPECT_STREQ(list.data(), "  1: ");
	EXPECT_STREQ(list.data() + Control::kMaxTextLen, "  2: ");
	EXPECT_EQ(slot, Control::kRestoreFailed);
	EXPECT_FALSE(hasAutosave);
	EXPECT_EQ(autosave, Control::kRestoreFailed);
	for (const std::string &name : names)
		EXPECT_NE(err.find(dir.file(name) + " is not a regular file"), std::string::npos) << name << ": " << err;
}

} // End of anonymous namespace
