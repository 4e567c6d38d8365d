// iMUSE: sounds played through a recording driver, players and parts sharing channels,
// hooks, loops, markers, triggers, deferred commands, faders, volumes and the commands.
#include "imuse_fixture.h"

#include "common/version.h"
#include "sound/midiparser.h"

#include <algorithm>
#include <cstring>

namespace ScummTest {
namespace imuse_test {

using namespace ScummTestData;

// Command words: class in the high byte.
const int kPlayer = 0x100;

// A General MIDI song of the events on channel 0 and the end.
std::string midiSound(const std::string &events) {
	// The track ends a quarter after its last event, so a song of a single note-on still plays for
	// 50 timer calls and can be examined.
	return storedSound("MIDI", smf(events + endOfTrack(480)));
}

// One quarter note of 480 ticks at 500000 us: 50 ticks of the driver's 10 ms.
const int kTicksPerBeat = 50;

// Shares its name with the sequencer's class, which is therefore written Scumm::IMuse in the tests
// below.
class IMuse : public IMuseFixture {};

TEST_F(IMuse, SoundKindsFollowTheTagAndUnknownTagsAreFatal) {
	start();
	struct Case {
		const char *tag;
		bool mt32, midi;
	};
	const Case cases[] = {
		{"MAC ", true, true}, {"AMI ", true, true}, {"ROL ", true, true}, {"GMD ", false, true},
		{"MIDI", false, true}, {"SPK ", false, false}, {"ADL ", false, false}, {"ASFX", false, false},
	};
	int id = 1;
	for (const Case &c : cases) {
		// Each tag gets an id of its own, and the song behind it is the same throughout, so the
		// tag alone decides the two answers.
		addSound(id, storedSound(c.tag, smf(endOfTrack())));
		EXPECT_EQ(se().isMT32(id), c.mt32) << c.tag;
		EXPECT_EQ(se().isMIDI(id), c.midi) << c.tag;
		id++;
	}
	addSound(id, storedSound("XXXX", smf(endOfTrack())));
	EXPECT_DEATH(se().isMIDI(id), "Unknown music type: 'XXXX'");
	EXPECT_FALSE(se().isMIDI(40)) << "a missing sound is neither";
}

TEST_F(IMuse, MissingOrUnalignedSoundsAreNoSound) {
	start();
	addSound(1, midiSound(""));
	// "MThd" only past offset 59.
	addSound(2, storedSound("MIDI", std::string(60, '\0') + smf(endOfTrack())));
	// Tags cut by the resource's end: the scan stays inside.
	addSound(3, std::string("MIDI\0\0\0\x10" "\0\0\0\0MTh", 15));
	// Command 8 starts a sound and returns 0, or -1 if it could not. The good sound goes first,
	// which shows that the refusals below are due to the data and the ids.
	EXPECT_EQ(cmd(8, 1), 0);
	for (int sound : {0, 2, 3, 7, 100000, -5}) {
		EXPECT_EQ(cmd(8, sound), -1) << sound;
	}
	// The failed starts must not have disturbed the sound already playing.
	EXPECT_EQ(_imuse->getSoundStatus(1), 1);
}

TEST_F(IMuse, AMidiSongPlaysItsProgramsVolumesAndNotes) {
	start();
	addSound(1, midiSound(program(0, 0, 5) + noteOn(0, 0, 60, 100) + noteOff(240, 0, 60)));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(2);
	EXPECT_TRUE(_driver->has("ch0 program 5"));
	EXPECT_TRUE(_driver->has("ch0 volume 127"));
	EXPECT_TRUE(_driver->has("ch0 noteOn 60 100"));
	EXPECT_FALSE(_driver->has("ch0 noteOff 60"));
	// The note-off is due at tick 240, which is 25 timer calls. With the 2 calls above this makes
	// 28, just past it, while the track's end at tick 720 (75 calls) is still ahead.
	_driver->tick(kTicksPerBeat / 2 + 1);
	EXPECT_TRUE(_driver->has("ch0 noteOff 60"));
	EXPECT_EQ(_imuse->getSoundStatus(1), 1);
	_driver->tick(kTicksPerBeat * 2);
	EXPECT_EQ(_imuse->getSoundStatus(1), 0) << "the end of the track stops the sound";
	EXPECT_TRUE(_driver->has("ch0 release"));
}

TEST_F(IMuse, StartingAPlayingSoundRestartsItOnTheSamePlayer) {
	start();
	addSound(1, midiSound(noteOn(0, 0, 60, 100) + noteOff(960, 0, 60)));
	ASSERT_EQ(cmd(8, 1), 0);
	// The pointer is kept so that the lookup after the second start can show the same player
	// object was reused, not a second one taken beside it.
	Scumm::Player *first = player(1);
	_driver->tick(10);
	ASSERT_EQ(cmd(8, 1), 0);
	EXPECT_EQ(player(1), first);
	EXPECT_EQ(first->getBeat(), 1);
}

TEST_F(IMuse, PercussionPlaysOnTheDriversPercussionChannelThroughTheRhythmMap) {
	start();
	addSound(1, midiSound(program(0, 0, 1) + noteOn(0, 9, 30, 90) + noteOn(0, 9, 40, 90)));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(1);
	// The song gives channel 9 no program, yet its notes sound, unlike those of a melodic channel.
	// Note 30 is mapped to 66, while 40 goes out unchanged.
	EXPECT_TRUE(_driver->has("ch9 noteOn 66 90"));
	EXPECT_TRUE(_driver->has("ch9 noteOn 40 90"));
	EXPECT_TRUE(_driver->has("ch9 volume 127"));
}

// Each sequencer sends its own drivers the percussion volume: one made after another (a
// second game started from the launcher) must not take the volume as sent already.
TEST_F(IMuse, EverySequencerSendsItsDriverThePercussionVolume) {
	for (int game = 0; game < 2; game++) {
		SCOPED_TRACE(game);
		start();
		addSound(1, midiSound(noteOn(0, 9, 40, 90) + noteOn(0, 9, 41, 90)));
		ASSERT_EQ(cmd(8, 1), 0);
		_driver->tick(1);
		// The whole list is compared, not just searched: two notes were played, but the volume
		// must go out exactly once for each sequencer.
		EXPECT_EQ(_driver->lines("ch9 volume"), std::vector<std::string>{"ch9 volume 127"});
		EXPECT_TRUE(_driver->has("ch9 noteOn 41 90"));
	}
}

TEST_F(IMuse, MT32SoundsOnGeneralMidiMapProgramsAndVelocities) {
	start();
	addSound(1, storedSound("ROL ", smf(program(0, 0, 40) + noteOn(0, 0, 60, 100) + endOfTrack(480))));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(1);
	EXPECT_TRUE(_driver->has("ch0 program " + std::to_string(MidiDriver::mt32ToGeneralMidi[40])));
	// The velocity fits three quarters of the original plus 32: 100 gives 75 + 32 = 107, as 64
	// gives 80 in the Roland test further down.
	EXPECT_TRUE(_driver->has("ch0 noteOn 60 107"));
}

TEST_F(IMuse, PitchBendsCarryTransposeAndDetune) {
	struct Case {
		bool nativeMT32;
		int transpose, detune, bend, range;
		int sent;
	};
	// A semitone is 8192 / 12 of bend, so a transpose of 2 sends 1365 and a detune of 12 sends 12
	// * 64 / 12 = 64. A transpose of 24 alone is 16384, past the limit of 8191. On the MT-32, 8191
	// * 2 / 12 gives 1365, and a range of 12 leaves the bend whole.
	const Case cases[] = {
		{false, 0, 0, 4096, 2, 4096},
		{false, 2, 0, 0, 2, 1365},
		{false, 0, 12, 0, 2, 64},
		{false, 24, 0, 8191, 2, 8191},   // clamped
		{true, 0, 0, 8191, 2, 1365},     // the MT-32 scales by its range
		{true, 0, 0, 8191, 12, 8191},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.sent);
		start();
		// Set as a field because the property would also send the MT-32 set-up messages, and
		// before the song starts so that its first events already see it.
		if (c.nativeMT32)
			se()._nativeMT32 = true;
		// Controller 16 carries the bend range and controller 17 the detune, centred on 64: a
		// detune of 12 is sent as 76.
		addSound(1, midiSound(program(0, 0, 1) + control(0, 0, 16, c.range) + control(0, 0, 17, 64 + c.detune) +
		                      pitchBend(0, 0, c.bend) + noteOn(0, 0, 60, 100) + noteOff(960, 0, 60)));
		ASSERT_EQ(cmd(8, 1), 0);
		ASSERT_EQ(cmd(kPlayer | 4, 1, 0, c.transpose), 0);
		_driver->log.clear();
		_driver->tick(1);
		std::vector<std::string> bends = _driver->lines("ch0 bend");
		ASSERT_FALSE(bends.empty());
		// The last bend is the one to check: range, detune and bend all arrive in this tick, and
		// it alone is sure to reflect all three.
		EXPECT_EQ(bends.back(), "ch0 bend " + std::to_string(c.sent));
		// Each case needs a fresh sequencer. The test framework calls TearDown again after the
		// last round, so it has to bear being run twice.
		TearDown();
	}
}

TEST_F(IMuse, TransposeComesBackIntoRangeByOctaves) {
	start();
	addSound(1, midiSound(noteOn(0, 0, 60, 100) + noteOff(960, 0, 60)));
	ASSERT_EQ(cmd(8, 1), 0);
	EXPECT_EQ(cmd(kPlayer | 4, 1, 0, 24), 0);
	EXPECT_EQ(cmd(kPlayer | 4, 1, 1, 1), 0);
	EXPECT_EQ(cmd(kPlayer | 0, 1, 3), 13) << "25 is brought down an octave";
	// Mode 0 sets the transpose and refuses a value out of range, whereas mode 1 above adds to it
	// and folds the sum: 24 + 1 = 25 becomes 13. There is no mode 2.
	EXPECT_EQ(cmd(kPlayer | 4, 1, 0, 25), -1);
	EXPECT_EQ(cmd(kPlayer | 4, 1, 2, 1), -1);
}

TEST_F(IMuse, EightPlayersAndThenPriorityOrRecycling) {
	start();
	for (int i = 1; i <= 9; i++)
		addSound(i, midiSound(noteOn(0, 0, 60, 100) + noteOff(4800, 0, 60)));
	for (int i = 1; i <= 8; i++)
		ASSERT_EQ(cmd(8, i), 0) << i;
	EXPECT_EQ(cmd(8, 9), -1) << "every player is busy at priority 128";
	// Player command 1 sets the priority. Sound 3 drops to 20, below the default of 128, so it is
	// the one that loses its player to sound 9.
	ASSERT_EQ(cmd(kPlayer | 1, 3, 20), 0);
	EXPECT_EQ(cmd(8, 9), 0) << "the lowest priority below 128 gives way";
	EXPECT_EQ(_imuse->getSoundStatus(3), 0);

	_imuse->property(Scumm::IMuse::PROP_RECYCLE_PLAYERS, 1);
	EXPECT_EQ(cmd(8, 3), 0) << "recycling takes the lowest even at 128";
	_imuse->property(Scumm::IMuse::PROP_LIMIT_PLAYERS, 1);
	EXPECT_EQ(cmd(11), 0);
	EXPECT_EQ(cmd(8, 1), 0);
	// Recycling is still on, so the start succeeds by taking the single allowed player away from
	// sound 1.
	EXPECT_EQ(cmd(8, 2), 0);
	EXPECT_EQ(_imuse->getSoundStatus(1), 0) << "one player only";
}

TEST_F(IMuse, PartsShareTheDriversChannelsByPriority) {
	// Two driver channels for three parts, so one part has to go without.
	start(true, 2);
	// Three channels with instruments, priorities 10, 20 and 30 over the player's 128.
	std::string events;
	// Controller 18 is an offset around 64: values 74, 84 and 94 mean 10, 20 and 30 above the
	// player's priority.
	for (int c = 0; c < 3; c++)
		events += program(0, c, 1) + control(0, c, 18, 64 + 10 * (c + 1));
	for (int c = 0; c < 3; c++)
		events += noteOn(0, c, 60, 100);
	// One beat in, channel 0 rises to an offset of 40. That leaves channel 1, at 20, as the lowest
	// of the three.
	addSound(1, midiSound(events + control(480, 0, 18, 64 + 40) + noteOff(480, 0, 60)));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(2);
	Scumm::Player *p = player(1);
	ASSERT_NE(p, nullptr);
	// A part whose _mc is null holds no driver channel; it still exists and keeps its settings.
	auto holder = [&](int chan) { return p->getActivePart((byte)chan)->_mc != nullptr; };
	EXPECT_FALSE(holder(0)) << "the lowest priority is left out";
	EXPECT_TRUE(holder(1));
	EXPECT_TRUE(holder(2));
	_driver->tick(kTicksPerBeat + 2);
	EXPECT_TRUE(holder(0)) << "raised above the others, it takes a channel";
	EXPECT_FALSE(holder(1));
}

TEST_F(IMuse, PartStateIsSentWhenAChannelComes) {
	start();
	addSound(1, midiSound(program(0, 0, 7) + control(0, 0, 10, 80) + control(0, 0, 64, 1) + control(0, 0, 91, 20) +
	                      control(0, 0, 93, 30) + control(0, 0, 1, 9) + noteOn(0, 0, 60, 1) + noteOff(960, 0, 60)));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(1);
	for (const char *line : {"ch0 pan 80", "ch0 sustain 1", "ch0 effect 20", "ch0 chorus 30", "ch0 mod 9"})
		EXPECT_TRUE(_driver->has(line)) << line;
	// Taken away and given again, the part sends all it holds.
	Scumm::Part *part = player(1)->getActivePart(0);
	// The log is cleared between giving up the channel and getting one again, so it holds just
	// what the reassignment sends. The song never set range, volume or priority, so their defaults
	// must be sent as well.
	part->releaseChannel();
	_driver->log.clear();
	se().reassignChannels(_driver);
	for (const char *line : {"ch0 range 2", "ch0 volume 127", "ch0 pan 80", "ch0 sustain 1", "ch0 program 7",
	                         "ch0 priority 128"})
		EXPECT_TRUE(_driver->has(line)) << line;
}

TEST_F(IMuse, ANoteWithoutInstrumentIsDropped) {
	start();
	// All three events fall on tick 0, so it is their order that matters: note 60 comes before the
	// program and note 62 after it.
	addSound(1, midiSound(noteOn(0, 0, 60, 100) + program(0, 0, 3) + noteOn(0, 0, 62, 100)));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(1);
	EXPECT_FALSE(_driver->has("ch0 noteOn 60 100"));
	EXPECT_TRUE(_driver->has("ch0 noteOn 62 100"));
}

TEST_F(IMuse, HookedJumpsFollowTheirHook) {
	struct Case {
		int hookInMusic, hookSet;
		bool jumps;
		int hookAfter;
	};
	const Case cases[] = {
		{0, 0, true, 0},       // no condition
		{5, 0, false, 0},      // the hook does not match
		{5, 5, true, 0},       // matched and consumed
		{0x85, 0x85, true, 0x85}, // matched and kept
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.hookInMusic);
		start();
		// Beat 1: the jump; beat 2: note 61 (skipped by the jump); beat 3: note 62.
		addSound(1, midiSound(program(0, 0, 1) + imuseSysex(10, 1, hookJumpPayload(c.hookInMusic, 0, 1, 3, 0, 0)) +
		                      noteOn(470, 0, 61, 100) + noteOn(480, 0, 62, 100) + noteOff(480, 0, 62)));
		ASSERT_EQ(cmd(8, 1), 0);
		// Command 15 has to come before the first timer calls, since the song meets the jump at
		// tick 10. The fourth case differs from the third by bit 0x80, which keeps the hook set
		// after the jump.
		if (c.hookSet) {
			ASSERT_EQ(cmd(15, 1, 0, c.hookSet), 0);
		}
		// 25 calls reach tick 240: the jump at tick 10 is behind, so the hook has been used up or
		// kept. Another 50 calls pass tick 480, where note 61 would sound if no jump had been
		// made.
		_driver->tick(kTicksPerBeat / 2);
		EXPECT_EQ(player(1)->getParam(18, 0), c.hookAfter);
		_driver->tick(kTicksPerBeat);
		EXPECT_EQ(_driver->has("ch0 noteOn 61 100"), !c.jumps);
		TearDown();
	}
}

