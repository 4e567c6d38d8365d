// Kyrandia sound requests, the fixed shapes cut from their pictures (pointers, characters,
// effects, jewels, items), the item heights, the main screen and the characters' start.
#include "kyra/kyra.h"

#include "common/debug.h"
#include "common/stream.h"
#include "kyra/resource.h"
#include "kyra/screen.h"
#include "kyra/sound.h"
#include "sound/audiostream.h"
#include "sound/mixer.h"
#include "sound/voc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Kyra {

// Passes music, effect and voice requests to the music player, the resource loader and the mixer,
// and prepares the fixed shapes and the characters' starting state. The shape loaders bring a
// picture into page 3, cut it up with encodeShape and keep shape n in _shapes[n + 4]. They share
// that page, so a picture's shapes have to be cut before the next picture is loaded. The character
// functions fill _characterList from the tables below; setupNPCSchedules also reads character 0's
// scene, which must be set before it runs.
const char *const KyraEngine::_xmidiFiles[] = {
	"INTRO.XMI", "KYRA1A.XMI", "KYRA1B.XMI", "KYRA2A.XMI", "KYRA3A.XMI",
	"KYRA4A.XMI", "KYRA4B.XMI", "KYRA5A.XMI", "KYRA5B.XMI", "KYRAMISC.XMI"
};
// Counted here, where the initialiser gives the array its length; the range checks on file numbers
// rely on it.
const int KyraEngine::_xmidiFilesCount = ARRAYSIZE(KyraEngine::_xmidiFiles);

namespace {

const int kNumItemShapes = 107;
const uint16 kInitFrameTable[5] = {7, 41, 77, 0, 0};
const int16 kInitXPosTable[6] = {43, 202, 240, 130, 162, 66};
const int16 kInitYPosTable[6] = {103, 103, 96, 90, 113, 118};
const uint8 kCharacterHeights[11] = {48, 40, 48, 47, 56, 44, 42, 47, 38, 35, 40};
// Rows are for characters 1 to 4. Depending on character 0's scene, setupNPCSchedules takes
// entries 0 and 1 or entries 1 and 2 as sceneId and field_23.
const uint16 kNpcSchedules[4][4] = {
	{0xFFFF, 4, 3, 0xFFFF}, {0xFFFF, 34, 0xFFFF, 0}, {0xFFFF, 29, 33, 0xFFFF}, {0xFFFF, 0, 0, 0xFFFF}
};
// (item, item whose shape it shares), ended by 0xFF.
const uint8 kItemShapeSharing[] = {72, 70, 73, 71, 74, 70, 75, 71, 76, 70, 77, 71, 91, 90, 92, 90, 93, 90, 94, 90, 0xFF};

} // End of anonymous namespace

void KyraEngine::snd_playTheme(int file, int track) {
	debug(9, "KyraEngine::snd_playTheme(%d)", file);
	if (file < 0 || file >= _xmidiFilesCount) {
		warning("snd_playTheme: no music file %d", file);
		return;
	}
	_curMusicTheme = _newMusicTheme = file;
	// The song has to be loaded first, because playTrack picks a track from the file the music
	// parser already holds.
	_midi->playMusic(_xmidiFiles[file]);
	_midi->playTrack((uint8)track, false);
}

void KyraEngine::snd_playTrack(int track) {
	debug(9, "KyraEngine::snd_playTrack(%d)", track);
	_midi->playTrack((uint8)track, false);
}

// Only loads the effects; snd_playSoundEffect starts one from the file loaded last.
void KyraEngine::snd_setSoundEffectFile(int file) {
	debug(9, "KyraEngine::snd_setSoundEffectFile(%d)", file);
	if (file < 0 || file >= _xmidiFilesCount) {
		warning("snd_setSoundEffectFile: no music file %d", file);
		return;
	}
	_midi->loadSoundEffectFile(_xmidiFiles[file]);
}

