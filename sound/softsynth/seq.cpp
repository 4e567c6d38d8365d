// The sequencer-device MIDI driver: every MIDI byte goes out as one 4-byte sequencer packet.
#include "sound/mpu401.h"

#include "common/debug.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const byte kSeqMidiPutc = 5;   // sequencer event code: put one MIDI byte
const uint16 kMaxSysExLength = 254;

class MidiDriver_SEQ : public MidiDriver_MPU401 {
public:
	MidiDriver_SEQ() : _isOpen(false), _deviceFd(-1), _port(0) {}
	~MidiDriver_SEQ() override;

	int open() override;
	void close() override;
	void send(uint32 b) override;
	void sendSysEx(const byte *msg, uint16 length) override;

private:
	// Appends the packet for one MIDI byte at buf.
	void packet(byte *buf, byte midiByte) const {
		buf[0] = kSeqMidiPutc;
		buf[1] = midiByte;
		buf[2] = (byte)_port;
		buf[3] = 0;
	}
	void writeDevice(const byte *buf, size_t len);

	bool _isOpen;
	int _deviceFd;   // -1: output is dropped
	int _port;
};

// Opens an existing character device or FIFO for writing; -1 (with a warning) otherwise.
// A FIFO without a reader is refused rather than waited for.
int openDevice(const char *path) {
	int fd = ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0)
		return -1;
	struct stat st;
	if (fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
		warning("MIDI device %s is neither a character device nor a FIFO", path);
		::close(fd);
		return -1;
	}
	// Whole messages: writes wait for the device rather than being cut short.
	int flags = fcntl(fd, F_GETFL);
	if (flags != -1)
		fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
	return fd;
}

// The decimal port number of PELLMAR_MIDIPORT, 0 when unset or not a number in 0..255.
int portFromEnvironment() {
	const char *text = getenv("PELLMAR_MIDIPORT");
	if (!text)
		return 0;
	char *end = nullptr;
	errno = 0;
	long value = strtol(text, &end, 10);
	if (end == text || *end != '\0' || errno != 0 || value < 0 || value > 255) {
		warning("PELLMAR_MIDIPORT '%s' is not a port number from 0 to 255, using 0", text);
		return 0;
	}
	return (int)value;
}

MidiDriver_SEQ::~MidiDriver_SEQ() {
	if (_deviceFd >= 0)
		::close(_deviceFd);
}

int MidiDriver_SEQ::open() {
	if (_isOpen)
		return kMidiErrorAlreadyOpen;
	_isOpen = true;
	_deviceFd = -1;

	const char *device = getenv("PELLMAR_MIDI");
	if (!device) {
		warning("PELLMAR_MIDI environment variable not set, using /dev/sequencer");
		device = "/dev/sequencer";
	}
	_deviceFd = openDevice(device);
	if (_deviceFd < 0)
		warning("Cannot open rawmidi device %s - using /dev/null (no music will be heard) ", device);

	_port = portFromEnvironment();
	return kMidiErrorNone;
}

void MidiDriver_SEQ::close() {
	MidiDriver_MPU401::close();
	if (_isOpen && _deviceFd >= 0)
		::close(_deviceFd);
	_deviceFd = -1;
	_isOpen = false;
}

void MidiDriver_SEQ::writeDevice(const byte *buf, size_t len) {
	if (_deviceFd < 0)
		return;
	// Write errors are ignored: the music goes on without the device.
	ssize_t written = ::write(_deviceFd, buf, len);
	(void)written;
}

void MidiDriver_SEQ::send(uint32 b) {
	byte buf[12];
	switch (b & 0xF0) {
	case 0x80:
	case 0x90:
	case 0xA0:
	case 0xB0:
	case 0xE0:
		packet(buf, (byte)b);
		packet(buf + 4, (b >> 8) & 0x7F);
		packet(buf + 8, (b >> 16) & 0x7F);
		writeDevice(buf, 12);
		break;
	case 0xC0:
	case 0xD0:
		packet(buf, (byte)b);
		packet(buf + 4, (b >> 8) & 0x7F);
		writeDevice(buf, 8);
		break;
	default:
		fprintf(stderr, "Unknown : %08x\n", (unsigned int)b);
		break;
	}
}

void MidiDriver_SEQ::sendSysEx(const byte *msg, uint16 length) {
	if (length > kMaxSysExLength) {
		warning("Cannot send SysEx block - data too large");
		return;
	}
	byte buf[(kMaxSysExLength + 2) * 4];
	byte *pos = buf;
	packet(pos, 0xF0);
	pos += 4;
	for (uint16 i = 0; i < length; i++, pos += 4)
		packet(pos, msg[i] & 0x7F);
	packet(pos, 0xF7);
	pos += 4;
	writeDevice(buf, pos - buf);
}

} // End of anonymous namespace

MidiDriver *createSeqMidiDriver() {
	return new MidiDriver_SEQ();
}
