// Seeds of the Simon fuzz targets, from the Simon test data builder's small games.
// Links with: pellmar_testdata_simon
#include "seeds.h"
#include "support/simon/simon_data.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace SimonData;

namespace {

// Built with the count constructor, so that tag 0 still yields a real leading byte.
std::string tagged(int tag, const std::string &body) {
	return std::string(1, (char)tag) + body;
}

// The small adventure's folders of the two DOS CD releases, and their archives' entries.
const std::map<std::string, std::string> &adventure(bool simon2) {
	// Both games are built together on the first call, whichever one is asked for, and then kept,
	// so the returned reference stays valid for the rest of the run.
	static const std::map<std::string, std::string> s1 = adventureGame(kSimon1DosCd), s2 = adventureGame(kSimon2Talkie);
	return simon2 ? s2 : s1;
}

// The archive is taken apart again on each call and returned by value. A reference from at() on
// the result lasts only to the end of the full expression, so callers copy the entry there, as
// tagged() does.
std::map<int, std::string> adventureEntries(bool simon2) {
	return archiveEntries(adventure(simon2).at(simon2 ? "SIMON2.GME" : "SIMON.GME"));
}

// The archive without its pictures and charset, which would make the seed too long.
std::string adventureArchiveSeed(bool simon2) {
	Archive a;
	// Kept entries retain their numbers, so the new archive has gaps where larger ones stood. An
	// entry of exactly 3000 bytes stays.
	for (const auto &e : adventureEntries(simon2))
		if (e.second.size() <= 3000)
			a.set(e.first, e.second);
	return a.build();
}

FuzzSeeds::Seeds gameScriptSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	// The position in this array is the tag byte, so the order matters: the adventures below reuse
	// tag 0 for the first game's CD edition and tag 2 for the second game's talkie.
	const Edition editions[5] = {kSimon1DosCd, kSimon1DosFloppy, kSimon2Talkie, kSimon2Floppy, kFeeble};
	for (int v = 0; v < 5; v++)
		seeds.push_back({"mini" + std::to_string(v), tagged(v, miniScript(editions[v]).build())});
	seeds.push_back({"adventure_simon1", tagged(0, adventure(false).at("GAMEPC"))});
	seeds.push_back({"adventure_simon2", tagged(2, adventure(true).at("GSPTR30"))});
	return seeds;
}

FuzzSeeds::Seeds tablesSeeds(const std::string &) {
	const std::map<std::string, std::string> game = miniGame(kSimon1DosFloppy);
	// Tags 0 to 3 stand for the list, the tables, the stripped names and the text; 4 to 7 repeat
	// that order, so tables come under 1 and 5. The two _archive seeds are the same bytes as their
	// plain twins under the higher tag.
	return {
		{"tbllist", tagged(0, game.at("TBLLIST"))},
		{"tables", tagged(1, game.at("TABLES01"))},
		{"stripped", tagged(2, game.at("STRIPPED.TXT"))},
		{"text", tagged(3, game.at("TEXT01"))},
		{"tables_archive", tagged(5, game.at("TABLES01"))},
		{"text_archive", tagged(7, game.at("TEXT01"))},
		{"adventure_tbllist", tagged(4, adventure(false).at("TBLLIST"))},
		{"adventure_tables", tagged(5, adventureEntries(false).at(tablesEntry(1, 1)))},
		{"adventure_stripped", tagged(6, adventure(false).at("STRIPPED.TXT"))},
		{"adventure_text", tagged(7, adventureEntries(false).at(textEntry(1, 1)))},
	};
}

FuzzSeeds::Seeds archiveSeeds(const std::string &) {
	Archive a;
	a.set(textEntry(1, 1), textFile(miniTexts()));
	a.set(tablesEntry(1, 1), subroutineBlock(miniTables(kSimon1DosCd)));
	a.set(3, "vga three");
	a.set(simon1TuneEntry(1), gmf(0, 60, 20, true));
	a.set(simon1TuneEntry(2), multipleSmf({smf(0, 60, 20)}));
	// Here the effects entry is itself a whole sound archive, nested in the outer one, and the
	// tune is XMIDI where the first archive has GMF and multiple SMF.
	Archive b;
	b.set(textEntry(2, 1), textFile(miniTexts()));
	b.set(tablesEntry(2, 1), subroutineBlock(miniTables(kSimon2Talkie)));
	b.set(simon2EffectsEntry(1), soundArchive({voc8(tone8(64), 11025)}));
	b.set(simon2TuneEntry(1, false), xmidi(0, 60, 20));
	return {{"simon1", tagged(0, a.build())},
	        {"simon2", tagged(1, b.build())},
	        {"adventure_simon1", tagged(0, adventureArchiveSeed(false))},
	        {"adventure_simon2", tagged(1, adventureArchiveSeed(true))}};
}

