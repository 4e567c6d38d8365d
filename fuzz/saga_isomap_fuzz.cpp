// Fuzz target: the isometric map's five resources (tiles, tile map, platforms, meta
// tiles, multi-tile objects) loaded into a built isometric scene, the map drawn, a sprite
// drawn with its tiles in front, and a walk and a dragon route searched over them.
// Links with: pellmar_saga pellmar_testdata_saga
#include "saga/actor.h"
#include "saga/gfx.h"
#include "saga/isomap.h"
#include "saga/scene.h"
#include "saga_fuzz_engine.h"

namespace {

// The isometric map as the scene left it but without its resources: a map made anew and
// scrolled to the protagonist, as the scene's load did. Made anew, not emptied, so that
// its tables keep no room from the inputs before.
void freshMap(Saga::SagaEngine *vm) {
	delete vm->_isoMap;
	vm->_isoMap = new Saga::IsoMap(vm);
	vm->_isoMap->followCenterActor(true);
}

Saga::SagaEngine *builtEngine() {
	static Saga::SagaEngine *engine = nullptr;
	if (engine)
		return engine;
	SagaData::GameBuilder game(11);
	SagaData::SceneSpec scene;
	scene.flags = 1;
	scene.resources = SagaData::isoPlainResources(false);
	scene.resources.push_back({ 12, SagaData::makeEntryList({ { 7 * 128 + 24, 7 * 128 + 24, 0, 2 } }, false) });
	game.addScene(2, scene);
	engine = FuzzSupport::makeSagaEngine(game, "game");
	engine->_scene->changeScene(2, 0, Saga::kSceneCut);
	const Common::Point scroll = engine->_isoMap->viewScroll();
	freshMap(engine);
	if (engine->_isoMap->viewScroll() != scroll)
		abort();
	return engine;
}

// What an input changes of the protagonist: the route searches store their route in it.
struct Route {
	std::vector<byte> directions;
	int32 steps, index;
	int32 actionDirection, facingDirection;

	explicit Route(const Saga::ActorData &a)
	    : directions(a._tileDirections), steps(a._walkStepsCount), index(a._walkStepIndex),
	      actionDirection(a._actionDirection), facingDirection(a._facingDirection) {}
	// Put back with no more room than before, so a longer route grows it again.
	void restore(Saga::ActorData &a) const {
		std::vector<byte>(directions).swap(a._tileDirections);
		a._walkStepsCount = steps;
		a._walkStepIndex = index;
		a._actionDirection = actionDirection;
		a._facingDirection = facingDirection;
	}
};

} // End of anonymous namespace

// Input: five 16-bit little-endian lengths (images, map, platforms, meta tiles, multi),
// then the five resources; lengths past the input are cut.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 10)
		return 0;
	Saga::SagaEngine *vm = builtEngine();
	Saga::IsoMap *map = vm->_isoMap;
	const uint8_t *parts[5];
	size_t lengths[5];
	const uint8_t *p = data + 10;
	size_t left = size - 10;
	for (int i = 0; i < 5; i++) {
		size_t n = (size_t)(data[2 * i] | (data[2 * i + 1] << 8));
		n = n < left ? n : left;
		parts[i] = p;
		lengths[i] = n;
		p += n;
		left -= n;
	}
	Saga::ActorData *rif = vm->_actor->_protagonist;
	static const Route start(*rif);
	FuzzSupport::guarded([&] {
		map->loadImages(parts[0], lengths[0]);
		map->loadMap(parts[1], lengths[1]);
		map->loadPlatforms(parts[2], lengths[2]);
		map->loadMetaTiles(parts[3], lengths[3]);
		map->loadMulti(parts[4], lengths[4]);
		Saga::Surface &bb = vm->_screen->backBuffer();
		map->drawMap(&bb);
		map->drawOccludedSprite(&bb, rif->_spriteList, 0, rif->_location, map->project(rif->_location), 256);
		const Saga::Location to(rif->_location.x + 100, rif->_location.y - 60, rif->_location.z);
		map->findRoute(rif, rif->_location, to);
		map->findDragonRoute(rif, rif->_location, to, 1);
		Saga::Location spot;
		map->findFreeSpot(rif->_location, spot, 3, 2);
		int16 u = (int16)(rif->_location.x >> 4), v = (int16)(rif->_location.y >> 4);
		int direction;
		map->findEmptyTileEdge(u, v, direction);
	});
	// Gone with the input, not at the start of the next one.
	freshMap(vm);
	start.restore(*rif);
	return 0;
}
