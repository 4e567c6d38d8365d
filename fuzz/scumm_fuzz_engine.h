// Shared pieces of the SCUMM fuzz targets: a silent platform and an engine of a chosen game
// whose files are read from the scratch folder.
#ifndef FUZZ_SCUMM_FUZZ_ENGINE_H
#define FUZZ_SCUMM_FUZZ_ENGINE_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "fuzz_support.h"
#include "gui/newgui.h"
#include "scumm/debugger.h"
#include "scumm/detection.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v5.h"
#include "scumm/scumm_v7.h"

#include <cstdlib>
#include <functional>
#include <memory>

namespace ScummFuzz {

// A platform that shows, plays and waits for nothing; its only input is Escape, again and
// again, which closes every message a file can make the engine show.
class SilentSystem : public OSystem {
public:
	const GraphicsMode *getSupportedGraphicsModes() const override {
		static const GraphicsMode modes[] = {{"1x", "Normal (no scaling)", 0}, {nullptr, nullptr, 0}};
		return modes;
	}
	int getDefaultGraphicsMode() const override { return 0; }
	bool setGraphicsMode(int) override { return true; }
	int getGraphicsMode() const override { return 0; }
	void initSize(uint, uint, int) override {}
	int16 getHeight() override { return 200; }
	int16 getWidth() override { return 320; }
	void setPalette(const byte *, uint, uint) override {}
	void grabPalette(byte *, uint, uint) override {}
	void copyRectToScreen(const byte *, int, int, int, int, int) override {}
	void updateScreen() override {}
	void setShakePos(int) override {}
	void showOverlay() override {}
	void hideOverlay() override {}
	void clearOverlay() override {}
	void grabOverlay(OverlayColor *, int) override {}
	void copyRectToOverlay(const OverlayColor *, int, int, int, int, int) override {}
	bool showMouse(bool) override { return false; }
	void warpMouse(int, int) override {}
	void setMouseCursor(const byte *, uint, uint, int, int, byte, int) override {}
	bool pollEvent(Event &event) override {
		_escape = !_escape;
		if (!_escape)
			return false;
		event = Event();
		event.type = kEventKeyDown;
		event.kbd.keycode = 27;
		event.kbd.ascii = 27;
		return true;
	}
	uint32 getMillis() override { return 0; }
	void delayMillis(uint) override {}
	void setTimerCallback(TimerProc, int) override {}
	MutexRef createMutex() override { return (MutexRef)this; }
	void lockMutex(MutexRef) override {}
	void unlockMutex(MutexRef) override {}
	void deleteMutex(MutexRef) override {}
	bool setSoundCallback(SoundProc, void *) override { return false; }
	void clearSoundCallback() override {}
	int getOutputSampleRate() const override { return 22050; }
	bool openCD(int) override { return false; }
	bool pollCD() override { return false; }
	void playCD(int, int, int, int) override {}
	void stopCD() override {}
	void updateCD() override {}
	void quit() override {}

