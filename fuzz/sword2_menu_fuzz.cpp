// Fuzz target: Broken Sword 2 menu bars: pocket icons from the input drawn while both bars
// ripple open and shut, so that every icon passes through every zoom.
// Input: the icons, 1,050 bytes each, filling pockets of both bars in turn.
// Links with: pellmar_sword2 pellmar_testdata_sword2
#include "common/system.h"
#include "support/sword2/game.h"
#include "sword2/mouse.h"
#include "sword2_fuzz.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	using namespace Sword2Data;
	if (size == 0 || size > 32 * Sword2::Mouse::kIconSize)
		return 0;
	static Sword2Fuzz::EngineHolder &holder = *new Sword2Fuzz::EngineHolder();
	// The platform is made outside guarded(): making it sets the fatal-error path anew.
	static const bool platformReady = holder.make() != nullptr;
	(void)platformReady;
	// One engine for every input, put back after each (see below); a new one only when
	// that fails.
	static bool started = false;
	if (!started) {
		started = FuzzSupport::guarded([&] { holder.start(smallGame(kDemoRelease)); }) && holder.engine;
		if (!started)
			return 0;
	}
	Sword2::Sword2Engine *vm = holder.engine.get();
	Sword2::Mouse *mouse = vm->_mouse;
	FuzzSupport::guarded([&] {
		const size_t icons = (size + Sword2::Mouse::kIconSize - 1) / Sword2::Mouse::kIconSize;
		for (size_t i = 0; i < icons && i < 30; i++) {
			std::vector<byte> icon(Sword2::Mouse::kIconSize, 0);
			const size_t from = i * Sword2::Mouse::kIconSize;
			for (size_t j = 0; j < Sword2::Mouse::kIconSize && from + j < size; j++)
				icon[j] = data[from + j];
			mouse->setPocketIcon((uint8)(i / 15), (uint8)(i % 15), icon.data());
		}
		// The last byte chooses an empty pocket too, which draws nothing.
		mouse->setPocketIcon(data[size - 1] & 1, (uint8)(data[size - 1] % 15), nullptr);
		for (int step = 0; step < 40; step++) {
			for (uint8 menu = 0; menu < 2; menu++) {
				if (mouse->getMenuStatus(menu) == Sword2::kMenuShown)
					mouse->hideMenu(menu);
				else if (mouse->getMenuStatus(menu) == Sword2::kMenuHidden)
					mouse->showMenu(menu);
			}
			OSystem::instance()->delayMillis(100);
			mouse->animateMenus();
		}
	});
	// Back as the game restarts, with every pocket empty (a restart keeps them).
	const bool back = FuzzSupport::guarded([&] {
		for (uint8 menu = 0; menu < 2; menu++)
			for (uint8 pocket = 0; pocket < 15; pocket++)
				mouse->setPocketIcon(menu, pocket, nullptr);
		vm->restart();
	});
	if (!back) {
		holder.engine.reset();
		started = false;
	}
	// A pause longer than the menus' ripple keeps: their first step in the next input
	// starts afresh instead of from what is left of this input's last.
	OSystem::instance()->delayMillis(1000);
	return 0;
}
