// An ITE isometric scene for the map, path and dragon tests: a plain of floor tiles, walls
// where the layout puts them, and the builder's Rif standing on it.
#ifndef TEST_SAGA_ISO_FIXTURE_H
#define TEST_SAGA_ISO_FIXTURE_H

#include "saga/actor.h"
#include "saga/isomap.h"
#include "saga/scene.h"

#include "saga_fixture.h"

#include <functional>
#include <set>
#include <utility>

namespace SagaTest {

// Tile numbers of the built map.
enum {
	kIsoFloor = 2,  // colour 50, terrain kind 0, mask rule 0: never drawn in front
	kIsoWall = 3,   // colour 60, terrain kind 3: impassable
	kIsoMarked = 4  // colour 70, floor; mask rule 15: always drawn in front
};

struct IsoLayout {
	int edgeType = 3;
	// Walls of the one special platform (meta tile 1 at map place 7, 7): [u][v].
	std::set<std::pair<int, int>> walls;
	std::set<std::pair<int, int>> marked;
	std::vector<SagaData::Entry> entries = { { 7 * 128 + 24, 7 * 128 + 24, 0, 2 } };
	// Changes the tables before they are written.
	std::function<void(std::vector<SagaData::IsoTileSpec> &, std::vector<SagaData::IsoPlatformSpec> &,
	                   std::vector<SagaData::IsoMetaTileSpec> &)>
	    edit;
	std::string multi;
	SagaData::ModuleSpec module;
};

class SagaIsoTest : public EngineTest {
protected:
	static std::vector<std::pair<int, std::string>> isoResources(const SagaData::GameBuilder &g, const IsoLayout &l) {
		const bool be = g.bigEndian();
		std::vector<SagaData::IsoTileSpec> tiles(6);
		tiles[kIsoFloor].pixels.assign(32 * 16, 50);
		tiles[kIsoFloor].attributes = 0; // never in front of a sprite
		tiles[kIsoWall].pixels.assign(32 * 16, 60);
		tiles[kIsoWall].terrainKinds = 0x33;
		tiles[kIsoWall].terrainMask = 0xFFFF;
		tiles[kIsoMarked].pixels.assign(32 * 16, 70);
		tiles[kIsoMarked].attributes = 15;
		tiles[1].terrainKinds = 0x11;
		std::vector<SagaData::IsoPlatformSpec> platforms(2);
		for (int u = 0; u < 8; u++)
			for (int v = 0; v < 8; v++) {
				platforms[0].tiles[u][v] = kIsoFloor;
				const bool wall = l.walls.count({ u, v }) != 0, marked = l.marked.count({ u, v }) != 0;
				platforms[1].tiles[u][v] = wall ? kIsoWall : marked ? kIsoMarked : kIsoFloor;
			}
		std::vector<SagaData::IsoMetaTileSpec> metas(2);
		metas[1].stack[0] = 1;
		if (l.edit)
			l.edit(tiles, platforms, metas);
		std::vector<std::vector<int>> map(16, std::vector<int>(16, 0));
		map[7][7] = 1;
		return { { SagaData::kIsoTypeImages, SagaData::makeIsoTiles(tiles, be) },
			     { SagaData::kIsoTypeMap, SagaData::makeIsoTileMap(l.edgeType, map, be) },
			     { SagaData::kIsoTypePlatforms, SagaData::makeIsoPlatforms(platforms, be) },
			     { SagaData::kIsoTypeMetaTiles, SagaData::makeIsoMetaTiles(metas, be) } };
	}
	SagaData::SceneSpec isoScene(const SagaData::GameBuilder &g, const IsoLayout &l) {
		SagaData::SceneSpec s;
		s.flags = 1;
		s.resources = isoResources(g, l);
		if (!l.multi.empty())
			s.resources.push_back({ SagaData::kIsoTypeMulti, l.multi });
		s.resources.push_back({ kTypeStrings, SagaData::makeStrings({ "zero" }, g.bigEndian()) });
		s.resources.push_back({ kTypeEntries, SagaData::makeEntryList(l.entries, g.bigEndian()) });
		s.module = 0;
		return s;
	}
	// The isometric scene as number 2; alone: the followers stay out.
	void enterIso(const IsoLayout &layout, int row = kRowIteDosCD, bool alone = true) {
		SagaData::GameBuilder g = basicGame(row);
		g.addScene(2, isoScene(g, layout));
		if (!layout.module.code.empty())
			g.addModule(0, layout.module);
		start(g);
		if (alone)
			for (int i : { 1, 2 }) {
				vm()->_actor->actorAt(i)->_flags = 0;
				vm()->_actor->actorAt(i)->_sceneNumber = 99;
			}
		vm()->_scene->changeScene(2, 0, Saga::kSceneCut);
	}
	Saga::IsoMap *iso() { return vm()->_isoMap; }
	Saga::ActorData *rif() { return vm()->_actor->getActor(1); }
	// The location of tile (u, v)'s middle on the special platform.
	static Saga::Location tile(int u, int v, int z = 0) { return Saga::Location((56 + u) * 16 + 8, (56 + v) * 16 + 8, z); }
	// Action steps until the actor stops walking; false when it never does.
	bool walkOut(Saga::ActorData *a, int limit = 3000) {
		for (int i = 0; i < limit; i++) {
			if (a->_currentAction != Saga::kActionWalkShort && a->_currentAction != Saga::kActionWalkLong)
				return true;
			vm()->_actor->stepActions(0, false);
		}
		return false;
	}
};

} // End of namespace SagaTest

#endif
