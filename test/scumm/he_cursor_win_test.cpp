// HE cursors from Windows executables: NE and PE resource trees, group cursors rebuilt and
// converted (bit counts, bottom-up and top-down rows, empty members), cursors by number or
// name in any language, and the faults of broken executables.
#include "common/endian.h"
#include "scumm/resource_v7he.h"
#include "scumm/scumm_he.h"
#include "scumm_fixture.h"
#include "support/scumm/executables.h"

#include <cstring>
#include <functional>

namespace ScummTest {
namespace he_cursor_win_test {

using ScummTestData::WinCursorPicture;
using ScummTestData::WinResource;

// The two NE forms differ in the alignment shift of the resource table: with shift 4 offsets count
// units of 16 bytes, with shift 0 single bytes.
enum Format { kNE, kNEShift0, kPE };
const char *formatName(Format f) {
	return f == kPE ? "PE" : f == kNE ? "NE" : "NE shift 0";
}

std::string program(Format f, const std::vector<WinResource> &res) {
	return f == kPE ? ScummTestData::peExecutable(res) : ScummTestData::neExecutable(res, f == kNE ? 4 : 0);
}

// A diagonal-ish pattern that tells rows and columns apart.
WinCursorPicture pattern(int w, int h, int bits, uint32_t setValue = 1) {
	// Columns step by 3 and rows by 5 modulo 7, so swapping x and y changes the picture: (3, 1)
	// gives 14 % 7 = 0 and is set, (1, 3) gives 18 % 7 = 4 and is clear. The unequal hotspot
	// numbers catch a swap in the same way.
	WinCursorPicture p =
	    WinCursorPicture::make(w, h, bits, [&](int x, int y) { return (x * 3 + y * 5) % 7 < 3 ? setValue : 0u; });
	p.hotX = 3;
	p.hotY = 9;
	return p;
}

// Any value but zero becomes 15 and zero becomes 255, whatever the bit count. That is why colour
// cursors can be checked with the same function as monochrome ones.
std::vector<byte> expected(const WinCursorPicture &p) {
	std::vector<byte> out;
	for (uint32_t v : p.values)
		out.push_back(v ? 15 : 255);
	return out;
}

// Writes the executable before creating the engine and keeps the extractor the engine chose. A
// broken executable does not stop start, since its contents matter only once a cursor is asked
// for.
class HECursorWin : public ScummFixture {
protected:
	// The puttzoo engine with the program as its executable.
	Scumm::Win32ResExtractor *start(const std::string &exe, const char *exeName = "puttzoo.he3") {
		_game->writeFile("puttzoo.he0", "x");
		// A null name leaves the executable out altogether, which is not the same as an empty
		// file.
		if (exeName)
			_game->writeFile(exeName, exe);
		e = static_cast<Scumm::ScummEngine_v70he *>(create("puttzoo"));
		EXPECT_NE(e, nullptr);
		withoutConsole(e);
		ext = dynamic_cast<Scumm::Win32ResExtractor *>(e->_resExtractor);
		EXPECT_NE(ext, nullptr);
		return ext;
	}
	// The text names the case in each failure message, since most callers run through a table of
	// cases.
	void expectCursor(const WinCursorPicture &p, const char *what) {
		EXPECT_EQ(_system->cursorW, (uint)p.width) << what;
		EXPECT_EQ(_system->cursorH, (uint)p.height) << what;
		EXPECT_EQ(_system->cursor, expected(p)) << what;
		EXPECT_EQ(_system->cursorHotspotX, p.hotX) << what;
		EXPECT_EQ(_system->cursorHotspotY, p.hotY) << what;
	}

