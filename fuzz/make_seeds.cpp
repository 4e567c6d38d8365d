// Writes the fuzz targets' starting inputs: files made by the program's own writers and the
// tests' builders, and slices of the freeware games' files where they are at hand.
//
// usage: fuzz_seeds OUTDIR [GAMESDIR]   (OUTDIR/<target>/<seed> for each target below)
#include "common/bytereader.h"
#include "common/config-file.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "common/savefile.h"
#include "sky/cpt_builder.h"
#include "sky/music_builder.h"
#include "sky/rnc_writer.h"
#include "sound/midi_fixtures.h"
#include "sound/sound_fixtures.h"
#include "support/bad_text.h"
#include "seeds.h"
#ifdef SEEDS_WITH_QUEEN
#include "queen/queen_fixture.h"
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

using SoundTest::putLE16;
using SoundTest::putLE32;

using FuzzSeeds::Seeds;

// Seeds above this size make every run slower (libFuzzer's longest input follows them).
const size_t kMaxSeed = 16 * 1024;

std::string g_scratch;

std::string bytes(const MidiTest::Bytes &b) {
	return std::string(b.begin(), b.end());
}

std::string readFile(const std::string &path, size_t offset = 0, size_t length = std::string::npos) {
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return std::string();
	in.seekg((std::streamoff)offset);
	std::string s;
	if (length == std::string::npos) {
		s.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	} else {
		s.resize(length);
		in.read(&s[0], (std::streamsize)length);
		s.resize((size_t)in.gcount());
	}
	return s;
}

// A file made by an outside tool from a short test signal; empty when the tool is missing.
std::string encoded(const std::string &name, const std::function<bool(const std::string &)> &make) {
	const std::string path = g_scratch + "/" + name;
	std::string s = make(path) ? readFile(path) : std::string();
	remove(path.c_str());
	return s;
}

std::string soxed(const std::string &name, const std::string &wav, const std::string &options) {
	return encoded(name, [&](const std::string &path) {
		const std::string src = path + ".src.wav";
		const bool ok = SoundTest::writeBytes(src, wav) && SoundTest::runTool("sox '" + src + "' " + options + " '" + path + "'");
		remove(src.c_str());
		return ok;
	});
}

// --- text files ------------------------------------------------------------------

const char kConfigText[] =
	"# written by hand\n"
	"[pellmar]\n"
	"gfx_mode=2x\n"
	"  music_volume = 192 \r\n"
	"\n"
	"# the first game\n"
	"[sky]\n"
	"description=Beneath a Steel Sky\r"
	"path=/games/sky\n"
	"savepath=\n"
	"[]\n"
	"[queen]\n"
	"talkspeed=60\n";

// The tests' hostile texts, cut short: a few kilobytes of each kind show its trouble.
void addBadTexts(Seeds &out) {
	for (const TestSupport::BadText &t : TestSupport::badTextInputs()) {
		std::string name = "bad-" + t.name;
		for (char &c : name) {
			if (!isalnum((unsigned char)c))
				c = '-';
		}
		out.push_back({ name, t.data.substr(0, 4096) });
	}
}

// Korean GUI font files: a header (2 unused bytes, glyph width and height) and glyph rows;
// the seeds hold the first glyphs only, a short file being valid (the rest are blank).
Seeds korfontSeeds() {
	auto font = [](int width, int height, int glyphs) {
		std::string s = {'\0', '\0', (char)width, (char)height};
		const int row = (width + 7) / 8;
		for (int g = 0; g < glyphs; g++)
			for (int y = 0; y < height; y++)
				for (int b = 0; b < row; b++)
					s += (char)(((g * 37 + y * 11 + b * 5) & 0xFF) | (y == 0 ? 0x81 : 0));
		return s;
	};
	return {
		{ "12x12.fnt", font(12, 12, 300) },
		{ "16x16.fnt", font(16, 16, 100) },
		{ "9x10.fnt", font(9, 10, 60) },
		{ "header-only.fnt", font(12, 12, 0) },
		{ "empty-glyphs.fnt", font(0, 0, 4) },
	};
}

Seeds configSeeds() {
	Seeds out = { { "hand", kConfigText } };
	// The program's own writer: what flushToDisk leaves behind.
	const std::string path = g_scratch + "/pellmar.ini";
	remove(path.c_str());
	Common::ConfigManager config;
	config.loadConfigFile(path.c_str());
	config.set("music_volume", "192", Common::ConfigManager::kApplicationDomain);
	config.setBool("fullscreen", true, Common::ConfigManager::kApplicationDomain);
	config.setActiveDomain("sky");
	config.set("path", "/games/sky");
	config.setInt("sfx_volume", 100);
	config.setActiveDomain("queen");
	config.set("description", "Flight of the Amazon Queen");
	config.flushToDisk();
	out.push_back({ "flushed", readFile(path) });
	remove(path.c_str());
	addBadTexts(out);
	return out;
}

Seeds iniSeeds() {
	Seeds out = { { "hand", std::string("(a comment of the other kind)\n") + kConfigText } };
	const std::string path = g_scratch + "/written.ini";
	Common::ConfigFile ini;
	ini.setKey("volume", "music", "200");
	ini.setKey("Name", "Section-2", "two words");
	ini.setKey("empty", "Section-2", "");
	if (ini.saveToFile(path.c_str()))
		out.push_back({ "written", readFile(path) });
	remove(path.c_str());
	addBadTexts(out);
	return out;
}

// --- save files ------------------------------------------------------------------

std::string gzipped(const std::string &data) {
	const std::string path = g_scratch + "/save.gz";
	Common::GzipSaveFile *f = Common::GzipSaveFile::openForWriting(path.c_str());
	if (!f)
		return std::string();
	f->write(data.data(), (uint32)data.size());
	const bool ok = f->finalize();
	delete f;
	std::string s = ok ? readFile(path) : std::string();
	remove(path.c_str());
	return s;
}

Seeds saveSeeds() {
	// A save game's shape: a header with a name and a version, then tables of numbers.
	std::string save = "SAVE";
	putLE32(save, 2);
	save += std::string("slot one") + std::string(24, '\0');
	for (int i = 0; i < 600; ++i)
		putLE16(save, (uint16)(i * 7919));
	const std::string gz = gzipped(save);
	return {
		{ "save", gz },
		{ "empty", gzipped("") },
		{ "plain", save },
		{ "truncated", gz.substr(0, gz.size() / 2) },
		{ "no-trailer", gz.substr(0, gz.size() - 4) },
	};
}

