// Loading large configuration files, and the ordered map under them, with sorted keys
// (the worst case of an unbalanced tree).
#include "common/config-manager.h"
#include "common/map.h"
#include "common/str.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// A scratch folder for the run, removed at exit with the files written into it.
class ConfigScratch {
public:
	ConfigScratch() {
		char pattern[] = "/tmp/pellmar-config-bench-XXXXXX";
		if (mkdtemp(pattern))
			_dir = pattern;
	}
	~ConfigScratch() {
		for (const std::string &f : _files)
			unlink(f.c_str());
		if (!_dir.empty())
			rmdir(_dir.c_str());
	}
	// Writes a file of `domains` domains of `keys` sorted keys each; its path.
	std::string write(const char *name, int domains, int keys) {
		const std::string path = _dir + "/" + name;
		FILE *f = fopen(path.c_str(), "w");
		if (!f)
			return path;
		for (int d = 0; d < domains; d++) {
			fprintf(f, "[game%06d]\n", d);
			for (int k = 0; k < keys; k++)
				fprintf(f, "key%06d=value %d\n", k, k);
			fputc('\n', f);
		}
		fclose(f);
		_files.push_back(path);
		return path;
	}

private:
	std::string _dir;
	std::vector<std::string> _files;
};

ConfigScratch &scratch() {
	static ConfigScratch s;
	return s;
}

void loadFile(benchmark::State &state, const std::string &path) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	for (auto _ : state)
		cm.loadConfigFile(path.c_str());
	state.counters["keys"] = (double)(state.range(0) * state.range(1));
}

// 200,000 keys in one domain, and 20,000 domains of 3 keys.
void BM_LoadConfigFile(benchmark::State &state) {
	char name[64];
	snprintf(name, sizeof(name), "c%lld-%lld.ini", (long long)state.range(0), (long long)state.range(1));
	loadFile(state, scratch().write(name, (int)state.range(0), (int)state.range(1)));
}
BENCHMARK(BM_LoadConfigFile)->Args({1, 16000})->Args({1, 200000})->Args({20000, 3})->Unit(benchmark::kMillisecond);

// n sorted inserts and as many lookups in a case-insensitive string map.
void BM_MapSortedInsertAndLookup(benchmark::State &state) {
	const int n = (int)state.range(0);
	std::vector<Common::String> keys;
	for (int i = 0; i < n; i++) {
		char text[16];
		snprintf(text, sizeof(text), "k%07d", i);
		keys.push_back(text);
	}
	for (auto _ : state) {
		Common::Map<Common::String, int, Common::IgnoreCaseComparator> m;
		for (int i = 0; i < n; i++)
			m[keys[i]] = i;
		int sum = 0;
		for (int i = 0; i < n; i++)
			sum += m.contains(keys[i]);
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_MapSortedInsertAndLookup)->Arg(1000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
