// Fuzz target: a room or object image made of the input drawn strip by strip into the main
// band and its z-planes, in the big, small-header, 16-colour and version 8 directory forms,
// with every mask mode.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm/resource.h"
#include "scumm_fuzz_engine.h"
#include "support/scumm/blocks.h"
#include "support/scumm/image.h"

#include <cstring>

namespace {

// An engine of the game with its bands and a 640-pixel room of the given planes entered.
Scumm::ScummEngine *prepare(const char *gameid, int version) {
	using namespace ScummTestData;
	Scumm::ScummEngine *vm = ScummFuzz::makeEngine(gameid);
	Scumm::g_currentScummEngine = vm;
	vm->allocResTypeData(Scumm::rtBuffer, 0, 10, "buffer", 0);
	vm->allocResTypeData(Scumm::rtTemp, 0, 4, "temp", 0);
	vm->allocResTypeData(Scumm::rtRoom, 0, 4, "room", 0);
	vm->initScreens(16, 160);
	std::string room = roomHeader(version, 640, 144, 0, 3);
	if (version != 8)
		room += roomImageV5(imageBlock(kBigImage, encodePicture(Picture(640, 144), 1)), 4);
	room = block("ROOM", room);
	byte *p = vm->res.createResource(Scumm::rtRoom, 1, (uint32)room.size());
	memcpy(p, room.data(), room.size());
	vm->_roomResource = 1;
	vm->_roomWidth = 640;
	vm->_roomHeight = 144;
	vm->initBGBuffers(144);
	for (int i = 0; i < 256; i++)
		vm->_roomColorMap[i] = (byte)i;
	return vm;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine *engines[2] = {nullptr, nullptr};
	if (!engines[0]) {
		engines[0] = prepare("tentacle", 6);
		engines[1] = prepare("comi", 8);
	}
	if (size < 4 || size > 1 << 20)
		return 0;
	// Byte 0: the form; byte 1: the draw flags and light; byte 2: the first image strip;
	// byte 3: the strips drawn and where.
	const int form = data[0] % 4;
	Scumm::ScummEngine *vm = engines[form == 3 ? 1 : 0];
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = vm;
		const uint32 saved = vm->_gameFeatures;
		const int savedHeader = vm->_resourceHeaderSize;
		if (form == 1 || form == 2) {
			vm->_gameFeatures |= Scumm::GF_SMALL_BLOCK_HEADER;
			vm->_resourceHeaderSize = 6;
		}
		if (form == 2)
			vm->_gameFeatures |= Scumm::GF_16_COLOURS;
		byte *image = vm->res.createResource(Scumm::rtTemp, 1, (uint32)(size - 4));
		memcpy(image, data + 4, size - 4);
		Scumm::VirtScreen *vs = &vm->_virtScreens[Scumm::kMainVirtScreen];
		vm->gdi._zPlanesOff = (data[1] & 0x10) != 0;
		const int numstrip = 1 + (data[3] & 0x3F);
		const int x = (data[3] >> 6) * 20;
		const int height = 8 + (data[1] >> 5) * 24;
		vm->gdi.drawBitmap(image, vs, x, 0, numstrip * 8, height, data[2], numstrip, data[1] & 0xF);
		vm->_gameFeatures = saved;
		vm->_resourceHeaderSize = savedHeader;
		vm->res.nukeResource(Scumm::rtTemp, 1);
	});
	vm->_gameFeatures &= ~(Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_16_COLOURS);
	vm->_resourceHeaderSize = 8;
	return 0;
}
