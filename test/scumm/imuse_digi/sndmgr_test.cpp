// iMUSE Digital sound manager: iMUS and Creative Voice resources, plain and compressed bundle
// sounds of each game, region data, and damaged headers.
#include "scumm/imuse_digi/dimuse_sndmgr.h"

#include "scumm/resource.h"
#include "support/scumm/sounds.h"

#include "digi_fixture.h"

#include <cstdlib>
#include <cstdio>
#include <fstream>

using namespace Scumm;
using namespace ScummTestData;

namespace sndmgr_test {

// Samples 0, 1, 2, ... as bytes.
std::string counting(size_t n) {
	std::string s(n, '\0');
	for (size_t i = 0; i < n; i++)
		s[i] = (char)(i * 7 + i / 256);
	return s;
}

// Two regions of 1000 bytes, a hooked jump from the second back to the first and a plain one,
// two sync blocks.
DigiSound twoRegions() {
	DigiSound s;
	s.bits = 16;
	s.freq = 11025;
	s.channels = 2;
	s.regions = {{0, 1000}, {1000, 1000}};
	s.jumps = {{1000, 0, 3, 500}, {1000, 1000, 0, 0}, {1000, 0, 0, 100}};
	s.syncs = {lipSync({{0, 1, 2}, {10, 3, 4}}), lipSync({{5, 9, 9}})};
	s.samples = counting(2000);
	return s;
}

std::string fetch(ImuseDigiSndMgr &mgr, ImuseDigiSndMgr::soundStruct *h, int region, int32 offset, int32 size) {
	byte *buf = nullptr;
	const int32 n = mgr.getDataFromRegion(h, region, &buf, offset, size);
	std::string out(buf ? (const char *)buf : "", buf ? n : 0);
	free(buf);
	return out;
}

class SndMgrTest : public ScummTest::DigiFixture {};

} // End of namespace sndmgr_test

using namespace sndmgr_test;

TEST_F(SndMgrTest, ImusResourceWithRegionsJumpsAndSyncs) {
	const DigiSound sound = twoRegions();
	uint32_t dataStart = 0;
	const std::string imus = imusSound(sound, &dataStart);
	ScummEngine *e = startDigi("dig", {{5, imus}});
	ImuseDigiSndMgr mgr(e);
	ImuseDigiSndMgr::soundStruct *h = mgr.openSound(5, "", 1, 3, -1);
	ASSERT_NE(h, nullptr);
	EXPECT_EQ(mgr.getBits(h), 16);
	EXPECT_EQ(mgr.getFreq(h), 11025);
	EXPECT_EQ(mgr.getChannels(h), 2);
	EXPECT_EQ(mgr.getNumRegions(h), 2);
	EXPECT_EQ(mgr.getNumJumps(h), 3);
	EXPECT_EQ(h->dataStart, (int32)dataStart);
	EXPECT_EQ(mgr.getRegionOffset(h, 1), (int)(dataStart + 1000));
	EXPECT_TRUE(e->res.isLocked(rtSound, 5));

	// The first jump in table order that leaves the region for the hook.
	EXPECT_EQ(mgr.getJumpIdByRegionAndHookId(h, 1, 3), 0);
	EXPECT_EQ(mgr.getJumpIdByRegionAndHookId(h, 1, 0), 1);
	EXPECT_EQ(mgr.getJumpIdByRegionAndHookId(h, 0, 0), -1);
	EXPECT_EQ(mgr.getRegionIdByJumpId(h, 0), 0);
	EXPECT_EQ(mgr.getRegionIdByJumpId(h, 1), 1);
	EXPECT_EQ(mgr.getJumpHookId(h, 0), 3);
	EXPECT_EQ(mgr.getJumpFade(h, 0), 500);

	int32 size = -1;
	byte *ptr = nullptr;
	mgr.getSyncSizeAndPtrById(h, 1, size, &ptr);
	ASSERT_EQ(size, 4);
	EXPECT_EQ(ptr[2], 9);
	mgr.getSyncSizeAndPtrById(h, 2, size, &ptr);
	EXPECT_EQ(size, 0);
	EXPECT_EQ(ptr, nullptr);

	// Region data, and the end seen dataStart bytes before the region's end.
	EXPECT_EQ(fetch(mgr, h, 1, 100, 200), sound.samples.substr(1100, 200));
	EXPECT_FALSE(mgr.isEndOfRegion(h, 1));
	const int32 nearEnd = 1000 - (int32)dataStart - 99;
	EXPECT_EQ(fetch(mgr, h, 1, nearEnd, 100), sound.samples.substr(1000 + nearEnd, 1000 - nearEnd));
	EXPECT_TRUE(mgr.isEndOfRegion(h, 1));
	// A fetch past the region's length gives nothing and ends the region.
	EXPECT_EQ(fetch(mgr, h, 0, 5000, 100), "");
	EXPECT_TRUE(mgr.isEndOfRegion(h, 0));

	// A second handle keeps the resource locked when the first closes.
	ImuseDigiSndMgr::soundStruct *h2 = mgr.cloneSound(h);
	ASSERT_NE(h2, nullptr);
	mgr.closeSound(h);
	EXPECT_TRUE(e->res.isLocked(rtSound, 5));
	mgr.closeSound(h2);
	EXPECT_FALSE(e->res.isLocked(rtSound, 5));
	EXPECT_EQ(mgr.openSound(6, "", 1, 3, -1), nullptr); // no such resource
}

