// PAK archives and the file lookup: directories of every ending, damaged directories,
// short reads, loose files before archives, the archive lists.
#include "kyra/resource.h"

#include "common/file.h"
#include "kyra_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

using KyraTest::Bytes;
using KyraTest::PakWriter;

// Writes small PAK archives and game folders into temporary directories, then reads members back
// through the archive class and through the engine's resource lookup. The archive tests open files
// by bare name, which works because SetUp makes the temporary folder a default search directory.
// That directory list is static state, so it is cleared before and after each test. The later
// tests put loose files and archives side by side in a game folder before the engine is made, then
// check which copy a lookup returns.
class PakTest : public testing::Test {
protected:
	void SetUp() override {
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory((_dir.path() + "/").c_str());
	}
	void TearDown() override { Common::File::resetDefaultDirectories(); }
	void write(const std::string &name, const Bytes &data) { KyraTest::writeFile(_dir.file(name), data); }
	// Null comes back as the text "<null>", so a failed read can't be mistaken for an empty
	// member. The buffer belongs to the caller and is released with free, not delete.
	std::string read(Kyra::PAKFile &pak, const char *name) {
		uint8 *d = pak.getFile(name);
		if (!d)
			return "<null>";
		std::string s((const char *)d, pak.getFileSize(name));
		free(d);
		return s;
	}
	TestSupport::TempDir _dir;
};

TEST_F(PakTest, DirectoryEndings) {
	// The same two members must come back whichever way the directory is closed, so the size of
	// the last one can't depend on one kind of ending.
	for (PakWriter::Ending ending : {PakWriter::kEndZero, PakWriter::kEndSize, PakWriter::kEndEmptyName}) {
		PakWriter w;
		w.add("ONE.TXT", KyraTest::toBytes("first"));
		w.add("two.bin", KyraTest::toBytes("second!"));
		write("A.PAK", w.build(ending));
		Kyra::PAKFile pak("A.PAK");
		ASSERT_TRUE(pak.isOpen()) << ending;
		EXPECT_EQ(pak.chunks().size(), 2) << ending;
		// The lookups use the opposite case to the stored names, as matching ignores case.
		EXPECT_EQ(read(pak, "one.txt"), "first") << ending;
		EXPECT_EQ(read(pak, "TWO.BIN"), "second!") << ending;
		// Size 0 alone doesn't tell an absent member from an empty one; the null from getFile
		// does.
		EXPECT_EQ(pak.getFileSize("three"), 0u);
		EXPECT_EQ(pak.getFile("three"), nullptr);
	}
}

TEST_F(PakTest, TwoMembersAtSixteenAndThirty) {
	// Offsets 16 and 30 in a 40-byte archive give sizes 14 and 10.
	Bytes b;
	KyraTest::putLE32(b, 16);
	for (char c : std::string("AB"))
		b.push_back((uint8_t)c);
	b.push_back(0);
	KyraTest::putLE32(b, 30);
	b.push_back('C');
	b.push_back(0);
	// AB ends where C starts, 30 - 16 = 14. The zero closes the list, so C runs to the end of the
	// file, 40 - 30 = 10.
	KyraTest::putLE32(b, 0);
	b.resize(40, 'x');
	write("B.PAK", b);
	Kyra::PAKFile pak("B.PAK");
	EXPECT_EQ(pak.getFileSize("AB"), 14u);
	EXPECT_EQ(pak.getFileSize("C"), 10u);
}

TEST_F(PakTest, EmptyMemberAndMissingArchive) {
	PakWriter w;
	w.add("EMPTY", Bytes());
	w.add("FULL", KyraTest::toBytes("data"));
	write("C.PAK", w.build());
	Kyra::PAKFile pak("C.PAK");
	// An empty member still yields a buffer that has to be freed. getNonEmptyFile gives null both
	// for an empty member and for an absent one, so its callers need a single check.
	uint8 *empty = pak.getFile("EMPTY");
	EXPECT_NE(empty, nullptr) << "an empty member is a buffer, not null";
	free(empty);
	EXPECT_EQ(pak.getNonEmptyFile("EMPTY"), nullptr);
	EXPECT_EQ(pak.getNonEmptyFile("NONE"), nullptr);
	uint8 *full = pak.getNonEmptyFile("FULL");
	ASSERT_NE(full, nullptr);
	free(full);

	Kyra::PAKFile missing("NOWHERE.PAK");
	EXPECT_FALSE(missing.isOpen());
	EXPECT_TRUE(missing.chunks().isEmpty());
}

