// Messages: escape codes turned into text (numbers, verbs, names, strings, Korean particles),
// the routing of a printed message, debug messages and message boxes.
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/charset.h"
#include "scumm/dialogs.h"
#include "scumm/korean.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/sound.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/verbs.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace Scumm {

namespace {

// The particle pairs of a code-7 request: after a word without, then with, a final consonant.
const char *const kParticles[6][2] = {
    {"", "\xC0\xB8"},             // (eu)ro: "eu" only after a consonant other than rieul
    {"", "\xC0\xCC"},             // i
    {"\xB0\xA1", "\xC0\xCC"},     // ga / i
    {"\xB8\xA6", "\xC0\xBB"},     // reul / eul
    {"\xBF\xCD", "\xB0\xFA"},     // wa / gwa
    {"\xB4\xC2", "\xC0\xBA"}};    // neun / eun

// The object particle, the "and" particle, and the object particle with " toward".
const byte kObjectParticle[] = {0xFF, 7, 0x03, 0x80, 0};
// Each of these arrays is a whole message of its own: 0xFF, code 7 and a little-endian argument
// with bit 15 set. The bytes 0x04 0x80 give 0x8004, which insertStringText reads in CJK mode as a
// request for row 4 of kParticles.
const byte kAndParticle[] = {0xFF, 7, 0x04, 0x80, 0};
const byte kTowardParticle[] = {0xFF, 7, 0x03, 0x80, ' ', 0xC7, 0xE2, 0xC7, 0xD8, 0};

} // End of anonymous namespace

// Expands msg into dst and returns the length without the terminator. Codes 4 to 7 are replaced by
// text, which the insert methods mostly get by calling back into this method, so inserted strings
// may hold codes themselves. The other codes are copied through with their arguments for the
// drawing code, so the result can contain zero bytes and its length can't be taken with strlen.
int ScummEngine::convertMessageToString(const byte *msg, byte *dst, int dstSize) {
	assert(dst);
	if (!msg) {
		debug(0, "Bad message in convertMessageToString, ignoring");
		return 0;
	}
	// A string that inserts itself would never end.
	if (_messageDepth >= kMaxMessageDepth) {
		warning("convertMessageToString: messages nested more than %d deep", kMaxMessageDepth);
		if (dstSize > 0)
			dst[0] = 0;
		return 0;
	}
	// Counts this call for as long as it runs; the destructor takes it off again, so _messageDepth
	// measures nesting and not the number of messages converted.
	struct Depth {
		int16 &d;
		explicit Depth(int16 &depth) : d(depth) { d++; }
		~Depth() { d--; }
	} depth(_messageDepth);

	byte trans[432];
	int srcLen;
	if (_version >= 7) {
		memset(trans, 0, sizeof(trans));
		translateText(msg, trans, sizeof(trans));
		msg = trans;
		// Escape arguments may hold zeros: the whole buffer is the bound.
		srcLen = sizeof(trans);
	} else {
		// The extra byte is the terminator. When the text lies in a resource block, the block's
		// end caps the length, so a string without a terminator isn't read past its resource.
		srcLen = resourceStringLength(msg) + 1;
		const byte *start;
		uint32 size;
		if (res.findBlock(msg, start, size))
			srcLen = MIN(srcLen, (int)(start + size - msg));
	}
	const int argBytes = _version == 8 ? 4 : 2;
	int src = 0, pos = 0;
	// Keeps one byte free for the terminator. Plain characters and copied codes that don't fit are
	// a fatal error, not a silent cut.
	auto room = [&](int n) {
		if (pos + n > dstSize - 1)
			error("convertMessageToString: buffer overflow!");
	};
	while (src < srcLen) {
		byte chr = msg[src++];
		// Drops everything from "(PU" up to and including ")". If the bracket is never closed, the
		// skip stops at the terminator, which then ends the message.
		if (_gameId == GID_FREDDI2 && chr == '(' && src + 1 < srcLen && msg[src] == 'P' && msg[src + 1] == 'U') {
			while (src < srcLen && msg[src] && msg[src] != ')')
				src++;
			if (src < srcLen && msg[src] == ')')
				src++;
			continue;
		}
		if ((_gameFeatures & GF_HE_BRACKET_TAGS) && chr == '[') {
			while (src < srcLen && msg[src] && msg[src] != ']')
				src++;
			if (src < srcLen && msg[src] == ']')
				src++;
			continue;
		}
		if (chr == 0)
			break;
		if (chr == 0xFF) {
			if (src >= srcLen)
				break;
			const byte code = msg[src++];
			// Must come before the switch, whose default case would treat '.' as an unknown code.
			if (_gameId == GID_INDY3 && code == '.') {
				room(1);
				dst[pos++] = 0xE1;
				continue;
			}
			switch (code) {
			// These codes have no argument and are passed on unchanged for the drawing code to act
			// on.
			case 1:
			case 2:
			case 3:
			case 8:
				room(2);
				dst[pos++] = chr;
				dst[pos++] = code;
				break;
			case 4:
			case 5:
			case 6:
			case 7: {
				if (src + argBytes > srcLen) {
					src = srcLen; // an argument cut by the end ends the message
					break;
				}
				int num = READ_LE_UINT16(msg + src);
				if (argBytes == 4)
					num = (int)READ_LE_UINT32(msg + src);
				src += argBytes;
				// The room checks leave pos at dstSize - 1 at most, so an insert gets at least the
				// terminator's byte. It writes its own terminator there, which the next character
				// overwrites.
				const int left = dstSize - pos;
				int n = 0;
				_messageInserts++;
				if (code == 4)
					n = insertIntValue(dst + pos, left, num);
				else if (code == 5)
					n = insertVerbName(dst + pos, left, num);
				else if (code == 6)
					n = insertObjectName(dst + pos, left, num);
				else
					n = insertStringText(dst + pos, left, num);
				pos += n;
				break;
			}
			case 9:
			case 10:
			case 12:
			case 13:
			case 14:
				if (src + argBytes > srcLen) {
					src = srcLen; // an argument cut by the end ends the message
					break;
				}
				// The argument is copied raw, with its width unchanged: 4 bytes in all before
				// version 8, 6 in version 8.
				room(2 + argBytes);
				dst[pos++] = chr;
				dst[pos++] = code;
				memcpy(dst + pos, msg + src, argBytes);
				pos += argBytes;
				src += argBytes;
				break;
			default:
				error("convertMessageToString(): string escape sequence %d unknown", code);
			}
			continue;
		}
		// '@' is dropped as filler here, but from _heversion 72 it must survive, because
		// handleNextCharsetCode takes it as the start of a code until 0x7F replaces it at 80.
		if (chr == '@' && _heversion < 72)
			continue;
		room(1);
		dst[pos++] = chr;
	}
	dst[pos] = 0;
	return pos;
}

