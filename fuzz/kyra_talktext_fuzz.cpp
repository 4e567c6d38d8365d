// Fuzz target: talk text laid out in lines (carriage returns dropped in by width, or the
// text's own) and printed over the speaker at a random place.
// Links with: pellmar_kyra pellmar_testdata_kyra
#include "kyra_fuzz.h"

#include <string>

// data[0..2]: x (16-bit little-endian) and y; data[3]: the colour; the text follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 4)
		return 0;
	Kyra::KyraEngine *vm = KyraFuzz::engine();
	std::string text((const char *)data + 4, size - 4);
	text = text.substr(0, text.find('\0'));
	if (text.size() > 290)
		text.resize(290);
	const int x = (int16)(data[0] | data[1] << 8);
	FuzzSupport::guarded([&] {
		vm->printTalkTextMessage(text.c_str(), x, data[2], data[3], 0, 2);
		vm->restoreTalkTextMessageBkgd(2, 0);
	});
	return 0;
}
