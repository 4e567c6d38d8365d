// Fuzz target: a Broken Sword 2 sample cluster. The first byte picks the encoding ("clu" or
// "cl3"), the rest is the file, written as the music and the speech cluster of CD 1; its
// first samples are decoded, two pieces are started, one looping, and mixed through the
// premix while the second fades over the first, and a speech sample is loaded whole.
// Links with: pellmar_sword2 pellmar_testdata_sword2
#include "support/sword2/game.h"
#include "sword2/sound.h"
#include "sword2_fuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// Never destroyed: at exit the engine would go after the statics it uses.
	static Sword2Fuzz::EngineHolder &holder = *new Sword2Fuzz::EngineHolder();
	static bool written = false;
	if (!written) {
		Sword2Data::smallGame(Sword2Data::kDemoRelease).write(FuzzSupport::scratchDir());
		written = true;
	}
	if (size < 1)
		return 0;
	const bool clu = data[0] & 1;
	remove((FuzzSupport::scratchDir() + "/music1.clu").c_str());
	remove((FuzzSupport::scratchDir() + "/music1.cl3").c_str());
	remove((FuzzSupport::scratchDir() + "/speech1.clu").c_str());
	remove((FuzzSupport::scratchDir() + "/speech1.cl3").c_str());
	FuzzSupport::writeScratchFile(clu ? "music1.clu" : "music1.cl3", data + 1, size - 1);
	FuzzSupport::writeScratchFile(clu ? "speech1.clu" : "speech1.cl3", data + 1, size - 1);

	// One engine for every input: the clusters are opened by name when a sample is asked
	// for, so only the sound part, which keeps them open and indexed, is made anew after
	// each input.
	Sword2::Sword2Engine *vm = holder.kept();
	if (!vm)
		return 0;
	FuzzSupport::guarded([&] {
		Sword2::ClusterFile cf;
		for (uint32 id = 0; id < 4; id++) {
			uint32 count = 0;
			AudioStream *s = Sword2::openClusterSample(&cf, "speech", 1, id, &count);
			if (!s)
				continue;
			int16 buf[2048];
			for (int i = 0; i < 64 && s->readBuffer(buf, 2048) > 0; i++) {
			}
			delete s;
		}
		Sword2::closeCluster(&cf);

		Sword2::Sound *sound = vm->_sound;
		int16 mix[4096];
		sound->streamCompMusic(0, true);
		for (int i = 0; i < 16; i++)
			sound->readBuffer(mix, 4096);
		sound->streamCompMusic(1, false);
		for (int i = 0; i < 48; i++)
			sound->readBuffer(mix, 4096);
		sound->getMusicTimeLeft();
		sound->stopMusic(false);
		sound->readBuffer(mix, 4096);

		int16 *speech = nullptr;
		sound->loadSpeechSample(0, &speech);
		free(speech);
		sound->PlayCompSpeech(1, 16, 0);
		sound->stopSpeech();
	});
	delete vm->_sound;
	vm->_sound = new Sword2::Sound(vm);
	return 0;
}
