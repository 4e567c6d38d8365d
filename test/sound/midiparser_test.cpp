// The MIDI parsers: timing, hanging notes, loops, tracks and jumps; SMF and XMIDI containers.
#include "sound/midiparser.h"

#include "midi_fixtures.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using TestSupport::captureStderr;

using namespace MidiTest;

// Opens the protected state for inspection.
template<class Base>
class Probe : public Base {
public:
	using MidiParser::_activeNotes;
	using MidiParser::_hangingNoteCount;
	using MidiParser::_nextEvent;
	using MidiParser::_numTracks;
	using MidiParser::_position;
	using MidiParser::_ppqn;
	using MidiParser::_trackEnds;
	using MidiParser::_tracks;
	using MidiParser::_usecPerTick;
	using MidiParser::hangingNote;
	using MidiParser::readVLQ;
};
typedef Probe<MidiParser_SMF> SmfProbe;
typedef Probe<MidiParser_XMIDI> XmidiProbe;

// At 96 ticks per quarter and the default tempo a tick lasts 5208 us, so one pass of this length
// covers 1.92 ticks. The pass numbers expected below are event times divided by this period and
// rounded up.
const uint32 kTimerPeriod = 10000;   // microseconds per onTimer call

// A tempo meta event setting microseconds per quarter note.
Track &tempo(Track &t, uint32 delta, uint32 usecPerQuarter) {
	// The tempo is stored as three bytes, highest first: 250000 is 0x03D090 and becomes FF 51 03
	// 03 D0 90. Values above 0xFFFFFF do not fit and lose their top bits.
	return t.ev(delta, { 0xFF, 0x51, 0x03, (byte)(usecPerQuarter >> 16), (byte)(usecPerQuarter >> 8), (byte)usecPerQuarter });
}

// A parser playing data (kept alive here) to a recording driver.
template<class Parser>
struct Player {
	Bytes data;
	RecordingDriver driver;
	// Declared last so that it is destroyed first: the parser's destructor still sends note-offs
	// to the driver, and its tracks may point into data.
	std::unique_ptr<Parser> parser;

	// Loading is left to load(), so a test can set properties or start capturing warnings before
	// the first event is parsed.
	explicit Player(const Bytes &song, uint32 rate = kTimerPeriod) : data(song), parser(new Parser()) {
		parser->setMidiDriver(&driver);
		parser->setTimerRate(rate);
	}
	bool load() { return parser->loadMusic(data.data(), (uint32)data.size()); }
	void run(int passes) {
		for (int i = 0; i < passes; i++)
			parser->onTimer();
	}
	// The 1-based pass in which message first reaches the driver; 0 when it never does.
	int passOf(uint32 message, int maxPasses) {
		// Passes are counted from this call, not from the start of the song. The search stops in
		// the pass that sent the message, so a second call carries on from there and its result is
		// the distance between the two messages.
		for (int i = 1; i <= maxPasses; i++) {
			// Only what this pass adds is searched; an equal message from an earlier pass must not
			// count.
			size_t before = driver.sent.size();
			parser->onTimer();
			for (size_t j = before; j < driver.sent.size(); j++) {
				if (driver.sent[j] == message)
					return i;
			}
		}
		return 0;
	}
};
typedef Player<SmfProbe> SmfPlayer;
typedef Player<XmidiProbe> XmidiPlayer;

// ---- The base parser ----

TEST(MidiParserTest, TempoArithmetic) {
	SmfProbe p;
	// A new parser starts with 96 ticks per quarter and 500000 us per quarter: 500000 / 96 = 5208,
	// with the fraction dropped.
	EXPECT_EQ(96u, p._ppqn);
	EXPECT_EQ(5208u, p._usecPerTick);
	// With a division of 0 the tempo cannot be turned into a tick length, so setTempo must keep
	// the old 5208 rather than divide by zero.
	p._ppqn = 0;
	p.setTempo(250000);
	EXPECT_EQ(5208u, p._usecPerTick);
	p._ppqn = 96;
	p.setTempo(1000000);
	EXPECT_EQ(10416u, p._usecPerTick);
}

TEST(MidiParserTest, VariableLengthNumbers) {
	// The fourth byte still has its continuation bit set, but reading stops after four bytes. The
	// first contributes 1 << 21 = 0x200000, the others nothing, and the fifth byte is left unread.
	Bytes five = { 0x81, 0x80, 0x80, 0x80, 0x01 };
	byte *pos = five.data();
	EXPECT_EQ(0x200000u, SmfProbe::readVLQ(pos));
	EXPECT_EQ(five.data() + 4, pos);

	Bytes zero = { 0x00 };
	pos = zero.data();
	EXPECT_EQ(0u, SmfProbe::readVLQ(pos));
	EXPECT_EQ(zero.data() + 1, pos);

	// Both bytes ask for another one that is not there. The bounded overload reports this by
	// returning false, and it must not move the position past the end.
	Bytes cut = { 0x81, 0x80 };
	pos = cut.data();
	uint32 value;
	EXPECT_FALSE(SmfProbe::readVLQ(pos, cut.data() + cut.size(), value));
	EXPECT_LE(pos, cut.data() + cut.size());
}

TEST(MidiParserTest, AnEventAtTheEndOfThePeriodPlaysInThatPass) {
	// One microsecond per tick, so ticks count microseconds.
	for (uint32 delta : { 10000u, 10001u }) {
		Track t;
		// 96 us per quarter at 96 ticks per quarter gives the one-microsecond tick.
		tempo(t, 0, 96).ev(delta, { 0x90, 0x3C, 0x64 }).end(100);
		SmfPlayer p(smf(0, 96, { t }));
		ASSERT_TRUE(p.load());
		// An event due at exactly 10000 us belongs to the first pass, because the end of a period
		// is inclusive. One microsecond more moves it to the second.
		EXPECT_EQ(delta == 10000u ? 1 : 2, p.passOf(noteOn(0, 0x3C, 0x64), 5)) << delta;
	}
}

TEST(MidiParserTest, TempoChangesAffectOnlyLaterEvents) {
	Track t;
	t.ev(10, { 0x90, 0x3C, 0x64 });                       // 10 x 5208 us
	// The tempo event shares its tick with the first note, so the 52080 us already counted stay as
	// they are and just the following 500 ticks are timed at 100 us.
	tempo(t, 0, 96 * 100);                                 // then 100 us per tick
	t.ev(500, { 0x90, 0x3E, 0x64 }).end();
	SmfPlayer p(smf(0, 96, { t }));
	ASSERT_TRUE(p.load());
	EXPECT_EQ(6, p.passOf(noteOn(0, 0x3C, 0x64), 10));    // 52080 us
	// The second note is due at 102080 us, which is pass 11 of the song. The first search used up
	// six passes, so five remain.
	EXPECT_EQ(5, p.passOf(noteOn(0, 0x3E, 0x64), 10));    // + 50000 us
}

