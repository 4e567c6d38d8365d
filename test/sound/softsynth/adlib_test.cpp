// The AdLib driver: registers, voice allocation and stealing, durations, controllers,
// effects, and a MIDI file played end to end through the parser and the mixer; drums
// rendered: every hit dies away, and a drum track leaves silence between its hits.
#include "sound/softsynth/adlib.h"

#include "common/file.h"
#include "sound/fmopl.h"
#include "sound/midiparser.h"
#include "sound/mixer.h"
#include "sound/midi_fixtures.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using TestSupport::captureStderr;

using namespace MidiTest;

class AdlibTest : public testing::Test {
protected:
	void SetUp() override {
		_sys = &TestSupport::recordingSystem();
		_sys->outputRate = 25000;   // 100 frames per driver tick
		_mixer.reset(new Audio::Mixer());
		_driver.reset(new MidiDriver_ADLIB(_mixer.get()));
		ASSERT_EQ(0, _driver->open());
	}
	void TearDown() override {
		_driver.reset();
		_mixer.reset();
		_sys->reset();
	}

	// Renders frames through the driver's own stream, running its ticks.
	std::vector<int16> render(int frames) {
		std::vector<int16> out(frames);
		_driver->readBuffer(out.data(), frames);
		return out;
	}
	// The voices holding a note, as their note numbers.
	std::multiset<int> busyNotes() const {
		std::multiset<int> notes;
		for (int i = 0; i < 9; i++) {
			if (_driver->voice(i).part)
				notes.insert(_driver->voice(i).note);
		}
		return notes;
	}
	int busyVoices() const { return (int)busyNotes().size(); }
	// The chip channel playing a note, -1 for none.
	int channelOf(int note) const {
		for (int i = 0; i < 9; i++) {
			if (_driver->voice(i).part && _driver->voice(i).note == note)
				return i;
		}
		return -1;
	}

	TestSupport::RecordingSystem *_sys;
	std::unique_ptr<Audio::Mixer> _mixer;
	std::unique_ptr<MidiDriver_ADLIB> _driver;
};

TEST_F(AdlibTest, OpenSetsUpTheChip) {
	EXPECT_NE(nullptr, _driver->chip());
	EXPECT_EQ(0x20, _driver->registerValue(0x01));
	EXPECT_EQ(0x40, _driver->registerValue(0x08));
	EXPECT_EQ(0x20, _driver->chip()->waveSelect);
	EXPECT_EQ(4000u, _driver->getBaseTempo());
	EXPECT_FALSE(_driver->isStereo());
	EXPECT_EQ(4, _driver->open());
}

TEST_F(AdlibTest, CloseReleasesTheChip) {
	_driver->send(0x643C90);
	EXPECT_EQ(1, busyVoices());
	_driver->close();
	EXPECT_EQ(nullptr, _driver->chip());
	EXPECT_EQ(0, busyVoices());
	EXPECT_EQ(-1, _driver->registerValue(0xB0));
	_driver->close();
	// Notes to a closed driver go nowhere and harm nothing.
	_driver->send(0x643C90);
	EXPECT_EQ(0, _driver->open());
	EXPECT_NE(nullptr, _driver->chip());
}

TEST_F(AdlibTest, NoteSixtyFourUsesBlockFiveStepThree) {
	_driver->send(0x64C0);   // any program
	_driver->send(0x644090);
	int c = channelOf(64);
	ASSERT_GE(c, 0);
	EXPECT_EQ(107, _driver->registerValue(0xA0 + c));
	EXPECT_EQ(0x34, _driver->registerValue(0xB0 + c));
}

TEST_F(AdlibTest, NotesBelowTheTablePlayAsNoteFour) {
	AdlibPart *part = (AdlibPart *)_driver->allocateChannel();
	part->_transpose = -20;
	part->noteOn(3, 100);
	int c = channelOf(3);
	ASSERT_GE(c, 0);
	EXPECT_EQ(107, _driver->registerValue(0xA0 + c));
	EXPECT_EQ(0x20, _driver->registerValue(0xB0 + c));
	part->_transpose = 0;
	part->noteOn(0, 100);
	EXPECT_EQ(0x20, _driver->registerValue(0xB0 + channelOf(0)));
}

