// The small Gobliins 2 adventure: a title with a speaker tune that offers to continue a
// saved game, a room where the first goblin takes a key (and the game can be saved) and
// opens a door with it, and a second room where the player hands control to the second
// goblin, whose walk to the chest starts the finale, a MULT, and ends the game.
#include "support/gob/gob2_adventure.h"

#include "support/gob/gob_adventure.h"

namespace GobTest {

// Named, not anonymous: the other adventure shares a unity build with this one.
namespace Gob2Game {

typedef Gob2Layout L;
using namespace Rooms;

// Cells of the scripts' variables beyond the rooms' own.
enum {
	kHandle = 250, // the save's handle, negative when there is none
	kLoaded = 251, // 1: the room starts from the save
	kMagic = L::kSaveVar,
	kHasKey = L::kSaveVar + 1,
	kRoom = L::kSaveVar + 2,
	kControlled = 106 // the goblin the player steers
};

void print(ScriptAssembler &s, int x, int y, const char *text) {
	s.cmd("printString").v(num(x)).v(num(y)).v(num(20)).v(num(15)).v(num(0));
	s.bytes(toBytes(text)).b(200);
}

TotFile introTot() {
	TotFile tot;
	// The block the whole game keeps its variables in, the save's cells among them.
	tot.variables = 512;
	ScriptAssembler &s = tot.script;
	s.block([&] {
		s.cmd("fillRect").w(21).v(num(0)).v(num(0)).v(num(320)).v(num(200)).v(num(L::kTitleBack));
		print(s, L::kTitleX, L::kTitleY, L::title());
		print(s, L::kNewX, L::kNewY, L::newGame());
		s.cmd("checkData").e(str(L::saveFile())).r(var(kHandle));
		s.ifThen({var(kHandle), op(">="), num(0)}, [&] { print(s, L::kContinueX, L::kContinueY, L::continueGame()); });
		// The title's sample lies in its EXT file.
		s.cmd("loadSound").v(num(0)).w(30000);
		s.cmd("playSound").v(num(0)).v(num(1)).v(num(0));
		s.cmd("frameStep");
		for (int f : L::tune()) {
			s.cmd("speakerOn").v(num(f));
			s.cmd("keyFunc").w(L::kNoteMs);
		}
		s.cmd("speakerOff");
		// Until a choice loads a room (which ends the loop): a click on an empty choice
		// waits again.
		s.whileDo({num(1), op("=="), num(1)}, [&] { s.call("wait"); });
	});
	ScriptAssembler::CollisionHeader h;
	s.label("wait").collisions(h, [&] {
		s.clickArea(2, 0, 0, 320, L::kChoiceY, 0, 1, 0, [&] {
			s.assign(var(kLoaded), num(0));
			s.loadTot("salle1");
		});
		s.clickArea(2, 0, L::kChoiceY, 320, 200 - L::kChoiceY, 0, 2, 0, [&] {
			s.ifThen({var(kHandle), op(">="), num(0)}, [&] {
				s.readData(str(L::saveFile()), var(L::kSaveVar), L::kSaveCells * 4, 0);
				s.ifThen({op("("), var(1), op("=="), num(0), op(")"), op("&&"), op("("), var(kMagic), op("=="),
				          num32(L::kSaveMagic), op(")")},
				         [&] {
					         s.assign(var(kLoaded), num(1));
					         s.loadTot("salle1");
				         });
			});
		});
	});
	return tot;
}

Bytes introExt() {
	ResourceItem sample;
	sample.data = soundResource(sweep(L::kTitleSamples, 12), L::kTitleRate);
	sample.packed = true;
	Bytes common;
	return extFile({sample}, common);
}

TotFile room1Tot() {
	TotFile tot = roomTot(soundResource(sweep(L::kDoorSamples, 30), L::kDoorRate));
	ScriptAssembler &s = tot.script;
	s.block([&] {
		roomStart(s, "salle1.map");
		placeKeyAndDoor(s);
		// A saved game that holds the key: it is in the pocket, not on the floor.
		s.ifThen({op("("), var(kLoaded), op("=="), num(1), op(")"), op("&&"), op("("), var(kHasKey), op("=="), num(1),
		          op(")")},
		         [&] {
			         goblin(s, 40, {0, 0, 1});
			         goblin(s, 204, {1, 0, 0, 0});
			         goblin(s, 8, {0, 3});
			         goblin(s, 200, {1});
			         goblin(s, 201, {0});
		         });
		s.assign(var(kLoaded), num(0));
		s.cmd("loadSound").v(num(0)).w(kFirstFreeRes);
		roomOneLoop(s, "salle2", [&] {
			// The save key: the story so far (whether the key is carried) into the save.
			s.ifThen({var(0), op("=="), num(L::kSaveKey)}, [&] {
				goblin(s, 202, {});
				s.assign(var(kMagic), num32(L::kSaveMagic));
				s.assign(var(kHasKey), var(kQuery));
				s.assign(var(kRoom), num(1));
				s.assign(var(kQuery), num(0));
				s.writeData(str(L::saveFile()), var(L::kSaveVar), L::kSaveCells * 4, 0);
				s.ifThen({var(1), op("=="), num(0)}, [&] { print(s, L::kSavedX, L::kSavedY, L::saved()); });
			});
		});
	});
	return tot;
}

MultFile finale() {
	MultFile m;
	m.statics = 1;
	m.anims = 1;
	m.frameRate = 10;
	m.staticKeys = {{0, 0}, {L::kFinaleFrames, -1}};
	m.animKeys[0] = {{0, kActLayer, L::kFinaleX, L::kFinaleY, 0}, {L::kWalkFrame, kWalkLayer, L::kWalkX, L::kFinaleY, 0}};
	m.soundKeys = {{L::kFanfareFrame, 1, 0, 0, 1}};
	return m;
}

TotFile room2Tot() {
	TotFile tot = roomTot(soundResource(sweep(L::kFanfareSamples, 20), L::kFanfareRate));
	ScriptAssembler &s = tot.script;
	s.block([&] {
		roomStart(s, "salle2.map");
		// The second game's mult set-up, which this engine only reports.
		s.cmd("drawOperations").b(19);
		s.whileDo({var(kDone), op("=="), num(0)}, [&] {
			roomFrame(s, [] {});
			// Only the second goblin opens the chest.
			s.ifThen({var(kControlled), op("=="), num(1)}, [&] {
				goblin(s, 502, {1});
				s.ifThen({var(kQuery), op("=="), num(L::kChestCellX)}, [&] {
					// The finale takes the screen: the goblins and the room's objects go.
					goblin(s, 1001, {});
					s.cmd("drawOperations").b(21);
					// Its static and animation are the room's, already loaded; its one
					// sound key's sample is the fanfare.
					s.cmd("drawOperations").b(0).w(30001);
					staticDescription(s);
					animDescription(s);
					s.w(kFirstFreeRes);
					s.assign(var(57), num(-1));
					s.cmd("drawOperations").b(1).w(0);
					s.cmd("drawOperations").b(2).w(0);
					print(s, L::kEndX, L::kEndY, L::endText());
					s.cmd("keyFunc").w(1500);
					s.assign(var(kDone), num(1));
				});
				s.assign(var(kQuery), num(0));
			});
		});
	});
	return tot;
}

} // End of namespace Gob2Game

std::map<std::string, Bytes> gob2AdventureFiles() {
	std::map<std::string, Bytes> members;
	members["intro.tot"] = Gob2Game::introTot().build();
	members["intro.ext"] = Gob2Game::introExt();
	members["intro.inf"] = introInf({"jeulet1"}, false);
	members["jeulet1.let"] = adventureFont();
	members["salle1.tot"] = Gob2Game::room1Tot().build();
	members["salle1.ext"] = Rooms::extOf(Rooms::roomPicture(3, Gob2Layout::kRoom1Wall, Gob2Layout::kRoom1Floor));
	members["salle1.avo"] = Rooms::roomMap(true).build();
	members["salle2.tot"] = Gob2Game::room2Tot().build();
	ResourceItem finale;
	finale.data = Gob2Game::finale().build();
	members["salle2.ext"] =
	    Rooms::extOf(Rooms::roomPicture(5, Gob2Layout::kRoom2Wall, Gob2Layout::kRoom2Floor), {finale});
	members["salle2.avo"] = Rooms::roomMap(false).build();
	members["diamant1.snd"] = Rooms::sweep(Gob2Layout::kPickSamples, 14);

	// The rooms' TOTs and map objects are stored packed; the start TOT is read in place
	// (its variable count first).
	return Rooms::introStk(members, "salle");
}

bool writeGob2Adventure(const std::string &folder) {
	return Rooms::writeFiles(folder, gob2AdventureFiles(), {"intro.stk"});
}

} // End of namespace GobTest
