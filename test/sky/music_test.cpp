// The music: the tempo clock, the channel interpreters on the OPL chip and on MIDI, the
// sequencer with its devices, the MT-32 upload, and the real release's music in the mixer.
#include "sky/adlibchannel.h"
#include "sky/adlibmusic.h"
#include "sky/disk.h"
#include "sky/gmchannel.h"
#include "sky/gmmusic.h"
#include "sky/mt32music.h"
#include "sky/sky.h"

#include "common/file.h"
#include "sound/fmopl.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"

#include "audio_system.h"
#include "disk_builder.h"
#include "music_builder.h"
#include "sky_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using SkyTest::MidiLog;
using SkyTest::MusicFile;
using SkyTest::RecordingMidiDriver;

void setVersion(uint32 version) {
	memset(&Sky::SkyEngine::_systemVars, 0, sizeof(Sky::SkyEngine::_systemVars));
	Sky::SkyEngine::_systemVars.gameVersion = version;
}

TEST(SkyMusicTempo, StepFromTheTwoFactors) {
	struct Case {
		byte a, b;
		uint32 step;
	} cases[] = {
		{120, 192, (7u << 16) | 44732}, // 7.68 ticks a poll
		{96, 167, (5u << 16) | ((((96 * 167 % 2999) << 16) | 5) / 2999)},
		{1, 1, (0u << 16) | (65536 / 2999)},
		{255, 255, (21u << 16) | ((((65025 % 2999) << 16) | 21) / 2999)},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Sky::MusicBase::computeTempoStep(c.a, c.b), c.step) << (int)c.a << " x " << (int)c.b;
}

// ---- the AdLib channel, on a real chip, its writes read back from the register cache ----

class AdlibChannelTest : public testing::Test {
protected:
	enum { kCode = 8000 };
	void SetUp() override {
		setVersion(372);
		_opl = createFmOplChip(22050);
		ASSERT_NE(_opl, nullptr);
	}
	void TearDown() override {
		_channel.reset();
		oplDestroy(_opl);
	}
	Sky::AdlibChannel &channel(const std::vector<byte> &code, uint32 at = kCode) {
		for (size_t i = 0; i < code.size(); i++)
			_file.data[at + i] = code[i];
		_data.reset(new Sky::MusicData(_file.data.data(), (uint32)_file.data.size()));
		_channel.reset(new Sky::AdlibChannel(_opl, *_data, (uint16)at));
		return *_channel;
	}
	byte reg(uint8 r) const { return _file.data[MusicFile::kRegisterCache + r]; }
	uint16 freqEntry(uint32 step) const { return _file.get16(MusicFile::kFrequencyTable + 2 * step); }

	MusicFile _file = MusicFile::adlib();
	FmOplChip *_opl = nullptr;
	std::unique_ptr<Sky::MusicData> _data;
	std::unique_ptr<Sky::AdlibChannel> _channel;
};

TEST_F(AdlibChannelTest, DeltaTimesAndTempoRequests) {
	// delta 0, tempo 5, delta 0, tempo 6, delta 0x81 0x00 (128), tempo 7, delta 0, end
	Sky::AdlibChannel &c = channel({0, 0x93, 5, 0, 0x93, 6, 0x81, 0x00, 0x93, 7, 0, 0x91});
	EXPECT_EQ(c.advance(1), 6) << "both zero-delay events run, the last tempo wins";
	EXPECT_EQ(c.advance(127), 0) << "128 ticks are not over yet";
	EXPECT_TRUE(c.isRunning());
	EXPECT_EQ(c.advance(1), 7);
	EXPECT_FALSE(c.isRunning());
	EXPECT_EQ(c.advance(100), 0);

	// 0xA0-0xFE act as 0x90 + their low nibble.
	EXPECT_EQ(channel({0, 0xA3, 9, 0, 0x91}).advance(1), 9);
}

TEST_F(AdlibChannelTest, LoopMarkAndJump) {
	// The loop body is {delta 0, tempo 3, delta 10, jump}: a tempo request every 10 ticks.
	Sky::AdlibChannel &c = channel({0, 0x9C, 0, 0x93, 3, 10, 0x98});
	EXPECT_EQ(c.advance(1), 3);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(c.advance(9), 0) << i;
		EXPECT_EQ(c.advance(1), 3) << i;
	}
	EXPECT_TRUE(c.isRunning());
}

