// SCUMM test data: 1541 disk images laid out by tracks and sectors.
#include "support/scumm/disk_c64.h"

#include "support/scumm/blocks.h"

namespace ScummTestData {

// Builds the two disk images of a made-up C64 game. D64Image turns a track and sector into a byte
// offset in a flat image; the C64Game constructor fills the room, costume, script and sound lists
// with values computed from their indexes. disk1 and disk2 both go through diskImage, which writes
// a signature at offset 0 and then the rooms' resources at the places the lists give, so changes
// made to those lists before the call show up in the image. The directory goes on disk 1 only.
int D64Image::sectorsOn(int track) {
	if (track <= 17)
		return 21;
	if (track <= 24)
		return 19;
	if (track <= 30)
		return 18;
	return 17;
}

// Tracks count from 1 and sectors from 0. Track 18 sector 0 lies after 17 tracks of 21 sectors:
// 357 x 256 = 91392. Track 36 sector 0 gives the size of a 35-track image, 174848 bytes, which the
// constructor uses.
uint32_t D64Image::offsetOf(int track, int sector) {
	uint32_t sectors = 0;
	for (int t = 1; t < track; t++)
		sectors += sectorsOn(t);
	return (sectors + sector) * 256;
}

D64Image::D64Image() : _bytes(offsetOf(36, 0), '\0') {}

void D64Image::write(int track, int sector, const std::string &data) {
	writeAt(offsetOf(track, sector), data);
}

// Replaces as many bytes as data holds, so the image keeps its size as long as data ends inside
// it; data longer than a sector runs on into the next ones.
void D64Image::writeAt(uint32_t offset, const std::string &data) {
	_bytes.replace(offset, data.size(), data);
}

const std::vector<int> &c64ResourcesPerRoom(bool maniac) {
	static const std::vector<int> maniacRooms = {0, 11, 1, 3, 9, 12, 1, 13, 10, 6, 4, 1, 7, 1, 1, 2, 7, 8, 19,
	                                             9, 6, 9, 2, 6, 8, 4, 16, 8, 3, 3, 12, 12, 2, 8, 1, 1, 2, 1,
	                                             9, 1, 3, 7, 3, 3, 13, 5, 4, 3, 1, 1, 3, 10, 1, 0, 0};
	static const std::vector<int> zakRooms = {0, 29, 12, 14, 13, 4, 4, 10, 7, 4, 14, 19, 5, 4, 7, 6, 11, 9, 4, 4,
	                                          1, 3, 3, 5, 1, 9, 4, 10, 13, 6, 7, 10, 2, 6, 1, 11, 2, 5, 7, 1,
	                                          7, 1, 4, 2, 8, 6, 6, 6, 4, 13, 3, 1, 2, 1, 2, 1, 10, 1, 1};
	return maniac ? maniacRooms : zakRooms;
}

C64Game::C64Game(bool isManiac) : maniac(isManiac) {
	const int objectCount = maniac ? 256 : 775, rooms = maniac ? 55 : 59;
	const int costumes = maniac ? 25 : 38, scripts = maniac ? 160 : 155, sounds = maniac ? 70 : 127;
	for (int i = 0; i < objectCount; i++)
		objects.push_back((uint8_t)(i * 37));
	const std::vector<int> &per = c64ResourcesPerRoom(maniac);
	// Each room gets a track of its own on its disk: odd rooms on disk 2.
	for (int r = 0; r < rooms; r++) {
		roomDisks.push_back(r % 2 ? '2' : '1');
		// Rooms 2n and 2n + 1 share a track number on different disks. Tracks start at 3, which
		// leaves the directory at offset 0 clear of room data.
		roomTracks.push_back((uint8_t)(3 + (r / 2) % 32));
		roomSectors.push_back((uint8_t)(r % 5));
		std::vector<std::string> res;
		for (int k = 0; k < per[r]; k++)
			res.push_back(std::string((size_t)(3 + (r * 7 + k * 13) % 40), (char)('A' + (r + k) % 26)));
		roomResources.push_back(res);
	}
	for (int i = 0; i < costumes; i++) {
		costumeRooms.push_back((uint8_t)(i % rooms));
		costumeOffsets.push_back((uint16_t)(i * 3));
	}
	for (int i = 0; i < scripts; i++) {
		scriptRooms.push_back((uint8_t)(i % rooms));
		scriptOffsets.push_back((uint16_t)(i * 5));
	}
	for (int i = 0; i < sounds; i++) {
		soundRooms.push_back((uint8_t)(i % rooms));
		soundOffsets.push_back((uint16_t)(0x100 + i));
	}
}

// The stored length counts its own two bytes: a body of 3 bytes gets 5.
std::string C64Game::resource(const std::string &body) {
	return le16(body.size() + 2) + body;
}

std::string C64Game::directory() const {
	std::string out(objects.begin(), objects.end());
	out += std::string(roomDisks.begin(), roomDisks.end());
	for (size_t r = 0; r < roomDisks.size(); r++)
		out += u8(roomSectors[r]) + u8(roomTracks[r]);
	const std::pair<const std::vector<uint8_t> *, const std::vector<uint16_t> *> lists[] = {
	    {&costumeRooms, &costumeOffsets}, {&scriptRooms, &scriptOffsets}, {&soundRooms, &soundOffsets}};
	// Each list is written as a column of room bytes followed by a column of 16-bit offsets, not
	// as pairs.
	for (const auto &l : lists) {
		out += std::string(l.first->begin(), l.first->end());
		for (uint16_t o : *l.second)
			out += le16(o);
	}
	return out;
}

static std::string diskImage(const C64Game &game, uint16_t signature, uint8_t disk, const std::string &head) {
	D64Image image;
	image.writeAt(0, le16(signature) + head);
	for (size_t r = 0; r < game.roomDisks.size(); r++) {
		if (game.roomDisks[r] != disk || game.roomResources[r].empty())
			continue;
		// A place outside the disk (a damaged directory) holds nothing.
		const int track = game.roomTracks[r], sector = game.roomSectors[r];
		if (track < 1 || track > 35 || sector >= D64Image::sectorsOn(track))
			continue;
		std::string data;
		for (const std::string &res : game.roomResources[r])
			data += C64Game::resource(res);
		image.write(game.roomTracks[r], game.roomSectors[r], data);
	}
	return image.bytes();
}

std::string C64Game::disk1() const {
	return diskImage(*this, 0x0A31, '1', directory());
}

std::string C64Game::disk2() const {
	return diskImage(*this, 0x0132, '2', "");
}

} // End of namespace ScummTestData
