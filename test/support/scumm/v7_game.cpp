// SCUMM test data: the small game in version 7 byte code, in Full Throttle's files.
#include "support/scumm/v7_game.h"

#include "support/scumm/akos.h"
#include "support/scumm/blocks.h"
#include "support/scumm/digital.h"

namespace ScummTestData {
namespace V7Game {

const char *const kTarget = "ft";
const char *const kHallSongName = "kinside";
const char *const kInnerHallSongName = "melcut";

namespace {

// Indy: standing in one colour, walking in two pictures of two others, talking in a fourth,
// the same in every direction. Animation n of direction d is entry n * 4 + d.
std::string egoCostume() {
	AkosCostume c;
	c.codec = 1;
	c.palette = {0, kEgoStandColour, kEgoWalkColours[0], kEgoWalkColours[1], kEgoTalkColour};
	c.palette.resize(16, 0);
	for (int i = 0; i < 4; i++) {
		const std::vector<uint8_t> pixels((size_t)kEgoWidth * kEgoHeight, (uint8_t)(i + 1));
		c.pictures.push_back({kEgoWidth, kEgoHeight, -kEgoWidth / 2, -kEgoHeight, 0, 0,
		                      encodeAkosCodec1(pixels, kEgoWidth, kEgoHeight, 4)});
		c.aksq += akosPictureCode(i);
	}
	const std::string still = akosAnimation({{0, 2, 0, 0}});
	c.animations.assign(24, "");
	for (int dir = 0; dir < 4; dir++) {
		c.animations[1 * 4 + dir] = still;                           // init
		c.animations[2 * 4 + dir] = akosAnimation({{0, 2, 1, 1}});    // walk: pictures 1 and 2 in turn
		c.animations[3 * 4 + dir] = still;                           // stand
		c.animations[4 * 4 + dir] = akosAnimation({{0, 2, 3, 0}});    // talk start
		c.animations[5 * 4 + dir] = still;                           // talk stop
	}
	return c.build();
}

// A song: a quarter of a second of a square wave of its own period, looping by a jump from
// its end to its start (small enough to seed the fuzz targets).
std::string song(int period) {
	DigiSound s;
	s.bits = 16;
	s.freq = kSongRate;
	s.samples = be16Samples(squareWaveSamples(kSongRate / 4, period, 8000));
	const uint32_t length = (uint32_t)s.samples.size();
	s.regions = {{0, length}, {length, 0}};
	s.jumps = {{length, 0, 0, 0}};
	return block("SOUN", imusSound(s));
}

// The door: a Creative Voice File of one sound-data block.
std::string doorSound() {
	std::string samples;
	for (int i = 0; i < kDoorSoundLength; i++)
		samples += (char)((i / 20) % 2 ? 0xE0 : 0x20);
	return block("SOUN", vocHeader() + vocSoundData(166, samples) + vocTerminator());
}

} // End of anonymous namespace

V6Game::Numbers numbers() {
	V6Game::Numbers n;
	n.version = 7;
	n.ego = 111;
	n.timerNext = 97;
	n.virtMouseX = 3;
	n.virtMouseY = 4;
	n.cutsceneExitKey = 62;
	n.verbScript = 55;
	n.sentenceScript = 56;
	n.inventoryScript = 57;
	n.pauseKey = 64;
	n.mainMenuKey = 65;
	n.talkStopKey = 67;
	n.verb = 200;
	n.held = 201;
	n.under = 202;
	n.refresh = 203;
	n.lineVerb = 204;
	n.lineObject = 205;
	n.lineObject2 = 206;
	// Local scripts follow the release's 2000 global ones.
	n.arrivalScript = 2000;
	n.endScript = 2001;
	n.roomOwner = 0xFF;
	n.hallState = kHallState;
	n.innerHallState = kInnerHallState;
	return n;
}

Files files() {
	Media media;
	media.costume = egoCostume();
	media.doorSound = doorSound();
	media.hallMusic = song(40);
	media.innerHallMusic = song(60);
	// The index names each song's sound number by its place in the table.
	media.audioNames.assign(kInnerHallMusic + 1, "");
	media.audioNames[kHallMusic] = kHallSongName;
	media.audioNames[kInnerHallMusic] = kInnerHallSongName;
	return gameFiles(7, kTarget, V6Game::scripts(numbers()), media);
}

} // namespace V7Game
} // End of namespace ScummTestData
