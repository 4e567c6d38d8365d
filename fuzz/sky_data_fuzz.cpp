// Fuzz target: Beneath a Steel Sky's first room on a damaged data file. A scratch copy of
// the real "sky.dsk" (PELLMAR_GAMES or ~/.cache/pellmar-games/sky) is patched in the files
// the room has loaded, the room is entered again from its save block (which reads them
// anew), and some cycles run and draw; then the bytes go back.
// Without the data every input is skipped. The input is patches of 4 bytes: which of the
// room's files, the position scaled over that file in two bytes, the byte put there.
// Links with: pellmar_sky
#include "sky_fuzz.h"
#include "sky/disk.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Span {
	uint32 position, size;
};

struct DataGame {
	SkyFuzz::SkyGame game;
	int dsk = -1;           // the scratch data file, open for patching
	std::vector<Span> files; // where the room's files lie in it
};

bool copyFile(const std::string &from, const std::string &to) {
	FILE *in = fopen(from.c_str(), "rb");
	if (!in)
		return false;
	FILE *out = fopen(to.c_str(), "wb");
	bool ok = out != nullptr;
	char buf[1 << 16];
	size_t n;
	while (ok && (n = fread(buf, 1, sizeof(buf), in)) > 0)
		ok = fwrite(buf, 1, n, out) == n;
	fclose(in);
	if (out)
		ok = fclose(out) == 0 && ok;
	return ok;
}

uint32 read24(const byte *p) {
	return p[0] | (p[1] << 8) | ((uint32)p[2] << 16);
}

// The spans of the listed files, from the dinner table (8-byte entries after a count:
// number, 24-bit position, 24-bit flags with the size in the low 22 bits).
std::vector<Span> spans(const std::string &dnr, uint32 gameVersion, const uint32 *list) {
	std::vector<Span> out;
	FILE *f = fopen(dnr.c_str(), "rb");
	if (!f)
		return out;
	std::vector<byte> table;
	byte buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
		table.insert(table.end(), buf, buf + n);
	fclose(f);
	for (int i = 0; i < Sky::Disk::kMaxCachedFiles && list[i]; i++) {
		for (size_t e = 4; e + 8 <= table.size(); e += 8) {
			if ((uint32)(table[e] | (table[e + 1] << 8)) != (list[i] & 0xFFFF))
				continue;
			uint32 position = read24(&table[e + 2]);
			if (position & 0x800000)
				position = (position & 0x7FFFFF) * (gameVersion == 331 ? 8 : 16);
			const uint32 size = read24(&table[e + 5]) & 0x3FFFFF;
			if (size)
				out.push_back({position, size});
			break;
		}
	}
	return out;
}

DataGame *game() {
	static DataGame *g = nullptr;
	static bool tried = false;
	if (tried)
		return g;
	tried = true;
	const std::string real = SkyFuzz::realDataDir();
	if (real.empty())
		return nullptr;
	const std::string dir = FuzzSupport::scratchDir() + "/sky-data/";
	mkdir(dir.c_str(), 0700);
	for (const char *name : {"sky.dnr", "sky.dsk", "sky.cpt"})
		if (!copyFile(real + name, dir + name))
			return nullptr;
	DataGame *d = new DataGame();
	if (!d->game.open(dir))
		return nullptr;
	d->files = spans(dir + "sky.dnr", Sky::SkyEngine::_systemVars.gameVersion,
	                 d->game.engine->disk()->loadedFilesList());
	d->dsk = open((dir + "sky.dsk").c_str(), O_RDWR);
	if (d->dsk < 0 || d->files.empty())
		return nullptr;
	g = d;
	return g;
}

} // End of anonymous namespace

// The game is opened and played to its first room before the fuzzer's clock starts: that
// takes seconds, and counted in the first input it passes the time limit on a busy machine.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	game();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	DataGame *g = game();
	if (!g || size < 4 || size > 4 * 64)
		return 0;
	g->game.startInput();
	struct Patch {
		off_t at;
		byte was;
	};
	std::vector<Patch> patches;
	for (size_t i = 0; i + 4 <= size; i += 4) {
		const Span &file = g->files[data[i] % g->files.size()];
		const off_t at = file.position + (off_t)(((uint32)data[i + 1] << 8 | data[i + 2]) * (uint64_t)file.size >> 16);
		byte was = 0;
		if (pread(g->dsk, &was, 1, at) != 1 || pwrite(g->dsk, &data[i + 3], 1, at) != 1)
			break;
		patches.push_back({at, was});
	}
	// Entering the room reads all its files anew, so the next input's entry is what takes
	// back the damaged ones: a reload after the input would be the same work twice.
	FuzzSupport::guarded([&] {
		if (g->game.enterFirstRoom())
			g->game.play(8);
	});
	// The bytes back, last first (two patches may share a byte).
	for (size_t i = patches.size(); i-- > 0;)
		if (pwrite(g->dsk, &patches[i].was, 1, patches[i].at) != 1)
			abort();
	g->game.putBackUnsaved();
	return 0;
}