TEST_F(SndMgrTest, ImusBlocksOfOtherSizesAreReadByTheirOwnSize) {
	// A FRMT of 24 bytes, a REGN of 12 and a JUMP of 20: the walk steps by each size, so the
	// tables keep their counts and the fields their places.
	const std::string samples = counting(400);
	const std::string frmt = "FRMT" + be32(24) + std::string(8, '\0') + be32(8) + be32(8000) + be32(1) + be32(0);
	const uint32_t start = 16 + 32 + 20 + 28 + 8;
	const std::string regn = "REGN" + be32(12) + be32(start) + be32(400) + be32(0xDEAD);
	const std::string jump = "JUMP" + be32(20) + be32(start) + be32(start) + be32(2) + be32(60) + be32(0xBEEF);
	const std::string imus = "iMUS" + be32(0) + "MAP " + be32(0) + frmt + regn + jump + "DATA" + be32(400) + samples;
	ScummEngine *e = startDigi("dig", {{3, ScummTest::sizedImus(imus)}});
	ImuseDigiSndMgr mgr(e);
	ImuseDigiSndMgr::soundStruct *h = mgr.openSound(3, "", 1, 2, -1);
	ASSERT_NE(h, nullptr);
	EXPECT_EQ(mgr.getBits(h), 8);
	EXPECT_EQ(mgr.getFreq(h), 8000);
	EXPECT_EQ(mgr.getNumRegions(h), 1);
	EXPECT_EQ(mgr.getNumJumps(h), 1);
	EXPECT_EQ(mgr.getJumpFade(h, 0), 60);
	EXPECT_EQ(h->dataStart, (int32)start);
	EXPECT_EQ(fetch(mgr, h, 0, 0, 50), samples.substr(0, 50));
}

TEST_F(SndMgrTest, DamagedImusHeaders) {
	const std::string imus = imusSound(twoRegions());
	struct Case {
		const char *what;
		std::string data;
	};
	const Case cases[] = {
	    {"ends before DATA", imus.substr(0, 60)},
	    {"a block larger than the sound", imus.substr(0, 16) + "TEXT" + be32(0x7FFFFFF0) + "xx"},
	    {"a REGN too short", imus.substr(0, 16) + "REGN" + be32(3) + "abc" + "DATA" + be32(0)},
	};
	std::map<int, std::string> sounds;
	int id = 1;
	for (const Case &c : cases)
		sounds[id++] = ScummTest::sizedImus(c.data);
	// A region past the resource is cut to it.
	DigiSound far = twoRegions();
	far.regions = {{0, 0x7FFFFFFF}, {0x7FFFFF00, 10}};
	sounds[id] = imusSound(far);
	ScummEngine *e = startDigi("dig", sounds);
	ImuseDigiSndMgr mgr(e);
	for (int i = 1; i < id; i++)
		EXPECT_EQ(mgr.openSound(i, "", 1, 2, -1), nullptr) << cases[i - 1].what;
	ImuseDigiSndMgr::soundStruct *h = mgr.openSound(id, "", 1, 2, -1);
	ASSERT_NE(h, nullptr);
	EXPECT_LE((uint32)(h->regions[0].offset + h->regions[0].length), h->resourceSize);
	EXPECT_EQ(h->regions[1].length, 0);
	EXPECT_EQ(fetch(mgr, h, 0, 1000, 100000).size(), h->resourceSize - h->regions[0].offset - 1000);
}

