// SCUMM objects: every version's code and image layout read into the local table, objects
// drawn in their state with their parent chains, hit tests, classes, inventory, names,
// positions and distances, floating objects, the draw queue and blast objects.
#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm_v6.h"
#include "scumm/util.h"
#include "scumm/verbs.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"

#include "scumm_fixture.h"

#include <cstring>

namespace ScummTest {
namespace object_test {

using namespace ScummTestData;

// A 16 x 16 object picture of one colour.
std::string objectPicture(int version, uint8_t colour) {
	Picture p(16, 16);
	std::fill(p.pixels.begin(), p.pixels.end(), colour);
	if (version == 8)
		return imageBlock(kV8Image, encodePicture(p, 1));
	return imageBlock(kBigImage, encodePicture(p, 1));
}

class ScummObjects : public ScummFixture {
protected:
	// Room 1 (320 x 128 unless wider, background colour 3 + x % 5) holds the objects; room 2
	// holds others for floating.
	Scumm::ScummEngine *enter(int version, const char *gameid, const std::vector<ObjectSpec> &objects,
	                          const std::vector<ObjectSpec> &elsewhere = {}, int width = 320) {
		Game game(version);
		Picture back(width, 128);
		for (int y = 0; y < 128; y++)
			for (int x = 0; x < width; x++)
				back.at(x, y) = (uint8_t)(3 + x % 5);
		std::string room = roomHeader(version, width, 128, (int)objects.size());
		if (version == 8)
			room += block("IMAG", block("WRAP", block("OFFS", le32(8)) + imageBlock(kV8Image, encodePicture(back, 1))));
		else
			room += roomImageV5(imageBlock(kBigImage, encodePicture(back, 1)), 1);
		// The objects' images into the room, their code apart, each in the room, state 1.
		auto add = [&](const std::vector<ObjectSpec> &list, int number, std::string &images, std::string &codes) {
			for (const ObjectSpec &o : list) {
				images += objectImage(version, o);
				codes += objectCode(version, o);
				game.objects[o.number] = GlobalObject{version >= 7 ? 255 : 15, 1, number, 0, o.name};
			}
		};
		std::string code, code2;
		add(objects, 1, room, code);
		std::string room2 = roomHeader(version, width, 128, (int)elsewhere.size());
		if (version != 8)
			room2 += roomImageV5(imageBlock(kBigImage, encodePicture(back, 1)), 1);
		add(elsewhere, 2, room2, code2);
		if (version == 8) {
			game.addResource(kRoomScriptResource, 1, 1, block("RMSC", code));
			game.addResource(kRoomScriptResource, 2, 1, block("RMSC", code2));
		} else {
			room += code;
			room2 += code2;
		}
		game.addRoom(1, 1, room);
		game.addRoom(2, 1, room2);
		Scumm::ScummEngine *e = startBuilt(game, gameid);
		withoutConsole(e);
		e->startScene(1);
		return e;
	}
	// One frame's drawing of the background and objects, copied to the screen.
	void drawFrame(Scumm::ScummEngine *e) {
		e->moveCamera();
		e->syncLocalObjectStates();
		e->_fullRedraw = true;
		e->redrawBackgroundStrips();
		e->drawQueuedObjects();
		e->drawDirtyScreenParts();
	}
	byte shown(Scumm::ScummEngine *e, int x, int y) const {
		return _system->screen[(e->_virtScreens[Scumm::kMainVirtScreen].topLine + y) * 320 + x];
	}
	static ObjectSpec object(int number, int x, int y, int colourVersion = 6, uint8_t colour = 100) {
		ObjectSpec o;
		o.number = number;
		o.x = x;
		o.y = y;
		o.width = 16;
		o.height = 16;
		o.name = "obj" + std::to_string(number);
		o.images = {objectPicture(colourVersion, colour)};
		return o;
	}
	static const Scumm::ObjectData &local(Scumm::ScummEngine *e, int number) {
		const int slot = e->getObjectIndex(number);
		EXPECT_GT(slot, 0) << number;
		return e->_objs[slot > 0 ? slot : 0];
	}
};

TEST_F(ScummObjects, EveryLayoutIsReadFieldForField) {
	struct Case {
		int version;
		const char *gameid;
		int he, imageHeaderVersion, imageFlags, wantFlags;
	};
	const Case cases[] = {
		{5, "monkey2", 0, 0, 0, 1},   {6, "tentacle", 0, 0, 1, 1}, {7, "ft", 0, 0, 0, 1},
		{8, "comi", 0, 800, 0, 1},    {8, "comi", 0, 801, 0x10, 0}, {8, "comi", 0, 801, 0, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.gameid << " " << c.imageHeaderVersion);
		_game.reset(new TestSupport::TempDir());
		// Numbers past the actors (80 in version 8).
		ObjectSpec parent = object(140, 8, 16, c.version);
		ObjectSpec o = object(141, 48, 24, c.version);
		o.width = 32;
		o.height = 40;
		o.parent = 1;
		o.parentState = 1;
		o.walkX = 77;
		o.walkY = 88;
		o.direction = c.version == 8 ? 90 : 3;
		o.imageHeaderVersion = c.imageHeaderVersion ? c.imageHeaderVersion : 800;
		o.imageFlags = c.imageFlags;
		Scumm::ScummEngine *e = enter(c.version, c.gameid, {parent, o});
		const Scumm::ObjectData &od = local(e, 141);
		EXPECT_EQ(od.x, 48);
		EXPECT_EQ(od.y, 24);
		EXPECT_EQ(od.width, 32);
		EXPECT_EQ(od.height, 40);
		EXPECT_EQ(od.parent, 1);
		EXPECT_EQ(od.parentState, 1);
		EXPECT_EQ(od.flags, c.wantFlags);
		EXPECT_EQ(od.flObjectIndex, 0);
		EXPECT_NE(od.OBIMoffset, 0u);
		if (c.version == 5) {
			EXPECT_EQ(od.walkX, 77);
			EXPECT_EQ(od.walkY, 88);
		}
		EXPECT_EQ(od.direction, c.version == 8 ? Scumm::angleToQuadrant(true, 90) : 3);
		EXPECT_EQ(e->whereIsObject(141), 1);
		EXPECT_EQ(e->whereIsObject(0), -1);
		EXPECT_EQ(e->whereIsObject(e->_numGlobalObjects), -1);
		EXPECT_STREQ((const char *)e->getObjOrActorName(141), "obj141");
		// Images of states past the object's table are none.
		const byte *block = e->getObjectImageBlock(&od);
		EXPECT_NE(e->getObjectImage(block, 1), nullptr);
		EXPECT_EQ(e->getObjectImage(block, 2), nullptr);
		EXPECT_EQ(e->getObjectImage(block, 255), nullptr);
	}
}

TEST_F(ScummObjects, SmallHeaderAndOldBundleRecords) {
	Game game(5);
	game.addRoom(1, 1, minimalRoom(5, 320, 128));
	game.objects[60] = GlobalObject{};
	Scumm::ScummEngine *e = startBuilt(game, "monkey2");
	withoutConsole(e);
	struct Case {
		uint32 features;
		int version;
	};
	const Case cases[] = {
		{Scumm::GF_SMALL_BLOCK_HEADER, 4},
		{Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE, 3},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.version);
		e->_gameFeatures = c.features;
		e->_version = (uint8)c.version;
		e->_resourceHeaderSize = (c.features & Scumm::GF_OLD_BUNDLE) ? 4 : 6;
		// number, x/8, y/8 | state bit, width/8, parent, walk x, walk y, height | direction
		std::string rec = le16(42) + u8(0) + u8(5) + u8(0x80 | 3) + u8(4) + u8(2) + le16(100) + le16(50) + u8(0x18 | 2);
		// Old bundle: the number at 4 and x at 7; small header: the number at 6 and x at 9.
		const std::string block = (c.features & Scumm::GF_OLD_BUNDLE) ? le16(4 + (uint32)rec.size()) + "OC" + rec
		                                                             : le32(6 + (uint32)rec.size()) + "OC" + rec;
		byte *p = e->res.createResource(Scumm::rtTemp, 1, (uint32)block.size());
		memcpy(p, block.data(), block.size());
		Scumm::ObjectData od;
		memset(&od, 0, sizeof(od));
		e->setupRoomObject(&od, p, p);
		EXPECT_EQ(od.number, 42);
		EXPECT_EQ(od.x, 40);
		EXPECT_EQ(od.y, 24);
		EXPECT_EQ(od.parentState, 1);
		EXPECT_EQ(od.width, 32);
		EXPECT_EQ(od.parent, 2);
		EXPECT_EQ(od.walkX, 100);
		EXPECT_EQ(od.walkY, 50);
		EXPECT_EQ(od.height, 0x18);
		EXPECT_EQ(od.direction, 2);
		EXPECT_EQ(od.flags, 0);
		// A record cut short reads zeros past its end.
		byte *cut = e->res.createResource(Scumm::rtTemp, 2, 8);
		memcpy(cut, block.data(), 8);
		memset(&od, 0, sizeof(od));
		e->setupRoomObject(&od, cut, cut);
		EXPECT_EQ(od.direction, 0);
	}
	// Small headers map classes 29-32 onto other bits.
	e->_gameFeatures = Scumm::GF_SMALL_BLOCK_HEADER;
	e->putClass(60, 32, true);
	EXPECT_EQ(e->_objectClasses[60], 1u << 23);
	EXPECT_TRUE(e->getClass(60, 32));
	EXPECT_TRUE(e->getClass(60, 0x80 | 24));
	EXPECT_DEATH(e->getClass(60, 33), "Class 33 out of range in getClass");
	EXPECT_DEATH(e->getState(e->_numGlobalObjects), "out of range in getState");
}

TEST_F(ScummObjects, ObjectsDrawInTheirStateWithTheirParents) {
	ObjectSpec a = object(50, 16, 16, 6, 100);
	ObjectSpec child = object(51, 64, 16, 6, 110);
	child.parent = 1; // the first loaded slot
	child.parentState = 1;
	ObjectSpec orphan = object(52, 112, 16, 6, 120);
	orphan.parent = 1;
	orphan.parentState = 2; // never the parent's state
	Scumm::ScummEngine *e = enter(6, "tentacle", {a, child, orphan});
	ASSERT_EQ(e->getObjectIndex(50), 1);
	drawFrame(e);
	EXPECT_EQ(shown(e, 20, 20), 100);
	EXPECT_EQ(shown(e, 70, 20), 110);
	EXPECT_EQ(shown(e, 120, 20), 3 + 120 % 5); // its parent is in another state
	EXPECT_EQ(shown(e, 40, 20), 3 + 40 % 5);
	// Hit tests follow the same chains.
	EXPECT_EQ(e->findObject(20, 20), 50);
	EXPECT_EQ(e->findObject(70, 20), 51);
	EXPECT_EQ(e->findObject(120, 20), 0);

	// State 0 hides the object and its child.
	e->putState(50, 0);
	drawFrame(e);
	EXPECT_EQ(shown(e, 20, 20), 3 + 20 % 5);
	EXPECT_EQ(shown(e, 70, 20), 3 + 70 % 5);

	// A chain that loops, or a parent outside the table, draws and hits nothing.
	e->putState(50, 1);
	e->_objs[1].parent = 2;
	e->_objs[1].parentState = 1;
	e->_objs[3].parent = 250;
	drawFrame(e);
	EXPECT_EQ(shown(e, 20, 20), 3 + 20 % 5);
	EXPECT_EQ(e->findObject(20, 20), 0);
	EXPECT_EQ(e->findObject(120, 20), 0);
}

TEST_F(ScummObjects, TheMainLoopDrawsTheEnteredRoom) {
	ObjectSpec parent = object(50, 16, 16, 6, 100);
	ObjectSpec child = object(51, 64, 16, 6, 110);
	child.parent = 1;
	child.parentState = 1;
	Scumm::ScummEngine *e = enter(6, "tentacle", {parent, child});
	e->scummLoop(1);
	EXPECT_EQ(shown(e, 20, 20), 100);
	EXPECT_EQ(shown(e, 70, 20), 110);
	EXPECT_EQ(shown(e, 40, 20), 3 + 40 % 5);
	EXPECT_EQ(shown(e, 300, 120), 3 + 300 % 5);
	// The parent's state hides the child on the next full redraw.
	e->putState(50, 2);
	e->_fullRedraw = true;
	e->scummLoop(1);
	EXPECT_EQ(shown(e, 70, 20), 3 + 70 % 5);
}

// The camera of versions 7 and 8 rests on any pixel: a strip redrawn then lies across two
// strips of the screen, and both must be copied.
TEST_F(ScummObjects, AnObjectGoneFromARoomScrolledBetweenStripEdges) {
	for (int cameraX : {310, 312}) {
		SCOPED_TRACE(cameraX);
		_game.reset(new TestSupport::TempDir());
		ObjectSpec o = object(50, 336, 16, 7, 100);
		Scumm::ScummEngine *e = enter(7, "ft", {o}, {}, 640);
		e->setCameraAt(cameraX, 100);
		const int scrollX = e->_virtScreens[Scumm::kMainVirtScreen].scrollX;
		ASSERT_EQ(scrollX, cameraX - 160);
		e->scummLoop(1);
		for (int x = 336; x < 352; x++)
			ASSERT_EQ(shown(e, x - scrollX, 20), 100) << x;
		// Taken away as a pick-up does: another state, its rectangle marked for a redraw.
		e->putState(50, 0);
		e->markObjectRectAsDirty(50);
		e->scummLoop(1);
		ASSERT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].scrollX, scrollX) << "the camera stayed";
		for (int y = 16; y < 32; y++)
			for (int x = 330; x < 358; x++)
				ASSERT_EQ(shown(e, x - scrollX, y), 3 + x % 5) << x << "," << y;
	}
}

