// The small Kyrandia adventure of the tests: its pictures, masks, scripts, speech, music and
// movie, packed as the English CD release packs its files.
#include "support/kyra/kyra_adventure.h"

#include "support/kyra/emc_assembler.h"

#include <initializer_list>

namespace KyraTest {

// Builds a two-room game in memory, with one shared layout supplying the numbers for pictures,
// scripts and room data so that they agree. The scripts are written through Script, a thin layer
// over EmcAssembler, and adventureFiles gathers them with the tables, pictures, sounds and movie
// into a list of files. AdventureFile::bytes turns an entry into its packed form, which
// writeAdventure puts on disk, while adventureMember hands out a single unpacked member. Nothing
// but the layout is kept between calls: the list is built afresh each time.
const AdventureLayout &adventureLayout() {
	static const AdventureLayout layout;
	return layout;
}

namespace {

// Script function calls as the game's compiler writes them: the arguments pushed last to
// first, the call, the stack taken back.
struct Script {
	// The room functions use this directly for labels, entries, texts and single operations.
	EmcAssembler emc;
	// The first argument ends on top of the stack. Arguments {1, 2} give push 2, push 1, the call,
	// then addSP 2. The function's result is not on the stack, so it can still be read after the
	// arguments are dropped.
	Script &call(const std::string &name, std::initializer_list<int> args) {
		const std::vector<int> a(args);
		// Testing before the decrement lets the unsigned index run down to 0 and stop there, also
		// for an empty list.
		for (size_t i = a.size(); i-- > 0;)
			emc.op("push", a[i]);
		emc.function(name);
		if (!a.empty())
			emc.op("addSP", (int)a.size());
		return *this;
	}
	// Jumps to the label unless variable v compares with value (operator op).
	Script &unless(int v, const std::string &op, int value, const std::string &label) {
		// The variable is pushed first and so is the left operand: with "ge" and 280 the script
		// goes on when the variable is 280 or more.
		emc.op("pushVar", v).op("push", value).eval(op).ifNotJmp(label);
		return *this;
	}
	// Jumps to the label when the game flag is set.
	Script &ifFlag(int flag, const std::string &label) {
		call("cmd_queryGameFlag", {flag});
		// ifNotJmp jumps on zero, so the flag's value is negated first to make a set flag take the
		// jump.
		emc.op("pushRetOrPos", 0).op("negate", 0).ifNotJmp(label);
		return *this;
	}
	Script &ret() {
		emc.op("setRetAndJmp");
		return *this;
	}
};

// One byte per pixel, row after row, 320 x 200.
Bytes picture(uint8_t (*colour)(int, int)) {
	Bytes image(64000, 0);
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 320; ++x)
			image[y * 320 + x] = colour(x, y);
	return image;
}

// Nothing is clipped, so the rectangle must lie within the 320-pixel rows and the image's height.
void fillRect(Bytes &image, int x, int y, int w, int h, uint8_t c) {
	for (int j = y; j < y + h; ++j)
		for (int i = x; i < x + w; ++i)
			image[j * 320 + i] = c;
}

Bytes squareWave(size_t n, int period) {
	Bytes s(n);
	// The level changes after period samples, so a full wave takes twice that: period 20 repeats
	// every 40 samples.
	for (size_t i = 0; i < n; ++i)
		s[i] = (uint8_t)((i / (size_t)period) % 2 ? 0xC0 : 0x40);
	return s;
}

Bytes startupScript(const AdventureLayout &l) {
	Script s;
	s.emc.entry(0, "start").label("start");
	s.call("cmd_placeCharacterInOtherScene", {0, l.hallRoom, l.startX, l.startY, 2, 7});
	// The same point as the placement above, so both calls agree on where the player begins.
	s.call("cmd_setSpecialEnterXAndY", {l.startX, l.startY});
	s.call("cmd_placeItemInOffScene", {l.keyItem, l.keyX, l.keyY, l.hallRoom});
	s.ret();
	return s.emc.build();
}

// The hall: the door blocks the way east until the key opens it.
Bytes hallScript(const AdventureLayout &l) {
	Script s;
	const int opens = s.emc.text(l.doorText), locked = s.emc.text(l.lockedText);
	// The barrier reaches 8 pixels past the door on both sides, its right edge counted
	// inclusively.
	const int wallX1 = l.doorX - 8, wallX2 = l.doorX + l.doorW + 7;
	// Function 4 has no entry and is written as 0xFFFF; those at "r" return at once.
	s.emc.entry(0, "setup").entry(1, "click").entry(2, "r").entry(3, "r").entry(5, "r").entry(6, "r");
	s.emc.label("setup");
	// With the door already open, the barrier is skipped and the open door is drawn over the
	// closed one in the picture.
	s.ifFlag(l.doorFlag, "open");
	s.call("cmd_blockOutWalkableRegion", {wallX1, 0, wallX2, 143});
	s.ret();
	s.emc.label("open");
	s.call("cmd_drawSceneAnimShape", {0, l.doorX, l.doorY, 0, 2});
	s.ret();

	// A click on the door: variables 1 and 2 the point, 4 the item in hand, 3 the answer.
	s.emc.label("click");
	// The right and bottom edges are exclusive. A point outside leaves by "r" with variable 3
	// untouched, as does a click on the opened door.
	s.unless(1, "ge", l.doorX, "r").unless(1, "lt", l.doorX + l.doorW, "r");
	s.unless(2, "ge", l.doorY, "r").unless(2, "lt", l.doorY + l.doorH, "r");
	s.ifFlag(l.doorFlag, "r");
	s.unless(4, "eq", l.keyItem, "locked");
	s.call("cmd_characterSays", {l.doorVoice, opens, 0, -2});
	s.call("cmd_destroyMouseItem", {});
	s.call("cmd_setGameFlag", {l.doorFlag});
	// Reopens rows 52 to 134 of the barrier that setup put on rows 0 to 143, using the same left
	// and right edges. The flag set just before keeps later setups from blocking it again.
	s.call("cmd_blockInWalkableRegion", {wallX1, 52, wallX2, 134});
	s.call("cmd_drawAnimShapeIntoScene", {0, l.doorX, l.doorY, 0});
	s.emc.jmp("handled");
	s.emc.label("locked");
	s.call("cmd_characterSays", {l.lockedVoice, locked, 0, -2});
	s.emc.label("handled");
	// Both the opening and the locked answer come through here, so either one marks the click as
	// handled.
	s.emc.op("push", 1).op("popVar", 3);
	s.emc.label("r");
	s.ret();
	return s.emc.build();
}

// The glade: walking in (not loading a game there) plays the closing movie and says the end.
Bytes gladeScript(const AdventureLayout &l) {
	Script s;
	const int movie = s.emc.text("THEEND.WSA"), end = s.emc.text(l.endText), sentence = s.emc.text(l.endSentence);
	s.emc.entry(0, "r").entry(1, "r").entry(2, "r").entry(3, "arrive").entry(5, "r").entry(6, "r");
	s.emc.label("arrive");
	// Any value but 0 in variable 7 skips the whole ending.
	s.unless(7, "eq", 0, "r");
	s.call("cmd_openWSAFile", {movie, 0});
	s.call("cmd_runWSAFromBeginningToEnd", {l.movieX, l.movieY, 10, 0, 0});
	s.call("cmd_closeWSAFile", {0});
	s.call("cmd_characterSays", {l.endVoice, end, 0, -2});
	s.call("cmd_message", {0, sentence, 179});
	// Set after the movie, the speech and the message, so the flag marks an ending that got this
	// far.
	s.call("cmd_setGameFlag", {l.endFlag});
	s.emc.label("r");
	s.ret();
	return s.emc.build();
}

// Sides are indexes into the exits: 1 is east and 3 is west in the calls below. With entrySide
// left at -1 the second point is not written.
Bytes roomDat(int exitSide, int exitX, int exitY, int entrySide = -1, int entryX = 0, int entryY = 0) {
	DatFile dat;
	dat.walkLimits = 0x8C30; // north 48, south 140
	dat.withShapeList = true;
	// The rectangle starts at x 0, y 150, where adventureFiles paints the open door; the two must
	// move together.
	dat.shapes = {{0, 0, 150, 3, 40}}; // the open door, kept below the room in the picture
	dat.exits[exitSide][0] = (uint16_t)exitX;
	dat.exits[exitSide][1] = (uint16_t)exitY;
	if (entrySide >= 0) {
		dat.exits[entrySide][0] = (uint16_t)entryX;
		dat.exits[entrySide][1] = (uint16_t)entryY;
	}
	return dat.build();
}

} // End of anonymous namespace

