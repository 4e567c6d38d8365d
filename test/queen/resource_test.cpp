// The Queen data file: header, entry table, version check, entries and text lines.
#include "queen/resource.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace QueenTest;

namespace {

// A folder holding a data file of the given bytes; the file search path points there.
class ResourceFolder {
public:
	// An empty string writes no "queen.1c" at all, so a test can put its own "queen.1" and
	// "queen.tbl" into dir. Build the folder before the Queen::Resource, which looks for its files
	// as it is constructed.
	explicit ResourceFolder(const std::string &queen1c) {
		if (!queen1c.empty())
			dir.writeFile("queen.1c", queen1c);
		Common::File::addDefaultDirectory(dir.path().c_str());
	}
	// The body runs before the dir member is destroyed, so the search path is reset while the
	// folder still exists.
	~ResourceFolder() { Common::File::resetDefaultDirectories(); }
	TestSupport::TempDir dir;
};

// The version given here goes only into QUEEN.JAS. The one in the file header is passed to
// makeDataFile separately, so a test can make the two disagree.
std::map<std::string, std::string> minimalEntries(const char *version = "CEM10") {
	std::map<std::string, std::string> e;
	e["QUEEN.JAS"] = makeJas(smallWorld(), version);
	e["HUNDRED.DAT"] = std::string(100, 'x');
	// Each byte holds its own offset, so the first byte of a partial read shows where the read
	// began.
	for (int i = 0; i < 100; ++i)
		e["HUNDRED.DAT"][i] = (char)i;
	e["1000SSSS.SB"] = std::string(200, 'a');
	return e;
}

} // End of anonymous namespace

TEST(QueenResource, ReadsHeaderVersionAndTable) {
	ResourceFolder f(makeDataFile("CEM10", 1, minimalEntries()));
	Queen::Resource res;
	EXPECT_STREQ("CEM10", res.versionString());
	EXPECT_EQ(1, res.compression());
	EXPECT_EQ(3u, res.entryCount());
	EXPECT_EQ('E', res.getLanguage());
	EXPECT_FALSE(res.isDemo());
	EXPECT_FALSE(res.isInterview());
}

TEST(QueenResource, LanguageLetterAndVersions) {
	// The language is the second letter of the version: 'F' in CFM10, 'E' in PE100. CXM10 covers a
	// letter that stands for no language, which falls back to 'E'.
	struct Case {
		const char *version;
		char language;
		bool demo, interview;
	} cases[] = {
		{ "CFM10", 'F', false, false }, { "CGM10", 'G', false, false }, { "CHM10", 'H', false, false },
		{ "CIM10", 'I', false, false }, { "CSM10", 'S', false, false }, { "PE100", 'E', true, false },
		{ "PEint", 'E', false, true },  { "CXM10", 'E', false, false },
	};
	for (const Case &c : cases) {
		// The version text sits at a different place in QUEEN.JAS for the demo, the interview and
		// the others. Everything before it is zero, so a read at the wrong offset would not find
		// it.
		const int offset = !strcmp(c.version, "PE100") ? 72104 : !strcmp(c.version, "PEint") ? 3320 : 74884;
		std::map<std::string, std::string> e;
		std::string jas(offset, '\0');
		jas.append(c.version, 5);
		jas += '\0';
		e["QUEEN.JAS"] = jas;
		// Declared inside the loop, so each case has its own folder and search path. The Resource
		// is destroyed first, then the folder.
		ResourceFolder f(makeDataFile(c.version, 0, e));
		Queen::Resource res;
		EXPECT_EQ(c.language, res.getLanguage()) << c.version;
		EXPECT_EQ(c.demo, res.isDemo()) << c.version;
		EXPECT_EQ(c.interview, res.isInterview()) << c.version;
	}
}

TEST(QueenResource, LoadFileSkipsAndReportsSize) {
	ResourceFolder f(makeDataFile("CEM10", 1, minimalEntries()));
	Queen::Resource res;
	uint32 size = 0;
	// Skipping 20 of the 100 bytes leaves 80, and the size reported is what remains, not the size
	// of the entry: buf[0] is 20 and buf[79] is 99.
	uint8 *buf = res.loadFile("hundred.dat", 20, &size);
	ASSERT_EQ(80u, size);
	EXPECT_EQ(20, buf[0]);
	EXPECT_EQ(99, buf[79]);
	delete[] buf;

	// With the last argument true the buffer must be released with free() instead of delete[];
	// mixing the two is undefined behaviour.
	uint8 *m = res.loadFile("HUNDRED.DAT", 0, &size, true);
	EXPECT_EQ(100u, size);
	free(m);
}

