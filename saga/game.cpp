// Detection of the Saga games by the MD5 sums of their files, and the engine's choice of
// one description at start.
#include "saga/game.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/md5.h"
#include "common/util.h"
#include "saga/displayinfo.h"
#include "saga/rscfile.h"
#include "saga/saga.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace Saga {

// Recognises installed games by comparing the MD5 sums of their files' beginnings with a table of
// rows, then lets the engine settle on one description. The two-argument detectGames builds the
// table, merges the extra file's rows and hands over to the three-argument one, which calls
// detectGame repeatedly, each time from the last index found, and drops versions with fewer files.
// A null matches means the listed folder is hashed; otherwise names are opened on the search path.
// loadGame uses the second way, narrows the result by the configured language and platform, and
// sets up the resources.
const char *const kExtraMD5FileName = "saga-md5.txt";

MD5Table::MD5Table() : MD5Table(gameMD5, kGameMD5Count) {}

// Copies the rows but not the strings they point to, which must outlive the table.
MD5Table::MD5Table(const GameMD5 *rows, int count) : _rows(rows, rows + count) {}

void MD5Table::addRows(const Common::String &text) {
	// Parsed whole first: the rows of a game id replace the built-in ones all at once.
	struct Row {
		int id;
		std::string md5, name;
	};
	std::vector<Row> added;
	const char *p = text.c_str();
	int lineNumber = 0;
	while (*p) {
		const char *end = strchr(p, '\n');
		std::string line(p, end ? end - p : strlen(p));
		p = end ? end + 1 : p + strlen(p);
		lineNumber++;
		// Also strips the carriage return of CRLF text, which would otherwise become part of the
		// file name.
		while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
			line.pop_back();
		size_t i = 0;
		while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
			i++;
		if (i == line.size() || line[i] == '#')
			continue;
		char *after = nullptr;
		// Without digits strtol leaves after where it began, so j == i and the line is bad; an
		// overflowing number comes back as LONG_MAX and fails the upper bound.
		const long id = strtol(line.c_str() + i, &after, 10);
		size_t j = after - line.c_str();
		bool good = j > i && id >= 0 && id < 1000;
		while (good && j < line.size() && (line[j] == ' ' || line[j] == '\t'))
			j++;
		std::string md5 = good ? line.substr(j, 32) : std::string();
		good = good && md5.size() == 32;
		for (size_t k = 0; good && k < md5.size(); k++) {
			// Sums are compared as text with the lower-case output of md5Text, so capitals have to
			// go.
			md5[k] = (char)tolower((unsigned char)md5[k]);
			good = isxdigit((unsigned char)md5[k]) != 0;
		}
		j += 32;
		// A blank must follow the 32 digits, so a longer sum is refused instead of running into
		// the file name.
		good = good && j < line.size() && (line[j] == ' ' || line[j] == '\t');
		while (good && j < line.size() && (line[j] == ' ' || line[j] == '\t'))
			j++;
		good = good && j < line.size();
		if (!good) {
			warning("%s: line %d is not \"<game id> <md5> <file name>\"", kExtraMD5FileName, lineNumber);
			continue;
		}
		added.push_back({ (int)id, md5, line.substr(j) });
	}
	// The erasing ends before the first append; done row by row, the second added row of a game
	// would erase the first. A single row for game 2 drops its four built-in ones.
	for (const Row &r : added)
		for (size_t k = 0; k < _rows.size();)
			if (_rows[k].id == r.id)
				_rows.erase(_rows.begin() + k);
			else
				k++;
	for (const Row &r : added) {
		bool capitals = false;
		for (char c : r.name)
			capitals |= isupper((unsigned char)c) != 0;
		// _rows keeps bare pointers into these strings. A list does not move its elements on
		// push_back, so earlier pointers stay valid; a vector could break them.
		_text.push_back(r.md5);
		const char *md5 = _text.back().c_str();
		_text.push_back(r.name);
		_rows.push_back({ r.id, md5, _text.back().c_str(), capitals });
	}
}

