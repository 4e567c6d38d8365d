// Simon test data: game archives and their entry numbers, packed Amiga files, folders.
#include "support/simon/simon_data.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace SimonData {

// Writes one offset more than there are entries, the last being the end of the data. A number with
// nothing set repeats the next offset and so has size zero: with 5 bytes in entry 0, none in 1 and
// 4 in 2, the offsets are 16, 21, 21 and 25.
std::string Archive::build() const {
	const int n = count();
	const uint32_t tableSize = 4u * (uint32_t)(n + 1);
	std::string table, body;
	uint32_t offset = tableSize;
	for (int i = 0; i <= n; i++) {
		putLE32(table, offset);
		if (i < n) {
			const auto e = _entries.find(i);
			if (e != _entries.end()) {
				body += e->second;
				offset += (uint32_t)e->second.size();
			}
		}
	}
	return table + body;
}

// The reverse of build: the first offset doubles as the table's size. Empty entries are left out,
// so one set to nothing looks the same as one never set.
std::map<int, std::string> archiveEntries(const std::string &archive) {
	std::map<int, std::string> out;
	auto at = [&](size_t i) -> uint32_t {
		const unsigned char *p = (const unsigned char *)archive.data() + i;
		return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24);
	};
	if (archive.size() < 4)
		return out;
	const uint32_t tableSize = at(0);
	// The second test keeps the read of the following offset inside the archive when the table is
	// cut short.
	for (uint32_t i = 0; i + 1 < tableSize / 4 && (i + 2) * 4 <= archive.size(); i++) {
		const uint32_t from = at(i * 4), to = at(i * 4 + 4);
		if (from < to && to <= archive.size())
			out[(int)i] = archive.substr(from, to - from);
	}
	return out;
}

// n counts from 1. In Simon 2, text 20 is entry 394, the last before the tables begin at 395.
int textEntry(int simon, int n) {
	return (simon == 1 ? 365 : 375) + n - 1;
}

int tablesEntry(int simon, int n) {
	return (simon == 1 ? 394 : 395) + n - 1;
}

// No 1 is taken off here, unlike the other entry numbers: tune 0 is entry 329.
int simon1TuneEntry(int n) {
	return 329 + n;
}

int simon2TuneEntry(int n, bool mt32) {
	return (mt32 ? 435 : 282) + n - 1;
}

int simon2EffectsEntry(int n) {
	return 415 + n - 1;
}

namespace {

// The packed stream's bits in reading order, and the file they make.
class PackedBits {
public:
	// n bits of v, most significant first.
	void put(uint32_t v, int n) {
		for (int i = n - 1; i >= 0; i--)
			_bits.push_back((v >> i) & 1);
	}

