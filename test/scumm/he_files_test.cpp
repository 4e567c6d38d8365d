// Humongous: files kept by slot, the names scripts give them, INI settings in the game's
// configuration domain and the configuration files of HE 8.0.
#include "he_fixture.h"

#include "common/config-file.h"
#include "common/config-manager.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace ScummTest {
namespace he_files_test {

using namespace ScummTestData;

// Scripts pass arguments in two ways: numbers go on the stack, while names and subcodes are read
// from the script's bytes, which feed supplies. Results are checked both through the opcodes and
// by reading the files from disk.
class HEFiles : public HEFixture {
protected:
	// Gives an empty string for a missing file as well as for an empty one; exists tells the two
	// apart.
	std::string readFile(const std::string &name) {
		std::ifstream in(_game->file(name), std::ios::binary);
		std::stringstream ss;
		ss << in.rdbuf();
		return ss.str();
	}
	bool exists(const std::string &name) {
		std::ifstream in(_game->file(name));
		return in.good();
	}
	// o60_openFile of the inline name in the mode; the slot.
	int open60(Scumm::ScummEngine_v60he *e, const std::string &name, int mode) {
		// The mode goes on the stack and the name, ended by a zero, into the script. In these
		// tests 1 opens for reading and 2 for writing.
		e->push(mode);
		feed(e, name + std::string(1, '\0'));
		e->o60_openFile();
		return e->pop();
	}
	// o72_openFile of a name from the string stack.
	int open72(Scumm::ScummEngine_v72he *e, const std::string &name, int mode) {
		// The name goes first and the mode last, because the opcode takes the mode from the top of
		// the stack and then the -1 that pushString left.
		pushString(e, name);
		e->push(mode);
		e->o72_openFile();
		return e->pop();
	}
	void pushString(Scumm::ScummEngine_v72he *e, const std::string &s) {
		feed(e, s + std::string(1, '\0'));
		e->o72_getScriptString();
		// The -1 stands in the place of an array number and tells the opcode to take its text from
		// the string stack.
		e->push(-1);
	}
	static Common::String setting(const char *key) { return Common::ConfigManager::instance().get(key); }
};

TEST_F(HEFiles, AnHE61GameKeepsItsScoreFileAcrossARestart) {
	// Script 1 writes a word and a byte into the score file and reads them back; a second
	// start of the game finds the file and reads it again.
	HE60Script write;
	// The sizes -2 and -1 stand for a word and a byte. After the file is reopened, seeking to 2
	// from the start skips the word, so the byte 7 is read and the position becomes 3. Seeking
	// back to 0 then gives the word.
	write.push(2).he("o60_openFile").text("c:\\hegames\\score.dat").setVar(100)
	    .pushVar(100).push(1234).push(-2).he("o60_writeFile")
	    .pushVar(100).push(7).push(-1).he("o60_writeFile")
	    .pushVar(100).he("o60_closeFile")
	    .push(1).he("o60_openFile").text("score.dat").setVar(101)
	    .pushVar(101).push(2).push(1).he("o60_seekFilePos")
	    .pushVar(101).push(-1).he("o60_readFile").setVar(102)
	    .pushVar(101).he("o60_readFilePos").setVar(103)
	    .pushVar(101).push(0).push(1).he("o60_seekFilePos")
	    .pushVar(101).push(-2).he("o60_readFile").setVar(104)
	    .pushVar(101).he("o60_closeFile")
	    .ins("o6_stopObjectCode");
	Scumm::ScummEngine_v60he *e = startHE("puttputt", 61, {{1, stopCode(6)}, {2, write.code()}});
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	// The first file gets slot 0, which is a valid slot in HE 6.1.
	EXPECT_EQ(e->readVar(100), 0);
	EXPECT_EQ(e->readVar(102), 7);
	EXPECT_EQ(e->readVar(103), 3);
	EXPECT_EQ(e->readVar(104), 1234);
	// 1234 is 0x04D2 and is stored low byte first, with the single byte 7 behind it.
	EXPECT_EQ(readFile("score.dat"), std::string("\xD2\x04\x07", 3));

	HE60Script read;
	// The name now begins with ".\" where the first script used a full path; both must reach the
	// same score.dat.
	read.push(1).he("o60_openFile").text(".\\score.dat").setVar(100)
	    .pushVar(100).push(-2).he("o60_readFile").setVar(104)
	    .pushVar(100).he("o60_closeFile").ins("o6_stopObjectCode");
	// The same folder, a new engine.
	ScummTestData::Game game(6, 61);
	addHERoom(game, 1, 320, 200);
	game.addResource(kScriptResource, 1, 1, scriptBlock(stopCode(6)));
	game.addResource(kScriptResource, 2, 1, scriptBlock(read.code()));
	Scumm::ScummEngine_v60he *again = static_cast<Scumm::ScummEngine_v60he *>(startBuilt(game, "puttputt"));
	ASSERT_NE(again, nullptr);
	withoutConsole(again);
	again->startScene(1);
	again->runScript(2, false, false, nullptr);
	EXPECT_EQ(again->readVar(104), 1234);
}

TEST_F(HEFiles, SlotsRunOutAfterTheLastOne) {
	struct Case {
		int he;
		int first, last;
	};
	// HE 6.1 counts its slots from 0 and HE 7.2 from 1, so the first has 17 and the second 16.
	const Case cases[] = {{61, 0, 16}, {72, 1, 16}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.he);
		_game.reset(new TestSupport::TempDir());
		_game->writeFile("data.bin", "x");
		std::vector<int> slots;
		if (c.he == 61) {
			Scumm::ScummEngine_v60he *e = startHE("puttputt", 61);
			_game->writeFile("data.bin", "x");
			// Runs one past the last slot without closing a file, so the final open finds the
			// table full.
			for (int i = c.first; i <= c.last + 1; i++)
				slots.push_back(open60(e, "data.bin", 1));
		} else {
			Scumm::ScummEngine_v72he *e = startHE72();
			_game->writeFile("data.bin", "x");
			for (int i = c.first; i <= c.last + 1; i++)
				slots.push_back(open72(e, "data.bin", 1));
		}
		// Slots are handed out from the lowest up, and the one open too many gives -1, not a fatal
		// error.
		for (int i = c.first; i <= c.last; i++)
			EXPECT_EQ(slots[i - c.first], i);
		EXPECT_EQ(slots.back(), -1);
	}
}