// --- sound files -----------------------------------------------------------------

std::string wave(uint16 type, uint16 channels, uint32 rate, uint16 blockAlign, uint16 bits, const std::string &data) {
	std::string s = "RIFF";
	putLE32(s, (uint32)(36 + data.size()));
	s += "WAVEfmt ";
	putLE32(s, 16);
	putLE16(s, type);
	putLE16(s, channels);
	putLE32(s, rate);
	putLE32(s, rate * blockAlign);
	putLE16(s, blockAlign);
	putLE16(s, bits);
	s += "data";
	putLE32(s, (uint32)data.size());
	return s + data;
}

std::string imaBlock(int16 predictor, byte index, size_t codes, uint32 seed) {
	std::string b;
	putLE16(b, (uint16)predictor);
	b += (char)index;
	b += '\0';
	return b + SoundTest::randomBytes(codes, seed);
}

Seeds wavSeeds() {
	const std::string mono = SoundTest::wavFile(SoundTest::makeSignal(8000, 1, 0.05), 8000, 1);
	const std::string stereo = SoundTest::wavFile(SoundTest::makeSignal(11025, 2, 0.02), 11025, 2);
	return {
		{ "pcm16-mono", mono },
		{ "pcm16-stereo", stereo },
		{ "pcm8", wave(1, 1, 11025, 1, 8, SoundTest::randomBytes(300, 1)) },
		{ "ima-mono", wave(17, 1, 22050, 36, 4, imaBlock(100, 10, 32, 2) + imaBlock(-5, 88, 32, 3)) },
		{ "ima-stereo", wave(17, 2, 22050, 72, 4, imaBlock(0, 0, 0, 4) + imaBlock(7, 20, 64, 5)) },
		{ "sox-ima", soxed("ima.wav", mono, "-e ima-adpcm") },
		{ "sox-pcm8", soxed("u8.wav", stereo, "-b 8 -e unsigned") },
	};
}

std::string vocBlock(byte type, const std::string &body) {
	std::string s(1, (char)type);
	s += (char)(body.size() & 0xFF);
	s += (char)((body.size() >> 8) & 0xFF);
	s += (char)((body.size() >> 16) & 0xFF);
	return s + body;
}

Seeds vocSeeds() {
	std::string header = "Creative Voice File\x1a";
	putLE16(header, 26);
	putLE16(header, 0x010A);
	putLE16(header, (uint16)(~0x010A + 0x1234));
	const std::string sound1 = vocBlock(1, std::string("\xa6\x00", 2) + SoundTest::randomBytes(200, 6));
	const std::string sound2 = vocBlock(1, std::string("\x9c\x00", 2) + SoundTest::randomBytes(100, 7));
	std::string count;
	putLE16(count, 3);
	const std::string mono = SoundTest::wavFile(SoundTest::makeSignal(11025, 1, 0.03), 11025, 1);
	return {
		{ "blocks", header + sound1 + sound2 + std::string(1, '\0') },
		{ "repeat", header + vocBlock(6, count) + sound1 + vocBlock(7, "") + std::string(1, '\0') },
		{ "vtlk", "VTLK" + std::string(22, '\x55') + header + sound1 },
		{ "sox", soxed("a.voc", mono, "-b 8 -e unsigned") },
	};
}

Seeds adpcmSeeds() {
	// The target's first three bytes: bit 0 IMA, bit 1 two channels, bit 2 an open-ended
	// size; then the block size, little-endian.
	auto prefix = [](byte flags, uint16 blockAlign) {
		std::string s(1, (char)flags);
		putLE16(s, blockAlign);
		return s;
	};
	return {
		{ "oki", prefix(0, 0) + SoundTest::randomBytes(400, 8) },
		{ "ima-mono", prefix(1, 36) + imaBlock(100, 10, 32, 9) + imaBlock(-300, 60, 32, 10) },
		{ "ima-stereo", prefix(3, 72) + imaBlock(0, 0, 0, 11) + imaBlock(5, 30, 64, 12) },
		{ "ima-open", prefix(5, 20) + imaBlock(1, 1, 16, 13) + imaBlock(2, 2, 5, 14) },
	};
}

// Speech samples of the Queen game's repacked data file: its header holds a table of
// named entries, and with compression type 1 the ".SB" entries are MP3 data.
void addQueenSpeech(Seeds &out, const std::string &games) {
	const std::string path = games + "/queen/queen.1c";
	const std::string head = readFile(path, 0, 15);
	if (head.size() < 15 || head.compare(0, 4, "QTBL") || head[12] != 1)
		return;
	const uint32 count = READ_BE_UINT16(head.data() + 13);
	const std::string table = readFile(path, 15, (size_t)count * 21);
	int taken = 0;
	for (uint32 i = 0; i < table.size() / 21 && taken < 3; ++i) {
		const char *e = table.data() + i * 21;
		const std::string name(e, strnlen(e, 12));
		const uint32 offset = READ_BE_UINT32(e + 13);
		const uint32 size = READ_BE_UINT32(e + 17);
		if (name.size() < 3 || name.compare(name.size() - 3, 3, ".SB"))
			continue;
		const std::string data = readFile(path, offset, size < kMaxSeed ? size : kMaxSeed);
		if (!data.empty()) {
			out.push_back({ "queen-" + name, data });
			taken++;
		}
	}
}

Seeds mp3Seeds(const std::string &games) {
	const std::vector<int16> mono = SoundTest::makeSignal(8000, 1, 0.2);
	const std::vector<int16> stereo = SoundTest::makeSignal(22050, 2, 0.1);
	Seeds out = {
		{ "lame-mono", encoded("a.mp3", [&](const std::string &p) { return SoundTest::encodeMp3(p, mono, 8000, 1, 16); }) },
		{ "lame-stereo", encoded("b.mp3", [&](const std::string &p) { return SoundTest::encodeMp3(p, stereo, 22050, 2, 32); }) },
	};
	addQueenSpeech(out, games);
	return out;
}

