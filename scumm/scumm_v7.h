// The engine classes of versions 7 and 8.
#ifndef SCUMM_SCUMM_V7_H
#define SCUMM_SCUMM_V7_H

#include "scumm/scumm_v6.h"

#include <vector>

namespace Scumm {

class ScummEngine_v7 : public ScummEngine_v6 {
public:
	ScummEngine_v7(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	               int substResFileNameIndex);
	~ScummEngine_v7() override;

	void initEngineVariables() override;
	void readMAXS(int blockSize) override;
	void readGlobalObjects() override;
	void readIndexBlock(uint32 tag, uint32 size) override;
	void setCameraAt(int posX, int posY) override;
	void setCameraFollows(Actor *a) override;
	void moveCamera() override;
	void panCameraTo(int x, int y) override;
	void actorTalk(const byte *msg) override;
	void saveOrLoad(Serializer *s) override;

	// The language bundle and its index (null when the game has none).
	byte *_languageBuffer;
	byte *_languageIndex;

	// One bundle entry: its tag and where its text lies in _languageBuffer.
	struct LangIndexNode {
		char tag[17];
		int32 offset;
	};
	void loadLanguageBundle() override;

	// A text verb queued for the blast texts and measured; msg is its resource.
	void drawTextVerb(int slot, const byte *msg, byte color);
	// A verb's name as its last drawing converted it, twice (for the measure and for the
	// queue), with the tag each left, and its size in the charset it was measured with. It
	// holds while the name's resource is where it was and no block was made or freed since,
	// when no value was put in.
	struct VerbTextMemo {
		const byte *msg = nullptr;
		uint32 blockChanges = 0;
		std::vector<byte> shown, queued;
		char shownTag[13] = {}, queuedTag[13] = {};
		const CharsetRenderer *renderer = nullptr; // null: not measured
		int charset = 0, width = 0, height = 0;
	};
	std::vector<VerbTextMemo> _verbTextMemos;
	void translateText(const byte *text, byte *transBuf, int transBufSize) override;
	int32 _languageIndexSize = 0;    // entries of _languageIndex
	bool _existLanguageFile = false; // a bundle is loaded
	char _lastStringTag[13] = {};    // the tag of the line translated last, which names its speech

	// Talk text of versions 7 and 8 goes through this queue into the blast texts.
	struct SubtitleText {
		int16 xpos, ypos;
		uint8 color;
		uint8 charset;
		byte text[256];
		bool actorSpeechMsg;
	};
	enum { kSubtitleQueueSize = 20 };
	SubtitleText _subtitleQueue[kSubtitleQueueSize] = {};
	int32 _subtitleQueuePos = 0;
	// An empty text or one space is ignored; a full queue drops it with a warning.
	void addSubtitleToQueue(const byte *text, const Common::Point &pos, byte colour, byte charset) override;
	void displaySubtitleQueue() override;
	void clearSubtitleQueue() override;
};

// One entry of the version 8 object name map, sorted by name.
struct ObjectNameId {
	char name[40];
	int32 id;
};

class ScummEngine_v8 : public ScummEngine_v7 {
public:
	ScummEngine_v8(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	               int substResFileNameIndex);
	~ScummEngine_v8() override;

	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;
	void readArrayFromIndexFile(uint32 blockSize) override;
	void readMAXS(int blockSize) override;
	void readGlobalObjects() override;
	int getObjectIdFromOBIM(const byte *obim) override;

	// The object whose name is name (compared byte for byte), -1 when none.
	int objectIdByName(const char *name) const;

	// ---- the 32-bit stack machine ----
	typedef void (ScummEngine_v8::*OpcodeProcV8)();
	struct OpcodeEntryV8 {
		OpcodeProcV8 proc;
		const char *desc;
	};
	const OpcodeEntryV8 *_opcodesV8 = nullptr;

	// Code words are 32 bits; the signed form is the same value.
	uint fetchScriptWord() override;
	int fetchScriptWordSigned() override;
	// Variable numbers: bit 31 a bit variable, bit 30 a local, none of the top four a global.
	int readVar(uint var) override;
	void writeVar(uint var, int value) override;
	void decodeParseString(int m, int n) override;

	void o8_actorOps();
	void o8_arrayOps();
	void o8_blastText();
	void o8_cameraOps();
	void o8_cursorCommand();
	void o8_dim2dimArray();
	void o8_dimArray();
	void o8_drawObject();
	void o8_getActorChore();
	void o8_getActorZPlane();
	void o8_getObjectImageHeight();
	void o8_getObjectImageWidth();
	void o8_getObjectImageX();
	void o8_getObjectImageY();
	void o8_getStringWidth();
	void o8_kernelGetFunctions();
	void o8_kernelSetFunctions();
	void o8_mod();
	void o8_resourceRoutines();
	void o8_roomOps();
	void o8_startVideo();
	void o8_systemOps();
	void o8_verbOps();
	void o8_wait();

	ObjectNameId *_objectIDMap; // new[], _objectIDMapSize entries
	int32 _objectIDMapSize;
};

} // End of namespace Scumm

#endif
