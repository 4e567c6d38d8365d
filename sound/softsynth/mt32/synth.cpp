// The MT-32 emulator's front end: set-up and ROMs, MIDI and SysEx input, rendering.
#include "sound/softsynth/mt32/synth.h"

#include "sound/sample.h"
#include "sound/softsynth/mt32/reverb.h"
#include "sound/softsynth/mt32/part.h"
#include "sound/softsynth/mt32/partial.h"
#include "sound/softsynth/mt32/partialmanager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace MT32Emu {

// Runs the emulator from ROM loading to mixed 16-bit stereo. open() reads two ROM images, fills
// _mem with timbres, patches and system settings, and builds the allocator, wave list, tables and
// parts; a failure on the way goes through close(). Short messages reach a part through
// _chantable, while SysEx passes framing, header and checksum tests before writeSysex finds its
// area and writeMemory stores it and notifies the parts concerned. render() stays silent until a
// short message arrives, then adds up the partials block by block, with reverb for those that ask
// for it.
static const ControlROMMap kControlROMMaps[] = {
	// id pos  identification            PCM map  waves  bank A          bank B          rhythm      setup      reserve pan     programs
	{ 0x4010, " ver1.07 10 Oct, 87 ", 0x3000, 128, 0x8000, 0x0000, 0xC000, 0x4000, 0x3200, 30, 0x73FE, 85, 0x57B1, 0x57BA, 0x57CC },
	{ 0x4010, "verX.XX  30 Sep, 88 ", 0x3000, 128, 0x8000, 0x0000, 0xC000, 0x4000, 0x3200, 30, 0x741C, 85, 0x57E5, 0x57EE, 0x5800 },
	{ 0x2205, "CM32/LAPC1.02 891205", 0x8100, 256, 0x8000, 0x8000, 0x8080, 0x8000, 0x8500, 64, 0x8580, 85, 0x4F93, 0x4F9C, 0x4FAE }
};

enum MemRegionType {
	kRegionPatchTemp,
	kRegionRhythmTemp,
	kRegionTimbreTemp,
	kRegionPatches,
	kRegionTimbres,
	kRegionSystem,
	kRegionDisplay,
	kRegionReset
};

// A SysEx-addressable area: start in the packed 21-bit address space.
struct MemRegion {
	MemRegionType type;
	uint32 start;
	uint32 entrySize;
	uint32 entries;
	int32 memOffset;        // -1 = not stored in the parameter memory
};

// Timbre memory takes the 128 user entries (timbres 128-255) only; entries past them
// would land beyond the table, so the region ends there.
static const MemRegion kMemRegions[] = {
	{ kRegionPatchTemp, 0xC000, kPatchTempSize, kPartCount, kMemPatchTemp },
	{ kRegionRhythmTemp, 0xC090, kRhythmTempSize, kRhythmKeyCount, kMemRhythmTemp },
	{ kRegionTimbreTemp, 0x10000, kTimbreSize, 8, kMemTimbreTemp },
	{ kRegionPatches, 0x14000, kPatchSize, kPatchCount, kMemPatches },
	{ kRegionTimbres, 0x20000, kTimbreMemSize, 128, kMemTimbres + 128 * kTimbreMemSize },
	{ kRegionSystem, 0x40000, kSystemSize, 1, kMemSystem },
	{ kRegionDisplay, 0x80000, 511, 1, -1 },
	{ kRegionReset, 0x1FC000, 16383, 1, -1 }
};

// The address as three 7-bit bytes, for messages.
static uint32 sevenBitAddress(uint32 addr) {
	// For example 0xC090 is shown as 030110, since it is 3 * 16384 + 1 * 128 + 16.
	return ((addr >> 14) & 0x7F) << 16 | ((addr >> 7) & 0x7F) << 8 | (addr & 0x7F);
}

static inline int16 floatToSample(float v) {
	v *= 32767.0f;
	if (v >= 32767.0f)
		return 32767;
	if (v <= -32768.0f)
		return -32768;
	// NaN fails both range tests above and has to be caught here, since converting it to an
	// integer is undefined.
	if (!(v == v))
		return 0;
	return (int16)v;
}

// A terminated copy of a 10-character timbre name.
static void timbreName(char *out, const uint8 *timbre) {
	memcpy(out, timbre, kTimbreNameSize);
	out[kTimbreNameSize] = 0;
}

Synthesizer::Synthesizer() : _isOpen(false), _isEnabled(false), _baseDir(nullptr), _controlROMMap(nullptr),
	_pcmROM(nullptr), _pcmROMSize(0), _pcmWaves(nullptr), _pcmWaveCount(0), _reverbModel(nullptr),
	_partialAllocator(nullptr), _tuning(440.0f), _masterVolume(0) {
	memset(&_settings, 0, sizeof(_settings));
	memset(_controlROM, 0, sizeof(_controlROM));
	memset(_chantable, kUnmappedChannel, sizeof(_chantable));
	memset(_mem, 0, sizeof(_mem));
	memset(_resetMem, 0, sizeof(_resetMem));
	for (int i = 0; i < kPartCount; i++)
		_parts[i] = nullptr;
	_tables = new LookupTables();
}

