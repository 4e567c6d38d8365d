// The game description table and the MD5 rows of the published versions.
#include "saga/game.h"

#include "saga/displayinfo.h"

namespace Saga {

namespace {

// Holds the constant data behind detection and start-up: a description of each version and the MD5
// rows that recognise it. The small tables of resource numbers, files, fonts, sound formats and
// patches come first and the descriptions point into them, so versions can share a table, and an
// edit to it reaches each version that names it. detectGame looks up the file names of a
// description and of its MD5 rows in one map of sums, so both must spell a name alike. gameId
// links the two tables, while loadGame keeps the position as the game number.
const GameResourceDescription iteDemoResources = { 318, 146, 2, 3, 3, 5, 6, 80, 8, 9 };
// Shared by the fifteen ITE descriptions other than the DOS demo, floppy and CD alike, so a number
// changed here has to hold for each of them. Values follow the field order of
// GameResourceDescription: sceneLUTResourceId is 1806, moduleLUTResourceId 216, and the two string
// resources at the end are 35 and 36.
const GameResourceDescription iteResources = { 1806, 216, 3, 4, 5, 6, 7, 125, 35, 36 };
// Shared by the six IHNM descriptions, demo included. mainSpritesResourceId and
// mainPanelSpritesResourceId both name resource 12, so renumbering that resource means changing
// two places.
const GameResourceDescription ihnmResources = { 1272, 29, 9, 10, 15, 12, 12, 0, 21, 0 };

// Files.
const GameFileDescription iteDosDemoFiles[] = {
	{ "ite.rsc", kFileResource },
	{ "scripts.rsc", kFileScript },
	{ "voices.rsc", kFileSound | kFileVoice }
};
// Used by both Mac demos and the Linux demo (games 10, 11 and 13), which only their sums can tell
// apart. It is the Windows demos' list plus musicd.rsc: if versions from both lists match,
// detectGames keeps those with five files.
const GameFileDescription iteMacDemoFiles[] = {
	{ "ited.rsc", kFileResource },
	{ "scriptsd.rsc", kFileScript },
	{ "soundsd.rsc", kFileSound },
	{ "voicesd.rsc", kFileVoice },
	{ "musicd.rsc", kFileMusic }
};
// These mixed-case names need caseSensitive set in the MD5 rows of game 3. Without it, a
// search-path detection would store the sums under lower-case names, and the lookup of "ITE
// Resources.bin" would miss. Each file carries kFileMacBinary beside the bit for its content.
const GameFileDescription iteMacCDFiles[] = {
	{ "ITE Resources.bin", kFileResource | kFileMacBinary },
	{ "ITE Scripts.bin", kFileScript | kFileMacBinary },
	{ "ITE Sounds.bin", kFileSound | kFileMacBinary },
	{ "ITE Music.bin", kFileMusicGM | kFileMacBinary },
	{ "ITE Voices.bin", kFileVoice | kFileMacBinary }
};
// Names the same five files as iteMultiCDFiles, but the voices here lack kFileSwapEndian. The file
// check therefore cannot separate games 6 and 8; their sums must.
const GameFileDescription iteWyrmkeepMacCDFiles[] = {
	{ "ite.rsc", kFileResource },
	{ "scripts.rsc", kFileScript },
	{ "sounds.rsc", kFileSound },
	{ "Inherit the Earth Voices", kFileVoice },
	{ "music.rsc", kFileMusic }
};
// Used by both Windows demos (games 9 and 12). It is iteMacDemoFiles without musicd.rsc, and both
// descriptions accordingly have a null musicInfo.
const GameFileDescription iteWinDemoFiles[] = {
	{ "ited.rsc", kFileResource },
	{ "scriptsd.rsc", kFileScript },
	{ "soundsd.rsc", kFileSound },
	{ "voicesd.rsc", kFileVoice }
};
// Used by game 8 alone. Only the voice file has kFileSwapEndian, and the description likewise
// gives effects and speech different byte orders: big-endian for effects, little-endian for
// speech.
const GameFileDescription iteMultiCDFiles[] = {
	{ "ite.rsc", kFileResource },
	{ "scripts.rsc", kFileScript },
	{ "sounds.rsc", kFileSound },
	{ "Inherit the Earth Voices", kFileVoice | kFileSwapEndian },
	{ "music.rsc", kFileMusic }
};
// The list of game 7: iteCDFiles plus music.rsc. Where this version and one with four files both
// match, the fifth file makes detectGames keep this one.
const GameFileDescription iteLinuxCDFiles[] = {
	{ "ite.rsc", kFileResource },
	{ "scripts.rsc", kFileScript },
	{ "sounds.rsc", kFileSound },
	{ "voices.rsc", kFileVoice },
	{ "music.rsc", kFileMusic }
};
// Shared by games 2, 4, 5 and 18, so the names alone identify none of them. Games 2, 4 and 5 even
// have the same sum for ite.rsc, which leaves the other three files to separate them.
const GameFileDescription iteCDFiles[] = {
	{ "ite.rsc", kFileResource },
	{ "scripts.rsc", kFileScript },
	{ "sounds.rsc", kFileSound },
	{ "voices.rsc", kFileVoice }
};
// No other list here has voicesd.res, so a folder without it fails the file check for game 21
// before its sums are compared.
const GameFileDescription ihnmDemoFiles[] = {
	{ "scream.res", kFileResource },
	{ "scripts.res", kFileScript },
	{ "sfx.res", kFileSound },
	{ "voicesd.res", kFileVoice }
};
// Used by games 22, 24 and 25; a folder without voices4.res cannot be detected as any of them.
// patch.re_ carries two bits, 0x100 | 0x1 = 0x101, so code looking for a type has to mask the bit
// and not compare the whole value.
const GameFileDescription ihnmFiles[] = {
	{ "musicfm.res", kFileMusicFM },
	{ "musicgm.res", kFileMusicGM },
	{ "scream.res", kFileResource },
	{ "patch.re_", kFilePatch | kFileResource },
	{ "scripts.res", kFileScript },
	{ "sfx.res", kFileSound },
	{ "voicess.res", kFileVoice },
	{ "voices1.res", kFileVoice },
	{ "voices2.res", kFileVoice },
	{ "voices3.res", kFileVoice },
	{ "voices4.res", kFileVoice },
	{ "voices5.res", kFileVoice },
	{ "voices6.res", kFileVoice }
};
// The German and French releases have no "voices4.res".
const GameFileDescription ihnmDeFiles[] = {
	{ "musicfm.res", kFileMusicFM },
	{ "musicgm.res", kFileMusicGM },
	{ "scream.res", kFileResource },
	{ "scripts.res", kFileScript },
	{ "patch.re_", kFilePatch | kFileResource },
	{ "sfx.res", kFileSound },
	{ "voicess.res", kFileVoice },
	{ "voices1.res", kFileVoice },
	{ "voices2.res", kFileVoice },
	{ "voices3.res", kFileVoice },
	{ "voices5.res", kFileVoice },
	{ "voices6.res", kFileVoice }
};

// Fonts.
const GameFontDescription iteDemoFonts[] = { { 0 }, { 1 } };
// Wider in use than its name: five demos (games 9 to 13) and both Mac CDs (games 3 and 6) share
// it. The order is part of the data, with resource 2 before resource 0.
const GameFontDescription iteWinDemoFonts[] = { { 2 }, { 0 } };
// The pair above with resource 1 added at the end, so the first two places name the same fonts in
// both lists. Used by the floppy versions and by the CD versions other than the Mac ones.
const GameFontDescription iteFonts[] = { { 2 }, { 0 }, { 1 } };
// For the demo, game 21. These are the first three entries of ihnmFonts in the same order, so a
// place in this list names the same resource in the full versions.
const GameFontDescription ihnmDemoFonts[] = { { 2 }, { 3 }, { 4 } };
// Shared by the five full IHNM versions. SAGA_FONTS counts the array, so an entry added here
// raises fontsCount from 7 for each of them without further edits.
const GameFontDescription ihnmFonts[] = { { 2 }, { 3 }, { 4 }, { 5 }, { 6 }, { 7 }, { 8 } };

// Sound formats {type, frequency, bits, stereo, big-endian, signed}.
const GameSoundInfo iteDemoSound = { 2, -1, -1, false, false, true };
// Effects of games 10 to 13. Little-endian even for the two Mac demos, whose speech is big-endian,
// so the byte order has to be taken per kind of sound and not from the game's features.
const GameSoundInfo iteMacDemoSfx = { 1, 22050, 16, false, false, true };
// Speech of both Mac demos. The values equal those of iteBigEndianSound, but it is an object of
// its own: changing one leaves the other as it was.
const GameSoundInfo iteMacDemoSpeech = { 0, 22050, 16, false, true, true };
// Music of game 13 alone. It is mono, while the early Mac demo, with the same file list, uses the
// stereo iteMusic.
const GameSoundInfo iteMacDemoMusic = { 0, 11025, 16, false, false, true };
// The one stereo format here, shared by games 6, 7, 8, 10 and 11. A second holds 2 x 11025 = 22050
// samples, twice as many as in iteMacDemoMusic.
const GameSoundInfo iteMusic = { 0, 11025, 16, true, false, true };
// Effects and speech of game 3. The samples are unsigned, so silence lies at 128 and not at 0.
// With one byte a sample there is no byte order to respect, which is why false fits although the
// game has kFeatureBigEndian.
const GameSoundInfo iteMacCDSound = { 4, 22050, 8, false, false, false };
// Effects and speech of game 6, but only the effects of game 8. The voice row of iteMacPatches
// takes its address too, so it must be declared before the patch sets.
const GameSoundInfo iteBigEndianSound = { 0, 22050, 16, false, true, true };
// Speech of the Linux demo and of the later Windows demo (games 11 and 12). The values equal those
// of iteSound, held separately.
const GameSoundInfo iteLinuxDemoSpeech = { 0, 22050, 16, false, false, true };
// Effects and speech of game 9. The later Windows demo has the same file names but signed 16-bit
// samples, so detecting the wrong one of the two would read its sounds in the wrong format.
const GameSoundInfo iteEarlyWinDemoSound = { 0, 22050, 8, false, false, false };
// Effects and speech of games 2, 4, 5, 7 and 18, and the speech of game 8. The voice rows of
// iteLinuxPatches and iteDemoMidiPatches point here as well, so a change also reaches games 11 and
// 12.
const GameSoundInfo iteSound = { 0, 22050, 16, false, false, true };
// Effects and speech of the six IHNM versions. Frequency and bits are -1, so they must be replaced
// by the sample's own values before any calculation with them. Only the type, 3 instead of 2,
// differs from iteDemoSound.
const GameSoundInfo ihnmSound = { 3, -1, -1, false, false, true };

// Patch sets.
const GamePatchDescription iteMacPatches[] = {
	{ "wyrm.pak", kFileResource, 1529, nullptr },
	{ "wyrm1.dlt", kFileResource, 1530, nullptr },
	{ "wyrm2.dlt", kFileResource, 1531, nullptr },
	{ "wyrm3.dlt", kFileResource, 1532, nullptr },
	{ "wyrm4.dlt", kFileResource, 1533, nullptr },
	{ "credit3m.dlt", kFileResource, 1796, nullptr },
	{ "credit4m.dlt", kFileResource, 1797, nullptr },
	{ "p2_a.iaf", kFileVoice, 4, &iteBigEndianSound }
};
// Used by games 7 and 11. Resources 1796 and 1797 are the same as in iteMacPatches but come from
// credit3n.dlt and credit4n.dlt, there is no row for 1533, and the voice patch is little-endian.
// P2_A.iaf is in capitals here, which matters on a file system that respects case.
const GamePatchDescription iteLinuxPatches[] = {
	{ "wyrm.pak", kFileResource, 1529, nullptr },
	{ "wyrm1.dlt", kFileResource, 1530, nullptr },
	{ "wyrm2.dlt", kFileResource, 1531, nullptr },
	{ "wyrm3.dlt", kFileResource, 1532, nullptr },
	{ "credit3n.dlt", kFileResource, 1796, nullptr },
	{ "credit4n.dlt", kFileResource, 1797, nullptr },
	{ "P2_A.iaf", kFileVoice, 4, &iteSound }
};
// Used by game 12 alone. The MIDI files are typed kFileResource, not as music, so their numbers
// belong with those of the main resource file. Only eight pieces are replaced, hence the gaps in
// the numbers, such as 12 to 18; the credits have no rows.
const GamePatchDescription iteDemoMidiPatches[] = {
	{ "cave.mid", kFileResource, 9, nullptr },
	{ "intro.mid", kFileResource, 10, nullptr },
	{ "fvillage.mid", kFileResource, 11, nullptr },
	{ "elkfanfare.mid", kFileResource, 19, nullptr },
	{ "bcexpl.mid", kFileResource, 20, nullptr },
	{ "boargtnt.mid", kFileResource, 21, nullptr },
	{ "explorea.mid", kFileResource, 23, nullptr },
	{ "sweet.mid", kFileResource, 32, nullptr },
	{ "wyrm.pak", kFileResource, 1529, nullptr },
	{ "wyrm1.dlt", kFileResource, 1530, nullptr },
	{ "wyrm2.dlt", kFileResource, 1531, nullptr },
	{ "wyrm3.dlt", kFileResource, 1532, nullptr },
	{ "p2_a.iaf", kFileVoice, 4, &iteSound }
};
// Used by games 5 and 9. The MIDI rows cover resources 9 to 34 without a gap, 26 pieces, ending
// just before the string resources 35 and 36 of iteResources. Unlike the demo's set it also
// replaces 1533 and the two credits resources, and its voice patch is p2_a.voc with no sound
// format given.
const GamePatchDescription iteMidiPatches[] = {
	{ "cave.mid", kFileResource, 9, nullptr },
	{ "intro.mid", kFileResource, 10, nullptr },
	{ "fvillage.mid", kFileResource, 11, nullptr },
	{ "elkhall.mid", kFileResource, 12, nullptr },
	{ "mouse.mid", kFileResource, 13, nullptr },
	{ "darkclaw.mid", kFileResource, 14, nullptr },
	{ "birdchrp.mid", kFileResource, 15, nullptr },
	{ "orbtempl.mid", kFileResource, 16, nullptr },
	{ "spooky.mid", kFileResource, 17, nullptr },
	{ "catfest.mid", kFileResource, 18, nullptr },
	{ "elkfanfare.mid", kFileResource, 19, nullptr },
	{ "bcexpl.mid", kFileResource, 20, nullptr },
	{ "boargtnt.mid", kFileResource, 21, nullptr },
	{ "boarking.mid", kFileResource, 22, nullptr },
	{ "explorea.mid", kFileResource, 23, nullptr },
	{ "exploreb.mid", kFileResource, 24, nullptr },
	{ "explorec.mid", kFileResource, 25, nullptr },
	{ "sunstatm.mid", kFileResource, 26, nullptr },
	{ "nitstrlm.mid", kFileResource, 27, nullptr },
	{ "humruinm.mid", kFileResource, 28, nullptr },
	{ "damexplm.mid", kFileResource, 29, nullptr },
	{ "tychom.mid", kFileResource, 30, nullptr },
	{ "kitten.mid", kFileResource, 31, nullptr },
	{ "sweet.mid", kFileResource, 32, nullptr },
	{ "brutalmt.mid", kFileResource, 33, nullptr },
	{ "shiala.mid", kFileResource, 34, nullptr },
	{ "wyrm.pak", kFileResource, 1529, nullptr },
	{ "wyrm1.dlt", kFileResource, 1530, nullptr },
	{ "wyrm2.dlt", kFileResource, 1531, nullptr },
	{ "wyrm3.dlt", kFileResource, 1532, nullptr },
	{ "wyrm4.dlt", kFileResource, 1533, nullptr },
	{ "credit3n.dlt", kFileResource, 1796, nullptr },
	{ "credit4n.dlt", kFileResource, 1797, nullptr },
	{ "p2_a.voc", kFileVoice, 4, nullptr }
};

// Expands to two initialisers, which fill the neighbouring fields filesCount and
// filesDescriptions: SAGA_FILES(iteCDFiles) gives 4 and the array. Count and pointer thus cannot
// drift apart when a list grows. The argument must be the array itself, since a pointer no longer
// knows its length.
#define SAGA_FILES(f) ARRAYSIZE(f), f
// Fills fontsCount and fontDescriptions. The body equals that of SAGA_FILES; a list of the wrong
// kind is still caught, because its element type does not convert to the field's pointer type.
#define SAGA_FONTS(f) ARRAYSIZE(f), f
// Fills patchesCount and patchDescriptions. Standard C++ has no empty arrays, so a version without
// patches needs SAGA_NO_PATCHES instead.
#define SAGA_PATCHES(p) ARRAYSIZE(p), p
// Has to supply both values, as the other macros do; with one alone, the features number after it
// would land in patchDescriptions.
#define SAGA_NO_PATCHES 0, nullptr

} // End of anonymous namespace

// Row order matters: detectGame returns the first match after start, and if several versions
// remain loadGame runs the earliest. gameId is not the position (index 1 is game 13) and must be
// unique, since it selects the MD5 rows. Games 2 and 4 differ in nothing else, so only sums
// separate them. Each row ends with features, language and platform; 0x6, for example, is
// kFeatureNewIntro | kFeatureCD. Keep kGameDescriptionCount equal to the number of rows: a surplus
// row does not compile, but a missing one leaves a zeroed entry that detection would still visit.
const GameDescription gameDescriptions[kGameDescriptionCount] = {
	{ "ite", kGameTypeITE, 0, "Inherit the Earth (DOS Demo)", &iteDisplayLayout, 32, &iteDemoResources,
	  SAGA_FILES(iteDosDemoFiles), SAGA_FONTS(iteDemoFonts), &iteDemoSound, &iteDemoSound, nullptr,
	  SAGA_NO_PATCHES, 0, 0, 0 },
	{ "ite", kGameTypeITE, 13, "Inherit the Earth (MAC Demo)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteMacDemoFiles), SAGA_FONTS(iteWinDemoFonts), &iteMacDemoSfx, &iteMacDemoSpeech, &iteMacDemoMusic,
	  SAGA_PATCHES(iteMacPatches), 0xF, 0, 3 },
	{ "ite", kGameTypeITE, 10, "Inherit the Earth (early MAC Demo)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteMacDemoFiles), SAGA_FONTS(iteWinDemoFonts), &iteMacDemoSfx, &iteMacDemoSpeech, &iteMusic,
	  SAGA_PATCHES(iteMacPatches), 0x7, 0, 3 },
	{ "ite", kGameTypeITE, 3, "Inherit the Earth (MAC CD)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteMacCDFiles), SAGA_FONTS(iteWinDemoFonts), &iteMacCDSound, &iteMacCDSound, nullptr,
	  SAGA_NO_PATCHES, 0x5, 0, 3 },
	{ "ite", kGameTypeITE, 6, "Inherit the Earth (Wyrmkeep MAC CD)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteWyrmkeepMacCDFiles), SAGA_FONTS(iteWinDemoFonts), &iteBigEndianSound, &iteBigEndianSound,
	  &iteMusic, SAGA_PATCHES(iteMacPatches), 0x7, 0, 3 },
	{ "ite", kGameTypeITE, 11, "Inherit the Earth (Linux Demo)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteMacDemoFiles), SAGA_FONTS(iteWinDemoFonts), &iteMacDemoSfx, &iteLinuxDemoSpeech, &iteMusic,
	  SAGA_PATCHES(iteLinuxPatches), 0xE, 0, 8 },
	{ "ite", kGameTypeITE, 12, "Inherit the Earth (Win32 Demo)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteWinDemoFiles), SAGA_FONTS(iteWinDemoFonts), &iteMacDemoSfx, &iteLinuxDemoSpeech, nullptr,
	  SAGA_PATCHES(iteDemoMidiPatches), 0xE, 0, 5 },
	{ "ite", kGameTypeITE, 9, "Inherit the Earth (early Win32 Demo)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteWinDemoFiles), SAGA_FONTS(iteWinDemoFonts), &iteEarlyWinDemoSound, &iteEarlyWinDemoSound,
	  nullptr, SAGA_PATCHES(iteMidiPatches), 0x6, 0, 5 },
	{ "ite", kGameTypeITE, 8, "Inherit the Earth (Multi-OS CD Version)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteMultiCDFiles), SAGA_FONTS(iteFonts), &iteBigEndianSound, &iteSound, &iteMusic,
	  SAGA_NO_PATCHES, 0x6, 0, -1 },
	{ "ite", kGameTypeITE, 7, "Inherit the Earth (Linux CD Version)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteLinuxCDFiles), SAGA_FONTS(iteFonts), &iteSound, &iteSound, &iteMusic,
	  SAGA_PATCHES(iteLinuxPatches), 0x6, 0, 8 },
	{ "ite", kGameTypeITE, 5, "Inherit the Earth (Win32 CD Version)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteCDFiles), SAGA_FONTS(iteFonts), &iteSound, &iteSound, nullptr,
	  SAGA_PATCHES(iteMidiPatches), 0x6, 0, 5 },
	{ "ite", kGameTypeITE, 2, "Inherit the Earth (DOS CD Version)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteCDFiles), SAGA_FONTS(iteFonts), &iteSound, &iteSound, nullptr,
	  SAGA_NO_PATCHES, 0x4, 0, 0 },
	{ "ite", kGameTypeITE, 18, "Inherit the Earth (De DOS CD Version)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteCDFiles), SAGA_FONTS(iteFonts), &iteSound, &iteSound, nullptr,
	  SAGA_NO_PATCHES, 0x4, 1, 0 },
	{ "ite", kGameTypeITE, 4, "Inherit the Earth (DOS CD Version)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteCDFiles), SAGA_FONTS(iteFonts), &iteSound, &iteSound, nullptr,
	  SAGA_NO_PATCHES, 0x4, 0, 0 },
	{ "ite", kGameTypeITE, 14, "Inherit the Earth (De DOS Floppy)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteDosDemoFiles), SAGA_FONTS(iteFonts), &iteDemoSound, &iteDemoSound, nullptr,
	  SAGA_NO_PATCHES, 0, 1, 0 },
	{ "ite", kGameTypeITE, 1, "Inherit the Earth (DOS Floppy)", &iteDisplayLayout, 32, &iteResources,
	  SAGA_FILES(iteDosDemoFiles), SAGA_FONTS(iteFonts), &iteDemoSound, &iteDemoSound, nullptr,
	  SAGA_NO_PATCHES, 0, 0, 0 },
	{ "ihnm", kGameTypeIHNM, 21, "I Have No Mouth and I Must Scream (DOS Demo)", &ihnmDisplayLayout, 0,
	  &ihnmResources, SAGA_FILES(ihnmDemoFiles), SAGA_FONTS(ihnmDemoFonts), &ihnmSound, &ihnmSound, nullptr,
	  SAGA_NO_PATCHES, 0x40000000, 0, 0 },
	{ "ihnm", kGameTypeIHNM, 22, "I Have No Mouth and I Must Scream (DOS)", &ihnmDisplayLayout, 151,
	  &ihnmResources, SAGA_FILES(ihnmFiles), SAGA_FONTS(ihnmFonts), &ihnmSound, &ihnmSound, nullptr,
	  SAGA_NO_PATCHES, 0x40000000, 0, 0 },
	{ "ihnm", kGameTypeIHNM, 23, "I Have No Mouth and I Must Scream (DE DOS)", &ihnmDisplayLayout, 151,
	  &ihnmResources, SAGA_FILES(ihnmDeFiles), SAGA_FONTS(ihnmFonts), &ihnmSound, &ihnmSound, nullptr,
	  SAGA_NO_PATCHES, 0x40000000, 1, 0 },
	{ "ihnm", kGameTypeIHNM, 24, "I Have No Mouth and I Must Scream (Sp DOS)", &ihnmDisplayLayout, 151,
	  &ihnmResources, SAGA_FILES(ihnmFiles), SAGA_FONTS(ihnmFonts), &ihnmSound, &ihnmSound, nullptr,
	  SAGA_NO_PATCHES, 0x40000000, 5, 0 },
	{ "ihnm", kGameTypeIHNM, 25, "I Have No Mouth and I Must Scream (Ru DOS)", &ihnmDisplayLayout, 151,
	  &ihnmResources, SAGA_FILES(ihnmFiles), SAGA_FONTS(ihnmFonts), &ihnmSound, &ihnmSound, nullptr,
	  SAGA_NO_PATCHES, 0x40000000, 21, 0 },
	{ "ihnm", kGameTypeIHNM, 26, "I Have No Mouth and I Must Scream (Fr DOS)", &ihnmDisplayLayout, 151,
	  &ihnmResources, SAGA_FILES(ihnmDeFiles), SAGA_FONTS(ihnmFonts), &ihnmSound, &ihnmSound, nullptr,
	  SAGA_NO_PATCHES, 0x40000000, 2, 0 }
};

#undef SAGA_FILES
#undef SAGA_FONTS
#undef SAGA_PATCHES
#undef SAGA_NO_PATCHES

namespace {

// The sum the shared file of several versions has.
const char *const kSharedIteRsc = "8f4315a9bb10ec839253108a032c8b54";

} // End of anonymous namespace

// Only some sums are known here; the others stay empty until a release's sums are added.
const GameMD5 gameMD5[kGameMD5Count] = {
	{ 0, "", "ite.rsc", false },
	{ 0, "", "scripts.rsc", false },
	{ 0, "", "voices.rsc", false },
	{ 0, "", "ite.dmo", false },

	{ 1, kSharedIteRsc, "ite.rsc", false },
	{ 1, "516f7330f8410057b834424ea719d1ef", "scripts.rsc", false },
	{ 1, "", "voices.rsc", false },

	{ 2, kSharedIteRsc, "ite.rsc", false },
	{ 2, "50a0d2d7003c926a3832d503c8534e90", "scripts.rsc", false },
	{ 2, "e2ccb61c325d6d1ead3be0e731fe29fe", "sounds.rsc", false },
	{ 2, "", "voices.rsc", false },

	{ 3, "", "ITE Resources.bin", true },
	{ 3, "", "ITE Scripts.bin", true },
	{ 3, "", "ITE Music.bin", true },
	{ 3, "", "ITE Sounds.bin", true },
	{ 3, "", "ITE Voices.bin", true },

	{ 4, kSharedIteRsc, "ite.rsc", false },
	{ 4, "", "scripts.rsc", false },
	{ 4, "", "sounds.rsc", false },
	{ 4, "", "voices.rsc", false },

	{ 5, kSharedIteRsc, "ite.rsc", false },
	{ 5, "", "scripts.rsc", false },
	{ 5, "", "sounds.rsc", false },
	{ 5, "", "voices.rsc", false },

	{ 6, "", "ite.rsc", false },
	{ 6, "", "scripts.rsc", false },
	{ 6, "", "music.rsc", false },
	{ 6, "", "sounds.rsc", false },
	{ 6, "", "Inherit the Earth Voices", true },

	{ 7, "", "ite.rsc", false },
	{ 7, "", "scripts.rsc", false },
	{ 7, "", "sounds.rsc", false },
	{ 7, "", "voices.rsc", false },
	{ 7, "", "music.rsc", false },

	{ 8, "", "ite.rsc", false },
	{ 8, "", "scripts.rsc", false },
	{ 8, "", "sounds.rsc", false },
	{ 8, "", "Inherit the Earth Voices", true },
	{ 8, "", "music.rsc", false },

	{ 9, "", "ited.rsc", false },
	{ 9, "", "scriptsd.rsc", false },
	{ 9, "", "soundsd.rsc", false },
	{ 9, "", "voicesd.rsc", false },

	{ 10, "", "ited.rsc", false },
	{ 10, "", "scriptsd.rsc", false },
	{ 10, "", "musicd.rsc", false },
	{ 10, "", "soundsd.rsc", false },
	{ 10, "", "voicesd.rsc", false },

	{ 11, "", "ited.rsc", false },
	{ 11, "", "scriptsd.rsc", false },
	{ 11, "", "musicd.rsc", false },
	{ 11, "", "soundsd.rsc", false },
	{ 11, "", "voicesd.rsc", false },

	{ 12, "", "ited.rsc", false },
	{ 12, "", "scriptsd.rsc", false },
	{ 12, "", "soundsd.rsc", false },
	{ 12, "", "voicesd.rsc", false },

	{ 13, "", "ited.rsc", false },
	{ 13, "", "scriptsd.rsc", false },
	{ 13, "", "musicd.rsc", false },
	{ 13, "", "soundsd.rsc", false },
	{ 13, "", "voicesd.rsc", false },

	{ 14, "", "ite.rsc", false },
	{ 14, "", "scripts.rsc", false },
	{ 14, "", "voices.rsc", false },

	{ 18, "", "ite.rsc", false },
	{ 18, "", "scripts.rsc", false },
	{ 18, "", "sounds.rsc", false },
	{ 18, "", "voices.rsc", false },

	{ 21, "", "scream.res", false },
	{ 21, "", "scripts.res", false },
	{ 21, "", "sfx.res", false },
	{ 21, "", "voicesd.res", false },

	{ 22, "", "musicfm.res", false },
	{ 22, "", "musicgm.res", false },
	{ 22, "", "scream.res", false },
	{ 22, "", "scripts.res", false },
	{ 22, "", "patch.re_", false },
	{ 22, "", "sfx.res", false },
	{ 22, "", "voices1.res", false },
	{ 22, "", "voices2.res", false },
	{ 22, "", "voices3.res", false },
	{ 22, "", "voices4.res", false },
	{ 22, "", "voices5.res", false },
	{ 22, "", "voices6.res", false },
	{ 22, "", "voicess.res", false },

	{ 23, "", "musicfm.res", false },
	{ 23, "", "musicgm.res", false },
	{ 23, "", "scream.res", false },
	{ 23, "", "scripts.res", false },
	{ 23, "", "patch.re_", false },
	{ 23, "", "sfx.res", false },
	{ 23, "", "voices1.res", false },
	{ 23, "", "voices2.res", false },
	{ 23, "", "voices3.res", false },
	{ 23, "", "voices5.res", false },
	{ 23, "", "voices6.res", false },
	{ 23, "", "voicess.res", false },

	{ 24, "", "musicfm.res", false },
	{ 24, "", "musicgm.res", false },
	{ 24, "", "patch.re_", false },
	{ 24, "", "scream.res", false },
	{ 24, "", "scripts.res", false },
	{ 24, "", "sfx.res", false },
	{ 24, "", "voices1.res", false },
	{ 24, "", "voices2.res", false },
	{ 24, "", "voices3.res", false },
	{ 24, "", "voices4.res", false },
	{ 24, "", "voices5.res", false },
	{ 24, "", "voices6.res", false },
	{ 24, "", "voicess.res", false },

	{ 25, "", "musicfm.res", false },
	{ 25, "", "musicgm.res", false },
	{ 25, "", "scream.res", false },
	{ 25, "", "scripts.res", false },
	{ 25, "", "patch.re_", false },
	{ 25, "", "sfx.res", false },
	{ 25, "", "voices1.res", false },
	{ 25, "", "voices2.res", false },
	{ 25, "", "voices3.res", false },
	{ 25, "", "voices4.res", false },
	{ 25, "", "voices5.res", false },
	{ 25, "", "voices6.res", false },
	{ 25, "", "voicess.res", false },

	{ 26, "", "musicfm.res", false },
	{ 26, "", "musicgm.res", false },
	{ 26, "", "patch.re_", false },
	{ 26, "", "scream.res", false },
	{ 26, "", "scripts.res", false },
	{ 26, "", "sfx.res", false },
	{ 26, "", "voices1.res", false },
	{ 26, "", "voices2.res", false },
	{ 26, "", "voices3.res", false },
	{ 26, "", "voices5.res", false },
	{ 26, "", "voices6.res", false },
	{ 26, "", "voicess.res", false }
};

} // End of namespace Saga
