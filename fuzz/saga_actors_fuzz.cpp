// Fuzz target: an IHNM chapter's actor, object and protagonist state resources loaded
// into a built game, then the states set, the frame ranges asked for and the scene's
// actors placed, stepped and drawn.
// Links with: pellmar_saga pellmar_testdata_saga
#include "saga/actor.h"
#include "saga/scene.h"
#include "saga_fuzz_engine.h"

namespace {

void emptyLists(Saga::Actor *actor) {
	actor->clearObjList();
	actor->clearActorList();
	// Its scratch tables too, of nothing now.
	actor->buildDrawList();
}

Saga::SagaEngine *builtEngine() {
	static Saga::SagaEngine *engine = nullptr;
	if (engine)
		return engine;
	SagaData::GameBuilder game(17);
	SagaData::SceneSpec scene;
	scene.resources.push_back({ 2, SagaData::makeImage(640, 304, SagaData::patternPixels(640, 304, 1),
	                                                   SagaData::rampPalette(1), false) });
	scene.resources.push_back({ 12, SagaData::makeEntryList({ { 100, 200, 0, 2 } }, false) });
	game.addScene(1, scene);
	game.addChapter(2, 1);
	engine = FuzzSupport::makeSagaEngine(game, "game");
	engine->_scene->changeScene(-2, 0, Saga::kSceneCut, 2);
	engine->_scene->changeScene(1, 0, Saga::kSceneCut);
	// The actors' tables of the scene grown once to the most an input can ask for (255
	// actors and 255 objects, all in the scene), so that no input finds more or less room
	// than another: then each input loads lists of its own.
	Saga::Actor *actor = engine->_actor;
	SagaData::IhnmActorSpec spec;
	spec.flags = 1;
	spec.scene = 1;
	spec.x = 400;
	spec.y = 800;
	spec.spriteList = 13;
	std::string actors, objects;
	for (int i = 0; i < 255; i++) {
		actors += SagaData::makeIhnmActor(spec);
		objects += SagaData::makeIhnmObject(0, 1, 100, 100, 0, 0);
	}
	if (!FuzzSupport::guarded([&] {
		    actor->loadObjList(255, (const byte *)objects.data(), objects.size());
		    actor->loadActorList(0, 255, (const byte *)actors.data(), actors.size(), 0, nullptr, 0);
		    actor->updateActorsScene(0);
		    actor->drawSceneActors();
	    }))
		abort();
	emptyLists(actor);
	return engine;
}

uint16 word(const uint8_t *p) {
	return (uint16)(p[0] | (p[1] << 8));
}

} // End of anonymous namespace

// Input: protagonist index, actor count, object count, state count (bytes), the actor
// resource's length and the object resource's (16-bit each), then the three resources.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 8)
		return 0;
	Saga::SagaEngine *vm = builtEngine();
	Saga::Actor *actor = vm->_actor;
	const int protagonist = (int8_t)data[0], actors = data[1], objects = data[2], states = (int8_t)data[3];
	size_t actorsSize = word(data + 4), objectsSize = word(data + 6);
	const uint8_t *p = data + 8;
	size_t left = size - 8;
	actorsSize = actorsSize < left ? actorsSize : left;
	left -= actorsSize;
	objectsSize = objectsSize < left ? objectsSize : left;
	left -= objectsSize;
	const uint8_t *actorBytes = p, *objectBytes = p + actorsSize, *stateBytes = p + actorsSize + objectsSize;
	// The random numbers as the first input found them: the actions' walks and frames
	// draw on them.
	static const Common::RandomSource random = vm->randomSource();
	FuzzSupport::guarded([&] {
		actor->loadObjList(objects, objectBytes, objectsSize);
		actor->loadActorList(protagonist, actors, actorBytes, actorsSize, states, stateBytes, left);
		for (int s = -1; s <= states && s < 64; s++)
			actor->setProtagonistState(s);
		for (int i = 0; i < actor->actorsCount(); i++) {
			Saga::ActorData *a = actor->actorAt(i);
			if (a->_facingDirection > 7)
				a->_facingDirection &= 7;
			for (int t = 0; t < 8; t++)
				actor->getActorFrameRange(a->_id, actor->getFrameType(t));
		}
		actor->updateActorsScene(0);
		for (int i = 0; i < 8; i++)
			actor->stepActions(0, false);
		actor->drawSceneActors();
		actor->objectAt(Common::Point(100, 180), false);
	});
	// Gone with the input, not at the start of the next one.
	emptyLists(actor);
	vm->randomSource() = random;
	return 0;
}
