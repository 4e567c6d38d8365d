// Broken Sword 2: the resource header readers, the record writers and the engine's section
// accessors, which check every section against the resource that holds it.
#include "sword2/protocol.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/memory.h"
#include "sword2/sword2.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace Sword2 {

// Decodes packed little-endian headers into structs and finds the sections of a loaded resource.
// The read methods trust the caller for the length of their input, so the Sword2Engine accessors
// first pass each header's position through section, which raises an error if the range leaves the
// resource. Screen accessors start from the offset table read by readScreenOffsets, and frame
// accessors go from animation header to table entry to frame header. Section offsets in screens
// and animations count from the end of the 44-byte resource header, while text line offsets count
// from the resource's start. Returned pointers lead into the resource itself, except for the
// substitute for a missing text line.
void ResourceHeader::read(const byte *addr) {
	Common::ByteReader r(addr, kSize);
	fileType = r.u8();
	compression = r.u8();
	compSize = r.u32le();
	decompSize = r.u32le();
	r.bytes(name, kNameSize);
}

// The destination needs 44 bytes: 1 + 1 + 4 + 4 for the numbers, then 34 for the name. Fields are
// placed one by one because the struct in memory may hold padding.
void ResourceHeader::write(byte *addr) const {
	addr[0] = fileType;
	addr[1] = compression;
	WRITE_LE_UINT32(addr + 2, compSize);
	WRITE_LE_UINT32(addr + 6, decompSize);
	memcpy(addr + 10, name, kNameSize);
}

// The extra last byte ends the string even when the name fills all 34 bytes.
ResourceName::ResourceName(const byte *resource) {
	memcpy(text, resource + 10, ResourceHeader::kNameSize);
	text[ResourceHeader::kNameSize] = 0;
}

void MScreenHeader::read(const byte *addr) {
	Common::ByteReader r(addr, kSize);
	palette = r.u32le();
	bg_parallax[0] = r.u32le();
	bg_parallax[1] = r.u32le();
	screen = r.u32le();
	fg_parallax[0] = r.u32le();
	fg_parallax[1] = r.u32le();
	layers = r.u32le();
	paletteTable = r.u32le();
	maskOffset = r.u32le();
}

void ScreenHeader::read(const byte *addr) {
	Common::ByteReader r(addr, kSize);
	width = r.u16le();
	height = r.u16le();
	noLayers = r.u16le();
}

void LayerHeader::read(const byte *addr) {
	Common::ByteReader r(addr, kSize);
	x = r.u16le();
	y = r.u16le();
	width = r.u16le();
	height = r.u16le();
	maskSize = r.u32le();
	offset = r.u32le();
}

void ParallaxHeader::read(const byte *addr) {
	Common::ByteReader r(addr, kSize);
	w = r.u16le();
	h = r.u16le();
}

// The fields are packed into 15 bytes, with 16-bit values at odd offsets such as noAnimFrames at
// byte 1, so the struct cannot simply be laid over the data. The order of the reads is the file
// layout.
void AnimationHeader::read(const byte *addr) {
	Common::ByteReader r(addr, kSize);
	runTimeComp = r.u8();
	noAnimFrames = r.u16le();
	feetStartX = r.u16le();
	feetStartY = r.u16le();
	feetStartDir = r.u8();
	feetEndX = r.u16le();
	feetEndY = r.u16le();
	feetEndDir = r.u8();
	blend = r.u16le();
}

// The position is signed, unlike the sizes in the other headers, so a frame can lie left of or
// above its reference point.
void FrameTableEntry::read(const byte *addr) {
	Common::ByteReader r(addr, kSize);
	x = r.s16le();
	y = r.s16le();
	frameOffset = r.u32le();
	frameType = r.u8();
}

void FrameHeader::read(const byte *addr) {
	Common::ByteReader r(addr, kSize);
	compSize = r.u32le();
	width = r.u16le();
	height = r.u16le();
}