TEST_F(AdlibChannelTest, ANoteWithoutInstrumentOnlyTakesItsVolume) {
	Sky::AdlibChannel &c = channel({0, 60, 100, 0, 0x93, 4, 0, 0x91});
	EXPECT_EQ(c.advance(1), 4) << "the volume byte was read, so the next event is the tempo";
	for (uint8 voice = 0; voice < 9; voice++) {
		EXPECT_EQ(reg(0xA0 + voice), 0);
		EXPECT_EQ(reg(0xB0 + voice), 0);
	}
}

TEST_F(AdlibChannelTest, InstrumentNoteVolumeAndKeyOff) {
	// Instrument 3: register bytes 1-9, note base 24 (no transposition), two-operator volume
	// (byte 9 bit 0), levels 31 and 63, scaling bits 0x21.
	_file.instrument(3, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 24, 0x01, 31, 63, 0x21});
	// voice 2, instrument 3, note 60 at volume 127, then key off
	Sky::AdlibChannel &c = channel({0, 0x82, 0, 0x92, 3, 0, 60, 127, 10, 0x99, 0, 0x91});
	c.applyVolume(100); // channel volume 300
	c.advance(1);
	// Operators of voice 2 sit at offsets 2 and 5.
	EXPECT_EQ(reg(0x62), 0x11);
	EXPECT_EQ(reg(0x65), 0x12);
	EXPECT_EQ(reg(0x82), 0x13);
	EXPECT_EQ(reg(0x85), 0x14);
	EXPECT_EQ(reg(0xE2), 0x17);
	EXPECT_EQ(reg(0xE5), 0x18);
	EXPECT_EQ(reg(0x22), 0x15);
	EXPECT_EQ(reg(0x25), 0x16);
	EXPECT_EQ(reg(0xC2), 0x01);
	// Note 60 with the pitch offset at 64: x = 3840, octave 5, step 0.
	const uint16 f = (uint16)(4 * 1024 + (freqEntry(0) & 2047));
	EXPECT_EQ(reg(0xA2), f & 0xFF);
	EXPECT_EQ(reg(0xB2), (f >> 8) | 0x20);
	// Operator 2: ((64 x 128 x 2) x 256 >> 8) x 300 >> 16 = 75; level entry 63 - 11 = 52, with
	// scaling bits 0-1 (here 1) in bits 6-7.
	EXPECT_EQ(reg(0x45), 52 | 0x40);
	// Operator 1: ((32 x 128 x 2) x 256 >> 8) x (300 AND 255) >> 16 = 5: entry 58, with
	// scaling bits 4-5 (here 2) in bits 6-7.
	EXPECT_EQ(reg(0x42), 58 | 0x80);
	EXPECT_EQ(c.advance(10), 0);
	EXPECT_EQ(reg(0xB2), f >> 8) << "0x99 clears the key-on bit";
}

TEST_F(AdlibChannelTest, OneOperatorVolumeKeepsTheLevelByte) {
	_file.instrument(0, {0, 0, 0, 0, 0, 0, 0, 0, 24, 0x00, 20, 63, 0});
	Sky::AdlibChannel &c = channel({0, 0x92, 0, 0, 60, 127, 0, 0x91});
	c.advance(1);
	EXPECT_EQ(reg(0x40), 63 - 20) << "operator 1 takes level entry (byte 10)";
}

TEST_F(AdlibChannelTest, NoteFrequencies) {
	_file.instrument(0, {0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0});
	Sky::AdlibChannel &c = channel({0, 0x92, 0, 0x7F, 0x91}); // pitch offset 64
	c.advance(1);
	struct Case {
		uint8 note;
		uint16 frequency;
	} cases[] = {
		{60, (uint16)(4 * 1024 + (freqEntry(0) & 2047))},
		{61, (uint16)(4 * 1024 + (freqEntry(64) & 2047))},
		{5, (uint16)(freqEntry(320) >> 1)},            // octave 0 below step 448: half the entry
		{7, (uint16)(-1024 + (freqEntry(448) & 2047))}, // octave 0 from step 448 on
		{12, (uint16)(0 * 1024 + (freqEntry(0) & 2047))},
	};
	for (const Case &cs : cases)
		EXPECT_EQ(c.noteFrequency(cs.note), cs.frequency) << (int)cs.note;

	// A pitch offset of 127 counts one step more (64 x 2 = 128 sixty-fourths up).
	Sky::AdlibChannel &bent = channel({0, 0x92, 0, 0, 0x95, 127, 0x7F, 0x91});
	bent.advance(1);
	EXPECT_EQ(bent.noteFrequency(60), (uint16)(4 * 1024 + (freqEntry(128) & 2047)));
}

