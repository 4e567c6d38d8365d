// SCUMM test data: object blocks, written from the layout tables of each version.
#include "support/scumm/objects.h"

#include "support/scumm/blocks.h"

#include <algorithm>

namespace ScummTestData {

namespace {

std::string s16(int v) {
	return le16((unsigned)(v & 0xFFFF));
}

std::string s32(int v) {
	return le32((uint32_t)v);
}

// Versions 5 and 6 keep parent state 1 as 0x80.
unsigned parentStateByte(int state) {
	return state == 1 ? 0x80 : (unsigned)state;
}

} // End of anonymous namespace

std::string objectCode(int version, const ObjectSpec &o) {
	std::string cdhd;
	if (version == 5) {
		// Position and size are stored in units of 8 pixels: x = 24 becomes 3, and a remainder is
		// lost.
		cdhd = le16(o.number) + u8(o.x / 8) + u8(o.y / 8) + u8(o.width / 8) + u8(o.height / 8) +
		       u8(parentStateByte(o.parentState)) + u8(o.parent) + s16(o.walkX) + s16(o.walkY) + u8(o.direction);
	} else if (version == 6) {
		// Here pixels are stored whole, and four zero bytes stand where version 5 has the walk-to
		// point.
		cdhd = le16(o.number) + s16(o.x) + s16(o.y) + le16(o.width) + le16(o.height) +
		       u8(parentStateByte(o.parentState)) + u8(o.parent) + std::string(4, '\0') + u8(o.direction);
	} else {
		// Versions 7 and 8 keep no position or size here; objectImage writes them into the IMHD
		// instead.
		cdhd = le32(version == 8 ? 800 : 700) + le16(o.number) + u8(o.parent) + u8(o.parentState);
	}
	// An object without verbs still gets a VERB block, holding a single zero byte.
	std::string body = block("CDHD", cdhd) + block("VERB", o.verbs.empty() ? std::string(1, '\0') : o.verbs);
	if (!o.name.empty())
		body += block("OBNA", o.name + std::string(1, '\0'));
	return block("OBCD", body);
}

std::string objectImage(int version, const ObjectSpec &o) {
	std::string imhd;
	const int count = (int)o.images.size();
	std::string spots;
	// A hot spot for each image, and the walk-to point of an object without one.
	const int spotCount = std::max(count, (int)o.hotspots.size());
	for (int i = 0; i < spotCount; i++) {
		// Images beyond the given hot spots get (0, 0), so the list is never shorter than the
		// image count.
		const std::pair<int, int> h = i < (int)o.hotspots.size() ? o.hotspots[i] : std::make_pair(0, 0);
		spots += version == 8 ? s32(h.first) + s32(h.second) : s16(h.first) + s16(h.second);
	}
	if (version == 8) {
		imhd = fixed(o.name, 40) + le32(o.imageHeaderVersion) + le32(count) + s32(o.x) + s32(o.y) + s32(o.width) +
		       s32(o.height) + s32(o.direction);
		// The fields so far take 68 bytes, so the flags land at byte 68 and push the hot spots
		// back by four.
		if (o.imageHeaderVersion == 801)
			imhd += u8(o.imageFlags) + std::string(3, '\0');
		imhd += spots;
	} else if (version == 7) {
		imhd = le32(720) + le16(o.number) + le16(count) + s16(o.x) + s16(o.y) + le16(o.width) + le16(o.height) +
		       std::string(3, '\0') + u8(o.direction) + le16(0) + spots;
	} else {
		imhd = le16(o.number) + le16(count) + le16(0) + u8(o.imageFlags) + std::string(5, '\0') + le16(o.width) +
		       le16(o.height) + le16(0) + spots;
	}
	std::string body = block("IMHD", imhd);
	if (version == 8) {
		std::string offsets, images;
		// Offsets count from the start of the OFFS block, whose 8-byte header and 4 bytes per
		// image come first. With two images the first is at 16; if it is 10 bytes long, the second
		// is at 26.
		uint32_t at = 8 + 4 * (uint32_t)count;
		for (const std::string &image : o.images) {
			offsets += le32(at);
			images += image;
			at += (uint32_t)image.size();
		}
		body += block("IMAG", block("WRAP", block("OFFS", offsets) + images));
	} else {
		static const char kDigits[] = "0123456789ABCDEF";
		// The tag's last digit is hexadecimal and starts at 1: the first image is IM01, the tenth
		// IM0A. Tags stay in the IM01 to IM0F range for up to fifteen images.
		for (int i = 0; i < count; i++)
			body += block(std::string("IM0") + kDigits[(i + 1) % 16], o.images[i]);
	}
	return block("OBIM", body);
}

} // End of namespace ScummTestData