TEST(QueenResource, LookupsIgnoreCase) {
	ResourceFolder f(makeDataFile("CEM10", 1, minimalEntries()));
	Queen::Resource res;
	EXPECT_TRUE(res.fileExists("queen.jas"));
	EXPECT_TRUE(res.fileExists("Hundred.Dat"));
	EXPECT_FALSE(res.fileExists("missing.dat"));
	ASSERT_NE(nullptr, res.resourceEntry("hundred.DAT"));
	EXPECT_EQ(100u, res.resourceEntry("hundred.DAT")->size);
}

// Names that reach the table from the game's data: a missing entry, an empty name and one
// too long for any entry end with an error naming what was asked for, never an assertion.
TEST(QueenResource, NamesTheTableLacksEndWithAClearError) {
	ResourceFolder f(makeDataFile("CEM10", 1, minimalEntries()));
	Queen::Resource res;
	// These lookups answer quietly for a name that cannot match. "LONGROOMNAME.MSK" has 16
	// characters, more than the 12 bytes of a name in the table.
	EXPECT_FALSE(res.fileExists(""));
	EXPECT_FALSE(res.fileExists("LONGROOMNAME.MSK"));
	EXPECT_EQ(nullptr, res.resourceEntry("LONGROOMNAME.MSK"));
	// The load runs in a child process, so its fatal error leaves this process and res usable for
	// the next checks.
	EXPECT_DEATH(res.loadFile("missing.dat"), "the data file holds no entry 'missing.dat'");
	EXPECT_DEATH(res.loadFile(""), "the data file holds no entry ''");
	EXPECT_DEATH(res.loadFile("LONGROOMNAME.MSK"), "the data file holds no entry 'LONGROOMNAME.MSK'");
}

TEST(QueenResource, CompressedSoundIsTheOpenFileAtTheEntry) {
	ResourceFolder f(makeDataFile("CEM10", 1, minimalEntries()));
	Queen::Resource res;
	uint32 size = 0;
	// A sound that is missing gives a null pointer, whereas loadFile ends the program for a
	// missing entry.
	EXPECT_EQ(nullptr, res.giveCompressedSound("9999SSSS.SB", &size));
	Common::File *file = res.giveCompressedSound("1000ssss.SB", &size);
	ASSERT_NE(nullptr, file);
	EXPECT_EQ(200u, size);
	EXPECT_EQ(res.resourceEntry("1000SSSS.SB")->offset, file->pos());
	EXPECT_EQ('a', file->readByte());
}

TEST(QueenResource, BadFilesEndWithTheirError) {
	const std::string good = makeDataFile("CEM10", 1, minimalEntries());
	std::string badTag = good;
	badTag[0] = 'X';
	std::string truncatedTable = good.substr(0, 30);
	// Cutting the tail leaves header and table whole, so only the check of an entry's offset and
	// size against the file length can catch it.
	std::string pastEnd = good.substr(0, good.size() - 10);
	std::string hugeCount = good;
	// Both bytes of the entry count become 0xFF, which makes 65535 entries, far more than the file
	// has room for.
	hugeCount[13] = (char)0xFF;
	hugeCount[14] = (char)0xFF;
	// The header supplies the expected version, CGM10, and QUEEN.JAS the one found, CEM10.
	std::string wrongVersion = makeDataFile("CGM10", 1, minimalEntries("CEM10"));

	struct Case {
		const char *what;
		std::string data;
		const char *message;
	} cases[] = {
		{ "not a table", badTag, "Invalid table header" },
		{ "short header", good.substr(0, 8), "Invalid table header" },
		{ "truncated table", truncatedTable, "entry table of 'queen.1c' is truncated" },
		{ "count past the file", hugeCount, "entry table of 'queen.1c' is truncated" },
		{ "entries past the end", pastEnd, "runs past the end of the data file" },
		{ "version", wrongVersion, "Verifying game version failed! \\(expected: 'CGM10', found: 'CEM10'\\)" },
	};
	for (const Case &c : cases) {
		// The constructor exits the process, so each case runs in a child. The message is a
		// regular expression, which is why the version case escapes its parentheses.
		EXPECT_EXIT(
			{
				ResourceFolder f(c.data);
				Queen::Resource res;
			},
			::testing::ExitedWithCode(1), c.message)
			<< c.what;
	}
}

TEST(QueenResource, MissingDataFile) {
	EXPECT_EXIT(
		{
			ResourceFolder f("");
			Queen::Resource res;
		},
		::testing::ExitedWithCode(1), "Could not open resource file 'queen.1'");
}

