// Chunky IFF decoding: a 320x200 picture with a byte-run body and a plain one.
#include "common/stream.h"
#include "graphics/ilbm.h"
#include "graphics/surface.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// Appends v most significant byte first, as IFF stores its numbers: the shifts run 24, 16, 8, 0,
// so 64000 goes in as 00 00 FA 00.
void put32(std::vector<byte> &b, uint32 v) {
	for (int s = 24; s >= 0; s -= 8)
		b.push_back((byte)(v >> s));
}

// The size field holds the data's own length. The pad byte that brings an odd chunk up to an even
// length is added after it and not counted, so 5 bytes of data take 8 + 5 + 1 in the file.
void chunk(std::vector<byte> &f, const char *tag, const std::vector<byte> &data) {
	f.insert(f.end(), tag, tag + 4);
	put32(f, (uint32)data.size());
	f.insert(f.end(), data.begin(), data.end());
	if (data.size() & 1)
		f.push_back(0);
}

std::vector<byte> picture(bool packed) {
	const int w = 320, h = 200;
	// Sizes are split into high and low byte: 320 becomes 1 and 0x40, 200 becomes 0 and 0xC8. Byte
	// 10 says whether BODY is packed and must agree with the branch below.
	std::vector<byte> bmhd = {w >> 8, w & 0xFF, h >> 8, h & 0xFF, 0, 0, 0, 0, 8, 0, (byte)packed, 0, 0, 0, 10, 11,
	                          w >> 8, w & 0xFF, h >> 8, h & 0xFF};
	std::vector<byte> cmap(768, 0x40);
	std::vector<byte> body;
	if (packed) {
		// Alternating literal and repeat runs, as drawn pictures compress.
		for (int row = 0; row < h; row++) {
			// Each step covers 16 + 24 = 40 pixels in 17 + 2 = 19 bytes, so a row closes exactly
			// at 320 pixels and takes 152 bytes.
			for (int x = 0; x < w; x += 40) {
				body.push_back(15); // 16 literal bytes
				for (int i = 0; i < 16; i++)
					body.push_back((byte)(row + x + i));
				// A repeat run of n is written as 257 - n, here 233; a literal run of n as n - 1.
				body.push_back(257 - 24); // one byte 24 times
				body.push_back((byte)row);
			}
		}
	} else {
		for (int i = 0; i < w * h; i++)
			body.push_back((byte)i);
	}
	std::vector<byte> chunks;
	chunk(chunks, "BMHD", bmhd);
	chunk(chunks, "CMAP", cmap);
	chunk(chunks, "BODY", body);
	std::vector<byte> f = {'F', 'O', 'R', 'M'};
	// The FORM size counts the four bytes of the type and all chunks, but not the word FORM or the
	// size itself.
	put32(f, (uint32)(4 + chunks.size()));
	f.insert(f.end(), {'P', 'B', 'M', ' '});
	f.insert(f.end(), chunks.begin(), chunks.end());
	return f;
}

void BM_DecodeILBM(benchmark::State &state) {
	const std::vector<byte> file = picture(state.range(0) != 0);
	size_t inked = 0;
	for (auto _ : state) {
		Common::MemoryReadStream stream(file.data(), (uint32)file.size());
		Graphics::Surface surface = {};
		byte *palette = nullptr;
		Graphics::decodeILBM(stream, surface, palette);
		benchmark::DoNotOptimize(surface.pixels);
		// The pixels have to be counted here, before they are freed. The size is tested first
		// because the count reads 320 * 200 bytes whatever the surface holds.
		inked = surface.pixels && surface.w == 320 && surface.h == 200 ? Bench::countOtherThan(surface.pixels, 320 * 200, 0) : 0;
		surface.free();
		free(palette);
	}
	Bench::check(state, inked > 0, "the picture was not decoded");
	state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(BM_DecodeILBM)->Arg(1)->Arg(0);

} // End of anonymous namespace
