// The sequencer-device driver: packets written to a FIFO, the device checks, the port
// variable, SysEx limits, and closing; the null driver.
#include "sound/mididrv.h"

#include "midi_fixtures.h"
#include "support/temp_dir.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using TestSupport::captureStderr;

using MidiTest::Bytes;

// A FIFO with its reading end open (without blocking), named by PELLMAR_MIDI.
class SeqTest : public testing::Test {
protected:
	// The reader comes first: opening a FIFO for writing without blocking fails while nobody reads
	// it. The reading side opened without blocking succeeds even with no writer. The port variable
	// is removed so that tests start from the default port.
	void SetUp() override {
		_fifo = _dir.file("sequencer");
		ASSERT_EQ(0, mkfifo(_fifo.c_str(), 0600));
		_reader = ::open(_fifo.c_str(), O_RDONLY | O_NONBLOCK);
		ASSERT_GE(_reader, 0);
		setenv("PELLMAR_MIDI", _fifo.c_str(), 1);
		unsetenv("PELLMAR_MIDIPORT");
	}
	// Runs even when an ASSERT in SetUp failed, hence the descriptor check. The variables belong
	// to the whole process and would otherwise reach later tests.
	void TearDown() override {
		if (_reader >= 0)
			::close(_reader);
		unsetenv("PELLMAR_MIDI");
		unsetenv("PELLMAR_MIDIPORT");
	}

	// Everything written to the FIFO so far.
	Bytes drain() {
		Bytes out;
		byte buf[4096];
		ssize_t n;
		// Stops at -1 when the FIFO is empty but still has a writer, and at 0 when the writer is
		// gone, so it does not wait in either case.
		while ((n = ::read(_reader, buf, sizeof(buf))) > 0)
			out.insert(out.end(), buf, buf + n);
		return out;
	}

	// The environment has to be set before this call. A failed open is reported, but the driver is
	// still returned.
	std::unique_ptr<MidiDriver> openDriver() {
		std::unique_ptr<MidiDriver> d(createSeqMidiDriver());
		EXPECT_EQ(0, d->open());
		return d;
	}

	TestSupport::TempDir _dir;
	std::string _fifo;
	// -1 means not opened, so TearDown has nothing to close.
	int _reader = -1;
};

TEST_F(SeqTest, NoteOnBecomesThreePackets) {
	setenv("PELLMAR_MIDIPORT", "1", 1);
	std::unique_ptr<MidiDriver> d = openDriver();
	// The status is the lowest byte, followed by note 0x3C and velocity 0x64. Each MIDI byte
	// becomes a packet of four: 5, the byte, the port, 0.
	d->send(0x643C92);
	EXPECT_EQ((Bytes{ 5, 0x92, 1, 0, 5, 0x3C, 1, 0, 5, 0x64, 1, 0 }), drain());
	d->send(0x05C0);
	// A program change has a single data byte, so it takes two packets instead of three.
	EXPECT_EQ((Bytes{ 5, 0xC0, 1, 0, 5, 0x05, 1, 0 }), drain());
	// Data bytes are masked to 7 bits.
	d->send(0xFFFFB0);
	EXPECT_EQ((Bytes{ 5, 0xB0, 1, 0, 5, 0x7F, 1, 0, 5, 0x7F, 1, 0 }), drain());
}

TEST_F(SeqTest, ProgramChangeOnPortZero) {
	std::unique_ptr<MidiDriver> d = openDriver();
	d->send(0x05C0);
	EXPECT_EQ((Bytes{ 5, 0xC0, 0, 0, 5, 0x05, 0, 0 }), drain());
}

TEST_F(SeqTest, SystemMessagesAreNotSent) {
	// A status of 0xF0 or above is no channel message: it is reported and nothing reaches the
	// device.
	std::unique_ptr<MidiDriver> d = openDriver();
	std::string err = captureStderr([&] { d->send(0xFF); });
	EXPECT_EQ("Unknown : 000000ff\n", err);
	EXPECT_TRUE(drain().empty());
}

