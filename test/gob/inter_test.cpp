// The script interpreter: blocks, calls, conditionals, switches, loops, breaks and
// returns, and the string, key, TOT and data-file commands.
#include "gob_fixture.h"

#include "support/test_util.h"

namespace inter_test {

using namespace GobTest;

// Builds the expression "variable v plus one". The argument is the variable's index, not an
// amount, so assigning inc(1) to var(1) counts variable 1 up by one.
Expr inc(int v) { return {var((int16)v), op("+"), num(1)}; }

class GobInterTest : public ScriptFixture {
protected:
	// The base fixture is set up first. The game path and the default directory then both point at
	// the temporary folder with a trailing slash, so the data-file and map tests work on files
	// they wrote themselves.
	void SetUp() override {
		ScriptFixture::SetUp();
		snprintf(Gob::data_gamePath, sizeof(Gob::data_gamePath), "%s/", _dir.path().c_str());
		Common::File::addDefaultDirectory((_dir.path() + "/").c_str());
	}
	// The default directories are static state of Common::File and would outlive the fixture, so
	// they are reset here, while _dir still exists.
	void TearDown() override {
		ScriptFixture::TearDown();
		Common::File::resetDefaultDirectories();
	}
	// gtest builds a new fixture object for each test, so files written by one test are not seen
	// by the next. The folder exists before SetUp runs and until after TearDown.
	TestSupport::TempDir _dir;
};

// The end state matters here: a main block that has run out leaves the position null and the
// terminate flag 0, unlike a loadTot, which leaves the flag at 1.
TEST_F(GobInterTest, ABlockWithoutCommandsRunsNothing) {
	TotFile tot;
	tot.script.block([] {});
	run(tot);
	EXPECT_EQ(Gob::inter_execPos, nullptr);
	EXPECT_EQ(Gob::inter_terminate, 0);
}

// Covers a true condition without an else, a false one with an else, and a bare number as
// condition. The skipped branches hold real commands, so a wrong skip length would misread what
// follows, and variable 6 would not become 60.
TEST_F(GobInterTest, ConditionalsRunOneBranchAndConsumeTheirByte) {
	TotFile tot;
	ScriptAssembler &s = tot.script;
	s.block([&] {
		s.ifThen({num(1), op("=="), num(1)}, [&] { s.assign(var(1), num(10)); });
		s.ifThen({num(1), op("=="), num(2)}, [&] { s.assign(var(2), num(20)); }, [&] { s.assign(var(3), num(30)); });
		s.ifThen(num(1), [&] { s.assign(var(4), num(40)); }, [&] { s.assign(var(5), num(50)); });
		s.assign(var(6), num(60));
	});
	run(tot);
	EXPECT_EQ(cell(1), 10);
	EXPECT_EQ(cell(2), 0);
	EXPECT_EQ(cell(3), 30);
	EXPECT_EQ(cell(4), 40);
	EXPECT_EQ(cell(5), 0);
	EXPECT_EQ(cell(6), 60) << "the command after the conditionals runs";
}

// Value 2 is listed in the first and the second case and must give 22, not 21, so a later match
// wins. Value 3 matches no case and leaves the result to the default, if there is one.
TEST_F(GobInterTest, SwitchesRunTheLastMatchingCase) {
	struct Case {
		int32_t value;
		int32_t expected;
	} cases[] = {{2, 22}, {3, 0}, {5, 50}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		for (bool withDefault : {false, true}) {
			TotFile tot;
			ScriptAssembler &s = tot.script;
			s.block([&] {
				s.assign(var(0), num(c.value));
				// Left empty when withDefault is false, so the same switchOn call covers a switch
				// without a default body.
				ScriptAssembler::Body otherwise;
				if (withDefault)
					otherwise = [&] { s.assign(var(1), num(99)); };
				s.switchOn(var(0),
				           {{{num(1), num(2)}, [&] { s.assign(var(1), num(21)); }},
				            {{num(2)}, [&] { s.assign(var(1), num(22)); }},
				            {{num(5)}, [&] { s.assign(var(1), num(50)); }}},
				           otherwise);
				s.assign(var(2), num(1));
			});
			// With value 3 and no default the script does not assign variable 1. The passes for
			// value 2 have written 22 there, so it is cleared before the run.
			setCell(1, 0);
			run(tot);
			// An expected 0 marks a value without a matching case: value 3 gives 99 with the
			// default and 0 without it, while 2 and 5 ignore the default.
			EXPECT_EQ(cell(1), c.expected == 0 && withDefault ? 99 : c.expected);
			EXPECT_EQ(cell(2), 1);
		}
	}
}

TEST_F(GobInterTest, LoopsRunUntilTheirConditions) {
	TotFile tot;
	ScriptAssembler &s = tot.script;
	s.block([&] {
		// The repeat loop tests after its body: variable 1 goes 1, 2, 3, 4, 5 and stops once it is
		// at least 5. The while loop below tests first and ends when variable 2 reaches 7.
		s.repeatUntil([&] { s.assign(var(1), inc(1)); }, {var(1), op(">="), num(5)});
		s.whileDo({var(2), op("<"), num(7)}, [&] { s.assign(var(2), inc(2)); });
		// False from the start, so the body must be skipped whole. Variable 4 then shows that
		// execution resumes right behind it.
		s.whileDo({num(1), op("<"), num(0)}, [&] { s.assign(var(3), num(1)); });
		s.assign(var(4), num(1));
	});
	run(tot);
	EXPECT_EQ(cell(1), 5);
	EXPECT_EQ(cell(2), 7);
	EXPECT_EQ(cell(3), 0);
	EXPECT_EQ(cell(4), 1);
}

// The main block makes two calls with assignments after them, so each subroutine must hand control
// back. The subroutines test a break and a return as early exits, and the unassigned variables 4
// and 6 prove that the rest of each was skipped.
TEST_F(GobInterTest, BreaksLeaveLoopsOrTheirSubroutine) {
	TotFile tot;
	ScriptAssembler &s = tot.script;
	s.block([&] {
		// A break inside an if inside a loop body leaves only the loop.
		s.whileDo({var(1), op("<"), num(100)}, [&] {
			s.assign(var(1), inc(1));
			// Ends the loop at 3, far below the limit of 100, so a final value of 3 can come only
			// from this break.
			s.ifThen({var(1), op("=="), num(3)}, [&] { s.brk(); });
		});
		s.assign(var(2), num(77));
		s.call("sub");
		s.assign(var(5), num(5));
		s.call("ret");
		s.assign(var(7), num(7));
		s.cmd("break"); // outside any loop: nothing
		s.assign(var(9), num(9));
	});
	s.label("sub").block([&] {
		// A break directly in a loop body leaves up to the subroutine's main block.
		s.repeatUntil([&] {
			s.assign(var(3), inc(3));
			// The loop's own condition is the constant 0 and would not end it, so the break is the
			// sole way out. Variable 3 stays at 1 and the assignment of 44 is not reached.
			s.brk();
		}, num(0));
		s.assign(var(4), num(44));
	});
	s.label("ret").block([&] {
		// The return sits two ifs deep and must unwind both before it ends the subroutine, or
		// variable 6 would become 66.
		s.ifThen(num(1), [&] { s.ifThen(num(1), [&] { s.ret(); }); });
		s.assign(var(6), num(66));
	});
	run(tot);
	EXPECT_EQ(cell(1), 3);
	EXPECT_EQ(cell(2), 77);
	EXPECT_EQ(cell(3), 1);
	EXPECT_EQ(cell(4), 0);
	EXPECT_EQ(cell(5), 5) << "execution goes on after the call";
	EXPECT_EQ(cell(6), 0) << "a return in a nested block ends the subroutine";
	EXPECT_EQ(cell(7), 7);
	EXPECT_EQ(cell(9), 9);
}

// Nothing follows the call in the main block, so there is nothing to come back to. The called
// block still sees the caller's variables, 1 + 1 = 2, and the position ends null as after a plain
// main block.
TEST_F(GobInterTest, TheLastCallOfAMainBlockTransfersControl) {
	TotFile tot;
	ScriptAssembler &s = tot.script;
	s.block([&] {
		s.assign(var(1), num(1));
		s.call("next");
	});
	s.label("next").block([&] { s.assign(var(2), {var(1), op("+"), num(1)}); });
	run(tot);
	EXPECT_EQ(cell(2), 2);
	EXPECT_EQ(Gob::inter_execPos, nullptr);
}

TEST_F(GobInterTest, TheCommandCountCanChangeMidBlock) {
	TotFile tot;
	ScriptAssembler &s = tot.script;
	s.block([&] {
		// The block holds four commands. A count of 2 lets the two assignments behind this command
		// run, so the command itself is not part of the new count.
		s.cmd("setCmdCount").b(2);
		s.assign(var(1), num(1));
		s.assign(var(2), num(2));
		s.assign(var(3), num(3)); // past the new count
	});
	run(tot);
	EXPECT_EQ(cell(1), 1);
	EXPECT_EQ(cell(2), 2);
	EXPECT_EQ(cell(3), 0);
}

TEST_F(GobInterTest, StringCommandsWorkOnStringVariables) {
	TotFile tot;
	ScriptAssembler &s = tot.script;
	s.block([&] {
		// The expected "hello:world" shows the three changes prepareStr makes: outer blanks go,
		// letters become lower case and the slash becomes a colon.
		s.assign(strVar(10), str("  Hello/World "));
		s.cmd("prepareStr").r(strVar(10));
		s.assign(strVar(20), str("abc"));
		// Inserting at index 1 turns "abc" into "aXYbc". The cut then takes one character at index
		// 0 and leaves "XYbc", which the searches and the length below work on: "bc" is at 2, "zz"
		// gives -1 and the length is 4.
		s.cmd("insertStr").r(strVar(20)).e(str("XY")).v(num(1));
		s.cmd("cutStr").r(strVar(20)).v(num(0)).v(num(1));
		s.cmd("strstr").r(strVar(20)).e(str("bc")).r(var(1));
		s.cmd("strstr").r(strVar(20)).e(str("zz")).r(var(2));
		s.cmd("strlen").r(strVar(20)).r(var(3));
		s.assign(strVar(30), str("  -123abc"));
		// Leading blanks are skipped and the sign is kept, and the number ends at the first
		// character that is no digit, hence -123.
		s.cmd("strToLong").r(strVar(30)).r(var(4));
		s.cmd("million").r(var(5)).r(var(6));
	});
	run(tot);
	EXPECT_EQ(strVarText(10), "hello:world");
	EXPECT_EQ(strVarText(20), "XYbc");
	EXPECT_EQ(cell(1), 2);
	EXPECT_EQ(cell(2), -1);
	EXPECT_EQ(cell(3), 4);
	EXPECT_EQ(cell(4), -123);
	EXPECT_EQ(cell(5), 1000000);
	EXPECT_EQ(cell(6), 1000000);
}

TEST_F(GobInterTest, KeysAreStoredAsTheScriptsSeeThem) {
	const struct {
		int16 key;
		int32_t stored;
	} cases[] = {{0x011B, 27}, {0x4800, 11}, {0x4B00, 8}, {0x4D00, 9}, {0x5000, 10}, {0x1C0D, 13}, {0x3B00, 0x3B00}, {0, 0}};
	for (const auto &c : cases) {
		Gob::inter_storeKey(c.key);
		EXPECT_EQ(cell(0), c.stored) << c.key;
		// The value must stay within variable 0 and not spill into its neighbour.
		EXPECT_EQ(cell(1), 0);
	}
}

TEST_F(GobInterTest, KeyFunctionsWaitAndReadHeldKeys) {
	TotFile tot;
	ScriptAssembler &s = tot.script;
	s.block([&] {
		s.cmd("keyFunc").w(300);
		s.cmd("keyFunc").w(2);
	});
	// The clock starts at zero so that its value after the run is the time waited. The key events
	// are queued before the run, and key 13 goes down and up again, so it must leave no bit in the
	// final state.
	_system->millis = 0;
	for (int key : {273, 13, 32}) {
		OSystem::Event down;
		down.type = OSystem::kEventKeyDown;
		down.kbd.keycode = key;
		_system->pushEvent(down);
	}
	OSystem::Event up;
	up.type = OSystem::kEventKeyUp;
	up.kbd.keycode = 13;
	_system->pushEvent(up);
	run(tot);
	EXPECT_GE(_system->millis, 300u) << "mode 300 waits 300 ms";
	// 0x21 has two bits set, one for each key still held. The mask leaves any bits above the low
	// seven out of the comparison.
	EXPECT_EQ(cell(0) & 0x7F, 0x21) << "up and space held, Enter released";
}

// The command adds ".tot" to the name and raises the terminate flag, which stops the commands
// after it.
TEST_F(GobInterTest, LoadingATotNamesTheNextOne) {
	TotFile tot;
	tot.script.block([&] {
		tot.script.loadTot("b");
		tot.script.assign(var(1), num(1));
	});
	run(tot);
	EXPECT_STREQ(Gob::game_totToLoad, "b.tot");
	EXPECT_EQ(Gob::inter_terminate, 1);
	EXPECT_EQ(cell(1), 0) << "the TOT ends at once";

	TotFile named;
	// With 0x80 in the length byte the name comes from an expression worked out at run time, here
	// "sec" + "ond".
	named.script.block([&] { named.script.cmd("loadTot").b(0x80).e({str("sec"), op("+"), str("ond")}); });
	// The first run left the flag at 1, so it is cleared before another script starts.
	Gob::inter_terminate = 0;
	run(named);
	EXPECT_STREQ(Gob::game_totToLoad, "second.tot");

	TotFile longName;
	longName.script.block([&] { longName.script.loadTot("toolongname"); });
	// The name has 11 letters and ".tot" makes it 15. EXPECT_EXIT runs the statement in a child
	// process, so the exit does not end the test program.
	EXPECT_EXIT(run(longName), testing::ExitedWithCode(1), "next TOT name \"toolongname.tot\" is longer than 13");
}

// Negative offsets count from the end, with -1 as the end itself. "0123456789" becomes
// "0123456789AB", then -5 writes at 12 - 4 = 8 to give "01234567ABAB", and offset 1 gives
// "0AB34567ABAB".
TEST_F(GobInterTest, DataFilesPatchTheirBytes) {
	_dir.writeFile("save.dat", "0123456789");
	TotFile tot;
	ScriptAssembler &s = tot.script;
	s.block([&] {
		s.assign(strVar(50), str("AB"));
		s.writeData(str("save.dat"), strVar(50), 2, -1); // at the end
		// Later data commands report in variable 1 too, so the first result is copied away before
		// they run.
		s.assign(var(2), var(1));
		s.writeData(str("save.dat"), strVar(50), 2, -5); // 4 bytes before the end
		s.writeData(str("save.dat"), strVar(50), 2, 1);
		s.readData(str("save.dat"), strVar(60), 12, 0);
		s.cmd("checkData").e(str("save.dat")).r(var(3));
		s.cmd("checkData").e(str("none.dat")).r(var(4));
		s.writeData(str("new.dat"), strVar(50), 2, 0);
	});
	run(tot);
	EXPECT_EQ(cell(2), 0) << "variable 1 reports success";
	EXPECT_EQ(_dir.readFile("save.dat"), "0AB34567ABAB");
	// The 12 bytes read are the whole file and include no terminating zero, so the comparison is
	// limited to them.
	EXPECT_EQ(strVarText(60).substr(0, 12), "0AB34567ABAB");
	EXPECT_GE(cell(3), 0);
	EXPECT_LT(cell(4), 0);
	EXPECT_EQ(_dir.readFile("new.dat"), "AB");
}

TEST_F(GobInterTest, DataFilesStayInTheGameFolder) {
	// Covers parent and subfolder paths, a drive prefix, a backslash and the two special directory
	// names.
	const char *refused[] = {"../escape.dat", "sub/file.dat", "c:file.dat", "a\\b.dat", "..", "."};
	for (const char *name : refused) {
		SCOPED_TRACE(name);
		TotFile tot;
		ScriptAssembler &s = tot.script;
		s.block([&] {
			s.writeData(str(name), var(10), 4, 0);
			// Variable 1 is copied after each command because the next one reports there as well.
			// A refusal gives 1, where a successful write gives 0, and checkData answers -1 as for
			// a missing file.
			s.assign(var(2), var(1));
			s.readData(str(name), var(10), 4, 0);
			s.assign(var(3), var(1));
			s.cmd("checkData").e(str(name)).r(var(4));
		});
		const std::string err = TestSupport::captureStderr([&] { run(tot); });
		EXPECT_NE(err.find("refused"), std::string::npos);
		EXPECT_EQ(cell(2), 1);
		EXPECT_EQ(cell(3), 1);
		EXPECT_EQ(cell(4), -1);
	}
	EXPECT_FALSE(TestSupport::TempDir().exists("../escape.dat"));
}

TEST_F(GobInterTest, DataSizesStayInsideTheVariables) {
	// The file is larger than the 4000 bytes requested, so the variables, not the file, set the
	// limit. Only 24 bytes remain from variable 250 on.
	_dir.writeFile("big.dat", std::string(5000, 'x'));
	TotFile tot;
	ScriptAssembler &s = tot.script;
	s.block([&] {
		s.readData(str("big.dat"), var(250), 4000, 0);
		s.assign(var(2), var(1));
		// Writes back the range the read has just filled, so out.dat must hold exactly the 24 "x"
		// that fitted.
		s.writeData(str("out.dat"), var(250), 4000, 0);
		s.assign(var(3), var(1));
		s.writeData(str("past.dat"), var(300), 24, 0);
		s.assign(var(4), var(1));
	});
	const std::string err = TestSupport::captureStderr([&] { run(tot); });
	EXPECT_NE(err.find("cut to the 24 bytes"), std::string::npos) << err;
	EXPECT_EQ(_dir.readFile("out.dat"), std::string(24, 'x'));
	// The script is told: a cut range is no success.
	EXPECT_EQ(cell(2), 1) << "the cut read";
	EXPECT_EQ(cell(3), 1) << "the cut write";
	EXPECT_EQ(cell(4), 1) << "a save wholly past the variables";
	EXPECT_FALSE(_dir.exists("past.dat")) << "and makes no file";
}

TEST_F(GobInterTest, DamagedScriptsEndWithAMessage) {
	TotFile recursive;
	recursive.script.label("self").block([&] {
		recursive.script.call("self");
		// Keeps the call from being the block's last command. A last call transfers control
		// instead of nesting, so the depth limit would not be tested.
		recursive.script.assign(var(1), num(1));
	});
	EXPECT_EXIT(run(recursive), testing::ExitedWithCode(1), "test.tot: scripts nest deeper than 64 calls");

	// The six bytes sit at offset 128 and end at 134, where the next two-byte read must fail.
	loadCode(Bytes{1, 3, 10, 0, 0x90, 23});
	Gob::inter_setPos(128);
	EXPECT_EXIT(Gob::inter_callSub(2), testing::ExitedWithCode(1), "test.tot: script read of 2 bytes at offset 134");

	TotFile farCall;
	// 0x7000 is 28672, the offset named in the message.
	farCall.script.block([&] { farCall.script.cmd("call").w(0x7000).assign(var(1), num(1)); });
	EXPECT_EXIT(run(farCall), testing::ExitedWithCode(1), "script offset 28672 outside the TOT data");

	loadCode(Bytes{7, 0, 0, 0});
	Gob::inter_setPos(128);
	// An unknown block type gives a message but does not exit, so the call runs in this process
	// with stderr captured.
	const std::string err = TestSupport::captureStderr([] { Gob::inter_callSub(2); });
	EXPECT_NE(err.find("unknown block type 7"), std::string::npos);
}

TEST_F(GobInterTest, EndlessScriptsStillSeeTheQuit) {
	TotFile tot;
	// The condition is constant, so the run can return only if the interpreter looks at events
	// while it loops. The quit is queued beforehand, and the body must still have run at least
	// once.
	tot.script.block([&] { tot.script.whileDo(num(1), [&] { tot.script.assign(var(1), inc(1)); }); });
	OSystem::Event quit;
	quit.type = OSystem::kEventQuit;
	_system->pushEvent(quit);
	run(tot);
	EXPECT_EQ(_system->quitCount, 1);
	EXPECT_GT(cell(1), 0);
}

} // End of namespace inter_test