Synthesizer::~Synthesizer() {
	close();
	delete _tables;
}

void Synthesizer::printDebug(const char *fmt, ...) {
	va_list ap;
	va_start(ap, fmt);
	if (_settings.printDebug) {
		_settings.printDebug(_settings.userData, fmt, ap);
	} else {
		vprintf(fmt, ap);
		printf("\n");
	}
	va_end(ap);
}

int Synthesizer::report(int type, const void *data) {
	if (_settings.report)
		return _settings.report(_settings.userData, type, data);
	return 0;
}

File *Synthesizer::openFile(const char *filename, File::OpenMode mode) {
	if (_settings.openFile)
		return _settings.openFile(_settings.userData, filename, mode);
	char path[2048];
	// The two strings are joined without a separator, so baseDir has to end with one. A path that
	// does not fit gives null instead of a shortened name.
	int n = snprintf(path, sizeof(path), "%s%s", _baseDir ? _baseDir : "", filename);
	if (n < 0 || (size_t)n >= sizeof(path))
		return nullptr;
	ANSIFile *file = new ANSIFile();
	if (!file->open(path, mode)) {
		delete file;
		return nullptr;
	}
	return file;
}

void Synthesizer::closeFile(File *file) {
	if (_settings.closeFile) {
		_settings.closeFile(_settings.userData, file);
	} else {
		file->close();
		delete file;
	}
}

uint8 Synthesizer::calcChecksum(const uint8 *data, uint32 len, uint8 initial) {
	unsigned int sum = initial;
	for (uint32 i = 0; i < len; i++)
		sum += data[i];
	// Data plus checksum must be a multiple of 128. The hex bytes 10 00 16 64 add up to 138, which
	// leaves 10 after the mask, so the result is 118. A remainder of 0 yields 0, as 128 would not
	// fit in 7 bits.
	sum &= 0x7F;
	return sum == 0 ? 0 : (uint8)(128 - sum);
}

// Reorders the bits of a ROM word into a sign and a logarithmic magnitude, then converts that to a
// linear sample. Bit 15 stays in place, word bit 6 moves to bit 14 (kOrder[1] = 9), word bit 7 is
// not used, and bit 0 of v stays 0.
int16 Synthesizer::decodePCMWord(uint16 word) {
	static const int kOrder[15] = { 0, 9, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15 };
	uint16 v = 0;
	for (int u = 0; u < 15; u++) {
		if ((word >> (15 - kOrder[u])) & 1)
			v |= (uint16)(1 << (15 - u));
	}
	int16 sv = (int16)v;
	// e is the distance below full scale; every 8000 steps divide the level by 8. Word 0xFFFF
	// gives v = 0xFFFE and e = 1, hence 32758. A set top bit means a positive sample, which is why
	// sv > 0 is the case that gets negated.
	int e = (~v) & 0x7FFF;
	float sample = 32767.0f * powf(8.0f, -e / 8000.0f);
	if (sv > 0)
		sample = -sample;
	return (int16)sample;
}

void Synthesizer::mixBlock(int16 *stream, const int16 *block, uint32 samples, int32 masterVolume) {
	// samples counts both channels, so callers pass frames * 2. masterVolume is a 15-bit gain: at
	// 32767 a sample of 1000 adds 999. The product fits in 32 bits, and the sum is clamped after
	// each block is added.
	for (uint32 i = 0; i < samples; i++)
		stream[i] = Audio::clampSample(stream[i] + ((masterVolume * block[i]) >> 15));
}

bool Synthesizer::loadControlROM(const char *filename) {
	File *file = openFile(filename, File::kOpenModeRead);
	if (!file)
		return false;
	size_t got = file->read(_controlROM, kControlROMSize);
	uint8 extra;
	// One more byte is tried in order to reject files longer than the image, which would otherwise
	// pass on their first part alone.
	bool longer = got == kControlROMSize && file->readByte(&extra);
	closeFile(file);
	if (got != kControlROMSize || longer)
		return false;
	for (size_t i = 0; i < ARRAYSIZE(kControlROMMaps); i++) {
		const ControlROMMap &map = kControlROMMaps[i];
		// A match is a zero byte, 20 characters and another zero byte: with idPos 0x4010 the text
		// sits at 0x4011-0x4024 and the closing zero at 0x4025. An image of the right size but
		// with an unknown identification is refused, since no map entry gives the addresses of its
		// tables.
		if (_controlROM[map.idPos] == 0 && memcmp(_controlROM + map.idPos + 1, map.idText, 20) == 0 &&
			_controlROM[map.idPos + 21] == 0) {
			_controlROMMap = &map;
			return true;
		}
	}
	return false;
}