TEST_F(AdlibChannelTest, InstrumentsChosenByNote) {
	_file.instrument(5, {0, 0, 0, 0, 0, 0, 0, 0, 72, 0x0E, 0, 0, 0});
	_file.noteInstrument(40, 5);
	// instrument by note, note 40 at volume 100
	Sky::AdlibChannel &c = channel({0, 0x97, 1, 0, 40, 100, 0x7F, 0x91});
	c.advance(1);
	EXPECT_EQ(reg(0xC0), 0x0E) << "instrument 5 was loaded";
	// The note is the instrument's own (72); without a 0x92 the pitch offset is still 0, 64
	// steps of 2 down: x = 72 x 64 - 128 = 4480, octave 5, step 640.
	const uint16 f = (uint16)(4 * 1024 + (freqEntry(640) & 2047));
	EXPECT_EQ(reg(0xA0), f & 0xFF);
	EXPECT_EQ(reg(0xB0), (f >> 8) | 0x20);
}

TEST_F(AdlibChannelTest, RoutinesWithoutCodeAreFatal) {
	struct Case {
		byte event;
		const char *message;
	} cases[] = {
		{0x94, "Channel: dummy music routine 0x94 was called"},
		{0x9A, "Channel: dummy music routine 0x9A was called"},
		{0x9B, "Channel: dummy music routine 0x9B was called"},
		{0x9D, "Channel: dummy music routine 0x9D was called"},
		{0x9E, "Channel: Not existent routine 0x9E was called"},
		{0xAF, "Channel: Not existent routine 0x9F was called"},
	};
	for (const Case &c : cases) {
		Sky::AdlibChannel &ch = channel({0, c.event, 0, 0x91});
		EXPECT_DEATH(ch.advance(1), c.message);
	}
}

TEST_F(AdlibChannelTest, BadByteCodeStopsTheChannel) {
	const uint32 end = (uint32)_file.data.size();
	// A note whose volume byte lies past the file, and a delta time that runs off it.
	for (const std::vector<byte> &code : {std::vector<byte>{0, 60}, std::vector<byte>{0, 0x93, 1, 0x81}}) {
		Sky::AdlibChannel &c = channel(code, end - (uint32)code.size());
		c.advance(1);
		EXPECT_FALSE(c.isRunning());
	}
	// A loop without a delay would never give the player back.
	Sky::AdlibChannel &loop = channel({0, 0x9C, 0, 0x98});
	loop.advance(1);
	EXPECT_FALSE(loop.isRunning());
}

// ---- the MIDI channel ----

class GmChannelTest : public testing::Test {
protected:
	enum { kCode = 4000 };
	void SetUp() override { setVersion(372); }
	Sky::GmChannel &channel(const std::vector<byte> &code, bool gm = true) {
		for (size_t i = 0; i < code.size(); i++)
			_file.data[kCode + i] = code[i];
		_data.reset(new Sky::MusicData(_file.data.data(), (uint32)_file.data.size()));
		_log.messages.clear();
		_channel.reset(new Sky::GmChannel(*_data, kCode, &_driver, gm ? mt32ToGmProgramMap : nullptr,
		                                  gm ? Sky::GmMusic::kVelocityTable : nullptr));
		return *_channel;
	}

	MusicFile _file = MusicFile::midi();
	MidiLog _log;
	RecordingMidiDriver _driver{_log};
	std::unique_ptr<Sky::MusicData> _data;
	std::unique_ptr<Sky::GmChannel> _channel;
};

TEST_F(GmChannelTest, VolumeScaling) {
	Sky::GmChannel &c = channel({0, 0x83, 0, 0x96, 100, 0, 0x91});
	c.applyVolume(127);
	EXPECT_TRUE(_log.messages.empty()) << "no controller before the byte code sets a channel volume";
	c.advance(1);
	// Music volume 127 stays 127: (100 x 127) >> 7 = 99.
	ASSERT_FALSE(_log.messages.empty());
	EXPECT_EQ(_log.messages[0], 0xB3u | (7 << 8) | (99 << 16));
	_log.messages.clear();
	c.applyVolume(1); // becomes 43
	ASSERT_EQ(_log.messages.size(), 1u);
	EXPECT_EQ(_log.messages[0], 0xB3u | (7 << 8) | (((100 * 43) >> 7) << 16));
	_log.messages.clear();
	c.applyVolume(0);
	EXPECT_EQ(_log.messages[0], 0xB3u | (7 << 8));
}

