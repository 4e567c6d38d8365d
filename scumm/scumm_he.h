// The engine classes of the Humongous games.
#ifndef SCUMM_SCUMM_HE_H
#define SCUMM_SCUMM_HE_H

#include "common/file.h"
#include "common/rect.h"
#include "scumm/actor.h"
#include "scumm/scumm_v6.h"
#include "scumm/wiz_he.h"

namespace Scumm {

class LogicHE;
class ResExtractor;
class Sprite;
class Wiz;

class ScummEngine_v60he : public ScummEngine_v6 {
public:
	ScummEngine_v60he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                  int substResFileNameIndex);
	~ScummEngine_v60he() override;

	void initEngineVariables() override;
	void scummInit() override;
	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;

	void saveOrLoad(Serializer *s) override;
	void decodeParseString(int m, int n) override;

	// The files of the HE file opcodes.
	Common::File _heFileSlots[17];

	typedef void (ScummEngine_v60he::*OpcodeProcV60he)();
	struct OpcodeEntryV60he {
		OpcodeProcV60he proc;
		const char *desc;
	};
	const OpcodeEntryV60he *_opcodesV60he = nullptr;

	// ---- arrays ----
	// id of an array (HE 8.0 flag bits allowed); owner a script slot, 0xFF the room, 0 none.
	void setArrayOwner(int id, int owner);
	// The version 6 header's array with newRows + 1 rows of newColumns + 1 elements.
	void redimArray(int arrayVar, int newRows, int newColumns, int type);

	// ---- files ----
	// The open file of a script's slot number; null (with a warning) for any other.
	Common::File *heFileSlot(int slot, const char *op);
	// A script's file name reduced to one file of the save or game folder; false when nothing
	// of it is left to use.
	static bool heFileName(const char *path, Common::String &name);
	virtual int readFileIntoArray(int slot, int32 size);
	virtual void writeArrayToFile(int slot, int arrayId);
	// A setting a script may not change: the program's own keys.
	static bool isProgramSettingKey(const char *key);

	// ---- screen rectangles ----
	// One row packed into dst (null: only counted); the byte count.
	static int virtScreenSavePack(byte *dst, const byte *src, int len, int ignored);
	// The background rectangle packed into dst (null: only counted); the byte count.
	int packVirtScreenRect(byte *dst, int x1, int y1, int x2, int y2);
	void unpackVirtScreenRect(int arrayId, int x1, int y1, int x2, int y2);
	// Where the data of a byte array begin and how many bytes they hold, by header kind.
	virtual byte *heArrayBytes(int arrayId, uint32 *size);
	void exchangeObjects(int object1, int object2);

	// ---- handlers ----
	void o60_setState();
	void o60_roomOps();
	void o60_actorOps();
	void o60_wait();
	void o60_kernelGetFunctions();
	void o60_kernelSetFunctions();
	void o60_closeFile();
	void o60_openFile();
	void o60_readFile();
	void o60_writeFile();
	void o60_deleteFile();
	void o60_rename();
	void o60_soundOps();
	void o60_localizeArrayToScript();
	void o60_seekFilePos();
	void o60_redimArray();
	void o60_readFilePos();
};

