// File-system nodes over POSIX folders: names, parents, listings, sorting and sharing.
#include "backends/fs/posix/posix-fs.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using TestSupport::TempDir;

// Returns to the folder the test started in.
struct CwdGuard {
	// An open descriptor leads back without needing a path. Tests declare the guard before their
	// TempDir, so on leaving the test the guard is destroyed last.
	int fd = open(".", O_RDONLY | O_DIRECTORY);
	~CwdGuard() {
		if (fd >= 0) {
			EXPECT_EQ(fchdir(fd), 0);
			close(fd);
		}
	}
};

std::vector<std::string> names(const FSList &list) {
	std::vector<std::string> out;
	for (const FilesystemNode &node : list)
		out.push_back(node.displayName().c_str());
	return out;
}

// Starting one character before the end keeps a trailing slash in the result: for "/a/b/" the scan
// starts at "b" and stops at the slash before it.
TEST(LastPathComponent, ScansBackFromTheSecondToLastCharacter) {
	struct Case {
		const char *path;
		const char *last;
	} cases[] = {
		{"/a/b/", "b/"}, {"/a/b", "b"}, {"/", "/"}, {"//", "/"}, {"/games/", "games/"}, {"x", "x"},
	};
	for (const Case &c : cases)
		EXPECT_STREQ(lastPathComponent(c.path), c.last) << c.path;
}

TEST(PosixNode, PathNodeNamesAndKinds) {
	TempDir dir;
	dir.writeFile("file.txt", "x");
	dir.makeDir("folder");
	struct Case {
		std::string path;
		const char *name;
		bool valid;
		bool folder;
	} cases[] = {
		{dir.file("file.txt"), "file.txt", true, false},
		{dir.file("folder"), "folder", true, true},
		{dir.file("folder") + "//", "folder", true, true},
		{dir.file("missing"), "missing", false, false},
		{"/", "", true, true},
		{"///", "", true, true},
	};
	for (const Case &c : cases) {
		FilesystemNode node(Common::String(c.path.c_str()));
		EXPECT_STREQ(node.displayName().c_str(), c.name) << c.path;
		// The path comes back exactly as given, doubled slashes included, although the display
		// name drops them.
		EXPECT_STREQ(node.path().c_str(), c.path.c_str());
		EXPECT_EQ(node.isValid(), c.valid) << c.path;
		EXPECT_EQ(node.isDirectory(), c.folder) << c.path;
	}
}

TEST(PosixNode, ListingSkipsHiddenEntriesAndMarksFolders) {
	TempDir dir;
	dir.writeFile("a", "1");
	dir.makeDir("B");
	dir.writeFile(".x", "hidden");
	dir.makeDir(".hiddenDir");
	// A dangling link cannot be examined and is left out.
	ASSERT_EQ(symlink(dir.file("nowhere").c_str(), dir.file("dangling").c_str()), 0);

	FilesystemNode folder(Common::String(dir.path().c_str()));
	FSList all = folder.listDir(AbstractFilesystemNode::kListAll);
	// Five entries were created and two may remain. The check is fatal because the indexing below
	// relies on the size.
	ASSERT_EQ(all.size(), 2);
	// Folder reading order is unspecified, so the list is sorted first. "B" before "a" also shows
	// that folders precede files, as ignoring case alone would give the opposite order.
	all.sort();
	EXPECT_EQ(names(all), (std::vector<std::string>{"B", "a"}));
	// Folders found by a listing carry a trailing slash in their path; files do not.
	EXPECT_STREQ(all[0].path().c_str(), (dir.file("B") + "/").c_str());
	EXPECT_TRUE(all[0].isDirectory());
	EXPECT_TRUE(all[0].isValid());
	EXPECT_STREQ(all[1].path().c_str(), dir.file("a").c_str());
	EXPECT_FALSE(all[1].isDirectory());

	EXPECT_EQ(names(folder.listDir(AbstractFilesystemNode::kListFilesOnly)), (std::vector<std::string>{"a"}));
	// Without an argument, listDir returns folders only.
	EXPECT_EQ(names(folder.listDir()), (std::vector<std::string>{"B"}));

	// A folder path that already ends in "/" gets no second one.
	FilesystemNode slashed(Common::String((dir.path() + "/").c_str()));
	FSList files = slashed.listDir(AbstractFilesystemNode::kListFilesOnly);
	ASSERT_EQ(files.size(), 1);
	EXPECT_STREQ(files[0].path().c_str(), dir.file("a").c_str());
}

