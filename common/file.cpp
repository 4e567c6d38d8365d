// Files over stdio, the default search directories and case-insensitive opening.
#include "common/file.h"

#include "common/array.h"
#include "common/debug.h"

#include <cassert>
#include <string>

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

	FILE *file = fopen(path.c_str(), mode);
	if (file)
		return file;

	// Only the file-name part changes case; the directory is used as given.
	for (size_t i = nameStart; i < path.size(); i++)
		path[i] = asciiUpper(path[i]);
	file = fopen(path.c_str(), mode);
	if (file)
		return file;

	for (size_t i = nameStart; i < path.size(); i++)
		path[i] = asciiLower(path[i]);
	file = fopen(path.c_str(), mode);
	if (file)
		return file;

	if (nameStart < path.size())
		path[nameStart] = asciiUpper(path[nameStart]);
	return fopen(path.c_str(), mode);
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
	defaultDirectories().push_back(directory);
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