bool Synthesizer::loadPCMROM(const char *filename) {
	File *file = openFile(filename, File::kOpenModeRead);
	if (!file)
		return false;
	uint8 buf[4096];
	uint32 samples = 0;
	while (samples < _pcmROMSize) {
		uint32 want = (_pcmROMSize - samples) * 2;
		if (want > sizeof(buf))
			want = sizeof(buf);
		size_t got = file->read(buf, want);
		// Words are stored high byte first. samples starts at 0 in each call, so a second file
		// overwrites what a short first one left.
		for (size_t i = 0; i + 1 < got; i += 2)
			_pcmROM[samples++] = decodePCMWord((uint16)(buf[i] << 8 | buf[i + 1]));
		if (got < want) {
			if (got & 1)
				printDebug("PCM ROM file has an odd number of bytes! Ignoring last");
			break;
		}
	}
	closeFile(file);
	if (samples < _pcmROMSize) {
		printDebug("PCM ROM file is too short (expected %d, got %d)", (int)_pcmROMSize, (int)samples);
		return false;
	}
	return true;
}

bool Synthesizer::initTimbres(uint16 mapAddress, uint16 offset, int startTimbre) {
	for (int i = 0; i < 64; i++) {
		uint32 entry = mapAddress + i * 2;
		// Map entries are little-endian 16-bit addresses. The 246 bytes must fit in the image from
		// that address, before the bank offset is added.
		uint32 address = _controlROM[entry] | (_controlROM[(entry + 1) & 0xFFFF] << 8);
		if (address + kTimbreSize > 0x10000) {
			printDebug("Control ROM error: Timbre map entry 0x%04x points to invalid timbre address 0x%04x", i, address);
			return false;
		}
		uint8 *dst = _mem + kMemTimbres + (startTimbre + i) * kTimbreMemSize;
		// The bank offset wraps inside the image.
		for (int b = 0; b < kTimbreSize; b++)
			dst[b] = _controlROM[(address + offset + b) & 0xFFFF];
	}
	return true;
}

bool Synthesizer::initRhythmTimbres(uint16 mapAddress, uint16 count) {
	for (int k = 0; k < count && 192 + k < kTimbreCount; k++) {
		uint32 entry = mapAddress + k * 2;
		uint32 address = _controlROM[entry] | (_controlROM[(entry + 1) & 0xFFFF] << 8);
		uint32 available = 0x10000 - address;
		uint8 *dst = _mem + kMemTimbres + (192 + k) * kTimbreMemSize;
		if (available < kTimbreCommonSize) {
			printDebug("Control ROM error: Timbre map entry 0x%04x points to invalid timbre 0x%04x", k, address);
			return false;
		}
		// Rhythm timbres are stored packed: the common bytes are followed only by the blocks of
		// partials whose bit is set in kTimbrePartialMute, so the common bytes must be copied
		// before the loop can test the bits. With a mute byte of 5, the block at address + 14 goes
		// to partial slot 0 and the one at address + 72 to slot 2, at dst + 130.
		memcpy(dst, _controlROM + address, kTimbreCommonSize);
		uint32 pos = address + kTimbreCommonSize;
		for (int t = 0; t < 4; t++) {
			if (!((dst[kTimbrePartialMute] >> t) & 1))
				continue;
			if (pos + kPartialParamSize >= 0x10000) {
				printDebug("Control ROM error: Timbre map entry 0x%04x points to invalid timbre 0x%04x", k, address);
				return false;
			}
			memcpy(dst + kTimbreCommonSize + t * kPartialParamSize, _controlROM + pos, kPartialParamSize);
			pos += kPartialParamSize;
		}
	}
	return true;
}

void Synthesizer::initPCMList(uint16 mapAddress, uint16 count) {
	_pcmWaveCount = 0;
	for (uint32 i = 0; i < count; i++) {
		const uint8 *b = _controlROM + mapAddress + i * 4;
		uint32 start = b[0] * 2048;
		// A flag byte of 0xA0 means looped (bit 7) with a length code of 2, which is 2048 << 2 =
		// 8192 samples.
		uint32 len = 2048u << ((b[1] & 0x70) >> 4);
		// The list ends at the first wave that reaches outside the PCM data; _pcmWaveCount then
		// covers just the entries before it.
		if (start + len > _pcmROMSize) {
			printDebug("Control ROM error: Wave map entry %d points to invalid PCM address 0x%04X, length 0x%04X", (int)i, start, len);
			break;
		}
		PCMWave &wave = _pcmWaves[i];
		wave.addr = start;
		wave.len = len;
		wave.loop = (b[1] & 0x80) != 0;
		int tuneCode = b[2] | (b[3] << 8);
		// A smaller code gives a higher value, 4056 steps to the octave; 0x5000 gives 442 *
		// 2^-0.75, about 262.8.
		wave.tune = (float)(442.0 * pow(2.0, (0x5000 - tuneCode) / 4056.0 - 0.75));
		_pcmWaveCount = i + 1;
	}
}