Seeds vorbisSeeds() {
	const std::vector<int16> mono = SoundTest::makeSignal(8000, 1, 0.1);
	const std::vector<int16> stereo = SoundTest::makeSignal(11025, 2, 0.05);
	return {
		{ "oggenc-mono", encoded("a.ogg", [&](const std::string &p) { return SoundTest::encodeOgg(p, mono, 8000, 1); }) },
		{ "oggenc-stereo", encoded("b.ogg", [&](const std::string &p) { return SoundTest::encodeOgg(p, stereo, 11025, 2); }) },
	};
}

// --- music -----------------------------------------------------------------------

using MidiTest::Track;

// The MIDI targets' first byte holds the parser switches: each song goes in plain and
// with auto loop and smart jump on.
void addSong(Seeds &out, const std::string &name, const std::string &song) {
	out.push_back({ name, std::string(1, '\0') + song });
	out.push_back({ name + "-loop", std::string(1, '\x03') + song });
}

Seeds smfSeeds() {
	Track melody;
	melody.ev(0, { 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 })
		.ev(0, { 0xC0, 0x05 })
		.ev(0, { 0x90, 60, 100 })
		.ev(96, { 62, 90 })   // running status
		.ev(96, { 0x80, 60, 0 })
		.ev(0, { 0xE0, 0x00, 0x48 })
		.ev(10, { 0xF0, 0x03, 0x41, 0x10, 0xF7 })
		.ev(0, { 0xB0, 0x07, 0x64 })
		.ev(48, { 0x90, 62, 0 })
		.end(10);
	Track bass;
	bass.ev(0, { 0xFF, 0x03, 0x04, 'b', 'a', 's', 's' }).ev(20, { 0x91, 36, 80 }).ev(200, { 0x81, 36, 0 }).end();
	const std::string type1 = bytes(MidiTest::smf(1, 96, { melody, bass }));
	// The RIFF wrapper as the parser takes it: the song right after the RIFF length.
	std::string riff = "RIFF";
	putLE32(riff, (uint32)type1.size());
	riff += type1;
	Seeds out;
	addSong(out, "type0", bytes(MidiTest::smf(0, 120, { melody })));
	addSong(out, "type1", type1);
	addSong(out, "type2", bytes(MidiTest::smf(2, 0xE728, { bass, melody })));
	addSong(out, "riff", riff);
	// A GMF resource: a short header and one track's events without an end.
	addSong(out, "gmf", std::string("GMF\x01\x00\x00\x00", 7) + bytes(melody.bytes()).substr(0, 30));
	return out;
}

Seeds xmidiSeeds() {
	// XMIDI events: delays are bytes below 0x80, note-ons carry a duration.
	const MidiTest::Bytes song = { 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xC0, 0x05, 0x90, 60, 100, 0x60, 0x30,
		0x90, 64, 90, 0x81, 0x00, 0x7F, 0x7F, 0xB0, 0x07, 0x50, 0x10, 0xF0, 0x02, 0x41, 0xF7, 0xFF, 0x2F, 0x00 };
	const MidiTest::Bytes other = { 0x91, 36, 80, 0x40, 0x20, 0xE1, 0x00, 0x40, 0xFF, 0x2F, 0x00 };
	Seeds out;
	addSong(out, "single", bytes(MidiTest::xmidiSingle(song)));
	addSong(out, "directory", bytes(MidiTest::xmidiDirectory({ song, other, song })));
	return out;
}

// --- Beneath a Steel Sky ---------------------------------------------------------

// The freeware release's data disk: the dinner table "sky.dnr" (a count, then 8-byte
// entries: file number, 24-bit position, 24-bit size and flags) and "sky.dsk".
class SkyDisk {
public:
	struct Entry {
		uint16 fileNr;
		uint32 position;
		uint32 flags;
	};
	enum { kFlagNoHeader = 0x400000, kFlagStored = 0x800000, kSizeMask = 0x3FFFFF, kHeaderSize = 22 };

	explicit SkyDisk(const std::string &games) : _dsk(games.empty() ? std::string() : games + "/sky/sky.dsk") {
		if (games.empty())
			return;
		// The real table has about 5,000 entries; more than a megabyte is not one.
		_dnr = readFile(games + "/sky/sky.dnr", 0, 1 << 20);
		Common::ByteReader r((const byte *)_dnr.data(), (uint32)_dnr.size());
		const uint32 count = r.u32le();
		for (uint32 i = 0; i < count && r.remaining() >= 8; i++) {
			Entry e;
			e.fileNr = r.u16le();
			e.position = r.u16le();
			e.position |= (uint32)r.u8() << 16;
			e.flags = r.u16le();
			e.flags |= (uint32)r.u8() << 16;
			if (e.position & 0x800000)
				e.position = (e.position & 0x7FFFFF) * 16;
			_entries.push_back(e);
		}
	}

	const std::vector<Entry> &entries() const { return _entries; }
	const std::string &dnr() const { return _dnr; }
	static uint32 size(const Entry &e) { return e.flags & kSizeMask; }

	// The file as stored, or empty when the disk does not hold all of it.
	std::string read(const Entry &e) const {
		const std::string s = readFile(_dsk, e.position, size(e));
		return s.size() == size(e) ? s : std::string();
	}
	// A stored file that starts with an RNC stream behind its data header.
	static bool packed(const std::string &file) {
		return file.size() > kHeaderSize + 18 && (file[0] & 0x80) && !file.compare(kHeaderSize, 4, "RNC\x01");
	}
	const Entry *find(uint16 fileNr) const {
		for (const Entry &e : _entries) {
			if (e.fileNr == fileNr)
				return &e;
		}
		return nullptr;
	}

private:
	std::string _dsk, _dnr;
	std::vector<Entry> _entries;
};

void putSky24(std::string &s, uint32 v) {
	s += (char)(v & 0xFF);
	s += (char)((v >> 8) & 0xFF);
	s += (char)((v >> 16) & 0xFF);
}

// A dinner table whose files follow it in the same bytes, as the disk target reads them.
std::string skyDiskImage(const std::vector<std::pair<uint16, uint32>> &entries, const std::vector<std::string> &files) {
	std::string table;
	putLE32(table, (uint32)entries.size());
	std::string data;
	const uint32 start = 4 + 8 * (uint32)entries.size();
	for (size_t i = 0; i < entries.size(); i++) {
		putLE16(table, entries[i].first);
		putSky24(table, start + (uint32)data.size());
		putSky24(table, (uint32)files[i].size() | entries[i].second);
		data += files[i];
	}
	return table + data;
}

