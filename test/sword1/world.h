// The Sword1 parts over a built game folder, without the engine's main loop.
#ifndef TEST_SWORD1_WORLD_H
#define TEST_SWORD1_WORLD_H

#include "common/file.h"
#include "sound/mixer.h"
#include "support/recording_system.h"
#include "support/sword1/sword1_data.h"
#include "support/temp_dir.h"
#include "sword1/logic.h"
#include "sword1/message.h"
#include "sword1/menu.h"
#include "sword1/mouse.h"
#include "sword1/music.h"
#include "sword1/objectman.h"
#include "sword1/resman.h"
#include "sword1/screen.h"
#include "sword1/sound.h"
#include "sword1/sword1.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Sword1Test {

// Points the file search at a folder for the life of the object.
struct SearchFolder {
	explicit SearchFolder(const std::string &dir) {
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory((dir + "/").c_str());
	}
	~SearchFolder() { Common::File::resetDefaultDirectories(); }
};

// Message boxes go to the error stream instead of a dialog that waits for the player.
inline void boxesToStderr() {
	Sword1::messageBoxHook = [](const char *text) { fprintf(stderr, "BOX[%s]", text); };
}

// A speech text's sprite as the game lays it out over a font: words of (glyph width - 3) each
// plus 3, joined by the blank's width - 6, into centred lines no wider than maxWidth; glyphs
// overlap by 3, letter pixels (193) take the pen and border pixels (200) show only where
// nothing is drawn yet.
struct SpeechImage {
	int width = 0, height = 0;
	std::vector<uint8_t> pixels;
	uint8_t at(int x, int y) const { return pixels[(size_t)(y * width + x)]; }
};
template <typename GlyphOf>
SpeechImage speechImage(const std::string &text, int maxWidth, uint8_t pen, GlyphOf glyphOf) {
	auto width = [&](uint8_t c) { return (int)glyphOf(c < 32 ? 64 : c).width; };
	struct Line {
		int width = 0, length = 0;
	};
	std::vector<Line> lines(1);
	const int join = width(' ') - 6;
	bool first = true;
	for (size_t i = 0; i < text.size();) {
		int w = 0, n = 0;
		do {
			w += width((uint8_t)text[i + n]) - 3;
			n++;
		} while (i + n < text.size() && text[i + n] != ' ');
		w += 3;
		i += n;
		if (i < text.size() && text[i] == ' ')
			i++;
		if (first) {
			lines[0] = {w, n};
			first = false;
		} else if (lines.back().width + join + w > maxWidth) {
			lines.push_back({w, n});
		} else {
			lines.back().width += join + w;
			lines.back().length += n + 1;
		}
	}
	SpeechImage img;
	for (const Line &l : lines)
		img.width = std::max(img.width, l.width);
	const int rows = glyphOf(' ').height;
	img.height = rows * (int)lines.size();
	img.pixels.assign((size_t)img.width * img.height, 0);
	size_t at = 0;
	for (size_t l = 0; l < lines.size(); l++) {
		int x = (img.width - lines[l].width) / 2;
		for (int i = 0; i < lines[l].length && at < text.size(); i++, at++) {
			const auto g = glyphOf((uint8_t)text[at]);
			for (int y = 0; y < g.height && y < rows; y++)
				for (int gx = 0; gx < g.width && x + gx < img.width; gx++) {
					uint8_t &d = img.pixels[(size_t)((l * rows + y) * img.width + x + gx)];
					const uint8_t p = g.data[(size_t)(y * g.width + gx)];
					if (p == 193)
						d = pen;
					else if (p == 200 && !d)
						d = 200;
				}
			x += g.width - 3;
		}
		if (at < text.size())
			at++;
	}
	return img;
}

struct World {
	explicit World(const Sword1Data::GameFolder &game, Sword1Data::FolderKind kind = Sword1Data::kFullGame)
	    : system(TestSupport::recordingSystem()) {
		boxesToStderr();
		system.initSize(640, 480, 1);
		game.write(dir.path(), kind);
		search.reset(new SearchFolder(dir.path()));
		memset(&Sword1::SwordEngine::_systemVars, 0, sizeof(Sword1::SystemState));
		Sword1::SwordEngine::_systemVars.isDemo = kind == Sword1Data::kDemo;
		resMan.reset(new Sword1::ResMan("swordres.rif"));
		objMan.reset(new Sword1::ObjectMan(resMan.get()));
		mouse.reset(new Sword1::Mouse(&system, resMan.get(), objMan.get()));
		screen.reset(new Sword1::Screen(&system, resMan.get(), objMan.get()));
		mixer.reset(new Audio::Mixer());
		music.reset(new Sword1::Music(mixer.get()));
		sound.reset(new Sword1::Sound("", mixer.get(), resMan.get()));
		menu.reset(new Sword1::Menu(screen.get(), mouse.get()));
		logic.reset(new Sword1::Logic(objMan.get(), resMan.get(), screen.get(), mouse.get(), sound.get(), music.get(),
		                              menu.get(), &system, mixer.get()));
		mouse->useLogicAndMenu(logic.get(), menu.get());
		logic->initialize();
		objMan->initialize();
		mouse->initialize();
	}
	~World() {
		logic.reset();
		menu.reset();
		sound.reset();
		music.reset();
		mixer.reset();
		screen.reset();
		mouse.reset();
		objMan.reset();
		resMan.reset();
	}
	int32_t &var(int v) { return Sword1::Logic::_scriptVars[v]; }
	Sword1::Object *object(uint32_t id) { return objMan->fetchObject(id); }

	TestSupport::RecordingSystem &system;
	TestSupport::TempDir dir;
	std::unique_ptr<SearchFolder> search;
	std::unique_ptr<Sword1::ResMan> resMan;
	std::unique_ptr<Sword1::ObjectMan> objMan;
	std::unique_ptr<Sword1::Mouse> mouse;
	std::unique_ptr<Sword1::Screen> screen;
	std::unique_ptr<Audio::Mixer> mixer;
	std::unique_ptr<Sword1::Music> music;
	std::unique_ptr<Sword1::Sound> sound;
	std::unique_ptr<Sword1::Menu> menu;
	std::unique_ptr<Sword1::Logic> logic;
};

} // End of namespace Sword1Test

#endif