bool Synthesizer::open(const SynthesizerSettings &settings) {
	if (_isOpen)
		return false;
	_settings = settings;
	_baseDir = nullptr;
	if (settings.baseDir) {
		size_t len = strlen(settings.baseDir);
		// The settings point to a private copy of the path, so the caller's string may go away
		// after open().
		_baseDir = new char[len + 1];
		memcpy(_baseDir, settings.baseDir, len + 1);
	}
	_settings.baseDir = _baseDir;

	memset(_mem, '?', sizeof(_mem));

	printDebug("Loading Control ROM");
	_controlROMMap = nullptr;
	if (!loadControlROM("CM32L_CONTROL.ROM") && !loadControlROM("MT32_CONTROL.ROM")) {
		printDebug("Init Error - Missing or invalid MT32_CONTROL.ROM");
		report(kReportErrorControlROM, nullptr);
		close();
		return false;
	}

	// The control ROM decides how many samples the PCM ROM must supply, so it has to be loaded
	// first.
	_pcmROMSize = _controlROMMap->pcmCount == 256 ? kCM32LPCMSamples : kMT32PCMSamples;
	_pcmROM = new int16[_pcmROMSize];
	printDebug("Loading PCM ROM");
	if (!loadPCMROM("CM32L_PCM.ROM") && !loadPCMROM("MT32_PCM.ROM")) {
		printDebug("Init Error - Missing MT32_PCM.ROM");
		report(kReportErrorPCMROM, nullptr);
		close();
		return false;
	}

	printDebug("Initialising Timbre Bank A");
	if (!initTimbres(_controlROMMap->timbreAMap, _controlROMMap->timbreAOffset, 0)) {
		close();
		return false;
	}
	printDebug("Initialising Timbre Bank B");
	if (!initTimbres(_controlROMMap->timbreBMap, _controlROMMap->timbreBOffset, 64)) {
		close();
		return false;
	}
	printDebug("Initialising Timbre Bank R");
	if (!initRhythmTimbres(_controlROMMap->timbreRMap, _controlROMMap->timbreRCount)) {
		close();
		return false;
	}
	printDebug("Initialising Timbre Bank M");
	memset(_mem + kMemTimbres + 128 * kTimbreMemSize, 0, 64 * kTimbreMemSize);

	_partialAllocator = new PartialAllocator(this);

	// The waves and the allocator have to exist before refreshSystem(), which passes the waves to
	// the tables and the reserve bytes to the allocator.
	_pcmWaves = new PCMWave[_controlROMMap->pcmCount];
	printDebug("Initialising PCM List");
	initPCMList(_controlROMMap->pcmTable, _controlROMMap->pcmCount);

	printDebug("Initialising Rhythm Temp");
	memcpy(_mem + kMemRhythmTemp, _controlROM + _controlROMMap->rhythmSettings,
		_controlROMMap->rhythmSettingsCount * kRhythmTempSize);

	printDebug("Initialising Patches");
	for (int i = 0; i < kPatchCount; i++) {
		uint8 *patch = _mem + kMemPatches + i * kPatchSize;
		// Patch i plays timbre i by default: patch 70 becomes group 1, number 6, and 1 * 64 + 6 =
		// 70.
		patch[kPatchTimbreGroup] = (uint8)(i / 64);
		patch[kPatchTimbreNum] = (uint8)(i % 64);
		patch[kPatchKeyShift] = 24;
		patch[kPatchFineTune] = 50;
		patch[kPatchBenderRange] = 12;
		patch[kPatchAssignMode] = 0;
		patch[kPatchReverbSwitch] = 1;
		patch[7] = 0;
	}

	printDebug("Initialising System");
	uint8 *sys = _mem + kMemSystem;
	sys[kSysMasterTune] = 64;
	sys[kSysReverbMode] = 0;
	sys[kSysReverbTime] = 5;
	sys[kSysReverbLevel] = 3;
	memcpy(sys + kSysReserve, _controlROM + _controlROMMap->reserveSettings, 9);
	// Parts 0-7 listen on channel values 1-8 and the rhythm part on 9, which are MIDI channels
	// 2-10 when counted from 1.
	for (int i = 0; i < 9; i++)
		sys[kSysChanAssign + i] = (uint8)(i + 1);
	sys[kSysMasterVol] = 100;
	if (!refreshSystem()) {
		close();
		return false;
	}

	for (int i = 0; i < 8; i++) {
		uint8 *patchTemp = _mem + kMemPatchTemp + i * kPatchTempSize;
		patchTemp[kPatchOutputLevel] = 80;
		patchTemp[kPatchPanpot] = _controlROM[_controlROMMap->panSettings + i];
		memset(patchTemp + 10, 0, 6);
		_parts[i] = new Part(this, i);
		_parts[i]->setProgram(_controlROM[_controlROMMap->programSettings + i]);
	}
	_parts[kRhythmPart] = new RhythmPart(this);

	// The reset image is taken last, so that a reset SysEx brings back the memory in this finished
	// state.
	memcpy(_resetMem, _mem, sizeof(_mem));
	_isOpen = true;
	_isEnabled = false;
	printDebug("*** Initialisation complete ***");
	return true;
}

// Can run at any stage of open() and more than once: deleting null does nothing, and the pointers
// are cleared after their delete. _tables itself is kept for the next open().
void Synthesizer::close() {
	// Also releases what a failed open had built.
	_tables->freeNotes();
	delete _partialAllocator;
	_partialAllocator = nullptr;
	delete _reverbModel;
	_reverbModel = nullptr;
	for (int i = 0; i < kPartCount; i++) {
		delete _parts[i];
		_parts[i] = nullptr;
	}
	delete[] _baseDir;
	_baseDir = nullptr;
	_settings.baseDir = nullptr;
	delete[] _pcmWaves;
	_pcmWaves = nullptr;
	_pcmWaveCount = 0;
	delete[] _pcmROM;
	_pcmROM = nullptr;
	_pcmROMSize = 0;
	_controlROMMap = nullptr;
	memset(_chantable, kUnmappedChannel, sizeof(_chantable));
	_isOpen = false;
	_isEnabled = false;
}