// Scale is linear in the feet's y position, with A and B in 1/256 steps. A = 128, B = 14336 and y
// = 400 give (51200 + 14336) / 256 = 256, which is full size.
int32 MegaRecord::calcScale() const {
	return (getScaleA() * getFeetY() + getScaleB()) / 256;
}

void MouseRecord::write(int32 x1, int32 y1, int32 x2, int32 y2, int32 priority, int32 pointer) {
	setField(0, x1);
	setField(1, y1);
	setField(2, x2);
	setField(3, y2);
	setField(4, priority);
	setField(5, pointer);
}

// ---- section accessors ----

uint32 Sword2Engine::resourceSize(const byte *res) const {
	const uint32 size = _memory->blockSize(res);
	if (size < ResourceHeader::kSize)
		error("Resource at %p is no loaded resource", (const void *)res);
	return size;
}

// The offset is tested first so that size - offset cannot wrap, and no sum of offset and length is
// formed that could. In a resource of 1000 bytes, 16 bytes at offset 990 fail because just 10
// remain.
byte *Sword2Engine::section(byte *res, uint32 offset, uint32 length, const char *what) {
	const uint32 size = resourceSize(res);
	if (offset > size || length > size - offset)
		error("Resource \"%s\": %s at offset %u (%u bytes) lies past its end (%u bytes)", ResourceName(res).text, what, offset,
		      length, size);
	return res + offset;
}

MScreenHeader Sword2Engine::readScreenOffsets(byte *screenRes) {
	MScreenHeader h;
	h.read(section(screenRes, kResourceHeaderSize, MScreenHeader::kSize, "screen offsets"));
	return h;
}

// Changes the loaded resource in place: the four bytes of entry 0 are cleared on each call. The
// section covers 256 entries of four bytes.
byte *Sword2Engine::fetchPalette(byte *screenRes) {
	const MScreenHeader h = readScreenOffsets(screenRes);
	byte *palette = section(screenRes, kResourceHeaderSize + h.palette, 256 * 4, "palette");
	// Colour 0 is always black.
	palette[0] = palette[1] = palette[2] = palette[3] = 0;
	return palette;
}

byte *Sword2Engine::fetchPaletteMatchTable(byte *screenRes) {
	const MScreenHeader h = readScreenOffsets(screenRes);
	return section(screenRes, kResourceHeaderSize + h.paletteTable, 64 * 64 * 64, "palette match table");
}

byte *Sword2Engine::fetchScreenHeader(byte *screenRes) {
	const MScreenHeader h = readScreenOffsets(screenRes);
	return section(screenRes, kResourceHeaderSize + h.screen, ScreenHeader::kSize, "screen header");
}

// Layer headers lie one after another, 16 bytes each, so layer 2 starts 32 bytes after the first.
// layerNo is checked against the resource's end, not against the screen's layer count.
byte *Sword2Engine::fetchLayerHeader(byte *screenRes, uint16 layerNo) {
	const MScreenHeader h = readScreenOffsets(screenRes);
	return section(screenRes, kResourceHeaderSize + h.layers + LayerHeader::kSize * (uint32)layerNo, LayerHeader::kSize,
	               "layer header");
}

// Just the first byte is checked, as the offset table gives no length for the mask.
byte *Sword2Engine::fetchShadingMask(byte *screenRes) {
	const MScreenHeader h = readScreenOffsets(screenRes);
	return section(screenRes, kResourceHeaderSize + h.maskOffset, 1, "shading mask");
}

// layer must be 0 or 1, the two entries of the offset array. Offset 0 means the layer is absent;
// without the test it would yield the offset table itself as a parallax header.
byte *Sword2Engine::fetchBackgroundParallaxLayer(byte *screenRes, int layer) {
	const MScreenHeader h = readScreenOffsets(screenRes);
	if (!h.bg_parallax[layer])
		error("Location \"%s\" has no background parallax layer %d", ResourceName(screenRes).text, layer);
	return section(screenRes, kResourceHeaderSize + h.bg_parallax[layer], ParallaxHeader::kSize, "background parallax");
}

