// MD5 digests: the standard test vectors, split input and digests of files.
#include "common/md5.h"

#include "common/file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each byte gives its high four bits first, so 0xd4 becomes "d4". The digits are lower case to
// match the expected strings, which are compared as text.
std::string hex(const byte digest[16]) {
	static const char digits[] = "0123456789abcdef";
	std::string s;
	for (int i = 0; i < 16; i++) {
		s += digits[digest[i] >> 4];
		s += digits[digest[i] & 15];
	}
	return s;
}

// Digests a whole string with a single md5_add between md5_begin and md5_end. The split and file
// tests use the result as their reference. The length comes from data.size(), so zero bytes inside
// the data count too.
std::string md5Of(const std::string &data) {
	Common::MD5Context ctx;
	byte digest[16];
	md5_begin(&ctx);
	md5_add(&ctx, (const byte *)data.data(), (uint32)data.size());
	md5_end(&ctx, digest);
	return hex(digest);
}

// Bytes that never repeat with a short period, so a wrong offset shows in the digest.
std::string patterned(size_t size) {
	std::string s(size, 0);
	// The fixed start value gives the same bytes on every run, so two calls with one size can be
	// compared.
	uint32 x = 12345;
	for (size_t i = 0; i < size; i++) {
		x = x * 1103515245 + 12345;
		// Bits 16 to 23 are taken because the low bits of such a generator repeat quickly: bit 0
		// just alternates.
		s[i] = (char)(x >> 16);
	}
	return s;
}

