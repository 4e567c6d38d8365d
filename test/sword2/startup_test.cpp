// The start menu: the screen managers of "startup.inf", their start points and starting
// the game from one.
#include "sword2/logic.h"
#include "sword2/resman.h"

#include "sword2_fixture.h"

namespace Sword2Test {
namespace {

using namespace Sword2Data;

// Starts the engine on small built games with varying startup.inf texts and checks the result: the
// number of screen managers, the list of start points, the warnings on stderr and the script
// variables. The fixture only prepares the surroundings, so a test edits its Game first and then
// calls start(), which writes the game and initialises the engine.
class Sword2StartupTest : public Sword2Fixture {};

struct StartupCase {
	const char *what;
	std::string file;
	// The numbers expected in file order; the engine's count is checked against the size, and the
	// entries of 949 give the expected start points.
	std::vector<uint32> managers;
	const char *warning; // or null
};

TEST_F(Sword2StartupTest, StartupInfGivesOneNumberPerLine) {
	std::string hundredAndOne;
	for (int i = 0; i < 101; i++)
		hundredAndOne += "949\n";
	// A line's digits are joined and other characters dropped, so " 9x4 9" gives 949. A line
	// counts only with its line feed: the final 56 is lost, while an empty line gives 0.
	const std::vector<StartupCase> cases = {
	    {"crlf and a last line without lf", "12\r\n34\r\n56", {12, 34}, "Start menu resource 12 invalid"},
	    {"an empty line", "949\n\n", {949, 0}, "Start menu resource 0 invalid"},
	    {"spaces and letters", " 9x4 9\r\n", {949}, nullptr},
	    {"more than 100 lines", hundredAndOne, std::vector<uint32>(100, 949), "MAX_starts exceeded"},
	};
	for (const StartupCase &c : cases) {
		SCOPED_TRACE(c.what);
		Game g = smallGame();
		g.startupInf = c.file;
		testing::internal::CaptureStderr();
		start(g);
		const std::string err = testing::internal::GetCapturedStderr();
		ASSERT_EQ(_engine->_totalScreenManagers, c.managers.size());
		uint32 valid = 0;
		for (uint32 m : c.managers)
			valid += m == 949 ? 1 : 0;
		EXPECT_EQ(_engine->_totalStartups, valid);
		if (c.warning) {
			EXPECT_NE(err.find(c.warning), std::string::npos) << err;
		}
		// Without this, make() would construct the next engine while the old one still exists.
		_engine.reset();
	}
}

TEST_F(Sword2StartupTest, WithoutStartupInfTheGameStillRuns) {
	Game g = smallGame();
	g.startupInf.clear();
	testing::internal::CaptureStderr();
	start(g);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot open startup.inf - the debugger won't have a start menu"),
	          std::string::npos);
	EXPECT_EQ(_engine->_totalStartups, 0u);
	EXPECT_EQ(_engine->_logic->readVar(kVarScreenManager), 949);
}

TEST_F(Sword2StartupTest, ALongNameKeeps99Characters) {
	Game g = smallGame();
	ScriptObject sm;
	sm.beginScript();
	sm.code.pushInt(4).pushString(std::string(150, 'a')).call("fnRegisterStartPoint", 2).end();
	sm.beginScript();
	sm.code.end();
	g.addScreenManager(951, "long", sm);
	g.startupInf = "951\n";
	start(g);
	ASSERT_EQ(_engine->_totalStartups, 1u);
	EXPECT_EQ(std::string(_engine->_startList[0].description), std::string(99, 'a'));
	EXPECT_EQ(_engine->_startList[0].res, 951u);
	EXPECT_EQ(_engine->_startList[0].key, 4u);
}

TEST_F(Sword2StartupTest, RunStartBeginsAgainFromTheStartPoint) {
	start(smallGame());
	for (int i = 0; i < 10; i++)
		_engine->runMainLoopPass();
	ASSERT_EQ(_engine->_startList[1].res, (uint32)kBootScreenManager);
	// Loads resource 200 and leaves it without a user, so the null pointer checked below shows
	// that runStart dropped it.
	_engine->_resman->openResource(200);
	_engine->_resman->closeResource(200);
	_engine->runStart(1);
	EXPECT_EQ(_engine->_logic->readVar(kVarScreenManager), kBootScreenManager);
	EXPECT_EQ(_engine->_logic->currentRunList(), (uint32)kBootRunList);
	// Everything but the globals and the player left memory; those came back.
	EXPECT_EQ(_engine->_resman->resList()[200].ptr, nullptr);
	EXPECT_EQ(_engine->_resman->resList()[1].refCount, 1);
	EXPECT_EQ(_engine->_resman->resList()[8].refCount, 1);
	// The globals come back as the file has them, so the count starts again.
	EXPECT_EQ(_engine->_logic->readVar(kVarCounter), 0);
	_engine->runMainLoopPass();
	EXPECT_EQ(_engine->_logic->readVar(kVarSecondSession), 1);
}

} // End of anonymous namespace
} // End of namespace Sword2Test
