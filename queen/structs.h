// The records of the game data file "QUEEN.JAS", in file order, and their readers.
//
// Every field is a big-endian 16-bit word in the file (signed unless noted), with no
// padding; tables keep an all-zero record 0 and number their records from 1.
#ifndef QUEEN_STRUCTS_H
#define QUEEN_STRUCTS_H

#include "common/bytereader.h"
#include "queen/defs.h"

namespace Queen {

// A rectangle with inclusive edges.
struct Box {
	int16 x1, y1, x2, y2;

	Box() : x1(0), y1(0), x2(0), y2(0) {}
	Box(int16 a, int16 b, int16 c, int16 d) : x1(a), y1(b), x2(c), y2(d) {}

	void readFrom(Common::ByteReader &r) {
		x1 = r.s16be();
		y1 = r.s16be();
		x2 = r.s16be();
		y2 = r.s16be();
	}
	bool contains(int16 x, int16 y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
	bool intersects(int16 x, int16 y, uint16 w, uint16 h) const {
		return (x + w > x1) && (y + h > y1) && (x <= x2) && (y <= y2);
	}
	bool operator==(const Box &b) const { return x1 == b.x1 && y1 == b.y1 && x2 == b.x2 && y2 == b.y2; }
};

// A walkable area of a room.
struct Area {
	int16 mapNeighbours;      // negative: a special area; |value| is the neighbour mask
	Box box;
	uint16 topScaleFactor;    // scale in percent at box.y1
	uint16 bottomScaleFactor; // scale in percent at box.y2
	uint16 object;            // an object index, 0 none

	Area() : mapNeighbours(0), topScaleFactor(0), bottomScaleFactor(0), object(0) {}

	// File order: neighbours, box, top scale, bottom scale, object.
	void readFrom(Common::ByteReader &r) {
		mapNeighbours = r.s16be();
		box.readFrom(r);
		topScaleFactor = r.u16be();
		bottomScaleFactor = r.u16be();
		object = r.u16be();
	}
	// Scale in percent at line y; 100 for a flat box or a result of 0.
	uint16 calcScale(int16 y) const {
		uint16 dy = (uint16)(box.y2 - box.y1);
		int16 ds = (int16)(bottomScaleFactor - topScaleFactor);
		uint16 scale = 0;
		if (dy)
			scale = (uint16)(((((int)y - box.y1) * 100) / (int16)dy) * ds / 100 + topScaleFactor);
		if (scale == 0)
			scale = 100;
		return scale;
	}
	int16 scaleDiff() const { return (int16)(bottomScaleFactor - topScaleFactor); }
};

// One object of a room.
struct ObjectData {
	int16 name;        // >0 present, <0 hidden (|name| the name), 0 deleted
	uint16 x, y;       // walk position; 0 0 none
	uint16 description;
	int16 entryObj;    // exits: >0 open, <0 closed; 0 not an exit
	uint16 room;
	uint16 state;      // packed state word
	int16 image;       // see the graphics setup

	ObjectData() : name(0), x(0), y(0), description(0), entryObj(0), room(0), state(0), image(0) {}
	void readFrom(Common::ByteReader &r) {
		name = r.s16be();
		x = r.u16be();
		y = r.u16be();
		description = r.u16be();
		entryObj = r.s16be();
		room = r.u16be();
		state = r.u16be();
		image = r.s16be();
	}
};

// Alternative descriptions of one object.
struct ObjectDescData {
	int16 object;
	int16 type;
	int16 lastSeq;
	int16 seqCount;

	ObjectDescData() : object(0), type(0), lastSeq(0), seqCount(0) {}
	void readFrom(Common::ByteReader &r) {
		object = r.s16be();
		type = r.s16be();
		lastSeq = r.s16be();
		seqCount = r.s16be();
	}
};

// One inventory item.
struct ItemData {
	int16 name;          // >0 carried, <0 not
	int16 description;
	int16 state;
	uint16 frame;        // frame in the inventory bank
	int16 altDescription;

	ItemData() : name(0), description(0), state(0), frame(0), altDescription(0) {}
	void readFrom(Common::ByteReader &r) {
		name = r.s16be();
		description = r.s16be();
		state = r.s16be();
		frame = r.u16be();
		altDescription = r.s16be();
	}
};

// Where Joe appears when he enters through an exit.
struct WalkOffData {
	int16 entryObj;
	uint16 x, y;

	WalkOffData() : entryObj(0), x(0), y(0) {}
	void readFrom(Common::ByteReader &r) {
		entryObj = r.s16be();
		x = r.u16be();
		y = r.u16be();
	}
};

// A still or animated picture; lastFrame 0 means still.
struct GraphicData {
	int16 x, y;
	int16 firstFrame; // negative: an object animation (keyFrame of its GraphicAnim rows)
	int16 lastFrame;  // negative: rebound
	uint16 speed;

