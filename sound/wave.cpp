// The RIFF WAVE header reader and the WAV stream factory.
#include "sound/wave.h"

#include "common/debug.h"
#include "common/stream.h"
#include "sound/adpcm.h"
#include "sound/audiostream.h"

#include <cstdlib>
#include <cstring>

namespace {

enum {
	kWavePCM = 1,
	kWaveIMAADPCM = 17
};

uint32 bytesLeft(const Common::SeekableReadStream &stream) {
	const uint32 pos = stream.pos();
	const uint32 size = stream.size();
	return size > pos ? size - pos : 0;
}

} // End of anonymous namespace

bool getWavInfo(Common::SeekableReadStream &stream, int &size, int &rate, byte &flags, uint16 *wavType, int *blockAlign_) {
	const uint32 initialPos = stream.pos();
	byte buf[4];

	// "RIFF", uint32 RIFF length, "WAVE", "fmt ", uint32 fmt length.
	if (stream.read(buf, 4) != 4 || memcmp(buf, "RIFF", 4)) {
		warning("getWavInfo: No 'RIFF' header");
		return false;
	}
	const uint32 riffLength = stream.readUint32LE();

	if (stream.read(buf, 4) != 4 || memcmp(buf, "WAVE", 4)) {
		warning("getWavInfo: No 'WAVE' header");
		return false;
	}
	if (stream.read(buf, 4) != 4 || memcmp(buf, "fmt ", 4)) {
		warning("getWavInfo: No 'fmt' header");
		return false;
	}
	const uint32 fmtLength = stream.readUint32LE();
	if (fmtLength < 16) {
		warning("getWavInfo: 'fmt' header is too short");
		return false;
	}

	// fmt chunk: uint16 format tag, uint16 channels, uint32 samples per second,
	// uint32 average bytes per second, uint16 block align, uint16 bits per sample.
	const uint16 type = stream.readUint16LE();
	const uint16 numChannels = stream.readUint16LE();
	const uint32 samplesPerSec = stream.readUint32LE();
	const uint32 avgBytesPerSec = stream.readUint32LE();
	const uint16 blockAlign = stream.readUint16LE();
	const uint16 bitsPerSample = stream.readUint16LE();

	if (wavType)
		*wavType = type;
	if (blockAlign_)
		*blockAlign_ = blockAlign;

	if (type != kWavePCM && type != kWaveIMAADPCM) {
		warning("getWavInfo: only PCM or IMA ADPCM data is supported (type %d)", type);
		return false;
	}

	if (blockAlign != (uint32)numChannels * bitsPerSample / 8)
		debug(0, "getWavInfo: blockAlign is invalid");
	if ((uint32)blockAlign * samplesPerSec != avgBytesPerSec)
		debug(0, "getWavInfo: avgBytesPerSec is invalid");

	rate = (int)samplesPerSec;
	flags = 0;
	if (bitsPerSample == 8)
		flags |= kRawUnsigned;
	else if (bitsPerSample == 16)
		flags |= (kRaw16Bits | kRawLittleEndian);
	else if (bitsPerSample == 4 && type == kWaveIMAADPCM)
		flags |= (kRaw16Bits | kRawLittleEndian);
	else {
		warning("getWavInfo: unsupported bitsPerSample %d", bitsPerSample);
		return false;
	}

	if (numChannels == 2)
		flags |= kRawStereo;
	else if (numChannels != 1) {
		warning("getWavInfo: unsupported number of channels %d", numChannels);
		return false;
	}

	// The walk ends at the end of the RIFF chunk or of the stream, whichever is first.
	uint64 end = (uint64)initialPos + riffLength + 8;
	if (end > stream.size())
		end = stream.size();

	// A chunk of odd length is followed by a pad byte.
	uint64 skip = (uint64)(fmtLength - 16) + (fmtLength & 1);
	for (;;) {
		if (skip > 0x7FFFFFFF || skip > bytesLeft(stream) || (uint64)stream.pos() + skip + 8 > end) {
			warning("getWavInfo: Can't find 'data' chunk");
			return false;
		}
		stream.seek((int32)skip, SEEK_CUR);

		if (stream.read(buf, 4) != 4) {
			warning("getWavInfo: Can't find 'data' chunk");
			return false;
		}
		const uint32 length = stream.readUint32LE();
		if (!memcmp(buf, "data", 4)) {
			uint32 dataSize = length;
			const uint32 left = bytesLeft(stream);
			if (dataSize > left) {
				warning("getWavInfo: 'data' chunk of %u bytes, only %u in the file", dataSize, left);
				dataSize = left;
			}
			if (dataSize > 0x7FFFFFFF)
				dataSize = 0x7FFFFFFF;
			size = (int)dataSize;
			return true;
		}
		skip = (uint64)length + (length & 1);
	}
}

AudioStream *makeWAVStream(Common::SeekableReadStream &stream) {
	int size, rate;
	byte flags;
	uint16 type;
	int blockAlign;

	if (!getWavInfo(stream, size, rate, flags, &type, &blockAlign))
		return 0;

	if (type == kWaveIMAADPCM) {
		const int channels = (flags & kRawStereo) ? 2 : 1;
		if (blockAlign <= 4 * channels) {
			warning("makeWAVStream: IMA ADPCM block size %d is too small", blockAlign);
			return 0;
		}
		return new ADPCMInputStream(&stream, (uint32)size, kMsImaAdpcm, channels, (uint32)blockAlign, rate);
	}

	byte *data = (byte *)malloc(size > 0 ? size : 1);
	if (!data) {
		warning("makeWAVStream: out of memory for %d bytes of sound", size);
		return 0;
	}
	const uint32 got = stream.read(data, (uint32)size);
	return makeRawMemoryStream(rate, flags | kRawAutoFree, data, got, 0, 0);
}
