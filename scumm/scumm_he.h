// The engine classes of the Humongous games.
#ifndef SCUMM_SCUMM_HE_H
#define SCUMM_SCUMM_HE_H

#include "common/file.h"
#include "common/rect.h"
#include "scumm/actor.h"
#include "scumm/scumm_v6.h"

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

	// The files of the HE file opcodes.
	Common::File _heFileHandles[17];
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
	void readRoomOffsets() override;
	void readGlobalObjects() override;
	void readIndexBlock(uint32 tag, uint32 size) override;
	void clearDrawQueues() override;
	void saveOrLoad(Serializer *s) override;

	// Fills dst (a 256-entry remap table) with the nearest screen colour of each colour of
	// src (768 bytes) for colours 10..245; the others stay.
	void remapHEPalette(const byte *src, byte *dst);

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
	const byte *getStringAddress(int i) override;
	void readArrayFromIndexFile(uint32 blockSize) override;
	void readMAXS(int blockSize) override;

	enum ArrayType { kBitArray = 1, kNibbleArray = 2, kByteArray = 3, kStringArray = 4, kIntArray = 5, kDwordArray = 6 };
	// Makes script array n of the type over the two index ranges; its data, null on failure.
	byte *defineArray(int array, int type, int dim2start, int dim2end, int dim1start, int dim1end);
	// The HE 7.2 state a start or restart clears.
	void resetHE72State();

	Common::Rect _actorClipOverride;
	Common::Rect _clipRect;

	SCUMM_V72HE_ENGINE_VARIABLES(SCUMM_DECLARE_ENGINE_VARIABLE)
};

class ScummEngine_v80he : public ScummEngine_v72he {
public:
	ScummEngine_v80he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                  int substResFileNameIndex);
	~ScummEngine_v80he() override;

	void initEngineVariables() override;
	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;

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

	Common::Rect _heDrawRect;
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
	void saveOrLoad(Serializer *s) override;

	// What the resource-routines opcode chose.
	int32 _heResId = 0, _heResType = 0;
};

} // End of namespace Scumm

#endif