void KyraEngine::snd_playSoundEffect(int track) {
	debug(9, "KyraEngine::snd_playSoundEffect(%d)", track);
	_midi->playSoundEffect((uint8)track);
}

void KyraEngine::snd_startTrack() {
	debug(9, "KyraEngine::snd_startTrack()");
	_midi->setMusicPlaying(true);
}

// Halts the song without unloading it: the timer stops advancing the parser, so snd_startTrack can
// let it go on from the same place.
void KyraEngine::snd_haltTrack() {
	debug(9, "KyraEngine::snd_haltTrack()");
	_midi->setMusicPlaying(false);
}

void KyraEngine::snd_playVoiceFile(int id) {
	debug(9, "KyraEngine::snd_playVoiceFile(%d)", id);
	// The limit keeps the name within the buffer: 9998.VOC takes 9 bytes with its terminator.
	// Short ids are padded with zeros, so 7 gives 007.VOC.
	if (id < 0 || id > 9998)
		return;
	char buffer[10];
	snprintf(buffer, sizeof(buffer), "%03d.VOC", id);
	uint32 fileSize = 0;
	uint8 *fileData = _res->fileData(buffer, &fileSize);
	if (!fileData)
		return;
	// The handle is about to be reused, so the voice still on it is stopped. A file that can't be
	// read returns before this and leaves that voice alone.
	_mixer->stopHandle(_speechHandle);
	Common::MemoryReadStream vocStream(fileData, fileSize);
	_speechStream = makeVOCStream(vocStream);
	if (_speechStream)
		_mixer->playInputStream(Audio::Mixer::kSoundTypeSpeech, &_speechHandle, _speechStream, -1, 255, 0, true);
	free(fileData);
}

bool KyraEngine::snd_voiceIsPlaying() {
	return _mixer->isSoundHandleActive(_speechHandle);
}

void KyraEngine::loadMouseShapes() {
	debug(9, "KyraEngine::loadMouseShapes()");
	copyBitmap("MOUSE.CPS", 3, 3, nullptr);
	_screen->_currentPage = 2;
	struct Cut {
		int shape, x, y, w, h;
	};
	static const Cut cuts[] = {{0, 0, 0, 8, 10}, {1, 0, 23, 32, 7}, {2, 80, 18, 16, 9}, {3, 96, 18, 16, 11},
	                           {4, 112, 18, 16, 9}, {5, 128, 18, 16, 11}, {6, 144, 18, 16, 10}, {360, 40, 0, 16, 13}};
	for (const Cut &c : cuts) {
		// The slot may hold a shape from an earlier load; free accepts null, so the first load
		// takes the same path.
		free(_shapes[c.shape + 4]);
		_shapes[c.shape + 4] = _screen->encodeShape(c.x, c.y, c.w, c.h, 0);
	}
	_screen->setMouseCursor(1, 1, nullptr);
	// Slot 4 holds shape 0, so the cursor can be set only after the loop has cut it.
	_screen->setMouseCursor(1, 1, _shapes[4]);
	_screen->setShapePages(5, 3);
}

