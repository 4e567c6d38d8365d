// SCUMM test data: the two 1541 disk images (D64) of a C64 release.
#ifndef TEST_SUPPORT_SCUMM_DISK_C64_H
#define TEST_SUPPORT_SCUMM_DISK_C64_H

#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

// 35 tracks of 21, 19, 18 or 17 sectors of 256 bytes.
class D64Image {
public:
	D64Image();
	static uint32_t offsetOf(int track, int sector);
	static int sectorsOn(int track);
	// Bytes from the start of (track, sector), running on into the sectors after it.
	void write(int track, int sector, const std::string &data);
	void writeAt(uint32_t offset, const std::string &data);
	const std::string &bytes() const { return _bytes; }

private:
	std::string _bytes;
};

// What the directory of disk 1 holds, with each room's resources placed at its track and
// sector on its disk. Counts are the game's: 256/55/25/160/70 (Maniac), 775/59/38/155/127 (Zak).
struct C64Game {
	bool maniac = true;
	std::vector<uint8_t> objects;                 // owner and state bytes
	std::vector<uint8_t> roomDisks;               // '1' or '2'
	std::vector<uint8_t> roomTracks, roomSectors;
	std::vector<std::vector<std::string>> roomResources; // per room, each without its length word
	std::vector<uint8_t> costumeRooms, scriptRooms, soundRooms;
	std::vector<uint16_t> costumeOffsets, scriptOffsets, soundOffsets;

	// Every table sized for the game, rooms spread over both disks from track 3 on.
	explicit C64Game(bool isManiac);
	// The directory as it follows the signature of disk 1.
	std::string directory() const;
	std::string disk1() const;
	std::string disk2() const;
	// A resource as a room file holds it: its length word (counting itself), then the bytes.
	static std::string resource(const std::string &body);
};

// Resources stored at each room's place, by game.
const std::vector<int> &c64ResourcesPerRoom(bool maniac);

} // End of namespace ScummTestData

#endif
