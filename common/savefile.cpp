// Save files: gzip streams in the game's folder, opened by name through the manager.
#include "common/savefile.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/endian.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace Common {

namespace {

gzFile handle(void *fh) {
	return static_cast<gzFile>(fh);
}

} // End of anonymous namespace

GzipSaveFile::GzipSaveFile(void *fh, int fd, const String &tempPath, const String &finalPath)
    : _fh(fh), _fd(fd), _ioError(false), _writing(fd >= 0), _finalized(false), _finalizedOk(false),
      _readFailed(false), _readCrc(0), _readLength(0), _tempPath(tempPath), _finalPath(finalPath) {}

GzipSaveFile *GzipSaveFile::openForReading(const String &path) {
	gzFile fh = gzopen(path.c_str(), "rb");
	if (!fh)
		return nullptr;
	return new GzipSaveFile(fh, -1, String(), path);
}

GzipSaveFile *GzipSaveFile::openForWriting(const String &path) {
	String tempPath = path + ".tmp";
	// A temporary file left by a killed program, or a link planted in its place, is removed
	// (the link itself, never what it names); the new one is created afresh, so nothing else
	// can be written through it.
	if (unlink(tempPath.c_str()) != 0 && errno != ENOENT)
		warning("Could not remove the old temporary file '%s': %s", tempPath.c_str(), strerror(errno));
	int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
	if (fd < 0)
		return nullptr;
	// zlib closes the descriptor it gets; ours stays open for the sync.
	int zfd = dup(fd);
	gzFile fh = zfd >= 0 ? gzdopen(zfd, "wb") : nullptr;
	if (!fh) {
		if (zfd >= 0)
			close(zfd);
		close(fd);
		unlink(tempPath.c_str());
		return nullptr;
	}
	return new GzipSaveFile(fh, fd, tempPath, path);
}

GzipSaveFile::~GzipSaveFile() {
	if (_writing) {
		// A caller that finalized has seen the result already.
		if (!_finalized && !finalize())
			warning("Could not save '%s'", _finalPath.c_str());
	} else if (_fh) {
		gzclose(handle(_fh));
	}
}

bool GzipSaveFile::eos() const {
	return _readFailed || !_fh || gzeof(handle(_fh));
}

uint32 GzipSaveFile::read(void *data, uint32 size) {
	if (!_fh || _writing) {
		_ioError = true;
		return 0;
	}
	if (size == 0)
		return 0;
	// zlib counts in int; larger requests are read in parts.
	uint32 total = 0;
	while (total < size) {
		uint32 part = size - total;
		if (part > (uint32)INT_MAX)
			part = (uint32)INT_MAX;
		int n = gzread(handle(_fh), (byte *)data + total, part);
		int err = Z_OK;
		gzerror(handle(_fh), &err);
		// A truncated file gives a short count with Z_BUF_ERROR, damaged data a
		// negative count with Z_DATA_ERROR: either way the file is bad.
		if (n < 0 || err != Z_OK) {
			_ioError = true;
			_readFailed = true;
			if (n > 0)
				total += (uint32)n;
			break;
		}
		total += (uint32)n;
		if ((uint32)n < part)
			break;
	}
	_readCrc = (uint32)crc32(_readCrc, (const Bytef *)data, total);
	_readLength += total;
	return total;
}

void GzipSaveFile::skip(uint32 offset) {
	if (!_fh || _writing) {
		_ioError = true;
		return;
	}
	// Read through rather than seek, so the check sum of the whole file can still be made.
	byte scratch[1024];
	while (offset && !_readFailed) {
		const uint32 part = offset < sizeof(scratch) ? offset : (uint32)sizeof(scratch);
		const uint32 got = read(scratch, part);
		if (got < part) {
			_ioError = true;
			_readFailed = true;
			return;
		}
		offset -= part;
	}
}

bool GzipSaveFile::readToEnd() {
	if (!_fh || _writing || _ioError)
		return false;
	// zlib checks the sum and the length of the trailer only once the data is read through.
	byte rest[4096];
	while (!_readFailed && read(rest, sizeof(rest)) == sizeof(rest)) {
	}
	if (_ioError)
		return false;
	if (gzdirect(handle(_fh)))
		return true; // a plain file has no trailer
	// zlib takes a trailer cut short for the end of the file: compare it ourselves.
	bool whole = false;
	if (FILE *raw = fopen(_finalPath.c_str(), "rb")) {
		byte trailer[8];
		whole = fseek(raw, -8, SEEK_END) == 0 && fread(trailer, 1, 8, raw) == 8 &&
		        READ_LE_UINT32(trailer) == _readCrc && READ_LE_UINT32(trailer + 4) == _readLength;
		fclose(raw);
	}
	if (!whole)
		_ioError = true;
	return whole;
}

uint32 GzipSaveFile::write(const void *data, uint32 size) {
	if (!_fh || !_writing) {
		_ioError = true;
		return 0;
	}
	if (size == 0)
		return 0;
	uint32 total = 0;
	while (total < size) {
		uint32 part = size - total;
		if (part > (uint32)INT_MAX)
			part = (uint32)INT_MAX;
		int n = gzwrite(handle(_fh), (const byte *)data + total, part);
		if (n <= 0) {
			_ioError = true;
			break;
		}
		total += (uint32)n;
		if ((uint32)n < part) {
			_ioError = true;
			break;
		}
	}
	return total;
}

bool GzipSaveFile::finalize() {
	if (!_writing)
		return !_ioError;
	if (_finalized)
		return _finalizedOk;
	_finalized = true;

	// gzclose writes what zlib still buffers and the trailer: its result counts too.
	bool ok = gzclose(handle(_fh)) == Z_OK && !_ioError;
	_fh = nullptr;
	if (ok && fsync(_fd) != 0)
		ok = false;
	if (close(_fd) != 0)
		ok = false;
	_fd = -1;
	if (ok && rename(_tempPath.c_str(), _finalPath.c_str()) != 0)
		ok = false;
	if (!ok) {
		unlink(_tempPath.c_str());
		_ioError = true;
	}
	_finalizedOk = ok;
	return ok;
}

const char *SaveFileManager::getSavePath() const {
	return ConfigManager::instance().get("path").c_str();
}

bool DefaultSaveFileManager::makeSavePath(const char *folder, const char *filename, String &path) {
	if (!filename || !*filename) {
		warning("Refusing an empty save file name");
		return false;
	}
	// Names come from engines and game scripts; none may reach outside the save folder.
	if (strchr(filename, '/') || !strcmp(filename, ".") || !strcmp(filename, "..")) {
		warning("Refusing save file name '%s': it leaves the save folder", filename);
		return false;
	}
	path = folder ? folder : "";
	if (!path.isEmpty())
		path += "/";
	path += filename;
	if (path.size() > kMaxPathLength) {
		warning("Refusing save file name '%s': the path is longer than %d characters", filename,
		        (int)kMaxPathLength);
		path.clear();
		return false;
	}
	return true;
}

OutSaveFile *DefaultSaveFileManager::openForSaving(const char *filename) {
	String path;
	if (!makeSavePath(getSavePath(), filename, path))
		return nullptr;
	return GzipSaveFile::openForWriting(path);
}

InSaveFile *DefaultSaveFileManager::openForLoading(const char *filename) {
	String path;
	if (!makeSavePath(getSavePath(), filename, path))
		return nullptr;
	return GzipSaveFile::openForReading(path);
}

void DefaultSaveFileManager::listSavefiles(const char *prefix, bool *marks, int num) {
	(void)prefix;
	for (int i = 0; i < num; i++)
		marks[i] = true;
}

} // End of namespace Common
