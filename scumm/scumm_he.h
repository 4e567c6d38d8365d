// The engine classes of the Humongous games.
#ifndef SCUMM_SCUMM_HE_H
#define SCUMM_SCUMM_HE_H

#include "common/file.h"
#include "common/rect.h"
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

	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;

	// The files of the HE file opcodes.
	Common::File _heFileHandles[17];
};

class ScummEngine_v70he : public ScummEngine_v60he {
public:
	ScummEngine_v70he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                  int substResFileNameIndex);
	~ScummEngine_v70he() override;

	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;
	void readRoomOffsets() override;
	void readGlobalObjects() override;
	void readIndexBlock(uint32 tag, uint32 size) override;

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
};

class ScummEngine_v72he : public ScummEngine_v71he {
public:
	ScummEngine_v72he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                  int substResFileNameIndex);
	~ScummEngine_v72he() override;

	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;
	const byte *getStringAddress(int i) override;
	void readArrayFromIndexFile(uint32 blockSize) override;
	void readMAXS(int blockSize) override;

	Common::Rect _actorClipOverride;
	Common::Rect _clipRect;

	SCUMM_V72HE_ENGINE_VARIABLES(SCUMM_DECLARE_ENGINE_VARIABLE)
};

class ScummEngine_v80he : public ScummEngine_v72he {
public:
	ScummEngine_v80he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                  int substResFileNameIndex);
	~ScummEngine_v80he() override;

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

	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;
	void allocateArrays() override;
	void readMAXS(int blockSize) override;

	Common::Rect _heDrawRect;
	Sprite *_sprite;
	LogicHE *_logicHE; // HE 98 and later
};

class ScummEngine_v99he : public ScummEngine_v90he {
public:
	ScummEngine_v99he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                  int substResFileNameIndex);
	~ScummEngine_v99he() override;

	void readMAXS(int blockSize) override;

	byte *_hePalettes; // (_numPalettes + 1) x 1024 bytes
};

class ScummEngine_v100he : public ScummEngine_v99he {
public:
	ScummEngine_v100he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                   int substResFileNameIndex);
	~ScummEngine_v100he() override;

	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;
};

} // End of namespace Scumm

#endif
