// Files over stdio, the default search directories and case-insensitive opening.
#include "common/file.h"

#include "common/array.h"
#include "common/debug.h"

#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Common {

namespace {

// Process-wide, filled by the engines while a game runs; made on first use so that it
// exists whatever the order of static construction.
StringList &defaultDirectories() {
	static StringList directories;
	return directories;
}

char asciiUpper(char c) {
	return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

char asciiLower(char c) {
	return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

// fopen for regular files only: a FIFO or a device in place of a data, save or
// configuration file would block the program or feed it endless bytes.
// refused is set when the name exists but is no regular file: no other letter case of it
// is then tried (in write mode that would create a second file beside it).
FILE *fopenRegular(const std::string &path, const char *mode, bool &refused) {
	const bool reading = mode[0] == 'r';
	const int fd = openRegularFile(path.c_str(), !reading, refused);
	if (fd < 0)
		return nullptr;
	if (!reading && ftruncate(fd, 0) != 0) {
		::close(fd);
		return nullptr;
	}
	FILE *file = fdopen(fd, mode);
	if (!file)
		::close(fd);
	return file;
}

} // End of anonymous namespace

FILE *fopenNoCase(const char *filename, const char *directory, const char *mode) {
	assert(directory);
	assert(filename && mode);

	// Built as a growing string: directory and name may be of any length.
	std::string path(directory);
	if (!path.empty()) {
		char last = path[path.size() - 1];
		if (last != ':' && last != '/' && last != '\\')
			path += '/';
	}
	const size_t nameStart = path.size();
	path += filename;

	bool refused = false;
	FILE *file = fopenRegular(path, mode, refused);
	if (file || refused)
		return file;
	// No other letter case gets any shorter.
	if (errno == ENAMETOOLONG) {
		warning("Could not open %s: its path of %d characters, or a name in it, is too long for the system",
		        filename, (int)path.size());
		return nullptr;
	}

	// Only the file-name part changes case; the directory is used as given.
	for (size_t i = nameStart; i < path.size(); i++)
		path[i] = asciiUpper(path[i]);
	file = fopenRegular(path, mode, refused);
	if (file || refused)
		return file;

	for (size_t i = nameStart; i < path.size(); i++)
		path[i] = asciiLower(path[i]);
	file = fopenRegular(path, mode, refused);
	if (file || refused)
		return file;

	if (nameStart < path.size())
		path[nameStart] = asciiUpper(path[nameStart]);
	return fopenRegular(path, mode, refused);
}

int openRegularFile(const char *path, bool forWriting, bool &refused) {
	const int fd = ::open(path, (forWriting ? O_WRONLY | O_CREAT : O_RDONLY) | O_NONBLOCK | O_CLOEXEC, 0666);
	const int openErrno = errno;
	struct stat st = {};
	// (A FIFO without a reader fails to open for writing, but is there all the same.)
	const bool found = fd >= 0 ? fstat(fd, &st) == 0 : stat(path, &st) == 0;
	if (found && !S_ISREG(st.st_mode)) {
		// A folder of the name is no file either, but nothing unusual: no message.
		if (!S_ISDIR(st.st_mode))
			warning("%s is not a regular file, not opened", path);
		if (fd >= 0)
			::close(fd);
		refused = true;
		errno = EINVAL;
		return -1;
	}
	if (fd < 0) {
		errno = openErrno;
		return -1;
	}
	if (!found) {
		::close(fd);
		return -1;
	}
	const int flags = fcntl(fd, F_GETFL);
	if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
		::close(fd);
		return -1;
	}
	return fd;
}

File::File() : _handle(nullptr), _ioFailed(false), _refcount(1) {
}

File::~File() {
	close();
}

void File::incRef() {
	_refcount++;
}

void File::decRef() {
	if (--_refcount == 0)
		delete this;
}

void File::addDefaultDirectory(const String &directory) {
	// Each engine adds its folders when it is made: a game started again, or a second
	// engine on the same game, must not lengthen every later search.
	StringList &dirs = defaultDirectories();
	for (const String &d : dirs) {
		if (d == directory)
			return;
	}
	dirs.push_back(directory);
}

void File::resetDefaultDirectories() {
	defaultDirectories().clear();
}

bool File::exists(const char *filename, const char *directory) {
	File file;
	return file.open(filename, kFileReadMode, directory);
}

bool File::open(const char *filename, AccessMode mode, const char *directory) {
	assert(mode == kFileReadMode || mode == kFileWriteMode);

	if (_handle)
		error("File::open: This file object already is opened (%s), won't open '%s'", _name.c_str(),
		      filename ? filename : "");
	if (!filename || !*filename)
		error("File::open: No filename was specified!");

	clearIoError();
	const char *stdioMode = (mode == kFileReadMode) ? "rb" : "wb";

	if (directory || mode == kFileWriteMode) {
		// Files are only ever created where the caller says, never in a default directory.
		_handle = fopenNoCase(filename, directory ? directory : "", stdioMode);
	} else {
		const StringList &dirs = defaultDirectories();
		for (int i = 0; i < dirs.size() && !_handle; i++)
			_handle = fopenNoCase(filename, dirs[i].c_str(), stdioMode);
		if (!_handle)
			_handle = fopenNoCase(filename, "", stdioMode);
	}

	if (!_handle) {
		if (mode == kFileReadMode)
			debug(2, "File %s not found", filename);
		else
			debug(2, "File %s not opened", filename);
		return false;
	}

	_name = filename;
	return true;
}

void File::close() {
	if (_handle) {
		// Buffered bytes are written here; losing them must not pass unnoticed.
		if (fclose(_handle) != 0)
			_ioFailed = true;
	}
	_handle = nullptr;
}

bool File::eof() const {
	if (!_handle)
		error("File::eof: File is not open!");
	return feof(_handle) != 0;
}

char *File::gets(char *buffer, uint32 length) {
	if (!_handle)
		error("File::gets: File is not open!");
	if (!buffer || length == 0)
		return nullptr;

	uint32 stored = 0;
	bool first = true;
	while (stored < length - 1) {
		const int c = getc(_handle);
		if (c == EOF) {
			if (first)
				return nullptr;
			break;
		}
		first = false;
		if (c == '\n' || c == 0)
			break;
		if (c == '\r') {
			const int next = getc(_handle);
			if (next != EOF && next != '\n')
				ungetc(next, _handle);
			break;
		}
		buffer[stored++] = (char)c;
	}
	buffer[stored] = 0;
	return buffer;
}

uint32 File::pos() const {
	if (!_handle)
		error("File::pos: File is not open!");
	return (uint32)ftell(_handle);
}

uint32 File::size() const {
	if (!_handle)
		error("File::size: File is not open!");
	long oldPos = ftell(_handle);
	if (oldPos < 0)
		return (uint32)-1;
	long length = -1;
	if (fseek(_handle, 0, SEEK_END) == 0)
		length = ftell(_handle);
	fseek(_handle, oldPos, SEEK_SET);
	return (uint32)length;
}

void File::seek(int32 offs, int whence) {
	if (!_handle)
		error("File::seek: File is not open!");
	if (fseek(_handle, offs, whence) != 0) {
		clearerr(_handle);
		_ioFailed = true;
	}
}

uint32 File::read(void *data, uint32 size) {
	if (!_handle)
		error("File::read: File is not open!");
	if (size == 0)
		return 0;
	size_t got = fread(data, 1, size, _handle);
	if (got != size)
		_ioFailed = true;
	return (uint32)got;
}

uint32 File::write(const void *data, uint32 size) {
	if (!_handle)
		error("File::write: File is not open!");
	if (size == 0)
		return 0;
	size_t written = fwrite(data, 1, size, _handle);
	if (written != size)
		_ioFailed = true;
	return (uint32)written;
}

void File::flush() {
	if (_handle && fflush(_handle) != 0)
		_ioFailed = true;
}

} // End of namespace Common
