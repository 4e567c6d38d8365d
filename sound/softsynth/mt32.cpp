// The MT-32 music driver: the emulator behind the MIDI driver interface, with its start-up display.
#include "sound/softsynth/mt32.h"

#include "common/build-variant.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/system.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/surface.h"
#include "sound/softsynth/mt32/mt32emu.h"

#include <cstdio>
#include <cstring>

namespace {

// An emulator file over a Common::File, so that the search path applies.
class MT32File : public MT32Emu::File {
public:
	// A mode of 0 reads and any other value writes, the same split as File::OpenMode.
	bool open(const char *filename, int mode) {
		return _file.open(filename, mode ? Common::File::kFileWriteMode : Common::File::kFileReadMode);
	}

	~MT32File() override { close(); }

	void close() override {
		if (_file.isOpen())
			_file.close();
	}
	size_t read(void *buffer, size_t size) override {
		return _file.isOpen() ? _file.read(buffer, (uint32)size) : 0;
	}
	bool readLine(char *buffer, size_t size) override {
		if (!_file.isOpen() || size == 0)
			return false;
		if (Common::isOlderBuild())
			return _file.gets(buffer, size > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32)size) != nullptr;
		return _file.readLine(buffer, size) != nullptr;
	}
	bool readByte(uint8 *out) override {
		// Reads into a local first, so that *out stays unchanged when the file is closed or at its
		// end.
		uint8 b;
		if (!_file.isOpen() || _file.read(&b, 1) != 1)
			return false;
		*out = b;
		return true;
	}
	size_t write(const void *buffer, size_t size) override {
		return _file.isOpen() ? _file.write(buffer, (uint32)size) : 0;
	}
	bool writeByte(uint8 value) override {
		if (!_file.isOpen())
			return false;
		// The count from write() is not used; a failure shows through the stream's error flag
		// instead.
		_file.write(&value, 1);
		return !_file.hasIoError();
	}
	bool isEOF() override {
		return !_file.isOpen() || _file.eof();
	}

private:
	Common::File _file;
};

// Indexes into the five-entry palette that open() installs: 2 is (0, 171, 0) and 4 is (171, 0, 0).
// Pixels left at 0 by the cleared surfaces show as black.
enum {
	kStatusColor = 2,
	kProgressColor = 4
};

} // End of anonymous namespace

MidiDriver_MT32::MidiDriver_MT32(Audio::Mixer *mixer) : MidiDriver_Emulated(mixer), _handle(-1),
	_channelMask(0xFFFF), _synth(nullptr), _outputRate(32000), _initialising(false) {
	_baseFreq = 10000;
	for (int i = 0; i < 16; i++)
		_midiChannels[i].init(this, (byte)i);
}

// close() returns at once when the driver is not open; after a real close _synth is null and the
// delete does nothing.
MidiDriver_MT32::~MidiDriver_MT32() {
	close();
	delete _synth;
}

// The new file passes to the caller, which has to delete it; a file that fails to open is deleted
// here and reported as null.
MT32Emu::File *MidiDriver_MT32::onOpenFile(void *, const char *filename, int mode) {
	MT32File *file = new MT32File();
	if (!file->open(filename, mode)) {
		delete file;
		return nullptr;
	}
	return file;
}

// Shows the emulator's debug text only while open() is initialising it, one text row below the
// progress bar. At other times the text is dropped.
void MidiDriver_MT32::onDebug(void *userData, const char *fmt, va_list list) {
	MidiDriver_MT32 *driver = (MidiDriver_MT32 *)userData;
	if (!driver->_initialising)
		return;
	char buf[512];
	vsnprintf(buf, sizeof(buf), fmt, list);
	// Cuts the text at 70 characters; a shorter one already ends earlier, at the terminator
	// vsnprintf wrote.
	buf[70] = 0;
	driver->drawMessage(1, buf);
}

// Returns 1 only when a quit event turned up during initialisation, else 0. The two ROM cases have
// no break and rely on error() not returning.
int MidiDriver_MT32::onReport(void *userData, int type, const void *data) {
	MidiDriver_MT32 *driver = (MidiDriver_MT32 *)userData;
	switch (type) {
	case MT32Emu::kReportErrorControlROM:
		error("Failed to load MT32_CONTROL.ROM");
	case MT32Emu::kReportErrorPCMROM:
		error("Failed to load MT32_PCM.ROM");
	case MT32Emu::kReportProgressInit:
		if (driver->_initialising) {
			driver->drawProgress(*(const float *)data);
			return driver->drainEvents() ? 1 : 0;
		}
		return 0;
	case MT32Emu::kReportLCDMessage:
		OSystem::instance()->showOnScreenMessage((const char *)data);
		return 0;
	default:
		return 0;
	}
}

