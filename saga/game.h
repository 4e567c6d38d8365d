// The published versions of the two Saga games: their descriptions, the MD5 rows that
// tell them apart, and detection over a folder or the file search path.
#ifndef SAGA_GAME_H
#define SAGA_GAME_H

#include "base/plugins.h"
#include "common/str.h"
#include "common/types.h"

#include <list>
#include <string>
#include <vector>

namespace Saga {

struct DisplayLayout;

enum GameType {
	kGameTypeITE = 0,
	kGameTypeIHNM = 1
};

// Bits of a file description's type; a file may carry several.
enum GameFileTypes {
	kFileResource = 0x1,
	kFileScript = 0x2,
	kFileSound = 0x4,
	kFileVoice = 0x8,
	kFileMusic = 0x20,
	kFileMusicGM = 0x40,
	kFileMusicFM = 0x80,
	kFilePatch = 0x100,
	kFileMacBinary = 0x200,
	kFileSwapEndian = 0x400
};

enum GameFeatures {
	kFeatureBigEndian = 0x1,       // data files are big-endian
	kFeatureNewIntro = 0x2,        // a later release: fewer intro animations, its own credits
	kFeatureCD = 0x4,              // CD release: speech, CD sound numbering and options
	kFeatureSceneSubstitutes = 0x8 // scene changes consult the substitute-scene table
};

// Ten resource numbers of the main resource file.
struct GameResourceDescription {
	uint32 sceneLUTResourceId;
	uint32 moduleLUTResourceId;
	uint32 mainPanelResourceId;
	uint32 conversePanelResourceId;
	uint32 optionPanelResourceId;
	uint32 mainSpritesResourceId;
	uint32 mainPanelSpritesResourceId;
	uint32 defaultPortraitsResourceId;
	uint32 mainStringsResourceId;
	uint32 actorsStringsResourceId;
};

struct GameFileDescription {
	const char *fileName;
	uint16 fileType;
};

struct GameFontDescription {
	uint32 fontResourceId;
};

// How a version's samples are stored; -1 for frequency and bits: the sample says.
struct GameSoundInfo {
	int resourceType;
	int frequency;
	int sampleBits;
	bool stereo;
	bool isBigEndian;
	bool isSigned;
};

struct GamePatchDescription {
	const char *fileName;
	uint16 fileType;
	uint32 resourceId;
	const GameSoundInfo *soundInfo; // null when the patch is no sample
};

struct GameDescription {
	const char *name; // "ite" or "ihnm"
	int gameType;     // GameType
	int gameId;       // the key into the MD5 rows
	const char *title;
	const DisplayLayout *layout;
	int startSceneNumber;
	const GameResourceDescription *resourceDescription;
	int filesCount;
	const GameFileDescription *filesDescriptions;
	int fontsCount;
	const GameFontDescription *fontDescriptions;
	const GameSoundInfo *sfxInfo;
	const GameSoundInfo *speechInfo;
	const GameSoundInfo *musicInfo; // null: no digital music
	int patchesCount;
	const GamePatchDescription *patchDescriptions;
	uint32 features;
	int language; // Common::Language
	int platform; // Common::Platform, -1 any
};

// One file of one version: the MD5 of its first 5000 bytes (32 lower-case hex digits,
// "" while the sum is not known, which never matches).
struct GameMD5 {
	int id;
	const char *md5;
	const char *fileName;
	bool caseSensitive;
};

enum {
	kGameDescriptionCount = 22,
	kGameMD5Count = 136,
	kMD5Length = 5000
};

extern const GameDescription gameDescriptions[kGameDescriptionCount];
extern const GameMD5 gameMD5[kGameMD5Count];

// The file in a game folder that adds the sums of a release: one row a line,
// "<game id> <32 hex digits> <file name>" (the name may hold spaces; '#' starts a
// comment). The rows of a game id given there replace the built-in rows of that id.
extern const char *const kExtraMD5FileName;

// The MD5 rows detection uses, owning the text of rows read from a file.
class MD5Table {
public:
	// The built-in rows.
	MD5Table();
	// rows[0..count): a table of its own (tests bring theirs).
	MD5Table(const GameMD5 *rows, int count);

	// Reads the rows of kExtraMD5FileName's format from text; bad lines are warnings.
	void addRows(const Common::String &text);

	int size() const { return (int)_rows.size(); }
	const GameMD5 &operator[](int i) const { return _rows[i]; }

private:
	MD5Table(const MD5Table &);
	MD5Table &operator=(const MD5Table &);

	std::vector<GameMD5> _rows;
	std::list<std::string> _text; // the added rows' sums and names, at fixed addresses
};

// The index of the next description after start whose files all have matching sums,
// or -1. scanList: hash the folder's files; else open the candidates through the file
// search path.
int detectGame(const FSList &files, bool scanList, int start, const MD5Table &table);

// The descriptions found, largest file count first kept. matches, when given, receives a
// new array of 22 indexes (the caller frees it with delete[]), -1 for unused places.
DetectedGameList detectGames(const FSList &files, int **matches, const MD5Table &table);

// Detection as the launcher and the engine use it: the built-in rows and the rows of
// kExtraMD5FileName in the folder (or on the search path when files is empty).
DetectedGameList detectGames(const FSList &files, int **matches = nullptr);

} // End of namespace Saga

#endif
