// Builds small Queen data files for the engine tests: pictures, banks, the two ".JAS"
// files and the "queen.1c" container, and an engine over them on the recording platform.
#ifndef TEST_QUEEN_QUEEN_FIXTURE_H
#define TEST_QUEEN_QUEEN_FIXTURE_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "queen/display.h"
#include "queen/queen.h"
#include "support/game_data.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace QueenTest {

inline void putBE16(std::string &s, int v) {
	s += (char)((v >> 8) & 0xFF);
	s += (char)(v & 0xFF);
}
inline void putBE32(std::string &s, uint32_t v) {
	putBE16(s, (int)(v >> 16));
	putBE16(s, (int)(v & 0xFFFF));
}
inline void putLE16(std::string &s, int v) {
	s += (char)(v & 0xFF);
	s += (char)((v >> 8) & 0xFF);
}
inline void putWords(std::string &s, const std::vector<int> &words) {
	for (int w : words)
		putBE16(s, w);
}

// A picture in the layout the display reads: 128 header bytes (width at 12, height at
// 14, little-endian), run-length rows, then 768 palette bytes.
inline std::string makePcx(int w, int h, const std::vector<uint8_t> &pixels, const std::vector<uint8_t> &palette) {
	std::string s(128, '\0');
	s[12] = (char)(w & 0xFF);
	s[13] = (char)(w >> 8);
	s[14] = (char)(h & 0xFF);
	s[15] = (char)(h >> 8);
	for (int y = 0; y < h; ++y) {
		int x = 0;
		while (x < w) {
			const uint8_t v = pixels[y * w + x];
			int run = 1;
			while (x + run < w && run < 63 && pixels[y * w + x + run] == v)
				++run;
			if (run > 1 || v >= 0xC0) {
				s += (char)(0xC0 | run);
				s += (char)v;
			} else {
				s += (char)v;
			}
			x += run;
		}
	}
	std::string pal(palette.begin(), palette.end());
	pal.resize(768, '\0');
	return s + pal;
}

inline std::vector<uint8_t> rampPalette(int seed) {
	std::vector<uint8_t> p(768);
	for (int i = 0; i < 768; ++i)
		p[i] = (uint8_t)((i * 7 + seed) & 0xFF);
	return p;
}

struct Frame {
	int w, h, xh, yh;
	uint8_t color; // every pixel; 0 is transparent
};

// A bank: count, then per frame width, height, hot spots (little-endian) and pixels.
inline std::string makeBbk(const std::vector<Frame> &frames) {
	std::string s;
	putLE16(s, (int)frames.size());
	for (const Frame &f : frames) {
		putLE16(s, f.w);
		putLE16(s, f.h);
		putLE16(s, f.xh);
		putLE16(s, f.yh);
		s.append((size_t)(f.w * f.h), (char)f.color);
	}
	return s;
}

inline std::string sameFrames(int count, int w, int h, uint8_t firstColor) {
	std::vector<Frame> frames;
	for (int i = 0; i < count; ++i)
		frames.push_back({ w, h, w / 2, h - 1, (uint8_t)(firstColor + i) });
	return makeBbk(frames);
}

// The content of "QUEEN.JAS" and "QUEEN2.JAS", as lists of records in file order.
struct World {
	std::vector<std::vector<int>> objects; // 8 words each, objects 1..n
	std::vector<int> roomData;             // entries 1..numRooms + 1
	std::vector<int> roomSfx;              // numRooms words (not written for the demo)
	std::vector<std::vector<int>> items;   // 5 words
	std::vector<std::vector<int>> graphics; // 5 words
	struct Room {
		int objMax;
		std::vector<std::vector<int>> areas; // 8 words: neighbours, box, top scale, bottom scale, object
	};
	std::vector<Room> rooms;
	std::vector<std::vector<int>> objectBoxes; // 4 words per object
	std::vector<std::vector<int>> walkOffs;    // 3 words
	std::vector<std::vector<int>> objectDescs; // 4 words
	std::vector<std::vector<int>> cmdList, cmdArea, cmdObject, cmdInventory, cmdGameState;
	int entryObj = 1;
	std::vector<std::vector<int>> furniture;   // 2 words
	std::vector<std::vector<int>> actors;      // 12 words
	std::vector<std::vector<int>> graphicAnims; // 3 words

	std::vector<std::string> descriptions, names, roomNames, verbs, responses, aAnim, aName, aFile;

	int numNamesOverride = -1;    // >= 0: the count written instead of names.size()
	int numObjectsOverride = -1;
};