// An object's image taken as a verb (an inventory icon) keeps to its place on the screen
// wherever the camera of version 7 rests.
TEST_F(ScummObjects, AnImageVerbInARoomScrolledBetweenStripEdges) {
	for (int cameraX : {160, 310, 311, 312, 317}) {
		SCOPED_TRACE(cameraX);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = enter(7, "ft", {object(50, 16, 16, 7, 100)}, {}, 640);
		e->setCameraAt(cameraX, 100);
		e->scummLoop(1);
		Scumm::VerbSlot &v = e->_verbs[1];
		v.verbid = 1;
		v.type = 1;
		v.curmode = 1;
		v.curRect.left = 40;
		v.curRect.top = (int16)(e->_virtScreens[Scumm::kMainVirtScreen].topLine + 80);
		e->setVerbObject(1, 50, 1);
		e->drawVerb(1, 0);
		e->drawDirtyScreenParts();
		const int scrollX = e->_virtScreens[Scumm::kMainVirtScreen].scrollX;
		for (int y = 78; y < 98; y++)
			for (int x = 38; x < 58; x++) {
				const bool icon = x >= 40 && x < 56 && y >= 80 && y < 96;
				ASSERT_EQ(shown(e, x, y), icon ? 100 : 3 + (x + scrollX) % 5) << x << "," << y;
			}
		EXPECT_EQ(v.curRect.right, 56);
		EXPECT_EQ(v.curRect.bottom, v.curRect.top + 16);
	}
}

