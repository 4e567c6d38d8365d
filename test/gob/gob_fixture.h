// Shared pieces of the Gob tests: a script loaded as the running TOT without an engine,
// and an engine over a game folder written by the builder.
#ifndef TEST_GOB_GOB_FIXTURE_H
#define TEST_GOB_GOB_FIXTURE_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "common/md5.h"
#include "gob/dataio.h"
#include "gob/draw.h"
#include "gob/game.h"
#include "gob/gob.h"
#include "gob/inter.h"
#include "gob/parse.h"
#include "gob/util.h"
#include "gob/video.h"
#include "support/gob/gob_builder.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"
#include "support/ticking_system.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <utility>

namespace GobTest {

inline std::string md5Text(const std::string &path) {
	byte digest[16];
	if (!Common::md5_file(path.c_str(), digest, 0, 1024 * 1024))
		return std::string();
	char text[33];
	for (int i = 0; i < 16; i++)
		snprintf(text + i * 2, 3, "%02x", digest[i]);
	return text;
}

// The globals of a fresh engine and a TOT in memory whose script the test runs.
class ScriptFixture : public testing::Test {
protected:
	void SetUp() override {
		_system = &TestSupport::recordingSystem();
		Gob::gob_resetState();
		Gob::inter_growVariables(4 * 256);
	}
	void TearDown() override { Gob::gob_resetState(); }

	// Makes the TOT data the running one: the header, then code at offset 128.
	void load(const TotFile &tot) {
		const Bytes data = tot.build();
		free(Gob::game_totFileData);
		Gob::game_totFileData = (byte *)malloc(data.size());
		memcpy(Gob::game_totFileData, data.data(), data.size());
		Gob::game_totSize = (uint32)data.size();
		strcpy(Gob::game_curTotFile, "test.tot");
		const uint32 res = data[52] | (data[53] << 8) | (data[54] << 16) | ((uint32)data[55] << 24);
		Gob::game_totResourceTable = res == 0xFFFFFFFF ? nullptr : Gob::game_totFileData + res;
		Gob::inter_execPos = Gob::game_totFileData + 128;
		Gob::inter_initControlVars();
	}
	// Only code: a TOT whose script is these bytes.
	void loadCode(const Bytes &code) {
		TotFile tot;
		tot.script.bytes(code);
		load(tot);
	}
	// An expression alone, placed as code.
	void loadExpr(const Expr &x, uint8_t stop = 99) {
		Bytes code = x.code;
		code.push_back(stop);
		loadCode(code);
	}
	// Runs the script from its start as the TOT loop does.
	void run(const TotFile &tot) {
		load(tot);
		Gob::inter_setPos((int32)(Gob::game_totFileData[100] | (Gob::game_totFileData[101] << 8)));
		Gob::inter_callSub(2);
	}
	int32_t cell(int i) { return (int32_t)Gob::VAR(i); }
	void setCell(int i, int32_t v) { Gob::WRITE_VAR(i, (uint32)v); }
	std::string strVarText(int i) {
		char buf[200];
		Gob::var_readStr(i * 4, buf);
		return buf;
	}

	TestSupport::RecordingSystem *_system = nullptr;
};

// An engine over a game folder written by the builder, with an edition table that
// knows the folder's intro.stk.
class EngineFixture : public testing::Test {
protected:
	void SetUp() override {
		TestSupport::recordingSystem();
		_home.reset(new TestSupport::TempDir());
		_oldHome = getenv("HOME") ? getenv("HOME") : "";
		setenv("HOME", _home->path().c_str(), 1);
		_detector.reset(new GameDetector());
	}
	void TearDown() override {
		_engine.reset();
		_detector.reset();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		for (const char *key : {"path", "language", "cdrom"})
			if (cm.hasKey(key, Common::ConfigManager::kTransientDomain))
				cm.removeKey(key, Common::ConfigManager::kTransientDomain);
		Common::File::resetDefaultDirectories();
		setenv("HOME", _oldHome.c_str(), 1);
	}
	void set(const char *key, const std::string &value) {
		Common::ConfigManager::instance().set(key, value.c_str(), Common::ConfigManager::kTransientDomain);
	}
	void write(const std::string &name, const Bytes &data) { _game.writeFile(name, toString(data)); }
	// Writes intro.stk and knows its digest as an edition with these features.
	void writeIntro(const StkWriter &stk, uint32_t features = 0x01, const char *description = "Built Gobliiins") {
		write("intro.stk", stk.build());
		_md5 = md5Text(_game.file("intro.stk"));
		_table[0] = {"gob1", description, features, _md5.c_str()};
		_table[1] = {nullptr, nullptr, 0, nullptr};
	}
	Gob::GobEngine *makeEngine(bool withInit = true) {
		set("path", _game.path() + "/");
		_engine.reset(new Gob::GobEngine(_detector.get(), &_system, _editions ? _editions : _table));
		if (withInit) {
			EXPECT_EQ(_engine->init(*_detector), 0);
		}
		return _engine.get();
	}
	std::string fileText(const std::string &name) { return _game.readFile(name); }

