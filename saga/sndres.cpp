// Sound-effect and voice samples: finding, decoding and timing them.
#include "saga/sndres.h"

#include "common/debug.h"
#include "common/stream.h"
#include "common/util.h"
#include "saga/game.h"
#include "saga/rscfile.h"
#include "saga/saga.h"
#include "saga/sound.h"
#include "sound/adpcm.h"
#include "sound/audiostream.h"
#include "sound/voc.h"
#include "sound/wave.h"

#include <cstdlib>
#include <cstring>

namespace Saga {

namespace {

// ITE's effects by number: {resource, volume}.
const FxTableEntry kIteFxTable[63] = {
	{ 14, 127 }, { 15, 127 }, { 16, 63 }, { 16, 26 }, { 17, 64 }, { 18, 84 }, { 19, 64 }, { 20, 64 },
	{ 21, 64 }, { 21, 40 }, { 22, 64 }, { 23, 64 }, { 24, 64 }, { 25, 64 }, { 51, 32 }, { 27, 42 },
	{ 27, 32 }, { 28, 64 }, { 29, 84 }, { 30, 64 }, { 30, 26 }, { 31, 64 }, { 32, 127 }, { 33, 32 },
	{ 34, 84 }, { 35, 84 }, { 36, 84 }, { 37, 127 }, { 38, 127 }, { 39, 127 }, { 40, 127 }, { 41, 127 },
	{ 42, 26 }, { 43, 96 }, { 44, 64 }, { 45, 96 }, { 46, 42 }, { 47, 96 }, { 48, 127 }, { 49, 64 },
	{ 50, 96 }, { 51, 32 }, { 52, 32 }, { 53, 127 }, { 54, 64 }, { 55, 53 }, { 57, 64 }, { 58, 64 },
	{ 59, 64 }, { 60, 64 }, { 61, 64 }, { 62, 64 }, { 63, 64 }, { 64, 64 }, { 65, 64 }, { 66, 64 },
	{ 67, 64 }, { 68, 64 }, { 69, 64 }, { 70, 64 }, { 71, 64 }, { 72, 64 }, { 73, 64 }
};

const uint32 kShortenHeaderSize = 36;

byte *copyOf(const byte *data, size_t size) {
	// At least one byte is requested, since malloc(0) may return null and would be mistaken for a
	// lack of memory. The block is from malloc, so it must be released with free().
	byte *block = (byte *)malloc(size ? size : 1);
	if (!block)
		error("SndRes::load(): not enough memory");
	if (size)
		memcpy(block, data, size);
	return block;
}

} // End of anonymous namespace

// The bank starts at -1 so that setVoiceBank(0) in the body does not take bank 0 for already set.
// ITE then copies its built-in effect table, while other games read a list of ids from resource
// 265.
SndRes::SndRes(SagaEngine *vm) : _vm(vm), _sfxContext(nullptr), _voiceContext(nullptr), _voiceBank(-1) {
	_sfxContext = _vm->_resource->findContext(kFileSound);
	if (!_sfxContext)
		error("SndRes::SndRes resource context not found");
	setVoiceBank(0);
	if (_vm->isITE()) {
		_fxTable.assign(kIteFxTable, kIteFxTable + ARRAYSIZE(kIteFxTable));
		return;
	}
	ResourceContext *context = _vm->_resource->findContext(kFileSound);
	if (!context)
		error("Resource::loadGlobalResources() resource context not found");
	byte *data;
	size_t size;
	_vm->_resource->loadResource(context, 265, data, size);
	if (size == 0) {
		free(data);
		error("Sndres::SndRes can't read SfxIDs table");
	}
	// Reads little-endian 16-bit ids: bytes 0x34 0x12 give 0x1234. A single byte left at the end
	// is ignored.
	for (size_t i = 0; i + 2 <= size; i += 2)
		_fxTableIds.push_back((int16)(data[i] | (data[i + 1] << 8)));
	free(data);
}

void SndRes::setVoiceBank(int bank) {
	if (bank == _voiceBank)
		return;
	// Stored before the lookup, so asking again for a bank whose file is absent returns early and
	// does not repeat the warning.
	_voiceBank = bank;
	// IHNM names its banks "voicess.res" and "voices1.res" on; the German and French
	// releases lack bank 4's file, so the banks are taken by name where the game has them.
	char name[16];
	if (bank == 0)
		snprintf(name, sizeof(name), "voicess.res");
	else
		snprintf(name, sizeof(name), "voices%d.res", bank);
	// Either of the two names is enough to show that the game keeps named banks. A bank absent
	// there leaves _voiceContext null, which load() answers with false, so the game goes on
	// without speech.
	bool named = false;
	for (int i = 0; i < 2 && !named; i++)
		named = _vm->_resource->findContextByName(i ? "voices1.res" : "voicess.res") != nullptr;
	if (named) {
		_voiceContext = _vm->_resource->findContextByName(name);
		if (!_voiceContext)
			warning("SndRes::setVoiceBank: no \"%s\", bank %d plays without speech", name, bank);
		return;
	}
	// Without named banks the context is looked up by type and number, and here a missing one ends
	// the program.
	_voiceContext = _vm->_resource->findContext(kFileVoice, bank);
	if (!_voiceContext)
		error("SndRes::SndRes resource context not found");
}

// Fills buffer with the format and samples, or returns false for data it cannot use. With
// onlyHeader the format and size are set but no samples are handed over, which is enough for
// getVoiceLength(). Samples handed over are in a block of their own, apart from data.
bool SndRes::decode(const byte *data, size_t size, const GameSoundInfo &info, bool onlyHeader, SoundBuffer &buffer) {
	buffer = SoundBuffer();
	buffer.isBigEndian = info.isBigEndian;
	// The declared type is a starting point; a "Creative" or "RIFF" mark at the start of the data
	// outranks it. The length test keeps the comparison inside short data.
	int type = info.resourceType;
	if (size >= 8 && !memcmp(data, "Creative", 8))
		type = kSoundVOC;
	else if (size >= 8 && !memcmp(data, "RIFF", 4))
		type = kSoundWAV;
	switch (type) {
	case kSoundPCM:
		buffer.frequency = (uint16)info.frequency;
		buffer.sampleBits = info.sampleBits;
		buffer.stereo = info.stereo;
		buffer.isSigned = info.isSigned;
		buffer.size = (uint32)size;
		if (!onlyHeader)
			buffer.buffer = copyOf(data, size);
		break;
	case kSoundVOX: {
		buffer.frequency = (uint16)info.frequency;
		buffer.sampleBits = 16;
		buffer.stereo = info.stereo;
		buffer.isSigned = true;
		buffer.isBigEndian = false;
		// Each byte holds two 4-bit samples and each becomes 16 bits, so 100 bytes give 200
		// samples and 400 bytes.
		buffer.size = (uint32)size * 4;
		if (!onlyHeader) {
			Common::MemoryReadStream stream(data, (uint32)size);
			ADPCMInputStream adpcm(&stream, (uint32)size, kOkiAdpcm, 2, 0);
			const int samples = (int)size * 2;
			// Empty data still gets two bytes, so that null means a failed allocation.
			int16 *pcm = (int16 *)malloc(samples ? samples * 2 : 2);
			if (!pcm)
				error("SndRes::load(): not enough memory");
			const int decoded = samples ? adpcm.readBuffer(pcm, samples) : 0;
			if (decoded != samples) {
				free(pcm);
				error("SndRes::load() wrong VOX output size");
			}
			// Little-endian bytes, as the flags will say.
			byte *out = (byte *)pcm;
			// Rewritten in place: each value is read before its own two bytes are stored, so no
			// later sample is disturbed. The result is the same whatever the byte order of the
			// machine.
			for (int i = 0; i < samples; i++) {
				const uint16 v = (uint16)pcm[i];
				out[2 * i] = (byte)(v & 0xFF);
				out[2 * i + 1] = (byte)(v >> 8);
			}
			buffer.buffer = out;
		}
		break;
	}
	case kSoundVOC: {
		// The VOC reader ends the program on a broken signature: refuse it here.
		if (size < 19 || memcmp(data, "Creative Voice File", 19))
			return false;
		Common::MemoryReadStream stream(data, (uint32)size);
		int vocSize = 0, rate = 0;
		byte *samples = loadVOCFromStream(stream, vocSize, rate);
		if (!samples)
			return false;
		buffer.frequency = (uint16)rate;
		buffer.sampleBits = 8;
		buffer.stereo = false;
		buffer.isSigned = false;
		buffer.size = (uint32)vocSize;
		// The size and rate come from the reader together with the samples, so even a header
		// request decodes the file and then frees the block.
		if (onlyHeader)
			free(samples);
		else
			buffer.buffer = samples;
		break;
	}
	case kSoundWAV: {
		Common::MemoryReadStream stream(data, (uint32)size);
		int wavSize = 0, rate = 0;
		byte flags = 0;
		if (!getWavInfo(stream, wavSize, rate, flags))
			return false;
		// The header's own sample form: an 8-bit file is not read as 16-bit samples.
		buffer.frequency = (uint16)rate;
		buffer.sampleBits = (flags & kRaw16Bits) ? 16 : 8;
		buffer.stereo = (flags & kRawStereo) != 0;
		buffer.isSigned = !(flags & kRawUnsigned);
		buffer.isBigEndian = false;
		// The stream now stands at the sample data. The header's size is capped by what is left:
		// 5000 claimed with 3000 present gives 3000, so the copy stays inside data.
		const uint32 left = (uint32)(size - stream.pos());
		buffer.size = MIN<uint32>((uint32)wavSize, left);
		if (!onlyHeader)
			buffer.buffer = copyOf(data + stream.pos(), buffer.size);
		break;
	}
	case kSoundShorten:
		// A sample shorter than its header has nothing to play.
		if (size < kShortenHeaderSize)
			return false;
		buffer.frequency = (uint16)info.frequency;
		buffer.sampleBits = info.sampleBits;
		buffer.stereo = info.stereo;
		buffer.isSigned = info.isSigned;
		// The size check above keeps this unsigned subtraction from wrapping round. 1000 bytes
		// leave 964 after the header.
		buffer.size = (uint32)(size - kShortenHeaderSize);
		if (!onlyHeader)
			buffer.buffer = copyOf(data + kShortenHeaderSize, buffer.size);
		break;
	default:
		error("SndRes::load Unknown sound type");
	}
	// An odd size is rounded down, 1001 to 1000, for each format; the allocated block keeps its
	// length.
	buffer.size &= ~1u;
	return true;
}

// Fetches a resource, settles its format and decodes it. False covers a number out of range, a
// null context such as an absent voice bank, and data that decode() refuses, so callers need one
// test.
bool SndRes::load(ResourceContext *context, int resourceId, SoundBuffer &buffer, bool onlyHeader) {
	// Sample numbers come from scripts and tables: one past the file is no sample.
	if (resourceId < 0 || !context || (uint32)resourceId >= context->count)
		return false;
	byte *data;
	size_t size;
	_vm->_resource->loadResource(context, (uint32)resourceId, data, size);
	// The format follows the kind of file the resource is in, unless a patch describes its own,
	// which then takes precedence.
	const GameSoundInfo *info = (context->fileType & kFileVoice) ? _vm->getSpeechInfo() : _vm->getSfxInfo();
	const ResourceData &resource = context->table[resourceId];
	if (resource.patchData && resource.patchData->patchDescription && resource.patchData->patchDescription->soundInfo)
		info = resource.patchData->patchDescription->soundInfo;
	const bool result = info && decode(data, size, *info, onlyHeader, buffer);
	// The raw data can go whatever the result, as decode() gives out samples in a separate block.
	free(data);
	return result;
}

void SndRes::playSound(int resourceId, int volume, bool loop) {
	debug(4, "SndRes::playSound %i", resourceId);
	SoundBuffer buffer;
	// A sound that cannot be loaded costs a warning and silence, not the game.
	if (!load(_sfxContext, resourceId, buffer, false)) {
		warning("Failed to load sound");
		return;
	}
	_vm->_sound->playSound(buffer, volume, loop);
}

void SndRes::playVoice(int resourceId) {
	debug(4, "SndRes::playVoice %i", resourceId);
	SoundBuffer buffer;
	if (!load(_voiceContext, resourceId, buffer, false)) {
		warning("Failed to load voice");
		return;
	}
	_vm->_sound->playVoice(buffer);
}

// Gives the playing time in milliseconds, or -1 if there is no such voice or its rate is 0, which
// would divide by zero. 44100 bytes of 16-bit mono at 22050 Hz give 1000.
int SndRes::getVoiceLength(int resourceId) {
	SoundBuffer buffer;
	if (!load(_voiceContext, resourceId, buffer, true) || buffer.frequency == 0)
		return -1;
	// Bytes are turned into sample frames by halving for 16-bit and again for stereo. A double
	// keeps the fraction of a second until the final cast.
	double length = buffer.size;
	if (buffer.sampleBits == 16)
		length /= 2;
	if (buffer.stereo)
		length /= 2;
	return (int)(length / buffer.frequency * 1000.0);
}

// On false, resource and volume are left untouched, so the caller must test the result before
// using them.
bool SndRes::fxEntry(int n, int &resource, int &volume) const {
	if (n < 0 || n >= (int)_fxTable.size())
		return false;
	resource = _fxTable[n].resource;
	volume = _fxTable[n].volume;
	return true;
}

// Replaces the whole table. Each entry is four bytes, a little-endian resource and volume: 0E 00
// 7F 00 becomes {14, 127}. A tail shorter than four bytes is ignored.
void SndRes::setFxTable(const byte *data, size_t size) {
	_fxTable.clear();
	for (size_t i = 0; i + 4 <= size; i += 4)
		_fxTable.push_back({ (int16)(data[i] | (data[i + 1] << 8)), (int16)(data[i + 2] | (data[i + 3] << 8)) });
}

} // End of namespace Saga
