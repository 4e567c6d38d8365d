// Fuzz target: a game logic module's dispatch on a run of operations with random numbers and
// arguments. Byte 0 picks the module; then each call is a selector byte (below 0xF0: the
// module's n-th known operation, else a 32-bit operation number follows), an argument count
// and the arguments (32-bit little-endian, missing bytes 0). Array cells the modules read
// come from the same bytes.
// Links with: pellmar_scumm
#include "scumm/logic_he.h"
#include "scumm_fuzz_engine.h"

#include <map>
#include <memory>
#include <vector>

namespace {

// An HE 9.8 engine whose script arrays are a table filled from the input.
class ArrayEngine : public Scumm::ScummEngine_v90he {
public:
	ArrayEngine(GameDetector *detector, OSystem *system, const Scumm::ScummGameEntry &game, const byte *md5)
	    : ScummEngine_v90he(detector, system, game, md5, 0) {
		_numVariables = 200;
		_globalVars = (int32 *)calloc(_numVariables, sizeof(int32));
		mapEngineVariables();
	}
	int readArray(int, int row, int column) override { return cells[cell(row, column)]; }
	void writeArray(int, int row, int column, int value) override {
		if (cells.size() < 4096)
			cells[cell(row, column)] = value;
	}
	static uint64 cell(int row, int column) { return (uint64)(uint32)row << 32 | (uint32)column; }
	std::map<uint64, int32> cells;
};

ArrayEngine *fuzzEngine() {
	static ArrayEngine *vm = nullptr;
	if (!vm) {
		const byte md5[16] = {0};
		vm = new ArrayEngine(&ScummFuzz::fuzzDetector(), ScummFuzz::silentSystem(),
		                     *Scumm::findGameEntry("puttrace"), md5);
		delete vm->_debugConsole;
		vm->_debugConsole = nullptr;
	}
	return vm;
}

const std::vector<int> kKnownOps[4] = {
    {1, 1003, 1004},
    {1003, 1004, 1100, 1101, 1102, 1103, 1110, 1120, 1130, 1140},
    {1004, 1005},
    {1004, 1006, 1007, 1010, 1022, 1023, 1024, 1492, 1555, 2200, 3004, 8221968},
};

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 4096)
		return 0;
	ArrayEngine *vm = fuzzEngine();
	size_t pos = 1;
	auto byteAt = [&]() -> uint8 { return pos < size ? data[pos++] : 0; };
	auto wordAt = [&]() -> int32 {
		uint32 v = 0;
		for (int i = 0; i < 4; i++)
			v |= (uint32)byteAt() << (8 * i);
		return (int32)v;
	};

	const int kind = data[0] & 3;
	std::unique_ptr<Scumm::LogicHE> module;
	switch (kind) {
	case 0:
		module.reset(new Scumm::LogicHE(vm));
		break;
	case 1:
		module.reset(new Scumm::LogicHErace(vm));
		break;
	case 2:
		module.reset(new Scumm::LogicHEfunshop(vm));
		break;
	default:
		module.reset(new Scumm::LogicHEfootball(vm));
		break;
	}
	vm->cells.clear();
	for (int column = 519; column <= 526; column++)
		vm->cells[column] = (int16)(data[(size_t)column % size] | data[(size_t)(column * 7) % size] << 8);

	FuzzSupport::guarded([&] {
		for (int call = 0; call < 16 && pos < size; call++) {
			const uint8 selector = byteAt();
			const std::vector<int> &known = kKnownOps[kind];
			const int op = selector < 0xF0 ? known[selector % known.size()] : wordAt();
			const int count = byteAt() % 28;
			// Exactly the arguments given, so a read past them is caught.
			std::unique_ptr<int32[]> args(new int32[count]);
			for (int i = 0; i < count; i++)
				args[i] = wordAt();
			module->dispatch(op, count, args.get());
		}
	});
	return 0;
}
