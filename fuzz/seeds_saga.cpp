// Seeds of the Saga fuzz targets, from the test data builder.
// Links with: pellmar_testdata_saga
#include "seeds.h"
#include "support/saga/saga_builder.h"
#include "support/saga/ihnm_game.h"
#include "support/saga/small_game.h"

namespace {

using FuzzSeeds::Seeds;
using SagaData::GameBuilder;

// Each seed is one leading byte followed by file data, and that byte changes with the form of the
// file: 0 for little-endian, 0x10 for big-endian. It is written std::string(1, '\0') because a
// plain "\0" literal would be read as an empty string. The string argument is left unnamed, as
// nothing here uses it.
Seeds sagaRscSeeds(const std::string &) {
	Seeds seeds;
	GameBuilder dos(11), mac(3), ihnm(17);
	// Resources have to be put into the builders before fileBytes is called below, or the seeds
	// are made without them.
	mac.put(SagaData::kMusicGM, 2, "MThd song");
	mac.put(SagaData::kResource, 2, "picture");
	ihnm.putIn("patch.re_", 1, "patched");
	ihnm.putIn("patch.re_", 2, SagaData::makePatchTable({ { 0, 1 }, { 1, 1 } }, false));
	// A whole game's resource file is past the seed size: a few resources of it.
	seeds.push_back({ "rsc_le", std::string(1, '\0') + SagaData::makeRsc({ { 0, "zero" }, { 3, "three" },
		                                                                   { 6, *dos.get("ite.rsc", 6) } },
		                                                                 false) });
	// A MacBinary header is 128 bytes long, so substr(128) leaves the file as it looks without its
	// wrapper. The next seed passes the same file with the header on. A file shorter than 128
	// bytes would make substr throw.
	seeds.push_back({ "rsc_be", std::string(1, '\x10') + mac.fileBytes("ITE Scripts.bin").substr(128) });
	// The scripts' file: the resources' has grown past the seed limit.
	seeds.push_back({ "macbinary", std::string(1, '\x11') + mac.fileBytes("ITE Scripts.bin") });
	// Another MacBinary file, under 0x12 where the scripts' file has 0x11: the 0x10 bit stays and
	// the low bits change.
	seeds.push_back({ "macbinary_midi", std::string(1, '\x12') + mac.fileBytes("ITE Music.bin") });
	seeds.push_back({ "patch", std::string(1, '\x03') + ihnm.fileBytes("patch.re_") });
	seeds.push_back({ "small_game_scripts", std::string(1, '\0') + SagaData::smallGame().fileBytes("scripts.rsc") });
	seeds.push_back({ "ihnm_game_scripts", std::string(1, '\0') + SagaData::ihnmGame().fileBytes("scripts.res") });
	return seeds;
}

// The leading byte mirrors the last arguments of makeImage: 1 for big-endian data and 2 for an
// upside-down picture. The flipped big-endian seed therefore has 1 + 2 = 3, and a plain
// little-endian one has 0.
Seeds sagaImageSeeds(const std::string &) {
	Seeds seeds;
	// patternPixels has to get the same width and height as makeImage, here 32 by 21, so that the
	// pixels fill the picture exactly.
	seeds.push_back({ "small_le", std::string(1, '\0') + SagaData::makeImage(32, 21, SagaData::patternPixels(32, 21, 1),
	                                                                         SagaData::rampPalette(1), false) });
	seeds.push_back({ "small_be_flip", std::string(1, '\x03') + SagaData::makeImage(40, 16, SagaData::patternPixels(40, 16, 2),
	                                                                                SagaData::rampPalette(2), true, true) });
	// The small game's cellar: its picture and its walk mask.
	const SagaData::SceneSpec cellar = SagaData::smallGameScenes()[0];
	// Resources are taken by their place in the scene's list, with the bytes in the pair's second
	// half. Reordering the list in the test data would put other data under these names, with no
	// error here.
	seeds.push_back({ "cellar_picture", std::string(1, '\0') + cellar.resources[0].second });
	seeds.push_back({ "cellar_mask", std::string(1, '\0') + cellar.resources[1].second });
	// The IHNM game's hall: its picture, and its walk mask, which is stored upside down.
	const SagaData::SceneSpec hall = SagaData::ihnmGameScenes()[1];
	seeds.push_back({ "hall_picture", std::string(1, '\0') + hall.resources[0].second });
	// 2 is the flip flag alone, as the mask is little-endian.
	seeds.push_back({ "hall_mask", std::string(1, '\x02') + hall.resources[1].second });
	return seeds;
}

// The leading byte gives just the byte order, 1 for the big-endian strings and 0 for the others.
// It doesn't say which kind of table follows, so the same value stands before a description, a
// list and an entry list.
Seeds sagaSceneSeeds(const std::string &) {
	Seeds seeds;
	SagaData::SceneSpec spec;
	spec.flags = 2;
	spec.module = 1;
	seeds.push_back({ "description", std::string(1, '\0') + SagaData::makeSceneDescription(spec, 40, false) });
	seeds.push_back({ "list", std::string(1, '\0') + SagaData::makeResourceList({ { 3, 2 }, { 4, 3 }, { 99, 5 } }, false) });
	seeds.push_back({ "strings", std::string(1, '\x01') + SagaData::makeStrings({ "one", "two", "three" }, true) });
	seeds.push_back({ "entries", std::string(1, '\0') + SagaData::makeEntryList({ { 1, 2, 3, 4 } }, false) });
	return seeds;
}

Seeds sagaPalanimSeeds(const std::string &) {
	SagaData::Bytes b(false);
	// Two groups, each with two counts, some single bytes and then runs of three bytes. In the
	// first, the counts 3 and 2 are followed by 2 single bytes (10 and 11) and 3 * 3 = 9 bytes of
	// 0x40. In the second, 1 and 1 are followed by the byte 200 and one run of three.
	b.u16(2).u16(3).u16(2).u8(10).u8(11).raw(std::string(9, '\x40')).u16(1).u16(1).u8(200).raw("\x01\x02\x03");
	return { { "two_groups", std::string(1, '\0') + b.str() } };
}

// Builds the same two zones in either byte order, so the "le" and "be" seeds differ in nothing but
// the order of their 16-bit fields. Each zone is an 8-byte head, then its point lists. The head's
// second byte equals the number of lists: 2 for the first zone, 1 for the second.
std::string zoneBytes(bool be) {
	SagaData::Bytes b(be);
	b.u16(2);
	b.u8(1).u8(2).u8(3).u8(0).u16(1).u16(2);
	// The number of points is written with u16le whatever the byte order, while the coordinates
	// follow it. A count of 2 needs four coordinates after it, and the 3 on the next line needs
	// six.
	b.u16le(2).u16(10).u16(10).u16(40).u16(30);
	b.u16le(3).u16(50).u16(50).u16(90).u16(50).u16(70).u16(90);
	b.u8(1).u8(1).u8(0).u8(0).u16(0).u16(0).u16le(1).u16(5).u16(5);
	return b.str();
}

Seeds sagaObjectmapSeeds(const std::string &) {
	// Places 3 and 4 of a scene's resources are its objects and its exits, in the cellar and the
	// hall alike.
	const SagaData::SceneSpec cellar = SagaData::smallGameScenes()[0];
	return { { "le", std::string(1, '\0') + zoneBytes(false) },
		     { "be", std::string(1, '\x01') + zoneBytes(true) },
		     { "cellar_objects", std::string(1, '\0') + cellar.resources[3].second },
		     { "cellar_exits", std::string(1, '\0') + cellar.resources[4].second },
		     { "hall_objects", std::string(1, '\0') + SagaData::ihnmGameScenes()[1].resources[3].second },
		     { "hall_exits", std::string(1, '\0') + SagaData::ihnmGameScenes()[1].resources[4].second } };
}

Seeds sagaFontSeeds(const std::string &) {
	// The glyphs are made for the same height as the font that takes them, 8 and then 6. The
	// second font is also reversed, but its leading byte stays 1, for the byte order.
	return { { "standard", std::string(1, '\0') + SagaData::makeFont(8, SagaData::standardGlyphs(8), false) },
		     { "be_reversed", std::string(1, '\x01') + SagaData::makeFont(6, SagaData::standardGlyphs(6), true, true) } };
}

Seeds sagaAnimSeeds(const std::string &) {
	const std::vector<uint8_t> pixels = SagaData::patternPixels(40, 20, 3);
	SagaData::FrameStream f(false);
	// A frame written operation by operation, to follow the full frame in the "short" seed. It
	// mixes short and long literals and fills with skips, a row end and a reposition, and end()
	// closes it.
	f.start(2, 1).literal({ 5, 0, 7 }).fill(2, 0).noop().rowEnd(1, 2).longLiteral({ 8, 9 }).reposition(3).skip(2).longFill(3, 6).end();
	// The leading byte goes with the last argument of fullFrame, 0 with false and 1 with true. The
	// last argument of makeAnimation is false in both seeds.
	return { { "short", std::string(1, '\0') + SagaData::makeAnimation(40, 20, { SagaData::fullFrame(pixels, 40, 20, false), f.str() }, 1, false) },
		     { "long", std::string(1, '\x01') + SagaData::makeAnimation(40, 20, { SagaData::fullFrame(pixels, 40, 20, true) }, 0, false) } };
}

// A module that counts, calls, branches and waits.
std::string countingModule() {
	// The code starts behind a table of two entry points, so the assembler gets moduleCodeBase(2)
	// as its base. Another entry in the list given to makeModule needs both of these 2s changed,
	// or the addresses no longer fit the code.
	SagaData::ScriptAssembler a(false, SagaData::moduleCodeBase(2));
	a.enter(0).constint(3).constint(10).call(2, "f").var("opPutIntV", 0, 0);
	// The loop raises its variable, then jumps back while the value is below 20: at 19 it goes
	// round again, at 20 it falls through.
	a.label("loop").var("opIncV", 1, 0).var("opGetInt", 1, 0).constint(20).op("opLt").jump("opJmpTrueV", "loop");
	// The value 7 matches the one case, and the default has the same target, so the switch reaches
	// "end" either way.
	a.constint(2).ccall("sfWait", 1, false).constint(7).switchJump({ { 7, "end" } }, "end").label("end").op("opReturnV");
	// The function called above with two arguments. It reads them at offsets 8 and 10, two bytes
	// apart, and returns their difference. The opReturnV before it keeps the main code from
	// running into it.
	a.label("f").enter(2).var("opGetInt", 3, 8).var("opGetInt", 3, 10).op("opSub").op("opReturn");
	// Nothing above jumps to this part. It is reached through the second entry of the module's
	// table.
	a.label("e1").enter(0).op("opDialogBegin").constint(1).reply(1, 1, 3).op("opDialogEnd").op("opReturnV");
	return SagaData::makeModule({ SagaData::moduleCodeBase(2), a.address("e1") }, 16, a.code(), false);
}

Seeds sagaScriptSeeds(const std::string &) {
	SagaData::Bytes lut(false);
	// Two records of 22 bytes each: three 16-bit values (6 bytes) and 16 zeros.
	lut.u16(1).u16(2).u16(3).zeros(16).u16(4).u16(5).u16(0).zeros(16);
	// Here the low bits of the leading byte go with the kind of data, 0 for the table, 1 for a
	// module and 2 for voices, and 0x10 marks big-endian. The voices therefore get 0x12.
	Seeds seeds = { { "lut22", std::string(1, '\0') + lut.str() },
		            { "module", std::string(1, '\x01') + countingModule() },
		            { "voices_be", std::string(1, '\x12') + SagaData::Bytes(true).u16(4).u16(9).u16(65535).str() } };
	const std::vector<SagaData::ModuleSpec> game = SagaData::smallGameModules();
	// The index in the name keeps the seeds of one game apart.
	for (size_t i = 0; i < game.size(); i++)
		seeds.push_back({ "small_game_module" + std::to_string(i), std::string(1, '\x01') + game[i].code });
	const std::vector<SagaData::ModuleSpec> ihnm = SagaData::ihnmGameModules();
	for (size_t i = 0; i < ihnm.size(); i++)
		seeds.push_back({ "ihnm_game_module" + std::to_string(i), std::string(1, '\x01') + ihnm[i].code });
	return seeds;
}

// These seeds are bare module code with no leading byte, unlike the same modules in
// sagaScriptSeeds.
Seeds sagaThreadSeeds(const std::string &) {
	Seeds seeds = { { "counting", countingModule() } };
	// The small game's scripts: the key's, the cellar's and the garden's.
	const std::vector<SagaData::ModuleSpec> game = SagaData::smallGameModules();
	for (size_t i = 0; i < game.size(); i++)
		seeds.push_back({ "small_game_module" + std::to_string(i), game[i].code });
	return seeds;
}

Seeds sagaSpriteSeeds(const std::string &) {
	// The first sprite's offsets, -4 and -16, are half its width of 8 and its whole height of 16.
	// The second one's offsets are positive.
	const SagaData::SpriteSpec a = SagaData::blockSprite(8, 16, 100, -4, -16), b = SagaData::blockSprite(30, 7, 50, 3, 2);
	// The length is given because the first byte is zero, and without it the string would end
	// there and be empty.
	const std::string header("\x00\x80\x05\x10\x20\x30", 6);
	std::string big = header;
	// 7 is 4 + 2 + 1, one bit for each of the three properties. The other five bytes stay as in
	// the small seed.
	big[0] = 7; // big header, big-endian, IHNM
	return { { "small", header + SagaData::makeSpriteList({ a, b }, false, false) },
		     { "big_be_ihnm", big + SagaData::makeSpriteList({ b, a }, true, true) } };
}

Seeds sagaActorsSeeds(const std::string &) {
	SagaData::IhnmActorSpec protagonist;
	protagonist.flags = 1;
	protagonist.scene = 1;
	protagonist.x = 400;
	protagonist.y = 800;
	// Copied after the fields are set, so the second actor shares the scene and y and differs in
	// flags and x.
	SagaData::IhnmActorSpec other = protagonist;
	other.flags = 2;
	other.x = 600;
	const std::string actors = SagaData::makeIhnmActor(protagonist) + SagaData::makeIhnmActor(other);
	const std::string objects = SagaData::makeIhnmObject(0, 1, 100, 100, 0, 0);
	const std::string states =
	    SagaData::makeFrameList({ SagaData::FrameRecord(4, { 0, 1 }), SagaData::FrameRecord(4, { 1, 3 }) }, false);
	SagaData::Bytes head(false), headOne(false);
	// Bytes two to four are the numbers of actors, objects and frame records that follow: 2, 1 and
	// 2. The two sizes tell where the actors and the objects end, since the blocks are joined with
	// nothing between them. The frame list goes last, without a size.
	head.u8(1).u8(2).u8(1).u8(2).u16le((int)actors.size()).u16le((int)objects.size());
	// Fewer actors and no objects: run after the seed above, it must find none of its lists.
	const std::string one = SagaData::makeIhnmActor(protagonist);
	headOne.u8(0).u8(1).u8(0).u8(0).u16le((int)one.size()).u16le(0);
	return { { "two_actors", head.str() + actors + objects + states }, { "one_actor", headOne.str() + one } };
}

Seeds sagaIsomapSeeds(const std::string &) {
	const std::vector<std::pair<int, std::string>> parts = SagaData::isoPlainResources(false);
	SagaData::Bytes head(false);
	// The sizes go first, 16 bits each, then the parts in the same order. Both loops must walk the
	// list the same way, and a part over 65535 bytes would not fit its size field.
	for (const auto &part : parts)
		head.u16le((int)part.second.size());
	std::string all = head.str();
	for (const auto &part : parts)
		all += part.second;
	// No map at all: run after the one above, it must find none of its tiles.
	return { { "plain_with_door", all }, { "empty", std::string(10, '\0') } };
}

} // End of anonymous namespace

