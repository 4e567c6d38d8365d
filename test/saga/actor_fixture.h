// An ITE scene for the actor tests: a mask drawn by a function, entrances, action zones
// and a module; the builder's Rif (sprite list 37, 8 x 16 frames of colour 100 + frame
// with their anchor at the bottom centre) and his two followers.
#ifndef TEST_SAGA_ACTOR_FIXTURE_H
#define TEST_SAGA_ACTOR_FIXTURE_H

#include "saga/actor.h"
#include "saga/scene.h"
#include "saga/script.h"

#include "saga_fixture.h"

#include <functional>

namespace SagaTest {

// Mask bytes: (type << 4) | depth. Type 10's door is always closed.
enum {
	kFloor = 0x0F,
	kWall = 0xAF
};

struct ActorScene {
	// Null: no mask.
	std::function<int(int x, int y)> mask = [](int, int) { return (int)kFloor; };
	int maskWidth = 320, maskHeight = 137;
	std::vector<SagaData::Entry> entries = { { 160, 100, 0, 4 } };
	int minScaleRow = 0, fullScaleRow = 0;
	std::vector<std::string> actionZones;
	std::vector<std::string> objectZones; // the zones the pointer names
	std::vector<std::string> strings = { "zero" };
	SagaData::ModuleSpec module; // module 0 when it has code
	int startScript = 0;
};

// A protagonist walk to an x, y in pixels, run step by step.
class SagaActorSceneTest : public EngineTest {
protected:
	// The scene as number 2 (and a plain scene 3), entered at the entrance; alone: the
	// followers stay out.
	void enter(const ActorScene &layout, bool alone = true, int entrance = 0) {
		SagaData::GameBuilder g = basicGame(kRowIteDosCD);
		g.addScene(2, sceneSpec(g, layout));
		ActorScene other;
		g.addScene(3, sceneSpec(g, other));
		if (!layout.module.code.empty())
			g.addModule(0, layout.module);
		start(g);
		if (alone)
			for (int i : { 1, 2 }) {
				actor()->actorAt(i)->_flags = 0;
				actor()->actorAt(i)->_sceneNumber = 99;
			}
		vm()->_scene->changeScene(2, entrance, Saga::kSceneCut);
	}
	SagaData::SceneSpec sceneSpec(const SagaData::GameBuilder &g, const ActorScene &layout) {
		SagaData::SceneSpec s;
		s.minScaleRow = layout.minScaleRow;
		s.fullScaleRow = layout.fullScaleRow;
		s.resources.push_back({ kTypeBackground, SagaData::makeImage(320, 137, std::vector<uint8_t>(320 * 137, 2),
		                                                           SagaData::rampPalette(1), g.bigEndian()) });
		if (layout.mask) {
			const int w = layout.maskWidth, h = layout.maskHeight;
			std::vector<uint8_t> mask((size_t)w * h);
			for (int y = 0; y < h; y++)
				for (int x = 0; x < w; x++)
					mask[(size_t)y * w + x] = (uint8_t)layout.mask(x, y);
			s.resources.push_back({ kTypeMask, SagaData::makeImage(w, h, mask, SagaData::rampPalette(0), g.bigEndian()) });
		}
		s.resources.push_back({ kTypeStrings, SagaData::makeStrings(layout.strings, g.bigEndian()) });
		if (!layout.objectZones.empty())
			s.resources.push_back({ 6, SagaData::makeObjectMap(layout.objectZones, g.bigEndian()) });
		if (!layout.actionZones.empty())
			s.resources.push_back({ 7, SagaData::makeObjectMap(layout.actionZones, g.bigEndian()) });
		s.resources.push_back({ kTypeEntries, SagaData::makeEntryList(layout.entries, g.bigEndian()) });
		s.module = 0;
		s.startScript = layout.startScript;
		return s;
	}
	Saga::Actor *actor() { return vm()->_actor; }
	Saga::ActorData *rif() { return actor()->getActor(1); }
	Saga::Script *script() { return vm()->_script; }
	static Saga::Location at(int x, int y, int z = 0) { return Saga::Location(x * 4, y * 4, z); }
	// Action steps until the actor stops walking; false when it never does.
	bool walkOut(Saga::ActorData *a, int limit = 2000) {
		for (int i = 0; i < limit; i++) {
			if (a->_currentAction != Saga::kActionWalkShort && a->_currentAction != Saga::kActionWalkLong &&
			    a->_currentAction != Saga::kActionWalkFacing)
				return true;
			actor()->stepActions(0, false);
		}
		return false;
	}
	std::vector<Common::Point> steps(Saga::ActorData *a) {
		return std::vector<Common::Point>(a->_walkStepsPoints.begin(), a->_walkStepsPoints.begin() + a->_walkStepsCount);
	}
	int16 common(int offset) {
		const byte *c = script()->commonBuffer();
		return (int16)(c[offset] | (c[offset + 1] << 8));
	}
	std::string captured(const std::function<void()> &f) {
		testing::internal::CaptureStderr();
		f();
		return testing::internal::GetCapturedStderr();
	}
};

} // End of namespace SagaTest

#endif