TEST_F(IMuse, LoopsRepeatTheirBeatsAndAreCheckedOnSetting) {
	start();
	// Note 60 on each of beats 1 to 4.
	std::string events = program(0, 0, 1);
	// The gaps of 400 and 80 ticks add up to 480, which puts each note exactly on a beat.
	for (int b = 0; b < 4; b++)
		events += noteOn(b ? 400 : 0, 0, 60, 100) + noteOff(80, 0, 60);
	addSound(1, midiSound(events));
	ASSERT_EQ(cmd(8, 1), 0);
	EXPECT_EQ(cmd(kPlayer | 9, 1, 2, 3, 0, 4, 0), -1) << "to beat 3, from beat 4: refused";
	EXPECT_EQ(cmd(kPlayer | 9, 1, 2, 0, 0, 3, 0), 0);
	EXPECT_EQ(cmd(kPlayer | 0, 1, 10), 1) << "to beat 0 counts as 1";
	_driver->tick(kTicksPerBeat * 7);
	// The check comes before the tick's events: the note on the from beat sounds before
	// each jump. Three passes of beats 1 to 3, then beat 4.
	EXPECT_EQ(_driver->lines("ch0 noteOn 60").size(), 10u);
	// Parameter 9 counts the jumps still to be made; both of the two asked for are used up.
	EXPECT_EQ(cmd(kPlayer | 0, 1, 9), 0);
}

