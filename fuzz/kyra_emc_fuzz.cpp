// Fuzz target: an EMC script loaded and each of its first functions run for a few
// thousand instructions.
// Links with: pellmar_kyra
#include "fuzz_support.h"
#include "kyra/script.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Kyra::ScriptHelper helper(nullptr);
	Kyra::ScriptData script;
	memset(&script, 0, sizeof(script));
	uint8 *copy = (uint8 *)malloc(size ? size : 1);
	memcpy(copy, data, size);
	FuzzSupport::guarded([&] {
		helper.loadScriptData("FUZZ.EMC", copy, (uint32)size, &script, nullptr, 0);
		for (int function = 0; function < 4; ++function) {
			Kyra::ScriptState state;
			memset(&state, 0, sizeof(state));
			helper.initScript(&state, &script);
			if (helper.startScript(&state, function))
				helper.runScriptToEnd(&state, 4000);
		}
	});
	helper.unloadScript(&script);
	return 0;
}
