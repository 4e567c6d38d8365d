// Writes a "sky.cpt" for the tests: data lists of compacts, names, links, patches, save ids and
// reset data, in the file's layout.
#ifndef TEST_SKY_CPT_BUILDER_H
#define TEST_SKY_CPT_BUILDER_H

#include "common/types.h"

#include <string>
#include <vector>

namespace SkyTest {

// Collects compacts and their side tables in memory, then turns them into one little-endian byte
// string. The constructor fixes the length of each list and marks its entries absent; the setters
// fill entries in or append records, in any order. build() only reads that state, so a test can
// change something and build again. Sections whose size goes in front of them are gathered in a
// buffer first.
class CptBuilder {
public:
	struct Cpt {
		uint16 type;
		std::vector<uint16> words;
		std::string name;
		bool present;
	};
	struct Patch {
		uint16 id, offset;
		std::vector<uint16> words;
	};
	struct VersionPatch {
		uint16 version;
		std::vector<std::pair<uint16, uint16>> pairs;
	};

	explicit CptBuilder(std::vector<uint16> listLengths) : _lengths(listLengths) {
		for (uint16 len : listLengths)
			_lists.push_back(std::vector<Cpt>(len, Cpt{0, {}, "", false}));
	}

	// The top four bits of the id pick the list and the low twelve the entry, so 0x1002 is entry 2
	// of list 1. Nothing checks the range: the id must fit the lengths given to the constructor.
	// Setting an id twice keeps the later entry.
	void set(uint16 id, std::vector<uint16> words, const std::string &name, uint16 type = 1) {
		_lists[id >> 12][id & 0xFFF] = Cpt{type, words, name, true};
	}
	void link(uint16 id, uint16 target, const std::string &name) { _links.push_back({id, target, name}); }
	void patch(uint16 id, uint16 offset, std::vector<uint16> words) { _patches.push_back({id, offset, words}); }
	void saveId(uint16 id) { _saveIds.push_back(id); }
	void resetData(std::vector<uint16> image, std::vector<VersionPatch> patches) {
		_reset = image;
		_versionPatches = patches;
	}
	uint16 version = 0;
	int patchSizeDelta = 0; // to write a patch block of the wrong size

	std::string build() const {
		std::vector<byte> f;
		put16(f, version);
		put16(f, (uint16)_lengths.size());
		for (uint16 len : _lengths)
			put16(f, len);
		std::vector<uint16> block;
		uint32 total = 0;
		std::string names;
		for (const auto &list : _lists)
			for (const Cpt &c : list) {
				// An absent entry is a single 0 word and adds no name, so names pair up with
				// present entries by order alone.
				if (!c.present) {
					block.push_back(0);
					continue;
				}
				block.push_back((uint16)c.words.size());
				block.push_back(c.type);
				block.insert(block.end(), c.words.begin(), c.words.end());
				// Counts data words only: a compact of three words adds 3 here but 5 to the block,
				// with its length and type.
				total += (uint32)c.words.size();
				names += c.name;
				names.push_back(0);
			}
		// Link names follow the compact names in the same table, in the order of the link records
		// written below.
		for (const auto &l : _links) {
			names += l.name;
			names.push_back(0);
		}
		put32(f, total);
		put32(f, (uint32)block.size());
		for (uint16 w : block)
			put16(f, w);
		put32(f, (uint32)names.size());
		f.insert(f.end(), names.begin(), names.end());
		put16(f, (uint16)_links.size());
		for (const auto &l : _links) {
			put16(f, l.id);
			put16(f, l.target);
		}
		std::vector<uint16> patchBlock;
		for (const Patch &p : _patches) {
			patchBlock.push_back(p.id);
			patchBlock.push_back(p.offset);
			patchBlock.push_back((uint16)p.words.size());
			patchBlock.insert(patchBlock.end(), p.words.begin(), p.words.end());
		}
		put16(f, (uint16)_patches.size());
		// With a delta of 2 the stated size is two words too large and two zero words follow, so
		// later sections still line up.
		put16(f, (uint16)(patchBlock.size() + patchSizeDelta));
		for (uint16 w : patchBlock)
			put16(f, w);
		for (int i = 0; i < patchSizeDelta; i++)
			put16(f, 0);
		put16(f, (uint16)_saveIds.size());
		for (uint16 id : _saveIds)
			put16(f, id);
		put16(f, (uint16)_reset.size());
		for (uint16 w : _reset)
			put16(f, w);
		put16(f, (uint16)_versionPatches.size());
		for (const VersionPatch &v : _versionPatches) {
			put16(f, v.version);
			put16(f, (uint16)v.pairs.size());
			for (const auto &p : v.pairs) {
				put16(f, p.first);
				put16(f, p.second);
			}
		}
		// Built from a range, so zero bytes do not end the string.
		return std::string(f.begin(), f.end());
	}

private:
	struct Link {
		uint16 id, target;
		std::string name;
	};
	static void put16(std::vector<byte> &f, uint16 v) {
		f.push_back((byte)v);
		f.push_back((byte)(v >> 8));
	}
	static void put32(std::vector<byte> &f, uint32 v) {
		put16(f, (uint16)v);
		put16(f, (uint16)(v >> 16));
	}

	std::vector<uint16> _lengths;
	std::vector<std::vector<Cpt>> _lists;
	std::vector<Link> _links;
	std::vector<Patch> _patches;
	std::vector<uint16> _saveIds;
	std::vector<uint16> _reset;
	std::vector<VersionPatch> _versionPatches;
};

} // End of namespace SkyTest

#endif