TEST_F(AdlibTest, TheTenthNoteStealsThePartsOldestVoice) {
	for (int n = 0; n < 10; n++)
		_driver->send(noteOn(0, 60 + n, 100));
	std::multiset<int> expected;
	for (int n = 61; n < 70; n++)
		expected.insert(n);
	EXPECT_EQ(expected, busyNotes());
}

TEST_F(AdlibTest, PercussionNeverStealsFromAHigherPriority) {
	for (int n = 0; n < 9; n++)
		_driver->send(noteOn(0, 60 + n, 100));
	std::multiset<int> before = busyNotes();
	_driver->send(noteOn(9, 36, 100));
	EXPECT_EQ(before, busyNotes());
	// A part of priority 0 may lose its oldest voice to the percussion.
	_driver->send(0x0012B0);   // controller 18: priority 0
	_driver->send(noteOn(9, 36, 100));
	EXPECT_EQ(1u, busyNotes().count(36));
	EXPECT_EQ(0u, busyNotes().count(60));
}

TEST_F(AdlibTest, SmallHeaderModeStealsNothing) {
	EXPECT_EQ(1u, _driver->property(MidiDriver::kPropOldAdlib, 1));
	EXPECT_EQ(0u, _driver->property(3, 1));
	for (int n = 0; n < 10; n++)
		_driver->send(noteOn(0, 60 + n, 100));
	EXPECT_EQ(0u, busyNotes().count(69));
	EXPECT_EQ(1u, busyNotes().count(60));
}

TEST_F(AdlibTest, DurationEndsTheNoteAfterOneHundredThirtyEffectTicks) {
	struct Watch {
		MidiDriver_ADLIB *driver;
		int calls;
		int freedAt;
		static void tick(void *param) {
			Watch *w = (Watch *)param;
			// Runs before the driver's own tick: it sees the state after calls ticks.
			if (!w->freedAt && !w->driver->voice(1).part)
				w->freedAt = w->calls;
			w->calls++;
		}
	};
	Watch watch = { _driver.get(), 0, 0 };
	_driver->send(0x00C0);   // the piano: duration 0x23
	_driver->send(noteOn(0, 60, 100));
	ASSERT_TRUE(_driver->voice(1).part);
	EXPECT_EQ(35 * 63, _driver->voice(1).duration);
	_driver->setTimerCallback(&watch, Watch::tick);
	render(25000 * 3);
	// 130 effect ticks at 3433 / 16667 per driver tick: 632 driver ticks, about 2.5 s.
	EXPECT_EQ(632, watch.freedAt);
}

TEST_F(AdlibTest, ResetControllerDisablesPitchBend) {
	_driver->send(noteOn(0, 64, 100));
	int c = channelOf(64);
	int plainA0 = _driver->registerValue(0xA0 + c);
	_driver->send(0x7F7FE0);   // full bend up, two semitones
	EXPECT_NE(plainA0, _driver->registerValue(0xA0 + c));
	_driver->send(0x0079B0);   // controller 121
	EXPECT_EQ(plainA0, _driver->registerValue(0xA0 + c));
	_driver->send(0x0000E0);   // full bend down: no effect now
	EXPECT_EQ(plainA0, _driver->registerValue(0xA0 + c));
	_driver->send(0x0C10B0);   // controller 16: twelve semitones, so an octave down
	EXPECT_EQ(0x30, _driver->registerValue(0xB0 + c));
}

