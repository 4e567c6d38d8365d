// The older build's Korean subtitle file.
#include "older-build/text-lines.h"

#include "common/debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace OlderBuild {

namespace {

// One read of the subtitle file: a line, or the first 1,023 bytes of a longer one.
const int kPieceSize = 1024;

} // End of anonymous namespace

void KoreanSubtitles::load(const char *gameId) {
	unload();
	char name[256];
	snprintf(name, sizeof(name), "sub/kor_%s.dat", gameId);
	FILE *file = fopen(name, "rt");
	if (!file) {
		// "Cannot load the Korean subtitle file!"
		fputs("WARNING: \xc7\xd1\xb1\xdb \xc0\xda\xb8\xb7 \xc6\xc4\xc0\xcf\xc0\xbb \xb7\xce\xb5\xe5\xc7\xd2 "
		      "\xbc\xf6 \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9!\n",
		      stderr);
		return;
	}

	char piece[kPieceSize];
	int lines = 0;
	while (fgets(piece, sizeof(piece), file))
		lines++;
	rewind(file);

	_lines = (char **)calloc(lines ? lines : 1, sizeof(char *));
	if (!_lines)
		error("Out of memory for %d subtitle lines", lines);
	// The second pass stops at the lines counted, should the file have grown meanwhile.
	for (int i = 0; i < lines; i++) {
		size_t len = 0;
		if (fgets(piece, sizeof(piece), file)) {
			len = strlen(piece);
			for (int k = 0; k < 2 && len > 0 && (piece[len - 1] == '\n' || piece[len - 1] == '\r'); k++)
				len--;
		}
		_lines[i] = (char *)malloc(len + 1);
		if (!_lines[i])
			error("Out of memory for subtitle line %d", i);
		memcpy(_lines[i], piece, len);
		_lines[i][len] = 0;
		_count = i + 1;
	}
	fclose(file);
	// "Korean subtitle file loaded -- %d lines in all"
	printf("\xc7\xd1\xb1\xdb \xc0\xda\xb8\xb7 \xc6\xc4\xc0\xcf\xc0\xcc \xb7\xce\xb5\xe5\xb5\xc7\xbe\xfa\xbd\xc0"
	       "\xb4\xcf\xb4\xd9 -- \xc3\xd1 %d \xb6\xf3\xc0\xce\n",
	       _count);
}

void KoreanSubtitles::unload() {
	for (int i = 0; i < _count; i++)
		free(_lines[i]);
	free(_lines);
	_lines = nullptr;
	_count = 0;
}

int KoreanSubtitles::release(char ***lines) {
	const int count = _count;
	*lines = _lines;
	_lines = nullptr;
	_count = 0;
	return count;
}

int readKoreanSubtitles(const char *gameId, char ***lines) {
	KoreanSubtitles table;
	table.load(gameId);
	return table.release(lines);
}

} // End of namespace OlderBuild
