// Fuzz target: Broken Sword 2 texts made of the input in a built font: wrapped to a width
// from the first byte, in a pen from the second, as a text sprite and as a text block with
// each justification.
// Links with: pellmar_sword2 pellmar_testdata_sword2
#include "support/sword2/game.h"
#include "sword2/maketext.h"
#include "sword2_fuzz.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// Never destroyed: at exit the engine would go after the statics it uses.
	static Sword2Fuzz::EngineHolder &holder = *new Sword2Fuzz::EngineHolder();
	static Sword2::Sword2Engine *vm = nullptr;
	if (!vm) {
		Sword2Data::smallGame(Sword2Data::kDemoRelease).write(FuzzSupport::scratchDir());
		vm = holder.make();
		if (!FuzzSupport::guarded([&] { vm->init(*holder.detector); }))
			abort();
	}
	if (size < 2)
		return 0;
	const uint16 width = (uint16)(data[0] * 3);
	const uint8 pen = data[1];
	// A text of at most 400 characters.
	std::string text((const char *)data + 2, size - 2 < 400 ? size - 2 : 400);
	text = text.c_str();
	FuzzSupport::guarded([&] {
		free(vm->_fontRenderer->makeTextSprite((byte *)text.c_str(), width, pen, vm->_speechFont));
		const uint32 bloc = vm->_fontRenderer->buildNewBloc((byte *)text.c_str(), (int16)(data[0] * 3 - 100),
		                                                    (int16)(pen * 2 - 50), width, pen, 0x21, vm->_speechFont, pen % 9);
		vm->_fontRenderer->printTextBlocs();
		vm->_fontRenderer->killTextBloc(bloc);
	});
	return 0;
}
