// Fuzz target: the bytes as a map-object file of a goblin scene over a built animation;
// loaded, the goblins placed, and a few frames of clicks, walks, animation and drawing.
// Links with: pellmar_gob pellmar_testdata_gob
#include "gob/collision.h"
#include "gob/goblin.h"
#include "gob/map.h"
#include "gob/mult.h"
#include "gob/scenery.h"
#include "gob_fuzz.h"
#include "support/gob/gob_builder.h"

// Builds a fixed TOT in memory, so that only the scratch file varies with the input, then plays
// forty frames over it. Loading the TOT resets the engine, so the drawing set-up has to follow it.
// An error() ends the guarded part early, but the closing reset still runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	using namespace GobTest;
	if (size > 256 * 1024)
		return 0;
	TotFile tot;
	tot.resourceTable = true;
	ResourceItem sprite, pieces, anim;
	sprite.data = rle4Sprite(Bytes(16 * 8, 5));
	sprite.width = 16;
	sprite.height = 8;
	pieces.data = pieceTable({{0, 7, 0, 7}, {8, 15, 0, 7}});
	AnimLayer walk, still;
	walk.deltaX = 2;
	for (int i = 0; i < 7; i++)
		walk.frames.push_back({{1, (uint8_t)(i % 2), 0, 0}});
	still.frames = {{{1, 1, 0, 0}}};
	anim.data = animResource({walk, still, walk});
	tot.resources = {sprite, pieces, anim};
	ScriptAssembler &s = tot.script;
	// The animation's description comes first because scen_loadAnim(0) is the first call to read
	// the script; its 2 is the index of anim in tot.resources.
	s.e(num(0)).w(1).w(2).w(1).w(16).w(8).w(0);
	s.w(0).w(0).w(320).w(200).w(1).r(var(240)).r(var(241)).r(var(242));
	FuzzSupport::loadBuiltTot(tot.build());
	FuzzSupport::gobDrawingSetup();
	FuzzSupport::writeScratchFile("fuzz.avo", data, size);
	Gob::mult_initAll();
	FuzzSupport::guarded([] {
		Gob::scen_loadAnim(0);
		Gob::mult_interInitMult();
		Gob::gob_loadObjects("fuzz.map");
		for (int g = 0; g < 3; g++)
			if (Gob::gob_goblins[g]) {
				// Goblins 0, 1 and 2 stand at x 4, 7 and 10.
				Gob::gob_goblinPositions[g].x = (byte)(4 + 3 * g);
				Gob::gob_goblinPositions[g].y = 20;
				Gob::gob_goblins[g]->nextState = 18;
			}
		Gob::map_load();
		const int16 clicks[4][3] = {{150, 130, 0}, {40, 160, 4}, {300, 20, 3}, {5, 190, 0}};
		for (int f = 0; f < 40; f++) {
			// Each row of clicks lasts ten frames, flagged as a click only on the first: frames 20
			// to 29 use {300, 20, 3}.
			if (f % 10 == 0) {
				Gob::inter_mouseX = clicks[f / 10][0];
				Gob::inter_mouseY = clicks[f / 10][1];
			}
			Gob::gob_moveGoblin(Gob::gob_currentGoblin, f % 10 == 0, clicks[f / 10][2]);
			Gob::gob_treatItem(clicks[f / 10][2]);
			Gob::gob_animateObjects();
			Gob::gob_drawObjects();
			if (f == 25)
				Gob::gob_switchGoblin(0);
		}
	});
	Gob::gob_resetState();
	return 0;
}
