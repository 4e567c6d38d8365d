// A small synthetic game for the logic, script, grid, route and screen tests: a data disk with
// a script module and whatever files a test adds, a "sky.cpt" of blank full records, and the
// engine's parts built over them on a recording platform whose sleeps drive the timer.
#ifndef TEST_SKY_WORLD_H
#define TEST_SKY_WORLD_H

#include "common/file.h"
#include "common/timer.h"
#include "sky/adlibmusic.h"
#include "sky/compact.h"
#include "sky/control.h"
#include "sky/disk.h"
#include "sky/logic.h"
#include "sky/mouse.h"
#include "sky/musicbase.h"
#include "sky/screen.h"
#include "sky/sky.h"
#include "sky/sound.h"
#include "sky/text.h"
#include "sound/mixer.h"
#include "support/temp_dir.h"

#include "cpt_builder.h"
#include "disk_builder.h"
#include "sky_system.h"

#include <cstring>
#include <memory>
#include <vector>

namespace SkyTest {

// Script byte code.
namespace Op {
typedef std::vector<uint16> Code;
inline Code pushVar(uint16 var) { return {0, (uint16)(var * 4)}; }
inline Code lessThan() { return {1}; }
inline Code push(uint16 n) { return {2, n}; }
inline Code notEqual() { return {3}; }
inline Code ifAnd() { return {4}; }
inline Code skipZero(uint16 bytes) { return {5, bytes}; }
inline Code popVar(uint16 var) { return {6, (uint16)(var * 4)}; }
inline Code minus() { return {7}; }
inline Code plus() { return {8}; }
inline Code skipAlways(uint16 bytes) { return {9, bytes}; }
inline Code ifOr() { return {10}; }
inline Code mcode(uint16 number, uint16 args) { return {11, args, (uint16)(number * 4)}; }
inline Code moreThan() { return {12}; }
inline Code exit() { return {13}; }
inline Code pushOffset(uint16 element) { return {15, element}; }
inline Code popOffset(uint16 element) { return {16, element}; }
inline Code isEqual() { return {17}; }
inline Code skipNz(int16 bytes) { return {18, (uint16)bytes}; }
inline Code restart() { return {20}; }
// Concatenates code pieces.
inline Code seq(std::initializer_list<Code> parts) {
	Code all;
	for (const Code &p : parts)
		all.insert(all.end(), p.begin(), p.end());
	return all;
}
} // End of namespace Op

// Script module 0: a table of start offsets, then the scripts.
class ModuleBuilder {
public:
	// The script number of the added script.
	uint16 add(const Op::Code &code) {
		_scripts.push_back(code);
		return (uint16)(_scripts.size() - 1);
	}
	// Word offset of a script's first command in the built module.
	uint16 start(uint16 script) const {
		uint32 pos = kTableSize;
		for (uint16 i = 0; i < script; i++)
			pos += (uint32)_scripts[i].size();
		return (uint16)pos;
	}
	std::vector<byte> build() const {
		std::vector<uint16> words(kTableSize, 0);
		for (size_t i = 0; i < _scripts.size(); i++) {
			words[i] = start((uint16)i);
			words.insert(words.end(), _scripts[i].begin(), _scripts[i].end());
		}
		std::vector<byte> bytes;
		for (uint16 w : words) {
			bytes.push_back((byte)w);
			bytes.push_back((byte)(w >> 8));
		}
		return bytes;
	}
	enum { kTableSize = 64 };

private:
	std::vector<Op::Code> _scripts;
};

class World {
public:
	enum { kListLength = 400 };

	World() : cpt({kListLength, 16, 0, 200}) {
		for (uint16 id = 1; id < kListLength; id++)
			cpt.set(id, std::vector<uint16>(Sky::kCompactWords, 0), "cpt" + std::to_string(id));
		for (uint16 i = 0; i < 16; i++)
			cpt.set((uint16)(0x1000 | i), std::vector<uint16>(Sky::kCompactWords, 0), "list1_" + std::to_string(i));
		cpt.set(Sky::kCptReichDoor, std::vector<uint16>(Sky::kCompactWords, 0), "reich_door");
		cpt.resetData({0, 0}, {{372, {}}});
	}
	~World() { tearDown(); }

