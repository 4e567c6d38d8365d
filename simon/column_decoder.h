// Simon engine: the column run-length code of images, read column by column.
#ifndef SIMON_COLUMN_DECODER_H
#define SIMON_COLUMN_DECODER_H

#include "common/debug.h"
#include "common/types.h"

namespace Simon {

enum { kColumnBufferSize = 480 };

// Reads a run-length coded image column by column, never past the image file.
class ColumnDecoder {
public:
	// fatal: running past the file ends the program; otherwise it gives zeros and failed().
	ColumnDecoder(const byte *src, const byte *end, int rows, int image, int zone, bool fatal = true)
	    : _src(src), _end(end), _rows(rows < kColumnBufferSize ? rows : kColumnBufferSize), _image(image), _zone(zone),
	      _fatal(fatal) {}

	bool failed() const { return _failed; }

	// One column of rows bytes; runs and copies go on across column ends.
	const byte *next() {
		for (int i = 0; i < _rows; i++) {
			if (_left == 0) {
				const byte c = read();
				if (c < 128) {
					_repeat = true;
					_left = c + 1;
					_value = read();
				} else {
					_repeat = false;
					_left = 256 - c;
				}
			}
			_column[i] = _repeat ? _value : read();
			_left--;
		}
		return _column;
	}

private:
	byte read() {
		if (_src >= _end) {
			if (_fatal)
				error("vc10_draw: image %d of zone %d runs past its image file", _image, _zone);
			_failed = true;
			return 0;
		}
		return *_src++;
	}

	const byte *_src;
	const byte *_end;
	int _rows;
	int _image, _zone;
	bool _fatal;
	bool _failed = false;
	int _left = 0;
	bool _repeat = false;
	byte _value = 0;
	byte _column[kColumnBufferSize];
};

} // End of namespace Simon

#endif