// The background layer has no offset of its own: its header follows directly after the 6-byte
// screen header.
byte *Sword2Engine::fetchBackgroundLayer(byte *screenRes) {
	const MScreenHeader h = readScreenOffsets(screenRes);
	if (!h.screen)
		error("Location \"%s\" has no screen header", ResourceName(screenRes).text);
	return section(screenRes, kResourceHeaderSize + h.screen + ScreenHeader::kSize, ParallaxHeader::kSize, "background layer");
}

byte *Sword2Engine::fetchForegroundParallaxLayer(byte *screenRes, int layer) {
	const MScreenHeader h = readScreenOffsets(screenRes);
	if (!h.fg_parallax[layer])
		error("Location \"%s\" has no foreground parallax layer %d", ResourceName(screenRes).text, layer);
	return section(screenRes, kResourceHeaderSize + h.fg_parallax[layer], ParallaxHeader::kSize, "foreground parallax");
}

byte *Sword2Engine::fetchAnimHeader(byte *animRes) {
	return section(animRes, kResourceHeaderSize, AnimationHeader::kSize, "animation header");
}

// The table starts at 44 + 15 = 59 with 9 bytes per entry, so frame 3 is at 59 + 27 = 86.
byte *Sword2Engine::fetchFrameEntry(byte *animRes, uint16 frameNo) {
	AnimationHeader anim;
	anim.read(fetchAnimHeader(animRes));
	if (frameNo >= anim.noAnimFrames)
		error("Animation \"%s\" has no frame %d (only %d)", ResourceName(animRes).text, frameNo, anim.noAnimFrames);
	return section(animRes, kResourceHeaderSize + AnimationHeader::kSize + FrameTableEntry::kSize * (uint32)frameNo, FrameTableEntry::kSize,
	               "frame table entry");
}

// Checks the 8-byte frame header but not the frame data behind it.
byte *Sword2Engine::fetchFrameHeader(byte *animRes, uint16 frameNo) {
	FrameTableEntry entry;
	entry.read(fetchFrameEntry(animRes, frameNo));
	return section(animRes, kResourceHeaderSize + entry.frameOffset, FrameHeader::kSize, "frame header");
}

uint32 Sword2Engine::textLineCount(byte *textRes) {
	return READ_LE_UINT32(section(textRes, kResourceHeaderSize, 4, "text line count"));
}

bool Sword2Engine::checkTextLine(byte *textRes, uint32 lineNo) {
	return lineNo < textLineCount(textRes);
}

byte *Sword2Engine::fetchTextLine(byte *textRes, uint32 lineNo) {
	const uint32 lineCount = textLineCount(textRes);
	if (lineNo >= lineCount) {
		// The two x characters reserve the places of the leading bytes, so the message starts
		// where a line's text does.
		snprintf(_missingLine, sizeof(_missingLine), "xxMissing line %d of %s (only 0..%d)", (int)lineNo, ResourceName(textRes).text,
		         (int)lineCount - 1);
		// The two leading bytes read as line number 0.
		_missingLine[0] = _missingLine[1] = 0;
		return (byte *)_missingLine;
	}
	const uint32 size = resourceSize(textRes);
	const uint32 offset = READ_LE_UINT32(section(textRes, kResourceHeaderSize + 4 + 4 * lineNo, 4, "text line offset"));
	// Three bytes are the least a line can take: the two leading ones and the NUL of an empty
	// text. This also keeps size - offset - 2 below from wrapping.
	byte *line = section(textRes, offset, 3, "text line");
	if (!memchr(line + 2, 0, size - offset - 2))
		error("Text resource \"%s\": line %d has no end", ResourceName(textRes).text, (int)lineNo);
	return line;
}

} // End of namespace Sword2