TEST_F(IMuse, ALoopFromTheMusicSysEx) {
	start();
	// The loop goes back behind its own set-up, which would start it again.
	std::string events = program(0, 0, 1) + imuseSysex(0, 80, loopPayload(1, 1, 10, 3, 0));
	events += noteOn(10, 0, 60, 100) + noteOff(480, 0, 60) + noteOn(0, 0, 61, 100) + noteOff(480, 0, 61);
	addSound(1, midiSound(events));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(kTicksPerBeat * 5);
	// The count of 1 allows a single jump from beat 3 back to tick 10 of beat 1, where note 60
	// stands: one pass and one repeat.
	EXPECT_EQ(_driver->lines("ch0 noteOn 60").size(), 2u);
}

TEST_F(IMuse, MarkersRunTheirQueuedCommands) {
	start();
	addSound(1, midiSound(program(0, 0, 1) + imuseSysex(100, 64, markerPayload({7})) + noteOn(0, 0, 60, 100)));
	addSound(2, midiSound(program(0, 0, 1) + noteOn(0, 1, 70, 100)));
	ASSERT_EQ(cmd(8, 1), 0);
	EXPECT_EQ(cmd(kPlayer | 15, 8, 2), -1) << "nothing to add to yet";
	// Player command 14 opens a wait for marker 7 of sound 1, command 15 adds what is to be run,
	// and command 15 with -1 closes the wait. Until it is closed, a marker cannot set it off.
	ASSERT_EQ(cmd(kPlayer | 14, 1, 7), 0);
	ASSERT_EQ(cmd(kPlayer | 15, 8, 2), 0);
	// A marker that arrives while its wait is still open does nothing.
	se().handleMarker(1, 7);
	EXPECT_EQ(player(2), nullptr);
	EXPECT_EQ(cmd(kPlayer | 23, 0), 0);
	ASSERT_EQ(cmd(kPlayer | 15, -1), 0);
	EXPECT_EQ(cmd(kPlayer | 23, 0), 1) << "one complete wait";
	EXPECT_EQ(cmd(kPlayer | 23, 1), 1);
	EXPECT_EQ(cmd(kPlayer | 23, 2), 7);
	EXPECT_EQ(se().getSoundStatus(2, false), 2) << "queued to start";
	// The marker stands at tick 100, about 11 calls in, so one beat is enough to reach it and to
	// start sound 2.
	_driver->tick(kTicksPerBeat);
	EXPECT_EQ(_imuse->getSoundStatus(2), 1);
	EXPECT_EQ(cmd(kPlayer | 23, 0), 0);
	// With the queue empty the two queries answer with their values for none, -1 for the sound and
	// 255 for the marker.
	EXPECT_EQ(cmd(kPlayer | 23, 1), -1);
	EXPECT_EQ(cmd(kPlayer | 23, 2), 255);
}

