// Sound resources as the data files hold them: the rendition that suits the music driver
// is picked and stored, the Macintosh and small-header AdLib music converted to MIDI.
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/util.h"
#include "scumm/debugger.h"
#include "scumm/file.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/vars.h"
#include "sound/mididrv.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Scumm {

namespace sound_resource {

const uint32 kTagMIDI = 0x4D494449, kTagIMUS = 0x694D5553, kTagSOU = 0x534F5520, kTagMac0 = 0x4D616330,
             kTagFMUS = 0x464D5553;

// The biggest sound a data file can hand us; larger sizes are damage, not music.
const uint32 kMaxSoundSize = 64 * 1024 * 1024;

// What is left of the data file from its position.
uint32 bytesLeft(BaseScummFile &f) {
	uint32 pos = f.pos(), size = f.size();
	return pos < size ? size - pos : 0;
}

// Reads n bytes into a new resource; fatal when the file holds fewer.
byte *readInto(ScummEngine *vm, int type, int idx, uint32 alloc, uint32 n) {
	BaseScummFile &f = *vm->_fileHandle;
	// alloc may exceed n, for forms stored longer than what is read from the file; the bytes after
	// n are not filled here.
	if (n > bytesLeft(f) || n > alloc || alloc > kMaxSoundSize)
		error("Sound %d is damaged: %u bytes asked at offset %u of %s, which holds %u", idx, n, f.pos(), f.name(),
		      f.size());
	byte *ptr = vm->res.createResource(type, idx, alloc);
	if (n && f.read(ptr, n) != n) {
		vm->res.nukeResource(type, idx);
		error("Cannot read sound %d", idx);
	}
	return ptr;
}

// n bytes from the file's position into a copy of the converter's own; fatal when short.
std::vector<byte> readCopy(BaseScummFile &f, uint32 n, int idx) {
	if (n > bytesLeft(f) || n > kMaxSoundSize)
		error("Sound %d is damaged: %u bytes asked at offset %u of %s, which holds %u", idx, n, f.pos(), f.name(),
		      f.size());
	// At least one byte long, so its size may differ from n; callers pass n on to the converter
	// separately.
	std::vector<byte> buf(n ? n : 1);
	if (f.read(buf.data(), n) != n)
		error("Cannot read sound %d", idx);
	return buf;
}

// Sets the sound's room offset to 0xFFFFFFFF and returns 0, the callers' result for a sound that
// has nothing the driver can play; no resource is created.
int noRendition(ScummEngine *vm, int type, int idx) {
	vm->res.roomoffs[type][idx] = 0xFFFFFFFF;
	return 0;
}

// ---- the converted MIDI resources ----

const byte kAdlibTemplate[95] = {
	0x00, 0xF0, 0x14, 0x7D, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x07, 0x0F, 0x00, 0x00, 0x08, 0x00,
	0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0xF7,
	0x00, 0xF0, 0x41, 0x7D, 0x10, 0x00, 0x01,
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	0x00, 0x00, 0xF7,
	0x00, 0xB0, 0x07, 0x64
};
const byte kLoopCommand[22] = {
	0x00, 0xF0, 0x13, 0x7D, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
	0x00, 0x00, 0x00, 0x01, 0x00, 0xF7
};
// Starts at the status byte, with no delta time, unlike kLoopCommand: convertADResource puts it
// where it cuts an event off, and that event's delta time stays.
const byte kSongEnd[21] = {
	0xF0, 0x13, 0x7D, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
	0x00, 0x0A, 0x00, 0x00, 0xF7
};
const byte kEndOfTrack[5] = { 0x00, 0xFF, 0x2F, 0x00, 0x00 };

// Builds a converted resource in memory: a 46-byte header from the constructor, then a tempo and
// events in playing order, and last store, which fills the size fields at 4 and 42, since the
// length is not known earlier. Events need their delta time written first, by delta or as raw
// bytes.
class MidiWriter {
public:
	explicit MidiWriter(const char *tag) {
		_out.resize(46);
		memcpy(&_out[0], tag, 4);
		memcpy(&_out[8], "MDhd", 4);
		WRITE_BE_UINT32(&_out[12], 8);
		memcpy(&_out[24], "MThd", 4);
		WRITE_BE_UINT32(&_out[28], 6);
		static const byte format[6] = { 0x00, 0x00, 0x00, 0x01, 0x01, 0xE0 };
		memcpy(&_out[32], format, 6);
		memcpy(&_out[38], "MTrk", 4);
	}
	// The MIDI tempo event, in microseconds per quarter note; t must fit in 24 bits, as the three
	// bytes written hold no more.
	void tempo(uint32 t) {
		static const byte ev[4] = { 0x00, 0xFF, 0x51, 0x03 };
		bytes(ev, 4);
		put(t >> 16);
		put(t >> 8);
		put(t);
	}
	void put(uint32 b) { _out.push_back((::byte)b); }
	void bytes(const ::byte *p, size_t n) { _out.insert(_out.end(), p, p + n); }
	// A MIDI variable-length number, seven bits a byte with the high bit set on all but the last.
	// The bytes are gathered low first and written in reverse: 200 gives 0x81 0x48. Five bytes
	// hold any 32-bit value.
	void delta(uint32 value) {
		::byte buf[5];
		int n = 0;
		buf[n++] = value & 0x7F;
		while (value >>= 7)
			buf[n++] = 0x80 | (value & 0x7F);
		while (n--)
			put(buf[n]);
	}
	size_t size() const { return _out.size(); }
	::byte *at(size_t pos) { return &_out[pos]; }
	void truncate(size_t size) { _out.resize(size); }
	// The resource, with both size fields set to its real length.
	void store(ScummEngine *vm, int type, int idx) {
		uint32 len = (uint32)_out.size();
		WRITE_BE_UINT32(&_out[4], len);
		WRITE_BE_UINT32(&_out[42], len);
		::byte *ptr = vm->res.createResource(type, idx, len);
		memcpy(ptr, _out.data(), len);
	}

private:
	std::vector<::byte> _out;
};

struct Mac0Instrument {
	char tag[5];
	byte program;
	int transpose;
};

const Mac0Instrument kMac0Instruments[] = {
	{ "ORGA", 17, 0 }, { "PLUC", 45, 0 }, { "VIBE", 11, 0 }, { "PIPE", 19, 0 }, { "BONG", 115, 0 },
	{ "MARI", 12, 0 }, { "STRI", 48, 0 }, { "SHAK", 77, 0 }, { "TROM", 57, -12 }, { "HARM", 22, 0 },
	{ "HORN", 60, 0 }, { "PANP", 75, 0 }, { "WHIS", 76, 0 }, { "BASS", 35, -24 }
};

// The 22 nibbles of an AdLib instrument's registers, bytes 30 to 51 of the template.
void instrumentNibbles(byte *out, const byte *instr) {
	// Bytes 0 and 1 of the instrument are absent: for effects they hold the frequency, which
	// convertADResource turns into a note. An inverted byte of 0x3F becomes 0xC0 and is written as
	// 0x0C, 0x00.
	static const struct { byte index; bool invert; } kOrder[11] = {
		{ 3, false }, { 4, false }, { 5, true }, { 6, true }, { 7, false }, { 8, false },
		{ 9, false }, { 10, true }, { 11, true }, { 12, false }, { 2, false }
	};
	for (int i = 0; i < 11; i++) {
		byte b = instr[kOrder[i].index];
		if (kOrder[i].invert)
			b ^= 0xFF;
		out[2 * i] = b >> 4;
		out[2 * i + 1] = b & 0x0F;
	}
}

// convertEnvelopeFlags doubles a nibble to index this, so it uses the even entries, 0 to 30.
const uint16 kEnvelopeTicks[32] = {
	1, 2, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 21, 24, 30,
	36, 50, 64, 82, 100, 136, 160, 192, 240, 276, 340, 460, 600, 860, 1200, 1600
};

// Semitone of a frequency 128..255 within its octave.
byte semitoneOf(int f) {
	// The runs are consecutive and add up to 128, so each f from 128 to 255 falls in one. For 150
	// the index is 22; less 4, 7 and 9 it leaves 2, inside the run of semitone 9.
	static const struct { byte semitone, count; } kRuns[] = {
		{ 6, 4 }, { 7, 7 }, { 8, 9 }, { 9, 9 }, { 10, 9 }, { 11, 10 }, { 12, 10 },
		{ 13, 11 }, { 14, 12 }, { 15, 13 }, { 16, 13 }, { 17, 14 }, { 18, 7 }
	};
	int i = f - 128;
	for (const auto &run : kRuns) {
		if (i < run.count)
			return run.semitone;
		i -= run.count;
	}
	return 18;
}

} // End of namespace sound_resource

