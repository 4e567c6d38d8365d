// SCUMM test data: AKOS costumes and their picture encoders.
#include "support/scumm/akos.h"

#include "support/scumm/blocks.h"

namespace ScummTestData {

// Serialises an AKOS costume into nested blocks and provides the encoders whose output fills its
// fields. akosAnimation makes the entries of animations, akosPictureCode, akosCommand and
// akosComplexPicture make pieces of the command stream, and the two codec functions make picture
// data. build() concatenates these strings unchecked, working out the offset tables as it goes, so
// codec must name the encoding that the picture data was made with.
std::string AkosCostume::build() const {
	const int anims = numAnimations >= 0 ? numAnimations : (int)animations.size();
	// AKHD: bytes 0-1 unused, 2 flags, 3 unused, 4-5 animations, 6-7 unused, 8-9 codec.
	std::string akhd = le16(0) + u8(flags) + u8(0) + le16(anims) + le16(0) + le16(codec);
	// AKCH: the offsets (from the AKCH data) first, the definitions after them.
	std::string table, defs;
	// The table holds one 16-bit offset per given animation, even when numAnimations overrides the
	// header's count. Definitions start right behind it: two animations of 3 and 4 bytes get the
	// offsets 4 and 7.
	const uint32_t tableSize = 2 * (uint32_t)animations.size();
	for (const std::string &a : animations) {
		table += le16(a.empty() ? 0 : tableSize + (uint32_t)defs.size());
		defs += a;
	}
	std::string akof, akci, akcd;
	for (const AkosPictureData &p : pictures) {
		// Both offsets are taken before this picture's bytes are appended, so they point at its
		// own start. AKCI records are 12 bytes, so the second picture's is at 12.
		akof += le32((uint32_t)akcd.size()) + le16((uint32_t)akci.size());
		akci += le16(p.width) + le16(p.height) + le16((uint16_t)p.relX) + le16((uint16_t)p.relY) +
		        le16((uint16_t)p.moveX) + le16((uint16_t)p.moveY);
		akcd += p.data;
	}
	std::string body = block("AKHD", akhd);
	body += block("AKPL", std::string(palette.begin(), palette.end()));
	if (!rgbs.empty())
		body += block("RGBS", rgbs);
	body += block("AKSQ", aksq);
	body += block("AKCH", table + defs);
	body += block("AKOF", akof);
	body += block("AKCI", akci);
	body += block("AKCD", akcd);
	if (!akfo.empty()) {
		std::string f;
		for (uint16_t v : akfo)
			f += le16(v);
		body += block("AKFO", f);
	}
	if (!akct.empty()) {
		std::string c;
		for (uint32_t v : akct)
			c += le32(v);
		body += block("AKCT", c);
	}
	if (!akst.empty()) {
		std::string s;
		for (const auto &e : akst)
			s += le32(e.first) + le32(e.second);
		body += block("AKST", s);
	}
	if (!aksf.empty()) {
		std::string s;
		for (const std::vector<uint16_t> &e : aksf)
			for (uint16_t v : e)
				s += le16(v);
		body += block("AKSF", s);
	}
	return block("AKOS", body);
}

std::string akosAnimation(const std::vector<AkosLimb> &limbs) {
	unsigned mask = 0;
	for (const AkosLimb &l : limbs)
		mask |= 0x8000u >> l.limb;
	std::string out = le16(mask);
	// The records carry no limb number, so they must follow the mask from its top bit down,
	// whatever the order of the list. Limb 0 is bit 15.
	for (int limb = 0; limb < 16; limb++) {
		for (const AkosLimb &l : limbs) {
			if (l.limb != limb)
				continue;
			out += u8(l.type);
			if (l.type != 1 && l.type != 4 && l.type != 5)
				out += le16(l.start) + le16(l.length);
		}
	}
	return out;
}

// The long form keeps 12 bits of the number: 300 (0x12C) becomes 0x81 0x2C.
std::string akosPictureCode(int number) {
	if (number < 128)
		return u8(number);
	return u8(0x80 | ((number >> 8) & 0x0F)) + u8(number & 0xFF);
}

std::string akosCommand(uint16_t code, const std::string &operands) {
	return u8(code >> 8) + u8(code & 0xFF) + operands;
}

std::string akosComplexPicture(int x, int y, int number) {
	return le16((uint16_t)x) + le16((uint16_t)y) + akosPictureCode(number);
}

std::string encodeAkosCodec1(const std::vector<uint8_t> &pixels, int width, int height, int colourBits) {
	const int lengthBits = 8 - colourBits;
	const int maxShort = (1 << lengthBits) - 1;
	std::vector<uint8_t> columns;
	// The columns form one flat list, so a run may continue from the bottom of one column into the
	// top of the next.
	for (int x = 0; x < width; x++)
		for (int y = 0; y < height; y++)
			columns.push_back(pixels[y * width + x]);
	std::string out;
	size_t i = 0;
	while (i < columns.size()) {
		size_t n = 1;
		while (i + n < columns.size() && columns[i + n] == columns[i] && n < 255)
			n++;
		const int colour = columns[i];
		// Zero length bits announce a length byte. With 4 colour bits, 15 pixels of colour 3 give
		// 0x3F, and 20 give 0x30 0x14.
		if ((int)n <= maxShort)
			out += u8((colour << lengthBits) | (int)n);
		else
			out += u8(colour << lengthBits) + u8((unsigned)n);
		i += n;
	}
	return out;
}

namespace {

// Bits written from the least significant end of each byte on.
struct BitWriter {
	std::string bytes;
	int used = 0;
	void put(unsigned value, int count) {
		for (int i = 0; i < count; i++) {
			// A new byte is started only when a bit needs it, so bytes.back() exists below.
			if (used == 0)
				bytes += '\0';
			if (value & (1u << i))
				bytes.back() = (char)(bytes.back() | (1 << used));
			used = (used + 1) & 7;
		}
	}
};

} // End of anonymous namespace

std::string encodeAkosCodec16(const std::vector<uint8_t> &pixels, int width, int height, int bitsPerColour) {
	BitWriter w;
	const size_t n = (size_t)width * height;
	// Each pixel's colour is the current one; the code read after it makes the next one.
	size_t i = 0;
	while (i + 1 < n) {
		const int cur = pixels[i], next = pixels[i + 1];
		size_t run = 0;
		while (i + 1 + run < n && pixels[i + 1 + run] == cur && run < 255)
			run++;
		// A repeat is written as the change code with value 4, which would mean a difference of 0.
		// That value is free because an unchanged pixel is a single 0 bit.
		if (run >= 4) {
			w.put(3, 2);
			w.put(4, 3);
			w.put((unsigned)run, 8);
			// The last pixel of the run becomes the current one; its colour is still cur.
			i += run;
			continue;
		}
		const int d = next - cur;
		if (d == 0) {
			w.put(0, 1);
		} else if (d >= -4 && d <= 3) {
			w.put(3, 2);
			w.put((unsigned)(d + 4), 3);
		} else {
			w.put(1, 2);
			w.put((unsigned)next, bitsPerColour);
		}
		i++;
	}
	// Room for the reader's look-ahead.
	w.put(0, 32);
	return u8(bitsPerColour) + u8(n ? pixels[0] : 0) + w.bytes;
}

} // End of namespace ScummTestData