	TestSupport::TickingSystem _system;
	TestSupport::TempDir _game;
	std::unique_ptr<TestSupport::TempDir> _home;
	std::string _oldHome;
	std::string _md5;
	Gob::GobGameDescription _table[2] = {};
	// The editions the engine knows, in place of _table when set.
	const Gob::GobGameDescription *_editions = nullptr;
	std::unique_ptr<GameDetector> _detector;
	std::unique_ptr<Gob::GobEngine> _engine;
};

inline Gob::FontDesc *makeFont(const Bytes &file) {
	Gob::FontDesc *f = (Gob::FontDesc *)malloc(sizeof(Gob::FontDesc));
	f->dataPtr = (byte *)malloc(file.size());
	memcpy(f->dataPtr, file.data(), file.size());
	f->dataSize = (uint32)file.size();
	f->glyphData = f->dataPtr + 4;
	f->charWidth = (int8)(file[0] & 0x7F);
	f->charHeight = (int8)file[1];
	f->firstChar = file[2];
	f->lastChar = file[3];
	f->glyphSize = (int16)(f->charHeight * ((f->charWidth + 7) / 8));
	f->bitWidth = f->charWidth;
	f->widthTable = nullptr;
	return f;
}

// A script fixture with a 320 x 200 front (the primary) and back surface, the VGA
// driver and a font of solid 8 x 8 glyphs in slot 0.
class DrawFixture : public ScriptFixture {
protected:
	void SetUp() override {
		ScriptFixture::SetUp();
		Gob::vid_pFakeDriver = new Gob::VGAVideoDriver();
		Gob::draw_frontSurface = Gob::vid_initSurfDesc(0x13, 320, 200, 0x80);
		Gob::vid_primarySurface = Gob::draw_frontSurface;
		Gob::draw_backSurface = Gob::vid_initSurfDesc(0x13, 320, 200, 0);
		Gob::draw_spritesArray[Gob::kFrontSurface] = Gob::draw_frontSurface;
		Gob::draw_spritesArray[Gob::kBackSurface] = Gob::draw_backSurface;
		memset(front(), 0, 64000);
		memset(back(), 0, 64000);
		Gob::draw_paletteDesc = (Gob::PalDesc *)calloc(1, sizeof(Gob::PalDesc));
		// A font whose glyphs are solid 8 x 8 blocks.
		Gob::draw_fonts[0] = makeFont(letFont(8, 8, 32, 127, 0xFF));
	}
	byte *front() { return Gob::draw_frontSurface->pixels; }
	byte *back() { return Gob::draw_backSurface->pixels; }
	std::vector<std::array<int, 4>> rects() {
		std::vector<std::array<int, 4>> r;
		for (int i = 0; i < Gob::draw_invalidatedCount; i++)
			r.push_back({Gob::draw_invalidatedLefts[i], Gob::draw_invalidatedTops[i], Gob::draw_invalidatedRights[i],
			             Gob::draw_invalidatedBottoms[i]});
		return r;
	}
	void fill(int slot, int x, int y, int w, int h, int color) {
		Gob::draw_destSurface = (int16)slot;
		Gob::draw_destSpriteX = (int16)x;
		Gob::draw_destSpriteY = (int16)y;
		Gob::draw_spriteRight = (int16)w;
		Gob::draw_spriteBottom = (int16)h;
		Gob::draw_backColor = (int16)color;
		Gob::draw_spriteOperation(Gob::DRAW_FILLRECT);
	}
};

// A draw fixture whose data files (loose files of the game folder) are read from and
// written to a folder of its own.
class DrawDataFixture : public DrawFixture {
protected:
	void SetUp() override {
		DrawFixture::SetUp();
		snprintf(Gob::data_gamePath, sizeof(Gob::data_gamePath), "%s/", _dir.path().c_str());
		Common::File::addDefaultDirectory((_dir.path() + "/").c_str());
	}
	void TearDown() override {
		DrawFixture::TearDown();
		Common::File::resetDefaultDirectories();
	}
	TestSupport::TempDir _dir;
};

// An engine fixture whose input events arrive at set times of the virtual clock.
class TimedEventFixture : public EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		_system.afterTick = [this] {
			while (!_events.empty() && _system.millis >= _events.front().first) {
				_system.pushEvent(_events.front().second);
				_events.erase(_events.begin());
			}
			if (onTick)
				onTick();
		};
	}
	// An event at ms on the clock (in the order given).
	void at(uint32_t ms, int type, int x = 0, int y = 0, int key = 0) {
		OSystem::Event e;
		e.type = type;
		e.mouse = Common::Point((int16)x, (int16)y);
		e.kbd.keycode = key;
		e.kbd.ascii = (uint16)key;
		_events.push_back({ms, e});
	}

	std::vector<std::pair<uint32_t, OSystem::Event>> _events;
	// Called on every tick after the events due.
	std::function<void()> onTick;
};

// Resources 0 and 1 of the scenery tests: a 16 x 8 sprite, colour 5 on the left half and
// 6 on the right, and its piece table (piece 0 the left half, 1 the right).
inline void addTwoColourPicture(TotFile &tot) {
	tot.resourceTable = true;
	Bytes pixels(16 * 8);
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = (uint8_t)(i % 16 < 8 ? 5 : 6);
	ResourceItem sprite, pieces;
	sprite.data = rle4Sprite(pixels);
	sprite.width = 16;
	sprite.height = 8;
	pieces.data = pieceTable({{0, 7, 0, 7}, {8, 15, 0, 7}});
	tot.resources.push_back(sprite);
	tot.resources.push_back(pieces);
}

// The 32-bit little-endian value at offset o of s.
inline int32_t le32At(const std::string &s, size_t o) {
	return (int32_t)((uint8_t)s[o] | ((uint8_t)s[o + 1] << 8) | ((uint8_t)s[o + 2] << 16) | ((uint32_t)(uint8_t)s[o + 3] << 24));
}

} // End of namespace GobTest

#endif