void Synthesizer::playMessage(uint32 msg) {
	if (!_isOpen)
		return;
	// The first message after open() or a reset starts the rendering, even if its channel has no
	// part.
	_isEnabled = true;
	// The status is in the low byte: 0x643C91 is code 9 on channel 1 with note 60 and velocity
	// 100, which goes to part 0 under the default assignment.
	uint8 code = (uint8)((msg & 0xF0) >> 4);
	uint8 chan = (uint8)(msg & 0x0F);
	// Data bytes are 7-bit; a stray high bit would index past the tables.
	uint8 note = (uint8)((msg >> 8) & 0x7F);
	uint8 velocity = (uint8)((msg >> 16) & 0x7F);
	uint8 partNum = _chantable[chan];
	if (partNum > 8) {
		printDebug("Play msg on unreg chan %d (%d): code=0x%01x, vel=%d", chan, partNum, code, velocity);
		return;
	}
	Part *part = _parts[partNum];
	switch (code) {
	case 0x8:
		part->noteOff(note);
		break;
	case 0x9:
		if (velocity == 0)
			part->noteOff(note);
		else
			part->noteOn(note, velocity);
		break;
	case 0xB:
		switch (note) {
		case 1:
			part->setModulation(velocity);
			break;
		case 7:
			part->setVolume(velocity);
			break;
		case 10:
			part->setPan(velocity);
			break;
		case 11:
			part->setExpression(velocity);
			break;
		case 64:
			part->setHoldPedal(velocity > 63);
			break;
		case 121:
			part->setVolume(100);
			part->setExpression(127);
			part->setPan(64);
			// 0x2000 is the centre of the 14-bit bend range, the same value that data bytes 0 and
			// 64 produce in case 0xE.
			part->setBend(0x2000);
			part->setHoldPedal(false);
			break;
		case 123:
			part->allNotesOff();
			break;
		default:
			printDebug("Unknown MIDI Control code: 0x%02x - vel 0x%02x", note, velocity);
			break;
		}
		break;
	case 0xC:
		part->setProgram(note);
		break;
	case 0xE:
		part->setBend(note | (velocity << 7));
		break;
	default:
		printDebug("Unknown Midi code: 0x%01x - %02x - %02x", code, note, velocity);
		break;
	}
}

void Synthesizer::playSysex(const uint8 *sysex, uint32 len) {
	if (len < 2) {
		printDebug("playSysex: Message is too short for sysex (%d bytes)", (int)len);
		return;
	}
	if (sysex[0] != 0xF0) {
		printDebug("playSysex: Message lacks start-of-sysex (0xF0)");
		return;
	}
	uint32 end = 1;
	// The first 0xF7 ends the message and bytes behind it are ignored. Only what lies between the
	// two framing bytes is passed on, hence the length end - 1.
	while (end < len && sysex[end] != 0xF7)
		end++;
	if (end == len) {
		printDebug("playSysex: Message lacks end-of-sysex (0xf7)");
		return;
	}
	playSysexWithoutFraming(sysex + 1, end - 1);
}

void Synthesizer::playSysexWithoutFraming(const uint8 *sysex, uint32 len) {
	if (len < 4) {
		printDebug("playSysexWithoutFraming: Message is too short (%d bytes)!", (int)len);
		return;
	}
	if (sysex[0] != 0x41) {
		printDebug("playSysexWithoutFraming: Header not intended for this device manufacturer: %02x %02x %02x %02x",
			sysex[0], sysex[1], sysex[2], sysex[3]);
		return;
	}
	if (sysex[2] == 0x14) {
		printDebug("playSysexWithoutFraming: Header is intended for model D-50 (not yet supported): %02x %02x %02x %02x",
			sysex[0], sysex[1], sysex[2], sysex[3]);
		return;
	}
	if (sysex[2] != 0x16) {
		printDebug("playSysexWithoutFraming: Header not intended for model MT-32: %02x %02x %02x %02x",
			sysex[0], sysex[1], sysex[2], sysex[3]);
		return;
	}
	playSysexWithoutHeader(sysex[1], sysex[3], sysex + 4, len - 4);
}

void Synthesizer::playSysexWithoutHeader(uint8 device, uint8 command, const uint8 *sysex, uint32 len) {
	// Device values below 16 address the part on that channel and 0x10 the whole unit; writeSysex
	// tells them apart.
	if (device > 0x10) {
		printDebug("playSysexWithoutHeader: Message is not intended for this device ID (provided: %02x, expected: 0x10 or channel)", device);
		return;
	}
	if (len < 4) {
		printDebug("playSysexWithoutHeader: Message is too short (%d bytes)!", (int)len);
		return;
	}
	uint8 checksum = calcChecksum(sysex, len - 1, 0);
	if (checksum != sysex[len - 1]) {
		printDebug("playSysexWithoutHeader: Message checksum is incorrect (provided: %02x, expected: %02x)!", sysex[len - 1], checksum);
		return;
	}
	len -= 1;
	switch (command) {
	case 0x11:
		readSysex(device, sysex, len);
		break;
	case 0x12:
		writeSysex(device, sysex, len);
		break;
	default:
		printDebug("playSysexWithoutFraming: Unsupported command %02x", command);
		break;
	}
}

