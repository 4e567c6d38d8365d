// Fuzz target: Broken Sword 1 texts made into sprites with a built font: the first byte picks
// the width, the rest is the text.
// Links with: pellmar_sword1 pellmar_testdata_sword1
#include "fuzz_support.h"
#include "sword1_fuzz.h"
#include "support/sword1/sword1_data.h"
#include "sword1/message.h"
#include "sword1/objectman.h"
#include "sword1/resman.h"
#include "sword1/sword1.h"
#include "sword1/text.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	sword1FuzzGame();
	if (size < 1 || size > 2048)
		return 0;
	const std::string text((const char *)data + 1, size - 1);
	FuzzSupport::guarded([&] {
		Sword1::ResMan resMan("swordres.rif");
		Sword1::ObjectMan objMan(&resMan);
		objMan.initialize();
		Sword1::Text textMan(&objMan, &resMan, false);
		const uint32 id = textMan.lowTextManager((const uint8 *)text.c_str(), 20 + data[0] * 2, 33);
		textMan.releaseText(id);
	});
	return 0;
}
