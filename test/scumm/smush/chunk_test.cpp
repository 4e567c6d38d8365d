// SMUSH chunk readers: headers, typed little-endian reads, seeks and sub-chunks from memory
// and from files, and the damaged sizes that must end in a message rather than a loop.
#include "scumm/smush/chunk.h"

#include "smush_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace ScummTest {
namespace chunk_test {

using namespace ScummTestData;

std::vector<byte> bytesOf(const std::string &s) {
	// MemoryChunk is given a bare pointer, so each test keeps this vector alive for as long as it
	// uses the chunk.
	return std::vector<byte>(s.begin(), s.end());
}

TEST(SmushMemoryChunk, HeaderAndLittleEndianValues) {
	std::vector<byte> data = bytesOf(smushChunk("FRME", "\x34\x12\xFE\xFF\x78\x56\x34\x12\x80" + std::string(7, 'x')));
	Scumm::MemoryChunk c(data.data());
	// The type holds the tag with its first letter in the top byte ('F' is 0x46), while the values
	// in the payload are little-endian.
	EXPECT_EQ(c.getType(), 0x46524D45u);
	EXPECT_EQ(c.getSize(), 16u);
	EXPECT_STREQ(Scumm::chunkTypeName(c.getType()), "FRME");
	EXPECT_EQ(c.getWord(), 0x1234);
	// Stepping back lets the same two bytes be read once as unsigned and once as signed.
	c.seek(-2, Scumm::Chunk::seekCurrent);
	EXPECT_EQ(c.getShort(), 0x1234);
	EXPECT_EQ(c.getShort(), -2);
	EXPECT_EQ(c.getDword(), 0x12345678u);
	EXPECT_EQ(c.getChar(), -128);
	// Positions count from the start of the payload, not the header: 2 + 2 + 4 + 1 = 9.
	EXPECT_EQ(c.tell(), 9u);
	c.seek(-1, Scumm::Chunk::seekEnd);
	EXPECT_EQ(c.getByte(), 'x');
	EXPECT_TRUE(c.eos());
}

TEST(SmushMemoryChunk, EmptyChunkRefusesEveryRead) {
	std::vector<byte> data = bytesOf(smushChunk("NONE", ""));
	Scumm::MemoryChunk c(data.data());
	EXPECT_TRUE(c.eos());
	// Offset 0 is also the end of an empty chunk, and seeking to the end is allowed; only reads
	// fail.
	EXPECT_TRUE(c.seek(0, Scumm::Chunk::seekStart));
	EXPECT_TRUE(c.seek(0, Scumm::Chunk::seekEnd));
	byte b[4];
	EXPECT_DEATH(c.read(b, 1), "invalid buffer read request");
	EXPECT_DEATH(c.getByte(), "invalid byte read request");
	EXPECT_DEATH(c.getChar(), "invalid char read request");
	EXPECT_DEATH(c.getShort(), "invalid int16 read request");
	EXPECT_DEATH(c.getWord(), "invalid word read request");
	EXPECT_DEATH(c.getDword(), "invalid dword read request");
}

TEST(SmushMemoryChunk, SeeksOutsideTheDataAreFatal) {
	std::vector<byte> data = bytesOf(smushChunk("DATA", "abcd"));
	struct Case {
		int32 delta;
		int direction;
		const char *message;
	} cases[] = {
	    {-1, Scumm::Chunk::seekStart, "invalid seek request"},
	    {1, Scumm::Chunk::seekEnd, "invalid seek request"},
	    {-5, Scumm::Chunk::seekEnd, "invalid seek request"},
	    {5, Scumm::Chunk::seekStart, "invalid seek request : 5 > 4 \\(delta == 5\\)"},
	    {-2, Scumm::Chunk::seekCurrent, "invalid seek request : -1 > 4 \\(delta == -2\\)"},
	};
	for (const Case &c : cases) {
		Scumm::MemoryChunk chunk(data.data());
		// This moves the position to 1, so the seekCurrent case lands on 1 - 2 = -1. A target
		// below zero gets the same message as one past the end.
		chunk.getByte();
		EXPECT_DEATH(chunk.seek(c.delta, c.direction), c.message) << c.delta << " " << c.direction;
	}
	Scumm::MemoryChunk chunk(data.data());
	byte b[4];
	// A read of zero bytes is fatal even with data left, so callers must skip empty reads
	// themselves.
	EXPECT_DEATH(chunk.read(b, 0), "invalid buffer read request");
	// The offset equal to the size is the last one a seek may reach.
	EXPECT_TRUE(chunk.seek(4, Scumm::Chunk::seekStart));
	EXPECT_TRUE(chunk.seek(-4, Scumm::Chunk::seekEnd));
	EXPECT_EQ(chunk.tell(), 0u);
}

TEST(SmushMemoryChunk, SubChunksFollowEachOtherWithoutPadding) {
	std::vector<byte> data = bytesOf(smushChunk("ANIM", smushChunk("ONE ", "abc") + smushChunk("TWO ", "de")));
	Scumm::MemoryChunk c(data.data());
	// The caller owns the reader that subBlock returns.
	std::unique_ptr<Scumm::Chunk> one(c.subBlock());
	EXPECT_STREQ(Scumm::chunkTypeName(one->getType()), "ONE ");
	EXPECT_EQ(one->getSize(), 3u);
	// The parent has already moved past the whole sub-chunk, 8 + 3 = 11, though nothing was read
	// from it. An odd size gets no padding byte.
	EXPECT_EQ(c.tell(), 11u);
	std::unique_ptr<Scumm::Chunk> two(c.subBlock());
	EXPECT_EQ(two->getByte(), 'd');
	EXPECT_TRUE(c.eos());
}

// A sub-chunk's header or size that passes its parent's end ends the program; sizes near
// 4 GB used to wrap the parent's advance and loop a frame forever.
TEST(SmushMemoryChunk, SubChunksPastTheParentAreFatal) {
	struct Case {
		const char *name;
		// In 32 bits, 8 header bytes plus 0xFFFFFFF8 make 0, which would leave the parent where it
		// was, and plus 0xFFFFFFF0 they make -8, which would move it backwards.
		std::string payload;
	} cases[] = {
	    {"size past the end", smushChunkWithSize("SUB ", 5, "abcd")},
	    {"header cut", std::string("SUB \0\0", 6)},
	    {"size 0xFFFFFFF8", smushChunkWithSize("SUB ", 0xFFFFFFF8u, "abcd")},
	    {"size 0xFFFFFFF0", smushChunkWithSize("SUB ", 0xFFFFFFF0u, "abcd")},
	};
	for (const Case &c : cases) {
		std::vector<byte> data = bytesOf(smushChunk("PAR ", c.payload));
		Scumm::MemoryChunk parent(data.data());
		EXPECT_DEATH(delete parent.subBlock(), "invalid seek request") << c.name;
	}
	EXPECT_DEATH(Scumm::MemoryChunk(nullptr), "Chunk\\(\\) called with NULL pointer");
}

class SmushFileChunk : public SmushFixture {};

// Readers of one file share its position: a parent read after a sub-chunk reads where
// the sub-chunk stopped until reseek puts it back.
TEST_F(SmushFileChunk, SubChunksShareTheFilePosition) {
	startGame();
	// The sub-chunk fills payload offsets 0 to 11, so the parent's own four bytes stand at 12 to
	// 15.
	writeFile("tree.san", smushChunk("ANIM", smushChunk("SUB ", "\x01\x02\x03\x04") + "\x10\x20\x30\x40"));
	Scumm::FileChunk parent("tree.san");
	EXPECT_STREQ(Scumm::chunkTypeName(parent.getType()), "ANIM");
	EXPECT_EQ(parent.getSize(), 16u);
	std::unique_ptr<Scumm::Chunk> sub(parent.subBlock());
	EXPECT_EQ(sub->getDword(), 0x04030201u);
	EXPECT_EQ(parent.getWord(), 0x2010); // the file stood after the sub-chunk's data
	// The word read moved the parent from 12 to 14. Seek takes it back to 12, and reseek then puts
	// the shared file there.
	parent.seek(-2, Scumm::Chunk::seekCurrent);
	parent.reseek();
	EXPECT_EQ(parent.getShort(), 0x2010);
	parent.seek(12, Scumm::Chunk::seekStart);
	parent.reseek();
	EXPECT_EQ(parent.getByte(), 0x10);
	// With no other reader in between, reseek changes nothing: the next byte is the one at 13.
	parent.reseek();
	EXPECT_EQ(parent.getChar(), 0x20);
	EXPECT_EQ(parent.tell(), 14u);
	byte rest[2];
	EXPECT_TRUE(parent.read(rest, 2));
	EXPECT_EQ(rest[1], 0x40);
	// The payload's 16 bytes are used up, and every typed read checks that before it touches the
	// file.
	EXPECT_DEATH(parent.getByte(), "invalid byte read request");
	EXPECT_DEATH(parent.getWord(), "invalid word read request");
	EXPECT_DEATH(parent.getDword(), "invalid dword read request");
}

TEST_F(SmushFileChunk, DamagedFilesAreRefused) {
	Scumm::ScummEngine *e = startGame();
	withoutConsole(e);
	// Three kinds of damage: a size of 100 with 4 bytes behind it, a file shorter than one header,
	// and a sound outer chunk around a sub-chunk whose size wraps.
	writeFile("long.san", smushChunkWithSize("ANIM", 100, "abcd"));
	writeFile("short.san", "ANI");
	writeFile("wrap.san", smushChunk("ANIM", smushChunkWithSize("FRME", 0xFFFFFFF8u, "")));
	EXPECT_DEATH(Scumm::FileChunk("missing.san"), "FileChunk: Unable to open file missing.san");
	EXPECT_DEATH(Scumm::FileChunk("long.san"), "passes the end of long.san");
	EXPECT_DEATH(Scumm::FileChunk("short.san"), "short.san has no chunk at offset 0");
	// The outer chunk opens normally here; the error comes only when subBlock meets the inner
	// size, so both steps go into one death test.
	EXPECT_DEATH(
	    {
		    Scumm::FileChunk c("wrap.san");
		    delete c.subBlock();
	    },
	    "invalid seek request");
}

} // End of namespace chunk_test
} // End of namespace ScummTest