// Unpacked bytes made of literal runs and back references.
const std::vector<SkyTest::RncWriter::Step> kRncSteps = {
	{ "Beneath a ", 10, 6 }, { "Steel Sky", 3, 12 }, { std::string(40, '\x7f'), 1, 200 }, { "end", 0, 0 }
};

std::vector<byte> rncStream(bool twoBlocks, std::vector<byte> *unpacked = nullptr) {
	SkyTest::RncWriter w;
	std::vector<byte> out;
	w.block(kRncSteps);
	SkyTest::expand(out, kRncSteps);
	if (twoBlocks) {
		const std::vector<SkyTest::RncWriter::Step> more = { { "xy", 2, 30 }, { "z", 0, 0 } };
		w.block(more, true);
		SkyTest::expand(out, more);
	}
	if (unpacked)
		*unpacked = out;
	return w.finish(out);
}

// A data disk file: the 22-byte header (bit 7 of byte 0 marks it packed, bytes 1 and
// 12-13 hold the unpacked size) and its body.
std::string skyFile(bool packed, uint32 unpackedSize, const std::string &body) {
	std::string h(SkyDisk::kHeaderSize, '\0');
	h[0] = packed ? '\x80' : '\x01';
	h[1] = (char)(unpackedSize >> 16);
	h[12] = (char)(unpackedSize & 0xFF);
	h[13] = (char)((unpackedSize >> 8) & 0xFF);
	return h + body;
}

// The packed files of the real disk small enough for a seed, in table order.
std::vector<std::pair<const SkyDisk::Entry *, std::string>> smallPackedFiles(const SkyDisk &disk, size_t count) {
	std::vector<std::pair<const SkyDisk::Entry *, std::string>> out;
	for (const SkyDisk::Entry &e : disk.entries()) {
		if (out.size() >= count)
			break;
		if (SkyDisk::size(e) > 2048)
			continue;
		const std::string f = disk.read(e);
		if (SkyDisk::packed(f))
			out.push_back({ &e, f });
	}
	return out;
}

Seeds skyRncSeeds(const std::string &games) {
	std::vector<byte> unpacked;
	std::vector<byte> bad = rncStream(false, &unpacked);
	bad[12] ^= 0x55; // the packed data's checksum
	// A first block whose tables give some symbols no code.
	SkyTest::RncWriter sparse;
	for (int t = 0; t < 3; t++) {
		sparse.putBits(3, 5);
		sparse.putBits(1, 4);
		sparse.putBits(0, 4);
		sparse.putBits(2, 4);
	}
	sparse.putBits(1, 16);
	sparse.putBits(0, 8);
	Seeds out = {
		{ "one-block", bytes(rncStream(false)) },
		{ "two-blocks", bytes(rncStream(true)) },
		{ "bad-checksum", bytes(bad) },
		{ "sparse-tables", bytes(sparse.finish(std::vector<byte>(4, 'a'))) },
	};
	const SkyDisk disk(games);
	for (const auto &f : smallPackedFiles(disk, 4))
		out.push_back({ "file-" + std::to_string(f.first->fileNr), f.second.substr(SkyDisk::kHeaderSize) });
	return out;
}

Seeds skyDiskSeeds(const std::string &games) {
	std::vector<byte> unpacked;
	const std::string stream = bytes(rncStream(true, &unpacked));
	const uint32 size = (uint32)unpacked.size();
	const std::string plain = skyFile(false, 0, std::string(100, '\x11'));
	const std::string withHeader = skyFile(true, SkyDisk::kHeaderSize + size, stream);
	const std::string withoutHeader = skyFile(true, size, stream);
	// Flagged stored yet packed, as four files of the CD release are.
	const std::string storedPacked = skyFile(true, SkyDisk::kHeaderSize + size, stream);
	Seeds out = {
		{ "files", skyDiskImage({ { 60300, 0 }, { 1, 0 }, { 2, SkyDisk::kFlagNoHeader }, { 3, SkyDisk::kFlagStored } },
		                        { plain, withHeader, withoutHeader, storedPacked }) },
		{ "one-plain", skyDiskImage({ { 5, SkyDisk::kFlagStored } }, { plain }) },
	};
	// The position in 16-byte units (bit 23), pointing at the packed file.
	std::string paged = skyDiskImage({ { 7, 0 } }, { std::string(4, '\0') });
	paged.resize(32, '\0');
	paged += withHeader;
	std::string entry;
	putLE16(entry, 7);
	putSky24(entry, 0x800000 | 2);
	putSky24(entry, (uint32)withHeader.size());
	paged.replace(4, 8, entry);
	out.push_back({ "paged", paged });

	const SkyDisk disk(games);
	if (disk.entries().empty())
		return out;
	// The head of the real table, its count cut to the entries kept.
	const uint32 head = disk.entries().size() < 64 ? (uint32)disk.entries().size() : 64;
	std::string dnr;
	putLE32(dnr, head);
	out.push_back({ "dnr-head", dnr + disk.dnr().substr(4, 8 * head) });
	// A few real files, packed and stored, with their own flags, moved behind the table.
	std::vector<std::pair<uint16, uint32>> entries;
	std::vector<std::string> files;
	for (const auto &f : smallPackedFiles(disk, 4)) {
		entries.push_back({ f.first->fileNr, f.first->flags & ~(uint32)SkyDisk::kSizeMask });
		files.push_back(f.second);
	}
	for (uint16 nr : { 60201, 60607 }) {
		const SkyDisk::Entry *e = disk.find(nr);
		const std::string f = e && SkyDisk::size(*e) <= 2048 ? disk.read(*e) : std::string();
		if (!f.empty()) {
			entries.push_back({ nr, e->flags & ~(uint32)SkyDisk::kSizeMask });
			files.push_back(f);
		}
	}
	if (!files.empty())
		out.push_back({ "real-files", skyDiskImage(entries, files) });
	return out;
}

// A full compact record: its words count up from the seed.
std::vector<uint16> skyRecord(uint16 seed) {
	std::vector<uint16> w(111);
	for (size_t i = 0; i < w.size(); i++)
		w[i] = (uint16)(seed + i);
	w[54] = 0; // megaSet
	return w;
}