FuzzSeeds::Seeds pkdSeeds(const std::string &) {
	std::string data;
	// The phrase is 19 characters long and repeats, which gives the packer matches to copy. Every
	// 500 bytes the letters move up by one, so byte 500 is 'u' instead of 't' and earlier matches
	// stop fitting.
	for (int i = 0; i < 3000; i++)
		data += (char)("simon the sorcerer "[i % 19] + (i / 500));
	return {{"copies", pack(data)}, {"literals", packLiterals(data.substr(0, 600))}};
}

// The first count sounds of a sound archive, as an archive of their own.
std::string firstSounds(const std::string &archive, size_t count) {
	auto le32 = [&](size_t at) {
		return (size_t)(uint8_t)archive[at] | (size_t)(uint8_t)archive[at + 1] << 8 |
		       (size_t)(uint8_t)archive[at + 2] << 16 | (size_t)(uint8_t)archive[at + 3] << 24;
	};
	// Slot 0 of the offset table is not a sound, and the first sound starts right after the table,
	// so its offset gives the table's size. With three sounds that offset is 16, and 16 / 4 - 1 =
	// 3.
	const size_t entries = le32(4) / 4 - 1;
	std::vector<std::string> sounds;
	for (size_t i = 1; i <= count && i <= entries; i++) {
		// A sound ends where the next one starts; the last has no following offset and runs to the
		// end of the archive.
		const size_t end = i < entries ? le32(4 * (i + 1)) : archive.size();
		sounds.push_back(archive.substr(le32(4 * i), end - le32(4 * i)));
	}
	// The offsets have to be written anew, as the shorter table moves every sound. A count above
	// the number of sounds yields them all.
	return soundArchive(sounds);
}

FuzzSeeds::Seeds soundSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds = {
		{"wav", tagged(0, soundArchive({wav8(tone8(200), 22050), wavImaAdpcm(tone(200), 22050)}))},
		{"voc", tagged(1, soundArchive({voc8(tone8(200), 11025)}))},
		{"raw", tagged(4, soundArchive({rawEntry(tone8(200))}, true))},
		{"block", tagged(6, soundBlock({wav16(tone(200), 22050), wav8(tone8(100), 11025)}))},
	};
	// Two of its three lines: all three are over the seeds' size limit.
	seeds.push_back({"adventure_speech", tagged(1, firstSounds(adventure(false).at("SIMON.VOC"), 2))});
	seeds.push_back({"adventure_effects", tagged(1, adventure(false).at("EFFECTS.VOC"))});
	// The index and the voice file it refers to travel in one seed, the file straight after the
	// index.
	const VoiceIndex vi = voiceIndex({{1, wav8(tone8(100), 22050)}});
	seeds.push_back({"index", tagged(5, vi.idx + vi.files.at(1))});
	const std::string m = mp3(tone(1000), 22050), o = ogg(tone(1000), 22050);
	// An empty result from mp3() or ogg() drops that seed, so the number of seeds can vary. The
	// MP3 archive has an empty entry between two filled ones, to cover a sound of zero length.
	if (!m.empty())
		seeds.push_back({"mp3", tagged(2, soundArchive({m, "", m}))});
	if (!o.empty())
		seeds.push_back({"ogg", tagged(3, soundArchive({o}))});
	return seeds;
}

FuzzSeeds::Seeds musicSeeds(const std::string &) {
	// The low three bits of the tag choose the format and the bits above carry a second number: 0
	// | (3 << 3) is 24, format 0 with 3. The s1d tail gives its length of 8 because it contains
	// zero bytes, at which a plain literal would end.
	return {
		{"smf", tagged(0, smf(0, 60, 40, 5, 100))},
		{"gmf", tagged(0 | (3 << 3), gmf(1, 62, 40, true))},
		{"sting", tagged(1 | (1 << 3), stingsFile({gmf(0, 60, 10, false), gmf(0, 62, 10, false)}))},
		{"multiple", tagged(2, multipleSmf({smf(0, 60, 10), smf(9, 36, 10)}))},
		{"xmidi", tagged(3, xmidi(2, 64, 30))},
		{"s1d", tagged(4, s1dFile(s1dNote(0, 60, 90, 5) + std::string("\x12\x40\x50\x00\xC3\x05\x00\xFC", 8)))},
		{"adventure_gmf", tagged(0 | (1 << 3), adventureEntries(false).at(simon1TuneEntry(1)))},
		{"adventure_xmidi", tagged(3, adventureEntries(true).at(simon2TuneEntry(1, false)))},
	};
}