void KyraEngine::loadCharacterShapes() {
	debug(9, "KyraEngine::loadCharacterShapes()");
	const int curPage = _screen->_currentPage;
	_screen->_currentPage = 2;
	// Successive rows that use the same picture load it once. 0xFF can't be mistaken for a loaded
	// picture, since rows with that index are skipped before the comparison.
	int lastImage = 0xFF;
	if (_defaultShapeTableSize < 115)
		warning("the default shape table has %d rows, not 115", _defaultShapeTableSize);
	const int rows = MIN(_defaultShapeTableSize, 115);
	for (int i = 0; i < rows; ++i) {
		const ShapeTableEntry &shape = _defaultShapeTable[i];
		// Row 0 is shape 7 in slot 11, and row 114 is shape 121 in slot 125. The slot is cleared
		// before the checks, so a skipped row leaves null and not a freed pointer.
		uint8 *&slot = _shapes[i + 7 + 4];
		free(slot);
		slot = nullptr;
		if (shape.imageIndex == 0xFF)
			continue;
		if (shape.imageIndex != lastImage) {
			if (shape.imageIndex >= _characterImageTableSize) {
				warning("character frame %d: no picture %d", i + 7, shape.imageIndex);
				// lastImage stays as it was, because the page still holds the last picture that
				// was loaded.
				continue;
			}
			copyBitmap(_characterImageTable[shape.imageIndex], 3, 3, nullptr);
			lastImage = shape.imageIndex;
		}
		// The table gives x and w in units of 8 pixels but y and h in pixels: x 5 and w 3 cut a
		// strip 24 pixels wide from pixel 40.
		slot = _screen->encodeShape(shape.x * 8, shape.y, shape.w * 8, shape.h, 1);
	}
	_screen->_currentPage = curPage;
}

void KyraEngine::loadSpecialEffectShapes() {
	debug(9, "KyraEngine::loadSpecialEffectShapes()");
	copyBitmap("EFFECTS.CPS", 3, 3, nullptr);
	_screen->_currentPage = 2;
	// Cuts count square shapes side by side from one row of the picture. In the row starting at
	// shape 190, k = 10 cuts shape 200 at x 240 and stores it in slot 204.
	auto cutRow = [&](int firstShape, int count, int y, int size) {
		for (int k = 0; k < count; ++k) {
			uint8 *&slot = _shapes[firstShape + k + 4];
			free(slot);
			slot = _screen->encodeShape(size * k, y, size, size, 1);
		}
	};
	cutRow(173, 10, 0, 24);
	cutRow(183, 7, 24, 24);
	cutRow(190, 11, 48, 24);
	cutRow(201, 5, 106, 16);
}

void KyraEngine::loadItems() {
	debug(9, "KyraEngine::loadItems()");
	copyBitmap("JEWELS3.CPS", 3, 3, nullptr);
	_screen->_currentPage = 2;
	_shapes[323 + 4] = nullptr;
	static const struct {
		int firstShape, y;
	} jewelRows[] = {{324, 0}, {330, 102}, {335, 17}, {340, 34}, {345, 51}, {350, 68}, {355, 85}};
	// Each row gives five jewels, 32 pixels apart. In the row {330, 102}, k = 2 cuts shape 332 at
	// (64, 102) into slot 336.
	for (const auto &row : jewelRows) {
		for (int k = 0; k < 5; ++k) {
			uint8 *&slot = _shapes[row.firstShape + k + 4];
			free(slot);
			slot = _screen->encodeShape(32 * k, row.y, 32, 17, 0);
		}
	}

	copyBitmap("ITEMS.CPS", 3, 3, nullptr);
	_screen->_currentPage = 2;
	for (int i = 0; i < kNumItemShapes; ++i) {
		int sharedWith = -1;
		// Item 72 is paired with 70, so slot 292 gets the pointer already in slot 290. The item
		// shared with must have the lower number, or its shape would not be cut yet. Such slots
		// own one allocation together, which may be freed only once.
		for (int j = 0; kItemShapeSharing[j] != 0xFF; j += 2)
			if (kItemShapeSharing[j] == i)
				sharedWith = kItemShapeSharing[j + 1];
		// An item with its own shape is cut from a grid of 16 by 16 cells, 20 to a row: item 47
		// lies at (112, 32).
		uint8 *&slot = _shapes[216 + i + 4];
		if (sharedWith >= 0)
			slot = _shapes[216 + sharedWith + 4];
		else
			slot = _screen->encodeShape((i % 20) * 16, (i / 20) * 16, 16, 16, 0);
	}

	uint32 size = 0;
	uint8 *fileData = _res->fileData("_ITEM_HT.DAT", &size);
	if (!fileData)
		error("fileData");
	if (size < (uint32)kNumItemShapes)
		warning("_ITEM_HT.DAT holds %u of the %d item heights; the others are 0", size, kNumItemShapes);
	for (int i = 0; i < kNumItemShapes; ++i) {
		_itemTable[i].unk1 = 0;
		// The test against size keeps a short file from being read past its end.
		_itemTable[i].height = (uint32)i < size ? fileData[i] : 0;
		_itemTable[i].unk2 = 0;
		_itemTable[i].unk3 = 0;
	}
	free(fileData);
}