inline void putTable(std::string &s, const std::vector<std::vector<int>> &rows, size_t width, bool countFirst,
                     bool zeroCountHasRecord) {
	if (countFirst)
		putBE16(s, (int)rows.size());
	if (rows.empty() && zeroCountHasRecord)
		s.append(width * 2, '\0');
	for (const auto &r : rows) {
		std::vector<int> w = r;
		w.resize(width, 0);
		putWords(s, w);
	}
}

const uint32_t kJasVersionOffset = 74884;

inline std::string makeJas(const World &w, const char *version, bool demo = false) {
	std::string s(20, '\0');
	putBE16(s, (int)w.roomNames.size());
	putBE16(s, w.numNamesOverride >= 0 ? w.numNamesOverride : (int)w.names.size());
	putBE16(s, w.numObjectsOverride >= 0 ? w.numObjectsOverride : (int)w.objects.size());
	putBE16(s, (int)w.descriptions.size());
	putTable(s, w.objects, 8, false, false);
	putWords(s, w.roomData);
	if (!demo)
		putWords(s, w.roomSfx);
	putTable(s, w.items, 5, true, false);
	putTable(s, w.graphics, 5, true, false);
	for (const World::Room &r : w.rooms) {
		putBE16(s, r.objMax);
		putBE16(s, (int)r.areas.size());
		putTable(s, r.areas, 8, false, false);
	}
	putTable(s, w.objectBoxes, 4, false, false);
	putTable(s, w.walkOffs, 3, true, false);
	putTable(s, w.objectDescs, 4, true, false);
	putTable(s, w.cmdList, 10, true, true);
	putTable(s, w.cmdArea, 3, true, true);
	putTable(s, w.cmdObject, 3, true, true);
	putTable(s, w.cmdInventory, 3, true, true);
	putTable(s, w.cmdGameState, 4, true, true);
	putBE16(s, w.entryObj);
	putTable(s, w.furniture, 2, true, false);
	putBE16(s, (int)w.actors.size());
	putBE16(s, (int)w.aAnim.size());
	putBE16(s, (int)w.aName.size());
	putBE16(s, (int)w.aFile.size());
	putTable(s, w.actors, 12, false, false);
	putTable(s, w.graphicAnims, 3, true, true);
	s.append(version, 5);
	// The version text is checked again at a fixed place of the entry.
	if (s.size() < kJasVersionOffset)
		s.resize(kJasVersionOffset, '\0');
	s.append(version, 5);
	s += '\0';
	return s;
}

inline std::string makeQueen2(const World &w) {
	std::string s;
	auto add = [&s](const std::vector<std::string> &lines, size_t count) {
		for (size_t i = 0; i < count; ++i)
			s += (i < lines.size() ? lines[i] : std::string()) + "\r\n";
	};
	add(w.descriptions, w.descriptions.size());
	add(w.names, w.names.size());
	add(w.roomNames, w.roomNames.size());
	add(w.verbs, 12);
	add(w.responses, 40);
	add(w.aAnim, w.aAnim.size());
	add(w.aName, w.aName.size());
	add(w.aFile, w.aFile.size());
	return s;
}

// "queen.1c": "QTBL", the version and its zero, 2 unused bytes, the compression byte,
// the entry count and 21-byte rows (name, bundle, offset, size), then the entries.
inline std::string makeDataFile(const char *version, uint8_t compression,
                                const std::map<std::string, std::string> &entries) {
	std::string s = "QTBL";
	s.append(version, 5);
	s += '\0';
	s.append(2, '\0');
	s += (char)compression;
	putBE16(s, (int)entries.size());
	uint32_t offset = (uint32_t)(s.size() + entries.size() * 21);
	for (const auto &e : entries) {
		std::string name = e.first;
		name.resize(12, '\0');
		s += name;
		s += (char)1;
		putBE32(s, offset);
		putBE32(s, (uint32_t)e.second.size());
		offset += (uint32_t)e.second.size();
	}
	for (const auto &e : entries)
		s += e.second;
	return s;
}