TEST_F(ScummObjects, HitTests) {
	ObjectSpec low = object(60, 16, 16);
	ObjectSpec high = object(61, 24, 16);
	Scumm::ScummEngine *e = enter(6, "tentacle", {low, high});
	e->syncLocalObjectStates();
	EXPECT_EQ(e->findObject(26, 18), 60); // the lowest slot of two
	EXPECT_EQ(e->findObject(36, 18), 61);
	EXPECT_EQ(e->findObject(100, 100), 0);
	e->putClass(60, 32, true); // untouchable
	EXPECT_EQ(e->findObject(26, 18), 61);
}

TEST_F(ScummObjects, PositionsAndDistances) {
	ObjectSpec o = object(70, 40, 20, 7);
	o.images = {objectPicture(7, 1), objectPicture(7, 2), objectPicture(7, 3)};
	o.hotspots = {{1, 2}, {3, 4}, {5, 6}};
	Scumm::ScummEngine *e = enter(7, "ft", {o});
	int x, y, dir;
	e->putState(70, 2);
	e->getObjectXYPos(70, x, y, dir);
	EXPECT_EQ(x, 43);
	EXPECT_EQ(y, 24);
	// A state past the images takes the last image's hot spot.
	e->putState(70, 200);
	e->getObjectXYPos(70, x, y, dir);
	EXPECT_EQ(x, 45);
	EXPECT_EQ(y, 26);

	// State 255 steps through the images and back to 1.
	e->putState(70, 3);
	e->setObjectState(70, 255, -1, -1);
	EXPECT_EQ(e->getState(70), 1);
	e->setObjectState(70, 255, 2, 3);
	EXPECT_EQ(e->getState(70), 2);
	EXPECT_EQ(local(e, 70).x, 16);
	EXPECT_EQ(e->getObjectImageCount(70), 3);

	// Actors standing in another room are at distance 0; an object nowhere is 255.
	Scumm::Actor *a = &e->_actors[1], *b = &e->_actors[2];
	a->_room = b->_room = 2;
	EXPECT_EQ(e->getObjActToObjActDist(1, 2), 0);
	EXPECT_EQ(e->getObjActToObjActDist(1, 999), 255);
	a->_room = b->_room = 1;
	a->_pos = Common::Point(10, 10);
	b->_pos = Common::Point(40, 20);
	EXPECT_EQ(e->getObjActToObjActDist(1, 2), 30);
	// Scales summing to less than 2 divide by 1.
	a->_scalex = 0;
	b->_scalex = 1;
	EXPECT_EQ(e->getDistanceBetween(true, 1, 0, true, 2, 0), 30 * 255);
	EXPECT_EQ(e->getDistanceBetween(false, 0, 0, false, 3, 9), 9);
}