TEST_F(AdlibTest, PartVolumeStartsAtZero) {
	_driver->send(0x00C0);
	_driver->send(noteOn(0, 60, 127));
	int c = channelOf(60);
	int carrier = 0x40 + (c / 3) * 8 + c % 3 + 3;
	EXPECT_EQ(0x3F, _driver->registerValue(carrier));   // loudness 0: the quietest level
	_driver->send(0x7F07B0);
	EXPECT_EQ(0x00, _driver->registerValue(carrier));   // loudness 63
	// The percussion channel starts at full volume.
	_driver->send(noteOn(9, 35, 127));
	int p = channelOf(35);
	ASSERT_GE(p, 0);
	EXPECT_LT(_driver->registerValue(0x40 + (p / 3) * 8 + p % 3 + 3) & 0x3F, 0x3F);
}

TEST_F(AdlibTest, ProgramChanges) {
	AdlibPart *part = (AdlibPart *)_driver->allocateChannel();
	part->programChange(24);
	EXPECT_EQ(24, part->_program);
	EXPECT_EQ(0x02, part->_instrument.modCharacteristic);
	EXPECT_EQ(0x18, part->_instrument.duration);
	part->programChange(128);
	part->programChange(200);
	EXPECT_EQ(24, part->_program);
	part->programChange(127);
	EXPECT_EQ(0x05, part->_instrument.duration);
}

TEST_F(AdlibTest, GeneralMidiTable) {
	int durations = 0;
	for (int p = 0; p < 128; p++) {
		AdlibInstrument in;
		MidiDriver_ADLIB::gmInstrument(p, in);
		const byte *b = (const byte *)&in;
		bool nonZero = false;
		for (size_t i = 0; i < sizeof(in); i++)
			nonZero |= b[i] != 0;
		EXPECT_TRUE(nonZero) << p;
		EXPECT_EQ(0, in.flagsA & 0x80) << p;
		EXPECT_EQ(0, in.flagsB & 0x80) << p;
		durations += in.duration != 0;
	}
	EXPECT_EQ(37, durations);
	AdlibInstrument piano;
	MidiDriver_ADLIB::gmInstrument(0, piano);
	const byte expected[11] = { 0xc2, 0xc5, 0x2b, 0x99, 0x58, 0xc2, 0x1f, 0x1e, 0xc8, 0x7c, 0x0a };
	EXPECT_EQ(0, memcmp(expected, &piano, 11));
	EXPECT_EQ(0x23, piano.duration);

	AdlibInstrument drum;
	int mapped = 0;
	for (int key = 0; key < 128; key++)
		mapped += MidiDriver_ADLIB::percussionInstrument(key, drum);
	EXPECT_EQ(39, mapped);
	ASSERT_TRUE(MidiDriver_ADLIB::percussionInstrument(35, drum));
	const byte bassDrum[11] = { 0x1a, 0x3f, 0x15, 0x05, 0x7c, 0x02, 0x21, 0x2b, 0xe4, 0x7c, 0x0e };
	EXPECT_EQ(0, memcmp(bassDrum, &drum, 11));
	EXPECT_FALSE(MidiDriver_ADLIB::percussionInstrument(58, drum));
	EXPECT_FALSE(MidiDriver_ADLIB::percussionInstrument(86, drum));
}

TEST_F(AdlibTest, PercussionKeysWithoutAnInstrumentPlayNothing) {
	_driver->send(noteOn(9, 58, 100));
	EXPECT_EQ(0, busyVoices());
	_driver->send(noteOn(9, 38, 100));
	EXPECT_EQ(1, busyVoices());
	_driver->send(noteOff(9, 38));   // ignored: the duration ends it
	EXPECT_EQ(1, busyVoices());
	render(25000);
	EXPECT_EQ(0, busyVoices());
}

TEST_F(AdlibTest, SameValueReachesTheChipOnce) {
	_driver->send(noteOn(0, 64, 100));
	int c = channelOf(64);
	// Change the chip behind the driver's back: a write of the cached value must not reach it.
	oplWriteRegister(_driver->chip(), 0xA0 + c, 0);
	_driver->send(0x4000E0);   // centred bend: the same F-number again
	EXPECT_EQ(0u, _driver->chip()->channels[c].blockFnum & 0xFF);
	_driver->send(0x7F7FE0);
	EXPECT_NE(0u, _driver->chip()->channels[c].blockFnum & 0xFF);
}