// Takes events off the queue and discards them until it is empty or a quit event appears. That
// quit event is consumed too, so the return value is its only trace.
bool MidiDriver_MT32::drainEvents() {
	OSystem *sys = OSystem::instance();
	OSystem::Event event;
	while (sys->pollEvent(event)) {
		if (event.type == OSystem::kEventQuit)
			return true;
	}
	return false;
}

// Draws a full-width row centred on the screen and moved by offset rows of font height plus one.
// On a 200-line screen with an 8-line font, offset -1 gives y = 87 and offset 1 gives 105, either
// side of the bar at 96.
void MidiDriver_MT32::drawMessage(int offset, const char *text) {
	OSystem *sys = OSystem::instance();
	const Graphics::Font *font = Graphics::FontManager::instance().getFontByUsage(0);
	if (!font)
		return;
	int width = sys->getWidth();
	int fh = font->getFontHeight();
	int y = sys->getHeight() / 2 - fh / 2 + offset * (fh + 1);
	// A row that would leave the screen is skipped before any surface is created.
	if (width <= 0 || fh <= 0 || y < 0 || y + fh > sys->getHeight())
		return;
	Graphics::Surface surf;
	memset(&surf, 0, sizeof(surf));
	surf.create((uint16)width, (uint16)fh, 1);
	font->drawString(&surf, Common::String(text), 0, 0, surf.w, kStatusColor, Graphics::kTextAlignCenter, 0, true);
	sys->copyRectToScreen((const byte *)surf.pixels, surf.pitch, 0, y, surf.w, surf.h);
	surf.free();
	sys->updateScreen();
}

void MidiDriver_MT32::drawProgress(float fraction) {
	OSystem *sys = OSystem::instance();
	const Graphics::Font *font = Graphics::FontManager::instance().getFontByUsage(0);
	if (!font)
		return;
	int fh = font->getFontHeight();
	int x = sys->getWidth() / 7;
	int w = x * 5;
	int y = sys->getHeight() / 2 - fh / 2;
	if (w < 3 || fh < 3 || y < 0 || y + fh > sys->getHeight())
		return;
	// Written as a negated comparison so that a NaN also becomes 0.
	if (!(fraction >= 0.0f))
		fraction = 0.0f;
	else if (fraction > 1.0f)
		fraction = 1.0f;
	Graphics::Surface surf;
	memset(&surf, 0, sizeof(surf));
	surf.create((uint16)w, (uint16)fh, 1);
	surf.frameRect(Common::Rect(0, 0, (int16)w, (int16)fh), kStatusColor);
	int filled = (int)((w - 2) * fraction);
	surf.fillRect(Common::Rect(1, 1, (int16)(1 + filled), (int16)(fh - 1)), kProgressColor);
	sys->copyRectToScreen((const byte *)surf.pixels, surf.pitch, x, y, surf.w, surf.h);
	surf.free();
	sys->updateScreen();
}

// The base class goes first, so a second call returns before it could replace _synth. The mixer
// gets the stream last, once the emulator has opened and the progress display is cleared.
int MidiDriver_MT32::open() {
	int result = MidiDriver_Emulated::open();
	if (result != kMidiErrorNone)
		return result;

	MT32Emu::SynthesizerSettings settings;
	memset(&settings, 0, sizeof(settings));
	settings.sampleRate = _outputRate;
	settings.useReverb = true;
	settings.useDefaultReverb = false;
	settings.reverbType = 0;
	settings.reverbTime = 5;
	settings.reverbLevel = 3;
	settings.baseDir = nullptr;
	settings.userData = this;
	settings.report = onReport;
	settings.printDebug = onDebug;
	settings.openFile = onOpenFile;
	settings.closeFile = nullptr;

	{
		// send() and sendSysEx() test _synth under this same mutex, so the pointer is published
		// under it.
		Common::StackLock lock(_synthMutex);
		_synth = new MT32Emu::Synthesizer();
	}
	// Lets onReport and onDebug draw on the screen; it has to be cleared again on both outcomes of
	// the open below.
	_initialising = true;
	static const byte kPalette[5 * 4] = {
		0, 0, 0, 0,
		0, 0, 171, 0,
		0, 171, 0, 0,
		0, 171, 171, 0,
		171, 0, 0, 0
	};
	OSystem *sys = OSystem::instance();
	sys->setPalette(kPalette, 0, 5);
	drawMessage(-1, "Initialising MT-32 Emulator");
	bool opened;
	{
		// Held for the whole start-up, so messages from another thread wait until the emulator is
		// ready.
		Common::StackLock lock(_synthMutex);
		opened = _synth->open(settings);
	}
	_initialising = false;
	// _synth stays allocated here; the next close(), or the destructor, deletes it.
	if (!opened)
		return kMidiErrorDeviceUnavailable;

	sys->clearScreen();
	sys->updateScreen();
	_mixer->playInputStream(Audio::Mixer::kSoundTypeEffects, &_handle, this, -1, 255, 0, false, true);
	return kMidiErrorNone;
}