// Damaged directories end at their first bad entry; what came before stays readable.
TEST_F(PakTest, DamagedDirectoriesEndAtTheBadEntry) {
	struct Case {
		const char *what;
		Bytes file;
		size_t chunks;
	};
	// Builds a directory as the first offset followed by name and offset pairs. The number beside
	// a name is the offset after it, so it is where that member ends and the next one starts: with
	// first 20 and GOOD 30, GOOD covers bytes 20 to 29.
	auto dir = [](std::initializer_list<std::pair<const char *, uint32_t>> entries, uint32_t first, size_t pad) {
		Bytes b;
		KyraTest::putLE32(b, first);
		for (const auto &e : entries) {
			for (const char *p = e.first; *p; ++p)
				b.push_back((uint8_t)*p);
			b.push_back(0);
			KyraTest::putLE32(b, e.second);
		}
		b.resize(b.size() + pad, 'z');
		return b;
	};
	// GOOD covers bytes 4 to 7 and has its full end offset, so it survives; N has a name but only
	// half of its offset.
	Bytes cutOffset = dir({{"GOOD", 8}}, 4, 0);
	cutOffset.push_back('N');
	cutOffset.push_back(0);
	cutOffset.push_back(1); // two bytes of an offset
	cutOffset.push_back(0);
	const Case cases[] = {
		{"offset past the file", dir({{"GOOD", 30}, {"BAD", 5000}}, 20, 20), 1},
		{"end below start", dir({{"GOOD", 30}, {"BAD", 25}}, 20, 20), 1},
		{"first offset past the file", dir({{"BAD", 30}}, 900, 10), 0},
		{"offset cut short", cutOffset, 1},
		{"name to the end", KyraTest::toBytes(std::string("\x10\0\0\0NAMEWITHOUTEND", 19)), 0},
		{"three bytes", KyraTest::toBytes(std::string("\x10\0\0", 3)), 0},
	};
	for (const Case &c : cases) {
		write("D.PAK", c.file);
		Kyra::PAKFile pak("D.PAK");
		// Damage doesn't make the archive count as closed, even when no entry could be kept.
		EXPECT_TRUE(pak.isOpen()) << c.what;
		EXPECT_EQ(pak.chunks().size(), c.chunks) << c.what;
		// The sum is taken in 64 bits so that a huge start or size can't wrap to a small number
		// and pass.
		for (const Kyra::PakChunk *chunk : pak.chunks())
			EXPECT_LE((uint64_t)chunk->_start + chunk->_size, c.file.size()) << c.what;
	}
}

TEST_F(PakTest, AMemberCutByATruncatedFileReadsAsNothing) {
	PakWriter w;
	w.add("A", Bytes(100, 'a'));
	w.add("B", Bytes(100, 'b'));
	write("E.PAK", w.build());
	Kyra::PAKFile pak("E.PAK");
	// The cut comes after opening, so the directory still lists both members at full size. A ends
	// before byte 150, while B would need more than 200 bytes of file; a short read must give
	// null, not a partly filled buffer.
	ASSERT_EQ(truncate(_dir.file("E.PAK").c_str(), 150), 0);
	EXPECT_EQ(pak.getFile("B"), nullptr);
	uint8 *a = pak.getFile("A");
	ASSERT_NE(a, nullptr);
	free(a);
}

// A directory longer than the first block read is still read whole.
TEST_F(PakTest, LongDirectory) {
	PakWriter w;
	// Each entry takes 16 to 19 bytes, so the directory comes to about 37 KB.
	for (int i = 0; i < 2000; ++i)
		w.add("MEMBER" + std::to_string(i) + ".DAT", Bytes(3, (uint8_t)i));
	write("F.PAK", w.build());
	Kyra::PAKFile pak("F.PAK");
	EXPECT_EQ(pak.chunks().size(), 2000u);
	// The fill byte is the index cut to 8 bits: 1999 - 7 * 256 = 207.
	EXPECT_EQ(read(pak, "MEMBER1999.DAT"), std::string(3, (char)(uint8_t)1999));
}

