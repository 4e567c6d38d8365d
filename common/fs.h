// File-system nodes: files and folders by path, shared handles and folder listings.
#ifndef COMMON_FS_H
#define COMMON_FS_H

#include "common/array.h"
#include "common/str.h"

class FilesystemNode;

// A listing of a folder.
class FSList : public Common::Array<FilesystemNode> {
public:
	// Folders first, each group in case-insensitive name order.
	void sort();
};

// One file or folder of the platform's file system. A node never changes after it is
// made: validity and kind describe the moment of creation.
class AbstractFilesystemNode {
public:
	enum ListMode {
		kListFilesOnly = 1,
		kListDirectoriesOnly = 2,
		kListAll = 3
	};

	// A new node for the containing folder, or null at the root. The caller owns it.
	virtual AbstractFilesystemNode *parent() const = 0;

	virtual ~AbstractFilesystemNode() {}

	virtual Common::String displayName() const = 0;
	// The path existed when the node was made.
	virtual bool isValid() const = 0;
	virtual bool isDirectory() const = 0;
	virtual Common::String path() const = 0;
	// The entries of a folder, unsorted; hidden entries are left out. Only for folders.
	virtual FSList listDir(ListMode mode = kListDirectoriesOnly) const = 0;

	// Folders sort before files, then names compare ignoring case.
	virtual bool operator<(const AbstractFilesystemNode &other) const;
};

// The handle passed around by value; its copies share one platform node. The two
// constructors that make platform nodes come with the file-system back end linked into
// the program (backends/fs/posix), so code that makes nodes links that library.
class FilesystemNode : public AbstractFilesystemNode {
public:
	// The process's current working folder.
	FilesystemNode();
	// Takes ownership of realNode.
	explicit FilesystemNode(AbstractFilesystemNode *realNode);
	// The node for path (not empty).
	explicit FilesystemNode(const Common::String &path);
	FilesystemNode(const FilesystemNode &node);
	FilesystemNode &operator=(const FilesystemNode &node);
	~FilesystemNode() override;

	// The containing folder; the root gives a copy of itself.
	FilesystemNode getParent() const;

	Common::String displayName() const override { return _realNode->displayName(); }
	bool isValid() const override { return _realNode->isValid(); }
	bool isDirectory() const override { return _realNode->isDirectory(); }
	Common::String path() const override { return _realNode->path(); }
	FSList listDir(ListMode mode = kListDirectoriesOnly) const override;

protected:
	// A handle reaches its parent through getParent().
	AbstractFilesystemNode *parent() const override { return nullptr; }

private:
	void release();

	AbstractFilesystemNode *_realNode;
	int *_refCount;
};

#endif
