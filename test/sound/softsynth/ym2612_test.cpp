// The FM Towns driver: instruments by SysEx, voice rotation, controllers, pitch, and output range.
#include "sound/softsynth/ym2612.h"

#include "sound/mixer.h"
#include "support/recording_system.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::captureStderr;

// Plays the FM Towns driver by packed MIDI messages and judges it by the samples it returns and
// the state of its voices. Instruments arrive as SysEx messages, and each one accepted adds a
// voice to its channel, so a test has to load an instrument before a note can sound. Most tests
// use a single sine and read the buffer straight from the driver, which lets peak height stand for
// level and zero crossings for pitch. The last test goes through the mixer instead.
const int kRate = 22050;

// Operator settings in the instrument record's slot order: operator 1 reads slot 0,
// operator 2 slot 2, operator 3 slot 1, operator 4 slot 3.
struct OperatorSettings {
	int multiple = 1;
	int totalLevel = 127;   // 127 = silent
	int attackRate = 31;
	int decayRate = 0;
	int sustainRate = 0;
	int sustainLevel = 0;
	int releaseRate = 15;
};

// Builds the message the driver expects: 0x7C, the channel, then one instrument record. Bytes not
// set here stay zero from the vector's constructor.
std::vector<byte> instrumentSysEx(int channel, int algorithm, int feedback, const OperatorSettings ops[4]) {
	static const int kSlot[4] = { 0, 2, 1, 3 };
	std::vector<byte> msg(2 + MidiDriver_YM2612::kInstrumentSize, 0);
	msg[0] = 0x7C;
	msg[1] = (byte)channel;
	byte *in = &msg[2];
	for (int i = 0; i < 4; i++) {
		// For example, the total level of operator 2 (i = 1) goes to slot 2, so to in[14].
		int k = kSlot[i];
		in[8 + k] = (byte)ops[i].multiple;
		in[12 + k] = (byte)ops[i].totalLevel;
		in[16 + k] = (byte)ops[i].attackRate;
		in[20 + k] = (byte)ops[i].decayRate;
		in[24 + k] = (byte)ops[i].sustainRate;
		in[28 + k] = (byte)(ops[i].sustainLevel << 4 | ops[i].releaseRate);
	}
	// The algorithm takes the low three bits and the feedback the bits above: algorithm 0 with
	// feedback 5 gives 0x28.
	in[32] = (byte)(algorithm | feedback << 3);
	return msg;
}

// A plain sine: algorithm 7 with operator 4 alone audible.
std::vector<byte> sineInstrument(int channel, int multiple = 1, int attackRate = 31) {
	OperatorSettings ops[4];
	// Level 0 is the loudest. The other three operators keep their default of 127 and add nothing
	// to the output.
	ops[3].totalLevel = 0;
	ops[3].multiple = multiple;
	ops[3].attackRate = attackRate;
	return instrumentSysEx(channel, 7, 0, ops);
}

class YM2612Test : public testing::Test {
protected:
	void SetUp() override {
		_sys = &TestSupport::recordingSystem();
		_mixer.reset(new Audio::Mixer());
		_driver.reset(new MidiDriver_YM2612(_mixer.get()));
		ASSERT_EQ(0, _driver->open());
	}
	void TearDown() override {
		// The driver holds a plain pointer to the mixer, so it goes first; the shared platform is
		// reset once both are gone.
		_driver.reset();
		_mixer.reset();
		_sys->reset();
	}

	void load(const std::vector<byte> &msg) { _driver->sendSysEx(msg.data(), (uint16)msg.size()); }
	// Left samples of frames stereo frames; checks that both sides are equal.
	std::vector<int16> render(int frames) {
		std::vector<int16> buf(2 * frames);
		// The length counts single samples, not frames, hence twice the number of frames.
		_driver->readBuffer(buf.data(), 2 * frames);
		std::vector<int16> left(frames);
		for (int i = 0; i < frames; i++) {
			EXPECT_EQ(buf[2 * i], buf[2 * i + 1]);
			left[i] = buf[2 * i];
		}
		return left;
	}
	static int peak(const std::vector<int16> &v) {
		int p = 0;
		for (int16 s : v)
			p = std::max(p, std::abs((int)s));
		return p;
	}
	// Counts upward crossings only, so a sine gives one per period, and over a render of kRate
	// frames, one second, the count is the frequency in Hz.
	static int crossings(const std::vector<int16> &v) {
		int n = 0;
		for (size_t i = 1; i < v.size(); i++)
			n += (v[i - 1] < 0 && v[i] >= 0);
		return n;
	}
	int voiceCount(int channel) const {
		int n = 0;
		for (const Voice_YM2612 *v = _driver->channel(channel)->voices(); v; v = v->next)
			n++;
		return n;
	}

