// The SCUMM text layer's hot paths: a line of 40 characters printed in a CHAR charset and
// in a two-byte font, against the 15 ms tick; a frame's blast texts (six verbs and a talk
// line) drawn and taken off again; a Korean subtitle lookup that misses in a table of
// 10,000 lines (every talk line of an untranslated game searches the whole table).
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "scumm/charset.h"
#include "scumm/detection.h"
#include "scumm/korean.h"
#include "scumm/scumm.h"
#include "scumm/scumm_v6.h"
#include "support/scumm/charset.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"
#include "support/scumm/korean_text.h"

#include "bench_checks.h"
#include "scumm_bench_game.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace ScummTestData;

// A Korean version 6 game in a scratch folder with a 2-bit CHAR charset 1 and a 16 x 16
// two-byte font, started and in room 1.
struct TextGame : ScummBench::BenchGame {
	TextGame() {
		Game game(6);
		game.addRoom(1, 1, roomHeader(6, 320, 144) + roomImageV5(imageBlock(kBigImage, encodePicture(Picture(320, 144), 1)), 2));
		std::map<int, CharGlyph> glyphs;
		for (int c = 32; c < 128; c++) {
			CharGlyph g = solidGlyph(7, 10, 1);
			for (size_t i = 0; i < g.pixels.size(); i++)
				g.pixels[i] = (uint8_t)((i + c) % 4);
			glyphs[c] = g;
		}
		game.addResource(kCharsetResource, 1, 1, charBlock(2, 10, 128, glyphs));
		Files files = game.files("samnmax");
		files.push_back({"korean.fnt", doubleByteFont(2, 16, 16, 2350)});
		start(files, "samnmax", {{"language", "kr"}});
		engine->_charset->setCurID(1);
	}
};

TextGame &textGame() {
	static TextGame game;
	return game;
}

void printLine(benchmark::State &state, const std::vector<int> &line) {
	Scumm::ScummEngine *e = textGame().engine;
	Scumm::CharsetRenderer *cr = e->_charset;
	// The glyphs go to the text surface (or, with no mask, straight to the band).
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	Graphics::Surface &text = cr->_textSurface;
	memset(vs.pixels, 0, (size_t)vs.pitch * vs.h);
	memset(text.pixels, Scumm::kTextTransparent, (size_t)text.pitch * text.h);
	for (auto _ : state) {
		cr->_top = e->_virtScreens[Scumm::kMainVirtScreen].topLine + 20;
		cr->_left = cr->_startLeft = 0;
		cr->_right = 1000;
		cr->_firstChar = true;
		cr->setColor(5);
		for (int chr : line)
			cr->printChar(chr);
	}
	Bench::check(state,
	             Bench::countOtherThan(vs.pixels, (size_t)vs.pitch * vs.h, 0) +
	                     Bench::countOtherThan(text.pixels, (size_t)text.pitch * text.h, Scumm::kTextTransparent) > 0,
	             "no text was drawn");
	state.counters["tick_pct"] =
	    benchmark::Counter(0.00015, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScummPrintLineClassic(benchmark::State &state) {
	std::vector<int> line;
	for (int i = 0; i < 40; i++)
		line.push_back('A' + i % 26);
	printLine(state, line);
}
BENCHMARK(BM_ScummPrintLineClassic);

void BM_ScummPrintLineTwoByte(benchmark::State &state) {
	std::vector<int> line;
	for (int i = 0; i < 40; i++)
		line.push_back(0xB0 + i % 20 + ((0xA1 + i) << 8));
	printLine(state, line);
}
BENCHMARK(BM_ScummPrintLineTwoByte);

// One frame's blast texts, as version 7 draws its verbs and talk lines, then taken off.
// changing 0: the same texts at every frame; 1: the talk line's counter changes each time.
void BM_ScummBlastTextsFrame(benchmark::State &state) {
	Scumm::ScummEngine_v6 *e = static_cast<Scumm::ScummEngine_v6 *>(textGame().engine);
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	const char *verbs[] = {"Walk to", "Look at", "Pick up", "Open", "Close", "Talk to"};
	long drawn = 0, frame = 0;
	char line[64];
	for (auto _ : state) {
		for (int v = 0; v < 6; v++)
			e->enqueueText((const byte *)verbs[v], 10 + 52 * v, 130, 5, 1, false);
		snprintf(line, sizeof(line), "Wait, where is everyone going? %ld", state.range(0) ? frame : 0);
		e->enqueueText((const byte *)line, 160, 40, 7, 1, true);
		e->drawBlastTexts();
		drawn += !e->_blastTextQueue[6].rect.isEmpty();
		e->removeBlastTexts();
		vs.setDirtyRange(vs.h, 0);
		frame++;
	}
	Bench::check(state, drawn == frame && frame > 0, "the talk line was not drawn");
	state.counters["tick_pct"] =
	    benchmark::Counter(0.00015, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScummBlastTextsFrame)->ArgName("changing")->Arg(0)->Arg(1);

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
	// The misses were looked for in the file's 5,000 lines.
	Bench::check(state, Scumm::findKoreanSubtitle("That is the line number 4999 of the game.", false) != nullptr,
	             "the subtitles were not loaded");
	Scumm::unloadKoreanSubtitles();
	remove("sub/bench.dat");
	rmdir("sub");
	if (chdir(cwd) == 0)
		rmdir(dir);
}
BENCHMARK(BM_ScummKoreanSubtitleMiss);

} // End of anonymous namespace
