// Fuzz target: a Queen sprite bank (".BBK") loaded and every frame unpacked, and the same
// bytes decoded as a room picture's run-length data.
// Links with: pellmar_queen
#include "fuzz_support.h"
#include "queen/bankman.h"
#include "queen/display.h"
#include "queen/resource.h"

#include <string>

namespace {

void put16(std::string &s, int v) {
	s += (char)(v >> 8);
	s += (char)v;
}
void put32(std::string &s, uint32_t v) {
	put16(s, (int)(v >> 16));
	put16(s, (int)(v & 0xFFFF));
}

// A data file holding the bank and the "QUEEN.JAS" its version check needs.
std::string dataFile(const uint8_t *data, size_t size) {
	std::string jas(74884, '\0');
	jas += "CEM10";
	jas += '\0';
	const std::string names[2] = { "FUZZ.BBK", "QUEEN.JAS" };
	const size_t sizes[2] = { size, jas.size() };
	std::string s = "QTBLCEM10";
	s += '\0';
	s.append(2, '\0');
	s += (char)1;
	put16(s, 2);
	uint32_t offset = (uint32_t)(s.size() + 2 * 21);
	for (int i = 0; i < 2; ++i) {
		std::string n = names[i];
		n.resize(12, '\0');
		s += n;
		s += (char)1;
		put32(s, offset);
		put32(s, (uint32_t)sizes[i]);
		offset += (uint32_t)sizes[i];
	}
	s.append((const char *)data, size);
	return s + jas;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string file = dataFile(data, size);
	FuzzSupport::writeScratchFile("queen.1c", (const uint8_t *)file.data(), file.size());
	FuzzSupport::guarded([&] {
		Queen::Resource res;
		Queen::BankManager bm(&res);
		bm.load("fuzz.bbk", 1);
		for (uint32 i = 1; i <= bm.bankFrameCount(1); ++i)
			bm.unpack(i, 100, 1);
	});
	static uint8 picture[640 * 200];
	Queen::Display::decodePcx(picture, sizeof(picture), 640, data, size, 640, 200);
	return 0;
}
