// Shared pieces of the fuzz targets: fatal errors as a return, temporary files, stream draining.
#ifndef FUZZ_FUZZ_SUPPORT_H
#define FUZZ_FUZZ_SUPPORT_H

#include "common/types.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class AudioStream;

// Defined by the replay main only: the edges the code between them reaches are not counted.
extern "C" void pellmarFuzzPauseCoverage() __attribute__((weak));
extern "C" void pellmarFuzzResumeCoverage() __attribute__((weak));

namespace FuzzSupport {

// The harness's own work (rewriting the scratch files an input changed) for as long as it
// lives: its library calls are the same inline code the engines call, so they would count
// as the input's, and vary with the inputs before.
struct UncountedScope {
	UncountedScope();
	~UncountedScope();
	UncountedScope(const UncountedScope &) = delete;
	UncountedScope &operator=(const UncountedScope &) = delete;
};

// What error() throws from inside guarded(): a fatal message is a loader's stated way
// of refusing a file, so the run goes on with the next input.
struct FatalError {};

void installFatalHook();
void removeFatalHook();

// Runs f(); false when it ended in error(). Destructors run on the way out, so what
// the loader had allocated before the message is still freed.
template<class F>
bool guarded(F f) {
	installFatalHook();
	try {
		f();
	} catch (const FatalError &) {
		removeFatalHook();
		return false;
	}
	removeFatalHook();
	return true;
}

// Numbers that follow from the input's bytes alone, so that a finding replays: the input's
// hash as the seed of a xorshift generator.
class InputRandom {
public:
	InputRandom(const uint8_t *data, size_t size) {
		for (size_t i = 0; i < size; i++)
			_state = (_state ^ data[i]) * 16777619u;
	}
	uint32_t next() {
		_state ^= _state << 13;
		_state ^= _state >> 17;
		_state ^= _state << 5;
		return _state;
	}

private:
	uint32_t _state = 2166136261u;
};

// This process's scratch folder (made on first use, removed at exit; PELLMAR_FUZZ_SCRATCH
// names it), also registered as a default directory of Common::File, so loaders that
// search for a file find it.
const std::string &scratchDir();

// Common::File's default folders back to the scratch folder alone, as before any engine was
// made: an engine adds its game's folders, and a target that makes one for each input
// calls this after it, so no input searches the folders of the ones before.
void resetDefaultDirectories();

// Writes the bytes to name in the scratch folder and returns its path.
std::string writeScratchFile(const char *name, const uint8_t *data, size_t size);

// The files of a target's game in the scratch folder, kept from input to input. sync()
// makes the folder's own files (not its subfolders) exactly the ones given: it writes a file
// only when its bytes differ from those last written or an input changed it since, and
// removes every other file, so that each input finds the folder as it would alone.
class ScratchFiles {
public:
	typedef std::vector<std::pair<std::string, std::string>> Files; // (name, bytes)
	void sync(const Files &files);

private:
	struct Kept {
		std::string bytes;
		unsigned long long inode = 0, size = 0;
		long long mtime = 0;
	};
	bool unchanged(const std::string &name, const Kept &k) const;
	std::map<std::string, Kept> _kept;
};

// Reads the stream to its end, or to limit values, in varied chunk sizes (even for
// stereo streams), the way the mixer pulls it; then deletes it. Null is accepted.
void drain(AudioStream *stream, size_t limit = 1 << 20);

} // End of namespace FuzzSupport

#endif
