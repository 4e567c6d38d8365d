// Simon engine: the plugin, its game list and the detection of an edition by the MD5 sums
// of its files.
#include "simon/simon.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/md5.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <strings.h>

namespace Simon {

namespace {

// Identifies an installed game and connects the engine to the launcher. detectGame hashes the
// start of the known files and compares the sums with a table, giving the index of an edition;
// called again with that index, it goes on to the next match. The launcher reaches it through
// detectGames, which gathers the matches and drops the less specific ones, and a starting engine
// through selectGame, which keeps the first match in _gameDescription. Engine_SIMON_create first
// rewrites old target names in the configuration. The tables are constant and are shared by these
// paths.
const GameSettings kSimonGames[] = {
	{"feeble", "The Feeble Files", 0},
	{"simon1", "Simon the Sorcerer 1", 0},
	{"simon2", "Simon the Sorcerer 2", 0},
	{"simon1acorn", "Simon the Sorcerer 1 (Acorn)", 0},
	{"simon1amiga", "Simon the Sorcerer 1 (Amiga)", 0},
	{"simon1cd32", "Simon the Sorcerer 1 Talkie (Amiga CD32)", 0},
	{"simon1demo", "Simon the Sorcerer 1 (DOS Demo)", 0},
	{"simon1dos", "Simon the Sorcerer 1 (DOS)", 0},
	{"simon1talkie", "Simon the Sorcerer 1 Talkie", 0},
	{"simon1win", "Simon the Sorcerer 1 Talkie (Windows)", 0},
	{"simon2dos", "Simon the Sorcerer 2 (DOS)", 0},
	{"simon2talkie", "Simon the Sorcerer 2 Talkie", 0},
	{"simon2win", "Simon the Sorcerer 2 Talkie (Windows)", 0},
	{"simon2mac", "Simon the Sorcerer 2 Talkie (Amiga or Mac)", 0},
};

// The file lists are shared by editions that use the same set of names. The number beside a name
// gives its role, so the main file has 1 and tbllist has 16 in whichever list they appear. The
// detection here reads just the names.
const GameFileDescription kFiles0[] = {{"data", 4}, {"gamebase", 1}, {"icondata", 2}, {"stripped", 8}, {"tbllist", 16}};
const GameFileDescription kFiles1[] = {{"gameamiga", 1}, {"icon.pkd", 2}, {"stripped.txt", 8}, {"tbllist", 16}};
const GameFileDescription kFiles2[] = {{"gdemo", 1}, {"icon.dat", 2}, {"stripped.txt", 8}, {"tbllist", 16}};
// These four names also occur in the next list, which adds simon.gme. A folder holding a Simon 1
// CD edition therefore passes the presence test of the floppy editions too, and it takes the
// checksums to tell them apart.
const GameFileDescription kFiles3[] = {{"gamepc", 1}, {"icon.dat", 2}, {"stripped.txt", 8}, {"tbllist", 16}};
const GameFileDescription kFiles4[] = {{"gamepc", 1}, {"icon.dat", 2}, {"simon.gme", 4}, {"stripped.txt", 8}, {"tbllist", 16}};
const GameFileDescription kFiles5[] = {{"game32", 1}, {"icon.dat", 2}, {"simon2.gme", 4}, {"stripped.txt", 8}, {"tbllist", 16}};
const GameFileDescription kFiles6[] = {{"gsptr30", 1}, {"icon.dat", 2}, {"simon2.gme", 4}, {"stripped.txt", 8}, {"tbllist", 16}};
// The Feeble Files is recognised by two files, so its editions have two checksum rows where the
// others have four or five.
const GameFileDescription kFiles7[] = {{"game22", 1}, {"tbllist", 16}};

// The number after the game type is the id that links a row to its checksums; it is not the row's
// position, as the first row has id 14. The number before the file list must equal that list's
// length, because detectGame loops by it over a bare pointer. Row order matters as well: the first
// row that matches is the one selectGame takes. A new edition needs checksum rows with its id,
// since without them the presence of its files would be enough for a match.
const GameDescription kGameDescriptions[] = {
	{"simon1", GType_SIMON1, 14, "Simon the Sorcerer 1 (Acorn CD Demo)", 5, kFiles0, 1, Common::kLanguageEnglishUS, Common::kPlatformAcorn},
	{"simon1", GType_SIMON1, 13, "Simon the Sorcerer 1 (Acorn CD)", 5, kFiles0, 1, Common::kLanguageEnglishUS, Common::kPlatformAcorn},
	{"simon1", GType_SIMON1, 7, "Simon the Sorcerer 1 (Amiga AGA Floppy)", 4, kFiles1, 6, Common::kLanguageEnglishUS, Common::kPlatformAmiga},
	{"simon1", GType_SIMON1, 8, "Simon the Sorcerer 1 (Fr Amiga AGA Floppy)", 4, kFiles1, 6, Common::kLanguageFrench, Common::kPlatformAmiga},
	{"simon1", GType_SIMON1, 9, "Simon the Sorcerer 1 (De Amiga AGA Floppy)", 4, kFiles1, 6, Common::kLanguageGerman, Common::kPlatformAmiga},
	{"simon1", GType_SIMON1, 10, "Simon the Sorcerer 1 (Amiga ECS Demo)", 4, kFiles1, 6, Common::kLanguageEnglishUS, Common::kPlatformAmiga},
	{"simon1", GType_SIMON1, 11, "Simon the Sorcerer 1 (Amiga CD32)", 4, kFiles1, 3, Common::kLanguageEnglishUS, Common::kPlatformAmiga},
	{"simon1", GType_SIMON1, 12, "Simon the Sorcerer 1 (Amiga CD32)", 4, kFiles1, 3, Common::kLanguageEnglishUS, Common::kPlatformAmiga},
	{"simon1", GType_SIMON1, 6, "Simon the Sorcerer 1 (DOS Floppy Demo)", 4, kFiles2, 2, Common::kLanguageEnglishUS, Common::kPlatformPC},
	{"simon1", GType_SIMON1, 0, "Simon the Sorcerer 1 (DOS Floppy)", 4, kFiles3, 2, Common::kLanguageEnglishUS, Common::kPlatformPC},
	{"simon1", GType_SIMON1, 1, "Simon the Sorcerer 1 (DOS Floppy)", 4, kFiles3, 2, Common::kLanguageEnglishUS, Common::kPlatformPC},
	{"simon1", GType_SIMON1, 5, "Simon the Sorcerer 1 (Ru DOS Floppy)", 4, kFiles3, 2, Common::kLanguageRussian, Common::kPlatformPC},
	{"simon1", GType_SIMON1, 3, "Simon the Sorcerer 1 (Fr DOS Floppy)", 4, kFiles3, 2, Common::kLanguageFrench, Common::kPlatformPC},
	{"simon1", GType_SIMON1, 2, "Simon the Sorcerer 1 (De DOS Floppy)", 4, kFiles3, 2, Common::kLanguageGerman, Common::kPlatformPC},
	{"simon1", GType_SIMON1, 4, "Simon the Sorcerer 1 (It DOS Floppy)", 4, kFiles3, 2, Common::kLanguageItalian, Common::kPlatformPC},
	{"simon1", GType_SIMON1, 15, "Simon the Sorcerer 1 (DOS CD)", 5, kFiles4, 1, Common::kLanguageEnglishUS, Common::kPlatformPC},
	{"simon1", GType_SIMON1, 17, "Simon the Sorcerer 1 (Fr DOS CD)", 5, kFiles4, 1, Common::kLanguageFrench, Common::kPlatformPC},
	{"simon1", GType_SIMON1, 16, "Simon the Sorcerer 1 (De DOS CD)", 5, kFiles4, 1, Common::kLanguageGerman, Common::kPlatformPC},
	{"simon1", GType_SIMON1, 18, "Simon the Sorcerer 1 (Hb DOS CD)", 5, kFiles4, 1, Common::kLanguageHebrew, Common::kPlatformPC},
	{"simon1", GType_SIMON1, 19, "Simon the Sorcerer 1 (It DOS CD)", 5, kFiles4, 1, Common::kLanguageItalian, Common::kPlatformPC},
	{"simon1", GType_SIMON1, 20, "Simon the Sorcerer 1 (Sp DOS CD)", 5, kFiles4, 1, Common::kLanguageSpanish, Common::kPlatformPC},
	{"simon1", GType_SIMON1, 21, "Simon the Sorcerer 1 (Windows CD)", 5, kFiles4, 1, Common::kLanguageEnglishUS, Common::kPlatformWindows},
	{"simon1", GType_SIMON1, 22, "Simon the Sorcerer 1 (De Windows CD)", 5, kFiles4, 1, Common::kLanguageGerman, Common::kPlatformWindows},
	{"simon2", GType_SIMON2, 23, "Simon the Sorcerer 2 (DOS Floppy)", 5, kFiles5, 0, Common::kLanguageEnglishUS, Common::kPlatformPC},
	{"simon2", GType_SIMON2, 24, "Simon the Sorcerer 2 (DOS Floppy)", 5, kFiles5, 0, Common::kLanguageEnglishUS, Common::kPlatformPC},
	{"simon2", GType_SIMON2, 25, "Simon the Sorcerer 2 (It DOS Floppy)", 5, kFiles5, 0, Common::kLanguageItalian, Common::kPlatformPC},
	{"simon2", GType_SIMON2, 27, "Simon the Sorcerer 2 (DOS CD Demo)", 5, kFiles6, 1, Common::kLanguageEnglishUS, Common::kPlatformPC},
	{"simon2", GType_SIMON2, 28, "Simon the Sorcerer 2 (DOS CD)", 5, kFiles6, 1, Common::kLanguageEnglishUS, Common::kPlatformPC},
	{"simon2", GType_SIMON2, 29, "Simon the Sorcerer 2 (DOS CD)", 5, kFiles6, 1, Common::kLanguageEnglishUS, Common::kPlatformPC},
	{"simon2", GType_SIMON2, 31, "Simon the Sorcerer 2 (Fr DOS CD)", 5, kFiles6, 1, Common::kLanguageFrench, Common::kPlatformPC},
	{"simon2", GType_SIMON2, 30, "Simon the Sorcerer 2 (De DOS CD)", 5, kFiles6, 1, Common::kLanguageGerman, Common::kPlatformPC},
	{"simon2", GType_SIMON2, 32, "Simon the Sorcerer 2 (Hb DOS CD)", 5, kFiles6, 1, Common::kLanguageHebrew, Common::kPlatformPC},
	{"simon2", GType_SIMON2, 33, "Simon the Sorcerer 2 (It DOS CD)", 5, kFiles6, 1, Common::kLanguageItalian, Common::kPlatformWindows},
	{"simon2", GType_SIMON2, 34, "Simon the Sorcerer 2 (Sp DOS CD)", 5, kFiles6, 1, Common::kLanguageSpanish, Common::kPlatformPC},
	{"simon2", GType_SIMON2, 35, "Simon the Sorcerer 2 (Windows CD)", 5, kFiles6, 1, Common::kLanguageEnglishUS, Common::kPlatformWindows},
	{"simon2", GType_SIMON2, 36, "Simon the Sorcerer 2 (De Windows CD)", 5, kFiles6, 1, Common::kLanguageGerman, Common::kPlatformWindows},
	{"simon2", GType_SIMON2, 37, "Simon the Sorcerer 2 (De Windows CD)", 5, kFiles6, 1, Common::kLanguageGerman, Common::kPlatformWindows},
	{"simon2", GType_SIMON2, 38, "Simon the Sorcerer 2 (Pl Windows CD)", 5, kFiles6, 1, Common::kLanguagePolish, Common::kPlatformWindows},
	{"feeble", GType_FF, 39, "The Feeble Files", 2, kFiles7, 3, Common::kLanguageEnglishUS, Common::kPlatformWindows},
	{"feeble", GType_FF, 40, "The Feeble Files", 2, kFiles7, 3, Common::kLanguageEnglishUS, Common::kPlatformWindows},
	{"feeble", GType_FF, 41, "The Feeble Files (De)", 2, kFiles7, 3, Common::kLanguageGerman, Common::kPlatformWindows},
};

// A row holds the edition id, the sum, the file name and whether the case of the name counts. An
// edition matches when the sums in its rows are all found, so one differing file is enough to
// separate two: 16 and 22 share four sums and differ in simon.gme. Sums must be in lower-case hex,
// as they are compared as text with what md5Hex returns, and names must be spelled as in the file
// lists. They cover the first kMD5Length bytes, so a change of that length would make them
// useless.
const GameMD5 kGameMD5s[] = {
	{0, "c392e494dcabed797b98cbcfc687b33a", "gamepc", 0},
	{0, "22107c24dfb31b66ac503c28a6e20b19", "icon.dat", 0},
	{0, "c95a0a1ee973e19c2a1c5d12026c139f", "stripped.txt", 0},
	{0, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{1, "9f93d27432ce44a787eef10adb640870", "gamepc", 0},
	{1, "22107c24dfb31b66ac503c28a6e20b19", "icon.dat", 0},
	{1, "2af9affc5981eec44b90d4c556145cb8", "stripped.txt", 0},
	{1, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{2, "063015e6ce7d90b570dbc21fe0c667b1", "gamepc", 0},
	{2, "22107c24dfb31b66ac503c28a6e20b19", "icon.dat", 0},
	{2, "c95a0a1ee973e19c2a1c5d12026c139f", "stripped.txt", 0},
	{2, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{3, "00000000000000000000000000000000", "gamepc", 0},
	{3, "00000000000000000000000000000000", "icon.dat", 0},
	{3, "00000000000000000000000000000000", "stripped.txt", 0},
	{3, "00000000000000000000000000000000", "tbllist", 0},
	{4, "65c9b2dea57df84ef55d1eaf384ebd30", "gamepc", 0},
	{4, "22107c24dfb31b66ac503c28a6e20b19", "icon.dat", 0},
	{4, "2af9affc5981eec44b90d4c556145cb8", "stripped.txt", 0},
	{4, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{5, "605fb866e03ec1c41b10c6a518ddfa49", "gamepc", 0},
	{5, "22107c24dfb31b66ac503c28a6e20b19", "icon.dat", 0},
	{5, "2af9affc5981eec44b90d4c556145cb8", "stripped.txt", 0},
	{5, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{6, "2be4a21bc76e2fdc071867c130651439", "gdemo", 0},
	{6, "55af3b4d93972bc58bfee38a86b76c3f", "icon.dat", 0},
	{6, "33a2e329b97b2a349858d6a093159eb7", "stripped.txt", 0},
	{6, "1247e024e1f13ca54c1e354120c7519c", "tbllist", 0},
	{7, "6c9ad2ff571d34a4cf0c696cf4e13500", "gameamiga", 1},
	{7, "565ef7a98dcc21ef526a2bb10b6f42ed", "icon.pkd", 1},
	{7, "c649fcc0439766810e5097ee7e81d4c8", "stripped.txt", 1},
	{7, "f9d5bf2ce09f82289c791c3ca26e1e4b", "tbllist", 1},
	{8, "bd9828b9d4e5d89b50fe8c47a8e6bc07", "gameamiga", 1},
	{8, "565ef7a98dcc21ef526a2bb10b6f42ed", "icon.pkd", 1},
	{8, "2297baec985617d0d5612a0124bac359", "stripped.txt", 1},
	{8, "f9d5bf2ce09f82289c791c3ca26e1e4b", "tbllist", 1},
	{9, "a2de9553f3b73064369948b5af38bb30", "gameamiga", 1},
	{9, "565ef7a98dcc21ef526a2bb10b6f42ed", "icon.pkd", 1},
	{9, "c649fcc0439766810e5097ee7e81d4c8", "stripped.txt", 1},
	{9, "f9d5bf2ce09f82289c791c3ca26e1e4b", "tbllist", 1},
	{10, "a12b696170f14eca5ff75f1549829251", "gameamiga", 1},
	{10, "ebc96af15bfaf75ba8210326b9260d2f", "icon.pkd", 1},
	{10, "8edde5b9498dc9f31da1093028da467c", "stripped.txt", 1},
	{10, "1247e024e1f13ca54c1e354120c7519c", "tbllist", 1},
	{11, "bab7f19237cf7d7619b6c73631da1854", "gameamiga", 1},
	{11, "565ef7a98dcc21ef526a2bb10b6f42ed", "icon.pkd", 1},
	{11, "59be788020441e21861e284236fd08c1", "stripped.txt", 1},
	{11, "f9d5bf2ce09f82289c791c3ca26e1e4b", "tbllist", 1},
	{12, "ec5358680c117f29b128cbbb322111a4", "gameamiga", 1},
	{12, "8ce5a46466a4f8f6d0f780b0ef00d5f5", "icon.pkd", 1},
	{12, "59be788020441e21861e284236fd08c1", "stripped.txt", 1},
	{12, "f9d5bf2ce09f82289c791c3ca26e1e4b", "tbllist", 1},
	{13, "64958b3a38afdcb85da1eeed85169806", "data", 0},
	{13, "28261b99cd9da1242189b4f6f2841bd6", "gamebase", 0},
	{13, "22107c24dfb31b66ac503c28a6e20b19", "icondata", 0},
	{13, "f3b27a3fbb45dcd323a48159496e45e8", "stripped", 0},
	{13, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{14, "b4a7526ced425ba8ad0d548d0ec69900", "data", 0},
	{14, "425c7d1957699d35abca7e12a08c7422", "gamebase", 0},
	{14, "22107c24dfb31b66ac503c28a6e20b19", "icondata", 0},
	{14, "d9de7542612d9f4e0819ad0df5eac56b", "stripped", 0},
	{14, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{15, "28261b99cd9da1242189b4f6f2841bd6", "gamepc", 0},
	{15, "22107c24dfb31b66ac503c28a6e20b19", "icon.dat", 0},
	{15, "64958b3a38afdcb85da1eeed85169806", "simon.gme", 0},
	{15, "f3b27a3fbb45dcd323a48159496e45e8", "stripped.txt", 0},
	{15, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{16, "48b1f3499e2e0d731047f4d481ff7817", "gamepc", 0},
	{16, "22107c24dfb31b66ac503c28a6e20b19", "icon.dat", 0},
	{16, "7db9912acac4f1d965a64bdcfc370ba1", "simon.gme", 0},
	{16, "40d68bec54042ef930f084ad9a4342a1", "stripped.txt", 0},
	{16, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{17, "3cfb9d1ff4ec725af9924140126cf69f", "gamepc", 0},
	{17, "22107c24dfb31b66ac503c28a6e20b19", "icon.dat", 0},
	{17, "638049fa5d41b81fb6fb11671721b871", "simon.gme", 0},
	{17, "ef51ac74c946881ae4d7ca66cc7a0d1e", "stripped.txt", 0},
	{17, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{18, "bc66e9c0b296e1b155a246917133f71a", "gamepc", 0},
	{18, "22107c24dfb31b66ac503c28a6e20b19", "icon.dat", 0},
	{18, "a34b2c8642f2e3676d7088b5c8b3e884", "simon.gme", 0},
	{18, "9d31bef42db1a8abe4e9f368014df1d5", "stripped.txt", 0},
	{18, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{19, "8d3ca654e158c91b860c7eae31d65312", "gamepc", 0},
	{19, "22107c24dfb31b66ac503c28a6e20b19", "icon.dat", 0},
	{19, "104efd83c8f3edf545982e07d87f66ac", "simon.gme", 0},
	{19, "9d31bef42db1a8abe4e9f368014df1d5", "stripped.txt", 0},
	{19, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{20, "439f801ba52c02c9d1844600d1ce0f5e", "gamepc", 0},
	{20, "22107c24dfb31b66ac503c28a6e20b19", "icon.dat", 0},
	{20, "eff2774a73890b9eac533db90cd1afa1", "simon.gme", 0},
	{20, "9d31bef42db1a8abe4e9f368014df1d5", "stripped.txt", 0},
	{20, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{21, "c7c12fea7f6d0bfd22af5cdbc8166862", "gamepc", 0},
	{21, "22107c24dfb31b66ac503c28a6e20b19", "icon.dat", 0},
	{21, "b1b18d0731b64c0738c5cc4a2ee792fc", "simon.gme", 0},
	{21, "a27e87a9ba21212d769804b3df47bfb2", "stripped.txt", 0},
	{21, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{22, "48b1f3499e2e0d731047f4d481ff7817", "gamepc", 0},
	{22, "22107c24dfb31b66ac503c28a6e20b19", "icon.dat", 0},
	{22, "acd9cc438525b142d93b15c77a6f551b", "simon.gme", 0},
	{22, "40d68bec54042ef930f084ad9a4342a1", "stripped.txt", 0},
	{22, "d198a80de2c59e4a0cd24b98814849e8", "tbllist", 0},
	{23, "27c8e7feada80c75b70b9c2f6088d519", "game32", 0},
	{23, "ee92d1f84893195a60449f2430d07285", "icon.dat", 0},
	{23, "eefcc32b1f2c0482c1a59a963a146345", "simon2.gme", 0},
	{23, "e229f84d46fa83f99b4a7115679f3fb6", "stripped.txt", 0},
	{23, "2082f8d02075e590300478853a91ffd9", "tbllist", 0},
	{24, "604d04315935e77624bd356ac926e068", "game32", 0},
	{24, "72096a62d36e6034ea9fecc13b2dbdab", "icon.dat", 0},
	{24, "aa6840420899a31874204f90bb214108", "simon2.gme", 0},
	{24, "e229f84d46fa83f99b4a7115679f3fb6", "stripped.txt", 0},
	{24, "2082f8d02075e590300478853a91ffd9", "tbllist", 0},
	{25, "3e11d400bea0638f360a724687005cd1", "game32", 0},
	{25, "72096a62d36e6034ea9fecc13b2dbdab", "icon.dat", 0},
	{25, "f306a397565d7f13bec7ecf14c723de7", "simon2.gme", 0},
	{25, "bea6843fb9f3b2144fcb146d62db0b9a", "stripped.txt", 0},
	{25, "2082f8d02075e590300478853a91ffd9", "tbllist", 0},
	{26, "00000000000000000000000000000000", "game32", 0},
	{26, "00000000000000000000000000000000", "icon.dat", 0},
	{26, "00000000000000000000000000000000", "simon2.gme", 0},
	{26, "00000000000000000000000000000000", "stripped.txt", 0},
	{26, "00000000000000000000000000000000", "tbllist", 0},
	{27, "3794c15887539b8578bacab694ccf08a", "gsptr30", 0},
	{27, "72096a62d36e6034ea9fecc13b2dbdab", "icon.dat", 0},
	{27, "f8c9e6df1e55923a749e115ba74210c4", "simon2.gme", 0},
	{27, "e229f84d46fa83f99b4a7115679f3fb6", "stripped.txt", 0},
	{27, "a0d5a494b5d3d209d1a1d76cc8d76601", "tbllist", 0},
	{28, "8c301fb9c4fcf119d2730ccd2a565eb3", "gsptr30", 0},
	{28, "72096a62d36e6034ea9fecc13b2dbdab", "icon.dat", 0},
	{28, "9c535d403966750ae98bdaf698375a38", "simon2.gme", 0},
	{28, "e229f84d46fa83f99b4a7115679f3fb6", "stripped.txt", 0},
	{28, "2082f8d02075e590300478853a91ffd9", "tbllist", 0},
	{29, "608e277904d87dd28725fa08eacc2c0d", "gsptr30", 0},
	{29, "72096a62d36e6034ea9fecc13b2dbdab", "icon.dat", 0},
	{29, "8d6dcc65577e285dbca03ff6d7d9323c", "simon2.gme", 0},
	{29, "e229f84d46fa83f99b4a7115679f3fb6", "stripped.txt", 0},
	{29, "a0d5a494b5d3d209d1a1d76cc8d76601", "tbllist", 0},
	{30, "0d05c3f4c06c9a4ceb3d2f5bc0b18e11", "gsptr30", 0},
	{30, "72096a62d36e6034ea9fecc13b2dbdab", "icon.dat", 0},
	{30, "6c5fdfdd0eab9038767c2d22858406b2", "simon2.gme", 0},
	{30, "6de6292c9ac11bfb2e70fdb0f773ba85", "stripped.txt", 0},
	{30, "2082f8d02075e590300478853a91ffd9", "tbllist", 0},
	{31, "43b3a04d2f0a0cbd1b024c814856561a", "gsptr30", 0},
	{31, "72096a62d36e6034ea9fecc13b2dbdab", "icon.dat", 0},
	{31, "8af0e02c0c3344db64dffc12196eb59d", "simon2.gme", 0},
	{31, "5ea27977b4d7dcfd50eb5074e162ebbf", "stripped.txt", 0},
	{31, "2082f8d02075e590300478853a91ffd9", "tbllist", 0},
	{32, "952a2b1be23c3c609ba8d988a9a1627d", "gsptr30", 0},
	{32, "72096a62d36e6034ea9fecc13b2dbdab", "icon.dat", 0},
	{32, "a2b249a82ea182af09789eb95fb6c5be", "simon2.gme", 0},
	{32, "de9dbc24158660e153483fa0cf6c3172", "stripped.txt", 0},
	{32, "2082f8d02075e590300478853a91ffd9", "tbllist", 0},
	{33, "3e11d400bea0638f360a724687005cd1", "gsptr30", 0},
	{33, "72096a62d36e6034ea9fecc13b2dbdab", "icon.dat", 0},
	{33, "344aca58e5ad5e25c517d5eb1d85c435", "simon2.gme", 0},
	{33, "bea6843fb9f3b2144fcb146d62db0b9a", "stripped.txt", 0},
	{33, "2082f8d02075e590300478853a91ffd9", "tbllist", 0},
	{34, "00000000000000000000000000000000", "gsptr30", 0},
	{34, "00000000000000000000000000000000", "icon.dat", 0},
	{34, "00000000000000000000000000000000", "simon2.gme", 0},
	{34, "00000000000000000000000000000000", "stripped.txt", 0},
	{34, "00000000000000000000000000000000", "tbllist", 0},
	{35, "608e277904d87dd28725fa08eacc2c0d", "gsptr30", 0},
	{35, "72096a62d36e6034ea9fecc13b2dbdab", "icon.dat", 0},
	{35, "e749c4c103d7e7d51b34620ed76c5a04", "simon2.gme", 0},
	{35, "e229f84d46fa83f99b4a7115679f3fb6", "stripped.txt", 0},
	{35, "2082f8d02075e590300478853a91ffd9", "tbllist", 0},
	{36, "a76ea940076b5d9316796dea225a9b69", "gsptr30", 0},
	{36, "72096a62d36e6034ea9fecc13b2dbdab", "icon.dat", 0},
	{36, "9609a933c541fed2e00c6c3479d7c181", "simon2.gme", 0},
	{36, "6de6292c9ac11bfb2e70fdb0f773ba85", "stripped.txt", 0},
	{36, "2082f8d02075e590300478853a91ffd9", "tbllist", 0},
	{37, "9e858b3bb189c134c3a5f34c3385a8d3", "gsptr30", 0},
	{37, "ee92d1f84893195a60449f2430d07285", "icon.dat", 0},
	{37, "16d574da07e93bcae43cee353dab8c7e", "simon2.gme", 0},
	{37, "6de6292c9ac11bfb2e70fdb0f773ba85", "stripped.txt", 0},
	{37, "2082f8d02075e590300478853a91ffd9", "tbllist", 0},
	{38, "657fd873f5d0637097ee02315b447e6f", "gsptr30", 0},
	{38, "72096a62d36e6034ea9fecc13b2dbdab", "icon.dat", 0},
	{38, "7b9afcf82a94722707e0d025c0192be8", "simon2.gme", 0},
	{38, "e229f84d46fa83f99b4a7115679f3fb6", "stripped.txt", 0},
	{38, "2082f8d02075e590300478853a91ffd9", "tbllist", 0},
	{39, "629762ea9ca9ee9ff85f4774d219f5c7", "game22", 0},
	{39, "0bbfee8e69739111eb36b0d138da8ddf", "tbllist", 0},
	{40, "a8746407a5b20a7da0da0a14c380af1c", "game22", 0},
	{40, "0bbfee8e69739111eb36b0d138da8ddf", "tbllist", 0},
	{41, "bcd76ac080003eee3649df18db25b60e", "game22", 0},
	{41, "0bbfee8e69739111eb36b0d138da8ddf", "tbllist", 0},
};

// The counts are taken from the arrays, so added rows are picked up without further edits.
const DetectionTables kTables = {
	kGameDescriptions, (int)(sizeof(kGameDescriptions) / sizeof(kGameDescriptions[0])),
	kGameMD5s, (int)(sizeof(kGameMD5s) / sizeof(kGameMD5s[0]))
};

// Bytes of each file that the checksums cover.
const uint32 kMD5Length = 5000;

std::string md5Hex(const byte digest[16]) {
	// 32 hex digits and the closing null.
	char hex[33];
	// Two digits are written per byte, with a leading zero where needed: 10 becomes 0a. The null
	// after them is overwritten by the next pair, which is why the size given is 3.
	for (int i = 0; i < 16; i++)
		snprintf(hex + i * 2, 3, "%02x", digest[i]);
	return std::string(hex, 32);
}

std::string lowerCase(const char *name) {
	std::string s(name);
	// Changes the letters A to Z and nothing else, whatever the locale, so GAMEPC becomes gamepc
	// and other bytes stay as they are.
	for (char &c : s)
		if (c >= 'A' && c <= 'Z')
			c = (char)(c - 'A' + 'a');
	return s;
}

// The plugin descriptor takes a function of the file list alone, while detectGames also has a
// parameter for the tables.
DetectedGameList Engine_SIMON_detectGames(const FSList &fslist) {
	return detectGames(fslist);
}

// An old target name, the name that replaces it and the platform that the old name implied. The
// new names cover several platforms, so without the third field that part of the user's choice
// would be lost.
struct ObsoleteTarget {
	const char *from;
	const char *to;
	Common::Platform platform;
};

// Several old names may lead to the same pair: simon1dos and simon1talkie both become simon1 on
// PC. What set them apart is then settled by the checksums when the game starts. None of the new
// names is itself an old one, so a single pass is enough.
const ObsoleteTarget kObsoleteTargets[] = {
	{"simon1acorn", "simon1", Common::kPlatformAcorn},
	{"simon1amiga", "simon1", Common::kPlatformAmiga},
	{"simon1cd32", "simon1", Common::kPlatformAmiga},
	{"simon1dos", "simon1", Common::kPlatformPC},
	{"simon1talkie", "simon1", Common::kPlatformPC},
	{"simon1win", "simon1", Common::kPlatformWindows},
	{"simon2dos", "simon2", Common::kPlatformPC},
	{"simon2talkie", "simon2", Common::kPlatformPC},
	{"simon2mac", "simon2", Common::kPlatformMacintosh},
	{"simon2win", "simon2", Common::kPlatformWindows},
};

} // End of anonymous namespace

GameList Engine_SIMON_gameList() {
	GameList games;
	// The old target names are listed along with the current ones, so they are still known to the
	// launcher and can be upgraded when the engine is created.
	for (const GameSettings &g : kSimonGames)
		games.push_back(g);
	return games;
}

// Gives code outside the anonymous namespace access to the tables. An index returned by detectGame
// has a meaning just in the tables it was searched in.
const DetectionTables &gameTables() {
	return kTables;
}

int detectGame(const FSList *fslist, int mode, int start, const DetectionTables &tables) {
	// The names to probe: every file a checksum row names.
	std::set<std::string> names;
	// Returns the index of the first matching edition after start, or -1. Pass -1 to begin at the
	// top, or an earlier result to go on behind it. Mode 1 looks through the given file list, mode
	// 0 opens the files by name; mode 1 without a list finds no sums and so no game.
	for (int i = 0; i < tables.md5Count; i++) {
		const GameMD5 &row = tables.md5s[i];
		// The set folds repeated names, so gamepc is hashed once although many editions use it.
		// Names are put in lower case, except in mode 0 for rows that mark the case as
		// significant: there the name is used to open the file and must keep its spelling.
		names.insert(row.caseSensitive && mode == 0 ? std::string(row.filename) : lowerCase(row.filename));
	}

	// From file name to hex sum. A name is in here just when the file was found and hashed, so the
	// map also serves as the test for presence below.
	std::map<std::string, std::string> sums;
	byte digest[16];
	if (mode == 1 && fslist) {
		for (FSList::const_iterator file = fslist->begin(); file != fslist->end(); ++file) {
			if (file->isDirectory())
				continue;
			const std::string display(file->displayName().c_str());
			const std::string lower = lowerCase(display.c_str());
			// Files that no row mentions are passed over before hashing, which keeps the scan of a
			// large folder short.
			if (!names.count(lower) && !names.count(display))
				continue;
			if (md5_file(file->path().c_str(), digest, "", kMD5Length)) {
				// Stored under the lower-case name and the name as found, because the searches
				// below use the spelling of the tables. A file called GAMEPC is thus found as
				// gamepc. If hashing fails, nothing is stored and the file counts as missing.
				sums[lower] = md5Hex(digest);
				sums[display] = sums[lower];
			}
		}
	} else if (mode == 0) {
		for (const std::string &name : names) {
			Common::File f;
			// The open is a test for presence. The handle is closed again because md5_file gets
			// the name and not the handle.
			if (!f.open(name.c_str()))
				continue;
			f.close();
			if (md5_file(name.c_str(), digest, nullptr, kMD5Length))
				sums[name] = md5Hex(digest);
		}
	}

	// Starting one past start is what lets a caller walk through several matches: after a result
	// of 4 the search resumes at 5, and -1 gives 0. The sums are worked out afresh in each call.
	for (int g = start + 1; g < tables.gameCount; g++) {
		const GameDescription &game = tables.games[g];
		bool present = true;
		// The cheap test comes first: the loop stops at the first missing file, and the checksum
		// rows are then not scanned for this edition.
		for (int f = 0; f < game.filesCount && present; f++)
			present = sums.count(game.filesDescriptions[f].fileName) != 0;
		if (!present)
			continue;
		debug(0, "Probing game: %s", game.description);
		// Assumed to match until a row with this id says otherwise. Rows of other editions are
		// skipped, and the first missing or different sum ends the loop.
		bool match = true;
		for (int i = 0; i < tables.md5Count && match; i++) {
			const GameMD5 &row = tables.md5s[i];
			if (row.id != game.gameId)
				continue;
			// Looked up with find, since the [] operator would add an empty entry for a missing
			// name, which would then count as present for later editions and appear in the printed
			// list.
			std::map<std::string, std::string>::const_iterator sum = sums.find(row.filename);
			match = sum != sums.end() && sum->second == row.md5;
		}
		if (match) {
			debug(0, "Found game: %s", game.description);
			return g;
		}
	}

	// Reached when no edition from start onwards matched. The sums are printed just for a search
	// from the top that did find known files; otherwise the last call in detectGames, which ends
	// its loop with -1, would print them after a successful detection.
	if (!sums.empty() && start == -1) {
		printf("MD5s of your game version are unknown. Please, report following data to\n");
		printf("Pellmar team along with your game name and version:\n");
		for (const auto &sum : sums)
			printf("%s: %s\n", sum.first.c_str(), sum.second.c_str());
	}
	return -1;
}

DetectedGameList detectGames(const FSList &fslist, const DetectionTables &tables) {
	DetectedGameList detected;
	Common::Array<int> candidates;
	// The result is fed back as the next start, so the indexes rise and an edition cannot come up
	// twice. The size test is a second limit on the loop.
	for (int g = detectGame(&fslist, 1, -1, tables); g != -1 && (int)candidates.size() < tables.gameCount;
	     g = detectGame(&fslist, 1, g, tables))
		candidates.push_back(g);

	// Several editions match: those with fewer checksum rows are the less specific ones.
	Common::Array<int> weights;
	// The weight of an edition is its number of checksum rows; the largest is needed before it can
	// be decided which candidates to drop.
	int heaviest = 0;
	for (int c : candidates) {
		int weight = 0;
		// The rows are tied to the edition by gameId, so the candidate's index must first be
		// turned into its description.
		for (int i = 0; i < tables.md5Count; i++)
			if (tables.md5s[i].id == tables.games[c].gameId)
				weight++;
		weights.push_back(weight);
		if (weight > heaviest)
			heaviest = weight;
	}
	for (int i = 0; i < candidates.size(); i++) {
		const GameDescription &game = tables.games[candidates[i]];
		// Ties at the top stay: weights of 4, 5 and 5 drop the first candidate and report the
		// other two, leaving the choice to the caller. A single candidate is kept whatever its
		// weight.
		if (candidates.size() > 1 && weights[i] < heaviest) {
			debug(2, "Purged: %s", game.description);
			continue;
		}
		GameSettings settings;
		// The short name is common to many editions, such as simon1, so the description is what
		// tells them apart for the user.
		settings.gameid = game.name;
		settings.description = game.description;
		settings.features = game.features;
		// Language and platform are not part of the settings and are passed beside them, for the
		// same reason.
		detected.push_back(DetectedGame(settings, game.language, game.platform));
	}
	return detected;
}

bool SimonEngine::selectGame() {
	// Mode 0 needs no file list. The first match is used without the weighing done in detectGames,
	// so the order of the description table decides if several editions fit.
	const int g = detectGame(nullptr, 0, -1);
	if (g == -1) {
		warning("No valid games were found in the specified directory.");
		// _gameDescription is left as it was, so the caller must not rely on it after a false
		// result.
		return false;
	}
	// Points into the constant table, which lasts as long as the program, so it must not be freed.
	_gameDescription = &gameTables().games[g];
	debug(0, "Running %s", _gameDescription->description);
	return true;
}

Engine *Engine_SIMON_create(GameDetector *detector, OSystem *system) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	// Taken once before the loop, which compares this old name even though the detector's field
	// may be changed inside it.
	const char *gameid = detector->_game.gameid;
	for (const ObsoleteTarget &o : kObsoleteTargets) {
		// Without a game id no row applies and the configuration stays untouched. The comparison
		// ignores case, so Simon1DOS is upgraded too.
		if (!gameid || strcasecmp(gameid, o.from))
			continue;
		// The detector is changed as well as the configuration, because the engine built below
		// receives this detector and should see the new name in the current run. The new name is a
		// string literal, so the pointer stays valid.
		detector->_game.gameid = o.to;
		cm.set("gameid", o.to);
		// Written beside the new id, as simon1 or simon2 alone no longer says which platform was
		// meant.
		cm.set("platform", Common::getPlatformCode(o.platform));
		warning("Target upgraded from %s to %s", o.from, o.to);
		// Saved at once, so the next start finds the new name and has nothing to upgrade.
		cm.flushToDisk();
		break;
	}
	// The engine is created whether or not a name was upgraded. The files have not been looked at
	// here; finding the edition is left to selectGame.
	return new SimonEngine(detector, system);
}

} // End of namespace Simon

// Stands outside the namespace, so the names it uses are qualified. The game list is built at this
// point, while creation and detection are handed over as functions for the plugin system to call
// later.
void Engine_SIMON_registerPlugin() {
	providePluginDescriptor(new PluginDescriptor("Simon the Sorcerer", Simon::Engine_SIMON_gameList(),
	                                             Simon::Engine_SIMON_create, Simon::Engine_SIMON_detectGames));
}