Seeds skyCptSeeds() {
	// Lists of 6 and 3: a full record, a turn table, a short compact and a list; links,
	// patches (the target's version 288 applies them), save ids and reset data.
	SkyTest::CptBuilder full({ 6, 3 });
	full.set(1, skyRecord(1000), "foster");
	std::vector<uint16> turns(25);
	for (size_t i = 0; i < turns.size(); i++)
		turns[i] = (uint16)(500 + i);
	full.set(2, turns, "foster_turns", 6);
	full.set(3, { 7, 8, 9 }, "short_one", 4);
	full.set(4096, { 1, 2, 0 }, "a_list", 7);
	full.link(4098, 3, "alias_of_short");
	full.link(5, 0, "named_nothing");
	full.patch(1, 10, { 0xAAAA, 0xBBBB });
	full.patch(3, 0, { 1 });
	full.saveId(1);
	full.saveId(3);
	full.resetData({ 10, 20, 30, 40 }, { { 288, { { 0, 99 } } }, { 372, { { 1, 21 }, { 3, 41 } } } });

	SkyTest::CptBuilder small({ 2 });
	small.set(1, { 1, 2, 3, 4 }, "only", 2);
	small.resetData({ 5 }, { { 372, {} } });

	// Several lists, most slots empty.
	SkyTest::CptBuilder sparse({ 4, 0, 12, 1 });
	sparse.set(0x2005, skyRecord(7), "far");
	sparse.set(0x3000, std::vector<uint16>(32, 3), "turn", 6);
	sparse.link(0x2006, 0x2005, "far_alias");
	sparse.saveId(0x2005);
	sparse.resetData(std::vector<uint16>(20, 0), { { 288, { { 19, 1 } } }, { 372, { { 0, 2 }, { 19, 3 } } } });

	// Reset patches for other versions only.
	SkyTest::CptBuilder otherVersions = small;
	otherVersions.resetData({ 5, 6 }, { { 288, { { 1, 1 } } }, { 368, { { 0, 2 } } } });

	SkyTest::CptBuilder wrongPatch = full;
	wrongPatch.patchSizeDelta = 2;
	return {
		{ "full", full.build() },
		{ "small", small.build() },
		{ "sparse", sparse.build() },
		{ "patch-size", wrongPatch.build() },
		{ "other-versions", otherVersions.build() },
	};
}

// Save blocks for the target's compacts: 101, 102, 191 and 194 full records, 0x1000 a
// 32-word type-6 compact.
std::string skySaveHeader(uint32 revision, uint32 version) {
	std::string s;
	putLE32(s, 0); // the size, set when the block is whole
	putLE32(s, revision);
	putLE32(s, version);
	putLE16(s, 0x1234);
	putLE16(s, 0);
	putLE32(s, 3);  // music
	putLE32(s, 1);  // font
	putLE32(s, 0);  // mouse cursor
	putLE32(s, 1);  // palette compact
	for (int i = 0; i < 838; i++)
		putLE32(s, (uint32)(i % 7 == 0 ? i : 0));
	for (int i = 0; i < 60; i++)
		putLE32(s, i < 3 ? 60000 + i : 0);
	return s;
}

std::string withSize(std::string block) {
	const uint32 size = (uint32)block.size();
	for (int i = 0; i < 4; i++)
		block[i] = (char)(size >> (8 * i));
	return block;
}

// A compact of the older saves: flags, then the optional parts and the fixed runs.
std::string skyOldCompact(uint16 flags) {
	std::string s;
	putLE16(s, flags);
	if (flags & 0x20) {
		putLE16(s, 2);   // graphics type: a program id
		putLE16(s, 77);  // its target
		putLE16(s, 4);   // position
	}
	if (flags & 0x40) {
		putLE16(s, 3);
		for (int i = 0; i < 3; i++)
			putLE16(s, (uint16)(100 + i));
	}
	int words = 5 + 17 + 4;
	if (flags & 1)
		words += 19 + 3 + 1;
	for (int set = 0; set < 4; set++)
		if (flags & (2 << set))
			words += 4;
	for (int i = 0; i < words; i++)
		putLE16(s, (uint16)(i * 3));
	return s;
}

Seeds skySaveSeeds() {
	std::string current = skySaveHeader(6, 372);
	for (int words : { 111, 111, 32, 111, 111 })
		for (int i = 0; i < words; i++)
			putLE16(current, (uint16)(i + 1));
	std::string older = skySaveHeader(5, 372);
	older += skyOldCompact(0x7F) + skyOldCompact(0);
	older += std::string(64, '\x02') + std::string(2 * (3 + 13), '\x03');
	std::string oldShort = skySaveHeader(5, 372) + skyOldCompact(0x21);
	return {
		{ "revision-6", withSize(current) },
		{ "revision-5", withSize(older) },
		{ "revision-5-short", withSize(oldShort) },
		{ "revision-4", withSize(skySaveHeader(4, 372)) },
		{ "other-version", withSize(skySaveHeader(6, 288) + current.substr(3624)) },
		{ "header-only", skySaveHeader(6, 372).substr(0, 12) },
	};
}

// Patches of the running game's data: records of a count of fields (the target's own form),
// spread over the whole range, each field given as a byte.
std::string patchRecords(size_t fields, size_t count, uint32 seed) {
	std::string s;
	for (size_t i = 0; i < count; i++) {
		seed = seed * 1103515245u + 12345u;
		const uint16 at = (uint16)((i * 65536 / count + (seed >> 20)) & 0xFFFF);
		if (fields == 4)
			s += (char)(seed >> 8);
		s += (char)(at >> 8);
		s += (char)(at & 0xFF);
		s += (char)((seed >> 16) & 0x0F);
	}
	return s;
}

// The first room's save block changed in a few places (an even first byte), or a whole block
// (an odd one): the save target's blocks.
Seeds skyRestoreSeeds() {
	Seeds out = {
		{ "patch-one", std::string(1, '\0') + patchRecords(3, 1, 1) },
		{ "patch-some", std::string(1, '\2') + patchRecords(3, 12, 2) },
		{ "patch-many", std::string(1, '\4') + patchRecords(3, 80, 3) },
	};
	for (const auto &block : skySaveSeeds())
		out.push_back({ "block-" + block.first, std::string(1, '\1') + block.second });
	return out;
}

// Patches of the first room's files: which file, where in it, the byte put there.
Seeds skyDataSeeds() {
	return {
		{ "one", patchRecords(4, 1, 4) },
		{ "some", patchRecords(4, 8, 5) },
		{ "many", patchRecords(4, 64, 6) },
	};
}