TEST_F(IMuse, AMarkerFurtherOnSkipsTheEarlierEntries) {
	start();
	addSound(1, midiSound(noteOn(0, 0, 60, 100)));
	addSound(2, midiSound(noteOn(0, 0, 60, 100)));
	addSound(3, midiSound(noteOn(0, 0, 60, 100)));
	ASSERT_EQ(cmd(kPlayer | 14, 1, 1), 0);
	ASSERT_EQ(cmd(kPlayer | 15, 8, 2), 0);
	ASSERT_EQ(cmd(kPlayer | 15, -1), 0);
	ASSERT_EQ(cmd(kPlayer | 14, 1, 2), 0);
	ASSERT_EQ(cmd(kPlayer | 15, 8, 3), 0);
	ASSERT_EQ(cmd(kPlayer | 15, -1), 0);
	// The marker is handed in directly, so sound 1 need not be playing. It matches the second
	// wait, and the first one is dropped with its command unrun.
	se().handleMarker(1, 2);
	EXPECT_EQ(se().getSoundStatus(2, false), 0) << "skipped";
	EXPECT_EQ(se().getSoundStatus(3, false), 1);
}

TEST_F(IMuse, AFullQueueRefusesAndKeepsTheOlderEntries) {
	start();
	ASSERT_EQ(cmd(kPlayer | 14, 1, 1), 0);
	int accepted = 0;
	// Every queued command names a different sound, so each entry can be looked up on its own. The
	// sounds need not exist, because nothing is started here.
	while (cmd(kPlayer | 15, 8, 100 + accepted) == 0)
		accepted++;
	EXPECT_EQ(accepted, 62);
	// The 62 accepted entries are sounds 100 to 161. Looking up the first and the last shows that
	// the refused one overwrote neither end of the queue.
	EXPECT_EQ(se().getSoundStatus(100, false), 2);
	EXPECT_EQ(se().getSoundStatus(161, false), 2);
	EXPECT_EQ(cmd(kPlayer | 16), 0);
	EXPECT_EQ(se().getSoundStatus(100, false), 0);
}

