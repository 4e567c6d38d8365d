// Start-up's fixed shapes, item heights, main screen and characters, and the sound
// requests: built pictures cut into the shape list and drawn back.
#include "kyra/kyra.h"

#include "kyra/screen.h"
#include "kyra/sound.h"
#include "kyra_fixture.h"
#include "sound/midi_fixtures.h"
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using KyraTest::Bytes;

class SetupTest : public KyraTest::EngineFixture {
protected:
	// Draws shape number n at (0, 0) of a cleared page 4 and compares it with the block
	// at (x, y) of the picture.
	void expectShapeIsBlock(Kyra::KyraEngine *vm, int n, const Bytes &image, int x, int y, int w, int h) {
		Kyra::Screen *screen = vm->screen();
		ASSERT_NE(vm->shapeByNumber(n), nullptr) << n;
		screen->clearPage(4);
		screen->drawShape(4, vm->shapeByNumber(n), 0, 0, 0, 0);
		const uint8 *page = screen->getPagePtr(4);
		for (int j = 0; j < h; ++j)
			for (int i = 0; i < w; ++i)
				ASSERT_EQ(page[j * 320 + i], image[(y + j) * 320 + x + i]) << "shape " << n << " at " << i << "," << j;
	}
};

TEST_F(SetupTest, ShapesAreCutFromTheirPictures) {
	Kyra::KyraEngine *vm = startGame(KyraTest::floppyEdition());
	expectShapeIsBlock(vm, 216 + 0, KyraTest::patternImage(40), 0, 0, 16, 16);
	expectShapeIsBlock(vm, 216 + 21, KyraTest::patternImage(40), 16, 16, 16, 16);
	expectShapeIsBlock(vm, 216 + 106, KyraTest::patternImage(40), 96, 80, 16, 16);
	EXPECT_EQ(vm->shapeByNumber(216 + 75), vm->shapeByNumber(216 + 71)) << "item 75 shares item 71's shape";
	EXPECT_EQ(vm->shapeByNumber(216 + 94), vm->shapeByNumber(216 + 90));
	expectShapeIsBlock(vm, 3, KyraTest::patternImage(10), 96, 18, 16, 11);
	expectShapeIsBlock(vm, 360, KyraTest::patternImage(10), 40, 0, 16, 13);
	expectShapeIsBlock(vm, 190, KyraTest::patternImage(20), 0, 48, 24, 24);
	expectShapeIsBlock(vm, 205, KyraTest::patternImage(20), 64, 106, 16, 16);
	expectShapeIsBlock(vm, 331, KyraTest::patternImage(30), 32, 102, 32, 17);
	EXPECT_EQ(vm->shapeByNumber(323), nullptr);
	EXPECT_EQ(vm->shapeByNumber(329), nullptr);
	// Character frame 7 + i is row i of the shape table; row 9 has no picture.
	expectShapeIsBlock(vm, 7 + 14, KyraTest::patternImage(50), 1 * 24, 48, 24, 48);
	EXPECT_EQ(vm->shapeByNumber(7 + 9), nullptr);
	EXPECT_EQ(vm->shapeByNumber(377), nullptr);
	// Inside the room the pointer is shape 0 with its hot spot at (1, 1).
	vm->_mouseX = 160;
	vm->_mouseY = 80;
	vm->updateMousePointer(true);
	EXPECT_EQ(_system.cursorW, 10u);
	EXPECT_EQ(_system.cursorH, 10u);
	EXPECT_EQ(_system.cursorHotspotX, 1);
	// Item heights, the main screen on page 0.
	EXPECT_EQ(vm->_itemTable[0].height, 1);
	EXPECT_EQ(vm->_itemTable[35].height, 6);
	EXPECT_EQ(vm->_itemTable[107].height, 0);
	// Below the room area page 0 keeps the main screen.
	EXPECT_EQ(memcmp(vm->screen()->getPagePtr(0) + 150 * 320, KyraTest::patternImage(60).data() + 150 * 320, 50 * 320), 0);
}

