// iMUSE instruments: programs across the MT-32 and General MIDI maps, AdLib blocks and
// Roland timbres on either output.
#include "imuse_fixture.h"

#include <cstring>

namespace ScummTest {
namespace imuse_instrument_test {

// Instruments are sent straight to the driver's channels, with no sequencer between them.
class Instruments : public testing::Test {
protected:
	void TearDown() override { Scumm::Instrument::nativeMT32(false); }
	RecordingMidiDriver _driver;
	// Takes the channel by number without allocating it, so channel 9 can be had too.
	MidiChannel *channel(int n) { return _driver._channels[n].get(); }
};

// A Roland timbre message with the name.
std::string roland(const char *name) {
	// Bytes 4 to 6, the address, stay zero. Exactly ten characters are copied to byte 7, so
	// shorter names must be padded with spaces.
	std::string msg(254, '\0');
	msg[0] = 0x41;
	msg[1] = 0x10;
	msg[2] = 0x16;
	msg[3] = 0x12;
	memcpy(&msg[7], name, 10);
	return msg;
}

TEST_F(Instruments, ProgramsCrossTheMapsWhenTheOutputDiffers) {
	struct Case {
		bool nativeMT32, mt32Program;
		byte program;
		int sent; // -1 nothing
	};
	// The expected programs come from the driver's own tables: the test checks which map is used
	// and when, not what the maps hold.
	const Case cases[] = {
		{true, true, 40, 40},
		{false, false, 40, 40},
		{false, true, 40, MidiDriver::mt32ToGeneralMidi[40]},
		{true, false, 40, MidiDriver::generalMidiToMt32[40]},
		{true, false, 119, -1}, // no MT-32 equivalent
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.sent);
		Scumm::Instrument::nativeMT32(c.nativeMT32);
		Scumm::Instrument instrument;
		instrument.setProgram(c.program, c.mt32Program);
		// The first two cases both expect program 40, so a line left from one would let the next
		// pass.
		_driver.log.clear();
		instrument.send(channel(0));
		if (c.sent < 0)
			EXPECT_TRUE(_driver.log.empty());
		else
			EXPECT_TRUE(_driver.has("ch0 program " + std::to_string(c.sent)));
	}
	Scumm::Instrument none;
	// Programs end at 127, so 200 is refused and the instrument stays without a type.
	none.setProgram(200, false);
	EXPECT_EQ(none.type(), Scumm::Instrument::itNone);
	EXPECT_FALSE(none.isValid());
}

TEST_F(Instruments, AdlibBlocksGoWholeAndCopy) {
	// Each byte holds its own index, so the logged 00 and 1D (29) show that bytes 0 and 29 arrived
	// in place; 41444C20 is "ADL " in ASCII.
	byte block[36];
	for (int i = 0; i < 36; i++)
		block[i] = (byte)i;
	Scumm::Instrument a, b;
	a.setAdlib(block);
	a.copyTo(&b);
	EXPECT_EQ(b.type(), Scumm::Instrument::itAdlib);
	EXPECT_TRUE(b.isValid());
	b.send(channel(2));
	EXPECT_TRUE(_driver.has("ch2 custom 41444C20 00 1D"));
	// Copying an empty instrument clears the target, which held an AdLib block until now.
	Scumm::Instrument empty;
	empty.copyTo(&b);
	EXPECT_EQ(b.type(), Scumm::Instrument::itNone);
}

TEST_F(Instruments, RolandTimbresOnGeneralMidiPlayTheirEquivalent) {
	Scumm::Instrument swell;
	std::string msg = roland("Swell 2   ");
	swell.setRoland((const byte *)msg.data(), (uint32)msg.size());
	EXPECT_TRUE(swell.isValid());
	swell.send(channel(1));
	EXPECT_TRUE(_driver.has("ch1 program 95"));

	Scumm::Instrument odd;
	msg = roland("Kazoo     ");
	odd.setRoland((const byte *)msg.data(), (uint32)msg.size());
	EXPECT_FALSE(odd.isValid()) << "no equivalent: silent";
}

TEST_F(Instruments, RolandTimbresOnTheMT32GoToTheTemporaryArea) {
	Scumm::Instrument::nativeMT32(true);
	Scumm::Instrument timbre;
	// Only part of the message is in the sound: the record is filled with zeros.
	std::string msg = roland("Kazoo     ").substr(0, 100);
	// The size passed is the shortened 100 bytes, yet the message sent below has the full 254.
	timbre.setRoland((const byte *)msg.data(), (uint32)msg.size());
	EXPECT_TRUE(timbre.isValid());
	timbre.send(channel(3));
	ASSERT_EQ(_driver.sysex.size(), 1u);
	const std::string &sent = _driver.sysex[0];
	ASSERT_EQ(sent.size(), 254u);
	// roland() put 0x10 here and left the address zero; sending fills in both.
	EXPECT_EQ((byte)sent[1], 3) << "the device byte is the channel";
	EXPECT_EQ(sent.substr(4, 3), std::string("\x02\x00\x00", 3));
	// Roland's checksum rule: address, data and the closing checksum byte add up to a multiple of
	// 128.
	int sum = 0;
	for (int i = 4; i < 254; i++)
		sum += (byte)sent[i];
	EXPECT_EQ(sum & 0x7F, 0);
	timbre.send(channel(9));
	EXPECT_EQ(_driver.sysex.size(), 1u) << "channels above 8 get nothing";
}

} // End of namespace imuse_instrument_test
} // End of namespace ScummTest