TEST_F(SndMgrTest, UnknownHeadersStopTheProgram) {
	const std::string imus = imusSound(twoRegions());
	ScummEngine *e = startDigi("dig", {{1, ScummTest::sizedImus(imus.substr(0, 16) + "WHAT" + be32(0) + "DATA" + be32(0))}, {2, "RIFF" + std::string(40, '\0')}});
	ImuseDigiSndMgr mgr(e);
	EXPECT_DEATH(mgr.openSound(1, "", 1, 2, -1), "Unknown sfx header 'WHAT'");
	EXPECT_DEATH(mgr.openSound(2, "", 1, 2, -1), "Unknown sound format");
}

TEST_F(SndMgrTest, CreativeVoiceWithARepeatLoop) {
	const std::string head = vocHeader();
	const std::string first = vocSoundData(0xA6, counting(300));
	const std::string voc = head + first + vocRepeatStart(0xFFFF) + vocSoundData(0xA6, counting(200)) + vocRepeatEnd() +
	                        vocTerminator();
	// A block placed two bytes after where the previous one's length says.
	const std::string shifted = head + first + "\xAA\xBB" + vocSoundData(0xD2, counting(50)) + vocTerminator();
	const std::string broken = head + first + "\xAA\xBB\xCC\xDD" + vocTerminator();
	ScummEngine *e = startDigi("ft", {{1, voc}, {2, shifted}, {3, broken}});
	ImuseDigiSndMgr mgr(e);
	ImuseDigiSndMgr::soundStruct *h = mgr.openSound(1, "", 1, 2, -1);
	ASSERT_NE(h, nullptr);
	EXPECT_EQ(mgr.getBits(h), 8);
	EXPECT_EQ(mgr.getChannels(h), 1);
	EXPECT_EQ(mgr.getFreq(h), 11025);
	ASSERT_EQ(mgr.getNumRegions(h), 3);
	EXPECT_EQ(h->regions[2].length, 0);
	ASSERT_EQ(mgr.getNumJumps(h), 1);
	// The jump leaves the zero-length region at the repeat end for the loop's sound data.
	EXPECT_EQ(mgr.getJumpIdByRegionAndHookId(h, 2, 0), 0);
	EXPECT_EQ(mgr.getRegionIdByJumpId(h, 0), 1);
	EXPECT_EQ(fetch(mgr, h, 1, 0, 200), counting(200));

	ImuseDigiSndMgr::soundStruct *s = mgr.openSound(2, "", 1, 2, -1);
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(mgr.getNumRegions(s), 2);
	EXPECT_EQ(mgr.getFreq(s), 22050);
	EXPECT_EQ(fetch(mgr, s, 1, 0, 50), counting(50));
	EXPECT_DEATH(mgr.openSound(3, "", 1, 2, -1), "Invalid code in VOC file");
}

TEST_F(SndMgrTest, RepeatPairsKeepOneJump) {
	std::string voc = vocHeader();
	for (int i = 0; i < 80; i++)
		voc += vocRepeatStart(1) + vocSoundData(0xA6, counting(10)) + vocRepeatEnd();
	ScummEngine *e = startDigi("ft", {{1, voc + vocTerminator()}});
	ImuseDigiSndMgr mgr(e);
	ImuseDigiSndMgr::soundStruct *h = mgr.openSound(1, "", 1, 2, -1);
	ASSERT_NE(h, nullptr);
	EXPECT_EQ(mgr.getNumJumps(h), 1);
	EXPECT_EQ(mgr.getNumRegions(h), (int)ImuseDigiSndMgr::kMaxVocRegions);
}