using namespace sound_resource;

// Reads the outer header and the first inner one, 16 bytes, then chooses by the inner tag. The
// branches seek from there, back over 8 bytes when the inner header belongs to the stored sound.
// Returns 1 with a resource made, 0 when nothing there suits the driver; damage is fatal.
int ScummEngine::readSoundResource(int type, int idx) {
	BaseScummFile &f = *_fileHandle;
	debugChannel(DEBUG_RESOURCE, "readSoundResource(%d)", idx);
	if (bytesLeft(f) < 16)
		error("Sound %d is damaged: its header lies past the end of %s", idx, f.name());
	uint32 start = f.pos();
	f.readUint32BE();
	uint32 total = f.readUint32BE();
	uint32 basetag = f.readUint32BE();
	uint32 basesize = f.readUint32BE();
	debugChannel(DEBUG_RESOURCE, "  basetag: %s, total_size=%d", tagToString(basetag), (int)total);
	const bool speaker = _musicDriver == kMidiDriverPCSpeaker || _musicDriver == kMidiDriverPCjr;
	// The outer size, where a rendition uses it, must hold its header and fit the file.
	auto checkTotal = [&]() {
		// total counts the outer 8-byte header, and 8 bytes of what follows have been read
		// already, hence the + 8. A total of 100 needs 84 bytes still ahead.
		if (total < 8 || total - 8 > bytesLeft(f) + 8)
			error("Sound %d is damaged: size %u at offset %u of %s", idx, total, start, f.name());
	};

	if (basetag == kTagMIDI || basetag == kTagIMUS) {
		if (speaker)
			return noRendition(this, type, idx);
		f.seek(-8, SEEK_CUR);
		if (basesize > kMaxSoundSize)
			error("Sound %d is damaged: size %u", idx, basesize);
		readInto(this, type, idx, basesize + 8, basesize + 8);
		return 1;
	}

	if (basetag == kTagSOU) {
		int bestPri = -1;
		uint32 bestPos = 0, bestSize = 0;
		uint32 walked = 0;
		// Each sub-block gets a priority and the highest wins; on a tie the first one stays. With
		// the AdLib driver, ADL at 10 beats ROL and GMD; with others its 1 loses to every other
		// known tag. TOWS and SBL come before all of these.
		while (walked < basesize) {
			if (bytesLeft(f) < 8)
				break;
			uint32 pos = f.pos();
			uint32 tag = f.readUint32BE();
			uint32 size = f.readUint32BE();
			if (basesize - walked < 8 || size > basesize - walked - 8) {
				warning("Sound %d: sub-block %s of %u bytes runs past its container", idx, tagToString(tag), size);
				break;
			}
			int pri = -1;
			switch (tag) {
			case 0x544F5753: pri = 16; break; // TOWS
			case 0x53424C20: pri = 15; break; // SBL
			case 0x41444C20: pri = _musicDriver == kMidiDriverAdlib ? 10 : 1; break; // ADL
			case 0x524F4C20: pri = _nativeMT32Mode ? 5 : 3; break; // ROL
			case 0x474D4420: pri = 4; break; // GMD
			case 0x414D4920: pri = 3; break; // AMI
			case 0x4D414320: pri = 2; break; // MAC
			default: break;
			}
			if (speaker)
				pri = -1;
			debugChannel(DEBUG_RESOURCE, "    tag: %s, total_size=%d, pri=%d", tagToString(tag), (int)size, pri);
			if (pri > bestPri) {
				bestPri = pri;
				bestPos = pos;
				bestSize = size;
			}
			walked += size + 8;
			f.seek(size, SEEK_CUR);
			if (f.hasIoError())
				break;
		}
		// A seek past the end may have set the error flag; it is cleared so that going back to the
		// chosen block works.
		f.clearIoError();
		if (bestPri == -1)
			return noRendition(this, type, idx);
		f.seek(bestPos, SEEK_SET);
		readInto(this, type, idx, bestSize + 8, bestSize + 8);
		return 1;
	}

	if (basetag == kTagMac0) {
		checkTotal();
		f.seek(-8, SEEK_CUR);
		uint32 n = total - 8;
		std::vector<byte> buf = readCopy(f, n, idx);
		convertMac0Resource(type, idx, buf.data(), (int)n);
		return 1;
	}

	if (basetag == 0x4D616331 || basetag == 0x52494646 || basetag == 0x44494749 || basetag == 0x54414C4B ||
	    basetag == 0x48534844 || basetag == 0x43726561 || basetag == 0x460E200D) {
		checkTotal();
		f.seek(-8, SEEK_CUR);
		readInto(this, type, idx, total, MIN<uint32>(total - 8, bytesLeft(f)));
		return 1;
	}

	// The sound is a stub that names a separate file: two blocks follow, a header to skip and the
	// file name, each with a size that counts its own 8 bytes. The named file's contents become
	// the resource.
	if (basetag == kTagFMUS) {
		debugChannel(DEBUG_SOUND, "Found base tag FMUS in sound %d, size %d", idx, (int)total);
		debugChannel(DEBUG_SOUND, "It was at position %d", (int)f.pos());
		f.readUint32BE();
		uint32 headerSize = f.readUint32BE();
		if (headerSize < 8 || headerSize - 8 > bytesLeft(f))
			error("Sound %d is damaged: FMUS header of %u bytes", idx, headerSize);
		f.seek(headerSize - 8, SEEK_CUR);
		f.readUint32BE();
		uint32 nameSize = f.readUint32BE();
		if (nameSize < 8 || nameSize - 8 > bytesLeft(f) || nameSize - 8 > 255)
			error("Sound %d is damaged: FMUS file name of %u bytes", idx, nameSize);
		char name[256];
		uint32 len = nameSize - 8;
		f.read(name, len);
		name[len] = 0;
		for (uint32 i = 0; i < len; i++) {
			if (name[i] == ' ' || name[i] == 0) {
				name[i] = 0;
				break;
			}
		}
		debug(1, "FMUS file %s", name);
		// The name comes from the data: only a plain name of the game folder.
		if (!name[0] || strchr(name, '/') || strchr(name, '\\') || strchr(name, ':') || !strcmp(name, "..") ||
		    !strcmp(name, "."))
			error("Can't open music file %s*", name);
		Common::File music;
		if (!music.open(name, Common::File::kFileReadMode))
			error("Can't open music file %s*", name);
		uint32 fileSize = music.size();
		if (fileSize < 8)
			error("Music file %s is damaged: %u bytes", name, fileSize);
		music.seek(4, SEEK_SET);
		uint32 dmuSize = music.readUint32BE();
		debug(1, "dmu file size %d", (int)dmuSize);
		if (dmuSize > fileSize || dmuSize > kMaxSoundSize)
			error("Music file %s is damaged: it says %u bytes and holds %u", name, dmuSize, fileSize);
		music.seek(0, SEEK_SET);
		byte *ptr = res.createResource(type, idx, dmuSize);
		if (music.read(ptr, dmuSize) != dmuSize) {
			res.nukeResource(type, idx);
			error("Cannot read music file %s", name);
		}
		music.close();
		return 1;
	}

	// Byte-swaps the inner word: this kind has no inner tag but a little-endian size there, equal
	// to total - 8. With total 0x108, bytes 00 01 00 00 read as 0x10000 and swap to 0x100, a
	// match. It is stored whole, outer header included.
	uint32 leTag = ((basetag & 0xFF) << 24) | ((basetag & 0xFF00) << 8) | ((basetag >> 8) & 0xFF00) | (basetag >> 24);
	if (total >= 8 && leTag == total - 8) {
		checkTotal();
		f.seek(start, SEEK_SET);
		if (total > bytesLeft(f))
			error("Sound %d is damaged: size %u at offset %u of %s", idx, total, start, f.name());
		readInto(this, type, idx, total, total);
		return 1;
	}
	error("Unrecognized base tag 0x%08x in sound %d", basetag, idx);
	return 0;
}

