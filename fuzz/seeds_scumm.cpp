// Seeds of the SCUMM fuzz targets, from games built by the SCUMM test data builder.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/game.h"
#include "support/scumm/akos.h"
#include "support/scumm/bomp.h"
#include "support/scumm/boxes.h"
#include "support/scumm/costume.h"
#include "support/scumm/image.h"
#include "support/scumm/script_v5.h"
#include "support/scumm/objects.h"

namespace {

using namespace ScummTestData;

// Makes the same small game for any version, so the index seeds differ by the format of the index
// and not by what is in it. Room 1 has a script, an object and a name, while room 2 has just its
// header, which gives the index a room with nothing else attached.
Game seedGame(int version, int he) {
	Game game(version, he);
	game.addRoom(1, 1, block("RMHD", le16(320) + le16(200) + le16(0)) + block("BOXD", "boxes"));
	game.addRoom(2, 1, block("RMHD", le16(640) + le16(200) + le16(0)));
	game.addResource(kScriptResource, 1, 1, scriptBlock("code"));
	game.objects[3] = GlobalObject{1, 2, 1, 4, "thing"};
	game.roomNames[1] = "first";
	return game;
}

// The first byte picks the game as the target does: monkey2, tentacle, ft, comi, puttmoon, freddi.
FuzzSeeds::Seeds indexSeeds(const std::string &) {
	struct Pick {
		int version, he;
	};
	// The place in this list is also the first byte of the seed, so the order has to stay that of
	// the target's own list. The loop's bound of 6 is written by hand and must follow the length.
	const Pick picks[] = {{5, 0}, {6, 0}, {7, 0}, {8, 0}, {6, 61}, {6, 71}};
	FuzzSeeds::Seeds seeds;
	for (int i = 0; i < 6; i++) {
		Game game = seedGame(picks[i].version, picks[i].he);
		// Audio names are added for versions 7 and 8 alone.
		if (picks[i].version >= 7)
			game.audioNames = {"TRACK1"};
		seeds.push_back({"index" + std::to_string(i), u8(i) + game.index()});
		// Version 8's 32-bit global-object count at its largest, after the MAXS block's 100
		// bytes of texts and nine counts: it once made a table of up to 2 GB before it was
		// refused, an input slow enough to time out.
		if (picks[i].version == 8) {
			std::string index = game.index();
			// The offsets count from the tag: 8 bytes of tag and size, 100 of texts and 4 * 9 = 36
			// of earlier counts, which puts the tenth count at 144. The check asks for 148 bytes
			// so that the whole count is there. If the tag is missing or the index too short, this
			// extra seed is left out without an error.
			const size_t maxs = index.find("MAXS");
			if (maxs != std::string::npos && maxs + 8 + 100 + 4 * 10 <= index.size()) {
				// Same length in and out, 4 bytes, so the block sizes in the index stay right.
				// 0x7FFFFFFF is the largest count that is still positive as a signed 32-bit
				// number.
				index.replace(maxs + 8 + 100 + 4 * 9, 4, le32(0x7FFFFFFF));
				seeds.push_back({"index" + std::to_string(i) + "-objects", u8(i) + index});
			}
		}
	}
	return seeds;
}

FuzzSeeds::Seeds blockSeeds(const std::string &) {
	// Three ways of nesting: a room with blocks three levels deep (ROOM, OBCD, CDHD), small blocks
	// with two-letter tags, and a WRAP whose OFFS comes before the blocks.
	return {
		{"room", block("ROOM", block("RMHD", "hd") + block("BOXD", "boxes") + block("OBCD", block("CDHD", "c")))},
		{"small", smallBlock("RO", smallBlock("HD", "hd") + smallBlock("BX", "boxes"))},
		{"wrap", block("WRAP", block("OFFS", le32(8)) + block("AWIZ", "1") + block("AWIZ", "2"))},
	};
}

// seeds_scumm_digi.cpp has functions called bundleSeeds and codecSeeds too. The anonymous
// namespaces keep them apart when both files are linked together.
FuzzSeeds::Seeds bundleSeeds(const std::string &) {
	return {{"bundle", bundle({{"monkey.000", "index"}, {"MONKEY.001", std::string(300, 'r')}})}};
}

// Height - 1, the mode byte, then one strip of a codec after its code byte.
FuzzSeeds::Seeds codecSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	// A picture 8 pixels wide is exactly one strip. Its height of 40 comes back in encodeStrip, in
	// the mask below and as the height byte 39, and these have to change together.
	const Picture picture = testPicture(8, 40, 4, 3);
	for (int code : allStripCodes()) {
		if (code == 0)
			continue;
		const std::string strip = encodeStrip(code, picture.strip(0), 40);
		seeds.push_back({"code" + std::to_string(code), u8(39) + u8(0) + strip.substr(1)});
	}
	// One mask byte covers the 8 pixels of a row, so 40 rows take 40 bytes.
	seeds.push_back({"mask", u8(39) + u8(0x30) + encodeMask(std::vector<uint8_t>(40, 0x5A))});
	return seeds;
}