TEST_F(SndMgrTest, DigBundlesByNameAndByIndex) {
	DigiSound music = twoRegions();
	music.samples = counting(30000);
	music.regions = {{0, 20000}, {20000, 10000}};
	std::vector<std::string> decoded;
	const std::string bundle = plainBundle({{"theme.imx", imusSound(music), {1, 2, 3, 0}}, {"other.imx", imusSound(twoRegions()), {1}}}, &decoded);
	ScummEngine *e = startDigi("dig", {}, {{"digmusic.bun", bundle}});
	ImuseDigiSndMgr mgr(e);
	var(e, e->VAR_MUSIC_BUNDLE_LOADED) = 7;
	ImuseDigiSndMgr::soundStruct *h = mgr.openSound(2100, "THEME.IMX", 2, 3, -1);
	ASSERT_NE(h, nullptr);
	EXPECT_EQ(var(e, e->VAR_MUSIC_BUNDLE_LOADED), 1);
	EXPECT_EQ(mgr.getNumRegions(h), 2);
	EXPECT_EQ(fetch(mgr, h, 1, 1234, 5000), music.samples.substr(21234, 5000));
	EXPECT_EQ(fetch(mgr, h, 0, 8000, 9000), music.samples.substr(8000, 9000));
	// By index when the name is empty.
	ImuseDigiSndMgr::soundStruct *o = mgr.openSound(1, "", 2, 3, -1);
	ASSERT_NE(o, nullptr);
	EXPECT_EQ(mgr.getNumJumps(o), 3);
	EXPECT_EQ(mgr.openSound(2200, "nothing.imx", 2, 3, -1), nullptr);
	// No voice bundle: a warning, nothing opens, the variable says so.
	EXPECT_EQ(mgr.openSound(10000, "line.wav", 2, 1, -1), nullptr);
	EXPECT_EQ(var(e, e->VAR_VOICE_BUNDLE_LOADED), 0);
	EXPECT_DEATH(mgr.openSound(1, "x", 2, 2, -1), "Don't know how load sound");
}

TEST_F(SndMgrTest, MissingMusicBundleStopsTheProgram) {
	ScummEngine *e = startDigi("dig", {});
	ImuseDigiSndMgr mgr(e);
	EXPECT_DEATH(mgr.openSound(2100, "theme.imx", 2, 3, -1), "BundleMgr::open\\(\\) Can't open bundle file: digmusic.bun");
}

TEST_F(SndMgrTest, AllSixteenHandlesTakenStopsTheProgram) {
	ScummEngine *e = startDigi("dig", {{1, imusSound(twoRegions())}});
	ImuseDigiSndMgr mgr(e);
	for (int i = 0; i < 16; i++)
		ASSERT_NE(mgr.openSound(1, "", 1, 2, -1), nullptr);
	EXPECT_DEATH(mgr.openSound(1, "", 1, 2, -1), "can't alloc free sound slot");
}

