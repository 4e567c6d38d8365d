// Fuzz target: a SAUD or iMUS sound track of the input, cut into pieces whose sizes the
// input gives, fed to its SMUSH channel and handed out after each piece as a frame would.
// Links with: pellmar_scumm
#include "common/endian.h"
#include "fuzz_support.h"
#include "scumm/smush/channel.h"
#include "scumm/smush/chunk.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 2 || size > 1 << 16)
		return 0;
	const bool imus = data[0] & 1;
	std::unique_ptr<Scumm::SmushChannel> ch;
	if (imus)
		ch.reset(new Scumm::ImuseChannel(1, 22050));
	else
		ch.reset(new Scumm::SaudChannel(1, 22050));
	FuzzSupport::guarded([&] {
		ch->setParameters(10, 0, imus ? 1 : 100, 0, (data[0] & 2) ? 3 : 0);
		size_t pos = 1;
		int index = 0;
		while (pos < size) {
			size_t n = data[pos++];
			if (n > size - pos)
				n = size - pos;
			std::vector<byte> chunk(n + 8);
			WRITE_BE_UINT32(chunk.data(), 0x50534144);
			WRITE_BE_UINT32(chunk.data() + 4, (uint32)n);
			std::copy(data + pos, data + pos + n, chunk.begin() + 8);
			pos += n;
			Scumm::MemoryChunk b(chunk.data());
			if (index > 0 && !imus)
				ch->checkParameters(index + ((data[0] & 2) ? 3 : 0), 10, 0, 100, 0);
			index++;
			ch->appendData(b, (int32)n);
			int32 rate, volume, pan;
			bool stereo, is16;
			ch->getOutputFormat(rate, stereo, is16, volume, pan);
			const int32 count = ch->pendingSampleCount();
			if (count > 0) {
				std::vector<byte> out((size_t)count * 4);
				if (is16)
					ch->getSoundData((int16 *)out.data(), count);
				else
					ch->getSoundData((int8 *)out.data(), count);
			}
			ch->hasEnded();
		}
	});
	return 0;
}