// Writes the variable's value in decimal. Unlike the room checks above, a number that doesn't fit
// is cut to dstSize - 1 characters.
int ScummEngine::insertIntValue(byte *dst, int dstSize, int var) {
	if (dstSize <= 0)
		return 0;
	char text[16];
	snprintf(text, sizeof(text), "%d", readVar(var));
	const int n = MIN((int)strlen(text), dstSize - 1);
	memcpy(dst, text, n);
	dst[n] = 0;
	return n;
}

// Bit 15 of the argument is a flag in CJK mode: it asks for the particle that follows the verb
// instead of the verb's name. The bit is cleared first, so both forms name the same variable.
int ScummEngine::insertVerbName(byte *dst, int dstSize, int var) {
	const bool particle = _cjkMode && (var & 0x8000);
	var &= ~0x8000;
	const int num = readVar(var);
	if (!num || !_verbs)
		return 0;
	for (int slot = 1; slot < _numVerbs; slot++) {
		const VerbSlot &vs = _verbs[slot];
		// Only a text verb that isn't saved away counts; the same verbid may occupy other slots.
		if (vs.verbid != num || vs.type != 0 || vs.saveid != 0)
			continue;
		if (!particle)
			return convertMessageToString(getResourceAddress(rtVerb, slot), dst, dstSize);
		const byte *text = nullptr;
		if (_gameId == GID_MONKEY_VGA) {
			if ((num >= 1 && num <= 9) || num == 11)
				text = kObjectParticle;
			else if (num == 10)
				text = kTowardParticle;
			else if (num == 13)
				text = kAndParticle;
			else
				return 0;
		} else if (_gameId == GID_MONKEY2 && num <= 11) {
			// Verb 1 takes no particle.
			if (num >= 2 && num <= 9)
				text = kObjectParticle;
			else if (num == 10)
				text = kAndParticle;
			else if (num == 11)
				text = kTowardParticle;
			else
				return 0;
		} else {
			continue;
		}
		return convertMessageToString(text, dst, dstSize);
	}
	return 0;
}

// Records how the last Korean syllable of an inserted text ends, for the particle request that
// follows it. Bit 0 is set for a final consonant, bit 1 as well if that consonant is class 8,
// rieul. A text without such a syllable leaves 0, which selects the vowel form.
void ScummEngine::setParticleState(const byte *text) {
	_particleState = 0;
	if (!text)
		return;
	const int len = resourceStringLength(text);
	for (int i = len - 2; i >= 0; i--) {
		if (isKoreanSyllable(text[i], text[i + 1])) {
			const uint8 final = getFinalConsonantClass(text[i], text[i + 1]);
			if (final)
				_particleState |= 1;
			if (final == 8)
				_particleState |= 2;
			return;
		}
	}
}

