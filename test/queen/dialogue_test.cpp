// Joe's options on the panel during a conversation: how long options are split over lines,
// the word order of the Hebrew version, the option zones, the scroll arrows and the keys.
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/logic.h"
#include "queen/queen.h"

#include "script_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QueenTest;

namespace {

enum { kGuardObject = 3 };

// What the panel shows of the options at one moment.
struct Layout {
	std::string text[4]; // rows 1..4 (y 156, 166, 176, 186)
	int x[4];
	int zoneAt[4];       // the panel zone under x 100 on rows 1..4 (y 11, 21, 31, 41)
	int arrowZoneAt[4];  // the same under x 310
	Queen::Box zone[5];  // zones 1..4 as set
	bool up, down;       // the scroll arrows shown
};

class QueenDialogue : public ::testing::Test {
protected:
	void make(const char *version, const Dog &d) {
		harness.reset();
		World w = smallWorld();
		w.objects[kGuardObject - 1][6] = 0x200; // one can talk to the guard
		std::map<std::string, std::string> e = smallWorldEntries(w, version);
		e["TEST.DOG"] = makeDog(d);
		folder.reset(new GameFolder(e, version));
		harness.reset(new EngineHarness(folder->dir.path(), false, &platform));
		logic()->start();
		logic()->entryObj(1);
		vm()->mainLoopStep();
		ASSERT_EQ(1, logic()->currentRoom());
	}
	void TearDown() override {
		platform.onIdle = nullptr;
		harness.reset();
	}
	Queen::QueenEngine *vm() { return harness->engine; }
	Queen::Logic *logic() { return vm()->logic(); }

	Layout layout() {
		Layout l;
		Queen::Display *d = vm()->display();
		Queen::Grid *g = vm()->grid();
		for (int r = 0; r < 4; ++r) {
			l.text[r] = d->lineText((uint16)(156 + 10 * r));
			l.x[r] = l.text[r].empty() ? 0 : d->lineX((uint16)(156 + 10 * r));
			l.zoneAt[r] = g->findZoneForPos(Queen::GS_PANEL, 100, (uint16)(150 + 11 + 10 * r));
			l.arrowZoneAt[r] = g->findZoneForPos(Queen::GS_PANEL, 310, (uint16)(150 + 11 + 10 * r));
		}
		// the boxes of the option zones found (a zone not set cannot be read)
		for (int r = 0; r < 4; ++r)
			if (l.zoneAt[r] >= 1 && l.zoneAt[r] <= 4)
				l.zone[l.zoneAt[r]] = g->zone(Queen::GS_PANEL, (uint16)l.zoneAt[r]);
		l.up = vm()->graphics()->bob(Queen::Graphics::ARROW_BOB_UP)->active;
		l.down = vm()->graphics()->bob(Queen::Graphics::ARROW_BOB_DOWN)->active;
		return l;
	}

	// Runs the conversation; each time the panel shows a new set of options its layout is
	// kept and the next of the answers is given (events pushed then).
	std::vector<Layout> converse(const std::vector<std::function<void()>> &answers) {
		std::vector<Layout> seen;
		int idle = 0;
		platform.onIdle = [&]() {
			if (++idle > 20000) {
				ADD_FAILURE() << "the conversation never ended";
				vm()->quitGame();
				return;
			}
			if (vm()->display()->lineText(156)[0] == 0)
				return;
			const Layout l = layout();
			if (!seen.empty() && seen.back().text[0] == l.text[0] && seen.back().text[1] == l.text[1])
				return;
			seen.push_back(l);
			if (seen.size() <= answers.size())
				answers[seen.size() - 1]();
		};
		char next[20] = "x";
		logic()->startDialogue("test.dog", kGuardObject, next);
		platform.onIdle = nullptr;
		return seen;
	}

	void clickPanel(int x, int y) {
		platform.pushMouse(OSystem::kEventMouseMove, x, 150 + y);
		platform.pushMouse(OSystem::kEventLButtonDown, x, 150 + y);
	}
	void key(char c) { platform.pushKey(c, (uint16)c); }

