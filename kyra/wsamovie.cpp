// Kyrandia WSA movies: opening a movie, and showing any frame by stepping the shorter way
// round its loop of XOR deltas.
#include "kyra/wsamovie.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "kyra/kyra.h"
#include "kyra/resource.h"
#include "kyra/screen.h"

#include <cstdlib>
#include <cstring>

namespace Kyra {

namespace {

// Loads a WSA movie into a heap object and moves it from the frame last shown to the one asked
// for. wsa_openData checks the offset table once, and wsa_processFrame relies on that. For each
// step a delta is unpacked into deltaBuf, then wsa_xorDelta applies it to ownBuffer or straight to
// the page. Without kOwnBuffer the page itself holds the picture state, so successive wsa_play
// calls need the same x, y and page, with that area left as the last call drew it.
const uint32 kWsaPaletteSize = 768;
const int kPageBytes = 320 * 200;

} // End of anonymous namespace

WSAMovieV1 *KyraEngine::wsa_open(const char *filename, int offscreenDecode, uint8 *palBuf) {
	debug(9, "KyraEngine::wsa_open('%s', %d, 0x%X)", filename, offscreenDecode, (unsigned)(uintptr_t)palBuf);
	uint32 size = 0;
	uint8 *p = _res->fileData(filename, &size);
	if (!p)
		error("p");
	// wsa_openData copies what it keeps, so p can be freed straight after. The caller releases the
	// movie with wsa_close.
	WSAMovieV1 *wsa = wsa_openData(filename, p, size, offscreenDecode, palBuf, (_features & kKyraCD) != 0);
	free(p);
	return wsa;
}

WSAMovieV1 *KyraEngine::wsa_openData(const char *filename, const uint8 *data, uint32 size, int offscreenDecode,
                                     uint8 *palBuf, bool cdLayout) {
	Common::ByteReader r(data, size);
	uint16 numFrames = r.u16le();
	const uint16 width = r.u16le();
	const uint16 height = r.u16le();
	const uint16 deltaBufSize = r.u16le();
	// Only the CD layout has this fifth header word, so the offset table starts at byte 10 there
	// and at byte 8 otherwise.
	uint16 fileFlags = cdLayout ? r.u16le() : 0;
	if (r.failed())
		error("WSA file '%s' of %u bytes has no header", filename, size);
	uint16 flags = 0;
	if (numFrames & 0x8000) {
		warning("Unhandled wsa flags 0x80");
		flags |= WSAMovieV1::kCountFlag;
		numFrames &= 0x7FFF;
	}
	if (width > Screen::SCREEN_W || height > Screen::SCREEN_H)
		error("WSA file '%s': frames of %ux%u are larger than the screen", filename, width, height);
	// The table has numFrames + 2 entries of 4 bytes, so 10 frames need 48 bytes. Dividing the
	// remaining size keeps the test free of overflow.
	if ((uint32)numFrames + 2 > r.remaining() / 4)
		error("WSA file '%s': %u frames need an offset table larger than the file", filename, numFrames);
	uint32 *offsets = (uint32 *)malloc(sizeof(uint32) * (numFrames + 2));
	for (uint32 i = 0; i < (uint32)numFrames + 2; ++i)
		offsets[i] = r.u32le();
	const bool hasPalette = (fileFlags & 1) != 0;
	// The palette is read even when palBuf is null, because the reader must pass its 768 bytes for
	// dataStart to be right.
	if (hasPalette) {
		uint8 palette[kWsaPaletteSize];
		if (!r.bytes(palette, kWsaPaletteSize)) {
			free(offsets);
			error("WSA file '%s': its palette passes the end of the file", filename);
		}
		if (palBuf)
			memcpy(palBuf, palette, kWsaPaletteSize);
		flags |= WSAMovieV1::kHasPalette;
	}
	const uint32 dataStart = (uint32)r.offset();
	if (offsets[0] == 0)
		flags |= WSAMovieV1::kNoFirstFrame;
	const uint32 base = offsets[0] ? offsets[0] : offsets[1];
	// Every delta must lie between the start of the frame data and the end of the file.
	for (uint32 i = (flags & WSAMovieV1::kNoFirstFrame) ? 1 : 0; i < (uint32)numFrames + 2; ++i) {
		if (offsets[i] < base || offsets[i] > size || offsets[i] < dataStart) {
			const uint32 bad = offsets[i];
			free(offsets);
			error("WSA file '%s': frame offset %u of 0x%X lies outside the frame data (0x%X to 0x%X)", filename, i, bad,
			      base, size);
		}
	}

	WSAMovieV1 *wsa = new WSAMovieV1;
	memset(wsa, 0, sizeof(WSAMovieV1));
	wsa->numFrames = numFrames;
	wsa->width = width;
	wsa->height = height;
	wsa->deltaBufSize = deltaBufSize;
	wsa->deltaBuf = (uint8 *)calloc(deltaBufSize ? deltaBufSize : 1, 1);
	if (offscreenDecode) {
		flags |= WSAMovieV1::kOwnBuffer;
		wsa->ownBuffer = (uint8 *)calloc((uint32)width * height + 1, 1);
	}
	wsa->flags = flags;
	// Entry 0 stays 0 from calloc: a first frame starts at base, and without one, 0 minus base
	// would wrap around. With base 0x40, a file offset of 0x200 becomes 0x1C0.
	wsa->frameOffsetTable = (uint32 *)calloc(numFrames + 2, sizeof(uint32));
	for (uint32 i = 1; i < (uint32)numFrames + 2; ++i)
		wsa->frameOffsetTable[i] = offsets[i] - base;
	wsa->frameDataSize = size - base;
	wsa->frameDataBlock = (uint8 *)malloc(wsa->frameDataSize ? wsa->frameDataSize : 1);
	memcpy(wsa->frameDataBlock, data + base, wsa->frameDataSize);
	free(offsets);
	if (!(flags & WSAMovieV1::kNoFirstFrame))
		Screen::decodeFrame4(wsa->frameDataBlock, wsa->frameDataSize, wsa->deltaBuf, wsa->deltaBufSize);
	wsa->currentFrame = numFrames;
	return wsa;
}

void KyraEngine::wsa_close(WSAMovieV1 *wsa) {
	debug(9, "KyraEngine::wsa_close(0x%X)", (unsigned)(uintptr_t)wsa);
	if (!wsa)
		return;
	free(wsa->deltaBuf);
	free(wsa->ownBuffer);
	free(wsa->frameOffsetTable);
	free(wsa->frameDataBlock);
	delete wsa;
}

uint16 KyraEngine::wsa_getNumFrames(WSAMovieV1 *wsa) {
	debug(9, "KyraEngine::wsa_getNumFrames(0x%X)", (unsigned)(uintptr_t)wsa);
	return wsa ? wsa->numFrames : 0;
}

// Applies the first deltaSize bytes of deltaBuf. With kOwnBuffer the position and page are ignored
// here, and wsa_play copies the result out later.
void KyraEngine::wsa_xorDelta(WSAMovieV1 *wsa, uint32 deltaSize, int x, int y, int pageNum) {
	if (wsa->flags & WSAMovieV1::kOwnBuffer) {
		Screen::decodeFrameDelta(wsa->ownBuffer, (uint32)wsa->width * wsa->height, wsa->deltaBuf, deltaSize);
		return;
	}
	uint8 *page = _screen->getPagePtr(pageNum);
	if (!page)
		return;
	const int w = wsa->width, h = wsa->height;
	if (x >= 0 && y >= 0 && x + w <= Screen::SCREEN_W && y + h <= Screen::SCREEN_H) {
		// At x 10 and y 20, dst is 6410 bytes into the page, which leaves the decoder a limit of
		// 57590.
		uint8 *dst = page + y * Screen::SCREEN_W + x;
		Screen::decodeFrameDeltaPage(dst, (uint32)(kPageBytes - (dst - page)), wsa->deltaBuf, deltaSize, w);
		return;
	}
	// A movie partly off the page: the delta goes onto a copy of the part that shows.
	uint8 *block = (uint8 *)calloc((uint32)w * h + 1, 1);
	// Pixels off the page start as 0 and are dropped again afterwards. XOR works on each pixel
	// alone, so they can't disturb the visible ones.
	for (int row = 0; row < h; ++row)
		for (int col = 0; col < w; ++col)
			if (x + col >= 0 && x + col < Screen::SCREEN_W && y + row >= 0 && y + row < Screen::SCREEN_H)
				block[row * w + col] = page[(y + row) * Screen::SCREEN_W + x + col];
	Screen::decodeFrameDelta(block, (uint32)w * h, wsa->deltaBuf, deltaSize);
	for (int row = 0; row < h; ++row)
		for (int col = 0; col < w; ++col)
			if (x + col >= 0 && x + col < Screen::SCREEN_W && y + row >= 0 && y + row < Screen::SCREEN_H)
				page[(y + row) * Screen::SCREEN_W + x + col] = block[row * w + col];
	free(block);
}

// frameNum is a delta number here, not the frame to show: delta k leads from frame k - 1 to k, and
// the same call made while k is shown leads back. wsa must not be null.
void KyraEngine::wsa_processFrame(WSAMovieV1 *wsa, int frameNum, int x, int y, int pageNum) {
	debug(9, "KyraEngine::wsa_processFrame(0x%X, %d)", (unsigned)(uintptr_t)wsa, frameNum);
	if (frameNum < 0 || frameNum > wsa->numFrames)
		error("frameNum <= wsa->numFrames");
	const uint32 offset = wsa->frameOffsetTable[frameNum];
	const uint32 written = Screen::decodeFrame4(wsa->frameDataBlock + offset, wsa->frameDataSize - offset, wsa->deltaBuf,
	                                            wsa->deltaBufSize);
	wsa_xorDelta(wsa, written, x, y, pageNum);
}

void KyraEngine::wsa_play(WSAMovieV1 *wsa, int frameNum, int x, int y, int pageNum) {
	debug(9, "KyraEngine::wsa_play(0x%X, %d, %d, %d, %d)", (unsigned)(uintptr_t)wsa, frameNum, x, y, pageNum);
	if (!wsa)
		return;
	const int n = wsa->numFrames;
	if (frameNum < 0 || frameNum > n || pageNum < 0 || pageNum >= Screen::SCREEN_PAGE_NUM)
		return;
	// Frame n is frame 0 again, the end of the loop.
	if (frameNum == n)
		frameNum = 0;
	// Nothing is drawn yet, so frame 0 goes down first, as a delta over the destination. ownBuffer
	// starts zeroed and the CD version clears the page, so there the XOR yields the plain picture.
	if (wsa->currentFrame == n) {
		if (!(wsa->flags & WSAMovieV1::kOwnBuffer) && (_features & kKyraCD))
			_screen->clearPage(pageNum);
		if (!(wsa->flags & WSAMovieV1::kNoFirstFrame)) {
			const uint32 written = Screen::decodeFrame4(wsa->frameDataBlock, wsa->frameDataSize, wsa->deltaBuf, wsa->deltaBufSize);
			wsa_xorDelta(wsa, written, x, y, pageNum);
		}
		wsa->currentFrame = 0;
	}
	int cur = wsa->currentFrame;
	const int direct = ABS(cur - frameNum);
	int forward = 0, backward = 0;
	if (cur < frameNum) {
		// With 10 frames, going from 1 to 8 takes 7 steps directly but 1 + 10 - 8 = 3 backwards,
		// through deltas 1, 10 and 9. A tie goes to the direct way.
		const int around = cur + n - frameNum;
		if (around < direct)
			backward = around;
		else
			forward = direct;
	} else {
		const int around = n + frameNum - cur;
		if (around < direct)
			forward = around;
		else
			backward = direct;
	}
	for (int i = 0; i < forward; ++i) {
		++cur;
		wsa_processFrame(wsa, cur, x, y, pageNum);
		if (cur >= n)
			cur = 0;
	}
	// XOR undoes itself, so applying delta cur to frame cur restores the frame before it. Frame 0
	// is left through delta n.
	for (int i = 0; i < backward; ++i) {
		const int k = cur == 0 ? n : cur;
		wsa_processFrame(wsa, k, x, y, pageNum);
		cur = k - 1;
	}
	wsa->currentFrame = (uint16)frameNum;
	// The buffer is copied even when no step was needed, so a repeated call for the same frame
	// redraws it.
	if (wsa->flags & WSAMovieV1::kOwnBuffer)
		_screen->copyBlockToPage(pageNum, x, y, wsa->width, wsa->height, wsa->ownBuffer);
}

} // End of namespace Kyra
