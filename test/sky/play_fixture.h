// The real release played in a test: frames on virtual time, the wait until the player may
// act again, and clicks on what the screen shows.
#ifndef TEST_SKY_PLAY_FIXTURE_H
#define TEST_SKY_PLAY_FIXTURE_H

#include "common/endian.h"
#include "common/util.h"
#include "sky/compact.h"
#include "sky/logic.h"
#include "sky/sky.h"
#include "sky/struc.h"
#include "sky/text.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace SkyTest {

class PlayFixture : public EngineFixture {
protected:
	Sky::Compact *cpt(uint16 id) { return _engine->compact()->fetchCpt(id); }
	uint32 &var(int i) { return Sky::Logic::_scriptVariables[i]; }
	uint16 idOf(const char *name) { return _engine->compact()->findIdByName(name); }

	void frame() {
		_frameStart = _system.millis;
		_engine->runFrame();
		if (!_expected.empty())
			lookForTexts();
	}
	void frames(int n) {
		for (int i = 0; i < n && !Sky::SkyEngine::_systemVars.quitGame; i++)
			frame();
	}
	// The player has the pointer and the buttons, and Foster stands still, waits for the
	// player to choose what he says, or is not on the screen (the screens where he is not
	// shown hold his compact elsewhere).
	bool playerMayAct() {
		Sky::Compact *foster = cpt(Sky::kCptFoster);
		const bool fosterStill =
		    foster->logic == 0 || foster->logic == kLogicChoose || foster->screen != var(Sky::kVarScreen);
		return (var(Sky::kVarMouseStatus) & 6) == 6 && fosterStill;
	}
	// Runs the game until the player may act again for a few frames in a row; false when that
	// does not come within limit frames or the game ends.
	bool settle(int limit = 4000) {
		int calm = 0;
		for (int i = 0; i < limit && !Sky::SkyEngine::_systemVars.quitGame; i++) {
			frame();
			calm = playerMayAct() ? calm + 1 : 0;
			if (calm > _calmFrames)
				return true;
		}
		return false;
	}

	// Whether the named object is on the screen where the pointer finds it.
	bool shown(const char *name) {
		const uint16 id = idOf(name);
		Sky::Compact *c = id ? cpt(id) : nullptr;
		return c && c->screen == var(Sky::kVarScreen) && (c->status & 0x10);
	}
	void point(int x, int y) {
		_lastX = x;
		_lastY = y;
		_system.pushMouse(OSystem::kEventMouseMove, x, y);
		frames(3);
	}
	// The ids of a list compact (the logic, mouse and draw lists), through its links to the
	// lists that continue it.
	std::vector<uint16> listed(uint16 listId) {
		std::vector<uint16> ids;
		Sky::SkyCompact *c = _engine->compact();
		const uint16 *list = (const uint16 *)c->fetchCpt(listId);
		for (uint32 i = 0, links = 0; list && links < 50;) {
			const uint16 id = c->word(list, i++);
			if (!id)
				break;
			if (id == 0xFFFF) {
				list = (const uint16 *)c->fetchCpt(c->word(list, i));
				i = 0;
				links++;
				continue;
			}
			ids.push_back(id);
		}
		return ids;
	}
	// The object the pointer finds at a screen point: the first of the mouse list whose box
	// holds it, 0 for none.
	uint16 objectAt(int x, int y) {
		const int px = x + Sky::kTopLeftX, py = y + Sky::kTopLeftY;
		for (uint16 id : listed((uint16)var(Sky::kVarMouseListNo))) {
			Sky::Compact *o = cpt(id);
			if (!o || o->screen != var(Sky::kVarScreen) || !(o->status & 0x10))
				continue;
			const int left = (int16)(o->xCoord + o->mouseRelX), top = (int16)(o->yCoord + o->mouseRelY);
			if (px >= left && px <= left + o->mouseSizeX && py >= top && py <= top + o->mouseSizeY)
				return id;
		}
		return 0;
	}
	// A click on what the object's name shows, where no object before it in the pointer's
	// list covers it (the middle when free), with the left (look) or right (use) button; then
	// the game runs until the player may act again.
	::testing::AssertionResult click(const char *name, bool left) {
		if (!shown(name))
			return ::testing::AssertionFailure() << name << " is not on the screen";
		Sky::Compact *c = cpt(idOf(name));
		const int left0 = c->xCoord + (int16)c->mouseRelX - Sky::kTopLeftX;
		const int top0 = c->yCoord + (int16)c->mouseRelY - Sky::kTopLeftY;
		int x = left0 + c->mouseSizeX / 2, y = MAX(0, top0 + c->mouseSizeY / 2);
		for (int step = 0; objectAt(x, y) != idOf(name) && step < 81; step++) {
			x = left0 + c->mouseSizeX * (1 + step % 9) / 10;
			y = MAX(0, top0 + c->mouseSizeY * (1 + step / 9) / 10);
		}
		if (objectAt(x, y) != idOf(name))
			return ::testing::AssertionFailure() << name << " lies under other objects";
		point(x, y);
		_system.pushMouse(left ? OSystem::kEventLButtonDown : OSystem::kEventRButtonDown, x, y);
		_system.pushMouse(left ? OSystem::kEventLButtonUp : OSystem::kEventRButtonUp, x, y);
		const int stuckBefore = _stuck;
		const bool calm = settle();
		if (_stuck != stuckBefore)
			return ::testing::AssertionFailure() << "the game stopped for input after " << name;
		if (Sky::SkyEngine::_systemVars.quitGame)
			return ::testing::AssertionFailure() << "the game ended after " << name;
		if (!calm)
			return ::testing::AssertionFailure() << "the player never got the pointer back after " << name;
		return ::testing::AssertionSuccess();
	}

