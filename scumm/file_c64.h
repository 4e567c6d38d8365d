// The two C64 disk images served as the numbered data files of the game.
#ifndef SCUMM_FILE_C64_H
#define SCUMM_FILE_C64_H

#include "common/str.h"
#include "scumm/file.h"
#include "scumm/file_memory.h"

namespace Scumm {

class ScummC64File : public GeneratedScummFile {
public:
	ScummC64File(const char *disk1, const char *disk2, bool maniac);
	~ScummC64File() override;

	void close() override;
	bool open(const char *filename) override;
	bool openSubFile(const char *filename) override;


	Common::String _disk1, _disk2;
	bool _maniac;

	// Per-game counts of the directory.
	int _numGlobalObjects, _numRooms, _numCostumes, _numScripts, _numSounds;
	// Resources stored one after the other at each room's place on disk.
	const byte *_resourcesPerFile;
	byte _roomDisks[59], _roomTracks[59], _roomSectors[59];
	int _openedDisk; // 0 none, 1 or 2

private:
	// The disk (1 or 2, or the characters '1' and '2') open, the other closed.
	void openDisk(int which);
	// Fills the room tables from disk 1's directory.
	void readDirectory();
	void buildIndex();
	void buildRoom(int room);
};

} // End of namespace Scumm

#endif
