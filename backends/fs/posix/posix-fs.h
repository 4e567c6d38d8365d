// File-system nodes over POSIX folders.
#ifndef BACKENDS_FS_POSIX_POSIX_FS_H
#define BACKENDS_FS_POSIX_POSIX_FS_H

#include "common/fs.h"
#include "common/str.h"

// A file or folder by its full path. Folders made by listDir, and the current-folder
// node, have paths ending in "/".
class POSIXFilesystemNode : public AbstractFilesystemNode {
public:
	// The current working folder.
	POSIXFilesystemNode();
	// The node for path, which must not be empty; stat() decides validity and kind.
	explicit POSIXFilesystemNode(const Common::String &path);
	POSIXFilesystemNode(const POSIXFilesystemNode &node) = default;

	AbstractFilesystemNode *parent() const override;
	Common::String displayName() const override { return _displayName; }
	bool isValid() const override { return _isValid; }
	bool isDirectory() const override { return _isDirectory; }
	Common::String path() const override { return _path; }
	FSList listDir(ListMode mode = kListDirectoriesOnly) const override;

private:
	POSIXFilesystemNode(const Common::String &path, const Common::String &displayName, bool isValid,
	                    bool isDirectory);

	Common::String _displayName;
	bool _isDirectory;
	bool _isValid;
	Common::String _path;
};

// The last component of a non-empty path, scanning back from its second-to-last
// character, so a final "/" belongs to it: "/a/b/" gives "b/", "/a/b" gives "b", "/" gives
// "/". Points into path.
const char *lastPathComponent(const Common::String &path);

#endif
