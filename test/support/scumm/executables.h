// Test data: the HE games' executables as far as their cursors go. Windows NE and PE
// programs with group-cursor resources, and Macintosh resource forks (bare or MacBinary)
// with colour cursors.
#ifndef TEST_SUPPORT_SCUMM_EXECUTABLES_H
#define TEST_SUPPORT_SCUMM_EXECUTABLES_H

#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

// One picture of a Windows cursor: width x height values, top row first; 0 is clear.
struct WinCursorPicture {
	int width = 32, height = 32;
	int bitCount = 1;
	std::vector<uint32_t> values;
	bool topDown = false; // stored with a negative height, rows top first
	uint16_t hotX = 0, hotY = 0;
	bool empty = false; // the member resource has no bytes

	// A w x h picture of bit count bits whose value at (x, y) is f(x, y).
	template<class F>
	static WinCursorPicture make(int w, int h, int bits, F f) {
		WinCursorPicture p;
		p.width = w;
		p.height = h;
		p.bitCount = bits;
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++)
				p.values.push_back(f(x, y));
		return p;
	}
};

// A cursor member's bytes: the hotspot, a 40-byte bitmap header, the palette, the picture
// rows bottom up (top down with topDown) and the mask.
std::string winCursorMember(const WinCursorPicture &p);

// One resource of a Windows executable. A type or name is a number unless its text is set.
struct WinResource {
	uint16_t type = 0;
	std::string typeName;
	uint16_t id = 0;
	std::string name;
	uint16_t language = 0x409;
	std::string data;
};

// Adds a group cursor and its members (numbered from firstMember) to the list; the group is
// numbered by id unless name is given.
void addWinCursorGroup(std::vector<WinResource> &resources, uint16_t id, const std::vector<WinCursorPicture> &pictures,
                       uint16_t firstMember, uint16_t language = 0x409, const std::string &name = "");

// A 16-bit program: an MZ stub whose new header is an NE header with a resource table
// (alignment shift as given) and a resident-name table; resources stored at multiples of
// 1 << shift.
std::string neExecutable(const std::vector<WinResource> &resources, int alignShift = 4);

// A 32-bit program: an MZ stub, the PE header, a code section, an uninitialised data
// section and a resource section whose raw offset differs from its address.
std::string peExecutable(const std::vector<WinResource> &resources);

// A Macintosh colour cursor: 16 x 16 black-and-white picture and mask (bit 15 leftmost),
// and with bits 1, 2, 4 or 8 a colour picture (256 indices) and colour table; bits 0 gives
// row bytes 0 (no colour part).
struct MacCursor {
	uint16_t picture[16] = {};
	uint16_t mask[16] = {};
	int16_t hotX = 0, hotY = 0;
	int bits = 0;
	std::vector<uint8_t> indices;  // 256 values, row by row
	std::vector<uint32_t> colours; // 0xRRGGBB
	std::string trailing;          // bytes after the colour table
};
std::string macCrsr(const MacCursor &c);

struct MacResource {
	std::string type; // four letters
	int16_t id = 0;
	std::string name; // none when empty
	std::string data;
};

// A resource fork: header, data area and map.
std::string macResourceFork(const std::vector<MacResource> &resources);
// A MacBinary file with the two forks.
std::string macBinary(const std::string &name, const std::string &dataFork, const std::string &resourceFork);

} // namespace ScummTestData

#endif
