// The save and load choosers: the slot list read from save headers, what each mode lets the
// player choose, and the wide chooser's layout and labels.
#include "gui/ListWidget.h"
#include "gui/ScrollBarWidget.h"
#include "gui/newgui.h"
#include "gui/widget.h"
#include "scumm/dialogs.h"
#include "scumm/saveload.h"

#include "dialog_driver.h"
#include "scumm_fixture.h"
#include "support/scumm/image.h"

#include <functional>
#include <string>

namespace ScummTest {
namespace dialogs_saveload_test {

using namespace ScummTestData;

// A dialog that runs another from its first idle tick and closes at its second, if it is
// still open then.
class HostDialog : public GUI::Dialog {
public:
	explicit HostDialog(std::function<void()> inner) : GUI::Dialog(0, 0, 40, 40), _inner(inner) {}
	void handleIdleTick() override {
		if (_ran) {
			alive = true;
			close();
			return;
		}
		_ran = true;
		_inner();
	}
	bool alive = false;

private:
	std::function<void()> _inner;
	bool _ran = false;
};

class ScummChoosers : public ScummFixture {
protected:
	void SetUp() override {
		ScummFixture::SetUp();
		Game game(6);
		game.addRoom(1, 1, minimalRoom(6, 320, 200));
		e = startBuilt(game, "tentacle");
		withoutConsole(e);
		_system->initSize(320, 240, 1);
	}
	void save(int slot, const std::string &name, uint32 version = 62, const char *tag = "TQRL") {
		char file[32];
		snprintf(file, sizeof(file), "tentacle.s%02d", slot);
		writeSaveHeader(e->getSaveFileManager(), file, name, version, tag);
	}
	// Row r's middle, in overlay pixels.
	static void clickRow(DialogDriver &driver, GUI::ListWidget *list, int row) {
		const int lineHeight = g_gui.getFontHeight() + 2;
		driver.click(list->getAbsX() + 20, list->getAbsY() + 2 + row * lineHeight + lineHeight / 2);
	}
	Scumm::ScummEngine *e = nullptr;
};

TEST_F(ScummChoosers, TheListHoldsEachSlotsDescription) {
	save(0, "Autosave");
	save(1, "At the docks");
	save(3, "Broken", 62, "XXXX");
	save(4, "Future", 99);
	save(5, "Old but fine", 20);
	save(80, std::string(40, 'z')); // a name without its terminator
	// A file too short for its header.
	Common::OutSaveFile *out = e->getSaveFileManager()->openForSaving("tentacle.s06");
	out->write("TQRL", 4);
	EXPECT_TRUE(out->finalize());
	delete out;

	const Common::StringList saving = Scumm::generateSavegameList(e, true);
	ASSERT_EQ(saving.size(), 80);
	EXPECT_STREQ(saving[0].c_str(), "At the docks");
	EXPECT_STREQ(saving[1].c_str(), "");
	EXPECT_STREQ(saving[2].c_str(), "Invalid savegame");
	EXPECT_STREQ(saving[3].c_str(), "Invalid version");
	EXPECT_STREQ(saving[4].c_str(), "Old but fine");
	EXPECT_STREQ(saving[5].c_str(), "Invalid savegame");
	EXPECT_STREQ(saving[79].c_str(), std::string(31, 'z').c_str());

	const Common::StringList loading = Scumm::generateSavegameList(e, false);
	ASSERT_EQ(loading.size(), 81);
	EXPECT_STREQ(loading[0].c_str(), "Autosave");
	EXPECT_STREQ(loading[1].c_str(), "At the docks");
}

TEST_F(ScummChoosers, LoadingRefusesFreeSlots) {
	save(2, "Second");
	Scumm::SaveLoadChooser chooser("Load game:", "Load", false);
	// The chooser's 182 lines of a 200-line screen, on the 240-line overlay.
	EXPECT_EQ(chooser._h, 182 * 240 / 200);
	chooser.setList(Scumm::generateSavegameList(e, false));
	DialogDriver driver(*_system);
	bool enabledOnFree = true, enabledOnUsed = false, openAfterFree = false;
	driver.atNextFrame([&]() {
		clickRow(driver, chooser.list(), 1); // slot 1: free
		driver.key(13, 13);                  // activation of a free row does nothing
		driver.atNextFrame([&]() {
			enabledOnFree = chooser.chooseButton()->isEnabled();
			openAfterFree = chooser.isVisible();
			clickRow(driver, chooser.list(), 2);
			driver.atNextFrame([&]() {
				enabledOnUsed = chooser.chooseButton()->isEnabled();
				driver.key(13, 13);
			});
		});
	});
	EXPECT_EQ(chooser.runModal(), 2);
	EXPECT_FALSE(enabledOnFree);
	EXPECT_TRUE(openAfterFree);
	EXPECT_TRUE(enabledOnUsed);
	EXPECT_STREQ(chooser.getResultString().c_str(), "Second");
}

TEST_F(ScummChoosers, SavingEditsTheChosenRow) {
	save(1, "Old");
	Scumm::SaveLoadChooser chooser("Save game:", "Save", true);
	chooser.setList(Scumm::generateSavegameList(e, true));
	DialogDriver driver(*_system);
	bool editing = false, enabled = false;
	driver.atNextFrame([&]() {
		clickRow(driver, chooser.list(), 4); // slot 5, free: saving may use it
		driver.atNextFrame([&]() {
			editing = chooser.list()->isEditing();
			enabled = chooser.chooseButton()->isEnabled();
			for (char c : std::string("Tower"))
				driver.key(c, (uint16)c);
			driver.key(13, 13);
		});
	});
	EXPECT_EQ(chooser.runModal(), 4);
	EXPECT_TRUE(editing);
	EXPECT_TRUE(enabled);
	EXPECT_STREQ(chooser.getResultString().c_str(), "Tower");
	EXPECT_FALSE(chooser.isVisible());

	// The choose button ends the edit and closes once, whatever the edit sends: run inside
	// another dialog, a second close would take that one down too.
	Scumm::SaveLoadChooser again("Save game:", "Save", true);
	again.setList(Scumm::generateSavegameList(e, true));
	int result = -2;
	HostDialog host([&]() { result = again.runModal(); });
	driver.atNextFrame([&]() {
		clickRow(driver, again.list(), 0);
		driver.key('X', 'X');
		driver.click(again.chooseButton());
	});
	host.runModal();
	EXPECT_EQ(result, 0);
	EXPECT_TRUE(host.alive);
	EXPECT_STREQ(again.getResultString().c_str(), "OldX");
}

class ScummWideChooser : public ScummChoosers {};

TEST_F(ScummWideChooser, LayoutFollowsTheOverlayAndTheGameScreen) {
	struct Case {
		int width, height, scale;
		int thumbHeight, dateY;
	};
	const Case cases[] = {
	    {320, 200, 2, 108, 126}, // 200 lines
	    {320, 240, 2, 128, 146}, // 240 lines
	    {320, 350, 2, 108, 126}, // Hercules
	    {640, 400, 1, 108, 126},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
		_system->initSize(c.width, c.height, c.scale);
		Scumm::SaveLoadChooserEx d("Load game:", "Load", false, e);
		const int w = c.width * c.scale - 16, h = c.height * c.scale - 16;
		EXPECT_EQ(d._x, 8);
		EXPECT_EQ(d._w, w);
		EXPECT_EQ(d._h, h);
		EXPECT_EQ(d._list->_x, 10);
		// The list keeps its scroll bar inside the width it was given.
		EXPECT_EQ(d._list->_w + d._list->getScrollBar()->_w, w - 200);
		EXPECT_EQ(d._gfxWidget->_x, w - 182);
		EXPECT_EQ(d._gfxWidget->_h, c.thumbHeight);
		EXPECT_TRUE(d._gfxWidget->_flags & GUI::kWidgetBorder);
		EXPECT_EQ(d._dateLabel->_y, c.dateY);
		EXPECT_EQ(d._playtimeLabel->_y, c.dateY + 2 * (g_gui.getFontHeight() + 2));
		EXPECT_STREQ(d._timeLabel->labelText().c_str(), "No time saved");
		EXPECT_EQ(d._chooseButton->_x, w - 118);
		EXPECT_EQ(d._chooseButton->_y, h - 32);
		EXPECT_FALSE(d._chooseButton->isEnabled());
	}
}

TEST_F(ScummWideChooser, TheLabelsShowTheSavesInformation) {
	// 14:05 on 3 July 2024 after 75 minutes of play.
	Scumm::SaveInfo info;
	info.date = (3u << 24) | (7u << 16) | 2024u;
	info.time = (14 << 8) | 5;
	info.playtime = 75 * 60 + 59;
	char date[32], time[32], playtime[32];
	Scumm::formatSaveInfo(&info, date, time, playtime);
	EXPECT_STREQ(date, "Date: 03.07.2024");
	EXPECT_STREQ(time, "Time: 14:05");
	EXPECT_STREQ(playtime, "Playtime: 01:15");
	Scumm::formatSaveInfo(nullptr, date, time, playtime);
	EXPECT_STREQ(date, "No date saved");
	EXPECT_STREQ(time, "No time saved");
	EXPECT_STREQ(playtime, "No playtime saved");
	// Hours past 255 wrap as the 8-bit field they are shown from.
	info.playtime = 256 * 3600;
	Scumm::formatSaveInfo(&info, date, time, playtime);
	EXPECT_STREQ(playtime, "Playtime: 00:00");
}

TEST_F(ScummWideChooser, ChoosingAndCancelling) {
	_system->initSize(320, 240, 2);
	save(1, "Kitchen");
	Scumm::SaveLoadChooserEx d("Load game:", "Load", false, e);
	d.setList(Scumm::generateSavegameList(e, false));
	DialogDriver driver(*_system);
	bool freeEnabled = true, usedEnabled = false;
	std::string dateText;
	driver.atNextFrame([&]() {
		d._list->setSelected(2);
		freeEnabled = d._chooseButton->isEnabled();
		d._list->setSelected(1);
		usedEnabled = d._chooseButton->isEnabled();
		// Without an information block the labels say so.
		dateText = d._dateLabel->labelText().c_str();
		driver.click(d._chooseButton);
	});
	EXPECT_EQ(d.runModal(), 1);
	EXPECT_FALSE(freeEnabled);
	EXPECT_TRUE(usedEnabled);
	EXPECT_EQ(dateText, "No date saved");
	EXPECT_STREQ(d.getResultString().c_str(), "Kitchen");

	driver.atNextFrame([&]() { driver.click(findButton(&d, "Cancel")); });
	EXPECT_EQ(d.runModal(), -1);

	// Filled again for the next use: nothing selected, nothing to choose.
	d.setList(Scumm::generateSavegameList(e, false));
	EXPECT_EQ(d._list->getSelected(), -1);
	EXPECT_FALSE(d._chooseButton->isEnabled());
}

TEST_F(ScummWideChooser, SavingIntoAFreeRowByDoubleClick) {
	_system->initSize(320, 240, 2);
	Scumm::SaveLoadChooserEx d("Save game:", "Save", true, e);
	d.setList(Scumm::generateSavegameList(e, true));
	DialogDriver driver(*_system);
	bool editing = false;
	driver.atNextFrame([&]() {
		d._list->setSelected(6);
		editing = d._list->isEditing();
		const int lineHeight = g_gui.getFontHeight() + 2;
		const int y = d._list->getAbsY() + 2 + 6 * lineHeight + lineHeight / 2;
		driver.click(d._list->getAbsX() + 20, y);
		driver.click(d._list->getAbsX() + 20, y);
	});
	EXPECT_EQ(d.runModal(), 6);
	EXPECT_TRUE(editing);
	EXPECT_FALSE(d._list->isEditing());
}

} // End of namespace dialogs_saveload_test
} // End of namespace ScummTest
