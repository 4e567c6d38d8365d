// The folder browser: listings in folder and file mode, choosing, going up and into
// folders, keeping the folder between runs, and folders that are odd or gone.
#include "gui/browser.h"

#include "gui/ListWidget.h"
#include "gui/ScrollBarWidget.h"
#include "gui/chooser.h"
#include "gui_fixture.h"
#include "launcher_support.h"

#include <sys/stat.h>

namespace {

using GUI::BrowserDialog;
using GuiTest::GuiFixture;
using LauncherTest::Scripted;
using TestSupport::TempDir;

// Gives the tests direct access to the list and the current folder. command() hands a command to
// the dialog as a widget would, with no sender, so most tests need no GUI loop.
class Browser : public Scripted<BrowserDialog> {
public:
	Browser(const char *title, bool dirs) : Scripted<BrowserDialog>(title, dirs) {}
	GUI::ListWidget *list() const { return _fileList; }
	std::vector<std::string> shown() const {
		std::vector<std::string> names;
		for (int i = 0; i < _fileList->getList().size(); i++)
			names.push_back(_fileList->getList()[i].c_str());
		return names;
	}
	std::string pathLabel() const { return _currentPath->labelText().c_str(); }
	// Sets the folder without listing it. The tests call it before open(), which fills the list
	// and the path label.
	void go(const std::string &path) { _node = FilesystemNode(path.c_str()); }
	void command(uint32 cmd, uint32 data = 0) { handleCommand(nullptr, cmd, data); }
};

// A folder tree in a temporary folder, which is also the working folder.
class BrowserTest : public GuiFixture {
protected:
	TempDir dir;
	std::string savedCwd;

