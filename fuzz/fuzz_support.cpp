// Shared pieces of the fuzz targets: fatal errors as a return, temporary files, stream draining.
#include "fuzz_support.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/util.h"
#include "sound/audiostream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FuzzSupport {

namespace {

std::string s_dir;

// Engines seed their random numbers from the clock: a finding must replay whenever it is run.
const bool s_seedFixed = (Common::RandomSource::fixSeed(1), true);

[[noreturn]] void throwFatal() {
	throw FatalError();
}

void removeScratchDir() {
	if (s_dir.empty())
		return;
	if (DIR *d = opendir(s_dir.c_str())) {
		while (dirent *e = readdir(d)) {
			if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
				unlink((s_dir + "/" + e->d_name).c_str());
		}
		closedir(d);
	}
	rmdir(s_dir.c_str());
}

} // End of anonymous namespace

UncountedScope::UncountedScope() {
	if (pellmarFuzzPauseCoverage)
		pellmarFuzzPauseCoverage();
}

UncountedScope::~UncountedScope() {
	if (pellmarFuzzResumeCoverage)
		pellmarFuzzResumeCoverage();
}

void installFatalHook() {
	Common::setErrorQuit(throwFatal);
}

void removeFatalHook() {
	// An error() outside guarded() exits, which libFuzzer reports as a finding.
	Common::setErrorQuit(nullptr);
}

const std::string &scratchDir() {
	if (s_dir.empty() && getenv("PELLMAR_FUZZ_SCRATCH")) {
		// A folder of the caller's: the replay check runs an input in several processes,
		// and a name that differs from run to run would change the code each one runs.
		s_dir = getenv("PELLMAR_FUZZ_SCRATCH");
		if (mkdir(s_dir.c_str(), 0700) != 0 && errno != EEXIST) {
			perror(s_dir.c_str());
			abort();
		}
		atexit(removeScratchDir);
		Common::File::addDefaultDirectory(s_dir.c_str());
	}
	if (s_dir.empty()) {
		// Memory-backed when possible: a file rewritten for every input costs a disk
		// flush on some file systems.
		const char *tmp = getenv("TMPDIR");
		if (!tmp || !*tmp)
			tmp = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
		std::string pattern = std::string(tmp) + "/pellmar-fuzz-XXXXXX";
		std::vector<char> buf(pattern.begin(), pattern.end());
		buf.push_back(0);
		if (!mkdtemp(buf.data())) {
			perror("mkdtemp");
			abort();
		}
		s_dir = buf.data();
		atexit(removeScratchDir);
		Common::File::addDefaultDirectory(s_dir.c_str());
	}
	return s_dir;
}

void resetDefaultDirectories() {
	Common::File::resetDefaultDirectories();
	Common::File::addDefaultDirectory(scratchDir().c_str());
}

std::string writeScratchFile(const char *name, const uint8_t *data, size_t size) {
	const std::string path = scratchDir() + "/" + name;
	// A new file each time, not a truncated one, which ext4 flushes on close.
	unlink(path.c_str());
	FILE *f = fopen(path.c_str(), "wb");
	if (!f || (size && fwrite(data, 1, size, f) != size) || fclose(f) != 0) {
		perror(path.c_str());
		abort();
	}
	return path;
}

bool ScratchFiles::unchanged(const std::string &name, const Kept &k) const {
	struct stat st;
	return stat((scratchDir() + "/" + name).c_str(), &st) == 0 && st.st_ino == k.inode &&
	       (unsigned long long)st.st_size == k.size &&
	       (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec == k.mtime;
}

void ScratchFiles::sync(const Files &files) {
	const UncountedScope uncounted;
	std::map<std::string, const std::string *> wanted;
	for (const auto &f : files)
		wanted[f.first] = &f.second;
	const std::string &dir = scratchDir();
	if (DIR *d = opendir(dir.c_str())) {
		while (dirent *e = readdir(d)) {
			if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..") || wanted.count(e->d_name))
				continue;
			const std::string path = dir + "/" + e->d_name;
			struct stat st;
			if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
				unlink(path.c_str());
		}
		closedir(d);
	}
	for (auto it = _kept.begin(); it != _kept.end();)
		it = wanted.count(it->first) ? std::next(it) : _kept.erase(it);
	for (const auto &w : wanted) {
		Kept &k = _kept[w.first];
		if (k.inode && k.bytes == *w.second && unchanged(w.first, k))
			continue;
		k.bytes = *w.second;
		const std::string path = writeScratchFile(w.first.c_str(), (const uint8_t *)k.bytes.data(), k.bytes.size());
		struct stat st;
		if (stat(path.c_str(), &st) != 0) {
			perror(path.c_str());
			abort();
		}
		k.inode = st.st_ino;
		k.size = (unsigned long long)st.st_size;
		k.mtime = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
	}
}

void drain(AudioStream *stream, size_t limit) {
	if (!stream)
		return;
	static const int kChunks[] = { 1, 2, 7, 64, 1000, 4096 };
	int16 buf[4096];
	const bool stereo = stream->isStereo();
	stream->getRate();
	size_t total = 0;
	int stalls = 0;
	for (int i = 0; total < limit; ++i) {
		int chunk = kChunks[i % ARRAYSIZE(kChunks)];
		if (stereo && (chunk & 1))
			chunk++;
		const int n = stream->readBuffer(buf, chunk);
		if (n < 0 || n > chunk)
			abort(); // a stream may never claim more than it was asked for
		if (n == 0 && stream->isDrained())
			break;
		if (n == 0 && ++stalls > 64)
			break; // empty reads without being drained: give up
		total += (size_t)n;
	}
	stream->isFinished();
	delete stream;
}

} // End of namespace FuzzSupport
