// The folder and files of the MT-32 wave cache.
#include "sound/softsynth/mt32/wavecache.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace MT32Emu {

// Finds and prepares a private cache folder, then writes files into it so that a finished file
// appears whole or not at all. The path functions report truncation as failure, and
// prepareWaveCacheFolder checks the folder itself after creating it. WaveCacheWriter goes from
// begin through write to commit, and the first error sticks until the next begin. A non-empty
// _tempPath means that a temporary file still has to be removed.
bool waveCacheFolder(char *out, size_t outSize) {
	const char *xdg = getenv("XDG_CACHE_HOME");
	int n;
	if (xdg && xdg[0] == '/') {
		n = snprintf(out, outSize, "%s/pellmar", xdg);
	} else {
		const char *home = getenv("HOME");
		if (!home || home[0] != '/')
			return false;
		n = snprintf(out, outSize, "%s/.cache/pellmar", home);
	}
	return n > 0 && (size_t)n < outSize;
}

bool waveCachePath(char *out, size_t outSize, const char *folder, const char *name) {
	int n = snprintf(out, outSize, "%s/%s", folder, name);
	return n > 0 && (size_t)n < outSize;
}

// EEXIST also covers a plain file of that name; the caller's lstat catches that for the last
// component.
static bool makeFolder(const char *path) {
	if (mkdir(path, 0700) == 0 || errno == EEXIST)
		return true;
	return false;
}

bool prepareWaveCacheFolder(const char *folder) {
	char path[kWaveCachePathSize];
	size_t len = strlen(folder);
	if (len == 0 || len >= sizeof(path) || folder[0] != '/')
		return false;
	memcpy(path, folder, len + 1);
	// Parents first; each is created private when missing.
	for (size_t i = 1; i < len; i++) {
		if (path[i] == '/') {
			path[i] = 0;
			bool ok = makeFolder(path);
			path[i] = '/';
			if (!ok)
				return false;
		}
	}
	if (!makeFolder(path))
		return false;
	struct stat st;
	// lstat does not follow a link in the last component, so a symbolic link fails the directory
	// test. The mode is tested as well because mkdir leaves an existing folder's permissions
	// alone.
	if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
		return false;
	return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

WaveCacheWriter::WaveCacheWriter() : _file(nullptr), _failed(false) {
	_tempPath[0] = 0;
	_finalPath[0] = 0;
}

WaveCacheWriter::~WaveCacheWriter() {
	abort();
}

bool WaveCacheWriter::begin(const char *finalPath) {
	abort();
	_failed = false;
	int n = snprintf(_tempPath, sizeof(_tempPath), "%s.XXXXXX", finalPath);
	if (n <= 0 || (size_t)n >= sizeof(_tempPath) || strlen(finalPath) >= sizeof(_finalPath)) {
		// An empty path keeps abort() from unlinking a cut-off name.
		_tempPath[0] = 0;
		return false;
	}
	strcpy(_finalPath, finalPath);
	int fd = mkstemp(_tempPath);
	if (fd < 0) {
		_tempPath[0] = 0;
		return false;
	}
	_file = fdopen(fd, "wb");
	if (!_file) {
		close(fd);
		unlink(_tempPath);
		_tempPath[0] = 0;
		return false;
	}
	return true;
}

bool WaveCacheWriter::write(const void *data, size_t size) {
	if (!_file || _failed)
		return false;
	if (size && fwrite(data, 1, size, _file) != size)
		_failed = true;
	return !_failed;
}

bool WaveCacheWriter::commit() {
	if (!_file)
		return false;
	bool ok = !_failed && fflush(_file) == 0 && !ferror(_file);
	// fclose comes first in the expression so the file is closed even after an earlier failure.
	ok = (fclose(_file) == 0) && ok;
	_file = nullptr;
	if (ok && rename(_tempPath, _finalPath) == 0) {
		_tempPath[0] = 0;
		return true;
	}
	unlink(_tempPath);
	_tempPath[0] = 0;
	return false;
}

void WaveCacheWriter::abort() {
	if (_file) {
		fclose(_file);
		_file = nullptr;
	}
	if (_tempPath[0]) {
		unlink(_tempPath);
		_tempPath[0] = 0;
	}
}

} // End of namespace MT32Emu