TEST_F(IMuse, DeferredCommandsRunWhenTheirTimeComes) {
	start();
	addSound(1, midiSound(noteOn(0, 0, 60, 100) + noteOff(4800, 0, 60)));
	cmd(20, 3, 8, 1); // 30 ms
	cmd(20, 0, 8, 1); // never
	EXPECT_EQ(se().getSoundStatus(1, false), 2);
	_driver->tick(1);
	EXPECT_EQ(player(1), nullptr);
	_driver->tick(1);
	EXPECT_NE(player(1), nullptr) << "one tick left: within one tick of its time";
	// The timed start has happened and is now undone by hand, so if sound 1 came back it could
	// only be through the zero-time entry.
	ASSERT_EQ(cmd(9, 1), 0);
	_driver->tick(10);
	EXPECT_EQ(se().getSoundStatus(1, false), 0) << "the zero-time command never runs";
}

TEST_F(IMuse, TriggersStartTheirSoundWhenTheirOwnStops) {
	start();
	se()._samAndMax = true;
	addSound(1, midiSound(noteOn(0, 0, 60, 100) + noteOff(4800, 0, 60)));
	addSound(2, midiSound(noteOn(0, 0, 60, 100) + noteOff(4800, 0, 60)));
	ASSERT_EQ(cmd(8, 1), 0);
	// The trigger hangs on sound 1 under the id 4 and holds the command 8, 2, which starts sound
	// 2. The same sound and id are named again when clearing.
	int args[16] = {17, 1, 0, 4, 8, 2};
	ASSERT_EQ(_imuse->doCommand(6, args), 0);
	// Called with an array of its own because the answer is written back into it. The id of -1
	// counts triggers of any id.
	int count[8] = {18, 1, 0, -1};
	EXPECT_EQ(_imuse->doCommand(4, count), 1);
	EXPECT_EQ(count[0], 1) << "the count also goes into the first argument";
	EXPECT_FALSE(se().startSound(2)) << "a trigger waits to start it";
	// Stopping sound 1 fires the trigger. It is used up in doing so, as the count of 0 below
	// shows, and it does not block its own start of sound 2.
	ASSERT_EQ(cmd(9, 1), 0);
	EXPECT_EQ(_imuse->getSoundStatus(2), 1);
	EXPECT_EQ(se().countTriggers(1, -1), 0);
	EXPECT_EQ(cmd(19, 1, 0, 4), -1) << "nothing left to clear";
}

TEST_F(IMuse, VolumeFadersAndTheirEnds) {
	start();
	// The note lasts 200 beats, or 10000 timer calls, so the track's end cannot be what stops the
	// sound during the 6000 calls of the fade.
	addSound(1, midiSound(program(0, 0, 1) + noteOn(0, 0, 60, 100) + noteOff(96000, 0, 60)));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(1);
	// A time of 0 sets the volume outright. Unlike a fade that runs down to 0, this does not stop
	// the sound.
	EXPECT_EQ(cmd(kPlayer | 13, 1, 0, 0), 0);
	EXPECT_EQ(cmd(kPlayer | 0, 1, 1), 0) << "silenced at once";
	EXPECT_EQ(_imuse->getSoundStatus(1), 1) << "but still playing";

	ASSERT_EQ(cmd(kPlayer | 2, 1, 127), 0);
	// A minute from 127 to 0: halfway after 30 s, where 32 bits would have overflowed.
	ASSERT_EQ(cmd(kPlayer | 13, 1, 0, 6000), 0);
	EXPECT_EQ(_imuse->getSoundStatus(1), 0) << "a fade-out counts as stopped";
	// The two status calls differ: the public one leaves out a sound that is fading out, while
	// this one with false still finds it.
	EXPECT_EQ(se().getSoundStatus(1, false), 1);
	_driver->tick(3000);
	// Half of 127 is 63.5, which comes out as 64.
	EXPECT_EQ(cmd(kPlayer | 0, 1, 1), 64);
	_driver->tick(3000);
	EXPECT_EQ(se().getSoundStatus(1, false), 0) << "reaching 0 stops the sound";
}

TEST_F(IMuse, SpeedAndTransposeFaders) {
	start();
	addSound(1, midiSound(noteOn(0, 0, 60, 100) + noteOff(48000, 0, 60)));
	ASSERT_EQ(cmd(8, 1), 0);
	ASSERT_EQ(cmd(14, 1, 0, 4, 64, 100), 0); // speed 128 to 64 in 1 s
	_driver->tick(100);
	EXPECT_EQ(cmd(kPlayer | 0, 1, 5), 64);
	// The target packs both values: 1205 is 12 * 100 + 5, the hundreds being the transpose and the
	// rest the detune.
	ASSERT_EQ(cmd(14, 1, 0, 3, 1205, 10), 0); // transpose 0 to 12, detune 5
	_driver->tick(10);
	EXPECT_EQ(cmd(kPlayer | 0, 1, 3), 12);
	EXPECT_EQ(cmd(kPlayer | 0, 1, 4), 5);
	EXPECT_EQ(cmd(14, 1, 0, 9, 1, 1), 0) << "an unknown parameter is ignored";
	// Each round begins while the speed fade before it is still running, so without reuse every
	// round would take up another of the player's faders.
	for (int i = 0; i < 4; i++)
		ASSERT_EQ(cmd(14, 1, 0, 4, 10 + i, 100), 0) << "the speed fader is reused";
}

TEST_F(IMuse, VolumesScaleThePlayersAndPauseSilences) {
	start();
	addSound(1, midiSound(program(0, 0, 1) + noteOn(0, 0, 60, 100) + noteOff(48000, 0, 60)));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(1);
	EXPECT_EQ(cmd(6, 128), -1);
	// A volume of 0 is accepted but kept as 1, whereas 128 is refused outright.
	EXPECT_EQ(cmd(6, 0), 0);
	EXPECT_EQ(se()._masterVolume, 1);
	EXPECT_EQ(cmd(6, 64), 0);
	EXPECT_EQ(cmd(7), 64);
	EXPECT_EQ(_driver->lines("ch0 volume").back(), "ch0 volume 64");
	_imuse->pause(true);
	EXPECT_EQ(_driver->lines("ch0 volume").back(), "ch0 volume 0");
	_driver->log.clear();
	_driver->tick(5);
	EXPECT_TRUE(_driver->log.empty()) << "no ticks while paused";
	// Resuming sends the volume again by itself; no timer call is needed between this and the
	// check.
	_imuse->pause(false);
	EXPECT_EQ(_driver->lines("ch0 volume").back(), "ch0 volume 64");
	EXPECT_EQ(se().setChannelVolume(8, 10), -1);
	EXPECT_EQ(se().setChannelVolume(1, 128), -1);
}