FuzzSeeds::Seeds vgaSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	const ZoneGame games[3] = {kZoneSimon1, kZoneSimon2, kZoneFeeble};
	for (int g = 0; g < 3; g++) {
		ZoneScriptFile f;
		f.game = games[g];
		VgaScript seq(games[g]), sprite(games[g]);
		seq.op("SET_VAR", {30, 1}).op("DRAW", {1, 1, 0, 0, 0}).op("CALL", {101}).end();
		sprite.op("SET_SPRITE_XY", {1, 1, 0, 0}).op("ADD_VAR", {31, 1}).op("DELAY", {2});
		// The distance counts from the end of the jump, so it includes the jump itself: 4 bytes in
		// the first game, 3 in the others, whose opcodes are a byte shorter. With 20 bytes before
		// it, that is -24 or -23, back to SET_SPRITE_XY. It must be taken before the jump is
		// appended, as size() grows then.
		const int back = -(int)(sprite.size() + (g == 0 ? 4 : 3));
		sprite.op("JUMP_REL", {back}).end();
		// Sequence 101 has to be present, since sequence 100 calls it.
		f.sequences = {{100, seq.bytes()}, {101, VgaScript(games[g]).op("SET_BIT", {5}).end().bytes()}};
		f.sprites = {{100, sprite.bytes()}};
		f.palettes = {std::string(games[g] == kZoneFeeble ? 768 : 96, '\x10')};
		seeds.push_back({"zone" + std::to_string(g), tagged(g, f.build())});
	}
	// The adventure's zones: the player, the charset's sprites, the interface, the rooms.
	for (int simon2 = 0; simon2 < 2; simon2++)
		for (int zone = 1; zone <= 5; zone++)
			seeds.push_back({"adventure" + std::to_string(simon2 + 1) + "_zone" + std::to_string(zone),
			                 tagged(simon2, adventureEntries(simon2 != 0).at(zone * 2))});
	return seeds;
}

// The adventure's pictures come from entry 3, next to entry 2, which vgaSeeds uses as the script
// of zone 1.
FuzzSeeds::Seeds drawSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	ImageDef forms[6];
	const ImageForm kinds[6] = {kImage4Bit, kImage4BitCompressed, kImage8Bit, kImage8BitPacked, kImage4Bit, kImage4BitCompressed};
	for (int i = 0; i < 6; i++) {
		forms[i].form = kinds[i];
		forms[i].width = 32;
		forms[i].height = 8;
		// 256 pixels fill the 32 by 8 image exactly. As 7 and 16 share no factor, each run of 16
		// pixels holds all the colours 0 to 15 once: 0, 7, 14, 5 and so on.
		for (int p = 0; p < 256; p++)
			forms[i].pixels.push_back((uint8_t)(p * 7 % 16));
	}
	const std::vector<ImageDef> simon(forms, forms + 6);
	// The length 3 is needed because the literal starts with a zero byte. That first byte is the
	// game: 0, 1 or 2 in the three seeds here.
	seeds.push_back({"simon1", std::string("\x00\x04\x04", 3) + imageFile(kZoneSimon1, simon)});
	ImageDef wide = forms[0];
	wide.form = kImageScrolling;
	wide.width = 400;
	wide.pixels.assign(400 * 8, 5);
	std::vector<ImageDef> simon2(simon);
	// The scrolling image, 400 wide with the height of 8 copied from the first form, takes the
	// place of the second image, so the list still has six.
	simon2[1] = wide;
	seeds.push_back({"simon2", std::string("\x01\x00\x00", 3) + imageFile(kZoneSimon2, simon2)});
	std::vector<ImageDef> feeble;
	for (ImageForm k : {kImageFeeble, kImageFeebleCompressed, kImageFeeble, kImageFeebleCompressed, kImageFeeble, kImageFeeble}) {
		ImageDef d;
		d.form = k;
		d.width = 24;
		d.height = 6;
		d.pixels.assign(24 * 6, 220);
		feeble.push_back(d);
	}
	seeds.push_back({"feeble", std::string("\x02\x10\x10", 3) + imageFile(kZoneFeeble, feeble)});
	// The adventure's player: its four frames (the rooms' pictures are too long for a seed).
	for (int simon2 = 0; simon2 < 2; simon2++)
		seeds.push_back({"adventure" + std::to_string(simon2 + 1) + "_player",
		                 std::string(1, (char)simon2) + std::string("\x04\x04", 2) + adventureEntries(simon2 != 0).at(3)});
	return seeds;
}