TEST_F(SndMgrTest, CurseDiskBundlesAndCompressedRegions) {
	// 16-bit mono: region 0 is an MP3 made by lame, region 1 an Ogg Vorbis made by oggenc.
	const std::vector<int16_t> wave = squareWaveSamples(22050, 50, 8000);
	std::string raw;
	for (int16_t v : wave) {
		raw += (char)(v & 0xFF);
		raw += (char)((uint16_t)v >> 8);
	}
	_game->writeFile("wave.raw", raw);
	const std::string in = _game->file("wave.raw");
	ASSERT_EQ(system(("lame -r -s 22.05 --bitwidth 16 --signed --little-endian -m m -b 64 --quiet '" + in + "' '" + _game->file("r.mp3") + "'").c_str()), 0);
	ASSERT_EQ(system(("oggenc -Q -r -C 1 -R 22050 -B 16 -q 3 -o '" + _game->file("r.ogg") + "' '" + in + "'").c_str()), 0);
	DigiSound map;
	map.bits = 16;
	map.freq = 22050;
	map.channels = 1;
	map.regions = {{0, 44100}, {44100, 44100}};
	map.jumps = {{44100, 0, 0, 0}};
	map.syncs = {lipSync({{1, 2, 3}})};
	const std::string bundle = compressedBundle({{"song.map", regionMap(map), {}},
	                                             {"song_reg000.mp3", _game->readFile("r.mp3"), {}},
	                                             {"song_reg001.ogg", _game->readFile("r.ogg"), {}}});
	ScummEngine *e = startDigi("comi", {}, {{"musdisk2.bun", bundle}, {"voxdisk1.bun", compressedBundle({{"x", "y", {}}})}});
	var(e, e->VAR_CURRENTDISK) = 2;
	ImuseDigiSndMgr mgr(e);
	ImuseDigiSndMgr::soundStruct *h = mgr.openSound(1100, "song", 2, 3, -1);
	ASSERT_NE(h, nullptr);
	EXPECT_TRUE(mgr.isCompressed(h));
	EXPECT_EQ(h->disk, 2);
	EXPECT_EQ(mgr.getNumRegions(h), 2);
	EXPECT_EQ(mgr.getRegionIdByJumpId(h, 0), 0);
	int32 size;
	byte *ptr;
	mgr.getSyncSizeAndPtrById(h, 0, size, &ptr);
	EXPECT_EQ(size, 4);
	// Each region plays from its own decoder; a decoder stays until it runs dry, even when
	// another region is asked for meanwhile.
	const std::string a = fetch(mgr, h, 0, 0, 4410);
	EXPECT_EQ(a.size(), 4410u);
	EXPECT_STREQ(h->openRegionFile, "song_reg000");
	fetch(mgr, h, 1, 0, 100);
	EXPECT_STREQ(h->openRegionFile, "song_reg000");
	size_t total = a.size() + 100;
	for (int i = 0; i < 40 && h->compressedStream; i++)
		total += fetch(mgr, h, 0, 0, 4410).size();
	EXPECT_EQ(h->compressedStream, nullptr);
	EXPECT_GE(total, 44000u);
	const std::string b = fetch(mgr, h, 1, 0, 4410);
	EXPECT_EQ(b.size(), 4410u);
	EXPECT_STREQ(h->openRegionFile, "song_reg001");
	// The square wave comes through loud.
	int loud = 0;
	for (size_t i = 0; i + 1 < b.size(); i += 2) {
		const int16_t v = (int16_t)((uint8_t)b[i] | ((uint8_t)b[i + 1] << 8));
		loud += v > 4000 || v < -4000;
	}
	EXPECT_GT(loud, 1000);
	// The disk given wins over the current one; the voice bundle of disk 1 is plain to open.
	EXPECT_EQ(mgr.openSound(1100, "song", 2, 3, 2)->disk, 2);
	EXPECT_EQ(mgr.openSound(1, "nothing", 2, 1, 1), nullptr);
	EXPECT_EQ(var(e, e->VAR_VOICE_BUNDLE_LOADED), 1);
}

TEST_F(SndMgrTest, DamagedRegionMaps) {
	DigiSound map;
	map.regions = {{0, 100}};
	const std::string good = regionMap(map);
	const std::string huge = good.substr(0, 20) + be32(0x40000000) + good.substr(24);
	ScummEngine *e = startDigi("comi", {}, {{"musdisk1.bun", compressedBundle({{"a.map", huge, {}}, {"b.map", regionMap(map, 3), {}}})}});
	ImuseDigiSndMgr mgr(e);
	EXPECT_EQ(mgr.openSound(1, "a", 2, 3, -1), nullptr);
	EXPECT_DEATH(mgr.openSound(1, "b", 2, 3, -1), "Wrong version number, expected 2, but it's: 3");
}

TEST_F(SndMgrTest, CursePlainDiskBundleReadsWithTheHeaderOutside) {
	// The full game's reads of plain bundle entries keep the header outside the skip: region
	// data still starts where the region does, across blocks.
	DigiSound music = twoRegions();
	music.samples = counting(40000);
	music.regions = {{0, 20000}, {20000, 20000}};
	std::vector<std::string> decoded;
	const std::string bundle = plainBundle({{"1100-H~1.IMX", imusSound(music), {1, 2, 3}}}, &decoded);
	ScummEngine *e = startDigi("comi", {}, {{"musdisk1.bun", bundle}});
	var(e, e->VAR_CURRENTDISK) = 1;
	ImuseDigiSndMgr mgr(e);
	ImuseDigiSndMgr::soundStruct *h = mgr.openSound(1100, "1100-H~1.IMX", 2, 3, -1);
	ASSERT_NE(h, nullptr);
	EXPECT_EQ(h->disk, 1);
	EXPECT_EQ(fetch(mgr, h, 0, 8000, 500), music.samples.substr(8000, 500));
	EXPECT_EQ(fetch(mgr, h, 1, 100, 9000), music.samples.substr(20100, 9000));
	// Another disk's bundle is missing: the music bundle of the full game is fatal.
	var(e, e->VAR_CURRENTDISK) = 2;
	EXPECT_DEATH(mgr.openSound(1100, "1100-H~1.IMX", 2, 3, -1), "Can't open bundle file: musdisk2.bun");
}
