// Fuzz target: the bytes as a MULT in the extension file of a built TOT whose script holds
// the descriptions the MULT asks for; loaded, played for a few frames and freed.
// Links with: pellmar_gob pellmar_testdata_gob
#include "gob/mult.h"
#include "gob/scenery.h"
#include "gob_fuzz.h"
#include "support/gob/gob_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	using namespace GobTest;
	if (size > 64 * 1024)
		return 0;
	TotFile tot;
	tot.resourceTable = true;
	ResourceItem sprite, pieces, stat, anim, sound;
	sprite.data = rle4Sprite(Bytes(16 * 8, 5));
	sprite.width = 16;
	sprite.height = 8;
	pieces.data = pieceTable({{0, 7, 0, 7}, {8, 15, 0, 7}});
	stat.data = staticResource({{-1, {{1, 0, 0, 5, 5, 1}}}, {-1, {{1, 1, 3, 300, 190, 0}}}});
	AnimLayer a;
	a.deltaX = 3;
	a.frames = {{{1, 0, 0, 0}, {1, 1, 8, 0}}, {{1, 1, -131, 5}}};
	anim.data = animResource({a, a});
	sound.data = soundResource(Bytes(32, 0x80), 8000);
	tot.resources = {sprite, pieces, stat, anim, sound};
	ScriptAssembler &s = tot.script;
	// As many descriptions as the MULT's counts ask for.
	const int statics = size > 0 ? (data[0] + 1) & 0xFF : 0, anims = size > 1 ? (data[1] + 1) & 0xFF : 0;
	for (int i = 0; i < statics; i++)
		s.e(num(i % 12)).w(2).w(-1).w(-1).w(1).w(2).w(1).w(16).w(8).w(0);
	for (int i = 0; i < anims; i++)
		s.e(num(i % 12)).w(1).w(3).w(1).w(16).w(8).w(0);
	for (int i = 0; i < 400; i++)
		s.w(4);
	FuzzSupport::loadBuiltTot(tot.build());
	FuzzSupport::gobDrawingSetup();
	Gob::draw_paletteDesc = (Gob::PalDesc *)calloc(1, sizeof(Gob::PalDesc));
	Gob::draw_paletteDesc->vgaPal = Gob::draw_vgaPalette;

	std::vector<ResourceItem> items(1);
	items[0].data.assign(data, data + size);
	Bytes common;
	const Bytes ext = extFile(items, common);
	FuzzSupport::writeScratchFile("fuzz.ext", ext.data(), ext.size());
	strcpy(Gob::game_curExtFile, "fuzz.ext");
	Gob::mult_initAll();
	FuzzSupport::guarded([] {
		Gob::game_loadExtTable();
		Gob::mult_loadMult(30000);
		Gob::mult_playMult(-1, 6, 0, 0);
		Gob::mult_playMult(2, 2, 1, 1);
		Gob::mult_freeMult();
	});
	free(Gob::draw_paletteDesc);
	Gob::draw_paletteDesc = nullptr;
	Gob::gob_resetState();
	return 0;
}
