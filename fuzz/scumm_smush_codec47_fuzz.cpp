// Fuzz target: SMUSH codec-47 payloads of the input, each behind a 16-bit length, decoded
// in turn by one decoder of a size the first byte chooses.
// Links with: pellmar_scumm
#include "common/endian.h"
#include "fuzz_support.h"
#include "scumm/smush/codec47.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 1 << 17)
		return 0;
	static const int kSizes[4][2] = {{64, 48}, {320, 200}, {30, 22}, {384, 242}};
	const int *dims = kSizes[data[0] & 3];
	Scumm::Codec47Decoder codec;
	codec.init(dims[0], dims[1]);
	std::vector<byte> out((size_t)dims[0] * dims[1]);
	size_t pos = 1;
	while (pos + 2 <= size) {
		size_t n = READ_LE_UINT16(data + pos);
		pos += 2;
		if (n > size - pos)
			n = size - pos;
		std::vector<byte> payload(data + pos, data + pos + n);
		// Mode 1 is refused by a stated fatal message.
		if (!FuzzSupport::guarded([&] { codec.decode(out.data(), payload.data(), (uint32)n); }))
			break;
		pos += n;
	}
	return 0;
}