class ScummEngine_v70he : public ScummEngine_v60he {
public:
	ScummEngine_v70he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                  int substResFileNameIndex);
	~ScummEngine_v70he() override;

	void mapEngineVariables() override;
	void initEngineVariables() override;
	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;

	typedef void (ScummEngine_v70he::*OpcodeProcV70he)();
	struct OpcodeEntryV70he {
		OpcodeProcV70he proc;
		const char *desc;
	};
	const OpcodeEntryV70he *_opcodesV70he = nullptr;

	// ---- handlers: strings, sound, resources, system, kernel and polygons ----
	void o70_appendString();
	void o70_compareString();
	void o70_concatString();
	void o70_copyString();
	void o70_getActorRoom();
	void o70_getCharIndexInString();
	void o70_getStringLen();
	void o70_getStringLenForWidth();
	void o70_getStringWidth();
	void o70_isResourceLoaded();
	void o70_kernelSetFunctions();
	void o70_pickupObject();
	void o70_polygonHit();
	void o70_polygonOps();
	void o70_resourceRoutines();
	void o70_setWindowCaption();
	void o70_startSound();
	void o70_systemOps();
	// The width of a character in the charset of text slot 0's defaults (its glyph's width plus
	// its signed x offset); 0 when the character has no glyph or that charset is not loaded.
	int getStringCharWidth(int chr);
	// Appends elements srcStart..srcEnd (inclusive) of string array src to the text of string
	// array dst, then a 0; srcEnd -1: the whole text of src with its terminator.
	void appendStringRange(int dst, int src, int srcStart, int srcEnd);
	// The frequency the start-sound opcode collects with the other values.
	int32 _heSndFrequency = 0;
	void readRoomOffsets() override;
	void readGlobalObjects() override;
	void readIndexBlock(uint32 tag, uint32 size) override;
	void clearDrawQueues() override;
	void saveOrLoad(Serializer *s) override;
	// Numbered cursors come from the game's executable.
	void setCursorFromImg(uint img, uint room, uint imgindex) override;

	// Fills dst (a 256-entry remap table) with the nearest screen colour of each colour of
	// src (768 bytes) for colours 10..245; the others stay.
	void remapHEPalette(const byte *src, byte *dst);

	// Sub-block of an HE resource block by tag, its sizes checked against the block; null none.
	const byte *heFindResource(uint32 tag, const byte *block);
	// The payload of that sub-block; null none.
	const byte *heFindBlockData(uint32 tag, const byte *block);
	// The tagged sub-block's payload for a state of a MULT container, else of the block.
	const byte *findWrappedBlock(uint32 tag, const byte *block, int state, bool errorFlag);
	// The size of the block searched last.
	uint32 _heLastSearchSize = 0;

	// A one-row string array of size + 2 bytes in variable 0; its id.
	virtual int setupStringArray(int size);

	void o70_seekFilePos();
	void o70_setFilePath();
	void o70_readINI();
	void o70_writeINI();

	ResExtractor *_resExtractor;
	Wiz *_wiz;
	// The values the start-sound opcodes collect.
	int32 _heSndSoundId, _heSndOffset, _heSndChannel, _heSndFlags;

	SCUMM_V70HE_ENGINE_VARIABLES(SCUMM_DECLARE_ENGINE_VARIABLE)
};

class ScummEngine_v71he : public ScummEngine_v70he {
public:
	ScummEngine_v71he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                  int substResFileNameIndex);
	~ScummEngine_v71he() override;

	void redrawBackgroundStrips() override;
	void processActors() override;
	void saveOrLoad(Serializer *s) override;

	// Areas to restore before the actors are drawn, and auxiliary frames drawn after them.
	struct AuxEntry {
		int32 actorNum;
		int32 subIndex;
	};
	AuxBlock _auxBlocks[16] = {};
	int32 _auxBlocksNum = 0;
	AuxEntry _auxEntries[16] = {};
	int32 _auxEntriesNum = 0;
	bool _skipProcessActors = false;

	void queueAuxBlock(Actor *a);
	void queueAuxEntry(int actorNum, int subIndex);
	void preProcessAuxQueue();
	void postProcessAuxQueue();
};