// The timer callback and the mixer channel are stopped before the emulator is deleted, because
// generateSamples() uses _synth.
void MidiDriver_MT32::close() {
	if (!_isOpen)
		return;
	_isOpen = false;
	setTimerCallback(nullptr, nullptr);
	_mixer->stopHandle(_handle);
	_handle = -1;
	Common::StackLock lock(_synthMutex);
	delete _synth;
	_synth = nullptr;
}

// length counts stereo frames, so silence takes two int16 each: 100 frames clear 400 bytes.
void MidiDriver_MT32::generateSamples(int16 *buffer, int length) {
	if (_synth && length > 0)
		_synth->render(buffer, (uint32)length);
	else if (length > 0)
		memset(buffer, 0, (size_t)length * 2 * sizeof(int16));
}

void MidiDriver_MT32::send(uint32 b) {
	Common::StackLock lock(_synthMutex);
	if (_synth)
		_synth->playMessage(b);
}

// Builds the message without its 0xF0 byte, so sendSysEx() takes the unframed path. The checksum
// covers the four bytes from msg[4], address and value. sendSysEx() locks _synthMutex again while
// it is held here, so the mutex must be recursive.
void MidiDriver_MT32::setPitchBendRange(byte channel, uint range) {
	Common::StackLock lock(_synthMutex);
	if (range > 24)
		printf("setPitchBendRange() called with range > 24: %d", (int)range);
	byte msg[9];
	msg[0] = 0x41;
	msg[1] = channel;
	msg[2] = 0x16;
	msg[3] = 0x12;
	msg[4] = 0x00;
	msg[5] = 0x00;
	msg[6] = 0x04;
	msg[7] = (byte)range;
	msg[8] = MT32Emu::Synthesizer::calcChecksum(msg + 4, 4, 0);
	sendSysEx(msg, 9);
}

void MidiDriver_MT32::sendSysEx(const byte *msg, uint16 length) {
	if (length == 0)
		return;
	Common::StackLock lock(_synthMutex);
	if (!_synth)
		return;
	if (msg[0] == 0xF0)
		_synth->playSysex(msg, length);
	else
		_synth->playSysexWithoutFraming(msg, length);
}

// The mask is read only by allocateChannel(), so channels already handed out are not affected.
uint32 MidiDriver_MT32::property(int prop, uint32 param) {
	Common::StackLock lock(_synthMutex);
	if (prop == kPropChannelMask) {
		_channelMask = (uint16)param;
		return 1;
	}
	return 0;
}

// Takes the first channel whose mask bit is set and whose allocate() succeeds. A mask of 0x0003
// leaves only channels 0 and 1; null means that none is left.
MidiChannel *MidiDriver_MT32::allocateChannel() {
	Common::StackLock lock(_synthMutex);
	for (int i = 0; i < 16; i++) {
		if (i == 9 || !(_channelMask & (1 << i)))
			continue;
		if (_midiChannels[i].allocate())
			return &_midiChannels[i];
	}
	return nullptr;
}

// The extra path joins the search path before the driver exists, so the ROM files opened later
// through MT32File can be found there.
MidiDriver *createMT32MidiDriver(Audio::Mixer *mixer) {
	Common::ConfigManager &conf = Common::ConfigManager::instance();
	if (conf.hasKey("extrapath"))
		Common::File::addDefaultDirectory(conf.get("extrapath"));
	return new MidiDriver_MT32(mixer);
}
