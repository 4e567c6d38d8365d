// SCUMM test data: SMUSH videos, their codecs, sound tracks and text resources.
#include "support/scumm/smush.h"

#include "support/scumm/blocks.h"

namespace ScummTestData {

namespace {

// Masking turns a negative number into its 16-bit two's complement form: -2 becomes 0xFFFE.
std::string smushS16(int value) {
	return le16((unsigned)(value & 0xFFFF));
}

// The casts keep one byte each, so bits above the sixteenth are dropped: 0x1234 gives 12 34.
std::string smushBe16(unsigned value) {
	return std::string(1, (char)(value >> 8)) + std::string(1, (char)value);
}

std::string pixelBytes(const Pixels &p) {
	return std::string(p.begin(), p.end());
}

// Shared by TEXT and TRES: six 16-bit fields and four zero bytes, so the text or the id starts at
// offset 16 of the payload.
std::string smushTextHeader(int x, int y, int flags, int left, int top, int right) {
	return smushS16(x) + smushS16(y) + smushS16(flags) + smushS16(left) + smushS16(top) + smushS16(right) + le32(0);
}

// A sub-chunk of the sound tracks: tag and big-endian size.
std::string smushTrackChunk(const std::string &tag, const std::string &payload) {
	// The tag is written as it comes, so the caller must pass four characters, with trailing
	// spaces as in "MAP ". No pad byte follows an odd payload.
	return tag + be32((uint32_t)payload.size()) + payload;
}

// Compares the block with its top left pixel. There is no clipping, so the whole block must lie
// inside the picture.
bool blockUniform(const Pixels &p, int width, int x, int y, int size) {
	const uint8_t c = p[(size_t)y * width + x];
	for (int j = 0; j < size; j++)
		for (int i = 0; i < size; i++)
			if (p[(size_t)(y + j) * width + x + i] != c)
				return false;
	return true;
}

// Both pictures must share the same width and hold the whole block, as neither is checked.
bool blockSame(const Pixels &a, const Pixels &b, int width, int x, int y, int size) {
	for (int j = 0; j < size; j++)
		for (int i = 0; i < size; i++)
			if (a[(size_t)(y + j) * width + x + i] != b[(size_t)(y + j) * width + x + i])
				return false;
	return true;
}

// One codec-47 block of size 8, 4 or 2 at (x, y).
void codec47Block(std::string &out, const Pixels &prev, const Pixels &cur, int width, int x, int y, int size) {
	// The unchanged test comes first because it is the shortest form at each size: one byte 0,
	// meaning a copy from the same place in the reference frame.
	if (blockSame(prev, cur, width, x, y, size)) {
		out += '\0';
		return;
	}
	// This must come before the split below, or the recursion would go on to blocks of one pixel.
	// At size 2 the code 255 means four raw pixels, not a split; a 2x2 block of one colour is
	// written this way too, in five bytes.
	if (size == 2) {
		out += (char)255;
		for (int j = 0; j < 2; j++)
			for (int i = 0; i < 2; i++)
				out += (char)cur[(size_t)(y + j) * width + x + i];
		return;
	}
	// Two bytes stand for a whole block of 64 or 16 pixels.
	if (blockUniform(cur, width, x, y, size)) {
		out += (char)254;
		out += (char)cur[(size_t)y * width + x];
		return;
	}
	// At sizes 8 and 4 the code 255 announces four half-size blocks: top left, top right, bottom
	// left, bottom right. The order is part of the format. The longest 8x8 block takes 1 + 4 * (1
	// + 4 * 5) = 85 bytes.
	out += (char)255;
	const int h = size / 2;
	codec47Block(out, prev, cur, width, x, y, h);
	codec47Block(out, prev, cur, width, x + h, y, h);
	codec47Block(out, prev, cur, width, x, y + h, h);
	codec47Block(out, prev, cur, width, x + h, y + h, h);
}

} // End of anonymous namespace

// ---- chunks ----

std::string smushChunk(const std::string &tag, const std::string &payload) {
	// The size counts the payload alone, without the 8 bytes of tag and size.
	return fixed(tag, 4) + be32((uint32_t)payload.size()) + payload;
}

std::string smushChunkWithSize(const std::string &tag, uint32_t size, const std::string &payload) {
	return fixed(tag, 4) + be32(size) + payload;
}

std::string smushFrame(const std::vector<std::string> &subChunks) {
	std::string payload;
	// The pad byte is counted in the FRME size but not in the sub-chunk's own size. A 3-byte
	// payload makes an 11-byte chunk that takes up 12 bytes in the frame. Testing the whole chunk
	// works because its 8-byte header leaves the parity unchanged.
	for (const std::string &c : subChunks) {
		payload += c;
		if (c.size() & 1)
			payload += '\0';
	}
	return smushChunk("FRME", payload);
}

std::string smushAnimHeader(int version, int frames, const Pixels &palette) {
	Pixels pal = palette;
	// A short palette is filled up with zeros and a long one is cut, so the payload has a fixed 6
	// + 768 = 774 bytes.
	pal.resize(768, 0);
	return smushChunk("AHDR", le16((unsigned)version) + le16((unsigned)frames) + le16(0) + pixelBytes(pal));
}

// Adds no padding between frames; those from smushFrame already have an even length.
std::string smushFile(const std::string &header, const std::vector<std::string> &frames) {
	std::string payload = header;
	for (const std::string &f : frames)
		payload += f;
	return smushChunk("ANIM", payload);
}

// The header before the codec's data is 14 bytes: five 16-bit fields and four zero bytes. The same
// bytes can go into FOBJ or, packed, into ZFOB.
std::string smushFrameObjectData(int codec, int left, int top, int width, int height, const std::string &payload) {
	return le16((unsigned)codec) + le16((unsigned)left) + le16((unsigned)top) + le16((unsigned)width) +
	       le16((unsigned)height) + le32(0) + payload;
}

std::string smushFrameObject(int codec, int left, int top, int width, int height, const std::string &payload) {
	return smushChunk("FOBJ", smushFrameObjectData(codec, left, top, width, height, payload));
}

// Writes a valid zlib stream without compressing: two header bytes, stored deflate blocks, then
// the Adler-32 checksum. 70000 bytes become blocks of 65535 and 4465, in all 2 + 5 + 65535 + 5 +
// 4465 + 4 = 70016 bytes.
std::string zlibStored(const std::string &data) {
	std::string out("\x78\x01", 2);
	size_t pos = 0;
	// The test stands at the end so that empty data still gets one block of length 0; a deflate
	// stream needs a block marked as final.
	do {
		const size_t n = data.size() - pos > 65535 ? 65535 : data.size() - pos;
		const bool last = pos + n == data.size();
		// Bit 0 marks the final block and the zero type bits mean stored. Stored blocks end on a
		// byte boundary, so this header can be written as a whole byte.
		out += (char)(last ? 1 : 0);
		// The length is followed by its ones' complement as a check: 5 is written as 0x0005 and
		// 0xFFFA. Its 16 bits are why a block stops at 65535 bytes.
		out += le16((unsigned)n) + le16((unsigned)(~n & 0xFFFF));
		out += data.substr(pos, n);
		pos += n;
	} while (pos < data.size());
	// Adler-32 runs over the unpacked data, not the stream. For the single byte 97 both sums end
	// at 98, giving 0x00620062. Unlike the block lengths, it is stored big-endian.
	uint32_t a = 1, b = 0;
	for (unsigned char c : data) {
		a = (a + c) % 65521;
		b = (b + a) % 65521;
	}
	return out + be32((b << 16) | a);
}

// The big-endian number in front is the unpacked size; the chunk's own size covers this number and
// the stream.
std::string smushZlibFrameObject(const std::string &fobjData) {
	return smushChunk("ZFOB", be32((uint32_t)fobjData.size()) + zlibStored(fobjData));
}

std::string smushNewPalette(const Pixels &palette) {
	Pixels pal = palette;
	pal.resize(768, 0);
	return smushChunk("NPAL", pixelBytes(pal));
}

// The payload is 4 + 768 * 2 + 768 = 2308 bytes, one delta for each colour component. Missing
// deltas are written as 0 and surplus ones are ignored.
std::string smushDeltaPalette(const std::vector<int16_t> &deltas, const Pixels &palette) {
	std::string payload = le32(0);
	for (int i = 0; i < 768; i++)
		payload += smushS16(i < (int)deltas.size() ? deltas[i] : 0);
	Pixels pal = palette;
	pal.resize(768, 0);
	return smushChunk("XPAL", payload + pixelBytes(pal));
}

// Carries no deltas of its own, so it needs a smushDeltaPalette chunk earlier in the video.
std::string smushDeltaStep() {
	return smushChunk("XPAL", std::string(6, '\0'));
}

std::string smushStore() {
	return smushChunk("STOR", le32(0));
}

std::string smushFetch() {
	return smushChunk("FTCH", std::string(6, '\0'));
}

std::string smushSkip(uint32_t code) {
	return smushChunk("SKIP", le32(code));
}

std::string smushText(int x, int y, int flags, int left, int top, int right, const std::string &text) {
	return smushChunk("TEXT", smushTextHeader(x, y, flags, left, top, right) + text + std::string(1, '\0'));
}

std::string smushTextId(int x, int y, int flags, int left, int top, int right, int id) {
	return smushChunk("TRES", smushTextHeader(x, y, flags, left, top, right) + smushS16(id));
}

// Ten bytes of fields come before the data. Pan is signed and kept in one byte, so -1 becomes
// 0xFF.
std::string smushSoundPiece(int track, int index, int maxFrames, int flags, int volume, int pan,
                            const std::string &data) {
	return smushChunk("PSAD", le16((unsigned)track) + le16((unsigned)index) + le16((unsigned)maxFrames) +
	                              le16((unsigned)flags) + u8((unsigned)volume) + u8((unsigned)(pan & 0xFF)) + data);
}

// The parameters are not in file order: flags and value come last here because they have defaults,
// but are written right after the code word 8. The payload starts at offset 18.
std::string smushIact(int trackFlags, int track, int index, int frames, uint32_t trackSize,
                      const std::string &payload, int flags, int value) {
	return smushChunk("IACT", le16(8) + le16((unsigned)flags) + smushS16(value) + le16((unsigned)trackFlags) +
	                              le16((unsigned)track) + le16((unsigned)index) + le16((unsigned)frames) +
	                              le32(trackSize) + payload);
}

// ---- codecs ----

std::string codec1Encode(const Pixels &pixels, int width, int height) {
	std::string out;
	for (int y = 0; y < height; y++) {
		std::string row;
		const uint8_t *p = pixels.data() + (size_t)y * width;
		int x = 0;
		while (x < width) {
			// Seven bits of the code hold the length minus one, so a run stops at 128 pixels. It
			// also stops at the row's end, as each row is coded by itself.
			int run = 1;
			while (x + run < width && run < 128 && p[x + run] == p[x])
				run++;
			if (run >= 2) {
				// The low bit marks a fill: five equal pixels give (4 << 1) | 1 = 9 and the
				// colour.
				row += (char)(((run - 1) << 1) | 1);
				row += (char)p[x];
				x += run;
				continue;
			}
			// Collects pixels until two equal ones lie ahead, which are left for a run. The row 1
			// 2 3 3 becomes literal 02 01 02 and run 03 03, and its byte count is 5.
			int lit = 1;
			while (x + lit < width && lit < 128 && !(x + lit + 1 < width && p[x + lit] == p[x + lit + 1]))
				lit++;
			row += (char)((lit - 1) << 1);
			row.append((const char *)p + x, (size_t)lit);
			x += lit;
		}
		out += le16((unsigned)row.size()) + row;
	}
	return out;
}

// Uses the same codes as a row of codec1Encode, but without a byte count and over the whole input
// as one line, so a run may cross from one picture row into the next. Empty input gives an empty
// string.
std::string bompEncode(const Pixels &data) {
	std::string out;
	size_t x = 0;
	while (x < data.size()) {
		size_t run = 1;
		while (x + run < data.size() && run < 128 && data[x + run] == data[x])
			run++;
		if (run >= 2) {
			out += (char)(((run - 1) << 1) | 1);
			out += (char)data[x];
			x += run;
			continue;
		}
		size_t lit = 1;
		while (x + lit < data.size() && lit < 128 && !(x + lit + 1 < data.size() && data[x + lit] == data[x + lit + 1]))
			lit++;
		out += (char)((lit - 1) << 1);
		out.append((const char *)data.data() + x, lit);
		x += lit;
	}
	return out;
}

// The fields add up to 16 bytes, the coded data following directly.
std::string codec37Header(int mode, int set, int sequence, uint32_t decodedSize, int flags) {
	return u8((unsigned)mode) + u8((unsigned)set) + le16((unsigned)sequence) + le32(decodedSize) + le32(0) +
	       u8((unsigned)flags) + std::string(3, '\0');
}

// The low four bits of i choose the x step and the rest the y step, so i must be 0 to 255. Entry
// 18 is 1 * 16 + 2, which gives (2, 1).
std::pair<int, int> codec37Vector0(int i) {
	static const int kSteps[16] = {0, 1, 2, 3, 5, 8, 13, 21, -1, -2, -3, -5, -8, -13, -17, -21};
	return std::make_pair(kSteps[i % 16], kSteps[i / 16]);
}

std::string codec37Encode(const Pixels &prev, const Pixels &cur, int width, int height, int sequence) {
	if (prev.empty())
		return codec37Header(0, 0, sequence, (uint32_t)cur.size(), 0) + pixelBytes(cur);
	std::string data;
	for (int y = 0; y < height; y += 4) {
		for (int x = 0; x < width; x += 4) {
			// Code 0 picks entry 0 of the vector set, (0, 0), which copies the block from the same
			// place. An unchanged block costs 1 byte, a filled one 2, a raw one 17.
			if (blockSame(prev, cur, width, x, y, 4)) {
				data += '\0';
			} else if (blockUniform(cur, width, x, y, 4)) {
				data += (char)253;
				data += (char)cur[(size_t)y * width + x];
			} else {
				data += (char)255;
				for (int j = 0; j < 4; j++)
					data.append((const char *)cur.data() + (size_t)(y + j) * width + x, 4);
			}
		}
	}
	// An odd sequence number makes the decoder switch buffers, so the frame before is the
	// reference whatever the hold flag says.
	return codec37Header(3, 0, sequence | 1, 0, 4) + data;
}

std::string codec47Header(int sequence, int mode, int rotation, int flags, const Pixels &colours,
                          uint32_t decodedSize) {
	Pixels c = colours;
	// Fewer than eight colours are filled up with zeros, more are cut, which keeps the header at
	// 26 bytes.
	c.resize(8, 0);
	std::string h = le16((unsigned)sequence) + u8((unsigned)mode) + u8((unsigned)rotation) + u8((unsigned)flags) +
	                std::string(3, '\0') + pixelBytes(c) + std::string(10, '\0');
	// In mode 5 the size sits at offset 14, so it replaces the last two fill colours and the two
	// zeros after them. The header's length stays the same.
	if (mode == 5) {
		const std::string size = le32(decodedSize);
		h.replace(14, 4, size);
	}
	return h;
}

std::string codec47Encode(const Pixels &prev, const Pixels &cur, int width, int height, int sequence) {
	// With no reference frame the picture is sent raw, and the header then says sequence 0 even if
	// another number was passed.
	if (sequence == 0 || prev.empty())
		return codec47Header(0, 0, 2, 0) + pixelBytes(cur);
	std::string data;
	// Blocks are read without clipping, so width and height must be multiples of 8.
	for (int y = 0; y < height; y += 8)
		for (int x = 0; x < width; x += 8)
			codec47Block(data, prev, cur, width, x, y, 8);
	return codec47Header(sequence, 2, 2, 0) + data;
}

// ---- sound ----

std::string saudTrack(const Pixels &samples, bool mark) {
	// The fields of STRK and SHDR are left at zero. The SAUD size covers all sub-chunks with their
	// headers: ten samples with the mark give 22 + 12 + 18 + 8 = 60.
	std::string body = smushTrackChunk("STRK", std::string(14, '\0')) + smushTrackChunk("SHDR", std::string(4, '\0')) +
	                   smushTrackChunk("SDAT", pixelBytes(samples));
	if (mark)
		body += smushTrackChunk("SMRK", "");
	return "SAUD" + be32((uint32_t)body.size()) + body;
}

// FRMT and REGN are nested inside MAP, while DATA stands beside it. All numbers are big-endian.
// The MAP payload is 28 + 16 = 44 bytes whatever the arguments.
std::string imusTrack(int bits, int rate, int channels, const std::string &data) {
	const std::string format = smushTrackChunk("FRMT", be32(0) + be32(0) + be32((uint32_t)bits) + be32((uint32_t)rate) +
	                                                  be32((uint32_t)channels));
	const std::string map = smushTrackChunk("MAP ", format + smushTrackChunk("REGN", std::string(8, '\0')));
	const std::string body = map + smushTrackChunk("DATA", data);
	return "iMUS" + be32((uint32_t)body.size()) + body;
}

// Even entries are left samples and odd ones right. The first byte holds the left shift in its
// high four bits and the right one in its low four, so both must be 0 to 15. Missing samples
// become 0 and those past 2048 are ignored.
std::string iactAudioBlock(int leftShift, int rightShift, const std::vector<int16_t> &samples) {
	std::string body(1, (char)((leftShift << 4) | rightShift));
	for (int i = 0; i < 2048; i++) {
		const int s = i < (int)samples.size() ? samples[i] : 0;
		const int shift = (i & 1) ? rightShift : leftShift;
		// Division rounds towards zero, so multiplying back shows whether the short form is exact.
		// With shift 4, 160 becomes the byte 10, but 165 comes back as 160 and is written in full.
		const int v = s / (1 << shift);
		// -128 is left out because its byte is 0x80, the mark for a full sample.
		if (v * (1 << shift) == s && v >= -127 && v <= 127) {
			body += (char)(int8_t)v;
		} else {
			body += (char)0x80;
			body += smushBe16((unsigned)(s & 0xFFFF));
		}
	}
	// The size does not count its own two bytes. A silent block has 1 + 2048 = 2049 bytes after
	// it.
	return smushBe16((unsigned)body.size()) + body;
}

// The sizes may add up to at most the data's length, since substr throws when it starts past the
// end. Ten bytes cut by {4, 4} give pieces of 4, 4 and 2; if the sizes use up everything, the last
// piece is empty.
std::vector<std::string> cutPieces(const std::string &data, const std::vector<size_t> &sizes) {
	std::vector<std::string> out;
	size_t pos = 0;
	for (size_t n : sizes) {
		out.push_back(data.substr(pos, n));
		pos += n;
	}
	out.push_back(data.substr(pos));
	return out;
}

// ---- text resources ----

std::string trsFile(const std::vector<std::pair<int, std::string>> &texts) {
	std::string out;
	// The blank line goes between entries but not after the last one.
	for (size_t i = 0; i < texts.size(); i++) {
		out += "#" + std::to_string(texts[i].first) + "\r\n" + texts[i].second + "\r\n";
		if (i + 1 < texts.size())
			out += "\r\n";
	}
	return out;
}

// The 16 bytes in front stay unencoded. XOR undoes itself, so applying the same key to the rest
// gives back the plain text.
std::string encodedTrs(const std::string &plain, uint8_t key) {
	std::string out = "ETRS" + std::string(12, '\0');
	for (char c : plain)
		out += (char)(c ^ key);
	return out;
}

} // End of namespace ScummTestData
