// Conversations: one object tells another to speak through the command channel and waits
// for it; the talker says the line with its subtitle, its sample and its talking animation,
// and the line ends with the sample or with a click once the skip delays are over.
#include "common/endian.h"
#include "sword2/console.h"
#include "sword2/logic.h"
#include "sword2/memory.h"
#include "sword2/mouse.h"
#include "sword2/resman.h"
#include "sword2/sound.h"

#include "support/sword2/audio.h"
#include "support/test_util.h"
#include "sword2_fixture.h"

namespace Sword2Test {
namespace conversation_test {

using namespace Sword2Data;

const uint32 kTalker = 300, kAsker = 301, kLinesRes = 400, kTalkAnim = 410, kWaiter = 302;
const int16 kDone = 1100, kAskerSeenResult = 1101;
const uint32 kLine = 1; // line 1 of text 400, spoken as sample 1

// The talker's records in its variable space.
struct TalkerRecords {
	int16 logic, graph, mega, speech, walk;
};

class Sword2ConversationTest : public Sword2Fixture {
protected:
	// The talker runs the command loop and answers its status script with whether it is
	// waiting for a command; the asker has it say line 1 and waits for it to finish.
	Game conversationGame(bool withAnim, double speechSeconds = 0.5) {
		Game g = smallGame();
		ScriptObject talker;
		TalkerRecords &r = _talker;
		r.logic = talker.addRecord(kLogicSize);
		r.graph = talker.addRecord(kGraphicSize);
		r.mega = talker.addRecord(kMegaSize);
		r.speech = talker.addRecord(kSpeechSize);
		r.walk = talker.addRecord(kWalkDataSize);
		talker.setVar(r.speech, 187); // pen
		talker.runsOwnScript(kTalker, 1);
		talker.beginScript();
		talker.code.end();
		talker.beginScript();
		{
			const int loop = talker.code.label();
			talker.code.bind(loop).saveMcodeStart();
			talker.code.pushLocalAddr(r.graph).pushLocalAddr(r.speech).pushLocalAddr(r.logic).pushLocalAddr(r.mega);
			talker.code.pushLocalAddr(r.walk).call("fnSpeechProcess", 5).skipAlways(loop);
		}
		for (int i = 2; i <= 4; i++) {
			talker.beginScript();
			talker.code.end();
		}
		talker.beginScript(); // 5: status
		talker.code.pushLocal((int16)(r.speech + 32)).popGlobal(1).end();
		g.addObject(kTalker, "talker", talker);

		ScriptObject asker;
		const int16 logic = asker.addRecord(kLogicSize);
		asker.runsOwnScript(kAsker, 1);
		asker.beginScript();
		asker.code.end();
		asker.beginScript();
		{
			const int done = asker.code.label();
			asker.code.saveMcodeStart().pushLocalAddr(logic).pushInt(kTalker).pushInt(1);
			asker.code.pushInt((int32)(kLinesRes * 65536 + kLine)).pushInt(0).pushInt(withAnim ? kTalkAnim : 0).pushInt(0).pushInt(0);
			asker.code.call("fnTheyDoWeWait", 8).pushInt(1).popGlobal(kDone);
			asker.code.bind(done).quit().skipAlways(done);
		}
		g.addObject(kAsker, "asker", asker);

		g.add(kLinesRes, Sword2Data::kText, "lines", textPayload({{0, "-"}, {(uint16_t)kLine, "Hello there"}}));
		std::vector<FrameSpec> frames(4);
		for (FrameSpec &f : frames) {
			f.x = 300;
			f.y = 200;
			f.w = 20;
			f.h = 30;
		}
		g.add(kTalkAnim, kAnimation, "talking", animationPayload(frames));

		// Half a second of sound, a quarter of silence, another quarter of sound.
		const size_t n = (size_t)(22050 * speechSeconds);
		Samples line = squareWave(n, 9000, 80);
		for (size_t i = n / 2; i < n * 3 / 4; i++)
			line[i] = 0;
		g.files["speech1.clu"] = sampleCluster({{{}, 0}, {cluEncode(line), 0}}, true);

		for (Game::Entry &e : g.entries)
			if (e.number == kFirstRunList)
				e.bytes = resource(kRunList, "first", runListPayload({8, kTalker, kAsker}));
		return g;
	}
	std::vector<int16_t> pull(int frames) {
		std::vector<int16_t> out(frames * 2);
		static_cast<TestSupport::RecordingSystem *>(OSystem::instance())->mix((byte *)out.data(), frames * 4);
		return out;
	}
	int32 var(uint32 n) { return _engine->_logic->readVar(n); }
	// The talker's record field i of the record at offset.
	int32 field(int16 offset, int i) {
		byte *p = _engine->_resman->openResource(kTalker) + 44 + 44 + 4 + offset + 4 * i;
		const int32 v = (int32)READ_LE_UINT32(p);
		_engine->_resman->closeResource(kTalker);
		return v;
	}
	// Main loop passes, each with a tenth of a second of sound, until pred or max passes.
	template <class P> int runUntil(int max, P pred) {
		for (int i = 0; i < max; i++) {
			if (pred())
				return i;
			cycles(1);
			loudness += loudCount(pull(2205));
		}
		return pred() ? max : -1;
	}
	static int loudCount(const std::vector<int16_t> &v) {
		int n = 0;
		for (int16_t s : v)
			n += s > 64 || s < -64;
		return n;
	}