// Writes a FORM XDIR with the song count, then a CAT of one FORM per song. In XMIDI a delay is a
// byte below 0x80, so gap must stay under 128.
Bytes xmiFile(const std::vector<std::vector<int>> &songs, int gap) {
	auto chunk = [](const char *id, const Bytes &data) {
		Bytes out(id, id + 4);
		putBE32(out, (uint32_t)data.size());
		out.insert(out.end(), data.begin(), data.end());
		if (data.size() & 1)
			out.push_back(0);
		return out;
	};
	Bytes cat = toBytes("XMID");
	for (const std::vector<int> &notes : songs) {
		Bytes events = {0xC0, 0x00};
		for (int n : notes) {
			// A note-on carries its own length here, so no note-off follows. With gap 60 the note
			// sounds for 30 ticks and the next starts at 60.
			events.insert(events.end(), {0x90, (uint8_t)n, 0x64, (uint8_t)(gap / 2)});
			events.push_back((uint8_t)gap);
		}
		events.insert(events.end(), {0xFF, 0x2F, 0x00});
		Bytes form = toBytes("XMID");
		// One timbre is listed, patch 0 of bank 0, matching the program change that opens the
		// events.
		const Bytes timb = chunk("TIMB", {1, 0, 0, 0}), evnt = chunk("EVNT", events);
		form.insert(form.end(), timb.begin(), timb.end());
		form.insert(form.end(), evnt.begin(), evnt.end());
		const Bytes f = chunk("FORM", form);
		cat.insert(cat.end(), f.begin(), f.end());
	}
	Bytes dir = toBytes("XDIR");
	const Bytes info = chunk("INFO", {(uint8_t)songs.size(), 0});
	dir.insert(dir.end(), info.begin(), info.end());
	Bytes out = chunk("FORM", dir);
	const Bytes c = chunk("CAT ", cat);
	out.insert(out.end(), c.begin(), c.end());
	return out;
}

