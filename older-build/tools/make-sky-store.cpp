// Writes the C++ data of pellmar-zoth's compiled-in Beneath a Steel Sky store from a "sky.cpt":
//   make-sky-store <sky.cpt> <out.cpp>
// Compact records become 72-byte records with their extended part as an object of its own,
// the other objects tables of 16-bit words; the links become the program's variables.
#include "older-build/sky-store.h"
#include "sky/compact.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using Sky::SkyCompact;

struct OutObject {
	int kind;
	uint16 id, type;
	std::vector<uint16> words; // tables and extended parts
	std::vector<std::string> init; // records: the initialiser's values
};

std::string quoted(const char *text) {
	std::string out = "\"";
	for (const char *p = text; *p; p++) {
		const unsigned char c = (unsigned char)*p;
		if (c == '"' || c == '\\')
			out += '\\';
		if (c < 0x20 || c >= 0x7F) {
			char esc[8];
			snprintf(esc, sizeof(esc), "\\%03o", c);
			out += esc;
		} else {
			out += (char)c;
		}
	}
	return out + "\"";
}

void fail(const char *what) {
	fprintf(stderr, "make-sky-store: %s\n", what);
	exit(1);
}

} // End of anonymous namespace

int main(int argc, char **argv) {
	if (argc != 3)
		fail("usage: make-sky-store <sky.cpt> <out.cpp>");
	std::ifstream in(argv[1], std::ios::binary);
	if (!in)
		fail("cannot open the compacts");
	const std::vector<byte> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

	// Version 0: the objects as released; the version-288 patches are read all the same.
	SkyCompact cpt(image.data(), (uint32)image.size(), 0);

	// One object for each entry that is not a link; a compact record's extended part follows it.
	std::vector<OutObject> objects;
	std::map<const void *, uint32> objectOf;
	std::map<uint16, uint16> variableOf; // link id -> variable
	std::vector<uint32> variables;
	for (uint16 l = 0; l < cpt.numDataLists(); l++)
		for (uint16 i = 0; i < cpt.dataListLength(l); i++) {
			const uint16 id = (uint16)(l << 12 | i);
			if (cpt.isLink(id))
				continue;
			uint16 size = 0, type = 0;
			const void *data = cpt.fetchCptInfo(id, &size, &type);
			if (!data || objectOf.count(data))
				continue;
			OutObject o;
			o.id = id;
			o.type = type;
			const uint16 *w = (const uint16 *)data;
			o.kind = type == 1 && size >= Sky::kRecordWords ? Sky::StoreData::kRecord : Sky::StoreData::kTable;
			if (o.kind == Sky::StoreData::kTable)
				o.words.assign(w, w + size);
			objects.push_back(o);
			objectOf[data] = (uint32)objects.size();
			if (o.kind == Sky::StoreData::kRecord && size > Sky::kRecordWords) {
				OutObject ext;
				ext.kind = Sky::StoreData::kExtended;
				ext.id = id;
				ext.type = type;
				ext.words.assign(w + Sky::kRecordWords, w + size);
				objects.push_back(ext);
			}
		}
	for (const SkyCompact::Link &link : cpt.links()) {
		variableOf[link.id] = (uint16)variables.size();
		variables.push_back(link.target ? objectOf[cpt.fetchCptInfo(link.target)] : 0);
	}

	// The records' initialisers; a reference through a link is assembled at start.
	struct Assembly {
		uint32 record;
		int offset;
		uint16 variable;
	};
	std::vector<Assembly> assemblies;
	for (uint32 n = 1; n <= objects.size(); n++) {
		OutObject &o = objects[n - 1];
		if (o.kind != Sky::StoreData::kRecord)
			continue;
		const uint16 *w = (const uint16 *)cpt.fetchCptInfo(o.id);
		std::vector<std::string> fields(36, "0");
		for (int k = 0; k < Sky::kRecordWords; k++) {
			const int slot = Sky::recordFieldOffset(k) / 2;
			if (!Sky::recordFieldIsReference(k)) {
				fields[slot] = std::to_string(w[k]);
				continue;
			}
			uint32 target = 0;
			if (w[k] && cpt.isLink(w[k])) {
				assemblies.push_back({n, Sky::recordFieldOffset(k), variableOf[w[k]]});
			} else if (w[k]) {
				const void *data = cpt.fetchCptInfo(w[k]);
				if (!data)
					fail("a record refers to an empty entry");
				target = objectOf[data];
			}
			fields[slot] = std::to_string(target);
		}
		const bool hasExt = n < objects.size() && objects[n].kind == Sky::StoreData::kExtended && objects[n].id == o.id;
		fields[68 / 2] = std::to_string(hasExt ? n + 1 : 0);
		// The initialiser in member order: the two-word references take one value each.
		for (int slot = 0; slot < 36; slot++) {
			o.init.push_back(fields[slot]);
			if (slot == 6 || slot == 26 || slot == 34)
				slot++;
		}
	}

	// The version-288 adjustment, at byte offsets of the objects that hold the words.
	struct Place {
		uint32 object;
		int offset;
	};
	auto placeOf = [&](uint16 id, int word) -> Place {
		const uint32 n = objectOf[cpt.fetchCptInfo(id)];
		if (!n)
			fail("a patch writes an empty entry");
		if (objects[n - 1].kind != Sky::StoreData::kRecord)
			return {n, 2 * word};
		if (word >= Sky::kRecordWords)
			return {n + 1, 2 * (word - Sky::kRecordWords)};
		if (Sky::recordFieldIsReference(word))
			fail("a patch writes a reference");
		return {n, Sky::recordFieldOffset(word)};
	};
	std::vector<byte> blockBytes;
	std::vector<std::string> blocks, fields;
	for (const SkyCompact::Patch &patch : cpt.patches()) {
		const uint32 n = objectOf[cpt.fetchCptInfo(patch.id)];
		if (patch.words.size() > 1 && n && objects[n - 1].kind == Sky::StoreData::kTable) {
			blocks.push_back("{" + std::to_string(n) + ", " + std::to_string(2 * patch.offset) + ", " +
			                 std::to_string(2 * patch.words.size()) + "}");
			for (uint16 v : patch.words) {
				byte b[2];
				memcpy(b, &v, 2);
				blockBytes.insert(blockBytes.end(), b, b + 2);
			}
			continue;
		}
		for (size_t k = 0; k < patch.words.size(); k++) {
			const Place p = placeOf(patch.id, patch.offset + (int)k);
			fields.push_back("{" + std::to_string(p.object) + ", " + std::to_string(p.offset) + ", " +
			                 std::to_string(patch.words[k]) + "}");
		}
	}

	FILE *out = fopen(argv[2], "w");
	if (!out)
		fail("cannot write the data");
	fprintf(out, "// Generated at build time by older-build/tools/make-sky-store.cpp from %s: do not edit.\n",
	        argv[1]);
	fprintf(out, "#include \"older-build/sky-store.h\"\n\nnamespace Sky {\nnamespace StoreData {\n\nnamespace {\n\n");
	for (uint32 n = 1; n <= objects.size(); n++) {
		const OutObject &o = objects[n - 1];
		if (o.kind == Sky::StoreData::kRecord) {
			fprintf(out, "CompactRecord o%u = {", n);
			for (size_t k = 0; k < o.init.size(); k++)
				fprintf(out, "%s%s", k ? ", " : "", o.init[k].c_str());
			fprintf(out, "};\n");
		} else {
			fprintf(out, "uint16 o%u[] = {", n);
			for (size_t k = 0; k < o.words.size(); k++)
				fprintf(out, "%s%u", k ? "," : "", o.words[k]);
			fprintf(out, "};\n");
		}
	}
	for (uint16 l = 0; l < cpt.numDataLists(); l++) {
		fprintf(out, "const Entry list%u[] = {\n", l);
		for (uint16 i = 0; i < cpt.dataListLength(l); i++) {
			const uint16 id = (uint16)(l << 12 | i);
			uint32 n = 0;
			if (!cpt.isLink(id)) {
				const void *data = cpt.fetchCptInfo(id);
				n = data ? objectOf[data] : 0;
			}
			fprintf(out, "\t{%u, %s},\n", n, quoted(cpt.cptName(id)).c_str());
		}
		fprintf(out, "};\n");
	}
	fprintf(out, "\n} // End of anonymous namespace\n\n");

	fprintf(out, "Object objects[] = {\n");
	for (uint32 n = 1; n <= objects.size(); n++) {
		const OutObject &o = objects[n - 1];
		const size_t bytes = o.kind == Sky::StoreData::kRecord ? sizeof(Sky::CompactRecord) : 2 * o.words.size();
		fprintf(out, "\t{%so%u, %u, %d, %u, %u},\n", o.kind == Sky::StoreData::kRecord ? "&" : "", n, (unsigned)bytes,
		        o.kind, o.id, o.type);
	}
	fprintf(out, "};\nconst uint32 objectCount = %u;\n\n", (unsigned)objects.size());
	fprintf(out, "const uint16 listCount = %u;\nconst uint16 listLengths[] = {", cpt.numDataLists());
	for (uint16 l = 0; l < cpt.numDataLists(); l++)
		fprintf(out, "%s%u", l ? ", " : "", cpt.dataListLength(l));
	fprintf(out, "};\nconst Entry *const lists[] = {");
	for (uint16 l = 0; l < cpt.numDataLists(); l++)
		fprintf(out, "%slist%u", l ? ", " : "", l);
	fprintf(out, "};\n\nuint32 variables[] = {");
	for (size_t k = 0; k < variables.size(); k++)
		fprintf(out, "%s%u", k ? ", " : "", variables[k]);
	fprintf(out, "%s};\nconst Copy copies[] = {", variables.empty() ? "0" : "");
	for (size_t k = 0; k < cpt.links().size(); k++)
		fprintf(out, "%s{%u, %u}", k ? ", " : "", cpt.links()[k].id, (unsigned)k);
	fprintf(out, "%s};\nconst uint32 copyCount = %u;\n", cpt.links().empty() ? "{0, 0}" : "",
	        (unsigned)cpt.links().size());
	fprintf(out, "const Assembly assemblies[] = {");
	for (size_t k = 0; k < assemblies.size(); k++)
		fprintf(out, "%s{%u, %d, %u}", k ? ", " : "", assemblies[k].record, assemblies[k].offset,
		        assemblies[k].variable);
	fprintf(out, "%s};\nconst uint32 assemblyCount = %u;\n\n", assemblies.empty() ? "{0, 0, 0}" : "",
	        (unsigned)assemblies.size());

	fprintf(out, "const byte blockBytes[] = {");
	for (size_t k = 0; k < blockBytes.size(); k++)
		fprintf(out, "%s%u", k ? "," : "", blockBytes[k]);
	fprintf(out, "%s};\nconst Block blocks[] = {", blockBytes.empty() ? "0" : "");
	for (size_t k = 0; k < blocks.size(); k++)
		fprintf(out, "%s%s", k ? ", " : "", blocks[k].c_str());
	fprintf(out, "%s};\nconst uint32 blockCount = %u;\nconst Field fields[] = {", blocks.empty() ? "{0, 0, 0}" : "",
	        (unsigned)blocks.size());
	for (size_t k = 0; k < fields.size(); k++)
		fprintf(out, "%s%s", k ? ",\n\t" : "\n\t", fields[k].c_str());
	fprintf(out, "%s};\nconst uint32 fieldCount = %u;\n\n", fields.empty() ? "{0, 0, 0}" : "", (unsigned)fields.size());

	fprintf(out, "const uint16 saveIds[] = {");
	for (uint16 k = 0; k < cpt.numSaveIds(); k++)
		fprintf(out, "%s%u", k ? "," : "", cpt.saveIds()[k]);
	fprintf(out, "%s};\nconst uint32 saveIdCount = %u;\n", cpt.numSaveIds() ? "" : "0", cpt.numSaveIds());
	const uint32 reset = cpt.resetDataOffset();
	fprintf(out, "const byte resetData[] = {");
	for (uint32 k = reset; k < image.size(); k++)
		fprintf(out, "%s%u", k > reset ? "," : "", image[k]);
	fprintf(out, "%s};\nconst uint32 resetDataSize = %u;\n", reset >= image.size() ? "0" : "",
	        (unsigned)(image.size() - reset));
	fprintf(out, "const char *const missingReason = nullptr;\n\n");
	fprintf(out, "} // End of namespace StoreData\n} // End of namespace Sky\n");
	if (fclose(out) != 0)
		fail("cannot write the data");
	return 0;
}