TEST_F(GmChannelTest, EventsBecomeMidiMessages) {
	Sky::GmChannel &c = channel({0, 0x85,           // channel 5
	                             0, 0x92, 7,        // program 7 through the MT-32 map
	                             0, 60, 100,        // note 60, velocity 100 through the table
	                             0, 0x90, 60,       // that note off
	                             0, 0x95, 0x50,     // pitch bend
	                             0, 0x9B, 33,       // pan
	                             0, 0x9D, 91, 12,   // controller 91
	                             0, 0x99,           // the last note off
	                             0, 0x91});
	c.advance(1);
	const std::vector<uint32> expected = {
		0xC5u | ((uint32)mt32ToGmProgramMap[7] << 8),
		0x95u | (60 << 8) | ((uint32)(64 + 100 / 2) << 16),
		0x95u | (60 << 8),
		0xE5u | (0x50 << 16),
		0xB5u | (10 << 8) | (33 << 16),
		0xB5u | (91 << 8) | (12 << 16),
		0x95u | (60 << 8),
		0x79007BB5u, // all notes off
		0x4000E5u,   // pitch wheel back to the centre
	};
	EXPECT_EQ(_log.messages, expected);
	EXPECT_FALSE(c.isRunning());

	// MT-32: programs and velocities as they are.
	Sky::GmChannel &mt = channel({0, 0x92, 7, 0, 60, 100, 0, 0x91}, false);
	mt.advance(1);
	ASSERT_GE(_log.messages.size(), 2u);
	EXPECT_EQ(_log.messages[0], 0xC0u | (7 << 8));
	EXPECT_EQ(_log.messages[1], 0x90u | (60 << 8) | (100 << 16));
}

TEST_F(GmChannelTest, VelocityTable) {
	EXPECT_EQ(Sky::GmMusic::kVelocityTable[0], 0);
	for (int i = 1; i < 128; i++)
		EXPECT_EQ(Sky::GmMusic::kVelocityTable[i], 64 + i / 2) << i;
}

TEST_F(GmChannelTest, RoutinesWithoutCodeAreFatal) {
	for (byte event : {0x94, 0x97, 0x9A}) {
		Sky::GmChannel &c = channel({0, event, 0, 0x91});
		char message[64];
		snprintf(message, sizeof(message), "Channel: dummy music routine 0x%02X was called", event);
		EXPECT_DEATH(c.advance(1), message);
	}
	Sky::GmChannel &c = channel({0, 0x9E, 0, 0x91});
	EXPECT_DEATH(c.advance(1), "Channel: Not existent routine 0x9E was called");
}

// ---- the sequencer on a MIDI device ----

class SequencerTest : public testing::Test {
protected:
	void SetUp() override {
		TestSupport::recordingSystem();
		setVersion(372);
	}
	void TearDown() override {
		_music.reset();
		_disk.reset();
		Common::File::resetDefaultDirectories();
	}
	// Writes the music as section 0's file (60200) and builds the device.
	template<class M>
	M *build(const MusicFile &file, uint16 fileNr = 60200) {
		SkyTest::DiskBuilder builder;
		builder.add(fileNr, file.data, 0x800000);
		builder.write(_dir);
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory((_dir.path() + "/").c_str());
		_disk.reset(new Sky::Disk((_dir.path() + "/").c_str()));
		M *music = new M(new RecordingMidiDriver(_log), _disk.get());
		_music.reset(music);
		return music;
	}
	std::vector<uint32> noteOns() const {
		std::vector<uint32> out;
		for (uint32 m : _log.messages)
			if ((m & 0xF0) == 0x90 && (m >> 16))
				out.push_back(m);
		return out;
	}

	TestSupport::TempDir _dir;
	MidiLog _log;
	std::unique_ptr<Sky::Disk> _disk;
	std::unique_ptr<Sky::MusicBase> _music;
};

// A piece of two channels: each plays one note and ends 20 ticks later.
MusicFile twoNotePiece(byte tempoA = 120, byte tempoB = 192) {
	MusicFile f = MusicFile::midi();
	f.setPieces({{tempoA, tempoB, {{0, 0x80, 0, 60, 100, 20, 0x91}, {0, 0x81, 0, 64, 100, 20, 0x91}}},
	             {96, 100, {{0, 0x82, 0, 67, 90, 0x7F, 0x98}}}});
	return f;
}

