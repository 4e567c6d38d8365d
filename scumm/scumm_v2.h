// The engine classes of versions 1 and 2 and of the C64 edition of Maniac Mansion.
#ifndef SCUMM_SCUMM_V2_H
#define SCUMM_SCUMM_V2_H

#include "scumm/scumm_v5.h"

namespace Scumm {

class ScummEngine_v2 : public ScummEngine_v3old {
public:
	ScummEngine_v2(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	               int substResFileNameIndex);
	~ScummEngine_v2() override;

	void initEngineVariables() override;
	void scummInit() override;
	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;
	void readIndexFile() override;
	void readGlobalObjects() override;
	void loadCharset(int no) override;

	// The boxes of the inventory, arrows and sentence line, by platform.
	void initV2MouseOver();
	void initNESMouseOver();

	int32 _inventoryOffset = 0; // first inventory item shown
};

class ScummEngine_c64 : public ScummEngine_v2 {
public:
	ScummEngine_c64(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	                int substResFileNameIndex);
	~ScummEngine_c64() override;

	void scummInit() override;
	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;

	// The C64 edition's fixed verbs.
	void initC64Verbs();

	// The C64 interface state, 0 at start.
	int32 _currentAction;
	int32 _currentMode;
};

} // End of namespace Scumm

#endif