TEST_F(AdlibTest, SustainPedalHoldsNoteOffs) {
	_driver->send(0x7F40B0);   // pedal down
	_driver->send(noteOn(0, 60, 100));
	_driver->send(noteOff(0, 60));
	EXPECT_EQ(1, busyVoices());
	_driver->send(0x0040B0);   // pedal up
	EXPECT_EQ(0, busyVoices());
}

TEST_F(AdlibTest, AllNotesOffAndUnknownControllers) {
	_driver->send(noteOn(2, 60, 100));
	_driver->send(noteOn(2, 62, 100));
	_driver->send(noteOn(3, 64, 100));
	_driver->send(0x007BB2);
	EXPECT_EQ(std::multiset<int>{ 64 }, busyNotes());
	std::string err = captureStderr([&] {
		_driver->send(0x0105B0);
		_driver->send(0x000AB0);   // pan: ignored quietly
		_driver->send(0xF0);
	});
	EXPECT_EQ("WARNING: Adlib: Unknown control change message 5 (1)!\n"
	          "WARNING: MidiDriver_ADLIB: Receiving SysEx command on a send() call!\n", err);
}

TEST_F(AdlibTest, ChannelsAreHandedOutInOrder) {
	for (int i = 0; i < 32; i++) {
		MidiChannel *c = _driver->allocateChannel();
		ASSERT_NE(nullptr, c);
		EXPECT_EQ(i < 9 ? i : i + 1, c->getNumber());
		EXPECT_EQ(_driver.get(), c->device());
	}
	EXPECT_EQ(nullptr, _driver->allocateChannel());
	EXPECT_EQ(9, _driver->getPercussionChannel()->getNumber());
}

TEST_F(AdlibTest, HighPartsPlayThroughTheirOwnSend) {
	for (int i = 0; i < 12; i++)
		_driver->allocateChannel();
	MidiChannel *c = _driver->allocateChannel();   // part 12, channel number 13
	ASSERT_EQ(13, c->getNumber());
	c->send(0x7F07B0);
	c->send(noteOn(0, 70, 100));
	int v = channelOf(70);
	ASSERT_GE(v, 0);
	EXPECT_EQ(c, (MidiChannel *)_driver->voice(v).part);
}

// An 'ADL ' instrument whose effect A sweeps the carrier loudness down and back.
AdlibInstrument sweepingInstrument(byte flags) {
	AdlibInstrument in;
	MidiDriver_ADLIB::gmInstrument(16, in);   // an organ: held while the key is down
	in.flagsA = flags;
	const byte params[8] = { 0, 10, 0, 10, 62, 5, 10, 31 };
	memcpy(in.extraA, params, 8);
	return in;
}

TEST_F(AdlibTest, EffectsMoveTheirParameter) {
	AdlibInstrument in = sweepingInstrument(0x80 | 0x20 | 0x03);   // loops, carrier loudness
	_driver->sendCustomInstrument(0, 0x41444C20, (const byte *)&in);
	_driver->send(0x7F07B0);
	_driver->send(noteOn(0, 60, 127));
	int c = channelOf(60);
	ASSERT_GE(c, 0);
	int carrier = 0x40 + (c / 3) * 8 + c % 3 + 3;
	std::set<int> levels;
	for (int i = 0; i < 200; i++) {
		render(100);
		levels.insert(_driver->registerValue(carrier) & 0x3F);
	}
	EXPECT_GT(levels.size(), 5u);
	EXPECT_NE(0, _driver->voice(c).effectA.stage);   // still looping
}

TEST_F(AdlibTest, EffectParametersPastTheTablesAreBounded) {
	AdlibInstrument in = sweepingInstrument(0x80 | 0x70 | 0x0D);   // depth of the other effect
	const byte params[8] = { 0xFF, 0x7F, 0xFF, 0xFE, 0x7F, 0xFF, 0xFF, 0xFF };
	memcpy(in.extraA, params, 8);
	in.flagsB = 0x80 | 0x20 | 0x00;   // the wide pitch offset
	memcpy(in.extraB, params, 8);
	in.carWaveformSelect = 0xFF;      // velocity sensitivity past the scale table
	_driver->sendCustomInstrument(0, 0x41444C20, (const byte *)&in);
	_driver->send(0x7F01B0);
	_driver->send(noteOn(0, 60, 127));
	render(25000);
	EXPECT_EQ(1, busyVoices());
}