	void SetUp() override {
		GuiFixture::SetUp();
		char cwd[4096];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		savedCwd = cwd;
		// The names mix upper and lower case and are created out of order, so a listing in
		// creation order or in plain byte order would fail the tests.
		dir.writeFile("games/Zeta/zeta.dat", "z");
		dir.writeFile("games/alpha/alpha.dat", "a");
		dir.writeFile("games/Beta/readme.txt", "b");
		dir.writeFile("games/notes.txt", "n");
		dir.writeFile("games/ALL.TXT", "x");
		dir.writeFile("games/.hidden", "h");
		dir.makeDir("games/empty");
		// The browser starts in the working folder when it has no other, so this makes its default
		// predictable.
		ASSERT_EQ(chdir(dir.path().c_str()), 0);
	}
	// Runs before the member dir is destroyed, so the process is no longer inside the temporary
	// folder by then.
	void TearDown() override { EXPECT_EQ(chdir(savedCwd.c_str()), 0); }
	// Ends with a slash because the browser's paths for folders do, and the tests compare whole
	// strings.
	std::string games() const { return dir.path() + "/games/"; }
};

TEST_F(BrowserTest, FolderModeListsFoldersOnlyInNameOrder) {
	Browser b("Select directory with game data", true);
	b.go(games());
	b.open();
	// The order ignores case: by byte value, Beta and Zeta would come before alpha. The files of
	// the folder do not appear.
	EXPECT_EQ(b.shown(), (std::vector<std::string>{"alpha", "Beta", "empty", "Zeta"}));
	EXPECT_EQ(b.pathLabel(), games());
	b.close();
}

TEST_F(BrowserTest, FileModeListsFoldersFirstWithASlash) {
	Browser b("Select SoundFont", false);
	b.go(games());
	b.open();
	// Files follow the folders in an order of their own, and .hidden is left out.
	EXPECT_EQ(b.shown(), (std::vector<std::string>{"alpha/", "Beta/", "empty/", "Zeta/", "ALL.TXT", "notes.txt"}));
	b.close();
}

TEST_F(BrowserTest, ChooseInFolderModeTakesTheSelectionOrTheFolderShown) {
	{
		Browser b("t", true);
		b.go(games());
		b.open();
		// Nothing is selected, so the result is the folder being shown.
		b.command(GUI::kChooseCmd);
		EXPECT_FALSE(b.isVisible());
		EXPECT_EQ(std::string(b.getResult().path().c_str()), games());
	}
	{
		Browser b("t", true);
		b.go(games());
		b.open();
		// Row 1 of the sorted list is Beta, whatever order the folders were made in.
		b.list()->setSelected(1);
		b.command(GUI::kChooseCmd);
		EXPECT_EQ(std::string(b.getResult().path().c_str()), games() + "Beta/");
		EXPECT_TRUE(b.getResult().isDirectory());
	}
}

TEST_F(BrowserTest, ChooseInFileModeEntersFoldersAndTakesFiles) {
	Browser b("t", false);
	b.go(games());
	b.open();
	b.command(GUI::kChooseCmd); // nothing selected: nothing happens
	EXPECT_TRUE(b.isVisible());

	b.list()->setSelected(0); // alpha/
	b.command(GUI::kChooseCmd);
	EXPECT_TRUE(b.isVisible());
	// Choosing a folder in file mode lists its contents in the same dialog. The slash that marked
	// it in the list is not doubled in the path.
	EXPECT_EQ(b.shown(), std::vector<std::string>{"alpha.dat"});
	EXPECT_EQ(b.pathLabel(), games() + "alpha/");

	b.list()->setSelected(0);
	b.command(GUI::kChooseCmd);
	EXPECT_FALSE(b.isVisible());
	EXPECT_EQ(std::string(b.getResult().path().c_str()), games() + "alpha/alpha.dat");
}

TEST_F(BrowserTest, AnEmptyFolderShowsNothingAndChooseDoesNothingInFileMode) {
	Browser b("t", false);
	b.go(games() + "empty/");
	b.open();
	EXPECT_TRUE(b.shown().empty());
	// With no entry there can be no selection, and file mode does not fall back to the folder
	// itself as folder mode does.
	b.command(GUI::kChooseCmd);
	EXPECT_TRUE(b.isVisible());
	b.close();
}

TEST_F(BrowserTest, ActivatingAnEntryEntersAFolderOrChoosesAFile) {
	Browser b("t", false);
	b.go(games());
	b.open();
	// The data of the command is the row: 0 alpha/, 1 Beta/, 2 empty/, 3 Zeta/, 4 ALL.TXT, 5
	// notes.txt.
	b.command(GUI::kListItemActivatedCmd, 2); // empty/
	EXPECT_EQ(b.pathLabel(), games() + "empty/");
	b.command(GUI::kGoUpCmd);
	EXPECT_EQ(b.pathLabel(), games());
	// Row 99 is past the six entries, so it must be ignored rather than used as an index.
	b.command(GUI::kListItemDoubleClickedCmd, 99); // no such entry
	EXPECT_TRUE(b.isVisible());
	b.command(GUI::kListItemDoubleClickedCmd, 5); // notes.txt
	EXPECT_FALSE(b.isVisible());
	EXPECT_EQ(std::string(b.getResult().path().c_str()), games() + "notes.txt");
}

TEST_F(BrowserTest, GoingUpAtTheTopKeepsTheFolder) {
	Browser b("t", true);
	// The root has no folder above it, so going up has to leave the node as it is.
	b.go("/");
	b.open();
	b.command(GUI::kGoUpCmd);
	EXPECT_EQ(b.pathLabel(), "/");
	b.close();
}

TEST_F(BrowserTest, TheBrowserOpensInTheWorkingFolderAndKeepsItsFolderBetweenRuns) {
	Browser b("t", true);
	// No go() before this, so the dialog picks its own starting folder.
	b.open();
	EXPECT_EQ(b.pathLabel(), dir.path() + "/");
	EXPECT_EQ(b.shown(), std::vector<std::string>{"games"});
	b.command(GUI::kListItemActivatedCmd, 0);
	b.close();
	// The same object is opened again and must still be in games, not back in the working folder.
	b.open();
	EXPECT_EQ(b.pathLabel(), games());
	b.close();
}

TEST_F(BrowserTest, RunModalGivesOneAfterChooseAndZeroAfterCancel) {
	struct Case {
		const char *button;
		int result;
	};
	const Case cases[] = {{"Choose", 1}, {"Cancel", 0}};
	for (const Case &c : cases) {
		Browser b("t", true);
		b.onTick = [&](int tick) {
			if (tick != 1)
				return;
			// Finds the button by its label. The type is checked first because the cast is valid
			// for button widgets alone.
			for (GUI::Widget *w = b._firstWidget; w; w = w->_next)
				if (w->_type == GUI::kButtonWidget && ((GUI::ButtonWidget *)w)->labelText() == c.button)
					LauncherTest::clickWidget(*sys, w);
		};
		EXPECT_EQ(b.runModal(), c.result) << c.button;
	}
	Browser b("t", true);
	b.onTick = [&](int tick) {
		if (tick == 1)
			sys->pushKey(27, 27);
	};
	// Escape ends the dialog with -1, which a caller can tell from the 0 of the Cancel button.
	EXPECT_EQ(b.runModal(), -1);
}

TEST_F(BrowserTest, LayoutOnTheHandheldScreen) {
	Browser b("Title", true);
	EXPECT_EQ(b._w, 280);
	EXPECT_EQ(b._h, 216);
	// The box is centred on 320x240: (320 - 280) / 2 = 20 and (240 - 216) / 2 = 12.
	EXPECT_EQ(b._x, 20);
	EXPECT_EQ(b._y, 12);
	const int f = g_gui.getFontHeight();
	// The list begins below three rows of text plus 6 pixels, so its place and its height both
	// change with the font.
	EXPECT_EQ(b.list()->_y, 3 * f + 6);
	EXPECT_EQ(b.list()->getScrollBar()->_h, 216 - 3 * f - 16 - 20);
}

TEST_F(BrowserTest, OddNamesAndGoneFoldersAreShownOrSkippedSafely) {
	const std::string odd = games() + "odd/";
	dir.writeFile("games/odd/" + std::string(250, 'L'), "x");
	dir.writeFile("games/odd/tab\there", "x");
	dir.writeFile("games/odd/new\nline", "x");
	// These bytes are not valid UTF-8. The blank ends the last escape; without it the b of bytes
	// would be read as another hex digit.
	dir.writeFile("games/odd/\xFF\xFE\xB0\xA1 bytes", "x");
	// A name full of format codes, which would go wrong if it were ever used as a format string.
	dir.writeFile("games/odd/%s%n%d", "x");
	ASSERT_EQ(symlink("/nonexistent/target", (odd + "dangling").c_str()), 0);

	Browser b("t", false);
	b.go(odd);
	b.onTick = [&](int tick) {
		if (tick == 1) {
			// Five files; the dangling link names nothing and is left out.
			EXPECT_EQ(b.shown().size(), 5u);
			for (int i = 0; i < 5; i++)
				b.list()->setSelected(i);
			// Draws in the loop so that each odd name passes through the text drawing as the
			// selected row.
			b.list()->draw();
		}
		if (tick == 2)
			b.close();
	};
	b.runModal();

	// A folder that went away while it was shown lists as empty.
	Browser gone("t", true);
	dir.makeDir("games/soon-gone");
	gone.go(games() + "soon-gone/");
	// Removed between go() and open(), so the node names a folder that is no longer there when it
	// is listed.
	ASSERT_EQ(rmdir((games() + "soon-gone").c_str()), 0);
	gone.open();
	EXPECT_TRUE(gone.shown().empty());
	gone.command(GUI::kGoUpCmd);
	// Going up still works from the lost folder, so the user is not stuck in it.
	EXPECT_EQ(gone.pathLabel(), games());
	gone.close();

	// A path that is a file, not a folder, is replaced by the working folder.
	Browser file("t", true);
	file.go(games() + "notes.txt");
	file.open();
	EXPECT_EQ(file.pathLabel(), dir.path() + "/");
	file.close();
}

} // End of anonymous namespace
