// An assembler for Kyrandia EMC scripts.
#include "support/kyra/emc_assembler.h"

#include <cstdio>
#include <cstdlib>

namespace KyraTest {

namespace {

// Turns named operations into 16-bit words and wraps them with texts and function starts in a
// big-endian FORM file. Calls append to one word list; a label notes the current position, while
// jumps leave a zero target and a fixup. Targets are filled in by build, so a label may come after
// the jumps and entries that use it. An operation's place in this table is its code, so the order
// must not change.
const char *const kEmcOperations[] = {"jmpTo", "setRetValue", "pushRetOrPos", "push", "push4", "pushVar", "pushBPNeg",
                                      "pushBPAdd", "popRetOrPos", "popVar", "popBPNeg", "popBPAdd", "addSP", "subSP",
                                      "execOpcode", "ifNotJmp", "negate", "eval", "setRetAndJmp"};
const char *const kEmcOperators[] = {"and", "or", "eq", "ne", "lt", "le", "gt", "ge", "add",
                                     "sub", "mul", "div", "shr", "shl", "band", "bor", "mod", "xor"};

// The index found is the number written into the script. An unknown name ends the process at once,
// so a misspelt operation never reaches a built file.
int emcIndex(const char *const *names, int count, const std::string &name) {
	for (int i = 0; i < count; ++i)
		if (name == names[i])
			return i;
	fprintf(stderr, "EmcAssembler: unknown name '%s'\n", name.c_str());
	abort();
}

} // End of anonymous namespace

// The code sits in the low five bits of the high byte, and the flags above it tell how the
// parameter is stored.
EmcAssembler &EmcAssembler::op(const std::string &name, int param) {
	const int code = emcIndex(kEmcOperations, 19, name);
	if (code == 0) {
		// A jump keeps its target in the low 15 bits, with the top bit as its mark, so it always
		// takes one word.
		_words.push_back((uint16_t)(0x8000 | (param & 0x7FFF)));
	} else if (param == 0) {
		_words.push_back((uint16_t)(code << 8));
	} else if (param >= -128 && param <= 127) {
		// The parameter is kept as a signed byte: push -2 becomes 0x43FE.
		_words.push_back((uint16_t)(0x4000 | (code << 8) | (param & 0xFF)));
	} else {
		// A larger parameter follows in its own word: push 300 becomes 0x2300, 0x012C.
		_words.push_back((uint16_t)(0x2000 | (code << 8)));
		_words.push_back((uint16_t)param);
	}
	return *this;
}

// The operator's index becomes the parameter of operation 17, so "ge" gives 0x5107.
EmcAssembler &EmcAssembler::eval(const std::string &name) {
	return op("eval", emcIndex(kEmcOperators, 18, name));
}

EmcAssembler &EmcAssembler::word(uint16_t w) {
	_words.push_back(w);
	return *this;
}

// Positions count words, not bytes. Defining a name again moves it for all jumps, since they are
// resolved in build.
EmcAssembler &EmcAssembler::label(const std::string &name) {
	_labels[name] = _words.size();
	return *this;
}

EmcAssembler &EmcAssembler::jmp(const std::string &target) {
	_fixups.push_back({_words.size(), target, true});
	_words.push_back(0x8000);
	return *this;
}

// Uses the two-word form even for near targets, so the length is settled before the target is
// known. The fixup points at the second word.
EmcAssembler &EmcAssembler::ifNotJmp(const std::string &target) {
	_words.push_back((uint16_t)(0x2000 | (15 << 8)));
	_fixups.push_back({_words.size(), target, false});
	_words.push_back(0);
	return *this;
}

EmcAssembler &EmcAssembler::call(const std::string &target) {
	// Parameter 1 stands for the return position; parameter 0 would push the last return value
	// instead.
	op("pushRetOrPos", 1);
	return jmp(target);
}

EmcAssembler &EmcAssembler::entry(int n, const std::string &target) {
	_entries[n] = target;
	return *this;
}

int EmcAssembler::text(const std::string &s) {
	_texts.push_back(s);
	return (int)_texts.size() - 1;
}

Bytes EmcAssembler::build(bool withText) const {
	// Patching a copy leaves the assembler as it was, so it can be extended and built again.
	std::vector<uint16_t> words = _words;
	for (const Fixup &f : _fixups) {
		auto it = _labels.find(f.label);
		if (it == _labels.end()) {
			fprintf(stderr, "EmcAssembler: no label '%s'\n", f.label.c_str());
			abort();
		}
		words[f.at] = f.jump ? (uint16_t)(0x8000 | it->second) : (uint16_t)it->second;
	}
	auto chunk = [](Bytes &out, const char *name, const Bytes &data) {
		out.insert(out.end(), name, name + 4);
		// The size leaves out the padding byte that brings odd data to an even length.
		putBE32(out, (uint32_t)data.size());
		out.insert(out.end(), data.begin(), data.end());
		if (data.size() & 1)
			out.push_back(0);
	};
	Bytes body = toBytes("EMC2");
	if (withText && !_texts.empty()) {
		Bytes text;
		// Offsets count from the start of the chunk's data, past the table itself: "ab" and "c"
		// get 4 and 7.
		size_t offset = _texts.size() * 2;
		for (const std::string &s : _texts) {
			putBE16(text, (uint32_t)offset);
			offset += s.size() + 1;
		}
		for (const std::string &s : _texts) {
			text.insert(text.end(), s.begin(), s.end());
			text.push_back(0);
		}
		chunk(body, "TEXT", text);
	}
	Bytes ordr;
	int maxEntry = -1;
	for (const auto &e : _entries)
		maxEntry = e.first > maxEntry ? e.first : maxEntry;
	// Numbers without an entry are filled with 0xFFFF to keep later functions at their index. With
	// no entries the chunk is empty.
	for (int n = 0; n <= maxEntry; ++n) {
		auto e = _entries.find(n);
		putBE16(ordr, e == _entries.end() ? 0xFFFF : (uint32_t)_labels.at(e->second));
	}
	chunk(body, "ORDR", ordr);
	Bytes data;
	for (uint16_t w : words)
		putBE16(data, w);
	chunk(body, "DATA", data);
	Bytes out = toBytes("FORM");
	// The size covers "EMC2" and the chunks, but not the eight bytes of this header.
	putBE32(out, (uint32_t)body.size());
	out.insert(out.end(), body.begin(), body.end());
	return out;
}

int EmcAssembler::slotOf(const std::string &name) {
	static const std::map<std::string, int> kSlots = {
		{"cmd_magicInMouseItem", 0}, {"cmd_characterSays", 1}, {"cmd_drawSceneAnimShape", 3}, {"cmd_queryGameFlag", 4},
		{"cmd_setGameFlag", 5}, {"cmd_resetGameFlag", 6}, {"cmd_setSpecialExitList", 8},
		{"cmd_blockInWalkableRegion", 9}, {"cmd_blockOutWalkableRegion", 10}, {"cmd_walkPlayerToPoint", 11},
		{"cmd_dropItemInScene", 12}, {"cmd_createMouseItem", 14}, {"cmd_sceneAnimOn", 16}, {"cmd_sceneAnimOff", 17},
		{"cmd_getElapsedSeconds", 18}, {"cmd_mouseIsPointer", 19}, {"cmd_destroyMouseItem", 20},
		{"cmd_runSceneAnimUntilDone", 21}, {"cmd_setScenePhasingFlag", 26}, {"cmd_queryScenePhasingFlag", 28},
		{"cmd_setBirthstoneGem", 30}, {"cmd_setBrandonStatusBit", 32}, {"cmd_setScaleMode", 40},
		{"cmd_openWSAFile", 41}, {"cmd_closeWSAFile", 42}, {"cmd_runWSAFromBeginningToEnd", 43},
		{"cmd_displayWSAFrame", 44}, {"cmd_enterNewScene", 45}, {"cmd_setSpecialEnterXAndY", 46},
		{"cmd_popBrandonIntoScene", 48}, {"cmd_customPrintTalkString", 52}, {"cmd_getCharacterX", 56},
		{"cmd_getCharacterY", 57}, {"cmd_printText", 60}, {"cmd_random", 61},
		{"cmd_displayWSASequentialFrames", 64}, {"cmd_changeCharactersXAndY", 67}, {"cmd_placeItemInOffScene", 71},
		{"cmd_placeCharacterInOtherScene", 73}, {"cmd_setCharactersLocation", 80}, {"cmd_walkCharacterToPoint", 81},
		{"cmd_sceneAnimationActive", 88}, {"cmd_setCharactersMovementDelay", 89}, {"cmd_getCharactersFacing", 90},
		{"cmd_getItemInMarbleVase", 103}, {"cmd_setItemInMarbleVase", 104}, {"cmd_queryBrandonStatusBit", 114},
		{"cmd_setIdolGem", 118}, {"cmd_totalItemsInScene", 119}, {"cmd_setMousePos", 121},
		{"cmd_setEntranceMouseCursorTrack", 123}, {"cmd_itemAppearsOnGround", 124}, {"cmd_message", 139},
		{"cmd_setNoItemDropRegion", 143}, {"cmd_setPaletteChangeFlag", 152}, {"cmd_fillRect", 153},
		{"cmd_dummy", 154}, {"cmd_drawAnimShapeIntoScene", 13}, {"cmd_internalAnimOn", 37},
		{"cmd_restoreAllObjectBackgrounds", 49}, {"cmd_restoreCustomPrintBackground", 53}, {"cmd_hideMouse", 54},
		{"cmd_showMouse", 55}, {"cmd_copyWSARegion", 59}, {"cmd_displayWSAFrameOnHidPage", 63},
		{"cmd_internalAnimOff", 66}, {"cmd_specialEventDisplayBrynnsNote", 82}, {"cmd_specialEventRemoveBrynnsNote", 83},
		{"cmd_preserveAllObjectBackgrounds", 86}, {"cmd_updateSceneAnimations", 87},
		{"cmd_bkgdScrollSceneAndMasksRight", 91}, {"cmd_setSceneAnimCurrXY", 109},
	};
	const auto it = kSlots.find(name);
	// No slot is negative, so -1 cannot be mistaken for a known function.
	return it == kSlots.end() ? -1 : it->second;
}

EmcAssembler &EmcAssembler::function(const std::string &name) {
	return function(slotOf(name));
}

} // End of namespace KyraTest