// A text section: the block lengths from byte 4, the table of text sizes (32 a block)
// at the first word, the bit stream at the second.
std::string skyTextSection(const std::vector<uint16> &blockLengths, const std::vector<byte> &sizes, size_t streamBytes,
                           uint32 seed) {
	const uint32 sizeTable = 4 + 2 * (uint32)blockLengths.size();
	const uint32 bitStream = sizeTable + (uint32)sizes.size();
	std::string s;
	putLE16(s, (uint16)sizeTable);
	putLE16(s, (uint16)bitStream);
	for (uint16 len : blockLengths)
		putLE16(s, len);
	s.append(sizes.begin(), sizes.end());
	return s + SoundTest::randomBytes(streamBytes, seed);
}

Seeds skyTextSeeds(const std::string &games) {
	std::vector<byte> sizes(96);
	for (size_t i = 0; i < sizes.size(); i++)
		sizes[i] = (byte)(i % 5 == 4 ? 0x81 : 6 + i % 9);
	Seeds out = {
		{ "three-blocks", skyTextSection({ 300, 280, 310 }, sizes, 600, 21) },
		{ "one-block", skyTextSection({ 0 }, std::vector<byte>(32, 12), 200, 22) },
		{ "long-texts", skyTextSection({ 2000 }, std::vector<byte>(64, 0xA0), 1200, 23) },
	};
	// The real sections are stored unpacked; any of them can stand as section 0.
	const SkyDisk disk(games);
	int taken = 0;
	for (uint16 nr = 60600; nr < 60624 && taken < 4; nr++) {
		const SkyDisk::Entry *e = disk.find(nr);
		if (!e || SkyDisk::size(*e) > kMaxSeed)
			continue;
		const std::string f = disk.read(*e);
		if (f.empty() || SkyDisk::packed(f))
			continue;
		out.push_back({ "section-" + std::to_string(nr), f });
		taken++;
	}
	return out;
}

Seeds skyMusicSeeds(const std::string &games) {
	// The first byte picks the device (0 AdLib, 1 General MIDI, 2 MT-32, 3 all) and the
	// game version; the second how many pieces are started.
	auto control = [](byte device, byte pieces) { return std::string(1, (char)device) + (char)pieces; };
	const std::vector<SkyTest::MusicFile::Piece> pieces = {
		{ 120, 192, { { 0, 0x80, 0, 60, 100, 20, 0x91 }, { 0, 0x81, 0, 64, 100, 20, 0x91 } } },
		{ 90, 160, { { 0, 0x80, 16, 0x93, 100, 0x7F, 0x91 }, { 0, 0x81, 0, 0x96, 64, 0x7F, 0x91 } } },
		{ 200, 100, { { 30, 0x91 } } },
	};
	SkyTest::MusicFile adlib = SkyTest::MusicFile::adlib();
	adlib.instrument(0, { 0xF0, 0xF0, 0x0F, 0x0F, 0x21, 0x21, 0x00, 0x00, 24, 0x00, 0x00, 0x3F, 0 });
	adlib.instrument(3, { 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 24, 0x01, 31, 63, 0x21 });
	adlib.noteInstrument(60, 3);
	adlib.setPieces(pieces);
	SkyTest::MusicFile midi = SkyTest::MusicFile::midi();
	midi.setPieces(pieces);
	Seeds out = {
		{ "adlib", control(0, 3) + bytes(adlib.data) },
		{ "gm", control(1, 3) + bytes(midi.data) },
		{ "mt32", control(2, 3) + bytes(midi.data) },
		{ "all-devices", control(3, 1) + bytes(midi.data) },
	};
	// Real files of sections 0 to 2: 60200 + 4 * section the MIDI file, + 2 the AdLib one.
	// Section 0's are cut to the seed limit, so their pieces lie past the end; section 2's
	// AdLib file is left out, being too big as well.
	const SkyDisk disk(games);
	for (uint16 nr : { 60200, 60202, 60204, 60206, 60208 }) {
		const SkyDisk::Entry *e = disk.find(nr);
		if (!e)
			continue;
		std::string f = disk.read(*e);
		// Packed music would reach the sequencer unpacked only through the disk.
		if (f.empty() || SkyDisk::packed(f))
			continue;
		f.resize(std::min(f.size(), kMaxSeed - 2));
		const std::string name = "file-" + std::to_string(nr);
		if (nr & 2) {
			out.push_back({ name + "-adlib", control(0, 4) + f });
		} else {
			out.push_back({ name + "-gm", control(1, 4) + f });
			out.push_back({ name + "-mt32", control(2, 4) + f });
		}
	}
	return out;
}

#ifdef SEEDS_WITH_QUEEN
// --- Flight of the Amazon Queen --------------------------------------------------

// The entry table of the real "queen.1c": the 15-byte header, then 21-byte rows.
struct QueenEntry {
	std::string name;
	uint32 offset, size;
};

std::vector<QueenEntry> queenTable(const std::string &games, std::string *header = nullptr) {
	std::vector<QueenEntry> out;
	if (games.empty())
		return out;
	const std::string path = games + "/queen/queen.1c";
	const std::string head = readFile(path, 0, 15);
	if (head.size() < 15 || head.compare(0, 4, "QTBL"))
		return out;
	if (header)
		*header = head;
	const uint32 count = READ_BE_UINT16(head.data() + 13);
	const std::string table = readFile(path, 15, (size_t)count * 21);
	Common::ByteReader r((const byte *)table.data(), (uint32)table.size());
	while (r.remaining() >= 21) {
		char name[13] = {};
		r.bytes(name, 12);
		r.skip(1);
		const uint32 offset = r.u32be();
		const uint32 size = r.u32be();
		out.push_back({ name, offset, size });
	}
	return out;
}

// The smallest real entries with that extension, at least minSize bytes each.
std::vector<std::pair<std::string, std::string>> queenEntries(const std::string &games, const char *ext,
                                                              uint32 minSize, size_t count) {
	const std::string path = games + "/queen/queen.1c";
	std::vector<QueenEntry> table = queenTable(games);
	std::sort(table.begin(), table.end(), [](const QueenEntry &a, const QueenEntry &b) { return a.size < b.size; });
	std::vector<std::pair<std::string, std::string>> out;
	const size_t extLen = strlen(ext);
	for (const QueenEntry &e : table) {
		if (out.size() >= count)
			break;
		if (e.size < minSize || e.size > kMaxSeed || e.name.size() < extLen ||
		    e.name.compare(e.name.size() - extLen, extLen, ext))
			continue;
		const std::string data = readFile(path, e.offset, e.size);
		if (data.size() == e.size)
			out.push_back({ e.name, data });
	}
	return out;
}