TEST_F(SequencerTest, RequestsStartAndStopPieces) {
	Sky::GmMusic *music = build<Sky::GmMusic>(twoNotePiece());
	EXPECT_EQ(_log.opened, 1);
	ASSERT_NE(_log.timerProc, nullptr);
	music->loadMusicSection(0);
	ASSERT_EQ(_log.sysEx.size(), 1u);
	EXPECT_EQ(_log.sysEx[0], (std::vector<byte>{0x7E, 0x7F, 0x09, 0x01})) << "the General MIDI reset";
	EXPECT_EQ(music->tempoStep(), 0x10001u);

	music->musicTick();
	EXPECT_EQ(music->playing(), 0);
	EXPECT_FALSE(music->isMusicPlaying());

	music->startMusic(1);
	EXPECT_TRUE(noteOns().empty()) << "nothing happens before the next poll";
	music->musicTick();
	EXPECT_EQ(music->playing(), 1);
	EXPECT_EQ(music->channelCount(), 2);
	EXPECT_EQ(music->tempoStep(), Sky::MusicBase::computeTempoStep(120, 192));
	EXPECT_EQ(noteOns(), (std::vector<uint32>{0x90 | (60 << 8) | (114 << 16), 0x91 | (64 << 8) | (114 << 16)}));
	EXPECT_TRUE(music->isMusicPlaying());

	// 7.68 ticks a poll (8 at the first, whose clock started at 0x10001): the channels'
	// 20 ticks are over at the third poll.
	music->musicTick();
	EXPECT_TRUE(music->isMusicPlaying());
	music->musicTick();
	EXPECT_FALSE(music->isMusicPlaying());

	// Asking again for the piece that is set does nothing; another piece replaces it.
	_log.messages.clear();
	music->startMusic(1);
	music->musicTick();
	EXPECT_TRUE(_log.messages.empty());
	music->startMusic(2);
	music->musicTick();
	EXPECT_EQ(music->playing(), 2);
	EXPECT_EQ(music->channelCount(), 1);
	EXPECT_EQ(music->tempoStep(), Sky::MusicBase::computeTempoStep(96, 100));

	// 0 silences the music at the next poll: the channels are dropped with their notes.
	_log.messages.clear();
	music->startMusic(0);
	music->musicTick();
	EXPECT_EQ(music->playing(), 0);
	EXPECT_EQ(music->channelCount(), 0);
	EXPECT_EQ(_log.messages, (std::vector<uint32>{0x79007BB2u, 0x4000E2u}));
}

TEST_F(SequencerTest, TheDriverTimerPollsEveryTwentyMilliseconds) {
	Sky::GmMusic *music = build<Sky::GmMusic>(twoNotePiece());
	music->loadMusicSection(0);
	music->startMusic(1);
	// 4,000 microseconds a call: 20,000 do not exceed 20,000, the sixth call polls.
	_log.tick(5);
	EXPECT_EQ(music->playing(), 0);
	_log.tick(1);
	EXPECT_EQ(music->playing(), 1);
	// From then on every fifth call: the piece's 20 ticks take three polls.
	_log.tick(4);
	EXPECT_TRUE(music->isMusicPlaying());
	_log.tick(1);
	EXPECT_TRUE(music->isMusicPlaying());
	_log.tick(4);
	EXPECT_TRUE(music->isMusicPlaying());
	_log.tick(1);
	EXPECT_FALSE(music->isMusicPlaying());
}

TEST_F(SequencerTest, AChannelsTempoRequestChangesTheStep) {
	MusicFile f = MusicFile::midi();
	f.setPieces({{120, 192, {{0, 0x80, 16, 0x93, 100, 0x7F, 0x91}}}});
	Sky::GmMusic *music = build<Sky::GmMusic>(f);
	music->loadMusicSection(0);
	music->startMusic(1);
	music->musicTick(); // 8 ticks
	EXPECT_EQ(music->tempoStep(), Sky::MusicBase::computeTempoStep(120, 192));
	music->musicTick(); // 16
	EXPECT_EQ(music->tempoStep(), Sky::MusicBase::computeTempoStep(120, 192));
	music->musicTick(); // 24: the tempo event is due
	EXPECT_EQ(music->tempoStep(), Sky::MusicBase::computeTempoStep(120, 100));
}

TEST_F(SequencerTest, VolumeGoesToEveryChannel) {
	MusicFile f = MusicFile::midi();
	f.setPieces({{120, 192, {{0, 0x80, 0, 0x96, 127, 0x7F, 0x91}, {0, 0x81, 0, 0x96, 64, 0x7F, 0x91}}}});
	Sky::GmMusic *music = build<Sky::GmMusic>(f);
	music->loadMusicSection(0);
	music->setMusicVolume(60); // (2 x 60) / 3 + 43 = 83
	music->startMusic(1);
	music->musicTick();
	_log.messages.clear();
	music->setMusicVolume(90); // 103
	EXPECT_EQ(_log.messages, (std::vector<uint32>{0xB0u | (7 << 8) | ((127 * 103 >> 7) << 16),
	                                              0xB1u | (7 << 8) | ((64 * 103 >> 7) << 16)}));
	EXPECT_EQ(music->musicVolume(), 90);
}

