// Fuzz target: HE sprite and group tables loaded from the input, then one frame's sorting,
// erasing and moving; a damaged state must be refused, never used.
// Links with: pellmar_scumm
#include "scumm/scumm_he.h"
#include "scumm/serializer.h"
#include "scumm/sprite_he.h"
#include "scumm_fuzz_engine.h"
#include "support/memory_saves.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 1 << 16)
		return 0;
	GameDetector &detector = ScummFuzz::fuzzDetector();
	detector._targetName = "freddi3";
	Scumm::ScummGameEntry game = *Scumm::findGameEntry("freddi3");
	const byte md5[16] = {0};
	static Scumm::ScummEngine_v90he *engine =
	    new Scumm::ScummEngine_v90he(&detector, ScummFuzz::silentSystem(), game, md5, 0);
	Scumm::Sprite *sp = engine->_sprite;
	if (!sp->_spriteTable)
		sp->allocTables(16, 64, 64);
	sp->resetTables(false);
	FuzzSupport::guarded([&] {
		TestSupport::MemorySaves::In in(std::string((const char *)data, size));
		Scumm::Serializer s(&in, nullptr, 48 + (size % 20));
		sp->saveOrLoadSpriteData(&s);
		// Without images nothing is drawn; the list, the groups and the motion still run.
		sp->sortActiveSprites();
		sp->updateImages();
		for (int i = 1; i < sp->_numSprites; i++) {
			Common::Rect r;
			sp->getSpriteBounds(i, true, r);
		}
	});
	return 0;
}
