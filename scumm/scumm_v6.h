// The engine class of version 6, base of versions 7 and 8 and of the HE games.
#ifndef SCUMM_SCUMM_V6_H
#define SCUMM_SCUMM_V6_H

#include "scumm/scumm.h"

namespace Scumm {

class ScummEngine_v6 : public ScummEngine {
public:
	ScummEngine_v6(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
	               int substResFileNameIndex);
	~ScummEngine_v6() override;

	void mapEngineVariables() override;
	void scummInit() override;
	void setupOpcodes() override;
	void executeOpcode(byte i) override;
	const char *getOpcodeDesc(byte i) override;
	// Past the 6-byte array header.
	const byte *getStringAddress(int i) override;
	void readArrayFromIndexFile(uint32 blockSize) override;
	void readMAXS(int blockSize) override;
	void drawDirtyScreenParts() override;

	// The blast objects and texts drawn over the picture for one frame.
	void drawBlastObjects();
	void removeBlastObjects();
	void drawBlastTexts();
	void removeBlastTexts();

	SCUMM_V6_ENGINE_VARIABLES(SCUMM_DECLARE_ENGINE_VARIABLE)
};

} // End of namespace Scumm

#endif
