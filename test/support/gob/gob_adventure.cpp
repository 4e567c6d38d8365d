// The small Gobliiins adventure: a title screen, a room where the goblin takes a key and
// opens a door with it, and a second room whose script ends the game.
#include "support/gob/gob_adventure.h"
#include "support/gob/gob_rooms.h"

namespace GobTest {

namespace {

typedef AdventureLayout L;
using namespace Rooms;

TotFile introTot() {
	TotFile tot;
	tot.resourceTable = true;
	ResourceItem sound;
	sound.data = soundResource(sweep(4000, 16), 8000);
	tot.resources = {sound};
	ScriptAssembler &s = tot.script;
	s.block([&] {
		s.cmd("fillRect").w(21).v(num(0)).v(num(0)).v(num(320)).v(num(200)).v(num(9));
		s.cmd("printString").v(num(L::kTitleX)).v(num(L::kTitleY)).v(num(20)).v(num(15)).v(num(0));
		s.bytes(toBytes(L::title())).b(200);
		s.cmd("loadSound").v(num(0)).w(0);
		s.cmd("playSound").v(num(0)).v(num(1)).v(num(0));
		s.cmd("drawOperations").b(32).e(str("mine"));
		s.call("wait");
	});
	ScriptAssembler::CollisionHeader h;
	s.label("wait").collisions(h, [&] {
		s.clickArea(2, 0, 0, 320, 200, 0, 1, 0, [&] { s.loadTot("avt001"); });
	});
	return tot;
}

TotFile room1Tot() {
	TotFile tot = roomTot(soundResource(sweep(L::kDoorSamples, 40), L::kDoorRate));
	ScriptAssembler &s = tot.script;
	s.block([&] {
		roomStart(s, "avt001.map");
		// The key lies on the floor; the door stands in the doorway.
		placeKeyAndDoor(s);
		s.cmd("loadSound").v(num(0)).w(kFirstFreeRes);
		roomOneLoop(s, "avt002", nullptr);
	});
	return tot;
}

TotFile room2Tot() {
	TotFile tot = roomTot();
	ScriptAssembler &s = tot.script;
	s.block([&] {
		roomStart(s, "avt002.map");
		s.whileDo({var(kDone), op("=="), num(0)}, [&] {
			roomFrame(s, [] {});
			goblin(s, 502, {0});
			s.ifThen({var(kQuery), op("=="), num(L::kChestCellX)}, [&] {
				s.cmd("printString").v(num(L::kEndX)).v(num(L::kEndY)).v(num(20)).v(num(15)).v(num(0));
				s.bytes(toBytes(L::endText())).b(200);
				s.cmd("keyFunc").w(1500);
				s.assign(var(kDone), num(1));
			});
			s.assign(var(kQuery), num(0));
		});
	});
	return tot;
}

} // End of anonymous namespace

Bytes adventureFont() {
	Bytes f = {8, 8, 32, 90};
	for (int c = 32; c <= 90; c++)
		for (int r = 0; r < 8; r++)
			f.push_back(c == 32 ? 0 : (uint8_t)(((c * 29 + r * 53) ^ (r << 3)) | 0x81));
	return f;
}

std::map<std::string, Bytes> adventureFiles() {
	std::map<std::string, Bytes> members;
	members["intro.tot"] = introTot().build();
	members["intro.inf"] = introInf({"jeulet1"}, true);
	members["jeulet1.let"] = adventureFont();
	members["avt001.tot"] = room1Tot().build();
	members["avt001.ext"] = extOf(roomPicture(3, L::kRoom1Wall, L::kRoom1Floor));
	members["avt001.avo"] = roomMap(true).build();
	members["avt002.tot"] = room2Tot().build();
	members["avt002.ext"] = extOf(roomPicture(1, 2, L::kRoom2Floor));
	members["avt002.avo"] = roomMap(false).build();
	members["diamant1.snd"] = sweep(L::kPickSamples, 10);

	// The rooms' TOTs and map objects are stored packed; the start TOT is read in place
	// (its variable count first), so it is stored as it is.
	std::map<std::string, Bytes> files = introStk(members, "avt");
	files["gob.lic"] = licFile({toBytes("CD")}, {{"mine", (uint32_t)L::kTitleFirst, (uint32_t)L::kTitleFirst + 749},
	                                              {"nuit", (uint32_t)L::kRoom1First, (uint32_t)L::kRoom1First + 749},
	                                              {"campagne", (uint32_t)L::kRoom2First, (uint32_t)L::kRoom2First + 749}});
	return files;
}

bool writeAdventure(const std::string &folder) { return writeFiles(folder, adventureFiles(), {"intro.stk", "gob.lic"}); }

} // End of namespace GobTest