TEST_F(IMuse, VolumeChannelsLimitHowManyShare) {
	start();
	for (int i = 1; i <= 3; i++)
		addSound(i, midiSound(noteOn(0, 0, 60, 100) + noteOff(48000, 0, 60)));
	for (int i = 1; i <= 3; i++)
		ASSERT_EQ(cmd(8, i), 0);
	// Command 18 sets how many sounds volume channel 2 may hold, and command 16 moves a sound onto
	// it. All three have the same priority, so sound 2, the later of the two already there, gives
	// way to sound 3.
	EXPECT_EQ(cmd(18, 2, 2), 0);
	EXPECT_EQ(cmd(16, 1, 2), 0);
	EXPECT_EQ(cmd(16, 2, 2), 0);
	EXPECT_EQ(cmd(16, 3, 2), 0);
	int playing = 0;
	for (int i = 1; i <= 3; i++)
		playing += _imuse->getSoundStatus(i);
	EXPECT_EQ(playing, 2) << "the third on a channel of two sent one away";
	EXPECT_EQ(_imuse->getSoundStatus(2), 0) << "the last of the lowest priority";
	EXPECT_EQ(cmd(16, 3, 9), -1);
	EXPECT_EQ(cmd(18, 9, 1), -1);
}

TEST_F(IMuse, ScanningRestartsTheHeldNotes) {
	start();
	addSound(1, midiSound(program(0, 0, 1) + noteOn(0, 0, 60, 100) + noteOn(240, 0, 64, 100) + noteOff(0, 0, 60) +
	                      noteOff(1920, 0, 64)));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(1);
	_driver->log.clear();
	// The scan goes to beat 2, which is tick 480. Note 60 ended at tick 240, while 64 lasts until
	// tick 2160, so 64 alone is held there. It is started again with velocity 80 instead of its
	// own 100, and without waiting for a timer call.
	ASSERT_EQ(cmd(kPlayer | 8, 1, 0, 2, 0), 0);
	EXPECT_TRUE(_driver->has("ch0 noteOn 64 80"));
	EXPECT_FALSE(_driver->has("ch0 noteOn 60 80"));
	EXPECT_EQ(cmd(kPlayer | 0, 1, 7), 2);
	EXPECT_EQ(cmd(kPlayer | 8, 1, 0, 0, 0), 0) << "beat 0 counts as 1";
	EXPECT_EQ(cmd(kPlayer | 8, 1, 0, 100, 0), -1) << "past the end";
	EXPECT_EQ(cmd(kPlayer | 8, 7, 0, 1, 0), -1) << "no such player";
}

TEST_F(IMuse, AScanThatStopsItsOwnSoundEndsCleanly) {
	start();
	addSound(1, midiSound(program(0, 0, 1) + noteOn(0, 0, 60, 100) + imuseSysex(240, 64, markerPayload({3})) +
	                      noteOff(1920, 0, 60)));
	ASSERT_EQ(cmd(8, 1), 0);
	// The wait for marker 3 holds command 9 for sound 1, so the song stops itself as soon as its
	// marker at tick 240 is passed, well before the scan's target.
	ASSERT_EQ(cmd(kPlayer | 14, 1, 3), 0);
	ASSERT_EQ(cmd(kPlayer | 15, 9, 1), 0);
	ASSERT_EQ(cmd(kPlayer | 15, -1), 0);
	// The scan passes the marker, whose command stops the sound under the scan's feet.
	EXPECT_EQ(cmd(kPlayer | 8, 1, 0, 3, 0), -1);
	EXPECT_EQ(se().getSoundStatus(1, false), 0);
	// Further timer calls check that nothing still uses the player that was stopped in the middle
	// of its scan.
	_driver->tick(5);
	ASSERT_EQ(cmd(8, 1), 0) << "the player is free again";
}

TEST_F(IMuse, PlayerParametersAndHooks) {
	start();
	addSound(1, midiSound(program(0, 3, 1) + noteOn(0, 3, 60, 100) + noteOff(4800, 3, 60)));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(1);
	// The pan is taken as a signed byte: 0xF0 is 240 - 256 = -16, the value read back below.
	ASSERT_EQ(cmd(kPlayer | 3, 1, 0xF0), 0);
	ASSERT_EQ(cmd(kPlayer | 6, 1, 100), 0);
	// Channel 16 stands for all the channels of this hook, which is why 7 and 15 both read back 9
	// below.
	ASSERT_EQ(cmd(kPlayer | 12, 1, 2, 9, 16), 0);
	ASSERT_EQ(cmd(kPlayer | 20, 1, 1, 4, 0), 0);
	EXPECT_EQ(cmd(kPlayer | 12, 1, 6, 1, 0), -1);
	ASSERT_EQ(cmd(kPlayer | 22, 1, 3, 50), 0);
	ASSERT_EQ(cmd(kPlayer | 11, 1, 3, 0), 0);
	struct Case {
		int param, chan, value;
	};
	// Each row is a parameter, a channel and the expected value. The song uses channel 3 alone, so
	// parameter 14 gives 0 there, as the part was switched off, but 129 on channel 4, which has no
	// part. Parameter 40 is unknown.
	const Case cases[] = {
		{0, 0, 128}, {1, 0, 127}, {2, 0, -16}, {5, 0, 100}, {6, 0, 0}, {7, 0, 1},
		{14, 3, 0}, {15, 3, 50}, {17, 3, 0}, {14, 4, 129}, {19, 0, 4}, {20, 7, 9}, {20, 15, 9}, {40, 0, -1},
	};
	for (const Case &c : cases)
		EXPECT_EQ(cmd(kPlayer | 19, 1, c.param, c.chan), c.value) << c.param << " " << c.chan;
	EXPECT_EQ(cmd(kPlayer | 22, 1, 16, 50), -1) << "a channel past the sixteen";
	EXPECT_EQ(cmd(kPlayer | 21, 1), -1);
	EXPECT_EQ(cmd(kPlayer | 24), 0);
	EXPECT_EQ(cmd(kPlayer | 2, 9, 10), -1) << "no player";
}