TEST_F(SeqTest, SysExUpToTwoHundredFiftyFourBytes) {
	std::unique_ptr<MidiDriver> d = openDriver();
	Bytes msg(254);
	// The pattern passes 0x7F, so the masking is tested too: i = 19 gives 133 (0x85), which must
	// arrive as 0x05.
	for (size_t i = 0; i < msg.size(); i++)
		msg[i] = (byte)(i * 7);
	d->sendSysEx(msg.data(), (uint16)msg.size());
	Bytes out = drain();
	// 254 data bytes plus the added 0xF0 and 0xF7 make 256 packets of 4 bytes.
	ASSERT_EQ(1024u, out.size());
	EXPECT_EQ((Bytes{ 5, 0xF0, 0, 0 }), Bytes(out.begin(), out.begin() + 4));
	EXPECT_EQ((Bytes{ 5, 0xF7, 0, 0 }), Bytes(out.end() - 4, out.end()));
	// Skips the packet of the leading 0xF0; data byte i is then the second byte of its own packet.
	for (size_t i = 0; i < msg.size(); i++)
		ASSERT_EQ(msg[i] & 0x7F, out[4 + 4 * i + 1]);

	// One byte over the limit: the block is dropped whole, with no truncated part sent.
	Bytes big(255, 1);
	std::string err = captureStderr([&] { d->sendSysEx(big.data(), (uint16)big.size()); });
	EXPECT_EQ("WARNING: Cannot send SysEx block - data too large!\n", err);
	EXPECT_TRUE(drain().empty());
}

TEST_F(SeqTest, SecondOpenKeepsTheFirstDevice) {
	std::unique_ptr<MidiDriver> d = openDriver();
	// 4 is the "already open" error. The eight bytes that follow show that the first descriptor is
	// still in use.
	EXPECT_EQ(4, d->open());
	d->send(0x05C0);
	EXPECT_EQ(8u, drain().size());
}

TEST_F(SeqTest, CloseSilencesAndReleasesTheDevice) {
	std::unique_ptr<MidiDriver> d = openDriver();
	d->close();
	Bytes out = drain();
	// All notes off for 16 channels, each with three packets of 4 bytes; the last twelve bytes are
	// those of channel 15.
	ASSERT_EQ(16u * 12, out.size());
	EXPECT_EQ((Bytes{ 5, 0xBF, 0, 0, 5, 123, 0, 0, 5, 0, 0, 0 }), Bytes(out.end() - 12, out.end()));
	// No writer is left: the FIFO reports its end.
	byte b;
	// With a writer still open this read would give -1 instead of 0.
	EXPECT_EQ(0, ::read(_reader, &b, 1));
}

TEST_F(SeqTest, PortIsParsedWholeAndRangeChecked) {
	struct Case { const char *value; byte port; bool warns; };
	// Trailing characters, values outside 0-255 and numbers too long for an integer are not cut
	// down to something usable: they give a warning and port 0. The plain "0" gives the same port
	// without a warning.
	const Case cases[] = {
		{ "7", 7, false }, { "255", 255, false }, { "0", 0, false },
		{ "3x", 0, true }, { "", 0, true }, { "256", 0, true }, { "-1", 0, true }, { "99999999999999999999", 0, true },
	};
	for (const Case &c : cases) {
		setenv("PELLMAR_MIDIPORT", c.value, 1);
		std::unique_ptr<MidiDriver> d(createSeqMidiDriver());
		std::string err = captureStderr([&] { EXPECT_EQ(0, d->open()); });
		EXPECT_EQ(c.warns, err.find("PELLMAR_MIDIPORT") != std::string::npos) << c.value;
		d->send(0x05C0);
		Bytes out = drain();
		ASSERT_EQ(8u, out.size()) << c.value;
		EXPECT_EQ(c.port, out[2]) << c.value;
	}
}