TEST(MidiParserTest, HangingNoteEndsInThePassContainingItsEnd) {
	// XMIDI: 96 ticks at 8333 us, created in pass 1 with 10000 us of it gone.
	XmidiPlayer p(xmidiSingle({ 0x91, 0x3C, 0x64, 0x60, 0x64, 0x64, 0x64, 0xFF, 0x2F, 0x00 }));
	ASSERT_TRUE(p.load());
	// The note-on is followed by its duration, 0x60 = 96 ticks, and then by delays of 3 x 100
	// ticks. Those 300 ticks last about 2.5 seconds, so the end of the track cannot silence the
	// note within the 200 passes searched below.
	EXPECT_EQ(1, p.passOf(noteOn(1, 0x3C, 0x64), 1));
	EXPECT_EQ(1, p.parser->_hangingNoteCount);
	// A note with a duration is tracked in the hanging list alone. Were it marked active as well,
	// it could be released twice.
	EXPECT_EQ(0, p.parser->_activeNotes[0x3C]);
	// ceil(789968 / 10000) = 79 passes after the first.
	EXPECT_EQ(79, p.passOf(noteOff(1, 0x3C), 200));
	EXPECT_EQ(0, p.parser->_hangingNoteCount);
}

TEST(MidiParserTest, VeryShortHangingNoteEndsOnTheNextPassNotAnHourLater) {
	// One tick (8333 us) is shorter than the part of the pass already gone (10000 us).
	XmidiPlayer p(xmidiSingle({ 0x91, 0x3C, 0x64, 0x01, 0x64, 0xFF, 0x2F, 0x00 }));
	ASSERT_TRUE(p.load());
	p.run(1);
	ASSERT_EQ(1, p.parser->_hangingNoteCount);
	// The remaining time would be 8333 - 10000. In unsigned 32-bit arithmetic that wraps to almost
	// 2^32 us, about 71 minutes, so it has to be held at zero. The track itself ends 100 ticks
	// later, well outside these five passes.
	EXPECT_EQ(1, p.passOf(noteOff(1, 0x3C), 5));
}

TEST(MidiParserTest, HangingNoteOfZeroTimeEndsOnTheNextPass) {
	Track t;
	// This note is 10000 ticks, about 52 seconds, away, so the pass below can send nothing but the
	// release of the hanging note.
	t.ev(10000, { 0x90, 0x3C, 0x64 }).end();
	SmfPlayer p(smf(0, 96, { t }));
	ASSERT_TRUE(p.load());
	p.parser->hangingNote(3, 50, 0);
	EXPECT_EQ(1u, p.parser->_hangingNoteCount);
	EXPECT_EQ(1, p.passOf(noteOff(3, 50), 1));
}

TEST(MidiParserTest, ThirtyThirdHangingNoteIsRefused) {
	RecordingDriver d;
	SmfProbe p;
	p.setMidiDriver(&d);
	// Each call uses a different note number, so none of them replaces an earlier entry and each
	// needs a slot of its own. The table holds 32; the last call must warn and leave the count
	// alone.
	std::string err = captureStderr([&] {
		for (int n = 0; n < 33; n++)
			p.hangingNote(0, (byte)n, 100000);
	});
	EXPECT_EQ(32, p._hangingNoteCount);
	EXPECT_EQ("WARNING: MidiParser::hangingNote(): Exceeded polyphony!\n", err);
}

TEST(MidiParserTest, HangingNoteRecycling) {
	RecordingDriver d;
	SmfProbe p;
	p.setMidiDriver(&d);
	p.hangingNote(0, 60, 50000);
	p.hangingNote(0, 60, 90000);   // the earlier one ends sooner: kept
	EXPECT_EQ(1, p._hangingNoteCount);
	EXPECT_TRUE(d.sent.empty());
	p.hangingNote(0, 60, 20000);   // replaces it, sounding its note-off first
	EXPECT_EQ(1, p._hangingNoteCount);
	EXPECT_EQ(std::vector<uint32>{ noteOff(0, 60) }, d.sent);
}

TEST(MidiParserTest, AutoLoopRestartsWithinThePassAndSkipsTheFirstEvent) {
	Track t;
	t.ev(0, { 0xC0, 0x05 }).ev(10, { 0x90, 0x3C, 0x64 }).ev(10, { 0x80, 0x3C, 0x00 }).end(10);
	// One pass covers 40 ticks, more than the whole track of 30, so the end is reached inside the
	// first pass.
	SmfPlayer p(smf(0, 96, { t }), 5208 * 40);
	ASSERT_TRUE(p.load());
	p.parser->property(MidiParser::kPropAutoLoop, 1);
	p.run(1);
	// The loop puts both tick and time back to zero and the pass ends there; the 10 ticks left
	// over are not carried into the next round.
	EXPECT_EQ(0u, p.parser->getTick());
	EXPECT_EQ(0u, p.parser->_position.playTime);
	EXPECT_EQ(0x90, p.parser->_nextEvent.event);   // the track's second event is next
	p.run(3);
	// The program change at tick 0 is the skipped first event, so it is sent in the first round
	// only. The note comes once in each of the four passes.
	EXPECT_EQ(1, p.driver.count(0x05C0));
	EXPECT_EQ(4, p.driver.count(noteOn(0, 0x3C, 0x64)));
	// A looping track does not report its end to the driver.
	EXPECT_TRUE(p.driver.metas.empty());
}

TEST(MidiParserTest, EndOfTrackStopsAndReportsOnce) {
	Track t;
	t.ev(0, { 0x90, 0x3C, 0x64 }).end(10);
	SmfPlayer p(smf(0, 96, { t }));
	ASSERT_TRUE(p.load());
	p.run(20);
	ASSERT_EQ(1u, p.driver.metas.size());
	EXPECT_EQ(0x2F, p.driver.metas[0].type);
	EXPECT_EQ(1, p.driver.count(noteOff(0, 0x3C)));   // silenced before the report
	// A null play position is the stopped state. onTimer must then send nothing, while the track
	// stays loaded so that a jump can start it again.
	EXPECT_EQ(nullptr, p.parser->_position.playPos);
	size_t sent = p.driver.sent.size();
	p.run(5);
	EXPECT_EQ(sent, p.driver.sent.size());
	// setTrack succeeds early when the track is already the active one, even if it has finished,
	// so it cannot be used to replay a song.
	EXPECT_TRUE(p.parser->setTrack(0));               // the same track: nothing restarts
	p.run(5);
	EXPECT_EQ(sent, p.driver.sent.size());
	EXPECT_TRUE(p.parser->jumpToTick(0));             // jumping starts it again
	p.run(1);
	EXPECT_EQ(2, p.driver.count(noteOn(0, 0x3C, 0x64)));
}

