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

	// One object image drawn over the scene for one frame.
	struct BlastObject {
		uint16 number;
		Common::Rect rect;
		int16 scaleX, scaleY; // 255: 100 %
		uint16 image;
		int16 mode;           // shadow mode when both scales are 255
	};
	enum { kBlastObjectQueueSize = 200 };
	BlastObject _blastObjectQueue[kBlastObjectQueueSize] = {};
	int32 _blastObjectQueuePos = 0;

	// A text drawn over the picture for one frame.
	struct BlastText {
		int16 xpos, ypos;
		uint8 color;
		uint8 charset;
		byte text[256]; // converted
		bool center;
		Common::Rect rect; // what the text covered when drawn
	};
	enum { kBlastTextQueueSize = 50 };
	BlastText _blastTextQueue[kBlastTextQueueSize] = {};
	int32 _blastTextQueuePos = 0;
	// Converts text into the next blast text; a full queue drops it with a warning.
	void enqueueText(const byte *text, int x, int y, byte color, byte charset, bool center);

	void clearDrawQueues() override;
	// Width and height 0: the object's own size.
	void enqueueObject(int object, int x, int y, int width, int height, int scaleX, int scaleY, int image, int mode);
	void drawBlastObject(BlastObject *eo);
	void removeBlastObject(BlastObject *eo);

	SCUMM_V6_ENGINE_VARIABLES(SCUMM_DECLARE_ENGINE_VARIABLE)
};

} // End of namespace Scumm

#endif