class ScummEngine_v72he : public ScummEngine_v71he {
public:
	ScummEngine_v72he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                  int substResFileNameIndex);
	~ScummEngine_v72he() override;

	void mapEngineVariables() override;
	void initEngineVariables() override;
	void scummInit() override;
	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;

	typedef void (ScummEngine_v72he::*OpcodeProcV72he)();
	struct OpcodeEntryV72he {
		OpcodeProcV72he proc;
		const char *desc;
	};
	const OpcodeEntryV72he *_opcodesV72he = nullptr;

	// ---- handlers: values, scripts, timers, objects, Wiz, rooms, actors, text and system ----
	void o72_actorOps();
	void o72_captureWizImage();
	void o72_debugInput();
	void o72_drawObject();
	void o72_drawWizImage();
	void o72_findAllObjects();
	void o72_findObject();
	void o72_findObjectWithClassOf();
	void o72_getObjectImageX();
	void o72_getObjectImageY();
	void o72_getPixel();
	void o72_getResourceSize();
	void o72_getSoundPosition();
	void o72_getTimer();
	void o72_isAnyOf();
	void o72_jumpToScript();
	void o72_kernelGetFunctions();
	void o72_printWizImage();
	void o72_pushDWord();
	void o72_resetCutscene();
	void o72_roomOps();
	void o72_setTimer();
	void o72_setWindowCaption();
	void o72_startObject();
	void o72_startScript();
	void o72_systemOps();
	void o72_talkActor();
	void o72_talkEgo();
	void o72_traceStatus();
	void o72_verbOps();
	// The object at (x, y): by its polygon when it has one, else by its box; with classes,
	// only the first class of the list is tested (bit 0x80: must have it). 0 none.
	int findObject(int x, int y, int count, const int *classes);
	using ScummEngine::findObject;
	void decodeParseString(int m, int n) override;
	// The TEXT of a talkie resource into dst (capacity bytes with the terminator); false none.
	bool heTalkieText(int talkie, byte *dst, int capacity);
	// The HE 7.2 text sub-operations 0xC2 (formatted text), 0xE1 (a talkie's text) and 0xFE
	// (defaults, and the actor with n); false for any other byte.
	bool heTextOp(int m, int n, int op);
	// The payload size of a resource's block; 0 for one the game does not have.
	int heResourceBlockSize(int type, int id);
	// When each script timer (1 to 3) was set, in milliseconds.
	uint32 _heTimers[3] = {};
	const byte *getStringAddress(int i) override;
	void readArrayFromIndexFile(uint32 blockSize) override;
	void readMAXS(int blockSize) override;

	enum ArrayType { kArrayTypeBit = 1, kArrayTypeNibble = 2, kArrayTypeByte = 3, kArrayTypeString = 4, kArrayTypeInt = 5, kArrayTypeDword = 6 };
	// The 20-byte header of an array resource: type, dim1start, dim1end, dim2start, dim2end as
	// 32-bit little-endian values, then the rows one after the other.
	struct ArrayHeader {
		byte raw[20];
		int32 field(int i) const {
			return (int32)(raw[4 * i] | (raw[4 * i + 1] << 8) | (raw[4 * i + 2] << 16) | ((uint32)raw[4 * i + 3] << 24));
		}
		void setField(int i, int32 v) {
			for (int b = 0; b < 4; b++)
				raw[4 * i + b] = (byte)((uint32)v >> (8 * b));
		}
		int32 type() const { return field(0); }
		int32 dim1start() const { return field(1); }
		int32 dim1end() const { return field(2); }
		int32 dim2start() const { return field(3); }
		int32 dim2end() const { return field(4); }
		byte *data() { return raw + 20; }
		const byte *data() const { return raw + 20; }
	};
	// Makes script array n of the type over the two index ranges; its data.
	byte *defineArray(int array, int type, int dim2start, int dim2end, int dim1start, int dim1end);
	// The array of the variable, its header checked against its block; null none.
	ArrayHeader *lookupHEArray(int arrayVar);
	int readArray(int arrayVar, int row, int column) override;
	void writeArray(int arrayVar, int row, int column, int value) override;
	void redimArray(int arrayVar, int dim2start, int dim2end, int dim1start, int dim1end, int type);
	void checkArrayLimits(int arrayVar, int dim2start, int dim2end, int dim1start, int dim1end);
	void copyArray(int dstVar, int dim2start, int dim2end, int dim1start, int dim1end, int srcVar, int srcDim2start,
	               int srcDim2end, int srcDim1start, int srcDim1end);
	// The span of a row's columns: its first byte, the row pitch and the span's length in bytes.
	static byte *arrayRowSpan(ArrayHeader *ah, int row, int columnStart, int columnEnd, int *pitch, int *bytes);
	int setupStringArray(int size) override;
	// Pops one string (the string stack's newest or an array's) into dst of capacity bytes
	// and its terminator.
	void copyScriptString(byte *dst, int capacity);
	// The formatted text into dst of capacity bytes; the format inline or popped.
	void formatScriptString(byte *dst, int capacity, bool fromScript);
	int readFileIntoArray(int slot, int32 size) override;
	void writeArrayToFile(int slot, int arrayId) override;
	byte *heArrayBytes(int arrayId, uint32 *size) override;
	// The file part of a script's path; with setFilePath the path becomes the file in the game
	// folder, else the save folder.
	int convertFilePath(Common::String &path, bool setFilePath);
	// The payload size of a sound: its WAVE data, its SDAT samples or its music-file track.
	int getSoundResourceSize(int id);

	byte _stringStack[4096] = {};
	int32 _stringStackLength = 1;

	void o72_dimArray();
	void o72_dim2dimArray();
	void o72_redimArray();
	void o72_arrayOps();
	// One sub-operation of the array opcode, in its HE 7.2 numbering, on the array variable.
	void arrayOp(int sub, int array);
	void o72_getArrayDimSize();
	void o72_getNumFreeArrays();
	void o72_pickVarRandom();
	void o72_getScriptString();
	void o72_openFile();
	void o72_readFile();
	void o72_writeFile();
	void o72_deleteFile();
	void o72_rename();
	void o72_setFilePath();
	void o72_readINI();
	void o72_writeINI();
	// The HE 7.2 state a start or restart clears.
	void resetHE72State();


	SCUMM_V72HE_ENGINE_VARIABLES(SCUMM_DECLARE_ENGINE_VARIABLE)
};

