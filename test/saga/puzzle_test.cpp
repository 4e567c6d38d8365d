// The tool puzzle of scene 26: picking in front-to-back order, drops snapped to the grid
// or slid back, the solve into scene 21, and the hint conversation's steps and replies.
#include "saga/actor.h"
#include "saga/gfx.h"
#include "saga/interface.h"
#include "saga/puzzle.h"
#include "saga/scene.h"
#include "saga/script.h"

#include "saga_fixture.h"
#include "support/play_digest.h"

namespace puzzle_test {

using namespace SagaTest;

class SagaPuzzleTest : public EngineTest {
protected:
	// Scenes 26 (the puzzle) and 21; pieces: the sprites for actor 0x20B0, pieceCount of them.
	void enterPuzzle(int pieceCount = 15) {
		SagaData::GameBuilder g = basicGame(kRowIteDosCD);
		for (int number : { 26, 21 }) {
			SagaData::SceneSpec s;
			s.resources.push_back({ kTypeBackground, scenePicture(g, 320, 137, number) });
			s.resources.push_back({ kTypeEntries, SagaData::makeEntryList({ { 160, 100, 0, 2 } }, false) });
			g.addScene(number, s);
		}
		std::vector<SagaData::SpriteSpec> pieces = SagaData::puzzlePieceSprites();
		pieces.resize(pieceCount);
		const uint32_t list = g.allocate();
		g.putSprites(list, pieces);
		start(g);
		vm()->_actor->actorAt(Saga::kPuzzleActorId & 0x1FFF)->_spriteListResourceId = (int32)list;
		vm()->_scene->changeScene(26, 0, Saga::kSceneCut);
	}
	Saga::Puzzle *puzzle() { return vm()->_puzzle; }
	Saga::Interface *ui() { return vm()->_interface; }
	// A point inside piece i where it lies: the average of its outline's points.
	Common::Point inside(int i) {
		const Saga::PuzzlePiece &p = puzzle()->piece(i);
		int x = 0, y = 0;
		for (int k = 0; k < p.pointCount; k++) {
			x += p.points[k].x;
			y += p.points[k].y;
		}
		return Common::Point((int16)(p.curX + x / p.pointCount), (int16)(p.curY + y / p.pointCount));
	}
	// The pointer point that drops piece i with its top-left at (x, y).
	Common::Point gripAt(int i, int x, int y) {
		const Saga::PuzzlePiece &p = puzzle()->piece(i);
		return Common::Point((int16)(x + p.offX), (int16)(y + p.offY));
	}
	void pick(int i) {
		puzzle()->click(inside(i));
		ASSERT_EQ(i, puzzle()->heldPiece());
	}
	// A click through the platform, as a player's.
	void click(const Common::Point &p) {
		harness->system.pushMouse(OSystem::kEventMouseMove, p.x, p.y);
		harness->steps(1);
		harness->system.pushMouse(OSystem::kEventLButtonDown, p.x, p.y);
		harness->system.pushMouse(OSystem::kEventLButtonUp, p.x, p.y);
		harness->steps(1);
	}
};

TEST_F(SagaPuzzleTest, TheSceneStartsThePuzzle) {
	enterPuzzle();
	EXPECT_TRUE(puzzle()->isActive());
	EXPECT_FALSE(puzzle()->isSolved());
	EXPECT_EQ(Saga::kModeConverse, ui()->getMode());
	ASSERT_EQ(1, ui()->converseLineCount()) << "only \"later\"";
	EXPECT_EQ(0, ui()->converseLine(0).replyId);
	EXPECT_EQ(268, puzzle()->piece(0).curX);
	EXPECT_EQ(18, puzzle()->piece(0).curY);
	EXPECT_EQ(8, puzzle()->piece(0).offX);
	EXPECT_EQ(31, puzzle()->piece(0).offY);
	EXPECT_EQ(-1, puzzle()->heldPiece());
}

TEST_F(SagaPuzzleTest, FewerThanFifteenPiecesIsAnError) {
	EXPECT_EXIT(enterPuzzle(14), ::testing::ExitedWithCode(1), "holds 14 pieces, not 15");
}

TEST_F(SagaPuzzleTest, DropsSnapToTheGridOrSlideBack) {
	// Piece 4: 24 x 47, in place at (136, 62), starting at (0, 34).
	struct Case {
		const char *name;
		int x, y;           // where the pointer puts the piece's top-left
		int flags;          // after the drop
		int endX, endY;     // its top-left after the drop
	} cases[] = {
		{ "in place", 136, 62, 5, 136, 62 },
		{ "a grid step away", 144, 62, 4, 144, 62 },
		{ "halfway goes down", 140, 66, 5, 136, 62 },
		{ "past halfway goes up", 141, 62, 4, 144, 62 },
		{ "x 255: pulled back to end at 256", 255 - 12, 62, 4, 232, 62 },
		{ "x 256: off the board", 256 - 12, 62, 0, 0, 34 },
		{ "above the board", 136, 46 - 24, 0, 0, 34 },
	};
	for (const Case &c : cases) {
		enterPuzzle();
		pick(4);
		puzzle()->click(gripAt(4, c.x, c.y));
		EXPECT_EQ(-1, puzzle()->heldPiece()) << c.name;
		EXPECT_EQ(c.flags, puzzle()->piece(4).flags) << c.name;
		EXPECT_EQ(c.endX, puzzle()->piece(4).curX) << c.name;
		EXPECT_EQ(c.endY, puzzle()->piece(4).curY) << c.name;
	}
}

TEST_F(SagaPuzzleTest, TheFrontPieceIsPickedAndComesToTheFront) {
	enterPuzzle();
	// Put piece 9 over piece 3's place: both under one point, 3 before 9 in the order.
	puzzle()->setPiecePosition(9, puzzle()->piece(3).curX, puzzle()->piece(3).curY);
	const Common::Point p = inside(3);
	puzzle()->click(p);
	EXPECT_EQ(3, puzzle()->heldPiece());
	puzzle()->click(gripAt(3, 104, 46)); // in place, off piece 9
	pick(9);
	EXPECT_EQ(9, puzzle()->pieceOrder(0));
	EXPECT_EQ(3, puzzle()->pieceOrder(1));
	EXPECT_EQ(0, puzzle()->pieceOrder(2));
	EXPECT_STREQ("hatchet", ui()->statusText());
}

TEST_F(SagaPuzzleTest, RecordedClicksSolveThePuzzleIntoScene21) {
	enterPuzzle();
	static const int kTargets[15][2] = { { 72, 46 },  { 72, 78 },  { 72, 46 },  { 104, 46 }, { 136, 62 },
		                                 { 96, 78 },  { 104, 94 }, { 152, 78 }, { 168, 46 }, { 184, 46 },
		                                 { 176, 78 }, { 208, 78 }, { 216, 46 }, { 136, 46 }, { 224, 94 } };
	for (int i = 0; i < 15; i++) {
		ASSERT_TRUE(puzzle()->isActive()) << i;
		// Each placed piece is moved off the board's middle again, out of the next ones' way.
		click(inside(i));
		ASSERT_EQ(i, puzzle()->heldPiece());
		click(gripAt(i, kTargets[i][0], kTargets[i][1]));
		EXPECT_EQ(5, puzzle()->piece(i).flags) << i;
		if (i < 14)
			puzzle()->setPiecePosition(i, 300, 180);
	}
	EXPECT_TRUE(puzzle()->isSolved());
	EXPECT_FALSE(puzzle()->isActive());
	harness->steps(2);
	EXPECT_EQ(21, vm()->_scene->currentSceneNumber());
	EXPECT_EQ(Saga::kModeMain, ui()->getMode());
}

// Every frame of the puzzle as the engine composes it and the platform shows it: a piece
// picked, carried under the pointer, dropped, the pointer over the board, and the way out
// to the scene behind. Pinned so that work on how a frame is composed keeps them.
TEST_F(SagaPuzzleTest, EveryFrameAsBefore) {
	enterPuzzle();
	TestSupport::RecordingSystem &platform = harness->system;
	uint64_t backBuffer = TestSupport::PlayDigest::kBasis, shown = TestSupport::PlayDigest::kBasis;
	int frames = 0;
	platform.onUpdateScreen = [&]() {
		const Saga::Surface &b = vm()->_screen->backBuffer();
		for (int y = 0; y < b.h; y++)
			for (int x = 0; x < b.w; x++)
				backBuffer = TestSupport::PlayDigest::fold(backBuffer, ((const byte *)b.pixels)[y * b.pitch + x]);
		for (byte v : platform.screen)
			shown = TestSupport::PlayDigest::fold(shown, v);
		frames++;
	};
	const Common::Point grip = inside(4);
	click(grip);
	for (int k = 1; k <= 12; k++) {
		platform.pushMouse(OSystem::kEventMouseMove, grip.x + 9 * k, grip.y + 2 * k);
		harness->steps(1);
	}
	click(Common::Point(grip.x + 9 * 12, grip.y + 24));
	harness->steps(20);
	for (int k = 0; k < 6; k++) {
		platform.pushMouse(OSystem::kEventMouseMove, 30 + 40 * k, 20 + 20 * k);
		harness->steps(1);
	}
	platform.pushKey('x', 'x');
	harness->steps(12);
	platform.onUpdateScreen = nullptr;
	EXPECT_EQ(21, vm()->_scene->currentSceneNumber());
	EXPECT_EQ(0x3f24139b83abb7cbULL, backBuffer) << std::hex << backBuffer << std::dec << " over " << frames << " frames";
	EXPECT_EQ(0x3f24139b83abb7cbULL, shown) << std::hex << shown;
}

TEST_F(SagaPuzzleTest, ASecondStartKeepsThePieces) {
	enterPuzzle();
	pick(4);
	puzzle()->click(gripAt(4, 144, 62));
	puzzle()->reply(0); // later: leave
	EXPECT_FALSE(puzzle()->isActive());
	harness->steps(1);
	EXPECT_EQ(21, vm()->_scene->currentSceneNumber());
	vm()->_scene->changeScene(26, 0, Saga::kSceneCut);
	EXPECT_TRUE(puzzle()->isActive());
	EXPECT_EQ(144, puzzle()->piece(4).curX);
	EXPECT_EQ(4, puzzle()->pieceOrder(4)) << "the order starts anew";
}

TEST_F(SagaPuzzleTest, XLeavesThePuzzle) {
	enterPuzzle();
	harness->system.pushKey('x', 'x');
	harness->steps(2);
	EXPECT_FALSE(puzzle()->isActive());
	EXPECT_EQ(21, vm()->_scene->currentSceneNumber());
}

TEST_F(SagaPuzzleTest, AClickDuringASlideIsIgnored) {
	enterPuzzle();
	pick(4);
	// The drop off the board slides the piece back over whole frames; the click queued
	// behind it, on the board, arrives during the slide and must not drop the piece there.
	const Common::Point off(300, 30), other(150, 80);
	harness->system.pushMouse(OSystem::kEventLButtonDown, off.x, off.y);
	harness->system.pushMouse(OSystem::kEventLButtonUp, off.x, off.y);
	harness->system.pushMouse(OSystem::kEventLButtonDown, other.x, other.y);
	harness->system.pushMouse(OSystem::kEventLButtonUp, other.x, other.y);
	harness->steps(1);
	EXPECT_EQ(0, puzzle()->piece(4).curX);
	EXPECT_EQ(34, puzzle()->piece(4).curY);
	EXPECT_EQ(0, puzzle()->piece(4).flags) << "not on the board";
	EXPECT_EQ(-1, puzzle()->heldPiece());
}

TEST_F(SagaPuzzleTest, OffersCycleThroughTheHintGivers) {
	enterPuzzle();
	std::vector<int> givers;
	for (int i = 0; i < 6; i++) {
		puzzle()->setHintState(0);
		puzzle()->hintTick();
		givers.push_back(puzzle()->hintGiver());
		EXPECT_TRUE(puzzle()->hintState() == 3 || puzzle()->hintState() == 5);
		EXPECT_EQ(givers.back(), ui()->leftPortrait());
	}
	EXPECT_EQ((std::vector<int>{ 9, 10, 9, 10, 11, 9 }), givers);
	EXPECT_EQ(1, puzzle()->hintOffer());
}

TEST_F(SagaPuzzleTest, TheConversationsSteps) {
	enterPuzzle();
	// The objection shows the three replies: hint, no, later.
	puzzle()->setHintState(1);
	puzzle()->hintTick();
	EXPECT_EQ(5, puzzle()->hintState());
	EXPECT_EQ(6, ui()->leftPortrait());
	ASSERT_EQ(3, ui()->converseLineCount());
	EXPECT_EQ(1, ui()->converseLine(0).replyId);
	EXPECT_EQ(2, ui()->converseLine(1).replyId);
	EXPECT_EQ(0, ui()->converseLine(2).replyId);
	// Speaking: waits while the speech runs, then goes on to the answer.
	EXPECT_TRUE(vm()->_actor->isSpeaking());
	puzzle()->hintTick();
	EXPECT_EQ(5, puzzle()->hintState());
	vm()->_actor->abortAllSpeeches();
	puzzle()->hintTick();
	EXPECT_EQ(2, puzzle()->hintState());
	puzzle()->hintTick();
	EXPECT_EQ(3, puzzle()->hintState());
	puzzle()->hintTick();
	EXPECT_EQ(4, puzzle()->hintState());
	// "No": back to the offer.
	puzzle()->reply(2);
	EXPECT_EQ(0, puzzle()->hintState());
	EXPECT_EQ(1, ui()->converseLineCount());
	EXPECT_TRUE(puzzle()->isActive());
}

TEST_F(SagaPuzzleTest, HintsRiseAndWrongPlacesAreCounted) {
	enterPuzzle();
	puzzle()->reply(1);
	EXPECT_EQ(1, puzzle()->hintCount());
	EXPECT_EQ(0, puzzle()->hintState());
	// A piece on the board but not in place, at hint level 3: the wrong-place hint.
	pick(4);
	puzzle()->click(gripAt(4, 144, 62));
	puzzle()->setHintCount(3);
	for (int i = 0; i < 14; i++)
		puzzle()->reply(1);
	EXPECT_EQ(12, puzzle()->helpCount());
	ASSERT_TRUE(vm()->_actor->isSpeaking());
	EXPECT_NE(nullptr, strstr(vm()->_actor->activeSpeech().strings[0], "level"));
}

TEST_F(SagaPuzzleTest, TheTimerOnlyMarksTheStepDue) {
	enterPuzzle();
	harness->steps(3);
	EXPECT_FALSE(puzzle()->hintDue());
	// 30 seconds of timer calls: the offer is due, but the timer thread has not run it.
	int calls = 0;
	while (!puzzle()->hintDue() && calls < 4000) {
		harness->system.advanceMillis(10);
		harness->system.fireTimer();
		calls++;
	}
	ASSERT_TRUE(puzzle()->hintDue());
	EXPECT_GE(calls, 2900);
	EXPECT_EQ(0, puzzle()->hintState());
	EXPECT_EQ(0, puzzle()->hintOffer());
	EXPECT_EQ(1, ui()->converseLineCount());
	// The main loop's next pass runs it.
	harness->steps(1);
	EXPECT_FALSE(puzzle()->hintDue());
	EXPECT_EQ(1, puzzle()->hintOffer());
	EXPECT_NE(0, puzzle()->hintState());
}

} // End of namespace puzzle_test
