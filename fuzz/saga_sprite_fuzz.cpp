// Fuzz target: a sprite list loaded (small or big header, either byte order) and each of
// its first images drawn plainly, scaled, centred in a box and masked by a scene's depth
// mask, in a built Inherit the Earth or I Have No Mouth scene; the pointer test too.
// Links with: pellmar_saga pellmar_testdata_saga
#include "saga/gfx.h"
#include "saga/scene.h"
#include "saga/sprite.h"
#include "saga_fuzz_engine.h"

namespace {

// Row 11: ITE on DOS; row 17: IHNM. Scene 1 has a mask of every depth.
Saga::SagaEngine *builtEngine(int row) {
	SagaData::GameBuilder game(row);
	const bool ihnm = game.row().ihnm;
	const int w = ihnm ? 640 : 320, h = ihnm ? 304 : 137;
	SagaData::SceneSpec scene;
	scene.resources.push_back(
	    { 2, SagaData::makeImage(w, h, SagaData::patternPixels(w, h, 1), SagaData::rampPalette(1), false) });
	// A mask narrower and lower than the scene: drawing must stay inside it.
	std::vector<uint8_t> mask((size_t)(w - 40) * (h - 20));
	for (size_t i = 0; i < mask.size(); i++)
		mask[i] = (uint8_t)((i / 7) % 16);
	scene.resources.push_back({ 3, SagaData::makeImage(w - 40, h - 20, mask, SagaData::rampPalette(0), false, ihnm) });
	game.addScene(1, scene);
	Saga::SagaEngine *engine = FuzzSupport::makeSagaEngine(game, "game" + std::to_string(row));
	// The game asked for, whichever engine was made first.
	if (engine->isIHNM() != ihnm)
		abort();
	engine->_scene->changeScene(1, 0, Saga::kSceneCut);
	return engine;
}

} // End of anonymous namespace

// Input: flags (bit 0 big header, bit 1 big-endian, bit 2 IHNM), scale, depth, x, y
// (signed), clip inset, then the list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 6)
		return 0;
	const int flags = data[0], scale = data[1] + 1, depth = data[2] & 15;
	const int x = (int8_t)data[3] * 3, y = (int8_t)data[4] * 2;
	// From 40 pixels outside the screen to 40 inside.
	const int inset = data[5] % 81 - 40;
	// Both before the first input, so that no input finds the other game's engine made or
	// not made by the inputs before.
	static Saga::SagaEngine *const engines[2] = { builtEngine(11), builtEngine(17) };
	Saga::SagaEngine *vm = engines[(flags & 4) != 0];
	Saga::Sprite *sprite = vm->_sprite;
	const int w = vm->getDisplayInfo().logicalWidth, h = vm->getDisplayInfo().logicalHeight;
	// A screen for each game, made with the engines.
	static Saga::Surface surfaces[2];
	if (!surfaces[0].pixels)
		for (int i = 0; i < 2; i++)
			surfaces[i].create((uint16)engines[i]->getDisplayInfo().logicalWidth,
			                   (uint16)engines[i]->getDisplayInfo().logicalHeight, 1);
	Saga::Surface &surface = surfaces[(flags & 4) != 0];
	FuzzSupport::guarded([&] {
		Saga::SpriteList list;
		sprite->loadList(data + 6, size - 6, flags & 2, flags & 1, list);
		const Common::Rect clip((int16)inset, (int16)inset, (int16)(w - inset), (int16)(h - inset));
		for (int n = 0; n < list.spriteCount && n < 16; n++) {
			const Common::Point at((int16)(x + n), (int16)y);
			sprite->draw(&surface, clip, list, n, at, 256);
			sprite->draw(&surface, clip, list, n, at, scale);
			sprite->draw(&surface, clip, list, n, Common::Rect((int16)x, (int16)y, (int16)(x + 50), (int16)(y + 30)), scale);
			sprite->drawMasked(&surface, clip, list, n, at, scale, depth);
			sprite->drawMasked(&surface, Common::Rect(-50, -50, (int16)(w + 50), (int16)(h + 50)), list, n, at, 256, depth);
			sprite->isOpaqueAt(list, n, at, scale, Common::Point((int16)(x + 3), (int16)(y + 2)));
		}
		sprite->draw(&surface, clip, list, list.spriteCount, Common::Point(0, 0), 256);
	});
	return 0;
}