class ScummEngine_v80he : public ScummEngine_v72he {
public:
	ScummEngine_v80he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                  int substResFileNameIndex);
	~ScummEngine_v80he() override;

	void initEngineVariables() override;
	// The scripts read the charset in use back from VAR_CURRENT_CHARSET.
	void initCharset(int charset) override;
	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;

	typedef void (ScummEngine_v80he::*OpcodeProcV80he)();
	struct OpcodeEntryV80he {
		OpcodeProcV80he proc;
		const char *desc;
	};
	const OpcodeEntryV80he *_opcodesV80he = nullptr;

	// ---- handlers: sound bank, strings, state, cursor, polygons and lines ----
	void o80_cursorCommand();
	void o80_drawLine();
	void o80_drawWizPolygon();
	void o80_getSoundVar();
	void o80_loadSBNG();
	void o80_setState();
	void o80_stringToInt();
	// A line from (x1, y1) to (x, y) of every step-th point (negative as positive, 0 as 1), its
	// ends always drawn: kind 1 pixels of the flags id, 2 actor id into the background, 3 Wiz
	// image id.
	void drawLine(int x1, int y1, int x, int y, int step, int kind, int id);
	// One pixel of colour flags & 0xFF at screen point (x, y), or a copy between the buffers by
	// the flags; nothing off every virtual screen.
	void drawPixel(int x, int y, int flags);

	void o80_localizeArrayToRoom();
	void o80_pickVarRandom();
	void o80_getFileSize();
	void o80_readConfigFile();
	void o80_writeConfigFile();

	// The sound bank value a script last gave.
	int32 _heSndResId;
};