TEST_F(HEFiles, SlotsThatHoldNoFileAreIgnored) {
	// The -1 of a failed open and numbers past the table reach no file: reads give 0.
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(open72(e, "missing.dat", 1), -1);
	// 0 is not used in HE 7.2, 5 is in range but empty and 17 is the first number past the table.
	for (int slot : {-1, 0, 5, 17, 1000, -7}) {
		SCOPED_TRACE(slot);
		e->push(slot);
		feed(e, "\x05");
		e->o72_readFile();
		EXPECT_EQ(e->pop(), 0);
		pushAll(e, {slot, 9});
		feed(e, "\x06");
		e->o72_writeFile();
		pushAll(e, {slot, 3, 1});
		e->o70_seekFilePos();
		e->push(slot);
		e->o60_readFilePos();
		EXPECT_EQ(e->pop(), 0);
		e->push(slot);
		e->o60_closeFile();
	}
	// An opcode that ignores its slot must still take all its arguments. One left behind in any
	// round would show here.
	EXPECT_EQ(e->_scummStackPos, 0);
}

TEST_F(HEFiles, NamesBecomeOneFileOfTheGameFolder) {
	struct Case {
		const char *path;
		int offset;       // of the file part
		const char *file; // what is opened; null: refused
	};
	const Case cases[] = {
		{"c:\\hegames\\save.dat", 11, "save.dat"}, {".\\score.dat", 2, "score.dat"},
		{"score.dat", 0, "score.dat"},            {"..\\..\\etc\\passwd", 10, "passwd"},
		{"/etc/passwd", 5, "passwd"},             {"sub/dir/x.dat", 8, "x.dat"},
		{"c:\\..", 3, nullptr},                   {"dir\\", 4, nullptr},
	};
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		Common::String path(c.path);
		// The offset counts what stands before the file part: "c:\" is 3 and "hegames\" 8,
		// together 11. Both kinds of slash separate folders.
		EXPECT_EQ(e->convertFilePath(path, false), c.offset);
		Common::String name;
		// A path whose last part is ".." or empty names no file and is refused.
		EXPECT_EQ(Scumm::ScummEngine_v60he::heFileName(c.path, name), c.file != nullptr);
		if (c.file)
			EXPECT_STREQ(name.c_str(), c.file);
	}
	// A file the game folder holds resolves there; an absent one into the save folder.
	_game->writeFile("present.ini", "");
	Common::String present("c:\\present.ini"), absent("absent.ini");
	// With true the path itself is rewritten into a full one. Here the save folder is the game
	// folder, so both results lie in the same place.
	e->convertFilePath(present, true);
	e->convertFilePath(absent, true);
	EXPECT_EQ(std::string(present.c_str()), _game->file("present.ini"));
	EXPECT_EQ(std::string(absent.c_str()), _game->file("absent.ini"));

	// Writing through a path that climbs out still lands in the game folder.
	const int slot = open72(e, "..\\..\\escape.txt", 2);
	ASSERT_GE(slot, 1);
	pushAll(e, {slot, 'z'});
	feed(e, "\x04");
	e->o72_writeFile();
	// Closing the slot makes sure that the written byte has reached the disk before the file is
	// read back.
	e->_heFileSlots[slot].close();
	EXPECT_EQ(readFile("escape.txt"), "z");
	EXPECT_EQ(open72(e, "c:\\..", 2), -1);
}