// The form, the draw flags, the first strip, the strips drawn, then the image.
FuzzSeeds::Seeds imageSeeds(const std::string &) {
	// 80 pixels are 10 strips of 8, which is why the loop below runs to 10. A different width
	// needs a different bound.
	const Picture picture = testPicture(80, 32, 4, 5);
	std::vector<std::vector<std::string>> planes(2);
	for (int s = 0; s < 10; s++) {
		planes[0].push_back(encodeMask(std::vector<uint8_t>(32, (uint8_t)s)));
		// Plane 1 has a mask for odd strips alone. Even strips get an empty string instead of
		// being skipped, so that the place in the list remains the strip's number.
		planes[1].push_back(s % 2 ? encodeMask(std::vector<uint8_t>(32, 0xF0)) : std::string());
	}
	const std::string strips = u8(0) + u8(0x20) + u8(0) + u8(9);
	// The first byte, 0 to 3, goes with the image form passed to imageBlock, and each form gets a
	// codec of its own: 28, 68, 0 and 108. The sixteen-colour image is the one without mask
	// planes.
	return {
		{"big", strips + block("IM00", imageBlock(kBigImage, encodePicture(picture, 28), planes))},
		{"small", u8(1) + u8(0x21) + u8(0) + u8(9) + imageBlock(kSmallImage, encodePicture(picture, 68), planes)},
		{"sixteen", u8(2) + u8(0x22) + u8(0) + u8(9) + imageBlock(kSixteenImage, encodePicture(picture, 0))},
		{"v8", u8(3) + u8(0x20) + u8(0) + u8(9) + imageBlock(kV8Image, encodePicture(picture, 108), planes)},
	};
}

// The game picked (0 small headers, 1 monkey2, 2 tentacle, 3 ft, 4 comi, 5 freddi), then the room.
FuzzSeeds::Seeds roomSeeds(const std::string &) {
	// 768 is 256 colours of three bytes each.
	std::vector<uint8_t> rgb(768, 40);
	const std::string extras = clutBlock(rgb) + cyclBlock({{1, 0x4000, 0, 10, 12}}) + trnsBlock(5) +
	                           scalBlock({{100, 10, 200, 100}}) + block("BOXD", std::string(41, 'b')) +
	                           block("BOXM", "matrix") + block("EXCD", "x") + block("ENCD", "e") +
	                           block("LSCR", u8(201) + "local");
	FuzzSeeds::Seeds seeds;
	// The index is the game's number in the first byte. Entry 0 is the small-header game, which
	// the loop skips because its blocks are built differently. Its seed is added after the loop.
	const int versions[] = {5, 5, 6, 7, 8, 6};
	for (int i = 1; i < 6; i++) {
		std::string room = roomHeader(versions[i], 64, 32, 1) + extras;
		// The room picture is in the version 5 layout, so version 8 goes without one. Its object
		// further down still has an image, of the version 8 kind.
		if (versions[i] != 8)
			room += roomImageV5(imageBlock(kBigImage, encodePicture(Picture(64, 32), 1)), 1);
		ObjectSpec o;
		o.number = 300;
		o.x = 8;
		// The object's size has to agree with the 16 by 16 picture given as its image.
		o.width = o.height = 16;
		o.parent = 2;
		o.images = {imageBlock(versions[i] == 8 ? kV8Image : kBigImage, encodePicture(Picture(16, 16), 1))};
		o.hotspots = {{1, 2}};
		room += objectImage(versions[i], o) + objectCode(versions[i], o);
		// The block with two palettes is added from version 6 on. Version 5 has just the CLUT from
		// the shared blocks.
		if (versions[i] >= 6)
			room += palsBlock({rgb, rgb});
		seeds.push_back({"room" + std::to_string(i), u8(i) + block("ROOM", room)});
	}
	// The PA block starts with its own length, 6 for the six letters after it.
	seeds.push_back({"small", u8(0) + smallBlock("RO", smallBlock("HD", le16(320) + le16(144) + le16(0)) +
	                                                      smallBlock("BX", u8(1) + std::string(20, 'b') + "m") +
	                                                      smallBlock("LS", u8(210) + "code") +
	                                                      smallBlock("PA", le16(6) + "abcdef"))});
	return seeds;
}

