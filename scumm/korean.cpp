// The Korean text layer: the subtitle table and its lookup, the overlay's lines, queue and
// fonts, and the Hangul helpers of the two-byte text path.
#include "scumm/korean.h"

#include "common/util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Scumm {

namespace {

char koreanGameId[kKoreanGameIdSize];

char **subtitleLines = nullptr;
size_t *subtitleLengths = nullptr; // the lookup compares lengths first
int subtitleCount = 0;
KoreanSubtitleReader subtitleReader = nullptr;
int lastSubtitleHit = 0;

char koreanLookupResult[kKoreanLookupSize];

char koreanKeyBuffer[kKoreanKeySize];
int koreanKeyPos = 0;

// The overlay fonts' glyphs; the records in the back end's state point into them.
byte *koreanGlyphs = nullptr;
byte *englishGlyphs = nullptr;

// The final consonant of each of the 2350 syllables, in glyph order, as '0' + class.
const char kFinalConsonants[] =
    "014789:@ABCDEFGIJK0148@ACDE0148CE04801478:@ACDEFIJK048@ACDE012478@ACDEI048AC01478:<?@ACEF0148:"
    "@ACE048ADE0148@ACE048AC014789:?@ACEF0148DE0C0148@AC048014789@ACE001478:@ACEFJ01248:@ACDEI0148@"
    "ACDE01801248@ACDE014@CE048CDI001468@ACEFG018DE01E048@AE00148?@ACEF08DE0148@AD048@A001468:?@ACE"
    "I0148@ACE0124789:@ACDEFGIK0148@ACDE0148@E01348:;@ACDEK0148@ACDE0148@ADEH040148:@ACEJK048D048@A"
    "C0148ACE01478@ACE0D0048@A018@AE01489:@ACEFJ0480148:@ACEJ0124789:;?@ACDEFGK0148@ACDE0012478:;@A"
    "CEGJ0148@ACDE048DE0401478:<@ACEGI0480D048@AC00148@ACE0D0E048ACE048@E01478:@ACE001478@ACDEF0148"
    "@ACDEK0148@ACDE0148:;@ACDEK0148@ACDE0D0148E080040148?@E0048@AE01478@AC048@A048@ACE0148@ACDEFJK"
    "0148@ACDE014CE0148@ACDEK0148@ACE0148@ACDE04AC0148@ACE04ED048@ACE048ACE0148@ACE0D00148@CE0148@A"
    "CE0148@ACEFIJ0148@ACE0146789:@ACEFIK0148@ACDEF018E0148:@ACEFK0148@ACDE0148CDEG001348:@ACE04DE0"
    "48ACE048AC0124789:@ACEIK048AC0048048@C048@C01478:@ACDEGI01234789:;@ACEI0148@ACDEI014A01478:@AC"
    "EF01478@ACDE0148ACDEI0401248@ACE04D0D0148@A04014789:@ACEIJ08D00148E048@CE0148@AC0148:@ACEFG014"
    "8:@ACDEK0148@ACDE01@01478@CDE0E01@ACDE0148@AE00E0148@CE0E048@A0148@ACE0134789:@ACDEI0148@ACDE0"
    "148@ACE048@E0123478:;@ACDEJ0148@ACDE0148@ACDE048E01248:@ACEI0148E048@CD048@AC0148@ACE01478@ACE"
    "GIJ0D0148@E0148@ACE018@CE01489@ACE01478?@ACEJ01348@ADEK0148@ADEE0148:@ADE048401478:@AE014D0D04"
    "8@A00148@AE0D004E0148:?@A048@0148@ACE0145689:?@ACDEIJ0148@ACDE0148;@ACEIK048A0145789:@ABCDEFHJ"
    "0148@ACE01248:;@ABCDEIJK048@ACD01489:<?@ACEG0148@ACDE014@CE0148@ACE0148@ACE01489:@ACE0148@ADE0"
    "148@AE0148@ACE0148@ACEG0148>@ACEFGHIJK048@C01489:?@ACDEFJ014678:@ACDEF0148@ACDE01468@E0480148:"
    "@ACEF0148@ACE048@ADE00148:@ACEFGK018ACE0DE048@ACE014E01489:@ACE0D00148@AC048@0148@ACE01478:@AC"
    "EFIJ01468;@ACDE0148@ACDE04E0148@ACDE0E0D0148@ACEG018D0D048@AE0148@AE0DE000@CE0148@AEFK01468@AC"
    "DEF0148@ACDE0468@E0148@ACDE0148@ACE04D04E0148@ACE048E048@ACE0@0148@ACE0D04048@ACE048@E0148@ACE"
    "014789@ACE0148@ACE0148@ACDE01E01478@ACDE0148@ACE048@ACDE00148@ACE0148@E0E0800148@ACE048E0E0148"
    "@ACE048@0148@AE0148@ACE01489@ACDE0148@ACDE0E0148:@ACDE0148@ACE04D040148@ACEJ04004CE00148@ACE0D"
    "00148@AE048@E01478:@AC048@A0148@ACE01248:@ACDEI0148@ACDE010148@ACDE0148@ACE048@ADE08AC0148@ACE"
    "0E04048AC01478:@ACE0E048@C048@CE048@AC0148@ACE0148=@ACE0148@ACDE0E0148:@ACE0148@ACE0148@ACDE04"
    "8A0148=@ACEI0148CE014CE0148ACE048AC0148=@CE048@E0148E0148@ACE0148@CE0146789@ACEI048@AE0148@ACE";

// Several releases of one game share one subtitle file.
struct IdFold {
	const char *prefix;
	const char *id;
};
const IdFold kIdFolds[] = {
    {"monkeyega", "monkey"}, {"monkeyvga", "monkey"}, {"monkey1", "monkey"}, {"indy3ega", "indy3"}};

// Copies at most size - 1 bytes and terminates, without splitting a two-byte character.
void copyBounded(char *dst, const char *src, size_t size) {
	size_t n = strlen(src);
	if (n >= size) {
		n = size - 1;
		// Count the lead bytes before the cut: an odd run ends on a lead byte.
		size_t high = 0;
		while (high < n && (byte)src[n - 1 - high] & 0x80)
			high++;
		if (high & 1)
			n--;
	}
	memcpy(dst, src, n);
	dst[n] = 0;
}

void freeSubtitleTable() {
	for (int i = 0; i < subtitleCount; i++)
		free(subtitleLines[i]);
	free(subtitleLines);
	free(subtitleLengths);
	subtitleLines = nullptr;
	subtitleLengths = nullptr;
	subtitleCount = 0;
	lastSubtitleHit = 0;
}

// One whole line of any length without its line end, or null at the end of the file.
char *readWholeLine(FILE *f) {
	size_t cap = 128, len = 0;
	char *line = (char *)malloc(cap);
	if (!line)
		return nullptr;
	int c;
	bool any = false;
	while ((c = fgetc(f)) != EOF) {
		any = true;
		if (len + 1 >= cap) {
			char *bigger = (char *)realloc(line, cap * 2);
			if (!bigger) {
				free(line);
				return nullptr;
			}
			line = bigger;
			cap *= 2;
		}
		line[len++] = (char)c;
		if (c == '\n')
			break;
	}
	if (!any) {
		free(line);
		return nullptr;
	}
	line[len] = 0;
	// A line feed or carriage return, and then once more: "\r\n" and "\n" both go.
	for (int k = 0; k < 2 && len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r'); k++)
		line[--len] = 0;
	return line;
}

// Reads one overlay font file: 2 bytes skipped, width, height, then up to maxGlyphs glyphs.
// The record is set only when at least one whole glyph was read.
bool loadOverlayFont(const char *path, int maxGlyphs, KoreanOverlayFont &font, byte *&storage) {
	font = KoreanOverlayFont{0, 0, nullptr, 0};
	free(storage);
	storage = nullptr;
	FILE *f = fopen(path, "rb");
	if (!f)
		return false;
	byte head[4];
	bool ok = fread(head, 1, 4, f) == 4 && head[2] && head[3];
	if (ok) {
		const size_t glyphSize = (size_t)((head[2] + 7) / 8) * head[3];
		storage = (byte *)malloc(glyphSize * maxGlyphs);
		const size_t got = storage ? fread(storage, 1, glyphSize * maxGlyphs, f) : 0;
		const int count = (int)(got / glyphSize);
		if (count > 0)
			font = KoreanOverlayFont{head[2], head[3], storage, count};
		ok = count > 0;
	}
	fclose(f);
	if (!ok) {
		free(storage);
		storage = nullptr;
	}
	return ok;
}

bool startsWithNoCase(const char *s, const char *marker) {
	return strncasecmp(s, marker, strlen(marker)) == 0;
}

void setOverlayLine(KoreanOverlayLine &line, const char *text, int x, int y, int timer, int colour) {
	line.x = (uint16)x;
	line.y = (uint16)y;
	line.colour = (uint8)colour;
	line.timer = (int16)timer;
	copyBounded(line.text, text ? text : "", sizeof(line.text));
	line.shown = 1;
	line.changed = 1;
	line.erase = 0;
}

} // End of anonymous namespace

void initKoreanText(const char *gameId) {
	// Only the last path component: the id must name a file inside "sub/".
	const char *id = gameId ? gameId : "";
	for (const char *p = id; *p; p++) {
		if (*p == '/' || *p == '\\')
			id = p + 1;
	}
	if (!strcmp(id, "..") || !strcmp(id, "."))
		id = "";
	copyBounded(koreanGameId, id, sizeof(koreanGameId));
	for (const IdFold &fold : kIdFolds) {
		if (startsWithNoCase(koreanGameId, fold.prefix)) {
			copyBounded(koreanGameId, fold.id, sizeof(koreanGameId));
			break;
		}
	}
	loadKoreanOverlayFonts();
	loadKoreanSubtitles();
}

void setKoreanSubtitleReader(KoreanSubtitleReader reader) {
	subtitleReader = reader;
}

void loadKoreanSubtitles() {
	freeSubtitleTable();
	if (subtitleReader) {
		char **lines = nullptr;
		const int count = subtitleReader(koreanGameId, &lines);
		size_t *lengths = (size_t *)malloc(sizeof(size_t) * (count > 0 ? count : 1));
		if (!lengths) {
			for (int i = 0; i < count; i++)
				free(lines[i]);
			free(lines);
			return;
		}
		for (int i = 0; i < count; i++)
			lengths[i] = strlen(lines[i]);
		subtitleLines = lines;
		subtitleLengths = lengths;
		subtitleCount = count;
		return;
	}
	char path[kKoreanGameIdSize + 16];
	snprintf(path, sizeof(path), "sub/%s.dat", koreanGameId);
	FILE *f = koreanGameId[0] ? fopen(path, "r") : nullptr;
	if (!f) {
		// "Cannot load the Korean subtitle file!"
		printf("WARNING: \xC7\xD1\xB1\xDB \xC0\xDA\xB8\xB7 \xC6\xC4\xC0\xCF\xC0\xBB \xB7\xCE\xB5\xE5\xC7\xD2 \xBC\xF6 "
		       "\xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9!\n");
		return;
	}
	int cap = 0;
	while (char *line = readWholeLine(f)) {
		if (subtitleCount == cap) {
			int newCap = cap ? cap * 2 : 256;
			char **bigger = (char **)realloc(subtitleLines, sizeof(char *) * newCap);
			if (bigger)
				subtitleLines = bigger;
			size_t *longer = (size_t *)realloc(subtitleLengths, sizeof(size_t) * newCap);
			if (longer)
				subtitleLengths = longer;
			if (!bigger || !longer) {
				free(line);
				break;
			}
			cap = newCap;
		}
		subtitleLengths[subtitleCount] = strlen(line);
		subtitleLines[subtitleCount++] = line;
	}
	fclose(f);
	// "Korean subtitle file loaded -- %d lines in all"
	printf("\xC7\xD1\xB1\xDB \xC0\xDA\xB8\xB7 \xC6\xC4\xC0\xCF\xC0\xCC \xB7\xCE\xB5\xE5\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9 "
	       "-- \xC3\xD1 %d \xB6\xF3\xC0\xCE\n",
	       subtitleCount);
}

void loadKoreanOverlayFonts() {
	if (loadOverlayFont("./font/korean.fnt", kKoreanGlyphCount, koreanOverlayFont, koreanGlyphs))
		printf("V1 \xC7\xD1\xB1\xDB \xC6\xF9\xC6\xAE\xB0\xA1 \xB7\xCE\xB5\xE5\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.\n");
	else
		printf("V1 \xC7\xD1\xB1\xDB \xC6\xF9\xC6\xAE\xB8\xA6 \xB7\xCE\xB5\xE5\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9!\n");
	if (loadOverlayFont("./font/english.fnt", kEnglishGlyphCount, englishOverlayFont, englishGlyphs))
		printf("V1 \xBF\xB5\xB9\xAE \xC6\xF9\xC6\xAE\xB0\xA1 \xB7\xCE\xB5\xE5\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.\n");
	else
		printf("V1 \xBF\xB5\xB9\xAE \xC6\xF9\xC6\xAE\xB8\xA6 \xB7\xCE\xB5\xE5\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9!\n");
	fflush(stdout);
}

void unloadKoreanSubtitles() {
	freeSubtitleTable();
	// A game quit mid-speech must leave nothing on screen for the next one.
	v1KoreanMode = v1KoreanOnly = v1HighResGame = false;
	memset(koreanTalkLines, 0, sizeof(koreanTalkLines));
	memset(koreanSubtitleLines, 0, sizeof(koreanSubtitleLines));
	memset(koreanTextQueue, 0, sizeof(koreanTextQueue));
	clearKoreanKey();
	// The records go before the glyphs they point to.
	koreanOverlayFont = KoreanOverlayFont{0, 0, nullptr, 0};
	englishOverlayFont = KoreanOverlayFont{0, 0, nullptr, 0};
	free(koreanGlyphs);
	free(englishGlyphs);
	koreanGlyphs = englishGlyphs = nullptr;
}

const char *koreanSubtitleId() {
	return koreanGameId;
}

int koreanSubtitleCount() {
	return subtitleCount;
}

const char *findKoreanSubtitle(const char *text, bool fromDrawString) {
	if (!text)
		text = "";
	if (fromDrawString && text[0] == 7)
		text++;
	const size_t len = strlen(text);
	if (lastSubtitleHit < 0 || lastSubtitleHit >= subtitleCount)
		lastSubtitleHit = 0;
	// From the last hit to the end, then from the start up to it: a dialogue's next line
	// and a repeated line are found at once.
	for (int pass = 0; pass < 2; pass++) {
		const int from = pass == 0 ? lastSubtitleHit & ~1 : 0;
		const int to = pass == 0 ? subtitleCount : lastSubtitleHit;
		for (int i = from; i + 1 < subtitleCount && i < to; i += 2) {
			if (subtitleLengths[i] == len && strncasecmp(subtitleLines[i], text, len) == 0) {
				copyBounded(koreanLookupResult, subtitleLines[i + 1], sizeof(koreanLookupResult));
				lastSubtitleHit = i;
				return koreanLookupResult;
			}
		}
	}
	if (fromDrawString) {
		copyBounded(koreanLookupResult, v1HighResGame ? text : "", sizeof(koreanLookupResult));
		return koreanLookupResult;
	}
	if (!v1KoreanOnly) {
		koreanLookupResult[0] = 0;
		return koreanLookupResult;
	}
	// Korean only and no translation: the English line, its markers made the overlay's codes.
	copyBounded(koreanLookupResult, text, sizeof(koreanLookupResult));
	for (char *p = koreanLookupResult; p[0] && p[1] && p[2]; p++) {
		if (startsWithNoCase(p, "<1>") || startsWithNoCase(p, "<3>")) {
			memcpy(p, "\\\\n", 3);
			p += 2;
		} else if (startsWithNoCase(p, "<c>")) {
			memcpy(p, "\\\\c", 3);
			p += 2;
		}
	}
	return koreanLookupResult;
}

void setKoreanTalkLine(const char *text, int x, int y, int timer, int colour) {
	setOverlayLine(koreanTalkLines[0], text, x, y, timer, colour);
}

void setKoreanSubtitleLine(const char *text, int x, int y, int timer, int colour) {
	setOverlayLine(koreanSubtitleLines[0], text, x, y, timer, colour);
}

void queueKoreanText(const char *text, int x, int y, int colour) {
	int slot = kKoreanQueueEntries - 1;
	for (int i = 0; i < kKoreanQueueEntries - 1; i++) {
		if (!koreanTextQueue[i].text[0] || !koreanTextQueue[i].used) {
			slot = i;
			break;
		}
	}
	KoreanTextLine &line = koreanTextQueue[slot];
	line.x = MAX(x, 2);
	line.y = MAX(y, 2);
	line.colour = (uint8)colour;
	line.used = 1;
	copyBounded(line.text, text ? text : "", sizeof(line.text));
}

void clearKoreanKey() {
	koreanKeyPos = 0;
	koreanKeyBuffer[0] = 0;
}

void appendKoreanKey(const char *bytes, int length) {
	for (int i = 0; i < length; i++)
		appendKoreanKeyByte((byte)bytes[i]);
}

void appendKoreanKeyByte(byte b) {
	if (koreanKeyPos >= kKoreanKeySize - 1)
		return;
	koreanKeyBuffer[koreanKeyPos++] = (char)b;
	koreanKeyBuffer[koreanKeyPos] = 0;
}

const char *koreanKey() {
	return koreanKeyBuffer;
}

int koreanKeyLength() {
	return koreanKeyPos;
}

bool isKoreanSyllable(byte lead, byte trail) {
	return lead >= 0xB0 && lead <= 0xC8 && trail >= 0xA1 && trail <= 0xFE;
}

uint8 getFinalConsonantClass(byte lead, byte trail) {
	if (!isKoreanSyllable(lead, trail))
		return 0;
	return (uint8)(kFinalConsonants[94 * (lead - 0xB0) + (trail - 0xA1)] - '0');
}

} // End of namespace Scumm
