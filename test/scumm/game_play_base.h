// What every SCUMM play test does: steps taken frame by frame, the pointer and the keys, the
// main menu's save and load, and the pixels of a screen of the game's width.
#ifndef TEST_SCUMM_GAME_PLAY_BASE_H
#define TEST_SCUMM_GAME_PLAY_BASE_H

#include "gui/ListWidget.h"
#include "gui/newgui.h"
#include "scumm/actor.h"
#include "scumm/dialogs.h"
#include "scumm/scumm.h"
#include "support/scumm/image.h"

#include "dialog_driver.h"
#include "scumm_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ScummTest {
namespace game_play {

// Steps of play, each taken at the first frame at which it is ready and no input waits.
class Director {
public:
	explicit Director(TestSupport::RecordingSystem &system) : _system(system) {
		_system.events.clear();
		_system.onUpdateScreen = [this]() { frame(); };
	}
	~Director() {
		_system.onUpdateScreen = nullptr;
		_system.events.clear();
	}

	// ready null: the next frame.
	void then(const std::string &what, std::function<bool()> ready, std::function<void()> act) {
		_steps.push_back(Step{what, ready, act});
	}
	std::function<void()> everyFrame;
	bool finished() const { return _next == _steps.size(); }
	const std::string &waitingFor() const { return _steps[_next].what; }
	int frames = 0;

private:
	struct Step {
		std::string what;
		std::function<bool()> ready;
		std::function<void()> act;
	};
	TestSupport::RecordingSystem &_system;
	std::vector<Step> _steps;
	size_t _next = 0;
	int _waited = 0;

	void frame() {
		++frames;
		if (everyFrame)
			everyFrame();
		if (_next >= _steps.size() || !_system.events.empty())
			return;
		Step &step = _steps[_next];
		if (step.ready && !step.ready()) {
			// About a minute and a half of game time: the step never came.
			if (++_waited == 1500) {
				ADD_FAILURE() << "never came: " << step.what;
				_next = _steps.size();
				if (_system.overlayVisible)
					g_gui.closeTopDialog();
				OSystem::Event quit;
				quit.type = OSystem::kEventQuit;
				_system.pushEvent(quit);
			}
			return;
		}
		_waited = 0;
		++_next;
		if (step.act)
			step.act();
	}
};

// Each game's builder has its own Place and Area: the helpers take any of them.
template <class P>
using IfPlace = decltype(std::declval<const P &>().x, std::declval<const P &>().y, void());

class PlayFixture : public ScummFixture {
protected:
	virtual const char *target() const = 0;
	virtual int screenWidth() const { return 320; }

	Scumm::ScummEngine *start() {
		_e = create(target());
		if (!_e)
			return nullptr;
		EXPECT_EQ(_e->init(*_detector), 0);
		withoutConsole(_e);
		return _e;
	}
	Scumm::ScummEngine *_e = nullptr;
	// A session of play: the game started on the folder and run until it quits.
	bool runSession(Director &d, const Scumm::Actor *&ego) {
		if (!start()) {
			ADD_FAILURE() << "the game does not start";
			return false;
		}
		ego = &_e->_actors[1];
		EXPECT_EQ(_e->run(), 0);
		EXPECT_TRUE(d.finished()) << "stopped waiting for " << d.waitingFor();
		return d.finished();
	}

	uint8_t pixel(int x, int y) const { return _system->screen[(size_t)y * screenWidth() + x]; }
	// Pixels of a colour in an area of the screen.
	template <class A>
	int ink(uint8_t colour, const A &a) const {
		int n = 0;
		for (int y = a.y; y < a.y + a.height; y++)
			for (int x = a.x; x < a.x + a.width; x++)
				n += pixel(x, y) == colour;
		return n;
	}
	// The rectangle that a colour's pixels cover within an area.
	template <class A>
	A inkArea(uint8_t colour, const A &within) const {
		int x0 = within.x + within.width, x1 = within.x - 1, y0 = within.y + within.height, y1 = within.y - 1;
		for (int y = within.y; y < within.y + within.height; y++)
			for (int x = within.x; x < within.x + within.width; x++)
				if (pixel(x, y) == colour) {
					x0 = std::min(x0, x);
					x1 = std::max(x1, x);
					y0 = std::min(y0, y);
					y1 = std::max(y1, y);
				}
		A a = within;
		a.x = x0;
		a.y = y0;
		a.width = x1 - x0 + 1;
		a.height = y1 - y0 + 1;
		return a;
	}
	// The ego's rectangle (feet at its bottom middle), with a pixel to spare on each side.
	static bool onEgo(const Scumm::Actor *ego, int x, int y, int width, int height) {
		return ego && std::abs(x - ego->_pos.x) <= width / 2 + 1 && y >= ego->_pos.y - height - 1 && y <= ego->_pos.y + 1;
	}
	// The part of a picture in an area.
	template <class A>
	static ScummTestData::Picture cut(const ScummTestData::Picture &all, const A &a) {
		ScummTestData::Picture part(a.width, a.height);
		for (int y = 0; y < a.height; y++)
			for (int x = 0; x < a.width; x++)
				part.at(x, y) = all.at(a.x + x, a.y + y);
		return part;
	}
	// The pixels of a room picture that an image in an area changes, outside what hidden(x, y)
	// says is covered.
	template <class A, class Hidden>
	static int imageChange(const ScummTestData::Picture &all, const ScummTestData::Picture &image, const A &a, Hidden hidden) {
		int n = 0;
		for (int y = 0; y < a.height; y++)
			for (int x = 0; x < a.width; x++)
				n += image.at(x, y) != all.at(a.x + x, a.y + y) && !hidden(a.x + x, a.y + y);
		return n;
	}
	// The platform's palette holds the game's colours.
	void expectPalette(const std::string &rgb, std::initializer_list<int> colours) const {
		for (int c : colours)
			for (int k = 0; k < 3; k++)
				EXPECT_EQ(_system->palette[c * 4 + k], (uint8_t)rgb[c * 3 + k]) << "colour " << c;
	}