// The small CD game's world as a save: the player, the room with its exits and user flags,
// the apple in the player's hands.
FuzzSeeds::Seeds saveSeeds(const std::string &) {
	// itemCount and the size of items must agree. Item 0 stays at its defaults, and item 2 has
	// item 1 as its parent.
	SaveDef save;
	save.name = "seed";
	save.itemCount = 3;
	save.items.resize(3);
	save.items[1].hasRoom = true;
	save.items[1].hasUserFlags = true;
	save.items[2].hasObject = true;
	save.items[2].properties = 1;
	save.items[2].parent = 1;
	save.events.push_back({30, 250});
	save.variables[20] = 33;
	save.slots[0] = 3;
	return {{"mini", saveFile(save)}};
}

// Icons of each platform's file behind the target's four control bytes.
FuzzSeeds::Seeds iconSeeds(const std::string &) {
	IconDef icon;
	// Every seventh pixel is 0, and the others run through the colours by i % 16.
	for (int i = 0; i < 24 * 24; i++)
		icon.pixels.push_back((uint8_t)(i % 7 ? i % 16 : 0));
	// Cutting the list to 400 pixels keeps its start, which now wraps at 20 instead of 24 pixels a
	// row. The second layer is solid colour 3.
	IconDef layered = icon;
	layered.width = layered.height = 20;
	layered.pixels.resize(20 * 20);
	layered.second.assign(20 * 20, 3);
	return {
	    {"pc", std::string("\x00\x02\x10\x00", 4) + pcIconFile({icon, icon})},
	    {"simon2", std::string("\x01\x02\x10\x00", 4) + simon2IconFile({layered, layered})},
	    {"amiga", std::string("\x02\x02\x10\x00", 4) + amigaIconFile({icon, icon})},
	    {"adventure_simon1", std::string("\x00\x02\x10\x00", 4) + adventure(false).at("ICON.DAT")},
	    {"adventure_simon2", std::string("\x01\x02\x10\x00", 4) + adventure(true).at("ICON.DAT")},
	};
}

// A line of text over a charset of a few letters in both renderers' forms.
FuzzSeeds::Seeds subtitleSeeds(const std::string &) {
	std::map<int, GlyphDef> glyphs;
	// Widths differ so that the spacing shows: a to e are 5, 6, 4, 5 and 6 wide. Each glyph is a
	// solid block of colour c % 5, which makes d entirely 0.
	for (int c = 'a'; c <= 'e'; c++) {
		GlyphDef g;
		g.width = 4 + c % 3;
		g.height = 7;
		g.pixels.assign(g.width * g.height, (uint8_t)(c % 5));
		glyphs[c] = g;
	}
	// The space and the line break have no glyph in the charset above. The text's length, here 10,
	// goes before it as a single byte, so a longer line must stay within 255.
	const std::string text = "abc de\neda";
	const std::string head = std::string(1, (char)text.size()) + text;
	return {
	    {"pc", std::string("\x04\x1E\x14", 3) + head + charsetImageFile(kZoneSimon1, glyphs).bytes},
	    {"amiga", std::string("\x05\x1E\x14", 3) + head + amigaCharsetImageFile(glyphs).bytes.substr(0, 16000)},
	};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(simon_vga, vgaSeeds);
PELLMAR_FUZZ_SEEDS(simon_draw, drawSeeds);
PELLMAR_FUZZ_SEEDS(simon_gamescript, gameScriptSeeds);
PELLMAR_FUZZ_SEEDS(simon_tables, tablesSeeds);
PELLMAR_FUZZ_SEEDS(simon_archive, archiveSeeds);
PELLMAR_FUZZ_SEEDS(simon_pkd, pkdSeeds);
PELLMAR_FUZZ_SEEDS(simon_sound, soundSeeds);
PELLMAR_FUZZ_SEEDS(simon_music, musicSeeds);
PELLMAR_FUZZ_SEEDS(simon_save, saveSeeds);
PELLMAR_FUZZ_SEEDS(simon_icon, iconSeeds);
PELLMAR_FUZZ_SEEDS(simon_subtitle, subtitleSeeds);
