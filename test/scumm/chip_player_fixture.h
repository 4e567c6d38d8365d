// SCUMM chip-player tests: an engine that holds built sound resources, and measures of the
// sound a player renders (pitch by zero crossings, loudness, a checksum).
#ifndef TEST_SCUMM_CHIP_PLAYER_FIXTURE_H
#define TEST_SCUMM_CHIP_PLAYER_FIXTURE_H

#include "scumm/resource.h"
#include "sound/audiostream.h"
#include "support/scumm/chip_sounds.h"

#include "old_fixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ScummTest {

class ChipPlayerFixture : public ScummOldFixture {
protected:
	// An engine of the game on the platform (configuration code or null) at the version,
	// with 256 empty sound slots made at run time.
	Scumm::ScummEngine *engineFor(const char *gameid, const char *platform, int version) {
		using namespace ScummTestData;
		if (platform)
			set("platform", platform);
		_game->writeFile("00.LFL", scramble(enhancedV2Index(OldIndex()), kOldDataKey));
		Scumm::ScummEngine *e = create(gameid);
		withoutConsole(e);
		e->_version = (uint8)version;
		e->allocResTypeData(Scumm::rtSound, 0, 256, "sound", Scumm::kDynamicResTypeMode);
		e->res._maxHeapThreshold = 64u << 20;
		e->res._minHeapThreshold = 32u << 20;
		return e;
	}

	static void putSound(Scumm::ScummEngine *e, int nr, const std::string &data) {
		putResource(e, Scumm::rtSound, nr, data);
	}

	// The stream's next frames, left channel only for stereo streams.
	static std::vector<int16> render(AudioStream &s, int frames, int chunk = 512) {
		const int ch = s.isStereo() ? 2 : 1;
		std::vector<int16> out;
		std::vector<int16> buf(chunk * ch);
		while (frames > 0) {
			const int n = frames < chunk ? frames : chunk;
			const int got = s.readBuffer(buf.data(), n * ch);
			EXPECT_EQ(got, n * ch);
			for (int i = 0; i < n; i++)
				out.push_back(buf[i * ch]);
			frames -= n;
		}
		return out;
	}

	// The frequency of a tone by its rising zero crossings, skipping a settling start.
	static double pitch(const std::vector<int16> &s, int rate, size_t skip = 0) {
		double mean = 0;
		for (size_t i = skip; i < s.size(); i++)
			mean += s[i];
		mean /= (double)(s.size() - skip);
		int crossings = 0;
		size_t first = 0, last = 0;
		for (size_t i = skip + 1; i < s.size(); i++) {
			if (s[i - 1] < mean && s[i] >= mean) {
				if (!crossings)
					first = i;
				last = i;
				crossings++;
			}
		}
		if (crossings < 2)
			return 0;
		return (double)(crossings - 1) * rate / (double)(last - first);
	}

	// Root mean square level about the mean: a held output level is silence.
	static double level(const std::vector<int16> &s, size_t from = 0, size_t to = 0) {
		if (!to || to > s.size())
			to = s.size();
		if (to <= from)
			return 0;
		double mean = 0;
		for (size_t i = from; i < to; i++)
			mean += s[i];
		mean /= (double)(to - from);
		double sum = 0;
		for (size_t i = from; i < to; i++)
			sum += (s[i] - mean) * (s[i] - mean);
		return std::sqrt(sum / (double)(to - from));
	}

	// FNV-1a over the samples, for golden renders.
	static uint32_t checksum(const std::vector<int16> &s) {
		uint32_t h = 2166136261u;
		for (int16 v : s) {
			h = (h ^ (uint16)v) * 16777619u;
		}
		return h;
	}
};

} // End of namespace ScummTest

#endif