	template <class P, class = IfPlace<P>>
	void move(const P &p) { _system->pushMouse(OSystem::kEventMouseMove, p.x, p.y); }
	template <class P, class = IfPlace<P>>
	void click(const P &p) {
		_system->pushMouse(OSystem::kEventLButtonDown, p.x, p.y);
		_system->pushMouse(OSystem::kEventLButtonUp, p.x, p.y);
	}
	void click(const GUI::Widget *w) { clickXY(w->getAbsX() + w->_w / 2, w->getAbsY() + w->_h / 2); }
	void press(int key) { _system->pushKey(key, (uint16)key); }
	// The middle of a row of a list on the screen.
	void clickRow(const GUI::ListWidget *list, int row) {
		const int h = g_gui.getFontHeight() + 2; // the list's line height
		clickXY(list->getAbsX() + list->_w / 2, list->getAbsY() + 1 + row * h + h / 2);
	}
	void clickXY(int x, int y) {
		_system->pushMouse(OSystem::kEventLButtonDown, x, y);
		_system->pushMouse(OSystem::kEventLButtonUp, x, y);
	}

	// Steps: move onto a thing, then click it once the screen answered the move (null: at
	// the next frame).
	template <class Where>
	void moveAndClick(Director &d, const std::string &what, Where where, std::function<bool()> answered = nullptr) {
		d.then("the pointer onto " + what, nullptr, [=]() { move(where()); });
		d.then("the screen answers the pointer on " + what, answered, [=]() { click(where()); });
	}
	// A step: the button of the main menu once the menu shows.
	void menuButton(Director &d, const char *label) {
		d.then(std::string("the main menu's ") + label, [=]() { return _e->_mainMenu && _e->_mainMenu->isVisible(); },
		       [=]() { click(findButton(_e->_mainMenu, label)); });
	}

	// The main menu's save or load chooser, with its list and its choose button: the plain
	// one on a narrow overlay, the one with the save's picture on a wide one.
	struct Chooser {
		GUI::Dialog *dialog = nullptr;
		GUI::ListWidget *list = nullptr;
		GUI::ButtonWidget *choose = nullptr;
		bool shown() const { return dialog && dialog->isVisible(); }
	};
	static Chooser chooser(Scumm::ScummEngine *e, bool save) {
		Chooser c;
		auto *menu = static_cast<Scumm::MainMenuDialog *>(e->_mainMenu);
		if (!menu)
			return c;
		Scumm::BaseSaveLoadChooser *base = save ? menu->_saveDialog : menu->_loadDialog;
		if (auto *plain = dynamic_cast<Scumm::SaveLoadChooser *>(base)) {
			c.dialog = plain;
			c.list = plain->list();
			c.choose = plain->chooseButton();
		} else if (auto *wide = dynamic_cast<Scumm::SaveLoadChooserEx *>(base)) {
			c.dialog = wide;
			c.list = wide->_list;
			c.choose = wide->_chooseButton;
		}
		return c;
	}
	Chooser _saver, _loader;
	// Steps, once the main menu was asked for: its Save, the first row named "Key in hand"
	// and saved into the game's folder, the menu again and its Quit.
	void saveAndQuit(Director &d) {
		menuButton(d, "Save");
		d.then("the save chooser", [this]() { return chooser(_e, true).shown(); }, [this]() {
			_saver = chooser(_e, true);
			EXPECT_FALSE(_saver.choose->isEnabled()) << "nothing to save into yet";
			clickRow(_saver.list, 0);
		});
		d.then("the first row is edited", [this]() { return _saver.list->isEditing(); }, [this]() {
			for (char c : std::string("Key in hand"))
				press(c);
			click(_saver.choose);
		});
		d.then("back in the game", [this]() { return !_system->overlayVisible && _e->_pendingSaveLoad == 0; }, [this]() {
			EXPECT_TRUE(_game->exists(std::string(target()) + ".s01")) << "saved into the game's folder";
			press(319);
		});
		menuButton(d, "Quit");
	}
	// The end of a first session, once the main menu was asked for: the save and the quit,
	// the session run with them, and its engine let go for the next one.
	bool saveAndRun(Director &d, const Scumm::Actor *&ego) {
		saveAndQuit(d);
		if (!runSession(d, ego))
			return false;
		ego = nullptr;
		_e = nullptr;
		return true;
	}
	// Steps, once the main menu was asked for: its Load, and the save of "Key in hand" chosen
	// from row 1.
	void load(Director &d) {
		menuButton(d, "Load");
		d.then("the load chooser", [this]() { return chooser(_e, false).shown(); }, [this]() {
			_loader = chooser(_e, false);
			ASSERT_GT(_loader.list->getList().size(), 1u);
			EXPECT_STREQ(_loader.list->getList()[1].c_str(), "Key in hand") << "slot 1 in row 1";
			clickRow(_loader.list, 1);
		});
		d.then("the row chosen", [this]() { return _loader.choose && _loader.choose->isEnabled(); },
		       [this]() { click(_loader.choose); });
	}
};

} // namespace game_play
} // End of namespace ScummTest

#endif