TEST(MidiParserTest, TheDriverMayDeleteTheParserAtTheEndOfTrack) {
	Track t;
	t.ev(0, { 0x90, 0x3C, 0x64 }).end(1);
	Bytes data = smf(0, 96, { t });
	RecordingDriver d;
	MidiParser *parser = MidiParser::createSmfParser();
	parser->setMidiDriver(&d);
	parser->setTimerRate(kTimerPeriod);
	ASSERT_TRUE(parser->loadMusic(data.data(), (uint32)data.size()));
	// The end-of-track report has to be the last thing onTimer does. After the driver returns from
	// it the parser may be gone, so touching a member there would read freed memory.
	d.onMeta = [&](byte type) {
		if (type == 0x2F) {
			d.onMeta = nullptr;
			delete parser;
			parser = nullptr;
		}
	};
	// The end lies one tick, 5208 us, into the song, so the first pass already reaches it. The
	// second condition keeps the loop from calling a deleted parser.
	for (int i = 0; i < 5 && parser; i++)
		parser->onTimer();
	EXPECT_EQ(nullptr, parser);
}

TEST(MidiParserTest, SetTrackOnTheActiveTrackDoesNotRestart) {
	Track t;
	for (int i = 0; i < 20; i++)
		t.ev(10, { 0x90, (byte)(40 + i), 0x64 });
	t.end();
	SmfPlayer p(smf(0, 96, { t }));
	ASSERT_TRUE(p.load());
	// 30 passes cover 300000 us, between the fifth and the sixth of the twenty notes, so a restart
	// would show as a smaller tick.
	p.run(30);
	uint32 tick = p.parser->getTick();
	EXPECT_GT(tick, 0u);
	EXPECT_TRUE(p.parser->setTrack(0));
	EXPECT_EQ(tick, p.parser->getTick());
	// A type 0 file has track 0 alone. A refused number, whether too high or negative, returns
	// false.
	EXPECT_FALSE(p.parser->setTrack(1));
	EXPECT_FALSE(p.parser->setTrack(-1));
}

TEST(MidiParserTest, JumpPastTheEndKeepsPlaying) {
	Track t;
	for (int i = 0; i < 10; i++)
		t.ev(10, { 0x90, (byte)(40 + i), 0x64 });
	t.end();
	SmfPlayer p(smf(0, 96, { t }));
	ASSERT_TRUE(p.load());
	p.run(25);
	uint32 tick = p.parser->getTick();
	// The track is only about 100 ticks long. The scan for the target runs into the end, after
	// which the old position and pending event must be put back, or playback would stop or lose
	// its timing.
	EXPECT_FALSE(p.parser->jumpToTick(100000, true));
	EXPECT_EQ(tick, p.parser->getTick());
	// Notes every 10 ticks of 5208 us: the fifth (tick 50) is due in pass 27, the sixth in 32.
	EXPECT_EQ(2, p.passOf(noteOn(0, 44, 0x64), 40));
	EXPECT_EQ(5, p.passOf(noteOn(0, 45, 0x64), 40));
}

TEST(MidiParserTest, JumpFiresSkippedEventsWhenAsked) {
	Track t;
	t.ev(0, { 0xC0, 0x07 }).ev(10, { 0xB0, 0x07, 0x50 }).ev(10, { 0x90, 0x3C, 0x64 }).end(10);
	for (bool fire : { false, true }) {
		SmfPlayer p(smf(0, 96, { t }));
		ASSERT_TRUE(p.load());
		EXPECT_TRUE(p.parser->jumpToTick(15, fire));
		// The tick becomes the requested 15 although no event lies there. The note at tick 20 is
		// then 5 x 5208 = 26040 us away and sounds in the third pass.
		EXPECT_EQ(15u, p.parser->getTick());
		EXPECT_EQ(fire ? 1 : 0, p.driver.count(0x07C0));
		// Messages are packed with the status in the lowest byte, then the first and the second
		// data byte: 0x5007B0 is controller 7 set to 0x50 on channel 0.
		EXPECT_EQ(fire ? 1 : 0, p.driver.count(0x5007B0));
		EXPECT_EQ(0, p.driver.count(noteOn(0, 0x3C, 0x64)));
		p.run(3);
		EXPECT_EQ(1, p.driver.count(noteOn(0, 0x3C, 0x64)));
	}
}

TEST(MidiParserTest, SmartSwitchLetsSoundingNotesEndOnTime) {
	// Type 2: track 0 holds a note for 100 ticks (520800 us); track 1 is quiet.
	Track a, b;
	a.ev(0, { 0x90, 0x3C, 0x64 }).ev(100, { 0x80, 0x3C, 0x00 }).end(100);
	// 1000 ticks are about 5.2 seconds, so the end of track 1 cannot release the note within the
	// 100 passes searched.
	b.end(1000);
	for (bool smart : { false, true }) {
		SmfPlayer p(smf(2, 96, { a, b }));
		ASSERT_TRUE(p.load());
		p.parser->property(MidiParser::kPropSmartJump, smart);
		p.run(1);
		// Each note number has a bit mask of the channels on which it sounds; bit 0 stands for
		// channel 0.
		EXPECT_EQ(1 << 0, p.parser->_activeNotes[0x3C]);
		p.driver.clear();
		EXPECT_TRUE(p.parser->setTrack(1));
		if (!smart) {
			EXPECT_EQ(1, p.driver.count(noteOff(0, 0x3C)));
			continue;
		}
		EXPECT_EQ(0, p.driver.count(noteOff(0, 0x3C)));
		// On a smart switch the parser looks ahead in the old track for the note's release and
		// turns the note into a hanging one, which no longer depends on that track.
		EXPECT_EQ(1, p.parser->_hangingNoteCount);
		EXPECT_EQ(53, p.passOf(noteOff(0, 0x3C), 100));   // ceil(520800 / 10000)
	}
}

TEST(MidiParserTest, UnloadCentresThePitchWheelWhenAsked) {
	Track t;
	t.end(10);
	SmfPlayer p(smf(0, 96, { t }));
	ASSERT_TRUE(p.load());
	p.parser->property(MidiParser::kPropCenterPitchWheelOnUnload, 1);
	p.driver.clear();
	p.parser->unloadMusic();
	int centres = 0;
	// 0x4000E0 is a pitch bend with data bytes 0x00 and 0x40, the 14-bit value 0x2000 in the
	// middle of the range. It is expected once on each of the 16 channels.
	for (int c = 0; c < 16; c++)
		centres += p.driver.count(0x4000E0 | c);
	EXPECT_EQ(16, centres);
	// Unloading leaves no tracks, so even track 0 is refused.
	EXPECT_FALSE(p.parser->setTrack(0));
}

TEST(MidiParserTest, BadRunningStatusStopsPlayback) {
	Track t;
	// After the delta of 0 comes the data byte 0x3C where a status is needed, and at the start of
	// a track there is no earlier status to reuse.
	t.raw({ 0x00, 0x3C, 0x64 }).end();
	SmfPlayer p(smf(0, 96, { t }));
	ASSERT_TRUE(p.load());
	p.driver.clear();
	std::string err = captureStderr([&] { p.run(3); });
	// Three passes give one warning, because the parser stops at the first bad event instead of
	// trying again in each pass.
	EXPECT_EQ("WARNING: Bad command or running status 00!\n", err);
	EXPECT_EQ(nullptr, p.parser->_position.playPos);
	EXPECT_TRUE(p.driver.sent.empty());
}