void Synthesizer::readSysex(uint8, const uint8 *, uint32) {
}

void Synthesizer::writeSysex(uint8 unit, const uint8 *sysex, uint32 len) {
	if (!_isOpen || len < 3)
		return;
	// Three 7-bit bytes make a 21-bit address: 03 00 00 becomes 0xC000, the start of the patch
	// temporary area, and 08 00 00 becomes 0x20000, the timbre memory.
	uint32 addr = (sysex[0] & 0x7F) << 14 | (sysex[1] & 0x7F) << 7 | (sysex[2] & 0x7F);
	sysex += 3;
	len -= 3;
	// Channel messages use three windows of 0x4000 that are moved onto the patch, rhythm and
	// timbre temporary areas. Address 0 sent to the channel of part 2 ends up at 0xC000 + 2 * 16 =
	// 0xC020. The rhythm window leaves entrySize at 0, since that area is divided by key and not
	// by part.
	if (unit < 16) {
		printDebug("WRITE-CHANNEL: Channel %d temp area 0x%06x", unit, sevenBitAddress(addr));
		uint8 p = _chantable[unit];
		uint32 entrySize = 0;
		if (addr < 0x4000) {
			addr += 0xC000;
			entrySize = kPatchTempSize;
		} else if (addr < 0x8000) {
			addr += 0x8090;
		} else if (addr < 0xC000) {
			addr += 0x8000;
			entrySize = kTimbreSize;
		} else {
			printDebug("PlaySysexWithoutHeader: Invalid channel %d address 0x%06x", unit, sevenBitAddress(addr));
			return;
		}
		if (entrySize) {
			if (p > 8) {
				printDebug(" (Channel not mapped to a partial... 0 offset)");
			} else if (p == 8) {
				printDebug(" (Channel mapped to rhythm... 0 offset)");
			} else {
				printDebug(" (Setting extra offset to %d)", (int)(p * entrySize));
				addr += p * entrySize;
			}
		}
	}

	// One message may run across neighbouring areas. Twenty bytes from 0xC08C put 4 into the patch
	// temporary area, which ends at 0xC090, and 16 into the rhythm area behind it. Once an address
	// falls in no area the rest is dropped, while the bytes before it stay written.
	while (len > 0) {
		const MemRegion *region = nullptr;
		for (size_t i = 0; i < ARRAYSIZE(kMemRegions); i++) {
			const MemRegion &r = kMemRegions[i];
			if (addr >= r.start && addr < r.start + r.entrySize * r.entries) {
				region = &r;
				break;
			}
		}
		if (!region) {
			printDebug("Sysex write to unrecognised address %06x, len %d", sevenBitAddress(addr), (int)len);
			return;
		}
		uint32 offset = addr - region->start;
		uint32 n = region->entrySize * region->entries - offset;
		if (n > len)
			n = len;
		writeMemory(*region, offset, sysex, n);
		sysex += n;
		len -= n;
		addr += n;
	}
}