	HookedSystem platform;
	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

// Twenty five-letter words of capitals 6 pixels wide: 30 pixels a word, 4 a blank, so a
// line of n words is 34n - 4 wide: nine fill the first line's 302 exactly and eight the
// 278 of the following ones.
std::vector<std::string> words(int count, int letters) {
	static const char kLetters[] = "ABCDEFGHJKLMNOPQRSTUVWXYZ";
	std::vector<std::string> out;
	for (int i = 0; i < count; ++i)
		out.push_back(std::string((size_t)letters, kLetters[i % 25]));
	return out;
}

std::string join(const std::vector<std::string> &w, size_t from, size_t to) {
	std::string s;
	for (size_t i = from; i < to && i < w.size(); ++i)
		s += (s.empty() ? "" : " ") + w[i];
	return s;
}

// Three options: a long one (with a speak command after its text), "Bye" and "See you";
// each ends the conversation.
Dog threeOptions(const std::string &longText) {
	Dog d;
	d.dialogueKey = 3;
	std::array<DogNode, 6> level{};
	level[0] = { 1, 0, 0, 0 };
	level[1] = { 10, -1, 0, 0 };
	level[2] = { 11, -1, 0, 0 };
	level[3] = { 12, -1, 0, 0 };
	d.levels = { level };
	d.joeLines = { { 10, longText }, { 11, "Bye" }, { 12, "See you" } };
	d.personLines = { { 1, "Hello Joe" }, { 12, "Take care" } };
	return d;
}

void expectBox(const Queen::Box &b, int x1, int y1, int x2, int y2, const std::string &what) {
	EXPECT_EQ(x1, b.x1) << what;
	EXPECT_EQ(y1, b.y1) << what;
	EXPECT_EQ(x2, b.x2) << what;
	EXPECT_EQ(y2, b.y2) << what;
}

} // End of anonymous namespace

TEST_F(QueenDialogue, OptionsAreWrappedAndLaidOutByLanguage) {
	const std::vector<std::string> w = words(20, 5);
	const std::string all = join(w, 0, 20);
	struct Case {
		const char *version;
		std::string rows[4]; // the first layout
		int x[4];
	} cases[] = {
		// English: one line whatever its width, cut at the speak command
		{ "CEM10", { all, "Bye", "See you", "" }, { 1, 1, 1, 0 } },
		// German: reading order, nine words, then eight, indented
		{ "CGM10", { join(w, 0, 9), join(w, 9, 17), join(w, 17, 20), "Bye" }, { 1, 24, 24, 1 } },
		// Hebrew: the words are taken from the end, so the first line ends the text
		{ "CHM10", { join(w, 11, 20), join(w, 3, 11), join(w, 0, 3), "Bye" }, { 1, 24, 24, 1 } },
	};
	for (const Case &c : cases) {
		const std::string v = c.version;
		make(c.version, threeOptions(all + "*03"));
		const bool english = v == "CEM10";
		TraceCapture trace;
		std::vector<Layout> seen;
		if (english) {
			seen = converse({ [&] { key('3'); } });
		} else {
			// the down arrow, then the second option shown (the third of the tree)
			seen = converse({ [&] { clickPanel(311, 37); }, [&] { key('2'); } });
		}
		const std::vector<std::string> said = trace.sentences();
		ASSERT_EQ(english ? 1u : 2u, seen.size()) << v;
		const Layout &l = seen[0];
		for (int r = 0; r < 4; ++r) {
			EXPECT_EQ(c.rows[r], l.text[r]) << v << " row " << r + 1;
			EXPECT_EQ(c.x[r], l.x[r]) << v << " row " << r + 1;
		}
		if (english) {
			expectBox(l.zone[1], 0, 6, 319, 16, v + " zone 1");
			expectBox(l.zone[3], 0, 26, 319, 36, v + " zone 3");
			const int zones[4] = { 1, 2, 3, 0 };
			for (int r = 0; r < 4; ++r) {
				EXPECT_EQ(zones[r], l.zoneAt[r]) << v << " row " << r + 1;
				EXPECT_EQ(zones[r], l.arrowZoneAt[r]) << v << " row " << r + 1;
			}
			EXPECT_FALSE(l.up || l.down) << v;
		} else {
			// the long option spans three rows, "Bye" the fourth; "See you" has no room
			expectBox(l.zone[1], 0, 6, 302, 36, v + " zone 1");
			expectBox(l.zone[2], 0, 36, 302, 46, v + " zone 2");
			const int zones[4] = { 1, 1, 1, 2 };
			const int arrows[4] = { 5, 5, 6, 6 };
			for (int r = 0; r < 4; ++r) {
				EXPECT_EQ(zones[r], l.zoneAt[r]) << v << " row " << r + 1;
				EXPECT_EQ(arrows[r], l.arrowZoneAt[r]) << v << " row " << r + 1;
			}
			EXPECT_FALSE(l.up) << v;
			EXPECT_TRUE(l.down) << v;

			// scrolled by one option: "Bye" and "See you" from the top, the up arrow only
			const Layout &s = seen[1];
			EXPECT_EQ("Bye", s.text[0]) << v;
			EXPECT_EQ("See you", s.text[1]) << v;
			EXPECT_EQ("", s.text[2]) << v;
			const int zones2[4] = { 2, 3, 0, 0 };
			for (int r = 0; r < 4; ++r)
				EXPECT_EQ(zones2[r], s.zoneAt[r]) << v << " row " << r + 1;
			EXPECT_TRUE(s.up) << v;
			EXPECT_FALSE(s.down) << v;
		}
		// the key picked the third option of the tree either way
		ASSERT_LE(2u, said.size()) << v;
		EXPECT_EQ("See you", said[said.size() - 2]) << v;
		EXPECT_EQ("Take care", said.back()) << v;
	}
}

TEST_F(QueenDialogue, AnOptionKeepsAtMostFiveLines) {
	// 51 four-letter words: 28n - 4 wide, ten to a line of either limit; the last word has
	// no sixth line to go to
	const std::vector<std::string> w = words(51, 4);
	const std::string all = join(w, 0, 51);
	ASSERT_GE(255u, all.size());
	for (const char *version : { "CGM10", "CHM10" }) {
		const bool hebrew = version[1] == 'H';
		make(version, threeOptions(all));
		TraceCapture trace;
		const std::vector<Layout> seen = converse({ [&] { key('2'); } });
		ASSERT_EQ(1u, seen.size()) << version;
		const Layout &l = seen[0];
		expectBox(l.zone[1], 0, 6, 302, 56, version);
		for (int r = 0; r < 4; ++r) {
			const size_t from = hebrew ? (size_t)(41 - 10 * r) : (size_t)(10 * r);
			EXPECT_EQ(join(w, from, from + 10), l.text[r]) << version << " row " << r + 1;
		}
		EXPECT_TRUE(l.down) << version;
		const std::vector<std::string> said = trace.sentences();
		EXPECT_EQ("Bye", said.back()) << version;
	}
}

TEST_F(QueenDialogue, AClickOnAnOptionChoosesIt) {
	make("CGM10", threeOptions("Tell me more"));
	TraceCapture trace(6);
	const std::vector<Layout> seen = converse({ [&] { clickPanel(100, 11); } });
	ASSERT_EQ(1u, seen.size());
	EXPECT_EQ("Tell me more", seen[0].text[0]);
	EXPECT_FALSE(seen[0].up || seen[0].down);
	EXPECT_TRUE(trace.has("Selected sentence 1")) << trace.text();
	const std::vector<std::string> said = trace.sentences();
	EXPECT_EQ("Tell me more", said.back());
	// the panel's option lines are gone afterwards
	EXPECT_STREQ("", vm()->display()->lineText(156));
	EXPECT_FALSE(vm()->graphics()->bob(Queen::Graphics::ARROW_BOB_DOWN)->active);
}