TEST_F(SetupTest, CharactersStartWhereTheGameWants) {
	Kyra::KyraEngine *vm = startGame(KyraTest::floppyEdition());
	const Kyra::Character *c = vm->_characterList;
	EXPECT_EQ(vm->_currentCharacter, &c[0]);
	EXPECT_EQ(c[0].height, 48);
	EXPECT_EQ(c[10].height, 40);
	EXPECT_EQ(c[2].currentAnimFrame, 77);
	EXPECT_EQ(c[2].unk6, 1u);
	EXPECT_EQ(c[5].x1, 43);
	EXPECT_EQ(c[10].y2, 118);
	// In room 5 every NPC is off stage, waiting for its next room.
	const uint16 nextRooms[] = {4, 34, 29, 0};
	for (int i = 1; i <= 4; ++i) {
		EXPECT_EQ(c[i].sceneId, 0xFFFF) << i;
		EXPECT_EQ(c[i].field_20, 0) << i;
		EXPECT_EQ(c[i].field_23, nextRooms[i - 1]) << i;
	}
	EXPECT_EQ(vm->_curMusicTheme, 1);
}

TEST_F(SetupTest, ShortItemHeightsAndUnknownEditions) {
	writeGame(KyraTest::EditionFolder{0x10001, "GEMCUT.EMC"});
	KyraTest::writeFile(_game.file("_ITEM_HT.DAT"), Bytes(3, 9));
	Kyra::KyraEngine *vm = makeEngine();
	vm->res_loadResources(0);
	testing::internal::CaptureStderr();
	vm->loadItems();
	vm->loadMainScreen();
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("_ITEM_HT.DAT holds 3 of the 107 item heights"), std::string::npos) << err;
	EXPECT_NE(err.find("no main graphics file found"), std::string::npos) << err;
	EXPECT_EQ(vm->_itemTable[2].height, 9);
	EXPECT_EQ(vm->_itemTable[3].height, 0);
	KyraTest::writeFile(_game.file("_ITEM_HT.DAT"), Bytes()); // an empty loose file hides the archive's
	EXPECT_EXIT(vm->loadItems(), testing::ExitedWithCode(1), "fileData");
}

TEST_F(SetupTest, SpeechFilesAndMusicRequests) {
	writeGame(KyraTest::cdEdition());
	KyraTest::writeFile(_game.file("007.VOC"), KyraTest::vocFile(Bytes(4000, 200)));
	KyraTest::writeFile(_game.file("1234.VOC"), KyraTest::vocFile(Bytes(4000, 60)));
	const MidiTest::Bytes song = MidiTest::xmidiSingle({0x90, 60, 100, 40, 0xFF, 0x2F, 0x00});
	KyraTest::writeFile(_game.file("KYRA2A.XMI"), Bytes(song.begin(), song.end()));
	Kyra::KyraEngine *vm = makeEngine();
	vm->snd_playVoiceFile(7);
	const Audio::SoundHandle first = vm->_speechHandle;
	EXPECT_TRUE(vm->snd_voiceIsPlaying());
	vm->snd_playVoiceFile(1234);
	EXPECT_TRUE(vm->snd_voiceIsPlaying());
	EXPECT_FALSE(vm->_mixer->isSoundHandleActive(first)) << "a second speech stops the first";
	vm->snd_playVoiceFile(9999);
	vm->snd_playVoiceFile(55);
	EXPECT_TRUE(vm->snd_voiceIsPlaying()) << "a missing file leaves the speech playing";

	vm->snd_playTheme(3, 0);
	EXPECT_TRUE(vm->midi()->isMusicPlaying());
	EXPECT_EQ(vm->_curMusicTheme, 3);
	EXPECT_EQ(vm->_newMusicTheme, 3);
	vm->snd_playTheme(10, 0);
	EXPECT_EQ(vm->_curMusicTheme, 3) << "no file 10";
	vm->snd_haltTrack();
	EXPECT_FALSE(vm->midi()->isMusicPlaying());
	vm->snd_startTrack();
	EXPECT_TRUE(vm->midi()->isMusicPlaying());
}

} // End of anonymous namespace