	// Foster uses an exit, again when someone in his way stopped him, until he is through.
	::testing::AssertionResult goThrough(const char *exit) {
		const uint32 from = var(Sky::kVarScreen);
		for (int tries = 0; tries < 3 && var(Sky::kVarScreen) == from; tries++) {
			const ::testing::AssertionResult used = click(exit, false);
			if (!used)
				return used;
		}
		if (var(Sky::kVarScreen) == from)
			return ::testing::AssertionFailure() << exit << " never led out of screen " << from;
		return ::testing::AssertionSuccess();
	}
	// Foster says the line offered that holds the words.
	::testing::AssertionResult say(const char *words) {
		for (uint16 id = Sky::kCptText1; id <= Sky::kCptText11; id++)
			if (cpt(Sky::kCptFoster)->logic == kLogicChoose && (cpt(id)->status & 0x10) &&
			    text(cpt(id)->getToFlag).find(words) != std::string::npos)
				return click(_engine->compact()->cptName(id), true);
		return ::testing::AssertionFailure() << "no line offered says \"" << words << "\"";
	}
	// A click on the floor at a screen point: Foster walks there.
	::testing::AssertionResult walkTo(int x, int y) {
		point(x, y);
		_system.pushMouse(OSystem::kEventRButtonDown, x, y);
		_system.pushMouse(OSystem::kEventRButtonUp, x, y);
		if (!settle())
			return ::testing::AssertionFailure() << "Foster never stood again after walking to " << x << "," << y;
		return ::testing::AssertionSuccess();
	}
	// Runs the game until the named object is where the pointer finds it, then until the
	// player may act.
	::testing::AssertionResult waitFor(const char *name, int limit = 6000) {
		for (int i = 0; i < limit && !shown(name) && !Sky::SkyEngine::_systemVars.quitGame; i++)
			frame();
		if (!shown(name))
			return ::testing::AssertionFailure() << name << " never came";
		if (!settle())
			return ::testing::AssertionFailure() << "the player never got the pointer back when " << name << " came";
		return ::testing::AssertionSuccess();
	}

	// While Foster talks with someone, the player picks the last of the lines offered, each
	// time, until the talk ends.
	::testing::AssertionResult endTalk() {
		for (int round = 0; round < 30 && cpt(Sky::kCptFoster)->logic == kLogicChoose; round++) {
			const char *last = nullptr;
			for (uint16 id = Sky::kCptText1; id <= Sky::kCptText11; id++)
				if (cpt(id)->status & 0x10)
					last = _engine->compact()->cptName(id);
			if (!last)
				return ::testing::AssertionFailure() << "Foster chooses among no lines";
			const ::testing::AssertionResult said = click(last, true);
			if (!said)
				return said;
		}
		if (cpt(Sky::kCptFoster)->logic == kLogicChoose)
			return ::testing::AssertionFailure() << "the talk never ends";
		return ::testing::AssertionSuccess();
	}

	// Texts the player is to see from now on, by their numbers in the game's text data.
	void expectTexts(std::initializer_list<uint16> numbers) {
		_expected.assign(numbers);
		_seen.clear();
	}
	// Whether each expected text came up on the screen; the watch ends.
	::testing::AssertionResult textsShown() {
		::testing::AssertionResult shown = ::testing::AssertionSuccess();
		for (uint16 n : _expected)
			if (!_seen.count(n))
				shown = ::testing::AssertionFailure() << "text " << n << " (\"" << text(n) << "\") was not shown";
		_expected.clear();
		return shown;
	}
	// The text the game has under a number.
	std::string text(uint16 number) {
		_engine->text()->decodeText(number);
		return _engine->text()->textBuffer();
	}

