// File-system nodes over POSIX folders.
#include "backends/fs/posix/posix-fs.h"

#include <cassert>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The working folder without a length limit; false when it cannot be read.
bool currentDirectory(Common::String &out) {
	std::vector<char> buf(4096);
	for (;;) {
		if (getcwd(buf.data(), buf.size())) {
			out = buf.data();
			return true;
		}
		if (errno != ERANGE || buf.size() > (1u << 24))
			return false;
		buf.resize(buf.size() * 2);
	}
}

} // End of anonymous namespace

const char *lastPathComponent(const Common::String &path) {
	const char *start = path.c_str();
	if (path.size() <= 1)
		return start;
	const char *cur = start + path.size() - 2;
	while (cur > start && *cur != '/')
		--cur;
	return cur + 1;
}

POSIXFilesystemNode::POSIXFilesystemNode() : _isDirectory(true), _isValid(true) {
	if (currentDirectory(_path)) {
		_displayName = lastPathComponent(_path);
		_path += "/";
	} else {
		// The folder went away under us (or is unreadable): fall back to the relative name.
		struct stat st;
		_isValid = stat(".", &st) == 0;
		_isDirectory = _isValid && S_ISDIR(st.st_mode);
		_displayName = ".";
		_path = "./";
	}
}

POSIXFilesystemNode::POSIXFilesystemNode(const Common::String &path)
    : _isDirectory(false), _isValid(false), _path(path) {
	int offset = path.size();
	assert(offset > 0);

	// Skip trailing slashes, then take the name back to the previous slash.
	while (offset > 0 && path[offset - 1] == '/')
		offset--;
	int begin = offset;
	while (begin > 0 && path[begin - 1] != '/')
		begin--;
	_displayName = Common::String(path.c_str() + begin, offset - begin);

	struct stat st;
	_isValid = stat(_path.c_str(), &st) == 0;
	_isDirectory = _isValid && S_ISDIR(st.st_mode);
}

POSIXFilesystemNode::POSIXFilesystemNode(const Common::String &path, const Common::String &displayName,
                                         bool isValid, bool isDirectory)
    : _displayName(displayName), _isDirectory(isDirectory), _isValid(isValid), _path(path) {}

AbstractFilesystemNode *POSIXFilesystemNode::parent() const {
	if (_path == "/")
		return nullptr;
	const char *start = _path.c_str();
	const char *end = lastPathComponent(_path);
	Common::String parentPath(start, (int)(end - start));
	// A bare relative name has nothing above it that this node could name.
	if (parentPath.isEmpty())
		return nullptr;
	return new POSIXFilesystemNode(parentPath, lastPathComponent(parentPath), true, true);
}

FSList POSIXFilesystemNode::listDir(ListMode mode) const {
	assert(_isDirectory);
	FSList result;

	DIR *dirp = opendir(_path.c_str());
	if (!dirp)
		return result;

	struct dirent *dp;
	while ((dp = readdir(dirp)) != nullptr) {
		// Hidden entries, "." and "..".
		if (dp->d_name[0] == '.')
			continue;

		Common::String entryPath = _path;
		if (entryPath.isEmpty() || entryPath[entryPath.size() - 1] != '/')
			entryPath += '/';
		entryPath += dp->d_name;

		struct stat st;
		if (stat(entryPath.c_str(), &st) != 0)
			continue;
		const bool isDir = S_ISDIR(st.st_mode);

		if (mode == kListFilesOnly && isDir)
			continue;
		if (mode == kListDirectoriesOnly && !isDir)
			continue;

		if (isDir)
			entryPath += '/';
		result.push_back(FilesystemNode(new POSIXFilesystemNode(entryPath, dp->d_name, true, isDir)));
	}
	closedir(dirp);
	return result;
}

// The handle's constructors that make platform nodes: this back end's.
FilesystemNode::FilesystemNode() : _realNode(new POSIXFilesystemNode()), _refCount(new int(1)) {}

FilesystemNode::FilesystemNode(const Common::String &path)
    : _realNode(new POSIXFilesystemNode(path)), _refCount(new int(1)) {}