TEST(MidiParserTest, AllNotesOffAndTheDestructorSilence) {
	Track t;
	t.ev(0, { 0x90, 0x3C, 0x64 }).ev(0, { 0x93, 0x40, 0x64 }).end(1000);
	SmfPlayer p(smf(0, 96, { t }));
	ASSERT_TRUE(p.load());
	p.run(1);
	p.parser->hangingNote(5, 70, 100000);
	p.driver.clear();
	p.parser.reset();
	// The order matters: first the active notes by ascending note number, then the hanging notes,
	// and last controller 0x7B (all notes off) on each of the 16 channels.
	std::vector<uint32> expected = { noteOff(0, 0x3C), noteOff(3, 0x40), noteOff(5, 70) };
	for (int c = 0; c < 16; c++)
		expected.push_back(0x7BB0 | c);
	EXPECT_EQ(expected, p.driver.sent);
}

// ---- Standard MIDI Files ----

TEST(MidiParserSmfTest, HeaderLengthMustBeSix) {
	Bytes data = smf(0, 96, { Track().end() });
	// Byte 7 is the lowest byte of the header length, which is stored highest byte first.
	data[7] = 7;
	SmfPlayer p(data);
	std::string err = captureStderr([&] { EXPECT_FALSE(p.load()); });
	EXPECT_EQ("WARNING: MThd length 6 expected but found 7!\n", err);
}

TEST(MidiParserSmfTest, RejectedHeaders) {
	struct Case { Bytes data; const char *warning; };
	// Bytes 8 and 9 hold the file type, bytes 10 and 11 the track count. The tests patch the low
	// byte of each.
	Bytes type3 = smf(0, 96, { Track().end() });
	type3[9] = 3;
	Bytes many = smf(0, 96, { Track().end() });
	many[11] = 121;
	const Case cases[] = {
		{ Bytes{ 'M', 'T', 'r', 'k', 0, 0, 0, 0 }, "WARNING: Expected MThd or GMD header but found 'MTrk' instead!\n" },
		// Control bytes of a damaged file are not shown as they are.
		{ Bytes{ 0x1B, '[', '2', 0xFF, 0, 0, 0, 0 }, "WARNING: Expected MThd or GMD header but found '?[2?' instead!\n" },
		{ type3, "WARNING: No support for a Type 3 MIDI with 1 tracks!\n" },
		{ many, "WARNING: Can only handle 120 tracks but was handed 121!\n" },
		{ Bytes{ 'M', 'T' }, "WARNING: MIDI data too short: 2 bytes!\n" },
		{ Bytes{ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0 }, "WARNING: MIDI data too short: 10 bytes!\n" },
	};
	for (const Case &c : cases) {
		SmfPlayer p(c.data);
		std::string err = captureStderr([&] { EXPECT_FALSE(p.load()); });
		EXPECT_EQ(c.warning, err);
		// A refused file must leave no tracks behind, or a later setTrack could accept one.
		EXPECT_EQ(0, p.parser->_numTracks);
	}
}

TEST(MidiParserSmfTest, AChunkThatIsNotATrackIsRefused) {
	Bytes data = concat({ smfHeader(0, 1, 96), chunk("JUNK", { 1, 2 }) });
	SmfPlayer p(data);
	std::string err = captureStderr([&] { EXPECT_FALSE(p.load()); });
	// The rest of this line depends on where the data lies, so only its beginning is compared.
	EXPECT_NE(std::string::npos, err.find("WARNING: Position: "));
	EXPECT_NE(std::string::npos, err.find("WARNING: Hit invalid block 'JUNK' while scanning for track locations!\n"));
}

TEST(MidiParserSmfTest, TypeZeroPlaysFromTheCallersData) {
	SmfPlayer p(smf(0, 120, { Track().ev(0, { 0x90, 0x3C, 0x64 }).end() }));
	ASSERT_TRUE(p.load());
	EXPECT_EQ(120u, p.parser->_ppqn);
	// The track starts behind the 14-byte file header and the 8-byte chunk header. The parser
	// plays it in place, without a copy, so the caller must keep the data alive.
	EXPECT_EQ(p.data.data() + 22, p.parser->_tracks[0]);
	p.run(1);
	EXPECT_EQ(1, p.driver.count(noteOn(0, 0x3C, 0x64)));
}

TEST(MidiParserSmfTest, TypeTwoKeepsTracksApart) {
	std::vector<Track> tracks(3);
	for (int i = 0; i < 3; i++)
		tracks[i].ev(0, { 0x90, (byte)(60 + i), 0x64 }).end(100);
	SmfPlayer p(smf(2, 96, tracks));
	ASSERT_TRUE(p.load());
	EXPECT_EQ(3, p.parser->_numTracks);
	EXPECT_TRUE(p.parser->setTrack(2));
	EXPECT_FALSE(p.parser->setTrack(3));
	p.run(1);
	EXPECT_EQ(std::vector<uint32>{ noteOn(0, 62, 0x64) }, p.driver.notes());
}

TEST(MidiParserSmfTest, NoteOnWithVelocityZeroIsANoteOff) {
	SmfPlayer p(smf(0, 96, { Track().ev(0, { 0x92, 0x3C, 0x64 }).ev(1, { 0x3C, 0x00 }).end(100) }));
	ASSERT_TRUE(p.load());
	p.run(1);
	// The second event reuses status 0x92 and has velocity 0. It is one tick, 5208 us, after the
	// first, so both fall into the first pass, and the driver sees a plain 0x82 note-off.
	EXPECT_EQ((std::vector<uint32>{ noteOn(2, 0x3C, 0x64), noteOff(2, 0x3C) }), p.driver.notes());
	EXPECT_EQ(0, p.parser->_activeNotes[0x3C]);
}

TEST(MidiParserSmfTest, TypeOneMergeExpandsRunningStatusAndEndsOnce) {
	Track a, b;
	a.ev(0, { 0x90, 0x3C, 0x64 }).ev(10, { 0x3E, 0x64 }).end(10);
	b.ev(5, { 0x90, 0x40, 0x64 }).end(0);
	SmfPlayer p(smf(1, 96, { a, b }));
	ASSERT_TRUE(p.load());
	ASSERT_EQ(1, p.parser->_numTracks);
	const byte *merged = p.parser->_tracks[0];
	Bytes got(merged, p.parser->_trackEnds[0]);
	// The second event of the first track gets its status 0x90 written out, because in the merged
	// stream an event of another track may stand before it. The end of the second track at tick 5
	// is dropped; the single end comes at tick 20, 0x0A after the last note.
	Bytes expected = { 0x00, 0x90, 0x3C, 0x64, 0x05, 0x90, 0x40, 0x64, 0x05, 0x90, 0x3E, 0x64, 0x0A, 0xFF, 0x2F, 0x00, 0x00 };
	EXPECT_EQ(expected, got);
}

