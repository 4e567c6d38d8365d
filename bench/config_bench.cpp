// Loading large configuration files, and the ordered map under them, with sorted keys
// (the worst case of an unbalanced tree).
#include "common/config-manager.h"
#include "common/map.h"
#include "common/str.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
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
	// Writes `lines` lines made by line(i, buffer); its path and, in bytes, its size.
	std::string writeLines(const std::string &name, int lines, const std::function<void(int, std::string &)> &line,
	                       size_t &size) {
		const std::string path = _dir + "/" + name;
		std::string text, one;
		for (int i = 0; i < lines; i++) {
			one.clear();
			line(i, one);
			text += one;
		}
		size = text.size();
		if (FILE *f = fopen(path.c_str(), "w")) {
			fwrite(text.data(), 1, text.size(), f);
			fclose(f);
			_files.push_back(path);
		}
		return path;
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
	char domain[16], key[16];
	snprintf(domain, sizeof(domain), "game%06d", (int)state.range(0) - 1);
	snprintf(key, sizeof(key), "key%06d", (int)state.range(1) - 1);
	Bench::check(state, cm.hasKey(key, domain), "the file's last key was not loaded");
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
	int found = 0;
	for (auto _ : state) {
		Common::Map<Common::String, int, Common::IgnoreCaseComparator> m;
		for (int i = 0; i < n; i++)
			m[keys[i]] = i;
		int sum = 0;
		for (int i = 0; i < n; i++)
			sum += m.contains(keys[i]);
		benchmark::DoNotOptimize(sum);
		found = sum;
	}
	Bench::check(state, found == n, "keys were not found");
}
BENCHMARK(BM_MapSortedInsertAndLookup)->Arg(1000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Loading time per byte of a file 8 times as large, against the same file shape at the
// small size measured in the same run: about 1 for a linear loader, about 8 for a
// quadratic one. Shapes: one domain named again and again, each time after a comment; one
// domain of many keys; many domains of a few keys.
void BM_ConfigLoadPerByteRatio(benchmark::State &state) {
	static const std::function<void(int, std::string &)> kShapes[] = {
	    [](int, std::string &l) { l = "#c\n[sky]\n"; },
	    [](int i, std::string &l) {
		    char text[48];
		    snprintf(text, sizeof(text), "%skey%07d=value %d\n", i ? "" : "[pellmar]\n", i, i);
		    l = text;
	    },
	    [](int i, std::string &l) {
		    char text[64];
		    snprintf(text, sizeof(text), "[game%07d]\npath=/games/%d\ngameid=sky\n", i, i);
		    l = text;
	    },
	};
	const int shape = (int)state.range(0);
	const int smallLines = (int)state.range(1);
	const int factor = 8;
	size_t smallSize = 0, largeSize = 0;
	char name[64];
	snprintf(name, sizeof(name), "ratio%d-small.ini", shape);
	const std::string small = scratch().writeLines(name, smallLines, kShapes[shape], smallSize);
	snprintf(name, sizeof(name), "ratio%d-large.ini", shape);
	const std::string large = scratch().writeLines(name, smallLines * factor, kShapes[shape], largeSize);

	Common::ConfigManager &cm = Common::ConfigManager::instance();
	auto seconds = [&cm](const std::string &path) {
		const auto start = std::chrono::steady_clock::now();
		cm.loadConfigFile(path.c_str());
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	};
	double smallTime = 0, largeTime = 0;
	for (auto _ : state) {
		// The small file as often as makes the same number of bytes.
		for (int i = 0; i < factor; i++)
			smallTime += seconds(small);
		largeTime += seconds(large);
	}
	const double smallPerByte = smallTime / ((double)smallSize * factor);
	const double largePerByte = largeTime / (double)largeSize;
	state.counters["small_ns_per_byte"] = smallPerByte * 1e9 / (double)state.iterations();
	state.counters["large_ns_per_byte"] = largePerByte * 1e9 / (double)state.iterations();
	state.counters["ratio"] = largePerByte / smallPerByte;
	state.counters["large_MB"] = (double)largeSize / 1e6;
	// The large file was read last: what its last line made is there.
	char last[32];
	snprintf(last, sizeof(last), shape == 1 ? "key%07d" : "game%07d", smallLines * factor - 1);
	const bool loaded = shape == 0 ? cm.hasGameDomain("sky") : shape == 1 ? cm.hasKey(last, "pellmar") : cm.hasKey("gameid", last);
	Bench::check(state, loaded, "the file was not loaded");
}
BENCHMARK(BM_ConfigLoadPerByteRatio)
    ->Args({0, 10000})
    ->Args({1, 100000})
    ->Args({2, 30000})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