TEST_F(SequencerTest, AtMostTenChannels) {
	MusicFile f = MusicFile::midi();
	std::vector<std::vector<byte>> channels;
	for (byte i = 0; i < 11; i++)
		channels.push_back({0, (byte)(0x80 | i), 0x7F, 0x91});
	f.setPieces({{120, 192, channels}});
	Sky::GmMusic *music = build<Sky::GmMusic>(f);
	music->loadMusicSection(0);
	music->startMusic(1);
	music->musicTick();
	EXPECT_EQ(music->channelCount(), 10);
}

TEST_F(SequencerTest, BadRequestsAndFiles) {
	Sky::GmMusic *music = build<Sky::GmMusic>(twoNotePiece());
	music->loadMusicSection(0);
	music->startMusic(3);
	EXPECT_DEATH(music->musicTick(), "Music 3 requested but doesn't exist in file.");

	// A missing file leaves the music silent.
	music->loadMusicSection(5);
	EXPECT_FALSE(music->hasMusicData());
	music->startMusic(1);
	music->musicTick();
	EXPECT_EQ(music->playing(), 0);

	// A piece list that points past the file plays nothing.
	MusicFile bad = twoNotePiece();
	bad.put16(MusicFile::kMidiTable + 3, 0xF000);
	music = build<Sky::GmMusic>(bad);
	music->loadMusicSection(0);
	music->startMusic(1);
	music->musicTick();
	EXPECT_EQ(music->channelCount(), 0);
}

TEST_F(SequencerTest, ADriverThatDoesNotOpenIsFatal) {
	SkyTest::DiskBuilder builder;
	builder.add(60200, twoNotePiece().data);
	builder.write(_dir);
	Common::File::addDefaultDirectory((_dir.path() + "/").c_str());
	_disk.reset(new Sky::Disk((_dir.path() + "/").c_str()));
	EXPECT_DEATH(Sky::GmMusic(new RecordingMidiDriver(_log, 3), _disk.get()), "Can't open midi device. Errorcode: 3");
}

TEST_F(SequencerTest, DestructionSilencesAndClosesTheDevice) {
	Sky::GmMusic *music = build<Sky::GmMusic>(twoNotePiece());
	music->loadMusicSection(0);
	music->startMusic(1);
	music->musicTick();
	_log.messages.clear();
	_music.reset();
	EXPECT_EQ(_log.timerProc, nullptr);
	EXPECT_EQ(_log.closed, 1);
	std::vector<uint32> expected = {0x79007BB0u, 0x4000E0u, 0x79007BB1u, 0x4000E1u};
	for (uint32 ch = 0; ch < 16; ch++) {
		expected.push_back(0xB0 | ch | (120 << 8));
		expected.push_back(0xB0 | ch | (123 << 8));
	}
	EXPECT_EQ(_log.messages, expected);
}