namespace {

Common::String lowerCased(const Common::String &s) {
	std::string l(s.c_str());
	for (char &c : l)
		c = (char)tolower((unsigned char)c);
	return Common::String(l.c_str());
}

Common::String md5Text(const byte digest[16]) {
	char text[33];
	for (int i = 0; i < 16; i++)
		snprintf(text + i * 2, 3, "%02x", digest[i]);
	return Common::String(text);
}

} // End of anonymous namespace

int detectGame(const FSList &files, bool scanList, int start, const MD5Table &table) {
	// Serves as a set: a name that several versions share is hashed once per call.
	std::map<std::string, bool> candidates;
	for (int i = 0; i < table.size(); i++) {
		const GameMD5 &row = table[i];
		if (row.caseSensitive && !scanList)
			candidates[row.fileName] = true;
		else
			candidates[lowerCased(row.fileName).c_str()] = true;
	}

	std::map<std::string, std::string> sums;
	byte digest[16];
	if (scanList) {
		for (int i = 0; i < (int)files.size(); i++) {
			const FilesystemNode &node = files[i];
			if (node.isDirectory())
				continue;
			const Common::String name = node.displayName();
			const Common::String lower = lowerCased(name);
			if (!candidates.count(name.c_str()) && !candidates.count(lower.c_str()))
				continue;
			if (md5_file(node.path().c_str(), digest, nullptr, kMD5Length)) {
				const Common::String text = md5Text(digest);
				// Stored under both spellings: a file shown as ITE.RSC is then found as ite.rsc,
				// while a mixed-case name in the tables needs the exact spelling.
				sums[name.c_str()] = text.c_str();
				sums[lower.c_str()] = text.c_str();
			}
		}
	} else {
		for (const auto &c : candidates) {
			Common::File test;
			if (!test.open(c.first.c_str()))
				continue;
			test.close();
			if (md5_file(c.first.c_str(), digest, nullptr, kMD5Length))
				sums[c.first] = md5Text(digest).c_str();
		}
	}

	for (int i = start + 1; i < kGameDescriptionCount; i++) {
		const GameDescription &game = gameDescriptions[i];
		bool fileMissing = false;
		for (int j = 0; j < game.filesCount; j++)
			fileMissing |= !sums.count(game.filesDescriptions[j].fileName);
		if (fileMissing)
			continue;
		debug(2, "Probing game: %s", game.title);
		// Stays true until a row of this game disagrees, so every row must match, including rows
		// for files the description does not list.
		bool matches = true;
		for (int j = 0; j < table.size() && matches; j++) {
			const GameMD5 &row = table[j];
			if (row.id != game.gameId)
				continue;
			auto found = sums.find(row.fileName);
			// An empty sum never matches.
			matches = found != sums.end() && row.md5[0] && found->second == row.md5;
		}
		if (matches) {
			debug(2, "Found game: %s", game.title);
			return i;
		}
	}

	// Only the first call of a search reports; later calls that find nothing more end quietly.
	if (!sums.empty() && start == -1) {
		printf("MD5s of your game version are unknown. Please, report following data to\n");
		printf("Pellmar team along with your game name and version:\n");
		for (const auto &s : sums)
			printf("%s: %s\n", s.first.c_str(), s.second.c_str());
	}
	return -1;
}