TEST(MD5, StandardTestVectors) {
	struct Case {
		const char *input;
		const char *digest;
	} cases[] = {
	    {"", "d41d8cd98f00b204e9800998ecf8427e"},
	    {"a", "0cc175b9c0f1b6a831c399e269772661"},
	    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
	    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
	    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
	    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
	    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
	     "57edf4a22be3c955ac49da2e2107b67a"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(md5Of(c.input), c.digest) << "\"" << c.input << "\"";
}

// MD5 appends one 0x80 byte and an 8-byte length. With 55 bytes that makes 55 + 1 + 8 = 64,
// exactly one block; with 56 the length no longer fits and a second block is needed.
TEST(MD5, PaddingBoundaries) {
	// Lengths around the 56-byte padding limit and the 64-byte block.
	struct Case {
		size_t length;
		const char *digest;
	} cases[] = {
	    {55, "ef1772b6dff9a122358552954ad0df65"},
	    {56, "3b0c8ac703f828b04c6c197006d17218"},
	    {63, "b06521f39153d618550606be297466d5"},
	    {64, "014842d480b571495a4a0363793f7367"},
	    {65, "c743a45e0d2e6a95cb859adae0248435"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(md5Of(std::string(c.length, 'a')), c.digest) << c.length << " bytes";
}

TEST(MD5, AnySplitGivesTheSameDigest) {
	const std::string data = patterned(5000);
	const std::string whole = md5Of(data);
	const uint32 steps[] = {1, 3, 63, 64, 65, 127, 1000};
	for (uint32 step : steps) {
		Common::MD5Context ctx;
		byte digest[16];
		md5_begin(&ctx);
		size_t at = 0;
		// Vary the piece size so the buffer holds every possible fill.
		for (uint32 k = 0; at < data.size(); k++) {
			// The piece grows by 0 to 6 bytes in turn, so step 63 gives pieces of 63 to 69 bytes,
			// on both sides of the 64-byte block.
			uint32 n = step + k % 7;
			// The last piece is cut to what is left. The loop condition keeps at below the size,
			// so the subtraction cannot wrap.
			if (n > data.size() - at)
				n = (uint32)(data.size() - at);
			md5_add(&ctx, (const byte *)data.data() + at, n);
			// An empty piece after each real one must leave the running state as it was.
			md5_add(&ctx, (const byte *)data.data(), 0);
			at += n;
		}
		md5_end(&ctx, digest);
		EXPECT_EQ(hex(digest), whole) << "pieces of about " << step;
	}
}

TEST(MD5, ByteCountCarriesIntoTheHighWord) {
	Common::MD5Context ctx;
	md5_begin(&ctx);
	// Puts the low word of the byte count 16 short of wrapping. Adding 32 bytes gives 0x100000010,
	// so 0x10 stays in the low word and 1 carries into the high one.
	ctx.total[0] = 0xFFFFFFF0;
	const byte data[32] = {0};
	md5_add(&ctx, data, 32);
	EXPECT_EQ(ctx.total[0], 0x10u);
	EXPECT_EQ(ctx.total[1], 1u);
}

class MD5FileTest : public testing::Test {
protected:
	// The default directories are shared by the whole process. Clearing them before and after each
	// test keeps an entry added by one test from helping another find its file.
	void SetUp() override { Common::File::resetDefaultDirectories(); }
	void TearDown() override { Common::File::resetDefaultDirectories(); }

	// Returns "failed" when md5_file reports failure. That can never equal a 32-digit digest, so a
	// table comparison shows the failure directly. A length of 0 asks for the whole file.
	std::string fileDigest(const char *name, uint32 length, const char *directory) {
		byte digest[16];
		memset(digest, 0, sizeof(digest));
		if (!md5_file(name, digest, directory, length))
			return "failed";
		return hex(digest);
	}

	TestSupport::TempDir _dir;
};

TEST_F(MD5FileTest, FirstBytesOfAFile) {
	// The file runs 3000 bytes past 1048576, so digesting the first 1048576 bytes and digesting
	// the whole file must give different results.
	const std::string data = patterned(1048576 + 3000);
	_dir.writeFile("big.dat", data);
	_dir.writeFile("abc.txt", "abc");
	_dir.writeFile("empty.dat", "");
	const char *dir = _dir.path().c_str();

	struct Case {
		const char *name;
		uint32 length;
		std::string expected;
	} cases[] = {
	    {"abc.txt", 0, "900150983cd24fb0d6963f7d28e17f72"},
	    {"ABC.TXT", 0, "900150983cd24fb0d6963f7d28e17f72"},
	    {"abc.txt", 2, md5Of("ab")},
	    // A file shorter than the length asked for is digested whole.
	    {"abc.txt", 5000, "900150983cd24fb0d6963f7d28e17f72"},
	    {"empty.dat", 0, "d41d8cd98f00b204e9800998ecf8427e"},
	    {"empty.dat", 100, "d41d8cd98f00b204e9800998ecf8427e"},
	    {"big.dat", 0, md5Of(data)},
	    {"big.dat", 1048576, md5Of(data.substr(0, 1048576))},
	    {"big.dat", 999, md5Of(data.substr(0, 999))},
	    {"big.dat", 1000, md5Of(data.substr(0, 1000))},
	    {"big.dat", 1001, md5Of(data.substr(0, 1001))},
	    {"big.dat", 2000, md5Of(data.substr(0, 2000))},
	    {"big.dat", 1, md5Of(data.substr(0, 1))},
	    {"big.dat", (uint32)data.size() + 1, md5Of(data)},
	};
	for (const Case &c : cases)
		EXPECT_EQ(fileDigest(c.name, c.length, dir), c.expected) << c.name << " length " << c.length;
}

TEST_F(MD5FileTest, FoundThroughTheSearchPath) {
	_dir.writeFile("game/RESOURCE.001", "abc");
	EXPECT_EQ(fileDigest("resource.001", 0, _dir.file("game").c_str()), "900150983cd24fb0d6963f7d28e17f72");
	// Added only after the first check, so that one has to succeed through its directory argument
	// alone. The next call passes no directory and depends on this entry.
	Common::File::addDefaultDirectory(_dir.file("game").c_str());
	EXPECT_EQ(fileDigest("resource.001", 0, nullptr), "900150983cd24fb0d6963f7d28e17f72");
	// The full path as the name, no directory.
	EXPECT_EQ(fileDigest(_dir.file("game/RESOURCE.001").c_str(), 0, nullptr), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(MD5FileTest, MissingFileWarnsAndLeavesTheDigest) {
	byte digest[16];
	// A known fill shows whether a failed call writes to the digest: all 16 bytes must still be
	// 0xAA afterwards.
	memset(digest, 0xAA, sizeof(digest));
	testing::internal::CaptureStderr();
	EXPECT_FALSE(md5_file("nope.bin", digest, _dir.path().c_str()));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: md5_file couldn't open 'nope.bin'!\n");
	for (byte b : digest)
		EXPECT_EQ(b, 0xAA);
}

} // End of anonymous namespace
