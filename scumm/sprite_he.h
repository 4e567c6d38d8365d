// The HE 9.0 sprite manager.
#ifndef SCUMM_SPRITE_HE_H
#define SCUMM_SPRITE_HE_H

namespace Scumm {

class ScummEngine_v90he;
class Serializer;

class Sprite {
public:
	explicit Sprite(ScummEngine_v90he *vm);
	virtual ~Sprite();

	void resetTables(bool refreshScreen);
	void resetBackground();
	void sortActiveSprites();
	void updateImages();
	// The sprites and groups in a save.
	void saveOrLoadSpriteData(Serializer *s);

	ScummEngine_v90he *_vm;
};

} // End of namespace Scumm

#endif
