// The two C64 disk images served as the numbered data files of the game.
#ifndef SCUMM_FILE_C64_H
#define SCUMM_FILE_C64_H

#include "common/str.h"
#include "scumm/file.h"

namespace Scumm {

class ScummC64File : public BaseScummFile {
public:
	ScummC64File(const char *disk1, const char *disk2, bool maniac);
	~ScummC64File() override;

	uint32 read(void *data, uint32 size) override;
	void seek(int32 offs, int whence = SEEK_SET) override;
	void close() override;
	uint32 write(const void *data, uint32 size) override;
	void setXorByte(byte value) override;
	bool open(const char *filename) override;
	bool openSubFile(const char *filename) override;
	bool eof() const override;
	uint32 pos() const override;
	uint32 size() const override;

	Common::String _disk1, _disk2;
	bool _maniac;
};

} // End of namespace Scumm

#endif
