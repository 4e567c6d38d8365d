// Broken Sword 1: speech texts as sprites of the two text objects.
#ifndef SWORD1_TEXT_H
#define SWORD1_TEXT_H

#include "common/types.h"

namespace Sword1 {

class ObjectMan;
class ResMan;

class Text {
public:
	static const int kMaxTextObs = 2;

	// Opens the game font (the Czech one when czech is set).
	Text(ObjectMan *objMan, ResMan *resMan, bool czech);
	~Text();

	// The id of the text object (section 149) that now shows the text.
	uint32 lowTextManager(const uint8 *text, int32 width, uint8 pen);
	// The sprite (a frame head and its pixels) of slot textTarget & 0xFFFF (0 or 1); null
	// while the slot is empty.
	byte *giveSpriteData(uint32 textTarget);
	// Frees the sprite of slot id & 0xFFFF.
	void releaseText(uint32 id);

private:
	ObjectMan *_objMan;
	ResMan *_resMan;
};

} // End of namespace Sword1

#endif