class ScummEngine_v90he : public ScummEngine_v80he {
public:
	ScummEngine_v90he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                  int substResFileNameIndex);
	~ScummEngine_v90he() override;

	void initEngineVariables() override;
	void scummInit() override;
	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;

	typedef void (ScummEngine_v90he::*OpcodeProcV90he)();
	struct OpcodeEntryV90he {
		OpcodeProcV90he proc;
		const char *desc;
	};
	const OpcodeEntryV90he *_opcodesV90he = nullptr;

	// ---- handlers: math, geometry, arrays and sorting ----
	void o90_atan2();
	void o90_cos();
	void o90_dim2dim2Array();
	void o90_getDistanceBetweenPoints();
	void o90_getLinesIntersectionPoint();
	void o90_getPolygonOverlap();
	void o90_getSegmentAngle();
	void o90_redim2dimArray();
	void o90_sin();
	void o90_sortArray();
	void o90_sqrt();
	// Sorts rows dim2start..dim2end of the array variable's array, as whole rows, by the key
	// column dim1start (which must equal dim1end): ascending unless sortOrder is positive.
	// Refused with a warning when the variable holds no array or names more than one column.
	void sortArray(int array, int dim2start, int dim2end, int dim1start, int dim1end, int sortOrder);

	// ---- handlers: stack, integers, scripts, objects, actors and kernel functions ----
	void o90_cond();
	void o90_dup_n();
	void o90_findAllObjectsWithClassOf();
	void o90_getActorAnimProgress();
	void o90_getActorData();
	void o90_getObjectData();
	void o90_jumpToScriptUnk();
	void o90_kernelGetFunctions();
	void o90_kernelSetFunctions();
	void o90_max();
	void o90_min();
	void o90_mod();
	void o90_shl();
	void o90_shr();
	void o90_startScriptUnk();
	void o90_xor();
	// Pops the argument list, with withCycle the cycle, then the script; reads the flags byte
	// of the HE 9.0 (he100 false) or HE 10.0 table and starts the script, after ending the
	// running one when stopCurrent.
	void startScriptWithFlags(bool stopCurrent, bool withCycle, bool he100);
	// Kernel function 2001: the logic module's operation args[1] on args[2] onward of a list of
	// num values; 0 with a warning in a game without a module.
	int32 logicDispatch(int num, const int *args, const char *op);

	// ---- handlers: Wiz images, flood fill, palettes, video and fonts ----
	void o90_floodFill();
	void o90_fontUnk();
	void o90_getPaletteData();
	void o90_getVideoData();
	void o90_getWizData();
	void o90_paletteOps();
	void o90_videoOps();
	void o90_wizImageOps();
	// The request the Wiz image opcodes fill field by field and then start.
	WizParameters _wizParams = {};
	// What only the opcodes keep of a Wiz request: the two values of the 0x100000 flag, the
	// pair of the mode-7 request (a polygon request puts its id first), the values and texts
	// of the font requests (modes 15 and 16).
	struct WizRequestValues {
		int32 flag100000[2];
		int32 mode7[2];
		int32 font[8];
		byte fontText[2][4096];
	};
	WizRequestValues _wizRequestValues = {};
	// The video request: nothing plays it.
	struct VideoRequest {
		char fileName[260];
		int32 status; // the sub-operation that named the file
		int32 flags;
		int32 number;
		int32 image;
	};
	VideoRequest _videoRequest = {};

	// ---- handlers: sprites and sprite groups ----
	void o90_getSpriteGroupInfo();
	void o90_getSpriteInfo();
	void o90_setSpriteGroupInfo();
	void o90_setSpriteInfo();
	void allocateArrays() override;
	void readMAXS(int blockSize) override;

	// The HE 9.0 state a start or restart clears.
	void resetHE90State();

	// ---- palette slots (1 .. _numPalettes; 0 names slot 1 where allowed) ----
	// The 1024 bytes of a slot: 768 of colours, then the remap table.
	byte *getHEPaletteIndex(int palSlot);
	int getHEPaletteNearestColor(int palSlot, int r, int g, int start, int end);
	int getHEPaletteColorComponent(int palSlot, int color, int component);
	int getHEPaletteColor(int palSlot, int color);
	void setHEPaletteColor(int palSlot, uint8 color, uint8 r, uint8 g, uint8 b);
	void setHEPaletteFromPtr(int palSlot, const uint8 *palData);
	void setHEPaletteFromCostume(int palSlot, int resId);
	void setHEPaletteFromImage(int palSlot, int resId, int state);
	void setHEPaletteFromRoom(int palSlot, int resId, int state);
	void restoreHEPalette(int palSlot);
	void copyHEPalette(int dstPalSlot, int srcPalSlot);
	void copyHEPaletteColor(int palSlot, uint8 dstColor, uint8 srcColor);
	// A new dword array in script array 0 with the colour counts of an image area; its id.
	int computeWizHistogram(int resNum, int state, int x1, int y1, int x2, int y2);
	void saveOrLoad(Serializer *s) override;

	// The state of the flood-fill opcodes.
	struct FloodFillState {
		Common::Rect box;
		int32 values[4];
	};
	FloodFillState _floodFillState = {};
	// The sprite-info opcodes' range (upper, lower), the sprite-group-info opcodes' group, the
	// sprites to process, the object-data query's object and its local slot, the palette
	// opcodes' palette.
	int32 _curMaxSpriteId = 0, _curSpriteId = 0, _curSpriteGroupId = 0, _numSpritesToProcess = 0;
	int32 _heObject = 0, _heObjectNum = 0, _hePaletteNum = 0;

	Sprite *_sprite;
	LogicHE *_logicHE; // HE 98 and later
};

