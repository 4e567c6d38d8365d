// The scene's maps of screen regions: hit zones made of rectangles, polygons and points.
#ifndef SAGA_OBJECTMAP_H
#define SAGA_OBJECTMAP_H

#include "common/rect.h"
#include "common/types.h"

#include <cstddef>

namespace Saga {

class SagaEngine;
class MemoryReadStreamEndian;
class Surface;

enum HitZoneFlags {
	kHitZoneEnabled = 1 << 0
};

struct ClickArea {
	int pointsCount; // 1 a point, 2 a rectangle, more a polygon
	Common::Point *points;
};

class HitZone {
public:
	// Reads one zone record; a record past the resource or a point count of 0 ends the
	// program.
	HitZone(MemoryReadStreamEndian *readStream, int index);
	~HitZone();

	int getNameIndex() const { return _nameIndex; }
	int getScriptNumber() const { return _scriptNumber; }
	int getRightButtonVerb() const { return _rightButtonVerb; }
	int getFlags() const { return _flags; }
	void setFlag(int flag) { _flags |= flag; }
	void clearFlag(int flag) { _flags &= ~flag; }
	int getIndex() const { return _index; }
	int getClickAreasCount() const { return _clickAreasCount; }
	const ClickArea *getClickArea(int i) const { return &_clickAreas[i]; }

	// The point of the first one-point area; false when there is none.
	bool getSpecialPoint(Common::Point &specialPoint) const;
	bool hitTest(const Common::Point &testPoint);
	void draw(SagaEngine *vm, Surface *ds, int color);

private:
	HitZone(const HitZone &);
	HitZone &operator=(const HitZone &);

	int _flags;
	int _clickAreasCount;
	int _rightButtonVerb;
	int _nameIndex;
	int _scriptNumber;
	int _index;
	ClickArea *_clickAreas;
};

class ObjectMap {
public:
	explicit ObjectMap(SagaEngine *vm) : _vm(vm), _hitZoneListCount(0), _hitZoneList(nullptr) {}
	~ObjectMap() { freeMem(); }

	// Fills the empty map from a resource; a bad resource ends the program.
	void load(const byte *resourcePointer, size_t resourceLength);
	void load(const byte *resourcePointer, size_t resourceLength, bool bigEndian);
	void freeMem();
	void clear() { freeMem(); }

	void draw(Surface *drawSurface, const Common::Point &testPoint, int color, int color2);
	// The first enabled zone holding the point, -1 for none.
	int hitTest(const Common::Point &testPoint);
	int zoneAt(const Common::Point &testPoint) { return hitTest(testPoint); }
	HitZone *getHitZone(int16 index);
	int getHitZoneIndex(int16 index) { return getHitZone(index)->getIndex(); }
	int getHitZoneListCount() const { return _hitZoneListCount; }
	void cmdInfo();

private:
	ObjectMap(const ObjectMap &);
	ObjectMap &operator=(const ObjectMap &);

	SagaEngine *_vm;
	int _hitZoneListCount;
	HitZone **_hitZoneList;
};

} // End of namespace Saga

#endif