// Boot scripts: arithmetic and jumps, script starts, a cut-scene with its override, waits.
FuzzSeeds::Seeds scriptSeeds(const std::string &) {
	V5Script arithmetic, starts, cutscene, waits;
	// Variable 100 starts at 3 and gains 1 on each pass, and the comparison with 9 carries the
	// jump back to "loop". In o5_setVarRange the first 2 is the number of values, which are the
	// two bytes behind it.
	arithmetic.ins("o5_move", {result(100), wordOp(lit(3))})
	    .label("loop")
	    .ins("o5_add", {result(100), wordOp(lit(1))})
	    .expression(101, {{1, var(100)}, {1, lit(2)}, {4, lit(0)}})
	    .ins("o5_lessOrEqual", {varRead(100), wordOp(lit(9)), jump("loop")})
	    .ins("o5_setVarRange", {result(110), rawByte(2), rawByte(1), rawByte(2)})
	    .ins("o5_stopObjectCode", {});
	// o5_chainScript hands over to script 2, so this script has no o5_stopObjectCode at its end,
	// unlike the other three.
	starts.ins("o5_startScript", {byteOp(lit(2)), list({lit(1), var(100)})})
	    .ins("o5_isScriptRunning", {result(100), byteOp(lit(2))})
	    .ins("o5_stopScript", {byteOp(lit(2))})
	    .ins("o5_breakHere", {})
	    .ins("o5_chainScript", {byteOp(lit(2)), list({})});
	// The jump to "end" must stand directly after o5_beginOverride. That instruction remembers the
	// jump's address and steps over it, so a normal run lands in the "wait" loop, which has no way
	// out of its own. Skipping the cut-scene takes the jump and reaches o5_endCutscene.
	cutscene.ins("o5_cutscene", {list({lit(7)})})
	    .ins("o5_beginOverride", {rawByte(1)})
	    .ins("o5_jumpRelative", {jump("end")})
	    .label("wait")
	    .ins("o5_breakHere", {})
	    .ins("o5_jumpRelative", {jump("wait")})
	    .label("end")
	    .ins("o5_endCutscene", {})
	    .ins("o5_stopObjectCode", {});
	// The delay is a 24-bit number in three bytes, low byte first, so this one is 2. The scripts
	// are frozen with 1 and released with 0 before the script stops.
	waits.ins("o5_delay", {rawByte(2), rawByte(0), rawByte(0)})
	    .ins("o5_wait", {rawByte(2)})
	    .ins("o5_freezeScripts", {byteOp(lit(1))})
	    .ins("o5_freezeScripts", {byteOp(lit(0))})
	    .ins("o5_stopObjectCode", {});
	return {{"arithmetic", arithmetic.code()}, {"starts", starts.code()}, {"cutscene", cutscene.code()},
	        {"waits", waits.code()}};
}

