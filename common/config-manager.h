// The program's settings: case-insensitive keys in domains, read from and written to the ini file.
#ifndef COMMON_CONFIG_MANAGER_H
#define COMMON_CONFIG_MANAGER_H

#include "common/array.h"
#include "common/map.h"
#include "common/singleton.h"
#include "common/str.h"

#include <string>
#include <vector>

namespace Common {

class SeekableReadStream;

// Every setting is a string under a case-insensitive key, in one of these domains:
// the transient domain (this run's command-line options, never saved), the game
// domains (one per target), the application domain "pellmar" and the registered
// defaults. A lookup without a domain goes transient, active game domain, application
// domain, defaults. Not synchronised: used from the main thread only.
class ConfigManager : public Singleton<ConfigManager> {
public:
	// One domain: key -> value, iterated in case-folded key order, plus the comment
	// lines that stood before each key and before the domain's header in the file.
	class Domain : public Map<String, String, IgnoreCaseComparator> {
	public:
		// The value, or String::emptyString when the key is missing (never creates it).
		const String &get(const String &key) const;

		void setDomainComment(const String &comment);
		const String &getDomainComment() const;

		// Each comment line with its '#' and its line break.
		void setKVComment(const String &key, const String &comment);
		// Asserts that the key has a comment.
		const String &getKVComment(const String &key) const;
		bool hasKVComment(const String &key) const;

	private:
		Map<String, String, IgnoreCaseComparator> _keyComments;
		String _domainComment;
	};

	typedef Map<String, Domain, IgnoreCaseComparator> DomainMap;

	// "pellmar": the global settings.
	static const String kApplicationDomain;
	// "__TRANSIENT": this run's command-line settings.
	static const String kTransientDomain;

	// All domains empty, the application domain present. The program uses instance();
	// tests build managers of their own.
	ConfigManager();
	~ConfigManager() override;

	// loadConfigFile("pellmar.ini"), relative to the current directory.
	void loadDefaultConfigFile();
	// Empties every domain but the defaults and reads the file; a missing file gives a
	// warning and empty domains. Malformed lines end the program ("Config file buggy").
	void loadConfigFile(const String &filename);
	// Writes every domain but the transient and defaults ones, replacing the file only
	// once all of it is written; on failure a warning, the old file and memory unchanged.
	void flushToDisk();

	// In the transient domain, the active game domain or a global domain (not defaults).
	bool hasKey(const String &key) const;
	// dom: "__TRANSIENT", a game domain or a global domain; false when none exists.
	bool hasKey(const String &key, const String &dom) const;
	// A missing domain is a fatal error.
	void removeKey(const String &key, const String &dom);

	// With no domain: transient, active game domain, global domains, defaults. With a
	// game domain: that domain, global domains, defaults. Else global domains, defaults.
	// String::emptyString when the key is nowhere.
	const String &get(const String &key, const String &domain = String::emptyString) const;
	// Decimal; 0 for an empty value, text after the digits ignored; a value without
	// digits is fatal. Values beyond the int range are clamped to it.
	int getInt(const String &key, const String &domain = String::emptyString) const;
	// "true", "yes", "1" / "false", "no", "0" (exact case); anything else is fatal.
	bool getBool(const String &key, const String &domain = String::emptyString) const;

	// With no domain the value goes to the active game domain (else the application
	// domain) and replaces a transient value of this run.
	void set(const String &key, const String &value, const String &dom = String::emptyString);
	void set(const String &key, const char *value, const String &dom = String::emptyString);
	void setInt(const String &key, int value, const String &dom = String::emptyString);
	void setBool(const String &key, bool value, const String &dom = String::emptyString);

	// Replaces an earlier default of the key.
	void registerDefault(const String &key, const String &value);
	void registerDefault(const String &key, const char *value);
	void registerDefault(const String &key, int value);
	void registerDefault(const String &key, bool value);

	// Makes domain the active game domain, creating it empty when missing.
	void setActiveDomain(const String &domain);
	// The active game domain's name; empty until a target is chosen.
	const String &getActiveDomain() const { return _activeDomain; }

	// False for an invalid name.
	bool hasGameDomain(const String &domain) const;
	// With its keys and comments; the name stays in the save order.
	void removeGameDomain(const String &domain);
	// Merges the old domain's keys into newName (created when missing; the old values
	// win), then removes the old one. Comments stay behind. A name differing only in
	// letter case renames the domain with its keys.
	void renameGameDomain(const String &oldName, const String &newName);
	const DomainMap &getGameDomains() const { return _gameDomains; }

	// Only ASCII letters, digits, '-' and '_'; the empty name is valid (no domain).
	static bool isValidDomainName(const String &domain);

private:
	Domain _transientDomain;
	DomainMap _gameDomains;
	DomainMap _globalDomains;
	Domain _defaultsDomain;
	// Domain names in the order their headers were first read (a std::vector: a file of
	// thousands of domains must not be copied once per 32 of them).
	std::vector<String> _domainSaveOrder;
	String _activeDomain;
	String _filename;
	// The comment lines after the file's last key, written back at its end.
	String _trailingComment;

	void loadFromStream(SeekableReadStream &stream);
	void writeDomain(std::string &out, const String &name, const Domain &domain) const;
};

} // End of namespace Common

#endif
