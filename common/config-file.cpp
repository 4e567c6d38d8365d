// General ini files: reading, editing and writing back, and the safe file replacement.
#include "common/config-file.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/ini-syntax.h"
#include "common/stream.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Common {

namespace {

bool sameName(const String &a, const String &b) {
	return strcasecmp(a.c_str(), b.c_str()) == 0;
}

void appendText(std::string &out, const String &s) {
	out.append(s.c_str());
}

void writeSections(const ConfigFile::SectionList &sections, std::string &out) {
	for (ConfigFile::SectionList::const_iterator s = sections.begin(); s != sections.end(); ++s) {
		appendText(out, s->comment);
		out += '[';
		appendText(out, s->name);
		out += "]\n";
		for (ConfigFile::KeyValueList::const_iterator kv = s->keys.begin(); kv != s->keys.end(); ++kv) {
			if (holdsLineBreak(kv->value)) {
				warning("Not saving key '%s' of section '%s': its value holds a line break", kv->key.c_str(), s->name.c_str());
				continue;
			}
			appendText(out, kv->comment);
			appendText(out, kv->key);
			out += '=';
			appendText(out, kv->value);
			out += '\n';
		}
	}
}

} // End of anonymous namespace

const ConfigFile::KeyValue *ConfigFile::Section::getKey(const String &key) const {
	for (KeyValueList::const_iterator i = keys.begin(); i != keys.end(); ++i) {
		if (sameName(i->key, key))
			return &(*i);
	}
	return nullptr;
}

bool ConfigFile::Section::hasKey(const String &key) const {
	return getKey(key) != nullptr;
}

void ConfigFile::Section::setKey(const String &key, const String &value) {
	for (KeyValueList::iterator i = keys.begin(); i != keys.end(); ++i) {
		if (sameName(i->key, key)) {
			i->value = value;
			return;
		}
	}
	KeyValue kv;
	kv.key = key;
	kv.value = value;
	keys.push_back(kv);
}

void ConfigFile::Section::removeKey(const String &key) {
	for (KeyValueList::iterator i = keys.begin(); i != keys.end(); ++i) {
		if (sameName(i->key, key)) {
			keys.erase(i);
			return;
		}
	}
}

ConfigFile::ConfigFile() {
}

ConfigFile::~ConfigFile() {
}

bool ConfigFile::isValidName(const String &name) {
	for (const char *p = name.c_str(); *p; p++) {
		if (!isIniNameChar(*p))
			return false;
	}
	return true;
}

void ConfigFile::clear() {
	_sections.clear();
}

bool ConfigFile::loadFromFile(const String &filename) {
	File file;
	if (!file.open(filename.c_str(), File::kFileReadMode))
		return false;
	return loadFromStream(file);
}

bool ConfigFile::saveToFile(const String &filename) {
	std::string text;
	writeSections(_sections, text);
	if (!replaceFileContents(filename, text.data(), text.size())) {
		warning("Unable to write configuration file: %s", filename.c_str());
		return false;
	}
	return true;
}

bool ConfigFile::loadFromStream(SeekableReadStream &stream) {
	// Comment lines wait here for the header or key line they belong to. Kept in a
	// std::string: a run of many short appends to a String is quadratic.
	std::string comment;
	// Where keys go; null before the first header and after an empty one "[]".
	Section *current = nullptr;
	int lineno = 0;
	String line;

	while (!stream.eos()) {
		lineno++;
		if (!stream.readLine(line))
			break;

		IniLine parsed = parseIniLine(line, lineno, "#(", "section", current != nullptr);
		switch (parsed.type) {
		case IniLine::kBlank:
			break;
		case IniLine::kComment:
			comment.append(parsed.name.c_str(), parsed.name.size());
			comment += '\n';
			break;
		case IniLine::kHeader:
			current = nullptr;
			// A section without a name is never stored; its comment goes with it.
			if (!parsed.name.isEmpty()) {
				Section section;
				section.name = parsed.name;
				section.comment = String(comment.data(), (int)comment.size());
				_sections.push_back(section);
				current = &_sections.back();
			}
			comment.clear();
			break;
		case IniLine::kKeyValue: {
			// setKey and getKey could never reach such a key; it goes with its comment.
			if (!isValidName(parsed.name)) {
				warning("Config file buggy: Skipped key with invalid name '%s' in line %d",
				        escapeControlBytes(parsed.name.c_str(), parsed.name.size()).c_str(), lineno);
				comment.clear();
				break;
			}
			KeyValue kv;
			kv.key = parsed.name;
			kv.value = parsed.value;
			kv.comment = String(comment.data(), (int)comment.size());
			comment.clear();
			current->keys.push_back(kv);
			break;
		}
		}
	}

	// A file reports its end through the error flag too; only a failure before it counts.
	return !stream.hasIoError() || stream.eos();
}

bool ConfigFile::saveToStream(WriteStream &stream) {
	std::string text;
	writeSections(_sections, text);
	uint32 written = stream.write(text.data(), (uint32)text.size());
	return !stream.hasIoError() && written == text.size();
}

