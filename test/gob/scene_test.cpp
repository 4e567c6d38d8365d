// A built scene end to end: a TOT draws a sprite and a text item, waits in a block of
// two buttons and an input field; a click plays a sample, fades and loads the next TOT,
// typing fills the field.
#include "gob_fixture.h"

#include "gob/draw.h"
#include "support/test_util.h"

#include <utility>

namespace scene_test {

using namespace GobTest;

typedef ScriptAssembler::CollisionHeader Header;

class GobSceneTest : public TimedEventFixture {
protected:
	// The scene: palette and sprite resources, a text item showing variable 30, a sample.
	void writeScene() {
		TotFile intro;
		intro.resourceTable = true;
		ResourceItem sprite, pal, sound;
		// One solid colour, 12, so a single pixel at each corner shows where the sprite lies.
		Bytes pixels(32 * 16, 12);
		sprite.data = rle4Sprite(pixels);
		sprite.width = 32;
		sprite.height = 16;
		Bytes palette = testPalette6();
		// Colour 12 becomes pure red in 6-bit components: 63, 0, 0. The first test finds it again
		// as 255 and 0 in the system palette.
		palette[12 * 3] = 63;
		palette[12 * 3 + 1] = 0;
		palette[12 * 3 + 2] = 0;
		pal.data = palette;
		// A loud square wave: ten samples high and ten low at 8000 Hz repeat 400 times a second,
		// half a second in all.
		Bytes samples(4000);
		for (size_t i = 0; i < samples.size(); i++)
			samples[i] = (uint8_t)(i % 20 < 10 ? 0xF0 : 0x10);
		sound.data = soundResource(samples, 8000);
		intro.resources = {sprite, pal, sound};
		intro.textTable = true;
		intro.texts = {{0, 0}};

		ScriptAssembler &s = intro.script;
		s.block([&] {
			s.assign(var(30), num(42));
			s.cmd("palLoad").b(0x80 | 53).w(1);
			s.cmd("loadSpriteToPos").w(0).v(num(100)).v(num(20)).b(0).b(0);
			s.cmd("printText").w(0);
			s.cmd("loadSound").v(num(0)).w(2);
			// The label is defined after this block, so the call refers forward to it.
			s.call("wait");
		});
		s.label("wait").collisions(Header(), [&] {
			// The area starts at (10, 150) and is 40 x 20, so the click at (20, 160) in the second
			// test falls inside it. Its block plays, fades and then loads b.tot, in that order.
			s.clickArea(2, 10, 150, 40, 20, 0, 1, 0, [&] {
				s.cmd("playSound").v(num(0)).v(num(1)).v(num(0));
				s.cmd("keyFunc").w(100);
				s.cmd("palLoad").b(0x80 | 54);
				s.loadTot("b");
			});
			s.clickArea(2, 100, 150, 40, 20, 0, 2, 0, [&] { s.assign(var(31), num(1)); });
			// Leaving the field writes the first 64 variables, 256 bytes, which lets the test read
			// both the typed text and the script's other variables from one file.
			s.inputField(4, 10, 100, 8, 10, strVar(40), 0, 1, 15, {},
			             [&] { s.writeData(str("field.dat"), var(0), 4 * 64, 0); });
		});
		Bytes tot = intro.build();
		// The text item: at (20, 60)-(120, 80) on colour 3, font 0 in colour 7, the number
		// field of variable 30.
		Bytes item;
		for (int v : {20, 60, 120, 80})
			put16(item, (uint16_t)v);
		item.push_back(3);
		put16(item, 0xFFFF);
		item.push_back(3);
		item.push_back(0x07);
		item.push_back(186);
		item.push_back(1);
		// The 23-byte record stays zero but for byte 18, which names variable 30.
		Bytes record(23, 0);
		record[17] = 0;
		record[18] = 30;
		item.insert(item.end(), record.begin(), record.end());
		// Bytes 48 and 49 give the text table's position in the TOT. The item is appended at the
		// end, so its offset from the table is the size before the append, less the table's
		// position; taken after the insert it would point past the item.
		const uint32 text = tot[48] | (tot[49] << 8);
		set16(tot, text + 2, (uint16_t)(tot.size() - text));
		tot.insert(tot.end(), item.begin(), item.end());

		TotFile b;
		b.script.block([&] { b.script.writeData(str("b.dat"), var(0), 4, 0); });
		StkWriter stk;
		stk.add("intro.tot", tot).add("b.tot", b.build()).add("jeulet1.let", letFont(8, 8, 32, 127, 0xFF));
		writeIntro(stk);
	}
	uint8_t screen(int x, int y) const { return _system.screen[y * 320 + x]; }

};

TEST_F(GobSceneTest, TheSceneIsDrawnAndTypingFillsTheField) {
	writeScene();
	std::vector<uint8_t> seen;
	// Copies the screen once, at the first tick from 1100 on, which is before the first key at
	// 1200.
	onTick = [&] {
		if (seen.empty() && _system.millis >= 1100)
			seen.assign(_system.screen.begin(), _system.screen.end());
	};
	// The keys come 20 ms apart, at 1200, 1220 and 1240, and Enter follows at 1300. They are sent
	// in lower case, yet the field holds capitals.
	for (const char *k : {"a", "b", "c"})
		at(1200 + (uint32_t)(k[0] - 'a') * 20, OSystem::kEventKeyDown, 0, 0, k[0]);
	at(1300, OSystem::kEventKeyDown, 0, 0, 13);
	_system.millis = 1000;
	makeEngine();
	TestSupport::captureStderr([&] { _engine->run(); });

	ASSERT_EQ(seen.size(), 64000u);
	// The sprite covers x 100 to 131 and y 20 to 35, so (131, 35) is its last pixel and row 36 is
	// outside.
	EXPECT_EQ(seen[20 * 320 + 100], 12) << "the sprite";
	EXPECT_EQ(seen[35 * 320 + 131], 12);
	EXPECT_EQ(seen[36 * 320 + 131], 1) << "below it the start colour";
	// The value 42 gives two digits of 8 solid pixels, x 20 to 35.
	EXPECT_EQ(seen[60 * 320 + 20], 7) << "the number field's two solid digits";
	EXPECT_EQ(seen[60 * 320 + 35], 7);
	EXPECT_EQ(seen[60 * 320 + 36], 3) << "then the item's background";
	EXPECT_EQ(_system.palette[12 * 4], 255) << "the palette faded in";
	EXPECT_EQ(_system.palette[12 * 4 + 1], 0);

	const std::string vars = fileText("field.dat");
	ASSERT_EQ(vars.size(), 256u);
	EXPECT_STREQ(vars.c_str() + 40 * 4, "ABC");
	EXPECT_EQ(le32At(vars, 18 * 4), 2);
	EXPECT_EQ(le32At(vars, 17 * 4), 1);
	// No click came, so the button's block must not have run.
	EXPECT_FALSE(_game.exists("b.dat"));
}

TEST_F(GobSceneTest, AClickPlaysTheSampleFadesAndLoadsTheNextTot) {
	writeScene();
	long loud = 0;
	onTick = [&] {
		// Listening starts after the button is released at 1250. From then on each tick pulls 1024
		// values, 2048 bytes, from the mixer and counts those clearly away from silence.
		if (_system.millis < 1300)
			return;
		std::vector<int16> buf(1024);
		static_cast<TestSupport::RecordingSystem *>(OSystem::instance())->mix((byte *)buf.data(), 2048);
		for (int16 v : buf)
			if (v > 1000 || v < -1000)
				loud++;
	};
	at(1100, OSystem::kEventMouseMove, 20, 160);
	at(1150, OSystem::kEventLButtonDown, 20, 160);
	at(1250, OSystem::kEventLButtonUp, 20, 160);
	_system.millis = 1000;
	makeEngine();
	TestSupport::captureStderr([&] { _engine->run(); });
	EXPECT_GT(loud, 100) << "the sample reached the mixer's output";
	EXPECT_TRUE(_game.exists("b.dat")) << "the next TOT ran";
	// The system palette has four bytes a colour, hence i / 4 in the message.
	for (int i = 0; i < 256 * 4; i++)
		ASSERT_EQ(_system.palette[i], 0) << "faded to black, colour " << i / 4;
}

} // End of namespace scene_test
