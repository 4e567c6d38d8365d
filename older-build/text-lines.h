// The older build's Korean subtitle file.
#ifndef OLDER_BUILD_TEXT_LINES_H
#define OLDER_BUILD_TEXT_LINES_H

#include "common/types.h"

namespace OlderBuild {

// The subtitle lines of one game, in the KS X 1001 bytes of its file.
class KoreanSubtitles {
public:
	KoreanSubtitles() {}
	KoreanSubtitles(const KoreanSubtitles &) = delete;
	KoreanSubtitles &operator=(const KoreanSubtitles &) = delete;
	~KoreanSubtitles() { unload(); }

	// Reads "sub/kor_<gameId>.dat" from the current folder, one entry per line without
	// its line end (lines longer than 1,023 bytes become several entries). A missing
	// file is no error: a warning, and the table stays empty.
	void load(const char *gameId);
	void unload();

	int count() const { return _count; }
	// Entry i, 0 <= i < count().
	const char *line(int i) const { return _lines[i]; }
	// Hands the lines (each and the array malloc'd) and their count to the caller, who
	// frees them; the table is empty afterwards.
	int release(char ***lines);

private:
	char **_lines = nullptr;
	int _count = 0;
};

// The SCUMM Korean text layer's reader in this build: the lines of "sub/kor_<gameId>.dat"
// into its table, which owns them from then on.
int readKoreanSubtitles(const char *gameId, char ***lines);

} // End of namespace OlderBuild

#endif
