// Writes a data disk for the tests: files appended to "sky.dsk", their entries to "sky.dnr".
#ifndef TEST_SKY_DISK_BUILDER_H
#define TEST_SKY_DISK_BUILDER_H

#include "common/types.h"
#include "support/temp_dir.h"

#include <string>
#include <vector>

namespace SkyTest {

// A data disk written by the test: files appended to sky.dsk, entries to sky.dnr.
class DiskBuilder {
public:
	struct File {
		uint16 fileNr;
		std::vector<byte> data;
		uint32 flags; // bits 22 and 23 of the size field
	};

	void add(uint16 fileNr, const std::vector<byte> &data, uint32 flags = 0) { _files.push_back({fileNr, data, flags}); }
	// Entries only: a count other than the files' (for the version table).
	void setEntryCount(uint32 n) { _entryCount = n; }

	void write(const TestSupport::TempDir &dir) const {
		std::vector<byte> dsk, dnr;
		const uint32 n = _entryCount ? _entryCount : (uint32)_files.size();
		for (int i = 0; i < 4; i++)
			dnr.push_back((byte)(n >> (8 * i)));
		for (uint32 i = 0; i < n; i++) {
			const File *f = i < _files.size() ? &_files[i] : nullptr;
			const uint32 pos = (uint32)dsk.size();
			const uint32 size = f ? (uint32)f->data.size() | f->flags : 0;
			const uint16 nr = f ? f->fileNr : (uint16)(40000 + i);
			const byte entry[8] = {(byte)nr, (byte)(nr >> 8), (byte)pos, (byte)(pos >> 8), (byte)(pos >> 16),
			                       (byte)size, (byte)(size >> 8), (byte)(size >> 16)};
			dnr.insert(dnr.end(), entry, entry + 8);
			if (f)
				dsk.insert(dsk.end(), f->data.begin(), f->data.end());
		}
		dir.writeFile("sky.dnr", std::string(dnr.begin(), dnr.end()));
		dir.writeFile("sky.dsk", std::string(dsk.begin(), dsk.end()));
	}

private:
	std::vector<File> _files;
	uint32 _entryCount = 0;
};

} // End of namespace SkyTest

#endif
