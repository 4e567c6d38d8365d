// A goblin scene for the tests: an animation of walk, still and act layers in slot 0,
// the saved background of the whole screen, and map-object files written by the builder.
#ifndef TEST_GOB_GOBLIN_SCENE_H
#define TEST_GOB_GOBLIN_SCENE_H

#include "gob_fixture.h"

#include "gob/goblin.h"
#include "gob/map.h"
#include "gob/mult.h"
#include "gob/scenery.h"

namespace GobTest {

// Layers of the scene's animation.
enum { kWalkLayer = 0, kStillLayer = 1, kActLayer = 2, kWalkFrames = 7, kActFrames = 12 };

// A goblin whose every state plays the walk layer below state 10, the act layer in
// states 10 and 11, and the still layer otherwise.
inline MapObject goblinRecord(int16_t state = 18) {
	MapObject g;
	g.state = state;
	for (int s = 0; s < 40; s++) {
		MapState m;
		m.layer = s < 10 ? kWalkLayer : (s == 10 || s == 11) ? kActLayer : kStillLayer;
		g.states[{s, 0}] = m;
	}
	return g;
}

// An object showing the still layer in state 0.
inline MapObject objectRecord(int16_t x, int16_t y) {
	MapObject o;
	o.x = x;
	o.y = y;
	MapState m;
	m.layer = kStillLayer;
	o.states[{0, 0}] = m;
	return o;
}

class GoblinSceneFixture : public DrawDataFixture {
protected:
	// Resources 0, 1 the two-colour picture, 2 the animation.
	static TotFile sceneTot() {
		TotFile tot;
		addTwoColourPicture(tot);
		AnimLayer walk, still, act;
		for (int i = 0; i < kWalkFrames; i++)
			walk.frames.push_back({{1, 0, 0, 0}});
		still.frames = {{{1, 1, 0, 0}}};
		still.posX = 30;
		still.posY = 40;
		for (int i = 0; i < kActFrames; i++)
			act.frames.push_back({{1, 0, 0, 0}});
		ResourceItem anim;
		anim.data = animResource({walk, still, act});
		tot.resources.push_back(anim);
		return tot;
	}
	// The animation in slot 0 and the whole screen's background saved.
	static void setUpScene(ScriptAssembler &s) {
		s.cmd("drawOperations").b(16).e(num(0)).w(1).w(2).w(1).w(16).w(8).w(0);
		s.cmd("drawOperations").b(20).w(0).w(0).w(320).w(200).w(1).r(var(240)).r(var(241)).r(var(242));
	}
	// Runs a script block after the scene's set-up.
	void runScene(const std::function<void(ScriptAssembler &)> &body) {
		TotFile tot = sceneTot();
		tot.script.block([&] {
			setUpScene(tot.script);
			body(tot.script);
		});
		run(tot);
	}
	void writeMap(const std::string &name, const MapObjectsFile &m) { _dir.writeFile(name, toString(m.build())); }
	// A floor on rows 20 to 27, goblins 0 to 2 on cells (5, 20), (2, 22) and (3, 24).
	static MapObjectsFile floorScene() {
		MapObjectsFile m;
		for (int y = 20; y < 28; y++)
			for (int x = 0; x < 26; x++)
				m.pass[y][x] = 1;
		m.goblins = {goblinRecord(), goblinRecord(), goblinRecord()};
		return m;
	}
	static ScriptAssembler &goblinCmd(ScriptAssembler &s, int cmd, std::initializer_list<int> params) {
		s.cmd("goblin").w(cmd).w((int)params.size());
		for (int p : params)
			s.w(p);
		return s;
	}
	// Places goblins 0-2 on their cells and on the grid.
	static void placeGoblins(ScriptAssembler &s, std::initializer_list<std::pair<int, int>> cells) {
		int i = 0;
		for (const auto &c : cells)
			goblinCmd(s, 250, {i++, c.first, c.second});
		for (int g = 0; g < 3; g++)
			goblinCmd(s, 93, {g, 18}); // next state: stand
		goblinCmd(s, 1004, {});
	}
	int px(int x, int y) { return back()[y * 320 + x]; }
	Gob::Gob_ObjDesc *goblin(int i) { return Gob::gob_goblins[i]; }
	std::pair<int, int> cellOf(int i) { return {Gob::gob_goblinPositions[i].x, Gob::gob_goblinPositions[i].y}; }
};

} // End of namespace GobTest

#endif
