// Broken Sword 2: the layouts of the resource headers and of the records objects keep in
// their variable space. All values are little-endian and read or written byte by byte.
#ifndef SWORD2_PROTOCOL_H
#define SWORD2_PROTOCOL_H

#include "common/endian.h"
#include "common/types.h"

namespace Sword2 {

// The 44 bytes at the start of every resource.
struct ResourceHeader {
	enum { kSize = 44, kNameSize = 34 };
	uint8 fileType;    // ResourceType
	uint8 compression; // stored, not used
	uint32 compSize;
	uint32 decompSize;
	byte name[kNameSize]; // NUL-padded; a full field has no NUL

	void read(const byte *addr);
	void write(byte *addr) const;
};

// The header name as a terminated string (the field may use all 34 bytes).
struct ResourceName {
	char text[ResourceHeader::kNameSize + 1];
	explicit ResourceName(const byte *resource);
};

// Screen resources: nine section offsets from resource offset 44; 0 = absent.
struct MScreenHeader {
	enum { kSize = 36 };
	uint32 palette;
	uint32 bg_parallax[2];
	uint32 screen;
	uint32 fg_parallax[2];
	uint32 layers;
	uint32 paletteTable;
	uint32 maskOffset;

	void read(const byte *addr);
};

struct ScreenHeader {
	enum { kSize = 6 };
	uint16 width;
	uint16 height;
	uint16 noLayers; // sorted layers

	void read(const byte *addr);
};

struct LayerHeader {
	enum { kSize = 16 };
	uint16 x;
	uint16 y;
	uint16 width;
	uint16 height;
	uint32 maskSize;
	uint32 offset; // of the layer's data, from resource offset 44

	void read(const byte *addr);
};

struct ParallaxHeader {
	enum { kSize = 4 };
	uint16 w;
	uint16 h;

	void read(const byte *addr);
};

// Animation resources (also fonts and panel graphics), at resource offset 44.
struct AnimationHeader {
	enum { kSize = 15 };
	uint8 runTimeComp; // 0 none, 1 256-colour run-length, 2 16-colour run-length
	uint16 noAnimFrames;
	uint16 feetStartX;
	uint16 feetStartY;
	uint8 feetStartDir;
	uint16 feetEndX;
	uint16 feetEndY;
	uint8 feetEndDir;
	uint16 blend;

	void read(const byte *addr);
};

// Frame flags.
enum {
	kFrameOffset = 1, // placed relative to the feet and scaled
	kFrameFlipped = 2,
	kFrameFast256 = 4
};

struct FrameTableEntry {
	enum { kSize = 9 };
	int16 x;
	int16 y;
	uint32 frameOffset; // from resource offset 44
	uint8 frameType;

	void read(const byte *addr);
};

struct FrameHeader {
	enum { kSize = 8 };
	uint32 compSize;
	uint16 width;
	uint16 height;

	void read(const byte *addr);
};

// A record of 32-bit fields inside a script's variable space, read and written in place.
class RecordView {
public:
	explicit RecordView(byte *addr) : _addr(addr) {}
	byte *address() const { return _addr; }

protected:
	int32 field(int i) const { return (int32)READ_LE_UINT32(_addr + 4 * i); }
	void setField(int i, int32 v) { WRITE_LE_UINT32(_addr + 4 * i, (uint32)v); }

private:
	byte *_addr;
};

// The 44-byte hub at the start of every object's data.
class ObjectHub : public RecordView {
public:
	enum { kSize = 44 };
	using RecordView::RecordView;
	int32 getType() const { return field(0); }
	uint32 getLogicLevel() const { return (uint32)field(1); }
	void setLogicLevel(uint32 v) { setField(1, (int32)v); }
	uint32 getScriptId(int level) const { return (uint32)field(5 + level); }
	void setScriptId(int level, uint32 v) { setField(5 + level, (int32)v); }
	uint32 getScriptPc(int level) const { return (uint32)field(8 + level); }
	void setScriptPc(int level, uint32 v) { setField(8 + level, (int32)v); }
	// The address of a level's position word.
	byte *getScriptPcPtr(int level) const { return address() + 4 * (8 + level); }
};

class LogicRecord : public RecordView {
public:
	enum { kSize = 8 };
	using RecordView::RecordView;
	int32 getLooping() const { return field(0); }
	void setLooping(int32 v) { setField(0, v); }
	int32 getPause() const { return field(1); }
	void setPause(int32 v) { setField(1, v); }
};

// Graphic types (low 16 bits) and the shading bit.
enum {
	kNoSprite = 0,
	kBgp0Sprite = 1,
	kBgp1Sprite = 2,
	kBackSprite = 4,
	kSortSprite = 8,
	kForeSprite = 16,
	kFgp0Sprite = 32,
	kFgp1Sprite = 64,
	kShadedSprite = 0x10000
};

class GraphicRecord : public RecordView {
public:
	enum { kSize = 12 };
	using RecordView::RecordView;
	uint32 getType() const { return (uint32)field(0); }
	void setType(uint32 v) { setField(0, (int32)v); }
	uint32 getAnimResource() const { return (uint32)field(1); }
	void setAnimResource(uint32 v) { setField(1, (int32)v); }
	int32 getAnimPc() const { return field(2); }
	void setAnimPc(int32 v) { setField(2, v); }
};

class MegaRecord : public RecordView {
public:
	enum { kSize = 56 };
	using RecordView::RecordView;
	int32 getIsWalking() const { return field(4); }
	void setIsWalking(int32 v) { setField(4, v); }
	int32 getWalkPc() const { return field(5); }
	void setWalkPc(int32 v) { setField(5, v); }
	int32 getScaleA() const { return field(6); }
	void setScaleA(int32 v) { setField(6, v); }
	int32 getScaleB() const { return field(7); }
	void setScaleB(int32 v) { setField(7, v); }
	int32 getFeetX() const { return field(8); }
	void setFeetX(int32 v) { setField(8, v); }
	int32 getFeetY() const { return field(9); }
	void setFeetY(int32 v) { setField(9, v); }
	int32 getCurDir() const { return field(10); }
	void setCurDir(int32 v) { setField(10, v); }
	int32 getMegasetRes() const { return field(12); }
	void setMegasetRes(int32 v) { setField(12, v); }
	// The scale at the feet, 256 = full size.
	int32 calcScale() const;
};

class MouseRecord : public RecordView {
public:
	enum { kSize = 24 };
	using RecordView::RecordView;
	int32 getX1() const { return field(0); }
	int32 getY1() const { return field(1); }
	int32 getX2() const { return field(2); }
	int32 getY2() const { return field(3); }
	int32 getPriority() const { return field(4); }
	int32 getPointer() const { return field(5); }
	void write(int32 x1, int32 y1, int32 x2, int32 y2, int32 priority, int32 pointer);
};

class SpeechRecord : public RecordView {
public:
	enum { kSize = 36 };
	using RecordView::RecordView;
	int32 getPen() const { return field(0); }
	int32 getWidth() const { return field(1); }
	int32 getCommand() const { return field(2); }
	void setCommand(int32 v) { setField(2, v); }
	int32 getIns(int i) const { return field(3 + i); } // i 0..4
	void setIns(int i, int32 v) { setField(3 + i, v); }
	int32 getWaitState() const { return field(8); }
	void setWaitState(int32 v) { setField(8, v); }
};

// The walk data record of a mega.
enum { kObjectWalkdataSize = 916 };

} // End of namespace Sword2

#endif