// Notes where the AD, WA and RO parts lie, then picks one for the driver: AD for AdLib, converted
// to MIDI, WA for the speaker drivers, stored from its header on, and otherwise RO if there is
// one. Sizes are checked while searching, so an AD or WA part that does not fit counts as absent.
int ScummEngine::readSoundResourceSmallHeader(int type, int idx) {
	BaseScummFile &f = *_fileHandle;
	debug(4, "readSoundResourceSmallHeader(%d)", idx);
	const uint32 start = f.pos();
	const uint32 avail = bytesLeft(f);

	if (_gameId == GID_LOOM && _gamePlatform == Common::kPlatformPC && VAR_SOUNDCARD != 0xFF &&
	    VAR(VAR_SOUNDCARD) == 4) {
		if (avail < 6)
			error("Sound %d is damaged: its header lies past the end of %s", idx, f.name());
		uint32 size = f.readUint16LE();
		f.seek(4, SEEK_CUR);
		if (size < 4 || size - 4 > bytesLeft(f))
			error("Sound %d is damaged: size %u at offset %u of %s", idx, size, start, f.name());
		byte *ptr = res.createResource(type, idx, size + 2);
		ptr[0] = 'R';
		ptr[1] = 'O';
		if (f.read(ptr + 2, size - 4) != size - 4) {
			res.nukeResource(type, idx);
			error("Cannot read sound %d", idx);
		}
		return 1;
	}

	// Where each rendition starts (its header) and its size, header included; 0 when absent.
	uint32 adOffs = 0, adSize = 0, waOffs = 0, waSize = 0, roOffs = 0, roSize = 0;
	bool haveAD = false, haveWA = false, haveRO = false;
	const bool oldBundle = (_gameFeatures & GF_OLD_BUNDLE) != 0;
	if (oldBundle) {
		if (avail < 2)
			error("Sound %d is damaged: its header lies past the end of %s", idx, f.name());
		waSize = f.readUint16LE();
		waOffs = start;
		haveWA = waSize >= 2 && waSize <= avail;
		if (haveWA && _gamePlatform != Common::kPlatformAtariST && _gamePlatform != Common::kPlatformMacintosh &&
		    avail - waSize >= 2) {
			f.seek(start + waSize, SEEK_SET);
			adSize = f.readUint16LE();
			adOffs = start + waSize;
			haveAD = adSize >= 4 && adSize <= avail - waSize;
		}
	} else {
		if (avail < 6)
			error("Sound %d is damaged: its header lies past the end of %s", idx, f.name());
		uint32 total = f.readUint32LE();
		uint16 tag = f.readUint16LE();
		if (total < 6 || total > avail) {
			warning("Sound %d is damaged: size %u at offset %u of %s", idx, total, start, f.name());
			total = avail;
		}
		debug(4, "  tag='%c%c', size=%d", tag & 0xFF, tag >> 8, (int)total);
		if (tag == 0x4F52) { // "RO"
			haveRO = true;
			roOffs = start;
			roSize = total;
		} else {
			uint32 pos = 6;
			while (pos + 6 <= total) {
				f.seek(start + pos, SEEK_SET);
				uint32 size = f.readUint32LE();
				uint16 sub = f.readUint16LE();
				debug(4, "  tag='%c%c', size=%d", sub & 0xFF, sub >> 8, (int)size);
				if (sub == 0x4F53) { // "SO": its children follow in line
					pos += 6;
					continue;
				}
				// A size below 6 could stall the walk, as pos moves on by it. Parts found before a
				// bad one are still used.
				if (size < 6 || size > total - pos) {
					warning("Sound %d: part '%c%c' of %u bytes runs past its container", idx, shownByte(sub & 0xFF), shownByte(sub >> 8),
					        size);
					break;
				}
				if (sub == 0x4441 && !haveAD) { // "AD"
					haveAD = true;
					adOffs = start + pos;
					adSize = size;
				} else if (sub == 0x4157 && !haveWA) { // "WA"
					haveWA = true;
					waOffs = start + pos;
					waSize = size;
				}
				pos += size;
			}
		}
	}

	if (_musicDriver == kMidiDriverAdlib && haveAD) {
		uint32 skip = oldBundle ? 4 : 6;
		if (adSize < skip)
			return noRendition(this, type, idx);
		uint32 n = adSize - skip;
		f.seek(adOffs + skip, SEEK_SET);
		std::vector<byte> buf = readCopy(f, n, idx);
		convertADResource(type, idx, buf.data(), (int)n);
		return 1;
	}
	if ((_musicDriver == kMidiDriverPCSpeaker || _musicDriver == kMidiDriverPCjr) && haveWA) {
		// The stored form runs 6 bytes past the part in the newer layout; the file may end first.
		uint32 n = oldBundle ? waSize : waSize + 6;
		f.seek(waOffs, SEEK_SET);
		readInto(this, type, idx, n, MIN<uint32>(n, bytesLeft(f)));
		return 1;
	}
	if (haveRO) {
		f.seek(roOffs + 4, SEEK_SET);
		readInto(this, type, idx, roSize - 4, roSize - 4);
		return 1;
	}
	return noRendition(this, type, idx);
}

