// Stand-ins for the engine's later parts (scripts, scenes, characters, items, timers,
// talk, sequences, movies, music and save games): each does the least that keeps the
// start-up and the main loop running, and runs no script.
#include "kyra/kyra.h"

#include "kyra/debugger.h"
#include "kyra/seqplayer.h"
#include "kyra/sound.h"
#include "kyra/sprites.h"
#include "kyra/wsamovie.h"
#include "sound/mididrv.h"

#include <cstring>

namespace Kyra {

const ScriptFunction KyraEngine::_opcodeTable[] = {nullptr};
const uint32 KyraEngine::_opcodeTableSize = 0;

ScriptHelper::ScriptHelper(KyraEngine *vm) : _vm(vm) {}
ScriptHelper::~ScriptHelper() {}

bool ScriptHelper::loadScript(const char *filename, ScriptData *scriptData, const ScriptFunction *opcodes, uint32 opcodeSize) {
	(void)filename;
	memset(scriptData, 0, sizeof(ScriptData));
	scriptData->opcodes = opcodes;
	scriptData->opcodeSize = opcodeSize;
	return true;
}

void ScriptHelper::unloadScript(ScriptData *scriptData) {
	(void)scriptData;
}

void ScriptHelper::initScript(ScriptState *scriptState, ScriptData *scriptData) {
	scriptState->dataPtr = scriptData;
	scriptState->ip = nullptr;
	scriptState->stack[60] = 0;
	scriptState->bp = 62;
	scriptState->sp = 60;
}

bool ScriptHelper::startScript(ScriptState *script, int function) {
	(void)script;
	(void)function;
	return true;
}

bool ScriptHelper::validScript(ScriptState *script) {
	return script->ip && script->dataPtr;
}

bool ScriptHelper::runScript(ScriptState *script) {
	script->ip = nullptr;
	return false;
}

Sprites::Sprites(KyraEngine *vm, OSystem *system) : _vm(vm), _system(system) {}
Sprites::~Sprites() {}
void Sprites::updateSceneAnims() {}

SeqPlayer::SeqPlayer(KyraEngine *vm, OSystem *system) : _vm(vm), _system(system) {}
SeqPlayer::~SeqPlayer() {}

MusicPlayer::MusicPlayer(MidiDriver *driver, KyraEngine *vm) : _driver(driver), _vm(vm), _nativeMT32(false), _volume(0) {}

MusicPlayer::~MusicPlayer() {
	delete _driver;
}

void MusicPlayer::setVolume(int volume) {
	_volume = CLIP(volume, 0, 255);
}

Debugger::Debugger(KyraEngine *vm) : _vm(vm) {}
Debugger::~Debugger() {}
void Debugger::onConsoleOpen() {}
void Debugger::onConsoleClose() {}

void KyraEngine::loadMouseShapes() {}
void KyraEngine::setCharacterDefaultFrame(int character) { (void)character; }
void KyraEngine::setCharactersPositions(int character) { (void)character; }
void KyraEngine::initCharacterHeights() {}
void KyraEngine::resetPlayerStatus() {}
void KyraEngine::loadCharacterShapes() {}
void KyraEngine::loadSpecialEffectShapes() {}
void KyraEngine::loadItems() {}
void KyraEngine::loadMainScreen() {}
void KyraEngine::setupTimers() {}
void KyraEngine::setupAnimObjects() {}
void KyraEngine::setupNPCSchedules() {}
void KyraEngine::snd_playTheme(int file, int track) {
	(void)track;
	_curMusicTheme = _newMusicTheme = file;
}
void KyraEngine::snd_setSoundEffectFile(int file) { (void)file; }
void KyraEngine::enterNewScene(int sceneId, int facing, int unk1, int unk2, int brandonAlive) {
	(void)facing;
	(void)unk1;
	(void)unk2;
	(void)brandonAlive;
	_currentRoom = (uint16)sceneId;
}
void KyraEngine::updateMousePointer(bool forceUpdate) { (void)forceUpdate; }
void KyraEngine::updateGameTimers() {}
void KyraEngine::updateAllObjectShapes() {}
void KyraEngine::updateTextFade() {}
void KyraEngine::processInput(int xpos, int ypos) {
	(void)xpos;
	(void)ypos;
}
void KyraEngine::saveGame(const char *fileName, const char *saveName) {
	(void)fileName;
	(void)saveName;
}
void KyraEngine::loadGame(const char *fileName) { (void)fileName; }
void KyraEngine::seq_intro() {}
void KyraEngine::seq_demo() {}
void KyraEngine::wsa_close(WSAMovieV1 *wsa) { delete wsa; }

} // End of namespace Kyra
