// The older build's text-line reader and its Korean subtitle table.
#ifndef OLDER_BUILD_TEXT_LINES_H
#define OLDER_BUILD_TEXT_LINES_H

#include "common/types.h"

namespace Common {
class File;
}

namespace OlderBuild {

// The next text line of file in buffer, at most length - 1 characters and a NUL; the
// line end (LF, CR, CR LF or a NUL byte) is read but not stored, and a longer line is
// left for the next call. Null when buffer is null, length is 0 or the file is at its
// end. A closed file is a fatal error.
char *gets(Common::File &file, char *buffer, uint32 length);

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

private:
	char **_lines = nullptr;
	int _count = 0;
};

// The table the Korean text layer reads.
KoreanSubtitles &koreanSubtitles();

} // End of namespace OlderBuild

#endif
