// Fuzz target: the bytes as a static and as an animation resource of a built TOT, loaded,
// rendered, repaired in a box and their first frames drawn and measured.
// Links with: pellmar_gob pellmar_testdata_gob
#include "gob/collision.h"
#include "gob/scenery.h"
#include "gob_fuzz.h"
#include "support/gob/gob_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	using namespace GobTest;
	TotFile tot;
	tot.resourceTable = true;
	ResourceItem sprite, pieces, scenery;
	sprite.data = rle4Sprite(Bytes(16 * 8, 5));
	sprite.width = 16;
	sprite.height = 8;
	pieces.data = pieceTable({{0, 7, 0, 7}, {8, 15, 0, 7}, {-4, 40, -2, 30}});
	scenery.data.assign(data, data + size);
	tot.resources = {sprite, pieces, scenery};
	ScriptAssembler &s = tot.script;
	s.e(num(0)).w(2).w(-1).w(-1).w(1).w(2).w(1).w(16).w(8).w(0); // a static
	s.e(num(0)).w(1).w(2).w(1).w(16).w(8).w(0);                 // an animation
	FuzzSupport::loadBuiltTot(tot.build());
	FuzzSupport::gobDrawingSetup();
	Gob::scen_initAll();
	FuzzSupport::guarded([] {
		Gob::scen_loadStatic(0);
		for (int16 layer = 0; layer < 3; layer++)
			Gob::scen_renderStatic(0, layer);
		Gob::scen_curStatic = 0;
		Gob::scen_curStaticLayer = 0;
		Gob::scen_toRedrawLeft = 5;
		Gob::scen_toRedrawRight = 60;
		Gob::scen_toRedrawTop = 5;
		Gob::scen_toRedrawBottom = 40;
		Gob::scen_updateStatic(0);
		Gob::scen_loadAnim(0);
		for (int16 layer = 0; layer < 2; layer++)
			for (int16 frame = 0; frame < 4; frame++)
				for (int16 flags : {0, 2, 4})
					Gob::scen_updateAnim(layer, frame, 0, flags, 1000, 1000, 1);
	});
	Gob::gob_resetState();
	return 0;
}
