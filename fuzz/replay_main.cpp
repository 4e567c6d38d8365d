// A main for the fuzz targets in place of libFuzzer's: replays inputs and prints a digest of
// the code each one ran, so that a target which keeps its engine from input to input can be
// checked: every input must run the same code after any other inputs as it does alone.
//
//   <target>_replay OUT FILE...   writes one line per file to OUT: "<digest> <edges> FILE"
//   PELLMAR_REPLAY_EDGES=LIST ... also writes to LIST, after a line "input FILE" for each
//                                  file, its edges as "0x<offset> <bucket>": offsets in the
//                                  program for llvm-symbolizer --obj=<target>_replay, so the
//                                  lists of two runs of one input, diffed, name the source
//                                  lines it ran differently
//
// The first file also runs once before them all, unprinted, so the setup a target makes on
// its first inputs is in no digest: one file alone is replayed twice and the second run
// counted. The digest covers each edge the input reached and how often, counted in
// libFuzzer's buckets (1, 2, 3, 4-7, 8-15, 16-31, 32-127, 128+), the counts libFuzzer itself
// tells inputs apart by.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dlfcn.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// UndefinedBehaviorSanitizer's cache of the dynamic types it has checked: whether a check
// finds its type there depends on the inputs before, so each input starts with it empty.
extern "C" uintptr_t __ubsan_vptr_type_cache[128];

namespace {

struct Counters {
	uint8_t *start, *stop;
};

std::vector<Counters> &modules() {
	static std::vector<Counters> list;
	return list;
}

unsigned bucket(uint8_t count) {
	if (count <= 3)
		return count;
	if (count < 8)
		return 4;
	if (count < 16)
		return 5;
	if (count < 32)
		return 6;
	return count < 128 ? 7 : 8;
}

// The counters as they stood when the harness paused counting.
std::vector<std::vector<uint8_t>> &pausedCounters() {
	static std::vector<std::vector<uint8_t>> saved;
	return saved;
}

void clearCounters() {
	for (const Counters &m : modules())
		memset(m.start, 0, (size_t)(m.stop - m.start));
}

void run(const std::vector<uint8_t> &bytes) {
	memset(__ubsan_vptr_type_cache, 0, sizeof(__ubsan_vptr_type_cache));
	clearCounters();
	// A copy of its own, as libFuzzer gives, so a read past the end is caught.
	uint8_t *copy = new uint8_t[bytes.size() ? bytes.size() : 1];
	if (!bytes.empty())
		memcpy(copy, bytes.data(), bytes.size());
	LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : copy, bytes.size());
	delete[] copy;
}

} // End of anonymous namespace

extern "C" void pellmarFuzzPauseCoverage() {
	std::vector<std::vector<uint8_t>> &saved = pausedCounters();
	saved.resize(modules().size());
	for (size_t i = 0; i < modules().size(); i++)
		saved[i].assign(modules()[i].start, modules()[i].stop);
}

extern "C" void pellmarFuzzResumeCoverage() {
	const std::vector<std::vector<uint8_t>> &saved = pausedCounters();
	for (size_t i = 0; i < saved.size() && i < modules().size(); i++)
		memcpy(modules()[i].start, saved[i].data(), saved[i].size());
}

// The compiler's coverage instrumentation registers each module's edge counters here, and
// the table of their code addresses (two words an edge: the address and flags).
extern "C" void __sanitizer_cov_8bit_counters_init(uint8_t *start, uint8_t *stop) {
	if (start < stop)
		modules().push_back({start, stop});
}

namespace {

std::vector<const uintptr_t *> &pcTables() {
	static std::vector<const uintptr_t *> list;
	return list;
}

} // End of anonymous namespace

extern "C" void __sanitizer_cov_pcs_init(const uintptr_t *start, const uintptr_t *) {
	pcTables().push_back(start);
}

int main(int argc, char **argv) {
	if (argc < 3) {
		fprintf(stderr, "usage: %s OUT FILE...\n", argv[0]);
		return 2;
	}
	// A file of its own: the engines write to both standard streams, and some targets
	// send them elsewhere.
	FILE *out = fopen(argv[1], "w");
	if (!out) {
		perror(argv[1]);
		return 2;
	}
	auto read = [&](const char *path, std::vector<uint8_t> &bytes) {
		std::ifstream in(path, std::ios::binary);
		if (!in) {
			fprintf(stderr, "%s: cannot read %s\n", argv[0], path);
			return false;
		}
		bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		return true;
	};
	std::vector<uint8_t> bytes;
	if (!read(argv[2], bytes))
		return 2;
	run(bytes);
	for (int i = 2; i < argc; i++) {
		if (!read(argv[i], bytes))
			return 2;
		run(bytes);
		uint64_t digest = 14695981039346656037ull;
		size_t edges = 0, index = 0;
		// PELLMAR_REPLAY_EDGES=FILE: each input's edges and buckets too, as code addresses
		// (for finding what two runs of an input did differently).
		static FILE *edgeList = getenv("PELLMAR_REPLAY_EDGES") ? fopen(getenv("PELLMAR_REPLAY_EDGES"), "w") : nullptr;
		if (edgeList)
			fprintf(edgeList, "input %s\n", argv[i]);
		for (size_t mi = 0; mi < modules().size(); mi++) {
			const Counters &m = modules()[mi];
			for (const uint8_t *p = m.start; p < m.stop; p++, index++) {
				if (!*p)
					continue;
				edges++;
				if (edgeList && mi < pcTables().size()) {
					// Relative to the program's load address, for llvm-symbolizer.
					const uintptr_t pc = pcTables()[mi][2 * (p - m.start)];
					Dl_info where;
					const uintptr_t base = dladdr((void *)pc, &where) ? (uintptr_t)where.dli_fbase : 0;
					fprintf(edgeList, "0x%zx %u\n", (size_t)(pc - base), bucket(*p));
				}
				const uint64_t feature = (uint64_t)index * 9 + bucket(*p);
				for (int b = 0; b < 8; b++)
					digest = (digest ^ ((feature >> (8 * b)) & 0xFF)) * 1099511628211ull;
			}
		}
		fprintf(out, "%016llx %zu %s\n", (unsigned long long)digest, edges, argv[i]);
		fflush(out);
	}
	return fclose(out) == 0 ? 0 : 1;
}