std::vector<AdventureFile> adventureFiles() {
	std::vector<AdventureFile> files;
	const AdventureLayout &l = adventureLayout();
	const uint32_t features = kCD | kEnglish;

	EditionTables tables;
	tables.roomNames = {"FOYER", "GLADE"};
	// 0xFFFF means no exit. The leading 0 is the index into roomNames, so the hall keeps FOYER
	// from this fill and needs just its east link.
	tables.rooms.assign(25, RoomRow{0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
	tables.rooms[l.hallRoom].east = (uint16_t)l.gladeRoom;
	// Name index 1 is GLADE, and the last field leads west, back to the hall.
	tables.rooms[l.gladeRoom] = RoomRow{1, 0xFFFF, 0xFFFF, 0xFFFF, (uint16_t)l.hallRoom};
	tables.items = {l.keyName, "Stone"};
	KyraDatWriter dat;
	dat.fullEdition(features, tables);
	files.push_back({"KYRA.DAT", dat.build(), {}});

	EmcAssembler check;
	check.text("Kyrandia adventure of the tests");
	check.entry(0, "r").label("r").op("setRetAndJmp");
	files.push_back({"GEMCUT.PAK", {}, {{"GEMCUT.EMC", check.build()}}});

	// Start-up: font, palette, scripts, the pictures the fixed shapes are cut from.
	EmcAssembler npc;
	npc.entry(0, "r").label("r").op("setRetAndJmp");
	Bytes items = patternImage(40);
	// Clears the 16 x 16 cell of the pattern, so that the key's three rectangles alone remain in
	// it.
	fillRect(items, 0, 0, 16, 16, 0);
	fillRect(items, 1, 4, 6, 6, l.keyColour);  // the ring
	fillRect(items, 7, 6, 8, 2, l.keyColour);  // the shaft
	fillRect(items, 12, 8, 2, 4, l.keyColour); // the bit
	Bytes heights(107, 8);
	heights[l.keyItem] = (uint8_t)l.keyHeight;
	AdventureFile startup{"STARTUP.PAK", {}, {}};
	startup.members.emplace_back("8FAT.FNT", blockFont(8, 6));
	startup.members.emplace_back("PALETTE.COL", testPalette());
	startup.members.emplace_back("_STARTUP.EMC", startupScript(l));
	startup.members.emplace_back("_NPC.EMC", npc.build());
	startup.members.emplace_back("MOUSE.CPS", patternPicture(10));
	startup.members.emplace_back("EFFECTS.CPS", patternPicture(20));
	startup.members.emplace_back("JEWELS3.CPS", patternPicture(30));
	startup.members.emplace_back("ITEMS.CPS", cpsFile(4, items, Bytes()));
	startup.members.emplace_back("BRANDON.CPS", patternPicture(50));
	startup.members.emplace_back("_ITEM_HT.DAT", heights);
	Bytes main(64000, 12);
	// Rows 0 to 135 become colour 0 and the rest stays 12.
	fillRect(main, 0, 0, 320, 136, 0);
	startup.members.emplace_back("MAIN_ENG.CPS", cpsFile(4, main, Bytes()));
	files.push_back(startup);

	// The hall: its picture with the closed door, and the open door below the room area.
	Bytes hall = picture(&AdventureLayout::hallColour);
	fillRect(hall, l.doorX, l.doorY, l.doorW, l.doorH, l.doorColour);
	fillRect(hall, 0, 150, l.doorW, l.doorH, l.openDoorColour);
	// The inside is inset by 4 pixels at the left, right and top but runs to the bottom, leaving a
	// frame without a sill.
	fillRect(hall, 4, 154, l.doorW - 8, l.doorH - 4, l.openDoorInside);
	AdventureFile foyer{"FOYER.PAK", {}, {}};
	foyer.members.emplace_back("FOYER.DAT", roomDat(1, 300, 100, 3, l.westEntryX, l.westEntryY));
	foyer.members.emplace_back("FOYER.MSC", cpsFile(4, Bytes(64000, 1), Bytes()));
	foyer.members.emplace_back("FOYER.CPS", cpsFile(4, hall, Bytes()));
	foyer.members.emplace_back("FOYER.EMC", hallScript(l));
	files.push_back(foyer);
	AdventureFile foyerSpeech{"FOYER.VRM", {}, {}};
	// The speech clips differ in wave period, which lets them be told apart by their sound.
	foyerSpeech.members.emplace_back("001.VOC", vocFile(squareWave(4000, 20)));
	foyerSpeech.members.emplace_back("002.VOC", vocFile(squareWave(3000, 30)));
	files.push_back(foyerSpeech);

	AdventureFile glade{"GLADE.PAK", {}, {}};
	// The glade has a west side alone, facing the hall's east exit.
	glade.members.emplace_back("GLADE.DAT", roomDat(3, l.gladeEntryX, 100));
	glade.members.emplace_back("GLADE.MSC", cpsFile(4, Bytes(64000, 1), Bytes()));
	glade.members.emplace_back("GLADE.CPS", cpsFile(4, picture(&AdventureLayout::gladeColour), Bytes()));
	glade.members.emplace_back("GLADE.EMC", gladeScript(l));
	files.push_back(glade);
	AdventureFile gladeSpeech{"GLADE.VRM", {}, {}};
	gladeSpeech.members.emplace_back("003.VOC", vocFile(squareWave(4000, 10)));
	files.push_back(gladeSpeech);

	// Music: the intro's file (song 2 plays), the start-up theme and the glade's theme.
	AdventureFile xmi{"XMI.PAK", {}, {}};
	// Songs count from 0, so song 2 is the last one, with two notes instead of one.
	xmi.members.emplace_back("INTRO.XMI", xmiFile({{l.introNote}, {l.introNote}, {l.introNote, l.introNote}}));
	std::vector<int> hallTune(40, l.hallNote), gladeTune(40, l.gladeNote);
	xmi.members.emplace_back("KYRA1A.XMI", xmiFile({hallTune}));
	xmi.members.emplace_back("KYRA1B.XMI", xmiFile({gladeTune}));
	files.push_back(xmi);

	std::vector<Bytes> frames;
	for (int k = 0; k < l.movieFrames; ++k) {
		Bytes f((size_t)(l.movieW * l.movieH), l.movieBorder);
		for (int y = 4; y < l.movieH - 4; ++y)
			for (int x = 4; x < l.movieW - 4; ++x)
				f[(size_t)(y * l.movieW + x)] = (uint8_t)(l.movieBorder + 1 + k);
		frames.push_back(f);
	}
	WsaOptions cd;
	cd.cd = true;
	AdventureFile finale{"FINALE.PAK", {}, {}};
	finale.members.emplace_back("THEEND.WSA", wsaFile(frames, l.movieW, l.movieH, cd));
	files.push_back(finale);
	// With neither data nor members, this is written as an archive without entries.
	files.push_back({"INTRO.VRM", {}, {}});
	return files;
}

// Raw data is used when there are no members; otherwise the members are packed in list order and
// data is ignored.
Bytes AdventureFile::bytes() const {
	if (members.empty() && !data.empty())
		return data;
	PakWriter pak;
	for (const auto &m : members)
		pak.add(m.first, m.second);
	return pak.build();
}

// Stops at the first file that cannot be written, leaving those before it in the folder.
bool writeAdventure(const std::string &dir) {
	for (const AdventureFile &f : adventureFiles())
		if (!writeFile(dir + "/" + f.name, f.bytes()))
			return false;
	return true;
}

// The first member of that name wins. An unknown name gives empty bytes, just as an empty member
// would.
Bytes adventureMember(const std::string &name) {
	for (const AdventureFile &f : adventureFiles())
		for (const auto &m : f.members)
			if (m.first == name)
				return m.second;
	return Bytes();
}

} // End of namespace KyraTest
