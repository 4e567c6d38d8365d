// Cut-scenes (".cut" files).
#ifndef QUEEN_CUTAWAY_H
#define QUEEN_CUTAWAY_H

#include "queen/structs.h"
#include "queen/talk.h"

namespace Queen {

class QueenEngine;

class Cutaway {
public:
	// Plays the cut-scene; nextFilename (20 bytes, may be filename's own buffer) receives
	// the one to play next, or "".
	static void run(const char *filename, char *nextFilename, QueenEngine *vm);

	enum {
		MAX_PERSON_COUNT = 6,
		MAX_PERSON_FACE_COUNT = 12,
		MAX_BANK_NAME_COUNT = 5,
		MAX_FILENAME_LENGTH = 12,
		MAX_FILENAME_SIZE = MAX_FILENAME_LENGTH + 1,
		MAX_ANIMATIONS = 56,
		MAX_COMPLEX_FRAMES = 30,
		CUTAWAY_BANK = 8,
		OBJECT_JOE = 0,
		OBJECT_ROOMFADE = -1,
		PERSON_JOE = -1,
		FRAME_CLEARS_BOB = 1000
	};

	enum ObjectType {
		OBJECT_TYPE_ANIMATION = 0,
		OBJECT_TYPE_PERSON = 1,
		OBJECT_TYPE_NO_ANIMATION = 2,
		OBJECT_TYPE_TEXT_SPEAK = 3,
		OBJECT_TYPE_TEXT_DISPLAY_AND_SPEAK = 4,
		OBJECT_TYPE_TEXT_DISPLAY = 5
	};

	// One object record: 17 big-endian words, then its person list.
	struct CutawayObject {
		int16 objectNumber; // 0 Joe, -1 Joe and a fade-in, > 0 an object, -2..-4 texts
		int16 moveToX, moveToY;
		int16 bank;
		int16 animList;
		int16 execute;
		int16 limitBobX1, limitBobY1, limitBobX2, limitBobY2;
		int16 specialMove; // also the text colour or the speed of moves
		int16 animType;    // 1 complex
		int16 fromObject;
		int16 bobStartX, bobStartY;
		int16 room;
		int16 scale;
		int16 song; // from a negative limitBobX1
		int16 personCount;
		int16 person[MAX_PERSON_COUNT];
	};

	// One animation entry: 9 words (8 in the demo), and what it resolves to.
	struct CutawayAnim {
		int16 object; // the bob
		int16 unpackFrame;
		int16 speed;
		int16 bank;
		int16 mx, my;
		int16 cx, cy;
		int16 scale;
		int16 currentFrame;
		int16 originalFrame;
		int16 song;
		bool flip;
	};

private:
	explicit Cutaway(QueenEngine *vm);
	~Cutaway();
	Cutaway(const Cutaway &);
	Cutaway &operator=(const Cutaway &);

	struct PersonData {
		int index;
		int16 name;
		int16 image;
	};
	struct PersonFace {
		int16 index;
		int16 image;
	};

	void load(const char *filename);
	void loadStrings(uint32 offset);
	void run(char *nextFilename);
	void stop();
	void applyGameStates();
	void talk(char *nextFilename);

	uint32 getCutawayObject(uint32 offset, CutawayObject &object) const;
	uint32 getCutawayAnim(uint32 offset, int16 header, CutawayAnim &anim);
	uint32 turnOnPeople(uint32 offset, CutawayObject &object) const;
	uint32 skipAnimationBlock(uint32 offset) const;
	void limitBob(const CutawayObject &object);
	void changeRooms(CutawayObject &object);
	ObjectType getObjectType(CutawayObject &object);
	void handlePersonRecord(int index, CutawayObject &object, const char *sentence);
	uint32 playAnimationBlock(uint32 offset, CutawayObject &object);
	int makeComplexAnimation(int16 currentImage, CutawayAnim *objAnim, int frameCount);
	void showTextRecord(int index, ObjectType type, CutawayObject &object, const char *sentence);
	int objectScale(const CutawayObject &object);
	void restorePersonData();
	void voicePrefix(int index, char *dst, size_t size) const;
	// Object numbers of the file, checked before they index the tables.
	void checkObject(int obj, const char *what) const;
	// The bank slot of an animation or final-object bank number.
	int16 bankSlot(int16 bank);

	QueenEngine *_vm;
	uint8 *_fileData;
	ScriptFile _file;

	int16 _comPanel;
	int _cutawayObjectCount;
	bool _anotherCutaway;
	bool _roomFade;
	uint16 _initialRoom;
	uint16 _temporaryRoom;
	uint16 _finalRoom;

	uint32 _gameStatePtr;
	uint32 _nextSentenceOff;
	uint32 _objectDataOff;

	char _bankNames[MAX_BANK_NAME_COUNT][MAX_FILENAME_SIZE];
	char _basename[MAX_FILENAME_SIZE];
	char _talkFile[MAX_FILENAME_SIZE];
	int16 _talkTo;

	PersonData _personData[MAX_PERSON_COUNT];
	int _personDataCount;
	PersonFace _personFace[MAX_PERSON_FACE_COUNT + 1];
	int _personFaceCount;

	int16 _lastSong;
	int16 _songBeforeComic;
	int16 _currentImage;
};

} // End of namespace Queen

#endif
