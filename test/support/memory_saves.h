// Save files kept in memory for the engines' tests: creating a file or finishing one can be made
// to fail, writes can fail as on a full disk, and a file that was not finished leaves the old one as it was.
#ifndef TEST_SUPPORT_MEMORY_SAVES_H
#define TEST_SUPPORT_MEMORY_SAVES_H

#include "common/savefile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>
#include <string>

namespace TestSupport {

class MemorySaves : public Common::SaveFileManager {
public:
	struct Out : public Common::OutSaveFile {
		Out(MemorySaves *m, const std::string &n) : owner(m), name(n) {}
		~Out() override {
			if (!done)
				(void)finalize();
		}
		uint32 write(const void *data, uint32 size) override {
			if (owner->failWrites)
				return 0;
			owner->journal.push_back("write " + name);
			bytes.append((const char *)data, size);
			return size;
		}
		bool finalize() override {
			done = true;
			if (owner->failFinalize || owner->failWrites)
				return false;
			owner->journal.push_back("finalize " + name);
			owner->files[name] = bytes;
			return true;
		}
		MemorySaves *owner;
		std::string name, bytes;
		bool done = false;
	};
	struct In : public Common::InSaveFile {
		explicit In(const std::string &b) : bytes(b) {}
		uint32 read(void *data, uint32 size) override {
			const uint32 n = (uint32)std::min<size_t>(size, bytes.size() - pos);
			memcpy(data, bytes.data() + pos, n);
			pos += n;
			return n;
		}
		bool eos() const override { return pos >= bytes.size(); }
		void skip(uint32 offset) override { pos = std::min<size_t>(pos + offset, bytes.size()); }
		std::string bytes;
		size_t pos = 0;
	};

	Common::OutSaveFile *openForSaving(const char *filename) override {
		return failCreate ? nullptr : new Out(this, filename);
	}
	Common::InSaveFile *openForLoading(const char *filename) override {
		const auto it = files.find(filename);
		return it == files.end() ? nullptr : new In(it->second);
	}
	void listSavefiles(const char *, bool *, int) override {}
	const char *getSavePath() const override { return "/saves"; }

	std::map<std::string, std::string> files;
	bool failCreate = false, failFinalize = false;
	// Every write writes nothing and finishing fails, as on a full disk.
	bool failWrites = false;
	// "write NAME" and "finalize NAME" for every write and every file that took its place.
	std::vector<std::string> journal;
};

} // End of namespace TestSupport

#endif