TEST(QueenResource, PlainDataFileNeedsItsSizeAndTable) {
	// "queen.1" of an unknown size, then of the interview's size without "queen.tbl".
	EXPECT_EXIT(
		{
			ResourceFolder f("");
			f.dir.writeFile("queen.1", std::string(1000, '\0'));
			Queen::Resource res;
		},
		::testing::ExitedWithCode(1), "Unknown/unsupported FOTAQ version");
	// Both files are all zeros, so the size alone lets this one past the version check and on to
	// the missing table.
	EXPECT_EXIT(
		{
			ResourceFolder f("");
			f.dir.writeFile("queen.1", std::string(1915913, '\0'));
			Queen::Resource res;
		},
		::testing::ExitedWithCode(1), "Could not find tablefile 'queen.tbl'");
}

TEST(QueenResource, PlainDataFileWithTableFile) {
	// The interview: its table starts at 1,062,968 in "queen.tbl"; QUEEN.JAS holds the
	// version 3,320 bytes in.
	std::string jas(3320, '\0');
	jas += "PEint";
	jas += '\0';
	std::string data(1915913, '\0');
	const uint32_t jasOffset = 1000;
	// Replaces as many bytes as it inserts, so the file keeps the exact size by which the
	// interview is recognised.
	data.replace(jasOffset, jas.size(), jas);

	// A big-endian 16-bit count, then 21 bytes for the entry: a name padded with zeros to 12, one
	// byte, a 32-bit offset and a 32-bit size.
	std::string table;
	putBE16(table, 1);
	std::string name = "QUEEN.JAS";
	name.resize(12, '\0');
	table += name;
	table += (char)1;
	putBE32(table, jasOffset);
	putBE32(table, (uint32_t)jas.size());

	std::string tbl = "QTBL";
	putBE32(tbl, 2); // a newer format is accepted with a warning
	// Pads after the 8-byte header so that the table appended next starts exactly at 1,062,968.
	tbl.resize(1062968, '\0');
	tbl += table;

	ResourceFolder f("");
	f.dir.writeFile("queen.1", data);
	f.dir.writeFile("queen.tbl", tbl);
	// Capturing has to start before res is built, because the warning comes from its constructor.
	testing::internal::CaptureStderr();
	Queen::Resource res;
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(std::string::npos, err.find("Incorrect version of queen.tbl, please update it"));
	EXPECT_STREQ("PEint", res.versionString());
	EXPECT_TRUE(res.isInterview());
	EXPECT_EQ(0, res.compression());
	EXPECT_EQ(1u, res.entryCount());
}

TEST(QueenResource, CompressedFileWinsOverPlainOne) {
	ResourceFolder f(makeDataFile("CEM10", 2, minimalEntries()));
	// A "queen.1" of this size would end with the unsupported version error if it were chosen.
	f.dir.writeFile("queen.1", std::string(1000, '\0'));
	Queen::Resource res;
	EXPECT_EQ(2, res.compression());
}

TEST(QueenResource, VersionTable) {
	ASSERT_NE(nullptr, Queen::Resource::detectGameVersion(22677657));
	EXPECT_STREQ("PEM10", Queen::Resource::detectGameVersion(22677657)->version);
	EXPECT_STREQ("PE100", Queen::Resource::detectGameVersion(3732177)->version);
	EXPECT_EQ(1059711u, Queen::Resource::detectGameVersion(3732177)->tableOffset);
	EXPECT_STREQ("CHM10", Queen::Resource::detectGameVersion(190705558)->version);
	// A size that is not in the table gives null, so callers must check before using the result.
	EXPECT_EQ(nullptr, Queen::Resource::detectGameVersion(2000000));
}

TEST(QueenTextLineReader, SplitsAtCrLf) {
	const char text[] = "first\r\nsecond line\r\n\r\nlast";
	// Leaves out the terminating zero of the literal, so the reader has to stop by the length it
	// was given.
	uint8 *buf = new uint8[sizeof(text) - 1];
	memcpy(buf, text, sizeof(text) - 1);
	Queen::TextLineReader r(buf, sizeof(text) - 1);
	EXPECT_STREQ("first", r.nextLine());
	EXPECT_STREQ("second line", r.nextLine());
	EXPECT_STREQ("", r.nextLine());
	// The empty string just returned was a real blank line. Only atEnd() tells that from the empty
	// lines given after the end.
	EXPECT_FALSE(r.atEnd());
	EXPECT_STREQ("last", r.nextLine());
	EXPECT_TRUE(r.atEnd());
	// past the end: empty lines, nothing read outside the text
	EXPECT_STREQ("", r.nextLine());
	EXPECT_STREQ("", r.nextLine());
}

TEST(QueenTextLineReader, LoneCarriageReturnAtEnd) {
	uint8 *buf = new uint8[3];
	// The carriage return is the last byte: it ends the line, and there is no line feed after it
	// to skip.
	memcpy(buf, "ab\r", 3);
	Queen::TextLineReader r(buf, 3);
	EXPECT_STREQ("ab", r.nextLine());
	EXPECT_TRUE(r.atEnd());
	EXPECT_STREQ("", r.nextLine());
}
