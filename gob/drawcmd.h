// The script's drawing commands: operands read into the drawing parameters, sprite
// surfaces, cursor frames, the palette rotation and the extended operations of 0xFE.
#ifndef GOB_DRAWCMD_H
#define GOB_DRAWCMD_H

#include "common/types.h"

namespace Gob {

// Palette rotation over draw_vgaSmallPalette: 0 off, -1 toward lower entries, any other
// value toward higher ones; first and last are inclusive entries 0 to 15.
extern int16 inter_palAnimDir;
extern int16 inter_palAnimFirst, inter_palAnimLast;

void drawcmd_reset();

void inter_loadCursorFrame();   // 0x30
void inter_loadSpriteToPos();   // 0xA0
void inter_loadSpriteContent(); // 0xD1
void inter_copySprite();        // 0xD2
void inter_fillRect();          // 0xD3
void inter_drawLine();          // 0xD4
void inter_invalidate();        // 0xD6
void inter_setBackDeltas();     // 0xD7
void inter_putPixel();          // 0xE4
void inter_createSprite();      // 0xE6
void inter_freeSprite();        // 0xE7
void inter_printText();         // 0xF1
void inter_animPalInit();       // 0xF7
void inter_drawOperations();    // 0xFE
// One step of the palette rotation (the key function and the frame step run it).
void inter_animPalette();

} // End of namespace Gob

#endif
