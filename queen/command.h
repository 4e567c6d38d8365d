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

private:
	Command(const Command &);
	Command &operator=(const Command &);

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

	// A table of count + 1 records: a count of 0 still holds one record (record 0).
	template<class T>
	static T *readTable(Common::ByteReader &r, uint16 &count);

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