// Three "Chan" blocks, after 36 bytes that are skipped, become channels 0 to 2 of one MIDI track.
// The blocks are checked first, then merged by time. A block is an 8-byte header, a 4-character
// instrument, 4-byte notes and 12 closing bytes.
void ScummEngine::convertMac0Resource(int type, int idx, byte *src, int size) {
	if (!src || size < 36)
		error("Mac0 music %d is damaged: %d bytes", idx, size);
	const byte *end = src + size;
	const byte *ptr = src + 36;
	const byte *data[3];
	uint32 len[3];
	byte program[3];
	int transpose[3];
	uint32 trailer = 0;
	for (int c = 0; c < 3; c++) {
		if (end - ptr < 12 || memcmp(ptr, "Chan", 4))
			error("Mac0 music %d is damaged: channel %d has no \"Chan\" block", idx, c);
		uint32 blockSize = READ_BE_UINT32(ptr + 4);
		if (blockSize < 24 || blockSize > (uint32)(end - ptr))
			error("Mac0 music %d is damaged: channel %d claims %u bytes", idx, c, blockSize);
		char tag[5];
		memcpy(tag, ptr + 8, 4);
		tag[4] = 0;
		const Mac0Instrument *instr = nullptr;
		for (const Mac0Instrument &i : kMac0Instruments) {
			if (!memcmp(i.tag, tag, 4))
				instr = &i;
		}
		if (!instr)
			error("Unknown Mac0 instrument %s found", tag);
		program[c] = instr->program;
		transpose[c] = instr->transpose;
		data[c] = ptr + 12;
		// The 12 bytes before and 12 after the notes are taken off, and the rest is rounded down
		// to whole notes: 66 gives 42, then 40, or ten notes.
		len[c] = (blockSize - 24) & ~3u;
		if (c == 2)
			trailer = READ_BE_UINT32(ptr + blockSize - 8);
		ptr += blockSize;
	}
	if (ptr >= end || *ptr != 0x09)
		error("Mac0 music %d is damaged: no end byte after its channels", idx);

	MidiWriter out("GMD ");
	out.tempo(0x037914);
	for (int c = 0; c < 3; c++) {
		out.put(0x00);
		out.put(0xC0 + c);
		out.put(program[c]);
	}

	// countdown holds the ticks from the last written event to each channel's next one. A note is
	// visited twice, to start and to end it, and the channel with the lowest count goes next, the
	// lower number on a tie.
	uint16 countdown[3] = { 1, 1, 1 };
	bool sounding[3] = { false, false, false };
	uint32 pos[3] = { 0, 0, 0 };
	while (true) {
		int c = -1;
		for (int i = 0; i < 3; i++) {
			if (pos[i] < len[i] && (c < 0 || countdown[i] < countdown[c]))
				c = i;
		}
		if (c < 0)
			break;
		const byte *note = data[c] + pos[c];
		uint16 duration = READ_BE_UINT16(note);
		int key = note[2] + transpose[c];
		int velocity = note[3] * 127 / 100;
		key = CLIP(key, 0, 127);
		velocity = MIN(velocity, 127);
		// A note value of 0 or 1 is a rest. It writes nothing and takes no time off the counters,
		// so its length is carried into the channel's next delta time.
		if (note[2] > 1) {
			out.delta(countdown[c]);
			out.put((sounding[c] ? 0x80 : 0x90) + c);
			out.put(key);
			out.put(velocity);
			uint16 step = countdown[c];
			// A finished channel's count may wrap here; the search above ignores it.
			for (int i = 0; i < 3; i++)
				countdown[i] -= step;
		}
		if (!sounding[c]) {
			countdown[c] += duration;
			sounding[c] = true;
		} else {
			pos[c] += 4;
			sounding[c] = false;
		}
	}
	if (trailer == 0x4C6F6F70) // "Loop"
		out.bytes(kLoopCommand, sizeof(kLoopCommand));
	out.bytes(kEndOfTrack, sizeof(kEndOfTrack));
	out.store(this, type, idx);
}

