// Fuzz target: a random sequence played by the sequence player of a built floppy or CD
// game (the 30- or 37-opcode table), skippable or not. The platform's window closes after
// a few thousand input polls, as a player who quits, so a loop without end ends too.
// Links with: pellmar_kyra pellmar_testdata_kyra
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "fuzz_support.h"
#include "kyra/kyra.h"
#include "kyra/seqplayer.h"
#include "support/kyra/kyra_builder.h"

#include "../bench/bench_system.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

class QuittingSystem : public Bench::BenchSystem {
public:
	bool pollEvent(Event &event) override {
		if (++polls < kPolls || quitSent)
			return false;
		quitSent = true;
		event.type = kEventQuit;
		return true;
	}
	void quit() override {}
	void rearm() {
		polls = 0;
		quitSent = false;
	}

private:
	static const int kPolls = 3000;
	int polls = 0;
	bool quitSent = false;
};

struct Edition {
	std::string dir, md5, checkFile;
	uint32_t features;
};

Edition writeEdition(const char *name, const KyraTest::EditionFolder &folder) {
	Edition e;
	e.dir = FuzzSupport::scratchDir() + "/" + name;
	mkdir(e.dir.c_str(), 0755);
	if (!KyraTest::writeEditionFolder(e.dir, folder))
		abort();
	e.checkFile = folder.checkFile;
	e.md5 = KyraTest::md5OfFile(e.dir + "/" + e.checkFile);
	e.features = folder.features;
	return e;
}

} // End of anonymous namespace

// data[0]: bit 0 the CD edition, bit 1 skippable; the sequence follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 2)
		return 0;
	Bench::benchSystem();
	static QuittingSystem *system = new QuittingSystem();
	static GameDetector *detector = new GameDetector();
	static const Edition editions[2] = {writeEdition("kyra_seq_floppy", KyraTest::floppyEdition()),
	                                    writeEdition("kyra_seq_cd", KyraTest::cdEdition())};
	const Edition &e = editions[data[0] & 1];
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	cm.set("path", (e.dir + "/").c_str(), Common::ConfigManager::kTransientDomain);
	cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
	const Kyra::KyraGameDescription table[] = {{"kyra1", "fuzz", 0, e.features, e.md5.c_str(), e.checkFile.c_str()},
	                                           {nullptr, nullptr, 0, 0, nullptr, nullptr}};
	system->rearm();
	std::unique_ptr<Kyra::KyraEngine> vm(new Kyra::KyraEngine(detector, system, table));
	if (!FuzzSupport::guarded([&] {
		    vm->init(*detector);
		    vm->res_loadResources(0);
		    vm->loadFonts();
	    }))
		abort();
	const std::string seq((const char *)data + 1, size - 1);
	vm->seq()->_instructionLimit = 500;
	FuzzSupport::guarded([&] { vm->seq()->playSequence((const uint8 *)seq.data(), (uint32)seq.size(), (data[0] & 2) != 0); });
	return 0;
}