TEST_F(IMuse, StatusOfAnySoundAndTheMusicTimer) {
	start();
	addSound(4, midiSound(noteOn(0, 0, 60, 100) + noteOff(4800, 0, 60)));
	// Asking for sound -1 means whichever sound is playing: the answer is its id, or 0 when there
	// is none.
	EXPECT_EQ(cmd(13, -1), 0);
	ASSERT_EQ(cmd(8, 4), 0);
	EXPECT_EQ(cmd(13, -1), 4);
	_driver->tick(kTicksPerBeat * 2);
	EXPECT_EQ(_imuse->getMusicTimer(), 4) << "two ticks per quarter note";
}

TEST_F(IMuse, CommandsBeforeInitialisationAndUnsupportedOnes) {
	start();
	// With no arguments the call has to fail before it looks at the command word, because the
	// pointer is null.
	EXPECT_EQ(_imuse->doCommand(0, nullptr), -1);
	EXPECT_EQ(cmd(0x205), -1) << "no such class";
	// The expected message is a regular expression, so its brackets are escaped. The command runs
	// in a child process, and this sequencer carries on unharmed.
	EXPECT_DEATH(cmd(30), "doCommand\\(30 \\[0/30\\], 0, 0, 0, 0, 0, 0, 0\\) unsupported");
	EXPECT_DEATH(cmd(kPlayer | 17, 1), "unsupported");
	addSound(1, midiSound(noteOn(0, 0, 60, 100)));
	ASSERT_EQ(cmd(8, 1), 0);
	EXPECT_DEATH(cmd(12, 1, 0, 5), "IMuseInternal::doCommand\\(12\\) unsupported sub-command 5");
	EXPECT_EQ(cmd(12, 1, 0, 6, 0, 40), 0);
	_imuse->terminate();
	// After terminate the object still exists and has to answer calls: commands fail and no sound
	// counts as active.
	EXPECT_EQ(cmd(8, 1), -1);
	EXPECT_FALSE(_imuse->isSoundActive(1));
}

TEST_F(IMuse, ShortSysExIsIgnoredAndLongPayloadsToo) {
	start();
	std::string events;
	// Each of these commands is a known one, but a single byte is too little for it. All of them
	// fall on tick 0 ahead of the note, so the note sounds only if every one was passed over.
	for (int command : {0, 1, 17, 48, 49, 50, 53, 80, 96})
		events += imuseSysex(0, command, std::string(1, '\0'));
	events += imuseSysex(0, 1, std::string(255, '\0')); // 256 bytes with the end byte
	events += program(0, 0, 1) + noteOn(0, 0, 60, 100);
	addSound(1, midiSound(events));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(2);
	EXPECT_TRUE(_driver->has("ch0 noteOn 60 100"));
}

TEST_F(IMuse, UnknownSysExAndControllersAreFatal) {
	start();
	addSound(1, midiSound(sysex(0, "\x33\x01")));
	addSound(2, midiSound(imuseSysex(0, 99, "")));
	addSound(3, midiSound(control(0, 0, 44, 1)));
	for (int sound = 1; sound <= 3; sound++) {
		// The songs start without complaint although their events stand at tick 0. Those are
		// handled on the first timer call, so that is what the death check runs.
		ASSERT_EQ(cmd(8, sound), 0);
	}
	EXPECT_DEATH(_driver->tick(1), "Unknown SysEx manufacturer 0x33");
}

TEST_F(IMuse, PartSetUpFromTheMusic) {
	start();
	// Channel 2 is set up as a melodic part with priority 3, volume 0x50 and program 33, channel 4
	// as percussion. The log names the driver's channels: the melodic part gets channel 0, and the
	// percussion goes to 9 whatever its channel in the song.
	addSound(1, midiSound(imuseSysex(0, 0, partSetup(2, true, 3, 0x50, false, 33)) +
	                      imuseSysex(0, 0, partSetup(4, true, 0, 0x7F, true, 0)) + noteOn(0, 2, 60, 100) +
	                      noteOn(0, 4, 38, 100)));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(1);
	Scumm::Part *melody = player(1)->getActivePart(2);
	ASSERT_NE(melody, nullptr);
	EXPECT_EQ(melody->_pri, 3);
	EXPECT_EQ(melody->_vol, 0x50);
	EXPECT_TRUE(_driver->has("ch0 program 33"));
	EXPECT_TRUE(_driver->has("ch0 noteOn 60 100"));
	EXPECT_TRUE(player(1)->getActivePart(4)->_percussion);
	EXPECT_TRUE(_driver->has("ch9 noteOn 38 100"));
}