// Fills 18 template bytes from a 5-byte envelope and returns its length in ticks. With the top
// flag bit clear it writes nothing, so the template's bytes stay, and returns -1.
int ScummEngine::convertEnvelopeFlags(byte *out, const byte *src) {
	const byte f = src[0];
	if (!(f & 0x80))
		return -1;
	const int type = f & 7;
	int t1 = 2 * (src[1] >> 4);
	int t2 = 2 * (src[2] >> 4);
	int t3 = 2 * (src[3] >> 4) + ((f & 0x40) ? 0x80 : 0);
	int t4 = 2 * (src[3] & 15);
	int l1, l2;
	if (type == 0) {
		l1 = (src[1] & 15) + 39;
		l2 = (src[2] & 15) + 39;
	} else {
		l1 = 2 * (src[1] & 15) + 31;
		l2 = 2 * (src[2] & 15) + 31;
	}
	const int l3 = 31;
	// Type 7 has no entry of its own: it plays as the plainest envelope, like type 0.
	static const byte kTypes[8] = { 0, 2, 3, 4, 8, 9, 0, 0 };
	if (type == 6) {
		out[0] = 0;
	} else {
		out[0] = (f >> 4) & 0x0B;
		out[1] = kTypes[type];
	}
	out[2] = out[3] = 0;
	const int values[7] = { t1, l1, t2, l2, t3, t4, l3 };
	for (int i = 0; i < 7; i++) {
		out[4 + 2 * i] = (byte)((values[i] >> 4) & 0x0F);
		out[5 + 2 * i] = (byte)(values[i] & 0x0F);
	}
	// Nibbles 1, 2, 3 and 4 index entries 2, 4, 6 and 8: 4 + 6 + 8 + 10 = 28 ticks. The hold in
	// src[4] can raise that but not lower it: 0x23 gives 2 * 118 + 3 * 8 = 260.
	int duration = kEnvelopeTicks[t1] + kEnvelopeTicks[t2] + kEnvelopeTicks[t3 & 0x7F] + kEnvelopeTicks[t4];
	if (f & 0x20) {
		int held = (src[4] >> 4) * 118 + (src[4] & 15) * 8;
		if (duration < held)
			duration = held;
	}
	return duration;
}

