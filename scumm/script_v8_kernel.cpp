// Version 8: the kernel set and get functions, the registry values and the save-screen
// requests of its menus.
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/util.h"
#include "scumm/debugger.h"
#include "scumm/actor.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm_v7.h"
#include "scumm/util.h"
#include "sound/mixer.h"

#include <cstring>

namespace Scumm {

namespace {

// The text of a string resource, or "" when there is none.
const char *stringOrEmpty(ScummEngine &e, int id) {
	// The range test comes first, so an id of 0 or below, or one past the string table, never
	// reaches getStringAddress. The result is never null, which lets callers hand it straight to
	// strcmp or a %s format.
	const byte *p = id > 0 && id < e.res.num[rtString] ? e.getStringAddress(id) : nullptr;
	return p ? (const char *)p : "";
}

} // End of anonymous namespace

// Takes its arguments as one list from the script stack: args[0] selects the function and the
// entries after it are that function's own parameters, so their meaning changes from case to case.
void ScummEngine_v8::o8_kernelSetFunctions() {
	int args[30];
	const int len = getStackList(args, 30);

	switch (args[0]) {
	case 11:
	case 12: {
		const int objidx = getObjectIndex(args[1]);
		if (objidx == -1)
			error("o8_kernelSetFunctions: %d: object %d is not in the room", args[0], args[1]);
		// The lock applies to the resource index kept in the object's _objs slot, not to the
		// object number the script passed.
		const int fl = _objs[objidx].flObjectIndex;
		if (args[0] == 11)
			res.lock(rtFlObject, fl);
		else
			res.unlock(rtFlObject, fl);
		break;
	}
	case 13:
		derefActor(args[1], "o8_kernelSetFunctions:remapCostume")->remapActorPalette(args[2], args[3], args[4], -1);
		break;
	case 14:
		derefActor(args[1], "o8_kernelSetFunctions:remapCostumeInsert")
		    ->remapActorPalette(args[2], args[3], args[4], args[5]);
		break;
	case 15:
	case 22:
		break;
	case 20:
		setBoxScaleSlot(args[1], args[2]);
		break;
	case 21:
		setScaleSlot(args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
		break;
	case 23: {
		Actor *a = derefActor(args[1], "o8_kernelSetFunctions:setActorChoreLimbFrame");
		a->startAnimActor(args[2]);
		a->animateLimb(args[3], args[4]);
		break;
	}
	case 24:
		removeBlastTexts();
		break;
	case 25: {
		// The menus' list of saves: slot args[1] counts from 1.
		char name[64] = {};
		// A script value of 1 becomes slot 0, while 0 becomes -1 and ends the case before any
		// lookup.
		const int slot = args[1] - 1;
		if (slot < 0 || !getSavegameName(slot, name))
			break;
		name[sizeof(name) - 1] = 0;
		const size_t n = strlen(name);
		// An empty name, or one of 30 characters or more, is not shortened to fit: the slot string
		// simply keeps its previous text.
		if (n == 0 || n > 29)
			break;
		const int id = args[2];
		byte *dst = id > 0 && id < res.num[rtString] ? res.address[rtString][id] : nullptr;
		if (!dst)
			error("o8_kernelSetFunctions: saveGameReadName failed finding slot string %d", id);
		// Within the string array's own data, after its header.
		const uint32 size = ResourceManager::blockSize(dst);
		// The block size includes the 6 bytes in front of the text, so a 29-character name needs a
		// block of at least 36 bytes. Testing size < 6 first matters because the subtraction is
		// unsigned and would wrap to a huge number.
		if (size < 6 || size - 6 < n + 1)
			error("o8_kernelSetFunctions: slot string %d holds %u bytes, the name needs %u", id, size < 6 ? 0 : size - 6,
			      (uint)(n + 1));
		memcpy(dst + 6, name, n + 1);
		break;
	}
	case 26:
		debug(0, "o8_kernelSetFunctions: saveGame?(%d, %s)", args[1], "");
		break;
	case 27:
		debug(0, "Sgl: %d", args[1]);
		// Only records the request in the pending fields; nothing is loaded at this point. The
		// cast keeps the low 8 bits of the slot, so 257 would become 1.
		_pendingSaveLoad = 2;
		_pendingSlot = (byte)args[1];
		_pendingIsTemporary = false;
		break;
	case 28:
		debug(0, "o8_kernelSetFunctions: saveGameStampScreenshot(%d, %d, %d, %d, %d, %d)", args[1], args[2], args[3],
		      args[4], args[5], args[6]);
		break;
	case 29:
		_hotKey = args[1];
		_hotKeyScript = args[2];
		break;
	case 30:
		killAllScriptsExceptCurrent();
		break;
	case 31:
		debug(0, "o8_kernelSetFunctions: stopAllVideo()");
		break;
	case 32:
		// Only logs the call. The values registryValue returns come from the configuration and do
		// not change here.
		debugChannel(1, "o8_kernelSetFunctions: writeRegistryValue(%s, %d)", stringOrEmpty(*this, args[1]), args[2]);
		break;
	case 33:
		debug(0, "o8_kernelSetFunctions: paletteSetIntensity(%d, %d)", args[1], args[2]);
		break;
	case 34:
		if (Common::ConfigManager::instance().getBool("confirm_exit"))
			confirmExitDialog();
		else
			shutDown();
		break;
	case 108:
		setupShadowPalette(args[1], args[2], args[3], args[4], args[5], args[6]);
		break;
	case 109:
		// Same call as 108 with the first parameter fixed at 0, so each script argument sits one
		// place earlier in the list.
		setupShadowPalette(0, args[1], args[2], args[3], args[4], args[5]);
		break;
	case 118:
	case 119:
		// An object that is not in the room is skipped silently here, whereas functions 11 and 12
		// stop with an error.
		if (getObjectIndex(args[1]) != -1)
			enqueueObject(args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8], args[0] == 118 ? 3 : 0);
		break;
	default:
		error("o8_kernelSetFunctions: default case 0x%x (len = %d)", args[0], len);
	}
}

namespace {

// A value of the original's registry, by its exact name; -1 for any other.
int registryValue(const char *name) {
	// Volumes are halved with integer division, so a configured 255 is reported as 127. The
	// comparison is case-sensitive.
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	if (!strcmp(name, "SFX Volume"))
		return cm.getInt("sfx_volume") / 2;
	if (!strcmp(name, "Voice Volume"))
		return cm.getInt("speech_volume") / 2;
	if (!strcmp(name, "Music Volume"))
		return cm.getInt("music_volume") / 2;
	if (!strcmp(name, "Text Status"))
		return cm.getBool("subtitles") ? 1 : 0;
	if (!strcmp(name, "Object Names"))
		return cm.getBool("object_labels") ? 1 : 0;
	if (!strcmp(name, "Saveload Page"))
		return 14;
	return -1;
}

} // End of anonymous namespace

// Every function that returns must leave exactly one value on the script stack, because the script
// pops one result whichever case ran.
void ScummEngine_v8::o8_kernelGetFunctions() {
	int args[30];
	const int len = getStackList(args, 30);

	switch (args[0]) {
	case 115:
		push(findBoxAt(args[1], args[2]));
		break;
	case 116:
	case 215:
		push(checkXYInBoxBounds(args[3], args[1], args[2]) ? 1 : 0);
		break;
	case 206:
		push(remapPaletteColor(args[1], args[2], args[3], -1));
		break;
	case 211:
		push(getKeyState(args[1]));
		break;
	case 216: {
		// Only the camera's offset within an 8-pixel strip is added: with the camera at 325, 325 &
		// 7 is 5, so x 100 is tested as 105.
		const int x = args[1] + (camera._cur.x & 7);
		const int y = args[2] + _virtScreens[kMainVirtScreen].topLine;
		// Runs from the newest queue entry back, so where rectangles overlap the one queued last
		// wins. Left and top edges count as inside, right and bottom do not. Objects of class 32
		// are passed over, letting one beneath them be found.
		for (int i = _blastObjectQueuePos - 1; i >= 0; i--) {
			const BlastObject &eo = _blastObjectQueue[i];
			if (eo.rect.left <= x && x < eo.rect.right && eo.rect.top <= y && y < eo.rect.bottom &&
			    !getClass(eo.number, 32)) {
				push(eo.number);
				// A break would leave only the loop and go on to push a second value, the 0 that
				// means no hit.
				return;
			}
		}
		push(0);
		break;
	}
	case 217: {
		Actor *a = derefActor(args[1], "actorHit");
		push(a->actorHitTest(args[2], args[3] + _virtScreens[kMainVirtScreen].topLine) ? 1 : 0);
		break;
	}
	case 218:
		// Without a digital iMUSE player the answer is 0, so the script still gets its result.
		push(_imuseDigitalPlayer ? _imuseDigitalPlayer->getCurVoiceLipSyncWidth() : 0);
		break;
	case 219:
		push(_imuseDigitalPlayer ? _imuseDigitalPlayer->getCurVoiceLipSyncHeight() : 0);
		break;
	case 220:
		push(derefActor(args[1], "actorTalkAnimation")->_talkStartFrame);
		break;
	case 221:
		// Reads the mixer's current volume, not the configured one that registryValue uses, but
		// halves it the same way.
		push(_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeEffects) / 2);
		break;
	case 222:
		push(_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeSpeech) / 2);
		break;
	case 223:
		push(_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeMusic) / 2);
		break;
	case 224: {
		const char *name = stringOrEmpty(*this, args[1]);
		push(registryValue(name));
		debugChannel(1, "o8_kernelGetFunctions: readRegistryValue(%s)", name);
		break;
	}
	case 225:
		push(_imuseDigitalPlayer ? _imuseDigitalPlayer->getCurMusicPosInMs() : 0);
		break;
	case 226:
		push(_imuseDigitalPlayer ? _imuseDigitalPlayer->getCurMusicLipSyncWidth(args[1]) : 0);
		break;
	case 227:
		push(_imuseDigitalPlayer ? _imuseDigitalPlayer->getCurMusicLipSyncHeight(args[1]) : 0);
		break;
	default:
		error("o8_kernelGetFunctions: default case 0x%x (len = %d)", args[0], len);
	}
}

} // End of namespace Scumm