Seeds sagaSoundSeeds(const std::string &) {
	// A ramp from -9000 to 63 * 300 - 9000 = 9900, passing zero at sample 30, so both signs occur.
	// The early values wrap in the unsigned sum, and the cast to 16 bits makes them negative.
	std::vector<int16_t> ramp(64);
	for (size_t i = 0; i < ramp.size(); i++)
		ramp[i] = (int16_t)(i * 300 - 9000);
	// Four bytes go before the sound: its form, 0 to 4, an option byte, and the sample rate with
	// the high byte first. 0x5622 is 22050, 0x1F40 is 8000 and 0x2B11 is 11025. The VOC and WAV
	// rates have to agree with those given to makeVoc and makeWav. The explicit length of 4 keeps
	// the zero bytes.
	return { { "pcm", std::string("\x00\x05\x56\x22", 4) + SagaData::pcmBytes(ramp, false) },
		     { "vox", std::string("\x01\x05\x56\x22", 4) + std::string(40, '\x37') },
		     { "voc", std::string("\x02\x00\x1F\x40", 4) + SagaData::makeVoc(std::vector<uint8_t>(40, 0x90), 8000) },
		     { "wav", std::string("\x03\x00\x2B\x11", 4) + SagaData::makeWav(ramp, 11025, 2) },
		     { "shorten", std::string("\x04\x00\x56\x22", 4) + std::string(36, '\0') + SagaData::pcmBytes(ramp, false) } };
}