TEST(MidiParserSmfTest, EventsAtTheSameTickMergeInTrackOrder) {
	Track a, b, c;
	a.ev(10, { 0x91, 0x30, 0x64 }).end(100);
	b.ev(10, { 0x92, 0x31, 0x64 }).end(100);
	c.ev(10, { 0x93, 0x32, 0x64 }).end(100);
	SmfPlayer p(smf(1, 96, { a, b, c }));
	ASSERT_TRUE(p.load());
	// Tick 10 is due at 52080 us, in the sixth pass.
	p.run(6);
	EXPECT_EQ((std::vector<uint32>{ noteOn(1, 0x30, 0x64), noteOn(2, 0x31, 0x64), noteOn(3, 0x32, 0x64) }), p.driver.notes());
}

TEST(MidiParserSmfTest, BadCommandInTypeOneDropsThatTrack) {
	Track bad, good;
	bad.raw({ 0x00, 0x20 }).end();   // a data byte before any status
	good.ev(5, { 0x91, 0x40, 0x64 }).end(10);
	SmfPlayer p(smf(1, 96, { bad, good }));
	std::string err = captureStderr([&] { ASSERT_TRUE(p.load()); });
	EXPECT_NE(std::string::npos, err.find("WARNING: Bad MIDI command 00!\n"));
	EXPECT_NE(std::string::npos, err.find("WARNING: Premature end of tracks!\n"));
	// The surviving note at tick 5 is due at 26040 us, in the third pass.
	p.run(3);
	EXPECT_EQ(1, p.driver.count(noteOn(1, 0x40, 0x64)));
}

TEST(MidiParserSmfTest, LowBytesOfTheHeaderFields) {
	Bytes data = smf(0, 96, { Track().ev(0, { 0x90, 0x3C, 0x64 }).end() });
	data[10] = 0x01;   // 257 tracks: read as 1
	data[12] = 0xE7;   // a time-code division, used as a plain number
	data[13] = 0x28;
	SmfPlayer p(data);
	ASSERT_TRUE(p.load());
	// Only the low byte of the track count 0x0101 is used, whereas both bytes of the division are,
	// which gives 59176 ticks per quarter.
	EXPECT_EQ(1, p.parser->_numTracks);
	EXPECT_EQ(0xE728u, p.parser->_ppqn);
}

TEST(MidiParserSmfTest, RiffWrapper) {
	// The eight bytes of the wrapper are skipped. Its size field is 0 here and has no influence on
	// loading.
	Bytes data = concat({ Bytes{ 'R', 'I', 'F', 'F', 0, 0, 0, 0 }, smf(0, 96, { Track().ev(0, { 0x90, 0x3C, 0x64 }).end() }) });
	SmfPlayer p(data);
	ASSERT_TRUE(p.load());
	p.run(1);
	EXPECT_EQ(1, p.driver.count(noteOn(0, 0x3C, 0x64)));
}

TEST(MidiParserSmfTest, GmfDataGetsItsEndWithoutWritingPastTheBuffer) {
	// Exactly sized on the heap, so a write behind it would be caught.
	Bytes song = { 'G', 'M', 'F', 0x01, 0, 0, 0, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00 };
	std::unique_ptr<byte[]> data(new byte[song.size()]);
	memcpy(data.get(), song.data(), song.size());
	RecordingDriver d;
	SmfProbe p;
	p.setMidiDriver(&d);
	p.setTimerRate(kTimerPeriod);
	ASSERT_TRUE(p.loadMusic(data.get(), (uint32)song.size()));
	EXPECT_EQ(192u, p._ppqn);
	// The caller's bytes must be unchanged: the missing end may not be patched into them.
	EXPECT_EQ(0, memcmp(data.get(), song.data(), song.size()));
	for (int i = 0; i < 100; i++)
		p.onTimer();
	EXPECT_EQ(1, d.count(noteOn(0, 0x3C, 0x64)));
	EXPECT_EQ(1, d.count(noteOff(0, 0x3C)));
	ASSERT_EQ(1u, d.metas.size());
	EXPECT_EQ(0x2F, d.metas[0].type);
}

TEST(MidiParserSmfTest, MalformedPitchBendsAreDropped) {
	Track t;
	t.ev(5, { 0xE0, 0x40, 0x90, 0x3C, 0x64 }).ev(0, { 0x3E, 0x64 }).end(100);
	SmfPlayer p(smf(0, 96, { t }));
	// Set before loading, since loading already parses the first event.
	p.parser->property(MidiParser::kPropMalformedPitchBends, 1);
	ASSERT_TRUE(p.load());
	// The bend E0 40 lacks its second data byte: 0x90 follows, which is a status. The bend is
	// dropped and its delta of 5 passes to the note-on, whose status then serves as running status
	// for the next note.
	EXPECT_EQ(0x90, p.parser->_nextEvent.event);
	EXPECT_EQ(5u, p.parser->_nextEvent.delta);
	p.run(3);
	EXPECT_EQ((std::vector<uint32>{ noteOn(0, 0x3C, 0x64), noteOn(0, 0x3E, 0x64) }), p.driver.notes());
}

TEST(MidiParserSmfTest, TrackLongerThanTheDataPlaysWhatIsThere) {
	Bytes data = smf(0, 96, { Track().ev(0, { 0x90, 0x3C, 0x64 }).ev(0, { 0x90, 0x3E }) });
	// Byte 21 is the lowest byte of the track length. The seven bytes really there hold one whole
	// note-on and a second one without its velocity.
	data[21] = 0x80;   // the track claims 128 bytes
	std::string err;
	SmfPlayer p(data);
	err = captureStderr([&] { ASSERT_TRUE(p.load()); });
	EXPECT_NE(std::string::npos, err.find("MIDI track 0 claims 128 bytes but only 7 remain"));
	p.run(3);
	// The incomplete note-on is treated as the end of the track, so the first note is released and
	// the end is reported as usual.
	EXPECT_EQ((std::vector<uint32>{ noteOn(0, 0x3C, 0x64), noteOff(0, 0x3C) }), p.driver.notes());
	ASSERT_EQ(1u, p.driver.metas.size());
	EXPECT_EQ(0x2F, p.driver.metas[0].type);
}

TEST(MidiParserSmfTest, LengthsPastTheTrackEndIt) {
	// SysEx and meta lengths, and a number that never ends.
	const Bytes bodies[] = {
		{ 0x00, 0xF0, 0x7F, 0x01, 0x02 },
		{ 0x00, 0xFF, 0x01, 0x40, 'a', 'b' },
		{ 0x00, 0xFF, 0x51, 0x03, 0x07 },
		{ 0x81, 0x82, 0x83 },
		{ 0x00, 0x90, 0x3C },
	};
	for (const Bytes &body : bodies) {
		Bytes song = concat({ smfHeader(0, 1, 96), Bytes{ 'M', 'T', 'r', 'k', 0, 0, 0, (byte)body.size() }, body });
		std::unique_ptr<byte[]> data(new byte[song.size()]);
		memcpy(data.get(), song.data(), song.size());
		RecordingDriver d;
		MidiParser_SMF p;
		p.setMidiDriver(&d);
		p.setTimerRate(kTimerPeriod);
		ASSERT_TRUE(p.loadMusic(data.get(), (uint32)song.size()));
		for (int i = 0; i < 5; i++)
			p.onTimer();
		// An event that does not fit is not passed on in part: neither the SysEx nor the text or
		// tempo meta reaches the driver, only the end of the track.
		EXPECT_TRUE(d.sysex.empty());
		ASSERT_EQ(1u, d.metas.size());
		EXPECT_EQ(0x2F, d.metas[0].type);
	}
}