	Scumm::ScummEngine_v70he *e = nullptr;
	Scumm::Win32ResExtractor *ext = nullptr;
};

TEST_F(HECursorWin, AMonochromeCursorInEachFormat) {
	for (Format f : {kNE, kNEShift0, kPE}) {
		std::vector<WinResource> res;
		const WinCursorPicture p = pattern(32, 32, 1);
		ScummTestData::addWinCursorGroup(res, 5, {p}, 20);
		// A second group of another size stands beside the wanted one, so taking the wrong group
		// shows in the width at once.
		ScummTestData::addWinCursorGroup(res, 6, {pattern(16, 16, 1)}, 30);
		start(program(f, res));
		e->setCursorFromImg(5, (uint)-1, 1);
		expectCursor(p, formatName(f));
		// The cache entry is asserted before it is read. A monochrome cursor is cached without a
		// palette.
		ASSERT_NE(ext->lookupCachedCursor(5), nullptr);
		EXPECT_EQ(ext->lookupCachedCursor(5)->colors, nullptr);
		_engine.reset();
	}
}

TEST_F(HECursorWin, ColourBitCountsSetEveryNonZeroPixel) {
	// Set values whose low bits are clear catch reading the wrong bytes of a pixel.
	const struct {
		int bits;
		uint32_t value;
	} cases[] = {{2, 2}, {4, 8}, {8, 0x80}, {16, 0x100}, {24, 0x10000}, {32, 0x1000000}};
	for (const auto &c : cases) {
		for (Format f : {kNE, kPE}) {
			std::vector<WinResource> res;
			// Width and height differ, so mixing them up is noticed. With 32 bits the value
			// 0x1000000 sets only the highest of the four bytes, which a reader of the first three
			// would take for zero.
			const WinCursorPicture p = pattern(32, 24, c.bits, c.value);
			ScummTestData::addWinCursorGroup(res, 2, {p}, 1);
			start(program(f, res));
			ext->setCursor(2);
			// The temporary string lives until the call returns, so passing its c_str() is fine
			// here.
			expectCursor(p, (std::to_string(c.bits) + " bits " + formatName(f)).c_str());
			_engine.reset();
		}
	}
}

TEST_F(HECursorWin, TopDownRowsAreNotFlipped) {
	// Row 0 is full and row 7 has only pixel 7 set. Read upside down, pixel 0 would be 255 and
	// pixel 7 * 16 would be 15, the reverse of what is checked below.
	WinCursorPicture p = WinCursorPicture::make(16, 8, 1, [](int x, int y) { return y == 0 || x == y ? 1u : 0u; });
	p.topDown = true;
	std::vector<WinResource> res;
	ScummTestData::addWinCursorGroup(res, 3, {p}, 1);
	start(program(kPE, res));
	ext->setCursor(3);
	expectCursor(p, "top down");
	EXPECT_EQ(_system->cursor[0], 15);
	EXPECT_EQ(_system->cursor[7 * 16], 255);
}

TEST_F(HECursorWin, EmptyMembersAreLeftOut) {
	WinCursorPicture empty;
	empty.empty = true;
	const WinCursorPicture p = pattern(32, 32, 1);
	std::vector<WinResource> res;
	// The empty picture is member 10 and the real one member 11, so the rebuilding has to go on
	// past a member without data.
	ScummTestData::addWinCursorGroup(res, 4, {empty, p}, 10);
	start(program(kNE, res));
	byte *buf = nullptr;
	const int size = ext->extractResource(4, &buf);
	// The size is asserted before the fields are read, the last of which ends at byte 24. The
	// header takes 8 bytes and the image's entry begins there, with its width at 8, hotspot at 12,
	// length at 16 and offset at 20.
	ASSERT_GT(size, 24 + 16);
	EXPECT_EQ(READ_LE_UINT16(buf + 2), 2); // a cursor file
	EXPECT_EQ(READ_LE_UINT16(buf + 4), 1); // one image
	EXPECT_EQ(buf[8], 32);                 // width
	EXPECT_EQ(buf[9], 32);                 // half the group's height
	EXPECT_EQ(READ_LE_UINT16(buf + 12), 3); // hotspot
	EXPECT_EQ(READ_LE_UINT16(buf + 14), 9);
	EXPECT_EQ(READ_LE_UINT32(buf + 20), 8u + 16 + 16); // the first image 16 bytes behind the list
	// Offset and length of the single image add up to the whole buffer, so nothing of the empty
	// member is left behind it.
	EXPECT_EQ((uint32)size, READ_LE_UINT32(buf + 20) + READ_LE_UINT32(buf + 16));
	delete[] buf;
	ext->setCursor(4);
	expectCursor(p, "after an empty member");
}

TEST_F(HECursorWin, SeveralImagesLeaveTheLast) {
	// The two images differ in size, depth and set value, so showing the first one would fail on
	// the width already.
	const WinCursorPicture a = pattern(16, 16, 1), b = pattern(32, 32, 4, 5);
	std::vector<WinResource> res;
	ScummTestData::addWinCursorGroup(res, 8, {a, b}, 40);
	start(program(kPE, res));
	ext->setCursor(8);
	expectCursor(b, "last image");
}

TEST_F(HECursorWin, CursorsByNumberOrNameInAnyLanguage) {
	const WinCursorPicture p = pattern(16, 16, 1);
	// Names are compared as text: cursor 5 is found under the name "5" but not under "05",
	// although both read as the number five. The language of the resource plays no part.
	const struct {
		const char *what;
		std::string name;
		uint16_t language;
		bool found;
	} cases[] = {
	    {"numbered", "", 0x409, true},     {"German", "", 0x407, true}, {"neutral language", "", 0, true},
	    {"named 5", "5", 0x409, true},     {"named 05", "05", 0x409, false}, {"named five", "five", 0x409, false},
	};
	for (const auto &c : cases) {
		for (Format f : {kNE, kPE}) {
			std::vector<WinResource> res;
			ScummTestData::addWinCursorGroup(res, 1, {pattern(8, 8, 1)}, 1); // the cursor shown before
			ScummTestData::addWinCursorGroup(res, 5, {p}, 20, c.language, c.name);
			start(program(f, res));
			// The 8 by 8 cursor is shown first. If cursor 5 is not found, that is no fatal error:
			// the width stays 8 and nothing is cached for 5.
			ext->setCursor(1);
			ext->setCursor(5);
			const std::string what = std::string(c.what) + " " + formatName(f);
			if (c.found) {
				expectCursor(p, what.c_str());
			} else {
				EXPECT_EQ(_system->cursorW, 8u) << what;
				EXPECT_EQ(ext->lookupCachedCursor(5), nullptr) << what;
			}
			_engine.reset();
		}
	}
}

TEST_F(HECursorWin, TypesByNameOrNumberText) {
	std::vector<WinResource> res;
	ScummTestData::addWinCursorGroup(res, 7, {pattern(16, 16, 1)}, 1);
	WinResource named;
	named.typeName = "MYDATA";
	named.name = "ABOUT";
	named.data = "hello";
	res.push_back(named);
	start(program(kPE, res));
	byte *buf = nullptr;
	// The three texts all lead to the type number 12, by its known name or as a number with or
	// without the dash.
	for (const char *type : {"group_cursor", "-12", "12"}) {
		EXPECT_GT(ext->extractNamedResource(type, "7", &buf), 0) << type;
		delete[] buf;
	}
	// Only group cursors and icons are rebuilt; other types give nothing.
	EXPECT_EQ(ext->extractNamedResource("MYDATA", "ABOUT", &buf), 0);
	EXPECT_EQ(ext->extractNamedResource("+MYDATA", "+ABOUT", &buf), 0);
	EXPECT_EQ(ext->extractNamedResource("cursor", "-1", &buf), 0);
	// After the loop buf still held a freed address, so null here shows that a call that gives
	// nothing clears the pointer.
	EXPECT_EQ(buf, nullptr);
}

TEST_F(HECursorWin, AMissingExecutableIsFatal) {
	// The engine starts without its executable; only the first request for a cursor opens the file
	// and fails.
	start("", nullptr);
	EXPECT_DEATH(ext->setCursor(1), "Cannot open file puttzoo.he3");
}

// A PE program patched at an offset of its headers.
std::string patched(std::string exe, size_t at, uint32_t value) {
	// Overwrites four bytes, low byte first, in a copy. The length stays the same as long as the
	// four bytes lie inside the program.
	exe.replace(at, 4, ScummTestData::le32(value));
	return exe;
}

TEST_F(HECursorWin, BrokenExecutablesAreFatalWithTheirMessage) {
	std::vector<WinResource> res;
	ScummTestData::addWinCursorGroup(res, 5, {pattern(16, 16, 1)}, 20);
	const std::string pe = ScummTestData::peExecutable(res), ne = ScummTestData::neExecutable(res, 4);
	// The PE header starts at 0x80, followed by 24 bytes of signature and file header and 224 of
	// optional header. Section entries are 40 bytes each, so sections + 80 is the entry of section
	// 2 and + 20 its place in the file.
	const size_t sections = 0x80 + 24 + 224;
	std::string noMember = ne;
	// The member's id in its name entry (type 1 is the first type, its entry the first).
	const size_t table = 64 + 64;
	// Behind the table's start come 2 bytes of shift, 8 of type header and 6 of the entry, then
	// the id. Turning 20 into 21 leaves the group asking for a member that is gone.
	noMember[table + 2 + 8 + 6] = 21;
	// In the NE case the patch writes two 16-bit offsets at once: 0x40 for the resource table and
	// 0x10 for the table that follows it. The end then lies before the start, so there is no
	// directory to read.
	const struct {
		const char *what;
		std::string exe;
		const char *message;
	} cases[] = {
	    {"empty", "", "puttzoo.he3: file has a size of 0"},
	    {"short", std::string(40, 'x'), "not a Windows library"},
	    {"new header below 64", patched(pe, 60, 32), "not a Windows library"},
	    {"no mark", patched(pe, 0x80, 0x12345678), "not a Windows library"},
	    {"NE tables out of order", patched(ne, 64 + 36, 0x00100040), "no resource directory found"},
	    {"PE without resources", patched(pe, 0x80 + 140, 0), "file contains no resources"},
	    {"resource address past the image", patched(pe, 0x80 + 136, 0x7FFFF000), "premature end"},
	    {"section past the file", patched(pe, sections + 80 + 20, 0x100000), "section 2 lies outside the file"},
	    {"image of 2 GB", patched(pe, sections + 8, 0x7FFFFFFF), "bytes of memory"},
	    {"member missing", noMember, "could not find `20' in `group_cursor' resource."},
	};
	for (const auto &c : cases) {
		start(c.exe);
		EXPECT_DEATH(ext->setCursor(5), c.message) << c.what;
		_engine.reset();
	}
}

TEST_F(HECursorWin, TwoGroupsOfOneNumberAreFatal) {
	std::vector<WinResource> res;
	ScummTestData::addWinCursorGroup(res, 5, {pattern(16, 16, 1)}, 20);
	// This group carries the name "5" in place of its number 9. A request for 5 matches it as well
	// as the group numbered 5, and the extractor does not choose between them.
	ScummTestData::addWinCursorGroup(res, 9, {pattern(16, 16, 1)}, 30, 0x409, "5");
	start(program(kPE, res));
	EXPECT_DEATH(ext->setCursor(5), "more than one cursor");
}

// Conversion of a rebuilt cursor file changed by a test.
class HECursorWinConversion : public HECursorWin {
protected:
	// The good cursor file that each test starts from. Tests change copies of it, so one case
	// cannot affect the next.
	std::vector<byte> file;
	void SetUp() override {
		// The base fixture has to be set up first, because start writes into its game folder.
		HECursorWin::SetUp();
		std::vector<WinResource> res;
		ScummTestData::addWinCursorGroup(res, 5, {pattern(32, 32, 1)}, 20);
		start(program(kPE, res));
		byte *buf = nullptr;
		const int size = ext->extractResource(5, &buf);
		file.assign(buf, buf + size);
		delete[] buf;
	}
	// Gives the number of images converted, or -1 for a picture that cannot be read. The pointers
	// start as null, so freeing them is harmless when the conversion stops early.
	int convert(std::vector<byte> data) {
		byte *pixels = nullptr, *colors = nullptr;
		int w = 0, h = 0, hx = 0, hy = 0, key = 0, count = 0;
		const int n = ext->convertIcons(data.data(), (int)data.size(), &pixels, &w, &h, &hx, &hy, &key, &colors, &count);
		delete[] pixels;
		delete[] colors;
		return n;
	}
	// Writes the lowest bytes of the value, low byte first. A 16-bit field needs bytes = 2: with
	// 4, patching the planes at kBitmap + 12 would also wipe the bit count behind them.
	std::vector<byte> with(size_t at, uint32_t value, int bytes = 4) {
		std::vector<byte> d = file;
		for (int i = 0; i < bytes; i++)
			d[at + i] = (byte)(value >> (8 * i));
		return d;
	}
	// Where the bitmap header begins: 8 bytes of file header, 16 for the one entry and 16 of gap.
	enum { kBitmap = 8 + 16 + 16 };
};

TEST_F(HECursorWinConversion, ShortOrOversizedPicturesFail) {
	// The unchanged file must convert first, otherwise the failures below would prove nothing.
	EXPECT_EQ(convert(file), 1);
	// Rows and mask of 32 by 32 pixels take 128 bytes each, so cutting 130 bytes reaches the rows
	// and cutting 1 only the mask. The stored height covers both, so 1 halves to 0. 0x40000000
	// colours of 4 bytes make 2^32, which no longer fits 32 bits.
	const struct {
		const char *what;
		std::vector<byte> data;
	} cases[] = {
	    {"no header", std::vector<byte>(file.begin(), file.begin() + 6)},
	    {"entries cut", std::vector<byte>(file.begin(), file.begin() + 12)},
	    {"rows cut", std::vector<byte>(file.begin(), file.end() - 130)},
	    {"mask cut", std::vector<byte>(file.begin(), file.end() - 1)},
	    {"huge width", with(kBitmap + 4, 0x7FFFFFFF)},
	    {"negative width", with(kBitmap + 4, 0xFFFFFFF0)},
	    {"no height", with(kBitmap + 8, 1)},
	    {"most negative height", with(kBitmap + 8, 0x80000000)},
	    {"huge colour count", with(kBitmap + 32, 0x40000000)},
	    {"image offset past the end", with(20, 0x100000)},
	};
	for (const auto &c : cases)
		EXPECT_EQ(convert(c.data), -1) << c.what;
}

TEST_F(HECursorWinConversion, BadHeadersAreFatal) {
	// Unlike the short pictures above, which give -1, a field with a forbidden value ends the
	// program. An image offset of 20 points into the entry list, and a header size of 44 is 4
	// bytes more than the 40 expected.
	const struct {
		size_t at;
		uint32_t value;
		int bytes;
		const char *message;
	} cases[] = {
	    {0, 1, 2, "reserved non-zero"},
	    {2, 3, 2, "wrong type"},
	    {8 + 3, 1, 1, "reserved is not zero"},
	    {20, 8 + 16 - 4, 4, "too low"},
	    {kBitmap, 12, 4, "bitmap header is too short"},
	    {kBitmap, 44, 4, "skipping 4 bytes of extended bitmap header"},
	    {kBitmap + 12, 2, 2, "planes field in bitmap should be one"},
	    {kBitmap + 16, 1, 4, "compressed image data not supported"},
	    {kBitmap + 24, 1, 4, "x_pels_per_meter"},
	    {kBitmap + 28, 1, 4, "y_pels_per_meter"},
	    {kBitmap + 36, 1, 4, "clr_important"},
	};
	for (const auto &c : cases)
		EXPECT_DEATH(convert(with(c.at, c.value, c.bytes)), c.message) << c.message;
}

} // namespace he_cursor_win_test
} // End of namespace ScummTest
