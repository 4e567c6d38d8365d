// Fuzz target: SMUSH codec-37 payloads of the input, each behind a 16-bit length, decoded
// in turn by one decoder of a size the first byte chooses.
// Links with: pellmar_scumm
#include "common/endian.h"
#include "scumm/smush/codec37.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 1 << 17)
		return 0;
	static const int kSizes[4][2] = {{64, 48}, {320, 200}, {30, 22}, {640, 8}};
	const int *dims = kSizes[data[0] & 3];
	Scumm::Codec37Decoder codec;
	codec.init(dims[0], dims[1]);
	std::vector<byte> out((size_t)dims[0] * dims[1]);
	size_t pos = 1;
	while (pos + 2 <= size) {
		size_t n = READ_LE_UINT16(data + pos);
		pos += 2;
		if (n > size - pos)
			n = size - pos;
		std::vector<byte> payload(data + pos, data + pos + n);
		codec.decode(out.data(), payload.data(), (uint32)n);
		pos += n;
	}
	return 0;
}
