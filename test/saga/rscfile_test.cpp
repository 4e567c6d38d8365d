// Resource files: RSC tables of both byte orders, MacBinary containers, patch files and
// patch descriptions, the Macintosh numbering and the chapter description.
#include "saga/rscfile.h"

#include "common/file.h"
#include "saga/game.h"

#include "saga_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace SagaTest;
using SagaData::Bytes;
using SagaData::GameBuilder;

namespace {

// The resource manager of one description over a built folder.
struct Contexts {
	// The default directories are shared by the whole process. Resetting them first keeps files of
	// an earlier folder from being found, but it also means that a second Contexts takes over the
	// lookup from a first one that is still alive. Nothing is opened here; that is left to
	// createContexts, so a test can still alter the folder.
	explicit Contexts(const GameBuilder &game) : folder(game, true), res(nullptr, &Saga::gameDescriptions[game.row().row]) {
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory(folder.dir.path().c_str());
	}
	// Lets go of the contexts while the folder still exists: the members are destroyed after this
	// body, res before folder.
	~Contexts() {
		res.clearContexts();
		Common::File::resetDefaultDirectories();
	}
	std::string load(Saga::ResourceContext *context, uint32 id) {
		byte *data;
		size_t size;
		// The buffer comes back owned by the caller and is released with free. Building the string
		// from pointer and size keeps zero bytes in the data, and an empty resource gives "".
		res.loadResource(context, id, data, size);
		std::string s((const char *)data, size);
		free(data);
		return s;
	}
	// Declared before res so that the folder is set up first and destroyed last.
	GameFolder folder;
	Saga::Resource res;
};

TEST(SagaResource, TablesOfEitherByteOrder) {
	for (int row : { (int)kRowIteDosCD, (int)kRowIteWyrmMac, (int)kRowIteMacCD }) {
		GameBuilder game(row);
		game.put(SagaData::kResource, 5, "fifth");
		game.put(SagaData::kScript, 2, "script two");
		Contexts c(game);
		ASSERT_TRUE(c.res.createContexts()) << row;
		Saga::ResourceContext *main = c.res.findContext(Saga::kFileResource);
		ASSERT_NE(nullptr, main);
		// Of the three rows only the DOS CD has little-endian tables.
		EXPECT_EQ(row != kRowIteDosCD, main->isBigEndian);
		// Id 5 needs a table of at least six entries.
		EXPECT_GT(main->count, 5u);
		EXPECT_EQ("fifth", c.load(main, 5)) << row;
		// Nothing was put under id 8, yet it lies within the table and loads as empty. An id
		// outside the table ends the program instead, as WrongIdEndsTheProgram shows.
		EXPECT_EQ("", c.load(main, 8));
		EXPECT_EQ("script two", c.load(c.res.findContext(Saga::kFileScript), 2));
	}
}

TEST(SagaResource, BadTablesFailTheContext) {
	const std::string goodData(9, 'x');
	// A file is data, then a table of 8-byte entries (offset, size), then an 8-byte trailer with
	// the table's offset and count. With 9 data bytes and no entries the trailer starts at 9, just
	// where the table ends, so the file opens. With 8 stray bytes between them the trailer starts
	// at 17 and the file is refused.
	auto withTrailer = [](const std::string &body, uint32 tableOffset, uint32 count) {
		return body + Bytes().u32(tableOffset).u32(count).str();
	};
	struct Case {
		const char *what;
		std::string file;
		bool opens;
	} cases[] = {
		{ "16 bytes", std::string(16, '\0'), false },
		{ "empty table", withTrailer(goodData, 9, 0), true },
		{ "table not before the trailer", withTrailer(goodData + std::string(8, '\0'), 9, 0), false },
		// 0x20000000 x 8 wraps to 0 in 32 bits.
		{ "count that wraps", withTrailer(goodData, 9, 0x20000000), false },
		{ "entry past the file", withTrailer(goodData + Bytes().u32(100).u32(1).str(), 9, 1), false },
		{ "entry larger than the file", withTrailer(goodData + Bytes().u32(0).u32(1000).str(), 9, 1), false },
		{ "entry at the end, empty", withTrailer(goodData + Bytes().u32(25).u32(0).str(), 9, 1), true },
		{ "short trailer read", std::string(3, 'x'), false },
	};
	// The files with one entry are 9 + 8 + 8 = 25 bytes long. An entry at offset 25 with size 0
	// ends exactly at the end of the file and is allowed; offset 100, or a size of 1000, reaches
	// past it.
	for (const Case &c : cases) {
		GameBuilder game(kRowIteDosCD);
		// Only the main file is replaced, so the result of createContexts depends on this table
		// alone.
		game.rawFile("ite.rsc", c.file);
		Contexts ctx(game);
		EXPECT_EQ(c.opens, ctx.res.createContexts()) << c.what;
	}
	GameBuilder missing(kRowIteDosCD);
	Contexts ctx(missing);
	// The folder was written when ctx was built and nothing has been opened yet, so the file is
	// gone before createContexts looks for it.
	unlink((ctx.folder.dir.path() + "/voices.rsc").c_str());
	EXPECT_FALSE(ctx.res.createContexts()) << "a missing file";
}

TEST(SagaResource, MacBinaryWithAndWithoutMidi) {
	GameBuilder game(kRowIteMacCD);
	game.put(SagaData::kMusicGM, 3, "MThd song three");
	game.put(SagaData::kMusicGM, 9, "song nine");
	game.put(SagaData::kResource, 2, "picture");
	Contexts c(game);
	ASSERT_TRUE(c.res.createContexts());
	Saga::ResourceContext *music = c.res.findContext(Saga::kFileMusicGM);
	ASSERT_NE(nullptr, music);
	// With the flag off, the songs come from the 'Midi' resources in the resource fork and not
	// from a table in the data fork.
	EXPECT_EQ(0, music->fileType & Saga::kFileMacBinary);
	// The highest song id is 9, so the count is 10, gaps included.
	EXPECT_EQ(10u, music->count);
	EXPECT_EQ("MThd song three", c.load(music, 3));
	EXPECT_EQ("song nine", c.load(music, 9));
	EXPECT_EQ("picture", c.load(c.res.findContext(Saga::kFileResource), 2));

	// A music file with no 'Midi' resources is read through its data fork.
	GameBuilder plain(kRowIteMacCD);
	// The data fork holds a big-endian table of two resources, and "forked" is number 1 because
	// ids start at 0.
	plain.rawFile("ITE Music.bin",
	              SagaData::makeMacBinary(SagaData::makeRsc(std::vector<std::string>{ "a", "forked" }, true),
	                                      SagaData::makeResourceFork({ { 0x54455854, 1, "t" } })));
	Contexts c2(plain);
	ASSERT_TRUE(c2.res.createContexts());
	EXPECT_EQ("forked", c2.load(c2.res.findContext(Saga::kFileMusicGM), 1));
}

TEST(SagaResource, BadMacBinaryFails) {
	// Each case spoils one thing in a container that is otherwise good. A MacBinary header is 128
	// bytes long, with zero at bytes 0, 74 and 82 and the data fork's length in bytes 83 to 86,
	// high byte first. The resource map comes last, so dropping 10 bytes from the end cuts into
	// it.
	const std::string good = GameBuilder(kRowIteMacCD).fileBytes("ITE Resources.bin");
	struct Case {
		const char *what;
		std::string file;
	} cases[] = {
		{ "too short", good.substr(0, 144) },
		{ "byte 0", std::string(1, '\x01') + good.substr(1) },
		{ "byte 74", good.substr(0, 74) + '\x01' + good.substr(75) },
		{ "byte 82", good.substr(0, 82) + '\x01' + good.substr(83) },
		{ "data fork past the file", good.substr(0, 83) + std::string("\x7F\xFF\xFF\xFF", 4) + good.substr(87) },
		{ "cut in the map", good.substr(0, good.size() - 10) },
	};
	for (const Case &c : cases) {
		GameBuilder game(kRowIteMacCD);
		game.rawFile("ITE Resources.bin", c.file);
		Contexts ctx(game);
		EXPECT_FALSE(ctx.res.createContexts()) << c.what;
	}
}

TEST(SagaResource, PatchFileReplacesSubjects) {
	GameBuilder game(kRowIhnm);
	game.put(SagaData::kResource, 40, "original forty");
	game.put(SagaData::kResource, 41, "original forty-one");
	game.putIn("patch.re_", 1, "patched forty");
	// Each pair names the resource to replace and the patch file's resource that replaces it: 40
	// takes its bytes from 1, while 41 asks for 77, which isn't there.
	game.putIn("patch.re_", 2, SagaData::makePatchTable({ { 40, 1 }, { 41, 77 } }, false));
	Contexts c(game);
	ASSERT_TRUE(c.res.createContexts());
	Saga::ResourceContext *main = c.res.findContext(Saga::kFileResource);
	// Patching changes single resources; the context keeps the name of its own file.
	EXPECT_STREQ("scream.res", main->fileName);
	EXPECT_EQ("patched forty", c.load(main, 40));
	// A pair whose patch resource does not exist is skipped.
	EXPECT_EQ("original forty-one", c.load(main, 41));
}

TEST(SagaResource, PatchDescriptionsReplaceFromTheirFiles) {
	GameBuilder game(9); // the Linux CD: "wyrm.pak" replaces resource 1529
	game.put(SagaData::kResource, 1530, "dlt");
	game.rawFile("wyrm.pak", "the wyrm");
	Contexts c(game);
	ASSERT_TRUE(c.res.createContexts());
	Saga::ResourceContext *main = c.res.findContext(Saga::kFileResource);
	// Nothing was put under 1529, so this text can only have come from wyrm.pak.
	EXPECT_EQ("the wyrm", c.load(main, 1529));
	// Its "wyrm1.dlt" is missing: the resource stays.
	EXPECT_EQ("dlt", c.load(main, 1530));
}

TEST(SagaResource, SerialsAndSharedTypes) {
	GameBuilder ihnm(kRowIhnm);
	Contexts c(ihnm);
	ASSERT_TRUE(c.res.createContexts());
	for (int serial = 0; serial <= 6; serial++) {
		Saga::ResourceContext *voice = c.res.findContext(Saga::kFileVoice, serial);
		ASSERT_NE(nullptr, voice) << serial;
		// Serial 0 is the one name outside the pattern; 1 to 6 carry their number, and 7 finds no
		// context.
		EXPECT_EQ(serial == 0 ? std::string("voicess.res") : "voices" + std::to_string(serial) + ".res", voice->fileName);
	}
	EXPECT_EQ(nullptr, c.res.findContext(Saga::kFileVoice, 7));

	GameBuilder floppy(kRowIteFloppy);
	Contexts f(floppy);
	ASSERT_TRUE(f.res.createContexts());
	// One file serves both types on the floppy release, so either lookup must lead to it.
	EXPECT_STREQ("voices.rsc", f.res.findContext(Saga::kFileSound)->fileName);
	EXPECT_STREQ("voices.rsc", f.res.findContext(Saga::kFileVoice)->fileName);

	GameBuilder multi(kRowIteMultiCD);
	multi.put(SagaData::kVoice, 1, "swapped");
	Contexts m(multi);
	ASSERT_TRUE(m.res.createContexts());
	// Byte order belongs to the single file, not to the release: here the voices are big-endian
	// while the main resources are not.
	EXPECT_TRUE(m.res.findContext(Saga::kFileVoice)->isBigEndian);
	EXPECT_FALSE(m.res.findContext(Saga::kFileResource)->isBigEndian);
	EXPECT_EQ("swapped", m.load(m.res.findContext(Saga::kFileVoice), 1));
}

TEST(SagaResource, MacintoshNumbering) {
	// No folder and no contexts are needed, since the conversion works from the game description
	// alone.
	Saga::Resource mac(nullptr, &Saga::gameDescriptions[kRowIteMacCD]);
	EXPECT_EQ(1537u, mac.convertResourceId(1537));
	// Ids 1538 and 1806 both come out 2 lower, while 1537 and 12 stay as they are. Number 1535 is
	// refused with an error.
	EXPECT_EQ(1536u, mac.convertResourceId(1538));
	EXPECT_EQ(1804u, mac.convertResourceId(1806));
	EXPECT_EQ(12u, mac.convertResourceId(12));
	// EXPECT_EXIT runs the statement in a child process, so the exit doesn't end the tests that
	// follow.
	EXPECT_EXIT(mac.convertResourceId(1535), ::testing::ExitedWithCode(1), "Wrong resource number 1535 for Mac ITE");
	Saga::Resource dos(nullptr, &Saga::gameDescriptions[kRowIteDosCD]);
	EXPECT_EQ(1538u, dos.convertResourceId(1538));
	Saga::Resource ihnm(nullptr, &Saga::gameDescriptions[kRowIhnm]);
	EXPECT_EQ(1538u, ihnm.convertResourceId(1538));
}

TEST(SagaResource, WrongIdEndsTheProgram) {
	GameBuilder game(kRowIteDosCD);
	Contexts c(game);
	ASSERT_TRUE(c.res.createContexts());
	// No script was put into this game, so id 1 lies outside the script table.
	EXPECT_EXIT(c.load(c.res.findContext(Saga::kFileScript), 1), ::testing::ExitedWithCode(1),
	            "Resource::getResourceData\\(\\) wrong resourceId 1");
}

TEST(SagaResource, ChapterDescription) {
	SagaData::MetaSpec spec;
	// The values are picked to expose a wrong field type: 151 would turn negative in a signed
	// byte, -2 must keep its sign, and 0x12345678 differs in each byte, so a swapped order would
	// show.
	spec.sceneIndex = 151;
	spec.objectCount = -2;
	spec.actorsStrings = 0x12345678;
	spec.songTable = 77;
	spec.protagonistStateCount = 3;
	const std::string bytes = SagaData::makeMetaResource(spec);
	ASSERT_EQ(54u, bytes.size());
	Saga::MetaResource meta;
	ASSERT_TRUE(Saga::Resource::readMetaResource((const byte *)bytes.data(), bytes.size(), meta));
	EXPECT_EQ(151, meta.sceneIndex);
	EXPECT_EQ(-2, meta.objectCount);
	EXPECT_EQ(0x12345678, meta.actorsStringsResourceID);
	EXPECT_EQ(3, meta.protagStatesCount);
	EXPECT_EQ(77, meta.songTableID);
	// At least 50 bytes; what lies past the resource reads as 0.
	ASSERT_TRUE(Saga::Resource::readMetaResource((const byte *)bytes.data(), 50, meta));
	// meta still held 77 from the first call, so the 0 shows that the field is written even when
	// its bytes lie past the given size. The buffer does hold them, which proves that the size is
	// respected.
	EXPECT_EQ(0, meta.songTableID);
	EXPECT_EQ(151, meta.sceneIndex);
	// One byte below the minimum of 50.
	EXPECT_FALSE(Saga::Resource::readMetaResource((const byte *)bytes.data(), 49, meta));
}

} // End of anonymous namespace