// Stores the bytes, then passes the change on to whatever depends on the entries touched. len must
// be at least 1, or last would be wrong; writeSysex ensures this and cuts the range at the end of
// the region.
void Synthesizer::writeMemory(const MemRegion &region, uint32 off, const uint8 *data, uint32 len) {
	if (region.memOffset >= 0)
		memcpy(_mem + region.memOffset + off, data, len);
	uint32 first = off / region.entrySize;
	uint32 last = (off + len - 1) / region.entrySize;
	uint32 entryOff = off % region.entrySize;
	int from = (int)off, to = (int)(off + len - 1);
	char name[kTimbreNameSize + 1];

	switch (region.type) {
	case kRegionPatchTemp:
		for (uint32 j = first; j <= last; j++) {
			const uint8 *entry = _mem + kMemPatchTemp + j * kPatchTempSize;
			int absTimbre = (entry[kPatchTimbreGroup] & 3) * 64 + (entry[kPatchTimbreNum] & 63);
			timbreName(name, timbre(absTimbre));
			printDebug("WRITE-PARTPATCH (%d-%d@%d..%d): %d; timbre=%d (%s), outlevel=%d", (int)first, (int)last,
				from, to, (int)j, absTimbre, name, entry[kPatchOutputLevel]);
			Part *part = _parts[j];
			if (!part)
				continue;
			if (j != kRhythmPart) {
				// Only the first entry can be entered midway; later ones are written from byte 0.
				// A write of 24 bytes at offset 8 leaves part 0's timbre alone and sets part 1's
				// again.
				if (j == first && entryOff > 2)
					printDebug(" (Not updating timbre, since those values weren't touched)");
				else
					part->setTimbre(timbre((int)part->getAbsTimbreNum()));
			}
			part->refresh();
		}
		break;
	case kRegionRhythmTemp:
		for (uint32 j = first; j <= last; j++) {
			const uint8 *entry = _mem + kMemRhythmTemp + j * kRhythmTempSize;
			int t = entry[kRhythmTimbre];
			// Values 0-63 select the memory timbres 128-191 and 64-93 the rhythm timbres 192-221.
			if (t > 93)
				strcpy(name, "[None]");
			else
				timbreName(name, timbre(128 + t));
			printDebug("WRITE-RHYTHM (%d-%d@%d..%d): %d; level=%02x, panpot=%02x, reverb=%02x, timbre=%d (%s)",
				(int)first, (int)last, from, to, (int)j, entry[kRhythmOutputLevel], entry[kRhythmPanpot],
				entry[kRhythmReverbSwitch], t, name);
		}
		if (_parts[kRhythmPart])
			_parts[kRhythmPart]->refresh();
		break;
	case kRegionTimbreTemp:
		for (uint32 j = first; j <= last; j++) {
			timbreName(name, _mem + kMemTimbreTemp + j * kTimbreSize);
			printDebug("WRITE-PARTTIMBRE (%d-%d@%d..%d): timbre=%d (%s)", (int)first, (int)last, from, to, (int)j, name);
			if (_parts[j])
				_parts[j]->refresh();
		}
		break;
	case kRegionPatches:
		for (uint32 j = first; j <= last; j++) {
			const uint8 *patch = _mem + kMemPatches + j * kPatchSize;
			int absTimbre = (patch[kPatchTimbreGroup] & 3) * 64 + (patch[kPatchTimbreNum] & 63);
			timbreName(name, timbre(absTimbre));
			printDebug("WRITE-PATCH (%d-%d@%d..%d): %d; timbre=%d (%s) %02X%02X%02X%02X%02X%02X%02X%02X",
				(int)first, (int)last, from, to, (int)j, absTimbre, name, patch[0], patch[1], patch[2], patch[3],
				patch[4], patch[5], patch[6], patch[7]);
		}
		break;
	case kRegionTimbres:
		for (uint32 j = first; j <= last; j++) {
			int absTimbre = 128 + (int)j;
			timbreName(name, timbre(absTimbre));
			printDebug("WRITE-TIMBRE (%d-%d@%d..%d): %d; name=\"%s\"", (int)first, (int)last, from, to, absTimbre, name);
			// Any part may be using the timbre that changed, so all nine are told its number.
			for (int p = 0; p < kPartCount; p++) {
				if (_parts[p])
					_parts[p]->refreshTimbre((unsigned int)absTimbre);
			}
		}
		break;
	case kRegionSystem:
		report(kReportDevReconfig, nullptr);
		printDebug("WRITE-SYSTEM:");
		refreshSystem();
		break;
	case kRegionDisplay: {
		char text[512];
		uint32 n = len > 511 ? 511 : len;
		memcpy(text, data, n);
		text[n] = 0;
		printDebug("WRITE-LCD: %s", text);
		report(kReportLCDMessage, text);
		break;
	}
	case kRegionReset:
		printDebug("RESET");
		report(kReportDevReset, nullptr);
		_partialAllocator->deactivateAll();
		memcpy(_mem, _resetMem, sizeof(_mem));
		for (int p = 0; p < kPartCount; p++) {
			if (_parts[p])
				_parts[p]->refresh();
		}
		_isEnabled = false;
		break;
	}
}

void Synthesizer::setReverb(uint8 mode, uint8 time, uint8 level) {
	// A new model starts with empty delay lines, so a tail still sounding is cut off.
	delete _reverbModel;
	_reverbModel = new ReverbModel();
	float room, damp;
	switch (mode) {
	case 0:
		room = 0.1f;
		damp = 0.75f;
		break;
	case 1:
		room = 0.5f;
		damp = 0.5f;
		break;
	case 2:
		room = 0.5f;
		damp = 0.1f;
		break;
	case 3:
		room = 1.0f;
		damp = 0.75f;
		break;
	default:
		room = 0.1f;
		damp = 0.5f;
		break;
	}
	_reverbModel->setRoomSize(room);
	_reverbModel->setDamp(damp);
	_reverbModel->setDry(1.0f);
	// level sets the wet amount and time the stereo width, both in eighths: the defaults of 3 and
	// 5 give 0.375 and 0.625.
	_reverbModel->setWet(level * 0.125f);
	_reverbModel->setWidth(time * 0.125f);
}

