// Seeds of the Wiz image fuzz targets: AWIZ and MULT images of every encoding.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/wiz.h"

namespace {

using namespace ScummTestData;

std::vector<std::string> wizSeedImages() {
	std::vector<std::string> images;
	for (int comp = 0; comp < 3; comp++) {
		WizState s;
		s.compression = comp;
		s.picture = wizPicture(40, 30, [](int x, int y) { return (x / 4 + y / 3) % 3 ? x * y : 5; });
		s.rgbs = s.rmap = s.spot = true;
		images.push_back(awizImage(s));
		WizState t = s;
		t.trns = true;
		images.push_back(multImage({s, t}, block("RGBS", std::string(768, '\x10'))));
	}
	return images;
}

FuzzSeeds::Seeds wizSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	// Header: x, y, clip box, flags, state, two spare bytes.
	const std::string headers[] = {le16(3) + le16(4) + std::string(8, '\0'),
	                               le16(0xFFF0) + le16(0xFFFB) + std::string("\x02\x03\x10\x10\x01\x01\0\0", 8)};
	int n = 0;
	for (const std::string &img : wizSeedImages())
		for (const std::string &h : headers)
			seeds.push_back({"wiz" + std::to_string(n++), h + img});
	return seeds;
}

FuzzSeeds::Seeds wizFileSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	int n = 0;
	for (const std::string &img : wizSeedImages())
		seeds.push_back({"file" + std::to_string(n++), img});
	return seeds;
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_wiz, wizSeeds);
PELLMAR_FUZZ_SEEDS(scumm_wiz_file, wizFileSeeds);