	// Words are written last first, so a reader starts at the end of the file, with the size, and
	// works backwards. For 35 bits the first word holds 3 bits with the marker at bit 3, one full
	// word remains, and the file takes 12 bytes.
	std::string file(uint32_t unpackedSize) const {
		// The first word carries the bits that do not fill a whole word, under its marker.
		const size_t first = _bits.size() % 32;
		std::vector<uint32_t> words;
		// The marker sits just above the bits in use; with none left over the word is simply 1.
		uint32_t w = 1u << first;
		for (size_t i = 0; i < first; i++)
			w |= (uint32_t)_bits[i] << i;
		words.push_back(w);
		for (size_t i = first; i < _bits.size(); i += 32) {
			uint32_t word = 0;
			for (int j = 0; j < 32; j++)
				word |= (uint32_t)_bits[i + j] << j;
			words.push_back(word);
		}
		std::string s;
		for (size_t i = words.size(); i-- > 0;)
			putBE32(s, words[i]);
		putBE32(s, unpackedSize);
		return s;
	}

private:
	std::vector<bool> _bits;
};

// Literal bytes waiting, highest address first.
void flushLiterals(PackedBits &bits, std::string &pending) {
	size_t at = 0;
	while (at < pending.size()) {
		size_t n = pending.size() - at;
		if (n >= 9) {
			// The long form stores n - 9 in eight bits, so it covers 9 to 264. A run of 300 is
			// split into 264 and 36.
			if (n > 264)
				n = 264;
			bits.put(1, 1);
			bits.put(3, 2);
			bits.put((uint32_t)(n - 9), 8);
		} else {
			bits.put(0, 2);
			bits.put((uint32_t)(n - 1), 3);
		}
		for (size_t i = 0; i < n; i++)
			bits.put((uint8_t)pending[at + i], 8);
		at += n;
	}
	pending.clear();
}

// Works from the end of the data down to its start, as the unpacker does, so a copy takes bytes
// from higher addresses that are already there. In "aaaa" the last byte is a literal and the other
// three are a copy at distance 1, overlapping itself.
std::string packWith(const std::string &data, bool copies) {
	PackedBits bits;
	std::string pending;
	const size_t size = data.size();
	size_t o = size;
	while (o > 0) {
		size_t bestLength = 0, bestDistance = 0;
		if (copies) {
			for (size_t d = 1; d < 4096 && o + d <= size; d++) {
				if (data[o - 1] != data[o - 1 + d])
					continue;
				size_t length = 0;
				while (length < 256 && length < o && data[o - 1 - length] == data[o - 1 - length + d])
					length++;
				// On equal lengths the nearer match stays, which helps it fit the short codes
				// below.
				if (length > bestLength) {
					bestLength = length;
					bestDistance = d;
				}
			}
		}
		// A match of one byte is not worth a code, so it joins the waiting literals.
		if (bestLength < 2) {
			pending += data[--o];
			continue;
		}
		// The waiting literals lie above the copy, so they must come first in the stream.
		flushLiterals(bits, pending);
		const uint32_t d = (uint32_t)bestDistance;
		if (bestLength == 2 && d < 256) {
			bits.put(1, 2);
			bits.put(d, 8);
		} else if (bestLength == 3 && d < 512) {
			bits.put(4, 3);
			bits.put(d, 9);
		} else if (bestLength == 4 && d < 1024) {
			bits.put(5, 3);
			bits.put(d, 10);
		} else {
			bits.put(6, 3);
			bits.put((uint32_t)(bestLength - 1), 8);
			bits.put(d, 12);
		}
		o -= bestLength;
	}
	flushLiterals(bits, pending);
	return bits.file((uint32_t)size);
}

} // End of anonymous namespace

std::string pack(const std::string &data) {
	return packWith(data, true);
}

std::string packLiterals(const std::string &data) {
	return packWith(data, false);
}

// Takes values with their bit widths and checks neither them nor the size against each other, so
// streams that pack would not make can be built.
std::string packedCodes(const std::vector<std::pair<uint32_t, int>> &codes, uint32_t unpackedSize) {
	PackedBits bits;
	for (const auto &c : codes)
		bits.put(c.first, c.second);
	return bits.file(unpackedSize);
}

void writeFiles(const std::string &dir, const std::map<std::string, std::string> &files) {
	// The result is not looked at, so a folder that already exists is fine. Only one level is made
	// here; its parent must exist.
	mkdir(dir.c_str(), 0755);
	for (const auto &f : files) {
		const std::string path = dir + "/" + f.first;
		// Subfolders ("voices/x") are made on the way.
		for (size_t slash = path.find('/', dir.size() + 1); slash != std::string::npos; slash = path.find('/', slash + 1))
			mkdir(path.substr(0, slash).c_str(), 0755);
		FILE *out = fopen(path.c_str(), "wb");
		if (!out) {
			fprintf(stderr, "Simon test data: cannot write %s: %d\n", path.c_str(), errno);
			continue;
		}
		fwrite(f.second.data(), 1, f.second.size(), out);
		fclose(out);
	}
}

} // End of namespace SimonData
