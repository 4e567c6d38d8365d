// Fuzz target: the Simon sound archives in each encoding, the speech index with its voices
// files, and The Feeble Files' sound block in memory, each sound played and mixed.
// Links with: pellmar_simon pellmar_testdata_simon
#include "simon_fuzz.h"
#include "support/simon/simon_data.h"

#include "sound/mixer.h"

#include <unistd.h>

namespace {

void mixSome() {
	byte buffer[2048];
	for (int i = 0; i < 4; i++)
		((Bench::BenchSystem *)OSystem::instance())->mix(buffer, sizeof(buffer));
}

} // End of anonymous namespace

// data[0]: the kind (0 WAV, 1 VOC, 2 MP3, 3 Ogg Vorbis, 4 raw room speech, 5 the speech
// index, 6 the in-memory block); the file follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const int kind = data[0] % 7;
	const std::string input((const char *)data + 1, size - 1);
	SimonFuzz::detector();
	std::map<std::string, std::string> files;
	const char *const names[4] = {"SIMON.WAV", "SIMON.VOC", "SIMON.MP3", "SIMON.OGG"};
	if (kind < 4)
		files[names[kind]] = input;
	else if (kind == 4)
		files["ROOM.VOC"] = input;
	else if (kind == 5)
		for (const char *name : {"voices.idx", "voices0.dat", "voices1.dat", "voices2.dat"})
			files[name] = input;
	SimonData::writeFiles(FuzzSupport::scratchDir(), files);
	const int row = kind == 5 ? SimonFuzz::kRowSimon2 : (kind == 6 ? SimonFuzz::kRowFeeble : SimonFuzz::kRowCd);
	SimonFuzz::Engine vm;
	if (!FuzzSupport::guarded([&] { vm = SimonFuzz::engine(row); }))
		return 0;
	Simon::Sound *sound = vm->_sound;
	if (kind == 4 && !FuzzSupport::guarded([&] { sound->readVoiceFile("ROOM.VOC"); }))
		return 0;
	for (uint n = 0; n < 12; n++) {
		FuzzSupport::guarded([&] {
			if (kind == 6)
				sound->playSoundData((const byte *)input.data(), (uint32)input.size(), n, 0, 0, n & 1);
			else
				sound->playVoice(n);
		});
		mixSome();
	}
	vm->_mixer->stopAll(true);
	for (const auto &f : files)
		unlink((FuzzSupport::scratchDir() + "/" + f.first).c_str());
	return 0;
}
