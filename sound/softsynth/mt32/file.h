// File access of the MT-32 emulator: an abstract file and a stdio implementation.
#ifndef MT32EMU_FILE_H
#define MT32EMU_FILE_H

#include "common/types.h"

#include <cstdio>

namespace MT32Emu {

// A file the emulator reads ROM images through; the host may supply its own.
class File {
public:
	enum OpenMode {
		kOpenModeRead = 0,
		kOpenModeWrite = 1
	};

	virtual ~File() {}
	virtual void close() = 0;
	// Returns the number of bytes read.
	virtual size_t read(void *buffer, size_t size) = 0;
	// Reads one line into size bytes; true when something was read.
	virtual bool readLine(char *buffer, size_t size) = 0;
	// False, out unchanged, at the end of the file.
	virtual bool readByte(uint8 *out) = 0;
	// Big-endian; false when fewer bytes arrive.
	virtual bool readUint16(uint16 *out);
	virtual bool readUint32(uint32 *out);
	// Returns the number of bytes written.
	virtual size_t write(const void *buffer, size_t size) = 0;
	virtual bool writeByte(uint8 value) = 0;
	// Big-endian, byte by byte; stops at the first failure.
	virtual bool writeUint16(uint16 value);
	virtual bool writeUint32(uint32 value);
	virtual bool isEOF() = 0;
};

// A File over a C library stdio handle.
class ANSIFile : public File {
public:
	ANSIFile();
	~ANSIFile() override;

	// mode 0 opens for reading ("rb"), anything else for writing ("wb").
	bool open(const char *filename, OpenMode mode);

	void close() override;
	size_t read(void *buffer, size_t size) override;
	bool readLine(char *buffer, size_t size) override;
	bool readByte(uint8 *out) override;
	size_t write(const void *buffer, size_t size) override;
	bool writeByte(uint8 value) override;
	bool isEOF() override;

private:
	FILE *_handle;
};

} // End of namespace MT32Emu

#endif
