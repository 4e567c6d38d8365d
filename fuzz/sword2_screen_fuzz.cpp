// Fuzz target: a Broken Sword 2 location made of the input (its bytes behind a resource
// header) set up by initBackground and drawn for one game cycle.
// Links with: pellmar_sword2 pellmar_testdata_sword2
#include "common/endian.h"
#include "support/sword2/builder.h"
#include "support/sword2/game.h"
#include "sword2/screen.h"
#include "sword2_fuzz.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// Never destroyed: at exit the engine would go after the statics it uses.
	static Sword2Fuzz::EngineHolder &holder = *new Sword2Fuzz::EngineHolder();
	static bool written = false;
	const std::string dir = FuzzSupport::scratchDir();
	if (!written) {
		// The small game with the location 2000 alone in a cluster of its own.
		Sword2Data::Game g = Sword2Data::smallGame(Sword2Data::kDemoRelease);
		const int room = g.addCluster("room.clu", 9);
		g.add(2000, Sword2Data::kScreen, "room", Sword2Data::Bytes(4, 0), room);
		g.startupInf.clear();
		g.write(dir);
		written = true;
	}
	// The cluster: its index offset, the resource, the index of one entry.
	Sword2Data::Bytes clu;
	Sword2Data::put32(clu, 0);
	Sword2Data::append(clu, Sword2Data::resource(Sword2Data::kScreen, "room", Sword2Data::Bytes(data, data + size)));
	const uint32_t length = (uint32_t)clu.size() - 4;
	Sword2Data::set32(clu, 0, (uint32_t)clu.size());
	Sword2Data::put32(clu, 4);
	Sword2Data::put32(clu, length);
	Sword2Data::writeFile(dir + "/room.clu", clu);

	Sword2::Sword2Engine *vm = holder.make();
	FuzzSupport::guarded([&] {
		vm->init(*holder.detector);
		vm->_screen->initBackground(2000, 1);
		vm->_screen->setScrolling();
		vm->_screen->resetRenderLists();
		vm->_screen->drawCycleFrames();
	});
	holder.engine.reset();
	return 0;
}
