// The end credits: the text laid out into left, right and centred items with the logo, the
// roll timed to music 309 with the logo shown, Escape, and missing or damaged files.
#include "common/build-variant.h"
#include "sword2/logic.h"
#include "sword2/mouse.h"
#include "sword2/screen.h"
#include "sword2/sound.h"

#include "support/sword2/audio.h"
#include "support/temp_dir.h"
#include "support/test_util.h"
#include "sword2_fixture.h"

#include <cstring>
#include <string>

namespace Sword2Test {
namespace credits_test {

using namespace Sword2Data;
using Sword2::CreditsLine;

// Holds a copy of the four CreditsLine fields the tests compare, so that a layout can still be
// checked after its lines are freed. The equality operator lets whole vectors be compared in one
// expectation.
struct Item {
	std::string str;
	int type;
	int32 top, height;
	bool operator==(const Item &o) const { return str == o.str && type == o.type && top == o.top && height == o.height; }
};

// GoogleTest finds this operator through the namespace of Item and prints readable items when a
// comparison fails, so it has to stay in the same namespace.
std::ostream &operator<<(std::ostream &os, const Item &i) {
	return os << "{" << i.str << ", " << i.type << ", " << i.top << ", " << i.height << "}";
}

// Runs the layout on text passed with its size, not as a terminated string, and turns the result
// into plain items. The function's return value, the row below the last line, goes to top when the
// caller asks for it.
std::vector<Item> layout(const std::string &text, int32 logoHeight, int32 *top = nullptr) {
	Common::Array<CreditsLine *> lines;
	const int32 t = Sword2::Screen::layoutCredits((const byte *)text.data(), (uint32)text.size(), logoHeight, lines);
	if (top)
		*top = t;
	std::vector<Item> items;
	for (int i = 0; i < lines.size(); i++) {
		// The text is copied into the item's own string first, because the next statement frees
		// the line it comes from.
		items.push_back({lines[i]->str, lines[i]->type, lines[i]->top, lines[i]->height});
		Sword2::Screen::freeCreditsLine(lines[i]);
	}
	return items;
}

// Types are 0 for left, 1 for centred and 2 for right. The first line is at row 400, a text line
// or a blank one takes 20 rows and the logo takes its height; the returned row is 20 further on.
// For "@\nAfter\n" with a logo of 200 that gives 400 + 200 + 20 + 20 = 640.
TEST(Sword2CreditsLayoutTest, LinesBecomeLeftRightAndCentredItems) {
	const struct {
		const char *what;
		std::string text;
		int32 logoHeight;
		std::vector<Item> want;
		int32 top;
	} cases[] = {
		{"role and name", "Role^Name\n", 0, {{"Role", 0, 400, 25}, {"Name", 2, 400, 25}}, 440},
		{"two centred lines and a gap", "One\r\nTwo\n\nThree\n", 0,
		 {{"One", 1, 400, 25}, {"Two", 1, 420, 25}, {"Three", 1, 460, 25}}, 500},
		{"a right part keeps the others left", "Left\n^Right\n", 0, {{"Left", 0, 400, 25}, {"Right", 2, 420, 25}}, 460},
		{"the logo moves the next line down", "@\nAfter\n", 200, {{"@", 1, 400, 200}, {"After", 1, 600, 25}}, 640},
		{"control characters are spaces", "a\tb\x01", 0, {{"a b ", 1, 400, 25}}, 440},
		{"empty", "", 0, {}, 420},
		{"a line past 79 characters goes on in the next", std::string(85, 'x') + "\n", 0,
		 {{std::string(79, 'x'), 1, 400, 25}, {std::string(6, 'x'), 1, 420, 25}}, 460},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		int32 top = 0;
		EXPECT_EQ(layout(c.text, c.logoHeight, &top), c.want);
		EXPECT_EQ(top, c.top);
	}
}

// The text as each build reads it from "credits.clu".
std::string creditsText(const std::string &file, bool older) {
	TestSupport::TempDir dir;
	dir.writeFile("credits.clu", file);
	// The build variant is global state, so it is put back right after the read, before an
	// expectation can fail.
	Common::setOlderBuild(older);
	byte *data = nullptr;
	uint32 size = 0;
	const bool found = Sword2::Screen::readCreditsText(dir.file("credits.clu").c_str(), data, size);
	Common::setOlderBuild(false);
	EXPECT_TRUE(found);
	// The explicit size keeps NUL bytes inside the text. The buffer came from the reader and is
	// the caller's to free, also when it is null.
	const std::string text(data ? (const char *)data : "", size);
	free(data);
	return text;
}

TEST(Sword2CreditsLayoutTest, TheOlderBuildReadsTheTextLineByLine) {
	// The length of 17 is needed because a plain C string would end at the NUL after "b". The
	// newer build must return these bytes unchanged, while the older one also adds a newline after
	// the unfinished "end".
	const std::string file = std::string("Role^Name\r\na\rb\0c\n", 17) + std::string(80, 'x') + "\nend";
	EXPECT_EQ(creditsText(file, false), file);
	// A lone CR and a NUL end lines there, and 79 characters fill the 80-byte buffer.
	EXPECT_EQ(creditsText(file, true), "Role^Name\na\nb\nc\n" + std::string(79, 'x') + "\nx\nend\n");
	EXPECT_EQ(layout(creditsText("One\rTwo\n", true), 0), layout("One\nTwo\n", 0));

	Common::setOlderBuild(true);
	byte *data = nullptr;
	uint32 size = 0;
	EXPECT_FALSE(Sword2::Screen::readCreditsText("no-such-credits.clu", data, size));
	Common::setOlderBuild(false);
}

TEST(Sword2CreditsLayoutTest, StepTimesUseSixtyFourBits) {
	// The time is start + length x step / steps: 1000 + 25000 x 500 / 1000 = 13500.
	EXPECT_EQ(Sword2::Screen::creditsStepTime(1000, 25000, 500, 1000), 13500u);
	// Twenty minutes of music over 10,000 steps: 1,200,000 x 9,999 passes 32 bits.
	EXPECT_EQ(Sword2::Screen::creditsStepTime(0, 1200000, 9999, 10000), 1199880u);
	// With no steps there is nothing to divide by, and the start time comes back unchanged.
	EXPECT_EQ(Sword2::Screen::creditsStepTime(7, 100, 0, 0), 7u);
}

// Stands in for the sound device and the user while playCredits blocks: the hook called after
// clock ticks pulls the mixer, looks for the logo and presses Escape at a set time.
class Sword2CreditsTest : public Sword2Fixture {
protected:
	void SetUp() override {
		Sword2Fixture::SetUp();
		_system.afterTick = [this] { tick(); };
	}
	void TearDown() override {
		// The hook captures this fixture, and in one test a local of the test body, so it goes
		// before anything else is taken down.
		_system.afterTick = nullptr;
		Sword2Fixture::TearDown();
	}
	Game creditsGame(bool withFiles = true, double musicSeconds = 12.0) {
		Game g = smallGame();
		// Sample 309 needs a table of 310 entries. Only 309, the credits music, and 5, a tune to
		// play beforehand, get sound.
		std::vector<ClusterSample> music(310);
		music[309].data = cluEncode(squareWave((size_t)(22050 * musicSeconds), 8000));
		music[5].data = cluEncode(squareWave(22050 * 4, 8000));
		g.files["music1.clu"] = sampleCluster(music, true);
		if (withFiles) {
			const std::string text = "Broken Sword\n\nDirector^Someone\nWriter^Another\n\n@\n\nThe End\n";
			g.files["credits.clu"] = Bytes(text.begin(), text.end());
			g.files["credits.bmp"] = creditsBmp(100, 50, 77);
		}
		return g;
	}
	void tick() {
		if (!_engine)
			return;
		std::vector<int16_t> out(441);
		// Pulling samples as the clock advances is what makes the music progress and end.
		static_cast<TestSupport::RecordingSystem *>(OSystem::instance())->mix((byte *)out.data(), (int)out.size() * 2);
		for (int16_t v : out)
			loud += v > 64 || v < -64;
		// Pixels are read only once the screen is tall enough for rows up to 435. A grid of 5
		// pixels cannot step over a logo of 100 x 50 in colour 77.
		if (_system.getHeight() >= 480 && _system.millis % 100 == 0) {
			for (int y = 40; y < 440; y += 5)
				for (int x = 270; x < 370; x += 5)
					logoSeen |= _system.pixel(x, y) == 77;
		}
		// Zero means no key is due; clearing the time makes Escape a single press.
		if (escapeAt && _system.millis >= escapeAt) {
			_system.pushKey(27, 27);
			escapeAt = 0;
		}
	}
	uint64_t loud = 0;
	bool logoSeen = false;
	uint32 escapeAt = 0;
};

TEST_F(Sword2CreditsTest, TheCreditsRollToTheEndOfTheirMusicAndGiveTheGameBack) {
	start(creditsGame(true, 30.0));
	// A looping tune is started first, so that its return after the credits can be checked below.
	_engine->_sound->streamCompMusic(5, true);
	const uint32 t0 = _system.millis;
	_engine->playCredits();
	const uint32 took = _system.millis - t0;
	// Thirty seconds of music: the scroll takes 27, until the music's own fade-out.
	EXPECT_GE(took, 27000u);
	EXPECT_LE(took, 30000u);
	EXPECT_TRUE(logoSeen);
	EXPECT_GT(loud, 100000u);
	EXPECT_FALSE(_engine->_sound->isSfxMute());
	EXPECT_FALSE(_engine->_sound->isSpeechMute());
	EXPECT_EQ(_engine->_sound->_loopingMusicId, 5u);
	EXPECT_EQ(_engine->_mouse->getPointerRes(), (uint32)Sword2::kNormalPointer);
}

TEST_F(Sword2CreditsTest, EscapeFadesOutWithoutWaitingForTheMusic) {
	start(creditsGame(true, 60.0));
	// The time is absolute, three seconds from now, because starting the game may already have
	// moved the clock.
	escapeAt = _system.millis + 3000;
	const uint32 t0 = _system.millis;
	_engine->playCredits();
	EXPECT_LT(_system.millis - t0, 6000u);
	EXPECT_EQ(_engine->_sound->_loopingMusicId, 0u);
	EXPECT_FALSE(_engine->_sound->isSfxMute());
}

TEST_F(Sword2CreditsTest, WithASoundDeviceThatPlaysNothingTheCreditsEndWhenTheirMusicsTimeHasPassed) {
	start(creditsGame(true, 4.0));
	const uint32 t0 = _system.millis;
	// Nothing pulls the mixer: the music never runs out by itself. A minute later the
	// program is asked to quit, which ends any wait.
	_system.afterTick = [&] {
		if (_system.millis - t0 == 60000)
			_system.pushMouse(OSystem::kEventQuit, 0, 0);
	};
	_engine->playCredits();
	// Shows that the credits ended by themselves and not through the quit event.
	EXPECT_FALSE(_engine->quitRequested());
	// The scroll takes its 25 ms a row whatever the music does; the wait for the music's
	// end its four seconds and one more.
	EXPECT_LT(_system.millis - t0, 25000u);
	EXPECT_FALSE(_engine->_sound->isSfxMute());
}

TEST_F(Sword2CreditsTest, MissingOrDamagedFilesEndTheCreditsCleanly) {
	{
		start(creditsGame(false));
		const std::string err = TestSupport::captureStderr([&] { _engine->playCredits(); });
		EXPECT_NE(err.find("Can't find credits.bmp"), std::string::npos);
		EXPECT_NE(err.find("Can't find credits.clu"), std::string::npos);
		EXPECT_FALSE(_engine->_sound->isSpeechMute());
		// The engine is destroyed before the loop below starts another game.
		_engine.reset();
	}
	const struct {
		const char *what;
		Bytes bmp;
	} bad[] = {{"short header", Bytes(10, 1)}, {"logo larger than the file", [] {
		                                            // The first four bytes at 0xFF make the header claim
		                                            // a logo far bigger than the data that follows.
		                                            Bytes b = creditsBmp(10, 10);
		                                            b[0] = 0xFF, b[1] = 0xFF, b[2] = 0xFF, b[3] = 0xFF;
		                                            return b;
	                                            }()}};
	for (const auto &c : bad) {
		SCOPED_TRACE(c.what);
		Game g = creditsGame(true, 2.0);
		g.files["credits.bmp"] = c.bmp;
		start(g);
		// The messages are captured but not compared; what counts is that the credits return and
		// leave the effects unmuted.
		TestSupport::captureStderr([&] { _engine->playCredits(); });
		EXPECT_FALSE(_engine->_sound->isSfxMute());
		_engine.reset();
	}
}

} // namespace credits_test
} // End of namespace Sword2Test