// Run-length picture rows, without the picture's header and palette.
std::string queenPictureRows(int w, int h) {
	std::vector<uint8_t> px((size_t)(w * h));
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			px[y * w + x] = (uint8_t)((x / 8 + y) % 3 == 0 ? 0xC5 : x / 4);
	const std::string pcx = QueenTest::makePcx(w, h, px, {});
	return pcx.substr(128, pcx.size() - 128 - 768);
}

Seeds queenBankSeeds(const std::string &games) {
	Seeds out = {
		{ "frames", QueenTest::makeBbk({ { 8, 8, 4, 7, 10 }, { 16, 4, 0, 0, 0 }, { 3, 21, 1, 20, 255 } }) },
		{ "same-frames", QueenTest::sameFrames(6, 12, 10, 100) },
		{ "empty-frame", QueenTest::makeBbk({ { 0, 0, 0, 0, 0 }, { 1, 1, 0, 0, 9 } }) },
		{ "no-frames", QueenTest::makeBbk({}) },
		{ "picture-rows", queenPictureRows(640, 20) },
	};
	for (const auto &e : queenEntries(games, ".BBK", 16, 4))
		out.push_back({ "queen-" + e.first, e.second });
	// A real room picture's rows, as the display decodes them.
	for (const auto &e : queenEntries(games, ".PCX", 128 + 768 + 1, 1))
		out.push_back({ "queen-" + e.first + "-rows", e.second.substr(128, kMaxSeed) });
	return out;
}

// "QUEEN.JAS" of the interview version, whose version text lies early enough for a seed.
std::string interviewJas() {
	std::string jas = QueenTest::makeJas(QueenTest::World(), "PEint").substr(0, 3320);
	jas.resize(3320, '\0');
	return jas + std::string("PEint", 5) + '\0';
}

Seeds queenResourceSeeds(const std::string &games) {
	const std::map<std::string, std::string> entries = {
		{ "QUEEN.JAS", interviewJas() },
		{ "CONTROL.BBK", QueenTest::sameFrames(2, 8, 8, 200) },
		{ "AQ.RL", QueenTest::makeMusicFile(2) },
	};
	std::string shortJas = QueenTest::makeDataFile("CEM10", 1, { { "QUEEN.JAS", std::string(100, 'J') } });
	std::string past = QueenTest::makeDataFile("PEint", 1, entries);
	past.resize(past.size() - 10); // the last entry runs past the end
	Seeds out = {
		{ "interview", QueenTest::makeDataFile("PEint", 1, entries) },
		{ "interview-plain", QueenTest::makeDataFile("PEint", 0, entries) },
		{ "short-jas", shortJas },
		{ "no-jas", QueenTest::makeDataFile("CEM10", 1, { { "AQ.RL", QueenTest::makeMusicFile(1) } }) },
		{ "entry-past-end", past },
	};
	const std::string path = games + "/queen/queen.1c";
	std::string header;
	const std::vector<QueenEntry> table = queenTable(games, &header);
	if (table.size() < 4)
		return out;
	// The head of the real table cut to a few entries (they point far past the seed).
	std::string head = header.substr(0, 13);
	QueenTest::putBE16(head, 4);
	out.push_back({ "queen-table-head", head + readFile(path, 15, 4 * 21) });
	// Real small entries in a container of their own.
	std::map<std::string, std::string> real = { { "QUEEN.JAS", interviewJas() } };
	for (const char *ext : { ".BBK", ".ACT", ".SB" }) {
		for (const auto &e : queenEntries(games, ext, 16, 1)) {
			if (e.second.size() <= 3600)
				real[e.first] = e.second;
		}
	}
	out.push_back({ "queen-entries", QueenTest::makeDataFile("PEint", (uint8_t)header[12], real) });
	return out;
}

// A Queen save's data block for small tables, each value inside them. The target's first
// 12 bytes set the tables: rooms, objects, items, walk-offs, descriptions, names,
// graphics, the areas of each room (byte 7 + room % 4, mod 11), the version.
struct QueenSaveShape {
	uint8 rooms, objects, items, walkOffs, descs, names, graphics;
	uint8 areas[4];
	uint8 version;
};

// room: the current room written, -1 for a good one.
std::string queenSave(const QueenSaveShape &t, int room = -1) {
	using QueenTest::putBE16;
	std::string s;
	for (uint8 v : { t.rooms, t.objects, t.items, t.walkOffs, t.descs, t.names, t.graphics })
		s += (char)v;
	s.append((const char *)t.areas, 4);
	s += (char)t.version;
	putBE16(s, 1); // scene animation state
	for (int r = 1; r <= t.rooms; ++r) {
		for (int a = 1; a <= t.areas[r % 4] % 11; ++a)
			QueenTest::putWords(s, { a % 3, 10 * a, 100, 10 * a + 40, 149, 80, 100, a <= t.objects ? a : 0 });
	}
	for (int i = 0; i < 4; ++i)
		putBE16(s, i < t.items ? i + 1 : 0); // inventory
	QueenTest::putWords(s, { 160, 140, room >= 0 ? room : t.rooms }); // Joe, the room
	for (int i = 1; i <= t.objects; ++i)
		QueenTest::putWords(s, { i <= t.names ? i : 0, 20 * i, 120, i, 0, 1 + i % t.rooms, 0,
		                         i <= t.graphics ? i : -(10 + t.graphics) });
	for (int i = 1; i <= t.items; ++i)
		QueenTest::putWords(s, { i, i, 0, 1, 0 });
	for (int i = 0; i < 211; ++i)
		putBE16(s, i % 13 == 0 ? i : 0); // game state
	for (int i = 0; i < 86; ++i)
		QueenTest::putWords(s, { i % 2, 1, 2, 3, 4 }); // talk choices
	for (int i = 1; i <= t.walkOffs; ++i)
		QueenTest::putWords(s, { i <= t.objects ? i : 0, 30, 150 });
	putBE16(s, 2); // Joe's facing
	if (t.version & 1) {
		putBE16(s, 5); // puzzle attempts
		for (int i = 1; i <= t.descs; ++i)
			QueenTest::putWords(s, { i, 0, 1, 3 });
	}
	putBE16(s, 0); // sound
	return s;
}