	TalkerRecords _talker;
	int loudness = 0;
};

TEST_F(Sword2ConversationTest, OneMegaTellsAnotherToSpeakAndTheLineEndsWithItsSample) {
	set("subtitles", "true");
	start(conversationGame(true));
	ASSERT_GE(runUntil(30, [&] { return _engine->_sound->isSpeechPlaying() == 1; }), 0);
	EXPECT_NE(_engine->_logic->_speechTextBlocNo, 0u);
	EXPECT_EQ(_engine->_debugger->_speechTextId, (int32)(kLinesRes * 65536 + kLine));
	EXPECT_EQ(field(_talker.graph, 1), (int32)kTalkAnim);
	EXPECT_EQ(var(kDone), 0);
	EXPECT_EQ(_engine->_debugger->_waitingFor, kTalker);
	loudness = 0;
	std::vector<int> pcs;
	ASSERT_GE(runUntil(40, [&] {
		pcs.push_back(field(_talker.graph, 2));
		return _engine->_sound->isSpeechPlaying() == 0;
	}),
	          0);
	EXPECT_GT(loudness, 1000);
	// The talking animation went round its four frames.
	EXPECT_NE(std::find(pcs.begin(), pcs.end(), 3), pcs.end());
	ASSERT_GE(runUntil(5, [&] { return var(kDone) == 1; }), 0);
	EXPECT_EQ(_engine->_logic->_speechTextBlocNo, 0u);
	EXPECT_EQ(_engine->_debugger->_speechTextId, 0);
	EXPECT_EQ(_engine->_debugger->_waitingFor, 0u);
	EXPECT_EQ(field(_talker.graph, 2), 0);
	// The talker waits for the next command.
	EXPECT_EQ(field(_talker.speech, 2), 0);
	EXPECT_EQ(field(_talker.speech, 8), 1);
	EXPECT_EQ(var(Sword2::kVarSpeechTarget), 0);
	EXPECT_EQ(var(Sword2::kVarSpeechCommand), 0);
}

TEST_F(Sword2ConversationTest, WithoutSpeechTheSubtitleStaysItsReadingTime) {
	set("speech_mute", "true");
	start(conversationGame(false));
	ASSERT_GE(runUntil(30, [&] { return _engine->_logic->_speechTextBlocNo != 0; }), 0);
	EXPECT_EQ(_engine->_sound->isSpeechPlaying(), 0);
	// "Hello there" is 11 letters: 41 cycles.
	const int waited = runUntil(60, [&] { return _engine->_logic->_speechTextBlocNo == 0; });
	EXPECT_GE(waited, 39);
	EXPECT_LE(waited, 42);
	EXPECT_EQ(loudness, 0);
}

TEST_F(Sword2ConversationTest, AClickEndsTheLineOnlyAfterItsSkipDelay) {
	set("subtitles", "true");
	start(conversationGame(false, 3.0));
	ASSERT_GE(runUntil(30, [&] { return _engine->_sound->isSpeechPlaying() == 1; }), 0);
	_engine->_mouse->setPos(300, 200);
	// A left click in the first cycles of the line is used up and changes nothing.
	_engine->_mouseEvent.pending = true;
	_engine->_mouseEvent.buttons = Sword2::kButtonLeftDown;
	cycles(1);
	EXPECT_FALSE(_engine->hasMouseEvent());
	EXPECT_EQ(_engine->_sound->isSpeechPlaying(), 1);
	runUntil(8, [] { return false; });
	_engine->_mouseEvent.pending = true;
	_engine->_mouseEvent.buttons = Sword2::kButtonLeftDown;
	cycles(1);
	EXPECT_EQ(_engine->_sound->isSpeechPlaying(), 0);
	ASSERT_GE(runUntil(5, [&] { return var(kDone) == 1; }), 0);
}

// ---- the waiting functions, called as a script would ----

class Sword2WaitTest : public Sword2ConversationTest {
protected:
	// params for a function: encoded pointers to the waiter's logic record and values.
	int32 call(int32 (Sword2::Logic::*fn)(int32 *), std::vector<int32> params) {
		return (_engine->_logic->*fn)(params.data()) & 7;
	}
	int32 waiterLogic() {
		byte *p = _engine->_resman->openResource(kWaiter) + 44 + 44 + 4;
		_engine->_resman->closeResource(kWaiter);
		return _engine->_memory->encodePtr(p);
	}
	void startWithWaiter(bool talkerIdle) {
		Game g = conversationGame(false);
		ScriptObject waiter;
		waiter.addRecord(kLogicSize);
		waiter.beginScript();
		waiter.code.end();
		g.addObject(kWaiter, "waiter", waiter);
		start(g);
		// The talker's status reads its wait state: 1 idle, 0 busy.
		byte *p = _engine->_resman->openResource(kTalker) + 44 + 44 + 4 + _talker.speech + 32;
		WRITE_LE_UINT32(p, talkerIdle ? 1 : 0);
		_engine->_resman->closeResource(kTalker);
	}
};

TEST_F(Sword2WaitTest, TimedWaitGivesUpAfterItsCycles) {
	startWithWaiter(false);
	const int32 logic = waiterLogic();
	_engine->_logic->sendEvent(kTalker, 5);
	EXPECT_EQ(call(&Sword2::Logic::fnTimedWait, {logic, (int32)kTalker, 3}), Sword2::kResultRepeat);
	EXPECT_EQ(_engine->_debugger->_waitingFor, kTalker);
	EXPECT_EQ(call(&Sword2::Logic::fnTimedWait, {logic, (int32)kTalker, 3}), Sword2::kResultRepeat);
	EXPECT_EQ(call(&Sword2::Logic::fnTimedWait, {logic, (int32)kTalker, 3}), Sword2::kResultContinue);
	EXPECT_EQ(var(Sword2::kVarResult), 1);
	EXPECT_EQ(_engine->_debugger->_waitingFor, 0u);
	EXPECT_EQ(_engine->_logic->eventCount(), 0u);
}

TEST_F(Sword2WaitTest, TheyDoWaitsWhileAnotherCommandIsInFlight) {
	startWithWaiter(true);
	const int32 logic = waiterLogic();
	EXPECT_EQ(call(&Sword2::Logic::fnTimedWait, {logic, (int32)kTalker, 3}), Sword2::kResultContinue);
	EXPECT_EQ(var(Sword2::kVarResult), 0);
	EXPECT_EQ(call(&Sword2::Logic::fnWeWait, {(int32)kTalker}), Sword2::kResultContinue);

	_engine->_logic->writeVar(Sword2::kVarSpeechCommand, 7);
	EXPECT_EQ(call(&Sword2::Logic::fnTheyDo, {(int32)kTalker, 2, 1, 2, 3, 4, 5}), Sword2::kResultRepeat);
	_engine->_logic->writeVar(Sword2::kVarSpeechCommand, 0);
	EXPECT_EQ(call(&Sword2::Logic::fnTheyDo, {(int32)kTalker, 2, 11, 12, 13, 14, 15}), Sword2::kResultContinue);
	EXPECT_EQ(var(Sword2::kVarSpeechTarget), (int32)kTalker);
	EXPECT_EQ(var(Sword2::kVarSpeechCommand), 2);
	EXPECT_EQ(var(Sword2::kVarSpeechIns1), 11);
	EXPECT_EQ(var(Sword2::kVarSpeechIns5), 15);
}

TEST_F(Sword2WaitTest, WaitingOnSomethingThatIsNoObjectIsFatal) {
	startWithWaiter(true);
	EXPECT_DEATH(call(&Sword2::Logic::fnWeWait, {(int32)kLinesRes}), "fetchType\\(params\\[0\\]\\) == GAME_OBJECT");
	EXPECT_DEATH(call(&Sword2::Logic::fnTimedWait, {waiterLogic(), 99999, 2}), "fetchType\\(params\\[1\\]\\) == GAME_OBJECT");
}

} // namespace conversation_test
} // End of namespace Sword2Test
