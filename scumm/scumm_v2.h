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

	// The inventory name boxes 0-3, the arrows 4 and 5, the sentence line 6; y from the
	// verb band's top line.
	struct MouseOverBox {
		Common::Rect rect;
		uint8 color;
		uint8 hicolor;
	};
	MouseOverBox _mouseOverBoxesV2[7] = {};
	int8 _mouseOverBoxV2 = -1; // the highlighted box
	void handleMouseOver(bool updateInventory) override;
	void redrawV2Inventory();
	void checkV2Inventory(int x, int y);
	void checkV2MouseOver(Common::Point pos);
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
	int32 _activeVerb = 0, _activeObject = 0;
	void checkExecVerbs() override;
};

} // End of namespace Scumm

#endif