	TestSupport::RecordingSystem *_sys;
	std::unique_ptr<Audio::Mixer> _mixer;
	std::unique_ptr<MidiDriver_YM2612> _driver;
};

TEST_F(YM2612Test, DriverBasics) {
	EXPECT_TRUE(_driver->isStereo());
	EXPECT_EQ(kRate, _driver->getRate());
	EXPECT_EQ(4000u, _driver->getBaseTempo());
	EXPECT_EQ(4, _driver->open());
	EXPECT_EQ(nullptr, _driver->allocateChannel());
	EXPECT_EQ(nullptr, _driver->getPercussionChannel());
	EXPECT_EQ(0u, _driver->property(3, 1));
}

TEST_F(YM2612Test, ChannelWithoutInstrumentIsSilent) {
	// The low byte is the status and channel, then come the two data bytes: 0x90, note 0x3C,
	// velocity 0x7F. Bend and volume follow, to show that they also cope with an empty voice list.
	_driver->send(0x7F3C90);
	_driver->send(0x7F7FE0);
	_driver->send(0x7F07B0);
	EXPECT_EQ(0, voiceCount(0));
	EXPECT_EQ(0, peak(render(2000)));
}

TEST_F(YM2612Test, SineHasTheNotesPitch) {
	load(sineInstrument(0));
	_driver->send(0x7F3C90);   // note 60: 261.5 Hz
	std::vector<int16> out = render(kRate);
	EXPECT_NEAR(261, crossings(out), 2);
	// 32712 / 4 is 8178, the peak of one operator at full level.
	EXPECT_NEAR(32712 / 4, peak(out), 40);
}

TEST_F(YM2612Test, PitchBendReachesAnOctave) {
	load(sineInstrument(0));
	// The data bytes hold seven bits each: 0x7F and 0x7F make 16383, less the centre of 8192 is
	// 8191. Note 60 then sounds at about twice 261.5 Hz.
	_driver->send(0x7F7FE0);   // +8191
	_driver->send(0x7F3C90);
	EXPECT_NEAR(523, crossings(render(kRate)), 3);

	_driver->send(0x7F4790);   // note 71 bent: past 0x4000, one octave up
	EXPECT_NEAR(988, crossings(render(kRate)), 4);

	// No new note is sent, so the bend has to act on the voice that is already sounding.
	_driver->send(0x4000E0);   // centre again
	EXPECT_NEAR(494, crossings(render(kRate)), 3);
}

TEST_F(YM2612Test, VelocityZeroStopsTheVoiceAtOnce) {
	load(sineInstrument(0));
	_driver->send(0x7F3C90);
	EXPECT_GT(peak(render(500)), 1000);
	// A note-on with velocity 0 cuts the voice without a release phase, so the very next buffer
	// must be silent.
	_driver->send(0x003C90);
	EXPECT_EQ(0, peak(render(500)));
}

// A velocity or volume byte past 0x7F plays at full level, as 127 does, and no louder.
TEST_F(YM2612Test, VelocityAndVolumePast127PlayAtFullLevel) {
	load(sineInstrument(0));
	_driver->send(0x7F3C90);
	const int full = peak(render(2000));
	ASSERT_GT(full, 1000);
	struct Case {
		uint32 volume, velocity;
	};
	for (const Case &c : {Case{127, 255}, Case{255, 127}, Case{255, 255}}) {
		SCOPED_TRACE(testing::Message() << "volume " << c.volume << " velocity " << c.velocity);
		// Stops the previous note, so each case is measured from a fresh start, as the reference
		// was.
		_driver->send(0x003C90);
		_driver->send(0x07B0 | c.volume << 16);
		_driver->send(0x3C90 | c.velocity << 16);
		EXPECT_EQ(full, peak(render(2000)));
	}
}

