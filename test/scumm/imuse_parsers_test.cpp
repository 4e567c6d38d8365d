// The Roland "RO" and FM Towns "SO" song parsers: their events, markers, loops and bounds.
#include "scumm/imuse_parsers.h"

#include "imuse_fixture.h"

namespace ScummTest {
namespace imuse_parsers_test {

using namespace ScummTestData;

// Plays data through the parser into the driver for ticks timer calls of 10 ms.
void play(MidiParser &parser, std::string &data, RecordingMidiDriver &driver, int ticks) {
	// The driver and the rate are set before loading, because loading already sends notes-off
	// through the driver. Callers keep the song, the driver and the parser alive afterwards, since
	// the tests go on calling onTimer themselves.
	parser.setMidiDriver(&driver);
	parser.setTimerRate(10000);
	ASSERT_TRUE(parser.loadMusic((byte *)&data[0], (uint32)data.size()));
	driver.log.clear(); // the notes-off of loading
	driver.sysex.clear();
	for (int i = 0; i < ticks; i++)
		parser.onTimer();
}

TEST(RolandParser, DelaysAddUpAndSilentNotesEnd) {
	// The two F0 events add 0x10 + 0x20 = 48 ticks before the note 90 3C 00. The length of 8 is
	// given because the literal holds zero bytes.
	std::string song = rolandSong(std::string("\xF0\x10\xF0\x20\x90\x3C\x00\x00", 8));
	RecordingMidiDriver driver;
	Scumm::MidiParser_RO parser;
	// 48 ticks of 120 per 500 ms quarter: 200 ms.
	play(parser, song, driver, 19);
	// A logged word reads from its low byte up: status 80, note 3C, velocity 00. After 19 calls
	// 190 ms have passed, so the note due at 200 ms must still be missing.
	EXPECT_FALSE(driver.has("send 003C80"));
	parser.onTimer();
	parser.onTimer();
	EXPECT_TRUE(driver.has("send 003C80")) << "a note-on of velocity 0 is a note-off";
}

TEST(RolandParser, MarkersCountHalfBeatsAndTheEndLoops) {
	std::string song = rolandSong(std::string("\xA3\xF0\x30\xC5\x07\xFF", 6));
	RecordingMidiDriver driver;
	Scumm::MidiParser_RO parser;
	play(parser, song, driver, 1);
	EXPECT_EQ(parser.getTick(), 60u) << "one marker passed";
	// One pass is 0x30 = 48 ticks, or 200 ms, so 60 calls of 10 ms leave room for about three
	// passes.
	for (int i = 0; i < 60; i++)
		parser.onTimer();
	EXPECT_GT(driver.lines("send 0007C5").size(), 1u) << "0xFF loops the song";
}

TEST(RolandParser, ATruncatedEventEndsTheSongAndABadHeaderIsFatal) {
	std::string song = rolandSong(std::string("\x90\x3C", 2));
	RecordingMidiDriver driver;
	Scumm::MidiParser_RO parser;
	play(parser, song, driver, 3);
	EXPECT_TRUE(driver.lines("send 003C90").empty());
	std::string bad = "XY";
	EXPECT_DEATH(parser.loadMusic((byte *)&bad[0], 2), "'RO' header expected but found 'XY' instead");
}

TEST(EuphonyParser, InstrumentsThenNotesOnTheirTracksChannels) {
	std::string instrument(48, '\x11');
	std::string song = euphonySong({instrument}, {5}, 120, {{0, 0, 60, 0, 12}, {2, 240, 62, 100, 4}}, {3, 0x20, 0x20});
	RecordingMidiDriver driver;
	Scumm::MidiParser_EUP parser;
	play(parser, song, driver, 1);
	ASSERT_GE(driver.log.size(), 3u);
	EXPECT_EQ(driver.log[0], "send 0079B0") << "controller 121 on the slot's channel";
	EXPECT_EQ(driver.log[1], "sysex 48");
	// The instrument was filled with 0x11, so neither of these two bytes can have come from it;
	// the second is the slot's 5.
	EXPECT_EQ((byte)driver.sysex[0][0], 0x7C);
	EXPECT_EQ((byte)driver.sysex[0][1], 5);
	EXPECT_TRUE(driver.has("send 7F3C93")) << "track 0 on channel 3, velocity 0 as 127";
	for (int i = 0; i < 120; i++)
		parser.onTimer();
	EXPECT_TRUE(driver.has("send 643E90")) << "track 2's channel is above 15: the status byte's own";
	EXPECT_TRUE(driver.has("send 003C83")) << "the note ends after its duration";
}

TEST(EuphonyParser, NoInstrumentsAndShortOrBadData) {
	std::string song = euphonySong({}, {}, 0, {{0, 0, 60, 10, 4}});
	RecordingMidiDriver driver;
	Scumm::MidiParser_EUP parser;
	play(parser, song, driver, 1);
	ASSERT_FALSE(driver.log.empty());
	EXPECT_EQ(driver.log[0], "send 0A3C90") << "music straight away; a tempo of 0 does not divide";
	std::string shortSong = song.substr(0, 100);
	EXPECT_FALSE(parser.loadMusic((byte *)&shortSong[0], (uint32)shortSong.size()));
	std::string bad = song;
	// The sixth byte from the end is read as the start of an event. The death check below spans
	// loading and 100 timer calls, enough to reach it.
	bad[bad.size() - 6] = (char)0xE0;
	Scumm::MidiParser_EUP other;
	other.setMidiDriver(&driver);
	other.setTimerRate(10000);
	EXPECT_DEATH(
		{
			other.loadMusic((byte *)&bad[0], (uint32)bad.size());
			for (int i = 0; i < 100; i++)
				other.onTimer();
		},
		"Unknown Euphony music event 0xE0");
}

} // End of namespace imuse_parsers_test
} // End of namespace ScummTest