void KyraEngine::loadMainScreen() {
	debug(9, "KyraEngine::loadMainScreen()");
	const char *name = nullptr;
	// English needs the edition flag as well, since its CD and floppy pictures differ. The first
	// match wins, so French or German goes before the English floppy picture if several flags are
	// set.
	if ((_features & kKyraEnglish) && (_features & kKyraCD))
		name = "MAIN_ENG.CPS";
	else if (_features & kKyraFrench)
		name = "MAIN_FRE.CPS";
	else if (_features & kKyraGerman)
		name = "MAIN_GER.CPS";
	else if ((_features & kKyraEnglish) && (_features & kKyraFloppy))
		name = "MAIN15.CPS";
	else if (_features & kKyraSpanish)
		name = "MAIN_SPA.CPS";
	if (name)
		copyBitmap(name, 3, 3, nullptr);
	else
		warning("no main graphics file found");
	// Copies the full page of 64000 bytes. Without a matching picture, page 0 gets whatever page 3
	// already held.
	memcpy(_screen->getPagePtr(0), _screen->getPagePtr(3), 320 * 200);
}

void KyraEngine::setCharacterDefaultFrame(int character) {
	debug(9, "KyraEngine::setCharacterDefaultFrame(%d)", character);
	if (character < 0 || character >= 5) {
		warning("setCharacterDefaultFrame: no character %d", character);
		return;
	}
	Character *edit = &_characterList[character];
	edit->sceneId = 0xFFFF;
	edit->facing = 0;
	edit->currentAnimFrame = kInitFrameTable[character];
	edit->unk6 = 1;
}

void KyraEngine::setCharactersPositions(int character) {
	debug(9, "KyraEngine::setCharactersPositions(%d)", character);
	if (character < 5 || character >= kNumCharacters) {
		warning("setCharactersPositions: no character %d", character);
		return;
	}
	Character *edit = &_characterList[character];
	// The position tables start at character 5, so character 7 reads entry 2 and is put at (240,
	// 96). Their six entries reach character 10; a larger kNumCharacters needs longer tables.
	edit->x1 = edit->x2 = kInitXPosTable[character - 5];
	edit->y1 = edit->y2 = kInitYPosTable[character - 5];
}

void KyraEngine::initCharacterHeights() {
	debug(9, "KyraEngine::initCharacterHeights()");
	// kCharacterHeights has 11 entries, so it has to grow along with kNumCharacters.
	for (int i = 0; i < kNumCharacters; ++i)
		_characterList[i].height = kCharacterHeights[i];
}

void KyraEngine::setupNPCSchedules() {
	debug(9, "KyraEngine::setupNPCSchedules()");
	for (int c = 1; c <= 4; ++c) {
		Character &npc = _characterList[c];
		const uint16 *s = kNpcSchedules[c - 1];
		npc.field_20 = 0;
		npc.sceneId = s[0];
		// setCharacterDefaultFrame gives character 0 scene 0xFFFF, which equals s[0]. Character 1
		// then moves on to scene 4 with field_23 = 3; with character 0 elsewhere it keeps scene
		// 0xFFFF and gets field_23 = 4.
		if (npc.sceneId == _characterList[0].sceneId) {
			npc.field_20 = 1;
			npc.sceneId = s[1];
		}
		npc.field_23 = s[npc.field_20 + 1];
	}
}

} // End of namespace Kyra
