// The program's settings: domain lookups, the configuration file's reader and writer.
#include "common/config-manager.h"

#include "common/config-file.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/ini-syntax.h"
#include "common/stream.h"

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/stat.h>

namespace Common {

namespace {

const char kApplicationDomainName[] = "pellmar";
const char kTransientDomainName[] = "__TRANSIENT";
const char kTrueText[] = "true";
const char kFalseText[] = "false";
const char kDefaultConfigFile[] = "pellmar.ini";

// A domain name as the maps compare it: ASCII letters in lower case.
std::string foldedName(const String &name) {
	std::string folded(name.c_str());
	for (char &c : folded) {
		if (c >= 'A' && c <= 'Z')
			c = (char)(c - 'A' + 'a');
	}
	return folded;
}

// Whether key=value comes back from the file as the same entry. Keys read from a file
// can begin with '#' or '[' (the line had leading blanks) and keys set by callers can
// hold anything; written as they are, those lines would read back as a comment, a
// header (fatal when the name is bad) or a different key.
bool readsBack(const String &key, const String &value) {
	const char *k = key.c_str();
	return k[0] != '#' && k[0] != '[' && !strchr(k, '=') && !holdsLineBreak(key) && !holdsLineBreak(value);
}

} // End of anonymous namespace

const String ConfigManager::kApplicationDomain(kApplicationDomainName);
const String ConfigManager::kTransientDomain(kTransientDomainName);

const String &ConfigManager::Domain::get(const String &key) const {
	if (!contains(key))
		return String::emptyString;
	return (*this)[key];
}

void ConfigManager::Domain::setDomainComment(const String &comment) {
	_domainComment = comment;
}

const String &ConfigManager::Domain::getDomainComment() const {
	return _domainComment;
}

void ConfigManager::Domain::setKVComment(const String &key, const String &comment) {
	_keyComments[key] = comment;
}

const String &ConfigManager::Domain::getKVComment(const String &key) const {
	assert(_keyComments.contains(key));
	return _keyComments[key];
}

bool ConfigManager::Domain::hasKVComment(const String &key) const {
	return _keyComments.contains(key);
}

ConfigManager::ConfigManager() {
	// The literal, not kApplicationDomain: the manager may be built before that exists.
	_globalDomains[String(kApplicationDomainName)];
}

ConfigManager::~ConfigManager() {
}

bool ConfigManager::isValidDomainName(const String &domain) {
	// Domain names follow the ini files' section-name rule.
	return ConfigFile::isValidName(domain);
}

void ConfigManager::loadDefaultConfigFile() {
	loadConfigFile(kDefaultConfigFile);
}

void ConfigManager::loadConfigFile(const String &filename) {
	_globalDomains.clear();
	_gameDomains.clear();
	_transientDomain = Domain();
	_globalDomains[String(kApplicationDomainName)];

	_filename = filename;
	_domainSaveOrder.clear();
	_trailingComment.clear();

	// A FIFO or a device would block the start or feed it endless bytes, and writing the
	// file back would replace it: refuse it plainly.
	struct stat st;
	if (!filename.isEmpty() && stat(filename.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
		error("Configuration file %s is not a regular file", filename.c_str());

	File file;
	if (filename.isEmpty() || !file.open(filename.c_str(), File::kFileReadMode))
		warning("Unable to open configuration file: %s", filename.c_str());
	else
		loadFromStream(file);

	debug(1, "Switched to configuration %s", filename.c_str());
}

void ConfigManager::loadFromStream(SeekableReadStream &stream) {
	// The domain that key lines go to; empty before the first header.
	String domain;
	// The names of the domains read so far, case-folded.
	std::set<std::string> seen;
	// Comment lines waiting for their header or key. A std::string: many short
	// appends to a String are quadratic.
	std::string comment;
	int lineno = 0;
	String line;

	while (!stream.eos()) {
		lineno++;
		if (!stream.readLine(line))
			break;

		IniLine parsed = parseIniLine(line, lineno, "#", "domain", !domain.isEmpty());
		switch (parsed.type) {
		case IniLine::kBlank:
			break;
		case IniLine::kComment:
			comment.append(parsed.name.c_str(), parsed.name.size());
			comment += '\n';
			break;
		case IniLine::kHeader: {
			domain = parsed.name;
			// "[]" names no domain: a nameless game domain could never be chosen or
			// removed. Keys after it fail as keys outside a domain.
			if (domain.isEmpty()) {
				comment.clear();
				break;
			}
			Domain &d = _globalDomains.contains(domain) ? _globalDomains[domain] : _gameDomains[domain];
			const String pending(comment.data(), (int)comment.size());
			comment.clear();
			// A domain named again (in any letter case) is one domain: written once, at its
			// first place, with the comments of both headers.
			if (!seen.insert(foldedName(domain)).second) {
				warning("Config file: domain '%s' in line %d was named before; its keys join the first", domain.c_str(), lineno);
				d.setDomainComment(d.getDomainComment() + pending);
				break;
			}
			d.setDomainComment(pending);
			_domainSaveOrder.push_back(domain);
			break;
		}
		case IniLine::kKeyValue: {
			set(parsed.name, parsed.value, domain);
			Domain &d = _globalDomains.contains(domain) ? _globalDomains[domain] : _gameDomains[domain];
			d.setKVComment(parsed.name, String(comment.data(), (int)comment.size()));
			comment.clear();
			break;
		}
		}
	}
	// Comment lines after the last key stay at the end of the file.
	_trailingComment = String(comment.data(), (int)comment.size());
}

void ConfigManager::writeDomain(std::string &out, const String &name, const Domain &domain) const {
	if (domain.isEmpty())
		return;

	out += domain.getDomainComment().c_str();
	out += '[';
	out += name.c_str();
	out += "]\n";
	for (Domain::const_iterator i = domain.begin(); i != domain.end(); ++i) {
		if (i->_value.isEmpty())
			continue;
		if (!readsBack(i->_key, i->_value)) {
			warning("Not saving key '%s' of domain '%s': it would not read back", i->_key.c_str(), name.c_str());
			continue;
		}
		if (domain.hasKVComment(i->_key))
			out += domain.getKVComment(i->_key).c_str();
		out += i->_key.c_str();
		out += '=';
		out += i->_value.c_str();
		out += '\n';
	}
	out += '\n';
}

void ConfigManager::flushToDisk() {
	std::string out;

	// Domains read from the file keep their place; the others follow in name order.
	std::set<std::string> listed;
	for (const String &name : _domainSaveOrder) {
		if (!listed.insert(foldedName(name)).second)
			continue;
		if (_globalDomains.contains(name))
			writeDomain(out, name, _globalDomains[name]);
		else if (_gameDomains.contains(name))
			writeDomain(out, name, _gameDomains[name]);
	}
	for (DomainMap::const_iterator i = _globalDomains.begin(); i != _globalDomains.end(); ++i) {
		if (!listed.count(foldedName(i->_key)))
			writeDomain(out, i->_key, i->_value);
	}
	for (DomainMap::const_iterator i = _gameDomains.begin(); i != _gameDomains.end(); ++i) {
		if (!listed.count(foldedName(i->_key)))
			writeDomain(out, i->_key, i->_value);
	}
	out += _trailingComment.c_str();

	if (!replaceFileContents(_filename, out.data(), out.size()))
		warning("Unable to write configuration file: %s", _filename.c_str());
}

bool ConfigManager::hasKey(const String &key) const {
	if (_transientDomain.contains(key))
		return true;
	if (!_activeDomain.isEmpty() && _gameDomains.contains(_activeDomain) && _gameDomains[_activeDomain].contains(key))
		return true;
	for (DomainMap::const_iterator i = _globalDomains.begin(); i != _globalDomains.end(); ++i) {
		if (i->_value.contains(key))
			return true;
	}
	return false;
}

bool ConfigManager::hasKey(const String &key, const String &dom) const {
	assert(!dom.isEmpty());
	assert(isValidDomainName(dom));

	if (dom == kTransientDomain)
		return _transientDomain.contains(key);
	if (_gameDomains.contains(dom))
		return _gameDomains[dom].contains(key);
	if (_globalDomains.contains(dom))
		return _globalDomains[dom].contains(key);
	return false;
}

void ConfigManager::removeKey(const String &key, const String &dom) {
	assert(!dom.isEmpty());
	assert(isValidDomainName(dom));

	if (dom == kTransientDomain)
		_transientDomain.remove(key);
	else if (_gameDomains.contains(dom))
		_gameDomains[dom].remove(key);
	else if (_globalDomains.contains(dom))
		_globalDomains[dom].remove(key);
	else
		error("Removing key '%s' from non-existent domain '%s'", key.c_str(), dom.c_str());
}

const String &ConfigManager::get(const String &key, const String &domain) const {
	assert(isValidDomainName(domain));

	if (domain.isEmpty() || domain == kTransientDomain) {
		if (_transientDomain.contains(key))
			return _transientDomain[key];
	}

	const String &game = domain.isEmpty() ? _activeDomain : domain;
	if (!game.isEmpty() && _gameDomains.contains(game) && _gameDomains[game].contains(key))
		return _gameDomains[game][key];

	for (DomainMap::const_iterator i = _globalDomains.begin(); i != _globalDomains.end(); ++i) {
		if (i->_value.contains(key))
			return i->_value[key];
	}

	return _defaultsDomain.get(key);
}

int ConfigManager::getInt(const String &key, const String &domain) const {
	const String &value = get(key, domain);
	if (value.isEmpty())
		return 0;

	const char *text = value.c_str();
	char *end;
	long v = strtol(text, &end, 10);
	if (end == text)
		error("Config file buggy: '%s' is not a valid integer", text);
	if (v > INT_MAX)
		return INT_MAX;
	if (v < INT_MIN)
		return INT_MIN;
	return (int)v;
}

bool ConfigManager::getBool(const String &key, const String &domain) const {
	const String &value = get(key, domain);
	if (value == kTrueText || value == "yes" || value == "1")
		return true;
	if (value == kFalseText || value == "no" || value == "0")
		return false;
	error("Config file buggy: '%s' is not a valid bool", value.c_str());
}

void ConfigManager::set(const String &key, const String &value, const String &dom) {
	assert(isValidDomainName(dom));

	// The arguments may live in a node removed below (set(k, get(k)) with a transient
	// value, or a key taken from a domain's iteration): hold copies.
	const String k(key);
	const String v(value);
	const String d(dom);

	if (d.isEmpty()) {
		_transientDomain.remove(k);
		if (!_activeDomain.isEmpty())
			_gameDomains[_activeDomain][k] = v;
		else
			_globalDomains[String(kApplicationDomainName)][k] = v;
	} else if (d == kTransientDomain) {
		_transientDomain[k] = v;
	} else if (_globalDomains.contains(d)) {
		_globalDomains[d][k] = v;
		// A game's own value keeps this run's override in force.
		if (_activeDomain.isEmpty() || !_gameDomains[_activeDomain].contains(k))
			_transientDomain.remove(k);
	} else {
		_gameDomains[d][k] = v;
		if (d == _activeDomain)
			_transientDomain.remove(k);
	}
}

void ConfigManager::set(const String &key, const char *value, const String &dom) {
	set(key, String(value), dom);
}

void ConfigManager::setInt(const String &key, int value, const String &dom) {
	char text[128];
	snprintf(text, sizeof(text), "%i", value);
	set(key, String(text), dom);
}

void ConfigManager::setBool(const String &key, bool value, const String &dom) {
	set(key, String(value ? kTrueText : kFalseText), dom);
}

void ConfigManager::registerDefault(const String &key, const String &value) {
	_defaultsDomain[key] = value;
}

void ConfigManager::registerDefault(const String &key, const char *value) {
	registerDefault(key, String(value));
}

void ConfigManager::registerDefault(const String &key, int value) {
	char text[128];
	snprintf(text, sizeof(text), "%i", value);
	registerDefault(key, String(text));
}

void ConfigManager::registerDefault(const String &key, bool value) {
	registerDefault(key, String(value ? kTrueText : kFalseText));
}

void ConfigManager::setActiveDomain(const String &domain) {
	assert(!domain.isEmpty());
	assert(isValidDomainName(domain));
	_activeDomain = domain;
	_gameDomains[_activeDomain];
}

bool ConfigManager::hasGameDomain(const String &domain) const {
	assert(!domain.isEmpty());
	return isValidDomainName(domain) && _gameDomains.contains(domain);
}

void ConfigManager::removeGameDomain(const String &domain) {
	assert(!domain.isEmpty());
	assert(isValidDomainName(domain));
	_gameDomains.remove(domain);
}

void ConfigManager::renameGameDomain(const String &oldName, const String &newName) {
	if (oldName == newName)
		return;

	assert(!oldName.isEmpty());
	assert(!newName.isEmpty());
	assert(isValidDomainName(oldName));
	assert(isValidDomainName(newName));

	// Take the keys out before the old domain goes: when the names differ only in
	// letter case both find the same domain, and merging it into itself first would
	// lose it with the removal.
	const String from(oldName);
	const String to(newName);
	Map<String, String, IgnoreCaseComparator> keys;
	if (_gameDomains.contains(from))
		keys = _gameDomains[from];
	_gameDomains.remove(from);
	_gameDomains[to].merge(keys);
}

} // End of namespace Common