// ---- End to end: a MIDI file through the parser, the driver and the mixer ----

// RMS of each 10 ms window of a mono signal at that rate, from sample `step`-strided data.
std::vector<double> windowRms(const std::vector<int16> &samples, int rate, int step) {
	const int window = rate / 100;
	std::vector<double> out;
	const size_t frames = samples.size() / step;
	for (size_t start = 0; start + window <= frames; start += window) {
		double e = 0;
		for (size_t i = start; i < start + window; i++)
			e += (double)samples[i * step] * samples[i * step];
		out.push_back(sqrt(e / window));
	}
	return out;
}

// How a hit dies away: its loudest window from 20 ms before the note-on (the parser's
// ticks may land a window early) to 100 ms after, and the first window (in 10 ms units
// from the note-on) at or after the peak that falls below a fraction of it.
struct Decay {
	double peak;
	int peakAt;
	int quarter;   // below peak / 4
	int silent;    // below peak / 100
};

Decay measure(const std::vector<double> &rms, int from, int to) {
	Decay d = { 0, 0, -1, -1 };
	for (int w = std::max(0, from - 2); w < std::min(from + 10, to); w++) {
		if (rms[w] > d.peak) {
			d.peak = rms[w];
			d.peakAt = w - from;
		}
	}
	for (int w = from + d.peakAt; w < to; w++) {
		if (d.quarter < 0 && rms[w] < d.peak / 4)
			d.quarter = w - from;
		if (rms[w] < d.peak / 100) {
			d.silent = w - from;
			break;
		}
	}
	return d;
}

// Kinds of drum, with the time (10 ms windows) each may take to fall to a quarter of its
// peak and to silence.
enum Kind { kClick, kSkin, kMetal, kCymbal };
struct KindLimit {
	int quarter;
	int silent;
};
const KindLimit kLimits[] = {
	{ 10, 40 },    // clicks: hats, sticks, claps, snares, blocks
	{ 25, 80 },    // skins: kicks, toms, congas, bongos, timbales
	{ 40, 120 },   // metal: cowbell, agogo, triangles, bells, open hat
	{ 70, 200 },   // cymbals: crash, ride, splash, chinese
};

struct Drum {
	int key;
	Kind kind;
	const char *name;
};
const Drum kDrums[] = {
	{ 35, kSkin, "acoustic bass drum" }, { 36, kSkin, "bass drum" }, { 37, kClick, "side stick" },
	{ 38, kClick, "acoustic snare" }, { 39, kClick, "hand clap" }, { 40, kClick, "electric snare" },
	{ 41, kSkin, "low floor tom" }, { 42, kClick, "closed hi-hat" }, { 43, kSkin, "high floor tom" },
	{ 44, kClick, "pedal hi-hat" }, { 45, kSkin, "low tom" }, { 46, kMetal, "open hi-hat" },
	{ 47, kSkin, "low-mid tom" }, { 48, kSkin, "hi-mid tom" }, { 49, kCymbal, "crash cymbal 1" },
	{ 50, kSkin, "high tom" }, { 51, kCymbal, "ride cymbal 1" }, { 52, kCymbal, "chinese cymbal" },
	{ 53, kMetal, "ride bell" }, { 54, kClick, "tambourine" }, { 55, kCymbal, "splash cymbal" },
	{ 56, kMetal, "cowbell" }, { 57, kCymbal, "crash cymbal 2" }, { 60, kSkin, "hi bongo" },
	{ 61, kSkin, "low bongo" }, { 62, kSkin, "mute hi conga" }, { 63, kSkin, "open hi conga" },
	{ 64, kSkin, "low conga" }, { 65, kSkin, "high timbale" }, { 66, kSkin, "low timbale" },
	{ 67, kMetal, "high agogo" }, { 68, kMetal, "low agogo" }, { 69, kClick, "cabasa" },
	{ 75, kClick, "claves" }, { 76, kClick, "hi wood block" }, { 77, kClick, "low wood block" },
	{ 80, kMetal, "mute triangle" }, { 81, kMetal, "open triangle" }, { 85, kClick, "castanets" },
};

