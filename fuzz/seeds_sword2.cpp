// Fuzz seeds of the Broken Sword 2 targets, from the test data builder's small game.
// Links with: pellmar_testdata_sword2
#include "seeds.h"
#include "support/sword2/builder.h"
#include "support/sword2/game.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

using namespace Sword2Data;

std::string readAll(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string le16(size_t v) {
	return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)};
}

// A game's index files and its cluster, cut as the target cuts them.
FuzzSeeds::Seeds resmanSeeds(const std::string &) {
	char dir[] = "/tmp/pellmar-sword2-seeds-XXXXXX";
	if (!mkdtemp(dir))
		return {{"game", ""}};
	// A few resources of each kind, small enough for a seed.
	Game g;
	g.add(1, kGlobals, "globals", globalsPayload(16));
	ScriptObject player;
	player.beginScript();
	player.code.pushInt(1).addGlobal(2).end();
	g.addObject(8, "george", player);
	g.add(9, kRunList, "list", runListPayload({8}));
	g.add(10, kText, "text", textPayload({{0, "one"}, {1, "two"}}));
	g.add(11, kAnimation, "anim", animationPayload(std::vector<FrameSpec>(2)));
	g.write(dir);
	const std::string inf = readAll(std::string(dir) + "/resource.inf");
	const std::string tab = readAll(std::string(dir) + "/resource.tab");
	const std::string cd = readAll(std::string(dir) + "/cd.inf");
	const std::string clu = readAll(std::string(dir) + "/players.clu");
	for (const char *f : {"resource.inf", "resource.tab", "cd.inf", "players.clu", "startup.inf"})
		remove((std::string(dir) + "/" + f).c_str());
	rmdir(dir);
	return {{"game", le16(inf.size()) + le16(tab.size()) + le16(cd.size()) + inf + tab + cd + clu}};
}

std::string objectBytes(const ScriptObject &o) {
	const Bytes b = o.payload();
	return std::string(b.begin(), b.end());
}

FuzzSeeds::Seeds scriptSeeds(const std::string &) {
	ScriptObject counting;
	const int16_t logic = counting.addRecord(kLogicSize);
	counting.beginScript();
	const int loop = counting.code.label();
	counting.code.bind(loop).pushInt(1).addGlobal(1100).saveMcodeStart().pushLocalAddr(logic).pushInt(2).call("fnPause", 2);
	counting.code.pushGlobal(1100).pushInt(3).op("<").skipOnTrue(loop).end();
	ScriptObject branching;
	branching.vars.resize(16);
	branching.beginScript();
	const int a = branching.code.label(), b = branching.code.label(), d = branching.code.label();
	branching.code.pushInt(2).pushInt(3).op("+").switchOn({{5, a}, {6, b}}, d);
	branching.code.bind(a).pushString("start").pushInt(1).call("fnRegisterStartPoint", 2).quit();
	branching.code.bind(b).pushInt(4).popLocal(8).pushStruct(0).pushInt(7).call("fnPause", 2);
	branching.code.bind(d).pushInt(1).pushInt(9).call("fnRandom", 2).jumpOnReturned({a}).end();
	return {{"counting", objectBytes(counting)}, {"branching", objectBytes(branching)}};
}

FuzzSeeds::Seeds textSeeds(const std::string &) {
	const Bytes t = textPayload({{1, "Hello"}, {0, ""}, {65535, "The last line of the text"}});
	return {{"lines", std::string(t.begin(), t.end())}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(sword2_resman, resmanSeeds);
PELLMAR_FUZZ_SEEDS(sword2_script, scriptSeeds);
PELLMAR_FUZZ_SEEDS(sword2_text, textSeeds);
