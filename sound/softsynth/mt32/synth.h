// The MT-32 emulator's front end: set-up, ROMs, parameter memory, input and rendering.
#ifndef MT32EMU_SYNTH_H
#define MT32EMU_SYNTH_H

#include "common/types.h"
#include "sound/softsynth/mt32/file.h"
#include "sound/softsynth/mt32/structures.h"
#include "sound/softsynth/mt32/tables.h"

#include <cstdarg>

#if defined(__GNUC__)
#define PELLMAR_MT32_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define PELLMAR_MT32_PRINTF(f, a)
#endif

namespace MT32Emu {

class Part;
class PartialAllocator;
struct MemRegion;
class ReverbModel;

// Report types sent to the report callback.
enum ReportType {
	kReportErrorControlROM = 1,  // no valid control ROM
	kReportErrorPCMROM = 2,      // no valid PCM ROM
	kReportErrorInit = 3,        // building the tables failed
	kReportProgressInit = 4,     // data: const float * 0.0-1.0; non-zero answer stops
	kReportLCDMessage = 9,       // data: const char * text written to the display
	kReportDevReset = 10,
	kReportDevReconfig = 11,     // system area written
	kReportNewReverbMode = 12,   // data: const uint8 *
	kReportNewReverbTime = 13,
	kReportNewReverbLevel = 14
};

typedef int (*ReportCallback)(void *userData, int type, const void *data);
typedef void (*DebugPrintCallback)(void *userData, const char *fmt, va_list list);
// mode is File::kOpenModeRead or kOpenModeWrite; returns none on failure.
typedef File *(*OpenFileCallback)(void *userData, const char *filename, int mode);
typedef void (*CloseFileCallback)(void *userData, File *file);

struct SynthesizerSettings {
	int32 sampleRate;            // output rate in Hz
	bool useReverb;
	bool useDefaultReverb;       // mode and time from the system area, not the next two
	uint8 reverbType;            // 0-3
	uint8 reverbTime;            // 0-7
	uint8 reverbLevel;           // kept, unused: the level comes from the system area
	const char *baseDir;         // prefix of file names without an open-file callback; copied
	void *userData;              // passed to every callback
	ReportCallback report;
	DebugPrintCallback printDebug;
	OpenFileCallback openFile;
	CloseFileCallback closeFile;
};

// Control ROM layout chosen by the identification text.
struct ControlROMMap {
	uint16 idPos;
	const char *idText;          // 20 characters between two 0 bytes
	uint16 pcmTable;
	uint16 pcmCount;
	uint16 timbreAMap;
	uint16 timbreAOffset;
	uint16 timbreBMap;
	uint16 timbreBOffset;
	uint16 timbreRMap;
	uint16 timbreRCount;
	uint16 rhythmSettings;
	uint16 rhythmSettingsCount;
	uint16 reserveSettings;
	uint16 panSettings;
	uint16 programSettings;
};

enum {
	kControlROMSize = 65536,
	kMT32PCMSamples = 262144,
	kCM32LPCMSamples = 524288,
	kMaxPCMWaves = 256,
	kChanTableSize = 32,
	kUnmappedChannel = 0xFF
};

class Synthesizer {
public:
	Synthesizer();
	~Synthesizer();

	// Loads the ROMs and builds the tables; false (after a report for missing ROMs) on failure.
	bool open(const SynthesizerSettings &settings);
	void close();
	bool isOpen() const { return _isOpen; }

	// A packed short message: status in bits 0-7, data bytes in bits 8-15 and 16-23.
	void playMessage(uint32 msg);
	// A complete message from 0xF0 to 0xF7.
	void playSysex(const uint8 *sysex, uint32 len);
	// The bytes between 0xF0 and 0xF7.
	void playSysexWithoutFraming(const uint8 *sysex, uint32 len);
	// The bytes after the 4-byte Roland header: address, data, checksum.
	void playSysexWithoutHeader(uint8 device, uint8 command, const uint8 *sysex, uint32 len);
	// A data-set body (address and data) for unit 0-15 (a channel) or 16.
	void writeSysex(uint8 unit, const uint8 *sysex, uint32 len);
	// A request body; requests are not answered.
	void readSysex(uint8 unit, const uint8 *sysex, uint32 len);