TEST(PosixNode, FolderThatCannotBeOpenedListsEmpty) {
	TempDir dir;
	dir.makeDir("gone");
	FilesystemNode node(Common::String(dir.file("gone").c_str()));
	// The folder flag is set at construction and outlives the rmdir. Listing therefore gets past
	// its folder assertion and has to cope with the failing open.
	ASSERT_TRUE(node.isDirectory());
	ASSERT_EQ(rmdir(dir.file("gone").c_str()), 0);
	EXPECT_TRUE(node.listDir(AbstractFilesystemNode::kListAll).isEmpty());
	EXPECT_TRUE(node.isValid()); // describes the moment it was made
}

TEST(PosixNode, Parents) {
	FilesystemNode root(Common::String("/"));
	FilesystemNode rootParent = root.getParent();
	EXPECT_STREQ(rootParent.path().c_str(), "/");

	FilesystemNode b(Common::String("/a/b/"));
	FilesystemNode a = b.getParent();
	EXPECT_STREQ(a.path().c_str(), "/a/");
	// A node made by getParent keeps the slash in its display name, unlike one made from a path.
	// It also reports a valid folder, though this test creates no "/a".
	EXPECT_STREQ(a.displayName().c_str(), "a/");
	EXPECT_TRUE(a.isDirectory());
	EXPECT_TRUE(a.isValid());
	FilesystemNode top = a.getParent();
	EXPECT_STREQ(top.path().c_str(), "/");
	// Climbing stops at the root, which is its own parent.
	EXPECT_STREQ(top.getParent().path().c_str(), "/");
}

TEST(PosixNode, CurrentFolder) {
	CwdGuard guard;
	TempDir dir;
	ASSERT_EQ(chdir(dir.path().c_str()), 0);
	// A node made without arguments stands for the current folder at that moment, and its path
	// gets a trailing slash.
	FilesystemNode here;
	EXPECT_STREQ(here.path().c_str(), (dir.path() + "/").c_str());
	EXPECT_STREQ(here.displayName().c_str(), lastPathComponent(dir.path().c_str()));
	EXPECT_TRUE(here.isDirectory());
	EXPECT_TRUE(here.isValid());

	ASSERT_EQ(chdir("/"), 0);
	FilesystemNode root;
	// The slash is appended even to "/", giving "//", whose last component is "/".
	EXPECT_STREQ(root.path().c_str(), "//");
	EXPECT_STREQ(root.displayName().c_str(), "/");
	EXPECT_STREQ(root.getParent().path().c_str(), "/");
}

TEST(PosixNode, CurrentFolderDeeperThanFourKilobytes) {
	CwdGuard guard;
	TempDir dir;
	ASSERT_EQ(chdir(dir.path().c_str()), 0);
	const std::string component(200, 'd');
	// 25 levels of 201 characters, slash included, add 5025 to the temporary path, which takes it
	// past 4096.
	const int depth = 25;
	for (int i = 0; i < depth; i++) {
		// Making and entering one level at a time keeps the names passed to the system calls
		// short.
		ASSERT_EQ(mkdir(component.c_str(), 0755), 0);
		ASSERT_EQ(chdir(component.c_str()), 0);
	}
	FilesystemNode deep;
	std::string expected = dir.path();
	for (int i = 0; i < depth; i++)
		expected += "/" + component;
	expected += "/";
	// Confirms that the path really is long enough for the test to mean anything.
	EXPECT_GT(expected.size(), 5000u);
	EXPECT_STREQ(deep.path().c_str(), expected.c_str());
	EXPECT_STREQ(deep.displayName().c_str(), component.c_str());
	// Climb back out by relative names; the paths are too long for the usual calls.
	for (int i = 0; i < depth; i++) {
		// Stepping up first leaves the innermost folder empty and no longer current, so it can be
		// removed by its short name.
		ASSERT_EQ(chdir(".."), 0);
		ASSERT_EQ(rmdir(component.c_str()), 0);
	}
}