TEST_F(ScummObjects, Inventory) {
	Scumm::ScummEngine *e = enter(6, "tentacle", {object(80, 0, 0), object(81, 16, 0), object(82, 32, 0)});
	for (int n : {80, 81, 82}) {
		e->addObjectToInventory(n, 1);
		e->putOwner(n, 1);
	}
	EXPECT_EQ(e->_inventory[0], 80);
	EXPECT_EQ(e->_inventory[2], 82);
	EXPECT_EQ(e->whereIsObject(81), 0);
	EXPECT_EQ(e->getInventoryCount(1), 3);
	EXPECT_EQ(e->findInventory(1, 2), 81);
	// The inventory copy keeps the code and its name.
	EXPECT_STREQ((const char *)e->getObjOrActorName(81), "obj81");
	const byte *copy = e->getResourceAddress(Scumm::rtInventory, 1);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(std::string((const char *)copy, 4), "OBCD");

	// Removing the middle one closes the gap.
	e->removeObjectFromOwner(81);
	EXPECT_EQ(e->_inventory[0], 80);
	EXPECT_EQ(e->_inventory[1], 82);
	EXPECT_EQ(e->_inventory[2], 0);
	EXPECT_STREQ((const char *)e->getObjOrActorName(82), "obj82");

	// A new name is found before the block's, also in the inventory.
	byte *name = e->res.createResource(Scumm::rtObjectName, 0, 6);
	memcpy(name, "fresh", 6);
	e->_newNames[0] = 82;
	EXPECT_STREQ((const char *)e->getObjOrActorName(82), "fresh");

	e->_numInventory = 2;
	EXPECT_DEATH(e->addObjectToInventory(81, 1), "Inventory full, 2 max items");
}

