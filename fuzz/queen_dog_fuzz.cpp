// Fuzz target: a Queen conversation (".DOG") held with the small world's guard, on a
// platform that answers every set of options with a digit key and ends the game after a
// budget of polls, as a player giving up would.
// Links with: pellmar_queen
#include "queen_fuzz.h"
#include "queen/logic.h"
#include "queen/queen.h"

namespace {

enum { kGuardObject = 3, kPollBudget = 4000 };

// The engine of the conversation under way (none while the engine starts or after an
// error), the polls made and the next digit.
Queen::QueenEngine *g_talking = nullptr;
int g_pollCount = 0;
unsigned g_next = 0;

// Presses '1'-'4' in turn, one key a poll, and quits the engine once the budget is spent.
class AnsweringSystem : public Bench::BenchSystem {
public:
	bool pollEvent(Event &event) override {
		if (g_talking == nullptr)
			return false;
		if (++g_pollCount > kPollBudget) {
			g_talking->quitGame();
			return false;
		}
		if (g_pollCount % 2)
			return false;
		event = Event();
		event.type = kEventKeyDown;
		event.kbd.ascii = (uint16)('1' + (g_next++ % 4));
		event.kbd.keycode = event.kbd.ascii;
		return true;
	}
};

OSystem *createAnsweringSystem() {
	return new AnsweringSystem();
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const std::map<std::string, std::string> world = [] {
		QueenTest::World w = QueenTest::smallWorld();
		w.objects[kGuardObject - 1][6] = 0x200; // one can talk to the guard
		return QueenTest::smallWorldEntries(w, "CEM10");
	}();
	std::map<std::string, std::string> files = world;
	files["FUZZ.DOG"] = std::string((const char *)data, size);
	g_talking = nullptr;
	QueenFuzz::run(files, [size](Queen::QueenEngine *vm) {
		vm->logic()->start();
		vm->logic()->entryObj(1);
		vm->mainLoopStep();
		g_pollCount = 0;
		g_next = (unsigned)size;
		g_talking = vm;
		char next[20] = "";
		vm->logic()->startDialogue("fuzz.dog", kGuardObject, next);
	}, createAnsweringSystem);
	g_talking = nullptr;
	return 0;
}