// A platform node that counts its own deletion.
class FakeNode : public AbstractFilesystemNode {
public:
	// The counter is optional. When given, it must outlive the node, whose destructor writes to
	// it.
	FakeNode(const char *name, bool folder, int *deleted = nullptr)
	    : _name(name), _folder(folder), _deleted(deleted) {}
	~FakeNode() override {
		if (_deleted)
			(*_deleted)++;
	}
	AbstractFilesystemNode *parent() const override { return nullptr; }
	Common::String displayName() const override { return _name; }
	bool isValid() const override { return true; }
	bool isDirectory() const override { return _folder; }
	Common::String path() const override { return "/" + _name; }
	FSList listDir(ListMode) const override { return FSList(); }

private:
	Common::String _name;
	bool _folder;
	int *_deleted;
};

TEST(FilesystemNode, CopiesShareTheNodeAndTheLastDeletesIt) {
	int deleted = 0;
	{
		// The handle takes over the raw pointer and deletes the node when its last sharer goes.
		FilesystemNode first(new FakeNode("one", false, &deleted));
		{
			FilesystemNode copy(first);
			FilesystemNode assigned(new FakeNode("two", false, &deleted));
			assigned = copy; // releases "two"
			EXPECT_EQ(deleted, 1);
			EXPECT_STREQ(assigned.displayName().c_str(), "one");
			// Assigning through a reference makes this a self-assignment, which must not release
			// the node before taking it again.
			FilesystemNode &same = assigned;
			assigned = same;
			EXPECT_STREQ(assigned.displayName().c_str(), "one");
		}
		// Two sharers of "one" have just been destroyed, but first still holds it, so the count
		// covers "two" alone.
		EXPECT_EQ(deleted, 1);
		EXPECT_STREQ(first.displayName().c_str(), "one");
		// A handle without a parent stands for the root: getParent gives itself.
		EXPECT_STREQ(first.getParent().displayName().c_str(), "one");
	}
	EXPECT_EQ(deleted, 2);
}

TEST(FSList, SortPutsFoldersFirstThenNamesIgnoringCase) {
	FSList list;
	const struct {
		const char *name;
		bool folder;
	} entries[] = {
		{"zeta", false}, {"Beta", true}, {"alpha", false}, {"ALPHA2", true}, {"Gamma", false}, {"beta0", true},
	};
	for (const auto &e : entries)
		list.push_back(FilesystemNode(new FakeNode(e.name, e.folder)));
	list.sort();
	// "alpha" before "Gamma" shows that case is ignored, since plain byte order would put the
	// capital first. "Beta" precedes "beta0" as its shorter prefix.
	EXPECT_EQ(names(list), (std::vector<std::string>{"ALPHA2", "Beta", "beta0", "alpha", "Gamma", "zeta"}));

	FSList empty;
	empty.sort();
	EXPECT_TRUE(empty.isEmpty());
}

// EXPECT_DEATH runs its statement in a child process and matches the pattern against its error
// output, so these checks need a build with assertions enabled.
TEST(PosixNodeDeathTest, InvariantFailures) {
	EXPECT_DEATH(POSIXFilesystemNode(Common::String("")), "offset > 0");
	TempDir dir;
	dir.writeFile("f", "x");
	FilesystemNode file(Common::String(dir.file("f").c_str()));
	// Listing a plain file breaks a precondition and aborts, in contrast to a vanished folder,
	// which lists as empty.
	EXPECT_DEATH(file.listDir(), "_isDirectory");
}

} // End of anonymous namespace
