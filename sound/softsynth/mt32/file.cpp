// File access of the MT-32 emulator: big-endian helpers and the stdio file.
#include "sound/softsynth/mt32/file.h"

namespace MT32Emu {

// Builds big-endian 16- and 32-bit access on the byte and block calls a File subclass supplies,
// and implements those calls over stdio. The bytes 0x12 0x34 read as 0x1234; a short read leaves
// the result untouched. Every ANSIFile call accepts a closed file and then reports failure, zero
// bytes or end of file.
bool File::readUint16(uint16 *out) {
	uint8 b[2];
	if (read(b, 2) != 2)
		return false;
	*out = (uint16)((b[0] << 8) | b[1]);
	return true;
}

bool File::readUint32(uint32 *out) {
	uint8 b[4];
	if (read(b, 4) != 4)
		return false;
	*out = ((uint32)b[0] << 24) | ((uint32)b[1] << 16) | ((uint32)b[2] << 8) | b[3];
	return true;
}

bool File::writeUint16(uint16 value) {
	return writeByte((uint8)(value >> 8)) && writeByte((uint8)value);
}

bool File::writeUint32(uint32 value) {
	return writeByte((uint8)(value >> 24)) && writeByte((uint8)(value >> 16)) &&
		writeByte((uint8)(value >> 8)) && writeByte((uint8)value);
}

ANSIFile::ANSIFile() : _handle(nullptr) {
}

ANSIFile::~ANSIFile() {
	close();
}

// Closes any earlier handle first, so one object can open several files in turn. Mode "wb" empties
// an existing file.
bool ANSIFile::open(const char *filename, OpenMode mode) {
	close();
	_handle = fopen(filename, mode == kOpenModeRead ? "rb" : "wb");
	return _handle != nullptr;
}

void ANSIFile::close() {
	if (_handle) {
		fclose(_handle);
		_handle = nullptr;
	}
}

size_t ANSIFile::read(void *buffer, size_t size) {
	if (!_handle || size == 0)
		return 0;
	return fread(buffer, 1, size, _handle);
}

bool ANSIFile::readLine(char *buffer, size_t size) {
	if (!_handle || size == 0)
		return false;
	return fgets(buffer, (int)size, _handle) != nullptr;
}

bool ANSIFile::readByte(uint8 *out) {
	if (!_handle)
		return false;
	// Kept as an int so that the byte 0xFF stays distinct from EOF.
	int c = fgetc(_handle);
	if (c == EOF)
		return false;
	*out = (uint8)c;
	return true;
}

size_t ANSIFile::write(const void *buffer, size_t size) {
	if (!_handle || size == 0)
		return 0;
	return fwrite(buffer, 1, size, _handle);
}

bool ANSIFile::writeByte(uint8 value) {
	return _handle && fputc(value, _handle) != EOF;
}

// feof() turns true only after a read has run into the end, not when the last byte is fetched.
bool ANSIFile::isEOF() {
	return !_handle || feof(_handle);
}

} // End of namespace MT32Emu