TEST_F(HEFiles, ReadingIntoAnArrayTakesWhatTheFileHolds) {
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	_game->writeFile("data.bin", "abcdef");
	struct Case {
		int skip, size;
		std::string text;
		int dim1end;
	};
	// Size 0 is the rest of the file; a size past the end is cut to it. One zero follows.
	const Case cases[] = {{0, 0, "abcdef", 6}, {2, 0, "cdef", 4}, {1, 3, "bcde", 3}, {3, 1000000000, "def", 3}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.skip * 100 + c.size);
		const int slot = open72(e, "data.bin", 1);
		ASSERT_GE(slot, 1);
		pushAll(e, {slot, c.skip, 1});
		e->o70_seekFilePos();
		pushAll(e, {slot, c.size});
		feed(e, "\x08\x04");
		e->o72_readFile();
		// The opcode leaves the number of the new array on the stack. It is kept in variable 100,
		// because the array helpers are given the variable and not the array.
		e->writeVar(100, e->pop());
		EXPECT_EQ(arrayText(e, 100), c.text);
		EXPECT_EQ(e->lookupHEArray(100)->dim1end(), c.dim1end);
		// Size 3 is the last index, not a count: four bytes, "bcde", fill elements 0 to 3 and
		// leave no room for a zero. The other cases take all that is left and end in one.
		EXPECT_EQ(e->readArray(100, 0, c.dim1end), c.size == 3 ? 'e' : 0);
		e->_heFileSlots[slot].close();
	}

	// Writing an array stores its elements.
	byte *data = e->defineArray(101, 3, 0, 1, 0, 1);
	// Both dimensions run from 0 to 1, so the four bytes fill the array exactly. They are written
	// one row after the other.
	memcpy(data, "wxyz", 4);
	const int slot = open72(e, "out.bin", 2);
	pushAll(e, {slot, e->readVar(101)});
	feed(e, "\x08\x04");
	e->o72_writeFile();
	e->_heFileSlots[slot].close();
	EXPECT_EQ(readFile("out.bin"), "wxyz");
}

