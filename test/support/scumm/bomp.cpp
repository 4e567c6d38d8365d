// SCUMM test data: BOMP rows written as the row codec describes them.
#include "support/scumm/bomp.h"

#include "support/scumm/blocks.h"

namespace ScummTestData {

std::string encodeBompRow(const std::vector<uint8_t> &row) {
	std::string out;
	size_t i = 0;
	while (i < row.size()) {
		size_t run = 1;
		while (i + run < row.size() && row[i + run] == row[i] && run < 128)
			run++;
		if (run >= 2) {
			out += u8((unsigned)((run - 1) << 1 | 1)) + u8(row[i]);
			i += run;
			continue;
		}
		// Literals up to the next repeat.
		size_t n = 1;
		while (i + n < row.size() && n < 128 && !(i + n + 1 < row.size() && row[i + n] == row[i + n + 1]))
			n++;
		out += u8((unsigned)((n - 1) << 1));
		for (size_t k = 0; k < n; k++)
			out += u8(row[i + k]);
		i += n;
	}
	return out;
}

std::string encodeBomp(const std::vector<uint8_t> &pixels, int width, int height) {
	std::string out;
	for (int y = 0; y < height; y++) {
		const std::string row =
			encodeBompRow(std::vector<uint8_t>(pixels.begin() + (size_t)y * width, pixels.begin() + (size_t)(y + 1) * width));
		out += le16((unsigned)row.size()) + row;
	}
	return out;
}

} // End of namespace ScummTestData
