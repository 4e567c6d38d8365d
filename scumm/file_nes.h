// A NES cartridge image served as the numbered data files of the game.
#ifndef SCUMM_FILE_NES_H
#define SCUMM_FILE_NES_H

#include "scumm/file.h"
#include "scumm/file_memory.h"

namespace Scumm {

// The kinds of the cartridge's pieces.
enum NesPieceKind {
	kNesGlobalData = 1,
	kNesRoom = 2,
	kNesScript = 3,
	kNesSound = 4,
	kNesCostume = 5,
	kNesRoomGraphics = 6,
	kNesCostumeGraphics = 7,
	kNesSpritePalettes = 8,
	kNesSpriteDescriptions = 9,
	kNesSpriteLengths = 10,
	kNesSpriteOffsets = 11,
	kNesSpriteData = 12,
	kNesCharset = 13,
	kNesPrepositions = 14
};

// Where one piece lies in each of the four releases (0 USA, 1 Europe, 2 Sweden, 3 France);
// offset and length 0: the release lacks it.
struct NesPiece {
	uint32 offset[4];
	uint16 length[4];
	uint32 kind;
};

// Where every piece of the cartridge lies: one table per kind, and the pieces of the 54
// room files. A piece's number in its kind is its row in the table.
struct NesCartridgeTables {
	const char *md5[4];                  // the releases' digests; null: the usual one
	const NesPiece *roomGraphics;        // 40 rows
	const NesPiece *costumeGraphics;     // 2
	const NesPiece *rooms;               // 55, row 0 empty
	const NesPiece *scripts;             // 179
	const NesPiece *sounds;              // 82
	const NesPiece *costumes;            // 25
	const NesPiece *globalData;          // 1
	const NesPiece *spritePalettes;      // 2
	const NesPiece *spriteDescriptions;  // 2
	const NesPiece *spriteLengths;       // 2
	const NesPiece *spriteOffsets;       // 2
	const NesPiece *spriteData;          // 2
	const NesPiece *charset;             // 1
	const NesPiece *prepositions;        // 1
	const NesPiece *const *files[54];    // file i + 1: its pieces, ended by null
};

// The tables the cartridge is read by; none are built in. Null: none.
const NesCartridgeTables *nesCartridgeTables();
void setNesCartridgeTables(const NesCartridgeTables *tables);

class ScummNESFile : public GeneratedScummFile {
public:
	ScummNESFile();
	~ScummNESFile() override;

	bool open(const char *filename) override;
	bool openSubFile(const char *filename) override;


	int _ROMset; // 0 USA, 1 Europe, 2 Sweden, 3 France; 4 not yet identified

private:
	struct Output;
	void identify(const char *filename);
	void writePiece(const NesPiece &piece, Output &out);
	void buildIndex();
	void buildRoom(int file);
};

} // End of namespace Scumm

#endif
