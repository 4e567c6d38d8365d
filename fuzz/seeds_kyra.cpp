// Seeds for the Kyrandia fuzz targets, made by the test data builder.
// Links with: pellmar_testdata_kyra
#include "seeds.h"
#include "support/kyra/emc_assembler.h"
#include "support/kyra/kyra_adventure.h"
#include "support/kyra/kyra_builder.h"

#include <cstring>

namespace {

using FuzzSeeds::Seeds;
using KyraTest::Bytes;
using KyraTest::toString;

// Builds the starting inputs of the Kyrandia fuzz targets from three sources: files made by the
// KyraTest builders, members of the small test adventure, and bytes laid out by hand. Some targets
// read parameters ahead of the file proper, so their makers put those bytes first and have to keep
// to the order the target reads. The makers ignore the games folder passed to them, and the macro
// lines at the end register them.
Seeds kyraPakSeeds(const std::string &) {
	KyraTest::PakWriter w;
	w.add("A.TXT", KyraTest::toBytes("first member"));
	w.add("EMPTY", Bytes());
	w.add("B.BIN", Bytes(40, 7));
	Seeds seeds = {{"empty_name.pak", toString(w.build())},
	               {"zero_end.pak", toString(w.build(KyraTest::PakWriter::kEndZero))},
	               {"size_end.pak", toString(w.build(KyraTest::PakWriter::kEndSize))}};
	// The small adventure's archives, but for the start-up one (too big for a seed).
	for (const KyraTest::AdventureFile &f : KyraTest::adventureFiles()) {
		const Bytes archive = f.bytes();
		if (!f.members.empty() && archive.size() <= 16 * 1024)
			seeds.push_back({"adventure_" + f.name, toString(archive)});
	}
	return seeds;
}

Seeds kyraDatSeeds(const std::string &) {
	Seeds seeds;
	for (uint32_t flags : {0x11u, 0x22u, 0x18u}) {
		KyraTest::KyraDatWriter dat;
		dat.fullEdition(flags);
		seeds.push_back({"kyra_" + std::to_string(flags) + ".dat", toString(dat.build())});
	}
	// Taken by position, so this file has to stay first in adventureFiles().
	seeds.push_back({"adventure.dat", toString(KyraTest::adventureFiles()[0].bytes())});
	return seeds;
}

Seeds kyraCpsSeeds(const std::string &) {
	Bytes image(64000);
	// Blocks 40 pixels wide and 10 rows high, with values from 0 at the top left to 19 + 7 = 26 at
	// the bottom right, so the packers meet runs along a row and rows that repeat.
	for (size_t i = 0; i < image.size(); ++i)
		image[i] = (uint8_t)((i / 320) / 10 + (i % 320) / 40);
	const Bytes pal = KyraTest::testPalette();
	return {{"raw.cps", toString(KyraTest::cpsFile(0, Bytes(2000, 3), pal))},
	        {"rle.cps", toString(KyraTest::cpsFile(3, image, pal))},
	        {"lcw.cps", toString(KyraTest::cpsFile(4, image, Bytes()))},
	        {"adventure_hall.cps", toString(KyraTest::adventureMember("FOYER.CPS"))}};
}

// Eight bytes of draw parameters, then the shape.
Seeds kyraShapeSeeds(const std::string &) {
	Bytes pixels(24 * 16);
	// Every third pixel is 0, and as the width of 24 divides by 3 the zeros line up in columns;
	// the rest run from 0 to 12.
	for (size_t i = 0; i < pixels.size(); ++i)
		pixels[i] = (uint8_t)(i % 3 ? i % 13 : 0);
	Bytes table(16);
	for (int i = 0; i < 16; ++i)
		table[i] = (uint8_t)(i * 3);
	Seeds seeds;
	const uint8_t params[][5] = {{0x03, 10, 10, 0x00, 0x00}, {0x05, 0xF0, 0x05, 0x04, 0x09}, {0x87, 100, 60, 0x35, 0x98}};
	int n = 0;
	for (const auto &p : params) {
		for (bool compressed : {false, true}) {
			// Five parameter bytes, then the shape. n is even for the plain shape and odd for the
			// compressed one, so only compressed shapes get the table.
			Bytes seed(p, p + 5);
			const Bytes shape = KyraTest::shapeFile(24, 16, pixels, false, compressed, n % 2 ? table : Bytes());
			seed.insert(seed.end(), shape.begin(), shape.end());
			seeds.push_back({"shape" + std::to_string(n++), toString(seed)});
		}
	}
	return seeds;
}

Seeds kyraFontSeeds(const std::string &) {
	return {{"block8.fnt", toString(KyraTest::blockFont(8, 6))}, {"block6.fnt", toString(KyraTest::blockFont(6, 5))}};
}

Seeds kyraEmcSeeds(const std::string &) {
	KyraTest::EmcAssembler a;
	a.text("a text");
	a.entry(0, "main").entry(1, "sub").entry(3, "loop");
	a.label("main").op("push", 7).op("push", 500).call("sub").op("addSP", 2).op("pushRetOrPos", 0).op("popVar", 1)
	    .op("setRetAndJmp");
	a.label("sub").op("subSP", 1).op("pushBPAdd", 2).op("pushBPAdd", 1).eval("mod").op("popBPNeg", 0)
	    .op("pushBPNeg", 0).op("negate", 1).op("popRetOrPos", 0).op("addSP", 1).op("popRetOrPos", 1);
	// If variable 2 starts at 0, the test 100 < 100 fails on the hundredth pass and the jump to
	// end leaves the loop.
	a.label("loop").op("pushVar", 2).op("push", 1).eval("add").op("popVar", 2).op("pushVar", 2).op("push", 100)
	    .eval("lt").ifNotJmp("end").jmp("loop");
	a.label("end").op("setRetAndJmp");
	Seeds seeds = {{"calls.emc", toString(a.build())}, {"notext.emc", toString(a.build(false))}};
	for (const char *name : {"_STARTUP.EMC", "FOYER.EMC", "GLADE.EMC"})
		seeds.push_back({std::string("adventure_") + name, toString(KyraTest::adventureMember(name))});
	return seeds;
}

// A movie of four 16 x 8 frames in each layout, behind the target's three control bytes.
Seeds kyraWsaSeeds(const std::string &) {
	std::vector<Bytes> frames;
	for (int k = 0; k < 4; ++k) {
		// Pixel 1 is 3, 4, 5 and 6 in the four frames while pixel 0 stays 0, so a frame has both
		// changed and unchanged pixels against the one before.
		Bytes f(16 * 8);
		for (size_t i = 0; i < f.size(); ++i)
			f[i] = (uint8_t)((i * (k + 3)) & 0x7F);
		frames.push_back(f);
	}
	Seeds seeds;
	for (int control : {0, 1, 2, 3}) {
		KyraTest::WsaOptions options;
		// Bit 1 of the control byte must agree with the layout: 0 and 1 are not CD movies, 2 and 3
		// are. Only movie 1 goes without its first frame.
		options.cd = (control & 2) != 0;
		options.firstFrame = control != 1;
		Bytes file = {(uint8_t)control, 10, 20};
		const Bytes movie = KyraTest::wsaFile(frames, 16, 8, options);
		file.insert(file.end(), movie.begin(), movie.end());
		seeds.push_back({"movie" + std::to_string(control) + ".wsa", toString(file)});
	}
	// The adventure's closing movie, in the CD layout.
	Bytes end = {2, 37, 20};
	const Bytes movie = KyraTest::adventureMember("THEEND.WSA");
	end.insert(end.end(), movie.begin(), movie.end());
	seeds.push_back({"adventure_end.wsa", toString(end)});
	return seeds;
}

// A save after its version byte: everyone in room 5, nothing in hand, item 3 on its floor.
Seeds kyraSaveSeeds(const std::string &) {
	Bytes save(31, 0);
	for (int c = 0; c < 11; ++c) {
		Bytes record(32, 0);
		// Numbers are words with the high byte first, so their low halves land on odd offsets: 0,
		// 5 is room 5.
		record[1] = 5;
		record[21] = 100;
		record[23] = 120;
		record[25] = 100;
		record[27] = 120;
		save.insert(save.end(), record.begin(), record.end());
	}
	save.push_back(0xFF);
	save.push_back(0xFF);
	save.push_back(0xFF);
	// The parts so far make 31 + 11 * 32 + 3 = 386 bytes; the 309 added here put the room block at
	// byte 695, and a change to any earlier part moves it.
	save.resize(save.size() + 32 * 8 + 53, 0);
	const Bytes block = {0, 5, 1, 3, 0, 100, 0, 120, 0, 0, 0, 0};
	save.insert(save.end(), block.begin(), block.end());
	return {{"room5.sav", toString(save)}};
}

// A walkable mask (layer 1) with a wall between the start and the target.
Seeds kyraWalkSeeds(const std::string &) {
	// Coordinates are low byte first: 24, 1 is 280. The start at 40 and the target at 280 lie on
	// either side of the wall in columns 150 to 169, which crosses all four mask rows.
	Bytes seed = {40, 0, 100, 0, 24, 1, 100, 0, 0};
	Bytes mask(320 * 4, 1);
	for (int row = 0; row < 4; ++row)
		for (int x = 150; x < 170; ++x)
			mask[row * 320 + x] = 0x81;
	seed.insert(seed.end(), mask.begin(), mask.end());
	return {{"wall.mask", toString(seed)}};
}

Seeds kyraTalkTextSeeds(const std::string &) {
	const char *texts[] = {"Short.", "A text long enough to be broken into two lines over the speaker's head.",
	                       "Its own\rthree\rlines.",
	                       ("A much longer text that needs all three of the lines there are, since it runs on and "
	                        "on past twice the width of one line and more.")};
	Seeds seeds;
	int n = 0;
	for (const char *t : texts) {
		Bytes seed = {160, 0, 60, 15};
		// strlen leaves out the closing zero, so the seed ends with the text's last character.
		seed.insert(seed.end(), t, t + strlen(t));
		seeds.push_back({"text" + std::to_string(n++), toString(seed)});
	}
	return seeds;
}

// Rooms with exits, layers, a shape list and two animations.
Seeds kyraSceneDatSeeds(const std::string &) {
	KyraTest::DatFile dat;
	dat.walkLimits = 0x8C30;
	dat.layers[2] = 60;
	dat.withShapeList = true;
	dat.shapes = {{0, 0, 0, 2, 16}, {1, 2, 0, 2, 16}};
	for (int i = 0; i < 2; ++i) {
		KyraTest::DatAnimation a;
		a.x = (uint16_t)(40 + i * 60);
		a.y = 50;
		a.drawY = 90;
		a.layered = 1;
		a.commands = {0xFF90, (uint16_t)i, 0xFF8A, 1, 0xFF8C, 0xFF92, 1, 0xFF8B};
		dat.animations.push_back(a);
	}
	return {{"room.dat", toString(dat.build())},
	        {"adventure_hall.dat", toString(KyraTest::adventureMember("FOYER.DAT"))},
	        {"adventure_glade.dat", toString(KyraTest::adventureMember("GLADE.DAT"))}};
}

// A loop, a fill, a wait, a break and the end, in both tables' numbering.
Seeds kyraSeqSeeds(const std::string &) {
	const Bytes floppy = {10, 0, 23, 10, 0, 20, 40, 0, 60, 7, 0, 6, 2, 0, 11, 0, 3, 0, 19, 29};
	// The same 20 bytes as above but for the five command numbers: 10, 23, 11, 19 and 29 become
	// 11, 26, 12, 22 and 32. The arguments are equal.
	const Bytes cd = {11, 0, 26, 10, 0, 20, 40, 0, 60, 7, 0, 6, 2, 0, 12, 0, 3, 0, 22, 32};
	Bytes a = {2}, b = {3};
	a.insert(a.end(), floppy.begin(), floppy.end());
	b.insert(b.end(), cd.begin(), cd.end());
	return {{"floppy.seq", toString(a)}, {"cd.seq", toString(b)}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(kyra_pak, kyraPakSeeds);
PELLMAR_FUZZ_SEEDS(kyra_dat, kyraDatSeeds);
PELLMAR_FUZZ_SEEDS(kyra_cps, kyraCpsSeeds);
PELLMAR_FUZZ_SEEDS(kyra_shape, kyraShapeSeeds);
PELLMAR_FUZZ_SEEDS(kyra_font, kyraFontSeeds);
PELLMAR_FUZZ_SEEDS(kyra_emc, kyraEmcSeeds);
PELLMAR_FUZZ_SEEDS(kyra_wsa, kyraWsaSeeds);
PELLMAR_FUZZ_SEEDS(kyra_save, kyraSaveSeeds);
PELLMAR_FUZZ_SEEDS(kyra_walk, kyraWalkSeeds);
PELLMAR_FUZZ_SEEDS(kyra_talktext, kyraTalkTextSeeds);
PELLMAR_FUZZ_SEEDS(kyra_scenedat, kyraSceneDatSeeds);
PELLMAR_FUZZ_SEEDS(kyra_seq, kyraSeqSeeds);
