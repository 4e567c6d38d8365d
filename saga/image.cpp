// The background image codec: run-length stream, row banking and flipping.
#include "saga/image.h"

#include "common/debug.h"
#include "saga/saga.h"

#include <cstdlib>
#include <cstring>

namespace Saga {

// Turns a picture resource into plain rows of one byte per pixel. decodeImage() reads the size
// words, unpackImageRLE() expands the stream into a scratch block, unbankBGImage() sorts its
// interleaved groups of four rows into the result, and flipImageRows() may then swap top and
// bottom. Unbanking comes before the flip, which moves whole rows. The output pointer and length
// are cleared at the start and set on success, when the caller owns the block; width and height
// can be filled in on a failure too.
int decodeImage(const byte *image, size_t imageSize, bool bigEndian, bool flip, byte *&outBuffer,
                size_t &outBufferLength, int &width, int &height) {
	outBuffer = nullptr;
	outBufferLength = 0;
	if (imageSize <= kImageDataOffset)
		error("decodeBGImage() Image size is way too small (%d)", (int)imageSize);
	width = bigEndian ? (image[0] << 8) | image[1] : image[0] | (image[1] << 8);
	height = bigEndian ? (image[2] << 8) | image[3] : image[2] | (image[3] << 8);
	if (width == 0 || height == 0) {
		warning("decodeBGImage() empty picture %dx%d", width, height);
		return -1;
	}
	// The last group takes four full rows of the work block even when fewer are shown, because
	// unbankBGImage() steps four bytes per pixel there too. A height of 137 gives (137 + 3) & ~3 =
	// 140.
	const size_t workHeight = (size_t)((height + 3) & ~3);
	// Both size words have 16 bits, so the product is at most 65535 * 65536 = 4294901760 and
	// cannot wrap even a 32-bit size_t.
	if ((size_t)width * workHeight > kImageMaxPixels) {
		warning("decodeBGImage() picture %dx%d too large", width, height);
		return -1;
	}
	const size_t workLength = (size_t)width * workHeight;
	byte *work = (byte *)malloc(workLength);
	byte *out = (byte *)malloc((size_t)width * height);
	if (!work || !out) {
		free(work);
		free(out);
		return -1;
	}
	if (unpackImageRLE(image + kImageDataOffset, imageSize - kImageDataOffset, work, workLength) != 0) {
		free(work);
		free(out);
		return -1;
	}
	unbankBGImage(out, work, width, height);
	free(work);
	if (flip)
		flipImageRows(out, width, height);
	outBuffer = out;
	outBufferLength = (size_t)width * height;
	return 0;
}

const byte *imagePaletteOf(const byte *image, size_t imageSize) {
	// The palette is only whole with the header before it.
	if (imageSize < kImageDataOffset)
		return nullptr;
	return image + kImageHeaderSize;
}

// Ends when the output is full or fewer than two input bytes are left. A stream that stops early
// still returns 0, with the rest left zero by the memset.
int unpackImageRLE(const byte *in, size_t inLength, byte *out, size_t outLength) {
	memset(out, 0, outLength);
	size_t inPos = 0, outPos = 0;
	while (outPos < outLength && inLength - inPos >= 2) {
		const byte mark = in[inPos++];
		const size_t remaining = inLength - inPos;
		const size_t room = outLength - outPos;
		switch (mark & 0xC0) {
		case 0xC0: { // literal run
			const size_t n = mark & 0x3F;
			if (n > remaining || n > room)
				return -1;
			memcpy(out + outPos, in + inPos, n);
			inPos += n;
			outPos += n;
			continue;
		}
		case 0x80: { // fill run
			// Mark 0x85 gives 5 + 3 = 8 copies of the next byte.
			const size_t n = (mark & 0x3F) + 3;
			if (remaining < 1 || n > room)
				return -1;
			memset(out + outPos, in[inPos++], n);
			outPos += n;
			continue;
		}
		case 0x40: { // short back-copy
			const size_t n = ((mark >> 3) & 7) + 3;
			if (remaining < 1)
				return -1;
			const size_t distance = in[inPos++];
			if (distance > outPos || n > room)
				return -1;
			// This must go byte by byte: when distance is below n it reads bytes it has just
			// written, so distance 1 repeats the last byte. memcpy() does not allow such an
			// overlap.
			for (size_t i = 0; i < n; i++, outPos++)
				out[outPos] = out[outPos - distance];
			continue;
		}
		default:
			break;
		}
		switch (mark & 0xF0) {
		case 0x20: { // long literal run
			if (remaining < 1)
				return -1;
			const size_t n = ((mark & 0x0F) << 8) | in[inPos];
			// The extra 1 is the low length byte, still unread: 0x21 0x05 means 261 literals and
			// needs 262 bytes.
			if (n + 1 > remaining || n > room)
				return -1;
			memcpy(out + outPos, in + inPos + 1, n);
			inPos += n + 1;
			outPos += n;
			break;
		}
		case 0x30: { // two-colour bit run
			const size_t masks = (mark & 0x0F) + 1;
			if (masks + 2 > remaining || masks * 8 > room)
				return -1;
			const byte a = in[inPos], b = in[inPos + 1];
			inPos += 2;
			for (size_t i = 0; i < masks; i++) {
				const byte bits = in[inPos++];
				// The highest bit is the leftmost pixel: mask 0xA0 writes b a b a a a a a.
				for (int bit = 7; bit >= 0; bit--)
					out[outPos++] = (bits >> bit) & 1 ? b : a;
			}
			break;
		}
		case 0x10: { // long back-copy
			if (remaining < 2)
				return -1;
			const size_t distance = ((mark & 0x0F) << 8) | in[inPos];
			const size_t n = in[inPos + 1];
			inPos += 2;
			if (distance > outPos || n > room)
				return -1;
			for (size_t i = 0; i < n; i++, outPos++)
				out[outPos] = out[outPos - distance];
			break;
		}
		default:
			return -1;
		}
	}
	return 0;
}

int unbankBGImage(byte *dst, const byte *src, int columns, int scanlines) {
	if (scanlines <= 0)
		return -1;
	const int groups = scanlines / 4;
	for (int g = 0; g < groups; g++) {
		const byte *block = src + 4 * columns * g;
		for (int r = 0; r < 4; r++) {
			byte *row = dst + (4 * g + r) * columns;
			// With 320 columns, pixel 2 of row 5 (g = 1, r = 1) comes from offset 1280 + 4 * 2 + 1
			// = 1289.
			for (int x = 0; x < columns; x++)
				row[x] = block[4 * x + r];
		}
	}
	const byte *block = src + 4 * columns * groups;
	for (int r = 0; r < scanlines % 4; r++) {
		byte *row = dst + (4 * groups + r) * columns;
		for (int x = 0; x < columns; x++)
			row[x] = block[4 * x + r];
	}
	return 0;
}

int flipImageRows(byte *image, int columns, int scanlines) {
	byte *tmp = (byte *)malloc(columns > 0 ? columns : 1);
	if (!tmp)
		return -1;
	// With an odd count the middle row stays: of 5 rows, 0 and 4 swap, then 1 and 3.
	for (int i = 0; i < scanlines / 2; i++) {
		byte *a = image + i * columns;
		byte *b = image + (scanlines - 1 - i) * columns;
		memcpy(tmp, a, columns);
		memcpy(a, b, columns);
		memcpy(b, tmp, columns);
	}
	free(tmp);
	return 0;
}

int SagaEngine::decodeBGImage(const byte *image, size_t imageSize, byte *&outBuffer, size_t &outBufferLength,
                              int &width, int &height, bool keepOrientation) {
	return decodeImage(image, imageSize, isBigEndian(), isIHNM() && !keepOrientation, outBuffer, outBufferLength,
	                   width, height);
}

const byte *SagaEngine::imagePalette(const byte *image, size_t imageSize) {
	return imagePaletteOf(image, imageSize);
}

} // End of namespace Saga
