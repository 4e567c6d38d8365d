// Fuzz target: a WSA movie opened in either layout, with and without its own buffer, and
// every frame shown forwards and backwards at positions on and off the pages.
// Links with: pellmar_kyra pellmar_testdata_kyra
#include "kyra_fuzz.h"

#include "kyra/wsamovie.h"

// data[0]: bit 0 own buffer, bit 1 the CD layout, bits 2-3 the page; data[1..2]: x and y
// (signed); the file follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 3)
		return 0;
	Kyra::KyraEngine *vm = KyraFuzz::engine();
	const int own = data[0] & 1;
	const bool cd = (data[0] & 2) != 0;
	const int pages[4] = {0, 2, 3, 14};
	const int page = pages[(data[0] >> 2) & 3];
	const int x = (int8_t)data[1] * 3, y = (int8_t)data[2] * 2;
	uint8 palette[768];
	Kyra::WSAMovieV1 *wsa = nullptr;
	if (!FuzzSupport::guarded([&] { wsa = Kyra::KyraEngine::wsa_openData("FUZZ.WSA", data + 3, (uint32)(size - 3), own, palette, cd); }))
		return 0;
	if (!wsa)
		return 0;
	const int n = vm->wsa_getNumFrames(wsa);
	FuzzSupport::guarded([&] {
		for (int f = -1; f <= n + 1 && f < 300; ++f)
			vm->wsa_play(wsa, f, x, y, page);
		for (int f = n; f >= 0 && n - f < 300; --f)
			vm->wsa_play(wsa, f, x + 5, y - 5, page);
	});
	vm->wsa_close(wsa);
	return 0;
}