class ResourceTest : public KyraTest::EngineFixture {};

TEST_F(ResourceTest, LooseFilesComeBeforeArchivesAndArchivesInOrder) {
	writeGame(KyraTest::floppyEdition());
	PakWriter first, second;
	first.add("SAME.TXT", KyraTest::toBytes("archive"));
	first.add("ONLY.TXT", KyraTest::toBytes("first"));
	second.add("ONLY.TXT", KyraTest::toBytes("second"));
	KyraTest::writeFile(_game.file("A_E.PAK"), first.build());
	KyraTest::writeFile(_game.file("DAT.PAK"), second.build());
	KyraTest::writeFile(_game.file("SAME.TXT"), KyraTest::toBytes("loose"));
	KyraTest::writeFile(_game.file("EMPTY.TXT"), Bytes());
	Kyra::KyraEngine *vm = makeEngine();
	Kyra::Resource *res = vm->resource();
	// The size comes back through the pointer. Freeing a null result is harmless, so both outcomes
	// share one path.
	auto text = [&](const char *name) {
		uint32 size = 0;
		uint8 *d = res->fileData(name, &size);
		std::string s = d ? std::string((const char *)d, size) : "<null>";
		free(d);
		return s;
	};
	EXPECT_EQ(text("same.txt"), "loose");
	EXPECT_EQ(text("ONLY.TXT"), "first");
	// An empty loose file reads like a missing one here, unlike PAKFile::getFile, which returns a
	// buffer for an empty member.
	EXPECT_EQ(text("EMPTY.TXT"), "<null>");
	EXPECT_EQ(text("NONE.TXT"), "<null>");
	EXPECT_TRUE(res->isInPakList("a_e.pak"));
	EXPECT_FALSE(res->isInPakList("WSA1.PAK")) << "a missing archive of the list is skipped";

	// Both archives hold ONLY.TXT; with the earlier one gone the lookup falls through to DAT.PAK.
	res->unloadPakFile("A_E.PAK");
	EXPECT_EQ(text("ONLY.TXT"), "second");
	// Unloading a name that isn't in the list must be harmless.
	res->unloadPakFile("NOT.PAK");
	EXPECT_TRUE(res->loadPakFile("A_E.PAK"));
	// The second load succeeds without adding another entry, as the count below proves; a
	// duplicate would outlive a single unload.
	EXPECT_TRUE(res->loadPakFile("A_E.PAK"));
	int count = 0;
	for (const Kyra::PakFileEntry &e : res->pakFiles())
		count += !strcmp(e._filename, "A_E.PAK");
	EXPECT_EQ(count, 1);
	EXPECT_TRUE(res->loadPakFile("ABSENT.PAK")) << "kept empty under its name";
	EXPECT_TRUE(res->isInPakList("ABSENT.PAK"));
}

TEST_F(ResourceTest, ArchiveListsOfTheEditions) {
	EXPECT_EQ(Kyra::Resource::kFloppyPakFilesCount, 13);
	EXPECT_EQ(Kyra::Resource::kCDPakFilesCount, 137);
	EXPECT_STREQ(Kyra::Resource::kCDPakFiles[136], "CHAPTER1.VRM");
	writeGame(KyraTest::cdEdition());
	Kyra::KyraEngine *vm = makeEngine();
	EXPECT_TRUE(vm->resource()->isInPakList("GEMCUT.PAK"));
	EXPECT_TRUE(vm->resource()->isInPakList("STARTUP.PAK"));
	// The CD list has 137 names, but just the two archives found in the built folder are kept.
	EXPECT_EQ(vm->resource()->pakFiles().size(), 2u);
}

TEST_F(ResourceTest, TheDemoOpensNoArchive) {
	writeGame(KyraTest::demoEdition());
	// The archive is one that the floppy edition opens, so the empty list shows that the demo
	// ignores archives, not that none was there.
	KyraTest::writeFile(_game.file("A_E.PAK"), PakWriter().build());
	Kyra::KyraEngine *vm = makeEngine();
	EXPECT_TRUE(vm->resource()->pakFiles().isEmpty());
}

} // End of anonymous namespace
