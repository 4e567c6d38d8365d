// Actor and object records: ITE's tables and ones passed in, IHNM's chapter lists and
// protagonist states, ids, frame lists and ranges, sprite lists that run on.
#include "saga/actor.h"

#include "saga/gfx.h"
#include "saga/rscfile.h"
#include "saga/scene.h"

#include "saga_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace SagaTest;
using SagaData::Bytes;
using SagaData::FrameRecord;

namespace {

// Resource number under which writeMeta stores chapter 2's meta record again. It has to be the one
// the builder gave that chapter, or changed counts and lists would never reach the engine.
const int kIhnmChapter2Meta = 517;

// An object's fields as a table row gives them.
void expectObject(const Saga::ObjData *o, const Saga::ObjectTableData &row) {
	// Each field has its own check, so a failure names the field that differs. Rows are in the
	// order name, scene, x, y, z, sprite list, script entry, interact bits.
	EXPECT_EQ(row.nameIndex, o->_nameIndex);
	EXPECT_EQ(row.sceneIndex, o->_sceneNumber);
	EXPECT_EQ(Saga::Location(row.x, row.y, row.z), o->_location);
	EXPECT_EQ(row.spriteListResourceId, o->_spriteListResourceId);
	EXPECT_EQ(row.scriptEntrypointNumber, o->_scriptEntrypointNumber);
	EXPECT_EQ(row.interactBits, o->_interactBits);
}

// Base for the ITE and IHNM tests. A test calls start() before actor(), which reads the engine's
// pointer anew on each call and so follows a game started again within the same test.
class SagaActorTest : public EngineTest {
protected:
	Saga::Actor *actor() { return vm()->_actor; }
	// Runs f and returns what it wrote to stderr, which is how the warnings are checked.
	// googletest allows one stderr capture at a time, so calls must not be nested.
	std::string captured(const std::function<void()> &f) {
		testing::internal::CaptureStderr();
		f();
		return testing::internal::GetCapturedStderr();
	}
};

// Checks rows of the built-in ITE tables and the id rules: 1 is the protagonist, 0x2000 plus the
// row an actor, 0x4000 plus the row an object.
TEST_F(SagaActorTest, IteTableRowsAndIds) {
	start(kRowIteDosCD);
	// The two counts fix the id limits tested below: 181 is 0xB5, so the last actor id is 0x20B4,
	// and 39 is 0x27, so the last object id is 0x4026.
	ASSERT_EQ(181, actor()->actorsCount());
	ASSERT_EQ(39, actor()->objsCount());
	Saga::ActorData *rif = actor()->getActor(1);
	// Both ids give the same record here because the protagonist is the first row; the end of the
	// test separates them.
	EXPECT_EQ(rif, actor()->getActor(0x2000));
	EXPECT_EQ(1, rif->_id);
	EXPECT_EQ(0x21, rif->_flags);
	EXPECT_EQ(37, rif->_spriteListResourceId);
	EXPECT_EQ(8, rif->_framesCount) << "frame list 135 loaded at start";
	EXPECT_EQ(0, rif->_spriteList.spriteCount) << "sprites wait for the first draw";
	EXPECT_STREQ("Rif", actor()->getActorName(1));
	Saga::ActorData *follower = actor()->getActor(0x2002);
	EXPECT_EQ(0x22, follower->_flags);
	EXPECT_EQ(48, follower->_spriteListResourceId);
	EXPECT_EQ(143, follower->_frameListResourceId);
	EXPECT_EQ(161, follower->_speechColor);
	EXPECT_EQ(2, follower->_scriptEntrypointNumber);
	// Row 133 is 0x85, so this is id 0x2085. It shows that rows keep their table position although
	// unknown rows lie between them.
	Saga::ActorData *dragon = actor()->getActor(0x2000 | 133);
	EXPECT_EQ(57, dragon->_nameIndex);
	EXPECT_EQ(272, dragon->_sceneNumber);
	EXPECT_EQ(Saga::Location(909, 909, 48), dragon->_location);
	expectObject(actor()->getObj(0x4000), { 8, 49, 1256, 760, 0, 9, 5, 2 });
	EXPECT_EQ(68, actor()->getObj(0x4001)->_spriteListResourceId);
	// Rows not known here are nobody.
	EXPECT_TRUE(actor()->actorAt(5)->_disabled);
	// actorAt and objAt hand out a disabled record by its index, while getActor and getObj end the
	// program for the same row.
	EXPECT_TRUE(actor()->objAt(2)->_disabled);
	// EXPECT_EXIT runs the call in a child process, so the engine in this process carries on
	// unchanged after the expected exit.
	EXPECT_EXIT(actor()->getActor(0x2005), ::testing::ExitedWithCode(1), "Actor::getActor disabled actorId 0x2005");
	EXPECT_EXIT(actor()->getObj(0x4002), ::testing::ExitedWithCode(1), "Actor::getObj disabled objId 0x4002");

	// Ids on both sides of each limit. 0x2000 + 181 = 0x20B5 and 0x4000 + 39 = 0x4027 are the
	// first ids past the tables.
	struct Case {
		uint16 id;
		bool actorId, objId;
	} cases[] = { { 0, false, false },     { 1, true, false },       { 0x1FFF, false, false }, { 0x2000, true, false },
		          { 0x20B4, true, false }, { 0x20B5, false, false }, { 0x3FFF, false, false }, { 0x4000, false, true },
		          { 0x4026, false, true }, { 0x4027, false, false }, { 0x6000, false, false } };
	for (const Case &c : cases) {
		EXPECT_EQ(c.actorId, actor()->isActorId(c.id)) << std::hex << c.id;
		EXPECT_EQ(c.objId, actor()->isObjId(c.id)) << std::hex << c.id;
	}
	// An id out of range gives the "Wrong" message, unlike the "disabled" one for a row that
	// exists but holds nobody.
	EXPECT_EXIT(actor()->getActor(0x20B5), ::testing::ExitedWithCode(1), "Actor::getActor Wrong actorId 0x20B5");
	EXPECT_EXIT(actor()->getObj(0x2000), ::testing::ExitedWithCode(1), "Actor::getObj Wrong objId 0x2000");
	// A new protagonist takes id 1; 0x2000 stays the first row.
	actor()->_protagonist = follower;
	// Id 1 is looked up through _protagonist at each call, so changing the pointer is enough and
	// no record has to be renumbered.
	EXPECT_EQ(follower, actor()->getActor(1));
	EXPECT_EQ(rif, actor()->getActor(0x2000));
}

// Builds separate Actor objects from small tables. Lacking one of the two resource ids only brings
// a warning; lacking both disables the row.
TEST_F(SagaActorTest, TablesPassedIn) {
	start(kRowIteDosCD);
	// The empty initialiser zeroes every row, which is what makes the rows left unset count as
	// nobody.
	Saga::ActorTableData actors[4] = {};
	actors[0] = { 0x21, 0, 1, 40, 80, 0, 37, 0, 0, 1, 0, 4, 4 }; // no frame list: not disabled
	actors[1] = { 0x02, 2, 1, 10, 20, 3, 0, 135, 1, 7, 0, 0, 0 }; // no sprite list: frames only
	// actors[2] stays empty: nobody, and no warning about it.
	actors[3] = { 0x00, 3, 9, -40, -8, 0, 45, 177, 2, 9, 8, 6, 6 };
	Saga::ObjectTableData objects[2] = {};
	objects[1] = { 1, 2, -100, 50, 4, 7, 3, 0x11 };
	std::string err;
	std::unique_ptr<Saga::Actor> a;
	// The new Actor uses the running engine but does not replace vm()->_actor, so the checks below
	// go through a and not through actor().
	err = captured([&] { a.reset(new Saga::Actor(vm(), actors, 4, objects, 2)); });
	EXPECT_NE(std::string::npos, err.find("Frame List ID = 0 for actor index 0"));
	EXPECT_NE(std::string::npos, err.find("Sprite List ID = 0 for actor index 1"));
	EXPECT_EQ(std::string::npos, err.find("actor index 2"));
	EXPECT_EQ(std::string::npos, err.find("Disabling"));
	EXPECT_FALSE(a->actorAt(0)->_disabled);
	EXPECT_EQ(0, a->actorAt(0)->_framesCount);
	EXPECT_EQ(a->actorAt(0), a->_protagonist);
	EXPECT_FALSE(a->actorAt(1)->_disabled);
	EXPECT_EQ(8, a->actorAt(1)->_framesCount);
	EXPECT_TRUE(a->actorAt(2)->_disabled);
	// Getting the record at all shows that row 3 is enabled, as getActor would end the program
	// otherwise.
	Saga::ActorData *last = a->getActor(0x2003);
	EXPECT_EQ(Saga::Location(-40, -8, 0), last->_location) << "sign-extended";
	EXPECT_EQ(8, last->_currentAction);
	EXPECT_EQ(6, last->_facingDirection);
	EXPECT_TRUE(a->objAt(0)->_disabled);
	Saga::ObjData *obj = a->getObj(0x4001);
	EXPECT_EQ(Saga::Location(-100, 50, 4), obj->_location);
	EXPECT_EQ(0x11, obj->_interactBits);
	// The limit comes from the table passed in: with two objects the last id is 0x4001, though the
	// built-in table goes on to 0x4026.
	EXPECT_EXIT(a->getObj(0x4002), ::testing::ExitedWithCode(1), "Wrong objId 0x4002");
	// Without a protagonist row id 1 ends the program.
	Saga::ActorTableData nobody[1] = {};
	// The new Actor is built before reset deletes the old one, so for a moment both exist on the
	// same engine.
	a.reset(new Saga::Actor(vm(), nobody, 1, objects, 2));
	EXPECT_EXIT(a->getActor(1), ::testing::ExitedWithCode(1), "_protagonist == NULL");
}

// Covers reading frame records from bytes and then choosing a range from them by frame type and
// facing direction.
TEST_F(SagaActorTest, FrameListsAndRanges) {
	start(kRowIteDosCD);
	// Both byte orders; a negative count is no frames; a cut record is not read.
	for (bool be : { false, true }) {
		// One record is four pairs of first frame and count, 16 bytes. The extra byte makes 17,
		// which still gives one record, not a second one read past the end.
		std::string data = Bytes(be).u16(10).u16(1).u16(20).u16(2).u16(30).u16(-3).u16(40).u16(4).str() + "\x07";
		int count = -1;
		std::string err = captured([&] {
			// The caller owns the returned array and releases it with free(), not delete.
			Saga::ActorFrameSet *f = Saga::Actor::readFrameList((const byte *)data.data(), data.size(), be, count);
			EXPECT_EQ(1, count);
			EXPECT_EQ(20, f[0].directions[1].frameIndex);
			EXPECT_EQ(2, f[0].directions[1].frameCount);
			EXPECT_EQ(0, f[0].directions[2].frameCount);
			free(f);
		});
		EXPECT_NE(std::string::npos, err.find("frameCount < 0 (-3)"));
	}
	// The facing direction picks the slot: up back, down front, the halves right and left.
	Saga::ActorData *rif = actor()->getActor(1);
	// Drops the records loaded at start before the pointer is overwritten, since they would be
	// leaked otherwise.
	rif->freeFrames();
	rif->_frames = (Saga::ActorFrameSet *)calloc(2, sizeof(Saga::ActorFrameSet));
	rif->_framesCount = 2;
	// Slot n starts at frame 10 * (n + 1), so the frame index returned tells which slot was
	// chosen: 30 can only be slot 2.
	for (int slot = 0; slot < 4; slot++)
		rif->_frames[1].directions[slot] = { 10 * (slot + 1), slot + 1 };
	// Expected first frame for each facing: 0 takes slot 2, 1 to 3 slot 0, 4 slot 3, and 5 to 7
	// slot 1.
	const int slotFirst[8] = { 30, 10, 10, 10, 40, 20, 20, 20 };
	for (int d = 0; d < 8; d++) {
		rif->_facingDirection = d;
		EXPECT_EQ(slotFirst[d], actor()->getActorFrameRange(1, 1)->frameIndex) << d;
	}
	const std::string err = captured([&] {
		// Type 2 is one past the two records. The answer is an empty range with a warning rather
		// than a null pointer, so callers can read it without a check.
		Saga::ActorFrameRange *none = actor()->getActorFrameRange(1, 2);
		EXPECT_EQ(0, none->frameIndex);
		EXPECT_EQ(0, none->frameCount);
	});
	EXPECT_NE(std::string::npos, err.find("Wrong frameType 0x2 (2)"));
	// Unlike an unknown frame type, a direction outside 0 to 7 ends the program.
	rif->_facingDirection = 8;
	EXPECT_EXIT(actor()->getActorFrameRange(1, 1), ::testing::ExitedWithCode(1), "Wrong direction 0x8");
	for (int t = 0; t < 8; t++)
		EXPECT_EQ(t, actor()->getFrameType(t)) << "ITE frame types are record numbers";
}

// An extended actor whose frames need more sprites than its first resource holds takes them from
// the resources that follow, until there are enough, one adds nothing or the file ends.
TEST_F(SagaActorTest, ExtendedSpriteListsRunOnAndStop) {
	struct Case {
		const char *what;
		std::vector<int> following; // sprites in the resources after the first, -1 none
		int count;
		const char *warning;
	} cases[] = {
		{ "one more resource", { 3 }, 11, nullptr },
		{ "two more", { 1, 2 }, 11, nullptr },
		{ "more than needed", { 5, 9 }, 13, nullptr },
		{ "a resource adding nothing", { 0, 9 }, 8, "adds no sprite" },
		{ "the file ends", {}, 8, "sprite list ends at resource" },
	};
	// The frame range ends at sprite 10, so 11 are needed. 8 + 3 and 8 + 1 + 2 reach that exactly;
	// 8 + 5 = 13 stops before the resource of 9; an empty resource stops at 8 even though another
	// follows.
	for (const Case &c : cases) {
		SagaData::GameBuilder g = basicGame(kRowIteDosCD);
		// The last resources of the file: the first list (8 sprites), then the others.
		const uint32_t first = 5000;
		std::vector<SagaData::SpriteSpec> eight(8, SagaData::blockSprite(2, 2, 5));
		g.putSprites(first, eight);
		for (size_t i = 0; i < c.following.size(); i++)
			g.putSprites(first + 1 + (uint32_t)i,
			             std::vector<SagaData::SpriteSpec>(c.following[i], SagaData::blockSprite(2, 2, 6)));
		start(g);
		// A record outside the actor table, given just the fields this test sets for
		// loadActorSprites: the flag, the first resource and the frames.
		Saga::ActorData a;
		a._flags = Saga::kFlagExtended;
		a._spriteListResourceId = first;
		a._frames = (Saga::ActorFrameSet *)calloc(1, sizeof(Saga::ActorFrameSet));
		a._framesCount = 1;
		a._frames[0].directions[3] = { 10, 1 };
		const std::string err = captured([&] { actor()->loadActorSprites(&a); });
		EXPECT_EQ(c.count, a._spriteList.spriteCount) << c.what;
		if (c.warning) {
			EXPECT_NE(std::string::npos, err.find(c.warning)) << c.what;
		}
		// Without the flag only the first list.
		Saga::ActorData plain;
		// The frames ask for sprite 10 here too, so the flag is what makes the difference between
		// 8 sprites and more.
		plain._spriteListResourceId = first;
		plain._frames = (Saga::ActorFrameSet *)calloc(1, sizeof(Saga::ActorFrameSet));
		plain._framesCount = 1;
		plain._frames[0].directions[0] = { 10, 1 };
		actor()->loadActorSprites(&plain);
		EXPECT_EQ(8, plain._spriteList.spriteCount);
	}
}

// IHNM: chapter 2's lists, written over the builder's.
struct IhnmChapter {
	// Makes a game whose chapter 2 starts in scene 4. Tests change the lists through the methods
	// below and must do so before start() is given the game.
	explicit IhnmChapter(int row = kRowIhnm) : game(basicGame(row)) {
		SagaData::SceneSpec s;
		s.resources.push_back({ kTypeBackground, scenePicture(game, 640, 304, 6) });
		game.addScene(4, s);
		// The returned record holds the resource numbers and counts of the chapter's lists; it is
		// kept so that each list can be replaced under its own number.
		meta = game.addChapter(2, 4);
	}
	// The count is passed apart from the bytes on purpose: the tests of bad lists make the two
	// disagree.
	void actors(const std::string &records, int count) {
		game.put(SagaData::kResource, meta.actors, records);
		meta.actorCount = count;
		writeMeta();
	}
	void objects(const std::string &records, int count) {
		game.put(SagaData::kResource, meta.objects, records);
		meta.objectCount = count;
		writeMeta();
	}
	void states(const std::string &records, int count) {
		game.put(SagaData::kResource, meta.protagonistStates, records);
		meta.protagonistStateCount = count;
		writeMeta();
	}
	// Writes the whole record from meta, so counts set by earlier calls are kept when another list
	// is replaced.
	void writeMeta() { game.put(SagaData::kResource, kIhnmChapter2Meta, SagaData::makeMetaResource(meta)); }
	SagaData::GameBuilder game;
	SagaData::MetaSpec meta;
};

// Adds entering chapter 2, which loads the chapter's actor and object lists. A game must have been
// started first.
class SagaIhnmActorTest : public SagaActorTest {
protected:
	// Enters chapter 2 with the protagonist index.
	void enter(int protagonist) { vm()->_scene->changeScene(-2, protagonist, Saga::kSceneCut, 2); }
};

TEST_F(SagaIhnmActorTest, NoActorsBeforeTheFirstChapter) {
	start(kRowIhnm);
	EXPECT_EQ(0, actor()->actorsCount());
	EXPECT_EQ(nullptr, actor()->_protagonist);
	// A scene change outside a chapter has to work while there is no protagonist to place.
	vm()->_scene->changeScene(1, 0, Saga::kSceneCut);
	EXPECT_EQ(1, vm()->_scene->currentSceneNumber());
}

// Loads two actors, two objects and three states, then follows the protagonist's frames from state
// to state and enters the chapter again.
TEST_F(SagaIhnmActorTest, ChapterListsAndStates) {
	IhnmChapter ch;
	SagaData::IhnmActorSpec first;
	first.nameIndex = 3;
	first.scene = 4;
	first.x = 1000;
	first.y = 50000; // uint16, zero-extended
	first.z = 7;
	first.spriteList = 0;
	first.frameList = 0;
	first.script = 12;
	first.speechColor = 201;
	first.action = 8;
	first.facing = 5;
	// A copy with its own flags, so that the differences found below come from being the
	// protagonist.
	SagaData::IhnmActorSpec second = first;
	second.flags = 0x02;
	ch.actors(SagaData::makeIhnmActor(first) + SagaData::makeIhnmActor(second), 2);
	ch.objects(SagaData::makeIhnmObject(5, 4, 300, 200, 1, 9) + SagaData::makeIhnmObject(6, 7, 1, 2, 0, 0), 2);
	// One frame record for each state, with the same range in its four slots, so the first frame
	// (50, 60 or 70) tells the state whatever the facing.
	ch.states(SagaData::makeFrameList({ FrameRecord(4, { 50, 2 }), FrameRecord(4, { 60, 3 }), FrameRecord(4, { 70, 4 }) },
	                                  false),
	          3);
	start(ch.game);
	enter(1);
	ASSERT_EQ(2, actor()->actorsCount());
	Saga::ActorData *a0 = actor()->actorAt(0), *a1 = actor()->actorAt(1);
	// Ids follow the table position, also for the protagonist: it keeps 0x2001, and id 1 reaches
	// it through getActor.
	EXPECT_EQ(0x2000, a0->_id);
	EXPECT_EQ(0x2001, a1->_id);
	EXPECT_EQ(a1, actor()->getActor(1));
	// The record brought 0x02 and loading added 0x21 for the protagonist, which makes 0x23.
	EXPECT_EQ(0x23, a1->_flags) << "protagonist and extended";
	EXPECT_EQ(0, a0->_flags);
	EXPECT_EQ(3, a0->_nameIndex);
	EXPECT_EQ(Saga::Location(1000, 50000, 7), a0->_location);
	EXPECT_EQ(12, a0->_scriptEntrypointNumber);
	EXPECT_EQ(201, a0->_speechColor);
	EXPECT_EQ(8, a0->_currentAction);
	EXPECT_EQ(5, a0->_facingDirection);
	EXPECT_EQ(4, a1->_sceneNumber) << "the chapter's scene";
	// Only the protagonist's frames, which point at the current state.
	EXPECT_EQ(0, a0->_framesCount);
	EXPECT_EQ(3, a1->_framesCount);
	a1->_facingDirection = 0;
	EXPECT_EQ(50, actor()->getActorFrameRange(1, 0)->frameIndex);
	// The frames pointer moves on to the record of state 2 in the shared table, so 3 - 2 = 1
	// record remains from there.
	actor()->setProtagonistState(2);
	EXPECT_EQ(2, actor()->getProtagonistState());
	EXPECT_EQ(70, actor()->getActorFrameRange(1, 0)->frameIndex);
	EXPECT_EQ(1, a1->_framesCount) << "the records left in the table";
	// States run from 0 to 2. A state past the end only warns, and both the state and the frames
	// stay as they were.
	const std::string err = captured([&] { actor()->setProtagonistState(3); });
	EXPECT_NE(std::string::npos, err.find("setProtagonistState state 3 of 3"));
	EXPECT_EQ(2, actor()->getProtagonistState());
	EXPECT_EQ(70, actor()->getActorFrameRange(1, 0)->frameIndex);
	// Objects.
	ASSERT_EQ(2, actor()->objsCount());
	// z and the interact bits are not among the arguments given to the builder above; they are
	// expected as 0 and 1.
	expectObject(actor()->getObj(0x4000), { 5, 4, 300, 200, 0, 1, 9, 1 });
	// The frame types map onto IHNM's records.
	struct Case {
		int type, record;
	} cases[] = { { 0, 0 }, { 1, 5 }, { 2, 1 }, { 4, 3 }, { 5, 2 } };
	for (const Case &c : cases)
		EXPECT_EQ(c.record, actor()->getFrameType(c.type)) << c.type;
	for (int t : { 3, 6, 7, -1 }) {
		// 0 is also the right answer for type 0, so the warning is what marks a type as unknown.
		const std::string e = captured([&] { EXPECT_EQ(0, actor()->getFrameType(t)); });
		EXPECT_NE(std::string::npos, e.find("unknown frame type")) << t;
	}
	// The next chapter replaces both tables.
	enter(0);
	// Entering again with index 0 moves the protagonist's flags to the first record. The second is
	// back to 0x02, so the records were read anew and not patched.
	EXPECT_EQ(actor()->actorAt(0), actor()->_protagonist);
	EXPECT_EQ(0x21, actor()->actorAt(0)->_flags);
	EXPECT_EQ(0x02, actor()->actorAt(1)->_flags);
}

// The draws made for a frame point into the actor and object lists: a list loaded again
// before the next draw is drawn from its new records, not the freed ones.
TEST_F(SagaIhnmActorTest, ListsLoadedAgainAreDrawnFromTheNewRecords) {
	SagaData::GameBuilder g = basicGame(kRowIhnm);
	SagaData::SceneSpec s;
	s.resources.push_back({ kTypeBackground, scenePicture(g, 640, 304, 6) });
	// The scene gets an entrance because the actors are not drawn in a scene without one.
	s.resources.push_back({ kTypeEntries, SagaData::makeEntryList({ { 100, 200, 0, 2 } }, false) });
	g.addScene(4, s);
	const SagaData::MetaSpec meta = g.addChapter(2, 4);
	// An object elsewhere with the second main sprite (colour 61; the chapter's shows 60).
	const uint32_t moved = g.allocate();
	// Sprite 1 instead of the chapter's first sprite, so its colour tells whether the old or the
	// new record was drawn.
	g.put(SagaData::kResource, moved, SagaData::makeIhnmObject(0, 4, 300, 250, 1, 0));
	start(g);
	enter(0);
	vm()->_scene->changeScene(4, 0, Saga::kSceneCut);
	ASSERT_EQ(4, vm()->_scene->currentSceneNumber());
	Saga::Surface &bb = vm()->_screen->backBuffer();
	// Pixels of colours first to first + count - 1.
	auto pixelsOf = [&](int first, int count = 1) {
		int n = 0;
		for (int y = 0; y < bb.h; y++)
			for (int x = 0; x < bb.w; x++) {
				const int c = *(const byte *)bb.getBasePtr(x, y);
				n += c >= first && c < first + count;
			}
		return n;
	};
	auto draw = [&] {
		// Clears the buffer so that pixels of an earlier draw cannot be counted. The actors are
		// then drawn directly, without running a frame.
		memset(bb.pixels, 0, (size_t)bb.pitch * bb.h);
		actor()->drawSceneActors();
	};
	// The actors' eight frames are colours 110 to 117.
	const int kObjectColour = 60, kMovedColour = 61, kActorColour = 110, kActorFrames = 8;
	struct Case {
		const char *what;
		std::function<void()> reload;
		// shown and shownCount give the colours that must appear after the reload; gone is a
		// colour that must have vanished, or -1 for no such check.
		int shown, shownCount, gone;
	} cases[] = {
		{ "objects", [&] { actor()->loadObjList(1, (int)moved); }, kMovedColour, 1, kObjectColour },
		{ "actors",
		  [&] {
			  // Loads the same list again, so the picture should stay the same while the records
			  // behind it are new.
			  actor()->loadActorList(0, meta.actorCount, meta.actors, meta.protagonistStateCount,
			                         meta.protagonistStates);
			  // Newly loaded actors are in no scene until they are placed; without this call the
			  // second draw would show none.
			  actor()->updateActorsScene(0);
		  },
		  kActorColour, kActorFrames, -1 },
	};
	for (const Case &c : cases) {
		// Puts the chapter's own objects back, since the first case leaves the moved one in the
		// list.
		actor()->loadObjList(meta.objectCount, meta.objects);
		draw();
		ASSERT_GT(pixelsOf(kObjectColour), 0) << c.what;
		ASSERT_GT(pixelsOf(kActorColour, kActorFrames), 0) << c.what;
		// No frame ends between: the draws are still the frame's.
		c.reload();
		// A second draw with no frame in between. Draws kept from the first would still point at
		// the records just released.
		draw();
		EXPECT_GT(pixelsOf(c.shown, c.shownCount), 0) << c.what;
		if (c.gone >= 0) {
			EXPECT_EQ(0, pixelsOf(c.gone)) << c.what;
		}
	}
}

// Each case spoils one thing in a chapter that is otherwise valid and expects entering it to end
// the program with the message for that fault.
TEST_F(SagaIhnmActorTest, BadChapterListsEndTheProgram) {
	const std::string good = SagaData::makeIhnmActor(SagaData::IhnmActorSpec());
	// Makes a record that is spoiled at one byte offset; the offsets used below fall in fields
	// that the loader requires to be zero.
	auto broken = [](int offset) {
		SagaData::IhnmActorSpec a;
		a.brokenOffset = offset;
		return SagaData::makeIhnmActor(a);
	};
	const std::string object = SagaData::makeIhnmObject(0, 4, 1, 1, 0, 0);
	struct Case {
		const char *what;
		std::function<void(IhnmChapter &)> change;
		int protagonist;
		// A regular expression matched against the child's stderr, which is why the square
		// brackets in the messages are escaped.
		const char *message;
	} cases[] = {
		{ "records of 227 bytes", [&](IhnmChapter &c) { c.actors(good.substr(0, 227) + good.substr(0, 227), 2); }, 0,
		  "Actor::loadActorList wrong actorlist length" },
		{ "one record more in the count", [&](IhnmChapter &c) { c.actors(good, 2); }, 0, "wrong actorlist length" },
		{ "movement speed", [&](IhnmChapter &c) { c.actors(good + broken(70), 2); }, 0,
		  "Actor::loadActorList movementSpeed != 0" },
		{ "walk path", [&](IhnmChapter &c) { c.actors(broken(77), 1); }, 0, "Actor::loadActorList walk\\[128\\] != 0" },
		{ "walk step count", [&](IhnmChapter &c) { c.actors(broken(200), 1); }, 0, "walkStepCount != 0" },
		{ "walk step index", [&](IhnmChapter &c) { c.actors(broken(201), 1); }, 0, "walkStepIndex != 0" },
		{ "action variables", [&](IhnmChapter &c) { c.actors(broken(225), 1); }, 0, "Actor::loadActorList acv\\[3\\] != 0" },
		{ "protagonist past the list", [&](IhnmChapter &c) { c.actors(good + good, 2); }, 2,
		  "Actor::loadActorList protagonist 2 of 2 actors" },
		{ "negative protagonist", [&](IhnmChapter &c) { c.actors(good, 1); }, -3, "protagonist -3 of 1 actors" },
		{ "objects past the resource", [&](IhnmChapter &c) { c.objects(object + object, 3); }, 0,
		  "Actor::loadObjList 3 objects in 104 bytes" },
		{ "object with frames", [&](IhnmChapter &c) { c.objects(SagaData::makeIhnmObject(0, 4, 1, 1, 0, 0, 9), 1); }, 0,
		  "Actor::loadObjList frameListResourceId != 0" },
		{ "states past the resource",
		  [&](IhnmChapter &c) { c.states(SagaData::makeFrameList({ FrameRecord(4, { 0, 1 }) }, false), 2); }, 0,
		  "Actor::loadActorList 2 protagonist states in 16 bytes" },
	};
	for (const Case &c : cases) {
		// A new chapter for each case, so one case's damage does not reach the next.
		IhnmChapter ch;
		c.change(ch);
		start(ch.game);
		// enter() runs only in the child process; the engine here never loads the bad lists.
		EXPECT_EXIT(enter(c.protagonist), ::testing::ExitedWithCode(1), c.message) << c.what;
	}
	// Extra object bytes are not read.
	IhnmChapter ch;
	// Two objects take 104 bytes, so one takes 52. The 30 extra bytes are less than another
	// record, and the count of 1 decides.
	ch.objects(object + std::string(30, '\x01'), 1);
	start(ch.game);
	enter(0);
	EXPECT_EQ(1, actor()->objsCount());
}

// The loops of every pass walk only the actors in the scene: the list of them must follow
// the flags through scene changes, list loads and clears, or an actor drops out of the
// picture or is drawn twice.
TEST_F(SagaIhnmActorTest, TheActorsInTheSceneFollowTheirFlags) {
	IhnmChapter ch;
	SagaData::SceneSpec other;
	other.resources.push_back({ kTypeBackground, scenePicture(ch.game, 640, 304, 6) });
	ch.game.addScene(5, other);
	// Positions are four units to a pixel, hence the factors; the actors stand side by side on one
	// row.
	auto at = [](int scene, int x) {
		SagaData::IhnmActorSpec a;
		a.scene = scene;
		a.x = x * 4;
		a.y = 200 * 4;
		return SagaData::makeIhnmActor(a);
	};
	// Records 0, 1 and 3 belong to scene 4, records 2 and 4 to scene 5. The expected lists below
	// are these indexes.
	ch.actors(at(4, 100) + at(4, 200) + at(5, 300) + at(4, 400) + at(5, 500), 5);
	start(ch.game);
	enter(0);
	vm()->_scene->changeScene(4, 0, Saga::kSceneCut);
	auto listed = [&] {
		std::vector<int> l;
		// nextInScene returns the first actor in the scene at or after the given index, or -1, so
		// the search goes on from i + 1 to avoid finding the same one again.
		for (int i = actor()->nextInScene(0); i >= 0; i = actor()->nextInScene(i + 1))
			l.push_back(i);
		return l;
	};
	auto drawn = [&] {
		// The draw list is made from the current flags, so it has to be built again after each
		// change.
		actor()->buildDrawList();
		std::vector<int> d;
		for (Saga::CommonObjectData *o : actor()->drawList())
			if (o->_isActor)
				d.push_back(o->_index);
		// Sorting by index makes the result independent of the draw order, yet an actor listed
		// twice still appears twice and fails the comparison.
		std::sort(d.begin(), d.end());
		return d;
	};
	// The steps build on each other: each starts from the flags the one before it left, so their
	// order matters.
	const struct {
		const char *what;
		std::function<void()> change;
		std::vector<int> inScene;
	} steps[] = {
		{ "the chapter's scene", [] {}, { 0, 1, 3 } },
		{ "set", [&] { actor()->actorAt(2)->_inScene = true; }, { 0, 1, 2, 3 } },
		{ "set again", [&] { actor()->actorAt(2)->_inScene = true; }, { 0, 1, 2, 3 } },
		{ "cleared", [&] { actor()->actorAt(1)->_inScene = false; }, { 0, 2, 3 } },
		{ "cleared again", [&] { actor()->actorAt(1)->_inScene = false; }, { 0, 2, 3 } },
		{ "the last", [&] { actor()->actorAt(4)->_inScene = true; }, { 0, 2, 3, 4 } },
		{ "the first", [&] { actor()->actorAt(0)->_inScene = false; }, { 2, 3, 4 } },
		{ "placed again", [&] { actor()->updateActorsScene(0); }, { 0, 1, 3 } },
		{ "the protagonist to the other scene", [&] { vm()->_scene->changeScene(5, 0, Saga::kSceneCut); }, { 0, 2, 4 } },
		{ "and back", [&] { vm()->_scene->changeScene(4, 0, Saga::kSceneCut); }, { 0, 1, 3 } },
		{ "the list loaded again", [&] {
			  // Loading gives new records with no flags set, so the list must be empty until
			  // updateActorsScene places them.
			  actor()->loadActorList(0, ch.meta.actorCount, ch.meta.actors, 0, 0);
		  }, {} },
		{ "and placed", [&] { actor()->updateActorsScene(0); }, { 0, 1, 3 } },
		{ "the chapter entered again", [&] {
			  // Now record 2 is the protagonist. It belongs to scene 5 but goes along to scene 4,
			  // which is why it joins 0, 1 and 3.
			  enter(2);
			  vm()->_scene->changeScene(4, 0, Saga::kSceneCut);
		  }, { 0, 1, 2, 3 } },
		{ "the list cleared", [&] { actor()->clearActorList(); }, {} },
	};
	for (const auto &s : steps) {
		s.change();
		// The flags read straight from the records are compared as well, so a failure shows
		// whether the flags, the scene list or the draw list went wrong.
		std::vector<int> flagged;
		for (int i = 0; i < actor()->actorsCount(); i++)
			if (actor()->actorAt(i)->_inScene)
				flagged.push_back(i);
		EXPECT_EQ(s.inScene, flagged) << s.what;
		EXPECT_EQ(s.inScene, listed()) << s.what;
		EXPECT_EQ(s.inScene, drawn()) << s.what;
	}
	// After the list is cleared, a search from 0 must report the end instead of an index left over
	// from the old records.
	EXPECT_EQ(-1, actor()->nextInScene(0));
}

} // End of anonymous namespace
