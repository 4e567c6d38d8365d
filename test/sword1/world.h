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

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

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