	// The next poll brings Escape, as it does for the first engine of the process: which one
	// it brings depends on how often the input before polled.
	void resetEvents() { _escape = false; }

private:
	bool _escape = false;
};

inline OSystem *silentSystem() {
	static SilentSystem system;
	return &system;
}

inline void resetSilentEvents() {
	static_cast<SilentSystem *>(silentSystem())->resetEvents();
}

// The GUI lives for the whole process and keeps what the dialogs of earlier games did (its
// colour blends, the last click, the held key): each new engine finds it new, as the first
// engine of a process does.
struct FreshGui : GUI::NewGui {
	static void discard() {
		const FuzzSupport::UncountedScope uncounted;
		delete _singleton;
		_singleton = nullptr;
	}
};

// The game detector, made once with its home in the scratch folder; the game path is the
// scratch folder too.
inline GameDetector &fuzzDetector() {
	static GameDetector *detector = nullptr;
	if (!detector) {
		OSystem::setCreateFunc(silentSystem);
		setenv("HOME", FuzzSupport::scratchDir().c_str(), 1);
		detector = new GameDetector();
		Common::ConfigManager::instance().set("path", (FuzzSupport::scratchDir() + "/").c_str(),
		                                      Common::ConfigManager::kTransientDomain);
	}
	return *detector;
}

// A script of random code that loops is stopped after this many opcodes rather than the
// game's limit, so that one input stays well inside the fuzzer's time limit.
const uint32 kFuzzRunawayOpcodes = 50000;

// A new engine of the game's class, as creation would make it; the caller deletes it.
inline Scumm::ScummEngine *makeEngineOfClass(const char *gameid) {
	GameDetector &detector = fuzzDetector();
	detector._targetName = gameid;
	Scumm::ScummGameEntry game = *Scumm::findGameEntry(gameid);
	if (game.heversion > 70)
		game.features |= Scumm::GF_HIGH_RES;
	const byte md5[16] = {0};
	OSystem *system = silentSystem();
	switch (game.version) {
	case 5:
		return new Scumm::ScummEngine_v5(&detector, system, game, md5, 0);
	case 7:
		return new Scumm::ScummEngine_v7(&detector, system, game, md5, 0);
	case 8:
		return new Scumm::ScummEngine_v8(&detector, system, game, md5, 0);
	default:
		if (game.heversion >= 100)
			return new Scumm::ScummEngine_v100he(&detector, system, game, md5, 0);
		if (game.heversion >= 99)
			return new Scumm::ScummEngine_v99he(&detector, system, game, md5, 0);
		if (game.heversion >= 90)
			return new Scumm::ScummEngine_v90he(&detector, system, game, md5, 0);
		if (game.heversion >= 80)
			return new Scumm::ScummEngine_v80he(&detector, system, game, md5, 0);
		if (game.heversion >= 72)
			return new Scumm::ScummEngine_v72he(&detector, system, game, md5, 0);
		if (game.heversion >= 70)
			return new Scumm::ScummEngine_v71he(&detector, system, game, md5, 0);
		if (game.heversion)
			return new Scumm::ScummEngine_v60he(&detector, system, game, md5, 0);
		return new Scumm::ScummEngine_v6(&detector, system, game, md5, 0);
	}
}

// The resource heap's limits as start-up sets them for the games without AKOS costumes
// (init() sets its own): an engine that runs no init() has none, and every resource it made
// would start a pass over all the others to expire them, which the program never does.
inline void setStartHeapLimits(Scumm::ScummEngine *e) {
	e->res._maxHeapThreshold = 550000;
	e->res._minHeapThreshold = 400000;
}

inline Scumm::ScummEngine *makeEngine(const char *gameid) {
	Scumm::ScummEngine *e = makeEngineOfClass(gameid);
	e->_runawayOpcodeLimit = kFuzzRunawayOpcodes;
	setStartHeapLimits(e);
	resetSilentEvents();
	FreshGui::discard();
	return e;
}

// The game of the scratch folder started as the program starts it, in room 1 with its boot
// script run (after setup, when given), then frames frames of the main loop; fatal messages
// end the run without the console.
inline void runBootFrames(const char *gameid, int frames,
                          const std::function<void(Scumm::ScummEngine *)> &setup = nullptr) {
	GameDetector &detector = fuzzDetector();
	FuzzSupport::resetDefaultDirectories();
	FuzzSupport::guarded([&] {
		std::unique_ptr<Scumm::ScummEngine> engine(makeEngine(gameid));
		if (engine->init(detector) != 0)
			return;
		delete engine->_debugConsole;
		engine->_debugConsole = nullptr;
		engine->startScene(1);
		if (setup)
			setup(engine.get());
		engine->runBootscript();
		for (int i = 0; i < frames && !engine->_quitRequested; i++)
			engine->scummLoop(1);
	});
}

} // End of namespace ScummFuzz

#endif
