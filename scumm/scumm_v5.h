// The engine classes of versions 3 to 5.
#ifndef SCUMM_SCUMM_V5_H
#define SCUMM_SCUMM_V5_H

#include "scumm/scumm.h"

namespace Scumm {

class ScummEngine_v5 : public ScummEngine {
public:
	ScummEngine_v5(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	               int substResFileNameIndex);
	~ScummEngine_v5() override;

	void initEngineVariables() override;
	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;
	void readMAXS(int blockSize) override;
};

class ScummEngine_v4 : public ScummEngine_v5 {
public:
	ScummEngine_v4(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	               int substResFileNameIndex);
	~ScummEngine_v4() override;

	void readMAXS(int blockSize) override;
	void readGlobalObjects() override;
	void readIndexFile() override;
	void loadCharset(int no) override;
};

class ScummEngine_v3 : public ScummEngine_v4 {
public:
	ScummEngine_v3(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	               int substResFileNameIndex);
	~ScummEngine_v3() override;

	void readRoomOffsets() override;
	void loadCharset(int no) override;
};

class ScummEngine_v3old : public ScummEngine_v3 {
public:
	ScummEngine_v3old(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                  int substResFileNameIndex);
	~ScummEngine_v3old() override;

	void readResTypeList(int id, uint32 tag, const char *name) override;
	void readIndexFile() override;
	void initRoomSubBlocks() override;
	void resetRoomSubBlocks() override;
};

} // End of namespace Scumm

#endif