TEST_F(SequencerTest, MT32UploadsTimbresAndPatches) {
	MusicFile f = twoNotePiece();
	const std::vector<byte> sysEx = {
		2,                            // two timbre blocks
		0x41, 4, 0x01, 0x85, 0x03, 0x7F, // 1, a run of three 5s, 0x7F
		0x02, 1, 0x33,
		0x23, 0x45, 0x67, 0x89, 0xAB, // one patch record
		0x80};
	for (size_t i = 0; i < sysEx.size(); i++)
		f.data[MusicFile::kSysEx + i] = sysEx[i];
	Sky::MT32Music *music = build<Sky::MT32Music>(f);
	music->loadMusicSection(0);
	ASSERT_EQ(_log.sysEx.size(), 3u);
	auto checksum = [](std::initializer_list<int> bytes) {
		int sum = 0;
		for (int b : bytes)
			sum += b;
		return (byte)((0 - sum) & 0x7F);
	};
	EXPECT_EQ(_log.sysEx[0], (std::vector<byte>{0x41, 0x10, 0x16, 0x12, 0x09, 0x02, 0x0A, 0x01, 0x05, 0x05, 0x05, 0x7F,
	                                            checksum({0x09, 0x02, 0x0A, 0x01, 0x05, 0x05, 0x05, 0x7F})}));
	EXPECT_EQ(_log.sysEx[1],
	          (std::vector<byte>{0x41, 0x10, 0x16, 0x12, 0x08, 0x04, 0x0A, 0x33, checksum({0x08, 0x04, 0x0A, 0x33})}));
	const byte b0 = 0x23, b1 = 0x45, b2 = 0x67, b3 = 0x89, b4 = 0xAB;
	const std::vector<byte> patch = {0x05, (byte)(b0 >> 4), (byte)((b0 & 15) * 8), (byte)(b1 >> 6), (byte)(b1 & 63),
	                                 (byte)(b2 & 63), (byte)(b3 & 127), (byte)(b4 & 127), (byte)(b2 >> 6),
	                                 (byte)(b3 >> 7)};
	std::vector<byte> expected = {0x41, 0x10, 0x16, 0x12};
	expected.insert(expected.end(), patch.begin(), patch.end());
	int sum = 0;
	for (byte b : patch)
		sum += b;
	expected.push_back((byte)((0 - sum) & 0x7F));
	EXPECT_EQ(_log.sysEx[2], expected);

	// MT-32 channels use no maps.
	music->startMusic(1);
	music->musicTick();
	EXPECT_EQ(noteOns()[0], 0x90u | (60 << 8) | (100 << 16));
}

TEST_F(SequencerTest, MT32DataPastTheFileIsCut) {
	MusicFile f = twoNotePiece();
	f.put16(MusicFile::kSysExAt, (uint16)(f.data.size() - 3));
	f.data[f.data.size() - 3] = 5; // five blocks announced, two bytes left
	f.data[f.data.size() - 2] = 0;
	f.data[f.data.size() - 1] = 200;
	Sky::MT32Music *music = build<Sky::MT32Music>(f);
	music->loadMusicSection(0);
	EXPECT_TRUE(_log.sysEx.empty());
}

// ---- AdLib through the mixer ----

class AdlibMusicTest : public testing::Test {
protected:
	void SetUp() override {
		_audio = &TestSupport::recordingSystem();
		setVersion(372);
	}
	void TearDown() override {
		_music.reset();
		_mixer.reset();
		_disk.reset();
		Common::File::resetDefaultDirectories();
		_audio->outputRate = 22050;
	}
	void build(const std::string &dir, int rate) {
		_audio->outputRate = rate;
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory(dir.c_str());
		_disk.reset(new Sky::Disk(dir.c_str()));
		_mixer.reset(new Audio::Mixer());
		_music.reset(new Sky::AdlibMusic(_mixer.get(), _disk.get()));
	}
	// frames of the mixer's output.
	std::vector<int16> mix(uint32 frames) {
		std::vector<int16> out(frames * 2);
		EXPECT_TRUE(_audio->mix((byte *)out.data(), (int)(frames * 4)));
		return out;
	}

	TestSupport::RecordingSystem *_audio;
	std::unique_ptr<Sky::Disk> _disk;
	std::unique_ptr<Audio::Mixer> _mixer;
	std::unique_ptr<Sky::AdlibMusic> _music;
};

TEST_F(AdlibMusicTest, PollsEveryFiftiethOfASecondOfSamples) {
	// One channel that ends after 30 ticks: 8, 8, 8 and 7 ticks end it at the fourth poll.
	MusicFile f = MusicFile::adlib();
	f.setPieces({{120, 192, {{30, 0x91}}}});
	TestSupport::TempDir dir;
	SkyTest::DiskBuilder builder;
	builder.add(60202, f.data, 0x800000);
	builder.write(dir);
	for (int rate : {22050, 11025}) {
		build(dir.path() + "/", rate);
		_music->loadMusicSection(0);
		_music->startMusic(1);
		const uint32 perPoll = (uint32)rate / 50;
		std::vector<int16> buffer(2);
		// The first read, with nothing playing, is silent and takes the request up.
		_music->readBuffer(buffer.data(), 2);
		EXPECT_EQ(_music->playing(), 1);
		uint32 frames = 0;
		while (_music->isMusicPlaying() && frames < 100 * perPoll) {
			_music->readBuffer(buffer.data(), 2);
			frames++;
		}
		EXPECT_EQ(frames, 3 * perPoll) << rate << " Hz: one poll every " << perPoll << " frames";
		_music.reset();
		_mixer.reset();
	}
}