TEST_F(ScummObjects, FloatingObjectsAndTheDrawQueue) {
	Scumm::ScummEngine *e = enter(6, "tentacle", {object(90, 0, 0)}, {object(91, 48, 32, 6, 130)});
	EXPECT_EQ(e->whereIsObject(91), -1);
	e->loadFlObject(91, 2);
	EXPECT_EQ(e->whereIsObject(91), 4);
	const Scumm::ObjectData &fl = local(e, 91);
	EXPECT_EQ(fl.OBCDoffset, 8u);
	EXPECT_EQ(fl.x, 48);
	const byte *res = e->getResourceAddress(Scumm::rtFlObject, fl.flObjectIndex);
	ASSERT_NE(res, nullptr);
	EXPECT_EQ(std::string((const char *)res, 4), "FLOB");
	EXPECT_EQ(std::string((const char *)e->getOBCDFromObject(91), 4), "OBCD");
	drawFrame(e);
	EXPECT_EQ(shown(e, 50, 40), 130);

	// Queued twice, drawn twice; removing clears both entries.
	const int slot = e->getObjectIndex(90);
	e->queueObjectForDrawing(slot);
	e->queueObjectForDrawing(slot);
	EXPECT_EQ(e->_objectDrawQueueCount, 2);
	e->removeObjectFromDrawQueue(slot);
	EXPECT_EQ(e->_objectDrawQueue[0], 0);
	EXPECT_EQ(e->_objectDrawQueue[1], 0);
	e->drawQueuedObjects();
	EXPECT_EQ(e->_objectDrawQueueCount, 0);
	for (int i = 0; i < 200; i++)
		e->queueObjectForDrawing(slot);
	EXPECT_DEATH(e->queueObjectForDrawing(slot), "Draw Object Que overflow");
	e->clearDrawObjectQueue();

	// A locked floating object survives the room change.
	e->res.lock(Scumm::rtFlObject, fl.flObjectIndex);
	e->startScene(2);
	EXPECT_EQ(e->whereIsObject(91), 4);
	e->res.unlock(Scumm::rtFlObject, local(e, 91).flObjectIndex);
	e->startScene(1);
	EXPECT_EQ(e->whereIsObject(91), -1);
}

