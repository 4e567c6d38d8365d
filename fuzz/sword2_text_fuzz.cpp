// Fuzz target: the lines of a Broken Sword 2 text resource made of the input (behind a
// resource header), each fetched with its number and text, and a few past the last.
// Links with: pellmar_sword2
#include "sword2/memory.h"
#include "sword2_fuzz.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// Never destroyed: at exit the engine would go after the statics it uses.
	static Sword2Fuzz::EngineHolder &holder = *new Sword2Fuzz::EngineHolder();
	static Sword2::Sword2Engine *vm = nullptr;
	if (!vm) {
		vm = holder.make();
		vm->_memory = new Sword2::MemoryManager(vm);
	}
	byte *text = vm->_memory->memAlloc((uint32)size + 44, 3258);
	memset(text, 0, 44);
	text[0] = 8;
	memcpy(text + 10, "text", 4);
	memcpy(text + 44, data, size);
	FuzzSupport::guarded([&] {
		const uint32 count = vm->textLineCount(text);
		for (uint32 line = 0; line < count + 2 && line < 256; line++) {
			vm->checkTextLine(text, line);
			const byte *l = vm->fetchTextLine(text, line);
			volatile size_t length = strlen((const char *)l + 2);
			(void)length;
		}
	});
	vm->_memory->memRelease(text);
	return 0;
}