// A save of the fuzz target's game is made by the engine itself; the seed is its header
// and a body of zeros long enough for every section.
Seeds sagaSaveSeeds(const std::string &) {
	SagaData::Bytes b(false);
	// This line makes 4 + 4 + 4 + 28 + 80 = 120 bytes, with version 5 in the third field. The 28
	// letters have no zero of their own at the end.
	b.raw("SAGA").u32(0).u32(5).raw(std::string(28, 'n')).raw(std::string(80, '\0'));
	b.u32(1).u32(2).u16(1).u16(0x4000).u16(0);
	return { { "v5", b.str() + std::string(12000, '\0') } };
}

Seeds sagaMusicSeeds(const std::string &) {
	// Two leading bytes, then filler. The second seed's 301 bytes are an odd number, so the data
	// does not divide into 16-bit units.
	return { { "loop", std::string("\x01\x07", 2) + std::string(9000, '\x11') },
		     { "once_be", std::string("\x02\x03", 2) + std::string(301, '\x22') } };
}

// Each line ties a target's name to the function that makes its seeds. A new function needs a line
// here to be used.
PELLMAR_FUZZ_SEEDS(saga_rsc, sagaRscSeeds);
PELLMAR_FUZZ_SEEDS(saga_sound, sagaSoundSeeds);
PELLMAR_FUZZ_SEEDS(saga_save, sagaSaveSeeds);
PELLMAR_FUZZ_SEEDS(saga_music, sagaMusicSeeds);
PELLMAR_FUZZ_SEEDS(saga_image, sagaImageSeeds);
PELLMAR_FUZZ_SEEDS(saga_scene, sagaSceneSeeds);
PELLMAR_FUZZ_SEEDS(saga_palanim, sagaPalanimSeeds);
PELLMAR_FUZZ_SEEDS(saga_objectmap, sagaObjectmapSeeds);
PELLMAR_FUZZ_SEEDS(saga_font, sagaFontSeeds);
PELLMAR_FUZZ_SEEDS(saga_anim, sagaAnimSeeds);
PELLMAR_FUZZ_SEEDS(saga_script, sagaScriptSeeds);
PELLMAR_FUZZ_SEEDS(saga_thread, sagaThreadSeeds);
PELLMAR_FUZZ_SEEDS(saga_sprite, sagaSpriteSeeds);
PELLMAR_FUZZ_SEEDS(saga_actors, sagaActorsSeeds);
PELLMAR_FUZZ_SEEDS(saga_isomap, sagaIsomapSeeds);
