// The player's commands: the command line, the selection, and the command tables.
#ifndef QUEEN_COMMAND_H
#define QUEEN_COMMAND_H

#include "common/bytereader.h"
#include "queen/structs.h"

namespace Queen {

class QueenEngine;

// The text of the command line, built word by word.
class CommandSentence {
public:
	CommandSentence() : _y(0), _reversed(false), _vm(nullptr) { _command[0] = 0; }

	void setup(uint8 y, bool reversed, QueenEngine *vm);
	void clear();
	void display(uint8 color);
	void displayTemp(uint8 color, Verb v, const char *name = nullptr, bool outlined = false);
	void displayTemp(uint8 color, const char *name, bool outlined = false);
	void setVerb(Verb v);
	void addLinkWord(Verb v);
	void addObject(const char *objName);
	bool isEmpty() const { return _command[0] == 0; }
	const char *text() const { return _command; }

	enum {
		MAX_COMMAND_LEN = 256,
		COMMAND_Y_POS = 151
	};

private:
	// Appends (or, reversed, prepends) one blank and the word, within the buffer.
	void addWord(const char *word);
	static void join(char *dst, const char *first, const char *second);

	uint8 _y;
	bool _reversed;
	char _command[MAX_COMMAND_LEN];
	QueenEngine *_vm;
};

class Command {
public:
	explicit Command(QueenEngine *vm);
	~Command();

	// Empties the sentence and the selection; with clearTexts also the command line.
	void clear(bool clearTexts);
	// Reads the five command tables of "QUEEN.JAS" from the reader's position.
	void loadCommandTables(Common::ByteReader &r);
	// Once a frame: pointer, verbs and clicks.
	void pollPlayerInput();
	// Runs the completed sentence.
	void executeCurrentAction();
	// Joe turns to his facing; the hover memory is forgotten.
	void finishAction();

	// Applies command com; cond is the result of its conditions; returns it, maybe cleared.
	int16 executeCommand(uint16 com, int16 cond);
	// -1 a condition failed, -2 it failed and its answer ran, else the success result
	// (0 or a description number).
	int16 setConditions(uint16 command, bool lastCmd);
	void setAreas(uint16 command);
	void setObjects(uint16 command);
	void setItems(uint16 command);
	// 0 when Joe is there or need not walk, else the walk's result.
	int16 makeJoeWalkTo(int16 x, int16 y, int16 objNum, Verb v, bool mustWalk);
	void openOrCloseAssociatedObject(Verb action, int16 otherObj);
	void lookAtSelectedObject();
	// The description to say for the sequence record; firstDesc is the object's own.
	uint16 nextObjectDescription(ObjectDescData *objDesc, uint16 firstDesc);
	// True when the text named a cut-scene (or a dialogue) and it ran.
	bool runIfCutawayName(const char *text);
	bool runIfDialogueName(const char *text);

	uint16 numCmdList() const { return _numCmdList; }
	uint16 numCmdArea() const { return _numCmdArea; }
	uint16 numCmdObject() const { return _numCmdObject; }
	uint16 numCmdInventory() const { return _numCmdInventory; }
	uint16 numCmdGameState() const { return _numCmdGameState; }
	const CmdListData &cmdList(int i) const;
	const CmdArea &cmdArea(int i) const;
	const CmdObject &cmdObject(int i) const;
	const CmdInventory &cmdInventory(int i) const;
	const CmdGameState &cmdGameState(int i) const;
	const CommandSentence &sentence() const { return _sentence; }

	struct SelectionState {
		Verb prevVerb;
		Verb verb;
		Verb action;
		int16 prevNoun;
		int16 noun;
		int level;
		int16 subject[2];
		Verb selectedAction;
		int16 selectedNoun;
	};
	const SelectionState &state() const { return _state; }
	bool sentenceDone() const { return _sentenceDone; }

	enum {
		MAX_MATCHING_CMDS = 50,
		MAX_SETTINGS = 21
	};

private:
	Command(const Command &);
	Command &operator=(const Command &);

	void hoverRoomObject(int16 x, int16 y);
	void hoverPanelIcon(int16 x, int16 y);
	void pickUnderCursor();
	void pickVerb();
	void pickItem();
	void pickRoomObject();
	void pickObject(int16 objNum, uint16 state, int16 nameIndex);
	bool checkActionBlocked();
	void complainAboutAction(Verb action, int16 subj1, int16 subj2);
	void updateOpenCloseState(Verb action, int16 obj, int16 song, bool cutDone);
	// The object of a room-relative number, null for 0 or a number past the table.
	ObjectData *roomObjectData(int16 noun) const;
	// The item shown in inventory slot invSlot (0..3), null when empty.
	ItemData *inventoryItemData(int invSlot) const;
	// Numbers that the command tables give: checked before they index the tables.
	bool validObject(int obj) const;
	bool validItem(int item) const;
	bool validDescription(int desc) const;
	// Joe says the object description, when it is one.
	void joeSpeakDescription(uint16 desc);
	void playSong(int16 song);

	CmdListData *_cmdList;
	uint16 _numCmdList;
	CmdArea *_cmdArea;
	uint16 _numCmdArea;
	CmdObject *_cmdObject;
	uint16 _numCmdObject;
	CmdInventory *_cmdInventory;
	uint16 _numCmdInventory;
	CmdGameState *_cmdGameState;
	uint16 _numCmdGameState;

	CommandSentence _sentence;
	bool _sentenceDone;
	int _mouseButton;
	int16 _clickX, _clickY;
	SelectionState _state;
	QueenEngine *_vm;
};

} // End of namespace Queen

#endif
