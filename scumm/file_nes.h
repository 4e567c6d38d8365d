// A NES cartridge image served as the numbered data files of the game.
#ifndef SCUMM_FILE_NES_H
#define SCUMM_FILE_NES_H

#include "scumm/file.h"

namespace Scumm {

class ScummNESFile : public BaseScummFile {
public:
	ScummNESFile();
	~ScummNESFile() override;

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
};

} // End of namespace Scumm

#endif