	// Writes the files and builds the parts; module and disk may be filled before.
	void build(uint32 gameVersion = 372) {
		TestSupport::recordingSystem();
		disk.add(Sky::kFileFirstModule, module.build());
		disk.write(dir);
		dir.writeFile("sky.cpt", cpt.build());
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory((dir.path() + "/").c_str());
		memset(&Sky::SkyEngine::_systemVars, 0, sizeof(Sky::SkyEngine::_systemVars));
		Sky::SkyEngine::_systemVars.gameVersion = gameVersion;
		Sky::SkyEngine::_systemVars.frameMillis = 50;
		skyDisk.reset(new Sky::Disk((dir.path() + "/").c_str()));
		compact.reset(new Sky::SkyCompact(gameVersion));
		text.reset(new Sky::Text(skyDisk.get(), compact.get()));
		mouse.reset(new Sky::Mouse(&system, skyDisk.get(), compact.get()));
		screen.reset(new Sky::Screen(&system, skyDisk.get(), compact.get()));
		mixer.reset(new Audio::Mixer());
		sound.reset(new Sky::Sound(mixer.get(), skyDisk.get(), 192));
		music.reset(new Sky::AdlibMusic(mixer.get(), skyDisk.get()));
		logic.reset(new Sky::Logic(compact.get(), screen.get(), skyDisk.get(), text.get(), music.get(), mouse.get(),
		                           sound.get()));
		mouse->useLogicInstance(logic.get());
		control.reset(new Sky::Control(nullptr, screen.get(), skyDisk.get(), mouse.get(), text.get(), music.get(),
		                               logic.get(), sound.get(), compact.get(), &system));
		logic->useControlInstance(control.get());
		// Messages for the player are taken here rather than in a message box.
		control->messageHook = [this](const char *message) { messages.push_back(message); };
		timer.reset(new Common::Timer(&system));
		timer->installTimerProc(onTimer, 20000, screen.get());
	}

	void tearDown() {
		timer.reset();
		control.reset();
		logic.reset();
		music.reset();
		sound.reset();
		mixer.reset();
		screen.reset();
		mouse.reset();
		text.reset();
		compact.reset();
		skyDisk.reset();
		Sky::SkyEngine::freeAllItems();
		Common::File::resetDefaultDirectories();
	}

	Sky::Compact *c(uint16 id) { return compact->fetchCpt(id); }
	uint16 *w(uint16 id) { return (uint16 *)compact->fetchCpt(id); }
	uint32 &var(uint32 index) { return Sky::Logic::_scriptVariables[index]; }
	// Writes a 0-terminated list (or any words) into a compact.
	void setWords(uint16 id, std::initializer_list<uint16> words) {
		uint16 *p = w(id);
		for (uint16 v : words)
			*p++ = v;
	}
	// Puts a block into an item slot.
	static void setItem(uint32 slot, const std::vector<byte> &data) {
		byte *block = (byte *)malloc(data.size() + 4);
		memcpy(block, data.data(), data.size());
		Sky::SkyEngine::setItem(slot, block, (uint32)data.size());
	}
	// A sprite block: header and frames of w x h pixels.
	static std::vector<byte> sprite(uint16 width, uint16 height, const std::vector<std::vector<byte>> &frames,
	                                int16 offsetX = 0, int16 offsetY = 0) {
		std::vector<byte> s(22, 0);
		s[6] = (byte)width;
		s[7] = (byte)(width >> 8);
		s[8] = (byte)height;
		s[9] = (byte)(height >> 8);
		const uint16 size = (uint16)(width * height);
		s[10] = (byte)size;
		s[11] = (byte)(size >> 8);
		s[16] = (byte)offsetX;
		s[17] = (byte)(offsetX >> 8);
		s[18] = (byte)offsetY;
		s[19] = (byte)(offsetY >> 8);
		for (const auto &f : frames) {
			std::vector<byte> frame = f;
			frame.resize(size, 0);
			s.insert(s.end(), frame.begin(), frame.end());
		}
		return s;
	}

	TestSupport::TempDir dir;
	DiskBuilder disk;
	CptBuilder cpt;
	ModuleBuilder module;
	TickingSystem system;

	std::unique_ptr<Sky::Disk> skyDisk;
	std::unique_ptr<Sky::SkyCompact> compact;
	std::unique_ptr<Sky::Text> text;
	std::unique_ptr<Sky::Mouse> mouse;
	std::unique_ptr<Sky::Screen> screen;
	std::unique_ptr<Audio::Mixer> mixer;
	std::unique_ptr<Sky::Sound> sound;
	std::unique_ptr<Sky::MusicBase> music;
	std::unique_ptr<Sky::Logic> logic;
	std::unique_ptr<Sky::Control> control;
	std::vector<std::string> messages; // what the control panel told the player
	std::unique_ptr<Common::Timer> timer;

private:
	static void onTimer(void *refCon) { ((Sky::Screen *)refCon)->onTimerTick(); }
};

} // End of namespace SkyTest

#endif