TEST_F(YM2612Test, NoteOffReleases) {
	load(sineInstrument(0));
	_driver->send(0x7F3C90);
	render(500);
	_driver->send(0x003C80);
	// The state changes inside send, before any rendering. Index 3 is operator 4, the only audible
	// one.
	EXPECT_EQ(Operator_YM2612::kStateReleasing, _driver->channel(0)->voices()->op(3).state());
	// One second is ample for the fastest release rate, 15, to run out.
	render(kRate);
	EXPECT_EQ(0, peak(render(500)));
	EXPECT_EQ(Operator_YM2612::kStateReady, _driver->channel(0)->voices()->op(3).state());
}

TEST_F(YM2612Test, NotesRotateOverTheChannelsVoices) {
	// Three loads give the channel three voices, which later notes share.
	for (int i = 0; i < 3; i++)
		load(sineInstrument(2, i + 1));
	ASSERT_EQ(3, voiceCount(2));
	const Voice_YM2612 *first = _driver->channel(2)->voices();   // newest first
	// Successive notes walk the list from its head: 0x30, 0x32 and 0x34 land on the first, second
	// and third voice.
	_driver->send(0x7F3092);
	_driver->send(0x7F3292);
	_driver->send(0x7F3492);
	const Voice_YM2612 *v = first;
	for (int note : { 0x30, 0x32, 0x34 }) {
		EXPECT_EQ(note, v->note());
		v = v->next;
	}
	_driver->send(0x7F3692);   // the fourth note takes the first voice again
	EXPECT_EQ(0x36, first->note());
	EXPECT_EQ(0x32, first->next->note());

	// A note-off finds its voice and makes it the next to play.
	_driver->send(0x003482);
	// After the fourth note the second voice would be next; the note-off for 0x34 moves the turn
	// to the third, which holds that note.
	EXPECT_EQ(first->next->next, _driver->channel(2)->nextVoice());
}

TEST_F(YM2612Test, ResetControllerRemovesTheInstruments) {
	load(sineInstrument(0));
	load(sineInstrument(0));
	_driver->send(0x7F3C90);
	EXPECT_GT(peak(render(500)), 1000);
	// Controller 0x79 takes the voices away, so the note sent afterwards has nothing to play on.
	_driver->send(0x0079B0);
	EXPECT_EQ(0, voiceCount(0));
	EXPECT_EQ(0, peak(render(500)));
	_driver->send(0x7F3C90);
	EXPECT_EQ(0, peak(render(500)));
}

TEST_F(YM2612Test, VolumeControllerScalesAndSilences) {
	load(sineInstrument(0));
	_driver->send(0x7F3C90);
	int full = peak(render(2000));
	_driver->send(0x6007B0);   // volume 96: 31 x 4 velocity steps less
	int lower = peak(render(2000));
	EXPECT_LT(lower, full / 2);
	EXPECT_GT(lower, 0);
	_driver->send(0x0007B0);
	EXPECT_EQ(0, peak(render(2000)));
}

TEST_F(YM2612Test, AttackRateZeroStartsAtFullLevel) {
	load(sineInstrument(0, 1, 0));
	_driver->send(0x7F3C90);
	std::vector<int16> out = render(200);
	// 100 frames are about 4.5 ms, yet just over one period of note 60 (22050 / 261.5 is 84), so
	// the full peak must appear within them.
	EXPECT_NEAR(32712 / 4, peak(std::vector<int16>(out.begin(), out.begin() + 100)), 60);
}

TEST_F(YM2612Test, AllAlgorithmsSound) {
	for (int alg = 0; alg < 8; alg++) {
		OperatorSettings ops[4];
		for (int i = 0; i < 4; i++) {
			ops[i].totalLevel = 10;
			ops[i].multiple = i + 1;
		}
		load(instrumentSysEx(alg, alg, alg == 0 ? 5 : 0, ops));
		// The channel can simply be merged in, as the low four bits of 0x90 are zero.
		_driver->send(0x7F3C90 | alg);
	}
	for (int alg = 0; alg < 8; alg++) {
		const Voice_YM2612 *v = _driver->channel(alg)->voices();
		ASSERT_NE(nullptr, v);
		EXPECT_EQ(0x3C, v->note());
	}
	EXPECT_GT(peak(render(2000)), 1000);
}