TEST_F(AdlibMusicTest, StereoFromMonoAndSilenceWithoutMusic) {
	MusicFile f = MusicFile::adlib();
	// Fast attack, full sustain, multiple 1; a silent modulator and an audible carrier.
	f.instrument(0, {0xF0, 0xF0, 0x0F, 0x0F, 0x21, 0x21, 0x00, 0x00, 24, 0x00, 0x00, 0x3F, 0});
	f.setPieces({{120, 192, {{0, 0x92, 0, 0, 60, 127, 0x7F, 0x91}}}});
	TestSupport::TempDir dir;
	SkyTest::DiskBuilder builder;
	builder.add(60202, f.data, 0x800000);
	builder.write(dir);
	build(dir.path() + "/", 22050);

	std::vector<int16> buffer(1001, 1234);
	EXPECT_EQ(_music->readBuffer(buffer.data(), 1001), 1001);
	for (int16 v : buffer)
		ASSERT_EQ(v, 0) << "no music file: silence";

	_music->loadMusicSection(0);
	_music->startMusic(1);
	_music->readBuffer(buffer.data(), 1000);
	_music->readBuffer(buffer.data(), 1001);
	bool sound = false;
	for (int i = 0; i < 500; i++) {
		ASSERT_EQ(buffer[2 * i], buffer[2 * i + 1]) << i;
		sound |= buffer[2 * i] != 0;
	}
	EXPECT_TRUE(sound);
	EXPECT_EQ(buffer[1000], 0) << "an odd last value is cleared";
	EXPECT_TRUE(_music->isStereo());
	EXPECT_EQ(_music->getRate(), 22050);
}

// ---- the real release ----

TEST_F(AdlibMusicTest, RealSectionMusicIsAudibleAndDeterministic) {
	SKIP_WITHOUT_SKY_DATA(data);
	std::vector<int16> runs[2];
	for (std::vector<int16> &run : runs) {
		build(data, 22050);
		_music->loadMusicSection(1); // game section 0
		_music->startMusic(1);
		for (int chunk = 0; chunk < 30; chunk++) { // three seconds
			std::vector<int16> out = mix(2205);
			run.insert(run.end(), out.begin(), out.end());
		}
		EXPECT_TRUE(_music->isMusicPlaying());
		_music.reset();
		_mixer.reset();
	}
	ASSERT_EQ(runs[0].size(), 2u * 66150);
	EXPECT_EQ(runs[0], runs[1]);
	uint32 loud = 0;
	int peak = 0;
	for (int16 v : runs[0]) {
		if (v > 256 || v < -256)
			loud++;
		peak = std::max(peak, std::abs((int)v));
	}
	EXPECT_GT(loud, runs[0].size() / 4) << "peak " << peak;
}

TEST_F(SequencerTest, RealMidiFilesPlayAndUploadTheMT32) {
	SKIP_WITHOUT_SKY_DATA(data);
	Common::File::resetDefaultDirectories();
	Common::File::addDefaultDirectory(data.c_str());
	_disk.reset(new Sky::Disk(data.c_str()));
	setVersion(_disk->findGameVersion());

	_music.reset(new Sky::MT32Music(new RecordingMidiDriver(_log), _disk.get()));
	_music->loadMusicSection(0);
	// File 60200: four timbre blocks, then 44 patches; every message sums to 0 (mod 128)
	// from its address on.
	ASSERT_EQ(_log.sysEx.size(), 48u);
	for (const std::vector<byte> &m : _log.sysEx) {
		ASSERT_GE(m.size(), 8u);
		EXPECT_EQ(std::vector<byte>(m.begin(), m.begin() + 4), (std::vector<byte>{0x41, 0x10, 0x16, 0x12}));
		int sum = 0;
		for (size_t i = 4; i < m.size(); i++)
			sum += m[i];
		EXPECT_EQ(sum & 0x7F, 0);
	}
	EXPECT_EQ(_log.sysEx.back().size(), 15u);

	_music.reset();
	_music.reset(new Sky::GmMusic(new RecordingMidiDriver(_log), _disk.get()));
	for (uint8 section = 0; section < 3; section++) {
		_music->loadMusicSection(section);
		_log.messages.clear();
		_music->startMusic(1);
		for (int i = 0; i < 250; i++) // five seconds
			_music->musicTick();
		EXPECT_TRUE(_music->isMusicPlaying()) << (int)section;
		const std::vector<uint32> notes = noteOns();
		EXPECT_GT(notes.size(), 10u) << (int)section;
		for (uint32 m : notes)
			EXPECT_GE(m >> 16, 64u) << "velocities come through the table";
	}
}

} // End of anonymous namespace