TEST(SeqDeviceTest, RegularFilesAreRefused) {
	TestSupport::TempDir dir;
	dir.writeFile("notadevice", "keep");
	setenv("PELLMAR_MIDI", dir.file("notadevice").c_str(), 1);
	std::unique_ptr<MidiDriver> d(createSeqMidiDriver());
	// The open still reports success after refusing the file, so callers go on with a driver that
	// is silent.
	std::string err = captureStderr([&] { EXPECT_EQ(0, d->open()); });
	EXPECT_NE(std::string::npos, err.find("is neither a character device nor a FIFO"));
	EXPECT_NE(std::string::npos, err.find("Cannot open rawmidi device"));
	d->send(0x643C90);
	d->close();
	// Unchanged contents show that the file was neither written to nor truncated.
	EXPECT_EQ("keep", dir.readFile("notadevice"));
	unsetenv("PELLMAR_MIDI");
}

TEST(SeqDeviceTest, MissingDeviceIsNotCreated) {
	TestSupport::TempDir dir;
	setenv("PELLMAR_MIDI", dir.file("missing").c_str(), 1);
	std::unique_ptr<MidiDriver> d(createSeqMidiDriver());
	std::string err = captureStderr([&] { EXPECT_EQ(0, d->open()); });
	EXPECT_EQ("WARNING: Cannot open rawmidi device " + dir.file("missing") + " - using /dev/null (no music will be heard) !\n", err);
	d->send(0x643C90);
	// Neither the open nor the send may leave a new file under the device's name.
	EXPECT_FALSE(dir.exists("missing"));
	unsetenv("PELLMAR_MIDI");
}

TEST(SeqDeviceTest, FifoWithoutReaderDoesNotBlock) {
	TestSupport::TempDir dir;
	std::string fifo = dir.file("fifo");
	ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
	setenv("PELLMAR_MIDI", fifo.c_str(), 1);
	std::unique_ptr<MidiDriver> d(createSeqMidiDriver());
	// With no reader, a blocking open would hang here; this one must fail and fall back with a
	// warning.
	std::string err = captureStderr([&] { EXPECT_EQ(0, d->open()); });
	EXPECT_NE(std::string::npos, err.find("Cannot open rawmidi device"));
	unsetenv("PELLMAR_MIDI");
}

TEST(SeqDeviceTest, UnsetVariableNamesTheDefaultDevice) {
	unsetenv("PELLMAR_MIDI");
	std::unique_ptr<MidiDriver> d(createSeqMidiDriver());
	std::string err = captureStderr([&] { EXPECT_EQ(0, d->open()); });
	// Only the start of the output is compared, as more warnings may follow on a machine without
	// that device.
	EXPECT_EQ(0u, err.find("WARNING: PELLMAR_MIDI environment variable not set, using /dev/sequencer!\n"));
}

TEST(SeqDeviceTest, ClosingAnUnopenedDriverLeavesDescriptorZeroAlone) {
	// 0 is a valid descriptor, so a driver that had not marked its own as unopened could close
	// standard input. The flags are read before and after to notice that.
	int before = fcntl(0, F_GETFD);
	{
		std::unique_ptr<MidiDriver> d(createSeqMidiDriver());
		d->close();
	}
	EXPECT_EQ(before, fcntl(0, F_GETFD));
	// Standard input may already be closed when the test starts; the call then fails both times,
	// with EBADF.
	if (before == -1) {
		EXPECT_EQ(EBADF, errno);
	}
}

TEST(NullDriverTest, AcceptsEverythingAndSendsNothing) {
	std::unique_ptr<MidiDriver> d(createNullMidiDriver());
	EXPECT_EQ(0, d->open());
	EXPECT_EQ(0, d->open());
	d->send(0x643C90);
	d->sendSysEx((const byte *)"ab", 2);
	MidiChannel *c = d->allocateChannel();
	// Callers get a real channel object even without a device, so they can play notes with no
	// special case.
	ASSERT_NE(nullptr, c);
	c->noteOn(60, 100);
	d->close();
}

} // End of anonymous namespace