	GraphicData() : x(0), y(0), firstFrame(0), lastFrame(0), speed(0) {}
	void readFrom(Common::ByteReader &r) {
		x = r.s16be();
		y = r.s16be();
		firstFrame = r.s16be();
		lastFrame = r.s16be();
		speed = r.u16be();
	}
};

struct FurnitureData {
	int16 room;
	int16 objNum; // a graphic number

	FurnitureData() : room(0), objNum(0) {}
	void readFrom(Common::ByteReader &r) {
		room = r.s16be();
		objNum = r.s16be();
	}
};

struct GraphicAnim {
	int16 keyFrame;
	int16 frame;
	uint16 speed;

	GraphicAnim() : keyFrame(0), frame(0), speed(0) {}
	void readFrom(Common::ByteReader &r) {
		keyFrame = r.s16be();
		frame = r.s16be();
		speed = r.u16be();
	}
};

// One person.
struct ActorData {
	int16 room;
	int16 bobNum;
	uint16 name;           // index into the person names
	int16 gsSlot, gsValue; // game-state word that must hold the value
	uint16 color;
	uint16 bobFrameStanding;
	uint16 x, y;
	uint16 anim;           // index into the animation strings; 0 none
	uint16 bankNum;
	uint16 file;           // index into the bank-file names; 0 none

	ActorData()
	    : room(0), bobNum(0), name(0), gsSlot(0), gsValue(0), color(0), bobFrameStanding(0), x(0), y(0), anim(0),
	      bankNum(0), file(0) {}
	void readFrom(Common::ByteReader &r) {
		room = r.s16be();
		bobNum = r.s16be();
		name = r.u16be();
		gsSlot = r.s16be();
		gsValue = r.s16be();
		color = r.u16be();
		bobFrameStanding = r.u16be();
		x = r.u16be();
		y = r.u16be();
		anim = r.u16be();
		bankNum = r.u16be();
		file = r.u16be();
		// Persons without a bank file take their frames from the room's bank.
		if (file == 0)
			bankNum = BANK_ROOM;
	}
};

// One scripted reaction to a command sentence.
struct CmdListData {
	int16 verb; // a Verb
	int16 nounObj1;
	int16 nounObj2;
	int16 song;
	bool setAreas;
	bool setObjects;
	bool setItems;
	bool setConditions;
	int16 imageOrder;
	int16 specialSection;

	CmdListData()
	    : verb(0), nounObj1(0), nounObj2(0), song(0), setAreas(false), setObjects(false), setItems(false),
	      setConditions(false), imageOrder(0), specialSection(0) {}
	void readFrom(Common::ByteReader &r) {
		verb = (int16)r.u16be();
		nounObj1 = r.s16be();
		nounObj2 = r.s16be();
		song = r.s16be();
		setAreas = r.s16be() != 0;
		setObjects = r.s16be() != 0;
		setItems = r.s16be() != 0;
		setConditions = r.s16be() != 0;
		imageOrder = r.s16be();
		specialSection = r.s16be();
	}
	bool match(int16 v, int16 obj1, int16 obj2) const { return verb == v && nounObj1 == obj1 && nounObj2 == obj2; }
};

struct CmdArea {
	int16 id;
	int16 area; // |area| the area; >0 on, <=0 off
	uint16 room;

	CmdArea() : id(0), area(0), room(0) {}
	void readFrom(Common::ByteReader &r) {
		id = r.s16be();
		area = r.s16be();
		room = r.u16be();
	}
};

struct CmdObject {
	int16 id;
	int16 dstObj;
	int16 srcObj;

	CmdObject() : id(0), dstObj(0), srcObj(0) {}
	void readFrom(Common::ByteReader &r) {
		id = r.s16be();
		dstObj = r.s16be();
		srcObj = r.s16be();
	}
};

struct CmdInventory {
	int16 id;
	int16 dstItem;
	int16 srcItem;

	CmdInventory() : id(0), dstItem(0), srcItem(0) {}
	void readFrom(Common::ByteReader &r) {
		id = r.s16be();
		dstItem = r.s16be();
		srcItem = r.s16be();
	}
};

struct CmdGameState {
	int16 id;
	int16 gameStateSlot;
	int16 gameStateValue;
	uint16 speakValue;

	CmdGameState() : id(0), gameStateSlot(0), gameStateValue(0), speakValue(0) {}
	void readFrom(Common::ByteReader &r) {
		id = r.s16be();
		gameStateSlot = r.s16be();
		gameStateValue = r.s16be();
		speakValue = r.u16be();
	}
};

// What the logic knows of one person of the room.
struct Person {
	const ActorData *actor;
	const char *name;
	const char *anim; // null when the person has no animation
	uint16 bobFrame;  // 31 + the actor's bob number

	Person() : actor(nullptr), name(nullptr), anim(nullptr), bobFrame(0) {}
};

struct TalkSelected {
	bool hasTalkedTo;
	int16 values[4];
};

struct GameStateHeader {
	uint32 version;
	uint32 flags;
	uint32 dataSize;
	char description[32];
};

} // End of namespace Queen

#endif