// A small world of three rooms: a wide room with furniture, a door, a lamp and a guard;
// a full-height room with a clock; a plain room with a placeholder object.
inline World smallWorld() {
	World w;
	w.roomNames = { "ROOMA", "ROOMB", "ROOMC" };
	w.names = { "door", "lamp", "guard", "door", "clock", "box" };
	w.descriptions = { "A door", "A lamp", "A guard", "A door", "A clock", "A box" };
	w.verbs = { "Open", "Close", "Move", "", "Give", "Use", "Pick up", "Talk to", "Look at", "Walk to", "with",
	            "to" };
	for (int i = 1; i <= 40; ++i)
		w.responses.push_back("Response " + std::to_string(i));
	// name, x, y, description, entryObj, room, state, image
	w.objects = {
		{ 1, 100, 140, 1, 4, 1, 0x0004, 0 },   // 1 door to room 2 (state facing right)
		{ 2, 60, 130, 2, 0, 1, 0, 1 },         // 2 lamp: graphic 1
		{ 3, 250, 130, 3, 0, 1, 0, -4 },       // 3 guard: a person
		{ 4, 40, 170, 4, 1, 2, 0x000C, 0 },    // 4 door back to room 1
		{ 5, 150, 90, 5, 0, 2, 0, 2 },         // 5 clock: graphic 2, animated
		{ -6, 10, 10, 6, 0, 3, 0, -1 },        // 6 box: a placeholder
	};
	w.roomData = { 0, 3, 5, 6 };
	w.roomSfx = { 0, 7, 0 };
	w.items = { { 1, 1, 0, 1, 0 }, { 2, 2, 0, 2, 0 }, { -3, 3, 0, 3, 0 }, { -4, 4, 0, 1, 0 } };
	// x, y, first frame, last frame, speed
	w.graphics = {
		{ 50, 60, 1, 0, 0 },   // 1 lamp
		{ 150, 80, 2, 4, 8 },  // 2 clock, 3 frames
		{ 10, 20, 5, 0, 0 },   // 3 static furniture
		{ 200, 40, 6, 7, 4 },  // 4 animated furniture
	};
	w.rooms = {
		{ 3, { { 2, 0, 100, 639, 149, 50, 100, 0 }, { 1, 0, 0, 49, 99, 100, 100, 0 } } },
		{ 2, { { 0, 0, 100, 319, 199, 100, 100, 0 } } },
		{ 1, { { 0, 0, 100, 319, 149, 100, 100, 0 } } },
	};
	w.objectBoxes = { { 90, 60, 120, 125 }, { 40, 50, 70, 110 }, { 240, 80, 260, 130 },
	                  { 30, 120, 60, 175 }, { 140, 40, 170, 90 }, { 0, 0, 20, 20 } };
	w.walkOffs = { { 4, 20, 180 } };
	w.objectDescs = {};
	w.entryObj = 1;
	w.furniture = { { 1, 3 }, { 1, 4 } };
	// room, bob, name, gs slot, gs value, colour, standing frame, x, y, anim, bank, file
	w.actors = { { 1, 1, 1, 0, 0, 5, 1, 250, 130, 1, 10, 1 } };
	w.aAnim = { "001,008,002,008,000,000" };
	w.aName = { "GUARD" };
	w.aFile = { "guard.act" };
	return w;
}

// The entries every room change needs, for the world above.
inline std::map<std::string, std::string> smallWorldEntries(const World &w, const char *version) {
	std::map<std::string, std::string> e;
	e["QUEEN.JAS"] = makeJas(w, version);
	e["QUEEN2.JAS"] = makeQueen2(w);
	std::vector<uint8_t> panel(320 * 40);
	for (size_t i = 0; i < panel.size(); ++i)
		panel[i] = (uint8_t)(144 + (i % 100));
	e["PANEL.PCX"] = makePcx(320, 40, panel, rampPalette(3));
	auto room = [](int w, int h, uint8_t base) {
		std::vector<uint8_t> px((size_t)(w * h));
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x)
				px[y * w + x] = (uint8_t)(base + ((x / 16 + y / 16) % 8));
		return px;
	};
	e["ROOMA.PCX"] = makePcx(640, 150, room(640, 150, 10), rampPalette(1));
	e["ROOMB.PCX"] = makePcx(320, 200, room(320, 200, 40), rampPalette(2));
	e["ROOMC.PCX"] = makePcx(320, 150, room(320, 150, 70), rampPalette(5));
	e["ROOMA.BBK"] = sameFrames(8, 12, 16, 100);
	e["ROOMB.BBK"] = sameFrames(8, 10, 10, 110);
	e["ROOMC.BBK"] = sameFrames(4, 8, 8, 120);
	e["JOE_A.BBK"] = sameFrames(20, 16, 40, 150);
	e["JOE_B.BBK"] = sameFrames(9, 16, 40, 170);
	e["CONTROL.BBK"] = sameFrames(4, 8, 8, 200);
	e["OBJECTS.BBK"] = sameFrames(4, 32, 32, 210);
	e["GUARD.ACT"] = sameFrames(2, 14, 30, 220);
	return e;
}

