// The SCUMM game table, the obsolete targets, the MD5 tables and the substitute file names.
#include "scumm/detection.h"

#include "common/util.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Scumm {

namespace {

// Holds the built-in data by which games are recognised and configured, with the lookups over it.
// An id leads to its game row; a digest text leads either to a row with language and platform or
// to a variant row whose settings override the game's; and a standard file name can be turned, one
// row at a time, into the names it has in some releases. The game and digest lookups go through
// one current-tables pointer that setDetectionTables can redirect, while the substitute names are
// read straight from their own array.
const ScummGameEntry kScummGames[] = {
	{"maniac", "Maniac Mansion", GID_MANIAC, 2, 0, 0x1, 0x4f0, Common::kPlatformPC},
	{"zak", "Zak McKracken and the Alien Mindbenders", GID_ZAK, 2, 0, 0x1, 0x4f0, Common::kPlatformPC},
	{"indy3", "Indiana Jones and the Last Crusade", GID_INDY3, 3, 0, 0x3, 0x4f0, Common::kPlatformPC},
	{"loom", "Loom", GID_LOOM, 3, 0, 0xb, 0x4f0, Common::kPlatformPC},
	{"pass", "Passport to Adventure", GID_PASS, 4, 0, 0x3, 0xb0, Common::kPlatformPC},
	{"monkey", "Monkey Island 1", GID_MONKEY_VGA, 4, 0, 0xb, 0x30, Common::kPlatformPC},
	{"monkey2", "Monkey Island 2: LeChuck's revenge", GID_MONKEY2, 5, 0, 0xa, 0x10, Common::kPlatformPC},
	{"atlantis", "Indiana Jones and the Fate of Atlantis", GID_ATLANTIS, 5, 0, 0xa, 0x10, Common::kPlatformPC},
	{"tentacle", "Day Of The Tentacle", GID_TENTACLE, 6, 0, 0xa, 0x10, Common::kPlatformPC},
	{"samnmax", "Sam & Max", GID_SAMNMAX, 6, 0, 0xa, 0x10, Common::kPlatformPC},
	{"ft", "Full Throttle", GID_FT, 7, 0, 0x0, 0xe, Common::kPlatformPC},
	{"dig", "The Dig", GID_DIG, 7, 0, 0x0, 0xe, Common::kPlatformPC},
	{"comi", "The Curse of Monkey Island", GID_COMI, 8, 0, 0x0, 0x4000000e, Common::kPlatformWindows},
	{"puttputt", "Putt-Putt Joins The Parade", GID_HE, 6, 61, 0xa, 0x14, Common::kPlatformPC},
	{"puttmoon", "Putt-Putt Goes To The Moon", GID_HE, 6, 61, 0xa, 0x14, Common::kPlatformPC},
	{"funpack", "Putt-Putt's Fun Pack", GID_FUNPACK, 6, 61, 0xa, 0x14, Common::kPlatformPC},
	{"fbpack", "Fatty Bear's Fun Pack", GID_HE, 6, 61, 0xa, 0x14, Common::kPlatformPC},
	{"fbear", "Fatty Bear's Birthday Surprise", GID_FBEAR, 6, 61, 0xa, 0x14, Common::kPlatformPC},
	{"activity", "Putt-Putt & Fatty Bear's Activity Pack", GID_HE, 6, 70, 0x0, 0x14, Common::kPlatformWindows},
	{"catalog", "Humongous Interactive Catalog", GID_HE, 6, 71, 0x0, 0x14, Common::kPlatformWindows},
	{"freddi", "Freddi Fish 1: The Case of the Missing Kelp Seeds", GID_HE, 6, 71, 0x0, 0x14, Common::kPlatformWindows},
	{"airport", "Let's Explore the Airport with Buzzy", GID_HE, 6, 72, 0x0, 0x14, Common::kPlatformWindows},
	{"puttzoo", "Putt-Putt Saves the Zoo", GID_HE, 6, 72, 0x0, 0x14, Common::kPlatformWindows},
	{"farm", "Let's Explore the Farm with Buzzy", GID_HE, 6, 73, 0x0, 0x14, Common::kPlatformWindows},
	{"jungle", "Let's Explore the Jungle with Buzzy", GID_HE, 6, 73, 0x0, 0x14, Common::kPlatformWindows},
	{"freddi2", "Freddi Fish 2: The Case of the Haunted Schoolhouse", GID_FREDDI2, 6, 80, 0x0, 0x14, Common::kPlatformWindows},
	{"pajama", "Pajama Sam 1: No Need to Hide When It's Dark Outside", GID_HE, 6, 80, 0x0, 0x14, Common::kPlatformWindows},
	{"putttime", "Putt-Putt Travels Through Time", GID_HE, 6, 80, 0x0, 0x14, Common::kPlatformWindows},
	{"balloon", "Putt-Putt and Pep's Balloon-O-Rama", GID_HE, 6, 80, 0x0, 0x14, Common::kPlatformWindows},
	{"dog", "Putt-Putt and Pep's Dog on a Stick", GID_HE, 6, 80, 0x0, 0x14, Common::kPlatformWindows},
	{"maze", "Freddi Fish and Luther's Maze Madness", GID_HE, 6, 80, 0x0, 0x14, Common::kPlatformWindows},
	{"socks", "Pajama Sam's Sock Works", GID_HE, 6, 80, 0x0, 0x14, Common::kPlatformWindows},
	{"water", "Freddi Fish and Luther's Water Worries", GID_WATER, 6, 80, 0x0, 0x14, Common::kPlatformWindows},
	{"baseball", "Backyard Baseball", GID_HE, 6, 90, 0x0, 0x14, Common::kPlatformWindows},
	{"thinkerk", "Big Thinkers Kindergarten", GID_HE, 6, 90, 0x0, 0x14, Common::kPlatformWindows},
	{"thinker1", "Big Thinkers First Grade", GID_HE, 6, 90, 0x0, 0x14, Common::kPlatformWindows},
	{"freddi3", "Freddi Fish 3: The Case of the Stolen Conch Shell", GID_HE, 6, 90, 0x0, 0x14, Common::kPlatformWindows},
	{"spyfox", "Spyfox 1: Dry Cereal", GID_HE, 6, 90, 0x0, 0x14, Common::kPlatformWindows},
	{"pajama2", "Pajama Sam 2: Thunder and Lightning Aren't so Frightening", GID_HE, 6, 95, 0x0, 0x14, Common::kPlatformWindows},
	{"chase", "Spy Fox in Cheese Chase Game", GID_HE, 6, 95, 0x0, 0x14, Common::kPlatformWindows},
	{"lost", "Pajama Sam's Lost & Found", GID_HE, 6, 98, 0x0, 0x1014, Common::kPlatformWindows},
	{"puttrace", "Putt-Putt Enters the Race", GID_PUTTRACE, 6, 98, 0x0, 0x14, Common::kPlatformWindows},
	{"BluesABCTimeDemo", "Blue's ABC Time (Demo)", GID_HE, 6, 98, 0x0, 0x14, Common::kPlatformWindows},
	{"soccer", "Backyard Soccer", GID_HE, 6, 98, 0x0, 0x14, Common::kPlatformWindows},
	{"freddi4", "Freddi Fish 4: The Case of the Hogfish Rustlers of Briny Gulch", GID_HE, 6, 98, 0x0, 0x4014, Common::kPlatformWindows},
	{"football", "Backyard Football", GID_FOOTBALL, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"puttcircus", "Putt-Putt Joins the Circus", GID_HE, 6, 99, 0x0, 0x2014, Common::kPlatformWindows},
	{"spyfox2", "Spyfox 2: Some Assembly Required", GID_HE, 6, 99, 0x0, 0x2014, Common::kPlatformWindows},
	{"mustard", "Spy Fox in Hold the Mustard", GID_HE, 6, 99, 0x0, 0x2014, Common::kPlatformWindows},
	{"freddicove", "Freddi Fish 5: The Case of the Creature of Coral Cave", GID_HE, 6, 99, 0x0, 0x1a014, Common::kPlatformWindows},
	{"pajama3", "Pajama Sam 3: You Are What You Eat From Your Head to Your Feet", GID_HE, 6, 99, 0x0, 0x2014, Common::kPlatformWindows},
	{"FreddisFunShop", "Freddi Fish's One-Stop Fun Shop", GID_FUNSHOP, 6, 99, 0x0, 0x2014, Common::kPlatformWindows},
	{"SamsFunShop", "Pajama Sam's One-Stop Fun Shop", GID_FUNSHOP, 6, 99, 0x0, 0x2014, Common::kPlatformWindows},
	{"PuttsFunShop", "Putt-Putt's One-Stop Fun Shop", GID_FUNSHOP, 6, 99, 0x0, 0x2014, Common::kPlatformWindows},
	{"spyozon", "Spyfox 3: Operation Ozone", GID_HE, 6, 99, 0x0, 0x1a014, Common::kPlatformWindows},
	{"baseball2001", "Backyard Baseball 2001", GID_HE, 6, 99, 0x0, 0x8014, Common::kPlatformWindows},
	{"SoccerMLS", "Backyard Soccer MLS Edition", GID_HE, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"basketball", "Backyard Basketball", GID_HE, 6, 100, 0x0, 0x14, Common::kPlatformWindows},
	{"pjgames", "Pajama Sam: Games to Play On Any Day", GID_HE, 6, 100, 0x0, 0x1a014, Common::kPlatformWindows},
	{"BluesBirthdayDemo", "Blue's Birthday Adventure (Demo)", GID_HE, 6, 98, 0x0, 0x14, Common::kPlatformWindows},
	{"artdemo", "Blue's Art Time Activities (Demo)", GID_HE, 6, 99, 0x0, 0x8014, Common::kPlatformWindows},
	{"readdemo", "Blue's Reading Time Activities (Demo)", GID_HE, 6, 99, 0x0, 0x8014, Common::kPlatformWindows},
	{"Baseball2003", "Backyard Baseball 2003", GID_HE, 6, 100, 0x0, 0x8014, Common::kPlatformWindows},
	{"Soccer2004", "Backyard Soccer 2004", GID_HE, 6, 100, 0x0, 0x8014, Common::kPlatformWindows},
	{nullptr, nullptr, 0, 0, 0, 0, 0, Common::kPlatformUnknown}
};

// Engine_SCUMM_create takes the first row whose old id fits, ignoring case, and does not look the
// new id up here again, so the second column must name a row of the game table; otherwise creation
// stops with an invalid-game error. A platform other than unknown is written to the configuration
// as well: "ftMac" gives "ft" with Macintosh, while "ftpcdemo" gives "ft" and leaves the
// configured platform as it was. The null row ends the loops over this table.
const ObsoleteTarget kObsoleteTargets[] = {
	{"comidemo", "comi", Common::kPlatformUnknown},
	{"digdemo", "dig", Common::kPlatformUnknown},
	{"digdemoMac", "dig", Common::kPlatformMacintosh},
	{"dottdemo", "tentacle", Common::kPlatformUnknown},
	{"fate", "atlantis", Common::kPlatformUnknown},
	{"ftMac", "ft", Common::kPlatformMacintosh},
	{"ftpcdemo", "ft", Common::kPlatformUnknown},
	{"ftdemo", "ft", Common::kPlatformMacintosh},
	{"game", "monkey", Common::kPlatformUnknown},
	{"indy3ega", "indy3", Common::kPlatformUnknown},
	{"indy3towns", "indy3", Common::kPlatformFMTowns},
	{"indy4", "atlantis", Common::kPlatformFMTowns},
	{"indydemo", "atlantis", Common::kPlatformFMTowns},
	{"loomcd", "loom", Common::kPlatformUnknown},
	{"loomTowns", "loom", Common::kPlatformFMTowns},
	{"mi2demo", "monkey2", Common::kPlatformUnknown},
	{"monkey1", "monkey", Common::kPlatformUnknown},
	{"monkeyEGA", "monkey", Common::kPlatformUnknown},
	{"monkeyVGA", "monkey", Common::kPlatformUnknown},
	{"playfate", "atlantis", Common::kPlatformUnknown},
	{"samnmax-alt", "samnmax", Common::kPlatformUnknown},
	{"samnmaxMac", "samnmax", Common::kPlatformMacintosh},
	{"samdemo", "samnmax", Common::kPlatformUnknown},
	{"samdemoMac", "samnmax", Common::kPlatformMacintosh},
	{"snmdemo", "samnmax", Common::kPlatformUnknown},
	{"snmidemo", "samnmax", Common::kPlatformUnknown},
	{"tentacleMac", "tentacle", Common::kPlatformMacintosh},
	{"zakTowns", "zak", Common::kPlatformFMTowns},
	{nullptr, nullptr, Common::kPlatformUnknown}
};

// Only these releases' digests are known here; every other release is detected by its
// file names.
const Md5GameEntry kMd5Table[] = {
	{"0305e850382b812fec6e5998ef88a966", "pajama", Common::kLanguageDutch, Common::kPlatformWindows},
	{"0ab19be9e2a3f6938226638b2a3744fe", "PuttTime", Common::kLanguageEnglishUS, Common::kPlatformUnknown},
	{"22d07d6c386c9c25aca5dac2a0c0d94b", "maniac", Common::kLanguageSwedish, Common::kPlatformNES},
	{"39cb9dec16fa16f38d79acd80effb059", "loom", Common::kLanguageFrench, Common::kPlatformAmiga},
	{"39cb9dec16fa16f38d79acd80effb059", "loom", Common::kLanguageItalian, Common::kPlatformAmiga},
	{"d831f7c048574dd9d5d85db2a1468099", "maniac", Common::kLanguageEnglishUS, Common::kPlatformC64},
	{"fe60d6b5ff51b0553ac59963123b5777", "comi", Common::kLanguageUnknown, Common::kPlatformUnknown},
	{"ff05c07990061d97647f059c48c1d05a", "zak", Common::kLanguageGerman, Common::kPlatformAtariST},
	{nullptr, nullptr, Common::kLanguageUnknown, Common::kPlatformUnknown}
};

// The releases' corrections. Their keys are not known here: a row takes part once its
// md5 text is filled in.
const ScummGameEntry kMd5Variants[] = {
	{"", "Backyard Football 2002 (Demo Updated)", 18, 6, 100, 0x0, 0x14, Common::kPlatformUnknown},
	{"", "Humongous Interactive Catalog (Updated)", 18, 6, 72, 0x0, 0x14, Common::kPlatformWindows},
	{"", "The Curse of Monkey Island (Demo)", 14, 8, 0, 0x0, 0x4002000e, Common::kPlatformWindows},
	{"", "The Dig (Demo)", 12, 7, 0, 0x0, 0x2000e, Common::kPlatformPC},
	{"", "The Dig (Demo Mac)", 12, 7, 0, 0x0, 0x2000e, Common::kPlatformMacintosh},
	{"", "Fatty Bear's Birthday Surprise (Windows)", 20, 6, 70, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Fatty Bear's Birthday Surprise (Windows Demo)", 20, 6, 70, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 1: The Case of the Missing Kelp Seeds (Updated German)", 18, 6, 73, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 1: The Case of the Missing Kelp Seeds (Updated)", 18, 6, 90, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 1: The Case of the Missing Kelp Seeds (Updated Russian)", 18, 6, 90, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 1: The Case of the Missing Kelp Seeds (Updated Swedish)", 18, 6, 90, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 1: The Case of the Missing Kelp Seeds (Demo)", 18, 6, 73, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 1: The Case of the Missing Kelp Seeds (Demo)", 18, 6, 73, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 1: The Case of the Missing Kelp Seeds (Macintosh Demo)", 18, 6, 73, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 2: The Case of the Haunted Schoolhouse (Updated)", 22, 6, 100, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 2: The Case of the Haunted Schoolhouse (Updated)", 22, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 2: The Case of the Haunted Schoolhouse (Updated Russian)", 22, 6, 100, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 2: The Case of the Haunted Schoolhouse (Demo Updated)", 22, 6, 100, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 3: The Case of the Stolen Conch Shell (Updated German)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 3: The Case of the Stolen Conch Shell (Updated Russian)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 4: The Case of the Hogfish Rustlers of Briny Gulch (Unencrypted Russian)", 18, 6, 98, 0x0, 0x4004, Common::kPlatformWindows},
	{"", "Freddi Fish 4: The Case of the Hogfish Rustlers of Briny Gulch (Updated German)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 4: The Case of the Hogfish Rustlers of Briny Gulch (Updated Russian)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 4: The Case of the Hogfish Rustlers of Briny Gulch (Updated Dutch Demo)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 4: The Case of the Hogfish Rustlers of Briny Gulch (Updated Dutch Demo)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 4: The Case of the Hogfish Rustlers of Briny Gulch (Updated Demo)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 4: The Case of the Hogfish Rustlers of Briny Gulch (Updated Demo)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 4: The Case of the Hogfish Rustlers of Briny Gulch (German Demo)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish 5: The Case of the Creature of Coral Cave (Updated Dutch)", 18, 6, 100, 0x0, 0x1a014, Common::kPlatformWindows},
	{"", "Freddi Fish 5: The Case of the Creature of Coral Cave (Updated Russian)", 18, 6, 100, 0x0, 0x1a014, Common::kPlatformWindows},
	{"", "Freddi Fish 5: The Case of the Creature of Coral Cave (Unencrypted Russian)", 18, 6, 99, 0x0, 0x1a004, Common::kPlatformWindows},
	{"", "Freddi Fish 5: The Case of the Creature of Coral Cave (Updated Demo)", 18, 6, 100, 0x0, 0x1a014, Common::kPlatformWindows},
	{"", "Freddi Fish 5: The Case of the Creature of Coral Cave (Updated Dutch Demo)", 18, 6, 100, 0x0, 0x1a014, Common::kPlatformWindows},
	{"", "Freddi Fish and Luther's Maze Madness (Updated)", 18, 6, 100, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Freddi Fish and Luther's Water Worries (Updated)", 23, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Full Throttle (\xc7\xd1\xb1\xdb\xc6\xc7 v0.6)", 11, 7, 0, 0x0, 0xe, Common::kPlatformPC},
	{"", "Full Throttle (Mac Demo)", 11, 7, 0, 0x0, 0x2000e, Common::kPlatformMacintosh},
	{"", "Full Throttle (PC Demo)", 11, 7, 0, 0x0, 0x2000e, Common::kPlatformPC},
	{"", "Indiana Jones and the Last Crusade (AtariST)", 9, 3, 0, 0x1, 0x4f0, Common::kPlatformAtariST},
	{"", "Indiana Jones and the Last Crusade (AtariST Fr)", 9, 3, 0, 0x1, 0x4f0, Common::kPlatformAtariST},
	{"", "Indiana Jones and the Last Crusade (Macintosh)", 9, 3, 0, 0x1, 0x4f0, Common::kPlatformMacintosh},
	{"", "Indiana Jones and the Last Crusade (VGA)", 9, 3, 0, 0x3, 0xd20, Common::kPlatformPC},
	{"", "Indiana Jones and the Last Crusade (VGA \xc7\xd1\xb1\xdb\xc6\xc7)", 9, 3, 0, 0x3, 0xd20, Common::kPlatformPC},
	{"", "Indiana Jones and the Last Crusade (VGA De)", 9, 3, 0, 0x3, 0xd20, Common::kPlatformPC},
	{"", "Indiana Jones and the Last Crusade (VGA It)", 9, 3, 0, 0x3, 0xd20, Common::kPlatformPC},
	{"", "Indiana Jones and the Last Crusade (VGA Ru)", 9, 3, 0, 0x3, 0xd20, Common::kPlatformPC},
	{"", "Indiana Jones and the Last Crusade (FM-TOWNS)", 9, 3, 0, 0x4, 0xf20, Common::kPlatformFMTowns},
	{"", "Indiana Jones and the Last Crusade (FM-TOWNS Jp)", 9, 3, 0, 0x4, 0xf20, Common::kPlatformFMTowns},
	{"", "Let's Explore the Airport with Buzzy (Demo)", 18, 6, 71, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Let's Explore the Farm with Buzzy (Demo)", 18, 6, 71, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Let's Explore the Farm with Buzzy (Updated Demo)", 18, 6, 72, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Let's Explore the Farm with Buzzy (Updated Dutch Demo)", 18, 6, 72, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Loom (AtariST)", 10, 3, 0, 0x1, 0x4f0, Common::kPlatformAtariST},
	{"", "Loom (AtariST De)", 10, 3, 0, 0x1, 0x4f0, Common::kPlatformAtariST},
	{"", "Loom (AtariST Fr)", 10, 3, 0, 0x1, 0x4f0, Common::kPlatformAtariST},
	{"", "Loom (Macintosh)", 10, 3, 0, 0x1, 0x4f0, Common::kPlatformMacintosh},
	{"", "Loom (256 color CD version)", 7, 4, 0, 0x0, 0x230, Common::kPlatformPC},
	{"", "Loom (256\xbb\xf6 CD \xb9\xf6\xc0\xfc \xc7\xd1\xb1\xdb\xc6\xc7)", 7, 4, 0, 0x0, 0x230, Common::kPlatformPC},
	{"", "Loom (FM-TOWNS)", 10, 3, 0, 0x4, 0x720, Common::kPlatformFMTowns},
	{"", "Loom (FM-TOWNS Jp)", 10, 3, 0, 0x4, 0x720, Common::kPlatformFMTowns},
	{"", "Maniac Mansion (NES E)", 15, 1, 0, 0x0, 0x4f0, Common::kPlatformNES},
	{"", "Maniac Mansion (NES F)", 15, 1, 0, 0x0, 0x4f0, Common::kPlatformNES},
	{"", "Maniac Mansion (NES SW)", 15, 1, 0, 0x0, 0x4f0, Common::kPlatformNES},
	{"", "Maniac Mansion (NES U)", 15, 1, 0, 0x0, 0x4f0, Common::kPlatformNES},
	{"", "Maniac Mansion (v1)", 15, 1, 0, 0x1, 0x4f0, Common::kPlatformPC},
	{"", "Moonbase Commander (Demo)", 18, 6, 100, 0x0, 0xa014, Common::kPlatformWindows},
	{"", "Pajama Sam: No Need To Hide When It's Dark Outside (Updated)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Pajama Sam: No Need To Hide When It's Dark Outside (Updated)", 18, 6, 100, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Pajama Sam: No Need To Hide When It's Dark Outside (Updated Demo)", 18, 6, 100, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Pajama Sam 2: Thunder and Lightning Aren't so Frightening (Updated Dutch Demo)", 18, 6, 98, 0x0, 0x4014, Common::kPlatformWindows},
	{"", "Pajama Sam 2: Thunder and Lightning Aren't so Frightening (Updated Russian)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Pajama Sam 2: Thunder and Lightning Aren't so Frightening (Updated German)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Pajama Sam's Lost & Found (Test)", 18, 6, 99, 0x0, 0x1014, Common::kPlatformWindows},
	{"", "Pajama Sam's Lost & Found (Updated)", 18, 6, 100, 0x0, 0x1014, Common::kPlatformWindows},
	{"", "Putt-Putt Enters the Race (German)", 24, 6, 99, 0x0, 0x4014, Common::kPlatformWindows},
	{"", "Putt-Putt Enters the Race (Dutch Demo)", 24, 6, 98, 0x0, 0x4014, Common::kPlatformWindows},
	{"", "Putt-Putt Enters the Race (Updated Dutch Demo)", 24, 6, 99, 0x0, 0x4014, Common::kPlatformWindows},
	{"", "Putt-Putt Enters the Race (German Demo)", 24, 6, 99, 0x0, 0x4014, Common::kPlatformWindows},
	{"", "Putt-Putt Enters the Race (UK Demo)", 24, 6, 99, 0x0, 0x4014, Common::kPlatformWindows},
	{"", "Putt-Putt Goes To The Moon (Windows)", 18, 6, 70, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt Goes To The Moon (Windows Demo)", 18, 6, 70, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt Joins The Parade (Russian)", 18, 6, 60, 0xa, 0x10, Common::kPlatformWindows},
	{"", "Putt-Putt Joins The Parade (Demo)", 19, 6, 60, 0xa, 0x10, Common::kPlatformPC},
	{"", "Putt-Putt Joins The Parade (Macintosh Demo)", 19, 6, 60, 0xa, 0x10, Common::kPlatformPC},
	{"", "Putt-Putt Joins The Parade (Windows)", 18, 6, 70, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt Joins The Parade (Windows Demo)", 18, 6, 70, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt Saves the Zoo (Updated)", 18, 6, 98, 0x0, 0x4014, Common::kPlatformWindows},
	{"", "Putt-Putt Travels Through Time (Updated)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt Travels Through Time (Updated)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt Travels Through Time (Updated German)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt Travels Through Time (Updated Russian)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt Travels Through Time (Updated)", 18, 6, 100, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt Travels Through Time (Updated Dutch)", 18, 6, 100, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt Travels Through Time (Demo)", 18, 6, 90, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt Travels Through Time (Dutch Demo)", 18, 6, 90, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt Travels Through Time (French Demo)", 18, 6, 90, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt Travels Through Time (Updated Demo)", 18, 6, 100, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt and Pep's Balloon-O-Rama (Updated)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt and Pep's Balloon-O-Rama (Updated)", 18, 6, 100, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Putt-Putt and Pep's Dog on a Stick (Updated)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Monkey Island 1 (EGA)", 5, 4, 0, 0xb, 0xb0, Common::kPlatformPC},
	{"", "Monkey Island 1 (EGA)", 5, 4, 0, 0xb, 0xb0, Common::kPlatformPC},
	{"", "Monkey Island 1 (EGA De)", 5, 4, 0, 0xb, 0xb0, Common::kPlatformPC},
	{"", "Monkey Island 1 (EGA De)", 5, 4, 0, 0xb, 0xb0, Common::kPlatformPC},
	{"", "Monkey Island 1 (EGA Fr)", 5, 4, 0, 0xb, 0xb0, Common::kPlatformPC},
	{"", "Monkey Island 1 (EGA Fr)", 5, 4, 0, 0xb, 0xb0, Common::kPlatformPC},
	{"", "Monkey Island 1 (EGA Fr)", 5, 4, 0, 0xb, 0xb0, Common::kPlatformPC},
	{"", "Monkey Island 1 (EGA It)", 5, 4, 0, 0xb, 0xb0, Common::kPlatformPC},
	{"", "Monkey Island 1 (EGA Sp)", 5, 4, 0, 0xb, 0xb0, Common::kPlatformPC},
	{"", "Monkey Island 1 (Atari)", 5, 4, 0, 0x1, 0xb0, Common::kPlatformAtariST},
	{"", "Monkey Island 1 (Atari De)", 5, 4, 0, 0x1, 0xb0, Common::kPlatformAtariST},
	{"", "Monkey Island 1 (Atari Fr)", 5, 4, 0, 0x1, 0xb0, Common::kPlatformAtariST},
	{"", "Monkey Island 1 (Atari Sp)", 5, 4, 0, 0x1, 0xb0, Common::kPlatformAtariST},
	{"", "Monkey Island 1 (Demo)", 5, 4, 0, 0x3, 0xb0, Common::kPlatformPC},
	{"", "Monkey Island 1 (Demo De)", 5, 4, 0, 0x3, 0xb0, Common::kPlatformPC},
	{"", "Monkey Island 1 (CD)", 3, 5, 0, 0x2, 0x210, Common::kPlatformPC},
	{"", "Monkey Island 1 (ZOTH \xc7\xd1\xb1\xdb\xc6\xc7 / CD)", 3, 5, 0, 0x2, 0x210, Common::kPlatformPC},
	{"", "Monkey Island 1 (CD De)", 3, 5, 0, 0x2, 0x210, Common::kPlatformPC},
	{"", "Monkey Island 1 (CD Sp)", 3, 5, 0, 0x2, 0x210, Common::kPlatformPC},
	{"", "Monkey Island 1 (CD It)", 3, 5, 0, 0x2, 0x210, Common::kPlatformPC},
	{"", "Monkey Island 1 (CD Fr)", 3, 5, 0, 0x2, 0x210, Common::kPlatformPC},
	{"", "Monkey Island 1 (Mac CD)", 3, 5, 0, 0x2, 0x210, Common::kPlatformMacintosh},
	{"", "Monkey Island 1 (FM-TOWNS)", 3, 5, 0, 0x2, 0x210, Common::kPlatformFMTowns},
	{"", "Monkey Island 1 (FM-TOWNS Jp)", 3, 5, 0, 0x2, 0x210, Common::kPlatformFMTowns},
	{"", "Monkey Island 1 (SegaCD)", 17, 5, 0, 0x0, 0x210, Common::kPlatformPC},
	{"", "Spyfox 1: Dry Cereal (Updated)", 18, 6, 100, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Spyfox 1: Dry Cereal (Updated)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Spyfox 1: Dry Cereal (Updated Dutch)", 18, 6, 98, 0x0, 0x4014, Common::kPlatformWindows},
	{"", "Spyfox 1: Dry Cereal (Updated German)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Spyfox 1: Dry Cereal (Updated Russian)", 18, 6, 99, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Spyfox 1: Dry Cereal (Updated Demo)", 18, 6, 100, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Spyfox 1: Dry Cereal (Updated Dutch Demo)", 18, 6, 98, 0x0, 0x4014, Common::kPlatformWindows},
	{"", "Spy Fox in Cheese Chase Game (Updated)", 18, 6, 100, 0x0, 0x14, Common::kPlatformWindows},
	{"", "Zak McKracken and the Alien Mindbenders (v1)", 16, 1, 0, 0x1, 0x4f0, Common::kPlatformPC},
	{"", "Zak McKracken and the Alien Mindbenders (v1)", 16, 1, 0, 0x1, 0x4f0, Common::kPlatformPC},
	{"", "Zak McKracken and the Alien Mindbenders (FM-TOWNS)", 8, 3, 0, 0x4, 0x720, Common::kPlatformFMTowns},
	{"", "Zak McKracken and the Alien Mindbenders (FM-TOWNS Jp)", 8, 3, 0, 0x4, 0x720, Common::kPlatformFMTowns},
	{"", "Zak McKracken and the Alien Mindbenders (FM-TOWNS Jp)", 8, 3, 0, 0x4, 0x720, Common::kPlatformFMTowns},
	{"", "Indy/Loom Demo (FM-TOWNS)", 8, 3, 0, 0x4, 0x720, Common::kPlatformFMTowns},
	{"", "Zak/Loom Demo (FM-TOWNS)", 8, 3, 0, 0x4, 0x720, Common::kPlatformFMTowns},
	{"", "Indy/Zak Demo (FM-TOWNS)", 8, 3, 0, 0x4, 0x720, Common::kPlatformFMTowns},
	{nullptr, nullptr, 0, 0, 0, 0, 0, Common::kPlatformUnknown}
};

// Row 0 is never visited; index 0 means the standard name itself.
const SubstituteFileName kSubstituteFileNames[] = {
	{"Intentionally/left/blank", "", 1},
	{"00.LFL", "Maniac Mansion (E).prg", 3},
	{"00.LFL", "Maniac Mansion (F).prg", 3},
	{"00.LFL", "Maniac Mansion (SW).prg", 3},
	{"00.LFL", "Maniac Mansion (U).prg", 3},
	{"00.LFL", "maniac1.d64", 3},
	{"01.LFL", "maniac2.d64", 3},
	{"00.LFL", "zak1.d64", 3},
	{"01.LFL", "zak2.d64", 3},
	{"atlantis.000", "Fate of Atlantis Data", 3},
	{"atlantis", "fate", 2},
	{"atlantis", "playfate", 2},
	{"atlantis", "indy4", 2},
	{"atlantis", "indydemo", 2},
	{"tentacle.000", "Day Of The Tentacle Data", 3},
	{"tentacle", "dottdemo", 2},
	{"tentacle.000", "Day of the Tentacle Demo Data", 3},
	{"monkey", "monkey1", 2},
	{"monkey", "monkeyk", 2},
	{"monkey", "game", 2},
	{"monkey2", "mi2demo", 2},
	{"samnmax.000", "Sam & Max Data", 3},
	{"samnmax.000", "Sam & Max Demo Data", 3},
	{"samnmax", "ramnmax", 2},
	{"samnmax", "samdemo", 2},
	{"samnmax", "snmdemo", 2},
	{"samnmax", "snmidemo", 2},
	{"samnmax", "sdemo", 2},
	{"dig.la0", "The Dig Data", 3},
	{"dig.la0", "The Dig Demo Data", 3},
	{"ft.la0", "Full Throttle Data", 3},
	{"ft.la0", "Full Throttle Demo Data", 3},
	{"ft.la0", "Vollgas Data", 3},
	{"ft.la0", "Vollgas Demo Data", 3},
	{"ft", "ftdemo", 2},
	{"airport", "airdemo", 2},
	{"airport", "Airport Demo", 0},
	{"balloon", "Balloon-O-Rama", 0},
	{"baseball", "BaseBall", 0},
	{"baseball2001", "bb2demo", 2},
	{"baseball2001", "Baseball 2001 Demo", 0},
	{"baseball2001", "Baseball 2001", 0},
	{"baseball2001", "baseball 2001", 2},
	{"Baseball2003", "Baseball 2003", 0},
	{"basketball", "Basketball", 0},
	{"BluesABCTimeDemo", "BluesABCTimeDemo", 0},
	{"catalog", "catalog2", 2},
	{"chase", "Cheese Chase", 0},
	{"dog", "Dog on a Stick", 0},
	{"farm", "farmdemo", 2},
	{"farm", "Farm Demo", 0},
	{"fbear", "fbdemo", 2},
	{"fbear", "Fatty Bear Demo", 1},
	{"fbear", "Fatty Bear", 1},
	{"football", "FootBall", 0},
	{"football", "FootBall Demo", 0},
	{"football", "FootBall2002", 2},
	{"football", "footdemo", 2},
	{"freddi", "freddemo", 2},
	{"freddi", "Freddi Demo", 0},
	{"freddi", "Freddi Fish", 0},
	{"freddi", "FreddiD", 2},
	{"freddi2", "ff2-demo", 2},
	{"freddi2", "FFHSDemo", 0},
	{"freddi2", "FFHSDemo", 2},
	{"freddi2", "Freddi Fish 2 Demo", 0},
	{"freddi2", "Freddi Fish 2", 0},
	{"freddi2", "FreddiCHSH", 2},
	{"freddi3", "Freddi Fish 3", 0},
	{"freddi3", "FreddiSCS", 2},
	{"freddi3", "F3-mdemo", 0},
	{"freddi3", "F3-Mdemo", 0},
	{"freddi3", "f3-mdemo", 2},
	{"freddi3", "FF3-DEMO", 2},
	{"freddi3", "FreddiFGT", 2},
	{"freddi3", "FreddiFGT", 0},
	{"freddi3", "MM3-DEMO", 2},
	{"freddi3", "MM3-Demo", 0},
	{"freddi4", "f4-demo", 2},
	{"freddi4", "ff4demo", 2},
	{"freddi4", "Freddi 4 Demo", 0},
	{"freddi4", "Ff4demo", 0},
	{"freddi4", "Freddi 4", 0},
	{"freddi4", "FreddiGS", 2},
	{"freddi4", "FreddiHRBG", 2},
	{"freddicove", "FreddiCCC", 2},
	{"freddicove", "FreddiCove", 0},
	{"freddicove", "FreddiDZZ", 2},
	{"freddicove", "ff5demo", 2},
	{"freddicove", "FFCoveDemo", 2},
	{"freddicove", "FreddiCoveDemo", 0},
	{"freddicove", "FF5Demo", 0},
	{"FreddisFunShop", "Freddi's FunShop", 0},
	{"lost", "Lost and Found", 0},
	{"lost", "smaller", 2},
	{"maze", "Maze Madness", 0},
	{"mustard", "Mustard", 0},
	{"pajama", "Pajama Sam", 0},
	{"pajama", "PajamaNHD", 2},
	{"pajama", "PJS-DEMO", 2},
	{"pajama", "SAMDEMO", 2},
	{"pajama", "SAMDEMO", 0},
	{"pajama2", "Pajama Sam 2", 0},
	{"pajama2", "PajamaTAL", 2},
	{"pajama2", "PyjamaDBMN", 2},
	{"pajama2", "PyjamaDBMN", 0},
	{"pajama2", "PJ2Demo", 0},
	{"pajama2", "pj2demo", 2},
	{"pajama2", "Pjs2demo", 2},
	{"pajama2", "PJ2 Demo", 0},
	{"pajama3", "GPJ3Demo", 2},
	{"pajama3", "Pajama Sam 3", 0},
	{"pajama3", "Pajama Sam 3-Demo", 0},
	{"pajama3", "pj3-demo", 2},
	{"pajama3", "pj3demo", 2},
	{"pajama3", "PJ3Demo", 0},
	{"pajama3", "Pajama Sam Demo", 0},
	{"pajama3", "PjSamDemo", 0},
	{"pajama3", "PjSamDemo", 2},
	{"pajama3", "PyjamaSKS", 2},
	{"pajama3", "PyjamaSKS", 0},
	{"pjgames", "PJGames", 0},
	{"puttcircus", "circdemo", 2},
	{"puttcircus", "Putt Circus Demo", 0},
	{"puttcircus", "Putt Circus", 0},
	{"puttmoon", "moondemo", 2},
	{"puttmoon", "Putt-Putt Moon Demo", 1},
	{"puttmoon", "Putt-Putt Moon", 1},
	{"puttputt", "puttdemo", 2},
	{"puttputt", "Putt-Putt's Demo", 1},
	{"puttputt", "Putt-Putt Parade", 1},
	{"puttrace", "500demo", 2},
	{"puttrace", "racedemo", 2},
	{"puttrace", "RaceDemo", 0},
	{"puttrace", "Rennen", 2},
	{"puttrace", "Putt500 demo", 0},
	{"puttrace", "Putt Race", 0},
	{"puttrace", "ToffRennen", 2},
	{"puttrace", "ToffRennen", 0},
	{"PuttsFunShop", "Putt's FunShop", 0},
	{"putttime", "PuttPuttTTT", 2},
	{"putttime", "PuttPuttTTT", 0},
	{"putttime", "PuttTijd", 2},
	{"putttime", "Putt Time", 0},
	{"putttime", "PuttTTT", 0},
	{"putttime", "PuttTTT", 2},
	{"putttime", "TIJDDEMO", 2},
	{"putttime", "timedemo", 2},
	{"putttime", "TimeDemo", 0},
	{"putttime", "TEMPDEMO", 2},
	{"putttime", "Tempdemo", 0},
	{"putttime", "toffzeit", 2},
	{"putttime", "toffzeit", 0},
	{"puttzoo", "Puttzoo Demo", 0},
	{"puttzoo", "PuttZoo", 0},
	{"puttzoo", "zoodemo", 2},
	{"puttzoo", "Zoo Demo", 0},
	{"SamsFunShop", "Sam's FunShop", 0},
	{"soccer", "Soccer", 0},
	{"Soccer2004", "Soccer 2004", 0},
	{"socks", "SockWorks", 0},
	{"spyfox", "FoxDemo", 0},
	{"spyfox", "foxdemo", 2},
	{"spyfox", "JAMESDEM", 2},
	{"spyfox", "Spydemo", 0},
	{"spyfox", "Spydemo", 2},
	{"spyfox", "SPYFox", 0},
	{"spyfox", "SPYFoxDC", 2},
	{"spyfox", "SPYFoxDC", 0},
	{"spyfox", "SpyFoxDMK", 2},
	{"spyfox", "SpyFoxDMK", 0},
	{"spyfox", "Spy Fox Demo", 0},
	{"spyfox", "JR-Demo", 0},
	{"spyfox2", "sf2-demo", 2},
	{"spyfox2", "sf2demo", 2},
	{"spyfox2", "Sf2demo", 0},
	{"spyfox2", "Spy Fox 2 - Demo", 0},
	{"spyfox2", "Spy Fox 2", 0},
	{"spyfox2", "SpyFoxOR", 2},
	{"spyfox2", "SpyFoxOR", 0},
	{"spyfox2", "spyfoxsr", 2},
	{"spyozon", "sf3-demo", 2},
	{"spyozon", "Spy Ozone Demo", 0},
	{"spyozon", "SPYFoxOZU", 2},
	{"spyozon", "SpyOzon", 0},
	{"thinker1", "1grademo", 2},
	{"thinker1", "Thinker1", 0},
	{"thinkerk", "kinddemo", 2},
	{"thinkerk", "KindDemo", 0},
	{"thinkerk", "ThinkerK", 0},
	{"water", "Water Worries", 0},
	{nullptr, nullptr, 0}
};

// The values are positional and must keep the member order of DetectionTables. The MD5 table is
// the one searched by count, and the count leaves out its null row: nine array rows give 8, so the
// highest index searched is 7. Counting the null row would hand a null string to strcmp. The other
// three tables are walked until their null row, so a new row must go before it. The substitute
// names are not part of this set and stay the same when the tables are replaced.
const DetectionTables kBuiltinTables = {
	kScummGames, kObsoleteTargets, kMd5Table, ARRAYSIZE(kMd5Table) - 1, kMd5Variants
};

// Shared by all the game and digest lookups below. It starts at the built-in set, so they work
// without any call to setDetectionTables, and it is never null, which is why detectionTables can
// dereference it without a test.
const DetectionTables *g_detectionTables = &kBuiltinTables;

} // End of anonymous namespace

// Returns a reference to the set itself, not a copy. A caller that keeps the reference goes on
// using the old set after setDetectionTables installs another, so code that must see the change
// has to ask again.
const DetectionTables &detectionTables() {
	return *g_detectionTables;
}

// Goes past the current pointer, so it gives the built-in set even while a replacement is
// installed. A caller can copy the struct from here and swap single tables in the copy before
// installing it.
const DetectionTables &builtinDetectionTables() {
	return kBuiltinTables;
}

// Stores the pointer and copies nothing, so both the struct and the arrays it points to must
// outlive their use. A replacement has to keep the same form as the built-in set: null rows at the
// ends of the game, obsolete and variant tables, and an MD5 table sorted by text with a matching
// count.
void setDetectionTables(const DetectionTables *tables) {
	// Null is turned into the built-in set here, which keeps the pointer usable for the lookups at
	// all times.
	g_detectionTables = tables ? tables : &kBuiltinTables;
}

// Halves the range between lo and hi until the text is hit or the range is empty. The table must
// be sorted in strcmp order, and the argument must be lower-case text, as strcmp tells "A" from
// "a"; md5ToText delivers that. The result points into the current table and is not to be freed.
// For the text beginning "ff05" the built-in table is probed at rows 3, 5, 6 and 7, the last being
// the hit.
const Md5GameEntry *findMd5Entry(const char *md5) {
	const DetectionTables &t = detectionTables();
	// Both ends are inclusive. An empty table gives hi = -1, so the loop is skipped and the answer
	// is null.
	int lo = 0, hi = t.md5Count - 1;
	while (lo <= hi) {
		// Rounds down, so mid stays within lo and hi. With lo 0 and hi 7 the first probe is row 3;
		// with lo 4 and hi 7 it is row 5.
		int mid = (lo + hi) / 2;
		// The sign tells which half can still hold the text: negative means it sorts before the
		// probed row, positive after it.
		int cmp = strcmp(md5, t.md5Table[mid].md5);
		// Where several rows share one text, the row probed first is returned, not necessarily the
		// first of them. The text beginning "39cb" stands in rows 3 and 4, and the first probe of
		// the eight rows is row 3, so the French row is returned. Adding or removing rows shifts
		// the probes and can change which of the twins is found.
		if (cmp == 0)
			return &t.md5Table[mid];
		// The probed row is left out of the next range on either side. Without the step of one, a
		// range of a single row would never shrink and the loop would not end.
		if (cmp < 0)
			hi = mid - 1;
		else
			lo = mid + 1;
	}
	// Reached once lo has passed hi, so no row holds the text. Detection then skips the file and
	// keeps whatever list it has so far.
	return nullptr;
}

// Looks for a row of corrected settings. The gameid field of these rows carries the digest text,
// so the row found must not be used as a source of the game's id; Engine_SCUMM_create copies the
// other fields and keeps the id it had. The scan is linear, so unlike the MD5 table this one needs
// no sorting, and when two rows share a key the earlier one wins.
const ScummGameEntry *findMd5Variant(const char *md5) {
	// A null gameid ends the table, while an empty one merely marks a row to pass over. The test
	// of the first character comes before the comparison because creation passes an empty text
	// when the file could not be digested, and that text would otherwise equal an empty key and
	// apply some unrelated game's settings. Case is ignored here, so a target_md5 from the
	// configuration may use capital digits.
	for (const ScummGameEntry *v = detectionTables().md5Variants; v->gameid; v++)
		if (v->gameid[0] && !strcasecmp(v->gameid, md5))
			return v;
	// Null is a normal answer: creation then goes on with the settings of the game-table row.
	return nullptr;
}

// Serves both sides of the plugin: creation looks up the requested id, and detection turns the
// gameid of an MD5 row into its game row. Neither side has to match the case of the table, so
// "PuttTime" in the MD5 table finds the row "putttime". The argument must not be null, as it goes
// straight to strcasecmp.
const ScummGameEntry *findGameEntry(const char *gameid) {
	// Whole ids are compared, so "monkey" does not stop at "monkey2". Ids that differ in case
	// alone would count as the same, and the earlier row would hide the later one.
	for (const ScummGameEntry *g = detectionTables().games; g->gameid; g++)
		if (!strcasecmp(g->gameid, gameid))
			return g;
	// The two callers treat this differently: creation reports an invalid game, while detection
	// adds nothing for that digest.
	return nullptr;
}

// Takes the row number that generateSubstituteFileName returned and tells how that name was built.
// Detection and creation use the answer to take kinds 0 and 1 as Macintosh names: row 36, "Airport
// Demo", is of kind 0, while row 35, "airdemo", is of kind 2 and says nothing about the platform.
int substituteKind(int index) {
	// Row 0 and the null row at the end are both outside the valid range. That makes -1 the answer
	// for index 0, the standard name, and for the -1 of a failed search, so callers can pass their
	// index without checking it first. The lower bound is tested first, so a negative index never
	// reaches the comparison with the array size.
	if (index < 1 || index >= ARRAYSIZE(kSubstituteFileNames) - 1)
		return -1;
	// Not a copy of the rules but the same field that the switch in generateSubstituteFileName
	// reads, so changing a row's kind changes both the name built and the platform derived from
	// it.
	return kSubstituteFileNames[index].genMethod;
}

// Yields one name for each call, and a caller lists them all by passing the returned row plus one
// until it gets -1. For "atlantis.000", index 1 gives row 9 and "Fate of Atlantis Data", index 10
// gives "fate.000", then follow "playfate.000", "indy4.000" and "indydemo.000" from rows 11 to 13,
// and index 14 gives -1. The index must not lie beyond the null row; a returned row plus one is at
// most that row.
int generateSubstituteFileName(const char *name, char *buf, int bufsize, int index) {
	// Index 0 stands for the standard name in the callers, which have it already, so there is
	// nothing to build for it, and row 0 is kept out of the search.
	if (index < 1)
		return -1;

	size_t len = strlen(name);
	// The last character tells the numbered files of one game apart and is carried into names of
	// kinds 0 and 1: "airport.he0" gives '0', "airport.he1" gives '1'. An empty name has no last
	// character, so the length is tested before the index is formed.
	char last = len ? name[len - 1] : 0;
	// In a name that ends in a bracketed number, such as "Name (2)", the character wanted is the
	// '2' before the bracket. The length test keeps the index from going below zero for a lone
	// ")".
	if (last == ')' && len >= 2)
		last = name[len - 2];
	// The last dot is taken, so an earlier dot in the name belongs to the stem. The pointer stays
	// in use further down, where kind 2 appends everything from the dot onwards, the dot included.
	const char *dot = strrchr(name, '.');
	// The length of the stem without its dot: 8 for "atlantis.000", 2 for "00.LFL". Without a dot
	// the whole name is the stem.
	size_t n = dot ? (size_t)(dot - name) : len;

	// The first fitting row ends the search, so the table order is the order in which callers try
	// the names. The null standard name of the last row is what stops the loop when nothing fits.
	for (int i = index; kSubstituteFileNames[i].winName; i++) {
		const SubstituteFileName &row = kSubstituteFileNames[i];
		// Just the first n characters take part, ignoring case, so the extension does not have to
		// agree: "atlantis.la0" fits the row for "atlantis.000" as well as the rows for plain
		// "atlantis". This lets rows with a complete file name and rows with a bare stem serve the
		// same request.
		if (strncasecmp(name, row.winName, n))
			continue;
		// The name is put together here rather than in buf, since dot points into name and buf is
		// to stay untouched until the result is complete. A result longer than 255 characters
		// would be cut by snprintf.
		char out[256];
		switch (row.genMethod) {
		// Kinds 0 and 1 share one rule and differ in how the last character is written: in
		// brackets for kind 0, after a space for kind 1. "airport.he0" gives "Airport Demo (0)",
		// and "fbear.he0" gives "Fatty Bear Demo 0". The extension itself is dropped.
		case 0:
		case 1:
			// A last character of '3' adds no suffix at all: "airport.he3" gives plain "Airport
			// Demo". The test looks at the character alone, so a name without extension that ends
			// in 3, such as "freddi3", is treated alike and gives "Freddi Fish 3".
			if (last == '3')
				snprintf(out, sizeof(out), "%s", row.macName);
			else
				snprintf(out, sizeof(out), row.genMethod == 0 ? "%s (%c)" : "%s %c", row.macName, last);
			break;
		// The stem is replaced and the extension kept as the caller wrote it: "monkey2.000" gives
		// "mi2demo.000". A name without a dot has nothing to append, so "atlantis" gives "fate".
		case 2:
			snprintf(out, sizeof(out), "%s%s", row.macName, dot ? dot : "");
			break;
		// Kind 3 rows hold a complete file name, so neither the extension nor the last character
		// of the request is used: "ft.la0" gives "Full Throttle Data" from row 30. Any further
		// kind added to the table would also be handled this way until it gets a case of its own.
		default:
			snprintf(out, sizeof(out), "%s", row.macName);
			break;
		}
		// With a size of zero or less buf is not written, yet the row is still returned, so a
		// caller can ask for the row alone. A smaller buffer gets a shortened but terminated name,
		// and the return value does not tell that it was cut.
		if (bufsize > 0)
			snprintf(buf, bufsize, "%s", out);
		// The row number does double duty: it is the place to resume from, and substituteKind
		// reads the kind of name from it. It is 1 or more, so it can't be confused with index 0
		// for the standard name.
		return i;
	}
	// No row from index onwards fits. Nothing has been written to buf, so it still holds the name
	// of the previous call, and a caller must stop on -1 rather than use it again.
	return -1;
}

} // End of namespace Scumm