// x, y, width / 3 - 1, height - 1, scales, flags, shadow mode; then the rows.
FuzzSeeds::Seeds bompSeeds(const std::string &) {
	const Picture p = testPicture(31, 20, 8, 6);
	const std::string rows = encodeBomp(p.pixels, 31, 20);
	// The height byte 19 stands for 20 rows. In the scaled seed the position bytes 0xF0 and 0xFA
	// are -16 and -6 when taken as signed, and the scales are below the 255 of the plain one.
	return {
		{"plain", u8(10) + u8(10) + u8(10) + u8(19) + u8(255) + u8(255) + u8(0) + u8(0) + rows},
		{"scaled", u8(0xF0) + u8(0xFA) + u8(10) + u8(19) + u8(100) + u8(150) + u8(7) + u8(1) + rows},
	};
}

// The layout, the box block's share (of 255), the box block, the route table.
FuzzSeeds::Seeds boxSeeds(const std::string &) {
	// Three boxes in a row that share the edges x = 40 and x = 80, so the way from the first to
	// the last leads through the middle one.
	const std::vector<BoxSpec> chain = {rectBox(0, 100, 40, 140), rectBox(40, 100, 80, 140), rectBox(80, 100, 120, 140)};
	// After the first \xFF comes a row for each box, closed by \xFF, made of triples: first
	// target, last target, next box. Box 0 reaches 0 to 2 by way of 1, and box 2 reaches 0 to 1 by
	// way of 1. The length of 16 is given because of the zero bytes.
	const std::string matrix = std::string("\xFF\x00\x02\x01\xFF\x00\x00\x00\x02\x02\x02\xFF\x00\x01\x01\xFF", 16);
	FuzzSeeds::Seeds seeds;
	const BoxForm forms[5] = {kBoxesV2, kBoxesV3, kBoxesSmall, kBoxesV5, kBoxesV8};
	for (int i = 0; i < 5; i++) {
		const std::string boxes = boxData(forms[i], chain);
		// The + 1 makes up for the division rounding down. With 60 bytes of boxes and 16 of
		// matrix, 60 * 255 / 76 is 201, and 201 * 76 / 255 gives back just 59 bytes, which cuts
		// the last box. 202 gives 60.
		const unsigned share = (unsigned)(boxes.size() * 255 / (boxes.size() + matrix.size())) + 1;
		seeds.push_back({"boxes" + std::to_string(i), u8(i) + u8(share) + boxes + matrix});
	}
	return seeds;
}

// The game, facing and frame, flags, scale, x, y, hit point; then a costume of each codec
// with looping, stepping and conditional limbs.
FuzzSeeds::Seeds akosSeeds(const std::string &) {
	const Picture p = testPicture(12, 16, 4, 3);
	std::vector<uint8_t> pixels8(p.pixels.begin(), p.pixels.end());
	FuzzSeeds::Seeds seeds;
	const int codecs[3] = {1, 5, 16};
	for (int i = 0; i < 3; i++) {
		AkosCostume c;
		c.codec = codecs[i];
		c.palette.assign(16, 0);
		for (int k = 0; k < 16; k++)
			c.palette[k] = (uint8_t)(k + 1);
		// The encoder has to match the codec number set in the costume. 5 uses the same row coding
		// as the bomp seeds.
		std::string data = codecs[i] == 1 ? encodeAkosCodec1(p.pixels, 12, 16, 4)
		                   : codecs[i] == 5 ? encodeBomp(pixels8, 12, 16)
		                                    : encodeAkosCodec16(pixels8, 12, 16, 4);
		// Both pictures use the same data and differ in their offsets and moves. -6 and -16 are
		// half the width and the whole height.
		c.pictures.push_back({12, 16, -6, -16, 2, 0, data});
		c.pictures.push_back({12, 16, -4, -16, 0, 1, data});
		const std::string loop = akosPictureCode(0) + akosPictureCode(1);
		const std::string steps = akosCommand(0xC010, le16(2) + u8(1)) + akosCommand(0xC080, u8(0)) +
		                          akosCommand(0xC020, u8(2) + akosComplexPicture(0, 0, 0) + akosComplexPicture(4, 2, 1)) +
		                          akosCommand(0xC070, le16(0) + u8(1) + le16(2));
		const std::string cond =
		    akosCommand(0xC021, u8(11) + u8(1) + u8(0) + u8(1) + akosComplexPicture(0, 0, 1)) + akosCommand(0xC0FF);
		c.aksq = loop + steps + cond;
		// The three limb scripts are joined in one block, so the second and third start where the
		// ones before them end. Taking the starts from the sizes keeps them right when a script is
		// changed.
		const uint16_t s2 = (uint16_t)loop.size(), s3 = (uint16_t)(loop.size() + steps.size());
		c.animations = {akosAnimation({{0, 2, 0, 1}, {1, 6, s2, (uint16_t)steps.size()}, {2, 3, s3, 0}})};
		c.akct = {0x40000001};
		seeds.push_back({"codec" + std::to_string(codecs[i]), u8(i % 3) + u8(2) + u8(i == 0 ? 3 : 1) + u8(128) +
		                                                           u8(30) + u8(120) + u8(90) + u8(110) + c.build()});
	}
	return seeds;
}

