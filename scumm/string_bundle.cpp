// The language bundles of The Dig ("language.bnd") and The Curse of Monkey Island
// ("language.tab"): loading, the translation of tagged lines, and the speech they name.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/file.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/scumm_v7.h"
#include "scumm/sound.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

typedef ScummEngine_v7::LangIndexNode LangIndexNode;

int compareNodes(const void *a, const void *b) {
	return strcmp(((const LangIndexNode *)a)->tag, ((const LangIndexNode *)b)->tag);
}

// Copies at most size - 1 bytes and terminates.
void copyText(char *dst, const char *src, size_t size) {
	size_t n = strlen(src);
	if (n >= size)
		n = size - 1;
	memcpy(dst, src, n);
	dst[n] = 0;
}

bool isLineBreak(byte c) {
	return c == '\r' || c == '\n';
}

// The Dig's texts that its scripts print without a tag.
struct TagFix {
	const char *text, *tagged;
};
const TagFix kDigFixes[] = {{"faint light", "/NEW.007/faint light"},
                            {"glowing crystal", "/NEW.008/glowing crystal"},
                            {"glowing crystals", "/NEW.009/glowing crystals"},
                            {"pit", "/NEW.010/pit"},
                            {"You wish.", "/NEW.011/You wish."},
                            {"In your dreams.", "/NEW.012/In your dreams"},
                            {"left", "/CATHPLAT.068/left"},
                            {"right", "/CATHPLAT.070/right"},
                            {"top", "/CATHPLAT.067/top"},
                            {"exit", "/SKY.008/exit"},
                            {"unattached lens", "/NEW.013/unattached lens"},
                            {"lens slot", "/NEW.014/lens slot"}};

} // End of anonymous namespace

void ScummEngine_v7::loadLanguageBundle() {
	const bool dig = _gameId == GID_DIG;
	if (!dig && _gameId != GID_COMI)
		return;
	free(_languageBuffer);
	free(_languageIndex);
	_languageBuffer = _languageIndex = nullptr;
	_languageIndexSize = 0;
	_verbTextMemos.clear();
	_existLanguageFile = false;

	ScummFile file;
	if (!openFile(file, dig ? "language.bnd" : "language.tab"))
		return;
	const uint32 size = file.size();
	_languageBuffer = (byte *)calloc(size + 1, 1);
	if (!_languageBuffer)
		return;
	file.read(_languageBuffer, size);
	file.close();

	// One entry a line at most: the runs of line breaks, and one more for a last line
	// without a break.
	int lines = 1;
	for (uint32 i = 0; i < size; i++)
		if (isLineBreak(_languageBuffer[i]) && (i + 1 == size || !isLineBreak(_languageBuffer[i + 1])))
			lines++;
	LangIndexNode *index = (LangIndexNode *)calloc(lines, sizeof(LangIndexNode));
	_languageIndex = (byte *)index;
	if (!index)
		return;

	char section[17] = "";
	bool scrambled = false;
	uint32 pos = 0;
	while (pos < size) {
		// Skip the breaks before the line, then cut it at its end.
		while (pos < size && isLineBreak(_languageBuffer[pos]))
			pos++;
		if (pos >= size)
			break;
		char *line = (char *)_languageBuffer + pos;
		while (pos < size && !isLineBreak(_languageBuffer[pos]))
			pos++;
		_languageBuffer[pos++] = 0;
		const size_t len = strlen(line);

		if (dig) {
			const char kind = line[0];
			if (kind == '!' || kind == 'h' || kind == '#') {
				continue;
			} else if (kind == 'e') {
				scrambled = true;
			} else if (kind == '@') {
				copyText(section, line + 1, sizeof(section));
			} else if (isdigit((byte)kind)) {
				char *end;
				const long number = strtol(line, &end, 10);
				if (*end != '/') {
					warning("language.bnd: entry without '/' skipped: '%s'", line);
					continue;
				}
				// Scrambled texts stay untranslated: their unscrambling byte is not known here.
				if (scrambled)
					continue;
				LangIndexNode &node = index[_languageIndexSize++];
				char tag[64];
				snprintf(tag, sizeof(tag), "%s.%03ld", section, number);
				copyText(node.tag, tag, sizeof(node.tag));
				node.offset = (int32)((byte *)end + 1 - _languageBuffer);
			} else {
				error("Unknwon languag.bnd entry found: '%s'\n", line);
			}
		} else {
			size_t tagLen = 0;
			while (tagLen < len && !isspace((byte)line[tagLen]))
				tagLen++;
			if (tagLen == 0 || tagLen > 8 || tagLen == len) {
				warning("language.tab: line without a tag of at most 8 characters skipped: '%s'", line);
				continue;
			}
			LangIndexNode &node = index[_languageIndexSize++];
			for (size_t i = 0; i < tagLen; i++)
				node.tag[i] = (char)toupper((byte)line[i]);
			node.tag[tagLen] = 0;
			char *text = line + tagLen + 1;
			node.offset = (int32)((byte *)text - _languageBuffer);
			// "\n" in the text stands for a line break.
			char *out = text;
			for (const char *in = text; *in; in++) {
				if (in[0] == '\\' && in[1] == 'n') {
					*out++ = '\n';
					in++;
				} else {
					*out++ = *in;
				}
			}
			*out = 0;
		}
	}
	qsort(index, _languageIndexSize, sizeof(LangIndexNode), compareNodes);
	_existLanguageFile = true;
}

