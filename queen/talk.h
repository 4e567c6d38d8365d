// Conversations (".dog" files) and spoken sentences.
#ifndef QUEEN_TALK_H
#define QUEEN_TALK_H

#include "queen/structs.h"

namespace Queen {

class QueenEngine;
struct SpeakAnimation;

// A loaded ".dog" or ".cut" file, numbers big-endian; every read is checked against its
// size and a read past the end ends the program with a message naming the file.
class ScriptFile {
public:
	ScriptFile() : _data(nullptr), _size(0) { _name[0] = 0; }
	void set(const uint8 *data, uint32 size, const char *name);

	int16 s16(uint32 offset) const;
	uint16 u16(uint32 offset) const;
	uint32 size() const { return _size; }
	const uint8 *data() const { return _data; }
	const char *name() const { return _name; }

private:
	void need(uint32 offset, uint32 count) const;

	const uint8 *_data;
	uint32 _size;
	char _name[32];
};

class Talk {
public:
	// Runs the conversation with the room's person personInRoom; cutawayFilename (20
	// bytes) receives a cut-scene to play afterwards, or "".
	static void talk(const char *filename, int personInRoom, char *cutawayFilename, QueenEngine *vm);
	// Speaks one sentence; person null means Joe. Returns false.
	static bool saySentence(const char *sentence, Person *person, const char *voiceFilePrefix, QueenEngine *vm);
	// Reads the length-prefixed string at offset into dst (null: skipped) and returns the
	// offset after it, rounded up to a multiple of align unless the string is empty.
	static uint32 getString(const ScriptFile &file, uint32 offset, char *dst, int maxLength, int align = 2);

	// The speaking animation for the name, speak state and facing (right is looked up as
	// left); the closing "*" row when none matches.
	static const SpeakAnimation *lookupSpeakAnimation(const char *name, int state, int facing);

	enum {
		MAX_STRING_LENGTH = 255,
		MAX_STRING_SIZE = MAX_STRING_LENGTH + 1,
		MAX_TEXT_WIDTH = 302,
		LINE_HEIGHT = 10,
		MAX_LEVEL = 17,
		OPTION_TEXT_MARGIN = 24
	};

	// Speak commands of the sentences ("*" and two characters).
	enum {
		SPEAK_DEFAULT = 0,
		SPEAK_FACE_LEFT = -1,
		SPEAK_FACE_RIGHT = -2,
		SPEAK_FACE_FRONT = -3,
		SPEAK_FACE_BACK = -4,
		SPEAK_ORACLE = -5,
		SPEAK_UNKNOWN_6 = -6,
		SPEAK_AMAL_ON = -7,
		SPEAK_PAUSE = -8,
		SPEAK_NONE = -9
	};

private:
	Talk(QueenEngine *vm);
	~Talk();
	Talk(const Talk &);
	Talk &operator=(const Talk &);

	// One option of the tree; -1 in every field marks a used-up option.
	struct DialogueNode {
		int16 lineId;
		int16 replyId;
		int16 stateSlot;
		int16 stateValue;
	};

	void talk(const char *filename, int personInRoom, char *cutawayFilename);
	bool speak(const char *sentence, Person *person, const char *voiceFilePrefix);
	void load(const char *filename);
	void openingLines(const Person &person);
	void findNumberedString(uint32 offset, int16 id, uint16 count, char *dst) const;
	void disableOption(int level, int option);
	int chooseOption();
	int wrapOption(const char *text, char lines[5][MAX_STRING_SIZE]) const;
	// The speak command at sentence[index] ('*'): its value and how many characters it
	// takes after the '*'.
	int16 parseSpeakCommand(const char *sentence, int index, int *length, Person *person);
	void saySegment(const char *segment, int length, Person *person, int16 command, const char *voicePrefix,
	                int index);
	void defaultAnimation(const char *segment, bool isJoe, const SpeakAnimation *row, uint16 startFrame,
	                      uint16 bankNum);
	void framesAnimation(const SpeakAnimation *row, uint16 startFrame, uint16 bankNum);
	void headAnimation(const SpeakAnimation *row, uint16 bobNum, uint16 bankNum);
	int speechFrames(const char *text) const;
	// Bank frames, skipped when the bank lacks them (the speaking table is built in).
	void unpackFrame(int frame, uint16 slot, uint16 bankNum);
	void overpackFrame(int frame, uint16 slot, uint16 bankNum);
	bool hasFrame(int frame, uint16 bankNum) const;
	// The memory record of this conversation.
	TalkSelected *talkSelected();
	bool quitRequested() const;

	QueenEngine *_vm;
	bool _talkHead;
	uint8 *_fileData;
	ScriptFile _file;

	int _levelMax;
	uint16 _dialogueKey;
	uint16 _voiceKey;
	uint16 _joeLineCount;
	uint16 _personLineCount;
	int16 _itemSlot[2], _itemValue[2], _itemNumber[2];
	uint16 _personLinesOffset;
	uint16 _endCutawayOffset;
	uint16 _returnLinesOffset;
	uint32 _joeLinesOffset;

	DialogueNode _dialogueTree[MAX_LEVEL + 1][6];

	char _returnPersonLine[MAX_STRING_SIZE];
	int _savedOption;
	int _savedOptionValue;
	char _talkString[5][MAX_STRING_SIZE];
	char _joeVoiceFilePrefix[5][MAX_STRING_SIZE];
};

} // End of namespace Queen

#endif
