// The folder and files of the MT-32 wave cache: one private folder, files replaced atomically.
#ifndef MT32EMU_WAVECACHE_H
#define MT32EMU_WAVECACHE_H

#include "common/types.h"

#include <cstdio>

namespace MT32Emu {

enum {
	kWaveCachePathSize = 1024
};

// The cache folder: $XDG_CACHE_HOME/pellmar, else $HOME/.cache/pellmar; false when
// neither variable holds an absolute path or the path does not fit.
bool waveCacheFolder(char *out, size_t outSize);

// Builds folder/name into out; false when it does not fit.
bool waveCachePath(char *out, size_t outSize, const char *folder, const char *name);

// Creates the folder and missing parents with mode 0700; true when it is a folder
// owned by this user that nobody else can write.
bool prepareWaveCacheFolder(const char *folder);

// Writes a cache file to a temporary file beside its final name and renames it into
// place on commit, so a reader never sees half a file.
class WaveCacheWriter {
public:
	WaveCacheWriter();
	~WaveCacheWriter();

	bool begin(const char *finalPath);
	bool write(const void *data, size_t size);
	// Flushes, closes and renames; false (and no file left) on any failure.
	bool commit();
	// Drops the temporary file.
	void abort();

private:
	FILE *_file;
	bool _failed;
	char _tempPath[kWaveCachePathSize];
	char _finalPath[kWaveCachePathSize];
};

} // End of namespace MT32Emu

#endif