bool Synthesizer::refreshSystem() {
	const uint8 *sys = _mem + kMemSystem;
	memset(_chantable, kUnmappedChannel, sizeof(_chantable));
	for (int i = 0; i < kPartCount; i++) {
		uint8 chan = sys[kSysChanAssign + i];
		if (chan == 16) {
			if (_parts[i])
				_parts[i]->stopAll();
		} else if (chan < 16) {
			// When two parts name the same channel, the later one takes it.
			_chantable[chan] = (uint8)i;
		}
		// Channel bytes above 16 leave the part unreachable.
	}

	// 64 gives 440 Hz. A change of 64 steps is 1/24 octave, half a semitone, so 0 gives about
	// 427.5 Hz.
	_tuning = 440.0f * powf(2.0f, (sys[kSysMasterTune] - 64.0f) / 1536.0f);
	printDebug(" Master Tune: %f", (double)_tuning);

	uint8 mode = sys[kSysReverbMode];
	uint8 time = sys[kSysReverbTime];
	uint8 level = sys[kSysReverbLevel];
	printDebug(" Reverb: mode=%d, time=%d, level=%d", mode, time, level);
	report(kReportNewReverbMode, &mode);
	report(kReportNewReverbTime, &time);
	report(kReportNewReverbLevel, &level);
	// The level comes from the system area in both cases; only mode and time can be replaced by
	// the settings.
	if (_settings.useDefaultReverb)
		setReverb(mode, time, level);
	else
		setReverb(_settings.reverbType, _settings.reverbTime, level);

	const uint8 *rset = sys + kSysReserve;
	printDebug(" Partial reserve: 1=%02d 2=%02d 3=%02d 4=%02d 5=%02d 6=%02d 7=%02d 8=%02d Rhythm=%02d",
		rset[0], rset[1], rset[2], rset[3], rset[4], rset[5], rset[6], rset[7], rset[8]);
	int requested = 0;
	for (int i = 0; i < 9; i++)
		requested += rset[i];
	_partialAllocator->setReserve(rset);
	if (requested < kPartialCount)
		printDebug(" (Partial Reserve Table with less than 32 partials reserved!)");
	else if (requested > kPartialCount)
		printDebug(" (Partial Reserve Table with more than 32 partials reserved; the excess is ignored)");

	rset = sys + kSysChanAssign;
	printDebug(" Part assign:     1=%02d 2=%02d 3=%02d 4=%02d 5=%02d 6=%02d 7=%02d 8=%02d Rhythm=%02d",
		rset[0], rset[1], rset[2], rset[3], rset[4], rset[5], rset[6], rset[7], rset[8]);
	printDebug(" Master volume: %d", sys[kSysMasterVol]);
	int vol = sys[kSysMasterVol] > 100 ? 100 : sys[kSysMasterVol];
	// The range 0-100 becomes the 15-bit gain that mixBlock expects: 50 gives 16383.
	_masterVolume = vol * 32767 / 100;

	// Has to follow the tuning computed above, which the tables take as input. This is the only
	// step that can make the method fail.
	if (!_tables->build(this, _pcmWaves, _pcmWaveCount, _settings.sampleRate, _tuning)) {
		report(kReportErrorInit, nullptr);
		return false;
	}
	return true;
}

void Synthesizer::renderBlock(int16 *stream, uint32 frames) {
	PartialAllocator *pa = _partialAllocator;
	pa->ageAll();
	if (_settings.useReverb && _reverbModel) {
		for (int i = 0; i < kPartialCount; i++) {
			// The stream may hold only the partials meant for reverb at this point, because the
			// output of processReplace, dry signal included, overwrites it. The remaining partials
			// are added afterwards and so stay dry.
			if (pa->shouldReverb(i) && pa->produceOutput(i, _partialBuf, frames))
				mixBlock(stream, _partialBuf, frames * 2, _masterVolume);
		}
		for (uint32 m = 0; m < frames; m++) {
			_sndbufl[m] = stream[m * 2] / 32767.0f;
			_sndbufr[m] = stream[m * 2 + 1] / 32767.0f;
		}
		// Runs even when no partial contributed to the block, so that the tail can fade out.
		_reverbModel->processReplace(_sndbufl, _sndbufr, _outbufl, _outbufr, frames);
		for (uint32 m = 0; m < frames; m++) {
			stream[m * 2] = floatToSample(_outbufl[m]);
			stream[m * 2 + 1] = floatToSample(_outbufr[m]);
		}
		for (int i = 0; i < kPartialCount; i++) {
			if (!pa->shouldReverb(i) && pa->produceOutput(i, _partialBuf, frames))
				mixBlock(stream, _partialBuf, frames * 2, _masterVolume);
		}
	} else {
		for (int i = 0; i < kPartialCount; i++) {
			if (pa->produceOutput(i, _partialBuf, frames))
				mixBlock(stream, _partialBuf, frames * 2, _masterVolume);
		}
	}
	// The alreadyOutputed flags last for one block, so they are cleared after its last
	// produceOutput call.
	pa->clearAlreadyOutputed();
}

void Synthesizer::render(int16 *stream, uint32 frames) {
	// mixBlock adds to the stream, so it has to start at zero; this also gives silence when the
	// synthesizer is closed or idle.
	memset(stream, 0, (size_t)frames * 2 * sizeof(int16));
	if (!_isOpen || !_isEnabled)
		return;
	while (frames > 0) {
		// 10000 frames are rendered as blocks of 4096, 4096 and 1808. Since renderBlock ages the
		// partials once per block, such a call adds 3 to their ages.
		uint32 n = frames > kMaxRenderFrames ? (uint32)kMaxRenderFrames : frames;
		renderBlock(stream, n);
		stream += n * 2;
		frames -= n;
	}
}

} // End of namespace MT32Emu
