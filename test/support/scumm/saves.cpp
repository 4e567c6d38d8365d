// SCUMM test data: save files of format versions 7 to 62, field by field as each version lays
// them out.
#include "support/scumm/saves.h"

#include "support/scumm/blocks.h"
#include "support/scumm/image.h"

namespace ScummTestData {

namespace {

// Values of the state, each written only when the file's version holds it.
class StateWriter {
public:
	explicit StateWriter(int version) : _v(version < 8 ? 8 : version) {}

	bool has(int minVer, int maxVer = 62) const { return _v >= minVer && _v <= maxVer; }

	void u8(uint32_t v, int minVer = 8, int maxVer = 62) {
		if (has(minVer, maxVer))
			out += (char)(v & 0xFF);
	}
	void u16(uint32_t v, int minVer = 8, int maxVer = 62) {
		if (has(minVer, maxVer))
			out += le16(v & 0xFFFF);
	}
	void u32(uint32_t v, int minVer = 8, int maxVer = 62) {
		if (has(minVer, maxVer))
			out += le32(v);
	}
	void zeros(size_t n, int minVer = 8, int maxVer = 62) {
		if (has(minVer, maxVer))
			out += std::string(n, '\0');
	}
	void bytes(const std::string &b, size_t n, int minVer = 8, int maxVer = 62) {
		if (has(minVer, maxVer))
			out += fixed(b, n);
	}
	int version() const { return _v; }

