// SCUMM save games: a built game saved mid-play and loaded into a fresh engine, files of older
// format versions made by the builder, the header, thumbnail and information blocks and their
// readers, temporary states, and damaged, truncated or out-of-range files refused with the
// running game left as it was.
#include "common/savefile.h"
#include "graphics/surface.h"
#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/saveload.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v7.h"
#include "scumm/wiz_he.h"
#include "scumm/serializer.h"
#include "scumm/verbs.h"
#include "support/scumm/saves.h"

#include "script_fixture.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ScummTest {
namespace saveload_test {

using namespace ScummTestData;

// What makes two engines the same game, for the parts a save keeps.
struct GameView {
	int room = 0;
	std::vector<int32> globals;
	std::string bitVars;
	std::vector<int> states, owners;
	struct ActorView {
		int x, y, room, costume, facing;
		// The vectors of actors are compared through this operator, so a field added to the struct
		// needs a term here as well, or a difference in it goes unseen.
		bool operator==(const ActorView &o) const {
			return x == o.x && y == o.y && room == o.room && costume == o.costume && facing == o.facing;
		}
	};
	std::vector<ActorView> actors;
	struct SlotView {
		int number, status, where;
		uint32 offset;
		// Only these four values tell one script slot from another; anything else a slot carries,
		// such as its cycle, can differ between two equal views.
		bool operator==(const SlotView &o) const {
			return number == o.number && status == o.status && where == o.where && offset == o.offset;
		}
	};
	std::vector<SlotView> slots;
	std::vector<int> verbIds, verbModes;

	// Copies every value out of the engine and keeps no pointer into it. A view taken at the save
	// can therefore still be compared after that engine has run on, loaded another state or been
	// followed by a second engine.
	static GameView of(Scumm::ScummEngine *e) {
		GameView v;
		v.room = e->_currentRoom;
		v.globals.assign(e->_globalVars, e->_globalVars + e->_numVariables);
		// Eight bit variables share a byte, hence the division. The length is passed explicitly,
		// so zero bytes among them neither end the string nor drop out of the comparison.
		v.bitVars.assign((const char *)e->_bitVars, e->_numBitVariables / 8);
		for (int i = 0; i < e->_numGlobalObjects; i++) {
			v.states.push_back(e->_objectStates[i]);
			v.owners.push_back(e->_objectOwners[i]);
		}
		for (int i = 0; i < e->_numActors; i++) {
			const Scumm::Actor &a = e->_actors[i];
			v.actors.push_back({a._pos.x, a._pos.y, a._room, a._costume, a._facing});
		}
		// Takes all the slots, dead ones too, so two views are equal only if each script sits in
		// the same slot number, not merely if the same scripts run.
		for (int i = 0; i < Scumm::NUM_SCRIPT_SLOT; i++) {
			const Scumm::ScriptSlot &s = e->vm.slot[i];
			v.slots.push_back({s.number, s.status, s.where, s.codeOffset});
		}
		for (int i = 0; i < e->_numVerbs; i++) {
			v.verbIds.push_back(e->_verbs[i].verbid);
			v.verbModes.push_back(e->_verbs[i].curmode);
		}
		return v;
	}
};

// Uses EXPECT throughout, so one call reports every part that differs. Actors and slots go through
// their own operator== inside EXPECT_TRUE, and a failure there says only that the lists differ,
// not which entry does.
void expectSameGame(const GameView &a, const GameView &b) {
	EXPECT_EQ(a.room, b.room);
	EXPECT_EQ(a.globals, b.globals);
	EXPECT_EQ(a.bitVars, b.bitVars);
	EXPECT_EQ(a.states, b.states);
	EXPECT_EQ(a.owners, b.owners);
	EXPECT_TRUE(a.actors == b.actors);
	EXPECT_TRUE(a.slots == b.slots);
	EXPECT_EQ(a.verbIds, b.verbIds);
	EXPECT_EQ(a.verbModes, b.verbModes);
}

// A script of a single zero byte, given as the boot script where the engine should get none of its
// values from running a script.
std::string stop() {
	return std::string(1, '\0');
}

// The tests tell the running game from a loaded one by values that clash on purpose. startPlaying
// leaves object 40 with state 3 and owner 2, actor 1 at 30, 40 and global 200 at 4321; the
// builder's roomOneState gives state 2, owner 3, position 55, 66 and 1234. Keep the two sets apart
// when changing either, or a load that did nothing could pass.
class ScummSaveGames : public ScriptFixture {
protected:
	// The version 5 test game, in its first room, with a ticking script, an actor placed, an
	// object's state and owner, a variable, a bit variable and a verb.
	Scumm::ScummEngine_v5 *startPlaying() {
		// Globals 200 and 201 get values that later tests look for after a load, one of them
		// negative. Script 2 is started last and keeps running: it leaves global 110 at 3 after
		// the boot and adds another digit 3 with each frame, so that number tells how many frames
		// have passed.
		V5Script boot;
		boot.ins("o5_move", {result(200), wordOp(lit(4321))})
		    .ins("o5_move", {result(201), wordOp(lit(-7))})
		    .ins("o5_startScript", {byteOp(lit(2)), list({})})
		    .ins("o5_stopObjectCode", {});
		Scumm::ScummEngine_v5 *e = startGame({{1, boot.code()}, {2, tickingScript(3)}});
		// The null is handed on so that the ASSERT_NE in each test reports the failed start,
		// instead of the lines below using a missing engine.
		if (!e)
			return nullptr;
		e->startScene(1);
		e->runBootscript();
		e->_actors[1].putActor(30, 40, 1);
		e->_actors[1]._costume = 0;
		e->_actors[1]._facing = 90;
		// These are set directly in the engine after the boot script has run, so the script cannot
		// overwrite them before the first save.
		e->putState(40, 3);
		e->putOwner(40, 2);
		e->_bitVars[3] = 0x5A;
		e->_verbs[2].verbid = 9;
		e->_verbs[2].curmode = 1;
		e->_verbs[2].curRect = Common::Rect(10, 150, 60, 160);
		return e;
	}