TEST_F(HEFiles, HE60ReadsIntoVersion6ArraysAndWritesTheirElements) {
	Scumm::ScummEngine_v60he *e = startHE("puttputt", 61);
	ASSERT_NE(e, nullptr);
	_game->writeFile("data.bin", "hello");
	const int slot = open60(e, "data.bin", 1);
	ASSERT_EQ(slot, 0);
	pushAll(e, {slot, 0});
	e->o60_readFile();
	e->writeVar(100, e->pop());
	Scumm::ScummEngine_v6::ArrayHeader *ah = e->lookupArray(100);
	ASSERT_NE(ah, nullptr);
	// Size 0 takes the whole file, and the array gets one element more than its five bytes for the
	// closing zero.
	EXPECT_EQ(ah->dim1(), 6);
	EXPECT_EQ(std::string((const char *)ah->data(), 6), std::string("hello\0", 6));
	EXPECT_DEATH(open60(e, "x", 3), "o60_openFile\\(\\): wrong open file mode 3");
}

TEST_F(HEFiles, INIValuesLiveInTheGameDomain) {
	Scumm::ScummEngine_v60he *e = startHE<Scumm::ScummEngine_v70he>("activity", 70);
	ASSERT_NE(e, nullptr);
	Scumm::ScummEngine_v70he *e70 = static_cast<Scumm::ScummEngine_v70he *>(e);
	// The number pushed selects the kind of setting: 1 is a number, 2 a text. The key follows in
	// the script.
	auto readNumber = [&](const std::string &key) {
		e->push(1);
		feed(e, key + std::string(1, '\0'));
		e70->o70_readINI();
		return e->pop();
	};
	// Nothing has set this key, yet it reads as 1, while an unknown key such as Unset reads as 0.
	EXPECT_EQ(readNumber("NoPrinting"), 1);
	// TextOn is not a key of its own for reading; it follows the program's subtitles setting.
	Common::ConfigManager::instance().setBool("subtitles", false);
	EXPECT_EQ(readNumber("TextOn"), 0);
	Common::ConfigManager::instance().setBool("subtitles", true);
	EXPECT_EQ(readNumber("TextOn"), 1);
	EXPECT_EQ(readNumber("Unset"), 0);

	pushAll(e, {17, 1});
	feed(e, std::string("Score\0", 6));
	e70->o70_writeINI();
	EXPECT_EQ(readNumber("Score"), 17);
	// The number is stored as text and under the game's own domain, so it is asked for there by
	// name.
	EXPECT_STREQ(Common::ConfigManager::instance().get("Score", "activity").c_str(), "17");

	pushAll(e, {0, 2});
	// The length has to be given, since a string made from the literal alone would end at the
	// first zero and lose the value. "Player" and "Pep" with their zeros take 7 + 4 bytes.
	feed(e, std::string("Player\0Pep\0", 11));
	e70->o70_writeINI();
	e->push(2);
	feed(e, std::string("Player\0", 7));
	e70->o70_readINI();
	const int id = e->pop();
	const byte *text = e->getStringAddress(id);
	ASSERT_NE(text, nullptr);
	EXPECT_STREQ((const char *)text, "Pep");

	// A text in a number setting reads as 0, not as a fatal error.
	EXPECT_EQ(readNumber("Player"), 0);

	// The program's own keys stay as they are.
	const Common::String path = setting("path");
	// A script may not replace the keys that the program needs to find and start the game. The
	// write is ignored without an error, as a text and as a number.
	pushAll(e, {0, 2});
	feed(e, std::string("path\0/tmp/\0", 11));
	e70->o70_writeINI();
	EXPECT_STREQ(setting("path").c_str(), path.c_str());
	pushAll(e, {5, 1});
	feed(e, std::string("gameid\0", 7));
	e70->o70_writeINI();
	EXPECT_STREQ(setting("gameid").c_str(), "activity");
}