Seeds queenSaveSeeds() {
	const QueenSaveShape small = { 3, 6, 4, 2, 3, 6, 4, { 2, 1, 3, 0 }, 1 };
	QueenSaveShape older = small;
	older.version = 0;
	const QueenSaveShape bare = { 1, 0, 0, 0, 0, 0, 0, { 0, 0, 0, 0 }, 1 };
	const QueenSaveShape wide = { 7, 31, 31, 31, 31, 31, 31, { 10, 10, 10, 10 }, 1 };
	const std::string good = queenSave(small);
	return {
		{ "small", good },
		{ "version-0", queenSave(older) },
		{ "bare", queenSave(bare) },
		{ "wide", queenSave(wide) },
		{ "room-0", queenSave(small, 0) },
		{ "short", good.substr(0, good.size() - 7) },
	};
}

// The first room's save changed in a few places (an even first byte), or a whole save file
// (an odd one): the 48-byte header (tag, version, flags, data size, description) and a block.
Seeds queenRestoreSeeds() {
	Seeds out = {
		{ "patch-one", std::string(1, '\0') + patchRecords(3, 1, 7) },
		{ "patch-some", std::string(1, '\2') + patchRecords(3, 10, 8) },
		{ "patch-many", std::string(1, '\4') + patchRecords(3, 60, 9) },
	};
	auto be32 = [](std::string &s, uint32 v) {
		QueenTest::putBE16(s, (uint16)(v >> 16));
		QueenTest::putBE16(s, (uint16)v);
	};
	for (const auto &block : queenSaveSeeds()) {
		std::string file = "TQRL";
		be32(file, block.first == "version-0" ? 0 : 1);
		be32(file, 0);
		be32(file, (uint32)block.second.size());
		file += std::string("fuzz").append(28, '\0');
		out.push_back({ "file-" + block.first, std::string(1, '\1') + file + block.second });
	}
	return out;
}
#endif

struct TargetSeeds {
	const char *target; // the fuzz target's name without "_fuzz"
	std::function<Seeds(const std::string &games)> make;
};

bool writeSeed(const std::string &dir, const std::string &name, const std::string &data) {
	std::ofstream out(dir + "/" + name, std::ios::binary);
	out.write(data.data(), (std::streamsize)data.size());
	return (bool)out;
}

} // End of anonymous namespace

namespace FuzzSeeds {

static std::vector<Registered> &registry() {
	static std::vector<Registered> list;
	return list;
}

bool registerSeeds(const char *target, SeedMaker make) {
	registry().push_back({target, make});
	return true;
}

const std::vector<Registered> &registeredSeeds() {
	return registry();
}

} // End of namespace FuzzSeeds

int main(int argc, char **argv) {
	// An option taken for a folder once filled the tree with seeds: no argument starts with '-'.
	if (argc < 2 || argc > 3 || argv[1][0] == '-' || (argc > 2 && argv[2][0] == '-')) {
		fprintf(stderr, "usage: %s OUTDIR [GAMESDIR]\n", argv[0]);
		return 2;
	}
	const std::string outDir = argv[1];
	const std::string games = argc > 2 ? argv[2] : "";
	g_scratch = outDir + "/.scratch";
	mkdir(outDir.c_str(), 0777);
	mkdir(g_scratch.c_str(), 0777);

	const TargetSeeds table[] = {
		{ "config", [](const std::string &) { return configSeeds(); } },
		{ "ini", [](const std::string &) { return iniSeeds(); } },
		{ "korfont", [](const std::string &) { return korfontSeeds(); } },
		{ "savefile", [](const std::string &) { return saveSeeds(); } },
		{ "wav", [](const std::string &) { return wavSeeds(); } },
		{ "voc", [](const std::string &) { return vocSeeds(); } },
		{ "adpcm", [](const std::string &) { return adpcmSeeds(); } },
		{ "mp3", mp3Seeds },
		{ "vorbis", [](const std::string &) { return vorbisSeeds(); } },
		{ "smf", [](const std::string &) { return smfSeeds(); } },
		{ "xmidi", [](const std::string &) { return xmidiSeeds(); } },
		{ "sky_rnc", skyRncSeeds },
		{ "sky_disk", skyDiskSeeds },
		{ "sky_cpt", [](const std::string &) { return skyCptSeeds(); } },
		{ "sky_save", [](const std::string &) { return skySaveSeeds(); } },
		{ "sky_text", skyTextSeeds },
		{ "sky_music", skyMusicSeeds },
		{ "sky_restore", [](const std::string &) { return skyRestoreSeeds(); } },
		{ "sky_data", [](const std::string &) { return skyDataSeeds(); } },
#ifdef SEEDS_WITH_QUEEN
		{ "queen_resource", queenResourceSeeds },
		{ "queen_bank", queenBankSeeds },
		{ "queen_save", [](const std::string &) { return queenSaveSeeds(); } },
		{ "queen_restore", [](const std::string &) { return queenRestoreSeeds(); } },
#endif
	};

	std::vector<TargetSeeds> targets(std::begin(table), std::end(table));
	for (const FuzzSeeds::Registered &r : FuzzSeeds::registeredSeeds())
		targets.push_back({r.target, r.make});

	int failures = 0;
	for (const TargetSeeds &t : targets) {
		const std::string dir = outDir + "/" + t.target;
		mkdir(dir.c_str(), 0777);
		int written = 0;
		for (const auto &seed : t.make(games)) {
			// An empty seed is a builder whose tool is missing; the others still go in.
			if (seed.second.empty())
				continue;
			if (seed.second.size() > kMaxSeed) {
				fprintf(stderr, "fuzz_seeds: %s/%s is %u bytes, over the %u limit\n", t.target, seed.first.c_str(),
				        (unsigned)seed.second.size(), (unsigned)kMaxSeed);
				failures++;
				continue;
			}
			if (!writeSeed(dir, seed.first, seed.second)) {
				fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", dir.c_str(), seed.first.c_str());
				failures++;
			}
			written++;
		}
		printf("%-15s %d seeds\n", t.target, written);
	}
	rmdir(g_scratch.c_str());
	return failures ? 1 : 0;
}