TEST(MidiParserSmfTest, MetaAndSysExReachTheDriver) {
	Track t;
	t.ev(0, { 0xF0, 0x03, 0x41, 0x10, 0xF7 }).ev(0, { 0xFF, 0x01, 0x02, 'h', 'i' });
	tempo(t, 0, 250000).end();
	SmfPlayer p(smf(0, 96, { t }));
	ASSERT_TRUE(p.load());
	p.run(1);
	ASSERT_EQ(1u, p.driver.sysex.size());
	// The driver receives the SysEx payload without the leading 0xF0 but with the closing 0xF7,
	// since the length of 3 counts it.
	EXPECT_EQ((Bytes{ 0x41, 0x10, 0xF7 }), p.driver.sysex[0]);
	ASSERT_EQ(3u, p.driver.metas.size());
	EXPECT_EQ(0x01, p.driver.metas[0].type);
	EXPECT_EQ((Bytes{ 'h', 'i' }), p.driver.metas[0].data);
	EXPECT_EQ(0x51, p.driver.metas[1].type);
	EXPECT_EQ(0x2F, p.driver.metas[2].type);
}

TEST(MidiParserSmfTest, RefusesDataOfUnknownSize) {
	Bytes data = smf(0, 96, { Track().end() });
	SmfProbe p;
	// A size of 0 is refused outright, because without a size no read could be checked against the
	// end.
	std::string err = captureStderr([&] { EXPECT_FALSE(p.loadMusic(data.data(), 0)); });
	EXPECT_EQ("WARNING: MIDI data of unknown size cannot be played!\n", err);
}

// ---- XMIDI ----

TEST(MidiParserXmidiTest, DelaysAreSumsOfBytes) {
	XmidiPlayer p(xmidiSingle({ 0x7F, 0x7F, 0x10, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00 }));
	std::string err = captureStderr([&] { ASSERT_TRUE(p.load()); });
	EXPECT_EQ("WARNING: XMIDI doesn't have XDIR!\n", err);
	EXPECT_EQ(1, p.parser->_numTracks);
	// Bytes below 0x80 in front of an event are added up: 127 + 127 + 16 = 270 ticks. They are not
	// a variable-length number, in which 0x7F would already be complete.
	EXPECT_EQ(270u, p.parser->_nextEvent.delta);
	EXPECT_EQ(60u, p.parser->_ppqn);
	EXPECT_EQ(8333u, p.parser->_usecPerTick);
}

TEST(MidiParserXmidiTest, TempoEventsAreRewrittenToOneHundredTwentyTicksPerSecond) {
	XmidiPlayer p(xmidiSingle({ 0xFF, 0x51, 0x03, 0x01, 0x02, 0x03, 0x90, 0x3C, 0x64, 0x01, 0xFF, 0x2F, 0x00 }));
	captureStderr([&] { ASSERT_TRUE(p.load()); });
	p.run(1);
	// The track starts directly with FF 51 03, so the tempo value is at offset 3. It is
	// overwritten with 0x07A120 = 500000 us per quarter, which at 60 ticks per quarter keeps the
	// tick at 8333 us.
	const byte *tempoData = p.parser->_tracks[0] + 3;
	EXPECT_EQ((Bytes{ 0x07, 0xA1, 0x20 }), Bytes(tempoData, tempoData + 3));
	EXPECT_EQ(8333u, p.parser->_usecPerTick);
	ASSERT_FALSE(p.driver.metas.empty());
	EXPECT_EQ((Bytes{ 0x07, 0xA1, 0x20 }), p.driver.metas[0].data);
}

TEST(MidiParserXmidiTest, NoteWithDurationReleasesItself) {
	XmidiPlayer p(xmidiSingle({ 0x91, 0x3C, 0x64, 0x60, 0x7F, 0x7F, 0xFF, 0x2F, 0x00 }));
	captureStderr([&] { ASSERT_TRUE(p.load()); });
	EXPECT_EQ(1, p.passOf(noteOn(1, 0x3C, 0x64), 1));
	// The search begins after the first pass, hence the 1 added. The delay of 254 ticks before the
	// end is longer than 200 passes, so the release comes from the duration and not from the end
	// of the track.
	int pass = p.passOf(noteOff(1, 0x3C), 200) + 1;
	// 96 ticks of 8333 us: about 800 ms in 10 ms passes.
	EXPECT_EQ(80, pass);
}

TEST(MidiParserXmidiTest, VelocityZeroIsANoteOff) {
	// An XMIDI note-on carries a duration even when its velocity is 0. Here 0x05 must be consumed
	// with the note-on, or it would be taken for a delay.
	XmidiPlayer p(xmidiSingle({ 0x90, 0x3C, 0x64, 0x00, 0x01, 0x90, 0x3C, 0x00, 0x05, 0xFF, 0x2F, 0x00 }));
	captureStderr([&] { ASSERT_TRUE(p.load()); });
	p.run(3);
	EXPECT_EQ((std::vector<uint32>{ noteOn(0, 0x3C, 0x64), noteOff(0, 0x3C) }), p.driver.notes());
}

TEST(MidiParserXmidiTest, DirectoryWithSeveralSongs) {
	Bytes song0 = { 0x90, 0x30, 0x64, 0x00, 0x01, 0xFF, 0x2F, 0x00 };
	Bytes song1 = { 0x90, 0x31, 0x64, 0x00, 0x01, 0xFF, 0x2F, 0x00 };
	XmidiPlayer p(xmidiDirectory({ song0, song1 }));
	std::string err = captureStderr([&] { ASSERT_TRUE(p.load()); });
	EXPECT_EQ("", err);
	EXPECT_EQ(2, p.parser->_numTracks);
	EXPECT_TRUE(p.parser->setTrack(1));
	p.run(1);
	// The end follows one tick, 8333 us, after the note, so silencing at the end of the track
	// releases the note within the same pass.
	EXPECT_EQ((std::vector<uint32>{ noteOn(0, 0x31, 0x64), noteOff(0, 0x31) }), p.driver.notes());
}

TEST(MidiParserXmidiTest, InfoLongerThanTwoIsAccepted) {
	XmidiPlayer p(xmidiDirectory({ { 0x90, 0x30, 0x64, 0x00, 0xFF, 0x2F, 0x00 } }, 3));
	std::string err = captureStderr([&] { ASSERT_TRUE(p.load()); });
	EXPECT_EQ("WARNING: Chunk length 3 is greater than 2!\n", err);
}