// One loud hit of each drum, alone: it sounds, falls to a quarter within its kind's time,
// and is silent well before two seconds; hats and cymbals stay below the bass drum.
TEST_F(AdlibTest, EveryDrumDiesAway) {
	double kickPeak = 0;
	for (const Drum &drum : kDrums) {
		SCOPED_TRACE(drum.name);
		_driver->send(noteOn(9, drum.key, 127));
		const std::vector<double> rms = windowRms(render(2 * 25000), 25000, 1);
		const Decay d = measure(rms, 0, (int)rms.size());
		const KindLimit &limit = kLimits[drum.kind];
		EXPECT_GT(d.peak, 300.0);
		EXPECT_GE(d.quarter, 0);
		EXPECT_LE(d.quarter, limit.quarter);
		EXPECT_GE(d.silent, 0);
		EXPECT_LE(d.silent, limit.silent);
		if (drum.key == 36)
			kickPeak = d.peak;
		if (drum.kind == kCymbal || drum.key == 42 || drum.key == 44 || drum.key == 46) {
			EXPECT_LT(d.peak, kickPeak);
		}
	}
}

void parserTick(void *param) {
	((MidiParser *)param)->onTimer();
}

// A short type-1 song: a piano melody, a bass line and drums.
Bytes testSong() {
	Track tempoTrack, melody, bass, drums;
	tempoTrack.ev(0, { 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 }).end(4 * 96);
	melody.ev(0, { 0xC0, 0x00 }).ev(0, { 0xB0, 0x07, 0x7F });
	const byte tune[] = { 60, 62, 64, 65, 67, 65, 64, 62 };
	for (byte n : tune)
		melody.ev(0, { 0x90, n, 0x60 }).ev(48, { 0x80, n, 0x00 });
	melody.end();
	bass.ev(0, { 0xC1, 0x21 }).ev(0, { 0xB1, 0x07, 0x64 });
	for (int i = 0; i < 4; i++)
		bass.ev(0, { 0x91, (byte)(36 + (i & 1) * 7), 0x70 }).ev(96, { 0x81, (byte)(36 + (i & 1) * 7), 0x00 });
	bass.end();
	for (int i = 0; i < 8; i++)
		drums.ev(i ? 48 : 0, { 0x99, (byte)((i & 1) ? 38 : 36), 0x7F }).ev(0, { 0x99, 42, 0x50 });
	drums.end();
	return smf(1, 96, { tempoTrack, melody, bass, drums });
}

// Plays the file for the given number of output frames and returns the mixer's output.
std::vector<int16> playFile(const std::string &path, int frames) {
	Common::File file;
	EXPECT_TRUE(file.open(path.c_str()));
	Bytes data(file.size());
	EXPECT_EQ(data.size(), file.read(data.data(), (uint32)data.size()));

	TestSupport::RecordingSystem &sys = TestSupport::recordingSystem();
	std::vector<int16> out;
	{
		Audio::Mixer mixer;
		std::unique_ptr<MidiDriver> driver(createAdlibMidiDriver(&mixer));
		EXPECT_EQ(0, driver->open());
		std::unique_ptr<MidiParser> parser(MidiParser::createSmfParser());
		parser->setMidiDriver(driver.get());
		parser->setTimerRate(driver->getBaseTempo());
		EXPECT_TRUE(parser->loadMusic(data.data(), (uint32)data.size()));
		driver->setTimerCallback(parser.get(), parserTick);

		std::vector<int16> buf(2 * 512);
		for (int done = 0; done < frames; done += 512) {
			sys.mix((byte *)buf.data(), (int)(buf.size() * sizeof(int16)));
			out.insert(out.end(), buf.begin(), buf.end());
		}
		driver->setTimerCallback(nullptr, nullptr);
		parser.reset();
		driver->close();
	}
	sys.reset();
	return out;
}