	// The version 5 test game with these global scripts.
	Scumm::ScummEngine_v5 *startGame(const std::map<int, std::string> &scripts) {
		Scumm::ScummEngine *e = startBuilt(saveTestGame(scripts), "monkey2");
		if (!e)
			return nullptr;
		withoutConsole(e);
		return static_cast<Scumm::ScummEngine_v5 *>(e);
	}

	// The sizes of e's state as the builder needs them.
	static SaveLayout layoutOf(Scumm::ScummEngine *e) {
		// The builder lays a file out by these sizes and the engine reads it by its own, with the
		// two in step value by value. Taking them from the engine that will load the file keeps
		// them equal; a wrong count would shift everything after it.
		SaveLayout l;
		l.engineVersion = e->_version;
		l.actors = e->_numActors;
		l.localObjects = e->_numLocalObjects;
		l.verbs = e->_numVerbs;
		l.globalObjects = e->_numGlobalObjects;
		l.objectRooms = e->_objectRooms != nullptr;
		l.variables = e->_numVariables;
		l.bitVariables = e->_numBitVariables;
		l.roomVariables = e->_numRoomVariables;
		l.shadowPalette = e->_shadowPaletteSize;
		l.newNames = e->_newNameCount;
		for (int type = Scumm::rtFirst; type <= Scumm::rtLast; type++) {
			const int mode = e->res.mode[type];
			// Resource types in static mode, and the temporary and buffer types, get no entry in
			// the layout, so the builder writes nothing for them.
			if (mode == Scumm::kStaticResTypeMode || type == Scumm::rtTemp || type == Scumm::rtBuffer)
				continue;
			// The last member marks the types whose mode is the sound one, which the builder is
			// told apart from the others.
			l.types.push_back({type, e->res.num[type], mode == Scumm::kSoundResTypeMode});
		}
		return l;
	}
};

TEST_F(ScummSaveGames, AGameSavedMidPlayIsTheSameGameInAFreshEngine) {
	Scumm::ScummEngine_v5 *e = startPlaying();
	ASSERT_NE(e, nullptr);
	for (int i = 0; i < 3; i++)
		e->scummLoop(1);
	// The boot leaves 3, and three frames make it 33, 333 and 3333, so the save is taken while
	// script 2 is waiting in the middle of its work.
	ASSERT_EQ(global(e, 110), 3333);
	// saveState takes the description from this field. Calling it directly skips requestSave,
	// which fills the field otherwise.
	snprintf(e->_pendingSaveName, sizeof(e->_pendingSaveName), "%s", "In the kitchen");
	ASSERT_TRUE(e->saveState(4, false));
	const GameView saved = GameView::of(e);
	// The same game one frame on.
	e->scummLoop(1);
	// A second view, one frame past the save, gives the loaded game something to be measured
	// against once it runs: equal values right after a load do not show that the scripts resume in
	// the right place.
	const GameView next = GameView::of(e);

	// The fresh engine has an empty boot script and never runs it, so 4321 and the other values
	// can come only from the file. Script 2 must be the same as in the first engine, because the
	// saved slot holds an offset into its code.
	Scumm::ScummEngine_v5 *fresh = startGame({{1, stop()}, {2, tickingScript(3)}});
	ASSERT_NE(fresh, nullptr);
	ASSERT_TRUE(fresh->loadState(4, false));
	expectSameGame(GameView::of(fresh), saved);
	EXPECT_STREQ(fresh->_pendingSaveName, "In the kitchen");
	fresh->scummLoop(1);
	expectSameGame(GameView::of(fresh), next);
	// One frame after the load the fifth digit appears, so script 2 went on from its saved offset
	// and did not start over at 3.
	EXPECT_EQ(global(fresh, 110), 33333);
}

TEST_F(ScummSaveGames, TheFileHoldsHeaderThumbnailInformationAndState) {
	Scumm::ScummEngine_v5 *e = startPlaying();
	ASSERT_NE(e, nullptr);
	_system->advanceMillis(95000);
	// The clock is moved on by 95 seconds first, so that taking 75 away leaves an origin above
	// zero and the save has exactly 75 seconds to record.
	e->_playTimeOrigin = _system->getMillis() / 1000 - 75;
	snprintf(e->_pendingSaveName, sizeof(e->_pendingSaveName), "%s", "First");
	ASSERT_TRUE(e->saveState(1, false));
	const std::string f = readSave(e, 1);
	// The header takes 44 bytes: tag 4, two numbers of 4 and a name of 32. The thumbnail takes 14
	// + 160 x 120 x 2 = 38414 and the information block 26. The file must be longer than this sum,
	// since the state follows.
	ASSERT_GT(f.size(), 44u + 38414u + 26u);
	EXPECT_EQ(f.substr(0, 4), "TQRL");
	// The header's numbers are little-endian, while those of the thumbnail and information blocks
	// below are big-endian.
	EXPECT_EQ(f.substr(4, 8), le32(0) + le32(62));
	EXPECT_EQ(f.substr(12, 32), fixed("First", 32));
	// No screen capture on the test platform: 160 x 120 zero pixels.
	EXPECT_EQ(f.substr(44, 14), "THMB" + be32(38414) + u8(1) + u8(0) + u8(160) + u8(0) + u8(120) + u8(2));
	EXPECT_EQ(f.substr(58, 38400), std::string(38400, '\0'));
	// The block starts at 44 + 38414 = 38458. Its tag, version and size fill the first 12 bytes,
	// and the seconds played are at 16; the four bytes between are not checked.
	const std::string info = f.substr(44 + 38414, 26);
	EXPECT_EQ(info.substr(0, 12), "INFO" + be32(2) + be32(26));
	EXPECT_EQ(info.substr(16, 4), be32(75)) << "the seconds played";

	Scumm::SaveInfo si;
	ASSERT_TRUE(e->getSlotInfo(1, &si));
	EXPECT_EQ(si.playtime, 75u);
	// The low 16 bits of the date hold the year. The date comes from the clock of the machine
	// running the test, so only a lower bound can be checked.
	EXPECT_GE(si.date & 0xFFFF, 2000u);
	char name[32];
	ASSERT_TRUE(e->getSavegameName(1, name));
	EXPECT_STREQ(name, "First");
	std::unique_ptr<Graphics::Surface> thumb(e->getSlotThumbnail(1));
	ASSERT_NE(thumb, nullptr);
	EXPECT_EQ(thumb->w, 160);
	EXPECT_EQ(thumb->h, 120);
	// The unique_ptr deletes the Surface object, but its pixels are given back only by this call.
	thumb->free();
}

TEST_F(ScummSaveGames, PlayTimeGoesOnFromTheSaveWithoutTheLoadsOwnTime) {
	Scumm::ScummEngine_v5 *e = startPlaying();
	ASSERT_NE(e, nullptr);
	e->_imusePlayer = nullptr;
	_system->advanceMillis(500000);
	writeSave(e, 2, saveFile(62, "timed", savedState(roomOneState(), layoutOf(e), 62), 600));
	ASSERT_TRUE(e->loadState(2, false));
	// The load sets the origin 600 seconds before the present. Should the clock be at less than
	// 600, the origin wraps below zero, and the unsigned subtraction still comes out at 600.
	EXPECT_EQ(_system->getMillis() / 1000 - e->_playTimeOrigin, 600u);
	EXPECT_EQ(e->_dialogOpenedAt, 0u);

	// A file without an information block starts counting from the load.
	writeSave(e, 3, saveFile(55, "old", savedState(roomOneState(), layoutOf(e), 55)));
	ASSERT_TRUE(e->loadState(3, false));
	EXPECT_EQ(_system->getMillis() / 1000 - e->_playTimeOrigin, 0u);
}

TEST_F(ScummSaveGames, FilesOfEveryFormatVersionLoadTheirValues) {
	Scumm::ScummEngine_v5 *e = startPlaying();
	ASSERT_NE(e, nullptr);
	e->_imusePlayer = nullptr; // the builder writes no music state
	const SaveLayout layout = layoutOf(e);
	const int versions[] = {7, 8, 9, 10, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 29, 32, 33,
	                        34, 35, 37, 38, 40, 41, 42, 44, 45, 46, 47, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62};
	// One engine loads all these files in turn, so whatever a pass leaves behind could make the
	// next one succeed by accident. That is why global 202 is spoiled before each load and the
	// script lock is taken off at the end.
	for (int version : versions) {
		SCOPED_TRACE(version);
		SavedState s = roomOneState();
		// From version 26 on the test adds an inventory item whose entry also names its object,
		// 40; the check of _inventory[2] below is made for those versions only.
		if (version >= 26) {
			// The explicit length of 5 keeps the closing zero in the stored bytes. Without it the
			// string would stop at four letters, and EXPECT_STREQ would read past the loaded
			// resource.
			s.resources.push_back({Scumm::rtVerb, 5, std::string("Look\0", 5)});
			s.resources.push_back({Scumm::rtInventory, 2, std::string("key\0", 4), 40});
		} else {
			s.resources.push_back({Scumm::rtVerb, 5, std::string("Look\0", 5)});
		}
		s.locked.push_back({Scumm::rtScript, 2});
		writeSave(e, 5, saveFile(version, "v", savedState(s, layout, version)));
		e->_globalVars[202] = 99; // not in the file: stays zero after loading
		ASSERT_TRUE(e->loadState(5, false));

		EXPECT_EQ(e->_currentRoom, 1);
		EXPECT_EQ(global(e, 200), 1234);
		EXPECT_EQ(global(e, 201), -1) << "a 16-bit variable keeps its sign";
		EXPECT_EQ(global(e, 202), 0);
		EXPECT_EQ(e->_actors[1]._pos.x, 55);
		EXPECT_EQ(e->_actors[1]._pos.y, 66);
		EXPECT_EQ(e->vm.slot[4].number, 2);
		EXPECT_EQ(e->vm.slot[4].status, Scumm::ssRunning);
		EXPECT_EQ(e->vm.slot[4].codeOffset, 9u);
		EXPECT_EQ(e->vm.slot[4].cycle, 1) << "files before 46 run every slot in the first cycle";
		EXPECT_EQ(e->_objs[1].number, 40);
		EXPECT_EQ(e->_objs[1].state, 1);
		EXPECT_EQ(e->_verbs[3].verbid, 12);
		EXPECT_EQ(e->_objectOwners[40], 3);
		EXPECT_EQ(e->_objectStates[40], 2);
		// Both the highest and the lowest bit are set, so a class word cut to fewer bits or
		// widened with its sign would show.
		EXPECT_EQ(e->_objectClasses[40], 0x80000001u);
		EXPECT_EQ(std::string((const char *)e->_bitVars, 3), "\x01\x02\x03");
		EXPECT_TRUE(e->res.isLocked(Scumm::rtScript, 2));
		ASSERT_NE(e->res.address[Scumm::rtVerb][5], nullptr);
		EXPECT_STREQ((const char *)e->res.address[Scumm::rtVerb][5], "Look");
		if (version >= 26) {
			ASSERT_NE(e->res.address[Scumm::rtInventory][2], nullptr);
			EXPECT_EQ(e->_inventory[2], 40);
		}
		EXPECT_EQ(e->_mainTop, 16);
		EXPECT_EQ(e->_mainBottom, 160);
		// The lock came from the file just loaded. Taking it off makes the isLocked check of the
		// next pass depend on that pass's own file.
		e->res.unlock(Scumm::rtScript, 2);
	}
}

TEST_F(ScummSaveGames, OlderFilesGetTheirFixUps) {
	Scumm::ScummEngine_v5 *e = startPlaying();
	ASSERT_NE(e, nullptr);
	e->_imusePlayer = nullptr;
	const SaveLayout layout = layoutOf(e);

	// Before 13 the objects past the room's own are cleared.
	SavedState s = roomOneState();
	// With a count of 2 the object in slot 1 belongs to the room and stays, while the one in slot
	// 3 lies past it and is cleared to number 0.
	s.roomObjectCount = 2;
	s.objects[3].number = 41;
	writeSave(e, 6, saveFile(12, "", savedState(s, layout, 12)));
	ASSERT_TRUE(e->loadState(6, false));
	EXPECT_EQ(e->_objs[1].number, 40);
	EXPECT_EQ(e->_objs[3].number, 0);

	// Up to 60 a talk code of 0xFE means a line without speech; another keeps the speech.
	struct Msg {
		int version, stored, haveMsg;
		bool speech;
	};
	// The first row turns 0xFE into 0xFF with speech off, the second keeps 0x01 and turns speech
	// on, and the third shows that version 61 leaves 0xFE as it was stored.
	const Msg msgs[] = {{60, 0xFE, 0xFF, false}, {60, 0x01, 0x01, true}, {61, 0xFE, 0xFE, false}};
	for (const Msg &m : msgs) {
		SCOPED_TRACE(m.version);
		SavedState t = roomOneState();
		t.haveMsg = m.stored;
		writeSave(e, 6, saveFile(m.version, "", savedState(t, layout, m.version)));
		ASSERT_TRUE(e->loadState(6, false));
		EXPECT_EQ(e->_haveMsg, m.haveMsg);
		EXPECT_EQ(e->_haveActorSpeechMsg, m.speech);
	}

	// Up to 29 the default talk delay was kept 20 times larger.
	SavedState slow = roomOneState();
	// Version 29 is the last to be scaled, so the stored 100 becomes 100 / 20 = 5; the same state
	// written as version 30 keeps 100.
	slow.textSpeed = 100;
	writeSave(e, 6, saveFile(29, "", savedState(slow, layout, 29)));
	ASSERT_TRUE(e->loadState(6, false));
	EXPECT_EQ(e->_textSpeedDelay, 5);
	writeSave(e, 6, saveFile(30, "", savedState(slow, layout, 30)));
	ASSERT_TRUE(e->loadState(6, false));
	EXPECT_EQ(e->_textSpeedDelay, 100);
}

TEST_F(ScummSaveGames, AnotherReleasesSaveKeepsTheRunningGamesDigest) {
	Scumm::ScummEngine_v5 *e = startPlaying();
	ASSERT_NE(e, nullptr);
	e->_imusePlayer = nullptr;
	byte mine[16];
	// The digest is copied before the load, since comparing the engine's array with itself
	// afterwards would prove nothing. The file carries sixteen bytes of 0x42 instead, and it must
	// still load, with its game values taken over.
	memcpy(mine, e->_gameMD5, 16);
	SavedState s = roomOneState();
	s.md5 = std::string(16, '\x42');
	writeSave(e, 7, saveFile(62, "", savedState(s, layoutOf(e), 62)));
	ASSERT_TRUE(e->loadState(7, false));
	EXPECT_EQ(memcmp(e->_gameMD5, mine, 16), 0);
	EXPECT_EQ(global(e, 200), 1234);
}

TEST_F(ScummSaveGames, HeaderAndBlockProblemsAreRefusedBeforeTheGameIsTouched) {
	Scumm::ScummEngine_v5 *e = startPlaying();
	ASSERT_NE(e, nullptr);
	e->_imusePlayer = nullptr;
	const SaveLayout layout = layoutOf(e);
	auto stateOf = [&](int v) { return savedState(roomOneState(), layout, v); };
	const std::string thumb = thumbnailBlock(4, 3);
	const std::string info = infoBlock(0, 0, 0, 0);
	struct Case {
		const char *name;
		std::string file;
		bool loads;
	};
	// Each row changes one thing in an otherwise fitting file. An information block of version 3
	// may claim 30 bytes, and the 4 past the known 26 are skipped; under version 2 the same size
	// is refused. The row for version 63 carries a complete version 62 state, so only the number
	// in its header can be the cause. The reversed thumbnail tag passes at version 53 but not at
	// 55.
	const Case cases[] = {
	    {"a version in the other byte order", saveHeader(62, "", "TQRL", true) + thumb + info + stateOf(62), true},
	    {"a version 53 thumbnail with its tag reversed", saveHeader(53, "") + thumbnailBlock(4, 3, 0, "BMHT") + stateOf(53), true},
	    {"a version 55 one", saveHeader(55, "") + thumbnailBlock(4, 3, 0, "BMHT") + stateOf(55), false},
	    {"a newer information block with 4 more bytes", saveHeader(62, "") + thumb + infoBlock(0, 0, 0, 0, 3, 30) + "abcd" + stateOf(62), true},
	    {"a version 2 one of that size", saveHeader(62, "") + thumb + infoBlock(0, 0, 0, 0, 2, 30) + "abcd" + stateOf(62), false},
	    {"a version 1 information block", saveHeader(62, "") + thumb + infoBlock(0, 0, 0, 0, 1, 20) + stateOf(62), true},
	    {"a corrupt information block", saveHeader(62, "") + thumb + infoBlock(0, 0, 0, 0, 2, 27) + stateOf(62), false},
	    {"no information block", saveHeader(62, "") + thumb + stateOf(62), false},
	    {"a wrong tag", saveHeader(62, "", "TQRX") + thumb + info + stateOf(62), false},
	    {"version 6", saveHeader(6, "") + stateOf(8), false},
	    {"version 63", saveHeader(63, "") + thumb + info + stateOf(62), false},
	    {"a thumbnail tag of another kind", saveHeader(62, "") + thumbnailBlock(4, 3, 0, "JUNK") + info + stateOf(62), false},
	    {"a thumbnail size below its header", saveHeader(62, "") + thumbnailBlock(0, 0, 0, "THMB", 1, 2, 3) + info + stateOf(62), false},
	    {"a header cut short", saveHeader(62, "").substr(0, 30), false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// 55 is neither the booted game's 4321 nor the file's 1234. Finding it again after a
		// refusal shows that the load stopped before it wrote any globals.
		e->_globalVars[200] = 55;
		writeSave(e, 8, c.file);
		EXPECT_EQ(e->loadState(8, false), c.loads);
		EXPECT_EQ(global(e, 200), c.loads ? 1234 : 55);
	}
}

TEST_F(ScummSaveGames, ACutOrDamagedFileIsRefusedAndTheGameRunsOn) {
	Scumm::ScummEngine_v5 *e = startPlaying();
	ASSERT_NE(e, nullptr);
	e->scummLoop(1);
	// The save is made at 33 and the game then runs on to 333, so a refused load that had already
	// put part of the state back would differ from the view taken here.
	ASSERT_TRUE(e->saveState(9, false));
	const std::string whole = readSave(e, 9);
	e->scummLoop(1);
	const GameView before = GameView::of(e);

	// Trying every length would take too long with a thumbnail of over 38000 bytes. The first 200
	// lengths, starting with the empty file, cover the header and the start of the thumbnail;
	// steps of 211 sample the middle; the last 64 lengths end one byte short of the whole file.
	std::vector<size_t> cuts;
	for (size_t i = 0; i < 200; i++)
		cuts.push_back(i);
	for (size_t i = 200; i < whole.size(); i += 211)
		cuts.push_back(i);
	for (size_t i = whole.size() - 64; i < whole.size(); i++)
		cuts.push_back(i);
	for (size_t cut : cuts) {
		SCOPED_TRACE(cut);
		writeSave(e, 9, whole.substr(0, cut));
		// Stops the test at the first cut that loads, because all later cuts would otherwise be
		// tried against a different running game.
		ASSERT_FALSE(e->loadState(9, false));
	}
	expectSameGame(GameView::of(e), before);
	// And the game goes on as before.
	e->scummLoop(1);
	// The digits go from 333 to 3333: none of the refused loads stopped script 2 or moved it.
	EXPECT_EQ(global(e, 110), 3333);
}

TEST_F(ScummSaveGames, OutOfRangeValuesAreRefused) {
	Scumm::ScummEngine_v5 *e = startPlaying();
	ASSERT_NE(e, nullptr);
	e->_imusePlayer = nullptr;
	const SaveLayout layout = layoutOf(e);
	struct Case {
		const char *name;
		// A plain function pointer is enough, because the lambdas in the table capture nothing.
		// Each gets a fresh roomOneState, so the damage of one row never reaches the next.
		void (*damage)(SavedState &s);
	};
	const Case cases[] = {
	    {"a cursor larger than its buffer", [](SavedState &s) { s.cursorWidth = s.cursorHeight = 100; }},
	    {"17 nested scripts", [](SavedState &s) { s.nestedScripts = 17; }},
	    {"cut-scene level 5", [](SavedState &s) { s.cutsceneDepth = 5; }},
	    {"cut-scene slot 80", [](SavedState &s) { s.cutsceneSlot = 80; }},
	    {"7 sentences", [](SavedState &s) { s.sentences = 7; }},
	    {"running slot 80", [](SavedState &s) { s.runningSlot = 80; }},
	    {"talk text position past its buffer", [](SavedState &s) { s.charsetBufPos = 600; }},
	    {"a main band upside down", [](SavedState &s) { s.mainTop = 150, s.mainBottom = 100; }},
	    {"a main band below the screen", [](SavedState &s) { s.mainBottom = 300; }},
	    {"a followed actor past the table", [](SavedState &s) { s.cameraMode = 2, s.followedActor = 200; }},
	    {"an actor's costume past the count", [](SavedState &s) { s.actors[2].costume = 60000; }},
	    {"a room past the count", [](SavedState &s) { s.room = s.roomResource = 250; }},
	    {"a locked resource of no type", [](SavedState &s) { s.locked.push_back({30, 1}); }},
	    {"a locked resource past its count", [](SavedState &s) { s.locked.push_back({Scumm::rtScript, 60000}); }},
	    {"a resource past its count", [](SavedState &s) { s.resources.push_back({Scumm::rtVerb, 60000, "x"}); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		SavedState s = roomOneState();
		c.damage(s);
		writeSave(e, 10, saveFile(62, "", savedState(s, layout, 62)));
		e->_globalVars[200] = 77;
		EXPECT_FALSE(e->loadState(10, false));
		EXPECT_EQ(global(e, 200), 77);
		// No frame runs in this test, so the 3 left by the boot must stay as it is through every
		// refused load.
		EXPECT_EQ(global(e, 110), 3) << "the ticking script is still the running game's";
	}
}

TEST_F(ScummSaveGames, TemporaryStatesKeepSoundsAsTheFlagSays) {
	Scumm::ScummEngine_v5 *e = startPlaying();
	ASSERT_NE(e, nullptr);
	char name[256];
	// A temporary state gets the letter c and a kept save the letter s. The slot number is padded
	// to two digits, so 3 gives 03, while 100 keeps its three.
	e->makeSavegameName(name, 3, true);
	EXPECT_STREQ(name, "monkey2.c03");
	e->makeSavegameName(name, 100, false);
	EXPECT_STREQ(name, "monkey2.s100");

	struct Case {
		bool flag;
		bool kept;
	};
	// The two columns are opposites. With the flag off a temporary state leaves the loaded sounds
	// alone; with it on, the load drops those the state does not know.
	const Case cases[] = {{false, true}, {true, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.flag);
		e->_saveSoundFlag = c.flag;
		ASSERT_TRUE(e->saveState(1, true));
		const int sound = e->res.num[Scumm::rtSound] - 1;
		ASSERT_GT(sound, 0);
		// Created after the save, so the state has no record of this sound, and whether it
		// survives the load depends on the flag alone. The last sound number is used, and the
		// resource is removed after each case so that the next starts without it.
		e->res.createResource(Scumm::rtSound, sound, 4);
		ASSERT_TRUE(e->loadState(1, true));
		EXPECT_EQ(e->res.address[Scumm::rtSound][sound] != nullptr, c.kept);
		e->res.nukeResource(Scumm::rtSound, sound);
	}
}

TEST_F(ScummSaveGames, TheMainLoopCarriesOutRequests) {
	Scumm::ScummEngine_v5 *e = startPlaying();
	ASSERT_NE(e, nullptr);
	e->requestSave(6, "A name longer than thirty-one characters", false);
	// The field holds 32 bytes with the closing zero, so 31 characters of the description remain.
	EXPECT_EQ(strlen(e->_pendingSaveName), 31u);
	// requestSave only notes the wish. The main loop carries it out and then sets _pendingSaveLoad
	// back to 0, which is why a frame has to run before the file can be read.
	e->scummLoop(1);
	EXPECT_EQ(e->_pendingSaveLoad, 0);
	char name[32];
	ASSERT_TRUE(e->getSavegameName(6, name));
	EXPECT_STREQ(name, "A name longer than thirty-one c");

	e->_globalVars[200] = 5;
	e->requestLoad(6);
	e->scummLoop(1);
	EXPECT_EQ(global(e, 200), 4321);

	// The quick keys: Alt and a digit saves that slot, Ctrl and the digit loads it.
	_system->pushKey('3', '3', OSystem::kKeyFlagAlt);
	// The key has to be picked up from the event queue before the frame runs, or the loop would
	// have no request to carry out.
	e->pollInputEvents();
	e->scummLoop(1);
	ASSERT_TRUE(e->getSavegameName(3, name));
	EXPECT_STREQ(name, "Quicksave 3");
	// Spoils the variable after the quick save, so that 4321 can return only through the quick
	// load.
	e->_globalVars[200] = 6;
	_system->pushKey('3', '3', OSystem::kKeyFlagCtrl);
	e->pollInputEvents();
	e->scummLoop(1);
	EXPECT_EQ(global(e, 200), 4321);
}

TEST_F(ScummSaveGames, ASaveThatCannotBePutInPlaceFails) {
	Scumm::ScummEngine_v5 *e = startPlaying();
	ASSERT_NE(e, nullptr);
	ASSERT_TRUE(e->saveState(2, false));
	// The contents of slot 2 are kept to show that the failed save into slot 3 leaves the file of
	// another slot byte for byte as it was.
	const std::string old = readSave(e, 2);
	// The new file cannot take the place of a folder of that name.
	ASSERT_EQ(mkdir(_game->file("monkey2.s03").c_str(), 0755), 0);
	EXPECT_FALSE(e->saveState(3, false));
	EXPECT_EQ(readSave(e, 2), old);
}

TEST_F(ScummSaveGames, TheChoosersReadersCheckWhatTheyRead) {
	Scumm::ScummEngine_v5 *e = startPlaying();
	ASSERT_NE(e, nullptr);
	struct Case {
		const char *name;
		std::string file; // empty: no file
		bool good;
		const char *description;
	};
	// These readers look at the header alone, so the files need no state behind it. The cut one
	// has 43 of the 44 bytes. A name that fills all 32 bytes without a closing zero comes back as
	// 31 letters, the last place being taken by the zero.
	const Case cases[] = {
	    {"no file", "", false, ""},
	    {"a good header", saveHeader(40, "Forest"), true, "Forest"},
	    {"a header cut short", saveHeader(40, "Forest").substr(0, 43), false, "Invalid savegame"},
	    {"a wrong tag", saveHeader(40, "Forest", "RLQT"), false, "Invalid savegame"},
	    {"version 6", saveHeader(6, "Forest"), false, "Invalid version"},
	    {"a swapped version is not undone here", saveHeader(40, "Forest", "TQRL", true), false, "Invalid version"},
	    {"a name without its end", saveHeader(40, std::string(32, 'n')), true, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		char name[256];
		e->makeSavegameName(name, 11, false);
		if (c.file.empty())
			remove(_game->file(name).c_str());
		else
			writeSave(e, 11, c.file);
		// The reader must replace this text even when it fails: with an empty string if there is
		// no file, otherwise with the reason.
		char description[32] = "junk";
		EXPECT_EQ(e->getSavegameName(11, description), c.good);
		EXPECT_STREQ(description, c.description);
	}

	// Thumbnails: the 5-6-5 pixels come out through the back end's colours; damaged sizes give none.
	struct Thumb {
		const char *name;
		std::string block;
		int w;
	};
	// A 2 x 2 picture takes 14 + 2 x 2 x 2 = 22 bytes, so a stated size of 14 is refused. For the
	// huge one, 2 x 60000 x 60000 wraps in 32-bit unsigned arithmetic, and the stated size agrees
	// with a product wrapped the same way, though no pixels follow. Its first 9 bytes are tag,
	// size and version; the two sides of 0xEA60 = 60000 and the pixel width are then put in by
	// hand. The last row keeps 16 bytes, the header and one pixel.
	const Thumb thumbs[] = {
	    {"a good one", thumbnailBlock(2, 2, 0xF800), 2},
	    {"a size that is not the picture's", thumbnailBlock(2, 2, 0, "THMB", 1, 2, 14), 0},
	    {"a huge picture", thumbnailBlock(0, 0, 0, "THMB", 1, 2, 14 + 2u * 60000 * 60000).substr(0, 9) +
	                           u8(0xEA) + u8(0x60) + u8(0xEA) + u8(0x60) + u8(2), 0},
	    {"a newer version", thumbnailBlock(2, 2, 0, "THMB", 2), 0},
	    {"one byte per pixel", thumbnailBlock(2, 2, 0, "THMB", 1, 1), 0},
	    {"pixels cut short", thumbnailBlock(2, 2).substr(0, 16), 0},
	};
	for (const Thumb &t : thumbs) {
		SCOPED_TRACE(t.name);
		writeSave(e, 12, saveHeader(52, "") + t.block);
		std::unique_ptr<Graphics::Surface> s(e->getSlotThumbnail(12));
		if (!t.w) {
			EXPECT_EQ(s, nullptr);
			continue;
		}
		ASSERT_NE(s, nullptr);
		EXPECT_EQ(s->w, t.w);
		uint16 px;
		memcpy(&px, s->pixels, 2);
		// 0xF800 has all five red bits set: 31, moved up by three bits, is 0xF8. The expected
		// value goes through RGBToColor, so the check holds whatever pixel format the back end
		// uses.
		EXPECT_EQ(px, _system->RGBToColor(0xF8, 0, 0));
		s->free();
	}
	writeSave(e, 12, saveHeader(51, "") + thumbnailBlock(2, 2));
	EXPECT_EQ(std::unique_ptr<Graphics::Surface>(e->getSlotThumbnail(12)), nullptr) << "before version 52";

	// Information blocks.
	Scumm::SaveInfo info;
	// getSlotInfo has to pass over the thumbnail to reach this block, which is why each file here
	// carries one.
	writeSave(e, 13, saveHeader(56, "") + thumbnailBlock(2, 2) + infoBlock(1, 30, (17u << 24) | (5u << 16) | 2007, 0x0E2A));
	ASSERT_TRUE(e->getSlotInfo(13, &info));
	EXPECT_EQ(info.playtime, 30u);
	EXPECT_EQ(info.date, (17u << 24) | (5u << 16) | 2007);
	EXPECT_EQ(info.time, 0x0E2A);
	writeSave(e, 13, saveHeader(54, "") + thumbnailBlock(2, 2, 0, "BMHT") + infoBlock(1, 30, 0, 0));
	EXPECT_FALSE(e->getSlotInfo(13, &info)) << "no information block before 56";
	// The stated size is 25, one less than the block's 26, and that alone is enough for a refusal;
	// the file after it states the right size but ends after 20 bytes.
	writeSave(e, 13, saveHeader(57, "") + thumbnailBlock(2, 2) + infoBlock(1, 30, 0, 0, 2, 25));
	EXPECT_FALSE(e->getSlotInfo(13, &info));
	writeSave(e, 13, saveHeader(57, "") + thumbnailBlock(2, 2) + infoBlock(1, 30, 0, 0).substr(0, 20));
	EXPECT_FALSE(e->getSlotInfo(13, &info));
}

class ScummSaveGamesHE : public ScummFixture {};

TEST_F(ScummSaveGamesHE, OldFilesOfHumongousGamesAreRefused) {
	Scumm::ScummEngine *e = startBuilt(smallGame(6, 72 - 1), "freddi");
	ASSERT_NE(e, nullptr);
	withoutConsole(e);
	char name[256];
	e->makeSavegameName(name, 1, false);
	std::unique_ptr<Common::OutSaveFile> out(e->getSaveFileManager()->openForSaving(name));
	const std::string f = saveHeader(49, "old");
	out->write(f.data(), (uint32)f.size());
	// The stream must be finalized, and then released below, before the engine opens the same file
	// for reading.
	ASSERT_TRUE(out->finalize());
	out.reset();
	EXPECT_FALSE(e->loadState(1, false));
	char description[32];
	EXPECT_FALSE(e->getSavegameName(1, description));
	// The file is only a header, so loadState returning false does not tell the cause. This text
	// does: the header was read whole and its version turned down.
	EXPECT_STREQ(description, "Unsupported version");
}

} // End of namespace saveload_test
} // End of namespace ScummTest

namespace ScummTest {
namespace saveload_test {

// Each engine class adds its own members after the common state; a save of each comes back
// whole, and two games keep one variable of the running game.
class ScummSaveGamesByClass : public ScummFixture {
protected:
	Scumm::ScummEngine *startClass(int version, int he, const char *gameid) {
		Game game(version, he);
		// A Humongous game gets a room made of its header alone, 320 x 200 with no objects. Its
		// scene is not started below, unlike the others.
		game.addRoom(1, 1, he ? block("RMHD", le16(320) + le16(200) + le16(0)) : minimalRoom(version, 320, 200));
		// Version 8 looks for the scripts of a room in a resource of their own, so an empty one is
		// added for room 1.
		if (version == 8)
			game.addResource(kRoomScriptResource, 1, 1, block("RMSC", ""));
		game.addResource(kScriptResource, 1, 1, scriptBlock(std::string(1, '\0')));
		game.objects[5] = GlobalObject{1, 0, 1, 0, "thing"};
		Scumm::ScummEngine *e = startBuilt(game, gameid);
		if (e) {
			withoutConsole(e);
			if (!he)
				e->startScene(1);
		}
		return e;
	}
};

TEST_F(ScummSaveGamesByClass, EachClassesMembersComeBack) {
	struct Case {
		int version, he;
		const char *gameid;
		// The setters and getters cast to the engine class without a check, so version, he and
		// gameid in a row must lead startBuilt to create that class or one derived from it.
		void (*set)(Scumm::ScummEngine *e, int value);
		int (*get)(Scumm::ScummEngine *e);
	};
	const Case cases[] = {
	    {5, 0, "atlantis",
	     [](Scumm::ScummEngine *e, int v) { static_cast<Scumm::ScummEngine_v5 *>(e)->_builtinCursorHotspots[5] = (byte)v; },
	     [](Scumm::ScummEngine *e) { return (int)static_cast<Scumm::ScummEngine_v5 *>(e)->_builtinCursorHotspots[5]; }},
	    {7, 0, "ft",
	     [](Scumm::ScummEngine *e, int v) {
		     auto *e7 = static_cast<Scumm::ScummEngine_v7 *>(e);
		     // Two members are tied together so that one getter checks both. For 11 the queue
		     // position is 11 and xpos 22; if either comes back wrong, the getter returns -1 in
		     // place of 11.
		     e7->_subtitleQueuePos = v;
		     e7->_subtitleQueue[2].xpos = (int16)(v * 2);
	     },
	     [](Scumm::ScummEngine *e) {
		     auto *e7 = static_cast<Scumm::ScummEngine_v7 *>(e);
		     return e7->_subtitleQueue[2].xpos == e7->_subtitleQueuePos * 2 ? e7->_subtitleQueuePos : -1;
	     }},
	    {8, 0, "comi",
	     [](Scumm::ScummEngine *e, int v) { static_cast<Scumm::ScummEngine_v7 *>(e)->_subtitleQueuePos = v; },
	     [](Scumm::ScummEngine *e) { return (int)static_cast<Scumm::ScummEngine_v7 *>(e)->_subtitleQueuePos; }},
	    {6, 61, "puttputt", [](Scumm::ScummEngine *e, int v) { e->_arraySlot[7] = (byte)v; },
	     [](Scumm::ScummEngine *e) { return (int)e->_arraySlot[7]; }},
	    {6, 71, "freddi",
	     [](Scumm::ScummEngine *e, int v) {
		     auto *he = static_cast<Scumm::ScummEngine_v71he *>(e);
		     he->_heSndSoundId = v;
		     // Tied in the same way: sound 11 goes with polygon id 12, and the polygon sits far up
		     // its table, so the entries before it have to be read at their right length.
		     he->_wiz->_polygons[199].id = v + 1;
		     he->_wiz->_polygons[199].pointCount = 5;
	     },
	     [](Scumm::ScummEngine *e) {
		     auto *he = static_cast<Scumm::ScummEngine_v71he *>(e);
		     return he->_wiz->_polygons[199].id == he->_heSndSoundId + 1 ? (int)he->_heSndSoundId : -1;
	     }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid);
		// Each game is built in a new folder, so neither the data nor the slot 1 save of the row
		// before can be found by this one.
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = startClass(c.version, c.he, c.gameid);
		ASSERT_NE(e, nullptr);
		c.set(e, 11);
		e->_globalVars[300] = 4242;
		ASSERT_TRUE(e->saveState(1, false));
		c.set(e, 0);
		e->_globalVars[300] = 0;
		ASSERT_TRUE(e->loadState(1, false));
		EXPECT_EQ(c.get(e), 11);
		EXPECT_EQ(e->_globalVars[300], 4242) << "the values after the class's own are in line";
	}
}

TEST_F(ScummSaveGamesByClass, TwoGamesKeepTheRunningGamesVariable) {
	struct Case {
		int version;
		const char *gameid;
		int kept, other;
	};
	// Each game has the other's variable as its counter-check. Both are saved as 1 and then set to
	// 2: in tentacle 120 stays 2 and 98 returns to 1, in atlantis the reverse. The exception thus
	// depends on the game, not on the variable number alone.
	const Case cases[] = {{6, "tentacle", 120, 98}, {5, "atlantis", 98, 120}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = startClass(c.version, 0, c.gameid);
		ASSERT_NE(e, nullptr);
		e->_globalVars[c.kept] = 1;
		e->_globalVars[c.other] = 1;
		ASSERT_TRUE(e->saveState(1, false));
		e->_globalVars[c.kept] = 2;
		e->_globalVars[c.other] = 2;
		ASSERT_TRUE(e->loadState(1, false));
		EXPECT_EQ(e->_globalVars[c.kept], 2);
		EXPECT_EQ(e->_globalVars[c.other], 1);
	}
}

} // End of namespace saveload_test
} // End of namespace ScummTest