TEST(MidiParserXmidiTest, RejectedContainers) {
	Bytes song = { 0x90, 0x30, 0x64, 0x00, 0xFF, 0x2F, 0x00 };
	Bytes badBlock = xmidiDirectory({ song });
	// The TIMB chunk of the song's form becomes JUNK.
	for (size_t i = 0; i + 4 <= badBlock.size(); i++) {
		// Searching for the name keeps the test independent of the offset at which the fixture
		// puts the chunk.
		if (!memcmp(&badBlock[i], "TIMB", 4)) {
			memcpy(&badBlock[i], "JUNK", 4);
			break;
		}
	}
	Bytes noCat = xmidiDirectory({ song });
	// Offsets 22 and 30 follow from the layout: FORM, length and XDIR take 12 bytes, INFO with its
	// two-byte count 10 more, then come CAT, its length and XMID.
	noCat[22] = 'D';
	Bytes noXmid = xmidiDirectory({ song });
	noXmid[30] = 'Y';
	struct Case { Bytes data; const char *warning; };
	const Case cases[] = {
		{ chunk("FORM", id("AIFF")), "WARNING: Expected 'XDIR' but found 'AIFF'!\n" },
		{ chunk("FORM", concat({ id("XDIR"), chunk("INFO", { 1 }) })), "WARNING: Invalid chunk length 1 for 'INFO' block!!\n" },
		{ chunk("FORM", concat({ id("XDIR"), chunk("INFO", { 0, 0 }) })), "WARNING: Didn't find a valid track count!\n" },
		{ noCat, "WARNING: Expected 'CAT ' but found 'DAT '!\n" },
		{ noXmid, "WARNING: Expected 'XMID' but found 'YMID'!\n" },
		{ badBlock, "WARNING: Hit invalid block 'JUNK' while scanning for track locations!\n" },
		{ Bytes{ 'R', 'I', 'F', 'F', 0, 0, 0, 4, 'X', 'M', 'I', 'D' }, "" },
	};
	for (const Case &c : cases) {
		XmidiPlayer p(c.data);
		std::string err = captureStderr([&] { EXPECT_FALSE(p.load()); });
		EXPECT_EQ(c.warning, err);
		EXPECT_EQ(0, p.parser->_numTracks);
	}
}

TEST(MidiParserXmidiTest, TooManySongsAreRefused) {
	Bytes data = xmidiDirectory({ { 0xFF, 0x2F, 0x00 } });
	// This count is stored lowest byte first, unlike the chunk lengths, so the first of its two
	// bytes is the one to patch.
	data[20] = 121;   // the INFO count
	XmidiPlayer p(data);
	std::string err = captureStderr([&] { EXPECT_FALSE(p.load()); });
	EXPECT_EQ("WARNING: Can only handle 120 tracks but was handed 121!\n", err);
}

TEST(MidiParserXmidiTest, TruncatedEventChunkPlaysWhatIsThere) {
	Bytes data = xmidiSingle({ 0x90, 0x3C, 0x64, 0x02, 0x10, 0x90, 0x3E, 0x64, 0x81 });
	// The cut falls inside the second note-on, while the chunk header still claims the full
	// length.
	data.resize(data.size() - 3);
	std::unique_ptr<byte[]> buf(new byte[data.size()]);
	memcpy(buf.get(), data.data(), data.size());
	RecordingDriver d;
	MidiParser_XMIDI p;
	p.setMidiDriver(&d);
	p.setTimerRate(kTimerPeriod);
	captureStderr([&] { ASSERT_TRUE(p.loadMusic(buf.get(), (uint32)data.size())); });
	for (int i = 0; i < 50; i++)
		p.onTimer();
	EXPECT_EQ((std::vector<uint32>{ noteOn(0, 0x3C, 0x64), noteOff(0, 0x3C) }), d.notes());
	ASSERT_EQ(1u, d.metas.size());
}

// ---- Bad input ----

// A small deterministic generator, so failures repeat.
struct Lcg {
	uint32 state;
	explicit Lcg(uint32 seed) : state(seed) {}
	uint32 next() {
		// The multiplication wraps modulo 2^32, as unsigned arithmetic does. The low bits of such
		// a generator repeat after very few steps, so the lowest eight are dropped; callers rely
		// on single bits and small remainders.
		state = state * 1664525u + 1013904223u;
		return state >> 8;
	}
};

// Loads the bytes from an exactly sized heap copy and drives the parser around; the
// sanitizers catch any read outside the copy.
void exercise(MidiParser &parser, const Bytes &bytes, Lcg &rng) {
	// At least one byte is allocated so that empty input still has a valid pointer; the size
	// passed to loadMusic stays 0.
	std::unique_ptr<byte[]> data(new byte[bytes.size() ? bytes.size() : 1]);
	if (!bytes.empty())
		memcpy(data.get(), bytes.data(), bytes.size());
	RecordingDriver d;
	parser.setMidiDriver(&d);
	parser.setTimerRate(20000);
	if (parser.loadMusic(data.get(), (uint32)bytes.size())) {
		parser.property(MidiParser::kPropAutoLoop, rng.next() & 1);
		parser.property(MidiParser::kPropSmartJump, rng.next() & 1);
		for (int i = 0; i < 200; i++) {
			parser.onTimer();
			// On average a jump comes every 32 passes and a track change every 64. Targets up to
			// tick 399 and track 3 may lie outside the song, so refused requests are exercised
			// too.
			if ((rng.next() & 31) == 0)
				parser.jumpToTick(rng.next() % 400, rng.next() & 1);
			if ((rng.next() & 63) == 0)
				parser.setTrack(rng.next() % 4);
		}
	}
	// Unload while the copy and the driver still exist, then detach. The parser outlives this
	// function, and its destructor would otherwise send note-offs to a destroyed driver.
	parser.unloadMusic();
	parser.setMidiDriver(nullptr);
}

// What a parser did with some bytes: refused them, or played them to a driver.
struct Outcome {
	bool loaded = false;
	bool ended = false;       // the end of the track reached the driver
	std::string malformed;    // the first message no MIDI device could take, if any
};

// A message that a driver can act on: a channel status with data bytes of 7 bits.
std::string malformedMessage(const RecordingDriver &d) {
	// The status is in the lowest byte and the data bytes are above it. 0x643C90 passes; 0x803C90
	// fails because its second data byte is 0x80.
	for (uint32 b : d.sent) {
		const byte status = b & 0xFF, p1 = (b >> 8) & 0xFF, p2 = (b >> 16) & 0xFF;
		if (status < 0x80 || status == 0xF0 || status == 0xFF || p1 >= 0x80 || p2 >= 0x80) {
			char text[16];
			snprintf(text, sizeof(text), "%06X", b);
			return text;
		}
	}
	return "";
}

