// The SCUMM text layer's hot paths: a Korean subtitle lookup that misses in a table of
// 10,000 lines (every talk line of an untranslated game searches the whole table).
#include "scumm/korean.h"
#include "support/scumm/korean_text.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

void BM_ScummKoreanSubtitleMiss(benchmark::State &state) {
	char dir[] = "/tmp/pellmar-bench-XXXXXX";
	char cwd[4096];
	if (!mkdtemp(dir) || !getcwd(cwd, sizeof(cwd)) || chdir(dir) != 0) {
		state.SkipWithError("no scratch folder");
		return;
	}
	mkdir("sub", 0700);
	std::vector<std::pair<std::string, std::string>> pairs;
	for (int i = 0; i < 5000; i++)
		pairs.push_back({"That is the line number " + std::to_string(i) + " of the game.", "\xC7\xD1\xB1\xDB"});
	const std::string file = ScummTestData::subtitleFile(pairs);
	FILE *f = fopen("sub/bench.dat", "wb");
	fwrite(file.data(), 1, file.size(), f);
	fclose(f);
	Scumm::initKoreanText("bench");
	for (auto _ : state)
		benchmark::DoNotOptimize(Scumm::findKoreanSubtitle("That is the line number 99999 of the game.", false));
	Scumm::unloadKoreanSubtitles();
	remove("sub/bench.dat");
	rmdir("sub");
	if (chdir(cwd) == 0)
		rmdir(dir);
}
BENCHMARK(BM_ScummKoreanSubtitleMiss);

} // End of anonymous namespace
