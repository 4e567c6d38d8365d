// SCUMM test data: classic costumes laid out byte by byte from their header table.
#include "support/scumm/costume.h"

#include "support/scumm/blocks.h"

namespace ScummTestData {

// Builds complete costume resources in memory from a plain description. costumeBlock writes the
// header table, the animation records, the command bytes and the limb picture tables into one
// string, reserving offset slots as zeros and patching them with putLE16 once the target's
// position is known. Pixels go through encodeCostumeRle or, for format 0x57, encodeCostumeV1, and
// the finished layout is then wrapped in the chosen block header. oneFigureCostume fills a small
// specification and takes the same path.
std::string encodeCostumeRle(const std::vector<uint8_t> &pixels, int width, int height, int colourBits) {
	const int lengthBits = 8 - colourBits;
	const int maxShort = (1 << lengthBits) - 1;
	std::vector<uint8_t> stream;
	for (int x = 0; x < width; x++)
		for (int y = 0; y < height; y++)
			stream.push_back(pixels[(size_t)y * width + x]);
	std::string out;
	size_t i = 0;
	while (i < stream.size()) {
		size_t n = 1;
		while (i + n < stream.size() && stream[i + n] == stream[i] && n < 255)
			n++;
		const unsigned colour = (unsigned)stream[i] << lengthBits;
		// A run that fits the low bits takes one byte; a longer one leaves them zero and puts the
		// length in a second byte. With colourBits 4, colour 3 for 5 pixels gives 0x35, and for 20
		// pixels 0x30 0x14.
		if ((int)n <= maxShort)
			out += u8(colour | (unsigned)n);
		else
			out += u8(colour) + u8((unsigned)n);
		i += n;
	}
	return out;
}

std::string encodeCostumeV1(const std::vector<uint8_t> &pixels, int width, int height) {
	std::vector<uint8_t> bytes;
	for (int col = 0; col < width / 8; col++)
		for (int y = 0; y < height; y++) {
			unsigned b = 0;
			// Pixels 0, 2, 4 and 6 of the group supply two bits each from the top down: values 1,
			// 2, 3, 0 give 0x6C.
			for (int p = 0; p < 4; p++)
				b |= (unsigned)(pixels[(size_t)y * width + col * 8 + 2 * p] & 3) << (6 - 2 * p);
			bytes.push_back((uint8_t)b);
		}
	std::string out;
	size_t i = 0;
	while (i < bytes.size()) {
		size_t n = 1;
		while (i + n < bytes.size() && bytes[i + n] == bytes[i] && n < 127)
			n++;
		if (n >= 3) {
			out += u8(0x80 | (unsigned)n) + u8(bytes[i]);
			i += n;
			continue;
		}
		size_t lit = 0;
		// Literals stop just before three equal bytes, which the run branch takes next. As that
		// branch was not taken at i, lit reaches at least 1 and the outer loop moves on.
		while (i + lit < bytes.size() && lit < 127 &&
		       !(i + lit + 2 < bytes.size() && bytes[i + lit] == bytes[i + lit + 1] && bytes[i + lit] == bytes[i + lit + 2]))
			lit++;
		out += u8((unsigned)lit);
		for (size_t k = 0; k < lit; k++)
			out += u8(bytes[i + k]);
		i += lit;
	}
	return out;
}

namespace {

void putLE16(std::string &s, size_t at, unsigned v) {
	s[at] = (char)(v & 0xFF);
	s[at + 1] = (char)((v >> 8) & 0xFF);
}

} // namespace

std::string costumeBlock(CostumeHeader header, const CostumeSpec &spec) {
	const bool v1 = spec.format == 0x57;
	const int colours = v1 ? 0 : (spec.format == 0x59 || spec.format == 0x61) ? 32 : 16;
	const int paletteSize = header == kCostumeOldBundle ? (v1 ? 0 : 1) : colours;
	const int limbCount = v1 ? 8 : 16;
	// Stored offsets count from this many bytes into the layout below.
	const size_t adjust = (header == kCostumeOldBundle ? 2 : 0) + (v1 ? 4 : 0);

	int highest = 0;
	for (const auto &a : spec.anims)
		highest = a.first > highest ? a.first : highest;
	const int numAnim = spec.numAnim >= 0 ? spec.numAnim : highest;

	// The layout from the costume's base: 6 bytes the header holds, then the table.
	std::string img(6, '\0');
	img += u8((unsigned)numAnim) + u8((unsigned)spec.format | (spec.mirror ? 0x80 : 0));
	for (int i = 0; i < paletteSize; i++)
		img += u8(i < (int)spec.palette.size() ? spec.palette[i] : 0);
	const size_t cmdPos = img.size();
	img += le16(0);
	const size_t limbPos = img.size();
	img += std::string((size_t)limbCount * 2, '\0');
	const size_t animPos = img.size();
	img += std::string((size_t)(numAnim + 1) * 2, '\0');

	for (const auto &a : spec.anims) {
		// With an explicit numAnim the offset table ends at that number, so later animations have
		// no slot and are left out; unlisted ones keep offset 0.
		if (a.first > numAnim)
			continue;
		putLE16(img, animPos + 2 * a.first, (unsigned)(img.size() - adjust));
		unsigned mask = 0;
		for (const CostumeAnimLimb &l : a.second)
			mask |= 0x8000u >> l.limb;
		if (spec.version == 1)
			img += u8(mask >> 8);
		else
			img += le16(mask);
		// Records follow ascending limb number whatever order the list has, matching the mask from
		// its top bit down: limbs 0 and 2 give mask 0xA000.
		for (int limb = 0; limb < 16; limb++)
			for (const CostumeAnimLimb &l : a.second) {
				if (l.limb != limb)
					continue;
				if (spec.version <= 3)
					img += u8(l.command < 0 ? 0xFF : (unsigned)l.command);
				else
					img += le16(l.command < 0 ? 0xFFFF : (unsigned)l.command);
				if (l.command >= 0)
					img += u8((unsigned)l.length | (l.once ? 0x80 : 0));
			}
	}

	putLE16(img, cmdPos, (unsigned)(img.size() - adjust));
	for (uint8_t c : spec.commands)
		img += u8(c);

	// Picture tables first, then the pictures, so that a picture's offset is known when its
	// table is filled in.
	std::vector<size_t> tables(spec.limbs.size());
	for (size_t l = 0; l < spec.limbs.size() && (int)l < limbCount; l++) {
		tables[l] = img.size();
		putLE16(img, limbPos + 2 * l, (unsigned)(img.size() - adjust));
		img += std::string(spec.limbs[l].size() * 2, '\0');
	}
	for (size_t l = 0; l < spec.limbs.size() && (int)l < limbCount; l++)
		for (size_t p = 0; p < spec.limbs[l].size(); p++) {
			const CostumePicture &pic = spec.limbs[l][p];
			putLE16(img, tables[l] + 2 * p, (unsigned)(img.size() - adjust));
			// Format 0x57 stores width, relX and moveX in units of 8 pixels, one byte each,
			// negatives in two's complement: relX -16 becomes 0xFE.
			if (v1) {
				img += u8((unsigned)pic.width / 8) + u8((unsigned)pic.height) + u8((unsigned)(pic.relX / 8) & 0xFF) +
				       u8((unsigned)pic.relY & 0xFF) + u8((unsigned)(pic.moveX / 8) & 0xFF) + u8((unsigned)pic.moveY & 0xFF);
			} else {
				img += le16((unsigned)pic.width) + le16((unsigned)pic.height) + le16((unsigned)pic.relX & 0xFFFF) +
				       le16((unsigned)pic.relY & 0xFFFF) + le16((unsigned)pic.moveX & 0xFFFF) +
				       le16((unsigned)pic.moveY & 0xFFFF);
				if (spec.format == 0x60 || spec.format == 0x61)
					img += u8((unsigned)pic.ex1) + u8((unsigned)pic.ex2);
			}
			// Raw bytes win over pixels; with neither, the picture is its header alone.
			if (!pic.raw.empty())
				img += pic.raw;
			else if (pic.pixels.empty())
				;
			else if (v1)
				img += encodeCostumeV1(pic.pixels, pic.width, pic.height);
			else
				img += encodeCostumeRle(pic.pixels, pic.width, pic.height, colours == 32 ? 5 : 4);
		}

	// The first 6 bytes of img stand for space the outer header takes up, so they are dropped
	// except for version 6, whose table keeps them.
	switch (header) {
	case kCostumeBig:
		return block("COST", img.substr(6));
	case kCostumeBigV6:
		return block("COST", img);
	case kCostumeSmall:
		return smallBlock("CO", img.substr(6));
	case kCostumeOldBundle:
		return oldBlock(0x4F43, img.substr(6));
	}
	return std::string();
}

std::string oneFigureCostume(const CostumePicture &picture) {
	CostumeSpec spec;
	spec.version = 6;
	for (int i = 0; i < 16; i++)
		spec.palette.push_back((uint8_t)(32 + i));
	spec.commands = {0};
	spec.limbs = {{picture}};
	// The keys run from 4 to 27, so costumeBlock derives numAnim 27 and writes 28 offset slots,
	// the first four of them zero.
	for (int frame = 1; frame <= 6; frame++)
		for (int dir = 0; dir < 4; dir++)
			spec.anims[frame * 4 + dir] = {{0, 0, 0, false}};
	return costumeBlock(kCostumeBigV6, spec);
}

} // End of namespace ScummTestData
