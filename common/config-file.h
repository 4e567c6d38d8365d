// General ini files: sections of key=value lines kept in file order, comments included.
#ifndef COMMON_CONFIG_FILE_H
#define COMMON_CONFIG_FILE_H

#include "common/list.h"
#include "common/str.h"

#include <cstddef>

namespace Common {

class SeekableReadStream;
class WriteStream;

// An ini file read, edited and written back with its layout: sections and keys stay in
// the order they were read or added, and comment lines ('#' or '(' first) are written
// back before the section or key they stood in front of. Names compare without regard
// to case but keep the case they were first stored with; lookups find the first match.
// Every section name and key passed in must be a valid name (see isValidName).
class ConfigFile {
public:
	struct KeyValue {
		String key;
		String value;
		// The comment lines before the key's line, each with its line feed.
		String comment;
	};

	typedef List<KeyValue> KeyValueList;

	struct Section {
		// Without the brackets.
		String name;
		KeyValueList keys;
		// The comment lines before the section's header, each with its line feed.
		String comment;

		// The first key of that name, or null.
		const KeyValue *getKey(const String &key) const;
		bool hasKey(const String &key) const;
		// Overwrites the first key of that name, or appends a new one without a comment.
		void setKey(const String &key, const String &value);
		// Removes the first key of that name, if any.
		void removeKey(const String &key);
	};

	typedef List<Section> SectionList;

	ConfigFile();
	~ConfigFile();

	// Only ASCII letters, digits, '-' and '_'; the empty name is valid.
	static bool isValidName(const String &name);

	void clear();

	// Opened through File (default directories and letter-case forms). False when it
	// cannot be opened, the object unchanged; else the result of loadFromStream.
	bool loadFromFile(const String &filename);
	// Replaces the file (current directory unless the name holds a path) through a
	// temporary file, so a failed write leaves the old one whole. False on any failure.
	bool saveToFile(const String &filename);
	// Appends the sections read. Malformed headers and lines end the program with a
	// "Config file buggy" message naming the line. False when the stream had an error.
	bool loadFromStream(SeekableReadStream &stream);
	// False when the stream reports an error or took fewer bytes than written.
	bool saveToStream(WriteStream &stream);

	bool hasSection(const String &section) const;
	// The first section of that name goes, with its keys; nothing when there is none.
	void removeSection(const String &section);
	// The first section named oldName takes newName; nothing when there is none.
	void renameSection(const String &oldName, const String &newName);

	bool hasKey(const String &key, const String &section) const;
	// False (value untouched) when the section or the key is missing.
	bool getKey(const String &key, const String &section, String &value) const;
	// Creates the section at the end of the file when it is missing.
	void setKey(const String &key, const String &section, const String &value);
	void removeKey(const String &key, const String &section);

private:
	SectionList _sections;

	Section *getSection(const String &section);
	const Section *getSection(const String &section) const;
};

// Replaces the file at path by size bytes of data: they go to a new temporary file in
// the same folder ("<name>.tmp-XXXXXX"), which is synced and renamed over the old file
// only when every write worked. On failure the old file is left as it was and the
// temporary is removed; temporaries that a killed write left (older than a minute) go at
// the next write. Only a regular file is replaced. Returns whether the file now holds the
// data.
bool replaceFileContents(const String &path, const char *data, size_t size);

} // End of namespace Common

#endif