// A music file ("AQ.RL") of songs 0..numSongs, each a short type-0 MIDI song: a
// volume, a program and one note on channel (song mod 8).
inline std::string makeMusicFile(int numSongs) {
	std::vector<std::string> songs;
	for (int i = 0; i <= numSongs; ++i) {
		const char ch = (char)(i % 8);
		const char ev[] = { 0, (char)(0xB0 | ch), 7, 100, 0, (char)(0xC0 | ch), 5, 0, (char)(0x90 | ch), 60, 64,
		                    10, (char)(0x80 | ch), 60, 0, 0, (char)0xFF, 0x2F, 0 };
		const std::string track(ev, sizeof(ev));
		std::string song = "MThd";
		putBE32(song, 6);
		putBE16(song, 0);
		putBE16(song, 1);
		putBE16(song, 96);
		song += "MTrk";
		putBE32(song, (uint32_t)track.size());
		songs.push_back(song + track);
	}
	std::string s;
	putLE16(s, numSongs);
	const uint32_t tableEnd = 2 + 4 * (uint32_t)songs.size() + 2;
	uint32_t offset = tableEnd;
	for (const std::string &song : songs) {
		putLE16(s, (int)(offset & 0xF));
		putLE16(s, (int)(offset >> 4));
		offset += (uint32_t)song.size();
	}
	s.resize(tableEnd, '\0');
	for (const std::string &song : songs)
		s += song;
	return s;
}

// A recording platform that runs onIdle whenever the engine polls with no event queued,
// once or more per frame: a test answers what the engine shows as play goes on (the
// shared platform hands every queued event to the first frame that polls).
class HookedSystem : public TestSupport::RecordingSystem {
public:
	std::function<void()> onIdle;
	bool pollEvent(Event &event) override {
		if (events.empty() && onIdle)
			onIdle();
		return RecordingSystem::pollEvent(event);
	}
};

// The recording platform (or the one given), the configuration pointing at dir, and an
// engine after init.
class EngineHarness {
public:
	explicit EngineHarness(const std::string &dir, bool sound = false, TestSupport::RecordingSystem *platform = nullptr,
	                       const char *musicDriver = "null")
	    : system(platform ? *platform : TestSupport::recordingSystem()), engine(nullptr) {
		// the process's platform object (the mixer's) starts fresh either way
		TestSupport::recordingSystem().soundAvailable = sound;
		system.soundAvailable = sound;
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", dir.c_str(), Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", musicDriver, Common::ConfigManager::kTransientDomain);
		engine = new Queen::QueenEngine(&detector, &system);
		// A fatal error opens the debugger console, which nobody closes in a headless
		// run: the messages go out as they are.
		Common::setErrorFormatter(nullptr);
		engine->init(detector);
	}
	~EngineHarness() {
		delete engine;
		Common::ConfigManager::instance().removeKey("path", Common::ConfigManager::kTransientDomain);
	}

	TestSupport::RecordingSystem &system;
	GameDetector detector;
	Queen::QueenEngine *engine;
};

// After a composition the frame is the room picture's window and, below it, the panel.
inline bool composedFrameIsWhole(const Queen::Display &d) {
	const uint8 *screen = d.screen();
	const int lines = d.fullscreen() ? 200 : 150;
	const uint16 scroll = d.horizontalScroll() < 320 ? d.horizontalScroll() : 320;
	for (int y = 0; y < lines; ++y)
		if (memcmp(screen + y * 320, d.backdrop() + y * 640 + scroll, 320) != 0)
			return false;
	return d.fullscreen() || memcmp(screen + 150 * 320, d.panel(), 320 * 50) == 0;
}

// A temporary game folder holding one "queen.1c" made from the entries.
class GameFolder {
public:
	explicit GameFolder(const std::map<std::string, std::string> &entries, const char *version = "CEM10",
	                    uint8_t compression = 1) {
		dir.writeFile("queen.1c", makeDataFile(version, compression, entries));
	}
	explicit GameFolder(const std::string &rawQueen1c) { dir.writeFile("queen.1c", rawQueen1c); }
	TestSupport::TempDir dir;
};

// Where the real game data is, or "" when it is not there.
inline std::string realDataDir() {
	return TestSupport::gameDataDir("queen", {"queen.1c"});
}

} // End of namespace QueenTest

#endif