TEST_F(IMuse, AdlibInstrumentsFromTheMusic) {
	start(false);
	std::string instrument(30, '\0');
	// The first and last of the 30 bytes are marked because the log shows those two, which proves
	// that the instrument arrived whole. The global one differs in its first byte, so the two
	// cannot be confused.
	instrument[0] = 0x21;
	instrument[29] = 0x42;
	std::string global = instrument;
	global[0] = 0x31;
	addSound(1, storedSound("ADL ", smf(imuseSysex(0, 16, adlibPartPayload(0, instrument)) +
	                                    imuseSysex(0, 17, adlibGlobalPayload(5, global)) + noteOn(0, 0, 60, 100) +
	                                    program(0, 1, 5) + noteOn(0, 1, 62, 100) + program(0, 2, 40) +
	                                    noteOn(0, 2, 64, 100) + endOfTrack(480))));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(1);
	EXPECT_TRUE(_driver->has("ch0 custom 41444C20 21 42"));
	EXPECT_TRUE(_driver->has("ch0 noteOn 60 100"));
	EXPECT_TRUE(_driver->has("ch1 custom 41444C20 31 42"));
	EXPECT_TRUE(_driver->has("ch1 noteOn 62 100"));
	EXPECT_TRUE(_driver->lines("ch2 noteOn").empty()) << "program 40 has no global instrument";
}

TEST_F(IMuse, XmidiSongsPlay) {
	start();
	// An XMIDI note carries its own length and has no note-off in the data; the one expected below
	// has to be made by the parser.
	addSound(1, storedSound("MIDI", xmidi(std::string("\xC0\x01", 2) + xmidiNote(0, 60, 100, 30) + xmidiDelay(60) +
	                                      std::string("\xFF\x2F\x00", 3))));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(kTicksPerBeat * 2);
	EXPECT_TRUE(_driver->has("ch0 noteOn 60 100"));
	EXPECT_TRUE(_driver->has("ch0 noteOff 60"));
}

TEST_F(IMuse, RolandAndEuphonySongsPlay) {
	start();
	// Roland data is MT-32 music: its program is mapped and its velocity scaled for GM.
	addSound(1, rolandSong(std::string("\xC0\x05\x90\x3C\x40\xF0\x20\x00", 8)));
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(1);
	EXPECT_TRUE(_driver->has("ch0 program " + std::to_string(MidiDriver::mt32ToGeneralMidi[5])));
	EXPECT_TRUE(_driver->has("ch0 noteOn 60 80"));
	ASSERT_EQ(cmd(9, 1), 0);

	// FM Towns music goes to the driver as it stands.
	_imuse->property(Scumm::IMuse::PROP_DIRECT_PASSTHROUGH, 1);
	// The song stands behind four leading bytes here, while the parser tests load it without them.
	// No channel list is given, so track 1 plays on channel 1: 5A3291 is velocity 90, note 50,
	// status 91.
	addSound(2, std::string(4, '\0') + euphonySong({std::string(48, '\x11')}, {4}, 120, {{1, 0, 50, 90, 10}}));
	_driver->log.clear();
	ASSERT_EQ(cmd(8, 2), 0);
	_driver->tick(2);
	EXPECT_TRUE(_driver->has("send 0079B0"));
	EXPECT_TRUE(_driver->has("sysex 48"));
	EXPECT_TRUE(_driver->has("send 5A3291"));
}

TEST_F(IMuse, TheMT32AndGmSetUpsReachTheNativeDriver) {
	start();
	_driver->sysex.clear();
	_imuse->property(Scumm::IMuse::PROP_NATIVE_MT32, 1);
	ASSERT_EQ(_driver->sysex.size(), 4u);
	EXPECT_EQ(_driver->sysex[0], std::string("\x41\x10\x16\x12\x7F\x00\x00\x01\x00", 9));
	const std::string &display = _driver->sysex[1];
	// The message has 4 header bytes, 3 of address, 20 characters and a checksum, 28 in all, so
	// the text begins at offset 7.
	ASSERT_EQ(display.size(), 28u);
	std::string text = std::string("Pellmar ") + gVersionText;
	text.resize(std::min<size_t>(text.size(), 20));
	std::string expected(20, ' ');
	// The text is centred, and an odd space goes to the right: 13 characters leave 7 spaces, 3
	// before and 4 after.
	expected.replace((20 - text.size()) / 2, text.size(), text);
	EXPECT_EQ(display.substr(7, 20), expected);
	int sum = 0;
	// The sum starts at the address, after the 4 header bytes, and takes in the checksum itself,
	// which brings the total to a multiple of 128.
	for (int i = 4; i < 28; i++)
		sum += (byte)display[i];
	EXPECT_EQ(sum & 0x7F, 0) << "the checksum";
	EXPECT_EQ(_driver->sysex[2].size(), 31u);
	EXPECT_EQ(_driver->sysex[3].size(), 52u);

	TearDown();
	start();
	_driver->sysex.clear();
	_imuse->property(Scumm::IMuse::PROP_GS, 1);
	ASSERT_GE(_driver->sysex.size(), 2u);
	EXPECT_EQ(_driver->sysex[0], std::string("\x7E\x7F\x09\x01", 4)) << "without the framing bytes";
	EXPECT_EQ(_driver->sysex[1], std::string("\x41\x10\x42\x12\x40\x00\x7F\x00\x41", 9));
	EXPECT_EQ(_driver->sysex.size(), 2u + 1 + 16 + 4);
	EXPECT_TRUE(_driver->has("send 405BB0")) << "reverb 64 on channel 1";
	EXPECT_TRUE(_driver->has("ch9 cc 11 80"));
}

TEST_F(IMuse, ADriverThatDoesNotOpenIsFatal) {
	// The driver is made by hand, not by the fixture, so that it can be told to fail on opening.
	// Creation dies in a child process, so this process still owns the driver and deletes it
	// below.
	RecordingMidiDriver *driver = new RecordingMidiDriver();
	driver->_openError = MidiDriver::kMidiErrorDeviceUnavailable;
	EXPECT_DEATH(Scumm::IMuse::create(OSystem::instance(), driver, nullptr), "IMuse initialization - ");
	delete driver;
}

} // End of namespace imuse_test
} // End of namespace ScummTest