// Plays the bytes (from an exactly sized heap copy) once through, without looping.
Outcome playThrough(MidiParser &parser, const Bytes &bytes, int passes) {
	Outcome o;
	std::unique_ptr<byte[]> data(new byte[bytes.size() ? bytes.size() : 1]);
	if (!bytes.empty())
		memcpy(data.get(), bytes.data(), bytes.size());
	RecordingDriver d;
	// Only the end-of-track meta counts as an end. It also stops the loop below, so a parser that
	// has finished gets no further passes.
	d.onMeta = [&](byte type) { o.ended |= type == 0x2F; };
	parser.setMidiDriver(&d);
	parser.setTimerRate(20000);
	o.loaded = parser.loadMusic(data.get(), (uint32)bytes.size());
	for (int i = 0; o.loaded && !o.ended && i < passes; i++)
		parser.onTimer();
	// Examined before unloading, so the messages sent by unloadMusic are not part of the result.
	o.malformed = malformedMessage(d);
	parser.unloadMusic();
	parser.setMidiDriver(nullptr);
	return o;
}

Bytes sampleSmf() {
	Track a, b;
	// Type 1 with running status, SysEx, tempo and marker events, so that cuts and flipped bytes
	// also hit the merging of tracks.
	a.ev(0, { 0xC0, 0x10 }).ev(10, { 0x90, 0x3C, 0x64 }).ev(5, { 0x40, 0x50 }).ev(0, { 0xF0, 0x02, 0x41, 0xF7 });
	tempo(a, 3, 400000).ev(20, { 0x80, 0x3C, 0x00 }).ev(0, { 0xB0, 0x07, 0x64 }).end(4);
	b.ev(7, { 0x91, 0x30, 0x70 }).ev(9, { 0xE1, 0x00, 0x50 }).ev(1, { 0xFF, 0x06, 0x01, 'x' }).ev(11, { 0x81, 0x30, 0x00 }).end();
	return smf(1, 96, { a, b });
}

Bytes sampleXmidi() {
	// Delays and durations both occur. In the first song the note lasts 0x20 ticks and 0x10 is the
	// delay after it; in the second the duration 81 00 is a two-byte number, 128 ticks.
	Bytes song0 = { 0xC0, 0x10, 0x05, 0x90, 0x3C, 0x64, 0x20, 0x10, 0xFF, 0x51, 0x03, 0x01, 0x02, 0x03, 0x7F, 0xB0, 0x07, 0x40, 0xFF, 0x2F, 0x00 };
	Bytes song1 = { 0xF0, 0x02, 0x41, 0xF7, 0x91, 0x30, 0x70, 0x81, 0x00, 0x01, 0xFF, 0x2F, 0x00 };
	return xmidiDirectory({ song0, song1 });
}

TEST(MidiParserBadInputTest, TruncatedFiles) {
	Lcg rng(1);
	for (const Bytes &full : { sampleSmf(), sampleXmidi() }) {
		for (size_t len = 0; len <= full.size(); len++) {
			Bytes cut(full.begin(), full.begin() + len);
			MidiParser_SMF smfParser;
			MidiParser_XMIDI xmidiParser;
			captureStderr([&] {
				// Each cut goes to both parsers, so each one also meets the container of the
				// other. Nothing is compared here: the test passes if no call crashes or reads
				// outside its copy.
				exercise(smfParser, cut, rng);
				exercise(xmidiParser, cut, rng);
			});
		}
	}
}

TEST(MidiParserBadInputTest, ACutFileIsRefusedOrPlaysToItsEnd) {
	struct Case {
		const char *name;
		Bytes full;
		// For XMIDI the 12 bytes are just FORM, its length and the XDIR name. A cut at or beyond
		// the limit may be refused or loaded, but once loaded it must reach an end.
		size_t header;  // bytes before the first event; shorter cuts must be refused
		bool smf;
	} cases[] = {
		{ "smf", sampleSmf(), 14 + 8, true },
		{ "xmidi", sampleXmidi(), 12, false },
	};
	for (const Case &c : cases) {
		for (size_t len = 0; len <= c.full.size(); len++) {
			const Bytes cut(c.full.begin(), c.full.begin() + len);
			MidiParser_SMF smfParser;
			MidiParser_XMIDI xmidiParser;
			MidiParser &parser = c.smf ? (MidiParser &)smfParser : (MidiParser &)xmidiParser;
			Outcome o;
			// 2000 passes of 20 ms are 40 seconds. The first XMIDI song has 5 + 16 + 127 = 148
			// ticks of delay, about 1.2 seconds, so running out of passes means that the song
			// never ends.
			captureStderr([&] { o = playThrough(parser, cut, 2000); });
			if (len < c.header) {
				EXPECT_FALSE(o.loaded) << c.name << " cut to " << len;
			}
			if (o.loaded) {
				EXPECT_TRUE(o.ended) << c.name << " cut to " << len << " never ends";
			}
			EXPECT_EQ("", o.malformed) << c.name << " cut to " << len;
		}
	}
}

TEST(MidiParserBadInputTest, CorruptedAndRandomFiles) {
	Lcg rng(7);
	const Bytes samples[] = { sampleSmf(), sampleXmidi() };
	for (int round = 0; round < 4000; round++) {
		Bytes data;
		// One round in three uses random bytes, at most 95 of them. Half of those long enough get
		// a valid signature, since plain noise would be refused at the first check and never reach
		// the deeper parsing.
		if (round % 3 == 2) {
			data.resize(rng.next() % 96);
			for (byte &b : data)
				b = (byte)rng.next();
			if ((rng.next() & 1) && data.size() >= 14) {
				if (rng.next() & 1)
					memcpy(data.data(), "MThd\0\0\0\6", 8);
				else
					memcpy(data.data(), "FORMxxxxXMID", 12);
			}
		} else {
			data = samples[round % 3];
			// One to six bytes are overwritten. A position can be hit twice or receive its old
			// value, so a round may leave the sample nearly or fully intact.
			int flips = 1 + rng.next() % 6;
			for (int i = 0; i < flips; i++)
				data[rng.next() % data.size()] = (byte)rng.next();
		}
		MidiParser_SMF smfParser;
		MidiParser_XMIDI xmidiParser;
		captureStderr([&] {
			// exercise draws more numbers when a file loads than when it is refused. A change in
			// what the parsers accept therefore shifts the input of the later rounds, and a round
			// number identifies the same data only for the same behaviour.
			exercise(smfParser, data, rng);
			exercise(xmidiParser, data, rng);
		});
		// Played straight through, the driver is only ever handed messages a MIDI device
		// can take. (A damaged delta may hold the end back for hours: no end is awaited.)
		MidiParser_SMF smfOnce;
		// New parsers are needed because exercise may leave auto loop switched on, and a looping
		// track would not report its end.
		MidiParser_XMIDI xmidiOnce;
		Outcome smf, xmidi;
		captureStderr([&] {
			smf = playThrough(smfOnce, data, 5000);
			xmidi = playThrough(xmidiOnce, data, 5000);
		});
		EXPECT_EQ("", smf.malformed) << "round " << round;
		EXPECT_EQ("", xmidi.malformed) << "round " << round;
	}
}

} // End of anonymous namespace