DetectedGameList detectGames(const FSList &files, int **matches, const MD5Table &table) {
	const bool scanList = matches == nullptr;
	int found[kGameDescriptionCount];
	int count = 0;
	for (int index = detectGame(files, scanList, -1, table); index != -1 && count < kGameDescriptionCount;
	     index = detectGame(files, scanList, index, table))
		found[count++] = index;

	// A version whose files are a subset of another's can match beside it, and the larger set
	// wins: of 5 and 4 files, the one with 4 goes. Equal counts stay.
	if (count > 1) {
		int mostFiles = 0;
		for (int i = 0; i < count; i++)
			mostFiles = MAX(mostFiles, gameDescriptions[found[i]].filesCount);
		for (int i = 0; i < count; i++) {
			if (gameDescriptions[found[i]].filesCount < mostFiles) {
				debug(2, "Purged: %s", gameDescriptions[found[i]].title);
				found[i] = -1;
			}
		}
	}

	DetectedGameList detected;
	for (int i = 0; i < count; i++) {
		if (found[i] == -1)
			continue;
		const GameDescription &game = gameDescriptions[found[i]];
		GameSettings settings;
		settings.gameid = game.name;
		settings.description = game.title;
		settings.features = game.features;
		detected.push_back(DetectedGame(settings, game.language, game.platform));
	}
	if (matches) {
		*matches = new int[kGameDescriptionCount];
		// Filled in the order of detected, skipping the purged entries, so matches[i] belongs to
		// detected[i]; loadGame relies on this.
		int k = 0;
		for (int i = 0; i < count; i++)
			if (found[i] != -1)
				(*matches)[k++] = found[i];
		while (k < kGameDescriptionCount)
			(*matches)[k++] = -1;
	}
	return detected;
}

DetectedGameList detectGames(const FSList &files, int **matches) {
	MD5Table table;
	Common::File extra;
	bool opened = false;
	if (matches) {
		opened = extra.open(kExtraMD5FileName);
	} else {
		for (int i = 0; i < (int)files.size() && !opened; i++)
			if (!files[i].isDirectory() && files[i].displayName() == kExtraMD5FileName)
				opened = extra.open(files[i].path().c_str());
	}
	if (opened) {
		// A list of rows is small; a huge file is no such list.
		const uint32 size = MIN<uint32>(extra.size(), 64 * 1024);
		std::string text(size, '\0');
		text.resize(extra.read(&text[0], size));
		table.addRows(Common::String(text.c_str()));
	}
	return detectGames(files, matches, table);
}

bool SagaEngine::loadGame() {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	const int language = cm.hasKey("language") ? (int)Common::parseLanguage(cm.get("language")) : -1;
	const int platform = cm.hasKey("platform") ? (int)Common::parsePlatform(cm.get("platform")) : -1;

	int *matches = nullptr;
	DetectedGameList detected = detectGames(FSList(), &matches);
	if (detected.size() == 0) {
		warning("No valid games were found in the specified directory.");
		delete[] matches;
		return false;
	}

	int kept = (int)detected.size();
	// A sole match is accepted whatever language and platform are configured; the filter only
	// chooses between several.
	if (detected.size() > 1) {
		kept = 0;
		for (int i = 0; i < (int)detected.size(); i++) {
			const GameDescription &game = gameDescriptions[matches[i]];
			if ((language == -1 || game.language == language) && (platform == -1 || game.platform == platform)) {
				// kept never passes i, so compacting in place overwrites only entries already
				// examined.
				matches[kept++] = matches[i];
			} else {
				debug(2, "Purged (pass 2) %s", game.title);
			}
		}
		for (int i = kept; i < kGameDescriptionCount; i++)
			matches[i] = -1;
	}
	// Several left over is only a warning: the first in table order is run.
	if (kept != 1)
		warning("Conflicting targets detected (%d)", kept);
	// Nothing kept is no game, not the end of the program.
	if (kept == 0) {
		delete[] matches;
		return false;
	}

	_gameNumber = matches[0];
	delete[] matches;
	if (_gameNumber < 0 || _gameNumber >= kGameDescriptionCount)
		error("SagaEngine::loadGame wrong gameNumber");
	_gameDescription = &gameDescriptions[_gameNumber];
	debug(2, "Running %s", _gameDescription->title);
	_gameDisplayInfo = *_gameDescription->layout;
	_displayClip.left = 0;
	_displayClip.top = 0;
	_displayClip.right = (int16)_gameDisplayInfo.logicalWidth;
	_displayClip.bottom = (int16)_gameDisplayInfo.logicalHeight;

	_resource->setGame(_gameDescription);
	return _resource->createContexts();
}

} // End of namespace Saga