	std::string out;

private:
	int _v;
};

template<class M, class K>
typename M::mapped_type valueOf(const M &m, K key) {
	const auto it = m.find(key);
	return it == m.end() ? typename M::mapped_type() : it->second;
}

void writeActor(StateWriter &w, const SavedActor &a) {
	w.u16(a.x);
	w.u16(a.y);
	w.u16(0, 32);    // HE offsets
	w.u16(0, 32);
	w.u16(0);        // top
	w.u16(0);        // bottom
	w.u16(0);        // elevation
	w.u16(24);       // width
	w.u16(a.facing);
	w.u16(a.costume);
	w.u8(a.room);
	w.u8(a.talkColor);
	w.u16(256, 16);  // talk frequency
	w.u16(64, 24);   // talk pan
	w.u16(127, 29);  // talk volume
	w.u16(255, 34);  // box scale
	w.u8(255);       // scale x, y
	w.u8(255);
	w.u8(0);         // charset
	w.zeros(8, 8, 36);        // sounds
	w.zeros(32, 37, 61);
	w.zeros(64, 62);
	w.zeros(16, 8, 40);       // animation variables
	w.zeros(54, 41);
	w.u16(a.facing);          // target facing
	w.zeros(3);               // moving, ignore boxes, force clip
	w.u8(1);                  // init, walk, stand, talk start and stop frames
	w.u8(2);
	w.u8(3);
	w.u8(4);
	w.u8(5);
	w.u16(8);                 // speed x, y
	w.u16(2);
	w.u16(0);                 // animation counter
	w.u8(0);                  // sound counter
	w.zeros(3, 32);           // draw to back buffer, flip, HE skip limbs
	w.zeros(64, 8, 9);        // palette
	w.zeros(256, 10);
	w.zeros(1, 8, 9);         // dropped
	w.u8(0);                  // shadow mode
	w.u8(a.visible ? 1 : 0);
	w.u8(0);                  // frame
	w.u8(0);                  // animation speed, progress
	w.u8(0);
	w.u8(a.walkbox);
	w.zeros(3);               // need redraw, need background reset, costume needs init
	w.u32(1, 38);             // HE condition mask
	w.u32(0, 59);             // HE palette and xmap
	w.u32(0, 59);
	w.u16((uint16_t)-80);     // talk position y, x
	w.u16(0);
	w.u8(0);                  // ignore turns
	w.u8(a.layer, 8, 57);
	w.u32(a.layer, 58);
	w.u16(0);                 // talk and walk scripts
	w.u16(0);
	w.zeros(4);               // walk destination
	w.u8(0);                  // destination box
	w.u16(0);                 // destination direction
	w.u8(0);                  // current box
	w.zeros(8);               // walk current and next point
	w.zeros(8);               // step factors
	w.zeros(4);               // fractions
	w.u16(32000, 42);         // third point
	w.u16(0, 42);
	w.zeros(16);              // limbs active
	w.u16(0);                 // stopped
	for (int i = 0; i < 4 * 16; i++)
		w.u16(0xFFFF);        // current, start, end, frame of each limb
}

void writeResources(StateWriter &w, const SavedState &s, const SaveLayout &l) {
	if (w.has(26)) {
		for (const SaveLayout::Type &t : l.types) {
			if (t.sound)
				continue;
			w.u16(t.type);
			for (const SavedResource &r : s.resources) {
				if (r.type != t.type)
					continue;
				w.u16(r.index);
				w.u32((uint32_t)r.data.size());
				w.out += r.data;
				if (r.type == 5 || r.type == 16)
					w.u16(r.objectNumber);
			}
			w.u16(0xFFFF);
		}
		w.u16(0xFFFF);
		return;
	}
	// Older files: every index of every kept type in turn.
	for (const SaveLayout::Type &t : l.types) {
		if (t.type == 16 && l.engineVersion < 6)
			continue;
		for (int idx = 1; idx < t.count; idx++) {
			if (t.sound) {
				w.u16(0, 23);
				continue;
			}
			const SavedResource *found = nullptr;
			for (const SavedResource &r : s.resources)
				if (r.type == t.type && r.index == idx)
					found = &r;
			if (!found) {
				w.u32(0);
				continue;
			}
			w.u32((uint32_t)found->data.size());
			w.out += found->data;
			if (t.type == 5)
				w.u16(found->objectNumber);
			if (t.type == 16 && w.has(25) && idx < l.newNames)
				w.u16(found->objectNumber);
		}
	}
}

} // End of anonymous namespace

std::string savedState(const SavedState &s, const SaveLayout &l, int version) {
	StateWriter w(version);

	// ---- the engine's own values ----
	w.bytes(s.md5, 16, 39);
	w.zeros(4, 8, 50);                  // two 16-bit values nothing keeps
	w.zeros(16, 8, 50);                 // four 32-bit ones
	w.zeros(4, 8, 9);
	w.zeros(4, 8, 50);
	w.u8(0);                            // room palette
	w.u8(s.room);
	w.u8(s.roomResource);
	w.u8(s.roomObjectCount);
	w.u8(s.runningSlot);
	// Local variables: per version the slots and variables it kept, each 16 or 32 bits.
	struct Locals {
		int minVer, maxVer, slots, vars, bytes;
	};
	const Locals locals[] = {{8, 8, 25, 17, 2}, {9, 14, 40, 17, 2}, {15, 17, 38, 26, 2}, {18, 19, 40, 26, 4}, {20, 62, 80, 26, 4}};
	for (const Locals &lv : locals) {
		if (!w.has(lv.minVer, lv.maxVer))
			continue;
		for (int slot = 0; slot < lv.slots; slot++) {
			for (int var = 0; var < lv.vars; var++) {
				const uint32_t v = var == 0 ? (uint32_t)valueOf(s.firstLocals, slot) : 0;
				if (lv.bytes == 2)
					w.u16(v);
				else
					w.u32(v);
			}
		}
	}
	w.zeros(24, 15, 17);
	w.zeros(128);                       // room number map
	w.zeros(16);                        // charset colours
	w.zeros(160, 8, 9);                 // charset data
	w.zeros(240, 10);
	w.u16(s.executingSlot);
	w.u16(s.cameraX);                   // target x, y
	w.u16(0);
	w.u16(s.cameraX);                   // current
	w.u16(0);
	w.u16(s.cameraX);                   // previous
	w.u16(0);
	w.zeros(4);                         // speed sums
	w.u16(0);                           // first and last visible strip
	w.u16(0);
	w.u8(s.cameraMode);
	w.u8(s.followedActor);
	w.u16(0);                           // left and right edge
	w.u16(0);
	w.u16(0);                           // chasing
	w.u8(0);                            // actor to print for
	w.u8(0);                            // charset colour
	w.u8(s.charsetBufPos, 8, 9);
	w.u16(s.charsetBufPos, 10);
	w.u8(s.haveMsg);
	w.u8(0, 61);                        // actor speech
	w.u8(0);                            // talk animations
	w.u16(s.talkDelay);
	w.u16(s.textSpeed);
	w.zeros(2, 8, 27);
	w.u8(s.sentences);
	w.u8(s.cutsceneDepth);
	w.zeros(20);                        // cut-scene offsets
	w.zeros(5);                         // cut-scene slots
	w.zeros(10);                        // cut-scene data
	w.u16(s.cutsceneSlot);
	w.u8(s.nestedScripts);
	w.u8(0);                            // user put
	w.u16(s.userState, 17);
	w.u8(0);                            // cursor state
	w.zeros(1, 8, 20);
	w.u8(0);                            // built-in cursor
	w.zeros(8192, 20);                  // cursor pixels
	w.u16(s.cursorWidth, 20);
	w.u16(s.cursorHeight, 20);
	w.u16(0, 20);                       // hotspot
	w.u16(0, 20);
	w.u8(0, 20);                        // animation, step
	w.u8(0, 20);
	w.u16(0, 20);                       // mouse
	w.u16(0, 20);
	w.zeros(256, 60);                   // cycled colours
	w.zeros(5);                         // effects pending, enter, effect, exit; background redraw
	w.u8(0, 10);                        // fade start, end, steps
	w.u8(0, 10);
	w.u16(0, 10);
	w.zeros(4 * 200, 8, 9);             // graphics usage bits
	w.zeros(4 * 410, 10, 13);
	w.zeros(4 * 1230, 14);
	w.zeros(1, 8, 50);
	w.zeros(768);                       // current palette
	w.zeros(768, 53);                   // base palette
	w.zeros(256, 8, 33);
	w.zeros(256);                       // talk text buffer
	w.u8(0);                            // ego positioned
	w.zeros(8, 8, 9);
	w.zeros(10, 10, 26);
	w.zeros(1, 8, 26);
	w.u8(0);                            // screen visible
	w.zeros(8, 8, 9);
	w.u16(0, 8, 9);                     // shake
	w.u8(0, 10);
	w.u32(0, 10);
	w.u8(0);                            // keep text
	w.u16(s.mainTop);
	w.u16(s.mainBottom);
	w.u16(0, 47);                       // NES costume set
	w.zeros(8, 9, 9);

	for (int i = 0; i < l.actors; i++)
		writeActor(w, valueOf(s.actors, i));

	w.u16(0, 35);                       // the sound front end's two values
	w.u16(0, 35);

	const int slots = w.has(8, 8) ? 25 : w.has(9, 19) ? 40 : 80;
	for (int i = 0; i < slots; i++) {
		const SavedSlot slot = valueOf(s.slots, i);
		w.u32(slot.offset);
		w.u32((uint32_t)slot.delay);
		w.u16(slot.number);
		w.u16(0);                       // frames to wait
		w.u8(slot.status);
		w.u8(slot.where);
		w.u8(0);                        // freeze resistant, recursive
		w.u8(0);
		w.u8(slot.freezeCount);
		w.u8(0);                        // executed
		w.u8(0);                        // cut-scene override
		w.u8(slot.cycle, 46);
		w.u8(0, 8, 10);
	}

	for (int i = 0; i < l.localObjects; i++) {
		const SavedObject od = valueOf(s.objects, i);
		w.u32(od.imageOffset);
		w.u32(od.codeOffset);
		w.u16(0);                       // walk x, y
		w.u16(0);
		w.u16(od.number);
		w.u16(od.x);
		w.u16(od.y);
		w.u16(od.width);
		w.u16(od.height);
		w.u8(0);                        // direction
		w.u8(0);                        // parent state
		w.u8(od.parent);
		w.u8(od.state);
		w.u8(od.flObjectIndex);
		w.u8(0, 46);                    // flags
	}

	for (int i = 0; i < l.verbs; i++) {
		const SavedVerb v = valueOf(s.verbs, i);
		w.u16(v.left);
		w.u16(v.top);
		w.u16(v.right);
		w.u16(v.bottom);
		w.u16((uint16_t)-1);            // nothing drawn yet
		w.zeros(6);
		w.u8(v.id, 8, 11);
		w.u16(v.id, 12);
		w.zeros(6);                     // colours, type, charset
		w.u8(v.curmode);
		w.u8(v.saveid);
		w.u8(v.key);
		w.u8(0);                        // centre
		w.u8(0);                        // preposition
		w.u16(0);                       // image index
	}

	w.zeros(16 * 4);                    // nest records
	w.zeros(6 * 7);                     // sentences
	w.zeros(6 * (12 + 10));             // string slots
	w.zeros(16 * 8);                    // colour cycles
	w.zeros(20 * 12, 13);               // scale slots

	writeResources(w, s, l);

	for (int i = 0; i < l.globalObjects; i++)
		w.u8(valueOf(s.owners, i));
	for (int i = 0; i < l.globalObjects; i++)
		w.u8(valueOf(s.states, i));
	if (l.objectRooms)
		w.zeros(l.globalObjects);
	if (l.shadowPalette) {
		w.zeros(l.shadowPalette);
		if (l.engineVersion <= 4)
			w.zeros(256, 21);
	}
	for (int i = 0; i < l.globalObjects; i++)
		w.u32(valueOf(s.classes, i));
	if (w.has(38))
		for (int i = 0; i < l.roomVariables; i++)
			w.u32((uint32_t)valueOf(s.roomVars, i));
	for (int i = 0; i < l.variables; i++) {
		const uint32_t v = (uint32_t)valueOf(s.globals, i);
		if (w.has(15))
			w.u32(v);
		else
			w.u16(v);
	}
	w.bytes(s.bitVars, (size_t)l.bitVariables / 8);
	for (const auto &lock : s.locked) {
		w.u8(lock.first);
		w.u16(lock.second);
	}
	w.u8(0xFF);
	w.u32(s.cdPlaying ? 1 : 0, 24);
	w.u32((uint32_t)s.cdTrack, 24);
	w.u32(s.cdStart, 24);
	w.u32(s.cdDuration, 24);
	w.u32((uint32_t)s.cdLoops, 24);

	if (l.engineVersion == 5 && w.has(44)) {
		w.zeros(4 * 16 * 2);            // built-in cursor images
		w.zeros(8);                     // and hotspots
	}
	return w.out;
}

std::string saveHeader(uint32_t version, const std::string &name, const std::string &tag, bool swapped) {
	const uint32_t v = swapped ? ((version >> 24) | ((version >> 8) & 0xFF00) | ((version << 8) & 0xFF0000) | (version << 24))
	                           : version;
	return fixed(tag, 4) + le32(0) + le32(v) + fixed(name, 32);
}

std::string thumbnailBlock(int w, int h, uint16_t pixel, const std::string &tag, int version, int bytesPerPixel,
                           uint32_t size) {
	std::string pixels;
	for (int i = 0; i < w * h; i++)
		pixels += std::string(1, (char)(pixel >> 8)) + (char)(pixel & 0xFF);
	if (size == 0)
		size = 14 + (uint32_t)(w * h * bytesPerPixel);
	return fixed(tag, 4) + be32(size) + u8(version) + u8(w >> 8) + u8(w & 0xFF) + u8(h >> 8) + u8(h & 0xFF) +
	       u8(bytesPerPixel) + pixels;
}

std::string infoBlock(uint32_t timestamp, uint32_t playtime, uint32_t date, uint16_t time, int version,
                      uint32_t size) {
	std::string b = "INFO" + be32(version) + be32(size ? size : 26) + be32(timestamp) + be32(playtime);
	if (version >= 2)
		b += be32(date) + u8(time >> 8) + u8(time & 0xFF);
	return b;
}

std::string saveFile(int version, const std::string &name, const std::string &state, uint32_t playtime) {
	std::string f = saveHeader(version, name);
	if (version >= 52)
		f += thumbnailBlock(160, 120);
	if (version >= 56)
		f += infoBlock(0, playtime, 0, 0);
	return f + state;
}

namespace {

// Room 1's picture, then object 40's image and code blocks.
std::string roomOnePicture() {
	return minimalRoom(5, 320, 200);
}
std::string objectFortyImage() {
	return block("OBIM", block("IMHD", le16(40) + std::string(18, '\0')));
}
std::string objectFortyCode() {
	return block("OBCD", block("CDHD", le16(40) + std::string(11, '\0')) + block("VERB", std::string(1, '\0')));
}

} // End of anonymous namespace

Game saveTestGame(const std::map<int, std::string> &scripts) {
	Game game(5);
	game.addRoom(1, 1, roomOnePicture() + objectFortyImage() + objectFortyCode());
	game.addRoom(2, 1, minimalRoom(5, 320, 200));
	for (const auto &sc : scripts)
		game.addResource(kScriptResource, sc.first, 1, scriptBlock(sc.second));
	game.count[kSoundResource] = 4;
	game.objects[40] = GlobalObject{0, 0, 1, 0, ""};
	game.sizes.globalObjects = 100;
	return game;
}

SaveLayout saveTestLayout() {
	SaveLayout l;
	l.engineVersion = 5;
	l.actors = 13;
	l.localObjects = 200;
	l.verbs = 100;
	l.globalObjects = 100;
	l.variables = 800;
	l.bitVariables = 2048;
	l.shadowPalette = 256;
	l.newNames = 150;
	// Sound, inventory, actor name, verb, string, scale table, object name, ... as the index makes them.
	l.types = {{4, 4, true}, {5, 80, false}, {7, 50, false}, {8, 100, false}, {9, 13, false}, {11, 5, false},
	           {13, 50, false}, {14, 10, false}, {15, 0, false}, {16, 150, false}};
	return l;
}

SavedState roomOneState() {
	SavedState s;
	s.room = 1;
	s.roomResource = 1;
	s.roomObjectCount = 2;
	s.mainTop = 16;
	s.mainBottom = 160;
	s.globals[200] = 1234;
	s.globals[201] = -1;
	s.actors[1].x = 55;
	s.actors[1].y = 66;
	s.actors[1].room = 1;
	s.slots[4].number = 2;
	s.slots[4].status = 2;
	s.slots[4].offset = 9;
	// Offsets from the room block's start, past its 8-byte header.
	s.objects[1].imageOffset = (uint32_t)(8 + roomOnePicture().size());
	s.objects[1].codeOffset = (uint32_t)(s.objects[1].imageOffset + objectFortyImage().size());
	s.objects[1].number = 40;
	s.objects[1].state = 1;
	s.verbs[3].id = 12;
	s.verbs[3].curmode = 1;
	s.owners[40] = 3;
	s.states[40] = 2;
	s.classes[40] = 0x80000001u;
	s.bitVars = "\x01\x02\x03";
	return s;
}

} // End of namespace ScummTestData