// Form, facing, frame, scales, x, y and flags; then a costume of that form.
FuzzSeeds::Seeds costumeSeeds(const std::string &) {
	struct Pick {
		int form, version, format;
		CostumeHeader header;
	};
	const Pick picks[] = {{0, 1, 0x57, kCostumeOldBundle}, {1, 3, 0x58, kCostumeOldBundle}, {2, 4, 0x58, kCostumeSmall},
	                      {3, 5, 0x59, kCostumeBig},       {4, 5, 0x60, kCostumeBig},       {5, 6, 0x61, kCostumeBigV6}};
	FuzzSeeds::Seeds seeds;
	for (const Pick &p : picks) {
		// Format 0x57 gets a picture 16 wide made with 2 where the others have 4. The other
		// formats get a width of 23, which is not a multiple of 8.
		const Picture pic = testPicture(p.format == 0x57 ? 16 : 23, 30, p.format == 0x57 ? 2 : 4, 2);
		CostumeSpec spec;
		spec.version = p.version;
		spec.format = p.format;
		spec.palette.assign(32, 7);
		spec.commands = {0, 1, 0x7C, 0, 0x79, 0x7A};
		CostumePicture cp;
		cp.width = pic.width;
		cp.height = pic.height;
		cp.relX = 8;
		cp.moveX = 2;
		cp.pixels = pic.pixels;
		// Limb 0 has two pictures and limb 1 has one.
		spec.limbs = {{cp, cp}, {cp}};
		spec.anims[1] = {{0, 0, 3, false}, {1, 0, 0, true}};
		spec.anims[2] = {{0, 0, 1, false}};
		// Each form gives two seeds, one with scales of 255 and one, with an "s" in its name, at
		// 150 and 100. The scaled one also has flags 15 instead of 8, which adds the three low
		// bits.
		for (int scaled = 0; scaled < 2; scaled++)
			seeds.push_back({"costume" + std::to_string(p.form) + (scaled ? "s" : ""),
			                 u8(p.form) + u8(1) + u8(0) + u8(scaled ? 150 : 255) + u8(scaled ? 100 : 255) + u8(30) +
			                     u8(20) + u8(scaled ? 15 : 8) + costumeBlock(p.header, spec)});
	}
	return seeds;
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_costume, costumeSeeds);
PELLMAR_FUZZ_SEEDS(scumm_index, indexSeeds);
PELLMAR_FUZZ_SEEDS(scumm_block, blockSeeds);
PELLMAR_FUZZ_SEEDS(scumm_bundle, bundleSeeds);
PELLMAR_FUZZ_SEEDS(scumm_codec, codecSeeds);
PELLMAR_FUZZ_SEEDS(scumm_image, imageSeeds);
PELLMAR_FUZZ_SEEDS(scumm_room, roomSeeds);
PELLMAR_FUZZ_SEEDS(scumm_script, scriptSeeds);
PELLMAR_FUZZ_SEEDS(scumm_bomp, bompSeeds);
PELLMAR_FUZZ_SEEDS(scumm_box, boxSeeds);
PELLMAR_FUZZ_SEEDS(scumm_akos, akosSeeds);