class ScummEngine_v99he : public ScummEngine_v90he {
public:
	ScummEngine_v99he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                  int substResFileNameIndex);
	~ScummEngine_v99he() override;

	void initEngineVariables() override;
	void scummInit() override;
	void readMAXS(int blockSize) override;

	byte *_hePalettes; // (_numPalettes + 1) x 1024 bytes
	void saveOrLoad(Serializer *s) override;

	// The game palette is palette slot 1; slot 0 keeps the last one set from data.
	void setPaletteFromPtr(const byte *ptr, int numcolor = -1) override;
	void setPalColor(int index, int r, int g, int b) override;
	void copyPalColor(int dst, int src) override;
	void darkenPalette(int redScale, int greenScale, int blueScale, int startColor, int endColor) override;
	void updatePalette() override;
};

class ScummEngine_v100he : public ScummEngine_v99he {
public:
	ScummEngine_v100he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                   int substResFileNameIndex);
	~ScummEngine_v100he() override;

	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;

	typedef void (ScummEngine_v100he::*OpcodeProcV100he)();
	struct OpcodeEntryV100he {
		OpcodeProcV100he proc;
		const char *desc;
	};
	const OpcodeEntryV100he *_opcodesV100he = nullptr;

	// ---- handlers: the renumbered engine operations ----
	void o100_actorOps();
	void o100_cursorCommand();
	void o100_drawLine();
	void o100_drawObject();
	void o100_getResourceSize();
	void o100_isResourceLoaded();
	void o100_loadSBNG();
	void o100_readFile();
	void o100_resourceRoutines();
	void o100_roomOps();
	void o100_startSound();
	void o100_systemOps();
	void o100_wait();
	void o100_writeFile();
	void decodeParseString(int m, int n) override;

	// ---- handlers: math, geometry, arrays and sorting ----
	void o100_arrayOps();
	void o100_dim2dim2Array();
	void o100_dim2dimArray();
	void o100_dimArray();
	void o100_redim2dimArray();
	void o100_redimArray();

	// ---- handlers: Wiz images, flood fill, palettes, video and fonts ----
	void o100_floodFill();
	void o100_getPaletteData();
	void o100_getVideoData();
	void o100_getWizData();
	void o100_paletteOps();
	void o100_videoOps();
	void o100_wizImageOps();

	// ---- handlers: sprites and sprite groups ----
	void o100_getSpriteGroupInfo();
	void o100_getSpriteInfo();
	void o100_setSpriteGroupInfo();
	void o100_setSpriteInfo();

	// ---- handlers: stack, integers, scripts, objects, actors and kernel functions ----
	void o100_jumpToScript();
	void o100_jumpToScriptUnk();
	void o100_startScript();
	void o100_startScriptUnk();
	void saveOrLoad(Serializer *s) override;

	// What the resource-routines opcode chose.
	int32 _heResId = 0, _heResType = 0;
};

} // End of namespace Scumm

#endif