TEST_F(ScummObjects, BlastObjects) {
	ObjectSpec o = object(95, 0, 0);
	Scumm::ScummEngine *e = enter(6, "tentacle", {o});
	auto *v6 = static_cast<Scumm::ScummEngine_v6 *>(e);
	drawFrame(e);
	v6->enqueueObject(95, 20, 30, 0, 0, 255, 255, 1, 0);
	ASSERT_EQ(v6->_blastObjectQueuePos, 1);
	EXPECT_EQ(v6->_blastObjectQueue[0].rect.right, 36); // the object's own size
	EXPECT_EQ(v6->_blastObjectQueue[0].rect.bottom, 30 + e->_screenTopLine + 16);
	// The object has no BOMP image: not a blast object.
	EXPECT_DEATH(v6->drawBlastObjects(), "object 95 is not a blast object");

	// Removing restores the background under the rectangle.
	Scumm::VirtScreen *vs = &e->_virtScreens[Scumm::kMainVirtScreen];
	*vs->getPixels(22, 32) = 0;
	v6->removeBlastObjects();
	EXPECT_EQ(*vs->getPixels(22, 32), 3 + 22 % 5);
	EXPECT_EQ(v6->_blastObjectQueuePos, 0);
	for (int i = 0; i < 200; i++)
		v6->enqueueObject(95, 0, 0, 8, 8, 255, 255, 1, 0);
	EXPECT_DEATH(v6->enqueueObject(95, 0, 0, 8, 8, 255, 255, 1, 0), "enqueueObject: overflow");
	v6->clearDrawQueues();
	EXPECT_EQ(v6->_blastObjectQueuePos, 0);
}

TEST_F(ScummObjects, DamagedRooms) {
	// More objects in the header than blocks in the room.
	Game game(6);
	game.addRoom(1, 1, roomHeader(6, 320, 128, 2) + roomImageV5(imageBlock(kBigImage, encodePicture(Picture(320, 128), 1)), 1) +
	                       objectCode(6, object(30, 0, 0)));
	Scumm::ScummEngine *e = startBuilt(game, "tentacle");
	withoutConsole(e);
	EXPECT_DEATH(e->startScene(1), "Room 1 missing object code block\\(s\\)");

	// A code block without its header.
	_game.reset(new TestSupport::TempDir());
	Game noHeader(6);
	noHeader.addRoom(1, 1, roomHeader(6, 320, 128, 1) +
	                           roomImageV5(imageBlock(kBigImage, encodePicture(Picture(320, 128), 1)), 1) +
	                           objectImage(6, object(30, 0, 0)) + block("OBCD", block("VERB", "v")));
	e = startBuilt(noHeader, "tentacle");
	withoutConsole(e);
	EXPECT_DEATH(e->startScene(1), "Room 1 missing CDHD blocks\\(s\\)");
}

} // End of namespace object_test
} // End of namespace ScummTest
