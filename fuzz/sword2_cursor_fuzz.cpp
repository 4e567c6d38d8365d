// Fuzz target: Broken Sword 2 mouse pointers and luggage from the input, composed into the
// cursor through every frame of the pointer's animation.
// Input: the pointer's length (16 bits), the pointer resource's payload, then the luggage's.
// Links with: pellmar_sword2 pellmar_testdata_sword2
#include "support/sword2/game.h"
#include "sword2/mouse.h"
#include "sword2_fuzz.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	using namespace Sword2Data;
	if (size < 2 || size > 32768)
		return 0;
	static Sword2Fuzz::EngineHolder &holder = *new Sword2Fuzz::EngineHolder();
	// The platform is made outside guarded(): making it sets the fatal-error path anew.
	static const bool platformReady = holder.make() != nullptr;
	(void)platformReady;
	const size_t pointerSize = std::min(size - 2, (size_t)(data[0] | data[1] << 8));
	const Bytes pointer(data + 2, data + 2 + pointerSize), luggage(data + 2 + pointerSize, data + size);
	FuzzSupport::guarded([&] {
		static const Game base = smallGame(kDemoRelease);
		Game g = base;
		g.add(2600, kMouse, "pointer", pointer);
		g.add(2601, kMouse, "luggage", luggage);
		Sword2::Sword2Engine *vm = holder.start(g);
		if (!vm)
			return;
		Sword2::Mouse *mouse = vm->_mouse;
		mouse->setPointer(2600);
		mouse->setLuggage(luggage.empty() ? 0 : 2601);
		// Past the first run of frames into the loop.
		for (int i = 0; i < 12; i++) {
			mouse->advancePointerFrame();
			mouse->drawMouse();
		}
	});
	return 0;
}