TEST(AdlibEndToEndTest, MidiFilePlaysThroughTheMixer) {
	TestSupport::TempDir dir;
	ASSERT_TRUE(writeFile(dir.file("song.mid"), testSong()));
	const int frames = 22050 * 3;
	std::vector<int16> first = playFile(dir.file("song.mid"), frames);
	ASSERT_GE(first.size(), (size_t)frames * 2);

	double energy = 0;
	int peak = 0;
	for (size_t i = 0; i < first.size(); i += 2) {
		EXPECT_EQ(first[i], first[i + 1]);   // mono, centred
		energy += (double)first[i] * first[i];
		peak = std::max(peak, std::abs((int)first[i]));
	}
	double rms = sqrt(energy / (first.size() / 2));
	EXPECT_GT(rms, 300.0);
	EXPECT_GT(peak, 2000);
	// Sound in each second of the song, not just a click at its start.
	for (int s = 0; s < 2; s++) {
		double e = 0;
		for (int i = s * 22050; i < (s + 1) * 22050; i++)
			e += (double)first[2 * i] * first[2 * i];
		EXPECT_GT(sqrt(e / 22050), 100.0) << s;
	}

	std::vector<int16> second = playFile(dir.file("song.mid"), frames);
	EXPECT_EQ(first, second);
}

// A drum track of eighth notes at 120 beats a minute (a hit every 250 ms): kick, closed
// hat, snare, pedal hat, two rides, clap, tambourine, electric snare, closed hat, then a
// crash with two seconds to ring.
const byte kGroove[] = { 36, 42, 38, 44, 51, 51, 39, 54, 40, 42, 49 };
const int kHits = sizeof(kGroove);
const int kHitWindows = 25;      // 250 ms
const int kRingWindows = 200;    // the crash's 2 s

Bytes grooveSong() {
	Track tempoTrack, drums;
	tempoTrack.ev(0, { 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 }).end(kHits * 48 + 192);
	for (int i = 0; i < kHits; i++)
		drums.ev(i ? 48 : 0, { 0x99, kGroove[i], 0x7F });
	drums.end(192);
	return smf(1, 96, { tempoTrack, drums });
}

TEST(AdlibEndToEndTest, HitsOfADrumTrackDieAwayBetweenBeats) {
	TestSupport::TempDir dir;
	ASSERT_TRUE(writeFile(dir.file("drums.mid"), grooveSong()));
	const int windows = (kHits - 1) * kHitWindows + kRingWindows + 20;
	const std::vector<double> rms = windowRms(playFile(dir.file("drums.mid"), windows * 22050 / 100), 22050, 2);
	ASSERT_GE((int)rms.size(), windows);

	// Each onset: the first window that sounds after the quiet before it.
	int onset = 0;
	while (onset < 20 && rms[onset] < 30)
		onset++;
	ASSERT_LT(onset, 20) << "no sound";
	for (int hit = 0; hit < kHits; hit++) {
		SCOPED_TRACE(testing::Message() << "hit " << hit << ", key " << (int)kGroove[hit]);
		const bool last = hit + 1 == kHits;
		const int start = onset + hit * kHitWindows;
		const int next = start + (last ? kRingWindows : kHitWindows);
		const Decay d = measure(rms, start, next);
		EXPECT_GT(d.peak, 300.0);
		// a short time after the hit it is well below its peak...
		EXPECT_LT(rms[start + d.peakAt + (last ? 100 : 10)], d.peak / 4);
		// ...and silence returns before the next
		EXPECT_LT(rms[next - 3], d.peak / 30);
		EXPECT_GE(d.silent, 0);
	}
}

} // End of anonymous namespace