	// Writes frames interleaved stereo frames at the opening rate.
	void render(int16 *stream, uint32 frames);

	// The Roland checksum of len bytes, starting from initial.
	static uint8 calcChecksum(const uint8 *data, uint32 len, uint8 initial);
	// Decodes one 16-bit PCM ROM word (first byte in the high half) into a sample.
	static int16 decodePCMWord(uint16 word);
	// Adds a partial's stereo block, scaled by the master volume, saturating.
	static void mixBlock(int16 *stream, const int16 *block, uint32 samples, int32 masterVolume);

	// Services of the emulator's own parts.
	void printDebug(const char *fmt, ...) PELLMAR_MT32_PRINTF(2, 3);
	int report(int type, const void *data);
	File *openFile(const char *filename, File::OpenMode mode);
	void closeFile(File *file);

	// State, read by the parts, the partials and the tests.
	const uint8 *memory() const { return _mem; }
	uint8 *memory() { return _mem; }
	const LookupTables &tables() const { return *_tables; }
	PartialAllocator *partialAllocator() { return _partialAllocator; }
	Part *part(int i) { return (i >= 0 && i < kPartCount) ? _parts[i] : nullptr; }
	const int16 *pcmROM() const { return _pcmROM; }
	uint32 pcmROMSize() const { return _pcmROMSize; }
	const PCMWave *pcmWaves() const { return _pcmWaves; }
	uint32 pcmWaveCount() const { return _pcmWaveCount; }
	uint32 pcmWaveLayoutCount() const { return _controlROMMap ? _controlROMMap->pcmCount : 0; }
	int32 masterVolume() const { return _masterVolume; }
	float tuning() const { return _tuning; }
	bool isEnabled() const { return _isEnabled; }
	// The part (0-8) listening on a MIDI channel 0-15, or kUnmappedChannel.
	uint8 channelPart(uint8 channel) const { return _chantable[channel & 0x0F]; }
	const SynthesizerSettings &settings() const { return _settings; }
	ReverbModel *reverbModel() { return _reverbModel; }

	// The timbre-memory bytes of a timbre number 0-255.
	const uint8 *timbre(int num) const { return _mem + kMemTimbres + (num & 0xFF) * kTimbreMemSize; }

private:
	bool loadControlROM(const char *filename);
	bool loadPCMROM(const char *filename);
	bool initTimbres(uint16 mapAddress, uint16 offset, int startTimbre);
	bool initRhythmTimbres(uint16 mapAddress, uint16 count);
	void initPCMList(uint16 mapAddress, uint16 count);
	bool refreshSystem();
	void setReverb(uint8 mode, uint8 time, uint8 level);
	void writeMemory(const MemRegion &region, uint32 offset, const uint8 *data, uint32 len);
	void renderBlock(int16 *stream, uint32 frames);

	bool _isOpen;
	bool _isEnabled;
	SynthesizerSettings _settings;
	char *_baseDir;

	uint8 _controlROM[kControlROMSize];
	const ControlROMMap *_controlROMMap;
	int16 *_pcmROM;
	uint32 _pcmROMSize;
	PCMWave *_pcmWaves;
	uint32 _pcmWaveCount;

	LookupTables *_tables;
	uint8 _chantable[kChanTableSize];
	uint8 _mem[kMemorySize];
	uint8 _resetMem[kMemorySize];

	ReverbModel *_reverbModel;
	PartialAllocator *_partialAllocator;
	Part *_parts[kPartCount];

	float _tuning;
	int32 _masterVolume;          // 0-32767

	int16 _partialBuf[kMaxRenderFrames * 2];
	float _sndbufl[kMaxRenderFrames];
	float _sndbufr[kMaxRenderFrames];
	float _outbufl[kMaxRenderFrames];
	float _outbufr[kMaxRenderFrames];
};

} // End of namespace MT32Emu

#endif
