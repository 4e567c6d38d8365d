// Fuzz target: a Broken Sword 2 sprite drawn from the input: its first twelve bytes choose
// the type bits, the size, the scale and the position (across the screen's edges), the
// render detail and a light mask; the rest is the frame data.
// Links with: pellmar_sword2
#include "common/endian.h"
#include "sword2/screen.h"
#include "sword2_fuzz.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// Never destroyed: at exit the engine would go after the statics it uses.
	static Sword2Fuzz::EngineHolder &holder = *new Sword2Fuzz::EngineHolder();
	static Sword2::Sword2Engine *vm = nullptr;
	if (!vm) {
		vm = holder.make();
		vm->_screen = new Sword2::Screen(vm, 640, 480);
	}
	if (size < 12)
		return 0;
	Sword2::Screen *screen = vm->_screen;
	Sword2::SpriteInfo s;
	memset(&s, 0, sizeof(s));
	s.type = (uint16)(READ_LE_UINT16(data) & 0x037D);
	s.w = (uint16)(data[2] % 80);
	s.h = (uint16)(data[3] % 80);
	static const uint16 kScales[] = {0, 256, 128, 300, 64, 512, 1, 255};
	s.scale = kScales[data[4] & 7];
	s.scaledWidth = (uint16)(data[5] * 3);
	s.scaledHeight = (uint16)(data[6] * 3);
	s.x = (int16)((int8)data[7] * 6);
	s.y = (int16)((int8)data[8] * 4);
	s.blend = (uint16)(data[9] << 8);
	screen->setRenderDetail((int8)(data[10] & 3));
	byte colourTable[16];
	for (int i = 0; i < 16; i++)
		colourTable[i] = (byte)(i * 17);
	s.colourTable = colourTable;
	s.data = (byte *)data + 12;
	s.dataLength = (uint32)(size - 12);

	// A mask of the location's size, all 16, for the shading.
	if (data[11] & 1) {
		byte mask[] = {255, 16, 255, 16};
		Sword2::SpriteInfo m;
		memset(&m, 0, sizeof(m));
		m.w = 2;
		m.h = 255;
		m.data = mask;
		m.dataLength = sizeof(mask);
		screen->closeLightMask();
		screen->openLightMask(&m);
	}
	screen->drawSprite(&s);
	// Drawn again, then moved: the kept frame, then its kept scaling with another clipping.
	screen->drawSprite(&s);
	s.x = (int16)(s.x + (data[11] >> 1) - 64);
	s.y = (int16)(s.y + (data[10] >> 2) - 32);
	screen->drawSprite(&s);
	byte *surface = nullptr;
	if (screen->createSurface(&s, &surface) == 0) {
		screen->drawSurface(&s, surface);
		screen->deleteSurface(surface);
	}
	screen->closeLightMask();
	return 0;
}
