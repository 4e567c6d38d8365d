// Fuzz target: entering a room made of the input: its sub-blocks located, its boxes, matrix
// and scale slots copied, its z-planes counted, its palettes and colour cycles loaded, its
// objects loaded in the version's layout, drawn, hit and placed, in versions 5 (also with
// small headers) to 8 and HE 7.1.
// Links with: pellmar_scumm
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm_fuzz_engine.h"

#include <cstring>

namespace {

Scumm::ScummEngine *prepare(const char *gameid) {
	Scumm::ScummEngine *vm = ScummFuzz::makeEngine(gameid);
	Scumm::g_currentScummEngine = vm;
	static const int kTypes[] = {Scumm::rtRoom, Scumm::rtRoomScripts, Scumm::rtRoomImage, Scumm::rtMatrix,
	                             Scumm::rtBuffer, Scumm::rtTemp, Scumm::rtString, Scumm::rtFlObject};
	for (int type : kTypes)
		vm->allocResTypeData(type, 0, 10, "fuzz", 0);
	vm->allocResTypeData(Scumm::rtScaleTable, 0, 5, "scale table", 0);
	vm->_numGlobalScripts = 200;
	// Every object number a block can name.
	vm->_numLocalObjects = 200;
	vm->_objs = (Scumm::ObjectData *)calloc(200, sizeof(Scumm::ObjectData));
	vm->_numGlobalObjects = 0x10000;
	vm->_objectStates = (byte *)calloc(0x10000, 1);
	vm->_objectOwners = (byte *)calloc(0x10000, 1);
	vm->_objectClasses = (uint32 *)calloc(0x10000, 4);
	memset(vm->_objectStates, 1, 0x10000);
	vm->_roomOwnerCode = vm->_version >= 7 ? 255 : 15;
	memset(vm->_objectOwners, vm->_roomOwnerCode, 0x10000);
	vm->initScreens(16, 160);
	return vm;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const char *const kGames[] = {"monkey2", "monkey2", "tentacle", "ft", "comi", "freddi"};
	static Scumm::ScummEngine *engines[6] = {};
	if (!engines[0])
		for (int i = 0; i < 6; i++)
			engines[i] = prepare(kGames[i]);
	if (size < 2 || size > 1 << 20)
		return 0;
	// The first byte picks the game; the rest is the room, also its scripts and image.
	const int pick = data[0] % 6;
	Scumm::ScummEngine *vm = engines[pick];
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = vm;
		if (pick == 0) {
			vm->_gameFeatures |= Scumm::GF_SMALL_BLOCK_HEADER;
			vm->_resourceHeaderSize = 6;
		}
		for (int type : {Scumm::rtRoom, Scumm::rtRoomScripts, Scumm::rtRoomImage}) {
			byte *room = vm->res.createResource(type, 1, (uint32)(size - 1));
			memcpy(room, data + 1, size - 1);
		}
		vm->_roomResource = 1;
		vm->initRoomSubBlocks();
		vm->resetRoomSubBlocks();
		vm->initBGBuffers(vm->_roomHeight);
		vm->clearRoomObjects();
		vm->loadRoomObjects();
		vm->syncLocalObjectStates();
		vm->camera._cur.x = (int16)(vm->_screenWidth / 2);
		vm->cameraMoved();
		vm->drawRoomObjects(0);
		vm->findObject(40, 40);
		for (int i = 1; i < vm->_numLocalObjects; i++) {
			if (vm->_objs[i].number) {
				int x, y, dir;
				vm->getObjectXYPos(vm->_objs[i].number, x, y, dir);
				break;
			}
		}
		if (vm->_PALS_offs)
			vm->setCurrentPalette(1);
		vm->updatePalette();
	});
	// The room and its objects gone again, so that the next input (or this one once more)
	// finds the engine as the first input did.
	{
		const FuzzSupport::UncountedScope uncounted;
		for (int i = 0; i < vm->_numLocalObjects; i++) {
			if (vm->_objs[i].flObjectIndex)
				vm->res.nukeResource(Scumm::rtFlObject, vm->_objs[i].flObjectIndex);
		}
		memset(vm->_objs, 0, vm->_numLocalObjects * sizeof(Scumm::ObjectData));
		vm->_numStoredFlObjects = 0;
		for (int type : {Scumm::rtRoom, Scumm::rtRoomScripts, Scumm::rtRoomImage})
			vm->res.nukeResource(type, 1);
	}
	if (pick == 0) {
		vm->_gameFeatures &= ~Scumm::GF_SMALL_BLOCK_HEADER;
		vm->_resourceHeaderSize = 8;
	}
	return 0;
}