TEST_F(HEFiles, HE72INIWritesReachTheFileAtOnce) {
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	const std::string ini = _home->file("pellmar.ini");
	// The file is removed first, so finding it later proves that a write made it.
	std::remove(ini.c_str());

	// The names the game keeps for itself are never stored, nor is the file written.
	pushString(e, "SaveGamePath");
	pushString(e, "d:\\");
	feed(e, "\x07");
	e->o72_writeINI();
	EXPECT_FALSE(std::ifstream(ini).good());
	EXPECT_TRUE(setting("SaveGamePath").isEmpty());

	pushString(e, "TextOn");
	e->push(0);
	feed(e, "\x06");
	e->o72_writeINI();
	EXPECT_STREQ(setting("TextOn").c_str(), "0");
	// The file is there while the engine still runs, so the setting does not wait for the end of
	// the game.
	EXPECT_TRUE(std::ifstream(ini).good());

	pushString(e, "LastLevel");
	pushString(e, "Zoo");
	feed(e, "\x4D");
	e->o72_writeINI();
	pushString(e, "LastLevel");
	feed(e, "\x4D");
	e->o72_readINI();
	// The text comes back as a new array, whose number is put into a variable so that arrayText
	// can find it.
	e->writeVar(100, e->pop());
	EXPECT_EQ(arrayText(e, 100), "Zoo");

	const Common::String savePath = setting("savepath");
	pushString(e, "savepath");
	pushString(e, "/elsewhere/");
	feed(e, "\x07");
	e->o72_writeINI();
	EXPECT_STREQ(setting("savepath").c_str(), savePath.c_str());
	// The unknown subcode is fatal before any argument is needed, so none are pushed for it.
	feed(e, "\x09");
	EXPECT_DEATH(e->o72_writeINI(), "o72_writeINI: default type 9");
}

TEST_F(HEFiles, HE80ConfigurationFilesAreIniFilesOfTheGameFolder) {
	Scumm::ScummEngine_v80he *e = startHE80();
	ASSERT_NE(e, nullptr);
	// File, section and option go on the string stack in this order and the value on top, as the
	// opcode takes them from the end.
	auto write = [&](const std::string &file, const std::string &section, const std::string &option, int value) {
		pushString(e, file);
		pushString(e, section);
		pushString(e, option);
		e->push(value);
		feed(e, "\x06");
		e->o80_writeConfigFile();
	};
	auto readNumber = [&](const std::string &file, const std::string &section, const std::string &option) {
		pushString(e, file);
		pushString(e, section);
		pushString(e, option);
		feed(e, "\x06");
		e->o80_readConfigFile();
		return e->pop();
	};
	write("c:\\hegames\\pajama.cfg", "Scores", "Best", 42);
	// The bare name finds the file written under a full path, since only the last part counts. A
	// missing option or a missing file reads as 0.
	EXPECT_EQ(readNumber("pajama.cfg", "Scores", "Best"), 42);
	EXPECT_EQ(readNumber("pajama.cfg", "Scores", "Other"), 0);
	EXPECT_EQ(readNumber("nothing.cfg", "Scores", "Best"), 0);
	Common::ConfigFile cf;
	// Reads the file from disk with the common parser instead of the opcode, which shows that it
	// is an ordinary INI file.
	ASSERT_TRUE(cf.loadFromFile(_game->file("pajama.cfg").c_str()));
	Common::String v;
	EXPECT_TRUE(cf.getKey("Best", "Scores", v));
	EXPECT_STREQ(v.c_str(), "42");

	// A path out of the folder lands in it; names the file cannot hold are refused.
	write("..\\..\\up.cfg", "S", "K", 1);
	EXPECT_TRUE(exists("up.cfg"));
	write("bad.cfg", "Two words", "K", 1);
	// The section name has a space in it. The refusal comes before the file is made, so not even
	// an empty one appears.
	EXPECT_FALSE(exists("bad.cfg"));

	// The size of a file, or -1.
	_game->writeFile("sized.bin", std::string(300, 'q'));
	// The path is cut to its file part here too, so the 300 bytes are found in the game folder.
	pushString(e, "c:\\sized.bin");
	e->o80_getFileSize();
	EXPECT_EQ(e->pop(), 300);
	pushString(e, "absent.bin");
	e->o80_getFileSize();
	EXPECT_EQ(e->pop(), -1);
}

} // End of namespace he_files_test
} // End of namespace ScummTest
