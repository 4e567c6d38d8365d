// The debugger console: its nine commands run as typed lines with their output read
// back, the script trace and sfPutString in its text, and a scene change typed on the
// keyboard into the open console.
#include "saga/console.h"
#include "saga/scene.h"
#include "saga/script.h"
#include "support/line_debugger.h"

#include "actor_fixture.h"

namespace console_test {

using namespace SagaTest;
using SagaData::ScriptAssembler;

typedef TestSupport::LineDebugger<Saga::Console, Saga::SagaEngine> LineConsole;

class SagaConsoleTest : public SagaActorSceneTest {
protected:
	void enterWith(const ActorScene &layout = ActorScene()) {
		enter(layout);
		delete vm()->_console;
		console = new LineConsole(vm());
		vm()->_console = console;
	}
	LineConsole *console = nullptr;
};

TEST_F(SagaConsoleTest, HelpWrapsAt38Columns) {
	enterWith();
	EXPECT_EQ("Commands are:\n"
	          "continue exit quit help actor_walk_to\n"
	          "anim_info scene_change\n"
	          "action_map_info object_map_info\n"
	          "\n"
	          "Variables are:\n"
	          "\n",
	          console->run("help"));
}

TEST_F(SagaConsoleTest, CommandsUsageAndTheirEffects) {
	enterWith();
	struct Case {
		const char *line;
		const char *output; // empty: only what the command's own effect prints
		bool open;
	} cases[] = {
		{ "scene_change", "Usage: scene_change <Scene number>\n", true },
		{ "scene_change 1 2", "Usage: scene_change <Scene number>\n", true },
		{ "scene_change 0", "Invalid scene number.\n", true },
		{ "scene_change 900", "Invalid scene number.\n", true },
		{ "actor_walk_to 1 2", "Usage: actor_walk_to <Actor id> <lx> <ly>\n", true },
		{ "actor_walk_to 5 10 10", "Actor::cmActorWalkTo Invalid actorId 0x5.\n", true },
		{ "anim_info", "There are 0 animations loaded:\n", true },
		{ "object_map_info", "0 zone(s) loaded.\n\n", true },
		{ "action_map_info", "0 zone(s) loaded.\n\n", true },
		{ "continue", "", false },
		{ "exit", "", false },
		{ "quit", "", false },
	};
	for (const Case &c : cases) {
		bool open = !c.open;
		EXPECT_EQ(c.output, console->run(c.line, &open)) << c.line;
		EXPECT_EQ(c.open, open) << c.line;
	}
}

TEST_F(SagaConsoleTest, SceneChangeAndWalkTo) {
	enterWith();
	bool open = false;
	console->run("scene_change 3", &open);
	EXPECT_TRUE(open);
	EXPECT_EQ(3, vm()->_scene->currentSceneNumber());
	console->run("actor_walk_to 1 200 100");
	EXPECT_EQ(Saga::kActionWalkShort, rif()->_currentAction);
}

TEST_F(SagaConsoleTest, TheScriptTraceAndPutStringAppearInTheText) {
	ActorScene layout;
	ScriptAssembler a(false, SagaData::moduleCodeBase(2));
	a.enter(0).op("opReturnV");
	const int entry1 = a.here();
	a.enter(0).strlit(1).ccall("sfPutString", 1, false).op("opReturnV");
	layout.module.code = SagaData::makeModule({ SagaData::moduleCodeBase(2), entry1 }, 4, a.code(), false);
	layout.module.strings = { "zero", "hello console" };
	enterWith(layout);
	script()->createThread(0, 1);
	for (int i = 0; i < 5; i++)
		script()->stepThreads(0);
	const std::string text = console->all();
	EXPECT_NE(std::string::npos, text.find("sfPutString: hello console\n")) << text;
	EXPECT_NE(std::string::npos, text.find("opStrlit\n")) << text;
	EXPECT_NE(std::string::npos, text.find("opCcallV\n")) << text;
}

// The keys open the console at the next pass; a typed "scene_change 3" changes the scene
// and "exit" closes it again.
TEST_F(SagaConsoleTest, ASceneChangeTypedIntoTheOpenConsole) {
	enter(ActorScene());
	harness->system.pushKey('d', 'd', OSystem::kKeyFlagCtrl);
	harness->steps(1);
	ASSERT_TRUE(vm()->_console->isAttached());
	typeIntoConsole(harness->system, { "scene_change 3", "exit" });
	harness->steps(1);
	EXPECT_FALSE(vm()->_console->isAttached());
	EXPECT_EQ(3, vm()->_scene->currentSceneNumber());
}

} // End of namespace console_test
