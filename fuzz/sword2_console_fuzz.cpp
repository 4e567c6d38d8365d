// Fuzz target: the Broken Sword 2 debugger's command table: each input line is cut into
// words and run as a console line over a built game (the leaving commands included).
// Links with: pellmar_sword2 pellmar_testdata_sword2
#include "support/sword2/game.h"
#include "sword2/console.h"
#include "sword2_fuzz.h"

#include <string>

namespace {

// The engine's debugger with its command parser open to the target.
class LineDebugger : public Sword2::Debugger {
public:
	explicit LineDebugger(Sword2::Sword2Engine *vm) : Debugger(vm) {}
	void run(const std::string &line) { executeLine(line.c_str()); }
};

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// Never destroyed: at exit the engine would go after the statics it uses.
	static Sword2Fuzz::EngineHolder &holder = *new Sword2Fuzz::EngineHolder();
	static bool written = false;
	static int runs = 0;
	if (!written) {
		Sword2Data::smallGame(Sword2Data::kDemoRelease).write(FuzzSupport::scratchDir());
		written = true;
	}
	if (!holder.engine || ++runs % 256 == 0) {
		Sword2::Sword2Engine *vm = holder.make();
		if (!FuzzSupport::guarded([&] { vm->init(*holder.detector); })) {
			holder.engine.reset();
			return 0;
		}
		delete vm->_debugger;
		vm->_debugger = new LineDebugger(vm);
	}
	Sword2::Sword2Engine *vm = holder.engine.get();
	LineDebugger *debugger = static_cast<LineDebugger *>(vm->_debugger);
	const std::string input((const char *)data, size);
	const bool ok = FuzzSupport::guarded([&] {
		size_t from = 0;
		for (int lines = 0; from <= input.size() && lines < 16; lines++) {
			size_t end = input.find('\n', from);
			if (end == std::string::npos)
				end = input.size();
			debugger->run(input.substr(from, end - from));
			from = end + 1;
		}
		debugger->makeDebugText();
		debugger->clearDebugText();
	});
	if (!ok)
		holder.engine.reset();
	return 0;
}