TEST_F(YM2612Test, OutputSaturatesInsteadOfWrapping) {
	OperatorSettings ops[4];
	for (int i = 0; i < 4; i++)
		ops[i].totalLevel = 0;
	for (int c = 0; c < 16; c++) {
		// 16 channels of four operators in step add up to 64 x 8178, about 16 times full scale.
		load(instrumentSysEx(c, 7, 0, ops));
		_driver->send(0x7F3C90 | c);
	}
	std::vector<int16> out = render(2000);
	EXPECT_EQ(32767, *std::max_element(out.begin(), out.end()));
	EXPECT_EQ(-32768, *std::min_element(out.begin(), out.end()));
	// Far beyond full scale, a saturated wave sits at its rails most of the time; a
	// wrapped one would scatter over the whole range.
	int atRails = 0;
	for (int16 v : out)
		atRails += (v == 32767 || v == -32768);
	EXPECT_GT(atRails, (int)out.size() * 7 / 10);
}

TEST_F(YM2612Test, SysExIsCheckedBeforeItIsRead) {
	std::vector<byte> full = sineInstrument(0);
	// Exactly sized copies: a read past them would be caught.
	for (size_t len : { (size_t)0, (size_t)1, (size_t)2, (size_t)10, full.size() - 1 }) {
		std::unique_ptr<byte[]> msg(new byte[len ? len : 1]);
		if (len)
			memcpy(msg.get(), full.data(), len);
		std::string err = captureStderr([&] { _driver->sendSysEx(msg.get(), (uint16)len); });
		EXPECT_EQ(0, voiceCount(0)) << len;
		// Lengths up to 2 only have to leave the channel without a voice; longer ones must also be
		// reported.
		if (len > 2) {
			EXPECT_NE(std::string::npos, err.find("too short")) << len;
		}
	}
	std::vector<byte> other = full;
	// Channels run from 0 to 15, so 16 is the first one out of range.
	other[1] = 16;
	_driver->sendSysEx(other.data(), (uint16)other.size());
	// Makes the channel valid again, so only the wrong first byte can cause the refusal.
	other[1] = 0;
	other[0] = 0x7D;
	_driver->sendSysEx(other.data(), (uint16)other.size());
	for (int c = 0; c < 16; c++)
		EXPECT_EQ(0, voiceCount(c));
	// The unaltered message is accepted, which shows that the refusals came from the changes
	// alone.
	load(full);
	EXPECT_EQ(1, voiceCount(0));
}

TEST_F(YM2612Test, WarningsForSystemAndUnknownMessages) {
	std::string err = captureStderr([&] {
		_driver->send(0xF0);
		_driver->send(0x10);
		_driver->send(0x40A0);   // aftertouch: ignored quietly
	});
	// Compares the whole output, so a warning for the aftertouch message would fail here too.
	EXPECT_EQ("WARNING: MidiDriver_YM2612: Receiving SysEx command on a send() call!\n"
	          "WARNING: MidiDriver_YM2612: Unknown send() command 0x10!\n", err);
}

TEST_F(YM2612Test, PlaysThroughTheMixer) {
	load(sineInstrument(0));
	_driver->send(0x7F3C90);
	std::vector<int16> buf(2 * 1024);
	ASSERT_TRUE(_sys->mix((byte *)buf.data(), (int)(buf.size() * sizeof(int16))));
	EXPECT_GT(*std::max_element(buf.begin(), buf.end()), 1000);
	_driver->close();
	// The platform still mixes after the driver is closed, but the buffer it fills is now silent.
	ASSERT_TRUE(_sys->mix((byte *)buf.data(), (int)(buf.size() * sizeof(int16))));
	EXPECT_EQ(0, *std::max_element(buf.begin(), buf.end()));
}

} // End of anonymous namespace
