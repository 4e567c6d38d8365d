// Writes the fuzz targets' starting inputs: files made by the program's own writers and the
// tests' builders, and slices of the freeware games' files where they are at hand.
//
// usage: fuzz_seeds OUTDIR [GAMESDIR]   (OUTDIR/<target>/<seed> for each target below)
#include "common/config-file.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "common/savefile.h"
#include "sound/midi_fixtures.h"
#include "sound/sound_fixtures.h"
#include "support/bad_text.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

using SoundTest::putLE16;
using SoundTest::putLE32;

typedef std::vector<std::pair<std::string, std::string>> Seeds;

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

int main(int argc, char **argv) {
	if (argc < 2 || argc > 3) {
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
		{ "savefile", [](const std::string &) { return saveSeeds(); } },
		{ "wav", [](const std::string &) { return wavSeeds(); } },
		{ "voc", [](const std::string &) { return vocSeeds(); } },
		{ "adpcm", [](const std::string &) { return adpcmSeeds(); } },
		{ "mp3", mp3Seeds },
		{ "vorbis", [](const std::string &) { return vorbisSeeds(); } },
		{ "smf", [](const std::string &) { return smfSeeds(); } },
		{ "xmidi", [](const std::string &) { return xmidiSeeds(); } },
	};

	int failures = 0;
	for (const TargetSeeds &t : table) {
		const std::string dir = outDir + "/" + t.target;
		mkdir(dir.c_str(), 0777);
		int written = 0;
		for (const auto &seed : t.make(games)) {
			// An empty seed is a builder whose tool is missing; the others still go in.
			if (seed.second.empty())
				continue;
			if (!writeSeed(dir, seed.first, seed.second)) {
				fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", dir.c_str(), seed.first.c_str());
				failures++;
			}
			written++;
		}
		printf("%-10s %d seeds\n", t.target, written);
	}
	rmdir(g_scratch.c_str());
	return failures ? 1 : 0;
}