int ScummEngine::insertObjectName(byte *dst, int dstSize, int var) {
	const int num = readVar(var);
	if (!num)
		return 0;
	const byte *name = getObjOrActorName(num);
	if (!name)
		return 0;
	// The state is set after the conversion, since a name with inserts of its own would otherwise
	// overwrite it.
	const int n = convertMessageToString(name, dst, dstSize);
	if (_cjkMode)
		setParticleState(name);
	return n;
}

int ScummEngine::insertStringText(byte *dst, int dstSize, int num) {
	if (_version <= 2) {
		// One character a variable, in its low byte.
		int n = 0;
		for (int var = num; var >= 0 && var < _numVariables && n < dstSize - 1; var++) {
			const byte c = (byte)readVar(var);
			if (!c)
				break;
			if (c != '@')
				dst[n++] = c;
		}
		if (dstSize > 0)
			dst[n] = 0;
		return n;
	}
	// In these versions the argument is the number of a variable holding the string number; in the
	// others it is the string number itself.
	if (_version == 3 || (_version >= 6 && _heversion <= 71))
		num = readVar(num);

	if (_cjkMode && (num & 0x8000)) {
		const int k = num & 0x7FFF;
		if (k > 5)
			return 0;
		// Row 0 takes the consonant form only if the consonant isn't rieul. Rieul sets both bits,
		// so 1 - 1 = 0; another consonant gives 1 - 0 = 1; a vowel gives 0 - 0 = 0.
		int choice = _particleState & 1;
		if (k == 0)
			choice = (_particleState & 1) - ((_particleState >> 1) & 1);
		return convertMessageToString((const byte *)kParticles[k][choice], dst, dstSize);
	}
	if (!num)
		return 0;
	const byte *text = getStringAddress(num);
	if (!text)
		return 0;
	const int n = convertMessageToString(text, dst, dstSize);
	if (_cjkMode)
		setParticleState(text);
	return n;
}

void ScummEngine::translateText(const byte *text, byte *transBuf, int transBufSize) {
	if (transBufSize <= 0)
		return;
	// Copies the source terminator too when it fits; a longer text is cut at transBufSize - 1
	// bytes and terminated below.
	const int len = MIN(resourceStringLength(text) + 1, transBufSize - 1);
	memcpy(transBuf, text, len);
	transBuf[len] = 0;
}

void ScummEngine::printString(int m, const byte *msg) {
	switch (m) {
	case 0:
		actorTalk(msg);
		break;
	case 1:
		drawString(1, msg);
		break;
	case 2:
		debugMessage(msg);
		break;
	case 3:
		showMessageDialog(msg);
		break;
	default:
		break;
	}
}

void ScummEngine::debugMessage(const byte *msg) {
	byte buffer[500];
	convertMessageToString(msg, buffer, sizeof(buffer));
	if (buffer[0] != 0xFF) {
		if (_debugModeOn)
			debug(0, "DEBUG: %s", buffer);
		return;
	}
	// Each entry takes 4 bytes, 0xFF, 10 and a 16-bit half, so the halves lie at 2, 6, 10 and 14.
	// An offset of 0x00012345 arrives as FF 0A 45 23 FF 0A 01 00.
	if (buffer[1] == 10 && _soundFrontEnd) {
		// A sound message: four code-10 entries of the offset's and the length's halves.
		const uint32 offset = buffer[2] | (buffer[3] << 8) | (buffer[6] << 16) | ((uint32)buffer[7] << 24);
		const uint32 length = buffer[10] | (buffer[11] << 8) | (buffer[14] << 16) | ((uint32)buffer[15] << 24);
		const int mode = _gameId == GID_SAMNMAX && VAR_V6_SOUNDMODE != 0xFF ? VAR(VAR_V6_SOUNDMODE) : 0;
		if (mode != 2)
			_soundFrontEnd->talkSound(offset, length, 1, mode);
	}
}

void ScummEngine::showMessageDialog(const byte *msg) {
	byte buffer[500];
	convertMessageToString(msg, buffer, sizeof(buffer));
	if (_string[3].color == 0)
		_string[3].color = 4;
	InfoDialog dialog(this, Common::String((const char *)buffer));
	const int result = runDialog(dialog);
	// 0xFF as a variable's index means the game has no such variable, so the dialog's result is
	// then dropped.
	if (VAR_KEYPRESS != 0xFF)
		VAR(VAR_KEYPRESS) = result;
}

} // End of namespace Scumm