ConfigFile::Section *ConfigFile::getSection(const String &section) {
	for (SectionList::iterator i = _sections.begin(); i != _sections.end(); ++i) {
		if (sameName(i->name, section))
			return &(*i);
	}
	return nullptr;
}

const ConfigFile::Section *ConfigFile::getSection(const String &section) const {
	for (SectionList::const_iterator i = _sections.begin(); i != _sections.end(); ++i) {
		if (sameName(i->name, section))
			return &(*i);
	}
	return nullptr;
}

bool ConfigFile::hasSection(const String &section) const {
	assert(isValidName(section));
	return getSection(section) != nullptr;
}

void ConfigFile::removeSection(const String &section) {
	assert(isValidName(section));
	for (SectionList::iterator i = _sections.begin(); i != _sections.end(); ++i) {
		if (sameName(i->name, section)) {
			_sections.erase(i);
			return;
		}
	}
}

void ConfigFile::renameSection(const String &oldName, const String &newName) {
	assert(isValidName(oldName));
	assert(isValidName(newName));
	Section *s = getSection(oldName);
	if (s)
		s->name = newName;
}

bool ConfigFile::hasKey(const String &key, const String &section) const {
	assert(isValidName(key));
	assert(isValidName(section));
	const Section *s = getSection(section);
	return s && s->hasKey(key);
}

bool ConfigFile::getKey(const String &key, const String &section, String &value) const {
	assert(isValidName(key));
	assert(isValidName(section));
	const Section *s = getSection(section);
	if (!s)
		return false;
	const KeyValue *kv = s->getKey(key);
	if (!kv)
		return false;
	value = kv->value;
	return true;
}

void ConfigFile::setKey(const String &key, const String &section, const String &value) {
	assert(isValidName(key));
	assert(isValidName(section));
	Section *s = getSection(section);
	if (s) {
		s->setKey(key, value);
		return;
	}
	Section newSection;
	newSection.name = section;
	newSection.setKey(key, value);
	_sections.push_back(newSection);
}

void ConfigFile::removeKey(const String &key, const String &section) {
	assert(isValidName(key));
	assert(isValidName(section));
	Section *s = getSection(section);
	if (s)
		s->removeKey(key);
}

namespace {

const char kTempMark[] = ".tmp-";
// A temporary file older than this is left from a write that was cut short (a kill, a
// power cut); a write in progress keeps its file for milliseconds.
const time_t kStaleSeconds = 60;

// Removes the temporary files "<name>.tmp-XXXXXX" beside target that a cut-short write
// left: regular files of this user, not links, and old enough not to be another
// write's.
void removeStaleTemporaries(const std::string &target) {
	const size_t slash = target.rfind('/');
	const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
	const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + kTempMark;
	DIR *d = opendir(dir.c_str());
	if (!d)
		return;
	const time_t now = time(nullptr);
	while (struct dirent *e = readdir(d)) {
		const std::string name = e->d_name;
		if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
			continue;
		bool mkstempName = true;
		for (size_t i = prefix.size(); i < name.size(); i++) {
			const char c = name[i];
			mkstempName &= (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
		}
		struct stat st;
		const std::string path = dir + "/" + name;
		if (mkstempName && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
		    now - st.st_mtime > kStaleSeconds)
			unlink(path.c_str());
	}
	closedir(d);
}

bool writeAll(int fd, const char *data, size_t size) {
	size_t done = 0;
	while (done < size) {
		ssize_t n = ::write(fd, data + done, size - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		done += (size_t)n;
	}
	return true;
}

} // End of anonymous namespace

bool replaceFileContents(const String &path, const char *data, size_t size) {
	if (path.isEmpty())
		return false;

	// Through a symbolic link the file it names is replaced, and the link stays.
	std::string target = path.c_str();
	char *resolved = realpath(path.c_str(), nullptr);
	if (resolved) {
		target = resolved;
		free(resolved);
	}

	// The old file's permissions carry over; a new file gets what fopen would give it.
	// Only a regular file is ever replaced: a FIFO or a device stays as it is.
	mode_t mode;
	struct stat st;
	if (stat(target.c_str(), &st) == 0) {
		if (!S_ISREG(st.st_mode))
			return false;
		mode = st.st_mode & 07777;
	} else {
		mode_t mask = umask(0);
		umask(mask);
		mode = 0666 & ~mask;
	}

	removeStaleTemporaries(target);

	std::string temp = target + kTempMark + "XXXXXX";
	int fd = mkstemp(&temp[0]);
	if (fd < 0)
		return false;
	// Failing to set the mode loses nothing; go on.
	(void)fchmod(fd, mode);

	bool ok = writeAll(fd, data, size);
	if (ok && fsync(fd) != 0)
		ok = false;
	if (::close(fd) != 0)
		ok = false;
	if (ok && rename(temp.c_str(), target.c_str()) != 0)
		ok = false;
	if (!ok) {
		unlink(temp.c_str());
		return false;
	}
	return true;
}

} // End of namespace Common