// Byte 2 tells the two forms apart. 0x80 marks music, which already holds MIDI events and gets a
// new header and its instruments put in front; anything else is an effect, whose streams, three at
// most, are turned into notes.
void ScummEngine::convertADResource(int type, int idx, byte *src, int size) {
	const uint32 n = size > 0 ? (uint32)size : 0;
	if (n < 3)
		error("AdLib sound %d is damaged: %u bytes", idx, n);

	if (src[2] == 0x80) {
		// 147 is 19 bytes plus eight instruments of 16; the events start there, so this one test
		// covers the reads of all the instruments.
		if (n < 147)
			error("AdLib music %d is damaged: %u bytes", idx, n);
		MidiWriter out("ADL ");
		uint32 ticks = src[3] ? src[3] : 1;
		uint32 speed;
		if (_gameId == GID_INDY3)
			speed = 129894240 / ticks;
		else if (_gameId == GID_LOOM)
			speed = 60000000 / ticks;
		else
			speed = 128000000 / ticks;
		debugChannel(DEBUG_SOUND, "  ticks = %d, speed = %ld", (int)ticks, (long)speed);
		out.tempo(speed);
		int count = MIN<int>(src[10], 8);
		for (int i = 0; i < count; i++) {
			const byte *instr = src + 19 + 16 * i;
			int channel = src[11 + i] - 1;
			if (instr[13])
				debug(1, "Sound %d instrument %d uses percussion", idx, i);
			debug(1, "Sound %d: instrument %d on channel %d.", idx, i, channel);
			if (channel < 0 || channel >= 16)
				continue;
			byte tmpl[95];
			memcpy(tmpl, kAdlibTemplate, sizeof(tmpl));
			tmpl[5] += channel;
			tmpl[28] += channel;
			tmpl[92] += channel;
			instrumentNibbles(tmpl + 30, instr);
			out.bytes(tmpl, sizeof(tmpl));
		}
		// 0x81 0x20 is a delta time of 160 ticks, so the bytes copied from 147 on must begin with
		// an event and not with a delta time of their own.
		out.put(0x81);
		out.put(0x20);
		size_t events = out.size();
		out.bytes(src + 147, n - 147);
		if (src[4] == 0) {
			size_t found = 0;
			for (size_t p = events; p + 1 < out.size(); p++) {
				if (*out.at(p) == 0xFF && *out.at(p + 1) == 0x2F) {
					found = p;
					break;
				}
			}
			if (found) {
				out.truncate(found);
				out.bytes(kSongEnd, sizeof(kSongEnd));
			} else {
				warning("AdLib music %d has no end of track", idx);
			}
		}
		out.bytes(kEndOfTrack, sizeof(kEndOfTrack));
		out.store(this, type, idx);
		return;
	}

	MidiWriter out("ASFX");
	out.tempo(0x3DF03C);
	// The channel streams: where each starts.
	uint32 streamPos[3];
	int numStreams = 0;
	uint32 p = 2;
	bool listEnded = false;
	// Finds where each stream starts by stepping over its records, 15 bytes for an instrument and
	// 11 for a note. Any other byte, or a record cut short, ends the stream; 0xFF ends the list as
	// well.
	while (numStreams < 3 && !listEnded && p < n) {
		streamPos[numStreams++] = p;
		while (p < n) {
			byte b = src[p];
			if (b == 1 && n - p >= 15) {
				p += 15;
			} else if (b == 2 && n - p >= 11) {
				p += 11;
			} else {
				p++;
				if (b == 0xFF)
					listEnded = true;
				break;
			}
		}
	}

	int32 time[3];
	byte instrument[3][14];
	int note[3];
	uint32 last = 0;
	for (int c = 0; c < 3; c++) {
		time[c] = c < numStreams ? 0 : -1;
		memset(instrument[c], 0, sizeof(instrument[c]));
		note[c] = -1;
	}
	while (true) {
		int c = -1;
		for (int i = 0; i < 3; i++) {
			if (time[i] != -1 && (c < 0 || time[i] < time[c]))
				c = i;
		}
		if (c < 0)
			break;
		// A channel's last note ends before its next record is read, at the time its length set.
		// This also silences the note when the stream is over.
		if (note[c] >= 0) {
			out.delta((uint32)time[c] - last);
			last = (uint32)time[c];
			out.put(0x80 + c);
			out.put(note[c]);
			out.put(0);
			note[c] = -1;
		}
		uint32 &q = streamPos[c];
		byte ev = q < n ? src[q] : 0;
		if (ev == 1 && n - q >= 15) {
			memcpy(instrument[c], src + q + 1, 14);
			q += 15;
		} else if (ev == 2 && n - q >= 11) {
			byte tmpl[95];
			memcpy(tmpl, kAdlibTemplate, sizeof(tmpl));
			tmpl[5] += c;
			tmpl[28] += c;
			tmpl[92] += c;
			instrumentNibbles(tmpl + 30, instrument[c]);
			int d1 = convertEnvelopeFlags(tmpl + 52, src + q + 1);
			int d2 = convertEnvelopeFlags(tmpl + 70, src + q + 6);
			debugChannel(DEBUG_SOUND, "delays: %d / %d", d1, d2);
			// The shorter envelope sets the length: 28 when they give 260 and 28. With d2 missing
			// d1 counts, and with d1 missing the note has no length.
			int length = (d2 >= 0 && d2 < d1) ? d2 : d1;
			if (length == -1)
				length = 0;
			out.delta((uint32)time[c] - last);
			last = (uint32)time[c];
			// The first template byte is its delta time, just written by out.delta, so it is left
			// out.
			out.bytes(tmpl + 1, sizeof(tmpl) - 1);

			int f = instrument[c][0] | ((instrument[c][1] & 3) << 8);
			if (f == 0)
				f = 128;
			int octave = (instrument[c][1] >> 2) & 7;
			// The shift applies the octave, and each halving on the way back to 128..255 adds 12.
			// Register bytes 0x57 and 0x11 give f 343 and octave 4: 343 << 5 is 10976, halved six
			// times to 171, so key is -11 + 72 + 11 = 72.
			f <<= (octave + 1);
			int key = -11;
			while (f > 255) {
				key += 12;
				f >>= 1;
			}
			// A frequency that stays below 128 has no table entry and gives 0, which the clip
			// below raises to 1.
			key = f >= 128 ? key + semitoneOf(f) : 0;
			debugChannel(DEBUG_SOUND, "Freq: %d (%x) Note: %d", f, f, key);
			key = CLIP(key, 1, 127);
			debugChannel(DEBUG_SOUND, "Note: %d", key);
			out.put(0x00);
			out.put(0x90 + c);
			out.put(key);
			out.put(63);
			note[c] = key;
			time[c] += length;
			q += 11;
		} else {
			time[c] = -1;
		}
	}
	out.bytes(kEndOfTrack, sizeof(kEndOfTrack));
	out.store(this, type, idx);
}

} // End of namespace Scumm