void ScummEngine_v7::translateText(const byte *text, byte *transBuf, int transBufSize) {
	if (transBufSize <= 0)
		return;
	_lastStringTag[0] = 0;
	// The text's length, within the resource it lies in.
	int textLen = resourceStringLength(text);
	if (_gameId == GID_DIG && text[0] != '/') {
		for (const TagFix &fix : kDigFixes) {
			if ((int)strlen(fix.text) == textLen && !memcmp(text, fix.text, textLen)) {
				text = (const byte *)fix.tagged;
				textLen = (int)strlen(fix.tagged);
				break;
			}
		}
	}

	const byte *original = text;
	if (textLen > 0 && text[0] == '/') {
		const byte *end = (const byte *)memchr(text + 1, '/', textLen - 1);
		if (end) {
			const int tagLen = MIN((int)(end - text - 1), (int)sizeof(_lastStringTag) - 1);
			for (int i = 0; i < tagLen; i++)
				_lastStringTag[i] = (char)toupper(text[1 + i]);
			_lastStringTag[tagLen] = 0;
			text = end + 1;
		}
	}

	const LangIndexNode *found = nullptr;
	if (_existLanguageFile && text[0] && _lastStringTag[0] && strcmp(_lastStringTag, "PU_M001") &&
	    strcmp(_lastStringTag, "PU_M002")) {
		LangIndexNode key;
		copyText(key.tag, _lastStringTag, sizeof(key.tag));
		found = (const LangIndexNode *)bsearch(&key, _languageIndex, _languageIndexSize, sizeof(LangIndexNode),
		                                      compareNodes);
	}
	if (!found) {
		// Untranslated: the text after its tag, escape codes and all.
		ScummEngine::translateText(text, transBuf, transBufSize);
		return;
	}
	copyText((char *)transBuf, (const char *)_languageBuffer + found->offset, transBufSize);
	if (_gameId != GID_DIG || (_gameFeatures & GF_DEMO_VERSION))
		return;
	// Each "%___" takes the next 4-byte escape sequence of the untranslated text.
	const int origLen = resourceStringLength(original);
	int next = 0;
	for (byte *p = transBuf; (p = (byte *)strstr((char *)p, "%___")) != nullptr; p += 4) {
		while (next < origLen && original[next] != 0xFF)
			next++;
		if (next + 4 > origLen)
			break;
		memcpy(p, original + next, 4);
		next += 4;
	}
}

bool ScummEngine::startSpeechForKey(const char *key) {
	if ((_gameId != GID_DIG && _gameId != GID_COMI) || !key || !key[0])
		return false;
	char name[32];
	if (_gameId == GID_COMI && !(_gameFeatures & GF_DEMO_VERSION))
		snprintf(name, sizeof(name), "%s.IMX", key);
	else
		snprintf(name, sizeof(name), "%s", key);
	if (_soundFrontEnd)
		_soundFrontEnd->stopTalkSound();
	if (_imuseDigitalPlayer) {
		_imuseDigitalPlayer->stopSound(IMuseDigital::kTalkSoundId);
		_imuseDigitalPlayer->startVoiceBundle(name, IMuseDigital::kTalkSoundId);
	}
	if (_soundFrontEnd)
		_soundFrontEnd->talkSound(0, 0, 2, -1);
	// A key the voice bundle lacks starts nothing.
	return _imuseDigitalPlayer && _imuseDigitalPlayer->getSoundStatus(IMuseDigital::kTalkSoundId);
}

} // End of namespace Scumm
