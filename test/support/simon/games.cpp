// Simon test data: small games of each edition kind, as folders of files.
#include "support/simon/simon_data.h"

namespace SimonData {

namespace {

bool separateFiles(Edition e) {
	return e == kSimon1DosFloppy || e == kSimon1Demo || e == kSimon1Amiga || e == kFeeble;
}

// Editions outside Simon 2 count as 1, even kFeeble, but miniGame returns before it would use the
// number for that one.
int simonOf(Edition e) {
	return (e == kSimon2Floppy || e == kSimon2Talkie) ? 2 : 1;
}

} // End of anonymous namespace

// Picks the operand formats Line uses. The Acorn edition shares the speech variant; editions not
// named, such as the floppy, demo and Amiga ones, take the Simon 1 floppy variant.
Variant variantOf(Edition e) {
	switch (e) {
	case kSimon1DosCd:
	case kSimon1Acorn:
	case kSimon1WinCd:
		return kScriptSimon1Talkie;
	case kSimon2Floppy:
		return kScriptSimon2Floppy;
	case kSimon2Talkie:
		return kScriptSimon2Talkie;
	case kFeeble:
		return kScriptFeeble;
	default:
		return kScriptSimon1Floppy;
	}
}

const char *gameScriptName(Edition e) {
	switch (e) {
	case kSimon1Demo:
		return "GDEMO";
	case kSimon1Amiga:
		return "gameamiga";
	case kSimon1Acorn:
		return "GAMEBASE";
	case kSimon2Floppy:
		return "GAME32";
	case kSimon2Talkie:
		return "GSPTR30";
	case kFeeble:
		return "GAME22";
	default:
		return "GAMEPC";
	}
}

std::vector<std::string> miniTexts() {
	return {"first local", "second local", "third local"};
}

// The id has to lie within the 200 to 299 range that miniGame lists for TABLES01.
std::vector<SubroutineDef> miniTables(Edition e) {
	SubroutineDef sub;
	sub.id = 200;
	LineDef line;
	line.code = Line(variantOf(e)).op("SET", {7, 200}).file();
	sub.lines.push_back(line);
	return {sub};
}

GameScript miniScript(Edition e) {
	const Variant v = variantOf(e);
	GameScript script;
	script.strings = {"", "apple", "garden"};
	// Two items, numbered 2 and 3, since file references start at item 2. Resizing first keeps
	// later references to them valid.
	script.items.resize(2);
	RoomDef room;
	room.subroutine = 1;
	script.item(2).rooms.push_back(room);
	script.item(2).noun = 20;
	ObjectDef object;
	// Only property bit 0 is set, so values[0] is the one value the object record carries.
	object.properties = 1;
	object.values[0] = 5;
	object.stringId = 1;
	script.item(3).objects.push_back(object);
	script.item(3).noun = 30;
	linkItems(script, 3, 2);
	// Goes into the script's first header field in place of the real item count, 2.
	script.reserve = 10;

	SubroutineDef one, startup, sentence;
	one.id = 1;
	LineDef l1;
	l1.code = Line(v).op("ZERO", {5}).file();
	one.lines.push_back(l1);
	startup.id = 101;
	LineDef l2;
	// -5 names the player; the assembler refuses item 1 in its place.
	l2.code = Line(v).op("SET", {6, 101}).op("SET_PARENT", {-5, 2}).file();
	startup.lines.push_back(l2);
	sentence.id = 0;
	LineDef l3;
	l3.verb = 1;
	// The same noun as item 3. The verb and nouns reach the file only because this subroutine's id
	// is 0.
	l3.noun1 = 30;
	l3.noun2 = -2;
	l3.code = Line(v).op("ADD", {8, 1}).file();
	sentence.lines.push_back(l3);
	script.subroutines = {one, startup, sentence};
	return script;
}

std::map<std::string, std::string> miniGame(Edition e) {
	return miniGame(e, miniScript(e));
}

// Only the game script comes from the caller; the table, text and icon files stay the small fixed
// ones. The script's lines should be assembled for the same edition, as operand formats differ.
std::map<std::string, std::string> miniGame(Edition e, const GameScript &script) {
	std::map<std::string, std::string> files;
	files[gameScriptName(e)] = script.build();
	files["TBLLIST"] = tblList({{"TABLES01", {{200, 299}}}});
	const std::string tables = subroutineBlock(miniTables(e));
	const std::string text = textFile(miniTexts());
	const char *stripped = e == kSimon1Acorn ? "STRIPPED" : "STRIPPED.TXT";
	if (e != kFeeble)
		files[stripped] = strippedTxt({{"TEXT01", 0x8003}});
	IconDef icon;
	icon.pixels.assign(24 * 24, 0);
	for (int i = 0; i < 24; i++)
		icon.pixels[i * 24 + i] = 5;
	// The pair is a file name and its contents; an empty name means no icon file is added.
	const std::pair<std::string, std::string> icons = iconFileOf(e, {icon, icon});
	if (!icons.first.empty())
		files[icons.first] = icons.second;

	// Loose-file editions are finished here. The rest put the same text and table data into one
	// numbered archive.
	if (separateFiles(e)) {
		files["TABLES01"] = tables;
		if (e != kFeeble)
			files["TEXT01"] = text;
		return files;
	}

	Archive archive;
	const int simon = simonOf(e);
	archive.set(textEntry(simon, 1), text);
	archive.set(tablesEntry(simon, 1), tables);
	if (simon == 2)
		archive.set(simon2EffectsEntry(1), soundArchive({voc8(tone8(200), 11025)}));
	const char *name = e == kSimon1Acorn ? "DATA" : (simon == 2 ? "SIMON2.GME" : "SIMON.GME");
	files[name] = archive.build();
	// This edition keeps its effects in a file beside the archive, while Simon 2 has them as an
	// archive entry.
	if (e == kSimon1WinCd)
		files["SFXXXX01"] = soundArchive({wav8(tone8(100), 22050)});
	return files;
}

} // End of namespace SimonData