	// Opens the menu bar with the pointer at the top and takes the object.
	::testing::AssertionResult take(const char *item) {
		point(160, 0);
		frames(2);
		::testing::AssertionResult r = click(item, false);
		point(160, 100);
		return r;
	}

	// The names of the objects the menu bar would list: the non-zero ones of the 30 variables
	// from the one whose byte offset the menu-list variable holds.
	std::vector<std::string> held() {
		std::vector<std::string> names;
		const uint32 first = var(kVarMenuList) / 4;
		for (uint32 i = first; i < first + 30 && i < Sky::kNumScriptVars; i++)
			if (var((int)i))
				names.push_back(_engine->compact()->cptName((uint16)var((int)i)));
		return names;
	}
	bool holds(const char *name) {
		for (const std::string &n : held())
			if (n == name)
				return true;
		return false;
	}

	// Each text sprite that came up since the last frame is matched against the expected
	// texts: a line to choose holds its text's number; speech, looks and the lines of a LINC
	// terminal show the pixels of the text laid out as the game lays them out (the ink,
	// whatever its colour).
	void lookForTexts() {
		struct Layout {
			uint16 width;
			bool centre;
		};
		const Layout layouts[] = {{kSpeechWidth, true}, {kLookWidth, true}, {kTerminalWidth, false}};
		for (uint16 id = Sky::kCptText1; id <= Sky::kCptText11; id++) {
			Sky::Compact *c = cpt(id);
			const uint32 item = c->frame >> 6;
			const byte *sprite = (c->status & 7) ? (const byte *)Sky::SkyEngine::fetchItem(item) : nullptr;
			if (!sprite)
				continue;
			// The same sprite only at the same place with the same bytes: the allocator may
			// give a new text the very place of one freed before it, as the heap happens to lie.
			const uint32 size = Sky::SkyEngine::fetchItemSize(item);
			LastSprite &last = _lastSprite[id];
			if (last.at == sprite && last.bytes.size() == size && memcmp(last.bytes.data(), sprite, size) == 0)
				continue;
			last.at = sprite;
			last.bytes.assign(sprite, sprite + size);
			for (uint16 n : _expected) {
				if (_seen.count(n))
					continue;
				if (cpt(Sky::kCptFoster)->logic == kLogicChoose && c->getToFlag == n) {
					_seen.insert(n);
					continue;
				}
				for (const Layout &l : layouts) {
					Sky::RenderedText r = _engine->text()->renderText(n, nullptr, l.centre, l.width, 255);
					if (sameInk(sprite, r.textData))
						_seen.insert(n);
					free(r.textData);
				}
			}
		}
	}
	static bool sameInk(const byte *a, const byte *b) {
		const uint32 w = READ_LE_UINT16(a + Sky::kHeaderWidth), h = READ_LE_UINT16(a + Sky::kHeaderHeight);
		if (!b || w != READ_LE_UINT16(b + Sky::kHeaderWidth) || h != READ_LE_UINT16(b + Sky::kHeaderHeight))
			return false;
		for (uint32 i = 0; i < w * h; i++)
			if ((a[Sky::kDataFileHeaderSize + i] != 0) != (b[Sky::kDataFileHeaderSize + i] != 0))
				return false;
		return true;
	}

	// The variable whose value is the byte offset of the objects the menu bar lists, and the
	// logic mode of a compact whose player chooses a line to say.
	enum { kVarMenuList = 99, kLogicChoose = 12 };
	// The widths the game lays speech, looks and a terminal's lines out in.
	enum { kSpeechWidth = 128, kLookWidth = 240, kTerminalWidth = 220 };
	std::vector<uint16> _expected;
	std::set<uint16> _seen;
	struct LastSprite {
		const byte *at = nullptr;
		std::vector<byte> bytes;
	};
	std::map<uint16, LastSprite> _lastSprite; // text compact -> the sprite last matched
	uint32 _frameStart = 0; // virtual time at which the running frame began
	int _stuck = 0;         // frames that waited for input they never got (the afterTick counts)
	int _calmFrames = 10;   // frames in a row the player may act before a step is over
	int _lastX = 160, _lastY = 100;
};

} // End of namespace SkyTest

#endif
